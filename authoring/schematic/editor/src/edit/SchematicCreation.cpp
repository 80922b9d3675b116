// Creating in the drawn graph.
//
// Sections:
//   creation commands   local parameters of behaviors and scripts, the
//                       "This" parameter standing for the script's owner,
//                       parameter operations with closed local parameters
//                       already wired to their inputs, and comments; each
//                       refuses a container whose graph is hidden or closed
//   new behaviors       the create-behavior action's rectangle, the behavior
//                       built from it around what it encloses, behaviors
//                       placed into a container, and the elements of dropped
//                       behaviors and building blocks; the engine graph
//                       follows every step, and a behavior the new parent
//                       refuses goes back to the graph it came from
#include <cmath>
#include <cstdio>
#include <vector>

#include "SchematicActionStates.h"
#include "host/Notifications.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/dialogs/ParameterOperationDialog.h"
#include "schematic/editor/edit/SchematicActionParts.h"
#include "schematic/editor/parts/SchematicShortcutRegistry.h"
#include "schematic/editor/parts/SchematicActionSlots.h"
#include "schematic/editor/edit/SchematicCreation.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "uikit/UIKEditor.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/edit/SchematicRemoval.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "sys/debugout.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "win/windows.h"
#include "SchematicEditorCommon.h"

// ---------------------------------------------------------------- creation commands

namespace {

// PlaceOperation compares an input's type with this pair. An input whose two halves both match
// counts as having no type and gets neither a box nor a link.
constexpr QzGUID kNoneType{0x1CB10760, 0x419F50C5};

// Scripts and behaviors each keep their own minimized state, so the kind is tested before the
// cast. A node of neither kind counts as open.
bool IsClosedContainer(VNode* node) {
    if (IsVNodeKindOf(node, VT_SCRIPT)) return static_cast<VScript*>(node->GetObject())->IsMinimized() != 0;
    if (IsVNodeKindOf(node, VT_BEHAVIOR)) return static_cast<VBehavior*>(node->GetObject())->IsMinimized() != 0;
    return false;
}

// The kind test must stay to the left of the cast. A behavior is not reported as hidden here,
// because only a script's graph is asked.
bool IsHiddenScript(VNode* node) {
    return IsVNodeKindOf(node, VT_SCRIPT) && static_cast<VScript*>(node->GetObject())->IsGraphHidden();
}

}  // namespace

namespace {

// The new operation goes into the container at the point; each input with a
// type gets a closed local parameter box beside it, linked to the input.
void PlaceOperation(VManager* m, VNode* picked, VNode* opNode, VParamOp* op, const VPointF& pointer) {
    auto* container = static_cast<VBehaviorContainer*>(picked->GetObject());
    // A working copy, since the second input's box is shifted from it. With a unit of 20 and the
    // pointer at x = 100, the operation and the box of input 0 go to x = 100 and the box of input
    // 1 to x = 140. The shift depends on the input's index, so it also applies when input 0 has no
    // type and gets no box.
    VPointF p = pointer;
    picked->AddChild(opNode);
    opNode->SetAbsolutePosition(p);
    QzBehavior* b = container->GetQzBehavior();
    auto* engineOp = static_cast<QzParameterOperation*>(op->GetQzOwner());
    // The drawn node is already a child of the container. This line puts the operation into the
    // engine graph as well, before its inputs are wired.
    if (b && engineOp) b->AddParameterOperation(engineOp);
    SetNodeForQzObject(engineOp, opNode);
    for (int i = 0; i < 2; ++i) {
        QzParameterIn* in = op->GetInputParameter(i);
        if (!in) continue;
        const QzGUID g = in->GetGUID();
        if (g.d1 == kNoneType.d1 && g.d2 == kNoneType.d2) continue;
        VNode* box = container->AddLocalParameter(p.x, p.y, nullptr, 0x1000, 0);
        if (!box) continue;
        auto* local = static_cast<VParamLocal*>(box->GetObject());
        local->SetDisplayMode(0x400);
        local->UpdateShape(0, 1, 0);
        // The box is created without a type. It takes the input's type here, before the link is
        // made, so that both ends of the link agree.
        if (auto* parameter = static_cast<QzParameterOut*>(local->GetQzObject())) parameter->SetType(in->GetType());
        if (i == 1) p.x += 2.0f * VManager::GetUnitX();
        box->SetAbsolutePosition(p);
        VNode* linkNode = m->CreateObject(VT_LINK);
        if (!linkNode) continue;
        auto* link = static_cast<VLink*>(linkNode->GetObject());
        // A local parameter box is part of its container, so this end is given as the box for the
        // pin and the container as the node. MoveCoveredBox relies on the same pairing when it
        // looks for the links of a box.
        link->SetSourcePin(box, picked);
        if (link->SetDestinationPin(op->GetInputPin(i), opNode) != 0) {
            // A nonzero result means the input refused the link. The ends that were already set
            // are cleared before the link is deleted, and the box stays in the container unlinked.
            link->ResetEndpointData();
            m->DeleteLink(linkNode, 1, 0);
        } else {
            // The link is listed at both ends, with the container that holds the box and with the
            // operation. Code that moves or drops it has to keep the two in step.
            container->AddLink(linkNode);
            op->AddLink(linkNode);
        }
    }
}

}  // namespace

// Every path returns 0, so a caller learns of a change through modified and not from the result.
// The pointer argument is used for parameter operations alone; the other commands convert the
// current mouse position when they create their element. Refusals are reported on the status bar
// and leave modified as it was.
int SchematicCreation::CreationCommand(CUIKVectorWindow* window, int command, VNode* picked, VNode* pickedBehavior,
                                       const VPointF& pointer, bool& modified) {
    VManager* m = window->GetManager();
    auto redraw = [window] { window->Draw(nullptr, true, nullptr, false); };
    // The pointer converted again at the moment of creation.
    auto here = [&] { return m->ScreenToGraph(mouse_.current, nullptr); };
    switch (command) {
    case kScCmdCreateThisParameter: {
        if (IsHiddenScript(picked)) {
            PrintStatus("Cannot create parameter <This> on script with hidden graph", 1);
            return 0;
        }
        if (!picked || !IsVNodeKindOf(picked, VT_BEHAVIORCONTAINER)) return 0;
        if (IsClosedContainer(picked)) {
            PrintStatus("Cannot crete parameter <This> on minimized behavior/script", 1);
            return 0;
        }
        auto* container = static_cast<VBehaviorContainer*>(picked->GetObject());
        const VPointF p = here();
        VNode* box = container->AddLocalParameter(p.x, p.y, nullptr, edit_.localDisplayMode, 0);
        if (box && IsVNodeKindOf(box, VT_PARAMLOCAL)) {
            box->SetAbsolutePosition(p);
            if (auto* parameter = static_cast<QzParameterOut*>(box->GetObject()->GetQzObject())) {
                // The name is kept twice, by the engine parameter and by the drawn box, so both
                // are set. The shape is updated last, when the parameter already stands for the
                // owner and carries its name.
                parameter->SetName("This");
                parameter->SetAsMyselfParameter(1);
                box->GetObject()->SetName("This");
                static_cast<VParamLocal*>(box->GetObject())->UpdateShape(0, 1, 0);
            }
        }
        modified = true;
        redraw();
        window->SetFocus();
        return 0;
    }
    case kScCmdCreateBehaviorLocalParameter: {
        if (!pickedBehavior) return 0;
        if (IsClosedContainer(pickedBehavior)) {
            PrintStatus("Cannot create local parameter on minimized behavior", 1);
            return 0;
        }
        auto* vb = static_cast<VBehavior*>(pickedBehavior->GetObject());
        const VPointF p = here();
        // The edit call is given the container and not the box, so the box is made the active
        // child first. A result of 1 takes the new box out again.
        if (VNode* box = vb->AddLocalParameter(p.x, p.y, nullptr, edit_.localDisplayMode, 0)) {
            box->SetAbsolutePosition(p);
            vb->SetActiveChild(box);
            if (editParameter_(pickedBehavior, pickedBehavior, modified) == 1) removal_.RemoveNode(window, box, m, 0);
            window->SetFocus();
        }
        modified = true;
        redraw();
        return 0;
    }
    case kScCmdCreateScriptLocalParameter: {
        if (!picked || !IsVNodeKindOf(picked, VT_SCRIPT)) return 0;
        if (IsHiddenScript(picked)) {
            PrintStatus("Cannot create local parameter on script with hidden graph", 1);
            return 0;
        }
        if (IsClosedContainer(picked)) {
            PrintStatus("Cannot create local parameter on minimized script", 1);
            return 0;
        }
        auto* vs = static_cast<VScript*>(picked->GetObject());
        const VPointF p = here();
        VNode* box = vs->AddLocalParameter(p.x, p.y, nullptr, edit_.localDisplayMode, 0);
        redraw();
        if (box) {
            box->SetAbsolutePosition(p);
            vs->SetActiveChild(box);
            // A result of 1 removes the box, and this branch then does not set modified. With any
            // other result the box stays and the edit counts as a change.
            if (editParameter_(picked, nullptr, modified) == 1)
                removal_.RemoveNode(window, box, m, 1);
            else
                modified = true;
            window->SetFocus();
        }
        redraw();
        return 0;
    }
    case kScCmdCreateParameterOperation:
    case kScCmdCreateScriptParameterOperation:
        return CreateParameterOperation(window, picked, pointer, modified);
    case kScCmdAddComment:
    case kScCmdAddScriptComment:
        return AddComment(window, picked, modified);
    default:
        return 0;
    }
}

// Unlike a parameter, a comment gets no engine object here. CreateBehaviorFromRect therefore
// recognises comments by the missing object together with the element type. The node is attached
// to its container first, then placed at the mouse position, and built last.
int SchematicCreation::AddComment(CUIKVectorWindow* window, VNode* picked, bool& modified) {
    VManager* m = window->GetManager();
    if (!picked || !IsVNodeKindOf(picked, VT_BEHAVIORCONTAINER)) return 0;
    if (IsHiddenScript(picked)) {
        PrintStatus("Cannot create comment on script with hidden graph", 1);
        return 0;
    }
    if (IsClosedContainer(picked)) {
        PrintStatus("Cannot create comment on minimized behavior/script", 1);
        return 0;
    }
    if (VNode* comment = m->CreateObject(VT_COMMENT)) {
        picked->AddChild(comment);
        comment->SetAbsolutePosition(m->ScreenToGraph(mouse_.current, nullptr));
        static_cast<VComment*>(comment->GetObject())->Build();
    }
    modified = true;
    window->Draw(nullptr, true, nullptr, false);
    return 0;
}

// The refusals come before playback is paused, so those early returns have nothing to resume.
// After the pause, each way out has to start playback again if it was running and give the focus
// back to the window.
int SchematicCreation::CreateParameterOperation(CUIKVectorWindow* window, VNode* picked, const VPointF& pointer,
                                                bool& modified) {
    VManager* m = window->GetManager();
    if (!picked || !IsVNodeKindOf(picked, VT_BEHAVIORCONTAINER)) return 0;
    if (IsClosedContainer(picked)) {
        PrintStatus("Cannot create parameter operation on minmized behavior/script", 1);
        return 0;
    }
    if (IsHiddenScript(picked)) {
        PrintStatus("Cannot create parameter operation on script with hidden graph", 1);
        return 0;
    }
    const bool wasPlaying = QzIsPlaying() != 0;
    if (wasPlaying) QzPause();
    // The dialog opens with the types and the operation of the last accepted choice. These are
    // stored again only after OK, so cancelling changes neither them nor modified.
    ParameterOperationDialog dialog(window->GetWindow(), edit_.lastOpInput1Type, edit_.lastOpInput2Type,
                                    edit_.lastOpOutputType, edit_.lastOpCode);
    if (dialog.DoModal() != IDOK) {
        if (wasPlaying) QzPlay();
        window->SetFocus();
        return 0;
    }
    edit_.lastOpInput1Type = dialog.GetInput1Type();
    edit_.lastOpInput2Type = dialog.GetInput2Type();
    edit_.lastOpOutputType = dialog.GetOutputType();
    edit_.lastOpCode = dialog.GetOperationCode();
    VNode* opNode = m->CreateObject(VT_PARAMOP);
    auto* op = opNode ? static_cast<VParamOp*>(opNode->GetObject()) : nullptr;
    if (op && op->CreateOperation(edit_.lastOpCode, edit_.lastOpOutputType, edit_.lastOpInput1Type,
                                  edit_.lastOpInput2Type) < 0) {
        // A negative result means that the engine operation could not be created. The node is
        // removed and op cleared, so that PlaceOperation is skipped and no empty operation box
        // enters the container.
        m->RemoveObject(opNode);
        op = nullptr;
    }
    if (op) PlaceOperation(m, picked, opNode, op, pointer);
    modified = true;
    window->Draw(nullptr, true, nullptr, false);
    if (wasPlaying) QzPlay();
    window->SetFocus();
    return 0;
}

// ---------------------------------------------------------------- new behaviors

namespace {

// Null gives false, and classes derived from the behavior class count as behaviors too.
bool IsBehaviorObject(QzObject* o) { return o && QzIsChildClassOf(o->GetClassID(), QZCID_BEHAVIOR); }

// Finds the script at the top of the node's parents, for use in the error reports. The result is
// null when the node is null or its topmost parent is not a script, as for a box that has not been
// placed yet.
QzBehavior* ScriptOfNode(VNode* node) {
    VNode* top = node ? node->GetTopParent(0) : nullptr;
    return top && IsVNodeKindOf(top, VT_SCRIPT) ? BehaviorOfNode(top) : nullptr;
}

// Takes a behavior out of its engine graph (P, or the owner's list of
// scripts through the BehaviorLeftScript notification without P).
void TakeOut(QzBehavior* P, QzBehavior* b, CUIKObject* sender) {
    // The behavior must leave its old graph before the new one is asked to take it. In the
    // notification the pointer argument carries the ID as a number, not an address, so a receiver
    // has to cast it back.
    if (P)
        P->RemoveSubBehavior(b->GetID());
    else
        SendUINotification(UINotify::BehaviorLeftScript, sender,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(b->GetID())));
}

// A behavior the new graph refused goes back where it was.
void PutBack(QzBehavior* P, QzBehavior* b) {
    if (P) P->AddSubBehavior(b);
}

// One behavior that a new box has accepted, with its drawn node. Both are needed to undo the move,
// because the engine graph and the drawn graph are restored separately. Behaviors that were
// refused are not recorded, since they are put back at once.
struct Moved {
    QzBehavior* behavior;
    VNode* node;
};

}  // namespace

// ---------------------------------------------------------------- the action

int CreateBehaviorStep(CUIKAction* action, int state, const SchematicActionParts& parts) {
    SchematicMouseEvent& event = parts.event;
    // The step works only on a waiting mouse event or a forced run. The flag is cleared straight
    // away, so that one event is handled once.
    if (!event.pending && !event.forcedRun) return kActionKeepRunning;
    event.pending = 0;
    CUIKVectorWindow* w = parts.window;
    VManager* m = w ? w->GetManager() : nullptr;
    SchematicActionState& shared = parts.shared;
    // A reference into the shared state, not a copy. The rectangle has to outlive this call,
    // because press, drag and release arrive as separate steps, and setting R to null clears the
    // shared pointer as well.
    VNode*& R = shared.dragRectangle;
    auto endStep = [&event]() {
        event.previous = event.current;
        event.delta = POINT{0, 0};
    };
    if (state == CreateBehaviorState::Start) {
        if (!m) return kActionKeepRunning;
        w->DrawDragRect(nullptr, 2);
        shared.dragStart = VPointF();
        action->GoToNextState();
        // The action's own state is seen by the next call only. Changing the local copy lets the
        // same event go on into Press, so that a button already held starts the drag without
        // waiting for another event.
        state = CreateBehaviorState::Press;
    }
    if (!m) return kActionKeepRunning;
    if (state == CreateBehaviorState::Press) {
        if (event.flags & kMouseLeftHeld) {
            // The rectangle node is made on the press but kept hidden while dragging; the outline
            // on the screen comes from DrawDragRect. It is shown and given its size on release,
            // when it is needed to find what it encloses.
            R = m->CreateObjectInGraph(VT_RECTANGLE, w);
            action->SetState(CreateBehaviorState::Drag);
            shared.dragStart = m->SnapToGrid(m->ScreenToGraph(event.current, w));
            if (R) {
                R->SetPosition(shared.dragStart);
                R->GetObject()->SetRect(VRectF(0, 0, 0, 0));
                R->SetVisible(false, true, nullptr);
            }
        }
        endStep();
        return kActionKeepRunning;
    }
    if (state == CreateBehaviorState::Drag) {
        const VPointF a = shared.dragStart;
        const VPointF p = m->SnapToGrid(m->ScreenToGraph(event.current, w));
        // The drag may go in any direction, so the corner is the smaller of the two coordinates
        // and the size their absolute difference. From (200, 100) to (80, 160) this gives the
        // corner (80, 100) and the size 120 by 60. Both points are snapped to the grid beforehand.
        const VPointF corner(std::fmin(a.x, p.x), std::fmin(a.y, p.y));
        const VPointF size(std::fabs(p.x - a.x), std::fabs(p.y - a.y));
        if (event.flags & kMouseLeftHeld) {
            VRectF r(corner.x, corner.y, corner.x + size.x, corner.y + size.y);
            w->DrawDragRect(&r, 2);
            endStep();
            return kActionKeepRunning;
        }
        w->DrawDragRect(nullptr, 2);
        if (R) {
            R->SetVisible(true, true, nullptr);
            R->SetPosition(corner);
            R->GetObject()->SetRect(VRectF(0, 0, size.x, size.y));
            // Rectangles that are too small are dropped, and one short side is enough: 120 by 18
            // goes, while 89 by 19 is kept.
            if (size.x < 89.0f || size.y < 19.0f) {
                m->DeleteObject(R);
            } else {
                VNode* container = nullptr;
                CUIKList enclosed;
                // FindContainer fills in both the container under the rectangle and the list of
                // what it encloses. Bit 4 in the result rejects the rectangle. A missing container
                // is refused only in window mode 1; in other modes the new behavior is made
                // without a parent and becomes a top-level one.
                int relations = m->FindContainer(&parts.column.Scripts(), R, &container, &enclosed, w, 0, 0, -1, 0, 1);
                if (relations & 4) {
                    m->DeleteObject(R);
                } else if (!container && w->GetMode() == 1) {
                    PrintStatus("Cannot create a behavior on nothing in Script window", 1);
                    m->DeleteObject(R);
                } else {
                    m->UpdateExtent(R);
                    parts.creation.CreateBehaviorFromRect(w, R, container, &enclosed);
                }
            }
            // By now the rectangle has been deleted or handed to CreateBehaviorFromRect. Clearing
            // the pointer keeps the cleanup at the end from deleting it a second time.
            R = nullptr;
            w->Draw(nullptr, true, nullptr, false);
        }
        action->SetState(CreateBehaviorState::Done);
        state = CreateBehaviorState::Done;
    }
    // After a normal release R is already null. A rectangle is still held here when the step is
    // entered in a state other than Start, Press or Drag, and it must not stay behind in the
    // graph.
    if (R) {
        m->DeleteObject(R);
        R = nullptr;
    }
    parts.slots.ClearCurrentAction();
    return kActionFinished;
}

// ---------------------------------------------------------------- building

// The links of a behavior moved into the new box N: a link to the outside
// goes; one between enclosed elements moves into N's graph, with its engine
// link and its control points.
void SchematicCreation::MoveLinksInto(CUIKVectorWindow* window, VNode* n, VNode* N, VNode* C, QzBehavior* P,
                                      QzBehavior* B, CUIKList& owners) {
    // The links are gathered into a list of their own first, because the loop may remove some of
    // them from the element.
    auto* able = static_cast<VParamAble*>(n->GetObject());
    CUIKList links;
    able->GetLinks(&links, 0);
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* ln = static_cast<VNode*>(links.GetCurrent());
        VLink* l = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
        // A link inside the element's own graph travels with the element and needs no change.
        if (!l || l->IsInGraphOf(n->GetObject())) continue;
        const bool fromN = l->GetSource() == n;
        VNode* other = fromN ? l->GetDestination() : l->GetSource();
        bool otherInside = other && owners.Contains(other);
        // A parameter link from a local or parameter box does not cross: the
        // box's end is its container, told apart by the end's type.
        if (l->GetLinkType() == VLINK_PARAMETER && other) {
            // The node at such an end is the container C, which is not among the enclosed owners,
            // so the test above would take the link for one to the outside. It is kept for the
            // moment, and TakeCoveredLocals decides later, once it is known whether the new box
            // covers the parameter box.
            const int t = fromN ? l->GetDestinationType() : l->GetSourceType();
            if (t == VT_PARAMLOCAL || t == VT_PARAM) otherInside = true;
        }
        if (!otherInside) {
            removal_.RemoveNode(window, ln, window ? window->GetManager() : nullptr, 0);
        } else if (l->GetSource() != C && l->GetDestination() != C) {
            // Only links with neither end on C come here; those ending on a box of C wait for
            // TakeCoveredLocals. The engine link leaves P before B takes it, so that it does not
            // belong to two graphs.
            if (QzBehaviorLink* el = l->GetQzLink()) {
                if (P) P->RemoveSubBehaviorLink(el->GetID());
                B->AddSubBehaviorLink(el);
            }
            l->MoveControlPointsTo(N);
        }
    }
}

// A local parameter or shortcut box the new behavior N covers is made again
// in N at the same place; its links to what N took in move with it,
// re-ended on the new box, so that they stay bound in the engine.
void SchematicCreation::MoveCoveredBox(CUIKVectorWindow* window, VNode* p, VNode* N, VNode* C, CUIKList* E,
                                       CUIKList& links) {
    VManager* m = window ? window->GetManager() : nullptr;
    auto* box = static_cast<VParamLocal*>(p->GetObject());
    QzObject* parameter = box->GetQzObject();
    const bool shortcut = box->IsShortcut();
    // Nothing has been changed up to here. A box goes on only if it has an engine object and is
    // either a shortcut or a real local parameter.
    if (!parameter || (!shortcut && !QzIsChildClassOf(parameter, QZCID_PARAMETERLOCAL))) return;
    auto* container = static_cast<VBehaviorContainer*>(C->GetObject());
    auto* nb = static_cast<VBehaviorContainer*>(N->GetObject());
    // The links to carry over, each with the end that was on the old box. The box is replaced by a
    // new one, so the end has to be noted now and set again afterwards.
    std::vector<KeptLinkEnd> kept;
    for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
        auto* ln = static_cast<VNode*>(links.GetCurrent());
        VLink* l = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
        if (!l) continue;
        // The node alone would not do, since all boxes of the container share C as their node. The
        // pin tells this box from the others.
        const bool source = l->GetSource() == C && l->GetSourcePin() == p;
        VNode* other = source ? l->GetDestination() : l->GetSource();
        if (!other || !E || !E->Contains(other)) continue;
        container->RemoveLink(ln);
        nb->AddLink(ln);
        l->MoveControlPointsTo(N);
        kept.push_back({ln, source});
    }
    VNode* made = shortcuts_.RemakeBox(p, container, nb, m, p->GetAbsolutePosition());
    if (!made) {
        // These links have already left the old container's list and have no new box to end on, so
        // they are deleted.
        for (const KeptLinkEnd& k : kept) m->DeleteLink(k.node, 1, 0);
        UIMessageBox(shortcut ? "error while reparenting shortcut" : "error while reparenting local parameter",
                     "Warning", MB_OK);
        return;
    }
    // The index is read from the new container after the box has been made, because the old index
    // belongs to another set of boxes. Each kept link then gets its noted end on N at this index.
    const int index = SchematicShortcutRegistry::IndexOfBox(nb, made);
    for (const KeptLinkEnd& k : kept) k.EndAt(N, index);
}

namespace {

// A container that takes no new behavior: a script whose graph is hidden,
// a closed box or a building block; the refusal on the status bar.
bool RefusesNewBehavior(VNode* C) {
    // A null container refuses nothing, since it means a behavior without a parent. Hidden scripts
    // are tested first to get their own message.
    if (C && IsVNodeKindOf(C, VT_SCRIPT) && static_cast<VScript*>(C->GetObject())->IsGraphHidden()) {
        PrintStatus("Cannot create behavior on script with hidden graph", 1);
        return true;
    }
    if (C && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) {
        auto* container = static_cast<VBehaviorContainer*>(C->GetObject());
        QzBehavior* cb = container->GetQzBehavior();
        // A behavior made from a prototype is refused like a closed box even when it is not
        // minimized, because it is a building block and not a graph to add to.
        bool minimized = container->IsMinimized() ||
                         (IsVNodeKindOf(C, VT_BEHAVIOR) && cb && (cb->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE));
        if (minimized) {
            PrintStatus("Cannot create behavior on minmized behavior/script", 1);
            return true;
        }
    }
    return false;
}

// The engine behavior of a new box: a graph with one input, for any object.
QzBehavior* NewGraphBehavior(VNode* N, VBehavior* nb) {
    QzBehavior* B = CreateQzBehavior(nullptr);
    B->SetCompatibleClassID(QZCID_BEOBJECT);
    B->UseGraph();
    // The tie is set both ways: from the engine object to the node here, and from the element to
    // the engine object on the next line. The input is created before Update, so that the box is
    // refreshed with it.
    SetNodeForQzObject(B, N);
    nb->SetQzObject(B);
    B->CreateInput("input0");
    nb->Update();
    return B;
}

// The parameter owners among the enclosed nodes.
void CollectOwners(CUIKList* E, CUIKList& owners) {
    if (!E) return;
    for (E->Rewind(); !E->IsAtEnd(); E->Next()) {
        auto* n = static_cast<VNode*>(E->GetCurrent());
        if (n && IsVNodeKindOf(n, VT_PARAMABLE)) owners.AddTail(n);
    }
}

// A new box's depth, icons and pins brought up to date, and its height
// grown to hold its pins.
void FitNewBehavior(VBehavior* nb) {
    nb->UpdateDepth(0);
    nb->UpdateFlagIcons();
    nb->RefreshPins();
    // The pins are refreshed before this, as the height needed depends on them. The box only
    // grows: with 6 units needed and 4 present it becomes 6 units high, and with 3 needed it stays
    // at 4.
    int needed = nb->GetMinHeightInUnits(true, false);
    if (needed > nb->GetHeightInUnits())
        nb->Resize(nb->GetMainBoxWidth(), static_cast<float>(needed) * VManager::GetUnitY(), true, false);
}

// The behaviors a refused new box took in go back to the container they
// came from.
void GiveBack(const std::vector<Moved>& moved, VNode* N, QzBehavior* B, VNode* C, QzBehavior* P) {
    for (const Moved& mv : moved) {
        B->RemoveSubBehavior(mv.behavior->GetID());
        PutBack(P, mv.behavior);
        N->RemoveChild(mv.node);
        C->AddChild(mv.node);
    }
}

}  // namespace

// Local parameter and shortcut boxes of the container that the new box
// covers move into it; the links from those it leaves outside to enclosed
// behaviors go.
void SchematicCreation::TakeCoveredLocals(CUIKVectorWindow* window, VNode* N, VNode* C, CUIKList* E) {
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    // N's bounding rectangle, with the rows and columns of its pins, shrunk
    // by one unit on each side.
    const VRectF box = N->GetBoundingRect();
    // The centre of a parameter box has to lie in this smaller area, edges included. With units of
    // 20, bounds of 0 to 100 by 0 to 60 leave 20 to 80 by 20 to 40. A box at (30, 10) has its
    // centre at (40, 20) and counts as covered; one at (30, 5) does not.
    const VRectF S(box.left + ux, box.top + uy, box.right - ux, box.bottom - uy);
    // The boxes are parts of the container's element, not nodes below its
    // node.
    CUIKList locals;
    auto* container = static_cast<VBehaviorContainer*>(C->GetObject());
    container->GetChildrenOfType(&locals, VT_PARAMLOCAL);
    for (locals.Rewind(); !locals.IsAtEnd(); locals.Next()) {
        auto* p = static_cast<VNode*>(locals.GetCurrent());
        VPointF centre = p->GetPosition() + VPointF(ux * 0.5f, uy * 0.5f);
        bool inside = centre.x >= S.left && centre.x <= S.right && centre.y >= S.top && centre.y <= S.bottom;
        CUIKList links;
        static_cast<VParamAble*>(container)->GetLinksOfPin(p, &links, 0);
        if (!inside) {
            for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
                auto* ln = static_cast<VNode*>(links.GetCurrent());
                VLink* l = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
                if (!l) continue;
                VNode* other = l->GetSource() == C ? l->GetDestination() : l->GetSource();
                // The box stays outside while the behavior is now in N, so the link would cross
                // N's border. MoveLinksInto had kept it until this was known. Links to enclosed
                // operations are not removed here; CreateBehaviorFromRect goes through them
                // afterwards.
                if (other && E && E->Contains(other) && IsVNodeKindOf(other, VT_BEHAVIORCONTAINER))
                    removal_.RemoveNode(window, ln, window ? window->GetManager() : nullptr, 0);
            }
        } else {
            MoveCoveredBox(window, p, N, C, E, links);
        }
        container->SaveLocalParamPositionList(0);
    }
    container->SaveLocalParamPositionList(0);
    // Taking boxes away can change a script's layout, so the script is laid out again and the
    // graphs refreshed. Other containers skip this.
    if (IsVNodeKindOf(C, VT_SCRIPT)) {
        static_cast<VScript*>(C->GetObject())->UpdateLayout();
        refreshGraphs_();
    }
}

// Turns the rectangle R into a behavior in C, or a top-level one when C is null, and returns its
// node, or null if it was refused. The order matters: the new behavior first takes in what E
// encloses, then enters C, and only then are covered parameter boxes and the links of operations
// sorted out, because these steps depend on where everything has ended up.
VNode* SchematicCreation::CreateBehaviorFromRect(CUIKVectorWindow* window, VNode* R, VNode* C, CUIKList* E) {
    VManager* m = window ? window->GetManager() : nullptr;
    // Tested before anything is created, so the rectangle is the only thing to clear away.
    if (RefusesNewBehavior(C)) {
        if (R && m) m->DeleteObject(R);
        return nullptr;
    }
    if (!R || !m || !window) {
        history_.CommitEdit();
        return nullptr;
    }

    VNode* N = m->CreateObjectInGraph(VT_BEHAVIOR, window);
    if (!N) return nullptr;
    auto* nb = static_cast<VBehavior*>(N->GetObject());
    // Position and size are copied from the rectangle before it is deleted.
    N->SetPosition(R->GetPosition());
    nb->SetRect(R->GetObject()->GetRect());
    m->DeleteObject(R);

    QzBehavior* B = NewGraphBehavior(N, nb);

    // The engine graph that the enclosed elements leave. It is null without a container or when
    // the container cannot take links, and TakeOut then goes through the notification instead.
    QzBehavior* P = (C && C->CanTakeLink()) ? BehaviorOfNode(C) : nullptr;

    // The parameter owners among the enclosed nodes.
    CUIKList owners;
    // Collected in full before anything moves. If A and B are both enclosed and A is handled
    // first, the link between them has to count as inside although B has not moved yet.
    CollectOwners(E, owners);
    std::vector<Moved> moved;
    CUIKList operationLinks;
    if (E)
        for (int i = 0; i < E->GetCount(); ++i) {
            auto* n = static_cast<VNode*>(E->GetAt(i));
            if (!n || !n->GetObject()) continue;
            QzObject* o = n->GetObject()->GetQzObject();
            if (IsBehaviorObject(o)) {
                auto* b = static_cast<QzBehavior*>(o);
                TakeOut(P, b, editor_);
                // The engine is asked before the drawing changes. On a refusal the node and its
                // links are still untouched, so putting the behavior back in its engine graph is
                // enough before going on with the next element.
                QZERROR r = B->AddSubBehavior(b);
                if (r != QZ_OK) {
                    ReportAddBehaviorError(r, B->GetOwner(), ScriptOfNode(N), B);
                    PutBack(P, b);
                    continue;
                }
                moved.push_back(Moved{b, n});
                MoveLinksInto(window, n, N, C, P, B, owners);
                if (C && P) C->RemoveChild(n);
                if (n->GetParent()) n->GetParent()->RemoveChild(n);
                N->AddChild(n);
            } else if (o && QzIsChildClassOf(o->GetClassID(), QZCID_PARAMETEROPERATION)) {
                if (P) P->RemoveParameterOperation(static_cast<QzParameterOperation*>(o));
                B->AddParameterOperation(static_cast<QzParameterOperation*>(o));
                if (n->GetParent()) n->GetParent()->RemoveChild(n);
                N->AddChild(n);
                // The links are only gathered here. Their other ends may belong to elements that
                // this loop has yet to move, so they are judged after it.
                static_cast<VParamAble*>(n->GetObject())->GetLinks(&operationLinks, 0);
            } else if (!o && n->GetObject()->GetType() == VT_COMMENT) {
                // A comment has no engine object, so moving its node is the whole job.
                if (n->GetParent()) n->GetParent()->RemoveChild(n);
                N->AddChild(n);
            }
        }

    bool placed = false;
    if (!C) {
        // Only the top-level bit changes, here and in the other branch; the remaining flags are
        // kept. Without a parent graph to add it to, the new behavior is announced by a
        // notification that carries its ID.
        B->SetFlags(B->GetFlags() | QZBEHAVIOR_TOPLEVEL);
        SendUINotification(UINotify::ObjectCreated, editor_,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(B->GetID())));
    } else {
        B->SetFlags(B->GetFlags() & ~QZBEHAVIOR_TOPLEVEL);
        QzObject* co = C->GetObject() ? C->GetObject()->GetQzObject() : nullptr;
        if (IsBehaviorObject(co)) {
            // The engine has to accept the behavior before the node is added to C, so that a
            // refusal leaves no box drawn in a container that does not hold it.
            QZERROR r = static_cast<QzBehavior*>(co)->AddSubBehavior(B);
            if (r != QZ_OK) {
                ReportAddBehaviorError(r, static_cast<QzBehavior*>(co)->GetOwner(), ScriptOfNode(C), B);
                // The container refused the new behavior: what it took in
                // goes back, so that nothing is left in no graph.
                GiveBack(moved, N, B, C, P);
                // The behaviors have gone back to C by now, so removing N does not take them with
                // it.
                removal_.RemoveNode(window, N, m, 0);
                history_.CommitEdit();
                return nullptr;
            }
            C->AddChild(N);
            placed = true;
        }
    }

    if (placed && IsVNodeKindOf(C, VT_PARAMABLE)) TakeCoveredLocals(window, N, C, E);

    // The links of the operations taken in: those now inside keep their
    // control points with them, the others go.
    for (operationLinks.Rewind(); !operationLinks.IsAtEnd(); operationLinks.Next()) {
        auto* ln = static_cast<VNode*>(operationLinks.GetCurrent());
        VLink* l = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
        if (!l) continue;
        if (l->GetOwnerNode() == N)
            l->MoveControlPointsTo(N);
        else
            removal_.RemoveNode(window, ln, m, 0);
    }
    FitNewBehavior(nb);
    history_.CommitEdit();
    return N;
}

// Does for an existing node what CreateBehaviorFromRect does for a new one, but moves only the
// behaviors in E; operations, comments and links are not handled here. Returns 0 when done and -1
// for a null node, a node without a behavior, or a refusal by C. After a refusal N is not removed,
// so the caller still has to deal with it.
int SchematicCreation::PlaceBehavior(VNode* N, VNode* C, CUIKList* E) {
    if (!N) return -1;
    QzBehavior* B = BehaviorOfNode(N);
    QzBehavior* P = (C && C->CanTakeLink()) ? BehaviorOfNode(C) : nullptr;
    std::vector<Moved> moved;
    if (E && B)
        for (E->Rewind(); !E->IsAtEnd(); E->Next()) {
            auto* n = static_cast<VNode*>(E->GetCurrent());
            QzObject* o = n && n->GetObject() ? n->GetObject()->GetQzObject() : nullptr;
            if (!IsBehaviorObject(o)) continue;
            auto* b = static_cast<QzBehavior*>(o);
            TakeOut(P, b, editor_);
            QZERROR r = B->AddSubBehavior(b);
            if (r != QZ_OK) {
                ReportAddBehaviorError(r, B->GetOwner(), ScriptOfNode(N), B);
                PutBack(P, b);
                continue;
            }
            moved.push_back(Moved{b, n});
            if (n->GetParent()) n->GetParent()->RemoveChild(n);
            N->AddChild(n);
        }
    if (!B) return -1;
    if (!C) {
        B->SetFlags(B->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    } else {
        B->SetFlags(B->GetFlags() & ~QZBEHAVIOR_TOPLEVEL);
        QzObject* co = C->GetObject() ? C->GetObject()->GetQzObject() : nullptr;
        if (IsBehaviorObject(co)) {
            QZERROR r = static_cast<QzBehavior*>(co)->AddSubBehavior(B);
            if (r != QZ_OK) {
                ReportAddBehaviorError(r, static_cast<QzBehavior*>(co)->GetOwner(), ScriptOfNode(C), B);
                // The accepted behaviors go back one by one, first in the engine graph and then in
                // the drawing, so that N ends up without them.
                for (const Moved& mv : moved) {
                    B->RemoveSubBehavior(mv.behavior->GetID());
                    PutBack(P, mv.behavior);
                    N->RemoveChild(mv.node);
                    C->AddChild(mv.node);
                }
                return -1;
            }
            C->AddChild(N);
        }
    }
    // The icons of the enclosing behaviors may depend on what they contain, so they are updated
    // from C upwards. The walk stops at the first parent that is not a behavior, such as the
    // script, and does nothing for a null C.
    for (VNode* up = C; up && IsVNodeKindOf(up, VT_BEHAVIOR); up = up->GetParent())
        static_cast<VBehaviorContainer*>(up->GetObject())->UpdateFlagIcons();
    return 0;
}

// Wraps the behavior in a temporary entity so that it takes the same path as a dropped one. The
// reference held here is released once the node has been made.
VNode* SchematicCreation::CreateBehaviorNode(CUIKVectorWindow* window, QzBehavior* behavior) {
    auto* entity = new CUIKEntity(behavior);
    VNode* node = AddDroppedBehavior(window, entity);
    entity->Release();
    return node;
}

VNode* SchematicCreation::AddDroppedBehavior(CUIKVectorWindow* window, CUIKEntity* entity) {
    if (!entity || !window) return nullptr;
    VManager* m = window->GetManager();
    if (!m) return nullptr;
    VNode* N = m->CreateObjectInGraph(VT_BEHAVIOR, window);
    if (!N) return nullptr;
    auto* nb = static_cast<VBehavior*>(N->GetObject());
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    VPointF at = m->ScreenToGraph(mouse_.current, window);
    // The box starts one unit up and to the left of the pointer and is five units wide and one
    // high. With units of 20 and the pointer at (300, 200) it is placed at (280, 180) and measures
    // 100 by 20.
    N->SetPosition(VPointF(at.x - ux, at.y - uy));
    nb->SetRect(VRectF(0, 0, 5 * ux, uy));

    QzObject* o = entity->GetQzObject();
    // An entity that already carries a behavior is used as it is. For anything else a new behavior
    // is created under the entity's text and set up from the GUID of its object declaration.
    QzBehavior* B = IsBehaviorObject(o) ? static_cast<QzBehavior*>(o) : nullptr;
    if (!B) {
        CUIKString text = entity->GetInfoText();
        B = CreateQzBehavior(text);
        QzGUID guid{};
        if (o && o->GetClassID() == QZCID_OBJECTDECLARATION) guid = static_cast<QzObjectDeclaration*>(o)->GetGuid();
        if (!B || B->InitFromGuid(guid) != 0) {
            // Only a behavior created just above can be deleted here; one brought by the entity
            // does not enter this branch. The node goes too, so that a failed drop leaves no empty
            // box.
            if (B) QzDeleteObject(B);
            m->DeleteObject(N);
            return nullptr;
        }
        // This is a report and not a refusal: the behavior is still placed. The text is cut to fit
        // the buffer if the name is long.
        if (!(B->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) {
            char line[512];
            std::snprintf(line, sizeof line,
                          "%s, QZ2D.DLL invalid : Behavior::InitFromGuid is not a QZBEHAVIOR_BUILDINGBLOCK",
                          static_cast<const char*>(text));
            PrintStatus(line, 1);
        }
    }
    // The node, the name and the engine object are set before Update, which refreshes the box from
    // them. The box is then closed, so a dropped behavior appears minimized.
    SetNodeForQzObject(B, N);
    nb->SetName(B->GetName());
    nb->SetQzObject(B);
    nb->Update();
    nb->Minimize(1);
    nb->UpdateDepth(0);
    if (attachLocals_) nb->AttachLocalToPins(m);
    if (!GetHost()->IsReset()) {
        // The list of dropped behaviors stores IDs, so a node is marked only if its ID leads back
        // to this very node. Drops made while the host is reset are not marked.
        if (IsVNodeKindOf(N, VT_PARAMABLE) && GetSchematicNode(N->GetID()) == N) {
            if (VNode* box = nb->FindChildById(VLID_MAINBOX)) box->GetObject()->SetColor(GetUIColor(1));
            MarkDroppedWhilePlaying(N);
        } else {
            OutputDebugStringA("Try to add in m_behaviorsDroppedWhilePlaying something illegal\n");
        }
    }
    if (nb->GetMinHeightInUnits(true, false) > nb->GetHeightInUnits()) nb->FitToPins(1);
    return N;
}

// Gives the main box a fill colour and records the behavior. The list holds the ID and not a
// pointer, so an entry has to be looked up again before use, and a node deleted in the meantime
// leaves no dangling pointer there.
void SchematicCreation::MarkDroppedWhilePlaying(VNode* behavior) {
    constexpr int kDroppedWhilePlayingFill = 2;
    if (VNode* box = static_cast<VBehavior*>(behavior->GetObject())->FindChildById(VLID_MAINBOX))
        box->GetObject()->SetBackColor(GetUIColor(kDroppedWhilePlayingFill));
    droppedWhilePlaying_.AddTail(reinterpret_cast<void*>(static_cast<std::intptr_t>(behavior->GetID())));
}
