// The actions and interface page (page 1): tool steps, the orbit tool's
// target and selection rule, the interface objects' sizes, what creation
// tools do, the curve tools' view-plane distances, the on-screen debug data
// and the world extents.
#include <cstdio>
#include <cstdlib>

#include "Qz2/Qz2dEntity.h"
#include "PreferencesPages.h"
#include "app/PreferencesSetupWindow.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"

namespace {

using Float = float CUIK3DLayoutSettings::*;
using Int = std::int32_t CUIK3DLayoutSettings::*;

// One row of the increments list. The same row drives both directions: BuildIncrementsAndOrbit
// creates the box from it, and FloatOf later finds the setting again by the box's id.
struct StepLine {
    const char* label;
    const char* edit;
    UINT id;
    // A pointer to member rather than an address, so the constant table can be applied to
    // whichever settings object the editor hands over.
    Float setting;
};

// Row order is display order only. The ids are not consecutive (the ortho zoom row has 100 between
// 72 and 73), so a row has to be found by searching for its id, not by subtracting a base.
const StepLine kSteps[8] = {
    {"Object Rotation", "Object Rotation EditBox", 68, &CUIK3DLayoutSettings::objectRotateStep},
    {"Object Scaling", "Object Scaling EditBox", 69, &CUIK3DLayoutSettings::objectScaleStep},
    {"Camera Rotation (Orbit)", "Camera Rotation EditBox", 70, &CUIK3DLayoutSettings::cameraRotateStep},
    {"Camera Translation (Pan)", "Camera Translation EditBox", 71, &CUIK3DLayoutSettings::cameraTranslateStep},
    {"Camera Zoom (Dolly/Zoom)", "Camera Zoom EditBox", 72, &CUIK3DLayoutSettings::cameraZoomStep},
    {"Camera Ortho Zoom (Dolly/Zoom)", "Camera Ortho Zoom EditBox", 100,
     &CUIK3DLayoutSettings::cameraOrthographicZoomStep},
    {"Camera Roll", "Camera Roll EditBox", 73, &CUIK3DLayoutSettings::cameraRollStep},
    {"Camera Fov", "Camera Fov EditBox", 74, &CUIK3DLayoutSettings::cameraFovStep},
};

// One interface object kind: a check box for the constant-size flag, plus an edit box and a slider
// that show the same size value.
struct SizeLine {
    const char* label;
    const char* check;
    UINT checkId;
    Int constant;
    const char* edit;
    UINT editId;
    Float size;
    const char* slider;
    UINT sliderId;
};

// The Cameras and Lights rows have their edit and slider ids crossed relative to the check box
// ids: Cameras is 150 with 155 and 159, Lights is 151 with 154 and 158. Pair them through the row,
// never by arithmetic on the check box id.
const SizeLine kSizes[4] = {
    {"Frames", "Check Frames", 149, &CUIK3DLayoutSettings::constantFrame, "Frames EditBox", 153,
     &CUIK3DLayoutSettings::frameZoomPercentage, "Frames Slider", 157},
    {"Cameras", "Check Cameras", 150, &CUIK3DLayoutSettings::constantCamera, "Cameras EditBox", 155,
     &CUIK3DLayoutSettings::cameraZoomPercentage, "Cameras Slider", 159},
    {"Lights", "Check Lights", 151, &CUIK3DLayoutSettings::constantLight, "Lights EditBox", 154,
     &CUIK3DLayoutSettings::lightZoomPercentage, "Lights Slider", 158},
    {"Curve Points", "Check Curve Points", 152, &CUIK3DLayoutSettings::constantCurvePoint, "Curve Points EditBox", 156,
     &CUIK3DLayoutSettings::curvePointZoomPercentage, "Curve Points Slider", 160},
};

struct CreationLine {
    const char* check;
    UINT id;
    const char* label;
    Int setting;
};

// The first two ids run backwards (173, then 172), so the id does not give the row. Building and
// clicking both take the setting from the row that holds the id.
const CreationLine kCreation[4] = {
    {"Check ShowLightCone", 173, "Automatic show light cone", &CUIK3DLayoutSettings::autoShowLightCone},
    {"Check ShowCameraCone", 172, "Automatic show camera cone", &CUIK3DLayoutSettings::autoShowCameraCone},
    {"Check ShowEntitiesInPlayerMode", 174, "Automatic show entities in player mode",
     &CUIK3DLayoutSettings::autoShowEntitiesInPlayerMode},
    {"Check ShowSetup", 175, "Automatic show setup", &CUIK3DLayoutSettings::autoShowSetup},
};

// The world extents' six boxes: min X, Y, Z then max X, Y, Z.
float* WorldValue(CUIK3DLayoutSettings& s, UINT id) {
    // BuildWorldSize dereferences the result unchecked, which holds because it asks only for 187
    // to 192. FloatOf passes arbitrary ids and relies on the null from the default case.
    switch (id) {
    case 187:
        return &s.worldSize.Min.x;
    case 188:
        return &s.worldSize.Min.y;
    case 189:
        return &s.worldSize.Min.z;
    case 190:
        return &s.worldSize.Max.x;
    case 191:
        return &s.worldSize.Max.y;
    case 192:
        return &s.worldSize.Max.z;
    default:
        return nullptr;
    }
}

// The float setting an edit box of the page stores into; null for another id.
float* FloatOf(CUIK3DLayoutSettings& s, UINT id) {
    // The id ranges of the tables and the single boxes do not overlap, so the order of these
    // searches does not affect the result. For example, id 70 gives cameraRotateStep, while 155
    // misses kSteps and gives cameraZoomPercentage.
    for (const StepLine& l : kSteps)
        if (l.id == id) return &(s.*l.setting);
    for (const SizeLine& l : kSizes)
        if (l.editId == id) return &(s.*l.size);
    if (id == 145) return &s.cameraPlaneDistance;
    if (id == 146) return &s.cameraPlaneDistanceOrtho;
    if (id == 179) return &s.freeCameraOrbitValue;
    return WorldValue(s, id);
}

}  // namespace

// Passes on the null when AddText creates nothing, so a caller that uses the result has to check
// it.
CUIKGraphicItem* PreferencesSetupWindow::AddSubHeading(const char* name, UINT id, const RECT& r, int color) {
    CUIKGraphicItem* t = AddText(name, id, r, color, 1);
    if (t) t->SetXAlign(1);
    return t;
}

void PreferencesSetupWindow::BuildIncrementsAndOrbit(CUIK3DLayoutSettings& s) {
    // Actions.
    AddHeader("Actions", 65, RECT{40, T + 33, 120, T + 48});
    AddBackground("Actions Background", 66, RECT{20, T + 50, 310, T + 270});
    AddSubHeading("Constant Values (Increments)", 30, RECT{30, T + 55, 300, T + 75}, 7);
    // The bound repeats the size of kSteps. FloatOf walks the whole table, so a row added there
    // without raising this bound would have a lookup but no box on the page.
    for (int k = 0; k < 8; ++k) {
        // Rows are 20 apart: the last one, k = 7, starts at T + 240 and ends at T + 260, just
        // inside the background's bottom edge at T + 270.
        int y = T + 100 + 20 * k;
        AddLabel(kSteps[k].label, 30, RECT{40, y, k == 5 ? 210 : 200, y + 20}, 7);
        AddEdit(kSteps[k].edit, kSteps[k].id, RECT{220, y + 1, 270, y + 14}, Format("%g", s.*kSteps[k].setting));
    }

    // Orbit action.
    AddHeader("Orbit Action", 181, RECT{30, T + 273, 300, T + 288});
    AddBackground("Orbit Actions Background", 182, RECT{20, T + 290, 310, T + 445});
    AddSubHeading("Free Cameras Target Position", 30, RECT{30, T + 295, 300, T + 315}, 4);
    // The position in this array is the value kept in freeCameraOrbitType, and the ids must stay
    // 176 plus that position, because the click handler recovers the type by subtracting 176.
    const struct {
        const char* check;
        UINT id;
        const char* label;
        int right;
    } orbit[3] = {{"Check CameraPercent", 176, "N percent between frontplane and backplane", 295},
                  {"Check CameraOffset", 177, "N units plus the frontplane", 210},
                  {"Check CameraFixed", 178, "Fixed position", 210}};
    for (int k = 0; k < 3; ++k) {
        int y = T + 320 + 20 * k;
        AddCheckBox(orbit[k].check, orbit[k].id, RECT{46, y + 2, 58, y + 14}, s.freeCameraOrbitType == k);
        AddLabel(orbit[k].label, 30, RECT{63, y, orbit[k].right, y + 20}, 7);
    }
    CUIKEdit* orbitEdit =
        AddEdit("FreeCamera EditBox", 179, RECT{220, T + 381, 270, T + 394}, Format("%g", s.freeCameraOrbitValue));
    // The cast is unchecked and depends on the item type passed in the call, so the two must be
    // changed together.
    auto* orbitSlider = static_cast<CUIKSlider*>(AddGraphicItem(
        "FreeCamera Slider", CUIK_GRAPHICITEM_SLIDER, RECT{110, T + 380, 210, T + 400}, theUIColors[7], 180, nullptr));
    if (orbitSlider) {
        if (CUIKGraphicItem* item = GetGraphicItem(180))
            item->SetColors(theUIColors[1], theUIColors[5], theUIColors[7], theUIColors[7], theUIColors[7]);
        orbitSlider->SetRange(1.0f, 100.0f, 100);
        orbitSlider->SetPos(s.freeCameraOrbitValue);
        // The slider's 1 to 100 range suits only type 0, the percentage. The other types hold a
        // distance or position, so they leave just the edit box on show.
        if (s.freeCameraOrbitType != 0) {
            orbitSlider->Hide();
            orbitSlider->Draw();
        }
        // The link is made in both directions, and only when both controls exist.
        if (orbitEdit) {
            orbitSlider->SetAttachedControl(orbitEdit);
            orbitEdit->SetAttachedControl(orbitSlider);
        }
    }
    AddLabel("Orbit around selection", 30, RECT{30, T + 415, 145, T + 435}, 7);
    if (CUIKComboBox* around = AddCombo("Orbit Around", 183, RECT{150, T + 414, 300, T + 424})) {
        // The list index is stored as orbitSelectionType, so the order of these strings is part of
        // the setting's meaning: 0 for selected objects, 1 for a locked selection, 2 for never.
        around->AddString("only if objects selected");
        around->AddString("only if selection is locked");
        around->AddString("never");
        around->SetCurSel(s.orbitSelectionType);
    }
}

void PreferencesSetupWindow::BuildSizesAndSetups(CUIKPrefs3DEditor* editor, CUIK3DLayoutSettings& s) {
    // Global.
    AddHeader("Global", 101, RECT{340, T + 388, 420, T + 403});
    AddBackground("Global Background", 102, RECT{320, T + 405, 620, T + 430});
    Qz2dEntity* debug = editor->GetDebugEntity();
    // The tick reflects the debug entity's current visibility, not a stored setting. Without an
    // entity the box starts clear.
    AddCheckBox("Check Debug Data", 164, RECT{346, T + 412, 358, T + 424}, debug && debug->IsVisible());
    AddLabel("Show On-screen Debug Data", 30, RECT{363, T + 410, 530, T + 425}, 7);

    // Interface objects.
    AddHeader("Interface Objects", 147, RECT{340, T + 33, 450, T + 48});
    AddBackground("Interface Objects Background", 148, RECT{320, T + 50, 620, T + 180});
    AddSubHeading("Constant Size On Screen", 30, RECT{330, T + 55, 610, T + 75}, 7);
    for (int k = 0; k < 4; ++k) {
        const SizeLine& l = kSizes[k];
        int y = T + 90 + 20 * k;
        AddLabel(l.label, 30, RECT{363, y, 440, y + 20}, 7);
        AddCheckBox(l.check, l.checkId, RECT{346, y + 2, 358, y + 14}, s.*l.constant);
        CUIKEdit* e = AddEdit(l.edit, l.editId, RECT{450, y + 1, 490, y + 14}, Format("%g", s.*l.size));
        // The slider gets the row's edit box and the same starting value. FloatOf knows only the
        // edit box's id, so in this page's handler the size is written when that box is validated.
        AddSlider(l.slider, l.sliderId, RECT{500, y, 600, y + 20}, 1.0f, 100.0f, 100, s.*l.size, e, 0);
    }

    // Setups.
    AddHeader("Setups", 170, RECT{340, T + 183, 420, T + 198});
    AddBackground("Setups Background", 171, RECT{320, T + 200, 620, T + 385});
    AddSubHeading("On Creation...", 30, RECT{330, T + 205, 610, T + 225}, 7);
    for (int k = 0; k < 4; ++k) {
        // The fourth row ends at T + 310, exactly where the Curve Setup heading begins, so a fifth
        // would need the lower half of the panel moved.
        int y = T + 230 + 20 * k;
        AddCheckBox(kCreation[k].check, kCreation[k].id, RECT{346, y + 2, 358, y + 14}, s.*kCreation[k].setting);
        AddLabel(kCreation[k].label, 30, RECT{363, y, 580, y + 20}, 7);
    }
    AddSubHeading("Curve Setup", 143, RECT{330, T + 310, 610, T + 330}, 4);
    AddLabel("View Plane Distance", 30, RECT{340, T + 335, 523, T + 355}, 7);
    AddEdit("View Plane Distance EditBox", 145, RECT{540, T + 336, 590, T + 349}, Format("%g", s.cameraPlaneDistance));
    AddLabel("View Plane Distance (Ortho)", 30, RECT{340, T + 355, 523, T + 375}, 7);
    AddEdit("View Plane Distance Ortho EditBox", 146, RECT{540, T + 356, 590, T + 369},
            Format("%g", s.cameraPlaneDistanceOrtho));
}

void PreferencesSetupWindow::BuildWorldSize(CUIK3DLayoutSettings& s) {
    AddHeader("World Size (Extents)", 185, RECT{650, T + 33, 800, T + 48});
    AddBackground("World Background", 186, RECT{630, T + 50, 920, T + 150});
    AddSubHeading("Min", 30, RECT{670, T + 55, 730, T + 75}, 7);
    const char* axes[3] = {"X:", "Y:", "Z:"};
    const char* minNames[3] = {"WorldXMin EditBox", "WorldYMin EditBox", "WorldZMin EditBox"};
    const char* maxNames[3] = {"WorldXMax EditBox", "WorldYMax EditBox", "WorldZMax EditBox"};
    for (int k = 0; k < 3; ++k) {
        int y = T + 80 + 20 * k;
        AddLabel(axes[k], 193, RECT{650, y, 670, y + 20}, 7);
        // The id is both the box's identity and the key for its value: k = 2 gives 189 and Min.z
        // here, and 192 and Max.z in the second loop. The format shows whole numbers, so 12.3
        // appears as 12.
        AddEdit(minNames[k], 187 + k, RECT{670, y + 1, 730, y + 14}, Format("%.0f", *WorldValue(s, 187 + k)));
    }
    AddSubHeading("Max", 30, RECT{760, T + 55, 820, T + 75}, 7);
    for (int k = 0; k < 3; ++k) {
        int y = T + 80 + 20 * k;
        AddLabel(axes[k], 194, RECT{740, y, 760, y + 20}, 7);
        AddEdit(maxNames[k], 190 + k, RECT{760, y + 1, 820, y + 14}, Format("%.0f", *WorldValue(s, 190 + k)));
    }
}

// The helpers fill the controls from the editor's own settings object, the one HandleActionsPage
// writes to. Without an editor the page stays empty.
void PreferencesSetupWindow::BuildActionsPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor) return;
    CUIK3DLayoutSettings& s = editor->Settings();
    BuildIncrementsAndOrbit(s);
    BuildSizesAndSetups(editor, s);
    BuildWorldSize(s);
}

// Changes go straight into the editor's settings as each control reports, with no temporary copy.
// Every path returns 0.
int PreferencesSetupWindow::HandleActionsPage(CUIKWindow*, UINT message, WPARAM wParam, LPARAM) {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor) return 0;
    CUIK3DLayoutSettings& s = editor->Settings();
    const UINT id = LOWORD(wParam);
    if (message == WM_COMMAND) {
        // Any nonzero flag becomes 0 and zero becomes 1, so the stored value and the tick agree
        // after each click.
        auto flip = [&](std::int32_t& v) {
            v = v ? 0 : 1;
            SetTick(id, v);
        };
        // Check box ids are unique across both tables, so one command flips at most one setting.
        for (const SizeLine& l : kSizes)
            if (l.checkId == id) flip(s.*l.constant);
        for (const CreationLine& l : kCreation)
            if (l.id == id) flip(s.*l.setting);
        if (id == 164) {
            if (Qz2dEntity* debug = editor->GetDebugEntity()) {
                // The new state is the opposite of what the entity shows now, so the tick follows
                // the entity even if its visibility was changed elsewhere.
                int shown = debug->IsVisible() ? 0 : 1;
                debug->Show(shown);
                SetTick(164, shown);
                editor->InvalidateLayoutViews();
            }
        } else if (id >= 176 && id <= 178) {
            // Clicking 177 stores 1. The loop below then resets all three ticks, making the check
            // boxes act as one exclusive choice; clicking the chosen one again leaves it ticked.
            s.freeCameraOrbitType = static_cast<std::int32_t>(id - 176);
            for (UINT b = 176; b <= 178; ++b) SetTick(b, b == id);
            // Repeats the visibility rule used when the page was built: the slider appears only
            // for type 0.
            if (CUIKSlider* slider = SliderItem(180)) {
                if (id == 176)
                    slider->Show();
                else
                    slider->Hide();
                slider->Draw();
            }
        } else if (id == 183 && HIWORD(wParam) == CBN_SELCHANGE) {
            if (CUIKComboBox* combo = ComboItem(183)) {
                int at = combo->GetCurSel();
                // A combo box reports a negative index when nothing is selected. Falling back to 0
                // in both the control and the setting keeps them matched and keeps a negative type
                // out of the settings.
                if (at < 0) {
                    at = 0;
                    combo->SetCurSel(0);
                }
                s.orbitSelectionType = at;
            }
        }
    } else if (message == CUIKWM_VALIDATE && id != 0) {
        // Only an edit box's text is read: the colour box's reports carry
        // 1 and 2, the ids of the Cancel and OK buttons.
        CString text;
        float* value = FloatOf(s, id);
        // An id with no float setting, or a box whose text cannot be fetched, leaves the settings
        // untouched.
        if (value && EditText(id, &text)) *value = UIKTypedNumber(text.GetString());
    }
    return 0;
}
