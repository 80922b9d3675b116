// The schematic view's selection.
#include "host/Notifications.h"
#include "schematic/editor/parts/SchematicSelection.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <optional>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "host/ProgressDialog.h"
#include "mfc/afxwnd.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VObject.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKWindow.h"

namespace {
// Holds the view's selected nodes and carries out what changes them: clicks, script ranges,
// renaming through the toolbar caption and deletion. The selection is kept twice, as ordered ids
// in ids_ and as a count per id in held_, and both must change together, with the highlight on the
// nodes' elements following. NodeOfId turns an id back into a node at the moment of use, so an
// entry whose node is gone resolves to null. SelectUnderMouse drives the add, remove, select-only
// and range methods, which report to the filter box while it is open.
void* IdWord(VNode* node) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(node->GetID())); }

// A node may have no element; then there is nothing to highlight and the call has no effect.
void Mark(VNode* node, bool on) {
    if (node && node->GetObject()) node->GetObject()->SetHighlight(on);
}

// Clearing a selection of hundreds of boxes reads each one's node, element
// and parts, which lie apart in memory and have mostly left the cache: the
// ones further on in the list are asked for while one is cleared, one stage
// nearer for each entry.
void PrefetchMarkAhead(VirtualArray& ids, int i) {
    // Distances in list entries. Entry 16 has its node asked for while entry 10 is cleared, its
    // element at 12, its part list at 14 and its parts at 15, so each stage finds the data of the
    // one before it already on the way.
    constexpr int kAhead[4] = {6, 4, 2, 1};  // node, element, part list, parts
    const int n = ids.GetCount();
    // The node furthest on is asked for through the table alone: reading its
    // kind would wait for it.
    if (i + kAhead[0] < n) {
        const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(ids.ElementAt(i + kAhead[0])));
        if (CUIKObject* o = GetSchematicObjectByID(id)) PrefetchLines(o, sizeof(VNode));
    }
    // Near the end of the list the far stages drop out one after another, and the nearer ones go
    // on until the last entry.
    for (int stage = 1; stage < 4; ++stage)
        if (i + kAhead[stage] < n)
            PrefetchBoxStage(SchematicSelection::NodeOfId(ids.ElementAt(i + kAhead[stage])), stage);
}

// The first test is a range over the VT_ values, so it depends on their order: a kind inserted
// between VT_BEHAVIORINPUT and VT_PARAMLOCAL would count as a pin or box here. VT_PARAMTARGET lies
// outside that range and is tested on its own.
bool IsPinOrBox(VNode* node) {
    if (!node || !node->GetObject()) return false;
    int t = node->GetObject()->GetType();
    return (t >= VT_BEHAVIORINPUT && t <= VT_PARAMLOCAL) || t == VT_PARAMTARGET;
}
}  // namespace

// Id 0 stands for no node. The class is checked before the cast, because the table holds objects
// of other classes too, and an id that names one of those gives null.
VNode* SchematicSelection::NodeOfId(void* id) {
    int value = static_cast<int>(reinterpret_cast<std::intptr_t>(id));
    if (value == 0) return nullptr;
    CUIKObject* object = GetSchematicObjectByID(value);
    return object && object->GetClassID() == VT_NODE ? static_cast<VNode*>(object) : nullptr;
}

// Tries the node itself, then the node of its element's parent, then its own parent node, and
// takes the first that is of the VT_PARAMABLE kind. If none is, the node comes back unchanged, so
// the result is null only for a null argument and callers must still check its kind.
VNode* GetParamOwnerNode(VNode* node) {
    if (!node || IsVNodeKindOf(node, VT_PARAMABLE)) return node;
    VObject* element = node->GetObject();
    VObject* parent = element ? element->GetParent() : nullptr;
    if (parent && IsVObjectKindOf(parent, VT_PARAMABLE) && parent->GetNode()) return parent->GetNode();
    if (node->GetParent() && IsVNodeKindOf(node->GetParent(), VT_PARAMABLE)) return node->GetParent();
    return node;
}

// Appends the raw id words to the caller's list without resolving them, so ids of nodes that are
// gone are included; GetSelectedNodes leaves those out.
int SchematicSelection::GetSelectionIDs(CUIKList* ids) {
    if (!ids) return UIKResult::NothingDone;
    for (int i = 0; i < ids_.GetCount(); ++i) ids->AddTail(ids_.ElementAt(i));
    return 0;
}

VNode* SchematicSelection::GetSelectedElement(int index) {
    if (index < 0 || index >= ids_.GetCount()) return nullptr;
    return NodeOfId(ids_.ElementAt(index));
}

int SchematicSelection::GetSelectedNodes(CUIKList* nodes) {
    if (!nodes) return UIKResult::NothingDone;
    for (int i = 0; i < ids_.GetCount(); ++i)
        if (VNode* n = NodeOfId(ids_.ElementAt(i))) nodes->AddTail(n);
    return 0;
}

// Answers from held_ with one lookup instead of walking ids_, which is why each change to ids_ has
// to be matched there.
int SchematicSelection::IsInSelection(VNode* node) {
    if (!node) return 0;
    return held_.count(IdWord(node)) ? 1 : 0;
}

// With unique set, a node already held is highlighted again but not listed twice, and the filter
// box hears nothing. With unique 0 it is appended regardless: adding the same node twice gives two
// entries in ids_ and a count of 2 in held_.
int SchematicSelection::AddToSelection(VNode* node, int unique, int notify) {
    if (freeze_ || !node) return 0;
    Mark(node, true);
    bool appended = false;
    if (!unique || !held_.count(IdWord(node))) {
        ids_.Append(IdWord(node));
        ++held_[IdWord(node)];
        appended = true;
    }
    if (appended && notify && panels_.IsFilterBoxOpen()) panels_.filterBox->OnElementSelected(node);
    return 0;
}

// Takes one entry's worth off the count and erases the key at zero, so that a key's presence alone
// means selected. From a count of 2, the first call leaves 1 and the id still held, and the second
// removes it.
void SchematicSelection::Unhold(void* id) {
    if (auto it = held_.find(id); it != held_.end() && --it->second == 0) held_.erase(it);
}

// Returns -23 for a null node or one that is not listed, and 0 under freeze_ although nothing was
// removed, so 0 does not prove that the node has left the selection.
int SchematicSelection::RemoveFromSelection(VNode* node, int notify) {
    if (freeze_) return 0;
    if (!node || !ids_.RemoveValue(IdWord(node), 1)) return -23;
    Unhold(IdWord(node));
    Mark(node, false);
    if (notify && panels_.IsFilterBoxOpen()) panels_.filterBox->OnElementDeselected(node);
    return 0;
}

// The highlights are switched off only when a window with a manager is given; the list and the
// counts are emptied either way. The marks have to go first, since the ids are the only way back
// to the nodes.
int SchematicSelection::DeselectAll(CUIKVectorWindow* window, int redraw, int notify) {
    if (freeze_) return 0;
    if (window && window->GetManager())
        for (int i = 0; i < ids_.GetCount(); ++i) {
            PrefetchMarkAhead(ids_, i);
            if (VNode* n = NodeOfId(ids_.ElementAt(i))) Mark(n, false);
        }
    ids_.Clear(0);
    held_.clear();
    if (notify && panels_.IsFilterBoxOpen()) panels_.filterBox->OnSelectionCleared();
    if (redraw && window) window->Draw(nullptr, true, nullptr, false);
    return 0;
}

// A null node leaves the selection empty. The filter box is told of the clearing by DeselectAll
// whatever notify says; notify governs only the messages about the new node.
int SchematicSelection::SelectOnly(CUIKVectorWindow* window, VNode* node, int notify) {
    DeselectAll(window, 0, 1);
    // DeselectAll returns early under freeze_ and leaves both containers filled; emptying them
    // here makes the new node the only entry in that case too.
    ids_.Clear(0);
    held_.clear();
    if (node) {
        Mark(node, true);
        ids_.Append(IdWord(node));
        ++held_[IdWord(node)];
        if (notify && panels_.IsFilterBoxOpen()) {
            panels_.filterBox->OnSelectionCleared();
            panels_.filterBox->OnElementSelected(node);
        }
    }
    return 0;
}

// Ids that no longer resolve are dropped, while an id listed twice is appended and counted twice.
// The walk uses the caller's list cursor and leaves it at the end.
int SchematicSelection::SetSelection(CUIKVectorWindow* window, CUIKList* ids, int notify, int redraw) {
    if (!ids) return UIKResult::NothingDone;
    DeselectAll(window, 0, notify);
    bool tell = notify && panels_.IsFilterBoxOpen();
    if (tell) panels_.filterBox->OnSelectionCleared();
    CUIKList nodes;
    for (ids->Rewind(); !ids->IsAtEnd(); ids->Next()) {
        VNode* n = NodeOfId(ids->GetCurrent());
        if (!n) continue;
        Mark(n, true);
        ids_.Append(IdWord(n));
        ++held_[IdWord(n)];
        // The nodes are gathered so that the filter box gets them in one message after the loop
        // instead of one for each node.
        nodes.AddTail(n);
    }
    if (tell) panels_.filterBox->OnElementsSelected(&nodes);
    if (redraw && window) window->Draw(nullptr, true, nullptr, false);
    return 0;
}

// Drops the entries that are the given node or lie within it, for instance before that node is
// deleted. Entries whose id no longer resolves stay in the list.
int SchematicSelection::DeselectInside(CUIKVectorWindow* window, VNode* node, int redraw) {
    if (!node) return 0;
    int removed = 0;
    // Runs backwards because RemoveAt moves the later entries down; going forwards, the entry
    // after a removed one would be skipped.
    for (int i = ids_.GetCount() - 1; i >= 0; --i) {
        VNode* n = NodeOfId(ids_.ElementAt(i));
        if (!n) continue;
        // An entry also counts as inside when the node of its parent object is the given node or
        // lies below it, even if its own chain of parent nodes does not lead there.
        VNode* parentObject = n->GetParentObjectNode();
        bool inside = n == node || n->IsDescendantOf(node) ||
                      (parentObject && (parentObject == node || parentObject->IsDescendantOf(node)));
        if (!inside || !IsVNodeKindOf(n, VT_OBJECT)) continue;
        Mark(n, false);
        // The id is read from slot i, so this has to come before RemoveAt, after which the slot
        // holds another entry or none.
        Unhold(ids_.ElementAt(i));
        ids_.RemoveAt(i, 1);
        ++removed;
    }
    if (removed) {
        if (panels_.IsFilterBoxOpen()) panels_.filterBox->OnSelectionCleared();
        if (redraw && window) window->Draw(nullptr, true, nullptr, false);
    }
    return 0;
}

// Turns a click on the picked node into a change of selection. For a node that is not a script,
// Ctrl toggles it and Shift has no effect; for a script, Shift selects a range from the anchor.
// The redraw and the caption update at the end run for every click that gets past the window
// checks.
int SchematicSelection::SelectUnderMouse(CUIKVectorWindow* window, int force) {
    // The high bit of the result says that the key is down at this moment; the other bits are
    // masked away.
    const bool ctrl = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (::GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!window) return 0;
    if (!window->GetManager()) return -1;
    VNode* target = window->GetPickedNode();
    // A click on a composite goes to its active child, but only if that child is a pin or box;
    // otherwise the composite itself is the target.
    if (target && IsVNodeKindOf(target, VT_COMPOSITE)) {
        VNode* child = static_cast<VComposite*>(target->GetObject())->GetActiveChild();
        if (IsPinOrBox(child)) target = child;
    }
    if (target && !IsVNodeKindOf(target, VT_SCRIPT)) {
        if (ctrl) {
            // Without Ctrl, a click on a node that is already selected keeps the whole selection
            // as it is, unless force is set.
            if (IsInSelection(target))
                RemoveFromSelection(target, 1);
            else
                AddToSelection(target, 1, 1);
        } else if (force || !IsInSelection(target)) {
            SelectOnly(window, target, 1);
        }
    } else if (target) {
        // The shifted clicks move the focus but not the anchor, so a second Shift click measures
        // its range from the same script as the first. Ctrl in addition keeps what was selected
        // before.
        if (shift && !ctrl) {
            SetCurrentScript(target);
            SelectRange(window, target, GetAnchorScript(), 1);
        } else if (shift && ctrl) {
            SetCurrentScript(target);
            SelectRange(window, target, GetAnchorScript(), 0);
        } else if (ctrl) {
            SetAnchorScript(target);
            SetCurrentScript(target);
            if (target->GetObject()->IsHighlighted())
                RemoveFromSelection(target, 1);
            else
                AddToSelection(target, 1, 1);
        } else {
            if (force || !IsInSelection(target)) SelectOnly(window, target, 1);
            SetAnchorScript(target);
            SetCurrentScript(target);
        }
    } else if (panels_.IsFilterBoxOpen()) {
        panels_.filterBox->OnSelectionCleared();
    }
    window->Draw(nullptr, true, nullptr, false);
    UpdateSelectionCaption(window);
    return 0;
}

// Selects the visible scripts between two column entries, both included. Nothing changes if either
// node is not a script or is not in the column.
void SchematicSelection::SelectRange(CUIKVectorWindow* window, VNode* clicked, VNode* anchor, int replace) {
    if (!clicked || !anchor || !IsVNodeKindOf(clicked, VT_SCRIPT) || !IsVNodeKindOf(anchor, VT_SCRIPT)) return;
    int a = -1, b = -1;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(scripts_.GetAt(i));
        if (n == clicked) a = i;
        if (n == anchor) b = i;
    }
    if (a < 0 || b < 0) return;
    // A range of one script selects just that script, even when replace is 0.
    if (a == b) {
        SelectOnly(window, clicked, 1);
        return;
    }
    if (replace) DeselectAll(window, 0, 1);
    // The bounds are ordered here, so the direction of the click does not matter: clicked at 5
    // with the anchor at 2 gives 2 to 5, as does the reverse.
    for (int i = a < b ? a : b; i <= (a < b ? b : a); ++i) {
        auto* n = static_cast<VNode*>(scripts_.GetAt(i));
        if (n->IsVisible()) AddToSelection(n, 0, 1);
    }
}

// The visible scripts from the focused one to the column's top (step -1) or
// foot (1) join the selection.
void SchematicSelection::SelectScriptsFromFocus(int step) {
    // Find also places the list's cursor on the focused script, and the loop starts from that
    // index. The loop ends only when i leaves the column, so step must not be 0.
    VNode* focused = GetCurrentScript();
    if (!focused || !scripts_.Find(focused)) return;
    for (int i = scripts_.GetCurrentIndex(); i >= 0 && i < scripts_.GetCount(); i += step) {
        auto* s = static_cast<VNode*>(scripts_.GetAt(i));
        if (s && s->IsVisible()) AddToSelection(s, 1, 1);
    }
}

// The anchor is kept as an id, not a pointer, so it resolves to null once its script is deleted. A
// null node or one that is not a script clears it.
void SchematicSelection::SetAnchorScript(VNode* node) {
    anchorScript_ = node && IsVNodeKindOf(node, VT_SCRIPT) ? node->GetID() : 0;
}

VNode* SchematicSelection::GetAnchorScript() {
    return NodeOfId(reinterpret_cast<void*>(static_cast<std::intptr_t>(anchorScript_)));
}

void SchematicSelection::SetCurrentScript(VNode* node) {
    // The old mark is taken off before the new one is set; in the other order, setting the script
    // that is already current would leave it without its mark.
    if (VNode* previous = GetCurrentScript()) static_cast<VScript*>(previous->GetObject())->SetFocusMark(0);
    if (node && IsVNodeKindOf(node, VT_SCRIPT)) {
        currentScript_ = node->GetID();
        static_cast<VScript*>(node->GetObject())->SetFocusMark(1);
    } else {
        currentScript_ = 0;
    }
}

// The kind is tested again on reading because SetCurrentScript casts the element to VScript on the
// strength of this result.
VNode* SchematicSelection::GetCurrentScript() {
    VNode* node = NodeOfId(reinterpret_cast<void*>(static_cast<std::intptr_t>(currentScript_)));
    return IsVNodeKindOf(node, VT_SCRIPT) ? node : nullptr;
}

// Writes the toolbar text that RenameFromCaption later reads back, so the name of a single entry
// is shown without decoration.
int SchematicSelection::UpdateSelectionCaption(CUIKVectorWindow* window) {
    if (!window) return 0;
    CUIKString text;
    if (ids_.GetCount() == 1) {
        VNode* n = NodeOfId(ids_.ElementAt(0));
        const char* name = n && n->GetObject() ? n->GetObject()->GetName() : nullptr;
        text = name ? name : "";
    } else if (ids_.GetCount() == 0) {
        text = "No Selection";
    } else {
        text = "Multi selection";
    }
    if (CUIKWindow* frame = toolbar_.Frame()) frame->SetGraphicItemText(kTbSelection, text);
    return 0;
}

// Takes the toolbar text as the new name of the one selected node. Links, filled rectangles,
// parameter operations and behaviors with flag 0x8000 set are left alone.
int SchematicSelection::RenameFromCaption(CUIKVectorWindow* window) {
    if (!window || ids_.GetCount() != 1) return 0;
    VNode* node = NodeOfId(ids_.ElementAt(0));
    if (!node) return 0;
    VObject* element = node->GetObject();
    const int type = element ? element->GetType() : 0;
    if (type == VT_BEHAVIOR) {
        auto* b = static_cast<QzBehavior*>(element->GetQzObject());
        if (b && (b->GetFlags() & 0x8000)) return 0;
    }
    if (type == VT_PARAMOP || type == VT_FILLEDRECT || type == VT_LINK) return 0;
    CUIKString text;
    if (CUIKWindow* frame = toolbar_.Frame()) frame->GetGraphicItemText(kTbSelection, &text);
    if (element) {
        // The element and its engine object each hold a name, and both are set so that they stay
        // equal. Only a script's renaming is announced, with the engine object's id carried in the
        // pointer argument.
        element->SetName(text);
        if (QzObject* object = element->GetQzObject()) {
            object->SetName(text);
            if (type == VT_SCRIPT)
                SendUINotification(UINotify::ObjectChanged, editor_,
                                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
            if (panels_.IsFilterBoxOpen()) panels_.filterBox->RenameElement(node);
            if (type == VT_PARAMPIN) static_cast<VParamPin*>(element)->PropagateName();
        }
    }
    VManager* m = window->GetManager();
    if (!m || !element) return 0;
    if (type == VT_PARAMLOCAL) static_cast<VParamLocal*>(element)->UpdateShape(0, 1, 0);
    if (type == VT_SCRIPT) static_cast<VScript*>(element)->UpdateCaption();
    // A behavior without child nodes is drawn alone, straight to the window's device context,
    // which has to be released again. The other kinds listed below need a redraw of the whole
    // window.
    if (type == VT_BEHAVIOR && node->GetChildCount() == 0) {
        CUIKList one;
        one.AddTail(node);
        if (CDC* dc = window->GetWindowDC()) {
            m->drawObjectListInPlane(&one, dc, 0, window, 0, 0);
            window->ReleaseWindowDC(dc);
        }
    } else if (type == VT_BEHAVIOR || type == VT_SCRIPT || type == VT_COMMENT || type == VT_PARAMLOCAL) {
        window->Draw(nullptr, true, nullptr, false);
    }
    return 0;
}

// Empties the caption rather than showing the "No Selection" text that UpdateSelectionCaption uses
// for an empty list.
int SchematicSelection::ResetSelection(CUIKVectorWindow* window) {
    if (CUIKWindow* frame = toolbar_.Frame()) frame->SetGraphicItemText(kTbSelection, "");
    DeselectAll(window, 0, 1);
    if (window) window->SetPickedNode(nullptr);
    return 0;
}

// Returns 0 after the deletion, and also when a debug session or freeze_ prevents it; -1 means no
// window and -2 that the user declined to delete the scripts.
int SchematicSelection::DeleteSelection(CUIKVectorWindow* window, int redraw) {
    if (IsDebugMode()) {
        UIMessageBox("Debug session running, you cannot delete the selection", nullptr, MB_OK);
        return 0;
    }
    if (freeze_) return 0;
    if (!window) return -1;
    int scripts = 0;
    for (int i = 0; i < ids_.GetCount(); ++i) {
        VNode* n = NodeOfId(ids_.ElementAt(i));
        if (!n || !IsVNodeKindOf(n, VT_SCRIPT)) continue;
        ++scripts;
        // Scripts are moved to the front so that they are deleted first, and what they take with
        // them no longer resolves when its turn comes. From pin, S1, box, S2 the list becomes S2,
        // S1, pin, box. The entries shifted by each move have been visited already, so the index
        // stays right, and held_ needs no change.
        void* id = ids_.ElementAt(i);
        ids_.RemoveAt(i, 1);
        ids_.InsertAt(0, id);
    }
    ProgressDialog* progress = nullptr;
    std::optional<CWaitCursor> wait;
    if (scripts > 0) {
        if (UIMessageBox("Confirm scripts deletion?", nullptr, MB_YESNO) != IDYES) return -2;
        wait.emplace();
        progress = new ProgressDialog(nullptr);
        progress->Open();
        progress->SetText("Destroy Selection");
        // The range counts scripts only: three scripts give 0 to 2, and the bar steps once for
        // each script removed.
        progress->SetRange(0, scripts - 1);
        progress->SetStep(1);
    }
    bool behaviorDeleted = false;
    // The deletion of a node may take others with it (a behavior its pins);
    // the ids are resolved one at a time. The scripts are laid out once,
    // after the last.
    removal_.BeginBatch();
    for (int i = 0; i < ids_.GetCount(); ++i) {
        VNode* n = NodeOfId(ids_.ElementAt(i));
        if (!n) continue;
        // The kinds are read and the highlight removed before RemoveNode, because the node must
        // not be used after it.
        if (IsVNodeKindOf(n, VT_BEHAVIOR)) behaviorDeleted = true;
        bool isScript = IsVNodeKindOf(n, VT_SCRIPT);
        Mark(n, false);
        removal_.RemoveNode(window, n, nullptr, 0);
        if (isScript && progress) progress->StepIt();
    }
    removal_.EndBatch(window);
    SendUINotification(UINotify::ObjectsDeleted, editor_, nullptr);
    // The breakpoints are looked up by the deleted ids, so this has to run before ids_ is cleared.
    if (panels_.debuggingTools) panels_.debuggingTools->RemoveBreakpointsOfElements(&ids_);
    ids_.Clear(0);
    held_.clear();
    // The picked node may be among the deleted ones, so the window must let go of it before it is
    // drawn again.
    window->SetPickedNode(nullptr);
    if (redraw) window->Draw(nullptr, true, nullptr, false);
    if (panels_.IsFilterBoxOpen()) panels_.filterBox->OnSelectionCleared();
    if (behaviorDeleted) Invalidate3DViews();
    ForgetIsolatedBehaviorIfGone();
    delete progress;
    window->SetFocus();
    return 0;
}

// An isolated id of 0 means that nothing is isolated. After a deletion the id may resolve to
// nothing, or to something that is not a behavior, and then the isolation is dropped.
void SchematicSelection::ForgetIsolatedBehaviorIfGone() {
    const int isolated = isolation_.isolatedBehavior;
    if (!isolated) return;
    VNode* iso = NodeOfId(reinterpret_cast<void*>(static_cast<std::intptr_t>(isolated)));
    if (!iso || !IsVNodeKindOf(iso, VT_BEHAVIOR)) {
        isolation_.Forget();
    }
}

int SchematicSelection::SelectionHasScript() {
    for (int i = 0; i < ids_.GetCount(); ++i)
        if (IsVNodeKindOf(SchematicSelection::NodeOfId(ids_.ElementAt(i)), VT_SCRIPT)) return 1;
    return 0;
}

// One entry is enough: it needs an engine object behind it and must not be a link, a filled
// rectangle or a behavior's input or output.
int SchematicSelection::SelectionHasCopyable() {
    for (int i = 0; i < ids_.GetCount(); ++i) {
        VNode* n = SchematicSelection::NodeOfId(ids_.ElementAt(i));
        if (!n || !n->GetObject() || !n->GetObject()->GetQzObject()) continue;
        int t = n->GetObject()->GetType();
        if (t != VT_LINK && t != VT_FILLEDRECT && !IsVNodeKindOf(n, VT_BEHAVIORIO)) return 1;
    }
    return 0;
}

// Looks for an entry that is a behavior container with an engine behavior; the kind test comes
// first because the cast relies on it.
int SchematicSelection::SelectionHasGraphs() {
    for (int i = 0; i < ids_.GetCount(); ++i) {
        VNode* n = SchematicSelection::NodeOfId(ids_.ElementAt(i));
        if (n && IsVNodeKindOf(n, VT_BEHAVIORCONTAINER) &&
            static_cast<VBehaviorContainer*>(n->GetObject())->GetQzBehavior())
            return 1;
    }
    return 0;
}

// Acts only if the isolated node is still a behavior, its topmost parent is a minimized script and
// the toolbar has a frame; otherwise the isolation stays as it is.
void SchematicSelection::EndIsolationOfClosedScript() {
    VNode* node =
        SchematicSelection::NodeOfId(reinterpret_cast<void*>(static_cast<std::intptr_t>(isolation_.isolatedBehavior)));
    if (!node || !IsVNodeKindOf(node, VT_BEHAVIOR)) return;
    VNode* top = node->GetTopParent(0);
    if (!top || !IsVNodeKindOf(top, VT_SCRIPT)) return;
    auto* script = static_cast<VScript*>(top->GetObject());
    if (!script || !script->IsMinimized() || !toolbar_.Frame()) return;
    static_cast<VBehavior*>(node->GetObject())->SetIsolated(false);
    isolation_.Forget();
    script->Minimize(1);
    script->Minimize(1);
}
