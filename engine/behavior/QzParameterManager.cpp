// The parameter manager: type table, derivation, operation registry, and
// the enum, flags and structure declarations.
#include "Qz2/QzParameterManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "behavior/QzParameterTypesPrivate.h"
#include "core/QzKernelPrivate.h"

// Constant-initialised, so the library's start-up registrations find it
// whatever the order of the translation units' constructors.
static QzParameterManager gParameterManager;

// These pointers are re-pointed whenever AddSlot grows a table, so callers should hold on to an
// index, such as a type's TableIndex, and not to a record's address. Each count covers the filled
// records; the vector behind it can hold one more empty slot.
QzEnumStruct* Enums = nullptr;
int NbEnumDefined = 0;
QzFlagsStruct* Flags = nullptr;
int NbFlagsDefined = 0;
QzStructStruct* Structs = nullptr;
int NbStructDefined = 0;

QzParameterManager* QzGetParameterManager() { return &gParameterManager; }

namespace {

// Unsigned order of the first word, then of the second.
int CompareKeys(const QzGUID& a, const QzGUID& b) {
    if (a.d1 != b.d1) return a.d1 < b.d1 ? -1 : 1;
    if (a.d2 != b.d2) return a.d2 < b.d2 ? -1 : 1;
    return 0;
}

// Binary search over the inclusive range [0, count - 1].
int FindNode(const QzOperationNode* nodes, int count, const QzGUID& key) {
    // The nodes must be sorted by CompareKeys. With keys 10, 20, 30 a search for 30 tests 20,
    // moves low to 2 and finds it there; a search for 5 ends at index 0 without a match and gives
    // -1.
    if (!nodes || count <= 0) return -1;
    int low = 0, high = count - 1;
    while (low <= high) {
        if (low == high) return CompareKeys(nodes[low].Key, key) == 0 ? low : -1;
        int mid = (low + high) / 2;
        int c = CompareKeys(key, nodes[mid].Key);
        if (c == 0) return mid;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

// Points the owner record (an entry or a node) at its store again after
// the store changed.
void Attach(QzOperationNode*& records, std::int32_t& count, QzOperationNodeStore& store) {
    // Inserting or erasing can move the vector's buffer, so the record's pointer and count are
    // renewed after each change. An empty store gives a null pointer, which FindNode accepts.
    count = static_cast<std::int32_t>(store.nodes.size());
    records = count ? store.nodes.data() : nullptr;
}

// The index of the node keyed by `key` in `store`, inserted in order when
// missing, its owner record re-pointed; -1 when memory runs out. `level` 2
// holds functions, whose nodes own no children.
int FindOrInsertNode(QzOperationNode*& records, std::int32_t& count, QzOperationNodeStore& store, const QzGUID& key,
                     int level) {
    int at = FindNode(records, count, key);
    if (at >= 0) return at;
    // The key is known to be absent, so the first greater node marks its place: 20 goes to index 1
    // between 10 and 30.
    auto point = std::upper_bound(store.nodes.begin(), store.nodes.end(), key,
                                  [](const QzGUID& k, const QzOperationNode& n) { return CompareKeys(k, n.Key) < 0; });
    auto index = point - store.nodes.begin();
    QzOperationNode node{};
    node.Key = key;
    node.Children = nullptr;
    try {
        // Nodes and children are parallel: entry i of one belongs to entry i of the other. The
        // Children pointers of neighbouring nodes are not renewed here, so a store has to keep its
        // node buffer when the vector moves it.
        if (level < 2) store.children.insert(store.children.begin() + index, QzOperationNodeStore{});
        try {
            store.nodes.insert(store.nodes.begin() + index, node);
        } catch (...) {
            // Takes back the child store when the node could not be added; otherwise each later
            // node would be paired with its neighbour's children.
            if (level < 2) store.children.erase(store.children.begin() + index);
            throw;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    Attach(records, count, store);
    return static_cast<int>(index);
}

// Removes the node at `at` with its subtree, its owner record re-pointed.
void RemoveNode(QzOperationNode*& records, std::int32_t& count, QzOperationNodeStore& store, int at, int level) {
    // Both vectors lose the same index, which keeps them parallel. Nodes behind it move down by
    // one, so an index found earlier is no longer valid afterwards.
    store.nodes.erase(store.nodes.begin() + at);
    if (level < 2) store.children.erase(store.children.begin() + at);
    Attach(records, count, store);
}

// The copy is allocated with malloc and must be released with free, as FreeItems does. `length`
// excludes the closing zero, so part of a longer text can be copied.
char* CopyText(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Packs the two words without overlap, so different GUIDs have different keys: {1, 2} becomes
// 0x0000000100000002.
std::uint64_t GuidKey(QzGUID g) { return (static_cast<std::uint64_t>(g.d1) << 32) | g.d2; }

// Chain of a type and its ancestors, at most 128 GUIDs.
constexpr int kMaxChain = 128;

// The chain starts with the GUID itself and then lists the nearest ancestors first, an order the
// operation lookup relies on. A GUID no type has gives a chain of one. The length limit also ends
// the walk when parents form a loop.
void ChainOf(const QzParameterManager& pm, QzGUID guid, std::vector<QzGUID>& chain) {
    chain.assign(1, guid);
    QzGUID parent;
    while (static_cast<int>(chain.size()) < kMaxChain && pm.GetParameterGuidParentGuid(chain.back(), parent))
        chain.push_back(parent);
}

std::vector<QzGUID> ChainOf(const QzParameterManager& pm, QzGUID guid) {
    std::vector<QzGUID> chain;
    ChainOf(pm, guid, chain);
    return chain;
}

}  // namespace

// ---------------------------------------------------------------- type table

QzParameterManager::~QzParameterManager() {
    // The trees go first, while both operation vectors still have their entries to index. The
    // swaps then release the storage, and the null indexes marked stale leave the manager in the
    // state of an empty one, where a lookup finds nothing.
    for (int code = 0; code < OperationCount(); ++code) FreeOperationTree(code);
    std::vector<QzOperationEntry>().swap(operations_);
    std::vector<QzOperationNodeStore>().swap(operationTrees_);
    delete operationIndex_;
    operationIndex_ = nullptr;
    operationIndexStale_ = true;
    std::vector<QZ_PARAMETER_TYPE>().swap(types_);
    delete typeIndex_;
    typeIndex_ = nullptr;
    typeIndexStale_ = true;
}

// The common check behind most queries: the index must lie in the table and its slot must be in
// use. The pointer refers into types_ and becomes invalid when a registration makes the table
// grow.
QZ_PARAMETER_TYPE* QzParameterManager::Registered(int type) const {
    if (type < 0 || type >= TypeCount() || !types_[type].Valid) return nullptr;
    return &types_[type];
}

QZERROR QzParameterManager::RegisterParameterType(QZ_PARAMETER_TYPE* type) {
    if (!type) return QZERR_INVALIDPARAMETER;
    // The lowest cleared slot is reused before the table grows. Existing entries are not moved to
    // another index, which matters because parameters store the type as an index.
    int slot = -1;
    for (int i = 0; i < TypeCount() && slot < 0; ++i)
        if (!types_[i].Valid) slot = i;
    QZ_PARAMETER_TYPE record = *type;  // `type` may point into the table
    if (slot < 0) {
        try {
            types_.push_back(record);
        } catch (const std::bad_alloc&) {
            return QZERR_OUTOFMEMORY;
        }
        slot = TypeCount() - 1;
    }
    types_[slot] = record;
    // Any change to a GUID in the table must set this mark, or ParameterGuidToType goes on
    // answering from its old index.
    typeIndexStale_ = true;
    // Ends the name inside its field even when the caller filled all of it, so later comparisons
    // and copies stop there.
    types_[slot].TypeName[sizeof types_[slot].TypeName - 1] = 0;
    types_[slot].Valid = 1;
    return QZ_OK;
}

// Removes the type where it appears as a second operand or as a result, together with the
// functions stored below such nodes. The entries' own top-level nodes stay in place, so the
// references and indexes of the outer loops hold throughout.
void QzParameterManager::RemoveTypeFromOperations(QzGUID guid) {
    for (int code = 0; code < OperationCount(); ++code) {
        QzOperationEntry& e = operations_[code];
        QzOperationNodeStore& tree = operationTrees_[code];
        for (int i = 0; i < e.NodeCount; ++i) {
            QzOperationNode& first = e.Nodes[i];
            QzOperationNodeStore& firstStore = tree.children[i];
            int at;
            // The search is repeated after each removal because RemoveNode re-points the record
            // and shifts the later nodes.
            while ((at = FindNode(first.Children, first.ChildCount, guid)) >= 0)
                RemoveNode(first.Children, first.ChildCount, firstStore, at, 1);
            for (int j = 0; j < first.ChildCount; ++j) {
                QzOperationNode& second = first.Children[j];
                while ((at = FindNode(second.Children, second.ChildCount, guid)) >= 0)
                    RemoveNode(second.Children, second.ChildCount, firstStore.children[j], at, 2);
            }
        }
    }
}

// Unregisters the type and, by recursion, everything derived from it: with C derived from B and B
// from A, removing A also removes B and C. A GUID no type has is not an error as long as the table
// is not empty.
QZERROR QzParameterManager::UnRegisterParameterType(QzGUID guid) {
    if (types_.empty()) return QZERR_INVALIDPARAMETER;
    for (int i = 0; i < TypeCount(); ++i) {
        if (types_[i].Valid && types_[i].Guid == guid) {
            // The slot is cleared but not erased, so the indexes of other types stay the same.
            // Clearing it before the recursion also ends the descent when types name each other as
            // parents.
            types_[i].Valid = 0;
            types_[i].Guid = QzGUID{};
            typeIndexStale_ = true;
        }
    }
    RemoveTypeFromOperations(guid);
    // The null GUID is "no parent": it names no type whose children go.
    if (guid.IsNull()) return QZ_OK;
    for (int i = 0; i < TypeCount(); ++i)
        if (types_[i].Valid && types_[i].DerivedFrom == guid) UnRegisterParameterType(types_[i].Guid);
    return QZ_OK;
}

int QzParameterManager::IsValidType(int type) const { return Registered(type) ? 1 : 0; }

// Checks the range but not Valid, so the record of a cleared slot can be returned. Callers that
// need a registered type have to test Valid themselves, as CheckDeclarable and ChangeDeclaration
// do.
QZ_PARAMETER_TYPE* QzParameterManager::GetParameterTypeDescription(int type) {
    if (type < 0 || type >= TypeCount()) return nullptr;
    return &types_[type];
}

QZ_PARAMETER_TYPE* QzParameterManager::GetParameterTypeDescription(QzGUID guid) {
    return GetParameterTypeDescription(ParameterGuidToType(guid));
}

// An index outside the table counts as not to be shown.
int QzParameterManager::IsParameterTypeToBeShown(int type) {
    QZ_PARAMETER_TYPE* t = GetParameterTypeDescription(type);
    if (!t) return 0;
    return (t->TypeFlags & QZ_PARAMTYPE_HIDDEN) ? 0 : 1;
}

int QzParameterManager::IsParameterTypeToBeShown(QzGUID guid) {
    return IsParameterTypeToBeShown(ParameterGuidToType(guid));
}

// Answers from a hash index that is rebuilt at the first lookup after a change, so a run of
// registrations costs one rebuild. Both the index and the mark change inside this const method.
int QzParameterManager::ParameterGuidToType(QzGUID guid) const {
    if (!typeIndex_) typeIndex_ = new std::unordered_map<std::uint64_t, int>;
    if (typeIndexStale_) {
        typeIndex_->clear();
        // Runs from the last slot to the first so that the lowest slot is written last and wins
        // when two share a GUID. Cleared slots carry the null GUID, so looking that up can return
        // one of them.
        for (int i = TypeCount() - 1; i >= 0; --i) (*typeIndex_)[GuidKey(types_[i].Guid)] = i;
        typeIndexStale_ = false;
    }
    auto it = typeIndex_->find(GuidKey(guid));
    return it == typeIndex_->end() ? -1 : it->second;
}

char* QzParameterManager::ParameterGuidToName(QzGUID guid) {
    int t = ParameterGuidToType(guid);
    return t >= 0 ? types_[t].TypeName : nullptr;
}

// A linear search for an exact, case-sensitive match; the lowest index wins when names repeat.
// Unlike the GUID lookup it has no index behind it.
int QzParameterManager::ParameterNameToType(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < TypeCount(); ++i)
        if (std::strcmp(types_[i].TypeName, name) == 0) return i;
    return -1;
}

QzGUID QzParameterManager::ParameterNameToGuid(const char* name) const {
    int t = ParameterNameToType(name);
    return t >= 0 ? types_[t].Guid : QzGUID{};
}

QzGUID QzParameterManager::ParameterTypeToGuid(int type) const {
    QZ_PARAMETER_TYPE* t = Registered(type);
    return t ? t->Guid : QzGUID{};
}

// The text returned is the table's own, not a copy, so it has to be used before the table changes.
char* QzParameterManager::ParameterTypeToName(int type) {
    QZ_PARAMETER_TYPE* t = Registered(type);
    return t ? t->TypeName : nullptr;
}

int QzParameterManager::GetParameterSize(int type) const {
    QZ_PARAMETER_TYPE* t = Registered(type);
    return t ? t->DefaultSize : 0;
}

QZ_CLASSID QzParameterManager::TypeToClassID(int type) const {
    QZ_PARAMETER_TYPE* t = Registered(type);
    return t ? t->ClassID : 0;
}

QZ_CLASSID QzParameterManager::GuidToClassID(QzGUID guid) const {
    int t = ParameterGuidToType(guid);
    return t >= 0 ? types_[t].ClassID : 0;
}

// The range check protects the lookup behind it, which is made for class ids below the table size.
QzGUID QzParameterManager::ClassIDToGuid(QZ_CLASSID cid) const {
    if (cid < 0 || cid >= QZCID_TABLESIZE) return QzGUID{};
    return QzClassIDToTypeGuid(cid);
}

int QzParameterManager::ClassIDToType(QZ_CLASSID cid) const {
    // A class without a type has the null GUID, which names no type (only
    // cleared slots carry it).
    QzGUID guid = ClassIDToGuid(cid);
    return guid.IsNull() ? -1 : ParameterGuidToType(guid);
}

// A registered type without a parent returns 0 but still sets `out` to the null GUID; an
// unregistered type leaves `out` unchanged.
int QzParameterManager::GetParameterTypeParentGuid(int type, QzGUID& out) const {
    QZ_PARAMETER_TYPE* t = Registered(type);
    if (!t) return 0;
    out = t->DerivedFrom;
    return t->DerivedFrom.IsNull() ? 0 : 1;
}

int QzParameterManager::GetParameterGuidParentGuid(QzGUID guid, QzGUID& out) const {
    return GetParameterTypeParentGuid(ParameterGuidToType(guid), out);
}

// The result says whether a parent is named, not whether it is registered: `out` is -1 when no
// type has the parent's GUID.
int QzParameterManager::GetParameterTypeParentType(int type, int& out) const {
    QZ_PARAMETER_TYPE* t = Registered(type);
    if (!t || t->DerivedFrom.IsNull()) return 0;
    out = ParameterGuidToType(t->DerivedFrom);
    return 1;
}

int QzParameterManager::IsDerivedFrom(int a, int b) const {
    // Each step climbs one parent; more steps than slots means the parents
    // of a DLL's types loop, which derives from nothing further.
    for (int steps = 0; steps <= TypeCount(); ++steps) {
        // Equality is tested before the range, so a type counts as derived from itself, and two
        // equal indexes give 1 even when they name no slot.
        if (a == b) return 1;
        if (a < 0 || a >= TypeCount() || b < 0 || b >= TypeCount()) return 0;
        const QZ_PARAMETER_TYPE& ta = types_[a];
        QzGUID bGuid = ParameterTypeToGuid(b);
        // Compares with the direct parent before climbing. With C derived from B and B from A,
        // asking about C and A fails here once, moves a to B, and succeeds on the second pass.
        if (!bGuid.IsNull() && ta.DerivedFrom == bGuid) return 1;
        // A parent equal to QZPARAM_NULL ends the climb just as a missing parent does, so types
        // placed under it are not related through it.
        if (ta.DerivedFrom.IsNull() || ta.DerivedFrom == QZPARAM_NULL) return 0;
        a = ParameterGuidToType(ta.DerivedFrom);
        b = ParameterGuidToType(bGuid);
    }
    return 0;
}

int QzParameterManager::IsDerivedFrom(QzGUID a, QzGUID b) const {
    return IsDerivedFrom(ParameterGuidToType(a), ParameterGuidToType(b));
}

QzParameterOut* QzParameterManager::CreateParameterOut(QzGUID type, void*, char* name) {
    if (ParameterGuidToType(type) < 0) return nullptr;
    return CreateQzParameterOut(name, type);
}

// A type without a create function is complete as it is and gives QZ_OK; an error is returned for
// a null parameter, an unregistered type, or whatever the type's own function reports.
QZERROR QzParameterManager::RunCreateDefault(QzParameterOut* parameter) {
    if (!parameter) return QZERR_INVALIDPARAMETER;
    QZ_PARAMETER_TYPE* t = Registered(parameter->GetType());
    if (!t) return QZERR_INVALIDPARAMETER;
    return t->CreateDefaultFunction ? t->CreateDefaultFunction(parameter) : QZ_OK;
}

void QzParameterManager::RunDelete(QzParameterOut* parameter) {
    if (!parameter) return;
    QZ_PARAMETER_TYPE* t = Registered(parameter->GetType());
    if (t && t->DeleteFunction) t->DeleteFunction(parameter);
}

// A type without a string function leaves the value alone and still gives QZ_OK, so the result
// does not tell whether the text was taken.
int QzParameterManager::WriteStringValue(QzParameterOut* parameter, char* text) {
    if (!parameter) return QZERR_INVALIDPARAMETER;
    QZ_PARAMETER_TYPE* t = Registered(parameter->GetType());
    if (t && t->StringFunction) t->StringFunction(parameter, text, QZ_PARAMFROMTEXT);
    return QZ_OK;
}

// Returns what the type's string function returns, and 0 when there is no parameter, no registered
// type or no such function. In those cases the buffer is not written.
int QzParameterManager::ReadStringValue(QzParameterOut* parameter, char* buffer) {
    if (!parameter) return 0;
    QZ_PARAMETER_TYPE* t = Registered(parameter->GetType());
    if (!t || !t->StringFunction) return 0;
    return t->StringFunction(parameter, buffer, QZ_PARAMTOTEXT);
}

// ---------------------------------------------------------------- operations

void QzParameterManager::FreeOperationTree(int code) {
    operationTrees_[code] = QzOperationNodeStore{};
    operations_[code].Nodes = nullptr;
    operations_[code].NodeCount = 0;
}

// A cleared operation is returned as well; its Valid field tells the difference.
QzOperationEntry* QzParameterManager::GetOperationEntry(int code) {
    if (code < 0 || code >= OperationCount()) return nullptr;
    return &operations_[code];
}

// A name already registered returns its existing code and keeps its first GUID. Otherwise a
// cleared slot is reused, searched from the end of the table, and the table grows when there is
// none.
int QzParameterManager::RegisterOperationType(QzGUID guid, const char* name) {
    if (!name) return QZERR_INVALIDPARAMETER;
    int existing = OperationNameToCode(name);
    if (existing >= 0) return existing;
    int slot = -1;
    for (int i = OperationCount() - 1; i >= 0 && slot < 0; --i)
        if (!operations_[i].Valid) slot = i;
    if (slot < 0) {
        try {
            // Room for the tree is reserved before the entry is added, so the two parallel vectors
            // grow together or not at all. The handler removes the entry if its tree could not
            // follow.
            operationTrees_.reserve(operations_.size() + 1);
            operations_.push_back(QzOperationEntry{});
            operationTrees_.emplace_back();
        } catch (const std::bad_alloc&) {
            if (operations_.size() > operationTrees_.size()) operations_.pop_back();
            return QZERR_OUTOFMEMORY;
        }
        slot = OperationCount() - 1;
    } else {
        // A reused slot must start with an empty tree, or the new operation would inherit
        // functions registered for the old one.
        FreeOperationTree(slot);
    }
    QzOperationEntry& e = operations_[slot];
    operationIndexStale_ = true;
    std::memset(e.Name, 0, sizeof e.Name);
    // Names are cut to 30 characters, the same limit OperationNameToCode compares, so a longer
    // name is still found after being cut.
    std::strncpy(e.Name, name, 30);
    e.Guid = guid;
    e.NodeCount = 0;
    e.Nodes = nullptr;
    e.Valid = 1;
    return slot;
}

QZERROR QzParameterManager::UnRegisterOperationType(QzGUID guid) {
    int code = OperationGuidToCode(guid);
    // The slot keeps its GUID, so the lookup can still return its code after the operation was
    // unregistered. The Valid test turns a second call into an unknown operation.
    if (code < 0 || !operations_[code].Valid) return QZERR_UNKNOWNOPERATION;
    operations_[code].Valid = 0;
    FreeOperationTree(code);
    return QZ_OK;
}

QZERROR QzParameterManager::UnRegisterOperationType(const char* name) {
    return UnRegisterOperationType(OperationNameToGuid(name));
}

QZERROR QzParameterManager::RegisterOperationFunction(QzGUID& operation, QzGUID& result, QzGUID& first, QzGUID& second,
                                                      QzOperationFunction function) {
    int code = OperationGuidToCode(operation);
    if (code < 0) return QZERR_UNKNOWNOPERATION;
    QzOperationEntry& e = operations_[code];
    QzOperationNodeStore& tree = operationTrees_[code];
    // The tree is keyed by first operand, then second operand, then result, which is not the order
    // of the arguments. ExactLookup and the unregistration must descend in the same order.
    int a = FindOrInsertNode(e.Nodes, e.NodeCount, tree, first, 0);
    if (a < 0) return QZERR_OUTOFMEMORY;
    // The reference is taken after the insertion, because inserting may move the nodes of that
    // level. The insertions below change other stores and leave it valid.
    QzOperationNode& n1 = e.Nodes[a];
    int b = FindOrInsertNode(n1.Children, n1.ChildCount, tree.children[a], second, 1);
    if (b < 0) return QZERR_OUTOFMEMORY;
    QzOperationNode& n2 = n1.Children[b];
    int c = FindOrInsertNode(n2.Children, n2.ChildCount, tree.children[a].children[b], result, 2);
    if (c < 0) return QZERR_OUTOFMEMORY;
    // Registering the same combination again replaces the earlier function instead of adding a
    // second one.
    n2.Children[c].Function = function;
    return QZ_OK;
}

QZERROR QzParameterManager::UnRegisterOperationFunction(QzGUID& operation, QzGUID& result, QzGUID& first,
                                                        QzGUID& second) {
    int code = OperationGuidToCode(operation);
    if (code < 0) return QZERR_UNKNOWNOPERATION;
    QzOperationEntry& e = operations_[code];
    int a = FindNode(e.Nodes, e.NodeCount, first);
    if (a < 0) return QZERR_OPERATIONNOTIMPLEMENTED;
    QzOperationNode& n1 = e.Nodes[a];
    int b = FindNode(n1.Children, n1.ChildCount, second);
    if (b < 0) return QZERR_OPERATIONNOTIMPLEMENTED;
    QzOperationNode& n2 = n1.Children[b];
    int c = FindNode(n2.Children, n2.ChildCount, result);
    if (c < 0) return QZERR_OPERATIONNOTIMPLEMENTED;
    // The node stays and just loses its function. ExactLookup then returns null for it, so
    // GetOperationFunction goes on to the parent types.
    n2.Children[c].Function = nullptr;
    return QZ_OK;
}

namespace {

// Finds a function for exactly these three GUIDs, without looking at parents. Null covers both an
// absent node and a node whose function was taken out.
QzOperationFunction ExactLookup(const QzOperationEntry& e, const QzGUID& res, const QzGUID& p1, const QzGUID& p2) {
    int a = FindNode(e.Nodes, e.NodeCount, p1);
    if (a < 0) return nullptr;
    const QzOperationNode& n1 = e.Nodes[a];
    int b = FindNode(n1.Children, n1.ChildCount, p2);
    if (b < 0) return nullptr;
    const QzOperationNode& n2 = n1.Children[b];
    int c = FindNode(n2.Children, n2.ChildCount, res);
    return c < 0 ? nullptr : n2.Children[c].Function;
}

// The climb over the three parents' chains. A state (res, first, second
// depth) that once found nothing finds nothing again, so it is not walked
// twice: the order of the tries is unchanged, the cost stays polynomial.
struct Climb {
    const QzOperationEntry& entry;
    const std::vector<QzGUID>& r;
    const std::vector<QzGUID>& a;
    const std::vector<QzGUID>& b;
    std::vector<bool>& failed;

    QzOperationFunction Try(std::size_t i, std::size_t j, std::size_t k) {
        // Numbers the states without gaps: with chains of 2, 3 and 4 types, the depths (1, 2, 3)
        // give (1 * 3 + 2) * 4 + 3 = 23, the last of 24 marks.
        std::size_t state = (i * a.size() + j) * b.size() + k;
        if (failed[state]) return nullptr;
        QzOperationFunction f = ExactLookup(entry, r[i], a[j], b[k]);
        if (f) return f;
        bool rp = i + 1 < r.size(), ap = j + 1 < a.size(), bp = k + 1 < b.size();
        // The order of these calls decides which function wins when several parents fit. Both
        // operands climb together before either climbs alone, and within each pair the result's
        // parent is tried first. With operands A and B, parents P and Q, and a result without a
        // parent, the tries are (A, B), (P, Q), (P, B), (A, Q).
        if (ap && bp) {
            if (rp && (f = Try(i + 1, j + 1, k + 1))) return f;
            if ((f = Try(i, j + 1, k + 1))) return f;
        }
        if (ap) {
            if (rp && (f = Try(i + 1, j + 1, k))) return f;
            if ((f = Try(i, j + 1, k))) return f;
        }
        if (bp) {
            if (rp && (f = Try(i + 1, j, k + 1))) return f;
            if ((f = Try(i, j, k + 1))) return f;
        }
        if (rp && (f = Try(i + 1, j, k))) return f;
        // The mark is set once the state and everything above it has failed. A success returns
        // earlier and ends the whole climb, so no mark is needed for it.
        failed[state] = true;
        return nullptr;
    }
};

}  // namespace

QzOperationFunction QzParameterManager::GetOperationFunction(QzGUID& operation, QzGUID& result, QzGUID& first,
                                                             QzGUID& second) {
    int code = OperationGuidToCode(operation);
    if (code < 0) return nullptr;
    const QzOperationEntry& e = operations_[code];
    // An exact match is tried before the chains are built, which spares the common case the walk
    // through the ancestors.
    if (QzOperationFunction f = ExactLookup(e, result, first, second)) return f;
    // The chains and marks of the climb keep their room from one lookup to
    // the next.
    thread_local std::vector<QzGUID> r, a, b;
    thread_local std::vector<bool> failed;
    ChainOf(*this, result, r);
    ChainOf(*this, first, a);
    ChainOf(*this, second, b);
    // Clears every mark from the previous lookup and sizes the table for the present chains. At
    // 128 types per chain it holds at most 128 * 128 * 128 = 2,097,152 marks.
    failed.assign(r.size() * a.size() * b.size(), false);
    Climb climb{e, r, a, b, failed};
    return climb.Try(0, 0, 0);
}

// Counts the matching operations and describes them in `out` when it is given. A caller can pass
// null first to learn how many records to provide, since the size of `out` is not checked. A null
// parameter places no condition on its position.
int QzParameterManager::GetAvailableOperationsDesc(QzGUID& operation, QzParameterOut* result, QzParameterIn* first,
                                                   QzParameterIn* second, QzOperationDesc* out) {
    if (operations_.empty()) return 0;
    std::vector<QzGUID> rc, ac, bc;
    if (result) rc = ChainOf(*this, result->GetGUID());
    if (first) ac = ChainOf(*this, first->GetGUID());
    if (second) bc = ChainOf(*this, second->GetGUID());
    int from = 0, to = OperationCount();
    // A known operation narrows the loop to its own entry; a GUID naming none leaves the full
    // range, so all operations are listed.
    int only = OperationGuidToCode(operation);
    if (only >= 0 && only < OperationCount()) {
        from = only;
        to = only + 1;
    }
    int count = 0;
    // The nodes of one level that the chain (or every node, without a
    // parameter) selects, in chain order.
    auto select = [](QzOperationNode* nodes, int n, bool given, const std::vector<QzGUID>& chain) {
        std::vector<QzOperationNode*> found;
        if (!given) {
            for (int i = 0; i < n; ++i) found.push_back(&nodes[i]);
        } else {
            // Following the chain puts matches for the parameter's own type before those for its
            // ancestors.
            for (const QzGUID& g : chain) {
                int at = FindNode(nodes, n, g);
                if (at >= 0) found.push_back(&nodes[at]);
            }
        }
        return found;
    };
    for (int code = from; code < to; ++code) {
        QzOperationEntry& e = operations_[code];
        for (QzOperationNode* n1 : select(e.Nodes, e.NodeCount, first != nullptr, ac))
            for (QzOperationNode* n2 : select(n1->Children, n1->ChildCount, second != nullptr, bc))
                for (QzOperationNode* n3 : select(n2->Children, n2->ChildCount, result != nullptr, rc)) {
                    if (out) {
                        QzOperationDesc& d = out[count];
                        d.OpGuid = OperationCodeToGuid(code);
                        d.P1Guid = n1->Key;
                        d.P2Guid = n2->Key;
                        d.ResGuid = n3->Key;
                        // The function can be null, because an unregistered combination keeps its
                        // node and is still counted here.
                        d.Fct = n3->Function;
                    }
                    ++count;
                }
    }
    return count;
}

// Works like ParameterGuidToType, with its own index and stale mark. An unregistered operation
// keeps its GUID in the slot, so its code can still be returned; callers that care must test
// Valid.
int QzParameterManager::OperationGuidToCode(QzGUID guid) const {
    if (!operationIndex_) operationIndex_ = new std::unordered_map<std::uint64_t, int>;
    if (operationIndexStale_) {
        operationIndex_->clear();
        for (int i = OperationCount() - 1; i >= 0; --i) (*operationIndex_)[GuidKey(operations_[i].Guid)] = i;
        operationIndexStale_ = false;
    }
    auto it = operationIndex_->find(GuidKey(guid));
    return it == operationIndex_->end() ? -1 : it->second;
}

char* QzParameterManager::OperationGuidToName(QzGUID guid) {
    int code = OperationGuidToCode(guid);
    return code >= 0 ? operations_[code].Name : nullptr;
}

QzGUID QzParameterManager::OperationCodeToGuid(int code) const {
    if (code < 0 || code >= OperationCount() || !operations_[code].Valid) return QzGUID{};
    return operations_[code].Guid;
}

char* QzParameterManager::OperationCodeToName(int code) {
    if (code < 0 || code >= OperationCount() || !operations_[code].Valid) return nullptr;
    return operations_[code].Name;
}

// Callers test for a result of 0 or more, so each failure value here has to be negative.
int QzParameterManager::OperationNameToCode(const char* name) const {
    if (!name) return -1;
    if (operations_.empty()) return QZERR_UNKNOWNOPERATION;
    // The closing zero takes part in the comparison for names of up to 29 characters: "Add"
    // compares 4 characters and does not match "Add Two". Longer names are compared on their first
    // 30.
    std::size_t n = std::strlen(name) + 1;
    if (n > 30) n = 30;
    for (int i = 0; i < OperationCount(); ++i)
        if (operations_[i].Valid && std::strncmp(operations_[i].Name, name, n) == 0) return i;
    return QZERR_UNKNOWNOPERATION;
}

QzGUID QzParameterManager::OperationNameToGuid(const char* name) const {
    int code = OperationNameToCode(name);
    return code >= 0 ? operations_[code].Guid : QzGUID{};
}

// ---------------------------------------------------------------- globals

QZERROR QzRegisterParameterType(QZ_PARAMETER_TYPE* type) { return gParameterManager.RegisterParameterType(type); }
QZERROR QzUnRegisterParameterType(QzGUID guid) { return gParameterManager.UnRegisterParameterType(guid); }
int QzGetParameterSize(int type) { return gParameterManager.GetParameterSize(type); }
int QzGetParameterType(QzGUID guid) { return gParameterManager.ParameterGuidToType(guid); }

// True for a GUID taken by either a type or an operation; the two are looked up in separate
// indexes.
int QzParameterManagerUsesGuid(QzGUID guid) {
    return (gParameterManager.ParameterGuidToType(guid) >= 0 || gParameterManager.OperationGuidToCode(guid) >= 0) ? 1
                                                                                                                  : 0;
}

// ---------------------------------------------------------------- enums, flags, structures

namespace {

// The items of a declaration text; false when memory runs out (nothing
// is then kept).
bool ParseItems(const char* text, std::int32_t& count, std::int32_t*& values, char**& names) {
    // The count is one more than the number of commas, so an empty text still gives one item, with
    // an empty name and the value 0.
    int n = 1;
    for (const char* c = text; *c; ++c)
        if (*c == ',') ++n;
    auto* v = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
    auto* s = static_cast<char**>(std::calloc(n, sizeof(char*)));
    // free accepts null, so one path serves whichever of the two allocations failed.
    if (!v || !s) {
        std::free(v);
        std::free(s);
        return false;
    }
    const char* item = text;
    for (int i = 0; i < n; ++i) {
        const char* end = std::strchr(item, ',');
        std::size_t length = end ? static_cast<std::size_t>(end - item) : std::strlen(item);
        const char* eq = static_cast<const char*>(std::memchr(item, '=', length));
        // An item without a value continues from the one before it: "A,B=5,C" gives 0, 5 and 6.
        std::int32_t value = i == 0 ? 0 : v[i - 1] + 1;
        std::size_t nameLength = length;
        if (eq) {
            nameLength = static_cast<std::size_t>(eq - item);
            // A value that is no number reads as 0.
            char number[64] = {};
            // The number runs from after the equals sign to the end of the item. It is copied into
            // a local buffer so that the parse stops there, and anything past 63 characters is
            // dropped.
            std::size_t numberLength = length - nameLength - 1;
            if (numberLength >= sizeof number) numberLength = sizeof number - 1;
            std::memcpy(number, eq + 1, numberLength);
            int read = 0;
            value = std::sscanf(number, "%d", &read) == 1 ? read : 0;
        }
        v[i] = value;
        s[i] = CopyText(item, nameLength);
        if (!s[i]) {
            // Releases the names copied so far; the one at i is null and needs nothing.
            for (int k = 0; k < i; ++k) std::free(s[k]);
            std::free(v);
            std::free(s);
            return false;
        }
        // After the last item the pointer rests on the closing zero, where the loop ends by its
        // count.
        item = end ? end + 1 : item + length;
    }
    // The outputs are written once everything has succeeded, and the caller then owns both arrays
    // and each name.
    count = n;
    values = v;
    names = s;
    return true;
}

// Releases what ParseItems or a structure declaration allocated. `values` may be null, as it is
// for structures, and `count` may be smaller than the array when just the first names were copied.
void FreeItems(std::int32_t count, std::int32_t* values, char** names) {
    if (names)
        for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
    std::free(values);
}

// The records of the exported tables, one vector per record type;
// `Enums`, `Flags` and `Structs` point at their data. Never destroyed: the
// library's shut-down empties them after the static objects are gone.
template <typename Record>
std::vector<Record>& Records() {
    static auto* records = new std::vector<Record>;
    return *records;
}

// Adds an empty record after the `count` defined ones, the exported
// pointer following the data; false when memory runs out.
template <typename Record>
bool AddSlot(std::vector<Record>& records, Record*& table, int count) {
    try {
        // The size is set from the number of filled records, not raised by one. A slot left empty
        // by a registration that failed later is therefore reused by the next call instead of
        // staying as a gap.
        records.resize(static_cast<std::size_t>(count) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    table = records.data();
    return true;
}

void FillCommon(QZ_PARAMETER_TYPE& record, QzGUID guid, const char* name) {
    // Resetting the record first leaves the last byte of TypeName zero, which the strncpy below
    // depends on for its closing zero. It also clears every function pointer the caller does not
    // set.
    record = QZ_PARAMETER_TYPE{};
    record.Guid = guid;
    // Names of 32 characters or more are cut to the 31 the field holds.
    std::strncpy(record.TypeName, name, sizeof record.TypeName - 1);
    record.Valid = 1;
    record.Reserved = -1;
}

void AskInterfaceManager(QZ_PARAMETER_TYPE& record) {
    // Without an interface manager the type simply has no UI function.
    QzBaseManager* manager = QzGetManagerByGuid(QZ_INTERFACEMANAGER_GUID);
    record.UIFunction =
        manager ? static_cast<QzParameterInterfaceManager*>(manager)->GetParameterUIFunction(&record) : nullptr;
}

// Whether `guid` may be declared as `kind`: a GUID no type has, or the type
// of `kind` whose declaration an engine end freed (it stays registered and
// its module, started again, declares it anew; `freed` is that type).
QZERROR CheckDeclarable(QzGUID guid, QZ_CLASSID kind, QZ_PARAMETER_TYPE*& freed) {
    freed = nullptr;
    QZ_PARAMETER_TYPE* t = gParameterManager.GetParameterTypeDescription(guid);
    if (!t) return QZ_OK;
    // Redeclaring requires a valid type of the same kind whose TableIndex is negative, the mark
    // QzFreeEnumDeclarations leaves. A type with a live declaration is refused, so its record
    // cannot be replaced by accident.
    if (!t->Valid || t->ClassID != kind || t->TableIndex >= 0) return QZERR_GUIDINUSE;
    freed = t;
    return QZ_OK;
}

// Steps that can fail come first: the GUID check, the parse, the table growth and the type
// registration. The record is filled and counted at the end, so an early return leaves the table's
// count unchanged.
QZERROR RegisterEnumOrFlags(QzGUID guid, const char* name, const char* text, bool flags) {
    if (!name || !text) return QZERR_INVALIDPARAMETER;
    QZ_PARAMETER_TYPE* freed;
    if (QZERROR r = CheckDeclarable(guid, flags ? QZ_PARAMKIND_FLAGS : QZ_PARAMKIND_ENUM, freed); r != QZ_OK) return r;
    std::int32_t count = 0;
    std::int32_t* values = nullptr;
    char** names = nullptr;
    if (!ParseItems(text, count, values, names)) return QZERR_OUTOFMEMORY;
    bool grown = flags ? AddSlot(Records<QzFlagsStruct>(), Flags, NbFlagsDefined)
                       : AddSlot(Records<QzEnumStruct>(), Enums, NbEnumDefined);
    if (!grown) {
        FreeItems(count, values, names);
        return QZERR_OUTOFMEMORY;
    }
    // Taken before the count is raised, so it is the position of the record stored at the end.
    const int index = flags ? NbFlagsDefined : NbEnumDefined;
    if (freed) {
        freed->TableIndex = index;
    } else {
        QZ_PARAMETER_TYPE record;
        FillCommon(record, guid, name);
        // Deriving from the integer type lets GetOperationFunction climb to the integer operations
        // when none is registered for the enum or flags type itself.
        record.DerivedFrom = QZPARAM_INTEGER;
        record.DefaultSize = 4;
        record.StringFunction = flags ? &QzFlagsStringFunction : &QzEnumStringFunction;
        record.TableIndex = index;
        record.ClassID = flags ? QZ_PARAMKIND_FLAGS : QZ_PARAMKIND_ENUM;
        record.TypeFlags = flags ? QZ_PARAMTYPE_FLAGS : QZ_PARAMTYPE_ENUM;
        AskInterfaceManager(record);
        QZERROR r = gParameterManager.RegisterParameterType(&record);
        if (r != QZ_OK) {
            // The table has not taken the arrays over yet, so they are released here. The empty
            // slot stays for the next registration.
            FreeItems(count, values, names);
            return r;
        }
    }
    // From here on the table owns the arrays, and QzFreeEnumDeclarations or a changed declaration
    // releases them.
    if (flags)
        Flags[NbFlagsDefined++] = QzFlagsStruct{count, values, names};
    else
        Enums[NbEnumDefined++] = QzEnumStruct{count, values, names};
    return QZ_OK;
}

// Replaces the items of a type that is already declared; the type's own record, with its name and
// index, stays the same.
QZERROR ChangeDeclaration(QzGUID guid, const char* text, bool flags) {
    if ((flags ? Flags == nullptr : Enums == nullptr) || !text) return QZERR_INVALIDPARAMETER;
    int type = gParameterManager.ParameterGuidToType(guid);
    QZ_PARAMETER_TYPE* t = gParameterManager.GetParameterTypeDescription(type);
    if (!t || !t->Valid || t->ClassID != (flags ? QZ_PARAMKIND_FLAGS : QZ_PARAMKIND_ENUM)) return QZERR_GUIDINUSE;
    int index = t->TableIndex;
    // A type whose declaration was freed has index -1 and is refused here; it has to be declared
    // again through registration.
    if (index < 0 || index >= (flags ? NbFlagsDefined : NbEnumDefined)) return QZERR_GUIDINUSE;
    std::int32_t count = 0;
    std::int32_t* values = nullptr;
    char** names = nullptr;
    // The new text is parsed before the old items are released, so running out of memory leaves
    // the present declaration working.
    if (!ParseItems(text, count, values, names)) return QZERR_OUTOFMEMORY;
    if (flags) {
        FreeItems(Flags[index].NbItems, Flags[index].Values, Flags[index].Names);
        Flags[index] = QzFlagsStruct{count, values, names};
    } else {
        FreeItems(Enums[index].NbItems, Enums[index].Values, Enums[index].Names);
        Enums[index] = QzEnumStruct{count, values, names};
    }
    return QZ_OK;
}

// Counts names the way ParseItems does: "x,y" gives 2 and an empty text gives 1.
int MemberCount(const char* members) {
    int n = 1;
    for (const char* c = members; *c; ++c)
        if (*c == ',') ++n;
    return n;
}

}  // namespace

QZERROR QzRegisterNewEnum(QzGUID guid, const char* name, const char* text) {
    return RegisterEnumOrFlags(guid, name, text, false);
}

QZERROR QzRegisterNewFlags(QzGUID guid, const char* name, const char* text) {
    return RegisterEnumOrFlags(guid, name, text, true);
}

QZERROR QzChangeEnumDeclaration(QzGUID guid, const char* text) { return ChangeDeclaration(guid, text, false); }
QZERROR QzChangeFlagsDeclaration(QzGUID guid, const char* text) { return ChangeDeclaration(guid, text, true); }

namespace {
// The member types that follow `members` in a registration's argument list.
QZERROR RegisterStructureFromArgs(QzGUID guid, const char* name, const char* members, va_list args) {
    // Tested before the arguments are read, because the number of GUIDs to take is worked out from
    // `members`.
    if (!name || !members) return QZERR_INVALIDPARAMETER;
    std::vector<QzGUID> types(MemberCount(members));
    // A GUID has constructors, which clang counts against it in va_arg; it
    // is two words passed by value all the same.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wnon-pod-varargs"
#endif
    // The caller must pass one QzGUID, by value, for each name in `members`: "x,y,z" takes three.
    // The argument list carries no count of its own, so a difference cannot be detected here.
    for (QzGUID& type : types) type = va_arg(args, QzGUID);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    return QzRegisterNewStructureTypes(guid, name, members, types.data(), static_cast<int>(types.size()));
}
}  // namespace

QZERROR QzRegisterNewStructure(QzGUID guid, char* name, char* members, ...) {
    va_list args;
    va_start(args, members);
    const QZERROR result = RegisterStructureFromArgs(guid, name, members, args);
    va_end(args);
    return result;
}

QZERROR QzRegisterNewStructure(QzGUID guid, const char* name, const char* members, ...) {
    va_list args;
    va_start(args, members);
    const QZERROR result = RegisterStructureFromArgs(guid, name, members, args);
    va_end(args);
    return result;
}

QZERROR QzRegisterNewStructureTypes(QzGUID guid, const char* name, const char* members, const QzGUID* types,
                                    int count) {
    if (!name || !members) return QZERR_INVALIDPARAMETER;
    QZ_PARAMETER_TYPE* freed;
    if (QZERROR r = CheckDeclarable(guid, QZ_PARAMKIND_STRUCT, freed); r != QZ_OK) return r;
    const int n = MemberCount(members);
    auto* guids = static_cast<QzGUID*>(std::calloc(n, sizeof(QzGUID)));
    auto* names = static_cast<char**>(std::calloc(n, sizeof(char*)));
    // The slot is added only when both arrays were allocated, since the conditions are evaluated
    // from left to right.
    if (!guids || !names || !AddSlot(Records<QzStructStruct>(), Structs, NbStructDefined)) {
        std::free(guids);
        std::free(names);
        return QZERR_OUTOFMEMORY;
    }
    // Names without a matching GUID keep the null GUID from calloc, and GUIDs beyond the number of
    // names are ignored.
    for (int i = 0; i < n && i < count && types; ++i) guids[i] = types[i];
    const char* item = members;
    for (int i = 0; i < n; ++i) {
        const char* end = std::strchr(item, ',');
        std::size_t length = end ? static_cast<std::size_t>(end - item) : std::strlen(item);
        names[i] = CopyText(item, length);
        if (!names[i]) {
            // Exactly i names were copied before the failure, so that many are released along with
            // the array that holds them.
            FreeItems(i, nullptr, names);
            std::free(guids);
            return QZERR_OUTOFMEMORY;
        }
        item = end ? end + 1 : item + length;
    }
    if (freed) {
        // The member ids the type's values hold follow the new declaration.
        freed->DefaultSize = 4 * n;
        freed->TableIndex = NbStructDefined;
    } else {
        QZ_PARAMETER_TYPE record;
        FillCommon(record, guid, name);
        // Each member takes one 4-byte object id, so a structure of three members has a value of
        // 12 bytes.
        record.DefaultSize = 4 * n;
        record.CreateDefaultFunction = &QzStructCreateFunction;
        record.DeleteFunction = &QzStructDeleteFunction;
        record.SaveLoadFunction = &QzStructSaveLoadFunction;
        record.StringFunction = &QzStructStringFunction;
        record.TableIndex = NbStructDefined;
        record.ClassID = QZ_PARAMKIND_STRUCT;
        record.TypeFlags = QZ_PARAMTYPE_STRUCT;
        AskInterfaceManager(record);
        QZERROR r = gParameterManager.RegisterParameterType(&record);
        if (r != QZ_OK) {
            FreeItems(n, nullptr, names);
            std::free(guids);
            return r;
        }
    }
    // The table takes over both arrays here. Raising the count in the same statement keeps it
    // equal to the number of filled records.
    Structs[NbStructDefined++] = QzStructStruct{n, guids, names};
    return QZ_OK;
}

// Releases the contents of the three tables but keeps the types registered, so the type indexes
// held by parameters keep their meaning. QzRebuildBuiltInEnumDeclarations or a new registration
// can then supply fresh records.
void QzFreeEnumDeclarations() {
    for (int i = 0; i < NbEnumDefined; ++i) FreeItems(Enums[i].NbItems, Enums[i].Values, Enums[i].Names);
    for (int i = 0; i < NbFlagsDefined; ++i) FreeItems(Flags[i].NbItems, Flags[i].Values, Flags[i].Names);
    for (int i = 0; i < NbStructDefined; ++i) {
        FreeItems(Structs[i].NbMembers, nullptr, Structs[i].Names);
        std::free(Structs[i].Guids);
    }
    // The items had to be released before this point, since the records hold the sole pointers to
    // them. Swapping with an empty vector gives the storage back and leaves the table ready for
    // new declarations.
    std::vector<QzEnumStruct>().swap(Records<QzEnumStruct>());
    std::vector<QzFlagsStruct>().swap(Records<QzFlagsStruct>());
    std::vector<QzStructStruct>().swap(Records<QzStructStruct>());
    Enums = nullptr;
    Flags = nullptr;
    Structs = nullptr;
    NbEnumDefined = NbFlagsDefined = NbStructDefined = 0;
    // Every enum, flags and structure type stays registered, but its record
    // is gone: no index may keep pointing at the slot a later declaration
    // takes, and a module started again declares its types anew.
    for (int type = 0; type < gParameterManager.GetParameterTypesCount(); ++type) {
        QZ_PARAMETER_TYPE* t = gParameterManager.GetParameterTypeDescription(type);
        // -1 is what CheckDeclarable looks for when it lets a type be declared a second time.
        if (t->ClassID == QZ_PARAMKIND_ENUM || t->ClassID == QZ_PARAMKIND_FLAGS || t->ClassID == QZ_PARAMKIND_STRUCT)
            t->TableIndex = -1;
    }
}

// Registers the enums in list order, so their table indexes follow that order.
void QzRegisterBuiltInEnums() {
    for (int i = 0; i < QzBuiltInEnumCount(); ++i) {
        const QzBuiltInEnum& e = QzBuiltInEnumAt(i);
        QzRegisterNewEnum(e.guid, e.name, e.text);
    }
}

// Meant for the state after QzFreeEnumDeclarations, when the types are still registered but have
// no records. Going through QzRegisterNewEnum is not needed, as only the items and the index have
// to be restored. If memory runs out it stops, and the enums rebuilt so far stay usable.
void QzRebuildBuiltInEnumDeclarations() {
    // The built-in enums get their records back, in the same order.
    for (int i = 0; i < QzBuiltInEnumCount(); ++i) {
        const QzBuiltInEnum& e = QzBuiltInEnumAt(i);
        std::int32_t count = 0;
        std::int32_t* values = nullptr;
        char** names = nullptr;
        if (!ParseItems(e.text, count, values, names)) return;
        if (!AddSlot(Records<QzEnumStruct>(), Enums, NbEnumDefined)) {
            FreeItems(count, values, names);
            return;
        }
        // The index is stored before the count is raised on the next line, so it names the slot
        // about to be filled.
        if (QZ_PARAMETER_TYPE* t = gParameterManager.GetParameterTypeDescription(e.guid)) t->TableIndex = NbEnumDefined;
        Enums[NbEnumDefined++] = QzEnumStruct{count, values, names};
    }
}
