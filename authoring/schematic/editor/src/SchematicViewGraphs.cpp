// The view's scripts and graphs: adding the scripts of objects, stacking
// them one under the other, the scroll ranges from the graph's extent, the
// per-type deletion of an element, the notification targets the editor
// calls, and the commands and keys that start the view's actions.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "app/GlobalHelpers.h"
#include "app/UIKApp.h"
#include "schematic/VBehavior.h"
#include "schematic/VComposite.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VScript.h"
#include "schematic/VSettings.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKWindow.h"

namespace {

bool IsScriptBehavior(QzObject* o) {
    return o && QzIsChildClassOf(o->GetClassID(), QZCID_BEHAVIOR) &&
           static_cast<QzBehavior*>(o)->GetType() == QZBEHAVIOR_TYPE_SCRIPT;
}

QzBehavior* BehaviorOfNode(VNode* node) {
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) return nullptr;
    return static_cast<VBehaviorContainer*>(node->GetObject())->GetQzBehavior();
}

constexpr int kViewStateChunkId = 0x125;

}  // namespace

// ---------------------------------------------------------------- scripts

VNode* CUIKSchematicView::AddScript(QzBehavior* script, int) {
    VManager* m = GetManager();
    if (!script || !m || !vectorWindow_) return nullptr;
    VNode* node = GetNodeFromQzObject(script);
    if (node && scripts_.Contains(node)) return node;
    if (!node && script->GetInterfaceChunk()) {
        m->ResetVersionPrompt();
        VNode* top = nullptr;
        if (m->LoadBehaviorGeometry(0, 0, script->GetID(), &top) == 0 && top) {
            node = top;
            m->CheckLoadedBehaviors();
            m->PostLoadShortcuts(&shortcutRegistry_);
        }
    }
    if (!node) {
        node = m->CreateObjectInGraph(VT_SCRIPT, vectorWindow_);
        if (!node) return nullptr;
        auto* element = static_cast<VScript*>(node->GetObject());
        element->SetQzObject(script);
        SetNodeForQzObject(script, node);
        element->RebuildFromQzBehavior();
    }
    if (IsVNodeKindOf(node, VT_SCRIPT)) {
        scripts_.AddUnique(node);
        if (!suspendRefresh_) RestackScripts();
    }
    return node;
}

void CUIKSchematicView::RestackScripts() {
    float y = 0.0f;
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        if (!node->IsVisible()) continue;
        node->SetPosition(VPointF(0.0f, y));
        y += static_cast<VScript*>(node->GetObject())->GetHeight();
    }
    UpdateScrollRanges();
}

void CUIKSchematicView::UpdateHorizontalScrollRange() {
    if (!vectorWindow_ || !vectorWindow_->GetWindow() || !vectorWindow_->GetManager()) return;
    CUIKWinVectorWnd* wnd = vectorWindow_->GetWindow();
    VManager* m = vectorWindow_->GetManager();
    float widest = 0.0f;
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        if (!node->IsVisible()) continue;
        widest = std::max(widest, static_cast<VScript*>(node->GetObject())->ComputeContentWidth(node));
    }
    RECT c = vectorWindow_->GetClientRect();
    const float zoom = m->GetZoom(vectorWindow_);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = static_cast<int>(std::ceil(std::max(0.0f, widest - (kScriptLeftColumn - ScriptLeftPartWidth))));
    si.nPage = static_cast<UINT>(std::max(0.0f, (c.right - c.left) / zoom - ScriptLeftPartWidth));
    if (!wnd->SetScrollInfo(SB_HORZ, &si, TRUE)) PrintStatus("Schematic::cannot update H-scrollbar", 1);
}

void CUIKSchematicView::UpdateScrollRanges() {
    if (!vectorWindow_ || !vectorWindow_->GetWindow() || !vectorWindow_->GetManager()) return;
    UpdateHorizontalScrollRange();
    CUIKWinVectorWnd* wnd = vectorWindow_->GetWindow();
    VManager* m = vectorWindow_->GetManager();
    float bottom = 0.0f;
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        if (!node->IsVisible()) continue;
        bottom = std::max(bottom, node->GetPosition().y + static_cast<VScript*>(node->GetObject())->GetHeight());
    }
    RECT c = vectorWindow_->GetClientRect();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = static_cast<int>(std::ceil(bottom));
    si.nPage = static_cast<UINT>(std::max(0.0f, (c.bottom - c.top) / m->GetZoom(vectorWindow_)));
    if (!wnd->SetScrollInfo(SB_VERT, &si, TRUE)) PrintStatus("Schematic::cannot update V-scrollbar", 1);
}

void CUIKSchematicView::UpdateScrollBars() {
    for (vectorWindows_.Rewind(); !vectorWindows_.IsAtEnd(); vectorWindows_.Next()) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetCurrent());
        if (v == vectorWindow_) UpdateScrollRanges();
        v->SyncScrollBars();
    }
}

// ---------------------------------------------------------------- notifications

int CUIKSchematicView::AddScriptsOfObjects(QzObjectArray* objects, int) {
    if (!objects) return 0;
    int saved = suspendRefresh_;
    suspendRefresh_ = 1;
    for (int i = 0; i < objects->GetCount(); ++i) {
        QzObject* o = objects->PositionFind(i);
        if (IsScriptBehavior(o)) {
            AddScript(static_cast<QzBehavior*>(o), 0);
        } else if (o && QzIsChildClassOf(o->GetClassID(), QZCID_BEOBJECT)) {
            auto* be = static_cast<QzBeObject*>(o);
            for (int s = 0; s < be->GetScriptCount(); ++s) AddScript(be->GetScript(s), 0);
        }
    }
    suspendRefresh_ = saved;
    RestackScripts();
    Refresh();
    return 0;
}

int CUIKSchematicView::OnObjectCreated(QzObject* object) {
    if (!IsScriptBehavior(object)) return 0;
    AddScript(static_cast<QzBehavior*>(object), 0);
    Refresh();
    return 0;
}

int CUIKSchematicView::OnObjectDeleting(QZ_ID) { return 0; }

int CUIKSchematicView::EditBehavior(void* data) {
    auto* object = static_cast<QzObject*>(data);
    if (VNode* node = object ? GetNodeFromQzObject(object) : nullptr) FocusNode(node, 1);
    return 0;
}

int CUIKSchematicView::LoadGraph(void* data) {
    auto* object = static_cast<QzObject*>(data);
    if (!object || !QzIsChildClassOf(object->GetClassID(), QZCID_BEHAVIOR)) return 0;
    return ReloadBehaviorGraph(static_cast<QzBehavior*>(object));
}

int CUIKSchematicView::OnObjectChanged(QzObject* object) {
    VNode* node = object ? GetNodeFromQzObject(object) : nullptr;
    if (node && IsVNodeKindOf(node, VT_SCRIPT)) {
        static_cast<VScript*>(node->GetObject())->UpdateName();
        Repaint();
    }
    return 0;
}

int CUIKSchematicView::Clear() {
    SetSchematicClearing(1);
    DeselectAll(0, 1);
    StartAction(0, 0);
    VManager* m = GetManager();
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        if (m) node->DeleteTree(m, false, true);
    }
    scripts_.RemoveAll();
    if (m) m->ClearAll(1, 0);
    ClearQzNodeMap();
    m_behaviorsDroppedWhilePlaying.RemoveAll();
    for (vectorWindows_.Rewind(); !vectorWindows_.IsAtEnd(); vectorWindows_.Next()) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetCurrent());
        VPointF zero;
        if (v->GetManager()) v->GetManager()->SetOrigin(zero, v);
        v->SyncScrollBars();
    }
    anchorScript_ = currentScript_ = isolatedBehavior_ = 0;
    SetSchematicClearing(0);
    return 0;
}

int CUIKSchematicView::AfterClear() {
    UpdateScrollRanges();
    Repaint();
    return 0;
}

int CUIKSchematicView::SaveGraphs(QzObject*) {
    SetStatusActionText("Saving Behaviors Graphs");
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next())
        VManager::SaveBehaviorGeometry(static_cast<VNode*>(scripts_.GetCurrent()), nullptr, 0);
    SetStatusActionText(nullptr);
    return 0;
}

int CUIKSchematicView::ClearSavedGraphs(QzObject*) {
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next())
        if (QzBehavior* b = BehaviorOfNode(static_cast<VNode*>(scripts_.GetCurrent()))) b->SetInterfaceChunk(nullptr);
    return 0;
}

int CUIKSchematicView::OnObjectDeleted(QZ_ID id) {
    VNode* node = GetNodeFromQzID(id);
    if (node && scripts_.Contains(node)) {
        scripts_.Remove(node);
        if (VManager* m = GetManager()) {
            node->DeleteTree(m, false, true);
        }
        RemoveQzIDFromNodeMap(id);
        RestackScripts();
        Repaint();
    }
    return 0;
}

int CUIKSchematicView::RefreshActiveState() {
    Repaint();
    return 0;
}

int CUIKSchematicView::OnFrame() {
    if (theCUIKApp.IsTraceMode()) Repaint();
    // A breakpoint reached while the debugging tools were hidden brings them
    // back, without resetting what they show.
    if (debuggingTools_ && debuggingTools_->CheckBreakpointsReached() && !debuggingTools_->IsShown()) {
        SetButtonCheck(kTbDebug, 1);
        debuggingTools_->ShowWindow(false);
    }
    return 0;
}

int CUIKSchematicView::Refresh() {
    if (suspendRefresh_) return 0;
    UpdateScrollBars();
    Repaint();
    return 0;
}

int CUIKSchematicView::ReloadBehaviorGraph(QzBehavior* behavior) {
    VManager* m = GetManager();
    if (!behavior || !m) return 0;
    m->ResetVersionPrompt();
    VNode* top = nullptr;
    if (m->LoadBehaviorGeometry(0, 0, behavior->GetID(), &top) != 0 || !top) return 0;
    m->CheckLoadedBehaviors();
    m->PostLoadShortcuts(&shortcutRegistry_);
    if (IsVNodeKindOf(top, VT_SCRIPT)) scripts_.AddUnique(top);
    RestackScripts();
    Refresh();
    return 0;
}

int CUIKSchematicView::UpdateObjectScripts(QzObject* object) {
    if (!object || !QzIsChildClassOf(object->GetClassID(), QZCID_BEOBJECT)) return 0;
    auto* be = static_cast<QzBeObject*>(object);
    for (int s = 0; s < be->GetScriptCount(); ++s) AddScript(be->GetScript(s), 0);
    Refresh();
    return 0;
}

int CUIKSchematicView::OnReset() {
    for (m_behaviorsDroppedWhilePlaying.Rewind(); !m_behaviorsDroppedWhilePlaying.IsAtEnd();
         m_behaviorsDroppedWhilePlaying.Next()) {
        VNode* node = NodeFromId(m_behaviorsDroppedWhilePlaying.GetCurrent());
        if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) continue;
        if (VNode* box = static_cast<VBehavior*>(node->GetObject())->FindChildById(VLID_MAINBOX)) {
            box->GetObject()->SetColor(0);
            box->GetObject()->SetBackColor(GetUIColor(1));
        }
    }
    m_behaviorsDroppedWhilePlaying.RemoveAll();
    Repaint();
    return 0;
}

int CUIKSchematicView::OnPlay() { return RefreshActiveState(); }
int CUIKSchematicView::OnPause() { return RefreshActiveState(); }
int CUIKSchematicView::OnStep() { return theCUIKApp.IsTraceMode() ? 0 : RefreshActiveState(); }

int CUIKSchematicView::ApplySettings() {
    const SchematicSettings& s = theSchematicSettings;
    ScriptLeftPartWidth = s.showScriptLeftPart ? kScriptLeftColumn : 0.0f;
    if (VManager* m = GetManager())
        m->SetOriginLimits(s.showScriptLeftPart ? 0.0f : kScriptLeftColumn, 0.0f, m->GetExtent().x, m->GetExtent().y);
    SetButtonCheck(kTbLeftPart, !s.showScriptLeftPart);
    SetButtonCheck(kTbControlPoints, !s.showControlPoints);
    SetButtonCheck(kTbLinkDelay, !s.showLinkDelay);
    SetButtonCheck(kTbPriorities, s.showPriorities);
    SetButtonCheck(kTbGrid, s.showGrid);
    return 0;
}

int CUIKSchematicView::ApplyPreferences() {
    ApplySettings();
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next())
        static_cast<VScript*>(static_cast<VNode*>(scripts_.GetCurrent())->GetObject())->UpdateLayout();
    RestackScripts();
    for (vectorWindows_.Rewind(); !vectorWindows_.IsAtEnd(); vectorWindows_.Next()) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetCurrent());
        if (v->GetMode() == 1) v->ShowScrollBars();
    }
    Repaint();
    return 0;
}

int CUIKSchematicView::UpdateTitle() {
    UpdateSelectionCaption();
    return 0;
}

int CUIKSchematicView::RefreshGraphs(QzBehavior*) {
    RestackScripts();
    UpdateScrollBars();
    return 0;
}

int CUIKSchematicView::ShowScripts(QzObjectArray* ids) {
    if (!ids) return 0;
    for (int i = 0; i < ids->GetCount(); ++i) {
        VNode* node = GetNodeFromQzObject(ids->PositionFind(i));
        if (node && IsVNodeKindOf(node, VT_SCRIPT) && static_cast<VScript*>(node->GetObject())->IsMinimized())
            static_cast<VScript*>(node->GetObject())->Minimize(1);
    }
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::HideScripts(QzObjectArray* ids) {
    if (!ids) return 0;
    for (int i = 0; i < ids->GetCount(); ++i) {
        VNode* node = GetNodeFromQzObject(ids->PositionFind(i));
        if (node && IsVNodeKindOf(node, VT_SCRIPT) && !static_cast<VScript*>(node->GetObject())->IsMinimized()) {
            static_cast<VScript*>(node->GetObject())->Minimize(1);
            DeselectInside(node, 0);
        }
    }
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::UpdateShortcuts(void* parameterElement) {
    // A parameter element that is or has shortcuts is going: its shortcuts
    // forget it, or go with it.
    if (!IsSchematicClearing()) RemoveShortcutsOf(static_cast<VNode*>(parameterElement));
    Repaint();
    return 0;
}

int CUIKSchematicView::WriteViewState(QzStateChunk* chunk) {
    if (!chunk || !debuggingTools_) return 0;
    chunk->WriteIdentifier(kViewStateChunkId);
    return debuggingTools_->SaveBreakpoints(chunk);
}

int CUIKSchematicView::ReadViewState(QzStateChunk* chunk) {
    if (!chunk || !debuggingTools_) return 0;
    if (chunk->SeekIdentifier(kViewStateChunkId) < 0) return 0;
    return debuggingTools_->LoadBreakpoints(chunk);
}

namespace {
// Every script of the view minimized or not, by a test.
template <class Test>
void SetScriptsMinimized(CUIKList& scripts, CUIKSchematicView* view, bool minimize, Test test) {
    for (scripts.Rewind(); !scripts.IsAtEnd(); scripts.Next()) {
        auto* node = static_cast<VNode*>(scripts.GetCurrent());
        auto* s = static_cast<VScript*>(node->GetObject());
        if (!test(node) || (s->IsMinimized() != 0) == minimize) continue;
        s->Minimize(1);
        if (minimize) view->DeselectInside(node, 0);
    }
}
}  // namespace

int CUIKSchematicView::ShowAllScripts() {
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        node->SetVisible(true, true, nullptr);
        static_cast<VScript*>(node->GetObject())->SetGraphHidden(0);
    }
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::HideAllScripts() {
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        DeselectInside(node, 0);
        node->SetVisible(false, true, nullptr);
    }
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::HideSelectedScripts() {
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        if (!IsInSelection(node)) continue;
        DeselectInside(node, 0);
        RemoveFromSelection(node, 1);
        node->SetVisible(false, true, nullptr);
    }
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::HideUnselectedScripts() {
    for (scripts_.Rewind(); !scripts_.IsAtEnd(); scripts_.Next()) {
        auto* node = static_cast<VNode*>(scripts_.GetCurrent());
        if (IsInSelection(node)) continue;
        DeselectInside(node, 0);
        node->SetVisible(false, true, nullptr);
    }
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::ExpandSelectedScripts() {
    SetScriptsMinimized(scripts_, this, false, [this](VNode* n) { return IsInSelection(n) != 0; });
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::CollapseSelectedScripts() {
    SetScriptsMinimized(scripts_, this, true, [this](VNode* n) { return IsInSelection(n) != 0; });
    RefreshGraphs(nullptr);
    Repaint();
    return 0;
}

int CUIKSchematicView::Print() { return 0; }
