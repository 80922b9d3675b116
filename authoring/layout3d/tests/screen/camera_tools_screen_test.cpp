// The camera tools of the 3D layout in the real program on a 1600 x 1000
// screen of its own: the tool buttons and keys are used with real X input
// and what they do is read from the pixels the server shows (the action
// pane of the status bar, the 3D view, the panel's camera list).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zelktest/ScreenTest.h"

namespace {

using namespace screentest;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
// Where the layout's panel starts on that screen: the 3D Layout frame's
// client area, below the menu bar and the frame's tab.
constexpr int kPanelLeft = 0;
constexpr int kPanelTop = 36;
// The action pane of the status bar: 150 pixels wide, 710 pixels from the
// screen's right edge, in the bar's last rows.
const ScreenRect kActionPane{kScreenWidth - 860, kScreenHeight - 24, 150, 20};
// Well inside the 3D view's render area.
const ScreenRect kView{100, 80, 550, 300};

// A button of the panel by its rectangle in the panel (left, top, right,
// bottom, as the panel places it); its centre on the screen.
struct PanelButton {
    int left, top, right, bottom;
    int X() const { return kPanelLeft + (left + right) / 2; }
    int Y() const { return kPanelTop + (top + bottom) / 2; }
};
constexpr PanelButton kDolly{9, 244, 30, 265};
constexpr PanelButton kPan{31, 265, 52, 286};
// The field of the panel's camera list (the box starts at (345, 2) and its
// edit field three pixels in), short of the drop-down arrow.
const ScreenRect kCameraField{kPanelLeft + 348, kPanelTop + 5, 110, 13};
// The play button at the status bar's right end.
constexpr int kPlayX = kScreenWidth - 59, kPlayY = kScreenHeight - 12;
// The contrast readable text keeps at least against its background.
constexpr double kReadableContrast = 4.5;

// What a field shows: its background (the commonest colour), how many
// pixels differ from it and the best contrast among them.
struct FieldLook {
    std::uint32_t background = 0;
    int ink = 0;
    double contrast = 1.0;
};

FieldLook Look(const ScreenImage& image) {
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t p : image.pixels) ++counts[p & 0xFFFFFF];
    FieldLook look;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            look.background = colour;
        }
    for (const auto& [colour, n] : counts) {
        if (colour == look.background) continue;
        look.ink += n;
        look.contrast = std::max(look.contrast, zelktest::ContrastRatio(colour, look.background));
    }
    return look;
}

// Whether a field shows a text that can be read: enough pixels unlike its
// background, some of them in a readable contrast.
bool ShowsReadableText(const ScreenImage& field) {
    constexpr int kTextPixels = 30;
    const FieldLook look = Look(field);
    return look.ink >= kTextPixels && look.contrast >= kReadableContrast;
}

class CameraToolsOnScreen : public ::testing::Test {
protected:
    // The composition opened at start; none by default.
    virtual std::vector<std::string> Arguments() const { return {}; }
    void SetUp() override {
        ScreenOptions o;
        o.width = kScreenWidth;
        o.height = kScreenHeight;
        o.args = Arguments();
        session_ = std::make_unique<ScreenSession>(o);
        ASSERT_TRUE(session_->ServerUp()) << session_->Error();
        ScreenWindow frame;
        ASSERT_TRUE(session_->WaitForProgramFrame(&frame)) << session_->Error() << "\n" << session_->Output();
        session_->WaitForQuiet(frame.rect);
    }
    ScreenSession& S() { return *session_; }
    ScreenImage Pane() const { return session_->Grab(kActionPane); }
    ScreenImage View() const { return session_->Grab(kView); }
    static bool Same(const ScreenImage& a, const ScreenImage& b) {
        return a.CountDifferent(b, ScreenRect{0, 0, a.width, a.height}) == 0;
    }
    // Waits until the action pane shows something else than `before`.
    bool PaneChangesFrom(const ScreenImage& before) {
        return ScreenSession::WaitUntil([&] { return !Same(Pane(), before); }, 10s);
    }
    void Click(const PanelButton& b) { session_->Click(b.X(), b.Y()); }
    // A short left drag in the view, in small steps that the program sees
    // one by one: the camera tools move on every pass while the button is
    // down, so the camera stays near the grid.
    void DragInView(int dx, int dy) {
        const int x = kView.CenterX(), y = kView.CenterY();
        S().MoveTo(x, y);
        S().Press(1);
        for (int i = 1; i <= 5; ++i) {
            S().Sync();
            std::this_thread::sleep_for(30ms);
            S().MoveTo(x + dx * i / 5, y + dy * i / 5);
        }
        S().Sync();
        std::this_thread::sleep_for(30ms);
        S().Release(1);
    }

    std::unique_ptr<ScreenSession> session_;
};

// Dolly on, a drag, Dolly off; then Pan on and a drag; then Dolly's button
// and the Orbit key: every step shows in the status bar and the view.
TEST_F(CameraToolsOnScreen, ToolsKeepWorkingAfterTogglingAndTheKeysAfterAButton) {
    const ScreenImage noAction = Pane();

    Click(kDolly);
    ASSERT_TRUE(PaneChangesFrom(noAction)) << "Dolly chosen";
    ScreenImage view = View();
    DragInView(0, -10);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !Same(View(), view); }, 10s)) << "the dolly moved the camera";
    S().SaveFrame("camera-tools-dolly");

    Click(kDolly);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return Same(Pane(), noAction); }, 10s)) << "Dolly switched off";

    Click(kPan);
    ASSERT_TRUE(PaneChangesFrom(noAction)) << "Pan chosen after Dolly was switched off";
    view = View();
    DragInView(20, 0);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !Same(View(), view); }, 10s)) << "the pan moved the camera";
    S().SaveFrame("camera-tools-pan");
    EXPECT_FALSE(Same(Pane(), noAction));

    // The keys still reach the view after a click on a tool button.
    const ScreenImage pan = Pane();
    Click(kDolly);
    ASSERT_TRUE(PaneChangesFrom(pan)) << "Dolly chosen again";
    const ScreenImage dolly = Pane();
    S().MoveTo(kView.CenterX(), kView.CenterY());
    S().Key("o");
    // Dolly goes off before Orbit comes on: the panel may show no tool for
    // a moment between the two.
    EXPECT_TRUE(ScreenSession::WaitUntil(
        [&] {
            const ScreenImage now = Pane();
            return !Same(now, dolly) && !Same(now, noAction);
        },
        10s))
        << "the Orbit key chose Orbit";
    S().SaveFrame("camera-tools-orbit-key");
    EXPECT_TRUE(S().Alive());
}

// The sample opened: its cameras fill the panel's camera list.
class CameraListOnScreen : public CameraToolsOnScreen {
protected:
    std::vector<std::string> Arguments() const override { return {"sample.qcp"}; }
    ScreenImage Field() {
        S().WaitForQuiet(kCameraField, 1500ms, 30s);
        return S().Grab(kCameraField);
    }
    static std::string Describe(const ScreenImage& field) {
        const FieldLook look = Look(field);
        return "background " + std::to_string(look.background) + ", " + std::to_string(look.ink) +
               " other pixels, best contrast " + std::to_string(look.contrast);
    }
};

// The camera list shows its chosen camera's name, readable, without being
// opened: at start and after the scene was played and stopped (the list is
// refilled then).
TEST_F(CameraListOnScreen, ShowsTheChosenCameraAtStartAndAfterPlayAndStop) {
    S().MoveTo(kView.CenterX(), kView.CenterY());
    const ScreenImage atStart = Field();
    S().SaveFrame("camera-list-at-start");
    EXPECT_TRUE(ShowsReadableText(atStart)) << Describe(atStart);

    const ScreenImage view = View();
    S().Click(kPlayX, kPlayY);
    EXPECT_TRUE(ScreenSession::WaitUntil([&] { return !Same(View(), view); }, 20s)) << "the scene plays";
    S().Click(kPlayX, kPlayY);
    S().WaitForQuiet(kView, 1500ms, 30s);
    const ScreenImage stopped = Field();
    S().SaveFrame("camera-list-after-stop");
    EXPECT_TRUE(ShowsReadableText(stopped)) << Describe(stopped);
    EXPECT_TRUE(S().Alive());
}

}  // namespace
