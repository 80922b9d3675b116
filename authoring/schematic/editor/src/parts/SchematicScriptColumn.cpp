// The script column of the schematic view's script window.
#include "schematic/editor/parts/SchematicScriptColumn.h"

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
#include "schematic/model/BehaviorDescription.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "uikit/UIKEditor.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "sys/debugout.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// The column's order: level scripts, place scripts, the other classes by
// class name, scene scripts; then owner name and script name. Scripts
// without owner follow, by name, and those without engine behavior last.
struct ScriptKey {
    // Compared first, from 0 to 5, the lowest at the top of the column. The strings are borrowed
    // pointers, so a key may not outlive the names it points to; SortScripts builds its keys and
    // drops them within one call.
    int rank = 0;
    const char* className = "";
    const char* ownerName = "";
    const char* scriptName = "";
};

ScriptKey KeyOf(VNode* node) {
    ScriptKey k;
    QzBehavior* b = BehaviorOfScript(node);
    if (!b) {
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
        // Only this rank fills className. In the others it stays empty, so the class comparison
        // ties and the owner's name decides.
        k.rank = 2;
        const char* cn = QzClassIDToString(c);
        k.className = cn ? cn : "";
    }
    return k;
}

// Names compare as unsigned bytes.
int Compare(const char* a, const char* b) { return std::strcmp(a, b); }

// Two equal keys give false both ways, which the sort needs as a strict order. A level's script
// "B" comes before a place's script "A", because the rank is settled before any name is looked at.
bool Before(const ScriptKey& a, const ScriptKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (int c = Compare(a.className, b.className)) return c < 0;
    if (int c = Compare(a.ownerName, b.ownerName)) return c < 0;
    return Compare(a.scriptName, b.scriptName) < 0;
}

}  // namespace

// ---------------------------------------------------------------- adding

VNode* SchematicScriptColumn::AddScript(QzBehavior* behavior, int hidden) {
    // The window of mode 1 is used whichever window is active, and without its manager nothing can
    // be added.
    CUIKVectorWindow* window = windows_.FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!behavior || !m) return nullptr;
    if (behavior->GetType() == QZBEHAVIOR_TYPE_SCRIPT) return AddScriptBand(behavior, hidden, window, m);

    // A building block or sub-behavior goes into its owner's first shown
    // script, below what the script holds.
    QzBeObject* owner = behavior->GetOwner();
    QzBehavior* script = nullptr;
    if (!owner)
        PrintStatus("Warning : schematic view, behavior without owner (::AddScript)", 1);
    else
        script = GetFirstShownScript(owner);
    // Also reached when the owner has no shown script to put the block in. A node the behavior
    // already has is then removed, after a behavior container has let go of its engine object.
    if (!script) {
        OutputDebugStringA("SchematicView::AddScript, behavior without owner");
        if (VNode* node = GetNodeFromQzObject(behavior)) {
            if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER)) node->GetObject()->SetQzObject(nullptr);
            removal_.RemoveNode(window, node, m, 1);
        }
        return nullptr;
    }
    // Set by BandForBlock when it had to create the band. A new band takes its block at 0, an
    // existing one below its lowest child.
    bool madeScript = false;
    VNode* scriptNode = BandForBlock(script, window, m, madeScript);
    if (!IsVNodeKindOf(scriptNode, VT_SCRIPT)) return nullptr;
    const float y = madeScript ? 0.0f : NextBlockTop(scriptNode);
    auto* s = static_cast<VScript*>(scriptNode->GetObject());
    // Read once, before anything is added, as the steps below depend on it: a folded script skips
    // the layout calls and hides the new block and link again.
    const bool collapsed = s->IsMinimized() != 0;

    VNode* node = GetNodeFromQzObject(behavior);
    if (!node) {
        node = creation_.CreateBehaviorNode(window, behavior);
        // Sized to its pins and, a building block, to its title, as a block
        // dropped on the schematic is: the title is centred and clipped to
        // the box, so the usual five units would cut a long name at both ends.
        if (IsVNodeKindOf(node, VT_BEHAVIOR)) static_cast<VBehavior*>(node->GetObject())->FitToPins(0);
    }
    if (node) {
        // The block is shown while it is placed and its local parameters are attached to its pins,
        // and only then hidden if the script is folded. It stands four units to the right of the
        // script's left part.
        const float ux = VManager::GetUnitX();
        node->SetVisible(true, true, nullptr);
        scriptNode->AddChild(node);
        node->SetPosition(VPointF(kScriptLeftPartWidth + 4 * ux, y));
        if (IsVNodeKindOf(node, VT_BEHAVIOR)) static_cast<VBehavior*>(node->GetObject())->AttachLocalToPins(m);
        if (collapsed) node->SetVisible(false, true, nullptr);
    }
    if (!collapsed) {
        s->UpdateLayout();
        // The start is put back at the block's height after the rebuild; y is 0 here, since the
        // band is new.
        if (madeScript) {
            s->RebuildFromQzBehavior();
            if (VStarter* st = s->GetStarter())
                if (st->GetNode()) st->GetNode()->SetPosition(VPointF(kScriptLeftPartWidth, y));
        }
    }
    // LinkStartToBlock uses input 0 and the starter's node without checking them, so these tests
    // are its precondition.
    if (node && behavior->GetInputCount() > 0 && s->GetStarter() && s->GetStarter()->GetNode())
        LinkStartToBlock(script, s, behavior, node, collapsed, window, m);
    // Comes after the linking, so that the new link is hidden with the others or included in the
    // final layout.
    if (collapsed) {
        s->ShowLocalParameters(false);
        s->ShowLinks(false, true);
    } else {
        s->UpdateLayout();
    }
    return node;
}

// The new band goes below the summed heights of all scripts in the column, hidden ones included;
// the next full restack gives it its final place. A behavior that already has a node is not built
// again: the node is moved and, if it is a script, listed once.
VNode* SchematicScriptColumn::AddScriptBand(QzBehavior* behavior, int hidden, CUIKVectorWindow* window, VManager* m) {
    const float uy = VManager::GetUnitY();
    float y = 0.0f;
    for (int i = 0; i < scripts_.GetCount(); ++i)
        if (VScript* s = ScriptOf(static_cast<VNode*>(scripts_.GetAt(i)))) y += s->GetHeight();
    VNode* node = GetNodeFromQzObject(behavior);
    if (node) {
        node->SetPosition(VPointF(0.0f, y));
        if (IsVNodeKindOf(node, VT_SCRIPT)) scripts_.AddUnique(node);
        return node;
    }
    node = m->CreateObjectInGraph(VT_SCRIPT, window);
    if (!node) return nullptr;
    // Without this reset SortScripts would return early and leave the new script at the end.
    sorted_ = 0;
    node->SetPosition(VPointF(0.0f, y));
    auto* s = static_cast<VScript*>(node->GetObject());
    if (hidden) s->SetGraphHidden(1);
    s->SetQzObject(behavior);
    s->VObject::SetName(behavior->GetName());
    SetNodeForQzObject(behavior, node);
    behavior->UseGraph();
    behavior->SetFlags(behavior->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    s->RebuildFromQzBehavior();
    // Five units high; the band grows later when its contents ask.
    s->AddHeight(5 * uy - s->GetHeight());
    // A hidden script gets no starter node, and no "Start" input is created for it here.
    if (!hidden) {
        if (VNode* sn = m->CreateObjectInGraph(VT_STARTER, window)) {
            sorted_ = 0;
            auto* st = static_cast<VStarter*>(sn->GetObject());
            st->SetName("Start");
            st->Build();
            // The first input is reused if there is one, so "Start" is created only on a behavior
            // without inputs.
            QzBehaviorIO* in = behavior->GetInputCount() ? behavior->GetInput(0) : behavior->CreateInput("Start");
            st->SetQzObject(in);
            node->AddChild(sn);
            s->SetStarter(st);
            st->SetScript(s);
            sn->SetPosition(VPointF(kScriptLeftPartWidth, y + 2 * uy));
        }
    }
    if (IsVNodeKindOf(node, VT_SCRIPT)) scripts_.AddUnique(node);
    return node;
}

// Starts two units below the band's top, the height at which AddScriptBand puts the starter, and
// moves down past each child that reaches lower. With a unit of 20 and a band at 100 an empty
// script gives 140; a behavior whose box ends at 200 counts as 180 and gives 220.
float SchematicScriptColumn::NextBlockTop(VNode* scriptNode) {
    const float uy = VManager::GetUnitY();
    float y = scriptNode->GetPosition().y + 2 * uy;
    VObject* starter = static_cast<VScript*>(scriptNode->GetObject())->GetStarter();
    for (int i = 0; i < scriptNode->GetChildCount(); ++i) {
        VNode* child = scriptNode->GetChild(i);
        // The starter is left out, so the first block stands level with it instead of below it.
        if (!child || !child->GetObject() || child->GetObject() == starter) continue;
        float bottom = child->GetBoundingRect().bottom;
        // One unit less for a behavior, so the next block starts one unit below its bounding box,
        // against two for other children.
        if (IsVNodeKindOf(child, VT_BEHAVIOR)) bottom -= uy;
        if (bottom + 2 * uy > y) y = bottom + 2 * uy;
    }
    return y;
}

// Gives the script's node, building band and starter if there is none. made is written only on
// creation, so the caller must set it to false first.
VNode* SchematicScriptColumn::BandForBlock(QzBehavior* script, CUIKVectorWindow* window, VManager* m, bool& made) {
    VNode* scriptNode = GetNodeFromQzObject(script);
    if (scriptNode) return scriptNode;
    scriptNode = m->CreateObjectInGraph(VT_SCRIPT, window);
    if (!scriptNode) return nullptr;
    made = true;
    auto* s = static_cast<VScript*>(scriptNode->GetObject());
    s->SetQzObject(script);
    // The column no longer counts as sorted, so the next sort moves the band from the list's end
    // to its place.
    sorted_ = 0;
    s->UpdateName();
    SetNodeForQzObject(script, scriptNode);
    scripts_.AddUnique(scriptNode);
    scriptNode->SetPosition(VPointF(0.0f, 0.0f));
    if (VNode* sn = m->CreateObjectInGraph(VT_STARTER, window)) {
        auto* st = static_cast<VStarter*>(sn->GetObject());
        st->SetName("ScriptStart");
        st->Build();
        st->SetQzObject(script->GetInputCount() ? script->GetInput(0) : script->CreateInput("Start"));
        scriptNode->AddChild(sn);
        s->SetStarter(st);
        st->SetScript(s);
    }
    return scriptNode;
}

// Both ends are set first, and a result of 0 counts as success. Only then does the link join the
// engine script, the script's own list and the block, so a failure leaves nothing to undo but the
// link node, which is deleted.
void SchematicScriptColumn::LinkStartToBlock(QzBehavior* script, VScript* s, QzBehavior* block, VNode* node,
                                             bool collapsed, CUIKVectorWindow* window, VManager* m) {
    VNode* ln = m->CreateObjectInGraph(VT_LINK, window);
    auto* link = ln ? static_cast<VLink*>(ln->GetObject()) : nullptr;
    VNode* starterNode = s->GetStarter()->GetNode();
    if (link && link->SetIOSource(s->GetStarter()->GetQzObject(), starterNode, VLE_START) == 0 &&
        link->SetIODestination(block->GetInput(0), node, VLE_INPUT) == 0 && link->GetQzLink()) {
        QzBehaviorLink* engineLink = link->GetQzLink();
        engineLink->SetActivationDelay(0);
        engineLink->SetInitialActivationDelay(0);
        script->AddSubBehaviorLink(engineLink);
        s->AddLink(ln);
        if (IsVNodeKindOf(node, VT_PARAMABLE)) static_cast<VParamAble*>(node->GetObject())->AddLink(ln);
        if (collapsed) ln->SetVisible(false, false, nullptr);
    } else if (ln) {
        m->DeleteLink(ln, 1, 0);
    }
}
// ---------------------------------------------------------------- stacking and order

void SchematicScriptColumn::RestackScripts(QzBehavior* anchor) {
    // Empty entries are dropped first. The list is rebuilt only if there were some, and the order
    // of the rest is kept.
    std::vector<void*> kept;
    for (int i = 0; i < scripts_.GetCount(); ++i)
        if (void* e = scripts_.GetAt(i)) kept.push_back(e);
    if (static_cast<int>(kept.size()) != scripts_.GetCount()) {
        scripts_.RemoveAll();
        for (void* e : kept) scripts_.AddTail(e);
    }
    float y = 0.0f;
    // With an anchor, the scripts above it are skipped and the anchor keeps its own top; only
    // those after it are stacked anew. If the anchor is not in the column, no script moves.
    // Without one, stacking starts at 0 with the first script.
    bool waiting = anchor != nullptr;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        if (waiting) {
            if (s->GetQzBehavior() != anchor) continue;
            waiting = false;
            y = node->GetPosition().y;
        } else {
            node->SetPosition(VPointF(0.0f, y));
        }
        const bool expanded = !s->IsMinimized();
        bool counts = true;
        // While hideMinimized_ is off every script is shown and takes up height. While it is on, a
        // view-minimized script is hidden and adds none. Being folded is a separate state: it is
        // passed on as expanded, but does not hide the band.
        if (!hideMinimized_) {
            if (!node->IsVisible()) node->SetVisible(true, expanded, nullptr);
        } else if (!s->IsViewMinimized()) {
            if (!node->IsVisible()) node->SetVisible(true, expanded, nullptr);
        } else {
            if (node->IsVisible()) node->SetVisible(false, expanded, nullptr);
            counts = false;
        }
        if (node->IsVisible()) s->ComputeContentWidth(nullptr);
        // With heights 100, 60 and 80 and the second script hidden, the tops are 0, 100 and 100:
        // the third closes the gap.
        if (counts) y += s->GetHeight();
    }
    UpdateScrollRanges();
}

// The full pass: sort, stack, extent, scroll bars, drawing. Clearing sorted_ makes SortScripts run
// again, though it still respects the sort switches. Without a window the column is sorted and
// stacked but not drawn; while layoutFrozen_ is set nothing happens at all.
void SchematicScriptColumn::UpdateScriptLayout(CUIKVectorWindow* window) {
    if (layoutFrozen_) return;
    sorted_ = 0;
    SortScripts(0);
    RestackScripts(nullptr);
    if (!window) return;
    if (VManager* m = window->GetManager()) m->UpdateExtent(nullptr);
    UpdateVerticalScrollRange();
    window->SyncScrollBars();
    window->Draw(nullptr, true, nullptr, false);
}

// Does nothing when sorting is switched off, not allowed or already done. The result is 0 in every
// case, so it does not tell whether the order changed.
int SchematicScriptColumn::SortScripts(int restack) {
    if (!sortScripts_ || !sortAllowed_ || sorted_) return 0;
    std::vector<VNode*> column;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        // Only nodes that are scripts are taken over, so other entries drop out when the list is
        // refilled.
        if (ScriptOf(node)) column.push_back(node);
    }
    std::vector<std::pair<ScriptKey, VNode*>> keyed;
    keyed.reserve(column.size());
    // Each key is built once per script and not at every comparison. The stable sort keeps scripts
    // with equal keys in their former order.
    for (VNode* n : column) keyed.emplace_back(KeyOf(n), n);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
    scripts_.RemoveAll();
    for (auto& [key, node] : keyed) scripts_.AddTail(node);
    sorted_ = 1;
    if (restack) RestackScripts(nullptr);
    return 0;
}

void SchematicScriptColumn::ShowScriptOf(CUIKVectorWindow* window, QzObject* object) {
    if (!window || !object) {
        UpdateScrollRanges();
        return;
    }
    VNode* node = GetNodeFromQzObject(object);
    // An object without a node of its own may be the owner of a script; the first such script in
    // column order is taken.
    if (!node && QzIsChildClassOf(object->GetClassID(), QZCID_BEOBJECT)) {
        for (int i = 0; i < scripts_.GetCount() && !node; ++i) {
            auto* n = static_cast<VNode*>(scripts_.GetAt(i));
            QzBehavior* b = BehaviorOfScript(n);
            if (b && b->GetOwner() == object) node = n;
        }
    }
    if (VScript* s = ScriptOf(node)) {
        if (!node->IsVisible()) node->SetVisible(true, !s->IsMinimized(), nullptr);
        // Minimize(1) is the call used both to fold and to open a script, so the state is tested
        // first; without the test an open script would be folded here.
        if (s->IsMinimized()) s->Minimize(1);
        s->SetViewMinimized(0);
        // In window mode 2 the callback supplies the window that the steps below work on, in place
        // of the caller's.
        if (windows_.activeWindowMode == 2 && showScriptWindow_) window = showScriptWindow_();
        if (VManager* m = window->GetManager()) m->UpdateExtent(nullptr);
        // Sorting and stacking must come before ShowNode, so that the window goes to the script's
        // final place and not to its old one.
        sorted_ = 0;
        SortScripts(0);
        RestackScripts(nullptr);
        window->ShowNode(node, false);
    }
    UpdateScrollRanges();
}

bool SchematicScriptColumn::PurgeDeletedScripts(CUIKVectorWindow* window) {
    CUIKVectorWindow* scriptWindow = windows_.FindWindowByMode(1);
    VManager* m = scriptWindow ? scriptWindow->GetManager() : nullptr;
    if (!m) return false;
    // The nodes are collected first and removed afterwards, so that removing one cannot upset the
    // walk through the list by index. A script is gone when its node no longer has an engine
    // behavior.
    std::vector<VNode*> gone;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(scripts_.GetAt(i));
        if (ScriptOf(n) && !BehaviorOfScript(n)) gone.push_back(n);
    }
    for (VNode* n : gone) {
        n->GetObject()->SetQzObject(nullptr);
        removal_.RemoveNode(window, n, m, 0);
    }
    return !gone.empty();
}

// ---------------------------------------------------------------- showing and hiding

template <class Hide>
int SchematicScriptColumn::HideEach(CUIKVectorWindow* window, Hide hide) {
    // The callback does the hiding and reports whether the script changed; one layout follows for
    // the whole column, and only if some script did. The selection state is read before the
    // callback runs, so the callback may take the node out of the selection. What is selected
    // inside a script is deselected even if the callback left that script alone.
    bool changed = false;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        if (hide(node, s, selection_.IsInSelection(node) != 0)) changed = true;
        selection_.DeselectInside(window, node, 0);
    }
    if (changed) UpdateScriptLayout(window);
    return 0;
}

int SchematicScriptColumn::ShowScripts(CUIKVectorWindow* window, QzObjectArray* array) {
    if (!array) return 0;
    // Sorting is switched off, or the layout below would undo the order made here. Each script
    // moves to the list's end in turn: a column A B C D with the array B, A becomes C D B A.
    sortScripts_ = 0;
    for (int i = 0; i < array->GetCount(); ++i) {
        VNode* node = GetNodeFromQzObject(array->PositionFind(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        s->SetViewMinimized(0);
        scripts_.Remove(node);
        scripts_.AddTail(node);
    }
    UpdateScriptLayout(window);
    return 0;
}

int SchematicScriptColumn::HideScripts(CUIKVectorWindow* window, QzObjectArray* array) {
    if (!array) return 0;
    // Switched off so that the layout keeps the column's present order.
    sortScripts_ = 0;
    bool changed = false;
    for (int i = 0; i < array->GetCount(); ++i) {
        VNode* node = GetNodeFromQzObject(array->PositionFind(i));
        VScript* s = ScriptOf(node);
        if (!s) continue;
        // Must be read before the flag is set; scripts that were all hidden already cause no new
        // layout.
        if (!s->IsViewMinimized()) changed = true;
        s->SetViewMinimized(1);
        if (selection_.IsInSelection(node)) selection_.RemoveFromSelection(node, 1);
        selection_.DeselectInside(window, node, 0);
    }
    if (changed) UpdateScriptLayout(window);
    return 0;
}

int SchematicScriptColumn::ShowAllScripts(CUIKVectorWindow* window) {
    // The automatic order is back in force from the next layout on; this call runs one only if
    // some script was hidden.
    sortScripts_ = 1;
    bool changed = false;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        VScript* s = ScriptOf(static_cast<VNode*>(scripts_.GetAt(i)));
        if (!s) continue;
        if (s->IsViewMinimized()) changed = true;
        s->SetViewMinimized(0);
    }
    if (changed) UpdateScriptLayout(window);
    return 0;
}

int SchematicScriptColumn::HideAllScripts(CUIKVectorWindow* window) {
    sortScripts_ = 0;
    return HideEach(window, [this](VNode* node, VScript* s, bool selected) {
        bool changed = !s->IsViewMinimized();
        s->SetViewMinimized(1);
        if (selected) {
            selection_.RemoveFromSelection(node, 1);
            // A selected script counts as changed even if it was hidden before, since its
            // selection went.
            changed = true;
        }
        return changed;
    });
}

int SchematicScriptColumn::HideSelectedScripts(CUIKVectorWindow* window) {
    sortScripts_ = 0;
    return HideEach(window, [this](VNode* node, VScript* s, bool selected) {
        if (!selected) return false;
        s->SetViewMinimized(1);
        selection_.RemoveFromSelection(node, 1);
        return true;
    });
}

int SchematicScriptColumn::HideUnselectedScripts(CUIKVectorWindow* window) {
    sortScripts_ = 0;
    return HideEach(window, [](VNode*, VScript* s, bool selected) {
        if (selected) return false;
        // The former state is the result, so hiding what is already hidden asks for no layout.
        const bool changed = !s->IsViewMinimized();
        s->SetViewMinimized(1);
        return changed;
    });
}

// Only folded scripts are passed to Minimize(1), as the same call would fold an open one.
// CollapseSelectedScripts makes the opposite test.
int SchematicScriptColumn::ExpandSelectedScripts(CUIKVectorWindow* window) {
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        if (s && selection_.IsInSelection(node) && s->IsMinimized()) s->Minimize(1);
    }
    UpdateScriptLayout(window);
    return 0;
}

int SchematicScriptColumn::CollapseSelectedScripts(CUIKVectorWindow* window) {
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        if (s && selection_.IsInSelection(node) && !s->IsMinimized()) s->Minimize(1);
    }
    UpdateScriptLayout(window);
    return 0;
}

int SchematicScriptColumn::IsBehaviorScriptShown(QzObject* object) {
    if (!object || !QzIsChildClassOf(object->GetClassID(), QZCID_BEHAVIOR)) return 0;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        // Shown means not view-minimized: a folded script whose band is in the column still gives
        // 1. A behavior that is not a script of the column gives 0.
        if (BehaviorOfScript(node) == object) return ScriptOf(node)->IsViewMinimized() ? 0 : 1;
    }
    return 0;
}

int SchematicScriptColumn::IsObjectScriptShown(QzObject* object) {
    if (!object || !QzIsChildClassOf(object->GetClassID(), QZCID_BEOBJECT)) return 0;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        QzBehavior* b = BehaviorOfScript(node);
        // The first script with this owner, in column order, decides the answer; later ones are
        // not looked at.
        if (b && b->GetOwner() == object) return ScriptOf(node)->IsViewMinimized() ? 0 : 1;
    }
    return 0;
}

// The focused script folds (collapse) or opens when it is not so already;
// the column closes up behind it.
void SchematicScriptColumn::FoldFocusedScript(CUIKVectorWindow* window, bool collapse, int redraw) {
    VNode* focused = selection_.GetCurrentScript();
    if (!focused || !IsVNodeKindOf(focused, VT_SCRIPT)) return;
    auto* s = static_cast<VScript*>(focused->GetObject());
    // Returns if the script already is in the wanted state, as Minimize(1) would otherwise reverse
    // it: collapse true on a folded script changes nothing.
    if (collapse == (s->IsMinimized() != 0)) return;
    s->Minimize(1);
    RestackScripts();
    UpdateScrollRanges();
    if (redraw) window->Draw(nullptr, true, nullptr, false);
}

// Starts from the current script when no node is given. If there is no visible script in that
// direction, or the node is not in the column, the node itself comes back, so a null result means
// there was nothing to start from.
VNode* SchematicScriptColumn::AdjacentVisibleScript(VNode* node, bool next) {
    if (!node) node = selection_.GetCurrentScript();
    if (!node || !scripts_.Find(node)) return node;
    // Depends on the Find above, which sets the list's current position.
    const int at = scripts_.GetCurrentIndex();
    const int n = scripts_.GetCount();
    // Hidden scripts are stepped over, without wrapping round at the ends. From index 2 of 5 with
    // 3 hidden, next gives 4; from 4 the loop does not run.
    for (int i = next ? at + 1 : at - 1; i >= 0 && i < n; i += next ? 1 : -1) {
        auto* s = static_cast<VNode*>(scripts_.GetAt(i));
        if (s && s->IsVisible()) return s;
    }
    return node;
}
