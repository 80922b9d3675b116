// ZelkFunctionDrawer: where the curve and the markers fall, how often the
// function is asked, and ranges or values that cannot be plotted.
#include <cmath>
#include <limits>

#include "controls/ZelkFunctionDrawer.h"
#include "ctl_helpers.h"

using ctl::kGreen;
using ctl::kRed;

namespace {

// The frame and the curve share this colour, so searches for the curve keep to rows 1 to 99 and
// leave out columns 0 and 100.
constexpr COLORREF kPlotInk = RGB(0, 0, 0);
constexpr COLORREF kPlotBack = RGB(0x80, 0x80, 0x80);

struct Calls {
    std::vector<float> xs;
};

// Casts the data pointer without a check, so whoever sets this function must pass a Calls that is
// still alive at the next paint. The other functions ignore the pointer and can go with nullptr.
float Identity(float x, void* data) {
    static_cast<Calls*>(data)->xs.push_back(x);
    return x;
}
float Half(float, void*) { return 0.5f; }
float High(float, void*) { return 0.9f; }
float NotANumber(float, void*) { return std::numeric_limits<float>::quiet_NaN(); }
float Infinite(float, void*) { return std::numeric_limits<float>::infinity(); }
// Column 50 asks at 50/101, about 0.495, and gets 0.5; column 51 asks at about 0.505 and gets
// -1000. The drop therefore falls between these two columns.
float HalfThenFarBelow(float x, void*) { return x < 0.5f ? 0.5f : -1000.0f; }

// The drawer is 101 x 101, so its frame takes rows and columns 0 and 100.
struct DrawerFixture : ::testing::Test {
    ctl::Host host;
    ZelkFunctionDrawer drawer;
    void SetUp() override { ASSERT_TRUE(drawer.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 121, 121), &host, 3)); }
    // Forces a full repaint and then copies the pixels. Range, colour and marker changes do not
    // repaint by themselves, so tests that make them read the result through this.
    ctl::Shot Show() {
        drawer.Invalidate();
        ctl::Paint(host.m_hWnd);
        return ctl::Shot(drawer.m_hWnd);
    }
    // Pixels of the inside (the frame left out) that are not the back colour.
    int InkInside(const ctl::Shot& s) {
        int n = 0;
        for (int y = 1; y < 100; ++y)
            for (int x = 1; x < 100; ++x) n += s.At(x, y) != kPlotBack;
        return n;
    }
};

}  // namespace

TEST_F(DrawerFixture, IdentityRisesFromTheBottomLeft) {
    Calls calls;
    drawer.SetFunction(Identity, &calls);
    EXPECT_EQ(drawer.GetFunction(), &Identity);
    EXPECT_EQ(drawer.GetFunctionData(), &calls);
    ctl::Shot s = Show();
    EXPECT_LOOKS(drawer.m_hWnd, "function-drawer-identity");
    // 101 x 101 on 0..1: the row of v is 100 - trunc(100 v).
    struct Case {
        int column, row;
    } cases[] = {{0, 100}, {2, 99}, {50, 51}, {75, 26}, {99, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.At(c.column, c.row), kPlotInk) << "column " << c.column;
        // In column 0 the frame fills every row with the same ink, so a search for the curve's
        // single row would fail there.
        if (c.column > 0) {
            EXPECT_EQ(s.RowsOf(c.column, 1, 100, kPlotInk), std::vector<int>{c.row}) << "column " << c.column;
        }
    }
    // Asked once per column, from xMin up in steps of the range over the width, never at xMax.
    ASSERT_EQ(calls.xs.size(), 101u);
    EXPECT_EQ(calls.xs.front(), 0.0f);
    for (size_t i = 0; i < calls.xs.size(); ++i) EXPECT_FLOAT_EQ(calls.xs[i], static_cast<float>(i) / 101.0f);
    EXPECT_LT(calls.xs.back(), 1.0f);
}

TEST_F(DrawerFixture, AMarkerSharesTheRowOfTheSameValue) {
    drawer.SetFunction(Half, nullptr);
    ctl::Shot curve = Show();
    for (int x : {1, 30, 98}) EXPECT_EQ(curve.RowsOf(x, 1, 100, kPlotInk), std::vector<int>{50}) << x;

    // Moves the curve up to row 11, so that it does not lie on the row where the marker is
    // expected.
    drawer.SetFunction(High, nullptr);
    drawer.ShowHorizontalBar(1);
    drawer.SetHorizontalBarPosition(0.5f);
    drawer.SetHorizontalBarColor(kRed);
    ctl::Shot marker = Show();
    EXPECT_LOOKS(drawer.m_hWnd, "function-drawer-horizontal-marker");
    // Rows 0 and 100 and columns 0 and 100 are searched too: the marker runs across the frame,
    // from edge to edge.
    for (int x : {0, 30, 100}) EXPECT_EQ(marker.RowsOf(x, 0, 101, kRed), std::vector<int>{50}) << x;
    EXPECT_EQ(marker.RowsOf(30, 1, 100, kPlotInk), std::vector<int>{11});  // 0.9f is a little under 0.9

    // Zero hides it again.
    drawer.ShowHorizontalBar(0);
    EXPECT_TRUE(Show().RowsOf(30, 0, 101, kRed).empty());
}

TEST_F(DrawerFixture, TheVerticalMarkerStandsAtItsFractionOfTheWidth) {
    drawer.SetFunction(Half, nullptr);
    drawer.ShowVerticalBar(1);
    drawer.SetVerticalBarColor(kGreen);
    // The position is a value of x, not a fraction: on -2..2 the value 1.0 is 3/4 of the way, and
    // trunc(0.75 x 101) = 75. On 0..1, 0.25 gives trunc(25.25) = 25. A column of -1 stands for no
    // marker at all.
    struct Case {
        float xMin, xMax, position;
        int column;
    } cases[] = {{0, 1, 0.25f, 25}, {0, 1, 0.5f, 50}, {-2, 2, 1.0f, 75}, {0, 1, 3.0f, -1}, {0, 1, -3.0f, -1}};
    for (const Case& c : cases) {
        drawer.SetRange(c.xMin, c.xMax, 0, 1);
        drawer.SetVerticalBarPosition(c.position);
        ctl::Shot s = Show();
        if (c.position == 0.25f) {
            EXPECT_LOOKS(drawer.m_hWnd, "function-drawer-vertical-marker");
        }
        int found = -1;
        // Row 10 is far from the curve on row 50, so green found there belongs to the marker.
        for (int x = 0; x < 101; ++x)
            if (s.At(x, 10) == kGreen) found = x;
        EXPECT_EQ(found, c.column) << c.position;
        if (c.column >= 0) {
            // 101 rows less one: on row 50 the curve is drawn over the marker, while at rows 0 and
            // 100 the marker covers the frame.
            EXPECT_EQ(s.RowsOf(c.column, 0, 101, kGreen).size(), 100u);  // all but the curve's row
        }
    }
}

TEST_F(DrawerFixture, WithoutAFunctionOnlyBackAndFrame) {
    // Both markers are switched on and placed mid-plot, yet without a function they must stay
    // undrawn as well.
    drawer.ShowHorizontalBar(1);
    drawer.ShowVerticalBar(1);
    drawer.SetHorizontalBarPosition(0.5f);
    drawer.SetVerticalBarPosition(0.5f);
    ctl::Shot s = Show();
    EXPECT_LOOKS(drawer.m_hWnd, "function-drawer-empty");
    EXPECT_EQ(InkInside(s), 0);
    EXPECT_EQ(s.At(0, 50), kPlotInk);
    EXPECT_EQ(s.At(100, 50), kPlotInk);
    EXPECT_EQ(s.At(50, 0), kPlotInk);
    EXPECT_EQ(s.At(50, 100), kPlotInk);
}

TEST_F(DrawerFixture, RangesAndValuesThatCannotBePlotted) {
    Calls calls;
    drawer.ShowHorizontalBar(1);
    drawer.ShowVerticalBar(1);
    // An empty range has no span to divide by, so the function must not even be asked. NaN and
    // infinity turn up only once it has been asked, and then leave no ink.
    struct Case {
        const char* what;
        float xMin, xMax, yMin, yMax;
        ZelkFunction f;
        bool asked;
    } cases[] = {
        {"empty x range", 0.5f, 0.5f, 0, 1, Identity, false}, {"empty y range", 0, 1, 2, 2, Identity, false},
        {"both empty", 0, 0, 0, 0, Identity, false},          {"NaN values", 0, 1, 0, 1, NotANumber, true},
        {"infinite values", 0, 1, 0, 1, Infinite, true},
    };
    for (const Case& c : cases) {
        calls.xs.clear();
        drawer.SetRange(c.xMin, c.xMax, c.yMin, c.yMax);
        // Both markers stay on but lie one unit beyond the range, so that ink inside the frame
        // could come from the curve alone.
        drawer.SetHorizontalBarPosition(c.yMax + 1);  // off the plot
        drawer.SetVerticalBarPosition(c.xMax + 1);
        drawer.SetFunction(c.f, &calls);
        float a, b, y0, y1;
        // The range is handed back as it was set, even an empty one such as 0.5 to 0.5.
        drawer.GetRange(&a, &b, &y0, &y1);
        EXPECT_EQ(a, c.xMin);
        EXPECT_EQ(y1, c.yMax);
        ctl::Shot s = Show();
        EXPECT_EQ(InkInside(s), 0) << c.what;
        // Identity is the one function here that records its calls, so the list also stays empty
        // for the NaN and infinite cases, although those functions are asked.
        EXPECT_EQ(!calls.xs.empty(), c.asked && c.f == Identity) << c.what;
    }
}

// A value far below the range is drawn to just below the plot: the line
// down from row 50 leaves column 50 half-way and ends in column 51.
TEST_F(DrawerFixture, AFallFarBelowTheRangeEndsJustBelowThePlot) {
    drawer.SetFunction(HalfThenFarBelow, nullptr);
    ctl::Shot s = Show();
    EXPECT_EQ(s.At(50, 50), kPlotInk);
    EXPECT_EQ(s.At(50, 99), kPlotBack);
    EXPECT_EQ(s.At(51, 99), kPlotInk);
    // From column 52 on, both ends of each piece of the curve lie below the plot, so nothing is
    // left to see.
    EXPECT_EQ(s.RowsOf(52, 1, 100, kPlotInk), std::vector<int>{});
}

TEST_F(DrawerFixture, OnlySetFunctionRepaints) {
    drawer.SetFunction(Half, nullptr);
    ctl::Paint(host.m_hWnd);
    drawer.SetTextColor(kRed);
    drawer.SetRange(0, 1, 0, 2);
    // Paint would invalidate the whole window and hide the difference. This paints just what the
    // drawer itself marked, which after a new colour and range is nothing.
    ctl::PaintPending(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(drawer.m_hWnd).At(30, 50), kPlotInk);  // the old picture
    drawer.SetFunction(Half, nullptr);
    ctl::PaintPending(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(drawer.m_hWnd).At(30, 75), kRed);  // 0.5 on 0..2: 101 - trunc(25) - 1
}

float Zero(float, void*) { return 0.0f; }

TEST_F(DrawerFixture, RangesOffZeroMapByTheirOwnSpans) {
    // y on -2..1 over 101 rows: m(0) = 101 x 2 / 3 = 67.3, so 0 sits on row 100 - 67.
    drawer.SetRange(0, 1, -2, 1);
    drawer.SetFunction(Zero, nullptr);
    EXPECT_EQ(Show().RowsOf(30, 1, 100, kPlotInk), std::vector<int>{33});
    // x at 0.995 of the way: column trunc(0.995 x 101), the last one.
    drawer.SetRange(0, 1, 0, 1);
    drawer.ShowVerticalBar(1);
    drawer.SetVerticalBarColor(kGreen);
    drawer.SetVerticalBarPosition(0.995f);
    ctl::Shot s = Show();
    // The function is still Zero, whose curve runs along the bottom, so row 10 meets the marker
    // alone.
    EXPECT_EQ(s.At(100, 10), kGreen);
    // The column beside it keeps the back colour, so the marker is one pixel wide on this side.
    EXPECT_EQ(s.At(99, 10), kPlotBack);
}
