// The material setup on real materials of the scene: the alpha and power
// lines, the mode combos, the swatches and the colour box, the border colour
// line, the texture combo and the "Used by" list with its upkeep.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "setups/material/MaterialSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "host/GlobalHelpers.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"
#include "win/shellapi.h"
#include "win/winmodal.h"
#include "zelktest/TestSupport.h"

using namespace setuptest;

namespace {

// Drives an open material setup the way a user would and reads the outcome back from the material,
// the page's controls and the painted pixels. SetUp makes one material and one setup opened on it,
// and the tests then work through the page's controls or hand events straight to the view. A
// change made directly on an object reaches the page only after a refresh, a refill of the list or
// a notification, so tests that go behind the page's back follow up with one of these.
// Notifications carry a bare number and, for a single object, its id.
class MaterialSetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        // The material has to exist before NewSetup runs, because NewSetup opens its editor on
        // this member.
        material = Add(CreateQzMaterial(const_cast<char*>("Paint")));
        // Four different components, so that a mixed-up channel shows. Several tests count on
        // these very numbers: red 0.2 and green 0.4 as the untouched colour, and alpha 0.5 as the
        // value that colour edits must keep.
        material->SetDiffuse(0.2f, 0.4f, 0.6f, 0.5f);
        std::tie(matEditor, view) = NewSetup();
        page = view->GetPageWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use page
        // without checking it again.
        ASSERT_NE(page, nullptr);
    }
    // MakeSetup returns the view and hands the editor out through its last argument. Each call
    // opens one more setup on the same material, which is how the deletion test gets two setups
    // watching the same users.
    std::pair<MaterialEditor*, MaterialSetupView*> NewSetup() {
        MaterialEditor* e = nullptr;
        auto* v = MakeSetup<MaterialEditor, MaterialSetupView>("MaterialEditor", "Material Setup", 760, 360, &e);
        Open(e, material);
        return {e, v};
    }
    // Only face 0 gets the material. No notification is sent from here, so an open page does not
    // learn of the new user until the test refills the list or sends one itself.
    QzMesh* MeshUsing(const char* name, QzMaterial* m) {
        QzMesh* mesh = Add(CubeMesh(name, 1.0f));
        mesh->SetFaceMaterial(0, m);
        return mesh;
    }
    QzSprite3D* SpriteUsing(const char* name, QzMaterial* m) {
        QzSprite3D* s = Add(CreateQzSprite3D(name));
        s->SetMaterial(m);
        return s;
    }
    static CUIKListCtrl* UsedBy(MaterialSetupView* v) { return v->GetUsedByList(); }
    // Reads column 0 of the list from top to bottom, so the result also carries the order. A
    // missing list gives an empty vector just as an empty list does; tests that expect emptiness
    // first check that rows were there.
    static std::vector<std::string> Rows(MaterialSetupView* v) {
        std::vector<std::string> rows;
        CUIKListCtrl* list = UsedBy(v);
        for (int i = 0; list && i < list->GetItemCount(); ++i) {
            CString text;
            list->GetItemText(&text, i, 0);
            rows.emplace_back(static_cast<const char*>(text));
        }
        return rows;
    }
    void Delete(QzObject* o) {
        const QZ_ID id = o->GetID();
        app.center->SendNotification(7, nullptr, IdData(id));
        QzDestroyObject(id);
        app.center->SendNotification(21, nullptr, IdData(id));
        WinPumpMessages();
    }
    // A press on the page with the cursor on the swatch.
    void ClickSwatch(int slot) {
        CButton* s = view->GetSwatch(slot);
        RECT r;
        s->GetWindowRect(&r);
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The message carries zero for both parameters whatever the slot, so the view can tell the
        // swatches apart only by the cursor position set just before.
        view->HandleViewEvent(view, page, WM_LBUTTONDOWN, 0, 0);
        WinPumpMessages();
    }
    WyColor Diffuse() {
        WyColor c{0, 0, 0, 0};
        material->GetDiffuse(&c);
        return c;
    }

    QzMaterial* material = nullptr;
    MaterialEditor* matEditor = nullptr;
    MaterialSetupView* view = nullptr;
    CUIKWindow* page = nullptr;
};

TEST_F(MaterialSetupTest, TheViewIsMadeByItsName) {
    // The material editor makes no view for another editor's name, but it does accept its own view
    // name with a number after it, as a second view of the same kind would carry.
    EXPECT_EQ(matEditor->CreateView("Mesh Setup"), nullptr);
    CUIKView* second = matEditor->CreateView("Material Setup 2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetClassID(), UIK_CLASS_MATERIALSETUPVIEW);
    int w = 0, h = 0;
    // The page has a size of its own, smaller than the 760 by 360 that NewSetup asks for the whole
    // setup.
    view->GetPageSize(0, &w, &h);
    EXPECT_EQ(w, 660);
    EXPECT_EQ(h, 300);
    // 0.5 * 255 is 127.5, and the field shows 127: the fraction is cut off, not rounded up.
    EXPECT_EQ(Text(page, kMatAlphaEdit), "127") << "diffuse alpha 0.5";
    material->SetPower(7.25f);
    // The power was set on the material directly, so the page has to be told to read it again. The
    // field then shows four decimals, while the slider stands on the whole step 7.
    view->RefreshValues();
    EXPECT_EQ(Text(page, kMatPowerEdit), "7.2500");
    auto* power = dynamic_cast<CUIKSlider*>(page->GetControl(kMatPowerSlider));
    ASSERT_NE(power, nullptr);
    EXPECT_NEAR(power->GetPos(), 7.0f, 1e-3f);
}

TEST_F(MaterialSetupTest, AlphaIsClampedToAByteAndPowerHasNoUpperLimit) {
    struct Case {
        UINT id;
        const char* typed;
        const char* shown;
        float slider;
        float value;
    };
    // The field, the slider and the material can each end up with a different number. Alpha 127.6
    // shows as 127 on both controls, yet the material stores 127.6 / 255, fraction included. Power
    // 250 is stored and shown in full while its slider stops at 100. Alpha 300 and -4 are clamped
    // to 255 and 0 before they are stored as 1.0 and 0.0.
    const Case cases[] = {{kMatAlphaEdit, "300", "255", 255.0f, 1.0f},
                          {kMatAlphaEdit, "-4", "0", 0.0f, 0.0f},
                          {kMatAlphaEdit, "127.6", "127", 127.0f, 127.6f / 255.0f},
                          {kMatPowerEdit, "250", "250.0000", 100.0f, 250.0f},
                          {kMatPowerEdit, "12.5", "12.5000", 12.0f, 12.5f}};
    RecordingLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int redraws = layout.redraws;
        Commit(page, c.id, c.typed);
        // Asks for more redraws than before rather than exactly one, so a commit may redraw more
        // than once.
        EXPECT_GT(layout.redraws, redraws) << "the layout views show the change";
        EXPECT_EQ(Text(page, c.id), c.shown);
        const UINT sliderId = c.id == kMatAlphaEdit ? kMatAlphaSlider : kMatPowerSlider;
        auto* slider = dynamic_cast<CUIKSlider*>(page->GetControl(sliderId));
        ASSERT_NE(slider, nullptr);
        EXPECT_NEAR(slider->GetPos(), c.slider, 1e-3f) << "the slider moves by whole steps";
        if (c.id == kMatAlphaEdit) {
            const WyColor d = Diffuse();
            EXPECT_NEAR(d.a, c.value, 1e-6f);
            EXPECT_NEAR(d.r, 0.2f, 1e-6f) << "the colour stays";
        } else {
            EXPECT_FLOAT_EQ(material->GetPower(), c.value);
        }
    }
}

// Text that reads as no number a float holds gives 0, as other text does.
TEST_F(MaterialSetupTest, AlphaAndPowerReadTextThatIsNoFiniteNumberAsZero) {
    // 1e39 is a valid double but lies above the largest float, about 3.4e38, so it belongs with
    // the two words that name no finite number.
    for (const char* typed : {"nan", "inf", "1e39"}) {
        SCOPED_TRACE(typed);
        // An ordinary number goes in first, so that the zero read afterwards must come from the
        // text under test. Without it the second and third rounds would start from the zero the
        // round before left.
        Commit(page, kMatPowerEdit, "12");
        Commit(page, kMatPowerEdit, typed);
        EXPECT_EQ(Text(page, kMatPowerEdit), "0.0000");
        EXPECT_EQ(material->GetPower(), 0.0f);
        Commit(page, kMatAlphaEdit, "100");
        Commit(page, kMatAlphaEdit, typed);
        EXPECT_EQ(Text(page, kMatAlphaEdit), "0");
        EXPECT_EQ(Diffuse().a, 0.0f);
    }
}

TEST_F(MaterialSetupTest, EachComboStoresItsIndexPlusOne) {
    struct Case {
        UINT id;
        const char* entry;
        int (*get)(QzMaterial*);
        int stored;
    };
    // The stored modes count from 1 and the combo entries from 0. "Add" is the eighth texture
    // blend entry, index 7, and is stored as 8. The lambdas capture nothing, so they convert to
    // the plain function pointers the table holds.
    const Case cases[] = {
        {kMatFillCombo, "Z Buffer", [](QzMaterial* m) { return int(m->GetFillMode()); }, 4},
        {kMatShadeCombo, "Phong", [](QzMaterial* m) { return int(m->GetShadeMode()); }, 3},
        {kMatSourceBlendCombo, "BothInvSrcAlpha", [](QzMaterial* m) { return int(m->GetSourceBlend()); }, 13},
        {kMatDestBlendCombo, "One", [](QzMaterial* m) { return int(m->GetDestBlend()); }, 2},
        {kMatTextureBlendCombo, "Add", [](QzMaterial* m) { return int(m->GetTextureBlendMode()); }, 8},
        {kMatFilterMinCombo, "LinearMipLinear", [](QzMaterial* m) { return int(m->GetTextureMinMode()); }, 6},
        {kMatFilterMagCombo, "Linear", [](QzMaterial* m) { return int(m->GetTextureMagMode()); }, 2},
        {kMatAddressCombo, "Border", [](QzMaterial* m) { return int(m->GetTextureAddressMode()); }, 4},
        {kMatAddressCombo, "Clamp", [](QzMaterial* m) { return int(m->GetTextureAddressMode()); }, 3},
    };
    RecordingLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(c.id));
        ASSERT_NE(combo, nullptr);
        const int redraws = layout.redraws;
        Choose(page, c.id, combo->FindStringExact(c.entry));
        EXPECT_EQ(c.get(material), c.stored);
        EXPECT_EQ(layout.redraws, redraws + 1) << "the layout views show the change";
        // Moves the selection away without telling the material, so that the refresh has something
        // to put right. No case in the table stores 1, so index 0 is a wrong selection in each of
        // them.
        combo->SetCurSel(0);
        view->RefreshValues();
        EXPECT_EQ(combo->GetCurSel(), c.stored - 1) << "a refresh selects the stored mode";
    }
}

// Every entry of every mode combo stands at its place and stores its own
// value, index + 1, through its own combo's setter.
TEST_F(MaterialSetupTest, EveryModeEntryStoresItsOwnValue) {
    struct Combo {
        UINT id;
        RECT place;  // the closed field's row; the open list is ten times its height
        std::vector<const char*> entries;
        int (*get)(QzMaterial*);
    };
    const std::vector<const char*> filters = {"Nearest",   "Linear",           "MipNearest",
                                              "MipLinear", "LinearMipNearest", "LinearMipLinear"};
    const std::vector<const char*> factors = {
        "Zero",         "One",       "SrcColor",     "InvSrcColor", "SrcAlpha",     "InvSrcAlpha",    "DestAlpha",
        "InvDestAlpha", "DestColor", "InvDestColor", "SrcAlphaSat", "BothSrcAlpha", "BothInvSrcAlpha"};
    // The two filter combos share one list of entries and the two blend combos another, but each
    // row reads through its own getter. A choice that landed in the neighbour's mode would leave
    // the getter's value wrong here.
    const Combo combos[] = {
        {kMatShadeCombo,
         {540, 50, 610, 60},
         {"Flat", "Gouraud", "Phong"},
         [](QzMaterial* m) { return int(m->GetShadeMode()); }},
        {kMatFillCombo,
         {540, 70, 610, 80},
         {"Point", "Wireframe", "Solid", "Z Buffer"},
         [](QzMaterial* m) { return int(m->GetFillMode()); }},
        {kMatFilterMinCombo, {300, 180, 410, 190}, filters, [](QzMaterial* m) { return int(m->GetTextureMinMode()); }},
        {kMatFilterMagCombo, {300, 200, 410, 210}, filters, [](QzMaterial* m) { return int(m->GetTextureMagMode()); }},
        {kMatAddressCombo,
         {350, 220, 410, 230},
         {"Wrap", "Mirror", "Clamp", "Border"},
         [](QzMaterial* m) { return int(m->GetTextureAddressMode()); }},
        {kMatTextureBlendCombo,
         {540, 180, 650, 190},
         {"Decal", "Modulate", "DecalAlpha", "ModulateAlpha", "DecalMask", "ModulateMask", "Copy", "Add"},
         [](QzMaterial* m) { return int(m->GetTextureBlendMode()); }},
        {kMatSourceBlendCombo, {540, 200, 650, 210}, factors, [](QzMaterial* m) { return int(m->GetSourceBlend()); }},
        {kMatDestBlendCombo, {540, 220, 650, 230}, factors, [](QzMaterial* m) { return int(m->GetDestBlend()); }},
    };
    for (const Combo& c : combos) {
        auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(c.id));
        ASSERT_NE(combo, nullptr) << c.id;
        // The count must match exactly, since the loop below only visits the names listed here and
        // would miss an extra entry at the end.
        ASSERT_EQ(combo->GetCount(), static_cast<int>(c.entries.size())) << c.id;
        ASSERT_NE(combo->GetWinComboBox(), nullptr) << c.id;
        // Windows reports the dropped rectangle in screen coordinates. MapWindowPoints, with a
        // null source window, converts it to the page's client area, treating the RECT as two
        // points: top left and bottom right.
        RECT placed{};
        ::SendMessage(combo->GetWinComboBox()->GetSafeHwnd(), CB_GETDROPPEDCONTROLRECT, 0,
                      reinterpret_cast<LPARAM>(&placed));
        ::MapWindowPoints(nullptr, page->GetWnd()->GetSafeHwnd(), reinterpret_cast<POINT*>(&placed), 2);
        // Only the bottom differs from the closed row. The fill combo's row runs from 70 to 80, so
        // its open list must end at 70 + 10 * 10 = 170.
        const RECT open{c.place.left, c.place.top, c.place.right, c.place.top + 10 * (c.place.bottom - c.place.top)};
        EXPECT_EQ((std::vector<LONG>{placed.left, placed.top, placed.right, placed.bottom}),
                  (std::vector<LONG>{open.left, open.top, open.right, open.bottom}))
            << c.id;
        // From the last entry down, so that no entry finds its value left by
        // the default.
        for (int i = static_cast<int>(c.entries.size()) - 1; i >= 0; --i) {
            SCOPED_TRACE(c.entries[i]);
            EXPECT_EQ(combo->FindStringExact(c.entries[i]), i);
            Choose(page, c.id, i);
            EXPECT_EQ(c.get(material), i + 1);
        }
    }
}

TEST_F(MaterialSetupTest, BothSidedTogglesAndTheBoxFollows) {
    // The box runs opposite to the material's flag: Check gives 0 while the material is two-sided
    // and 1 while it is not. Starting from a set flag, the first click therefore clears the flag
    // and turns the box to 1, and the second brings both back.
    material->SetTwoSided(1);
    view->RefreshValues();
    EXPECT_EQ(Check(page, kMatTwoSided), 0);
    Click(page, kMatTwoSided);
    EXPECT_EQ(material->IsTwoSided(), 0);
    EXPECT_EQ(Check(page, kMatTwoSided), 1);
    Click(page, kMatTwoSided);
    EXPECT_NE(material->IsTwoSided(), 0);
    EXPECT_EQ(Check(page, kMatTwoSided), 0);
}

TEST_F(MaterialSetupTest, TheBorderLineShowsOnlyForTheBorderMode) {
    CWnd* pageWnd = page->GetWnd();
    auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(kMatAddressCombo));
    ASSERT_NE(combo, nullptr);
    // The value is laid out as alpha, red, green, blue: 80, FF, 80, 00. The colour reference for
    // slot 4 keeps red in its lowest byte, which gives 0x000080FF.
    material->SetTextureBorderColor(0x80FF8000u);
    EXPECT_EQ(GetMaterialColorRef(material, 4), 0x000080FFu) << "red and blue swapped, alpha dropped";
    Choose(page, kMatAddressCombo, combo->FindStringExact("Border"));
    EXPECT_TRUE(view->GetSwatch(4)->IsWindowVisible());
    EXPECT_FALSE(page->GetGraphicItem(kMatBorderLabel)->IsHidden());
    // The frame around the texture controls grows with the border line: its bottom is at 280 while
    // the line shows and at 250 once another mode hides it.
    EXPECT_EQ(page->GetGraphicItem("Texture Line", 128)->GetRect().bottom, 280);
    // Forces the pending paint and lets queued messages run before the pixel and the picture are
    // read; otherwise they could still show the page as it was before the choice.
    pageWnd->UpdateWindow();
    WinPumpMessages();
    EXPECT_EQ(Pixel(pageWnd, 365, 260), 0xFF8000u) << "the border swatch";
    EXPECT_SETUP_PICTURE(page, "material/tests/pictures/material-page-border.png");
    Choose(page, kMatAddressCombo, combo->FindStringExact("Clamp"));
    EXPECT_FALSE(view->GetSwatch(4)->IsWindowVisible());
    EXPECT_TRUE(page->GetGraphicItem(kMatBorderLabel)->IsHidden());
    EXPECT_EQ(page->GetGraphicItem("Texture Line", 128)->GetRect().bottom, 250);
    // Points in the strip the border line used, between the frame's two possible bottoms. (225,
    // 251) lies just below the shortened frame and (365, 260) is where the orange swatch was. All
    // must be back to the page's grey, so hiding the line has to repaint what lay under it.
    for (POINT p : {POINT{225, 251}, POINT{300, 265}, POINT{365, 260}, POINT{379, 279}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Pixel(pageWnd, p.x, p.y), 0xC8C8C8u);
    }
}

// The five swatches answer to the control ids 202, 302, 402, 502 and 602.
TEST_F(MaterialSetupTest, TheSwatchesCarryTheirSlotsIds) {
    const UINT ids[] = {202, 302, 402, 502, 602};
    for (int slot = 0; slot < 5; ++slot) {
        ASSERT_NE(view->GetSwatch(slot), nullptr) << slot;
        // GetDlgCtrlID asks the window itself, so the swatch must already have a window handle for
        // the id check to mean anything.
        ASSERT_NE(view->GetSwatch(slot)->GetSafeHwnd(), nullptr) << slot;
        EXPECT_EQ(static_cast<UINT>(view->GetSwatch(slot)->GetDlgCtrlID()), ids[slot]) << slot;
    }
}

TEST_F(MaterialSetupTest, SwatchesPaintTheirSlotsColours) {
    material->SetAmbient(1.0f, 0.0f, 0.0f);
    material->SetDiffuse(0.0f, 1.0f, 0.0f, 0.5f);
    material->SetSpecular(0.0f, 0.0f, 1.0f);
    material->SetEmissive(1.0f, 1.0f, 0.0f);
    view->RefreshValues();
    page->GetWnd()->UpdateWindow();
    WinPumpMessages();
    // Written as red, green, blue, the way Pixel reports them. The colour reference swaps the
    // outer bytes, so the yellow 0xFFFF00 of slot 3 must come back as 0x00FFFF.
    const std::uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(GetMaterialColorRef(material, slot),
                  ((expected[slot] & 0xFF) << 16) | (expected[slot] & 0xFF00) | (expected[slot] >> 16));
        // Rows are 30 pixels apart and a swatch spans x 115 to 145 and y 10 to 30 in the first
        // row. (130, 20) is therefore its middle, and (115, 10) its top left corner, where the
        // frame is drawn.
        EXPECT_EQ(Pixel(page->GetWnd(), 130, 20 + 30 * slot), expected[slot]);
        EXPECT_EQ(Pixel(page->GetWnd(), 115, 10 + 30 * slot), 0x000000u) << "the black frame";
    }
    EXPECT_SETUP_PICTURE(view->GetWindow(), "material/tests/pictures/material-page.png");
}

// The four colour rows: each slot's name left of its swatch, and a press of
// the mouse itself on a swatch (which takes no clicks of its own, so the
// page gets them) opens the colour box on that slot.
TEST_F(MaterialSetupTest, EachColourRowShowsItsNameAndItsSwatchOpensTheBox) {
    const char* names[4] = {"Ambient", "Diffuse", "Specular", "Emissive"};
    // The setup's frame in front of the layout editor's views, so that the
    // mouse reaches it.
    HWND frame = page->GetWnd()->GetSafeHwnd();
    while (::GetParent(::GetParent(frame))) frame = ::GetParent(frame);
    ::SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(names[slot]);
        // Label ids run 201, 301, 401, 501, each one below the id of the swatch in the same row.
        CUIKGraphicItem* label = page->GetGraphicItem(names[slot], static_cast<UINT>(201 + 100 * slot));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(CRect(label->GetRect()), CRect(45, 10 + 30 * slot, 115, 30 + 30 * slot));
        CButton* swatch = view->GetSwatch(slot);
        ASSERT_NE(swatch, nullptr);
        CRect r;
        swatch->GetWindowRect(&r);
        // The centre has to be taken while r is still in screen coordinates, which the injected
        // mouse needs. ScreenToClient on the next line overwrites r in place for the comparison
        // with the page layout.
        const CPoint middle = r.CenterPoint();
        page->GetWnd()->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(115, 10 + 30 * slot, 145, 30 + 30 * slot));
        WinInjectMouse(middle.x, middle.y, 0, false);
        WinInjectMouse(middle.x, middle.y, 1, true);
        WinInjectMouse(middle.x, middle.y, 1, false);
        WinPumpMessages();
        ASSERT_NE(view->GetMaterialColorBox(), nullptr);
        // The box stays open from one round to the next, so from the second slot on the check for
        // a box would pass anyway. The current slot is what proves that the press reached the
        // right swatch.
        EXPECT_EQ(view->GetCurrentSlot(), slot);
    }
}

TEST_F(MaterialSetupTest, TheColourBoxEditsOneSlotAtATime) {
    material->SetAmbient(0.0f, 0.0f, 1.0f);
    view->RefreshValues();
    page->GetWnd()->UpdateWindow();
    WinPumpMessages();
    // Confirms the blue starting state, so that the red read later can only come from the edit in
    // the box.
    ASSERT_EQ(Pixel(page->GetWnd(), 130, 20), 0x0000FFu);
    ClickSwatch(0);
    CUIKColorBox* box = view->GetMaterialColorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(view->GetCurrentSlot(), 0);
    EXPECT_FLOAT_EQ(box->GetBlue(), 1.0f);
    box->SetColor(1.0f, 0.0f, 0.0f);
    WyColor a{0, 0, 0, 0};
    // Nothing has pressed OK yet: a change in the box goes to the material straight away, and
    // closing the box only decides whether it stays.
    material->GetAmbient(&a);
    EXPECT_FLOAT_EQ(a.r, 1.0f) << "applied live";
    WinPumpMessages();
    EXPECT_EQ(Pixel(page->GetWnd(), 130, 20), 0xFF0000u) << "the swatch shows the change at once";
    EXPECT_SETUP_PICTURE(page, "material/tests/pictures/material-page-ambient-edited.png");
    ClickSwatch(0);
    EXPECT_EQ(view->GetMaterialColorBox(), box) << "the open slot again changes nothing";
    ClickSwatch(1);
    // The same box is moved to the new slot rather than replaced, so a pointer to it stays good
    // across the switch.
    EXPECT_EQ(view->GetMaterialColorBox(), box);
    EXPECT_EQ(view->GetCurrentSlot(), 1);
    EXPECT_NEAR(box->GetGreen(), 0.4f, 1e-6f) << "the box shows the diffuse colour";
    box->SetColor(1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(Diffuse().g, 1.0f);
    EXPECT_FLOAT_EQ(Diffuse().a, 0.5f) << "colour editing keeps the alpha";
    // Reports other than a change, OK or Cancel leave the box open.
    view->HandleViewEvent(view, box, CUIKWM_VALIDATE, 5, 0);
    EXPECT_EQ(view->GetMaterialColorBox(), box);
    // Command 2 is IDCANCEL, sent to the box's own window just as its Cancel button would. The
    // messages are pumped before the box is expected to be gone.
    box->GetWnd()->SendMessage(WM_COMMAND, 2, 0);
    WinPumpMessages();
    EXPECT_EQ(view->GetMaterialColorBox(), nullptr);
    // The colour put back is the one the diffuse slot had when the box moved there, 0.4 green from
    // SetUp, and not anything from the ambient slot the box was first opened on.
    EXPECT_NEAR(Diffuse().g, 0.4f, 1e-6f) << "Cancel puts the starting colour back";
}

// Kept different on purpose: a click on another swatch commits the box's
// colour to the slot it edited and repaints that slot's swatch, which
// otherwise would go on showing the colour the material held before (here
// one set behind the box's back).
TEST_F(MaterialSetupTest, SwitchingSlotsRepaintsTheSwatchItLeaves) {
    material->SetAmbient(0.0f, 0.0f, 1.0f);
    view->RefreshValues();
    ClickSwatch(0);
    CUIKColorBox* box = view->GetMaterialColorBox();
    ASSERT_NE(box, nullptr);
    box->SetColor(1.0f, 0.0f, 0.0f);
    // Now the two disagree: the box still holds red for slot 0 while the material is green. The
    // refresh and the pixel check below make sure that the swatch really shows green before the
    // switch, so red afterwards proves a repaint.
    material->SetAmbient(0.0f, 1.0f, 0.0f);
    view->RefreshValues();
    page->GetWnd()->UpdateWindow();
    WinPumpMessages();
    ASSERT_EQ(Pixel(page->GetWnd(), 130, 20), 0x00FF00u);
    ClickSwatch(1);
    ASSERT_EQ(view->GetCurrentSlot(), 1);
    // The repaint is left to the message queue, so the queue has to run before the swatch's pixel
    // is read.
    WinPumpMessages();
    WyColor a{0, 0, 0, 0};
    material->GetAmbient(&a);
    EXPECT_FLOAT_EQ(a.r, 1.0f) << "the box's colour went to the slot it edited";
    EXPECT_EQ(Pixel(page->GetWnd(), 130, 20), 0xFF0000u) << "and its swatch shows it";
}

// Each of the four colour swatches edits its own colour of the material,
// and every change in the box redraws the 3D layout views.
TEST_F(MaterialSetupTest, EachSwatchEditsItsOwnColourAndRedrawsTheLayout) {
    // Plain functions rather than member pointers: GCC's undefined-behaviour
    // checks take the fixture's address wrongly in a call through a member
    // pointer that names a fixture member, and stop the program.
    using Getter = void (*)(QzMaterial*, WyColor*);
    const Getter getters[4] = {
        [](QzMaterial* m, WyColor* c) { m->GetAmbient(c); }, [](QzMaterial* m, WyColor* c) { m->GetDiffuse(c); },
        [](QzMaterial* m, WyColor* c) { m->GetSpecular(c); }, [](QzMaterial* m, WyColor* c) { m->GetEmissive(c); }};
    // No two slots share the same colour, so a colour that went to the wrong slot cannot pass for
    // the right one.
    const WyColor chosen[4] = {
        {0.1f, 0.2f, 0.3f, 1.0f}, {0.4f, 0.5f, 0.6f, 1.0f}, {0.7f, 0.8f, 0.9f, 1.0f}, {0.9f, 0.1f, 0.5f, 1.0f}};
    RecordingLayout layout;
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        ClickSwatch(slot);
        CUIKColorBox* box = view->GetMaterialColorBox();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(view->GetCurrentSlot(), slot);
        // Counted after the click, because moving the box to another slot commits the previous
        // colour and may redraw as well. Only the redraw caused by SetColor is measured.
        const int redraws = layout.redraws;
        box->SetColor(chosen[slot].r, chosen[slot].g, chosen[slot].b);
        EXPECT_EQ(layout.redraws, redraws + 1) << "the layout views redraw";
    }
    // A second pass once all four edits are done, so that an edit which spilled over into a slot
    // handled earlier is caught too.
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        WyColor c{0, 0, 0, 0};
        getters[slot](material, &c);
        EXPECT_NEAR(c.r, chosen[slot].r, 1e-6f);
        EXPECT_NEAR(c.g, chosen[slot].g, 1e-6f);
        EXPECT_NEAR(c.b, chosen[slot].b, 1e-6f);
    }
}

TEST_F(MaterialSetupTest, TheBorderColourGetsAlphaZero) {
    SetMaterialColor(material, 4, 1.0f, 0.0f, 0.0f);
    // Red in the alpha, red, green, blue layout with a zero alpha byte. The diffuse slot behaves
    // differently: its alpha is kept, as the last check shows.
    EXPECT_EQ(material->GetTextureBorderColor(), 0x00FF0000ul);
    SetMaterialColor(material, 1, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(Diffuse().a, 0.5f);
}

TEST_F(MaterialSetupTest, UsedByListsMeshesOnceThenSprites) {
    // The sprite is made before any mesh, yet its row must come last: the list is ordered by kind
    // first, not by creation.
    QzSprite3D* sprite = SpriteUsing("Flare", material);
    QzMesh* twice = MeshUsing("Box", material);
    // This mesh now uses the material twice, on its face and in a channel, and still gets one row.
    twice->AddChannel(material);
    QzMaterial* other = Add(CreateQzMaterial(const_cast<char*>("Else")));
    MeshUsing("Other", other);
    QzMesh* helper = MeshUsing("Helper", material);
    // Flag 0x400 marks an object the list leaves out, even though this mesh wears the material
    // like the others. The texture combo skips textures with the same flag.
    helper->SetBeObjectFlags(helper->GetBeObjectFlags() | 0x400);
    // Its faces wear another material; one of its channels wears this one.
    MeshUsing("Layered", other)->AddChannel(material);
    SpriteUsing("Glow", Add(CreateQzMaterial(const_cast<char*>("Other paint"))));
    view->FillUsedByList();
    EXPECT_EQ(Rows(view), (std::vector<std::string>{"Box (Mesh)", "Layered (Mesh)", "Flare (3D Sprite)"}));
    // Each row carries its object's id as item data, so a row can be traced back to its object
    // without reading the text. Row 2 is the sprite after the two meshes.
    EXPECT_EQ(UsedBy(view)->GetItemData(2), sprite->GetID());
    // A new user shows after a mesh's new name, not at its creation.
    QzMesh* later = MeshUsing("Later", material);
    // Notification 6 announces the new object and must leave the list alone; notification 10, for
    // its name, brings it in. The new mesh then stands among the meshes, above the sprite, and is
    // not just added at the end.
    app.center->SendNotification(6, nullptr, IdData(later->GetID()));
    EXPECT_EQ(Rows(view).size(), 3u);
    app.center->SendNotification(10, nullptr, IdData(later->GetID()));
    EXPECT_EQ(Rows(view),
              (std::vector<std::string>{"Box (Mesh)", "Layered (Mesh)", "Later (Mesh)", "Flare (3D Sprite)"}));
}

// The "Used by" list's item is grounded in palette 7 and framed.
TEST_F(MaterialSetupTest, TheUsedByListStandsOnPaletteSeven) {
    CUIKGraphicItem* item = page->GetGraphicItem(kMatUsedBy);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetBackColor(), GetUIColor(7));
    // Makes sure that the check above can tell the two palette entries apart; if they were equal,
    // an item grounded in entry 1 would pass as well.
    EXPECT_NE(GetUIColor(7), GetUIColor(1));
}

// The users menu, read after it closes choosing nothing.
TEST_F(MaterialSetupTest, TheUsersMenuNamesTheSelectedUsersClass) {
    MeshUsing("Box", material);
    view->FillUsedByList();
    auto shown = [&]() -> std::pair<std::string, bool> {
        // The script answers while the menu is up, and returning FALSE for a menu closes it
        // without a choice. It is cleared right after the event so that later modal windows are
        // not answered by it. The menu object outlives its display, so its text and greyed state
        // can be read afterwards.
        WinSetModalScript([](const WinModalState& st) -> BOOL { return st.kind != WinModalKind::Menu; });
        NMHDR nm{nullptr, kMatUsedBy, static_cast<UINT>(NM_RCLICK)};
        view->HandleViewEvent(view, page, WM_NOTIFY, kMatUsedBy, reinterpret_cast<LPARAM>(&nm));
        WinSetModalScript({});
        CMenu* menu = view->GetUsersMenu()->GetMenu();
        CString text;
        if (!menu || !menu->GetMenuString(kMatShowUserSetup, text, MF_BYCOMMAND)) return {"<none>", false};
        return {static_cast<const char*>(text), (menu->GetMenuState(kMatShowUserSetup, MF_BYCOMMAND) & MF_GRAYED) != 0};
    };
    // The two spaces are intended: the class name that belongs between the words is empty when
    // nothing is selected, and the item is greyed.
    EXPECT_EQ(shown(), (std::pair<std::string, bool>{"Show  Setup", true})) << "nothing selected";
    const int first = 0;
    UsedBy(view)->SelectItems(1, &first);
    EXPECT_EQ(shown(), (std::pair<std::string, bool>{"Show Mesh Setup", false}));
}

// A double click on the one selected user opens that user's setup;
// with nothing selected it opens none.
TEST_F(MaterialSetupTest, ADoubleClickOpensTheSelectedUsersSetup) {
    QzMesh* mesh = MeshUsing("Box", material);
    view->FillUsedByList();
    ASSERT_EQ(Rows(view).size(), 1u);
    // The sender's window is left null, so the view has to recognise the list by its id and the
    // double click by its code.
    NMHDR nm{nullptr, kMatUsedBy, static_cast<UINT>(NM_DBLCLK)};
    host.setupName.clear();
    view->HandleViewEvent(view, page, WM_NOTIFY, kMatUsedBy, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(host.setupName, "") << "nothing selected";
    const int first = 0;
    UsedBy(view)->SelectItems(1, &first);
    view->HandleViewEvent(view, page, WM_NOTIFY, kMatUsedBy, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(host.setupName, "MeshEditor");
    EXPECT_EQ(host.setupObject, mesh->GetID());
}

// "Show Texture Setup" springs back after its click, with a texture or
// without one.
TEST_F(MaterialSetupTest, ShowTextureSetupSpringsBack) {
    QzTexture* wood = Add(CreateQzTexture(const_cast<char*>("Wood")));
    material->SetTexture(wood);
    app.center->SendNotification(6, nullptr, IdData(wood->GetID()));
    ASSERT_EQ(Check(page, kMatShowTextureSetup), 0);
    Click(page, kMatShowTextureSetup);
    EXPECT_EQ(Check(page, kMatShowTextureSetup), 0);
    // The page is not told that the texture has gone, so the second click has to cope with a
    // material that has none.
    material->SetTexture(nullptr);
    Click(page, kMatShowTextureSetup);
    EXPECT_EQ(Check(page, kMatShowTextureSetup), 0);
}

// Objects loaded in bulk or a new composition bring their textures into
// every page's texture combo.
TEST_F(MaterialSetupTest, BulkChangesRefillTheTextureCombo) {
    auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(kMatTextureCombo));
    ASSERT_NE(combo, nullptr);
    for (UINT id : {0u, 44u}) {
        SCOPED_TRACE(id);
        const std::string name = "Loaded " + std::to_string(id);
        Add(CreateQzTexture(const_cast<char*>(name.c_str())));
        // Creating a texture alone does not touch the combo, so the entry found after the
        // notification must come from the refill.
        EXPECT_LT(combo->FindStringExact(name.c_str()), 0);
        // Neither number comes with an object here, so the page cannot add one known texture and
        // has to read the scene's textures afresh.
        app.center->SendNotification(id, nullptr, nullptr);
        EXPECT_GE(combo->FindStringExact(name.c_str()), 0);
    }
}

TEST_F(MaterialSetupTest, DeletedUsersLeaveEverySetupsList) {
    QzMesh* mesh = MeshUsing("Box", material);
    auto [second, secondView] = NewSetup();
    view->FillUsedByList();
    secondView->FillUsedByList();
    ASSERT_EQ(Rows(view).size(), 1u);
    ASSERT_EQ(Rows(secondView).size(), 1u);
    // The id is copied first because the mesh must not be touched after QzDestroyObject.
    // Notification 7 goes out while the object still exists and 21 once it is gone; each setup
    // keeps the id in between to know which row to drop.
    const QZ_ID id = mesh->GetID();
    app.center->SendNotification(7, nullptr, IdData(id));
    EXPECT_EQ(Rows(view).size(), 1u) << "the entry goes once the deletion is done";
    QzDestroyObject(id);
    app.center->SendNotification(21, nullptr, IdData(id));
    EXPECT_TRUE(Rows(view).empty());
    EXPECT_TRUE(Rows(secondView).empty()) << "each setup remembers the doomed user itself";
    EXPECT_EQ(matEditor->GetPendingUserID(), 0u);
    EXPECT_EQ(second->GetPendingUserID(), 0u);
}

TEST_F(MaterialSetupTest, TheTextureComboFollowsTheScenesTextures) {
    QzTexture* wood = Add(CreateQzTexture(const_cast<char*>("Wood")));
    QzTexture* hidden = Add(CreateQzTexture(const_cast<char*>("Engine texture")));
    // Flagged before any notification goes out, so the combo is already without it when Wood's
    // arrival updates the page.
    hidden->SetBeObjectFlags(hidden->GetBeObjectFlags() | 0x400);
    material->SetTexture(wood);
    app.center->SendNotification(6, nullptr, IdData(wood->GetID()));
    auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(kMatTextureCombo));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 2) << "-- None -- and Wood; the helper texture is left out";
    EXPECT_EQ(combo->GetCurSel(), 1);
    CUIKWrapper* button = page->GetControl(kMatShowTextureSetup);
    EXPECT_FALSE(button->IsHidden());
    RecordingLayout layout;
    Choose(page, kMatTextureCombo, 0);
    EXPECT_EQ(material->GetTexture(), nullptr);
    EXPECT_TRUE(button->IsHidden());
    // Exactly one redraw for each choice, and the count starts with the recorder made just above.
    EXPECT_EQ(layout.redraws, 1) << "the layout views show the material bare";
    Choose(page, kMatTextureCombo, 1);
    EXPECT_EQ(material->GetTexture(), wood);
    EXPECT_FALSE(button->IsHidden());
    EXPECT_EQ(layout.redraws, 2) << "the layout views show the wood";
    // Deleting another texture leaves the button to the material's own.
    QzTexture* stone = Add(CreateQzTexture(const_cast<char*>("Stone")));
    app.center->SendNotification(6, nullptr, IdData(stone->GetID()));
    ASSERT_EQ(combo->GetCount(), 3);
    // Stone is not the material's texture, so its entry goes on this notification alone. No id is
    // held back for a later refresh, and the button stays.
    app.center->SendNotification(7, nullptr, IdData(stone->GetID()));
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(matEditor->GetPendingTextureID(), 0u);
    EXPECT_FALSE(button->IsHidden());
    // Deleting the material's texture: its entry and the button go at once,
    // the page refreshes once it is gone.
    const QZ_ID id = wood->GetID();
    app.center->SendNotification(7, nullptr, IdData(id));
    EXPECT_EQ(combo->GetCount(), 1);
    EXPECT_TRUE(button->IsHidden());
    // For the material's own texture the editor keeps the id until notification 21, because the
    // page can only refresh properly once the object is really gone. After that the id is back to
    // 0 and the selection falls to the first entry.
    EXPECT_EQ(matEditor->GetPendingTextureID(), id);
    QzDestroyObject(id);
    app.center->SendNotification(21, nullptr, IdData(id));
    EXPECT_EQ(matEditor->GetPendingTextureID(), 0u);
    EXPECT_EQ(combo->GetCurSel(), 0) << "-- None --";
}

// Files dropped from the desktop on the material setup: it uses none of
// them, and says so in the status line for each kind the program reads
// elsewhere (a picture, a 3DS file) as for a file of no kind.
TEST_F(MaterialSetupTest, FilesDroppedFromTheDesktopItDoesNotUseAreNamed) {
    // A fatal failure inside a helper only leaves the helper; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(GiveStatusBar());
    zelktest::TempDir dir;
    const std::filesystem::path picture = dir / "wall picture.bmp";
    ASSERT_TRUE(zelktest::WriteSmallBmp(picture));
    const std::filesystem::path boxes = dir / "boxes.3ds", other = dir / "notes.xyz";
    std::ofstream(boxes, std::ios::binary) << "MM";
    std::ofstream(other) << "not for the program";
    WyColor diffuse;
    material->GetDiffuse(&diffuse);
    for (const std::filesystem::path& file : {picture, boxes, other}) {
        SCOPED_TRACE(file.filename().string());
        // Puts a known text in the status line before each drop, so that a message left from the
        // file before cannot be taken for a new one.
        PrintStatus("before the drop", 0);
        // The drop's block as the window system hands it to the page.
        const std::string name = file.string();
        // A DROPFILES block is the header, then names that each end in a zero, then one more zero
        // to end the list, hence the 2 extra bytes. GHND clears the memory, so the last zero is
        // already there and the wide-character flag is off, which fits the narrow name copied in.
        HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + name.size() + 2);
        auto* d = static_cast<DROPFILES*>(GlobalLock(block));
        d->pFiles = sizeof(DROPFILES);
        std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), name.c_str(), name.size() + 1);
        GlobalUnlock(block);
        // The view reports the message as handled even though it uses none of the files.
        EXPECT_EQ(view->HandleViewEvent(view, page, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0), 1);
        WinPumpMessages();
        // The message names the file without its folder, and a space in the name must come through
        // whole.
        EXPECT_EQ(Status(), "Cannot use dropped file: " + file.filename().string());
        EXPECT_EQ(material->GetTexture(), nullptr);
    }
    WyColor after;
    material->GetDiffuse(&after);
    // Compares the bytes of the whole colour, alpha included, so even a tiny change from a rewrite
    // would show.
    EXPECT_EQ(std::memcmp(&diffuse, &after, sizeof after), 0) << "the material is left as it was";
}

}  // namespace
