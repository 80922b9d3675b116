// The context menu of the schematic view, rebuilt from empty on each right
// click from the node of the last pick, the selection and the clipboard.
// Entries are inserted at fixed positions, so the order of the steps is not
// the visible order.
#include <cstdio>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "schematic/VBehavior.h"
#include "schematic/VComposite.h"
#include "schematic/VLink.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VParamAble.h"
#include "schematic/VScript.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// A null name is formatted as an empty string, because passing a null pointer to %s is undefined
// behavior. The format must hold exactly one %s.
CString Format(const char* format, const char* name) {
    CString text;
    text.Format(format, name ? name : "");
    return text;
}

// The menu's operations as the steps name them.
struct Menu {
    CUIKPopupMenu* popup;
    // Mirrors the number of top-level rows, separators included. InsertAt compares positions
    // against it, so a row added directly through popup would put it out of step.
    int count = 0;
    void Append(const char* text, UINT id) {
        popup->AddItem(text, id, FALSE, FALSE, FALSE);
        ++count;
    }
    // A position at or past the end becomes an append, so a step can name a fixed position without
    // knowing which earlier entries were made. With count 1, InsertAt(1) appends; with count 3 it
    // pushes the last two rows down.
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
    // Leaves count alone, because the entry sits inside the submenu opened by SubMenu with the
    // same id and takes no top-level row.
    void SubItem(UINT menu, const char* text, UINT id) { popup->AddSubMenuItem(menu, text, id, FALSE, FALSE, FALSE); }
    void Separator() {
        popup->AddSeparator();
        ++count;
    }
};

// Expects a child whose object is a VParamLocal with an engine object; both callers test for the
// latter and pass a menu that is still empty. The submenu goes in first and each later entry at
// position 0, so the visible order is the reverse of the calls: Edit, Show shortcut source,
// Analyse shortcut source, Parameter Information, Change display.
void AddLocalEntries(Menu& menu, VNode* child) {
    auto* local = static_cast<VParamLocal*>(child->GetObject());
    QzObject* p = local->GetQzObject();
    menu.SubMenu("Change display", 0x10A4);
    if (!local->IsClosed()) menu.SubItem(0x10A4, "Close", 0x10A5);
    if (!local->IsValueShown()) menu.SubItem(0x10A4, "Display value", 0x10A7);
    if (!local->IsNameShown()) menu.SubItem(0x10A4, "Display name", 0x10A6);
    if (!local->IsNameAndValueShown()) menu.SubItem(0x10A4, "Display name and value", 0x10A8);
    menu.InsertAt(0, "Parameter Information", 0x10A2);
    if (local->HasShortcuts()) menu.InsertAt(0, "Analyse shortcut source", 0x10A3);
    if (local->IsShortcut()) menu.InsertAt(0, "Show shortcut source", 0x10A0);
    menu.InsertAt(0, Format("Edit %s", NameOf(p)), 0x1096);
}

}  // namespace

// Answers 1 at the first selected element that can be copied. Ids that give no node and nodes
// without an engine object are passed over, as are links, filled rectangles and behavior inputs or
// outputs. A selection of links alone yields 0.
int CUIKSchematicView::SelectionHasCopyable() {
    for (int i = 0; i < selection_.GetCount(); ++i) {
        VNode* n = NodeFromId(selection_.ElementAt(i));
        if (!n || !n->GetObject() || !n->GetObject()->GetQzObject()) continue;
        int t = n->GetObject()->GetType();
        if (t != VT_LINK && t != VT_FILLEDRECT && !IsVNodeKindOf(n, VT_BEHAVIORIO)) return 1;
    }
    return 0;
}

// One container with an engine behavior is enough for Save Selection to be offered, whatever else
// is selected.
int CUIKSchematicView::SelectionHasGraphs() {
    for (int i = 0; i < selection_.GetCount(); ++i) {
        VNode* n = NodeFromId(selection_.ElementAt(i));
        if (n && IsVNodeKindOf(n, VT_BEHAVIORCONTAINER) &&
            static_cast<VBehaviorContainer*>(n->GetObject())->GetQzBehavior())
            return 1;
    }
    return 0;
}

// Every source on the clipboard must be an output parameter or of a class derived from it. An
// empty clipboard also gives 1, so ShowContextMenu asks only while paste is still true, which by
// then implies at least one object.
int CUIKSchematicView::CanPasteAsShortcut() {
    for (int i = 0; i < theClipBoard.GetCount(); ++i)
        if (!QzIsChildClassOf(theClipBoard.GetSourceClassID(i), QZCID_PARAMETEROUT)) return 0;
    return 1;
}

// Compares class ids exactly, so unlike CanPasteAsShortcut it does not accept derived classes. An
// empty clipboard gives 1; ShowContextMenu clears paste for that case later, by its own count
// test.
int CUIKSchematicView::ClipboardHoldsOnlyParameters() {
    for (int i = 0; i < theClipBoard.GetCount(); ++i) {
        int c = theClipBoard.GetSourceClassID(i);
        if (c != QZCID_PARAMETERIN && c != QZCID_PARAMETEROUT) return 0;
    }
    return 1;
}

int CUIKSchematicView::ShowContextMenu(int x, int y) {
    // Returns before the suppress flag is looked at, so a pending suppression stays set for the
    // next call.
    if (currentActionCode_ == kScLink) return 0;
    // One-shot: swallows a single request and clears itself, so the following one gets its menu.
    if (suppressContextMenu_) {
        suppressContextMenu_ = 0;
        return 0;
    }
    CUIKWindow* window = GetWindow();
    auto* popup = window ? dynamic_cast<CUIKPopupMenu*>(window->GetControl(kTbPopup)) : nullptr;
    if (!popup) return 0;
    popup->RemoveAllItems();
    Menu menu{popup};
    bool copy = SelectionHasCopyable() != 0, save = SelectionHasGraphs() != 0;
    const bool leftPart = IsOverScriptLeftPart() != 0;
    // Paste and erase start allowed and are withdrawn by the steps below. partPicked and
    // hiddenGraph both keep Load Behavior out, hiddenGraph also blocks Paste, modeAdded keeps the
    // mode entry from appearing twice, and show decides whether the popup opens at all.
    bool paste = true, erase = true, show = false, modeAdded = false, hiddenGraph = false, partPicked = false;
    const bool creating = currentActionCode_ == kScCreateBehavior;
    const char* modeText = creating ? "Move'n'Scroll Mode <C>" : "Create New Behavior Mode <C>";
    const UINT modeId = creating ? kCmdMoveScrollMode : kCmdCreateBehaviorMode;

    VNode* picked = vectorWindow_ ? vectorWindow_->GetPickedNode() : nullptr;
    VObject* element = picked ? picked->GetObject() : nullptr;
    const int type = element ? element->GetType() : 0;
    if (element) {
        VNode* child =
            IsVNodeKindOf(picked, VT_COMPOSITE) ? static_cast<VComposite*>(element)->GetActiveChild() : nullptr;
        auto* able = IsVNodeKindOf(picked, VT_PARAMABLE) ? static_cast<VParamAble*>(element) : nullptr;
        switch (type) {
        case VT_FILLEDRECT:
            paste = false;
            break;
        case VT_SCRIPT: {
            auto* script = static_cast<VScript*>(element);
            if (script->IsGraphHidden()) {
                // Leaves modeAdded false, so outside the left part the common part still adds the
                // mode entry after Show Script Graph.
                hiddenGraph = true;
                // A script made without an editor can have its graph drawn.
                if (script->GetQzBehavior()) {
                    menu.Append("Show Script Graph", kScCmdShowScriptGraph);
                    show = true;
                }
                break;
            }
            if (script->IsMinimized()) paste = false;
            if (script->IsActiveChildLocalParameter()) {
                paste = false;
                partPicked = true;
                if (child && child->GetObject()->GetQzObject()) {
                    AddLocalEntries(menu, child);
                    show = true;
                }
            } else if (!leftPart) {
                // Here the mode entry comes first and is marked as added. The creation entries
                // place elements in the graph, so a minimized script does not get them.
                show = modeAdded = true;
                menu.Append(modeText, modeId);
                menu.Separator();
                if (!script->IsMinimized()) {
                    menu.Append("Create Local Parameter <Alt L>", 0x10CA);
                    menu.Append("Create <This> Parameter <Alt T>", 0x1088);
                    menu.Append("Create Parameter Operation <Alt P>", 0x10CB);
                    menu.Append("Add Comment", 0x10CD);
                }
            } else {
                paste = false;
                menu.Append("Load snapshot for script", 0x10CC);
                if (script->HasSnapshot()) menu.Append("Remove script's snapshot", 0x10CE);
                menu.Append("Edit Priority", 0x1086);
                show = true;
            }
            break;
        }
        case VT_BEHAVIOR: {
            auto* vb = static_cast<VBehavior*>(element);
            // A minimized behavior takes pasted parameters only; one source of another class on
            // the clipboard is enough to withdraw Paste.
            if (vb->IsMinimized() && !ClipboardHoldsOnlyParameters()) paste = false;
            QzBehavior* b = vb->GetQzBehavior();
            // Both reports return 0 before the popup is tracked, so the user sees a message box
            // instead of a menu. The owner test also has to come before IsOwnerCompatible below,
            // which is handed that owner.
            if (!b) return ReportGraphWithoutBehavior();
            if (!b->GetOwner()) return ReportBehaviorWithoutOwner();
            const int ct = child && child->GetObject() ? child->GetObject()->GetType() : 0;
            // This type test is what makes the cast to QzBehaviorIO below valid.
            if (ct == VT_BEHAVIORINPUT || ct == VT_BEHAVIOROUTPUT) {
                paste = false;
                if (QzObject* io = child->GetObject()->GetQzObject()) {
                    partPicked = true;
                    bool active = static_cast<QzBehaviorIO*>(io)->IsActive() != 0;
                    menu.InsertAt(0, active ? "Deactivate" : "Activate", active ? 0x108F : 0x108E);
                    show = true;
                }
            } else if (vb->IsActiveChildInputParameter()) {
                paste = false;
                if (QzObject* p = child ? child->GetObject()->GetQzObject() : nullptr) {
                    partPicked = true;
                    menu.InsertAt(0, "Parameter Information", 0x10A1);
                    menu.InsertAt(0, Format("Edit %s", NameOf(p)), 0x1096);
                    show = true;
                }
            } else if (vb->IsActiveChildOutputParameter()) {
                paste = false;
                if (QzObject* p = child ? child->GetObject()->GetQzObject() : nullptr) {
                    partPicked = true;
                    menu.InsertAt(0, "Parameter Information", 0x10A2);
                    if (static_cast<VParam*>(child->GetObject())->HasShortcuts())
                        menu.InsertAt(0, "Analyse shortcut source", 0x10A3);
                    menu.InsertAt(0, Format("Edit %s", NameOf(p)), 0x1096);
                    show = true;
                }
            } else if (vb->IsActiveChildLocalParameter()) {
                paste = false;
                if (child && child->GetObject()->GetQzObject()) {
                    partPicked = true;
                    AddLocalEntries(menu, child);
                    show = true;
                }
            } else {
                CString T = Format("Edit %s's Parameters ", NameOf(b));
                const bool block = (b->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE) != 0;
                // Position 1 is reached only if a row already precedes it; otherwise InsertAt
                // appends. For a building block with all three entries and a Construct submenu,
                // Settings lands at 1, the target entry pushes it to 2, and Edit Priority then
                // goes in at 2, giving Parameters, target, Edit Priority, Settings, Construct,
                // Html Help.
                if (block) {
                    if (b->GetInputParameterCount() > 0 || b->GetTargetParameter() || (b->GetFlags() & 0x80000))
                        menu.InsertAt(0, T, 0x106E);
                    if (vb->HasSettingParameters()) menu.InsertAt(1, "Edit Settings", 0x1073);
                    if (IsOwnerCompatible(b, b->GetOwner()) && b->IsTargetable())
                        menu.InsertAt(1, b->GetTargetParameter() ? "Remove target parameter" : "Add target parameter",
                                      0x1072);
                } else {
                    menu.InsertAt(0, T, 0x1078);
                }
                const std::uint32_t f = b->GetFlags();
                if (vb->IsBuildingBlock()) {
                    paste = false;
                    // Each of the four flags allows one kind of addition. Without any of them the
                    // submenu is left out, as it would open empty.
                    if (f & (0x80 | 0x100 | 0x200 | 0x400)) {
                        menu.SubMenu("Construct", 0x107F);
                        if (f & 0x80) menu.SubItem(0x107F, "Add Input <I>", 0x1080);
                        if (f & 0x100) menu.SubItem(0x107F, "Add Output <O>", 0x1081);
                        if (f & 0x200) menu.SubItem(0x107F, "Add Input Parameter <Alt I>", 0x1082);
                        if (f & 0x400) menu.SubItem(0x107F, "Add Output Parameter <Alt O>", 0x1083);
                    }
                    menu.InsertAt(2, "Edit Priority", 0x1086);
                    menu.Append("Html Help", 0x1071);
                } else {
                    menu.SubMenu("Construct", 0x107F);
                    menu.SubItem(0x107F, "Add Input <I>", 0x1080);
                    menu.SubItem(0x107F, "Add Output <O>", 0x1081);
                    menu.SubItem(0x107F, "Add Input Parameter <Alt I>", 0x1082);
                    menu.SubItem(0x107F, "Add Output Parameter <Alt O>", 0x1083);
                    menu.InsertAt(1, "Edit Priority", 0x1086);
                    // Inserting at 1 in reverse gives, for a behavior without a prototype, this
                    // order below the Parameters entry: Create Local, Create This, Create
                    // Operation, Add Comment, Edit Priority, Construct.
                    if (!vb->IsMinimized()) {
                        menu.InsertAt(1, "Add Comment", 0x1085);
                        menu.InsertAt(1, "Create Parameter Operation <Alt P>", 0x107E);
                        menu.InsertAt(1, "Create <This> Parameter <Alt T>", 0x1088);
                        menu.InsertAt(1, "Create Local Parameter <Alt L>", 0x107D);
                    }
                }
                if (vb->HasBreakpoint()) menu.Append("Remove Breakpoint", 0x1084);
                show = true;
            }
            break;
        }
        case VT_LINK: {
            auto* link = static_cast<VLink*>(element);
            paste = false;
            // A link counts as a part, so Load Behavior is not offered. The entries are inserted
            // bottom up, which leaves Edit Link Delay on top, and only links of type VLINK_IO have
            // it.
            partPicked = true;
            if (link->HasBreakpoint()) menu.InsertAt(0, "Remove Breakpoint", 0x10AF);
            menu.InsertAt(0, "Insert Control Point", 0x10AE);
            if (link->GetLinkType() == VLINK_IO) menu.InsertAt(0, "Edit Link Delay <E>", 0x10AA);
            show = true;
            break;
        }
        case VT_PARAMOP:
            paste = false;
            partPicked = true;
            show = true;
            // An active input or output offers its own parameter; otherwise the operation itself
            // is edited, through a different command id.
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
            // A picked starter withdraws Copy here and Delete further down, for the whole
            // selection and not just for the starter.
            partPicked = true;
            copy = false;
            paste = false;
            show = true;
            break;
        case VT_COMMENT:
            partPicked = true;
            copy = false;
            paste = false;
            break;
        default:
            break;
        }
    }

    // The common part.
    if (!modeAdded && !leftPart) {
        show = true;
        if (menu.count > 0) menu.Separator();
        menu.Append(modeText, modeId);
    }
    // Save, Copy, Paste and Delete all depend on a selection, so a click with nothing selected
    // gets none of them, even with a full clipboard.
    if (selection_.GetCount() > 0) {
        if (paste) {
            if (theClipBoard.GetCount() == 0) {
                paste = false;
            } else {
                paste = false;
                // Paste needs at least one entry that is not a script. Two scripts withdraw it; a
                // script and a parameter keep it, as does an entry whose object is null.
                for (int i = 0; i < theClipBoard.GetCount(); ++i) {
                    QzObject* o = theClipBoard.GetObject(i);
                    bool script = o && o->GetClassID() == QZCID_BEHAVIOR &&
                                  static_cast<QzBehavior*>(o)->GetType() == QZBEHAVIOR_TYPE_SCRIPT;
                    if (!script) {
                        paste = true;
                        break;
                    }
                }
            }
        }
        if ((copy || save || paste) && menu.count > 0) menu.Separator();
        if (save) menu.Append("Save Selection <Alt S>", kCmdSaveSelection);
        if (copy) menu.Append("Copy Selection <Ctrl C>", kCmdCopySelection);
        if (paste && !hiddenGraph) {
            menu.Append("Paste <Ctrl V>", kCmdPaste);
            if (CanPasteAsShortcut()) menu.Append("Paste as Shortcut <Shift-Ctrl V>", kCmdPasteAsShortcut);
        }
        if (type == VT_STARTER) erase = false;
        if (erase) {
            menu.Separator();
            menu.Append("Delete Selection <Del>", kCmdDeleteSelection);
            show = true;
        }
    }
    // A click on nothing is excluded by the test on picked. Of the behaviors, minimized ones and
    // building blocks refuse, since neither offers an open graph to load into.
    if (!leftPart && !hiddenGraph && !partPicked && picked) {
        bool refused = false;
        if (type == VT_BEHAVIOR) {
            auto* vb = static_cast<VBehavior*>(element);
            refused = vb->IsMinimized() || vb->IsBuildingBlock();
        }
        if (!refused) {
            menu.Separator();
            menu.Append("Load Behavior", kCmdLoadBehavior);
            show = true;
        }
    }
    if (show) popup->Track(x, y);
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
