// The progress window: opened over the main frame, its text, and the bar
// that moves only past the granularity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ProgressDialog.h"
#include "dialogs_fixture.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using apptest::DialogTest;

namespace {

// The steps after which the bar moved, and where it stood.
struct Moves {
    std::vector<int> at;
    int last = 0;
};

Moves StepThrough(ProgressDialog& p, int steps) {
    Moves m;
    int shown = p.GetBar().GetPos();
    for (int i = 1; i <= steps; ++i) {
        p.StepIt();
        if (p.GetBar().GetPos() != shown) {
            shown = p.GetBar().GetPos();
            m.at.push_back(i);
        }
    }
    m.last = shown;
    return m;
}

}  // namespace

TEST_F(DialogTest, ProgressOpensCentredOverTheMainFrameWithItsText) {
    ProgressDialog p(&top);
    EXPECT_NE(p.Open(), 0);
    EXPECT_TRUE(p.IsWindowVisible());
    EXPECT_EQ(::GetWindow(p.GetSafeHwnd(), GW_OWNER), top.GetSafeHwnd());
    CRect r, frame;
    p.GetWindowRect(&r);
    top.GetWindowRect(&frame);
    EXPECT_NEAR(r.CenterPoint().x, frame.CenterPoint().x, 1);
    EXPECT_NEAR(r.CenterPoint().y, frame.CenterPoint().y, 1);
    // The bar stays hidden until a range is given.
    EXPECT_FALSE(p.GetBar().IsWindowVisible());
    p.SetText("Loading level.qcp");
    char text[64] = {};
    ::GetDlgItemText(p.GetSafeHwnd(), IDC_PROGRESS_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "Loading level.qcp");
    p.SetRange(0, 1000);
    EXPECT_TRUE(p.GetBar().IsWindowVisible());
    int lo = -1, hi = -1;
    p.GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1000);
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(p.GetSafeHwnd(), "authoring/app/tests/pictures/progress-loading.png");
    p.Close();
    EXPECT_FALSE(::IsWindow(p.GetSafeHwnd()));
}

TEST_F(DialogTest, TheBarMovesOnlyPastTheGranularity) {
    ProgressDialog p(&top);
    ASSERT_NE(p.Open(), 0);
    p.SetRange(0, 1000);
    EXPECT_EQ(p.GetGranularity(), 20);
    p.SetStep(1);
    Moves m = StepThrough(p, 1000);
    // Every 21 steps, then at 999 and 1000.
    std::vector<int> expected;
    for (int i = 21; i < 999; i += 21) expected.push_back(i);
    expected.push_back(999);
    expected.push_back(1000);
    EXPECT_EQ(m.at, expected);
    EXPECT_EQ(m.last, 1000);
    EXPECT_EQ(p.GetKeptPosition(), 1000);

    // Narrower than the divisor, the granularity is 0: every step moves it.
    ProgressDialog narrow(&top);
    ASSERT_NE(narrow.Open(), 0);
    narrow.SetRange(0, 40);
    narrow.SetStep(1);
    EXPECT_EQ(narrow.GetGranularity(), 0);
    EXPECT_EQ(StepThrough(narrow, 5).at, (std::vector<int>{1, 2, 3, 4, 5}));

    // A smaller divisor recomputes the granularity of the range.
    p.SetRange(0, 1000);
    p.SetGranularityDivisor(10);
    EXPECT_EQ(p.GetGranularity(), 100);
    p.SetGranularityDivisor(0);
    EXPECT_EQ(p.GetGranularity(), 100);

    // A divisor of 0 divides nothing: a range given after it moves the bar at every step.
    ProgressDialog zero(&top);
    ASSERT_NE(zero.Open(), 0);
    zero.SetGranularityDivisor(0);
    zero.SetRange(0, 1000);
    zero.SetStep(1);
    EXPECT_EQ(zero.GetGranularity(), 0);
    EXPECT_EQ(StepThrough(zero, 3).at, (std::vector<int>{1, 2, 3}));
}

TEST_F(DialogTest, SetPosKeepsOnlyPositionsPastTheGranularity) {
    ProgressDialog p(&top);
    ASSERT_NE(p.Open(), 0);
    p.SetRange(100, 600);         // granularity 10
    EXPECT_EQ(p.SetStep(5), 10);  // the bar's own step before
    struct Case {
        int pos, kept, bar;
    };
    const Case cases[] = {{105, 100, 100}, {110, 100, 100}, {111, 111, 111}, {115, 111, 111}, {300, 300, 300}};
    for (const Case& c : cases) {
        EXPECT_EQ(p.SetPos(c.pos), c.kept) << c.pos;
        EXPECT_EQ(p.GetBar().GetPos(), c.bar) << c.pos;
    }
    p.GetBar().SetPos(250);
    EXPECT_EQ(p.SyncPos(), 250);
    EXPECT_EQ(p.GetKeptPosition(), 250);
}

TEST(ProgressWithoutWindow, CallsOnAWindowThatCouldNotBeMadeShowNothing) {
    ProgressDialog p(nullptr);  // never opened
    p.SetText("nothing");
    p.SetRange(0, 100);
    p.StepIt();
    EXPECT_EQ(p.SetPos(50), 50);
    int lo = -1, hi = -1;
    p.GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    p.Close();
    EXPECT_EQ(p.GetSafeHwnd(), nullptr);
}
