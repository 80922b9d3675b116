// Tree view rows on show: metrics, the row list, where each part of a row
// lies, hit testing, scrolling and the scroll bars, expanding, collapsing
// and selecting.
#include <algorithm>

#include "ControlKit.h"
#include "TreeView.h"

namespace winsys::tree {

namespace {

// Serves as both the starting indent and its lower bound: MetricsChanged may widen the indent for
// images but does not go below this.
constexpr int kDefaultIndent = 19;
constexpr int kWheelLines = 3;

int ClientWidthOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r.right;
}

int ClientHeightOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r.bottom;
}

}  // namespace

// ---------------------------------------------------------------- metrics

void Tree::SetFont(HFONT font, bool redraw) {
    font_ = font;
    // bold_ goes with the font it was set up beside. Clearing the pointer after the delete keeps a
    // later SetFont from deleting the same handle twice.
    if (bold_) DeleteObject(bold_);
    bold_ = nullptr;
    MetricsChanged();
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Takes the tallest of the text plus 3 pixels, the normal images and the state images, then rounds
// an odd result up unless TVS_NONEVENHEIGHT is set. Text 16 high gives 19, so 20; with 32-pixel
// images the result is 32.
int Tree::DefaultItemHeight() {
    int h = textHeight_ + 3;
    int cx = 0, cy = 0;
    if (normalList_ && ImageList_GetIconSize(normalList_, &cx, &cy)) h = std::max(h, cy);
    if (stateList_ && ImageList_GetIconSize(stateList_, &cx, &cy)) h = std::max(h, cy);
    if ((h & 1) && !(Style() & TVS_NONEVENHEIGHT)) ++h;
    return h;
}

// Recomputes what depends on the font, the image lists or the style. The text height has to be
// measured first, because DefaultItemHeight builds on it. If no device context can be had, the
// previous text height stays in use.
void Tree::MetricsChanged() {
    HDC dc = GetDC(hwnd);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, ctl::ControlFont(font_));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        textHeight_ = tm.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    // explicitHeight_ of 0 means that no height was asked for, so the row height follows font and
    // images.
    itemHeight_ = explicitHeight_ > 0 ? explicitHeight_ : DefaultItemHeight();
    // An indent set through SetIndent survives later font and image changes. Otherwise images 16
    // wide give 16 + 3 = 19, the default, and images 32 wide give 35.
    if (!explicitIndent_) {
        int cx = 0, cy = 0;
        indent_ = kDefaultIndent;
        if (normalList_ && ImageList_GetIconSize(normalList_, &cx, &cy)) indent_ = std::max(indent_, cx + 3);
    }
    // A width of -1 marks the cached text width as stale, since it was measured with the earlier
    // font.
    for (auto& [key, item] : items_) item->textWidth = -1;
    Relayout();
}

int Tree::SetItemHeight(int cy) {
    int previous = itemHeight_;
    // -1 hands the height back to DefaultItemHeight. Other values are raised to at least 1, and an
    // odd one is rounded down, so 17 becomes 16 while 1 stays 1.
    if (cy == -1) {
        explicitHeight_ = 0;
    } else {
        cy = std::max(cy, 1);
        // Rows keep an even height unless the style allows odd ones, so that
        // the dotted lines meet from row to row.
        if ((cy & 1) && cy > 1 && !(Style() & TVS_NONEVENHEIGHT)) --cy;
        explicitHeight_ = cy;
    }
    MetricsChanged();
    return previous;
}

void Tree::SetIndent(int indent) {
    // From here on MetricsChanged leaves indent_ alone. A negative indent is taken as 0.
    explicitIndent_ = true;
    indent_ = std::max(indent, 0);
    Relayout();
}

HIMAGELIST Tree::SetImageList(int which, HIMAGELIST list) {
    // A kind of list other than these two leaves everything unchanged and returns null.
    HIMAGELIST* slot = which == TVSIL_NORMAL ? &normalList_ : which == TVSIL_STATE ? &stateList_ : nullptr;
    if (!slot) return nullptr;
    HIMAGELIST old = *slot;
    *slot = list;
    // Both lists can change the row height, but the normal list alone affects the indent. The
    // earlier list goes back to the caller undeleted.
    MetricsChanged();
    return old;
}

COLORREF Tree::GetColor(int which) const { return colors_[which]; }

COLORREF Tree::SetColor(int which, COLORREF c) {
    COLORREF old = colors_[which];
    // Both special values are stored as CLR_NONE, which BkColor, TextColor and LineColor read as
    // "use the system colour".
    colors_[which] = (c == CLR_NONE || c == CLR_DEFAULT) ? CLR_NONE : c;
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

// Slot 0 of colors_ is the background, 1 the text and 2 the lines. The system colour is looked up
// at each call rather than stored, so a change of system colours shows at the next paint.
COLORREF Tree::BkColor() const { return colors_[0] == CLR_NONE ? GetSysColor(COLOR_WINDOW) : colors_[0]; }
COLORREF Tree::TextColor() const { return colors_[1] == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : colors_[1]; }
COLORREF Tree::LineColor() const { return colors_[2] == CLR_NONE ? GetSysColor(COLOR_GRAYTEXT) : colors_[2]; }

// ---------------------------------------------------------------- rows

const std::vector<Item*>& Tree::Rows() {
    if (rowsDirty_) BuildRows();
    return rows_;
}

// Walks the tree parent first, so an open item's branch directly follows it in rows_.
// ScrollAfterExpand relies on that. Children of a closed item are left out and keep row -1.
void Tree::AddRows(Item* parent) {
    for (Item* k = parent->first; k; k = k->next) {
        k->row = static_cast<int>(rows_.size());
        rows_.push_back(k);
        if ((k->state & TVIS_EXPANDED) && k->first) AddRows(k);
    }
}

void Tree::BuildRows() {
    // Items from the old list lose their row before the new one is made, so that row < 0 reliably
    // means "not on show". Entries may be null and are skipped.
    for (Item* it : rows_)
        if (it) it->row = -1;
    rows_.clear();
    AddRows(&root_);
    rowsDirty_ = false;
    // Follows the item that was at the top rather than its old number. If three rows are inserted
    // above it, top_ grows by three and the view does not jump.
    if (Item* top = Find(topItem_); top && top->row >= 0) top_ = top->row;
    ClampTop();
}

// Counts whole rows; a row cut off at the bottom edge is not included. The result can be 0 in a
// very low window, so callers that divide the view into pages raise it to 1.
int Tree::PageRows() const { return itemHeight_ > 0 ? ClientHeightOf(hwnd) / itemHeight_ : 0; }

// Keeps the last page full: with 10 rows and 4 to a page, top_ may be at most 6. topItem_ is
// refreshed here too, so that the next rebuild finds the same item again, and is null when there
// are no rows.
void Tree::ClampTop() {
    int maxTop = std::max(0, static_cast<int>(rows_.size()) - std::max(PageRows(), 1));
    top_ = std::clamp(top_, 0, maxTop);
    topItem_ = static_cast<size_t>(top_) < rows_.size() ? rows_[top_]->handle : nullptr;
}

// Gives client coordinates, with both scroll positions taken off. The item must have a valid row,
// so callers run Rows first and check for row < 0. An absent state image or icon gets an empty
// span, with left equal to right.
Row Tree::RowOf(Item* it) {
    Row r;
    r.top = (it->row - top_) * itemHeight_;
    r.bottom = r.top + itemHeight_;
    DWORD style = Style();
    // Items at the root get a column of their own for lines and buttons when TVS_LINESATROOT comes
    // with one of the two styles that draw there.
    bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
    r.slots = it->depth + (rootColumn ? 1 : 0);
    // The slot nearest the item holds its button. With depth 1, a root column, an indent of 19 and
    // no scrolling, slots is 2, x is 38 and the button's slot runs from 19 up to 38.
    int x = r.slots * indent_ - xOffset_;
    r.slotLeft = x - indent_;
    int cx = 0, cy = 0;
    r.stateLeft = r.stateRight = x;
    // The state image index sits in bits 12 to 15 of the state; index 0 means no image, and then
    // no room is kept for one.
    if (stateList_ && ((it->state & TVIS_STATEIMAGEMASK) >> 12) && ImageList_GetIconSize(stateList_, &cx, &cy)) {
        r.stateRight = x + cx;
        x = r.stateRight;
    }
    r.imageLeft = r.imageRight = x;
    if (normalList_ && ImageList_GetIconSize(normalList_, &cx, &cy)) {
        r.imageRight = x + cx;
        x = r.imageRight;
    }
    r.labelLeft = x;
    r.labelRight = x + MeasureText(it) + 2 * kLabelPadding;
    return r;
}

BOOL Tree::GetItemRect(HTREEITEM h, bool textOnly, RECT* out) {
    Item* it = Find(h);
    if (!it || !out) return FALSE;
    // Brings row numbers up to date before the check below; an item inside a closed branch has no
    // rectangle.
    Rows();
    if (it->row < 0) return FALSE;
    Row r = RowOf(it);
    if (textOnly) {
        *out = RECT{r.labelLeft, r.top, r.labelRight, r.bottom};
    } else {
        *out = RECT{0, r.top, ClientWidthOf(hwnd), r.bottom};
    }
    return TRUE;
}

HTREEITEM Tree::HitTest(TVHITTESTINFO* info) {
    if (!info) return nullptr;
    info->hItem = nullptr;
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT pt = info->pt;
    UINT flags = 0;
    // A point outside the client area can set two flags at once, such as above and to the left. No
    // item is reported for it.
    if (pt.x < 0) flags |= TVHT_TOLEFT;
    if (pt.x >= client.right) flags |= TVHT_TORIGHT;
    if (pt.y < 0) flags |= TVHT_ABOVE;
    if (pt.y >= client.bottom) flags |= TVHT_BELOW;
    const auto& rows = Rows();
    // With rows 20 high and top_ at 3, a point at y = 45 falls on row 3 + 2 = 5. The -1 covers
    // negative y, where division would round toward zero and hit the top row.
    int row = itemHeight_ > 0 && pt.y >= 0 ? top_ + pt.y / itemHeight_ : -1;
    if (flags || row < 0 || static_cast<size_t>(row) >= rows.size()) {
        info->flags = flags ? flags : TVHT_NOWHERE;
        return nullptr;
    }
    Item* it = rows[row];
    Row r = RowOf(it);
    DWORD style = Style();
    // The tests run from left to right, each relying on the ones before it having failed. An empty
    // span for a missing image therefore matches nothing and the point goes on to the next part.
    if (pt.x < r.stateLeft) {
        // Just the last slot before the item counts as its button; the slots of its ancestors
        // further left are plain indent.
        bool button = r.slots > 0 && pt.x >= r.slotLeft && (style & TVS_HASBUTTONS) && HasChildren(it);
        flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (pt.x < r.stateRight) {
        flags = TVHT_ONITEMSTATEICON;
    } else if (pt.x < r.imageRight) {
        flags = TVHT_ONITEMICON;
    } else if (pt.x < r.labelRight) {
        flags = TVHT_ONITEMLABEL;
    } else {
        flags = TVHT_ONITEMRIGHT;
    }
    info->flags = flags;
    info->hItem = rows_.size() > static_cast<size_t>(row) ? it->handle : nullptr;
    return info->hItem;
}

// ---------------------------------------------------------------- scrolling

int Tree::ItemRight(Item* it) {
    DWORD style = Style();
    bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
    int x = (it->depth + (rootColumn ? 1 : 0)) * indent_;
    int cx = 0, cy = 0;
    if (stateList_ && ((it->state & TVIS_STATEIMAGEMASK) >> 12) && ImageList_GetIconSize(stateList_, &cx, &cy)) x += cx;
    if (normalList_ && ImageList_GetIconSize(normalList_, &cx, &cy)) x += cx;
    return x + MeasureText(it) + 2 * kLabelPadding;
}

// Kept from one change to the next, so that adding items one by one does not
// measure every row each time.
int Tree::ContentWidth() {
    if (widthDirty_) {
        // Starts the maximum and its count afresh, then lets NoteWidth gather both from the rows
        // on show.
        contentWidth_ = 0;
        widestCount_ = 0;
        for (Item* it : Rows())
            if (it) NoteWidth(ItemRight(it));
        widthDirty_ = false;
    }
    return contentWidth_;
}

// Tracks the widest right edge and how many rows share it: edges of 80, 120 and 120 leave a width
// of 120 and a count of 2.
void Tree::NoteWidth(int right) {
    if (right > contentWidth_) {
        contentWidth_ = right;
        widestCount_ = 1;
    } else if (right == contentWidth_) {
        ++widestCount_;
    }
}

void Tree::UpdateScrollBars() {
    // The flag makes a nested call return at once, for instance through OnSize when showing a bar
    // changes the client area during the loop below.
    if (!redraw_ || inScrollUpdate_ || destroyed) return;
    DWORD style = Style();
    if (style & TVS_NOSCROLL) return;
    inScrollUpdate_ = true;
    // Showing one bar narrows the client area and may call for the other.
    for (int pass = 0; pass < 3; ++pass) {
        RECT before{};
        GetClientRect(hwnd, &before);
        Rows();
        ClampTop();
        SCROLLINFO v{};
        v.cbSize = sizeof(SCROLLINFO);
        v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range is inclusive, so 100 rows run from 0 to 99. With a page of 10 the highest
        // position is 90, the same limit that ClampTop sets.
        v.nMax = std::max(0, static_cast<int>(rows_.size()) - 1);
        v.nPage = rows_.empty() ? 1 : static_cast<UINT>(std::max(PageRows(), 0));
        v.nPos = top_;
        // The bars are drawn with the next frame, so that many changes in a row draw them once.
        bool changed = SetBarInfo(SB_VERT, v);
        if (!(style & TVS_NOHSCROLL)) {
            int width = ContentWidth();
            int client = ClientWidthOf(hwnd);
            // The view moves back left when the content has become narrower or the window wider.
            // This comes before nPos is filled in, so that bar and view agree.
            xOffset_ = std::clamp(xOffset_, 0, std::max(0, width - client));
            SCROLLINFO h{};
            h.cbSize = sizeof(SCROLLINFO);
            h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            h.nMax = std::max(0, width - 1);
            h.nPage = static_cast<UINT>(std::max(client, 1));
            h.nPos = xOffset_;
            // SetBarInfo stands first because a changed vertical bar would otherwise short-circuit
            // the call and leave the horizontal bar as it was.
            changed = SetBarInfo(SB_HORZ, h) || changed;
        }
        if (changed) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
        RECT after{};
        GetClientRect(hwnd, &after);
        // An unchanged client size means that the page sizes used in this pass still hold. The
        // limit of three passes stops two bars that keep switching each other on and off.
        if (after.right == before.right && after.bottom == before.bottom) break;
    }
    inScrollUpdate_ = false;
}

bool Tree::SetBarInfo(int bar, const SCROLLINFO& info) {
    SCROLLINFO& last = bars_[bar == SB_VERT ? 1 : 0];
    // cbSize is 0 until the first call for a bar, so that call goes through even if its values
    // happen to equal the zeroed entry.
    if (last.cbSize && last.nMax == info.nMax && last.nPage == info.nPage && last.nPos == info.nPos) return false;
    SetScrollInfo(hwnd, bar, &info, FALSE);
    last = info;
    return true;
}

// For changes to rows or metrics. The dirty flags are set even while redraw is off; the layout
// itself then waits for SetRedraw, which calls this again. keepWidth spares the measuring when the
// cached width still holds.
void Tree::Relayout(bool keepWidth) {
    rowsDirty_ = true;
    if (!keepWidth) widthDirty_ = true;
    if (!redraw_ || destroyed) return;
    UpdateScrollBars();
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Posts one layout message however many items arrive before it is handled, so a long run of
// insertions updates the scroll bars once. The cached content width is not marked stale here.
void Tree::RowsAdded() {
    rowsDirty_ = true;
    if (!redraw_ || destroyed) return;
    if (!layoutPosted_) {
        layoutPosted_ = true;
        PostMessage(hwnd, kPostedLayout, 0, 0);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Tree::PostedLayout() {
    if (!layoutPosted_) return;
    // Cleared before the update, so that rows added from now on post a new message.
    layoutPosted_ = false;
    UpdateScrollBars();
}

void Tree::InvalidateItem(Item* it) {
    if (!it || !redraw_ || destroyed) return;
    Rows();
    // An item in a closed branch has nothing on screen to repaint.
    if (it->row < 0) return;
    RECT r{0, (it->row - top_) * itemHeight_, ClientWidthOf(hwnd), (it->row - top_ + 1) * itemHeight_};
    InvalidateRect(hwnd, &r, TRUE);
}

// Takes positions out of range and clamps them, so callers may pass -1 or the row count.
void Tree::ScrollTo(int row, int x) {
    // Pending rebuilds have to happen before top_ is set, because BuildRows would put top_ back to
    // the row of the old top item.
    Rows();
    int oldTop = top_, oldX = xOffset_;
    top_ = row;
    ClampTop();
    xOffset_ = std::clamp(x, 0, std::max(0, ContentWidth() - ClientWidthOf(hwnd)));
    // A request that moves nothing ends here, which leaves a label edit in progress untouched.
    if (top_ == oldTop && xOffset_ == oldX) return;
    if (edit_) EndEdit(false);
    UpdateScrollBars();
    if (redraw_) InvalidateRect(hwnd, nullptr, TRUE);
}

void Tree::OnScroll(int bar, WORD request, WORD thumb) {
    SCROLLINFO si{static_cast<UINT>(sizeof(SCROLLINFO)), SIF_ALL, 0, 0, 0, 0, 0};
    // A track position of 70000 has 4464 in its low 16 bits. If the message carries 4464 too,
    // 70000 is used; otherwise the message's own value is.
    GetScrollInfo(hwnd, bar, &si);
    // The message carries 16 bits of the thumb's place; the bar's own track
    // position is taken when it agrees, so long trees scroll exactly.
    int track = (si.nTrackPos & 0xFFFF) == thumb ? si.nTrackPos : thumb;
    if (bar == SB_VERT) {
        int page = std::max(PageRows(), 1);
        int row = top_;
        switch (request) {
        case SB_LINEUP:
            --row;
            break;
        case SB_LINEDOWN:
            ++row;
            break;
        case SB_PAGEUP:
            row -= page;
            break;
        case SB_PAGEDOWN:
            row += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            row = track;
            break;
        case SB_TOP:
            row = 0;
            break;
        case SB_BOTTOM:
            // One past the last row on purpose; ScrollTo brings it back to the last full page.
            row = static_cast<int>(Rows().size());
            break;
        // Other requests, such as the one that ends a scroll, move nothing.
        default:
            return;
        }
        ScrollTo(row, xOffset_);
        return;
    }
    int step = std::max(textHeight_ / 2, 1);
    int x = xOffset_;
    switch (request) {
    case SB_LINELEFT:
        x -= step;
        break;
    case SB_LINERIGHT:
        x += step;
        break;
    case SB_PAGELEFT:
        x -= ClientWidthOf(hwnd);
        break;
    case SB_PAGERIGHT:
        x += ClientWidthOf(hwnd);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        x = track;
        break;
    case SB_LEFT:
        x = 0;
        break;
    case SB_RIGHT:
        x = ContentWidth();
        break;
    default:
        return;
    }
    ScrollTo(top_, x);
}

// A positive delta scrolls up: one notch of 120 moves three rows up, and -240 moves six rows down.
void Tree::OnWheel(int delta) { ScrollTo(top_ - delta * kWheelLines / WHEEL_DELTA, xOffset_); }

void Tree::OnSize() {
    // The row list is rebuilt and clamped against the new height. The content width stays cached,
    // as it does not depend on the window's size.
    rowsDirty_ = true;
    if (!redraw_) return;
    UpdateScrollBars();
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Tree::SetRedraw(bool on) {
    redraw_ = on;
    // Catches up on whatever changed while redraw was off, since the layout methods return early
    // during that time.
    if (on) Relayout();
}

void Tree::SetFocused(bool f) {
    focused_ = f;
    // The caret's highlight and focus rectangle follow the focus.
    InvalidateItem(Find(caret));
}

// ---------------------------------------------------------------- expanding

BOOL Tree::Expand(HTREEITEM h, UINT code, bool byUser) {
    Item* it = Find(h);
    if (!it) return FALSE;
    // TVE_TOGGLE is the collapse and expand bits together, so it serves as the mask here and as
    // the request to toggle below.
    UINT action = code & TVE_TOGGLE;
    if (action == TVE_TOGGLE) action = (it->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
    if (action == 0) return FALSE;
    // A reset overrides the choice made above, but it needs a collapse or expand bit beside it,
    // because the check for 0 comes first.
    if (code & TVE_COLLAPSERESET) action = TVE_COLLAPSE | TVE_COLLAPSERESET;
    // A program's TVM_EXPAND tells the owner only until the item has once been
    // expanded; what the user does is always told.
    bool notify = byUser || !(it->state & TVIS_EXPANDEDONCE);
    if (!DoExpand(it, action, notify)) return FALSE;
    if (byUser && (action & TVE_EXPAND)) ScrollAfterExpand(h);
    return TRUE;
}

// Does the work for Expand and EnsureVisible. Notifications can lead the owner to delete items, so
// the item is looked up again by handle after each step that may call out, and the method fails if
// it has gone.
bool Tree::DoExpand(Item* it, UINT action, bool notify) {
    HTREEITEM h = it->handle;
    bool expanded = (it->state & TVIS_EXPANDED) != 0;
    bool reset = (action & TVE_COLLAPSERESET) != 0;
    bool expand = (action & TVE_EXPAND) != 0;
    if (expand) {
        // Being in the wanted state already counts as success and sends no notification. A reset
        // goes on even for a closed item, because its children still have to be deleted.
        if (expanded) return true;
        if (!HasChildren(it) || !(it = Find(h))) return false;
    } else if (!expanded && !reset) {
        return true;
    }
    if (notify) {
        // A nonzero answer from the owner refuses the change, and nothing has been altered by
        // then.
        if (NotifyTree(TVN_ITEMEXPANDING, action, nullptr, it)) return false;
        if (!(it = Find(h))) return false;
    }
    if (expand) {
        it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        // Moves the selection out of the branch while its items still exist; a reset deletes them
        // a few lines below.
        CollapseSelection(it);
        if (!(it = Find(h))) return false;
        it->state &= ~TVIS_EXPANDED;
        if (reset) {
            // With this bit gone, the next expansion through a program notifies the owner again,
            // which gives it the chance to refill the branch.
            it->state &= ~TVIS_EXPANDEDONCE;
            // The handles are copied first because Delete takes items out of the very list being
            // walked.
            std::vector<HTREEITEM> kids;
            for (Item* k = it->first; k; k = k->next) kids.push_back(k->handle);
            for (HTREEITEM k : kids) Delete(k);
            if (!(it = Find(h))) return false;
        }
    }
    Relayout();
    if (notify) NotifyTree(TVN_ITEMEXPANDED, action, nullptr, Find(h));
    return true;
}

void Tree::CollapseSelection(Item* collapsed) {
    // Only a caret inside the closing branch moves, and it moves to the item being closed. A caret
    // on that item or elsewhere stays.
    Item* current = Find(caret);
    if (current && current != collapsed && IsBelow(current, collapsed))
        Select(collapsed->handle, TVGN_CARET, TVC_UNKNOWN);
}

// After the user opens an item, as much of its branch as fits comes into
// view, without the item itself leaving the top.
void Tree::ScrollAfterExpand(HTREEITEM h) {
    Item* it = Find(h);
    if (!it) return;
    const auto& rows = Rows();
    if (it->row < 0) return;
    // Rows of a branch are contiguous, so the walk stops at the first row that is not below the
    // item.
    int lastRow = it->row;
    while (static_cast<size_t>(lastRow + 1) < rows.size() && IsBelow(rows[lastRow + 1], it)) ++lastRow;
    int page = std::max(PageRows(), 1);
    if (lastRow < top_ + page) return;
    // With the item on row 5, its last descendant on row 12 and a page of 6, showing the end would
    // need top row 7, so row 5 wins. A branch ending on row 9 needs top row 4 and fits whole.
    ScrollTo(std::min(it->row, lastRow - page + 1), xOffset_);
}

// ---------------------------------------------------------------- selecting

BOOL Tree::Select(HTREEITEM h, UINT code, UINT action) {
    switch (code) {
    case TVGN_CARET: {
        Item* it = Find(h);
        if (h && !it) return FALSE;
        // Selecting the current item again just scrolls it into view, with no notification. The
        // second test keeps a caret whose item no longer exists from counting as current.
        if (h == caret && (!h || Find(caret))) {
            if (it) EnsureVisible(h);
            return TRUE;
        }
        HTREEITEM oldHandle = Find(caret) ? caret : nullptr;
        // The owner may refuse here, before any state changes. It may also delete items, hence the
        // fresh lookups of both the new and the old one.
        if (NotifyTree(TVN_SELCHANGING, action, Find(oldHandle), it)) return FALSE;
        it = Find(h);
        if (h && !it) return FALSE;
        if (Item* old = Find(oldHandle)) {
            old->state &= ~TVIS_SELECTED;
            InvalidateItem(old);
        }
        // Set before EnsureVisible, which can expand parents and notify the owner; the owner then
        // already finds the new caret.
        caret = h;
        searchText.clear();
        if (it) {
            it->state |= TVIS_SELECTED;
            EnsureVisible(h);
            InvalidateItem(Find(h));
        }
        NotifyTree(TVN_SELCHANGED, action, Find(oldHandle), Find(h));
        return TRUE;
    }
    case TVGN_DROPHILITE: {
        Item* it = Find(h);
        if (h && !it) return FALSE;
        // The old mark is removed before the new one is set, so choosing the same item again
        // leaves it marked. A null handle just clears the mark.
        if (Item* old = Find(dropHilite)) {
            old->state &= ~TVIS_DROPHILITED;
            InvalidateItem(old);
        }
        dropHilite = h;
        if (it) {
            it->state |= TVIS_DROPHILITED;
            InvalidateItem(it);
        }
        // The caret's own highlight gives way while something is a drop target.
        InvalidateItem(Find(caret));
        return TRUE;
    }
    case TVGN_FIRSTVISIBLE: {
        if (!Find(h)) return FALSE;
        // Called to open the parents. Its result is ignored because FALSE also means that no
        // scrolling was needed.
        EnsureVisible(h);
        Item* it = Find(h);
        if (!it) return FALSE;
        Rows();
        ScrollTo(it->row, xOffset_);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Opens closed ancestors and scrolls by the least amount that shows the row. TRUE means that it
// scrolled without expanding anything, so FALSE does not by itself mean failure.
BOOL Tree::EnsureVisible(HTREEITEM h) {
    Item* it = Find(h);
    if (!it) return FALSE;
    std::vector<HTREEITEM> closed;
    for (Item* p = it->parent; p && p != &root_; p = p->parent)
        if (!(p->state & TVIS_EXPANDED)) closed.push_back(p->handle);
    bool expanded = false;
    // The list was gathered from the item upward; going through it backward opens the outermost
    // parent first.
    for (auto c = closed.rbegin(); c != closed.rend(); ++c) {
        Item* p = Find(*c);
        if (!p) return FALSE;
        expanded = DoExpand(p, TVE_EXPAND, !(p->state & TVIS_EXPANDEDONCE)) || expanded;
    }
    if (!(it = Find(h))) return FALSE;
    Rows();
    if (it->row < 0) return FALSE;
    // A row above the view becomes the top row and one below becomes the last: row 12 with a page
    // of 6 gives top row 7, showing rows 7 to 12.
    int page = std::max(PageRows(), 1);
    int row = top_;
    if (it->row < top_)
        row = it->row;
    else if (it->row >= top_ + page)
        row = it->row - page + 1;
    bool scrolled = row != top_;
    if (scrolled) ScrollTo(row, xOffset_);
    return scrolled && !expanded;
}

}  // namespace winsys::tree
