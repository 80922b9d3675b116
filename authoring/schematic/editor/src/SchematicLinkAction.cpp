// The link action: a press on a pin, presses on empty places for control
// points, a press on a second pin. The drawn link and its engine side are
// made together; a refused link leaves nothing behind.
#include <cmath>
#include <cstdlib>

#include "Qz2/QzBehavior.h"
#include "SchematicActionStates.h"
#include "host/Errors.h"
#include "host/GlobalHelpers.h"
#include "schematic/VBehavior.h"
#include "schematic/VComposite.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParamAble.h"
#include "schematic/VScript.h"
#include "schematic/VSettings.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicHistory.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "SchematicEditorCommon.h"

namespace {

// The pin a press designates on the picked node, null for none.
VNode* PinUnder(VNode* picked, bool clearActive) {
    // A starter is its own pin. On other parameter owners the pin is the active child, provided it
    // is a parameter or, on a behavior, an input or output. The active child is cleared only when
    // a pin was found and the caller asked for it: the first press does, while the second leaves
    // it until the link is committed.
    if (!picked || !picked->GetObject()) return nullptr;
    if (IsVNodeKindOf(picked, VT_STARTER)) return picked;
    if (!IsVNodeKindOf(picked, VT_PARAMABLE)) return nullptr;
    auto* owner = static_cast<VParamAble*>(picked->GetObject());
    VNode* child = owner->GetActiveChild();
    VNode* pin = nullptr;
    if (IsVNodeKindOf(picked, VT_BEHAVIOR) && child && IsVNodeKindOf(child, VT_BEHAVIORIO))
        pin = child;
    else if (child && owner->IsActiveChildParameter())
        pin = child;
    if (pin && clearActive) owner->SetActiveChild(nullptr);
    return pin;
}

VLink* LinkOf(VNode* node) {
    return node && IsVNodeKindOf(node, VT_LINK) ? static_cast<VLink*>(node->GetObject()) : nullptr;
}

// The parameter owner an end element stands for (a starter's script).
VParamAble* OwnerOf(VNode* end) {
    // Null for a missing end, for a starter whose parent owns no parameters and for elements of
    // other kinds, so each caller tests the result.
    if (!end) return nullptr;
    if (IsVNodeKindOf(end, VT_STARTER)) {
        VNode* parent = end->GetParent();
        return parent && IsVNodeKindOf(parent, VT_PARAMABLE) ? static_cast<VParamAble*>(parent->GetObject()) : nullptr;
    }
    return IsVNodeKindOf(end, VT_PARAMABLE) ? static_cast<VParamAble*>(end->GetObject()) : nullptr;
}

void Refuse(const char* text) { PrintStatus(text, 1); }

// Whether the pointer left the drag rectangle around the source press.
bool DraggedFromSource() {
    // linkPress is renewed by each later press, so after a control point the distance counts from
    // that point. The comparison is strict: with a metric of 4 pixels, a move of 4 is still a
    // click and 5 is a drag.
    const POINT press = theSchematicActionState.linkPress;
    const POINT now = E().current;
    return std::abs(now.x - press.x) > ::GetSystemMetrics(SM_CXDRAG) ||
           std::abs(now.y - press.y) > ::GetSystemMetrics(SM_CYDRAG);
}

}  // namespace

// Runs as a state machine, one call per step: Start resets the view, Press makes the link at its
// source pin, Drag adds control points or finishes at a destination, and Done cleans up. What must
// survive between calls lives in theSchematicActionState and E().
int SchematicLinkAction(CUIKAction* action, int state, void* editor) {
    // The end state runs without an event.
    if (state != LinkState::Done) {
        if (!E().pending) return kActionKeepRunning;
        // Takes the event, so that one mouse event is handled by one step only.
        E().pending = 0;
    }
    CUIKSchematicView* view = ViewOf(editor);
    CUIKVectorWindow* w = view ? view->GetVectorWindow() : nullptr;
    VManager* m = w ? w->GetManager() : nullptr;
    // A reference to the shared state: assigning link here decides what the next call, and above
    // all the end state, will find.
    VNode*& link = theSchematicActionState.linkInProgress;
    auto endStep = []() {
        E().previous = E().current;
        E().delta = POINT{0, 0};
    };
    // Goes straight to the end state, which deletes the unfinished link. Asking to be called again
    // makes that happen without waiting for another event.
    auto cancelByRight = [&]() {
        action->SetState(LinkState::Done);
        view->SetState(0);
        view->ToggleContextMenuSuppressed();
        return kActionCallAgain;
    };

    if (state == LinkState::Start) {
        if (view) {
            view->SetLinkRubberBand(0);
            view->SetGhostLineStyle(0);
        }
        if (!m) return kActionKeepRunning;
        action->GoToNextState();
        // The local state is moved on along with the action's own, so the event that started the
        // action can already serve as the press on the source.
        state = LinkState::Press;
    }
    // A manager implies a view and a window, since m is derived from both. The code below uses all
    // three without testing them again.
    if (!m) return kActionKeepRunning;

    if (state == LinkState::Press) {
        if (E().flags & kMouseRightHeld) return cancelByRight();
        if (!(E().flags & kMouseLeftHeld)) {
            endStep();
            return kActionKeepRunning;
        }
        // The press is used up here; otherwise the Drag state could take the same press for the
        // second one.
        E().flags &= ~static_cast<std::uint32_t>(kMouseLeftPressed);
        VNode* picked = w->GetPickedNode();
        VNode* pin = PinUnder(picked, true);
        if (!pin) {
            w->SetPickedNode(nullptr);
            endStep();
            return kActionKeepRunning;
        }
        view->SetLinkRubberBand(1);
        VPointF start = pin->GetAbsolutePosition();
        const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
        // The rubber band starts at the middle of the pin, taken from its bounding rectangle; a
        // local parameter uses half a grid unit each way instead.
        if (TypeOf(pin) == VT_PARAMLOCAL) {
            start = start + VPointF(ux * 0.5f, uy * 0.5f);
        } else {
            VRectF r = pin->GetBoundingRect();
            start = start + VPointF((r.right - r.left) / 2.0f, (r.bottom - r.top) / 2.0f);
        }
        start = m->SnapToGridCell(start);
        // Done after snapping, which could otherwise undo the shift. With a unit of 20, a behavior
        // input snapped to x 100 starts at 110 and an output at 90.
        if (TypeOf(pin) == VT_BEHAVIORINPUT) start.x += ux * 0.5f;
        if (TypeOf(pin) == VT_BEHAVIOROUTPUT) start.x -= ux * 0.5f;
        view->SetLinkStart(start);
        theSchematicActionState.linkPress = E().current;
        view->DeselectAll(0, 1);
        view->SelectOnly(pin, 1);
        link = m->CreateObjectInGraph(VT_LINK, w);
        VLink* l = LinkOf(link);
        // A link that refuses its source stays in linkInProgress, where the end state finds and
        // deletes it.
        if (!l || l->SetSourcePin(pin, picked) != 0) {
            Refuse("Link mode : invalid input");
            action->GoToLastState();
            endStep();
            return kActionKeepRunning;
        }
        if (l->GetLinkType() == VLINK_PARAMETER) view->SetGhostLineStyle(1);
        w->SetPickedNode(nullptr);
        action->SetState(LinkState::Drag);
        view->SetState(5);
        // The source's owner knows the link from now on, marked as pending. Both the commit and
        // the end state take that mark off again.
        if (VParamAble* owner = OwnerOf(l->GetSource())) {
            owner->AddLink(link);
            owner->SetPendingLink(link);
        }
        endStep();
        return kActionKeepRunning;
    }

    if (state == LinkState::Drag) {
        if (E().flags & kMouseRightHeld) return cancelByRight();
        // A release counts only once the pointer has left the drag rectangle. A release inside it
        // ends a plain click, and the link goes on with the next press.
        const bool dragEnd = (E().flags & kMouseLeftReleased) && DraggedFromSource();
        if (!(E().flags & kMouseLeftPressed) && !dragEnd) {
            endStep();
            return kActionKeepRunning;
        }
        E().flags &= ~static_cast<std::uint32_t>(kMouseLeftPressed);
        // A drag end keeps the old position; a press becomes the new reference for
        // DraggedFromSource.
        if (!dragEnd) theSchematicActionState.linkPress = E().current;
        VNode* picked = w->GetPickedNode();
        w->SetPickedNode(nullptr);
        VNode* pin = PinUnder(picked, false);
        VLink* l = LinkOf(link);
        // A drag from the source ends on the destination pin as a second
        // press would; released anywhere else it gives the link up.
        if (dragEnd && !pin) {
            action->SetState(LinkState::Done);
            return kActionCallAgain;
        }
        if (pin && l) {
            // Zero means the pin was accepted. For parameter links DestinationConnected is let
            // through as well and settled with the user below.
            const int result = l->SetDestinationPin(pin, picked);
            VNode* owner = l->GetOwnerNode();
            const bool ownerOk = owner && (IsVNodeKindOf(owner, VT_BEHAVIOR) || IsVNodeKindOf(owner, VT_SCRIPT));
            // Only chooses the wording of a refusal; it refuses nothing by itself.
            const bool sameEnds = l->GetSourceQzID() == l->GetDestinationQzID();
            if (l->GetLinkType() == VLINK_IO) {
                QzBehaviorLink* engineLink = l->GetQzLink();
                if (!engineLink || !ownerOk || result != 0) {
                    Refuse(sameEnds ? "Invalid IO link : same IO picked" : "Invalid IO link");
                    action->SetState(LinkState::Done);
                    return kActionCallAgain;
                }
                int delay = theSchematicSettings.defaultLinkDelay;
                // With the setting on, a link whose two ends are the same element gets a delay of
                // 1 in place of the default and needs at least one control point. With it off,
                // such a link is treated like any other.
                if (theSchematicSettings.autoLoopLinkDelay && l->GetSource() == l->GetDestination()) {
                    if (l->GetControlPointCount() == 0) {
                        Refuse(
                            "Invalid IO link : you must create a least one control point for loops on the same "
                            "behavior");
                        action->SetState(LinkState::Done);
                        return kActionCallAgain;
                    }
                    delay = 1;
                }
                // Both values are set, so the first activation waits as long as the later ones.
                engineLink->SetInitialActivationDelay(delay);
                engineLink->SetActivationDelay(delay);
            } else {
                if ((result != 0 && result != AppError::DestinationConnected) || !ownerOk) {
                    Refuse(sameEnds ? "Invalid Parameter link : same IO picked" : "Invalid Parameter link");
                    l->ResetEndpointData();
                    action->SetState(LinkState::Done);
                    return kActionCallAgain;
                }
                if (result == AppError::DestinationConnected) {
                    // Any answer but Yes gives up the new link and leaves the existing ones
                    // untouched.
                    if (UIMessageBox("Parameters already linked. Do you want to delete existing link?", nullptr,
                                     MB_YESNO) != IDYES) {
                        action->GoToLastState();
                        return kActionCallAgain;
                    }
                    // The old links go only when the new one can take their
                    // place: parameter types that do not meet refuse it
                    // before anything is deleted.
                    if (!l->IsValid()) {
                        Refuse("Invalid Parameter link");
                        l->ResetEndpointData();
                        action->SetState(LinkState::Done);
                        return kActionCallAgain;
                    }
                    VParamAble* dest = OwnerOf(l->GetDestination());
                    CUIKList old;
                    // The candidates are collected in a separate list before the first deletion,
                    // so the walk does not depend on the owner's own list while elements are being
                    // removed.
                    if (dest) dest->GetLinksOfQzID(l->GetDestinationQzID(), &old, 1);
                    for (old.Rewind(); !old.IsAtEnd(); old.Next()) {
                        auto* n = static_cast<VNode*>(old.GetCurrent());
                        VLink* o = LinkOf(n);
                        // Only links into the same parameter of the same element go; the new link,
                        // which may be in the list too, is spared.
                        if (!o || n == link || o->GetDestination() != l->GetDestination() ||
                            o->GetDestinationQzID() != l->GetDestinationQzID())
                            continue;
                        l->ClearPendingLink();
                        view->DeleteElement(n, nullptr, 0);
                    }
                    // Needed only when the destination was taken: the new link is bound after the
                    // old ones have gone.
                    if (l->BindParameters() != 0) {
                        Refuse("Invalid Parameter link");
                        l->ResetEndpointData();
                        action->SetState(LinkState::Done);
                        return kActionCallAgain;
                    }
                }
            }
            // Commit.
            if (VParamAble* s = OwnerOf(l->GetSource())) s->AddLink(link);
            if (VParamAble* d = OwnerOf(l->GetDestination())) d->AddLink(link);
            l->ClearPendingLink();
            auto* ownerElement = owner->GetObject();
            // An engine link belongs to no behavior until this call hands it to the one behind the
            // owner. Links without an engine link skip this.
            if (l->GetQzLink() && IsVObjectKindOf(ownerElement, VT_BEHAVIORCONTAINER))
                if (QzBehavior* b = static_cast<VBehaviorContainer*>(ownerElement)->GetQzBehavior())
                    b->AddSubBehaviorLink(l->GetQzLink());
            CUIKList points;
            l->GetControlPoints(&points);
            bool grew = false;
            for (points.Rewind(); !points.IsAtEnd(); points.Next()) {
                auto* p = static_cast<VNode*>(points.GetCurrent());
                // Control points become children of the owner only now; while the link was being
                // drawn they were held by the link.
                owner->AddChild(p);
                if (IsVNodeKindOf(owner, VT_SCRIPT)) {
                    auto* script = static_cast<VScript*>(ownerElement);
                    VPointF pp = p->GetPosition(), sp = owner->GetPosition();
                    // With a script at y 100 and a height of 80, a point at 90 is moved to half a
                    // unit below 100, while a point at 190 stays and makes the script grow.
                    if (pp.y < sp.y) p->SetPosition(VPointF(pp.x, sp.y + VManager::GetUnitY() * 0.5f));
                    if (pp.y > sp.y + script->GetHeight()) grew = true;
                }
            }
            // The layout is redone once after the loop, however many points lie below the script's
            // bottom.
            if (grew) {
                static_cast<VScript*>(ownerElement)->UpdateLayout();
                view->RefreshGraphs(nullptr);
            }
            // Press tests the held flag, so a button still down must not be taken for the start of
            // another link.
            E().flags &= ~static_cast<std::uint32_t>(kMouseLeftHeld);
            VParamAble* last = OwnerOf(l->GetDestination());
            if (!last) last = OwnerOf(l->GetSource());
            // Clears the active child that PinUnder left in place for this press.
            if (last) last->SetActiveChild(nullptr);
            // Must be null before the end state runs: whatever is still in linkInProgress there is
            // deleted, and this link is to stay.
            link = nullptr;
            MarkSchematicEdited();
            action->SetState(LinkState::Done);
            view->SetState(0);
            endStep();
            return kActionKeepRunning;
        }
        // A control point.
        if (!l) {
            endStep();
            return kActionKeepRunning;
        }
        // The old band is erased before its start point moves and drawn again from the new point
        // at the end of the step.
        view->EraseLinkRubberBand();
        VPointF p = l->ConstrainNextPoint(m->ScreenToGraph(E().current, w));
        VNode* point = m->CreateObjectInGraph(VT_FILLEDRECT, w);
        // Keeps points clear of the left column by one and a half grid units.
        const float minX = VManager::GetUnitX() * 1.5f + kScriptLeftColumn;
        if (p.x < minX) p.x = minX;
        if (VNode* src = l->GetSource()) {
            VNode* P = IsVNodeKindOf(src, VT_STARTER) ? src->GetParent() : src->GetParent();
            const float mg = 5.0f, ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
            if (P && IsVNodeKindOf(P, VT_BEHAVIOR)) {
                VRectF r = P->GetBoundingRect();
                VPointF at = P->GetAbsolutePosition();
                // The bounding rectangle gives only the size; it is moved to the absolute position
                // so that it can be compared with the point.
                r = VRectF(at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top));
                // Keeps the point one unit plus 5 inside the behavior: with a unit of 20 and edges
                // at 100 and 400, x stays between 125 and 375. In a box too small for both margins
                // the right and bottom limits win, being tested last.
                if (p.x < r.left + ux + mg) p.x = r.left + ux + mg;
                if (p.x > r.right - ux - mg) p.x = r.right - ux - mg;
                if (p.y < r.top + uy + mg) p.y = r.top + uy + mg;
                if (p.y > r.bottom - uy - mg) p.y = r.bottom - uy - mg;
            } else if (P && IsVNodeKindOf(P, VT_SCRIPT)) {
                // In a script only the height is limited, with a margin of 5; the left limit was
                // applied above.
                float top = P->GetPosition().y, h = static_cast<VScript*>(P->GetObject())->GetHeight();
                if (p.y < top + mg) p.y = top + mg;
                if (p.y > top + h - mg) p.y = top + h - mg;
            }
        }
        if (point) {
            // SetPosition returns where the point really ended up, and the next stretch of the
            // rubber band starts there.
            VPointF placed = point->SetPosition(p);
            view->SetLinkStart(placed);
            l->AddControlPoint(point);
        }
        w->Draw(nullptr, true, nullptr, false);
        view->DrawLinkRubberBand();
        endStep();
        return kActionKeepRunning;
    }

    // State 3: the end.
    view->EraseLinkRubberBand();
    // Reached after a commit as well as after a refusal or a cancel; only in the last two cases
    // can a link be left to remove.
    view->SetLinkRubberBand(0);
    view->DeselectAll(0, 1);
    view->SetState(0);
    if (link) {
        if (VLink* l = LinkOf(link)) {
            // The order matters: the pending mark and the engine link are reached through the
            // drawn link, so both are dealt with before it is deleted.
            l->ClearPendingLink();
            // An engine link made for a refused IO link belongs to no
            // behavior: it goes with the drawn one.
            if (QzBehaviorLink* engineLink = l->GetQzLink()) DeleteEngineObjectByID(engineLink->GetID(), nullptr, 0, 1);
            l->ResetEndpointData();
        }
        m->DeleteLink(link, 1, 1);
        link = nullptr;
    }
    w->Draw(nullptr, true, nullptr, false);
    // The button is looked up through the current action, so it is released before that action is
    // cleared.
    view->SetButtonCheck(view->GetCurrentActionButton(), 0);
    view->ClearCurrentAction();
    return kActionFinished;
}
