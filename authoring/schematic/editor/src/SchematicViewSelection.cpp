// The view's selection: UI object ids of graph nodes in selection order,
// each selected element carrying its highlight mark; the caption item 35
// shows it, the open filter box is told of its changes.
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "host/ProgressDialog.h"
#include "schematic/VBehavior.h"
#include "schematic/VComposite.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VObject.h"
#include "schematic/VParam.h"
#include "schematic/VScript.h"
#include "schematic/VTypes.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKWindow.h"

namespace {
// The selection stores ids widened to pointer size. Adding, finding and removing must all build
// the word this way, or equal ids would not compare equal.
void* IdWord(VNode* node) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(node->GetID())); }

// Changes only the highlight, not selection_, so a caller that edits the list has to call this too
// to keep both in step.
void Mark(VNode* node, bool on) {
    if (node && node->GetObject()) node->GetObject()->SetHighlight(on);
}

bool IsPinOrBox(VNode* node) {
    if (!node || !node->GetObject()) return false;
    int t = node->GetObject()->GetType();
    // The range test relies on the order of the type constants: a type inserted between the two
    // ends would count as a pin or box as well.
    return (t >= VT_BEHAVIORINPUT && t <= VT_PARAMLOCAL) || t == VT_PARAMTARGET;
}
}  // namespace

// Tries the node itself, then the parent of its element, then its parent in the node tree, and
// falls back to the node. The result is therefore null only for a null argument.
VNode* GetParamOwnerNode(VNode* node) {
    if (!node || IsVNodeKindOf(node, VT_PARAMABLE)) return node;
    VObject* element = node->GetObject();
    VObject* parent = element ? element->GetParent() : nullptr;
    if (parent && IsVObjectKindOf(parent, VT_PARAMABLE) && parent->GetNode()) return parent->GetNode();
    if (node->GetParent() && IsVNodeKindOf(node->GetParent(), VT_PARAMABLE)) return node->GetParent();
    return node;
}

int CUIKSchematicView::GetSelectionIDs(CUIKList* ids) {
    if (!ids) return -3;
    // The ids are added behind whatever the caller's list already holds, in selection order.
    for (int i = 0; i < selection_.GetCount(); ++i) ids->AddTail(selection_.ElementAt(i));
    return 0;
}

// Null means either an index out of range or an id whose node no longer exists.
VNode* CUIKSchematicView::GetSelectedElement(int index) {
    if (index < 0 || index >= selection_.GetCount()) return nullptr;
    return NodeFromId(selection_.ElementAt(index));
}

int CUIKSchematicView::GetSelectedNodes(CUIKList* nodes) {
    if (!nodes) return -3;
    // Ids that no longer resolve are left out, so the list can end up shorter than the selection.
    for (int i = 0; i < selection_.GetCount(); ++i)
        if (VNode* n = NodeFromId(selection_.ElementAt(i))) nodes->AddTail(n);
    return 0;
}

int CUIKSchematicView::IsInSelection(VNode* node) {
    if (!node) return 0;
    return selection_.Find(IdWord(node)) >= 0 ? 1 : 0;
}

// With unique set, a node that is already selected is highlighted again but neither appended nor
// reported. With unique 0 the search is skipped, so the caller must know that the node is not in
// the list yet.
int CUIKSchematicView::AddToSelection(VNode* node, int unique, int notify) {
    if (freeze_ || !node) return 0;
    Mark(node, true);
    bool appended = false;
    if (!unique || selection_.Find(IdWord(node)) < 0) {
        selection_.Append(IdWord(node));
        appended = true;
    }
    if (appended && notify && filterBox_ && filterBox_->IsOpen()) filterBox_->OnElementSelected(node);
    return 0;
}

// Returns -23 for a null node or one that was not selected. A frozen view returns 0 and changes
// nothing.
int CUIKSchematicView::RemoveFromSelection(VNode* node, int notify) {
    if (freeze_) return 0;
    if (!node || !selection_.RemoveValue(IdWord(node), 1)) return -23;
    Mark(node, false);
    if (notify && filterBox_ && filterBox_->IsOpen()) filterBox_->OnElementDeselected(node);
    return 0;
}

int CUIKSchematicView::DeselectAll(int redraw, int notify) {
    if (freeze_) return 0;
    if (vectorWindow_ && vectorWindow_->GetManager())
        for (int i = 0; i < selection_.GetCount(); ++i)
            if (VNode* n = NodeFromId(selection_.ElementAt(i))) Mark(n, false);
    selection_.Clear(0);
    if (notify && filterBox_ && filterBox_->IsOpen()) filterBox_->OnSelectionCleared();
    if (redraw && vectorWindow_) vectorWindow_->Draw(nullptr, true, nullptr, false);
    return 0;
}

int CUIKSchematicView::SelectOnly(VNode* node, int notify) {
    DeselectAll(0, 1);
    selection_.Clear(0);
    // A null node leaves the selection empty.
    if (node) {
        Mark(node, true);
        selection_.Append(IdWord(node));
        if (notify && filterBox_ && filterBox_->IsOpen()) {
            filterBox_->OnSelectionCleared();
            filterBox_->OnElementSelected(node);
        }
    }
    return 0;
}

// Replaces the selection with the given ids in their order, dropping those that do not resolve.
// The filter box gets the accepted nodes in one call at the end instead of one call per node.
int CUIKSchematicView::SetSelection(CUIKList* ids, int notify, int redraw) {
    if (!ids) return -3;
    DeselectAll(0, notify);
    bool tell = notify && filterBox_ && filterBox_->IsOpen();
    if (tell) filterBox_->OnSelectionCleared();
    CUIKList nodes;
    for (ids->Rewind(); !ids->IsAtEnd(); ids->Next()) {
        VNode* n = NodeFromId(ids->GetCurrent());
        if (!n) continue;
        Mark(n, true);
        selection_.Append(IdWord(n));
        nodes.AddTail(n);
    }
    if (tell) filterBox_->OnElementsSelected(&nodes);
    if (redraw && vectorWindow_) vectorWindow_->Draw(nullptr, true, nullptr, false);
    return 0;
}

int CUIKSchematicView::DeselectInside(VNode* node, int redraw) {
    if (!node) return 0;
    int removed = 0;
    // Runs backwards because RemoveAt shifts the later entries down; going forwards would skip the
    // entry after each removed one.
    for (int i = selection_.GetCount() - 1; i >= 0; --i) {
        VNode* n = NodeFromId(selection_.ElementAt(i));
        if (!n) continue;
        // An element can belong to the node through its parent object without lying below it in
        // the node tree, so both relations are tested.
        VNode* parentObject = n->GetParentObjectNode();
        bool inside = n == node || n->IsDescendantOf(node) ||
                      (parentObject && (parentObject == node || parentObject->IsDescendantOf(node)));
        if (!inside || !IsVNodeKindOf(n, VT_OBJECT)) continue;
        Mark(n, false);
        selection_.RemoveAt(i, 1);
        ++removed;
    }
    if (removed) {
        if (filterBox_ && filterBox_->IsOpen()) filterBox_->OnSelectionCleared();
        if (redraw && vectorWindow_) vectorWindow_->Draw(nullptr, true, nullptr, false);
    }
    return 0;
}

int CUIKSchematicView::SelectUnderMouse(int force) {
    // The high bit of GetAsyncKeyState tells that the key is down at the moment of the call.
    const bool ctrl = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (::GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!vectorWindow_) return 0;
    if (!vectorWindow_->GetManager()) return -1;
    VNode* target = vectorWindow_->GetPickedNode();
    // When a composite was picked, an active child that is a pin or box takes its place as the
    // target. Any other child leaves the composite selected.
    if (target && IsVNodeKindOf(target, VT_COMPOSITE)) {
        VNode* child = static_cast<VComposite*>(target->GetObject())->GetActiveChild();
        if (IsPinOrBox(child)) target = child;
    }
    if (target && !IsVNodeKindOf(target, VT_SCRIPT)) {
        if (ctrl) {
            if (IsInSelection(target))
                RemoveFromSelection(target, 1);
            else
                AddToSelection(target, 1, 1);
        } else if (force || !IsInSelection(target)) {
            // Reached only if the element was unselected or force is set. With three behaviors
            // selected, a plain click on one of them keeps all three.
            SelectOnly(target, 1);
        }
    } else if (target) {
        // Shift moves the current script but not the anchor, so successive ranges start from the
        // same place: with the anchor at 2, clicks on 5 and then 3 select 2 to 5 and then 2 to 3.
        if (shift && !ctrl) {
            SetCurrentScript(target);
            SelectScriptRange(target, GetAnchorScript(), 1);
        } else if (shift && ctrl) {
            SetCurrentScript(target);
            SelectScriptRange(target, GetAnchorScript(), 0);
        } else if (ctrl) {
            SetAnchorScript(target);
            SetCurrentScript(target);
            if (target->GetObject()->IsHighlighted())
                RemoveFromSelection(target, 1);
            else
                AddToSelection(target, 1, 1);
        } else {
            if (force || !IsInSelection(target)) SelectOnly(target, 1);
            SetAnchorScript(target);
            SetCurrentScript(target);
        }
    } else if (filterBox_ && filterBox_->IsOpen()) {
        filterBox_->OnSelectionCleared();
    }
    vectorWindow_->Draw(nullptr, true, nullptr, false);
    UpdateSelectionCaption();
    return 0;
}

// Selects the visible scripts from the anchor to the clicked one, both included. It does nothing
// if either is null, not a script or no longer in the column, so a shift-click needs an anchor.
void CUIKSchematicView::SelectScriptRange(VNode* clicked, VNode* anchor, int replace) {
    if (!clicked || !anchor || !IsVNodeKindOf(clicked, VT_SCRIPT) || !IsVNodeKindOf(anchor, VT_SCRIPT)) return;
    int a = -1, b = -1;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* n = static_cast<VNode*>(scripts_.GetAt(i));
        if (n == clicked) a = i;
        if (n == anchor) b = i;
    }
    if (a < 0 || b < 0) return;
    // Both ends on the same script mean a single selection, even when replace is 0.
    if (a == b) {
        SelectOnly(clicked, 1);
        return;
    }
    if (replace) DeselectAll(0, 1);
    // The bounds are put in order first, so a click above the anchor works too: clicked 2 and
    // anchor 5 walk from 2 to 5.
    for (int i = a < b ? a : b; i <= (a < b ? b : a); ++i) {
        auto* n = static_cast<VNode*>(scripts_.GetAt(i));
        if (n->IsVisible()) AddToSelection(n, 0, 1);
    }
}

void CUIKSchematicView::SetAnchorScript(VNode* node) {
    // Kept as an id, with 0 for none, and resolved at each use, so no pointer outlives a deleted
    // script.
    anchorScript_ = node && IsVNodeKindOf(node, VT_SCRIPT) ? node->GetID() : 0;
}

VNode* CUIKSchematicView::GetAnchorScript() {
    return NodeFromId(reinterpret_cast<void*>(static_cast<std::intptr_t>(anchorScript_)));
}

void CUIKSchematicView::SetCurrentScript(VNode* node) {
    // The previous script loses its focus mark before the id is overwritten, since afterwards it
    // could not be found.
    if (VNode* previous = GetCurrentScript()) static_cast<VScript*>(previous->GetObject())->SetFocusMark(0);
    if (node && IsVNodeKindOf(node, VT_SCRIPT)) {
        currentScript_ = node->GetID();
        static_cast<VScript*>(node->GetObject())->SetFocusMark(1);
    } else {
        currentScript_ = 0;
    }
}

VNode* CUIKSchematicView::GetCurrentScript() {
    VNode* node = NodeFromId(reinterpret_cast<void*>(static_cast<std::intptr_t>(currentScript_)));
    // The kind test is what allows SetCurrentScript to cast the object to VScript.
    return IsVNodeKindOf(node, VT_SCRIPT) ? node : nullptr;
}

int CUIKSchematicView::UpdateSelectionCaption() {
    if (!vectorWindow_) return 0;
    CUIKString text;
    if (selection_.GetCount() == 1) {
        VNode* n = NodeFromId(selection_.ElementAt(0));
        const char* name = n && n->GetObject() ? n->GetObject()->GetName() : nullptr;
        // A single selected element without a name, or one that no longer resolves, shows an empty
        // caption.
        text = name ? name : "";
    } else if (selection_.GetCount() == 0) {
        text = "No Selection";
    } else {
        text = "Multi selection";
    }
    if (CUIKWindow* window = GetWindow()) window->SetGraphicItemText(kTbSelection, text);
    return 0;
}

// Writes the caption text back as the name of the one selected element and its engine object, then
// repaints as little as the element's type allows. With none or several selected it does nothing.
int CUIKSchematicView::RenameFromCaption() {
    if (!vectorWindow_ || selection_.GetCount() != 1) return 0;
    VNode* node = NodeFromId(selection_.ElementAt(0));
    if (!node) return 0;
    VObject* element = node->GetObject();
    const int type = element ? element->GetType() : 0;
    if (type == VT_BEHAVIOR) {
        // A behavior whose flags contain 0x8000 keeps its name.
        auto* b = static_cast<QzBehavior*>(element->GetQzObject());
        if (b && (b->GetFlags() & 0x8000)) return 0;
    }
    if (type == VT_PARAMOP || type == VT_FILLEDRECT || type == VT_LINK) return 0;
    CUIKString text;
    if (CUIKWindow* window = GetWindow()) window->GetGraphicItemText(kTbSelection, &text);
    if (element) {
        element->SetName(text);
        if (QzObject* object = element->GetQzObject()) {
            object->SetName(text);
            if (type == VT_SCRIPT)
                SendUINotification(UINotify::ObjectChanged, editor_,
                                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
            if (filterBox_ && filterBox_->IsOpen()) filterBox_->RenameElement(node);
            if (type == VT_PARAMPIN) static_cast<VParamPin*>(element)->PropagateName();
        }
    }
    VManager* m = vectorWindow_->GetManager();
    // The name is already set by now; without a manager only the reshaping and repainting are left
    // out.
    if (!m || !element) return 0;
    if (type == VT_PARAMLOCAL) static_cast<VParamLocal*>(element)->UpdateShape(0, 1, 0);
    if (type == VT_SCRIPT) static_cast<VScript*>(element)->UpdateCaption();
    // A behavior without children is drawn alone into the window's DC, which must be released
    // afterwards. The other types listed below repaint the whole window.
    if (type == VT_BEHAVIOR && node->GetChildCount() == 0) {
        CUIKList one;
        one.AddTail(node);
        if (CDC* dc = vectorWindow_->GetWindowDC()) {
            m->drawObjectListInPlane(&one, dc, 0, vectorWindow_, 0, 0);
            vectorWindow_->ReleaseWindowDC(dc);
        }
    } else if (type == VT_BEHAVIOR || type == VT_SCRIPT || type == VT_COMMENT || type == VT_PARAMLOCAL) {
        vectorWindow_->Draw(nullptr, true, nullptr, false);
    }
    return 0;
}

int CUIKSchematicView::ResetSelection() {
    // The caption becomes blank here, not "No Selection" as UpdateSelectionCaption would write.
    if (CUIKWindow* window = GetWindow()) window->SetGraphicItemText(kTbSelection, "");
    DeselectAll(0, 1);
    if (vectorWindow_) vectorWindow_->SetPickedNode(nullptr);
    return 0;
}

// Returns -1 without a window and -2 when the user declines to delete scripts. A debug session or
// a frozen view gives 0 with nothing deleted.
int CUIKSchematicView::DeleteSelection(int redraw) {
    if (IsDebugMode()) {
        UIMessageBox("Debug session running, you cannot delete the selection", nullptr, MB_OK);
        return 0;
    }
    if (freeze_) return 0;
    if (!vectorWindow_) return -1;
    int scripts = 0;
    for (int i = 0; i < selection_.GetCount(); ++i) {
        VNode* n = NodeFromId(selection_.ElementAt(i));
        if (!n || !IsVNodeKindOf(n, VT_SCRIPT)) continue;
        ++scripts;
        void* id = selection_.ElementAt(i);
        // Moves each script to the front, so scripts are deleted before the other elements.
        // Entries behind i keep their index, which makes the forward loop valid: b1, s1, b2, s2
        // becomes s1, b1, b2, s2 and then s2, s1, b1, b2.
        selection_.RemoveAt(i, 1);
        selection_.InsertAt(0, id);
    }
    ProgressDialog* progress = nullptr;
    if (scripts > 0) {
        if (UIMessageBox("Confirm scripts deletion?", nullptr, MB_YESNO) != IDYES) return -2;
        progress = new ProgressDialog(nullptr);
        progress->Open();
        progress->SetText("Destroy Selection");
        progress->SetRange(0, scripts - 1);
        progress->SetStep(1);
    }
    bool behaviorDeleted = false;
    // The deletion of a node may take others with it (a behavior its pins);
    // the ids are resolved one at a time.
    for (int i = 0; i < selection_.GetCount(); ++i) {
        VNode* n = NodeFromId(selection_.ElementAt(i));
        if (!n) continue;
        if (IsVNodeKindOf(n, VT_BEHAVIOR)) behaviorDeleted = true;
        bool isScript = IsVNodeKindOf(n, VT_SCRIPT);
        Mark(n, false);
        DeleteElement(n, nullptr, 0);
        if (isScript && progress) progress->StepIt();
    }
    SendUINotification(UINotify::ObjectsDeleted, editor_, nullptr);
    // This needs the ids of the deleted elements, so it has to come before the list is cleared.
    if (debuggingTools_) debuggingTools_->RemoveBreakpointsOfElements(&selection_);
    selection_.Clear(0);
    // The picked node may be among the deleted ones, and the window would otherwise keep a pointer
    // to it.
    vectorWindow_->SetPickedNode(nullptr);
    if (redraw) vectorWindow_->Draw(nullptr, true, nullptr, false);
    if (filterBox_ && filterBox_->IsOpen()) filterBox_->OnSelectionCleared();
    if (behaviorDeleted) Invalidate3DViews();
    if (isolatedBehavior_) {
        VNode* iso = NodeFromId(reinterpret_cast<void*>(static_cast<std::intptr_t>(isolatedBehavior_)));
        // The isolated behavior may have gone with the selection. If its id no longer leads to a
        // behavior, the button and the id are reset.
        if (!iso || !IsVNodeKindOf(iso, VT_BEHAVIOR)) {
            SetButtonCheck(kTbIsolate, 0);
            isolatedBehavior_ = 0;
        }
    }
    delete progress;
    vectorWindow_->SetFocus();
    return 0;
}

VPointF CUIKSchematicView::GetPastedTopLeft() {
    // The array holds x and y in turn. An odd entry at the end is ignored: five entries make two
    // pairs.
    int pairs = pointerArray_.GetCount() / 2;
    if (pairs == 0) return VPointF(0.0f, 0.0f);
    float x = FLT_MAX, y = FLT_MAX;
    for (int i = 0; i < pairs; ++i) {
        float px, py;
        std::uintptr_t wx = reinterpret_cast<std::uintptr_t>(pointerArray_.ElementAt(2 * i));
        std::uintptr_t wy = reinterpret_cast<std::uintptr_t>(pointerArray_.ElementAt(2 * i + 1));
        // Each word carries the bit pattern of a float in its low 32 bits, so it is copied
        // bitwise; a numeric conversion would turn 1.0, stored as 0x3F800000, into 1065353216.
        std::uint32_t bx = static_cast<std::uint32_t>(wx), by = static_cast<std::uint32_t>(wy);
        std::memcpy(&px, &bx, 4);
        std::memcpy(&py, &by, 4);
        // The minimum is taken for each axis alone, so the corner need not be one of the points:
        // (10, 50) and (30, 20) give (10, 20).
        if (px < x) x = px;
        if (py < y) y = py;
    }
    return VPointF(x, y);
}
