/*
 * Answers two questions for the schematic model: whether one type code derives from another, and
 * which VNode stands for an engine object. Kind checks read a bit table built once from the
 * derivation rows. Node look-ups go through one process-wide map keyed by object ID, which the
 * set, remove and clear functions share; it does not own the nodes.
 */
#include "schematic/model/VTypes.h"

#include <array>
#include <bitset>
#include <unordered_map>
#include <vector>

#include "Qz2/QzObject.h"

namespace {

struct DerivationRow {
    int base;
    std::vector<int> codes;
};

// Each row lists every descendant, not just direct children, because the check never walks up a
// chain. A new code must join the row of each of its bases: 294 stands under VT_PARAMIN,
// VT_PARAMPIN, VT_LINKABLE, VT_COMPOSITE and VT_OBJECT.
const DerivationRow kDerivation[] = {
    {VT_OBJECT, {259, 260, 261, 262, 263, 264, 265, 266, 270, 271, 272, 273,
                 274, 277, 278, 279, 286, 287, 288, 289, 290, 292, 293, 294}},
    {VT_COMPOSITE, {266, 270, 273, 274, 277, 279, 288, 289, 290, 292, 293, 294}},
    {VT_LINKABLE, {270, 272, 273, 274, 277, 279, 288, 289, 290, 292, 293, 294}},
    {VT_PARAMABLE, {270, 273, 277}},
    {VT_PARAM, {289, 290, 292}},
    {VT_BEHAVIORCONTAINER, {270, 277}},
    {VT_PARAMIN, {294}},
    {VT_PARAMPIN, {288, 289, 294}},
    {VT_BEHAVIORIO, {286, 287}},
};

// The map holds no references: nodes remove their own entries.
std::unordered_map<QZ_ID, VNode*>& NodeMap() {
    static std::unordered_map<QZ_ID, VNode*> map;
    return map;
}

int theSchematicClearing = 0;

}  // namespace

namespace {

// The derivation table as bits: one row of derived codes per base code, so
// that the kind checks made for every element drawn cost one look-up.
constexpr int kFirstCode = VT_OBJECT;
// Codes at kFirstCode + 64 or above are dropped silently when the bits are built, so raise this if
// the codes outgrow it.
constexpr int kCodeCount = 64;

struct DerivationBits {
    std::array<std::bitset<kCodeCount>, kCodeCount> derived{};
    DerivationBits() {
        for (const DerivationRow& row : kDerivation)
            for (int c : row.codes)
                if (InRange(row.base) && InRange(c)) derived[Index(row.base)].set(Index(c));
    }
    static bool InRange(int code) { return code >= kFirstCode && code < kFirstCode + kCodeCount; }
    static size_t Index(int code) { return static_cast<size_t>(code - kFirstCode); }
};

const DerivationBits& Derivation() {
    static const DerivationBits bits;
    return bits;
}

}  // namespace

bool IsVTypeDerivedFrom(int a, int b) {
    // Equal codes match before any range check, even codes the table doesn't know.
    if (a == b) return true;
    if (b < VT_OBJECT || b > VT_BEHAVIORIO) return false;
    if (!DerivationBits::InRange(a)) return false;
    return Derivation().derived[DerivationBits::Index(b)].test(DerivationBits::Index(a));
}

// Reserves at least 1009 buckets; existing entries stay.
void InitQzNodeMap() { NodeMap().rehash(1009); }

VNode* GetNodeFromQzID(QZ_ID id) {
    auto it = NodeMap().find(id);
    return it == NodeMap().end() ? nullptr : it->second;
}

VNode* GetNodeFromQzObject(QzObject* object) { return object ? GetNodeFromQzID(object->GetID()) : nullptr; }

void SetNodeForQzObject(QzObject* object, VNode* node) {
    if (!object) return;
    // A null node erases the entry, so the map count covers real nodes only.
    if (node)
        NodeMap()[object->GetID()] = node;
    else
        NodeMap().erase(object->GetID());
}

void RemoveQzObjectFromNodeMap(QzObject* object) {
    if (object) NodeMap().erase(object->GetID());
}

void RemoveQzIDFromNodeMap(QZ_ID id) { NodeMap().erase(id); }
void ClearQzNodeMap() { NodeMap().clear(); }
int GetQzNodeMapCount() { return static_cast<int>(NodeMap().size()); }

void SetSchematicClearing(int flag) { theSchematicClearing = flag; }
int IsSchematicClearing() { return theSchematicClearing; }
