// The view's commands.
//
// Sections:
//   dispatch        one dispatcher for the context menu, the keys and the
//                   editor's forwarded notifications: it works out where the
//                   command applies (the picked node, the pointer in graph
//                   coordinates), refuses what cannot apply there on the
//                   status bar, runs the command on the drawn graph and the
//                   engine objects behind it, and marks the composition
//                   modified once at the end when something changed
//   edit commands   the parameter dialog (with the parameter's whole state
//                   saved before and read back on Cancel), behavior
//                   parameters and settings, priority, link delay, parameter
//                   operations, the two information dialogs and the two
//                   shortcut-source tools
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "sys/files.h"
#include "host/Notifications.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "mfc/afxdlgs.h"
#include "mfc/afxwnd.h"
#include "pixafel/Pixafel.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/dialogs/BehaviorParametersDialog.h"
#include "schematic/editor/dialogs/EditLinkDelayDialog.h"
#include "host/EditParameterDialog.h"
#include "schematic/editor/dialogs/EditPriorityDialog.h"
#include "schematic/editor/dialogs/ParameterInfoDialogs.h"
#include "schematic/editor/dialogs/ParameterOperationDialog.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/dialogs/ShortcutSourceDialog.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "win/windows.h"
#include "PauseGuard.h"

// ---------------------------------------------------------------- dispatch

namespace {

// A behavior name is a file name part only: no folder separators, no
// parent-folder step, nothing empty.
bool IsPlainName(const char* name) {
    if (!name || !*name) return false;
    if (std::strchr(name, '\\') || std::strchr(name, '/') || std::strchr(name, ':')) return false;
    return std::strstr(name, "..") == nullptr;
}

// The commands that change no script: copying, saving the selection to a
// file, help and the tool modes.
bool LeavesGraphsAsTheyAre(UINT command) {
    switch (command) {
    case kScCmdCopySelection:
    case kScCmdSaveSelection:
    case kScCmdHtmlHelp:
    case kScCmdCreateBehaviorMode:
    case kScCmdMoveScrollMode:
        return true;
    default:
        return false;
    }
}

// The commands whose work grows with the selection or the clipboard: on
// thousands of boxes they last long enough for the wait cursor. (Commands
// that open a dialog show none: the author works in the dialog meanwhile.)
bool MayTakeLong(UINT command) {
    switch (command) {
    case kScCmdCopySelection:
    case kScCmdPaste:
    case kScCmdPasteAsShortcut:
    case kScCmdDeleteSelection:
    case kScCmdUngroupBehavior:
        return true;
    default:
        return false;
    }
}

}  // namespace

VPointF CUIKSchematicView::GetPointerPoint() {
    VManager* m = GetManager();
    if (!m || !window_) return VPointF();
    return m->ScreenToGraph(mouseEvent_.current, window_);
}

int CUIKSchematicView::IsOverScriptLeftPart() {
    if (!window_ || window_->GetMode() != 1) return 0;
    VManager* m = window_->GetManager();
    const float zoom = m ? m->GetZoom(window_) : 1.0f;
    const int x = mouseEvent_.current.x;
    return x >= 0 && x <= static_cast<int>(zoom * ScriptLeftPartWidth) ? 1 : 0;
}

int CUIKSchematicView::OnCommand(UINT id) {
    // Nothing applies while a link is being drawn.
    if (!IsLinkActionIdle()) return 0;
    if (!window_ || !window_->GetManager()) return -1;
    // The deletion of scripts asks first: its wait cursor starts with the
    // answer.
    std::optional<CWaitCursor> wait;
    if (MayTakeLong(id) && !(id == kScCmdDeleteSelection && selection_.SelectionHasScript())) wait.emplace();
    const VPointF pointer = GetPointerPoint();
    VNode* picked = window_->GetPickedNode();
    VNode* pickedBehavior = picked && IsVNodeKindOf(picked, VT_BEHAVIOR) ? picked : nullptr;
    // What the command may change is kept for undo first; a command that
    // changes nothing keeps nothing (a copy of 500 blocks would copy their
    // script whole, only for the next command to throw it away).
    // A paste keeps its own, smaller record (see Paste) once it knows it is
    // taken, and so may the deletion of the selection.
    if (id == kScCmdDeleteSelection)
        history_.PrepareRemoval(HistoryParts(), picked);
    else if (!LeavesGraphsAsTheyAre(id) && id != kScCmdPaste && id != kScCmdPasteAsShortcut)
        history_.Prepare(HistoryParts(), picked);
    bool modified = false;
    const int result = ExecuteCommand(static_cast<int>(id), picked, pickedBehavior, pointer, modified);
    if (modified) history_.CommitEdit();
    return result;
}

namespace {

// The display mode of the local parameter box picked on `picked` set from
// one of the four display commands, and kept as the mode of the next new
// box; false when nothing was picked.
bool SetLocalDisplayMode(VNode* picked, int command, std::uint32_t& mode) {
    if (!picked || !IsVNodeKindOf(picked, VT_COMPOSITE)) return false;
    VNode* child = static_cast<VComposite*>(picked->GetObject())->GetActiveChild();
    if (!child || !IsVNodeKindOf(child, VT_PARAMLOCAL)) return false;
    static const std::uint32_t modes[] = {0x400, 0x200, 0x2000, 0x1000};
    mode = modes[command - kScCmdDisplayClosed];
    auto* box = static_cast<VParamLocal*>(child->GetObject());
    box->SetDisplayMode(mode);
    box->UpdateShape(box->GetShapeVariant(), 1, 0);
    return true;
}

// A control point put at `at` on the picked link's hit segment; false when
// no link was picked or the point could not be made.
bool InsertControlPoint(VNode* picked, VManager* m, const VPointF& at) {
    if (!picked || !IsVNodeKindOf(picked, VT_LINK)) return false;
    auto* link = static_cast<VLink*>(picked->GetObject());
    VNode* point = m->CreateObject(VT_FILLEDRECT);
    if (!point) return false;
    point->SetPosition(at);
    if (VNode* owner = link->GetOwnerNode()) owner->AddChild(point);
    link->InsertControlPoint(link->GetHitSegment(), point);
    return true;
}

// The pin or box of an edited output or local parameter takes its new name
// (a shortcut without source keeps its own); true when a box's shape
// changed and wants a redraw.
bool ShowEditedOutput(VNode* child, QzParameterOut* out, bool isLocal, const std::string& oldName,
                      bool orphanShortcut) {
    if (IsVNodeKindOf(child, VT_PARAMOUT)) {
        child->GetObject()->SetName(out->GetName());
        return false;
    }
    if (!IsVNodeKindOf(child, VT_PARAMLOCAL)) return false;
    auto* local = static_cast<VParamLocal*>(child->GetObject());
    bool changed = false;
    const std::string newName = out->GetName() ? out->GetName() : "";
    const bool showsValue = local->IsValueShown() || local->IsNameAndValueShown();
    if (isLocal && newName != oldName) {
        local->UpdateShape(local->GetShapeVariant(), 1, 0);
        changed = true;
    } else if (showsValue && !orphanShortcut) {
        local->SetName(out->GetName());
        local->UpdateShape(local->GetShapeVariant(), 1, 0);
        changed = true;
    }
    if (!orphanShortcut) local->SetName(out->GetName());
    return changed;
}

}  // namespace

int CUIKSchematicView::ExecuteCommand(int command, VNode* picked, VNode* pickedBehavior, const VPointF& pointer,
                                      bool& modified) {
    auto* vb = pickedBehavior ? static_cast<VBehavior*>(pickedBehavior->GetObject()) : nullptr;
    switch (command) {
    case kScCmdCreateBehaviorMode:
        actions_.SetPrimaryAction(kScCreateBehavior, 16);
        return 0;
    case kScCmdMoveScrollMode:
        actions_.SetPrimaryAction(0, 0);
        return 0;
    case kScCmdDeleteSelection:
        selection_.DeleteSelection(window_, 1);
        modified = true;
        return 0;
    case kScCmdSaveSelection:
        return SaveSelectionCommand();
    case kScCmdLoadBehavior:
        return LoadBehaviorCommand(modified);
    case kScCmdCopySelection:
        return clipboard_.CopySelection(window_);
    case kScCmdPaste:
        return clipboard_.Paste(window_, picked, pointer, IsOverScriptLeftPart() != 0, modified);
    case kScCmdPasteAsShortcut:
        return clipboard_.PasteAsShortcut(window_, picked, pointer, IsOverScriptLeftPart() != 0, modified);
    case kScCmdHtmlHelp:
        if (vb) ShowBehaviorHelp(vb);
        return 0;
    case kScCmdToggleTargetParameter:
        ToggleTargetParameter(vb, modified);
        return 0;
    case kScCmdCreateBehaviorLocalParameter:
    case kScCmdCreateScriptLocalParameter:
    case kScCmdCreateThisParameter:
    case kScCmdCreateParameterOperation:
    case kScCmdCreateScriptParameterOperation:
    case kScCmdAddComment:
    case kScCmdAddScriptComment:
        return creation_.CreationCommand(window_, command, picked, pickedBehavior, pointer, modified);
    case kScCmdEditParameter:
        return EditParameter(picked, pickedBehavior, modified);
    case kScCmdEditSealedBehaviorParameters:
    case kScCmdEditBehaviorParameters:
    case kScCmdEditSettings:
    case kScCmdEditPriority:
    case kScCmdEditLinkDelay:
    case kScCmdEditParameterOperation:
    case kScCmdInputParameterInformation:
    case kScCmdOutputParameterInformation:
    case kScCmdShowShortcutSource:
    case kScCmdAnalyseShortcutSource:
        return EditCommand(command, picked, pickedBehavior, modified);
    default:
        return ElementCommand(command, picked, pickedBehavior, modified);
    }
}

int CUIKSchematicView::ElementCommand(int command, VNode* picked, VNode* pickedBehavior, bool& modified) {
    VManager* m = window_->GetManager();
    auto redraw = [this] { window_->Draw(nullptr, true, nullptr, false); };
    auto* vb = pickedBehavior ? static_cast<VBehavior*>(pickedBehavior->GetObject()) : nullptr;
    QzBehavior* behavior = vb ? vb->GetQzBehavior() : nullptr;
    switch (command) {
    case kScCmdAddInput:
    case kScCmdAddOutput: {
        if (!vb) return 0;
        VNode* pin = command == kScCmdAddInput ? vb->AddInput() : vb->AddOutput();
        if (!pin) return 0;
        if (behavior && (behavior->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) {
            behavior->NotifyEdition();
            replacer_.RefreshSealedPins(window_, pickedBehavior);
        }
        modified = true;
        redraw();
        return 0;
    }
    case kScCmdAddInputParameter:
    case kScCmdAddOutputParameter:
        if (vb) AddParameterPin(command == kScCmdAddInputParameter, pickedBehavior, modified);
        return 0;
    case kScCmdRemoveBehaviorBreakpoint:
    case kScCmdRemoveLinkBreakpoint: {
        const int kind = command == kScCmdRemoveBehaviorBreakpoint ? VT_BEHAVIORCONTAINER : VT_LINK;
        if (!picked || !IsVNodeKindOf(picked, kind)) return 0;
        modified = true;
        if (panels_.debuggingTools) panels_.debuggingTools->ToggleBreakpoint(picked);
        redraw();
        return 0;
    }
    case kScCmdUngroupBehavior:
        modified = true;
        removal_.UngroupBehavior(window_, picked, nullptr, 1);
        return 0;
    case kScCmdActivateIO:
    case kScCmdDeactivateIO: {
        if (!vb) return 0;
        QzObject* io = vb->GetActiveChildQzObject();
        if (io && QzIsChildClassOf(io->GetClassID(), QZCID_BEHAVIORIO))
            static_cast<QzBehaviorIO*>(io)->Activate(command == kScCmdActivateIO ? 1 : 0);
        return 0;
    }
    case kScCmdDisplayClosed:
    case kScCmdDisplayName:
    case kScCmdDisplayValue:
    case kScCmdDisplayNameAndValue:
        if (SetLocalDisplayMode(picked, command, edit_.localDisplayMode)) {
            modified = true;
            redraw();
        }
        return 0;
    case kScCmdInsertControlPoint:
        if (InsertControlPoint(picked, m, m->ScreenToGraph(mouseEvent_.current, nullptr))) {
            window_->SetPickedNode(nullptr);
            modified = true;
            redraw();
        }
        return 0;
    case kScCmdLoadScriptSnapshot:
        if (picked && IsVNodeKindOf(picked, VT_SCRIPT)) LoadScriptSnapshot(picked);
        return 0;
    case kScCmdRemoveScriptSnapshot:
        if (!picked || !IsVNodeKindOf(picked, VT_SCRIPT)) return 0;
        static_cast<VScript*>(picked->GetObject())->SetSnapshot(nullptr);
        modified = true;
        redraw();
        return 0;
    default:
        return 0;
    }
}

// A new input or output parameter on the behavior, edited at once: the
// dialog's Cancel takes it away again.
void CUIKSchematicView::AddParameterPin(bool input, VNode* pickedBehavior, bool& modified) {
    VManager* m = window_->GetManager();
    auto* vb = static_cast<VBehavior*>(pickedBehavior->GetObject());
    QzBehavior* behavior = vb->GetQzBehavior();
    VNode* pin = input ? vb->AddInputParameter() : vb->AddOutputParameter();
    if (pin) {
        vb->SetActiveChild(pin);
        if (EditParameter(pickedBehavior, pickedBehavior, modified) != 0)
            removal_.RemoveNode(window_, pin, m, 0);
        else
            modified = true;
    }
    window_->SetFocus();
    if (behavior && (behavior->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) {
        behavior->NotifyEdition();
        replacer_.RefreshSealedPins(window_, pickedBehavior);
    }
    window_->Draw(nullptr, true, nullptr, false);
}

// The behavior's page of the documentation in the reference viewer.
void CUIKSchematicView::ShowBehaviorHelp(VBehavior* vb) {
    const std::string folder = std::string(static_cast<const char*>(GetHost()->GetApplicationDirectory())) + "\\" +
                               static_cast<const char*>(GetHost()->GetDocumentationDirectory()) + "\\Behaviors\\";
    // The name becomes part of a path: one that could leave the folder
    // gets the page of undocumented behaviors.
    std::string path;
    const char* name = vb->GetName();
    if (IsPlainName(name)) path = folder + name + ".html";
    if (path.empty() || !zsys::FileExists(path.c_str())) path = folder + "nodoc.html";
    if (QzIsPlaying()) QzPause();
    GetHost()->ShowEditorView("HTML Editor", "Online Reference", 1, -1);
    SendUINotification(UINotify::ShowReferencePage, this, const_cast<char*>(path.c_str()));
}

// Gives the behavior a target parameter, or takes it and its links away.
void CUIKSchematicView::ToggleTargetParameter(VBehavior* vb, bool& modified) {
    QzBehavior* behavior = vb ? vb->GetQzBehavior() : nullptr;
    if (!behavior || !SchematicReplacer::IsOwnerCompatible(behavior, behavior->GetOwner()) || !behavior->IsTargetable())
        return;
    if (QzParameterIn* target = behavior->GetTargetParameter()) {
        CUIKList links;
        vb->GetLinksOfQzID(target->GetID(), &links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            removal_.RemoveNode(window_, static_cast<VNode*>(links.GetCurrent()), nullptr, 1);
        behavior->UseTarget(0);
    } else {
        behavior->UseTarget(1);
    }
    vb->UpdatePins(1, 1, 1, 1, 1);
    window_->Draw(nullptr, true, nullptr, false);
    modified = true;
}

// A bitmap file chosen in the file dialog becomes the script's snapshot.
void CUIKSchematicView::LoadScriptSnapshot(VNode* picked) {
    const bool wasPlaying = QzIsPlaying() != 0;
    if (wasPlaying) QzPause();
    CFileDialog dialog(TRUE, "*.bmp", nullptr, 0x1814, "Bmp Files (*.bmp)|*.bmp||", window_->GetWindow());
    dialog.m_ofn.lpstrInitialDir = GetBitmapDirectory();
    dialog.m_ofn.lpstrTitle = "Select file to save";
    if (dialog.DoModal() == IDOK) {
        const CString path = dialog.GetPathName();
        if (HBITMAP handle = WYLoadBitmap(path)) {
            auto* bitmap = new CBitmap;
            bitmap->Attach(handle);
            static_cast<VScript*>(picked->GetObject())->SetSnapshot(bitmap);
            window_->Draw(nullptr, true, nullptr, false);
        }
        std::string folder = static_cast<const char*>(path);
        const size_t slash = folder.find_last_of("\\/");
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        SetBitmapDirectory(folder.c_str());
    }
    if (wasPlaying) QzPlay();
    window_->SetFocus();
}

// ---------------------------------------------------------------- edit commands

namespace {

bool IsSealedBehavior(QzObject* o) {
    return o && QzIsChildClassOf(o->GetClassID(), QZCID_BEHAVIOR) &&
           (static_cast<QzBehavior*>(o)->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE);
}

QzObject* OwnerOf(QzObject* parameter) {
    if (!parameter) return nullptr;
    if (QzIsChildClassOf(parameter->GetClassID(), QZCID_PARAMETERIN))
        return static_cast<QzParameterIn*>(parameter)->GetOwner();
    if (QzIsChildClassOf(parameter->GetClassID(), QZCID_PARAMETEROUT))
        return static_cast<QzParameterOut*>(parameter)->GetOwner();
    return nullptr;
}

// Which node of the vector window shows a node the analysis dialog picks.
class WindowShower : public SchematicNodeShower {
public:
    explicit WindowShower(CUIKVectorWindow* window) : window_(window) {}
    void ShowNode(VNode* node, bool select) override {
        if (window_) window_->ShowNode(node, select);
    }

private:
    CUIKVectorWindow* window_;
};

// Which of a parameter's name, type and value the parameter dialog lets the
// author change, and what the dialog left.
struct ParameterEditability {
    int type = 1;
    int value = 1;
    int name = 1;
};

struct ParameterDialogOutcome {
    // The parameter took the answers; or it read its state before back.
    bool accepted = false;
    bool cancelled = false;
    // A box's shape changed.
    bool needRedraw = false;
};

// The parameter the dialog edits, with its pin or box (`child`), the
// behavior box picked with it, that box's drawn behavior and the engine
// object that owns the parameter.
struct EditedParameter {
    VNode* child = nullptr;
    VNode* pickedBehavior = nullptr;
    VBehavior* behavior = nullptr;
    QzObject* owner = nullptr;
    bool ownerIsOperation = false;
    ParameterEditability editable;
};

void OfferEditability(EditParameterDialog& dialog, const ParameterEditability& editable) {
    dialog.SetTypeEditable(editable.type);
    dialog.SetValueEditable(editable.value);
    dialog.SetNameEditable(editable.name);
}

// A sealed behavior that owns an edited parameter is told of the edition
// and its pins are drawn again.
void RefreshSealedOwner(const EditedParameter& edited, SchematicReplacer& replacer, CUIKVectorWindow* window) {
    if (!IsSealedBehavior(edited.owner)) return;
    static_cast<QzBehavior*>(edited.owner)->NotifyEdition();
    replacer.RefreshSealedPins(window, edited.pickedBehavior);
}

// The dialog on an input: one that is none of its behavior's inputs (nor
// its target) keeps its type and value, an operation's input its type.
ParameterDialogOutcome RunInputParameterDialog(EditParameterDialog& dialog, QzParameterIn* in,
                                               const EditedParameter& edited, SchematicReplacer& replacer,
                                               CUIKVectorWindow* window, QzStateChunk*& saved) {
    ParameterDialogOutcome outcome;
    const int oldType = in->GetType();
    ParameterEditability editable = edited.editable;
    if (edited.behavior && edited.behavior->GetInputParameterIndex(in) < 0 &&
        in != edited.behavior->GetTargetParameter())
        editable.type = editable.value = 0;
    if (edited.ownerIsOperation) editable.type = 0;
    OfferEditability(dialog, editable);
    dialog.SetParameterIn(in);
    saved = in->SaveState(0xFFFFFFFF);
    if (dialog.DoModal() != IDOK) {
        if (saved) in->ReadState(saved);
        outcome.cancelled = true;
        return outcome;
    }
    outcome.accepted = true;
    in->SetName(const_cast<char*>(static_cast<const char*>(dialog.GetName())));
    if (dialog.GetType() != oldType && dialog.GetType() >= 0) in->SetType(dialog.GetType());
    RefreshSealedOwner(edited, replacer, window);
    edited.child->GetObject()->SetName(in->GetName());
    return outcome;
}

// The dialog on an output or a local parameter: the object's own parameter
// keeps everything; an output that is none of its behavior's outputs keeps
// its type and value, one owned by what is no behavior keeps its name but
// gives its value, an operation's output keeps its type. A shortcut without
// source keeps its name.
ParameterDialogOutcome RunOutputParameterDialog(EditParameterDialog& dialog, QzParameterOut* out, bool isLocal,
                                                bool orphanShortcut, const EditedParameter& edited,
                                                SchematicReplacer& replacer, CUIKVectorWindow* window,
                                                QzStateChunk*& saved) {
    ParameterDialogOutcome outcome;
    const int oldType = out->GetType();
    const std::string oldName = out->GetName() ? out->GetName() : "";
    ParameterEditability editable = edited.editable;
    if (out->IsMyselfParameter()) editable.name = editable.type = editable.value = 0;
    if (!isLocal) {
        if (edited.behavior && edited.behavior->GetOutputParameterIndex(out) < 0) editable.type = editable.value = 0;
        if (edited.owner && !QzIsChildClassOf(edited.owner->GetClassID(), QZCID_BEHAVIOR)) {
            editable.value = 1;
            editable.name = 0;
        }
        if (edited.ownerIsOperation) editable.type = 0;
    }
    OfferEditability(dialog, editable);
    if (isLocal)
        dialog.SetParameterLocal(static_cast<QzParameterLocal*>(out));
    else
        dialog.SetParameter(out);
    saved = out->SaveState(0xFFFFFFFF);
    if (dialog.DoModal() != IDOK) {
        if (saved) out->ReadState(saved);
        outcome.cancelled = true;
        return outcome;
    }
    outcome.accepted = true;
    if (!orphanShortcut) out->SetName(const_cast<char*>(static_cast<const char*>(dialog.GetName())));
    if (dialog.GetType() != oldType && dialog.GetType() >= 0) out->SetType(dialog.GetType());
    if (!isLocal) RefreshSealedOwner(edited, replacer, window);
    outcome.needRedraw = ShowEditedOutput(edited.child, out, isLocal, oldName, orphanShortcut);
    return outcome;
}

}  // namespace

int CUIKSchematicView::EditParameter(VNode* picked, VNode* pickedBehavior, bool& modified) {
    if (!picked || !IsVNodeKindOf(picked, VT_PARAMABLE)) return 0;
    auto* element = static_cast<VParamAble*>(picked->GetObject());
    VNode* child = element->GetActiveChild();
    if (!child) return 0;
    QzObject* parameter = child->GetObject() ? child->GetObject()->GetQzObject() : nullptr;
    if (!parameter) {
        UIMessageBox("parameter has not QzObject, it will be deleted", "Warning", MB_OK);
        removal_.RemoveNode(window_, child, nullptr, 1);
        return 0;
    }
    EditedParameter edited;
    edited.child = child;
    edited.pickedBehavior = pickedBehavior;
    edited.behavior = pickedBehavior ? static_cast<VBehavior*>(pickedBehavior->GetObject()) : nullptr;
    edited.owner = OwnerOf(parameter);
    edited.ownerIsOperation = edited.owner && QzIsChildClassOf(edited.owner->GetClassID(), QZCID_PARAMETEROPERATION);
    // An operation's box lets no type or value change.
    if (IsVObjectKindOf(element, VT_PARAMOP)) edited.editable.type = edited.editable.value = 0;
    const bool orphanShortcut = IsVNodeKindOf(child, VT_PARAMLOCAL) &&
                                static_cast<VParam*>(child->GetObject())->IsShortcut() &&
                                !static_cast<VParam*>(child->GetObject())->GetSourceNode();
    QzStateChunk* saved = nullptr;
    ParameterDialogOutcome outcome;
    {
        PauseGuard pause;
        EditParameterDialog dialog(window_->GetWindow());
        const int cls = parameter->GetClassID();
        if (cls == QZCID_PARAMETERIN)
            outcome = RunInputParameterDialog(dialog, static_cast<QzParameterIn*>(parameter), edited, replacer_,
                                              window_, saved);
        else if (cls == QZCID_PARAMETEROUT || cls == QZCID_PARAMETERLOCAL)
            outcome =
                RunOutputParameterDialog(dialog, static_cast<QzParameterOut*>(parameter), cls == QZCID_PARAMETERLOCAL,
                                         orphanShortcut, edited, replacer_, window_, saved);
    }
    window_->SetFocus();
    replacer_.RefreshSealedPins(window_, picked);
    if (replacer_.CheckParameterTypeChange(window_, picked, saved) == 1) {
        outcome.needRedraw = true;
        modified = true;
    }
    if (outcome.accepted && IsVNodeKindOf(child, VT_PARAM)) {
        auto* p = static_cast<VParam*>(child->GetObject());
        if ((p->HasShortcuts() || p->IsShortcut()) && shortcuts_.RefreshShortcutsOf(child) == 1)
            outcome.needRedraw = true;
    }
    if (saved) DeleteQzStateChunk(saved);
    if (outcome.accepted) modified = true;
    if (outcome.needRedraw) window_->Draw(nullptr, true, nullptr, false);
    return outcome.cancelled ? 1 : 0;
}

namespace {

// The parameters dialog of a behavior as the view's commands open it: with
// nothing to show it closes at once as if accepted.
void PrepareParametersDialog(BehaviorParametersDialog& dialog, QzBehavior* behavior) {
    QzObject* owner = behavior->GetOwner();
    dialog.SetBehavior(behavior->GetID(), owner ? owner->GetID() : 0, 0);
    dialog.SetCloseWhenEmpty();
}

}  // namespace

int CUIKSchematicView::EditCommand(int command, VNode* picked, VNode* pickedBehavior, bool& modified) {
    auto redraw = [this] { window_->Draw(nullptr, true, nullptr, false); };
    auto* vb = pickedBehavior ? static_cast<VBehavior*>(pickedBehavior->GetObject()) : nullptr;
    QzBehavior* behavior = vb ? vb->GetQzBehavior() : nullptr;
    switch (command) {
    case kScCmdEditSealedBehaviorParameters:
    case kScCmdEditBehaviorParameters:
        return EditBehaviorParameters(command == kScCmdEditSealedBehaviorParameters, pickedBehavior, modified);
    case kScCmdEditSettings: {
        if (!behavior) return 0;
        bool settings = (behavior->GetFlags() & 0x20) != 0;
        for (int i = 0; i < behavior->GetLocalParameterCount() && !settings; ++i)
            settings = behavior->IsLocalParameterSetting(i) != 0;
        if (!settings) return 0;
        BehaviorParametersDialog dialog(GetWindow() ? GetWindow()->GetWnd() : nullptr);
        PrepareParametersDialog(dialog, behavior);
        dialog.SetSettingsMode(1);
        PauseGuard pause;
        if (dialog.DoModal() == IDOK) {
            modified = true;
            behavior->NotifySettingsEdition();
            replacer_.RefreshSealedPins(window_, pickedBehavior);
            redraw();
            Invalidate3DViews();
        }
        window_->SetFocus();
        return 0;
    }
    case kScCmdEditPriority: {
        if (!picked || !IsVNodeKindOf(picked, VT_BEHAVIORCONTAINER)) return 0;
        QzBehavior* b = static_cast<VBehaviorContainer*>(picked->GetObject())->GetQzBehavior();
        if (!b) return 0;
        PauseGuard pause;
        if (EditBehaviorPriority(window_->GetWindow(), b) == IDOK) {
            modified = true;
            redraw();
        }
        window_->SetFocus();
        return 0;
    }
    case kScCmdEditLinkDelay: {
        if (!picked || !IsVNodeKindOf(picked, VT_LINK)) return 0;
        auto* link = static_cast<VLink*>(picked->GetObject());
        if (link->GetLinkType() != VLINK_IO) return 0;
        QzBehaviorLink* engineLink = link->GetQzLink();
        if (!engineLink) {
            PrintStatus("Invalid IO link edited", 1);
            return 0;
        }
        PauseGuard pause;
        if (EditBehaviorLinkDelay(window_->GetWindow(), engineLink) == IDOK) {
            modified = true;
            redraw();
        }
        window_->SetFocus();
        return 0;
    }
    case kScCmdEditParameterOperation:
        EditParameterOperation(picked, modified);
        return 0;
    case kScCmdInputParameterInformation:
    case kScCmdOutputParameterInformation: {
        if (!picked || !IsVNodeKindOf(picked, VT_PARAMABLE)) return 0;
        VNode* child = static_cast<VParamAble*>(picked->GetObject())->GetActiveChild();
        if (!child || !child->GetObject()) return 0;
        QzObject* parameter = child->GetObject()->GetQzObject();
        if (command == kScCmdInputParameterInformation) {
            InputParameterInfoDialog dialog(window_->GetWindow());
            dialog.SetParameter(parameter);
            dialog.DoModal();
        } else {
            OutputParameterInfoDialog dialog(window_->GetWindow());
            dialog.SetParameter(parameter);
            dialog.DoModal();
        }
        window_->SetFocus();
        return 0;
    }
    case kScCmdShowShortcutSource:
    case kScCmdAnalyseShortcutSource:
        ShortcutSourceCommand(command, picked);
        return 0;
    default:
        return 0;
    }
}

int CUIKSchematicView::EditBehaviorParameters(bool sealed, VNode* pickedBehavior, bool& modified) {
    VManager* m = window_->GetManager();
    auto* vb = pickedBehavior ? static_cast<VBehavior*>(pickedBehavior->GetObject()) : nullptr;
    QzBehavior* behavior = vb ? vb->GetQzBehavior() : nullptr;
    if (!vb) return 0;
    if (!behavior) {
        window_->SetFocus();
        return 0;
    }
    bool hasInputs = false;
    for (int i = 0; i < behavior->GetInputParameterCount() && !hasInputs; ++i)
        hasInputs = behavior->GetInputParameter(i) != nullptr;
    const bool something =
        hasInputs || (sealed && (behavior->GetTargetParameter() || (behavior->GetFlags() & 0x80000)));
    if (something) {
        BehaviorParametersDialog dialog(GetWindow() ? GetWindow()->GetWnd() : nullptr);
        PrepareParametersDialog(dialog, behavior);
        vb->AttachLocalToPins(m);
        PauseGuard pause;
        if (dialog.DoModal() == IDOK) {
            modified = true;
            if (sealed) {
                behavior->NotifyEdition();
                replacer_.RefreshSealedPins(window_, pickedBehavior);
            }
        }
    } else if (sealed) {
        behavior->NotifyEdition();
        replacer_.RefreshSealedPins(window_, pickedBehavior);
        return 0;
    } else {
        return 0;
    }
    vb->UpdateParameterShapes();
    window_->Draw(nullptr, true, nullptr, false);
    window_->SetFocus();
    return 0;
}

// The parameter operation dialog; the links of the operation's parameters
// whose types no longer meet go.
void CUIKSchematicView::EditParameterOperation(VNode* picked, bool& modified) {
    VManager* m = window_->GetManager();
    if (!picked || !IsVNodeKindOf(picked, VT_PARAMOP)) return;
    auto* op = static_cast<VParamOp*>(picked->GetObject());
    QzParameterOperation* engineOp = op->GetQzOperation();
    VNode* parent = picked->GetParent();
    if (!engineOp || !parent || !IsVNodeKindOf(parent, VT_BEHAVIORCONTAINER)) return;
    QzParameterManager* pm = QzGetParameterManager();
    if (!pm) return;
    PauseGuard pause;
    ParameterOperationDialog dialog(window_->GetWindow(), -1, -1, -1, -1);
    dialog.SetOperation(engineOp);
    if (dialog.DoModal() == IDOK && dialog.IsModified()) {
        modified = true;
        QZ_ID ids[3];
        int types[3];
        auto read = [&](QZ_ID* id, int* type) {
            QzParameterIn* a = engineOp->GetInParameter1();
            QzParameterIn* b = engineOp->GetInParameter2();
            QzParameterOut* o = engineOp->GetOutParameter();
            id[0] = a ? a->GetID() : 0, type[0] = a ? a->GetType() : -1;
            id[1] = b ? b->GetID() : 0, type[1] = b ? b->GetType() : -1;
            id[2] = o ? o->GetID() : 0, type[2] = o ? o->GetType() : -1;
        };
        read(ids, types);
        edit_.lastOpInput1Type = dialog.GetInput1Type();
        edit_.lastOpInput2Type = dialog.GetInput2Type();
        edit_.lastOpOutputType = dialog.GetOutputType();
        edit_.lastOpCode = dialog.GetOperationCode();
        op->SetOperation(edit_.lastOpCode, edit_.lastOpOutputType, edit_.lastOpInput1Type, edit_.lastOpInput2Type);
        QZ_ID nowIds[3];
        int nowTypes[3];
        read(nowIds, nowTypes);
        for (int i = 0; i < 3; ++i) {
            if (!ids[i]) continue;
            const bool fits = nowIds[i] == ids[i] &&
                              (pm->IsDerivedFrom(types[i], nowTypes[i]) || pm->IsDerivedFrom(nowTypes[i], types[i]));
            if (fits) continue;
            CUIKList links;
            op->GetLinksOfQzID(ids[i], &links, 0);
            for (links.Rewind(); !links.IsAtEnd(); links.Next())
                removal_.RemoveNode(window_, static_cast<VNode*>(links.GetCurrent()), m, 0);
        }
        window_->Draw(nullptr, true, nullptr, false);
    }
    window_->SetFocus();
}

// Shows the source of a shortcut (or asks to open the setup of the object
// that holds it), or opens the analysis of a parameter's shortcuts.
void CUIKSchematicView::ShortcutSourceCommand(int command, VNode* picked) {
    if (!picked || !IsVNodeKindOf(picked, VT_PARAMABLE)) return;
    VNode* child = static_cast<VParamAble*>(picked->GetObject())->GetActiveChild();
    if (!child || !IsVNodeKindOf(child, VT_PARAM)) return;
    auto* p = static_cast<VParam*>(child->GetObject());
    if (command == kScCmdAnalyseShortcutSource) {
        static WindowShower* shower = nullptr;
        delete shower;
        shower = new WindowShower(window_);
        auto* dialog = new ShortcutSourceDialog(GetWindow() ? GetWindow()->GetWnd() : nullptr);
        dialog->SetSource(child);
        dialog->SetVectorWindow(shower);
        if (dialog->Create(GetWindow() ? GetWindow()->GetWnd() : nullptr, true))
            dialog->ShowWindow(SW_SHOW);
        else
            delete dialog;
        return;
    }
    if (!p->IsShortcut()) return;
    if (VNode* source = p->GetSourceNode()) {
        selection_.SelectOnly(window_, source, 1);
        window_->ShowNode(source, false);
        return;
    }
    QzObject* parameter = p->GetQzObject();
    QzObject* owner = OwnerOf(parameter);
    const char* name = parameter && parameter->GetName() ? parameter->GetName() : "";
    char text[1024];
    if (owner) {
        const char* ownerName = owner->GetName() ? owner->GetName() : "";
        std::snprintf(text, sizeof text,
                      "source of parameter <%s> (who belongs to object <%s>) is not in schematic\n"
                      "Do you want to show the setup of <%s> ?",
                      name, ownerName, ownerName);
        if (UIMessageBox(text, "Warning", MB_YESNO) == IDYES)
            if (CUIK3DEditorShortcuts* layout = GetHost()->Get3DShortcuts()) layout->OpenSetupForObject(owner);
    } else {
        std::snprintf(text, sizeof text, "source of parameter <%s> (who belongs to anything) is not in schematic\n",
                      name);
        UIMessageBox(text, "Warning", MB_OK);
    }
}
