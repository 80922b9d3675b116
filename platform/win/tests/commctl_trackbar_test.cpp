// The trackbar: mouse and keys in, WM_HSCROLL / WM_VSCROLL codes and
// positions out; the TBM_* messages; custom draw and pixels.
#include <string>

#include "controls/BarTimers.h"
#include "win/commctrl.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

// Drives a real trackbar inside a recording parent window and checks what comes back. Tests inject
// mouse input or send keys and messages, then pump the queue; the parent's scroll handler turns
// each notification into one of these records, appended to a list the fixture shares with its
// tests. Expectations then compare that list, the bar's own answers and pixels read from the
// parent. Set-up leaves the bar at position 4 of 0..10 with an empty list, and a test that scrolls
// in several rounds must empty the list before each one.
struct Scroll {
    WORD code;
    // Holds a position for the thumb codes only, such as 6 and then 10 in the drag test; page
    // codes leave it 0, so there the position is read back from the bar.
    WORD pos;
    int trackPos;  // TBM_GETPOS while the parent hears the code
};

// A popup parent at (100, 100) and a 200 x 30 trackbar at (10, 10) in it:
// the thumb is 11 px wide and its left edge runs over x 8..181 (173 px).
class TrackbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorder();
        parent = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 250, nullptr, nullptr, nullptr,
                                nullptr);
        // lParam is the handle of the bar that scrolled, so one handler can ask whichever bar sent
        // the message. The nested TBM_GETPOS shows that the bar has moved before it notifies.
        Handlers()[{parent, WM_HSCROLL}] = [this](HWND, WPARAM w, LPARAM l) -> LRESULT {
            HWND from = reinterpret_cast<HWND>(l);
            got.push_back(Scroll{LOWORD(w), HIWORD(w), static_cast<int>(SendMessage(from, TBM_GETPOS, 0, 0))});
            return 0;
        };
        // Both directions fill the same list, so a test that cares which message arrived has to
        // count it in the log.
        Handlers()[{parent, WM_VSCROLL}] = Handlers()[{parent, WM_HSCROLL}];
        bar = Make(0, 10, 10, 200, 30);
        // The range goes first because TBM_SETPOS clamps to the range in force.
        SendMessage(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
        SendMessage(bar, TBM_SETPOS, TRUE, 4);
        WinPumpMessages();
        ClearLog();
        got.clear();
    }
    void TearDown() override {
        // Handlers go before the window: some capture locals of a test body that has already
        // ended, and messages sent during destruction must not reach them.
        Handlers().clear();
        DestroyWindow(parent);
    }
    // Coordinates are in the parent's client area. All bars share id 77, so they are told apart by
    // handle, and as children they are destroyed along with the parent.
    HWND Make(DWORD style, int x, int y, int w, int h) {
        return CreateWindowEx(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(77), nullptr, nullptr);
    }
    // A click at a point of the trackbar's client area.
    void Click(HWND t, int x, int y) {
        POINT p{x, y};
        // Injected mouse input takes screen coordinates: with the parent at 100 and the bar at 10,
        // client x 150 becomes 260.
        ClientToScreen(t, &p);
        WinInjectMouse(p.x, p.y, 1, true);
        WinInjectMouse(p.x, p.y, 1, false);
        WinPumpMessages();
    }
    std::vector<WORD> Codes() const {
        std::vector<WORD> c;
        for (const Scroll& s : got) c.push_back(s.code);
        return c;
    }
    int Pos(HWND t) { return static_cast<int>(SendMessage(t, TBM_GETPOS, 0, 0)); }
    // The rectangle is in the bar's own client coordinates; add the bar's origin before reading
    // pixels of the parent.
    RECT Thumb(HWND t) {
        RECT r{};
        SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    HWND parent = nullptr, bar = nullptr;
    std::vector<Scroll> got;
};

}  // namespace

// The thumb's left edge is 8 + 173 * position / range, rounded down: position 4 of 10 gives 8 + 69
// = 77. A click at 150 lies right of 77..88, so the bar moves one page of 2, from 4 to 6.
TEST_F(TrackbarTest, ClicksBesideTheThumbPageTowardThem) {
    RECT th = Thumb(bar);
    EXPECT_EQ(th.left, 77);
    EXPECT_EQ(th.right, 88);
    struct Case {
        int start, x;
        int pos;
        std::vector<WORD> codes;
    };
    const Case cases[] = {
        {4, 150, 6, {TB_PAGEDOWN, TB_ENDTRACK}},  // right of the thumb: a page (a fifth of 0..10) on
        {4, 20, 2, {TB_PAGEUP, TB_ENDTRACK}},
        {9, 195, 10, {TB_PAGEDOWN, TB_ENDTRACK}},  // held at the maximum
    };
    for (const Case& c : cases) {
        SendMessage(bar, TBM_SETPOS, TRUE, c.start);
        // Drops the codes of the previous case; TBM_SETPOS itself adds none.
        got.clear();
        Click(bar, c.x, 15);
        EXPECT_EQ(Pos(bar), c.pos) << c.x;
        EXPECT_EQ(Codes(), c.codes) << c.x;
        // The parent reads the new position while it hears the request.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].trackPos, c.pos);
        EXPECT_EQ(got[0].pos, 0);
    }
    EXPECT_EQ(RecordsOf(WM_HSCROLL).back().lParam, reinterpret_cast<LPARAM>(bar));
    // The click gives the bar the keyboard focus, while the mouse capture must be gone once the
    // button is up.
    EXPECT_EQ(GetFocus(), bar);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The press pages from 0 to 2, and the first two ticks go on to 4 and 6. There the thumb lies
// under the mouse, so the other two ticks send nothing: three page codes in all, then the end code
// on release.
TEST_F(TrackbarTest, HeldPressRepeatsUntilTheThumbReachesIt) {
    SendMessage(bar, TBM_SETPOS, TRUE, 0);
    POINT p{120, 15};  // position 6's thumb (x 111..121) covers it
    ClientToScreen(bar, &p);
    WinInjectMouse(p.x, p.y, 1, true);
    // Posted ticks replace waiting for the real timer, which keeps the number of repeats fixed.
    for (int i = 0; i < 4; ++i) PostMessage(bar, WM_TIMER, winsys::kTrackRepeatTimer, 0);
    WinInjectMouse(p.x, p.y, 1, false);
    WinPumpMessages();
    EXPECT_EQ(Codes(), (std::vector<WORD>{TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(Pos(bar), 6);
}

// The press lands 5 px into the thumb, and that offset is kept: 35 px on, the left edge is wanted
// at 112, and (112 - 8) * 10 / 173 gives position 6.
TEST_F(TrackbarTest, DraggingTheThumbTracksThenEnds) {
    POINT p{82, 15};  // inside the thumb at 4
    ClientToScreen(bar, &p);
    // Copied first, since the next assignment replaces the handler that does the recording.
    auto heard = Handlers()[{parent, WM_HSCROLL}];
    Handlers()[{parent, WM_HSCROLL}] = [&](HWND h, WPARAM w, LPARAM l) -> LRESULT {
        heard(h, w, l);
        // True only after the first code, so the extra input is injected once. The move to +36
        // still means position 6 and sends nothing; the one to +500 is held at 10. That leaves
        // four codes, not five.
        if (got.size() == 1) {
            // The trackbar holds the mouse now: wherever it goes, it hears it.
            WinInjectMouse(p.x + 36, p.y + 40, 0, false);  // the same position, away from the bar
            WinInjectMouse(p.x + 500, p.y, 0, false);      // past the end
            WinInjectMouse(p.x + 500, p.y, 1, false);
        }
        return 0;
    };
    WinInjectMouse(p.x, p.y, 1, true);
    WinInjectMouse(p.x + 35, p.y, 0, false);  // 35 px right: two positions on
    WinPumpMessages();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].code, TB_THUMBTRACK);
    EXPECT_EQ(got[0].pos, 6);
    EXPECT_EQ(got[1].code, TB_THUMBTRACK);
    EXPECT_EQ(got[1].pos, 10);
    EXPECT_EQ(got[2].code, TB_THUMBPOSITION);
    EXPECT_EQ(got[2].pos, 10);
    EXPECT_EQ(got[3].code, TB_ENDTRACK);
    EXPECT_EQ(Pos(bar), 10);
}

// Keys are sent straight to the bar, so the focus does not matter. Down and right raise the
// position, up and left lower it, and the end code comes with the key's release, not its press.
TEST_F(TrackbarTest, KeysStepByLineAndPageAndEndTrackOnRelease) {
    SendMessage(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));  // page 20
    SendMessage(bar, TBM_SETLINESIZE, 0, 3);
    struct Case {
        int vk;
        int pos;  // from 50
        WORD code;
    };
    const Case cases[] = {
        {VK_RIGHT, 53, TB_LINEDOWN}, {VK_DOWN, 53, TB_LINEDOWN}, {VK_LEFT, 47, TB_LINEUP}, {VK_UP, 47, TB_LINEUP},
        {VK_NEXT, 70, TB_PAGEDOWN},  {VK_PRIOR, 30, TB_PAGEUP},  {VK_HOME, 0, TB_TOP},     {VK_END, 100, TB_BOTTOM},
    };
    for (const Case& c : cases) {
        // Each case starts from 50 again: a line of 3 gives 53 or 47, a page of 20 gives 70 or 30.
        SendMessage(bar, TBM_SETPOS, TRUE, 50);
        got.clear();
        SendMessage(bar, WM_KEYDOWN, static_cast<WPARAM>(c.vk), 0);
        SendMessage(bar, WM_KEYUP, static_cast<WPARAM>(c.vk), 0);
        EXPECT_EQ(Pos(bar), c.pos) << c.vk;
        EXPECT_EQ(Codes(), (std::vector<WORD>{c.code, TB_ENDTRACK})) << c.vk;
    }
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0) & 1, 1);
}

TEST_F(TrackbarTest, VerticalTrackbarSendsVScroll) {
    HWND v = Make(TBS_VERT, 240, 10, 30, 200);
    SendMessage(v, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    SendMessage(v, TBM_SETPOS, TRUE, 4);
    got.clear();
    ClearLog();
    Click(v, 15, 150);
    EXPECT_EQ(Pos(v), 6);
    EXPECT_EQ(Codes(), (std::vector<WORD>{TB_PAGEDOWN, TB_ENDTRACK}));
    // The list cannot tell the two messages apart, so the log is counted: one page code and one
    // end code, both as WM_VSCROLL.
    EXPECT_EQ(Count(parent, WM_VSCROLL), 2);
    EXPECT_EQ(Count(parent, WM_HSCROLL), 0);
    RECT th = Thumb(v);
    EXPECT_EQ(th.bottom - th.top, 11);  // along the bar
}

TEST_F(TrackbarTest, RangePositionPageAndLineMessages) {
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT answer;
    };
    // The rows run in order on one bar, and each relies on the state left by those before it. The
    // page size is 10 / 5 = 2, then 50 / 5 = 10, and stays 7 once set, even when the maximum
    // becomes 100. Moving or inserting a row changes the later answers.
    const Case cases[] = {
        {TBM_GETRANGEMIN, 0, 0, 0},
        {TBM_GETRANGEMAX, 0, 0, 10},
        {TBM_GETPAGESIZE, 0, 0, 2},  // a fifth of the range
        {TBM_SETRANGEMAX, TRUE, 50, 0},
        {TBM_GETPAGESIZE, 0, 0, 10},  // follows the range until set
        {TBM_SETPAGESIZE, 0, 7, 10},  // answers the old size
        {TBM_SETRANGEMAX, TRUE, 100, 0},
        {TBM_GETPAGESIZE, 0, 0, 7},  // kept once set
        {TBM_GETLINESIZE, 0, 0, 1},
        {TBM_SETLINESIZE, 0, 4, 1},
        {TBM_SETPOS, TRUE, 500, 0},
        {TBM_GETPOS, 0, 0, 100},  // clamped
        {TBM_SETRANGEMIN, TRUE, -20, 0},
        {TBM_SETPOS, FALSE, -90, 0},
        {TBM_GETPOS, 0, 0, -20},
        {TBM_SETRANGE, TRUE, MAKELPARAM(5, 8), 0},
        {TBM_GETPOS, 0, 0, 5},  // the range pulls the position in
        {TBM_SETSEL, FALSE, MAKELPARAM(6, 7), 0},
        {TBM_GETSELSTART, 0, 0, 6},
        {TBM_GETSELEND, 0, 0, 7},
        {TBM_SETSELEND, FALSE, 8, 0},
        {TBM_GETSELEND, 0, 0, 8},
        {TBM_CLEARSEL, FALSE, 0, 0},
        {TBM_GETSELSTART, 0, 0, 0},
        {TBM_SETTIPSIDE, TBTS_BOTTOM, 0, TBTS_TOP},
    };
    // Failures print the message as its offset from WM_USER.
    for (const Case& c : cases) EXPECT_EQ(SendMessage(bar, c.msg, c.w, c.l), c.answer) << "message " << c.msg - WM_USER;
    // Setting positions and ranges tells the parent nothing.
    EXPECT_TRUE(got.empty());
}

TEST_F(TrackbarTest, TicksCountTheEndsAndSitUnderTheirPositions) {
    HWND t = Make(TBS_AUTOTICKS, 10, 60, 200, 30);
    SendMessage(t, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), 11);  // every position
    SendMessage(t, TBM_SETTICFREQ, 5, 0);
    EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), 3);  // 0, 5, 10
    // The count includes both ends but the index does not: of 0, 5 and 10, only 5 can be fetched,
    // as index 0.
    EXPECT_EQ(SendMessage(t, TBM_GETTIC, 0, 0), 5);
    EXPECT_EQ(SendMessage(t, TBM_GETTIC, 1, 0), -1);
    EXPECT_TRUE(SendMessage(t, TBM_SETTIC, 0, 2));
    EXPECT_FALSE(SendMessage(t, TBM_SETTIC, 0, 11));
    EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), 4);
    auto* tics = reinterpret_cast<DWORD*>(SendMessage(t, TBM_GETPTICS, 0, 0));
    ASSERT_NE(tics, nullptr);
    // The array also leaves out the ends and is sorted by position: 2 was added after 5 yet stands
    // first. This makes 5 index 1 from here on.
    EXPECT_EQ(tics[0], 2u);
    EXPECT_EQ(tics[1], 5u);
    // A tic's place is the middle of the thumb at its position.
    SendMessage(t, TBM_SETPOS, TRUE, 5);
    RECT th = Thumb(t);
    EXPECT_EQ(SendMessage(t, TBM_GETTICPOS, 1, 0), (th.left + th.right) / 2);
    // The tic under the thumb is drawn in the text colour below it.
    WinPumpMessages();
    POINT at{(th.left + th.right) / 2, th.bottom + 2};
    MapWindowPoints(t, parent, &at, 1);
    EXPECT_EQ(Pixel(parent, at.x, at.y), 0x000000u);
    SendMessage(t, TBM_CLEARTICS, TRUE, 0);
    // Clearing leaves the two end tics, whereas TBS_NOTICKS below has not even those.
    EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), 2);
    HWND none = Make(TBS_NOTICKS, 10, 100, 200, 30);
    EXPECT_EQ(SendMessage(none, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(TrackbarTest, ThumbAndChannelRectanglesAndPixels) {
    RECT ch{};
    SendMessage(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
    struct Case {
        int pos;
        int left;
    };
    // Both ends keep an 8 px margin: at the maximum the 11 px thumb covers 181..192 of 200.
    const Case cases[] = {{0, 8}, {4, 77}, {10, 181}};
    for (const Case& c : cases) {
        SendMessage(bar, TBM_SETPOS, TRUE, c.pos);
        // The bar has to repaint before its pixels are read.
        WinPumpMessages();
        RECT th = Thumb(bar);
        EXPECT_EQ(th.left, c.left) << c.pos;
        EXPECT_GE(th.left, ch.left);
        EXPECT_LE(th.right, ch.right);
        // The thumb's face is there, in the parent's pixels.
        EXPECT_EQ(Pixel(parent, 10 + th.left + 5, 10 + th.top + 5), 0xC0C0C0u) << c.pos;
        EXPECT_EQ(Pixel(parent, 10 + th.left, 10 + th.top), 0xFFFFFFu) << c.pos;  // its lit corner
    }
    EXPECT_EQ(SendMessage(bar, TBM_GETTHUMBLENGTH, 0, 0), 17);
    HWND fixed = Make(TBS_FIXEDLENGTH | TBS_BOTH, 10, 60, 200, 40);
    SendMessage(fixed, TBM_SETTHUMBLENGTH, 12, 0);
    EXPECT_EQ(SendMessage(fixed, TBM_GETTHUMBLENGTH, 0, 0), 12);
    RECT th = Thumb(fixed);
    EXPECT_EQ(th.bottom - th.top, 12);
}

TEST_F(TrackbarTest, BackgroundComesFromCtlColorStatic) {
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    // Answers for this bar alone. The brush shows at (2, 2), a point clear of the thumb and the
    // channel.
    Handlers()[{parent, WM_CTLCOLORSTATIC}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        return reinterpret_cast<HWND>(l) == bar ? reinterpret_cast<LRESULT>(green) : 0;
    };
    InvalidateRect(bar, nullptr, TRUE);
    WinPumpMessages();
    EXPECT_EQ(Pixel(parent, 10 + 2, 10 + 2), Rgb(0, 128, 0));
    // The handler goes before the brush, or a later paint could be handed a deleted one.
    Handlers().erase({parent, WM_CTLCOLORSTATIC});
    DeleteObject(green);
}

TEST_F(TrackbarTest, CustomDrawNamesTicsChannelThumbAndCanSkipOne) {
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    Handlers()[{parent, WM_NOTIFY}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(l);
        if (cd->hdr.code != NM_CUSTOMDRAW || cd->hdr.hwndFrom != bar) return 0;
        stages.emplace_back(cd->dwDrawStage, cd->dwItemSpec);
        EXPECT_NE(cd->hdc, nullptr);
        // These flags request the per-item calls and the closing one; without them only the first
        // stage would arrive. No item asks for a call after its own drawing, so none is expected
        // below.
        if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        if (cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == TBCD_THUMB) return CDRF_SKIPDEFAULT;
        return CDRF_DODEFAULT;
    };
    InvalidateRect(bar, nullptr, TRUE);
    WinPumpMessages();
    std::vector<std::pair<DWORD, DWORD_PTR>> want{{CDDS_PREPAINT, 0},
                                                  {CDDS_ITEMPREPAINT, TBCD_TICS},
                                                  {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
                                                  {CDDS_ITEMPREPAINT, TBCD_THUMB},
                                                  {CDDS_POSTPAINT, 0}};
    EXPECT_EQ(stages, want);
    // The thumb was skipped: the background shows where it would be.
    RECT th = Thumb(bar);
    // The thumb's face has the same grey as the background and would prove nothing, so its edge is
    // read: a drawn thumb has a white corner here.
    EXPECT_EQ(Pixel(parent, 10 + th.left, 10 + th.top), 0xC0C0C0u);
    EXPECT_EQ(Pixel(parent, 10 + th.left + 5, 10 + th.top + 1), 0xC0C0C0u);
    // The handler refers to the local list of stages, which ends with this test.
    Handlers().erase({parent, WM_NOTIFY});
}

TEST_F(TrackbarTest, BuddiesStandBesideTheTrackbar) {
    HWND left =
        CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 30, 10, parent, nullptr, nullptr, nullptr);
    HWND right =
        CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, parent, nullptr, nullptr, nullptr);
    // wParam TRUE picks the left buddy and FALSE the right one; the answer 0 means there was none
    // before.
    EXPECT_EQ(SendMessage(bar, TBM_SETBUDDY, TRUE, reinterpret_cast<LPARAM>(left)), 0);
    EXPECT_EQ(SendMessage(bar, TBM_SETBUDDY, FALSE, reinterpret_cast<LPARAM>(right)), 0);
    EXPECT_EQ(SendMessage(bar, TBM_GETBUDDY, TRUE, 0), reinterpret_cast<LRESULT>(left));
    RECT l, r;
    GetWindowRect(left, &l);
    GetWindowRect(right, &r);
    EXPECT_EQ(l.right, 100 + 10);
    // Screen coordinates: the bar's top is at 110, and (30 - 10) / 2 = 10 px more centres the 10
    // px high buddy.
    EXPECT_EQ(l.top, 100 + 10 + 10);  // centred on the 30 px bar
    EXPECT_EQ(r.left, 100 + 210);
}

// The bar makes its own tip under TBS_TOOLTIPS. It appears on the press, before any move, showing
// 4; dragging 35 px leads to 6, as in the drag test, and the release hides it.
TEST_F(TrackbarTest, PositionTipFollowsTheThumbWhileItIsDragged) {
    HWND t = Make(TBS_TOOLTIPS, 10, 60, 200, 30);
    SendMessage(t, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    SendMessage(t, TBM_SETPOS, TRUE, 4);
    auto tip = reinterpret_cast<HWND>(SendMessage(t, TBM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, nullptr);
    auto text = [&] {
        char buf[16] = {};
        GetWindowText(tip, buf, sizeof buf);
        return std::string(buf);
    };
    POINT p{82, 15};  // on the thumb
    ClientToScreen(t, &p);
    WinInjectMouse(p.x, p.y, 1, true);
    WinPumpMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(text(), "4");
    WinInjectMouse(p.x + 35, p.y, 0, false);
    WinPumpMessages();
    EXPECT_EQ(text(), "6");
    RECT tr, th;
    GetWindowRect(tip, &tr);
    SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&th));
    // Converts the rectangle as two points, from the bar's client area to the screen, to match
    // what GetWindowRect gives for the tip.
    MapWindowPoints(t, nullptr, reinterpret_cast<POINT*>(&th), 2);
    EXPECT_EQ(tr.left, th.left);
    EXPECT_LE(tr.bottom, th.top);  // above the thumb (TBTS_TOP)
    WinInjectMouse(p.x + 35, p.y, 1, false);
    WinPumpMessages();
    EXPECT_FALSE(IsWindowVisible(tip));
}
