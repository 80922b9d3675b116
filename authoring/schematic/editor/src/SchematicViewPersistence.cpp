// Drawn graphs around the composition's save and load: each script's graph
// is written into its behavior's interface chunk before a save and released
// after it, and read back from the chunks of the objects a load brought.
#include <cstring>
#include <string>
#include <strings.h>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "host/Errors.h"
#include "host/GlobalHelpers.h"
#include "host/ProgressDialog.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VScript.h"
#include "schematic/VTypes.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "SchematicEditorCommon.h"

namespace {

constexpr const char* kTooNew = "Graph file version is too new (unknown). Errors may appear.";
// The leading space belongs to the suffix, so it is 12 characters long, while EndsWithInvisible
// looks only for the 11 characters after the space.
constexpr const char* kInvisible = " (invisible)";

// The version a graph chunk declares, read as the graph loader reads it;
// -1 without a chunk.
int GraphVersionOf(QzBehavior* behavior) {
    QzStateChunk* chunk = behavior ? behavior->GetInterfaceChunk() : nullptr;
    if (!chunk) return -1;
    chunk->StartRead();
    // A chunk with neither identifier counts as version 1, which LoadGraphs then refuses as too
    // old.
    int version = 1;
    if (chunk->SeekIdentifier(1))
        version = chunk->ReadInt();
    else if (chunk->SeekIdentifier(0xB0000001u))
        version = chunk->ReadInt();
    // A number of 13 or more counts only when the chunk also has identifier 1. A chunk that has
    // just 0xB0000001 with 15 behind it is reported as 1.
    if (!chunk->SeekIdentifier(1) && version >= 13) version = 1;
    // The seeks and ReadInt moved the read position, so it is put back for whoever reads the chunk
    // next.
    chunk->StartRead();
    return version;
}

// Ignores case, and a null name counts as an empty one. The length test comes first because name +
// n - 11 would point before the string for a shorter name.
bool EndsWithInvisible(const char* name) {
    const std::size_t n = name ? std::strlen(name) : 0;
    return n >= 11 && strcasecmp(name + n - 11, "(invisible)") == 0;
}

}  // namespace

// The object passed in is ignored: the scripts in the column decide what is written. The chunks
// made here stay on the behaviors until ReleaseGraphChunks drops them.
int CUIKSchematicView::SaveGraphs(QzObject*) {
    if (!vectorWindow_ || !vectorWindow_->GetManager()) return 0;
    ProgressDialog progress(nullptr);
    progress.Open();
    progress.SetText("Saving Behaviors Graphs");
    progress.SetRange(0, scripts_.GetCount());
    progress.SetStep(1);
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        if (node && IsVNodeKindOf(node, VT_SCRIPT)) VManager::SaveBehaviorGeometry(node, nullptr, 0);
        // Steps for skipped entries too, since the range was set from the full count of the list.
        progress.StepIt();
    }
    progress.Close();
    return 0;
}

int CUIKSchematicView::ClearSavedGraphs(QzObject* level) { return ReleaseGraphChunks(level); }

// LoadGraphs takes a chunk on a behavior as a stored graph to be read, so the chunks must not stay
// behind once the save is over.
int CUIKSchematicView::ReleaseGraphChunks(QzObject*) {
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        if (!node || !IsVNodeKindOf(node, VT_SCRIPT)) continue;
        QzObject* o = node->GetObject()->GetQzObject();
        if (IsBehavior(o)) static_cast<QzBehavior*>(o)->SetInterfaceChunk(nullptr);
    }
    return 0;
}

// Passes 0 for noAppend, so loaded building blocks are also hung into their owner's script. The
// second argument is ignored.
int CUIKSchematicView::AddScriptsOfObjects(QzObjectArray* objects, int) {
    LoadGraphs(objects, 0);
    return 0;
}

// Works in passes over the same array: find the last behavior, check the versions of the whole
// batch, then read the graphs, and lay the column out once at the end.
void CUIKSchematicView::LoadGraphs(QzObjectArray* array, int noAppend) {
    if (!array) return;
    CUIKVectorWindow* target = loadIntoDraft_ ? vectorWindow_ : FindWindowByMode(1);
    VManager* m = target ? target->GetManager() : nullptr;
    if (!m) return;
    ProgressDialog progress(nullptr);
    progress.Open();
    progress.SetText("Loading Behavior Graph");
    progress.SetRange(0, array->GetCount());
    progress.SetStep(1);

    // Searches from the end for the last behavior, so that the loops and the progress range can
    // stop there. With no behavior in the array nothing is read.
    int last = -1;
    for (int i = array->GetCount() - 1; i >= 0 && last < 0; --i) {
        QzObject* o = array->PositionFind(i);
        if (o && o->GetClassID() == QZCID_BEHAVIOR) last = i;
    }
    if (last < 0) {
        progress.Close();
        return;
    }
    // Graphs of the first formats cannot be read any more: judged on the
    // chunks this batch brings, not on what an earlier load read.
    bool met = false;
    for (int i = 0; i <= last; ++i) {
        QzObject* o = array->PositionFind(i);
        if (!IsBehavior(o)) {
            // The behaviors are taken as one unbroken run. In place, b1, b2, place, b3 the run is
            // b1 and b2, and b3 is neither checked here nor loaded below.
            if (met) break;
            continue;
        }
        met = true;
        const int version = GraphVersionOf(static_cast<QzBehavior*>(o));
        // A behavior without chunk gives -1 and passes, as does version 4 or later. Checking the
        // run before the first graph is read means a refused batch adds nothing to the view.
        if (version >= 1 && version <= 3) {
            PrintStatus(
                "A too Old file has been loaded.\nTo update this file, please use Zelk version prior to 205\n,then "
                "load&save your file",
                1);
            progress.Close();
            return;
        }
    }

    m->ResetVersionPrompt();
    bool first = true;
    bool processed = false;
    bool declined = false;
    for (int i = 0; i <= last; ++i) {
        QzObject* o = array->PositionFind(i);
        if (!IsBehavior(o)) {
            if (first) continue;
            break;
        }
        auto* b = static_cast<QzBehavior*>(o);
        QzObject* owner = b->GetOwner();
        CString text;
        text.Format("Loading Behavior Graph\nScript : <%s>\nOwner : <%s>", b->GetName() ? b->GetName() : "",
                    owner ? (owner->GetName() ? owner->GetName() : "") : "no name");
        progress.SetText(text);
        if (first) {
            // The bar covers the run only: with the first behavior at 3 and the last at 7 the
            // range is 3 to 8, one step for each of the five.
            progress.SetRange(i, last + 1);
            progress.SetStep(1);
            first = false;
        }
        // A behavior that has no stored graph of its own may have been drawn
        // already by its script's graph: it keeps that drawing.
        const bool stored = b->GetInterfaceChunk() != nullptr;
        if (!stored && GetNodeFromQzObject(b)) {
            progress.StepIt();
            continue;
        }
        VNode* node = nullptr;
        const int result = m->LoadBehaviorGeometry(0, 0, b->GetID(), &node);
        processed = true;
        // Only remembered here, so the message appears once for the batch and not once per
        // behavior.
        if (result == AppError::NewerGraph) declined = true;
        if (node && IsVNodeKindOf(node, VT_SCRIPT)) {
            VObject* e = node->GetObject();
            VRectF r = e->GetRect();
            // The band is cut back to its left part; the layout pass after the loop computes the
            // content width of the visible scripts again.
            r.right = r.left + kScriptLeftPartWidth;
            e->SetRect(r);
            scripts_.AddUnique(node);
        } else if (node && IsVNodeKindOf(node, VT_BEHAVIOR)) {
            // The block has been drawn but has no place in the column yet; AddScript finds the
            // existing node and hangs it into the owner's script.
            if (!noAppend) AddScript(b, 0);
        } else if (!node && result != AppError::NewerGraph) {
            AddScript(b, 1);
            // Only a script is shown as a band without graph; its name says so.
            if (b->GetType() == QZBEHAVIOR_TYPE_SCRIPT && !EndsWithInvisible(b->GetName())) {
                CString name = b->GetName() ? b->GetName() : "";
                name += kInvisible;
                b->SetName(name);
                // AddScript labelled the node with the old name, so the label has to follow the
                // behavior's new one.
                if (VNode* n = GetNodeFromQzObject(b)) n->GetObject()->SetName(name);
            }
        }
        progress.StepIt();
    }
    if (declined) PrintStatus(kTooNew, 1);
    progress.Close();
    m->CheckLoadedBehaviors();
    m->PostLoadShortcuts(&shortcutRegistry_);
    if (filterBox_ && filterBox_->IsOpen()) filterBox_->Refresh();
    // When no graph was read the column has not changed, and a redraw is enough.
    if (processed) {
        UpdateScriptLayout();
    } else {
        UpdateScrollbars();
        target->Draw(nullptr, true, nullptr, false);
    }
}

// The pointer carries the id itself and is never dereferenced.
int CUIKSchematicView::LoadGraph(void* data) {
    return LoadGraphById(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data)));
}

// Reads a single graph without touching the script column, and returns 0 whatever the outcome.
int CUIKSchematicView::LoadGraphById(QZ_ID behavior) {
    CUIKVectorWindow* target = FindWindowByMode(loadIntoDraft_ ? 2 : 1);
    VManager* m = target ? target->GetManager() : nullptr;
    if (!m) return 0;
    m->ResetVersionPrompt();
    if (m->LoadBehaviorGeometry(0, 0, behavior, nullptr) == AppError::NewerGraph) PrintStatus(kTooNew, 1);
    return 0;
}

int CUIKSchematicView::ReloadBehaviorGraph(QzBehavior* behavior) {
    ReloadGraph(behavior);
    return 0;
}

void CUIKSchematicView::ReloadGraph(QzBehavior* behavior) {
    CUIKVectorWindow* window = FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!behavior || !m) return;
    m->ResetVersionPrompt();
    if (m->LoadBehaviorGeometry(0, 0, behavior->GetID(), nullptr) == AppError::NewerGraph) PrintStatus(kTooNew, 1);
    m->CheckLoadedBehaviors();
    m->PostLoadShortcuts(&shortcutRegistry_);
    // The rest concerns only the column, where nothing but scripts is listed.
    if (!(behavior->GetType() & QZBEHAVIOR_TYPE_SCRIPT)) return;
    if (VNode* node = GetNodeFromQzObject(behavior); node && IsVNodeKindOf(node, VT_SCRIPT)) scripts_.AddUnique(node);
    // SortScripts returns early while this flag is set. It also returns early when sorting is
    // switched off, so RestackScripts is called on its own afterwards.
    scriptsSorted_ = 0;
    SortScripts(1);
    RestackScripts(nullptr);
    UpdateScrollbars();
}

// Returns 1 when the band was replaced by a graph, and 0 when the node is no script, has no
// behavior or already shows its graph.
int CUIKSchematicView::ShowScriptGraph(VNode* node) {
    CUIKVectorWindow* window = FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    VScript* script = IsVNodeKindOf(node, VT_SCRIPT) ? static_cast<VScript*>(node->GetObject()) : nullptr;
    QzBehavior* behavior = script ? script->GetQzBehavior() : nullptr;
    if (!m || !behavior || !script->IsGraphHidden()) return 0;
    // The band without graph gives way to the graph read back from a chunk
    // that lays the engine graph out, as a stored graph would be read.
    if (IsInSelection(node)) RemoveFromSelection(node, 1);
    DeselectInside(node, 0);
    if (window->GetPickedNode() == node) window->SetPickedNode(nullptr);
    ForgetHoveredNodes();
    scripts_.Remove(node);
    RemoveQzObjectFromNodeMap(behavior);
    node->DeleteTree(m, true, true);
    m->DeleteObject(node);
    if (EndsWithInvisible(behavior->GetName())) {
        std::string name = behavior->GetName();
        name.resize(name.size() - std::strlen(kInvisible));
        behavior->SetName(name.c_str());
    }
    VManager::WriteLaidOutGeometry(behavior);
    ReloadGraph(behavior);
    // ReloadGraph made a new node, so it is looked up again; the old pointer is dead. Its layout
    // may change the band's height, hence the second stacking.
    if (VNode* shown = GetNodeFromQzObject(behavior); shown && IsVNodeKindOf(shown, VT_SCRIPT)) {
        static_cast<VScript*>(shown->GetObject())->UpdateLayout();
        RestackScripts(nullptr);
    }
    UpdateScrollbars();
    window->Draw(nullptr, true, nullptr, false);
    SetLevelModified(1);
    return 1;
}
