// ZelkButton and its painters: toggling by the mouse and the codes the
// parent hears, the bitmap button's choice of bitmap, and the check box.
#include "controls/ZelkButtons.h"
#include "ctl_helpers.h"

namespace {

using ctl::kBlack;
using ctl::kBlue;
using ctl::kGreen;
using ctl::kRed;
using ctl::kWhite;

// Each test gets a fresh 40 x 30 button with id 31 at (20, 20) of a host popup. Points given to
// B() are the button's own, so x 0 to 39 and y 0 to 29 lie inside and (60, 10) is out on the
// right. The host is declared first, so it is destroyed after its child. Creation stands in SetUp
// because ASSERT_TRUE cannot be used in a constructor.
struct ButtonFixture : ::testing::Test {
    ctl::Host host;
    ZelkButton button;
    void SetUp() override { ASSERT_TRUE(button.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 60, 50), &host, 31)); }
    HWND B() const { return button.m_hWnd; }
};

}  // namespace

TEST_F(ButtonFixture, AClickTogglesOnceAndReportsOne) {
    ctl::Click(B(), 10, 10);
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_EQ(host.Codes(), std::vector<UINT>{1});
    EXPECT_EQ(host.notes[0].wParam, 31u);
    EXPECT_EQ(host.notes[0].from, B());
    EXPECT_EQ(::GetFocus(), B());
    // Clicks the host's far corner with every button. Without this the next press could count as
    // the second half of a double click and bring code 4 as well. The notes are cleared afterwards
    // so that the last check sees the second click alone.
    ctl::ForgetClicks(host.m_hWnd);
    host.notes.clear();
    ctl::Click(B(), 12, 12);
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(host.Codes(), std::vector<UINT>{1});
}

TEST_F(ButtonFixture, DraggingOutBeforeTheReleaseChangesNothing) {
    // Where the button is released decides, not where the pointer went in between: "out, in" ends
    // at (10, 10) and toggles, while both paths ending outside leave the check at 0 and send no
    // code. A path needs at least one point, since the release takes its last.
    struct Case {
        const char* what;
        std::vector<POINT> path;  // moves between press and release, the release at the last point
        int check;
        std::vector<UINT> codes;
    } cases[] = {
        {"out, in, out", {{60, 10}, {10, 10}, {60, 10}}, 0, {}},
        {"out, in", {{60, 10}, {10, 10}}, 1, {1}},
        {"out", {{-5, 40}}, 0, {}},
    };
    for (const Case& c : cases) {
        // The "out, in" case leaves the button checked, so each case sets it back. The notes are
        // cleared last, which drops anything the preparation itself caused.
        button.SetCheck(0);
        ctl::ForgetClicks(host.m_hWnd);
        host.notes.clear();
        ctl::MoveTo(B(), 10, 10);
        ctl::Button(B(), 10, 10, ctl::kLeft, true);
        for (POINT p : c.path) ctl::MoveTo(B(), p.x, p.y);
        ctl::Button(B(), c.path.back().x, c.path.back().y, ctl::kLeft, false);
        EXPECT_EQ(button.GetCheck(), c.check) << c.what;
        EXPECT_EQ(host.Codes(), c.codes) << c.what;
        // A path may end over the button, which holds the mouse while hovered. Moving outside ends
        // the hover before the next case starts.
        ctl::MoveTo(B(), 100, 100);
    }
}

TEST_F(ButtonFixture, EachButtonHasItsCodes) {
    // A click code is the button's own 1, 2 or 3, and a double click adds a code three higher
    // between two click codes: left gives 1, 4, 1. The second release therefore reports an
    // ordinary click too. The left button alone changes the check.
    struct Case {
        int button;
        std::vector<UINT> click, doubleClick;
        int checkAfterClick;
    } cases[] = {
        {ctl::kLeft, {1}, {1, 4, 1}, 1},
        {ctl::kMiddle, {2}, {2, 5, 2}, 0},
        {ctl::kRight, {3}, {3, 6, 3}, 0},
    };
    for (const Case& c : cases) {
        button.SetCheck(0);
        ctl::ForgetClicks(host.m_hWnd);
        host.notes.clear();
        ctl::Click(B(), 10, 10, c.button);
        EXPECT_EQ(host.Codes(), c.click) << "button " << c.button;
        EXPECT_EQ(button.GetCheck(), c.checkAfterClick) << "button " << c.button;
        ctl::MoveTo(B(), 100, 100);
        // A double click: the second press arrives as the double-click message.
        ctl::ForgetClicks(host.m_hWnd);
        host.notes.clear();
        ctl::MoveTo(B(), 10, 10);
        // Both presses fall on the same point with nothing in between, which is what lets the
        // window system join them into a double click.
        for (int i = 0; i < 2; ++i) {
            ctl::Button(B(), 10, 10, c.button, true);
            ctl::Button(B(), 10, 10, c.button, false);
        }
        EXPECT_EQ(host.Codes(), c.doubleClick) << "button " << c.button;
        ctl::MoveTo(B(), 100, 100);
        // Released outside: no code.
        ctl::ForgetClicks(host.m_hWnd);
        host.notes.clear();
        ctl::MoveTo(B(), 10, 10);
        ctl::Button(B(), 10, 10, c.button, true);
        // x 90 is well past the right edge at 40. An empty list here shows that the press alone
        // reports nothing, for the middle and right buttons as well as the left.
        ctl::MoveTo(B(), 90, 10);
        ctl::Button(B(), 90, 10, c.button, false);
        EXPECT_TRUE(host.notes.empty()) << "button " << c.button;
        ctl::MoveTo(B(), 100, 100);
    }
}

TEST_F(ButtonFixture, ADisabledButtonIgnoresTheMouse) {
    button.EnableWindow(FALSE);
    ctl::Click(B(), 10, 10);
    // The window system keeps injected mouse input from a disabled window, so the click above
    // tests little of the button's own code. Messages sent directly skip that barrier, and the
    // button must turn them down itself.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_TRUE(host.notes.empty());
}

TEST(ZelkBitmapButton, TheBitmapFollowsStateHoverAndEnabling) {
    ctl::Host host;
    // Each state has its own colour, so one pixel tells which bitmap was drawn. The bitmaps are
    // declared before the button and so outlive it, which matters because SetBitmaps gets bare
    // pointers.
    auto off = ctl::SolidBitmap(10, 10, kRed), offHot = ctl::SolidBitmap(10, 10, kGreen);
    auto on = ctl::SolidBitmap(10, 10, kBlue), onHot = ctl::SolidBitmap(10, 10, kWhite);
    auto disabled = ctl::SolidBitmap(10, 10, kBlack);
    ZelkBitmapButton b;
    // The control is 20 x 20 and the bitmaps 10 x 10, which leaves a margin where the parent can
    // be seen.
    ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 40, 40), &host, 5));
    b.SetBitmaps(off.get(), offHot.get(), on.get(), onHot.get(), disabled.get());
    // Repaints the host with its children, then reads (5, 5), a point inside the bitmap. Reading
    // without the repaint would return the picture from before the last change.
    auto shown = [&] {
        ctl::Paint(host.m_hWnd);
        return ctl::Shot(b.m_hWnd).At(5, 5);
    };
    // The whole face as well: the bitmap at (0, 0), the parent beyond it.
    auto looks = [&](const char* name) {
        ctl::Paint(host.m_hWnd);
        EXPECT_LOOKS(b.m_hWnd, name);
    };
    EXPECT_EQ(shown(), kRed);
    b.SetCheck(1);
    EXPECT_EQ(shown(), kBlue);
    ctl::MoveTo(b.m_hWnd, 5, 5);
    EXPECT_EQ(shown(), kWhite);
    looks("bitmap-button-on-hovered");
    // The pointer is still over the button, so unchecking moves from the checked hover bitmap to
    // the unchecked one, not to the plain red.
    b.SetCheck(0);
    EXPECT_EQ(shown(), kGreen);
    ctl::MoveTo(b.m_hWnd, 50, 50);
    EXPECT_EQ(shown(), kRed);
    b.EnableWindow(FALSE);
    EXPECT_EQ(shown(), kBlack);
    looks("bitmap-button-disabled");
    // Drawn at its own size from (0, 0): beyond it the parent shows through.
    EXPECT_EQ(ctl::Shot(b.m_hWnd).At(15, 15), kWhite);
    // A missing bitmap draws nothing.
    b.SetBitmaps(off.get(), offHot.get(), on.get(), onHot.get(), nullptr);
    // White is the host's background. Black here would mean the earlier disabled picture had been
    // left standing.
    EXPECT_EQ(shown(), kWhite);
}

TEST(ZelkBitmapButton, TheTransparentColourLetsTheParentShow) {
    ctl::Host host;
    auto face = ctl::MakeBitmap(10, 10, [](int x, int) { return x < 5 ? kRed : kGreen; });
    ZelkBitmapButton b;
    ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 30, 30), &host, 5));
    // The same bitmap fills all five places, so check, hover and enabling cannot affect the
    // result.
    b.SetBitmaps(face.get(), face.get(), face.get(), face.get(), face.get());
    // The default has its top byte set, which RGB() never produces, so it equals no ordinary
    // colour.
    EXPECT_EQ(b.GetTransparentColor(), 0xFFFFFFFFu);
    b.SetTransparentColor(kGreen);
    ctl::Paint(host.m_hWnd);
    ctl::Shot s(b.m_hWnd);
    EXPECT_EQ(s.At(2, 5), kRed);
    EXPECT_EQ(s.At(7, 5), kWhite);  // the host's background
    EXPECT_LOOKS(b.m_hWnd, "bitmap-button-transparent");
}

TEST(ZelkCheckButton, BoxTickAndIndeterminateFill) {
    ctl::Host host;
    ZelkCheckButton b;
    ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 40), &host, 5));
    b.SetWindowText("Label");
    b.SetTextColor(kBlue);
    // Each call returns its own copy of the pixels, so the three results stay valid after later
    // repaints. EXPECT_LOOKS instead looks at the window as last drawn, so it has to come before
    // the next call.
    auto shot = [&](int check) {
        b.SetCheck(check);
        b.Invalidate();
        ctl::Paint(host.m_hWnd);
        return ctl::Shot(b.m_hWnd);
    };
    // The box: (1, 1) to (13, 13), framed in the text colour.
    ctl::Shot off = shot(0);
    EXPECT_LOOKS(b.m_hWnd, "check-button-off");
    EXPECT_EQ(off.At(1, 1), kBlue);
    // The frame's last row and column are 12, because a GDI rectangle leaves out its right and
    // bottom edges.
    EXPECT_EQ(off.At(12, 12), kBlue);
    EXPECT_EQ(off.At(7, 1), kBlue);
    EXPECT_EQ(off.At(7, 7), 0x808080u);
    // This point lies on the tick's path, so grey here proves that no tick is drawn when the check
    // is 0.
    EXPECT_EQ(off.At(4, 9), 0x808080u);
    EXPECT_EQ(off.At(14, 18), 0x808080u);
    // Ticked: a two-pixel red line through (2, 7), (6, 11) and (12, 2).
    ctl::Shot ticked = shot(1);
    EXPECT_LOOKS(b.m_hWnd, "check-button-ticked");
    // Down the first stroke x and y grow together: (3, 8), (4, 9). The second climbs 9 rows over 6
    // columns, 1.5 a column, so x 8 gives 11 - 3 = 8 and x 10 gives 11 - 6 = 5.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{3, 8}, {4, 9}, {6, 11}, {8, 8}, {10, 5}})
        EXPECT_EQ(ticked.At(x, y), kRed) << x << "," << y;
    EXPECT_EQ(ticked.At(9, 11), 0x808080u);
    // Indeterminate: the inside of the box filled grey.
    ctl::Shot grey = shot(2);
    EXPECT_LOOKS(b.m_hWnd, "check-button-indeterminate");
    // The inner corners (2, 2) and (11, 11) show that the fill reaches right up to the frame. Its
    // 0x7D differs from the 0x80 of the background, so the two cannot be confused.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {7, 7}, {11, 11}})
        EXPECT_EQ(grey.At(x, y), RGB(0x7D, 0x7D, 0x7D)) << x << "," << y;
    EXPECT_EQ(grey.At(1, 1), kBlue);
    // The label from x 16, in the DC's own colours.
    bool ink = false;
    // The label is black although the text colour was set to blue, so black pixels can belong to
    // the label but not to the frame.
    for (int x = 16; x < 60; ++x)
        for (int y = 0; y < 20; ++y) ink = ink || grey.At(x, y) == kBlack;
    EXPECT_TRUE(ink);
    for (int y = 0; y < 20; ++y) EXPECT_NE(grey.At(15, y), kBlack);
    bool startsThere = false;  // the L's stem, right at the start
    for (int x = 16; x < 19; ++x)
        for (int y = 0; y < 20; ++y) startsThere = startsThere || grey.At(x, y) == kBlack;
    EXPECT_TRUE(startsThere);

    // The label stands in the middle of a taller button.
    ZelkCheckButton tall;
    ASSERT_TRUE(tall.Create(WS_CHILD | WS_VISIBLE, CRect(20, 50, 120, 100), &host, 6));
    tall.SetWindowText("Label");
    tall.Invalidate();
    ctl::Paint(host.m_hWnd);
    ctl::Shot middle(tall.m_hWnd);
    EXPECT_LOOKS(tall.m_hWnd, "check-button-tall");
    int firstInk = -1, lastInk = -1;
    // Rows must be the outer loop: the first black pixel met is then in the topmost inked row, and
    // the last one in the lowest.
    for (int y = 0; y < 50; ++y)
        for (int x = 16; x < 60; ++x)
            if (middle.At(x, y) == kBlack) {
                if (firstInk < 0) firstInk = y;
                lastInk = y;
            }
    ASSERT_GE(firstInk, 0);
    // Ink in rows 18 to 30 would sum to 48 and pass. The slack of 8 lets the middle of the text
    // sit about 4 rows off.
    EXPECT_NEAR(firstInk + lastInk, 50, 8);  // as far from the top as from the bottom

    // Focused: a dotted frame round the label, a pixel wider than its text on each side.
    b.SetFocus();
    b.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_LOOKS(b.m_hWnd, "check-button-focused");
}

// No button is pressed here. With the capture the button also receives moves beyond its edge, and
// can so notice the pointer leaving; x 80 is past its width of 40.
TEST_F(ButtonFixture, HoveringHoldsTheMouseUntilItLeaves) {
    ctl::MoveTo(B(), 10, 10);
    EXPECT_EQ(::GetCapture(), B());
    ctl::MoveTo(B(), 80, 10);
    EXPECT_NE(::GetCapture(), B());
}
