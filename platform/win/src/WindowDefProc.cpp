// The default handling of window messages.
#include <algorithm>
#include <cstring>

#include "WindowCore.h"
#include "controls/ScrollBars.h"
#include "win/wingdi.h"
#include "win/winmenu.h"

using namespace winsys;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Names the part of the window under a screen point. The tests run from the inside outwards and
// the first match wins, so their order decides where areas touch: client, scroll bars, sizing
// edges, menu bar, caption, and the plain border for what remains.
LRESULT HitTest(HWND hwnd, POINT pt) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w) return HTNOWHERE;
    POINT o = WindowOrigin(w);
    RECT wr{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    if (!PtInRect(&wr, pt)) return HTNOWHERE;
    // The client rectangle is kept in window coordinates, so the window's origin is added before
    // comparing it with a screen point.
    RECT cr = RectOffset(w->client, o.x, o.y);
    if (PtInRect(&cr, pt)) return HTCLIENT;
    if (LRESULT bar = WindowScrollBarHit(w, POINT{pt.x - o.x, pt.y - o.y}); bar != HTNOWHERE) return bar;
    // A maximized or minimized window has no sizing edges; its frame falls through to the tests
    // below.
    if ((w->style & WS_THICKFRAME) && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        // The edge is 4 pixels thick, but a corner reaches 16 pixels along it. For a window at
        // 100,100 that is 200 wide, the point 110,102 is HTTOPLEFT and 150,102 is HTTOP.
        const int f = 4, corner = 16;
        bool left = pt.x < wr.left + f, right = pt.x >= wr.right - f;
        bool top = pt.y < wr.top + f, bottom = pt.y >= wr.bottom - f;
        bool nearLeft = pt.x < wr.left + corner, nearRight = pt.x >= wr.right - corner;
        bool nearTop = pt.y < wr.top + corner, nearBottom = pt.y >= wr.bottom - corner;
        if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
        if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        // The side edges check for corners too, so a corner can be caught from either of its
        // edges: at 100,100 the point 102,110 is also HTTOPLEFT.
        if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
        if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    if (MenuBarHit(hwnd, POINT{pt.x - o.x, pt.y - o.y})) return HTMENU;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        RECT in = NonClientInsets(w->style, w->exStyle, false);
        // The top in.left rows are taken as frame rather than caption. The menu bar also lies
        // above the client area, which is why it has to be tested earlier.
        if (pt.y < cr.top && pt.y >= wr.top + (in.left)) return HTCAPTION;
    }
    return HTBORDER;
}

// Opposite edges and opposite corners share a cursor, as they size along the same line. Caption,
// menu, border and the rest get the arrow.
int CursorForHit(LRESULT hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return 32644;  // IDC_SIZEWE
    case HTTOP:
    case HTBOTTOM:
        return 32645;  // IDC_SIZENS
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return 32642;  // IDC_SIZENWSE
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return 32643;  // IDC_SIZENESW
    default:
        return 32512;  // IDC_ARROW
    }
}

// The parent that messages are passed up to, or null if the window is no child or sits directly on
// the desktop. It returns a handle, so the caller can send to it after the lock is released.
HWND ParentOf(HWND hwnd) {
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !(w->style & WS_CHILD) || !w->parent || w->parent == Desktop()) return nullptr;
    return w->parent->handle;
}

// Moves or sizes a window with the mouse until the button is released (the
// frame and caption are drawn by the window system, not by the desktop).
void TrackMoveSize(HWND hwnd, LRESULT hit, POINT start) {
    HWND top = GetAncestor(hwnd, GA_ROOT);
    // Child windows and maximized or minimized ones are not moved. This is the only early return,
    // so WM_ENTERSIZEMOVE below is paired with WM_EXITSIZEMOVE.
    if (top != hwnd || (GetWindowLong(hwnd, GWL_STYLE) & (WS_MAXIMIZE | WS_MINIMIZE))) return;
    RECT orig;
    GetWindowRect(hwnd, &orig);
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    // With the capture, mouse moves keep coming here when the pointer leaves the window.
    SetCapture(hwnd);
    for (;;) {
        MSG m;
        // Only mouse messages are taken out of the queue; posted messages of other kinds wait
        // until the drag is over.
        if (!PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            // Ends the drag even if no WM_LBUTTONUP arrives: the button is already up, or
            // something else has taken the capture. Otherwise the thread sleeps until there is
            // input.
            if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) || GetCapture() != hwnd) break;
            WaitMessage();
            continue;
        }
        if (m.message == WM_LBUTTONUP) break;
        if (m.message != WM_MOUSEMOVE) continue;
        // Measured from the start of the drag and applied to the original rectangle, so steps do
        // not add up errors. Starting at 300,200 with the pointer now at 310,195, dx is 10 and dy
        // is -5.
        int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
        RECT r = orig;
        if (hit == HTCAPTION) {
            OffsetRect(&r, dx, dy);
        } else {
            // Only the edges being dragged move, and a corner moves two. With the deltas 10 and
            // -5, HTTOPLEFT makes the window 10 narrower and 5 taller.
            if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left += dx;
            if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right += dx;
            if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top += dy;
            if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom += dy;
        }
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | (hit == HTCAPTION ? SWP_NOSIZE : 0));
        // Paints at once, since the loop's message filter leaves WM_PAINT out.
        UpdateWindow(hwnd);
    }
    // The capture may already belong to another window, which must keep it.
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

// Fills in the defaults that a window may then change in its WM_GETMINMAXINFO handler;
// WM_WINDOWPOSCHANGING below uses it this way.
MINMAXINFO winsys::DefaultMinMaxInfo(HWND hwnd) {
    MINMAXINFO mmi{};
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (style & WS_CHILD) {
        // A child is maximized within its parent's client area, which starts at 0,0.
        if (HWND p = GetParent(hwnd)) GetClientRect(p, &area);
    } else {
        // A maximized window fills what the desktop's panels and task bars
        // leave free, as the window manager's own maximize does: laid out
        // for the whole screen its lower part would lie outside the window.
        BackendWorkArea(&area);
    }
    // Maximized, the frame's sides and bottom go just beyond the area; the caption stays in it.
    RECT in = NonClientInsets(style & ~WS_CAPTION, ex, false);
    // With an area of 1920 x 1040 at 0,0 and insets of 4 on each side, the size is 1928 x 1048 and
    // the position -4,-4.
    mmi.ptMaxSize = POINT{area.right - area.left + in.left + in.right, area.bottom - area.top + in.top + in.bottom};
    mmi.ptMaxPosition = POINT{area.left - in.left, area.top - in.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    return mmi;
}

// Gives messages their default meaning, mostly by turning one into others: a press on the frame
// becomes a drag or a command, a position change becomes WM_SIZE and WM_MOVE. Window data is read
// under the tree lock, and the lock is dropped before a message is sent, because the receiving
// procedure may destroy or change the window. Messages not listed answer 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        Lock l(TreeLock());
        Window* w = W(hwnd);
        // A name given as an integer is no address of a text and must not be copied.
        if (w && cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // Both forms bring a window rectangle (in the parent's coordinates) in the first slot.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        DWORD style, exStyle;
        {
            // The styles are copied out and the lock released, because MenuBarReserve may send
            // WM_MEASUREITEM.
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (!w) return 0;
            style = w->style;
            exStyle = w->exStyle;
        }
        // A minimized window has an empty client area at its top-left corner.
        if (style & WS_MINIMIZE) {
            r->right = r->left;
            r->bottom = r->top;
            return 0;
        }
        // The bar is laid out over the full window width, so it is measured before the insets
        // narrow the rectangle.
        int menuHeight = MenuBarReserve(hwnd, style, exStyle, r->right - r->left);
        RECT in = NonClientInsets(style, exStyle, false);
        // From 0,0,200,150 with insets 4,24,4,4 and a 20-pixel menu bar, the client rectangle
        // becomes 4,44,196,146.
        r->left += in.left;
        r->top += in.top + menuHeight;
        r->right -= in.right;
        r->bottom -= in.bottom;
        // A window smaller than its frame gets an empty client area, not a negative one: 6 wide
        // with insets of 4 gives left 4 and right 2, corrected to 4.
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
        ShrinkForScrollBars(style, exStyle, r);
        return 0;
    }
    case WM_NCHITTEST:
        return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        DrawNonClient(hwnd);
        return 0;
    case WM_NCACTIVATE: {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        // Only the frame needs drawing again.
        if (w) {
            Rects none;
            InvalidateWindow(w, &none, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
        }
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The begin and end pair clears the update region even though nothing is drawn; otherwise
        // WM_PAINT would keep coming back.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (!w) return 0;
            brush = w->cls->background;
        }
        // Answering 0 says that the background was not erased.
        if (!brush) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_SETTEXT: {
        {
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (!w) return FALSE;
            w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            // Only a window with the full caption style shows its text in the frame, so others
            // need no redraw.
            if ((w->style & WS_CAPTION) == WS_CAPTION) {
                Rects none;
                InvalidateWindow(w, &none, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
            }
            if (IsTopLevel(w)) BackendTitleChanged(w);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lParam);
        if (!buf || wParam == 0) return 0;
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return 0;
        // wParam counts the closing zero, and the test for 0 above keeps this subtraction from
        // wrapping. A buffer of 4 turns "Notes" into "Not" and answers 3.
        size_t n = std::min<size_t>(w->text.size(), wParam - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits may carry extra data and are masked off for the comparison.
        // SC_MOUSEMENU + HTMENU, sent further down, is 0xF095 and matches as 0xF090.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Goes through WM_CLOSE so that the window's own procedure can ask first or refuse.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
            MenuSysCommand(hwnd, wParam, lParam);
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONDOWN: {
        LRESULT hit = static_cast<LRESULT>(wParam);
        if (hit == HTHSCROLL || hit == HTVSCROLL) {
            TrackWindowScrollBar(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ,
                                 POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        if (hit == HTMENU) {
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
            return 0;
        }
        // The eight sizing codes are consecutive, from HTLEFT (10) to HTBOTTOMRIGHT (17), so a
        // range test covers them.
        bool sizing = hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
        if (hit == HTCAPTION || (sizing && (GetWindowLong(hwnd, GWL_STYLE) & WS_THICKFRAME)))
            TrackMoveSize(hwnd, hit, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        // On a scroll bar the second click of a double click is one more press.
        if (wParam == static_cast<WPARAM>(HTHSCROLL) || wParam == static_cast<WPARAM>(HTVSCROLL))
            return DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
        // A double click on the caption maximizes or restores a window that can be maximized.
        if (wParam == static_cast<WPARAM>(HTCAPTION) && (GetWindowLong(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_SHOWMAXIMIZED);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        MenuDefKey(hwnd, msg, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        MenuDefKey(hwnd, msg, wParam, lParam);
        // Bit 29 of lParam tells that Alt was down when the key was pressed.
        if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29))) {
            HWND top = GetAncestor(hwnd, GA_ROOT);
            // Sent to the root window, so Alt+F4 in a child control closes the whole window. It is
            // posted, so the closing starts only after this key message has been dealt with.
            PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // Sizable and overlapped windows keep within their tracking sizes.
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp || (wp->flags & SWP_NOSIZE)) return 0;
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        if (style & WS_MINIMIZE) return 0;
        // Popups and children without a sizing frame may take whatever size they are given.
        if (!(style & WS_THICKFRAME) && (style & (WS_POPUP | WS_CHILD))) return 0;
        MINMAXINFO mmi = DefaultMinMaxInfo(hwnd);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!(style & WS_MAXIMIZE)) {
            // std::clamp needs a lower bound no greater than the upper one, hence the inner max.
            // If a handler sets minimum 200 and maximum 150, the upper bound becomes 200 and so
            // does the width.
            wp->cx =
                std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            wp->cy =
                std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        }
        return 0;
    }
    // WM_SIZE and WM_MOVE come from here, so a window that handles this message without passing it
    // on does not get them from this code.
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp) return 0;
        WPARAM kind = SIZE_RESTORED;
        LPARAM sizeLp = 0, moveLp = 0;
        {
            Lock l(TreeLock());
            Window* w = W(hwnd);
            if (!w) return 0;
            if (w->style & WS_MAXIMIZE) kind = SIZE_MAXIMIZED;
            // Tested after WS_MAXIMIZE, so a window with both bits set is reported as minimized.
            if (w->style & WS_MINIMIZE) kind = SIZE_MINIMIZED;
            sizeLp = MAKELPARAM(static_cast<WORD>(ClientWidth(w)), static_cast<WORD>(ClientHeight(w)));
            // The client origin in the parent's coordinates. Negative values survive the cut to 16
            // bits: -8 travels as 0xFFF8 and GET_X_LPARAM reads it back as -8.
            moveLp = MAKELPARAM(static_cast<WORD>(w->rect.left + w->client.left),
                                static_cast<WORD>(w->rect.top + w->client.top));
        }
        // Both values were gathered beforehand, so WM_MOVE still describes this change even if the
        // WM_SIZE handler moves the window again.
        if (!(wp->flags & SWP_NOSIZE)) SendMessage(hwnd, WM_SIZE, kind, sizeLp);
        if (!(wp->flags & SWP_NOMOVE)) SendMessage(hwnd, WM_MOVE, 0, moveLp);
        return 0;
    }
    case WM_ACTIVATE:
        // The high word is set for a minimized window, which gets no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE: {
        // Parents are asked first, and a parent that also ends up here asks its own, so the
        // outermost nonzero answer wins.
        if (HWND p = ParentOf(hwnd)) {
            LRESULT r = SendMessage(p, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
        // The parent may decide first.
        if (HWND p = ParentOf(hwnd))
            if (SendMessage(p, WM_SETCURSOR, wParam, lParam)) return TRUE;
        // Hit codes can be negative, so the low word is read as signed: 0xFFFE becomes -2, which
        // is HTERROR.
        LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        if (hit == HTCLIENT) {
            HCURSOR c;
            {
                Lock l(TreeLock());
                Window* w = W(hwnd);
                c = w ? w->cls->cursor : nullptr;
            }
            if (c) {
                SetCursor(c);
                return TRUE;
            }
            // Without a class cursor the current one stays, and FALSE lets a child that asked go
            // on to choose its own.
            return FALSE;
        }
        if (hit == HTERROR) return FALSE;
        SetCursor(SystemCursor(CursorForHit(hit)));
        return TRUE;
    }
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Passed from parent to parent until one handles it; a window without such a parent
        // answers 0.
        if (HWND p = ParentOf(hwnd)) return SendMessage(p, msg, msg == WM_CONTEXTMENU ? wParam : wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_RBUTTONUP brings client coordinates, while WM_CONTEXTMENU carries screen coordinates.
        ClientToScreen(hwnd, &pt);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                    MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        return 0;
    }
    case WM_SETREDRAW: {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return 0;
        // Switching redraw off hides the window from painting without hiding it on screen.
        if (wParam) {
            // Only sets the bit again. Nothing is invalidated here, so the caller must ask for a
            // repaint to show what changed meanwhile.
            w->style |= WS_VISIBLE;
        } else {
            ForgetUpdate(w);
            w->style &= ~WS_VISIBLE;
        }
        return 0;
    }
    case WM_SETICON: {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return 0;
        // A nonzero wParam picks the big icon. The reference points into the window, so the swap
        // has to finish under the lock.
        HICON& slot = wParam ? w->iconBig : w->iconSmall;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        if (!w) return 0;
        return reinterpret_cast<LRESULT>(wParam ? w->iconBig : w->iconSmall);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Edit and list boxes get the window colour, the other kinds the button face. Text
        // background and returned brush use the same colour, so text blends with the area around
        // it.
        bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1;  // the list box does what the key means
    case WM_CANCELMODE:
        // Only this window's own capture is given up.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    default:
        return 0;
    }
}
