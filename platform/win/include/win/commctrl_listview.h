// The list view ("SysListView32"): items with a label, images, state and a
// data word, shown as large icons, small icons, a list or a report with
// columns of sub-items under a header control; selection by mouse and
// keyboard, sorting by a callback, in-place label editing, custom draw and
// drag images.
//
// ANSI forms only: LVITEM, LVCOLUMN, LVN_* and LVM_* are the A versions.
// LVITEM.lParam and the lParam of every record are pointer-sized (callers
// keep pointers in them).
#pragma once

#include "win/commctrl.h"
#include "win/windows.h"

// Gives a program the numbers, records and inline calls with which it drives a list view through
// window messages. The wrappers keep no state: each packs its arguments into wParam and lParam,
// sends one LVM_* message and casts the answer back. Traffic the other way reaches the parent as
// WM_NOTIFY, with an LVN_* or NM_* code and a record that starts with an NMHDR. In the item and
// column records a mask tells which optional fields count, so it is set before the record is sent.
// Items are addressed by index, which shifts on inserts, deletes and sorts, while lParam stays
// with its item.
#define WC_LISTVIEWA "SysListView32"
#define WC_LISTVIEW WC_LISTVIEWA

// ---------------------------------------------------------------- styles
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The view is a two-bit number, not a set of flags: LVS_LIST (3) contains the bits of both
// LVS_REPORT (1) and LVS_SMALLICON (2). Test (style & LVS_TYPEMASK) == LVS_REPORT; a bare style &
// LVS_REPORT is also true for a list.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;  // the image lists are not destroyed with the control
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_ALIGNTOP = 0x0000;
constexpr DWORD LVS_ALIGNLEFT = 0x0800;
// LVS_ALIGNTOP is 0 and cannot be tested as a bit; mask the style with this and compare.
constexpr DWORD LVS_ALIGNMASK = 0x0C00;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;  // column titles cannot be clicked

// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE)
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
// Extended styles travel by their own message and overlap the window styles in value:
// LVS_EX_CHECKBOXES and LVS_SINGLESEL are both 0x0004. Passed as a window style at creation, one
// would switch on something else.
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x00000002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
constexpr DWORD LVS_EX_TRACKSELECT = 0x00000008;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x00000040;
constexpr DWORD LVS_EX_TWOCLICKACTIVATE = 0x00000080;

// Owner-drawn list views (DRAWITEMSTRUCT.CtlType)
constexpr UINT ODT_LISTVIEW = 102;

// ---------------------------------------------------------------- items
struct LVITEMA {
    // LVIF_* bits naming the fields that count. iItem and iSubItem have no bit, since they address
    // the item rather than describe it.
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Picks the bits of state that are set or asked for; bits outside it are left as they are.
    UINT stateMask;
    LPSTR pszText;
    // Size of the pszText buffer when text is read back, terminating null included.
    int cchTextMax;
    int iImage;
    // The caller's own value. LVM_SORTITEMS hands it to the compare callback, so it must be enough
    // to identify the item there.
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMA;
using LV_ITEM = LVITEMA;
using LPLVITEM = LVITEMA*;

// LVITEM.mask
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIF_INDENT = 0x0010;
constexpr UINT LVIF_NORECOMPUTE = 0x0800;
constexpr UINT LVIF_DI_SETITEM = 0x1000;  // LVN_GETDISPINFO: keep what was answered

// LVITEM.state
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
// A one-based overlay index in bits 8 to 11, built with INDEXTOOVERLAYMASK: overlay 2 is 0x0200.
// Four bits hold 1 to 15, and 0 means no overlay.
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
// A one-based state image index in bits 12 to 15: image 2 is 0x2000, and 0 means none. It is a
// number, so a change must put the whole mask in stateMask, or bits of the old index stay behind.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;  // INDEXTOSTATEIMAGEMASK(i): shared with the tree view's declarations

// Image lists (LVM_SETIMAGELIST)
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

// LVM_GETNEXTITEM
constexpr UINT LVNI_ALL = 0x0000;
// The four state filters have the same values as the matching LVIS_* bits. The direction bits
// below them fill 0x0F00, which is LVIS_OVERLAYMASK in an item state, so a whole state word must
// not be passed as search flags.
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_CUT = 0x0004;
constexpr UINT LVNI_DROPHILITED = 0x0008;
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;
constexpr UINT LVNI_TOLEFT = 0x0400;
constexpr UINT LVNI_TORIGHT = 0x0800;

// LVM_GETITEMRECT / LVM_GETSUBITEMRECT
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// LVM_FINDITEM
struct LVFINDINFOA {
    UINT flags;
    // Read for a search by text (LVFI_STRING, LVFI_PARTIAL); lParam belongs to LVFI_PARAM, and pt
    // with vkDirection to LVFI_NEARESTXY.
    LPCSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};
using LVFINDINFO = LVFINDINFOA;
constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
constexpr UINT LVFI_PARTIAL = 0x0008;
constexpr UINT LVFI_WRAP = 0x0020;
constexpr UINT LVFI_NEARESTXY = 0x0040;

// LVM_HITTEST / LVM_SUBITEMHITTEST
struct LVHITTESTINFO {
    // Filled in by the caller, in client coordinates; the fields after it are the control's
    // answer.
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
// Has the same value as LVHT_ONITEMSTATEICON, so 0x0008 in flags also matches LVHT_ONITEM. Look at
// iItem, which is -1 when no item was hit, before reading the flags.
constexpr UINT LVHT_ABOVE = 0x0008;
constexpr UINT LVHT_BELOW = 0x0010;
constexpr UINT LVHT_TORIGHT = 0x0020;
constexpr UINT LVHT_TOLEFT = 0x0040;

// LVM_ARRANGE
constexpr UINT LVA_DEFAULT = 0x0000;
constexpr UINT LVA_ALIGNLEFT = 0x0001;
constexpr UINT LVA_ALIGNTOP = 0x0002;
constexpr UINT LVA_SNAPTOGRID = 0x0005;

// ---------------------------------------------------------------- columns
struct LVCOLUMNA {
    // LVCF_* bits naming the fields that count. Their values differ from those of the other
    // records: text is 0x0004 here, 0x0001 in LVIF_TEXT and 0x0002 in HDI_TEXT, so the wrong
    // family selects another field.
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
using LVCOLUMN = LVCOLUMNA;
using LV_COLUMN = LVCOLUMNA;
using LPLVCOLUMN = LVCOLUMNA*;

// LVCOLUMN.mask
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_IMAGE = 0x0010;
constexpr UINT LVCF_ORDER = 0x0020;

// LVCOLUMN.fmt
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
// Alignment is a number in the low two bits, with LVCFMT_LEFT as 0, so mask before comparing.
// These values, like LVCFMT_IMAGE and LVCFMT_BITMAP_ON_RIGHT, equal the header control's HDF_*
// ones.
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;
constexpr int LVCFMT_IMAGE = 0x0800;
constexpr int LVCFMT_BITMAP_ON_RIGHT = 0x1000;
constexpr int LVCFMT_COL_HAS_IMAGES = 0x8000;

// LVM_SETCOLUMNWIDTH widths
constexpr int LVSCW_AUTOSIZE = -1;            // the widest content
// The negative values are requests, not widths, and must survive being packed into a 16-bit word
// by ListView_SetColumnWidth.
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;  // content or title; the last column fills the control

// ---------------------------------------------------------------- messages
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETCALLBACKMASK = LVM_FIRST + 10;
// Sets which state bits the control does not store itself but asks the parent for.
constexpr UINT LVM_SETCALLBACKMASK = LVM_FIRST + 11;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_FINDITEMA = LVM_FIRST + 13;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_SETITEMPOSITION = LVM_FIRST + 15;
constexpr UINT LVM_GETITEMPOSITION = LVM_FIRST + 16;
constexpr UINT LVM_GETSTRINGWIDTHA = LVM_FIRST + 17;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
constexpr UINT LVM_EDITLABELA = LVM_FIRST + 23;
constexpr UINT LVM_GETEDITCONTROL = LVM_FIRST + 24;
constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
// The offsets are fixed platform message numbers, so the gaps (here 32, later 60 to 65) must stay
// open; closing one would renumber every message after it.
constexpr UINT LVM_CREATEDRAGIMAGE = LVM_FIRST + 33;
constexpr UINT LVM_GETVIEWRECT = LVM_FIRST + 34;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_GETORIGIN = LVM_FIRST + 41;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
// Takes a POINT* in lParam, so its coordinates escape the 16-bit limit of LVM_SETITEMPOSITION.
constexpr UINT LVM_SETITEMPOSITION32 = LVM_FIRST + 49;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_GETITEMSPACING = LVM_FIRST + 51;
constexpr UINT LVM_GETISEARCHSTRINGA = LVM_FIRST + 52;
constexpr UINT LVM_SETICONSPACING = LVM_FIRST + 53;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;  // wParam mask (0: all), lParam styles
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;  // rect->top the sub-item, rect->left the LVIR_* part
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_SETCOLUMNORDERARRAY = LVM_FIRST + 58;
constexpr UINT LVM_GETCOLUMNORDERARRAY = LVM_FIRST + 59;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_GETITEM = LVM_GETITEMA;
constexpr UINT LVM_SETITEM = LVM_SETITEMA;
constexpr UINT LVM_INSERTITEM = LVM_INSERTITEMA;
constexpr UINT LVM_FINDITEM = LVM_FINDITEMA;
constexpr UINT LVM_GETSTRINGWIDTH = LVM_GETSTRINGWIDTHA;
constexpr UINT LVM_EDITLABEL = LVM_EDITLABELA;
constexpr UINT LVM_GETCOLUMN = LVM_GETCOLUMNA;
constexpr UINT LVM_SETCOLUMN = LVM_SETCOLUMNA;
constexpr UINT LVM_INSERTCOLUMN = LVM_INSERTCOLUMNA;
constexpr UINT LVM_GETITEMTEXT = LVM_GETITEMTEXTA;
constexpr UINT LVM_SETITEMTEXT = LVM_SETITEMTEXTA;
constexpr UINT LVM_GETISEARCHSTRING = LVM_GETISEARCHSTRINGA;

// LVM_SORTITEMS: the two items' lParam and the caller's key; negative when
// the first goes first.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM key);

// ---------------------------------------------------------------- notifications
constexpr UINT LVN_ITEMCHANGING = 0u - 100u;  // answer TRUE to refuse the change
// The subtraction wraps on purpose, because NMHDR.code is unsigned: 0u - 101u is 0xFFFFFF9B.
// Compare codes as UINT, not with a negative value in a wider signed type.
constexpr UINT LVN_ITEMCHANGED = 0u - 101u;
constexpr UINT LVN_INSERTITEM = 0u - 102u;
constexpr UINT LVN_DELETEITEM = 0u - 103u;
constexpr UINT LVN_DELETEALLITEMS = 0u - 104u;   // answer TRUE for no LVN_DELETEITEM per item
constexpr UINT LVN_BEGINLABELEDITA = 0u - 105u;  // answer TRUE to refuse the edit
constexpr UINT LVN_ENDLABELEDITA = 0u - 106u;    // null text: cancelled; answer TRUE to take the text
constexpr UINT LVN_COLUMNCLICK = 0u - 108u;
constexpr UINT LVN_BEGINDRAG = 0u - 109u;
constexpr UINT LVN_BEGINRDRAG = 0u - 111u;
constexpr UINT LVN_ITEMACTIVATE = 0u - 114u;
constexpr UINT LVN_GETDISPINFOA = 0u - 150u;
constexpr UINT LVN_SETDISPINFOA = 0u - 151u;
constexpr UINT LVN_KEYDOWN = 0u - 155u;
constexpr UINT LVN_BEGINLABELEDIT = LVN_BEGINLABELEDITA;
constexpr UINT LVN_ENDLABELEDIT = LVN_ENDLABELEDITA;
constexpr UINT LVN_GETDISPINFO = LVN_GETDISPINFOA;
constexpr UINT LVN_SETDISPINFO = LVN_SETDISPINFOA;

// hdr must stay first, since the parent receives an NMHDR* in lParam and casts it to this type
// once the code is known.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    // For a state change, compare it with uOldState: (uNewState ^ uOldState) & LVIS_SELECTED is
    // non-zero when the selection was what changed.
    UINT uNewState;
    UINT uOldState;
    // LVIF_* bits telling which kind of attribute changed, such as LVIF_STATE.
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using NM_LISTVIEW = NMLISTVIEW;

// NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RDBLCLK and LVN_ITEMACTIVATE
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
constexpr UINT LVKF_ALT = 0x0001;
constexpr UINT LVKF_CONTROL = 0x0002;
constexpr UINT LVKF_SHIFT = 0x0004;

// For LVN_GETDISPINFO the control sets item.mask to what it needs, and the parent fills just those
// fields before returning. The label edit notifications carry the same record, with the edited
// text in item.pszText.
struct NMLVDISPINFOA {
    NMHDR hdr;
    LVITEMA item;
};
using NMLVDISPINFO = NMLVDISPINFOA;
using LV_DISPINFO = NMLVDISPINFOA;
using LPNMLVDISPINFO = NMLVDISPINFOA*;

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN*;

// An extended NMCUSTOMDRAW, which must stay first. The parent writes the two colours during the
// item or sub-item prepaint stage and the control draws with them afterwards; iSubItem has a
// meaning in the sub-item stages.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

// ---------------------------------------------------------------- message wrappers
inline int ListView_GetItemCount(HWND h) { return static_cast<int>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0)); }
// The wanted position is in item->iItem, so wParam is unused. Use the returned index afterwards,
// as a sorting style may place the item elsewhere; -1 means failure.
inline int ListView_InsertItem(HWND h, const LVITEMA* item) {
    return static_cast<int>(SendMessage(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
// Later items move down by one, so a loop that deletes several should run from the highest index
// to the lowest.
inline BOOL ListView_DeleteItem(HWND h, int i) {
    return static_cast<BOOL>(SendMessage(h, LVM_DELETEITEM, static_cast<WPARAM>(i), 0));
}
inline BOOL ListView_DeleteAllItems(HWND h) { return static_cast<BOOL>(SendMessage(h, LVM_DELETEALLITEMS, 0, 0)); }
// iItem, iSubItem and mask must be set beforehand. For LVIF_TEXT, pszText and cchTextMax must also
// describe a buffer.
inline BOOL ListView_GetItem(HWND h, LVITEMA* item) {
    return static_cast<BOOL>(SendMessage(h, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND h, const LVITEMA* item) {
    return static_cast<BOOL>(SendMessage(h, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
// The item index goes in wParam and the message itself implies text, so neither iItem nor mask is
// set. The cast is needed because the record shares one non-const pszText for reading and writing.
// The record can live on the stack because SendMessage returns after it has been handled.
inline void ListView_SetItemText(HWND h, int i, int sub, LPCSTR text) {
    LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = const_cast<LPSTR>(text);
    SendMessage(h, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
// max counts the terminating null, and longer text is cut to fit. The answer is the number of
// characters copied, without the null.
inline int ListView_GetItemText(HWND h, int i, int sub, LPSTR text, int max) {
    LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = text;
    it.cchTextMax = max;
    return static_cast<int>(SendMessage(h, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it)));
}
// Bits in mask take their value from state: LVIS_SELECTED with mask LVIS_SELECTED | LVIS_FOCUSED
// selects the item and takes the focus from it. An index of -1 applies the change to every item,
// so state 0 with mask LVIS_SELECTED clears the whole selection.
inline void ListView_SetItemState(HWND h, int i, UINT state, UINT mask) {
    LVITEMA it{};
    it.state = state;
    it.stateMask = mask;
    SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
inline UINT ListView_GetItemState(HWND h, int i, UINT mask) {
    return static_cast<UINT>(SendMessage(h, LVM_GETITEMSTATE, static_cast<WPARAM>(i), mask));
}
// The search begins after start, which is itself left out; -1 therefore begins at the first item.
// Feeding each answer back as start, until it is -1, walks through the matches.
inline int ListView_GetNextItem(HWND h, int start, UINT flags) {
    return static_cast<int>(SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}
inline int ListView_GetSelectedCount(HWND h) { return static_cast<int>(SendMessage(h, LVM_GETSELECTEDCOUNT, 0, 0)); }
inline int ListView_InsertColumn(HWND h, int i, const LVCOLUMNA* col) {
    return static_cast<int>(SendMessage(h, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(col)));
}
inline BOOL ListView_DeleteColumn(HWND h, int i) {
    return static_cast<BOOL>(SendMessage(h, LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0));
}
// cx is cut to its low 16 bits: LVSCW_AUTOSIZE (-1) travels as 0xFFFF and LVSCW_AUTOSIZE_USEHEADER
// (-2) as 0xFFFE, which become negative again when the word is read as signed. Widths above 32767
// do not fit that reading.
inline BOOL ListView_SetColumnWidth(HWND h, int i, int cx) {
    return static_cast<BOOL>(
        SendMessage(h, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(static_cast<WORD>(cx), 0)));
}
inline int ListView_GetColumnWidth(HWND h, int i) {
    return static_cast<int>(SendMessage(h, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
}
// The rectangle works in both directions: left carries the LVIR_* code in, then the answer
// overwrites it. It must be set again before each call, which is why the wrapper does so. A null r
// skips the write but is still sent.
inline BOOL ListView_GetItemRect(HWND h, int i, RECT* r, int code) {
    if (r) r->left = code;
    return static_cast<BOOL>(SendMessage(h, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}
// Needs two inputs, so top carries the sub-item and left the LVIR_* code: the label of sub-item 3
// goes in as top 3, left 2. Both are overwritten by the answer.
inline BOOL ListView_GetSubItemRect(HWND h, int i, int sub, int code, RECT* r) {
    if (r) {
        r->top = sub;
        r->left = code;
    }
    return static_cast<BOOL>(SendMessage(h, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}
inline int ListView_HitTest(HWND h, LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
// Unlike ListView_HitTest, it also resolves the column and stores it in info->iSubItem.
inline int ListView_SubItemHitTest(HWND h, LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(h, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
// The message takes the key in wParam and the callback in lParam, the reverse of this argument
// order. The callback receives the items' lParam values, not their indices, and indices held from
// before the sort may then name other items.
inline BOOL ListView_SortItems(HWND h, PFNLVCOMPARE compare, LPARAM key) {
    return static_cast<BOOL>(
        SendMessage(h, LVM_SORTITEMS, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(compare)));
}
// The edit control exists just for the duration of the edit, so the handle must not be kept after
// it ends.
inline HWND ListView_EditLabel(HWND h, int i) {
    return reinterpret_cast<HWND>(SendMessage(h, LVM_EDITLABELA, static_cast<WPARAM>(i), 0));
}
inline HWND ListView_GetEditControl(HWND h) { return reinterpret_cast<HWND>(SendMessage(h, LVM_GETEDITCONTROL, 0, 0)); }
inline HWND ListView_GetHeader(HWND h) { return reinterpret_cast<HWND>(SendMessage(h, LVM_GETHEADER, 0, 0)); }
// The zero wParam means no mask, so styles replaces the whole set. To add one style, combine it
// with what ListView_GetExtendedListViewStyle returns. The answer is the previous set.
inline DWORD ListView_SetExtendedListViewStyle(HWND h, DWORD styles) {
    return static_cast<DWORD>(SendMessage(h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles)));
}
inline DWORD ListView_GetExtendedListViewStyle(HWND h) {
    return static_cast<DWORD>(SendMessage(h, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}
// Returns the list that was set before, or null. Without LVS_SHAREIMAGELISTS the control destroys
// its current lists with itself, so a list used elsewhere needs that style.
inline HIMAGELIST ListView_SetImageList(HWND h, HIMAGELIST images, int which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(h, LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
}
inline HIMAGELIST ListView_GetImageList(HWND h, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(h, LVM_GETIMAGELIST, static_cast<WPARAM>(which), 0));
}
inline BOOL ListView_EnsureVisible(HWND h, int i, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), partialOk));
}
// Both coordinates are packed into 16-bit words. -5 travels as 0xFFFB and reads back as -5 when
// taken as signed, but 70000 loses its high part and arrives as 4464.
inline BOOL ListView_SetItemPosition(HWND h, int i, int x, int y) {
    return static_cast<BOOL>(SendMessage(h, LVM_SETITEMPOSITION, static_cast<WPARAM>(i),
                                         MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))));
}
inline BOOL ListView_GetItemPosition(HWND h, int i, POINT* p) {
    return static_cast<BOOL>(SendMessage(h, LVM_GETITEMPOSITION, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(p)));
}
// The caller owns the new image list and frees it with ImageList_Destroy. upperLeft receives the
// image's top-left corner in view coordinates, from which a drag hotspot can be worked out.
inline HIMAGELIST ListView_CreateDragImage(HWND h, int i, POINT* upperLeft) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(h, LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(upperLeft)));
}
// As in ListView_GetNextItem, start is left out and -1 begins at the first item; an answer of -1
// means no match.
inline int ListView_FindItem(HWND h, int start, const LVFINDINFOA* info) {
    return static_cast<int>(SendMessage(h, LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
}
