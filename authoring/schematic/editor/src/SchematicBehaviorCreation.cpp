// New behaviors in a drawn graph: the create-behavior action's rectangle,
// the behavior built from it around what it encloses, behaviors placed into
// a container, and the elements of dropped behaviors and building blocks.
// The engine graph follows every step; a behavior the new parent refuses
// goes back to the graph it came from.
#include <cmath>
#include <cstdio>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzBeObject.h"
#include "SchematicActionStates.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "schematic/VBehavior.h"
#include "schematic/VComposite.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VParamAble.h"
#include "schematic/VScript.h"
#include "schematic/VShapes.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicHistory.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKAction.h"
#include "sys/debugout.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "SchematicEditorCommon.h"

namespace {

// A null object counts as no behavior, so callers can pass the result of GetQzObject straight in
// without a check of their own.
bool IsBehaviorObject(QzObject* o) { return o && QzIsChildClassOf(o->GetClassID(), QZCID_BEHAVIOR); }

QzBehavior* ScriptBehaviorOf(VNode* node) {
    // Used for error reports. The result is null when the node is null or when its topmost parent
    // is not a script, so whatever takes it has to cope with having no script to name.
    VNode* top = node ? node->GetTopParent(0) : nullptr;
    return top && IsVNodeKindOf(top, VT_SCRIPT) ? BehaviorOfNode(top) : nullptr;
}

// Takes a behavior out of its engine graph (P, or the owner's list of
// scripts through notification 14 without P).
void TakeOut(QzBehavior* P, QzBehavior* b, CUIKObject* sender) {
    // Either way the engine finds the behavior by its id. In the notification the id travels
    // inside the pointer argument, so the receiver must turn it back into a number and not read
    // through it.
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

// Pairs a behavior the new graph accepted with its drawn node, so that a later refusal by the
// container can be undone on both sides. Refused behaviors are not recorded, because they were
// handed back on the spot.
struct Moved {
    QzBehavior* behavior;
    VNode* node;
};

}  // namespace

// ---------------------------------------------------------------- the action

int SchematicCreateBehaviorAction(CUIKAction* action, int state, void* editor) {
    // The action works once per pending event, or when a run is forced. The flag is cleared at
    // once, so a call without a new event leaves here and the drag is not advanced twice by the
    // same mouse message.
    if (!E().pending && !E().forcedRun) return kActionKeepRunning;
    E().pending = 0;
    CUIKSchematicView* view = ViewOf(editor);
    CUIKVectorWindow* w = view ? view->GetVectorWindow() : nullptr;
    VManager* m = w ? w->GetManager() : nullptr;
    // R refers to shared action state, because the rectangle has to survive from the press to the
    // release over many calls. Once the node is deleted or handed over, R must become null, or the
    // closing step would delete it a second time.
    VNode*& R = theSchematicActionState.dragRectangle;
    // Closes a step by making the current pointer the reference for the next one. Press uses it,
    // and so does a drag that still goes on.
    auto endStep = []() {
        E().previous = E().current;
        E().delta = POINT{0, 0};
    };
    // The local state is moved along with the action's, so Start runs on into Press within the
    // same call. The pending flag is already cleared, so returning here would lose a button press
    // that came with this event.
    if (state == CreateBehaviorState::Start) {
        if (!m) return kActionKeepRunning;
        w->DrawDragRect(nullptr, 2);
        theSchematicActionState.dragStart = VPointF();
        action->GoToNextState();
        state = CreateBehaviorState::Press;
    }
    if (!m) return kActionKeepRunning;
    if (state == CreateBehaviorState::Press) {
        if (E().flags & kMouseLeftHeld) {
            // The rectangle node starts empty and hidden at the snapped start point. During the
            // drag only the window's drag frame is shown, and the node gets its real position and
            // size on release.
            R = m->CreateObjectInGraph(VT_RECTANGLE, w);
            action->SetState(CreateBehaviorState::Drag);
            theSchematicActionState.dragStart = m->SnapToGrid(m->ScreenToGraph(E().current, w));
            if (R) {
                R->SetPosition(theSchematicActionState.dragStart);
                R->GetObject()->SetRect(VRectF(0, 0, 0, 0));
                R->SetVisible(false, true, nullptr);
            }
        }
        endStep();
        return kActionKeepRunning;
    }
    if (state == CreateBehaviorState::Drag) {
        const VPointF a = theSchematicActionState.dragStart;
        const VPointF p = m->SnapToGrid(m->ScreenToGraph(E().current, w));
        // The drag may go in any direction, so the corner takes the smaller coordinates and the
        // size the absolute differences. From (200, 150) to (80, 210) the corner is (80, 150) and
        // the size 120 by 60.
        const VPointF corner(std::fmin(a.x, p.x), std::fmin(a.y, p.y));
        const VPointF size(std::fabs(p.x - a.x), std::fabs(p.y - a.y));
        if (E().flags & kMouseLeftHeld) {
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
            // The limits are tested on the snapped size, and falling short in one direction is
            // enough to drop the box: 88 by 40 is deleted, while 89 by 19 goes on to the container
            // search.
            if (size.x < 89.0f || size.y < 19.0f) {
                m->DeleteObject(R);
            } else {
                VNode* container = nullptr;
                CUIKList enclosed;
                // One search yields the container, the enclosed nodes and the relation bits. Bit 4
                // rules the box out. A missing container is refused only in window mode 1;
                // elsewhere it is passed on as null and gives a top-level behavior.
                int relations = m->FindContainer(view->GetScriptList(), R, &container, &enclosed, w, 0, 0, -1, 0, 1);
                if (relations & 4) {
                    m->DeleteObject(R);
                } else if (!container && w->GetMode() == 1) {
                    PrintStatus("Cannot create a behavior on nothing in Script window", 1);
                    m->DeleteObject(R);
                } else {
                    m->UpdateExtent(R);
                    view->CreateBehaviorFromRect(R, container, &enclosed);
                }
            }
            R = nullptr;
            w->Draw(nullptr, true, nullptr, false);
        }
        action->SetState(CreateBehaviorState::Done);
        state = CreateBehaviorState::Done;
    }
    // The release branch has already cleared R, so a rectangle found here belongs to a drag that
    // came to this step without a release, and it must not stay in the graph.
    if (R) {
        m->DeleteObject(R);
        R = nullptr;
    }
    view->SetButtonCheck(view->GetCurrentActionButton(), 0);
    view->ClearCurrentAction();
    return kActionFinished;
}

// ---------------------------------------------------------------- building

VNode* CUIKSchematicView::CreateBehaviorFromRect(VNode* R, VNode* C, CUIKList* E) {
    // Turns rectangle R into a behavior inside C, or a top-level one when C is null, and takes in
    // what E lists. The order is refuse, create, fill, place: the new behavior has its contents
    // before C is asked to accept it, which is why a refusal there needs the moved list. The
    // result is the new node, or null when nothing was created or the container refused.
    VManager* m = GetManager();
    if (C && IsVNodeKindOf(C, VT_SCRIPT) && static_cast<VScript*>(C->GetObject())->IsGraphHidden()) {
        PrintStatus("Cannot create behavior on script with hidden graph", 1);
        if (R && m) m->DeleteObject(R);
        return nullptr;
    }
    if (C && IsVNodeKindOf(C, VT_BEHAVIORCONTAINER)) {
        auto* container = static_cast<VBehaviorContainer*>(C->GetObject());
        QzBehavior* cb = container->GetQzBehavior();
        // A behavior made from a prototype counts as minimized whatever its drawn state, since it
        // cannot take a new box here. That second test does not apply to scripts, which are judged
        // by IsMinimized alone.
        bool minimized = container->IsMinimized() ||
                         (IsVNodeKindOf(C, VT_BEHAVIOR) && cb && (cb->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE));
        if (minimized) {
            PrintStatus("Cannot create behavior on minmized behavior/script", 1);
            if (R && m) m->DeleteObject(R);
            return nullptr;
        }
    }
    if (!R || !m || !vectorWindow_) {
        MarkSchematicEdited();
        return nullptr;
    }

    VNode* N = m->CreateObjectInGraph(VT_BEHAVIOR, vectorWindow_);
    if (!N) return nullptr;
    auto* nb = static_cast<VBehavior*>(N->GetObject());
    // Position and size are read from the rectangle, so both must be copied before it is deleted
    // two lines below.
    N->SetPosition(R->GetPosition());
    nb->SetRect(R->GetObject()->GetRect());
    m->DeleteObject(R);

    QzBehavior* B = CreateQzBehavior(nullptr);
    B->SetCompatibleClassID(QZCID_BEOBJECT);
    B->UseGraph();
    // The link is made in both directions: the engine object finds its node, and the node finds
    // its object. Later steps depend on the second one, as they get behaviors by way of
    // GetQzObject.
    SetNodeForQzObject(B, N);
    nb->SetQzObject(B);
    B->CreateInput("input0");
    nb->Update();

    // P is the engine graph the enclosed elements leave. It is null when C is null or is neither a
    // behavior nor a script, and TakeOut then takes the notification path.
    QzBehavior* P = (C && (IsVNodeKindOf(C, VT_BEHAVIOR) || IsVNodeKindOf(C, VT_SCRIPT))) ? BehaviorOfNode(C) : nullptr;

    // The parameter owners among the enclosed nodes.
    CUIKList owners;
    // This list must be complete before the first node moves. The links below are judged by
    // whether their other end is in it, and that answer must not depend on the order of the nodes
    // in E.
    if (E)
        for (E->Rewind(); !E->IsAtEnd(); E->Next()) {
            auto* n = static_cast<VNode*>(E->GetCurrent());
            if (n && IsVNodeKindOf(n, VT_PARAMABLE)) owners.AddTail(n);
        }
    std::vector<Moved> moved;
    CUIKList operationLinks;
    if (E)
        for (int i = 0; i < E->GetCount(); ++i) {
            auto* n = static_cast<VNode*>(E->GetAt(i));
            if (!n || !n->GetObject()) continue;
            QzObject* o = n->GetObject()->GetQzObject();
            if (IsBehaviorObject(o)) {
                auto* b = static_cast<QzBehavior*>(o);
                // The behavior leaves its old graph before the new one is asked to take it, so it
                // is not in both at once. On refusal it is put back and its node and links stay
                // untouched, as the loop goes on before reaching them.
                TakeOut(P, b, editor_);
                QZERROR r = B->AddSubBehavior(b);
                if (r != QZ_OK) {
                    ReportAddBehaviorError(r, B->GetOwner(), ScriptBehaviorOf(N), B);
                    PutBack(P, b);
                    continue;
                }
                moved.push_back(Moved{b, n});
                auto* able = static_cast<VParamAble*>(n->GetObject());
                CUIKList links;
                able->GetLinks(&links, 0);
                for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
                    auto* ln = static_cast<VNode*>(links.GetCurrent());
                    VLink* l = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
                    // Links drawn inside the behavior's own graph travel with it and need no
                    // change. What remains are the links that join it to its surroundings.
                    if (!l || l->IsInGraphOf(n->GetObject())) continue;
                    VNode* other = l->GetSource() == n ? l->GetDestination() : l->GetSource();
                    bool otherInside = other && owners.Contains(other);
                    // A parameter link that ends at a parameter box or a local one is kept even
                    // when that box is not among the enclosed parameter owners, so a moved
                    // behavior does not lose its values.
                    if (l->GetLinkType() == VLINK_PARAMETER && other && other->GetObject()) {
                        int t = other->GetObject()->GetType();
                        if (t == VT_PARAMLOCAL || t == VT_PARAM) otherInside = true;
                    }
                    // Links may not cross the border of the new box. With A and D enclosed and X
                    // outside, the link from A to X is deleted, while the one from A to D goes
                    // from P to B in the engine and its control points go to N.
                    if (!otherInside) {
                        DeleteElement(ln, m, 0);
                    } else if (l->GetSource() != C && l->GetDestination() != C) {
                        if (QzBehaviorLink* el = l->GetQzLink()) {
                            if (P) P->RemoveSubBehaviorLink(el->GetID());
                            B->AddSubBehaviorLink(el);
                        }
                        l->MoveControlPointsTo(N);
                    }
                }
                if (C && P) C->RemoveChild(n);
                // The parent is read again because C may just have given the node up. A node must
                // leave its old parent before N takes it.
                if (n->GetParent()) n->GetParent()->RemoveChild(n);
                N->AddChild(n);
            } else if (o && QzIsChildClassOf(o->GetClassID(), QZCID_PARAMETEROPERATION)) {
                if (P) P->RemoveParameterOperation(static_cast<QzParameterOperation*>(o));
                B->AddParameterOperation(static_cast<QzParameterOperation*>(o));
                if (n->GetParent()) n->GetParent()->RemoveChild(n);
                N->AddChild(n);
                // These links are only collected here. Whether they end up inside N can be judged
                // only after the other enclosed nodes and N itself have been placed.
                static_cast<VParamAble*>(n->GetObject())->GetLinks(&operationLinks, 0);
            } else if (!o && n->GetObject()->GetType() == VT_COMMENT) {
                // A comment has no engine object behind it, so moving the drawn node is all there
                // is to do.
                if (n->GetParent()) n->GetParent()->RemoveChild(n);
                N->AddChild(n);
            }
        }

    bool placed = false;
    if (!C) {
        // Without a container the behavior is marked as top level and announced by id. With one,
        // the flag is cleared before the container is asked to add it, and no announcement is sent
        // from here.
        B->SetFlags(B->GetFlags() | QZBEHAVIOR_TOPLEVEL);
        SendUINotification(UINotify::ObjectCreated, editor_,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(B->GetID())));
    } else {
        B->SetFlags(B->GetFlags() & ~QZBEHAVIOR_TOPLEVEL);
        QzObject* co = C->GetObject() ? C->GetObject()->GetQzObject() : nullptr;
        if (IsBehaviorObject(co)) {
            QZERROR r = static_cast<QzBehavior*>(co)->AddSubBehavior(B);
            if (r != QZ_OK) {
                ReportAddBehaviorError(r, static_cast<QzBehavior*>(co)->GetOwner(), ScriptBehaviorOf(C), B);
                // The container refused the new behavior: what it took in
                // goes back, so that nothing is left in no graph.
                for (const Moved& mv : moved) {
                    // The move is undone step by step: B releases the behavior before P takes it
                    // again, and N releases the node before C does.
                    B->RemoveSubBehavior(mv.behavior->GetID());
                    PutBack(P, mv.behavior);
                    N->RemoveChild(mv.node);
                    C->AddChild(mv.node);
                }
                DeleteElement(N, m, 0);
                MarkSchematicEdited();
                return nullptr;
            }
            C->AddChild(N);
            placed = true;
        }
    }

    // Local parameters and shortcuts of the container that the new box
    // covers move into it.
    if (placed && IsVNodeKindOf(C, VT_PARAMABLE)) {
        // The tested area is the box drawn in by one unit on each side, and a local counts by its
        // centre, edges included. With units of 20, a box of 200 by 100 at (100, 100) gives 120 to
        // 280 across and 120 to 180 down, so a local at (110, 110), centred on (120, 120), is just
        // inside.
        const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
        VRectF box = N->GetBoundingRect();
        VPointF at = N->GetPosition();
        VRectF S(at.x + ux, at.y + uy, at.x + (box.right - box.left) - ux, at.y + (box.bottom - box.top) - uy);
        CUIKList locals;
        C->GetChildrenOfType(&locals, VT_PARAMLOCAL);
        auto* container = static_cast<VBehaviorContainer*>(C->GetObject());
        for (locals.Rewind(); !locals.IsAtEnd(); locals.Next()) {
            auto* p = static_cast<VNode*>(locals.GetCurrent());
            VPointF centre = p->GetPosition() + VPointF(ux * 0.5f, uy * 0.5f);
            bool inside = centre.x >= S.left && centre.x <= S.right && centre.y >= S.top && centre.y <= S.bottom;
            CUIKList links;
            static_cast<VParamAble*>(container)->GetLinksOfPin(p, &links, 0);
            // A local that stays outside loses its links to the enclosed behaviors, since they
            // would cross the border of the new box. Its links to other elements are left alone.
            if (!inside) {
                for (links.Rewind(); !links.IsAtEnd(); links.Next()) {
                    auto* ln = static_cast<VNode*>(links.GetCurrent());
                    VLink* l = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
                    if (!l) continue;
                    VNode* other = l->GetSource() == C ? l->GetDestination() : l->GetSource();
                    if (other && E && E->Contains(other) && IsVNodeKindOf(other, VT_BEHAVIORCONTAINER))
                        DeleteElement(ln, m, 0);
                }
            }
        }
        container->SaveLocalParamPositionList(0);
        if (IsVNodeKindOf(C, VT_SCRIPT)) {
            static_cast<VScript*>(C->GetObject())->UpdateLayout();
            RefreshGraphs(nullptr);
        }
    }

    for (operationLinks.Rewind(); !operationLinks.IsAtEnd(); operationLinks.Next()) {
        auto* ln = static_cast<VNode*>(operationLinks.GetCurrent());
        VLink* l = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
        if (!l) continue;
        // The owner of each collected link now tells whether it lies in the new graph. If it does,
        // its control points follow it into N; otherwise it joined the operation to something
        // outside and is removed.
        if (l->GetOwnerNode() == N)
            l->MoveControlPointsTo(N);
        else
            DeleteElement(ln, m, 0);
    }

    nb->UpdateDepth(0);
    nb->UpdateFlagIcons();
    nb->RefreshPins();
    // The box only grows, and the comparison is in units while Resize takes a length. With units
    // of 20, a box 4 units high that needs 6 becomes 120 high and keeps its width.
    int needed = nb->GetMinHeightInUnits(true, false);
    if (needed > nb->GetHeightInUnits())
        nb->Resize(nb->GetMainBoxWidth(), static_cast<float>(needed) * VManager::GetUnitY(), true, false);
    MarkSchematicEdited();
    return N;
}

int CUIKSchematicView::PlaceBehavior(VNode* N, VNode* C, CUIKList* E) {
    // Gives an existing behavior node its place in C, after moving the behaviors listed in E into
    // it. Unlike CreateBehaviorFromRect it leaves links alone and does not mark the composition as
    // edited, so that is left to the caller. It returns 0 on success and -1 without a node,
    // without a behavior, or when C refuses.
    if (!N) return -1;
    QzBehavior* B = BehaviorOfNode(N);
    QzBehavior* P = (C && (IsVNodeKindOf(C, VT_BEHAVIOR) || IsVNodeKindOf(C, VT_SCRIPT))) ? BehaviorOfNode(C) : nullptr;
    std::vector<Moved> moved;
    if (E && B)
        for (E->Rewind(); !E->IsAtEnd(); E->Next()) {
            auto* n = static_cast<VNode*>(E->GetCurrent());
            QzObject* o = n && n->GetObject() ? n->GetObject()->GetQzObject() : nullptr;
            // Only behaviors are moved; other listed nodes, such as comments and parameter
            // operations, keep their parent.
            if (!IsBehaviorObject(o)) continue;
            auto* b = static_cast<QzBehavior*>(o);
            TakeOut(P, b, editor_);
            QZERROR r = B->AddSubBehavior(b);
            if (r != QZ_OK) {
                ReportAddBehaviorError(r, B->GetOwner(), ScriptBehaviorOf(N), B);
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
                ReportAddBehaviorError(r, static_cast<QzBehavior*>(co)->GetOwner(), ScriptBehaviorOf(C), B);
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
    // The walk goes up through nested behaviors and stops at the first node of another kind.
    // Placing into a behavior held by another behavior refreshes both; placing directly into a
    // script refreshes none.
    for (VNode* up = C; up && IsVNodeKindOf(up, VT_BEHAVIOR); up = up->GetParent())
        static_cast<VBehaviorContainer*>(up->GetObject())->UpdateFlagIcons();
    return 0;
}

VNode* CUIKSchematicView::AddDroppedBehavior(CUIKEntity* entity) {
    // Makes a minimized node at the pointer for a dropped entity. The node is returned without a
    // parent and its behavior is not added to any graph here, so placing it is a separate step, as
    // PlaceBehavior does. Null means that nothing was left behind.
    if (!entity || !vectorWindow_) return nullptr;
    VManager* m = vectorWindow_->GetManager();
    if (!m) return nullptr;
    VNode* N = m->CreateObjectInGraph(VT_BEHAVIOR, vectorWindow_);
    if (!N) return nullptr;
    auto* nb = static_cast<VBehavior*>(N->GetObject());
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    VPointF at = m->ScreenToGraph(theSchematicMouseEvent.current, vectorWindow_);
    // The node's corner goes one unit up and to the left of the pointer, so the pointer lies over
    // the new box: with units of 20, a drop at (200, 100) puts the corner at (180, 80).
    N->SetPosition(VPointF(at.x - ux, at.y - uy));
    nb->SetRect(VRectF(0, 0, 5 * ux, uy));

    QzObject* o = entity->GetQzObject();
    // An entity that already stands for a behavior is used as it is. Otherwise a new behavior is
    // built from the guid of the object declaration.
    QzBehavior* B = IsBehaviorObject(o) ? static_cast<QzBehavior*>(o) : nullptr;
    if (!B) {
        CUIKString text = entity->GetInfoText();
        B = CreateQzBehavior(text);
        QzGUID guid{};
        if (o && o->GetClassID() == QZCID_OBJECTDECLARATION) guid = static_cast<QzObjectDeclaration*>(o)->GetGuid();
        if (!B || B->InitFromGuid(guid) != 0) {
            // Deleting B here cannot hit the entity's own behavior, because this branch runs only
            // when the entity had none. The drawn node goes too, as it would have no object behind
            // it.
            if (B) QzDeleteObject(B);
            m->DeleteObject(N);
            return nullptr;
        }
        // This only reports on the status bar; the behavior is still used. The text is cut off at
        // the size of the buffer.
        if (!(B->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) {
            char line[512];
            std::snprintf(line, sizeof line,
                          "%s, QZ2D.DLL invalid : Behavior::InitFromGuid is not a QZBEHAVIOR_FROMPROTOTYPE",
                          static_cast<const char*>(text));
            PrintStatus(line, 1);
        }
    }
    SetNodeForQzObject(B, N);
    nb->SetName(B->GetName());
    nb->SetQzObject(B);
    nb->Update();
    nb->Minimize(1);
    nb->UpdateDepth(0);
    if (attachLocals_) nb->AttachLocalToPins(m);
    if (!GetHost()->IsReset()) {
        // The node is noted only if its id leads back to this very node, because the list keeps
        // ids and not pointers. The main box is recoloured at the same time, so noted nodes can be
        // told apart in the graph.
        if (IsVNodeKindOf(N, VT_PARAMABLE) && GetSchematicNode(N->GetID()) == N) {
            if (VNode* box = nb->FindChildById(VLID_MAINBOX)) {
                box->GetObject()->SetColor(GetUIColor(1));
                box->GetObject()->SetBackColor(GetUIColor(2));
            }
            m_behaviorsDroppedWhilePlaying.AddTail(reinterpret_cast<void*>(static_cast<std::intptr_t>(N->GetID())));
        } else {
            OutputDebugStringA("Try to add in m_behaviorsDroppedWhilePlaying something illegal\n");
        }
    }
    // The height is checked last, because the steps above, such as attaching locals to the pins,
    // come before the final shape is known.
    if (nb->GetMinHeightInUnits(true, false) > nb->GetHeightInUnits()) nb->FitToPins(1);
    return N;
}
