// Fixtures of the setup editors' tests: the 3D layout fixture (engine on the
// OpenGL render engine, the framework's fake application, a real 3D layout
// editor with one layout view) plus setup views on framework windows of
// their own, and the gestures the controls make: a committed edit (its text
// and Return), a button click (the check flips, then WM_COMMAND to the
// parent), a combo selection.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Layout3DFixture.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "setups/base/SetupEditor.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "host/SetupLayout.h"
#include "setups/base/SetupView.h"
#include "uikit/UIKEditorRegistry.h"
#include "zelktest/TestSupport.h"

class CUIKStatusBar;
class QzTexture;

namespace setuptest {

class Setup : public l3dtest::Layout {
protected:
    void StartSetups(const l3dtest::Options& o = l3dtest::Options());
    void TearDown() override;

    // Gives the view a framework window of that size (child of the test's
    // top window) and shows it; the editor is released at tear-down.
    void Frame(SetupEditor* editor, SetupView* view, int width = 700, int height = 360);
    // What the layout editor does to open a setup: edited and viewed
    // objects, `SetupOpened`, then the page.
    void Open(SetupEditor* editor, QzObject* object, QzObject* viewed = nullptr, int page = -1);
    // The editor registered under `type` and its view `name`, framed at
    // that size; the editor also into `editor` when given. Null (and a
    // failure noted) when no editor is registered under `type` or it makes
    // no view of that name.
    template <class E, class V>
    V* MakeSetup(const char* type, const char* name, int width, int height, E** editor = nullptr) {
        CUIKEditorConstructor make = FindEditorConstructor(type);
        EXPECT_NE(make, nullptr) << type;
        if (!make) return nullptr;
        auto* e = static_cast<E*>(make());
        if (editor) *editor = e;
        auto* v = static_cast<V*>(e->CreateView(name));
        EXPECT_NE(v, nullptr) << name;
        if (!v) {
            setups.push_back(e);
            return nullptr;
        }
        Frame(e, v, width, height);
        return v;
    }
    // The setups' editors are released.
    void ReleaseSetups();
    // A status bar along the bottom of the test's window, which the program
    // prints into until tear-down.
    void GiveStatusBar();
    // The text of the status bar's message pane, "<no pane>" without one.
    std::string Status();
    // The pages that ask for a list control get the framework's own (the
    // program registers no maker of list controls yet) until tear-down.
    void UseFrameworkListControls();

    // Compositions as the authoring application keeps them. SaveLevel
    // writes the level, with the preview bitmaps when asked; LoadLevel reads
    // the file, makes its level current and launches its scene, and with
    // `previews` takes the preview bitmaps it holds into the map.
    void SaveLevel(const std::string& file, QzLevel* what, bool previews = false);
    QzLevel* LoadLevel(const std::string& file, bool previews = false);
    // Saves the current level into the file, clears all and reads it back
    // through the engine alone; the level read becomes current.
    void SaveClearReload(const std::string& path);
    // The setups go, then every object of the level and the level.
    void ClearLevel(QzLevel* what);
    // The object of that name and class in the level's scene.
    template <class T>
    static T* FindIn(QzLevel* in, const char* name, QZ_CLASSID cid) {
        QzObjectArray* all = CreateQzObjectArray();
        in->GetLevelScene()->ComputeObjectList(all, cid, 1);
        QzObject* found = all->NameFind(name);
        DeleteQzObjectArray(all);
        return static_cast<T*>(found);
    }

    // The text of an edit or combo box of the window.
    static std::string Text(CUIKWindow* window, UINT id);
    // Types the text into the edit and presses Return in it.
    static void Commit(CUIKWindow* window, UINT id, const char* text);
    // A click on a framework button: its check flips, the parent hears
    // WM_COMMAND with the id.
    static void Click(CUIKWindow* window, UINT id);
    // The button's check state; -1 without that button.
    static int Check(CUIKWindow* window, UINT id);
    // Selects the combo entry and reports the selection change.
    static void Choose(CUIKWindow* window, UINT id, int index);
    // The pixel of the window's surface at a client point, 0x00RRGGBB.
    static std::uint32_t Pixel(CWnd* window, int x, int y);
    // What the window shows, every third pixel of its client area: two
    // reads compare whole pictures.
    static std::vector<std::uint32_t> Shown(CWnd* window);
    // A camera's or light's player-mode box `box`: while playing, a selected
    // object's box stays marked and its place in `shown` stays; unselected,
    // or while authoring, a click toggles both. `page` answers the setup's
    // page as it is after the mode changed.
    void ExpectThePlayerModeBoxRules(QzObject* object, QzObjectArray* shown, UINT box,
                                     const std::function<CUIKWindow*()>& page);

    std::vector<SetupEditor*> setups;
    CUIKStatusBar* bar = nullptr;

private:
    bool listControls_ = false;
};

// The fixture of the image setups (textures, 2D sprites): the page of the
// setup opened, the texts of its graphic items and a scratch folder for
// image files.
class ImageSetup : public Setup {
protected:
    // Opens the object as Open does and keeps the view's page.
    void OpenPage(SetupEditor* editor, SetupView* view, QzObject* object);
    // The text of the page's graphic item, "<none>" without one.
    std::string ItemText(UINT id);
    // Saves the image into the scratch folder under that name; the path.
    std::string SaveImageFile(QzTexture* image, const char* name);

    // The author in the first file dialog that opens: its title and the
    // filter shown are noted, `typed` goes into the file name and OK is
    // pressed; with nothing typed the dialog is cancelled.
    struct FileDialogAnswer {
        explicit FileDialogAnswer(std::string text = {}) : typed(std::move(text)) {}
        std::string typed;
        std::string title, filter;
        bool readOnlyBox = false;  // the dialog showed its "Open as read-only" box
        bool answered = false;
    };
    static void AnswerFileDialog(FileDialogAnswer* answer);

    CUIKWindow* page = nullptr;
    zelktest::TempDir scratch;
    const std::filesystem::path dir{scratch.Path()};
};

// The layout editor's shortcuts passed on to the real editor, the requests
// to redraw or render its views counted; a test installs it where the setup
// it drives finds the layout editor.
class CountingLayout : public CUIK3DEditorShortcuts {
public:
    explicit CountingLayout(CUIK3DEditorShortcuts* real) : real_(real) {}
    CountingLayout(const CountingLayout&) = delete;
    CountingLayout& operator=(const CountingLayout&) = delete;
    void InvalidateViews() override {
        ++invalidations;
        real_->InvalidateViews();
    }
    void RenderViews() override {
        ++renders;
        real_->RenderViews();
    }
    void InvalidateCurrentView() override { real_->InvalidateCurrentView(); }
    QzObjectArray* GetSelection() override { return real_->GetSelection(); }
    int IsSelectionLocked() override { return real_->IsSelectionLocked(); }
    void SetSelectionLocked(int locked) override { real_->SetSelectionLocked(locked); }
    void ClearSelection(int force) override { real_->ClearSelection(force); }
    void SelectObject(QzObject* object, int force) override { real_->SelectObject(object, force); }
    void DeselectObject(QzObject* object, int force) override { real_->DeselectObject(object, force); }
    void OpenSetupForObject(QzObject* object) override { real_->OpenSetupForObject(object); }
    void SetRenderMode(int mode) override { real_->SetRenderMode(mode); }
    int IsModifierKeyDown() override { return real_->IsModifierKeyDown(); }
    QzRenderContext* GetToolViewRenderContext() override { return real_->GetToolViewRenderContext(); }
    CUIKSetupLayout* GetSetupLayout() override { return real_->GetSetupLayout(); }
    int invalidations = 0;
    int renders = 0;

protected:
    CUIK3DEditorShortcuts* real_;
};

// The layout editor as the setups see it while the recorder lives: its tool
// calls recorded and its redraws counted; everything else is the real
// editor's.
class RecordingLayout : public CUIKSetupLayout {
public:
    RecordingLayout() : real_(GetSetupLayout()) { SetSetupLayout(this); }
    ~RecordingLayout() override { SetSetupLayout(nullptr); }
    RecordingLayout(const RecordingLayout&) = delete;
    RecordingLayout& operator=(const RecordingLayout&) = delete;
    QzObjectArray* PlayerModeFrames() override { return real_->PlayerModeFrames(); }
    QzObjectArray* PlayerModeCameras() override { return real_->PlayerModeCameras(); }
    QzObjectArray* PlayerModeLights() override { return real_->PlayerModeLights(); }
    QzObjectArray* PlayerModeCurves() override { return real_->PlayerModeCurves(); }
    QzObjectArray* ConeCameras() override { return real_->ConeCameras(); }
    QzObjectArray* InfluenceLights() override { return real_->InfluenceLights(); }
    QzObjectArray* ShownPointCurves() override { return real_->ShownPointCurves(); }
    QzObjectArray* MarkedPoints() override { return real_->MarkedPoints(); }
    QzObjectArray* SelectionHelpers() override { return real_->SelectionHelpers(); }
    QzObjectArray* Selection() override { return real_->Selection(); }
    int AuthoringMode() override { return real_->AuthoringMode(); }
    void InvalidateLayoutViews() override {
        ++redraws;
        real_->InvalidateLayoutViews();
    }
    int SetCurrentTool(int tool, int button, int option) override {
        calls.push_back("SetCurrentTool(" + std::to_string(tool) + ", " + std::to_string(button) + ", " +
                        std::to_string(option) + ")");
        current = tool;
        return 0;
    }
    int EndTool(int tool) override {
        calls.push_back("EndTool(" + std::to_string(tool) + ")");
        if (tool == current) current = 0;
        return 0;
    }
    int CurrentTool() override { return current; }
    const char* ToolName(int tool) override { return real_->ToolName(tool); }
    void ShowToolStatus() override {}
    void ShowSceneCurves(int flag) override { real_->ShowSceneCurves(flag); }
    QZ_ID PointToolCurve() override { return real_->PointToolCurve(); }
    void SetPointToolCurve(QZ_ID curve) override { real_->SetPointToolCurve(curve); }
    int PointReferential() override { return real_->PointReferential(); }
    void SetPointReferential(int r) override { real_->SetPointReferential(r); }
    CUIKView* PointToolView() override { return real_->PointToolView(); }
    void SetPointToolView(CUIKView* view) override { real_->SetPointToolView(view); }
    int IsPickingForSetup() override { return real_->IsPickingForSetup(); }
    CUIKView* PickRequester() override { return real_->PickRequester(); }
    void SetPickForSetup(int flag, CUIKView* requester) override { real_->SetPickForSetup(flag, requester); }
    QzRenderContext* MainRenderContext() override { return real_->MainRenderContext(); }
    int HasCurrentLayoutView() override { return real_->HasCurrentLayoutView(); }
    CUIKList* Annotations() override { return real_->Annotations(); }
    std::vector<std::string> calls;
    int redraws = 0;
    int current = 0;

private:
    CUIKSetupLayout* real_;
};

// An item a setup window lays out: its name and id (found by id alone where
// the name is empty: not its own, or shared), its kind and place; for a
// button, also its window at that place and its five pictures (normal, hot,
// checked, checked and hot, disabled).
struct LaidOutItem {
    const char* name;
    UINT id;
    int kind;
    RECT place;
    std::vector<UINT> pictures;  // buttons only
};
void ExpectLaidOut(CUIKWindow* window, const std::vector<LaidOutItem>& items);

// Notification data for an object id.
inline void* IdData(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

}  // namespace setuptest
