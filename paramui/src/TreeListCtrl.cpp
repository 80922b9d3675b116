// The tree list control and its owner-drawn header.
#include "paramui/TreeListCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "win/commctrl.h"

namespace paramui {

// ---------------------------------------------------------------- the in-place editor
// Enter gives the focus back to the list (which ends the edit with -411);
// Escape hides the editor without a notification; losing the focus while
// shown ends the edit.
class TreeListEdit : public CEdit {
public:
    explicit TreeListEdit(TreeListCtrl* list) : list_(list) {}

protected:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        switch (m) {
        case WM_GETDLGCODE:
            // Asks for every key, so that a dialog's own handling of Enter and Escape does not
            // take them before this window sees them.
            return DLGC_WANTALLKEYS | CEdit::WindowProc(m, w, l);
        case WM_KEYDOWN:
            if (w == static_cast<WPARAM>(VK_RETURN)) {
                // Moving the focus sends WM_KILLFOCUS to this editor, and the handler below ends
                // the edit with a notification.
                list_->SetFocus();
                return 0;
            }
            if (w == static_cast<WPARAM>(VK_ESCAPE)) {
                list_->EndEdit(false);
                return 0;
            }
            break;
        case WM_CHAR:
            if (w == '\r') {
                list_->SetFocus();
                return 0;
            }
            // Escape was dealt with on key down; its character is dropped here so the edit control
            // does not get it.
            if (w == 27) return 0;
            break;
        case WM_KILLFOCUS:
            // An editor already hidden by EndEdit also loses the focus, and the visibility test
            // keeps that from counting as a second end.
            if (IsWindowVisible()) list_->EndEdit(true);
            break;
        default:
            break;
        }
        return CEdit::WindowProc(m, w, l);
    }

private:
    TreeListCtrl* list_;
};

// ---------------------------------------------------------------- header

void TreeListHeader::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Everything is drawn into a memory bitmap and copied over in one step, which avoids flicker.
    // The size is kept to at least 1 by 1 for an empty client area.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    HBRUSH back = CreateSolidBrush(RGB(176, 176, 176));
    FillRect(mem, &client, back);
    DeleteObject(back);
    // The font comes from the list, which answers WM_GETFONT in its WindowProc, so the titles use
    // the same font as the rows.
    HGDIOBJ oldFont =
        SelectObject(mem, reinterpret_cast<HGDIOBJ>(::SendMessage(::GetParent(m_hWnd), WM_GETFONT, 0, 0)));
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(mem, GetStockObject(BLACK_PEN));
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r{};
        GetItemRect(i, &r);
        // Titles longer than 127 characters are cut to fit the buffer with its terminating zero.
        char title[128] = {};
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = sizeof title;
        GetItem(i, &item);
        DrawText(mem, title, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        MoveToEx(mem, r.right - 1, 0, nullptr);
        LineTo(mem, r.right - 1, client.bottom);
    }
    MoveToEx(mem, 0, 0, nullptr);
    LineTo(mem, client.right, 0);
    MoveToEx(mem, 0, client.bottom - 1, nullptr);
    LineTo(mem, client.right, client.bottom - 1);
    SelectObject(mem, oldPen);
    if (oldFont) SelectObject(mem, oldFont);
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the device context before it can be deleted.
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ::EndPaint(m_hWnd, &ps);
}

// ---------------------------------------------------------------- control

TreeListCtrl::TreeListCtrl() {
    root_.text = "Root";
    root_.level = -1;
    root_.flags = TLI_EXPANDED;
}

// Frees without notifications. After OnDestroy the tree is already empty, so this loop matters for
// a control whose window was never made or destroyed.
TreeListCtrl::~TreeListCtrl() {
    for (TreeListItem* child : root_.children) FreeItem(child, false);
    root_.children.clear();
    delete editor_;
}

// CS_DBLCLKS is what lets the window receive double clicks, and WS_CLIPCHILDREN keeps row painting
// off the header and the editor, which are child windows over the same area.
BOOL TreeListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(0, cls, "", style | WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL, rect, parent, id)) return FALSE;
    RECT h{0, 0, rect.right - rect.left, headerHeight_};
    if (!header_.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, h, this, 1)) return FALSE;
    PlaceHeader();
    UpdateScrollBar();
    return TRUE;
}

// Keeps just the font's handle and does not own it, so the font must outlive its use here. The
// same handle serves drawing, measuring and the in-place editor.
void TreeListCtrl::SetFont(CFont* font, BOOL redraw) {
    font_ = font ? font->GetSafeHandle() : nullptr;
    if (header_.m_hWnd) header_.SetFont(font, FALSE);
    if (redraw && m_hWnd) Invalidate(FALSE);
}

// Keeps sorts_ at one entry per column. Header items are added only when the header window exists,
// so Create should come first. Columns are added and removed at the right end, leaving the
// remaining ones with their settings.
void TreeListCtrl::SetColumnCount(int count) {
    count = std::max(count, 0);
    while (columnCount_ < count) {
        HDITEM item{};
        item.mask = HDI_WIDTH | HDI_FORMAT | HDI_TEXT;
        item.cxy = 50;
        item.fmt = HDF_CENTER | HDF_OWNERDRAW;
        item.pszText = const_cast<char*>("");
        if (header_.m_hWnd) header_.InsertItem(columnCount_, &item);
        sorts_.push_back(nullptr);
        ++columnCount_;
    }
    while (columnCount_ > count) {
        --columnCount_;
        if (header_.m_hWnd) header_.DeleteItem(columnCount_);
        sorts_.pop_back();
    }
    // The column last sorted by may have just been removed.
    if (currentSort_ >= columnCount_) currentSort_ = -1;
}

void TreeListCtrl::SetColumn(int index, const char* title, int width) {
    if (index < 0 || index >= columnCount_ || !header_.m_hWnd) return;
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT;
    item.cxy = width;
    item.pszText = const_cast<char*>(title ? title : "");
    header_.SetItem(index, &item);
    Invalidate(FALSE);
}

void TreeListCtrl::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= columnCount_ || !header_.m_hWnd) return;
    HDITEM item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    header_.SetItem(index, &item);
    PlaceHeader();
    Invalidate(FALSE);
}

int TreeListCtrl::GetColumnWidth(int index) const {
    if (index < 0 || index >= columnCount_ || !header_.m_hWnd) return 0;
    HDITEM item{};
    item.mask = HDI_WIDTH;
    header_.GetItem(index, &item);
    return item.cxy;
}

// A null function makes a click on that column's title do nothing.
void TreeListCtrl::SetSortFunction(int column, TreeListCompare compare) {
    if (column >= 0 && column < columnCount_) sorts_[static_cast<std::size_t>(column)] = compare;
}

// Only records the column, with -1 for none; no rows are reordered here.
void TreeListCtrl::SetCurrentSort(int column) {
    if (column >= -1 && column < columnCount_) currentSort_ = column;
}

// The width of image 0 sets both the space for the expand button and the indent per level, which
// is that width plus the gap. An empty or null list keeps the previous width. The list itself is
// not owned.
void TreeListCtrl::SetImageList(CImageList* images) {
    expandImages_ = images;
    IMAGEINFO info{};
    if (images && images->GetImageCount() > 0 && images->GetImageInfo(0, &info))
        imageWidth_ = info.rcImage.right - info.rcImage.left;
    indent_ = imageWidth_ + gap_;
}

void TreeListCtrl::SetCellImageList(CImageList* images) { cellImages_ = images; }

// ---------------------------------------------------------------- items

void TreeListCtrl::SetLevels(TreeListItem* item, int level) {
    item->level = level;
    for (TreeListItem* c : item->children) SetLevels(c, level + 1);
}

// A null parent means the top level. The new item goes last among its siblings, whatever column is
// sorted, and the tree owns it from here on. Each insertion lays out the whole tree again.
TreeListItem* TreeListCtrl::InsertItem(const char* text, TreeListItem* parent) {
    if (!parent) parent = &root_;
    auto* item = new TreeListItem;
    item->text = text ? text : "";
    item->height = rowHeight_;
    item->parent = parent;
    parent->children.push_back(item);
    SetLevels(item, parent->level + 1);
    Layout();
    return item;
}

// Takes ownership of the cell in every case, so one for an unknown item or column is deleted at
// once. Cell columns do not count the label column: with four columns the valid indices are 0 to
// 2. A null cell empties the place.
void TreeListCtrl::SetCell(TreeListItem* item, int column, TreeListCell* cell) {
    if (!item || column < 0 || column >= columnCount_ - 1) {
        delete cell;
        return;
    }
    if (item->cells.empty()) item->cells.assign(static_cast<std::size_t>(columnCount_ - 1), nullptr);
    // The item may have got its cells while the control had fewer columns.
    if (static_cast<std::size_t>(column) >= item->cells.size())
        item->cells.resize(static_cast<std::size_t>(column) + 1, nullptr);
    delete item->cells[static_cast<std::size_t>(column)];
    item->cells[static_cast<std::size_t>(column)] = cell;
}

// Tests against the item's own cells, because an item has none until its first SetCell.
TreeListCell* TreeListCtrl::GetCell(TreeListItem* item, int column) const {
    if (!item || column < 0 || static_cast<std::size_t>(column) >= item->cells.size()) return nullptr;
    return item->cells[static_cast<std::size_t>(column)];
}

// Frees the children first, then the item, after removing it from the visible rows, the selection
// and the pressed state so that no list keeps a dangling pointer. It does not unlink the item from
// its parent; the caller has to do that.
void TreeListCtrl::FreeItem(TreeListItem* item, bool notify) {
    for (TreeListItem* c : item->children) FreeItem(c, notify);
    item->children.clear();
    // Sent while the item and its cells still exist, so the parent can release what data points
    // to. Items without data are freed silently.
    if (notify && item->data) Notify(TLN_DELETEITEM, item);
    if (editItem_ == item) EndEdit(false);
    for (TreeListCell* cell : item->cells) delete cell;
    visible_.erase(std::remove(visible_.begin(), visible_.end(), item), visible_.end());
    selected_.erase(std::remove(selected_.begin(), selected_.end(), item), selected_.end());
    if (pressed_ == item) pressed_ = nullptr;
    delete item;
}

// Unlinks the item first, since FreeItem leaves the parent's child list alone and Layout would
// otherwise walk into freed memory.
void TreeListCtrl::DeleteItem(TreeListItem* item, BOOL redraw) {
    if (!item || item == &root_) return;
    TreeListItem* parent = item->parent;
    if (parent)
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), item),
                               parent->children.end());
    FreeItem(item, true);
    Layout();
    if (redraw) Invalidate(FALSE);
}

void TreeListCtrl::DeleteAll(BOOL redraw) {
    std::vector<TreeListItem*> children;
    // Detached before the notifications go out, so a handler that searches the tree from the root
    // does not meet items that are being freed.
    children.swap(root_.children);
    for (TreeListItem* c : children) FreeItem(c, true);
    scrollX_ = scrollY_ = 0;
    // The header is shifted by scrollX_, so it has to move back after the reset.
    PlaceHeader();
    Layout();
    if (redraw) Invalidate(FALSE);
}

namespace {
// Depth first, parents before children: when several items share an id, the topmost one in tree
// order is found.
TreeListItem* FindIn(TreeListItem* item, QZ_ID id, bool self) {
    if (self && item->id == id) return item;
    for (TreeListItem* c : item->children)
        if (TreeListItem* found = FindIn(c, id, true)) return found;
    return nullptr;
}
// Lists the descendants in display order, whether expanded or not, and leaves out the item itself.
void Flatten(TreeListItem* item, std::vector<TreeListItem*>& out) {
    for (TreeListItem* c : item->children) {
        out.push_back(c);
        Flatten(c, out);
    }
}
}  // namespace

TreeListItem* TreeListCtrl::FindItemById(QZ_ID id) { return FindIn(&root_, id, false); }

// Unlike FindItemById, whose root is skipped, this search can return the starting item itself.
TreeListItem* TreeListCtrl::FindChildById(QZ_ID id, TreeListItem* item) {
    return item ? FindIn(item, id, true) : nullptr;
}

// ---------------------------------------------------------------- layout and visibility

bool TreeListCtrl::IsVisible(const TreeListItem* item) const {
    for (const TreeListItem* p = item->parent; p && p != &root_; p = p->parent)
        if (!(p->flags & TLI_EXPANDED)) return false;
    return true;
}

// Gives the row number among the items not hidden by a collapsed parent, or -1. Such a row may
// still be scrolled out of view.
int TreeListCtrl::IndexOfVisible(const TreeListItem* item) const {
    auto it = std::find(visible_.begin(), visible_.end(), item);
    return it == visible_.end() ? -1 : static_cast<int>(it - visible_.begin());
}

// Rebuilds the list of rows and their positions, and must run after any change to the tree, the
// expansion or the order. Tops are content coordinates without header or scrolling: three rows of
// height 20 get 0, 20 and 40, and the content height is 60.
void TreeListCtrl::Layout() {
    visible_.clear();
    int top = 0;
    std::vector<TreeListItem*> all;
    Flatten(&root_, all);
    for (TreeListItem* item : all) {
        if (!IsVisible(item)) continue;
        item->top = top;
        top += item->height;
        visible_.push_back(item);
    }
    contentHeight_ = top;
    bool changed = false;
    // Rows that have disappeared under a collapsed parent lose their selection. The parent window
    // hears of it once, with a null item, after all positions are settled.
    for (auto it = selected_.begin(); it != selected_.end();) {
        if (IndexOfVisible(*it) < 0) {
            (*it)->flags &= ~TLI_SELECTED;
            it = selected_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (m_hWnd) UpdateScrollBar();
    if (changed) Notify(TLN_SELCHANGED, nullptr);
}

// Expand wins over collapse, and collapse over toggle, if several are given. With TLE_REDRAW the
// label column may grow but it does not shrink.
void TreeListCtrl::Expand(TreeListItem* item, int how) {
    if (!item) return;
    if (how & TLE_EXPAND)
        item->flags |= TLI_EXPANDED;
    else if (how & TLE_COLLAPSE)
        item->flags &= ~TLI_EXPANDED;
    else if (how & TLE_TOGGLE)
        item->flags ^= TLI_EXPANDED;
    Layout();
    if (how & TLE_REDRAW) {
        // The first column widens to its widest label when needed.
        int widest = 0;
        // Uses visible_ as Layout has just rebuilt it, so labels uncovered by this call count and
        // those now hidden do not.
        for (TreeListItem* v : visible_) widest = std::max(widest, LabelLeft(v) + TextWidth(v->text) + gap_);
        if (widest > GetColumnWidth(0)) SetColumnWidth(0, widest);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

// Opens the collapsed ancestors and then scrolls by the smallest amount that shows the row.
void TreeListCtrl::EnsureVisible(TreeListItem* item) {
    if (!item) return;
    bool changed = false;
    for (TreeListItem* p = item->parent; p && p != &root_; p = p->parent)
        if (!(p->flags & TLI_EXPANDED)) {
            p->flags |= TLI_EXPANDED;
            changed = true;
        }
    // Must come before item->top is read, because a row that was hidden has no current position.
    if (changed) Layout();
    RECT client{};
    GetClientRect(&client);
    int page = std::max<int>(client.bottom - headerHeight_, 0);
    // With a page of 100 and no scrolling, a row at 150 of height 20 ends at 170, so the list
    // scrolls to 70 and the row sits at the bottom edge.
    if (item->top < scrollY_)
        ScrollTo(item->top);
    else if (item->top + item->height > scrollY_ + page)
        ScrollTo(item->top + item->height - page);
}

// ---------------------------------------------------------------- selection

void TreeListCtrl::Select(TreeListItem* item, int how, BOOL notify) {
    if (!item) return;
    // Without TLS_KEEP the other items are dropped first. The item itself keeps its state, so
    // selecting it again does not move or duplicate it.
    if (!(how & TLS_KEEP))
        for (TreeListItem* s : selected_)
            if (s != item) s->flags &= ~TLI_SELECTED;
    if (!(how & TLS_KEEP))
        selected_.erase(std::remove_if(selected_.begin(), selected_.end(), [&](TreeListItem* s) { return s != item; }),
                        selected_.end());
    bool on = item->flags & TLI_SELECTED;
    bool want = on;
    // Later tests override earlier ones, so toggle beats deselect and deselect beats select. It
    // works from the state at entry.
    if (how & TLS_SELECT) want = true;
    if (how & TLS_DESELECT) want = false;
    if (how & TLS_TOGGLE) want = !on;
    if (want && !on) {
        item->flags |= TLI_SELECTED;
        selected_.push_back(item);
    } else if (!want && on) {
        item->flags &= ~TLI_SELECTED;
        selected_.erase(std::remove(selected_.begin(), selected_.end(), item), selected_.end());
    }
    if ((how & TLS_REDRAW) && m_hWnd) Invalidate(FALSE);
    // Sent even when the selection came out unchanged, and last, when flags and list agree again.
    if (notify) Notify(TLN_SELCHANGED, item);
}

// Selects the rows between the anchor and the item. No notification goes out from here; callers
// send TLN_SELCHANGED themselves.
void TreeListCtrl::SelectRange(TreeListItem* item, int how) {
    int to = IndexOfVisible(item);
    int from = selected_.empty() ? to : IndexOfVisible(selected_.front());
    if (to < 0) return;
    if (from < 0) from = to;
    if (!(how & TLS_KEEP)) {
        for (TreeListItem* s : selected_) s->flags &= ~TLI_SELECTED;
        selected_.clear();
    }
    int step = to >= from ? 1 : -1;
    // Runs from the anchor towards the item so that the anchor stays at the front. With the anchor
    // on row 5, a range to row 2 is stored as 5, 4, 3, 2, and a later one to row 7 starts from 5
    // again.
    for (int i = from;; i += step) {
        TreeListItem* v = visible_[static_cast<std::size_t>(i)];
        if (!(v->flags & TLI_SELECTED)) {
            v->flags |= TLI_SELECTED;
            selected_.push_back(v);
        }
        if (i == to) break;
    }
    if (m_hWnd) Invalidate(FALSE);
}

// Adds the items with this id that follow the given one in tree order, not counting that item
// itself. Matches inside collapsed parents are included until the next Layout drops them. It
// neither redraws nor notifies.
void TreeListCtrl::SelectById(QZ_ID id, TreeListItem* item) {
    if (!item) return;
    std::vector<TreeListItem*> all;
    Flatten(&root_, all);
    auto at = std::find(all.begin(), all.end(), item);
    if (at == all.end()) return;
    for (++at; at != all.end(); ++at)
        if ((*at)->id == id && !((*at)->flags & TLI_SELECTED)) {
            (*at)->flags |= TLI_SELECTED;
            selected_.push_back(*at);
        }
}

void TreeListCtrl::ClearSelection(BOOL redraw, BOOL notify) {
    for (TreeListItem* s : selected_) s->flags &= ~TLI_SELECTED;
    selected_.clear();
    if (redraw && m_hWnd) Invalidate(FALSE);
    if (notify) Notify(TLN_SELCHANGED, nullptr);
}

// ---------------------------------------------------------------- geometry and hit tests

int TreeListCtrl::TextWidth(const std::string& text) const {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
    SIZE s{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
    if (old) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return s.cx;
}

// In content coordinates, before horizontal scrolling. With a margin of 4, an indent of 20, a gap
// of 4 and an image width of 16, a label at level 2 starts at 4 + 40 + 8 + 16 = 68.
int TreeListCtrl::LabelLeft(const TreeListItem* item) const {
    return margin_ + item->level * indent_ + 2 * gap_ + imageWidth_;
}

// Cell column 0 is header column 1, hence the widths up to and including the given index. With
// widths 100, 50 and 60, cell column 1 runs from 150 to 210, less scrollX_. The result is in
// client coordinates.
RECT TreeListCtrl::CellRect(const TreeListItem* item, int column) const {
    int x = 0;
    for (int c = 0; c <= column; ++c) x += GetColumnWidth(c);
    int y = headerHeight_ + item->top - scrollY_;
    return RECT{x - scrollX_, y, x + GetColumnWidth(column + 1) - scrollX_, y + item->height};
}

// Takes client coordinates and returns the row, or null over the header and below the last row.
// The column is a cell index, -1 outside the cells, and the part is a set of flags. Either output
// pointer may be null.
TreeListItem* TreeListCtrl::HitTest(int x, int y, int* column, int* part) {
    int c = -1, p = TLHT_NOWHERE;
    TreeListItem* found = nullptr;
    if (y >= headerHeight_) {
        // Rows store content positions, so the header's height is taken off and the scroll offset
        // added before comparing.
        int cy = y - headerHeight_ + scrollY_;
        for (TreeListItem* v : visible_)
            if (cy >= v->top && cy < v->top + v->height) found = v;
    }
    if (found) {
        int cx = x + scrollX_;
        int first = GetColumnWidth(0);
        if (cx < first) {
            // From left to right the label column holds the indent, the expand button, a strip
            // before the label, the label text and the free space after it. Without children the
            // button's place counts as indent.
            int indentEnd = margin_ + found->level * indent_;
            if (cx < indentEnd)
                p = TLHT_INDENT;
            else if (cx < indentEnd + imageWidth_)
                p = !found->children.empty() ? TLHT_EXPAND : TLHT_INDENT;
            else if (cx < LabelLeft(found))
                p = TLHT_IMAGE;
            else if (cx < LabelLeft(found) + TextWidth(found->text))
                p = TLHT_LABEL;
            else
                p = TLHT_RIGHT;
        } else {
            int left = first;
            for (int k = 1; k < columnCount_; ++k) {
                int w = GetColumnWidth(k);
                if (cx >= left && cx < left + w) {
                    c = k - 1;
                    // The column flag is set for an empty place too; TLHT_INCELL is added when a
                    // cell is really there.
                    p = TLHT_CELLCOLUMN;
                    if (GetCell(found, c)) p |= TLHT_INCELL;
                    break;
                }
                left += w;
            }
            if (c < 0) p = TLHT_RIGHT;
        }
    }
    if (column) *column = c;
    if (part) *part = p;
    return found;
}

// ---------------------------------------------------------------- drawing

void TreeListCtrl::DrawRow(HDC dc, TreeListItem* item, int top, int width) {
    const bool selected = item->flags & TLI_SELECTED;
    RECT row{0, top, width, top + item->height};
    HBRUSH brush = CreateSolidBrush(selected ? kSelectedColour : kRowColour);
    FillRect(dc, &row, brush);
    DeleteObject(brush);
    SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const int x0 = margin_ + item->level * indent_ - scrollX_;
    // Only items with children show a button: image 2 when expanded and image 1 when collapsed.
    // The vertical centring takes the image's width as its height.
    if (!item->children.empty() && expandImages_)
        ImageList_Draw(expandImages_->GetSafeHandle(), (item->flags & TLI_EXPANDED) ? 2 : 1, dc, x0,
                       top + (item->height - imageWidth_) / 2, ILD_NORMAL);
    int first = GetColumnWidth(0);
    RECT label{LabelLeft(item) - scrollX_, top, first - scrollX_, top + item->height};
    item->labelRect = label;
    // Ends at the text or at the column's edge, whichever comes first.
    item->labelRect.right = std::min<LONG>(label.left + TextWidth(item->text), label.right);
    // Confines the label to the first column, so that a long text does not run into the cells
    // beside it.
    HRGN clip = CreateRectRgn(0, top, std::max(first - scrollX_, 0), top + item->height);
    SelectClipRgn(dc, clip);
    DrawText(dc, item->text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Clears the clipping before the region is deleted and before the cells are drawn outside it.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    for (int c = 0; c + 1 < columnCount_; ++c) {
        TreeListCell* cell = GetCell(item, c);
        if (!cell) continue;
        RECT r = CellRect(item, c);
        r.top = top;
        r.bottom = top + item->height;
        cell->rect = r;
        if (cell->flags & TLC_IMAGE) {
            // With TLC_SHOWCLEAR the alternative image is used; a negative index draws nothing.
            int image = (cell->flags & TLC_SHOWCLEAR) ? cell->imageWhenClear : cell->image;
            IMAGEINFO info{};
            if (cellImages_ && image >= 0 && cellImages_->GetImageInfo(image, &info)) {
                int iw = info.rcImage.right - info.rcImage.left, ih = info.rcImage.bottom - info.rcImage.top;
                ImageList_Draw(cellImages_->GetSafeHandle(), image, dc, (r.left + r.right - iw) / 2,
                               (r.top + r.bottom - ih) / 2, ILD_NORMAL);
            }
        } else if (cell->flags & TLC_TEXT) {
            UINT format = DT_SINGLELINE | ((cell->flags & TLC_CENTER) ? DT_CENTER : DT_LEFT) |
                          ((cell->flags & TLC_VCENTER) ? DT_VCENTER : DT_TOP);
            HRGN cellClip = CreateRectRgnIndirect(&r);
            SelectClipRgn(dc, cellClip);
            DrawText(dc, cell->text.c_str(), -1, &r, format);
            SelectClipRgn(dc, nullptr);
            DeleteObject(cellClip);
        }
    }
    if (options_ & TLO_SEPARATORS) {
        // The line under the last row is black and the others are white, which marks where the
        // rows end.
        const bool last = !visible_.empty() && visible_.back() == item;
        HGDIOBJ old = SelectObject(dc, GetStockObject(last ? BLACK_PEN : WHITE_PEN));
        MoveToEx(dc, 0, top + item->height - 1, nullptr);
        LineTo(dc, width, top + item->height - 1);
        SelectObject(dc, old);
    }
}

void TreeListCtrl::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap covers the whole client area, so rows can be drawn at their real coordinates,
    // while only the part in need of repainting is copied to the window.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    HGDIOBJ oldFont = font_ ? SelectObject(mem, font_) : nullptr;
    HBRUSH below = CreateSolidBrush(kBelowColour);
    FillRect(mem, &client, below);
    DeleteObject(below);
    for (TreeListItem* item : visible_) {
        int top = headerHeight_ + item->top - scrollY_;
        // Skips rows entirely above or below the area to repaint; a row that merely touches its
        // edge is skipped as well.
        if (top + item->height <= ps.rcPaint.top || top >= ps.rcPaint.bottom) continue;
        DrawRow(mem, item, top, w);
    }
    if (oldFont) SelectObject(mem, oldFont);
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
           mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ::EndPaint(m_hWnd, &ps);
}

// ---------------------------------------------------------------- scrolling

void TreeListCtrl::UpdateScrollBar() {
    RECT client{};
    GetClientRect(&client);
    int page = std::max<int>(client.bottom - headerHeight_, 0);
    int limit = std::max(contentHeight_ - page, 0);
    if (scrollY_ > limit) scrollY_ = limit;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range includes its last value. With 500 of content and a page of 200, the maximum is 499
    // and the furthest thumb position is 499 - 200 + 1 = 300, which equals the limit above.
    si.nMax = std::max(contentHeight_ - 1, 0);
    si.nPage = static_cast<UINT>(page);
    si.nPos = scrollY_;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

// Accepts any position and clamps it, so callers can add or subtract a step without testing the
// ends.
void TreeListCtrl::ScrollTo(int y) {
    RECT client{};
    GetClientRect(&client);
    int page = std::max<int>(client.bottom - headerHeight_, 0);
    scrollY_ = std::clamp(y, 0, std::max(contentHeight_ - page, 0));
    UpdateScrollBar();
    Invalidate(FALSE);
}

// The header scrolls sideways by being moved left, and it is widened by the same amount: with a
// client width of 300 and an offset of 50 it starts at -50 and is at least 350 wide, so it still
// reaches the right edge.
void TreeListCtrl::PlaceHeader() {
    if (!header_.m_hWnd) return;
    RECT client{};
    GetClientRect(&client);
    int total = 0;
    for (int c = 0; c < columnCount_; ++c) total += GetColumnWidth(c);
    header_.SetWindowPos(nullptr, -scrollX_, 0, std::max<int>(client.right + scrollX_, total), headerHeight_,
                         SWP_NOZORDER);
}

void TreeListCtrl::OnSize(UINT, int, int) {
    PlaceHeader();
    UpdateScrollBar();
}

// One page is the client height below the header, the same measure that UpdateScrollBar gives the
// scroll bar.
void TreeListCtrl::OnVScroll(UINT code, UINT, CScrollBar*) {
    RECT client{};
    GetClientRect(&client);
    int page = std::max<int>(client.bottom - headerHeight_, 0);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    switch (code) {
    case SB_LINEUP:
        ScrollTo(scrollY_ - rowHeight_);
        break;
    case SB_LINEDOWN:
        ScrollTo(scrollY_ + rowHeight_);
        break;
    case SB_PAGEUP:
        ScrollTo(scrollY_ - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(scrollY_ + page);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Taken from the scroll information because the position in the message itself is only 16
        // bits wide, too small for long lists.
        ScrollTo(si.nTrackPos);
        break;
    default:
        break;
    }
}

void TreeListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        scrollX_ = static_cast<int>(pos);
    else if (code == SB_LINEUP)
        scrollX_ = std::max(scrollX_ - rowHeight_, 0);
    else if (code == SB_LINEDOWN)
        scrollX_ += rowHeight_;
    PlaceHeader();
    Invalidate(FALSE);
}

BOOL TreeListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
    // One wheel notch is 120 units and moves 20 pixels: a delta of 240 scrolls up by 40, and -120
    // scrolls down by 20.
    ScrollTo(scrollY_ - delta / 120 * 20);
    return TRUE;
}

// ---------------------------------------------------------------- notifications

LRESULT TreeListCtrl::Notify(UINT code, TreeListItem* item, POINT point, UINT key, UINT keyFlags) {
    if (!m_hWnd) return 0;
    NMTREELIST nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.item = item;
    nm.key = key;
    nm.keyFlags = keyFlags;
    nm.point = point;
    HWND parent = ::GetParent(m_hWnd);
    return parent ? ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// Sorts each set of siblings separately, so children stay under their parent. The array holds
// pointers, so the compare function receives pointers to TreeListItem pointers. The order of equal
// items is not defined by qsort.
void TreeListCtrl::SortChildren(TreeListItem* item, TreeListCompare compare) {
    if (item->children.size() > 1)
        std::qsort(item->children.data(), item->children.size(), sizeof(TreeListItem*), compare);
    for (TreeListItem* c : item->children) SortChildren(c, compare);
}

// Handles title clicks and divider double clicks of the header completely; other notifications go
// on to the base class, also those that move the header here first.
BOOL TreeListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == header_.m_hWnd) {
        auto* nm = reinterpret_cast<NMHEADER*>(lParam);
        if (hdr->code == HDN_ITEMCLICK && nm->iButton == 0 && nm->iItem >= 0 && nm->iItem < columnCount_) {
            if (TreeListCompare f = sorts_[static_cast<std::size_t>(nm->iItem)]) {
                currentSort_ = nm->iItem;
                SortChildren(&root_, f);
                // Sorting changes only the child lists; the row positions and visible_ follow from
                // here.
                Layout();
                Invalidate(FALSE);
            }
            *result = 0;
            return TRUE;
        }
        if (hdr->code == HDN_DIVIDERDBLCLICK) {
            FitColumn(nm->iItem);
            *result = 0;
            return TRUE;
        }
        // The user has changed a column's width, so the header's total width and the cells'
        // positions must follow.
        if (hdr->code == HDN_ITEMCHANGED || hdr->code == HDN_ENDTRACK) {
            PlaceHeader();
            Invalidate(FALSE);
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// Measures all items, including those in collapsed branches, so opening a branch later does not
// cut its text. The widest entry gets 5 pixels more, so 80 gives 85; a column without any cells
// shrinks to 10.
void TreeListCtrl::FitColumn(int column) {
    if (column < 0 || column >= columnCount_) return;
    int widest = 0;
    bool any = false;
    std::vector<TreeListItem*> all;
    Flatten(&root_, all);
    for (TreeListItem* item : all) {
        if (column == 0) {
            widest = std::max(widest, LabelLeft(item) + TextWidth(item->text));
            any = true;
        } else if (TreeListCell* cell = GetCell(item, column - 1)) {
            int w = (cell->flags & TLC_IMAGE) ? imageWidth_ : TextWidth(cell->text);
            widest = std::max(widest, w);
            any = true;
        }
    }
    SetColumnWidth(column, any ? widest + 5 : 10);
}

// ---------------------------------------------------------------- mouse

void TreeListCtrl::SelectAlone(TreeListItem* item) { Select(item, TLS_SELECT | TLS_REDRAW, TRUE); }

// A row already selected is left alone, so that pressing the button on one of several selected
// rows can start dragging them all. OnLButtonDown reduces the selection afterwards if no drag
// followed.
void TreeListCtrl::Click(TreeListItem* item, UINT flags, int part, bool rowSelect) {
    if (!item || (item->flags & TLI_SELECTED)) return;
    // Without row selection, a press on the indent, the expand button or the strip before the
    // label selects nothing.
    bool onRow = rowSelect || (part & (TLHT_LABEL | TLHT_RIGHT | TLHT_CELLCOLUMN));
    if (!onRow) return;
    if (flags & MK_SHIFT) {
        // SelectRange does not notify, so that is done here; the other two branches notify through
        // Select.
        SelectRange(item, 0);
        Notify(TLN_SELCHANGED, item);
    } else if (flags & MK_CONTROL) {
        Select(item, TLS_TOGGLE | TLS_KEEP | TLS_REDRAW, TRUE);
    } else {
        SelectAlone(item);
    }
}

void TreeListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    int column = -1, part = 0;
    TreeListItem* item = HitTest(point.x, point.y, &column, &part);
    pressed_ = item;
    // Taking the focus also ends an open in-place edit, through the editor's WM_KILLFOCUS.
    SetFocus();
    if (!item) return;
    if (part & TLHT_EXPAND) {
        Expand(item, TLE_TOGGLE | TLE_REDRAW);
        // pressed_ remains set, so releasing the button still sends TLN_CLICK from OnLButtonUp.
        return;
    }
    // Must be read before Click, which may select the row and hide the difference needed below.
    bool wasSelected = item->flags & TLI_SELECTED;
    Click(item, flags, part, options_ & TLO_ROWSELECT);
    POINT screen = point;
    ClientToScreen(&screen);
    // Waits until the mouse leaves the drag area or the button comes up, and it takes that release
    // itself. So for a plain click OnLButtonUp is not reached, and the click is reported from
    // here.
    if (::DragDetect(m_hWnd, screen)) {
        Notify(TLN_BEGINDRAG, item, point);
        return;
    }
    // DragDetect runs its own message loop, during which the window may have been destroyed.
    if (!IsWindow(m_hWnd)) return;
    // The button came up inside the drag area: a click.
    pressed_ = nullptr;
    // The press left the selection alone because the row was already in it. Now that it was no
    // drag, the click narrows the selection to this row, unless Shift or Ctrl is held.
    if (wasSelected && !(flags & (MK_SHIFT | MK_CONTROL))) SelectAlone(item);
    Notify(TLN_CLICK, item, point);
}

void TreeListCtrl::OnLButtonUp(UINT, CPoint point) {
    // Null when the press was off the rows, when its item has since been freed, or when
    // OnLButtonDown has already reported the click.
    if (!pressed_) return;
    TreeListItem* item = pressed_;
    pressed_ = nullptr;
    Notify(TLN_CLICK, item, point);
}

void TreeListCtrl::OnLButtonDblClk(UINT, CPoint point) {
    // The hit test comes before Expand, which moves the rows and could put another item under the
    // mouse. A double click off the rows is still reported, with a null item.
    TreeListItem* item = HitTest(point.x, point.y, nullptr, nullptr);
    if (item && !item->children.empty()) Expand(item, TLE_TOGGLE | TLE_REDRAW);
    Notify(TLN_DBLCLK, item, point);
}

// Selects on the press, so that the selection already includes the row when TLN_RCLICK follows on
// release. A selection of several rows survives a right click on one of them.
void TreeListCtrl::OnRButtonDown(UINT flags, CPoint point) {
    int column = -1, part = 0;
    TreeListItem* item = HitTest(point.x, point.y, &column, &part);
    SetFocus();
    Click(item, flags, part, options_ & TLO_ROWSELECT);
}

void TreeListCtrl::OnRButtonUp(UINT, CPoint point) {
    Notify(TLN_RCLICK, HitTest(point.x, point.y, nullptr, nullptr), point);
}

void TreeListCtrl::OnRButtonDblClk(UINT, CPoint point) {
    Notify(TLN_RDBLCLK, HitTest(point.x, point.y, nullptr, nullptr), point);
}

void TreeListCtrl::OnMButtonUp(UINT, CPoint point) {
    Notify(TLN_MIDDLEUP, HitTest(point.x, point.y, nullptr, nullptr), point);
}

void TreeListCtrl::OnMouseMove(UINT flags, CPoint point) {
    // The parent sees the mouse move over the list, in the list's coordinates.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_MOUSEMOVE, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

// ---------------------------------------------------------------- keyboard

void TreeListCtrl::MoveTo(TreeListItem* item, bool extend) {
    // Steps beyond the first or last row arrive as null and change nothing.
    if (!item) return;
    if (extend) {
        if (selected_.size() >= 2 && selected_[1] == item)
            Select(selected_.front(), TLS_DESELECT | TLS_KEEP | TLS_REDRAW, TRUE);
        else
            Select(item, TLS_SELECT | TLS_KEEP | TLS_REDRAW, TRUE);
    } else {
        SelectAlone(item);
    }
    EnsureVisible(item);
}

void TreeListCtrl::OnKeyDown(UINT ch, UINT, UINT) {
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // The item selected last is where the keys move from.
    TreeListItem* current = selected_.empty() ? nullptr : selected_.back();
    int at = current ? IndexOfVisible(current) : -1;
    const int count = static_cast<int>(visible_.size());
    // Gives null for rows outside the list, including every index of an empty list, so the cases
    // below need no range tests of their own.
    auto item = [&](int i) { return i >= 0 && i < count ? visible_[static_cast<std::size_t>(i)] : nullptr; };
    RECT client{};
    GetClientRect(&client);
    int page = std::max<int>(client.bottom - headerHeight_, 0);
    switch (ch) {
    case VK_UP:
        // Without a current item both Up and Down go to the first row; for Down, -1 + 1 already
        // gives 0.
        MoveTo(item(at < 0 ? 0 : at - 1), shift);
        break;
    case VK_DOWN:
        MoveTo(item(at + 1), shift);
        break;
    case VK_HOME:
        if (shift && item(0)) {
            // SelectRange clears and notifies nobody, so the notification and the scrolling follow
            // separately.
            SelectRange(item(0), 0);
            Notify(TLN_SELCHANGED, item(0));
            EnsureVisible(item(0));
        } else {
            MoveTo(item(0), false);
        }
        break;
    case VK_END:
        if (shift && item(count - 1)) {
            SelectRange(item(count - 1), 0);
            Notify(TLN_SELCHANGED, item(count - 1));
            EnsureVisible(item(count - 1));
        } else {
            MoveTo(item(count - 1), false);
        }
        break;
    case VK_RIGHT:
        // The first press opens a closed branch and the next one goes to its first child, which is
        // the row directly below an expanded item.
        if (current && !current->children.empty() && !(current->flags & TLI_EXPANDED))
            Expand(current, TLE_EXPAND | TLE_REDRAW);
        else if (current && !current->children.empty())
            MoveTo(item(at + 1), false);
        break;
    case VK_LEFT:
        // Closes an open branch first; a closed or childless item passes the selection to its
        // parent, but not to the hidden root.
        if (current && !current->children.empty() && (current->flags & TLI_EXPANDED))
            Expand(current, TLE_COLLAPSE | TLE_REDRAW);
        else if (current && current->parent && current->parent != &root_)
            MoveTo(current->parent, false);
        break;
    case VK_PRIOR:
        // The page keys scroll the view and leave the selection where it is.
        ScrollTo(scrollY_ - page);
        break;
    case VK_NEXT:
        ScrollTo(scrollY_ + page);
        break;
    default:
        break;
    }
}

void TreeListCtrl::OnKeyUp(UINT ch, UINT, UINT flags) {
    Notify(TLN_KEYUP, selected_.empty() ? nullptr : selected_.back(), POINT{0, 0}, ch, flags);
}

LRESULT TreeListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Makes a dialog pass arrow keys and characters to the list instead of using them to move
    // between controls.
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Answers with the stored handle; the header asks for it each time it paints.
    if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(font_);
    return CWnd::WindowProc(message, wParam, lParam);
}

// The edit is ended while its item still exists, and without a notification. The items go next,
// also silently. The editor's window is destroyed here, while the editor object stays until the
// destructor.
void TreeListCtrl::OnDestroy() {
    EndEdit(false);
    if (editor_ && editor_->m_hWnd) editor_->DestroyWindow();
    for (TreeListItem* child : root_.children) FreeItem(child, false);
    root_.children.clear();
    visible_.clear();
    selected_.clear();
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------- in-place editing

CEdit* TreeListCtrl::OpenEditor(TreeListItem* item, int column, RECT area, const std::string& text, bool centre,
                                bool vcentre) {
    // A previous editor goes first.
    if (editor_) {
        // Destroying a visible editor takes its focus away, which would end the old edit with a
        // notification; the flag makes EndEdit return at once.
        ending_ = true;
        if (editor_->m_hWnd) editor_->DestroyWindow();
        ending_ = false;
        delete editor_;
        editor_ = nullptr;
    }
    editItem_ = nullptr;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
    SIZE s{};
    // A sample of letters and digits gives the line height of the current font; its width is not
    // used.
    GetTextExtentPoint32(dc, "abcdefghijklmnopqrstuvwxyz1234567890", 36, &s);
    if (old) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    RECT e{area.left, area.top, area.right, area.top + s.cy};
    if (vcentre) {
        // In a row of height 20 with a text height of 14, the editor starts 3 pixels below the
        // top.
        e.top = area.top + (area.bottom - area.top - s.cy) / 2;
        e.bottom = e.top + s.cy;
    }
    editor_ = new TreeListEdit(this);
    // Created without WS_VISIBLE, so font and text are in place before it appears.
    DWORD style = WS_CHILD | ES_AUTOHSCROLL | (centre ? ES_CENTER : ES_LEFT);
    if (!editor_->Create(style, e, this, kTreeListEditId)) {
        delete editor_;
        editor_ = nullptr;
        return nullptr;
    }
    // Set only after the window exists, because EndEdit takes a set item to mean that an edit is
    // running.
    editItem_ = item;
    editColumn_ = column;
    if (font_) editor_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    editor_->SetWindowText(text.c_str());
    editor_->ShowWindow(SW_SHOW);
    editor_->SetFocus();
    // Selects the whole text, so typing replaces it.
    editor_->SetSel(0, -1);
    return editor_;
}

// Uses column -1 for the label, which sets it apart from cell columns starting at 0. Null means
// the item is not editable or the editor could not be made. The control keeps ownership of the
// returned editor and deletes it when the next one opens.
CEdit* TreeListCtrl::EditLabel(TreeListItem* item) {
    if (!item || !(item->flags & TLI_EDITABLE)) return nullptr;
    int top = headerHeight_ + item->top - scrollY_;
    int left = LabelLeft(item) - scrollX_;
    RECT area{left, top, left + GetColumnWidth(0) - 2, top + item->height};
    return OpenEditor(item, -1, area, item->text, false, true);
}

// Only cells that are both text and editable open an editor. The cell's own alignment flags carry
// over, so the text stays where it was drawn. The width comes from column + 1 because header
// column 0 holds the labels.
CEdit* TreeListCtrl::EditCell(TreeListItem* item, int column) {
    TreeListCell* cell = GetCell(item, column);
    if (!cell || !(cell->flags & TLC_TEXT) || !(cell->flags & TLC_EDITABLE)) return nullptr;
    RECT r = CellRect(item, column);
    RECT area{r.left + 1, r.top, r.left + 1 + GetColumnWidth(column + 1) - 2, r.bottom};
    return OpenEditor(item, column, area, cell->text, cell->flags & TLC_CENTER, cell->flags & TLC_VCENTER);
}

// Hides the editor instead of destroying it, so a TLN_ENDEDIT handler can still read the text from
// it. Nothing is written to the item or cell here; that is left to the handler.
void TreeListCtrl::EndEdit(bool notify) {
    if (ending_ || !editor_ || !editor_->m_hWnd || !editItem_) return;
    // Hiding the editor can move the focus and bring the call back here through WM_KILLFOCUS; the
    // flag stops that second round, so one edit is reported at most once.
    ending_ = true;
    editor_->ShowWindow(SW_HIDE);
    if (notify) Notify(TLN_ENDEDIT, editItem_);
    // Cleared after the notification, which names this item; from then on further calls return
    // early.
    editItem_ = nullptr;
    ending_ = false;
}

}  // namespace paramui
