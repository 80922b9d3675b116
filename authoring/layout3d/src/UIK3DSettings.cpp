// What the layout keeps: its preferences and its state in a composition.
//
// Sections:
//   preferences   the layout's 77 stored preferences in the "3D Layout"
//                 section of the application profile: read (defaults where a
//                 key is missing) and applied, written, or put back to their
//                 defaults. Integers are stored as integers, floats as "%g"
//                 texts read back with atof (C locale: the profile is the
//                 same file whatever the user's language), vectors as three
//                 such numbers joined by "|". Also the render settings the
//                 views' render contexts hold and what the preferences window
//                 reaches of the editor.
//   state chunk   the layout's state inside a composition: one engine state
//                 chunk, marked 0xF0F0AAAA, holding the selection (or the
//                 selection set chosen), the selection lock, which helpers
//                 are shown, the camera of every layout view and the setup
//                 editors that were open with the objects they showed.
//                 Object ids are engine references, remapped by the engine
//                 on load.
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzStateChunk.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKList.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"
#include "Wy3D/Wy3DRecords.h"
#include "UIK3DToolCommon.h"

// ---------------------------------------------------------------- preferences

namespace {

// Profile and the TakeProfileValue call in LoadSettings both use this name, so changing it would
// leave the values users have already stored unread and bring back the defaults.
constexpr const char* kSection = "3D Layout";

// "%g" and atof with the C locale's decimal point, whatever the process's.
std::string FloatText(double v) {
    // "%g" keeps six significant digits, so 1000000 is stored as "1e+06" and 1234567 as
    // "1.23457e+06". A value with more digits comes back slightly rounded after a save and a load.
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    // snprintf follows the process locale, so under a comma locale 2.5 prints as "2,5". The comma
    // is turned back into a dot here; when the locale already uses a dot, the loop is skipped.
    if (const char* point = std::localeconv()->decimal_point; point && *point != '.' && *point)
        for (char* c = text; *c; ++c)
            if (*c == *point) *c = '.';
    return text;
}

// The reverse of FloatText: the stored dot becomes the locale's decimal point in a copy, because
// atof would otherwise stop at the dot and read "2.5" as 2. Text that does not start with a number
// gives 0.
double ParseFloat(const std::string& text) {
    std::string t = text;
    if (const char* point = std::localeconv()->decimal_point; point && *point != '.' && *point)
        for (char& c : t)
            if (c == '.') c = *point;
    return std::atof(t.c_str());
}

// x before the first "|", y between the first and the last, z after the last.
WyVector ParseVector(const std::string& text) {
    // For "0.0|1.0|0.0" first is 3 and last is 7, so y is the three characters from position 4,
    // "1.0", and z is what follows position 7.
    const size_t first = text.find('|');
    const size_t last = text.rfind('|');
    // A text without a bar is taken as z alone: "5" gives (0, 0, 5).
    if (first == std::string::npos) return WyVector(0, 0, static_cast<float>(ParseFloat(text)));
    const float x = static_cast<float>(ParseFloat(text.substr(0, first)));
    // With a single bar, first and last are the same position and there is no middle part, so y is
    // 0: "1|2" gives (1, 0, 2).
    const float y = first == last ? 0.0f : static_cast<float>(ParseFloat(text.substr(first + 1, last - first - 1)));
    const float z = static_cast<float>(ParseFloat(text.substr(last + 1)));
    return WyVector(x, y, z);
}

// Writes the form ParseVector splits again; (0, 0, 1) becomes "0|0|1". Each part has FloatText's
// six-digit precision.
std::string VectorText(const WyVector& v) { return FloatText(v.x) + "|" + FloatText(v.y) + "|" + FloatText(v.z); }

// A short-lived wrapper around the host's profile calls that fixes the section and the number
// format. LoadSettings and SaveSettings each create one on the stack, and the host pointer is
// fetched at that moment.
struct Profile {
    CUIK3DEditorHost* host = Get3DEditorHost();
    int Int(const char* key, int def) { return host->GetProfileInt(kSection, key, def); }
    // The default is a text as well, so a missing key goes through the same parsing as a stored
    // one.
    float Float(const char* key, const char* def) {
        return static_cast<float>(ParseFloat(host->GetProfileString(kSection, key, def)));
    }
    std::string Text(const char* key, const char* def) { return host->GetProfileString(kSection, key, def); }
    void PutInt(const char* key, int v) { host->WriteProfileInt(kSection, key, v); }
    void PutFloat(const char* key, float v) { host->WriteProfileString(kSection, key, FloatText(v).c_str()); }
    void PutText(const char* key, const char* v) { host->WriteProfileString(kSection, key, v); }
};

// The int keys read in a run, with their fields.
struct IntKey {
    const char* key;
    int def;
    std::int32_t CUIK3DLayoutSettings::*field;
};
// The float counterpart of IntKey. The default stays a text because Profile::Float hands it to the
// host as the fallback string.
struct FloatKey {
    const char* key;
    const char* def;
    float CUIK3DLayoutSettings::*field;
};

using S = CUIK3DLayoutSettings;

const IntKey kShowKeys[] = {
    {"Show Frames Author Mode", 1, &S::showFramesAuthorMode},
    {"Show Curves Author Mode", 1, &S::showCurvesAuthorMode},
    {"Show WorldAxis Author Mode", 1, &S::showWorldAxisAuthorMode},
    {"Show Lights Author Mode", 1, &S::showLightsAuthorMode},
    {"Show Cameras Author Mode", 1, &S::showCamerasAuthorMode},
    {"Show ObjectAxis Author Mode", 1, &S::showObjectAxisAuthorMode},
};
const IntKey kAfterGridKeys[] = {
    {"Show Selection In Player Mode", 1, &S::showSelectionInPlayerMode},
    {"Auto Show Camera Cone", 1, &S::autoShowCameraCone},
    {"Auto Show Light Cone", 1, &S::autoShowLightCone},
    {"Auto Show Entities In Player Mode", 0, &S::autoShowEntitiesInPlayerMode},
    {"Auto Show Setup", 1, &S::autoShowSetup},
    {"Update Cursor In Player Mode", 1, &S::updateCursorInPlayerMode},
};
const IntKey kPlayerShowKeys[] = {
    {"Show Frames Player Mode", 0, &S::showFramesPlayerMode},
    {"Show Curves Player Mode", 0, &S::showCurvesPlayerMode},
    {"Show Lights Player Mode", 0, &S::showLightsPlayerMode},
    {"Show Cameras Player Mode", 0, &S::showCamerasPlayerMode},
};
const FloatKey kStepKeys[] = {
    {"Object Rotate Step", "5.0", &S::objectRotateStep},
    {"Object Scale Step", "5.0", &S::objectScaleStep},
    {"Camera Rotate Step", "1.0", &S::cameraRotateStep},
    {"Camera Translate Step", "1.0", &S::cameraTranslateStep},
    {"Camera Zoom Step", "10.0", &S::cameraZoomStep},
    {"Camera Orthographic Zoom Step", "0.1", &S::cameraOrthographicZoomStep},
    {"Camera Roll Step", "5.0", &S::cameraRollStep},
    {"Camera Fov Step", "1.0", &S::cameraFovStep},
    {"Camera Plane Distance", "30.0", &S::cameraPlaneDistance},
    {"Camera Plane Distance Ortho", "1000.0", &S::cameraPlaneDistanceOrtho},
};
const FloatKey kZoomKeys[] = {
    {"Frame Zoom Percentage", "60.0", &S::frameZoomPercentage},
    {"Camera Zoom Percentage", "80.0", &S::cameraZoomPercentage},
    {"Light Zoom Percentage", "80.0", &S::lightZoomPercentage},
    {"Curve Point Zoom Percentage", "10.0", &S::curvePointZoomPercentage},
};
const IntKey kConstantKeys[] = {
    {"Constant Frame", 0, &S::constantFrame},
    {"Constant Camera", 0, &S::constantCamera},
    {"Constant Light", 0, &S::constantLight},
    {"Constant Curve Point", 0, &S::constantCurvePoint},
};
// The order matches the index WorldComponent takes: 0 to 2 are the minimum's x, y and z, 3 to 5
// the maximum's.
const char* const kWorldKeys[6] = {"World Size Min X", "World Size Min Y", "World Size Min Z",
                                   "World Size Max X", "World Size Max Y", "World Size Max Z"};

// The render settings in the order they are read and written, with which.
struct RenderKey {
    const char* key;
    int which;
    bool isFloat;
    const char* def;
};
// Colours are stored as signed decimal integers: 986895 is 0x0F0F0F, and -8355712 has the bit
// pattern 0xFF808080. ResetSettings sets the same seven values from its own constants, so a
// default changed here must be changed there too.
const RenderKey kRenderKeys[7] = {
    {"Ambient Light Color", 6, false, "986895"},
    {"Fog Mode", 1, false, "0"},
    {"Fog Start", 4, true, "1.0"},
    {"Fog End", 5, true, "100.0"},
    {"Fog Density", 3, true, "1.0"},
    {"Fog Color", 2, false, "0"},
    {"Background Color", 7, false, "-8355712"},
};

// Turns a running index into a pointer to one coordinate: 4 picks Max because it is not below 3,
// and 4 % 3 is 1, so the result is Max.y. The pointer leads into the caller's box, which lets
// LoadSettings assign through it.
float* WorldComponent(WyBbox& box, int i) {
    WyVector& v = i < 3 ? box.Min : box.Max;
    return i % 3 == 0 ? &v.x : i % 3 == 1 ? &v.y : &v.z;
}

// The full-screen driver by its name (driver 0 when none has it) and the
// mode by its size and depth; names the profile holds that match nothing
// are written back as what is used.
void LoadPlayerDisplay(Profile& p, CUIK3DLayoutSettings& s) {
    // The full-screen driver by its name; driver 0 when none has it.
    const std::string driverName = p.Text("Player FullScren Driver", "Primary Display Driver");
    // Set before the search, so the index stays 0 when no driver's description equals the stored
    // name. The search ends at the first match, and drivers without a description record are
    // passed over.
    s.playerDriverIndex = 0;
    bool found = false;
    for (int i = 0; i < QzGetRenderDriverCount() && !found; ++i)
        if (WyDriverDesc* d = QzGetRenderDriverDescription(i); d && driverName == d->Description) {
            s.playerDriverIndex = i;
            found = true;
        }
    if (!found)
        if (WyDriverDesc* d = QzGetRenderDriverDescription(0)) p.PutText("Player FullScren Driver", d->Description);

    const int xs = p.Int("Player Render Mode XSize", 640);
    const int ys = p.Int("Player Render Mode YSize", 480);
    const int bpp = p.Int("Player Render Mode BPP", 16);
    // An index of -1 means that no mode is chosen. SaveSettings then writes -1 for width, height
    // and depth.
    s.playerRenderModeIndex = -1;
    // A stored -1 or a depth below 16 bits skips the search altogether and leaves the three keys
    // as they are. The rewrite below is for a plausible mode that the chosen driver does not
    // offer.
    if (xs != -1 && ys != -1 && bpp != -1 && bpp >= 16) {
        WyDriverDesc* d = QzGetRenderDriverDescription(s.playerDriverIndex);
        // Width, height and depth must all be equal; there is no nearest match. The search uses
        // the driver settled above, so the driver has to be resolved first.
        for (int i = 0; d && d->Modes && i < d->ModeCount; ++i)
            if (d->Modes[i].BitsPerPixel == bpp && d->Modes[i].Width == xs && d->Modes[i].Height == ys) {
                s.playerRenderModeIndex = i;
                break;
            }
        // Once the three keys hold -1, the next load takes the short way past the search instead
        // of looking for the missing mode again.
        if (s.playerRenderModeIndex < 0)
            for (const char* key : {"Player Render Mode XSize", "Player Render Mode YSize", "Player Render Mode BPP"})
                p.PutInt(key, -1);
    }
}

// The reference grid's settings and the orientation of its entity.
void LoadGridSettings(Profile& p, CUIK3DLayoutSettings& s, QZ_ID gridEntity) {
    s.gridOrientation = p.Int("Grid Orientation", 5);
    s.gridSnap = p.Int("Grid Snap", 0);
    // The profile holds signed integers, so the colour goes through a cast both ways: the default
    // -1 becomes 0xFFFFFFFF, and SaveSettings writes that back as -1.
    s.gridColor = static_cast<std::uint32_t>(p.Int("Grid Color", -1));
    s.gridXSections = p.Int("Grid XSections", 20);
    s.gridYSections = p.Int("Grid YSections", 20);
    s.gridXStep = p.Float("Grid XStep", "10.0");
    s.gridYStep = p.Float("Grid YStep", "10.0");
    // The three axis vectors are kept in the grid entity itself and not in the settings, so they
    // are read only when the entity exists. The defaults line the grid up with the world axes.
    if (Qz3dEntity* grid = layout3d::EntityOf(gridEntity)) {
        WyVector d = ParseVector(p.Text("Grid Orientation Dir", "0.0|0.0|1.0"));
        WyVector u = ParseVector(p.Text("Grid Orientation Up", "0.0|1.0|0.0"));
        WyVector r = ParseVector(p.Text("Grid Orientation Right", "1.0|0.0|0.0"));
        grid->SetOrientation(&d, &u, &r);
    }
}

// Each view shows the settings read: its render mode, the grid and the
// selection mode.
void ShowSettingsInViews(CUIK3DEditor* e) {
    for (int i = 0; i < e->GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = e->GetLayoutView(i);
        QzRenderContext* rc = view->GetRenderContext();
        // A view without a render context is skipped as a whole, so its grid button and selection
        // menu are not updated either.
        if (!rc) continue;
        view->ApplyRenderMode();
        rc->Render(1);
        if (CUIKButton* b = view->GetButton(kLayoutGridButton)) b->SetCheck(e->m_showGridAuthor);
        if (Qz3dEntity* grid = layout3d::EntityOf(e->m_gridEntityId)) grid->Show(e->m_showGridAuthor);
        if (CUIKMenuButton* m = view->GetMenuButton(kLayoutSelectionMode)) {
            m->SetCheck(0);
            m->SelectItem(e->m_strictSelection);
        }
    }
}

}  // namespace

// ------------------------------------------------------------ profile

int CUIK3DEditor::LoadSettings() {
    Profile p;
    CUIK3DLayoutSettings& s = m_settings;
    s.authorRenderTypeIndex = p.Int("Author Render Type Index", 2);
    // The shade type has no key of its own; it is derived from the stored index here, and likewise
    // for the player below.
    s.authorShadeType = s.authorRenderTypeIndex;
    s.authorRenderTypeWireframe = p.Int("Author Render Type Wireframe", 0);
    s.authorRenderTypeTextured = p.Int("Author Render Type Textured", 1);
    for (const IntKey& k : kShowKeys) s.*k.field = p.Int(k.key, k.def);
    m_showGridAuthor = p.Int("Show Grid Author Mode", 1);
    for (const IntKey& k : kAfterGridKeys) s.*k.field = p.Int(k.key, k.def);
    m_showDescriptions = p.Int("Show Descriptions", 1);
    s.playerRenderTypeIndex = p.Int("Player Render Type Index", 2);
    s.playerShadeType = s.playerRenderTypeIndex;
    s.playerRenderTypeWireframe = p.Int("Player Render Type Wireframe", 0);
    s.playerRenderTypeTextured = p.Int("Player Render Type Textured", 1);
    s.playerAutoFullScreen = p.Int("Player Auto FullScreen", 0);

    LoadPlayerDisplay(p, s);
    for (const IntKey& k : kPlayerShowKeys) s.*k.field = p.Int(k.key, k.def);

    // Each value is passed by address as four raw bytes, so the local variable must have the type
    // the setting expects: a float for 3 to 5, an int otherwise. An int passed for the fog start
    // would have its bits read as a float.
    for (const RenderKey& k : kRenderKeys) {
        if (k.isFloat) {
            const float v = p.Float(k.key, k.def);
            SetRenderSetting(k.which, &v);
        } else {
            const int v = p.Int(k.key, std::atoi(k.def));
            SetRenderSetting(k.which, &v);
        }
    }

    m_strictSelection = p.Int("Strict Selection", 0);
    for (const FloatKey& k : kStepKeys) s.*k.field = p.Float(k.key, k.def);
    s.freeCameraOrbitType = p.Int("Free Camera Orbit Type", 0);
    s.freeCameraOrbitValue = p.Float("Free Camera Orbit Value", "10.0");
    s.orbitSelectionType = p.Int("Orbit Selection Type", 0);
    for (const FloatKey& k : kZoomKeys) s.*k.field = p.Float(k.key, k.def);
    for (const IntKey& k : kConstantKeys) s.*k.field = p.Int(k.key, k.def);

    const int debug = p.Int("Debug Sprite", 0);
    // The sprite's visibility is the setting itself: it is applied to the entity here and read
    // back from the entity in SaveSettings, with no copy in m_settings.
    if (QzObject* o = m_debugSprite ? QzGetObject(m_debugSprite) : nullptr) static_cast<Qz2dEntity*>(o)->Show(debug);

    // The grid's fields and orientation are loaded before the grid is placed and its mesh built,
    // so both calls run with the new values in place.
    LoadGridSettings(p, s, m_gridEntityId);
    PlaceReferenceGrid();
    BuildReferenceGridMesh();

    // The single notification setting of old profiles becomes the
    // authoring one and leaves the profile.
    int legacy = 0;
    // When the old key is found, its value wins and the newer author key is not read in this load.
    // The next SaveSettings writes the value under the newer key.
    if (p.host->TakeProfileValue(kSection, "RealTime Notifications", &legacy))
        s.authorRealTimeNotifications = legacy;
    else
        s.authorRealTimeNotifications = p.Int("Author RealTime Notifications", 0);
    s.playerRealTimeNotifications = p.Int("Player RealTime Notifications", 0);
    for (int i = 0; i < 6; ++i) *WorldComponent(s.worldSize, i) = p.Float(kWorldKeys[i], i < 3 ? "-1e6" : "1e6");

    // Runs last because it pushes what was read above, such as m_showGridAuthor and
    // m_strictSelection, into the views' buttons and menus.
    ShowSettingsInViews(this);
    return 1;
}

// Writes the same keys LoadSettings reads, largely from the same tables. The render settings, the
// debug sprite's visibility and the grid's axes are queried from the live objects, since
// m_settings does not hold them.
int CUIK3DEditor::SaveSettings() {
    Profile p;
    const CUIK3DLayoutSettings& s = m_settings;
    p.PutInt("Author Render Type Index", s.authorRenderTypeIndex);
    p.PutInt("Author Render Type Wireframe", s.authorRenderTypeWireframe);
    p.PutInt("Author Render Type Textured", s.authorRenderTypeTextured);
    for (const IntKey& k : kShowKeys) p.PutInt(k.key, s.*k.field);
    p.PutInt("Show Grid Author Mode", m_showGridAuthor);
    for (const IntKey& k : kAfterGridKeys) p.PutInt(k.key, s.*k.field);
    p.PutInt("Show Descriptions", m_showDescriptions);
    p.PutInt("Player Render Type Index", s.playerRenderTypeIndex);
    p.PutInt("Player Render Type Wireframe", s.playerRenderTypeWireframe);
    p.PutInt("Player Render Type Textured", s.playerRenderTypeTextured);
    p.PutInt("Player Auto FullScreen", s.playerAutoFullScreen);
    WyDriverDesc* driver = QzGetRenderDriverDescription(s.playerDriverIndex);
    p.PutText("Player FullScren Driver", driver ? driver->Description : "");
    // The index is checked against the driver's current mode list before it is used. If any check
    // fails, all three mode keys get -1, which LoadPlayerDisplay reads as no mode chosen.
    const bool mode =
        driver && driver->Modes && s.playerRenderModeIndex >= 0 && s.playerRenderModeIndex < driver->ModeCount;
    p.PutInt("Player Render Mode XSize", mode ? driver->Modes[s.playerRenderModeIndex].Width : -1);
    p.PutInt("Player Render Mode YSize", mode ? driver->Modes[s.playerRenderModeIndex].Height : -1);
    p.PutInt("Player Render Mode BPP", mode ? driver->Modes[s.playerRenderModeIndex].BitsPerPixel : -1);
    for (const IntKey& k : kPlayerShowKeys) p.PutInt(k.key, s.*k.field);
    for (const RenderKey& k : kRenderKeys) {
        std::uint32_t word = 0;
        GetRenderSetting(k.which, &word);
        if (k.isFloat) {
            float v;
            // GetRenderSetting delivers floats as their bit pattern, so the bytes are copied and
            // not converted: 0x3F800000 becomes 1.0, where a cast would give 1065353216.
            std::memcpy(&v, &word, sizeof v);
            p.PutFloat(k.key, v);
        } else {
            p.PutInt(k.key, static_cast<int>(word));
        }
    }
    p.PutInt("Strict Selection", m_strictSelection);
    for (const FloatKey& k : kStepKeys) p.PutFloat(k.key, s.*k.field);
    p.PutFloat("Free Camera Orbit Value", s.freeCameraOrbitValue);
    p.PutInt("Free Camera Orbit Type", s.freeCameraOrbitType);
    p.PutInt("Orbit Selection Type", s.orbitSelectionType);
    for (const FloatKey& k : kZoomKeys) p.PutFloat(k.key, s.*k.field);
    for (const IntKey& k : kConstantKeys) p.PutInt(k.key, s.*k.field);
    QzObject* debug = m_debugSprite ? QzGetObject(m_debugSprite) : nullptr;
    p.PutInt("Debug Sprite", debug && static_cast<Qz2dEntity*>(debug)->IsVisible() ? 1 : 0);
    p.PutInt("Grid Orientation", s.gridOrientation);
    p.PutInt("Grid Snap", s.gridSnap);
    p.PutInt("Grid Color", static_cast<int>(s.gridColor));
    p.PutInt("Grid XSections", s.gridXSections);
    p.PutInt("Grid YSections", s.gridYSections);
    p.PutFloat("Grid XStep", s.gridXStep);
    p.PutFloat("Grid YStep", s.gridYStep);
    // Without a grid entity the three axis keys are not written, so whatever the profile held for
    // them stays.
    if (Qz3dEntity* grid = layout3d::EntityOf(m_gridEntityId)) {
        WyVector d, u, r;
        grid->GetOrientation(&d, &u, &r);
        p.PutText("Grid Orientation Dir", VectorText(d).c_str());
        p.PutText("Grid Orientation Up", VectorText(u).c_str());
        p.PutText("Grid Orientation Right", VectorText(r).c_str());
    }
    p.PutInt("Author RealTime Notifications", s.authorRealTimeNotifications);
    p.PutInt("Player RealTime Notifications", s.playerRealTimeNotifications);
    // WorldComponent needs a box it may modify and s is const, so the coordinates are read from a
    // local copy.
    CUIK3DLayoutSettings copy = s;
    for (int i = 0; i < 6; ++i) p.PutFloat(kWorldKeys[i], *WorldComponent(copy.worldSize, i));
    return 1;
}

// Puts the values in memory and in the views' render contexts back without using a Profile; the
// stored preferences are replaced when SaveSettings is called.
int CUIK3DEditor::ResetSettings() {
    // The helper records start again at their first room in every view.
    for (int i = 0; i < GetLayoutViewCount(); ++i) GetLayoutView(i)->m_helpers.Reset();
    m_helperRecords = nullptr;
    m_helperRecordCount = 0;
    m_helperRecordCapacity = 500;

    // Both arrays are cleared for every tool first, so only the tools with a value other than 0
    // are listed after the loop. A new tool starts with 0 in both.
    for (int i = 0; i < kToolCount; ++i) m_toolAxisMask[i] = m_toolReference[i] = 0;
    m_toolAxisMask[kToolMove] = 5;
    m_toolAxisMask[kToolRotate] = 2;
    m_toolAxisMask[kToolScale] = 3;
    m_toolAxisMask[kToolEditPoints] = 5;
    m_toolReference[kToolMove] = 1;
    m_toolReference[kToolEditPoints] = 1;

    // Replaces the whole structure with its initial values, so assignments to single fields must
    // come after this line or they would be lost.
    m_settings = CUIK3DLayoutSettings{};
    m_settings.playerDriverIndex = 0;
    m_settings.playerRenderModeIndex = -1;
    m_showGridAuthor = 1;
    m_showDescriptions = 1;
    m_strictSelection = 0;
    m_selectionBoxColor = 0xFFFFFFFF;

    // The same values as the default texts in kRenderKeys, written as typed constants because
    // SetRenderSetting copies their raw bytes.
    const int ambient = 0x0F0F0F, fogMode = 0, fogColour = 0;
    const int background = static_cast<int>(0xFF808080u);
    const float fogStart = 1.0f, fogEnd = 100.0f, fogDensity = 1.0f;
    SetRenderSetting(6, &ambient);
    SetRenderSetting(1, &fogMode);
    SetRenderSetting(4, &fogStart);
    SetRenderSetting(5, &fogEnd);
    SetRenderSetting(3, &fogDensity);
    SetRenderSetting(2, &fogColour);
    SetRenderSetting(7, &background);
    PlaceReferenceGrid();
    BuildReferenceGridMesh();
    m_settings.authorRealTimeNotifications = m_settings.playerRealTimeNotifications = 0;
    m_settings.worldSize.Min = WyVector(-1e6f, -1e6f, -1e6f);
    m_settings.worldSize.Max = WyVector(1e6f, 1e6f, 1e6f);
    return 1;
}

// ------------------------------------------------------------ render settings

void CUIK3DEditor::GetRenderSetting(int which, void* value) {
    if (!value) return;
    std::uint32_t word = 0;
    // The result is zeroed before anything can fail, so the caller gets 0 and not leftover memory
    // when there is no tool view, no render context or the number is unknown.
    std::memcpy(value, &word, sizeof word);
    QzRenderContext* rc = m_toolView ? m_toolView->GetRenderContext() : nullptr;
    if (!rc) return;
    float f = 0;
    switch (which) {
    case 1:
        word = static_cast<std::uint32_t>(rc->GetFogMode());
        break;
    case 2:
        word = rc->GetFogColor();
        break;
    case 3:
        f = rc->GetFogDensity();
        break;
    case 4:
        f = rc->GetFogStart();
        break;
    case 5:
        f = rc->GetFogEnd();
        break;
    case 6:
        word = rc->GetAmbientLight();
        break;
    case 7:
        // The background colour is the diffuse colour of the background material. Without a
        // material the word stays 0.
        if (QzMaterial* m = rc->GetBackgroundMaterial()) {
            WyColor c;
            m->GetDiffuse(&c);
            word = c.ToOpaqueARGB();
        }
        break;
    default:
        return;
    }
    // The three fog distances and the density were read into f; their bits are moved into word so
    // that a single copy serves both kinds of setting.
    if (which >= 3 && which <= 5) std::memcpy(&word, &f, sizeof word);
    std::memcpy(value, &word, sizeof word);
}

// The value is a pointer to four bytes, an integer or colour for 1, 2, 6 and 7 and a float for 3,
// 4 and 5. A null pointer changes nothing, and an unknown number falls through to the default case
// in each view.
void CUIK3DEditor::SetRenderSetting(int which, const void* value) {
    if (!value) return;
    std::uint32_t word;
    std::memcpy(&word, value, sizeof word);
    float f;
    // The same four bytes are taken a second time as a float. Just one of word and f is meaningful
    // for a given number, and the switch picks the right one.
    std::memcpy(&f, value, sizeof f);
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        QzRenderContext* rc = GetLayoutView(i)->GetRenderContext();
        if (!rc) continue;
        switch (which) {
        case 1:
            rc->SetFogMode(static_cast<WYFOG_MODE>(word));
            break;
        case 2:
            rc->SetFogColor(word);
            break;
        case 3:
            rc->SetFogDensity(f);
            break;
        case 4:
            rc->SetFogStart(f);
            break;
        case 5:
            rc->SetFogEnd(f);
            break;
        case 6:
            rc->SetAmbientLight(word);
            break;
        case 7:
            if (QzMaterial* m = rc->GetBackgroundMaterial()) m->SetDiffuse(static_cast<unsigned long>(word));
            break;
        default:
            break;
        }
    }
}

// ------------------------------------------------------------ preferences window

Qz2dEntity* CUIK3DEditor::GetDebugEntity() { return layout3d::Entity2dOf(m_debugSprite); }

QzRenderContext* CUIK3DEditor::GetMainViewRenderContext() {
    return m_toolView ? m_toolView->GetRenderContext() : nullptr;
}

// Counts only views that have a render context, which gives the range of indexes
// GetLayoutViewContext accepts: 0 up to this count less one.
int CUIK3DEditor::GetLayoutViewContextCount() {
    int n = 0;
    for (int i = 0; i < GetLayoutViewCount(); ++i)
        if (GetLayoutView(i)->GetRenderContext()) ++n;
    return n;
}

QzRenderContext* CUIK3DEditor::GetLayoutViewContext(int index) {
    // The index counts contexts, not views, because it is lowered only when rc is not null. If the
    // second of three views has no context, index 1 drops to 0 at the first view, passes the
    // second and returns the third view's context. An index out of range ends in null.
    for (int i = 0; i < GetLayoutViewCount(); ++i)
        if (QzRenderContext* rc = GetLayoutView(i)->GetRenderContext(); rc && index-- == 0) return rc;
    return nullptr;
}

CUIKWindow* CUIK3DEditor::GetMainViewWindow() { return m_toolView ? m_toolView->GetWindow() : nullptr; }

// Null when there is no tool view, as with the window and render context getters above.
CUIKMessageHook* CUIK3DEditor::GetMainView() { return m_toolView; }

// ---------------------------------------------------------------- state chunk

namespace {

constexpr std::uint32_t kChunkIdentifier = 0xF0F0AAAA;

// The entry of a combo box whose data word is the id, added with the
// object's display name when missing; its index.
int EntryFor(CUIKComboBox* list, QzObject* object) {
    const int found = layout3d::FindComboEntry(list, object->GetID());
    return found >= 0 ? found : layout3d::AddComboEntry(list, object);
}

// The helper lists the chunk keeps, in the order files hold them.
std::array<QzObjectArray*, 7> HelperLists(CUIK3DEditor* e) {
    return {e->m_lightConesShown,
            e->m_cameraConesShown,
            e->m_framesShownInPlay,
            e->m_camerasShownInPlay,
            e->m_lightsShownInPlay,
            e->m_curvesShownInPlay,
            e->m_curves};
}

}  // namespace

// The fields are written one after another without tags, so LoadInterfaceData has to read them in
// exactly this order and under the same conditions. A change on one side needs the same change on
// the other. Returns 0 when there is no manager or no chunk can be created.
int CUIK3DEditor::SaveInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 0;
    QzStateChunk* chunk = CreateQzStateChunk(1);
    if (!chunk) return 0;
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkIdentifier);
    const QZ_ID group = m_selectionGroupId;
    chunk->WriteObjectID(group);
    // Neither 0 nor -1 is looked up as an object. If the id no longer leads to an object, set is
    // null and the selected objects are saved one by one instead.
    QzObject* set = group && group != static_cast<QZ_ID>(-1) ? QzGetObject(group) : nullptr;
    // With a selection set the count is 0, because loading rebuilds the selection from the group's
    // members.
    const int n = set ? 0 : m_selection->GetCount();
    chunk->WriteInt(n);
    // The array is present only when the count is not 0, and the reader tests the same count
    // before it reads an array.
    if (n) chunk->WriteObjectArray(m_selection);
    chunk->WriteInt(m_selectionLocked);
    for (QzObjectArray* a : HelperLists(this)) chunk->WriteObjectArray(a);
    CUIKList* views = GetViews();
    chunk->WriteInt(views->GetCount());
    for (int i = 0; i < views->GetCount(); ++i) {
        auto* v = static_cast<CUIKView*>(views->GetAt(i));
        const bool layout = v && v->GetClassID() == UIK_CLASS_3DLAYOUTVIEW;
        // Views of other kinds get an entry of 0, so that the position in the list still
        // identifies the view when the cameras are read back.
        chunk->WriteObjectID(layout ? static_cast<CUIK3DLayoutView*>(v)->GetCameraId() : 0);
    }
    CUIKList setups;
    Get3DEditorHost()->GetEditors(&setups, UIK_CLASS_SETUPEDITOR);
    chunk->WriteInt(setups.GetCount());
    for (setups.Rewind(); !setups.IsAtEnd(); setups.Next()) {
        auto* setup = static_cast<CUIKEditor*>(setups.GetCurrent());
        // Both ids start at 0, so a setup for which the host fills in nothing is still written as
        // a complete record of one GUID and two ids.
        QZ_ID a = 0, b = 0;
        Get3DEditorHost()->GetSetupObjects(setup, &a, &b);
        chunk->WriteGuid(setup->GetGUID());
        chunk->WriteObjectID(a);
        chunk->WriteObjectID(b);
    }
    setups.RemoveAll();
    chunk->CloseChunk();
    data->AddStateChunk(chunk);
    return 1;
}

// Reads what SaveInterfaceData wrote, in the same order, and applies it as it goes. The checks for
// a missing chunk, notification center or identifier come first, so a return of 0 leaves the
// editor's state untouched.
int CUIK3DEditor::LoadInterfaceData(QzInterfaceObjectManager* data) {
    QzStateChunk* chunk = data ? data->GetChunk(0) : nullptr;
    if (!chunk || !GetHost()->GetNotificationCenter()) return 0;
    chunk->StartRead();
    if (!chunk->SeekIdentifier(kChunkIdentifier)) return 0;

    m_selectionGroupId = chunk->ReadObjectID();
    QzObject* set = m_selectionGroupId ? QzGetObject(m_selectionGroupId) : nullptr;
    // The id may lead to nothing or to an object of another class, so the class is checked before
    // the cast to QzGroup.
    if (set && QzIsChildClassOf(set, QZCID_GROUP)) {
        auto* group = static_cast<QzGroup*>(set);
        for (int i = 0; i < GetLayoutViewCount(); ++i) {
            CUIKComboBox* list = GetLayoutView(i)->GetComboBox(kLayoutGroupList);
            if (!list) continue;
            const int index = EntryFor(list, group);
            list->SetCurSel(index);
            m_selection->Clear();
            for (int k = 0; k < group->GetObjectCount(); ++k)
                if (QzObject* o = group->GetObjectA(k)) m_selection->InsertRear(o);
            SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
        }
    }
    // The count serves only as a flag for whether an array follows. At 0 the selection stays as it
    // is, which keeps the members just taken from the group.
    if (const int n = chunk->ReadInt(); n != 0) {
        m_selection->Clear();
        chunk->ReadObjectArray(m_selection);
        SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    }
    m_selectionLocked = chunk->ReadInt();
    for (int i = 0; i < GetLayoutViewCount(); ++i)
        if (CUIKButton* lock = GetLayoutView(i)->GetButton(kLayoutLockSelection)) lock->SetCheck(m_selectionLocked);
    for (QzObjectArray* a : HelperLists(this)) {
        // Cleared first, so that entries from before the load do not mix with those in the chunk.
        a->Clear();
        chunk->ReadObjectArray(a);
    }

    CUIKList* views = GetViews();
    const int v = chunk->ReadInt();
    if (v > 0 && chunk->CheckCount(v, 1)) {
        // Cameras are matched to views by position alone, which makes sense only if the number of
        // views is the same as when the chunk was written.
        const bool matches = v == views->GetCount();
        for (int i = 0; i < v; ++i) {
            // The id is read even when it will not be used, to keep the reading position right.
            // With four views saved and two open, all four ids are read, none is applied, and the
            // setups that follow are still found.
            const QZ_ID id = chunk->ReadObjectID();
            if (!matches) continue;
            auto* view = static_cast<CUIKView*>(views->GetAt(i));
            if (!view || view->GetClassID() != UIK_CLASS_3DLAYOUTVIEW) continue;
            QzObject* camera = id ? QzGetObject(id) : nullptr;
            // If the camera is gone or the object is not a camera, the view keeps the one it has.
            if (!camera || !QzIsChildClassOf(camera, QZCID_CAMERA)) continue;
            auto* layout = static_cast<CUIK3DLayoutView*>(view);
            layout->SetCameraId(id);
            // The list, the stored id and the render context's viewpoint are changed together, so
            // the view draws through the same camera that its list shows.
            if (CUIKComboBox* list = layout->GetComboBox(kLayoutCameraList)) list->SetCurSel(EntryFor(list, camera));
            if (QzRenderContext* rc = layout->GetRenderContext())
                rc->AttachViewpointToCamera(static_cast<QzCamera*>(camera));
        }
    }
    RenderLayoutViews();

    const int s = chunk->ReadInt();
    // The chunk is asked again before every record, so a count larger than the data it holds ends
    // the loop early.
    for (int i = 0; i < s && chunk->CheckCount(1, 1); ++i) {
        const QzGUID guid = chunk->ReadGuid();
        // The two ids are read in separate statements because their order matters; inside one
        // call's argument list, C++ would not fix which is read first, and a and b could be
        // swapped.
        QzObject* a = QzGetObject(chunk->ReadObjectID());
        QzObject* b = QzGetObject(chunk->ReadObjectID());
        // The notification goes out only for setups the host could restore; for the others the
        // loop moves on to the next record.
        if (Get3DEditorHost()->RestoreSetup(guid, a, b)) SendUINotification(UINotify::SetupOpened, this, a);
    }
    InvalidateLayoutViews();
    return 1;
}
