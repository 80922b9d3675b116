// The header control ("SysHeader32"): a row of column titles above a list,
// each item with a width, text, bitmap or image and an alignment, drawn by
// the control, by its owner (WM_DRAWITEM with ODT_HEADER) or through custom
// draw. Dividers are dragged to resize items, items are clicked like buttons
// and may be dragged to a new display order.
//
// ANSI forms only: HDITEM, HDN_* and HDM_* are the A versions.
#pragma once

#include "win/commctrl.h"
#include "win/windows.h"

#define WC_HEADERA "SysHeader32"
#define WC_HEADER WC_HEADERA

// Control styles
constexpr DWORD HDS_HORZ = 0x0000;
constexpr DWORD HDS_BUTTONS = 0x0002;  // items look and act like push buttons (HDN_ITEMCLICK)
constexpr DWORD HDS_HOTTRACK = 0x0004;
constexpr DWORD HDS_HIDDEN = 0x0008;    // HDM_LAYOUT answers a height of 0
constexpr DWORD HDS_DRAGDROP = 0x0040;  // items can be dragged to a new display order
constexpr DWORD HDS_FULLDRAG = 0x0080;  // the item resizes while its divider is dragged

// Owner-drawn header items (DRAWITEMSTRUCT.CtlType)
constexpr UINT ODT_HEADER = 100;

struct HDITEMA {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
using HDITEM = HDITEMA;
using HD_ITEM = HDITEMA;
using LPHDITEM = HDITEMA*;

// HDITEM.mask
constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_HEIGHT = HDI_WIDTH;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_BITMAP = 0x0010;
constexpr UINT HDI_IMAGE = 0x0020;
constexpr UINT HDI_DI_SETITEM = 0x0040;  // HDN_GETDISPINFO: keep what was answered
constexpr UINT HDI_ORDER = 0x0080;

// HDITEM.fmt
constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_RTLREADING = 0x0004;
constexpr int HDF_SORTDOWN = 0x0200;
constexpr int HDF_SORTUP = 0x0400;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
constexpr int HDF_BITMAP = 0x2000;
constexpr int HDF_STRING = 0x4000;
constexpr int HDF_OWNERDRAW = 0x8000;

struct HDLAYOUT {
    RECT* prc;         // in: the parent's area; out: what is left below the header
    WINDOWPOS* pwpos;  // out: where the header goes
};
using LPHDLAYOUT = HDLAYOUT*;

struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};
using LPHDHITTESTINFO = HDHITTESTINFO*;

// HDHITTESTINFO.flags
constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;
constexpr UINT HHT_ONDIVOPEN = 0x0008;  // the divider of a zero-width item
constexpr UINT HHT_ABOVE = 0x0100;
constexpr UINT HHT_BELOW = 0x0200;
constexpr UINT HHT_TORIGHT = 0x0400;
constexpr UINT HHT_TOLEFT = 0x0800;

// Messages
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_INSERTITEMA = HDM_FIRST + 1;  // wParam index, lParam HDITEM*; answers the index or -1
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_GETITEMA = HDM_FIRST + 3;
constexpr UINT HDM_SETITEMA = HDM_FIRST + 4;
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;      // lParam HDHITTESTINFO*; answers the item or -1
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;  // wParam index, lParam RECT*
constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;
constexpr UINT HDM_ORDERTOINDEX = HDM_FIRST + 15;
constexpr UINT HDM_GETORDERARRAY = HDM_FIRST + 17;  // wParam count (= item count), lParam int*
constexpr UINT HDM_SETORDERARRAY = HDM_FIRST + 18;
constexpr UINT HDM_SETHOTDIVIDER = HDM_FIRST + 19;  // wParam TRUE: lParam a point; FALSE: lParam a divider
constexpr UINT HDM_INSERTITEM = HDM_INSERTITEMA;
constexpr UINT HDM_GETITEM = HDM_GETITEMA;
constexpr UINT HDM_SETITEM = HDM_SETITEMA;

// Notifications (WM_NOTIFY; the ANSI codes -300 to -311)
constexpr UINT HDN_ITEMCHANGINGA = 0u - 300u;  // answer TRUE to refuse the change
constexpr UINT HDN_ITEMCHANGEDA = 0u - 301u;
constexpr UINT HDN_ITEMCLICKA = 0u - 302u;
constexpr UINT HDN_ITEMDBLCLICKA = 0u - 303u;
constexpr UINT HDN_DIVIDERDBLCLICKA = 0u - 305u;
constexpr UINT HDN_BEGINTRACKA = 0u - 306u;  // answer TRUE to refuse the tracking
constexpr UINT HDN_ENDTRACKA = 0u - 307u;
constexpr UINT HDN_TRACKA = 0u - 308u;  // answer TRUE to end the tracking
constexpr UINT HDN_GETDISPINFOA = 0u - 309u;
constexpr UINT HDN_BEGINDRAG = 0u - 310u;  // answer TRUE to refuse the drag
constexpr UINT HDN_ENDDRAG = 0u - 311u;    // answer TRUE to keep the old order
constexpr UINT HDN_ITEMCHANGING = HDN_ITEMCHANGINGA;
constexpr UINT HDN_ITEMCHANGED = HDN_ITEMCHANGEDA;
constexpr UINT HDN_ITEMCLICK = HDN_ITEMCLICKA;
constexpr UINT HDN_ITEMDBLCLICK = HDN_ITEMDBLCLICKA;
constexpr UINT HDN_DIVIDERDBLCLICK = HDN_DIVIDERDBLCLICKA;
constexpr UINT HDN_BEGINTRACK = HDN_BEGINTRACKA;
constexpr UINT HDN_ENDTRACK = HDN_ENDTRACKA;
constexpr UINT HDN_TRACK = HDN_TRACKA;
constexpr UINT HDN_GETDISPINFO = HDN_GETDISPINFOA;

struct NMHEADERA {
    NMHDR hdr;
    int iItem;
    int iButton;  // 0 left, 1 right, 2 middle
    HDITEMA* pitem;
};
using NMHEADER = NMHEADERA;
using LPNMHEADER = NMHEADERA*;
using HD_NOTIFY = NMHEADERA;

struct NMHDDISPINFOA {
    NMHDR hdr;
    int iItem;
    UINT mask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using NMHDDISPINFO = NMHDDISPINFOA;
using LPNMHDDISPINFO = NMHDDISPINFOA*;

// Message wrappers
inline int Header_GetItemCount(HWND h) { return static_cast<int>(SendMessage(h, HDM_GETITEMCOUNT, 0, 0)); }
inline int Header_InsertItem(HWND h, int i, const HDITEMA* item) {
    return static_cast<int>(SendMessage(h, HDM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item)));
}
inline BOOL Header_DeleteItem(HWND h, int i) {
    return static_cast<BOOL>(SendMessage(h, HDM_DELETEITEM, static_cast<WPARAM>(i), 0));
}
inline BOOL Header_GetItem(HWND h, int i, HDITEMA* item) {
    return static_cast<BOOL>(SendMessage(h, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item)));
}
inline BOOL Header_SetItem(HWND h, int i, const HDITEMA* item) {
    return static_cast<BOOL>(SendMessage(h, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item)));
}
inline BOOL Header_Layout(HWND h, HDLAYOUT* layout) {
    return static_cast<BOOL>(SendMessage(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout)));
}
inline BOOL Header_GetItemRect(HWND h, int i, RECT* r) {
    return static_cast<BOOL>(SendMessage(h, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}
inline BOOL Header_GetOrderArray(HWND h, int count, int* order) {
    return static_cast<BOOL>(
        SendMessage(h, HDM_GETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
}
inline BOOL Header_SetOrderArray(HWND h, int count, const int* order) {
    return static_cast<BOOL>(
        SendMessage(h, HDM_SETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
}
inline HIMAGELIST Header_SetImageList(HWND h, HIMAGELIST images) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(h, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
}
inline int Header_OrderToIndex(HWND h, int order) {
    return static_cast<int>(SendMessage(h, HDM_ORDERTOINDEX, static_cast<WPARAM>(order), 0));
}
