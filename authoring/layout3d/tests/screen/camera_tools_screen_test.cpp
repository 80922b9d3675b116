// The camera tools of the 3D layout in the real program on a 1600 x 1000
// screen of its own: the tool buttons and keys are used with real X input
// and what they do is read from the pixels the server shows (the action
// pane of the status bar, the 3D view).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "zelktest/ScreenSession.h"

namespace {

using zelktest::ScreenImage;
using zelktest::ScreenOptions;
using zelktest::ScreenRect;
using zelktest::ScreenSession;
using zelktest::ScreenWindow;
using namespace std::chrono_literals;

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

class CameraToolsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenOptions o;
        o.width = kScreenWidth;
        o.height = kScreenHeight;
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
    EXPECT_TRUE(PaneChangesFrom(dolly)) << "the Orbit key chose Orbit";
    EXPECT_FALSE(Same(Pane(), noAction));
    S().SaveFrame("camera-tools-orbit-key");
    EXPECT_TRUE(S().Alive());
}

}  // namespace
