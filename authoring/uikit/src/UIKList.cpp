// CUIKList and VirtualArray.
#include "uikit/UIKList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "uikit/UIKBlocks.h"

// ---------------------------------------------------------------- CUIKList

int CUIKList::GetMemorySize() const { return static_cast<int>(sizeof(CUIKList) + sizeof(Node) * count_); }

// The old element leaves the index and the new one enters it, so a later RemoveOnce finds the
// right node. Returns 0 when the cursor is off the list.
int CUIKList::SetCurrent(void* element) {
    if (!cursor_) return 0;
    Indexed(cursor_->element, cursor_, -1);
    cursor_->element = element;
    Indexed(element, cursor_, 1);
    return 1;
}

// A cursor off the list goes with index -1, and every method that moves the cursor keeps the two
// in step.
CUIKList* CUIKList::Rewind() {
    cursor_ = head_;
    index_ = head_ ? 0 : -1;
    return this;
}

// Stepping past the tail takes the cursor off the list, and further calls give null until
// something such as Rewind sets it again. Null can also be a stored element, since AddTail accepts
// it.
void* CUIKList::Next() {
    if (!cursor_) return nullptr;
    cursor_ = cursor_->next;
    if (!cursor_) {
        index_ = -1;
        return nullptr;
    }
    ++index_;
    return cursor_->element;
}

void* CUIKList::Previous() {
    if (!cursor_) return nullptr;
    cursor_ = cursor_->previous;
    if (!cursor_) {
        index_ = -1;
        return nullptr;
    }
    --index_;
    return cursor_->element;
}

void* CUIKList::GetAt(int position) {
    if (position < 0 || position >= count_) return nullptr;
    // Walks from the cursor when it is beyond the head, otherwise from the head. With the cursor
    // at 5, position 3 takes two steps back. The cursor stays at the position asked for.
    if (!(cursor_ && index_ >= 1 && position > 0)) Rewind();
    while (index_ < position) Next();
    while (index_ > position) Previous();
    return cursor_ ? cursor_->element : nullptr;
}

void CUIKList::AddHead(void* element) {
    if (!element) return;
    Node* n = new (UIKTakeBlock(sizeof(Node))) Node{nullptr, head_, element};
    Indexed(element, n, 1);
    if (head_) head_->previous = n;
    head_ = n;
    if (!tail_) tail_ = n;
    if (++count_ == 1) {
        cursor_ = n;
        index_ = 0;
    } else if (cursor_) {
        // The cursor keeps its node, which now stands one place further on.
        ++index_;
    }
}

// Unlike AddHead, this accepts null. A null entry ends the walk in Find, so elements behind it are
// not reached there.
void CUIKList::AddTail(void* element) {
    Node* n = new (UIKTakeBlock(sizeof(Node))) Node{tail_, nullptr, element};
    Indexed(element, n, 1);
    if (tail_) tail_->next = n;
    tail_ = n;
    if (!head_) head_ = n;
    if (++count_ == 1) {
        cursor_ = n;
        index_ = 0;
    }
}

// The cursor stays on its own node: with index 2, the new element takes place 2 and the cursor's
// index becomes 3. Without a cursor the element goes to the head.
void CUIKList::InsertBeforeCurrent(void* element) {
    if (!element) return;
    if (!cursor_) {
        AddHead(element);
        return;
    }
    Node* n = new (UIKTakeBlock(sizeof(Node))) Node{cursor_->previous, cursor_, element};
    Indexed(element, n, 1);
    if (cursor_->previous)
        cursor_->previous->next = n;
    else
        head_ = n;
    cursor_->previous = n;
    ++count_;
    ++index_;
}

// Leaves the cursor on the match. The comparison comes before the null test, so searching for null
// itself can succeed.
int CUIKList::Find(void* element) {
    for (Rewind(); cursor_; Next()) {
        if (cursor_->element == element) return 1;
        if (!cursor_->element) return 0;
    }
    return 0;
}

// Find moves the cursor, so it is saved and put back around the call.
int CUIKList::Contains(void* element) {
    Node* keep = cursor_;
    int keepIndex = index_;
    int found = Find(element);
    cursor_ = keep;
    index_ = keepIndex;
    return found;
}

// Walks backwards from the cursor and includes the cursor's own element.
int CUIKList::ContainsBeforeCursor(void* element) {
    for (Node* n = cursor_; n; n = n->previous)
        if (n->element == element) return 1;
    return 0;
}

int CUIKList::AddUnique(void* element) {
    if (Contains(element)) return 0;
    AddTail(element);
    return 1;
}

// Keeps a count per element, and a node only while that node is certainly the sole holder. Adding
// A twice clears the node; removing one A brings the count to 1 but leaves the node null, as the
// survivor is not known, and RemoveOnce then walks. Does nothing until RemoveOnce has built the
// index.
void CUIKList::Indexed(void* element, Node* node, int change) {
    if (!held_) return;
    Held& held = (*held_)[element];
    held.count += change;
    if (held.count <= 0)
        held_->erase(element);
    else
        held.node = held.count == 1 && change > 0 ? node : nullptr;
}

// Does not touch the cursor and frees the node, so callers must keep the cursor off it and correct
// index_ themselves. The element has to be read before the call.
void CUIKList::Unlink(Node* node) {
    Indexed(node->element, node, -1);
    if (node->previous)
        node->previous->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail_ = node->previous;
    --count_;
    UIKDropBlock(node, sizeof(Node));
}

void* CUIKList::RemoveHead() {
    if (!head_) return nullptr;
    Node* gone = head_;
    void* element = gone->element;
    if (cursor_ == gone) {
        cursor_ = gone->next;  // the new head keeps index 0
        if (!cursor_) index_ = -1;
    } else if (cursor_) {
        --index_;
    }
    Unlink(gone);
    return element;
}

void* CUIKList::RemoveTail() {
    if (!tail_) return nullptr;
    Node* gone = tail_;
    void* element = gone->element;
    if (cursor_ == gone) {
        cursor_ = gone->previous;
        index_ = cursor_ ? index_ - 1 : -1;
    }
    // A cursor elsewhere stands before the tail, so its index remains valid.
    Unlink(gone);
    return element;
}

// The following element takes over the cursor and the same index, so a loop that removes must not
// call Next as well or it skips one. At the tail the cursor steps back instead.
void* CUIKList::RemoveCurrent() {
    if (!cursor_) return nullptr;
    Node* gone = cursor_;
    void* element = gone->element;
    if (gone->next) {
        cursor_ = gone->next;
    } else {
        cursor_ = gone->previous;
        index_ = cursor_ ? index_ - 1 : -1;
    }
    Unlink(gone);
    return element;
}

int CUIKList::RemoveOnce(void* element) {
    // Below this length the walk from both ends costs less than an index.
    constexpr int kIndexedFrom = 64;
    // Once built, the index is kept even if the list shrinks below the limit; RemoveAll drops it.
    // held_ must be set before the loop because Indexed returns early without it.
    if (!held_ && count_ >= kIndexedFrom) {
        held_ = std::make_unique<std::unordered_map<void*, Held>>();
        for (Node* n = head_; n; n = n->next) Indexed(n->element, n, 1);
    }
    if (held_) {
        auto it = held_->find(element);
        if (it == held_->end()) return 0;
        if (Node* found = it->second.node) {
            // Its place tells whether the cursor's index moves: found
            // without a walk when the cursor is off the list or at an end.
            if (!cursor_ || found == cursor_) return RemoveFound(found, -1);
            if (cursor_ == head_) return RemoveFound(found, count_);
            if (cursor_ == tail_) return RemoveFound(found, 0);
            // Else from the found node outwards, both ways at a time.
            Node* before = found->previous;
            Node* after = found->next;
            for (;;) {
                // The cursor is on the list and is not the found node, so one of the two
                // directions must meet it and the loop ends.
                if (after == cursor_) return RemoveFound(found, 0);
                if (before == cursor_) return RemoveFound(found, count_);
                if (after) after = after->next;
                if (before) before = before->previous;
            }
        }
    }
    Node* found = nullptr;
    int foundIndex = -1;
    Node* front = head_;
    Node* back = tail_;
    // Checks one node from each end per round until the two meet. Among duplicates the one nearer
    // an end goes, with the front first on a tie: in five elements with A at 1 and 4, the one at 4
    // is removed.
    for (int i = 0, j = count_ - 1; front && back && i <= j; ++i, --j, front = front->next, back = back->previous) {
        if (front->element == element) {
            found = front;
            foundIndex = i;
            break;
        }
        if (back->element == element) {
            found = back;
            foundIndex = j;
            break;
        }
    }
    if (!found) return 0;
    return RemoveFound(found, foundIndex);
}

int CUIKList::RemoveFound(Node* found, int foundIndex) {
    if (found == cursor_) {
        RemoveCurrent();
        return 1;
    }
    Unlink(found);
    if (cursor_ && foundIndex < index_) --index_;
    return 1;
}

// Takes the first occurrence from the head, where RemoveOnce may take a later duplicate. Find
// moves the cursor, so the old position is restored before unlinking.
int CUIKList::Remove(void* element) {
    Node* keep = cursor_;
    int keepIndex = index_;
    if (!Find(element)) {
        cursor_ = keep;
        index_ = keepIndex;
        return 0;
    }
    Node* found = cursor_;
    int foundIndex = index_;
    cursor_ = keep;
    index_ = keepIndex;
    if (found == keep) {
        RemoveCurrent();
        return 1;
    }
    Unlink(found);
    if (keep && foundIndex < keepIndex) --index_;
    return 1;
}

// Frees the nodes only; the elements remain the caller's. Nodes bypass Unlink here, so the index
// is dropped as a whole.
void CUIKList::RemoveAll() {
    while (head_) {
        Node* next = head_->next;
        UIKDropBlock(head_, sizeof(Node));
        head_ = next;
    }
    tail_ = cursor_ = nullptr;
    count_ = 0;
    index_ = -1;
    held_.reset();
}

void CUIKList::Swap(CUIKList* other) {
    if (!other) return;
    std::swap(cursor_, other->cursor_);
    std::swap(head_, other->head_);
    std::swap(tail_, other->tail_);
    std::swap(count_, other->count_);
    std::swap(index_, other->index_);
    // The index points at nodes, so it has to travel with them.
    std::swap(held_, other->held_);
}

// ---------------------------------------------------------------- VirtualArray

const char* const VirtualArray::kLowMemory = "VirtualArray::CompressSize : Low Memory";

// Capacity is at least 1 because GrowFor doubles it, and doubling 0 would never end.
VirtualArray::VirtualArray(int capacity) : capacity_(capacity < 1 ? 1 : capacity) {
    data_ = new Word[static_cast<size_t>(capacity_)]();
}

VirtualArray::~VirtualArray() { delete[] data_; }

// The new block is obtained before the old one is freed, so a throw leaves the array unchanged.
// The capacity must not be below count_, as that many words are copied.
void VirtualArray::Reallocate(int capacity) {
    Word* block = new (std::nothrow) Word[static_cast<size_t>(capacity)]();
    if (!block) throw kLowMemory;
    if (count_) std::memcpy(block, data_, sizeof(Word) * static_cast<size_t>(count_));
    delete[] data_;
    data_ = block;
    capacity_ = capacity;
}

// Doubles until the new elements fit: 4 used of 4 and 5 more needed gives 8, then 16.
void VirtualArray::GrowFor(int more) {
    int c = capacity_;
    while (count_ + more > c) c *= 2;
    if (c != capacity_) Reallocate(c);
}

// Halves only while the half still exceeds the count: capacity 16 with 3 elements goes to 8, then
// 4, and stops there.
void VirtualArray::CompressSize() {
    int c = capacity_;
    while (c / 2 > count_) c /= 2;
    if (c < 1) c = 1;
    if (c != capacity_) Reallocate(c);
}

void VirtualArray::ClampCursor() {
    if (cursor_ >= count_) cursor_ = count_ - 1;
}

VirtualArray* VirtualArray::Append(Word element) {
    GrowFor(1);
    data_[count_++] = element;
    return this;
}

// The source must not lie inside this array, since GrowFor may free the old block before the copy.
void VirtualArray::AppendArray(const Word* elements, int n) {
    if (!elements || n <= 0) return;
    GrowFor(n);
    std::memcpy(data_ + count_, elements, sizeof(Word) * static_cast<size_t>(n));
    count_ += n;
}

int VirtualArray::InsertAt(int index, Word element) {
    GrowFor(1);
    if (index < 0 || index > count_) index = count_;
    if (index == count_) {
        data_[count_++] = element;
        return index;
    }
    // The ranges overlap, which memmove allows and memcpy does not.
    std::memmove(data_ + index + 1, data_ + index, sizeof(Word) * static_cast<size_t>(count_ - index));
    data_[index] = element;
    ++count_;
    ++cursor_;
    return index;
}

int VirtualArray::AddUnique(Word element) {
    if (Find(element) != -1) return 0;
    Append(element);
    return 1;
}

int VirtualArray::Find(Word element) const {
    for (int i = 0; i < count_; ++i)
        if (data_[i] == element) return i;
    return -1;
}

int VirtualArray::SeekValue(Word element) {
    cursor_ = Find(element);
    return cursor_ >= 0 ? 1 : 0;
}

int VirtualArray::Contains(Word element) { return Find(element) >= 0 ? 1 : 0; }

int VirtualArray::RemoveValue(Word element, int compress) {
    int at = Find(element);
    if (at < 0) return 0;
    RemoveAt(at, compress);
    return 1;
}

// Index -1 means the cursor's element. A cursor on the removed place then refers to the element
// that followed, or to the new last one if none did.
void VirtualArray::RemoveAt(int index, int compress) {
    if (index == -1) index = cursor_;
    if (index < 0 || index >= count_) return;
    std::memmove(data_ + index, data_ + index + 1, sizeof(Word) * static_cast<size_t>(count_ - index - 1));
    data_[--count_] = nullptr;
    if (compress) CompressSize();
    ClampCursor();
}

// Closes the gaps in one pass and keeps the order: removing A from A, B, A, C leaves B, C and two
// cleared slots, with a count of 2.
void VirtualArray::RemoveAllValues(Word element, int compress) {
    int kept = 0;
    for (int i = 0; i < count_; ++i)
        if (data_[i] != element) data_[kept++] = data_[i];
    for (int i = kept; i < count_; ++i) data_[i] = nullptr;
    count_ = kept;
    if (compress) CompressSize();
    cursor_ = -1;
}

// Drops null entries and shrinks the block. The cursor gets its number back, not its element.
void VirtualArray::Pack() {
    int cursor = cursor_;
    RemoveAllValues(nullptr, 1);
    cursor_ = cursor;
}

void VirtualArray::SetAt(int index, Word element) {
    if (index >= 0 && index < count_) data_[index] = element;
}

// An index out of range yields a shared spare slot, so a write there leaves the array alone but
// shows up in the next such read. A reference into the array goes stale once the block is
// reallocated.
VirtualArray::Word& VirtualArray::ElementAt(int index) {
    if (index < 0 || index >= count_) return spare_;
    return data_[index];
}

void VirtualArray::Clear(int freeBlock) {
    if (freeBlock) {
        // Zeroing the count first keeps Reallocate from copying old words into a block of one.
        count_ = 0;
        Reallocate(1);
        cursor_ = -1;
        return;
    }
    for (int i = 0; i < count_; ++i) data_[i] = nullptr;
    count_ = 0;
}

int VirtualArray::Rewind() {
    cursor_ = count_ > 0 ? 0 : -1;
    return cursor_;
}

// The cursor may rest one past the end, as it may rest at -1 in Previous. After running off three
// elements it is 3, and Previous then returns the last one.
VirtualArray::Word VirtualArray::Next() {
    if (cursor_ < count_) ++cursor_;
    return cursor_ >= 0 && cursor_ < count_ ? data_[cursor_] : nullptr;
}

VirtualArray::Word VirtualArray::Previous() {
    if (cursor_ >= 0) --cursor_;
    return cursor_ >= 0 && cursor_ < count_ ? data_[cursor_] : nullptr;
}

VirtualArray::Word VirtualArray::Seek(int index) {
    if (index < 0 || index >= count_) return nullptr;
    cursor_ = index;
    return data_[index];
}

int VirtualArray::SetCapacity(int capacity) {
    if (capacity < 1 || capacity == capacity_ || capacity < count_) return 0;
    Reallocate(capacity);
    return 1;
}

// Sorts a copy, so the array stays whole while compare runs. compare receives pointers to the
// slots, not the elements themselves.
void VirtualArray::Sort(int (*compare)(const void*, const void*)) {
    if (!compare || count_ < 1) return;
    Word* copy = new Word[static_cast<size_t>(count_)];
    std::memcpy(copy, data_, sizeof(Word) * static_cast<size_t>(count_));
    std::qsort(copy, static_cast<size_t>(count_), sizeof(Word), compare);
    std::memcpy(data_, copy, sizeof(Word) * static_cast<size_t>(count_));
    delete[] copy;
}

void VirtualArray::Swap(VirtualArray* other) {
    if (!other) return;
    std::swap(data_, other->data_);
    std::swap(count_, other->count_);
    std::swap(capacity_, other->capacity_);
    std::swap(spare_, other->spare_);
    std::swap(cursor_, other->cursor_);
}

void VirtualArray::MoveToFront(int index) {
    if (index == -1) index = cursor_;
    if (index < 0 || index >= count_) return;
    Word element = data_[index];
    RemoveAt(index, 1);
    InsertAt(0, element);
    // Set last because RemoveAt and InsertAt both can move the cursor. Moving index 2 of A, B, C,
    // D gives C, A, B, D with the cursor on B, the former predecessor.
    cursor_ = index;
}

void VirtualArray::MoveToBack(int index) {
    if (index == -1) index = cursor_;
    if (index < 0 || index >= count_) return;
    Word element = data_[index];
    RemoveAt(index, 1);
    Append(element);
    // Stepping back one lets Next continue with the element that followed: moving index 1 of A, B,
    // C, D gives A, C, D, B with the cursor at 0, and Next returns C.
    cursor_ = index - 1;
}
