// The light setup on real lights: the layout by light type, the angle and
// attenuation entries, the display-list boxes and the colour box.
#include "Qz2/QzLight.h"
#include "Qz2/QzTargetLight.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "setups/light/LightSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKSimpleControls.h"

using namespace setuptest;

namespace {

// Runs the light setup on real engine lights and checks both directions: what the page shows for a
// light, and what input does to the light. SetUp makes the editor and view once per test; a test
// then creates a light with NewLight and calls OpenLight, which must come before page is used.
// Controls are addressed by the numeric ids of the setup's source, so a changed id there has to be
// changed here as well. Some tests compare the page with stored pictures, others read text,
// sliders, check states and list membership.
class LightSetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        view = MakeSetup<LightEditor, LightSetupView>("LightEditor", "Light Setup", 900, 360, &editor);
        ASSERT_NE(view, nullptr);
    }
    // The defaults matter to the tests: the hot spot of 0.2 lies below the fall off of 0.5, and
    // the colour has three different channels, so swapped ones would show.
    QzLight* NewLight(int type) {
        QzLight* l = Add(CreateQzLight("Lamp"));
        l->SetType(static_cast<WYLIGHT_TYPE>(type));
        l->SetColor(0xFF336699u);
        l->SetRange(100.0f);
        l->SetHotSpot(0.2f);
        l->SetFallOff(0.5f);
        return l;
    }
    // Fetches the page window again after each opening, so a test never goes on with the pointer
    // of an earlier one.
    void OpenLight(QzLight* l, QzObject* target = nullptr) {
        Open(editor, l, target);
        page = view->GetPageWindow();
        ASSERT_NE(page, nullptr);
    }
    LightEditor* editor = nullptr;
    LightSetupView* view = nullptr;
    CUIKWindow* page = nullptr;
};

// Opens a new light of each type in the same view, so each case also has to undo what the one
// before it hid or shortened.
TEST_F(LightSetupTest, ThePageFollowsTheLightType) {
    struct Case {
        int type;
        const char* name;
        DWORD flags;
        int width, height;
        bool range, spot, specular;
        const char* picture;
    };
    const Case cases[] = {
        {1, "Point Light Setup", 0x1, 620, 260, true, false, true, "light-page-point.png"},
        {2, "Spot Light Setup", 0x9, 820, 260, true, true, true, "light-page-spot.png"},
        {3, "Directional Light Setup", 0x2, 420, 160, false, false, true, "light-page-directional.png"},
        {4, "Parallel Light Setup", 0x1, 420, 160, false, false, false, "light-page-parallel.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLight(NewLight(c.type));
        EXPECT_STREQ(view->GetName(), c.name);
        EXPECT_EQ(view->GetLineFlags(), c.flags);
        int w = 0, h = 0;
        view->GetPageSize(0, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // Id 169 is shared by the labels, so each is found by name; one label stands for its whole
        // group here, and the picture covers the rest.
        EXPECT_EQ(!page->GetGraphicItem("Range", 169)->IsHidden(), c.range);
        EXPECT_EQ(!page->GetGraphicItem("Hot spot", 169)->IsHidden(), c.spot);
        EXPECT_EQ(!page->GetGraphicItem("Specular", 169)->IsHidden(), c.specular);
        RECT colorLine = page->GetGraphicItem("Color Line", 168)->GetRect();
        // The colour line runs to 220 beside the range group and is cut to 160 for the types
        // without one.
        EXPECT_EQ(colorLine.bottom, c.range ? 220 : 160);
        EXPECT_SETUP_PICTURE(view->GetWindow(), std::string("light/tests/pictures/") + c.picture);
    }
}

// A light whose type changes while its page is shown: the page is laid out
// again for the new type in place, the groups the type lacks wiped away, and
// looks as the page of a light opened with that type.
TEST_F(LightSetupTest, ATypeChangedWhileShownRedrawsThePageInPlace) {
    // Starts as a spot, so the first step to a point light has to remove the spot cone group and
    // the second has to bring it back.
    QzLight* light = NewLight(2);
    OpenLight(light);
    const CUIKWindow* shown = page;
    struct Step {
        int type;
        const char* picture;
    };
    for (const Step& s : {Step{1, "light-page-point.png"}, Step{2, "light-page-spot.png"},
                          Step{3, "light-page-directional.png"}, Step{4, "light-page-parallel.png"}}) {
        SCOPED_TRACE(s.picture);
        light->SetType(static_cast<WYLIGHT_TYPE>(s.type));
        // The notification is sent by hand after the type is set; id 3 is the one that makes the
        // editor lay out the page again.
        app.center->SendNotification(3, nullptr, light);
        // The swatch is only invalidated by the refresh, so its paint message must run before the
        // picture is taken.
        WinPumpMessages();
        ASSERT_EQ(view->GetPageWindow(), shown) << "the same page";
        EXPECT_SETUP_PICTURE(view->GetWindow(), std::string("light/tests/pictures/") + s.picture);
    }
}

// Each value line shows its own value of the light, on the edit and the
// slider, the angles in degrees.
TEST_F(LightSetupTest, EachValueLineShowsItsOwnValue) {
    // The values differ from one another, so a line wired to the wrong getter shows the wrong
    // text. The hot spot of 0.785398 must read 45.
    QzLight* light = NewLight(2);
    light->SetConstantAttenuation(1.5f);
    light->SetLinearAttenuation(0.25f);
    light->SetQuadraticAttenuation(0.125f);
    light->SetFallOffShape(2.0f);
    light->SetHotSpot(0.785398f);
    OpenLight(light);
    struct Case {
        UINT edit, slider;
        const char* text;
        float position;
    };
    const Case cases[] = {{137, 151, "100", 100.0f},   {134, 145, "1.5", 1.5f}, {135, 146, "0.25", 0.25f},
                          {136, 147, "0.125", 0.125f}, {138, 148, "45", 45.0f}, {141, 150, "2", 2.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(Text(page, c.edit), c.text) << c.edit;
        auto* slider = dynamic_cast<CUIKSlider*>(page->GetControl(c.slider));
        ASSERT_NE(slider, nullptr) << c.slider;
        // The slider works in steps, so its position is compared within 0.5, while the edit text
        // above must match exactly.
        EXPECT_NEAR(slider->GetPos(), c.position, 0.5f) << c.slider;
    }
}

TEST_F(LightSetupTest, TheHotSpotIsTypedInDegreesAndRaisesTheFallOff) {
    QzLight* light = NewLight(2);
    OpenLight(light);
    // 0.2 times 57.295776 is 11.459155, which "%g" rounds to six digits.
    EXPECT_EQ(Text(page, 138), "11.4592");
    // 45 degrees is 0.785398, above the fall off of 0.5, so the fall off is pushed up and its own
    // edit and slider must follow.
    Commit(page, 138, "45");
    EXPECT_NEAR(light->GetHotSpot(), 0.785398f, 1e-6f);
    EXPECT_NEAR(light->GetFallOff(), 0.785398f, 1e-6f) << "the lower fall off follows";
    EXPECT_EQ(Text(page, 139), "45");
    // The slider of the value pushed along moves with its edit.
    auto position = [&](UINT id) {
        // A missing slider gives -1, which lies outside the range and fails the comparisons below.
        auto* slider = dynamic_cast<CUIKSlider*>(page->GetControl(id));
        return slider ? slider->GetPos() : -1.0f;
    };
    EXPECT_NEAR(position(149), 45.0f, 0.5f);
    // Both angles now stand at 45, so a fall off of 30 has to bring the hot spot down with it.
    Commit(page, 139, "30");
    EXPECT_NEAR(light->GetHotSpot(), 30.0f * 0.017453292f, 1e-6f) << "a lower fall off pulls the hot spot";
    EXPECT_EQ(Text(page, 138), "30");
    EXPECT_NEAR(position(148), 30.0f, 0.5f);
    struct Case {
        UINT id;
        const char* typed;
        // A pointer to the getter lets one loop check a different property in each row.
        float (QzLight::*get)();
        float expected;
    };
    // "-1" shows that a value below the slider's minimum is stored as typed, and "abc" that a text
    // without a number gives 0.
    const Case cases[] = {{134, "2.5", &QzLight::GetConstantAttenuation, 2.5f},
                          {135, "0.25", &QzLight::GetLinearAttenuation, 0.25f},
                          {136, "-1", &QzLight::GetQuadraticAttenuation, -1.0f},
                          {137, "abc", &QzLight::GetRange, 0.0f},
                          {141, "3", &QzLight::GetFallOffShape, 3.0f}};
    for (const Case& c : cases) {
        Commit(page, c.id, c.typed);
        EXPECT_FLOAT_EQ((light->*c.get)(), c.expected) << c.typed;
    }
}

// Check returns 0 for a marked box and 1 for an unmarked one. Active is a state of the light
// itself, while the other two boxes stand for membership in the layout's lists.
TEST_F(LightSetupTest, CheckBoxesToggleTheLightAndTheLists) {
    QzLight* light = NewLight(1);
    light->Active(1);
    OpenLight(light);
    EXPECT_EQ(Check(page, 128), 0) << "active: marked";
    EXPECT_EQ(Check(page, 140), 1);
    EXPECT_EQ(Check(page, 170), 1);
    Click(page, 128);
    EXPECT_EQ(light->GetActivity(), 0);
    EXPECT_EQ(Check(page, 128), 1);
    Click(page, 128);
    EXPECT_NE(light->GetActivity(), 0);
    Click(page, 140);
    EXPECT_NE(GetSetupLayout()->InfluenceLights()->PtrFind(light), nullptr);
    Click(page, 170);
    EXPECT_NE(GetSetupLayout()->PlayerModeLights()->PtrFind(light), nullptr);
    // Opened again, the page reads both lists back.
    OpenLight(light);
    // Now marked, although this opening has clicked nothing: the marks come from the lists.
    EXPECT_EQ(Check(page, 140), 0);
    EXPECT_EQ(Check(page, 170), 0);
}

// The "Specular" box shows the light's own flag (a marked box is check
// state 0).
TEST_F(LightSetupTest, TheSpecularBoxShowsTheLightsFlag) {
    // Both starting values are tried, each on a new light, so the click is seen to set the flag as
    // well as to clear it.
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        QzLight* light = NewLight(1);
        light->SetSpecularFlag(flag);
        OpenLight(light);
        EXPECT_EQ(Check(page, 129), flag ? 0 : 1);
        Click(page, 129);
        EXPECT_EQ(light->GetSpecularFlag(), flag ? 0 : 1);
        EXPECT_EQ(Check(page, 129), flag ? 1 : 0) << "the box follows the new flag";
    }
}

// While playing, a selected light's player-mode box stays marked and its
// membership stays; unselected, or while authoring, a click toggles both.
TEST_F(LightSetupTest, ThePlayerModeBoxKeepsASelectedLightWhilePlaying) {
    QzLight* light = NewLight(1);
    OpenLight(light);
    // The rules are checked by a shared helper. The lambda hands it the current page and stores it
    // in the fixture, so both use the same window.
    ExpectThePlayerModeBoxRules(light, GetSetupLayout()->PlayerModeLights(), 170,
                                [&] { return page = view->GetPageWindow(); });
}

// Goes through the whole life of the box: a click opens it, a moved slider recolours the light, a
// second click changes nothing, and cancelling restores the colour.
TEST_F(LightSetupTest, DraggingTheBoxSliderKeepsTheBoxAndTheLightFollows) {
    QzLight* light = NewLight(1);
    OpenLight(light);
    RECT r;
    view->GetColorFrame()->GetWindowRect(&r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The message carries position 0 because the view reads the real cursor, which was put at the
    // middle of the swatch just above.
    page->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    CUIKColorBox* box = view->GetLightColorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->GetRed(), 0x33 / 255.0f, 1e-6f);
    // The R slider moves: it writes its value into its edit and reports it.
    auto* slider = dynamic_cast<CUIKSlider*>(box->GetControl(7));
    ASSERT_NE(slider, nullptr);
    // Setting a Windows slider from code sends no notification, so the change message is sent by
    // hand as a drag would cause it.
    slider->GetWinSlider()->SetPos(200);
    slider->GetWinSlider()->SendMessage(CUIKWM_CHANGED, 0, 0);
    WinPumpMessages();
    EXPECT_EQ(view->GetLightColorBox(), box) << "the box stays";
    EXPECT_EQ(view->GetCurrentPage(), kPageParameter);
    EXPECT_EQ((light->GetColor() >> 16) & 0xFF, 200u);
    // The low 16 bits are green and blue, which moving the red slider must leave as they were.
    EXPECT_EQ(light->GetColor() & 0xFFFF, 0x6699u);
    // A second click while the box is open does nothing.
    page->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(view->GetLightColorBox(), box);
    // Cancel gives the light its colour back and the view forgets the box.
    box->GetWnd()->SendMessage(WM_COMMAND, 2, 0);
    EXPECT_EQ(view->GetLightColorBox(), nullptr);
    // Only the three colour channels are compared, as the box's reports do not carry the light's
    // alpha.
    EXPECT_EQ(light->GetColor() & 0xFFFFFF, 0x336699u);
    WinPumpMessages();
}

TEST_F(LightSetupTest, TheSwatchShowsTheLightColour) {
    OpenLight(NewLight(1));
    WinPumpMessages();
    // 360, 140 is the middle of the swatch rectangle 345, 130, 375, 150. Red and blue swapped in
    // the painting would give 0x996633. The messages are pumped first so that the swatch has been
    // drawn.
    EXPECT_EQ(Pixel(page->GetWnd(), 360, 140), 0x336699u);
}

// A click on the swatch opens one colour box on the light's colour; the
// attribute tab's command drops it, whichever window passes it on.
TEST_F(LightSetupTest, TheSwatchOpensOneBoxAndTheAttributeTabDropsIt) {
    OpenLight(NewLight(1));
    // 161 is the swatch's control id, looked up among the page's child windows.
    CWnd* swatch = page->GetWnd()->GetDlgItem(161);
    ASSERT_NE(swatch, nullptr);
    RECT r;
    swatch->GetWindowRect(&r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Calls the view's handler directly, so the test does not depend on how the page window passes
    // messages on.
    view->HandleViewEvent(view, page, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    CUIKColorBox* box = view->GetLightColorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->GetRed(), 0x33 / 255.0f, 1e-5f);
    EXPECT_NEAR(box->GetBlue(), 0x99 / 255.0f, 1e-5f);
    view->HandleViewEvent(view, page, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(view->GetLightColorBox(), box) << "a second click opens no other box";
    // 12 is the attribute tab's command; it must drop the box before the check for known controls
    // of the page is reached.
    view->HandleViewEvent(view, page, WM_COMMAND, 12, 0);
    EXPECT_EQ(view->GetLightColorBox(), nullptr);
}

// Nothing really moves here: the move notification alone has to make the view read its angles
// again, for a spot or its target but not for a light of another type.
TEST_F(LightSetupTest, MovingASpotOrItsTargetRefreshesTheOrientation) {
    QzTargetLight* spot = Add(CreateQzTargetLight("Spot"));
    spot->SetType(static_cast<WYLIGHT_TYPE>(2));
    Qz3dEntity* target = Add(CreateQz3dEntity("Spot_Target"));
    spot->SetTarget(target);
    OpenLight(spot, target);
    EXPECT_EQ(editor->GetViewedObjectId(), target->GetID());
    EXPECT_FALSE(page->GetGraphicItem(41)->IsHidden()) << "the target's position line";
    struct Move {
        const char* what;
        QzObject* moved;
        int type;
        bool refreshed;
    };
    // The last row uses the same object as the second with its type set to 1, so only the type can
    // account for the different result.
    const Move moves[] = {
        {"the target", target, 2, true},
        {"the spot", spot, 2, true},
        {"a point light", spot, 1, false},
    };
    for (const Move& m : moves) {
        spot->SetType(static_cast<WYLIGHT_TYPE>(m.type));
        // 9 is a marker. If the angles are read again it is overwritten; if the notification is
        // ignored it stays.
        view->SetCachedAngles(9.0f, 9.0f, 9.0f);
        app.center->SendNotification(16, nullptr, m.moved);
        float x = 0, y = 0, z = 0;
        view->GetCachedAngles(&x, &y, &z);
        EXPECT_EQ(x != 9.0f, m.refreshed) << m.what << ": the turn implied by the move is read again";
    }
}

}  // namespace
