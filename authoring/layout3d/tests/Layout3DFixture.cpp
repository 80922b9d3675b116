/*
 * Builds the world a layout editor test runs in, takes it down again, and reads back the calls the
 * recording driver logged. StartLayout comes first: it starts the engine, publishes the two hosts,
 * then makes the level, the editor and its view, and the window if asked. The scene builders and
 * GiveContext work on what it made, and TearDown undoes it in an order that lets each part outlive
 * its users. The recording functions look the driver up in the folder that StartLayout hands to
 * the engine when recording is asked for.
 */
#include "Layout3DFixture.h"

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzPlugin.h"

#include <unistd.h>

#include <cstdlib>

#include "Qz2/QzRenderContext.h"
#include "mfc/afxgdi.h"
#include "uikit/UIKButton.h"
#include "win/winuser.h"

namespace fs = std::filesystem;

namespace l3dtest {

// The process id in the folder's name keeps test processes running side by side apart. The static
// is set only after both copies succeed, so a copy that throws leaves it empty and the next call
// tries again.
std::string RecordingRenderEngines() {
    static std::string folder;
    if (!folder.empty()) return folder;
    fs::path dir = fs::temp_directory_path() / ("layout3d_rec_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(ZELK_RENDERENGINES_DIR) / "Wy3D_GLR.so", dir / "Wy3D_GLR.so",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(zelktest::BinDir().parent_path() / "tests" / "Fendrel.so", dir / "Fendrel.so",
                  fs::copy_options::overwrite_existing);
    folder = dir.string();
    // The copies go with the process: every test case runs in one of its
    // own, and the temporary folder would fill up with them.
    std::atexit([] {
        // Taking an error code keeps a failed removal from throwing, since an exception leaving an
        // exit handler would end the process. The string was constructed before the handler was
        // registered, so it is still alive here.
        std::error_code ignored;
        fs::remove_all(fs::path(folder), ignored);
    });
    return folder;
}

namespace {

// Installed by StartLayout as the maker of menu button items. Create answers 0 for success; on
// anything else the button is deleted and the caller gets null.
CUIKWrapper* MakeMenuButton(const CUIKString& name, const RECT& rect, COLORREF, CUIKWindow* parent, UINT id) {
    auto* b = new CUIKMenuButton;
    if (b->Create(name, rect, parent, id, 0, 0) != 0) {
        delete b;
        return nullptr;
    }
    return b;
}

}  // namespace

// Takes ownership of the bitmap and keeps only the id for the test to check.
bool FakeHost::SetPreviewBitmap(QZ_ID id, CBitmap* bitmap) {
    previews.push_back(id);
    delete bitmap;
    return true;
}

// The kind is recorded before anything can fail, so a test sees the request even when null comes
// back.
CUIKWindow* FakeHost::CreateToolBox(ToolBox kind, CUIKWindow* parent) {
    toolBoxes.push_back(kind);
    if (ownToolBoxes) return CUIK3DEditorHost::CreateToolBox(kind, parent);
    auto* w = new CUIKWindow;
    if (w->Create("Tool Box", RECT{0, 0, 120, 80}, parent, 0, 0, 0) != 0) {
        w->Release();
        return nullptr;
    }
    return w;
}

// An ASSERT that fails here leaves only this function, not the test that called it. TearDown
// therefore has to cope with a set-up that stopped halfway.
void Layout::StartLayout(const Options& o) {
    qztest::EngineOptions eo;
    eo.shown = true;
    eo.width = 64;
    eo.height = 64;
    if (o.recording) eo.renderEngines = RecordingRenderEngines();
    engine = std::make_unique<qztest::Engine>(eo);
    appHost.app = &app;
    appHost.actions = app.actions;
    SetHost(&appHost);
    ASSERT_TRUE(engine->Started());
    // The file loader reads the interface templates; the ".x" plug-in lets
    // the editor start.
    if (o.plugins) {
        ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
    }
    Set3DEditorHost(&host);
    level = CreateQzLevel("Level");
    ASSERT_NE(level, nullptr);
    QzSetCurrentLevel(level);
    scene = QzGetCurrentScene();
    ASSERT_NE(scene, nullptr);
    // The level and scene are already current here, so the hook can fill them before the editor
    // first sees them.
    if (o.beforeEditor) o.beforeEditor();
    editor = new CUIK3DEditor;
    view = static_cast<CUIK3DLayoutView*>(editor->CreateView("3D Layout"));
    ASSERT_NE(view, nullptr);
    // Without a window, window and app.gdi stay null and top has no handle, which TearDown tests
    // for.
    if (!o.window) return;
    app.gdi = new CUIKGDIManager("GDI Manager");
    ASSERT_EQ(app.gdi->Initialize(), 1);
    ASSERT_TRUE(
        top.CreateEx(0, AfxRegisterWndClass(0), "Test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    app.mainFrame = &top;
    appHost.mainFrame = &top;
    window = new CUIKWindow;
    ASSERT_EQ(window->Create("3D Layout", RECT{0, 0, 600, 400}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    // Has to be in place before the view builds its panel below. It is global to the class, so
    // TearDown sets it back to null.
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_MENUBUTTON, MakeMenuButton);
    // The view builds its own panel, render window and render context.
    view->SetWindowsFrame(window);
    // Gives up the creator's reference; the member stays as a plain pointer for the tests to use.
    window->Release();
    view->Show(1);
}

// Arrays and the editor go while the engine, the hosts and the recorders still exist, because
// releasing the editor may still reach them.
void Layout::TearDown() {
    for (QzObjectArray* a : arrays) DeleteQzObjectArray(a);
    arrays.clear();
    if (editor) editor->Release();
    editor = nullptr;
    recorders.clear();
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_MENUBUTTON, nullptr);
    if (top.GetSafeHwnd()) {
        app.mainFrame = nullptr;
        appHost.mainFrame = nullptr;
        top.DestroyWindow();
        WinPumpMessages();
    }
    if (app.gdi) {
        app.gdi->Release();
        app.gdi = nullptr;
    }
    Set3DEditorHost(nullptr);
    SetHost(nullptr);
    // Stopped as the application stops it: the composition cleared (the
    // managers drop what it gave them, its time lines too), then ended.
    if (engine && engine->Started()) QzClearAll();
    engine.reset();
    // The plug-in records outlive the engine's end, to the library's
    // unload: the next case starts, as a program does, without any.
    QzGetSaveLoadManager()->Reset();
    // Last, because the render context drawn on this window belongs to the engine ended above.
    if (contextWindow) DestroyWindow(contextWindow);
}

// The window is stored before the context is made, so TearDown destroys it even when this returns
// null.
QzRenderContext* Layout::GiveContext(int width, int height, QzCamera* camera) {
    contextWindow = qztest::NewShownWindow(width, height);
    QZRECT rect{0, 0, width, height};
    QzRenderContext* rc = QzGetRenderManager()->CreateRenderContext(rect, contextWindow, "Layout Context");
    if (!rc) return nullptr;
    view->SetRenderContext(rc);
    view->PrepareContext(1);
    if (camera) {
        rc->AddObject(camera);
        rc->AttachViewpointToCamera(camera);
        view->SetCameraId(camera->GetID());
    }
    return rc;
}

// The cube is centred on the origin and h is half its edge: h = 5 spans -5 to 5 on each axis.
QzMesh* Layout::CubeMesh(const char* name, float h, std::uint32_t argb) {
    QzMesh* mesh = CreateQzMesh(name);
    mesh->SetVertexCount(8);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose the sign of x, y and z: vertex 5 (binary 101) is at
        // (h, -h, h).
        WyVector p((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
        mesh->SetVertexPosition(i, &p);
    }
    // Two triangles a side, in the order -z, +z, -y, +y, -x, +x. By the right-hand rule each
    // winding points outward; a swapped pair of indices would turn that triangle inward.
    static const int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    mesh->SetFaceCount(12);
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("Cube Material"));
    m->SetDiffuse(argb);
    // Emissive as well as diffuse, so the colour shows without a light in the scene.
    m->SetEmissive(argb);
    for (int f = 0; f < 12; ++f) {
        mesh->SetFaceVertexIndex(f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
        mesh->SetFaceMaterial(f, m);
    }
    mesh->BuildFaceNormals();
    mesh->BuildNormals();
    return mesh;
}

Qz3dEntity* Layout::Cube(const char* name, float h, WyVector at) {
    Qz3dEntity* e = Add(CreateQz3dEntity(name));
    e->SetCurrentMesh(CubeMesh(name, h));
    e->SetPosition(&at);
    return e;
}

// The fixture owns the recorder. Each one is allocated by itself, so the pointer stays good while
// the vector grows, until TearDown.
uiktest::Recorder* Layout::Listen(std::uint32_t id) {
    recorders.push_back(std::make_unique<uiktest::Recorder>());
    app.center->AddObserver(recorders.back().get(), id);
    return recorders.back().get();
}

// Holds ids, not pointers, and no entry may be null. TearDown deletes the array, so a test must
// not.
QzObjectArray* Layout::ArrayOf(std::initializer_list<QzObject*> objects) {
    QzObjectArray* a = CreateQzObjectArray();
    for (QzObject* o : objects) a->InsertRearNoCheck(o->GetID());
    arrays.push_back(a);
    return a;
}

}  // namespace l3dtest

#include <dlfcn.h>

namespace l3dtest {

namespace {

// RTLD_NOLOAD finds the driver only if the engine has already loaded it; otherwise the result is
// null. The dlclose drops just the reference taken here, so the function is valid only while the
// engine keeps the library loaded.
template <typename F>
F RecorderFn(const char* name) {
    const std::string path = RecordingRenderEngines() + "/Fendrel.so";
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    F f = h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
    if (h) dlclose(h);
    return f;
}

// Reads the numbers between the first opening and the last closing bracket: "glColor4ub(255, 0, 0,
// 255)" gives 255, 0, 0, 255. Empty items are skipped, and text that is no number makes stof
// throw.
std::vector<float> Args(const std::string& line) {
    std::vector<float> out;
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return out;
    std::string body = line.substr(open + 1, close - open - 1);
    size_t start = 0;
    while (start <= body.size()) {
        size_t comma = body.find(',', start);
        std::string item = body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) out.push_back(std::stof(item, nullptr));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace

void ClearRecording() {
    if (auto f = RecorderFn<void (*)()>("FendrelRecorderClear")) f();
}

// Answers -1 when the driver is not loaded, which keeps that apart from a count of 0.
int CountRecordedCalls(const std::string& prefix) {
    auto count = RecorderFn<int (*)()>("FendrelRecorderCallCount");
    auto call = RecorderFn<const char* (*)(int)>("FendrelRecorderCall");
    if (!count || !call) return -1;
    int n = 0;
    for (int i = 0, calls = count(); i < calls; ++i) n += std::string(call(i)).rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

std::vector<LineDraw> TakeLineDraws() {
    std::vector<LineDraw> draws;
    auto count = RecorderFn<int (*)()>("FendrelRecorderCallCount");
    auto call = RecorderFn<const char* (*)(int)>("FendrelRecorderCall");
    if (!count || !call) return draws;
    bool inLines = false;
    // Carried from vertex to vertex and from draw to draw, as OpenGL keeps its current colour;
    // white until a line draw sets one.
    std::uint32_t color = 0xFFFFFFFF;
    std::string depthFunc;
    for (int i = 0, n = count(); i < n; ++i) {
        const std::string line = call(i);
        if (line.rfind("glDepthFunc(", 0) == 0) {
            // Cuts the 12 characters of the name and bracket and the closing bracket:
            // "glDepthFunc(0x0203)" has 19, leaving the 6 of "0x0203".
            depthFunc = line.substr(12, line.size() - 13);
        } else if (line.rfind("glBegin(", 0) == 0) {
            // 0x0001 is GL_LINES. Any other primitive clears the flag, so its colours and vertices
            // are passed over.
            inLines = line == "glBegin(0x0001)";
            if (inLines) {
                draws.emplace_back();
                draws.back().depthFunc = depthFunc;
            }
        } else if (line == "glEnd()") {
            inLines = false;
        } else if (inLines && line.rfind("glColor4ub(", 0) == 0) {
            // Logged as red, green, blue, alpha and packed with alpha on top: 255, 128, 0, 255
            // becomes 0xFFFF8000.
            std::vector<float> a = Args(line);
            if (a.size() == 4)
                color = (static_cast<std::uint32_t>(a[3]) << 24) | (static_cast<std::uint32_t>(a[0]) << 16) |
                        (static_cast<std::uint32_t>(a[1]) << 8) | static_cast<std::uint32_t>(a[2]);
        } else if (inLines && (line.rfind("glVertex3fv(", 0) == 0 || line.rfind("glVertex4fv(", 0) == 0)) {
            std::vector<float> a = Args(line);
            // A three-float vertex keeps the default w of 1.
            std::array<float, 4> v{0, 0, 0, 1};
            for (size_t k = 0; k < a.size() && k < 4; ++k) v[k] = a[k];
            // Character 8 is the digit in "glVertex4fv" or "glVertex3fv".
            draws.back().screen = line[8] == '4';
            draws.back().vertices.push_back(v);
            draws.back().colors.push_back(color);
        }
    }
    ClearRecording();
    return draws;
}

}  // namespace l3dtest
