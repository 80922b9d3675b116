// The link tool of the schematic view and the link action that runs on it.
#include "SchematicActionStates.h"
#include "host/Errors.h"
#include "schematic/editor/edit/SchematicLinkTool.h"

#include <cmath>
#include <cstdlib>

#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/edit/SchematicActionParts.h"
#include "schematic/editor/parts/SchematicActionSlots.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/edit/SchematicRemoval.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "SchematicEditorCommon.h"

namespace {

// The pin a press designates on the picked node, null for none.
VNode* PinUnder(VNode* picked, bool clearActive) {
    if (!picked || !picked->GetObject()) return nullptr;
    // A starter counts as a pin itself, while on other nodes the pin is whichever child the owner
    // currently marks as active.
    if (IsVNodeKindOf(picked, VT_STARTER)) return picked;
    if (!IsVNodeKindOf(picked, VT_PARAMABLE)) return nullptr;
    auto* owner = static_cast<VParamAble*>(picked->GetObject());
    VNode* child = owner->GetActiveChild();
    VNode* pin = nullptr;
    // A behavior accepts an input or output child first. The second branch takes a parameter child
    // of any parameter owner, so an active child of another kind leaves the pin null.
    if (IsVNodeKindOf(picked, VT_BEHAVIOR) && child && IsVNodeKindOf(child, VT_BEHAVIORIO))
        pin = child;
    else if (child && owner->IsActiveChildParameter())
        pin = child;
    // TakeSource passes true so the mark is dropped as the link begins. TakeDestinationOrPoint
    // passes false, and Connect drops the mark once the link is accepted.
    if (pin && clearActive) owner->SetActiveChild(nullptr);
    return pin;
}

// Null and nodes of another kind both give null, so callers need a single test before using the
// link.
VLink* LinkOf(VNode* node) {
    return node && IsVNodeKindOf(node, VT_LINK) ? static_cast<VLink*>(node->GetObject()) : nullptr;
}

// The parameter owner an end element stands for (a starter's script).
VParamAble* OwnerOf(VNode* end) {
    if (!end) return nullptr;
    if (IsVNodeKindOf(end, VT_STARTER)) {
        // A starter holds no links of its own here, so its parent answers for it. A starter with
        // no parent, or whose parent owns no parameters, gives null.
        VNode* parent = end->GetParent();
        return parent && IsVNodeKindOf(parent, VT_PARAMABLE) ? static_cast<VParamAble*>(parent->GetObject()) : nullptr;
    }
    return IsVNodeKindOf(end, VT_PARAMABLE) ? static_cast<VParamAble*>(end->GetObject()) : nullptr;
}

// This reports and nothing more; each caller still has to move the action to another state itself.
void Refuse(const char* text) { PrintStatus(text, 1); }

// Making the current position the previous one and zeroing the delta means the next event measures
// its movement from here.
void EndLinkStep(SchematicMouseEvent& event) {
    event.previous = event.current;
    event.delta = POINT{0, 0};
}

// The rubber band starts at the middle of the source pin, on the grid, half a
// unit outside a behavior's input or output.
VPointF RubberBandStart(VNode* pin, VManager* m) {
    VPointF start = pin->GetAbsolutePosition();
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    // A local parameter is centred by half a grid unit each way; the other pins use half of their
    // bounding rectangle.
    if (TypeOf(pin) == VT_PARAMLOCAL) {
        start = start + VPointF(ux * 0.5f, uy * 0.5f);
    } else {
        VRectF r = pin->GetBoundingRect();
        start = start + VPointF((r.right - r.left) / 2.0f, (r.bottom - r.top) / 2.0f);
    }
    start = m->SnapToGridCell(start);
    // The half-unit shift comes after the snap, because snapping afterwards could move the point
    // back onto the grid.
    if (TypeOf(pin) == VT_BEHAVIORINPUT) start.x += ux * 0.5f;
    if (TypeOf(pin) == VT_BEHAVIOROUTPUT) start.x -= ux * 0.5f;
    return start;
}

// A control point stays right of the script's left column and inside the
// behavior or script its link's source belongs to.
VPointF KeepPointInside(VPointF p, VLink* l) {
    // This limit is applied first, so the behavior limits below can still override it when the two
    // disagree.
    const float minX = VManager::GetUnitX() * 1.5f + kScriptLeftColumn;
    if (p.x < minX) p.x = minX;
    VNode* src = l->GetSource();
    VNode* P = src ? src->GetParent() : nullptr;
    const float mg = 5.0f, ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    if (P && IsVNodeKindOf(P, VT_BEHAVIOR)) {
        // The bounding rectangle supplies only the size; the corner comes from the absolute
        // position, which puts the limits in the same coordinates as the point.
        VRectF r = P->GetBoundingRect();
        VPointF at = P->GetAbsolutePosition();
        r = VRectF(at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top));
        // The margin is one unit plus 5 on each side. With a unit of 20, a behavior spanning x 100
        // to 300 keeps points between 125 and 275. In one narrower than 50 the right limit wins,
        // as it is applied last.
        if (p.x < r.left + ux + mg) p.x = r.left + ux + mg;
        if (p.x > r.right - ux - mg) p.x = r.right - ux - mg;
        if (p.y < r.top + uy + mg) p.y = r.top + uy + mg;
        if (p.y > r.bottom - uy - mg) p.y = r.bottom - uy - mg;
    } else if (P && IsVNodeKindOf(P, VT_SCRIPT)) {
        // A script limits the point vertically, with a margin of 5 and no grid unit. On the right
        // it sets no limit.
        float top = P->GetPosition().y, h = static_cast<VScript*>(P->GetObject())->GetHeight();
        if (p.y < top + mg) p.y = top + mg;
        if (p.y > top + h - mg) p.y = top + h - mg;
    }
    return p;
}

}  // namespace

// ---------------------------------------------------------------- rubber band

void SchematicLinkTool::DrawRubberBand(CUIKVectorWindow* window, CUIKDrawer* drawer, POINT cursor) {
    if (!window || !window->GetWindow() || !drawer) return;
    VManager* m = window->GetManager();
    if (!m) return;
    CWnd* wnd = window->GetWindow();
    // The previous line has to be taken off before the new one is drawn, or the window would
    // collect a trail of lines as the cursor moves.
    drawer->RestoreGhostLine(wnd, 0);
    // The start is stored in graph coordinates and converted at each draw, while the cursor
    // already arrives in screen coordinates.
    POINT from = m->GraphToScreen(start_, window);
    drawer->DrawGhostLine(&from, &cursor, wnd, 1, 0, 1, ghostLineStyle_);
    ghostShown_ = 1;
}

void SchematicLinkTool::EraseRubberBand(CUIKVectorWindow* window, CUIKDrawer* drawer) {
    if (!window || !window->GetWindow() || !drawer) return;
    // Pixels are restored only if a line is showing, but the saved state is reset either way.
    if (ghostShown_) drawer->RestoreGhostLine(window->GetWindow(), 0);
    drawer->SetGhostLineSaved(0, 0);
    ghostShown_ = 0;
}

// ---------------------------------------------------------------- the steps

bool SchematicLinkTool::DraggedFromSource(const SchematicMouseEvent& event) const {
    // The distance is taken per axis and must exceed the system threshold. With a threshold of 4,
    // a move of 4 pixels is still a click and a move of 5 is a drag.
    const POINT now = event.current;
    return std::abs(now.x - press_.x) > ::GetSystemMetrics(SM_CXDRAG) ||
           std::abs(now.y - press_.y) > ::GetSystemMetrics(SM_CYDRAG);
}

// Each call handles at most one pending event and marks it as consumed. The result tells the
// caller whether to wait for the next event, call again at once, or drop the action.
int SchematicLinkTool::Step(CUIKAction* action, int state, const SchematicActionParts& parts) {
    SchematicMouseEvent& event = parts.event;
    // The end state runs without an event.
    if (state != LinkState::Done) {
        if (!event.pending) return kActionKeepRunning;
        event.pending = 0;
    }
    CUIKVectorWindow* w = parts.window;
    const Context c{action, parts, w, w ? w->GetManager() : nullptr, event};
    // Start continues into Press within the same call, because the event has already been consumed
    // and the press it carries would otherwise be lost. Without a manager the action stays in
    // Start.
    if (state == LinkState::Start) {
        rubberBand_ = 0;
        ghostLineStyle_ = 0;
        if (!c.manager) return kActionKeepRunning;
        action->GoToNextState();
        state = LinkState::Press;
    }
    if (!c.manager) return kActionKeepRunning;
    if (state == LinkState::Press) return TakeSource(c);
    if (state == LinkState::Drag) return TakeDestinationOrPoint(c);
    return End(c);
}

// The unfinished link is left in link_ on purpose: asking for another call makes End run at once,
// and End deletes it.
int SchematicLinkTool::CancelByRightButton(const Context& c) {
    c.action->SetState(LinkState::Done);
    state_ = 0;
    c.parts.slots.ToggleContextMenuSuppressed();
    return kActionCallAgain;
}

int SchematicLinkTool::TakeSource(const Context& c) {
    SchematicMouseEvent& e = c.event;
    if (e.flags & kMouseRightHeld) return CancelByRightButton(c);
    // The test is on the button being held, not on the moment of the press, so events that miss a
    // pin leave the action waiting in this state.
    if (!(e.flags & kMouseLeftHeld)) {
        EndLinkStep(e);
        return kActionKeepRunning;
    }
    // The press is used up here, since TakeDestinationOrPoint would otherwise read the same flag
    // as the press that picks the destination.
    e.flags &= ~static_cast<std::uint32_t>(kMouseLeftPressed);
    VNode* picked = c.window->GetPickedNode();
    VNode* pin = PinUnder(picked, true);
    if (!pin) {
        c.window->SetPickedNode(nullptr);
        EndLinkStep(e);
        return kActionKeepRunning;
    }
    rubberBand_ = 1;
    start_ = RubberBandStart(pin, c.manager);
    // This is the origin DraggedFromSource measures from, in screen coordinates, unlike start_.
    press_ = e.current;
    c.parts.selection.DeselectAll(c.parts.window, 0, 1);
    c.parts.selection.SelectOnly(c.parts.window, pin, 1);
    // The link node exists before its source is accepted, because the link itself decides in
    // SetSourcePin whether the pin will do.
    link_ = c.manager->CreateObjectInGraph(VT_LINK, c.window);
    VLink* l = LinkOf(link_);
    if (!l || l->SetSourcePin(pin, picked) != 0) {
        Refuse("Link mode : invalid input");
        c.action->GoToLastState();
        EndLinkStep(e);
        return kActionKeepRunning;
    }
    // The link type can be read only now that the source is set. Start resets the style to 0, so a
    // later IO link does not inherit it.
    if (l->GetLinkType() == VLINK_PARAMETER) ghostLineStyle_ = 1;
    c.window->SetPickedNode(nullptr);
    c.action->SetState(LinkState::Drag);
    state_ = kLinking;
    // The half-made link is registered with the source's owner and marked pending. The mark is
    // cleared in AttachToOwner when the link is accepted, or in End when it is dropped.
    if (VParamAble* owner = OwnerOf(l->GetSource())) {
        owner->AddLink(link_);
        owner->SetPendingLink(link_);
    }
    EndLinkStep(e);
    return kActionKeepRunning;
}

int SchematicLinkTool::TakeDestinationOrPoint(const Context& c) {
    SchematicMouseEvent& e = c.event;
    if (e.flags & kMouseRightHeld) return CancelByRightButton(c);
    // Both ways of linking meet here. A press at (100,100) released at (101,100) is a click, so
    // the link waits for a second press; released well away, the release itself picks the
    // destination.
    const bool dragEnd = (e.flags & kMouseLeftReleased) && DraggedFromSource(e);
    if (!(e.flags & kMouseLeftPressed) && !dragEnd) {
        EndLinkStep(e);
        return kActionKeepRunning;
    }
    e.flags &= ~static_cast<std::uint32_t>(kMouseLeftPressed);
    // Each new press moves the drag origin, so letting go of the button right after placing a
    // control point does not count as the end of a drag.
    if (!dragEnd) press_ = e.current;
    VNode* picked = c.window->GetPickedNode();
    c.window->SetPickedNode(nullptr);
    VNode* pin = PinUnder(picked, false);
    VLink* l = LinkOf(link_);
    // A drag from the source ends on the destination pin as a second
    // press would; released anywhere else it gives the link up.
    if (dragEnd && !pin) {
        c.action->SetState(LinkState::Done);
        return kActionCallAgain;
    }
    // A press on a pin tries to finish the link, and a press elsewhere adds a control point and
    // keeps the link open.
    if (pin && l) return Connect(c, pin, picked);
    if (!l) {
        EndLinkStep(e);
        return kActionKeepRunning;
    }
    return AddControlPoint(c, l);
}

// Returns kActionKeepRunning when the link is acceptable and kActionCallAgain when it is refused;
// Connect relies on that difference.
int SchematicLinkTool::CheckIoLink(const Context& c, VLink* l, int result, bool ownerOk) {
    // Equal ends do not cause a refusal by themselves; they only choose the message once another
    // test has failed.
    const bool sameEnds = l->GetSourceQzID() == l->GetDestinationQzID();
    QzBehaviorLink* engineLink = l->GetQzLink();
    if (!engineLink || !ownerOk || result != 0) {
        Refuse(sameEnds ? "Invalid IO link : same IO picked" : "Invalid IO link");
        c.action->SetState(LinkState::Done);
        return kActionCallAgain;
    }
    int delay = theSchematicSettings.defaultLinkDelay;
    // With the setting on, a link from a behavior back to itself needs a control point and gets a
    // delay of 1 whatever the default is. With it off, such a link is treated like the others.
    if (theSchematicSettings.autoLoopLinkDelay && l->GetSource() == l->GetDestination()) {
        if (l->GetControlPointCount() == 0) {
            Refuse(
                "Invalid IO link : you must create a least one control point for loops on the same "
                "behavior");
            c.action->SetState(LinkState::Done);
            return kActionCallAgain;
        }
        delay = 1;
    }
    engineLink->SetInitialActivationDelay(delay);
    engineLink->SetActivationDelay(delay);
    return kActionKeepRunning;
}

int SchematicLinkTool::CheckParameterLink(const Context& c, VLink* l, int result, bool ownerOk) {
    const bool sameEnds = l->GetSourceQzID() == l->GetDestinationQzID();
    // Endpoint data is reset before the state changes, and link_ stays set so that End deletes the
    // node.
    auto refuse = [&](const char* text) {
        Refuse(text);
        l->ResetEndpointData();
        c.action->SetState(LinkState::Done);
        return kActionCallAgain;
    };
    // An already connected destination is not an error at this point: it leads to the question
    // below, provided the owner accepts the link.
    if ((result != 0 && result != AppError::DestinationConnected) || !ownerOk)
        return refuse(sameEnds ? "Invalid Parameter link : same IO picked" : "Invalid Parameter link");
    if (result != AppError::DestinationConnected) return kActionKeepRunning;
    if (UIMessageBox("Parameters already linked. Do you want to delete existing link?", nullptr, MB_YESNO) != IDYES) {
        c.action->GoToLastState();
        return kActionCallAgain;
    }
    // The old links go only when the new one can take their place:
    // parameter types that do not meet refuse it before anything is deleted.
    if (!l->IsValid()) return refuse("Invalid Parameter link");
    VParamAble* dest = OwnerOf(l->GetDestination());
    // The links are collected into a separate list first, so removing nodes does not disturb the
    // walk over them.
    CUIKList old;
    if (dest) dest->GetLinksOfQzID(l->GetDestinationQzID(), &old, 1);
    for (old.Rewind(); !old.IsAtEnd(); old.Next()) {
        auto* n = static_cast<VNode*>(old.GetCurrent());
        VLink* o = LinkOf(n);
        // The new link may be in the list too, and so may links that merely touch the pin at their
        // source. Only other links ending on this same pin are removed.
        if (!o || n == link_ || o->GetDestination() != l->GetDestination() ||
            o->GetDestinationQzID() != l->GetDestinationQzID())
            continue;
        l->ClearPendingLink();
        c.parts.removal.RemoveNode(c.parts.window, n, nullptr, 0);
    }
    // Binding waits until the loop has freed the destination. A link that met no existing one has
    // already returned above.
    if (l->BindParameters() != 0) return refuse("Invalid Parameter link");
    return kActionKeepRunning;
}

int SchematicLinkTool::Connect(const Context& c, VNode* pin, VNode* picked) {
    VLink* l = LinkOf(link_);
    const int result = l->SetDestinationPin(pin, picked);
    VNode* owner = l->GetOwnerNode();
    // A missing owner makes this false, and both checks then refuse, which is why AttachToOwner
    // can use the owner without testing it.
    const bool ownerOk = owner && owner->CanTakeLink();
    const int refused =
        l->GetLinkType() == VLINK_IO ? CheckIoLink(c, l, result, ownerOk) : CheckParameterLink(c, l, result, ownerOk);
    if (refused != kActionKeepRunning) return refused;
    AttachToOwner(c, l);
    // TakeSource reacts to a held button, so without this the press that finished the link could
    // start another one.
    c.event.flags &= ~static_cast<std::uint32_t>(kMouseLeftHeld);
    VParamAble* last = OwnerOf(l->GetDestination());
    if (!last) last = OwnerOf(l->GetSource());
    if (last) last->SetActiveChild(nullptr);
    // Giving up the pointer marks the link as accepted: End deletes whatever link_ still holds.
    link_ = nullptr;
    c.parts.owner.GetHistory().CommitEdit();
    c.action->SetState(LinkState::Done);
    state_ = 0;
    EndLinkStep(c.event);
    return kActionKeepRunning;
}

// The accepted link joins both ends, its owner's engine behavior and, with
// its control points, its owner's graph (a script grows to hold them).
void SchematicLinkTool::AttachToOwner(const Context& c, VLink* l) {
    VNode* owner = l->GetOwnerNode();
    if (VParamAble* s = OwnerOf(l->GetSource())) s->AddLink(link_);
    if (VParamAble* d = OwnerOf(l->GetDestination())) d->AddLink(link_);
    l->ClearPendingLink();
    auto* ownerElement = owner->GetObject();
    // Parameter links have no part in this step unless they carry an engine link, and the owner
    // must be a behavior container.
    if (l->GetQzLink() && IsVObjectKindOf(ownerElement, VT_BEHAVIORCONTAINER))
        if (QzBehavior* b = static_cast<VBehaviorContainer*>(ownerElement)->GetQzBehavior())
            b->AddSubBehaviorLink(l->GetQzLink());
    CUIKList points;
    l->GetControlPoints(&points);
    bool grew = false;
    for (points.Rewind(); !points.IsAtEnd(); points.Next()) {
        auto* p = static_cast<VNode*>(points.GetCurrent());
        owner->AddChild(p);
        if (IsVNodeKindOf(owner, VT_SCRIPT)) {
            auto* script = static_cast<VScript*>(ownerElement);
            VPointF pp = p->GetPosition(), sp = owner->GetPosition();
            // A point above the script's top is moved half a unit inside: with the top at 200 and
            // a unit of 20, a point at 190 goes to 210.
            if (pp.y < sp.y) p->SetPosition(VPointF(pp.x, sp.y + VManager::GetUnitY() * 0.5f));
            if (pp.y > sp.y + script->GetHeight()) grew = true;
        }
    }
    // The layout is updated once after the loop, when the script already holds all the points, and
    // the graphs are refreshed after that.
    if (grew) {
        static_cast<VScript*>(ownerElement)->UpdateLayout();
        c.parts.owner.RefreshGraphs(nullptr);
    }
}

int SchematicLinkTool::AddControlPoint(const Context& c, VLink* l) {
    // The ghost line must be gone before the window is redrawn; it is drawn again afterwards from
    // the new start.
    EraseRubberBand(c.window, c.parts.drawer);
    // The link's own constraint comes first and the limits last, so the limits have the final say
    // on the position.
    VPointF p = KeepPointInside(l->ConstrainNextPoint(c.manager->ScreenToGraph(c.event.current, c.window)), l);
    if (VNode* point = c.manager->CreateObjectInGraph(VT_FILLEDRECT, c.window)) {
        // The next stretch of the band starts from the position SetPosition returns, not from the
        // one requested.
        start_ = point->SetPosition(p);
        l->AddControlPoint(point);
    }
    c.window->Draw(nullptr, true, nullptr, false);
    DrawRubberBand(c.window, c.parts.drawer, c.event.current);
    EndLinkStep(c.event);
    return kActionKeepRunning;
}

// Accepted, refused and cancelled links all finish here. The accepted one has already left link_,
// so the block below concerns only links that were given up.
int SchematicLinkTool::End(const Context& c) {
    EraseRubberBand(c.window, c.parts.drawer);
    rubberBand_ = 0;
    c.parts.selection.DeselectAll(c.parts.window, 0, 1);
    state_ = 0;
    if (link_) {
        if (VLink* l = LinkOf(link_)) {
            l->ClearPendingLink();
            // An engine link made for a refused IO link belongs to no
            // behavior: it goes with the drawn one.
            if (QzBehaviorLink* engineLink = l->GetQzLink()) DeleteEngineObjectByID(engineLink->GetID(), nullptr, 0, 1);
            // The engine link is fetched before this reset, and the node is deleted last because l
            // is the object it carries.
            l->ResetEndpointData();
        }
        c.manager->DeleteLink(link_, 1, 1);
        link_ = nullptr;
    }
    c.window->Draw(nullptr, true, nullptr, false);
    c.parts.slots.ClearCurrentAction();
    return kActionFinished;
}
