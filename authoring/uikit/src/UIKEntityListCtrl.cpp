// The entity list control: data, columns, rows, cells, layout, scrolling,
// drawing and hit testing. Selection, input, editing, sorting and the drag
// image are in UIKEntityListInput.cpp.
#include "uikit/UIKEntityListCtrl.h"

#include <algorithm>
#include <cstring>

#include "Qz2/QzObject.h"
#include "UIKColumns.h"
#include "UIKDrawing.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"

// Holds rows of text or entity ids with cells per column, lays them out below a header control and
// paints them through an off-screen bitmap. Inserting, deleting or resizing rows sets
// layoutDirty_, and drawing, hit testing and rectangle queries run UpdateRowPositions first when
// it is set. Row tops are content coordinates that include the header height; subtracting vScroll_
// gives window coordinates. DrawRow also records the label and cell rectangles that column fitting
// and hit testing read later. Column 0 is the label, and cell n belongs to column n + 1.
CUIKListRow* const CUIKEntityListCtrl::kRowFront = reinterpret_cast<CUIKListRow*>(static_cast<std::intptr_t>(-1));

// ---------------------------------------------------------------- cells and rows

CUIKListCell::~CUIKListCell() {
    delete[] text;
    // The cell owns its window as well as its text. The window may already have gone with its
    // parent, so IsWindow is asked first.
    if (window && ::IsWindow(window)) ::DestroyWindow(window);
}

CUIKListCell& CUIKListCell::operator=(const CUIKListCell& other) {
    if (this == &other) return *this;
    // The text is duplicated rather than shared, because each cell frees its own in the
    // destructor.
    SetText(other.text);
    flags = other.flags;
    image = other.image;
    image2 = other.image2;
    image3 = other.image3;
    height = other.height;
    width = other.width;
    window = other.window;
    data = other.data;
    callback = other.callback;
    return *this;
}

// Copies the new text before freeing the old one, so t may point into the cell's present text.
// Null leaves the cell without text, which DrawRowCells draws as an empty string.
void CUIKListCell::SetText(const char* t) {
    char* copy = nullptr;
    if (t) {
        size_t n = std::strlen(t);
        copy = new char[n + 1];
        std::memcpy(copy, t, n + 1);
    }
    delete[] text;
    text = copy;
}

// The row owns its cells, so deleting a row also destroys the child windows in them. The ids of
// those windows in cellIds_ are not touched here; whoever deletes a row has to drop them.
CUIKListRow::~CUIKListRow() {
    for (int i = 0; i < cellCount; ++i) delete cells[i];
    delete[] cells;
}

// Keeps Enter (13) and Escape (27) from the edit control itself. Enter hands the focus to the
// parent, so the edit loses it as it would on a click elsewhere, and Escape is passed to the
// parent as the same WM_CHAR.
LRESULT CUIKLabelEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == 13) {
        if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
        return 0;
    }
    if (message == WM_CHAR && wParam == 27) {
        if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, WM_CHAR, wParam, lParam);
        return 0;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- creation and appearance

CUIKEntityListCtrl::CUIKEntityListCtrl() {
    editBrush_ = ::CreateSolidBrush(RGB(255, 255, 255));
    edit_ = new CUIKLabelEdit;
}

CUIKEntityListCtrl::~CUIKEntityListCtrl() {
    // The window goes first, while the members still exist: destroying it runs OnDestroy, which
    // ends an edit and deletes the rows. The DeleteAllRows below covers a control whose window was
    // never made or is already gone.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    DeleteAllRows(FALSE);
    delete header_;
    // imageList_ and cellImageList_ are deleted with the control, so they must come from new and
    // have no other owner. rowImageList_ and font_ are merely borrowed and not deleted here.
    delete imageList_;
    delete cellImageList_;
    delete edit_;
    if (editBrush_) ::DeleteObject(editBrush_);
}

BOOL CUIKEntityListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // CS_DBLCLKS is what makes Windows send double-click messages to this class. WS_CLIPCHILDREN,
    // added below, keeps the list's painting off the header and the cell windows.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_BYTEALIGNCLIENT, theArrowCursor, nullptr, nullptr);
    if (!CreateEx(0, cls, "", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
    header_ = new CUIKHeaderCtrl;
    RECT hr{0, 0, rect.right, headerHeight_};
    header_->Create(CUIKHeaderCtrl::kStyle, hr, this, 0);
    header_->SetOwnerCtrl(this);
    header_->ModifyStyle(HDS_DRAGDROP, 0);
    // Comes after the header is created, because SetColors passes the first five colours on to it.
    SetColors(0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080, 0xC8C8C8);
    return TRUE;
}

void CUIKEntityListCtrl::SetFont(CFont* font, BOOL redraw) {
    // The pointer is kept, not a copy, and FontHandle reads it again at each row drawn, so the
    // font must outlive its use here.
    font_ = font;
    if (header_ && header_->m_hWnd) header_->SetFont(font, redraw);
    if (m_hWnd) CWnd::SetFont(font, redraw);
}

HFONT CUIKEntityListCtrl::FontHandle() const {
    if (font_ && font_->GetSafeHandle()) return static_cast<HFONT>(font_->GetSafeHandle());
    return nullptr;
}

// Rows use the six colours by index: 0 fills the background, 1 is plain text and 2 the colour
// behind it, 3 and 4 are text and fill of a selected row, and 5 fills a highlighted group. The
// values are COLORREFs, so the low byte is red.
void CUIKEntityListCtrl::SetColors(COLORREF c0, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    c_[0] = c0;
    c_[1] = c1;
    c_[2] = c2;
    c_[3] = c3;
    c_[4] = c4;
    c_[5] = c5;
    if (header_) header_->SetColors(c0, c1, c2, c3, c4);
}

void CUIKEntityListCtrl::GetColors(COLORREF* c0, COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4,
                                   COLORREF* c5) const {
    COLORREF* out[6] = {c0, c1, c2, c3, c4, c5};
    for (int i = 0; i < 6; ++i)
        if (out[i]) *out[i] = c_[i];
}

void CUIKEntityListCtrl::SetHeaderColors(COLORREF fill, COLORREF text, COLORREF textBack, COLORREF markedText,
                                         COLORREF markedFill) {
    if (header_) header_->SetColors(fill, text, textBack, markedText, markedFill);
}

void CUIKEntityListCtrl::SetImageList(CImageList* list) { imageList_ = list; }

void CUIKEntityListCtrl::SetRowImageList(CImageList* list) {
    rowImageList_ = list;
    // The width is cached for DrawRowLabel and HitTest. It is reset first so that a null list, or
    // one without a handle, counts as no icon rather than keeping the last list's width.
    iconWidth_ = 0;
    if (list && list->GetSafeHandle()) {
        int cx = 0, cy = 0;
        ::ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
        iconWidth_ = cx;
    }
}

void CUIKEntityListCtrl::SetImageList2(CImageList* list) { cellImageList_ = list; }

void CUIKEntityListCtrl::SetMarkedColumn(int column) {
    if (header_) header_->SetMarkedItem(column);
}

int CUIKEntityListCtrl::GetMarkedColumn() const { return header_ ? header_->GetMarkedItem() : -1; }

CWnd* CUIKEntityListCtrl::GetNotifyTarget() const { return m_hWnd ? GetOwner() : nullptr; }

// Sends synchronously, so the owner may change rows or cells before this returns; callers should
// not rely on row pointers read earlier. Without a window or an owner nothing is sent.
void CUIKEntityListCtrl::Notify(UINT code, WPARAM wParam) {
    CWnd* target = GetNotifyTarget();
    if (!target) return;
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    target->SendMessage(WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&hdr));
}

// ---------------------------------------------------------------- columns

void CUIKEntityListCtrl::ResizeCells(CUIKListRow* row, int slots) {
    if (slots <= 0) {
        for (int i = 0; i < row->cellCount; ++i) {
            // The id is read from the window itself, so it must be dropped from cellIds_ before
            // the cell's destructor destroys that window.
            if (row->cells[i] && row->cells[i]->window) cellIds_.erase(::GetDlgCtrlID(row->cells[i]->window));
            delete row->cells[i];
        }
        delete[] row->cells;
        row->cells = nullptr;
        row->cellCount = 0;
        return;
    }
    auto** cells = new CUIKListCell*[slots];
    for (int i = 0; i < slots; ++i) cells[i] = i < row->cellCount ? row->cells[i] : nullptr;
    for (int i = slots; i < row->cellCount; ++i) {
        if (row->cells[i] && row->cells[i]->window) cellIds_.erase(::GetDlgCtrlID(row->cells[i]->window));
        delete row->cells[i];
    }
    delete[] row->cells;
    row->cells = cells;
    row->cellCount = slots;
}

// Brings the header items, the comparison slots and the rows' cell arrays in line with n columns.
// Going from 3 to 5 adds header items 3 and 4 and gives each row 4 cell slots, one fewer than the
// columns because the label has no cell. Zero columns also deletes the rows.
void CUIKEntityListCtrl::SetColumnCount(int n) {
    if (n < 0) return;
    int old = columnCount_;
    columnCount_ = n;
    // Compared with the header's real item count rather than the old columnCount_, since the two
    // may differ; without a header window the old count stands in.
    int items = header_ && header_->m_hWnd ? header_->GetItemCount() : old;
    if (items == n) return;
    if (n == 0) {
        if (header_ && header_->m_hWnd)
            while (header_->GetItemCount() > 0) header_->DeleteItem(0);
        compares_.clear();
        comparesMade_ = false;
        activeCompare_ = nullptr;
        DeleteAllRows(TRUE);
        layoutDirty_ = 1;
        return;
    }
    if (n > items) {
        // compares_ has one slot per column, the label included, and is kept in step only once
        // comparesMade_ is set. New columns start without a comparison.
        if (comparesMade_) compares_.resize(static_cast<size_t>(n), nullptr);
        uikcolumns::AppendItems(header_, items, n);
        if (n > 1)
            for (int r = 0; r < rowCount_; ++r) ResizeCells(rows_[r], n - 1);
    } else {
        // Deleting from the end keeps the indexes of the items still to be deleted valid.
        if (header_ && header_->m_hWnd)
            for (int i = items - 1; i >= n; --i) header_->DeleteItem(i);
        if (comparesMade_) compares_.resize(static_cast<size_t>(n), nullptr);
        for (int r = 0; r < rowCount_; ++r) ResizeCells(rows_[r], n == 1 ? 0 : n - 1);
    }
    layoutDirty_ = 1;
}

void CUIKEntityListCtrl::RemoveColumn(int column) {
    if (column < 0 || column >= columnCount_) return;
    // With one column or none left, rows need no cell arrays, and SetColumnCount already covers
    // both cases. Below this point at least two columns remain.
    if (columnCount_ - 1 <= 1) {
        SetColumnCount(columnCount_ - 1);
        return;
    }
    --columnCount_;
    if (header_ && header_->m_hWnd) header_->DeleteItem(column);
    if (comparesMade_ && column < static_cast<int>(compares_.size())) compares_.erase(compares_.begin() + column);
    // The label column is no cell column: removing it takes away the first cell.
    int cell = column > 0 ? column - 1 : 0;
    for (int r = 0; r < rowCount_; ++r) {
        CUIKListRow* row = rows_[r];
        if (!row->cells) continue;
        if (cell < row->cellCount) {
            if (row->cells[cell] && row->cells[cell]->window) cellIds_.erase(::GetDlgCtrlID(row->cells[cell]->window));
            delete row->cells[cell];
            // Closes the gap. Removing column 2 of 4 deletes cell 1 and moves cell 2 into its
            // slot. The last slot is then cleared, since it still holds the pointer just moved and
            // ResizeCells would delete that cell when it cuts the slot off.
            for (int i = cell; i + 1 < row->cellCount; ++i) row->cells[i] = row->cells[i + 1];
            row->cells[row->cellCount - 1] = nullptr;
        }
        ResizeCells(row, columnCount_ - 1);
    }
    layoutDirty_ = 1;
    RedrawRows(nullptr, nullptr, TRUE);
}

void CUIKEntityListCtrl::AutoFitColumn(int column) {
    if (column < 0 || column >= columnCount_) return;
    SetColumnWidth(column, GetColumnFitWidth(column));
}

// Finds the widest content among the rows not hidden, from the rectangles DrawRow recorded, and
// adds 5 pixels. A label 80 pixels wide gives 95, as GetCellRect adds 10 on the left of a label.
// With no rows the column keeps its present width, and if nothing has any width the result is 10.
int CUIKEntityListCtrl::GetColumnFitWidth(int column) {
    if (rowCount_ == 0) return header_ && header_->m_hWnd ? header_->GetItemWidth(column) : 0;
    int widest = 0;
    // By index: a walk from row to row looks each row up again, which a log
    // of hundreds of rows, fitted again at each added line, cannot afford.
    for (int i = 0; i < rowCount_; ++i) {
        CUIKListRow* row = rows_[i];
        if (row->flags & UIK_ROW_HIDDEN) continue;
        RECT r{0, 0, 0, 0};
        GetCellRect(row, column, &r, TRUE);
        widest = std::max(widest, static_cast<int>(r.right - r.left));
    }
    return widest == 0 ? 10 : widest + 5;
}

// ---------------------------------------------------------------- rows

CUIKListRow* CUIKEntityListCtrl::GetRow(int index) const {
    return index >= 0 && index < rowCount_ ? rows_[index] : nullptr;
}

// Searches linearly, so calling it per row makes a loop quadratic. Null, the kRowFront marker and
// rows not in this list give -1; the marker is just an address to compare with and must not be
// dereferenced.
int CUIKEntityListCtrl::FindRow(const CUIKListRow* row) const {
    if (!row || row == kRowFront) return -1;
    for (int i = 0; i < rowCount_; ++i)
        if (rows_[i] == row) return i;
    return -1;
}

// Puts a row into the array, and the list owns it from then on. A null before appends, while
// kRowFront, or a row that is not in the list, puts it at the front. Placed before a listed row it
// joins that row's group; otherwise its group is 0. The row array is made here on first use.
CUIKListRow* CUIKEntityListCtrl::LinkRow(CUIKListRow* row, CUIKListRow* before, std::uintptr_t) {
    if (!row) return nullptr;
    if (!rows_) {
        rowCapacity_ = growBy_;
        rows_ = new CUIKListRow*[static_cast<size_t>(rowCapacity_)];
    }
    int beforeIndex = before && before != kRowFront ? FindRow(before) : -1;
    // The standard height is the minimum, and a taller cell already in the row raises it.
    row->height = rowHeight_;
    row->group = beforeIndex >= 0 ? before->group : 0;
    for (int i = 0; i < row->cellCount; ++i)
        if (row->cells[i]) row->height = std::max(row->height, row->cells[i]->height);
    // The array grows by a fixed step, so growBy_ must be above zero or the write below would run
    // past the end.
    if (rowCount_ == rowCapacity_) {
        int capacity = rowCapacity_ + growBy_;
        auto** grown = new CUIKListRow*[static_cast<size_t>(capacity)];
        std::copy(rows_, rows_ + rowCount_, grown);
        delete[] rows_;
        rows_ = grown;
        rowCapacity_ = capacity;
    }
    int at = before == nullptr ? rowCount_ : (beforeIndex >= 0 ? beforeIndex : 0);
    for (int i = rowCount_; i > at; --i) rows_[i] = rows_[i - 1];
    rows_[at] = row;
    ++rowCount_;
    // Without columns the scroll width comes from the labels, so a new row can change it; with
    // columns it comes from the header.
    if (columnCount_ == 0 && !holdLayout_) UpdateHorizontalLayout();
    layoutDirty_ = 1;
    return row;
}

CUIKListRow* CUIKEntityListCtrl::NewRow(const char* text, CUIKListRow* before, std::uintptr_t unused) {
    return LinkRow(new CUIKListRow(text), before, unused);
}

CUIKListRow* CUIKEntityListCtrl::InsertRow(const char* text, int image, CUIKListRow* before, std::uintptr_t unused) {
    CUIKListRow* row = NewRow(text, before, unused);
    row->image = image;
    return row;
}

void CUIKEntityListCtrl::AppendTextRows(std::span<const std::string_view> texts, std::size_t limit) {
    // Limit 0 means no limit. Texts that would drop out at once are skipped up front, which also
    // keeps drop within the rows there are: at limit 100, with 100 rows and 250 texts, the last
    // 100 texts stay and drop is 100.
    if (limit && texts.size() > limit) texts = texts.last(limit);
    if (texts.empty()) return;
    const auto count = static_cast<int>(texts.size());
    // The oldest rows that go; those that held only text wait behind the
    // kept rows, in the array's spare room, for a new text each. A log
    // scrolling through thousands of lines would otherwise free and make a
    // row for every one.
    const int drop =
        limit && static_cast<std::size_t>(rowCount_ + count) > limit ? rowCount_ + count - static_cast<int>(limit) : 0;
    int spare = 0;
    for (int i = 0; i < drop; ++i) {
        CUIKListRow* row = rows_[i];
        // The selection and the edited row are cleared for a row before it is reused as well as
        // before it is deleted, or they would go on to mean a different line.
        RemoveFromSelection(row);
        if (row == editedRow_) editedRow_ = nullptr;
        // Rows with cells are not reused, because their cells and child windows would have to be
        // taken down anyway.
        if (row->cellCount == 0) {
            rows_[spare++] = row;
        } else {
            ForgetCellWindowIds(row);
            delete row;
        }
    }
    // Kept rows to the front, the spare rows after them.
    std::rotate(rows_, rows_ + drop, rows_ + rowCount_);
    std::rotate(rows_ + rowCount_ - drop, rows_ + rowCount_ - drop + spare, rows_ + rowCount_);
    rowCount_ -= drop;
    CUIKListRow** reuse = rows_ + rowCount_;
    const int needed = rowCount_ + count;
    if (needed > rowCapacity_) {
        auto** grown = new CUIKListRow*[static_cast<size_t>(needed)];
        std::copy(rows_, rows_ + rowCount_ + spare, grown);
        delete[] rows_;
        rows_ = grown;
        rowCapacity_ = needed;
        reuse = rows_ + rowCount_;
    }
    // The spare rows are taken as the texts come: the first text's slot is
    // the first spare's own.
    for (int t = 0; t < count; ++t) {
        const std::string_view text = texts[static_cast<std::size_t>(t)];
        CUIKListRow* row = t < spare ? reuse[t] : nullptr;
        if (row) {
            // The length is passed because a string_view need not end in a zero. The fields below
            // are put back by hand so that nothing of the old line, such as its flags or tag,
            // shows up in the new one.
            row->text.SetString(text.data(), static_cast<int>(text.size()));
            row->image = 0;
            row->tag = 0;
            row->object = 0;
            row->flags = 0;
            row->data = 0;
            row->top = 0;
            row->labelRect = RECT{0, 0, 0, 0};
            row->visibleLabelRect = RECT{0, 0, 0, 0};
        } else {
            row = new CUIKListRow;
            row->text.SetString(text.data(), static_cast<int>(text.size()));
        }
        row->height = rowHeight_;
        row->group = 0;
        rows_[rowCount_++] = row;
    }
    for (int t = count; t < spare; ++t) delete reuse[t];
    layoutDirty_ = 1;
    if (columnCount_ == 0) UpdateHorizontalLayout();
}

CUIKListRow* CUIKEntityListCtrl::InsertObjectRow(QZ_ID object, CUIKListRow* before, std::uintptr_t unused) {
    // An id that does not resolve is refused, so no row is made. The row stores the id and no
    // text; LabelOf asks the object for its name at each draw, and a renamed entity shows its new
    // name at the next one.
    if (!QzGetObject(object)) return nullptr;
    CUIKListRow* row = NewRow(nullptr, before, unused);
    row->object = object;
    row->flags |= UIK_ROW_OBJECT | UIK_ROW_EDITABLE | UIK_ROW_DRAGGABLE;
    return row;
}

// Clears both records of the selection, the entry in selection_ and the flag on the row, which
// have to agree.
void CUIKEntityListCtrl::RemoveFromSelection(CUIKListRow* row) {
    auto it = std::find(selection_.begin(), selection_.end(), row);
    if (it != selection_.end()) selection_.erase(it);
    row->flags &= ~UIK_ROW_SELECTED;
}

// Goes by the row stored in the map rather than by the cells' windows, so it also works when a
// window has already been destroyed.
void CUIKEntityListCtrl::ForgetCellWindowIds(CUIKListRow* row) {
    for (auto it = cellIds_.begin(); it != cellIds_.end();) it = it->second == row ? cellIds_.erase(it) : std::next(it);
}

// Removes the row from the selection, the array, the edit state and the id map before deleting it,
// so none of these keeps a dangling pointer. An index out of range does nothing, which is also how
// DeleteRow ignores a row FindRow cannot find.
void CUIKEntityListCtrl::DeleteRowAt(int index, BOOL redraw) {
    if (index < 0 || index >= rowCount_) return;
    CUIKListRow* row = rows_[index];
    RemoveFromSelection(row);
    // The last row takes the array with it; LinkRow makes a new one when rows_ is null.
    if (rowCount_ == 1) {
        delete[] rows_;
        rows_ = nullptr;
        rowCount_ = 0;
        rowCapacity_ = 0;
        contentHeight_ = 0;
    } else {
        for (int i = index; i + 1 < rowCount_; ++i) rows_[i] = rows_[i + 1];
        --rowCount_;
    }
    if (row == editedRow_) editedRow_ = nullptr;
    ForgetCellWindowIds(row);
    delete row;
    layoutDirty_ = 1;
    if (redraw) RedrawRows(nullptr, nullptr, TRUE);
}

void CUIKEntityListCtrl::DeleteRow(CUIKListRow* row, BOOL redraw) { DeleteRowAt(FindRow(row), redraw); }

// Resets the list to empty: rows, selection, ids, scroll positions and the edited row, while
// columns and header stay. OnDestroy and the destructor pass FALSE, because a window on its way
// out needs no layout or painting.
void CUIKEntityListCtrl::DeleteAllRows(BOOL redraw) {
    selection_.clear();
    for (int i = 0; i < rowCount_; ++i) delete rows_[i];
    delete[] rows_;
    rows_ = nullptr;
    rowCount_ = rowCapacity_ = 0;
    cellIds_.clear();
    highlightedGroup_ = 0;
    hScroll_ = vScroll_ = 0;
    contentHeight_ = 0;
    editedRow_ = nullptr;
    layoutDirty_ = 1;
    if (redraw && m_hWnd) {
        UpdateHorizontalLayout();
        UpdateVerticalLayout();
        if (HDC dc = ::GetDC(m_hWnd)) {
            EraseBelowContent(dc);
            ::ReleaseDC(m_hWnd, dc);
        }
    }
}

void CUIKEntityListCtrl::SwapRows(int a, int b) {
    if (a < 0 || b < 0 || a >= rowCount_ || b >= rowCount_) return;
    std::swap(rows_[a], rows_[b]);
    layoutDirty_ = 1;
}

CUIKListRow* CUIKEntityListCtrl::GetNextRow(CUIKListRow* row) const {
    int i = FindRow(row);
    return i < 0 ? nullptr : GetRow(i + 1);
}
CUIKListRow* CUIKEntityListCtrl::GetPrevRow(CUIKListRow* row) const {
    int i = FindRow(row);
    return i < 0 ? nullptr : GetRow(i - 1);
}
CUIKListRow* CUIKEntityListCtrl::GetRowAfter(int index) const { return index < 0 ? nullptr : GetRow(index + 1); }
CUIKListRow* CUIKEntityListCtrl::GetRowBefore(int index) const { return index < 0 ? nullptr : GetRow(index - 1); }

CUIKListRow* CUIKEntityListCtrl::GetFirstShownRowFrom(int index) const {
    if (index < 0 || index >= rowCount_) return nullptr;
    for (int i = index; i < rowCount_; ++i)
        if (!(rows_[i]->flags & UIK_ROW_HIDDEN)) return rows_[i];
    return nullptr;
}
CUIKListRow* CUIKEntityListCtrl::GetLastShownRowFrom(int index) const {
    if (index < 0 || index >= rowCount_) return nullptr;
    for (int i = index; i >= 0; --i)
        if (!(rows_[i]->flags & UIK_ROW_HIDDEN)) return rows_[i];
    return nullptr;
}
CUIKListRow* CUIKEntityListCtrl::GetFirstShownRow() const { return GetFirstShownRowFrom(0); }
// Skips hidden rows, so this can be a row before the one at rowCount_ - 1.
CUIKListRow* CUIKEntityListCtrl::GetLastRow() const { return GetLastShownRowFrom(rowCount_ - 1); }
// Null starts the walk at the first shown row. A row not in the list ends it, so a loop must fetch
// the next row before deleting the current one.
CUIKListRow* CUIKEntityListCtrl::GetNextShownRow(CUIKListRow* row) const {
    if (!row) return GetFirstShownRow();
    int i = FindRow(row);
    return i < 0 ? nullptr : GetFirstShownRowFrom(i + 1);
}
CUIKListRow* CUIKEntityListCtrl::GetPrevShownRow(CUIKListRow* row) const {
    int i = FindRow(row);
    return i <= 0 ? nullptr : GetLastShownRowFrom(i - 1);
}
int CUIKEntityListCtrl::GetShownRowCount() const {
    int n = 0;
    for (int i = 0; i < rowCount_; ++i)
        if (!(rows_[i]->flags & UIK_ROW_HIDDEN)) ++n;
    return n;
}

CUIKListRow* CUIKEntityListCtrl::FindObjectRowFrom(QZ_ID object, int index) const {
    for (int i = std::max(index, 0); i < rowCount_; ++i)
        if (rows_[i]->object == object) return rows_[i];
    return nullptr;
}
// The search begins at the given row itself, not after it, so finding the next match means passing
// the row that follows. Null or an unlisted row searches from the start.
CUIKListRow* CUIKEntityListCtrl::FindObjectRow(QZ_ID object, CUIKListRow* row) const {
    return FindObjectRowFrom(object, std::max(FindRow(row), 0));
}

void CUIKEntityListCtrl::SetRowData(CUIKListRow* row, std::uintptr_t data) {
    if (row) row->data = data;
}
std::uintptr_t CUIKEntityListCtrl::GetRowData(CUIKListRow* row) const { return row ? row->data : 0; }
void CUIKEntityListCtrl::SetRowTag(CUIKListRow* row, std::uintptr_t tag) {
    if (row) row->tag = tag;
}
std::uintptr_t CUIKEntityListCtrl::GetRowTag(CUIKListRow* row) const { return row ? row->tag : 0; }
// Replaces the whole flag word, so to change one flag, start from GetRowFlags. For hiding, ShowRow
// is the better way, as it also marks the layout for a new pass.
void CUIKEntityListCtrl::SetRowFlags(CUIKListRow* row, std::uint32_t flags) {
    if (row) row->flags = flags;
}
std::uint32_t CUIKEntityListCtrl::GetRowFlags(CUIKListRow* row) const { return row ? row->flags : 0; }
void CUIKEntityListCtrl::SetRowImage(CUIKListRow* row, int image) {
    if (row) row->image = image;
}
int CUIKEntityListCtrl::GetRowImage(CUIKListRow* row) const { return row ? row->image : -1; }
void CUIKEntityListCtrl::ShowRow(CUIKListRow* row, BOOL show) {
    if (!row) return;
    if (show)
        row->flags &= ~UIK_ROW_HIDDEN;
    else
        row->flags |= UIK_ROW_HIDDEN;
    layoutDirty_ = 1;
}
int CUIKEntityListCtrl::IsRowHidden(CUIKListRow* row) const { return row && (row->flags & UIK_ROW_HIDDEN) ? 1 : 0; }
void CUIKEntityListCtrl::SetRowDraggable(CUIKListRow* row, BOOL on) {
    if (!row) return;
    if (on)
        row->flags |= UIK_ROW_DRAGGABLE;
    else
        row->flags &= ~UIK_ROW_DRAGGABLE;
}
int CUIKEntityListCtrl::IsRowDraggable(CUIKListRow* row) const {
    return row && (row->flags & UIK_ROW_DRAGGABLE) ? 1 : 0;
}
void CUIKEntityListCtrl::SetHeightOfRow(CUIKListRow* row, int height) {
    if (!row) return;
    row->height = height;
    layoutDirty_ = 1;
}
int CUIKEntityListCtrl::GetHeightOfRow(CUIKListRow* row) const { return row ? row->height : 0; }

// Copies the fields picked by the mask bits; 5, for example, is 1 + 4 and copies the flags and the
// object. Text, cells, height and group stay as they are.
int CUIKEntityListCtrl::CopyRowAttributes(CUIKListRow* row, std::uint32_t mask, CUIKListRow* source) {
    if (!row || !source) return 0;
    if (mask & 1) row->flags = source->flags;
    if (mask & 2) row->tag = source->tag;
    if (mask & 4) row->object = source->object;
    if (mask & 8) row->data = source->data;
    if (mask & 16) row->image = source->image;
    return 1;
}

void CUIKEntityListCtrl::SetRowHeight(int height) {
    // Rows already in the list keep their height; LinkRow and AppendTextRows use the new value for
    // later rows. It is also the step for scrolling and the tallest band a label's text is drawn
    // in.
    rowHeight_ = height;
    layoutDirty_ = 1;
}

void CUIKEntityListCtrl::ToggleHiddenRows() {
    hideHidden_ = !hideHidden_;
    layoutDirty_ = 1;
    UpdateRowPositions();
    UpdateHorizontalLayout();
    Redraw();
}

int CUIKEntityListCtrl::IsRowVisible(CUIKListRow* row) const {
    if (!row) return 0;
    return (row->flags & UIK_ROW_HIDDEN) && hideHidden_ ? 0 : 1;
}

CUIKListRow* CUIKEntityListCtrl::GetRowOfControlId(int id) const {
    auto it = cellIds_.find(id);
    return it == cellIds_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- cells

void CUIKEntityListCtrl::SetCell(CUIKListRow* row, int index, CUIKListCell* cell) {
    if (!row || index < 0 || index >= columnCount_) return;
    if (!row->cells) {
        // The trailing parentheses set the slots to null, which the test for an old cell below
        // depends on.
        row->cells = new CUIKListCell*[static_cast<size_t>(columnCount_)]();
        row->cellCount = columnCount_;
    }
    if (index >= row->cellCount) ResizeCells(row, index + 1);
    if (CUIKListCell* old = row->cells[index]) {
        if (old->window) cellIds_.erase(::GetDlgCtrlID(old->window));
        delete old;
    }
    row->cells[index] = cell;
    if (cell && (cell->flags & UIK_CELL_WINDOW) && cell->window) {
        RECT c{0, 0, 0, 0};
        ::GetClientRect(cell->window, &c);
        // One pixel more than the window's client area, matched in DrawRowCells, which sizes the
        // window to the row height less one. A window 20 high makes the row at least 21.
        cell->height = c.bottom + 1;
        cell->width = c.right;
        row->height = std::max(row->height, cell->height);
        // A small id of the list's own, mapped back to the row.
        int id = nextCellId_;
        while (cellIds_.count(id)) id = id >= 0xFFFF ? 2000 : id + 1;
        nextCellId_ = id >= 0xFFFF ? 2000 : id + 1;
        ::SetWindowLongPtr(cell->window, GWLP_ID, id);
        cellIds_[id] = row;
    } else if (cell) {
        row->height = std::max(row->height, cell->height);
    }
    layoutDirty_ = 1;
}

// The one bounds check that the cell accessors share: no row, no cell array, an index outside the
// columns or slots, and an empty slot all come back as null.
CUIKListCell* CUIKEntityListCtrl::GetCell(CUIKListRow* row, int index) const {
    if (!row || !row->cells || index < 0 || index >= columnCount_ || index >= row->cellCount) return nullptr;
    return row->cells[index];
}

void CUIKEntityListCtrl::CopyCell(CUIKListRow* row, int index, const CUIKListCell* source) {
    CUIKListCell* cell = GetCell(row, index);
    if (cell && source) *cell = *source;
}

void CUIKEntityListCtrl::DeleteCell(CUIKListRow* row, int index) {
    CUIKListCell* cell = GetCell(row, index);
    if (!cell || index >= columnCount_ - 1) return;
    if (cell->window) cellIds_.erase(::GetDlgCtrlID(cell->window));
    delete cell;
    row->cells[index] = nullptr;
    // Once the last cell is gone the array is freed too, so the row counts as plain text again,
    // which AppendTextRows looks for when it reuses rows.
    for (int i = 0; i < row->cellCount; ++i)
        if (row->cells[i]) return;
    ResizeCells(row, 0);
}

void CUIKEntityListCtrl::SetCellFlags(CUIKListRow* row, int index, std::uint32_t flags) {
    if (CUIKListCell* c = GetCell(row, index)) c->flags = flags;
}
std::uint32_t CUIKEntityListCtrl::GetCellFlags(CUIKListRow* row, int index) const {
    CUIKListCell* c = GetCell(row, index);
    return c ? c->flags : 0;
}
void CUIKEntityListCtrl::SetCellText(CUIKListRow* row, int index, const char* text) {
    if (CUIKListCell* c = GetCell(row, index)) c->SetText(text);
}
const char* CUIKEntityListCtrl::GetCellText(CUIKListRow* row, int index) const {
    CUIKListCell* c = GetCell(row, index);
    return c ? c->text : nullptr;
}
void CUIKEntityListCtrl::SetCellData(CUIKListRow* row, int index, std::uintptr_t data) {
    if (CUIKListCell* c = GetCell(row, index)) c->data = data;
}
std::uintptr_t CUIKEntityListCtrl::GetCellData(CUIKListRow* row, int index) const {
    CUIKListCell* c = GetCell(row, index);
    return c ? c->data : 0;
}
void CUIKEntityListCtrl::SetCellHeight(CUIKListRow* row, int index, int height) {
    CUIKListCell* c = GetCell(row, index);
    if (!c) return;
    c->height = height;
    row->height = std::max(rowHeight_, height);
    layoutDirty_ = 1;
}
int CUIKEntityListCtrl::GetCellHeight(CUIKListRow* row, int index) const {
    CUIKListCell* c = GetCell(row, index);
    return c ? c->height : 0;
}

// With visible set, gives the rectangle recorded by the last DrawRow for the label or cell, which
// is empty for a missing cell. Otherwise it works out the whole area from the row's top and the
// header; for the label column that area spans the client width.
void CUIKEntityListCtrl::GetCellRect(CUIKListRow* row, int column, RECT* r, BOOL visible) {
    if (!r || !row) return;
    *r = RECT{0, 0, 0, 0};
    if (layoutDirty_) UpdateRowPositions();
    if (visible) {
        if (column == 0) {
            *r = row->labelRect;
            r->left -= 10;
        } else if (CUIKListCell* c = GetCell(row, column - 1)) {
            *r = c->rect;
            if ((c->flags & UIK_CELL_WINDOW) && c->window) r->right = r->left + c->width;
        }
        return;
    }
    int top = row->top - vScroll_;
    if (column == 0) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        *r = RECT{0, top, client.right, top + row->height};
    } else if (header_ && header_->m_hWnd) {
        RECT item{0, 0, 0, 0};
        GetColumnRect(column, &item);
        // The column rectangle stops one pixel short of the item's right edge.
        *r = RECT{item.left, top, item.right + 1, top + row->height};
    }
}

// ---------------------------------------------------------------- layout

void CUIKEntityListCtrl::UpdateRowPositions() {
    int y = headerHeight_;
    for (int i = 0; i < rowCount_; ++i) {
        CUIKListRow* row = rows_[i];
        if (row->flags & UIK_ROW_HIDDEN) continue;
        row->top = y;
        y += row->height;
    }
    contentHeight_ = y;
    // Cleared before the scroll bar is touched: showing or hiding it can resize the window at
    // once, and OnSize could lead back here through the column fitting.
    layoutDirty_ = 0;
    UpdateVerticalLayout();
}

// Makes the header at least as wide as the client area and sets the scroll range from the total
// column width, or from the widest label when there are no columns. SWP_NOMOVE leaves the header
// at the offset ScrollHorizontalTo gave it.
void CUIKEntityListCtrl::UpdateHorizontalLayout() {
    if (!header_ || !header_->m_hWnd || !m_hWnd) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int total = columnCount_ > 0 ? header_->GetTotalWidth() : GetColumnFitWidth(0);
    ::SetWindowPos(header_->m_hWnd, nullptr, 0, 0, std::max(total, static_cast<int>(client.right)), headerHeight_,
                   SWP_NOMOVE | SWP_NOZORDER);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = total;
    si.nPage = static_cast<UINT>(client.right);
    SetScrollInfo(SB_HORZ, &si, TRUE);
    if (total < client.right) hScroll_ = 0;
}

// Sets the vertical range and pulls the position back when the content has shrunk or the window
// has grown. With 500 of content in a client height of 200, a position of 350 becomes 300; content
// that fits goes back to 0.
void CUIKEntityListCtrl::UpdateVerticalLayout() {
    if (!m_hWnd) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (contentHeight_ != 0) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMax = contentHeight_;
        si.nPage = static_cast<UINT>(client.bottom);
        SetScrollInfo(SB_VERT, &si, TRUE);
        if (contentHeight_ < client.bottom)
            vScroll_ = 0;
        else if (vScroll_ > contentHeight_ - client.bottom)
            vScroll_ = contentHeight_ - client.bottom;
        SetScrollPos(SB_VERT, vScroll_, TRUE);
    }
    if (header_ && header_->m_hWnd)
        ::SetWindowPos(header_->m_hWnd, nullptr, 0, 0, client.right, headerHeight_, SWP_NOZORDER);
}

// Fills from the bottom of the last row down. The rows cover their own background, so filling more
// than this would cause flicker. With contentHeight_ at 0 the whole client area is filled.
void CUIKEntityListCtrl::EraseBelowContent(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int top = std::max(contentHeight_ - vScroll_, 0);
    if (top < client.bottom) uikdraw::Fill(dc, 0, top, client.right, client.bottom, c_[0]);
}

// ---------------------------------------------------------------- drawing

CString CUIKEntityListCtrl::LabelOf(const CUIKListRow* row) const {
    if (!(row->flags & UIK_ROW_OBJECT)) return row->text;
    QzObject* o = QzGetObject(row->object);
    if (!o) return CString("Unnamed Entity");
    const char* name = o->GetName();
    return CString(name ? name : "");
}

COLORREF CUIKEntityListCtrl::RowBackground(const CUIKListRow* row) const {
    if (row->flags & UIK_ROW_SELECTED) return c_[4];
    if (row->group == highlightedGroup_) return c_[5];
    return c_[0];
}

void CUIKEntityListCtrl::ApplyRowColours(HDC dc, const CUIKListRow* row) const {
    if (row->flags & UIK_ROW_SELECTED) {
        ::SetTextColor(dc, c_[3]);
        ::SetBkColor(dc, c_[4]);
    } else if (row->group == highlightedGroup_) {
        // The highlight may be too dark for the rows' text colour.
        ::SetTextColor(dc, ReadableTextColor(c_[1], c_[5]));
        ::SetBkColor(dc, c_[5]);
    } else {
        ::SetTextColor(dc, c_[1]);
        ::SetBkColor(dc, c_[2]);
    }
}

// Draws from first to last, where null stands for the first shown row and the end of the list.
// With paint FALSE nothing reaches the screen, but DrawRow still records rectangles, which is how
// contents can be measured before a column is fitted.
void CUIKEntityListCtrl::RedrawRows(CUIKListRow* first, CUIKListRow* last, BOOL paint) {
    if (!m_hWnd) return;
    HDC dc = nullptr;
    if (rowCount_ > 0) {
        if (layoutDirty_) UpdateRowPositions();
        if (paint) dc = ::GetDC(m_hWnd);
        CDC* cdc = dc ? CDC::FromHandle(dc) : nullptr;
        bool drewOne = false;
        for (CUIKListRow* row = first ? first : GetFirstShownRowFrom(0); row; row = GetNextShownRow(row)) {
            bool drawn = false;
            if (row->top - vScroll_ + row->height >= headerHeight_) drawn = DrawRow(row, cdc, paint) != 0;
            // Rows go downwards, so the first one that fails to draw after one has succeeded lies
            // below the window, and the rest can be skipped. When measuring, the walk continues to
            // the end.
            if (paint && !drawn && drewOne) break;
            drewOne = drewOne || drawn;
            if (row == last) break;
        }
    }
    if (paint) {
        if (!dc) dc = ::GetDC(m_hWnd);
        if (dc) {
            EraseBelowContent(dc);
            ::ReleaseDC(m_hWnd, dc);
        }
    }
    if (header_ && header_->m_hWnd) header_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CUIKEntityListCtrl::DrawRowLabel(CUIKListRow* row, HDC m, const RECT& client, int xOrg, int width, BOOL paint) {
    const int h = row->height;
    bool haveItems = header_ && header_->m_hWnd && header_->GetItemCount() > 0;
    RECT col0 = client;
    if (haveItems) GetColumnRect(0, &col0);
    // The bitmap starts at window x xOrg, so window positions lose that amount. With columns the
    // scroll offset is already in the column rectangle, because the header itself is moved;
    // without them it is subtracted here.
    int labelX = col0.left + labelOffset_ - xOrg - (columnCount_ == 0 ? hScroll_ : 0);
    int mh = std::min(h, rowHeight_);
    RECT textRect{labelX - 5, 0, col0.right - xOrg, mh};
    CString label = LabelOf(row);
    ApplyRowColours(m, row);
    SIZE ts{0, 0};
    ::GetTextExtentPoint32(m, label, label.GetLength(), &ts);
    if (paint) ::DrawText(m, label, label.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER);
    int top = (h - ts.cy) / 2;
    // Adding xOrg turns the x values back into window coordinates, while top and bottom count from
    // the row's own top. visibleLabelRect is the same but cut off at the right edge of the column,
    // for hit testing.
    row->labelRect = RECT{labelX + xOrg, top, labelX + static_cast<int>(ts.cx) + xOrg, top + ts.cy};
    row->visibleLabelRect = row->labelRect;
    row->visibleLabelRect.right = std::min(labelX + static_cast<int>(ts.cx), static_cast<int>(textRect.right)) + xOrg;
    if (paint && row->image >= 0 && rowImageList_ && rowImageList_->GetSafeHandle()) {
        // The icon ends 5 pixels left of the label and is treated as square: with the label at 40
        // and a width of 16 it is drawn at 19. It is skipped when wholly outside the bitmap.
        int ix = labelX - iconWidth_ - 5, iy = (h - iconWidth_) / 2;
        if (ix + iconWidth_ > 0 && ix < width)
            ::ImageList_Draw(rowImageList_->GetSafeHandle(), row->image, m, ix, iy, ILD_NORMAL);
    }
}

void CUIKEntityListCtrl::DrawRowCells(CUIKListRow* row, HDC m, int xOrg, int width, int screenTop, BOOL paint) {
    const int h = row->height;
    const int mh = std::min(h, rowHeight_);
    CWnd* target = GetNotifyTarget();
    UINT id = static_cast<UINT>(GetDlgCtrlID());
    for (int c = 0; c + 1 < columnCount_ && c < row->cellCount && row->cells; ++c) {
        CUIKListCell* cell = row->cells[c];
        if (!cell) continue;
        ApplyRowColours(m, row);
        // Runs before the flags and contents are read, so the callback can fill in the cell just
        // in time. It is also called in a measuring pass, and it must not replace or delete the
        // cell, which is used below.
        if (cell->callback) cell->callback(row, c, cell);
        RECT cr{0, 0, 0, 0};
        GetColumnRect(c + 1, &cr);
        RECT r{cr.left - xOrg, 0, cr.right - xOrg, h};
        cell->rect = r;
        if ((cell->flags & UIK_CELL_WINDOW) && cell->window) {
            ::SetWindowPos(cell->window, HWND_BOTTOM, cr.left, screenTop, cell->width, h - 1,
                           SWP_NOREDRAW | SWP_SHOWWINDOW);
            ::RedrawWindow(cell->window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        } else if (cell->flags & UIK_CELL_IMAGE) {
            if (r.right > 0 && r.left < width && cellImageList_ && cellImageList_->GetSafeHandle()) {
                // When several image flags are set, the third image wins over the second and the
                // second over the first.
                int image = (cell->flags & UIK_CELL_IMAGE3)   ? cell->image3
                            : (cell->flags & UIK_CELL_IMAGE2) ? cell->image2
                                                              : cell->image;
                int iw = 0, ih = 0;
                ::ImageList_GetIconSize(cellImageList_->GetSafeHandle(), &iw, &ih);
                int ix = r.left + (r.right - r.left - iw) / 2, iy = (h - ih) / 2;
                if (paint) ::ImageList_Draw(cellImageList_->GetSafeHandle(), image, m, ix, iy, ILD_NORMAL);
                // Narrows the recorded rectangle from the column's width to the picture itself, so
                // that HitTest can tell a click on the image from one beside it.
                cell->rect = RECT{ix + xOrg, iy + row->top, ix + iw + xOrg, iy + ih + row->top};
            }
        } else if (cell->flags & UIK_CELL_TEXT) {
            // Bits 8 to 19 of the cell flags carry DrawText's own format bits: DT_RIGHT, which is
            // 2, is stored as 0x200. The text stays on a single line whatever they say.
            UINT format = ((cell->flags >> 8) & 0xFFF) | DT_SINGLELINE;
            RECT tr = r;
            if (format & DT_BOTTOM) tr.top = tr.bottom - mh;
            if (!(format & DT_VCENTER)) tr.bottom = mh;
            const char* text = cell->text ? cell->text : "";
            int len = static_cast<int>(std::strlen(text));
            if (paint) ::DrawText(m, text, len, &tr, format);
            SIZE s{0, 0};
            ::GetTextExtentPoint32(m, text, len, &s);
            int left = r.left + (r.right - r.left - s.cx) / 2 + xOrg;
            int ctop = row->top + (h - s.cy) / 2;
            cell->rect = RECT{left, ctop, left + s.cx, ctop + s.cy};
        } else if (cell->flags & UIK_CELL_OWNERDRAW) {
            // The owner finds the cell's index in itemID and the row's pointer in itemData. The
            // rectangle and the DC belong to the row's bitmap, so its top is 0 and not the row's
            // place in the window.
            DRAWITEMSTRUCT dis{0xFFFFFFFFu,
                               id,
                               static_cast<UINT>(c),
                               0,
                               0,
                               m_hWnd,
                               m,
                               RECT{r.left, 0, r.right, h},
                               reinterpret_cast<ULONG_PTR>(row)};
            if (target) target->SendMessage(WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        }
    }
}

// Draws one row into a bitmap and copies it to the window in one step, which avoids flicker.
// Returns 0 when the row is off the screen or no bitmap could be made, and RedrawRows uses that to
// stop. With paint FALSE it does the same work without the copy.
int CUIKEntityListCtrl::DrawRow(CUIKListRow* row, CDC* cdc, BOOL paint) {
    if (!row || !m_hWnd) return 0;
    if (layoutDirty_) UpdateRowPositions();
    HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
    bool own = false;
    if (!dc) {
        dc = ::GetDC(m_hWnd);
        if (!dc) return 0;
        own = true;
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT clip{0, 0, 0, 0};
    ::GetClipBox(dc, &clip);
    // The bitmap need only be as wide as the clip region, while its height is the row's. An empty
    // clip box falls back to the client area, so that measuring still has something to work on.
    RECT area = ::IsRectEmpty(&clip) ? client : RECT{clip.left, 0, clip.right, row->height};
    int xOrg = area.left;
    int width = area.right - area.left;
    int h = row->height;
    int screenTop = row->top - vScroll_;
    RECT onScreen{0, screenTop, client.right, screenTop + h};
    RECT meet;
    // Tested only when painting; a measuring pass must also reach rows outside the window.
    if (paint && !::IntersectRect(&meet, &onScreen, &client)) {
        if (own) ::ReleaseDC(m_hWnd, dc);
        return 0;
    }
    uikdraw::MemoryDC mem(dc, width, h);
    if (!mem.Ok()) {
        if (own) ::ReleaseDC(m_hWnd, dc);
        return 0;
    }
    HDC m = mem.Get();
    mem.SelectFont(FontHandle());
    CWnd* target = GetNotifyTarget();
    UINT id = static_cast<UINT>(GetDlgCtrlID());
    if (row->flags & UIK_ROW_OWNERDRAW) {
        DRAWITEMSTRUCT dis{
            0xFFFFFFFFu, id, 0, 0, 0, m_hWnd, m, RECT{-xOrg, 0, width, h}, reinterpret_cast<ULONG_PTR>(row)};
        if (target) target->SendMessage(WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    } else {
        if (paint) uikdraw::Fill(m, 0, 0, width, h, RowBackground(row));
        DrawRowLabel(row, m, client, xOrg, width, paint);
        DrawRowCells(row, m, xOrg, width, screenTop, paint);
        // Style bit 2 draws a line along the row's bottom pixel, white between rows and black
        // below the last shown one. Bit 4 draws black lines at the columns' left edges.
        if (paint && (style_ & 2))
            uikdraw::Fill(m, 0, h - 1, width, h, GetNextShownRow(row) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        if (paint && (style_ & 4))
            for (int c = 0; c < columnCount_; ++c) {
                RECT cr{0, 0, 0, 0};
                GetColumnRect(c, &cr);
                int x = cr.left - (c == 0 ? 1 : 0) - xOrg;
                uikdraw::Fill(m, x, 0, x + 1, h, RGB(0, 0, 0));
            }
    }
    if (paint) {
        ::BitBlt(dc, xOrg, screenTop, width, h, m, 0, 0, SRCCOPY);
        RECT done{xOrg, screenTop, xOrg + width, screenTop + h};
        ::ValidateRect(m_hWnd, &done);
    }
    if (own) ::ReleaseDC(m_hWnd, dc);
    return 1;
}

// BeginPaint clears the update region, without which Windows would keep sending WM_PAINT. The rows
// are painted through a DC of their own, so the whole window is redrawn and not just the invalid
// part.
void CUIKEntityListCtrl::OnPaint() {
    PAINTSTRUCT ps;
    HDC paint = ::BeginPaint(m_hWnd, &ps);
    RedrawRows(nullptr, nullptr, TRUE);
    if (paint) EraseBelowContent(paint);
    ::EndPaint(m_hWnd, &ps);
}

// TRUE stops Windows from erasing the background itself, which would flash behind the rows before
// they are copied over.
BOOL CUIKEntityListCtrl::OnEraseBkgnd(CDC* dc) {
    if (dc) EraseBelowContent(dc->GetSafeHdc());
    return TRUE;
}

void CUIKEntityListCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    UpdateVerticalLayout();
    UpdateHorizontalLayout();
}

void CUIKEntityListCtrl::OnDestroy() {
    // The edit ends while its row still exists, and the rows go while the window and its child
    // windows are still there.
    EndEdit(FALSE);
    DeleteAllRows(FALSE);
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------- hit testing

CUIKListRow* CUIKEntityListCtrl::HitTest(int x, int y, int* column, std::uint32_t* flags) {
    std::uint32_t f = 0;
    if (layoutDirty_) UpdateRowPositions();
    if (y > 0 && y < headerHeight_) {
        f = 1;
        for (int c = 0; c < columnCount_; ++c) {
            RECT r{0, 0, 0, 0};
            GetColumnRect(c, &r);
            if (r.left < x && x < r.right) {
                f = 0x100;
                if (column) *column = c - 1;
                break;
            }
        }
        if (flags) *flags = f;
        return nullptr;
    }
    // Row tops are content coordinates, so the scroll offset is added first: y 50 with a scroll of
    // 30 looks for the row at 80.
    int yc = y + vScroll_;
    CUIKListRow* row = nullptr;
    for (CUIKListRow* r = GetFirstShownRow(); r; r = GetNextShownRow(r))
        if (r->top < yc && yc < r->top + r->height) {
            row = r;
            break;
        }
    if (!row) {
        if (column) *column = -1;
        if (flags) *flags = 1;
        return nullptr;
    }
    bool haveItems = header_ && header_->m_hWnd && header_->GetItemCount() > 0;
    int c = columnCount_;
    RECT col0;
    ::GetClientRect(m_hWnd, &col0);
    if (!haveItems) {
        c = 0;
    } else {
        for (int i = 0; i < columnCount_; ++i) {
            RECT r{0, 0, 0, 0};
            GetColumnRect(i, &r);
            if (r.left < x && x < r.right) {
                c = i;
                break;
            }
        }
        GetColumnRect(0, &col0);
    }
    if (c >= 1) {
        if (c > row->cellCount) {
            if (flags) *flags = 1;
            return row;
        }
        CUIKListCell* cell = row->cells ? row->cells[c - 1] : nullptr;
        // 0x80 means the point is on the cell's contents, 0x40 that it is in the column but beside
        // them.
        if (cell)
            f |= (cell->rect.left < x && x < cell->rect.right) ? 0x80 : 0x40;
        else
            f = 1;
        if (column) *column = c - 1;
    } else {
        int xx = x - col0.left;
        int L = labelOffset_, W = iconWidth_, G = iconGap_;
        // Splits the space before the label into zones, left to right. With L 50, W 16 and G 4 the
        // limits are 10, 26 and 46: below 10 gives 8, below 26 gives 2, below 46 gives 4. From
        // there on it is 0x10 up to the label's visible end and 0x20 after it.
        if (xx < L - 2 * (W + G))
            f |= 8;
        else if (xx < L - (W + 2 * G))
            f |= 2;
        else if (xx < L - G)
            f |= 4;
        else if (xx < row->visibleLabelRect.right)
            f |= 0x10;
        else
            f |= 0x20;
        if (column) *column = -1;
    }
    if (flags) *flags = f;
    return row;
}

// ---------------------------------------------------------------- scrolling

void CUIKEntityListCtrl::ScrollVerticalTo(int position) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int maxPos = std::max(contentHeight_ - static_cast<int>(client.bottom), 0);
    position = std::clamp(position, 0, maxPos);
    if (position != vScroll_) {
        int delta = vScroll_ - position;
        vScroll_ = position;
        SetScrollPos(SB_VERT, vScroll_, TRUE);
        RECT below{0, headerHeight_, client.right, client.bottom};
        ::ScrollWindow(m_hWnd, 0, delta, &below, &below);
    }
    if (header_ && header_->m_hWnd)
        ::SetWindowPos(header_->m_hWnd, nullptr, 0, 0, client.right, headerHeight_, SWP_NOZORDER);
}

void CUIKEntityListCtrl::ScrollHorizontalTo(int position) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int total = columnCount_ > 0 && header_ ? header_->GetTotalWidth() : GetColumnFitWidth(0);
    int maxPos = std::max(total - static_cast<int>(client.right), 0);
    position = std::clamp(position, 0, maxPos);
    if (position != hScroll_) {
        int delta = hScroll_ - position;
        hScroll_ = position;
        SetScrollPos(SB_HORZ, hScroll_, TRUE);
        ::ScrollWindow(m_hWnd, delta, 0, nullptr, nullptr);
    }
    if (header_ && header_->m_hWnd) {
        RECT hw;
        ::GetWindowRect(header_->m_hWnd, &hw);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&hw), 2);
        ::SetWindowPos(header_->m_hWnd, nullptr, -hScroll_, 0, hw.right + hScroll_, headerHeight_, SWP_NOZORDER);
    }
}

void CUIKEntityListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // ScrollBarTarget may return no position, and then nothing moves. Otherwise ScrollVerticalTo
    // does the clamping.
    if (auto p = uikdraw::ScrollBarTarget(code, pos, vScroll_, rowHeight_, client.bottom)) ScrollVerticalTo(*p);
}

void CUIKEntityListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (auto p = uikdraw::ScrollBarTarget(code, pos, hScroll_, rowHeight_, client.right)) ScrollHorizontalTo(*p);
}

BOOL CUIKEntityListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A wheel notch is 120 and moves by one row height. Turning away from the user is positive and
    // scrolls up, hence the subtraction: 240 goes up two rows.
    if (contentHeight_ > client.bottom) ScrollVerticalTo(vScroll_ - (delta / 120) * rowHeight_);
    return TRUE;
}

void CUIKEntityListCtrl::ScrollToTop() {
    int old = vScroll_;
    ScrollVerticalTo(0);
    if (old != vScroll_) Redraw();
}

void CUIKEntityListCtrl::ScrollToBottom() {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int old = vScroll_;
    ScrollVerticalTo(std::max(contentHeight_ - static_cast<int>(client.bottom), 0));
    if (old != vScroll_) Redraw();
}

void CUIKEntityListCtrl::PageUp() { OnVScroll(SB_PAGEUP, 0, nullptr); }
void CUIKEntityListCtrl::PageDown() { OnVScroll(SB_PAGEDOWN, 0, nullptr); }
void CUIKEntityListCtrl::ScrollLineUp() { OnVScroll(SB_LINEUP, 0, nullptr); }
void CUIKEntityListCtrl::ScrollLineDown() { OnVScroll(SB_LINEDOWN, 0, nullptr); }

void CUIKEntityListCtrl::EnsureVisible(CUIKListRow* row) {
    if (!row || !m_hWnd) return;
    if (layoutDirty_) UpdateRowPositions();
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int top = row->top - vScroll_;
    int position = vScroll_;
    bool moved = false;
    // A row past the bottom is brought to just below the header: top 500 and a header of 20 give
    // position 480. One above the window comes in at the bottom edge: top 500, client height 200
    // and row height 16 give 316, which puts it at 184. ScrollVerticalTo clamps both.
    if (top >= 0 && top + row->height > client.bottom) {
        position = row->top - headerHeight_;
        moved = true;
    } else if (top < 0) {
        position = row->top - client.bottom + rowHeight_;
        moved = true;
    }
    if (moved) {
        ScrollVerticalTo(position);
        RedrawRows(nullptr, nullptr, TRUE);
    } else {
        DrawRow(row, nullptr, TRUE);
    }
}

// ---------------------------------------------------------------- header notifications

void CUIKEntityListCtrl::DrawTrackLine(int x, const RECT& column) {
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    if (tracking_) ::PatBlt(dc, trackLine_.left, trackLine_.top, 2, trackLine_.bottom - trackLine_.top, DSTINVERT);
    tracking_ = x >= 0;
    if (tracking_) {
        trackLine_ = RECT{x - 1, column.top, x + 1, column.bottom};
        ::PatBlt(dc, trackLine_.left, trackLine_.top, 2, trackLine_.bottom - trackLine_.top, DSTINVERT);
    }
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CUIKEntityListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Notifications from other windows, such as the controls in cells, go the usual MFC way.
    if (!hdr || !header_ || hdr->hwndFrom != header_->m_hWnd) return CWnd::OnNotify(wParam, lParam, result);
    auto* nm = reinterpret_cast<NMHEADER*>(lParam);
    // Zero lets the header carry on; for the begin and changing codes a nonzero result would
    // refuse the action.
    if (result) *result = 0;
    RECT column{0, 0, 0, 0};
    switch (hdr->code) {
    case HDN_BEGINTRACK:
        GetColumnRect(nm->iItem, &column);
        DrawTrackLine(column.right, column);
        break;
    case HDN_TRACK: {
        GetColumnRect(nm->iItem, &column);
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        DrawTrackLine(std::max(p.x, column.left), column);
        break;
    }
    case HDN_ENDTRACK:
        // The line is taken away before the repaint. Inverting after it would leave a stripe on
        // the freshly drawn rows.
        DrawTrackLine(-1, column);
        UpdateHorizontalLayout();
        UpdateVerticalLayout();
        Redraw();
        break;
    case HDN_DIVIDERDBLCLICK:
        // The index is checked because it comes with the message and goes on to the fitting and
        // the header.
        if (nm->iItem >= 0 && nm->iItem < columnCount_) header_->SetItemWidth(nm->iItem, GetColumnFitWidth(nm->iItem));
        UpdateHorizontalLayout();
        UpdateVerticalLayout();
        Redraw();
        break;
    case HDN_ITEMCHANGED:
        UpdateHorizontalLayout();
        Redraw();
        break;
    // Nothing has changed on screen yet at these points, so they skip the redraw that the default
    // case would do.
    case HDN_ITEMCHANGING:
    case HDN_GETDISPINFO:
    case HDN_BEGINDRAG:
        break;
    default:
        Redraw();
        break;
    }
    return TRUE;
}
