// Menus and accelerators: menu objects (HMENU) and their items, menu bars in
// the non-client area of any window, popup menus tracked in their own modal
// loop, menu templates, and keyboard accelerator tables.
//
// MENUITEMINFO keeps its item data (dwItemData) pointer-sized: an
// application may store a pointer there, 64 bits wide here.
#pragma once

#include "win/windef.h"
#include "win/winuser.h"

// ---------------------------------------------------------------- item flags (MF_*)
constexpr UINT MF_INSERT = 0x00000000;
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_USECHECKBITMAPS = 0x00000200;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_UNHILITE = 0x00000000;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_SYSMENU = 0x00002000;
constexpr UINT MF_HELP = 0x00004000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MF_MOUSESELECT = 0x00008000;
constexpr UINT MF_END = 0x00000080;

// MENUITEMINFO types and states
constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTORDER = 0x00002000;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

// MENUITEMINFO masks
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;

struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;  // pointer-sized (see the top of this header)
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
using MENUITEMINFO = MENUITEMINFOA;
using LPMENUITEMINFOA = MENUITEMINFOA*;
using LPCMENUITEMINFOA = const MENUITEMINFOA*;
using LPMENUITEMINFO = MENUITEMINFO*;
using LPCMENUITEMINFO = const MENUITEMINFO*;

// TrackPopupMenu
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// WM_ENTERIDLE kinds and WM_MENUCHAR answers (in the high word)
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr WPARAM MSGF_MESSAGEBOX = 1;
constexpr WPARAM MSGF_MENU = 2;
constexpr WORD MNC_IGNORE = 0;
constexpr WORD MNC_CLOSE = 1;
constexpr WORD MNC_EXECUTE = 2;
constexpr WORD MNC_SELECT = 3;

// Messages of the menu windows and their owners not in winuser.h.
constexpr UINT WM_MENURBUTTONUP = 0x0122;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT MN_GETHMENU = 0x01E1;
// WM_SYSCOMMAND for the menu bar: the mouse pressed it (SC_MOUSEMENU) or the
// keyboard asks for it (SC_KEYMENU, lParam the mnemonic or 0).
constexpr WPARAM SC_MOUSEMENU = 0xF090;

// ---------------------------------------------------------------- menu objects
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys a menu and every submenu it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// For MF_POPUP items `idOrSub` is the submenu's handle; for MF_OWNERDRAW
// items `item` is the item data instead of a text; for MF_SEPARATOR it is
// ignored.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR item);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item);
inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCSTR item) { return AppendMenuA(m, f, id, item); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR item) { return InsertMenuA(m, p, f, id, item); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR item) { return ModifyMenuA(m, p, f, id, item); }
// RemoveMenu keeps a removed item's submenu alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);

// By command (searching submenus too) or by position (MF_BYPOSITION).
// Answer the previous state (MF_CHECKED / MF_GRAYED|MF_DISABLED), or -1
// (0xFFFFFFFF) when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);

HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command id at a position; -1 (0xFFFFFFFF) for a submenu item or none.
UINT GetMenuItemID(HMENU menu, int position);
// MF_* state bits; for a submenu item the low byte holds the flags and the
// high byte the submenu's item count. -1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int max, UINT flags);
inline int GetMenuString(HMENU m, UINT item, LPSTR b, int max, UINT f) { return GetMenuStringA(m, item, b, max, f); }
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
inline BOOL GetMenuItemInfo(HMENU m, UINT i, BOOL p, LPMENUITEMINFOA info) { return GetMenuItemInfoA(m, i, p, info); }
inline BOOL SetMenuItemInfo(HMENU m, UINT i, BOOL p, LPCMENUITEMINFOA info) { return SetMenuItemInfoA(m, i, p, info); }
inline BOOL InsertMenuItem(HMENU m, UINT i, BOOL p, LPCMENUITEMINFOA info) { return InsertMenuItemA(m, i, p, info); }
// Screen rectangle of an item of a window's menu bar (hwnd given) or of a
// popup menu being shown (hwnd null).
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, LPRECT rect);
// Position of the item under a screen point, or -1.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT pt);

// ---------------------------------------------------------------- menu bars
// Any window that is not a child may carry a menu bar; it takes the top of
// the non-client area below the caption. The window owns its bar: destroying
// the window destroys the menu (unless it was replaced with SetMenu first).
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Lays the bar out again and redraws it after its items changed.
BOOL DrawMenuBar(HWND hwnd);

// ---------------------------------------------------------------- popup menus
// Shows a popup menu at a screen point and runs its modal loop until an item
// is chosen or the menu is dismissed (Escape, a click outside, the owner
// going away). The choice is posted to `owner` as WM_COMMAND (high word 0);
// with TPM_RETURNCMD it is answered instead (0 when nothing was chosen).
// Without TPM_NONOTIFY the owner hears WM_ENTERMENULOOP, WM_INITMENU,
// WM_INITMENUPOPUP, WM_MENUSELECT, WM_ENTERIDLE and WM_EXITMENULOOP; owner-
// drawn items bring it WM_MEASUREITEM and WM_DRAWITEM (ODT_MENU) in any case.
// Menu windows are top-level popups of class "#32768".
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Closes the menu the calling thread is tracking, choosing nothing.
BOOL EndMenu();

// ---------------------------------------------------------------- templates
// A menu from a template in the layout of winres.h (zrcfmt, RT_MENU).
HMENU LoadMenuIndirectA(const void* menuTemplate);
inline HMENU LoadMenuIndirect(const void* t) { return LoadMenuIndirectA(t); }
// The same, checking that the template lies within `size` bytes; null for a
// truncated or malformed template (this system's own addition).
HMENU WinLoadMenuTemplate(const void* menuTemplate, size_t size);
// A menu resource of a module (RT_MENU).
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
inline HMENU LoadMenu(HINSTANCE instance, LPCSTR name) { return LoadMenuA(instance, name); }

// ---------------------------------------------------------------- accelerators
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
inline HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    return CreateAcceleratorTableA(entries, count);
}
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to `count` entries out; a null `out` answers the table's size.
int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count);
inline int CopyAcceleratorTable(HACCEL t, LPACCEL out, int count) { return CopyAcceleratorTableA(t, out, count); }
// Turns a key message that matches an entry into WM_COMMAND sent to hwnd
// (high word 1); FVIRTKEY entries match WM_KEYDOWN / WM_SYSKEYDOWN with
// exactly their Shift, Ctrl and Alt state, the others WM_CHAR / WM_SYSCHAR.
// A command that hwnd's menu holds disabled is swallowed without a message.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);
inline int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) { return TranslateAcceleratorA(hwnd, table, msg); }
// LoadAccelerators comes with the resource loaders (winres.h).
