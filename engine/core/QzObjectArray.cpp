/*
 * Keeps ordered collections of object ids in two forms: a doubly linked list with a built-in
 * cursor, and a flat growable block. Entries are ids, not pointers, so an object that has gone
 * shows up as a null lookup rather than a dangling entry. In the list, insertions pass through the
 * Link methods and single removals through Unlink, which keep the links, the count, the change
 * stamp and the optional id index in step; the callers of Unlink then repair the cursor. Seek
 * methods move that cursor, while Find methods put it back. The flat array has no cursor and
 * manages its capacity by doubling and halving.
 */
#include "Qz2/QzObjectArray.h"

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "sys/nodeindex.h"

// ---------------------------------------------------------------- QzObjectArray

namespace {

// One counter serves all arrays, so two arrays do not share a stamp even when one is built where
// another stood. Relaxed order is enough because only the uniqueness of the number matters; the
// first stamp handed out is 1.
std::atomic<std::uint64_t> gArrayStamps{0};

std::uint64_t NextArrayStamp() { return gArrayStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

// Maps an id to how many entries carry it and, where that is known to be a single one, to its
// node. A null node with a positive count means the caller has to walk the list.
struct QzObjectArray::Index : sys::NodeIndex<QZ_ID, Node> {};

QzObjectArray::QzObjectArray() : changeStamp_(NextArrayStamp()) {}

// Walks the source with the source's own cursor, which is therefore left past the end. Entries
// whose object no longer resolves are skipped, so the copy can be shorter than the source.
QzObjectArray::QzObjectArray(QzObjectArray* other) : changeStamp_(NextArrayStamp()) {
    if (!other || other->ListEmpty()) return;
    for (other->Reset(); !other->EndOfList(); other->Next()) InsertRear(other->GetData());
}

QzObjectArray::~QzObjectArray() { Clear(); }

// Gives null, not an exception, when memory for the array object itself cannot be had.
QzObjectArray* CreateQzObjectArray() { return new (std::nothrow) QzObjectArray(); }

void DeleteQzObjectArray(QzObjectArray* array) {
    if (!array) return;
    array->Clear();
    delete array;
}

void QzObjectArray::Reset() {
    current_ = first_;
    position_ = 0;
}

// Stepping off the end sets the position to -1, and from there neither Next nor Previous does
// anything: a Reset or a seek has to place the cursor again. An unknown position stays unknown
// while stepping.
void QzObjectArray::Next() {
    if (!current_) return;
    current_ = current_->next;
    if (!current_)
        position_ = -1;
    else if (position_ != kPositionUnknown)
        ++position_;
}

void QzObjectArray::Previous() {
    if (!current_) return;
    current_ = current_->previous;
    if (!current_)
        position_ = -1;
    else if (position_ != kPositionUnknown)
        --position_;
}

// RemoveNode may leave the position unknown; the count from the front is paid for here, when
// somebody asks, and then remembered. With the cursor on the third node it goes from 0 to 2.
int QzObjectArray::Position() const {
    if (position_ == kPositionUnknown) {
        position_ = current_ ? 0 : -1;
        for (const Node* n = first_; current_ && n != current_; n = n->next) ++position_;
    }
    return position_;
}

// Reports the ids already listed to the new holder; ids that arrive later are reported as they are
// linked or set.
void QzObjectArray::HeldBy(QZ_ID holder) {
    holder_ = holder;
    if (holder_)
        for (Node* n = first_; n; n = n->next) QzNoteHeld(holder_, n->id);
}

QzObject* QzObjectArray::GetData() const { return current_ ? QzGetObject(current_->id) : nullptr; }
QZ_ID QzObjectArray::GetDataId() const { return current_ ? current_->id : 0; }

// Swaps the id inside the current node, so links, cursor and remembered positions stay valid and a
// Restamp is enough. The old id is counted out before the new one is counted in, which also works
// when both are equal. An id of 0 makes an empty entry.
QZ_ID QzObjectArray::SetDataId(QZ_ID id) {
    if (!current_) return 0;
    QZ_ID old = current_->id;
    Count(old, -1, current_);
    current_->id = id;
    Count(id, 1, current_);
    QzNoteHeld(holder_, id);
    Restamp();
    return old;
}

QZ_ID QzObjectArray::SetData(QzObject* object) { return SetDataId(object ? object->GetID() : 0); }

// An index out of range returns false and leaves the cursor where it was. Otherwise the cursor
// jumps to an end or steps from where it stands.
bool QzObjectArray::PositionSeek(int index) {
    if (index < 0 || index >= count_) return false;
    // The call to Position() also turns an unknown position into a real one; the comparisons below
    // read position_ directly and depend on that.
    if (!current_ || Position() == -1) Reset();
    if (index == position_) return true;
    if (index == count_ - 1) {
        current_ = last_;
        position_ = count_ - 1;
        return true;
    }
    if (index == 0) {
        current_ = first_;
        position_ = 0;
        return true;
    }
    while (current_ && position_ < index) Next();
    while (current_ && position_ > index) Previous();
    return current_ != nullptr;
}

QzObject* QzObjectArray::Seek(int index) { return PositionSeek(index) ? GetData() : nullptr; }

// Compares resolved objects, so a null argument matches the first entry whose object is gone. A
// failed search leaves the cursor past the end.
bool QzObjectArray::PtrSeek(QzObject* object) {
    for (Reset(); current_; Next())
        if (QzGetObject(current_->id) == object) return true;
    return false;
}

// The walk stops at the first entry of 0, so ids behind it are not found. With 5, 0, 7, a search
// for 7 returns false with the cursor left at position 1.
bool QzObjectArray::IDSeek(QZ_ID id) {
    for (Reset(); current_ && current_->id != 0; Next())
        if (current_->id == id) return true;
    return false;
}

// Ends at the first entry that does not resolve, even if a match stands behind it. Names are
// compared exactly, and a null name matches nothing.
bool QzObjectArray::NameSeek(const char* name) {
    for (Reset(); current_; Next()) {
        QzObject* o = QzGetObject(current_->id);
        if (!o) return false;
        if (name && o->GetName() && std::strcmp(o->GetName(), name) == 0) return true;
    }
    return false;
}

// Lets a seek use the real cursor and then restores it. The body must not return early, or the
// restore is skipped, and results such as position_ must be copied out inside the body. It
// declares two locals, so use it once per scope.
#define QZ_KEEP_CURSOR(body)      \
    Node* keptNode = current_;    \
    int keptPosition = position_; \
    body;                         \
    current_ = keptNode;          \
    position_ = keptPosition

QzObject* QzObjectArray::PtrFind(QzObject* object) {
    QzObject* found = nullptr;
    QZ_KEEP_CURSOR(if (PtrSeek(object)) found = GetData());
    return found;
}

// Null does not prove that the id is absent: it may be listed while its object is gone.
QzObject* QzObjectArray::IDFind(QZ_ID id) {
    QzObject* found = nullptr;
    QZ_KEEP_CURSOR(if (IDSeek(id)) found = GetData());
    return found;
}

QzObject* QzObjectArray::NameFind(const char* name) {
    QzObject* found = nullptr;
    QZ_KEEP_CURSOR(if (NameSeek(name)) found = GetData());
    return found;
}

QzObject* QzObjectArray::PositionFind(int index) {
    if (index < 0 || index >= count_) return nullptr;
    // From the nearest known place: an end, or the place the last look-up
    // found, so that a loop over the positions costs one step each.
    Node* node = first_;
    int at = 0;
    if (count_ - 1 - index < index) {
        node = last_;
        at = count_ - 1;
    }
    // With 10 entries and index 6, the rear start at 9 is 3 steps away; if the last look-up found
    // 5, that is 1 step away and wins.
    if (found_ && std::abs(foundPosition_ - index) < std::abs(at - index)) {
        node = found_;
        at = foundPosition_;
    }
    for (; at < index; ++at) node = node->next;
    for (; at > index; --at) node = node->previous;
    found_ = node;
    foundPosition_ = index;
    return QzGetObject(node->id);
}

// For changes to the links: the remembered node may be about to go or may now stand at another
// index. Where only ids change places, Restamp alone will do.
void QzObjectArray::Changed() {
    found_ = nullptr;
    Restamp();
}

void QzObjectArray::Restamp() { changeStamp_ = NextArrayStamp(); }

// The seek starts with Reset, so position_ is a known number when it is copied; -1 means not
// found.
int QzObjectArray::GetPosition(QzObject* object) {
    int pos = -1;
    QZ_KEEP_CURSOR(if (PtrSeek(object)) pos = position_);
    return pos;
}

int QzObjectArray::GetPosition(QZ_ID id) {
    int pos = -1;
    QZ_KEEP_CURSOR(if (IDSeek(id)) pos = position_);
    return pos;
}

#undef QZ_KEEP_CURSOR

// Needs the index to exist: call Indexed() first and go on only if it returned true.
bool QzObjectArray::Holds(QZ_ID id) const { return held_->Find(id) != nullptr; }

// Keeps the index in step with one entry added or taken away. When an id drops from two entries to
// one, the count is 1 but the node stays null, as the survivor is not known; lookups then fall
// back to the walk.
void QzObjectArray::Count(QZ_ID id, int change, Node* node) {
    if (!held_) return;
    // One lookup: the entry found is the one changed or taken out.
    Index::Held* found = change > 0 ? &held_->FindOrAdd(id) : held_->Find(id);
    if (!found) return;
    Index::Held& held = *found;
    held.count += change;
    if (held.count <= 0) {
        // Entries with no count left are erased, because Holds and the Remove methods take mere
        // presence in the index as proof that the id is listed.
        held_->Erase(found);
        return;
    }
    // Of several entries none is kept: which comes first is not known.
    held.node = (change > 0 && held.count == 1) ? node : nullptr;
}

// For an id that changed nodes without being added or removed: the count stands and only the node
// pointer is corrected. If both swapped ids are equal, the count is above 1 and no node is
// recorded.
void QzObjectArray::Moved(QZ_ID id, Node* node) {
    Restamp();
    if (!held_) return;
    Index::Held* held = held_->Find(id);
    if (held && held->count == 1) held->node = node;
}

// Builds the index at the first question asked once the array is long enough. After that it stays,
// even if the array shrinks below the threshold, until Clear drops it.
bool QzObjectArray::Indexed() {
    if (!held_ && count_ >= kIndexedFrom) {
        // Room for every entry first: an array that cannot have it stays
        // without an index rather than with one short of entries.
        auto index = std::make_unique<Index>();
        index->Reserve(static_cast<std::size_t>(count_));
        // Must come before the loop, since Count does nothing while held_ is null.
        held_ = std::move(index);
        for (Node* n = first_; n; n = n->next) Count(n->id, 1, n);
    }
    return held_ != nullptr;
}

// Null has several meanings: a zero id, no index, an id not listed, or more than one entry. It
// must not be read as absent.
QzObjectArray::Node* QzObjectArray::IndexedNode(QZ_ID id) {
    if (!id || !Indexed()) return nullptr;
    const Index::Held* held = held_->Find(id);
    return held ? held->node : nullptr;
}

void QzObjectArray::LinkFront(QZ_ID id) {
    // The node is taken before anything else is touched, so if none is to be had the array stays
    // as it was.
    Node* node = nodes_.Take();
    if (!node) return;
    *node = Node{nullptr, first_, id};
    Changed();
    Count(id, 1, node);
    QzNoteHeld(holder_, id);
    if (!first_) {
        first_ = last_ = node;
        current_ = node;
        position_ = 0;
    } else {
        first_->previous = node;
        first_ = node;
        // The cursor stays on its node, which now stands one place further back: position 2
        // becomes 3.
        if (current_ && position_ != kPositionUnknown) ++position_;
    }
    ++count_;
}

void QzObjectArray::LinkRear(QZ_ID id) {
    Node* node = nodes_.Take();
    if (!node) return;
    *node = Node{last_, nullptr, id};
    Changed();
    Count(id, 1, node);
    QzNoteHeld(holder_, id);
    // The first entry becomes current. On a longer list the cursor is left alone, since nothing
    // before it moved; if it was past the end, it stays there.
    if (!last_) {
        first_ = last_ = node;
        current_ = node;
        position_ = 0;
    } else {
        last_->next = node;
        last_ = node;
    }
    ++count_;
}

// The position is raised without checking where the node stands, so it must be the cursor's node
// or one before it. InsertAt passes the cursor's node.
void QzObjectArray::LinkBefore(Node* at, QZ_ID id) {
    Node* node = nodes_.Take();
    if (!node) return;
    *node = Node{at->previous, at, id};
    Changed();
    Count(id, 1, node);
    QzNoteHeld(holder_, id);
    if (at->previous)
        at->previous->next = node;
    else
        first_ = node;
    at->previous = node;
    ++count_;
    if (current_ && position_ != kPositionUnknown) ++position_;
}

// Leaves current_ and position_ untouched, so the caller has to repair them. The node must not be
// read afterwards, which is why its id is counted out before Give and why callers save what they
// need first.
void QzObjectArray::Unlink(Node* node) {
    Changed();
    Count(node->id, -1, node);
    if (node->previous)
        node->previous->next = node->next;
    else
        first_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        last_ = node->previous;
    nodes_.Give(node);
    --count_;
}

void QzObjectArray::InsertFront(QzObject* object) {
    if (object) LinkFront(object->GetID());
}
void QzObjectArray::InsertFront(QZ_ID id) {
    if (QzGetObject(id)) LinkFront(id);
}
void QzObjectArray::InsertRear(QzObject* object) {
    if (object) LinkRear(object->GetID());
}
void QzObjectArray::InsertRear(QZ_ID id) {
    if (QzGetObject(id)) LinkRear(id);
}
// The NoCheck forms list an id without looking it up, so 0 and ids without an object can get in.
void QzObjectArray::InsertFrontNoCheck(QZ_ID id) { LinkFront(id); }
void QzObjectArray::InsertRearNoCheck(QZ_ID id) { LinkRear(id); }

void QzObjectArray::InsertAt(QzObject* object) {
    if (!object) return;
    // With no current entry, including a cursor that has run off the end, the object goes to the
    // front.
    if (!current_)
        LinkFront(object->GetID());
    else
        LinkBefore(current_, object->GetID());
}

void QzObjectArray::InsertAt(QZ_ID id) { InsertAt(QzGetObject(id)); }

int QzObjectArray::AddIfNotHere(QzObject* object) {
    // Only a live object's id is read; any other pointer is never found.
    const QZ_ID id = QzGetObjectManager()->LiveId(object);
    const bool here = (id && Indexed()) ? Holds(id) : (object && PtrFind(object));
    if (here) return 0;
    InsertRear(object);
    return 1;
}

int QzObjectArray::AddIfNotHere(QZ_ID id) {
    // An empty entry ends an id search (IDSeek): with one held, the walk
    // answers as it always did.
    const bool here = QzGetObject(id) && ((Indexed() && !Holds(0)) ? Holds(id) : IDFind(id) != nullptr);
    if (here) return 0;
    InsertRear(id);
    return 1;
}

// If the list was already in order, one pass carries the new entry to its place and a second finds
// nothing to swap. Adding 2 to 1, 3, 4 gives 1, 2, 3, 4 after the first pass. Sort moves the
// cursor.
void QzObjectArray::InsertSorted(QzObject* object, QzObjectCompare compare) {
    InsertRear(object);
    Sort(compare);
}

void QzObjectArray::InsertSorted(QZ_ID id, QzObjectCompare compare) {
    InsertRear(id);
    Sort(compare);
}

int QzObjectArray::AddIfNotHereSorted(QzObject* object, QzObjectCompare compare) {
    // As AddIfNotHere: a long array answers from its index.
    const QZ_ID id = QzGetObjectManager()->LiveId(object);
    const bool here = (id && Indexed()) ? Holds(id) : (object && PtrFind(object));
    if (here) return 0;
    InsertSorted(object, compare);
    return 1;
}

int QzObjectArray::AddIfNotHereSorted(QZ_ID id, QzObjectCompare compare) {
    if (IDFind(id)) return 0;
    InsertSorted(id, compare);
    return 1;
}

// Returns -1 for a null array, otherwise 0. Entries whose object is gone are not copied, and the
// cursor of a non-empty source ends past its end. When an array of three is appended to itself,
// the cursor stands on the first copy after the loop, and the second loop walks it off.
int QzObjectArray::Append(QzObjectArray* other) {
    if (!other) return -1;
    if (other->ListEmpty()) return 0;
    // The walk is bounded by the count taken first, so appending an array
    // to itself copies it once instead of running forever.
    int n = other->GetCount();
    other->Reset();
    for (int i = 0; i < n && !other->EndOfList(); ++i, other->Next()) InsertRear(other->GetData());
    while (!other->EndOfList()) other->Next();
    return 0;
}

// Returns null for an empty list, but also when the removed entry's object is gone. A cursor on
// the removed node moves to the new front.
QzObject* QzObjectArray::RemoveFront() {
    if (!first_) {
        count_ = 0;
        return nullptr;
    }
    Node* node = first_;
    QzObject* object = QzGetObject(node->id);
    // Has to be settled before Unlink gives the node back.
    bool wasCurrent = current_ == node;
    Unlink(node);
    if (!first_) {
        current_ = nullptr;
        position_ = -1;
    } else if (wasCurrent) {
        current_ = first_;
        position_ = 0;
    } else if (current_ && position_ != kPositionUnknown) {
        --position_;
    }
    return object;
}

QzObject* QzObjectArray::RemoveRear() {
    if (!last_) {
        count_ = 0;
        return nullptr;
    }
    Node* node = last_;
    QzObject* object = QzGetObject(node->id);
    bool wasCurrent = current_ == node;
    Unlink(node);
    if (!last_) {
        current_ = nullptr;
        position_ = -1;
    } else if (wasCurrent) {
        // Nothing follows the removed entry, so the cursor steps back to the new last one.
        current_ = last_;
        if (position_ != kPositionUnknown) --position_;
    }
    return object;
}

QzObject* QzObjectArray::RemoveAt() {
    if (!current_) return nullptr;
    if (current_ == last_) return RemoveRear();
    if (current_ == first_) return RemoveFront();
    Node* node = current_;
    QzObject* object = QzGetObject(node->id);
    // The following entry slides into the removed one's place, so position_ stays right: removing
    // B at 1 from A, B, C, D leaves the cursor on C at 1.
    current_ = node->next;
    Unlink(node);
    return object;
}

// Finishes a removal begun by a seek, which has moved the cursor; the caller must save node and
// position before seeking. If nothing was found, they are simply put back.
int QzObjectArray::RemoveSought(bool found, Node* keptNode, int keptPosition) {
    if (!found) {
        current_ = keptNode;
        position_ = keptPosition;
        return 0;
    }
    if (current_ == keptNode) {
        position_ = keptPosition;
        RemoveAt();
        return 1;
    }
    int foundPosition = position_;
    Unlink(current_);
    current_ = keptNode;
    // Only a removal in front of the kept cursor shifts it: kept at 4 and removed at 1 gives 3,
    // removed at 6 leaves 4.
    const bool before = keptNode && keptPosition != kPositionUnknown && foundPosition < keptPosition;
    position_ = before ? keptPosition - 1 : keptPosition;
    return 1;
}

int QzObjectArray::RemoveNode(Node* node) {
    if (node == current_) {
        RemoveAt();
        return 1;
    }
    // Both ends are compared before Unlink, which may change first_ and last_.
    const bool first = node == first_;
    const bool last = node == last_;
    Unlink(node);
    // Only a removal from an end tells, without a walk, which side of the
    // cursor the node stood on.
    if (current_ && position_ != kPositionUnknown && !last) position_ = first ? position_ - 1 : kPositionUnknown;
    return 1;
}

// Accepts a pointer to an object that may be gone: it is looked up, not read. With no live id the
// search goes by pointer instead.
int QzObjectArray::Remove(QzObject* object) {
    return RemoveLive(object, object ? QzGetObjectManager()->LiveId(object) : 0);
}

// Reads the id from the object itself, so unlike Remove it needs memory that still holds a
// readable object.
int QzObjectArray::RemoveReadable(QzObject* object) {
    // The table's entry for the object's id lies in one dense array; the
    // lookup by address reads a bucket and a node of its own per object.
    const QZ_ID id = object ? object->GetID() : 0;
    return RemoveLive(object, (id && QzGetObject(id) == object) ? id : 0);
}

int QzObjectArray::RemoveLive(QzObject* object, QZ_ID live) {
    // A live object is found by its id: listed exactly when the index holds
    // it (the walk answers only for several entries or a dead pointer).
    if (live && Indexed()) {
        const Index::Held* held = held_->Find(live);
        if (!held) return 0;
        if (held->node) return RemoveNode(held->node);
    }
    // Reached with no index, no live id, or several entries for one id; the walk then removes the
    // first match, one per call.
    Node* keptNode = current_;
    int keptPosition = position_;
    return RemoveSought(PtrSeek(object), keptNode, keptPosition);
}

int QzObjectArray::Remove(QZ_ID id) {
    // An empty entry ends an id search (IDSeek): with one held, the walk
    // answers as it always did.
    if (id && Indexed() && !Holds(0)) {
        const Index::Held* held = held_->Find(id);
        if (!held) return 0;
        if (held->node) return RemoveNode(held->node);
    }
    Node* keptNode = current_;
    int keptPosition = position_;
    return RemoveSought(IDSeek(id), keptNode, keptPosition);
}

// The index is dropped whole before the nodes go, so nothing is counted out entry by entry. The
// stamp is renewed even if the array was empty.
void QzObjectArray::Clear() {
    Changed();
    held_.reset();
    if (!first_) return;
    // The nodes go with their chunks; only nodes that are each the heap's
    // own go one by one.
    if constexpr (sys::kBlocksAlone)
        for (Node* n = first_; n;) {
            Node* next = n->next;
            nodes_.Give(n);
            n = next;
        }
    nodes_.Release();
    first_ = last_ = current_ = nullptr;
    count_ = 0;
    position_ = -1;
}

// Drops the entries whose id no longer resolves. The successor is read before Unlink gives the
// node back, and the cursor is cleared at the end because its node may be among those removed.
void QzObjectArray::Check() {
    for (Node* n = first_; n;) {
        Node* next = n->next;
        if (!QzGetObject(n->id)) Unlink(n);
        n = next;
    }
    current_ = nullptr;
    position_ = -1;
}

// Despite its name, except is an id to remove, not one to spare. What stays is the live entries of
// the given class or its children, other than that id.
void QzObjectArray::KeepOnly(QZ_CLASSID cid, QZ_ID except) {
    for (Node* n = first_; n;) {
        Node* next = n->next;
        QzObject* o = QzGetObject(n->id);
        if (!o || n->id == except || !QzIsChildClassOf(o, cid)) Unlink(n);
        n = next;
    }
    current_ = nullptr;
    position_ = -1;
}

// Exchanges ids, not nodes, so the cursor keeps its node and position but now shows the entry that
// was next. At the last entry nothing happens.
void QzObjectArray::SwapCurrentWithNext() {
    if (current_ && current_->next) {
        QZ_ID t = current_->id;
        current_->id = current_->next->id;
        current_->next->id = t;
        Moved(current_->id, current_);
        Moved(t, current_->next);
    }
}

void QzObjectArray::SwapCurrentWithPrevious() {
    if (current_ && current_->previous) {
        QZ_ID t = current_->id;
        current_->id = current_->previous->id;
        current_->previous->id = t;
        Moved(current_->id, current_);
        Moved(t, current_->previous);
    }
}

// Bubble sort from the rear: pass k brings the right entry to place k - 1, and a pass without
// swaps ends it. From 3, 1, 2 the first pass gives 1, 3, 2 and the second 1, 2, 3. Equal entries
// keep their order. The comparison can receive null for an object that is gone, and the cursor is
// left where the last pass stopped.
void QzObjectArray::Sort(QzObjectCompare compare) {
    if (!compare || count_ < 2) return;
    for (int k = 1; k <= count_ - 1; ++k) {
        bool swapped = false;
        current_ = last_;
        position_ = count_ - 1;
        while (position_ > k - 1) {
            Node* later = current_;
            Previous();
            Node* earlier = current_;
            if (compare(QzGetObject(later->id), QzGetObject(earlier->id)) < 0) {
                QZ_ID t = later->id;
                later->id = earlier->id;
                earlier->id = t;
                Moved(later->id, later);
                Moved(t, earlier);
                swapped = true;
            }
        }
        if (!swapped) return;
    }
}

// ---------------------------------------------------------------- QzVirtualArray

const char* const kQzVirtualArrayLowMemory = "QzVirtualArray::CompressSize : Low Memory";

namespace {
// Failure is thrown as a const char*, so a handler must catch that type. Callers ask for the new
// block before freeing the old one, so their data survives a throw. The capacity must be above 0,
// as malloc may answer a size of 0 with null.
QZ_ID* NewBlock(int capacity) {
    auto* block = static_cast<QZ_ID*>(std::malloc(static_cast<std::size_t>(capacity) * sizeof(QZ_ID)));
    if (!block) throw kQzVirtualArrayLowMemory;
    return block;
}
}  // namespace

QzVirtualArray::QzVirtualArray(int initialCapacity) {
    if (initialCapacity > 0) {
        data = NewBlock(initialCapacity);
        capacity = initialCapacity;
    }
}

QzVirtualArray::~QzVirtualArray() { std::free(data); }

// Makes room for one more entry, doubling from 1: 0, 1, 2, 4, 8. The block may move, so pointers
// into data do not outlast an append or insert.
void QzVirtualArray::Grow() {
    if (count + 1 <= capacity) return;
    int grown = capacity;
    do {
        grown = grown ? grown * 2 : 1;
    } while (count + 1 > grown);
    QZ_ID* block = NewBlock(grown);
    if (count > 0) std::memcpy(block, data, count * sizeof(QZ_ID));
    std::free(data);
    data = block;
    capacity = grown;
}

// Halves the capacity while fewer than half the places are used: 3 entries in 16 go to 8, then 4,
// and stop there because 3 is not below 2. A block that exists never shrinks below one place.
void QzVirtualArray::CompressSize() {
    int target = capacity;
    while (count < target / 2) target /= 2;
    if (target == capacity) return;
    QZ_ID* block = NewBlock(target);
    if (count > 0) std::memcpy(block, data, count * sizeof(QZ_ID));
    std::free(data);
    data = block;
    capacity = target;
}

void QzVirtualArray::HeldBy(QZ_ID holder) {
    holder_ = holder;
    if (holder_)
        for (int i = 0; i < count; ++i) QzNoteHeld(holder_, data[i]);
}

// Returns the new count, or 0 for a null object, which adds nothing.
int QzVirtualArray::Append(QzObject* object) {
    if (!object) return 0;
    Grow();
    data[count++] = object->GetID();
    QzNoteHeld(holder_, data[count - 1]);
    return count;
}

void QzVirtualArray::AppendId(QZ_ID id) {
    Grow();
    data[count++] = id;
    QzNoteHeld(holder_, id);
}

void QzVirtualArray::Insert(int index, QzObject* object) {
    if (!object) return;
    Grow();
    // An index outside the array appends instead of failing.
    if (index < 0 || index > count) index = count;
    if (index < count) std::memmove(data + index + 1, data + index, (count - index) * sizeof(QZ_ID));
    data[index] = object->GetID();
    ++count;
    QzNoteHeld(holder_, data[index]);
}

void QzVirtualArray::SetAt(int index, QzObject* object) {
    if (object && index >= 0 && index < count) {
        data[index] = object->GetID();
        QzNoteHeld(holder_, data[index]);
    }
}

QZ_ID QzVirtualArray::GetId(int index) const { return (index >= 0 && index < count) ? data[index] : 0; }

// 0 is never found, even if AppendId stored one.
int QzVirtualArray::Find(QZ_ID id) const {
    if (id == 0) return -1;
    for (int i = 0; i < count; ++i)
        if (data[i] == id) return i;
    return -1;
}

// A missing id arrives in RemoveAt as -1 and is ignored there.
void QzVirtualArray::Remove(QZ_ID id) { RemoveAt(Find(id)); }

void QzVirtualArray::RemoveAt(int index) {
    if (index < 0 || index >= count) return;
    std::memmove(data + index, data + index + 1, (count - index - 1) * sizeof(QZ_ID));
    --count;
    CompressSize();
}

// Packs the survivors to the front in their old order. The write place never passes the read
// place, so no unread entry is overwritten.
void QzVirtualArray::Check() {
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (data[i] != 0 && QzGetObject(data[i])) data[kept++] = data[i];
    count = kept;
    CompressSize();
}

// Without freeMemory the block is kept, and later appends can fill it without allocating.
void QzVirtualArray::Clear(bool freeMemory) {
    count = 0;
    if (freeMemory) {
        std::free(data);
        data = nullptr;
        capacity = 0;
    }
}

// Sets the capacity exactly, up or down, and returns 1. It returns 0 and changes nothing for a
// size that is not positive or would not hold the present entries.
int QzVirtualArray::Reserve(int newCapacity) {
    if (newCapacity <= 0) return 0;
    if (newCapacity == capacity) return 1;
    if (data) {
        if (newCapacity < count) return 0;
        QZ_ID* block = NewBlock(newCapacity);
        if (count > 0) std::memcpy(block, data, count * sizeof(QZ_ID));
        std::free(data);
        data = block;
    } else {
        count = 0;
        data = NewBlock(newCapacity);
    }
    capacity = newCapacity;
    return 1;
}
