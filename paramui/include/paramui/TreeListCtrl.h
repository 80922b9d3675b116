// The tree list: an owner-drawn window showing a tree of items in rows
// under a header of resizable columns. The first column holds the tree
// (expand images and labels), every further column one cell per item (a
// text or an image). Multiple selection, keyboard navigation, sorting by a
// column and in-place editing; the parent hears WM_NOTIFY notifications.
//
// The item, cell and notification records hold native pointers; none of
// them is saved.
#pragma once

#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"

namespace paramui {

// Item flags.
enum : std::uint32_t {
    TLI_EXPANDED = 16,
    TLI_SELECTED = 32,
    TLI_EDITABLE = 0x100,
};
// Cell flags.
enum : std::uint32_t {
    TLC_TEXT = 2,
    TLC_IMAGE = 4,
    TLC_EDITABLE = 0x40,
    TLC_CENTER = 0x100,
    TLC_VCENTER = 0x400,
    TLC_SHOWCLEAR = 0x8000,
};
// Select() bits.
enum : int {
    TLS_SELECT = 1,
    TLS_DESELECT = 2,
    TLS_TOGGLE = 4,
    TLS_KEEP = 8,
    TLS_REDRAW = 16,
};
// Expand() bits.
enum : int {
    TLE_REDRAW = 1,
    TLE_EXPAND = 2,
    TLE_COLLAPSE = 4,
    TLE_TOGGLE = 8,
};
// HitTest() parts.
enum : int {
    TLHT_NOWHERE = 1,
    TLHT_EXPAND = 2,
    TLHT_IMAGE = 4,
    TLHT_INDENT = 8,
    TLHT_LABEL = 16,
    TLHT_RIGHT = 32,
    TLHT_CELLCOLUMN = 64,
    TLHT_INCELL = 128,
};
// Options.
enum : int {
    TLO_ROWSELECT = 1,   // a press anywhere on a row selects it
    TLO_SEPARATORS = 2,  // white lines under the rows, black under the last
};
// Notification codes (WM_NOTIFY to the parent).
constexpr UINT TLN_MIDDLEUP = static_cast<UINT>(-1);
constexpr UINT TLN_CLICK = static_cast<UINT>(-2);
constexpr UINT TLN_DBLCLK = static_cast<UINT>(-3);
constexpr UINT TLN_RCLICK = static_cast<UINT>(-5);
constexpr UINT TLN_RDBLCLK = static_cast<UINT>(-6);
constexpr UINT TLN_KEYUP = static_cast<UINT>(-15);
constexpr UINT TLN_SELCHANGED = static_cast<UINT>(-402);
constexpr UINT TLN_BEGINDRAG = static_cast<UINT>(-407);
constexpr UINT TLN_DELETEITEM = static_cast<UINT>(-409);
constexpr UINT TLN_ENDEDIT = static_cast<UINT>(-411);
// The id of the in-place editor.
constexpr UINT kTreeListEditId = 1234;

struct TreeListCell {
    std::string text;
    int image = -1;
    int imageWhenClear = -1;
    std::uint32_t flags = TLC_TEXT | TLC_VCENTER;
    RECT rect{};
};

struct TreeListItem {
    std::string text;
    QZ_ID id = 0;
    std::uint32_t flags = 0;
    void* data = nullptr;
    std::vector<TreeListCell*> cells;  // one slot per column after the first
    TreeListItem* parent = nullptr;
    std::vector<TreeListItem*> children;
    int level = 0;
    int height = 20;
    int top = 0;
    RECT labelRect{};
};

// What a notification carries besides its header.
struct NMTREELIST {
    NMHDR hdr;
    TreeListItem* item;  // the item concerned (null for none)
    UINT key;            // -15: the key code
    UINT keyFlags;       // -15: the key message's flags
    POINT point;         // mouse notifications: the client point
};

// The sort function of a column: pointers to two item pointers, as the C
// library's quick sort passes them.
using TreeListCompare = int (*)(const void* a, const void* b);

class TreeListHeader : public CHeaderCtrl {
protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class TreeListCtrl : public CWnd {
public:
    TreeListCtrl();
    ~TreeListCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetColumnCount(int count);
    int GetColumnCount() const { return columnCount_; }
    void SetColumn(int index, const char* title, int width);
    void SetColumnWidth(int index, int width);
    int GetColumnWidth(int index) const;
    void SetSortFunction(int column, TreeListCompare compare);
    void SetCurrentSort(int column);
    void SetImageList(CImageList* images);
    void SetCellImageList(CImageList* images);
    void SetOptions(int options) { options_ = options; }

    TreeListItem* InsertItem(const char* text, TreeListItem* parent = nullptr);
    void SetCell(TreeListItem* item, int column, TreeListCell* cell);
    TreeListCell* GetCell(TreeListItem* item, int column) const;
    void DeleteItem(TreeListItem* item, BOOL redraw = TRUE);
    void DeleteAll(BOOL redraw = TRUE);
    TreeListItem* GetRoot() { return &root_; }

    TreeListItem* FindItemById(QZ_ID id);
    TreeListItem* FindChildById(QZ_ID id, TreeListItem* item);

    void Select(TreeListItem* item, int how, BOOL notify);
    void SelectRange(TreeListItem* item, int how);
    void SelectById(QZ_ID id, TreeListItem* item);
    void ClearSelection(BOOL redraw, BOOL notify);
    const std::vector<TreeListItem*>& GetSelection() const { return selected_; }
    const std::vector<TreeListItem*>& GetVisibleItems() const { return visible_; }

    void Expand(TreeListItem* item, int how);
    void EnsureVisible(TreeListItem* item);
    TreeListItem* HitTest(int x, int y, int* column, int* part);

    CEdit* EditLabel(TreeListItem* item);
    CEdit* EditCell(TreeListItem* item, int column);
    CEdit* GetEditor() const { return editor_; }
    TreeListItem* GetEditItem() const { return editItem_; }
    int GetEditColumn() const { return editColumn_; }

    // Lays the rows out again (after insertions, deletions, expansion).
    void Layout();
    void Redraw() { Invalidate(FALSE); }
    int GetScrollOffset() const { return scrollY_; }
    int GetRowHeight() const { return rowHeight_; }
    int GetHeaderHeight() const { return headerHeight_; }

    static constexpr COLORREF kRowColour = RGB(200, 200, 200);
    static constexpr COLORREF kSelectedColour = RGB(128, 128, 128);
    static constexpr COLORREF kBelowColour = RGB(176, 176, 176);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnDestroy() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class TreeListEdit;
    LRESULT Notify(UINT code, TreeListItem* item, POINT point = {0, 0}, UINT key = 0, UINT keyFlags = 0);
    void FreeItem(TreeListItem* item, bool notify);
    void SetLevels(TreeListItem* item, int level);
    void SortChildren(TreeListItem* item, TreeListCompare compare);
    bool IsVisible(const TreeListItem* item) const;
    int IndexOfVisible(const TreeListItem* item) const;
    void Click(TreeListItem* item, UINT flags, int part, bool rowSelect);
    void SelectAlone(TreeListItem* item);
    void MoveTo(TreeListItem* item, bool extend);
    void DrawRow(HDC dc, TreeListItem* item, int top, int width);
    void UpdateScrollBar();
    void ScrollTo(int y);
    void PlaceHeader();
    void EndEdit(bool notify);
    CEdit* OpenEditor(TreeListItem* item, int column, RECT area, const std::string& text, bool centre, bool vcentre);
    void FitColumn(int column);
    int TextWidth(const std::string& text) const;
    int LabelLeft(const TreeListItem* item) const;
    RECT CellRect(const TreeListItem* item, int column) const;

    TreeListHeader header_;
    int columnCount_ = 0;
    std::vector<TreeListCompare> sorts_;
    int currentSort_ = -1;
    CImageList* cellImages_ = nullptr;
    CImageList* expandImages_ = nullptr;
    TreeListItem root_;
    std::vector<TreeListItem*> visible_;
    std::vector<TreeListItem*> selected_;
    int scrollY_ = 0, scrollX_ = 0, contentHeight_ = 0;
    int rowHeight_ = 20, headerHeight_ = 15, margin_ = 4, gap_ = 2, imageWidth_ = 10, indent_ = 12;
    int options_ = 0;
    HFONT font_ = nullptr;
    CEdit* editor_ = nullptr;
    TreeListItem* editItem_ = nullptr;
    int editColumn_ = -1;
    TreeListItem* pressed_ = nullptr;
    bool ending_ = false;
};

}  // namespace paramui
