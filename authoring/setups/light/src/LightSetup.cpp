// The light setup: its editor, page 0 by light type, its refresh, and what
// each control does to the light.
#include "setups/light/LightSetup.h"

#include <cstdlib>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzTargetLight.h"
#include "WyColor.h"
#include "host/Notifications.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "setups/colourbox/UIKColorBox.h"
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

// Shows a light on one page and writes the author's input back to it. The editor takes
// notifications about the light, picks the layout row for its type and has the view refresh; the
// view builds controls for all types, then hides and fills them from the light. Input returns
// through HandleViewEvent, which hands clicks to OnLightCommand and typed values or colour box
// reports to OnLightValidate. The light is looked up from the editor for every event, not stored
// in the view. The view does hold the swatch and the open colour box, whose pointer is cleared as
// soon as the box goes.
CUIKEditor* MakeLightEditor() { return new LightEditor; }
// Constructed with the file's other statics, so the factory is tied to the name "LightEditor"
// without a call from here.
CUIKEditorRegistration gRegistration("LightEditor", MakeLightEditor);

// The light keeps its cone angles in radians and the page shows degrees: 0.785398 on the light
// reads 45 in the edit box.
constexpr float kToDegrees = 57.295776f;
constexpr float kToRadians = 0.017453292f;

// The edit, slider and check box ids must be unique on the page, as controls are fetched by id.
// kAreas and kLabels are shared by many graphic items, which are told apart by name as well.
enum : UINT {
    kActive = 128,
    kSpecular = 129,
    kConstant = 134,
    kLinear = 135,
    kQuadratic = 136,
    kRange = 137,
    kHotSpot = 138,
    kFallOff = 139,
    kShowInfluence = 140,
    kFallOffShape = 141,
    kConstantSlider = 145,
    kLinearSlider = 146,
    kQuadraticSlider = 147,
    kHotSpotSlider = 148,
    kFallOffSlider = 149,
    kFallOffShapeSlider = 150,
    kRangeSlider = 151,
    kColorFrame = 161,
    kAreas = 168,
    kLabels = 169,
    kPlayerMode = 170,
};

// The layout one light type asks for: flags go to SetLineFlags, width and height to page 0, and
// name becomes the view's title.
struct TypeRow {
    int type;
    const char* name;
    DWORD flags;
    int width, height;
};
// The widths cut the page at the groups: 420 stops where the attenuation box starts, 620 where the
// spot cone box starts, and 820 takes in both. A group moved in BuildLines needs its width changed
// here too.
constexpr TypeRow kTypes[] = {{1, "Point Light Setup", 0x1, 620, 260},
                              {2, "Spot Light Setup", 0x9, 820, 260},
                              {3, "Directional Light Setup", 0x2, 420, 160},
                              {4, "Parallel Light Setup", 0x1, 420, 160}};

// A type without a row gives nullptr, and the editor then leaves flags, size and title as they
// were.
const TypeRow* RowOf(int type) {
    for (const TypeRow& r : kTypes)
        if (r.type == type) return &r;
    return nullptr;
}

// One value line: a label, an edit box and a slider for the same number. BuildRow creates the line
// from it and ShowGroup finds the parts again by the same names and ids.
struct ValueRow {
    const char* label;
    RECT labelRect;
    const char* edit;
    UINT editId;
    const char* slider;
    UINT sliderId;
    float min, max;
    int steps;
};

// The minimum is 0 for all rows, and y is the top of a label 20 high. Constant, for example, gets
// the label rectangle 440, 130, 500, 150.
ValueRow Row(const char* label, int labelRight, const char* edit, UINT editId, const char* slider, UINT sliderId, int x,
             int y, float max, int steps) {
    // x: the group's left (Constant 440, Hot spot 640).
    return {label, RECT{x, y, labelRight, y + 20}, edit, editId, slider, sliderId, 0.0f, max, steps};
}

// ShowGroup indexes rows 0 to 2 of this table and of kSpotCone, so both must keep three entries.
// Here 10 over 1000 steps makes 0.01 a step.
const ValueRow kAttenuation[] = {
    Row("Constant", 500, "Constant EditBox", kConstant, "Constant Slider", kConstantSlider, 440, 130, 10.0f, 1000),
    Row("Linear", 500, "Linear EditBox", kLinear, "Linear Slider", kLinearSlider, 440, 170, 10.0f, 1000),
    Row("Quadratic", 500, "Quadratic EditBox", kQuadratic, "Quadratic Slider", kQuadraticSlider, 440, 210, 10.0f,
        1000)};
// The two angles are in degrees, 180 over 360 steps, half a degree each. The longer "Fall off
// Shape" label runs to 740, just short of its edit box at 745.
const ValueRow kSpotCone[] = {
    Row("Hot spot", 700, "Hot spot EditBox", kHotSpot, "Hot spot Slider", kHotSpotSlider, 640, 130, 180.0f, 360),
    Row("Fall off", 700, "Fall off EditBox", kFallOff, "Fall off Slider", kFallOffSlider, 640, 170, 180.0f, 360),
    Row("Fall off Shape", 740, "Fall off Shape EditBox", kFallOffShape, "Fall off Shape Slider", kFallOffShapeSlider,
        640, 210, 10.0f, 100)};

// Places the parts relative to the label's corner: Constant at 440, 130 gets its edit at 545 to
// 595 and its slider from y 150 to 170, where the next row begins. The edit is created before the
// slider because the slider is given it as its partner.
void BuildRow(CUIKWindow* w, const ValueRow& r, bool hidden) {
    const int x = r.labelRect.left, y = r.labelRect.top;
    CUIKGraphicItem* label = Label(w, r.label, r.labelRect, kLabels);
    CUIKEdit* edit = Edit(w, r.edit, RECT{x + 105, y + 3, x + 155, y + 16}, r.editId);
    CUIKSlider* slider = Slider(w, r.slider, RECT{x + 5, y + 20, x + 130, y + 40}, r.sliderId, r.min, r.max, r.steps,
                                edit, GetUIColor(1), GetUIColor(2), GetUIColor(7), GetUIColor(7), GetUIColor(7));
    // The light's type plays no part while building, so rows that only some types use can start
    // hidden until a refresh shows them.
    if (!hidden) return;
    if (label) label->Hide();
    if (edit) edit->Hide();
    if (slider) slider->Hide();
}

// Gives nullptr when there is no editor or when it has no edited object of the light class, so
// callers must test the result before they use it.
QzLight* EditedLight(SetupEditor* e) {
    QzObject* o = nullptr;
    return e && e->GetEditedObject(&o, kSetupClassLight) ? static_cast<QzLight*>(o) : nullptr;
}

// The class id is tested before the downcast, since a plain QzLight has no target to ask for. It
// may still return nullptr for a target light whose target is not set.
Qz3dEntity* TargetOf(QzLight* light) {
    return light && light->GetClassID() == kSetupClassTargetLight ? static_cast<QzTargetLight*>(light)->GetTarget()
                                                                  : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- editor

LightEditor::LightEditor(CUIKEntitySet* edited, CUIKWindow* frame) : SetupEditor(edited, frame, kLightEditorGuid) {
    SetClassID(UIK_CLASS_LIGHTEDITOR);
    SetName("LightEditor");
    SetViewedObjectTitle("Target");
}

// A name that does not match gives nullptr. The new view joins the tail of the editor's own list
// before it is returned, so the caller's pointer is not the only one to it.
CUIKView* LightEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Light Setup")) return nullptr;
    auto* view = new LightSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// Lets the base handle the notification first, then acts on two ids: 3 lays the page out again, 16
// turns a move into an orientation change. The result is 0 on every path.
int LightEditor::HandleNotification(CUIKNotification* n) {
    if (!GetSetupLayout() || !n) return 0;
    SetupEditor::HandleNotification(n);
    QzLight* light = EditedLight(this);
    if (!light) return 0;
    Qz3dEntity* target = TargetOf(light);
    const std::uint32_t id = n->GetNotificationID();
    QzObject* data = NotificationObject(n);
    // The target counts only if there is one. Without that test a notification with no object
    // would match a light with no target, as both pointers are null.
    if (id != 47 && data != light && (!target || data != target)) return 0;
    if (id == 3) {
        for (int i = 0; i < GetSetupViewCount(); ++i) {
            auto* view = dynamic_cast<LightSetupView*>(GetSetupView(i));
            if (!view) continue;
            // The type is read afresh, so a light that changed type while shown gets its new
            // layout here, before the refresh below hides and shows the groups to match.
            const TypeRow* row = RowOf(static_cast<int>(light->GetType()));
            if (row) {
                view->SetLineFlags(row->flags);
                view->SetPageSize(0, row->width, row->height);
                // Only a spot light has a viewed object. For the other types it is reset to
                // nullptr, or the target of an earlier spot would stay.
                SetViewedObject(row->type == 2 ? target : nullptr);
                view->SetName(row->name);
            }
            // The values are written only while the parameter page is the current one.
            if (view->GetCurrentPage() == kPageParameter) view->RefreshValues();
        }
    } else if (id == 16 && ((data == light && light->GetType() == 2) || (target && data == target))) {
        // Moving a spot or its target changes the direction between them, so the base is told of a
        // turn as well. The id is changed on a copy, which leaves the sender's notification as it
        // was for whoever reads it next.
        CUIKNotification copy(*n);
        copy.SetNotificationID(UINotify::OrientationChanged);
        SetupEditor::HandleNotification(&copy);
    }
    return 0;
}

// ---------------------------------------------------------------- view

LightSetupView::LightSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_LIGHTSETUPVIEW);
}

// The pointer is cleared before Discard, so a report the box might send while it goes no longer
// matches lightBox_. The swatch window is destroyed here, while its CButton member still exists.
LightSetupView::~LightSetupView() {
    if (lightBox_) {
        CUIKColorBox* box = lightBox_;
        lightBox_ = nullptr;
        box->Discard();
    }
    SetupView::CloseView();
    if (colorFrame_.GetSafeHwnd()) colorFrame_.DestroyWindow();
}

int LightSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int LightSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

// Creates the controls of every light type without looking at the light; RefreshValues later
// decides what shows. Names, ids and rectangles used here are looked up or repeated in the refresh
// code, so change them together. Without a page window it stops after the transform lines.
int LightSetupView::BuildLines() {
    BuildTransformLines();
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    Line(w, "General Line", RECT{25, 110, 26, 150}, kAreas);
    CheckBox(w, "Check InPlayerMode", RECT{45, 114, 57, 126}, kPlayerMode);
    Label(w, "Show in player mode", RECT{60, 110, 200, 130}, kLabels);
    // This area covers just the specular line, 130 to 150, so that the refresh can wipe that line
    // alone for a type without it.
    Area(w, "Specular Box", RECT{25, 130, 200, 150}, kAreas, true);
    CheckBox(w, "Check Specular", RECT{45, 134, 57, 146}, kSpecular);
    Label(w, "Specular", RECT{60, 130, 200, 150}, kLabels);
    Label(w, "Influence", RECT{220, 110, 300, 130}, kLabels);
    CheckBox(w, "Check Active", RECT{305, 114, 317, 126}, kActive);
    Label(w, "Active", RECT{320, 110, 400, 130}, kLabels);
    Line(w, "Color Line", RECT{225, 130, 226, 220}, kAreas);
    Label(w, "Color", RECT{235, 130, 305, 150}, kLabels);
    // The page can be built more than once but there is one swatch member, and a CWnd that still
    // has a window can't be created again.
    if (colorFrame_.GetSafeHwnd()) colorFrame_.DestroyWindow();
    // The swatch is disabled, so Windows gives its mouse clicks to the page, and HandleViewEvent
    // tests the cursor against it. As an owner-drawn button it is painted through WM_DRAWITEM.
    if (CWnd* page = w->GetWnd())
        colorFrame_.Create("Color Frame", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, RECT{345, 130, 375, 150},
                           page, kColorFrame);
    Area(w, "Range Box", RECT{225, 155, 370, 220}, kAreas, true);
    Label(w, "Range", RECT{235, 155, 315, 175}, kLabels);
    // The edit comes first because the slider below takes it as its partner. That slider starts at
    // 1, not at 0 like those of the value rows.
    CUIKEdit* range = Edit(w, "Range EditBox", RECT{345, 158, 395, 171}, kRange);
    Slider(w, "Range Slider", RECT{245, 175, 370, 195}, kRangeSlider, 1.0f, 1000.0f, 1000, range, GetUIColor(1),
           GetUIColor(2), GetUIColor(7), GetUIColor(7), GetUIColor(7));
    CheckBox(w, "Check Show Cone", RECT{245, 204, 257, 216}, kShowInfluence);
    Label(w, "Show influence", RECT{260, 200, 400, 220}, kLabels);
    Area(w, "Attenuation Box", RECT{420, 110, 595, 250}, kAreas, true);
    Label(w, "Attenuation", RECT{420, 110, 500, 130}, kLabels);
    Line(w, "Attenuation Line", RECT{425, 130, 426, 260}, kAreas);
    for (const ValueRow& r : kAttenuation) BuildRow(w, r, false);
    Area(w, "Spot cone Box", RECT{620, 110, 795, 260}, kAreas, true);
    // The spot cone's title, line and rows are created hidden, as the group belongs to type 2
    // alone.
    if (CUIKGraphicItem* title = Label(w, "Spot cone", RECT{620, 110, 700, 130}, kLabels)) title->Hide();
    if (CUIKGraphicItem* line = Line(w, "Spot cone Line", RECT{625, 130, 626, 260}, kAreas)) line->Hide();
    for (const ValueRow& r : kSpotCone) BuildRow(w, r, true);
    return 0;
}

// Shows or hides one of the two groups at once, drawing through its own device context instead of
// waiting for a repaint. Without a page window or a context nothing changes.
void LightSetupView::ShowGroup(bool spot, int show) {
    CUIKWindow* w = GetPageWindow();
    if (!w) return;
    WindowDC dc(w);
    if (!dc) return;
    const char* title = spot ? "Spot cone" : "Attenuation";
    const char* line = spot ? "Spot cone Line" : "Attenuation Line";
    const ValueRow* rows = spot ? kSpotCone : kAttenuation;
    // Found by the names and ids BuildLines used; an item that isn't found is skipped in the loop
    // below.
    CUIKGraphicItem* items[5] = {w->GetGraphicItem(title, kLabels), w->GetGraphicItem(line, kAreas),
                                 w->GetGraphicItem(rows[0].label, kLabels), w->GetGraphicItem(rows[1].label, kLabels),
                                 w->GetGraphicItem(rows[2].label, kLabels)};
    CUIKGraphicItem* box = w->GetGraphicItem(spot ? "Spot cone Box" : "Attenuation Box", kAreas);
    for (CUIKGraphicItem* i : items)
        if (i) {
            if (show) {
                i->Show();
                i->Draw(dc.get());
            } else {
                i->Hide();
            }
        }
    for (int k = 0; k < 3; ++k) {
        auto* edit = dynamic_cast<CUIKEdit*>(w->GetControl(rows[k].editId));
        auto* slider = dynamic_cast<CUIKSlider*>(w->GetControl(rows[k].sliderId));
        if (edit) {
            if (show)
                edit->Show();
            else
                edit->Hide();
            edit->Draw();
            // The edit id also belongs to a graphic item, which is drawn separately after the
            // control.
            if (show)
                if (CUIKGraphicItem* item = w->GetGraphicItem(rows[k].editId)) item->Draw(dc.get());
        }
        if (slider) {
            if (show)
                slider->Show();
            else
                slider->Hide();
            slider->Draw();
        }
    }
    // Hiding the parts does not clear the pixels they left, so the group's box is wiped last, once
    // all the parts are hidden. When the group shows, the box itself is hidden.
    if (show) {
        if (box) box->Hide();
    } else {
        Wipe(box, dc.get());
    }
}

void LightSetupView::ShowSpotConeLines(int show) { ShowGroup(true, show); }
void LightSetupView::ShowAttenuationLines(int show) { ShowGroup(false, show); }

// Copies the light to the page: check marks first, then the groups its type has, then the numbers.
// Each type branch sets both the shown and the hidden state, because the same page may have shown
// another type just before. Without a layout, light or page window it returns early.
int LightSetupView::RefreshValues() {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout) return 0;
    SetupView::RefreshValues();
    QzLight* light = EditedLight(GetSetupEditor());
    CUIKWindow* w = GetPageWindow();
    if (!light || !w) return 0;
    const int type = static_cast<int>(light->GetType());
    // The player mode mark is not a property of the light but its membership in the layout's list;
    // a missing list counts as unmarked.
    Mark(w, kPlayerMode, layout->PlayerModeLights() && layout->PlayerModeLights()->PtrFind(light));
    Mark(w, kActive, light->GetActivity() != 0);
    WindowDC dc(w);
    if (!dc) return 0;
    if (auto* specular = dynamic_cast<CUIKButton*>(w->GetControl(kSpecular))) {
        Mark(w, kSpecular, light->GetSpecularFlag() != 0);
        CUIKGraphicItem* general = w->GetGraphicItem("General Line", kAreas);
        CUIKGraphicItem* label = w->GetGraphicItem("Specular", kLabels);
        // A parallel light has no specular line. The general line is shortened from 150 to 130 and
        // drawn first, then the wipe takes away its old lower part along with the rest of the row.
        if (type == 4) {
            specular->Hide();
            if (general) {
                general->SetRect(RECT{25, 110, 26, 130});
                general->Draw(dc.get());
            }
            if (label) label->Hide();
            Wipe(w->GetGraphicItem("Specular Box", kAreas), dc.get());
        } else {
            specular->Show();
            // Restores the full length, which a parallel light shown earlier on this page would
            // have cut.
            if (general) {
                general->SetRect(RECT{25, 110, 26, 150});
                general->Draw(dc.get());
            }
            if (label) {
                label->Show();
                label->Draw(dc.get());
            }
        }
    }
    if (auto* influence = dynamic_cast<CUIKButton*>(w->GetControl(kShowInfluence))) {
        Mark(w, kShowInfluence, layout->InfluenceLights() && layout->InfluenceLights()->PtrFind(light));
        CUIKGraphicItem* label = w->GetGraphicItem("Show influence", kLabels);
        if (type == 3 || type == 4) {
            influence->Hide();
            if (label) label->Hide();
        } else {
            influence->Show();
            if (label) {
                label->Show();
                label->Draw(dc.get());
            }
        }
    }
    ShowAttenuationLines(type == 3 || type == 4 ? 0 : 1);
    ShowSpotConeLines(type == 2 ? 1 : 0);
    // Only asks for a repaint: the colour is read from the light when WM_DRAWITEM arrives. FALSE
    // skips erasing the background, which the fill covers.
    if (colorFrame_.GetSafeHwnd()) colorFrame_.Invalidate(FALSE);
    CUIKGraphicItem* colorLine = w->GetGraphicItem("Color Line", kAreas);
    CUIKGraphicItem* rangeLabel = w->GetGraphicItem("Range", kLabels);
    auto* rangeEdit = dynamic_cast<CUIKEdit*>(w->GetControl(kRange));
    auto* rangeSlider = dynamic_cast<CUIKSlider*>(w->GetControl(kRangeSlider));
    // Directional and parallel lights have no range. The colour line ends at 160, just below the
    // swatch, and the wipe of the range box clears what lay beneath it down to 220.
    if (type == 3 || type == 4) {
        if (colorLine) {
            colorLine->SetRect(RECT{225, 130, 226, 160});
            colorLine->Draw(dc.get());
        }
        if (rangeLabel) rangeLabel->Hide();
        if (rangeEdit) rangeEdit->Hide();
        if (rangeSlider) rangeSlider->Hide();
        Wipe(w->GetGraphicItem("Range Box", kAreas), dc.get());
    } else {
        if (colorLine) {
            colorLine->SetRect(RECT{225, 130, 226, 220});
            colorLine->Draw(dc.get());
        }
        if (rangeLabel) {
            rangeLabel->Show();
            rangeLabel->Draw(dc.get());
        }
        if (rangeEdit) {
            rangeEdit->Show();
            rangeEdit->SetText(Format("%g", light->GetRange()));
        }
        if (rangeSlider) {
            rangeSlider->Show();
            rangeSlider->SetPos(light->GetRange());
        }
    }
    // Angles are converted for display, so a hot spot of 0.2 becomes "11.4592". These values are
    // filled in for every type, even when their rows are hidden.
    const std::pair<UINT, float> values[] = {
        {kConstant, light->GetConstantAttenuation()},   {kLinear, light->GetLinearAttenuation()},
        {kQuadratic, light->GetQuadraticAttenuation()}, {kHotSpot, light->GetHotSpot() * kToDegrees},
        {kFallOff, light->GetFallOff() * kToDegrees},   {kFallOffShape, light->GetFallOffShape()}};
    // Must stay in the order of values above, as the loop pairs the two arrays by index.
    const UINT sliders[] = {kConstantSlider, kLinearSlider,  kQuadraticSlider,
                            kHotSpotSlider,  kFallOffSlider, kFallOffShapeSlider};
    for (int k = 0; k < 6; ++k) {
        SetEditText(w, values[k].first, Format("%g", values[k].second));
        SetSlider(w, sliders[k], values[k].second);
    }
    return 0;
}

// One box at a time: while lightBox_ is set a further click does nothing. The colour is split from
// red in bits 16 to 23 down to blue in the lowest byte, so 0xFF336699 gives 0.2, 0.4 and 0.6.
void LightSetupView::OpenColorBox(QzLight* light) {
    if (lightBox_) return;
    const std::uint32_t c = light->GetColor();
    const float r = ((c >> 16) & 0xFF) / 255.0f, g = ((c >> 8) & 0xFF) / 255.0f, b = (c & 0xFF) / 255.0f;
    // Stored before the hook is set, so that OnLightValidate can already recognise a report from
    // the box by this pointer.
    lightBox_ = new CUIKColorBox(GetWindow());
    lightBox_->SetMessageHook(this);
    lightBox_->SetOriginalColor(r, g, b);
    lightBox_->Show();
    lightBox_->SetColor(r, g, b);
}

void LightSetupView::PaintColorFrame(QzLight* light) {
    const std::uint32_t c = light->GetColor();
    // COLORREF has red in the low byte and blue in the third, the reverse of the light's colour,
    // so 0x336699 becomes 0x996633.
    const COLORREF gdi = ((c & 0xFF) << 16) | (((c >> 8) & 0xFF) << 8) | ((c >> 16) & 0xFF);
    FillSwatch(colorFrame_, gdi, GetUIColor(7));
}

void LightSetupView::OnLightCommand(CUIKWindow* window, UINT id, QzLight* light) {
    CUIKSetupLayout* layout = GetSetupLayout();
    CUIKWindow* w = GetPageWindow();
    // Leaving for the attribute tab drops the box, whichever window tells.
    if (id == kIdFirstTab + static_cast<UINT>(kPageAttribute)) {
        if (lightBox_) {
            CUIKColorBox* box = lightBox_;
            lightBox_ = nullptr;
            box->Discard();
        }
        return;
    }
    // Past the tab command, only ids of controls that exist on this page are taken.
    if (!w || window != w || id == 0 || !w->GetControl(id)) return;
    // Membership is the state itself: a light found in the list is taken out, one not found is
    // added at the rear, and the mark follows. With no list the box is left alone.
    auto toggle = [&](QzObjectArray* list, UINT box) {
        if (!list) return;
        if (list->PtrFind(light)) {
            Mark(w, box, false);
            list->Remove(light);
        } else {
            Mark(w, box, true);
            list->InsertRear(light);
        }
    };
    switch (id) {
    case kActive:
        // The mark is worked out from the old state, so it must come before the light is switched;
        // the other way round it would show the opposite.
        Mark(w, kActive, light->GetActivity() == 0);
        light->Active(light->GetActivity() ? 0 : 1);
        break;
    case kSpecular:
        Mark(w, kSpecular, light->GetSpecularFlag() == 0);
        light->SetSpecularFlag(light->GetSpecularFlag() ? 0 : 1);
        break;
    case kShowInfluence:
        toggle(layout->InfluenceLights(), kShowInfluence);
        break;
    case kPlayerMode:
        // Outside authoring mode a selected light can't be taken off the player mode list: its box
        // is marked again and the list is not touched. This case returns without redrawing the
        // layout views.
        if (!layout->AuthoringMode() && layout->Selection() && layout->Selection()->PtrFind(light))
            Mark(w, kPlayerMode, true);
        else
            toggle(layout->PlayerModeLights(), kPlayerMode);
        return;
    default:
        return;
    }
    layout->InvalidateLayoutViews();
    return;
}

void LightSetupView::OnLightValidate(CUIKWindow* window, WPARAM wParam, QzLight* light) {
    CUIKSetupLayout* layout = GetSetupLayout();
    CUIKWindow* w = GetPageWindow();
    // The colour box is a window of its own, so its reports have to be handled before the page
    // test below, which would turn them away. Report 0 carries a new colour; 1 and 2 end the box.
    if (lightBox_ && window == lightBox_) {
        if (wParam == 0) {
            // Alpha is passed as 0, so the light's former top byte is not carried over.
            light->SetColor(RGBAFTOCOLOR(lightBox_->GetRed(), lightBox_->GetGreen(), lightBox_->GetBlue(), 0.0f));
            if (colorFrame_.GetSafeHwnd()) {
                colorFrame_.Invalidate(FALSE);
                layout->InvalidateLayoutViews();
            }
        } else if (wParam == 1 || wParam == 2) {
            // The view just forgets the pointer here and does not call Discard; the next click on
            // the swatch can then open a new box.
            lightBox_ = nullptr;
        }
        return;
    }
    const UINT id = LOWORD(wParam);
    if (!w || window != w || id == 0 || !w->GetGraphicItem(id)) return;
    const CUIKString text = GetControlText(w, id);
    // The number goes to the light as typed, without being held to the slider's range: -1 is
    // stored as -1, and a text such as "abc" gives 0.
    const float v = UIKTypedNumber(text);
    switch (id) {
    case kConstant:
        light->SetConstantAttenuation(v);
        break;
    case kLinear:
        light->SetLinearAttenuation(v);
        break;
    case kQuadratic:
        light->SetQuadraticAttenuation(v);
        break;
    case kRange:
        light->SetRange(v);
        break;
    case kFallOffShape:
        light->SetFallOffShape(v);
        break;
    // Keeps the fall off from lying below the hot spot. With a fall off of 0.5, typing 45 gives
    // 0.785398, so the fall off is raised to that and its edit and slider are set to 45 here,
    // since no refresh follows.
    case kHotSpot: {
        const float h = v * kToRadians;
        light->SetHotSpot(h);
        if (light->GetFallOff() < h) {
            light->SetFallOff(h);
            SetEditText(w, kFallOff, Format("%g", h * kToDegrees));
            SetSlider(w, kFallOffSlider, h * kToDegrees);
        }
        break;
    }
    // The same rule from the other side: typing 30 while the hot spot is at 45 pulls the hot spot
    // down to 30, with its edit and slider.
    case kFallOff: {
        const float f = v * kToRadians;
        light->SetFallOff(f);
        if (light->GetHotSpot() > f) {
            light->SetHotSpot(f);
            SetEditText(w, kHotSpot, Format("%g", f * kToDegrees));
            SetSlider(w, kHotSpotSlider, f * kToDegrees);
        }
        break;
    }
    default:
        return;
    }
    layout->InvalidateLayoutViews();
    return;
}

// The base goes first, and a nonzero answer from it ends the event. Without a layout or an edited
// light the message is left unhandled, so the methods called below can rely on both.
LRESULT LightSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    const LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam);
    if (base) return base;
    CUIKSetupLayout* layout = GetSetupLayout();
    QzLight* light = EditedLight(GetSetupEditor());
    if (!layout || !light) return 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        // Cursor and swatch rectangle are both in screen coordinates, so the position in lParam is
        // not used. All three mouse messages open the box the same way.
        if (!colorFrame_.GetSafeHwnd() || !::IsWindow(colorFrame_.GetSafeHwnd())) return 0;
        POINT p{0, 0};
        ::GetCursorPos(&p);
        RECT r;
        colorFrame_.GetWindowRect(&r);
        if (::PtInRect(&r, p)) OpenColorBox(light);
        return 0;
    }
    case WM_DRAWITEM:
        // For WM_DRAWITEM wParam is the control's id; other owner-drawn controls are left alone,
        // and 1 tells Windows that the swatch has been drawn.
        if (wParam != kColorFrame) return 0;
        PaintColorFrame(light);
        return 1;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Custom draw is sent back to the control that asked for it, and its answer is returned,
        // because the common control acts on that result.
        if (nm && nm->code == NM_CUSTOMDRAW && nm->hwndFrom)
            return ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam);
        return 0;
    }
    case WM_COMMAND:
        OnLightCommand(window, LOWORD(wParam), light);
        return 0;
    case CUIKWM_VALIDATE:
        OnLightValidate(window, wParam, light);
        return 0;
    default:
        return 0;
    }
}
