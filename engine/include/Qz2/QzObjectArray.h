// Containers of object ids: QzObjectArray, a doubly linked id list with a
// cursor, and QzVirtualArray, a compact growable id vector. Both hold ids,
// never pointers: an id whose object died resolves to no object.
#pragma once

#include <cstdint>
#include <memory>

#include "Qz2/QzTypes.h"
#include "sys/blockpool.h"

// Comparison of sort operations: negative when `a` comes before `b`.
using QzObjectCompare = int (*)(QzObject* a, QzObject* b);

class QzObjectArray {
public:
    QzObjectArray();
    // Copies the elements of `other` whose objects still exist.
    explicit QzObjectArray(QzObjectArray* other);
    ~QzObjectArray();
    QzObjectArray(const QzObjectArray&) = delete;
    QzObjectArray& operator=(const QzObjectArray&) = delete;

    void Reset();
    void Next();
    void Previous();
    bool EndOfList() const { return current_ == nullptr; }
    bool ListEmpty() const { return count_ == 0; }
    int GetCount() const { return count_; }
    // Drawn from a process-wide sequence when the array is made and at every
    // change of its ids or their order: while it reads the same, the array
    // holds the same ids in the same order, which a caller then knows
    // without walking it.
    std::uint64_t GetChangeStamp() const { return changeStamp_; }
    int GetCurrentPos() const { return Position(); }
    QzObject* GetData() const;
    QZ_ID GetDataId() const;
    // Asks for the node under the cursor (the first one while the cursor is
    // off the list), which the next read by position reads first, without
    // waiting for it.
    void PrefetchCursor() const { __builtin_prefetch(current_ ? current_ : first_); }
    QZ_ID SetDataId(QZ_ID id);
    QZ_ID SetData(QzObject* object);

    bool PositionSeek(int index);
    QzObject* Seek(int index);
    bool PtrSeek(QzObject* object);
    bool IDSeek(QZ_ID id);
    bool NameSeek(const char* name);
    QzObject* PtrFind(QzObject* object);
    QzObject* IDFind(QZ_ID id);
    QzObject* NameFind(const char* name);
    QzObject* PositionFind(int index);
    int GetPosition(QzObject* object);
    int GetPosition(QZ_ID id);

    void InsertFront(QzObject* object);
    void InsertFront(QZ_ID id);
    void InsertRear(QzObject* object);
    void InsertRear(QZ_ID id);
    void InsertFrontNoCheck(QZ_ID id);
    void InsertRearNoCheck(QZ_ID id);
    void InsertAt(QzObject* object);
    void InsertAt(QZ_ID id);
    int AddIfNotHere(QzObject* object);
    int AddIfNotHere(QZ_ID id);
    void InsertSorted(QzObject* object, QzObjectCompare compare);
    void InsertSorted(QZ_ID id, QzObjectCompare compare);
    int AddIfNotHereSorted(QzObject* object, QzObjectCompare compare);
    int AddIfNotHereSorted(QZ_ID id, QzObjectCompare compare);
    int Append(QzObjectArray* other);

    QzObject* RemoveFront();
    QzObject* RemoveRear();
    QzObject* RemoveAt();
    int Remove(QzObject* object);
    // As Remove(object), for an object the caller has just read (hence not
    // a dangling pointer): its own id, checked against the object table,
    // stands for the lookup by address.
    int RemoveReadable(QzObject* object);
    int Remove(QZ_ID id);
    void Clear();
    void Check();
    // Check, then also drops `except` and every object not of class `cid`
    // (nor derived from it): lists read from a file hold what they hold.
    void KeepOnly(QZ_CLASSID cid, QZ_ID except = 0);

    void SwapCurrentWithNext();
    void SwapCurrentWithPrevious();
    void Sort(QzObjectCompare compare);
    // The ids in the array, and every id entering it from now on, are noted
    // as held by the object `holder` (0: by none from now on), whose class
    // acts on deletions by holding.
    void HeldBy(QZ_ID holder);

private:
    struct Node {
        Node* previous;
        Node* next;
        QZ_ID id;
    };
    void LinkFront(QZ_ID id);
    void LinkRear(QZ_ID id);
    void LinkBefore(Node* at, QZ_ID id);
    void Unlink(Node* node);
    int IndexOf(const Node* node) const;
    // Removes the node a seek just found (found: whether it did) and puts the
    // cursor back where it was before the seek.
    int RemoveSought(bool found, Node* keptNode, int keptPosition);
    // Makes the index when the array is long enough; whether there is one.
    bool Indexed();
    // `node` now holds `id` (change 1) or no longer does (change -1).
    void Count(QZ_ID id, int change, Node* node);
    // `node` holds `id` after ids were exchanged between nodes.
    void Moved(QZ_ID id, Node* node);
    // The one node holding `id` when the index knows it, else null.
    Node* IndexedNode(QZ_ID id);
    // Removes `node`, found without a walk: the cursor stays on its node.
    int RemoveNode(Node* node);
    // Remove(object) once the object's live id is known (0: not live).
    int RemoveLive(QzObject* object, QZ_ID live);
    // The cursor's position, counted again when a removal left it unknown.
    int Position() const;

    // Per id, the number of entries and, while there is one, its node; kept
    // once the array is long enough that walking it for membership costs
    // more (made at the first question after that), so that filling a long
    // array with AddIfNotHere stays linear and removing a value costs no
    // walk. Open-addressed (sys/nodeindex.h): changing an entry costs
    // no call to the heap.
    struct Index;
    static constexpr int kIndexedFrom = 32;
    std::unique_ptr<Index> held_;
    // Whether the index counts `id`: asked only once Indexed() said yes.
    bool Holds(QZ_ID id) const;

    // The node PositionFind found last and its position, forgotten at any
    // change of the nodes.
    Node* found_ = nullptr;
    int foundPosition_ = -1;
    void Changed();
    // A new change stamp: the ids or their order changed.
    void Restamp();
    std::uint64_t changeStamp_;

    Node* current_ = nullptr;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int count_ = 0;
    // -1 off the list; kPositionUnknown after a removal without a walk took
    // a node whose place against the cursor's was not known.
    static constexpr int kPositionUnknown = -2;
    mutable int position_ = -1;
    QZ_ID holder_ = 0;

    // The nodes' memory: the first two inside the array (most arrays hold
    // one or two ids, often for as long as one notification), the others
    // carved from chunks; the last node out takes the chunks back to the
    // heap (docs/benchmarks.md, "Keeping memory").
    sys::BlockPoolWithRoom<Node, 2> nodes_;
};

QzObjectArray* CreateQzObjectArray();
void DeleteQzObjectArray(QzObjectArray* array);

// The text thrown when a QzVirtualArray block cannot be allocated.
extern const char* const kQzVirtualArrayLowMemory;

class QzVirtualArray {
public:
    explicit QzVirtualArray(int capacity = 0);
    virtual ~QzVirtualArray();
    QzVirtualArray(const QzVirtualArray&) = delete;
    QzVirtualArray& operator=(const QzVirtualArray&) = delete;

    int Append(QzObject* object);
    void AppendId(QZ_ID id);
    void Insert(int index, QzObject* object);
    void SetAt(int index, QzObject* object);
    QZ_ID GetId(int index) const;
    int Find(QZ_ID id) const;
    void Remove(QZ_ID id);
    void RemoveAt(int index);
    void Check();
    void Clear(bool freeMemory);
    int Reserve(int capacity);
    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    // As QzObjectArray::HeldBy: ids entering through the operations above
    // (not written into `data` directly) are noted as held by `holder`.
    void HeldBy(QZ_ID holder);

    // Read directly by callers, as the engine's other parts do.
    QZ_ID* data = nullptr;
    int count = 0;
    int capacity = 0;

private:
    void Grow();
    void CompressSize();
    QZ_ID holder_ = 0;
};
