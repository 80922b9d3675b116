// The view's keys: scrolling, zoom steps, moving the focus over the script
// column, selection ranges, the mouse-action modes and the commands of the
// context menu that have a shortcut. Nothing happens while the composition
// plays.
#include <cmath>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "win/windows.h"
#include "Qz2/QzEngine.h"
#include "schematic/VBehavior.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VScript.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKWindow.h"

namespace {
// GetKeyState reports a held key in the high bit; the low bit holds the toggle state and is masked
// out here.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
}  // namespace

// Answers 1 as soon as one selected id belongs to a script, even when other kinds are selected
// with it. The cursor keys use this to choose between scrolling and working on scripts.
int CUIKSchematicView::SelectionHasScript() {
    for (int i = 0; i < selection_.Ids().GetCount(); ++i)
        if (IsVNodeKindOf(NodeFromId(selection_.Ids().ElementAt(i)), VT_SCRIPT)) return 1;
    return 0;
}

// A null node stands for the current script. When no visible script lies in the asked direction,
// or the node is not in the column, the node itself comes back, so at the ends of the column the
// focus stays put. Null comes back only when there is no current script either.
VNode* CUIKSchematicView::GetAdjacentVisibleScript(VNode* node, bool next) {
    if (!node) node = GetCurrentScript();
    if (!node || !column_.Scripts().Find(node)) return node;
    // Find in the test above has also set the list's current position, which is what
    // GetCurrentIndex reads; the two calls must stay together.
    const int at = column_.Scripts().GetCurrentIndex();
    const int n = column_.Scripts().GetCount();
    // Hidden scripts are stepped over. Going up from index 2 tries 1, then 0, and stops at -1.
    for (int i = next ? at + 1 : at - 1; i >= 0 && i < n; i += next ? 1 : -1) {
        auto* s = static_cast<VNode*>(column_.Scripts().GetAt(i));
        if (s && s->IsVisible()) return s;
    }
    return node;
}

// Moves between three levels: 0.4, 0.7 and 1. A zoom between two levels goes to the nearest one in
// the asked direction: 0.5 becomes 0.7 when zooming in and 0.4 when zooming out. At 1, zooming in
// stays at 1; at 0.4, zooming out stays at 0.4.
void CUIKSchematicView::Zoom(bool in) {
    VManager* m = GetManager();
    if (!m || !vectorWindow_) return;
    const float z = m->GetZoom(vectorWindow_);
    float next;
    if (in)
        next = z >= 0.7f ? 1.0f : (z >= 0.4f ? 0.7f : 0.4f);
    else
        next = z > 0.7f ? 0.7f : 0.4f;
    // The window's top-left corner stays where it is.
    const POINT fixed{0, 0};
    m->SetZoomAtViewPoint(next, &fixed, vectorWindow_);
    m->GetVisibleRect(vectorWindow_, 0);
    vectorWindow_->SyncScrollBars();
    vectorWindow_->Draw(nullptr, true, nullptr, false);
}

// Needs a vector window, which OnKey has checked before calling. With a script in the selection,
// the keys fold scripts or move the focus; otherwise they scroll by a small step, or by a page
// with Ctrl.
void CUIKSchematicView::HandleCursorKey(UINT key, bool ctrl, bool shift) {
    VManager* m = GetManager();
    RECT client{0, 0, 0, 0};
    vectorWindow_->GetClientRect(&client);
    const float zoom = m ? m->GetZoom(vectorWindow_) : 1.0f;
    // Client pixels divided by the zoom give graph units: 700 pixels at zoom 0.7 make a page of
    // 1000 units.
    const float pageX = (client.right - client.left) / zoom, pageY = (client.bottom - client.top) / zoom;
    const float step = 2.0f * VManager::GetUnitX();
    auto scroll = [&](float dx, float dy) { vectorWindow_->Scroll(dx, dy, true, true, true); };
    if (key == VK_LEFT || key == VK_RIGHT) {
        const float sign = key == VK_LEFT ? -1.0f : 1.0f;
        if (!SelectionHasScript()) {
            scroll(sign * (ctrl ? pageX : step), 0.0f);
            return;
        }
        // The script acted on is the focused one, which need not be selected itself.
        VNode* focused = GetCurrentScript();
        if (focused && IsVNodeKindOf(focused, VT_SCRIPT)) {
            auto* s = static_cast<VScript*>(focused->GetObject());
            // True for Left on an open script and for Right on a minimized one. Left on a
            // minimized script and Right on an open one change nothing.
            if ((key == VK_LEFT) != (s->IsMinimized() != 0)) {
                s->Minimize(1);
                RestackScripts();
                UpdateScrollBars();
                vectorWindow_->Draw(nullptr, true, nullptr, false);
            }
        }
        return;
    }
    // Up and Down.
    const bool next = key == VK_DOWN;
    VNode* focused = GetCurrentScript();
    // Null here means no script to move to, and the key scrolls instead. At the end of the column
    // the target is the focused script itself, so the key does not start scrolling there.
    VNode* target = SelectionHasScript() && focused ? GetAdjacentVisibleScript(nullptr, next) : nullptr;
    if (!target || !IsVNodeKindOf(target, VT_SCRIPT)) {
        scroll(0.0f, (next ? 1.0f : -1.0f) * (ctrl ? pageY : step));
        return;
    }
    // Shift selects from the target to the anchor and leaves the anchor alone, so further presses
    // stretch or shrink the same range. A plain press selects only the target and makes it the new
    // anchor. Ctrl moves just the focus, and Ctrl+B can then toggle the script reached.
    if (shift) {
        SelectScriptRange(target, GetAnchorScript(), 1);
        FocusNode(target, 0);
    } else if (!ctrl) {
        SelectOnly(target, 1);
        FocusNode(target, 0);
        SetAnchorScript(target);
    }
    SetCurrentScript(target);
    vectorWindow_->Draw(nullptr, true, nullptr, false);
}

int CUIKSchematicView::OnKey(UINT key, int alt, int ctrl, int shift) {
    if (QzIsPlaying() || !vectorWindow_) return 0;
    // The keyboard is asked when the caller passes no Ctrl or Shift. Alt is taken from the
    // argument alone.
    if (!ctrl) ctrl = KeyDown(VK_CONTROL);
    if (!shift) shift = KeyDown(VK_SHIFT);
    VManager* m = GetManager();
    CUIKWindow* window = GetWindow();
    auto command = [this](int id) { OnCommand(static_cast<UINT>(id)); };
    switch (key) {
    case VK_ESCAPE:
        // Escape ends only the link mode; other modes keep running.
        if (currentActionCode_ == kScLink) CancelLink();
        return 0;
    case VK_PRIOR:
    case VK_NEXT: {
        RECT client{0, 0, 0, 0};
        vectorWindow_->GetClientRect(&client);
        const float page = (client.bottom - client.top) / (m ? m->GetZoom(vectorWindow_) : 1.0f);
        vectorWindow_->Scroll(0.0f, key == VK_PRIOR ? -page : page, true, true, true);
        if (key == VK_NEXT && m) m->GetVisibleRect(vectorWindow_, 0);
        vectorWindow_->Draw(nullptr, true, nullptr, false);
        return 0;
    }
    case VK_HOME:
    case VK_END: {
        if (vectorWindow_->GetMode() != 1) return 0;
        if (shift) {
            // Shift alone replaces the selection; with Ctrl the range is added to what is already
            // selected.
            if (!ctrl) DeselectAll(0, 1);
            VNode* focused = GetCurrentScript();
            if (focused && column_.Scripts().Find(focused)) {
                // Starts on the focused script, which is included, and runs to the bottom for End
                // or to the top for Home.
                for (int i = column_.Scripts().GetCurrentIndex(); i >= 0 && i < column_.Scripts().GetCount();
                     i += key == VK_END ? 1 : -1) {
                    auto* s = static_cast<VNode*>(column_.Scripts().GetAt(i));
                    if (s && s->IsVisible()) AddToSelection(s, 1, 1);
                }
            }
        }
        VPointF origin;
        if (key == VK_END) {
            // The last script of the column is used even if it is hidden, as visibility is not
            // tested here.
            auto* last = static_cast<VNode*>(column_.Scripts().GetAt(column_.Scripts().GetCount() - 1));
            if (!last || !IsVNodeKindOf(last, VT_SCRIPT)) return 0;
            origin = VPointF(0.0f, last->GetPosition().y);
        }
        vectorWindow_->ScrollTo(&origin, true, true);
        return 0;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        HandleCursorKey(key, ctrl != 0, shift != 0);
        return 0;
    case VK_DELETE: {
        // Both commands see what the key found: the selection and the
        // picked node.
        VNode* picked = vectorWindow_->GetPickedNode();
        const int pickedId = picked ? picked->GetID() : 0;
        // The freeze state is saved and put back, not simply cleared, so a selection that was
        // already frozen stays so.
        const int saved = selection_.IsFrozen();
        selection_.SetFreeze(1);
        StartAction(0, 0);
        selection_.SetFreeze(saved);
        command(kScCmdDeleteSelection);
        if (shift) {
            // The deletion may have destroyed the picked node. The pointer is therefore only
            // compared, never followed, and is picked again only if its id, noted beforehand,
            // still leads to the same node.
            if (pickedId && GetSchematicNode(pickedId) == picked) vectorWindow_->SetPickedNode(picked);
            command(kScCmdUngroupBehavior);
        }
        return 0;
    }
    case 'B': {
        if (!ctrl) return 0;
        VNode* focused = GetCurrentScript();
        if (!focused || !IsVNodeKindOf(focused, VT_SCRIPT)) return 0;
        if (shift) {
            SelectScriptRange(focused, GetAnchorScript(), 0);
        } else if (IsInSelection(focused)) {
            RemoveFromSelection(focused, 1);
        } else {
            AddToSelection(focused, 1, 1);
        }
        // The anchor moves here in each of the three cases, even when the script has just been
        // taken out of the selection, so the next range starts from it.
        SetAnchorScript(focused);
        vectorWindow_->DrawLeftColumn();
        return 0;
    }
    case 'C':
        if (ctrl) {
            command(kScCmdCopySelection);
        } else {
            // The freeze covers the change of action, so that switching modes leaves the selection
            // alone. A second C goes back from creating behaviors to scrolling.
            selection_.SetFreeze(1);
            if (currentActionCode_ == kScCreateBehavior)
                StartAction(kScScroll, 20);
            else
                StartAction(kScCreateBehavior, 0);
            selection_.SetFreeze(0);
        }
        return 0;
    case 'E': {
        if (currentActionName_ || selection_.Ids().GetCount() != 1) return 0;
        VNode* n = NodeFromId(selection_.Ids().ElementAt(0));
        if (!n) return 0;
        if (IsVNodeKindOf(n, VT_BEHAVIOR)) {
            vectorWindow_->SetPickedNode(n);
            command(static_cast<VBehavior*>(n->GetObject())->IsBuildingBlock() ? kScCmdEditSealedBehaviorParameters
                                                                               : kScCmdEditBehaviorParameters);
        } else if (IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_PARAMLOCAL) || IsVNodeKindOf(n, VT_PARAM)) {
            VObject* parent = n->GetObject()->GetParent();
            VNode* container = parent ? parent->GetNode() : nullptr;
            if (!container || !IsVNodeKindOf(container, VT_BEHAVIORCONTAINER)) return 0;
            // A parameter is edited through its container: the pin becomes the active child and
            // the container, not the pin, is picked before the command goes out.
            static_cast<VComposite*>(container->GetObject())->SetActiveChild(n);
            vectorWindow_->SetPickedNode(container);
            command(kScCmdEditParameter);
        } else if (IsVNodeKindOf(n, VT_LINK)) {
            vectorWindow_->SetPickedNode(n);
            command(kScCmdEditLinkDelay);
        }
        return 0;
    }
    case 'G':
        // The key goes through the same handler as a kTbGrid command instead of changing the grid
        // here.
        if (window) HandleViewEvent(this, window, WM_COMMAND, kTbGrid, 0);
        return 0;
    case 'I':
    case 'O': {
        if (selection_.Ids().GetCount() == 1) {
            VNode* n = NodeFromId(selection_.Ids().ElementAt(0));
            // A single selected behavior becomes the picked node before the command is sent. With
            // any other selection the picked node stays as it was.
            if (IsVNodeKindOf(n, VT_BEHAVIOR)) vectorWindow_->SetPickedNode(n);
        }
        if (key == 'I')
            command(alt ? kScCmdAddInputParameter : kScCmdAddInput);
        else
            command(alt ? kScCmdAddOutputParameter : kScCmdAddOutput);
        return 0;
    }
    case 'L': {
        if (alt) {
            // Alt+L goes by the picked node, not by the selection, and does nothing for kinds
            // other than scripts and behaviors.
            VNode* picked = vectorWindow_->GetPickedNode();
            if (IsVNodeKindOf(picked, VT_SCRIPT))
                command(kScCmdCreateScriptLocalParameter);
            else if (IsVNodeKindOf(picked, VT_BEHAVIOR))
                command(kScCmdCreateBehaviorLocalParameter);
            return 0;
        }
        if (currentActionCode_ == kScLink)
            StartAction(kScScroll, 20);
        else
            StartAction(kScLink, kTbLink);
        return 0;
    }
    case 'P':
        if (alt && !shift) command(kScCmdCreateParameterOperation);
        return 0;
    case 'R':
        if (shift) vectorWindow_->ResetClip();
        return 0;
    case 'S':
        // Tested before Alt, so with all three modifiers down the graphs are refreshed and nothing
        // is saved.
        if (ctrl && shift) {
            if (m) m->CheckLoadedBehaviors();
            RefreshGraphs(nullptr);
            vectorWindow_->Draw(nullptr, true, nullptr, false);
        } else if (alt) {
            command(kScCmdSaveSelection);
        }
        return 0;
    case 'T':
        if (alt) command(kScCmdCreateThisParameter);
        return 0;
    case 'V':
        if (ctrl) command(shift ? kScCmdPasteAsShortcut : kScCmdPaste);
        return 0;
    case VK_F2:
        // Each link of this chain may be missing; the focus then stays where it is.
        if (window)
            if (CUIKGraphicItem* item = window->GetGraphicItem(kTbSelection))
                if (CUIKWrapper* control = item->GetControl())
                    if (CWnd* w = control->GetCWnd()) w->SetFocus();
        return 0;
    // VK_ADD and VK_SUBTRACT are the keys of the numeric keypad; plus and minus on the main
    // keyboard have other codes.
    case VK_ADD:
        Zoom(true);
        return 0;
    case VK_SUBTRACT:
        Zoom(false);
        return 0;
    default:
        return 0;
    }
}
