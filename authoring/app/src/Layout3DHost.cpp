// The 3D layout editor's host inside the application: its status panes,
// editors, folders, message boxes and exit are the application's own, its
// full-screen requests are the application's Alt+Enter command and main
// window, and its render and grid tool boxes open the preferences window.
// The setup editors and the schematic's behavior dialogs are reached through
// the services the program installs.
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/PreviewBitmaps.h"
#include "host/ProgressDialog.h"
#include "uikit/UIKEditor.h"
#include "app/PreferencesSetupWindow.h"
#include "host/SetupHostServices.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "layout3d/UIK3DEditorHost.h"
#include "uikit/UIKEditor.h"

namespace {

// Answers the 3D layout editor's requests with the application's own functions.
// InstallLayout3DHost hands over the one instance, and from then on a virtual call goes straight
// to theApp, theCUIKApp or a free function, to the setup or behavior services, or back to the base
// class. The class has no data of its own: the services are looked up on each call, so installing
// them later takes effect at once. Without them some requests fall back to the base class, and the
// others do nothing or return false or null.
class CUIKAppLayoutHost : public CUIK3DEditorHost {
public:
    void ToggleFullScreen() override { theApp.OnToggleFullScreen(); }
    void RestoreMainWindow() override { theApp.RestoreMainWindowFromFullScreen(); }
    void GetEditors(CUIKList* list, std::uint32_t classId) override { theCUIKApp.GetEditors(list, classId); }
    bool HasEditors(std::uint32_t classId) override { return theCUIKApp.HasEditors(classId); }
    void ShowEditorView(const char* editor, const char* view) override {
        // A null editor or view name goes on as an empty string, so the application receives a
        // real string in both places.
        theCUIKApp.ShowEditorView(editor ? editor : "", view ? view : "", -1, 0);
    }
    CUIKString GetApplicationDirectory() override { return theCUIKApp.GetApplicationDirectory(); }
    int MessageBox(const char* text, const char* caption, UINT type) override {
        return UIMessageBox(text, caption, type);
    }
    // Through the application's exit sequence.
    void ExitProgram() override { ::ExitProgram(); }
    int IsSavePrefsOnExit() override { return theCUIKApp.IsSavePreferencesOnExit(); }
    // The leading :: picks the free function; without it the member would call itself without end.
    // The same holds for the other members here that share a name with what they call.
    int IsLevelModified() override { return ::IsLevelModified(); }
    void SetLevelModified(int modified) override { ::SetLevelModified(modified); }
    // Through the object deletor, which asks its question first.
    void DeleteObjects(QzObjectArray* objects, CUIKEditor* sender) override {
        DeleteEngineObjects(objects, sender, 1, 1);
    }
    CUIKWindow* CreateToolBox(ToolBox kind, CUIKWindow* parent) override {
        // The second argument is an index into PreferencesSetupWindow::kPageNames: 0 opens "3D
        // Layout - Rendering", 2 opens "3D Layout - Reference Grid". Reordering the pages means
        // changing these numbers too.
        if (kind == kToolBoxRenderSetup) return new PreferencesSetupWindow(parent, 0);
        if (kind == kToolBoxGridSetup) return new PreferencesSetupWindow(parent, 2);
        // The filter box and the snapshot buffer are the layout's own.
        return CUIK3DEditorHost::CreateToolBox(kind, parent);
    }
    int OpenSetupEditor(const char* name, std::uint32_t editorClass, std::uint32_t viewClass, QzObject* object,
                        QzObject* second, int page, CUIKObject* announcer) override {
        // The lookup and the null test are one step, so the pointer exists just where it is valid.
        if (CUIKSetupHostServices* setups = GetSetupHostServices())
            return setups->OpenSetupEditor(name, editorClass, viewClass, object, second, page, announcer);
        return CUIK3DEditorHost::OpenSetupEditor(name, editorClass, viewClass, object, second, page, announcer);
    }
    void GetSetupObjects(CUIKEditor* setup, QZ_ID* a, QZ_ID* b) override {
        if (CUIKSetupHostServices* setups = GetSetupHostServices())
            setups->GetSetupObjects(setup, a, b);
        else
            CUIK3DEditorHost::GetSetupObjects(setup, a, b);
    }
    bool RestoreSetup(QzGUID guid, QzObject* a, QzObject* b) override {
        CUIKSetupHostServices* setups = GetSetupHostServices();
        // Without setup services the answer is false; the base class is not asked, unlike in
        // OpenSetupEditor and GetSetupObjects.
        return setups && setups->RestoreSetup(guid, a, b);
    }
    QzObject* GetSetupEditedObject(CUIKView* view) override {
        CUIKSetupHostServices* setups = GetSetupHostServices();
        return setups ? setups->GetSetupEditedObject(view) : nullptr;
    }
    void SetSetupObjects(CUIKView* view, QzObject* a, QzObject* b) override {
        if (CUIKSetupHostServices* setups = GetSetupHostServices()) setups->SetSetupObjects(view, a, b);
    }
    void ClearSetupSecondObject(CUIKEditor* setup) override {
        if (CUIKSetupHostServices* setups = GetSetupHostServices()) setups->ClearSetupSecondObject(setup);
    }
    void ShowGridSetup(QzObject* grid) override {
        if (CUIKSetupHostServices* setups = GetSetupHostServices()) setups->ShowGridSetup(grid);
    }
    std::string ClassDisplayName(int classId) override { return ClassIDToDisplayName(classId); }
    std::string ObjectClassDisplayName(QzObject* object) override { return GetObjectClassDisplayName(object); }
    std::string ObjectDisplayName(QzObject* object) override { return GetObjectDisplayName(object); }
    int WarningMessageBox(const char* text, UINT type) override { return ::WarningMessageBox(text, type); }
    std::intptr_t OpenProgress(const char* text) override {
        // The dialog is made on the heap because it must outlive this call. The returned handle is
        // its address, and the caller owes one CloseProgress for it.
        auto* progress = new ProgressDialog(nullptr);
        progress->Open();
        progress->SetText(text);
        return reinterpret_cast<std::intptr_t>(progress);
    }
    void CloseProgress(std::intptr_t handle) override {
        auto* progress = reinterpret_cast<ProgressDialog*>(handle);
        // A zero handle is ignored. Any other value must come from OpenProgress and be passed in
        // once, since the dialog is deleted here and the handle is dead afterwards.
        if (!progress) return;
        progress->Close();
        delete progress;
    }
    int AddEntityToObjects(CUIKEntity* entity, QzObjectArray* objects, int interactive) override {
        return AddBehaviorToObjects(entity, objects, interactive);
    }
    void ReportAddBehaviorError(int error, QzObject* object, QzBehavior* script, QzBehavior* behavior) override {
        ::ReportAddBehaviorError(error, object, script, behavior);
    }
    bool SetPreviewBitmap(QZ_ID id, CBitmap* bitmap) override {
        ::SetPreviewBitmap(id, bitmap);
        // The free function reports nothing back, so true means that the request was taken on by
        // this host, not that a bitmap was checked.
        return true;
    }
    std::string GetBitmapDirectory() override {
        const char* folder = ::GetBitmapDirectory();
        // A std::string must not be built from a null pointer, so a missing folder becomes an
        // empty string.
        return folder ? folder : "";
    }
    void SetBitmapDirectory(const char* folder) override { ::SetBitmapDirectory(folder); }
    QzBehavior* GetFirstShownScript(QzBeObject* object) override {
        if (CUIKBehaviorHostServices* behaviors = GetBehaviorHostServices())
            return behaviors->GetFirstShownScript(object);
        // The base class's answer stands in as long as no behavior services are installed.
        return CUIK3DEditorHost::GetFirstShownScript(object);
    }
    int EditBehaviorParameters(CUIKWindow* parent, QZ_ID behavior, QZ_ID owner, QZ_ID script) override {
        CUIKBehaviorHostServices* behaviors = GetBehaviorHostServices();
        if (!behaviors) return CUIK3DEditorHost::EditBehaviorParameters(parent, behavior, owner, script);
        // The service takes the window object behind the CUIKWindow, while the base class takes
        // the CUIKWindow itself. A null parent stays null instead of being dereferenced.
        return behaviors->EditBehaviorParameters(parent ? parent->GetWnd() : nullptr, behavior, owner, script);
    }
};

// Static storage keeps the address handed out below valid until the program's statics are
// destroyed.
CUIKAppLayoutHost gLayoutHost;

}  // namespace

// Must run before the layout editor makes requests that need the application; the host takes no
// part until it is set here.
void InstallLayout3DHost() { Set3DEditorHost(&gLayoutHost); }
