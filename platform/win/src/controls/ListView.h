// Inside the list view: the per-window state and the operations its sources
// share (ListViewModel.cpp: items, columns, states, sorting and the
// notifications that go with them; ListViewLayout.cpp: geometry, hit testing
// and scrolling; ListViewPaint.cpp: drawing and drag images;
// ListViewInput.cpp: mouse, keyboard and label editing; ListViewProc.cpp:
// the window procedure).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ListViewItems.h"
#include "win/commctrl.h"

namespace winsys::lv {

struct SubItem {
    std::string text;
    bool textCallback = false;
};

struct Item {
    std::string text;
    bool textCallback = false;
    int image = 0;
    LPARAM lParam = 0;
    UINT state = 0;
    int indent = 0;
    std::vector<SubItem> subs;  // sub-item c lives at subs[c - 1]
    POINT pos{0, 0};            // icon views: top-left of the item's cell, in view coordinates
    bool placed = false;        // pos was given or arranged
    int textWidth = -1;         // the label's text width, -1 until measured (kept labels only)

    // Becomes `fresh` in a place of the store an earlier item left, keeping
    // the room that item's sub-items took when `fresh` has none.
    void Reuse(Item&& fresh) {
        std::vector<SubItem> room = std::move(subs);
        *this = std::move(fresh);
        if (subs.empty()) {
            room.clear();
            subs = std::move(room);
        }
    }
};

// The key a sorted list compares first: the label's first sixteen bytes in
// case-blind order, the first byte the most significant, zeros after its end.
// Two keys that differ order their labels; equal ones leave it to the labels.
struct LabelKey {
    struct Key {
        std::uint64_t high = 0, low = 0;
    };
    static Key Of(const Item& it);
};

struct Column {
    int fmt = LVCFMT_LEFT;
    int width = 0;
    std::string text;
    int image = -1;
    int subItem = 0;
};

enum class View { Icon, Report, SmallIcon, List };

struct ListView {
    HWND hwnd = nullptr;
    HWND header = nullptr;
    DWORD style = 0;  // the window's style, kept up to date by WM_STYLECHANGED
    BlockList<Item, LabelKey> items;
    std::vector<Column> columns;
    DWORD exStyle = 0;
    HIMAGELIST normal = nullptr, small = nullptr, stateImages = nullptr;
    COLORREF bk, text, textBk;
    HFONT font = nullptr;
    HDC measure = nullptr;  // memory DC with the font selected, for text extents
    int textHeight = 0;
    UINT callbackMask = 0;
    int focus = -1;
    int mark = -1;  // the selection anchor
    bool hasFocus = false;
    // Scrolling: report rows and list columns by index, icon views by pixel.
    int top = 0;              // report: first row shown; list: first column shown
    int scrollX = 0;          // report: pixels; icon views: view x shown at client 0
    int scrollY = 0;          // icon views: view y shown at client 0
    int listColumnWidth = 0;  // list view: 0 until set, then fixed
    // List view: the widest row of the items measured so far. An insert
    // measures its label at once while the width is known; otherwise the
    // items wait (unmeasured) for the next time the width is asked for.
    int widest = 0;
    bool widestKnown = false;  // false: every row is looked at again
    bool unmeasured = false;   // items wait to be measured
    bool redrawOff = false;    // WM_SETREDRAW FALSE: no layout until it is switched on again
    int headerHeight = 0;      // report view: the header's height as last laid out
    // The client rectangle as last read: every change of it comes with
    // WM_NCCALCSIZE (and WM_WINDOWPOSCHANGED), which drop it.
    RECT client{0, 0, 0, 0};
    bool clientKnown = false;
    SIZE iconSpacing{0, 0};  // 0: the system's
    bool arrangeDirty = true;
    int layoutDepth = 0;        // guards scroll-bar updates that resize the client
    bool barsDirty = false;     // kUpdateBars is on its way
    std::uint64_t changes = 0;  // bumped whenever the item array changes
    // Label editing
    HWND edit = nullptr;
    WNDPROC editProc = nullptr;
    int editItem = -1;
    bool editEnding = false;
    int clickEditItem = -1;  // a click on the focused item starts an edit after the double-click time
    // Incremental search
    std::string search;
    DWORD searchTime = 0;
    bool dead = false;  // the window is gone; an operation still running winds down
    // Holds on the state for messages still running (see Hold), and whether
    // the window let go of it meanwhile: the last hold then deletes it.
    int holds = 0;
    bool released = false;
};

// A hold on a list view's state for the length of a message, so that a
// parent that destroys the control from inside a notification leaves a state
// that is still safe to read. Only the window's thread runs its messages and
// destroys it, so the count needs no atomic operations.
class Hold {
public:
    Hold() = default;
    explicit Hold(ListView* s) : s_(s) {
        if (s_) ++s_->holds;
    }
    Hold(Hold&& other) noexcept : s_(other.s_) { other.s_ = nullptr; }
    Hold& operator=(Hold&& other) noexcept {
        if (this != &other) {
            Let();
            s_ = other.s_;
            other.s_ = nullptr;
        }
        return *this;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { Let(); }
    ListView* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    void Let() {
        if (s_ && --s_->holds == 0 && s_->released) delete s_;
        s_ = nullptr;
    }
    ListView* s_ = nullptr;
};

constexpr UINT_PTR kEditTimer = 0x4C56;        // "LV"
constexpr UINT kUpdateBars = WM_USER + 0x7F0;  // posted to itself: bring the scroll bars up to date
constexpr int kTextMax = 260;                  // buffer offered to LVN_GETDISPINFO
constexpr int kLabelPad = 2;                   // text inside a label rectangle
constexpr int kCellPad = 6;                    // text inside a sub-item cell
constexpr int kIconGap = 2;                    // between images and the label

// The state of a list view window, and a hold on it (see Hold).
ListView* St(HWND h);
Hold Keep(HWND h);
inline DWORD Style(const ListView* s) { return s->style; }
inline View ViewOf(const ListView* s) {
    switch (Style(s) & LVS_TYPEMASK) {
    case LVS_REPORT:
        return View::Report;
    case LVS_SMALLICON:
        return View::SmallIcon;
    case LVS_LIST:
        return View::List;
    default:
        return View::Icon;
    }
}
inline bool IconView(View v) { return v == View::Icon || v == View::SmallIcon; }
inline int Count(const ListView* s) { return static_cast<int>(s->items.size()); }
inline bool Valid(const ListView* s, int i) { return i >= 0 && i < Count(s); }

// ---- ListViewModel.cpp ----
LRESULT NotifyList(ListView* s, UINT code, int item, int sub = 0, UINT newState = 0, UINT oldState = 0,
                   UINT changed = 0, POINT pt = POINT{0, 0});
LRESULT NotifyActivate(ListView* s, UINT code, int item, int sub, POINT pt, UINT keyFlags);
// The item's label or a sub-item's text, asking the parent for kept ones.
std::string ItemText(ListView* s, int i, int sub);
int ItemImage(ListView* s, int i);
UINT ItemState(ListView* s, int i, UINT mask);
// Changes an item's state bits with LVN_ITEMCHANGING / LVN_ITEMCHANGED;
// false when the parent refused. Focus and single selection stay exclusive.
bool SetState(ListView* s, int i, UINT state, UINT mask);
void SelectOnly(ListView* s, int i);  // i < 0: nothing selected
void SelectRange(ListView* s, int from, int to, bool keepOthers);
void SetFocusItem(ListView* s, int i);
int SelectedCount(const ListView* s);
int InsertItem(ListView* s, const LVITEMA* item);
bool DeleteItem(ListView* s, int i);
bool DeleteAllItems(ListView* s);
bool SetItem(ListView* s, const LVITEMA* item);
bool GetItem(ListView* s, LVITEMA* item);
int GetItemText(ListView* s, int i, LVITEMA* item);
bool SetItemText(ListView* s, int i, const LVITEMA* item);
int FindItem(ListView* s, int start, const LVFINDINFOA* info);
bool SortItems(ListView* s, PFNLVCOMPARE compare, LPARAM key);
void SortByText(ListView* s);  // for LVS_SORTASCENDING / LVS_SORTDESCENDING
int InsertColumn(ListView* s, int i, const LVCOLUMNA* col);
bool DeleteColumn(ListView* s, int i);
bool SetColumn(ListView* s, int i, const LVCOLUMNA* col);
bool GetColumn(ListView* s, int i, LVCOLUMNA* col);
bool SetColumnWidth(ListView* s, int i, int cx);
int ColumnWidth(ListView* s, int i);
std::vector<int> ColumnOrder(ListView* s);

// ---- ListViewLayout.cpp ----
int TextWidth(ListView* s, const std::string& text);
// The width of an item's label text: measured once for a kept label, asked
// again for one the parent keeps.
int LabelWidth(ListView* s, int i);
// The list view's widest row, kept as rows come and go: RowCame after an
// item is added or its label changed, RowLeaves before it goes or changes;
// ForgetWidest when what lies in front of every label changed.
void RowCame(ListView* s, int i);
void RowLeaves(ListView* s, int i);
void ForgetWidest(ListView* s);
void ResetMeasure(ListView* s);
int HeaderHeight(ListView* s);
int RowHeight(ListView* s);
SIZE SmallIconSize(ListView* s);
SIZE NormalIconSize(ListView* s);
SIZE StateIconSize(ListView* s);
SIZE IconCell(ListView* s);  // icon views: the grid cell
SIZE IconCellOf(ListView* s, View v);
RECT ClientArea(ListView* s);  // below the header in report view
int RowsPerPage(ListView* s, bool partial);
int ListRows(ListView* s);
int ListColumnWidth(ListView* s);
void EnsureArranged(ListView* s);
void Arrange(ListView* s, UINT code);
void PlaceNewItem(ListView* s, int i);
// Parts of an item in client coordinates; false for an item not laid out.
bool ItemRect(ListView* s, int i, int code, RECT* r);
bool ItemPartRects(ListView* s, int i, RECT* bounds, RECT* state, RECT* icon, RECT* label);
bool SubItemRect(ListView* s, int i, int sub, int code, RECT* r);
RECT LabelTextRect(ListView* s, int i, const RECT& label, const std::string& text);
int HitTest(ListView* s, LVHITTESTINFO* info, bool subItems);
int NextItem(ListView* s, int start, UINT flags);
void Relayout(ListView* s);  // header, scroll bars; after any change of size, items or view
void ClampScroll(ListView* s);
void InvalidateFrom(ListView* s, int i);  // item i and everything after it that shows
void UpdateScrollBars(ListView* s);
void ScrollTo(ListView* s, int top, int x, int y);
bool EnsureVisible(ListView* s, int i, bool partialOk);
void OnScroll(ListView* s, bool vertical, WORD code);
void OnWheel(ListView* s, int delta);
bool ScrollBy(ListView* s, int dx, int dy);
int TopIndex(ListView* s);
int CountPerPage(ListView* s);
void InvalidateItem(ListView* s, int i);

// ---- ListViewPaint.cpp ----
void Paint(ListView* s, HDC dc, const RECT& update);
HIMAGELIST CreateDragImage(ListView* s, int i, POINT* upperLeft);

// ---- ListViewInput.cpp ----
void OnButtonDown(ListView* s, int button, bool dbl, int x, int y, WPARAM keys);
void OnKeyDown(ListView* s, WPARAM vk, LPARAM lParam);
void OnChar(ListView* s, WPARAM ch);
void OnTimer(ListView* s, UINT_PTR id);
HWND EditLabel(ListView* s, int i);
void EndEdit(ListView* s, bool save);

}  // namespace winsys::lv
