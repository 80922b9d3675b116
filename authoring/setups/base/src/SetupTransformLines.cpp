// Page 0's transform lines: position, orientation (Euler angles in degrees),
// scale with "Set as Unit", world size, and the viewed object's position,
// five groups of three edits side by side, and the separator under them.
#include <cstdio>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// The values index kGroups in ShowGroup, so the order here must match the rows of that table.
enum Group { kGroupPosition, kGroupOrientation, kGroupScale, kGroupWorldSize, kGroupViewed };

// Describes one group of the page: a title, a vertical line, three axis labels and three edits,
// with the patch that wipes them off the window.
struct GroupRow {
    // Added to the horizontal positions of the first group. titleRight and eraserRect are absolute
    // and do not get it: for Orientation the title runs from 20 + 200 = 220 to 400.
    int shift;
    const char* title;  // null: the viewed-object title
    // The three axis labels use this id too, so those items are found by name and id together.
    UINT titleId;
    int titleRight;
    const char* line;
    const char* editWord;  // "X <word> EditBox"
    // The edits have consecutive ids for X, Y and Z. Other code writes to them by number, such as
    // 28 to 30 for the position, so a change here must be made there as well.
    UINT firstEdit;
    // Name of a hidden frame in the background color that is drawn over the group to remove it.
    const char* eraser;
    RECT eraserRect;
};

// The last two groups occupy the same column, with the same shift, and name the same eraser.
// Showing or hiding one therefore wipes the area of the other.
const GroupRow kGroups[] = {
    {0, "Position", 34, 200, "Position Line", "Position", 28, "Position Box", {20, 10, 200, 90}},
    {200, "Orientation", 35, 400, "Orientation Line", "Orientation", 31, "Orientation Box", {220, 10, 400, 90}},
    {400, "Scale", 39, 500, "Scale Line", "Scale", 36, "Scale Box", {420, 10, 600, 90}},
    {600, "World Size", 44, 800, "World Size Line", "World Size", 45, "Second Object Pos Box", {620, 10, 800, 90}},
    {600, nullptr, 40, 800, "Second Object Pos Line", nullptr, 41, "Second Object Pos Box", {620, 10, 800, 90}},
};
// These texts double as item names, by which ShowGroup finds the labels again.
constexpr const char* kAxes[3] = {"X :", "Y :", "Z :"};

// The axis must be 0, 1 or 2. Axis 1 gives "Y Position EditBox" for the position group and "Second
// Object Y Pos EditBox" for the viewed one.
CUIKString EditName(const GroupRow& g, int axis) {
    char text[64];
    if (g.editWord)
        std::snprintf(text, sizeof text, "%c %s EditBox", "XYZ"[axis], g.editWord);
    else
        std::snprintf(text, sizeof text, "Second Object %c Pos EditBox", "XYZ"[axis]);
    return text;
}

void LabelStyle(CUIKGraphicItem* item) {
    if (!item) return;
    item->SetTextColor(GetUIColor(7));
    item->SetBackColor(GetUIColor(1));
    item->SetFontProperties(1);
}

// Whether the entity shows a world size: a mesh on a 3D object, body part or
// plain entity that is no frame; grids and characters always.
bool HasSize(Qz3dEntity* e) {
    const QZ_CLASSID cid = e->GetClassID();
    if (cid == kSetupClassGrid || cid == kSetupClassCharacter) return true;
    // Grids and characters have already returned, so the mesh count does not matter for them.
    if (e->GetMeshCount() <= 0) return false;
    if (cid == kSetupClass3dObject || cid == kSetupClassBodyPart) return true;
    return cid == kSetupClass3dEntity && !(e->GetFlags() & 0x2);
}

}  // namespace

// Does nothing without a page window or when the id is no edit, so callers need not check whether
// the lines were built.
void SetupView::WriteValue(UINT id, float value) {
    if (!pageWindow_) return;
    if (auto* edit = dynamic_cast<CUIKEdit*>(pageWindow_->GetControl(id))) edit->SetText(FormatValue(value));
}

int SetupView::BuildLines() {
    BuildTransformLines();
    return 0;
}

void SetupView::BuildTransformLines() {
    CUIKWindow* w = pageWindow_;
    if (!w) return;
    const COLORREF p1 = GetUIColor(1), p3 = GetUIColor(3), p7 = GetUIColor(7);
    const CUIKString viewedTitle =
        GetSetupEditor() ? GetSetupEditor()->GetViewedObjectTitle() : CUIKString(" Position");
    for (const GroupRow& g : kGroups) {
        const int s = g.shift;
        const CUIKString title = g.title ? CUIKString(g.title) : viewedTitle;
        // The title serves as the item name as well as the visible text, and ShowGroup needs the
        // same text to find the label.
        LabelStyle(dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(
            title, CUIK_GRAPHICITEM_TEXT, RECT{20 + s, 10, g.titleRight, 30}, p7, g.titleId, nullptr)));
        // 36 is the first edit of the scale group, the one group with a button. The button starts
        // hidden and is revealed by ShowGroup or UpdateSetAsUnitButton.
        if (g.firstEdit == 36) {
            if (auto* b = dynamic_cast<CUIKButton*>(w->AddGraphicItem("Set as Unit", CUIK_GRAPHICITEM_BUTTON,
                                                                      RECT{500, 10, 604, 27}, GetUIColor(2),
                                                                      kIdSetAsUnit, nullptr))) {
                b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
                b->LoadBitmaps(1235u, 1236u, 1232u, 1232u, 1235u);
                b->Hide();
            }
        }
        if (auto* line = dynamic_cast<CUIKGraphicItem*>(
                w->AddGraphicItem(g.line, CUIK_GRAPHICITEM_FRAME, RECT{25 + s, 30, 26 + s, 90}, p3, 15, nullptr)))
            line->SetBackColor(p3);
        for (int a = 0; a < 3; ++a) {
            LabelStyle(dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(kAxes[a], CUIK_GRAPHICITEM_TEXT,
                                                                        RECT{40 + s, 30 + 20 * a, 65 + s, 50 + 20 * a},
                                                                        p7, g.titleId, nullptr)));
            // For the Z edit of the scale group (shift 400, axis 2) this gives the rectangle 470,
            // 73, 540, 86 and the id 36 + 2 = 38.
            if (auto* edit = dynamic_cast<CUIKWrapper*>(w->AddGraphicItem(
                    EditName(g, a), CUIK_GRAPHICITEM_EDIT, RECT{70 + s, 33 + 20 * a, 140 + s, 46 + 20 * a}, p7,
                    g.firstEdit + static_cast<UINT>(a), nullptr)))
                edit->SetColors(p1, p7, p1, p1, p7);
        }
        // World size and viewed position name the same box, so the second of them finds the one
        // already made and adds no duplicate.
        if (!w->GetGraphicItem(g.eraser, 15))
            if (auto* eraser = dynamic_cast<CUIKGraphicItem*>(
                    w->AddGraphicItem(g.eraser, CUIK_GRAPHICITEM_FRAME, g.eraserRect, p1, 15, nullptr))) {
                eraser->SetBackColor(p1);
                eraser->SetDrawBorder(0);
                eraser->Hide();
            }
    }
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    if (auto* line = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("Long Line", CUIK_GRAPHICITEM_FRAME, RECT{0, 100, c.right, 101}, p3, 15, nullptr)))
        line->SetBackColor(p3);
    // The flag outlives the page, but newly created edits start out writable, so the setting is
    // applied to them again.
    if (lineFlags_ & kLineOrientationReadOnly) SetOrientationReadOnly(1);
}

void SetupView::UpdateSeparator() {
    if (!pageWindow_ || !pageParent_) return;
    CUIKGraphicItem* line = pageWindow_->GetGraphicItem("Long Line", 15);
    if (!line) return;
    RECT c{0, 0, 0, 0};
    pageWindow_->GetClientRect(&c);
    line->SetRect(RECT{0, 100, c.right, 101});
    // With none of the low four flags set, the line takes palette color 1, the same as the
    // erasers, and blends into the background.
    const COLORREF color = (lineFlags_ & 0xF) ? GetUIColor(3) : GetUIColor(1);
    line->SetColor(color);
    line->SetBackColor(color);
    CWnd* wnd = pageWindow_->GetWnd();
    // The rectangle and colors are already set by now, so without a device context only the
    // immediate redraw is skipped.
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) return;
    line->Draw(dc);
    wnd->ReleaseDC(dc);
}

// Shows or hides one group and paints the change at once through the window's device context. The
// group must be a Group value, as it indexes kGroups unchecked. Without a device context nothing
// is shown or hidden, and the status line reports it.
void SetupView::ShowGroup(int group, int show) {
    CUIKWindow* w = pageWindow_;
    if (!w) return;
    CWnd* wnd = w->GetWnd();
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    const GroupRow& g = kGroups[group];
    const CUIKString title =
        g.title ? CUIKString(g.title) : (GetSetupEditor() ? GetSetupEditor()->GetViewedObjectTitle() : CUIKString(""));
    // A look-up may give null when an item was not built; the loops below skip those.
    CUIKGraphicItem* items[5] = {w->GetGraphicItem(g.line, 15), w->GetGraphicItem(title, g.titleId),
                                 w->GetGraphicItem(kAxes[0], g.titleId), w->GetGraphicItem(kAxes[1], g.titleId),
                                 w->GetGraphicItem(kAxes[2], g.titleId)};
    CUIKGraphicItem* eraser = w->GetGraphicItem(g.eraser, 15);
    auto* setAsUnit = group == kGroupScale ? dynamic_cast<CUIKButton*>(w->GetControl(kIdSetAsUnit)) : nullptr;
    auto wipe = [&](CUIKGraphicItem* box) {
        if (!box) return;
        box->Show();
        box->Draw(dc);
        box->Hide();
    };
    if (show) {
        // Clears the shared column first, so that remains of the other group do not show between
        // the new items.
        if (group == kGroupWorldSize || group == kGroupViewed) wipe(w->GetGraphicItem("Second Object Pos Box", 15));
        for (CUIKGraphicItem* item : items)
            if (item) {
                item->Show();
                item->Draw(dc);
            }
        for (UINT k = 0; k < 3; ++k)
            if (CUIKGraphicItem* item = w->GetGraphicItem(g.firstEdit + k)) {
                item->Show();
                if (auto* edit = dynamic_cast<CUIKEdit*>(item->GetControl())) edit->Draw();
                item->Draw(dc);
            }
        // The button follows its own flag, so showing the scale group does not bring it back when
        // it is switched off.
        if (setAsUnit && !(lineFlags_ & kLineNoSetAsUnit)) setAsUnit->Show();
        if (eraser) eraser->Hide();
    } else {
        // The items are hidden before the eraser is drawn at the end, which then paints over what
        // they left on the window.
        for (CUIKGraphicItem* item : items)
            if (item) item->Hide();
        for (UINT k = 0; k < 3; ++k)
            if (CUIKGraphicItem* item = w->GetGraphicItem(g.firstEdit + k)) {
                item->Hide();
                if (auto* edit = dynamic_cast<CUIKEdit*>(item->GetControl())) edit->Draw();
            }
        if (setAsUnit) setAsUnit->Hide();
        wipe(eraser);
    }
    // Both branches come through here. A return added between obtaining the context and this line
    // would leak it.
    wnd->ReleaseDC(dc);
}

void SetupView::ShowPositionLines(int show) { ShowGroup(kGroupPosition, show); }
void SetupView::ShowOrientationLines(int show) { ShowGroup(kGroupOrientation, show); }
void SetupView::ShowScaleLines(int show) { ShowGroup(kGroupScale, show); }
void SetupView::ShowWorldSizeLines(int show) { ShowGroup(kGroupWorldSize, show); }
void SetupView::ShowViewedObjectLines(int show) { ShowGroup(kGroupViewed, show); }

void SetupView::UpdateSetAsUnitButton() {
    auto* b = pageWindow_ ? dynamic_cast<CUIKButton*>(pageWindow_->GetControl(kIdSetAsUnit)) : nullptr;
    if (!b) return;
    if (lineFlags_ & kLineNoSetAsUnit)
        b->Hide();
    else
        b->Show();
}

void SetupView::RefreshScaleValues() {
    QzObject* o = nullptr;
    if (!GetEditedObject(&o, kSetupClass3dEntity)) return;
    WyVector s(1.0f, 1.0f, 1.0f);
    static_cast<Qz3dEntity*>(o)->GetScale(&s);
    WriteValue(36, s.x);
    WriteValue(37, s.y);
    WriteValue(38, s.z);
}

// The size along an axis is the extent of the box times the scale: from -1 to 1 with a scale of
// 2.5 gives 5. Characters are measured with their hierarchical box, other entities with their own
// bounding box.
void SetupView::RefreshWorldSizeValues() {
    QzObject* o = nullptr;
    if (!GetEditedObject(&o, kSetupClass3dEntity)) return;
    auto* e = static_cast<Qz3dEntity*>(o);
    WyBbox box;
    if (e->GetClassID() == kSetupClassCharacter)
        e->GetHierarchicalBox(&box, 1);
    else
        e->GetBoundingBox(&box, 1);
    WyVector s(1.0f, 1.0f, 1.0f);
    e->GetScale(&s);
    WriteValue(45, (box.Max.x - box.Min.x) * s.x);
    WriteValue(46, (box.Max.y - box.Min.y) * s.y);
    WriteValue(47, (box.Max.z - box.Min.z) * s.z);
}

void SetupView::SetOrientationReadOnly(int flag) {
    // Recorded even while no page is open; BuildTransformLines applies it once the edits exist.
    if (flag)
        lineFlags_ |= kLineOrientationReadOnly;
    else
        lineFlags_ &= ~kLineOrientationReadOnly;
    if (!pageWindow_) return;
    for (UINT id = 31; id <= 33; ++id)
        if (auto* edit = dynamic_cast<CUIKEdit*>(pageWindow_->GetControl(id)))
            if (edit->GetWinEdit() && edit->GetWinEdit()->GetSafeHwnd())
                edit->GetWinEdit()->SendMessage(EM_SETREADONLY, flag ? 1 : 0, 0);
}

// Brings the parameter page in line with the edited object and lineFlags_. It compares the flags
// with those of the last refresh, so a group that is already up gets new values without being
// drawn again. The lines must have been built before.
int SetupView::RefreshValues() {
    if (!pageWindow_ || !pageParent_) return 0;
    QzObject* object = nullptr;
    if (!GetEditedObject(&object, kSetupClassBeObject)) return 0;
    // Null for an object that is not a 3D entity; position and orientation then show zeros.
    auto* entity = QzIsChildClassOf(object, kSetupClass3dEntity) ? static_cast<Qz3dEntity*>(object) : nullptr;
    QzObject* viewedObject = nullptr;
    if (lineFlags_ & kLineViewedPosition) GetViewedObject(&viewedObject, kSetupClass3dEntity);
    auto* viewed = static_cast<Qz3dEntity*>(viewedObject);
    WyVector position(0.0f, 0.0f, 0.0f), viewedPosition(0.0f, 0.0f, 0.0f);
    float degrees[3] = {0.0f, 0.0f, 0.0f};
    if (entity) {
        entity->GetPosition(&position, nullptr);
        WyMatrix m;
        entity->GetWorldMatrix(m);
        // Updates the cached angles in radians, the same cache that SetupEditor fills through
        // SetCachedAngles. Only the local copy is turned into degrees.
        Wy3DMatrixToEulerAngles(&m, &angles_[0], &angles_[1], &angles_[2]);
        for (int k = 0; k < 3; ++k) degrees[k] = angles_[k] * 57.295776f;
    }
    if (viewed) viewed->GetPosition(&viewedPosition, nullptr);
    UpdateSeparator();
    const DWORD last = GetLastShownLineFlags();
    if (lineFlags_ & kLinePosition) {
        if (!(last & kLinePosition)) ShowPositionLines(1);
        WriteValue(28, position.x);
        WriteValue(29, position.y);
        WriteValue(30, position.z);
    } else {
        ShowPositionLines(0);
    }
    if (lineFlags_ & kLineOrientation) {
        if (!(last & kLineOrientation)) ShowOrientationLines(1);
        for (UINT k = 0; k < 3; ++k) WriteValue(31 + k, degrees[k]);
    } else {
        ShowOrientationLines(0);
    }
    if (!(lineFlags_ & kLineScale)) {
        // Must run before ShowScaleLines(0): it shows the button whenever its flag permits, even
        // with the scale group off, and hiding the group then removes it again.
        UpdateSetAsUnitButton();
        ShowScaleLines(0);
        ShowWorldSizeLines(0);
    } else {
        if (!(last & kLineScale)) ShowScaleLines(1);
        UpdateSetAsUnitButton();
        RefreshScaleValues();
        RefreshWorldSizeValues();
        if (entity && HasSize(entity)) {
            // The viewed group has to be hidden first. Hiding it wipes the shared column, and in
            // the reverse order the world size just drawn would be erased.
            ShowViewedObjectLines(0);
            ShowWorldSizeLines(1);
        } else {
            ShowWorldSizeLines(0);
            ShowViewedObjectLines(0);
        }
    }
    if (lineFlags_ & kLineViewedPosition) {
        // Not compared with the last flags, because the scale branch above may just have hidden
        // this group. If the viewed object does not resolve to a 3D entity, the group stays
        // hidden.
        ShowViewedObjectLines(viewed ? 1 : 0);
        WriteValue(41, viewedPosition.x);
        WriteValue(42, viewedPosition.y);
        WriteValue(43, viewedPosition.z);
    } else if (!(lineFlags_ & kLineScale) || (last & kLineViewedPosition)) {
        ShowViewedObjectLines(0);
    }
    // Stored last, since the comparisons above need the flags of the previous refresh. An early
    // return leaves the old value, so the next refresh still sees the difference.
    SetLastShownLineFlags(lineFlags_);
    return 0;
}
