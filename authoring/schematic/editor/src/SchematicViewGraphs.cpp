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

// ---------------------------------------------------------------- deletion

int CUIKSchematicView::DeleteElement(VNode* node, VManager* manager, int redraw) {
    if (!node || !vectorWindow_) return -3;
    VManager* m = manager ? manager : vectorWindow_->GetManager();
    if (!m) return -3;
    if (vectorWindow_->GetPickedNode() == node) vectorWindow_->SetPickedNode(nullptr);
    if (filterBox_ && filterBox_->IsOpen()) filterBox_->RemoveElement(node);
    if (node->GetID() == isolatedBehavior_) {
        if (IsVNodeKindOf(node, VT_BEHAVIOR)) static_cast<VBehavior*>(node->GetObject())->SetIsolated(false);
        isolatedBehavior_ = 0;
    }
    if (debuggingTools_) debuggingTools_->RemoveBreakpointByElementId(static_cast<std::uint32_t>(node->GetID()));
    VObject* element = node->GetObject();
    const int type = element ? element->GetType() : 0;
    int result = 0;
    if (type == VT_STARTER) {
        result = 0;
    } else if (type == VT_LINK) {
        m->DeleteLink(node, 1, 0);
    } else if (type == VT_BEHAVIOR) {
        auto* vb = static_cast<VBehavior*>(element);
        QzBehavior* b = vb->GetQzBehavior();
        VNode* parent = node->GetParent();
        if (QzBehavior* pb = BehaviorOfNode(parent); pb && b) pb->RemoveSubBehavior(b->GetID());
        m->DeleteLinksOf(node, 0);
        if (parent) parent->RemoveChild(node);
        node->DeleteTree(m, true, false);
        RemoveQzObjectFromNodeMap(b);
        if (b) DeleteEngineObjectByID(b->GetID(), editor_, 0, 1);
        element->SetQzObject(nullptr);
        m->DeleteObject(node);
    } else if (type == VT_SCRIPT) {
        QzBehavior* b = BehaviorOfNode(node);
        scripts_.Remove(node);
        node->DeleteTree(m, true, false);
        RemoveQzObjectFromNodeMap(b);
        if (b) {
            if (QzBeObject* owner = b->GetOwner()) owner->RemoveScript(b->GetID());
            DeleteEngineObjectByID(b->GetID(), editor_, 0, 1);
        }
        element->SetQzObject(nullptr);
        m->DeleteObject(node);
        RestackScripts();
    } else if (type == VT_BEHAVIORINPUT || type == VT_BEHAVIOROUTPUT || type == VT_PARAMIN || type == VT_PARAMOUT ||
               type == VT_PARAMPIN || type == VT_PARAMLOCAL || type == VT_PARAMTARGET) {
        VNode* ownerNode = node->GetParent();
        if (ownerNode && IsVNodeKindOf(ownerNode, VT_BEHAVIOR)) {
            auto* vb = static_cast<VBehavior*>(ownerNode->GetObject());
            QzBehavior* b = vb->GetQzBehavior();
            const bool block = b && (b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE);
            const int lid = element->GetLocalId();
            struct Kind {
                int type;
                std::uint32_t variable;
                const char* name;
                int error;
            };
            const Kind kinds[] = {{VT_BEHAVIORINPUT, 0x80, "Input", -1020},
                                  {VT_BEHAVIOROUTPUT, 0x100, "Output", -1021},
                                  {VT_PARAMIN, 0x200, "Input Parameter", -1022},
                                  {VT_PARAMOUT, 0x400, "Output Parameter", -1023}};
            for (const Kind& k : kinds) {
                if (!IsVObjectKindOf(element, k.type)) continue;
                if (block && !(b->GetFlags() & k.variable)) {
                    CString text;
                    text.Format("%s <%s> belongs to Building block <%s> and cannot be deleted", k.name,
                                element->GetName() ? element->GetName() : "", b->GetName() ? b->GetName() : "");
                    PrintStatus(text, 1);
                    return k.error;
                }
            }
            if (IsVObjectKindOf(element, VT_BEHAVIORINPUT))
                vb->RemoveInput(lid, m, 1);
            else if (IsVObjectKindOf(element, VT_BEHAVIOROUTPUT))
                vb->RemoveOutput(lid, m, 1);
            else if (IsVObjectKindOf(element, VT_PARAMOUT))
                vb->RemoveOutputParameterPin(lid, m, 1);
            else if (type == VT_PARAMLOCAL)
                vb->RemoveLocalParameter(lid, m, 1);
            else
                vb->RemoveInputParameterPin(lid, m, 1);
        } else if (ownerNode && IsVNodeKindOf(ownerNode, VT_BEHAVIORCONTAINER) && type == VT_PARAMLOCAL) {
            static_cast<VBehaviorContainer*>(ownerNode->GetObject())->RemoveLocalParameter(element->GetLocalId(), m, 1);
        }
    } else {
        if (IsVNodeKindOf(node, VT_PARAMABLE)) m->DeleteLinksOf(node, 0);
        if (node->GetParent()) node->GetParent()->RemoveChild(node);
        m->DeleteObject(node);
    }
    SetLevelModified(1);
    if (redraw) vectorWindow_->Draw(nullptr, true, nullptr, false);
    return result;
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

int CUIKSchematicView::UpdateShortcuts(void*) {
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

// ---------------------------------------------------------------- commands and keys

int CUIKSchematicView::OnCommand(UINT id) {
    switch (id) {
    case kCmdCreateBehaviorMode:
        StartAction(kScCreateBehavior, 0);
        return 1;
    case kCmdMoveScrollMode:
        StartAction(0, 0);
        return 1;
    case kCmdDeleteSelection:
        DeleteSelection(1);
        return 1;
    case 0x1084:
    case 0x10AF:
        if (debuggingTools_ && vectorWindow_ && vectorWindow_->GetPickedNode())
            debuggingTools_->RemoveBreakpointByElementId(
                static_cast<std::uint32_t>(vectorWindow_->GetPickedNode()->GetID()));
        return 1;
    default:
        return 0;
    }
}

int CUIKSchematicView::OnKey(UINT key, int systemKey, int, int) {
    if (systemKey) return 0;
    CUIKWindow* window = GetWindow();
    switch (key) {
    case 'C':
        // The key switches between creating behaviors and the idle tool;
        // the selection stays what it is meanwhile.
        freeze_ = 1;
        OnCommand(currentActionCode_ == kScCreateBehavior ? kCmdMoveScrollMode : kCmdCreateBehaviorMode);
        freeze_ = 0;
        return 1;
    case 'L':
        if (window) HandleViewEvent(this, window, WM_COMMAND, kTbLink, 0);
        return 1;
    case 'G':
        if (window) HandleViewEvent(this, window, WM_COMMAND, kTbGrid, 0);
        return 1;
    case VK_DELETE:
        DeleteSelection(1);
        return 1;
    case VK_ESCAPE:
        StartAction(0, 0);
        return 1;
    default:
        return 0;
    }
}

int CUIKSchematicView::CheckBuildingBlocks() {
    QzObjectArray* all = CreateQzObjectArray();
    if (!all) return 0;
    QzGetObjectListByType(QZCID_BEHAVIOR, all, 1);
    std::string report = "-----Building Blocks Consistency Test-----\n";
    bool missing = false;
    std::vector<QzBehavior*> obsolete;
    std::vector<QzBehaviorPrototype*> reported;
    for (int i = 0; i < all->GetCount(); ++i) {
        auto* b = static_cast<QzBehavior*>(all->PositionFind(i));
        if (!b || !(b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) continue;
        QzBehaviorPrototype* proto = QzGetPrototypeFromGuid(b->GetPrototypeGuid());
        if (!proto) {
            if (!missing) report += "error : some QzBehaviorPrototype were not found\n";
            missing = true;
            continue;
        }
        // A number the behavior's flags let vary is not compared.
        const std::uint32_t f = b->GetFlags();
        bool differs = (!(f & 0x1000080) && b->GetInputCount() != proto->GetInputCount()) ||
                       (!(f & 0x2000100) && b->GetOutputCount() != proto->GetOutputCount()) ||
                       (!(f & 0x4000200) && b->GetInputParameterCount() != proto->GetInParameterCount()) ||
                       (!(f & 0x8000400) && b->GetOutputParameterCount() != proto->GetOutParameterCount()) ||
                       b->GetLocalParameterCount() != proto->GetLocalParameterCount();
        if (!differs) continue;
        obsolete.push_back(b);
        if (std::find(reported.begin(), reported.end(), proto) != reported.end()) continue;
        reported.push_back(proto);
        report += std::string("Building block ") + (b->GetName() ? b->GetName() : "") + " must be updated\n";
    }
    DeleteQzObjectArray(all);
    if (obsolete.empty() && !missing) {
        report += "No error found\n";
    } else if (missing && obsolete.empty()) {
        report += "Some errors were found, but are not repairable\n";
        report += "You should quit and relaunch zelk with updated Building blocks Dlls\n";
    } else if (UIMessageBox(
                   "-----Building Blocks Consistency Test-----\nWould you like to replace obsolete behaviors ?",
                   nullptr, MB_YESNO) != IDYES) {
        report += "Some errors were found, but no correction has been applied";
    } else {
        for (QzBehavior* old : obsolete) {
            QzBehaviorPrototype* proto = QzGetPrototypeFromGuid(old->GetPrototypeGuid());
            QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(old->GetPrototypeGuid());
            const char* name = declaration && declaration->GetName() ? declaration->GetName() : old->GetName();
            QzBehavior* fresh = CreateQzBehavior(name);
            if (!fresh || !proto || fresh->InitFromGuid(old->GetPrototypeGuid()) != 0) {
                if (fresh) QzDeleteObject(fresh);
                continue;
            }
            QzBehavior* parent = old->GetParent();
            if (parent) {
                parent->RemoveSubBehavior(old->GetID());
                parent->AddSubBehavior(fresh);
            }
            VNode* node = GetNodeFromQzObject(old);
            if (node && IsVNodeKindOf(node, VT_BEHAVIOR)) {
                auto* box = static_cast<VBehavior*>(node->GetObject());
                VManager* m = GetManager();
                if (m) m->DeleteLinksOf(node, 1);
                RemoveQzObjectFromNodeMap(old);
                box->SetQzObject(fresh);
                SetNodeForQzObject(fresh, node);
                box->Update();
            }
            DeleteEngineObjectByID(old->GetID(), editor_, 0, 1);
        }
        report += "Some errors were found and corrected";
        Repaint();
    }
    PrintStatus(report.c_str(), 1);
    return 0;
}

int CUIKSchematicView::Print() { return 0; }
