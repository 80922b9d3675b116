// The pager (a child larger than itself, scroll buttons, PGN_CALCSIZE and
// PGN_SCROLL) and the rebar (bands in rows, children, heights, RBN_HEIGHTCHANGE).
#include <string>

#include "controls/BarTimers.h"
#include "win/commctrl.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

// Drives the pager and rebar controls through window messages and checks positions, sizes, pixels
// and the notifications that come back. A fixture for each control builds a fresh parent at screen
// (100, 100) and handles its WM_NOTIFY in a lambda that works on the fixture's fields. A pager
// test steers the control by setting childLength or step first and reads calcFlags and scrolls
// afterwards, while the rebar tests add bands with Insert and read back the layout and
// heightChanges. Tests pump messages before they look at pixels or at the outcome of a click.
class PagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorder();
        parent = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
        // Registered before the pager gets its child, because PGM_SETCHILD already makes the pager
        // ask for a size. The lambda holds a pointer to the fixture, so it must not outlive the
        // test.
        Handlers()[{parent, WM_NOTIFY}] = [this](HWND, WPARAM, LPARAM l) -> LRESULT {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            if (hdr->code == PGN_CALCSIZE) {
                auto* cs = reinterpret_cast<NMPGCALCSIZE*>(l);
                calcFlags.push_back(cs->dwFlag);
                // The flag names the dimension the pager wants and the answer goes into the
                // matching field, so one childLength serves horizontal and vertical pagers.
                if (cs->dwFlag == PGF_CALCWIDTH)
                    cs->iWidth = childLength;
                else
                    cs->iHeight = childLength;
            }
            if (hdr->code == PGN_SCROLL) {
                auto* s = reinterpret_cast<NMPGSCROLL*>(l);
                // Copied before the answer is written, so the record keeps the step the pager
                // proposed by itself. A step of 0 leaves that proposal standing.
                scrolls.push_back(*s);
                if (step) s->iScroll = step;
            }
            return 0;
        };
        // A horizontal pager 100 x 30 at (10, 10): buttons of 12 at its ends.
        pager = CreateWindowEx(0, WC_PAGESCROLLER, "", WS_CHILD | WS_VISIBLE | PGS_HORZ, 10, 10, 100, 30, parent,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
        child =
            CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 250, 30, pager, nullptr, nullptr, nullptr);
        SendMessage(pager, PGM_SETCHILD, 0, reinterpret_cast<LPARAM>(child));
        WinPumpMessages();
    }
    void TearDown() override {
        // Cleared before the parent goes, so that messages sent during destruction cannot run a
        // lambda that points into this fixture, and the next test starts with no handlers.
        Handlers().clear();
        DestroyWindow(parent);
    }
    // The screen position shows two effects together: the scroll offset, and the shift of the view
    // when the left button appears.
    int ChildScreenLeft() {
        RECT r;
        GetWindowRect(child, &r);
        return r.left;
    }
    int ClientWidth() {
        RECT r;
        GetClientRect(pager, &r);
        return r.right;
    }
    LRESULT State(int which) { return SendMessage(pager, PGM_GETBUTTONSTATE, 0, which); }
    // windowX counts from the pager's window edge, not from its client area, which moves when the
    // left button shows. ClickAt(95) presses at screen (205, 125), halfway down the 30 rows.
    void ClickAt(int windowX) {
        WinInjectMouse(100 + 10 + windowX, 100 + 10 + 15, 1, true);
        WinInjectMouse(100 + 10 + windowX, 100 + 10 + 15, 1, false);
        WinPumpMessages();
    }
    HWND parent = nullptr, pager = nullptr, child = nullptr;
    int childLength = 250, step = 0;
    std::vector<DWORD> calcFlags;
    std::vector<NMPGSCROLL> scrolls;
};

}  // namespace

TEST_F(PagerTest, ButtonsShowTowardWhatIsHidden) {
    ASSERT_FALSE(calcFlags.empty());
    EXPECT_EQ(calcFlags.back(), PGF_CALCWIDTH);
    struct Case {
        int pos;  // PGM_SETPOS
        int got;  // PGM_GETPOS
        LRESULT start, end;
        int client;     // the view between the buttons
        int childLeft;  // screen
    };
    // The view loses 12 for each visible button, and the left one also pushes the view right. At
    // 40 both show, giving 100 - 24 = 76 and a child at 82. A position of 1000 is cut to 250 - 88
    // = 162, where the child's right edge, 122 - 162 + 250 = 210, meets the pager's.
    const Case cases[] = {
        {0, 0, PGF_INVISIBLE, PGF_NORMAL, 88, 110},
        {40, 40, PGF_NORMAL, PGF_NORMAL, 76, 110 + 12 - 40},
        {1000, 162, PGF_NORMAL, PGF_INVISIBLE, 88, 110 + 12 - 162},  // the child's end at the view's end
        {-5, 0, PGF_INVISIBLE, PGF_NORMAL, 88, 110},
    };
    for (const Case& c : cases) {
        SendMessage(pager, PGM_SETPOS, 0, c.pos);
        EXPECT_EQ(SendMessage(pager, PGM_GETPOS, 0, 0), c.got) << c.pos;
        EXPECT_EQ(State(PGB_TOPORLEFT), c.start) << c.pos;
        EXPECT_EQ(State(PGB_BOTTOMORRIGHT), c.end) << c.pos;
        EXPECT_EQ(ClientWidth(), c.client) << c.pos;
        EXPECT_EQ(ChildScreenLeft(), c.childLeft) << c.pos;
    }
    // A child that fits needs no buttons.
    childLength = 80;
    // Makes the pager ask the parent again, which now answers 80. That fits in 100, so both
    // buttons go and the client area is the whole window.
    SendMessage(pager, PGM_RECALCSIZE, 0, 0);
    EXPECT_EQ(State(PGB_TOPORLEFT), PGF_INVISIBLE);
    EXPECT_EQ(State(PGB_BOTTOMORRIGHT), PGF_INVISIBLE);
    EXPECT_EQ(ClientWidth(), 100);
}

TEST_F(PagerTest, ButtonsStepAsTheParentSays) {
    step = 30;
    ClickAt(95);  // the right button
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].iDir, PGF_SCROLLRIGHT);
    // The notification comes ahead of the move, so it carries the position before the step.
    EXPECT_EQ(scrolls[0].iXpos, 0);
    EXPECT_EQ(scrolls[0].hdr.idFrom, 5u);
    EXPECT_EQ(SendMessage(pager, PGM_GETPOS, 0, 0), 30);
    // Held, it steps on each tick until the end.
    WinInjectMouse(100 + 10 + 95, 100 + 25, 1, true);
    // Ticks are posted by hand, so the test does not wait for a real timer. The press goes from 30
    // to 60, then ticks give 90, 120, 150 and a shortened last step to 162. The remaining four
    // check that the position stays there.
    for (int i = 0; i < 8; ++i) PostMessage(pager, WM_TIMER, winsys::kPagerRepeatTimer, 0);
    WinInjectMouse(100 + 10 + 95, 100 + 25, 1, false);
    WinPumpMessages();
    EXPECT_EQ(SendMessage(pager, PGM_GETPOS, 0, 0), 162);
    // The left button goes back; without an answer the step is half the view.
    step = 0;
    scrolls.clear();
    ClickAt(5);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].iDir, PGF_SCROLLLEFT);
    EXPECT_EQ(scrolls[0].iScroll, 44);
    EXPECT_EQ(SendMessage(pager, PGM_GETPOS, 0, 0), 162 - 44);
    // Holding a button captures the mouse; the release has to give it back, or later mouse input
    // would still go to the pager.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PagerTest, SettingsAnswerTheOldValuesAndTheButtonIsDrawn) {
    WinPumpMessages();
    // The right button's arrow, black, in the middle of x 88..99.
    int ink = 0;
    // The loop stays inside the button's outline, so edge lines are not counted as ink. A minimum
    // count proves that an arrow is there without fixing its exact shape.
    for (int y = 2; y < 28; ++y)
        for (int x = 89; x < 99; ++x) ink += Pixel(parent, 10 + x, 10 + y) == 0;
    EXPECT_GT(ink, 3);
    EXPECT_EQ(SendMessage(pager, PGM_SETBUTTONSIZE, 0, 16), 12);
    EXPECT_EQ(SendMessage(pager, PGM_GETBUTTONSIZE, 0, 0), 16);
    // The position is still 0, so one button shows: 100 - 16 = 84. The border then comes off both
    // ends, 84 - 2 * 2 = 80.
    EXPECT_EQ(ClientWidth(), 84);
    EXPECT_EQ(SendMessage(pager, PGM_SETBORDER, 0, 2), 0);
    EXPECT_EQ(SendMessage(pager, PGM_GETBORDER, 0, 0), 2);
    EXPECT_EQ(ClientWidth(), 80);
    EXPECT_EQ(SendMessage(pager, PGM_SETBKCOLOR, 0, RGB(9, 9, 9)), static_cast<LRESULT>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(SendMessage(pager, PGM_GETBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(9, 9, 9)));
    WinPumpMessages();
    EXPECT_EQ(Pixel(parent, 10, 10), Rgb(9, 9, 9));  // the border
    // A vertical pager asks for heights.
    calcFlags.clear();
    HWND v = CreateWindowEx(0, WC_PAGESCROLLER, "", WS_CHILD | WS_VISIBLE | PGS_VERT, 200, 10, 30, 100, parent, nullptr,
                            nullptr, nullptr);
    HWND tall = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 30, 300, v, nullptr, nullptr, nullptr);
    // Must be set before PGM_SETCHILD, which asks at once through the handler both pagers share. A
    // child of 300 in 100 leaves one button showing, of the default 12 and not the other pager's
    // 16, hence a view of 88.
    childLength = 300;
    SendMessage(v, PGM_SETCHILD, 0, reinterpret_cast<LPARAM>(tall));
    ASSERT_FALSE(calcFlags.empty());
    EXPECT_EQ(calcFlags.back(), PGF_CALCHEIGHT);
    RECT c;
    GetClientRect(v, &c);
    EXPECT_EQ(c.bottom, 88);
}

// ---------------------------------------------------------------- rebar

namespace {

// The bar starts with no size and no bands and has to work out its own rectangle from the parent
// and the bands. heightChanges counts from creation, so tests compare it with running totals.
class RebarTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorder();
        parent = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
        Handlers()[{parent, WM_NOTIFY}] = [this](HWND, WPARAM, LPARAM l) -> LRESULT {
            if (reinterpret_cast<NMHDR*>(l)->code == RBN_HEIGHTCHANGE) ++heightChanges;
            return 0;
        };
        // As the custom rebar makes it.
        rebar =
            CreateWindowEx(WS_EX_TOOLWINDOW, REBARCLASSNAME, nullptr,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | CCS_NODIVIDER, 0,
                           0, 0, 0, parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
    }
    void TearDown() override {
        Handlers().clear();
        DestroyWindow(parent);
    }
    // Created under the parent, not the rebar; inserting the band is what makes the rebar its
    // parent.
    HWND Kid(int w, int h) {
        return CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, parent, nullptr, nullptr, nullptr);
    }
    // An index of -1 appends. A null text leaves RBBIM_TEXT out of the mask, so the band has no
    // label. cx is a wish that the layout may widen, while cyMin feeds the row height.
    BOOL Insert(int at, HWND kid, UINT style, LPCSTR text, UINT cx, UINT cyMin, UINT id) {
        REBARBANDINFOA b{};
        b.cbSize = sizeof b;
        b.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | (text ? RBBIM_TEXT : 0);
        b.fStyle = style;
        b.hwndChild = kid;
        b.lpText = const_cast<LPSTR>(text);
        b.cxMinChild = 40;
        b.cyMinChild = cyMin;
        b.cx = cx;
        b.wID = id;
        return static_cast<BOOL>(
            SendMessage(rebar, RB_INSERTBANDA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&b)));
    }
    RECT Rect(int i) {
        RECT r{};
        SendMessage(rebar, RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    int Height() {
        RECT r;
        GetWindowRect(rebar, &r);
        return r.bottom - r.top;
    }
    HWND parent = nullptr, rebar = nullptr;
    int heightChanges = 0;
};

}  // namespace

TEST_F(RebarTest, BandsFillRowsAndTheBarTakesTheirHeight) {
    EXPECT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 0);
    HWND a = Kid(100, 24), b = Kid(100, 30), c = Kid(100, 20);
    ASSERT_TRUE(Insert(-1, a, RBBS_CHILDEDGE, nullptr, 150, 24, 11));
    EXPECT_EQ(heightChanges, 1);
    EXPECT_EQ(GetParent(a), rebar);
    EXPECT_EQ(Height(), 28);  // 24 and an edge above and below
    RECT w;
    GetWindowRect(rebar, &w);
    EXPECT_EQ(w.right - w.left, 400);                              // the parent's width
    ASSERT_TRUE(Insert(-1, b, RBBS_BREAK, nullptr, 100, 30, 12));  // a row of its own
    // Inserting at 1 pushes b to index 2, where its RBBS_BREAK keeps it on a second row.
    ASSERT_TRUE(Insert(1, c, 0, nullptr, 100, 20, 13));            // beside the first
    EXPECT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0), 58);
    EXPECT_EQ(Height(), 58);
    // The height went from 0 to 28 and from 28 to 58. Band c, 20 high, joined a row of 28 without
    // changing the bar, so its insertion sent nothing.
    EXPECT_EQ(heightChanges, 2);
    struct Case {
        int index;
        RECT rect;
        int rowHeight;
    };
    // Band 1 asked for 100 and gets 400 - 150 = 250. Band 2 has no RBBS_CHILDEDGE, so its row is
    // exactly the child's 30.
    const Case cases[] = {
        {0, {0, 0, 150, 28}, 28},
        {1, {150, 0, 400, 28}, 28},  // the last band of a row takes the rest
        {2, {0, 28, 400, 58}, 30},
    };
    for (const Case& k : cases) {
        RECT r = Rect(k.index);
        EXPECT_TRUE(EqualRect(&r, &k.rect))
            << k.index << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(SendMessage(rebar, RB_GETROWHEIGHT, static_cast<WPARAM>(k.index), 0), k.rowHeight);
    }
    // Each child stands after its band's gripper, centred in the row.
    RECT ac, cc;
    GetWindowRect(a, &ac);
    GetWindowRect(c, &cc);
    // The child begins 2 + 8 into its band. Vertically it is centred in the row of 28: (28 - 24) /
    // 2 = 2 for a, (28 - 20) / 2 = 4 for c.
    EXPECT_EQ(ac.left, 100 + 2 + 8);
    EXPECT_EQ(ac.top, 100 + 2);
    EXPECT_EQ(ac.bottom - ac.top, 24);
    EXPECT_EQ(cc.left, 100 + 150 + 2 + 8);
    EXPECT_EQ(cc.top, 100 + 4);
    // Ids, hiding and deleting.
    EXPECT_EQ(SendMessage(rebar, RB_IDTOINDEX, 13, 0), 1);
    EXPECT_EQ(SendMessage(rebar, RB_IDTOINDEX, 99, 0), -1);
    // Takes an index, not an id, so 2 means b. Hiding removes its row from the height but not the
    // band from the count: after band 0 is deleted two remain, and c has moved down to index 0.
    EXPECT_TRUE(SendMessage(rebar, RB_SHOWBAND, 2, FALSE));
    EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 1);
    EXPECT_EQ(Height(), 28);
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_TRUE(SendMessage(rebar, RB_DELETEBAND, 0, 0));
    EXPECT_FALSE(SendMessage(rebar, RB_DELETEBAND, 5, 0));
    EXPECT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(rebar, RB_IDTOINDEX, 13, 0), 0);
}

TEST_F(RebarTest, BandInfoReadsBackAndLabelsAreDrawn) {
    HWND a = Kid(100, 20);
    // RBBS_GRIPPERALWAYS gives even a lone band its gripper, which the offsets below count on.
    ASSERT_TRUE(Insert(-1, a, RBBS_GRIPPERALWAYS, "Tools", 200, 20, 21));
    char text[16] = {};
    REBARBANDINFOA b{};
    b.cbSize = sizeof b;
    b.fMask = RBBIM_TEXT | RBBIM_ID | RBBIM_CHILD | RBBIM_STYLE | RBBIM_CHILDSIZE;
    b.lpText = text;
    // The caller states the room in its buffer; "Tools" needs 6 of the 16 with its terminator.
    b.cch = sizeof text;
    ASSERT_TRUE(SendMessage(rebar, RB_GETBANDINFOA, 0, reinterpret_cast<LPARAM>(&b)));
    EXPECT_STREQ(text, "Tools");
    EXPECT_EQ(b.wID, 21u);
    EXPECT_EQ(b.hwndChild, a);
    EXPECT_EQ(b.fStyle, RBBS_GRIPPERALWAYS);
    EXPECT_EQ(b.cyMinChild, 20u);
    EXPECT_FALSE(SendMessage(rebar, RB_GETBANDINFOA, 1, reinterpret_cast<LPARAM>(&b)));
    // The label sits between the gripper and the child; the child starts after it.
    RECT ac;
    GetWindowRect(a, &ac);
    EXPECT_GT(ac.left - 100, 2 + 8 + 20);
    WinPumpMessages();
    int ink = 0;
    // Starting at x 12 skips the gripper, which ends at 2 + 8 = 10, so the dark pixels counted
    // belong to the label.
    for (int y = 0; y < 20; ++y)
        for (int x = 12; x < ac.left - 100; ++x) ink += (Pixel(parent, x, y) >> 16) < 0x60;  // dark text
    EXPECT_GT(ink, 10);
    // Colours answer the old ones.
    EXPECT_EQ(SendMessage(rebar, RB_SETBKCOLOR, 0, RGB(1, 2, 3)), static_cast<LRESULT>(CLR_DEFAULT));
    EXPECT_EQ(SendMessage(rebar, RB_GETBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    // The bar follows its parent's width when the parent passes its size on.
    SetWindowPos(parent, nullptr, 0, 0, 250, 300, SWP_NOMOVE | SWP_NOZORDER);
    // Sent by hand because resizing the parent does not reach the bar by itself here. The message
    // carries a size of zero, so the 250 has to come from the parent.
    SendMessage(rebar, WM_SIZE, 0, 0);
    RECT w;
    GetWindowRect(rebar, &w);
    EXPECT_EQ(w.right - w.left, 250);
}

TEST_F(RebarTest, BottomBarStandsAtTheBottom) {
    HWND bottom = CreateWindowEx(0, REBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | CCS_BOTTOM | CCS_NODIVIDER, 0, 0,
                                 0, 0, parent, nullptr, nullptr, nullptr);
    REBARBANDINFOA b{};
    b.cbSize = sizeof b;
    b.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
    b.hwndChild = Kid(50, 20);
    b.cyMinChild = 20;
    // Inserting the band gives the bar its height. It must then grow upward, with its lower edge
    // held at the parent's bottom: screen rows 380 to 400.
    ASSERT_TRUE(SendMessage(bottom, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&b)));
    RECT w;
    GetWindowRect(bottom, &w);
    EXPECT_EQ(w.bottom, 100 + 300);
    EXPECT_EQ(w.bottom - w.top, 20);
}
