// What the schematic view keeps across saves and loads: its drawn graphs
// and its view state chunk.
#include "schematic/editor/parts/SchematicViewPersistence.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "host/Errors.h"
#include "host/GlobalHelpers.h"
#include "host/ProgressDialog.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicShortcutRegistry.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// Stores and restores what the schematic view keeps with a level: the scripts' drawn graphs, held
// as interface chunks on their behaviors, and a view state chunk with window origins and
// breakpoints. Loading reads the graphs through the window's manager, then repairs shortcuts, lays
// out the script column and isolates a box that was saved so. A script without a readable graph is
// shown as a band, and ShowScriptGraph can later replace the band with a laid-out graph. The view
// state must be read in the order in which it was written.
constexpr const char* kTooNew = "Graph file version is too new (unknown). Errors may appear.";
// The suffix is added with its leading space, 12 characters in all, while EndsWithInvisible looks
// only for the 11 from the bracket on.
constexpr const char* kInvisible = " (invisible)";

// The view state chunk's marks.
constexpr std::uint32_t kViewStateMark = 0x123;
// Followed in the chunk by a count and an x and y pair for each counted window. These marks are
// stored with the data and searched for on reading, so changing a value makes existing chunks
// unreadable.
constexpr std::uint32_t kWindowOrigins = 0x124;
constexpr std::uint32_t kDebugPart = 0x125;

// Case is ignored and a null name gives false. "Door (INVISIBLE)" has 16 characters, so the
// comparison starts at 5, on the bracket, and succeeds.
bool EndsWithInvisible(const char* name) {
    const std::size_t n = name ? std::strlen(name) : 0;
    return n >= 11 && strcasecmp(name + n - 11, "(invisible)") == 0;
}

}  // namespace

bool SchematicViewPersistence::LoadIntoDraft() const { return edit_.loadIntoDraft != 0; }

// Writes the geometry of each script in the column. The bar steps for skipped entries as well,
// since its range is the column's whole count.
int SchematicViewPersistence::SaveGraphs(CUIKVectorWindow* window) {
    if (!window || !window->GetManager()) return 0;
    ProgressDialog progress(nullptr);
    progress.Open();
    progress.SetText("Saving Behaviors Graphs");
    progress.SetRange(0, column_.Scripts().GetCount());
    progress.SetStep(1);
    for (int i = 0; i < column_.Scripts().GetCount(); ++i) {
        auto* node = static_cast<VNode*>(column_.Scripts().GetAt(i));
        if (node && IsVNodeKindOf(node, VT_SCRIPT)) VManager::SaveBehaviorGeometry(node, nullptr, 0);
        progress.StepIt();
    }
    progress.Close();
    return 0;
}

// Takes the stored graph away from each script's behavior; the drawings in the view stay.
// AddScriptsOfObjects afterwards sees these behaviors as having no graph of their own.
int SchematicViewPersistence::ClearSavedGraphs() {
    for (int i = 0; i < column_.Scripts().GetCount(); ++i) {
        auto* node = static_cast<VNode*>(column_.Scripts().GetAt(i));
        if (!node || !IsVNodeKindOf(node, VT_SCRIPT)) continue;
        QzObject* o = node->GetObject()->GetQzObject();
        if (IsBehavior(o)) static_cast<QzBehavior*>(o)->SetInterfaceChunk(nullptr);
    }
    return 0;
}

// Loads the graphs of the behaviors in a batch of objects and puts their scripts in the column.
// Only the first unbroken run of behaviors in the array is handled. With noAppend set, a behavior
// whose graph loads as a plain behavior is not added to the column.
void SchematicViewPersistence::AddScriptsOfObjects(CUIKVectorWindow* window, QzObjectArray* array, int noAppend) {
    if (!array) return;
    // The first formats' graphs cannot be read any more: a batch after one
    // that read such a graph is refused whole.
    if (const int version = VManager::GetLoadedGraphVersion(); version >= 1 && version <= 3) {
        PrintStatus(
            "A too Old file has been loaded.\nTo update this file, please use Zelk version prior to 205\n,then "
            "load&save your file",
            1);
        return;
    }

    CUIKVectorWindow* target = LoadIntoDraft() ? window : windows_.FindWindowByMode(1);
    VManager* m = target ? target->GetManager() : nullptr;
    if (!m) return;
    ProgressDialog progress(nullptr);
    progress.Open();
    progress.SetText("Loading Behavior Graph");
    progress.SetRange(0, array->GetCount());
    progress.SetStep(1);

    int last = -1;
    // Searches from the end for the last behavior, which bounds the loop below; a batch without
    // one finishes here and leaves the column alone.
    for (int i = array->GetCount() - 1; i >= 0 && last < 0; --i) {
        QzObject* o = array->PositionFind(i);
        if (o && o->GetClassID() == QZCID_BEHAVIOR) last = i;
    }
    if (last < 0) {
        progress.Close();
        return;
    }
    m->ResetVersionPrompt();
    bool first = true;
    bool processed = false;
    bool declined = false;
    for (int i = 0; i <= last; ++i) {
        QzObject* o = array->PositionFind(i);
        if (!IsBehavior(o)) {
            // Objects ahead of the run are skipped, and the first object after it ends the loop.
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
            // The range is narrowed to the run once its start is known: behaviors at 4 to 6 give 4
            // to 7, one step for each of the three.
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
        if (result == AppError::NewerGraph) declined = true;
        if (node && IsVNodeKindOf(node, VT_SCRIPT)) {
            VObject* e = node->GetObject();
            VRectF r = e->GetRect();
            // Only the right edge moves: the script's rectangle is cut to the width of its left
            // part before the column is laid out.
            r.right = r.left + kScriptLeftPartWidth;
            e->SetRect(r);
            column_.Scripts().AddUnique(node);
        } else if (node && IsVNodeKindOf(node, VT_BEHAVIOR)) {
            if (!noAppend) column_.AddScript(b, 0);
        } else if (!node) {
            // No node came back, so the behavior is entered in the column without a graph.
            column_.AddScript(b, 1);
            // Only a script is shown as a band without graph; its name says so.
            if (b->GetType() == QZBEHAVIOR_TYPE_SCRIPT && !EndsWithInvisible(b->GetName())) {
                // "Door" becomes "Door (invisible)" on the engine object and on the element alike.
                // The test above keeps the suffix from being added again when the behavior is
                // loaded another time.
                CString name = b->GetName() ? b->GetName() : "";
                name += kInvisible;
                b->SetName(name);
                if (VNode* n = GetNodeFromQzObject(b)) n->GetObject()->SetName(name);
            }
        }
        progress.StepIt();
    }
    // The warning is given once for the whole batch, however many graphs were too new.
    if (declined) PrintStatus(kTooNew, 1);
    progress.Close();
    // These run after the whole batch, because a shortcut and its source can come from different
    // graphs. The registry's own id list is passed in.
    m->CheckLoadedBehaviors();
    m->PostLoadShortcuts(&shortcuts_.Ids());
    if (panels_.IsFilterBoxOpen()) panels_.filterBox->Refresh();
    // If every behavior kept the drawing it had, no layout is needed, and refreshing the scroll
    // ranges and the window is enough.
    if (processed) {
        column_.UpdateScriptLayout(window);
    } else {
        column_.UpdateScrollRanges();
        target->Draw(nullptr, true, nullptr, false);
    }
    IsolateLoadedBox(m, target);
}

void SchematicViewPersistence::IsolateLoadedBox(VManager* m, CUIKVectorWindow* window) {
    // A box saved while it was shown alone is shown alone again, once its
    // graph is laid out, and the isolate button says so.
    VNode* isolated = m->TakeIsolatedNode();
    if (!isolated || !IsVNodeKindOf(isolated, VT_BEHAVIOR)) return;
    isolation_.Isolate(isolated);
    if (window) window->Draw(nullptr, true, nullptr, false);
}

// Reads one behavior's graph into the mode 2 window when loading into the draft, and into the mode
// 1 window otherwise. It does not touch the script column, and it returns 0 whether or not
// anything was read.
int SchematicViewPersistence::LoadGraph(QZ_ID behavior) {
    CUIKVectorWindow* target = windows_.FindWindowByMode(LoadIntoDraft() ? 2 : 1);
    VManager* m = target ? target->GetManager() : nullptr;
    if (!m) return 0;
    m->ResetVersionPrompt();
    if (m->LoadBehaviorGeometry(0, 0, behavior, nullptr) == AppError::NewerGraph) PrintStatus(kTooNew, 1);
    return 0;
}

// The single-behavior counterpart of AddScriptsOfObjects, for the mode 1 window. A behavior that
// is not a script is done once the shortcuts are repaired.
void SchematicViewPersistence::ReloadBehaviorGraph(QzBehavior* behavior) {
    CUIKVectorWindow* window = windows_.FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!behavior || !m) return;
    m->ResetVersionPrompt();
    if (m->LoadBehaviorGeometry(0, 0, behavior->GetID(), nullptr) == AppError::NewerGraph) PrintStatus(kTooNew, 1);
    m->CheckLoadedBehaviors();
    m->PostLoadShortcuts(&shortcuts_.Ids());
    if (!(behavior->GetType() & QZBEHAVIOR_TYPE_SCRIPT)) return;
    if (VNode* node = GetNodeFromQzObject(behavior); node && IsVNodeKindOf(node, VT_SCRIPT))
        column_.Scripts().AddUnique(node);
    // The order matters: sorting settles the sequence, stacking gives the scripts their positions
    // from it, and the scroll ranges follow from those positions.
    column_.MarkUnsorted();
    column_.SortScripts(1);
    column_.RestackScripts(nullptr);
    column_.UpdateScrollRanges();
    IsolateLoadedBox(m, window);
}

// Removes a script's drawing and leaves its engine behavior in place. Everything that refers to
// the node lets go of it before it is deleted: selection, picked node, hover state, column and
// node map.
void SchematicViewPersistence::ForgetDrawnScript(VNode* node) {
    CUIKVectorWindow* window = windows_.FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    VScript* script = IsVNodeKindOf(node, VT_SCRIPT) ? static_cast<VScript*>(node->GetObject()) : nullptr;
    if (!m || !script) return;
    if (selection_.IsInSelection(node)) selection_.RemoveFromSelection(node, 1);
    selection_.DeselectInside(window, node, 0);
    if (window->GetPickedNode() == node) window->SetPickedNode(nullptr);
    if (forgetHovered_) forgetHovered_();
    column_.Scripts().Remove(node);
    // Without this the behavior would still lead to the deleted node, and GetNodeFromQzObject
    // would hand it out during the next load.
    if (QzBehavior* behavior = script->GetQzBehavior()) RemoveQzObjectFromNodeMap(behavior);
    // The nodes below go first, while the script node that leads to them still exists.
    node->DeleteTree(m, true, true);
    m->DeleteObject(node);
}

// Returns 1 if the band was replaced by a graph, and 0 if the node is not a script with an engine
// behavior and a hidden graph. The node passed in is deleted on the way, so the caller must not
// use it after a result of 1.
int SchematicViewPersistence::ShowScriptGraph(VNode* node) {
    CUIKVectorWindow* window = windows_.FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    VScript* script = IsVNodeKindOf(node, VT_SCRIPT) ? static_cast<VScript*>(node->GetObject()) : nullptr;
    QzBehavior* behavior = script ? script->GetQzBehavior() : nullptr;
    if (!m || !behavior || !script->IsGraphHidden()) return 0;
    // The band without graph gives way to the graph read back from a chunk
    // that lays the engine graph out, as a stored graph would be read.
    ForgetDrawnScript(node);
    if (EndsWithInvisible(behavior->GetName())) {
        std::string name = behavior->GetName();
        name.resize(name.size() - std::strlen(kInvisible));
        behavior->SetName(name.c_str());
    }
    // The geometry has to be written before the reload, which reads it back from the behavior.
    VManager::WriteLaidOutGeometry(behavior);
    ReloadBehaviorGraph(behavior);
    // The reload makes a new node, so it is looked up through the behavior, the one thing that
    // outlives the old drawing.
    if (VNode* shown = GetNodeFromQzObject(behavior); shown && IsVNodeKindOf(shown, VT_SCRIPT)) {
        static_cast<VScript*>(shown->GetObject())->UpdateLayout();
        column_.RestackScripts(nullptr);
    }
    column_.UpdateScrollRanges();
    window->Draw(nullptr, true, nullptr, false);
    SetLevelModified(1);
    return 1;
}

// ---------------------------------------------------------------- view state

int SchematicViewPersistence::WriteViewState(QzInterfaceObjectManager* manager) {
    // Wraps the state in a chunk of its own: writing is opened before the contents and closed
    // after them, and only the finished chunk is handed to the manager.
    if (!manager) return 0;
    QzStateChunk* chunk = CreateQzStateChunk(QZ_CLASSID(1));
    if (!chunk) return 0;
    chunk->StartWrite();
    WriteViewState(chunk);
    chunk->CloseChunk();
    manager->AddStateChunk(chunk);
    return 0;
}

// The layout is the view state mark, the origins mark, the window count, an x and y pair for each
// window, the debug mark and then the breakpoints.
int SchematicViewPersistence::WriteViewState(QzStateChunk* chunk) {
    if (!chunk) return 0;
    // The count precedes the pairs in the chunk, so the windows are counted in a pass of their
    // own. Both loops have to apply the same test: with managers on windows of modes 1, 2 and 1,
    // the count is 2 and four floats follow.
    std::int32_t n = 0;
    for (int i = 0; i < windows_.windows.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(windows_.windows.GetAt(i));
        if (v && v->GetMode() == 1 && v->GetManager()) ++n;
    }
    chunk->WriteIdentifier(kViewStateMark);
    chunk->WriteIdentifier(kWindowOrigins);
    chunk->WriteInt(n);
    for (int i = 0; i < windows_.windows.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(windows_.windows.GetAt(i));
        if (!v || v->GetMode() != 1 || !v->GetManager()) continue;
        VPointF origin = v->GetManager()->GetOrigin(v);
        chunk->WriteFloat(origin.x);
        chunk->WriteFloat(origin.y);
    }
    // The mark is written even when there is no debugging tools window; nothing follows it then.
    chunk->WriteIdentifier(kDebugPart);
    if (panels_.debuggingTools) panels_.debuggingTools->SaveBreakpoints(chunk);
    return 0;
}

// Looks for the first chunk with the view state mark, and the loop stops with that chunk still in
// hand. If there are chunks but none has the mark, the column is still stacked and the window
// drawn.
int SchematicViewPersistence::ReadViewState(CUIKVectorWindow* window, QzInterfaceObjectManager* manager) {
    if (!manager || manager->GetChunkCount() <= 0) return 0;
    QzStateChunk* chunk = nullptr;
    bool found = false;
    for (int i = 0; i < manager->GetChunkCount() && !found; ++i) {
        chunk = manager->GetChunk(i);
        if (!chunk) continue;
        chunk->StartRead();
        found = chunk->SeekIdentifier(kViewStateMark) != 0;
    }
    if (found) ReadViewState(chunk);
    column_.RestackScripts(nullptr);
    if (window) window->Draw(nullptr, true, nullptr, false);
    return 0;
}

int SchematicViewPersistence::ReadViewState(QzStateChunk* chunk) {
    if (!chunk) return 0;
    // Reading starts over here, so it makes no difference that the caller has already moved
    // through the chunk looking for the mark.
    chunk->StartRead();
    if (!chunk->SeekIdentifier(kViewStateMark)) return 0;
    if (chunk->SeekIdentifier(kWindowOrigins)) {
        int n = chunk->ReadInt();
        // A count the chunk cannot hold reads nothing.
        if (n > 0 && !chunk->CheckCount(n, 2)) n = 0;
        CUIKVectorWindow* window = windows_.FindWindowByMode(1);
        for (int i = 0; i < n; ++i) {
            VPointF origin;
            origin.x = chunk->ReadFloat();
            origin.y = chunk->ReadFloat();
            if (window && window->GetManager()) window->ScrollTo(&origin, false, true);
        }
    }
    // The mark is searched for on its own, so breakpoints are found even if the chunk has no
    // origins section.
    if (chunk->SeekIdentifier(kDebugPart) && panels_.debuggingTools) panels_.debuggingTools->LoadBreakpoints(chunk);
    return 0;
}
