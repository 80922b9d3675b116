// The preferences window over the running engine: the reference grid page
// moving a real grid entity and the 3D selection, the debug text sprite
// shown and hidden, the render engines the engine found, and the rendering
// page changing what a real render context draws of a cube.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTexture.h"
#include "QzTestEngine.h"
#include "WyVector.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "prefs_fixture.h"
#include "registry/profile.h"
#include "zelktest/PrivateRegistry.h"
#include "zelktest/TestSupport.h"

namespace {

// A cube of half size h at distance 5 in front of the viewpoint, lit only by
// the ambient light in the material's colour.
Qz3dEntity* MakeCube(const char* name, float h, std::uint32_t rgb) {
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("cube material"));
    float r = ((rgb >> 16) & 0xFF) / 255.0f, g = ((rgb >> 8) & 0xFF) / 255.0f, b = (rgb & 0xFF) / 255.0f;
    material->SetDiffuse(0.0f, 0.0f, 0.0f, 1.0f);
    material->SetAmbient(r, g, b);
    QzMesh* mesh = CreateQzMesh("cube mesh");
    mesh->SetVertexCount(24);
    mesh->SetFaceCount(12);
    const WyVector normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int s = 0; s < 6; ++s) {
        const WyVector n = normals[s];
        const WyVector a = n.x != 0 ? WyVector(0, 1, 0) : WyVector(1, 0, 0);
        const WyVector c = CrossProduct(n, a);
        const float k[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (int i = 0; i < 4; ++i) {
            WyVector p = (n + a * k[i][0] + c * k[i][1]) * h;
            mesh->SetVertexPosition(s * 4 + i, &p);
            mesh->SetVertexNormal(s * 4 + i, &n);
        }
        mesh->SetFaceVertexIndex(s * 2, s * 4, s * 4 + 2, s * 4 + 1);
        mesh->SetFaceVertexIndex(s * 2 + 1, s * 4, s * 4 + 3, s * 4 + 2);
        mesh->SetFaceMaterial(s * 2, material);
        mesh->SetFaceMaterial(s * 2 + 1, material);
    }
    mesh->BuildFaceNormals();
    Qz3dEntity* cube = CreateQz3dEntity(name);
    cube->SetCurrentMesh(mesh);
    cube->SetPosition(0.0f, 0.0f, 5.0f);
    return cube;
}

using prefstest::Corners;

class PrefsEngineTest : public prefstest::PrefsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        PrefsTest::SetUp();
    }
    qztest::Engine engine_{[] {
        qztest::EngineOptions o;
        o.shown = true;
        return o;
    }()};
};

}  // namespace

TEST_F(PrefsEngineTest, TheGridPageShowsTheDefaultsAndStoresWhatIsTyped) {
    ASSERT_NE(Open(2), nullptr);
    EXPECT_TRUE(Ticked(111));
    for (UINT id : {109u, 110u, 112u}) EXPECT_FALSE(Ticked(id)) << id;
    const struct {
        UINT id;
        const char* text;
    } shown[] = {{115, "20"}, {117, "20"}, {120, "10"}, {122, "10"}};
    for (const auto& s : shown) EXPECT_EQ(EditText(s.id), CString(s.text)) << s.id;
    struct Case {
        UINT id;
        const char* typed;
        const char* shownAfter;
    };
    const Case cases[] = {{115, "7.9", "7"}, {117, "0", "0"}, {120, "2.5", "2.5"}, {122, "abc", "abc"}};
    for (const Case& c : cases) {
        int builds = editor.meshBuilds;
        Type(c.id, c.typed);
        EXPECT_EQ(EditText(c.id), CString(c.shownAfter)) << c.typed;
        EXPECT_GT(editor.meshBuilds, builds) << c.typed;
    }
    EXPECT_EQ(editor.settings.gridXSections, 7);
    EXPECT_EQ(editor.settings.gridYSections, 0);
    EXPECT_FLOAT_EQ(editor.settings.gridXStep, 2.5f);
    EXPECT_FLOAT_EQ(editor.settings.gridYStep, 0.0f);
    // Kept different on purpose: a step typed as "inf", "nan" or a number
    // past a float's range is stored as 0, as other text that is no number
    // is, where storing it would build the grid's mesh of endless or
    // undefined coordinates.
    for (const char* typed : {"inf", "nan", "1e99", "-1e99"}) {
        Type(120, "2.5");
        Type(120, typed);
        EXPECT_FLOAT_EQ(editor.settings.gridXStep, 0.0f) << typed;
    }

    // Built again from stored values: free transformation is the bit 8 of
    // the orientation, and each slider's range holds its value.
    editor.settings.gridOrientation = 9;
    editor.settings.gridXSections = 50;
    editor.settings.gridYSections = 60;
    editor.settings.gridXStep = 250.0f;
    editor.settings.gridYStep = 300.0f;
    SelectPage(0);
    SelectPage(2);
    EXPECT_TRUE(Ticked(112));
    for (UINT id : {109u, 110u, 111u}) EXPECT_FALSE(Ticked(id)) << id;
    const struct {
        UINT id;
        float pos, minimum, maximum;
    } sliders[] = {{116, 50.0f, 1.0f, 100.0f},
                   {118, 60.0f, 1.0f, 100.0f},
                   {121, 250.0f, 1.0f, 500.0f},
                   {123, 300.0f, 1.0f, 500.0f}};
    for (const auto& sl : sliders) {
        EXPECT_NEAR(Slider(sl.id)->GetPos(), sl.pos, 1.0f) << sl.id;
        float minimum = 0, maximum = 0;
        Slider(sl.id)->GetRange(&minimum, &maximum);
        EXPECT_EQ(minimum, sl.minimum) << sl.id;
        EXPECT_EQ(maximum, sl.maximum) << sl.id;
    }
    // Each line of the page lies where it is drawn.
    const int T = 18;
    const struct {
        UINT id;
        RECT rect;
    } places[] = {
        {109, {153, T + 62, 165, T + 74}},   {110, {223, T + 62, 235, T + 74}},   {111, {293, T + 62, 305, T + 74}},
        {112, {153, T + 82, 165, T + 94}},   {113, {90, T + 100, 290, T + 101}},  {115, {120, T + 131, 190, T + 144}},
        {116, {200, T + 130, 300, T + 150}}, {117, {120, T + 151, 190, T + 164}}, {118, {200, T + 150, 300, T + 170}},
        {120, {120, T + 196, 190, T + 209}}, {121, {200, T + 195, 300, T + 215}}, {122, {120, T + 216, 190, T + 229}},
        {123, {200, T + 215, 300, T + 235}}};
    for (const auto& p : places) {
        CUIKGraphicItem* item = W()->GetGraphicItem(p.id);
        ASSERT_NE(item, nullptr) << p.id;
        EXPECT_EQ(Corners(item->GetRect()), Corners(p.rect)) << p.id;
    }
}

TEST_F(PrefsEngineTest, APlaneTakesTheGridOutOfALockedSelectionAndResetPutsItBack) {
    Qz3dEntity* grid = CreateQz3dEntity("Reference Grid");
    ASSERT_NE(grid, nullptr);
    editor.gridId = grid->GetID();
    editor.selection = {grid};
    editor.locked = 1;
    ASSERT_NE(Open(2), nullptr);
    ClickItem(112);
    EXPECT_EQ(editor.settings.gridOrientation, 8);
    EXPECT_TRUE(Ticked(112));
    EXPECT_FALSE(Ticked(111));
    EXPECT_EQ(editor.GetSelectionCount(), 1);
    ClickItem(110);
    EXPECT_EQ(editor.settings.gridOrientation, 6);
    EXPECT_TRUE(Ticked(110));
    for (UINT id : {109u, 111u, 112u}) EXPECT_FALSE(Ticked(id)) << id;
    EXPECT_EQ(editor.GetSelectionCount(), 0);
    EXPECT_EQ(editor.locked, 0);
    EXPECT_EQ(editor.log.back(), "Place 6");

    // A selection with something else in it stays locked.
    QzObject* other = CreateQz3dEntity("other");
    editor.selection = {grid, other};
    editor.locked = 1;
    ClickItem(109);
    EXPECT_EQ(editor.settings.gridOrientation, 3);
    EXPECT_EQ(editor.GetSelectionCount(), 1);
    EXPECT_EQ(editor.locked, 1);

    grid->SetPosition(4.0f, 5.0f, 6.0f);
    grid->SetScale(2.0f, 3.0f, 4.0f);
    editor.settings.gridColor = 0xFF00FF00u;
    editor.settings.gridXSections = 3;
    editor.settings.gridXStep = 77.0f;
    editor.settings.gridSnap = 1;
    Type(117, "4");
    Type(122, "55");
    int invalidations = editor.invalidations;
    ClickItem(124);
    EXPECT_EQ(editor.builtXSections, 20);  // the mesh is rebuilt with the defaults
    WyVector p, s;
    grid->GetPosition(&p);
    grid->GetScale(&s);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_NEAR(s.x, 1.0f, 1e-5);
    EXPECT_NEAR(s.y, 1.0f, 1e-5);
    EXPECT_NEAR(s.z, 1.0f, 1e-5);
    EXPECT_EQ(editor.settings.gridOrientation, 5);
    EXPECT_EQ(editor.settings.gridColor, 0xFFFFFFFFu);
    EXPECT_EQ(editor.settings.gridXSections, 20);
    EXPECT_EQ(editor.settings.gridYSections, 20);
    EXPECT_FLOAT_EQ(editor.settings.gridXStep, 10.0f);
    EXPECT_FLOAT_EQ(editor.settings.gridYStep, 10.0f);
    EXPECT_EQ(editor.settings.gridSnap, 1);
    EXPECT_TRUE(Ticked(111));
    // The four lines show the defaults, in their boxes and on their sliders.
    const struct {
        UINT edit, slider;
        const char* text;
        float pos;
    } lines[] = {{115, 116, "20", 20.0f}, {117, 118, "20", 20.0f}, {120, 121, "10", 10.0f}, {122, 123, "10", 10.0f}};
    for (const auto& l : lines) {
        EXPECT_EQ(EditText(l.edit), CString(l.text)) << l.edit;
        EXPECT_NEAR(Slider(l.slider)->GetPos(), l.pos, 1.0f) << l.slider;
    }
    EXPECT_EQ(Box(124)->GetCheck(), 0);
    EXPECT_EQ(editor.log.back(), "Place 5");
    EXPECT_GT(editor.invalidations, invalidations);
    Type(115, "9");
    EXPECT_EQ(editor.builtXSections, 9);

    // Cancel puts the grid settings of the opening back, places the grid and
    // builds its mesh again from them.
    ClickItem(kPrefsCancelId);
    WinPumpMessages();
    EXPECT_EQ(editor.settings.gridOrientation, 5);
    EXPECT_EQ(editor.settings.gridColor, 0xFFFFFFFFu);
    EXPECT_EQ(editor.settings.gridXSections, 20);
    EXPECT_EQ(editor.builtXSections, 20);
    EXPECT_EQ(editor.log.back(), "Place 5");
    QzDestroyObject(grid);
    QzDestroyObject(other);
}

TEST_F(PrefsEngineTest, TheDebugBoxShowsAndHidesTheDebugSpriteAndCancelPutsItBack) {
    Qz2dEntity* debug = CreateQz2dEntity("Debug Text");
    ASSERT_NE(debug, nullptr);
    debug->Show(0);
    editor.debug = debug;
    ASSERT_NE(Open(1), nullptr);
    EXPECT_FALSE(Ticked(164));
    int invalidations = editor.invalidations;
    ClickItem(164);
    EXPECT_EQ(debug->IsVisible(), 1);
    EXPECT_TRUE(Ticked(164));
    ClickItem(164);
    EXPECT_EQ(debug->IsVisible(), 0);
    ClickItem(164);
    EXPECT_EQ(debug->IsVisible(), 1);
    // The actions page and the grid page each redraw for the command.
    EXPECT_EQ(editor.invalidations, invalidations + 6);
    Escape();
    EXPECT_EQ(editor.window, nullptr);
    EXPECT_EQ(debug->IsVisible(), 0);
    editor.debug = nullptr;
    QzDestroyObject(debug);
}

TEST_F(PrefsEngineTest, TheRenderEnginesOfTheEngineAreListedByFileName) {
    ASSERT_GE(QzGetRenderEngineCount(), 1);
    WyDllDesc* glr = nullptr;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0)
            glr = QzGetRenderEngineDescription(i);
    ASSERT_NE(glr, nullptr);
    prefs.options.renderEngine = "another engine";
    ASSERT_NE(Open(4), nullptr);
    EXPECT_EQ(Combo(132)->GetCurSel(), -1);
    CUIKString text;
    W()->GetGraphicItemText(133, &text);
    EXPECT_EQ(text, CUIKString(""));
    const int running = QzGetSelectedRenderEngine();
    Choose(132, "wy3d_glr");
    EXPECT_EQ(prefs.options.renderEngine, CString("wy3d_glr"));
    W()->GetGraphicItemText(133, &text);
    EXPECT_EQ(text, CUIKString(glr->Description));
    W()->GetGraphicItemText(134, &text);
    EXPECT_EQ(text, CUIKString(glr->Notice));
    W()->GetGraphicItemText(135, &text);
    EXPECT_EQ(text, CUIKString(glr->EngineName));
    char version[16];
    std::snprintf(version, sizeof version, "%d", static_cast<int>(glr->EngineWord));
    W()->GetGraphicItemText(136, &text);
    EXPECT_EQ(text, CUIKString(version));
    // The running engine keeps the render engine it started with.
    EXPECT_EQ(QzGetSelectedRenderEngine(), running);
}

TEST_F(PrefsEngineTest, TheRenderingPageChangesWhatTheViewsContextDrawsAndEscapePutsItBack) {
    // The view lies beside the window, which is centred on the screen.
    view->MoveWindow(RECT{0, 0, 160, 120});
    HWND target = view->GetWnd()->GetSafeHwnd();
    RECT client;
    ::GetClientRect(target, &client);
    QZRECT rect{client.left, client.top, client.right, client.bottom};
    QzRenderContext* rc = QzGetRenderManager()->CreateRenderContext(rect, target, const_cast<char*>("3D Layout"));
    ASSERT_NE(rc, nullptr);
    rc->SetAmbientLight(0x00FFFFFFu);
    rc->GetBackgroundMaterial()->SetDiffuse(0.0f, 0.0f, 1.0f, 1.0f);
    Qz3dEntity* cube = MakeCube("cube", 1.0f, 0xFFFFFF);
    QzTexture* green = CreateQzTexture(const_cast<char*>("green"));
    ASSERT_NE(green, nullptr);
    green->Create(2, 2, 32, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) green->SetPixel(x, y, 0xFF00FF00u, 0);
    QzMesh* mesh = cube->GetCurrentMesh();
    mesh->GetFaceMaterial(0)->SetTexture(green);
    rc->AddObject(cube);
    editor.context = rc;
    rc->SetGlobalRenderMode(WYSHADETYPE_GOURAUD, 1, 0);

    const int cx = (client.right - client.left) / 2, cy = (client.bottom - client.top) / 2;
    // Points inside the cube's front face, off its edges and diagonal, and
    // the white pixels across the middle row.
    const POINT inside[] = {{cx + 6, cy - 2}, {cx - 2, cy + 6}, {cx + 9, cy + 2}, {cx - 2, cy - 9}};
    int whiteAcross = 0;
    auto frame = [&](const char* keep) {
        EXPECT_EQ(rc->Render(1), QZ_OK);
        uiktest::ClientShot shot(target);
        std::vector<COLORREF> px;
        for (POINT p : inside) px.push_back(shot.At(p.x, p.y));
        whiteAcross = 0;
        for (int x = 0; x < client.right - client.left; ++x) whiteAcross += shot.At(x, cy) == 0xFFFFFFu;
        if (keep) WinSaveWindowImage(target, (zelktest::FramesDir() / keep).string().c_str());
        return px;
    };
    auto mode = [&] {
        WyShadeType shade = WYSHADETYPE_GOURAUD;
        int textured = -1, wireframe = -1;
        rc->GetGlobalRenderMode(&shade, &textured, &wireframe);
        return std::vector<int>{static_cast<int>(shade), textured, wireframe};
    };
    for (COLORREF c : frame(nullptr)) EXPECT_EQ(c, 0x00FF00u) << std::hex << c;

    // Player mode draws untextured, so that putting back the wrong triple shows.
    editor.settings.playerRenderTypeTextured = 0;
    ASSERT_NE(OnPreferencesCommand(), nullptr);
    WinPumpMessages();
    EXPECT_EQ(editor.window->GetCurrentPage(), 0);
    Choose(6, "Wireframe");
    EXPECT_EQ(mode(), (std::vector<int>{0, 1, 0}));
    ClickItem(21);
    EXPECT_EQ(mode(), (std::vector<int>{0, 1, 1}));
    ClickItem(22);
    EXPECT_EQ(mode(), (std::vector<int>{0, 0, 1}));
    // Wireframe: inside the front face the blue background shows; the
    // edges, without the texture, show the cube's white material.
    for (COLORREF c : frame("prefs-wireframe-cube.png")) EXPECT_EQ(c, 0xFF0000u) << std::hex << c;
    EXPECT_GE(whiteAcross, 2);
    // Player mode settings leave the authoring view alone.
    Choose(12, "Flat");
    EXPECT_EQ(mode(), (std::vector<int>{0, 0, 1}));
    // While the composition plays they are the ones the view draws with.
    editor.authoring = 0;
    Choose(12, "Wireframe");
    EXPECT_EQ(mode(), (std::vector<int>{0, 0, 0}));
    editor.authoring = 1;
    ::RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinPumpMessages();
    WinSaveWindowImage(Hwnd(), (zelktest::FramesDir() / "prefs-rendering-page-engine.png").string().c_str());

    Escape();
    EXPECT_EQ(editor.window, nullptr);
    EXPECT_EQ(editor.settings.authorShadeType, 2);
    EXPECT_EQ(editor.settings.playerShadeType, 2);
    EXPECT_EQ(mode(), (std::vector<int>{2, 1, 0}));
    for (COLORREF c : frame("prefs-textured-cube.png")) EXPECT_EQ(c, 0x00FF00u) << std::hex << c;
    editor.context = nullptr;
    QzDestroyObject(cube);
}

namespace {

// The application object's own side of the preferences, over the test's
// editors: engine options, save-mode flag and saving are theCUIKApp's.
class ApplicationSide : public CUIKAppPreferences {
public:
    CUIKPrefs3DEditor* Get3DEditor() override { return editor; }
    CUIKPrefsSchematic* GetSchematicEditor() override { return schematic; }
    prefstest::Fake3DEditor* editor = nullptr;
    prefstest::FakeSchematic* schematic = nullptr;
};

}  // namespace

TEST_F(PrefsEngineTest, OkWritesTheEngineOptionsToTheProfileAndEscapeWritesNothing) {
    zelktest::PrivateRegistry registry;
    theApp.SetRegistryKey(kUIKRegistryKey);
    ApplicationSide side;
    side.editor = &editor;
    side.schematic = schematic;
    CUIKPrefsApp* previous = SetPreferencesApp(&side);
    theCUIKApp.SetSavePreferencesOnExit(0);
    theCUIKApp.SetCompressionLevel(5);
    theCUIKApp.SetCompressedData(0);
    theCUIKApp.SetJpegQuality(10);
    RegistryProfile profile(kUIKAppName);
    profile.SetRegistryKey(kUIKRegistryKey);

    ASSERT_NE(Open(4), nullptr);
    EXPECT_EQ(Combo(161)->GetSelectedString(), CUIKString("5"));
    Choose(161, "7");
    ClickItem(141);
    EXPECT_EQ(theCUIKApp.GetCompressionLevel(), 7);
    EXPECT_EQ(theCUIKApp.IsCompressedData(), 1);
    const std::string before = zelktest::ReadFile(registry.File());
    Escape();
    EXPECT_EQ(editor.window, nullptr);
    EXPECT_EQ(zelktest::ReadFile(registry.File()), before);
    EXPECT_EQ(theCUIKApp.GetCompressionLevel(), 5);
    EXPECT_EQ(theCUIKApp.IsCompressedData(), 0);
    EXPECT_EQ(profile.GetProfileInt("Misc Controls", "Compressed Data Level", -1), -1);

    ASSERT_NE(Open(4), nullptr);
    Choose(161, "7");
    Type(166, "55");
    ClickItem(kPrefsOkId);
    WinPumpMessages();
    EXPECT_EQ(editor.window, nullptr);
    EXPECT_EQ(profile.GetProfileInt("Misc Controls", "Compressed Data Level", -1), 7);
    EXPECT_EQ(profile.GetProfileInt("Misc Controls", "Jpeg Quality", -1), 55);
    EXPECT_EQ(profile.GetProfileInt("Misc Controls", "Compressed Data", -1), 0);
    EXPECT_EQ(profile.GetProfileString("Misc Controls", "Render Engine", "?"),
              std::string(theCUIKApp.GetRenderEngineName()));

    // Saving at exit: OK writes nothing more.
    theCUIKApp.SetSavePreferencesOnExit(1);
    ASSERT_NE(Open(4), nullptr);
    Choose(161, "3");
    ClickItem(kPrefsOkId);
    WinPumpMessages();
    EXPECT_EQ(profile.GetProfileInt("Misc Controls", "Compressed Data Level", -1), 7);
    EXPECT_EQ(theCUIKApp.GetCompressionLevel(), 3);
    SetPreferencesApp(previous);
}
