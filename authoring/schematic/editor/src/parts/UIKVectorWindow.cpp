// The vector window: the surface the view's graphs are drawn, scrolled and
// zoomed on, and whose mouse and key events it hands to the view.
#include "schematic/editor/parts/UIKVectorWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/Errors.h"
#include "mfc/afxwnd.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "uikit/UIKEditor.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKWindow.h"

// Joins a native child window to the manager that holds a graph's origin, zoom and drawing. The
// native window turns Windows messages into scroll requests, paints and mouse or key calls on its
// owner, and the owner passes the gestures on to the view. Scrolling sets the origin in the
// manager first, then shifts the pixels already on screen and draws just the strips that came
// free. Both halves must agree on the scroll position, which leaves out the shift of the script
// column, while the graph origin includes it. Edits made by mouse depend on the undo copies being
// prepared at the press and kept before the gesture goes on.
float ScriptLeftPartWidth = kScriptLeftColumn;

namespace {
constexpr int kNoScrollBars = 0;

// How much narrower the script column is than its full width: 0 at full width. It is added when a
// scroll position becomes a graph origin and subtracted on the way back.
float LeftShift() { return kScriptLeftColumn - ScriptLeftPartWidth; }

// Mouse positions are the signed 16-bit client coordinates of the message.
int X(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
int Y(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

bool SettingOn(int bar) {
    return bar == SB_HORZ ? theSchematicSettings.horizontalScrollbar != 0 : theSchematicSettings.verticalScrollbar != 0;
}

// The upper bound is applied last, so it wins if hi is below lo.
float Clamp(float v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}
}  // namespace

// ---------------------------------------------------------------- CUIKWinVectorWnd

// `position` kept inside the scroll bar's range when the window shows that
// bar, and the bar's thumb moved there.
float CUIKWinVectorWnd::SetScrollPosition(int bar, float position) {
    // With the bar switched off in the settings, or before the window exists, the position goes
    // through without limits and is just stored by the caller.
    if (SettingOn(bar) && GetSafeHwnd()) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(bar, &si, SIF_ALL);
        // The last reachable position is one page short of nMax: with nMax 1000 and a page of 300
        // it is 700, so a request for 850 becomes 700. The page is cast to int so that a page
        // larger than nMax gives a negative top, which then means position 0, instead of wrapping
        // around as unsigned.
        float top = static_cast<float>(si.nMax - static_cast<int>(si.nPage));
        if (position < 0.0f) position = 0.0f;
        if (position > top) position = top < 0.0f ? 0.0f : top;
        // The thumb takes the whole part while the caller keeps the fraction: 120.75 puts the
        // thumb at 120 and returns 120.75.
        SetScrollPos(bar, static_cast<int>(position), TRUE);
    }
    return position;
}

float CUIKWinVectorWnd::SetHorizontalPosition(float position) {
    return horizontal_ = SetScrollPosition(SB_HORZ, position);
}

float CUIKWinVectorWnd::SetVerticalPosition(float position) { return vertical_ = SetScrollPosition(SB_VERT, position); }

// Returns the origin that was really reached, which callers must store in the manager in place of
// the one they asked for. With a shift of 20 and the bar shown, an origin x of 10 becomes position
// -10, is limited to 0 and comes back as 20.
VPointF CUIKWinVectorWnd::SetScrollFromOrigin(const VPointF& origin) {
    SetHorizontalPosition(origin.x - LeftShift());
    SetVerticalPosition(origin.y);
    return VPointF(LeftShift() + horizontal_, vertical_);
}

// A bar without a range has nMax and page 0, so a vertical position of 0 already counts as the
// bottom.
int CUIKWinVectorWnd::IsAtBottom() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    return static_cast<float>(si.nMax - static_cast<int>(si.nPage)) <= vertical_ ? 1 : 0;
}

int CUIKWinVectorWnd::IsAtRight() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_HORZ, &si, SIF_ALL);
    return static_cast<float>(si.nMax - static_cast<int>(si.nPage)) <= horizontal_ - LeftShift() ? 1 : 0;
}

void CUIKWinVectorWnd::TakeFocus() {
    // Leaving early when the focus is already here keeps the parent from being told of a change
    // that did not happen.
    if (::GetFocus() == GetSafeHwnd()) return;
    SetFocus();
    if (CWnd* parent = GetParent()) parent->SendMessage(kVectorFocusTaken, GetDlgCtrlID(), 0);
}

void CUIKWinVectorWnd::OnScrollRequest(int bar, UINT code, int thumb) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(bar, &si, SIF_ALL);
    // Steps start from the thumb's position, not from the stored float. With a page of 300 a line
    // step is 30, so a line up from 100 gives 70 and one from 20 stops at 0.
    float position = static_cast<float>(si.nPos);
    const float old = position;
    const float page = static_cast<float>(si.nPage);
    const float top = static_cast<float>(si.nMax) - page;
    switch (code) {
    case SB_LINEUP:
        position = std::max(position - page / 10.0f, 0.0f);
        break;
    case SB_LINEDOWN:
        position = std::min(position + page / 10.0f, top);
        break;
    case SB_PAGEUP:
        position = std::max(position - page, 0.0f);
        break;
    case SB_PAGEDOWN:
        position = std::min(position + page, top);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The whole 32-bit track position, not only the message's 16 bits.
        position = Clamp(static_cast<float>(thumb), 0.0f, top);
        break;
    case SB_TOP:
        position = 0.0f;
        break;
    case SB_BOTTOM:
        position = top;
        break;
    default:
        break;
    }
    position = std::floor(position);
    // Codes the switch does not handle, such as SB_ENDSCROLL, leave the position as it was and end
    // here, as does a step against the end of the range.
    if (position == old) return;
    SetScrollPos(bar, static_cast<int>(position), TRUE);
    if (bar == SB_HORZ)
        horizontal_ = position;
    else
        vertical_ = position;
    VPointF origin(horizontal_ + LeftShift(), vertical_);
    // The position has been limited above, so ScrollTo is told not to send it through the scroll
    // bars again.
    if (owner_) owner_->ScrollTo(&origin, true, false);
}

LRESULT CUIKWinVectorWnd::OnWheel(WPARAM wParam, LPARAM lParam) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    // A notch is 120 units, signed: 240 gives 2 and moves toward the top, -120 gives -1 and moves
    // down.
    const int notches = static_cast<short>(HIWORD(wParam)) / 120;
    const float page = static_cast<float>(si.nPage);
    // A notch moves a tenth of a page, as a line step does: two notches up with a page of 300
    // lower the position by 60, stopping at 0.
    float position =
        Clamp(vertical_ - static_cast<float>(notches) * page / 10.0f, 0.0f, static_cast<float>(si.nMax) - page);
    position = std::floor(position);
    if (position != vertical_) {
        vertical_ = position;
        SetScrollPos(SB_VERT, static_cast<int>(position), TRUE);
        VPointF origin(horizontal_ + LeftShift(), vertical_);
        if (owner_) owner_->ScrollTo(&origin, true, false);
    }
    return CWnd::WindowProc(WM_MOUSEWHEEL, wParam, lParam);
}

LRESULT CUIKWinVectorWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The destructor of the owner clears owner_ before it destroys the window, so messages sent
    // during destruction take this path and do not reach an object that is going away.
    if (!owner_) return CWnd::WindowProc(message, wParam, lParam);
    const std::uint32_t held = MouseKeysToUIFlags(static_cast<std::uint32_t>(wParam));
    CWnd* parent = GetParent();
    switch (message) {
    case WM_PAINT: {
        RECT update{0, 0, 0, 0};
        // The update rectangle has to be read before BeginPaint, which validates the region and
        // would leave it empty. EndPaint is called even if nothing was drawn, to close the
        // BeginPaint.
        BOOL has = GetUpdateRect(&update, FALSE);
        PAINTSTRUCT ps;
        CDC* dc = BeginPaint(&ps);
        if (has && dc) owner_->Draw(dc, true, &update, false);
        EndPaint(&ps);
        return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(bar, &si, SIF_TRACKPOS);
        UINT code = LOWORD(wParam);
        // The message carries 16 bits of the position, so a thumb at 70000 would arrive as 4464.
        // While the thumb is dragged the value comes from SCROLLINFO instead.
        int thumb = code == SB_THUMBTRACK ? si.nTrackPos : static_cast<short>(HIWORD(wParam));
        // On the final thumb position a track position of 0 falls back to the value in the
        // message.
        if (code == SB_THUMBPOSITION) thumb = si.nTrackPos ? si.nTrackPos : static_cast<int>(HIWORD(wParam));
        OnScrollRequest(bar, code, thumb);
        return 0;
    }
    case WM_MOUSEWHEEL:
        return OnWheel(wParam, lParam);
    case WM_LBUTTONDOWN: {
        bool hadFocus = ::GetFocus() == GetSafeHwnd();
        if (!hadFocus) TakeFocus();
        // Stays set until the button comes up, and tells WM_MOUSEMOVE to leave the mouse capture
        // alone while the button is held without a drag.
        leftButtonDown_ = 1;
        owner_->OnLeftDown(X(lParam), Y(lParam), held | kMouseLeftPressed);
        // Handling the press may have moved the focus elsewhere. It is taken back with a plain
        // SetFocus, so the parent does not get a second notice.
        if (::GetFocus() != GetSafeHwnd()) SetFocus();
        break;
    }
    case WM_LBUTTONUP:
        leftButtonDown_ = 0;
        owner_->OnLeftUp(X(lParam), Y(lParam), held);
        // The drag is tested after the owner has handled the release, so the parent hears of its
        // end once the view has finished its own work.
        if (IsDragInProgress() && parent) parent->SendMessage(kVectorDragEnded, GetDlgCtrlID(), 0);
        if (::GetFocus() != GetSafeHwnd()) SetFocus();
        break;
    case WM_LBUTTONDBLCLK:
        owner_->OnLeftDoubleClick(X(lParam), Y(lParam), held | kMouseDoubleClick);
        break;
    case WM_RBUTTONDOWN:
        owner_->OnRightDown(X(lParam), Y(lParam), held | kMouseRightPressed);
        if (parent) parent->SendMessage(kVectorFocusTaken, GetDlgCtrlID(), 0);
        break;
    case WM_RBUTTONUP:
        owner_->OnRightUp(X(lParam), Y(lParam), held);
        break;
    case WM_MOUSEMOVE:
        // A capture held by this window is given up once the pointer leaves the client area, but
        // not during a plain press, where the gesture still needs the moves outside.
        if (!leftButtonDown_ || IsDragInProgress()) {
            RECT c{0, 0, 0, 0};
            GetClientRect(&c);
            POINT p{X(lParam), Y(lParam)};
            if (!::PtInRect(&c, p) && ::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
        }
        owner_->OnMove(X(lParam), Y(lParam), held);
        break;
    case WM_SIZE:
        owner_->OnSize(LOWORD(lParam), HIWORD(lParam));
        TakeFocus();
        return 0;
    case WM_KEYDOWN:
        owner_->OnKey(static_cast<UINT>(wParam), 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Returning without the base call keeps the default handling of system keys, such as
        // Alt+F4, from running while this window has the focus.
        owner_->OnKey(static_cast<UINT>(wParam), 1);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
            if (::GetCursor() != arrow) ::SetCursor(arrow);
        }
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CUIKVectorWindow

CUIKVectorWindow::CUIKVectorWindow() : CUIKObject(nullptr, 0) { dragBrush_ = new CBrush(GetUIColor(0)); }

// The order matters. The native window loses its owner before it is destroyed, and the graph is
// taken out of the manager before the reference is given up, since Release may free the manager.
CUIKVectorWindow::~CUIKVectorWindow() {
    if (window_) {
        window_->SetOwner(nullptr);
        if (window_->GetSafeHwnd()) window_->DestroyWindow();
        delete window_;
        window_ = nullptr;
    }
    if (manager_) {
        manager_->RemoveGraph(this);
        manager_->Release();
        manager_ = nullptr;
    }
    visibleRectValid_ = 0;
    delete dragBrush_;
}

int CUIKVectorWindow::Create(const char* name, const RECT& rect, CUIKWindow* parent, UINT id, bool scrollBars) {
    return CreateIn(name, rect, parent ? parent->GetWnd() : nullptr, id, scrollBars);
}

// Returns 0, or -1 with window_ null again if there is no parent or the window cannot be created.
// The other methods rely on that null to do nothing.
int CUIKVectorWindow::CreateIn(const char* name, const RECT& rect, CWnd* parentWnd, UINT id, bool scrollBars) {
    window_ = new CUIKWinVectorWnd;
    window_->SetOwner(this);
    // The class has no cursor and no background brush. WM_SETCURSOR therefore sets the arrow
    // itself, and Draw has to cover the area it copies, because Windows erases nothing beforehand.
    const char* cls = AfxRegisterWndClass(0x3028, nullptr, nullptr, nullptr);
    DWORD style = WS_CHILD | (scrollBars ? WS_HSCROLL | WS_VSCROLL : 0);
    if (!parentWnd || !window_->CreateEx(0, cls, name, style, rect, parentWnd, id)) {
        delete window_;
        window_ = nullptr;
        return -1;
    }
    if (scrollBars) {
        // A zeroed SCROLLINFO set with SIF_ALL gives both bars an empty range, and they start
        // disabled.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        window_->SetScrollInfo(SB_HORZ, &si, TRUE);
        window_->SetScrollInfo(SB_VERT, &si, TRUE);
        window_->EnableScrollBarCtrl(SB_HORZ, FALSE);
        window_->EnableScrollBarCtrl(SB_VERT, FALSE);
    }
    return 0;
}

int CUIKVectorWindow::Create(const char* name, const RECT& rect, CUIKFrame* parent, UINT id, bool scrollBars) {
    return CreateIn(name, rect, parent ? parent->GetWinFrame() : nullptr, id, scrollBars);
}

void CUIKVectorWindow::SetManager(VManager* manager) {
    // Without this test, setting the same manager again could release its last reference before
    // AddRef is reached.
    if (manager == manager_) return;
    if (manager_) {
        manager_->RemoveGraph(this);
        manager_->Release();
    }
    manager_ = manager;
    if (manager_) {
        // The window holds one reference for as long as it is registered as a graph. It is given
        // back when another manager is set or in the destructor.
        manager_->AddRef();
        manager_->AddGraph(this);
    }
}

CUIKView* CUIKVectorWindow::GetOwnerView() { return ownerView_ ? ownerView_->OwnerView() : nullptr; }

// The list stores the ID itself in the pointer slot, so readers must cast it back to an integer
// and must not follow or free it.
void CUIKVectorWindow::AddBehaviorDroppedWhilePlaying(int id) {
    if (ownerView_)
        ownerView_->GetBehaviorsDroppedWhilePlaying()->AddTail(reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
}

int CUIKVectorWindow::Show() {
    if (window_ && window_->GetSafeHwnd()) window_->ShowWindow(SW_SHOW);
    return 0;
}

int CUIKVectorWindow::Hide() {
    if (window_ && window_->GetSafeHwnd()) window_->ShowWindow(SW_HIDE);
    return 0;
}

void CUIKVectorWindow::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (window_ && window_->GetSafeHwnd()) window_->MoveWindow(x, y, width, height, repaint);
}

// Returns NothingDone for a null rectangle and -1 without a window. In both cases nothing is
// written, which is why the overload below starts from an empty rectangle.
int CUIKVectorWindow::GetClientRect(RECT* rect) {
    if (!rect) return UIKResult::NothingDone;
    if (!window_ || !window_->GetSafeHwnd()) return -1;
    window_->GetClientRect(rect);
    return 0;
}

RECT CUIKVectorWindow::GetClientRect() {
    RECT r{0, 0, 0, 0};
    GetClientRect(&r);
    return r;
}

void CUIKVectorWindow::GetWindowRect(RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (window_ && window_->GetSafeHwnd()) window_->GetWindowRect(rect);
}

// Null without a window. A DC obtained here has to go back through ReleaseWindowDC.
CDC* CUIKVectorWindow::GetWindowDC() { return window_ && window_->GetSafeHwnd() ? window_->GetDC() : nullptr; }

void CUIKVectorWindow::ReleaseWindowDC(CDC* dc) {
    if (dc && window_) window_->ReleaseDC(dc);
}

// Uses manager_ without a test, so the caller must have checked it, as Draw does. A nonzero result
// is taken by Draw to mean that the plane could not be drawn.
int CUIKVectorWindow::DrawPlane0(CDC* dc, int leftParts) {
    CUIKList* scripts = ownerView_ ? &ownerView_->GetScriptColumn().Scripts() : nullptr;
    return manager_->drawObjectListInPlane(scripts, dc, 0, this, leftParts, 1);
}

// Works in two ways: WM_PAINT hands in its DC and the update rectangle, while other callers pass
// null and a DC is taken from the window. Nothing is drawn while the parent or its parent is
// minimized, and the result is 0 in either case.
int CUIKVectorWindow::Draw(CDC* dc, bool redraw, const RECT* update, bool direct) {
    if (!window_ || !window_->GetSafeHwnd()) return 0;
    CWnd* parent = window_->GetParent();
    if (parent && parent->IsIconic()) return 0;
    if (parent && parent->GetParent() && parent->GetParent()->IsIconic()) return 0;
    CDC* taken = nullptr;
    if (!dc) {
        // The visible rectangle is worked out once for a run of draws with an own DC. A draw with
        // a DC handed in clears the flag, so the next own draw asks for it again.
        if (!visibleRectValid_ && manager_) {
            manager_->GetVisibleRect(this, 0);
            visibleRectValid_ = 1;
        }
        taken = window_->GetDC();
        if (!taken) {
            PrintStatus("Resources low, you should save your level & quit", 1);
            return 0;
        }
        dc = taken;
    } else {
        visibleRectValid_ = 0;
    }
    if (manager_ && redraw) {
        // Called for its effect on the manager, not for a result: it limits this graph's shown
        // part to the update rectangle. GraphToScreenRect then gives the area to copy, and
        // GetVisibleRect below puts the full view back.
        if (update && !taken)
            manager_->ScreenToGraphRect(update->left, update->top, update->right, update->bottom, this);
        // The direct way paints straight onto the DC, without the bitmap that otherwise keeps
        // half-drawn graphs off the screen.
        if (direct) {
            DrawPlane0(dc, 1);
        } else {
            RECT c{0, 0, 0, 0};
            window_->GetClientRect(&c);
            const SIZE size{c.right - c.left, c.bottom - c.top};
            // Only a larger window needs a larger one: the scroll bars coming
            // and going change the client area by their width.
            if (!frame_.GetSafeHandle() || size.cx > frameSize_.cx || size.cy > frameSize_.cy) {
                // Each side grows by itself and does not shrink: a bitmap of 800 by 600 in a
                // window of 700 by 650 becomes 800 by 650.
                frameSize_ = SIZE{std::max(size.cx, frameSize_.cx), std::max(size.cy, frameSize_.cy)};
                frame_.DeleteObject();
                frame_.CreateCompatibleBitmap(dc, frameSize_.cx, frameSize_.cy);
            }
            CDC memory;
            memory.CreateCompatibleDC(dc);
            CBitmap* old = memory.SelectObject(&frame_);
            if (!old) OutputDebugStringA("SelectObject, CUIKVectorWindow::Draw");
            // What the plane leaves undrawn is black, as in a new bitmap. With
            // the view's scripts the plane fills the whole area it shows
            // first, which is all that is copied: only a plane that could
            // not draw leaves it to the black.
            const bool fills = ownerView_ != nullptr;
            if (!fills) memory.PatBlt(0, 0, size.cx, size.cy, BLACKNESS);
            if (DrawPlane0(&memory, 1) != 0 && fills) memory.PatBlt(0, 0, size.cx, size.cy, BLACKNESS);
            RECT v = manager_->GraphToScreenRect(this);
            dc->BitBlt(v.left, v.top, v.right - v.left, v.bottom - v.top, &memory, v.left, v.top, SRCCOPY);
            // frame_ outlives this call, and GDI does not delete a bitmap that is still selected
            // into a DC, so it is taken out before the memory DC goes.
            if (old) memory.SelectObject(old);
            memory.DeleteDC();
        }
        if (update && !taken) manager_->GetVisibleRect(this, 0);
    }
    // Just the DC taken here is released. One handed in belongs to the caller, where EndPaint
    // gives it back.
    if (taken) window_->ReleaseDC(taken);
    return 0;
}

// Redraws the script column alone: the parts are drawn into a bitmap and a strip of the column's
// width is copied, leaving the graph beside it as it is. Having nothing to draw returns 0, while
// failing to get a DC returns -1.
int CUIKVectorWindow::DrawLeftColumn() {
    if (!theSchematicSettings.showScriptLeftPart || !manager_ || !window_ || !window_->GetSafeHwnd()) return 0;
    CDC* dc = window_->GetDC();
    if (!dc) return -1;
    RECT c{0, 0, 0, 0};
    window_->GetClientRect(&c);
    // Column width in pixels plus one: a width of 100 at zoom 0.5 gives 51.
    int width = static_cast<int>(ScriptLeftPartWidth * manager_->GetZoom(this)) + 1;
    CDC memory;
    CBitmap bitmap;
    memory.CreateCompatibleDC(dc);
    bitmap.CreateCompatibleBitmap(dc, c.right, c.bottom);
    CBitmap* old = memory.SelectObject(&bitmap);
    manager_->DrawScriptLeftParts(ownerView_ ? &ownerView_->GetScriptColumn().Scripts() : nullptr, &memory, 0, this);
    dc->BitBlt(0, 0, width, c.bottom, &memory, 0, 0, SRCCOPY);
    if (old) memory.SelectObject(old);
    window_->ReleaseDC(dc);
    return 0;
}

int CUIKVectorWindow::DrawAllPlanes() {
    if (!manager_ || !window_ || !window_->GetSafeHwnd()) return -1;
    CDC* dc = window_->GetDC();
    if (!dc) return -1;
    RECT v = manager_->GraphToScreenRect(this);
    // The left edge moves past the script column, so the clip keeps the planes from painting over
    // it. A width of 100 at zoom 0.5 moves it by 50 pixels.
    v.left += static_cast<int>((ScriptLeftPartWidth + 1.0f) * manager_->GetZoom(this));
    CRgn region;
    region.CreateRectRgn(v.left, v.top, v.right, v.bottom);
    ::ExtSelectClipRgn(dc->GetSafeHdc(), static_cast<HRGN>(region.GetSafeHandle()), RGN_AND);
    manager_->drawObjectListInPlane(ownerView_ ? &ownerView_->GetScriptColumn().Scripts() : nullptr, dc, -1, this, 0,
                                    1);
    window_->ReleaseDC(dc);
    return 0;
}

// Selecting a null region removes a clip of the kind DrawAllPlanes selects. OnLeftDown calls this
// before the view handles a press.
void CUIKVectorWindow::ResetClip() {
    if (!window_ || !window_->GetSafeHwnd()) return;
    CDC* dc = window_->GetDC();
    if (!dc) return;
    ::SelectClipRgn(dc->GetSafeHdc(), nullptr);
    window_->ReleaseDC(dc);
}

// Shifts the picture by whole pixels, positive values moving it right and down. The manager must
// already have the new origin, because the strips that come free are drawn from it.
int CUIKVectorWindow::ScrollBy(int dx, int dy) {
    if ((dx == 0 && dy == 0) || !window_ || !window_->GetSafeHwnd() || !manager_) return 0;
    RECT c{0, 0, 0, 0};
    window_->GetClientRect(&c);
    // A shift larger than the client area leaves no pixel worth keeping, so the graph is drawn
    // anew.
    if (std::abs(dx) > c.right - c.left || std::abs(dy) > c.bottom - c.top) {
        Draw(nullptr, true, nullptr, false);
        return 0;
    }
    const int L = static_cast<int>(ScriptLeftPartWidth * manager_->GetZoom(this));
    RECT area = c;
    // The script column does not move sideways, so the scrolled area starts one pixel past it.
    // Without a column it is the whole client area.
    area.left = L > 0 ? c.left + L + 1 : 0;

    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    // Strip a is the upright one beside the shifted picture and b the level one above or below it.
    // With a column of 100 pixels, dx 10 and dy 20, a covers x 101 to 111 from y 20 down, and b
    // covers the full width from y 0 to 20, so the corner is drawn once.
    if (dx > 0)
        a = RECT{area.left, area.top, area.left + dx, area.bottom};
    else if (dx < 0)
        a = RECT{area.right + dx, area.top, area.right, area.bottom};
    // For dx 0 this leaves a with its left edge beyond its right, which IsRectEmpty reports as
    // empty, so the strip is skipped.
    if (L > 0 && a.left < L + 1) a.left = L + 1;
    if (dy > 0)
        a.top = area.top + dy;
    else if (dy < 0)
        a.bottom = area.bottom + dy;
    if (dy > 0)
        b = RECT{area.left, area.top, area.right, area.top + dy};
    else if (dy < 0)
        b = RECT{area.left, area.bottom + dy, area.right, area.bottom};
    // The column needs drawing again just when the scroll has a vertical part.
    const bool column = L != 0 && dy != 0;
    RECT col{c.left, c.top, c.left + L + 1, c.bottom};

    CDC* dc = window_->GetDC();
    if (!dc) {
        PrintStatus("Resources low, you should save your level & quit", 1);
        return 0;
    }
    CDC memory;
    CBitmap bitmap;
    memory.CreateCompatibleDC(dc);
    bitmap.CreateCompatibleBitmap(dc, c.right - c.left, c.bottom - c.top);
    CBitmap* old = memory.SelectObject(&bitmap);
    CUIKList* scripts = ownerView_ ? &ownerView_->GetScriptColumn().Scripts() : nullptr;

    // The view moves first, so that the strips are drawn at the new origin.
    for (const RECT* s : {&b, &a}) {
        if (::IsRectEmpty(s)) continue;
        manager_->ScreenToGraphRect(s->left, s->top, s->right, s->bottom, this);
        manager_->drawObjectListInPlane(scripts, &memory, 0, this, 0, 1);
    }
    if (column) {
        // The strips have narrowed the manager's shown part, so the full one is restored before
        // the column is drawn.
        manager_->GetVisibleRect(this, 0);
        manager_->DrawScriptLeftParts(scripts, &memory, 0, this);
    }
    // The strips are ready in memory before the pixels move, so the gap ScrollWindow opens is
    // filled at once. ValidateRect then takes them out of the update region, or they would be
    // painted a second time.
    window_->ScrollWindow(dx, dy, &area, &area);
    for (const RECT* s : {&b, &a}) {
        if (::IsRectEmpty(s)) continue;
        dc->BitBlt(s->left, s->top, s->right - s->left, s->bottom - s->top, &memory, s->left, s->top, SRCCOPY);
        window_->ValidateRect(s);
    }
    if (column) {
        dc->BitBlt(col.left, col.top, col.right - col.left, col.bottom - col.top, &memory, col.left, col.top, SRCCOPY);
        window_->ValidateRect(&col);
    }
    RECT rest{0, 0, 0, 0};
    // Something may still be invalid, for example where another window covered the picture that
    // was shifted. That rectangle is drawn here with the left parts included.
    if (window_->GetUpdateRect(&rest, FALSE) && !::IsRectEmpty(&rest)) {
        manager_->ScreenToGraphRect(rest.left, rest.top, rest.right, rest.bottom, this);
        manager_->drawObjectListInPlane(scripts, &memory, 0, this, 1, 1);
        dc->BitBlt(rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top, &memory, rest.left, rest.top,
                   SRCCOPY);
        window_->ValidateRect(&rest);
    }
    if (old) memory.SelectObject(old);
    memory.DeleteDC();
    bitmap.DeleteObject();
    window_->ReleaseDC(dc);
    manager_->GetVisibleRect(this, 0);
    // Paints whatever is still invalid now, not when the queue is next idle, so steps in quick
    // succession do not pile up.
    window_->UpdateWindow();
    return 0;
}

// The point is also an output: it comes back as the origin the manager accepted, after the scroll
// bars have limited it if clamp is set and the mode is 1.
void CUIKVectorWindow::ScrollTo(VPointF* point, bool redraw, bool clamp) {
    if (!point || !manager_) return;
    const VPointF old = manager_->GetOrigin(this);
    const float zoom = manager_->GetZoom(this);
    if (point->x == old.x && point->y == old.y) return;
    if (mode_ == 1 && clamp && window_) *point = window_->SetScrollFromOrigin(*point);
    *point = manager_->SetOrigin(*point, this);
    manager_->GetVisibleRect(this, 0);
    // The picture moves against the origin: going from x 100 to 130 at zoom 2 shifts the pixels by
    // -60, to the left.
    if (redraw) ScrollBy(static_cast<int>((old.x - point->x) * zoom), static_cast<int>((old.y - point->y) * zoom));
}

// Sends the current origin through the scroll bars and stores what comes back, so an origin that
// lies outside a changed range is pulled in and the thumbs match it. Nothing is redrawn here.
void CUIKVectorWindow::SyncScrollBars() {
    if (!manager_ || !window_) return;
    VPointF origin = window_->SetScrollFromOrigin(manager_->GetOrigin(this));
    manager_->SetOrigin(origin, this);
    manager_->GetVisibleRect(this, 0);
}

// Takes distances in graph units and returns 1 if the picture moved by at least a pixel, otherwise
// 0.
int CUIKVectorWindow::Scroll(float dx, float dy, bool redraw, bool throughScrollBars, bool stopAtEdges) {
    if ((dx == 0.0f && dy == 0.0f) || !manager_) return 0;
    const VPointF old = manager_->GetOrigin(this);
    const float zoom = manager_->GetZoom(this);
    if (mode_ == 1) {
        // The edge tests apply to a move along a single axis. A diagonal move goes on, since it
        // may still be free in the other direction. The near edge stops the move regardless of
        // stopAtEdges, the far one just when it is set.
        if (theSchematicSettings.verticalScrollbar && dx == 0.0f) {
            if (dy < 0.0f && old.y <= 0.0f) return 0;
            if (dy > 0.0f && stopAtEdges && window_ && window_->IsAtBottom()) return 0;
        }
        if (theSchematicSettings.horizontalScrollbar && dy == 0.0f) {
            if (dx < 0.0f && old.x <= 0.0f) return 0;
            if (dx > 0.0f && stopAtEdges && window_ && window_->IsAtRight()) return 0;
        }
    }
    POINT pixels{0, 0};
    if (mode_ == 1 && throughScrollBars && window_) {
        VPointF target = window_->SetScrollFromOrigin(VPointF(old.x + dx, old.y + dy));
        VPointF now = manager_->SetOrigin(target, this);
        // The shift is measured from the origin really reached, not from dx and dy, since the
        // scroll bars and the manager may have cut the move short.
        pixels = POINT{static_cast<LONG>((old.x - now.x) * zoom), static_cast<LONG>((old.y - now.y) * zoom)};
    } else {
        pixels = manager_->ScrollBy(VPointF(dx, dy), this);
    }
    if (pixels.x == 0 && pixels.y == 0) return 0;
    if (redraw) {
        ScrollBy(pixels.x, pixels.y);
        return 1;
    }
    // ScrollBy refreshes the visible rectangle itself. Without a redraw it has to be done here.
    manager_->GetVisibleRect(this, 0);
    return 1;
}

void CUIKVectorWindow::ShowScrollBars() {
    if (mode_ != 1 || !window_ || !window_->GetSafeHwnd()) return;
    window_->ShowScrollBar(SB_HORZ, theSchematicSettings.horizontalScrollbar ? TRUE : FALSE);
    window_->ShowScrollBar(SB_VERT, theSchematicSettings.verticalScrollbar ? TRUE : FALSE);
}

// Brings a node into view: its containers are opened and raised, the scroll ranges are renewed,
// the node is centered and, if asked, selected, and then the window is drawn once.
void CUIKVectorWindow::ShowNode(VNode* node, bool select) {
    if (!manager_ || !node) return;
    // The enclosing container.
    VNode* container = nullptr;
    VObject* element = node->GetObject();
    if (element && element->GetParent() && element->GetParent()->GetNode()) {
        container = element->GetParent()->GetNode();
        // A pin's parent is the object it sits on, so the container is found one level further
        // out.
        if (node->IsPin() && container->GetObject() && container->GetObject()->GetParent())
            container = container->GetObject()->GetParent()->GetNode();
    } else if (IsVNodeKindOf(node, VT_LINK)) {
        container = static_cast<VLink*>(element)->GetOwnerNode();
    } else {
        container = node->GetParent();
    }
    CUIKList minimized;
    VNode* script = nullptr;
    for (VNode* c = container; c && IsVNodeKindOf(c, VT_BEHAVIORCONTAINER); c = c->GetParent()) {
        auto* able = static_cast<VParamAble*>(c->GetObject());
        // Minimized containers are collected first and changed after the walk, so the climb
        // through the parents runs on an unchanged graph.
        if (able->IsMinimized()) minimized.AddTail(c);
        if (IsVNodeKindOf(c, VT_SCRIPT)) script = c;
        c->BringToFront();
    }
    VNode* restoredBehavior = nullptr;
    for (minimized.Rewind(); !minimized.IsAtEnd(); minimized.Next()) {
        auto* c = static_cast<VNode*>(minimized.GetCurrent());
        static_cast<VParamAble*>(c->GetObject())->Minimize(1);
        // The list runs from the inside out, so the variable ends up with the outermost behavior
        // of the list.
        if (IsVNodeKindOf(c, VT_BEHAVIOR)) restoredBehavior = c;
        if (IsVNodeKindOf(c, VT_SCRIPT)) script = c;
    }
    if (restoredBehavior) static_cast<VBehavior*>(restoredBehavior->GetObject())->FitParentsToContents();
    if (script) {
        auto* s = static_cast<VScript*>(script->GetObject());
        s->SetViewMinimized(0);
        s->UpdateLayout();
        if (ownerView_) ownerView_->RefreshGraphs(nullptr);
    }
    if (ownerView_) {
        ownerView_->OwnerView()->ActivateTab();
        // The ranges must be renewed before ScrollTo below, which limits the origin by them. With
        // the old ranges a node in a newly opened script could stay out of reach.
        ownerView_->GetScriptColumn().UpdateScrollRanges();
    }
    VPointF target = node->GetAbsolutePosition();
    if (IsVNodeKindOf(node, VT_LINK)) {
        auto* link = static_cast<VLink*>(element);
        VPointF a = link->GetSourceAnchor(), b = link->GetDestinationAnchor();
        // A link is centered on the middle between its ends: anchors at x 100 and 300 give 200.
        target = VPointF((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
    }
    if (!IsVNodeKindOf(node, VT_SCRIPT)) target.x -= ScriptLeftPartWidth;
    RECT c = GetClientRect();
    const float zoom = manager_->GetZoom(this);
    // Half the width left beside the column, in pixels, turned into graph units by the division
    // below. With a client width of 1000, a column of 100 and zoom 2, w is 450, so a node at x 500
    // gives an origin of 500 - 100 - 225 = 175.
    const int w = static_cast<int>(((c.right - c.left) - ScriptLeftPartWidth) / 2.0f);
    const int h = (c.bottom - c.top) / 2;
    VPointF origin(target.x - static_cast<float>(w) / zoom, target.y - static_cast<float>(h) / zoom);
    // No redraw is asked for, because the selection may still change and the Draw at the end shows
    // both.
    ScrollTo(&origin, false, true);
    if (select && ownerView_) ownerView_->GetSelection().SelectOnly(this, node, 1);
    Draw(nullptr, true, nullptr, false);
}

// Moves the drag frame to a new rectangle, or removes it when rect is null. An empty lastDragRect_
// means no frame is on screen. The border is remembered so that EraseDragRect and RedrawDragRect
// can repeat the frame exactly.
void CUIKVectorWindow::DrawDragRect(const VRectF* rect, int border) {
    if (!manager_ || !window_ || !window_->GetSafeHwnd()) return;
    dragBorder_ = border;
    CDC* dc = window_->GetDC();
    if (!dc) return;
    const SIZE size{border, border};
    const bool shown = !::IsRectEmpty(&lastDragRect_);
    if (rect) {
        RECT r = manager_->GraphToScreenRectangle(*rect, this);
        // The frame is drawn by inverting pixels, so MFC needs the last rectangle to take the old
        // frame away. A null one tells it there is none yet.
        dc->DrawDragRect(&r, size, shown ? &lastDragRect_ : nullptr, size, dragBrush_, dragBrush_);
        lastDragRect_ = r;
    } else if (shown) {
        RECT empty{0, 0, 0, 0};
        dc->DrawDragRect(&empty, SIZE{0, 0}, &lastDragRect_, size, dragBrush_, dragBrush_);
        lastDragRect_ = RECT{0, 0, 0, 0};
    }
    window_->ReleaseDC(dc);
}

// Takes the frame off the screen but keeps lastDragRect_, so that RedrawDragRect can put it back
// afterwards. DrawDragRect with null also forgets the rectangle.
void CUIKVectorWindow::EraseDragRect() {
    if (!window_ || !window_->GetSafeHwnd() || ::IsRectEmpty(&lastDragRect_)) return;
    CDC* dc = window_->GetDC();
    if (!dc) return;
    RECT empty{0, 0, 0, 0};
    dc->DrawDragRect(&empty, SIZE{0, 0}, &lastDragRect_, SIZE{dragBorder_, dragBorder_}, dragBrush_, dragBrush_);
    window_->ReleaseDC(dc);
}

// Counterpart of EraseDragRect. It must follow an erase: drawn over a frame that is still visible,
// the inversion would remove it.
void CUIKVectorWindow::RedrawDragRect() {
    if (!window_ || !window_->GetSafeHwnd() || ::IsRectEmpty(&lastDragRect_)) return;
    CDC* dc = window_->GetDC();
    if (!dc) return;
    dc->DrawDragRect(&lastDragRect_, SIZE{dragBorder_, dragBorder_}, nullptr, SIZE{dragBorder_, dragBorder_},
                     dragBrush_, dragBrush_);
    window_->ReleaseDC(dc);
}

void CUIKVectorWindow::HighlightAt(int x, int y) {
    if (!manager_) return;
    // The whole graph is redrawn just when the highlight changes, so moves within the same target
    // cost no drawing.
    if (manager_->UpdateHighlight(x, y, this)) Draw(nullptr, true, nullptr, false);
}

void CUIKVectorWindow::SetFocus() {
    if (window_ && window_->GetSafeHwnd()) window_->SetFocus();
}

// ---------------------------------------------------------------- handlers

namespace {

// A box or a band opened, closed or fitted by a click on one of its parts
// changed the drawn graph the composition keeps: that is an edit, and an
// undo step.
class BoxShape {
public:
    // Construct it before the click handler runs and ask Changed afterwards. A node that is not of
    // the VT_PARAMABLE kind leaves able_ null and so reports no change.
    explicit BoxShape(VNode* node)
        : node_(node),
          id_(node ? node->GetID() : 0),
          able_(ParamAble(node)),
          minimized_(able_ ? able_->IsMinimized() : 0),
          rect_(node ? node->GetBoundingRect() : VRectF()) {}
    bool Changed() const {
        // The handler may have deleted the node. The ID is looked up again and compared before
        // node_ or able_ is used, so a node that is gone counts as unchanged.
        if (!able_ || GetSchematicNode(id_) != node_) return false;
        const VRectF now = node_->GetBoundingRect();
        const bool moved =
            now.left != rect_.left || now.top != rect_.top || now.right != rect_.right || now.bottom != rect_.bottom;
        return able_->IsMinimized() != minimized_ || moved;
    }

private:
    static VParamAble* ParamAble(VNode* node) {
        return IsVNodeKindOf(node, VT_PARAMABLE) ? static_cast<VParamAble*>(node->GetObject()) : nullptr;
    }
    // The order of these fields matters, since minimized_ is initialized from able_, which has to
    // come first.
    VNode* node_;
    int id_;
    VParamAble* able_;
    int minimized_;
    VRectF rect_;
};

}  // namespace

// Searches the scripts of the view's column, so without an owner view nothing can be picked.
VNode* CUIKVectorWindow::PickAt(int x, int y, int descend) {
    if (!manager_ || !ownerView_) return nullptr;
    return manager_->PickObject(&ownerView_->GetScriptColumn().Scripts(), x, y, nullptr, this, descend, 1, -1);
}

void CUIKVectorWindow::OnLeftDown(int x, int y, std::uint32_t flags) {
    if (!ownerView_) return;
    VNode* node = PickAt(x, y, 1);
    // The object gets the press itself just when no link is being drawn. Otherwise the press
    // belongs to the link.
    if (node && ownerView_->IsLinkActionIdle() && IsVNodeKindOf(node, VT_LINKABLE))
        if (auto* events = dynamic_cast<VMouseEvents*>(node->GetObject())) events->OnMouseDown();
    if (node) node->BringToFront();
    // A press may start a move, a link or a resize: the scripts it can
    // change are named for undo; their copies wait for the gesture's next
    // step, except where this press itself ends a link.
    ownerView_->PrepareUndo(node);
    if (!ownerView_->IsLinkActionIdle()) ownerView_->KeepPreparedUndo(true);
    // A clip still set on the DC would cut off what the actions draw for this press.
    ResetClip();
    ownerView_->OnMouseEvent(x, y, flags, this, false);
    ownerView_->RunActions();
}

// Every event after a press may be the step of its gesture that changes a
// graph: the copies the press named for undo are made first.
void CUIKVectorWindow::OnLeftUp(int x, int y, std::uint32_t flags) {
    if (!ownerView_) return;
    // The release ends a move or a band: on thousands of boxes what it keeps
    // for undo, selects and draws lasts, under the wait cursor.
    CWaitCursor wait;
    ownerView_->KeepPreparedUndo();
    VNode* moved = ownerView_->MovedNode();
    int wasPickable = moved ? moved->IsPickable() : 0;
    // The node being moved may be set as not pickable. It is made pickable for this one pick, so
    // that a release over it can find it, and then gets its former state back.
    if (moved) moved->SetPickable(true);
    VNode* node = PickAt(x, y, 1);
    if (moved) moved->SetPickable(wasPickable != 0);
    if (node && ownerView_->IsLinkActionIdle() && IsVNodeKindOf(node, VT_LINKABLE))
        if (auto* events = dynamic_cast<VMouseEvents*>(node->GetObject())) {
            const BoxShape before(node);
            events->OnMouseUp();
            // A click that changes neither the minimized state nor the bounds leaves no undo step.
            if (before.Changed()) ownerView_->GetHistory().CommitEdit();
        }
    if (node) node->BringToFront();
    ownerView_->OnMouseEvent(x, y, flags | kMouseLeftReleased, this, false);
    // The actions take the release now, as they take a press: the view
    // keeps one mouse event, and a busy program handles the next press
    // before its next pass, which would leave a drag without its end.
    ownerView_->RunActions();
}

void CUIKVectorWindow::OnLeftDoubleClick(int x, int y, std::uint32_t flags) {
    if (!ownerView_) return;
    ownerView_->KeepPreparedUndo();
    // The first click of the pair may have started a link, which a double click is not meant to go
    // on with.
    ownerView_->CancelLinkAction();
    VNode* node = PickAt(x, y, 1);
    // A double click on the band of a script shown without its graph draws
    // the graph; the script's left part keeps its own double click.
    const bool band = manager_ && x > static_cast<int>(ScriptLeftPartWidth * manager_->GetZoom(this));
    if (band && IsVNodeKindOf(node, VT_SCRIPT) && static_cast<VScript*>(node->GetObject())->IsGraphHidden()) {
        ownerView_->GetPersistence().ShowScriptGraph(node);
        return;
    }
    if (node && !(flags & kMouseCtrl) && IsVNodeKindOf(node, VT_LINKABLE)) {
        VNode* child = static_cast<VComposite*>(node->GetObject())->GetActiveChild();
        // A parameter pin opens its editor and the object's own double click still runs. A local
        // parameter clicked on its shown value opens the editor alone.
        bool runOwn = true;
        if (child && IsVNodeKindOf(child, VT_PARAMPIN)) {
            ownerView_->OnCommand(kScCmdEditParameter);
        } else if (child && IsVNodeKindOf(child, VT_PARAMLOCAL) && child->GetObject()) {
            auto* local = static_cast<VParamLocal*>(child->GetObject());
            VNode* inner = local->GetActiveChild();
            int id = inner && inner->GetObject() ? inner->GetObject()->GetLocalId() : 0;
            if ((local->IsValueShown() || local->IsNameAndValueShown()) && (id == 0x101 || id == 0x104)) {
                ownerView_->OnCommand(kScCmdEditParameter);
                runOwn = false;
            }
        }
        if (runOwn) {
            int result = 0;
            const BoxShape before(node);
            if (auto* events = dynamic_cast<VMouseEvents*>(node->GetObject())) result = events->OnDoubleClick();
            if (before.Changed()) ownerView_->GetHistory().CommitEdit();
            // The object's double click may have moved the focus, so it is brought back here.
            SetFocus();
            if (result == AppError::RedrawWindow) Draw(nullptr, true, nullptr, false);
        }
    }
    if (node) node->BringToFront();
    // Windows sends a double click in place of the second press, so it is passed on as a press.
    // The view's actions would otherwise see a release without one.
    ownerView_->OnMouseEvent(x, y, flags | kMouseLeftPressed, this, false);
    ownerView_->RunActions();
}

void CUIKVectorWindow::OnRightDown(int x, int y, std::uint32_t flags) {
    if (!ownerView_) return;
    ownerView_->KeepPreparedUndo();
    VNode* node = PickAt(x, y, 1);
    if (node) node->BringToFront();
    // SelectUnderMouse is given no position, so the view has to be told of the event first.
    ownerView_->OnMouseEvent(x, y, flags, this, false);
    ownerView_->GetSelection().SelectUnderMouse(this, 0);
    // A right press steps a link that is in progress but does not run the other actions.
    if (!ownerView_->IsLinkActionIdle()) ownerView_->StepLinkAction();
}

void CUIKVectorWindow::OnRightUp(int x, int y, std::uint32_t flags) {
    if (!ownerView_) return;
    ownerView_->KeepPreparedUndo();
    VNode* node = PickAt(x, y, 1);
    if (node) node->BringToFront();
    ownerView_->OnMouseEvent(x, y, flags | kMouseRightReleased, this, false);
    POINT p{x, y};
    // The context menu is placed in screen coordinates, while the message gives client ones.
    if (window_ && window_->GetSafeHwnd()) window_->ClientToScreen(&p);
    ownerView_->ShowContextMenu(p.x, p.y);
}

void CUIKVectorWindow::OnMove(int x, int y, std::uint32_t flags) {
    if (!ownerView_) return;
    ownerView_->KeepPreparedUndo();
    ownerView_->OnMouseEvent(x, y, flags, this, true);
    // Highlighting is updated during a drag only, which spares plain moves the search and a
    // possible full redraw.
    if (IsDragInProgress()) HighlightAt(x, y);
    // Called on each move, so that a link being drawn can follow the pointer.
    ownerView_->StepLinkAction();
}

void CUIKVectorWindow::OnKey(UINT key, int systemKey) {
    if (!ownerView_) return;
    // A key may change the graph while a press is still open, so the prepared undo copies are made
    // before the view handles it.
    ownerView_->KeepPreparedUndo();
    ownerView_->HandleKey(key, systemKey, 0, 0);
}

void CUIKVectorWindow::OnSize(int width, int height) {
    // Passes the client size on in pixels and draws nothing. A minimized window reports 0 by 0.
    if (manager_) manager_->SetWindowSize(width, height);
}
