// Inside the menus: the records behind HMENU handles, their layout and
// drawing, and the tracking state shared by popup menus and menu bars.
//
// Locking: `MenuLock()` guards the menu table and every record in it. It is
// never held while a message is sent; code that sends (WM_MEASUREITEM,
// WM_DRAWITEM, WM_INITMENUPOPUP...) copies what it needs first and looks the
// handle up again afterwards.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "win/windows.h"
#include "win/winmenu.h"

namespace winsys::menu {

struct Item {
    UINT type = MFT_STRING;  // MFT_* bits
    UINT state = 0;          // MFS_* bits
    UINT id = 0;
    HMENU sub = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    HBITMAP bmpChecked = nullptr, bmpUnchecked = nullptr, bmpItem = nullptr;
    // Layout: the item's rectangle in its menu window's client coordinates
    // (popups) or in the window's coordinates (bars).
    RECT rect{0, 0, 0, 0};
    bool Separator() const { return (type & MFT_SEPARATOR) != 0; }
    bool OwnerDraw() const { return (type & MFT_OWNERDRAW) != 0; }
    bool Disabled() const { return (state & MFS_GRAYED) != 0; }
};

struct Menu {
    HMENU handle = nullptr;
    bool popup = false;
    std::vector<Item> items;
    HWND bar = nullptr;        // the window showing it as its menu bar
    RECT barRect{0, 0, 0, 0};  // where that window shows it, in window coordinates
    // Popup layout: the client size of its menu window.
    int width = 0, height = 0;
};

std::recursive_mutex& MenuLock();
using Guard = std::lock_guard<std::recursive_mutex>;

// The record of a handle, or null (with the lock held).
Menu* Find(HMENU h);
// The item at a position or with a command id (searching submenus, depth
// first); `owner` receives the menu that holds it. Null when none.
Item* Locate(HMENU h, UINT item, UINT flags, Menu** owner = nullptr, int* index = nullptr);

// Text helpers: the mnemonic of an item ("&File" -> 'f', 0 for none), and
// the label and shortcut parts around a tab.
char Mnemonic(const std::string& text);
void SplitLabel(const std::string& text, std::string* label, std::string* shortcut);

// ---- layout and drawing (MenuDraw.cpp) ----
// Lays a popup out for drawing by `owner` (owner-drawn items are measured
// with WM_MEASUREITEM) and answers its client size.
SIZE LayoutPopup(HMENU menu, HWND owner);
// Lays a window's bar out across `width` pixels starting at (left, top) of
// the window; answers the bar's height (0 when it has no bar).
int LayoutBar(HWND hwnd, HMENU menu, int left, int top, int width);
// Paints a popup into its window's DC: the frame and every item, or only
// item `only` (>= 0, with owner-draw action `action`); `hot` is the
// highlighted position or -1.
void PaintPopup(HDC dc, HMENU menu, HWND owner, int hot, int only, UINT action, const RECT& client);
// Paints a window's bar (after its frame), highlighting position `hot`.
void PaintBar(HWND hwnd, int hot);

// ---- tracking (MenuTrack.cpp) ----
// The bar item highlighted by the thread's tracking of hwnd's bar, or -1.
int BarHotItem(HWND hwnd);
// The menu of a window's bar when it has one (not for child windows).
HMENU BarMenu(HWND hwnd);
// Runs the menu loop on hwnd's bar: from a click at a screen point, or from
// the keyboard (`key` the mnemonic typed with Alt, or 0 for Alt / F10 alone).
void TrackBarMouse(HWND hwnd, POINT screen);
void TrackBarKey(HWND hwnd, int key);
// The thread's menu loop is running.
bool Tracking();
// The menu window showing a popup of the thread's menu loop, or null.
HWND PopupWindowOf(HMENU menu);

}  // namespace winsys::menu
