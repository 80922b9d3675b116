// The command map of the application: the menu's and the keyboard table's
// commands that the main frame hands on.
#include <cstdint>
#include <optional>

#include "host/GlobalHelpers.h"
#include "app/ObjectsInMemoryDialog.h"
#include "app/PathManagementDialog.h"
#include "host/PermanentEditors.h"
#include "host/UndoOrder.h"
#include "app/PreferencesSetupWindow.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/Notifications.h"
#include "mfc/afxdlgs.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKString.h"
#include "zelk_ids.h"

namespace {

constexpr UINT kClearClipboard = 32805;
constexpr UINT kCutCommand = 32807;
constexpr UINT kCopyCommand = 32808;
constexpr UINT kPasteCommand = 32809;
constexpr UINT kPathManagement = 32856;

// Without an active editor nothing is sent, yet RunEditCommand still reports the command as
// handled.
void ToActiveEditor(UINT notification) {
    if (CUIKEditor* editor = GetActiveEditor()) SendUINotificationToReceiver(editor, notification, nullptr, nullptr);
}

// CreateEditor runs only when GetEditor finds no editor of that name, so choosing the menu item
// twice does not make a second one.
void ShowEditor(const char* name) {
    if (!theCUIKApp.GetEditor(name)) theCUIKApp.CreateEditor(name, -1, -1);
}

// The page name has to bring its own leading backslash, because it is appended straight to the
// documentation directory. With onlyWhileAuthoring set, the page is withheld unless the 3D editor
// services exist and report authoring mode.
void ShowHelpPage(const char* page, bool onlyWhileAuthoring) {
    CUIK3DEditorServices* layout = theCUIKApp.Get3DEditorServices();
    if (onlyWhileAuthoring && !(layout && layout->IsAuthoringMode())) return;
    CUIKString path = theCUIKApp.GetApplicationDirectory();
    path += "\\";
    path += theCUIKApp.GetDocumentationDirectory();
    path += page;
    // The HTML editor's view is asked for before the notification, so that it can be there to
    // receive the page. The path handed over is a local string's buffer: a receiver that needs it
    // after the call has to copy it.
    theCUIKApp.ShowEditorView("HTML Editor", "Online Reference", 1, -1);
    SendUINotification(UINotify::ShowReferencePage, nullptr, const_cast<char*>(static_cast<const char*>(path)));
}

void SwitchTab(bool next) {
    CUIKMainWindow* window = theCUIKApp.GetMainWindow();
    CUIKFrame* frame = window ? window->GetActiveFrame() : nullptr;
    if (!frame) return;
    if (next)
        frame->SelectNextTab();
    else
        frame->SelectPreviousTab();
}

// Opens or creates a resource database and shows it in the organizer's
// frame; without the organizer nothing happens. A new database is made
// before the organizer is asked to show it.
void ResourceDatabase(UINT id, CWnd* parent) {
    CUIKOrganizerServices* organizer = theCUIKApp.GetOrganizerServices();
    if (!organizer) return;
    // The id gives two independent choices, new or existing and type 1 (behavior) or 2 (data).
    // ID_RESOURCES_CREATE_DATA, for example, yields create = true, type 2 and the title "Create
    // Data Resource".
    const bool create = id == ID_RESOURCES_CREATE_BEHAVIOR || id == ID_RESOURCES_CREATE_DATA;
    const int type = id == ID_RESOURCES_OPEN_BEHAVIOR || id == ID_RESOURCES_CREATE_BEHAVIOR ? 1 : 2;
    const char* title = create ? (type == 1 ? "Create Behavior Resource" : "Create Data Resource")
                               : (type == 1 ? "Open Behavior Resource" : "Open Data Resource");
    // Reading a behavior database may take a while: the composition's
    // clock does not run meanwhile.
    std::optional<TimePauseGuard> pause;
    // The guard is built for this one command and lives to the end of the function, so it spans
    // the dialog as well as the reading, and each early return ends it too.
    if (id == ID_RESOURCES_OPEN_BEHAVIOR) pause.emplace();
    // FALSE as the first argument makes this a save dialog, where the overwrite prompt applies;
    // TRUE makes it an open dialog.
    CFileDialog dialog(create ? FALSE : TRUE, "rsc", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Zelk Resources (*.rsc)|*.rsc||", parent);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return;
    CString path = dialog.GetPathName();
    // A database that could not be created ends the command here, before the organizer is asked to
    // add it.
    if (create && !(type == 1 ? organizer->CreateBehaviorDatabase(path) : organizer->CreateDataDatabase(path))) return;
    CUIKView* view = organizer->AddResourceDatabase(path, type);
    CUIKMainWindow* window = theCUIKApp.GetMainWindow();
    if (view && window && window->GetOrganizerWindow())
        window->GetOrganizerWindow()->AddView(theCUIKApp.GetOrganizerEditor(), view);
}

}  // namespace

// TRUE means that the id belongs to this group, not that the work succeeded: a cancelled dialog or
// a failed save returns TRUE as well. FALSE lets RunCommand try the next group.
BOOL CUIKWinApp::RunFileCommand(UINT id) {
    switch (id) {
    case ID_FILE_CLEAR_ALL:
        OnClearAll();
        return TRUE;
    case ID_FILE_LOAD_COMPOSITION:
    case ID_LOAD_COMPOSITION:
        OnLoadComposition();
        return TRUE;
    case ID_FILE_SAVE_COMPOSITION:
    case ID_SAVE_COMPOSITION:
        OnSaveComposition();
        return TRUE;
    case ID_FILE_SAVE_AS:
        OnSaveCompositionAs();
        return TRUE;
    case ID_FILE_EXPORT_VIEWER:
        ExportToViewer();
        return TRUE;
    case ID_RESOURCES_IMPORT_FILE:
        // The kinds 1 to 4 stand for plain file, place, character and scene, and ImportFile uses
        // them to index its dialog titles. A new kind needs a title and a wider range check there.
        ImportFile(1);
        return TRUE;
    case ID_RESOURCES_IMPORT_PLACE:
        ImportFile(2);
        return TRUE;
    case ID_RESOURCES_IMPORT_CHARACTER:
        ImportFile(3);
        return TRUE;
    case ID_RESOURCES_IMPORT_SCENE:
        ImportFile(4);
        return TRUE;
    case ID_FILE_MERGE_COMPOSITION:
        MergeComposition();
        return TRUE;
    case ID_FILE_MERGE_AS_SCENE:
        MergeCompositionAsScene();
        return TRUE;
    case ID_RESOURCES_OPEN_BEHAVIOR:
    case ID_RESOURCES_OPEN_DATA:
    case ID_RESOURCES_CREATE_BEHAVIOR:
    case ID_RESOURCES_CREATE_DATA:
        ResourceDatabase(id, mainFrame_);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CUIKWinApp::RunEditCommand(UINT id) {
    switch (id) {
    case kClearClipboard:
        theClipBoard.Clear(1);
        return TRUE;
    case ID_EDIT_REDO:
    case ID_EDIT_UNDO: {
        // Every editor with a history hears the command; the one holding
        // the newest step acts, whichever hears it first.
        const bool redo = id == ID_EDIT_REDO;
        // The turn must be a named object in this block: it has to last through the notification
        // below, while the editors are hearing the command.
        const CUIKUndoOrder::Turn turn(theCUIKApp.GetUndoOrder(), redo);
        SendUINotification(redo ? UINotify::Redo : UINotify::Undo, nullptr, nullptr);
        return TRUE;
    }
    case kCutCommand:
        ToActiveEditor(UINotify::Cut);
        return TRUE;
    case kCopyCommand:
        ToActiveEditor(UINotify::Copy);
        return TRUE;
    case kPasteCommand:
        ToActiveEditor(UINotify::Paste);
        return TRUE;
    case ID_NEXT_TAB:
        SwitchTab(true);
        return TRUE;
    case ID_PREVIOUS_TAB:
        SwitchTab(false);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CUIKWinApp::RunToolCommand(UINT id) {
    switch (id) {
    case ID_OBJECTS_IN_MEMORY: {
        ObjectsInMemoryDialog dialog(mainFrame_);
        dialog.DoModal();
        return TRUE;
    }
    case kPathManagement: {
        PathManagementDialog dialog(mainFrame_);
        dialog.DoModal();
        return TRUE;
    }
    case ID_FULL_SCREEN:
        OnToggleFullScreen();
        return TRUE;
    case ID_OPTIONS_TEST_CONSISTENCY:
        // Without a schematic editor that offers these services the command does nothing but still
        // counts as handled.
        if (CUIKSchematicEditorServices* schematic = GetSchematicEditorServices(theCUIKApp.GetSchematicEditor()))
            schematic->RunConsistencyTest();
        return TRUE;
    case ID_FILE_PRINT_SCHEMATIC:
        if (CUIKSchematicEditorServices* schematic = GetSchematicEditorServices(theCUIKApp.GetSchematicEditor()))
            schematic->Print();
        return TRUE;
    case ID_OPTIONS_PREFERENCES:
    case ID_PREFERENCES:
        OnPreferencesCommand();
        return TRUE;
    default:
        return FALSE;
    }
}

// The three transport buttons are kept in step with the engine here. The engine call comes before
// the notification in each case, so receivers meet the new state.
BOOL CUIKWinApp::RunPlayCommand(UINT id) {
    switch (id) {
    case ID_RESET:
    case ID_RESET_2:
    case ID_RESET_3: {
        // The wait cursor lasts until the case's block ends, which covers both the reset and the
        // receivers of its notification.
        CWaitCursor wait;
        theCUIKApp.Reset();
        SetRewindButtonCheck(FALSE);
        SetStepButtonCheck(FALSE);
        SetPlayButtonCheck(FALSE);
        SendUINotification(UINotify::Reset, nullptr, nullptr);
        return TRUE;
    }
    case ID_STEP:
    case ID_STEP_2:
        theCUIKApp.Step();
        SendUINotification(UINotify::Step, nullptr, nullptr);
        SetStepButtonCheck(FALSE);
        SetPlayButtonCheck(FALSE);
        return TRUE;
    case ID_PLAY_PAUSE:
        if (!theCUIKApp.IsPlaying()) {
            // When Play refuses, the button is not checked and no notification goes out, so
            // neither the toolbar nor the editors show a run that did not start.
            if (theCUIKApp.Play()) {
                SetPlayButtonCheck(TRUE);
                SendUINotification(UINotify::Play, nullptr, nullptr);
            }
        } else {
            SetPlayButtonCheck(FALSE);
            theCUIKApp.Pause();
            SendUINotification(UINotify::Pause, nullptr, nullptr);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CUIKWinApp::RunHelpCommand(UINT id) {
    switch (id) {
    case ID_HELP_INDEX:
        // Only the index is tied to authoring mode; the online reference below opens in either
        // mode.
        ShowHelpPage("\\Index.html", true);
        return TRUE;
    case ID_HELP_ONLINE_REFERENCE:
        ShowHelpPage("\\index.html", false);
        return TRUE;
    case ID_EDITORS_ATTRIBUTES:
        ShowEditor("Attribut Manager Editor");
        return TRUE;
    case ID_EDITORS_HIERARCHY:
        ShowEditor("Hierarchy Manager Editor");
        return TRUE;
    case ID_EDITORS_WATCH:
        ShowEditor("Watch Editor");
        return TRUE;
    case ID_EDITORS_TIME_MANAGER:
        ShowEditor("Time Manager Editor");
        return TRUE;
    case ID_OPTIONS_REFRESH_WINDOWS:
        if (CUIKMainWindow* window = theCUIKApp.GetMainWindow()) window->ResetLayout();
        return TRUE;
    default:
        return FALSE;
    }
}

// The groups are asked in order and the first to return TRUE ends the search, so an id listed in
// two groups would reach only the earlier one. When all of them return FALSE, OnCmdMsg passes the
// id to CWinApp.
BOOL CUIKWinApp::RunCommand(UINT id) {
    return RunFileCommand(id) || RunEditCommand(id) || RunToolCommand(id) || RunPlayCommand(id) || RunHelpCommand(id);
}
