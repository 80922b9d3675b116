// The script column of the script window: adding scripts and building
// blocks to it, stacking and sorting it, following engine objects that are
// created, renamed or deleted, emptying the view, play-state reactions, the
// windows by mode, and the bulk showing, hiding, expanding and collapsing of
// scripts.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "schematic/BehaviorDescription.h"
#include "schematic/VBehavior.h"
#include "schematic/VComposite.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VScript.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "sys/debugout.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// The type must equal the script type exactly, so building blocks give false, as does a null
// object.
bool IsScriptBehavior(QzObject* o) {
    return o && QzIsChildClassOf(o->GetClassID(), QZCID_BEHAVIOR) &&
           static_cast<QzBehavior*>(o)->GetType() == QZBEHAVIOR_TYPE_SCRIPT;
}

// Null has two meanings: the node is no script, or the script has lost its engine behavior.
// PurgeDeletedScripts asks ScriptOf as well to tell them apart.
QzBehavior* BehaviorOfScript(VNode* node) {
    VScript* s = ScriptOf(node);
    return s ? s->GetQzBehavior() : nullptr;
}

// The column's order: level scripts, place scripts, the other classes by
// class name, scene scripts; then owner name and script name. Scripts
// without owner follow, by name, and those without engine behavior last.
struct ScriptKey {
    // The lowest rank comes first. The names are borrowed pointers, not copies, so a key is built
    // and used up within one sort. They default to empty strings because strcmp must not get a
    // null.
    int rank = 0;
    const char* className = "";
    const char* ownerName = "";
    const char* scriptName = "";
};

ScriptKey KeyOf(VNode* node) {
    ScriptKey k;
    QzBehavior* b = BehaviorOfScript(node);
    if (!b) {
        // The names stay empty, so scripts of this rank all compare equal and keep their present
        // order.
        k.rank = 5;
        return k;
    }
    k.scriptName = NameOf(b);
    QzBeObject* owner = b->GetOwner();
    if (!owner) {
        k.rank = 4;
        return k;
    }
    const QZ_CLASSID c = owner->GetClassID();
    k.ownerName = NameOf(owner);
    if (c == QZCID_LEVEL) {
        k.rank = 0;
    } else if (c == QZCID_PLACE) {
        k.rank = 1;
    } else if (c == QZCID_SCENE) {
        k.rank = 3;
    } else {
        // Only this rank fills in the class name, which groups the scripts of one class together
        // before owner names are looked at.
        k.rank = 2;
        const char* cn = QzClassIDToString(c);
        k.className = cn ? cn : "";
    }
    return k;
}

// Names compare as unsigned bytes.
int Compare(const char* a, const char* b) { return std::strcmp(a, b); }

// Each field decides only when those before it are equal. Equal keys give false both ways, as
// stable_sort requires. Upper case sorts before lower case, so "Zeta" comes before "alpha".
bool Before(const ScriptKey& a, const ScriptKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (int c = Compare(a.className, b.className)) return c < 0;
    if (int c = Compare(a.ownerName, b.ownerName)) return c < 0;
    return Compare(a.scriptName, b.scriptName) < 0;
}

// Whether the node is among the manager's element lists already.
bool IsListed(VManager* m, VNode* node) {
    CUIKList* l = node && node->GetObject() ? m->GetElementList(node->GetObject()->GetGraph()) : nullptr;
    return l && l->Contains(node);
}

// Adds a node and its descendants to the manager, skipping what is listed already, so repeated
// calls make no duplicates. Links are not added, but their children are still visited.
void AddTreeOnce(VManager* m, VNode* node) {
    if (!node) return;
    if (!IsVNodeKindOf(node, VT_LINK) && !IsListed(m, node)) m->AddObject(node);
    for (int i = 0; i < node->GetChildCount(); ++i) AddTreeOnce(m, node->GetChild(i));
}

// Runs `hide` (node, script, selected; true when it changed what shows) over
// the column's scripts, deselects what lies inside each, and lays the column
// out again once when one changed.
template <class Hide>
int HideEachScript(CUIKSchematicView* view, Hide hide) {
    CUIKList* scripts = view->GetScriptList();
    bool changed = false;
    for (int i = 0; i < scripts->GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts->GetAt(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        // The selection state is read before the call because the callback may deselect the node.
        // The callback comes first in the test, so it runs for every script, also after one has
        // changed.
        if (hide(node, s, view->IsInSelection(node) != 0)) changed = true;
        view->DeselectInside(node, 0);
    }
    if (changed) view->UpdateScriptLayout();
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- windows

CUIKVectorWindow* CUIKSchematicView::FindWindowByMode(int mode) {
    // The first window with the mode wins. Callers have to handle null, which means that no window
    // has it.
    for (int i = 0; i < vectorWindows_.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetAt(i));
        if (v && v->GetMode() == mode) return v;
    }
    return nullptr;
}

// Only stores the mode. The result tells the caller whether it changed and ActivateWindowByMode is
// worth calling.
int CUIKSchematicView::SetActiveWindowMode(int mode) {
    const int changed = activeWindowMode_ != mode;
    activeWindowMode_ = mode;
    return changed ? 1 : 0;
}

// A mode without window leaves the current one showing. The old window is hidden before
// vectorWindow_ is replaced, since the pointer to it is lost then.
void CUIKSchematicView::ActivateWindowByMode(int mode) {
    CUIKVectorWindow* found = FindWindowByMode(mode);
    if (!found) return;
    if (vectorWindow_) vectorWindow_->Hide();
    vectorWindow_ = found;
    found->Show();
    if (VManager* m = found->GetManager()) m->GetVisibleRect(found, 0);
    found->Draw(nullptr, true, nullptr, false);
}

// ---------------------------------------------------------------- adding

VNode* CUIKSchematicView::AddScript(QzBehavior* behavior, int hidden) {
    // Scripts live in the window of mode 1, so both branches below work there, whichever window is
    // current.
    CUIKVectorWindow* window = FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!behavior || !m) return nullptr;
    const float ux = VManager::GetUnitX(), uy = VManager::GetUnitY();

    if (behavior->GetType() == QZBEHAVIOR_TYPE_SCRIPT) {
        // The new script goes under the column: with heights of 100 and 60 it starts at 160.
        // Hidden scripts count here too, so the place is provisional until RestackScripts stacks
        // the visible ones.
        float y = 0.0f;
        for (int i = 0; i < scripts_.GetCount(); ++i)
            if (VScript* s = ScriptOf(static_cast<VNode*>(scripts_.GetAt(i)))) y += s->GetHeight();
        VNode* node = GetNodeFromQzObject(behavior);
        if (!node) {
            node = m->CreateObjectInGraph(VT_SCRIPT, window);
            if (!node) return nullptr;
            scriptsSorted_ = 0;
            node->SetPosition(VPointF(0.0f, y));
            auto* s = static_cast<VScript*>(node->GetObject());
            if (hidden) s->SetGraphHidden(1);
            s->SetQzObject(behavior);
            s->VObject::SetName(behavior->GetName());
            // Later calls find the node through this map; without the entry a second AddScript for
            // the same behavior would draw it twice.
            SetNodeForQzObject(behavior, node);
            behavior->UseGraph();
            behavior->SetFlags(behavior->GetFlags() | QZBEHAVIOR_TOPLEVEL);
            s->RebuildFromQzBehavior();
            // Five units high; the band grows later when its contents ask.
            s->AddHeight(5 * uy - s->GetHeight());
            // A band without graph has no starter; ShowScriptGraph later replaces the whole node
            // instead of completing it.
            if (!hidden) {
                VNode* sn = m->CreateObjectInGraph(VT_STARTER, window);
                if (sn) {
                    scriptsSorted_ = 0;
                    auto* st = static_cast<VStarter*>(sn->GetObject());
                    st->SetName("Start");
                    st->Build();
                    // The first input is used if there is one and created otherwise, as the
                    // starter needs an engine object that links can start from.
                    QzBehaviorIO* in =
                        behavior->GetInputCount() ? behavior->GetInput(0) : behavior->CreateInput("Start");
                    st->SetQzObject(in);
                    node->AddChild(sn);
                    s->SetStarter(st);
                    st->SetScript(s);
                    sn->SetPosition(VPointF(kScriptLeftPartWidth, y + 2 * uy));
                }
            }
        } else {
            node->SetPosition(VPointF(0.0f, y));
        }
        // LoadGraphs may have listed the node before, so duplicates are kept out here.
        if (IsVNodeKindOf(node, VT_SCRIPT)) scripts_.AddUnique(node);
        return node;
    }

    // A building block or sub-behavior goes into its owner's first shown
    // script, below what the script holds.
    QzBeObject* owner = behavior->GetOwner();
    QzBehavior* script = nullptr;
    if (!owner)
        PrintStatus("Warning : schematic view, behavior without owner (::AddScript)", 1);
    else
        script = GetFirstShownScript(owner);
    // Reached without an owner, and also when the owner has no shown script. A drawing the
    // behavior already has is deleted, because there is no script to hold it, and the caller gets
    // null.
    if (!script) {
        OutputDebugStringA("SchematicView::AddScript, behavior without owner");
        if (VNode* node = GetNodeFromQzObject(behavior)) {
            if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) node->GetObject()->SetQzObject(nullptr);
            DeleteElement(node, m, 1);
        }
        return nullptr;
    }
    VNode* scriptNode = GetNodeFromQzObject(script);
    float y = 0.0f;
    bool madeScript = false;
    if (IsVNodeKindOf(scriptNode, VT_SCRIPT)) {
        // The first free place is two units below the script's top; the loop pushes it down past
        // each child except the starter.
        y = scriptNode->GetPosition().y + 2 * uy;
        auto* s = static_cast<VScript*>(scriptNode->GetObject());
        VObject* starter = s->GetStarter();
        for (int i = 0; i < scriptNode->GetChildCount(); ++i) {
            VNode* child = scriptNode->GetChild(i);
            if (!child || !child->GetObject() || child->GetObject() == starter) continue;
            float bottom = child->GetBoundingRect().bottom;
            // A behavior's bounding rectangle counts one unit less. With a unit of 20, a behavior
            // ending at 200 asks for 220 and another child ending at 190 asks for 230, so the new
            // block goes to 230.
            if (IsVNodeKindOf(child, VT_BEHAVIOR)) bottom -= uy;
            if (bottom + 2 * uy > y) y = bottom + 2 * uy;
        }
    } else if (!scriptNode) {
        scriptNode = m->CreateObjectInGraph(VT_SCRIPT, window);
        if (!scriptNode) return nullptr;
        madeScript = true;
        auto* s = static_cast<VScript*>(scriptNode->GetObject());
        s->SetQzObject(script);
        scriptsSorted_ = 0;
        s->UpdateName();
        SetNodeForQzObject(script, scriptNode);
        scripts_.AddUnique(scriptNode);
        // Only a first position; the next RestackScripts gives the band its real place in the
        // column.
        scriptNode->SetPosition(VPointF(0.0f, 0.0f));
        VNode* sn = m->CreateObjectInGraph(VT_STARTER, window);
        if (sn) {
            auto* st = static_cast<VStarter*>(sn->GetObject());
            st->SetName("ScriptStart");
            st->Build();
            st->SetQzObject(script->GetInputCount() ? script->GetInput(0) : script->CreateInput("Start"));
            scriptNode->AddChild(sn);
            s->SetStarter(st);
            st->SetScript(s);
        }
    }
    // The map may hold a node of another kind for the script, and the casts below need a real
    // script.
    if (!IsVNodeKindOf(scriptNode, VT_SCRIPT)) return nullptr;
    auto* s = static_cast<VScript*>(scriptNode->GetObject());
    // Read once up front: whatever is added to a collapsed script has to be hidden again in the
    // steps below.
    const bool collapsed = s->IsMinimized() != 0;

    VNode* node = GetNodeFromQzObject(behavior);
    if (!node) {
        // AddDroppedBehavior works in the current window, so the script window is made current for
        // the call. The old one must be put back on every path, so no return may be added in
        // between.
        CUIKVectorWindow* current = vectorWindow_;
        vectorWindow_ = window;
        auto* entity = new CUIKEntity(behavior);
        node = AddDroppedBehavior(entity);
        // Gives up the reference that came with new.
        entity->Release();
        vectorWindow_ = current;
    }
    if (node) {
        node->SetVisible(true, true, nullptr);
        scriptNode->AddChild(node);
        node->SetPosition(VPointF(kScriptLeftPartWidth + 4 * ux, y));
        if (IsVNodeKindOf(node, VT_BEHAVIOR)) static_cast<VBehavior*>(node->GetObject())->AttachLocalToPins(m);
        // The block is shown first and hidden only now, after it has been placed and its local
        // parameters attached.
        if (collapsed) node->SetVisible(false, true, nullptr);
    }
    if (!collapsed) {
        s->UpdateLayout();
        if (madeScript) {
            s->RebuildFromQzBehavior();
            // A script made in this call gets its starter level with the block; one that was there
            // before keeps its starter where it is.
            if (VStarter* st = s->GetStarter())
                if (st->GetNode()) st->GetNode()->SetPosition(VPointF(kScriptLeftPartWidth, y));
        }
    }
    // Joins the script's start to the block's first input, so that the block runs when the script
    // starts. A block without inputs stays unconnected.
    if (node && behavior->GetInputCount() > 0 && s->GetStarter() && s->GetStarter()->GetNode()) {
        VNode* ln = m->CreateObjectInGraph(VT_LINK, window);
        auto* link = ln ? static_cast<VLink*>(ln->GetObject()) : nullptr;
        VNode* starterNode = s->GetStarter()->GetNode();
        // Both ends return 0 on success. If either is refused or no engine link results, the
        // half-made link is deleted in the else branch.
        if (link && link->SetIOSource(s->GetStarter()->GetQzObject(), starterNode, VLE_START) == 0 &&
            link->SetIODestination(behavior->GetInput(0), node, VLE_INPUT) == 0 && link->GetQzLink()) {
            QzBehaviorLink* engineLink = link->GetQzLink();
            // Without delays the block is activated with no extra wait after the start.
            engineLink->SetActivationDelay(0);
            engineLink->SetInitialActivationDelay(0);
            // The link has to be known to the engine script, to the drawn script and to the
            // block's own node.
            script->AddSubBehaviorLink(engineLink);
            s->AddLink(ln);
            if (IsVNodeKindOf(node, VT_PARAMABLE)) static_cast<VParamAble*>(node->GetObject())->AddLink(ln);
            if (collapsed) ln->SetVisible(false, false, nullptr);
        } else if (ln) {
            m->DeleteLink(ln, 1, 0);
        }
    }
    if (collapsed) {
        // The steps above may have made parameters and links visible that a collapsed script must
        // not show.
        s->ShowLocalParameters(false);
        s->ShowLinks(false, true);
    } else {
        // The earlier layout ran before the link existed, so it is done again with the link in
        // place.
        s->UpdateLayout();
    }
    return node;
}

// ---------------------------------------------------------------- stacking

void CUIKSchematicView::RestackScripts() { RestackScripts(nullptr); }

// Stacks the scripts from the top: heights of 100, 60 and 80 give positions 0, 100 and 160, and
// with the second hidden the third moves up to 100. With an anchor, only the scripts after it
// move; an anchor that is not in the column moves nothing.
void CUIKSchematicView::RestackScripts(QzBehavior* anchor) {
    std::vector<void*> kept;
    for (int i = 0; i < scripts_.GetCount(); ++i)
        if (void* e = scripts_.GetAt(i)) kept.push_back(e);
    // Null entries are dropped by rewriting the list, which is done only when there are some.
    if (static_cast<int>(kept.size()) != scripts_.GetCount()) {
        scripts_.RemoveAll();
        for (void* e : kept) scripts_.AddTail(e);
    }
    float y = 0.0f;
    bool waiting = anchor != nullptr;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        if (waiting) {
            if (s->GetQzBehavior() != anchor) continue;
            waiting = false;
            // The anchor keeps its own position, and the next script starts at its lower edge.
            y = node->GetPosition().y;
        } else {
            node->SetPosition(VPointF(0.0f, y));
        }
        // Two separate states: a minimized script is collapsed to its band, while a view-minimized
        // one is left out of the column. Passing the first on keeps the contents of a collapsed
        // script hidden when its band is shown.
        const bool expanded = !s->IsMinimized();
        bool counts = true;
        // With this setting off, view-minimized scripts are shown as well and take up room.
        if (!hideMinimizedScripts_) {
            if (!node->IsVisible()) node->SetVisible(true, expanded, nullptr);
        } else if (!s->IsViewMinimized()) {
            if (!node->IsVisible()) node->SetVisible(true, expanded, nullptr);
        } else {
            if (node->IsVisible()) node->SetVisible(false, expanded, nullptr);
            // A hidden script adds no height, so the next one closes the gap.
            counts = false;
        }
        if (node->IsVisible()) s->ComputeContentWidth(nullptr);
        if (counts) y += s->GetHeight();
    }
    UpdateScrollbars();
}

void CUIKSchematicView::UpdateScriptLayout() {
    // While frozen nothing is done and the sorted flag stays as it is, so the caller that
    // unfreezes the layout has to ask for it again.
    if (layoutFrozen_) return;
    scriptsSorted_ = 0;
    // Sorting without restacking is enough, as RestackScripts follows and also covers the case
    // where sorting is switched off.
    SortScripts(0);
    RestackScripts(nullptr);
    if (!vectorWindow_) return;
    if (VManager* m = vectorWindow_->GetManager()) m->UpdateExtent(nullptr);
    UpdateVScrollbar();
    vectorWindow_->SyncScrollBars();
    vectorWindow_->Draw(nullptr, true, nullptr, false);
}

// ---------------------------------------------------------------- order

int CUIKSchematicView::SortScripts(int restack) {
    // The sorted flag saves work on repeated calls. Code that adds a script or changes its place
    // must clear it first, or the column keeps its old order.
    if (!sortScripts_ || !sortAllowed_ || scriptsSorted_) return 0;
    std::vector<VNode*> column;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        // Entries that are no scripts are not collected, so they drop out of the column when it is
        // rebuilt below.
        if (ScriptOf(node)) column.push_back(node);
    }
    std::vector<std::pair<ScriptKey, VNode*>> keyed;
    keyed.reserve(column.size());
    // Each key is built once here and not again for every comparison.
    for (VNode* n : column) keyed.emplace_back(KeyOf(n), n);
    // Scripts with equal keys keep their order, so repeated sorting does not make them swap
    // places.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
    scripts_.RemoveAll();
    for (auto& [key, node] : keyed) scripts_.AddTail(node);
    scriptsSorted_ = 1;
    if (restack) RestackScripts(nullptr);
    return 0;
}

// ---------------------------------------------------------------- engine objects

void CUIKSchematicView::ShowScriptOf(QzObject* object) {
    if (!vectorWindow_ || !object) {
        UpdateScrollbars();
        return;
    }
    VNode* node = GetNodeFromQzObject(object);
    // The object is not drawn itself, so the first script in the column that it owns stands for
    // it.
    if (!node && QzIsChildClassOf(object->GetClassID(), QZCID_BEOBJECT)) {
        for (int i = 0; i < scripts_.GetCount() && !node; ++i) {
            auto* n = static_cast<VNode*>(scripts_.GetAt(i));
            QzBehavior* b = BehaviorOfScript(n);
            if (b && b->GetOwner() == object) node = n;
        }
    }
    if (VScript* s = ScriptOf(node)) {
        if (!node->IsVisible()) node->SetVisible(true, !s->IsMinimized(), nullptr);
        // Minimize(1) switches the state over, as the expand and collapse commands use it both
        // ways, so the test before it is needed.
        if (s->IsMinimized()) s->Minimize(1);
        s->SetViewMinimized(0);
        if (activeWindowMode_ == 2) {
            if (CUIKWindow* w = GetWindow()) w->SetGraphicItemText(80, "SCRIPT");
            // This also makes vectorWindow_ the script window, so the extent update and ShowNode
            // below act on the window that holds the script.
            if (SetActiveWindowMode(1)) ActivateWindowByMode(1);
        }
        if (VManager* m = vectorWindow_->GetManager()) m->UpdateExtent(nullptr);
        scriptsSorted_ = 0;
        SortScripts(0);
        RestackScripts(nullptr);
        // Comes after the stacking because the script may have moved.
        vectorWindow_->ShowNode(node, false);
    }
    UpdateScrollbars();
}

int CUIKSchematicView::UpdateObjectScripts(QzObject* object) {
    ShowScriptOf(object);
    return 0;
}

int CUIKSchematicView::OnObjectCreated(QzObject* object) {
    // Other new behaviors are ignored here; they are not listed in the column themselves.
    if (!IsScriptBehavior(object)) return 0;
    AddScript(static_cast<QzBehavior*>(object), 0);
    UpdateScriptLayout();
    return 0;
}

int CUIKSchematicView::OnObjectChanged(QzObject* object) { return OnObjectRenamed(object); }

int CUIKSchematicView::OnObjectRenamed(QzObject* object) {
    if (!object) return 0;
    bool redraw = false;
    VNode* node = GetNodeFromQzObject(object);
    if (node && node->GetObject()) {
        if (filterBox_ && filterBox_->IsOpen()) filterBox_->RenameElement(node);
        node->GetObject()->SetName(object->GetName());
        const int t = node->GetObject()->GetType();
        if (t == VT_BEHAVIOR || t == VT_SCRIPT || t == VT_PARAMLOCAL) redraw = true;
    }
    // A script's caption depends on its owner, so renaming an owner refreshes each script it has
    // in the column. The column is not sorted again here, although owner names are part of the
    // key.
    if (QzIsChildClassOf(object->GetClassID(), QZCID_BEOBJECT)) {
        for (int i = 0; i < scripts_.GetCount(); ++i) {
            auto* n = static_cast<VNode*>(scripts_.GetAt(i));
            QzBehavior* b = BehaviorOfScript(n);
            if (b && b->GetOwner() == object) ScriptOf(n)->UpdateCaption();
        }
        redraw = true;
    }
    if (redraw) Redraw();
    return 0;
}

// Nothing is done ahead of the deletion; the clean-up in OnObjectDeleted relies on the engine
// object being gone.
int CUIKSchematicView::OnObjectDeleting(QZ_ID) { return 0; }

int CUIKSchematicView::OnObjectDeleted(QZ_ID id) {
    // The map is cleaned by id because the object can no longer be asked. The purge then finds the
    // scripts whose behavior has disappeared.
    RemoveQzIDFromNodeMap(id);
    PurgeDeletedScripts();
    return 0;
}

void CUIKSchematicView::PurgeDeletedScripts() {
    CUIKVectorWindow* window = FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!m) return;
    // Collected first and deleted afterwards, so that a deletion cannot shift the entries the loop
    // still has to read.
    std::vector<VNode*> gone;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(scripts_.GetAt(i));
        // A script node whose behavior is null is an orphan; nodes that are no scripts are left
        // alone.
        if (ScriptOf(n) && !BehaviorOfScript(n)) gone.push_back(n);
    }
    for (VNode* n : gone) {
        n->GetObject()->SetQzObject(nullptr);
        DeleteElement(n, m, 0);
    }
    if (!gone.empty()) Redraw();
}

// ---------------------------------------------------------------- emptying

int CUIKSchematicView::Clear() {
    ResetView();
    return 0;
}

void CUIKSchematicView::ResetView() {
    // Stays set during the whole reset and is cleared near the end, so an early return added in
    // between would leave the view marked as clearing.
    SetSchematicClearing(1);
    isolatedBehavior_ = 0;
    // Hovered nodes, node map, pending link and selection let go of their nodes before the nodes
    // are deleted.
    ForgetHoveredNodes();
    ClearQzNodeMap();
    CancelLink();
    DeselectAll(0, 1);
    StartAction(0, 0);
    selection_.Clear(1);
    VManager* scriptManager = FindWindowByMode(1) ? FindWindowByMode(1)->GetManager() : nullptr;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        // Trees are deleted through the manager of the script window. The list is emptied right
        // after, so that no pointer to a deleted node stays in it.
        if (node && scriptManager) node->DeleteTree(scriptManager, false, true);
    }
    scripts_.RemoveAll();
    shortcutRegistry_.Clear(0);
    ClearMovingNodes();
    m_behaviorsDroppedWhilePlaying.RemoveAll();
    for (int i = 0; i < vectorWindows_.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetAt(i));
        VManager* m = v ? v->GetManager() : nullptr;
        // Scrolling and drawing need a live window handle, so a window without one is passed over.
        if (!m || !v->GetWindow() || !v->GetWindow()->GetSafeHwnd()) continue;
        m->ClearAll(1, 0);
        m->GetVisibleRect(v, 0);
        m->SetOrigin(VPointF(0.0f, 0.0f), v);
        v->SyncScrollBars();
        v->Draw(nullptr, true, nullptr, false);
        v->SetPickedNode(nullptr);
    }
    shortcutRegistry_.Clear(0);
    FreeGlobalCaches();
    anchorScript_ = currentScript_ = 0;
    SetSchematicClearing(0);
    UpdateScrollbars();
    tracedNodeIds_.Clear(1);
    tracedNodeIds_.SetCapacity(500);
    // Assigning a fresh state drops whatever mouse or edit action was under way, together with the
    // nodes it may have referred to.
    theSchematicActionState = SchematicActionState();
}

// ---------------------------------------------------------------- play state

int CUIKSchematicView::OnPlay() {
    RefreshValueBoxes(1);
    return 0;
}

int CUIKSchematicView::OnPause() {
    RefreshValueBoxes(1);
    return 0;
}

int CUIKSchematicView::OnStep() {
    if (!GetHost()->IsTraceMode()) RefreshValueBoxes(1);
    return 0;
}

int CUIKSchematicView::OnReset() {
    RefreshValueBoxes(0);
    for (int i = 0; i < m_behaviorsDroppedWhilePlaying.GetCount(); ++i) {
        // The list holds ids and not pointers, so a node deleted during play comes back as null
        // and is skipped.
        VNode* node = NodeFromId(m_behaviorsDroppedWhilePlaying.GetAt(i));
        if (!node || !node->GetObject()) continue;
        VObject* e = node->GetObject();
        if (IsVNodeKindOf(node, VT_SCRIPT)) {
            e->SetHighlight(false);
            e->SetSelected(false);
            e->SetBackColor(GetUIColor(1));
        } else if (IsVNodeKindOf(node, VT_BEHAVIOR)) {
            e->SetHighlight(false);
            e->SetSelected(false);
            // A script carries its colors itself, but a behavior shows them on its main box, so
            // they are reset on that child.
            if (VNode* box = static_cast<VBehavior*>(e)->FindChildById(VLID_MAINBOX)) {
                box->GetObject()->SetColor(GetUIColor(3));
                box->GetObject()->SetBackColor(GetUIColor(1));
            }
        }
    }
    // Emptied so that the next run marks only what is dropped during it.
    m_behaviorsDroppedWhilePlaying.RemoveAll();
    ClearTraceMarks();
    return 0;
}

// ---------------------------------------------------------------- editing one behavior

int CUIKSchematicView::EditBehavior(void* data) {
    auto* object = static_cast<QzObject*>(data);
    // A null object passes this test on purpose of the first condition and gets -3 from
    // EditBehaviorNode; an object of another class is refused here before the cast.
    if (object && !QzIsChildClassOf(object->GetClassID(), QZCID_BEHAVIOR)) return -3;
    return EditBehaviorNode(static_cast<QzBehavior*>(object));
}

// Returns -3 without a behavior, -1 when there is no window to show it in or it has no node, and 0
// once it is shown.
int CUIKSchematicView::EditBehaviorNode(QzBehavior* behavior) {
    if (!behavior) return -3;
    VManager* m = vectorWindow_ ? vectorWindow_->GetManager() : nullptr;
    if (!m) return -1;
    VNode* node = GetNodeFromQzObject(behavior);
    if (!node) {
        PrintStatus("CUIKSchematicView::EditBehavior, cannot edit a that behavior", 1);
        return -1;
    }
    // The node may belong to another window's manager, so its tree is added to the current one
    // before the view moves to it.
    AddTreeOnce(m, node);
    m->SetOrigin(node->GetPosition(), vectorWindow_);
    vectorWindow_->Draw(nullptr, true, nullptr, false);
    return 0;
}

// ---------------------------------------------------------------- showing and hiding

int CUIKSchematicView::ShowScripts(QzObjectArray* array) {
    if (!array) return 0;
    // Automatic order is switched off, since the layout below would otherwise sort the column and
    // undo the order of the array.
    sortScripts_ = 0;
    for (int i = 0; i < array->GetCount(); ++i) {
        VNode* node = GetNodeFromQzObject(array->PositionFind(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        s->SetViewMinimized(0);
        // Moving each script to the end leaves them there in the order of the array: a column A,
        // B, C, D with the array C, A becomes B, D, C, A.
        scripts_.Remove(node);
        scripts_.AddTail(node);
    }
    UpdateScriptLayout();
    return 0;
}

int CUIKSchematicView::HideScripts(QzObjectArray* array) {
    if (!array) return 0;
    sortScripts_ = 0;
    bool changed = false;
    for (int i = 0; i < array->GetCount(); ++i) {
        VNode* node = GetNodeFromQzObject(array->PositionFind(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        // Read before the flag is set, so hiding scripts that are hidden already causes no new
        // layout.
        if (!s->IsViewMinimized()) changed = true;
        s->SetViewMinimized(1);
        // A hidden script must not stay selected, nor anything inside it, or later commands would
        // act on what the user cannot see.
        if (IsInSelection(node)) RemoveFromSelection(node, 1);
        DeselectInside(node, 0);
    }
    if (changed) UpdateScriptLayout();
    return 0;
}

int CUIKSchematicView::ShowAllScripts() {
    // Brings back the automatic order that the other show and hide commands switch off.
    sortScripts_ = 1;
    bool changed = false;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        VScript* s = ScriptOf(static_cast<VNode*>(scripts_.GetAt(i)));
        if (!s) continue;
        if (s->IsViewMinimized()) changed = true;
        s->SetViewMinimized(0);
    }
    if (changed) UpdateScriptLayout();
    return 0;
}

int CUIKSchematicView::HideAllScripts() {
    sortScripts_ = 0;
    return HideEachScript(this, [this](VNode* node, VScript* s, bool selected) {
        bool changed = !s->IsViewMinimized();
        s->SetViewMinimized(1);
        if (selected) {
            RemoveFromSelection(node, 1);
            // Losing the selection counts as a change too, so the view is drawn again even if the
            // script was hidden before.
            changed = true;
        }
        return changed;
    });
}

int CUIKSchematicView::HideSelectedScripts() {
    sortScripts_ = 0;
    return HideEachScript(this, [this](VNode* node, VScript* s, bool selected) {
        // False means untouched, so without a selected script the column is not laid out again.
        if (!selected) return false;
        s->SetViewMinimized(1);
        RemoveFromSelection(node, 1);
        return true;
    });
}

int CUIKSchematicView::HideUnselectedScripts() {
    sortScripts_ = 0;
    return HideEachScript(this, [](VNode*, VScript* s, bool selected) {
        if (selected) return false;
        const bool changed = !s->IsViewMinimized();
        s->SetViewMinimized(1);
        return changed;
    });
}

int CUIKSchematicView::ExpandSelectedScripts() {
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        // The test for the present state is needed because Minimize(1) would collapse a script
        // that is already open.
        if (s && IsInSelection(node) && s->IsMinimized()) s->Minimize(1);
    }
    UpdateScriptLayout();
    return 0;
}

int CUIKSchematicView::CollapseSelectedScripts() {
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        // The same call as for expanding, with the test reversed, so scripts already collapsed
        // stay that way.
        if (s && IsInSelection(node) && !s->IsMinimized()) s->Minimize(1);
    }
    UpdateScriptLayout();
    return 0;
}

// Shown means listed in the column and not view-minimized; a collapsed script still counts as
// shown. Behaviors that are not scripts of the column give 0.
int CUIKSchematicView::IsBehaviorScriptShown(QzObject* object) {
    if (!object || !QzIsChildClassOf(object->GetClassID(), QZCID_BEHAVIOR)) return 0;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        // The object is not null here, so a match proves that the node is a script and ScriptOf
        // can be used without a test.
        if (BehaviorOfScript(node) == object) return ScriptOf(node)->IsViewMinimized() ? 0 : 1;
    }
    return 0;
}

int CUIKSchematicView::IsObjectScriptShown(QzObject* object) {
    if (!object || !QzIsChildClassOf(object->GetClassID(), QZCID_BEOBJECT)) return 0;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        QzBehavior* b = BehaviorOfScript(node);
        // The first script of the object in column order decides the answer; later ones are not
        // looked at.
        if (b && b->GetOwner() == object) return ScriptOf(node)->IsViewMinimized() ? 0 : 1;
    }
    return 0;
}
