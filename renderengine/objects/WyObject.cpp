/*
 * Gives each object a numbered slot in one registry and ties object lifetime to reference counts.
 * Constructing an object takes a slot; when its count runs out, Release goes through Destroy to
 * the destructor, which gives the slot back. The linked lists store slot numbers instead of
 * pointers and hold two references per node: one on the object, and one on the slot so that its
 * number is not handed out again while listed. Scene membership rests on the same two references,
 * kept in the object's registry entry, so unregistering an object can release scenes and run
 * further destructors. List code therefore finishes its own bookkeeping before it releases
 * anything.
 */
#include "objects/WyObject.h"

#include <cstring>
#include <new>

#include "sys/nodeindex.h"

#include "WyArray.h"
#include "device/WyDevice.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyMoveable.h"
#include "objects/WyScene.h"
#include "objects/WyTexture.h"

namespace {

// The result belongs to the caller and is freed with delete[]. Null means either that the input
// was null or that the allocation failed; callers do not tell the two apart.
char* Duplicate(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* d = new (std::nothrow) char[n];
    if (d) std::memcpy(d, s, n);
    return d;
}

}  // namespace

// --- WyObject -------------------------------------------------------------------

WyObject::WyObject(const char* n) : name(Duplicate(n)) { index = wy3d::Registry().Add(this); }

// Unregistering may drop the last reference to a scene this object belonged to, so other
// destructors can run from inside this one.
WyObject::~WyObject() {
    delete[] name;
    name = nullptr;
    wy3d::Registry().Remove(this);
}

// Returns the references left, or 0 once the object is destroyed. The dying test answers calls
// that come back while the destructor runs, which would otherwise lower the count again.
int WyObject::Release() {
    if (dying) return 0;
    if (--refCount <= 0) {
        wy3d::Destroy(this);
        return 0;
    }
    return refCount;
}

int WyObject::GetMemorySize() { return static_cast<int>(sizeof(WyObject) + (name ? std::strlen(name) + 1 : 0)); }

// Only appData is carried over, and the destination must already exist. An object whose class is
// the plain base class copies nothing and yields 0.
int WyObject::Copy(WyObject** destination, const char* /*name*/, int /*flags*/) {
    if (!destination || !*destination) return 0;
    if (classId == WYCLASS_OBJECT) return 0;
    (*destination)->appData = appData;
    return 1;
}

// The copy is made before the old name is freed, so the object's own name, or a part of it, may be
// passed in.
void WyObject::SetName(const char* n) {
    char* copy = Duplicate(n);
    delete[] name;
    name = copy;
}

// --- callback records --------------------------------------------------------------

WyCallbackRecord::WyCallbackRecord(const char* n, void* f, void* a) : name(Duplicate(n)), function(f), argument(a) {}

// Only the name is owned; function and argument are left to whoever supplied them.
WyCallbackRecord::~WyCallbackRecord() { delete[] name; }

// The list holds bare pointers to the records, so it is emptied right after they are deleted.
void DeleteCallbackRecords(WyArray* list) {
    if (!list) return;
    for (int i = 0; i < list->GetCount(); ++i) delete static_cast<WyCallbackRecord*>(list->PositionFind(i));
    list->Clear();
}

// --- WyObjectList ---------------------------------------------------------------------

struct WyObjectList::Index : sys::NodeIndex<int32_t, Node> {};

WyObjectList::WyObjectList() = default;
WyObjectList::~WyObjectList() { Clear(); }

// Throws before any count has changed when no room is left for a node. Each reference taken here
// is given back in FreeNode.
WyObjectList::Node* WyObjectList::NewNode(WyObject* object) {
    void* room = nodes_.Take();
    if (!room) throw std::bad_alloc();
    Node* n = new (room) Node{nullptr, nullptr, object->index};
    Count(n, 1);
    wy3d::Registry().RefIndex(n->index);
    ++object->refCount;
    return n;
}

// The caller has already unlinked the node and lowered count_, which the test for the last node
// relies on.
void WyObjectList::FreeNode(Node* node, bool release) {
    Count(node, -1);
    // Looked up while the slot is still referenced: after UnrefIndex an empty slot may be given to
    // a new object.
    WyObject* object = wy3d::Registry().GetObject(node->index);
    wy3d::Registry().UnrefIndex(node->index);
    nodes_.Give(node);
    // The last node gone: the list holds no memory beside itself.
    if (count_ == 0) index_.reset();
    // Comes last because it may destroy the object, whose destructor can reach back into lists.
    if (release && object) object->Release();
}

// Duplicates are accepted, and each node holds its own references. On an empty list the cursor
// stays off the list, whereas AddRear makes the first node current.
void WyObjectList::AddFront(WyObject* object) {
    if (!object) return;
    Node* n = NewNode(object);
    n->next = head_;
    if (head_) head_->prev = n;
    head_ = n;
    orderStale_ = true;
    if (!tail_) tail_ = n;
    ++count_;
    // The cursor keeps its node, which now stands one further back: position 2 becomes 3.
    if (cursor_ && position_ != kPositionUnknown) ++position_;
}

void WyObjectList::AddRear(WyObject* object) {
    if (!object) return;
    Node* n = NewNode(object);
    n->prev = tail_;
    if (tail_) tail_->next = n;
    tail_ = n;
    orderStale_ = true;
    if (!head_) head_ = n;
    ++count_;
    if (count_ == 1) {
        cursor_ = n;
        position_ = 0;
    }
}

void WyObjectList::Reset() {
    cursor_ = head_;
    position_ = cursor_ ? 0 : -1;
}

// Stepping off the end makes the position -1, which counts as known; an unknown position stays
// unknown while the cursor is on a node.
void WyObjectList::Next() {
    if (!cursor_) return;
    cursor_ = cursor_->next;
    if (!cursor_)
        position_ = -1;
    else if (position_ != kPositionUnknown)
        ++position_;
}

void WyObjectList::Previous() {
    if (!cursor_) return;
    cursor_ = cursor_->prev;
    if (!cursor_)
        position_ = -1;
    else if (position_ != kPositionUnknown)
        --position_;
}

// Remove may leave the position unknown rather than walk the list; the walk is made here, when
// someone asks. With the cursor on the third node the count starts at 0 and takes two steps,
// giving 2.
int WyObjectList::Position() const {
    if (position_ == kPositionUnknown) {
        position_ = cursor_ ? 0 : -1;
        for (const Node* n = head_; cursor_ && n != cursor_; n = n->next) ++position_;
    }
    return position_;
}

// Null when the cursor is off the list, and also when the listed object has been destroyed.
// GetIndex still returns the slot number in the second case.
WyObject* WyObjectList::GetData() const { return cursor_ ? wy3d::Registry().GetObject(cursor_->index) : nullptr; }

int32_t WyObjectList::GetIndex() const { return cursor_ ? cursor_->index : 0; }

// Moves the cursor: it stops on the first match, or ends off the list. PtrFind is the variant that
// leaves the cursor where it was.
int WyObjectList::Find(WyObject* object) {
    for (Reset(); cursor_; Next())
        if (object && GetData() == object) return 1;
    return 0;
}

// Walks from the current node, so going from position 5 to 7 takes two steps. A position out of
// range returns 0 and leaves the cursor alone.
int WyObjectList::Seek(int position) {
    if (position < 0 || position >= count_) return 0;
    if (!cursor_) Reset();
    // Called for its effect: it replaces an unknown position with the real one, which the
    // comparisons below need.
    Position();
    while (position_ < position) Next();
    while (position_ > position) Previous();
    return 1;
}

// Leaves the cursor on the match, so passing the object found as the next call's after continues
// the search.
int WyObjectList::FindByName(const char* n, WyObject* after) {
    Reset();
    if (after) {
        while (cursor_ && GetData() != after) Next();
        Next();  // just past it; off the list when it was not listed
    }
    for (; cursor_; Next()) {
        WyObject* o = GetData();
        if (o && o->name && n && std::strcmp(o->name, n) == 0) return 1;
    }
    return 0;
}

// Keeps, per slot, how many nodes name it and, where that is certain, which node. Adding slot 7
// twice gives count 2 and no node; removing one gives count 1 but still no node, since the one
// left is not known, and Remove then walks the list.
void WyObjectList::Count(Node* node, int change) {
    if (!index_) return;
    // One lookup: the entry found is the one changed or taken out.
    Index::Held* found = change > 0 ? &index_->FindOrAdd(node->index) : index_->Find(node->index);
    if (!found) return;
    Index::Held& held = *found;
    held.count += change;
    if (held.count <= 0) {
        index_->Erase(found);
        return;
    }
    // Of several nodes none is kept: which comes first is not known.
    held.node = (change > 0 && held.count == 1) ? node : nullptr;
}

// Short lists do without the index. Once built, it stays until the list is empty, even if the
// count falls below kIndexedFrom again.
bool WyObjectList::Indexed() {
    if (count_ >= kIndexedFrom && !index_) {
        auto index = std::make_unique<Index>();
        index->Reserve(static_cast<size_t>(count_));
        // Set before the loop, because Count returns at once while there is no index.
        index_ = std::move(index);
        for (Node* n = head_; n; n = n->next) Count(n, 1);
    }
    return index_ != nullptr;
}

WyObject* WyObjectList::PtrFind(WyObject* object) {
    // A listed slot holds its object or none (the list's reference keeps
    // the slot from being reused): a live object is listed when its slot is.
    if (const int32_t index = wy3d::Registry().LiveIndex(object); index && Indexed())
        return index_->Find(index) ? object : nullptr;
    // Reached for short lists and for pointers that are not live. The search moves the cursor, so
    // both cursor fields are put back afterwards.
    Node* c = cursor_;
    int p = position_;
    WyObject* found = Find(object) ? GetData() : nullptr;
    cursor_ = c;
    position_ = p;
    return found;
}

// Slot numbers in list order, rebuilt only after a change. Code that alters the links must set
// orderStale_, or GetAt and ForEach go on reading the old order.
const std::vector<int32_t>& WyObjectList::Order() const {
    if (orderStale_) {
        order_.clear();
        order_.reserve(static_cast<size_t>(count_));
        for (const Node* n = head_; n; n = n->next) order_.push_back(n->index);
        orderStale_ = false;
    }
    return order_;
}

WyObject* WyObjectList::GetAt(int position) const {
    // Read from the array of slots: a loop over the positions costs one
    // step each, where seeking the nodes again from the head would make it
    // quadratic.
    if (position < 0 || position >= count_) return nullptr;
    // Null if the object at this position has been destroyed but is still listed. The cursor is
    // not touched.
    return wy3d::Registry().GetObject(Order()[static_cast<size_t>(position)]);
}

void WyObjectList::ForEach(void (*visit)(WyObject* object, void* context), void* context) const {
    // Brings order_ up to date, since the loops below read it directly.
    Order();
    const wy3d::ObjectRegistry& registry = wy3d::Registry();
    // The slots, then the objects' lines from their 64th byte on (where a
    // moveable's update reads, not the base's fields before), asked for before
    // the first visit (docs/benchmarks.md, "Reads asked ahead").
    constexpr size_t kLine = 64;
    for (int32_t index : order_) registry.PrefetchSlot(index);
    for (int32_t index : order_)
        if (const WyObject* object = registry.GetObject(index)) {
            // The three prefetches cover the lines at bytes 64, 128 and 192. An object that ends
            // sooner does no harm, as a prefetch does not fault.
            const char* head = reinterpret_cast<const char*>(object);
            __builtin_prefetch(head + kLine);
            __builtin_prefetch(head + 2 * kLine);
            __builtin_prefetch(head + 3 * kLine);
        }
    // Indexed, and the array read again each turn: a visit that walks this
    // list again may rebuild it.
    for (size_t i = 0; i < order_.size(); ++i)
        if (WyObject* object = registry.GetObject(order_[i])) visit(object, context);
}

WyObject* WyObjectList::FindObjectByName(const char* n, WyObject* after) {
    Node* c = cursor_;
    int p = position_;
    WyObject* found = FindByName(n, after) ? GetData() : nullptr;
    cursor_ = c;
    position_ = p;
    return found;
}

// A cursor on the head passes to the next node and stays at position 0; one further back keeps its
// node and its position drops by one.
void WyObjectList::RemoveHead() {
    if (!head_) return;
    Node* n = head_;
    if (cursor_ == n) {
        cursor_ = n->next;
        position_ = cursor_ ? 0 : -1;
    } else if (cursor_ && position_ != kPositionUnknown) {
        --position_;
    }
    head_ = n->next;
    if (head_)
        head_->prev = nullptr;
    else
        tail_ = nullptr;
    --count_;
    orderStale_ = true;
    FreeNode(n, true);
}

void WyObjectList::RemoveTail() {
    if (!tail_) return;
    Node* n = tail_;
    // A cursor elsewhere needs no change, since every other node stands before the tail.
    if (cursor_ == n) {
        cursor_ = nullptr;
        position_ = -1;
    }
    tail_ = n->prev;
    if (tail_)
        tail_->next = nullptr;
    else
        head_ = nullptr;
    --count_;
    orderStale_ = true;
    FreeNode(n, true);
}

// Does not look at the cursor: the caller must first move it off this node and correct the
// position, because the node is given back here.
void WyObjectList::Unlink(Node* n) {
    if (n->prev)
        n->prev->next = n->next;
    else
        head_ = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        tail_ = n->prev;
    --count_;
    orderStale_ = true;
    FreeNode(n, true);
}

void WyObjectList::RemoveCurrent() {
    Node* n = cursor_;
    if (!n) return;
    cursor_ = n->next;
    if (!cursor_) position_ = -1;  // otherwise the next node takes the same position
    Unlink(n);
}

// The pointer is looked up by address, so it need not point at a living object; a dead one matches
// no listed object and yields 0.
int WyObjectList::Remove(WyObject* object) { return Remove(object, wy3d::Registry().LiveIndex(object)); }

// Takes out one node per call. If the object is listed several times, the walk removes the one
// nearest the head. An index of 0 stands for an object that is not live.
int WyObjectList::Remove(WyObject* object, int32_t index) {
    // A live object is listed exactly when the index holds its slot (the
    // list's reference keeps the slot from being reused); its one node is
    // taken out without a walk.
    if (index && Indexed()) {
        const Index::Held* held = index_->Find(index);
        if (!held) return 0;
        // No node here means the slot is or was listed more than once, which leaves the choice to
        // the walk below.
        if (Node* n = held->node) {
            if (n == cursor_) {
                RemoveCurrent();
                return 1;
            }
            // Only a removal from an end tells, without a walk, which side
            // of the cursor the node stood on.
            if (cursor_ && position_ != kPositionUnknown && n != tail_)
                position_ = n == head_ ? position_ - 1 : kPositionUnknown;
            Unlink(n);
            return 1;
        }
    }
    Node* c = cursor_;
    int p = position_;
    if (!Find(object)) {
        cursor_ = c;
        position_ = p;
        return 0;
    }
    Node* removed = cursor_;
    int removedPos = position_;
    if (c == removed) {
        RemoveCurrent();
        return 1;
    }
    RemoveCurrent();
    cursor_ = c;
    // With the cursor at 5, removing position 2 makes it 4, while removing position 7 leaves it at
    // 5. An unknown position stays unknown.
    position_ = c ? (p != kPositionUnknown && p > removedPos ? p - 1 : p) : -1;
    return 1;
}

void WyObjectList::Clear() {
    while (head_) RemoveHead();
    cursor_ = nullptr;
    position_ = -1;
}

// Unlike Clear, this releases no object and gives back no slot reference, so it suits the
// registry's own teardown, when the objects may already be gone.
void WyObjectList::Abandon() {
    // The nodes go without their objects.
    for (Node* node = head_; node;) {
        // Read before the node is given back, after which its links may not be used.
        Node* next = node->next;
        nodes_.Give(node);
        node = next;
    }
    index_.reset();
    head_ = tail_ = cursor_ = nullptr;
    count_ = 0;
    position_ = -1;
    orderStale_ = true;
}

// --- the registry ------------------------------------------------------------------------

namespace wy3d {

// The mask works only for a table size that is a power of two, so kFirstSize must be one; Grow
// keeps it so by doubling.
size_t AddressTable::Home(const void* address) const {
    // Objects lie at multiples of 16: the multiplication spreads the high
    // bits of the product over the table.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 32) & (cells_.size() - 1);
}

// Steps from the home cell until it meets the address or an empty cell. The loop ends because
// Insert keeps at least half the cells empty. The result 0 means not found, as slot 0 is never
// handed out.
int32_t AddressTable::Find(const void* address) const {
    if (!address || cells_.empty()) return 0;
    const size_t mask = cells_.size() - 1;
    for (size_t i = Home(address);; i = (i + 1) & mask) {
        const Cell& c = cells_[i];
        if (c.address == address) return c.slot;
        if (!c.address) return 0;
    }
}

void AddressTable::Grow() {
    std::vector<Cell> old(cells_.empty() ? kFirstSize : cells_.size() * 2);
    old.swap(cells_);
    // Insert counts every address again as it moves into the larger table.
    count_ = 0;
    for (const Cell& c : old)
        if (c.address) Insert(c.address, c.slot);
}

// An address already present gets the new slot and is not counted twice. With 8 cells the fourth
// address still fits, and the fifth doubles the table to 16.
void AddressTable::Insert(const void* address, int32_t slot) {
    if (!address) return;
    // At most half full, so that the runs of taken cells stay short.
    if (2 * (count_ + 1) > cells_.size()) Grow();
    const size_t mask = cells_.size() - 1;
    size_t i = Home(address);
    while (cells_[i].address && cells_[i].address != address) i = (i + 1) & mask;
    if (!cells_[i].address) ++count_;
    cells_[i] = Cell{address, slot};
}

void AddressTable::Erase(const void* address) {
    if (!address || cells_.empty()) return;
    const size_t mask = cells_.size() - 1;
    size_t hole = Home(address);
    while (cells_[hole].address != address) {
        if (!cells_[hole].address) return;
        hole = (hole + 1) & mask;
    }
    cells_[hole] = Cell{};
    --count_;
    // The cells after the hole that could not sit at their home move back
    // into it, so that every search still meets its address before an
    // empty cell.
    for (size_t next = (hole + 1) & mask; cells_[next].address; next = (next + 1) & mask) {
        const size_t home = Home(cells_[next].address);
        // True when the entry's home lies after the hole, up to its own cell, so that a search
        // never crosses the hole. With the hole at 3 and the entry at 5, home 4 stays and home 2
        // moves. In a table of 8 with the hole at 6 and the entry at 1, homes 7, 0 and 1 stay and
        // home 6 moves.
        const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (homeBetween) continue;
        cells_[hole] = cells_[next];
        cells_[next] = Cell{};
        hole = next;
    }
}

ObjectRegistry::ObjectRegistry() { entries_.resize(500); }

ObjectRegistry::~ObjectRegistry() {
    // The library goes away: free the tables, destroy no object.
    for (auto& e : entries_) {
        e.firstScene = 0;
        if (e.memberships) {
            // Empties the list first, so that its destructor finds no nodes whose objects it would
            // release.
            e.memberships->Abandon();
            delete e.memberships;
        }
    }
}

ObjectRegistry& Registry() {
    static ObjectRegistry r;
    return r;
}

// Reads the object's index, so the pointer must be readable. The slot must hold this very object,
// which rejects one already removed or never registered.
RegistryEntry* ObjectRegistry::EntryOf(const WyObject* o) {
    if (!o || o->index <= 0 || o->index > highest_ || entries_[o->index].object != o) return nullptr;
    return &entries_[o->index];
}
const RegistryEntry* ObjectRegistry::EntryOf(const WyObject* o) const {
    return const_cast<ObjectRegistry*>(this)->EntryOf(o);
}

// Takes the lowest slot that has neither an object nor a list reference, or else a new one past
// the highest. Returns the slot number, or 0 if the table cannot grow.
int32_t ObjectRegistry::Add(WyObject* object) {
    int32_t index = 0;
    for (int32_t i = std::max(firstFree_, 1); i <= highest_; ++i) {
        if (!entries_[i].object && entries_[i].listRefs == 0) {
            index = i;
            break;
        }
    }
    if (!index) {
        index = highest_ + 1;
        if (index >= static_cast<int32_t>(entries_.size())) {
            try {
                entries_.resize(entries_.size() + 100);
            } catch (const std::bad_alloc&) {
                return 0;  // the object lives unregistered
            }
        }
        highest_ = index;
    }
    // Every slot below the one taken is taken or still listed.
    firstFree_ = index + 1;
    // Taken only after a possible resize, which moves the entries and would leave an earlier
    // reference dangling.
    RegistryEntry& e = entries_[index];
    e.object = object;
    live_.Insert(object, index);
    e.firstScene = 0;
    e.memberships = nullptr;
    e.marks = 0;
    ++liveCount_;
    return index;
}

void ObjectRegistry::Remove(WyObject* object) {
    RegistryEntry* e = EntryOf(object);
    if (!e) return;
    live_.Erase(object);
    e->object = nullptr;
    // If lists still name the slot, it is freed later, by the UnrefIndex that drops the last of
    // those references.
    if (e->listRefs == 0) SlotFreed(object->index);
    // Both taken off the entry before any scene is let go of, which may
    // destroy it and walk the memberships.
    const int32_t first = e->firstScene;
    WyObjectList* m = e->memberships;
    e->firstScene = 0;
    e->memberships = nullptr;
    e->marks = 0;
    --liveCount_;
    if (first) {
        WyObject* scene = GetObject(first);
        UnrefIndex(first);
        if (scene) scene->Release();
    }
    if (m) {
        m->Clear();
        delete m;
    }
}

// Takes the same references as a list node, without a node. It overwrites firstScene, so that
// field must be empty beforehand.
void ObjectRegistry::HoldFirstScene(RegistryEntry& e, WyScene* scene) {
    RefIndex(scene->index);
    ++scene->refCount;
    e.firstScene = scene->index;
}

// Removes the scene held in the entry itself and fills its place from the list, so that a list is
// not left holding scenes behind an empty first place.
void ObjectRegistry::DropFirstScene(int32_t objectIndex) {
    RegistryEntry& e = entries_[static_cast<size_t>(objectIndex)];
    const int32_t first = e.firstScene;
    e.firstScene = 0;
    if (WyObjectList* m = e.memberships; m && !m->IsEmpty()) {
        // The next scene moves up, its references with it.
        m->Reset();
        const int32_t next = m->GetIndex();
        // The new references are taken before RemoveHead gives back the list's own. A scene's
        // count goes from 1 to 2 and back to 1, never reaching 0 in between.
        RefIndex(next);
        if (WyObject* scene = GetObject(next)) ++scene->refCount;
        e.firstScene = next;
        m->RemoveHead();
    }
    // Let go of last, when the entry is consistent again, because the release may destroy the
    // scene.
    WyObject* scene = GetObject(first);
    UnrefIndex(first);
    if (scene) scene->Release();
}

// Visits the scene in the entry, then those in the list. A scene destroyed while still joined
// arrives as null, so the visitor must test for it.
template <class Visit>
void ObjectRegistry::ForEachMembership(const RegistryEntry& e, Visit visit) const {
    if (e.firstScene) visit(static_cast<WyScene*>(GetObject(e.firstScene)));
    if (!e.memberships) return;
    const WyObjectList& m = *e.memberships;
    for (int i = 0; i < m.GetCount(); ++i) visit(static_cast<WyScene*>(m.GetAt(i)));
}

// Index 0 passes the range test but names a slot that is never filled, so it yields null like an
// empty slot.
WyObject* ObjectRegistry::GetObject(int32_t index) const {
    if (index < 0 || index > highest_) return nullptr;
    return entries_[index].object;
}

int32_t ObjectRegistry::LiveIndex(const void* pointer) const { return live_.Find(pointer); }

// Where several objects share a name, the one in the lowest slot is found. Slots are reused, so
// that need not be the oldest.
WyObject* ObjectRegistry::GetObjectByName(const char* n) const {
    if (!n) return nullptr;
    for (int i = 1; i <= highest_; ++i) {
        WyObject* o = entries_[i].object;
        if (o && o->name && std::strcmp(o->name, n) == 0) return o;
    }
    return nullptr;
}

int ObjectRegistry::RegisterScene(WyScene* scene) {
    if (!IsObjectSafe(scene) || scene->classId != WYCLASS_SCENE) return 0;
    scenes_.push_back(scene);
    return 1;
}

// Takes the scene out of every object's memberships before dropping it from the scene table.
int ObjectRegistry::UnregisterScene(WyScene* scene) {
    if (!IsObjectSafe(scene)) return 0;
    // Read once: letting go of the scene may destroy it.
    const int32_t sceneIndex = scene->index;
    for (int i = 0; i <= highest_; ++i) {
        if (entries_[i].firstScene == sceneIndex)
            DropFirstScene(i);
        else if (entries_[i].memberships)
            entries_[i].memberships->Remove(scene);
    }
    for (size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i] == scene) {
            // The last scene fills the gap, so the table does not keep its order.
            scenes_[i] = scenes_.back();
            scenes_.pop_back();
            return 1;
        }
    }
    return 0;
}

// Returns 1 only for a new membership. An object joining scenes A, B and C normally keeps A in its
// entry and B and C in the list, so an object in a single scene needs no list at all.
int ObjectRegistry::AddMembership(WyObject* object, WyScene* scene) {
    RegistryEntry* e = EntryOf(object);
    if (!e || !IsObjectSafe(scene)) return 0;
    switch (object->classId) {
    case WYCLASS_MOVEABLE:
    case WYCLASS_LIGHT:
    case WYCLASS_SPRITE3D:
    case WYCLASS_TEXTURE:
    case WYCLASS_SPRITE:
    case WYCLASS_MATERIAL:
    case WYCLASS_MESH:
        break;
    default:
        return 0;
    }
    // A live scene's slot is not named by a scene destroyed while joined.
    if (e->firstScene == scene->index || (e->memberships && e->memberships->PtrFind(scene))) return 0;
    // Where nodes are checked each on its own, every membership is one.
    if (!sys::kBlocksAlone && !e->firstScene) {
        HoldFirstScene(*e, scene);
        return 1;
    }
    if (!e->memberships) e->memberships = new WyObjectList;
    e->memberships->AddRear(scene);
    return 1;
}

int ObjectRegistry::RemoveMembership(WyObject* object, WyScene* scene) {
    RegistryEntry* e = EntryOf(object);
    if (!e || !IsObjectSafe(scene)) return 0;
    if (e->firstScene == scene->index) {
        DropFirstScene(object->index);
        return 1;
    }
    if (!e->memberships || e->memberships->IsEmpty()) return 0;
    return e->memberships->Remove(scene);
}

int ObjectRegistry::RemoveMembership(int32_t objectIndex, WyScene* scene) {
    // A live object's slot holds it; a scene calling is read already, and
    // is live when its own slot holds it.
    if (objectIndex <= 0 || objectIndex > highest_ || !EntryOf(scene)) return 0;
    // Remove clears both membership fields, so the slot of an object that has gone yields 0.
    RegistryEntry& e = entries_[static_cast<size_t>(objectIndex)];
    if (e.firstScene == scene->index) {
        DropFirstScene(objectIndex);
        return 1;
    }
    WyObjectList* memberships = e.memberships;
    if (!memberships || memberships->IsEmpty()) return 0;
    return memberships->Remove(scene, scene->index);
}

// The scene pointer is only compared and looked up by address, never read; the object itself must
// be readable.
int ObjectRegistry::IsMember(WyScene* scene, WyObject* object) const {
    const RegistryEntry* e = EntryOf(object);
    if (!e || !scene) return 0;
    if (e->firstScene && GetObject(e->firstScene) == scene) return 1;
    if (!e->memberships) return 0;
    return e->memberships->PtrFind(scene) ? 1 : 0;
}

void ObjectRegistry::AddToRootLists(WyMoveable* moveable) {
    RegistryEntry* e = EntryOf(moveable);
    if (!e) return;
    ForEachMembership(*e, [moveable](WyScene* scene) {
        // The search keeps a moveable from being listed twice among the same scene's roots.
        if (scene && !scene->roots.PtrFind(moveable)) scene->roots.AddFront(moveable);
    });
}

// Each removal releases a reference, so the moveable needs another holder to outlive the loop.
void ObjectRegistry::RemoveFromRootLists(WyMoveable* moveable) {
    RegistryEntry* e = EntryOf(moveable);
    if (!e) return;
    ForEachMembership(*e, [moveable](WyScene* scene) {
        if (scene) scene->roots.Remove(moveable);
    });
}

void ObjectRegistry::ClearMarks() {
    for (int i = 0; i <= highest_; ++i) entries_[i].marks = 0;
}

// Uses bit 1 of marks, while SetVisited uses bit 2, so the two are independent: a value of 3 means
// both. ClearMarks resets them together.
void ObjectRegistry::MarkList(const WyObjectList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        WyObject* o = list.GetAt(i);
        if (RegistryEntry* e = EntryOf(o)) e->marks |= 1;
    }
}

void ObjectRegistry::SetVisited(WyObject* object) {
    if (RegistryEntry* e = EntryOf(object)) e->marks |= 2;
}
int ObjectRegistry::IsVisited(WyObject* object) const {
    const RegistryEntry* e = EntryOf(object);
    return e && (e->marks & 2) ? 1 : 0;
}
int ObjectRegistry::IsMarked(WyObject* object) const {
    const RegistryEntry* e = EntryOf(object);
    return e && (e->marks & 1) ? 1 : 0;
}

// Destroys the object whatever its reference count; lists that still name its slot then read null
// there.
int ObjectRegistry::DeleteObject(WyObject* object) {
    if (!IsObjectSafe(object)) return 0;
    Destroy(object);
    return 1;
}

int ObjectRegistry::DeleteAll(int flag) {
    // A copy, since detaching or destroying scenes may change scenes_ during the loop. Each
    // pointer is checked before use because an earlier turn may have destroyed it.
    std::vector<WyScene*> scenes = scenes_;
    for (WyScene* s : scenes)
        if (IsObjectSafe(s)) s->DetachAll();
    for (int i = 1; i <= highest_; ++i) {
        // Read anew on each turn: destroying one object can take others with it and leave their
        // slots empty.
        WyObject* o = entries_[i].object;
        if (!o) continue;
        if (flag == 0)
            Destroy(o);
        else if (!DeleteObject(o))
            return 0;
    }
    return 1;
}

// Destroys no object directly: it clears scenes and callbacks, then lowers highest_ to the last
// slot in use. If 6 is the last slot with an object but a list still names 8, the result is 8.
int ObjectRegistry::ClearAll() {
    int top = 0;
    for (int i = 0; i <= highest_; ++i) {
        WyObject* o = entries_[i].object;
        if (!o) continue;
        switch (o->classId) {
        case WYCLASS_SCENE:
            static_cast<WyScene*>(o)->ClearForClearAll();
            break;
        case WYCLASS_MESH:
            static_cast<WyMesh*>(o)->DeleteAllCallbacks();
            break;
        case WYCLASS_MOVEABLE:
        case WYCLASS_LIGHT:
        case WYCLASS_SPRITE3D:
            static_cast<WyMoveable*>(o)->DeleteAllCallbacks();
            break;
        case WYCLASS_DEVICE:
            static_cast<WyDevice*>(o)->DeleteCallbacks();
            break;
        default:
            break;
        }
    }
    for (int i = 0; i <= highest_; ++i) {
        // A slot that a list still names counts as taken, so that lowering the
        // highest index cannot hand it out again.
        if (entries_[i].object || entries_[i].listRefs > 0) top = i;
    }
    highest_ = top;
    return highest_;
}

int ObjectRegistry::FreeAllVideoMemory() {
    for (int i = 1; i <= highest_; ++i) {
        WyObject* o = entries_[i].object;
        if (o && (o->classId == WYCLASS_TEXTURE || o->classId == WYCLASS_SPRITE))
            static_cast<WyTexture*>(o)->FreeVideoMemory();
    }
    return 1;
}

void ObjectRegistry::RefIndex(int32_t index) {
    if (index > 0 && index < static_cast<int32_t>(entries_.size())) ++entries_[index].listRefs;
}
// Frees the slot only when the last list reference goes and no object is in it; while an object
// lives there, Remove does this instead.
void ObjectRegistry::UnrefIndex(int32_t index) {
    if (index > 0 && index < static_cast<int32_t>(entries_.size()) && entries_[index].listRefs > 0) {
        RegistryEntry& e = entries_[static_cast<size_t>(index)];
        if (--e.listRefs == 0 && !e.object) SlotFreed(index);
    }
}

// Pays no heed to the reference count. The flag is set before the delete, so a Release or Destroy
// arriving during destruction does nothing.
void Destroy(WyObject* object) {
    if (!object || object->dying) return;
    object->dying = true;
    delete object;
}

// The pointer is read as an object only after the registry has accepted it.
int IsObjectOfClass(const void* pointer, uint32_t classId) {
    if (!Registry().IsObjectSafe(pointer)) return 0;
    return static_cast<const WyObject*>(pointer)->IsOfClass(classId) ? 1 : 0;
}

// A child's id contains all the bits of its parent's: 0x0201 is a child of 0x01 but not of 0x0101.
// A class counts as its own child.
int IsChildClassOf(uint32_t classId, uint32_t parent) { return (classId & parent) == parent; }

// Widens the mask a byte at a time from the low end until it covers the id, then drops the top
// byte. For 0x030201 the mask reaches 0xFFFFFF, is shifted to 0xFFFF and gives 0x0201. An id of
// one byte gives 0, meaning no parent.
uint32_t GetParentClassID(uint32_t classId) {
    uint32_t mask = 0;
    for (uint32_t m = 0xFF; m && (classId & ~mask); m <<= 8) mask |= m;
    return (mask >> 8) & classId;
}

// Null means an unlisted class id or no memory for the object. The caller must cast the result
// back to the class that the id selects.
void* CreateObject(uint32_t classId, const char* name) {
    switch (classId) {
    case WYCLASS_MESH:
        return new (std::nothrow) WyMesh(name);
    case WYCLASS_MOVEABLE:
        return new (std::nothrow) WyMoveable(name);
    case WYCLASS_LIGHT:
        return new (std::nothrow) WyLight(name);
    case WYCLASS_SPRITE3D:
        return new (std::nothrow) WySprite3D(name);
    case WYCLASS_TEXTURE:
        return new (std::nothrow) WyTexture(name);
    case WYCLASS_SPRITE:
        return new (std::nothrow) WySprite(name);
    case WYCLASS_MATERIAL:
        return new (std::nothrow) WyMaterial(name);
    case WYCLASS_DEVICE:
        return new (std::nothrow) WyDevice(name);
    case WYCLASS_SCENE:
        return new (std::nothrow) WyScene(name);
    case WYCLASS_CALLBACK:
        return new (std::nothrow) WyCallbackRecord(name, nullptr, nullptr);
    default:
        return nullptr;
    }
}

}  // namespace wy3d
