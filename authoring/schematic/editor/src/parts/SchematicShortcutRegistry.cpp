// The schematic view's parameter shortcuts.
#include "schematic/editor/parts/SchematicShortcutRegistry.h"

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "win/windows.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/dialogs/ParameterTypeChangeDialog.h"
#include "schematic/editor/parts/UIKVectorWindow.h"

namespace {
// Keeps the ids of the schematic's parameter shortcut boxes and the ties between a shortcut and
// its source parameter. Entries are ids stored in pointer-sized words and resolved to nodes on
// use, so an entry may outlive its node and is then skipped. A tie has two ends, the source's list
// of shortcuts and the shortcut's reference to its source, and the methods that remove or remake
// boxes have to deal with both as well as with ids_.
void* ShortcutWord(int id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id)); }
}  // namespace

void SchematicShortcutRegistry::AddShortcutId(VNode* node) {
    if (!node) return;
    if (ids_.Find(ShortcutWord(node->GetID())) < 0) ids_.Append(ShortcutWord(node->GetID()));
}

// Keeps the entry's place in the list when a box is made anew. With ids 7, 9, 12, replacing 9 by a
// node with id 30 gives 7, 30, 12, and replacing it by null gives 7, 12. An unknown old id turns
// the call into a plain add, which ignores null.
void SchematicShortcutRegistry::Replace(int oldId, VNode* node) {
    const int i = ids_.Find(ShortcutWord(oldId));
    if (i < 0)
        AddShortcutId(node);
    else if (node)
        ids_.SetAt(i, ShortcutWord(node->GetID()));
    else
        ids_.RemoveAt(i, 1);
}

// Removes the listed parameter boxes that have no engine object any more. Entries whose node is
// gone are passed over and stay listed. The result is 1 if anything was removed, not a count.
int SchematicShortcutRegistry::PurgeShortcuts(CUIKVectorWindow* window) {
    int removed = 0;
    // Going backwards keeps the indexes still to be visited valid after RemoveAt.
    for (int i = ids_.GetCount() - 1; i >= 0; --i) {
        VNode* node = GetSchematicNode(static_cast<int>(reinterpret_cast<std::intptr_t>(ids_.ElementAt(i))));
        if (!node || !IsVNodeKindOf(node, VT_PARAM) || node->GetObject()->GetQzObject()) continue;
        ids_.RemoveAt(i, 1);
        removal_.RemoveNode(window, node, window ? window->GetManager() : nullptr, 0);
        removed = 1;
    }
    return removed;
}

// Called on a shortcut, it cuts that one loose from its source; called on a source, it cuts loose
// all its shortcuts and removes boxes among them.
void SchematicShortcutRegistry::RemoveShortcutsOf(CUIKVectorWindow* window, VNode* node) {
    if (!node || !window || !IsVNodeKindOf(node, VT_PARAM)) return;
    auto* p = static_cast<VParam*>(node->GetObject());
    if (p->IsShortcut()) {
        ids_.RemoveValue(ShortcutWord(node->GetID()), 1);
        // The source is fetched before the engine object is taken from the shortcut, so the tie
        // can still be followed when the source is told to drop it.
        VNode* source = p->GetSourceNode();
        p->SetQzObject(nullptr);
        if (source && IsVNodeKindOf(source, VT_PARAM)) static_cast<VParam*>(source->GetObject())->RemoveShortcut(node);
        return;
    }
    if (!p->HasShortcuts()) return;
    CUIKList shortcuts;
    // The nodes are copied into a list of their own first, because RemoveAllShortcuts empties the
    // one they come from.
    p->GetShortcutNodes(&shortcuts);
    VNode* container = node->GetParentObjectNode();
    p->RemoveAllShortcuts();
    for (shortcuts.Rewind(); !shortcuts.IsAtEnd(); shortcuts.Next()) {
        auto* s = static_cast<VNode*>(shortcuts.GetCurrent());
        if (!s || GetSchematicNode(s->GetID()) != s) continue;
        // A shortcut in the same container as the source whose engine object is gone keeps its box
        // and its id here; PurgeShortcuts removes boxes in that state.
        if (s->GetParentObjectNode() != container || s->GetObject()->GetQzObject()) {
            ids_.RemoveValue(ShortcutWord(s->GetID()), 1);
            removal_.RemoveNode(window, s, window->GetManager(), 0);
        }
    }
}

// Returns 0 if any shortcut of the parameter fails its owner's link test. It does not stop at the
// first failure, so every matching shortcut is tested with the same badLinks list.
int SchematicShortcutRegistry::CheckShortcutLinkTypes(QzObject* parameter, CUIKList* badLinks) {
    int result = 1;
    for (int i = 0; i < ids_.GetCount(); ++i) {
        VNode* node = GetSchematicNode(static_cast<int>(reinterpret_cast<std::intptr_t>(ids_.ElementAt(i))));
        if (!node || !IsVNodeKindOf(node, VT_PARAM) || node->GetObject()->GetQzObject() != parameter) continue;
        VNode* owner = node->GetParentObjectNode();
        if (!owner || !IsVNodeKindOf(owner, VT_PARAMABLE)) continue;
        if (!static_cast<VParamAble*>(owner->GetObject())->TestLinkTypes(node, badLinks)) result = 0;
    }
    return result;
}

// Starts from the source whichever box it is given. For a source S with shortcuts A and B, a call
// on A updates B and then S, but not A itself, which is left to the caller. The result is 0 when
// no other box exists.
int SchematicShortcutRegistry::RefreshShortcutsOf(VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_PARAM)) return 0;
    auto* p = static_cast<VParam*>(node->GetObject());
    VNode* source = p->IsShortcut() ? p->GetSourceNode() : node;
    if (!source || !IsVNodeKindOf(source, VT_PARAM)) return 0;
    auto* sp = static_cast<VParam*>(source->GetObject());
    if (!sp->HasShortcuts()) return 0;
    int refreshed = 0;
    CUIKList shortcuts;
    sp->GetShortcutNodes(&shortcuts);
    for (shortcuts.Rewind(); !shortcuts.IsAtEnd(); shortcuts.Next()) {
        auto* s = static_cast<VNode*>(shortcuts.GetCurrent());
        if (!s || s == node) continue;
        refreshed = 1;
        if (IsVNodeKindOf(s, VT_PARAMLOCAL)) {
            auto* box = static_cast<VParamLocal*>(s->GetObject());
            // Passing the present variant back keeps the box in the form it has while its shape is
            // worked out again.
            box->UpdateShape(box->GetShapeVariant(), 1, 0);
        }
    }
    if (source != node && IsVNodeKindOf(source, VT_PARAMLOCAL)) {
        auto* box = static_cast<VParamLocal*>(source->GetObject());
        box->UpdateShape(box->GetShapeVariant(), 1, 0);
        refreshed = 1;
    }
    return refreshed;
}

// Moves a parameter box to another container by removing it and making a new one at the given
// point. The box p must not be used afterwards; the result is null if no new box could be made.
VNode* SchematicShortcutRegistry::RemakeBox(VNode* p, VBehaviorContainer* from, VBehaviorContainer* to, VManager* m,
                                            VPointF at) {
    auto* box = static_cast<VParamLocal*>(p->GetObject());
    // The parameter, the display mode and, further down, the ids and ties are read first, since
    // the old box is gone once its container has removed it.
    QzObject* parameter = box->GetQzObject();
    const std::uint32_t mode = box->GetDisplayMode();
    if (!box->IsShortcut()) {
        CUIKList shortcuts;
        box->GetShortcutNodes(&shortcuts);
        from->RemoveLocalParameter(box->GetLocalId(), m, 0);
        VNode* made = to->AddLocalParameter(at.x, at.y, static_cast<QzParameterLocal*>(parameter), mode, 0);
        if (!made) return nullptr;
        made->SetAbsolutePosition(at);
        auto* again = static_cast<VParamLocal*>(made->GetObject());
        for (shortcuts.Rewind(); !shortcuts.IsAtEnd(); shortcuts.Next()) {
            auto* shortcut = static_cast<VNode*>(shortcuts.GetCurrent());
            if (!IsVNodeKindOf(shortcut, VT_PARAMLOCAL)) continue;
            // Both ends of the tie are renewed: the new box lists the shortcut, and the shortcut
            // names the new box as its source.
            again->AddShortcut(shortcut);
            static_cast<VParam*>(shortcut->GetObject())->SetSource(made);
        }
        return made;
    }
    VNode* source = box->GetSourceNode();
    const QZ_ID sourceId = box->GetSourceQzID();
    const int oldId = p->GetID();
    from->RemoveShortcut(box->GetLocalId(), m);
    VNode* made = to->AddShortcut(at.x, at.y, parameter, mode, 0, -1);
    VParam* sourceParam = IsVNodeKindOf(source, VT_PARAM) ? static_cast<VParam*>(source->GetObject()) : nullptr;
    if (made) {
        made->SetAbsolutePosition(at);
        auto* again = static_cast<VParam*>(made->GetObject());
        again->SetSource(source);
        again->SetSourceQzID(sourceId);
        if (sourceParam) sourceParam->AddShortcut(made);
    }
    // A box that could not be made again leaves no trace of the old one.
    Replace(oldId, made);
    // The old box can no longer be reached as a node, so the source drops it by the id saved
    // before the removal, even when no new box was made.
    if (sourceParam) sourceParam->RemoveShortcutID(oldId);
    return made;
}

// Shortcuts and local parameters are numbered separately in a container, so an index means
// something only together with the kind of box. The box's element must be a VParamLocal, as the
// cast does not check it.
int SchematicShortcutRegistry::IndexOfBox(VBehaviorContainer* container, VNode* box) {
    auto* p = static_cast<VParamLocal*>(box->GetObject());
    if (p->IsShortcut()) return container->GetShortcutIndex(box);
    return container->GetLocalIndex(static_cast<QzParameterLocal*>(p->GetQzObject()));
}
