// The 3D layout as a user drives it over the opened sample: the camera tools
// by drags in the view, new objects from the creation buttons, selection by
// a click and by a box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "setups/curve/CurveSetup.h"
#include "uikit/UIKList.h"
#include "uikit/UIKSimpleControls.h"
#include "SampleScene.h"
#include "scenario_fixture.h"
#include "uikit/UIKWindow.h"
#include "win/winmodal.h"

namespace {

using scenario::Picture;
using scenario::Program;

using namespace scenario;

class Layout : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        OpenThroughDialog(Sample());
        ASSERT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
        ASSERT_NE(LayoutView(), nullptr);
        render = LayoutView()->GetRenderWindow()->GetWnd()->GetSafeHwnd();
        RECT r;
        ::GetClientRect(render, &r);
        centre = POINT{r.right / 2, r.bottom / 2};
        Passes(1);
    }
    void TearDown() override {
        WinSetModalScript({});
        Program::TearDown();
    }
    // A tool key, released in the render window.
    void Key(UINT key) {
        ::SetFocus(render);
        ::SendMessage(render, WM_KEYDOWN, key, 0);
        ::SendMessage(render, WM_KEYUP, key, 0);
        Passes(1);
    }
    // The pointer to a client point of the view's render window.
    void MoveTo(POINT p) {
        POINT screen = p;
        ::ClientToScreen(render, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessage(render, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        Passes(1);
    }
    // A left drag in the render window, in steps, the frame loop running.
    void Drag(POINT from, POINT to) {
        constexpr int kSteps = 8;
        MoveTo(from);
        ::SendMessage(render, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        Passes(2);
        for (int i = 1; i <= kSteps; ++i)
            MoveTo(POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
        ::SendMessage(render, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        Passes(2);
    }
    // The dialogs a creation button asks answered with OK.
    static void AnswerDialogsWithOk() {
        WinSetModalScript([](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog) return FALSE;
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return TRUE;
        });
    }
    POINT Offset(int dx, int dy) const { return POINT{centre.x + dx, centre.y + dy}; }

    HWND render = nullptr;
    POINT centre{};
};

// Orbit by its key O (its button is a menu of two orbits), Dolly and Pan by
// their buttons.
TEST_F(Layout, OrbitDollyAndPanEachChangeTheView) {
    constexpr int kDragPixels = 150;
    Picture last = Draw();
    const std::pair<std::function<void()>, const char*> tools[] = {{[&] { Key('O'); }, "orbit"},
                                                                   {[&] { ClickLayoutButton(kDollyButton); }, "dolly"},
                                                                   {[&] { ClickLayoutButton(kPanButton); }, "pan"}};
    for (const auto& [choose, name] : tools) {
        SCOPED_TRACE(name);
        choose();
        Drag(centre, Offset(kDragPixels, kDragPixels / 2));
        const Picture moved = Draw();
        EXPECT_GT(moved.CountDifferent(last), scenario::kMovedPixels);
        last = moved;
    }
}

// The first of each kind is numbered 0; a target camera and a target light
// are of the camera's and the light's families.
TEST_F(Layout, TheCreationButtonsMakeACameraALightAndACurve) {
    AnswerDialogsWithOk();
    struct Case {
        UINT button;
        const char* name;
        QZ_CLASSID family;
    };
    const Case cases[] = {{kCreateCameraButton, "Camera0000", QZCID_CAMERA},
                          {kCreateLightButton, "Light0000", QZCID_LIGHT},
                          {kCreateCurveButton, "Curve0000", QZCID_CURVE}};
    for (const Case& c : cases) {
        ClickLayoutButton(c.button);
        Passes(3);
        QzObject* made = QzGetObjectByName(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(QzIsChildClassOf(made, c.family)) << c.name;
    }
}

// A new curve opened in its setup from the level view; "View Plane" chosen
// as the setup's referential, then Add Points and two clicks in the view:
// the points lie on the plane facing the view's camera at the layout's
// camera-plane distance, not on the grid.
TEST_F(Layout, ACurvesPointsAddedOnTheViewPlaneLieOnIt) {
    AnswerDialogsWithOk();
    ClickLayoutButton(kCreateCurveButton);
    Passes(3);
    WinSetModalScript({});
    auto* curve = dynamic_cast<QzCurve*>(QzGetObjectByName("Curve0000"));
    ASSERT_NE(curve, nullptr);
    ClickLevelRow(curve, true);
    WinPumpMessages();
    CurveSetupView* setup = nullptr;
    CUIKList list;
    theCUIKApp.GetEditors(&list, kUIKSetupEditorClass);
    for (list.Rewind(); !list.IsAtEnd(); list.Next())
        if (auto* editor = static_cast<CUIKEditor*>(list.GetCurrent()); editor && editor->GetViewCount() > 0)
            if (auto* view = dynamic_cast<CurveSetupView*>(editor->GetView(0))) setup = view;
    list.RemoveAll();
    ASSERT_NE(setup, nullptr) << "the double click opens the curve's setup";
    CUIKWindow* page = setup->GetPageWindow();
    ASSERT_NE(page, nullptr);
    HWND pageWnd = page->GetWnd()->GetSafeHwnd();
    constexpr UINT kAddPointsButton = 128;
    constexpr UINT kReferentialCombo = 178;
    auto* referential = dynamic_cast<CUIKComboBox*>(page->GetControl(kReferentialCombo));
    ASSERT_NE(referential, nullptr);
    ASSERT_GE(referential->SelectString("View Plane"), 0);
    ::SendMessage(pageWnd, WM_COMMAND, MAKEWPARAM(kReferentialCombo, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(ControlWnd(page, kReferentialCombo)));
    ::SendMessage(pageWnd, WM_COMMAND, kAddPointsButton, 0);
    Passes(1);

    constexpr int kApart = 60;
    for (POINT p : {Offset(-kApart, -kApart / 2), Offset(kApart, kApart / 2)}) {
        MoveTo(p);
        ::SendMessage(render, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        Passes(1);
        ::SendMessage(render, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        Passes(2);
    }
    ASSERT_EQ(curve->GetControlPointCount(), 2);
    auto* camera = dynamic_cast<QzCamera*>(QzGetObject(LayoutView()->GetCameraId()));
    ASSERT_NE(camera, nullptr);
    // The plane is a thin slab: a point lands on its face towards the camera.
    constexpr float kSlab = 0.05f;
    float heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        WyVector world, seen;
        curve->GetControlPoint(i)->GetPosition(&world);
        camera->InverseTransform(&seen, &world);
        EXPECT_NEAR(seen.z, layout->m_settings.cameraPlaneDistance, kSlab) << "point " << i;
        heights[i] = world.y;
    }
    EXPECT_GT(std::fabs(heights[0] - heights[1]), 1e-2) << "off the grid's plane";
}

// The turning cube's orange, its grid lines left out.
bool IsCubeOrange(std::uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 160 && g > 50 && g < 140 && b < 60;
}

// The bounds of the cube's orange pixels in the picture; empty without.
RECT CubeBounds(const Picture& p) {
    RECT r{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (IsCubeOrange(
                    p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)])) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

// A click on the cube with the Select tool selects it alone; a click on
// empty ground then clears the selection; a box drawn round the cube selects
// it again.
TEST_F(Layout, AClickAndABoxSelectTheCube) {
    QzObject* cube = QzGetObjectByName(sample::kTurningEntity);
    ASSERT_NE(cube, nullptr);
    const RECT bounds = CubeBounds(Draw());
    ASSERT_LT(bounds.left, bounds.right) << "the cube is in view";
    const POINT onCube{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ClickLayoutButton(kLayoutSelectButton);
    auto click = [&](POINT p) {
        MoveTo(p);
        ::SendMessage(render, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        Passes(1);
        ::SendMessage(render, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        Passes(2);
    };
    click(onCube);
    ASSERT_EQ(layout->m_selection->GetCount(), 1);
    EXPECT_EQ(layout->m_selection->Seek(0), cube);

    constexpr int kAside = 8;
    click(POINT{kAside, kAside});
    EXPECT_EQ(layout->m_selection->GetCount(), 0) << "a click on nothing";

    constexpr int kMargin = 6;
    Drag(POINT{bounds.left - kMargin, bounds.top - kMargin}, POINT{bounds.right + kMargin, bounds.bottom + kMargin});
    bool selected = false;
    for (int i = 0; i < layout->m_selection->GetCount(); ++i) selected |= layout->m_selection->Seek(i) == cube;
    EXPECT_TRUE(selected) << "the box round the cube";
}

}  // namespace
