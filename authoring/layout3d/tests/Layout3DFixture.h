// Fixtures of the 3D layout editor's tests: the engine started on the
// OpenGL render engine (over Mesa, or over the recording driver for exact
// draws), the framework's fake application, a host that records the status
// panes and answers the input state, a current level, the editor with one
// layout view whose window holds the controls the editor drives, and small
// scene builders.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetLight.h"
#include "FakeHost.h"
#include "QzTestEngine.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit_fake_app.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WindowPictures.h"

namespace l3dtest {

// The status panes and the input state as the editor sees them.
class FakeHost : public CUIK3DEditorHost {
public:
    void SetStatusXText(const char* t) override { x = t ? t : "<null>"; }
    void SetStatusYText(const char* t) override { y = t ? t : "<null>"; }
    void SetStatusZText(const char* t) override { z = t ? t : "<null>"; }
    void SetStatusFpsText(const char* t) override { fps = t ? t : "<null>"; }
    void SetStatusActionText(const char* t) override { action = t ? t : "<null>"; }
    void SetStatusSelectionText(const char* t) override {
        selection = t ? t : "<null>";
        ++selectionTexts;
    }
    bool IsStatusBatchOpen() override { return statusBatch; }
    void GetEditors(CUIKList* list, std::uint32_t classId) override {
        for (CUIKEditor* e : editors)
            if (IsUIClassDerivedFrom(e->GetClassID(), classId)) list->AddTail(e);
    }
    void ToggleFullScreen() override { ++fullScreenToggles; }
    void RestoreMainWindow() override { ++restores; }
    int IsKeyDown(int vk) override { return vk >= 0 && vk < 256 ? keys[vk] : 0; }
    void GetCursorPos(POINT* p) override { *p = cursor; }
    bool GetDraggedEntities(bool* carries) override {
        if (carries) *carries = dragging;
        return dragging;
    }
    int OpenSetupEditor(const char* name, std::uint32_t editorClass, std::uint32_t viewClass, QzObject* object,
                        QzObject* second, int, CUIKObject* announcer) override {
        setupName = name;
        setupObject = object ? object->GetID() : 0;
        setupClasses = {editorClass, viewClass};
        setupSecond = second ? second->GetID() : 0;
        setupAnnouncer = announcer;
        return 1;
    }
    int IsSavePrefsOnExit() override { return savePrefsOnExit; }
    // The program folder holding Data/interface.qob: the build's own unless
    // a test makes a variant.
    CUIKString GetApplicationDirectory() override { return CUIKString(appDir.c_str()); }
    void ExitProgram() override { ++exits; }
    void PrintStatus(const char* text, int level) override { printed.push_back(std::to_string(level) + ":" + text); }
    int IsLevelModified() override { return modified; }
    void SetLevelModified(int m) override { modified = m; }
    void ShowGridSetup(QzObject* grid) override { gridSetups.push_back(grid ? grid->GetID() : 0); }
    QzObject* GetSetupEditedObject(CUIKView*) override { return QzGetObject(edited); }
    void SetSetupObjects(CUIKView*, QzObject* a, QzObject* b) override {
        edited = a ? a->GetID() : 0;
        second = b ? b->GetID() : 0;
        ++setupChanges;
    }
    std::vector<std::string> printed;
    // Texts given to the selection's pane; whether the status line is
    // batched for a long piece of work.
    int selectionTexts = 0;
    bool statusBatch = false;
    int modified = 0;
    std::vector<QZ_ID> gridSetups;
    QZ_ID edited = 0, second = 0;
    int setupChanges = 0;
    CUIKWindow* CreateToolBox(ToolBox kind, CUIKWindow* parent) override;
    std::string appDir = zelktest::BinDir().string();
    int exits = 0;
    std::vector<ToolBox> toolBoxes;
    // The tool boxes the layout makes itself, not stand-in windows.
    bool ownToolBoxes = false;
    void WriteProfileInt(const char* section, const char* key, int value) override {
        profile.push_back(std::string(section) + "/" + key + "=" + std::to_string(value));
        if (writeThrough) CUIK3DEditorHost::WriteProfileInt(section, key, value);
    }
    int savePrefsOnExit = 0;
    // Profile writes also reach the profile (tests with a private registry).
    bool writeThrough = false;
    std::vector<std::string> profile;
    std::string setupName;
    QZ_ID setupObject = 0;
    std::array<std::uint32_t, 2> setupClasses{};  // the editor's and its view's
    QZ_ID setupSecond = 0;
    CUIKObject* setupAnnouncer = nullptr;  // who announces a new setup editor
    std::string x, y, z, fps, action, selection;
    std::vector<CUIKEditor*> editors;
    int keys[256] = {};
    POINT cursor{0, 0};
    bool dragging = false;
    int fullScreenToggles = 0;
    int restores = 0;

    // The services of the other editors, recorded.
    int EditBehaviorParameters(CUIKWindow*, QZ_ID behavior, QZ_ID object, QZ_ID script) override {
        parameterDialogs.push_back({behavior, object, script});
        if (onParameters) onParameters(behavior, object, script);
        return parametersAnswer;
    }
    int AddEntityToObjects(CUIKEntity*, QzObjectArray* objects, int interactive) override {
        entityTargets.push_back(objects ? objects->GetCount() : -1);
        entityInteractive = interactive;
        return 1;
    }
    bool SetPreviewBitmap(QZ_ID id, CBitmap* bitmap) override;
    bool EndDrag(CUIKEntitySet** set, CUIKObject** source) override {
        if (!dropSet) return false;
        *set = dropSet;
        *source = dropSource;
        dropSet = nullptr;
        return true;
    }
    std::intptr_t OpenProgress(const char* text) override {
        progress.push_back(text ? text : "");
        return static_cast<std::intptr_t>(progress.size());
    }
    void CloseProgress(std::intptr_t handle) override { closedProgress.push_back(static_cast<int>(handle)); }
    int WarningMessageBox(const char* text, UINT type) override {
        warnings.push_back(text ? text : "");
        warningType = type;
        if (showWarnings) return CUIK3DEditorHost::WarningMessageBox(text, type);
        return warningAnswer;
    }
    // Warnings also shown in the host's own message box (and answered there).
    bool showWarnings = false;
    struct ParameterDialog {
        QZ_ID behavior, object, script;
    };
    std::vector<ParameterDialog> parameterDialogs;
    std::function<void(QZ_ID, QZ_ID, QZ_ID)> onParameters;
    int parametersAnswer = IDOK;
    void ReportAddBehaviorError(int error, QzObject*, QzBehavior*, QzBehavior*) override { addErrors.push_back(error); }
    std::vector<int> addErrors;
    std::vector<int> entityTargets;
    int entityInteractive = -1;
    std::vector<QZ_ID> previews;
    CUIKEntitySet* dropSet = nullptr;
    CUIKObject* dropSource = nullptr;
    std::vector<std::string> progress;
    std::vector<int> closedProgress;
    std::vector<std::string> warnings;
    int warningAnswer = IDYES;
    UINT warningType = 0;
};

// A receiver of one UI class (the setup editors' 0xC0000024) that counts.
class ClassRecorder : public uiktest::Recorder {
public:
    explicit ClassRecorder(std::uint32_t cls) { SetClassID(cls); }
};

// A setup view of a given class waiting for a pick.
class SetupView : public CUIKView {
public:
    SetupView(CUIKEditor* editor, std::uint32_t cls) : CUIKView(editor) { SetClassID(cls); }
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
};

// An action that finishes at once, put in place of the editor's own nested
// Select where a test drives a tool alone.
inline int FinishAtOnce(CUIKAction*, int, void*) { return 1; }

// A part of a window's client area, given in client coordinates, as the
// screen shows it once what is pending has been painted.
inline zelktest::Picture ClientPicture(HWND window, RECT part) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT w{0, 0, 0, 0};
    ::GetWindowRect(window, &w);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    const int dx = origin.x - w.left, dy = origin.y - w.top;
    return zelktest::PictureOf(window).Crop(part.left + dx, part.top + dy, part.right + dx, part.bottom + dy);
}
// A kept picture of the layout's tests by its name.
inline std::string Kept(const std::string& name) { return "authoring/layout3d/tests/pictures/" + name + ".png"; }

// The render engines' folder with the recording driver beside the render
// engine, made once per process.
std::string RecordingRenderEngines();

struct Options {
    // The program's plug-ins registered before the editor is made.
    bool plugins = true;
    // Runs on the started engine just before the editor is made.
    std::function<void()> beforeEditor;
    bool recording = false;
    bool window = true;
    int width = 200;
    int height = 150;
};

class Layout : public ::testing::Test {
protected:
    void StartLayout(const Options& o = Options());
    void TearDown() override;

    // A render context of the given size on a window of its own, given to
    // the view, looking through a camera of the scene's (the perspective
    // view camera when none is given).
    QzRenderContext* GiveContext(int width, int height, QzCamera* camera = nullptr);
    // Objects of the current level and scene.
    template <class T>
    T* Add(T* o) {
        level->AddObject(o);
        return o;
    }
    QzMesh* CubeMesh(const char* name, float h, std::uint32_t argb = 0xFFFF0000);
    Qz3dEntity* Cube(const char* name, float h, WyVector at);
    // Notifications heard by a recorder of that id.
    uiktest::Recorder* Listen(std::uint32_t id);
    QzObjectArray* ArrayOf(std::initializer_list<QzObject*> objects);

    std::unique_ptr<qztest::Engine> engine;
    uiktest::FakeApp app;
    FakeHost host;
    // The application as the editor asks it: its services (the fake
    // application's), play state and main window.
    hosttest::FakeHost appHost;
    QzLevel* level = nullptr;
    QzScene* scene = nullptr;
    CUIK3DEditor* editor = nullptr;
    CUIK3DLayoutView* view = nullptr;
    CUIKWindow* window = nullptr;
    CWnd top;
    HWND contextWindow = nullptr;
    std::vector<std::unique_ptr<uiktest::Recorder>> recorders;
    std::vector<QzObjectArray*> arrays;
};

}  // namespace l3dtest

namespace l3dtest {

// One line-list draw the recording driver saw: its vertices in the order
// drawn (indices expanded) with the colour each was given.
struct LineDraw {
    bool screen = false;  // four-float screen vertices
    std::vector<std::array<float, 4>> vertices;
    std::vector<std::uint32_t> colors;  // 0xAARRGGBB
    std::string depthFunc;              // the last glDepthFunc argument before the draw, as logged
};
// The line-list draws recorded since the last call; the log starts again.
std::vector<LineDraw> TakeLineDraws();
void ClearRecording();
// How many driver calls recorded since the recording started afresh begin
// with `prefix` (a call's name and its opening bracket, say).
int CountRecordedCalls(const std::string& prefix);

}  // namespace l3dtest
