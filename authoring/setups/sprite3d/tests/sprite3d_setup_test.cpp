// The 3D sprite setup on a real sprite: the type radio group with its
// matrix reset and Geometry page, the value edits, the material combo and
// its upkeep.
#include <cstdlib>

#include "Qz2/QzMaterial.h"
#include "Qz2/QzSprite3D.h"
#include "SetupFixture.h"
#include "WyMatrix.h"
#include "setups/sprite3d/Sprite3DSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

// Drives the 3D sprite setup the way a user would and checks what reaches the sprite. SetUp gives
// each test a sprite that already has a material, opens a setup on it and keeps the page window.
// The tests then click, type or choose on that page, or send notifications through app.center, and
// read back both the sprite and the controls. Tests that change the sprite directly must call
// RefreshValues before the page can be expected to follow. Some checks compare the drawn page with
// a stored picture, so they depend on the steps that came before them.
class Sprite3DSetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        // The top window as wide as the setup: the whole page shows.
        top.SetWindowPos(nullptr, 0, 0, 760, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        material = Add(CreateQzMaterial(const_cast<char*>("Glow")));
        sprite = Add(CreateQzSprite3D("Flare"));
        // The material must be in place before the setup opens: without one the page hides a
        // button and typed values never reach the sprite.
        sprite->SetMaterial(material);
        // Width and height differ, so an edit that mixes up the two shows in the value tests.
        sprite->SetSize(1.0f, 2.0f);
        std::tie(spriteEditor, view) = NewSetup();
        page = view->GetPageWindow();
        // A fatal failure in SetUp keeps the test body from running, so the tests use page without
        // checking it.
        ASSERT_NE(page, nullptr);
    }
    // Opens a further editor and view on the same sprite at each call. SetUp uses it for the main
    // pair, and the renaming test calls it again to see two setups follow the same notifications.
    std::pair<Sprite3DEditor*, Sprite3DSetupView*> NewSetup() {
        Sprite3DEditor* e = nullptr;
        auto* v = MakeSetup<Sprite3DEditor, Sprite3DSetupView>("Sprite3DEditor", "3D Sprite Setup", 760, 360, &e);
        Open(e, sprite);
        return {e, v};
    }
    // Null when the control is missing or is no combo box. Entries turns that into an empty list;
    // tests that call the combo directly rely on it being there.
    static CUIKComboBox* Materials(Sprite3DSetupView* v) {
        return dynamic_cast<CUIKComboBox*>(v->GetPageWindow()->GetControl(kSpriteMaterialCombo));
    }
    static std::vector<std::string> Entries(Sprite3DSetupView* v) {
        std::vector<std::string> entries;
        CUIKComboBox* combo = Materials(v);
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            // The text can be read just for the selected entry, so the loop moves the selection
            // and leaves the last entry chosen: with three entries, index 2. Check GetCurSel
            // before calling this, or have something restore the selection first.
            combo->SetCurSel(i);
            entries.emplace_back(static_cast<const char*>(combo->GetSelectedString()));
        }
        return entries;
    }
    // The page as drawn, against the kept picture of that name.
    ::testing::AssertionResult LooksAsKept(const char* name) {
        // Pending messages are handled first, so that repaints still waiting after a click or an
        // edit are in the picture.
        WinPumpMessages();
        return zelktest::MatchesPicture(zelktest::PictureOf(view->GetPageWindow()->GetWnd()->GetSafeHwnd()),
                                        std::string("authoring/setups/sprite3d/tests/pictures/") + name + ".png");
    }
    // Tab buttons belong to the view's own window, not to the page window, and their ids are the
    // first tab's id plus the page number. No control under that id means the page is not offered.
    bool HasGeometryTab() {
        return view->GetWindow()->GetControl(kIdFirstTab + static_cast<UINT>(kPageGeometry)) != nullptr;
    }

    QzMaterial* material = nullptr;
    QzSprite3D* sprite = nullptr;
    Sprite3DEditor* spriteEditor = nullptr;
    Sprite3DSetupView* view = nullptr;
    CUIKWindow* page = nullptr;
};

// Page 0 is 620 x 250 and carries every item at its place.
TEST_F(Sprite3DSetupTest, ThePageHoldsItsItemsAtTheirPlaces) {
    int width = 0, height = 0;
    view->GetPageSize(0, &width, &height);
    EXPECT_EQ(width, 620);
    EXPECT_EQ(height, 250);
    const std::vector<LaidOutItem> items = {
        {"Scale", 142, 11, {420, 10, 500, 30}, {}},
        {"Scale Line", 136, 0, {425, 30, 426, 70}, {}},
        {"X :", 142, 11, {440, 30, 465, 50}, {}},
        {"X Scale EditBox", 139, 5, {470, 33, 540, 46}, {}},
        {"Y :", 142, 11, {440, 50, 465, 70}, {}},
        {"Y Scale EditBox", 140, 5, {470, 53, 540, 66}, {}},
        {"Sprite Type Line", 136, 0, {25, 130, 26, 210}, {}},
        {"Sprite Type", 138, 11, {20, 110, 100, 130}, {}},
        {"Check Billboard", 143, 2, {45, 134, 57, 146}, {}},
        {"Billboard", 138, 11, {60, 130, 200, 150}, {}},
        {"Check XRotate", 144, 2, {45, 154, 57, 166}, {}},
        {"X Rotate", 138, 11, {60, 150, 200, 170}, {}},
        {"Check YRotate", 145, 2, {45, 174, 57, 186}, {}},
        {"Y Rotate", 138, 11, {60, 170, 200, 190}, {}},
        {"Check Orientable", 146, 2, {45, 194, 57, 206}, {}},
        {"Orientable", 138, 11, {60, 190, 200, 210}, {}},
        {"Offset", 138, 11, {220, 110, 600, 130}, {}},
        {"Offset Line", 136, 0, {225, 130, 226, 170}, {}},
        {"X :", 154, 11, {240, 130, 265, 150}, {}},
        {"X Offset EditBox", 155, 5, {270, 133, 320, 146}, {}},
        {"Y :", 154, 11, {240, 150, 265, 170}, {}},
        {"Y Offset EditBox", 156, 5, {270, 153, 320, 166}, {}},
        {"UVMapping", 138, 11, {220, 180, 300, 200}, {}},
        {"UVMapping Line", 136, 0, {225, 200, 226, 240}, {}},
        {"U :", 157, 11, {240, 200, 265, 220}, {}},
        {"1 U EditBox", 158, 5, {270, 203, 320, 216}, {}},
        {"V :", 157, 11, {330, 200, 355, 220}, {}},
        {"1 V EditBox", 159, 5, {360, 203, 410, 216}, {}},
        {"U :", 162, 11, {240, 220, 265, 240}, {}},
        {"2 U EditBox", 160, 5, {270, 223, 320, 236}, {}},
        {"V :", 162, 11, {330, 220, 355, 240}, {}},
        {"2 V EditBox", 161, 5, {360, 223, 410, 236}, {}},
        {"Material :", 147, 11, {420, 108, 480, 130}, {}},
        {"Show Material Setup", 149, 2, {480, 110, 497, 127}, {1145, 1141, 1142, 1142, 1145}},
        {"Material ComboBox", 164, 1, {500, 110, 610, 120}, {}},
    };
    ExpectLaidOut(page, items);
    EXPECT_TRUE(LooksAsKept("sprite3d-page"));
}

TEST_F(Sprite3DSetupTest, TheTypeButtonsActAsOneRadioGroup) {
    WyVector at(1.0f, 2.0f, 3.0f), scale(2.0f, 2.0f, 2.0f);
    struct Case {
        UINT button;
        int type;
        bool resets;
        const char* picture;  // null: as an earlier case
    };
    // The cases run in order on one sprite. The second Orientable click presses a button already
    // chosen, and the last case returns to Billboard, which must take the Geometry tab away again.
    const Case cases[] = {{kSpriteXRotate, 1, true, "sprite3d-x-rotate"},
                          {kSpriteYRotate, 2, true, "sprite3d-y-rotate"},
                          {kSpriteBillboard, 0, false, "sprite3d-billboard"},
                          {kSpriteOrientable, 3, false, "sprite3d-orientable"},
                          {kSpriteOrientable, 3, false, nullptr},
                          {kSpriteBillboard, 0, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Set anew for each case because a resetting click clears the scale. Otherwise Y Rotate
        // would start from the matrix X Rotate had already reset, and its own reset would go
        // unproved.
        sprite->SetPosition(&at);
        sprite->SetScale(&scale);
        WyMatrix before;
        sprite->GetWorldMatrix(before);
        Click(page, c.button);
        EXPECT_EQ(static_cast<int>(sprite->GetMode()), c.type);
        // Check gives 0 for the chosen button and 1 for the other three, the reverse of what one
        // might expect.
        for (UINT b : {kSpriteBillboard, kSpriteXRotate, kSpriteYRotate, kSpriteOrientable})
            EXPECT_EQ(Check(page, b), b == c.button ? 0 : 1) << b;
        WyMatrix after;
        sprite->GetWorldMatrix(after);
        if (c.resets) {
            WyMatrix expected;
            // Row 3 holds the position, so the expected matrix carries (1, 2, 3) there and no
            // trace of the scale of 2.
            expected.SetRow(3, at);
            EXPECT_EQ(after, expected) << "rotation and scale cleared, position kept";
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(HasGeometryTab(), c.type == 3);
        // Type 3 adds the bit of value 2 to the mask, 1 | 2 = 3; the other types leave 1.
        EXPECT_EQ(view->GetSubSetupMask(), c.type == 3 ? 3u : 1u);
        if (c.picture) {
            EXPECT_TRUE(LooksAsKept(c.picture));
        }
    }
}

TEST_F(Sprite3DSetupTest, ValueEditsWriteTheSprite) {
    struct Case {
        UINT id;
        const char* typed;
        const char* shown;
        float width, height, x, y, u1, v1, u2, v2;
    };
    // Each row lists the sprite's whole state after that edit and those before it, so a value
    // written to the wrong field fails too. Width stays 2.5 from the first row on, even after the
    // refused "-3". Inserting or moving a row means working out the later rows again.
    const Case cases[] = {
        {kSpriteWidth, "2.5", "2.5000", 2.5f, 2.0f, 0, 0, 0, 0, 1, 1},
        {kSpriteHeight, "0", "0.0000", 2.5f, 2.0f, 0, 0, 0, 0, 1, 1},
        {kSpriteWidth, "-3", "-3.0000", 2.5f, 2.0f, 0, 0, 0, 0, 1, 1},
        {kSpriteOffsetX, "0.25", "0.2500", 2.5f, 2.0f, 0.25f, 0, 0, 0, 1, 1},
        {kSpriteOffsetY, "-1", "-1.0000", 2.5f, 2.0f, 0.25f, -1, 0, 0, 1, 1},
        {kSpriteU1, "0.5", "0.5000", 2.5f, 2.0f, 0.25f, -1, 0.5f, 0, 1, 1},
        {kSpriteV2, "0.75", "0.7500", 2.5f, 2.0f, 0.25f, -1, 0.5f, 0, 1, 0.75f},
        {kSpriteV1, "0.125", "0.1250", 2.5f, 2.0f, 0.25f, -1, 0.5f, 0.125f, 1, 0.75f},
        {kSpriteU2, "0.625", "0.6250", 2.5f, 2.0f, 0.25f, -1, 0.5f, 0.125f, 0.625f, 0.75f},
    };
    // Fixes the starting corners at (0, 0) and (1, 1), which the rows count on until their own
    // edits change them.
    sprite->SetUVMapping(0, 0, 1, 1);
    RecordingLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.typed);
        // Taken just before the edit, so a redraw caused by an earlier row cannot satisfy the
        // check.
        const int redraws = layout.redraws;
        Commit(page, c.id, c.typed);
        // Zero counts as refused, as do negative numbers, but just for width and height: "-1" is a
        // valid offset. For a refused scale the redraw count is left unchecked.
        const bool refusedScale = (c.id == kSpriteWidth || c.id == kSpriteHeight) && std::atof(c.typed) <= 0;
        if (!refusedScale) {
            EXPECT_GT(layout.redraws, redraws) << "the change shows in the layout";
        }
        EXPECT_EQ(Text(page, c.id), c.shown) << "a refused scale still shows what was typed";
        float w, h, x, y, u1, v1, u2, v2;
        sprite->GetSize(&w, &h);
        sprite->GetOffset(&x, &y);
        sprite->GetUVMapping(&u1, &v1, &u2, &v2);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(u1, c.u1);
        EXPECT_FLOAT_EQ(v1, c.v1);
        EXPECT_FLOAT_EQ(u2, c.u2);
        EXPECT_FLOAT_EQ(v2, c.v2);
    }
    EXPECT_TRUE(LooksAsKept("sprite3d-values-edited"));
}

TEST_F(Sprite3DSetupTest, WithoutAMaterialEditsDoNothing) {
    // Entry 0 is "-- None --"; choosing it takes the material off the sprite.
    Choose(page, kSpriteMaterialCombo, 0);
    EXPECT_EQ(sprite->GetMaterial(), nullptr);
    EXPECT_TRUE(page->GetControl(kSpriteShowMaterial)->IsHidden());
    EXPECT_TRUE(LooksAsKept("sprite3d-no-material"));
    for (UINT id : {kSpriteWidth, kSpriteOffsetX, kSpriteU2}) {
        SCOPED_TRACE(id);
        Commit(page, id, "7");
        // An edit that is carried out would be shown as "7.0000"; the bare "7" tells that the text
        // was not reformatted.
        EXPECT_EQ(Text(page, id), "7") << "the box keeps what was typed";
    }
    float w, h, x, y, u1, v1, u2, v2;
    sprite->GetSize(&w, &h);
    sprite->GetOffset(&x, &y);
    sprite->GetUVMapping(&u1, &v1, &u2, &v2);
    EXPECT_FLOAT_EQ(w, 1.0f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    // This test sets no mapping of its own, so it checks just that the typed 7 did not arrive.
    EXPECT_NE(u2, 7.0f);
    Choose(page, kSpriteMaterialCombo, 1);
    EXPECT_EQ(sprite->GetMaterial(), material);
    EXPECT_FALSE(page->GetControl(kSpriteShowMaterial)->IsHidden());
}

TEST_F(Sprite3DSetupTest, RenamedAndDeletedMaterialsChangeEveryCombo) {
    QzMaterial* other = Add(CreateQzMaterial(const_cast<char*>("Dull")));
    auto [second, secondView] = NewSetup();
    // The first setup was opened before "Dull" existed; after this notification its list must
    // contain it.
    app.center->SendNotification(44, nullptr, nullptr);
    EXPECT_EQ(Entries(view), (std::vector<std::string>{"-- None --", "Glow", "Dull"}));
    // A renamed material keeps its place and the sprite's selection.
    view->RefreshValues();
    other->SetName("Matte");
    // The name is changed before the notification goes out, since the combo is expected to show
    // the new name as soon as it has been handled.
    app.center->SendNotification(10, nullptr, IdData(other->GetID()));
    EXPECT_EQ(Materials(view)->GetCurSel(), 1);
    EXPECT_EQ(Entries(view), (std::vector<std::string>{"-- None --", "Glow", "Matte"}));
    // Renaming the sprite's own material keeps it chosen, and every entry its id.
    material->SetName("Shine");
    app.center->SendNotification(10, nullptr, IdData(material->GetID()));
    // Entries had left index 2 selected, so finding 1 here shows that the notification itself put
    // the selection back on the sprite's material.
    EXPECT_EQ(Materials(view)->GetCurSel(), 1);
    EXPECT_EQ(Entries(view), (std::vector<std::string>{"-- None --", "Shine", "Matte"}));
    // The item data ties an entry to its material by id, with 0 for "-- None --". A renaming must
    // preserve it.
    EXPECT_EQ(Materials(view)->GetItemData(0), 0u);
    EXPECT_EQ(Materials(view)->GetItemData(1), material->GetID());
    EXPECT_EQ(Materials(view)->GetItemData(2), other->GetID());
    // Copied now because material points to a destroyed object after QzDestroyObject, while the
    // last notification still needs the id.
    const QZ_ID id = material->GetID();
    app.center->SendNotification(7, nullptr, IdData(id));
    // The pending id is static and so shared by both editors. It is set while the material still
    // exists and returns to 0 once the later notification reports the deletion done.
    EXPECT_EQ(Sprite3DEditor::GetPendingDeletedMaterial(), id);
    for (Sprite3DSetupView* v : {view, secondView}) {
        EXPECT_EQ(Entries(v), (std::vector<std::string>{"-- None --", "Matte"}));
        EXPECT_TRUE(v->GetPageWindow()->GetControl(kSpriteShowMaterial)->IsHidden());
    }
    QzDestroyObject(id);
    app.center->SendNotification(21, nullptr, IdData(id));
    EXPECT_EQ(Sprite3DEditor::GetPendingDeletedMaterial(), 0u);
}

TEST_F(Sprite3DSetupTest, TheSetupRefreshesOnceItsMaterialIsGone) {
    Add(CreateQzMaterial(const_cast<char*>("Dull")));
    view->FillMaterialCombo();
    const QZ_ID id = material->GetID();
    app.center->SendNotification(7, nullptr, IdData(id));
    // A marker: with "Glow" gone from the list, index 1 is "Dull", which the sprite does not use.
    // The selection can thus tell whether a refresh has run.
    Materials(view)->SetCurSel(1);
    QzDestroyObject(id);
    EXPECT_EQ(Materials(view)->GetCurSel(), 1) << "nothing before the deletion is done";
    app.center->SendNotification(21, nullptr, IdData(id));
    EXPECT_EQ(Materials(view)->GetCurSel(), 0) << "the refresh selects -- None --";
}

TEST_F(Sprite3DSetupTest, TheRefreshShowsTheSpriteInEveryBoxAndTheTypeButton) {
    // The eight values all differ, so a box that shows its neighbour's value is caught.
    sprite->SetSize(1.5f, 2.25f);
    sprite->SetOffset(0.5f, -0.75f);
    sprite->SetUVMapping(0.1f, 0.2f, 0.3f, 0.4f);
    // Type 2 is the one the Y Rotate button sets, hence the button expected to be chosen below.
    sprite->SetMode(static_cast<WYSPRITE3D_TYPE>(2));
    view->RefreshValues();
    struct Box {
        UINT id;
        const char* text;
    };
    for (const Box& b : {Box{kSpriteWidth, "1.5000"}, Box{kSpriteHeight, "2.2500"}, Box{kSpriteOffsetX, "0.5000"},
                         Box{kSpriteOffsetY, "-0.7500"}, Box{kSpriteU1, "0.1000"}, Box{kSpriteV1, "0.2000"},
                         Box{kSpriteU2, "0.3000"}, Box{kSpriteV2, "0.4000"}})
        EXPECT_EQ(Text(page, b.id), b.text) << b.id;
    for (UINT b : {kSpriteBillboard, kSpriteXRotate, kSpriteYRotate, kSpriteOrientable})
        EXPECT_EQ(Check(page, b), b == kSpriteYRotate ? 0 : 1) << b;
    EXPECT_TRUE(LooksAsKept("sprite3d-refreshed"));
}

TEST_F(Sprite3DSetupTest, HelperMaterialsAreNotOfferedAndOnlyTheSpritesMaterialWaitsForItsDeletion) {
    QzMaterial* helper = Add(CreateQzMaterial(const_cast<char*>("Helper")));
    // The flag is added to those already set. A material carrying 0x400 is left out when the combo
    // is filled, and "Other", created later, moves up to index 2.
    helper->SetBeObjectFlags(helper->GetBeObjectFlags() | 0x400);
    QzMaterial* other = Add(CreateQzMaterial(const_cast<char*>("Other")));
    view->FillMaterialCombo();
    EXPECT_EQ(Entries(view), (std::vector<std::string>{"-- None --", "Glow", "Other"}));
    // A material about to be deleted leaves the list whether or not the sprite uses it, but it
    // becomes the pending one just when the sprite does.
    app.center->SendNotification(7, nullptr, IdData(other->GetID()));
    EXPECT_EQ(Sprite3DEditor::GetPendingDeletedMaterial(), 0u) << "not the sprite's material";
    EXPECT_EQ(Entries(view), (std::vector<std::string>{"-- None --", "Glow"}));
}

}  // namespace
