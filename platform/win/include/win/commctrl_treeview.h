// The tree view ("SysTreeView32"): a hierarchy of items with text, images,
// state images and caller data, expanded and collapsed by the user, with
// buttons and dotted lines, keyboard and mouse navigation, in-place label
// editing, sorting and custom draw. ANSI forms only; the notification codes
// are the ANSI ones (-401 ... -412).
//
// TVITEM.lParam and the other caller slots are pointer-sized, as commctrl.h
// says for every common control.
#pragma once

#include "win/commctrl.h"

#ifndef WC_TREEVIEWA
// Both names sit inside the guard, so a definition of WC_TREEVIEWA made earlier wins, and
// WC_TREEVIEW must then come from that same place.
#define WC_TREEVIEWA "SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWA
#endif

// Left incomplete, so code using this header can hold and compare item handles but not look inside
// them, and a handle of another type does not convert to one without a cast.
struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

// ---------------------------------------------------------------- styles
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
// In Win32, top-level items get lines and buttons only when this is combined with TVS_HASLINES or
// TVS_HASBUTTONS.
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_RTLREADING = 0x0040;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_INFOTIP = 0x0800;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_NOSCROLL = 0x2000;
// Win32 rounds an odd row height down to an even one unless this style is set, so 21 would become
// 20.
constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;
// The styles are single bits joined with OR, and with this one all sixteen bits of the style's low
// word are taken.
constexpr DWORD TVS_NOHSCROLL = 0x8000;

// ---------------------------------------------------------------- special items
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
// These are marker values, not addresses, and must not be dereferenced. The negative int is
// sign-extended on the way to ULONG_PTR, so with 64-bit pointers this is 0xFFFFFFFFFFFF0001. They
// are macros because a cast from integer to pointer is not allowed in a constant expression, which
// also rules them out as case labels.
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

// ---------------------------------------------------------------- item records
constexpr UINT TVIF_TEXT = 0x0001;
// The TVIF bits go into an item's mask and say which fields count: those to store when setting,
// those to fill in when getting. A field whose bit is clear is not to be relied on.
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIF_INTEGRAL = 0x0080;
constexpr UINT TVIF_DI_SETITEM = 0x1000;  // TVN_GETDISPINFO: keep the answer

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_EXPANDPARTIAL = 0x0080;
// The state word is packed: flags in the low eight bits, an overlay image index in bits 8 to 11
// and a state image index in bits 12 to 15.
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVIS_USERMASK = 0xF000;
// Puts a state image index into its place in the state word: 2 becomes 0x2000, and (state &
// TVIS_STATEIMAGEMASK) >> 12 gets 2 back. Only 0 to 15 fit; 16 gives 0x10000, which lies outside
// the mask. Index 0 means no state image.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// cChildren answered through TVN_GETDISPINFO (text and images use
// LPSTR_TEXTCALLBACK and I_IMAGECALLBACK of commctrl.h).
constexpr int I_CHILDRENCALLBACK = -1;

// One record serves for setting, getting and notifications, steered by mask. Only the state bits
// named in stateMask take part. When text is asked for, pszText must point to a buffer of
// cchTextMax characters supplied by the asker.
struct TVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
using TVITEM = TVITEMA;
using LPTVITEM = TVITEMA*;
using TV_ITEM = TVITEMA;

// TVITEM with the item's height in rows (TVIF_INTEGRAL).
struct TVITEMEXA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    // Has to stay last: the ten fields before it match TVITEMA in type and order, which is what
    // lets the union in TVINSERTSTRUCTA be filled through either member.
    int iIntegral;
};
using TVITEMEX = TVITEMEXA;

struct TVINSERTSTRUCTA {
    HTREEITEM hParent;       // TVI_ROOT or null: a top-level item
    HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
    // Both members begin at the same address with the same fields, so a caller that knows only
    // `item` still fills a valid `itemex`. The extra iIntegral counts only when mask has
    // TVIF_INTEGRAL, so a caller using `item` must leave that bit clear.
    union {
        TVITEMEXA itemex;
        TVITEMA item;
    };
};
using TVINSERTSTRUCT = TVINSERTSTRUCTA;
using LPTVINSERTSTRUCT = TVINSERTSTRUCTA*;
using TV_INSERTSTRUCT = TVINSERTSTRUCTA;

// ---------------------------------------------------------------- messages
constexpr UINT TV_FIRST = 0x1100;
// The offsets are the control's message protocol, so the numbers must not be closed up: 3, 24 to
// 26 and 33 to 38 have no name here.
constexpr UINT TVM_INSERTITEMA = TV_FIRST + 0;
constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMA;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEMA = TV_FIRST + 12;
constexpr UINT TVM_GETITEM = TVM_GETITEMA;
constexpr UINT TVM_SETITEMA = TV_FIRST + 13;
constexpr UINT TVM_SETITEM = TVM_SETITEMA;
constexpr UINT TVM_EDITLABELA = TV_FIRST + 14;
constexpr UINT TVM_EDITLABEL = TVM_EDITLABELA;
constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_CREATEDRAGIMAGE = TV_FIRST + 18;
constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;
constexpr UINT TVM_GETISEARCHSTRINGA = TV_FIRST + 23;
constexpr UINT TVM_GETISEARCHSTRING = TVM_GETISEARCHSTRINGA;
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
constexpr UINT TVM_GETBKCOLOR = TV_FIRST + 31;
constexpr UINT TVM_GETTEXTCOLOR = TV_FIRST + 32;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;
constexpr UINT TVM_SETLINECOLOR = TV_FIRST + 40;
constexpr UINT TVM_GETLINECOLOR = TV_FIRST + 41;

// TVM_EXPAND actions
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// Equal to TVE_COLLAPSE | TVE_EXPAND, so testing for the expand bit alone also matches a toggle.
// Compare (code & TVE_TOGGLE) with the wanted action instead.
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_EXPANDPARTIAL = 0x4000;
// A modifier rather than an action: it is combined with TVE_COLLAPSE and also removes the child
// items, while TVE_EXPANDPARTIAL goes with TVE_EXPAND.
constexpr UINT TVE_COLLAPSERESET = 0x8000;

// TVM_SETIMAGELIST / TVM_GETIMAGELIST
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

// TVM_GETNEXTITEM / TVM_SELECTITEM
constexpr UINT TVGN_ROOT = 0x0000;
// These are consecutive numbers, not bits, so exactly one is passed at a time; 3 is the parent,
// not next and previous together.
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
// The caret item is the selected one; TreeView_GetSelection and TreeView_SelectItem both go
// through this code.
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

// TVM_HITTEST
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// Comes to 0x46, and a hit reports just the part that was struck, so test it with & and not with
// ==. A click on the indent, the button or the space right of the label does not match.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// Goes both ways: the caller sets pt, and the control answers in flags and hItem. A position in
// screen coordinates, such as GetMessagePos gives, needs ScreenToClient first.
struct TVHITTESTINFO {
    POINT pt;  // client coordinates
    UINT flags;
    HTREEITEM hItem;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;
using TV_HITTESTINFO = TVHITTESTINFO;

// TVM_SORTCHILDRENCB: the callback gets both items' lParam and lParamSort
// and answers below 0 when the first goes first.
using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
// The comparison sees only the two items' lParam values, not their handles or texts, so whatever
// the order depends on must be reachable from them. The record's own lParam is handed on as
// lParamSort, the place for context such as a sort direction.
struct TVSORTCB {
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;
    LPARAM lParam;
};
using LPTVSORTCB = TVSORTCB*;
using TV_SORTCB = TVSORTCB;

// ---------------------------------------------------------------- notifications
constexpr UINT TVN_SELCHANGINGA = TVN_FIRST - 1;      // -401
// The codes are unsigned, so -402 is really 4294966894. Compare them as UINT, like NMHDR.code; a
// wider signed variable holding -402 would not match.
constexpr UINT TVN_SELCHANGEDA = TVN_FIRST - 2;       // -402
constexpr UINT TVN_GETDISPINFOA = TVN_FIRST - 3;      // -403
constexpr UINT TVN_SETDISPINFOA = TVN_FIRST - 4;      // -404
constexpr UINT TVN_ITEMEXPANDINGA = TVN_FIRST - 5;    // -405
constexpr UINT TVN_ITEMEXPANDEDA = TVN_FIRST - 6;     // -406
constexpr UINT TVN_BEGINDRAGA = TVN_FIRST - 7;        // -407
constexpr UINT TVN_BEGINRDRAGA = TVN_FIRST - 8;       // -408
constexpr UINT TVN_DELETEITEMA = TVN_FIRST - 9;       // -409
constexpr UINT TVN_BEGINLABELEDITA = TVN_FIRST - 10;  // -410
constexpr UINT TVN_ENDLABELEDITA = TVN_FIRST - 11;    // -411
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;          // -412
// The names without suffix have the same values as the ANSI ones, so a switch that lists both
// forms of one code does not compile.
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGA;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDA;
constexpr UINT TVN_GETDISPINFO = TVN_GETDISPINFOA;
constexpr UINT TVN_SETDISPINFO = TVN_SETDISPINFOA;
constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGA;
constexpr UINT TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDA;
constexpr UINT TVN_BEGINDRAG = TVN_BEGINDRAGA;
constexpr UINT TVN_BEGINRDRAG = TVN_BEGINRDRAGA;
constexpr UINT TVN_DELETEITEM = TVN_DELETEITEMA;
constexpr UINT TVN_BEGINLABELEDIT = TVN_BEGINLABELEDITA;
constexpr UINT TVN_ENDLABELEDIT = TVN_ENDLABELEDITA;

// NMTREEVIEW.action of TVN_SELCHANGING / TVN_SELCHANGED
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// TVN_SELCHANGING/ED, TVN_ITEMEXPANDING/ED, TVN_BEGIN(R)DRAG, TVN_DELETEITEM.
// The items carry TVIF_HANDLE | TVIF_STATE | TVIF_PARAM (TVN_DELETEITEM:
// TVIF_HANDLE | TVIF_PARAM in itemOld).
struct NMTREEVIEWA {
    // Must stay first: WM_NOTIFY passes a pointer to the NMHDR, and the handler casts that to the
    // full record once it has read the code.
    NMHDR hdr;
    UINT action;
    // Selection changes use both items, expansion and dragging only itemNew. On deletion,
    // itemOld.lParam is the handler's last chance to release data it attached to the item.
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;  // client coordinates (drag notifications)
};
using NMTREEVIEW = NMTREEVIEWA;
using LPNMTREEVIEW = NMTREEVIEWA*;

// TVN_GETDISPINFO, TVN_SETDISPINFO, TVN_BEGINLABELEDIT, TVN_ENDLABELEDIT
// (pszText null: the edit was cancelled).
struct NMTVDISPINFOA {
    NMHDR hdr;
    // For TVN_GETDISPINFO the mask names what the control wants, and the handler writes the
    // answers into this same record.
    TVITEMA item;
};
using NMTVDISPINFO = NMTVDISPINFOA;
using LPNMTVDISPINFO = NMTVDISPINFOA*;
using TV_DISPINFO = NMTVDISPINFOA;

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
using LPNMTVKEYDOWN = NMTVKEYDOWN*;
using TV_KEYDOWN = NMTVKEYDOWN;

// NM_CUSTOMDRAW from a tree view: dwItemSpec is the HTREEITEM, lItemlParam
// its lParam; clrText and clrTextBk (label colours) are read back after
// CDDS_ITEMPREPAINT whatever the answer.
struct NMTVCUSTOMDRAW {
    // Must stay first, as it begins with the NMHDR itself: one pointer can then be read as NMHDR,
    // NMCUSTOMDRAW or this record.
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    // Depth of the item, 0 for a top-level one.
    int iLevel;
};
using LPNMTVCUSTOMDRAW = NMTVCUSTOMDRAW*;

// ---------------------------------------------------------------- helpers
inline HTREEITEM TreeView_InsertItem(HWND tv, const TVINSERTSTRUCTA* is) {
    // The record travels as an integer, which also drops its const. SendMessage returns only after
    // the control has handled the message, so a record on the caller's stack is enough. A null
    // handle means the insertion failed.
    return reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(is)));
}
inline BOOL TreeView_DeleteItem(HWND tv, HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
// There is no message of its own for this: deleting the root marker stands for deleting the whole
// tree.
inline BOOL TreeView_DeleteAllItems(HWND tv) { return TreeView_DeleteItem(tv, TVI_ROOT); }
inline BOOL TreeView_Expand(HWND tv, HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(tv, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
// The item's rectangle (label only with textOnly); FALSE when it is not shown.
inline BOOL TreeView_GetItemRect(HWND tv, HTREEITEM item, RECT* rect, BOOL textOnly) {
    // Checked here because the next step writes through the pointer before anything is sent.
    if (!rect) return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    // The message has one pointer for both directions: the start of the rectangle carries the item
    // handle in, and the control writes the coordinates over it. After FALSE the contents must not
    // be taken for a rectangle, since the handle was stored there.
    return static_cast<BOOL>(SendMessage(tv, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}
inline UINT TreeView_GetCount(HWND tv) { return static_cast<UINT>(SendMessage(tv, TVM_GETCOUNT, 0, 0)); }
inline UINT TreeView_GetIndent(HWND tv) { return static_cast<UINT>(SendMessage(tv, TVM_GETINDENT, 0, 0)); }
inline BOOL TreeView_SetIndent(HWND tv, int indent) {
    return static_cast<BOOL>(SendMessage(tv, TVM_SETINDENT, static_cast<WPARAM>(indent), 0));
}
// The navigation helpers below all come through here, with the relation in wParam and the starting
// item in lParam. A null result ends a walk: take TreeView_GetRoot, then TreeView_GetChild to go
// down and TreeView_GetNextSibling to go across. When deleting during a walk, fetch the next
// sibling first, because a deleted item's handle is no longer valid.
inline HTREEITEM TreeView_GetNextItem(HWND tv, HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetChild(HWND tv, HTREEITEM item) { return TreeView_GetNextItem(tv, item, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND tv, HTREEITEM item) { return TreeView_GetNextItem(tv, item, TVGN_NEXT); }
inline HTREEITEM TreeView_GetPrevSibling(HWND tv, HTREEITEM item) {
    return TreeView_GetNextItem(tv, item, TVGN_PREVIOUS);
}
inline HTREEITEM TreeView_GetParent(HWND tv, HTREEITEM item) { return TreeView_GetNextItem(tv, item, TVGN_PARENT); }
// Passes no item, as the code alone identifies the answer; the last visible, selected, drop target
// and root lookups do the same.
inline HTREEITEM TreeView_GetFirstVisible(HWND tv) { return TreeView_GetNextItem(tv, nullptr, TVGN_FIRSTVISIBLE); }
inline HTREEITEM TreeView_GetNextVisible(HWND tv, HTREEITEM item) {
    return TreeView_GetNextItem(tv, item, TVGN_NEXTVISIBLE);
}
inline HTREEITEM TreeView_GetPrevVisible(HWND tv, HTREEITEM item) {
    return TreeView_GetNextItem(tv, item, TVGN_PREVIOUSVISIBLE);
}
inline HTREEITEM TreeView_GetLastVisible(HWND tv) { return TreeView_GetNextItem(tv, nullptr, TVGN_LASTVISIBLE); }
inline HTREEITEM TreeView_GetSelection(HWND tv) { return TreeView_GetNextItem(tv, nullptr, TVGN_CARET); }
inline HTREEITEM TreeView_GetDropHilight(HWND tv) { return TreeView_GetNextItem(tv, nullptr, TVGN_DROPHILITE); }
inline HTREEITEM TreeView_GetRoot(HWND tv) { return TreeView_GetNextItem(tv, nullptr, TVGN_ROOT); }
// The code decides what selecting means: TVGN_CARET moves the selection, TVGN_DROPHILITE only
// marks a drop target, and TVGN_FIRSTVISIBLE scrolls the item to the top. The three wrappers below
// differ in nothing else.
inline BOOL TreeView_Select(HWND tv, HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(tv, TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
}
// A null item clears the selection.
inline BOOL TreeView_SelectItem(HWND tv, HTREEITEM item) { return TreeView_Select(tv, item, TVGN_CARET); }
inline BOOL TreeView_SelectDropTarget(HWND tv, HTREEITEM item) { return TreeView_Select(tv, item, TVGN_DROPHILITE); }
inline BOOL TreeView_SelectSetFirstVisible(HWND tv, HTREEITEM item) {
    return TreeView_Select(tv, item, TVGN_FIRSTVISIBLE);
}
// The caller sets mask and hItem beforehand, and also pszText and cchTextMax when asking for text.
// The record is not const because the answers come back in it.
inline BOOL TreeView_GetItem(HWND tv, TVITEMA* item) {
    return static_cast<BOOL>(SendMessage(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SetItem(HWND tv, const TVITEMA* item) {
    // To make an item bold, for example, set mask to TVIF_HANDLE | TVIF_STATE and both state and
    // stateMask to TVIS_BOLD; with stateMask left 0, no state bit changes.
    return static_cast<BOOL>(SendMessage(tv, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline UINT TreeView_GetItemState(HWND tv, HTREEITEM item, UINT mask) {
    // The handle goes in wParam here and the mask in lParam, the reverse of the item messages
    // above. Mask the result again before comparing it, as in (result & TVIS_STATEIMAGEMASK) >>
    // 12.
    return static_cast<UINT>(SendMessage(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}
// Gives the edit window, or null when editing could not start. That window is destroyed when the
// edit ends, so its handle should not be kept.
inline HWND TreeView_EditLabel(HWND tv, HTREEITEM item) {
    return reinterpret_cast<HWND>(SendMessage(tv, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
}
inline HWND TreeView_GetEditControl(HWND tv) {
    return reinterpret_cast<HWND>(SendMessage(tv, TVM_GETEDITCONTROL, 0, 0));
}
inline BOOL TreeView_EndEditLabelNow(HWND tv, BOOL cancel) {
    // TRUE for cancel drops the typed text; FALSE ends the edit as accepted.
    return static_cast<BOOL>(SendMessage(tv, TVM_ENDEDITLABELNOW, cancel, 0));
}
inline UINT TreeView_GetVisibleCount(HWND tv) { return static_cast<UINT>(SendMessage(tv, TVM_GETVISIBLECOUNT, 0, 0)); }
// The handle returned is the one also left in info->hItem, null when the point is on no item;
// info->flags tells which part was hit.
inline HTREEITEM TreeView_HitTest(HWND tv, TVHITTESTINFO* info) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline BOOL TreeView_SortChildren(HWND tv, HTREEITEM parent, BOOL recurse) {
    return static_cast<BOOL>(SendMessage(tv, TVM_SORTCHILDREN, recurse, reinterpret_cast<LPARAM>(parent)));
}
// Unlike TreeView_SortChildren, the parent is not an argument: it is taken from sort->hParent.
inline BOOL TreeView_SortChildrenCB(HWND tv, const TVSORTCB* sort, BOOL recurse) {
    return static_cast<BOOL>(SendMessage(tv, TVM_SORTCHILDRENCB, recurse, reinterpret_cast<LPARAM>(sort)));
}
inline BOOL TreeView_EnsureVisible(HWND tv, HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
// Returns the previous height; a cy of -1 asks for the default height again.
inline int TreeView_SetItemHeight(HWND tv, int cy) {
    return static_cast<int>(SendMessage(tv, TVM_SETITEMHEIGHT, static_cast<WPARAM>(cy), 0));
}
inline int TreeView_GetItemHeight(HWND tv) { return static_cast<int>(SendMessage(tv, TVM_GETITEMHEIGHT, 0, 0)); }
// Returns the colour that was set before, so a caller can put it back later. CLR_INVALID-style -1
// in either direction stands for the system colour.
inline COLORREF TreeView_SetBkColor(HWND tv, COLORREF c) {
    return static_cast<COLORREF>(SendMessage(tv, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(c)));
}
inline COLORREF TreeView_SetTextColor(HWND tv, COLORREF c) {
    return static_cast<COLORREF>(SendMessage(tv, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c)));
}
inline COLORREF TreeView_GetBkColor(HWND tv) { return static_cast<COLORREF>(SendMessage(tv, TVM_GETBKCOLOR, 0, 0)); }
inline COLORREF TreeView_GetTextColor(HWND tv) {
    return static_cast<COLORREF>(SendMessage(tv, TVM_GETTEXTCOLOR, 0, 0));
}
// Returns the list used before, or null. The control does not destroy image lists, so both the old
// and the new one remain the caller's to free.
inline HIMAGELIST TreeView_SetImageList(HWND tv, HIMAGELIST list, int which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(tv, TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}
inline HIMAGELIST TreeView_GetImageList(HWND tv, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(tv, TVM_GETIMAGELIST, static_cast<WPARAM>(which), 0));
}
// The caller owns the list returned and frees it with ImageList_Destroy. Null comes back on
// failure, such as for a tree without an image list.
inline HIMAGELIST TreeView_CreateDragImage(HWND tv, HTREEITEM item) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(tv, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
}
