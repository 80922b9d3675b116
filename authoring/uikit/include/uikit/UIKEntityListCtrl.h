// CUIKEntityListCtrl: the list window that shows engine objects and other
// items in rows and columns under a CUIKHeaderCtrl. It draws everything
// itself, each row through its own off-screen bitmap. A row is a text row
// (its label is its text) or an object row (its label is the name of the
// engine object, looked up by id at every drawing). Column 0 shows the
// label and icon; column c >= 1 shows the row's cell c - 1, which holds a
// text, an image, an owner-drawn area or a child window of the owner's.
//
// On this 64-bit build the owner words of rows and cells (tag, data) are
// pointer-sized, and a window shown in a cell gets a small control id that
// the list maps back to its row (GetRowOfControlId): a row's address does
// not fit a control id nor WM_COMMAND's 16-bit id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "uikit/UIKHeaderColumns.h"
#include "uikit/UIKHeaderCtrl.h"

class CUIKListRow;
class CUIKEntityListCtrl;

using CUIKCompareFunction = int (*)(const void*, const void*);

// Row flags.
constexpr std::uint32_t UIK_ROW_HIDDEN = 0x08;
constexpr std::uint32_t UIK_ROW_SELECTED = 0x10;
constexpr std::uint32_t UIK_ROW_OBJECT = 0x20;
constexpr std::uint32_t UIK_ROW_EDITABLE = 0x40;
constexpr std::uint32_t UIK_ROW_DRAGGABLE = 0x80;
constexpr std::uint32_t UIK_ROW_OWNERDRAW = 0x200;

// Cell flags (the list's reading; the tree reads some bits otherwise).
constexpr std::uint32_t UIK_CELL_TEXT = 0x02;
constexpr std::uint32_t UIK_CELL_IMAGE = 0x04;
constexpr std::uint32_t UIK_CELL_WINDOW = 0x08;
constexpr std::uint32_t UIK_CELL_OWNERDRAW = 0x10;
constexpr std::uint32_t UIK_CELL_EDITABLE = 0x20;
constexpr std::uint32_t UIK_CELL_IMAGE2 = 0x40000;
constexpr std::uint32_t UIK_CELL_IMAGE3 = 0x80000;

// The in-place edit id of the list and tree controls.
constexpr UINT kUIKLabelEditId = 1234;

// A cell of a list row or tree item.
class CUIKListCell {
public:
    using DrawCallback = void (*)(void* rowOrItem, int cellIndex, CUIKListCell* cell);

    CUIKListCell() = default;
    ~CUIKListCell();
    CUIKListCell(const CUIKListCell&) = delete;
    // Takes the other's text and window; the other is left without them.
    CUIKListCell(CUIKListCell&& other) noexcept
        : text(std::exchange(other.text, nullptr)),
          window(std::exchange(other.window, nullptr)),
          image(other.image),
          image2(other.image2),
          image3(other.image3),
          flags(other.flags),
          data(other.data),
          callback(other.callback),
          rect(other.rect),
          height(other.height),
          width(other.width) {}
    CUIKListCell& operator=(const CUIKListCell& other);

    void SetText(const char* text);
    const char* GetText() const { return text; }

    // What the cell's end reads lies together at its start: a large
    // deletion ends thousands of cells that have long left the cache.
    char* text = nullptr;
    HWND window = nullptr;
    int image = -1;
    int image2 = -1;
    int image3 = -1;
    std::uint32_t flags = 0x502;
    std::uintptr_t data = 0;
    DrawCallback callback = nullptr;
    RECT rect{0, 0, 0, 0};
    int height = -1;
    int width = -1;
};

// A row of the list.
class CUIKListRow {
public:
    CUIKListRow() = default;
    explicit CUIKListRow(const char* t) : text(t ? t : "") {}
    ~CUIKListRow();
    CUIKListRow(const CUIKListRow&) = delete;
    CUIKListRow& operator=(const CUIKListRow&) = delete;

    CString text;
    int image = 0;
    std::uintptr_t tag = 0;
    QZ_ID object = 0;
    std::uint32_t flags = 0;
    std::uintptr_t data = 0;
    CUIKListCell** cells = nullptr;
    int cellCount = 0;
    int height = 0;
    int top = 0;
    RECT labelRect{0, 0, 0, 0};
    RECT visibleLabelRect{0, 0, 0, 0};
    int group = 0;
};

// The in-place edit of the list and tree controls: Enter gives the focus
// back to the parent (which ends the edit), Escape goes to the parent as
// the same WM_CHAR.
class CUIKLabelEdit : public CEdit {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CUIKEntityListCtrl : public CWnd, public CUIKHeaderColumns<CUIKEntityListCtrl> {
public:
    // GetColumnFromX's answer for a point over no column.
    static constexpr int kNoColumnAtX = -1;

    CUIKEntityListCtrl();
    ~CUIKEntityListCtrl() override;

    // Creation and appearance
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetColors(COLORREF c0, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5);
    void GetColors(COLORREF* c0, COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5) const;
    void SetHeaderColors(COLORREF fill, COLORREF text, COLORREF textBack, COLORREF markedText, COLORREF markedFill);
    void SetStyle(std::uint32_t style) { style_ = style; }
    std::uint32_t GetStyle() const { return style_; }
    void SetImageList(CImageList* list);
    CImageList* GetImageList() const { return imageList_; }
    void SetRowImageList(CImageList* list);
    CImageList* GetRowImageList() const { return rowImageList_; }
    void SetImageList2(CImageList* list);
    CImageList* GetImageList2() const { return cellImageList_; }
    void SetHighlightedGroup(int group) { highlightedGroup_ = group; }
    int GetHighlightedGroup() const { return highlightedGroup_; }
    void SetRowGrowBy(int n) { growBy_ = n > 0 ? n : 1; }
    int GetRowGrowBy() const { return growBy_; }
    void SetMarkedColumn(int column);
    int GetMarkedColumn() const;
    CUIKHeaderCtrl* GetHeader() const { return header_; }
    CWnd* GetNotifyTarget() const;

    // Columns
    void SetColumnCount(int n);
    // The column operations the editors' modules link against by the
    // control's own name; the shared column code does the work.
    void SetColumn(int column, const CString& title, std::uintptr_t unused, int width);
    void SetColumnTitle(int column, const CString& title);
    void SetSortColumn(int column);
    int GetColumnCount() const { return columnCount_; }
    void AddColumn() { SetColumnCount(columnCount_ + 1); }
    void RemoveColumn(int column);
    void AutoFitColumn(int column);
    int GetColumnFitWidth(int column);

    // Rows. A before-row of kRowFront inserts first.
    static CUIKListRow* const kRowFront;
    CUIKListRow* InsertRow(const char* text, int image, CUIKListRow* before, std::uintptr_t unused = 0);
    CUIKListRow* InsertObjectRow(QZ_ID object, CUIKListRow* before, std::uintptr_t unused = 0);
    CUIKListRow* NewRow(const char* text, CUIKListRow* before, std::uintptr_t unused = 0);
    CUIKListRow* LinkRow(CUIKListRow* row, CUIKListRow* before, std::uintptr_t unused = 0);
    // A row of each text (image 0) at the end, the rows laid out once for
    // all of them rather than after each. With a `limit`, at most that many
    // rows stay, the oldest going first (texts that would go at once are not
    // made), and a row that held only text takes a new text in its storage.
    void AppendTextRows(std::span<const std::string_view> texts, std::size_t limit = 0);
    void DeleteRow(CUIKListRow* row, BOOL redraw);
    void DeleteRowAt(int index, BOOL redraw);
    void DeleteAllRows(BOOL redraw);
    int GetRowCount() const { return rowCount_; }
    CUIKListRow* GetRow(int index) const;
    int FindRow(const CUIKListRow* row) const;
    void SwapRows(int a, int b);
    CUIKListRow* GetNextRow(CUIKListRow* row) const;
    CUIKListRow* GetPrevRow(CUIKListRow* row) const;
    CUIKListRow* GetRowAfter(int index) const;
    CUIKListRow* GetRowBefore(int index) const;
    CUIKListRow* GetFirstShownRow() const;
    CUIKListRow* GetLastRow() const;
    CUIKListRow* GetNextShownRow(CUIKListRow* row) const;
    CUIKListRow* GetPrevShownRow(CUIKListRow* row) const;
    CUIKListRow* GetFirstShownRowFrom(int index) const;
    CUIKListRow* GetLastShownRowFrom(int index) const;
    int GetShownRowCount() const;
    CUIKListRow* FindObjectRowFrom(QZ_ID object, int index) const;
    CUIKListRow* FindObjectRow(QZ_ID object, CUIKListRow* row) const;
    void SetRowData(CUIKListRow* row, std::uintptr_t data);
    std::uintptr_t GetRowData(CUIKListRow* row) const;
    void SetRowTag(CUIKListRow* row, std::uintptr_t tag);
    std::uintptr_t GetRowTag(CUIKListRow* row) const;
    void SetRowFlags(CUIKListRow* row, std::uint32_t flags);
    std::uint32_t GetRowFlags(CUIKListRow* row) const;
    void SetRowImage(CUIKListRow* row, int image);
    int GetRowImage(CUIKListRow* row) const;
    void ShowRow(CUIKListRow* row, BOOL show);
    int IsRowHidden(CUIKListRow* row) const;
    void SetRowDraggable(CUIKListRow* row, BOOL on);
    int IsRowDraggable(CUIKListRow* row) const;
    void SetHeightOfRow(CUIKListRow* row, int height);
    int GetHeightOfRow(CUIKListRow* row) const;
    int CopyRowAttributes(CUIKListRow* row, std::uint32_t mask, CUIKListRow* source);
    void SetRowHeight(int height);
    int GetRowHeight() const { return rowHeight_; }
    void ToggleHiddenRows();
    int IsHidingRows() const { return hideHidden_; }
    int IsRowVisible(CUIKListRow* row) const;
    // The row whose cell window has this control id; null for none.
    CUIKListRow* GetRowOfControlId(int id) const;

    // Cells
    void SetCell(CUIKListRow* row, int index, CUIKListCell* cell);
    CUIKListCell* GetCell(CUIKListRow* row, int index) const;
    void CopyCell(CUIKListRow* row, int index, const CUIKListCell* source);
    void DeleteCell(CUIKListRow* row, int index);
    void SetCellFlags(CUIKListRow* row, int index, std::uint32_t flags);
    std::uint32_t GetCellFlags(CUIKListRow* row, int index) const;
    void SetCellText(CUIKListRow* row, int index, const char* text);
    const char* GetCellText(CUIKListRow* row, int index) const;
    void SetCellData(CUIKListRow* row, int index, std::uintptr_t data);
    std::uintptr_t GetCellData(CUIKListRow* row, int index) const;
    void SetCellHeight(CUIKListRow* row, int index, int height);
    int GetCellHeight(CUIKListRow* row, int index) const;
    static HWND GetCellWindow(const CUIKListCell* cell) { return cell ? cell->window : nullptr; }
    void GetCellRect(CUIKListRow* row, int column, RECT* r, BOOL visible);

    // Layout, scrolling, drawing and hit testing
    void UpdateRowPositions();
    void UpdateHorizontalLayout();
    void UpdateVerticalLayout();
    void RedrawRows(CUIKListRow* first, CUIKListRow* last, BOOL paint);
    int DrawRow(CUIKListRow* row, CDC* dc, BOOL paint);
    void EnsureVisible(CUIKListRow* row);
    void ScrollToTop();
    void ScrollToBottom();
    void PageUp();
    void PageDown();
    void ScrollLineUp();
    void ScrollLineDown();
    int GetScrollPosition(int bar) const { return bar == SB_HORZ ? hScroll_ : vScroll_; }
    int GetContentHeight() const { return contentHeight_; }
    CUIKListRow* HitTest(int x, int y, int* column, std::uint32_t* flags);

    // Selection
    void SelectRow(CUIKListRow* row, std::uint32_t flags, BOOL notify);
    void ClearSelection(BOOL redraw, BOOL notify);
    void SelectRange(int first, int last, std::uint32_t flags);
    void ExtendSelectionTo(CUIKListRow* row, std::uint32_t flags);
    void SelectObjectRows(QZ_ID object, std::uintptr_t unused = 0);
    void SelectObjectRowInGroup(QZ_ID object, int group);
    const std::vector<CUIKListRow*>& GetSelection() const { return selection_; }
    int GetSelectedCount() const { return static_cast<int>(selection_.size()); }
    // The earliest row still selected; null when none is.
    CUIKListRow* GetFirstSelectedRow() const { return selection_.empty() ? nullptr : selection_.front(); }
    CUIKListRow* GetLastSelectedRow() const { return selection_.empty() ? nullptr : selection_.back(); }
    CUIKListRow* GetPreviousSelectedRow() const;
    int IsRowSelected(CUIKListRow* row) const { return row && (row->flags & UIK_ROW_SELECTED) ? 1 : 0; }
    void SetSelectionLocked(int locked) { selectionLocked_ = locked; }
    int IsSelectionLocked() const { return selectionLocked_; }
    void MoveSelectionUp(BOOL shift);
    void MoveSelectionDown(BOOL shift);

    void DeleteSelectedRows(BOOL redraw);
    void DeleteRowsOfDeletedObjects(std::uintptr_t unused = 0);
    void DeleteObjectRows(std::uintptr_t unused, QZ_ID object);

    // Editing
    CUIKLabelEdit* EditLabel(CUIKListRow* row);
    CUIKLabelEdit* EditCell(CUIKListRow* row, int index);
    CUIKLabelEdit* GetLabelEdit() const { return edit_; }
    CUIKListRow* GetEditedRow() const { return editedRow_; }
    int GetEditedCell() const { return -2; }

    // Sorting
    void SetColumnCompare(int column, CUIKCompareFunction compare);
    void SortRows(CUIKListRow* first, CUIKListRow* last, BOOL redraw);

    // A new image list with one image of the row (null: of several rows).
    CImageList* CreateDragImage(CUIKListRow* row);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;

private:
    friend class CUIKHeaderColumns<CUIKEntityListCtrl>;

    // The selection moved onto the row shown after (`down`) or before the
    // last selected one, or extended to it with `shift`.
    void MoveSelection(bool down, BOOL shift);
    void Notify(UINT code, WPARAM wParam);
    void NotifyDefault(UINT code) { Notify(code, static_cast<WPARAM>(GetDlgCtrlID())); }
    void ScrollVerticalTo(int position);
    void ScrollHorizontalTo(int position);
    void EraseBelowContent(HDC dc);
    void ResizeCells(CUIKListRow* row, int slots);
    void ForgetCellWindowIds(CUIKListRow* row);
    void RemoveFromSelection(CUIKListRow* row);
    void EndEdit(BOOL notify);
    CString LabelOf(const CUIKListRow* row) const;
    void ApplyRowColours(HDC dc, const CUIKListRow* row) const;
    // DrawRow's parts, into the row's memory picture `m` whose left edge is
    // the client's x `xOrg`: the icon and the label, then the cells.
    void DrawRowLabel(CUIKListRow* row, HDC m, const RECT& client, int xOrg, int width, BOOL paint);
    void DrawRowCells(CUIKListRow* row, HDC m, int xOrg, int width, int screenTop, BOOL paint);
    COLORREF RowBackground(const CUIKListRow* row) const;
    void DrawTrackLine(int x, const RECT& column);
    HFONT FontHandle() const;
    void Redraw() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME); }

    int columnCount_ = 0;
    HBRUSH editBrush_ = nullptr;
    CUIKHeaderCtrl* header_ = nullptr;
    int headerHeight_ = 15;
    std::uint32_t style_ = 0;
    CImageList* imageList_ = nullptr;
    CImageList* rowImageList_ = nullptr;
    CImageList* cellImageList_ = nullptr;
    int hideHidden_ = 0;
    int growBy_ = 1;
    int rowCount_ = 0;
    int rowCapacity_ = 0;
    CUIKListRow** rows_ = nullptr;
    int labelOffset_ = 10;
    int rowHeight_ = 20;
    int iconWidth_ = 0;
    int iconGap_ = 5;
    std::vector<CUIKListRow*> selection_;
    int hScroll_ = 0;
    int vScroll_ = 0;
    int contentHeight_ = 0;
    int layoutDirty_ = 1;
    // While set, a linked row leaves the horizontal layout to its caller.
    bool holdLayout_ = false;
    int highlightedGroup_ = 0;
    CUIKCompareFunction activeCompare_ = nullptr;
    std::vector<CUIKCompareFunction> compares_;
    bool comparesMade_ = false;
    CUIKLabelEdit* edit_ = nullptr;
    CUIKListRow* editedRow_ = nullptr;
    COLORREF c_[6] = {0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080, 0xC8C8C8};
    CFont* font_ = nullptr;
    int selectionLocked_ = 0;
    RECT trackLine_{0, 0, 0, 0};
    bool tracking_ = false;
    std::map<int, CUIKListRow*> cellIds_;
    int nextCellId_ = 2000;
};
