// The attribute set of behavioral objects (an 8-ary radix tree over the
// attribute type), the object attribute operations and the attribute blocks
// of file and state chunks.
#include "Qz2/QzAttributeSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"

// Maps non-negative attribute types to parameter ids in a compact radix tree, and builds on it the
// attributes of each behavioral object and their chunk blocks. A table keyed by object id holds
// one tree per object, and the object operations reach their tree through GetSet. Setting and
// removing also notify the attribute manager and create or destroy the parameter objects whose ids
// the tree holds. The save functions write the ids and types as parallel sequences matched by
// position. The load functions read them back in the same order, and also accept an older block
// that describes each attribute in full.
QzGUID QzReplaceOlderAttributeGuid(QzGUID guid);

// ---------------------------------------------------------------- the tree

namespace {
// The whole key is kept beside the value because the digits of the path cover only 30 bits;
// lookups compare it at the leaf before they trust a match.
struct Pair {
    std::int32_t key;
    QZ_ID value;
};
}  // namespace

// The slots hold exactly the used entries: children for internal nodes,
// pairs for leaves.
struct AttributeSet::Node {
    // Bits 0 to 3 count the used slots (0 to 8), bits 4 to 7 hold the level, and bits 8 to 31 hold
    // eight 3-bit slot numbers, one per digit. A digit is absent when its slot number is not below
    // the used count.
    std::uint32_t header;
    std::vector<Node*> children;
    std::vector<Pair> pairs;
};

namespace {
using Node = AttributeSet::Node;
// Levels 0 to 9 consume three key bits each, so the tree can tell apart 30 bits, and Set refuses
// keys from 1 << 30 up.
constexpr int kHighestLevel = 9;

int Used(const Node* n) { return static_cast<int>(n->header & 0xF); }
int Level(const Node* n) { return static_cast<int>((n->header >> 4) & 0xF); }
int SlotOf(const Node* n, int digit) { return static_cast<int>((n->header >> (8 + 3 * digit)) & 7); }
// Clears the three bits of this digit before writing them, so the other seven slot numbers, the
// level and the used count stay as they are.
void SetSlotOf(Node* n, int digit, int slot) {
    const int shift = 8 + 3 * digit;
    n->header = (n->header & ~(7u << shift)) | (static_cast<std::uint32_t>(slot) << shift);
}
void SetUsed(Node* n, int used) { n->header = (n->header & ~0xFu) | static_cast<std::uint32_t>(used); }
// The octal digit of the key that selects the branch at a level. Key 75 is 1*64 + 1*8 + 3, so its
// digits are 1 at level 2, 1 at level 1 and 3 at level 0.
int Digit(int key, int level) { return (key >> (3 * level)) & 7; }
// Keys below 8^(level+1).
bool KeyFitsLevel(int key, int level) { return level >= kHighestLevel || key < (1 << (3 * (level + 1))); }
// An absent digit carries slot 7, which is below the used count only when all eight slots are
// taken, and then slot 7 really belongs to a digit. No separate presence mask is needed.
bool Present(const Node* n, int digit) { return SlotOf(n, digit) < Used(n); }
Node* const* Children(const Node* n) { return n->children.data(); }
const Pair* Pairs(const Node* n) { return n->pairs.data(); }
Pair* Pairs(Node* n) { return n->pairs.data(); }

// Starts with no used slots and slot number 7 for all eight digits, which marks them absent. Gives
// null when memory runs out, so callers must check.
Node* NewNode(int level) {
    auto* n = new (std::nothrow) Node;
    if (!n) return nullptr;
    n->header = (static_cast<std::uint32_t>(level) << 4) | 0xFFFFFF00u;
    return n;
}

// Frees the whole subtree, so a child that must outlive its parent has to be detached first.
void FreeNode(Node* n) {
    if (!n) return;
    for (Node* child : n->children) FreeNode(child);
    delete n;
}

// Appends a slot for `digit` holding `child` (internal nodes) or `pair`
// (leaves); false when memory runs out.
bool AppendSlot(Node* n, int digit, Node* child, Pair pair = {}) {
    try {
        if (Level(n) > 0)
            n->children.push_back(child);
        else
            n->pairs.push_back(pair);
    } catch (const std::bad_alloc&) {
        // The push is the only step that can throw and it leaves the vector as it was; the header
        // is still untouched here, so a failed append does not change the node.
        return false;
    }
    // The slot number must be taken before the count grows: with three slots in use the new entry
    // sits at index 3, and only then does the count become 4.
    SetSlotOf(n, digit, Used(n));
    SetUsed(n, Used(n) + 1);
    return true;
}

// Closes the gap in the vector and renumbers the digits behind it. With digits 5, 2 and 6 in slots
// 0, 1 and 2, removing digit 2 moves digit 6 to slot 1 and marks digit 2 absent. The digit must be
// present, and a child node is not freed here.
void RemoveSlot(Node* n, int digit) {
    const int slot = SlotOf(n, digit);
    const int used = Used(n);
    if (Level(n) > 0)
        n->children.erase(n->children.begin() + slot);
    else
        n->pairs.erase(n->pairs.begin() + slot);
    for (int d = 0; d < 8; ++d) {
        int s = SlotOf(n, d);
        // The test against the used count leaves absent digits at 7; lowering those too would soon
        // make them look present.
        if (s < used && s > slot) SetSlotOf(n, d, s - 1);
    }
    SetSlotOf(n, digit, 7);
    SetUsed(n, used - 1);
    if (used - 1 == 0) {
        // Swapping with an empty vector gives the storage back, which clear() would not do.
        std::vector<Node*>().swap(n->children);
        std::vector<Pair>().swap(n->pairs);
        n->header |= 0xFFFFFF00u;
    }
}

// 1 when removed; the value goes through `value`.
int RemoveFrom(Node* n, int key, QZ_ID* value, std::int32_t& count) {
    const int digit = Digit(key, Level(n));
    if (!Present(n, digit)) return 0;
    const int slot = SlotOf(n, digit);
    if (Level(n) == 0) {
        // A level 9 root lets keys of 1 << 30 and above through KeyFitsLevel, and their top bit is
        // in no digit, so they can reach the leaf of a smaller key. This comparison turns them
        // away.
        if (Pairs(n)[slot].key != key) return 0;
        if (value) *value = Pairs(n)[slot].value;
        RemoveSlot(n, digit);
        --count;
        return 1;
    }
    Node* child = Children(n)[slot];
    if (!RemoveFrom(child, key, value, count)) return 0;
    if (Used(child) == 0) {
        FreeNode(child);
        RemoveSlot(n, digit);
    }
    return 1;
}

// Depth-first walk in enumeration order; stops when `visit` answers false.
template <typename Visit>
bool Walk(const Node* n, Visit& visit) {
    // Entries come in slot order, which is the order of insertion within a node and not key order.
    // Setting 9, 1 and 10 in an empty set enumerates 9, 10, 1, because 9 and 10 share a leaf.
    if (Level(n) == 0) {
        for (int i = 0; i < Used(n); ++i)
            if (!visit(Pairs(n)[i])) return false;
        return true;
    }
    for (int i = 0; i < Used(n); ++i)
        if (!Walk(Children(n)[i], visit)) return false;
    return true;
}

// Nodes store no subtree totals, so this visits the nodes of the subtree down to the leaves on
// every call.
int PairCount(const Node* n) {
    if (Level(n) == 0) return Used(n);
    int total = 0;
    for (int i = 0; i < Used(n); ++i) total += PairCount(Children(n)[i]);
    return total;
}
}  // namespace

// Answers 1 both for a new key and for an overwritten value, but only a new key raises the count.
// Negative keys, keys from 1 << 30 up and a lack of memory give 0.
int AttributeSet::Set(int key, QZ_ID value) {
    if (key < 0) return 0;
    // The lowest root level that can hold the key: 75 is not below 8 or 64 but is below 512, so it
    // needs level 2.
    int h = 0;
    while (h <= kHighestLevel && !KeyFitsLevel(key, h)) ++h;
    if (h > kHighestLevel || key >= (1 << 30)) return 0;
    if (!root_) {
        root_ = NewNode(h);
        if (!root_) return 0;
    } else if (Level(root_) < h) {
        // Every key already stored has digit 0 at the new levels.
        Node* top = NewNode(h);
        if (!top) return 0;
        // Builds the missing levels as a chain of digit 0 links apart from the tree. Going from a
        // level 0 root to key 75 makes a level 2 top and a level 1 node, and the old root then
        // hangs below the latter.
        Node* below = top;
        for (int level = h - 1; level > Level(root_); --level) {
            Node* next = NewNode(level);
            if (!next || !AppendSlot(below, 0, next)) {
                delete next;
                FreeNode(top);
                return 0;
            }
            below = next;
        }
        if (!AppendSlot(below, 0, root_)) {
            // The old root is not attached yet, so freeing the new chain leaves the stored pairs
            // intact.
            FreeNode(top);
            return 0;
        }
        // The root is replaced only once the chain is complete, so a failure on the way keeps the
        // old tree in use.
        root_ = top;
    }
    Node* n = root_;
    while (Level(n) > 0) {
        const int digit = Digit(key, Level(n));
        if (!Present(n, digit)) {
            Node* child = NewNode(Level(n) - 1);
            if (!child || !AppendSlot(n, digit, child)) {
                delete child;
                return 0;
            }
        }
        n = Children(n)[SlotOf(n, Digit(key, Level(n)))];
    }
    const int digit = Digit(key, 0);
    if (Present(n, digit)) {
        Pairs(n)[SlotOf(n, digit)].value = value;
        return 1;
    }
    if (!AppendSlot(n, digit, nullptr, Pair{key, value})) return 0;
    ++count_;
    return 1;
}

// The value is written only when something was removed, and the pointer may be null.
int AttributeSet::Remove(int key, QZ_ID* value) {
    if (key < 0 || !root_ || !KeyFitsLevel(key, Level(root_))) return 0;
    if (!RemoveFrom(root_, key, value, count_)) return 0;
    // Dropping the empty root lets the next Set choose its level afresh; as long as the set has
    // entries, removals do not lower the root.
    if (Used(root_) == 0) {
        FreeNode(root_);
        root_ = nullptr;
        count_ = 0;
    }
    return 1;
}

// The range test must come first: in a level 0 tree, key 75 would otherwise be searched for under
// digit 3 alone.
int AttributeSet::Get(int key, QZ_ID* value) const {
    if (key < 0 || !root_ || !KeyFitsLevel(key, Level(root_))) return 0;
    const Node* n = root_;
    for (;;) {
        const int digit = Digit(key, Level(n));
        if (!Present(n, digit)) return 0;
        if (Level(n) == 0) {
            const Pair& p = Pairs(n)[SlotOf(n, digit)];
            if (p.key != key) return 0;
            if (value) *value = p.value;
            return 1;
        }
        n = Children(n)[SlotOf(n, digit)];
    }
}

int AttributeSet::Has(int key) const { return Get(key, nullptr); }

// Finds the entry by its position in the ForEach order and answers its key, or -1 when the index
// is out of range. Positions after a removed entry shift down, so an index is good only until the
// set changes.
int AttributeSet::GetByIndex(int index, QZ_ID* value) const {
    if (!root_ || index < 0 || index >= count_) return -1;
    int before = 0;
    const Node* n = root_;
    while (Level(n) > 0) {
        const Node* next = nullptr;
        for (int i = 0; i < Used(n); ++i) {
            const Node* child = Children(n)[i];
            const int pairs = PairCount(child);
            // Skips whole subtrees by their pair counts. With children of 3 and 4 pairs, index 5
            // passes the first, leaves `before` at 3 and ends in the second, at pair 2 if that
            // child is a leaf.
            if (index < before + pairs) {
                next = child;
                break;
            }
            before += pairs;
        }
        if (!next) return -1;
        n = next;
    }
    const Pair& p = Pairs(n)[index - before];
    if (value) *value = p.value;
    return p.key;
}

// The callback runs while the tree is being walked, so it must not add or remove entries; code
// that needs to do so takes a copy of the pairs first.
void AttributeSet::ForEach(Callback callback, void* data) const {
    if (!root_ || !callback) return;
    int index = 0;
    auto visit = [&](const Pair& p) {
        callback(p.key, p.value, index++, data);
        return true;
    };
    Walk(root_, visit);
}

void AttributeSet::Clear() {
    FreeNode(root_);
    root_ = nullptr;
    count_ = 0;
}

int AttributeSet::GetRootLevel() const { return root_ ? Level(root_) : -1; }

// ---------------------------------------------------------------- objects

namespace {
// The object pointer is kept beside the set to tell whether the id still belongs to the same
// object; it is compared, not followed.
struct Entry {
    QzObject* object;
    AttributeSet* set;
};
std::unordered_map<QZ_ID, Entry>& Sets() {
    // The table is allocated once and not destroyed at exit, so it stays usable while other static
    // objects are torn down.
    static auto* table = new std::unordered_map<QZ_ID, Entry>();
    return *table;
}

QzAttributeManager* Manager() { return QzGetAttributeManager(); }

struct PairCopy {
    int key;
    QZ_ID value;
};
// A snapshot in enumeration order, which lets callers notify, destroy parameters or change the set
// while looping. A null set gives an empty list.
std::vector<PairCopy> Pairs(const AttributeSet* set) {
    std::vector<PairCopy> out;
    if (!set) return out;
    set->ForEach(
        [](int key, QZ_ID value, int, void* data) {
            static_cast<std::vector<PairCopy>*>(data)->push_back({key, value});
        },
        &out);
    return out;
}

// The save functions and PreSave share this filter, so the parameters passed to the file match the
// ids written in the block.
std::vector<PairCopy> SavedPairs(const AttributeSet* set) {
    std::vector<PairCopy> out;
    for (const PairCopy& p : Pairs(set))
        if (!(Manager()->GetAttributeFlags(p.key) & QZ_ATTRIBUTE_NOTSAVED)) out.push_back(p);
    return out;
}

void ReportInvalid(QzBeObject* object) {
    char text[600];
    // A longer name is cut to fit the buffer, and the text still ends with a zero.
    std::snprintf(text, sizeof text, "Load:%s :Invalid Attribute Data", object->GetName() ? object->GetName() : "");
    QzOutputToConsole(text, 1);
}

// The save functions write only identifier 17; the loaders look for it first and turn to 16 when
// it is not there.
constexpr std::uint32_t kBlockId = 17;
constexpr std::uint32_t kOlderBlockId = 16;
constexpr std::uint32_t kSaveStateAttributes = 0x10;
}  // namespace

namespace QzObjectAttributes {

// Finds the set by object id, creating an empty one only on request. The table owns the set, so
// callers must not delete it. Without `create`, null means that the object has no set.
AttributeSet* GetSet(QzBeObject* object, bool create) {
    if (!object) return nullptr;
    auto& table = Sets();
    auto it = table.find(object->GetID());
    if (it != table.end() && it->second.object != object) {
        // The id was given to another object: the old set is not its.
        delete it->second.set;
        table.erase(it);
        it = table.end();
    }
    if (it != table.end()) return it->second.set;
    if (!create) return nullptr;
    // Sets of objects that are gone are swept whenever the table has
    // doubled since the last sweep.
    static std::size_t sweepAt = 64;
    if (table.size() >= sweepAt) {
        for (auto i = table.begin(); i != table.end();) {
            // An id that no longer resolves to the recorded object marks a leftover entry. Only
            // the set is deleted here, not the parameters it names.
            if (QzGetObject(i->first) != i->second.object) {
                delete i->second.set;
                i = table.erase(i);
            } else {
                ++i;
            }
        }
        // The next threshold grows with what survived: if 40 entries remain, the next sweep waits
        // for 144. The cost of sweeping is thus spread over many insertions.
        sweepAt = 2 * table.size() + 64;
    }
    auto* set = new AttributeSet();
    table[object->GetID()] = {object, set};
    return set;
}

int HasAttribute(QzBeObject* object, int type) {
    AttributeSet* set = GetSet(object, false);
    return set ? set->Has(type) : 0;
}
int HasAttribute(QzBeObject* object, const char* name) {
    return HasAttribute(object, Manager()->GetAttributeTypeByName(name));
}

// Does nothing for an attribute the object already has, so an existing parameter keeps its value.
// The object's class must also derive from the one the type is compatible with.
int SetAttribute(QzBeObject* object, int type) {
    if (!object || HasAttribute(object, type)) return 0;
    QzAttributeManager* manager = Manager();
    if (!QzIsChildClassOf(object->GetClassID(), manager->GetAttributeCompatibleClassId(type))) return 0;
    QZ_ID value = 0;
    QzGUID guid = manager->GetAttributeParameterGUID(type);
    // A type with a zero GUID has no parameter; it is stored with value 0, which the rest of the
    // code reads as "no parameter".
    if (guid != QzGUID{0, 0}) {
        // Only the older attribute GUID is replaced here; any other one,
        // the older message GUID too, is used as it is.
        if (guid == QzGUID{0x13B97E4C, 0x982E8B4F}) guid = QzGUID{0x3EA34EE9, 0x09FA5366};
        if (QzParameterOut* p = CreateQzParameterOut(nullptr, guid)) {
            if (const char* text = manager->GetAttributeDefaultValue(type)) {
                // SetStringValue gets a writable copy, terminating zero included, in place of the
                // manager's constant text.
                std::vector<char> copy(text, text + std::strlen(text) + 1);
                p->SetStringValue(copy.data());
            }
            p->SetOwner(object);
            value = p->GetID();
        }
    }
    GetSet(object, true)->Set(type, value);
    // The pair is stored before the notification, so whoever is told can already look the
    // attribute up.
    manager->NotifyAttributeSet(type, object);
    return 1;
}
int SetAttribute(QzBeObject* object, const char* name) {
    return SetAttribute(object, Manager()->GetAttributeTypeByName(name));
}

// Stores the given id as it is, without creating a parameter or checking that the id resolves.
// Like SetAttribute, it refuses an attribute that is already present and does not replace its id.
int SetAttributeWithParameter(QzBeObject* object, int type, QZ_ID parameter) {
    if (!object || HasAttribute(object, type)) return 0;
    if (!QzIsChildClassOf(object->GetClassID(), Manager()->GetAttributeCompatibleClassId(type))) return 0;
    if (!GetSet(object, true)->Set(type, parameter)) return 0;
    Manager()->NotifyAttributeSet(type, object);
    return 1;
}
int SetAttributeWithParameter(QzBeObject* object, const char* name, QZ_ID parameter) {
    return SetAttributeWithParameter(object, Manager()->GetAttributeTypeByName(name), parameter);
}

int RemoveAttribute(QzBeObject* object, int type) {
    if (!object) return 0;
    // The notification goes out while the attribute and its parameter still exist. The set is
    // looked up only afterwards, so changes made in between are seen.
    Manager()->NotifyAttributeRemoved(type, object);
    AttributeSet* set = GetSet(object, false);
    QZ_ID value = 0;
    int removed = set ? set->Remove(type, &value) : 0;
    if (removed && value) QzGetObjectManager()->DestroyObjectNotifyClasses(value, QzBeObjectClassMask());
    return removed;
}
int RemoveAttribute(QzBeObject* object, const char* name) {
    return RemoveAttribute(object, Manager()->GetAttributeTypeByName(name));
}

void RemoveAllAttributes(QzBeObject* object) {
    AttributeSet* set = GetSet(object, false);
    if (!set) return;
    // Works on a copy and empties the set only at the end, so during each notification the
    // attribute is still listed.
    for (const PairCopy& p : Pairs(set)) {
        Manager()->NotifyAttributeRemoved(p.key, object);
        if (p.value) QzDestroyObjectByOwner(p.value, object);
    }
    set->Clear();
}

int GetAttributeCount(QzBeObject* object) {
    AttributeSet* set = GetSet(object, false);
    return set ? set->GetCount() : 0;
}

int GetAttributeType(QzBeObject* object, int index) {
    AttributeSet* set = GetSet(object, false);
    return set ? set->GetByIndex(index, nullptr) : -1;
}

const char* GetAttributeName(QzBeObject* object, int index) {
    return Manager()->GetAttributeNameByType(GetAttributeType(object, index));
}

// Null when the attribute is absent, has no parameter, or names an object that is not a parameter.
// The set holds ids and not pointers, so the object is looked up on every call.
QzParameterOut* GetAttributeParameter(QzBeObject* object, int type) {
    AttributeSet* set = GetSet(object, false);
    QZ_ID value = 0;
    if (!set || !set->Get(type, &value) || !value) return nullptr;
    QzObject* o = QzGetObject(value);
    return QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
}
QzParameterOut* GetAttributeParameter(QzBeObject* object, const char* name) {
    return GetAttributeParameter(object, Manager()->GetAttributeTypeByName(name));
}

QzParameterOut* GetAttributeParameterByIndex(QzBeObject* object, int index) {
    AttributeSet* set = GetSet(object, false);
    QZ_ID value = 0;
    if (!set || set->GetByIndex(index, &value) < 0 || !value) return nullptr;
    QzObject* o = QzGetObject(value);
    return QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
}

// The caller provides room for at least GetAttributeCount entries; nothing here limits the writes.
void GetAttributeList(QzBeObject* object, QzAttributeVal* out) {
    if (!out) return;
    int i = 0;
    for (const PairCopy& p : Pairs(GetSet(object, false))) out[i++] = {p.key, p.value};
}

// ---- chunk blocks ----

void SaveBlock(QzBeObject* object, QzStateChunk* chunk) {
    if (!chunk) return;
    // Both sequences are written from this one list, because the reader matches ids to types by
    // position. Zero ids are written too, to keep the counts equal.
    std::vector<PairCopy> saved = SavedPairs(GetSet(object, false));
    if (saved.empty()) return;
    const auto k = static_cast<std::int32_t>(saved.size());
    chunk->WriteIdentifier(kBlockId);
    chunk->StartObjectIDSequence(k);
    for (const PairCopy& p : saved) chunk->WriteObjectIDSequence(p.value);
    chunk->StartManagerSequence(QzAttributeManager::kGuid, k);
    for (const PairCopy& p : saved) chunk->WriteManagerSequence(p.key);
}

// Differs from SaveBlock by a sequence of sub-chunks between the ids and the types, which carries
// the state of each parameter.
void SaveStateBlock(QzBeObject* object, QzStateChunk* chunk, std::uint32_t flags) {
    if (!chunk || !(flags & kSaveStateAttributes)) return;
    std::vector<PairCopy> saved = SavedPairs(GetSet(object, false));
    if (saved.empty()) return;
    const auto k = static_cast<std::int32_t>(saved.size());
    chunk->WriteIdentifier(kBlockId);
    chunk->StartObjectIDSequence(k);
    for (const PairCopy& p : saved) chunk->WriteObjectIDSequence(p.value);
    chunk->StartSubChunkSequence(k);
    for (const PairCopy& p : saved) {
        QzObject* parameter = p.value ? QzGetObject(p.value) : nullptr;
        QzStateChunk* sub = parameter ? parameter->SaveState(flags) : nullptr;
        // A null sub-chunk is written for an attribute without a parameter, so that the later ones
        // keep their position.
        chunk->WriteSubChunkSequence(sub);
        if (sub) DeleteQzStateChunk(sub);
    }
    chunk->StartManagerSequence(QzAttributeManager::kGuid, k);
    for (const PairCopy& p : saved) chunk->WriteManagerSequence(p.key);
}

// Hands the parameter objects themselves to the file, since SaveBlock writes only their ids.
void PreSave(QzBeObject* object, QzFile* file, std::uint32_t flags) {
    if (!file) return;
    for (const PairCopy& p : SavedPairs(GetSet(object, false)))
        if (QzObject* parameter = QzGetObject(p.value)) file->SaveObject(parameter, flags);
}

namespace {
// Older blocks (identifier 16): records {class id (absent in the oldest
// layout), name, category, parameter type, parameter id}, and in a state
// chunk a sub-chunk after each record.
void LoadOlderBlock(QzBeObject* object, QzStateChunk* chunk, bool state, int* obsolete) {
    std::int32_t c = chunk->ReadInt();
    // Each record takes several words: a larger count is a damaged chunk,
    // read as far as its records go.
    if (c > static_cast<std::int32_t>(chunk->GetDataSize())) c = static_cast<std::int32_t>(chunk->GetDataSize());
    bool withClass = true;
    if (c > 0) {
        const std::uint32_t at = chunk->GetCursor()->position;
        const std::uint32_t* data = chunk->GetData();
        // Looks ahead at two words without moving the cursor. A record with a class id starts with
        // a word from 0 to 54 followed by one from 1 to 65; any other pair, or too little data,
        // selects the oldest layout, where the class is taken as QZCID_BEOBJECT.
        const bool room = at + 2 <= chunk->GetDataSize();
        const auto first = room ? static_cast<std::int32_t>(data[at]) : -1;
        const auto second = room ? static_cast<std::int32_t>(data[at + 1]) : 0;
        if (first < 0 || first > 54 || second < 1 || second > 65) {
            withClass = false;
            if (!state) {
                QzNoteObsoleteFormat();
                if (obsolete) *obsolete = 1;
            }
        }
    }
    if (!state) RemoveAllAttributes(object);
    QzAttributeManager* manager = Manager();
    int read = 0;
    for (; read < c; ++read) {
        QZ_CLASSID cid = withClass ? chunk->ReadInt() : QZCID_BEOBJECT;
        char* name = nullptr;
        char* category = nullptr;
        chunk->ReadString(&name);
        chunk->ReadString(&category);
        QzGUID guid = QzReplaceOlderAttributeGuid(chunk->ReadGuid());
        QZ_ID stored = chunk->ReadObjectID(QZCID_PARAMETEROUT);
        if (!state && (!QzIsChildClassOf(cid, QZCID_OBJECT) || !name)) {
            delete[] name;
            delete[] category;
            break;
        }
        // Attributes are stored by name in this layout, so the type number comes from the running
        // manager and not from the chunk.
        int type = manager->RegisterNewAttributeType(name, guid, cid, 0);
        if (category && category[0]) {
            manager->AddCategory(category, 0);
            manager->SetAttributeCategory(name, category);
        }
        delete[] name;
        delete[] category;
        SetAttribute(object, type);
        QzObject* storedObject = stored ? QzGetObject(stored) : nullptr;
        AttributeSet* set = GetSet(object, false);
        QZ_ID current = 0;
        if (storedObject && set && set->Get(type, &current) && current != stored) {
            // SetAttribute has just made a parameter of its own, or the object had one before.
            // When the stored parameter exists it takes that place: with 120 in the set and 45 in
            // the chunk, 120 is deleted and 45 is set.
            if (current) QzDeleteObject(current);
            set->Set(type, stored);
        }
        if (state) {
            // The sub-chunk is read even when nothing can take it, because the cursor must reach
            // the next record.
            QzStateChunk* sub = chunk->ReadSubChunk();
            QzObject* reader = storedObject ? storedObject : GetAttributeParameter(object, type);
            if (sub && reader) reader->ReadState(sub);
            DeleteQzStateChunk(sub);
        }
    }
    // Leaving the loop early keeps `read` below the count, so a record that was refused is
    // reported here once. Attributes from the records before it stay set.
    if (!state && read < c) ReportInvalid(object);
}
}  // namespace

// Replaces the object's attributes with those in the block; a chunk with neither identifier leaves
// the object as it was.
void LoadBlock(QzBeObject* object, QzStateChunk* chunk, int* obsolete) {
    if (!object || !chunk) return;
    if (chunk->SeekIdentifier(kBlockId)) {
        // The remapping has to come before the types are read further down, since they are used
        // directly as attribute types.
        if (!chunk->GetManagerList()) Manager()->RemapChunkTypes(chunk);
        RemoveAllAttributes(object);
        const std::int32_t n = chunk->StartReadSequence();
        std::vector<QZ_ID> ids;
        // The data size bounds the loop, so a damaged count cannot make it run on. The list then
        // comes out shorter than n and the check below refuses the block.
        for (int i = 0; i < n && i <= static_cast<std::int32_t>(chunk->GetDataSize()); ++i)
            ids.push_back(chunk->ReadObjectIDSequence(QZCID_PARAMETEROUT));
        QzGUID guid{};
        const std::int32_t count = chunk->StartManagerReadSequence(&guid);
        // Ids and types must be equal in number to be paired: 5 ids with 4 types are refused. The
        // old attributes are already gone by then, so the object ends up with none.
        if (n < 0 || count != n || guid != QzAttributeManager::kGuid || static_cast<std::int32_t>(ids.size()) != n) {
            ReportInvalid(object);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const std::int32_t type = chunk->ReadManagerIntSequence();
            // An id that resolves to no object falls back to SetAttribute, which makes a new
            // parameter with the type's default value.
            if (ids[static_cast<std::size_t>(i)] && QzGetObject(ids[static_cast<std::size_t>(i)]))
                SetAttributeWithParameter(object, type, ids[static_cast<std::size_t>(i)]);
            else
                SetAttribute(object, type);
        }
        return;
    }
    if (chunk->SeekIdentifier(kOlderBlockId)) LoadOlderBlock(object, chunk, false, obsolete);
}

// Adds to the attributes the object has instead of clearing them first, and then passes each
// stored state to the matching parameter.
void ReadStateBlock(QzBeObject* object, QzStateChunk* chunk) {
    if (!object || !chunk) return;
    if (chunk->SeekIdentifier(kBlockId)) {
        if (!chunk->GetManagerList()) Manager()->RemapStateChunkTypes(chunk);
        const std::int32_t n = chunk->StartReadSequence();
        if (n < 0 || n > static_cast<std::int32_t>(chunk->GetDataSize())) return;
        std::vector<QZ_ID> ids;
        for (int i = 0; i < n; ++i) ids.push_back(chunk->ReadObjectIDSequence(QZCID_PARAMETEROUT));
        const std::int32_t subs = chunk->StartReadSequence();
        std::vector<QzStateChunk*> chunks;
        // There may be fewer sub-chunks than ids; the attributes beyond the last one are still
        // set, but read no state.
        for (int i = 0; i < subs && i < n; ++i) chunks.push_back(chunk->ReadSubChunk());
        QzGUID guid{};
        chunk->StartManagerReadSequence(&guid);
        for (int i = 0; i < n; ++i) {
            const std::int32_t type = chunk->ReadManagerIntSequence();
            const QZ_ID id = ids[static_cast<std::size_t>(i)];
            // For an attribute already present both calls do nothing, and its existing parameter
            // receives the state below.
            if (id && QzGetObject(id))
                SetAttributeWithParameter(object, type, id);
            else
                SetAttribute(object, type);
            QzStateChunk* sub = i < static_cast<int>(chunks.size()) ? chunks[static_cast<std::size_t>(i)] : nullptr;
            if (QzParameterOut* parameter = GetAttributeParameter(object, type); parameter && sub)
                parameter->ReadState(sub);
        }
        // The sub-chunks belong to this function and are freed only after the loop has read them
        // all.
        for (QzStateChunk* sub : chunks) DeleteQzStateChunk(sub);
        return;
    }
    if (chunk->SeekIdentifier(kOlderBlockId)) LoadOlderBlock(object, chunk, true, nullptr);
}

}  // namespace QzObjectAttributes
