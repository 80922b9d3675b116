// The entity tree control's model: items, flags, the display list, linking,
// expansion, sorting, deletion, look-up, columns and cells. Drawing,
// scrolling and input are in UIKEntityTreeView.cpp.
#include "uikit/UIKEntityTreeCtrl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Qz2/QzObject.h"
#include "UIKColumns.h"
#include "UIKDrawing.h"
#include "sys/prefetch.h"
#include "uikit/UIKGDIManager.h"

// Keeps a tree of pool-made items under a root that is itself a member of the control, and derives
// from it a flat display list of the rows that can be seen. Changes to links or heights set
// dirty_; CollectShownItems then walks the tree in display order, gives each row its top, drops
// selected items that are no longer shown and clears dirty_. Deletion cuts an item from its
// parent, takes it out of the display list and the selection, notifies the owner if the item
// carries data, and returns its block to its pool. An item, its cell slots and its cells can share
// one block, so the order in which they are ended matters.
bool CUIKEntityTreeCtrl::tracking_ = false;
RECT CUIKEntityTreeCtrl::trackLine_{0, 0, 0, 0};

namespace {

// An item's cell block: `slots` cell pointers, then room for one cell per
// slot. One allocation serves the slots and every cell the tree makes itself,
// where a block for the slots and one per cell would make a deletion of many
// items free many small blocks.
static_assert(alignof(CUIKListCell) <= alignof(CUIKListCell*));
// Any number of slots must leave the cell room behind them aligned for a cell, since that room
// starts right after the last slot.
static_assert(sizeof(CUIKListCell*) % alignof(CUIKListCell) == 0);

// With 8-byte pointers and cells of 40 bytes, say, three slots take 3 * (8 + 40) = 144 bytes: 24
// for the slots and 120 for the cells.
std::size_t CellBlockSize(int slots) {
    return static_cast<std::size_t>(slots) * (sizeof(CUIKListCell*) + sizeof(CUIKListCell));
}

// The block's slots emptied.
CUIKListCell** ClearedSlots(void* block, int slots) {
    // The memory arrives raw, so the slots must be nulled before DropCell or EnsureCellSlot reads
    // them. The cell room behind them stays raw until a cell is constructed there.
    auto** cells = static_cast<CUIKListCell**>(block);
    std::fill(cells, cells + slots, nullptr);
    return cells;
}

// The cell room an item was made with, right after it.
CUIKListCell** RoomAfter(CUIKTreeItem* item) { return reinterpret_cast<CUIKListCell**>(item + 1); }
// RoomAfter treats the address just past the item as an array of pointers, which is valid only if
// the item's size keeps pointer alignment.
static_assert(sizeof(CUIKTreeItem) % alignof(CUIKListCell*) == 0);

// A block of `slots` for the item: its own room when they fit.
CUIKListCell** NewCellBlock(CUIKTreeItem* item, int slots) {
    // The item's own room is refused while it holds the current slots, because EnsureCellSlot
    // moves the cells from the old block to the new one and the two must not overlap. An item that
    // grew onto the heap can come back to its room later, if the slots fit.
    if (slots <= item->cellRoom && item->cells != RoomAfter(item)) return ClearedSlots(RoomAfter(item), slots);
    return ClearedSlots(::operator new(CellBlockSize(slots)), slots);
}

// Where the cell of `column` lives when the tree made it.
CUIKListCell* CellRoom(CUIKListCell** cells, int slots, int column) {
    // The cell room begins after the last slot, so its place depends on `slots`. Callers must pass
    // the count the block was laid out with, which is the item's cellCount; with another count,
    // column 1 would resolve to a different address.
    return reinterpret_cast<CUIKListCell*>(cells + slots) + column;
}

// The address alone tells the two kinds of cell apart: one at its column's place in the block was
// constructed there, one anywhere else was handed in through SetCell.
bool MadeInPlace(CUIKListCell** cells, int slots, int column) {
    return cells[column] == CellRoom(cells, slots, column);
}

// Ends the cell in the slot, by the way it was made, and empties the slot.
void DropCell(CUIKListCell** cells, int slots, int column) {
    CUIKListCell* cell = cells[column];
    if (!cell) return;
    // A cell inside the block has no allocation of its own, so it is only destructed and its
    // memory goes with the block. A cell handed in is owned by the slot and deleted, so it must
    // have come from new.
    if (MadeInPlace(cells, slots, column))
        cell->~CUIKListCell();
    else
        delete cell;
    cells[column] = nullptr;
}

// Slots in the item's own room are part of the item's block and must not be freed apart from it.
// When cellRoom is 0 there is no such room, and a separate block might happen to start right at
// the item's end, so the address is not trusted in that case.
void FreeCellBlock(CUIKTreeItem* item, CUIKListCell** cells) {
    if (cells && (item->cellRoom == 0 || cells != RoomAfter(item))) ::operator delete(static_cast<void*>(cells));
}

// An item's child slots. Many items with children have just one: its
// pointer is kept in the item itself, so that such an item makes and frees
// no block for it.
CUIKTreeItem** NewChildSlots(CUIKTreeItem* item, int count) {
    // The inner slot is taken only if it is not already the current array, as callers copy from
    // the old array to the new one before they free the old. Going from two children to one thus
    // moves the remaining pointer from the heap into the item.
    if (count == 1 && item->children != &item->onlyChild) {
        item->onlyChild = nullptr;
        return &item->onlyChild;
    }
    // The trailing parentheses null the new slots, so places beyond childCount start out empty.
    return new CUIKTreeItem*[static_cast<size_t>(count)]();
}

// The counterpart of NewChildSlots: the inner slot must not reach delete[]. A null array is fine,
// since delete[] ignores it. The items the slots point to are not touched.
void FreeChildSlots(CUIKTreeItem* item, CUIKTreeItem** slots) {
    if (slots != &item->onlyChild) delete[] slots;
}

using sys::AskFor;

// The block of an item made with `slots` cell slots: the item and its room.
std::size_t ItemBlockSize(int slots) { return sizeof(CUIKTreeItem) + CellBlockSize(slots); }

// What destroying an item whose block has come reads next: its children's
// blocks and the texts its cells give back.
void AskForWhatItLeadsTo(const CUIKTreeItem* item, int slots) {
    // `slots` serves just to estimate how many bytes of a child's block to ask for. The item
    // itself is really read here, so it must still be alive and its block should have arrived.
    for (int i = 0; i < item->childCount; ++i) AskFor(item->children[i], ItemBlockSize(slots));
    for (int c = 0; c < item->cellCount; ++c)
        if (const CUIKListCell* cell = item->cells[c]; cell && cell->text) __builtin_prefetch(cell->text);
}

}  // namespace

// ---------------------------------------------------------------- item blocks

namespace {

// About this many bytes a chunk of item blocks: a tree of thousands of
// items makes and frees a chunk per few dozen of them
// (docs/benchmarks.md, "Keeping memory").
constexpr std::size_t kItemChunkBytes = 32 * 1024;
static_assert(alignof(CUIKTreeItem) <= alignof(sys::BlockPool::ChunkHead), "blocks a word apart after the head");

// The head's bytes come off first and the rest is divided into blocks. With a head of 64 bytes and
// blocks of 200, for example, (32768 - 64) / 200 gives 163. The clamp makes a block larger than
// the room still get one place, and keeps the count within 16 bits.
sys::ChunkShape ItemChunks(std::size_t blockSize) {
    const std::size_t room = kItemChunkBytes - sizeof(sys::BlockPool::ChunkHead);
    const auto blocks = static_cast<std::uint16_t>(std::clamp<std::size_t>(room / blockSize, 1, 0xFFFF));
    return {blocks, blocks, true};
}

}  // namespace

// A destroying delete runs in place of the usual destructor call, so `delete item` arrives here
// with the item still whole and the destructor has to be called by hand.
void CUIKTreeItem::operator delete(CUIKTreeItem* item, std::destroying_delete_t) {
    // Read before the destructor runs, as the item's members may not be read afterwards.
    sys::BlockPool* home = item->home;
    item->~CUIKTreeItem();
    if (home)
        home->Give(item);
    else
        ::operator delete(static_cast<void*>(item));
}

// Finds the pool whose block size matches the request after rounding, or adds one. Items made
// before and after a change of the column count can need different sizes, hence several pools.
// Each pool is an object of its own, so the address an item keeps as its home stays good when
// itemPools_ grows.
sys::BlockPool& CUIKEntityTreeCtrl::PoolFor(std::size_t blockSize) {
    // A pool outlives the tree while items made from it do (an item unlinked
    // and kept after its tree is gone).
    const std::size_t bytes = sys::BlockPool::BlockBytesFor(blockSize);
    for (const sys::HeldPool& pool : itemPools_)
        if (pool->BlockBytes() == bytes) return *pool;
    sys::HeldPool pool(new sys::BlockPool(bytes, ItemChunks(bytes)));
    itemPools_.push_back(std::move(pool));
    return *itemPools_.back();
}

// Ends the cells first, since those made in place live inside the block freed next. The child
// items are not destroyed, just the array of pointers to them; DestroyItem has to deal with them
// beforehand.
CUIKTreeItem::~CUIKTreeItem() {
    for (int i = 0; i < cellCount; ++i) DropCell(cells, cellCount, i);
    FreeCellBlock(this, cells);
    FreeChildSlots(this, children);
}

CUIKEntityTreeCtrl::CUIKEntityTreeCtrl() {
    childBrush_ = ::CreateSolidBrush(RGB(255, 255, 255));
    root_.text = "Root";
    // The root is expanded from the start because IsItemShown and GetNextShownItem ask for an
    // expanded parent; without the flag no top-level item would count as shown.
    root_.flags = UIK_TREE_EXPANDED;
    // LinkItem gives a child its parent's depth plus one, so top-level items get depth 0.
    root_.depth = -1;
    root_.top = headerHeight_;
    root_.height = 0;
    edit_ = new CUIKLabelEdit;
}

CUIKEntityTreeCtrl::~CUIKEntityTreeCtrl() {
    if (childBrush_) ::DeleteObject(childBrush_);
    childBrush_ = nullptr;
    // The items go while the window still exists, because DestroyItem notifies the owner about
    // items that carry data only as long as there is a window to send from.
    DeleteAllItems(FALSE);
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    delete header_;
    // The list given to SetButtonImageList belongs to the control and is deleted here, so the
    // caller must make it with new and not delete it. The item image list is not deleted here.
    delete buttonList_;
    delete cellList_;
    delete edit_;
}

// The header needs this window as its parent, so it is made after CreateEx has succeeded. The
// default colours come last, because SetColors passes them on to the header only once it exists.
BOOL CUIKEntityTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_BYTEALIGNCLIENT, theArrowCursor, nullptr, nullptr);
    if (!CreateEx(0, cls, "", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
    header_ = new CUIKHeaderCtrl;
    header_->Create(CUIKHeaderCtrl::kStyle, RECT{0, 0, rect.right, headerHeight_}, this, 0);
    header_->SetOwnerCtrl(this);
    SetColors(0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080, 0xC8C8C8);
    return TRUE;
}

void CUIKEntityTreeCtrl::SetFont(CFont* font, BOOL redraw) {
    font_ = font;
    if (header_ && header_->m_hWnd) header_->SetFont(font, redraw);
    if (m_hWnd) CWnd::SetFont(font, redraw);
}

void CUIKEntityTreeCtrl::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5, COLORREF c6) {
    COLORREF c[6] = {c1, c2, c3, c4, c5, c6};
    std::copy(c, c + 6, c_);
    // A GDI brush cannot change its colour, so the old one is deleted and a new one made from the
    // first colour. The sixth colour stays with the tree; the header gets the first five.
    if (childBrush_) ::DeleteObject(childBrush_);
    childBrush_ = ::CreateSolidBrush(c1);
    if (header_) header_->SetColors(c1, c2, c3, c4, c5);
}

void CUIKEntityTreeCtrl::GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5,
                                   COLORREF* c6) const {
    // Each pointer may be null, so a caller can ask for just the colours it wants.
    COLORREF* out[6] = {c1, c2, c3, c4, c5, c6};
    for (int i = 0; i < 6; ++i)
        if (out[i]) *out[i] = c_[i];
}

void CUIKEntityTreeCtrl::SetHeaderColors(COLORREF fill, COLORREF text, COLORREF textBack, COLORREF markedText,
                                         COLORREF markedFill) {
    if (header_) header_->SetColors(fill, text, textBack, markedText, markedFill);
}

void CUIKEntityTreeCtrl::SetButtonImageList(CImageList* list) {
    buttonList_ = list;
    // The width used when there is no list or the list has no handle. The indent is worked out
    // from it below in either case.
    buttonWidth_ = 10;
    if (list && list->GetSafeHandle()) {
        int cx = 0, cy = 0;
        ::ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
        buttonWidth_ = cx;
    }
    indent_ = gap_ + buttonWidth_;
}

void CUIKEntityTreeCtrl::SetItemImageList(CImageList* list) {
    itemList_ = list;
    iconWidth_ = 0;
    if (list && list->GetSafeHandle()) {
        int cx = 0, cy = 0;
        ::ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
        iconWidth_ = cx;
    }
}

// LinkItem copies rowHeight_ into an item, so a new value reaches items linked from now on; those
// already in the tree keep the height they have.
void CUIKEntityTreeCtrl::SetRowHeight(int pixels) {
    rowHeight_ = pixels;
    dirty_ = 1;
}

void CUIKEntityTreeCtrl::ToggleHiddenItems() {
    hideHidden_ = !hideHidden_;
    dirty_ = 1;
    UpdateVerticalLayout();
    UpdateHorizontalLayout();
    RedrawItems(0, nullptr, TRUE);
}

// Without a window there is nobody to tell, and Notify then returns without sending. The model can
// therefore be filled and emptied before Create.
CWnd* CUIKEntityTreeCtrl::GetNotifyTarget() const { return m_hWnd ? GetOwner() : nullptr; }

void CUIKEntityTreeCtrl::Notify(UINT code, UINT_PTR idFrom) {
    Notify(code, idFrom, static_cast<WPARAM>(GetDlgCtrlID()));
}

void CUIKEntityTreeCtrl::Notify(UINT code, UINT_PTR idFrom, WPARAM wParam) {
    CWnd* target = GetNotifyTarget();
    if (!target) return;
    // The header lives on the stack, which is enough because SendMessage returns only after the
    // target has handled it. The receiver must not keep the pointer.
    NMHDR hdr{m_hWnd, idFrom, code};
    target->SendMessage(WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&hdr));
}

// ---------------------------------------------------------------- columns

void CUIKEntityTreeCtrl::SetColumnCount(int count) {
    if (count < 1) return;
    columnCount_ = count;
    if (!header_ || !header_->m_hWnd) return;
    int items = header_->GetItemCount();
    if (items > count) {
        // Removed from the end, so that the indexes still to be deleted do not shift.
        for (int i = items - 1; i >= count; --i) header_->DeleteItem(i);
        // A column added later in the same place must not inherit the old column's compare
        // function.
        for (size_t i = static_cast<size_t>(count); i < compares_.size(); ++i) compares_[i] = nullptr;
    } else if (items < count) {
        compares_.resize(static_cast<size_t>(count), nullptr);
        uikcolumns::AppendItems(header_, items, count);
    }
}

// With no columns the function becomes the active one at once. Otherwise it is stored for its
// column and activeCompare_, which SortChildren uses, stays as it was. Columns out of range are
// ignored.
void CUIKEntityTreeCtrl::SetColumnCompare(int column, CUIKCompareFunction compare) {
    if (columnCount_ == 0) {
        activeCompare_ = compare;
        return;
    }
    if (column < 0 || column >= columnCount_) return;
    if (compares_.size() < static_cast<size_t>(columnCount_))
        compares_.resize(static_cast<size_t>(columnCount_), nullptr);
    compares_[static_cast<size_t>(column)] = compare;
}

// ---------------------------------------------------------------- items

void CUIKEntityTreeCtrl::SetDepthFrom(CUIKTreeItem* item, int depth) {
    item->depth = depth;
    for (int i = 0; i < item->childCount; ++i) SetDepthFrom(item->children[i], depth + 1);
}

// Appends the item as its parent's last child, taking it away from a former parent first; a null
// parent means the root. Height, inherited and group are set anew on the item itself, while depth
// is also passed down to its descendants. A height of its own must therefore be set after linking.
CUIKTreeItem* CUIKEntityTreeCtrl::LinkItem(CUIKTreeItem* item, CUIKTreeItem* parent, std::uintptr_t) {
    if (!item) return nullptr;
    if (item->parent) UnlinkItem(item->parent, item);
    if (!parent) parent = &root_;
    item->parent = parent;
    item->height = rowHeight_;
    item->inherited = parent->inherited;
    item->group = parent->group;
    SetDepthFrom(item, parent->depth + 1);
    // Two ways to keep the child array. With UIK_TREE_GROWBYSTEP spare places are kept: with
    // growBy_ at 16 the capacity goes 0, 16, 32, and a growBy_ below 1 counts as 1. Without the
    // flag the array is remade to fit exactly at each link.
    if (parent->flags & UIK_TREE_GROWBYSTEP) {
        if (parent->childCount == parent->childCapacity) {
            int capacity = parent->childCapacity + std::max(growBy_, 1);
            CUIKTreeItem** grown = NewChildSlots(parent, capacity);
            std::copy(parent->children, parent->children + parent->childCount, grown);
            FreeChildSlots(parent, parent->children);
            parent->children = grown;
            parent->childCapacity = capacity;
        }
        parent->children[parent->childCount++] = item;
    } else {
        CUIKTreeItem** exact = NewChildSlots(parent, parent->childCount + 1);
        std::copy(parent->children, parent->children + parent->childCount, exact);
        // The new array is filled completely before the old one is freed, since the copy reads
        // from the old one.
        exact[parent->childCount] = item;
        FreeChildSlots(parent, parent->children);
        parent->children = exact;
        ++parent->childCount;
        parent->childCapacity = parent->childCount;
    }
    dirty_ = 1;
    return item;
}

// Keeps selection_ and UIK_TREE_SELECTED in step when an item leaves. During a bulk deletion both
// lists have been purged in advance, so the searches are skipped and clearing the flag is enough.
void CUIKEntityTreeCtrl::RemoveFromLists(CUIKTreeItem* item) {
    if (listsPurged_) {
        item->flags &= ~UIK_TREE_SELECTED;
        return;
    }
    display_.erase(std::remove(display_.begin(), display_.end(), item), display_.end());
    auto it = std::find(selection_.begin(), selection_.end(), item);
    if (it != selection_.end()) selection_.erase(it);
    item->flags &= ~UIK_TREE_SELECTED;
}

// Detaches the item without destroying it; the item keeps its own children. Nothing changes if it
// is not among the parent's children. The display list is not searched for it here, which is why
// DeleteItem and DestroyItem call RemoveFromLists.
void CUIKEntityTreeCtrl::UnlinkItem(CUIKTreeItem* parent, CUIKTreeItem* item) {
    if (!parent || !item) return;
    int at = -1;
    for (int i = 0; i < parent->childCount; ++i)
        if (parent->children[i] == item) at = i;
    if (at < 0) return;
    if (parent->childCount == 1) {
        FreeChildSlots(parent, parent->children);
        parent->children = nullptr;
        parent->childCount = parent->childCapacity = 0;
        // A parent that lost its last child is collapsed. If it carries UIK_TREE_NEEDSCHILDREN it
        // also stops being visible by SelfVisible's rule, so it leaves the display list and the
        // selection right away. The root keeps its expanded flag.
        if (parent != &root_) {
            parent->flags &= ~UIK_TREE_EXPANDED;
            if (parent->flags & UIK_TREE_NEEDSCHILDREN) RemoveFromLists(parent);
        }
    } else if (parent->flags & UIK_TREE_GROWBYSTEP) {
        for (int i = at; i + 1 < parent->childCount; ++i) parent->children[i] = parent->children[i + 1];
        parent->children[--parent->childCount] = nullptr;
    } else {
        // At least one child remains here, so the new count is 1 or more. On going from two to
        // one, NewChildSlots supplies the slot inside the parent.
        CUIKTreeItem** exact = NewChildSlots(parent, parent->childCount - 1);
        for (int i = 0, j = 0; i < parent->childCount; ++i)
            if (i != at) exact[j++] = parent->children[i];
        FreeChildSlots(parent, parent->children);
        parent->children = exact;
        parent->childCapacity = --parent->childCount;
    }
    item->parent = nullptr;
    dirty_ = 1;
}

void CUIKEntityTreeCtrl::MoveItem(CUIKTreeItem* item, CUIKTreeItem* newParent) {
    if (!item || !newParent) return;
    if (item->parent) UnlinkItem(item->parent, item);
    LinkItem(item, newParent);
}

// Constructs the item in a block from the pool for the present column count and links it. The item
// remembers its pool, to find its way back on deletion, and the number of cells its block has room
// for, which stays fixed when columns are added later.
CUIKTreeItem* CUIKEntityTreeCtrl::NewItem(const char* text, CUIKTreeItem* parent, std::uintptr_t) {
    // Room for a cell per column after the item: an item and all its cells
    // are then one block to make and one to free.
    sys::BlockPool& home = PoolFor(sizeof(CUIKTreeItem) + CellBlockSize(columnCount_));
    void* block = home.Take();
    if (!block) throw std::bad_alloc();
    auto* item = new (block) CUIKTreeItem;
    item->home = &home;
    item->cellRoom = columnCount_;
    item->text = text ? text : "";
    return LinkItem(item, parent);
}

CUIKTreeItem* CUIKEntityTreeCtrl::InsertItem(const char* text, int image, CUIKTreeItem* parent, std::uintptr_t) {
    CUIKTreeItem* item = NewItem(text, parent);
    item->image = image;
    return item;
}

// Refuses an object QzGetObject does not find and returns null, so callers must check the result.
// Otherwise the item gets no text of its own and refers to the object by its ID.
CUIKTreeItem* CUIKEntityTreeCtrl::InsertObjectItem(QZ_ID object, CUIKTreeItem* parent, std::uintptr_t) {
    if (!QzGetObject(object)) return nullptr;
    CUIKTreeItem* item = NewItem("", parent);
    item->object = object;
    item->flags |= UIK_TREE_OBJECT | UIK_TREE_EDITABLE | UIK_TREE_MARKED;
    if (parent) item->group = parent->group;
    return item;
}

// Destroys the item and everything below it, children before parents and the last child first. It
// does not touch the array of the item's own parent, so the caller must have unlinked the item or
// be about to discard that array.
void CUIKEntityTreeCtrl::DestroyItem(CUIKTreeItem* item, std::uintptr_t) {
    if (!item) return;
    while (item->childCount > 0) {
        CUIKTreeItem* child = item->children[item->childCount - 1];
        // Counting down and clearing the parent detaches the child without UnlinkItem, which would
        // rebuild the array for each child. The array itself goes with the item.
        --item->childCount;
        child->parent = nullptr;
        DestroyItem(child);
    }
    RemoveFromLists(item);
    // The label edit and the current item are held by plain pointers, which would dangle once the
    // item is gone.
    if (item == editedItem_) {
        editedItem_ = nullptr;
        editedCell_ = -2;
    }
    if (item == current_) current_ = nullptr;
    // Sent while the item still exists, because its address travels in idFrom and the receiver may
    // need to read the data it attached.
    if (item->data != 0 && m_hWnd && ::IsWindow(m_hWnd))
        Notify(static_cast<UINT>(-409), reinterpret_cast<UINT_PTR>(item));
    // The root is a member of the control and not a block from a pool, so it must not be deleted.
    if (item != &root_) delete item;
}

void CUIKEntityTreeCtrl::DeleteItem(CUIKTreeItem* item, BOOL redraw) {
    if (!item || item == &root_) return;
    if (item->parent) UnlinkItem(item->parent, item);
    RemoveFromLists(item);
    DestroyItem(item);
    dirty_ = 1;
    if (redraw) RedrawItems(0, nullptr, TRUE);
}

void CUIKEntityTreeCtrl::DeleteChildren(CUIKTreeItem* item, BOOL redraw) {
    if (!item) return;
    while (item->childCount > 0) DeleteItem(item->children[0], FALSE);
    FreeChildSlots(item, item->children);
    item->children = nullptr;
    item->childCount = item->childCapacity = 0;
    if (item != &root_) item->flags &= ~UIK_TREE_EXPANDED;
    dirty_ = 1;
    if (redraw) RedrawItems(0, nullptr, TRUE);
}

void CUIKEntityTreeCtrl::DeleteAllItems(BOOL redraw) {
    display_.clear();
    // Flags and lists are cleared up front, so that RemoveFromLists finds both lists empty for
    // each item and has nothing to search or shift.
    for (CUIKTreeItem* s : selection_) s->flags &= ~UIK_TREE_SELECTED;
    selection_.clear();
    for (int i = 0; i < root_.childCount; ++i) {
        root_.children[i]->parent = nullptr;
        DestroyItem(root_.children[i]);
    }
    FreeChildSlots(&root_, root_.children);
    // Nulled after freeing, because the root lives on, gets new children later, and frees its
    // array again in its own destructor.
    root_.children = nullptr;
    root_.childCount = root_.childCapacity = 0;
    current_ = nullptr;
    contentHeight_ = headerHeight_;
    hScroll_ = vScroll_ = 0;
    editedItem_ = nullptr;
    editedCell_ = -2;
    dirty_ = 1;
    if (redraw && m_hWnd) {
        UpdateHorizontalLayout();
        UpdateVerticalLayout();
        if (HDC dc = ::GetDC(m_hWnd)) {
            EraseBelowContent(dc);
            ::ReleaseDC(m_hWnd, dc);
        }
    }
}

void CUIKEntityTreeCtrl::DeleteSelectedItems(BOOL redraw) {
    // The front is read afresh each time, as deleting an item also removes its selected
    // descendants from selection_. An iterator or index kept across DeleteItem could point past
    // them or at a freed item.
    while (!selection_.empty()) {
        CUIKTreeItem* head = selection_.front();
        selection_.erase(selection_.begin());
        head->flags &= ~UIK_TREE_SELECTED;
        DeleteItem(head, FALSE);
    }
    if (redraw && m_hWnd) Redraw();
}

// Looks below `under`, not at `under` itself. With deletedOnly the object argument is ignored and
// an item matches if its object no longer exists. A matching item goes with its whole subtree, so
// the search descends only into those that stay.
void CUIKEntityTreeCtrl::DeleteMatching(CUIKTreeItem* under, QZ_ID object, bool deletedOnly) {
    for (int i = under->childCount - 1; i >= 0; --i) {
        // DeleteItem notifies the owner, whose handler may remove further children, so the index
        // is checked against the count again.
        if (i >= under->childCount) continue;
        CUIKTreeItem* c = under->children[i];
        bool isObject = (c->flags & UIK_TREE_OBJECT) != 0;
        bool match = deletedOnly ? (isObject && !QzGetObject(c->object)) : (isObject && c->object == object);
        if (match)
            DeleteItem(c, FALSE);
        else if (c->childCount > 0)
            DeleteMatching(c, object, deletedOnly);
    }
}

void CUIKEntityTreeCtrl::DeleteObjectItems(CUIKTreeItem* under, QZ_ID object) {
    if (!under) {
        under = &root_;
        // Walks a copy, because RemoveFromLists erases from selection_ during the loop.
        for (CUIKTreeItem* s : std::vector<CUIKTreeItem*>(selection_))
            if ((s->flags & UIK_TREE_OBJECT) && s->object == object) RemoveFromLists(s);
    }
    DeleteMatching(under, object, false);
    dirty_ = 1;
}

// Many items at once (the objects of a large deletion): each parent's
// children, the display list and the selection are each rebuilt once, where
// deleting item by item would search and shift them for every item. The
// items that go are chained through themselves and the arrays are closed up
// in place: no list of them is made, so a deletion of thousands asks the
// heap for nothing before it gives their blocks back.
void CUIKEntityTreeCtrl::DeleteItemsOfDeletedObjects(CUIKTreeItem* under) {
    LeavingChain chain;
    CutItemsOfDeletedObjects(under ? under : &root_, &chain);
    dirty_ = 1;
    if (!chain.first) return;
    // Every item that goes, the cut ones and all below them, was marked, so
    // that the display list and the selection lose them in one pass each.
    auto going = [](const CUIKTreeItem* item) { return item->leaving; };
    display_.erase(std::remove_if(display_.begin(), display_.end(), going), display_.end());
    for (CUIKTreeItem* s : selection_)
        if (going(s)) s->flags &= ~UIK_TREE_SELECTED;
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(), going), selection_.end());
    // Tells RemoveFromLists that neither list holds a leaving item any more. It must be reset
    // after the loop, or later deletions would leave dead pointers in the lists.
    listsPurged_ = true;
    // The items were made over a long time and lie scattered: each one's
    // block is asked for a few items ahead of its destruction, and what it
    // leads to once the block has come.
    constexpr int kNear = 2, kFar = 4;
    auto ahead = [](CUIKTreeItem* item, int steps) {
        for (; item && steps > 0; --steps) item = item->nextLeaving;
        return item;
    };
    // For a chain A, B, C, D, E the loop starts with near at C and far at E: before A is
    // destroyed, E's block is asked for and C's children and texts are looked up. Both stay ahead
    // of the item being destroyed, so neither refers to a freed one, and they become null near the
    // end.
    CUIKTreeItem* near = ahead(chain.first, kNear);
    CUIKTreeItem* far = ahead(chain.first, kFar);
    for (CUIKTreeItem* item = chain.first; item;) {
        if (far) AskFor(far, ItemBlockSize(columnCount_));
        if (near) AskForWhatItLeadsTo(near, columnCount_);
        // Read before DestroyItem, which frees the item that holds the link.
        CUIKTreeItem* next = item->nextLeaving;
        item->nextLeaving = nullptr;
        DestroyItem(item);
        item = next;
        near = ahead(near, 1);
        far = ahead(far, 1);
    }
    listsPurged_ = false;
}

namespace {

// Marks the whole subtree although just its top item is chained, since descendants may stand in
// the display list or the selection too and must be purged with it.
void MarkLeaving(CUIKTreeItem* item) {
    item->leaving = true;
    for (int i = 0; i < item->childCount; ++i) MarkLeaving(item->children[i]);
}

bool OfDeletedObject(const CUIKTreeItem* item) { return (item->flags & UIK_TREE_OBJECT) && !QzGetObject(item->object); }

}  // namespace

// Chains the topmost leaving items below `under` and closes up the child arrays they leave.
// `under` itself is not tested. Nothing is destroyed here, so the marked items can still be read
// when the lists are purged.
void CUIKEntityTreeCtrl::CutItemsOfDeletedObjects(CUIKTreeItem* under, LeavingChain* chain) {
    const std::size_t before = chain->count;
    // Many children, each read once: those a few places on are asked for.
    constexpr int kAhead = 8;
    for (int i = under->childCount - 1; i >= 0; --i) {
        if (i >= kAhead) __builtin_prefetch(under->children[i - kAhead]);
        CUIKTreeItem* c = under->children[i];
        if (OfDeletedObject(c)) {
            MarkLeaving(c);
            c->nextLeaving = nullptr;
            (chain->last ? chain->last->nextLeaving : chain->first) = c;
            chain->last = c;
            ++chain->count;
        } else if (c->childCount > 0) {
            CutItemsOfDeletedObjects(c, chain);
        }
    }
    // Nothing was cut at this level or below, so the second pass over the children is not needed.
    if (chain->count == before) return;
    // The children that stay close up at the front, in their order.
    int kept = 0;
    for (int i = 0; i < under->childCount; ++i) {
        CUIKTreeItem* c = under->children[i];
        if (c->leaving)
            c->parent = nullptr;
        else if (c->parent == under)
            under->children[kept++] = c;
    }
    // The cuts were made further down and this parent's own array is unchanged.
    if (kept == under->childCount) return;
    // As taking the children out one by one would leave the parent.
    if (kept == 0) {
        FreeChildSlots(under, under->children);
        under->children = nullptr;
        under->childCount = under->childCapacity = 0;
        if (under != &root_) {
            under->flags &= ~UIK_TREE_EXPANDED;
            if (under->flags & UIK_TREE_NEEDSCHILDREN) RemoveFromLists(under);
        }
    } else if (under->flags & UIK_TREE_GROWBYSTEP) {
        // Places up to the capacity are nulled, so no pointer to a leaving item remains in the
        // spare part. With 10 children, 7 kept and a capacity of 16, places 7 to 15 are cleared.
        std::fill(under->children + kept, under->children + under->childCapacity, nullptr);
        under->childCount = kept;
    } else {
        CUIKTreeItem** exact = NewChildSlots(under, kept);
        std::copy(under->children, under->children + kept, exact);
        FreeChildSlots(under, under->children);
        under->children = exact;
        under->childCount = under->childCapacity = kept;
    }
}

int CUIKEntityTreeCtrl::SetItemData(CUIKTreeItem* item, std::uintptr_t data) {
    if (!item) return 0;
    item->data = data;
    return 1;
}
int CUIKEntityTreeCtrl::SetItemTag(CUIKTreeItem* item, std::uintptr_t tag) {
    if (!item) return 0;
    item->tag = tag;
    return 1;
}
// Replaces the whole word, so bits that should survive, such as UIK_TREE_EXPANDED, must be
// contained in the new value. dirty_ is left as it is.
int CUIKEntityTreeCtrl::SetItemFlags(CUIKTreeItem* item, std::uint32_t flags) {
    if (!item) return 0;
    item->flags = flags;
    return 1;
}
int CUIKEntityTreeCtrl::SetItemImage(CUIKTreeItem* item, int image) {
    if (!item) return 0;
    item->image = image;
    return 1;
}
void CUIKEntityTreeCtrl::SetHeightOfItem(CUIKTreeItem* item, int height) {
    if (!item) return;
    item->height = height;
    dirty_ = 1;
}
// Overrides the depth that linking derived, for the item and its descendants. It lasts until the
// item or one of its ancestors is linked again.
void CUIKEntityTreeCtrl::SetItemDepth(CUIKTreeItem* item, int depth) {
    if (!item) return;
    SetDepthFrom(item, depth);
    dirty_ = 1;
}
void CUIKEntityTreeCtrl::ShowItem(CUIKTreeItem* item, BOOL show) {
    if (!item) return;
    if (show)
        item->flags &= ~UIK_TREE_HIDDEN;
    else
        item->flags |= UIK_TREE_HIDDEN;
    dirty_ = 1;
}
void CUIKEntityTreeCtrl::SetItemSortable(CUIKTreeItem* item, BOOL sortable) {
    if (!item) return;
    if (sortable)
        item->flags &= ~UIK_TREE_UNSORTED;
    else
        item->flags |= UIK_TREE_UNSORTED;
    dirty_ = 1;
}
void CUIKEntityTreeCtrl::SetItemMarked(CUIKTreeItem* item, BOOL on) {
    if (!item) return;
    if (on)
        item->flags |= UIK_TREE_MARKED;
    else
        item->flags &= ~UIK_TREE_MARKED;
}

// The mask picks what is copied: 1 flags, 2 tag, 4 object, 8 data, 16 image. A mask of 5, for
// example, takes flags and object. Text, cells and links stay the item's own.
int CUIKEntityTreeCtrl::CopyItemAttributes(CUIKTreeItem* item, std::uint32_t mask, CUIKTreeItem* source) {
    if (!item || !source) return 0;
    if (mask & 1) item->flags = source->flags;
    if (mask & 2) item->tag = source->tag;
    if (mask & 4) item->object = source->object;
    if (mask & 8) item->data = source->data;
    if (mask & 16) item->image = source->image;
    return 1;
}

// ---------------------------------------------------------------- showing and walking

bool CUIKEntityTreeCtrl::SelfVisible(const CUIKTreeItem* item) const {
    if (hideHidden_ && (item->flags & UIK_TREE_HIDDEN)) return false;
    if ((item->flags & UIK_TREE_NEEDSCHILDREN) && item->childCount == 0) return false;
    return true;
}

// Climbs to the top: each ancestor must be expanded and visible itself. An item without a parent
// ends the climb with yes, which is right for the root but also answers yes for an unlinked item.
int CUIKEntityTreeCtrl::IsItemShown(CUIKTreeItem* item) const {
    if (!item || !SelfVisible(item)) return 0;
    if (!item->parent) return 1;
    return (item->parent->flags & UIK_TREE_EXPANDED) && IsItemShown(item->parent) ? 1 : 0;
}

int CUIKEntityTreeCtrl::HasShownChildren(CUIKTreeItem* item) const {
    if (!item) return 0;
    for (int i = 0; i < item->childCount; ++i)
        if (SelfVisible(item->children[i])) return 1;
    return 0;
}

CUIKTreeItem* CUIKEntityTreeCtrl::GetNextInDisplay(CUIKTreeItem* item) const {
    auto it = std::find(display_.begin(), display_.end(), item);
    if (it == display_.end() || it + 1 == display_.end()) return nullptr;
    return *(it + 1);
}

CUIKTreeItem* CUIKEntityTreeCtrl::GetPrevInDisplay(CUIKTreeItem* item) const {
    auto it = std::find(display_.begin(), display_.end(), item);
    if (it == display_.end() || it == display_.begin()) return nullptr;
    return *(it - 1);
}

CUIKTreeItem* CUIKEntityTreeCtrl::GetNextSiblingItem(CUIKTreeItem* item) const {
    if (!item || !item->parent) return nullptr;
    CUIKTreeItem* p = item->parent;
    // A walk along the siblings asks for the one after the last answered:
    // it is found where that one was, not searched for among thousands.
    int at = -1;
    // The hint is believed only if the item really stands at that place, so it need not be reset
    // when children are added, moved or deleted. After children[5] has been answered, asking for
    // its successor starts at 5 and returns children[6].
    if (p == siblingHintParent_ && siblingHint_ < p->childCount && p->children[siblingHint_] == item) {
        at = siblingHint_;
    } else {
        for (int i = 0; i < p->childCount && at < 0; ++i)
            if (p->children[i] == item) at = i;
    }
    if (at < 0 || at + 1 >= p->childCount) return nullptr;
    siblingHintParent_ = p;
    siblingHint_ = at + 1;
    return p->children[at + 1];
}

CUIKTreeItem* CUIKEntityTreeCtrl::GetPrevSiblingItem(CUIKTreeItem* item) const {
    if (!item || !item->parent) return nullptr;
    CUIKTreeItem* p = item->parent;
    for (int i = 1; i < p->childCount; ++i)
        if (p->children[i] == item) return p->children[i - 1];
    return nullptr;
}

// One step in display order: the first visible child of an expanded item, otherwise the next
// visible sibling of the item or of its nearest ancestor that has one. Given the root it returns
// the first row, which is how CollectShownItems starts.
CUIKTreeItem* CUIKEntityTreeCtrl::GetNextShownItem(CUIKTreeItem* item) const {
    if (!item) return nullptr;
    // A hidden item that is filtered out hides its branch as well, so the walk goes past its
    // children even if it is expanded.
    bool filtered = hideHidden_ && (item->flags & UIK_TREE_HIDDEN);
    if ((item->flags & UIK_TREE_EXPANDED) && !filtered)
        for (int i = 0; i < item->childCount; ++i)
            if (SelfVisible(item->children[i])) return item->children[i];
    for (CUIKTreeItem* at = item; at && at != &root_; at = at->parent) {
        for (CUIKTreeItem* s = GetNextSiblingItem(at); s; s = GetNextSiblingItem(s))
            if (SelfVisible(s)) return s;
    }
    return nullptr;
}

// The reverse step. The row above is the lowest visible descendant of the previous visible
// sibling, reached by taking the last visible child as long as the item is expanded; without such
// a sibling it is the parent. The root is not a row, so null is returned instead.
CUIKTreeItem* CUIKEntityTreeCtrl::GetPrevShownItem(CUIKTreeItem* item) const {
    if (!item) return nullptr;
    CUIKTreeItem* s = GetPrevSiblingItem(item);
    while (s && !SelfVisible(s)) s = GetPrevSiblingItem(s);
    if (s) {
        for (;;) {
            if (!(s->flags & UIK_TREE_EXPANDED)) return s;
            CUIKTreeItem* last = nullptr;
            for (int i = s->childCount - 1; i >= 0 && !last; --i)
                if (SelfVisible(s->children[i])) last = s->children[i];
            if (!last) return s;
            s = last;
        }
    }
    return item->parent == &root_ ? nullptr : item->parent;
}

// Pre-order through the whole tree, whether items are expanded, hidden or neither.
// GetNextShownItem is the counterpart that follows the display.
CUIKTreeItem* CUIKEntityTreeCtrl::GetNextItem(CUIKTreeItem* item) const {
    if (!item) return nullptr;
    if (item->childCount > 0) return item->children[0];
    for (CUIKTreeItem* at = item; at; at = at->parent)
        if (CUIKTreeItem* s = GetNextSiblingItem(at)) return s;
    return nullptr;
}

// Compares the object ID alone, without asking for UIK_TREE_OBJECT. The start item is tested too,
// unless it is the root.
CUIKTreeItem* CUIKEntityTreeCtrl::FindObjectItem(QZ_ID object, CUIKTreeItem* from) {
    if (!from) from = &root_;
    if (from != &root_ && from->object == object) return from;
    // Pre-order through from's subtree only.
    std::vector<CUIKTreeItem*> stack;
    // Pushed from last to first, so that the first child is popped first and the result is the
    // topmost match in tree order.
    for (int i = from->childCount - 1; i >= 0; --i) stack.push_back(from->children[i]);
    while (!stack.empty()) {
        CUIKTreeItem* at = stack.back();
        stack.pop_back();
        if (at->object == object) return at;
        for (int i = at->childCount - 1; i >= 0; --i) stack.push_back(at->children[i]);
    }
    return nullptr;
}

// Searches what follows `after` in tree order: its descendants, then its later siblings with their
// subtrees. With climb at 0 it ends there; otherwise it goes on with the parent's later siblings
// and so upwards. `stop` keeps the search inside that item's subtree.
CUIKTreeItem* CUIKEntityTreeCtrl::FindNextObjectItem(QZ_ID object, CUIKTreeItem* after, int climb, CUIKTreeItem* stop) {
    if (!after) after = &root_;
    for (int i = 0; i < after->childCount; ++i)
        if (CUIKTreeItem* found = FindObjectItem(object, after->children[i])) return found;
    for (CUIKTreeItem* at = after; at && at != &root_;) {
        for (CUIKTreeItem* s = GetNextSiblingItem(at); s; s = GetNextSiblingItem(s))
            if (CUIKTreeItem* found = FindObjectItem(object, s)) return found;
        if (!climb || (stop && at->parent == stop)) return nullptr;
        at = at->parent;
    }
    return nullptr;
}

// Rebuilds the display list from the row after `from` to the end, or as a whole for null or the
// root. A partial run relies on the top of `from` and the rows above it being right, so Expand
// uses it only while dirty_ is clear.
void CUIKEntityTreeCtrl::CollectShownItems(CUIKTreeItem* from) {
    if (!from) from = &root_;
    // With a header of 20 pixels and rows of 16, the first row gets top 20 and the second 36, and
    // contentHeight_ becomes 52.
    int y = from == &root_ ? headerHeight_ : from->top + from->height;
    if (from == &root_) {
        display_.clear();
    } else {
        auto it = std::find(display_.begin(), display_.end(), from);
        if (it == display_.end()) {
            // An item that is not in the list gives no place to resume from, so the whole list is
            // collected.
            CollectShownItems(nullptr);
            return;
        }
        display_.erase(it + 1, display_.end());
    }
    for (CUIKTreeItem* at = GetNextShownItem(from); at; at = GetNextShownItem(at)) {
        at->top = y;
        y += at->height;
        display_.push_back(at);
    }
    contentHeight_ = y;
    UpdateVerticalLayout();
    if (!locked_) {
        size_t before = selection_.size();
        // A selection of many is looked up in a sorted copy of the display
        // list, where searching the list once per selected item would take
        // their product.
        std::vector<const CUIKTreeItem*> sorted;
        if (selection_.size() > kFewSelected) {
            sorted.assign(display_.begin(), display_.end());
            std::sort(sorted.begin(), sorted.end(), std::less<const CUIKTreeItem*>());
        }
        auto shown = [&](const CUIKTreeItem* s) {
            if (selection_.size() > kFewSelected)
                return std::binary_search(sorted.begin(), sorted.end(), s, std::less<const CUIKTreeItem*>());
            return std::find(display_.begin(), display_.end(), s) != display_.end();
        };
        // Closed up in place: the selection keeps its room, where a new
        // list would hand back the old one's after every change of many.
        std::size_t kept = 0;
        for (CUIKTreeItem* s : selection_) {
            if (shown(s))
                selection_[kept++] = s;
            else
                s->flags &= ~UIK_TREE_SELECTED;
        }
        // Shrunk only after the loop, because the lambda chooses between the sorted copy and the
        // plain search by selection_.size(), which has to stay the same until then.
        selection_.resize(kept);
        if (selection_.size() < before) {
            Notify(static_cast<UINT>(-402), static_cast<UINT_PTR>(m_hWnd ? GetDlgCtrlID() : 0));
            UpdateVerticalLayout();
        }
    }
    dirty_ = 0;
}

// ---------------------------------------------------------------- expanding and sorting

void CUIKEntityTreeCtrl::WidenColumnZero() {
    if (!header_ || !header_->m_hWnd || header_->GetItemCount() == 0) return;
    int fit = GetColumnFitWidth(0);
    // The column is widened but not narrowed, so a width that already fits the content is left
    // alone.
    if (fit > header_->GetItemWidth(0)) {
        header_->SetItemWidth(0, fit);
        header_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

void CUIKEntityTreeCtrl::RefreshAfterExpand() {
    RedrawItems(0, nullptr, FALSE);
    WidenColumnZero();
    RedrawItems(0, nullptr, TRUE);
}

// Bits 2 and 4 expand and collapse, with 2 winning if both are set; 8 toggles when neither is
// given, and 1 asks for a redraw. An item without children is ignored, so its flag does not
// change.
void CUIKEntityTreeCtrl::Expand(CUIKTreeItem* item, std::uint32_t flags) {
    if (!item || item->childCount == 0) return;
    if (flags & 6) {
        if (flags & 2)
            item->flags |= UIK_TREE_EXPANDED;
        else
            item->flags &= ~UIK_TREE_EXPANDED;
        if (IsItemShown(item)) {
            // The partial collection needs valid tops above the item. If something else has
            // changed since the last collection, the list is rebuilt from the root instead.
            if (dirty_)
                CollectShownItems(nullptr);
            else
                CollectShownItems(item);
            dirty_ = 1;
            if (flags & 1) RefreshAfterExpand();
        }
    } else if (flags & 8) {
        item->flags ^= UIK_TREE_EXPANDED;
        if (IsItemShown(item)) {
            dirty_ = 1;
            if (flags & 1) RedrawItems(0, nullptr, TRUE);
        }
    }
    UpdateVerticalLayout();
}

void CUIKEntityTreeCtrl::ExpandBranch(CUIKTreeItem* item, std::uint32_t flags) {
    if (!item || item->childCount == 0) return;
    if (flags & 2) {
        if (!IsItemShown(item)) return;
        // Set before the children are visited, since each child's own call returns early unless
        // IsItemShown finds its parent expanded.
        item->flags |= UIK_TREE_EXPANDED;
        dirty_ = 1;
        // Bit 16 asks for the redraw and is removed for the children, so a large branch is redrawn
        // once by the outermost call and not once per item.
        for (int i = 0; i < item->childCount; ++i) ExpandBranch(item->children[i], flags & ~16u);
        if (flags & 16) {
            RedrawItems(0, nullptr, TRUE);
            WidenColumnZero();
        }
    } else if (flags & 4) {
        item->flags &= ~UIK_TREE_EXPANDED;
        if (IsItemShown(item)) {
            dirty_ = 1;
            for (int i = 0; i < item->childCount; ++i) ExpandBranch(item->children[i], flags & ~16u);
        }
    }
}

// Null means the root's children. An item with UIK_TREE_UNSORTED ends the call, so in a recursive
// sort its whole branch keeps its order.
void CUIKEntityTreeCtrl::SortChildren(CUIKTreeItem* item, BOOL recursive) {
    if (!item) item = &root_;
    if (!activeCompare_ || (item->flags & UIK_TREE_UNSORTED) || !item->children) return;
    dirty_ = 1;
    // qsort passes the addresses of array places, so the compare function receives pointers to
    // CUIKTreeItem pointers. Items that compare equal may change places, as qsort does not promise
    // to keep their order.
    std::qsort(item->children, static_cast<size_t>(item->childCount), sizeof(CUIKTreeItem*), activeCompare_);
    if (recursive)
        for (int i = 0; i < item->childCount; ++i)
            if (item->children[i]->childCount > 0) SortChildren(item->children[i], TRUE);
}

// ---------------------------------------------------------------- cells

// The item's slots made, or grown to hold `column`; cells the tree made move
// along into the new block's room.
void CUIKEntityTreeCtrl::EnsureCellSlot(CUIKTreeItem* item, int column) {
    if (item->cells && column < item->cellCount) return;
    // A column added after the item: its block grows to hold the cell.
    const int slots = std::max(columnCount_, column + 1);
    CUIKListCell** grown = NewCellBlock(item, slots);
    for (int i = 0; i < item->cellCount; ++i) {
        if (!item->cells[i]) continue;
        if (MadeInPlace(item->cells, item->cellCount, i)) {
            // A cell made in place cannot stay, as its block is about to go, so it is moved and
            // the old one destructed. Pointers to such a cell obtained earlier are invalid after
            // this; cells handed in keep their address.
            grown[i] = new (CellRoom(grown, slots, i)) CUIKListCell(std::move(*item->cells[i]));
            item->cells[i]->~CUIKListCell();
        } else {
            grown[i] = item->cells[i];
        }
    }
    FreeCellBlock(item, item->cells);
    item->cells = grown;
    item->cellCount = slots;
}

// The slot takes ownership of the cell, which must come from new, and ends the one it held. A null
// cell just empties the slot. Returns the column, or -1 for a null item or a negative column.
int CUIKEntityTreeCtrl::SetCell(CUIKTreeItem* item, int column, CUIKListCell* cell) {
    if (!item || column < 0) return -1;
    EnsureCellSlot(item, column);
    DropCell(item->cells, item->cellCount, column);
    item->cells[column] = cell;
    return column;
}

// Constructs the cell in the item's block, ending any cell already in the slot. The caller must
// not delete the result; DeleteCell, or the end of the item, does what is needed.
CUIKListCell* CUIKEntityTreeCtrl::NewCell(CUIKTreeItem* item, int column) {
    if (!item || column < 0) return nullptr;
    EnsureCellSlot(item, column);
    DropCell(item->cells, item->cellCount, column);
    item->cells[column] = new (CellRoom(item->cells, item->cellCount, column)) CUIKListCell;
    return item->cells[column];
}

// Null covers both a column out of range and an empty slot. The test against columnCount_ also
// hides cells left over from a column that has since been removed.
CUIKListCell* CUIKEntityTreeCtrl::GetCell(CUIKTreeItem* item, int column) const {
    if (!item || !item->cells || column < 0 || column >= columnCount_ || column >= item->cellCount) return nullptr;
    return item->cells[column];
}

void CUIKEntityTreeCtrl::DeleteCell(CUIKTreeItem* item, int column) {
    if (!item || !item->cells || column < 0 || column >= item->cellCount) return;
    DropCell(item->cells, item->cellCount, column);
    // The block is kept as long as one cell is left. After the last one it is given up and the
    // count reset, so that EnsureCellSlot starts anew for the next cell.
    for (int i = 0; i < item->cellCount; ++i)
        if (item->cells[i]) return;
    FreeCellBlock(item, item->cells);
    item->cells = nullptr;
    item->cellCount = 0;
}

// The setters here work on a cell that exists and do nothing otherwise; they do not make one.
// NewCell or SetCell has to come first.
void CUIKEntityTreeCtrl::SetCellFlags(CUIKTreeItem* item, int column, std::uint32_t flags) {
    if (CUIKListCell* c = GetCell(item, column)) c->flags = flags;
}
// Zero can mean either a cell without flags or no cell; GetCell tells the two apart.
std::uint32_t CUIKEntityTreeCtrl::GetCellFlags(CUIKTreeItem* item, int column) const {
    CUIKListCell* c = GetCell(item, column);
    return c ? c->flags : 0;
}
void CUIKEntityTreeCtrl::SetCellText(CUIKTreeItem* item, int column, const char* text) {
    if (CUIKListCell* c = GetCell(item, column)) c->SetText(text);
}
// Returns the cell's own pointer and not a copy, so it must not be used once the cell is deleted
// or replaced.
const char* CUIKEntityTreeCtrl::GetCellText(CUIKTreeItem* item, int column) const {
    CUIKListCell* c = GetCell(item, column);
    return c ? c->text : nullptr;
}
