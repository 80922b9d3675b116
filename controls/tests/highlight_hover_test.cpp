// ZelkHighlightButton's hover flag with its polling timer ticked by the
// test, its pushed flag, and ZelkRadioButton's colours.
#include "controls/ZelkHighlightButton.h"
#include "ctl_helpers.h"
#include "sys/crtrand.h"

namespace {

// Counts the owner-drawn paints, where a host would draw the looks.
struct DrawnButton : ZelkHighlightButton {
    int draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
};

struct HoverFixture : ::testing::Test {
    ctl::Host host;
    DrawnButton button;
    void SetUp() override {
        ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(40, 40, 100, 70), &host, 12));
        ctl::MoveTo(host.m_hWnd, 5, 5);
    }
    std::vector<WinTimerInfo> Timers() { return WinWindowTimers(button.m_hWnd); }
    void Tick() {
        auto timers = Timers();
        ASSERT_EQ(timers.size(), 1u);
        button.SendMessage(WM_TIMER, timers[0].id, 0);
    }
};

}  // namespace

TEST_F(HoverFixture, HighlightedOnHoverAndClearedAtTheFirstTickOutside) {
    EXPECT_EQ(button.GetHighlight(), 0);
    EXPECT_TRUE(Timers().empty());
    ctl::MoveTo(button.m_hWnd, 10, 10);
    EXPECT_EQ(button.GetHighlight(), 2);
    auto timers = Timers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].elapse, 10u);
    // Ticks while the mouse stays change nothing; more hit tests start no second timer.
    Tick();
    EXPECT_EQ(button.GetHighlight(), 2);
    EXPECT_EQ(Timers().size(), 1u);
    ctl::MoveTo(button.m_hWnd, 20, 12);
    EXPECT_EQ(button.GetHighlight(), 2);
    EXPECT_EQ(Timers().size(), 1u);
    // Gone: still lit until the next tick looks.
    ctl::MoveTo(host.m_hWnd, 5, 5);
    EXPECT_EQ(button.GetHighlight(), 2);
    Tick();
    EXPECT_EQ(button.GetHighlight(), 0);
    EXPECT_TRUE(Timers().empty());
    // And back again.
    ctl::MoveTo(button.m_hWnd, 10, 10);
    EXPECT_EQ(button.GetHighlight(), 2);
    EXPECT_EQ(Timers().size(), 1u);
}

TEST_F(HoverFixture, PushedIsABit) {
    struct Case {
        int set, read;
    } cases[] = {{5, 1}, {1, 1}, {0, 0}, {-3, 1}, {0, 0}};
    for (const Case& c : cases) {
        button.SetPushed(c.set);
        EXPECT_EQ(button.GetPushed(), c.read) << c.set;
    }
    button.SetPushed(1);
    ctl::MoveTo(button.m_hWnd, 10, 10);
    EXPECT_EQ(button.GetPushed(), 1);
    EXPECT_EQ(button.GetHighlight(), 2);
}

// Every change of a look is painted: the pushed flag set by the host, the
// highlight lit by the mouse coming and cleared at the tick it is gone.
TEST_F(HoverFixture, EachChangeOfLookRepaints) {
    ctl::Paint(host.m_hWnd);
    int seen = button.draws;
    auto repainted = [&] {
        ctl::PaintPending(host.m_hWnd);
        const bool drawn = button.draws > seen;
        seen = button.draws;
        return drawn;
    };
    button.SetPushed(1);
    EXPECT_TRUE(repainted()) << "pushed";
    ctl::MoveTo(button.m_hWnd, 10, 10);
    EXPECT_TRUE(repainted()) << "lit";
    ctl::MoveTo(host.m_hWnd, 5, 5);
    Tick();
    EXPECT_EQ(button.GetHighlight(), 0);
    EXPECT_TRUE(repainted()) << "cleared";
    button.SetPushed(0);
    EXPECT_TRUE(repainted()) << "released";
}

TEST_F(HoverFixture, DestroyingStopsThePolling) {
    ctl::MoveTo(button.m_hWnd, 10, 10);
    HWND h = button.m_hWnd;
    ASSERT_EQ(WinWindowTimers(h).size(), 1u);
    button.DestroyWindow();
    EXPECT_TRUE(WinWindowTimers(h).empty());
    // Made again, the same button polls again from the first hover.
    ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(40, 40, 100, 70), &host, 12));
    ctl::MoveTo(button.m_hWnd, 10, 10);
    EXPECT_EQ(button.GetHighlight(), 2);
    ctl::MoveTo(host.m_hWnd, 5, 5);
    Tick();
    EXPECT_EQ(button.GetHighlight(), 0);
}

// The polling timer's number is drawn at random: a draw of 0 still gives a
// timer that clears the highlight.
TEST_F(HoverFixture, ATimerDrawnAsZeroStillClearsTheHighlight) {
    unsigned seed = 0;
    for (;; ++seed) {
        crt_srand(seed);
        if (crt_rand() == 0) break;
    }
    crt_srand(seed);
    ctl::MoveTo(button.m_hWnd, 10, 10);
    EXPECT_EQ(button.GetHighlight(), 2);
    ctl::MoveTo(host.m_hWnd, 5, 5);
    Tick();
    EXPECT_EQ(button.GetHighlight(), 0);
}

TEST(ZelkRadioButton, ColouredFromTheControl) {
    ctl::Host host;
    ZelkRadioButton radio;
    ASSERT_TRUE(radio.Create("Choice", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 10, 150, 30), &host, 3));
    radio.SetTextColor(RGB(0xFF, 0, 0));
    radio.SetBackColor(RGB(0, 0x40, 0));
    CBrush brush(RGB(0, 0x40, 0));
    radio.SetControlBrush(&brush);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    LRESULT answer =
        host.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(radio.m_hWnd));
    EXPECT_EQ(answer, reinterpret_cast<LRESULT>(brush.GetSafeHandle()));
    EXPECT_EQ(dc.GetTextColor(), RGB(0xFF, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), RGB(0, 0x40, 0));
    ctl::Paint(host.m_hWnd);
    ctl::Shot shot(radio.m_hWnd);
    EXPECT_EQ(shot.At(135, 2), RGB(0, 0x40, 0));
    int red = 0;
    for (int x = 15; x < 135; ++x)
        for (int y = 0; y < 20; ++y) {
            COLORREF c = shot.At(x, y);
            red += GetRValue(c) > 0xC0 && GetGValue(c) < 0x50;  // smoothed edges included
        }
    EXPECT_GT(red, 10);  // the label
    EXPECT_LOOKS(radio.m_hWnd, "radio-button-coloured");
    // Without a brush the request goes on to the parent.
    radio.SetControlBrush(nullptr);
    EXPECT_NE(
        host.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(radio.m_hWnd)),
        reinterpret_cast<LRESULT>(brush.GetSafeHandle()));
}
