// ZelkSplitBar: the drag sequences told to the parent, the clamps at the
// parent's edges, the drag threshold, cursors and sizes.
#include "controls/ZelkSplitBar.h"
#include "ctl_helpers.h"

namespace {

constexpr int kHostX = 50, kHostY = 50;

struct SplitFixture : ::testing::Test {
    ctl::Host host{200, 100, kHostX, kHostY};

    // Presses at `from`, moves through `path` and releases at the last point.
    // The first step of the path is queued before the press is handled, as a
    // real hand moves on while the system tests for a drag; a path that ends
    // inside the drag threshold is released before that test too, else the
    // test would wait for the hand.
    void Drag(POINT from, const std::vector<POINT>& path, bool releaseEarly = false) {
        ctl::MoveTo(host.m_hWnd, from.x, from.y);
        auto inject = [&](POINT at, int button, bool down) {
            POINT q = ctl::ToScreen(host.m_hWnd, at.x, at.y);
            WinInjectMouse(q.x, q.y, button, down);
        };
        inject(from, ctl::kLeft, true);
        for (size_t i = 0; i < path.size(); ++i) {
            inject(path[i], 0, false);
            // Handled one by one: moves waiting together arrive as one.
            if (!releaseEarly) ctl::Pump();
        }
        inject(path.empty() ? from : path.back(), ctl::kLeft, false);
        ctl::Pump();
    }

    static CRect InParent(ZelkSplitBar& bar) {
        CRect r;
        bar.GetWindowRect(&r);
        bar.GetParent()->ScreenToClient(&r);
        return r;
    }
};

}  // namespace

TEST_F(SplitFixture, LiveDragReportsEveryMove) {
    ZelkSplitBar bar(ZelkSplitBar::kVertical | ZelkSplitBar::kLiveDrag);
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 100), &host, 9));
    EXPECT_EQ(InParent(bar), CRect(100, 0, 104, 100));  // the size replaces the width
    Drag({101, 50}, {{110, 50}, {120, 50}, {130, 50}});
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{1, 1, 2, 2, 3, 3}));
    for (const ctl::Note& n : host.notes) {
        EXPECT_EQ(n.wParam, 9u);
        EXPECT_EQ(n.id, 9u);
        EXPECT_EQ(n.from, bar.m_hWnd);
    }
    EXPECT_EQ(InParent(bar), CRect(132, 0, 136, 100));  // x + size / 2
}

TEST_F(SplitFixture, OutlineDragReportsBeginAndEndOnly) {
    ZelkSplitBar bar(ZelkSplitBar::kVertical);
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 100), &host, 9));
    Drag({101, 50}, {{110, 50}, {120, 50}, {60, 50}});
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{1, 1, 3, 3}));
    EXPECT_EQ(InParent(bar), CRect(62, 0, 66, 100));
}

TEST_F(SplitFixture, BarsStopAtTheParentsEdges) {
    struct Case {
        DWORD style;
        POINT to;
        CRect expected;
    } cases[] = {
        {ZelkSplitBar::kVertical | ZelkSplitBar::kLiveDrag, {-40, 50}, CRect(0, 0, 4, 100)},
        {ZelkSplitBar::kVertical | ZelkSplitBar::kLiveDrag, {300, 50}, CRect(197, 0, 201, 100)},  // 200 - 2 - 1
        {ZelkSplitBar::kVertical, {300, 50}, CRect(197, 0, 201, 100)},
        {ZelkSplitBar::kLiveDrag, {20, -40}, CRect(0, 0, 200, 4)},
        {ZelkSplitBar::kLiveDrag, {20, 300}, CRect(0, 98, 200, 102)},  // 100 - 2
    };
    for (const Case& c : cases) {
        ZelkSplitBar bar(c.style);
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(50, 50, 150, 100), &host, 9));
        CRect start = InParent(bar);
        Drag({start.left + 1, start.top + 1}, {{start.left + 20, start.top + 20}, c.to});
        EXPECT_EQ(InParent(bar), c.expected) << "style " << c.style << " to " << c.to.x << "," << c.to.y;
    }
}

TEST_F(SplitFixture, APressInsideTheDragThresholdSendsNothing) {
    ZelkSplitBar bar(ZelkSplitBar::kVertical | ZelkSplitBar::kLiveDrag);
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 100), &host, 9));
    Drag({101, 50}, {{104, 52}}, true);  // within 4 pixels both ways
    EXPECT_TRUE(host.notes.empty());
    EXPECT_EQ(InParent(bar), CRect(100, 0, 104, 100));
    EXPECT_EQ(::GetCapture(), nullptr);
    // A move afterwards with no button down is no drag either.
    ctl::MoveTo(host.m_hWnd, 150, 50);
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(SplitFixture, CursorsFollowTheStyle) {
    struct Case {
        DWORD style;
        int cursor;  // IDC_* number shown after WM_SETCURSOR
    } cases[] = {
        {0, 32512},  // no sizing cursor: the arrow set before stays
        {ZelkSplitBar::kVertical, 32644},
        {ZelkSplitBar::kUpDownCursor, 32645},
        {ZelkSplitBar::kVertical | ZelkSplitBar::kUpDownCursor, 32645},
    };
    for (const Case& c : cases) {
        ZelkSplitBar bar(c.style);
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &host, 9));
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        EXPECT_TRUE(
            bar.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(WinCurrentCursorId(), c.cursor) << "style " << c.style;
    }
}

TEST_F(SplitFixture, SizeAndColour) {
    ZelkSplitBar vertical(ZelkSplitBar::kVertical);
    vertical.SetSize(6);  // before Create: used by it
    ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE, CRect(20, 0, 90, 100), &host, 1));
    EXPECT_EQ(InParent(vertical), CRect(20, 0, 26, 100));
    vertical.SetSize(3);
    EXPECT_EQ(InParent(vertical), CRect(20, 0, 23, 100));

    ZelkSplitBar horizontal(0);
    ASSERT_TRUE(horizontal.Create(WS_CHILD | WS_VISIBLE, CRect(0, 40, 200, 90), &host, 2));
    EXPECT_EQ(InParent(horizontal), CRect(0, 40, 200, 44));
    // A horizontal bar grows downwards only, keeping the parent's width.
    horizontal.SetSize(7);
    EXPECT_EQ(InParent(horizontal), CRect(0, 40, 200, 47));
    horizontal.SetBackColor(RGB(0x12, 0x34, 0x56));
    horizontal.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(horizontal.m_hWnd).At(100, 2), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(ctl::Shot(vertical.m_hWnd).At(1, 80), 0x808080u);
    EXPECT_LOOKS(host.m_hWnd, "split-bars-sized-and-coloured");

    // Resizing keeps the bars' stacking order and the active window.
    auto order = [this] {
        std::vector<HWND> out;
        for (HWND h = ::GetWindow(host.m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
        return out;
    };
    const std::vector<HWND> before = order();
    ASSERT_EQ(before.size(), 2u);
    HWND active = ::GetActiveWindow(), focus = ::GetFocus();
    for (ZelkSplitBar* bar : {&vertical, &horizontal})
        if (bar->m_hWnd == before.back()) bar->SetSize(5);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(::GetActiveWindow(), active);
    EXPECT_EQ(::GetFocus(), focus);
}

TEST_F(SplitFixture, TheOutlineFollowsTheMouseAndGoesAtTheEnd) {
    ZelkSplitBar bar(ZelkSplitBar::kVertical);
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 100), &host, 9));
    ctl::Paint(host.m_hWnd);
    // The rows of the parent's column x unlike those of column `like`.
    auto differing = [this](int x, int like) {
        ctl::Shot shot(host.m_hWnd);
        int n = 0;
        for (int y = 1; y < 99; ++y) n += shot.At(x, y) != shot.At(like, y);
        return n;
    };
    constexpr int kGround = 20;
    // As the drag begins the outline frames the bar where it stands: its left
    // edge, column 100, is inverted once told and not before.
    std::vector<int> atBegin;
    host.answer = [&](const NMHDR& h) -> LRESULT {
        if (h.code == ZelkSplitBar::kDragBegins) atBegin.push_back(differing(100, 101));
        return 0;
    };
    ctl::MoveTo(host.m_hWnd, 101, 50);
    POINT q = ctl::ToScreen(host.m_hWnd, 101, 50);
    WinInjectMouse(q.x, q.y, ctl::kLeft, true);
    // Two moves after the drag has begun: the outline of the first must go
    // when the second is drawn.
    for (int x : {110, 80, 58}) {
        q = ctl::ToScreen(host.m_hWnd, x, 50);
        WinInjectMouse(q.x, q.y, 0, false);
        ctl::Pump();
    }
    ASSERT_EQ(atBegin.size(), 2u);
    EXPECT_EQ(atBegin[0], 0);
    EXPECT_GT(atBegin[1], 0);
    // The bar moves without painting: its old place keeps its pixels, with
    // no outline left on its edge, and the halftone outline marks the new
    // place at x + size / 2.
    EXPECT_EQ(differing(100, 101), 0);
    const int outline = differing(60, kGround);
    EXPECT_GT(outline, 0);
    EXPECT_LT(outline, 98);
    EXPECT_LOOKS(host.m_hWnd, "split-bar-outline-dragged");
    WinInjectMouse(q.x, q.y, ctl::kLeft, false);
    ctl::Pump();
    ctl::PaintPending(host.m_hWnd);
    // Parent and bar painted again: the bar stands at its new place only.
    EXPECT_EQ(differing(100, kGround), 0);
    EXPECT_EQ(differing(60, kGround), 98);
    EXPECT_LOOKS(host.m_hWnd, "split-bar-outline-dropped");
}
