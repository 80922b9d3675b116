// The 3D sprite setup: its editor and combo upkeep, the page's layout and
// refresh, the type radio group, the value edits and the material combo.
#include "setups/sprite3d/Sprite3DSetup.h"

#include <cstdlib>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite3D.h"
#include "WyMatrix.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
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

// Builds an editor with no edited set and no frame. The static registration below ties this
// factory to the same name that the constructor passes to SetName, so the two strings have to
// change together.
CUIKEditor* MakeSprite3DEditor() { return new Sprite3DEditor; }
CUIKEditorRegistration gRegistration("Sprite3DEditor", MakeSprite3DEditor);

// Flag bit tested against GetBeObjectFlags; materials carrying it are kept out of the combo.
constexpr std::uint32_t kHelperObject = 0x400;
constexpr UINT kLines = 136;
constexpr UINT kTitles = 138;
// Shared by the "Scale", "X :" and "Y :" labels of the size block. RefreshValues looks them up by
// name plus this id, because the offset block has labels with the same "X :" and "Y :" names under
// id 154.
constexpr UINT kScaleLabels = 142;
// The sprite mode that brings the second page. It is also the button's place in the radio group:
// kSpriteOrientable - kSpriteBillboard = 146 - 143 = 3.
constexpr int kOrientable = 3;
// The pages offered: "Parameter", and "Geometry" for an orientable sprite.
constexpr DWORD kParameterOnly = 0x01;
// Bit 0 is the parameter page and bit 1 the geometry page, so 0x03 offers both.
constexpr DWORD kWithGeometry = 0x03;

// Set when ObjectDeleting names the edited sprite's material and cleared once ObjectsDeleted for
// the same id has been handled. There is a single slot for all editors, so a later deletion
// overwrites it.
QZ_ID gPendingDeletedMaterial = 0;

// Indexed by sprite mode: entry t is the check box for mode t. HandleViewEvent goes the other way
// by subtracting kSpriteBillboard from the id, so the four ids must stay consecutive and in this
// order.
const UINT kTypeButtons[4] = {kSpriteBillboard, kSpriteXRotate, kSpriteYRotate, kSpriteOrientable};

// Gives null for a null window, a missing control or a control of another class. FindEntry accepts
// that null, so callers can chain the two without a test in between.
CUIKComboBox* MaterialCombo(CUIKWindow* w) {
    return w ? dynamic_cast<CUIKComboBox*>(w->GetControl(kSpriteMaterialCombo)) : nullptr;
}

// Entries are found by the object id stored as item data, not by text, so materials with equal
// names stay distinct. Answers -1 when the combo is null or holds no such id.
int FindEntry(CUIKComboBox* combo, QZ_ID id) {
    for (int i = 0; combo && i < combo->GetCount(); ++i)
        if (static_cast<QZ_ID>(combo->GetItemData(i)) == id) return i;
    return -1;
}

// A sprite without a material gives 0, the same id the "-- None --" entry carries, so looking it
// up with FindEntry lands on that entry.
QZ_ID MaterialIdOf(QzSprite3D* sprite) {
    QzMaterial* m = sprite ? sprite->GetMaterial() : nullptr;
    return m ? m->GetID() : 0;
}

void Redraw3D() {
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

}  // namespace

// ---------------------------------------------------------------- editor

Sprite3DEditor::Sprite3DEditor(CUIKEntitySet* edited, CUIKWindow* frame)
    : SetupEditor(edited, frame, kSprite3DEditorGuid) {
    SetClassID(UIK_CLASS_SPRITE3DEDITOR);
    SetName("Sprite3DEditor");
    Observe({UINotify::LoadedObjects, UINotify::CompositionLoaded});
}

QZ_ID Sprite3DEditor::GetPendingDeletedMaterial() { return gPendingDeletedMaterial; }

// Answers null for any name that does not match the prefix. The mask given here only reaches the
// base constructor; the view's own constructor then sets kWithGeometry.
CUIKView* Sprite3DEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("3D Sprite Setup")) return nullptr;
    auto* view = new Sprite3DSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// The base class handles the notification first. After that nothing happens unless a 3D sprite is
// being edited, and the return value is 0 on every path.
int Sprite3DEditor::HandleNotification(CUIKNotification* n) {
    if (!n) return 0;
    SetupEditor::HandleNotification(n);
    QzObject* edited = nullptr;
    if (!GetEditedObject(&edited, QZCID_SPRITE3D)) return 0;
    auto* sprite = static_cast<QzSprite3D*>(edited);
    // Runs a step on each 3D sprite view of this editor and skips setup views of other classes. A
    // return inside a step ends the work for that view only.
    auto eachView = [this](auto step) {
        for (int i = 0; i < GetSetupViewCount(); ++i)
            if (auto* view = dynamic_cast<Sprite3DSetupView*>(GetSetupView(i))) step(view);
    };
    switch (n->GetNotificationID()) {
    case UINotify::LoadedObjects:
    case UINotify::CompositionLoaded:
        eachView([](Sprite3DSetupView* v) { v->FillMaterialCombo(); });
        break;
    case UINotify::ObjectDeleting: {
        const QZ_ID doomed = NotificationId(n);
        // The object can still be looked up at this stage, which is why its class is tested here
        // and only its id is kept for ObjectsDeleted.
        QzObject* o = QzGetObject(doomed);
        if (!o || !QzIsChildClassOf(o, QZCID_MATERIAL)) break;
        if (sprite->GetMaterial() == o) gPendingDeletedMaterial = doomed;
        eachView([doomed](Sprite3DSetupView* v) {
            CUIKWindow* w = v->GetPageWindow();
            CUIKComboBox* combo = MaterialCombo(w);
            const int index = FindEntry(combo, doomed);
            // An index of 0 or more proves that the combo, and therefore the window, is not null;
            // the lines below rely on that without testing w again.
            if (index < 0) return;
            combo->DeleteString(index);
            if (CUIKWrapper* button = w->GetControl(kSpriteShowMaterial)) button->Hide();
        });
        break;
    }
    case UINotify::ObjectChanged: {
        const QZ_ID renamed = NotificationId(n);
        QzObject* o = QzGetObject(renamed);
        if (!o || !QzIsChildClassOf(o, QZCID_MATERIAL)) break;
        const QZ_ID own = MaterialIdOf(sprite);
        eachView([o, renamed, own](Sprite3DSetupView* v) {
            CUIKComboBox* combo = MaterialCombo(v->GetPageWindow());
            const int index = FindEntry(combo, renamed);
            if (index < 0) return;
            // The entry is replaced by deleting it and inserting the new name at the same index,
            // so the list order holds. The new entry starts without its id, hence the SetItemData
            // below; without it FindEntry could no longer find this material.
            combo->DeleteString(index);
            // The combo's InsertString answers 0 on success, not the entry's index.
            if (combo->InsertString(index, GetObjectDisplayName(o)) < 0) return;
            combo->SetItemData(index, renamed);
            // Replacing an entry can disturb the selection, so the sprite's own material is looked
            // up again by id and selected, whether or not it is the renamed one.
            const int selected = FindEntry(combo, own);
            if (selected >= 0) combo->SetCurSel(selected);
        });
        break;
    }
    case UINotify::ObjectsDeleted:
        if (gPendingDeletedMaterial && NotificationId(n) == gPendingDeletedMaterial) {
            // The notification is copied and turned into a SetupRefresh aimed at the sprite,
            // leaving the original as it was for other receivers. The pending id is cleared only
            // after the base call, so GetPendingDeletedMaterial still answers it during that
            // refresh.
            CUIKNotification copy(*n);
            copy.SetNotificationID(UINotify::SetupRefresh);
            copy.SetData(sprite);
            SetupEditor::HandleNotification(&copy);
            gPendingDeletedMaterial = 0;
        }
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

Sprite3DSetupView::Sprite3DSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_SPRITE3DSETUPVIEW);
    SetName("3D Sprite Setup");
    // Starts with both pages; RefreshValues narrows the mask once the sprite's mode is known.
    SetSubSetupMask(kWithGeometry);
    // Page 0 must hold everything BuildLines places: the combo reaches x = 610 and the lower
    // mapping row y = 240, inside 620 by 250.
    SetPageSize(0, 620, 250);
}

Sprite3DSetupView::~Sprite3DSetupView() { SetupView::CloseView(); }

int Sprite3DSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int Sprite3DSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

// The static_cast rests on the class id passed to GetEditedObject. Null means that no 3D sprite is
// edited, and callers have to test for it.
QzSprite3D* Sprite3DSetupView::EditedSprite() {
    QzObject* o = nullptr;
    return GetEditedObject(&o, QZCID_SPRITE3D) ? static_cast<QzSprite3D*>(o) : nullptr;
}

int Sprite3DSetupView::BuildLines() {
    BuildTransformLines();
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    // One row of the layout table. The id of a line or label may be shared by several rows, while
    // each edit and check box has its own, since commands and commits are told apart by id.
    struct Item {
        const char* name;
        int kind;  // 0 line, 5 edit, 11 label, 2 type button
        UINT id;
        RECT r;
    };
    // Rows are 20 units high. The type boxes are 12 by 12 and sit 4 below the top of their label:
    // the billboard label starts at 130 and its box spans 134 to 146.
    const Item items[] = {
        {"Scale", 11, kScaleLabels, {420, 10, 500, 30}},
        {"Scale Line", 0, kLines, {425, 30, 426, 70}},
        {"X :", 11, kScaleLabels, {440, 30, 465, 50}},
        {"X Scale EditBox", 5, kSpriteWidth, {470, 33, 540, 46}},
        {"Y :", 11, kScaleLabels, {440, 50, 465, 70}},
        {"Y Scale EditBox", 5, kSpriteHeight, {470, 53, 540, 66}},
        {"Sprite Type Line", 0, kLines, {25, 130, 26, 210}},
        {"Sprite Type", 11, kTitles, {20, 110, 100, 130}},
        {"Check Billboard", 2, kSpriteBillboard, {45, 134, 57, 146}},
        {"Billboard", 11, kTitles, {60, 130, 200, 150}},
        {"Check XRotate", 2, kSpriteXRotate, {45, 154, 57, 166}},
        {"X Rotate", 11, kTitles, {60, 150, 200, 170}},
        {"Check YRotate", 2, kSpriteYRotate, {45, 174, 57, 186}},
        {"Y Rotate", 11, kTitles, {60, 170, 200, 190}},
        {"Check Orientable", 2, kSpriteOrientable, {45, 194, 57, 206}},
        {"Orientable", 11, kTitles, {60, 190, 200, 210}},
        {"Offset", 11, kTitles, {220, 110, 600, 130}},
        {"Offset Line", 0, kLines, {225, 130, 226, 170}},
        {"X :", 11, 154, {240, 130, 265, 150}},
        {"X Offset EditBox", 5, kSpriteOffsetX, {270, 133, 320, 146}},
        {"Y :", 11, 154, {240, 150, 265, 170}},
        {"Y Offset EditBox", 5, kSpriteOffsetY, {270, 153, 320, 166}},
        {"UVMapping", 11, kTitles, {220, 180, 300, 200}},
        {"UVMapping Line", 0, kLines, {225, 200, 226, 240}},
        {"U :", 11, 157, {240, 200, 265, 220}},
        {"1 U EditBox", 5, kSpriteU1, {270, 203, 320, 216}},
        {"V :", 11, 157, {330, 200, 355, 220}},
        {"1 V EditBox", 5, kSpriteV1, {360, 203, 410, 216}},
        {"U :", 11, 162, {240, 220, 265, 240}},
        {"2 U EditBox", 5, kSpriteU2, {270, 223, 320, 236}},
        {"V :", 11, 162, {330, 220, 355, 240}},
        {"2 V EditBox", 5, kSpriteV2, {360, 223, 410, 236}},
        {"Material :", 11, 147, {420, 108, 480, 130}},
    };
    for (const Item& i : items) {
        switch (i.kind) {
        case 0:
            Line(w, i.name, i.r, i.id);
            break;
        case 2:
            CheckBox(w, i.name, i.r, i.id);
            break;
        case 5:
            Edit(w, i.name, i.r, i.id);
            break;
        default:
            Label(w, i.name, i.r, i.id);
            break;
        }
    }
    w->AddGraphicItem("Show Material Setup", CUIK_GRAPHICITEM_BUTTON, RECT{480, 110, 497, 127}, GetUIColor(7),
                      kSpriteShowMaterial, "Show Material Setup");
    if (auto* b = dynamic_cast<CUIKButton*>(w->GetControl(kSpriteShowMaterial))) {
        b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        b->LoadBitmaps(1145, 1141, 1142, 1142, 1145);
    }
    Combo(w, "Material ComboBox", RECT{500, 110, 610, 120}, GetUIColor(7), kSpriteMaterialCombo);
    // Must come after both the button and the combo exist: it fills the combo and shows or hides
    // the button.
    FillMaterialCombo();
    return 0;
}

// Does nothing when the button is missing or already in the wanted state, so Show and Hide are
// called only on a real change.
void Sprite3DSetupView::ShowMaterialButton(bool show) {
    CUIKWindow* w = GetPageWindow();
    CUIKWrapper* button = w ? w->GetControl(kSpriteShowMaterial) : nullptr;
    if (!button) return;
    if (show && button->IsHidden())
        button->Show();
    else if (!show && !button->IsHidden())
        button->Hide();
}

// Rebuilds the list from the current scene and selects the sprite's material. It can be called
// repeatedly, since the old entries are dropped first; without a sprite or a combo the list is
// left alone.
void Sprite3DSetupView::FillMaterialCombo() {
    QzSprite3D* sprite = EditedSprite();
    CUIKComboBox* combo = MaterialCombo(GetPageWindow());
    if (!sprite || !combo) return;
    combo->ResetContent();
    // AddString answers the new entry's index, which SetItemData uses to attach the id. Id 0 marks
    // "no material".
    combo->SetItemData(combo->AddString("-- None --"), 0);
    QzScene* scene = QzGetCurrentScene();
    if (!scene) return;
    QzObjectArray* materials = CreateQzObjectArray();
    if (!materials) return;
    scene->ComputeObjectList(materials, QZCID_MATERIAL, 1);
    for (materials->Reset(); !materials->EndOfList(); materials->Next()) {
        QzObject* m = materials->GetData();
        if (!m || (static_cast<QzBeObject*>(m)->GetBeObjectFlags() & kHelperObject)) continue;
        combo->SetItemData(combo->AddString(GetObjectDisplayName(m)), m->GetID());
    }
    // The array was created here and is released here; the entries keep only ids, so nothing
    // points into it afterwards.
    DeleteQzObjectArray(materials);
    // A material left out by the helper flag has no entry; the index is then -1 and no selection
    // is made.
    const int index = FindEntry(combo, MaterialIdOf(sprite));
    if (index >= 0) combo->SetCurSel(index);
    ShowMaterialButton(sprite->GetMaterial() != nullptr);
}

// Marks the box whose index equals the type and unmarks the other three, which is what makes four
// separate check boxes act as a radio group.
void Sprite3DSetupView::SetTypeButtons(int type) {
    CUIKWindow* w = GetPageWindow();
    for (int t = 0; t < 4; ++t) Mark(w, kTypeButtons[t], t == type);
}

int Sprite3DSetupView::RefreshValues() {
    QzSprite3D* sprite = EditedSprite();
    if (!GetSetupLayout() || !sprite) return 0;
    const int type = static_cast<int>(sprite->GetMode());
    // The mask follows the sprite's mode and is set before the base refresh, so that refresh
    // already runs with the right pages.
    SetSubSetupMask(type == kOrientable ? kWithGeometry : kParameterOnly);
    SetupView::RefreshValues();
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    float width = 0.0f, height = 0.0f;
    sprite->GetSize(&width, &height);
    WriteValue(kSpriteWidth, width);
    WriteValue(kSpriteHeight, height);
    {
        WindowDC dc(w);
        if (dc) {
            // The size block is drawn directly after its values are written, using a device
            // context that lives only within this braced block.
            for (UINT id : {kSpriteWidth, kSpriteHeight})
                if (CUIKGraphicItem* i = w->GetGraphicItem(id)) i->Draw(dc.get());
            for (const char* name : {"Scale", "X :", "Y :"})
                if (CUIKGraphicItem* i = w->GetGraphicItem(name, kScaleLabels)) i->Draw(dc.get());
            if (CUIKGraphicItem* i = w->GetGraphicItem("Scale Line", kLines)) i->Draw(dc.get());
        }
    }
    SetTypeButtons(type);
    float x = 0.0f, y = 0.0f;
    sprite->GetOffset(&x, &y);
    WriteValue(kSpriteOffsetX, x);
    WriteValue(kSpriteOffsetY, y);
    float u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
    sprite->GetUVMapping(&u1, &v1, &u2, &v2);
    WriteValue(kSpriteU1, u1);
    WriteValue(kSpriteV1, v1);
    WriteValue(kSpriteU2, u2);
    WriteValue(kSpriteV2, v2);
    if (CUIKComboBox* combo = MaterialCombo(w)) {
        const int index = FindEntry(combo, MaterialIdOf(sprite));
        if (index >= 0) combo->SetCurSel(index);
    }
    return 0;
}

// The boxes are marked before the comparison with the old mode, so clicking the current type again
// still leaves exactly that one marked. Picking the same type changes nothing on the sprite.
void Sprite3DSetupView::OnTypeCommand(QzSprite3D* sprite, int type) {
    SetTypeButtons(type);
    const int old = static_cast<int>(sprite->GetMode());
    if (old == type) return;
    if (type == 1 || type == 2) {
        // Turning about one axis starts from no rotation and no scale.
        WyMatrix world;
        sprite->GetWorldMatrix(world);
        WyMatrix reset;
        // Only row 3, the position, is carried over, so the sprite stays where it is.
        reset.SetRow(3, world.GetRow(3));
        sprite->SetWorldMatrix(reset, 0);
    }
    sprite->SetMode(static_cast<WYSPRITE3D_TYPE>(type));
    // The pages change only when orientable is entered or left. Going from 3 to 1 offers the
    // parameter page alone, while 0 to 2 leaves the mask as it is. RefreshValues derives the mask
    // from GetMode, so SetMode has to come first.
    if (type == kOrientable) {
        SetSubSetupMask(kWithGeometry);
        RefreshValues();
    } else if (old == kOrientable) {
        SetSubSetupMask(kParameterOnly);
        RefreshValues();
    }
    Redraw3D();
}

void Sprite3DSetupView::OnCommit(QzSprite3D* sprite, UINT id) {
    // Without a material the sprite is not drawn: its values stay as they are.
    if (!sprite->GetMaterial()) return;
    CUIKWindow* w = GetPageWindow();
    const float f = UIKTypedNumber(GetControlText(w, id));
    float width = 0.0f, height = 0.0f, x = 0.0f, y = 0.0f, u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
    // The setters take whole pairs or quadruples, so the current values are read first and one
    // component is replaced. With a mapping of (0, 0, 1, 1), typing 0.5 in the second U field sets
    // (0, 0, 0.5, 1).
    sprite->GetSize(&width, &height);
    sprite->GetOffset(&x, &y);
    sprite->GetUVMapping(&u1, &v1, &u2, &v2);
    switch (id) {
    case kSpriteWidth:
        // Sizes must be above zero to reach the sprite; offsets and mapping values may be zero or
        // negative.
        if (f > 0.0f) sprite->SetSize(f, height);
        break;
    case kSpriteHeight:
        if (f > 0.0f) sprite->SetSize(width, f);
        break;
    case kSpriteOffsetX:
        sprite->SetOffset(f, y);
        break;
    case kSpriteOffsetY:
        sprite->SetOffset(x, f);
        break;
    case kSpriteU1:
        sprite->SetUVMapping(f, v1, u2, v2);
        break;
    case kSpriteV1:
        sprite->SetUVMapping(u1, f, u2, v2);
        break;
    case kSpriteU2:
        sprite->SetUVMapping(u1, v1, f, v2);
        break;
    case kSpriteV2:
        sprite->SetUVMapping(u1, v1, u2, f);
        break;
    default:
        // An id that is not one of the eight value fields leaves before the write and the redraw.
        return;
    }
    WriteValue(id, f);
    Redraw3D();
}

LRESULT Sprite3DSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // A non-zero answer from the base class means the event is finished. Otherwise only events of
    // the page window with a non-zero control id are looked at.
    if (LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam)) return base;
    QzSprite3D* sprite = EditedSprite();
    CUIKWindow* w = GetPageWindow();
    const UINT id = LOWORD(wParam);
    if (!GetSetupLayout() || !sprite || !w || window != w || id == 0) return 0;
    if (message == CUIKWM_VALIDATE) {
        OnCommit(sprite, id);
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    switch (id) {
    case kSpriteBillboard:
    case kSpriteXRotate:
    case kSpriteYRotate:
    case kSpriteOrientable:
        // The id distance is the mode: kSpriteYRotate gives 145 - 143 = 2.
        OnTypeCommand(sprite, static_cast<int>(id - kSpriteBillboard));
        return 0;
    case kSpriteShowMaterial:
        if (QzMaterial* m = sprite->GetMaterial()) ShowObjectSetup(m);
        // The button is released again whether or not there was a material to open.
        if (auto* b = dynamic_cast<CUIKButton*>(w->GetControl(id))) b->SetCheck(0);
        return 0;
    case kSpriteMaterialCombo: {
        // Other combo notifications arrive as the same command, with the code in the high word;
        // only a changed selection may set the material.
        if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
        CUIKComboBox* combo = MaterialCombo(w);
        QzMaterial* m = sprite->GetMaterial();
        const int index = combo ? combo->GetCurSel() : -1;
        // Without a selection m keeps the sprite's current material. With one, the stored id is
        // resolved again, and an id that yields no material object sets the sprite to none.
        if (index >= 0) {
            QzObject* o = QzGetObject(static_cast<QZ_ID>(combo->GetItemData(index)));
            m = o && QzIsChildClassOf(o, QZCID_MATERIAL) ? static_cast<QzMaterial*>(o) : nullptr;
        }
        sprite->SetMaterial(m);
        ShowMaterialButton(m != nullptr);
        Redraw3D();
        return 0;
    }
    default:
        return 0;
    }
}
