// The view as the message hook of its window, and what it shows beside the
// graphs.
//
// Sections:
//   messages      layout, toolbar commands, activation, drops, and the two
//                 questions about what lies under a point
//   settings      the "Schematic" settings applied to the caption column,
//                 the origin limits and the toggles; what follows every
//                 top-bar command; the scene caption; and the entry points
//                 the debugging tools and the keyboard use
//   scroll bars   computed from the column after every change of layout,
//                 zoom or origin; and what the view shows of the last engine
//                 step: the trace of the behaviors and links that ran, and
//                 the value boxes that follow the engine's parameters
#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VObject.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKWindow.h"
#include "SchematicEditorCommon.h"

// ---------------------------------------------------------------- messages

namespace {
constexpr UINT kMsgOtherActivated = 1135;
constexpr UINT kMsgValueConfirmed = 1139;
// Both questions carry a pointer to a screen POINT in wParam, which is read while the message is
// being handled, so the sender's point must stay alive until the answer comes back. Zero means
// nothing suitable lies there.
constexpr UINT kMsgElementAt = 1154;
constexpr UINT kMsgObjectAt = 1231;
constexpr int kRightClickCode = -5;

// The null test comes first, so callers may pass the result of a pick or of GetActiveChild
// straight in. A node without an object does not count as an element, which lets callers use
// GetObject() unchecked afterwards.
bool IsElement(VNode* node) { return node && node->GetObject() && IsVNodeKindOf(node, VT_OBJECT); }
}  // namespace

// Messages handled here and messages not known here mostly return 0; the two point questions are
// the ones that return a meaningful value. The view and window arguments are not used.
LRESULT CUIKSchematicView::HandleViewEvent(CUIKView*, CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // The layout is done before the ranges and scroll bars are computed, because these depend
        // on the new size. Without a graph window the layout and the column ranges are still
        // brought up to date.
        LayoutWindow();
        column_.UpdateScrollRanges();
        if (window_) {
            window_->ResetClip();
            if (VManager* m = window_->GetManager()) m->GetVisibleRect(window_, 0);
            window_->SyncScrollBars();
            Repaint();
        }
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // NMHDR declares its code as unsigned, so it is cast to int before the comparison with the
        // negative constant.
        if (header && header->idFrom == kTbLinkDelay && static_cast<int>(header->code) == kRightClickCode)
            OnLinkDelayRightClick();
        return 0;
    }
    case WM_COMMAND: {
        // The high word of wParam holds the notification code and is cut off. Ids from 0x1000 to
        // 0x1FFF go to OnCommand, the rest to the toolbar: 0x1001 is a command, 0x2000 is looked
        // up among the buttons and ignored if it matches none.
        UINT id = LOWORD(wParam);
        if (id >= 0x1000 && id <= 0x1FFF) {
            OnCommand(id);
            return 0;
        }
        return OnToolbarCommand(id);
    }
    case kVectorDragEnded:
        OnDrop(LOWORD(wParam));
        return 0;
    case kVectorFocusTaken:
        Activate();
        return 0;
    case kMsgOtherActivated:
        Deactivate();
        return 0;
    case kMsgValueConfirmed:
        // Of the confirmed values, the one from the selection field has an effect here: its text
        // becomes the new name of the selection.
        if (LOWORD(wParam) == kTbSelection) selection_.RenameFromCaption(window_);
        return 0;
    case kMsgElementAt:
        return AnswerElementAt(reinterpret_cast<const POINT*>(wParam));
    case kMsgObjectAt:
        return AnswerObjectAt(reinterpret_cast<const POINT*>(wParam), static_cast<int>(lParam));
    default:
        return 0;
    }
}

void CUIKSchematicView::Repaint() {
    if (window_) window_->Draw(nullptr, true, nullptr, false);
}

// Writes at once unless the host saves the preferences on exit, in which case the changed values
// just stay in theSchematicSettings.
void CUIKSchematicView::SaveSettings() {
    if (!GetHost()->IsSavePreferencesOnExit() && editor_) editor_->WriteSettings();
}

// Puts the origin and the zoom back in one go. The origin goes first, because the zoom is then
// applied about the point the origin ended up at.
void CUIKSchematicView::ResetZoom() {
    toolbar_.SetButtonCheck(kTbResetZoom, 0);
    if (VManager* m = GetManager()) {
        m->SetOrigin(VPointF(0.0f, 0.0f), window_);
        m->GetVisibleRect(window_, 0);
        // The origin is read back and not taken to be (0, 0), since origin limits apply while the
        // left part of the scripts is hidden.
        VPointF fixed = m->GetOrigin(window_);
        m->SetZoom(1.0f, &fixed, window_);
        m->GetVisibleRect(window_, 0);
    }
    Repaint();
    column_.UpdateScrollRanges();
    toolbar_.SetButtonCheck(kTbResetZoom, 0);
}

// Commands that end in break go on to RefreshAfterToolbarCommand, which activates the view and
// gives its graph window the focus. The filter box and the debugging tools return early, so the
// focus is not pulled away from the panel they have just opened. Unknown ids return early too.
LRESULT CUIKSchematicView::OnToolbarCommand(UINT id) {
    SchematicSettings& s = theSchematicSettings;
    // Flips a setting held as an int and makes the button follow it. Some buttons are checked
    // while their feature is hidden, hence checkShowsValue: showLinkDelay going from 1 to 0 leaves
    // its button checked, while showGrid going from 1 to 0 leaves its button unchecked.
    auto toggle = [&](int& setting, bool checkShowsValue) {
        setting = !setting;
        toolbar_.SetButtonCheck(id, checkShowsValue ? setting : !setting);
        SaveSettings();
        Repaint();
    };
    switch (id) {
    case kTbZoom:
        if (actions_.GetCurrentActionCode() != kScZoom) {
            // The last mouse position is thrown away, so the new action does not start from a
            // point left by the previous one.
            mouseEvent_.current = POINT{-1, -1};
            actions_.SetPrimaryAction(kScZoom, kTbZoom);
            toolbar_.SetButtonCheck(kTbZoom, 1);
        } else {
            toolbar_.SetButtonCheck(kTbZoom, 0);
            actions_.SetPrimaryAction(0, 0);
        }
        break;
    case kTbResetZoom:
        ResetZoom();
        break;
    case kTbLink:
        // A second press while linking ends it, and the primary action falls back to scrolling
        // with mouse handling turned on.
        if (actions_.HasCurrentAction() && actions_.GetCurrentActionCode() == kScLink) {
            toolbar_.SetButtonCheck(kTbLink, 0);
            actions_.SetPrimaryAction(kScScroll, 20);
            actions_.SetMouseDispatch(1);
        } else {
            mouseEvent_.current = POINT{-1, -1};
            actions_.SetPrimaryAction(kScLink, kTbLink);
            toolbar_.SetButtonCheck(kTbLink, 1);
        }
        break;
    case kTbGrid:
        toggle(s.showGrid, true);
        break;
    case kTbLinkDelay:
        toggle(s.showLinkDelay, false);
        break;
    case kTbTrace:
        // The button's check state, as the toolbar now holds it, decides the direction. Tracing
        // cannot be turned off here while the debugging tools are shown: the button is checked
        // again and the host's trace mode is left as it is.
        if (GetSchematicButtonCheck(GetWindow(), kTbTrace)) {
            GetHost()->SetTraceMode(1);
        } else if (panels_.debuggingTools && panels_.debuggingTools->IsShown()) {
            toolbar_.SetButtonCheck(kTbTrace, 1);
        } else {
            GetHost()->SetTraceMode(0);
        }
        break;
    case kTbFilterBox:
        if (panels_.filterBox) {
            if (panels_.filterBox->IsOpen())
                panels_.filterBox->Close();
            else
                panels_.filterBox->Open();
        }
        return 0;
    case kTbPriorities:
        toggle(s.showPriorities, true);
        break;
    case kTbLeftPart:
        ToggleLeftPart();
        break;
    case kTbControlPoints:
        toggle(s.showControlPoints, false);
        break;
    case kTbDebug:
        ToggleDebuggingTools();
        return 0;
    case kTbShowAllScripts:
    case kTbHideAllScripts:
    case kTbHideSelectedScripts:
    case kTbHideUnselectedScripts:
    case kTbExpandScripts:
    case kTbCollapseScripts:
        OnScriptsButton(id);
        break;
    case kTbIsolate:
        ToggleIsolation();
        Repaint();
        break;
    default:
        return 0;
    }
    RefreshAfterToolbarCommand();
    return 0;
}

// The six script buttons act at once and spring back.
void CUIKSchematicView::OnScriptsButton(UINT id) {
    // These actions change the column through the current graph window. The default case is the
    // collapse button, so an id added to the caller's list without a case here would collapse the
    // selected scripts.
    switch (id) {
    case kTbShowAllScripts:
        column_.ShowAllScripts(window_);
        break;
    case kTbHideAllScripts:
        column_.HideAllScripts(window_);
        break;
    case kTbHideSelectedScripts:
        column_.HideSelectedScripts(window_);
        break;
    case kTbHideUnselectedScripts:
        column_.HideUnselectedScripts(window_);
        break;
    case kTbExpandScripts:
        column_.ExpandSelectedScripts(window_);
        break;
    default:
        column_.CollapseSelectedScripts(window_);
        break;
    }
    toolbar_.SetButtonCheck(id, 0);
}

// Works as a switch: any isolated node is released first, whatever is selected now. A new
// isolation therefore takes a second press.
void CUIKSchematicView::ToggleIsolation() {
    if (isolation_.IsolatedNode()) {
        isolation_.Isolate(nullptr);
        return;
    }
    // The first selected behavior, or the behavior of a selected part of one.
    VNode* chosen = nullptr;
    for (int i = 0; i < selection_.GetSelectionCount() && !chosen; ++i) {
        VNode* n = selection_.GetSelectedElement(i);
        while (n && !IsVNodeKindOf(n, VT_BEHAVIOR) && !IsVNodeKindOf(n, VT_SCRIPT)) n = n->GetParent();
        // The climb also stops at a script, so a selected script, or a part lying directly in one,
        // chooses nothing and the next selected element is tried. If none qualifies, Isolate
        // receives null.
        if (IsVNodeKindOf(n, VT_BEHAVIOR)) chosen = n;
    }
    isolation_.Isolate(chosen);
}

// Hiding the left part sets its width to zero and moves the left limit of the origin to
// kScriptLeftColumn; showing it reverses both. ApplySettings brings a view into the same state
// from the stored setting, so a change to one usually needs the other.
void CUIKSchematicView::ToggleLeftPart() {
    SchematicSettings& s = theSchematicSettings;
    VManager* m = GetManager();
    if (s.showScriptLeftPart) {
        s.showScriptLeftPart = 0;
        ScriptLeftPartWidth = 0.0f;
        column_.UpdateHorizontalScrollRange();
        toolbar_.SetButtonCheck(kTbLeftPart, 1);
        if (m) {
            m->SetOriginLimits(kScriptLeftColumn, 0.0f, 0.0f, 0.0f);
            VPointF origin = m->GetOrigin(window_);
            // An origin inside the strip that has just been hidden is moved to its right edge: x =
            // 0 becomes kScriptLeftColumn, while a view scrolled further right stays where it is.
            // The vertical position is kept.
            if (origin.x < kScriptLeftColumn) {
                VPointF target(kScriptLeftColumn, origin.y);
                window_->ScrollTo(&target, false, true);
            }
        }
    } else {
        s.showScriptLeftPart = 1;
        ScriptLeftPartWidth = kScriptLeftColumn;
        column_.UpdateHorizontalScrollRange();
        toolbar_.SetButtonCheck(kTbLeftPart, 0);
        if (m) {
            m->SetOriginLimits(0.0f, 0.0f, 0.0f, 0.0f);
            VPointF origin = m->GetOrigin(window_);
            // The view moves left to uncover the strip if it stood exactly at the old limit. Any
            // other horizontal position was chosen by scrolling and is kept.
            if (origin.x == kScriptLeftColumn) {
                VPointF target(0.0f, origin.y);
                window_->ScrollTo(&target, false, true);
            }
        }
    }
    SaveSettings();
    Repaint();
}

// Trace mode follows the panel: hiding the tools ends tracing, showing them starts it, and the
// trace button is set to match. Without the debug button in the window nothing happens.
void CUIKSchematicView::ToggleDebuggingTools() {
    CUIKWindow* window = GetWindow();
    if (!window || !window->GetControl(kTbDebug)) return;
    if (panels_.debuggingTools && panels_.debuggingTools->IsShown()) {
        toolbar_.SetButtonCheck(kTbDebug, 0);
        panels_.debuggingTools->HideWindow();
        toolbar_.SetButtonCheck(kTbTrace, 0);
        GetHost()->SetTraceMode(0);
    } else {
        toolbar_.SetButtonCheck(kTbDebug, 1);
        if (panels_.debuggingTools) panels_.debuggingTools->ShowWindow(true);
        toolbar_.SetButtonCheck(kTbTrace, 1);
        GetHost()->SetTraceMode(1);
    }
}

void CUIKSchematicView::OnLinkDelayRightClick() {
    SchematicLinkDelayOptionsRunner run = GetSchematicLinkDelayOptionsRunner();
    if (!run) return;
    // The options are edited in local copies, so any result other than 1 leaves the settings and
    // the engine untouched. The iteration limit belongs to the engine and is read from and written
    // to it directly.
    int delay = theSchematicSettings.defaultLinkDelay;
    int autoLoop = theSchematicSettings.autoLoopLinkDelay;
    int iterations = QzGetBehaviorMaxIteration();
    CUIKWindow* frame = GetWindow();
    if (run(frame ? frame->GetWnd() : nullptr, &delay, &autoLoop, &iterations) != 1) return;
    theSchematicSettings.defaultLinkDelay = delay;
    theSchematicSettings.autoLoopLinkDelay = autoLoop;
    QzSetBehaviorMaxIteration(iterations);
    // Written straight away, without the save-on-exit test that SaveSettings makes.
    if (editor_) editor_->WriteSettings();
}

// The resting state of the mouse: no picked node, the context action on the secondary button, no
// primary action, and dispatch on. It cancels a zoom or link action in progress, so callers first
// test whether the view really was inactive or had its mouse off.
void CUIKSchematicView::ResetMouseActions() {
    if (window_) window_->SetPickedNode(nullptr);
    actions_.SetSecondaryAction(kScContext, 0);
    actions_.SetPrimaryAction(0, 0);
    actions_.SetMouseDispatch(1);
}

void CUIKSchematicView::Activate() {
    // The tab bar marks the view it shows active without activating it: a
    // view deactivated meanwhile has its mouse off though it reads active.
    if (!IsActive() || !actions_.IsMouseDispatchOn()) {
        ResetMouseActions();
        if (CUIKWindow* window = GetWindow())
            if (CWnd* wnd = window->GetWnd())
                if (wnd->GetSafeHwnd()) wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Set after the test above, which reads the active state; set earlier, it would hide that the
    // view had been inactive.
    SetActive(1);
}

void CUIKSchematicView::Deactivate() {
    // The picked node is dropped even if the view is already inactive. The rest runs once per
    // deactivation, so a repeated message does not reset the selection again.
    if (window_) window_->SetPickedNode(nullptr);
    if (!IsActive()) return;
    SetActive(0);
    actions_.SetPrimaryAction(0, 0);
    actions_.SetSecondaryAction(0, 0);
    // With dispatch off, a later Activate or toolbar command can tell that the mouse needs
    // restoring, even if the view has been marked active in between.
    actions_.SetMouseDispatch(0);
    selection_.ResetSelection(window_);
}

// Finds the node of the script column under a screen point. It gives null without a window or a
// manager, and the caller must still check what kind of node came back.
VNode* CUIKSchematicView::PickUnder(const POINT& screen) {
    if (!window_ || !window_->GetWindow()) return nullptr;
    VManager* m = window_->GetManager();
    if (!m) return nullptr;
    m->GetVisibleRect(window_, 0);
    // ScreenToClient overwrites its argument, so the conversion works on a copy of the caller's
    // point.
    POINT p = screen;
    window_->GetWindow()->ScreenToClient(&p);
    return m->PickObject(&column_.Scripts(), p.x, p.y, nullptr, window_, 1, 1, -1);
}

LRESULT CUIKSchematicView::AnswerElementAt(const POINT* screen) {
    if (!screen || !window_ || !window_->GetManager()) return 0;
    VNode* node = PickUnder(*screen);
    if (!IsElement(node)) return 0;
    // For a composite the more precise answer is its active child, provided that child is a pin or
    // a parameter. Any other child is passed over and the composite itself is returned.
    if (IsVNodeKindOf(node, VT_COMPOSITE)) {
        VNode* child = static_cast<VComposite*>(node->GetObject())->GetActiveChild();
        if (child && (child->IsPin() || IsVNodeKindOf(child, VT_PARAMLOCAL) || IsVNodeKindOf(child, VT_PARAM)))
            return reinterpret_cast<LRESULT>(child);
    }
    // The answer is a plain VNode pointer packed into the result. The receiver has to cast it back
    // and does not come to own it.
    return reinterpret_cast<LRESULT>(node);
}

// Searches from the inside outwards for an engine object of the class asked for or of a class
// derived from it, and answers with its id. The order is the active child, the node itself, the
// behavior of its script, and the owner of that behavior.
LRESULT CUIKSchematicView::AnswerObjectAt(const POINT* screen, int classId) {
    if (!screen || !window_ || !window_->GetManager()) return 0;
    VNode* node = PickUnder(*screen);
    if (!IsElement(node)) return 0;
    auto ofClass = [classId](QzObject* o) { return o && QzIsChildClassOf(o->GetClassID(), classId); };
    QzObject* candidate = nullptr;
    if (IsVNodeKindOf(node, VT_COMPOSITE)) {
        VNode* child = static_cast<VComposite*>(node->GetObject())->GetActiveChild();
        if (IsElement(child)) candidate = child->GetObject()->GetQzObject();
    }
    // Each step replaces the candidate if the one before it was null or of the wrong class, so the
    // innermost match wins.
    if (!ofClass(candidate)) candidate = node->GetObject()->GetQzObject();
    VNode* top = node->GetTopParent(0);
    bool topIsScript = top && IsVNodeKindOf(top, VT_SCRIPT);
    if (!ofClass(candidate) && topIsScript) candidate = top->GetObject()->GetQzObject();
    // Asked for the class of a script's owner over a behavior in its graph, the node and the
    // script's behavior both fail the test, and the owner's id is returned here.
    if (!ofClass(candidate) && topIsScript) {
        auto* behavior = static_cast<QzBehavior*>(top->GetObject()->GetQzObject());
        candidate = behavior ? behavior->GetOwner() : nullptr;
    }
    // The last candidate may still be of the wrong class, so it is tested once more; a mismatch
    // gives 0 and not the id of an unsuitable object.
    return ofClass(candidate) ? static_cast<LRESULT>(candidate->GetID()) : 0;
}

// ---------------------------------------------------------------- settings

int CUIKSchematicView::ApplySettings() {
    if (!editor_) return -1;
    const SchematicSettings& s = theSchematicSettings;
    VManager* m = window_ ? window_->GetManager() : nullptr;
    if (s.showScriptLeftPart) {
        ScriptLeftPartWidth = kScriptLeftColumn;
        toolbar_.SetButtonCheck(kTbLeftPart, 0);
        if (m) {
            m->SetOriginLimits(0.0f, 0.0f, 0.0f, 0.0f);
            column_.UpdateHorizontalScrollRange();
            VPointF origin = m->GetOrigin(window_);
            if (origin.x == kScriptLeftColumn) {
                VPointF to(0.0f, origin.y);
                window_->ScrollTo(&to, false, true);
            }
        }
    } else {
        ScriptLeftPartWidth = 0.0f;
        toolbar_.SetButtonCheck(kTbLeftPart, 1);
        if (m) {
            m->SetOriginLimits(kScriptLeftColumn, 0.0f, kScriptLeftColumn, 0.0f);
            column_.UpdateHorizontalScrollRange();
            VPointF origin = m->GetOrigin(window_);
            if (origin.x < kScriptLeftColumn) {
                VPointF to(kScriptLeftColumn, origin.y);
                window_->ScrollTo(&to, false, true);
            }
        }
    }
    // These two buttons are checked while their feature is hidden, matching the false passed to
    // toggle in OnToolbarCommand. The grid button below is checked while the grid shows.
    toolbar_.SetButtonCheck(kTbControlPoints, s.showControlPoints ? 0 : 1);
    toolbar_.SetButtonCheck(kTbLinkDelay, s.showLinkDelay ? 0 : 1);
    // Checked means the priorities are shown, as the toggle leaves it.
    toolbar_.SetButtonCheck(kTbPriorities, s.showPriorities ? 1 : 0);
    toolbar_.SetButtonCheck(kTbGrid, s.showGrid ? 1 : 0);
    return 0;
}

void CUIKSchematicView::RefreshAfterToolbarCommand() {
    // The first command after the view was made or left resets the mouse
    // actions and drops the shortcuts whose parameters went meanwhile. The
    // mouse is handled again too, as after any activation: the focus given
    // below finds the view active and would not turn it back on.
    if (!IsActive() || !actions_.IsMouseDispatchOn()) {
        ResetMouseActions();
        if (shortcuts_.PurgeShortcuts(window_) && window_ && window_->GetMode() == 1)
            window_->Draw(nullptr, true, nullptr, false);
    }
    // The view is marked active before the focus is given. The focus message leads to Activate,
    // which would otherwise find an inactive view and reset the mouse actions again.
    SetActive(1);
    if (window_) window_->SetFocus();
}

int CUIKSchematicView::UpdateTitle() {
    UpdateSceneCaption();
    return 0;
}

void CUIKSchematicView::UpdateSceneCaption() {
    QzScene* scene = QzGetCurrentScene();
    QzLevel* level = QzGetCurrentLevel();
    if (!scene || !level) return;
    // The level's own scene is shown under the level's name, any other scene under its own. A null
    // name leaves the caption as it was, but the scripts below are restacked all the same.
    const char* name = scene == level->GetLevelScene() ? level->GetName() : scene->GetName();
    if (CUIKWindow* window = GetWindow(); window && name) {
        if (CUIKGraphicItem* item = window->GetGraphicItem(static_cast<UINT>(kTbContext))) {
            item->SetText(name);
            window->DrawGraphicItems();
        }
    }
    column_.RestackScripts(nullptr);
    if (window_ && window_->GetMode() == 1) window_->Draw(nullptr, true, nullptr, false);
}

int CUIKSchematicView::AfterClear() {
    ResetFilterBox();
    return 0;
}

void CUIKSchematicView::ResetFilterBox() {
    if (panels_.filterBox) panels_.filterBox->Clear();
}

void CUIKSchematicView::RevealNode(VNode* node, int flag) {
    if (window_ && node) window_->ShowNode(node, flag != 0);
}

// Releases the button and returns the focus to the graph. Neither the panel nor trace mode is
// touched, unlike in ToggleDebuggingTools.
void CUIKSchematicView::ReleaseDebugToolsButton() {
    if (window_) window_->SetFocus();
    toolbar_.SetButtonCheck(kTbDebug, 0);
    if (CUIKWindow* window = GetWindow()) window->DrawGraphicItems();
    if (window_) window_->SetFocus();
}

int CUIKSchematicView::ApplyPreferences() {
    ApplyScrollbarSettings();
    return 0;
}

void CUIKSchematicView::ApplyScrollbarSettings() {
    QzBehavior* first = nullptr;
    // The search stops at the first script that has an engine behavior. Entries without a script
    // are passed over, and an empty column hands null to RestackScripts.
    for (int i = 0; i < column_.Scripts().GetCount() && !first; ++i)
        if (VScript* s = ScriptOf(static_cast<VNode*>(column_.Scripts().GetAt(i)))) first = s->GetQzBehavior();
    column_.RestackScripts(first);
    for (int i = 0; i < windowSet_.windows.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(windowSet_.windows.GetAt(i));
        if (v && v->GetMode() == 1) v->ShowScrollBars();
    }
    column_.UpdateScrollRanges();
}

// ---------------------------------------------------------------- value boxes and trace

int CUIKSchematicView::RefreshValueBoxes(int redraw) {
    if (!window_) return 0;
    VManager* m = window_->GetManager();
    bool any = false;
    for (int i = 0; m && i < column_.Scripts().GetCount(); ++i) {
        auto* node = static_cast<VNode*>(column_.Scripts().GetAt(i));
        VScript* s = ScriptOf(node);
        if (!s || !m->IsObjectVisible(node, window_) || s->IsMinimized()) continue;
        // Each script is refreshed even after a change has been found, so the loop must not stop
        // at the first one.
        if (s->RefreshValueBoxes(nullptr)) any = true;
    }
    if (redraw) {
        window_->Draw(nullptr, true, nullptr, false);
        return 0;
    }
    return any ? 1 : 0;
}

int CUIKSchematicView::RefreshActiveState() {
    ClearTraceMarks();
    return 0;
}

void CUIKSchematicView::ClearTraceMarks() {
    for (int i = 0; i < tracedNodeIds_.GetCount(); ++i) {
        // The marks are kept as node ids and looked up again here. A lookup that finds no node, or
        // a node without an object, is skipped.
        VNode* node = SchematicSelection::NodeOfId(tracedNodeIds_.ElementAt(i));
        if (!node || !node->GetObject()) continue;
        node->GetObject()->SetSelected(false);
        if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(node->GetObject())->ClearSelectionMark();
    }
    tracedNodeIds_.Clear(0);
    if (CUIKVectorWindow* w = windowSet_.FindWindowByMode(1)) w->Draw(nullptr, true, nullptr, false);
    // The trace button is set from the host, which holds the real trace mode.
    toolbar_.SetButtonCheck(kTbTrace, GetHost()->IsTraceMode() ? 1 : 0);
}

// In trace mode UpdateTraceDisplay checks the breakpoints itself, so returning after it keeps them
// from being checked twice in one frame.
int CUIKSchematicView::OnFrame() {
    if (GetHost()->IsTraceMode()) {
        UpdateTraceDisplay();
        return 0;
    }
    // Outside trace mode only the breakpoints are looked at.
    if (panels_.debuggingTools && panels_.debuggingTools->CheckBreakpointsReached() &&
        !panels_.debuggingTools->IsShown()) {
        toolbar_.SetButtonCheck(kTbDebug, 1);
        panels_.debuggingTools->ShowWindow(false);
    }
    return 0;
}

// Works in two passes: the nodes marked in the previous step are committed and deselected, then
// the drawn nodes are walked and those the engine ran are marked. tracedNodeIds_ links one call to
// the next, so each behavior or link selected here must also be appended to it.
void CUIKSchematicView::UpdateTraceDisplay() {
    if (!window_ || window_->GetMode() == 0) return;
    VManager* m = window_->GetManager();
    if (!m) return;
    // The previous step's marks.
    for (int i = 0; i < tracedNodeIds_.GetCount(); ++i) {
        VNode* node = SchematicSelection::NodeOfId(tracedNodeIds_.ElementAt(i));
        if (!node || !node->GetObject()) continue;
        if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(node->GetObject())->CommitSelectionMark();
        else if (IsVNodeKindOf(node, VT_LINK))
            static_cast<VLink*>(node->GetObject())->CommitSelectionMark();
        node->GetObject()->SetSelected(false);
    }
    // Emptied before the new marks are collected; otherwise old ids would pile up from step to
    // step.
    tracedNodeIds_.Clear(0);

    auto ran = [](QzBehavior* b) { return b && (b->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME); };
    // The nodes the last paint would draw, in drawing order.
    m->GetVisibleRect(window_, 0);
    // In mode 1 the window shows the script column; in other modes the manager's own element list
    // supplies the roots.
    CUIKList* roots = window_->GetMode() == 1 ? &column_.Scripts() : m->GetElementList(0);
    m->BuildDrawingOrder(roots, m->GetZoom(window_), m->GetVisibleArea(window_), -1);
    VirtualArray& order = m->Drawing().GetDrawingOrder();
    CUIKList work;
    // A node reached twice (as a root and as a child) is traced once.
    std::unordered_set<VNode*> seen;
    for (int i = 0; i < order.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(order.ElementAt(i));
        if (!node || !node->GetObject() || !seen.insert(node).second) continue;
        if (IsVNodeKindOf(node, VT_SCRIPT)) {
            auto* s = static_cast<VScript*>(node->GetObject());
            // The flag is cleared for each drawn script and set again below if its value boxes
            // report a change in this step.
            s->SetFlag4(false);
            if (!s->IsMinimized() && ran(s->GetQzBehavior())) {
                // Links are gathered from graphs that ran and are not minimized. For a script or
                // behavior that did not run, work stays empty and the loop over the links does
                // nothing.
                s->GetGraphLinks(&work, 0);
                if (s->RefreshValueBoxes(nullptr)) s->SetFlag4(true);
            }
        } else if (IsVNodeKindOf(node, VT_BEHAVIOR)) {
            auto* b = static_cast<VBehavior*>(node->GetObject());
            bool rebuilt = false;
            if (ran(b->GetQzBehavior())) {
                tracedNodeIds_.Append(UIKWord(node->GetID()));
                b->SetSelected(true);
                if (!b->IsMinimized()) {
                    rebuilt = b->RefreshValueBoxes(nullptr);
                    b->GetGraphLinks(&work, 0);
                }
            }
            // Called for behaviors that did not run as well, so that one which ran in the last
            // step and has now stopped gets its mark updated too.
            b->UpdateSelectionMark();
            if (rebuilt) b->SetFlag4(true);
        }
        for (work.Rewind(); !work.IsAtEnd(); work.Next()) {
            auto* ln = static_cast<VNode*>(work.GetCurrent());
            auto* link = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
            if (!link) continue;
            // Links of any other type get no engine link here and are never selected, yet their
            // mark is updated with the rest.
            QzBehaviorLink* engineLink = link->GetLinkType() == VLINK_IO ? link->GetQzLink() : nullptr;
            if (engineLink && (engineLink->GetFlags() & QZLINK_FIRED)) {
                tracedNodeIds_.Append(UIKWord(ln->GetID()));
                link->SetSelected(true);
            }
            link->UpdateSelectionMark();
        }
        // Emptied after each node, or the links of one graph would be handled and recorded again
        // with the next.
        work.RemoveAll();
    }
    // With redrawOnBreakpoint_ set, the marks still change at each step, but this method paints
    // them when a breakpoint has been reached. Otherwise it paints once per call, before the
    // breakpoints are checked.
    if (!redrawOnBreakpoint_) window_->Draw(nullptr, true, nullptr, false);
    if (panels_.debuggingTools && panels_.debuggingTools->CheckBreakpointsReached()) {
        if (redrawOnBreakpoint_) window_->Draw(nullptr, true, nullptr, false);
        if (!panels_.debuggingTools->IsShown()) {
            toolbar_.SetButtonCheck(kTbDebug, 1);
            panels_.debuggingTools->ShowWindow(false);
        }
    }
}
