// The view as the message hook of its window: layout, toolbar commands,
// activation, drops, and the two questions about what lies under a point.
#include <cstdint>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "schematic/VComposite.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VObject.h"
#include "schematic/VScript.h"
#include "schematic/VSettings.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKWindow.h"

namespace {
// Takes the window's messages in HandleViewEvent and passes them to the view's layout, command,
// drop and activation methods. Toolbar commands mostly flip a value in the shared
// theSchematicSettings, bring the button in line, save and repaint. Activate and Deactivate switch
// the mouse dispatch and the running actions together with the active flag. The two questions
// about a screen point go through PickUnder and give back a node pointer or an object id as the
// message result, with 0 for no answer.
constexpr UINT kMsgOtherActivated = 1135;
constexpr UINT kMsgValueConfirmed = 1139;
constexpr UINT kMsgElementAt = 1154;
constexpr UINT kMsgObjectAt = 1231;
constexpr int kRightClickCode = -5;

bool IsElement(VNode* node) { return node && node->GetObject() && IsVNodeKindOf(node, VT_OBJECT); }
}  // namespace

LRESULT CUIKSchematicView::HandleViewEvent(CUIKView*, CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The layout comes first because the scroll ranges, the clip and the visible rect all depend
    // on the new window size; the repaint comes last.
    case WM_SIZE:
        LayoutWindow();
        UpdateScrollRanges();
        if (vectorWindow_) {
            vectorWindow_->ResetClip();
            if (VManager* m = vectorWindow_->GetManager()) m->GetVisibleRect(vectorWindow_, 0);
            vectorWindow_->SyncScrollBars();
            Repaint();
        }
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The code field of NMHDR is unsigned, so it is cast to int before it is compared with a
        // negative value.
        if (header && header->idFrom == kTbLinkDelay && static_cast<int>(header->code) == kRightClickCode)
            OnLinkDelayRightClick();
        return 0;
    }
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        // Ids from 0x1000 to 0x1FFF are the view's commands, the rest are toolbar buttons: 0x1FFF
        // goes to OnCommand, 0x2000 to OnToolbarCommand.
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
        if (LOWORD(wParam) == kTbSelection) RenameFromCaption();
        return 0;
    case kMsgElementAt:
        // wParam carries the address of the sender's POINT, so these two messages must be sent
        // within the process and not posted with a local variable.
        return AnswerElementAt(reinterpret_cast<const POINT*>(wParam));
    case kMsgObjectAt:
        return AnswerObjectAt(reinterpret_cast<const POINT*>(wParam), static_cast<int>(lParam));
    default:
        return 0;
    }
}

void CUIKSchematicView::Repaint() {
    if (vectorWindow_) vectorWindow_->Draw(nullptr, true, nullptr, false);
}

void CUIKSchematicView::SaveSettings() {
    // Written at once only when the host does not save preferences on exit.
    if (!GetHost()->IsSavePreferencesOnExit() && editor_) editor_->WriteSettings();
}

LRESULT CUIKSchematicView::OnToolbarCommand(UINT id) {
    SchematicSettings& s = theSchematicSettings;
    // With checkShowsValue false the button works the other way round: when showLinkDelay goes
    // from 1 to 0, the check becomes 1, so a pressed button means hidden.
    auto toggle = [&](int& setting, bool checkShowsValue) {
        setting = !setting;
        SetButtonCheck(id, checkShowsValue ? setting : !setting);
        SaveSettings();
        Repaint();
    };
    switch (id) {
    case kTbZoom:
        if (currentActionCode_ != kScZoom) {
            // Resets the shared mouse point, so that the new action does not begin from an older
            // position.
            theSchematicMouseEvent.current = POINT{-1, -1};
            StartAction(kScZoom, kTbZoom);
            SetButtonCheck(kTbZoom, 1);
        } else {
            SetButtonCheck(kTbZoom, 0);
            StartAction(0, 0);
        }
        break;
    case kTbResetZoom:
        SetButtonCheck(kTbResetZoom, 0);
        if (VManager* m = GetManager()) {
            m->SetOrigin(VPointF(0.0f, 0.0f), vectorWindow_);
            m->GetVisibleRect(vectorWindow_, 0);
            // The origin is read back instead of taken as (0, 0), since the manager may hold it
            // within limits; it then serves as the fixed point for the zoom to 1.
            VPointF fixed = m->GetOrigin(vectorWindow_);
            m->SetZoom(1.0f, &fixed, vectorWindow_);
            m->GetVisibleRect(vectorWindow_, 0);
        }
        Repaint();
        UpdateScrollRanges();
        SetButtonCheck(kTbResetZoom, 0);
        break;
    case kTbLink:
        if (HasCurrentAction() && currentActionCode_ == kScLink) {
            SetButtonCheck(kTbLink, 0);
            StartAction(kScScroll, 20);
            mouseDispatch_ = 1;
        } else {
            theSchematicMouseEvent.current = POINT{-1, -1};
            StartAction(kScLink, kTbLink);
            SetButtonCheck(kTbLink, 1);
        }
        break;
    case kTbGrid:
        toggle(s.showGrid, true);
        break;
    case kTbLinkDelay:
        toggle(s.showLinkDelay, false);
        break;
    case kTbTrace:
        // The button's check is taken as the wanted state. While the debugging tools are shown,
        // tracing cannot be switched off here: the button is checked again and the trace mode
        // stays.
        if (GetButtonCheck(kTbTrace)) {
            GetHost()->SetTraceMode(1);
        } else if (debuggingTools_ && debuggingTools_->IsShown()) {
            SetButtonCheck(kTbTrace, 1);
        } else {
            GetHost()->SetTraceMode(0);
        }
        break;
    case kTbFilterBox:
        if (filterBox_) {
            if (filterBox_->IsOpen())
                filterBox_->Close();
            else
                filterBox_->Open();
        }
        // Returning here, as the left part and debug cases do, skips RefreshAfterToolbarCommand at
        // the end.
        return 0;
    case kTbPriorities:
        toggle(s.showPriorities, true);
        break;
    case kTbLeftPart:
        ToggleLeftPart();
        return 0;
    case kTbControlPoints:
        toggle(s.showControlPoints, false);
        break;
    case kTbDebug:
        ToggleDebuggingTools();
        return 0;
    case kTbShowAllScripts:
        ShowAllScripts();
        SetButtonCheck(id, 0);
        break;
    case kTbHideAllScripts:
        HideAllScripts();
        SetButtonCheck(id, 0);
        break;
    case kTbHideSelectedScripts:
        HideSelectedScripts();
        SetButtonCheck(id, 0);
        break;
    case kTbHideUnselectedScripts:
        HideUnselectedScripts();
        SetButtonCheck(id, 0);
        break;
    case kTbExpandScripts:
        ExpandSelectedScripts();
        SetButtonCheck(id, 0);
        break;
    case kTbCollapseScripts:
        CollapseSelectedScripts();
        SetButtonCheck(id, 0);
        break;
    default:
        return 0;
    }
    RefreshAfterToolbarCommand();
    return 0;
}

void CUIKSchematicView::ToggleLeftPart() {
    SchematicSettings& s = theSchematicSettings;
    VManager* m = GetManager();
    if (s.showScriptLeftPart) {
        s.showScriptLeftPart = 0;
        ScriptLeftPartWidth = 0.0f;
        UpdateHorizontalScrollRange();
        SetButtonCheck(kTbLeftPart, 1);
        if (m) {
            // With the left part hidden the origin may not lie left of the column, and a view
            // standing there is scrolled to its edge. An origin already further right keeps its
            // place.
            m->SetOriginLimits(kScriptLeftColumn, 0.0f, 0.0f, 0.0f);
            VPointF origin = m->GetOrigin(vectorWindow_);
            if (origin.x < kScriptLeftColumn) {
                VPointF target(kScriptLeftColumn, origin.y);
                vectorWindow_->ScrollTo(&target, false, true);
            }
        }
    } else {
        s.showScriptLeftPart = 1;
        ScriptLeftPartWidth = kScriptLeftColumn;
        UpdateHorizontalScrollRange();
        SetButtonCheck(kTbLeftPart, 0);
        if (m) {
            m->SetOriginLimits(0.0f, 0.0f, 0.0f, 0.0f);
            VPointF origin = m->GetOrigin(vectorWindow_);
            // The exact comparison is meant: only a view resting at the limit set by hiding
            // scrolls back to 0, while one the user has scrolled further stays where it is.
            if (origin.x == kScriptLeftColumn) {
                VPointF target(0.0f, origin.y);
                vectorWindow_->ScrollTo(&target, false, true);
            }
        }
    }
    SaveSettings();
    Repaint();
    Activate();
}

void CUIKSchematicView::ToggleDebuggingTools() {
    CUIKWindow* window = GetWindow();
    if (!window || !window->GetControl(kTbDebug)) return;
    // Tracing follows the tools: hiding them turns it off and showing them turns it on, with the
    // trace button kept in step.
    if (debuggingTools_ && debuggingTools_->IsShown()) {
        SetButtonCheck(kTbDebug, 0);
        debuggingTools_->HideWindow();
        SetButtonCheck(kTbTrace, 0);
        GetHost()->SetTraceMode(0);
    } else {
        SetButtonCheck(kTbDebug, 1);
        if (debuggingTools_) debuggingTools_->ShowWindow(true);
        SetButtonCheck(kTbTrace, 1);
        GetHost()->SetTraceMode(1);
    }
}

void CUIKSchematicView::OnLinkDelayRightClick() {
    SchematicLinkDelayOptionsRunner run = GetSchematicLinkDelayOptionsRunner();
    if (!run) return;
    // The options are edited in local copies, so any result other than 1 leaves the settings and
    // the engine's iteration limit untouched.
    int delay = theSchematicSettings.defaultLinkDelay;
    int autoLoop = theSchematicSettings.autoLoopLinkDelay;
    int iterations = QzGetBehaviorMaxIteration();
    if (run(this, &delay, &autoLoop, &iterations) != 1) return;
    theSchematicSettings.defaultLinkDelay = delay;
    theSchematicSettings.autoLoopLinkDelay = autoLoop;
    QzSetBehaviorMaxIteration(iterations);
    if (editor_) editor_->WriteSettings();
}

void CUIKSchematicView::Activate() {
    // The actions are set up only on the change to active; a repeated call must not break off an
    // action in progress.
    if (!IsActive()) {
        if (vectorWindow_) vectorWindow_->SetPickedNode(nullptr);
        StartSecondAction(kScContext, 0);
        StartAction(0, 0);
        mouseDispatch_ = 1;
        // RDW_UPDATENOW has the window painted before the call returns, without waiting for the
        // next WM_PAINT.
        if (CUIKWindow* window = GetWindow())
            if (CWnd* wnd = window->GetWnd())
                if (wnd->GetSafeHwnd()) wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    SetActive(1);
}

void CUIKSchematicView::Deactivate() {
    // The picked node is dropped even when the view is already inactive; the rest runs only on a
    // real change.
    if (vectorWindow_) vectorWindow_->SetPickedNode(nullptr);
    if (!IsActive()) return;
    SetActive(0);
    StartAction(0, 0);
    StartSecondAction(0, 0);
    mouseDispatch_ = 0;
    ResetSelection();
}

VNode* CUIKSchematicView::PickUnder(const POINT& screen) {
    if (!vectorWindow_ || !vectorWindow_->GetWindow()) return nullptr;
    VManager* m = vectorWindow_->GetManager();
    if (!m) return nullptr;
    // The visible rect is brought up to date before the pick, which needs the current view to
    // place the point.
    m->GetVisibleRect(vectorWindow_, 0);
    // ScreenToClient overwrites its argument, so the caller's point is copied.
    POINT p = screen;
    vectorWindow_->GetWindow()->ScreenToClient(&p);
    return m->PickObject(&scripts_, p.x, p.y, nullptr, vectorWindow_, 1, 1, -1);
}

LRESULT CUIKSchematicView::AnswerElementAt(const POINT* screen) {
    if (!screen || !vectorWindow_ || !vectorWindow_->GetManager()) return 0;
    VNode* node = PickUnder(*screen);
    if (!IsElement(node)) return 0;
    // A composite gives way to its active child only when that child is a pin, a parameter or a
    // behavior input or output; with any other child the composite itself is the answer.
    if (IsVNodeKindOf(node, VT_COMPOSITE)) {
        VNode* child = static_cast<VComposite*>(node->GetObject())->GetActiveChild();
        if (child && (IsVNodeKindOf(child, VT_PARAMPIN) || IsVNodeKindOf(child, VT_PARAMLOCAL) ||
                      IsVNodeKindOf(child, VT_PARAM) || IsVNodeKindOf(child, VT_BEHAVIORIO)))
            return reinterpret_cast<LRESULT>(child);
    }
    return reinterpret_cast<LRESULT>(node);
}

LRESULT CUIKSchematicView::AnswerObjectAt(const POINT* screen, int classId) {
    if (!screen || !vectorWindow_ || !vectorWindow_->GetManager()) return 0;
    VNode* node = PickUnder(*screen);
    if (!IsElement(node)) return 0;
    // Candidates are tried from the innermost outwards: active child, picked node, script, then
    // the script's owner. If the behavior class is asked for over a parameter pin of a behavior,
    // the pin's parameter fails the test and the behavior node's own object answers. A null
    // candidate fails as well, which moves the search on.
    auto ofClass = [classId](QzObject* o) { return o && QzIsChildClassOf(o->GetClassID(), classId); };
    QzObject* candidate = nullptr;
    if (IsVNodeKindOf(node, VT_COMPOSITE)) {
        VNode* child = static_cast<VComposite*>(node->GetObject())->GetActiveChild();
        if (IsElement(child)) candidate = child->GetObject()->GetQzObject();
    }
    if (!ofClass(candidate)) candidate = node->GetObject()->GetQzObject();
    VNode* top = node->GetTopParent(0);
    bool topIsScript = top && IsVNodeKindOf(top, VT_SCRIPT);
    if (!ofClass(candidate) && topIsScript) candidate = top->GetObject()->GetQzObject();
    // The last step reads the script's object as a behavior and offers its owner, so a point
    // anywhere in a script can answer for the object that carries it.
    if (!ofClass(candidate) && topIsScript) {
        auto* behavior = static_cast<QzBehavior*>(top->GetObject()->GetQzObject());
        candidate = behavior ? behavior->GetOwner() : nullptr;
    }
    return ofClass(candidate) ? static_cast<LRESULT>(candidate->GetID()) : 0;
}
