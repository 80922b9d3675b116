// The view's command operation: one dispatcher for the context menu, the
// keys and the editor's forwarded notifications. It works out where the
// command applies (the picked node, the pointer in graph coordinates),
// refuses what cannot apply there on the status bar, runs the command on
// the drawn graph and the engine objects behind it, and marks the
// composition modified once at the end when something changed.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "host/Notifications.h"
#include "schematiceditor/SchematicHistory.h"
#include "schematiceditor/UIKSchematicEditor.h"
#include "win/windows.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzEngine.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "schematic/VBehavior.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VParam.h"
#include "schematic/VScript.h"
#include "schematic/VShapes.h"
#include "schematic/VTypes.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/SchematicViewParts.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "mfc/afxdlgs.h"
#include "pixafel/Pixafel.h"

namespace {

bool FileExists(const std::string& path) {
    std::string native = path;
    // The paths are built with backslashes, which stat does not take as separators on every
    // platform. The change is made on a copy, so the caller's path keeps its form.
    for (char& c : native)
        if (c == '\\') c = '/';
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0;
}

// A behavior name is a file name part only: no folder separators, no
// parent-folder step, nothing empty.
bool IsPlainName(const char* name) {
    if (!name || !*name) return false;
    // The colon is refused because on Windows it can name a drive or a stream. Two dots are
    // refused anywhere in the name, so "a..b" fails as well as "..", while a name with spaces
    // passes.
    if (std::strchr(name, '\\') || std::strchr(name, '/') || std::strchr(name, ':')) return false;
    return std::strstr(name, "..") == nullptr;
}

}  // namespace

VPointF CUIKSchematicView::GetPointerPoint() {
    // Without a window or its manager the default point is returned, so a caller cannot tell that
    // case from a real position by the result.
    VManager* m = GetManager();
    if (!m || !vectorWindow_) return VPointF();
    return m->ScreenToGraph(theSchematicMouseEvent.current, vectorWindow_);
}

int CUIKSchematicView::IsPointerOverScriptHeader() {
    // The header strip exists for this test only in window mode 1. Screen pixels are compared with
    // the zoomed width, both ends included: a width of 200 at zoom 0.5 covers x from 0 to 100.
    // Without a manager the zoom counts as 1.
    if (!vectorWindow_ || vectorWindow_->GetMode() != 1) return 0;
    VManager* m = vectorWindow_->GetManager();
    const float zoom = m ? m->GetZoom(vectorWindow_) : 1.0f;
    const int x = theSchematicMouseEvent.current.x;
    return x >= 0 && x <= static_cast<int>(zoom * ScriptLeftPartWidth) ? 1 : 0;
}

int CUIKSchematicView::OnCommand(UINT id) {
    // Nothing applies while a link is being drawn.
    if (currentActionCode_ == kScLink && currentActionName_) return 0;
    if (!vectorWindow_ || !vectorWindow_->GetManager()) return -1;
    // The pointer and the picked node are read once, before anything runs, so the whole command
    // works on the same target even if it opens a dialog or clears the pick.
    const VPointF pointer = GetPointerPoint();
    VNode* picked = vectorWindow_->GetPickedNode();
    VNode* pickedBehavior = picked && IsVNodeKindOf(picked, VT_BEHAVIOR) ? picked : nullptr;
    // What the command may change is kept for undo first.
    TheSchematicHistory().Prepare(this, picked);
    // Cases set this flag through the reference and leave it alone when they refuse, so a command
    // that returns early does not mark the composition. The result code plays no part in that.
    bool modified = false;
    const int result = RunCommand(static_cast<int>(id), picked, pickedBehavior, pointer, modified);
    if (modified) MarkSchematicEdited();
    return result;
}

int CUIKSchematicView::RunCommand(int command, VNode* picked, VNode* pickedBehavior, const VPointF& pointer,
                                  bool& modified) {
    // OnCommand has already checked the window and its manager. The picked node may still be null,
    // and vb is null unless a behavior was picked, so a case that works on one must test it first.
    // Unknown commands do nothing and return 0.
    VManager* m = vectorWindow_->GetManager();
    auto redraw = [this] { vectorWindow_->Draw(nullptr, true, nullptr, false); };
    auto* vb = pickedBehavior ? static_cast<VBehavior*>(pickedBehavior->GetObject()) : nullptr;
    QzBehavior* behavior = vb ? vb->GetQzBehavior() : nullptr;
    switch (command) {
    case kScCmdCreateBehaviorMode:
        // Starting a mode changes nothing in the graph yet, so modified stays false. What is drawn
        // later has to mark the edit itself, as CreateBehaviorFromRect does.
        StartAction(kScCreateBehavior, 16);
        return 0;
    case kScCmdMoveScrollMode:
        StartAction(0, 0);
        return 0;
    case kScCmdDeleteSelection:
        DeleteSelection(1);
        modified = true;
        return 0;
    case kScCmdSaveSelection:
        return SaveSelectionCommand();
    case kScCmdLoadBehavior:
        return LoadBehaviorCommand(modified);
    case kScCmdCopySelection:
        return CopySelection();
    case kScCmdPaste:
        return Paste(picked, pointer, modified);
    case kScCmdPasteAsShortcut:
        return PasteAsShortcut(picked, pointer, modified);
    case kScCmdHtmlHelp: {
        if (!vb) return 0;
        const std::string folder = std::string(static_cast<const char*>(GetHost()->GetApplicationDirectory())) + "\\" +
                                   static_cast<const char*>(GetHost()->GetDocumentationDirectory()) + "\\Behaviors\\";
        // The name becomes part of a path: one that could leave the folder
        // gets the page of undocumented behaviors.
        std::string path;
        const char* name = vb->GetName();
        // A null or empty name fails the check as well, so path stays empty and the fallback page
        // is used. The same page serves a proper name that has no file of its own.
        if (IsPlainName(name)) path = folder + name + ".html";
        if (path.empty() || !FileExists(path)) path = folder + "nodoc.html";
        if (QzIsPlaying()) QzPause();
        GetHost()->ShowEditorView("HTML Editor", "Online Reference", 1, -1);
        // The pointer refers to a local string that is gone when this case ends, so a receiver
        // that wants to keep the path needs its own copy.
        SendUINotification(UINotify::ShowReferencePage, this, const_cast<char*>(path.c_str()));
        return 0;
    }
    case kScCmdToggleTargetParameter: {
        if (!behavior || !IsBehaviorCompatible(behavior, behavior->GetOwner()) || !behavior->IsTargetable()) return 0;
        // The presence of a target parameter decides the direction of the toggle. Its links are
        // looked up by its id, so they must be deleted before UseTarget(0) takes the parameter
        // away.
        if (QzParameterIn* target = behavior->GetTargetParameter()) {
            CUIKList links;
            vb->GetLinksOfQzID(target->GetID(), &links, 0);
            for (links.Rewind(); !links.IsAtEnd(); links.Next())
                DeleteElement(static_cast<VNode*>(links.GetCurrent()), nullptr, 1);
            behavior->UseTarget(0);
        } else {
            behavior->UseTarget(1);
        }
        vb->UpdatePins(1, 1, 1, 1, 1);
        redraw();
        modified = true;
        return 0;
    }
    case kScCmdAddInput:
    case kScCmdAddOutput: {
        if (!vb) return 0;
        VNode* pin = command == kScCmdAddInput ? vb->AddInput() : vb->AddOutput();
        if (!pin) return 0;
        // Only behaviors made from a prototype take this extra step. They are told of the edit
        // before their pins are refreshed, so the refresh starts from the state the notification
        // leaves.
        if (behavior && (behavior->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) {
            behavior->NotifyEdition();
            RefreshSealedPins(pickedBehavior);
        }
        modified = true;
        redraw();
        return 0;
    }
    case kScCmdAddInputParameter:
    case kScCmdAddOutputParameter: {
        if (!vb) return 0;
        VNode* pin = command == kScCmdAddInputParameter ? vb->AddInputParameter() : vb->AddOutputParameter();
        if (pin) {
            // The pin is created first and then edited in place. Making it the active child is how
            // the edit finds it, as only the behavior node is passed along. A result other than 0
            // takes the new pin away again, so a dropped edit leaves no half-made parameter.
            vb->SetActiveChild(pin);
            if (EditParameter(pickedBehavior, pickedBehavior, modified) != 0)
                DeleteElement(pin, m, 0);
            else
                modified = true;
        }
        vectorWindow_->SetFocus();
        if (behavior && (behavior->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE)) {
            behavior->NotifyEdition();
            RefreshSealedPins(pickedBehavior);
        }
        redraw();
        return 0;
    }
    case kScCmdRemoveBehaviorBreakpoint:
    case kScCmdRemoveLinkBreakpoint: {
        // The command decides which kind of node is accepted, so removing a link breakpoint while
        // a behavior is picked does nothing.
        const int kind = command == kScCmdRemoveBehaviorBreakpoint ? VT_BEHAVIORCONTAINER : VT_LINK;
        if (!picked || !IsVNodeKindOf(picked, kind)) return 0;
        modified = true;
        if (debuggingTools_) debuggingTools_->RemoveBreakpointByElementId(static_cast<std::uint32_t>(picked->GetID()));
        redraw();
        return 0;
    }
    case kScCmdUngroupBehavior:
        modified = true;
        UngroupBehavior(picked, nullptr, 1);
        return 0;
    case kScCmdActivateIO:
    case kScCmdDeactivateIO: {
        if (!vb) return 0;
        QzObject* io = vb->GetActiveChildQzObject();
        // The active child may just as well be a parameter pin, so the class is checked before the
        // cast. Activating an input or output does not set modified.
        if (io && QzIsChildClassOf(io->GetClassID(), QZCID_BEHAVIORIO))
            static_cast<QzBehaviorIO*>(io)->Activate(command == kScCmdActivateIO ? 1 : 0);
        return 0;
    }
    case kScCmdDisplayClosed:
    case kScCmdDisplayName:
    case kScCmdDisplayValue:
    case kScCmdDisplayNameAndValue: {
        if (!picked || !IsVNodeKindOf(picked, VT_COMPOSITE)) return 0;
        VNode* child = static_cast<VComposite*>(picked->GetObject())->GetActiveChild();
        if (!child || !IsVNodeKindOf(child, VT_PARAMLOCAL)) return 0;
        // The table is indexed by the distance from the first command, so the four command ids
        // must be consecutive and in the order of the case labels: the value command has index 2
        // and takes 0x2000. Adding or reordering ids means changing the table too.
        static const std::uint32_t modes[] = {0x400, 0x200, 0x2000, 0x1000};
        edit_.localDisplayMode = modes[command - kScCmdDisplayClosed];
        auto* box = static_cast<VParamLocal*>(child->GetObject());
        box->SetDisplayMode(edit_.localDisplayMode);
        box->UpdateShape(box->GetShapeVariant(), 1, 0);
        modified = true;
        redraw();
        return 0;
    }
    case kScCmdInsertControlPoint: {
        if (!picked || !IsVNodeKindOf(picked, VT_LINK)) return 0;
        auto* link = static_cast<VLink*>(picked->GetObject());
        VNode* point = m->CreateObject(VT_FILLEDRECT);
        if (!point) return 0;
        point->SetPosition(m->ScreenToGraph(theSchematicMouseEvent.current, nullptr));
        // The point becomes a child of the link's owner before the link takes it in, so it lies in
        // the same graph as the link. It is inserted at the segment that was hit, and the pick is
        // cleared afterwards.
        if (VNode* owner = link->GetOwnerNode()) owner->AddChild(point);
        link->InsertControlPoint(link->GetHitSegment(), point);
        vectorWindow_->SetPickedNode(nullptr);
        modified = true;
        redraw();
        return 0;
    }
    case kScCmdLoadScriptSnapshot: {
        if (!picked || !IsVNodeKindOf(picked, VT_SCRIPT)) return 0;
        // The composition is held while the modal dialog is open and started again only if it was
        // running before, so a paused one stays paused.
        const bool wasPlaying = QzIsPlaying() != 0;
        if (wasPlaying) QzPause();
        CFileDialog dialog(TRUE, "*.bmp", nullptr, 0x1814, "Bmp Files (*.bmp)|*.bmp||", vectorWindow_->GetWindow());
        dialog.m_ofn.lpstrInitialDir = GetBitmapDirectory();
        dialog.m_ofn.lpstrTitle = "Select file to save";
        if (dialog.DoModal() == IDOK) {
            const CString path = dialog.GetPathName();
            if (HBITMAP handle = WYLoadBitmap(path)) {
                auto* bitmap = new CBitmap;
                // Attach hands the bitmap handle over to the CBitmap object, so the handle must
                // not be deleted separately here.
                bitmap->Attach(handle);
                static_cast<VScript*>(picked->GetObject())->SetSnapshot(bitmap);
                redraw();
            }
            std::string folder = static_cast<const char*>(path);
            const size_t slash = folder.find_last_of("\\/");
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
            SetBitmapDirectory(folder.c_str());
        }
        if (wasPlaying) QzPlay();
        vectorWindow_->SetFocus();
        return 0;
    }
    case kScCmdShowScriptGraph:
        if (ShowScriptGraph(picked)) vectorWindow_->SetFocus();
        return 0;
    case kScCmdRemoveScriptSnapshot:
        if (!picked || !IsVNodeKindOf(picked, VT_SCRIPT)) return 0;
        static_cast<VScript*>(picked->GetObject())->SetSnapshot(nullptr);
        modified = true;
        redraw();
        return 0;
    case kScCmdCreateBehaviorLocalParameter:
    case kScCmdCreateScriptLocalParameter:
    case kScCmdCreateThisParameter:
    case kScCmdCreateParameterOperation:
    case kScCmdCreateScriptParameterOperation:
    case kScCmdAddComment:
    case kScCmdAddScriptComment:
        // The grouped commands share one handler, which gets the command id to tell them apart and
        // the pointer position as well. The edit group below goes without the pointer.
        return CreationCommand(command, picked, pickedBehavior, pointer, modified);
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
        return 0;
    }
}
