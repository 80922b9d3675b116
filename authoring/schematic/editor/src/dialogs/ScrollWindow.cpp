// The scrolling container of the behavior parameters dialog's lines.
#include "schematic/editor/dialogs/ScrollWindow.h"

#include <algorithm>

#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"

namespace {

// Scrolls a single child window inside this one and supplies the UI background for the window and
// its controls. A scroll message reads the bar through ReadBar, works out a target position and
// hands it to ScrollTo, which moves the bar and the child together. The position lives in the
// Windows scroll bar itself, so there is no second copy to keep in step. Erase and color messages
// share one background brush.
struct BarState {
    int position = 0;
    int page = 0;
    int maximum = 0;
    int last() const { return maximum - page; }
};

BarState ReadBar(HWND wnd) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(wnd, SB_VERT, &si);
    return BarState{si.nPos, static_cast<int>(si.nPage), si.nMax};
}

// The inner max keeps the upper bound from going below zero when the page is larger than the
// content: Clamp(500, 300) gives 300, Clamp(40, -20) gives 0.
int Clamp(int value, int last) { return std::max(0, std::min(value, std::max(0, last))); }

HBRUSH BackgroundBrush() {
    CUIKGDIManager* gdi = GetHost()->GetGDIManager();
    CBrush* brush = gdi ? gdi->GetBrush(GetUIColor(2)) : &theUIBrushes[2];
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}

}  // namespace

int ScrollWindow::GetLastPosition() { return ReadBar(m_hWnd).last(); }

HWND ScrollWindow::LiveChild() {
    HWND child = m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
    return child && ::IsWindow(child) ? child : nullptr;
}

void ScrollWindow::ScrollTo(HWND child, int position) {
    ::SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
    // The child's left edge and size are carried over in client coordinates; just its top changes,
    // to minus the position, so position 80 puts it at y = -80.
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::MoveWindow(child, r.left, -position, r.right - r.left, r.bottom - r.top, TRUE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT ScrollWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_VSCROLL: {
        HWND child = LiveChild();
        if (!child) break;
        const BarState bar = ReadBar(m_hWnd);
        int to = bar.position;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            to = std::max(0, bar.position - bar.page / 10);
            break;
        case SB_LINEDOWN:
            to = std::min(bar.position + bar.page / 10, bar.last());
            break;
        case SB_PAGEUP:
            to = std::max(0, bar.position - bar.page);
            break;
        case SB_PAGEDOWN:
            to = std::min(bar.position + bar.page, bar.last());
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            to = Clamp(static_cast<int>(HIWORD(wParam)), bar.last());
            break;
        case SB_TOP:
            to = 0;
            break;
        case SB_BOTTOM:
            to = bar.last();
            break;
        default:
            break;
        }
        if (to != bar.position) ScrollTo(child, to);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        HWND child = LiveChild();
        if (!child) return 1;
        const BarState bar = ReadBar(m_hWnd);
        // The cast to short keeps the sign, so a turn toward the user gives a negative delta.
        const int delta = static_cast<short>(HIWORD(wParam));
        // Whole wheel notches of 120 count, each worth a tenth of the page: position 100, page 200
        // and delta 120 give 100 - 1 * 20 = 80.
        const int to = Clamp(bar.position - (delta / 120) * (bar.page / 10), bar.last());
        if (to != bar.position) ScrollTo(child, to);
        break;
    }
    case kScrollWindowRelayout:
        if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, message, wParam, lParam);
        return 0;
    case WM_ERASEBKGND: {
        RECT r{0, 0, 0, 0};
        ::GetClientRect(m_hWnd, &r);
        ::FillRect(reinterpret_cast<HDC>(wParam), &r, BackgroundBrush());
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        auto dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, GetUIColor(2));
        ::SetTextColor(dc, GetUIColor(7));
        // Windows paints the control's background with the returned brush and does not free it.
        return reinterpret_cast<LRESULT>(BackgroundBrush());
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
