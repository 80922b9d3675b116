// UI objects and the object manager's two id tables.
#include "uikit/UIKObject.h"
#include "uikit/UIKResult.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Hands each CUIKObject an integer id and finds it again by id or name. An object registers itself
// in its constructor and takes itself out in its destructor, in one of two tables. The tables
// store bare pointers in chunks that are allocated on first use and given back when their objects
// are gone. Objects still registered when the manager goes are deleted with it.
CUIKObjectManager TheObjectManager;

namespace {

// Gives null both for a null text and when memory runs out, so a failed copy looks like no name.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Writes the lowest byte first whatever the machine's own order: 0x11223344 becomes 44 33 22 11.
void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// ---------------------------------------------------------------- CUIKObject

CUIKObject::CUIKObject(const char* name, int graphNodeTable) : name_(CopyText(name)) {
    // The object is not fully built yet. Derived constructors have still to run, so nothing may be
    // called on it through the table before they finish.
    id_ = graphNodeTable ? TheObjectManager.RegisterGraphNode(this) : TheObjectManager.RegisterObject(this);
}

CUIKObject::CUIKObject(int graphNodeTable) : CUIKObject(nullptr, graphNodeTable) {}

CUIKObject::~CUIKObject() {
    delete[] name_;
    name_ = nullptr;
    // The table picked at construction is not remembered; the class id decides here. An object in
    // the graph node table must therefore carry UIK_GRAPHNODE_CLASS by now.
    if (classId_ == UIK_GRAPHNODE_CLASS)
        TheObjectManager.UnregisterGraphNode(this);
    else
        TheObjectManager.UnregisterObject(this);
}

// Returns the references left. At 0 the object has deleted itself, so it must come from new and
// not be touched again.
int CUIKObject::Release() {
    if (--refCount_ == 0) {
        delete this;
        return 0;
    }
    return refCount_;
}

// Returns the count before the increase, unlike Release: going from 1 to 2 gives 1.
int CUIKObject::AddRef() { return refCount_++; }

// The old name is freed first, so the argument must not be this object's own name.
void CUIKObject::SetName(const char* name) {
    delete[] name_;
    name_ = CopyText(name);
}

const char* CUIKObject::GetName() { return name_; }

// The copy is a new registration with an id of its own; just the name and class id carry over.
CUIKObject* CUIKObject::Clone() {
    CUIKObject* copy = new (std::nothrow) CUIKObject(name_);
    if (copy) copy->classId_ = classId_;
    return copy;
}

// With a null buffer only the size is returned, so a caller can ask first and allocate after. The
// layout is class id, id, name length with its zero, then the name. For "Main" the length is 5 and
// the total 17.
int CUIKObject::SaveToBuffer(void* buffer) {
    std::uint32_t n = name_ ? static_cast<std::uint32_t>(std::strlen(name_) + 1) : 0;
    if (buffer) {
        auto* p = static_cast<unsigned char*>(buffer);
        Put32(p, classId_);
        Put32(p + 4, static_cast<std::uint32_t>(id_));
        Put32(p + 8, n);
        if (n) std::memcpy(p + 12, name_, n);
    }
    return static_cast<int>(12 + n);
}

int CUIKObject::Load(int size, const void* buffer) {
    // Also keeps the subtraction of 12 below from wrapping round.
    if (size < 12) return -8;
    if (!buffer) return UIKResult::NothingDone;
    auto* p = static_cast<const unsigned char*>(buffer);
    std::uint32_t n = Get32(p + 8);
    // An image without a name leaves the present name as it is. The class id and id in the image
    // are not applied.
    if (n == 0) return 0;
    // The name must lie inside the image and end there in its zero.
    if (n > static_cast<std::uint32_t>(size) - 12 || p[12 + n - 1] != 0) return -8;
    SetName(reinterpret_cast<const char*>(p + 12));
    return 0;
}

// ---------------------------------------------------------------- the tables

namespace {

// Counts the chunk pointers needed for ids 0 to capacity - 1. With 4 chunk bits, a capacity of 16
// needs one and 17 needs two.
std::size_t ChunkSlots(int capacity, int chunkBits) {
    return static_cast<std::size_t>(((capacity - 1) >> chunkBits) + 1);
}

}  // namespace

// Frees the table's own storage, not the objects in it; DestroyAll has to come first if they are
// to go too.
void CUIKObjectManager::Table::FreeAll() {
    if (chunks) {
        for (std::size_t k = 0, n = ChunkSlots(capacity, kChunkBits); k < n; ++k) std::free(chunks[k]);
        std::free(chunks);
        chunks = nullptr;
    }
    while (spareCount > 0) std::free(spares[--spareCount]);
}

void CUIKObjectManager::Table::Reset() {
    FreeAll();
    chunks = static_cast<Chunk**>(std::calloc(ChunkSlots(kInitialCapacity, kChunkBits), sizeof(Chunk*)));
    if (!chunks) throw std::bad_alloc();
    // Register counts up before it uses the number, so the first id after a reset is 1.
    count = 0;
    capacity = kInitialCapacity;
    ++losses;
}

// Sets or clears one entry; id must be below capacity. Clearing an entry in a chunk that does not
// exist needs no work.
void CUIKObjectManager::Table::Put(int id, CUIKObject* object) {
    Chunk*& c = chunks[id >> kChunkBits];
    if (!c) {
        if (!object) return;
        // A kept chunk is all null already: its objects are gone.
        c = spareCount > 0 ? spares[--spareCount] : static_cast<Chunk*>(std::calloc(1, sizeof(Chunk)));
        if (!c) throw std::bad_alloc();
    }
    CUIKObject*& entry = c->entries[id & (kChunk - 1)];
    // Keeps the number of used entries: filling an empty one adds 1, clearing a used one takes 1
    // off, replacing leaves it alone.
    c->live += (object != nullptr) - (entry != nullptr);
    entry = object;
}

void CUIKObjectManager::Table::ReleaseIfDone(int id) {
    const int k = id >> kChunkBits;
    Chunk* c = chunks[k];
    // The chunk that still hands out ids stays.
    if (!c || c->live != 0 || ((k + 1) << kChunkBits) - 1 > count) return;
    chunks[k] = nullptr;
    if (spareCount < kSpares)
        spares[spareCount++] = c;
    else
        std::free(c);
}

// Ids are handed out in rising order and gaps are not filled, so an old id does not soon turn up
// on another object.
int CUIKObjectManager::Table::Register(CUIKObject* object) {
    if (!chunks) Reset();
    int id = ++count;
    if (id >= capacity) {
        // Doubling keeps registration amortised constant; ids stay unique.
        int grown = capacity * 2;
        while (grown <= id) grown *= 2;
        const std::size_t held = ChunkSlots(capacity, kChunkBits), wanted = ChunkSlots(grown, kChunkBits);
        if (wanted > held) {
            auto** bigger = static_cast<Chunk**>(std::realloc(chunks, sizeof(Chunk*) * wanted));
            // realloc leaves the old block alone when it fails, so chunks is not overwritten until
            // the result is known to be good.
            if (!bigger) throw std::bad_alloc();
            // realloc does not clear the added part, and a null slot is what marks a missing
            // chunk.
            std::memset(bigger + held, 0, sizeof(Chunk*) * (wanted - held));
            chunks = bigger;
        }
        capacity = grown;
    }
    // The first id of a chunk: the chunk before hands out no more, and when
    // its objects are gone this one takes its place.
    if ((id & (kChunk - 1)) == 0) ReleaseIfDone(id - 1);
    Put(id, object);
    return id;
}

void CUIKObjectManager::Table::Unregister(CUIKObject* object) {
    if (!object || !chunks) return;
    int id = object->GetID();
    // The entry is cleared only if it still holds this very object, so another object under the
    // same id is left alone.
    if (id >= 0 && id < capacity && At(id) == object) {
        Put(id, nullptr);
        ++losses;
        ReleaseIfDone(id);
    }
}

// Walks the ids upwards, so among equal names the lowest id wins. Objects without a name are
// passed over.
CUIKObject* CUIKObjectManager::Table::FindByName(const char* name) const {
    if (!name || !chunks) return nullptr;
    for (int id = 1; id <= count; ++id) {
        if (!chunks[id >> kChunkBits]) {
            // Jumps to the last id of the empty chunk, and the loop's own step enters the next.
            // With 16 ids to a chunk, 16 becomes 31 and then 32.
            id |= kChunk - 1;  // none in this chunk
            continue;
        }
        CUIKObject* o = At(id);
        if (!o) continue;
        const char* n = o->GetName();
        if (n && std::strcmp(n, name) == 0) return o;
    }
    return nullptr;
}

// Finds the lowest unused id, or count + 1 when there is no gap. Nothing is reserved.
int CUIKObjectManager::Table::FirstFree() const {
    for (int id = 1; id <= count; ++id)
        if (!chunks || !At(id)) return id;
    return count + 1;
}

// Moves an object to another id and returns 1. It returns 0 and changes nothing if the id is
// taken, even by the object itself, or lies outside the present capacity, which is not grown here.
int CUIKObjectManager::Table::Change(CUIKObject* object, int id) {
    if (!object || !chunks || id < 1 || id >= capacity || At(id)) return 0;
    int old = object->GetID();
    const bool held = old >= 0 && old < capacity && At(old) == object;
    if (held) Put(old, nullptr);
    if (old == count) --count;
    ++losses;
    Put(id, object);
    // Keeps Register from handing out the same id again. With count 10, moving object 10 to id 20
    // makes count 9 and then 20, so the next object gets 21.
    if (id > count) count = id;
    object->SetID(id);
    // Left until the end because the test inside reads count, which has only now settled.
    if (held) ReleaseIfDone(old);
    return 1;
}

void CUIKObjectManager::Table::DestroyAll() {
    if (!chunks) return;
    // A destroyed object clears its own entry and may destroy others, so the
    // entries are read again at every step.
    for (int id = 0; id <= count && id < capacity; ++id)
        if (CUIKObject* o = At(id)) {
            // Deletes whatever the reference count says.
            delete o;
            if (At(id) == o) Put(id, nullptr);
        }
}

// ---------------------------------------------------------------- CUIKObjectManager

CUIKObjectManager::CUIKObjectManager() {
    first_.Reset();
    second_.Reset();
}

CUIKObjectManager::~CUIKObjectManager() {
    // Both tables are emptied before either is freed, because each destructor looks up its own
    // entry and may take other objects with it. After FreeAll the null chunks make a late
    // Unregister return at once.
    first_.DestroyAll();
    second_.DestroyAll();
    first_.FreeAll();
    second_.FreeAll();
    first_.count = second_.count = 0;
    first_.capacity = second_.capacity = 0;
}

int CUIKObjectManager::ClearFirstTable() {
    // The objects have to go first, since Reset only drops the storage. Ids then start from 1
    // again.
    first_.DestroyAll();
    first_.Reset();
    return 0;
}

void CUIKObjectManager::ClearSecondTable() {
    second_.DestroyAll();
    second_.Reset();
}

// ---------------------------------------------------------------- derivation

namespace {

// Both ends are included, so a single class has first equal to last.
struct Range {
    std::uint32_t first, last;
};
// Entries not filled in are zero, and the lookup skips a range whose first is 0.
struct Derivation {
    std::uint32_t base;
    Range ranges[24];
};

constexpr std::uint32_t C(std::uint32_t n) { return 0xC0000000u + n; }

// The fixed table: the class ids that count as derived from each base.
const Derivation kDerivations[] = {
    {C(0x06),
     {{C(0x18), C(0x19)},
      {C(0x20), C(0x25)},
      {C(0x71), C(0x71)},
      {C(0x73), C(0x73)},
      {C(0x75), C(0x75)},
      {C(0x77), C(0x77)},
      {C(0x81), C(0x81)},
      {C(0x83), C(0x83)},
      {C(0x85), C(0x85)},
      {C(0x87), C(0x87)},
      {C(0x89), C(0x89)},
      {C(0x92), C(0x92)},
      {C(0x96), C(0x96)},
      {C(0xA0), C(0xA0)},
      {C(0xA2), C(0xA2)},
      {C(0x102), C(0x102)},
      {C(0x104), C(0x104)},
      {C(0x10E), C(0x10E)}}},
    {C(0x07),
     {{C(0x26), C(0x29)},
      {C(0x30), C(0x39)},
      {C(0x40), C(0x40)},
      {C(0x72), C(0x72)},
      {C(0x74), C(0x74)},
      {C(0x76), C(0x76)},
      {C(0x78), C(0x78)},
      {C(0x80), C(0x80)},
      {C(0x82), C(0x82)},
      {C(0x86), C(0x86)},
      {C(0x88), C(0x88)},
      {C(0x8A), C(0x8A)},
      {C(0x93), C(0x93)},
      {C(0x97), C(0x97)},
      {C(0xA1), C(0xA1)},
      {C(0xA3), C(0xA3)},
      {C(0x103), C(0x103)},
      {C(0x105), C(0x105)},
      {C(0x10F), C(0x10F)}}},
    {C(0x24),
     {{C(0x23), C(0x23)},
      {C(0x25), C(0x25)},
      {C(0x71), C(0x71)},
      {C(0x73), C(0x73)},
      {C(0x75), C(0x75)},
      {C(0x77), C(0x77)},
      {C(0x85), C(0x85)},
      {C(0x87), C(0x87)},
      {C(0x89), C(0x89)},
      {C(0x92), C(0x92)},
      {C(0x96), C(0x96)},
      {C(0xA0), C(0xA0)},
      {C(0x102), C(0x102)},
      {C(0x104), C(0x104)},
      {C(0x10E), C(0x10E)}}},
    {C(0x29),
     {{C(0x32), C(0x39)},
      {C(0x40), C(0x40)},
      {C(0x72), C(0x72)},
      {C(0x74), C(0x74)},
      {C(0x76), C(0x76)},
      {C(0x78), C(0x78)},
      {C(0x86), C(0x86)},
      {C(0x88), C(0x88)},
      {C(0x8A), C(0x8A)},
      {C(0x93), C(0x93)},
      {C(0x97), C(0x97)},
      {C(0xA1), C(0xA1)},
      {C(0x103), C(0x103)},
      {C(0x105), C(0x105)},
      {C(0x10F), C(0x10F)}}},
    {C(0x49), {{C(0x56), C(0x56)}}},
    {C(0x84), {{C(0x58), C(0x59)}, {C(0x60), C(0x69)}}},
};

}  // namespace

// Class 0 derives from nothing, not even itself. Other classes match themselves and
// UIK_CLASS_OBJECT; the rest is decided by the table.
int IsUIClassDerivedFrom(std::uint32_t classId, std::uint32_t baseId) {
    if (classId == 0) return 0;
    if (classId == baseId || baseId == UIK_CLASS_OBJECT) return 1;
    for (const Derivation& d : kDerivations) {
        // Only the row of the base asked for is read, and rows are not chained, so each must list
        // its indirect descendants too. For base C(0x07), class C(0x33) lies in 0x30 to 0x39 and
        // gives 1, while C(0x2A) falls between two ranges and gives 0.
        if (d.base != baseId) continue;
        for (const Range& r : d.ranges)
            if (r.first && classId >= r.first && classId <= r.last) return 1;
        return 0;
    }
    return 0;
}

int IsUIObjectOfClass(CUIKObject* object, std::uint32_t classId) {
    // A null object belongs to no class.
    return object ? IsUIClassDerivedFrom(object->GetClassID(), classId) : 0;
}

CUIKObject* GetUIObjectByID(int id) { return TheObjectManager.GetObject(id); }
