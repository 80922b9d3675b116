// The mouse actions but the link and create-behavior ones: move, zoom, pan,
// rubber-band selection, auto-scroll, and the resizing of scripts,
// behaviors and comments. Each callback runs one step per mouse event.
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/edit/SchematicActions.h"

#include <cmath>
#include <vector>

#include "SchematicActionStates.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"
#include "schematic/model/VTypes.h"
#include "sys/clock.h"
#include "schematic/editor/edit/SchematicCreation.h"
#include "schematic/editor/edit/SchematicLinkTool.h"
#include "schematic/editor/edit/SchematicMoveSet.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEditor.h"
#include "SchematicEditorCommon.h"

namespace {

// Turns mouse events into edits and view changes of the schematic, one small step per callback. An
// exported action finds the parts of the editor's current schematic view, and RunOnView bundles
// them into a Target for the step function. A step takes the pending event, acts by its state and
// closes with EndStep, so that the next one measures from the current pointer. What must survive
// between calls lives in the shared action state. ContextStep runs beside the others: it scrolls
// near the window's edges and sets forcedRun, which lets a drag go on while the mouse rests.
SchematicTickSource theTickSource = nullptr;
// While null, SchematicDetectDrag asks Windows instead.
SchematicDragDetector theDragDetector = nullptr;

std::uint32_t SchematicTickCount() { return theTickSource ? theTickSource() : GetTickCount(); }

// What one step works on: the view's parts, the vector window of the event
// and its manager (each null when the one before is), the mouse event and
// the state the actions share.
struct Target {
    // The references lead to values that RunOnView holds for the length of one call, so a Target
    // must not be kept after its step returns.
    const SchematicActionParts& parts;
    CUIKVectorWindow* window;
    VManager* manager;
    SchematicMouseEvent& event;
    SchematicActionState& shared;
};

using Step = int (*)(CUIKAction* action, int state, const Target& target);

// The parts an action runs on: those of the current view of `editor`, when
// that is a schematic view; empty otherwise. Each action is handed, as its
// user data, the editor that registered it.
std::optional<SchematicActionParts> PartsOf(CUIKEditor* editor) {
    // The cast gives null for a view of another kind, so an action does nothing while the editor
    // shows something else.
    auto* view = editor ? dynamic_cast<SchematicActionView*>(editor->GetCurrentView()) : nullptr;
    if (!view) return std::nullopt;
    return view->GetActionParts();
}

// Runs the step on the parts of the editor's schematic view; 0 without one.
int RunOnView(CUIKAction* action, int state, void* editor, Step step) {
    const std::optional<SchematicActionParts> found = PartsOf(static_cast<CUIKEditor*>(editor));
    if (!found) return kActionKeepRunning;
    const SchematicActionParts& parts = *found;
    CUIKVectorWindow* w = parts.window;
    const Target target{parts, w, w ? w->GetManager() : nullptr, parts.event, parts.shared};
    return step(action, state, target);
}

// The mouse goes on to the window while a drag runs.
void CaptureMouse(CUIKVectorWindow* w) {
    // With the capture set, the button's release reaches this window even when the pointer has
    // left it; without it a drag could miss its end.
    if (w && w->GetWindow()) w->GetWindow()->SetCapture();
}

bool Left(const SchematicMouseEvent& e) { return (e.flags & kMouseLeftHeld) != 0; }

// The common frame: 0 at once without an event (or a forced run when
// allowed); the event is consumed.
bool TakeEvent(SchematicMouseEvent& e, bool forcedToo) {
    // A forced run has no pending event and counts just for callers that pass forcedToo. With
    // pending 0 and forcedRun 1, a move step goes ahead while a zoom step returns. The flag itself
    // is left set here; ContextStep clears it.
    if (!e.pending && !(forcedToo && e.forcedRun)) return false;
    e.pending = 0;
    return true;
}

void EndStep(SchematicMouseEvent& e) {
    // The delta is used up by the step and must be cleared with it, or the same movement would be
    // applied twice.
    e.previous = e.current;
    e.delta = POINT{0, 0};
}

VPointF CursorGraph(const SchematicMouseEvent& e, VManager* m, CUIKVectorWindow* w) {
    // The manager is dereferenced unchecked, so a step tests m before it asks for the cursor.
    return m->ScreenToGraph(e.current, w);
}

// ---------------------------------------------------------------- move

// The node a press moves: the active child of a script or box when that is a
// movable pin or local parameter, else the picked node; null when nothing
// moves.
VNode* MovedNodeOf(VNode* P) {
    if (P && IsVNodeKindOf(P, VT_SCRIPT)) {
        VNode* c = static_cast<VComposite*>(P->GetObject())->GetActiveChild();
        // A script itself does not move by this action: a press on it moves a local parameter or
        // nothing.
        return TypeOf(c) == VT_PARAMLOCAL ? c : nullptr;
    }
    // A node that holds no parameters, such as a comment, is moved as it was picked, and null
    // passes through as null.
    if (!P || !IsVNodeKindOf(P, VT_PARAMABLE)) return P;
    VNode* c = static_cast<VComposite*>(P->GetObject())->GetActiveChild();
    int lid = c && c->GetObject() ? c->GetObject()->GetLocalId() : 0;
    int t = TypeOf(c);
    // An active child with one of these three local ids blocks the move altogether, instead of
    // falling back to the box as other children do.
    if (c && (lid == 6 || lid == 7 || lid == 9)) return nullptr;
    // An input or output moves on its own just while it is unlinked; a linked one answers null, so
    // the box stays where it is too.
    if (t == VT_BEHAVIORINPUT || t == VT_BEHAVIOROUTPUT)
        return static_cast<VBehaviorIO*>(c->GetObject())->IsUnlinked() ? c : nullptr;
    if (t == VT_PARAMIN || t == VT_PARAMOUT || t == VT_PARAMLOCAL || t == VT_PARAMTARGET) return c;
    return P;
}

// State 1: the press picks what moves and gathers the move set; the state
// the step continues in, or -1 after answering `result`.
int StartMove(CUIKAction* action, const Target& t, int& result) {
    // The binding copies the Target, yet parts, e and s are reference members, so writes through
    // them reach the shared state. The steps below rely on the same.
    auto [parts, w, m, e, s] = t;
    VNode*& M = s.movedNode;
    // Without the button the action stays in its press state and waits for the next event.
    if (!Left(e)) {
        EndStep(e);
        result = kActionKeepRunning;
        return -1;
    }
    VNode* P = w->GetPickedNode();
    if (w->GetMode() == 1) m->GetVisibleRect(w, 1);
    M = nullptr;
    if (P && IsVNodeKindOf(P, VT_LINK)) {
        action->GoToLastState();
        EndStep(e);
        result = kActionKeepRunning;
        return -1;
    }
    // The picked node and the moved node can differ: a press on a box may take hold of one of its
    // pins.
    M = MovedNodeOf(P);
    if (M) {
        parts.moveSet.CollectMovingNodes(M);
        parts.moveSet.BeginMove(M);
        // The distance from node to cursor is kept, so the node does not jump to the pointer. With
        // the cursor at x = 130 and the node at 100 the offset is 30; a cursor at 150 then asks
        // for 120.
        s.grabOffset = CursorGraph(e, m, w) - M->GetPosition();
    }
    if (!M || parts.moveSet.Nodes().GetCount() <= 0) {
        action->SetState(MoveActionState::Done);
        result = kActionCallAgain;
        return -1;
    }
    action->SetState(MoveActionState::Drag);
    CaptureMouse(w);
    // ReleaseMoveSet compares the final position with this one to tell a move from a plain click.
    s.moveStart = M->GetPosition();
    return MoveActionState::Drag;
}

// One pointer step of the drag: each pass moves the members by the delta; a
// member the constraint holds back narrows the delta for the whole set, and
// the pass repeats with it.
void DragMoveSet(const Target& t) {
    auto [parts, w, m, e, s] = t;
    VNode* M = s.movedNode;
    VirtualArray* set = &parts.moveSet.Nodes();
    const VPointF old = M->GetPosition();
    // M is moved on trial first: the position that SetPosition returns, and not the raw cursor,
    // gives the delta for the whole set.
    const VPointF P = M->SetPosition(CursorGraph(e, m, w) - s.grabOffset);
    if (P.x == old.x && P.y == old.y) return;
    // M goes back before the positions are saved; otherwise its record would hold the trial
    // position and the delta would be added on top of it.
    M->SetPosition(old);
    parts.moveSet.SaveMovePositions();
    const VPointF delta = P - old;
    VPointF tried = delta;
    VPointF corrected = delta;
    bool anyCorrected = false;
    // Say the delta is (20, 10) and one member gets no further than (12, 10). The corrected delta
    // becomes (12, 10), the set goes back and a second pass tries that. When no member narrows it
    // again, corrected equals tried and the loop ends. It cannot run forever, as a retry needs a
    // component that became strictly smaller in size.
    for (;;) {
        for (int i = 0; i < set->GetCount(); ++i) {
            auto* n = static_cast<VNode*>(set->ElementAt(i));
            if (!n) continue;
            n->Offset(tried);
            if (parts.moveSet.ConstrainMovedNode(n, w->GetPickedNode(), i)) {
                anyCorrected = true;
                const SchematicMoveRecord* r = parts.moveSet.GetRecord(i);
                // The distance is measured from the saved position. A member without a record
                // yields zero and so holds the whole set in place.
                VPointF d = n->GetPosition() - (r ? r->previous : n->GetPosition());
                // The axes are narrowed separately, so a set stopped sideways can still slide up
                // or down.
                if (std::fabs(d.x) < std::fabs(corrected.x)) corrected.x = d.x;
                if (std::fabs(d.y) < std::fabs(corrected.y)) corrected.y = d.y;
            }
        }
        bool retry = anyCorrected && !(corrected.x == tried.x && corrected.y == tried.y) &&
                     !(corrected.x == 0.0f && corrected.y == 0.0f);
        if (!retry) break;
        // Back to the saved positions, because Offset adds to where a node stands and the next
        // pass would otherwise start from the failed one.
        parts.moveSet.Place(VPointF());
        tried = corrected;
    }
    // Members handled before the one that was held back still stand at the wider delta, so the
    // whole set is placed again with the final one. A corrected delta of zero skips the retry and
    // returns the set to its saved positions here.
    if (anyCorrected) parts.moveSet.Place(corrected);
    w->Draw(nullptr, true, nullptr, false);
}

// The engine behavior of the box drawn in the script that holds `node`.
QzBehavior* OutermostBoxOf(VNode* node) {
    VNode* top = SchematicTopBoxOf(node);
    return top ? static_cast<VBehavior*>(top->GetObject())->GetQzBehavior() : nullptr;
}

// The inputs, outputs and parameters of `b` and of every behavior inside it:
// an export through a border, or its taking back, changes the count.
int PinCount(QzBehavior* b) {
    // Nested behaviors count too: a box with 6 pins around one with 2 gives 8, and exporting an
    // inner pin through the border makes it 9.
    int count = b->GetInputCount() + b->GetOutputCount() + b->GetInputParameterCount() + b->GetOutputParameterCount();
    for (int i = 0; i < b->GetSubBehaviorCount(); ++i)
        if (QzBehavior* sub = b->GetSubBehavior(i)) count += PinCount(sub);
    return count;
}

// The release: every member is released, crosses and settles where it was
// dropped; the scripts and building blocks it touched are laid out again.
void ReleaseMoveSet(const Target& t) {
    auto [parts, w, m, e, s] = t;
    VNode*& M = s.movedNode;
    VirtualArray* set = &parts.moveSet.Nodes();
    // The order of the passes matters. Ids are taken first, then members are released and cross
    // borders, then the survivors settle, and layout, history and drawing come last, when no node
    // will move any more.
    parts.slots.SetJustMoved(1);
    if (w->GetMode() == 1) m->GetVisibleRect(w, 0);
    ::ReleaseCapture();
    parts.moveSet.SetPickExact(1);
    CUIKList scripts, blocks;
    bool changed = false;
    VNode* drop = w->GetPickedNode();
    const int movedId = M ? M->GetID() : 0;
    // A crossing may replace a moving node by another one (a box moved
    // into another graph): its slot then goes empty. Ids are taken
    // first, so that no slot is read after its node went.
    std::vector<int> ids(static_cast<std::size_t>(set->GetCount()));
    for (int i = 0; i < set->GetCount(); ++i)
        if (auto* n = static_cast<VNode*>(set->ElementAt(i))) ids[static_cast<std::size_t>(i)] = n->GetID();
    // A slot's pointer is compared with what its id finds now and is not dereferenced, since its
    // node may be gone. A stale slot is emptied, which makes later passes skip it.
    auto alive = [&](int i) -> VNode* {
        auto* n = static_cast<VNode*>(set->ElementAt(i));
        if (n && GetSchematicNode(ids[static_cast<std::size_t>(i)]) == n) return n;
        set->SetAt(i, nullptr);
        return nullptr;
    };
    // A pin that crossed a border may have been exported (or taken back):
    // the pin itself goes back to its place, but the graph changed.
    bool crossed = false;
    for (int i = 0; i < set->GetCount(); ++i) {
        // The bitwise form makes the call run even when changed is already true; a
        // short-circuiting or would skip releasing the later members.
        if (VNode* n = alive(i)) changed |= parts.moveSet.ReleaseMovedNode(n, drop, i, &scripts) != 0;
        // The slot is checked again because the release just above may have replaced the node.
        if (VNode* n = alive(i)) {
            const bool pin = IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_BEHAVIORIO);
            QzBehavior* box = pin ? OutermostBoxOf(n) : nullptr;
            // The pins are counted before and after the crossing. An equal count means that no pin
            // was exported or taken back, so a pin that merely returns to its place causes no
            // history entry on this ground.
            const int pins = box ? PinCount(box) : 0;
            const bool finished = parts.moveSet.FinishBorderCrossing(n, drop, i, &scripts) != 0;
            changed |= finished;
            crossed |= finished && box && PinCount(box) != pins;
        }
    }
    for (int i = 0; i < set->GetCount(); ++i)
        if (VNode* n = alive(i)) changed |= parts.moveSet.SettleMovedNode(n, drop, i, &scripts, &blocks) != 0;
    parts.moveSet.SetBorderCrossing(nullptr, nullptr, nullptr);
    // Layout waits until the members have settled, and the scripts come before the building
    // blocks.
    for (scripts.Rewind(); !scripts.IsAtEnd(); scripts.Next())
        static_cast<VScript*>(static_cast<VNode*>(scripts.GetCurrent())->GetObject())->UpdateLayout();
    for (blocks.Rewind(); !blocks.IsAtEnd(); blocks.Next())
        static_cast<VBehavior*>(static_cast<VNode*>(blocks.GetCurrent())->GetObject())->UpdatePins(1, 1, 1, 1, 1);
    // A dragged node that a crossing replaced changed the graph too.
    if (M && GetSchematicNode(movedId) != M) {
        // M refers to the shared movedNode, so this also drops the pointer to the replaced node
        // for later steps.
        M = nullptr;
        parts.owner.GetHistory().CommitEdit();
    } else if (crossed || (M && (M->GetPosition().x != s.moveStart.x || M->GetPosition().y != s.moveStart.y))) {
        // A press and release on the same spot does not get here: with moveStart (100, 40), a
        // final position of (100, 40) and no crossing, the history stays as it was.
        parts.owner.GetHistory().CommitEdit();
    }
    if (scripts.GetCount() > 0)
        parts.column.RestackScripts();
    else
        parts.column.UpdateScrollRanges();
    // The records and the set are given up last, as the passes above look members up by their
    // index.
    parts.moveSet.FreeMoveRecords(0);
    parts.moveSet.ClearMovingNodes();
    if (changed) w->Draw(nullptr, true, nullptr, false);
}

int MoveStep(CUIKAction* action, int state, const Target& t) {
    // Forced runs are accepted, so the nodes keep following when ContextStep scrolls the view
    // under a resting pointer.
    if (!TakeEvent(t.event, true)) return kActionKeepRunning;
    auto [parts, w, m, e, s] = t;
    // The start state runs on into the press state within the same call, because the event has
    // already been taken and would otherwise be lost to the press.
    if (state == MoveActionState::Start) {
        if (!m) return kActionKeepRunning;
        s.movedNode = nullptr;
        action->GoToNextState();
        state = MoveActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    if (state == MoveActionState::Press) {
        int result = kActionKeepRunning;
        state = StartMove(action, t, result);
        // A negative state means that StartMove has settled the event itself, and result holds the
        // answer for the action manager.
        if (state < 0) return result;
    }
    if (state == MoveActionState::Drag) {
        if (Left(e)) {
            if (s.movedNode) DragMoveSet(t);
            EndStep(e);
            return kActionKeepRunning;
        }
        // The release is one more step where it happened: a drag read late
        // (the pointer's moves merged into one that the drag's detection
        // took) has no other step at all.
        if (s.movedNode) DragMoveSet(t);
        ReleaseMoveSet(t);
        action->SetState(MoveActionState::Done);
        state = MoveActionState::Done;
    }
    // The release runs on into this state in the same call, so the action finishes without waiting
    // for another event.
    if (state == MoveActionState::Done) {
        s.movedNode = nullptr;
        parts.slots.ClearCurrentAction();
        return kActionFinished;
    }
    EndStep(e);
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- zoom

int ZoomStep(CUIKAction* action, int state, const Target& t) {
    // Forced runs are refused: zooming is not among the actions ContextStep scrolls for.
    if (!TakeEvent(t.event, false)) return kActionKeepRunning;
    auto [parts, w, m, e, s] = t;
    if (state == ZoomActionState::Start) {
        if (!m) return kActionKeepRunning;
        action->GoToNextState();
        state = ZoomActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    if (state == ZoomActionState::Press) {
        if (Left(e)) {
            // The EndStep at the bottom clears the delta, so the first drag step counts from the
            // press.
            action->SetState(ZoomActionState::Drag);
            CaptureMouse(w);
        }
    } else if (state == ZoomActionState::Drag) {
        if (!Left(e)) {
            ::ReleaseCapture();
            // The release leads back to the press state and not to the done one, so the zoom
            // action stays ready for another drag.
            action->SetState(ZoomActionState::Press);
            parts.column.UpdateScrollRanges();
        } else if (e.delta.x != 0 || e.delta.y != 0) {
            // Each pixel right or down adds a hundredth: 10 right and 5 down take a zoom of 0.5 to
            // 0.65. The value is capped at 1 below.
            float z = m->GetZoom(w) + static_cast<float>(e.delta.x + e.delta.y) * 0.01f;
            if (z > 1.0f) z = 1.0f;
            // The present origin is passed back in with the new zoom.
            VPointF origin = m->GetOrigin(w);
            m->SetZoom(z, &origin, w);
            m->GetVisibleRect(w, 0);
            w->Draw(nullptr, true, nullptr, false);
        }
    } else if (state == ZoomActionState::Done) {
        parts.slots.ClearCurrentAction();
        return kActionFinished;
    }
    EndStep(e);
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- pan

int ScrollStep(CUIKAction* action, int state, const Target& t) {
    // The test stands before TakeEvent, so an event that arrives during a drag in progress stays
    // pending.
    if (IsDragInProgress()) return kActionKeepRunning;
    if (!TakeEvent(t.event, false)) return kActionKeepRunning;
    auto [parts, w, m, e, s] = t;
    if (state == ScrollActionState::Start) {
        if (!m) return kActionKeepRunning;
        action->GoToNextState();
        state = ScrollActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    if (state == ScrollActionState::Press) {
        // Panning measures from its own point and not from the event's delta.
        s.panPoint = e.current;
        if (!Left(e)) {
            ::ReleaseCapture();
            action->SetState(ScrollActionState::Done);
            return kActionCallAgain;
        }
        const float zoom = m->GetZoom(w);
        // In window mode 1 a press on the left column locks the pan to the vertical. The cursor is
        // in pixels, so the column's width is scaled by the zoom first: a width of 40 at zoom 0.5
        // covers 20 pixels.
        s.panLocked = w->GetMode() == 1 && e.current.x < static_cast<int>(kScriptLeftColumn * zoom) ? 1 : 0;
        action->SetState(ScrollActionState::Drag);
        CaptureMouse(w);
    } else if (state == ScrollActionState::Drag) {
        if (!Left(e)) {
            // Set just for a release that ends a drag; a press state that finds the button already
            // up skips it.
            parts.slots.SetScrollEnded(1);
            ::ReleaseCapture();
            action->SetState(ScrollActionState::Done);
            return kActionCallAgain;
        }
        if (e.current.x != s.panPoint.x || e.current.y != s.panPoint.y) {
            // Old point minus new, so the content follows the hand. Moving 12 pixels right at zoom
            // 0.5 gives -12 / 0.5, a scroll of -24 graph units.
            POINT d{s.panPoint.x - e.current.x, s.panPoint.y - e.current.y};
            if (s.panLocked) d.x = 0;
            // The whole point is stored even when the pan is locked, so sideways movement does not
            // pile up.
            s.panPoint = e.current;
            const float zoom = m->GetZoom(w);
            w->Scroll(static_cast<float>(d.x) / zoom, static_cast<float>(d.y) / zoom, true, true, true);
        }
    } else if (state == ScrollActionState::Done) {
        parts.slots.ClearCurrentAction();
        w->Draw(nullptr, true, nullptr, false);
        return kActionFinished;
    }
    EndStep(e);
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- select

int SelectStep(CUIKAction* action, int state, const Target& t) {
    if (!TakeEvent(t.event, true)) return kActionKeepRunning;
    auto [parts, w, m, e, s] = t;
    if (state == SelectActionState::Start) {
        if (!m) return kActionKeepRunning;
        action->GoToNextState();
        state = SelectActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    // R is the shared pointer itself, so setting it to null below is seen by later calls.
    VNode*& R = s.selectRectangle;
    if (state == SelectActionState::Press) {
        if (Left(e)) {
            // A rectangle left from an earlier gesture is used again; it is reset to an empty one
            // at the press point either way.
            if (!R) {
                R = new VNode;
                R->SetObject(new VRectangle);
            }
            s.dragStart = CursorGraph(e, m, w);
            R->SetPosition(s.dragStart);
            R->GetObject()->SetRect(VRectF(0, 0, 0, 0));
            action->SetState(SelectActionState::Drag);
        }
    } else if (state == SelectActionState::Drag) {
        VPointF p = CursorGraph(e, m, w);
        VPointF a = s.dragStart;
        // The drag may run in either direction: from (50, 80) to (20, 100) gives the corner (20,
        // 80) and the size (30, 20).
        VPointF corner(std::fmin(a.x, p.x), std::fmin(a.y, p.y));
        VPointF size(std::fabs(p.x - a.x), std::fabs(p.y - a.y));
        if (Left(e)) {
            VRectF r(corner.x, corner.y, corner.x + size.x, corner.y + size.y);
            // While the button is held just the outline is drawn; the search and the selection
            // wait for the release.
            w->DrawDragRect(&r, 2);
        } else {
            R->SetPosition(corner);
            // The node's position holds the corner, so the rectangle is relative to it and starts
            // at zero, unlike the absolute one drawn above.
            R->GetObject()->SetRect(VRectF(0, 0, size.x, size.y));
            CUIKList found;
            VNode* container = nullptr;
            m->FindContainer(&parts.column.Scripts(), R, &container, &found, w,
                             theSchematicSettings.strictMultiSelection ? 0 : 1, 1, -1, 1, 1);
            // Shift keeps the present selection and adds to it. Without it the selection is
            // cleared even when nothing was found, so a click on empty ground deselects.
            if (!(e.flags & kMouseShift)) parts.selection.DeselectAll(parts.window, 1, 1);
            for (found.Rewind(); !found.IsAtEnd(); found.Next()) {
                auto* n = static_cast<VNode*>(found.GetCurrent());
                if (n && IsVNodeKindOf(n, VT_OBJECT)) parts.selection.AddToSelection(n, 1, 1);
            }
            R->Release();
            // The null pointer tells the done state below that the rectangle has already been
            // released.
            R = nullptr;
            w->DrawDragRect(nullptr, 2);
            parts.selection.UpdateSelectionCaption(parts.window);
            w->Draw(nullptr, true, nullptr, false);
            action->SetState(SelectActionState::Done);
            state = SelectActionState::Done;
        }
    }
    if (state == SelectActionState::Done) {
        // Covers a done state reached with the rectangle still alive, as when the action is ended
        // in the middle of a drag.
        if (R) {
            R->Release();
            R = nullptr;
            w->DrawDragRect(nullptr, 2);
        }
        parts.slots.SetReleasedSincePress(1);
        parts.slots.ClearCurrentAction();
        return kActionFinished;
    }
    EndStep(e);
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- auto-scroll

int ContextStep(CUIKAction*, int, const Target& t) {
    auto [parts, w, m, e, s] = t;
    const std::uint32_t now = SchematicTickCount();
    if (s.lastScrollTickValid) {
        // A tick count that went backwards, as when it wraps, restarts the interval; the unsigned
        // difference would otherwise be taken from a later time.
        if (now < s.lastScrollTick) s.lastScrollTick = now;
        // Scrolls at most once in 50 ticks: after a run at 1000, a call at 1030 returns and one at
        // 1050 goes on.
        if (now - s.lastScrollTick < 50) return 0;
    }
    s.lastScrollTick = now;
    s.lastScrollTickValid = 1;
    if (!parts.slots.HasCurrentAction() && !parts.borderDragged) return 0;
    // Cleared on each timed pass and set again only if this one scrolls, so a single scroll does
    // not force steps for good.
    e.forcedRun = 0;
    const int code = parts.slots.GetCurrentActionCode();
    // Actions that drag something can follow the scroll; panning and zooming are left out since
    // they move the view themselves. A link counts just while its rubber band is shown.
    bool follow = code == kScMove || code == kScSelect || code == kScCreateBehavior || code == kScResizeBehavior ||
                  code == kScResizePostIt || (code == kScLink && parts.linkTool.IsRubberBandOn()) ||
                  parts.borderDragged;
    if (!follow || !theSchematicSettings.automaticScroll) return 0;
    // The manager is null whenever the window is, so this test also guards the uses of w below.
    if (!m) return 0;
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    const POINT p = e.current;
    float dx = 0.0f, dy = 0.0f;
    // Within half a unit of an edge, or beyond it, the view moves by one whole unit. With a unit
    // of 20, a pointer 8 pixels from the left gives dx = -20 and one 12 pixels away gives 0.
    if (p.x - c.left < ux * 0.5f)
        dx = -ux;
    else if (c.right - p.x < ux * 0.5f)
        dx = ux;
    if (p.y - c.top < uy * 0.5f)
        dy = -uy;
    else if (c.bottom - p.y < uy * 0.5f)
        dy = uy;
    int moved = 0;
    // The axes scroll by separate calls, so a view that can go no further one way still moves the
    // other.
    if (dx != 0.0f) moved |= w->Scroll(dx, 0.0f, false, true, true);
    if (dy != 0.0f) moved |= w->Scroll(0.0f, dy, false, true, true);
    if (moved) {
        // The pointer has not moved but the graph under it has, so the running action needs one
        // more step.
        e.forcedRun = 1;
        // A move draws in its own forced step. For the others, the band and the drag rectangle are
        // erased before the window is drawn and put back after, so that no trace of them stays at
        // the old place.
        if (code != kScMove) {
            parts.linkTool.EraseRubberBand(w, parts.drawer);
            w->EraseDragRect();
            w->Draw(nullptr, true, nullptr, false);
            w->RedrawDragRect();
            if (parts.linkTool.IsRubberBandOn() && parts.linkTool.IsLinking())
                parts.linkTool.DrawRubberBand(w, parts.drawer, e.current);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- resizing

int ResizeScriptStep(CUIKAction* action, int state, const Target& t) {
    if (!TakeEvent(t.event, true)) return kActionKeepRunning;
    auto [parts, w, m, e, s] = t;
    if (!m) return kActionKeepRunning;
    VNode* P = w->GetPickedNode();
    if (state == ResizeState::Start) {
        if (!P || !IsVNodeKindOf(P, VT_SCRIPT)) {
            parts.slots.ClearCurrentAction();
            return kActionFinished;
        }
        // This call only arms the gesture; EndStep makes the present pointer the point that the
        // first resizing step measures from.
        action->GoToNextState();
        EndStep(e);
        return kActionKeepRunning;
    }
    if (state == ResizeState::Resizing) {
        if (Left(e)) {
            if (P && IsVNodeKindOf(P, VT_SCRIPT)) {
                // Pixels are divided by the zoom to give graph units: 10 pixels at zoom 0.5 add 20
                // to the height.
                float d = static_cast<float>(e.current.y - e.previous.y) / m->GetZoom(w);
                static_cast<VScript*>(P->GetObject())->AddHeight(d);
                // A changed height shifts the scripts stacked with it, so the column is restacked
                // before the drawing.
                parts.column.RestackScripts();
                w->Draw(nullptr, true, nullptr, false);
            }
            EndStep(e);
            return kActionKeepRunning;
        }
    }
    parts.slots.ClearCurrentAction();
    return kActionFinished;
}

// A resize gesture that changed what its node covers is an edit, once.
void CommitResize(SchematicWindowOwner& owner, SchematicActionState& s) {
    VNode* node = s.resizedNode ? GetSchematicNode(s.resizedNode) : nullptr;
    // Clearing the id first makes a second call for the same gesture do nothing.
    s.resizedNode = 0;
    // The node may have gone during the gesture; then there are no bounds to compare.
    if (!node) return;
    const VRectF now = node->GetBoundingRect();
    const VRectF& was = s.resizeStart;
    // The edges are compared exactly, so a node dragged out and back to its old bounds makes no
    // history entry.
    if (now.left != was.left || now.top != was.top || now.right != was.right || now.bottom != was.bottom)
        owner.GetHistory().CommitEdit();
}

int ResizeBehaviorStep(CUIKAction* action, int state, const Target& t) {
    if (!TakeEvent(t.event, true)) return kActionKeepRunning;
    auto [parts, w, m, e, s] = t;
    if (!m) return kActionKeepRunning;
    VNode* P = w->GetPickedNode();
    if (state == ResizeState::Start) {
        // ContextStep reads this code to decide whether the view scrolls along.
        parts.slots.SetCurrentActionCode(kScResizeBehavior);
        if (!P || !IsVNodeKindOf(P, VT_BEHAVIOR)) {
            parts.slots.ClearCurrentAction();
            return kActionFinished;
        }
        static_cast<VBehavior*>(P->GetObject())->UpdateContentRect(true);
        // The bounds are read after UpdateContentRect, so a change made by that call is not
        // mistaken for the user's resize.
        s.resizeStart = P->GetBoundingRect();
        s.resizedNode = P->GetID();
        action->GoToNextState();
        EndStep(e);
        return kActionKeepRunning;
    }
    // Losing the picked behavior ends the gesture in the same way as the release does.
    if (state == ResizeState::Resizing && Left(e) && P && IsVNodeKindOf(P, VT_BEHAVIOR)) {
        auto* b = static_cast<VBehavior*>(P->GetObject());
        // The size runs from the box's top left corner to the snapped cursor: a box at (100, 40)
        // and a cursor at (180, 100) give (80, 60).
        VPointF size = m->SnapToGrid(CursorGraph(e, m, w)) - P->GetAbsolutePosition();
        b->Resize(size.x, size.y, true, false);
        // The inner box gets its size first, then the boxes around it are fitted, then the script
        // is laid out and the column restacked; each needs the sizes of the one before.
        b->FitParentsToContents();
        VNode* top = P->GetTopParent(0);
        if (top && IsVNodeKindOf(top, VT_SCRIPT)) {
            static_cast<VScript*>(top->GetObject())->UpdateLayout();
            parts.column.RestackScripts();
        }
        w->Draw(nullptr, true, nullptr, false);
        EndStep(e);
        return kActionKeepRunning;
    }
    // The release may pick another node: the resized one is found by its id.
    if (state != ResizeState::Start) CommitResize(parts.owner, s);
    parts.slots.ClearCurrentAction();
    return kActionFinished;
}

int ResizePostItStep(CUIKAction* action, int state, const Target& t) {
    if (!TakeEvent(t.event, true)) return kActionKeepRunning;
    auto [parts, w, m, e, s] = t;
    if (!m) return kActionKeepRunning;
    VNode* P = w->GetPickedNode();
    const float margin = 5.0f;
    if (state == ResizeState::Start) {
        parts.slots.SetCurrentActionCode(kScResizePostIt);
        if (!P || TypeOf(P) != VT_COMMENT) {
            parts.slots.ClearCurrentAction();
            return kActionFinished;
        }
        VPointF p = CursorGraph(e, m, w);
        VRectF r = P->GetBoundingRect();
        bool l = p.x<r.left + margin, rt = p.x> r.right - margin;
        // Inside this block t is the top edge flag and hides the Target parameter.
        bool t = p.y<r.top + margin, b = p.y> r.bottom - margin;
        // The handles run row by row: 1 to 3 along the top, 4 left, 5 right, 6 to 8 along the
        // bottom. In a comment from (0, 0) to (100, 60), a press at (98, 30) gives 5 and one at
        // (98, 58) gives 8.
        int handle = 0;
        if (t)
            handle = l ? 1 : rt ? 3 : 2;
        else if (b)
            handle = l ? 6 : rt ? 8 : 7;
        else if (l)
            handle = 4;
        else if (rt)
            handle = 5;
        // A press away from the edges is no resize, and the action ends at once.
        if (!handle) {
            parts.slots.ClearCurrentAction();
            return kActionFinished;
        }
        s.postItHandle = handle;
        s.resizeStart = r;
        s.resizedNode = P->GetID();
        action->GoToNextState();
        EndStep(e);
        return kActionKeepRunning;
    }
    if (state == ResizeState::Resizing && P && TypeOf(P) == VT_COMMENT) {
        auto* comment = static_cast<VComment*>(P->GetObject());
        if (Left(e)) {
            VPointF q = m->SnapToGrid(CursorGraph(e, m, w));
            if (q.y == 0.0f) q.y = VManager::GetUnitY();
            VRectF r = P->GetBoundingRect();
            switch (s.postItHandle) {
            case 1:
                r.left = q.x;
                r.top = q.y;
                break;
            case 2:
                r.top = q.y;
                break;
            case 3:
                r.right = q.x;
                r.top = q.y;
                break;
            case 4:
                r.left = q.x;
                break;
            case 5:
                r.right = q.x;
                break;
            case 6:
                r.left = q.x;
                r.bottom = q.y;
                break;
            case 7:
                r.bottom = q.y;
                break;
            // Handle 8, the bottom right corner, is handled here.
            default:
                r.right = q.x;
                r.bottom = q.y;
                break;
            }
            VPointF old = P->GetPosition();
            // An edge dragged too near the graph's origin leaves that coordinate as it was. With a
            // unit of 20 in x, a left edge at 30 keeps the old x, while one at 40 is taken.
            VPointF pos(r.left < 2 * VManager::GetUnitX() ? old.x : r.left,
                        r.top < VManager::GetUnitY() ? old.y : r.top);
            if (pos.x != old.x || pos.y != old.y) P->SetPosition(pos);
            VPointF size(r.right - r.left, r.bottom - r.top);
            comment->Resize(size);
            w->Draw(nullptr, true, nullptr, false);
            EndStep(e);
            return kActionKeepRunning;
        }
        VNode* top = P->GetTopParent(0);
        if (top && IsVNodeKindOf(top, VT_SCRIPT)) {
            static_cast<VScript*>(top->GetObject())->UpdateLayout();
            parts.column.RestackScripts();
        }
        // The commit comes after the script's layout, so the bounds it compares are the final
        // ones. It also clears the node's id, which keeps the commit below from repeating it.
        CommitResize(parts.owner, s);
        w->Draw(nullptr, true, nullptr, false);
        action->GoToLastState();
        EndStep(e);
        return kActionKeepRunning;
    }
    // Reached when the comment is no longer the picked node; the id still finds it, so the resize
    // done so far is recorded.
    if (state != ResizeState::Start) CommitResize(parts.owner, s);
    parts.slots.ClearCurrentAction();
    return kActionFinished;
}

}  // namespace

int SchematicMoveAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, MoveStep);
}
int SchematicZoomAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, ZoomStep);
}
int SchematicScrollAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, ScrollStep);
}
int SchematicSelectAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, SelectStep);
}
int SchematicContextAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, ContextStep);
}
int SchematicResizeScriptAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, ResizeScriptStep);
}
int SchematicResizeBehaviorAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, ResizeBehaviorStep);
}
int SchematicResizePostItAction(CUIKAction* action, int state, void* editor) {
    return RunOnView(action, state, editor, ResizePostItStep);
}

int SchematicLinkAction(CUIKAction* action, int state, void* editor) {
    const std::optional<SchematicActionParts> found = PartsOf(static_cast<CUIKEditor*>(editor));
    if (!found) return kActionKeepRunning;
    const SchematicActionParts& parts = *found;
    // The link tool takes the parts themselves and not a Target, which is why RunOnView is not
    // used here or in the create-behavior action.
    return parts.linkTool.Step(action, state, parts);
}

int SchematicCreateBehaviorAction(CUIKAction* action, int state, void* editor) {
    const std::optional<SchematicActionParts> found = PartsOf(static_cast<CUIKEditor*>(editor));
    if (!found) return kActionKeepRunning;
    return CreateBehaviorStep(action, state, *found);
}

// Works in a single call: it looks at neither the state nor the mouse event, and answers 1 with or
// without a schematic view.
int SchematicMinOrMaximizeScriptAction(CUIKAction*, int, void* editor) {
    const std::optional<SchematicActionParts> found = PartsOf(static_cast<CUIKEditor*>(editor));
    if (!found) return 1;
    const SchematicActionParts& parts = *found;
    parts.column.RestackScripts();
    parts.selection.EndIsolationOfClosedScript();
    if (parts.window) parts.window->Draw(nullptr, true, nullptr, false);
    return 1;
}

int RunSchematicActions() {
    CUIKActionManager* manager = GetHost()->GetActionManager();
    // Without an action manager nothing runs and the answer is 0.
    return manager ? manager->ProcessActions() : 0;
}

SchematicTickSource SetSchematicTickSource(SchematicTickSource source) {
    // The former source is handed back so that the caller can restore it; setting null returns to
    // GetTickCount.
    SchematicTickSource previous = theTickSource;
    theTickSource = source;
    return previous;
}

SchematicDragDetector SetSchematicDragDetector(SchematicDragDetector detector) {
    SchematicDragDetector previous = theDragDetector;
    theDragDetector = detector;
    return previous;
}

int SchematicDetectDrag(HWND window, POINT point) {
    // An installed detector replaces DragDetect entirely. The Windows call does not return until
    // the pointer has left the drag rectangle, the button is released or Escape is pressed.
    if (theDragDetector) return theDragDetector(window, point);
    return ::DragDetect(window, point) ? 1 : 0;
}
