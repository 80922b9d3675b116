// The material setup: its editor and list upkeep, the page's layout and
// refresh, the alpha, power, sides, shade and fill lines, the colour
// swatches with the colour box, the texture, sampling and blending combos
// and the "Used by" list.
#include "setups/material/MaterialSetup.h"

#include <cstdlib>
#include <string>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "WyColor.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

using namespace setupitems;

namespace {

// Runs the material page: it lays out the controls, shows the edited material's values in them and
// writes each user change straight back to the material. The editor receives engine notifications
// and passes them to its views, which refill or trim the texture combo and the "Used by" list. The
// view gets its window messages in HandleViewEvent and sends them on to OnCommand, OnCommit or the
// colour box methods, which change the material and ask for a redraw of the 3D views. BuildLines
// has to run before the other view methods have controls to work on, since they look these up by
// id on the page window.
CUIKEditor* MakeMaterialEditor() { return new MaterialEditor; }
// A namespace-scope object, so the maker is handed over during static initialisation, under the
// same name that the editor's constructor sets.
CUIKEditorRegistration gRegistration("MaterialEditor", MakeMaterialEditor);

constexpr std::uint32_t kHelperObject = 0x400;
// Several graphic items carry this one id (the two texture lines and the border box), so an id
// alone does not single one out. UpdateBorderLine looks them up by name and id together.
constexpr UINT kSharedLines = 128;
constexpr UINT kSharedTitles = 630;

const char* const kSlotNames[4] = {"Ambient", "Diffuse", "Specular", "Emissive"};

// The mode combos: their entries in engine order (value = index + 1).
const char* const kFilterModes[] = {"Nearest",   "Linear",           "MipNearest",
                                    "MipLinear", "LinearMipNearest", "LinearMipLinear"};
// The position in each of these tables fixes the engine value, so an entry may not be moved or
// inserted in the middle. "Border" at index 3 stands for 4, the value UpdateBorderLine tests for.
const char* const kAddressModes[] = {"Wrap", "Mirror", "Clamp", "Border"};
const char* const kTextureBlends[] = {"Decal",     "Modulate",     "DecalAlpha", "ModulateAlpha",
                                      "DecalMask", "ModulateMask", "Copy",       "Add"};
const char* const kBlendFactors[] = {"Zero",        "One",          "SrcColor",       "InvSrcColor", "SrcAlpha",
                                     "InvSrcAlpha", "DestAlpha",    "InvDestAlpha",   "DestColor",   "InvDestColor",
                                     "SrcAlphaSat", "BothSrcAlpha", "BothInvSrcAlpha"};
const char* const kShadeModes[] = {"Flat", "Gouraud", "Phong"};
const char* const kFillModes[] = {"Point", "Wireframe", "Solid", "Z Buffer"};

// Ties a combo's control id to its entries and to the material's getter and setter. The lambdas in
// the table capture nothing, which lets them convert to these plain function pointers.
struct ModeCombo {
    UINT id;
    const char* const* entries;
    int count;
    int (*get)(QzMaterial*);
    void (*set)(QzMaterial*, int);
};

// Takes the array by reference, so the length comes from its type. A decayed pointer would not
// compile, and the count cannot drift from the entries.
template <std::size_t N>
constexpr int Count(const char* const (&)[N]) {
    return static_cast<int>(N);
}

// The combos whose entry i stands for the engine value i + 1.
const ModeCombo kModeCombos[] = {
    {kMatShadeCombo, kShadeModes, Count(kShadeModes), [](QzMaterial* m) { return static_cast<int>(m->GetShadeMode()); },
     [](QzMaterial* m, int v) { m->SetShadeMode(static_cast<WYSHADE_MODE>(v)); }},
    {kMatFillCombo, kFillModes, Count(kFillModes), [](QzMaterial* m) { return static_cast<int>(m->GetFillMode()); },
     [](QzMaterial* m, int v) { m->SetFillMode(static_cast<WYFILL_MODE>(v)); }},
    {kMatFilterMinCombo, kFilterModes, Count(kFilterModes),
     [](QzMaterial* m) { return static_cast<int>(m->GetTextureMinMode()); },
     [](QzMaterial* m, int v) { m->SetTextureMinMode(static_cast<WYTEXTURE_FILTERMODE>(v)); }},
    {kMatFilterMagCombo, kFilterModes, Count(kFilterModes),
     [](QzMaterial* m) { return static_cast<int>(m->GetTextureMagMode()); },
     [](QzMaterial* m, int v) { m->SetTextureMagMode(static_cast<WYTEXTURE_FILTERMODE>(v)); }},
    {kMatAddressCombo, kAddressModes, Count(kAddressModes),
     [](QzMaterial* m) { return static_cast<int>(m->GetTextureAddressMode()); },
     [](QzMaterial* m, int v) { m->SetTextureAddressMode(static_cast<WYTEXTURE_ADDRESSMODE>(v)); }},
    {kMatTextureBlendCombo, kTextureBlends, Count(kTextureBlends),
     [](QzMaterial* m) { return static_cast<int>(m->GetTextureBlendMode()); },
     [](QzMaterial* m, int v) { m->SetTextureBlendMode(static_cast<WYTEXTURE_BLENDMODE>(v)); }},
    {kMatSourceBlendCombo, kBlendFactors, Count(kBlendFactors),
     [](QzMaterial* m) { return static_cast<int>(m->GetSourceBlend()); },
     [](QzMaterial* m, int v) { m->SetSourceBlend(static_cast<WYBLEND_MODE>(v)); }},
    {kMatDestBlendCombo, kBlendFactors, Count(kBlendFactors),
     [](QzMaterial* m) { return static_cast<int>(m->GetDestBlend()); },
     [](QzMaterial* m, int v) { m->SetDestBlend(static_cast<WYBLEND_MODE>(v)); }},
};

// Null for an id outside the table is how OnCommand tells a mode combo from the other controls.
// RefreshValues uses the result unchecked, so it may ask only for ids that have a row here.
const ModeCombo* ModeComboOf(UINT id) {
    for (const ModeCombo& c : kModeCombos)
        if (c.id == id) return &c;
    return nullptr;
}

// The class test has to come before the cast, because the flags exist only on QzBeObject and its
// descendants. Objects with this flag are kept out of the texture combo and the "Used by" list.
bool IsHelper(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_BEOBJECT) &&
           (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kHelperObject);
}

// An unknown slot leaves the colour as the caller set it, which is why callers start from zeros.
void ReadSlot(QzMaterial* m, int slot, WyColor* c) {
    switch (slot) {
    case 0:
        m->GetAmbient(c);
        break;
    case 1:
        m->GetDiffuse(c);
        break;
    case 2:
        m->GetSpecular(c);
        break;
    case 3:
        m->GetEmissive(c);
        break;
    case 4: {
        // The border colour is one packed value, 0xAARRGGBB, unlike the four float colours. For
        // example 0x00FF8000 gives red 1.0, green 128/255 (about 0.5), blue 0 and alpha 0.
        const unsigned long v = m->GetTextureBorderColor();
        c->r = ((v >> 16) & 0xFF) / 255.0f;
        c->g = ((v >> 8) & 0xFF) / 255.0f;
        c->b = (v & 0xFF) / 255.0f;
        c->a = ((v >> 24) & 0xFF) / 255.0f;
        break;
    }
    default:
        break;
    }
}

// Gives null for a missing page, a missing control or a control of another class, so callers need
// only one test.
CUIKComboBox* ComboOf(CUIKWindow* w, UINT id) { return w ? dynamic_cast<CUIKComboBox*>(w->GetControl(id)) : nullptr; }

void Redraw3D() {
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

// "name (class)". Joined, not formatted: Used by makes one per user listed.
CUIKString UserText(QzObject* o) {
    std::string text = GetObjectDisplayName(o);
    text += " (";
    text += GetObjectClassDisplayName(o);
    text += ')';
    return CUIKString(text.c_str(), static_cast<int>(text.size()));
}

void OpenSetupOf(QzObject* o) {
    if (CUIK3DEditorShortcuts* e = GetLive3DLayout()) e->OpenSetupForObject(o);
}

}  // namespace

// BuildLines creates the swatches with these ids and WM_DRAWITEM compares against them, so both
// must go through this function. Slot 2, for example, gives 202 + 200 = 402.
UINT MaterialSwatchId(int slot) {
    if (slot < 0 || slot >= kMaterialSlotCount) return 0;
    return slot == 4 ? kMatBorderSwatch : static_cast<UINT>(202 + 100 * slot);
}

COLORREF GetMaterialColorRef(QzMaterial* material, int slot) {
    if (!material) return 0;
    if (slot >= 0 && slot <= 3) {
        WyColor c{0.0f, 0.0f, 0.0f, 0.0f};
        ReadSlot(material, slot, &c);
        // Red and blue are passed in swapped places, since the macro packs its first argument into
        // the high colour byte while a GDI colour has red in the lowest.
        return RGBAFTOCOLOR(c.b, c.g, c.r, 0.0f);
    }
    if (slot == 4) {
        const unsigned long v = material->GetTextureBorderColor();
        // Swaps the outer bytes of the packed colour and drops the alpha: 0x00FF8000 becomes
        // 0x000080FF.
        return static_cast<COLORREF>(((v & 0xFF) << 16) | (((v >> 8) & 0xFF) << 8) | ((v >> 16) & 0xFF));
    }
    return 0;
}

void SetMaterialColor(QzMaterial* material, int slot, float red, float green, float blue) {
    if (!material) return;
    WyColor c{red, green, blue, 1.0f};
    switch (slot) {
    case 0:
        material->SetAmbient(&c);
        break;
    case 1: {
        // The colour box supplies no alpha, and the diffuse alpha belongs to the alpha edit and
        // slider. It is read back first so that a colour change does not reset the transparency.
        WyColor d{0.0f, 0.0f, 0.0f, 0.0f};
        material->GetDiffuse(&d);
        material->SetDiffuse(red, green, blue, d.a);
        break;
    }
    case 2:
        material->SetSpecular(&c);
        break;
    case 3:
        material->SetEmissive(&c);
        break;
    case 4:
        // Here the channels go in their natural order, matching the way ReadSlot unpacks them.
        material->SetTextureBorderColor(RGBAFTOCOLOR(red, green, blue, 0.0f));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- editor

MaterialEditor::MaterialEditor(CUIKEntitySet* edited, CUIKWindow* frame)
    : SetupEditor(edited, frame, kMaterialEditorGuid) {
    SetClassID(UIK_CLASS_MATERIALEDITOR);
    SetName("MaterialEditor");
    Observe({UINotify::LoadedObjects, UINotify::CompositionLoaded, UINotify::ObjectCreated});
}

CUIKView* MaterialEditor::CreateView(CUIKString name) {
    // Any other name gives null, and no view is added.
    if (!name.MatchesPrefix("Material Setup")) return nullptr;
    auto* view = new MaterialSetupView(this, nullptr, 65);
    // The view joins the editor's list, through which notifications reach it. It starts without a
    // window, so its methods have to cope with a null page window.
    GetViews()->AddTail(view);
    return view;
}

// The base class handles each notification first, and the upkeep below runs only while a material
// is being edited. Deleting a listed mesh, for example, takes two calls: ObjectDeleting stores its
// id in pendingUser_, then ObjectsDeleted with the same id removes the rows and clears the field.
int MaterialEditor::HandleNotification(CUIKNotification* n) {
    if (!GetSetupLayout() || !n) return 0;
    SetupEditor::HandleNotification(n);
    QzObject* edited = nullptr;
    if (!GetEditedObject(&edited, QZCID_MATERIAL)) return 0;
    auto* material = static_cast<QzMaterial*>(edited);
    const std::uint32_t id = n->GetNotificationID();
    // Runs a step on each of this editor's material views. The dynamic_cast skips null entries and
    // views of other classes.
    auto eachView = [this](auto step) {
        for (int i = 0; i < GetSetupViewCount(); ++i)
            if (auto* view = dynamic_cast<MaterialSetupView*>(GetSetupView(i))) step(view);
    };
    switch (id) {
    case UINotify::LoadedObjects:
    case UINotify::CompositionLoaded:
        eachView([](MaterialSetupView* v) { v->FillTextureCombo(); });
        break;
    case UINotify::ObjectCreated: {
        QzObject* o = QzGetObject(NotificationId(n));
        // Only a new texture adds something the page can offer. A new mesh or sprite enters the
        // "Used by" list through ObjectChanged or the next refresh.
        if (o && QzIsChildClassOf(o, QZCID_TEXTURE)) eachView([](MaterialSetupView* v) { v->FillTextureCombo(); });
        break;
    }
    case UINotify::ObjectChanged: {
        // The id may no longer lead to an object, and the class tests below need a live one.
        QzObject* o = QzGetObject(NotificationId(n));
        if (!o) break;
        if (QzIsChildClassOf(o, QZCID_TEXTURE))
            eachView([](MaterialSetupView* v) { v->FillTextureCombo(); });
        else if (QzIsChildClassOf(o, QZCID_MESH) || QzIsChildClassOf(o, QZCID_SPRITE3D))
            eachView([](MaterialSetupView* v) { v->FillUsedByList(); });
        break;
    }
    case UINotify::ObjectDeleting: {
        const QZ_ID doomed = NotificationId(n);
        QzObject* o = QzGetObject(doomed);
        if (!o) break;
        if (QzIsChildClassOf(o, QZCID_TEXTURE)) {
            // Only the material's own texture is remembered, because only its loss changes the
            // page's values. The combo entry goes for any texture, so the next line runs in both
            // cases.
            if (material->GetTexture() == o) pendingTexture_ = doomed;
            eachView([doomed](MaterialSetupView* v) { v->DropTextureEntry(doomed); });
        } else if (QzIsChildClassOf(o, QZCID_MESH) || QzIsChildClassOf(o, QZCID_SPRITE3D)) {
            // One view that lists the object is enough to remember its id and end the search,
            // because the removal at ObjectsDeleted goes through the views again.
            for (int i = 0; i < GetSetupViewCount() && !pendingUser_; ++i)
                if (auto* v = dynamic_cast<MaterialSetupView*>(GetSetupView(i)))
                    if (CUIKListCtrl* list = v->GetUsedByList())
                        if (list->FindItem(doomed) >= 0) pendingUser_ = doomed;
        }
        break;
    }
    case UINotify::ObjectsDeleted: {
        // Zero means "nothing pending" in both fields, so a zero id in the notification must not
        // count as a match. The object itself is not looked up here; the stored id is all that is
        // needed.
        const QZ_ID gone = NotificationId(n);
        if (gone && pendingUser_ == gone) {
            eachView([gone](MaterialSetupView* v) {
                if (CUIKListCtrl* list = v->GetUsedByList()) list->DeleteItemByData(gone);
            });
            pendingUser_ = 0;
        }
        if (gone && pendingTexture_ == gone) {
            // Turns the deletion into a refresh for this material. The change is made on a copy so
            // that the sender's notification stays as it was, and the copy goes to the base
            // handler directly rather than back through this override.
            CUIKNotification copy(*n);
            copy.SetNotificationID(UINotify::SetupRefresh);
            copy.SetData(material);
            SetupEditor::HandleNotification(&copy);
            pendingTexture_ = 0;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

MaterialSetupView::MaterialSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_MATERIALSETUPVIEW);
    SetName("Material Setup");
    SetPageSize(0, 660, 300);
    // The menu lives as long as the view and is released in the destructor. Its owner window is
    // set in BuildLines, as a view may be created without a window.
    usersMenu_ = new CUIKPopupMenu();
}

MaterialSetupView::~MaterialSetupView() {
    // The colour box goes first because it has this view as its message hook and must not report
    // to a half-destroyed object.
    DropColorBox();
    MaterialSetupView::CloseView();
    if (ownList_) ownList_->Release();
    ownList_ = nullptr;
    if (usersMenu_) usersMenu_->Release();
    usersMenu_ = nullptr;
    // The swatches are members but their windows are children of the page, so any that still exist
    // are destroyed before the CButton objects go.
    for (CButton& s : swatches_)
        if (s.GetSafeHwnd()) s.DestroyWindow();
}

int MaterialSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int MaterialSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

CUIKListCtrl* MaterialSetupView::GetUsedByList() const {
    CUIKWindow* w = GetPageWindow();
    if (!w) return nullptr;
    // A list made by the framework wins over the view's own. The own list counts only while its
    // window exists, so callers never get one that cannot be filled.
    if (auto* made = dynamic_cast<CUIKListCtrl*>(w->GetControl(kMatUsedBy))) return made;
    return ownList_ && ownList_->GetWindow() && ownList_->GetWindow()->GetSafeHwnd() ? ownList_ : nullptr;
}

QzMaterial* MaterialSetupView::EditedMaterial() {
    QzObject* o = nullptr;
    return GetEditedObject(&o, QZCID_MATERIAL) ? static_cast<QzMaterial*>(o) : nullptr;
}

void MaterialSetupView::DropColorBox() {
    if (!box_) return;
    CUIKColorBox* box = box_;
    // The member is cleared before Discard, so a message the box sends while closing no longer
    // matches box_ in HandleViewEvent and cannot write a colour or discard it a second time.
    box_ = nullptr;
    box->Discard();
}

// Creates the controls at fixed positions, with first entries and zeros as placeholders;
// RefreshValues puts in the material's real values. Rebuilding is allowed for: the swatches and
// the view's own list from an earlier run are removed before new ones are made.
int MaterialSetupView::BuildLines() {
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    RECT client{0, 0, 0, 0};
    w->GetClientRect(&client);
    if (usersMenu_) usersMenu_->SetOwner(w);
    CWnd* pageWnd = w->GetWnd();
    const COLORREF p1 = GetUIColor(1), p2 = GetUIColor(2), p7 = GetUIColor(7);
    auto swatch = [&](int slot, const RECT& r) {
        CButton& s = swatches_[slot];
        // The CButton member is reused on a rebuild, and it can hold only one window at a time.
        if (s.GetSafeHwnd()) s.DestroyWindow();
        if (pageWnd)
            s.Create("HueBar", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, r, pageWnd, MaterialSwatchId(slot));
    };
    auto combo = [&](const char* name, const RECT& r, UINT id, const char* const* entries, int count) {
        CUIKComboBox* c = Combo(w, name, r, p7, id);
        if (!c) return;
        for (int i = 0; i < count; ++i) c->AddString(entries[i]);
        // Only a starting selection so that the combo is not blank; the material is not touched.
        if (count) c->SelectString(entries[0]);
    };
    Line(w, "Lines", RECT{25, 9, 26, 121}, 700);
    // The rows are 30 apart and the label ids 100 apart. Slot 2 gets its label at 70 to 90 with id
    // 401, and its swatch beside it with id 402.
    for (int s = 0; s < 4; ++s) {
        Label(w, kSlotNames[s], RECT{45, 10 + 30 * s, 115, 30 + 30 * s}, static_cast<UINT>(201 + 100 * s));
        swatch(s, RECT{115, 10 + 30 * s, 145, 30 + 30 * s});
    }
    Line(w, "Lines", RECT{3, 129, client.right, 130}, 550);
    Line(w, "Lines", RECT{225, 9, 226, 100}, 701);
    Label(w, "Alpha Transparency", RECT{235, 10, 370, 30}, 214);
    // The edit is made before its slider because the slider is handed the edit as its partner.
    // Both work in 0 to 255, while the material holds alpha as 0 to 1.
    CUIKEdit* alpha = Edit(w, "EditBox", RECT{370, 13, 390, 26}, kMatAlphaEdit);
    if (alpha) alpha->SetText("0");
    Slider(w, "Slider", RECT{250, 30, 390, 50}, kMatAlphaSlider, 0.0f, 255.0f, 255, alpha, p1, p2, p7, p7, p7);
    Label(w, "Specular Power", RECT{235, 55, 370, 75}, 316);
    CUIKEdit* power = Edit(w, "EditBox", RECT{360, 58, 410, 71}, kMatPowerEdit);
    if (power) power->SetText("0");
    Slider(w, "Slider", RECT{250, 75, 390, 95}, kMatPowerSlider, 0.0f, 100.0f, 100, power, p1, p2, p7, p7, p7);
    Line(w, "Lines", RECT{425, 9, 426, 100}, 702);
    CheckBox(w, "Check TwoSided", RECT{440, 14, 452, 26}, kMatTwoSided);
    Label(w, "Both Sided", RECT{455, 10, 600, 30}, 640);
    Label(w, "Shade Mode", RECT{435, 50, 520, 70}, 610);
    combo("Shade Mode ComboBox", RECT{540, 50, 610, 60}, kMatShadeCombo, kShadeModes, Count(kShadeModes));
    Label(w, "Fill Mode", RECT{435, 70, 520, 90}, 600);
    combo("Fill Mode ComboBox", RECT{540, 70, 610, 80}, kMatFillCombo, kFillModes, Count(kFillModes));
    Label(w, "Used by", RECT{25, 130, 200, 150}, kMatUsedByLabel);
    // Dropped before the page is asked for a list again; otherwise a rebuild would lose the
    // reference to the earlier one.
    if (ownList_) ownList_->Release();
    ownList_ = nullptr;
    auto* list = dynamic_cast<CUIKListCtrl*>(
        w->AddGraphicItem("Used by", CUIK_GRAPHICITEM_LISTCTRL, RECT{20, 150, 210, 300}, p7, kMatUsedBy, nullptr));
    // The framework may hand back something that is not a list control. The view then makes its
    // own at the same place with the same id, so notifications from either look alike.
    if (!list) list = ownList_ = new CUIKListCtrl(RECT{20, 150, 210, 300}, p7, w, kMatUsedBy);
    if (list) {
        // Meshes first, then sprites: the list keeps the order it is given.
        list->SetUnsorted();
        list->SetColors(p2, p7, p2, GetUIColor(0), GetUIColor(3));
        if (CUIKGraphicItem* item = w->GetGraphicItem(kMatUsedBy)) {
            item->SetBackColor(p7);
            item->SetDrawBorder(1);
        }
        if (CUIKWinListCtrl* lw = list->GetWindow()) {
            lw->CWnd::SetFont(GetUIFont(0), TRUE);
            if (pageWnd) lw->SetOwner(pageWnd);
        }
        list->SetImageLists(GetMediumImageList(), GetSmallImageList());
        FillUsedByList();
    }
    Label(w, "Texture", RECT{220, 140, 280, 160}, kSharedTitles);
    BitmapButton(w, "Show Texture Setup", RECT{280, 142, 297, 159}, p7, kMatShowTextureSetup, 1145, 1141, 1142, 1142,
                 1145);
    Combo(w, "Texture ComboBox", RECT{300, 140, 410, 150}, p7, kMatTextureCombo);
    // Called only after the button and the combo exist, since the fill finds both by id and shows
    // or hides the button.
    FillTextureCombo();
    Line(w, "Texture Line", RECT{225, 159, 226, 280}, kSharedLines);
    Label(w, "Filter Min", RECT{235, 180, 300, 200}, 670);
    combo("Filter Min Mode ComboBox", RECT{300, 180, 410, 190}, kMatFilterMinCombo, kFilterModes, Count(kFilterModes));
    Label(w, "Filter Mag", RECT{235, 200, 300, 220}, 680);
    combo("Filter Mag Mode ComboBox", RECT{300, 200, 410, 210}, kMatFilterMagCombo, kFilterModes, Count(kFilterModes));
    Label(w, "Address Mode", RECT{235, 220, 350, 240}, 620);
    combo("Address Mode ComboBox", RECT{350, 220, 410, 230}, kMatAddressCombo, kAddressModes, Count(kAddressModes));
    Label(w, "Border Color", RECT{235, 250, 335, 270}, kMatBorderLabel);
    swatch(4, RECT{350, 250, 380, 270});
    // Covers the border label, the border swatch and the part of the texture line below 250.
    // UpdateBorderLine wipes this area to make the whole line vanish.
    Area(w, "Border Box", RECT{225, 250, 380, 280}, kSharedLines, true);
    Label(w, "Blend Modes", RECT{420, 140, 550, 160}, kSharedTitles);
    Line(w, "Texture Blendmodes Line", RECT{425, 159, 426, 250}, kSharedLines);
    Label(w, "Texture Blend", RECT{435, 180, 540, 200}, 710);
    combo("Texture Blend Mode ComboBox", RECT{540, 180, 650, 190}, kMatTextureBlendCombo, kTextureBlends,
          Count(kTextureBlends));
    Label(w, "Source Blend", RECT{435, 200, 540, 220}, 650);
    combo("Source Blend Mode ComboBox", RECT{540, 200, 650, 210}, kMatSourceBlendCombo, kBlendFactors,
          Count(kBlendFactors));
    Label(w, "Destination Blend", RECT{435, 220, 540, 240}, 660);
    combo("Destination Blend Mode ComboBox", RECT{540, 220, 650, 230}, kMatDestBlendCombo, kBlendFactors,
          Count(kBlendFactors));
    return 0;
}

// Copies the material's state into the controls and writes nothing back. It gives up early when
// the page is missing or only partly built.
int MaterialSetupView::RefreshValues() {
    if (!GetSetupLayout()) return 0;
    SetupView::RefreshValues();
    QzMaterial* m = EditedMaterial();
    CUIKWindow* w = GetPageWindow();
    if (!m || !w) return 0;
    for (CButton& s : swatches_) {
        // The swatches come from BuildLines, so one without a window means there is no complete
        // page to refresh.
        if (!s.GetSafeHwnd()) return 0;
        s.Invalidate(FALSE);
    }
    WyColor d{0.0f, 0.0f, 0.0f, 0.0f};
    m->GetDiffuse(&d);
    // The stored 0 to 1 alpha is scaled for display and cut to a whole number: 0.5 gives 127.5,
    // shown as 127, while the slider gets 127.5.
    SetEditText(w, kMatAlphaEdit, FormatInt("%d", static_cast<int>(d.a * 255.0f)));
    SetSlider(w, kMatAlphaSlider, d.a * 255.0f);
    SetEditText(w, kMatPowerEdit, Format("%#.4f", m->GetPower()));
    SetSlider(w, kMatPowerSlider, m->GetPower());
    Mark(w, kMatTwoSided, m->IsTwoSided() != 0);
    auto select = [&](UINT id) {
        const ModeCombo* c = ModeComboOf(id);
        // Engine values start at 1 and combo rows at 0, so shade mode 2 selects row 1, "Gouraud".
        if (CUIKComboBox* combo = ComboOf(w, id)) combo->SetCurSel(c->get(m) - 1);
    };
    select(kMatShadeCombo);
    select(kMatFillCombo);
    if (CUIKComboBox* textures = ComboOf(w, kMatTextureCombo)) {
        // An id whose texture cannot be had counts as 0, the data of the "-- None --" row, so the
        // loop below selects that row.
        const QZ_ID texture = m->GetTextureID() && m->GetTexture() ? m->GetTextureID() : 0;
        for (int i = 0; i < textures->GetCount(); ++i)
            if (static_cast<QZ_ID>(textures->GetItemData(i)) == texture) {
                textures->SetCurSel(i);
                break;
            }
    }
    select(kMatFilterMinCombo);
    select(kMatFilterMagCombo);
    select(kMatAddressCombo);
    // Without a device context the rest of the refresh is skipped, as drawing resources have run
    // out.
    if (!UpdateBorderLine(static_cast<int>(m->GetTextureAddressMode()))) return 0;
    select(kMatTextureBlendCombo);
    select(kMatSourceBlendCombo);
    select(kMatDestBlendCombo);
    FillUsedByList();
    return 0;
}

int MaterialSetupView::UpdateBorderLine(int addressMode) {
    CUIKWindow* w = GetPageWindow();
    CUIKGraphicItem* box = w ? w->GetGraphicItem("Border Box", kSharedLines) : nullptr;
    // No border box means there is nothing to show or hide. That counts as success, so callers
    // carry on.
    if (!box) return 1;
    WindowDC dc(w);
    if (!dc) return 0;
    CUIKGraphicItem* line = w->GetGraphicItem("Texture Line", kSharedLines);
    CUIKGraphicItem* label = w->GetGraphicItem(kMatBorderLabel);
    CButton& swatch = swatches_[4];
    if (addressMode == 4) {
        if (line) {
            // In border mode the line runs down to 280, past the label and swatch; otherwise it
            // stops at 250, where the border box begins.
            line->SetRect(RECT{225, 159, 226, 280});
            line->Draw(dc.get());
        }
        if (label) {
            label->Show();
            label->Draw(dc.get());
        }
        if (swatch.GetSafeHwnd()) {
            swatch.ShowWindow(SW_SHOW);
            swatch.Invalidate(FALSE);
        }
    } else {
        // The items are shortened and hidden before the wipe, so that they are not drawn again
        // over the cleared area.
        if (line) line->SetRect(RECT{225, 159, 226, 250});
        if (label) label->Hide();
        if (swatch.GetSafeHwnd()) swatch.ShowWindow(SW_HIDE);
        Wipe(box, dc.get());
    }
    return 1;
}

void MaterialSetupView::FillTextureCombo() {
    QzMaterial* m = EditedMaterial();
    CUIKWindow* w = GetPageWindow();
    CUIKComboBox* combo = ComboOf(w, kMatTextureCombo);
    if (!m || !combo) return;
    combo->ResetContent();
    // Each row carries an object id as its data, and 0 marks "no texture". Selecting, dropping and
    // applying a texture all go by this id, never by the row's text, so equal names do no harm.
    combo->SetItemData(combo->AddString("-- None --"), 0);
    QzScene* scene = QzGetCurrentScene();
    if (!scene) return;
    QzObjectArray* textures = CreateQzObjectArray();
    if (!textures) return;
    scene->ComputeObjectList(textures, QZCID_TEXTURE, 1);
    for (textures->Reset(); !textures->EndOfList(); textures->Next()) {
        QzObject* t = textures->GetData();
        if (!t || IsHelper(t)) continue;
        const int index = combo->AddString(GetObjectDisplayName(t));
        // The row number comes from AddString rather than a counter, so the id stays with its text
        // wherever the combo places it.
        combo->SetItemData(index, t->GetID());
    }
    DeleteQzObjectArray(textures);
    // Emptying the combo lost the selection, so the row of the material's texture is looked up
    // again. With no texture the id is 0 and "-- None --" is chosen.
    QzTexture* texture = m->GetTexture();
    const QZ_ID own = texture ? texture->GetID() : 0;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (static_cast<QZ_ID>(combo->GetItemData(i)) == own) {
            combo->SetCurSel(i);
            break;
        }
    ShowTextureButton(texture != nullptr);
}

void MaterialSetupView::DropTextureEntry(QZ_ID doomed) {
    QzMaterial* m = EditedMaterial();
    CUIKComboBox* combo = ComboOf(GetPageWindow(), kMatTextureCombo);
    if (!m || !combo) return;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (static_cast<QZ_ID>(combo->GetItemData(i)) == doomed) {
            combo->DeleteString(i);
            break;
        }
    // During ObjectDeleting the material can still point at the doomed texture, so having a
    // texture is not enough; its id must also differ from the doomed one.
    ShowTextureButton(m->GetTextureID() != 0 && m->GetTextureID() != doomed && m->GetTexture());
}

void MaterialSetupView::ShowTextureButton(bool show) {
    CUIKWindow* w = GetPageWindow();
    CUIKWrapper* button = w ? w->GetControl(kMatShowTextureSetup) : nullptr;
    if (!button) return;
    if (show && button->IsHidden())
        button->Show();
    else if (!show && !button->IsHidden())
        button->Hide();
}

// Rebuilds the list from the whole scene. Each row's data is the user's object id, which the
// editor uses to remove rows and the view uses to open a setup.
void MaterialSetupView::FillUsedByList() {
    CUIKListCtrl* list = GetUsedByList();
    QzScene* scene = QzGetCurrentScene();
    if (!scene || !list) return;
    // Filled in one batch: the list lays itself out once, when redraw is back
    // on (switching redraw on shows a window, so only a shown list is batched).
    CWnd* window = list->GetWindow();
    bool batch = window && window->GetSafeHwnd() && (window->GetStyle() & WS_VISIBLE);
    if (batch) window->SetRedraw(FALSE);
    // Cleared before the material is looked up, so that with no edited material the list ends up
    // empty instead of showing old users.
    list->Clear();
    QzObjectArray* candidates = CreateQzObjectArray();
    QzObjectArray* materials = CreateQzObjectArray();
    QzMaterial* m = EditedMaterial();
    if (candidates && materials && m) {
        // Counts inserted rows, not objects visited, and runs on into the sprites: with 5,000
        // meshes listed in rows 0 to 4999, the first sprite gets row 5000.
        int row = 0;
        scene->ComputeObjectList(candidates, QZCID_MESH, 1);
        for (candidates->Reset(); !candidates->EndOfList(); candidates->Next()) {
            auto* mesh = static_cast<QzMesh*>(candidates->GetData());
            if (!mesh || IsHelper(mesh)) continue;
            mesh->ComputeMaterialList(materials);
            // A mesh may use the material through a channel alone, so the channels are checked
            // besides the mesh's material list. One match is enough, and AddIfNotHere avoids a
            // second entry.
            for (int c = 0; c < mesh->GetChannelCount(); ++c)
                if (mesh->GetChannelMaterial(c) == m) {
                    materials->AddIfNotHere(m);
                    break;
                }
            // Listed once however often the mesh uses the material.
            if (materials->PtrFind(m) && !IsHelper(m)) list->InsertItem(row++, UserText(mesh), 0, mesh->GetID());
        }
        // Emptied between the two searches, because the next loop casts every element to a sprite
        // and a leftover mesh must not be among them.
        candidates->Clear();
        scene->ComputeObjectList(candidates, QZCID_SPRITE3D, 1);
        for (candidates->Reset(); !candidates->EndOfList(); candidates->Next()) {
            auto* sprite = static_cast<QzSprite3D*>(candidates->GetData());
            if (sprite && !IsHelper(sprite) && sprite->GetMaterial() == m)
                list->InsertItem(row++, UserText(sprite), 0, sprite->GetID());
        }
    }
    if (candidates) DeleteQzObjectArray(candidates);
    if (materials) DeleteQzObjectArray(materials);
    if (batch) {
        window->SetRedraw(TRUE);
        // Nothing was painted while redraw was off, so the window is marked for a full repaint.
        window->Invalidate();
    }
}

// The slot indexes the swatch array unchecked, so it must be 0 to 4; the WM_DRAWITEM loop keeps to
// that.
void MaterialSetupView::PaintSwatch(int slot) {
    QzMaterial* m = EditedMaterial();
    if (m) FillSwatch(swatches_[slot], GetMaterialColorRef(m, slot), GetUIColor(7));
}

// One box serves all five colours. The first call creates it; later calls point it at another slot
// and keep it open.
void MaterialSetupView::OpenColorBox(int slot) {
    QzMaterial* m = EditedMaterial();
    if (!m || slot < 0 || slot >= kMaterialSlotCount) return;
    WyColor c{0.0f, 0.0f, 0.0f, 0.0f};
    ReadSlot(m, slot, &c);
    if (box_) {
        // A click on the swatch already being edited leaves the box and its current colour alone.
        if (slot == slot_) return;
        // The colour being edited stays with its own slot.
        SetMaterialColor(m, slot_, box_->GetRed(), box_->GetGreen(), box_->GetBlue());
        if (swatches_[slot_].GetSafeHwnd()) swatches_[slot_].Invalidate(FALSE);
        // Set before the box gets its new colour, because ApplyColorBoxColor writes to slot_
        // whenever the box reports a change.
        slot_ = slot;
        box_->SetOriginalColor(c.r, c.g, c.b);
        box_->SetColor(c.r, c.g, c.b);
        return;
    }
    slot_ = slot;
    box_ = new CUIKColorBox(GetWindow());
    // Makes the box report to HandleViewEvent, which recognises it by comparing the sender with
    // box_.
    box_->SetMessageHook(this);
    box_->SetOriginalColor(c.r, c.g, c.b);
    box_->Show();
    box_->SetColor(c.r, c.g, c.b);
}

void MaterialSetupView::ApplyColorBoxColor() {
    QzMaterial* m = EditedMaterial();
    if (!m || !box_) return;
    SetMaterialColor(m, slot_, box_->GetRed(), box_->GetGreen(), box_->GetBlue());
    if (swatches_[slot_].GetSafeHwnd()) swatches_[slot_].Invalidate(FALSE);
    Redraw3D();
}

void MaterialSetupView::OpenUserSetup() {
    CUIKListCtrl* list = GetUsedByList();
    // The setup opens for a single selected row only; with none or several selected nothing
    // happens. The row's id is resolved afresh, so an object that has gone is skipped.
    if (!list || list->GetSelectedCount() != 1) return;
    int index = -1;
    list->GetSelectedItems(&index);
    if (QzObject* o = index >= 0 ? QzGetObject(static_cast<QZ_ID>(list->GetItemData(index))) : nullptr) OpenSetupOf(o);
}

void MaterialSetupView::ShowUsersMenu() {
    CUIKListCtrl* list = GetUsedByList();
    if (!list || !usersMenu_) return;
    CUIKString text("Show ");
    QzObject* one = nullptr;
    if (list->GetSelectedCount() == 1) {
        int index = -1;
        list->GetSelectedItems(&index);
        // Stays null unless exactly one row is selected and its object can be found. The class
        // name is then left out of the text and the item's last flag is TRUE.
        one = index >= 0 ? QzGetObject(static_cast<QZ_ID>(list->GetItemData(index))) : nullptr;
        if (one) text += GetObjectClassDisplayName(one);
    }
    text += " Setup";
    usersMenu_->RemoveAllItems();
    usersMenu_->AddItem(text, kMatShowUserSetup, FALSE, FALSE, one ? FALSE : TRUE);
    POINT p{0, 0};
    ::GetCursorPos(&p);
    usersMenu_->Track(p.x, p.y);
}

LRESULT MaterialSetupView::OnCommand(QzMaterial* m, UINT id, UINT code) {
    CUIKWindow* w = GetPageWindow();
    if (const ModeCombo* c = ModeComboOf(id)) {
        if (code != CBN_SELCHANGE) return 0;
        CUIKComboBox* combo = ComboOf(w, id);
        const int index = combo ? combo->GetCurSel() : -1;
        if (index < 0) return 0;
        // The reverse of the refresh: row 2 of the shade combo, "Phong", is stored as 3.
        c->set(m, index + 1);
        if (id == kMatAddressCombo && !UpdateBorderLine(index + 1)) return 0;
        Redraw3D();
        return 0;
    }
    switch (id) {
    case kMatTwoSided:
        // The material's own state is flipped and then read back for the check mark, so the mark
        // shows what the material really holds.
        m->SetTwoSided(m->IsTwoSided() ? 0 : 1);
        Mark(w, kMatTwoSided, m->IsTwoSided() != 0);
        Redraw3D();
        return 0;
    case kMatTextureCombo: {
        if (code != CBN_SELCHANGE) return 0;
        // Starts from the present texture, so that a combo with no selection leaves the material
        // unchanged.
        QzTexture* t = m->GetTexture();
        CUIKComboBox* combo = ComboOf(w, id);
        const int index = combo ? combo->GetCurSel() : -1;
        if (index >= 0) {
            QzObject* o = QzGetObject(static_cast<QZ_ID>(combo->GetItemData(index)));
            // A row whose id does not lead to a texture gives null. This is how "-- None --", with
            // id 0, takes the texture off.
            t = o && QzIsChildClassOf(o, QZCID_TEXTURE) ? static_cast<QzTexture*>(o) : nullptr;
        }
        m->SetTexture(t);
        ShowTextureButton(t != nullptr);
        Redraw3D();
        return 0;
    }
    case kMatShowTextureSetup:
        if (QzTexture* t = m->GetTexture()) ShowObjectSetup(t);
        // Puts the button back in its unpressed state after the click, so it acts as a push button
        // and not as a toggle.
        if (auto* button = dynamic_cast<CUIKButton*>(w ? w->GetControl(id) : nullptr)) button->SetCheck(0);
        Redraw3D();
        return 0;
    case kMatShowUserSetup:
        OpenUserSetup();
        return 0;
    default:
        return 0;
    }
}

// Takes a typed alpha or power, limits it, writes the result back to the edit and slider and then
// to the material. Other ids are ignored.
void MaterialSetupView::OnCommit(QzMaterial* m, UINT id) {
    CUIKWindow* w = GetPageWindow();
    if (id != kMatAlphaEdit && id != kMatPowerEdit) return;
    float v = UIKTypedNumber(GetControlText(w, id));
    if (v < 0.0f) v = 0.0f;
    if (id == kMatAlphaEdit) {
        // Alpha is held to 0 to 255 and divided by 255 for the material: 300 becomes 255 and is
        // stored as 1.0, 51 is stored as 0.2. Power gets only the lower limit of 0.
        if (v > 255.0f) v = 255.0f;
        SetEditText(w, kMatAlphaEdit, FormatInt("%d", static_cast<int>(v)));
        SetSlider(w, kMatAlphaSlider, v);
        WyColor d{0.0f, 0.0f, 0.0f, 0.0f};
        // The diffuse is set as a whole, so its red, green and blue are read first and handed back
        // with the new alpha.
        m->GetDiffuse(&d);
        m->SetDiffuse(d.r, d.g, d.b, v / 255.0f);
    } else {
        SetEditText(w, kMatPowerEdit, Format("%#.4f", v));
        SetSlider(w, kMatPowerSlider, v);
        m->SetPower(v);
    }
    Redraw3D();
}

LRESULT MaterialSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // The base view comes first, and a non-zero result from it ends the handling here.
    if (LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam)) return base;
    QzMaterial* m = EditedMaterial();
    if (!GetSetupLayout() || !m) return 0;
    CUIKWindow* w = GetPageWindow();
    switch (message) {
    case WM_DRAWITEM:
        // The swatches are owner-drawn, so their parent is asked to paint them, with the control
        // id in wParam. Returning 1 tells the sender that the drawing is done.
        for (int slot = 0; slot < kMaterialSlotCount; ++slot)
            if (wParam == MaterialSwatchId(slot)) {
                PaintSwatch(slot);
                return 1;
            }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        // The swatches are created disabled, so Windows gives their mouse clicks to the page. The
        // hit is found by comparing the cursor with each swatch's rectangle, both in screen
        // coordinates.
        POINT p{0, 0};
        ::GetCursorPos(&p);
        for (int slot = 0; slot < kMaterialSlotCount; ++slot) {
            CButton& s = swatches_[slot];
            if (!s.GetSafeHwnd()) break;
            // The hidden border swatch takes no clicks.
            if (!s.IsWindowVisible()) continue;
            RECT r;
            s.GetWindowRect(&r);
            if (::PtInRect(&r, p)) {
                OpenColorBox(slot);
                break;
            }
        }
        return 0;
    }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm) return 0;
        // Custom draw goes back to the control that sent it, and its answer is returned unchanged
        // because it steers the later drawing stages. This comes before the id check, so it holds
        // for any control on the page.
        if (nm->code == NM_CUSTOMDRAW)
            return nm->hwndFrom ? ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam) : 0;
        if (nm->idFrom != kMatUsedBy || !GetUsedByList()) return 0;
        if (nm->code == NM_DBLCLK)
            OpenUserSetup();
        else if (nm->code == NM_RCLICK)
            ShowUsersMenu();
        return 0;
    }
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Tested before the page window check below, so the close command works whichever window
        // it comes from. With no box open the id falls through as an ordinary command.
        if (id == kMatCloseColorBox && box_) {
            DropColorBox();
            return 0;
        }
        // Only commands sent through the page window itself and with a real control id go on to
        // OnCommand.
        if (!w || window != w || id == 0) return 0;
        return OnCommand(m, id, HIWORD(wParam));
    }
    case CUIKWM_VALIDATE:
        if (box_ && window == box_) {
            // The box's own reports only: a change, OK or Cancel.
            if (wParam == kColorBoxChanged)
                ApplyColorBoxColor();
            else if (wParam == kColorBoxOk || wParam == kColorBoxCancel)
                box_ = nullptr;
            return 0;
        }
        // For the page's own edits the low word of wParam is the control id, and OnCommit picks
        // out the two it handles.
        if (w && window == w && LOWORD(wParam) != 0) OnCommit(m, LOWORD(wParam));
        return 0;
    default:
        return 0;
    }
}
