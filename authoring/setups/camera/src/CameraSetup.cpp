// The camera setup: its editor, the lines of page 0, their refresh from the
// camera, and what each control does to the camera.
#include "setups/camera/CameraSetup.h"

#include <cmath>
#include <cstdlib>

#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzTargetCamera.h"
#include "WyVector.h"
#include "host/Notifications.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

using namespace setupitems;

namespace {

CUIKEditor* MakeCameraEditor() { return new CameraEditor; }
// Constructing this object during static initialization ties the type name to MakeCameraEditor, so
// the editor is found by name without any caller naming the class. The constructor function passes
// no arguments, which is why both parameters of the CameraEditor constructor need defaults.
CUIKEditorRegistration gRegistration("CameraEditor", MakeCameraEditor);

// The camera takes and returns its field of view in radians while the page shows degrees, so every
// crossing between the two goes through this factor or its inverse below.
constexpr float kToDegrees = 57.295776f;
constexpr float kToRadians = 0.017453292f;
constexpr int kFocalLengths[] = {15, 20, 24, 28, 35, 50, 85, 135, 200};
struct AspectPreset {
    const char* name;
    DWORD data;
};
// The data packs the width in the high byte and the height in the low byte: 0x1009 is 16 by 9 and
// 0x1407 is 20 by 7. Both parts must fit in a byte, and the height must not be 0, because
// OnCommand divides by it when a preset is picked.
constexpr AspectPreset kAspects[] = {
    {"Normal", 0x0403}, {"Extended", 0x1009}, {"Widescreen", 0x0703}, {"Panoramic", 0x1407}};

// Ids of page 0.
enum : UINT {
    kFov = 128,
    kNear = 129,
    kFar = 130,
    kAspectX = 131,
    kAspectY = 132,
    kZoom = 133,
    kPerspective = 134,
    kOrthographic = 135,
    kFovSlider = 136,
    kNearSlider = 137,
    kFarSlider = 138,
    kZoomSlider = 139,
    kFocal = 140,
    kFocalCombo = 142,
    kShowCone = 143,
    kFocalSlider = 144,
    // Many labels share this id, as many lines share kLines, so an item that must be found again
    // later is looked up by its name together with the id.
    kLabel = 145,
    kLines = 150,
    kPlayerMode = 155,
    kAspectLabels = 156,
    kPerspectiveTitle = 157,
    kAspectCombo = 158,
    kRatio = 159,
    kDistance = 164,
    kDistanceBox = 165,
    kDistanceLabel1 = 167,
    kDistanceLabel2 = 168,
};

// The class id is compared for equality, so only that exact class counts as a target camera; the
// cast relies on this test. A null camera gives null.
QzTargetCamera* TargetCameraOf(QzCamera* camera) {
    return camera && camera->GetClassID() == kSetupClassTargetCamera ? static_cast<QzTargetCamera*>(camera) : nullptr;
}

// Null both for a camera of another class and for a target camera that has no target at present;
// callers treat the two alike.
Qz3dEntity* TargetOf(QzCamera* camera) {
    QzTargetCamera* t = TargetCameraOf(camera);
    return t ? t->GetTarget() : nullptr;
}

// An empty field reads as 0, which OnCommit rejects for the angle, the focal length and the
// clipping planes but accepts for the zoom.
float ReadFloat(const CUIKString& text) { return text.IsEmpty() ? 0.0f : UIKTypedNumber(text); }
// atoi stops at the first character that is not part of a whole number, so "16.9" reads as 16 and
// plain words read as 0.
int ReadInt(const CUIKString& text) { return text.IsEmpty() ? 0 : std::atoi(text); }

// A number shown twice: in its edit field and on its slider.
void ShowNumber(CUIKWindow* w, UINT edit, UINT slider, float value) {
    SetEditText(w, edit, Format("%g", value));
    SetSlider(w, slider, value);
}

}  // namespace

// Half the frame (18 mm) over the tangent of half the angle: 90 degrees gives 18 / tan(45) = 18
// mm. The result grows without limit as the angle nears 0, so callers that take typed input check
// the range first.
float FocalFromFov(float fov) { return 18.0f / std::tan(fov / 2.0f); }
// The inverse of FocalFromFov for angles between 0 and 180 degrees: 50 mm gives 2 * atan(0.36),
// about 39.6 degrees.
float FovFromFocal(float focal) { return 2.0f * std::atan(18.0f / focal); }

// Tries widths from 1 upwards and derives the height from each, so the first hit is the smallest
// pair. For 1.33, widths 1 to 3 give no height, 2.0 and 1.5; width 4 gives trunc(3.007) = 3 and 4
// / 3 = 1.3333, which is within 0.01. The outputs are written only on success.
bool FindAspectRatio(float ratio, int* x, int* y, float* found) {
    // Written as a negated comparison so that a NaN is turned away together with 0 and negative
    // ratios.
    if (!(ratio > 0.0f)) return false;
    float candidate = -1.0f;
    for (int cx = 1; cx <= 10000; ++cx) {
        const int cy = static_cast<int>(static_cast<float>(cx) / ratio);
        // While the width is still smaller than the ratio the height truncates to 0. The division
        // is then skipped and the candidate stays at -1, which can't match a positive ratio.
        if (cy != 0) candidate = static_cast<float>(cx) / static_cast<float>(cy);
        if (candidate > ratio - 0.01f && candidate < ratio + 0.01f) {
            *x = cx;
            *y = cy;
            *found = candidate;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- editor

CameraEditor::CameraEditor(CUIKEntitySet* edited, CUIKWindow* frame) : SetupEditor(edited, frame, kCameraEditorGuid) {
    SetClassID(UIK_CLASS_CAMERAEDITOR);
    SetName("CameraEditor");
    // These two ids are what the camera adds to the observed notifications; each has its own case
    // in HandleNotification.
    Observe({UINotify::CameraFovChanged, UINotify::CameraZoomChanged});
    SetViewedObjectTitle("Target");
}

// The new view joins the editor's list of views, which the SetupOpened case later walks to rename
// them. An unknown name returns null and leaves the list as it was.
CUIKView* CameraEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Camera Setup")) return nullptr;
    auto* view = new CameraSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// The base class handles the notification first, then this method updates what is particular to a
// camera. It returns 0 on every path, whether or not anything was refreshed.
int CameraEditor::HandleNotification(CUIKNotification* n) {
    SetupEditor::HandleNotification(n);
    QzObject* object = nullptr;
    if (!n || !GetEditedObject(&object, kSetupClassCamera)) return 0;
    auto* camera = static_cast<QzCamera*>(object);
    Qz3dEntity* target = TargetOf(camera);
    const std::uint32_t id = n->GetNotificationID();
    QzObject* data = NotificationObject(n);
    // Apart from a refresh, only news about the edited camera or its target goes on. The target
    // has to count too, since moving it changes the distance shown.
    if (id != UINotify::SetupRefresh && data != camera && (!target || data != target)) return 0;
    if (!GetSetupLayout()) return 0;
    // Runs the action on each camera view that shows the parameter page and has a page window,
    // skipping the rest. An action that returns false ends the walk early.
    auto cameraViews = [this](auto&& act) {
        for (int i = 0; i < GetSetupViewCount(); ++i) {
            auto* v = dynamic_cast<CameraSetupView*>(GetSetupView(i));
            if (v && v->GetClassID() == UIK_CLASS_CAMERASETUPVIEW && v->GetCurrentPage() == kPageParameter &&
                v->GetPageWindow())
                if (!act(v)) return false;
        }
        return true;
    };
    switch (id) {
    case UINotify::CameraFovChanged:
        cameraViews([camera](CameraSetupView* v) {
            CUIKWindow* w = v->GetPageWindow();
            const float degrees = camera->GetFov() * kToDegrees;
            // The focal length is derived from the field of view each time, so a change to the
            // angle has to refresh both pairs of controls and the preset list.
            const float focal = FocalFromFov(camera->GetFov());
            if (w->GetControl(kFov) && w->GetControl(kFovSlider)) {
                ShowNumber(w, kFov, kFovSlider, degrees);
            }
            if (w->GetControl(kFocal) && w->GetControl(kFocalSlider)) {
                ShowNumber(w, kFocal, kFocalSlider, focal);
            }
            if (auto* combo = dynamic_cast<CUIKComboBox*>(w->GetControl(kFocalCombo))) {
                v->MatchFocalPreset(focal);
                // No preset matched, so the text is cleared too; otherwise the list could go on
                // showing a focal length the camera no longer has.
                if (combo->GetCurSel() < 0) combo->SetEditText("");
            }
            return true;
        });
        break;
    case UINotify::CameraZoomChanged:
        cameraViews([camera](CameraSetupView* v) {
            CUIKWindow* w = v->GetPageWindow();
            if (w->GetControl(kZoom) && w->GetControl(kZoomSlider)) {
                ShowNumber(w, kZoom, kZoomSlider, camera->GetOrthographicZoom());
            }
            return true;
        });
        break;
    case UINotify::SetupOpened:
        // The name depends on the class of the camera now being edited, so it is set again at each
        // opening, in both directions, and on all views of the editor.
        for (int i = 0; i < GetSetupViewCount(); ++i)
            if (auto* v = static_cast<CUIKView*>(GetViews()->GetAt(i)))
                v->SetName(TargetCameraOf(camera) ? "Target Camera Setup" : "Camera Setup");
        break;
    case UINotify::PlacementChanged: {
        // Works on a copy so that the sender's notification keeps its id and data. The copies go
        // straight to the base class handler rather than back into this method, which would
        // otherwise recurse on PlacementChanged.
        CUIKNotification copy(*n);
        copy.SetNotificationID(UINotify::OrientationChanged);
        SetupEditor::HandleNotification(&copy);
        // With a target, the base class is also told of a placement change whose data is the
        // target, whichever of the two was reported as moved.
        if (target) {
            copy.SetNotificationID(UINotify::PlacementChanged);
            copy.SetData(target);
            SetupEditor::HandleNotification(&copy);
        }
        cameraViews([camera](CameraSetupView* v) {
            WindowDC dc(v->GetPageWindow());
            // Without a device context nothing can be drawn, so the walk over the views stops
            // here.
            if (!dc) return false;
            v->UpdateDistance(dc.get(), camera, true);
            return true;
        });
        break;
    }
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

CameraSetupView::CameraSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_CAMERASETUPVIEW);
    SetName("Camera Setup");
    SetLineFlags(0x3B);
    // The rectangles in BuildLines have to stay inside this size; at present they reach 800 across
    // and 290 down.
    SetPageSize(0, 820, 300);
}

// Virtual calls made in a destructor don't reach derived classes, and the qualified name makes
// that plain. A view that was closed earlier passes through CloseView a second time here.
CameraSetupView::~CameraSetupView() { CameraSetupView::CloseView(); }

int CameraSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int CameraSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

// Only creates the items and controls; RefreshValues fills them in from the camera. The ids and
// names given here are what the other methods look items up by, so a change to either has to be
// made in both places.
int CameraSetupView::BuildLines() {
    BuildTransformLines();
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    const COLORREF p1 = GetUIColor(1), p3 = GetUIColor(3), p7 = GetUIColor(7);
    if (CUIKGraphicItem* box = Area(w, "Distance TextBox", RECT{420, 55, 600, 85}, kDistanceBox, true))
        box->SetBackColor(p1);
    Label(w, "Distance from camera", RECT{420, 55, 550, 70}, kDistanceLabel1);
    Label(w, "to target :", RECT{420, 70, 530, 85}, kDistanceLabel2);
    // Later lookups use the id kDistance, not the name. The back colour is the same as that of the
    // box behind it.
    if (auto* t = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("Test", CUIK_GRAPHICITEM_TEXT, RECT{540, 73, 600, 85}, p7, kDistance, nullptr)))
        t->SetBackColor(p1);
    Line(w, "General Line", RECT{25, 110, 26, 150}, kLines);
    CheckBox(w, "Check InPlayerMode", RECT{45, 114, 57, 126}, kPlayerMode);
    Label(w, "Show in player mode", RECT{60, 110, 200, 130}, kLabel);
    CheckBox(w, "Check Show Cone", RECT{45, 134, 57, 146}, kShowCone);
    Label(w, "Show cone", RECT{60, 130, 200, 150}, kLabel);
    Label(w, "Projection Type", RECT{220, 110, 400, 130}, kLabel);
    Line(w, "Projection Type Line", RECT{225, 130, 226, 170}, kLines);
    CheckBox(w, "Check Perspective", RECT{245, 134, 257, 146}, kPerspective);
    Label(w, "Perspective", RECT{260, 130, 400, 150}, kLabel);
    CheckBox(w, "Check Orthographic", RECT{245, 154, 257, 166}, kOrthographic);
    Label(w, "Orthographic", RECT{260, 150, 400, 170}, kLabel);
    Label(w, "Aspect Ratio", RECT{220, 190, 400, 210}, kLabel);
    if (CUIKComboBox* c = Combo(w, "Aspect Defines ComboBox", RECT{320, 190, 400, 200}, p7, kAspectCombo)) {
        // The packed ratio travels as item data, so picking or matching a preset never has to
        // parse the displayed name.
        for (const AspectPreset& a : kAspects) c->SetItemData(c->AddString(a.name), a.data);
        c->SelectString("");
    }
    Line(w, "Aspect Ratio Line", RECT{225, 210, 226, 270}, kLines);
    Label(w, "X :", RECT{240, 210, 265, 230}, kAspectLabels);
    Edit(w, "X Aspect EditBox", RECT{300, 213, 370, 226}, kAspectX);
    Label(w, "Y :", RECT{240, 230, 265, 250}, kAspectLabels);
    Edit(w, "Y Aspect EditBox", RECT{300, 233, 370, 246}, kAspectY);
    Label(w, "Ratio :", RECT{240, 250, 295, 270}, kAspectLabels);
    Edit(w, "Ratio EditBox", RECT{300, 253, 370, 266}, kRatio);
    Label(w, "Perspective", RECT{420, 110, 500, 130}, kPerspectiveTitle);
    if (CUIKComboBox* c = Combo(w, "Focal Defines ComboBox", RECT{540, 110, 600, 120}, p7, kFocalCombo)) {
        // The item data holds the length in whole millimetres, which OnCommand and
        // MatchFocalPreset read instead of the "50 mm" text.
        for (int f : kFocalLengths) c->SetItemData(c->AddString(FormatInt("%d mm", f)), static_cast<DWORD>(f));
        c->SelectString("");
    }
    Line(w, "Perspective Line", RECT{425, 130, 426, 210}, kLines);
    const COLORREF sc[5] = {p1, p3, p7, p7, p7};
    Label(w, "Field of view", RECT{440, 130, 560, 150}, kLabel);
    CUIKEdit* fov = Edit(w, "Field of view EditBox", RECT{545, 133, 595, 146}, kFov);
    // The slider spans 1 to 179 degrees, but OnCommit takes any typed angle strictly between 0 and
    // 180, so the field can hold a value such as 0.5 that lies off the slider.
    Slider(w, "Field of view Slider", RECT{445, 150, 570, 170}, kFovSlider, 1.0f, 179.0f, 3600, fov, sc[0], sc[1],
           sc[2], sc[3], sc[4]);
    Label(w, "Focal length", RECT{440, 170, 560, 190}, kLabel);
    CUIKEdit* focal = Edit(w, "Focal length EditBox", RECT{545, 173, 595, 186}, kFocal);
    // The range is narrower than what the angle slider can produce: 1 degree corresponds to a
    // focal length of about 2063 mm and 179 degrees to about 0.16 mm.
    Slider(w, "Focal length Slider", RECT{445, 190, 570, 210}, kFocalSlider, 1.0f, 250.0f, 500, focal, sc[0], sc[1],
           sc[2], sc[3], sc[4]);
    // Shares the id kLines with the rules on the page, so ShowOrthographicLines finds it by name
    // and id. It covers the area that is wiped when the zoom lines are hidden.
    Area(w, "Orthographic Parameter Box", RECT{420, 230, 600, 290}, kLines, true);
    Label(w, "Orthographic Parameter", RECT{420, 230, 600, 250}, kLabel);
    Line(w, "Orthographic Parameter Line", RECT{425, 250, 426, 290}, kLines);
    Label(w, "Ortho zoom", RECT{440, 250, 560, 270}, kLabel);
    CUIKEdit* zoom = Edit(w, "Ortho zoom EditBox", RECT{545, 253, 595, 266}, kZoom);
    Slider(w, "Ortho zoom Slider", RECT{445, 270, 570, 290}, kZoomSlider, 0.0f, 3.0f, 300, zoom, sc[0], sc[1], sc[2],
           sc[3], sc[4]);
    Label(w, "Clipping", RECT{620, 110, 700, 130}, kLabel);
    Line(w, "Clipping Line", RECT{625, 130, 626, 210}, kLines);
    Label(w, "Near clip", RECT{640, 130, 760, 150}, kLabel);
    CUIKEdit* nearEdit = Edit(w, "Near clip EditBox", RECT{745, 133, 795, 146}, kNear);
    Slider(w, "Near clip Slider", RECT{645, 150, 770, 170}, kNearSlider, 1.0f, 5000.0f, 100, nearEdit, sc[0], sc[1],
           sc[2], sc[3], sc[4]);
    Label(w, "Far clip", RECT{640, 170, 760, 190}, kLabel);
    CUIKEdit* farEdit = Edit(w, "Far clip EditBox", RECT{745, 173, 795, 186}, kFar);
    Slider(w, "Far clip Slider", RECT{645, 190, 770, 210}, kFarSlider, 1.0f, 5000.0f, 100, farEdit, sc[0], sc[1], sc[2],
           sc[3], sc[4]);
    return 0;
}

// Shows the distance for a camera with a target and hides it for any other. With setReadOnly false
// only the distance items change, and the orientation lines keep their present state.
void CameraSetupView::UpdateDistance(CDC* dc, QzCamera* camera, bool setReadOnly) {
    CUIKWindow* w = GetPageWindow();
    if (!w || !camera) return;
    Qz3dEntity* target = TargetOf(camera);
    CUIKGraphicItem* box = w->GetGraphicItem(kDistanceBox);
    CUIKGraphicItem* text = w->GetGraphicItem(kDistance);
    CUIKGraphicItem* l1 = w->GetGraphicItem(kDistanceLabel1);
    CUIKGraphicItem* l2 = w->GetGraphicItem(kDistanceLabel2);
    if (target) {
        // The wipe has to come before the drawing: it clears the old number, so a shorter one
        // leaves no digits behind, and doing it later would erase the new text.
        Wipe(box, dc);
        WyVector a, b;
        // Both positions are read with the same null reference, so their difference is a distance
        // in one coordinate system.
        camera->GetPosition(&a, nullptr);
        target->GetPosition(&b, nullptr);
        if (text) {
            text->Show();
            text->SetText(Format("%#.4f", Magnitude(b - a)));
            text->Draw(dc);
        }
        for (CUIKGraphicItem* l : {l1, l2})
            if (l) {
                l->Show();
                l->Draw(dc);
            }
        // While there is a target the orientation lines are made read-only; the other branch opens
        // them again when the same view turns to a camera without one.
        if (setReadOnly) SetOrientationReadOnly(1);
    } else {
        // The items are hidden before the box is wiped, so that the wipe removes what they had
        // already drawn.
        for (CUIKGraphicItem* i : {text, l1, l2})
            if (i) i->Hide();
        Wipe(box, dc);
        if (setReadOnly) SetOrientationReadOnly(0);
    }
}

void CameraSetupView::MatchFocalPreset(float focal) {
    auto* c = GetPageWindow() ? dynamic_cast<CUIKComboBox*>(GetPageWindow()->GetControl(kFocalCombo)) : nullptr;
    if (!c) return;
    // Clearing first means that a length without a preset ends with no selection instead of the
    // previous one.
    c->SetCurSel(-1);
    const int whole = static_cast<int>(focal);
    for (int i = 0; i < c->GetCount(); ++i)
        if (static_cast<int>(c->GetItemData(i)) == whole) {
            c->SetCurSel(i);
            return;
        }
}

// Both numbers must match, not just their quotient: 16 and 9 match 0x1009 (0x10 = 16, 0x09 = 9),
// but 32 and 18 select nothing although the ratio is the same.
void CameraSetupView::MatchAspectPreset(int x, int y) {
    auto* c = GetPageWindow() ? dynamic_cast<CUIKComboBox*>(GetPageWindow()->GetControl(kAspectCombo)) : nullptr;
    if (!c) return;
    c->SetCurSel(-1);
    for (int i = 0; i < c->GetCount(); ++i) {
        const auto data = static_cast<DWORD>(c->GetItemData(i));
        if (static_cast<int>(data >> 8) == x && static_cast<int>(data & 0xFF) == y) {
            c->SetCurSel(i);
            return;
        }
    }
}

// Shows or hides the zoom label, line, field and slider and redraws them at once. Each item is
// checked for null, so a partly built page is tolerated.
void CameraSetupView::ShowOrthographicLines(int show) {
    CUIKWindow* w = GetPageWindow();
    if (!w) return;
    WindowDC dc(w);
    if (!dc) return;
    // The ids kLabel and kLines are shared across the page, so the name is needed to pick out
    // these particular items.
    CUIKGraphicItem* items[3] = {w->GetGraphicItem("Orthographic Parameter", kLabel),
                                 w->GetGraphicItem("Orthographic Parameter Line", kLines),
                                 w->GetGraphicItem("Ortho zoom", kLabel)};
    auto* edit = dynamic_cast<CUIKEdit*>(w->GetControl(kZoom));
    auto* slider = dynamic_cast<CUIKSlider*>(w->GetControl(kZoomSlider));
    CUIKGraphicItem* box = w->GetGraphicItem("Orthographic Parameter Box", kLines);
    if (show) {
        for (CUIKGraphicItem* i : items)
            if (i) {
                i->Show();
                i->Draw(dc.get());
            }
        if (edit) {
            edit->Show();
            edit->Draw();
            // The field has a graphic item under the same id as its control, and that item is
            // drawn separately from the control itself.
            if (CUIKGraphicItem* item = w->GetGraphicItem(kZoom)) item->Draw(dc.get());
        }
        if (slider) {
            slider->Show();
            slider->Draw();
        }
        if (box) box->Hide();
    } else {
        for (CUIKGraphicItem* i : items)
            if (i) i->Hide();
        if (edit) {
            edit->Hide();
            edit->Draw();
        }
        if (slider) {
            slider->Hide();
            slider->Draw();
        }
        // Comes after everything is hidden, so the wipe clears the pixels the items leave behind.
        Wipe(box, dc.get());
    }
}

// Copies the camera's state into the page; apart from the base class call, the steps here only
// read the camera. Without a layout, a current scene, an edited camera or a page window it stops
// early and returns 0.
int CameraSetupView::RefreshValues() {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout || !QzGetCurrentScene()) return 0;
    SetupView::RefreshValues();
    QzObject* object = nullptr;
    if (!GetEditedObject(&object, kSetupClassCamera)) return 0;
    auto* camera = static_cast<QzCamera*>(object);
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    {
        // The inner block releases this device context before ShowOrthographicLines takes one of
        // its own for the same window.
        WindowDC dc(w);
        if (!dc) return 0;
        UpdateDistance(dc.get(), camera, true);
    }
    // Both marks show whether the camera is in the layout's list; a list that is null counts as
    // not containing it.
    Mark(w, kShowCone, layout->ConeCameras() && layout->ConeCameras()->PtrFind(camera));
    Mark(w, kPlayerMode, layout->PlayerModeCameras() && layout->PlayerModeCameras()->PtrFind(camera));
    const int type = camera->GetProjectionType();
    // Any type other than 1 shows the zoom lines, while each mark below needs its exact type, 1
    // for perspective and 2 for orthographic.
    ShowOrthographicLines(type == 1 ? 0 : 1);
    Mark(w, kPerspective, type == 1);
    Mark(w, kOrthographic, type == 2);
    int x = 0, y = 0;
    camera->GetAspectRatio(x, y);
    MatchAspectPreset(x, y);
    SetEditText(w, kAspectX, FormatInt("%d", x));
    SetEditText(w, kAspectY, FormatInt("%d", y));
    // A height of 0 shows the ratio as 0.0000 instead of dividing by it.
    SetEditText(w, kRatio, Format("%#.4f", y ? static_cast<float>(x) / static_cast<float>(y) : 0.0f));
    const float degrees = camera->GetFov() * kToDegrees;
    ShowNumber(w, kFov, kFovSlider, degrees);
    // The focal length is worked out from the angle, as only the field of view is read from the
    // camera.
    const float focal = FocalFromFov(camera->GetFov());
    ShowNumber(w, kFocal, kFocalSlider, focal);
    MatchFocalPreset(focal);
    ShowNumber(w, kZoom, kZoomSlider, camera->GetOrthographicZoom());
    ShowNumber(w, kNear, kNearSlider, camera->GetFrontPlane());
    ShowNumber(w, kFar, kFarSlider, camera->GetBackPlane());
    return 0;
}

LRESULT CameraSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
    // The base class sees each message first, and a nonzero answer from it ends the handling here.
    const LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam);
    if (base) return base;
    CUIKSetupLayout* layout = GetSetupLayout();
    QzObject* object = nullptr;
    if (!layout || !layout->MainRenderContext() || !GetEditedObject(&object, kSetupClassCamera)) return 0;
    // For WM_COMMAND the low word is the control's id and the high word its notification code. Id
    // 0 is ignored, as are messages for windows other than the page.
    const UINT id = LOWORD(wParam);
    if (!GetPageWindow() || window != GetPageWindow() || id == 0) return 0;
    if (message == WM_COMMAND)
        OnCommand(id, HIWORD(wParam), static_cast<QzCamera*>(object));
    else if (message == CUIKWM_VALIDATE)
        OnCommit(id, static_cast<QzCamera*>(object));
    return 0;
}

// A case that ends in break goes on to redraw the layout views; one that returns does not. The
// layout is used without a check because HandleViewEvent has already made sure there is one.
void CameraSetupView::OnCommand(UINT id, UINT code, QzCamera* camera) {
    CUIKSetupLayout* layout = GetSetupLayout();
    CUIKWindow* w = GetPageWindow();
    // Membership in the list is the state itself, and the mark follows it. With a null list
    // neither changes.
    auto toggle = [&](QzObjectArray* list, UINT box) {
        if (!list) return;
        if (list->PtrFind(camera)) {
            list->Remove(camera);
            Mark(w, box, false);
        } else {
            list->InsertRear(camera);
            Mark(w, box, true);
        }
    };
    switch (id) {
    case kPerspective:
        // The two boxes act as a pair: both marks are set outright rather than toggled, so
        // clicking the marked one keeps it marked.
        Mark(w, kPerspective, true);
        Mark(w, kOrthographic, false);
        camera->SetProjectionType(1);
        ShowOrthographicLines(0);
        break;
    case kOrthographic:
        Mark(w, kOrthographic, true);
        Mark(w, kPerspective, false);
        camera->SetProjectionType(2);
        ShowOrthographicLines(1);
        break;
    case kShowCone:
        toggle(layout->ConeCameras(), kShowCone);
        break;
    case kPlayerMode:
        // Outside authoring mode a selected camera can't be switched here: the box is marked again
        // and the list is left untouched.
        if (!layout->AuthoringMode() && layout->Selection() && layout->Selection()->PtrFind(camera))
            Mark(w, kPlayerMode, true);
        else
            toggle(layout->PlayerModeCameras(), kPlayerMode);
        return;
    case kFocalCombo:
        if (code == CBN_SELCHANGE)
            if (auto* c = dynamic_cast<CUIKComboBox*>(w->GetControl(kFocalCombo)))
                if (c->GetCurSel() >= 0) {
                    const float f = static_cast<float>(c->GetItemData(c->GetCurSel()));
                    // A preset sets the angle, since that is what the camera takes: 50 mm is
                    // stored as about 39.6 degrees in radians. The fields and sliders of both
                    // numbers are updated to match.
                    const float fov = FovFromFocal(f);
                    SetEditText(w, kFov, Format("%g", fov * kToDegrees));
                    SetEditText(w, kFocal, FormatInt("%d", static_cast<int>(f)));
                    SetSlider(w, kFovSlider, fov * kToDegrees);
                    SetSlider(w, kFocalSlider, f);
                    camera->SetFov(fov);
                }
        break;
    case kAspectCombo:
        if (code == CBN_SELCHANGE)
            if (auto* c = dynamic_cast<CUIKComboBox*>(w->GetControl(kAspectCombo)))
                if (c->GetCurSel() >= 0) {
                    const auto data = static_cast<DWORD>(c->GetItemData(c->GetCurSel()));
                    const int x = static_cast<int>(data >> 8), y = static_cast<int>(data & 0xFF);
                    SetEditText(w, kAspectX, FormatInt("%d", x));
                    SetEditText(w, kAspectY, FormatInt("%d", y));
                    SetEditText(w, kRatio, Format("%#.4f", static_cast<float>(x) / static_cast<float>(y)));
                    camera->SetAspectRatio(x, y);
                }
        break;
    default:
        return;
    }
    layout->InvalidateLayoutViews();
}

// The ratio field sets width and height together, while the other two set one of them and refresh
// the ratio. A true result makes OnCommit redraw the layout views.
bool CameraSetupView::CommitAspect(UINT id, QzCamera* camera, float value, int whole) {
    CUIKWindow* w = GetPageWindow();
    int x = 0, y = 0;
    if (id == kRatio) {
        float candidate = 0.0f;
        if (!FindAspectRatio(value, &x, &y, &candidate)) {
            // No ratio to find (0 or less, or beyond the search): the
            // camera's own again.
            camera->GetAspectRatio(x, y);
            candidate = y ? static_cast<float>(x) / static_cast<float>(y) : 0.0f;
        }
        // Shows the ratio of the pair that was found, not the typed one: 1.33 becomes 4 by 3 and
        // is shown as 1.3333.
        SetEditText(w, kRatio, Format("%#.4f", candidate));
        SetEditText(w, kAspectX, FormatInt("%d", x));
        SetEditText(w, kAspectY, FormatInt("%d", y));
        MatchAspectPreset(x, y);
        camera->SetAspectRatio(x, y);
        return true;
    }
    camera->GetAspectRatio(x, y);
    // A reference, so assigning to it changes x or y itself and the calls below see the new pair.
    int& component = id == kAspectX ? x : y;
    if (whole == component) return false;
    // Zero, a negative number or text without a number leaves the component as the camera has it,
    // and the field then shows that value again.
    if (whole > 0) {
        component = whole;
        camera->SetAspectRatio(x, y);
        SetEditText(w, kRatio, Format("%g", static_cast<float>(x) / static_cast<float>(y)));
    }
    SetEditText(w, id, FormatInt("%d", component));
    MatchAspectPreset(x, y);
    return true;
}

// Applies a committed field to the camera and brings the controls that depend on it into line. A
// value refused by the angle, focal length or clipping cases puts the camera's present value back
// and returns without redrawing the layout.
void CameraSetupView::OnCommit(UINT id, QzCamera* camera) {
    CUIKSetupLayout* layout = GetSetupLayout();
    CUIKWindow* w = GetPageWindow();
    // The text is parsed both ways up front; the whole number is used only for the aspect width
    // and height.
    const CUIKString text = GetControlText(w, id);
    const float value = ReadFloat(text);
    const int whole = ReadInt(text);
    switch (id) {
    case kFov: {
        // Only a field of view strictly between 0 and 180 degrees gives a
        // finite projection; anything else shows the current one again.
        if (!(value > 0.0f && value < 180.0f)) {
            ShowNumber(w, kFov, kFovSlider, camera->GetFov() * kToDegrees);
            return;
        }
        const float fov = value * kToRadians;
        camera->SetFov(fov);
        const float focal = FocalFromFov(fov);
        ShowNumber(w, kFocal, kFocalSlider, focal);
        MatchFocalPreset(focal);
        break;
    }
    case kFocal: {
        // Any positive length is accepted, including ones off the slider, since FovFromFocal then
        // always gives an angle between 0 and 180 degrees.
        if (!(value > 0.0f)) {
            const float focal = FocalFromFov(camera->GetFov());
            ShowNumber(w, kFocal, kFocalSlider, focal);
            return;
        }
        const float fov = FovFromFocal(value);
        camera->SetFov(fov);
        ShowNumber(w, kFov, kFovSlider, fov * kToDegrees);
        // Matches the typed length itself rather than one recomputed from the angle, so rounding
        // can't push 50 down to 49 and miss its preset.
        MatchFocalPreset(value);
        break;
    }
    case kNear:
        if (!(value > 0.0f)) {
            ShowNumber(w, kNear, kNearSlider, camera->GetFrontPlane());
            return;
        }
        camera->SetFrontPlane(value);
        // Keeps the far plane from lying in front of the near one by moving it along: near 500
        // with far 400 sets both to 500.
        if (camera->GetBackPlane() < value) {
            camera->SetBackPlane(value);
            ShowNumber(w, kFar, kFarSlider, value);
        }
        break;
    case kFar:
        if (!(value > 0.0f)) {
            ShowNumber(w, kFar, kFarSlider, camera->GetBackPlane());
            return;
        }
        camera->SetBackPlane(value);
        // The same rule from the other side: a far plane of 300 with the near one at 500 pulls the
        // near plane back to 300.
        if (camera->GetFrontPlane() > value) {
            camera->SetFrontPlane(value);
            ShowNumber(w, kNear, kNearSlider, value);
        }
        break;
    case kAspectX:
    case kAspectY:
    case kRatio:
        if (!CommitAspect(id, camera, value, whole)) return;
        break;
    case kZoom:
        // Unlike the other numbers the zoom isn't range-checked, so an empty field sets it to 0.
        camera->SetOrthographicZoom(value);
        SetSlider(w, kZoomSlider, value);
        break;
    // These ids don't belong to this file's own controls. Committing them only redraws the
    // distance, and only for a camera with a target; the read-only state of the orientation lines
    // is left alone.
    case 41:
    case 42:
    case 43:
        if (TargetOf(camera)) {
            WindowDC dc(w);
            if (dc) UpdateDistance(dc.get(), camera, false);
        }
        return;
    default:
        return;
    }
    layout->InvalidateLayoutViews();
}
