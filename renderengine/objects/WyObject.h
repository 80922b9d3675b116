// The base of every render-engine object, the process-wide registry that
// knows every live object, the index lists through which objects hold one
// another, and the callback record.
//
// In-memory records here hold pointers, which are 64 bits wide on this
// platform (the owning engine object, the application data, callback
// arguments); nothing of them is persisted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Wy3D/Wy3DRecords.h"
#include "sys/blockpool.h"

struct WyObject {
    explicit WyObject(const char* name);
    WyObject(const WyObject&) = delete;
    WyObject& operator=(const WyObject&) = delete;

    // Slot 0: one reference less; at zero the object destroys itself and 0 is
    // answered, otherwise the new count.
    virtual int Release();
    // Slot 1: an estimate of the bytes the object uses.
    virtual int GetMemorySize();
    // Slot 2: copies this object into *destination, creating it first when it
    // is null and this is the object's own class. 1 on success.
    virtual int Copy(WyObject** destination, const char* name, int flags);
    // Slot 3.
    virtual int CopyUnnamed(WyObject** destination, int flags) { return Copy(destination, nullptr, flags); }
    // Slot 4.
    virtual ~WyObject();

    void SetName(const char* name);
    const char* Name() const { return name; }
    bool IsOfClass(uint32_t id) const { return (classId & id) == id; }

    void* qzObject = nullptr;
    uint32_t classId = WYCLASS_OBJECT;
    int32_t index = 0;
    char* name = nullptr;
    int32_t refCount = 1;
    void* appData = nullptr;
    // Set while the object is being destroyed: references dropped by its own
    // destructors must not destroy it a second time.
    bool dying = false;

protected:
    // The start of every class's Copy: checks the destination and creates it
    // (through make) when it is empty and this object is of exactly ownClass.
    // False when the copy cannot go on.
    template <typename Make>
    bool PrepareCopy(WyObject** destination, const char* name, uint32_t ownClass, Make make) {
        if (!destination) return false;
        if (!*destination) {
            if (classId != ownClass) return false;
            *destination = make(name);
            if (!*destination) return false;
        }
        // Never copy into an object of an unrelated class.
        return (*destination)->IsOfClass(ownClass);
    }
};

// A named function and its argument, owned by a mesh, a moveable or a device.
struct WyCallbackRecord {
    WyCallbackRecord(const char* name, void* function, void* argument);
    virtual ~WyCallbackRecord();
    WyCallbackRecord(const WyCallbackRecord&) = delete;
    WyCallbackRecord& operator=(const WyCallbackRecord&) = delete;

    char* name = nullptr;
    void* function = nullptr;
    void* argument = nullptr;
};

// Deletes every record of a WyArray of callback records and empties it.
void DeleteCallbackRecords(WyArray* list);

// A doubly linked list of registry indices with a cursor. Each node holds a
// reference on its object; an object destroyed while listed reads back as
// null. The registry does not hand out a slot while a list names it.
class WyObjectList {
public:
    WyObjectList();
    ~WyObjectList();
    WyObjectList(const WyObjectList&) = delete;
    WyObjectList& operator=(const WyObjectList&) = delete;

    void AddFront(WyObject* object);
    void AddRear(WyObject* object);
    void Reset();
    void Next();
    void Previous();
    int EndOfList() const { return cursor_ == nullptr; }
    int IsEmpty() const { return count_ == 0; }
    int GetCount() const { return count_; }
    int GetPosition() const { return Position(); }
    WyObject* GetData() const;
    int32_t GetIndex() const;
    int Find(WyObject* object);
    int Seek(int position);
    int FindByName(const char* name, WyObject* after);
    WyObject* PtrFind(WyObject* object);
    WyObject* GetAt(int position) const;
    // Calls `visit` with each listed object still alive, head to tail, in one
    // walk that leaves the cursor where it is. The objects visited are those
    // listed when the walk began, unless a visit changes this list and walks
    // it again: the rest of the walk then follows the new list.
    void ForEach(void (*visit)(WyObject* object, void* context), void* context) const;
    WyObject* FindObjectByName(const char* name, WyObject* after);
    void RemoveHead();
    void RemoveTail();
    void RemoveCurrent();
    int Remove(WyObject* object);
    // The same, for a caller that has just read the object's registry slot
    // (0 for a pointer that is not a live object): no second lookup.
    int Remove(WyObject* object, int32_t liveIndex);
    void Clear();
    // Frees every node without releasing any object (when the registry goes
    // away with the library).
    void Abandon();

private:
    struct Node {
        Node* prev;
        Node* next;
        int32_t index;
    };
    Node* NewNode(WyObject* object);
    void FreeNode(Node* node, bool release);
    // Takes `node` out of the chain and frees it, releasing its object.
    void Unlink(Node* node);
    // The cursor's position, counted again when a removal left it unknown.
    int Position() const;
    // First: a moveable's update reads the count of its children alone, and
    // the moveable keeps its list right after its matrices.
    int count_ = 0;
    // -1 off the list; kPositionUnknown after a removal without a walk took
    // a node whose place against the cursor's was not known.
    static constexpr int kPositionUnknown = -2;
    mutable int position_ = -1;
    Node* cursor_ = nullptr;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    // The index of the nodes per registry slot (with, while there is one,
    // that node), kept once the list is long enough that a walk for
    // membership costs more (made at the first question after that), so
    // that removing an object costs no walk either; gone with the last node.
    struct Index;
    static constexpr int kIndexedFrom = 32;
    std::unique_ptr<Index> index_;
    bool Indexed();
    // `node` now names its slot (change 1) or no longer does (change -1).
    void Count(Node* node, int change);
    // The listed indices head to tail, rebuilt after the list changed:
    // ForEach reads this array rather than chasing the scattered nodes.
    mutable std::vector<int32_t> order_;
    mutable bool orderStale_ = true;
    const std::vector<int32_t>& Order() const;
    // The nodes' memory: the first two inside the list (most lists, the
    // scenes an object belongs to or a moveable's children, hold one or
    // two, so that an object joining and leaving a scene makes no call to
    // the heap for its membership), the others carved from chunks that go
    // back with the last node (docs/benchmarks.md, "Keeping memory").
    sys::BlockPoolWithRoom<Node, 2> nodes_;
};

namespace wy3d {

struct RegistryEntry {
    WyObject* object = nullptr;
    // The scenes the object belongs to, in the order it joined them: the
    // first one's slot here (0: none), the others in `memberships`, so that
    // leaving the one scene most objects belong to reads no list. Held as a
    // list node holds its object: a reference on the scene and on its slot.
    // `memberships` is empty while the first one is 0.
    int32_t firstScene = 0;
    WyObjectList* memberships = nullptr;
    uint8_t marks = 0;
    // Number of list nodes naming this slot; the slot is not reused while
    // any does.
    int32_t listRefs = 0;
};

// Slots by address in one array (open addressing, linear probing): asking
// about a pointer reads one or two neighbouring cells, where a node-based
// map divides and follows a node.
class AddressTable {
public:
    // The slot of the address, 0 when it is not in the table.
    int32_t Find(const void* address) const;
    void Insert(const void* address, int32_t slot);
    void Erase(const void* address);

private:
    struct Cell {
        const void* address = nullptr;  // null: empty
        int32_t slot = 0;
    };
    static constexpr size_t kFirstSize = 1024;
    size_t Home(const void* address) const;
    void Grow();
    std::vector<Cell> cells_;
    size_t count_ = 0;
};

class ObjectRegistry {
public:
    ObjectRegistry();
    ~ObjectRegistry();

    int32_t Add(WyObject* object);
    void Remove(WyObject* object);
    WyObject* GetObject(int32_t index) const;
    // Asks for the cache line of the slot (a hint: no effect on any state).
    void PrefetchSlot(int32_t index) const {
        if (index >= 0 && index <= highest_) __builtin_prefetch(&entries_[static_cast<size_t>(index)]);
    }
    int IsObjectSafe(const void* pointer) const { return LiveIndex(pointer) != 0; }
    // The slot of a live object, 0 for any other pointer (never read).
    int32_t LiveIndex(const void* pointer) const;
    WyObject* GetObjectByName(const char* name) const;
    int RegisterScene(WyScene* scene);
    int UnregisterScene(WyScene* scene);
    int AddMembership(WyObject* object, WyScene* scene);
    int RemoveMembership(WyObject* object, WyScene* scene);
    // The same, for a scene taking out an object whose slot it has just read
    // (LiveIndex, 0 for a pointer that is not a live object): neither
    // address is looked up again.
    int RemoveMembership(int32_t objectIndex, WyScene* scene);
    int IsMember(WyScene* scene, WyObject* object) const;
    void AddToRootLists(WyMoveable* moveable);
    void RemoveFromRootLists(WyMoveable* moveable);
    void ClearMarks();
    void MarkList(const WyObjectList& list);
    void SetVisited(WyObject* object);
    int IsVisited(WyObject* object) const;
    int IsMarked(WyObject* object) const;
    int DeleteObject(WyObject* object);
    int DeleteAll(int flag);
    int ClearAll();
    int FreeAllVideoMemory();

    void RefIndex(int32_t index);
    void UnrefIndex(int32_t index);

    int LiveCount() const { return liveCount_; }
    int HighestIndex() const { return highest_; }
    int Capacity() const { return static_cast<int>(entries_.size()); }
    const std::vector<WyScene*>& Scenes() const { return scenes_; }

    int fullScreen = 0;
    // The device that holds the full screen while it is on.
    const void* fullScreenDevice = nullptr;

private:
    RegistryEntry* EntryOf(const WyObject* object);
    // The scene joined first: a reference on it and on its slot.
    void HoldFirstScene(RegistryEntry& e, WyScene* scene);
    // Lets go of the scene joined first; the next one, if any, takes its
    // place. `e` may move when the scene goes with its last reference.
    void DropFirstScene(int32_t objectIndex);
    // Calls `visit` with each scene the object belongs to, in the order
    // joined (null for a scene destroyed while still joined).
    template <class Visit>
    void ForEachMembership(const RegistryEntry& e, Visit visit) const;
    const RegistryEntry* EntryOf(const WyObject* object) const;
    int liveCount_ = 0;
    std::vector<RegistryEntry> entries_;
    int highest_ = 0;
    // No free slot lies below this one, so that adding objects one after
    // another does not search the whole table each time.
    int32_t firstFree_ = 1;
    void SlotFreed(int32_t index) { firstFree_ = std::min(firstFree_, index); }
    std::vector<WyScene*> scenes_;
    // The live objects' slots by address, so that checking a pointer does
    // not walk the table.
    AddressTable live_;
};

ObjectRegistry& Registry();

// Registered and of the class (AND test).
int IsObjectOfClass(const void* pointer, uint32_t classId);

// Destroys an object at once, whatever its reference count.
void Destroy(WyObject* object);

int IsChildClassOf(uint32_t classId, uint32_t parent);
uint32_t GetParentClassID(uint32_t classId);
// A WyObject, or for WYCLASS_CALLBACK a WyCallbackRecord; null for any other id.
void* CreateObject(uint32_t classId, const char* name);

}  // namespace wy3d
