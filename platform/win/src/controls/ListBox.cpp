// "ListBox" and "ComboLBox" (the list of a combo box): items with text and
// pointer-sized data, sorting, owner drawing with fixed or variable rows of
// at most 255 pixels, single, multiple and extended selection, searches,
// keyboard moves with type-ahead, and the vertical scroll bar.
//
// The list of a combo box reports to its combo box instead of its parent,
// asks it for colours, draws its rows as the combo box's, and while dropped
// follows the mouse and closes on a click.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ControlKit.h"
#include "StdControls.h"
#include "SystemClasses.h"

namespace winsys::ctl {
namespace {

// Measure clamps an owner's answer to this limit, while LB_SETITEMHEIGHT refuses a larger height
// with LB_ERR and leaves the old one in place.
constexpr int kMaxItemHeight = 255;
// Longest pause, in milliseconds, between two typed characters that still counts as one search
// string in CharTyped.
constexpr DWORD kTypeAheadMs = 1000;

// The selected flag counts in multiple and extended lists only; a single-selection list keeps its
// choice in ListState::cur and leaves these flags alone.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;  // variable-height lists only
};

// One of these belongs to each list window. The top, caret, anchor and cur fields are indexes into
// items, so code that inserts or removes items has to adjust them as Insert, Delete and Reset do.
// Sent messages can run other code that destroys the window, which is why callers fetch the state
// again through ListOf afterwards instead of trusting the old pointer.
struct ListState {
    std::vector<Item> items;
    bool ownerDraw = false;
    bool variable = false;
    bool hasStrings = true;
    // A starting value only: WM_CREATE replaces it with the font's line height, or with the
    // owner's answer in a fixed owner-drawn list. Variable lists use Item::height for their real
    // rows and fall back to this for an index that has no item.
    int itemHeight = 13;
    int top = 0;
    int caret = 0;
    // The fixed end of a Shift or drag range. Plain moves and clicks set it, while extending a
    // range leaves it, so the range can grow and shrink around the same item.
    int anchor = 0;
    int cur = -1;  // single selection
    // Width in pixels that the rows can be scrolled over, set by LB_SETHORIZONTALEXTENT. The
    // offset below stays between 0 and this width less the client width.
    int hExtent = 0;
    int hOffset = 0;
    bool focus = false;
    bool tracking = false;    // a press holds the mouse
    // Set around the SetWindowPos call in FitIntegralHeight, whose WM_SIZE would otherwise enter
    // the same function again.
    bool fixingSize = false;  // inside the integral-height resize
    HFONT font = nullptr;
    // Made with WS_VSCROLL / WS_HSCROLL: the bars come and go with the need
    // for them, so the style alone does not tell.
    bool vbar = false;
    bool hbar = false;
    std::string typed;
    DWORD typedTime = 0;
    DWORD locale = 0;  // kept for LB_GETLOCALE; comparisons are case-blind Windows-1252
    // The list of a combo box.
    HWND combo = nullptr;
    bool dropped = false;
    // Set around a deliberate ReleaseCapture so that WM_CAPTURECHANGED does not take the loss of
    // the mouse for a cancel and close the dropped list.
    bool keepCapture = false;  // the list gives up the mouse on purpose (scroll bar)
};

ListState* ListOf(HWND h) { return State<ListState>(h); }
int Count(const ListState* s) { return static_cast<int>(s->items.size()); }
bool Valid(const ListState* s, int i) { return i >= 0 && i < Count(s); }

enum class Mode { Single, Multiple, Extended, None };
// The order of the tests settles combined styles: LBS_NOSEL wins over everything, and a list with
// both LBS_EXTENDEDSEL and LBS_MULTIPLESEL behaves as an extended one.
Mode SelMode(HWND h) {
    DWORD st = Style(h);
    if (st & LBS_NOSEL) return Mode::None;
    if (st & LBS_EXTENDEDSEL) return Mode::Extended;
    if (st & LBS_MULTIPLESEL) return Mode::Multiple;
    return Mode::Single;
}
bool MultiSel(HWND h) {
    Mode m = SelMode(h);
    return m == Mode::Multiple || m == Mode::Extended;
}

// ---- who hears the list's owner-draw and colour requests ----

struct Owner {
    HWND target;  // the window that receives WM_DRAWITEM & co.
    HWND item;    // hwndItem of the records
    UINT type;    // ODT_LISTBOX or ODT_COMBOBOX
    UINT id;
};

// The sender named in the records is the combo box when there is a live one, otherwise the list
// itself. The messages go to the notification target of that same window, so the control ID and
// hwndItem always match.
Owner OwnerOf(HWND h, const ListState* s) {
    if (s->combo && IsWindow(s->combo))
        return Owner{NotifyTarget(s->combo), s->combo, ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(s->combo))};
    return Owner{NotifyTarget(h), h, ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(h))};
}

// The combo box is asked first, and a zero answer falls back to the default brush. The handler may
// also set the text colour in the DC, so callers should read that colour after this call.
HBRUSH ListColor(HWND h, const ListState* s, HDC dc) {
    if (s->combo && IsWindow(s->combo)) {
        LRESULT r =
            SendMessage(s->combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
        if (r) return reinterpret_cast<HBRUSH>(r);
        return reinterpret_cast<HBRUSH>(
            DefWindowProc(h, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
    }
    return ControlColor(h, dc, WM_CTLCOLORLISTBOX);
}

// A combo box's list sends no notifications from here; the combo box hears of changes through the
// ComboList functions. For other lists LBS_NOTIFY gates the selection and double-click codes,
// while focus codes go out without that style.
void Notify(HWND h, const ListState* s, WORD code) {
    if (s->combo) return;
    if (code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL) {
        if (!(Style(h) & LBS_NOTIFY)) return;
    }
    NotifyCommand(h, code);
}

// The height is preset to the font's line height, so an owner that ignores WM_MEASUREITEM gets
// ordinary text rows. The answer is held to 1 through 255: a reply of 0 becomes 1 and 400 becomes
// 255. The message can run code that destroys the list, so the caller must fetch its state again.
int Measure(HWND h, const ListState* s, int index, ULONG_PTR data) {
    Owner o = OwnerOf(h, s);
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = o.type;
    mi.CtlID = o.id;
    mi.itemID = static_cast<UINT>(index);
    RECT rc;
    GetClientRect(h, &rc);
    mi.itemWidth = static_cast<UINT>(rc.right);
    mi.itemHeight = static_cast<UINT>(LineHeight(s->font));
    mi.itemData = data;
    if (o.target) SendMessage(o.target, WM_MEASUREITEM, static_cast<WPARAM>(o.id), reinterpret_cast<LPARAM>(&mi));
    return std::clamp(static_cast<int>(mi.itemHeight), 1, kMaxItemHeight);
}

// An owner-drawn list reports every item passed here; a plain one reports only items with nonzero
// data, since otherwise the owner has nothing to release. The data comes as an argument because
// Reset and WM_NCDESTROY have already emptied the list by then.
void SendDeleteItem(HWND h, const ListState* s, int index, ULONG_PTR data) {
    if (!s->ownerDraw && !data) return;
    Owner o = OwnerOf(h, s);
    DELETEITEMSTRUCT di{o.type, o.id, static_cast<UINT>(index), o.item, data};
    if (o.target) SendMessage(o.target, WM_DELETEITEM, static_cast<WPARAM>(o.id), reinterpret_cast<LPARAM>(&di));
}

// Where a new item goes in a sorted list: after its equals.
int SortedPlace(HWND h, const ListState* s, const std::string& text, ULONG_PTR data) {
    // A binary search that needs the items to be in order already. Equal items move lo past them:
    // inserting b into a, b, b, c looks at index 2 (equal, lo becomes 3), then at index 3
    // (smaller, hi becomes 3) and returns 3.
    int lo = 0, hi = Count(s);
    Owner o = OwnerOf(h, s);
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int cmp;
        if (s->hasStrings) {
            cmp = CompareNoCase(text, s->items[static_cast<size_t>(mid)].text);
        } else {
            // Without strings only the owner knows the order, so it compares the data values. The
            // new item has no index yet and goes in as item -1; a negative answer places it before
            // the item at mid. With no owner each comparison counts as equal and the item lands at
            // the end.
            COMPAREITEMSTRUCT ci{o.type,
                                 o.id,
                                 o.item,
                                 static_cast<UINT>(-1),
                                 data,
                                 static_cast<UINT>(mid),
                                 s->items[static_cast<size_t>(mid)].data,
                                 s->locale};
            cmp = o.target ? static_cast<int>(SendMessage(o.target, WM_COMPAREITEM, static_cast<WPARAM>(o.id),
                                                          reinterpret_cast<LPARAM>(&ci)))
                           : 0;
        }
        if (cmp < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// ---- geometry ----

int HeightOf(const ListState* s, int i) {
    if (s->variable && Valid(s, i)) return s->items[static_cast<size_t>(i)].height;
    return s->itemHeight;
}

RECT Client(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

// Top of item i relative to the client area (negative above the top item).
int ItemY(const ListState* s, int i) {
    // Heights are summed from the top item outwards in either direction. With rows of 10, 20 and
    // 30 pixels and top at 2, item 2 is at 0 and item 0 at -30.
    int y = 0;
    if (i >= s->top) {
        for (int k = s->top; k < i; ++k) y += HeightOf(s, k);
    } else {
        for (int k = i; k < s->top; ++k) y -= HeightOf(s, k);
    }
    return y;
}

// Items shown whole from `top` in a client of height ch (at least one).
int FullyVisibleFrom(const ListState* s, int top, int ch) {
    // A row cut off by the bottom edge does not count: three rows of 20 in a client of 50 give 2.
    // The minimum of 1 keeps page sizes usable when even the first row does not fit.
    int n = 0, y = 0;
    for (int i = top; i < Count(s); ++i) {
        y += HeightOf(s, i);
        if (y > ch) break;
        ++n;
    }
    // With no items from top on there is nothing to measure, so a fixed-height list reports how
    // many rows would fit. An empty list thus still gives the scroll bar a full page.
    if (!s->variable && top >= Count(s)) n = ch / std::max(1, s->itemHeight);
    return std::max(1, n);
}

// The largest top that still fills the client, so scrolling stops with the last item at the
// bottom. For 20 rows of 13 pixels in a client of 91, seven fit and the result is 13. Variable
// rows are added up from the last item backwards until the next one no longer fits, and the last
// item can be the top even if it is taller than the client.
int MaxTop(const ListState* s, int ch) {
    if (!s->variable) return std::max(0, Count(s) - std::max(1, ch / std::max(1, s->itemHeight)));
    int y = 0, top = Count(s);
    while (top > 0 && y + HeightOf(s, top - 1) <= ch) y += HeightOf(s, --top);
    return std::min(top, std::max(0, Count(s) - 1));
}

// The item at a client y, or -1 below the last item.
int ItemAtY(const ListState* s, int y) {
    if (y < 0) return -1;
    int yy = 0;
    for (int i = s->top; i < Count(s); ++i) {
        yy += HeightOf(s, i);
        if (y < yy) return i;
    }
    return -1;
}

// Called after changes to the item count, the top item, the row heights or the extent. It works
// from the remembered creation styles rather than the current ones, because a bar that is hidden
// for now must still get its range to be able to return.
void UpdateScrollBars(HWND h, ListState* s) {
    DWORD st = Style(h);
    RECT rc = Client(h);
    if (s->vbar) {
        UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS | ((st & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
        // The range is inclusive, so its end is the last index and not the count. The page is
        // counted in whole rows from the current top and can change while scrolling a
        // variable-height list.
        SCROLLINFO si{
            sizeof si, mask, 0, std::max(0, Count(s) - 1), static_cast<UINT>(FullyVisibleFrom(s, s->top, rc.bottom)),
            s->top,    0};
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    if (s->hbar) {
        UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS | ((st & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
        SCROLLINFO si{sizeof si, mask, 0, std::max(0, s->hExtent - 1), static_cast<UINT>(rc.right), s->hOffset, 0};
        SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
}

void RedrawList(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// Scrolling requests come through here and may ask for any index, as the clamp brings it into
// range. Nothing is updated or redrawn when the clamped top is the one already in place.
void SetTop(HWND h, ListState* s, int top) {
    top = std::clamp(top, 0, MaxTop(s, Client(h).bottom));
    if (top == s->top) return;
    s->top = top;
    UpdateScrollBars(h, s);
    RedrawList(h);
}

// Scrolls no further than needed: an item above the view becomes the top row, one below it moves
// up until it just fits. With three rows of 13 in a client of 39 and top at 0, showing item 5
// stops at top 3. An item taller than the client ends as the top row.
void ShowItem(HWND h, ListState* s, int i) {
    if (!Valid(s, i)) return;
    if (i < s->top) {
        SetTop(h, s, i);
        return;
    }
    int ch = Client(h).bottom;
    int top = s->top;
    while (top < i && ItemY(s, i) - ItemY(s, top) + HeightOf(s, i) > ch) ++top;
    SetTop(h, s, top);
}

// ---- selection ----

bool IsSelected(HWND h, const ListState* s, int i) {
    if (!Valid(s, i)) return false;
    return MultiSel(h) ? s->items[static_cast<size_t>(i)].selected : s->cur == i;
}

// Returns whether the selection really changed, which MoveTo uses to decide on a notification. An
// index without an item clears the selection: no flag matches it in a multiple-selection list, and
// cur becomes -1 in a single one.
bool SelectOnly(HWND h, ListState* s, int i) {
    bool changed = false;
    if (MultiSel(h)) {
        for (int k = 0; k < Count(s); ++k) {
            bool want = k == i;
            changed |= s->items[static_cast<size_t>(k)].selected != want;
            s->items[static_cast<size_t>(k)].selected = want;
        }
    } else {
        changed = s->cur != i;
        s->cur = Valid(s, i) ? i : -1;
    }
    return changed;
}

// Sets a through b, in either order, to on. With others true the items outside are deselected too,
// otherwise they keep their state. Going from a selected 2..6 to a=2, b=4 with others true
// therefore clears 5 and 6. It works on the item flags, so it is for multiple and extended lists.
bool SelectRange(ListState* s, int a, int b, bool on, bool others) {
    if (a > b) std::swap(a, b);
    bool changed = false;
    for (int k = 0; k < Count(s); ++k) {
        bool in = k >= a && k <= b;
        if (!in && !others) continue;
        bool want = in ? on : false;
        changed |= s->items[static_cast<size_t>(k)].selected != want;
        s->items[static_cast<size_t>(k)].selected = want;
    }
    return changed;
}

// Moves the caret and scrolls it into view but leaves selection and anchor to the caller. It
// redraws even when the caret stays put, so callers that have just changed the selection can rely
// on it for the repaint.
void SetCaret(HWND h, ListState* s, int i) {
    if (!Valid(s, i)) return;
    s->caret = i;
    ShowItem(h, s, i);
    RedrawList(h);
}

// ---- painting ----

void DrawOwnerItem(HWND h, ListState* s, HDC dc, int i, const RECT& rc, UINT action, UINT state) {
    Owner o = OwnerOf(h, s);
    DRAWITEMSTRUCT di{};
    di.CtlType = o.type;
    di.CtlID = o.id;
    di.itemID = static_cast<UINT>(i);
    di.itemAction = action;
    di.itemState = state;
    di.hwndItem = o.item;
    di.hDC = dc;
    di.rcItem = rc;
    // An empty list is drawn with item -1 to show its focus, which has no data to pass on.
    di.itemData = Valid(s, i) ? s->items[static_cast<size_t>(i)].data : 0;
    if (o.target) SendMessage(o.target, WM_DRAWITEM, static_cast<WPARAM>(o.id), reinterpret_cast<LPARAM>(&di));
}

void PaintList(HWND h, HDC dc) {
    ListState* s = ListOf(h);
    if (!s) return;
    FontScope f(dc, FontOrDefault(s->font));
    HBRUSH brush = ListColor(h, s, dc);
    // Asking for the colour sends messages that may destroy the list, so its state is looked up
    // again before use. The same is done after each owner-drawn row below.
    if (!(s = ListOf(h))) return;
    RECT rc = Client(h);
    FillRect(dc, &rc, brush);
    bool enabled = IsWindowEnabled(h) != FALSE;
    // Read after ListColor, since the owner may have chosen a text colour in the DC while
    // answering. A disabled list overrides that with the system grey.
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    bool showFocus = s->focus && !s->combo;
    // Rows are as wide as the scrollable extent and start left of the client when scrolled. With a
    // client of 100, an extent of 300 and an offset of 50, each row runs from -50 to 250.
    int width = std::max<int>(rc.right, s->hExtent);
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((Style(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
    int y = 0;
    for (int i = s->top; i < Count(s) && y < rc.bottom; ++i) {
        int ih = HeightOf(s, i);
        RECT ir{-s->hOffset, y, width - s->hOffset, y + ih};
        bool sel = IsSelected(h, s, i);
        bool caret = showFocus && i == s->caret;
        if (s->ownerDraw) {
            UINT state = (sel ? ODS_SELECTED : 0) | (caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            DrawOwnerItem(h, s, dc, i, ir, ODA_DRAWENTIRE, state);
            if (!(s = ListOf(h))) return;
        } else {
            if (sel) FillSolid(dc, ir, GetSysColor(COLOR_HIGHLIGHT));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            RECT tr = ir;
            tr.left += 2;
            DrawText(dc, s->items[static_cast<size_t>(i)].text.c_str(), -1, &tr, fmt);
            if (caret) DrawFocusRect(dc, &ir);
        }
        y += ih;
    }
    // An empty list with the focus still shows where it is, with a focus frame the size of one row
    // at the top.
    if (Count(s) == 0 && showFocus) {
        RECT ir{0, 0, rc.right, s->itemHeight};
        if (s->ownerDraw) {
            DrawOwnerItem(h, s, dc, -1, ir, ODA_FOCUS, ODS_FOCUS);
        } else {
            DrawFocusRect(dc, &ir);
        }
    }
}

// ---- items ----

int Insert(HWND h, ListState* s, int at, LPARAM lp) {
    // A negative index means sorted placement under LBS_SORT and the end otherwise; an explicit
    // index is taken as it is, even in a sorted list. An index past the count is refused with
    // LB_ERR, and the new item's final index is returned.
    Item it;
    if (s->hasStrings) {
        it.text = lp ? reinterpret_cast<const char*>(lp) : "";
    } else {
        it.data = static_cast<ULONG_PTR>(lp);
    }
    if (at < 0) at = (Style(h) & LBS_SORT) ? SortedPlace(h, s, it.text, it.data) : Count(s);
    if (at > Count(s)) return static_cast<int>(LB_ERR);
    if (s->variable) {
        // The owner is asked for the height before the item is in the list. Its handler may
        // destroy the list or change the number of items, so the state is fetched again and the
        // index held to the new count.
        it.height = Measure(h, s, at, static_cast<ULONG_PTR>(lp));
        if (!(s = ListOf(h))) return static_cast<int>(LB_ERR);
        at = std::min(at, Count(s));
    }
    s->items.insert(s->items.begin() + at, std::move(it));
    // Selection, caret and anchor follow their items when these move down: inserting at 2 turns a
    // cur of 2 into 3. A cur of -1 is below any index and stays. The first item put into an empty
    // list leaves caret and anchor at 0, where they now point to it.
    if (s->cur >= at) ++s->cur;
    if (Count(s) > 1) {
        if (s->caret >= at) ++s->caret;
        if (s->anchor >= at) ++s->anchor;
    }
    UpdateScrollBars(h, s);
    RedrawList(h);
    return at;
}

int Delete(HWND h, ListState* s, int i) {
    if (!Valid(s, i)) return static_cast<int>(LB_ERR);
    ULONG_PTR data = s->items[static_cast<size_t>(i)].data;
    // The owner hears of the removal while the item is still in the list. Its handler can delete
    // items or the window itself, so both the state and the index are checked again before
    // erasing.
    SendDeleteItem(h, s, i, data);
    if (!(s = ListOf(h)) || !Valid(s, i)) return static_cast<int>(LB_ERR);
    s->items.erase(s->items.begin() + i);
    // Deleting the selected item leaves no selection, while a later one moves down by one. Caret
    // and anchor on the deleted item stay at that index, now the next item, unless it was the
    // last: deleting item 2 of 3 with the caret there moves it to 1.
    if (s->cur == i) s->cur = -1;
    if (s->cur > i) --s->cur;
    if (s->caret > i || s->caret >= Count(s)) s->caret = std::max(0, s->caret - 1);
    if (s->anchor > i || s->anchor >= Count(s)) s->anchor = std::max(0, s->anchor - 1);
    s->top = std::clamp(s->top, 0, MaxTop(s, Client(h).bottom));
    UpdateScrollBars(h, s);
    RedrawList(h);
    return Count(s);
}

void Reset(HWND h, ListState* s) {
    // The items are moved out and the indexes reset before the owner is told, so a handler that
    // queries the list during WM_DELETEITEM finds it empty and consistent.
    std::vector<Item> gone = std::move(s->items);
    s->items.clear();
    s->cur = -1;
    s->top = s->caret = s->anchor = 0;
    s->hOffset = 0;
    for (size_t i = 0; i < gone.size(); ++i) SendDeleteItem(h, s, static_cast<int>(i), gone[i].data);
    if (!(s = ListOf(h))) return;
    UpdateScrollBars(h, s);
    RedrawList(h);
}

// The first item after `start` (wrapping) whose text begins with, or equals, `text`.
int Find(HWND h, const ListState* s, int start, LPARAM lp, bool exact) {
    int n = Count(s);
    if (n == 0) return static_cast<int>(LB_ERR);
    // An index out of range searches from the first item. Otherwise the start item is tried last:
    // with 5 items and start 3 the order is 4, 0, 1, 2, 3. A repeated search from the last hit
    // therefore steps through the matches and comes back to it.
    if (start < -1 || start >= n) start = -1;
    std::string key = (s->hasStrings && lp) ? reinterpret_cast<const char*>(lp) : "";
    Owner o = OwnerOf(h, s);
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        const Item& it = s->items[static_cast<size_t>(i)];
        bool match;
        if (s->hasStrings) {
            match = exact ? CompareNoCase(it.text, key) == 0 : StartsWithNoCase(it.text, key);
        } else if (Style(h) & LBS_SORT) {
            // In a sorted list without strings the owner decides what is equal, as it does for the
            // order in SortedPlace. Unsorted lists without strings compare the data values
            // directly.
            COMPAREITEMSTRUCT ci{
                o.type,  o.id,     o.item, static_cast<UINT>(-1), static_cast<ULONG_PTR>(lp), static_cast<UINT>(i),
                it.data, s->locale};
            match = o.target && SendMessage(o.target, WM_COMPAREITEM, static_cast<WPARAM>(o.id),
                                            reinterpret_cast<LPARAM>(&ci)) == 0;
        } else {
            match = it.data == static_cast<ULONG_PTR>(lp);
        }
        if (match) return i;
    }
    return static_cast<int>(LB_ERR);
}

// ---- the user's moves ----

// A move by keyboard or type-ahead to item i.
void MoveTo(HWND h, ListState* s, int i, bool shift, bool ctrl) {
    if (!Valid(s, i)) return;
    Mode m = SelMode(h);
    bool changed = false;
    if (m == Mode::Single) {
        changed = SelectOnly(h, s, i);
        s->anchor = i;
    } else if (m == Mode::Extended && !ctrl) {
        if (shift) {
            changed = SelectRange(s, s->anchor, i, true, true);
        } else {
            changed = SelectOnly(h, s, i);
            s->anchor = i;
        }
    }
    SetCaret(h, s, i);
    if (s->combo) {
        if (changed) ComboListSelectionMoved(s->combo);
        return;
    }
    // A multiple-selection list speaks after every move; the others when the selection moved.
    if (changed || MultiSel(h)) Notify(h, s, LBN_SELCHANGE);
}

void KeyDown(HWND h, ListState* s, WPARAM vk) {
    if (!s->combo && (Style(h) & LBS_WANTKEYBOARDINPUT)) {
        Owner o = OwnerOf(h, s);
        // The owner may take over the key: -2 means it did everything itself, an index of 0 or
        // more is the item to move to, and any other answer, such as -1, leaves the key to the
        // code below. The state is checked again because the handler may have destroyed the list.
        LRESULT r = o.target ? SendMessage(o.target, WM_VKEYTOITEM,
                                           MAKEWPARAM(static_cast<WORD>(vk), static_cast<WORD>(s->caret)),
                                           reinterpret_cast<LPARAM>(h))
                             : -1;
        if (!(s = ListOf(h)) || r == -2) return;
        if (r >= 0) {
            MoveTo(h, s, static_cast<int>(r), false, false);
            return;
        }
    }
    if (Count(s) == 0) return;
    bool shift = GetKeyState(VK_SHIFT) & 0x8000, ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    // One row less than a full page, so a row of the old view stays visible: seven whole rows move
    // by 6. The clamp at the end of the function stops the move at the first or last item.
    int page = std::max(1, FullyVisibleFrom(s, s->top, Client(h).bottom) - 1);
    // In a combo box's list the moves start from the selected row. With none selected, a Down key
    // goes to item 0 rather than skipping it.
    int from = s->combo && s->cur >= 0 ? s->cur : s->caret;
    int to;
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        to = from - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        to = (s->combo && s->cur < 0) ? 0 : from + 1;
        break;
    case VK_PRIOR:
        to = from - page;
        break;
    case VK_NEXT:
        to = from + page;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = Count(s) - 1;
        break;
    case VK_SPACE:
        // Space toggles the caret's item, in an extended list with Ctrl held only. Together with
        // Ctrl and the arrow keys, which move the caret alone, this allows separate items to be
        // picked from the keyboard.
        if (SelMode(h) == Mode::Multiple || (SelMode(h) == Mode::Extended && ctrl)) {
            Item& it = s->items[static_cast<size_t>(s->caret)];
            it.selected = !it.selected;
            s->anchor = s->caret;
            RedrawList(h);
            Notify(h, s, LBN_SELCHANGE);
        }
        return;
    default:
        return;
    }
    MoveTo(h, s, std::clamp(to, 0, Count(s) - 1), shift, ctrl);
}

void CharTyped(HWND h, ListState* s, WPARAM ch) {
    // A list without strings cannot search by text, so its owner is asked for the item instead. A
    // negative answer does nothing, and the type-ahead below is never used for such a list.
    if (!s->combo && (Style(h) & LBS_WANTKEYBOARDINPUT) && !s->hasStrings) {
        Owner o = OwnerOf(h, s);
        LRESULT r = o.target ? SendMessage(o.target, WM_CHARTOITEM,
                                           MAKEWPARAM(static_cast<WORD>(ch), static_cast<WORD>(s->caret)),
                                           reinterpret_cast<LPARAM>(h))
                             : -1;
        if ((s = ListOf(h)) && r >= 0) MoveTo(h, s, static_cast<int>(r), false, false);
        return;
    }
    if (!s->hasStrings || ch < ' ') return;
    DWORD now = GetMessageTime();
    // The difference is unsigned, so it stays right when the tick count wraps to zero between two
    // characters.
    bool more = !s->typed.empty() && now - s->typedTime < kTypeAheadMs;
    s->typed = more ? s->typed + static_cast<char>(ch) : std::string(1, static_cast<char>(ch));
    s->typedTime = now;
    // Typing on searches from the current item; a new letter starts after it.
    int from = s->combo && s->cur >= 0 ? s->cur : s->caret;
    // Find looks at the item after its start first, so from - 1 tests the current item again.
    // Typing b and then a quickly stays on "bar" if b led there, since it still matches "ba". A
    // single letter after a pause starts behind the current item and so steps through the items
    // with that letter.
    int start = more ? from - 1 : from;
    if (Count(s) == 0) return;
    // With nothing selected in a combo box's list, the search has to include item 0.
    if (!more && s->combo && s->cur < 0) start = -1;
    int found = Find(h, s, start, reinterpret_cast<LPARAM>(s->typed.c_str()), false);
    if (found >= 0) MoveTo(h, s, found, false, false);
}

// ---- the mouse ----

int ItemAtPoint(HWND h, const ListState* s, LPARAM lp, bool* inside) {
    // The y is pulled into the client first, so a point above or below gives the row at that edge,
    // and the space under the last item gives the last item. The result is -1 only for an empty
    // list; callers that care about the real position use the inside flag.
    RECT rc = Client(h);
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    *inside = PtInRect(&rc, p) != FALSE;
    if (Count(s) == 0) return -1;
    int y = std::clamp<int>(p.y, 0, std::max<int>(0, rc.bottom - 1));
    int i = ItemAtY(s, y);
    return i < 0 ? Count(s) - 1 : i;
}

void Press(HWND h, ListState* s, LPARAM lp, WPARAM keys) {
    if (!s->combo && GetFocus() != h) SetFocus(h);
    // In a simple combo box the combo box (its edit field) keeps the keyboard.
    if (s->combo && GetFocus() != s->combo && !IsChild(s->combo, GetFocus())) SetFocus(s->combo);
    // Changing the focus sends messages that can destroy the list, so the state is fetched again
    // before the mouse is captured.
    if (!(s = ListOf(h))) return;
    bool inside;
    int i = ItemAtPoint(h, s, lp, &inside);
    // The press changes the selection but sends no LBN_SELCHANGE; that waits for WM_LBUTTONUP, so
    // a drag over several rows is reported once.
    s->tracking = true;
    SetCapture(h);
    if (i < 0) return;
    Mode m = SelMode(h);
    bool shift = keys & MK_SHIFT, ctrl = keys & MK_CONTROL;
    if (m == Mode::Single) {
        SelectOnly(h, s, i);
        s->anchor = i;
    } else if (m == Mode::Multiple) {
        Item& it = s->items[static_cast<size_t>(i)];
        it.selected = !it.selected;
        s->anchor = i;
    } else if (m == Mode::Extended) {
        if (shift) {
            // Shift selects from the anchor and clears the rest, while Shift with Ctrl adds the
            // range to what is selected. The anchor stays, so a further Shift click measures from
            // the same item.
            SelectRange(s, s->anchor, i, true, !ctrl);
        } else if (ctrl) {
            Item& it = s->items[static_cast<size_t>(i)];
            it.selected = !it.selected;
            s->anchor = i;
        } else {
            SelectOnly(h, s, i);
            s->anchor = i;
        }
    }
    SetCaret(h, s, i);
}

void Drag(HWND h, ListState* s, LPARAM lp) {
    RECT rc = Client(h);
    int y = GET_Y_LPARAM(lp);
    // Held beyond an edge, the list scrolls one row at a time.
    if (y < 0 && s->top > 0) SetTop(h, s, s->top - 1);
    // SetTop limits the step at the end of the list. ItemAtPoint then returns the row at the edge,
    // so the selection follows the scrolling one row for each mouse message.
    if (y >= rc.bottom) SetTop(h, s, s->top + 1);
    bool inside;
    int i = ItemAtPoint(h, s, lp, &inside);
    if (i < 0) return;
    Mode m = SelMode(h);
    if (m == Mode::Single) {
        SelectOnly(h, s, i);
    } else if (m == Mode::Extended) {
        // The range is worked out anew from the anchor at each move, so dragging back deselects
        // the rows left behind unless Ctrl is held. A multiple-selection list ignores drags.
        SelectRange(s, s->anchor, i, true, !(GetKeyState(VK_CONTROL) & 0x8000));
    } else {
        return;
    }
    SetCaret(h, s, i);
}

// ---- the list of a combo box, dropped ----

void DroppedMouse(HWND h, ListState* s, UINT msg, LPARAM lp) {
    bool inside;
    int i = ItemAtPoint(h, s, lp, &inside);
    RECT rc = Client(h);
    int y = GET_Y_LPARAM(lp);
    switch (msg) {
    case WM_MOUSEMOVE:
        // In a dropped list the highlight follows the mouse without a button held. The combo box
        // is not told here; it hears of the row when the button is released on it.
        if (inside && i >= 0 && i != s->cur) {
            s->cur = s->caret = i;
            RedrawList(h);
        } else if (s->tracking && !inside && GET_X_LPARAM(lp) >= 0 && GET_X_LPARAM(lp) < rc.right) {
            if (y < 0 && s->top > 0) SetTop(h, s, s->top - 1);
            if (y >= rc.bottom) SetTop(h, s, s->top + 1);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (inside) {
            s->tracking = true;
            if (i >= 0) {
                s->cur = s->caret = i;
                RedrawList(h);
            }
            return;
        }
        // On the list's own frame or scroll bar: the bar works as usual.
        POINT sp{GET_X_LPARAM(lp), y};
        ClientToScreen(h, &sp);
        RECT wr;
        GetWindowRect(h, &wr);
        if (PtInRect(&wr, sp)) {
            LPARAM slp = MAKELPARAM(static_cast<WORD>(sp.x), static_cast<WORD>(sp.y));
            // The dropped list holds the mouse, so a press on its scroll bar arrives as a client
            // message. The hit test finds the part of the frame, and the press is sent on as a
            // non-client one with the capture given up for the bar. Afterwards the list takes the
            // mouse back, unless it was closed or destroyed meanwhile.
            LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, slp);
            s->keepCapture = true;
            ReleaseCapture();
            SendMessage(h, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), slp);
            if ((s = ListOf(h)) && s->dropped) SetCapture(h);
            if (s) s->keepCapture = false;
            return;
        }
        // A press outside the list's window closes it with false, the value also used when the
        // mouse is lost; a release on a row passes true.
        ComboListDone(s->combo, false);
        return;
    }
    case WM_LBUTTONUP:
        s->tracking = false;
        if (inside && i >= 0) {
            s->cur = s->caret = i;
            ComboListDone(s->combo, true);
        }
        return;
    default:
        return;
    }
}

// ---- messages ----

LRESULT Scroll(HWND h, ListState* s, WORD code) {
    int page = std::max(1, FullyVisibleFrom(s, s->top, Client(h).bottom) - 1);
    switch (code) {
    case SB_LINEUP:
        SetTop(h, s, s->top - 1);
        break;
    case SB_LINEDOWN:
        SetTop(h, s, s->top + 1);
        break;
    case SB_PAGEUP:
        SetTop(h, s, s->top - page);
        break;
    case SB_PAGEDOWN:
        SetTop(h, s, s->top + page);
        break;
    case SB_TOP:
        SetTop(h, s, 0);
        break;
    case SB_BOTTOM:
        // The count is past the last item on purpose; SetTop brings it down to the largest allowed
        // top.
        SetTop(h, s, Count(s));
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The position comes from the scroll bar and not from the message, whose wParam holds just
        // 16 bits of it, too few for a list of more than 65535 rows.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        if (GetScrollInfo(h, SB_VERT, &si)) SetTop(h, s, si.nTrackPos);
        break;
    }
    default:
        break;
    }
    return 0;
}

void HScroll(HWND h, ListState* s, WORD code) {
    RECT rc = Client(h);
    int step = std::max(1, LineHeight(s->font) / 2);
    int x = s->hOffset;
    switch (code) {
    case SB_LINELEFT:
        x -= step;
        break;
    case SB_LINERIGHT:
        x += step;
        break;
    case SB_PAGELEFT:
        x -= rc.right;
        break;
    case SB_PAGERIGHT:
        x += rc.right;
        break;
    case SB_LEFT:
        x = 0;
        break;
    case SB_RIGHT:
        x = s->hExtent;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        if (GetScrollInfo(h, SB_HORZ, &si)) x = si.nTrackPos;
        break;
    }
    default:
        return;
    }
    // The last position shows the right end of the extent: with an extent of 300 and a client of
    // 100 the offset ends at 200. An extent narrower than the client leaves 0 as the only offset.
    x = std::clamp(x, 0, std::max(0, s->hExtent - static_cast<int>(rc.right)));
    if (x == s->hOffset) return;
    s->hOffset = x;
    UpdateScrollBars(h, s);
    RedrawList(h);
}

// A list without LBS_NOINTEGRALHEIGHT shows whole rows only.
void FitIntegralHeight(HWND h, ListState* s) {
    if (s->variable || s->combo || s->fixingSize || (Style(h) & LBS_NOINTEGRALHEIGHT)) return;
    int ch = Client(h).bottom;
    // A client of 100 with rows of 13 leaves 9 pixels over, so the window shrinks by 9 to show
    // seven whole rows. A client no taller than one row is left alone, as it would otherwise
    // shrink to nothing.
    int extra = ch % std::max(1, s->itemHeight);
    if (extra == 0 || ch <= s->itemHeight) return;
    RECT wr;
    GetWindowRect(h, &wr);
    s->fixingSize = true;
    SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The resize sends messages, and the list may be gone when it returns.
    if ((s = ListOf(h))) s->fixingSize = false;
}

LRESULT ListMessage(HWND h, ListState* s, UINT msg, WPARAM wp, LPARAM lp) {
    auto idx = static_cast<int>(static_cast<LONG_PTR>(wp));
    switch (msg) {
    case LB_ADDSTRING:
        return Insert(h, s, -1, lp);
    case LB_INSERTSTRING:
        // Unlike LB_ADDSTRING, this never sorts: a negative index is turned into the count here,
        // before Insert could take it as a request for sorted placement.
        return Insert(h, s, idx < 0 ? Count(s) : idx, lp);
    case LB_DELETESTRING:
        return Delete(h, s, idx);
    case LB_RESETCONTENT:
        Reset(h, s);
        return LB_OKAY;
    case LB_GETCOUNT:
        return Count(s);
    case LB_GETTEXT: {
        if (!Valid(s, idx) || !lp) return LB_ERR;
        const Item& it = s->items[static_cast<size_t>(idx)];
        if (!s->hasStrings) {
            // Without strings the caller receives the data value itself. With strings it receives
            // the text and its closing zero, so the buffer needs one byte more than LB_GETTEXTLEN
            // reports.
            std::memcpy(reinterpret_cast<void*>(lp), &it.data, sizeof it.data);
            return sizeof it.data;
        }
        std::memcpy(reinterpret_cast<char*>(lp), it.text.c_str(), it.text.size() + 1);
        return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN:
        if (!Valid(s, idx)) return LB_ERR;
        return s->hasStrings ? static_cast<LRESULT>(s->items[static_cast<size_t>(idx)].text.size())
                             : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_SETITEMDATA:
        if (idx == -1) {
            for (Item& it : s->items) it.data = static_cast<ULONG_PTR>(lp);
            return LB_OKAY;
        }
        if (!Valid(s, idx)) return LB_ERR;
        s->items[static_cast<size_t>(idx)].data = static_cast<ULONG_PTR>(lp);
        return LB_OKAY;
    case LB_GETITEMDATA:
        if (!Valid(s, idx)) return LB_ERR;
        return static_cast<LRESULT>(s->items[static_cast<size_t>(idx)].data);
    case LB_FINDSTRING:
        return Find(h, s, idx, lp, false);
    case LB_FINDSTRINGEXACT:
        return Find(h, s, idx, lp, true);
    case LB_SELECTSTRING: {
        int i = Find(h, s, idx, lp, false);
        if (i < 0) return LB_ERR;
        if (MultiSel(h)) {
            // A multiple-selection list adds the match to its selection and keeps the others. As
            // with the other selection messages, the owner gets no notification for a change made
            // by the program.
            s->items[static_cast<size_t>(i)].selected = true;
        } else {
            s->cur = i;
        }
        s->anchor = i;
        SetCaret(h, s, i);
        return i;
    }
    case LB_SETCURSEL:
        if (MultiSel(h)) return LB_ERR;
        if (!Valid(s, idx)) {
            // Index -1 is the way to clear the selection, yet it returns LB_ERR just like an
            // invalid index, which changes nothing.
            if (idx == -1 && s->cur != -1) {
                s->cur = -1;
                RedrawList(h);
            }
            return LB_ERR;
        }
        s->cur = s->anchor = idx;
        SetCaret(h, s, idx);
        return idx;
    case LB_GETCURSEL:
        // A list with several selected items has no single current one, so the caret's index is
        // returned instead.
        if (MultiSel(h)) return Count(s) ? s->caret : LB_ERR;
        return s->cur;
    case LB_SETSEL: {
        if (!MultiSel(h)) return LB_ERR;
        auto i = static_cast<int>(lp);
        // Index -1 means every item and leaves caret and anchor where they are; a single item
        // takes both with it.
        if (i == -1) {
            for (Item& it : s->items) it.selected = wp != 0;
        } else {
            if (!Valid(s, i)) return LB_ERR;
            s->items[static_cast<size_t>(i)].selected = wp != 0;
            s->anchor = s->caret = i;
        }
        RedrawList(h);
        return LB_OKAY;
    }
    case LB_GETSEL:
        if (!Valid(s, idx)) return LB_ERR;
        return IsSelected(h, s, idx) ? 1 : 0;
    case LB_GETSELCOUNT: {
        if (!MultiSel(h)) return LB_ERR;
        return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(h) || !lp) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lp);
        int n = 0;
        for (int i = 0; i < Count(s) && n < idx; ++i)
            if (s->items[static_cast<size_t>(i)].selected) out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!MultiSel(h)) return LB_ERR;
        int a, b;
        bool on;
        if (msg == LB_SELITEMRANGE) {
            a = LOWORD(static_cast<DWORD_PTR>(lp));
            b = HIWORD(static_cast<DWORD_PTR>(lp));
            on = wp != 0;
        } else {
            a = idx;
            b = static_cast<int>(lp);
            // The order of the two indexes carries the meaning here: first 2 and last 5 selects
            // items 2 to 5, while first 5 and last 2 deselects them.
            on = a <= b;
        }
        SelectRange(s, std::clamp(std::min(a, b), 0, Count(s) - 1), std::clamp(std::max(a, b), 0, Count(s) - 1), on,
                    false);
        RedrawList(h);
        return LB_OKAY;
    }
    case LB_SETANCHORINDEX:
        if (!Valid(s, idx)) return LB_ERR;
        s->anchor = idx;
        return LB_OKAY;
    case LB_GETANCHORINDEX:
        return Count(s) ? s->anchor : LB_ERR;
    case LB_SETCARETINDEX:
        if (!Valid(s, idx)) return LB_ERR;
        SetCaret(h, s, idx);
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return s->caret;
    case LB_SETTOPINDEX:
        // An empty list accepts index 0, which is the top it already has.
        if (!Valid(s, idx) && !(idx == 0 && Count(s) == 0)) return LB_ERR;
        SetTop(h, s, idx);
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETITEMHEIGHT: {
        int height = LOWORD(static_cast<DWORD_PTR>(lp));
        if (height > kMaxItemHeight) return LB_ERR;
        if (s->variable) {
            if (!Valid(s, idx)) return LB_ERR;
            s->items[static_cast<size_t>(idx)].height = height;
        } else {
            s->itemHeight = height;
            FitIntegralHeight(h, s);
        }
        s->top = std::clamp(s->top, 0, MaxTop(s, Client(h).bottom));
        UpdateScrollBars(h, s);
        RedrawList(h);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        if (s->variable) return Valid(s, idx) ? s->items[static_cast<size_t>(idx)].height : LB_ERR;
        return s->itemHeight;
    case LB_GETITEMRECT: {
        if (!Valid(s, idx) || !lp) return LB_ERR;
        RECT rc = Client(h);
        int y = ItemY(s, idx);
        *reinterpret_cast<RECT*>(lp) =
            RECT{-s->hOffset, y, std::max<int>(rc.right, s->hExtent) - s->hOffset, y + HeightOf(s, idx)};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        bool inside;
        int i = ItemAtPoint(h, s, lp, &inside);
        int y = GET_Y_LPARAM(lp);
        // ItemAtPoint gives the last item for a point under it, so the row is looked up again to
        // tell the two cases apart. The high word of the result is 1 for a point outside the
        // client or below the last item, and the low word still names the nearest item.
        bool below = i >= 0 && ItemAtY(s, std::max(0, y)) < 0;
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::max(i, 0)), (inside && !below) ? 0 : 1));
    }
    case LB_SETHORIZONTALEXTENT:
        s->hExtent = std::max(0, idx);
        // A smaller extent can leave the old offset beyond the new end, so it is brought back into
        // range before the bars are updated.
        s->hOffset = std::clamp(s->hOffset, 0, std::max(0, s->hExtent - static_cast<int>(Client(h).right)));
        UpdateScrollBars(h, s);
        RedrawList(h);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return s->hExtent;
    case LB_SETLOCALE: {
        DWORD old = s->locale;
        s->locale = static_cast<DWORD>(wp);
        return static_cast<LRESULT>(old);
    }
    case LB_GETLOCALE:
        return static_cast<LRESULT>(s->locale);
    case LB_INITSTORAGE:
        if (idx > 0) s->items.reserve(s->items.size() + static_cast<size_t>(idx));
        return static_cast<LRESULT>(s->items.capacity());
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool ofCombo) {
    ListState* s = ListOf(h);
    // Messages that arrive before WM_NCCREATE has made the state, or when there is none any more,
    // get the default handling, so the cases below can use s freely.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        s = CreateState<ListState>(h);
        s->ownerDraw = (cs->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
        s->variable = (cs->style & LBS_OWNERDRAWVARIABLE) != 0;
        // Ordinary lists hold strings; an owner-drawn one does so only with LBS_HASSTRINGS and
        // otherwise keeps the caller's value as item data.
        s->hasStrings = !s->ownerDraw || (cs->style & LBS_HASSTRINGS);
        s->vbar = (cs->style & WS_VSCROLL) != 0;
        s->hbar = (cs->style & WS_HSCROLL) != 0;
        // A combo box names itself in the creation parameter of its list.
        if (ofCombo) s->combo = static_cast<HWND>(cs->lpCreateParams);
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_CREATE:
        s->itemHeight = LineHeight(s->font);
        // A fixed owner-drawn list asks for its one row height here, before it has items, so index
        // and data are 0. Variable lists ask for each item in Insert.
        if (s->ownerDraw && !s->variable) s->itemHeight = Measure(h, s, 0, 0);
        if ((s = ListOf(h))) FitIntegralHeight(h, s);
        return 0;
    case WM_SIZE:
        FitIntegralHeight(h, s);
        if (!(s = ListOf(h))) return 0;
        // A taller client shows more rows and lowers the largest allowed top, so the old one may
        // now be too far down.
        s->top = std::clamp(s->top, 0, MaxTop(s, Client(h).bottom));
        UpdateScrollBars(h, s);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
        if (s->combo) return MA_NOACTIVATE;
        return DefWindowProc(h, msg, wp, lp);
    case WM_ERASEBKGND:
        // PaintList fills the whole client itself, so erasing first would only add flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintList(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        // An owner-drawn list keeps the height its owner gave, whatever the font.
        if (!s->ownerDraw) s->itemHeight = LineHeight(s->font);
        FitIntegralHeight(h, s);
        if ((s = ListOf(h))) UpdateScrollBars(h, s);
        if (LOWORD(lp)) RedrawList(h);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETREDRAW: {
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        if (wp && (s = ListOf(h))) UpdateScrollBars(h, s);
        return r;
    }
    case WM_ENABLE:
        RedrawList(h);
        return 0;
    case WM_SETFOCUS:
        s->focus = true;
        RedrawList(h);
        Notify(h, s, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        if (s->tracking && !s->combo) {
            // Cleared before the release, so that the drag is already over when WM_CAPTURECHANGED
            // arrives.
            s->tracking = false;
            ReleaseCapture();
        }
        RedrawList(h);
        if ((s = ListOf(h))) Notify(h, s, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (s->combo && s->dropped) {
            DroppedMouse(h, s, msg, lp);
            return 0;
        }
        if (msg == WM_MOUSEMOVE) {
            if (s->tracking) Drag(h, s, lp);
            return 0;
        }
        if (msg == WM_LBUTTONUP) {
            if (!s->tracking) return 0;
            // A release counts only after a press in this list. The change is then reported even
            // if the same item was clicked again, because the selection is not compared with the
            // earlier one.
            s->tracking = false;
            ReleaseCapture();
            if ((s = ListOf(h)) && Count(s)) {
                if (s->combo) {
                    ComboListSelectionMoved(s->combo);
                } else {
                    Notify(h, s, LBN_SELCHANGE);
                }
            }
            return 0;
        }
        Press(h, s, lp, wp);
        if (msg == WM_LBUTTONDBLCLK && (s = ListOf(h))) {
            if (s->combo) {
                ComboListDoubleClick(s->combo);
            } else {
                Notify(h, s, LBN_DBLCLK);
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // The list also gets this message's new owner, and taking the mouse again itself must not
        // end the press.
        if (reinterpret_cast<HWND>(lp) != h) {
            s->tracking = false;
            // Losing the mouse while dropped closes the list.
            if (s->combo && s->dropped && !s->keepCapture) ComboListDone(s->combo, false);
        }
        return 0;
    case WM_KEYDOWN:
        KeyDown(h, s, wp);
        return 0;
    case WM_CHAR:
        CharTyped(h, s, wp);
        return 0;
    case WM_MOUSEWHEEL: {
        int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
        // Three rows for each notch, or fewer in a small list so that no row is skipped unseen:
        // with two whole rows visible a notch moves by 1, with ten by 3. Turning the wheel up
        // gives positive notches and lowers the top.
        int rows = std::min(3, std::max(1, FullyVisibleFrom(s, s->top, Client(h).bottom) - 1));
        SetTop(h, s, s->top - notches * rows);
        return 0;
    }
    case WM_VSCROLL:
        return Scroll(h, s, LOWORD(wp));
    case WM_HSCROLL:
        HScroll(h, s, LOWORD(wp));
        return 0;
    case WM_NCDESTROY: {
        // Items still there are deleted with the window.
        if (!s->items.empty()) {
            std::vector<Item> gone = std::move(s->items);
            s->items.clear();
            // The items were moved out first, so the owner sees an empty list while it releases
            // the data.
            for (size_t i = 0; i < gone.size(); ++i) SendDeleteItem(h, s, static_cast<int>(i), gone[i].data);
        }
        return DefWindowProc(h, msg, wp, lp);
    }
    default:
        if (msg >= LB_ADDSTRING && msg <= LB_ITEMFROMPOINT) return ListMessage(h, s, msg, wp, lp);
        return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return ListProc(h, msg, wp, lp, false); }
LRESULT CALLBACK ComboListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return ListProc(h, msg, wp, lp, true); }

SystemClassRegistrar g_listBox({"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, nullptr});
SystemClassRegistrar g_comboList({"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0, IDC_ARROW, nullptr});

}  // namespace

// Changes which combo box the list reports to after creation; a window without list state is
// ignored.
void ListSetCombo(HWND list, HWND combo) {
    if (ListState* s = ListOf(list)) s->combo = combo;
}

// Starts or ends the dropped state. The dropped flag changes before the capture does, so
// WM_CAPTURECHANGED already sees the new state, and clearing tracking forgets a press from before.
// On closing, the mouse is released only if this list still holds it, so another window's capture
// is left alone.
void ListSetTracking(HWND list, bool dropped) {
    ListState* s = ListOf(list);
    if (!s) return;
    s->dropped = dropped;
    s->tracking = false;
    if (dropped) {
        SetCapture(list);
    } else if (GetCapture() == list) {
        s->keepCapture = true;
        ReleaseCapture();
        if ((s = ListOf(list))) s->keepCapture = false;
    }
}

}  // namespace winsys::ctl
