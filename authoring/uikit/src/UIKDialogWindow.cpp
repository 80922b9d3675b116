// Panel windows and ghost lines: CUIKDialogWindow with its window
// CUIKWinDialogWnd, and CUIKDrawer.
#include "uikit/UIKDialogWindow.h"

#include <algorithm>
#include <new>

#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKResult.h"

// ---------------------------------------------------------------- CUIKDialogWindow

CUIKDialogWindow::CUIKDialogWindow() { SetClassID(UIK_CLASS_DIALOGWINDOW); }

CUIKDialogWindow::CUIKDialogWindow(const CUIKString& name, const RECT& rect, CWnd* parent, int titleHeight,
                                   COLORREF titleFill, COLORREF titleOutline, COLORREF titleText) {
    SetClassID(UIK_CLASS_DIALOGWINDOW);
    Create(name, rect, parent, titleHeight, titleFill, titleOutline, titleText);
}

CUIKDialogWindow::CUIKDialogWindow(const CUIKString& name, const RECT& rect, CUIKWindow* parent, int titleHeight,
                                   COLORREF titleFill, COLORREF titleOutline, COLORREF titleText) {
    SetClassID(UIK_CLASS_DIALOGWINDOW);
    Create(name, rect, parent, titleHeight, titleFill, titleOutline, titleText);
}

CUIKDialogWindow::CUIKDialogWindow(const CUIKString& name, const RECT& rect, CUIKWrapper* frame, int titleHeight,
                                   COLORREF titleFill, COLORREF titleOutline, COLORREF titleText) {
    SetClassID(UIK_CLASS_DIALOGWINDOW);
    Create(name, rect, frame, titleHeight, titleFill, titleOutline, titleText);
}

CUIKDialogWindow::~CUIKDialogWindow() {
    // The capture is released only when a title drag is on and this panel still holds it, so a
    // capture taken since by another window is left alone.
    if (dragging_ && GetWnd() && ::GetCapture() == GetWnd()->GetSafeHwnd()) ::ReleaseCapture();
}

namespace {

// The window object of a panel, made before its window.
CUIKWinDialogWnd* NewPanelWnd(CUIKDialogWindow* panel) {
    auto* wnd = new CUIKWinDialogWnd;
    // The link back to the panel is set before the window exists, because WindowProc looks the
    // panel up through it for each message it gets.
    wnd->SetCUIKWindow(panel);
    return wnd;
}

}  // namespace

int CUIKDialogWindow::Create(const CUIKString& name, const RECT& rect, CWnd* parent, int titleHeight,
                             COLORREF titleFill, COLORREF titleOutline, COLORREF titleText) {
    // The window object has to be in place before the base creates the window, so that messages
    // arrive at CUIKWinDialogWnd::WindowProc. One that is already set is kept.
    if (!GetWnd()) SetWnd(NewPanelWnd(this));
    SetClassID(UIK_CLASS_DIALOGWINDOW);
    int r = CUIKWindow::Create(name, rect, parent, WS_POPUP, 0, 0);
    // A failed create returns here, before the title fields are touched and before a title item is
    // added.
    if (r < 0) return r;
    titleHeight_ = titleHeight;
    titleFill_ = titleFill;
    titleOutline_ = titleOutline;
    titleText_ = titleText;
    if (IsCreated()) {
        // The title strip spans the whole client width. With a client 300 wide and a titleHeight
        // of 20 it is {0, 0, 300, 20}.
        RECT client{0, 0, 0, 0};
        GetClientRect(&client);
        RECT title{client.left, client.top, client.right, client.top + titleHeight};
        // The fixed id is the only link to this item: GetTitleItem looks it up again on each use,
        // and no pointer to it is kept.
        AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, title, titleFill, kUIKDialogTitleId, nullptr);
        if (CUIKGraphicItem* item = GetTitleItem()) {
            item->SetBackColor(titleOutline);
            item->SetTextColor(titleText);
            item->SetDrawTitle(1);
            item->SetFontProperties(0);
        }
    }
    return 0;
}

int CUIKDialogWindow::Create(const CUIKString& name, const RECT& rect, CUIKWindow* parent, int titleHeight,
                             COLORREF titleFill, COLORREF titleOutline, COLORREF titleText) {
    // A null parent becomes a null CWnd, and the panel is then created without a parent. The work
    // is done by the CWnd overload.
    return Create(name, rect, parent ? static_cast<CWnd*>(parent->GetWnd()) : nullptr, titleHeight, titleFill,
                  titleOutline, titleText);
}

int CUIKDialogWindow::Create(const CUIKString& name, const RECT& rect, CUIKWrapper* frame, int titleHeight,
                             COLORREF titleFill, COLORREF titleOutline, COLORREF titleText) {
    return Create(name, rect, frame ? frame->GetCWnd() : nullptr, titleHeight, titleFill, titleOutline, titleText);
}

CUIKGraphicItem* CUIKDialogWindow::GetTitleItem() { return GetGraphicItem(kUIKDialogTitleId); }

int CUIKDialogWindow::SetTitleFontProperties(int index) {
    // Without a title item the index is dropped, not remembered, and the answer is still 1.
    if (CUIKGraphicItem* item = GetTitleItem()) item->SetFontProperties(index);
    return 1;
}

void CUIKDialogWindow::SetTitleAlign(int horizontal, int vertical) {
    if (CUIKGraphicItem* item = GetTitleItem()) {
        item->SetXAlign(horizontal);
        item->SetYAlign(vertical);
    }
}

void CUIKDialogWindow::SetTitleColors(COLORREF fill, COLORREF outline, COLORREF text) {
    // The fields are set even when there is no title item. On the item, the fill is its colour and
    // the outline its back colour, the same pairing that Create uses.
    titleFill_ = fill;
    titleOutline_ = outline;
    titleText_ = text;
    if (CUIKGraphicItem* item = GetTitleItem()) {
        item->SetColor(fill);
        item->SetBackColor(outline);
        item->SetTextColor(text);
    }
}

void CUIKDialogWindow::SetTitleHeight(int height) {
    // This field is also what BeginTitleDrag tests the pointer against, so it must change together
    // with the item's rect or the visible strip and the draggable strip would differ.
    titleHeight_ = height;
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    if (CUIKGraphicItem* item = GetTitleItem())
        item->SetRect(RECT{client.left, client.top, client.right, client.top + height});
}

// An answer of -1 means "not handled": WindowProc then passes the message to CWnd. Other values
// are returned to the sender as they are.
LRESULT CUIKDialogWindow::HandleMessage(CWnd* panel, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // The press may start a drag but is still reported as unhandled, so the default processing
        // of a click goes on as well.
        BeginTitleDrag();
        return -1;
    case CUIKWM_ESCAPE:
        // Escape reaches the panel as the command IDOK, sent synchronously, so its handler has
        // finished before this returns.
        if (panel) panel->SendMessage(WM_COMMAND, IDOK, 0);
        return 1;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Only custom draw is taken from the notifications. It is sent back to the control that
        // raised it with the same lParam, so the control can draw itself and its answer becomes
        // the answer to the notification.
        if (!nm || nm->code != NM_CUSTOMDRAW || !nm->hwndFrom) return -1;
        return ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam);
    }
    // A text request (WM_GETTEXT) is not a command of the panel: it goes to
    // the default handling like every other message.
    default:
        return -1;
    }
}

// Starts moving the panel if the pointer is over the title strip. It does nothing when a drag is
// already on or the window does not exist. From here OnMouseMove carries the drag until the button
// is up.
void CUIKDialogWindow::BeginTitleDrag() {
    CUIKWinWnd* w = GetWnd();
    if (dragging_ || !w || !w->GetSafeHwnd()) return;
    POINT screen{0, 0};
    ::GetCursorPos(&screen);
    // The screen position is kept apart from the client one: the client position serves the hit
    // test, the screen position starts the drag.
    POINT p = screen;
    w->ScreenToClient(&p);
    RECT client{0, 0, 0, 0};
    w->GetClientRect(&client);
    // The right and bottom edges are outside. With a title height of 20, client rows 0 to 19 start
    // a drag and row 20 does not.
    if (p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.top + titleHeight_) return;
    // Kept in screen coordinates, because client coordinates shift with the panel as it moves and
    // would give wrong distances.
    last_ = screen;
    // With the capture, moves keep coming when the pointer runs ahead of the panel and leaves it.
    w->SetCapture();
    dragging_ = 1;
}

void CUIKDialogWindow::OnMouseMove(int x, int y, int leftDown) {
    if (IsDragInProgress()) return;
    CUIKWinWnd* w = GetWnd();
    if (!dragging_ || !w || !w->GetSafeHwnd()) return;
    // The drag ends at the first move that arrives without the left button. The flag is cleared
    // before the capture is released, so a message caused by the release finds the drag already
    // over.
    if (!leftDown) {
        dragging_ = 0;
        if (::GetCapture() == w->GetSafeHwnd()) ::ReleaseCapture();
        return;
    }
    // The panel moves by the distance since the previous move. With last_ at (100, 100) and the
    // pointer now at (107, 95), the window rect shifts by (7, -5), and last_ becomes (107, 95) for
    // the next step.
    POINT p{x, y};
    w->ClientToScreen(&p);
    RECT r;
    w->GetWindowRect(&r);
    ::OffsetRect(&r, p.x - last_.x, p.y - last_.y);
    // The rect is in screen coordinates, which is what MoveWindow expects here because Create
    // makes the panel a WS_POPUP window and not a child.
    w->MoveWindow(&r, TRUE);
    last_ = p;
}

// ---------------------------------------------------------------- CUIKWinDialogWnd

CUIKDialogWindow* CUIKWinDialogWnd::Panel() const { return static_cast<CUIKDialogWindow*>(GetCUIKWindow()); }

// Messages pass through in a fixed order: framework messages first, then mouse moves and tab
// steps, then the panel's HandleMessage, and CWnd last for whatever is left.
LRESULT CUIKWinDialogWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Deferred destruction and custom draw handed back to its sender.
    if (HandleFrameworkMessage(message, wParam, lParam, &result)) return result;
    // Looked up only after the framework messages, which may concern the destruction of the panel.
    // It can be null, so each use is checked.
    CUIKDialogWindow* panel = Panel();
    switch (message) {
    case WM_MOUSEMOVE:
        // The coordinates are signed: during a capture the pointer can be left of or above the
        // client area, and a low word of 0xFFFB must read as -5, not 65531.
        if (panel)
            panel->OnMouseMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                               (wParam & MK_LBUTTON) ? 1 : 0);
        // The move is not used up here: it still goes on to HandleMessage and CWnd.
        break;
    // wParam carries the id the walk starts from. The flag gives the direction, true for forward.
    case CUIKWM_TABNEXT:
        TabWalk(static_cast<UINT>(wParam), true);
        return 0;
    case CUIKWM_TABPREV:
        TabWalk(static_cast<UINT>(wParam), false);
        return 0;
    default:
        break;
    }
    if (panel) {
        LRESULT handled = panel->HandleMessage(this, message, wParam, lParam);
        if (handled != -1) return handled;
    }
    // Painting, tooltips and the press that asks for activation.
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CUIKDrawer

namespace {

// The resource module's 8 x 8 checkers that ghost lines are XORed with.
constexpr UINT kGhostPattern = 677;

}  // namespace

CUIKDrawer::CUIKDrawer(int lines) {
    SetClassID(UIK_CLASS_DIALOGWINDOW);
    // At least one line is made, so index 0 is usable even when 0 or a negative number is asked
    // for.
    count_ = std::max(lines, 1);
    lines_ = new (std::nothrow) Line[static_cast<size_t>(count_)];
    if (!lines_) {
        // A count of 0 makes each index check in the other methods fail, so the null array is
        // never read.
        count_ = 0;
        UIMessageBox("CUIKDrawer::CUIKDrawer not enough memory", nullptr, MB_OK);
    }
}

CUIKDrawer::~CUIKDrawer() {
    // The backgrounds belong to the drawer. A line that was never saved holds null, which delete
    // accepts.
    for (int i = 0; i < count_; ++i) delete lines_[i].background;
    delete[] lines_;
}

int CUIKDrawer::GetThickness(int index) const { return index >= 0 && index < count_ ? lines_[index].thickness : 0; }

int CUIKDrawer::SetThickness(int thickness, int index) {
    // A bad index gives -29 here and in the two drawing methods, while the getters and
    // SetGhostLineSaved answer it with 0.
    if (index < 0 || index >= count_) return -29;
    lines_[index].thickness = thickness;
    return 0;
}

int CUIKDrawer::GetColorDepth(int index) const { return index >= 0 && index < count_ ? lines_[index].depth : 0; }

int CUIKDrawer::GetSavedRect(int index, RECT* rect) const {
    if (index < 0 || index >= count_ || !rect) return 0;
    *rect = lines_[index].rect;
    return 1;
}

int CUIKDrawer::SetGhostLineSaved(int saved, int index) {
    if (index < 0 || index >= count_) return 0;
    // Only the flag changes and the background bitmap stays. Clearing it turns RestoreGhostLine
    // into a no-op for this line, and setting it has no effect while there is no background.
    int old = lines_[index].saved;
    lines_[index].saved = saved;
    return old;
}

// Draws one ghost line through an off-screen bitmap, first keeping the pixels beneath it when
// `save` is set. With lineMode a thin pen line is ANDed onto the window; otherwise the whole box
// round the line is XORed with the checker pattern.
int CUIKDrawer::DrawGhostLine(const POINT* from, const POINT* to, CWnd* window, int save, int index, int lineMode,
                              int colorMode) {
    if (index < 0 || index >= count_) return -29;
    if (!from || !to || !window) return UIKResult::NothingDone;
    Line& line = lines_[index];
    // The box grows by half the thickness on each side. From (10, 20) to (50, 20) with thickness
    // 4, m is 2 and the box is {8, 18, 52, 22}, so w is 44 and h is 4. Taking min and max lets the
    // end points come in either order.
    int m = line.thickness / 2;
    RECT r{std::min(from->x, to->x) - m, std::min(from->y, to->y) - m, std::max(from->x, to->x) + m,
           std::max(from->y, to->y) + m};
    // RestoreGhostLine takes its place and size from this rect, so a restore has to come before
    // the next draw at the same index.
    line.rect = r;
    int w = r.right - r.left;
    int h = r.bottom - r.top;

    CDC* dc = window->GetSafeHwnd() ? window->GetDC() : nullptr;
    // Covers both a window without a handle and a GetDC that fails. The caller still gets 0, and
    // only the status line tells of it.
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return 0;
    }
    line.depth = dc->GetDeviceCaps(BITSPIXEL);

    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap work;
    work.CreateCompatibleBitmap(dc, w, h);
    CBrush pattern;
    if (CBitmap* bits = GetUIBitmap(kGhostPattern)) pattern.CreatePatternBrush(bits);

    // The copy is taken before anything is drawn, so it holds the window without this line. The
    // previous background is replaced.
    if (save) {
        delete line.background;
        line.background = new CBitmap;
        line.background->CreateCompatibleBitmap(dc, w, h);
        CBitmap* old = mem.SelectObject(line.background);
        if (!old) ReportSelectFailure("SelectObject,CUIKDrawer::DrawGhostLine");
        mem.BitBlt(0, 0, w, h, dc, r.left, r.top, SRCCOPY);
        // A bitmap can be selected into only one context at a time, so it must leave this one
        // before RestoreGhostLine can select it into its own.
        if (old) mem.SelectObject(old);
        line.saved = 1;
    }

    CBitmap* old = mem.SelectObject(&work);
    if (!old) ReportSelectFailure("SelectObject,CUIKDrawer::DrawGhostLine");
    RECT all{0, 0, w, h};
    if (lineMode) {
        // White leaves the window as it is under SRCAND, so only the pen's pixels show: a black
        // pen turns them black, and the dotted 0xFF0000, which is blue in a COLORREF, keeps just
        // their blue part.
        mem.FillSolidRect(&all, RGB(255, 255, 255));
        CPen pen(colorMode ? PS_DOT : PS_SOLID, 1, colorMode ? COLORREF(0xFF0000) : RGB(0, 0, 0));
        CPen* oldPen = mem.SelectObject(&pen);
        // Window coordinates become bitmap coordinates by taking off the box's corner: x 10 with
        // r.left 8 is drawn at 2.
        mem.MoveTo(from->x - r.left, from->y - r.top);
        mem.LineTo(to->x - r.left, to->y - r.top);
        // The pen is destroyed at the end of this block and must not still be selected then.
        if (oldPen) mem.SelectObject(oldPen);
        dc->BitBlt(r.left, r.top, w, h, &mem, 0, 0, SRCAND);
    } else {
        mem.FillRect(&all, &pattern);
        // XOR undoes itself: drawing the same line again at the same place brings the old pixels
        // back without a saved background.
        dc->BitBlt(r.left, r.top, w, h, &mem, 0, 0, SRCINVERT);
    }
    // `work` is destroyed before `mem`, being declared after it, so it has to be deselected first.
    if (old) mem.SelectObject(old);
    window->ReleaseDC(dc);
    ReleaseUIBitmap(kGhostPattern);
    return 0;
}

int CUIKDrawer::RestoreGhostLine(CWnd* window, int index) {
    if (index < 0 || index >= count_) return -29;
    Line& line = lines_[index];
    // Nothing saved counts as success, and this is checked before the window, so a null window
    // matters only when there is something to put back.
    if (!line.saved || !line.background) return 0;
    if (!window) return UIKResult::NothingDone;
    CDC* dc = window->GetSafeHwnd() ? window->GetDC() : nullptr;
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return 0;
    }
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(line.background);
    if (!old) ReportSelectFailure("SelectObject,CUIKDrawer::RestoreGhostLine");
    // Copies the saved pixels over the box of the last draw. The bitmap and the flag both stay, so
    // the same background can be put back again.
    dc->BitBlt(line.rect.left, line.rect.top, line.rect.right - line.rect.left, line.rect.bottom - line.rect.top, &mem,
               0, 0, SRCCOPY);
    if (old) mem.SelectObject(old);
    window->ReleaseDC(dc);
    return 0;
}
