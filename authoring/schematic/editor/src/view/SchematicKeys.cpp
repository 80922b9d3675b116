// The view's keys and context menu.
//
// Sections:
//   keys           scrolling, zoom steps, moving the focus over the script
//                  column, selection ranges, the mouse-action modes and the
//                  commands of the context menu that have a shortcut;
//                  nothing happens while the composition plays
//   context menu   rebuilt from empty on each right click from the node of
//                  the last pick, the selection and the clipboard; entries
//                  are inserted at fixed positions, so the order of the steps
//                  is not the visible order
#include <cmath>
#include <cstdio>

#include "host/GlobalHelpers.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamAble.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"
#include "win/windows.h"
#include "SchematicEditorCommon.h"

// ---------------------------------------------------------------- keys

namespace {
// Turns key presses and right clicks in the schematic view into scrolling, selection changes and
// editor commands. HandleKey takes the navigation and editing keys itself and passes the others to
// HandleLetterKey; both send their commands through OnCommand, and several first set the window's
// picked node or restore it. Script navigation shares two markers in the selection, the current
// script, which is the focus, and the anchor, where a range starts. ShowContextMenu fills a Menu
// while a MenuPlan collects what the picked element allows; AppendCommonEntries must run after the
// element's own step because it reads that plan, and the popup is tracked only if the plan says
// so.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
}  // namespace

// Moves between the fixed steps 0.4, 0.7 and 1.0 rather than scaling by a factor, so a zoom that
// lies between two steps lands on one of them: from 0.85, zooming in gives 1.0 and zooming out
// gives 0.7. From exactly 0.7 the results are 1.0 and 0.4.
void CUIKSchematicView::Zoom(bool in) {
    VManager* m = GetManager();
    if (!m || !window_) return;
    const float z = m->GetZoom(window_);
    float next;
    if (in)
        next = z >= 0.7f ? 1.0f : (z >= 0.4f ? 0.7f : 0.4f);
    else
        next = z > 0.7f ? 0.7f : 0.4f;
    // The window's top-left corner stays where it is.
    const POINT fixed{0, 0};
    m->SetZoomAtViewPoint(next, &fixed, window_);
    m->GetVisibleRect(window_, 0);
    // The scroll bars are synchronised after the zoom has changed, since the visible part of the
    // graph changes with it, and the drawing comes last.
    window_->SyncScrollBars();
    window_->Draw(nullptr, true, nullptr, false);
}

// Left and Right fold scripts while a script is selected and scroll otherwise; Up and Down move
// the focus and scroll when there is no script to move to. The caller must have checked window_,
// which is used here without a test.
void CUIKSchematicView::HandleCursorKey(UINT key, bool ctrl, bool shift) {
    VManager* m = GetManager();
    RECT client{0, 0, 0, 0};
    window_->GetClientRect(&client);
    const float zoom = m ? m->GetZoom(window_) : 1.0f;
    // Client pixels are divided by the zoom to get a page in graph units: a client area 800 pixels
    // wide at zoom 0.4 is a page of 2000 units. Without a manager the zoom counts as 1.
    const float pageX = (client.right - client.left) / zoom, pageY = (client.bottom - client.top) / zoom;
    const float step = 2.0f * VManager::GetUnitX();
    auto scroll = [&](float dx, float dy) { window_->Scroll(dx, dy, true, true, true); };
    if (key == VK_LEFT || key == VK_RIGHT) {
        const float sign = key == VK_LEFT ? -1.0f : 1.0f;
        if (!selection_.SelectionHasScript()) {
            scroll(sign * (ctrl ? pageX : step), 0.0f);
            return;
        }
        // The last argument is false while Ctrl is held and true otherwise, for folding and
        // unfolding alike.
        if (key == VK_LEFT)
            column_.CollapseFocusedScript(window_, !ctrl);
        else
            column_.ExpandFocusedScript(window_, !ctrl);
        return;
    }
    // Up and Down.
    const bool next = key == VK_DOWN;
    VNode* focused = selection_.GetCurrentScript();
    // Stays null without a selected script, without a current one or at the end of the column, and
    // the key then scrolls instead.
    VNode* target = selection_.SelectionHasScript() && focused
                        ? (next ? column_.GetNextVisibleScript(nullptr) : column_.GetPreviousVisibleScript(nullptr))
                        : nullptr;
    if (!target || !IsVNodeKindOf(target, VT_SCRIPT)) {
        scroll(0.0f, (next ? 1.0f : -1.0f) * (ctrl ? pageY : step));
        return;
    }
    // Shift selects from the anchor to the target and leaves the anchor alone, so further presses
    // grow or shrink the same range. Without a modifier the target becomes the only selection and
    // the new anchor. Ctrl alone changes neither; Shift wins when both are held.
    if (shift) {
        selection_.SelectRange(window_, target, selection_.GetAnchorScript(), 1);
        FocusNode(target, 0);
    } else if (!ctrl) {
        selection_.SelectOnly(window_, target, 1);
        FocusNode(target, 0);
        selection_.SetAnchorScript(target);
    }
    // Runs for each modifier, so with Ctrl alone only the current script moves. Ctrl+B can then
    // add that script to the selection or take it out.
    selection_.SetCurrentScript(target);
    window_->Draw(nullptr, true, nullptr, false);
}

// Each path returns 0, whether or not the key did something. The test of window_ here also covers
// the helpers called below, which use it unchecked.
int CUIKSchematicView::HandleKey(UINT key, int alt, int ctrl, int shift) {
    if (QzIsPlaying() || !window_) return 0;
    // A zero from the caller is checked against the keyboard state, while a nonzero value is taken
    // as it is. Alt has no such fallback and must be passed in correctly.
    if (!ctrl) ctrl = KeyDown(VK_CONTROL);
    if (!shift) shift = KeyDown(VK_SHIFT);
    VManager* m = GetManager();
    CUIKWindow* window = GetWindow();
    auto command = [this](int id) { OnCommand(static_cast<UINT>(id)); };
    switch (key) {
    case VK_ESCAPE:
        CancelLinkAction();
        return 0;
    case VK_PRIOR:
    case VK_NEXT: {
        RECT client{0, 0, 0, 0};
        window_->GetClientRect(&client);
        const float page = (client.bottom - client.top) / (m ? m->GetZoom(window_) : 1.0f);
        window_->Scroll(0.0f, key == VK_PRIOR ? -page : page, true, true, true);
        if (key == VK_NEXT && m) m->GetVisibleRect(window_, 0);
        window_->Draw(nullptr, true, nullptr, false);
        return 0;
    }
    case VK_HOME:
    case VK_END:
        if (window_->GetMode() == 1) ScrollToColumnEnd(key == VK_END, ctrl != 0, shift != 0);
        return 0;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        HandleCursorKey(key, ctrl != 0, shift != 0);
        return 0;
    case VK_DELETE: {
        // Both commands see what the key found: the selection and the
        // picked node.
        VNode* picked = window_->GetPickedNode();
        // The ID is read before the delete command runs, because the node may be gone afterwards
        // and could no longer be asked. Zero stands for no pick.
        const int pickedId = picked ? picked->GetID() : 0;
        const int saved = selection_.IsFrozen();
        // The selection is frozen while the current action is reset, so that the delete command
        // still gets the selection the key found. The earlier freeze state is put back rather than
        // cleared, in case it was already frozen.
        selection_.SetFreeze(1);
        actions_.SetPrimaryAction(0, 0);
        selection_.SetFreeze(saved);
        command(kScCmdDeleteSelection);
        if (shift) {
            // The pointer is only compared here, not followed: the pick is restored if the saved
            // ID still leads to the same node. The ungroup command is sent in either case.
            if (pickedId && GetSchematicNode(pickedId) == picked) window_->SetPickedNode(picked);
            command(kScCmdUngroupBehavior);
        }
        return 0;
    }
    case VK_F2:
        // F2 moves the keyboard focus into the control behind the selection item; each link of the
        // chain may be null, and then nothing happens.
        if (window)
            if (CUIKGraphicItem* item = window->GetGraphicItem(kTbSelection))
                if (CUIKWrapper* control = item->GetControl())
                    if (CWnd* w = control->GetCWnd()) w->SetFocus();
        return 0;
    case VK_ADD:
        Zoom(true);
        return 0;
    case VK_SUBTRACT:
        Zoom(false);
        return 0;
    default:
        return HandleLetterKey(key, alt, ctrl, shift);
    }
}

// Handles the letter shortcuts, matched by virtual key codes, which equal the capital letters
// whatever the Shift state. Letters that need a modifier do nothing without it.
int CUIKSchematicView::HandleLetterKey(UINT key, int alt, int ctrl, int shift) {
    CUIKWindow* window = GetWindow();
    auto command = [this](int id) { OnCommand(static_cast<UINT>(id)); };
    switch (key) {
    case 'B': {
        if (!ctrl) return 0;
        // Ctrl+B toggles the current script in the selection, and with Shift it selects the range
        // from the anchor to it. In each case that script then becomes the anchor for the next
        // range.
        VNode* focused = selection_.GetCurrentScript();
        if (!focused || !IsVNodeKindOf(focused, VT_SCRIPT)) return 0;
        if (shift) {
            selection_.SelectRange(window_, focused, selection_.GetAnchorScript(), 0);
        } else if (selection_.IsInSelection(focused)) {
            selection_.RemoveFromSelection(focused, 1);
        } else {
            selection_.AddToSelection(focused, 1, 1);
        }
        selection_.SetAnchorScript(focused);
        window_->DrawLeftColumn();
        return 0;
    }
    case 'C':
        // Without Ctrl the key is a toggle: it leaves the create mode for scrolling if that mode
        // is on and enters it otherwise. L without Alt does the same for the link mode.
        if (ctrl) {
            command(kScCmdCopySelection);
        } else if (actions_.GetCurrentActionCode() == kScCreateBehavior) {
            actions_.SetPrimaryAction(kScScroll, 20);
        } else {
            actions_.SetPrimaryAction(kScCreateBehavior, 0);
        }
        return 0;
    case 'E':
        // EditSelectedElement reads the first selected ID without a check, so exactly one selected
        // element is a precondition. An action in progress also blocks the dialog.
        if (!actions_.HasCurrentAction() && selection_.HasSingleSelection()) EditSelectedElement();
        return 0;
    case 'G':
        // Sent as the command event of the grid item, so the key and the item share one handler.
        if (window) HandleViewEvent(this, window, WM_COMMAND, kTbGrid, 0);
        return 0;
    case 'I':
    case 'O': {
        // A single selected behavior becomes the picked node before the command is sent. With any
        // other selection the earlier pick stays in force.
        if (selection_.HasSingleSelection()) {
            VNode* n = SchematicSelection::NodeOfId(selection_.Ids().ElementAt(0));
            if (IsVNodeKindOf(n, VT_BEHAVIOR)) window_->SetPickedNode(n);
        }
        if (key == 'I')
            command(alt ? kScCmdAddInputParameter : kScCmdAddInput);
        else
            command(alt ? kScCmdAddOutputParameter : kScCmdAddOutput);
        return 0;
    }
    case 'L': {
        // With Alt the picked node decides which local parameter command is sent, and a pick that
        // is neither a script nor a behavior sends none.
        if (alt) {
            VNode* picked = window_->GetPickedNode();
            if (IsVNodeKindOf(picked, VT_SCRIPT))
                command(kScCmdCreateScriptLocalParameter);
            else if (IsVNodeKindOf(picked, VT_BEHAVIOR))
                command(kScCmdCreateBehaviorLocalParameter);
            return 0;
        }
        if (actions_.GetCurrentActionCode() == kScLink)
            actions_.SetPrimaryAction(kScScroll, 20);
        else
            actions_.SetPrimaryAction(kScLink, kTbLink);
        return 0;
    }
    case 'P':
        if (alt && !shift) command(kScCmdCreateParameterOperation);
        return 0;
    case 'R':
        if (shift) window_->ResetClip();
        return 0;
    case 'S':
        if (ctrl && shift) {
            RefreshGraphs(nullptr);
            window_->Draw(nullptr, true, nullptr, false);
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
    default:
        return 0;
    }
}

// Home and End: the column's top or foot; with Shift the scripts from the
// focused one to there join the selection (which Ctrl keeps).
void CUIKSchematicView::ScrollToColumnEnd(bool end, bool ctrl, bool shift) {
    if (shift) {
        // Clearing must come before the range is added, or it would remove the scripts that were
        // just selected.
        if (!ctrl) selection_.DeselectAll(window_, 0, 1);
        if (end)
            selection_.SelectScriptsFromFocusDown();
        else
            selection_.SelectScriptsFromFocusUp();
    }
    VPointF origin;
    if (end) {
        auto* last = static_cast<VNode*>(column_.Scripts().GetAt(column_.Scripts().GetCount() - 1));
        if (!last || !IsVNodeKindOf(last, VT_SCRIPT)) return;
        // The last script's own y becomes the window's top edge, so that script is visible from
        // its start. For Home the origin is left as constructed.
        origin = VPointF(0.0f, last->GetPosition().y);
    }
    window_->ScrollTo(&origin, true, true);
}

// E: the dialog of the single selected behavior, parameter or link.
void CUIKSchematicView::EditSelectedElement() {
    // The caller guarantees one selected ID, but that ID may no longer lead to a node, hence the
    // test that follows.
    VNode* n = SchematicSelection::NodeOfId(selection_.Ids().ElementAt(0));
    if (!n) return;
    if (IsVNodeKindOf(n, VT_BEHAVIOR)) {
        window_->SetPickedNode(n);
        // A building block and a behavior with its own graph have different parameter dialogs, so
        // the kind selects the command.
        OnCommand(static_cast<VBehavior*>(n->GetObject())->IsBuildingBlock() ? kScCmdEditSealedBehaviorParameters
                                                                             : kScCmdEditBehaviorParameters);
    } else if (IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_PARAMLOCAL) || IsVNodeKindOf(n, VT_PARAM)) {
        // A parameter is not picked itself. Its container becomes the picked node with the
        // parameter as active child, and a parameter whose parent has no behavior container node
        // gets no dialog.
        VObject* parent = n->GetObject()->GetParent();
        VNode* container = parent ? parent->GetNode() : nullptr;
        if (!container || !IsVNodeKindOf(container, VT_BEHAVIORCONTAINER)) return;
        // The active child is set before the command is sent, so that the container already points
        // at this parameter when the command runs.
        static_cast<VComposite*>(container->GetObject())->SetActiveChild(n);
        window_->SetPickedNode(container);
        OnCommand(kScCmdEditParameter);
    } else if (IsVNodeKindOf(n, VT_LINK)) {
        window_->SetPickedNode(n);
        OnCommand(kScCmdEditLinkDelay);
    }
}

// ---------------------------------------------------------------- context menu

namespace {

// The format must hold exactly one %s. A null name becomes an empty string, because passing null
// for %s is undefined.
CString Format(const char* format, const char* name) {
    CString text;
    text.Format(format, name ? name : "");
    return text;
}

// The menu's operations as the steps name them.
struct Menu {
    // Borrowed from the window and not freed here. It must be empty when the Menu is created,
    // since count starts at zero.
    CUIKPopupMenu* popup;
    // Top-level entries so far, submenu titles and separators included. InsertAt compares
    // positions with it, so each top-level addition has to go through these methods.
    int count = 0;
    void Append(const char* text, UINT id) {
        popup->AddItem(text, id, FALSE, FALSE, FALSE);
        ++count;
    }
    // A position at or past the end appends instead: position 1 in an empty menu gives the first
    // entry. Callers can therefore use fixed positions even when earlier entries were left out.
    void InsertAt(UINT n, const char* text, UINT id) {
        if (static_cast<int>(n) >= count)
            popup->AddItem(text, id, FALSE, FALSE, FALSE);
        else
            popup->InsertItem(n, text, id, FALSE, FALSE, FALSE);
        ++count;
    }
    void SubMenu(const char* text, UINT id) {
        popup->AddItem(text, id, TRUE, FALSE, FALSE);
        ++count;
    }
    // Needs the submenu with that ID to have been added before. The item is not counted because it
    // takes no top-level position.
    void SubItem(UINT menu, const char* text, UINT id) { popup->AddSubMenuItem(menu, text, id, FALSE, FALSE, FALSE); }
    void Separator() {
        popup->AddSeparator();
        ++count;
    }
};

// Callers make sure that child and its object are not null. Each insertion at position 0 pushes
// the earlier ones down, so the visible order is Edit, Show shortcut source, Analyse shortcut
// source, Parameter Information, Change display.
void AddLocalEntries(Menu& menu, VNode* child) {
    auto* local = static_cast<VParamLocal*>(child->GetObject());
    QzObject* p = local->GetQzObject();
    menu.SubMenu("Change display", 0x10A4);
    // Only the display forms the parameter does not have at present are offered.
    if (!local->IsClosed()) menu.SubItem(0x10A4, "Close", 0x10A5);
    if (!local->IsValueShown()) menu.SubItem(0x10A4, "Display value", 0x10A7);
    if (!local->IsNameShown()) menu.SubItem(0x10A4, "Display name", 0x10A6);
    if (!local->IsNameAndValueShown()) menu.SubItem(0x10A4, "Display name and value", 0x10A8);
    menu.InsertAt(0, "Parameter Information", 0x10A2);
    if (local->HasShortcuts()) menu.InsertAt(0, "Analyse shortcut source", 0x10A3);
    if (local->IsShortcut()) menu.InsertAt(0, "Show shortcut source", 0x10A0);
    menu.InsertAt(0, Format("Edit %s", NameOf(p)), 0x1096);
}

// What the context menu being built offers besides its entries.
struct MenuPlan {
    // Copy and save start from the selection in ShowContextMenu, while paste and erase start
    // allowed and are withdrawn by steps that rule them out.
    bool copy = false;
    bool save = false;
    bool paste = true;
    bool erase = true;
    // Whether the popup is tracked at all; a menu may hold entries and still stay closed if no
    // step sets this.
    bool show = false;
    // Set when a script's body has already put the mode entry at the top, which keeps
    // AppendCommonEntries from adding it twice.
    bool modeAdded = false;
    // A script whose graph is hidden offers neither pasting nor Load Behavior.
    bool hiddenGraph = false;
    // The click hit a part, or an element such as a link that cannot take a behavior, so Load
    // Behavior is left out.
    bool partPicked = false;
};

// The entry that switches the mouse-action mode.
struct ModeEntry {
    const char* text;
    UINT id;
};

// Whether the clipboard holds anything but scripts.
bool ClipboardHoldsMoreThanScripts() {
    // An empty clipboard ends the loop at once and gives false, while a null entry counts as
    // something other than a script.
    for (int i = 0; i < theClipBoard.GetCount(); ++i) {
        QzObject* o = theClipBoard.GetObject(i);
        bool script =
            o && o->GetClassID() == QZCID_BEHAVIOR && static_cast<QzBehavior*>(o)->GetType() == QZBEHAVIOR_TYPE_SCRIPT;
        if (!script) return true;
    }
    return false;
}

// The entries of a right click on a script: its graph shown, one of its
// local parameters, its body or its left part.
void AddScriptEntries(Menu& menu, VScript* script, VNode* child, bool leftPart, const ModeEntry& mode, MenuPlan& plan) {
    // No entries of its own for a hidden graph; the common step still adds the mode and the
    // selection's commands.
    if (script->IsGraphHidden()) {
        plan.hiddenGraph = true;
        return;
    }
    if (script->IsMinimized()) plan.paste = false;
    // Tested before the left part, so an active local parameter decides the menu wherever the
    // click is counted.
    if (script->IsActiveChildLocalParameter()) {
        plan.paste = false;
        plan.partPicked = true;
        // Without an object behind the parameter no entries are added, but the part still counts
        // as picked.
        if (child && child->GetObject()->GetQzObject()) {
            AddLocalEntries(menu, child);
            plan.show = true;
        }
    } else if (!leftPart) {
        // The mode entry goes first here, above the creation entries, which a minimized script
        // does not get.
        plan.show = plan.modeAdded = true;
        menu.Append(mode.text, mode.id);
        menu.Separator();
        if (!script->IsMinimized()) {
            menu.Append("Create Local Parameter <Alt L>", 0x10CA);
            menu.Append("Create <This> Parameter <Alt T>", 0x1088);
            menu.Append("Create Parameter Operation <Alt P>", 0x10CB);
            menu.Append("Add Comment", 0x10CD);
        }
    } else {
        plan.paste = false;
        menu.Append("Load snapshot for script", 0x10CC);
        if (script->HasSnapshot()) menu.Append("Remove script's snapshot", 0x10CE);
        menu.Append("Edit Priority", 0x1086);
        plan.show = true;
    }
}

// The entries of a right click on a behavior's body: its parameters and
// settings, its construction and priority, its comments and parameters.
void AddBehaviorEntries(Menu& menu, VBehavior* vb, QzBehavior* b, bool targetable, MenuPlan& plan) {
    // The menu is still empty on entry, because AddBehaviorPartEntries adds nothing when it
    // returns false. The positions below rely on that.
    CString T = Format("Edit %s's Parameters ", NameOf(b));
    const bool block = (b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE) != 0;
    if (block) {
        if (b->GetInputParameterCount() > 0 || b->GetTargetParameter() || (b->GetFlags() & 0x80000))
            menu.InsertAt(0, T, 0x106E);
        if (vb->HasSettingParameters()) menu.InsertAt(1, "Edit Settings", 0x1073);
        // Inserted at 1, it lands above Edit Settings: parameters, target, settings.
        if (targetable)
            menu.InsertAt(1, b->GetTargetParameter() ? "Remove target parameter" : "Add target parameter", 0x1072);
    } else {
        menu.InsertAt(0, T, 0x1078);
    }
    const std::uint32_t f = b->GetFlags();
    if (vb->IsBuildingBlock()) {
        plan.paste = false;
        // The outer test avoids an empty Construct submenu; each flag then allows one kind of
        // addition.
        if (f & (0x80 | 0x100 | 0x200 | 0x400)) {
            menu.SubMenu("Construct", 0x107F);
            if (f & 0x80) menu.SubItem(0x107F, "Add Input <I>", 0x1080);
            if (f & 0x100) menu.SubItem(0x107F, "Add Output <O>", 0x1081);
            if (f & 0x200) menu.SubItem(0x107F, "Add Input Parameter <Alt I>", 0x1082);
            if (f & 0x400) menu.SubItem(0x107F, "Add Output Parameter <Alt O>", 0x1083);
        }
        // With all the entries above present, the order parameters, target, settings, Construct
        // becomes parameters, target, priority, settings, Construct. With fewer than two entries
        // it is simply appended.
        menu.InsertAt(2, "Edit Priority", 0x1086);
        menu.Append("Html Help", 0x1071);
    } else {
        menu.SubMenu("Construct", 0x107F);
        menu.SubItem(0x107F, "Add Input <I>", 0x1080);
        menu.SubItem(0x107F, "Add Output <O>", 0x1081);
        menu.SubItem(0x107F, "Add Input Parameter <Alt I>", 0x1082);
        menu.SubItem(0x107F, "Add Output Parameter <Alt O>", 0x1083);
        menu.InsertAt(1, "Edit Priority", 0x1086);
        // Repeated insertion at 1 reverses the order of the calls. The menu reads parameters,
        // local parameter, This parameter, parameter operation, comment, priority, Construct.
        if (!vb->IsMinimized()) {
            menu.InsertAt(1, "Add Comment", 0x1085);
            menu.InsertAt(1, "Create Parameter Operation <Alt P>", 0x107E);
            menu.InsertAt(1, "Create <This> Parameter <Alt T>", 0x1088);
            menu.InsertAt(1, "Create Local Parameter <Alt L>", 0x107D);
        }
    }
    if (vb->HasBreakpoint()) menu.Append("Remove Breakpoint", 0x1084);
}

// The entries every right click may get: the mode, the selection's
// commands and loading a behavior.
void AppendCommonEntries(SchematicSelection& selection, bool asShortcut, Menu& menu, MenuPlan& plan, VNode* picked,
                         bool leftPart, const ModeEntry& mode) {
    VObject* element = picked ? picked->GetObject() : nullptr;
    const int type = element ? element->GetType() : 0;
    // A script's left part gets no mode entry. The separator is skipped in an empty menu so that
    // it cannot become the first line.
    if (!plan.modeAdded && !leftPart) {
        plan.show = true;
        if (menu.count > 0) menu.Separator();
        menu.Append(mode.text, mode.id);
    }
    // Pasting is offered only with a selection, even when the clipboard is filled.
    if (selection.GetSelectionCount() > 0) {
        // Scripts alone on the clipboard paste nowhere in a graph.
        if (plan.paste) plan.paste = ClipboardHoldsMoreThanScripts();
        if ((plan.copy || plan.save || plan.paste) && menu.count > 0) menu.Separator();
        if (plan.save) menu.Append("Save Selection <Alt S>", kScCmdSaveSelection);
        if (plan.copy) menu.Append("Copy Selection <Ctrl C>", kScCmdCopySelection);
        if (plan.paste && !plan.hiddenGraph) {
            menu.Append("Paste <Ctrl V>", kScCmdPaste);
            if (asShortcut) menu.Append("Paste as Shortcut <Shift-Ctrl V>", kScCmdPasteAsShortcut);
        }
        // A picked starter withdraws the delete entry, whatever else is selected.
        if (type == VT_STARTER) plan.erase = false;
        if (plan.erase) {
            menu.Separator();
            menu.Append("Delete Selection <Del>", kScCmdDeleteSelection);
            plan.show = true;
        }
    }
    // This separator needs no count test: outside the left part the mode entry is already in the
    // menu.
    if (!leftPart && !plan.hiddenGraph && !plan.partPicked && picked) {
        bool refused = false;
        if (type == VT_BEHAVIOR) {
            auto* vb = static_cast<VBehavior*>(element);
            // A minimized behavior shows no graph to load into, and a building block has none that
            // can be edited.
            refused = vb->IsMinimized() || vb->IsBuildingBlock();
        }
        if (!refused) {
            menu.Separator();
            menu.Append("Load Behavior", kScCmdLoadBehavior);
            plan.show = true;
        }
    }
}

// The entries of the picked part of a behavior box (an input or output, an
// input, output or local parameter); false when no part is picked.
bool AddBehaviorPartEntries(Menu& menu, VBehavior* vb, VNode* child, MenuPlan& plan) {
    // Zero if there is no active child or it has no object; the parameter branches then go by the
    // box's own record of its active part.
    const int ct = child && child->GetObject() ? child->GetObject()->GetType() : 0;
    if (ct == VT_BEHAVIORINPUT || ct == VT_BEHAVIOROUTPUT) {
        // Pasting is withdrawn even if the object is missing. The function still returns true in
        // that case, so the box's general entries are not offered in place of the part's.
        plan.paste = false;
        if (QzObject* io = child->GetObject()->GetQzObject()) {
            plan.partPicked = true;
            bool active = static_cast<QzBehaviorIO*>(io)->IsActive() != 0;
            menu.InsertAt(0, active ? "Deactivate" : "Activate", active ? 0x108F : 0x108E);
            plan.show = true;
        }
    } else if (vb->IsActiveChildInputParameter()) {
        plan.paste = false;
        if (QzObject* p = child ? child->GetObject()->GetQzObject() : nullptr) {
            plan.partPicked = true;
            menu.InsertAt(0, "Parameter Information", 0x10A1);
            // Inserted last at position 0, so Edit stands above the information entry.
            menu.InsertAt(0, Format("Edit %s", NameOf(p)), 0x1096);
            plan.show = true;
        }
    } else if (vb->IsActiveChildOutputParameter()) {
        plan.paste = false;
        if (QzObject* p = child ? child->GetObject()->GetQzObject() : nullptr) {
            plan.partPicked = true;
            menu.InsertAt(0, "Parameter Information", 0x10A2);
            if (static_cast<VParam*>(child->GetObject())->HasShortcuts())
                menu.InsertAt(0, "Analyse shortcut source", 0x10A3);
            menu.InsertAt(0, Format("Edit %s", NameOf(p)), 0x1096);
            plan.show = true;
        }
    } else if (vb->IsActiveChildLocalParameter()) {
        plan.paste = false;
        if (child && child->GetObject()->GetQzObject()) {
            plan.partPicked = true;
            AddLocalEntries(menu, child);
            plan.show = true;
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

int CUIKSchematicView::ShowContextMenu(int x, int y) {
    // While a link is being drawn the right click opens no menu.
    if (actions_.GetCurrentActionCode() == kScLink) return 0;
    if (actions_.IsContextMenuSuppressed()) {
        // The suppression lasts for one click: it is switched off here, so the next right click
        // opens the menu again.
        actions_.ToggleContextMenuSuppressed();
        return 0;
    }
    CUIKWindow* window = GetWindow();
    // Null if the window is missing or the control is not a popup menu, and the click then has no
    // effect.
    auto* popup = window ? dynamic_cast<CUIKPopupMenu*>(window->GetControl(kTbPopup)) : nullptr;
    if (!popup) return 0;
    popup->RemoveAllItems();
    Menu menu{popup};
    MenuPlan plan;
    plan.copy = selection_.SelectionHasCopyable() != 0;
    plan.save = selection_.SelectionHasGraphs() != 0;
    const bool leftPart = IsOverScriptLeftPart() != 0;
    const bool creating = actions_.GetCurrentActionCode() == kScCreateBehavior;
    // Offers the mode that is not active: while behaviors are being created the entry leads back
    // to moving and scrolling.
    const ModeEntry mode{creating ? "Move'n'Scroll Mode <C>" : "Create New Behavior Mode <C>",
                         static_cast<UINT>(creating ? kScCmdMoveScrollMode : kScCmdCreateBehaviorMode)};

    VNode* picked = window_ ? window_->GetPickedNode() : nullptr;
    VObject* element = picked ? picked->GetObject() : nullptr;
    const int type = element ? element->GetType() : 0;
    if (element) {
        VNode* child =
            IsVNodeKindOf(picked, VT_COMPOSITE) ? static_cast<VComposite*>(element)->GetActiveChild() : nullptr;
        auto* able = IsVNodeKindOf(picked, VT_PARAMABLE) ? static_cast<VParamAble*>(element) : nullptr;
        switch (type) {
        case VT_FILLEDRECT:
            plan.paste = false;
            break;
        case VT_SCRIPT:
            AddScriptEntries(menu, static_cast<VScript*>(element), child, leftPart, mode, plan);
            break;
        case VT_BEHAVIOR: {
            auto* vb = static_cast<VBehavior*>(element);
            // A minimized behavior still accepts a clipboard that holds parameters only.
            if (vb->IsMinimized() && !SchematicClipboard::ClipboardHoldsOnlyParameters()) plan.paste = false;
            QzBehavior* b = vb->GetQzBehavior();
            // Both reports return before the popup is tracked, so a broken element shows a message
            // in place of a menu. The checks also protect the code below, which dereferences the
            // behavior and uses its owner.
            if (!b) return ReportGraphWithoutBehavior();
            if (!b->GetOwner()) return ReportBehaviorWithoutOwner();
            if (!AddBehaviorPartEntries(menu, vb, child, plan)) {
                // Reached only if no part of the box was hit. A target parameter is offered only
                // when the behavior is targetable and compatible with its present owner.
                AddBehaviorEntries(menu, vb, b,
                                   SchematicReplacer::IsOwnerCompatible(b, b->GetOwner()) && b->IsTargetable(), plan);
                plan.show = true;
            }
            break;
        }
        case VT_LINK: {
            auto* link = static_cast<VLink*>(element);
            plan.paste = false;
            plan.partPicked = true;
            if (link->HasBreakpoint()) menu.InsertAt(0, "Remove Breakpoint", 0x10AF);
            menu.InsertAt(0, "Insert Control Point", 0x10AE);
            // Only links of the VLINK_IO type get the delay entry, which ends up on top because it
            // is inserted last.
            if (link->GetLinkType() == VLINK_IO) menu.InsertAt(0, "Edit Link Delay <E>", 0x10AA);
            plan.show = true;
            break;
        }
        case VT_PARAMOP:
            plan.paste = false;
            plan.partPicked = true;
            plan.show = true;
            // An input and an output differ in the ID of their information entry. With neither
            // active, the entry edits the operation itself.
            if (able && able->IsActiveChildInputParameter() && child) {
                menu.InsertAt(0, "Parameter Information", 0x10A1);
                menu.InsertAt(0, Format("Edit %s", NameOf(child->GetObject()->GetQzObject())), 0x1096);
            } else if (able && able->IsActiveChildOutputParameter() && child) {
                menu.InsertAt(0, "Parameter Information", 0x10A2);
                menu.InsertAt(0, Format("Edit %s", NameOf(child->GetObject()->GetQzObject())), 0x1096);
            } else if (able) {
                menu.InsertAt(0, Format("Edit %s", NameOf(able->GetQzOwner())), 0x10BE);
            }
            break;
        case VT_STARTER:
            plan.partPicked = true;
            plan.copy = false;
            plan.paste = false;
            plan.show = true;
            break;
        case VT_COMMENT:
            plan.partPicked = true;
            plan.copy = false;
            plan.paste = false;
            // Show is not set here; the common step sets it when it adds the mode entry or the
            // delete entry.
            break;
        default:
            break;
        }
    }

    // Runs even without a picked element, so a click on empty ground still gets the mode entry
    // and, with a selection, its commands.
    AppendCommonEntries(selection_, SchematicClipboard::CanPasteAsShortcut() != 0, menu, plan, picked, leftPart, mode);
    if (plan.show) popup->Track(x, y);
    return 0;
}

int CUIKSchematicView::ReportBehaviorWithoutOwner() {
    UIMessageBox("Behavior without owner\nTry to copy its script's content to another location\nthen delete its script",
                 "Error", MB_OK);
    return 0;
}

int CUIKSchematicView::ReportGraphWithoutBehavior() {
    UIMessageBox("Graph without QzBehavior\nYou should delete it", "Error", MB_OK);
    return 0;
}
