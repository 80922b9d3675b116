// Menu bars: a window's menu (kept where a top-level window keeps it, in its
// id slot), its room in the non-client area, hit testing, painting, and the
// default handling of the keys and clicks that open it.
#include "MenuInternal.h"
#include "WindowCore.h"

namespace winsys {
namespace {

// Alt (or F10) went down and came up with no other key between: the keyboard
// asks for the menu bar.
thread_local int t_menuKeyAlone = 0;

}  // namespace

int MenuBarReserve(HWND hwnd, DWORD style, DWORD exStyle, int width) {
    if (style & WS_CHILD) return 0;
    HMENU bar = menu::BarMenu(hwnd);
    if (!bar) return 0;
    // The bar sits inside the frame, below the caption and above any client edge.
    RECT in = NonClientInsets(style, exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
    return menu::LayoutBar(hwnd, bar, in.left, in.top, std::max<int>(0, width - in.left - in.right));
}

bool MenuBarHit(HWND hwnd, POINT windowPt) {
    HMENU bar = menu::BarMenu(hwnd);
    if (!bar) return false;
    menu::Guard g(menu::MenuLock());
    menu::Menu* m = menu::Find(bar);
    return m && m->bar == hwnd && PtInRect(&m->barRect, windowPt);
}

void MenuBarPaint(HWND hwnd) {
    if (menu::BarMenu(hwnd)) menu::PaintBar(hwnd, menu::BarHotItem(hwnd));
}

bool MenuDefKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND top = GetAncestor(hwnd, GA_ROOT);
    switch (msg) {
    case WM_SYSKEYDOWN:
        if ((wParam == static_cast<WPARAM>(VK_MENU) || wParam == static_cast<WPARAM>(VK_F10)) &&
            !(lParam & (1 << 30))) {
            // Alt under a held Ctrl starts a Ctrl+Alt chord, never the menu.
            const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            t_menuKeyAlone = wParam == static_cast<WPARAM>(VK_MENU) && ctrl ? 0 : static_cast<int>(wParam);
        } else if (wParam != static_cast<WPARAM>(VK_MENU)) {
            t_menuKeyAlone = 0;
        }
        return false;
    case WM_KEYDOWN:
        t_menuKeyAlone = 0;
        return false;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        // The top-level window hears the menu keys even without a bar of
        // its own: it may keep its menus elsewhere (its default handling
        // does nothing then).
        if (t_menuKeyAlone && wParam == static_cast<WPARAM>(t_menuKeyAlone)) {
            t_menuKeyAlone = 0;
            SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return true;
        }
        return false;
    case WM_SYSCHAR:
        t_menuKeyAlone = 0;
        if (wParam >= 0x20) {
            SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
            return true;
        }
        return false;
    default:
        return false;
    }
}

void MenuAcceleratorUsed() { t_menuKeyAlone = 0; }
void MenuKeyInterrupted() { t_menuKeyAlone = 0; }

void MenuSysCommand(HWND hwnd, WPARAM cmd, LPARAM lParam) {
    if ((cmd & 0xFFF0) == SC_MOUSEMENU) {
        menu::TrackBarMouse(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    } else if ((cmd & 0xFFF0) == SC_KEYMENU) {
        menu::TrackBarKey(hwnd, static_cast<int>(lParam & 0xFF));
    }
}

void MenuWindowDestroyed(HWND hwnd) {
    if (HMENU bar = menu::BarMenu(hwnd)) {
        SetWindowLongPtr(hwnd, GWLP_ID, 0);
        DestroyMenu(bar);
    }
}

}  // namespace winsys

using namespace winsys;

HMENU GetMenu(HWND hwnd) { return menu::BarMenu(hwnd); }

BOOL SetMenu(HWND hwnd, HMENU newMenu) {
    if (!IsWindow(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return FALSE;
    if (newMenu && !IsMenu(newMenu)) return FALSE;
    HMENU old = menu::BarMenu(hwnd);
    {
        menu::Guard g(menu::MenuLock());
        if (menu::Menu* m = menu::Find(old)) m->bar = nullptr;
        if (menu::Menu* m = menu::Find(newMenu)) m->bar = hwnd;
    }
    SetWindowLongPtr(hwnd, GWLP_ID, reinterpret_cast<LONG_PTR>(newMenu));
    // The client area changes size: the frame is measured and drawn again.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (!menu::BarMenu(hwnd)) return FALSE;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU hmenu, UINT position, LPRECT rect) {
    if (!rect) return FALSE;
    HWND where = hwnd && GetMenu(hwnd) == hmenu ? hwnd : menu::PopupWindowOf(hmenu);
    RECT wr;
    if (!where || !GetWindowRect(where, &wr)) return FALSE;
    menu::Guard g(menu::MenuLock());
    menu::Menu* m = menu::Find(hmenu);
    if (!m || position >= m->items.size()) return FALSE;
    *rect = RectOffset(m->items[position].rect, wr.left, wr.top);
    return TRUE;
}

int MenuItemFromPoint(HWND hwnd, HMENU hmenu, POINT pt) {
    int n = GetMenuItemCount(hmenu);
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (GetMenuItemRect(hwnd, hmenu, static_cast<UINT>(i), &r) && PtInRect(&r, pt)) return i;
    }
    return -1;
}
