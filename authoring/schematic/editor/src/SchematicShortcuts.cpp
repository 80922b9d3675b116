// The view's side of parameter shortcuts: the registry of nodes that carry
// shortcuts (re-bound after loads), their purge once their parameters are
// gone, and keeping shapes and link types in step with the source. Also the
// re-validation of links after a building block's pins or a parameter's
// type changed.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "win/windows.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "schematic/VBehavior.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VTypes.h"
#include "schematiceditor/ParameterTypeChangeDialog.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"

namespace {
// Keeps a list of the ids of parameter nodes that carry shortcuts, and acts on it when parameters
// vanish or change type. Ids are stored as pointer-sized words, so each use casts an entry back to
// int and resolves it through GetSchematicNode, taking null to mean that there is no such node.
// AddShortcutId fills the list, PurgeShortcuts and RemoveShortcutsOf take entries out, and
// CheckShortcutLinkTypes reads it for CheckParameterTypeChange. RefreshSealedPins and
// RefreshShortcutsOf leave the list alone and work from a block's links and a parameter's own
// shortcuts.
void* ShortcutWord(int id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id)); }
}  // namespace

void CUIKSchematicView::AddShortcutId(VNode* node) {
    if (!node) return;
    // A negative Find result means the id is absent, so registering a node twice still leaves one
    // entry.
    if (shortcutRegistry_.Find(ShortcutWord(node->GetID())) < 0) shortcutRegistry_.Append(ShortcutWord(node->GetID()));
}

int CUIKSchematicView::PurgeShortcuts() {
    int removed = 0;
    // Runs from the end because RemoveAt shifts the later entries down; those still to visit keep
    // their index.
    for (int i = shortcutRegistry_.GetCount() - 1; i >= 0; --i) {
        VNode* node =
            GetSchematicNode(static_cast<int>(reinterpret_cast<std::intptr_t>(shortcutRegistry_.ElementAt(i))));
        // Only a parameter node that resolves and has lost its engine object is purged. Ids that
        // resolve to nothing are passed over and stay in the registry.
        if (!node || !IsVNodeKindOf(node, VT_PARAM) || node->GetObject()->GetQzObject()) continue;
        shortcutRegistry_.RemoveAt(i, 1);
        DeleteElement(node, GetManager(), 0);
        removed = 1;
    }
    return removed;
}

void CUIKSchematicView::RemoveShortcutsOf(VNode* node) {
    if (!node || !vectorWindow_ || !IsVNodeKindOf(node, VT_PARAM)) return;
    auto* p = static_cast<VParam*>(node->GetObject());
    // A shortcut that goes is only detached here: it leaves the registry, loses its engine object
    // and is struck from its source's shortcuts. Its node is not deleted by this method.
    if (p->IsShortcut()) {
        shortcutRegistry_.RemoveValue(ShortcutWord(node->GetID()), 1);
        VNode* source = p->GetSourceNode();
        p->SetQzObject(nullptr);
        if (source && IsVNodeKindOf(source, VT_PARAM)) static_cast<VParam*>(source->GetObject())->RemoveShortcut(node);
        return;
    }
    if (!p->HasShortcuts()) return;
    CUIKList shortcuts;
    // The shortcuts are copied out first, since RemoveAllShortcuts empties the parameter's own
    // record and the loop below still needs the nodes.
    p->GetShortcutNodes(&shortcuts);
    VNode* container = node->GetParentObjectNode();
    p->RemoveAllShortcuts();
    for (shortcuts.Rewind(); !shortcuts.IsAtEnd(); shortcuts.Next()) {
        auto* s = static_cast<VNode*>(shortcuts.GetCurrent());
        if (!s || GetSchematicNode(s->GetID()) != s) continue;
        // A shortcut is spared only when it shares the source's parent object and no longer has an
        // engine object. The others lose their registry entry and then their node.
        if (s->GetParentObjectNode() != container || s->GetObject()->GetQzObject()) {
            shortcutRegistry_.RemoveValue(ShortcutWord(s->GetID()), 1);
            DeleteElement(s, GetManager(), 0);
        }
    }
}

int CUIKSchematicView::CheckShortcutLinkTypes(QzObject* parameter, CUIKList* badLinks) {
    // One failing owner turns the result to 0, but the loop goes on so that the owners of the
    // remaining shortcuts are tested too, with the same badLinks list.
    int result = 1;
    for (int i = 0; i < shortcutRegistry_.GetCount(); ++i) {
        VNode* node =
            GetSchematicNode(static_cast<int>(reinterpret_cast<std::intptr_t>(shortcutRegistry_.ElementAt(i))));
        if (!node || !IsVNodeKindOf(node, VT_PARAM) || node->GetObject()->GetQzObject() != parameter) continue;
        VNode* owner = node->GetParentObjectNode();
        if (!owner || !IsVNodeKindOf(owner, VT_PARAMABLE)) continue;
        if (!static_cast<VParamAble*>(owner->GetObject())->TestLinkTypes(node, badLinks)) result = 0;
    }
    return result;
}

int CUIKSchematicView::RefreshShortcutsOf(VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_PARAM)) return 0;
    auto* p = static_cast<VParam*>(node->GetObject());
    // Works out the source first, so the call has the same group to refresh whether it is given
    // the source or one of its shortcuts. With shortcuts A and B and a call on A, B is reshaped in
    // the loop, the source after it, and A is left to the caller.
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
        // Set for any other shortcut in the group, even one that is not a local parameter box and
        // so is not reshaped.
        refreshed = 1;
        if (IsVNodeKindOf(s, VT_PARAMLOCAL)) {
            auto* box = static_cast<VParamLocal*>(s->GetObject());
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

void CUIKSchematicView::RefreshSealedPins(VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) return;
    auto* vb = static_cast<VBehavior*>(node->GetObject());
    if (!vb->IsBuildingBlock()) return;
    QzBehavior* b = vb->GetQzBehavior();
    if (!b) return;
    // Pins are brought up to date before the links are read, so that the validity test and the
    // index lookups below see the new pins.
    vb->UpdatePins(1, 1, 1, 1, 1);
    vb->FitToPins(1);
    CUIKList links;
    vb->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* linkNode = static_cast<VNode*>(links.GetCurrent());
        if (!linkNode || !IsVNodeKindOf(linkNode, VT_LINK)) continue;
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        if (!link->IsValid()) {
            DeleteElement(linkNode, nullptr, 0);
            continue;
        }
        // Either end may sit on the changed block, so both are checked: 0 is the source, 1 the
        // destination.
        for (int end = 0; end < 2; ++end) {
            VNode* endNode = end ? link->GetDestination() : link->GetSource();
            const int type = end ? link->GetDestinationType() : link->GetSourceType();
            QzObject* o = QzGetObject(end ? link->GetDestinationQzID() : link->GetSourceQzID());
            const int stored = end ? link->GetDestinationIndex() : link->GetSourceIndex();
            // Stays at -10 when no lookup below applies to this end, which then remains as it is.
            int index = -10;
            if (!endNode || !o) continue;
            if (link->GetLinkType() == VLINK_IO && IsVNodeKindOf(endNode, VT_BEHAVIOR)) {
                auto* eb = static_cast<VBehavior*>(endNode->GetObject());
                QzBehavior* engine = eb->GetQzBehavior();
                if (engine && type == VT_BEHAVIORINPUT) index = engine->GetInputPosition(static_cast<QzBehaviorIO*>(o));
                if (engine && type == VT_BEHAVIOROUTPUT)
                    index = engine->GetOutputPosition(static_cast<QzBehaviorIO*>(o));
            } else if (link->GetLinkType() == VLINK_PARAMETER && IsVNodeKindOf(endNode, VT_PARAMABLE)) {
                auto* pa = static_cast<VParamAble*>(endNode->GetObject());
                if (type == VT_PARAMIN) index = pa->GetInputParameterIndex(static_cast<QzParameterIn*>(o));
                if (type == VT_PARAMOUT) index = pa->GetOutputParameterIndex(static_cast<QzParameterOut*>(o));
                if (type == VT_PARAMLOCAL) index = pa->GetLocalParameterIndex(static_cast<QzParameterLocal*>(o));
                if (type == VT_PARAMTARGET) index = -2;
            }
            // An end is set again only when its pin was found at another place. If the link stores
            // index 1 and the pin now sits at 2, the end is set to 2; a lookup giving 1 or -1
            // changes nothing. The -2 of a parameter target passes this test unless it is already
            // stored.
            if (index == -10 || index == -1 || index == stored) continue;
            if (end)
                link->SetDestinationEnd(endNode, index, 0);
            else
                link->SetSourceEnd(endNode, index, 0);
        }
    }
}

int CUIKSchematicView::CheckParameterTypeChange(VNode* node, QzStateChunk* saved) {
    if (!node || !IsVNodeKindOf(node, VT_PARAMABLE)) return 0;
    auto* owner = static_cast<VParamAble*>(node->GetObject());
    VNode* child = owner->GetActiveChild();
    if (!child) return 0;
    CUIKList bad;
    bool fits = true;
    const bool boxOrOut = IsVNodeKindOf(child, VT_PARAMLOCAL) || IsVNodeKindOf(child, VT_PARAMOUT);
    auto* p = IsVNodeKindOf(child, VT_PARAM) ? static_cast<VParam*>(child->GetObject()) : nullptr;
    if (!boxOrOut || !p || (!p->HasShortcuts() && !p->IsShortcut())) {
        fits = owner->TestLinkTypes(child, &bad) && fits;
    } else {
        // The call stands left of && so that it runs even when fits is already false; otherwise
        // later tests would be skipped and their bad links missed.
        fits = CheckShortcutLinkTypes(p->GetQzObject(), &bad) && fits;
        if (p->HasShortcuts()) fits = owner->TestLinkTypes(child, &bad) && fits;
        // A shortcut's source has links under its own owner, so that owner has to test them.
        if (p->IsShortcut()) {
            VNode* source = p->GetSourceNode();
            VNode* sourceOwner = source ? source->GetParentObjectNode() : nullptr;
            if (source && IsVNodeKindOf(source, VT_PARAM) && sourceOwner && IsVNodeKindOf(sourceOwner, VT_PARAMABLE))
                fits = static_cast<VParamAble*>(sourceOwner->GetObject())->TestLinkTypes(source, &bad) && fits;
        }
    }
    if (fits) return 0;
    // 2 means the new type stays and the bad links go. Without a saved state there is nothing to
    // restore, so the question is not asked.
    int answer = 2;
    if (saved) {
        ParameterTypeChangeDialog dialog(vectorWindow_ ? vectorWindow_->GetWindow() : nullptr);
        answer = dialog.DoModal() == IDOK ? 1 : 2;
    }
    if (answer == 1) {
        QzObject* o = child->GetObject()->GetQzObject();
        if (o && (o->GetClassID() == QZCID_PARAMETERIN || o->GetClassID() == QZCID_PARAMETEROUT ||
                  o->GetClassID() == QZCID_PARAMETERLOCAL))
            o->ReadState(saved);
        return 0;
    }
    // The return value tells the outcome: 1 when the new type was kept at the cost of the links, 0
    // when all fits or the user chose to go back.
    for (bad.Rewind(); !bad.IsAtEnd(); bad.Next()) {
        auto* link = static_cast<VNode*>(bad.GetCurrent());
        if (link && GetSchematicNode(link->GetID()) == link) DeleteElement(link, nullptr, 0);
    }
    return 1;
}
