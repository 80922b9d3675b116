// Tree view items: the handle table, inserting, deleting, reading and
// changing items, the walks of TVM_GETNEXTITEM, sorting, and the answers the
// owner gives through TVN_GETDISPINFO.
#include <algorithm>
#include <cstring>

#include "ControlKit.h"
#include "TreeView.h"
#include "sys/paths.h"

namespace winsys::tree {

namespace {

// Size of the buffer offered for a callback text. An owner may also point pszText at storage of
// its own, which TextOf then reads instead.
constexpr int kDispBufferSize = 1024;

// These constants are passed where a handle is expected but name a place or an order, so Find must
// not take them for items.
bool IsSpecial(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT; }

// Copies text into a caller's buffer of `size` bytes, always terminated.
void CopyOut(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return;
    // One byte is kept for the terminator: "Folder" into 5 bytes gives "Fold".
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

// The hidden root counts as expanded and has depth -1, so that Link gives its children depth 0. It
// is not in items_, so Find does not return it and Count leaves it out.
Tree::Tree(HWND h) : hwnd(h) {
    root_.state = TVIS_EXPANDED;
    root_.depth = -1;
}

// Items still in the table are freed without telling the owner; DestroyAll must run first for
// TVN_DELETEITEM to be sent. Of the fonts and image lists, only bold_ is deleted here.
Tree::~Tree() {
    if (bold_) DeleteObject(bold_);
}

// A handle is a key in the table, not an address, so one whose item has been deleted gives null
// instead of a dangling pointer.
Item* Tree::Find(HTREEITEM h) const {
    if (!h || IsSpecial(h)) return nullptr;
    auto it = items_.find(reinterpret_cast<ULONG_PTR>(h));
    return it == items_.end() ? nullptr : it->second.get();
}

Item* Tree::FindParent(HTREEITEM h) {
    if (!h || h == TVI_ROOT) return &root_;
    return Find(h);
}

Item* Tree::NewItem() {
    auto item = std::make_unique<Item>();
    // Keys count up and are not given out again after a delete, so an old handle does not come to
    // mean a newer item.
    ULONG_PTR key = nextHandle_++;
    item->handle = reinterpret_cast<HTREEITEM>(key);
    Item* raw = item.get();
    items_[key] = std::move(item);
    return raw;
}

void Tree::Link(Item* parent, Item* item, HTREEITEM after) {
    item->parent = parent;
    // Must be set before linking, as the depth is taken from the parent: the root's -1 gives 0.
    item->depth = parent->depth + 1;
    if (after == TVI_SORT) {
        InsertSorted(parent, item);
        return;
    }
    Item* prev = nullptr;
    if (after == TVI_FIRST) {
        prev = nullptr;
    } else if (Item* sibling = Find(after); sibling && sibling->parent == parent) {
        prev = sibling;
    } else {
        prev = parent->last;  // TVI_LAST, null, or an item of another parent
    }
    // Without a previous sibling the item goes before the present first child. Under an empty
    // parent both neighbours are null, and the item becomes first and last.
    Item* next = prev ? prev->next : parent->first;
    item->prev = prev;
    item->next = next;
    if (prev)
        prev->next = item;
    else
        parent->first = item;
    if (next)
        next->prev = item;
    else
        parent->last = item;
}

void Tree::InsertSorted(Item* parent, Item* item) {
    // Walks to the first sibling that sorts after the new text, which places the item behind its
    // equals: "b" added to a, b, c goes between b and c. This gives a sorted level only if the
    // siblings were in order already.
    std::string key = TextOf(item);
    Item* before = parent->first;
    while (before && lstrcmpi(key.c_str(), TextOf(before).c_str()) >= 0) before = before->next;
    item->next = before;
    item->prev = before ? before->prev : parent->last;
    if (item->prev)
        item->prev->next = item;
    else
        parent->first = item;
    if (before)
        before->prev = item;
    else
        parent->last = item;
}

void Tree::Unlink(Item* item) {
    Item* parent = item->parent;
    // The root has no parent and cannot be unlinked.
    if (!parent) return;
    if (item->prev)
        item->prev->next = item->next;
    else
        parent->first = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        parent->last = item->prev;
    item->prev = item->next = nullptr;
    rowsDirty_ = true;
}

void Tree::Free(Item* item) {
    while (item->first) Free(item->first);
    // The loop above ends because each child unlinks itself here, which moves item->first on to
    // the next one.
    Unlink(item);
    // rows_ may keep its old list until it is rebuilt, so the slot is cleared to leave no dangling
    // pointer. The comparison guards against a row number from an earlier list.
    if (item->row >= 0 && static_cast<size_t>(item->row) < rows_.size() && rows_[item->row] == item)
        rows_[item->row] = nullptr;
    // This destroys the item; the caller's pointer is dead afterwards.
    items_.erase(reinterpret_cast<ULONG_PTR>(item->handle));
}

HTREEITEM Tree::Insert(const TVINSERTSTRUCTA* is) {
    if (!is) return nullptr;
    Item* parent = FindParent(is->hParent);
    if (!parent) return nullptr;
    const TVITEMA& in = is->item;
    Item* item = NewItem();
    if (in.mask & TVIF_TEXT) {
        // The callback constant is a marker, not a string, so it has to be compared before the
        // text is read.
        item->textCallback = in.pszText == LPSTR_TEXTCALLBACKA;
        if (!item->textCallback && in.pszText) item->text = in.pszText;
    }
    if (in.mask & TVIF_IMAGE) item->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE) item->selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_STATE) item->state = in.state & in.stateMask;
    if (in.mask & TVIF_PARAM) item->param = in.lParam;
    if (in.mask & TVIF_CHILDREN)
        item->children = in.cChildren == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (in.cChildren ? 1 : 0);
    // Linking comes after the fields are filled, because TVI_SORT compares the new item's text.
    Link(parent, item, is->hInsertAfter);
    HTREEITEM h = item->handle;
    // Below a collapsed parent nothing moves; only the parent's button may appear.
    bool shown = true;
    for (Item* p = parent; p != &root_ && shown; p = p->parent) shown = (p->state & TVIS_EXPANDED) != 0;
    if (shown) {
        // A new item can only widen the content, so measuring its own label is enough. When the
        // width is to be measured again anyway, this is skipped.
        if (!widthDirty_) NoteWidth(ItemRight(item));
        RowsAdded();
    } else {
        InvalidateItem(parent);
    }
    return h;
}

// Whether a branch about to go holds every widest label on show, so that the
// content width must be measured again.
bool Tree::HoldsWidest(Item* top) {
    if (widthDirty_) return true;
    // Under a collapsed ancestor none of the branch is on show, so the widest label cannot be in
    // it.
    for (Item* p = top->parent; p && p != &root_; p = p->parent)
        if (!(p->state & TVIS_EXPANDED)) return false;
    std::vector<Item*> pending{top};
    int widest = 0;
    while (!pending.empty()) {
        Item* it = pending.back();
        pending.pop_back();
        widest += ItemRight(it) >= contentWidth_;
        if (it->state & TVIS_EXPANDED)
            for (Item* k = it->first; k; k = k->next) pending.push_back(k);
    }
    // The count is lowered as a side effect, so call this once for each branch that is really
    // going. With 3 widest rows, a branch holding 2 leaves 1 and gives false; one holding the last
    // leaves 0 and gives true.
    widestCount_ -= widest;
    return widestCount_ <= 0;
}

BOOL Tree::Delete(HTREEITEM h) {
    std::vector<HTREEITEM> tops;
    bool widest = false;
    // Null and TVI_ROOT both empty the whole tree.
    if (!h || h == TVI_ROOT) {
        for (Item* k = root_.first; k; k = k->next) tops.push_back(k->handle);
    } else {
        if (!Find(h)) return FALSE;
        tops.push_back(h);
    }
    for (HTREEITEM top : tops) {
        Item* item = Find(top);
        if (!item) continue;
        // An edit inside the branch is cancelled while its item still exists. That tells the
        // owner, so the item is looked up again afterwards.
        if (Item* edited = Find(editItem_); edited && IsBelow(edited, item)) EndEdit(true);
        item = Find(top);
        Item* current = Find(caret);
        if (item && current && IsBelow(current, item)) {
            // The selection moves to a neighbour before the branch goes.
            Item* next = item->next ? item->next : item->prev ? item->prev : item->parent;
            HTREEITEM target = next == &root_ ? nullptr : next->handle;
            // If the selection did not move, the caret is cleared by hand, as it must not stay on
            // an item about to be freed.
            if (!Select(target, TVGN_CARET, TVC_UNKNOWN) && Find(caret) && IsBelow(Find(caret), Find(top))) {
                Find(caret)->state &= ~TVIS_SELECTED;
                caret = nullptr;
            }
        }
        item = Find(top);
        if (!item) continue;
        // Once one branch has held the last widest label the whole width is measured again, so
        // later branches need no counting.
        widest = widest || HoldsWidest(item);
        if (Item* drop = Find(dropHilite); drop && IsBelow(drop, item)) dropHilite = nullptr;
        // Children first, each told to the owner while it still exists.
        std::vector<HTREEITEM> order;
        std::vector<std::pair<Item*, bool>> walk{{item, false}};
        // Each node is pushed twice: first to spread out its children, then to be listed after
        // them. A with children B and C gives B, C, A. The explicit stack avoids deep recursion
        // here.
        while (!walk.empty()) {
            auto [node, visited] = walk.back();
            walk.pop_back();
            if (visited) {
                order.push_back(node->handle);
                continue;
            }
            walk.push_back({node, true});
            for (Item* k = node->last; k; k = k->prev) walk.push_back({k, false});
        }
        for (HTREEITEM each : order) {
            Item* node = Find(each);
            if (!node) continue;
            NotifyTree(TVN_DELETEITEM, 0, node, nullptr);
            // Looked up again after the notification, since the owner may have deleted the item
            // itself.
            if (Item* gone = Find(each)) Free(gone);
        }
    }
    Relayout(!widest);
    return TRUE;
}

void Tree::DestroyAll() {
    if (edit_) EndEdit(true);
    // With the caret cleared first, Delete does not move the selection from neighbour to
    // neighbour, telling the owner each time, while the tree empties.
    if (Item* current = Find(caret)) current->state &= ~TVIS_SELECTED;
    caret = nullptr;
    dropHilite = nullptr;
    redraw_ = false;  // nothing repaints while the window goes
    Delete(TVI_ROOT);
}

// Fills the handle, state and param whatever the mask says; a null item gives zeros. The caller
// sets text, images and the child count itself when they are wanted.
void Tree::FillItem(TVITEMA& out, Item* it, UINT mask) {
    out.mask = mask;
    out.hItem = it ? it->handle : nullptr;
    out.state = it ? it->state : 0;
    out.stateMask = 0xFFFF;
    out.lParam = it ? it->param : 0;
}

// Asks the owner for the fields in the mask, starting from the item's present values, so a field
// the owner leaves alone comes back as it was. The item may be deleted during the call, so callers
// that go on using it must look it up again.
TVITEMA Tree::AskDispInfo(Item* it, UINT mask, char* buffer, int size) {
    NMTVDISPINFOA di{};
    FillItem(di.item, it, mask);
    if (buffer && size > 0) buffer[0] = '\0';
    di.item.pszText = buffer;
    di.item.cchTextMax = size;
    di.item.iImage = it->image;
    di.item.iSelectedImage = it->selectedImage;
    di.item.cChildren = it->children;
    HTREEITEM h = it->handle;
    Notify(&di.hdr, TVN_GETDISPINFO);
    // With this flag the owner asks for the answer to be kept, which turns callback fields into
    // stored ones that need no further question.
    if (di.item.mask & TVIF_DI_SETITEM)
        if (Item* still = Find(h)) ApplyDispInfo(still, di.item);
    return di.item;
}

void Tree::ApplyDispInfo(Item* it, const TVITEMA& answer) {
    if ((answer.mask & TVIF_TEXT) && answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKA) {
        it->text = answer.pszText;
        it->textCallback = false;
        it->textWidth = -1;
    }
    if (answer.mask & TVIF_IMAGE) it->image = answer.iImage;
    if (answer.mask & TVIF_SELECTEDIMAGE) it->selectedImage = answer.iSelectedImage;
    // Any nonzero count is stored as 1, which also ends the callback for this item.
    if (answer.mask & TVIF_CHILDREN) it->children = answer.cChildren ? 1 : 0;
}

std::string Tree::TextOf(Item* it) {
    if (!it->textCallback) return it->text;
    char buffer[kDispBufferSize];
    TVITEMA answer = AskDispInfo(it, TVIF_TEXT, buffer, kDispBufferSize);
    // The text is copied at once, because the pointer leads to the local buffer or to the owner's
    // storage.
    return answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKA ? std::string(answer.pszText) : std::string();
}

int Tree::ImageOf(Item* it, bool selected) {
    int value = selected ? it->selectedImage : it->image;
    if (value != I_IMAGECALLBACK) return value;
    UINT mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
    TVITEMA answer = AskDispInfo(it, mask, nullptr, 0);
    return selected ? answer.iSelectedImage : answer.iImage;
}

bool Tree::HasChildren(Item* it) {
    // Left unset, the links decide. A value set by the owner wins over them, so an item can count
    // as having children before any are inserted.
    if (it->children == kChildrenAuto) return it->first != nullptr;
    if (it->children != I_CHILDRENCALLBACK) return it->children != 0;
    TVITEMA answer = AskDispInfo(it, TVIF_CHILDREN, nullptr, 0);
    return answer.cChildren != 0;
}

BOOL Tree::GetItem(TVITEMA* out) {
    if (!out) return FALSE;
    Item* it = Find(out->hItem);
    if (!it) return FALSE;
    HTREEITEM h = it->handle;
    if (out->mask & TVIF_TEXT) {
        std::string text = TextOf(it);
        // Reading a text, image or child count may ask the owner, who may delete the item. The
        // lookup after each one ends the call with FALSE, even if some fields are already filled.
        if (!(it = Find(h))) return FALSE;
        CopyOut(text, out->pszText, out->cchTextMax);
    }
    if (out->mask & TVIF_IMAGE) {
        out->iImage = ImageOf(it, false);
        if (!(it = Find(h))) return FALSE;
    }
    if (out->mask & TVIF_SELECTEDIMAGE) {
        out->iSelectedImage = ImageOf(it, true);
        if (!(it = Find(h))) return FALSE;
    }
    if (out->mask & TVIF_CHILDREN) {
        out->cChildren = HasChildren(it) ? 1 : 0;
        if (!(it = Find(h))) return FALSE;
    }
    if (out->mask & TVIF_STATE) out->state = it->state & out->stateMask;
    if (out->mask & TVIF_PARAM) out->lParam = it->param;
    // The flag says the caller passed the longer TVITEMEX, which begins with the same fields.
    // Every item is one row high.
    if (out->mask & TVIF_INTEGRAL) reinterpret_cast<TVITEMEXA*>(out)->iIntegral = 1;
    return TRUE;
}

BOOL Tree::SetItem(const TVITEMA* in) {
    if (!in) return FALSE;
    Item* it = Find(in->hItem);
    if (!it) return FALSE;
    bool layout = false;
    if (in->mask & TVIF_TEXT) {
        it->textCallback = in->pszText == LPSTR_TEXTCALLBACKA;
        it->text = (!it->textCallback && in->pszText) ? in->pszText : "";
        it->textWidth = -1;
        layout = true;
    }
    if (in->mask & TVIF_IMAGE) it->image = in->iImage;
    if (in->mask & TVIF_SELECTEDIMAGE) it->selectedImage = in->iSelectedImage;
    if (in->mask & TVIF_STATE) {
        UINT old = it->state;
        // Bits outside the mask stay: state 0x22 with mask 0x02 and new state 0 becomes 0x20.
        it->state = (old & ~in->stateMask) | (in->state & in->stateMask);
        // Expanding changes the rows and bold changes the label width; other state bits need just
        // a repaint of the item. No expand notification is sent from here.
        if ((old ^ it->state) & (TVIS_EXPANDED | TVIS_BOLD)) layout = true;
        if ((old ^ it->state) & TVIS_BOLD) it->textWidth = -1;
    }
    if (in->mask & TVIF_PARAM) it->param = in->lParam;
    if (in->mask & TVIF_CHILDREN) {
        it->children = in->cChildren == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (in->cChildren ? 1 : 0);
    }
    if (layout) {
        Relayout();
    } else {
        InvalidateItem(it);
    }
    return TRUE;
}

UINT Tree::GetItemState(HTREEITEM h, UINT mask) const {
    Item* it = Find(h);
    return it ? (it->state & mask) : 0;
}

HTREEITEM Tree::GetNext(HTREEITEM h, UINT code) {
    // The hidden root is turned into null, so a top-level item has no parent as far as the caller
    // can see.
    auto handle = [this](Item* it) -> HTREEITEM { return it && it != &root_ ? it->handle : nullptr; };
    switch (code) {
    case TVGN_ROOT:
        return handle(root_.first);
    case TVGN_CARET:
        return Find(caret) ? caret : nullptr;
    case TVGN_DROPHILITE:
        return Find(dropHilite) ? dropHilite : nullptr;
    case TVGN_FIRSTVISIBLE: {
        const auto& rows = Rows();
        return static_cast<size_t>(top_) < rows.size() ? handle(rows[top_]) : nullptr;
    }
    case TVGN_LASTVISIBLE: {
        const auto& rows = Rows();
        // The last row of the whole expanded tree, which may lie far below the window's bottom
        // edge.
        return rows.empty() ? nullptr : handle(rows.back());
    }
    case TVGN_CHILD: {
        Item* it = FindParent(h);
        return it ? handle(it->first) : nullptr;
    }
    default:
        break;
    }
    Item* it = Find(h);
    if (!it) return nullptr;
    switch (code) {
    case TVGN_NEXT:
        return handle(it->next);
    case TVGN_PREVIOUS:
        return handle(it->prev);
    case TVGN_PARENT:
        return handle(it->parent);
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const auto& rows = Rows();
        // Tested after Rows, which brings row numbers up to date; an item under a collapsed parent
        // has no visible neighbours.
        if (it->row < 0) return nullptr;
        int row = it->row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return row >= 0 && static_cast<size_t>(row) < rows.size() ? handle(rows[row]) : nullptr;
    }
    default:
        return nullptr;
    }
}

BOOL Tree::SortChildren(HTREEITEM parent, BOOL recurse, const TVSORTCB* cb) {
    Item* p = FindParent(parent);
    if (!p) return FALSE;
    SortLevel(p, recurse != 0, cb);
    Relayout();
    return TRUE;
}

void Tree::SortLevel(Item* parent, bool recurse, const TVSORTCB* cb) {
    // Kept as a handle because the parent itself may be deleted while the owner answers below.
    HTREEITEM parentHandle = parent == &root_ ? TVI_ROOT : parent->handle;
    struct Entry {
        HTREEITEM handle;
        LPARAM param;
        std::string text;
    };
    std::vector<Entry> entries;
    for (Item* k = parent->first; k; k = k->next) entries.push_back({k->handle, k->param, {}});
    // The texts are fetched once before sorting, so that callback items do not ask the owner at
    // every comparison.
    if (!cb) {
        for (Entry& e : entries)
            if (Item* k = Find(e.handle)) e.text = TextOf(k);
    }
    // The owner's comparison may call back into the control: sort copies, and
    // relink only when every child is still where it was.
    std::stable_sort(entries.begin(), entries.end(), [cb](const Entry& a, const Entry& b) {
        // Negative puts a before b. The sort is stable, so children that compare equal keep their
        // order.
        if (cb) return cb->lpfnCompare(a.param, b.param, cb->lParam) < 0;
        return lstrcmpi(a.text.c_str(), b.text.c_str()) < 0;
    });
    parent = FindParent(parentHandle);
    if (!parent) return;
    size_t count = 0;
    for (Item* k = parent->first; k; k = k->next) ++count;
    // The count catches children added during the sort, and the loop below catches those deleted
    // or moved. In either case the old order is left as it is.
    if (count != entries.size()) return;
    std::vector<Item*> order;
    for (const Entry& e : entries) {
        Item* k = Find(e.handle);
        if (!k || k->parent != parent) return;
        order.push_back(k);
    }
    parent->first = parent->last = nullptr;
    Item* prev = nullptr;
    for (Item* k : order) {
        k->prev = prev;
        k->next = nullptr;
        if (prev)
            prev->next = k;
        else
            parent->first = k;
        prev = k;
    }
    parent->last = prev;
    rowsDirty_ = true;
    if (!recurse) return;
    // Handles again, since sorting one child's level may let the owner delete another.
    std::vector<HTREEITEM> kids;
    for (Item* k : order)
        if (k->first) kids.push_back(k->handle);
    for (HTREEITEM k : kids)
        if (Item* it = Find(k)) SortLevel(it, true, cb);
}

LRESULT Tree::Notify(NMHDR* hdr, UINT code) { return ctl::NotifyParent(hwnd, hdr, code); }

LRESULT Tree::NotifyTree(UINT code, UINT action, Item* oldItem, Item* newItem, POINT drag) {
    NMTREEVIEWA nm{};
    nm.action = action;
    // A deleted item is reported with its handle and param, without its state.
    UINT mask = code == TVN_DELETEITEM ? (TVIF_HANDLE | TVIF_PARAM) : (TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
    // A missing item gets mask 0, which marks none of its fields as valid.
    FillItem(nm.itemOld, oldItem, oldItem ? mask : 0);
    FillItem(nm.itemNew, newItem, newItem ? mask : 0);
    nm.ptDrag = drag;
    return Notify(&nm.hdr, code);
}

}  // namespace winsys::tree
