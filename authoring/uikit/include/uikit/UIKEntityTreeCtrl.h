// CUIKEntityTreeCtrl: the application's own tree control. It shows a tree
// of items under a hidden root, each a text item or an item standing for an
// engine object (its label is the object's name, looked up at every
// drawing), with optional further columns of cells (CUIKListCell) under a
// CUIKHeaderCtrl. It draws every row into an off-screen band, keeps a
// display list of the shown items with their positions, a selection in
// selection order and a compare function per column, and talks to its
// owner through WM_NOTIFY and WM_DRAWITEM.
//
// On this 64-bit build the owner words of an item (tag, data, inherited
// word, group) are pointer-sized, and an owner-drawn cell carries its item
// in DRAWITEMSTRUCT.itemData (itemID is 32 bits and stays 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "Qz2/QzTypes.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "sys/blockpool.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKHeaderColumns.h"
#include "uikit/UIKHeaderCtrl.h"

// Item flags.
constexpr std::uint32_t UIK_TREE_UNSORTED = 0x2;
constexpr std::uint32_t UIK_TREE_SEPARATOR = 0x4;
constexpr std::uint32_t UIK_TREE_HIDDEN = 0x8;
constexpr std::uint32_t UIK_TREE_EXPANDED = 0x10;
constexpr std::uint32_t UIK_TREE_SELECTED = 0x20;
constexpr std::uint32_t UIK_TREE_OBJECT = 0x40;
constexpr std::uint32_t UIK_TREE_NEEDSCHILDREN = 0x80;
constexpr std::uint32_t UIK_TREE_EDITABLE = 0x100;
constexpr std::uint32_t UIK_TREE_MARKED = 0x200;
constexpr std::uint32_t UIK_TREE_OWNERUSE = 0x400;
constexpr std::uint32_t UIK_TREE_GROWBYSTEP = 0x800;
constexpr std::uint32_t UIK_TREE_OWNERDRAW = 0x1000;

// Cell flags as the tree reads them.
constexpr std::uint32_t UIK_TREECELL_TEXT = 0x2;
constexpr std::uint32_t UIK_TREECELL_IMAGE = 0x4;
constexpr std::uint32_t UIK_TREECELL_WINDOW = 0x8;
constexpr std::uint32_t UIK_TREECELL_OWNERDRAW = 0x20;
constexpr std::uint32_t UIK_TREECELL_EDITABLE = 0x40;
constexpr std::uint32_t UIK_TREECELL_IMAGE2 = 0x4000;
constexpr std::uint32_t UIK_TREECELL_IMAGE3 = 0x8000;

namespace uikdraw {
class KeptBitmap;
}

class CUIKTreeItem {
public:
    CUIKTreeItem() = default;
    ~CUIKTreeItem();
    CUIKTreeItem(const CUIKTreeItem&) = delete;
    CUIKTreeItem& operator=(const CUIKTreeItem&) = delete;
    // An item the tree makes is one block with room for its cells after it
    // (cellRoom), taken from the tree's pool of such blocks; made with new
    // or by the tree, delete hands the whole block back where it came from.
    static void operator delete(CUIKTreeItem* item, std::destroying_delete_t);

    CString text;
    int image = 0;
    std::uintptr_t tag = 0;
    QZ_ID object = 0;
    std::uint32_t flags = 0;
    std::uintptr_t data = 0;
    // The cells by column, cellCount slots. The tree keeps the slots in one
    // block with room for a cell per slot: a cell made by NewCell lives in
    // that room, a cell handed to SetCell was made with new; either way the
    // item owns it. The block is the item's own room when its slots fit in
    // it.
    CUIKListCell** cells = nullptr;
    int cellCount = 0;
    // Slots of the cell room made with the item, right after it; 0 for an
    // item made with new.
    int cellRoom = 0;
    CUIKTreeItem* parent = nullptr;
    CUIKTreeItem** children = nullptr;
    int childCount = 0;
    int childCapacity = 0;
    // A lone child's slot: children points here while it has one slot.
    CUIKTreeItem* onlyChild = nullptr;
    int depth = 0;
    int height = 0;
    int top = 0;
    RECT labelRect{0, 0, 0, 0};
    RECT visibleLabelRect{0, 0, 0, 0};
    std::uintptr_t inherited = 0;
    std::uintptr_t group = 0;
    // Set on the items of a deletion of many, from when they are chosen
    // until they are destroyed.
    bool leaving = false;
    // The next item cut by the same deletion of many, while it lasts.
    CUIKTreeItem* nextLeaving = nullptr;
    // The pool the item's block belongs to; null for an item made with new.
    sys::BlockPool* home = nullptr;
};

class CUIKEntityTreeCtrl : public CWnd, public CUIKHeaderColumns<CUIKEntityTreeCtrl> {
public:
    // GetColumnFromX's answer for a point over no column: the label column.
    static constexpr int kNoColumnAtX = 0;

    CUIKEntityTreeCtrl();
    ~CUIKEntityTreeCtrl() override;

    // Creation and appearance
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5, COLORREF c6);
    void GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5, COLORREF* c6) const;
    void SetHeaderColors(COLORREF fill, COLORREF text, COLORREF textBack, COLORREF markedText, COLORREF markedFill);
    void SetStyle(std::uint32_t style) { style_ = style; }
    std::uint32_t GetStyle() const { return style_; }
    void SetButtonImageList(CImageList* list);
    CImageList* GetButtonImageList() const { return buttonList_; }
    void SetItemImageList(CImageList* list);
    CImageList* GetItemImageList() const { return itemList_; }
    void SetCellImageList(CImageList* list) { cellList_ = list; }
    CImageList* GetCellImageList() const { return cellList_; }
    void SetIndent(int pixels) { indent_ = pixels; }
    int GetIndent() const { return indent_; }
    void SetRowHeight(int pixels);
    int GetRowHeight() const { return rowHeight_; }
    void SetChildGrowBy(int count) { growBy_ = count; }
    int GetChildGrowBy() const { return growBy_; }
    void EnableDrawing(int on) { drawing_ = on; }
    int IsDrawingEnabled() const { return drawing_; }
    void ToggleHiddenItems();
    int IsHidingItems() const { return hideHidden_; }
    void SetCurrentItem(CUIKTreeItem* item) { current_ = item; }
    CUIKTreeItem* GetCurrentItem() const { return current_; }
    CUIKHeaderCtrl* GetHeader() const { return header_; }
    CWnd* GetNotifyTarget() const;

    // Columns
    void SetColumnCount(int count);
    // Linked against by the editors' modules by the control's own name; the
    // shared column code does the work.
    void SetColumnTitle(int column, const CString& title);
    int GetColumnCount() const { return columnCount_; }
    void SetColumnCompare(int column, CUIKCompareFunction compare);

    // Items
    CUIKTreeItem* NewItem(const char* text, CUIKTreeItem* parent, std::uintptr_t ignored = 0);
    CUIKTreeItem* InsertItem(const char* text, int image, CUIKTreeItem* parent, std::uintptr_t ignored = 0);
    CUIKTreeItem* InsertObjectItem(QZ_ID object, CUIKTreeItem* parent, std::uintptr_t ignored = 0);
    CUIKTreeItem* LinkItem(CUIKTreeItem* item, CUIKTreeItem* parent, std::uintptr_t ignored = 0);
    void UnlinkItem(CUIKTreeItem* parent, CUIKTreeItem* item);
    void MoveItem(CUIKTreeItem* item, CUIKTreeItem* newParent);
    void DeleteItem(CUIKTreeItem* item, BOOL redraw);
    void DeleteChildren(CUIKTreeItem* item, BOOL redraw);
    void DeleteAllItems(BOOL redraw);
    void DeleteSelectedItems(BOOL redraw);
    void DeleteObjectItems(CUIKTreeItem* under, QZ_ID object);
    void DeleteItemsOfDeletedObjects(CUIKTreeItem* under);
    void DestroyItem(CUIKTreeItem* item, std::uintptr_t ignored = 0);
    int SetItemData(CUIKTreeItem* item, std::uintptr_t data);
    std::uintptr_t GetItemData(CUIKTreeItem* item) const { return item ? item->data : 0; }
    int SetItemTag(CUIKTreeItem* item, std::uintptr_t tag);
    std::uintptr_t GetItemTag(CUIKTreeItem* item) const { return item ? item->tag : 0; }
    int SetItemFlags(CUIKTreeItem* item, std::uint32_t flags);
    std::uint32_t GetItemFlags(CUIKTreeItem* item) const { return item ? item->flags : 0; }
    int SetItemImage(CUIKTreeItem* item, int image);
    int GetItemImage(CUIKTreeItem* item) const { return item ? item->image : -1; }
    void SetHeightOfItem(CUIKTreeItem* item, int height);
    int GetHeightOfItem(CUIKTreeItem* item) const { return item ? item->height : 0; }
    void SetItemDepth(CUIKTreeItem* item, int depth);
    int GetItemDepth(CUIKTreeItem* item) const { return item ? item->depth : 0; }
    CUIKTreeItem* GetParentItem(CUIKTreeItem* item) const { return item ? item->parent : nullptr; }
    void ShowItem(CUIKTreeItem* item, BOOL show);
    int IsItemShowable(CUIKTreeItem* item) const { return item && !(item->flags & UIK_TREE_HIDDEN) ? 1 : 0; }
    void SetItemSortable(CUIKTreeItem* item, BOOL sortable);
    int IsItemSortable(CUIKTreeItem* item) const { return item && !(item->flags & UIK_TREE_UNSORTED) ? 1 : 0; }
    void SetItemMarked(CUIKTreeItem* item, BOOL on);
    int IsItemMarked(CUIKTreeItem* item) const { return item && (item->flags & UIK_TREE_MARKED) ? 1 : 0; }
    int HasChildren(CUIKTreeItem* item) const { return item && item->childCount > 0 ? 1 : 0; }
    int HasShownChildren(CUIKTreeItem* item) const;
    int IsItemShown(CUIKTreeItem* item) const;
    int CopyItemAttributes(CUIKTreeItem* item, std::uint32_t mask, CUIKTreeItem* source);

    // Walks
    CUIKTreeItem* GetRootItem() { return &root_; }
    CUIKTreeItem* GetFirstShownItem() const { return display_.empty() ? nullptr : display_.front(); }
    CUIKTreeItem* GetLastShownItem() const { return display_.empty() ? nullptr : display_.back(); }
    int GetShownItemCount() const { return static_cast<int>(display_.size()); }
    const std::vector<CUIKTreeItem*>& GetDisplayList() const { return display_; }
    CUIKTreeItem* GetNextInDisplay(CUIKTreeItem* item) const;
    CUIKTreeItem* GetPrevInDisplay(CUIKTreeItem* item) const;
    CUIKTreeItem* GetNextShownItem(CUIKTreeItem* item) const;
    CUIKTreeItem* GetPrevShownItem(CUIKTreeItem* item) const;
    CUIKTreeItem* GetNextSiblingItem(CUIKTreeItem* item) const;
    CUIKTreeItem* GetPrevSiblingItem(CUIKTreeItem* item) const;
    CUIKTreeItem* GetNextItem(CUIKTreeItem* item) const;
    CUIKTreeItem* FindObjectItem(QZ_ID object, CUIKTreeItem* from);
    CUIKTreeItem* FindNextObjectItem(QZ_ID object, CUIKTreeItem* after, int climb, CUIKTreeItem* stop);
    void Expand(CUIKTreeItem* item, std::uint32_t flags);
    void ExpandBranch(CUIKTreeItem* item, std::uint32_t flags);
    void SortChildren(CUIKTreeItem* item, BOOL recursive);
    void CollectShownItems(CUIKTreeItem* from);

    // Cells (cell column c is header column c + 1)
    int SetCell(CUIKTreeItem* item, int column, CUIKListCell* cell);
    // A new default cell in the column, replacing the one there, made in
    // the item's own cell block; the caller fills it in. Null for no item or
    // a negative column.
    CUIKListCell* NewCell(CUIKTreeItem* item, int column);
    CUIKListCell* GetCell(CUIKTreeItem* item, int column) const;
    void DeleteCell(CUIKTreeItem* item, int column);
    void SetCellFlags(CUIKTreeItem* item, int column, std::uint32_t flags);
    std::uint32_t GetCellFlags(CUIKTreeItem* item, int column) const;
    void SetCellText(CUIKTreeItem* item, int column, const char* text);
    const char* GetCellText(CUIKTreeItem* item, int column) const;
    int GetCellCount(CUIKTreeItem* item) const { return item ? item->cellCount : 0; }

    // Drawing, scrolling and hit testing
    CUIKTreeItem* HitTest(int x, int y, int* column, std::uint32_t* flags);
    void GetItemRect(CUIKTreeItem* item, int column, RECT* r, BOOL measure);
    int DrawItem(CUIKTreeItem* item, CDC* dc, BOOL draw);
    // Draws the shown items, then `extra`; with a DC of its own (`withDC`)
    // also fills the room below the items, and answers whether it did.
    bool RedrawItems(std::uintptr_t ignored, CUIKTreeItem* extra, BOOL withDC);
    void UpdateHorizontalLayout();
    void UpdateVerticalLayout();
    void PageUp();
    void PageDown();
    void ScrollLineUp();
    void ScrollLineDown();
    void EnsureVisible(CUIKTreeItem* item);
    int GetColumnFitWidth(int column);
    int GetScrollPosition(int bar) const { return bar == SB_HORZ ? hScroll_ : vScroll_; }
    int GetContentHeight() const { return contentHeight_; }

    // Selection
    void SelectItem(CUIKTreeItem* item, std::uint32_t flags, BOOL notify);
    void ExtendSelectionTo(CUIKTreeItem* item, std::uint32_t flags);
    void ClearSelection(BOOL redraw, BOOL notify);
    const std::vector<CUIKTreeItem*>& GetSelection() const { return selection_; }
    int GetSelectedCount() const { return static_cast<int>(selection_.size()); }
    // The earliest item still selected; null when none is.
    CUIKTreeItem* GetFirstSelectedItem() const { return selection_.empty() ? nullptr : selection_.front(); }
    CUIKTreeItem* GetLastSelectedItem() const { return selection_.empty() ? nullptr : selection_.back(); }
    CUIKTreeItem* GetPreviousSelectedItem() const;
    int IsItemSelected(CUIKTreeItem* item) const { return item && (item->flags & UIK_TREE_SELECTED) ? 1 : 0; }
    CUIKTreeItem* SelectObjectItems(QZ_ID object, CUIKTreeItem* under);
    void SelectObjectItemInGroup(QZ_ID object, std::uintptr_t group);
    void SetSelectionLocked(int locked) { locked_ = locked; }
    int IsSelectionLocked() const { return locked_; }
    void MoveSelectionUp(BOOL shift, BOOL ctrl);
    void MoveSelectionDown(BOOL shift, BOOL ctrl);
    void SelectFirstItem(BOOL shift, BOOL ctrl);
    void SelectLastItem(BOOL shift, BOOL ctrl);
    void OnLeftKey();
    void OnRightKey();

    // Editing and dragging
    CUIKLabelEdit* EditLabel(CUIKTreeItem* item);
    CUIKLabelEdit* EditCell(CUIKTreeItem* item, int column);
    CUIKLabelEdit* GetLabelEdit() const { return edit_; }
    CUIKTreeItem* GetEditedItem() const { return editedItem_; }
    int GetEditedCell() const { return editedCell_; }
    CImageList* CreateDragImage(CUIKTreeItem* item);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    int OnHeaderNotify(NMHEADER* nm);

private:
    friend class CUIKHeaderColumns<CUIKEntityTreeCtrl>;

    // DrawItem's parts, into the item's memory picture `m` whose left edge
    // is the client's x `xOrg`: the button, the icon and the label, then the
    // cells.
    void DrawItemLabel(CUIKTreeItem* item, HDC m, const RECT& client, int xOrg, BOOL draw);
    void DrawItemCells(CUIKTreeItem* item, HDC m, int xOrg, int width, int screenTop, BOOL draw);
    // The row's memory picture made all `fill`, `width` by `height`: where
    // the last row left it so outside its marks, only those are filled.
    void ClearRow(HDC m, COLORREF fill, int width, int height);
    // The last row drew inside `r` (memory picture coordinates).
    void MarkRow(const RECT& r);
    // The last row drew where no mark says: the next one fills itself whole.
    void SpoilRow() { backdrop_.whole = true; }
    // The selection moved onto the item shown after (`down`) or before the
    // last selected one, or extended to it with `shift`.
    void MoveSelection(bool down, BOOL shift);
    bool SelfVisible(const CUIKTreeItem* item) const;
    void Notify(UINT code, UINT_PTR idFrom);
    void Notify(UINT code, UINT_PTR idFrom, WPARAM wParam);
    void RemoveFromLists(CUIKTreeItem* item);
    void SetDepthFrom(CUIKTreeItem* item, int depth);
    void RefreshAfterExpand();
    void WidenColumnZero();
    void ScrollVerticalTo(int position);
    void ScrollHorizontalTo(int position);
    void EraseBelowContent(HDC dc);
    void DeleteMatching(CUIKTreeItem* under, QZ_ID object, bool deletedOnly);
    void EnsureCellSlot(CUIKTreeItem* item, int column);
    // The items a deletion of many takes out, in the order the walk meets
    // them, chained through their nextLeaving.
    struct LeavingChain {
        CUIKTreeItem* first = nullptr;
        CUIKTreeItem* last = nullptr;
        std::size_t count = 0;
    };
    // Takes the items of deleted objects under `under` out of their parents,
    // each parent's children closed up once, marks them and everything below
    // them leaving, and chains them in the order the walk meets them.
    void CutItemsOfDeletedObjects(CUIKTreeItem* under, LeavingChain* chain);
    CString LabelOf(const CUIKTreeItem* item) const;
    HFONT FontHandle() const { return font_ ? static_cast<HFONT>(font_->GetSafeHandle()) : nullptr; }
    int MeasureSample(SIZE* size);
    void Redraw() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

    // Up to this many selected items are looked for in the display list one
    // by one.
    static constexpr std::size_t kFewSelected = 16;

    // The blocks of the items the tree makes, one pool per block size (the
    // size follows the column count when the item is made).
    sys::BlockPool& PoolFor(std::size_t blockSize);
    std::vector<sys::HeldPool> itemPools_;

    int columnCount_ = 0;
    HBRUSH childBrush_ = nullptr;
    // The bitmap each item is drawn on before it is put on screen.
    std::unique_ptr<uikdraw::KeptBitmap> rowBitmap_;
    // What the kept bitmap holds: the last row's fill over its band, but
    // inside the marks of what that row drew on it. Rows drawn one after
    // another mostly share fill and size; the next one then clears only
    // the label, icons and cells before, where filling whole rows made a
    // paint fill every pixel twice.
    static constexpr int kRowMarks = 24;
    struct RowBackdrop {
        unsigned bitmap = 0;  // the kept bitmap's generation; 0 for none
        COLORREF fill = 0;
        int width = 0;
        int height = 0;
        bool whole = true;
        int markCount = 0;
        RECT marks[kRowMarks]{};
    };
    RowBackdrop backdrop_;
    // While a paint draws its rows, the columns' rectangles and whether the
    // header has items, as they were when it began: each row asked the
    // header for every one of them again, and it answers alike for all.
    std::vector<RECT> paintColumns_;
    bool paintHeaderItems_ = false;
    bool paintColumnsKept_ = false;
    // The column's rectangle, from those kept while a paint draws its rows.
    void RowColumnRect(int column, RECT* r) const;
    // Whether column 0's rectangle bounds the label, the same way.
    bool RowHeaderHasItems() const;
    // Set while OnPaint begins its paint: the erasing that asks for is left
    // to the paint itself.
    bool painting_ = false;
    CUIKHeaderCtrl* header_ = nullptr;
    int headerHeight_ = 15;
    std::uint32_t style_ = 0;
    CImageList* buttonList_ = nullptr;
    CImageList* itemList_ = nullptr;
    CImageList* cellList_ = nullptr;
    int hideHidden_ = 0;
    CUIKTreeItem root_;
    int indent_ = 2;
    int margin_ = 4;
    int rowHeight_ = 20;
    int iconWidth_ = 0;
    int buttonWidth_ = 0;
    int gap_ = 2;
    std::vector<CUIKTreeItem*> display_;
    // Set while items already taken out of the display list and the
    // selection are destroyed: they need not be looked for there again.
    bool listsPurged_ = false;
    // Where GetNextSiblingItem found its last answer: the parent, and the
    // answer's index among its children (checked before it is used).
    mutable const CUIKTreeItem* siblingHintParent_ = nullptr;
    mutable int siblingHint_ = 0;
    std::vector<CUIKTreeItem*> selection_;
    int hScroll_ = 0;
    int vScroll_ = 0;
    int contentHeight_ = 15;
    int dirty_ = 1;
    int drawing_ = 1;
    CUIKTreeItem* current_ = nullptr;
    CUIKCompareFunction activeCompare_ = nullptr;
    std::vector<CUIKCompareFunction> compares_;
    CUIKLabelEdit* edit_ = nullptr;
    CUIKTreeItem* editedItem_ = nullptr;
    int editedCell_ = -2;
    COLORREF c_[6] = {0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080, 0xC8C8C8};
    int growBy_ = 10;
    CFont* font_ = nullptr;
    int locked_ = 0;
    // The divider line being dragged: one for the whole program, as only
    // one header can be dragged at a time.
    static bool tracking_;
    static RECT trackLine_;
};
