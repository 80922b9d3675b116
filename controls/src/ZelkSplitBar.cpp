// ZelkSplitBar: dragging, in live mode or with an outline on the parent.
#include "controls/ZelkSplitBar.h"

#include <algorithm>

// Implements a thin child window that the user drags to divide its parent. A press that turns into
// a drag captures the mouse, and each move then places the bar at a rectangle computed in the
// parent's coordinates. In live mode the parent is notified of each move; otherwise an inverted
// outline on the parent follows the mouse. The drag style picks axis, cursor and mode, while the
// dragging flag and the last outline rectangle carry the state between the mouse handlers.
ZelkSplitBar::ZelkSplitBar(DWORD dragStyle) : m_dragStyle(dragStyle) {}

ZelkSplitBar::~ZelkSplitBar() = default;

BOOL ZelkSplitBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The class has neither brush nor cursor, since OnEraseBkgnd and OnSetCursor supply both.
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
    CRect r(rect);
    // Only the thickness is replaced: with size 4, a vertical bar at left 100 gets right 104 and
    // keeps the caller's height.
    if (m_dragStyle & kVertical) {
        r.right = r.left + m_size;
    } else {
        r.bottom = r.top + m_size;
    }
    return CWnd::Create(cls, "", style, r, parent, id);
}

void ZelkSplitBar::SetSize(int size) {
    m_size = size;
    if (!m_hWnd) return;
    CRect r;
    GetWindowRect(&r);
    if (m_dragStyle & kVertical) {
        r.right = r.left + size;
    } else {
        r.bottom = r.top + size;
    }
    // The rectangle is in screen coordinates, but with SWP_NOMOVE only its width and height count,
    // so no conversion is needed.
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
}

BOOL ZelkSplitBar::OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, GetBackColor());
    return TRUE;
}

BOOL ZelkSplitBar::OnSetCursor(CWnd*, UINT, UINT) {
    LPCSTR shape = nullptr;
    // Tested first, so this cursor wins even on a vertical bar.
    if (m_dragStyle & kUpDownCursor) {
        shape = IDC_SIZENS;
    } else if (m_dragStyle & kVertical) {
        shape = IDC_SIZEWE;
    }
    if (shape) {
        HCURSOR cursor = ::LoadCursor(nullptr, shape);
        if (::GetCursor() != cursor) ::SetCursor(cursor);
    }
    return TRUE;
}

void ZelkSplitBar::Notify(UINT code) {
    CWnd* parent = GetParent();
    if (!parent) return;
    // SendMessage returns only after the parent has handled the message, so a header on the stack
    // lives long enough.
    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    parent->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

CRect ZelkSplitBar::DragRect(CPoint point) const {
    CWnd* parent = GetParent();
    CRect area;
    parent->GetClientRect(&area);
    // The point is relative to the bar, which itself moves during the drag, so it is mapped to the
    // parent anew each time. The parent is used unchecked here; callers must make sure there is
    // one.
    MapWindowPoints(parent, &point, 1);
    const int half = m_size / 2;
    if (m_dragStyle & kVertical) {
        int left = std::min(std::max(0, static_cast<int>(point.x) + half), area.Width() - half - 1);
        return CRect(left, 0, left + m_size, area.Height());
    }
    int top = std::min(std::max(0, static_cast<int>(point.y) + half), area.Height() - half);
    return CRect(0, top, area.Width(), top + m_size);
}

void ZelkSplitBar::DrawOutline(const RECT* rect, const RECT* last) {
    CWnd* parent = GetParent();
    if (!parent) return;
    CDC* dc = parent->GetDC();
    if (!dc) return;
    // One-pixel halftone frames drawn by inversion, so that drawing the
    // last one again erases it.
    dc->DrawDragRect(rect, CSize(1, 1), last, CSize(1, 1));
    parent->ReleaseDC(dc);
}

void ZelkSplitBar::OnLButtonDown(UINT, CPoint point) {
    CPoint screen = point;
    ClientToScreen(&screen);
    // DragDetect waits until the mouse passes the drag threshold or the button is released; a
    // plain click ends here without a notification.
    if (!::DragDetect(m_hWnd, screen)) return;
    Notify(kDragBegins);
    m_stateFlags |= kDragging;
    // Keeps the mouse moves coming once the cursor has left the thin bar.
    SetCapture();
    if (!(m_dragStyle & kLiveDrag)) {
        GetWindowRect(&m_lastRect);
        // The outline is drawn on the parent, so its rectangle must be in the parent's
        // coordinates.
        GetParent()->ScreenToClient(&m_lastRect);
        DrawOutline(&m_lastRect, nullptr);
    }
    Notify(kDragBegins);
}

void ZelkSplitBar::OnMouseMove(UINT, CPoint point) {
    if (!(m_stateFlags & kDragging) || !GetParent()) return;
    CRect r = DragRect(point);
    if (m_dragStyle & kLiveDrag) {
        // Moves without repainting; the kMoved notification gives the parent the chance to redraw
        // around the new place.
        MoveWindow(&r, FALSE);
        Notify(kMoved);
        return;
    }
    DrawOutline(&r, &m_lastRect);
    // Must follow the drawing, which needs the previous rectangle to erase the old outline.
    m_lastRect = r;
    MoveWindow(&r, FALSE);
}

void ZelkSplitBar::OnLButtonUp(UINT, CPoint) {
    if (!(m_stateFlags & kDragging)) return;
    m_stateFlags &= ~kDragging;
    ::ReleaseCapture();
    Notify(kDragEnds);
    if (!(m_dragStyle & kLiveDrag)) DrawOutline(nullptr, &m_lastRect);
    Notify(kDragEnds);
    // The bar was moved without repainting during the drag, so the parent and the bar are both
    // redrawn now.
    if (CWnd* parent = GetParent()) parent->Invalidate();
    Invalidate();
}
