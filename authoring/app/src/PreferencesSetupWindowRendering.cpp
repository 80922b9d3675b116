// The rendering page (page 0): author and player render modes, what the 3D
// layout views show, the full-screen driver and mode of player mode, and the
// environment (ambient light, fog, background) with its colour swatches and
// the colour box opened from them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DRecords.h"
#include "WyColor.h"
#include "PreferencesPages.h"
#include "app/PreferencesSetupWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"

namespace {

// A check box of the page and the setting it shows.
struct CheckLine {
    // The id is both the control's id and the key that FindCheck looks for, so each row needs its
    // own.
    UINT id;
    const char* name;
    RECT rect;
    // A pointer to a member rather than a value: together with a settings object it names the
    // field to read or to flip. One piece of code can thus serve each row, as long as the fields
    // are all 32-bit integers.
    std::int32_t CUIK3DLayoutSettings::*setting;
};

// Despite the name, the table holds the boxes of both groups, author and player. AddSettingCheck
// builds a box from its row and OnRenderingCommand flips the setting through the same row, so a
// new box needs a row here, a call in one of the group builders, and no code of its own in the
// handler.
const CheckLine kAuthorChecks[] = {
    {21, "Check Add Wireframe", {46, T + 77, 58, T + 89}, &CUIK3DLayoutSettings::authorRenderTypeWireframe},
    {22, "Check Textured", {185, T + 77, 197, T + 89}, &CUIK3DLayoutSettings::authorRenderTypeTextured},
    {13, "Check Author Show Frames", {46, T + 97, 58, T + 109}, &CUIK3DLayoutSettings::showFramesAuthorMode},
    {14, "Check Author Show Curves", {46, T + 117, 58, T + 129}, &CUIK3DLayoutSettings::showCurvesAuthorMode},
    {15, "Check Author Show World Axis", {46, T + 137, 58, T + 149}, &CUIK3DLayoutSettings::showWorldAxisAuthorMode},
    {25, "Check Author Show Lights", {185, T + 97, 197, T + 109}, &CUIK3DLayoutSettings::showLightsAuthorMode},
    {26, "Check Author Show Cameras", {185, T + 117, 197, T + 129}, &CUIK3DLayoutSettings::showCamerasAuthorMode},
    {27,
     "Check Author Show Objects Axis",
     {185, T + 137, 197, T + 149},
     &CUIK3DLayoutSettings::showObjectAxisAuthorMode},
    {103,
     "Check Author RealTime Notifications",
     {46, T + 157, 58, T + 169},
     &CUIK3DLayoutSettings::authorRealTimeNotifications},
    {23, "Check Add Wireframe", {46, T + 222, 58, T + 234}, &CUIK3DLayoutSettings::playerRenderTypeWireframe},
    {24, "Check Textured", {185, T + 222, 197, T + 234}, &CUIK3DLayoutSettings::playerRenderTypeTextured},
    {104, "Check Player Auto Fullscreen", {46, T + 282, 58, T + 294}, &CUIK3DLayoutSettings::playerAutoFullScreen},
    {19, "Check Player Show Frames", {46, T + 302, 58, T + 314}, &CUIK3DLayoutSettings::showFramesPlayerMode},
    {20, "Check Player Show Curves", {46, T + 322, 58, T + 334}, &CUIK3DLayoutSettings::showCurvesPlayerMode},
    {63, "Check Player Show Lights", {185, T + 302, 197, T + 314}, &CUIK3DLayoutSettings::showLightsPlayerMode},
    {64, "Check Player Show Cameras", {185, T + 322, 197, T + 334}, &CUIK3DLayoutSettings::showCamerasPlayerMode},
    {129,
     "Check Player Auto Show Selection",
     {46, T + 342, 58, T + 354},
     &CUIK3DLayoutSettings::showSelectionInPlayerMode},
    {162,
     "Check Player RealTime Notifications",
     {46, T + 362, 58, T + 374},
     &CUIK3DLayoutSettings::playerRealTimeNotifications},
    {184, "Check UpdateCursor", {46, T + 382, 58, T + 394}, &CUIK3DLayoutSettings::updateCursorInPlayerMode},
};

// Null means that the id is not one of these boxes. OnRenderingCommand relies on that to go on to
// the combo boxes.
const CheckLine* FindCheck(UINT id) {
    for (const CheckLine& c : kAuthorChecks)
        if (c.id == id) return &c;
    return nullptr;
}

// For ids known to be in the table only: the result is dereferenced without a test. The group
// builders pass fixed ids, each of which has a row.
const CheckLine& Check(UINT id) { return *FindCheck(id); }

// A display mode's entry text.
CString ModeText(const WyDisplayMode& m) {
    // DriverWord is shown as the refresh rate, and left out when it is not positive: 800 by 600 at
    // 32 bits gives "800x600x32 @ 60Hz" with a rate of 60, and "800x600x32" with 0.
    char buf[64];
    if (m.DriverWord > 0)
        std::snprintf(buf, sizeof buf, "%dx%dx%d @ %dHz", m.Width, m.Height, m.BitsPerPixel, m.DriverWord);
    else
        std::snprintf(buf, sizeof buf, "%dx%dx%d", m.Width, m.Height, m.BitsPerPixel);
    return CString(buf);
}

// The first entry of the mode list for drivers that can draw in a window. Its item data is -1, the
// mode index that stands for "in a window".
constexpr const char* kWindowed = "ZELK Windowed";

}  // namespace

// ---------------------------------------------------------------- building

void PreferencesSetupWindow::AddSettingCheck(CUIK3DLayoutSettings& s, UINT id) {
    // The tick comes from the same field that a click will flip later, because both go through the
    // row.
    const CheckLine& c = Check(id);
    AddCheckBox(c.name, c.id, c.rect, s.*c.setting);
}

// The entry is selected by its text, not by its position. An index outside 0 to 2 leaves the combo
// with no selection made here.
void PreferencesSetupWindow::AddRenderCombo(const char* name, UINT id, const RECT& r, int index) {
    CUIKComboBox* c = AddCombo(name, id, r);
    if (!c) return;
    for (const char* n : kUIKRenderTypeNames) c->AddString(n);
    if (index >= 0 && index < 3) c->SelectString(kUIKRenderTypeNames[index]);
}

// A check box is only the small square; its caption is a separate label placed to its right, so
// the two have to be moved together.
void PreferencesSetupWindow::BuildAuthorModeGroup(CUIK3DLayoutSettings& s) {
    AddHeader("Author Mode", 5, RECT{40, T + 33, 120, T + 48});
    AddBackground("AuthorMode Background", 4, RECT{20, T + 50, 320, T + 175});
    AddLabel("Render Type", 5, RECT{46, T + 55, 155, T + 70});
    AddRenderCombo("AuthorRenderCombo", 6, RECT{155, T + 55, 250, T + 65}, s.authorRenderTypeIndex);
    AddSettingCheck(s, 21);
    AddLabel("Add Wireframe Layer", 5, RECT{65, T + 75, 175, T + 90});
    AddSettingCheck(s, 22);
    AddLabel("Textured", 5, RECT{200, T + 75, 250, T + 90});
    AddLine("RenderType Line", 76, RECT{90, T + 92, 240, T + 93});
    AddSettingCheck(s, 13);
    AddLabel("Show Frames", 5, RECT{65, T + 95, 170, T + 110});
    AddSettingCheck(s, 14);
    AddLabel("Show Curves", 5, RECT{65, T + 115, 170, T + 130});
    AddSettingCheck(s, 15);
    AddLabel("Show World Axis", 5, RECT{65, T + 135, 170, T + 150});
    AddSettingCheck(s, 25);
    AddLabel("Show Lights", 5, RECT{200, T + 95, 290, T + 110});
    AddSettingCheck(s, 26);
    AddLabel("Show Cameras", 5, RECT{200, T + 115, 290, T + 130});
    AddSettingCheck(s, 27);
    AddLabel("Show Objects Axis", 5, RECT{200, T + 135, 310, T + 150});
    AddLine("Reatime Line", 76, RECT{90, T + 152, 240, T + 153});
    AddSettingCheck(s, 103);
    AddLabel("Realtime Setup Updates", 30, RECT{63, T + 155, 230, T + 170}, 7);
}

// Builds the player mode half of the page. The driver and mode lists depend on each other, so the
// order matters here: both combos are created, the stored driver index is checked, the drivers are
// listed, and only then is the mode list filled for that driver.
void PreferencesSetupWindow::BuildPlayerModeGroup(CUIK3DLayoutSettings& s) {
    AddHeader("Player Mode", 11, RECT{40, T + 178, 120, T + 193});
    AddBackground("PlayerMode Background", 10, RECT{20, T + 195, 320, T + 405});
    AddLabel("Render Type", 11, RECT{46, T + 200, 155, T + 215});
    AddRenderCombo("PlayerRenderCombo", 12, RECT{155, T + 200, 250, T + 210}, s.playerRenderTypeIndex);
    AddSettingCheck(s, 23);
    AddLabel("Add Wireframe Layer", 11, RECT{65, T + 220, 175, T + 235});
    AddSettingCheck(s, 24);
    AddLabel("Textured", 11, RECT{200, T + 220, 250, T + 235});
    AddLabel("Render Device", 11, RECT{46, T + 240, 130, T + 255});
    CUIKComboBox* drivers = AddCombo("Player Render Device Combo", 62, RECT{140, T + 240, 290, T + 250});
    AddLabel("Render Mode", 11, RECT{46, T + 260, 120, T + 275});
    AddCombo("Player Render Mode Combo", 61, RECT{140, T + 260, 290, T + 270});
    // A stored driver index that names no driver (an edited profile, another
    // render engine) falls back to the first driver, drawn in a window.
    CUIKPrefsApp* app = GetPreferencesApp();
    int driverCount = app->GetRenderDriverCount();
    // With two drivers, a stored index of 3 becomes 0 and the mode becomes -1. The mode has to go
    // as well, since it is a position in the other driver's list. This writes to the settings
    // themselves, not only to what the page shows.
    if (s.playerDriverIndex < 0 || s.playerDriverIndex >= driverCount) {
        s.playerDriverIndex = 0;
        s.playerRenderModeIndex = -1;
    }
    if (drivers) {
        for (int i = 0; i < driverCount; ++i)
            if (WyDriverDesc* d = app->GetRenderDriverDescription(i)) drivers->AddString(d->Description);
        // Drivers without a description are left out of the list, so an entry's position need not
        // equal the driver's index. The stored driver is therefore found by its text.
        if (WyDriverDesc* d = app->GetRenderDriverDescription(s.playerDriverIndex)) {
            int at = drivers->FindStringExact(d->Description);
            if (at >= 0) drivers->SetCurSel(at);
        }
    }
    // This looks up combo 61 by its id, so it has to run after that combo has been added and after
    // the driver index has been checked. Without a driver description it leaves the list empty.
    FillRenderModes(app->GetRenderDriverDescription(s.playerDriverIndex), s);
    AddSettingCheck(s, 104);
    AddLabel("Automatic switching to FullScreen Mode", 11, RECT{65, T + 280, 290, T + 295});
    AddLine("PlayerRenderType Line", 76, RECT{90, T + 297, 240, T + 298});
    AddSettingCheck(s, 19);
    AddLabel("Show All Frames", 11, RECT{65, T + 300, 170, T + 315});
    AddSettingCheck(s, 20);
    AddLabel("Show All Curves", 11, RECT{65, T + 320, 170, T + 335});
    AddSettingCheck(s, 63);
    AddLabel("Show All Lights", 11, RECT{200, T + 300, 290, T + 315});
    AddSettingCheck(s, 64);
    AddLabel("Show All Cameras", 11, RECT{200, T + 320, 295, T + 335});
    AddLine("PlayerShow Line", 76, RECT{90, T + 337, 240, T + 338});
    AddSettingCheck(s, 129);
    AddLabel("Automatic show selection", 11, RECT{65, T + 340, 290, T + 355});
    AddSettingCheck(s, 162);
    AddLabel("Realtime Setup Updates Every", 30, RECT{63, T + 360, 220, T + 375}, 7);
    // The edit box shows the same field as check box 162: the box is ticked for any number but 0,
    // and the edit shows the number itself. Changing one has to update the other, which the
    // handlers do.
    AddEdit("Realtime Setup EditBox", 163, RECT{220, T + 361, 250, T + 374}, FormatInt(s.playerRealTimeNotifications));
    AddLabel("frames", 30, RECT{250, T + 360, 290, T + 375}, 7);
    AddSettingCheck(s, 184);
    AddLabel("Update Cursor In Player Mode", 30, RECT{63, T + 380, 220, T + 395}, 7);
}

// Unlike the other two groups, this one shows values that are not in the layout settings: they are
// read from the editor's render settings, through pointers to variables of the matching type.
void PreferencesSetupWindow::BuildEnvironmentGroup(CUIKPrefs3DEditor* editor) {
    AddHeader("Environment", 28, RECT{340, T + 33, 460, T + 48});
    AddBackground("Environment Background", 29, RECT{330, T + 50, 620, T + 285});
    AddLabel("Ambient Color", 30, RECT{380, T + 60, 500, T + 80}, 7, 1);
    AddLine("Ambient Line", 76, RECT{400, T + 90, 550, T + 91});
    if (CUIKGraphicItem* t = AddLabel("Fog Settings", 30, RECT{340, T + 100, 600, T + 120}, 7, 1)) t->SetXAlign(1);
    AddLabel("Type:", 30, RECT{340, T + 125, 410, T + 145});
    if (CUIKComboBox* fog = AddCombo("Fog Type Combo", 37, RECT{410, T + 125, 520, T + 135})) {
        for (const char* n : kUIKFogTypeNames) fog->AddString(n);
        std::int32_t mode = 0;
        editor->GetRenderSetting(CUIK_RENDERSETTING_FOGMODE, &mode);
        // Only modes 0 to 3 have a name. Any other mode leaves the combo without a selection.
        if (mode >= 0 && mode < 4) fog->SelectString(kUIKFogTypeNames[mode]);
    }
    // Each value is read once and then used for both its edit box and its slider, so the two start
    // out equal.
    float start = 0, end = 0, density = 0;
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGSTART, &start);
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGEND, &end);
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGDENSITY, &density);
    AddLabel("Fog Start:", 30, RECT{340, T + 145, 410, T + 165}, 7);
    // The edit box is created first because the slider takes it as an argument. The ids of these
    // boxes and sliders are used again in ValidateRenderingEdit, which moves one pair when the
    // other is changed.
    CUIKEdit* startEdit = AddEdit("Fog Start EditBox", 38, RECT{410, T + 146, 480, T + 159}, Format("%g", start));
    AddSlider("Fog Start Slider", 41, RECT{490, T + 145, 590, T + 165}, 1.0f, 1000.0f, 100, start, startEdit, 0);
    AddLabel("Fog End:", 30, RECT{340, T + 165, 410, T + 185}, 7);
    CUIKEdit* endEdit = AddEdit("Fog End EditBox", 39, RECT{410, T + 166, 480, T + 179}, Format("%g", end));
    AddSlider("Fog End Slider", 42, RECT{490, T + 165, 590, T + 185}, 1.0f, 1000.0f, 100, end, endEdit, 0);
    AddLabel("Fog Density:", 30, RECT{340, T + 185, 410, T + 205}, 7);
    CUIKEdit* densityEdit = AddEdit("Fog Density EditBox", 40, RECT{410, T + 186, 480, T + 199}, Format("%g", density));
    AddSlider("Fog Density Slider", 43, RECT{490, T + 185, 590, T + 205}, 0.0f, 10.0f, 1000, density, densityEdit, 0);
    AddLabel("Fog Color", 30, RECT{380, T + 215, 500, T + 235}, 7, 1);
    AddLine("Fog Line", 76, RECT{400, T + 245, 550, T + 246});
    AddLabel("Background Color", 30, RECT{380, T + 255, 500, T + 275}, 7, 1);
    CreateSwatches();
}

// The first two groups share one reference to the editor's settings, while the environment group
// needs the editor itself. Without an editor the page stays empty, and HandleRenderingPage ignores
// its messages too.
void PreferencesSetupWindow::BuildRenderingPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor) return;
    CUIK3DLayoutSettings& s = editor->Settings();
    BuildAuthorModeGroup(s);
    BuildPlayerModeGroup(s);
    BuildEnvironmentGroup(editor);
}

// The swatches are real child windows, unlike the labels beside them, so they need an existing
// parent window and are not created without one.
void PreferencesSetupWindow::CreateSwatches() {
    CUIKWinWnd* wnd = GetWnd();
    if (!wnd || !wnd->GetSafeHwnd()) return;
    // A disabled window gets no mouse input, so a click on a swatch reaches the parent, where
    // PressOnSwatches works out which one was meant. Owner drawing leaves the painting to the
    // parent as well, which DrawSwatch does.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW;
    ambientSwatch_.Create("Ambient Color Frame", style, RECT{500, T + 60, 530, T + 80}, wnd, 44);
    fogSwatch_.Create("Fog Color Frame", style, RECT{500, T + 215, 530, T + 235}, wnd, 48);
    backgroundSwatch_.Create("Background Color Frame", style, RECT{500, T + 255, 530, T + 275}, wnd, 56);
}

// A swatch that has no window is skipped, so this can also be called when CreateSwatches returned
// early.
void PreferencesSetupWindow::DestroySwatches() {
    for (CButton* b : {&ambientSwatch_, &fogSwatch_, &backgroundSwatch_})
        if (b->GetSafeHwnd()) {
            b->Invalidate();
            b->DestroyWindow();
        }
}

// Maps the control ids given in CreateSwatches to the members. Null for any other id is how
// callers learn that it is not a swatch.
CButton* PreferencesSetupWindow::GetSwatch(UINT id) {
    switch (id) {
    case 44:
        return &ambientSwatch_;
    case 48:
        return &fogSwatch_;
    case 56:
        return &backgroundSwatch_;
    default:
        return nullptr;
    }
}

// Lists the driver's modes in combo 61 and selects the stored one, correcting the stored index on
// the way. It only adds entries and does not empty the combo, so it is meant for a combo that has
// just been created.
void PreferencesSetupWindow::FillRenderModes(WyDriverDesc* driver, CUIK3DLayoutSettings& s) {
    CUIKComboBox* modes = ComboItem(61);
    if (!modes || !driver) return;
    int windowed = DriverCanRenderInWindow(driver);
    // A mode index the driver does not have is taken as "in a window" (the
    // first mode for a driver that cannot draw in a window).
    if (s.playerRenderModeIndex >= driver->ModeCount || s.playerRenderModeIndex < -1) s.playerRenderModeIndex = -1;
    if (windowed) {
        int at = modes->AddString(kWindowed);
        // The -1 is stored as an unsigned value and becomes -1 again when OnRenderingCommand casts
        // the item data back to int.
        modes->SetItemData(at, static_cast<DWORD_PTR>(-1));
    } else if (s.playerRenderModeIndex < 0) {
        s.playerRenderModeIndex = 0;
    }
    for (int i = 0; i < driver->ModeCount; ++i) {
        const WyDisplayMode& m = driver->Modes[i];
        // Modes below 16 bits per pixel are left out, so positions in the combo and mode indices
        // differ. With modes of 8, 8 and 16 bits, the only one listed has index 2. The index is
        // therefore kept as item data.
        if (m.BitsPerPixel < 16) continue;
        CString text = ModeText(m);
        int at = modes->AddString(text.GetString());
        modes->SetItemData(at, static_cast<DWORD_PTR>(i));
        if (i == s.playerRenderModeIndex) {
            modes->SetCurSel(at);
            modes->SetEditText(text.GetString());
        }
    }
    // The index can still be -1 only for a driver that can draw in a window, since the branch
    // above turned it into 0 for the others. The windowed entry was added first, hence position 0.
    if (s.playerRenderModeIndex == -1) {
        modes->SetCurSel(0);
        modes->SetEditText(kWindowed);
    }
}

// ---------------------------------------------------------------- handling

void PreferencesSetupWindow::ChangeDriver(CUIKComboBox* combo) {
    // Switches the player to the driver chosen in the combo and fills the mode list again, keeping
    // the present screen size if the new driver offers it. The driver is matched by its
    // description, and the first match is taken.
    CUIKPrefs3DEditor* editor = Editor3D();
    CUIKPrefsApp* app = GetPreferencesApp();
    CUIK3DLayoutSettings& s = editor->Settings();
    int count = app->GetRenderDriverCount();
    bool haveSize = false;
    int width = 0, height = 0, bpp = 0;
    WyDriverDesc* current = app->GetRenderDriverDescription(s.playerDriverIndex);
    // The size has to be copied before the driver index changes, because the mode index means
    // something only in the old driver's list. When the player draws in a window the index is -1,
    // and there is no size to keep.
    if (current && s.playerRenderModeIndex >= 0 && s.playerRenderModeIndex < current->ModeCount) {
        const WyDisplayMode& m = current->Modes[s.playerRenderModeIndex];
        haveSize = true;
        width = m.Width;
        height = m.Height;
        bpp = m.BitsPerPixel;
    }
    CUIKString text = combo->GetSelectedString();
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
        if (WyDriverDesc* d = app->GetRenderDriverDescription(i))
            if (std::strcmp(d->Description, text.GetString()) == 0) found = i;
    // An unknown text, or the driver already in use, leaves both the settings and the mode list as
    // they are.
    if (found < 0 || found == s.playerDriverIndex) return;
    WyDriverDesc* driver = app->GetRenderDriverDescription(found);
    s.playerDriverIndex = found;
    CUIKComboBox* modes = ComboItem(61);
    if (!modes) return;
    modes->ResetContent();
    int windowed = DriverCanRenderInWindow(driver);
    if (windowed) {
        int at = modes->AddString(kWindowed);
        modes->SetItemData(at, static_cast<DWORD_PTR>(-1));
    }
    // The windowed value stands unless a mode of the same size is found below.
    s.playerRenderModeIndex = -1;
    bool sizeFound = false, exact = false;
    for (int i = 0; i < driver->ModeCount; ++i) {
        const WyDisplayMode& m = driver->Modes[i];
        if (m.BitsPerPixel < 16) continue;
        CString entry = ModeText(m);
        int at = modes->AddString(entry.GetString());
        modes->SetItemData(at, static_cast<DWORD_PTR>(i));
        // The first mode of the same size is taken, and later ones of that size replace it until
        // the depth matches too. Coming from 800x600x32, a list with 800x600x16, then 800x600x32
        // at 60Hz and at 75Hz ends on the 60Hz entry: it is exact, so the one after it is ignored.
        if (haveSize && m.Width == width && m.Height == height && !exact) {
            sizeFound = true;
            exact = m.BitsPerPixel == bpp;
            modes->SetCurSel(at);
            modes->SetEditText(entry.GetString());
            s.playerRenderModeIndex = i;
        }
    }
    // Without a mode of the same size the combo shows its first entry, which is the windowed one
    // if the driver has it.
    if (!sizeFound) {
        modes->SetCurSel(0);
        if (windowed) modes->SetEditText(kWindowed);
    }
}

// Passes changed render settings to the main view, but only if they concern the mode the editor is
// in now. A change to the player's settings while authoring is only stored. Ids other than the six
// tested here do nothing, so the caller can pass each command's id.
void PreferencesSetupWindow::ApplyGlobalRenderMode(UINT id) {
    CUIKPrefs3DEditor* editor = Editor3D();
    const CUIK3DLayoutSettings& s = editor->Settings();
    QzRenderContext* rc = editor->GetMainViewRenderContext();
    int authoring = editor->IsAuthoringMode();
    if ((id == 6 || id == 21 || id == 22) && authoring && rc)
        rc->SetGlobalRenderMode(static_cast<WyShadeType>(s.authorShadeType), s.authorRenderTypeTextured,
                                s.authorRenderTypeWireframe);
    if ((id == 12 || id == 23 || id == 24) && !authoring && rc)
        rc->SetGlobalRenderMode(static_cast<WyShadeType>(s.playerShadeType), s.playerRenderTypeTextured,
                                s.playerRenderTypeWireframe);
}

// Stores the new value first and then brings the views up to date. Returns 0 for an id that
// belongs to no control handled here, and then nothing is redrawn.
int PreferencesSetupWindow::OnRenderingCommand(UINT id, UINT code) {
    CUIKPrefs3DEditor* editor = Editor3D();
    CUIK3DLayoutSettings& s = editor->Settings();
    if (const CheckLine* c = FindCheck(id)) {
        std::int32_t& v = s.*c->setting;
        // Most fields are plain flags, but the one behind box 162 is a number of frames: a stored
        // 5 becomes 0 on the first click and 1, not 5, on the second.
        v = v ? 0 : 1;
        SetTick(id, v);
        // Boxes 14 and 20 are the curve settings of the two modes. The call is told which mode the
        // editor is in now and has to come after the flip.
        if (id == 14 || id == 20) editor->ShowSceneCurves(editor->IsAuthoringMode());
        // The edit box shows the same field, so it has to follow the tick.
        if (id == 162)
            if (CUIKEdit* e = EditItem(163)) e->SetText(FormatInt(s.playerRealTimeNotifications).GetString());
    } else if (id == 6 || id == 12) {
        CUIKComboBox* combo = ComboItem(id);
        if (code == CBN_SELCHANGE && combo) {
            CUIKString text = combo->GetSelectedString();
            // The entry is found by its text, and the index that the page shows is stored together
            // with the shade type that ApplyGlobalRenderMode passes on. The two have to stay
            // equal.
            for (int i = 0; i < 3; ++i)
                if (std::strcmp(text.GetString(), kUIKRenderTypeNames[i]) == 0) {
                    if (id == 6)
                        s.authorRenderTypeIndex = s.authorShadeType = i;
                    else
                        s.playerRenderTypeIndex = s.playerShadeType = i;
                }
        }
    } else if (id == 37) {
        CUIKComboBox* combo = ComboItem(id);
        if (code == CBN_SELCHANGE && combo) {
            CUIKString text = combo->GetSelectedString();
            // The counter is a 32-bit integer because its address is passed as the new value, the
            // type BuildEnvironmentGroup uses when it reads the fog mode.
            for (std::int32_t i = 0; i < 4; ++i)
                if (std::strcmp(text.GetString(), kUIKFogTypeNames[i]) == 0)
                    editor->SetRenderSetting(CUIK_RENDERSETTING_FOGMODE, &i);
        }
    } else if (id == 62) {
        CUIKComboBox* combo = ComboItem(id);
        if (code == CBN_SELCHANGE && combo) ChangeDriver(combo);
    } else if (id == 61) {
        CUIKComboBox* combo = ComboItem(id);
        if (code == CBN_SELCHANGE && combo) {
            // A negative position means no selection and is taken as the first entry. The count is
            // tested before the item data is read, since an empty list has no first entry.
            int at = combo->GetCurSel();
            if (at < 0) at = 0;
            // The item data, not the position, is the mode index. The inner cast to int brings
            // back the -1 of the windowed entry.
            if (combo->GetCount() > 0)
                s.playerRenderModeIndex = static_cast<std::int32_t>(static_cast<int>(combo->GetItemData(at)));
        }
    } else {
        return 0;
    }
    // Each branch that knows the id ends up here, even when a combo only reported something other
    // than a new selection.
    ApplyGlobalRenderMode(id);
    editor->InvalidateLayoutViews();
    return 1;
}

// Handles the colour box's reports: 0 means that the colour has changed, 1 and 2 that the box is
// closing.
void PreferencesSetupWindow::OnRenderingColorBox(WPARAM wParam) {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (wParam == 0) {
        // Without an open box or a target there is nothing to apply. The test also keeps slot 0 of
        // the two tables below from being used.
        if (colorBox_ && colorTarget_) {
            float r = 0, g = 0, b = 0;
            colorBox_->GetColor(&r, &g, &b);
            std::uint32_t color = RGBAFTOCOLOR(r, g, b, 0.0f);
            // Both tables are indexed by the target, 1 ambient, 2 fog, 3 background. OpenColorBox
            // has the same table of settings, and PressOnSwatches numbers its swatches in the same
            // order, so all of them have to change together.
            static const int codes[4] = {0, CUIK_RENDERSETTING_AMBIENT, CUIK_RENDERSETTING_FOGCOLOR,
                                         CUIK_RENDERSETTING_BACKGROUND};
            static const UINT swatches[4] = {0, 44, 48, 56};
            editor->SetRenderSetting(codes[colorTarget_], &color);
            CButton* swatch = GetSwatch(swatches[colorTarget_]);
            // The swatch keeps no colour of its own: DrawSwatch reads the render setting. The
            // setting therefore has to be written before the swatch is redrawn.
            if (swatch && swatch->GetSafeHwnd()) swatch->Invalidate();
            editor->InvalidateLayoutViews();
        }
    } else if (wParam == 1 || wParam == 2) {
        // The box reports its closing and destroys itself afterwards.
        // Other reports (an edit of this window validated) leave an open
        // box alone: the window still owns it.
        ForgetColorBox();
    }
}

// Reads the fog values and the player's update interval from their edit boxes. A fog value redraws
// the views and returns 1; the interval returns 0 without a redraw, as do ids that are not handled
// here.
int PreferencesSetupWindow::ValidateRenderingEdit(UINT id) {
    CUIKPrefs3DEditor* editor = Editor3D();
    CUIK3DLayoutSettings& s = editor->Settings();
    CString text;
    if (!(id == 38 || id == 39 || id == 40 || id == 163) || !EditText(id, &text)) return 0;
    const char* t = text.GetString();
    if (id == 163) {
        int n = std::atoi(t);
        // A negative number is refused and the stored one is shown again: with 10 stored, typing
        // -5 brings the 10 back. Text that is not a number counts as 0, which is accepted and
        // clears box 162.
        if (n >= 0)
            s.playerRealTimeNotifications = n;
        else
            n = s.playerRealTimeNotifications;
        if (CUIKEdit* e = EditItem(163)) e->SetText(FormatInt(n).GetString());
        SetTick(162, n != 0);
        return 0;
    }
    float f = UIKTypedNumber(t);
    if (id == 40) {
        editor->SetRenderSetting(CUIK_RENDERSETTING_FOGDENSITY, &f);
    } else if (id == 38) {
        editor->SetRenderSetting(CUIK_RENDERSETTING_FOGSTART, &f);
        float end = 0;
        editor->GetRenderSetting(CUIK_RENDERSETTING_FOGEND, &end);
        // Fog must not start beyond its end. With an end of 200, a typed start of 300 moves the
        // end to 300 as well, so the value just typed wins. The end's edit box and slider then
        // have to be moved by hand.
        if (!(f < end)) {
            editor->SetRenderSetting(CUIK_RENDERSETTING_FOGEND, &f);
            if (CUIKEdit* e = EditItem(39)) e->SetText(Format("%g", f).GetString());
            if (CUIKSlider* sl = SliderItem(42)) sl->SetPos(f);
        }
    } else {
        editor->SetRenderSetting(CUIK_RENDERSETTING_FOGEND, &f);
        float start = 0;
        editor->GetRenderSetting(CUIK_RENDERSETTING_FOGSTART, &start);
        // The same rule from the other side: with a start of 50, a typed end of 20 pulls the start
        // down to 20.
        if (!(f > start)) {
            editor->SetRenderSetting(CUIK_RENDERSETTING_FOGSTART, &f);
            if (CUIKEdit* e = EditItem(38)) e->SetText(Format("%g", f).GetString());
            if (CUIKSlider* sl = SliderItem(41)) sl->SetPos(f);
        }
    }
    editor->InvalidateLayoutViews();
    return 1;
}

// Opens the colour box for the swatch under the mouse. The cursor and the window rectangles are
// both in screen coordinates, so they can be compared directly. Swatches without a window are
// skipped.
void PreferencesSetupWindow::PressOnSwatches() {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    const UINT ids[3] = {44, 48, 56};
    for (int i = 0; i < 3; ++i) {
        CButton* swatch = GetSwatch(ids[i]);
        if (!swatch || !swatch->GetSafeHwnd()) continue;
        RECT r;
        swatch->GetWindowRect(&r);
        // Targets are counted from 1, because 0 means that no colour is being edited.
        if (::PtInRect(&r, cursor)) OpenColorBox(i + 1);
    }
}

// Passes each message on to the method for its kind. Nothing is handled without a 3D editor, so
// the methods called from here use the editor without testing for it.
int PreferencesSetupWindow::HandleRenderingPage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM) {
    if (!Editor3D()) return 0;
    const UINT id = LOWORD(wParam);
    switch (message) {
    case WM_COMMAND:
        return OnRenderingCommand(id, HIWORD(wParam));
    case CUIKWM_VALIDATE:
        // Edit boxes and the colour box send the same message, so both methods see it. The box's
        // reports 0, 1 and 2 are not ids of edit boxes here, and an id such as 38 is none of the
        // box's reports, so at most one of the two acts.
        OnRenderingColorBox(wParam);
        return ValidateRenderingEdit(id);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        PressOnSwatches();
        // The press is reported as not handled, even when it has opened the colour box.
        return 0;
    default:
        return 0;
    }
}

// Opens the colour box on one of the three colours, or turns a box that is already open to another
// one. The target must be 1, 2 or 3.
void PreferencesSetupWindow::OpenColorBox(int target) {
    CUIKPrefs3DEditor* editor = Editor3D();
    static const int codes[4] = {0, CUIK_RENDERSETTING_AMBIENT, CUIK_RENDERSETTING_FOGCOLOR,
                                 CUIK_RENDERSETTING_BACKGROUND};
    std::uint32_t color = 0;
    editor->GetRenderSetting(codes[target], &color);
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, each scaled to the range 0 to
    // 1. 0xFF8000 gives red 1, green 128 / 255 or about 0.5, and blue 0.
    float r = ((color >> 16) & 0xFF) / 255.0f, g = ((color >> 8) & 0xFF) / 255.0f, b = (color & 0xFF) / 255.0f;
    // The target is set before the box is given its colour, so that a change reported from then on
    // goes to the new swatch and not to the previous one.
    colorTarget_ = target;
    if (!colorBox_) {
        CUIKPrefsApp* app = GetPreferencesApp();
        colorBox_ = app ? app->CreateColorBox(this) : nullptr;
        // Without a box the target stays set, but OnRenderingColorBox tests the box as well and
        // ignores it.
        if (!colorBox_) return;
        colorBox_->ClearMessageHook();
    }
    colorBox_->SetOriginalColor(r, g, b);
    colorBox_->Show();
    colorBox_->SetColor(r, g, b);
}

// Only drops the window's hold on the box. The box is closing and destroys itself, so it must not
// be destroyed from here as well.
void PreferencesSetupWindow::ForgetColorBox() {
    colorBox_ = nullptr;
    colorTarget_ = 0;
}

// For a box that the window still owns. The member is cleared before Destroy is called, so a
// report that arrives while the box is closing finds no box to work with.
void PreferencesSetupWindow::DeleteColorBox() {
    CUIKPrefsColorBox* box = colorBox_;
    colorBox_ = nullptr;
    if (box) box->Destroy();
}

// Paints one swatch with the colour now stored in the render settings. It returns 1 on each path,
// also when there was nothing to draw or no device context.
int PreferencesSetupWindow::DrawSwatch(UINT id) {
    CUIKPrefs3DEditor* editor = Editor3D();
    CButton* swatch = GetSwatch(id);
    CUIKWinWnd* wnd = GetWnd();
    if (!editor || !swatch || !swatch->GetSafeHwnd() || !wnd) return 1;
    std::uint32_t color = 0;
    // The last case stands for id 56 alone, since GetSwatch has already turned away ids that are
    // not swatches.
    editor->GetRenderSetting(id == 44   ? CUIK_RENDERSETTING_AMBIENT
                             : id == 48 ? CUIK_RENDERSETTING_FOGCOLOR
                                        : CUIK_RENDERSETTING_BACKGROUND,
                             &color);
    // The setting has red in the high byte, while a Windows COLORREF has it in the low one, so the
    // bytes are taken apart and put together again: 0xFF0000 becomes 0x0000FF, and both mean red.
    COLORREF device = RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    RECT r;
    // The rectangle comes in screen coordinates. It is converted to the parent's client area next,
    // because the painting is done on the parent's device context and not on the button's.
    swatch->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, wnd->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    CDC* dc = wnd->GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return 1;
    }
    dc->FillSolidRect(&r, device);
    // The frame is drawn after the fill, which would otherwise cover it. Without a brush the
    // swatch is left without a border.
    if (CBrush* black = GetUIBrush(theUIColors[7])) dc->FrameRect(&r, black);
    wnd->ReleaseDC(dc);
    return 1;
}
