// CUIKApp: construction, the services the framework reaches, the open
// editors, and the start-up of the application object.
#include "app/UIKApp.h"

#include <cstring>

#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "app/AppDialogs.h"
#include "app/ErrorLogDialog.h"
#include "host/GlobalHelpers.h"
#include "app/ProfilerDialog.h"
#include "host/PermanentEditors.h"
#include "host/PreviewBitmaps.h"
#include "app/UIKWinApp.h"
#include "host/Notifications.h"
#include "sys/module.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMainFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"
#include "uikit/UIKResult.h"

// Makes the new object the global application and installs its own host, keeping what each held
// before so that the destructor can put it back. The main window object exists from here on, but
// its windows are made only in Initialize.
CUIKApp::CUIKApp()
    : editorsFolder_("ZelkEditors"), buildingBlocksFolder_("ZelkBuildingBlocks"), mainWindow_(new CUIKMainWindow) {
    previousApp_ = SetUIKApp(this);
    host_ = MakeAppHost(*this);
    // SetHost gets a raw pointer while host_ keeps the ownership, so the global must be moved off
    // it before host_ is destroyed.
    previousHost_ = SetHost(host_.get());
}

// Leftovers are released first, while this object is still the global application and its host is
// still reachable.
CUIKApp::~CUIKApp() {
    ReleaseLeftovers();
    // The global goes back only if it still names this object; an application installed later
    // stays in place.
    if (GetUIKApp() == this) SetUIKApp(previousApp_);
    // Done in the destructor body, which runs before the member host_ is destroyed, so the global
    // does not keep naming this object's host.
    if (GetHost() == host_.get()) SetHost(previousHost_);
}

// Each pointer is tested, released and then set to null, so a second call, or one after an exit
// that already cleared them, has nothing left to release.
void CUIKApp::ReleaseLeftovers() {
    // What an exit that did not run (or stopped) left behind; the GDI
    // manager outlives every exit.
    if (mainWindow_) mainWindow_->Release();
    mainWindow_ = nullptr;
    if (actionManager_) actionManager_->Release();
    actionManager_ = nullptr;
    if (notificationCenter_) notificationCenter_->Release();
    notificationCenter_ = nullptr;
    if (gdiManager_) gdiManager_->Release();
    gdiManager_ = nullptr;
    editorDlls_.Forget();
}

// ---------------------------------------------------------------- services

CUIKStatusBar* CUIKApp::GetStatusBar() { return mainWindow_ ? mainWindow_->GetStatusBar() : nullptr; }

// Null once ReleaseLeftovers has let the main window go, so callers must test it.
CUIKWindowHost* CUIKApp::GetWindowHost() { return mainWindow_; }

// The main window's own frame comes first; until it has one, the frame of theApp stands in. The
// result can be null, which is why Initialize tests it before asking for a window handle.
CWnd* CUIKApp::GetMainFrameWnd() {
    if (mainWindow_ && mainWindow_->GetMainFrame()) return mainWindow_->GetMainFrame();
    return theApp.GetMainFrame();
}

// Creation has two steps, the constructor and then CreateLog. If the second fails the half-made
// dialog is deleted here, so the caller gets a created dialog or null; nothing in this object
// keeps the pointer.
CUIKErrorLogDialog* CUIKApp::CreateErrorLog(CWnd* parent) {
    auto* log = new ErrorLogDialog(parent);
    if (!log->CreateLog()) {
        delete log;
        return nullptr;
    }
    return log;
}

// Same contract as CreateErrorLog: a created dialog or null, with the failed one already deleted.
CUIKProfilerDialog* CUIKApp::CreateProfiler(CWnd* parent) {
    auto* profiler = new ProfilerDialog(parent);
    if (!profiler->CreateProfiler()) {
        delete profiler;
        return nullptr;
    }
    return profiler;
}

CUIKAppDialog* CUIKApp::CreateTimeSettings(CWnd* parent) {
    auto* dialog = new TimeSettingsDialog(parent);
    if (!dialog->Create()) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

void CUIKApp::ForgetPreviewBitmap(QZ_ID id) { DeletePreviewBitmap(id); }

void CUIKApp::RequestExit() { theApp.StopPlaying(); }

void CUIKApp::MinimizeMainFrame() { theApp.MinimizeMainFrame(); }

void CUIKApp::MaximizeMainFrame() { theApp.MaximizeMainFrame(); }

void CUIKApp::RestoreMainFrame() { theApp.RestoreMainFrame(); }

int CUIKApp::IsMainFrameShown() { return theApp.IsMainFrameShown(); }

void CUIKApp::SetMainFrameShown(int shown) { theApp.SetMainFrameShown(shown); }

// ---------------------------------------------------------------- editors

int CUIKApp::AddEditor(CUIKEditor* editor) {
    // Refusing an editor that is already listed keeps it in the list once, so a single
    // RemoveEditor takes it out completely.
    if (!editor || editors_.Contains(editor)) return UIKResult::NothingDone;
    editors_.AddTail(editor);
    // Counts the changes to the list. HasEditors compares this number with the one it stored to
    // decide whether its remembered answer still holds.
    ++editorsChanged_;
    return 0;
}

// Forgets the editor in two places, the named fields and the list. -46 means null or not listed,
// but in the second case the fields have been cleared all the same.
int CUIKApp::RemoveEditor(CUIKEditor* editor) {
    if (!editor) return -46;
    // A field that names the editor forgets it even when the list no longer
    // holds it (the shut-down empties the list before the editors go).
    if (editor == layoutEditor_) layoutEditor_ = nullptr;
    if (editor == levelEditor_) levelEditor_ = nullptr;
    if (editor == schematicEditor_) schematicEditor_ = nullptr;
    if (editor == organizerEditor_) organizerEditor_ = nullptr;
    if (editor == snapshotEditor_) snapshotEditor_ = nullptr;
    if (!editors_.Contains(editor)) return -46;
    editors_.Remove(editor);
    ++editorsChanged_;
    return 0;
}

// The leading :: reaches the free function; without it the name would find this member, which
// takes no argument. The services are looked up at each call, so they follow a replaced
// layoutEditor_.
CUIK3DEditorServices* CUIKApp::Get3DEditorServices() const { return ::Get3DEditorServices(layoutEditor_); }

CUIKOrganizerServices* CUIKApp::GetOrganizerServices() const { return ::GetOrganizerServices(organizerEditor_); }

// ---------------------------------------------------------------- levels

QzLevel* CUIKApp::GetCurrentLevel() { return QzGetCurrentLevel(); }

int CUIKApp::SetCurrentLevel(QzLevel* level) {
    QzSetCurrentLevel(level);
    return 0;
}

// Connects the render contexts of the open layout views to the level. Without layout services or
// without a level it does nothing.
void CUIKApp::AddLayoutRenderContexts(QzLevel* level, int firstOnly) {
    CUIK3DEditorServices* layout = Get3DEditorServices();
    if (!layout || !level) return;
    int n = layout->GetLayoutViewCount();
    for (int i = 0; i < n; ++i) {
        // The view gives an id, not a pointer. An id that resolves to nothing, or to an object of
        // another kind, ends as null and is skipped.
        auto* context = dynamic_cast<QzRenderContext*>(QzGetObject(layout->GetLayoutViewRenderContext(i)));
        if (context) level->AddRenderContext(context, 1);
        // Stands outside the test above, so firstOnly looks at view 0 and no further, even when
        // that view has no render context.
        if (firstOnly) break;
    }
}

// Puts a fresh default level in place and connects all layout views to it, where the start-up
// connects just the first. If the creation fails, the current level stays as it was.
int CUIKApp::ResetLevel(CUIKString) {
    QzLevel* level = CreateQzLevel("Default Level");
    if (!level) {
        UIMessageBox("CUIKApp::Initialize, CreateQzLevel FAILED", nullptr, MB_OK);
        return -1;
    }
    QzSetCurrentLevel(level);
    AddLayoutRenderContexts(level, 0);
    // Sent after the level is current and connected, so receivers find it ready. The pointer
    // argument carries the id itself, widened to pointer size first; a receiver must cast it back
    // and not follow it.
    SendUINotification(UINotify::ObjectCreated, nullptr,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(level->GetID())));
    return 0;
}

// ---------------------------------------------------------------- start-up

void CUIKApp::SetApplicationDirectory(const char* folder) {
    // The override is kept apart from applicationFolder_ because Initialize sets that field again.
    // Null or an empty folder means no override, and Initialize then uses the program's folder.
    applicationFolderOverride_ = folder ? folder : "";
    applicationFolder_ = applicationFolderOverride_;
}

namespace {

// The folder of the program file, without its last separator.
CUIKString ProgramFolder() {
    char path[260] = {};
    if (!GetModuleFileName(nullptr, path, sizeof path)) return CUIKString();
    char* cut = std::strrchr(path, '/');
    char* back = std::strrchr(path, '\\');
    // The later of the two separators wins: for "C:\Zelk/bin\app.exe" the last backslash lies
    // behind the slash, so the result is "C:\Zelk/bin".
    if (back && (!cut || back > cut)) cut = back;
    if (cut) *cut = '\0';
    return CUIKString(path);
}

// Puts the separator in itself, which fits ProgramFolder's result: "C:/Zelk" and "Plugins" give
// "C:/Zelk/Plugins".
CUIKString Under(const CUIKString& folder, const char* name) {
    CUIKString s = folder;
    s += "/";
    s += name;
    return s;
}

// A start-up stage timed to the debugger output.
template <typename F>
void Timed(const char* label, F&& stage) {
    // Declared before the stage and destroyed after it returns, so the lifetime of the watch spans
    // exactly the stage.
    Stopwatch watch(label);
    stage();
}

}  // namespace

// The order of the stages matters: render engines are found before QzInit takes an engine index,
// the level is current before the 3D view connects to it, and the editors exist before their
// preferences are read. Returns 0, or a negative value when the windows or the level can't be
// made.
int CUIKApp::Initialize() {
    // 1. Folders.
    resourcesFolder_ = "ZelkResources";
    documentationFolder_ = "Documentation";
    // The render engines, managers, plug-ins and building blocks below are all looked for under
    // this folder.
    applicationFolder_ = applicationFolderOverride_.IsEmpty() ? ProgramFolder() : applicationFolderOverride_;

    // 2. UI services; without the resource module nothing can be drawn.
    notificationCenter_ = new CUIKNotificationCenter;
    gdiManager_ = new CUIKGDIManager;
    // Zero is the failure here, unlike CreateWindows, which fails below zero, and QzInit, which
    // fails on anything but zero.
    if (gdiManager_->Initialize() == 0) ExitProgram();
    actionManager_ = new CUIKActionManager;

    // 3. The main window's own windows.
    if (int r = mainWindow_->CreateWindows(); r < 0) {
        UIMessageBox("CUIKMainWindow::CreateWindows FAILED", nullptr, MB_OK);
        return r;
    }

    // 4-5. Render engines and managers.
    Timed("QzParseRenderDll", [&] { QzParseRenderDll(Under(applicationFolder_, "RenderEngines")); });
    if (QzGetRenderEngineCount() == 0) {
        AfxMessageBox("No Render Engines were found on this system !");
        ExitProgram();
    }
    Timed("QzParseManagersDll", [&] { QzParseManagerDll(Under(applicationFolder_, "Managers")); });

    // 6. Engine options, restored when Shift is held and the user agrees.
    int restore = 0;
    // The high bit of GetKeyState tells that the key is down now; the low bit is only the toggle
    // state, hence the mask.
    if (GetKeyState(VK_SHIFT) & 0x8000)
        restore = WarningMessageBox("Restore default Qz2 preferences ?", MB_YESNO | MB_ICONQUESTION) == IDYES;
    ReadEngineOptions(restore);

    // 7-9. The engine.
    QzSetInterfaceMode(1);
    QZERROR started = 0;
    CWnd* frame = GetMainFrameWnd();
    // Timed drops what the stage returns, so the lambda captures by reference and leaves QzInit's
    // result in started. Without a frame the engine gets a null window handle.
    Timed("QzInit",
          [&] { started = QzInit(frame ? frame->GetSafeHwnd() : nullptr, GetRenderEngineIndex(), GetStartOptions()); });
    if (started != 0) {
        AfxMessageBox("Can't Initialize qz.dll");
        ExitProgram();
    }
    Timed("QzParsePluginDll", [&] { QzParsePluginDll(Under(applicationFolder_, "Plugins")); });
    engineInitialized_ = 1;
    screenBitDepth_ = mainWindow_->GetBitsPerPixel();

    // 10. The default level.
    QzLevel* level = CreateQzLevel("Default Level");
    if (!level) {
        UIMessageBox("CUIKApp::Initialize, CreateQzLevel FAILED", nullptr, MB_OK);
        return -1;
    }
    // OpenDefaultViews later reads this level back with QzGetCurrentLevel to connect the 3D view,
    // so it must be current before that.
    QzSetCurrentLevel(level);

    // 11. Building blocks.
    Timed("QzParseDll", [&] { QzParseDll(Under(applicationFolder_, buildingBlocksFolder_)); });

    // 12-15. Editors, resource databases and default views.
    InstallLayout3DHost();
    // Fills the editor fields that the following steps read. OpenDefaultViews passes over an
    // editor whose field stayed null.
    CreatePermanentEditors();
    if (CUIKOrganizerServices* organizer = GetOrganizerServices()) {
        if (CUIKView* view = organizer->CreateBuildingBlocksView())
            mainWindow_->GetOrganizerWindow()->AddView(organizerEditor_, view);
    }
    OpenResourceDatabases();
    OpenDefaultViews();

    // 16. Interface preferences, restored when Ctrl is held and the user agrees.
    int restorePrefs = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        restorePrefs = WarningMessageBox("Restore Default Preferences ?", MB_YESNO | MB_ICONQUESTION) == IDYES;
    // Comes after the editors are made because loading and restoring both walk the list of open
    // editors; one that joins later is not reached.
    ReadInterfacePreferences(restorePrefs);

    // 17.
    mainWindow_->Show();
    return 0;
}

// Makes the editors straight from their constructors and lists them, without opening views;
// Initialize does that afterwards.
void CUIKApp::CreatePermanentEditors() {
    struct Slot {
        const char* type;
        // Address of the member to fill, so that one loop can serve all the different fields.
        CUIKEditor** field;
    };
    const Slot slots[] = {
        {kUIK3DEditorType, &layoutEditor_},           {kUIKOrganizerType, &organizerEditor_},
        {kUIKSnapShotEditorType, &snapshotEditor_},   {kUIKLevelEditorType, &levelEditor_},
        {kUIKSchematicEditorType, &schematicEditor_},
    };
    for (const Slot& s : slots) {
        CUIKEditorConstructor make = FindEditorConstructor(s.type);
        CUIKEditor* editor = make ? make() : nullptr;
        // A type without a constructor, or whose constructor gives null, leaves its field as it
        // was, and the start-up goes on with the next type.
        if (!editor) continue;
        *s.field = editor;
        AddEditor(editor);
    }
    // The application keeps the 3D layout editor beyond the list's reference.
    if (layoutEditor_) layoutEditor_->AddRef();
}

// Reads a count and then one numbered subsection per database; a missing count reads as 0 and
// opens nothing.
void CUIKApp::OpenResourceDatabases() {
    CUIKOrganizerServices* organizer = GetOrganizerServices();
    CWinApp* app = AfxGetApp();
    if (!organizer || !app) return;
    int count = static_cast<int>(app->GetProfileInt(kUIKResourceSection, "DbCount", 0));
    for (int i = 0; i < count; ++i) {
        CString section;
        section.Format("%s\\%d", kUIKResourceSection, i);
        int type = static_cast<int>(app->GetProfileInt(section, "Type", 0));
        CString file = app->GetProfileString(section, "File", "");
        // An entry without a file is passed over but keeps its number: with DbCount 3 and no file
        // in entry 1, entries 0 and 2 are still opened.
        if (file.IsEmpty()) continue;
        if (CUIKView* view = organizer->AddResourceDatabase(file, type))
            mainWindow_->GetOrganizerWindow()->AddView(organizerEditor_, view);
    }
}

// The schematic and level views share the schematic window; the 3D layout goes to its own.
void CUIKApp::OpenDefaultViews() {
    if (schematicEditor_) {
        if (CUIKView* view = schematicEditor_->CreateView("Schematic "))
            mainWindow_->GetSchematicWindow()->AddView(schematicEditor_, view);
    }
    if (levelEditor_) {
        if (CUIKView* view = levelEditor_->CreateView("Level View"))
            mainWindow_->GetSchematicWindow()->AddView(levelEditor_, view);
    }
    if (layoutEditor_) {
        if (CUIKView* view = layoutEditor_->CreateView("3D Layout"))
            mainWindow_->Get3DWindow()->AddView(layoutEditor_, view);
        // Follows the creation of the view, since only views that exist by then are counted. The 1
        // limits it to view 0.
        AddLayoutRenderContexts(QzGetCurrentLevel(), 1);
    }
}

// Either puts the defaults in place and writes them at once, or loads what was stored. Both ways
// need the editors to be listed already.
void CUIKApp::ReadInterfacePreferences(int restore) {
    CWinApp* app = AfxGetApp();
    if (restore) {
        savePreferencesOnExit_ = 0;
        // The two image options are otherwise unread at this point: read
        // them first, so that the save below keeps what the profile holds.
        engineOptions_.ReadImageOptions();
        // Resets the editors in memory; the save that follows writes the result, so that the next
        // ordinary start loads these defaults.
        RestoreDefaultPreferences();
        SavePreferences();
        folders_.SetAll(DefaultDirectory());
        return;
    }
    savePreferencesOnExit_ =
        app ? static_cast<int>(app->GetProfileInt(kUIKGeneralSection, "Save Prefs On Exit", 0)) : 0;
    LoadPreferences();
    LoadDirectories();
}
