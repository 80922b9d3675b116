// ZelkTrackCtrl: rows and their heights, the scroll bar layout, scrolling,
// searching and reordering, and indexes out of range.
#include <string>

#include "controls/ZelkTrackCtrl.h"
#include "ctl_helpers.h"

namespace {

// Each test drives a live ZelkTrackCtrl inside a host window and judges it from outside: by what
// HitTest answers, by the state of the child scroll bar, split bar and name editor, or by the
// pixels painted. Add fills the control, Row turns a client y into that row's rectangle, and Bar
// and ScrollPos read the scrolling. gtest builds a new fixture for each test, so rows, heights and
// scroll position carry over only between the cases of one test. The expected numbers rest on the
// default heights, 20 for an item and 20 for a sub-item, unless a test sets others.
struct TrackFixture : ::testing::Test {
    ctl::Host host{400, 300};
    // Declared after the host, so it is destroyed first, while its parent window still exists.
    ZelkTrackCtrl track;

    // The control is 300 by 200 outside and its border leaves a client 198 high, so content starts
    // to scroll above 198 pixels. A failed ASSERT here keeps gtest from running the test body.
    void SetUp() override { ASSERT_TRUE(track.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 210), &host, 77)); }
    // Adds an item with `subs` named sub-items.
    int Add(const char* name, int subs, void* data = nullptr) {
        int item = track.AddItem(name, data);
        for (int k = 0; k < subs; ++k) track.AddSubItem(item, ("s" + std::to_string(k)).c_str(), nullptr);
        return item;
    }
    // y is a client coordinate, so the rectangle moves with the scrolling, and its top is negative
    // for a row partly above the view. x = 60 lies right of the scroll bar when that is shown.
    CRect Row(int y) {
        CRect r;
        // EXPECT rather than ASSERT: gtest's fatal assertions return without a value and do not
        // compile in a function that returns a CRect.
        EXPECT_GE(track.HitTest(CPoint(60, y), nullptr, nullptr, &r), 0) << "no row at " << y;
        return r;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        // Staying below GetItemCount matters: GetItemText answers null outside the range, and a
        // std::string cannot be built from null.
        for (int i = 0; i < track.GetItemCount(); ++i) out.push_back(track.GetItemText(i));
        return out;
    }
    // The scroll bar is a child window found by its id, not the window's own WS_VSCROLL bar. It
    // therefore covers part of the client area without making the client rectangle narrower.
    CScrollBar* Bar() { return static_cast<CScrollBar*>(track.GetDlgItem(ZelkTrackCtrl::kScrollBarId)); }
    int ScrollPos() { return Bar()->GetScrollPos(); }
    int ClientHeight() {
        CRect c;
        track.GetClientRect(&c);
        return c.Height();
    }
};

}  // namespace

// An expanded row is as high as the larger of the item height and all its sub-item lines together;
// a collapsed one is just the item height. With 30 and 10, two sub-items give max(30, 20) = 30 and
// five give max(30, 50) = 50.
TEST_F(TrackFixture, RowHeightsFollowTheSubItemsAndTheExpansion) {
    struct Case {
        int itemHeight, subHeight, subs;
        bool collapsed;
        int row;
    } cases[] = {
        {20, 20, 3, false, 60}, {20, 20, 3, true, 20},  {20, 20, 0, false, 20}, {20, 20, 1, false, 20},
        {30, 10, 2, false, 30}, {30, 10, 5, false, 50}, {30, 10, 5, true, 30},
    };
    for (const Case& c : cases) {
        track.DeleteAllItem();
        track.SetItemHeight(c.itemHeight);
        track.SetSubItemHeight(c.subHeight);
        int item = Add("item", c.subs);
        // Collapsed without kExpandRelayout: the row height that HitTest reports must follow the
        // new state even so.
        if (c.collapsed) track.Expand(item, ZelkTrackCtrl::kCollapse);
        EXPECT_EQ(Row(1).Height(), c.row) << c.itemHeight << "/" << c.subHeight << " x" << c.subs;
        // The next row starts right below.
        Add("next", 0);
        // A row's bottom is exclusive, so y = c.row is already the first pixel of the next row.
        EXPECT_EQ(Row(c.row).top, c.row);
    }
}

TEST_F(TrackFixture, ShortContentHidesTheScrollBar) {
    Add("a", 3);
    CWnd* bar = Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsWindowVisible());
    // A value that is none of the parts expected here, so the check shows that HitTest really
    // wrote its answer.
    UINT part = 99;
    EXPECT_EQ(track.HitTest(CPoint(2, 5), &part, nullptr, nullptr), 0);
    EXPECT_EQ(part, ZelkTrackCtrl::kPartGlyph);  // the left pane starts at the client's left edge

    for (int i = 0; i < 4; ++i) Add("more", 3);  // 300 pixels in a client 198 high
    EXPECT_TRUE(bar->IsWindowVisible());
    CRect r;
    bar->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), ::GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(r.Height(), ClientHeight());
    EXPECT_EQ(track.HitTest(CPoint(2, 5), &part, nullptr, nullptr), 0);
    // The same point that was on the glyph is now covered by the bar: the row is still found, but
    // no part of it. The left pane has moved right by the bar's width, which the next hit
    // confirms.
    EXPECT_EQ(part, ZelkTrackCtrl::kPartNone);
    EXPECT_EQ(track.HitTest(CPoint(r.Width() + 2, 5), &part, nullptr, nullptr), 0);
    EXPECT_EQ(part, ZelkTrackCtrl::kPartGlyph);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    Bar()->GetScrollInfo(&si);
    EXPECT_EQ(si.nMax, 300);
    EXPECT_EQ(si.nPage, static_cast<UINT>(ClientHeight()));

    // Collapsing rows until they fit hides it again.
    for (int i = 0; i < 5; ++i) track.Expand(i, ZelkTrackCtrl::kCollapse | ZelkTrackCtrl::kExpandRelayout);
    EXPECT_FALSE(bar->IsWindowVisible());
}

// The scroll bar sits at the control's left edge and shows there: its pixels
// are the scroll bar's, not the rows'.
TEST_F(TrackFixture, TheScrollBarShowsAtTheLeftEdge) {
    auto band = [](ZelkTrackCtrl*, int, int, CDC* dc, RECT r, void*) { dc->FillSolidRect(&r, ctl::kGreen); };
    track.SetSubItemDefaultDrawFunction(band, nullptr);
    track.SetBackColor(ctl::kBlue);
    for (int i = 0; i < 10; ++i) Add("row", 3);
    ctl::Paint(host.m_hWnd);
    ctl::Shot shot(track.m_hWnd);
    const int w = ::GetSystemMetrics(SM_CXVSCROLL);
    int face = 0;
    for (int y = 0; y < ClientHeight(); ++y)
        for (int x = 0; x < w; ++x) face += shot.At(x, y) == ::GetSysColor(COLOR_3DFACE);
    EXPECT_GT(face, w * ClientHeight() / 4) << "the scroll bar's arrows and channel";
    // y = 30 lies in the row's second line, below the glyph, so plain background is expected just
    // right of the bar.
    EXPECT_EQ(shot.At(w + 1, 30), ctl::kBlue) << "the left pane starts right of the bar";
    EXPECT_LOOKS(track.m_hWnd, "track-with-scroll-bar");
}

// Rows are drawn as long as one pixel of them shows at the top.
TEST_F(TrackFixture, ARowWithOnePixelShowingIsDrawn) {
    auto band = [](ZelkTrackCtrl*, int item, int, CDC* dc, RECT r, void*) {
        dc->FillSolidRect(&r, item == 0 ? ctl::kRed : ctl::kGreen);
    };
    track.SetSubItemDefaultDrawFunction(band, nullptr);
    track.SetTextColor(ctl::kBlue);
    for (int i = 0; i < 10; ++i) Add("row", 3);  // rows of 60
    // At 59 only the last pixel line of the first row is left, at client y 0; at 58 two lines are
    // left and that last one is at y 1. Hence 59 - pos for the row's end line and 60 - pos for the
    // second row's top.
    for (int pos : {59, 58}) {
        track.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
        ASSERT_EQ(ScrollPos(), pos);
        // Forces a complete paint, so the shot cannot rest on pixels moved by the scroll.
        track.Invalidate();
        ctl::Paint(host.m_hWnd);
        ctl::Shot shot(track.m_hWnd);
        const int split = track.GetSplitBarPosition();
        EXPECT_EQ(shot.At(250, 0), ctl::kRed) << pos << ": the first row's last sub-item band";
        EXPECT_EQ(shot.At(split - 1, 59 - pos), ctl::kBlue) << pos << ": the line at the first row's end";
        EXPECT_EQ(shot.At(250, 60 - pos), ctl::kGreen) << pos << ": the second row";
        EXPECT_LOOKS(track.m_hWnd, "track-scrolled-to-" + std::to_string(pos));
    }
}

// One notch of 120 moves by one item height, 20 pixels, and a positive delta moves towards the
// top. From 50, a delta of 240 gives 50 - 40 = 10; from 30 it would give -10 and stops at 0. At
// the far end the position stops at the content height less the client height, 600 - 198 = 402.
TEST_F(TrackFixture, WheelScrollsByItemHeights) {
    for (int i = 0; i < 10; ++i) Add("row", 3);  // 600 pixels
    const int last = 600 - ClientHeight();
    struct Case {
        int start, delta, expected;
    } cases[] = {
        {50, 240, 10}, {30, 240, 0}, {0, 240, 0}, {0, -240, 40}, {0, -120, 20}, {last - 10, -240, last}, {100, 360, 40},
    };
    for (const Case& c : cases) {
        track.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(c.start)), 0);
        ASSERT_EQ(ScrollPos(), c.start);
        // The delta travels in the high word of wParam and is read back as signed, so the cast to
        // WORD keeps a negative one intact.
        track.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), MAKELPARAM(100, 100));
        EXPECT_EQ(ScrollPos(), c.expected) << c.start << " by " << c.delta;
        // Rows are 60 high, so the top row begins as far above the view as the position lies past
        // a multiple of 60: at 402 that is 42 pixels.
        EXPECT_EQ(Row(1).top, -(c.expected % 60)) << c.start << " by " << c.delta;
    }
}

TEST_F(TrackFixture, WheelDoesNothingWhenTheContentFits) {
    Add("a", 3);
    track.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    EXPECT_EQ(Row(1).top, 0);
}

// The cases run in order on one control, each starting where the last one ended: 0, 20, 40, 20,
// then a page of 198 down to 218 and back to 20. The pos field matters only for the two thumb
// codes; SB_ENDSCROLL carries 5 and must not move anything.
TEST_F(TrackFixture, VerticalScrollRequests) {
    for (int i = 0; i < 10; ++i) Add("row", 3);
    const int page = ClientHeight(), last = 600 - page;
    struct Case {
        WORD code;
        int pos, expected;
    } cases[] = {
        {SB_LINEDOWN, 0, 20},           {SB_LINEDOWN, 0, 40},    {SB_LINEUP, 0, 20},
        {SB_PAGEDOWN, 0, 20 + page},    {SB_PAGEUP, 0, 20},      {SB_THUMBTRACK, 77, 77},
        {SB_THUMBPOSITION, 9999, last}, {SB_ENDSCROLL, 5, last}, {SB_TOP, 0, last},  // other requests are ignored
    };
    for (const Case& c : cases) {
        track.SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, static_cast<WORD>(c.pos)), 0);
        EXPECT_EQ(ScrollPos(), c.expected) << "code " << c.code;
    }
}

TEST_F(TrackFixture, ScrolledPixelsMatchAFreshPaint) {
    auto band = [](ZelkTrackCtrl*, int item, int sub, CDC* dc, RECT r, void*) {
        // Gives each of the ten rows its own red and each sub-item its own green, so pixels moved
        // to a wrong place show up. Red wraps at 256: row 7 gets 280 % 256 = 24, which no other
        // row has.
        dc->FillSolidRect(&r, RGB(40 * item % 256, 80 + 50 * sub, 200));
    };
    track.SetSubItemDefaultDrawFunction(band, nullptr);
    for (int i = 0; i < 10; ++i) Add(("row" + std::to_string(i)).c_str(), 3);
    ctl::Paint(host.m_hWnd);
    track.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    // Only what the scroll left invalid is painted: the rest are the moved pixels.
    ctl::PaintPending(host.m_hWnd);
    // Must be taken before the Invalidate below, which would replace the moved pixels with a
    // complete paint.
    ctl::Shot scrolled(track.m_hWnd);
    track.Invalidate();
    ctl::Paint(host.m_hWnd);
    ctl::Shot fresh(track.m_hWnd);
    EXPECT_LOOKS(track.m_hWnd, "track-wheeled-down-two-notches");
    CRect c;
    track.GetClientRect(&c);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) ASSERT_EQ(scrolled.At(x, y), fresh.At(x, y)) << x << "," << y;
}

TEST_F(TrackFixture, ExpandingAndRemovingKeepTheContentHeight) {
    for (int i = 0; i < 5; ++i) Add("row", 3);  // 300
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    Bar()->GetScrollInfo(&si);
    EXPECT_EQ(si.nMax, 300);
    // The glyph of an expanded item collapses it and the range shrinks.
    ctl::Click(track.m_hWnd, 16 + 5, 5);
    EXPECT_EQ(Row(1).Height(), 20);
    Bar()->GetScrollInfo(&si);
    // One collapsed row of 20 and four of 60.
    EXPECT_EQ(si.nMax, 260);
    // A second click on it expands it again.
    ctl::Click(track.m_hWnd, 16 + 5, 5);
    EXPECT_EQ(Row(1).Height(), 60);

    // The only sub-item of an expanded item goes: one item height remains.
    track.DeleteAllItem();
    Add("solo", 1);
    Add("after", 2);
    track.RemoveSubItem(0, 0);
    EXPECT_EQ(track.GetSubItemCount(0), 0);
    EXPECT_EQ(Row(1).Height(), 20);
    EXPECT_EQ(Row(25).top, 20);
    EXPECT_EQ(Row(25).Height(), 40);
    for (int i = 0; i < 6; ++i) Add("x", 2);  // 20 + 40 + 240
    Bar()->GetScrollInfo(&si);
    EXPECT_EQ(si.nMax, 300);
    track.RemoveItem(1);
    Bar()->GetScrollInfo(&si);
    // The removed item is "after", with two sub-items, so its whole 40 pixels leave the range.
    EXPECT_EQ(si.nMax, 260);
    track.DeleteAllItem();
    EXPECT_FALSE(Bar()->IsWindowVisible());
    EXPECT_EQ(track.HitTest(CPoint(60, 5), nullptr, nullptr, nullptr), -1);
}

TEST_F(TrackFixture, ReorderingItemsAndSubItems) {
    // The second argument of MoveItem is the index the item has afterwards, not the one it is put
    // before: moving 0 to 2 in a, b, c gives b, c, a. An index equal to the count is out of range
    // and leaves the order alone.
    struct Case {
        const char* what;
        std::function<void(ZelkTrackCtrl&)> op;
        std::vector<std::string> expected;
    } cases[] = {
        {"MoveItem(0, 2)", [](ZelkTrackCtrl& t) { t.MoveItem(0, 2); }, {"b", "c", "a"}},
        {"MoveItem(2, 0)", [](ZelkTrackCtrl& t) { t.MoveItem(2, 0); }, {"c", "a", "b"}},
        {"MoveItem(1, 1)", [](ZelkTrackCtrl& t) { t.MoveItem(1, 1); }, {"a", "b", "c"}},
        {"SwapItems(0, 2)", [](ZelkTrackCtrl& t) { t.SwapItems(0, 2); }, {"c", "b", "a"}},
        {"MoveItem(0, 3)", [](ZelkTrackCtrl& t) { t.MoveItem(0, 3); }, {"a", "b", "c"}},
        {"SwapItems(-1, 1)", [](ZelkTrackCtrl& t) { t.SwapItems(-1, 1); }, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        track.DeleteAllItem();
        for (const char* n : {"a", "b", "c"}) track.AddItem(n, nullptr);
        c.op(track);
        EXPECT_EQ(Names(), c.expected) << c.what;
    }
    track.DeleteAllItem();
    int item = track.AddItem("parent", nullptr);
    for (const char* n : {"x", "y", "z"}) track.AddSubItem(item, n, nullptr);
    // Traced: x, y, z becomes y, z, x by the move, then z, y, x by the swap.
    track.MoveSubItem(item, 0, 2);
    track.SwapSubItems(item, 0, 1);
    track.MoveSubItem(item, 0, 7);  // out of range: nothing
    EXPECT_STREQ(track.GetSubItemText(item, 0), "z");
    EXPECT_STREQ(track.GetSubItemText(item, 1), "y");
    EXPECT_STREQ(track.GetSubItemText(item, 2), "x");
}

// A null name or null data means that this criterion is not used; when both are given, both must
// match, so "a" with the data of "b" finds nothing. With neither there is no match at all. The
// search includes the start index itself: from 1, the next "a" is item 2.
TEST_F(TrackFixture, FindingByNameAndData) {
    int p1 = 1, p2 = 2, p3 = 3;
    track.AddItem("a", &p1);
    track.AddItem("b", &p2);
    track.AddItem("a", &p3);
    struct Case {
        const char* name;
        void* data;
        int start, expected;
    } cases[] = {
        {"a", nullptr, 0, 0},      {"a", nullptr, 1, 2},   {nullptr, &p2, 0, 1},
        {"a", &p3, 0, 2},          {"a", &p2, 0, -1},      {"A", nullptr, 0, -1},  // names compare with case
        {nullptr, nullptr, 0, -1}, {"a", nullptr, -1, -1}, {"a", nullptr, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(track.FindItem(c.name, c.data, c.start), c.expected)
            << (c.name ? c.name : "-") << " from " << c.start;

    // Unlike an item, a sub-item may have a null name. It still takes index 0, so "t" is 1 and "u"
    // is 2, and a search by data finds it.
    track.AddSubItem(1, nullptr, &p1);  // no name: skipped by name searches
    track.AddSubItem(1, "t", &p1);
    track.AddSubItem(1, "u", &p3);
    EXPECT_EQ(track.FindSubItem(1, "t", nullptr, 0), 1);
    EXPECT_EQ(track.FindSubItem(1, nullptr, &p1, 0), 0);
    EXPECT_EQ(track.FindSubItem(1, nullptr, &p1, 1), 1);
    EXPECT_EQ(track.FindSubItem(1, "u", &p1, 0), -1);
    EXPECT_EQ(track.FindSubItem(9, "t", nullptr, 0), -1);
    EXPECT_EQ(track.FindSubItem(1, "t", nullptr, -1), -1);  // no place before the first
}

// Sub-items of no height have no lines to hit: a point beside the name of an
// expanded item hits the item alone.
TEST_F(TrackFixture, SubItemsOfNoHeightAreNeverHit) {
    track.SetSubItemHeight(0);
    Add("a", 3);
    UINT part = 99;
    int sub = 99;
    EXPECT_EQ(track.HitTest(CPoint(200, 5), &part, &sub, nullptr), 0);
    EXPECT_EQ(part, ZelkTrackCtrl::kPartNone);
    EXPECT_EQ(sub, -1);
}

// Rows collapsing while the view is scrolled to the end keep the last page
// in view: the position comes back to the new end.
TEST_F(TrackFixture, CollapsingWhileScrolledToTheEndKeepsTheLastPage) {
    for (int i = 0; i < 10; ++i) Add("row", 3);  // 600 pixels
    const int page = ClientHeight();
    track.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(600 - page)), 0);
    ASSERT_EQ(ScrollPos(), 600 - page);
    // Each collapse takes 40 pixels off the content, so the last valid position falls with it from
    // 402 in steps of 40 to 202. The scroll position has to be pulled back along with it.
    for (int i = 0; i < 5; ++i) track.Expand(i, ZelkTrackCtrl::kCollapse | ZelkTrackCtrl::kExpandRelayout);
    EXPECT_EQ(ScrollPos(), 400 - page);  // five rows 40 pixels shorter
    // The rows follow: the top line shows row 6, from 160 to 220 of the content.
    EXPECT_EQ(track.HitTest(CPoint(60, 5), nullptr, nullptr, nullptr), 6);
}

TEST_F(TrackFixture, IndexesOutOfRangeAnswerNothing) {
    int data = 5;
    Add("a", 2, &data);
    // Gives the last valid sub-item a value that can be checked at the end, to show that the calls
    // with bad indexes did not touch it.
    track.SetSubItemData(0, 1, &data);
    EXPECT_EQ(track.AddItem(nullptr, nullptr), -1);
    EXPECT_EQ(track.GetItemCount(), 1);
    // Getters report a bad index in two ways: null where they return text or data, -1 where they
    // return a count or an index.
    struct Query {
        const char* what;
        std::function<bool()> answersNothing;
    } queries[] = {
        {"GetItemText(1)", [&] { return track.GetItemText(1) == nullptr; }},
        {"GetItemText(-1)", [&] { return track.GetItemText(-1) == nullptr; }},
        {"GetItemData(7)", [&] { return track.GetItemData(7) == nullptr; }},
        {"GetSubItemCount(1)", [&] { return track.GetSubItemCount(1) == -1; }},
        {"AddSubItem(1)", [&] { return track.AddSubItem(1, "x", nullptr) == -1; }},
        {"AddSubItem(-1)", [&] { return track.AddSubItem(-1, "x", nullptr) == -1; }},
        {"GetSubItemText(0, 2)", [&] { return track.GetSubItemText(0, 2) == nullptr; }},
        {"GetSubItemText(1, 0)", [&] { return track.GetSubItemText(1, 0) == nullptr; }},
        {"GetSubItemData(0, -1)", [&] { return track.GetSubItemData(0, -1) == nullptr; }},
        {"FindSubItem(3)", [&] { return track.FindSubItem(3, "s0", nullptr, 0) == -1; }},
    };
    for (const Query& q : queries) EXPECT_TRUE(q.answersNothing()) << q.what;
    // Operations with bad indexes change nothing.
    track.SetItemData(1, nullptr);
    track.SetSubItemData(0, 5, nullptr);
    track.SetSubItemDrawFunction(2, 0, nullptr, nullptr);
    track.RemoveItem(3);
    track.RemoveItem(-1);
    track.RemoveSubItem(0, 2);
    track.RemoveSubItem(4, 0);
    track.SelectItem(2, ZelkTrackCtrl::kSelectOn);
    track.SelectSubItem(0, 9, ZelkTrackCtrl::kSelectOn);
    track.Expand(6, ZelkTrackCtrl::kCollapse | ZelkTrackCtrl::kExpandRelayout);
    track.SwapSubItems(0, 0, 2);
    track.EditItemName(3);
    track.EditSubItemName(0, 3);
    // These checks cover the failed AddItem and AddSubItem calls above as well: neither may leave
    // an entry behind.
    EXPECT_EQ(track.GetItemCount(), 1);
    EXPECT_EQ(track.GetSubItemCount(0), 2);
    EXPECT_EQ(track.GetItemData(0), &data);
    EXPECT_EQ(track.GetSubItemData(0, 1), &data);
    EXPECT_EQ(Row(1).Height(), 40);
    EXPECT_FALSE(track.GetDlgItem(ZelkTrackCtrl::kNameEditId)->IsWindowVisible());
}

TEST_F(TrackFixture, SplitBarStartsHalfWayAndMoves) {
    CRect c;
    track.GetClientRect(&c);
    // The position is the bar's left edge in client coordinates. The right pane starts 4 pixels
    // further on, after the bar's own width.
    EXPECT_EQ(track.GetSplitBarPosition(), c.Width() / 2);
    ZelkSplitBar* bar = track.GetSplitBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetDlgCtrlID(), static_cast<int>(ZelkTrackCtrl::kSplitBarId));
    CRect r;
    bar->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), c.Height());
    track.SetSplitBarPosition(100);
    EXPECT_EQ(track.GetSplitBarPosition(), 100);
    bar->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates; they have to be converted before the top can be
    // compared with the client's.
    track.ScreenToClient(&r);
    EXPECT_EQ(r.top, c.top);  // moved along, not down
    // The bar follows the control's height.
    track.SetWindowPos(nullptr, 0, 0, 300, 120, SWP_NOMOVE | SWP_NOZORDER);
    bar->GetWindowRect(&r);
    track.GetClientRect(&c);
    EXPECT_EQ(r.Height(), c.Height());
    EXPECT_EQ(track.GetSplitBarPosition(), 100);
}

TEST_F(TrackFixture, ContentAsTallAsTheClientFits) {
    // One row exactly as high as the client still fits: the scroll bar appears only when the
    // content is higher than the client.
    track.SetItemHeight(ClientHeight());
    Add("whole", 0);
    EXPECT_FALSE(Bar()->IsWindowVisible());
    Add("more", 0);
    EXPECT_TRUE(Bar()->IsWindowVisible());
}

// Rows are 50 high, from five sub-items of 10, yet a line step and a wheel notch both move 25, the
// item height. Neither the row height nor the sub-item height plays a part.
TEST_F(TrackFixture, LinesAreItemHeightsWhateverTheSubItems) {
    track.SetItemHeight(25);
    track.SetSubItemHeight(10);
    for (int i = 0; i < 10; ++i) Add("row", 5);  // rows of 50
    track.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(ScrollPos(), 25);
    track.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(ScrollPos(), 50);
    track.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(ScrollPos(), 25);
}

TEST_F(TrackFixture, DrawFunctionsGetSubItemBandsAndTheirData) {
    struct Call {
        int item, sub;
        RECT band;
        void* data;
    };
    // Static because the draw function captures nothing and so cannot reach an ordinary local. It
    // outlives the test, hence the clear before use, which matters when the tests are repeated in
    // one process.
    static std::vector<Call> calls;
    calls.clear();
    auto draw = [](ZelkTrackCtrl*, int item, int sub, CDC*, RECT band, void* data) {
        calls.push_back(Call{item, sub, band, data});
    };
    int shared = 0;
    track.SetSubItemDefaultDrawFunction(draw, &shared);
    track.SetItemHeight(30);
    track.SetSubItemHeight(10);
    for (int i = 0; i < 10; ++i) Add("row", 4);  // rows of 40
    // Scrolled by 10: the first row is partly above the top, and still drawn.
    track.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
    ctl::Paint(host.m_hWnd);
    // Fatal, since the loop below indexes the first four calls.
    ASSERT_GE(calls.size(), 4u);
    const int right = track.GetSplitBarPosition() + 4;
    // Calls come from the top row down and in sub-item order. At position 10 the bands start at
    // -10, 0, 10 and 20: the first lies wholly above the view and is still passed on, with its
    // true coordinates rather than clipped ones.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(calls[static_cast<size_t>(k)].item, 0);
        EXPECT_EQ(calls[static_cast<size_t>(k)].sub, k);
        EXPECT_EQ(CRect(calls[static_cast<size_t>(k)].band).top, -10 + 10 * k);
        EXPECT_EQ(CRect(calls[static_cast<size_t>(k)].band).Height(), 10);
        EXPECT_EQ(CRect(calls[static_cast<size_t>(k)].band).left, right);
        EXPECT_EQ(calls[static_cast<size_t>(k)].data, &shared);
    }
}

TEST_F(TrackFixture, EditingAnItemNameShowsTheEditorASubItemNameDoesNot) {
    CWnd* editor = track.GetDlgItem(ZelkTrackCtrl::kNameEditId);
    Add("a", 2);
    // Has to come before EditItemName, which leaves the editor visible and would spoil this check.
    track.EditSubItemName(0, 1);
    EXPECT_FALSE(editor->IsWindowVisible());
    track.EditItemName(0);
    EXPECT_TRUE(editor->IsWindowVisible());
}

TEST_F(TrackFixture, WhatRepaintsByItself) {
    // Sends the control the notification its split bar would send, without moving the bar. A
    // repaint can then come only from how the control handles the code.
    auto split = [&](UINT code) {
        NMHDR nm{track.GetSplitBar()->m_hWnd, ZelkTrackCtrl::kSplitBarId, code};
        track.SendMessage(WM_NOTIFY, ZelkTrackCtrl::kSplitBarId, reinterpret_cast<LPARAM>(&nm));
    };
    // The cases share one control and their items pile up. The Add before each change puts at
    // least one item there, and item 0 still has a sub-item when the third case removes one.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool repaints;
    } cases[] = {
        {"AddItem", [&] { Add("x", 0); }, false},
        {"AddSubItem", [&] { track.AddSubItem(0, "y", nullptr); }, false},
        {"RemoveSubItem", [&] { track.RemoveSubItem(0, 0); }, false},
        {"RemoveItem", [&] { track.RemoveItem(0); }, true},
        {"split bar moved", [&] { split(ZelkSplitBar::kMoved); }, true},
        {"split bar dropped", [&] { split(ZelkSplitBar::kDragEnds); }, true},
        {"split bar taken", [&] { split(ZelkSplitBar::kDragBegins); }, false},
        {"focus lost",
         [&] {
             // Gaining the focus may repaint too, so that is painted away first and only the loss
             // is measured.
             track.SetFocus();
             ctl::Paint(host.m_hWnd);
             host.SetFocus();
         },
         true},
    };
    for (const Case& c : cases) {
        // The content stays below the client height through all the cases, 160 pixels at the end,
        // so the scroll bar never appears and adds no repaint of its own.
        Add("a", 1);
        ctl::Paint(host.m_hWnd);
        // Nothing may be pending before the change, or the check after it would prove nothing.
        // With a null rectangle, GetUpdateRect just tells whether there is an update region.
        ASSERT_FALSE(::GetUpdateRect(track.m_hWnd, nullptr, FALSE)) << c.what;
        c.change();
        EXPECT_EQ(::GetUpdateRect(track.m_hWnd, nullptr, FALSE) != FALSE, c.repaints) << c.what;
    }
}
