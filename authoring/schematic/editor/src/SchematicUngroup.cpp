// Dissolving a behavior box: its inner behaviors, operations, comments,
// local parameters and inner links move one level up, keeping their place;
// the box goes and its engine behavior, now in no graph, is destroyed.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "host/Notifications.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "win/windows.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "schematic/VBehavior.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VParamOp.h"
#include "schematic/VScript.h"
#include "schematic/VTypes.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"

// Works on the engine graph and the drawn graph side by side: sub-behaviors, operations and links
// leave the box's QzBehavior for the parent's, while their nodes go to the parent node. The order
// matters: children move first, parameter boxes are remade next, and links are carried over while
// the box still stands; only then do its leftover links, its node and its engine behavior go. The
// result is 0 on success and also when the call does not apply, as for a minimized box, and -1
// when the window, an engine behavior or a container parent is missing.
int CUIKSchematicView::UngroupBehavior(VNode* node, VManager* manager, int redraw) {
    if (!vectorWindow_) return -1;
    VManager* m = manager ? manager : vectorWindow_->GetManager();
    if (!m) return 0;
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) return 0;
    auto* e = static_cast<VBehavior*>(node->GetObject());
    if (e->IsMinimized()) return 0;
    QzBehavior* b = e->GetQzBehavior();
    VNode* parent = node->GetParent();
    if (!b || !parent || !IsVNodeKindOf(parent, VT_BEHAVIORCONTAINER)) return -1;
    auto* pe = static_cast<VBehaviorContainer*>(parent->GetObject());
    QzBehavior* pb = pe->GetQzBehavior();
    if (!pb) return -1;
    // The view remembers the isolated behavior by id, so the mark is cleared before the node with
    // that id disappears.
    if (isolatedBehavior_ && node->GetID() == isolatedBehavior_) {
        e->SetIsolated(false);
        isolatedBehavior_ = 0;
        SetButtonCheck(kTbIsolate, 0);
    }
    e->DeleteLocalsOfInputs();
    // The id and the top-level flag are read now because they are needed after the behavior has
    // been destroyed, for the lookup and the closing notification.
    const QZ_ID id = b->GetID();
    const bool topLevel = (b->GetFlags() & QZBEHAVIOR_TOPLEVEL) != 0;
    if (topLevel)
        SendUINotification(UINotify::ObjectDeleting, editor_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    pb->RemoveSubBehavior(id);

    // Children that move up, as they were when the walk began.
    CUIKList children;
    // A separate list is walked, so handing children to the parent cannot upset the loop over the
    // box's own child list.
    for (int i = 0; i < node->GetChildCount(); ++i) children.AddTail(node->GetChild(i));
    for (children.Rewind(); !children.IsAtEnd(); children.Next()) {
        auto* c = static_cast<VNode*>(children.GetCurrent());
        if (!c || !c->GetObject()) continue;
        const int type = c->GetObject()->GetType();
        if (type == VT_BEHAVIOR) {
            if (QzBehavior* sub = static_cast<VBehavior*>(c->GetObject())->GetQzBehavior()) {
                b->RemoveSubBehavior(sub->GetID());
                const int error = pb->AddSubBehavior(sub);
                if (error) ReportAddBehaviorError(error, pb->GetOwner(), pb, sub);
            }
        } else if (type == VT_PARAMOP) {
            if (QzParameterOperation* op = static_cast<VParamOp*>(c->GetObject())->GetQzOperation()) {
                b->RemoveParameterOperation(op->GetID());
                pb->AddParameterOperation(op);
            }
        } else if (type != VT_FILLEDRECT && type != VT_COMMENT) {
            continue;
        }
        // Read before the parent changes and set again afterwards: a child at (300, 120) is put
        // back at (300, 120), wherever the new parent stands.
        const VPointF at = c->GetAbsolutePosition();
        parent->AddChild(c);
        c->SetAbsolutePosition(at);
    }

    // Local parameter and shortcut boxes get new boxes in the parent.
    CUIKList boxes;
    e->GetChildrenOfType(&boxes, VT_OBJECT);
    for (boxes.Rewind(); !boxes.IsAtEnd(); boxes.Next()) {
        auto* box = static_cast<VNode*>(boxes.GetCurrent());
        if (!box || !IsVNodeKindOf(box, VT_PARAMLOCAL)) continue;
        auto* local = static_cast<VParamLocal*>(box->GetObject());
        // What the new box needs is read before RemoveLocalParameter takes the old one away.
        QzObject* parameter = local->GetQzObject();
        const VPointF at = box->GetAbsolutePosition();
        const std::uint32_t mode = local->GetDisplayMode();
        const bool shortcut = local->IsShortcut();
        QzObject* source = shortcut ? local->GetSourceQzObject() : nullptr;
        e->RemoveLocalParameter(local->GetLocalId(), m, 0);
        if (!parameter) continue;
        // A shortcut is remade on its source object, or on its own parameter when no source is
        // found.
        VNode* made = shortcut ? pe->AddShortcut(at.x, at.y, source ? source : parameter, mode, 0, -1)
                               : pe->AddLocalParameter(at.x, at.y, static_cast<QzParameterLocal*>(parameter), mode, 0);
        if (made) made->SetAbsolutePosition(at);
    }

    // Inner links go up with what they join.
    CUIKList links;
    e->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* linkNode = static_cast<VNode*>(links.GetCurrent());
        if (!linkNode || !IsVNodeKindOf(linkNode, VT_LINK)) continue;
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        const bool paramEnd =
            IsVNodeKindOf(link->GetSource(), VT_PARAM) || IsVNodeKindOf(link->GetDestination(), VT_PARAM);
        // Two kinds of link move: those in the box's graph with a parameter at one end, and those
        // that end on the box itself.
        const bool moves =
            (link->IsInGraphOf(e) && paramEnd) || link->GetSource() == node || link->GetDestination() == node;
        if (!moves) continue;
        e->RemoveLink(linkNode);
        pe->AddLink(linkNode);
        // Only links with an engine link object need a transfer between the two behaviors; the
        // others are moved as nodes alone.
        if (QzBehaviorLink* engineLink = link->GetQzLink()) {
            b->RemoveSubBehaviorLink(engineLink->GetID());
            pb->AddSubBehaviorLink(engineLink);
        }
        // An end on the box is handed to the parent, so that the DeleteLinksOf call below does not
        // take the moved link with it.
        if (link->GetSource() == node) link->SetSourceNode(parent);
        if (link->GetDestination() == node) link->SetDestinationNode(parent);
    }

    e->RemoveTwinnedParameters(false);
    m->DeleteLinksOf(node, 0);
    RemoveQzObjectFromNodeMap(b);
    node->DeleteTree(m, true, true);
    parent->RemoveChild(node);
    m->DeleteObject(node);
    // The dissolved behavior is in no graph: it must not be saved.
    if (QzObject* gone = QzGetObject(id)) QzDestroyObject(gone);

    if (IsVNodeKindOf(parent, VT_BEHAVIOR)) {
        static_cast<VBehavior*>(pe)->UpdateDepth(0);
    } else if (IsVNodeKindOf(parent, VT_SCRIPT)) {
        static_cast<VScript*>(pe)->UpdateLayout();
        RestackScripts();
    }
    if (topLevel)
        SendUINotification(UINotify::ObjectsDeleted, editor_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    // Runs after the destruction, when registered shortcuts whose parameter has gone can be
    // recognised by their missing engine object.
    PurgeShortcuts();
    // The content of every enclosing container has changed too, so the icons are updated all the
    // way up.
    for (VNode* up = parent; up; up = up->GetParent())
        if (IsVNodeKindOf(up, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(up->GetObject())->UpdateFlagIcons();
    if (redraw) vectorWindow_->Draw(nullptr, true, nullptr, false);
    return 0;
}
