// Fixtures of the preferences window's tests: the application as the window
// sees it, a 3D layout editor that keeps its settings and records what it is
// asked (or works on a real render context when given one), a schematic
// editor that applies its scroll-bar options to a view on `SchematicPrefsChanged`,
// a colour box that reports as the real one does, and drivers with chosen
// display modes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DRecords.h"
#include "app/PreferencesSetupWindow.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit_windows.h"

namespace prefstest {

// A 3D layout editor: settings, render settings on its render context (or
// kept here without one), and a log of the operations asked of it.
class Fake3DEditor : public CUIKPrefs3DEditor {
public:
    CUIK3DLayoutSettings& Settings() override { return settings; }
    int IsAuthoringMode() override { return authoring; }
    void GetRenderSetting(int which, void* value) override {
        // Runs before the value is taken, so a change it makes to a setting or the context is seen
        // by this same read. Float and Word come through here too and also trigger it.
        if (duringRead) duringRead();
        // The buffer must hold at least four bytes. Clearing it first makes an unknown number, or
        // a context without a background material, read as 0 instead of leaving the caller's old
        // value.
        std::memset(value, 0, 4);
        if (context) {
            switch (which) {
            case 1:
                *static_cast<std::int32_t*>(value) = context->GetFogMode();
                break;
            case 2:
                *static_cast<std::uint32_t*>(value) = context->GetFogColor();
                break;
            case 3:
                *static_cast<float*>(value) = context->GetFogDensity();
                break;
            case 4:
                *static_cast<float*>(value) = context->GetFogStart();
                break;
            case 5:
                *static_cast<float*>(value) = context->GetFogEnd();
                break;
            case 6:
                *static_cast<std::uint32_t*>(value) = context->GetAmbientLight();
                break;
            case 7:
                // The background colour is the diffuse colour of the context's background
                // material, packed to one ARGB word. With no material the value stays 0.
                if (QzMaterial* m = context->GetBackgroundMaterial()) {
                    WyColor c;
                    m->GetDiffuse(&c);
                    *static_cast<std::uint32_t*>(value) = c.ToARGB();
                }
                break;
            default:
                break;
            }
            return;
        }
        // The range check keeps the index within the eight slots; slot 0 is not reachable. Copying
        // the bytes lets floats and colour words share one array without conversion.
        if (which >= 1 && which <= 7) std::memcpy(value, &render[which], 4);
    }
    void SetRenderSetting(int which, const void* value) override {
        // A null value is dropped before the log, so it leaves no trace there.
        if (!value) return;
        // Logged before the number is looked at, so a request with an unknown number still shows.
        // A test that compares the log exactly has to clear it after opening the window or setting
        // values.
        log.push_back("Set " + std::to_string(which));
        if (context) {
            switch (which) {
            case 1:
                context->SetFogMode(static_cast<WYFOG_MODE>(*static_cast<const std::int32_t*>(value)));
                break;
            case 2:
                context->SetFogColor(*static_cast<const std::uint32_t*>(value));
                break;
            case 3:
                context->SetFogDensity(*static_cast<const float*>(value));
                break;
            case 4:
                context->SetFogStart(*static_cast<const float*>(value));
                break;
            case 5:
                context->SetFogEnd(*static_cast<const float*>(value));
                break;
            case 6:
                context->SetAmbientLight(*static_cast<const std::uint32_t*>(value));
                break;
            case 7:
                // Without a background material the colour goes nowhere, though the log still
                // shows the request.
                if (QzMaterial* m = context->GetBackgroundMaterial())
                    m->SetDiffuse(static_cast<unsigned long>(*static_cast<const std::uint32_t*>(value)));
                break;
            default:
                break;
            }
            return;
        }
        // Same bounds as in GetRenderSetting. The four bytes go in as they are, so a float comes
        // back out with its exact bits.
        if (which >= 1 && which <= 7) std::memcpy(&render[which], value, 4);
    }
    void InvalidateLayoutViews() override { ++invalidations; }
    void PlaceReferenceGrid() override { log.push_back("Place " + std::to_string(settings.gridOrientation)); }
    void BuildReferenceGridMesh() override {
        ++meshBuilds;
        // Copies the setting at the moment of building. If the setting changes later without a
        // rebuild, the two differ, which shows that the mesh is out of date.
        builtXSections = settings.gridXSections;
    }
    void ShowSceneCurves(int flag) override { log.push_back("Curves " + std::to_string(flag)); }
    Qz2dEntity* GetDebugEntity() override { return debug; }
    QZ_ID GetGridObjectID() override { return gridId; }
    QzRenderContext* GetMainViewRenderContext() override { return context; }
    // The main view's context doubles as the one layout view, so there is either one context or
    // none, and index 0 is the valid one.
    int GetLayoutViewContextCount() override { return context ? 1 : 0; }
    QzRenderContext* GetLayoutViewContext(int i) override { return i == 0 ? context : nullptr; }
    void RemoveFromSelection(QzObject* object, int force) override {
        // Written whether or not the removal succeeds, so the log shows the request and
        // `selection` shows the outcome.
        log.push_back(std::string("Unselect ") + (object ? "grid" : "null") + " " + std::to_string(force));
        // A locked selection gives the object up only when `force` is non-zero. An object listed
        // twice loses both entries, and one that is not listed changes nothing.
        if (force || !locked) selection.erase(std::remove(selection.begin(), selection.end(), object), selection.end());
    }
    int IsSelectionLocked() override { return locked; }
    int GetSelectionCount() override { return static_cast<int>(selection.size()); }
    void SetSelectionLocked(int l) override { locked = l; }
    PreferencesSetupWindow* GetPreferencesWindow() override { return window; }
    void SetPreferencesWindow(PreferencesSetupWindow* w) override { window = w; }
    CUIKWindow* GetMainViewWindow() override { return viewWindow; }
    CUIKMessageHook* GetMainView() override { return view; }

    // The float and colour values kept without a render context.
    float Float(int which) {
        // Goes through GetRenderSetting, so the answer comes from the render context when one is
        // set. It makes sense for the float settings 3, 4 and 5; the others would be read as raw
        // bits.
        float f = 0;
        GetRenderSetting(which, &f);
        return f;
    }
    std::uint32_t Word(int which) {
        std::uint32_t w = 0;
        GetRenderSetting(which, &w);
        return w;
    }

    CUIK3DLayoutSettings settings;
    // Something that happens while the window reads a render setting.
    std::function<void()> duringRead;
    // Indexed by setting number. Fog starts at zero throughout, while ambient light (6) and
    // background (7) start with colours, so a page built on an untouched editor has something to
    // show.
    std::uint32_t render[8] = {0, 0, 0, 0, 0, 0, 0x0F0F0F, 0xFF808080u};
    // Not owned. While it is null, the settings live in `render`; once it is set, reads and writes
    // bypass that array, and values stored there are not carried over.
    QzRenderContext* context = nullptr;
    int authoring = 1;
    int invalidations = 0;
    int meshBuilds = 0;
    int builtXSections = 0;  // what the last mesh was built with
    std::vector<std::string> log;
    Qz2dEntity* debug = nullptr;
    QZ_ID gridId = 0;
    // The objects are not owned; removal takes out the pointer and leaves the object alone.
    std::vector<QzObject*> selection;
    int locked = 0;
    PreferencesSetupWindow* window = nullptr;
    CUIKWindow* viewWindow = nullptr;
    CUIKMessageHook* view = nullptr;
};

// The schematic editor: its options, and a view whose horizontal scroll bar
// follows "Horizontal Scrollbar" whenever `SchematicPrefsChanged` comes.
class FakeSchematic : public CUIKPrefsSchematic, public CUIKNotificationReceiver {
public:
    FakeSchematic() {
        // Registration needs a running application with a notification centre. Create the
        // schematic after the application is up, or it hears nothing and `heard` stays 0.
        if (CUIKNotificationCenter* c = GetUIKApp() ? GetUIKApp()->GetNotificationCenter() : nullptr)
            c->AddObserver(this, 39);
    }
    CUIKSchematicOptions& Options() override { return options; }
    int ReceiveNotification(CUIKNotification* n) override {
        if (n->GetNotificationID() == 39) {
            ++heard;
            sender = n->GetSender();
            // The option is read when the notification arrives, so the sender must store the new
            // value first. Announcing before storing would leave the view on the old value.
            viewHasHorizontalBar = options.horizontalScrollbar != 0;
        }
        return 0;
    }
    CUIKSchematicOptions options;
    int heard = 0;
    // Kept for comparing with the expected sender; it is not owned and may outlive the object it
    // points to.
    CUIKObject* sender = nullptr;
    bool viewHasHorizontalBar = true;
};

// The colour box: a panel over the window that reports its colour, its OK
// and its cancel to its parent, and destroys itself after either.
class FakeColorBox : public CUIKDialogWindow, public CUIKPrefsColorBox {
public:
    explicit FakeColorBox(CUIKWindow* parent, int* alive) : parent_(parent), alive_(alive) {
        // The box is created as a child of the window it reports to. `alive` is decremented by the
        // destructor, so the counter must outlive the box.
        Create("Color Box", RECT{0, 0, 200, 150}, parent, 18, 0, 0xFFFFFF, 0xFFFFFF);
        ++*alive_;
    }
    ~FakeColorBox() override { --*alive_; }
    void SetOriginalColor(float r, float g, float b) override { original[0] = r, original[1] = g, original[2] = b; }
    void SetColor(float r, float g, float b) override { color[0] = r, color[1] = g, color[2] = b; }
    void GetColor(float* r, float* g, float* b) override { *r = color[0], *g = color[1], *b = color[2]; }
    void Show() override {
        CUIKWindow::Show();
        ++shows;
    }
    void ClearMessageHook() override { SetMessageHook(nullptr); }
    void Destroy() override {
        // Drops the references until none is left, whoever took them. The object must not be
        // touched after the loop.
        while (Release() > 0) {}
    }
    // What the user does in the box.
    void Pick(float r, float g, float b) {
        // The colour is stored before the report, because the parent can call GetColor while the
        // report is still being handled.
        SetColor(r, g, b);
        Report(0);
    }
    void Ok() {
        // Report 1 goes out while the box still exists; closing first would leave the parent
        // answering for a box that is on its way out.
        Report(1);
        Close();
    }
    void Cancel() {
        // The first colour goes back in and is reported as an ordinary change, so the parent
        // restores it the way it takes a pick. Report 2 then ends the session. Swapping the two
        // reports would announce the end before the colour is restored.
        SetColor(original[0], original[1], original[2]);
        Report(0);
        Report(2);
        Close();
    }
    float original[3] = {};
    float color[3] = {};
    int shows = 0;

private:
    // SendMessage returns after the parent has handled the report, so a test can check the result
    // on its next line. The numbers are 0 for a colour, 1 for OK and 2 for cancel.
    void Report(WPARAM what) { parent_->GetWnd()->SendMessage(CUIKWM_VALIDATE, what, 0); }
    CUIKWindow* parent_;
    int* alive_;
};

// A driver description with chosen modes (the records live with the app).
struct FakeDriver {
    // `desc.Modes` points into `modes`, so adding or removing modes later would leave the pointer
    // and the count stale. AddDriver fills both together.
    WyDriverDesc desc{};
    std::vector<WyDisplayMode> modes;
};

// Takes the place of the preferences application for its lifetime and puts the former one back at
// the end. Nested instances must therefore go in the reverse order of their creation.
class FakePrefsApp : public CUIKPrefsApp {
public:
    FakePrefsApp() { previous_ = SetPreferencesApp(this); }
    ~FakePrefsApp() override { SetPreferencesApp(previous_); }
    CUIKPrefs3DEditor* Get3DEditor() override { return editor; }
    CUIKPrefsSchematic* GetSchematicEditor() override { return schematic; }
    void GetEngineOptions(CUIKEngineOptions* o) override { *o = options; }
    void SetEngineOptions(const CUIKEngineOptions& o) override { options = o; }
    int GetSaveMode() override { return saveMode; }
    void SetSaveMode(int m) override { saveMode = m; }
    void SavePreferences() override { ++saves; }
    CUIKPrefsColorBox* CreateColorBox(CUIKWindow* parent) override {
        ++boxesMade;
        // The application does not own the box, which destroys itself. `lastBox` is not reset when
        // that happens, so check `boxesAlive` before using it.
        lastBox = new FakeColorBox(parent, &boxesAlive);
        return lastBox;
    }
    int GetRenderDriverCount() override {
        // An empty list hands the question to the base class, so a test that adds no driver sees
        // the base's drivers. The description lookup below follows the same rule, keeping count
        // and records in step.
        return drivers.empty() ? CUIKPrefsApp::GetRenderDriverCount() : static_cast<int>(drivers.size());
    }
    WyDriverDesc* GetRenderDriverDescription(int i) override {
        if (drivers.empty()) return CUIKPrefsApp::GetRenderDriverDescription(i);
        // An index outside the list gives null, so stale stored indexes can be tried without
        // reading past the end.
        return i >= 0 && i < static_cast<int>(drivers.size()) ? &drivers[static_cast<size_t>(i)]->desc : nullptr;
    }
    int GetRenderEngineCount() override {
        return engines.empty() ? CUIKPrefsApp::GetRenderEngineCount() : static_cast<int>(engines.size());
    }
    WyDllDesc* GetRenderEngineDescription(int i) override {
        if (engines.empty()) return CUIKPrefsApp::GetRenderEngineDescription(i);
        return i >= 0 && i < static_cast<int>(engines.size()) ? engines[static_cast<size_t>(i)].get() : nullptr;
    }
    // A render engine's description record with its four texts and version.
    void AddEngine(const char* title, const char* description, const char* author, const char* summary,
                   std::uint32_t version) {
        auto d = std::make_unique<WyDllDesc>();
        // The record is cleared whole, so the fields not filled here read as zero. The texts below
        // are cut to their field's size and stay terminated.
        std::memset(d.get(), 0, sizeof *d);
        std::snprintf(d->FileTitle, sizeof d->FileTitle, "%s", title);
        std::snprintf(d->Description, sizeof d->Description, "%s", description);
        std::snprintf(d->Notice, sizeof d->Notice, "%s", author);
        std::snprintf(d->EngineName, sizeof d->EngineName, "%s", summary);
        d->EngineWord = version;
        engines.push_back(std::move(d));
    }
    // A driver of that name with those modes (width, height, depth, Hz).
    void AddDriver(const char* name, bool windowed, std::vector<WyDisplayMode> modes) {
        auto d = std::make_unique<FakeDriver>();
        std::snprintf(d->desc.Description, sizeof d->desc.Description, "%s", name);
        std::snprintf(d->desc.Name, sizeof d->desc.Name, "%s", name);
        // The modes move into the driver before their address and count are taken. Both must come
        // from the member, since the parameter is left empty or unspecified after the move.
        d->modes = std::move(modes);
        d->desc.ModeCount = static_cast<std::int32_t>(d->modes.size());
        d->desc.Modes = d->modes.data();
        // This flag marks a driver that can draw in a window; the mode list of such a driver
        // starts with the "ZELK Windowed" entry.
        d->desc.Caps[1] = windowed ? 1 : 0;
        drivers.push_back(std::move(d));
    }

    Fake3DEditor* editor = nullptr;
    FakeSchematic* schematic = nullptr;
    CUIKEngineOptions options;
    int saveMode = 0;
    int saves = 0;
    int boxesMade = 0;
    int boxesAlive = 0;
    FakeColorBox* lastBox = nullptr;
    // Held by pointer so that descriptions already handed out keep their addresses when another
    // driver is added. Clearing the list ends them, so close the window first.
    std::vector<std::unique_ptr<FakeDriver>> drivers;
    std::vector<std::unique_ptr<WyDllDesc>> engines;

private:
    CUIKPrefsApp* previous_ = nullptr;
};

}  // namespace prefstest
