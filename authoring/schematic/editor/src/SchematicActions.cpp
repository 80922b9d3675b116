// The mouse actions but the link and create-behavior ones: move, zoom, pan,
// rubber-band selection, auto-scroll, and the resizing of scripts,
// behaviors and comments. Each callback runs one step per mouse event.
#include "schematiceditor/SchematicHistory.h"
#include "schematiceditor/SchematicActions.h"

#include <cmath>
#include <vector>

#include "SchematicActionStates.h"
#include "host/GlobalHelpers.h"
#include "schematic/VBehavior.h"
#include "schematic/VComposite.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VParamAble.h"
#include "schematic/VScript.h"
#include "schematic/VSettings.h"
#include "schematic/VShapes.h"
#include "schematic/VTypes.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "SchematicEditorCommon.h"

// Runs the editor's mouse gestures as small state machines: the UI action calls a callback with
// its current state, and the callback does one step and answers whether to keep running, call
// again or finish. E() holds the input that the gestures share, such as the cursor, the flags and
// the pending mark, while S() keeps what must outlive a call, such as the dragged node. Most
// gestures start with TakeEvent, resolve their target and close the step with EndStep.
// SchematicContextAction stands beside them: it scrolls near the window edge and sets forcedRun,
// so that a gesture goes on while the mouse rests.
std::uint32_t SchematicTickCount();

namespace {

SchematicActionState& S() { return theSchematicActionState; }

// What the mouse actions work on: the editor's schematic view, its vector
// window and the window's manager, each null when the one before is.
struct Target {
    CUIKSchematicView* view;
    CUIKVectorWindow* window;
    VManager* manager;
};

// A non-null manager proves that the view and the window are there too, so most callbacks test
// only m before they use all three.
Target TargetOf(void* editor) {
    CUIKSchematicView* view = ViewOf(editor);
    CUIKVectorWindow* w = view ? view->GetVectorWindow() : nullptr;
    return {view, w, w ? w->GetManager() : nullptr};
}

bool Left() { return (E().flags & kMouseLeftHeld) != 0; }

// The common frame: 0 at once without an event (or a forced run when
// allowed); the event is consumed.
bool TakeEvent(bool forcedToo) {
    // The forced flag is not cleared here. SchematicContextAction resets it on a later tick, and
    // until then callers that pass true run without an event.
    if (!E().pending && !(forcedToo && E().forcedRun)) return false;
    E().pending = 0;
    return true;
}

// Makes the current cursor the base of the next step. Without the zeroed delta, a later step could
// apply the same motion twice.
void EndStep() {
    E().previous = E().current;
    E().delta = POINT{0, 0};
}

VPointF CursorGraph(VManager* m, CUIKVectorWindow* w) { return m->ScreenToGraph(E().current, w); }

}  // namespace

// ---------------------------------------------------------------- move

int SchematicMoveAction(CUIKAction* action, int state, void* editor) {
    // Forced runs count here, since auto-scroll shifts the graph under a resting cursor and the
    // node has to follow.
    if (!TakeEvent(true)) return kActionKeepRunning;
    auto [view, w, m] = TargetOf(editor);
    if (state == MoveActionState::Start) {
        if (!m) return kActionKeepRunning;
        S().movedNode = nullptr;
        action->GoToNextState();
        // The parameter is only a copy of the action's state, so it is set by hand to let the same
        // event go on into the Press step.
        state = MoveActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    // A reference to the shared slot: assigning M here is what the next call finds.
    VNode*& M = S().movedNode;
    if (state == MoveActionState::Press) {
        if (!Left()) {
            EndStep();
            return kActionKeepRunning;
        }
        VNode* P = w->GetPickedNode();
        if (w->GetMode() == 1) m->GetVisibleRect(w, 1);
        M = nullptr;
        if (P && IsVNodeKindOf(P, VT_LINK)) {
            action->GoToLastState();
            EndStep();
            return kActionKeepRunning;
        }
        // A script is not dragged itself. Only a local parameter that is its active child can
        // move; with another child M stays null and the gesture ends below.
        if (P && IsVNodeKindOf(P, VT_SCRIPT)) {
            VNode* c = static_cast<VComposite*>(P->GetObject())->GetActiveChild();
            M = TypeOf(c) == VT_PARAMLOCAL ? c : nullptr;
        } else if (P && IsVNodeKindOf(P, VT_PARAMABLE)) {
            VNode* c = static_cast<VComposite*>(P->GetObject())->GetActiveChild();
            int lid = c && c->GetObject() ? c->GetObject()->GetLocalId() : 0;
            int t = TypeOf(c);
            // This test comes before the type tests, so a child with one of these local ids stops
            // the drag whatever its type is.
            if (c && (lid == 6 || lid == 7 || lid == 9))
                M = nullptr;
            else if (t == VT_BEHAVIORINPUT || t == VT_BEHAVIOROUTPUT)
                M = static_cast<VBehaviorIO*>(c->GetObject())->IsUnlinked() ? c : nullptr;
            else if (t == VT_PARAMIN || t == VT_PARAMOUT || t == VT_PARAMLOCAL || t == VT_PARAMTARGET)
                M = c;
            else
                M = P;
        } else {
            M = P;
        }
        if (!M) {
            action->SetState(MoveActionState::Done);
            return kActionCallAgain;
        }
        // The view keeps the collected set between calls. Each drag step reads it back from there,
        // so it has to last until the release code clears it.
        view->CollectMovingNodes(M);
        view->BeginMove(M);
        // Keeps the grabbed spot under the cursor. With the cursor at x 130 and the node at 100
        // the offset is 30, so a cursor at 150 asks for position 120.
        S().grabOffset = CursorGraph(m, w) - M->GetPosition();
        if (view->GetMovingNodes()->GetCount() > 0) {
            action->SetState(MoveActionState::Drag);
            view->CaptureMouse();
            // Compared with the final position on release, so that a press without a real move
            // does not mark the schematic as edited.
            S().moveStart = M->GetPosition();
            state = MoveActionState::Drag;
        } else {
            action->SetState(MoveActionState::Done);
            return kActionCallAgain;
        }
    }
    if (state == MoveActionState::Drag) {
        VirtualArray* set = view->GetMovingNodes();
        if (Left()) {
            if (!M) {
                EndStep();
                return kActionKeepRunning;
            }
            const VPointF old = M->GetPosition();
            // A trial move: the delta comes from the position that SetPosition returns, not from
            // the raw cursor. If that equals the old position, the step ends without touching the
            // set or redrawing.
            const VPointF P = M->SetPosition(CursorGraph(m, w) - S().grabOffset);
            if (P.x == old.x && P.y == old.y) {
                EndStep();
                return kActionKeepRunning;
            }
            // The trial is undone before the step positions are saved, so that the records hold
            // the places from before this step and the loop below starts from them.
            M->SetPosition(old);
            view->SaveStepPositions();
            // One delta serves the whole set, which keeps the members' distances to each other.
            // Example: the delta is (20, 10) and one member gets only (5, 10). Then corrected
            // becomes (5, 10), the set goes back, and the second pass tries (5, 10) for all. If
            // nothing is held back further, corrected equals tried and the loop ends.
            const VPointF delta = P - old;
            VPointF tried = delta;
            VPointF corrected = delta;
            bool anyCorrected = false;
            // Each pass moves the members by the delta; a member the
            // constraint holds back narrows the delta for the whole set,
            // and the pass repeats with it.
            for (;;) {
                for (int i = 0; i < set->GetCount(); ++i) {
                    auto* n = static_cast<VNode*>(set->ElementAt(i));
                    if (!n) continue;
                    n->Offset(tried);
                    if (view->ConstrainMovedNode(n, w->GetPickedNode(), i)) {
                        anyCorrected = true;
                        // Index i means the same member in the set and in the move records. A
                        // member without a record counts as not moved, which brings corrected down
                        // to 0 on both axes.
                        const SchematicMoveRecord* r = view->GetMoveRecord(i);
                        VPointF t = n->GetPosition() - (r ? r->previous : n->GetPosition());
                        if (std::fabs(t.x) < std::fabs(corrected.x)) corrected.x = t.x;
                        if (std::fabs(t.y) < std::fabs(corrected.y)) corrected.y = t.y;
                    }
                }
                // The corrected delta only shrinks in size from pass to pass. At zero there is
                // nothing left to try, and the call after the loop puts the set in place.
                bool retry = anyCorrected && !(corrected.x == tried.x && corrected.y == tried.y) &&
                             !(corrected.x == 0.0f && corrected.y == 0.0f);
                if (!retry) break;
                // Offset adds to the present position, so the set has to return to its saved
                // places first, or the deltas of two passes would pile up.
                view->PlaceMoveSet(VPointF());
                tried = corrected;
            }
            // anyCorrected is not reset between passes, so this also runs when the last pass was
            // not held back. It gives every member the same final delta.
            if (anyCorrected) view->PlaceMoveSet(corrected);
            w->Draw(nullptr, true, nullptr, false);
            EndStep();
            return kActionKeepRunning;
        }
        // Released.
        view->SetJustMoved(1);
        if (w->GetMode() == 1) m->GetVisibleRect(w, 0);
        ::ReleaseCapture();
        view->SetPickFlag(1);
        CUIKList scripts, blocks;
        bool changed = false;
        VNode* drop = w->GetPickedNode();
        // Taken while M is surely still there. After the crossings the id is looked up and only
        // the pointers are compared, so a replaced node is not read.
        const int movedId = M ? M->GetID() : 0;
        // A crossing may replace a moving node by another one (a box moved
        // into another graph): its slot then goes empty. Ids are taken
        // first, so that no slot is read after its node went.
        std::vector<int> ids(static_cast<std::size_t>(set->GetCount()));
        for (int i = 0; i < set->GetCount(); ++i)
            if (auto* n = static_cast<VNode*>(set->ElementAt(i))) ids[static_cast<std::size_t>(i)] = n->GetID();
        // Checks a slot by looking up its saved id, without reading the node. A slot whose node
        // has gone is set to null, so that the later passes skip it as well.
        auto alive = [&](int i) -> VNode* {
            auto* n = static_cast<VNode*>(set->ElementAt(i));
            if (n && GetSchematicNode(ids[static_cast<std::size_t>(i)]) == n) return n;
            set->SetAt(i, nullptr);
            return nullptr;
        };
        // The node is looked up again between the two calls, because the first may already have
        // replaced it. The |= form makes each call run even when changed is already set.
        for (int i = 0; i < set->GetCount(); ++i) {
            if (VNode* n = alive(i)) changed |= view->ReleaseMovedNode(n, drop, i, &scripts) != 0;
            if (VNode* n = alive(i)) changed |= view->FinishBorderCrossing(n, drop, i, &scripts) != 0;
        }
        // Settling is a pass of its own, so it starts only when all members have been released and
        // have finished their crossings.
        for (int i = 0; i < set->GetCount(); ++i)
            if (VNode* n = alive(i)) changed |= view->SettleMovedNode(n, drop, i, &scripts, &blocks) != 0;
        view->SetBorderCrossing(nullptr, nullptr, nullptr);
        // The passes above only gather the touched scripts and behaviors. Their layout waits until
        // here, when the nodes have reached their final places.
        for (scripts.Rewind(); !scripts.IsAtEnd(); scripts.Next())
            static_cast<VScript*>(static_cast<VNode*>(scripts.GetCurrent())->GetObject())->UpdateLayout();
        for (blocks.Rewind(); !blocks.IsAtEnd(); blocks.Next())
            static_cast<VBehavior*>(static_cast<VNode*>(blocks.GetCurrent())->GetObject())->UpdatePins(1, 1, 1, 1, 1);
        // A dragged node that a crossing replaced changed the graph too.
        if (M && GetSchematicNode(movedId) != M) {
            M = nullptr;
            MarkSchematicEdited();
        } else if (M && (M->GetPosition().x != S().moveStart.x || M->GetPosition().y != S().moveStart.y)) {
            MarkSchematicEdited();
        }
        if (scripts.GetCount() > 0)
            view->RestackScripts();
        else
            view->UpdateScrollBars();
        // The set and its records go last, since the passes above index both of them.
        view->FreeMoveRecords(0);
        view->ClearMovingNodes();
        if (changed) w->Draw(nullptr, true, nullptr, false);
        action->SetState(MoveActionState::Done);
        state = MoveActionState::Done;
    }
    if (state == MoveActionState::Done) {
        S().movedNode = nullptr;
        view->ClearCurrentAction();
        return kActionFinished;
    }
    EndStep();
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- zoom

int SchematicZoomAction(CUIKAction* action, int state, void* editor) {
    // No forced runs here: the zoom follows cursor motion alone, and auto-scroll does not serve
    // this gesture.
    if (!TakeEvent(false)) return kActionKeepRunning;
    auto [view, w, m] = TargetOf(editor);
    if (state == ZoomActionState::Start) {
        if (!m) return kActionKeepRunning;
        action->GoToNextState();
        state = ZoomActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    if (state == ZoomActionState::Press) {
        if (Left()) {
            action->SetState(ZoomActionState::Drag);
            view->CaptureMouse();
        }
    } else if (state == ZoomActionState::Drag) {
        if (!Left()) {
            ::ReleaseCapture();
            // Release goes back to Press and not to Done, so the tool stays active and the next
            // press starts another zoom drag.
            action->SetState(ZoomActionState::Press);
            view->UpdateScrollBars();
        } else if (E().delta.x != 0 || E().delta.y != 0) {
            // Each pixel to the right or downwards adds 0.01, and opposite motions cancel out.
            // From zoom 0.5 a delta of (6, 4) gives 0.6; from 0.95 it gives 1.05, which is cut to
            // 1.
            float z = m->GetZoom(w) + static_cast<float>(E().delta.x + E().delta.y) * 0.01f;
            if (z > 1.0f) z = 1.0f;
            // The present origin is handed back along with the new zoom, so that the step asks for
            // a change of scale and not of place.
            VPointF origin = m->GetOrigin(w);
            m->SetZoom(z, &origin, w);
            m->GetVisibleRect(w, 0);
            w->Draw(nullptr, true, nullptr, false);
        }
    } else if (state == ZoomActionState::Done) {
        view->ClearCurrentAction();
        return kActionFinished;
    }
    EndStep();
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- pan

int SchematicScrollAction(CUIKAction* action, int state, void* editor) {
    // Tested before TakeEvent, so that the event stays pending and is not used up while a drag is
    // going on.
    if (IsDragInProgress()) return kActionKeepRunning;
    if (!TakeEvent(false)) return kActionKeepRunning;
    auto [view, w, m] = TargetOf(editor);
    if (state == ScrollActionState::Start) {
        if (!m) return kActionKeepRunning;
        action->GoToNextState();
        state = ScrollActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    if (state == ScrollActionState::Press) {
        S().panPoint = E().current;
        if (!Left()) {
            ::ReleaseCapture();
            action->SetState(ScrollActionState::Done);
            return kActionCallAgain;
        }
        const float zoom = m->GetZoom(w);
        // In window mode 1 a pan that starts over the left column moves only vertically. The
        // column scales with the zoom, so at zoom 0.5 it is half as wide on screen. The choice is
        // made at the press and holds for the whole drag.
        S().panLocked = w->GetMode() == 1 && E().current.x < static_cast<int>(kScriptLeftColumn * zoom) ? 1 : 0;
        action->SetState(ScrollActionState::Drag);
        view->CaptureMouse();
    } else if (state == ScrollActionState::Drag) {
        if (!Left()) {
            // Set only when a drag was under way; a press step without the button finishes without
            // it.
            view->SetScrollEnded(1);
            ::ReleaseCapture();
            action->SetState(ScrollActionState::Done);
            return kActionCallAgain;
        }
        if (E().current.x != S().panPoint.x || E().current.y != S().panPoint.y) {
            // Old minus new, so the graph follows the hand. Dragging from x 100 to 130 gives -30,
            // which at zoom 0.5 scrolls by -60 graph units.
            POINT d{S().panPoint.x - E().current.x, S().panPoint.y - E().current.y};
            if (S().panLocked) d.x = 0;
            // Moved on only after the difference is taken; the next step then measures from here
            // and not from the press.
            S().panPoint = E().current;
            const float zoom = m->GetZoom(w);
            w->Scroll(static_cast<float>(d.x) / zoom, static_cast<float>(d.y) / zoom, true, true, true);
        }
    } else if (state == ScrollActionState::Done) {
        view->ClearCurrentAction();
        w->Draw(nullptr, true, nullptr, false);
        return kActionFinished;
    }
    EndStep();
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- select

int SchematicSelectAction(CUIKAction* action, int state, void* editor) {
    if (!TakeEvent(true)) return kActionKeepRunning;
    auto [view, w, m] = TargetOf(editor);
    if (state == SelectActionState::Start) {
        if (!m) return kActionKeepRunning;
        action->GoToNextState();
        state = SelectActionState::Press;
    }
    if (!m) return kActionKeepRunning;
    // A reference to the shared slot. The rectangle node lives from the press to the release, and
    // a non-null R in Done means that the drag did not end in the normal way.
    VNode*& R = S().selectRectangle;
    if (state == SelectActionState::Press) {
        if (Left()) {
            if (!R) {
                R = new VNode;
                R->SetObject(new VRectangle);
            }
            // Kept in graph coordinates, so the anchor stays on its spot in the graph when
            // auto-scroll moves the view.
            S().dragStart = CursorGraph(m, w);
            R->SetPosition(S().dragStart);
            R->GetObject()->SetRect(VRectF(0, 0, 0, 0));
            action->SetState(SelectActionState::Drag);
        }
    } else if (state == SelectActionState::Drag) {
        VPointF p = CursorGraph(m, w);
        VPointF a = S().dragStart;
        // Makes the rectangle upright for any drag direction. From (50, 40) to (20, 70) the corner
        // is (20, 40) and the size 30 by 30.
        VPointF corner(std::fmin(a.x, p.x), std::fmin(a.y, p.y));
        VPointF size(std::fabs(p.x - a.x), std::fabs(p.y - a.y));
        if (Left()) {
            VRectF r(corner.x, corner.y, corner.x + size.x, corner.y + size.y);
            w->DrawDragRect(&r, 2);
        } else {
            R->SetPosition(corner);
            // This rectangle is relative to the node's position, unlike the one for the rubber
            // band above, which is in graph coordinates.
            R->GetObject()->SetRect(VRectF(0, 0, size.x, size.y));
            CUIKList found;
            VNode* container = nullptr;
            // Only the found list is used afterwards; the container is just an output that the
            // call asks for.
            m->FindContainer(view->GetScriptList(), R, &container, &found, w,
                             theSchematicSettings.strictMultiSelection ? 0 : 1, 1, -1, 1, 1);
            // Shift keeps the old selection and adds to it; without Shift the found nodes replace
            // it. An empty rectangle without Shift therefore clears the selection.
            if (!(E().flags & kMouseShift)) view->DeselectAll(1, 1);
            for (found.Rewind(); !found.IsAtEnd(); found.Next()) {
                auto* n = static_cast<VNode*>(found.GetCurrent());
                if (n && IsVNodeKindOf(n, VT_OBJECT)) view->AddToSelection(n, 1, 1);
            }
            R->Release();
            // Cleared at once, so that the Done step below does not release the node a second
            // time.
            R = nullptr;
            w->DrawDragRect(nullptr, 2);
            view->UpdateSelectionCaption();
            w->Draw(nullptr, true, nullptr, false);
            action->SetState(SelectActionState::Done);
            state = SelectActionState::Done;
        }
    }
    if (state == SelectActionState::Done) {
        // Cleans up when Done is reached with the rectangle still there, without a release step
        // before it.
        if (R) {
            R->Release();
            R = nullptr;
            w->DrawDragRect(nullptr, 2);
        }
        view->SetReleasedSincePress(1);
        view->ClearCurrentAction();
        return kActionFinished;
    }
    EndStep();
    return kActionKeepRunning;
}

// ---------------------------------------------------------------- auto-scroll

int SchematicContextAction(CUIKAction*, int, void* editor) {
    const std::uint32_t now = SchematicTickCount();
    if (S().lastScrollTickValid) {
        // If the counter has gone back, for example after a wrap, the wait starts afresh from now.
        // Otherwise a last tick of 1000 makes a call at 1049 return and one at 1050 go on.
        if (now < S().lastScrollTick) S().lastScrollTick = now;
        if (now - S().lastScrollTick < 50) return 0;
    }
    S().lastScrollTick = now;
    S().lastScrollTickValid = 1;
    CUIKSchematicView* view = ViewOf(editor);
    if (!view) return 0;
    if (!view->HasCurrentAction() && !view->IsScriptBorderDragged()) return 0;
    // Reset before the tests below, so a forced run lasts only until the next tick that gets here,
    // unless that tick scrolls again.
    E().forcedRun = 0;
    const int code = view->GetCurrentActionCode();
    // Only gestures that gain from a moving view are followed. The code comes from the view, which
    // is why the resize actions set theirs when they start.
    bool follow = code == kScMove || code == kScSelect || code == kScCreateBehavior || code == kScResizeBehavior ||
                  code == kScResizePostIt || (code == kScLink && view->IsLinkRubberBandOn()) ||
                  view->IsScriptBorderDragged();
    if (!follow || !theSchematicSettings.automaticScroll) return 0;
    CUIKVectorWindow* w = view->GetVectorWindow();
    VManager* m = w ? w->GetManager() : nullptr;
    if (!m) return 0;
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();
    const POINT p = E().current;
    float dx = 0.0f, dy = 0.0f;
    // The border is half a unit wide, and a hit scrolls by one whole unit. With a unit of 20 and a
    // right edge at 800, a cursor at 795 is 5 away, less than 10, so dx is 20. A captured cursor
    // beyond the edge gives a negative distance and scrolls too.
    if (p.x - c.left < ux * 0.5f)
        dx = -ux;
    else if (c.right - p.x < ux * 0.5f)
        dx = ux;
    if (p.y - c.top < uy * 0.5f)
        dy = -uy;
    else if (c.bottom - p.y < uy * 0.5f)
        dy = uy;
    int moved = 0;
    if (dx != 0.0f) moved |= w->Scroll(dx, 0.0f, false, true, true);
    if (dy != 0.0f) moved |= w->Scroll(0.0f, dy, false, true, true);
    if (moved) {
        // The cursor now lies over another spot of the graph although the mouse has not moved, so
        // the gesture needs a step without an event. If nothing scrolled, no step is forced.
        E().forcedRun = 1;
        // A move redraws the window in its own step when the nodes follow. For the others the
        // rubber bands are taken off before the redraw and put back after it, so that no stale
        // band stays on screen.
        if (code != kScMove) {
            view->EraseLinkRubberBand();
            w->EraseDragRect();
            w->Draw(nullptr, true, nullptr, false);
            w->RedrawDragRect();
            if (view->IsLinkRubberBandOn() && view->GetState() == 5) view->DrawLinkRubberBand();
        }
    }
    return 0;
}

// ---------------------------------------------------------------- resizing

int SchematicResizeScriptAction(CUIKAction* action, int state, void* editor) {
    if (!TakeEvent(true)) return kActionKeepRunning;
    auto [view, w, m] = TargetOf(editor);
    if (!m) return kActionKeepRunning;
    VNode* P = w->GetPickedNode();
    if (state == ResizeState::Start) {
        if (!P || !IsVNodeKindOf(P, VT_SCRIPT)) {
            view->ClearCurrentAction();
            return kActionFinished;
        }
        action->GoToNextState();
        // Makes the press point the base, so that the first resize step measures only the motion
        // after it.
        EndStep();
        return kActionKeepRunning;
    }
    if (state == ResizeState::Resizing) {
        if (Left()) {
            if (P && IsVNodeKindOf(P, VT_SCRIPT)) {
                // Screen pixels become graph units: 10 pixels down at zoom 0.5 add 20 to the
                // height.
                float d = static_cast<float>(E().current.y - E().previous.y) / m->GetZoom(w);
                static_cast<VScript*>(P->GetObject())->AddHeight(d);
                view->RestackScripts();
                w->Draw(nullptr, true, nullptr, false);
            }
            EndStep();
            return kActionKeepRunning;
        }
    }
    // Reached on release. The height was changed step by step, so there is nothing left to apply.
    view->ClearCurrentAction();
    return kActionFinished;
}

int SchematicResizeBehaviorAction(CUIKAction* action, int state, void* editor) {
    if (!TakeEvent(true)) return kActionKeepRunning;
    auto [view, w, m] = TargetOf(editor);
    if (!m) return kActionKeepRunning;
    VNode* P = w->GetPickedNode();
    if (state == ResizeState::Start) {
        // Set before the checks, as SchematicContextAction reads this code to decide whether the
        // view scrolls along.
        view->SetCurrentActionCode(kScResizeBehavior);
        if (!P || !IsVNodeKindOf(P, VT_BEHAVIOR)) {
            view->ClearCurrentAction();
            return kActionFinished;
        }
        static_cast<VBehavior*>(P->GetObject())->UpdateContentRect(true);
        action->GoToNextState();
        EndStep();
        return kActionKeepRunning;
    }
    // Release, a lost pick or another kind of picked node all fail this one test and finish the
    // gesture below.
    if (state == ResizeState::Resizing && Left() && P && IsVNodeKindOf(P, VT_BEHAVIOR)) {
        auto* b = static_cast<VBehavior*>(P->GetObject());
        // The size runs from the behavior's absolute position to the snapped cursor, so the far
        // corner follows the mouse. A position of 100 and a snapped cursor at 260 give a width of
        // 160.
        VPointF size = m->SnapToGrid(CursorGraph(m, w)) - P->GetAbsolutePosition();
        b->Resize(size.x, size.y, true, false);
        // From the inside out: the parents take up the new size first, then the script is laid out
        // around them, then the scripts are restacked.
        b->FitParentsToContents();
        VNode* top = P->GetTopParent(0);
        if (top && IsVNodeKindOf(top, VT_SCRIPT)) {
            static_cast<VScript*>(top->GetObject())->UpdateLayout();
            view->RestackScripts();
        }
        w->Draw(nullptr, true, nullptr, false);
        EndStep();
        return kActionKeepRunning;
    }
    view->ClearCurrentAction();
    return kActionFinished;
}

int SchematicResizePostItAction(CUIKAction* action, int state, void* editor) {
    if (!TakeEvent(true)) return kActionKeepRunning;
    auto [view, w, m] = TargetOf(editor);
    if (!m) return kActionKeepRunning;
    VNode* P = w->GetPickedNode();
    // Measured in graph units, as it is compared with graph points. At zoom 0.5 the grip zone is
    // 2.5 pixels wide on screen.
    const float margin = 5.0f;
    if (state == ResizeState::Start) {
        view->SetCurrentActionCode(kScResizePostIt);
        if (!P || TypeOf(P) != VT_COMMENT) {
            view->ClearCurrentAction();
            return kActionFinished;
        }
        VPointF p = CursorGraph(m, w);
        VRectF r = P->GetBoundingRect();
        bool l = p.x<r.left + margin, rt = p.x> r.right - margin;
        bool t = p.y<r.top + margin, b = p.y> r.bottom - margin;
        // Handles 1 to 3 are the top edge from left to right, 4 and 5 the left and right sides, 6
        // to 8 the bottom edge. On a very small comment the zones overlap, and then top wins over
        // bottom and left over right.
        int handle = 0;
        if (t)
            handle = l ? 1 : rt ? 3 : 2;
        else if (b)
            handle = l ? 6 : rt ? 8 : 7;
        else if (l)
            handle = 4;
        else if (rt)
            handle = 5;
        // A press inside the comment, away from the edges, is no resize.
        if (!handle) {
            view->ClearCurrentAction();
            return kActionFinished;
        }
        // Fixed at the press, so the same edge stays in hand even when the cursor crosses the
        // comment during the drag.
        S().postItHandle = handle;
        action->GoToNextState();
        EndStep();
        return kActionKeepRunning;
    }
    if (state == ResizeState::Resizing && P && TypeOf(P) == VT_COMMENT) {
        auto* comment = static_cast<VComment*>(P->GetObject());
        if (Left()) {
            VPointF q = m->SnapToGrid(CursorGraph(m, w));
            // A cursor that snaps to row 0 counts as one unit further down.
            if (q.y == 0.0f) q.y = VManager::GetUnitY();
            VRectF r = P->GetBoundingRect();
            switch (S().postItHandle) {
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
            // Handle 8, the bottom right corner.
            default:
                r.right = q.x;
                r.bottom = q.y;
                break;
            }
            VPointF old = P->GetPosition();
            // A left edge below two units or a top edge below one is not taken as a position; that
            // coordinate keeps its old value.
            VPointF pos(r.left < 2 * VManager::GetUnitX() ? old.x : r.left,
                        r.top < VManager::GetUnitY() ? old.y : r.top);
            if (pos.x != old.x || pos.y != old.y) P->SetPosition(pos);
            VPointF size(r.right - r.left, r.bottom - r.top);
            comment->Resize(size);
            w->Draw(nullptr, true, nullptr, false);
            EndStep();
            return kActionKeepRunning;
        }
        // The script is laid out only now, on release, while the drag steps above just resize and
        // redraw the comment.
        VNode* top = P->GetTopParent(0);
        if (top && IsVNodeKindOf(top, VT_SCRIPT)) {
            static_cast<VScript*>(top->GetObject())->UpdateLayout();
            view->RestackScripts();
        }
        w->Draw(nullptr, true, nullptr, false);
        action->GoToLastState();
        EndStep();
        return kActionKeepRunning;
    }
    view->ClearCurrentAction();
    return kActionFinished;
}

// Takes no event and ignores its state: the whole work is done in one call. The redraw comes last,
// so that it shows both the new stacking and the end of the isolation.
int SchematicMinOrMaximizeScriptAction(CUIKAction*, int, void* editor) {
    CUIKSchematicView* view = ViewOf(editor);
    if (!view) return 1;
    view->RestackScripts();
    view->EndIsolationOfClosedScript();
    if (view->GetVectorWindow()) view->GetVectorWindow()->Draw(nullptr, true, nullptr, false);
    return 1;
}
