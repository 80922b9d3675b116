// The mouse entry of the view: the event record, the dispatcher that starts
// actions from it, the two action slots, the script-border drag and the
// move set.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/GlobalHelpers.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VObject.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// GetKeyState sets the high bit while a key is down and the low bit for its toggle state. Masking
// with 0x8000 keeps a toggled but released key from counting as held.
bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Null comes back for a null node, for a node that is not a composite and for a composite with no
// active child, so callers need only test the result. The cast is valid only after the
// VT_COMPOSITE test.
VNode* ActiveChild(VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_COMPOSITE)) return nullptr;
    return static_cast<VComposite*>(node->GetObject())->GetActiveChild();
}

}  // namespace

// ---------------------------------------------------------------- events

void CUIKSchematicView::OnMouseEvent(int x, int y, std::uint32_t flags, CUIKVectorWindow* window, bool isMove) {
    SchematicMouseEvent& e = mouseEvent_;
    e.pending = 1;
    // A null window keeps the one from the last event, and DispatchMouse then works on that one.
    if (window) window_ = window;
    // The old position must be saved before the new one overwrites it, since delta is their
    // difference: from (10, 20) to (13, 18) gives (3, -2). The flags below are shifted in the same
    // way.
    e.previous = e.current;
    e.current = POINT{x, y};
    e.delta = POINT{e.current.x - e.previous.x, e.current.y - e.previous.y};
    e.previousFlags = e.flags;
    e.flags = flags;
    // Drawing the rubber band here, ahead of the dispatch test, lets it follow each move even when
    // dispatch is switched off or latched.
    if (actions_.GetCurrentActionCode() == kScLink && isMove && linkTool_.IsRubberBandOn() && linkTool_.IsLinking() &&
        window_)
        linkTool_.DrawRubberBand(window_, windowSet_.drawer, e.current);
    if (!((flags & kMouseShift) && (flags & kMouseLeftHeld))) ctrlSelectionLatch_ = 0;
    if (actions_.IsMouseDispatchOn() && !ctrlSelectionLatch_) DispatchMouse(isMove);
}

// Works in stages, each of which may end the event: a running action, picking and hover, the
// script border, selection, and last a new action through PressOnPicked. The result is 0 on every
// path. Hover fields are refreshed before the stages that read them, so the order of the calls
// matters.
int CUIKSchematicView::DispatchMouse(bool isMove) {
    if (!window_) return 0;
    VManager* m = window_->GetManager();
    if (!m) return 0;
    SchematicMouseEvent& e = mouseEvent_;
    const bool left = (e.flags & kMouseLeftHeld) != 0;
    const float zoom = m->GetZoom(window_);
    // The column's width is scaled by the zoom because the mouse position is in window pixels: at
    // zoom 0.5 the strip is half as wide on screen. Only windows in mode 1 have it.
    const bool inLeftColumn =
        window_->GetMode() == 1 && e.current.x >= 0 && e.current.x <= static_cast<int>(kScriptLeftColumn * zoom);
    const bool space = KeyHeld(VK_SPACE);
    const bool ctrl = KeyHeld(VK_CONTROL);
    const bool navigation = KeyHeld(VK_LEFT) || KeyHeld(VK_RIGHT) || KeyHeld(VK_UP) || KeyHeld(VK_DOWN) ||
                            KeyHeld(VK_PRIOR) || KeyHeld(VK_NEXT);
    // A release that ends a move or a scroll must not also change the selection, so both flags are
    // read here, before they are reset further down. Ctrl held rules it out too.
    bool releaseSelect =
        (e.flags & kMouseLeftReleased) && !actions_.IsJustMoved() && !actions_.IsScrollEnded() && !ctrl;

    if (!left) {
        actions_.SetReleasedSincePress(1);
        if (actions_.GetCurrentActionCode() == kScScroll) {
            actions_.EndScroll();
        }
    }
    bool moving = false;
    // While one of the listed actions runs, it has the mouse to itself and nothing is picked. A
    // link is not listed, so it goes on to the pick and the hovered name and stops after the
    // script border.
    if (actions_.HasCurrentAction() || actions_.GetCurrentActionCode()) {
        switch (actions_.GetCurrentActionCode()) {
        case kScZoom:
        case kScScroll:
        case kScSelect:
        case kScCreateBehavior:
        case kScResizeBehavior:
        case kScResizePostIt:
            return 0;
        // Only the move of a pin or a local parameter goes on to the pick, so that the node
        // beneath it is still tracked. Moving anything else ends the event here.
        case kScMove: {
            int t = TypeOf(actionState_.movedNode);
            if (t != VT_PARAMLOCAL && t != VT_PARAMPIN && !(actionState_.movedNode && actionState_.movedNode->IsPin()))
                return 0;
            moving = true;
            break;
        }
        default:
            break;
        }
        if (navigation) return 0;
    }

    // A highlight left by an earlier pick is taken off unless the node is selected, because
    // selected nodes show themselves by the same flag. The object's flag and the manager's pointer
    // are cleared together so that they agree.
    if (VNode* h = m->GetHighlightedNode())
        if (h->GetObject() && h->GetObject()->IsHighlighted() && !selection_.IsInSelection(h)) {
            h->GetObject()->SetHighlight(false);
            m->SetHighlightedNode(nullptr);
        }

    VNode* node = m->PickObject(&column_.Scripts(), e.current.x, e.current.y, nullptr, window_, moving ? 0 : 1,
                                moveSet_.IsPickExact(), -1);

    VNode* child = ActiveChild(node);
    ShowHoveredName(node, child);

    // ShowHoveredName has just updated hoveredNode_, which this test relies on. A border drag
    // under way gets each event that comes this far, even when the pointer has left the script.
    if (borderDrag_ || inLeftColumn || !hoveredNode_ || IsVNodeKindOf(hoveredNode_, VT_SCRIPT))
        if (HandleScriptBorder(hoveredNode_)) return 0;

    // A move or link needed only the pick and the name; going further would change the selection
    // or start a second action.
    if (actions_.GetCurrentActionCode() == kScMove || actions_.GetCurrentActionCode() == kScLink) return 0;

    ShowScriptHover(node, child);
    if (!actions_.IsScrollEnded()) SelectOnClick(releaseSelect, ctrl);
    // Both flags last until the first event that gets this far, so the release ending a move or
    // scroll is passed over once and later clicks select again.
    actions_.SetJustMoved(0);
    actions_.SetScrollEnded(0);

    if (IsDragInProgress() && actions_.HasCurrentAction()) {
        actions_.SetPrimaryAction(0, 0);
        return 0;
    }
    // No action starts until the left button has been seen up since the last press, so one long
    // press cannot start two.
    if (!actions_.IsReleasedSincePress()) return 0;

    // A Ctrl drag outside the left column starts a selection. The latch set below makes
    // OnMouseEvent hold back dispatch until it is cleared there. If no drag is detected, the press
    // goes on to PressOnPicked.
    if (!inLeftColumn && !ctrlSelectionLatch_ && ctrl && left && actions_.GetCurrentActionCode() != kScSelect) {
        if (!actions_.HasCurrentAction() && window_->GetWindow()) {
            if (SchematicDetectDrag(window_->GetWindow()->GetSafeHwnd(), EventPointOnScreen())) {
                ctrlSelectionLatch_ = 1;
                actions_.SetPrimaryAction(kScSelect, 0);
                window_->SetPickedNode(nullptr);
                return 0;
            }
        }
    }
    if (!left) {
        if (actions_.GetCurrentActionCode() == kScSelect || actions_.GetCurrentActionCode() == kScCreateBehavior ||
            actions_.GetCurrentActionCode() == kScResizeBehavior || actions_.GetCurrentActionCode() == kScResizePostIt)
            actions_.SetPrimaryAction(0, 0);
        return 0;
    }
    if (e.flags & kMouseDoubleClick) return 0;

    return PressOnPicked(isMove, inLeftColumn, space);
}

// Turns a press on the picked node into a scroll, a link, a move or a plain click. A drag is
// tested for only where its answer is needed, and a press that proves to be no drag is passed on
// as a click.
int CUIKSchematicView::PressOnPicked(bool isMove, bool inLeftColumn, bool space) {
    SchematicMouseEvent& e = mouseEvent_;
    VNode* P = window_->GetPickedNode();
    auto deliverClick = [&]() {
        // A press that did not become a drag is a click: its release runs now.
        window_->OnLeftUp(e.current.x, e.current.y,
                          e.flags & ~static_cast<std::uint32_t>(kMouseLeftHeld | kMouseLeftPressed));
    };
    VNode* pc = ActiveChild(P);
    // All of these scroll the view when dragged. A local parameter inside a script is the
    // exception, since it can be moved, but the left column or a held space bar overrides even
    // that.
    bool emptyLike = !P || (IsVNodeKindOf(P, VT_SCRIPT) && TypeOf(pc) != VT_PARAMLOCAL) || inLeftColumn || space;
    if (emptyLike) {
        // The drag test waits for a move event, so a press that has not moved yet does nothing
        // here.
        if (actions_.GetCurrentActionCode() != kScMove && actions_.GetCurrentActionCode() != kScScroll && isMove &&
            !actions_.HasCurrentAction()) {
            if (DetectDrag())
                actions_.SetPrimaryAction(kScScroll, 0);
            else
                deliverClick();
        }
        return 0;
    }
    if (IsVNodeKindOf(P, VT_OBJECT) && actions_.GetCurrentActionCode() != kScMove &&
        actions_.GetCurrentActionCode() != kScLink) {
        int ct = TypeOf(pc);
        // The range test depends on the order of the VT_ values: a type added between
        // VT_BEHAVIORINPUT and VT_PARAMLOCAL would count as a pin without further change.
        bool pin =
            IsVNodeKindOf(P, VT_STARTER) || (IsVNodeKindOf(P, VT_PARAMABLE) &&
                                             ((ct >= VT_BEHAVIORINPUT && ct <= VT_PARAMLOCAL) || ct == VT_PARAMTARGET));
        // Pressing the resize grip must not move the behavior, so the drag test is skipped and
        // drag stays -1, which also keeps a click from being delivered.
        bool draggable = !(pc && pc->GetObject() && pc->GetObject()->GetLocalId() == VLID_RESIZEGRIP);
        // A link is drawn from an output: with automatic links a press on
        // one starts the link at once, so that dragging it to an input
        // links the two.
        const bool output = IsVNodeKindOf(P, VT_STARTER) || ct == VT_BEHAVIOROUTPUT || ct == VT_PARAMOUT;
        if (output && !(e.flags & kMouseCtrl) && theSchematicSettings.automaticLink && !actions_.HasCurrentAction()) {
            actions_.SetPrimaryAction(kScLink, kTbLink);
            RunSchematicActions();
            return 0;
        }
        // Three states: -1 means not tested, 0 a click, anything else a drag. Only 0 may deliver a
        // click at the end.
        int drag = -1;
        if (!actions_.HasCurrentAction() && draggable) {
            drag = DetectDrag();
            if (drag) {
                actions_.SetPrimaryAction(kScMove, 0);
                RunSchematicActions();
                return 0;
            }
        }
        // Pins that did not start a link above, such as inputs, get here after the drag test:
        // dragging one moves it, while a press without a drag starts a link. With Ctrl held or
        // automatic links off, the press stays a click.
        if (pin && !(e.flags & kMouseCtrl) && theSchematicSettings.automaticLink) {
            actions_.SetPrimaryAction(kScLink, kTbLink);
            RunSchematicActions();
            return 0;
        }
        if (drag == 0) deliverClick();
    }
    return 0;
}

// The selection pane names what lies under the mouse.
void CUIKSchematicView::ShowHoveredName(VNode* node, VNode* child) {
    // A pin or local parameter inside a behavior is named in preference to the behavior.
    // hoveredNode_ remembers what was named last, so the status text is set only when that
    // changes.
    if (node && IsVNodeKindOf(node, VT_PARAMABLE) && child &&
        (IsVNodeKindOf(child, VT_PARAMPIN) || TypeOf(child) == VT_PARAMLOCAL || IsVNodeKindOf(child, VT_BEHAVIORIO))) {
        if (child != hoveredNode_) {
            SetStatusSelectionText(child->GetObject()->GetName());
            hoveredNode_ = child;
        }
    } else if (node != hoveredNode_) {
        const char* text = nullptr;
        if (node && IsVNodeKindOf(node, VT_LINK))
            text = "link";
        else if (node && node->GetObject())
            text = node->GetObject()->GetName();
        SetStatusSelectionText(text);
        hoveredNode_ = node;
    }
}

// Scripts show a hover state.
void CUIKSchematicView::ShowScriptHover(VNode* node, VNode* child) {
    VNode* script = node && IsVNodeKindOf(node, VT_SCRIPT) ? node : nullptr;
    // Nothing to do while the script and its active child stay the same, or while the pointer
    // moves outside scripts altogether.
    if (script == hoveredScript_ && !(script && child != hoveredChild_)) return;
    bool changed = false;
    // Leaving comes before entering, also between two children of one script: going from one to
    // the other calls OnHoverLeave, then OnHoverEnter, and draws at most once.
    if (hoveredScript_ && hoveredScript_->GetObject() && (script != hoveredScript_ || child != hoveredChild_))
        changed |= static_cast<VScript*>(hoveredScript_->GetObject())->OnHoverLeave() != 0;
    if (script) changed |= static_cast<VScript*>(script->GetObject())->OnHoverEnter() != 0;
    hoveredScript_ = script;
    hoveredChild_ = child;
    if (changed) window_->Draw(nullptr, true, nullptr, false);
}

// A press selects what it picked; a release on nothing or a script's body
// clears the selection, and a release inside a group selects the one.
void CUIKSchematicView::SelectOnClick(bool releaseSelect, bool ctrl) {
    SchematicMouseEvent& e = mouseEvent_;
    VNode* P = window_->GetPickedNode();
    // The body is the part of a script with neither a picked element nor a local parameter under
    // the mouse. A press there selects nothing; it may become a scroll, so clearing waits for the
    // release.
    bool scriptBody = P && IsVNodeKindOf(P, VT_SCRIPT) && !static_cast<VScript*>(P->GetObject())->IsPickedInside() &&
                      !static_cast<VScript*>(P->GetObject())->IsActiveChildLocalParameter();
    bool groupRelease = false;
    if (releaseSelect) {
        if (!P || scriptBody)
            selection_.DeselectAll(window_, 1, 1);
        else if (selection_.Ids().GetCount() > 1 && !ctrl)
            groupRelease = true;
    }
    if (scriptBody || !((e.flags & kMouseLeftPressed) || groupRelease)) return;
    auto selected = [](VNode* n) { return n && n->GetObject() && n->GetObject()->IsHighlighted(); };
    VNode* pc = ActiveChild(P);
    // The active child is selected rather than its composite. Pressing a selected member leaves
    // the group whole so that it can be dragged: with three selected, the press keeps three, and a
    // release without a drag then selects under the mouse.
    if (P && IsVNodeKindOf(P, VT_COMPOSITE) && pc && IsVNodeKindOf(pc, VT_OBJECT)) {
        if (!selected(pc) || ctrl || groupRelease) selection_.SelectUnderMouse(window_, 1);
    } else if (P && IsVNodeKindOf(P, VT_OBJECT)) {
        if (!selected(P) || IsVNodeKindOf(P, VT_SCRIPT) || ctrl || groupRelease)
            selection_.SelectUnderMouse(window_, 1);
    } else if (!P && ctrl) {
        selection_.DeselectAll(window_, 1, 1);
    }
    // The press is used up, so code running later in this event does not act on it again.
    // HandleScriptBorder tests the same bit and therefore has to run earlier.
    e.flags &= ~static_cast<std::uint32_t>(kMouseLeftPressed);
}

// Returns 1 while the border holds the mouse, which ends the dispatch. Hovering sets
// borderEdgeHovered_; a drag clears it and sets borderDrag_, so the two tell the phases apart. The
// release applies the new height and returns 0.
int CUIKSchematicView::HandleScriptBorder(VNode* node) {
    if (actions_.GetCurrentActionCode() == kScMove || !window_) return 0;
    VManager* m = window_->GetManager();
    if (!m) return 0;
    SchematicMouseEvent& e = mouseEvent_;
    const VPointF g = m->ScreenToGraph(e.current, window_);
    if (node && IsVNodeKindOf(node, VT_SCRIPT) && !borderDrag_) {
        auto* script = static_cast<VScript*>(node->GetObject());
        if (script->IsMinimized()) return 0;
        float h = script->GetHeight();
        float top = node->GetPosition().y;
        // The edge zones are 4 graph units deep and lie inside the script: with its top at 100 and
        // a height of 50, 100 to 104 is the top edge and 146 to 150 the bottom. Where they overlap
        // in a low script, the top wins.
        if (g.y >= top && g.y <= top + 4.0f) {
            borderEdgeHovered_ = 1;
            borderTopEdge_ = 1;
        } else if (g.y >= top + h - 4.0f && g.y <= top + h) {
            borderEdgeHovered_ = 1;
            borderTopEdge_ = 0;
        } else {
            if (borderEdgeHovered_) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            borderEdgeHovered_ = 0;
        }
    }
    CWnd* wnd = window_->GetWindow();
    if (!borderEdgeHovered_ && borderDrag_) {
        RECT client{0, 0, 0, 0};
        window_->GetClientRect(&client);
        // During the drag only the line moves; heights and layout change on release. The old line
        // is taken away before the next is drawn, or it would stay on screen.
        if (e.flags & kMouseLeftHeld) {
            if (wnd && windowSet_.drawer) {
                windowSet_.drawer->RestoreGhostLine(wnd, 0);
                POINT a{client.left, e.current.y}, b{client.right, e.current.y};
                windowSet_.drawer->DrawGhostLine(&a, &b, wnd, 1, 0, 1, 0);
            }
            return 1;
        }
        if (wnd && windowSet_.drawer) {
            windowSet_.drawer->RestoreGhostLine(wnd, 0);
            windowSet_.drawer->SetGhostLineSaved(0, 0);
        }
        borderDrag_ = 0;
        VNode* dragged = borderScript_;
        borderScript_ = nullptr;
        if (dragged && IsVNodeKindOf(dragged, VT_SCRIPT)) {
            auto* script = static_cast<VScript*>(dragged->GetObject());
            float sy = dragged->GetPosition().y;
            // The bottom edge sets the height as the distance from the script's top: released at
            // 180 with the top at 100, it asks for 80. The height is read back afterwards, so a
            // request that changed nothing adds no undo step.
            if (!borderTopEdge_) {
                const float before = script->GetHeight();
                script->SetHeight(g.y - sy);
                column_.RestackScripts();
                window_->Draw(nullptr, true, nullptr, false);
                // The band's height is drawn geometry the composition keeps.
                if (script->GetHeight() != before) history_.CommitEdit();
            } else {
                // Positive when the edge was pulled up. Pushing it down shrinks the script, and
                // the limit from GetContentTop is applied before rounding.
                float d = sy - g.y;
                float floorTop = -script->GetContentTop();
                if (d < floorTop) d = floorTop;
                const float u = VManager::GetUnitY();
                // Rounds to the nearest whole unit on the absolute value, so up and down behave
                // alike: for a unit of 10, 26 becomes 30 and 24 becomes 20. The sign is put back
                // on the next line.
                float units = std::trunc((std::fabs(d) + u * 0.5f) / u);
                d = std::copysign(units * u, d);
                // Room added at the top pushes the contents down by the same amount, which keeps
                // their distance to the bottom edge. Local parameters get a call of their own, and
                // the view scrolls by the same d.
                dragged->OffsetChildren(VPointF(0.0f, d));
                dragged->OffsetCompositeChildrenOfType(VPointF(0.0f, d), VT_PARAMLOCAL);
                script->AddHeight(d);
                column_.RestackScripts();
                window_->Scroll(0.0f, d, false, true, true);
                window_->Draw(nullptr, true, nullptr, false);
                if (d != 0.0f) history_.CommitEdit();
            }
        }
        ::ReleaseCapture();
        return 0;
    }
    if (!borderEdgeHovered_) return 0;
    ::SetCursor(::LoadCursor(nullptr, borderTopEdge_ ? IDC_SIZENS : IDC_SIZENS));
    if ((e.flags & kMouseLeftPressed) && DetectDrag()) {
        RECT client{0, 0, 0, 0};
        window_->GetClientRect(&client);
        if (wnd && windowSet_.drawer) {
            POINT a{client.left, e.current.y}, b{client.right, e.current.y};
            windowSet_.drawer->DrawGhostLine(&a, &b, wnd, 1, 0, 1, 0);
        }
        // Hovered off with drag on is the state the drag branch above tests for, so the next event
        // goes there.
        borderEdgeHovered_ = 0;
        borderDrag_ = 1;
        borderScript_ = node;
        CaptureMouse();
        // Only a script in the column can be resized. For anything else the line is removed and
        // the drag state undone before another event sees it.
        if (!node || !column_.Scripts().Contains(node)) {
            if (wnd && windowSet_.drawer) {
                windowSet_.drawer->RestoreGhostLine(wnd, 0);
                windowSet_.drawer->SetGhostLineSaved(0, 0);
            }
            borderDrag_ = 0;
            borderScript_ = nullptr;
        }
    }
    return 1;
}
