// The camera setup on real cameras: what page 0 shows, and what each entry
// does to the camera.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Qz2/QzCamera.h"
#include "Qz2/QzTargetCamera.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "setups/camera/CameraSetup.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKSimpleControls.h"

using namespace setuptest;

namespace {

// Drives a camera setup page the way a user or another tool would, then checks both the page and
// the camera. A test first calls OpenCamera, which opens the editor on a camera and fetches page 0
// into the shared page pointer. From there it types into edits, picks presets or clicks boxes by
// control id and reads the result back from the camera and from the neighbouring controls. Changes
// made behind the page's back reach it through a notification or a refresh, and the pictures and
// the item table hold its look and layout.
class CameraSetupTest : public Setup {
protected:
    // Gives each test the same starting camera: 90 degrees, 4:3, clipping from 1 to 1000. The
    // expected texts below are worked out from these values, so changing one here shifts the
    // expectations in several tests.
    void SetUp() override {
        StartSetups();
        GiveContext(64, 48);
        camera = Add(CreateQzCamera("Cam"));
        // The camera keeps its field of view in radians while the page shows degrees, hence the
        // factor pi / 180 here and in the comparisons below.
        camera->SetFov(90.0f * 0.017453292f);
        camera->SetAspectRatio(4, 3);
        camera->SetFrontPlane(1.0f);
        camera->SetBackPlane(1000.0f);
        // Yields both halves of the setup: the view is returned and the editor comes back through
        // the last argument.
        view = MakeSetup<CameraEditor, CameraSetupView>("CameraEditor", "Camera Setup", 900, 360, &editor);
        ASSERT_NE(view, nullptr);
    }
    // Must run before anything uses page or Combo, as page is null until then. Camera properties
    // set before this call are what the page shows when it opens; later changes need a
    // notification or a refresh.
    void OpenCamera(QzCamera* c, QzObject* target = nullptr) {
        Open(editor, c, target);
        page = view->GetPageWindow();
        ASSERT_NE(page, nullptr);
    }
    // The cast gives null for a control that is missing or of another kind, and callers use the
    // result unchecked, so pass the id of a combo box: 142 for focal presets or 158 for aspect
    // presets.
    CUIKComboBox* Combo(UINT id) { return dynamic_cast<CUIKComboBox*>(page->GetControl(id)); }
    QzCamera* camera = nullptr;
    CameraEditor* editor = nullptr;
    CameraSetupView* view = nullptr;
    CUIKWindow* page = nullptr;
};

// The focal length is 18 / tan(half the field of view): at 90 degrees tan(45) is 1, which gives
// 18. The presets hold 15 and 20 but not 18, so the focal combo has no selection.
TEST_F(CameraSetupTest, AFieldOfView90ShowsFocal18AndNoPreset) {
    OpenCamera(camera);
    EXPECT_EQ(Text(page, 128), "90");
    EXPECT_EQ(Text(page, 140), "18");
    EXPECT_EQ(Combo(142)->GetCurSel(), -1);
    EXPECT_EQ(Text(page, 131), "4");
    EXPECT_EQ(Text(page, 132), "3");
    EXPECT_EQ(Text(page, 159), "1.3333");
    EXPECT_EQ(Combo(158)->GetCurSel(), 0) << "Normal";
    // Check boxes read inverted: 0 means marked and 1 unmarked, here and in the tests below.
    EXPECT_EQ(Check(page, 134), 0) << "perspective marked";
    EXPECT_EQ(Check(page, 135), 1);
    // Many labels on the page share id 145, so the lookup needs the name as well.
    EXPECT_TRUE(page->GetGraphicItem("Ortho zoom", 145)->IsHidden());
    EXPECT_SETUP_PICTURE(view->GetWindow(), "camera/tests/pictures/camera-page-converging.png");
}

// Choosing an aspect preset has to change three things together: the camera's ratio and the X and
// Y edits.
TEST_F(CameraSetupTest, PresetsCarryTheirValuesAndTheAspectOnesSetTheRatio) {
    OpenCamera(camera);
    int width = 0, height = 0;
    view->GetPageSize(0, &width, &height);
    EXPECT_EQ(width, 820);
    EXPECT_EQ(height, 300);
    const DWORD focal[] = {15, 20, 24, 28, 35, 50, 85, 135, 200};
    ASSERT_EQ(Combo(142)->GetCount(), 9);
    // The item data is the focal length itself, so a preset can be matched by value and not by its
    // position in the list.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Combo(142)->GetItemData(i), focal[i]) << i;
    struct Case {
        DWORD data;
        int x, y;
    };
    // The item data packs the ratio as x in the high byte and y in the low byte: 0x1009 is 16 and
    // 9, 0x1407 is 20 and 7.
    const Case aspects[] = {{0x0403, 4, 3}, {0x1009, 16, 9}, {0x0703, 7, 3}, {0x1407, 20, 7}};
    ASSERT_EQ(Combo(158)->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Combo(158)->GetItemData(i), aspects[i].data) << i;
        Choose(page, 158, i);
        int x = 0, y = 0;
        camera->GetAspectRatio(x, y);
        EXPECT_EQ(x, aspects[i].x) << i;
        EXPECT_EQ(y, aspects[i].y) << i;
        EXPECT_EQ(Text(page, 131), std::to_string(aspects[i].x)) << i;
        EXPECT_EQ(Text(page, 132), std::to_string(aspects[i].y)) << i;
    }
    // The loop ended on the last preset, so the page still stands at 20:7 for this check and for
    // the picture.
    EXPECT_EQ(Text(page, 159), "2.8571") << "Panoramic, 20 / 7";
    EXPECT_SETUP_PICTURE(page, "camera/tests/pictures/camera-page-panoramic.png");
}

// Only the preset match cuts the entry to a whole number: 35.9 becomes 35 and selects index 4,
// while 34.99 becomes 34 and selects nothing.
TEST_F(CameraSetupTest, FocalEntriesSelectPresetsByTruncation) {
    OpenCamera(camera);
    struct Case {
        const char* typed;
        int preset;  // -1: none
    };
    for (const Case& c : {Case{"35.9", 4}, Case{"34.99", -1}, Case{"50", 5}, Case{"200.5", 8}}) {
        Commit(page, 140, c.typed);
        EXPECT_EQ(Combo(142)->GetCurSel(), c.preset) << c.typed;
        // The camera gets the value as typed, not the cut one: 35.9 gives 2 * atan(18 / 35.9) even
        // though the 35 preset is selected.
        EXPECT_NEAR(camera->GetFov(), 2.0f * std::atan(18.0f / std::strtof(c.typed, nullptr)), 1e-6f) << c.typed;
    }
    // The field of view follows a typed focal length, in degrees.
    Commit(page, 140, "50");
    // 2 * atan(18 / 50) is 0.691111 radians, or 39.5978 degrees.
    EXPECT_EQ(Text(page, 128), "39.5978");
}

// Index 5 of the focal list is 50. Choosing it must give the same angle as typing 50 does in the
// test above.
TEST_F(CameraSetupTest, The50mmPresetWritesItsFieldOfView) {
    OpenCamera(camera);
    Choose(page, 142, 5);
    EXPECT_EQ(Text(page, 128), "39.5978");
    EXPECT_EQ(Text(page, 140), "50");
    EXPECT_NEAR(camera->GetFov(), 0.691111f, 1e-6f);
    EXPECT_SETUP_PICTURE(page, "camera/tests/pictures/camera-page-50mm.png");
}

// A typed ratio is turned into a pair of whole numbers, and the edit then shows the ratio of that
// pair and not the typed text: 1.7778 finds 25:14, shown as 1.7857.
TEST_F(CameraSetupTest, RatioEntriesSearchTwoIntegers) {
    OpenCamera(camera);
    struct Case {
        const char* typed;
        int x, y;
        const char* shown;
    };
    const Case cases[] = {{"1.7778", 25, 14, "1.7857"}, {"0.01", 1, 100, "0.0100"}, {"1.3333", 4, 3, "1.3333"},
                          {"2.8571", 20, 7, "2.8571"},  {"0.75", 3, 4, "0.7500"},   {"300000", 3, 4, "0.7500"},
                          {"-2", 3, 4, "0.7500"}};
    // The entries share one page and their order matters: 300000 and -2 are refused, so they must
    // leave the 3:4 that 0.75 set just before.
    for (const Case& c : cases) {
        Commit(page, 159, c.typed);
        int x = 0, y = 0;
        camera->GetAspectRatio(x, y);
        EXPECT_EQ(x, c.x) << c.typed;
        EXPECT_EQ(y, c.y) << c.typed;
        EXPECT_EQ(Text(page, 159), c.shown) << c.typed;
    }
    // 3:4 is not among the four aspect presets, so none is selected.
    EXPECT_EQ(Combo(158)->GetCurSel(), -1);
}

TEST_F(CameraSetupTest, AspectEntriesRefuseNonPositiveValues) {
    OpenCamera(camera);
    struct Case {
        const char* typed;
        int x;
        const char* shown;
    };
    // Each entry starts from what the last one left. 0 and -3 keep the 4, and 16 is taken. Having
    // 16 in place before 4.7 shows that the final 4 comes from cutting 4.7 and not from a refusal.
    for (const Case& c : {Case{"0", 4, "4"}, Case{"-3", 4, "4"}, Case{"16", 16, "16"}, Case{"4.7", 4, "4"}}) {
        Commit(page, 131, c.typed);
        int x = 0, y = 0;
        camera->GetAspectRatio(x, y);
        EXPECT_EQ(x, c.x) << c.typed;
        EXPECT_EQ(Text(page, 131), c.shown) << c.typed;
    }
}

// The near plane may not pass the far one, so an entry beyond the other plane takes that plane
// along: near 6000 lifts far from 5000 to 6000, and far 0.5 then pulls near down to 0.5.
TEST_F(CameraSetupTest, ClippingPlanesPullEachOtherAndRefuseZero) {
    camera->SetBackPlane(5000.0f);
    OpenCamera(camera);
    Commit(page, 129, "6000");
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 6000.0f);
    EXPECT_FLOAT_EQ(camera->GetBackPlane(), 6000.0f);
    EXPECT_EQ(Text(page, 130), "6000");
    Commit(page, 130, "0.5");
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetBackPlane(), 0.5f);
    // Zero, a negative number and text that is no number are all refused: the camera keeps 0.5 and
    // the edit is written back to it.
    for (const char* typed : {"0", "-1", "abc"}) {
        Commit(page, 129, typed);
        EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 0.5f) << typed;
        EXPECT_EQ(Text(page, 129), "0.5") << typed;
    }
}

// Both ends are excluded, so 0 and 180 are refused just as -5 and 200 are, and the edit returns to
// 90.
TEST_F(CameraSetupTest, FieldsOfViewOutsideTheOpenRangeAreRefused) {
    OpenCamera(camera);
    for (const char* typed : {"0", "180", "200", "-5"}) {
        Commit(page, 128, typed);
        EXPECT_NEAR(camera->GetFov(), 90.0f * 0.017453292f, 1e-6f) << typed;
        EXPECT_EQ(Text(page, 128), "90") << typed;
    }
    // A focal length of 0 would divide by zero in 18 / focal, so it is refused and the 18 that
    // belongs to 90 degrees comes back.
    Commit(page, 140, "0");
    EXPECT_EQ(Text(page, 140), "18");
    Commit(page, 128, "60");
    EXPECT_NEAR(camera->GetFov(), 60.0f * 0.017453292f, 1e-6f);
    // The focal length follows a typed field of view: 18 / tan(30 degrees).
    EXPECT_EQ(Text(page, 140), "31.1769");
}

// The camera is still in perspective here, when the zoom group's label is hidden, and the entry
// must reach the camera all the same.
TEST_F(CameraSetupTest, TheZoomEntryReachesTheCamera) {
    OpenCamera(camera);
    Commit(page, 133, "3.5");
    EXPECT_FLOAT_EQ(camera->GetOrthographicZoom(), 3.5f);
}

// While playing, a selected camera's player-mode box stays marked and its
// membership stays; unselected, or while authoring, a click toggles both.
TEST_F(CameraSetupTest, ThePlayerModeBoxKeepsASelectedCameraWhilePlaying) {
    OpenCamera(camera);
    // The lambda asks the view for its page window on each call and stores it in page, so the
    // shared checks and this fixture work on the current window and not on a pointer fetched
    // earlier.
    ExpectThePlayerModeBoxRules(camera, GetSetupLayout()->PlayerModeCameras(), 155,
                                [&] { return page = view->GetPageWindow(); });
}

// The two boxes act as one choice: marking one unmarks the other. The camera reports 2 for
// orthographic and 1 for perspective, and the zoom group shows only with the former.
TEST_F(CameraSetupTest, ProjectionBoxesSwitchTheOrthographicGroup) {
    OpenCamera(camera);
    Click(page, 135);
    EXPECT_EQ(camera->GetProjectionType(), 2);
    EXPECT_EQ(Check(page, 135), 0);
    EXPECT_EQ(Check(page, 134), 1);
    EXPECT_FALSE(page->GetGraphicItem("Ortho zoom", 145)->IsHidden());
    EXPECT_SETUP_PICTURE(page, "camera/tests/pictures/camera-page-orthographic.png");
    Click(page, 134);
    EXPECT_EQ(camera->GetProjectionType(), 1);
    EXPECT_TRUE(page->GetGraphicItem("Ortho zoom", 145)->IsHidden());
}

// A click on a box adds the camera to that box's layout list, and a second click takes it out
// again.
TEST_F(CameraSetupTest, DisplayListBoxesToggleMembership) {
    OpenCamera(camera);
    CUIKSetupLayout* layout = GetSetupLayout();
    Click(page, 143);
    EXPECT_NE(layout->ConeCameras()->PtrFind(camera), nullptr);
    EXPECT_EQ(Check(page, 143), 0);
    Click(page, 143);
    EXPECT_EQ(layout->ConeCameras()->PtrFind(camera), nullptr);
    Click(page, 155);
    EXPECT_NE(layout->PlayerModeCameras()->PtrFind(camera), nullptr);
}

// Each box shows its own list: a camera in one list only marks that box alone.
TEST_F(CameraSetupTest, TheRefreshMarksEachListBoxByItsOwnList) {
    OpenCamera(camera);
    CUIKSetupLayout* layout = GetSetupLayout();
    struct Case {
        QzObjectArray* list;
        int cone, playerMode;
    };
    const Case cases[] = {{layout->ConeCameras(), 0, 1}, {layout->PlayerModeCameras(), 1, 0}};
    for (const Case& c : cases) {
        // Taking the camera out of both lists first means that each case starts with it in
        // neither.
        layout->ConeCameras()->Remove(camera);
        layout->PlayerModeCameras()->Remove(camera);
        c.list->InsertRear(camera);
        // The list was changed directly and not through a click, so the page has to be told to
        // read it again.
        view->RefreshValues();
        EXPECT_EQ(Check(page, 143), c.cone) << "Check Show Cone";
        EXPECT_EQ(Check(page, 155), c.playerMode) << "Check InPlayerMode";
    }
    // The last case leaves the camera in this list, so it is removed to keep the layout from
    // holding a pointer to it after the test.
    layout->PlayerModeCameras()->Remove(camera);
}

// The camera stays at the origin, so the distance is the length of the target's position: (3, 4,
// 0) gives 5 and (0, 0, 12) gives 12.
TEST_F(CameraSetupTest, ATargetCameraShowsTheDistanceAndReadOnlyOrientation) {
    QzTargetCamera* tc = Add(CreateQzTargetCamera("TCam"));
    Qz3dEntity* target = Add(CreateQz3dEntity("TCam_Target"));
    tc->SetTarget(target);
    WyVector at(3.0f, 4.0f, 0.0f);
    target->SetPosition(&at);
    OpenCamera(tc, target);
    CUIKGraphicItem* distance = page->GetGraphicItem(164);
    CUIKString text;
    distance->GetText(&text);
    EXPECT_STREQ(text, "5.0000");
    EXPECT_FALSE(distance->IsHidden());
    EXPECT_TRUE(view->GetLineFlags() & 0x10);
    // The setup was made as "Camera Setup"; opening a target camera renames it.
    EXPECT_STREQ(view->GetName(), "Target Camera Setup");
    EXPECT_SETUP_PICTURE(view->GetWindow(), "camera/tests/pictures/target-camera-page.png");
    WyVector moved(0.0f, 0.0f, 12.0f);
    target->SetPosition(&moved);
    // Moving the target does not itself touch the page; notification 16 for the target makes it
    // rewrite the distance and the target's position lines, of which 43 is z.
    app.center->SendNotification(16, nullptr, target);
    distance->GetText(&text);
    EXPECT_STREQ(text, "12.0000");
    EXPECT_EQ(Text(page, 43), "12.0000");
}

TEST_F(CameraSetupTest, TheClippingPlanesShowInTheirOwnLines) {
    OpenCamera(camera);
    EXPECT_EQ(Text(page, 129), "1");
    EXPECT_EQ(Text(page, 130), "1000");
    for (UINT slider : {137u, 138u}) {
        auto* s = dynamic_cast<CUIKSlider*>(page->GetControl(slider));
        ASSERT_NE(s, nullptr) << slider;
        // The tolerance of 50 is wide but still tells the sliders apart: near must lie below 51
        // and far above 950, so swapped planes would fail.
        EXPECT_NEAR(s->GetPos(), slider == 137 ? 1.0f : 1000.0f, 50.0f) << slider;
    }
}

// A move of the camera also shows where its target stands: a tool that
// carries both tells of the camera alone.
TEST_F(CameraSetupTest, AMoveOfTheCameraRewritesTheTargetLines) {
    QzTargetCamera* tc = Add(CreateQzTargetCamera("TCam"));
    Qz3dEntity* target = Add(CreateQz3dEntity("TCam_Target"));
    tc->SetTarget(target);
    WyVector at(3.0f, 4.0f, 0.0f);
    target->SetPosition(&at);
    OpenCamera(tc, target);
    // Fixes the old x of the target first, so that the 4.0000 below can only come from a rewrite.
    ASSERT_EQ(Text(page, 41), "3.0000");
    // The new positions differ by (3, 4, 0), so the distance is 5. Mixing one old position with
    // one new would give 4.4721 or 5.6569.
    WyVector camAt(1.0f, 0.0f, 0.0f), targetAt(4.0f, 4.0f, 0.0f);
    tc->SetPosition(&camAt);
    target->SetPosition(&targetAt);
    // Both objects have moved, but only the camera is named; the target's lines must follow from
    // that alone.
    app.center->SendNotification(16, nullptr, tc);
    EXPECT_EQ(Text(page, 28), "1.0000");
    EXPECT_EQ(Text(page, 41), "4.0000");
    CUIKString text;
    page->GetGraphicItem(164)->GetText(&text);
    EXPECT_STREQ(text, "5.0000");
}

// Notification 1 stands for a changed field of view and 2 for a changed zoom. Each makes the page
// read the camera again.
TEST_F(CameraSetupTest, ToolNotificationsRewriteFieldOfViewAndZoom) {
    OpenCamera(camera);
    // This is the angle of focal length 85, so the page has to work back from it. Presets match on
    // the whole-number part, so a float result a hair under 85 must still end up at index 6.
    camera->SetFov(2.0f * std::atan(18.0f / 85.0f));
    app.center->SendNotification(1, nullptr, camera);
    EXPECT_EQ(Text(page, 140), "85");
    EXPECT_EQ(Combo(142)->GetCurSel(), 6);
    camera->SetOrthographicZoom(2.5f);
    app.center->SendNotification(2, nullptr, camera);
    EXPECT_EQ(Text(page, 133), "2.5");
    // A second camera that is not open on the page: its notification must be ignored, or its zoom
    // of 1 would replace the 2.5.
    QzCamera* other = Add(CreateQzCamera("Other"));
    other->SetOrthographicZoom(1.0f);
    app.center->SendNotification(2, nullptr, other);
    EXPECT_EQ(Text(page, 133), "2.5");
}

// Every item of the page, in the order it is made: its name, id and kind,
// its place, and for the check boxes the window at that place and the five
// pictures (normal, hot, checked, checked and hot, disabled).
TEST_F(CameraSetupTest, TheItemsSitWhereThePageLaysThemOut) {
    OpenCamera(camera);
    // Each row gives name, id, kind, then left, top, right and bottom. By the names, kind 0 is a
    // box or line, 1 a combo box, 2 a check box, 5 an edit, 8 a slider and 11 a text. Neither name
    // nor id is unique alone: "Perspective" appears with ids 145 and 157, and 145 and 150 serve
    // many items. A new item on the page needs its row at the matching place in this order.
    const std::vector<LaidOutItem> items = {
        {"Distance TextBox", 165, 0, {420, 55, 600, 85}, {}},
        {"Distance from camera", 167, 11, {420, 55, 550, 70}, {}},
        {"to target :", 168, 11, {420, 70, 530, 85}, {}},
        {"Test", 164, 11, {540, 73, 600, 85}, {}},
        {"General Line", 150, 0, {25, 110, 26, 150}, {}},
        {"Check InPlayerMode", 155, 2, {45, 114, 57, 126}, {609, 611, 610, 612, 609}},
        {"Show in player mode", 145, 11, {60, 110, 200, 130}, {}},
        {"Check Show Cone", 143, 2, {45, 134, 57, 146}, {609, 611, 610, 612, 609}},
        {"Show cone", 145, 11, {60, 130, 200, 150}, {}},
        {"Projection Type", 145, 11, {220, 110, 400, 130}, {}},
        {"Projection Type Line", 150, 0, {225, 130, 226, 170}, {}},
        {"Check Perspective", 134, 2, {245, 134, 257, 146}, {609, 611, 610, 612, 609}},
        {"Perspective", 145, 11, {260, 130, 400, 150}, {}},
        {"Check Orthographic", 135, 2, {245, 154, 257, 166}, {609, 611, 610, 612, 609}},
        {"Orthographic", 145, 11, {260, 150, 400, 170}, {}},
        {"Aspect Ratio", 145, 11, {220, 190, 400, 210}, {}},
        {"Aspect Defines ComboBox", 158, 1, {320, 190, 400, 200}, {}},
        {"Aspect Ratio Line", 150, 0, {225, 210, 226, 270}, {}},
        {"X :", 156, 11, {240, 210, 265, 230}, {}},
        {"X Aspect EditBox", 131, 5, {300, 213, 370, 226}, {}},
        {"Y :", 156, 11, {240, 230, 265, 250}, {}},
        {"Y Aspect EditBox", 132, 5, {300, 233, 370, 246}, {}},
        {"Ratio :", 156, 11, {240, 250, 295, 270}, {}},
        {"Ratio EditBox", 159, 5, {300, 253, 370, 266}, {}},
        {"Perspective", 157, 11, {420, 110, 500, 130}, {}},
        {"Focal Defines ComboBox", 142, 1, {540, 110, 600, 120}, {}},
        {"Perspective Line", 150, 0, {425, 130, 426, 210}, {}},
        {"Field of view", 145, 11, {440, 130, 560, 150}, {}},
        {"Field of view EditBox", 128, 5, {545, 133, 595, 146}, {}},
        {"Field of view Slider", 136, 8, {445, 150, 570, 170}, {}},
        {"Focal length", 145, 11, {440, 170, 560, 190}, {}},
        {"Focal length EditBox", 140, 5, {545, 173, 595, 186}, {}},
        {"Focal length Slider", 144, 8, {445, 190, 570, 210}, {}},
        {"Orthographic Parameter Box", 150, 0, {420, 230, 600, 290}, {}},
        {"Orthographic Parameter", 145, 11, {420, 230, 600, 250}, {}},
        {"Orthographic Parameter Line", 150, 0, {425, 250, 426, 290}, {}},
        {"Ortho zoom", 145, 11, {440, 250, 560, 270}, {}},
        {"Ortho zoom EditBox", 133, 5, {545, 253, 595, 266}, {}},
        {"Ortho zoom Slider", 139, 8, {445, 270, 570, 290}, {}},
        {"Clipping", 145, 11, {620, 110, 700, 130}, {}},
        {"Clipping Line", 150, 0, {625, 130, 626, 210}, {}},
        {"Near clip", 145, 11, {640, 130, 760, 150}, {}},
        {"Near clip EditBox", 129, 5, {745, 133, 795, 146}, {}},
        {"Near clip Slider", 137, 8, {645, 150, 770, 170}, {}},
        {"Far clip", 145, 11, {640, 170, 760, 190}, {}},
        {"Far clip EditBox", 130, 5, {745, 173, 795, 186}, {}},
        {"Far clip Slider", 138, 8, {645, 190, 770, 210}, {}},
    };
    ExpectLaidOut(page, items);
}

}  // namespace
