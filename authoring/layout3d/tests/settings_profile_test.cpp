// The "3D Layout" section of the profile: defaults from a fresh profile,
// every key written and read back, the "%g" float texts, the vector texts
// of the grid's orientation, the driver and display-mode rules, the old
// notification key, and the render settings of the views' contexts.
#include <cstdio>
#include <cstring>

#include "Layout3DFixture.h"
#include "mfc/afxwnd.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DRecords.h"
#include "uikit/UIKButton.h"
#include "registry/profile.h"
#include "registry/registry.h"
#include "zelktest/PrivateRegistry.h"

using l3dtest::Layout;

namespace {

constexpr const char* kSection = "3D Layout";

// Runs a layout on a registry of its own, so that a test starts from an empty section and can't
// touch the user's settings. The tests change the profile through `profile` and the editor through
// its members, then check that loading and saving carry values between the two.
class Settings : public Layout {
protected:
    void SetUp() override {
        // The private registry has to be in place before the layout starts; settings read or
        // written earlier would go to the real one.
        registry = std::make_unique<zelktest::PrivateRegistry>();
        profile.SetRegistryKey("Quendral");
        StartLayout();
        host.writeThrough = true;
    }
    void TearDown() override {
        // The layout goes down first, while the private registry still stands, so anything it
        // stores on closing stays out of the real one.
        Layout::TearDown();
        registry.reset();
    }
    std::string Text(const char* key) { return profile.GetProfileString(kSection, key, "<none>"); }
    // A missing key gives -12345, a number none of the tests store. Comparing with it is how they
    // check that a key was not written or has been erased.
    int Int(const char* key) { return static_cast<int>(profile.GetProfileInt(kSection, key, -12345)); }
    // The number of values the section holds.
    int KeyCount() {
        // Counts by asking for value 0, 1, 2 and so on until the registry refuses; the index
        // refused is the count. A section that doesn't exist counts as 0.
        HKEY k = nullptr;
        const std::string path = "Software\\Quendral\\Zelk 1.0\\3D Layout";
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
        int n = 0;
        for (;; ++n) {
            char name[256];
            // Set anew in each round, because the call replaces the buffer size with the length of
            // the name it found. A leftover small size would make the next longer name fail and
            // end the count early.
            DWORD size = sizeof name;
            if (RegEnumValueA(k, static_cast<DWORD>(n), name, &size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
        }
        RegCloseKey(k);
        return n;
    }
    std::unique_ptr<zelktest::PrivateRegistry> registry;
    RegistryProfile profile{"Zelk 1.0"};
};

TEST_F(Settings, AFreshProfileGivesTheDefaults) {
    // Start from other values: loading must replace each one.
    CUIK3DLayoutSettings& s = editor->m_settings;
    s.cameraZoomStep = 99;
    s.gridXSections = 3;
    s.autoShowSetup = 0;
    // Strict selection and the grid switch live in the editor itself, not in its settings record,
    // but are loaded and saved in the same section.
    editor->m_strictSelection = 1;
    EXPECT_EQ(editor->LoadSettings(), 1);
    EXPECT_EQ(s.authorRenderTypeIndex, 2);
    EXPECT_EQ(s.authorShadeType, 2);
    EXPECT_EQ(s.autoShowSetup, 1);
    EXPECT_EQ(s.gridXSections, 20);
    EXPECT_EQ(s.gridOrientation, 5);
    EXPECT_EQ(s.gridColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(s.cameraZoomStep, 10.0f);
    EXPECT_FLOAT_EQ(s.cameraOrthographicZoomStep, 0.1f);
    EXPECT_FLOAT_EQ(s.cameraPlaneDistanceOrtho, 1000.0f);
    EXPECT_FLOAT_EQ(s.worldSize.Min.x, -1e6f);
    EXPECT_FLOAT_EQ(s.worldSize.Max.z, 1e6f);
    EXPECT_EQ(editor->m_strictSelection, 0);
    EXPECT_EQ(editor->m_showGridAuthor, 1);
    EXPECT_EQ(s.authorRealTimeNotifications, 0);
    // No driver is called "Primary Display Driver": driver 0, its name kept.
    WyDriverDesc* driver = QzGetRenderDriverDescription(0);
    // The lines below read through the pointer, so the test stops here when there is no driver.
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(s.playerDriverIndex, 0);
    EXPECT_EQ(Text("Player FullScren Driver"), driver->Description);
    bool offered = false;
    // Looks for 640 x 480 at 16 bits, the mode a fresh profile asks for. What loading should do
    // depends on the machine's driver, so the test takes one of two branches: with the mode
    // offered an index is found and the profile is left alone, without it the index is -1 and the
    // three mode keys are written as -1.
    for (int i = 0; driver->Modes && i < driver->ModeCount; ++i)
        offered |=
            driver->Modes[i].Width == 640 && driver->Modes[i].Height == 480 && driver->Modes[i].BitsPerPixel == 16;
    if (offered) {
        EXPECT_GE(s.playerRenderModeIndex, 0);
        EXPECT_EQ(Int("Player Render Mode XSize"), -12345) << "nothing written back";
    } else {
        EXPECT_EQ(s.playerRenderModeIndex, -1);
        for (const char* key : {"Player Render Mode XSize", "Player Render Mode YSize", "Player Render Mode BPP"})
            EXPECT_EQ(Int(key), -1) << key;
    }
    // The render settings went to the view's render context.
    float f = 0;
    // Render settings are reached by number and pass through an untyped pointer, so the variable
    // must have the type that belongs to the number: 3, 4 and 5 are floats here, 1, 2, 6 and 7 are
    // 32-bit words.
    editor->GetRenderSetting(5, &f);
    EXPECT_FLOAT_EQ(f, 100.0f);
    std::uint32_t argb = 0;
    editor->GetRenderSetting(7, &argb);
    EXPECT_EQ(argb, 0xFF808080u);
    editor->GetRenderSetting(6, &argb);
    // Only the three colour bytes are compared; the top byte is masked off.
    EXPECT_EQ(argb & 0xFFFFFF, 0x0F0F0Fu);
    // Saved straight back, a key no view shows keeps its default too.
    ASSERT_EQ(editor->SaveSettings(), 1);
    EXPECT_EQ(Int("Show Descriptions"), 1);
    // Every switch and count of the section at its default.
    const struct {
        const char* key;
        int value;
    } defaults[] = {{"Author Render Type Index", 2},
                    {"Author Render Type Wireframe", 0},
                    {"Author Render Type Textured", 1},
                    {"Show Frames Author Mode", 1},
                    {"Show Curves Author Mode", 1},
                    {"Show WorldAxis Author Mode", 1},
                    {"Show Lights Author Mode", 1},
                    {"Show Cameras Author Mode", 1},
                    {"Show ObjectAxis Author Mode", 1},
                    {"Show Grid Author Mode", 1},
                    {"Show Selection In Player Mode", 1},
                    {"Auto Show Camera Cone", 1},
                    {"Auto Show Light Cone", 1},
                    {"Auto Show Entities In Player Mode", 0},
                    {"Auto Show Setup", 1},
                    {"Update Cursor In Player Mode", 1},
                    {"Player Render Type Index", 2},
                    {"Player Render Type Wireframe", 0},
                    {"Player Render Type Textured", 1},
                    {"Player Auto FullScreen", 0},
                    {"Show Frames Player Mode", 0},
                    {"Show Curves Player Mode", 0},
                    {"Show Lights Player Mode", 0},
                    {"Show Cameras Player Mode", 0},
                    {"Fog Mode", 0},
                    {"Strict Selection", 0},
                    {"Free Camera Orbit Type", 0},
                    {"Orbit Selection Type", 0},
                    {"Constant Frame", 0},
                    {"Constant Camera", 0},
                    {"Constant Light", 0},
                    {"Constant Curve Point", 0},
                    {"Debug Sprite", 0},
                    {"Grid Orientation", 5},
                    {"Grid Snap", 0},
                    {"Grid XSections", 20},
                    {"Grid YSections", 20},
                    {"Author RealTime Notifications", 0},
                    {"Player RealTime Notifications", 0}};
    // The section was just saved from the loaded defaults, so a wrong number here can come from
    // the load or from the save. The key is printed to tell the rows apart.
    for (const auto& d : defaults) EXPECT_EQ(Int(d.key), d.value) << d.key;
}

TEST_F(Settings, EveryKeyIsWrittenAndReadBack) {
    CUIK3DLayoutSettings& s = editor->m_settings;
    // The values differ from the defaults for the most part, so that a key which is skipped or
    // swapped with its neighbour shows up.
    s.authorRenderTypeIndex = s.authorShadeType = 1;
    s.showFramesAuthorMode = 0;
    s.showLightsAuthorMode = 0;
    s.updateCursorInPlayerMode = 0;
    s.playerAutoFullScreen = 1;
    s.showCamerasPlayerMode = 1;
    s.cameraOrthographicZoomStep = 0.1f;
    s.cameraPlaneDistanceOrtho = 1000.0f;
    s.freeCameraOrbitType = 2;
    s.freeCameraOrbitValue = 12.5f;
    s.curvePointZoomPercentage = 33.25f;
    s.constantLight = 1;
    s.gridOrientation = 3;
    s.gridColor = 0xFF00FF00;
    s.gridXSections = 7;
    s.gridYStep = 2.5f;
    s.authorRealTimeNotifications = 1;
    s.playerRealTimeNotifications = 4;
    s.worldSize.Max.x = 1e6f;
    s.worldSize.Min.y = -250.0f;
    editor->m_strictSelection = 1;
    editor->m_showGridAuthor = 0;
    const float fogEnd = 250.0f;
    const int fogColour = static_cast<int>(0xFF102030u);
    editor->SetRenderSetting(5, &fogEnd);
    editor->SetRenderSetting(2, &fogColour);
    // Places the grid for orientation 3 before the save, since the orientation texts checked below
    // are the axes of the grid and not just the number in the settings.
    editor->PlaceReferenceGrid();

    ASSERT_EQ(editor->SaveSettings(), 1);
    // A key added to the section or dropped from it changes this number, and so do two settings
    // that end up under one name. Adjust it together with the keys.
    EXPECT_EQ(KeyCount(), 77);
    struct Stored {
        const char* key;
        const char* text;
    };
    // "%g" keeps six significant digits and drops trailing zeros: 0.1f comes out as "0.1" without
    // its rounding error, 1000 stays plain, and 1e6 has one digit too many and turns into "1e+06".
    const Stored texts[] = {{"Camera Orthographic Zoom Step", "0.1"},
                            {"Camera Plane Distance Ortho", "1000"},
                            {"World Size Max X", "1e+06"},
                            {"World Size Min Y", "-250"},
                            {"Curve Point Zoom Percentage", "33.25"},
                            {"Fog End", "250"}};
    for (const Stored& t : texts) EXPECT_EQ(Text(t.key), t.text) << t.key;
    // The grid's axes, as the engine keeps them (to float precision).
    const struct {
        const char* key;
        WyVector v;
    } axes[] = {{"Grid Orientation Dir", WyVector(0, 1, 0)},
                {"Grid Orientation Up", WyVector(0, 0, 1)},
                {"Grid Orientation Right", WyVector(1, 0, 0)}};
    for (const auto& a : axes) {
        const std::string t = Text(a.key);
        float x = 9, y = 9, z = 9;
        // The three numbers are parted by bars. Requiring 3 conversions makes sure that none of
        // the starting 9s is compared below.
        ASSERT_EQ(std::sscanf(t.c_str(), "%f|%f|%f", &x, &y, &z), 3) << t;
        EXPECT_NEAR(x, a.v.x, 1e-5) << a.key;
        EXPECT_NEAR(y, a.v.y, 1e-5) << a.key;
        EXPECT_NEAR(z, a.v.z, 1e-5) << a.key;
    }
    // Colours are stored as signed integers. 0xFF00FF00 has its top bit set and reads back as
    // -16711936, hence the cast on the expected side.
    EXPECT_EQ(Int("Grid Color"), static_cast<int>(0xFF00FF00u));
    EXPECT_EQ(Int("Fog Color"), fogColour);
    EXPECT_EQ(Int("Strict Selection"), 1);
    // Each helper switch under its own key: neighbours set apart.
    const struct {
        const char* key;
        int value;
    } flags[] = {
        {"Show Frames Author Mode", 0},  {"Show Curves Author Mode", 1},      {"Show WorldAxis Author Mode", 1},
        {"Show Lights Author Mode", 0},  {"Show Cameras Author Mode", 1},     {"Show ObjectAxis Author Mode", 1},
        {"Show Frames Player Mode", 0},  {"Show Curves Player Mode", 0},      {"Show Lights Player Mode", 0},
        {"Show Cameras Player Mode", 1}, {"Update Cursor In Player Mode", 0}, {"Player Auto FullScreen", 1}};
    for (const auto& f : flags) EXPECT_EQ(Int(f.key), f.value) << f.key;

    // A copy, not a reference: `s` is the editor's own record, which the reset below overwrites.
    const CUIK3DLayoutSettings saved = s;
    // Without the reset the load could do nothing and still pass, as the values would simply still
    // be there. The 20 shows that the 7 sections set above are really gone.
    editor->ResetSettings();
    EXPECT_EQ(s.gridXSections, 20);
    EXPECT_EQ(editor->m_strictSelection, 0);
    editor->LoadSettings();
    // Compares the whole record as 32-bit words, so fields this test never names are covered too.
    // Floats must match bit for bit, which holds only for values that survive six digits of text,
    // such as 12.5 or 33.25. On a failure, four times the word's index is the field's byte offset.
    const auto* now = reinterpret_cast<const std::uint32_t*>(&s);
    const auto* then = reinterpret_cast<const std::uint32_t*>(&saved);
    for (size_t i = 0; i < sizeof s / 4; ++i) EXPECT_EQ(now[i], then[i]) << "setting word " << i;
    EXPECT_EQ(editor->m_strictSelection, 1);
    EXPECT_EQ(editor->m_showGridAuthor, 0);
    // Loading also has to bring the view's grid button in line with the switch it read.
    EXPECT_EQ(view->GetButton(kLayoutGridButton)->GetCheck(), 0);
    float f = 0;
    editor->GetRenderSetting(5, &f);
    EXPECT_FLOAT_EQ(f, 250.0f);
}

TEST_F(Settings, VectorTextsSetTheGridsOrientation) {
    profile.WriteProfileString(kSection, "Grid Orientation Dir", "1|0|0");
    profile.WriteProfileString(kSection, "Grid Orientation Up", "0|0|1");
    profile.WriteProfileString(kSection, "Grid Orientation Right", "0|1|0");
    // With orientation 8 the grid takes its axes from the three vector texts and can be picked, as
    // the checks below expect.
    profile.WriteProfileInt(kSection, "Grid Orientation", 8);
    editor->LoadSettings();
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    WyVector d, u, r;
    grid->GetOrientation(&d, &u, &r);
    EXPECT_NEAR(d.x, 1, 1e-5);
    EXPECT_NEAR(u.z, 1, 1e-5);
    EXPECT_NEAR(r.y, 1, 1e-5);
    EXPECT_EQ(grid->IsPickable(), 1) << "free transformation";
}

// Once the program has set its registry key the settings go through its
// own profile, which is the same section.
TEST_F(Settings, TheProgramsProfileCarriesTheSettings) {
    // The test needs to start without a program object, so that the one made below is the one the
    // editor finds.
    ASSERT_EQ(AfxGetApp(), nullptr);
    {
        // Constructing the object makes it the current program. The inner block ends its life
        // before the last check, which reads through the fixture's profile again.
        CWinApp program("Zelk 1.0");
        program.SetRegistryKey("Quendral");
        // Written through the fixture's profile and loaded through the program's; the 4.5 below
        // goes the other way. Both directions work only if the two name the same section.
        profile.WriteProfileString(kSection, "Grid XStep", "2.5");
        profile.WriteProfileInt(kSection, "Grid XSections", 7);
        editor->LoadSettings();
        EXPECT_FLOAT_EQ(editor->m_settings.gridXStep, 2.5f);
        EXPECT_EQ(editor->m_settings.gridXSections, 7);
        editor->m_settings.gridYStep = 4.5f;
        ASSERT_EQ(editor->SaveSettings(), 1);
    }
    EXPECT_EQ(Text("Grid YStep"), "4.5");
}

TEST_F(Settings, TheOldNotificationKeyIsTakenOverAndErased) {
    // Both keys are present and disagree, which shows that the old one wins: the load gives 1
    // although the new key says 0. The save then puts the 1 under the new key.
    profile.WriteProfileInt(kSection, "RealTime Notifications", 1);
    profile.WriteProfileInt(kSection, "Author RealTime Notifications", 0);
    editor->LoadSettings();
    EXPECT_EQ(editor->m_settings.authorRealTimeNotifications, 1);
    EXPECT_EQ(Int("RealTime Notifications"), -12345) << "the old value is gone";
    editor->SaveSettings();
    EXPECT_EQ(Int("Author RealTime Notifications"), 1);
    // Without the old key the new one is read.
    profile.WriteProfileInt(kSection, "Author RealTime Notifications", 0);
    editor->LoadSettings();
    EXPECT_EQ(editor->m_settings.authorRealTimeNotifications, 0);
}

TEST_F(Settings, DisplayModeRules) {
    struct Case {
        int x, y, bpp;
        bool writesBack;
    };
    // All three requests end without a mode. The 8-bit mode and the negative width leave the
    // profile as it was; only the well-formed request that matches no mode, 12345 x 777 at 32
    // bits, has its keys replaced by -1.
    const Case cases[] = {{640, 480, 8, false}, {-1, 480, 16, false}, {12345, 777, 32, true}};
    for (const Case& c : cases) {
        profile.WriteProfileInt(kSection, "Player Render Mode XSize", c.x);
        profile.WriteProfileInt(kSection, "Player Render Mode YSize", c.y);
        profile.WriteProfileInt(kSection, "Player Render Mode BPP", c.bpp);
        editor->LoadSettings();
        EXPECT_EQ(editor->m_settings.playerRenderModeIndex, -1) << c.x;
        EXPECT_EQ(Int("Player Render Mode XSize"), c.writesBack ? -1 : c.x) << c.x;
        EXPECT_EQ(Int("Player Render Mode BPP"), c.writesBack ? -1 : c.bpp) << c.x;
    }
}

// Resetting gives back the defaults without reading the profile: the tools'
// axes and referentials, no full-screen mode, the world box and the render
// settings of the views' contexts.
TEST_F(Settings, ResetGivesBackTheDefaults) {
    // 7 sets all three low bits and equals none of the defaults 5, 2 and 3, so a mask that the
    // reset forgets is noticed.
    editor->m_toolAxisMask[kToolMove] = editor->m_toolAxisMask[kToolRotate] = 7;
    editor->m_toolAxisMask[kToolScale] = editor->m_toolAxisMask[kToolEditPoints] = 7;
    editor->m_toolReference[kToolMove] = editor->m_toolReference[kToolEditPoints] = 2;
    editor->m_settings.playerDriverIndex = 3;
    editor->m_settings.playerRenderModeIndex = 4;
    editor->m_settings.worldSize.Min = WyVector(-1, -2, -3);
    editor->m_settings.worldSize.Max = WyVector(1, 2, 3);
    const std::uint32_t dark = 0xFF010203u;
    // One word goes to all seven settings, floats included. Read as a float, 0xFF010203 is about
    // -1.7e38, far from any default, so each setting has something to be reset from.
    for (int which = 1; which <= 7; ++which) editor->SetRenderSetting(which, &dark);
    ASSERT_EQ(editor->ResetSettings(), 1);
    EXPECT_EQ(editor->m_toolAxisMask[kToolMove], 5);
    EXPECT_EQ(editor->m_toolAxisMask[kToolRotate], 2);
    EXPECT_EQ(editor->m_toolAxisMask[kToolScale], 3);
    EXPECT_EQ(editor->m_toolAxisMask[kToolEditPoints], 5);
    EXPECT_EQ(editor->m_toolReference[kToolMove], 1);
    EXPECT_EQ(editor->m_toolReference[kToolEditPoints], 1);
    EXPECT_EQ(editor->m_settings.playerDriverIndex, 0);
    EXPECT_EQ(editor->m_settings.playerRenderModeIndex, -1);
    const WyVector low = editor->m_settings.worldSize.Min, high = editor->m_settings.worldSize.Max;
    // Exact comparison is fine here: the reset sets the numbers directly, with no trip through
    // text.
    for (float v : {low.x, low.y, low.z}) EXPECT_EQ(v, -1e6f);
    for (float v : {high.x, high.y, high.z}) EXPECT_EQ(v, 1e6f);
    const struct {
        int which;
        std::uint32_t word;
    } ints[] = {{6, 0x0F0F0Fu}, {1, 0}, {2, 0}, {7, 0xFF808080u}};
    for (const auto& c : ints) {
        // Starts at 1 so that a getter which writes nothing fails where 0 is expected; the -1
        // below does the same for the floats.
        std::uint32_t back = 1;
        editor->GetRenderSetting(c.which, &back);
        EXPECT_EQ(back, c.word) << c.which;
    }
    const struct {
        int which;
        float value;
    } floats[] = {{4, 1.0f}, {5, 100.0f}, {3, 1.0f}};
    for (const auto& c : floats) {
        float back = -1;
        editor->GetRenderSetting(c.which, &back);
        EXPECT_FLOAT_EQ(back, c.value) << c.which;
    }
}

// The background colour reads back opaque, whatever alpha it was given.
TEST_F(Settings, TheBackgroundColourReadsBackOpaque) {
    // Alpha 0x40 is replaced by 0xFF while the colour bytes 33, 66 and 99 stay.
    const std::uint32_t seeThrough = 0x40336699u;
    editor->SetRenderSetting(7, &seeThrough);
    std::uint32_t back = 0;
    editor->GetRenderSetting(7, &back);
    EXPECT_EQ(back, 0xFF336699u);
}

TEST_F(Settings, RenderSettingsReachEveryContextAndReadZeroWithout) {
    const struct {
        int which;
        // The background, number 7, is given opaque because its alpha would not read back
        // otherwise. Number 6 returns its zero top byte unchanged.
        std::uint32_t word;
    } cases[] = {{1, 3}, {2, 0xFF445566u}, {6, 0x00202020u}, {7, 0xFF0000FFu}};
    for (const auto& c : cases) {
        editor->SetRenderSetting(c.which, &c.word);
        std::uint32_t back = 1;
        editor->GetRenderSetting(c.which, &back);
        EXPECT_EQ(back, c.word) << c.which;
    }
    std::uint32_t other = 7;
    // A number that stands for no setting must write 0 to the result, not leave the 7 in it. The
    // same goes for a known setting once the editor has no tool view.
    editor->GetRenderSetting(9, &other);
    EXPECT_EQ(other, 0u);
    editor->SetToolView(nullptr);
    std::uint32_t none = 7;
    editor->GetRenderSetting(2, &none);
    EXPECT_EQ(none, 0u);
}

}  // namespace

namespace {

// What the preferences window reaches of the editor.
TEST_F(Settings, ThePreferencesWindowReachesTheEditorsOwnSettings) {
    // Goes by way of the plain editor type, so the cast has to find the preferences interface from
    // the object itself at run time. It gives null if the editor doesn't implement it.
    auto* prefs = dynamic_cast<CUIKPrefs3DEditor*>(static_cast<CUIKEditor*>(editor));
    ASSERT_NE(prefs, nullptr);
    // Settings() has to hand out the editor's own record; with a copy the 4 would never reach
    // m_settings.
    prefs->Settings().gridXSections = 4;
    // The mesh is built from the section counts, so it is rebuilt after the change and before its
    // lines are counted.
    prefs->BuildReferenceGridMesh();
    EXPECT_EQ(editor->m_settings.gridXSections, 4);
    auto* mesh = static_cast<QzMesh*>(QzGetObject(editor->m_gridMeshId));
    ASSERT_NE(mesh, nullptr);
    // A grid of n sections needs n + 1 lines: 4 X sections give 5 and the default 20 Y sections
    // give 21, 26 in all.
    EXPECT_EQ(mesh->GetLineCount(), 5 + 21);
    EXPECT_EQ(prefs->GetGridObjectID(), editor->m_gridEntityId);
    EXPECT_EQ(prefs->GetLayoutViewContextCount(), 1);
    EXPECT_EQ(prefs->GetLayoutViewContext(0), view->GetRenderContext());
    EXPECT_EQ(prefs->GetMainViewRenderContext(), view->GetRenderContext());
    EXPECT_EQ(prefs->GetMainViewWindow(), view->GetWindow());
    EXPECT_EQ(static_cast<QzObject*>(prefs->GetDebugEntity()), QzGetObject(editor->m_debugSprite));
    const float density = 0.25f;
    // Written and read through the interface, which must reach the same render settings as the
    // editor's own calls. 0.25 differs from the default 1.0.
    prefs->SetRenderSetting(3, &density);
    float back = 0;
    prefs->GetRenderSetting(3, &back);
    EXPECT_FLOAT_EQ(back, 0.25f);
}

}  // namespace
