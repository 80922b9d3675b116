// The list view's geometry: where each item and its parts lie in every view,
// hit testing, arrangement of icons, the header and the scroll bars.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "ControlKit.h"
#include "ListView.h"

namespace winsys::lv {

namespace {

// The measuring DC and the text height are made on first use and then kept, so a new font takes
// effect only once ResetMeasure has dropped the DC.
void EnsureMeasure(ListView* s) {
    if (s->measure) return;
    s->measure = CreateCompatibleDC(nullptr);
    SelectObject(s->measure, ctl::ControlFont(s->font));
    TEXTMETRIC tm{};
    GetTextMetrics(s->measure, &tm);
    s->textHeight = tm.tmHeight;
}

// A missing list, or one whose size can't be read, counts as 0 by 0. The layout code takes a zero
// width as "no such image" and leaves out its room and its gap.
SIZE ListSize(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list && ImageList_GetIconSize(list, &cx, &cy)) return SIZE{cx, cy};
    return SIZE{0, 0};
}

int Height(const RECT& r) { return r.bottom - r.top; }
int Width(const RECT& r) { return r.right - r.left; }

// A box is passed over only when both its width and its height are zero or less. A zero-width slot
// with a row's height still takes part, so a missing image in a list row stretches the bounds to
// the full row height.
RECT Union(const RECT& a, const RECT& b) {
    if (Width(a) <= 0 && Height(a) <= 0) return b;
    if (Width(b) <= 0 && Height(b) <= 0) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The rectangle is kept until clientKnown is cleared, so a change of window size shows here only
// after that. When the call fails the flag stays down, the result is an empty rectangle and the
// next call asks again.
RECT ClientRect(ListView* s) {
    if (!s->clientKnown) {
        s->client = RECT{0, 0, 0, 0};
        s->clientKnown = GetClientRect(s->hwnd, &s->client) != FALSE;
    }
    return s->client;
}

// The parts of one item, in client coordinates.
struct Parts {
    RECT bounds{}, state{}, icon{}, label{};
};

// The images in front of a label and the label itself, from a left edge:
// state image, indent, small icon, then the label up to `right`.
void FrontParts(ListView* s, int i, int left, int right, int top, int height, Parts* p) {
    SIZE st = StateIconSize(s), sm = SmallIconSize(s);
    const Item& it = s->items[static_cast<size_t>(i)];
    int x = left + 2;
    // A missing image still gets a zero-width rectangle where it would have begun. PtInRect can't
    // hit it, and the bounds built from the parts still start at the left edge.
    if (st.cx) {
        int y = top + (height - st.cy) / 2;
        p->state = RECT{x, y, x + st.cx, y + st.cy};
        x += st.cx;
    } else {
        p->state = RECT{x, top, x, top + height};
    }
    // With no state images, left 0, indent 1 and 16-pixel icons, x goes from 2 to 18, the icon
    // takes 18 to 34, and the label starts kIconGap further on. RowWidth and WidestRow add up the
    // same pieces and must change along with this.
    x += it.indent * sm.cx;
    if (sm.cx) {
        int y = top + (height - sm.cy) / 2;
        p->icon = RECT{x, y, x + sm.cx, y + sm.cy};
        x += sm.cx + kIconGap;
    } else {
        p->icon = RECT{x, top, x, top + height};
    }
    // When the images need more room than there is up to `right`, the label becomes zero pixels
    // wide at x instead of getting a negative width.
    p->label = RECT{x, top, std::max(x, right), top + height};
}

// RowHeight has already added the grid line's pixel in report view. Taking it off again centres
// the images in the part of the row above the line.
int ContentHeight(ListView* s) {
    int h = RowHeight(s);
    if (ViewOf(s) == View::Report && (s->exStyle & LVS_EX_GRIDLINES)) --h;  // the line below the row
    return h;
}

// The width of a column's display span and its left edge in client x.
bool ColumnSpan(ListView* s, int column, const std::vector<int>& order, int* left, int* right) {
    // Walks the columns as displayed, not as numbered. With scrollX 30, widths 100 and 50 for
    // columns 0 and 1, and order {1, 0}, column 1 spans -30 to 20 and column 0 spans 20 to 120.
    int x = -s->scrollX;
    for (int c : order) {
        // Entries of the order that name no existing column take up no width.
        if (c < 0 || static_cast<size_t>(c) >= s->columns.size()) continue;
        int w = s->columns[static_cast<size_t>(c)].width;
        if (c == column) {
            *left = x;
            *right = x + w;
            return true;
        }
        x += w;
    }
    return false;
}

int TotalWidth(ListView* s) {
    int w = 0;
    for (const Column& c : s->columns) w += c.width;
    return w;
}

// The label of an icon-view item: centred under the icon, wrapped on at most
// two lines unless it is the focused item of a focused control.
RECT IconLabel(ListView* s, int i, int cellLeft, int cellWidth, int top) {
    std::string text = ItemText(s, i, 0);
    EnsureMeasure(s);
    int limit = std::max(1, cellWidth - 2 * kLabelPad);
    RECT r{0, 0, limit, 0};
    // Without wrapping the label is one line of its full width, which may be wider than the cell.
    if (Style(s) & LVS_NOLABELWRAP) {
        r.right = TextWidth(s, text);
        r.bottom = s->textHeight;
    } else if (!text.empty()) {
        DrawText(s->measure, text.c_str(), static_cast<int>(text.size()), &r,
                 DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_EDITCONTROL);
        // The focused item's label keeps its full height, so its rectangle, and with it hit
        // testing and the view's bounds, changes as focus comes and goes.
        bool whole = Valid(s, i) && s->focus == i && s->hasFocus;
        if (!whole) r.bottom = std::min<LONG>(r.bottom, 2 * s->textHeight);
    } else {
        r.right = 0;
        r.bottom = s->textHeight;
    }
    int w = Width(r) + 2 * kLabelPad;
    // A label wider than its cell sticks out evenly on both sides: a 95-pixel label in a 75-pixel
    // cell starts 10 pixels left of the cell.
    int left = cellLeft + (cellWidth - w) / 2;
    return RECT{left, top, left + w, top + Height(r) + 2};
}

// An item's parts in every view; for icon views in view coordinates when
// `view` is set, else in client coordinates.
bool ItemParts(ListView* s, int i, Parts* p, bool view = false) {
    if (!Valid(s, i)) return false;
    EnsureArranged(s);
    // Arranging may measure labels, and a parent asked for their text can change the items
    // meanwhile, so the index is checked a second time before it is used.
    if (!Valid(s, i)) return false;
    switch (ViewOf(s)) {
    case View::Report: {
        int rowH = RowHeight(s);
        // Rows outside the page get coordinates too: with top 5 and rows 17 high, item 3 lies 34
        // pixels above the header's lower edge. Callers that care must check for themselves
        // whether the row shows.
        int y = HeaderHeight(s) + (i - s->top) * rowH;
        std::vector<int> order = ColumnOrder(s);
        int left = 0, right = 0;
        // Without a column 0 in the order, the item's parts start at the scrolled left edge with
        // no room for the label.
        if (!ColumnSpan(s, 0, order, &left, &right)) left = right = -s->scrollX;
        FrontParts(s, i, left, right, y, ContentHeight(s), p);
        p->bounds = RECT{-s->scrollX, y, -s->scrollX + TotalWidth(s), y + rowH};
        // The images can reach past a narrow first column. If it ends at 20 and the label would
        // start at 24, the label shrinks to nothing at 20, so it never lies over the next column.
        if (p->label.left > right) p->label.left = p->label.right = std::max<int>(left, right);
        return true;
    }
    case View::List: {
        int rows = ListRows(s), rowH = RowHeight(s), colW = ListColumnWidth(s);
        // In this view `top` counts columns, not rows. With 3 rows and top 1, item 7 is in column
        // 2, so it is drawn one column width from the left, in row 1.
        int left = (i / rows - s->top) * colW, y = (i % rows) * rowH;
        FrontParts(s, i, left, left + colW, y, rowH, p);
        int text = LabelWidth(s, i) + 2 * kLabelPad;
        p->label.right = std::min<LONG>(p->label.left + text, left + colW);
        p->bounds = Union(Union(p->state, p->icon), p->label);
        return true;
    }
    case View::SmallIcon: {
        const Item& it = s->items[static_cast<size_t>(i)];
        SIZE cell = IconCell(s);
        // Item positions are kept in view coordinates, so scrolling never changes them. With
        // `view` set the offset is left out, which lets ViewBounds give the limits that the scroll
        // position itself is clamped to.
        int dx = view ? 0 : -s->scrollX, dy = view ? 0 : -s->scrollY;
        int left = it.pos.x + dx, y = it.pos.y + dy;
        FrontParts(s, i, left, left + cell.cx, y, RowHeight(s), p);
        int text = LabelWidth(s, i) + 2 * kLabelPad;
        p->label.right = std::min<LONG>(p->label.left + text, left + cell.cx);
        p->bounds = Union(Union(p->state, p->icon), p->label);
        return true;
    }
    case View::Icon: {
        const Item& it = s->items[static_cast<size_t>(i)];
        SIZE cell = IconCell(s), icon = NormalIconSize(s), st = StateIconSize(s);
        int dx = view ? 0 : -s->scrollX, dy = view ? 0 : -s->scrollY;
        int left = it.pos.x + dx, top = it.pos.y + dy;
        int ix = left + (cell.cx - icon.cx) / 2, iy = top + 2;
        p->icon = RECT{ix, iy, ix + icon.cx, iy + icon.cy};
        // The state image stands to the left of the icon, with both lower edges in line. Without
        // state images an empty box goes into the bounds, and Union passes over it.
        p->state = RECT{ix - st.cx, iy + icon.cy - st.cy, ix, iy + icon.cy};
        p->label = IconLabel(s, i, left, cell.cx, iy + icon.cy + kIconGap);
        p->bounds = Union(Union(st.cx ? p->state : RECT{}, p->icon), p->label);
        return true;
    }
    }
    return false;
}

// The bounding box of every item in view coordinates, with the origin in it.
RECT ViewBounds(ListView* s) {
    RECT all{0, 0, 0, 0};
    for (int i = 0; i < Count(s); ++i) {
        Parts p;
        if (ItemParts(s, i, &p, true)) all = Union(all, p.bounds);
    }
    // Union threw away the empty starting box, so the origin is put back here: a single item from
    // 40 to 115 gives 0 to 115. Items at negative positions move the left or top edge below zero,
    // and scrolling can then go negative as well.
    all.left = std::min<LONG>(all.left, 0);
    all.top = std::min<LONG>(all.top, 0);
    return all;
}

int ListColumns(ListView* s) {
    int rows = ListRows(s);
    // Rounds up, so a partly filled last column counts: 10 items in 4 rows make 3 columns. An
    // empty list has none.
    return (Count(s) + rows - 1) / rows;
}

int VisibleListColumns(ListView* s) { return std::max(1, Width(ClientRect(s)) / std::max(1, ListColumnWidth(s))); }

}  // namespace

void ClampScroll(ListView* s) {
    RECT c = ClientArea(s);
    switch (ViewOf(s)) {
    case View::Report:
        // The last allowed top still fills the page: 100 items with 20 full rows allow 0 to 80. At
        // least one row is counted per page, so the last item can be reached even in a very low
        // window.
        s->top = std::clamp(s->top, 0, std::max(0, Count(s) - std::max(1, RowsPerPage(s, false))));
        s->scrollX = std::clamp(s->scrollX, 0, std::max(0, TotalWidth(s) - Width(c)));
        break;
    case View::List:
        s->top = std::clamp(s->top, 0, std::max(0, ListColumns(s) - VisibleListColumns(s)));
        s->scrollX = 0;
        break;
    default: {
        RECT v = ViewBounds(s);
        // The inner max keeps the upper limit from falling below the lower one when the content is
        // smaller than the client area, because std::clamp requires ordered limits.
        s->scrollX = std::clamp<int>(s->scrollX, v.left, std::max<int>(v.left, v.right - Width(c)));
        s->scrollY = std::clamp<int>(s->scrollY, v.top, std::max<int>(v.top, v.bottom - Height(c)));
        s->top = 0;
        break;
    }
    }
}

namespace {

void SetBar(HWND h, int bar, int minPos, int maxPos, int page, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = minPos;
    // The upper end of a scroll range is inclusive, so callers pass the count less one. For an
    // empty list that is -1, which is raised to the minimum here.
    si.nMax = std::max(minPos, maxPos);
    si.nPage = static_cast<UINT>(std::max(0, page));
    si.nPos = pos;
    SetScrollInfo(h, bar, &si, TRUE);
}

// The cell an icon-view item is arranged into: slot k of the grid.
POINT SlotPosition(ListView* s, int k) {
    SIZE cell = IconCell(s);
    RECT c = ClientRect(s);
    // Left alignment fills columns first, otherwise rows are filled first. With four cells to a
    // line, slot 6 is column 1, row 2 when aligned left, and column 2, row 1 when not. At least
    // one cell per line keeps the divisions valid.
    if (Style(s) & LVS_ALIGNLEFT) {
        int rows = std::max(1, Height(c) / std::max(1, static_cast<int>(cell.cy)));
        return POINT{(k / rows) * cell.cx, (k % rows) * cell.cy};
    }
    int cols = std::max(1, Width(c) / std::max(1, static_cast<int>(cell.cx)));
    return POINT{(k % cols) * cell.cx, (k / cols) * cell.cy};
}

}  // namespace

// ---------------------------------------------------------------- measures

int TextWidth(ListView* s, const std::string& text) {
    EnsureMeasure(s);
    if (text.empty()) return 0;
    SIZE sz{0, 0};
    GetTextExtentPoint32(s->measure, text.c_str(), static_cast<int>(text.size()), &sz);
    return sz.cx;
}

// A kept label is measured once and its width stored, with a negative value meaning not measured
// yet. Code that changes the text must put the width back to -1. Callback text is measured on each
// call, since the parent may answer differently.
int LabelWidth(ListView* s, int i) {
    Item& it = s->items[static_cast<size_t>(i)];
    if (it.textCallback) return TextWidth(s, ItemText(s, i, 0));
    if (it.textWidth < 0) it.textWidth = TextWidth(s, it.text);
    return it.textWidth;
}

namespace {

// A list-view row: the images in front of the label, then the label.
int RowWidth(ListView* s, int i) {
    SIZE st = StateIconSize(s), sm = SmallIconSize(s);
    int front = 2 + st.cx + s->items[static_cast<size_t>(i)].indent * sm.cx + (sm.cx ? sm.cx + kIconGap : 0);
    return front + 2 * kLabelPad + LabelWidth(s, i);
}

// Whether a row's width went into the widest: kept labels once measured,
// labels the parent keeps whenever they were looked at.
bool Counted(const Item& it) { return it.textCallback || it.textWidth >= 0; }

// The widest of the rows (of those not counted yet, when `uncounted`), in
// one walk of the items: the images in front of the labels are sized once.
int WidestRow(ListView* s, bool uncounted) {
    SIZE st = StateIconSize(s), sm = SmallIconSize(s);
    int front = 2 + st.cx + (sm.cx ? sm.cx + kIconGap : 0) + 2 * kLabelPad;
    int widest = 0;
    auto row = [&](int i) {
        const Item& it = s->items[static_cast<size_t>(i)];
        if (uncounted && Counted(it)) return;
        // The indent is copied before LabelWidth runs, because that call may ask the parent for
        // text and the parent may change the items, which would leave the reference dangling.
        int indent = it.indent;
        widest = std::max(widest, front + indent * sm.cx + LabelWidth(s, i));
    };
    // The items in display order lie wherever the store put them (a sorted
    // list's all over it): each is asked for from memory a few ahead of its
    // turn, so that the reads overlap.
    constexpr size_t kAhead = 16;
    std::vector<Item*> order;
    order.reserve(s->items.size());
    for (Item& it : s->items) order.push_back(&it);
    // The pointers in `order` hold only while the items are unchanged. The change counter is
    // compared before each row, and once it moves the second loop carries on by index without
    // touching them.
    std::uint64_t before = s->changes;
    int i = 0;
    for (; i < static_cast<int>(order.size()) && s->changes == before; ++i) {
        if (static_cast<size_t>(i) + kAhead < order.size()) __builtin_prefetch(order[static_cast<size_t>(i) + kAhead]);
        row(i);
    }
    // A parent that changed the items while asked for a label: the rest by position.
    for (; i < Count(s); ++i) row(i);
    return widest;
}

}  // namespace

// When the widest row is up to date in list view, a new row costs one measurement: with a widest
// of 80, a row of 95 raises it to 95. Otherwise only a flag is set, which keeps adding many items
// cheap.
void RowCame(ListView* s, int i) {
    const Item& it = s->items[static_cast<size_t>(i)];
    // While others wait (or in the other views, which need no widest row), the label waits too;
    // with redraw off it waits for the paint, so that rows gone by then are never measured.
    if (!s->widestKnown || s->unmeasured || s->redrawOff || it.textCallback || ViewOf(s) != View::List) {
        s->unmeasured = true;
        return;
    }
    s->widest = std::max(s->widest, RowWidth(s, i));
}

// Must run while the item is still at index i. If the widest is 120, taking out a row of 90
// changes nothing, but taking out one of 120 means the next widest is unknown and ListColumnWidth
// has to walk the rows again.
void RowLeaves(ListView* s, int i) {
    const Item& it = s->items[static_cast<size_t>(i)];
    // A row that was never counted can't have set the widest, so its going can't lower it.
    if (!s->widestKnown || !Counted(it)) return;
    // A label the parent keeps may have changed since it was measured.
    if (it.textCallback || RowWidth(s, i) >= s->widest) s->widestKnown = false;
}

void ForgetWidest(ListView* s) { s->widestKnown = false; }

// Widths stored under the old font are no longer right, so every item goes back to unmeasured and
// the widest row is forgotten along with the DC. The new DC takes up the control's present font at
// once.
void ResetMeasure(ListView* s) {
    if (s->measure) DeleteDC(s->measure);
    s->measure = nullptr;
    for (Item& it : s->items) it.textWidth = -1;
    ForgetWidest(s);
    EnsureMeasure(s);
}

// Gives 0 wherever no header shows, so callers can add or subtract it without checking the view.
// The height itself is the one Relayout last got from the header control.
int HeaderHeight(ListView* s) {
    if (ViewOf(s) != View::Report || (Style(s) & LVS_NOCOLUMNHEADER)) return 0;
    return s->headerHeight;
}

int RowHeight(ListView* s) {
    EnsureMeasure(s);
    SIZE sm = SmallIconSize(s), st = StateIconSize(s);
    // Text 13 high and icons 16 high give a row of 16, or 17 with grid lines. The three added
    // pixels also keep the height above zero, which the code that divides by it needs.
    int h = std::max({s->textHeight + 3, static_cast<int>(sm.cy), static_cast<int>(st.cy)});
    if (ViewOf(s) == View::Report && (s->exStyle & LVS_EX_GRIDLINES)) ++h;
    return h;
}

SIZE SmallIconSize(ListView* s) { return ListSize(s->small); }
SIZE NormalIconSize(ListView* s) { return ListSize(s->normal); }
SIZE StateIconSize(ListView* s) { return ListSize(s->stateImages); }

SIZE IconCell(ListView* s) { return IconCellOf(s, ViewOf(s)); }

SIZE IconCellOf(ListView* s, View v) {
    if (v == View::SmallIcon) {
        SIZE spacing = s->iconSpacing;
        // Without a spacing set by hand, a small-icon cell is as wide as a list column, so asking
        // for the cell may measure every label.
        int cx = spacing.cx > 0 ? spacing.cx : ListColumnWidth(s);
        return SIZE{std::max(1, cx), RowHeight(s)};
    }
    EnsureMeasure(s);
    SIZE icon = NormalIconSize(s);
    int cx = s->iconSpacing.cx > 0 ? s->iconSpacing.cx : std::max<int>(GetSystemMetrics(SM_CXICONSPACING), icon.cx + 8);
    // The default height leaves room for two label lines: a 48-pixel icon with text 13 high needs
    // 48 + 26 + 10 = 84, used if it exceeds the system's spacing.
    int cy = s->iconSpacing.cy > 0
                 ? s->iconSpacing.cy
                 : std::max<int>(GetSystemMetrics(SM_CYICONSPACING), icon.cy + 2 * s->textHeight + 10);
    return SIZE{cx, cy};
}

RECT ClientArea(ListView* s) {
    RECT c = ClientRect(s);
    // In a window lower than its header the area shrinks to zero height, not below, so the page
    // sizes never turn negative.
    c.top = std::min<LONG>(c.bottom, c.top + HeaderHeight(s));
    return c;
}

int RowsPerPage(ListView* s, bool partial) {
    int rowH = RowHeight(s);
    int h = Height(ClientArea(s));
    // With 100 pixels and rows of 17, five rows fit in full and six show at least in part.
    return partial ? (h + rowH - 1) / rowH : h / rowH;
}

// At least one row, since this number is used as a divisor throughout the list view's layout.
int ListRows(ListView* s) { return std::max(1, Height(ClientRect(s)) / RowHeight(s)); }

int ListColumnWidth(ListView* s) {
    // A width set explicitly wins, and then no label is measured for it.
    if (s->listColumnWidth > 0) return s->listColumnWidth;
    // The flags drop first: a parent's answer that changes a label while
    // the rows are looked at raises them again.
    if (!s->widestKnown) {
        s->widestKnown = true;
        s->unmeasured = false;
        s->widest = WidestRow(s, false);
    } else if (s->unmeasured) {
        s->unmeasured = false;
        s->widest = std::max(s->widest, WidestRow(s, true));
    }
    return std::max(s->widest + kIconGap, 1);
}

// ---------------------------------------------------------------- arrangement

void Arrange(ListView* s, UINT) {
    if (!IconView(ViewOf(s))) return;
    for (int i = 0; i < Count(s); ++i) {
        // Item i goes to slot i whatever its earlier place, so positions the items had before are
        // lost.
        s->items[static_cast<size_t>(i)].pos = SlotPosition(s, i);
        s->items[static_cast<size_t>(i)].placed = true;
    }
    s->arrangeDirty = false;
    InvalidateRect(s->hwnd, nullptr, TRUE);
}

void PlaceNewItem(ListView* s, int i) {
    if (!Valid(s, i)) return;
    std::set<std::pair<LONG, LONG>> taken;
    for (const Item& it : s->items)
        if (it.placed) taken.insert({it.pos.x, it.pos.y});
    // Cells are matched by exact position, so an item standing off the grid blocks no cell. With
    // slots 0, 1 and 3 taken the item gets slot 2. The search ends because slots are distinct and
    // only finitely many are taken.
    for (int k = 0;; ++k) {
        POINT p = SlotPosition(s, k);
        if (!taken.count({p.x, p.y})) {
            s->items[static_cast<size_t>(i)].pos = p;
            s->items[static_cast<size_t>(i)].placed = true;
            return;
        }
    }
}

void EnsureArranged(ListView* s) {
    if (!s->arrangeDirty || !IconView(ViewOf(s))) return;
    // Cleared before the work starts: measuring for the cell size can lead back into ItemParts,
    // and that nested call must find nothing left to arrange.
    s->arrangeDirty = false;
    if (Style(s) & LVS_AUTOARRANGE) {
        Arrange(s, LVA_DEFAULT);
        return;
    }
    // Items without a place take the first free cells, in index order.
    std::set<std::pair<LONG, LONG>> taken;
    for (const Item& it : s->items)
        if (it.placed) taken.insert({it.pos.x, it.pos.y});
    // k only moves forward, because each slot before it is already taken. If slot 1 is occupied,
    // two items without a place get slots 0 and 2.
    int k = 0;
    for (Item& it : s->items) {
        if (it.placed) continue;
        POINT p = SlotPosition(s, k);
        while (taken.count({p.x, p.y})) p = SlotPosition(s, ++k);
        it.pos = p;
        it.placed = true;
        taken.insert({p.x, p.y});
    }
}

// ---------------------------------------------------------------- item rectangles

bool ItemRect(ListView* s, int i, int code, RECT* r) {
    Parts p;
    if (!r || !ItemParts(s, i, &p)) return false;
    switch (code) {
    case LVIR_BOUNDS:
        *r = p.bounds;
        return true;
    case LVIR_ICON:
        *r = p.icon;
        return true;
    case LVIR_LABEL:
        *r = p.label;
        return true;
    // With full-row selection in report view this is the whole row. Otherwise it covers icon and
    // label and leaves the state image out.
    case LVIR_SELECTBOUNDS:
        *r = ViewOf(s) == View::Report && (s->exStyle & LVS_EX_FULLROWSELECT) ? p.bounds : Union(p.icon, p.label);
        return true;
    default:
        return false;
    }
}

// All four outputs must be given. They come from one layout pass, so they agree with each other,
// and they stay untouched when the index is not valid.
bool ItemPartRects(ListView* s, int i, RECT* bounds, RECT* state, RECT* icon, RECT* label) {
    Parts p;
    if (!ItemParts(s, i, &p)) return false;
    *bounds = p.bounds;
    *state = p.state;
    *icon = p.icon;
    *label = p.label;
    return true;
}

bool SubItemRect(ListView* s, int i, int sub, int code, RECT* r) {
    if (!r || ViewOf(s) != View::Report || sub < 0 || !Valid(s, i)) return false;
    if (sub == 0) {
        // As on the original platform, the first column's bounds are the whole row.
        return ItemRect(s, i, code, r);
    }
    if (static_cast<size_t>(sub) >= s->columns.size()) return false;
    int left = 0, right = 0;
    if (!ColumnSpan(s, sub, ColumnOrder(s), &left, &right)) return false;
    Parts p;
    // Only the row's top and bottom are taken from the item; left and right come from the column's
    // span.
    ItemParts(s, i, &p);
    switch (code) {
    case LVIR_BOUNDS:
    case LVIR_LABEL:
    case LVIR_SELECTBOUNDS:
        *r = RECT{left, p.bounds.top, right, p.bounds.bottom};
        return true;
    // Columns after the first have no icon here, so the answer is a zero-width box at the column's
    // left edge, with success reported.
    case LVIR_ICON:
        *r = RECT{left, p.bounds.top, left, p.bounds.bottom};
        return true;
    default:
        return false;
    }
}

RECT LabelTextRect(ListView* s, int, const RECT& label, const std::string& text) {
    // An icon label is already fitted to its text. In the other views the rectangle may be as wide
    // as the column, so it is cut to the text and never extended.
    if (ViewOf(s) == View::Icon) return label;
    RECT r = label;
    r.right = std::min<LONG>(label.right, label.left + TextWidth(s, text) + 2 * kLabelPad);
    return r;
}

// ---------------------------------------------------------------- hit testing

int HitTest(ListView* s, LVHITTESTINFO* info, bool subItems) {
    if (!info) return -1;
    info->flags = 0;
    info->iItem = -1;
    info->iSubItem = 0;
    RECT c = ClientRect(s);
    POINT pt = info->pt;
    if (pt.y < c.top) info->flags |= LVHT_ABOVE;
    if (pt.y >= c.bottom) info->flags |= LVHT_BELOW;
    if (pt.x < c.left) info->flags |= LVHT_TOLEFT;
    if (pt.x >= c.right) info->flags |= LVHT_TORIGHT;
    // A point outside the client area reports only the directions it lies in, two of them at a
    // corner, and no item.
    if (info->flags) return -1;
    auto partsFlags = [&](const Parts& p) -> UINT {
        if (PtInRect(&p.state, pt)) return LVHT_ONITEMSTATEICON;
        if (PtInRect(&p.icon, pt)) return LVHT_ONITEMICON;
        if (PtInRect(&p.label, pt)) return LVHT_ONITEMLABEL;
        return 0;
    };
    int hit = -1;
    UINT flags = 0;
    switch (ViewOf(s)) {
    case View::Report: {
        if (pt.y < HeaderHeight(s)) break;
        // With top 10, a header of 20 and rows of 17, y = 60 is 40 pixels into the rows and gives
        // item 12. Below the last item the index is not valid, so ItemParts fails and the point
        // counts as nowhere.
        int i = s->top + (pt.y - HeaderHeight(s)) / RowHeight(s);
        Parts p;
        if (!ItemParts(s, i, &p)) break;
        std::vector<int> order = ColumnOrder(s);
        int column = -1;
        for (int col : order) {
            int left = 0, right = 0;
            // The right edge is exclusive, so a pixel on a border belongs to the column on its
            // right, and a column of zero width is never hit.
            if (ColumnSpan(s, col, order, &left, &right) && pt.x >= left && pt.x < right) column = col;
        }
        if (subItems) {
            if (column < 0) break;
            info->iSubItem = column;
            hit = i;
            flags = column == 0 ? partsFlags(p) : LVHT_ONITEMLABEL;
            // When subitems are asked for, any spot within a column counts as a hit, even the
            // blank part of the first column.
            if (!flags) flags = LVHT_ONITEMLABEL;
            break;
        }
        flags = column == 0 ? partsFlags(p) : 0;
        // Without subitems, blank space and the other columns hit the item only under full-row
        // selection.
        if (!flags && (s->exStyle & LVS_EX_FULLROWSELECT) && PtInRect(&p.bounds, pt)) flags = LVHT_ONITEMLABEL;
        if (flags) hit = i;
        break;
    }
    case View::List: {
        int rows = ListRows(s), colW = ListColumnWidth(s);
        int row = pt.y / RowHeight(s);
        // The strip under the last full row belongs to no item; without this check it would give
        // the first item of the next column.
        if (row >= rows) break;
        // With columns 100 wide, top 1 and 5 rows, a point at x = 250 in row 2 gives (2 + 1) * 5 +
        // 2 = 17.
        int i = (pt.x / colW + s->top) * rows + row;
        Parts p;
        if (!ItemParts(s, i, &p)) break;
        flags = partsFlags(p);
        if (flags) hit = i;
        break;
    }
    default:
        // Later items lie on top of earlier ones.
        for (int i = Count(s) - 1; i >= 0; --i) {
            Parts p;
            if (!ItemParts(s, i, &p)) continue;
            UINT f = partsFlags(p);
            if (f) {
                hit = i;
                flags = f;
                break;
            }
        }
        break;
    }
    if (hit < 0) {
        info->flags = LVHT_NOWHERE;
        if (subItems) info->iSubItem = 0;
        return -1;
    }
    info->flags = flags;
    info->iItem = hit;
    return hit;
}

// ---------------------------------------------------------------- neighbours

namespace {

// The item nearest to `from` in a direction, in an icon view.
int Nearest(ListView* s, int from, UINT direction) {
    Parts p;
    if (!ItemParts(s, from, &p)) return -1;
    long long cx = (p.bounds.left + p.bounds.right) / 2, cy = (p.bounds.top + p.bounds.bottom) / 2;
    int best = -1;
    long long bestScore = LLONG_MAX;
    for (int j = 0; j < Count(s); ++j) {
        Parts q;
        if (j == from || !ItemParts(s, j, &q)) continue;
        long long dx = (q.bounds.left + q.bounds.right) / 2 - cx, dy = (q.bounds.top + q.bounds.bottom) / 2 - cy;
        long long along = 0, across = 0;
        switch (direction) {
        case LVNI_ABOVE:
            along = -dy, across = dx;
            break;
        case LVNI_BELOW:
            along = dy, across = dx;
            break;
        case LVNI_TOLEFT:
            along = -dx, across = dy;
            break;
        default:
            along = dx, across = dy;
            break;
        }
        // Only items whose centre lies strictly further in the wanted direction are considered.
        if (along <= 0) continue;
        // A sideways offset weighs double: an item 100 straight below scores 10000 and beats one
        // 60 below and 50 aside, at 3600 + 10000. On equal scores the lower index stays.
        long long score = along * along + 4 * across * across;
        if (score < bestScore) {
            bestScore = score;
            best = j;
        }
    }
    return best;
}

int Step(ListView* s, int i, UINT direction) {
    switch (ViewOf(s)) {
    case View::Report:
        // Stepping up from row 0 gives -1, which NextItem takes as the end. Leaving the first list
        // column to the left likewise gives a negative index.
        if (direction == LVNI_ABOVE) return i - 1;
        if (direction == LVNI_BELOW) return i + 1 < Count(s) ? i + 1 : -1;
        return -1;
    case View::List: {
        int rows = ListRows(s);
        // Up and down stay within one column here; they don't run on into the neighbouring one.
        if (direction == LVNI_ABOVE) return i % rows ? i - 1 : -1;
        if (direction == LVNI_BELOW) return i % rows != rows - 1 && i + 1 < Count(s) ? i + 1 : -1;
        if (direction == LVNI_TOLEFT) return i - rows;
        return i + rows < Count(s) ? i + rows : -1;
    }
    default:
        return Nearest(s, i, direction);
    }
}

}  // namespace

int NextItem(ListView* s, int start, UINT flags) {
    UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    UINT direction = flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
    // With no state bits wanted each item matches; with several, an item must have all of them.
    auto matches = [&](int i) { return (ItemState(s, i, want) & want) == want; };
    if (!direction) {
        // The start item itself is left out, and any negative start searches from the first item.
        for (int i = start < 0 ? 0 : start + 1; i < Count(s); ++i)
            if (matches(i)) return i;
        return -1;
    }
    if (!Valid(s, start)) return -1;
    // Steps that came round to an item already visited would go on forever; the set ends the walk
    // there.
    std::set<int> seen;
    for (int i = Step(s, start, direction); Valid(s, i) && seen.insert(i).second; i = Step(s, i, direction))
        if (matches(i)) return i;
    return -1;
}

// ---------------------------------------------------------------- header and scroll bars

void UpdateScrollBars(ListView* s) {
    // Showing or hiding a bar resizes the client area and can bring the control back here while it
    // is still at work. The depth count lets three calls nest and turns away any deeper one.
    if (s->layoutDepth > 2 || s->dead) return;
    s->barsDirty = false;
    ++s->layoutDepth;
    HWND h = s->hwnd;
    if (Style(s) & LVS_NOSCROLL) {
        ShowScrollBar(h, SB_BOTH, FALSE);
        --s->layoutDepth;
        return;
    }
    // A bar that comes or goes changes the client area, and with it the
    // other bar's page: set both again until the area stays.
    for (int round = 0; round < 3; ++round) {
        RECT before = ClientRect(s);
        ClampScroll(s);
        RECT c = ClientArea(s);
        switch (ViewOf(s)) {
        case View::Report:
            SetBar(h, SB_VERT, 0, Count(s) - 1, RowsPerPage(s, false), s->top);
            SetBar(h, SB_HORZ, 0, TotalWidth(s) - 1, Width(c), s->scrollX);
            break;
        case View::List:
            // An empty range hides the vertical bar, as the list view scrolls only sideways.
            SetBar(h, SB_VERT, 0, 0, 0, 0);
            SetBar(h, SB_HORZ, 0, ListColumns(s) - 1, VisibleListColumns(s), s->top);
            break;
        default: {
            RECT v = ViewBounds(s);
            SetBar(h, SB_HORZ, v.left, v.right - 1, Width(c), s->scrollX);
            SetBar(h, SB_VERT, v.top, v.bottom - 1, Height(c), s->scrollY);
            break;
        }
        }
        RECT after = ClientRect(s);
        // ClientRect answers from its kept copy, so this sees a change only if clientKnown was
        // cleared while the bars were being set.
        if (EqualRect(&before, &after)) break;
    }
    --s->layoutDepth;
}

void Relayout(ListView* s) {
    if (s->dead || !IsWindow(s->hwnd)) return;
    EnsureMeasure(s);
    // Icons need their places before the scroll position is clamped, since its limits come from
    // where the items lie.
    EnsureArranged(s);
    if (s->header) {
        bool show = ViewOf(s) == View::Report && !(Style(s) & LVS_NOCOLUMNHEADER);
        if (show) {
            RECT c = ClientRect(s);
            // The left edge moves with the horizontal scroll so that header and columns stay in
            // line, while the right edge stays at the client's.
            RECT area{-s->scrollX, 0, c.right, c.bottom};
            WINDOWPOS wp{};
            HDLAYOUT layout{&area, &wp};
            SendMessage(s->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
            // Must be stored before ClampScroll below, because the rows per page depend on the
            // height left under the header.
            s->headerHeight = wp.cy;
            SetWindowPos(s->header, nullptr, wp.x, wp.y, wp.cx, wp.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else if (IsWindowVisible(s->header)) {
            ShowWindow(s->header, SW_HIDE);
        }
    }
    ClampScroll(s);
    UpdateScrollBars(s);
}

void ScrollTo(ListView* s, int top, int x, int y) {
    int oldTop = s->top, oldX = s->scrollX, oldY = s->scrollY;
    s->top = top;
    s->scrollX = x;
    s->scrollY = y;
    // Clamping comes before the comparison, so scrolling past either end counts as no move: an
    // edit in progress goes on and nothing is repainted. `top` is in rows in report view and in
    // columns in list view.
    ClampScroll(s);
    if (s->top == oldTop && s->scrollX == oldX && s->scrollY == oldY) return;
    EndEdit(s, true);
    Relayout(s);
    InvalidateRect(s->hwnd, nullptr, TRUE);
}

bool ScrollBy(ListView* s, int dx, int dy) {
    switch (ViewOf(s)) {
    case View::Report: {
        int rowH = RowHeight(s);
        int rows = dy / rowH;
        // A distance under one row still moves by one: with rows of 17, 40 pixels give two rows, 5
        // give one and -5 give one up. The horizontal part is taken in pixels.
        if (dy && !rows) rows = dy > 0 ? 1 : -1;
        ScrollTo(s, s->top + rows, s->scrollX + dx, 0);
        return true;
    }
    case View::List: {
        int colW = ListColumnWidth(s);
        int cols = dx / colW;
        if (dx && !cols) cols = dx > 0 ? 1 : -1;
        ScrollTo(s, s->top + cols, 0, 0);
        return true;
    }
    default:
        ScrollTo(s, 0, s->scrollX + dx, s->scrollY + dy);
        return true;
    }
}

void OnScroll(ListView* s, bool vertical, WORD code) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    // The thumb position is read from the bar itself, because the scroll message carries only 16
    // bits of it.
    GetScrollInfo(s->hwnd, vertical ? SB_VERT : SB_HORZ, &si);
    View v = ViewOf(s);
    RECT c = ClientArea(s);
    int pos = 0, line = 1, page = 1, lo = 0, hi = 0;
    if (v == View::Report && vertical) {
        pos = s->top;
        page = std::max(1, RowsPerPage(s, false));
        // The limits need not be exact, nor the steps below checked against them, since ScrollTo
        // clamps whatever position comes out.
        hi = Count(s);
    } else if (v == View::List) {
        if (vertical) return;
        pos = s->top;
        page = VisibleListColumns(s);
        hi = ListColumns(s);
    } else if (v == View::Report) {
        pos = s->scrollX;
        line = 8;
        page = std::max(1, Width(c));
        hi = TotalWidth(s);
    } else {
        RECT b = ViewBounds(s);
        pos = vertical ? s->scrollY : s->scrollX;
        line = 16;
        page = std::max(1, vertical ? Height(c) : Width(c));
        lo = vertical ? b.top : b.left;
        hi = vertical ? b.bottom : b.right;
    }
    switch (code) {
    case SB_LINEUP:
        pos -= line;
        break;
    case SB_LINEDOWN:
        pos += line;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = si.nTrackPos;
        break;
    case SB_TOP:
        pos = lo;
        break;
    case SB_BOTTOM:
        pos = hi;
        break;
    default:
        // Other codes, such as the one that ends a scroll, move nothing.
        return;
    }
    if (v == View::Report && vertical) {
        ScrollTo(s, pos, s->scrollX, 0);
    } else if (v == View::List) {
        ScrollTo(s, pos, 0, 0);
    } else if (v == View::Report) {
        ScrollTo(s, s->top, pos, 0);
    } else {
        ScrollTo(s, 0, vertical ? s->scrollX : pos, vertical ? pos : s->scrollY);
    }
}

void OnWheel(ListView* s, int delta) {
    int notches = delta / WHEEL_DELTA;
    if (!notches) return;
    switch (ViewOf(s)) {
    case View::Report:
        // A positive delta scrolls towards the start: 240 is two notches and moves six rows up.
        // List view moves one column per notch, the icon views 48 pixels.
        ScrollTo(s, s->top - 3 * notches, s->scrollX, 0);
        break;
    case View::List:
        ScrollTo(s, s->top - notches, 0, 0);
        break;
    default:
        ScrollTo(s, 0, s->scrollX, s->scrollY - 3 * notches * 16);
        break;
    }
}

bool EnsureVisible(ListView* s, int i, bool partialOk) {
    if (!Valid(s, i)) return false;
    switch (ViewOf(s)) {
    case View::Report: {
        // With 100 pixels and rows of 17, full is 5 and partial is 6, so the sixth row is accepted
        // as it stands only when `partialOk` is set.
        int full = std::max(1, RowsPerPage(s, false)), partial = RowsPerPage(s, true);
        int top = s->top;
        if (i < top) {
            top = i;
        } else if (i >= top + full && !(partialOk && i < top + partial)) {
            // Scrolls just far enough to make the item the last full row: item 30 with 10 full
            // rows gives top 21.
            top = i - full + 1;
        }
        ScrollTo(s, top, s->scrollX, 0);
        return true;
    }
    case View::List: {
        int column = i / ListRows(s), visible = VisibleListColumns(s);
        int top = s->top;
        if (column < top) {
            top = column;
        } else if (column >= top + visible) {
            top = column - visible + 1;
        }
        ScrollTo(s, top, 0, 0);
        return true;
    }
    default: {
        Parts p;
        // Taken in view coordinates, as the scroll position is, so the two can be compared
        // directly.
        if (!ItemParts(s, i, &p, true)) return false;
        RECT c = ClientArea(s);
        int x = s->scrollX, y = s->scrollY;
        if (p.bounds.left < x) x = p.bounds.left;
        // From scroll 0 in a client 200 wide, an item from 150 to 250 gives x = 50. This check
        // follows the one for the left edge, so an item wider than the client ends up with its
        // right edge in view.
        if (p.bounds.right > x + Width(c)) x = p.bounds.right - Width(c);
        if (p.bounds.top < y) y = p.bounds.top;
        if (p.bounds.bottom > y + Height(c)) y = p.bounds.bottom - Height(c);
        ScrollTo(s, 0, x, y);
        return true;
    }
    }
    return false;
}

int TopIndex(ListView* s) {
    switch (ViewOf(s)) {
    case View::Report:
        return Count(s) ? s->top : 0;
    case View::List:
        // `top` is a column here, so it is multiplied by the rows, and the result is kept within
        // the items.
        return Count(s) ? std::min(Count(s) - 1, s->top * ListRows(s)) : 0;
    default:
        return 0;
    }
}

int CountPerPage(ListView* s) {
    switch (ViewOf(s)) {
    case View::Report:
        return RowsPerPage(s, false);
    case View::List:
        return VisibleListColumns(s) * ListRows(s);
    default:
        return Count(s);
    }
}

void InvalidateFrom(ListView* s, int i) {
    if (s->dead) return;
    RECT c = ClientRect(s);
    if (ViewOf(s) == View::Report) {
        int row = i - s->top;
        if (row > Height(c) || row > RowsPerPage(s, true)) return;  // below what shows (rows are a pixel high at least)
        // Rows from i down to the bottom are repainted, as all of them may have moved. For the top
        // row or an item above the page the whole client area is.
        if (row > 0) c.top = HeaderHeight(s) + row * RowHeight(s);
    }
    InvalidateRect(s->hwnd, &c, TRUE);
}

void InvalidateItem(ListView* s, int i) {
    if (s->dead || s->redrawOff || !Valid(s, i)) return;
    switch (ViewOf(s)) {
    case View::Report: {
        // A row that does not show needs nothing: rows are a pixel high at
        // least, so one further down than the client is high never shows.
        int row = i - s->top;
        if (row < 0 || row > Height(ClientRect(s)) || row > RowsPerPage(s, true)) return;
        RECT c = ClientRect(s);
        int rowH = RowHeight(s);
        // The strip runs across the whole client width, so the horizontal scroll position doesn't
        // matter.
        RECT r{c.left, HeaderHeight(s) + row * rowH, c.right, HeaderHeight(s) + (row + 1) * rowH};
        InvalidateRect(s->hwnd, &r, TRUE);
        return;
    }
    case View::List: {
        RECT r{};
        if (ItemRect(s, i, LVIR_BOUNDS, &r)) InvalidateRect(s->hwnd, &r, TRUE);
        return;
    }
    default:
        // Only the item's present box could be computed here, and an icon label's height varies
        // with focus, so the whole client area is repainted to cover the old box as well.
        InvalidateRect(s->hwnd, nullptr, TRUE);
        return;
    }
}

}  // namespace winsys::lv
