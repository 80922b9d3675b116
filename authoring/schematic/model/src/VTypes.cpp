#include "schematic/model/VTypes.h"

#include <array>
#include <bitset>
#include <unordered_map>
#include <vector>

#include "Qz2/QzObject.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParamAble.h"

namespace {

struct DerivationRow {
    int base;
    std::vector<int> codes;
};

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

CUIKList& IsolationList() {
    static CUIKList list;
    return list;
}

int theSchematicClearing = 0;

}  // namespace

namespace {

// The derivation table as bits: one row of derived codes per base code, so
// that the kind checks made for every element drawn cost one look-up.
constexpr int kFirstCode = VT_OBJECT;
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
    if (a == b) return true;
    if (b < VT_OBJECT || b > VT_BEHAVIORIO) return false;
    if (!DerivationBits::InRange(a)) return false;
    return Derivation().derived[DerivationBits::Index(b)].test(DerivationBits::Index(a));
}

bool IsVObjectKindOf(const VObject* element, int code) {
    return element && IsVTypeDerivedFrom(element->GetType(), code);
}

bool IsVNodeKindOf(CUIKObject* object, int code) {
    if (!object) return false;
    if (object->GetClassID() != UIK_GRAPHNODE_CLASS) return false;
    if (code == VT_NODE) return true;
    VObject* element = static_cast<VNode*>(object)->GetObject();
    return element && IsVTypeDerivedFrom(element->GetType(), code);
}

VNode* GetSchematicNode(int id) {
    CUIKObject* o = TheObjectManager.GetGraphNode(id);
    return o && o->GetClassID() == UIK_GRAPHNODE_CLASS ? static_cast<VNode*>(o) : nullptr;
}

void InitQzNodeMap() { NodeMap().rehash(1009); }

VNode* GetNodeFromQzID(QZ_ID id) {
    auto it = NodeMap().find(id);
    return it == NodeMap().end() ? nullptr : it->second;
}

VNode* GetNodeFromQzObject(QzObject* object) { return object ? GetNodeFromQzID(object->GetID()) : nullptr; }

void SetNodeForQzObject(QzObject* object, VNode* node) {
    if (!object) return;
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

void HideForIsolation(VNode* node, VNode* kept) {
    if (!node || node == kept || !node->IsVisible()) return;
    CUIKList children;
    node->GetChildrenOfType(&children, VT_OBJECT);
    for (children.Rewind(); !children.IsAtEnd(); children.Next())
        HideForIsolation(static_cast<VNode*>(children.GetCurrent()), kept);
    if (IsVNodeKindOf(node, VT_PARAMABLE)) {
        CUIKList links;
        static_cast<VParamAble*>(node->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
            auto* link = static_cast<VNode*>(links.GetCurrent());
            if (!IsVNodeKindOf(link, VT_LINK) || !link->IsVisible()) continue;
            link->SetVisible(false, false, nullptr);
            IsolationList().AddTail(UIKWord(link->GetID()));
        }
    }
    if (!IsVNodeKindOf(node, VT_SCRIPT)) {
        node->SetVisible(false, false, nullptr);
        IsolationList().AddTail(UIKWord(node->GetID()));
    }
}

void RestoreIsolatedNodes() {
    CUIKList& list = IsolationList();
    for (list.Rewind(); !list.IsAtEnd(); list.Next())
        if (VNode* n = GetSchematicNode(static_cast<int>(UIKWordValue(list.GetCurrent()))))
            n->SetVisible(true, false, nullptr);
    list.RemoveAll();
}

int GetIsolatedNodeCount() { return IsolationList().GetCount(); }

void SetSchematicClearing(int flag) { theSchematicClearing = flag; }
int IsSchematicClearing() { return theSchematicClearing; }
