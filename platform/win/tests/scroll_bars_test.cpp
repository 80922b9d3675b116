// Scroll bars: the SCROLLINFO model, the bars of WS_HSCROLL / WS_VSCROLL
// windows (layout, showing and hiding, hit tests, presses, repeats, thumb
// dragging, pixels) and the "ScrollBar" control.
#include "controls/ScrollBars.h"
#include "gdi_fixture.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

struct Scroll {
    WORD code;
    WORD pos;
};

std::vector<Scroll> Scrolls(UINT msg, HWND to, LPARAM from = 0) {
    std::vector<Scroll> out;
    for (const Rec& r : RecordsOf(msg))
        if (r.hwnd == to && r.lParam == from) out.push_back(Scroll{LOWORD(r.wParam), HIWORD(r.wParam)});
    return out;
}

std::vector<WORD> Codes(const std::vector<Scroll>& s) {
    std::vector<WORD> out;
    for (const Scroll& x : s) out.push_back(x.code);
    return out;
}

SCROLLINFO Info(UINT mask, int min, int max, UINT page, int pos) {
    return SCROLLINFO{sizeof(SCROLLINFO), mask, min, max, page, pos, 0};
}

void Press(int x, int y) { WinInjectMouse(x, y, 1, true); }
void Release(int x, int y) { WinInjectMouse(x, y, 1, false); }

// A 100 x 216 popup at (100, 100) with a vertical bar: the bar is x 84..99 of
// the window, its arrows y 0..15 and 200..215, its channel y 16..199 (184 px).
// With range 0..99 and page 10 the thumb is 18 px long and moves over 166 px
// for positions 0..90.
class VBar : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorder();
        hwnd = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 100, 100, 100, 216, nullptr,
                              nullptr, nullptr, nullptr);
        SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0);
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        WinPumpMessages();
        ClearLog();
    }
    void TearDown() override {
        Handlers().clear();
        DestroyWindow(hwnd);
    }
    void Click(int wy) {
        Press(100 + 92, 100 + wy);
        Release(100 + 92, 100 + wy);
        WinPumpMessages();
    }
    int Pos() { return GetScrollPos(hwnd, SB_VERT); }
    // The first row of the channel, from `from` down, holding the thumb's black lower edge.
    int ThumbBottom() {
        for (int y = 16; y < 200; ++y)
            if (Pixel(hwnd, 92, y) == 0x000000) return y;
        return -1;
    }
    HWND hwnd = nullptr;
};

}  // namespace

TEST(ScrollModel, PageAndPositionAreClampedToTheRange) {
    struct Case {
        int min, max;
        UINT page;
        int pos;
        UINT wantPage;
        int wantPos;
    };
    const Case cases[] = {
        {0, 100, 10, 95, 10, 91},                               // the last page ends at the maximum
        {0, 100, 0, 150, 0, 100},                               // no page: the maximum itself
        {0, 100, 1, 100, 1, 100},                               // a page of one changes nothing
        {0, 100, 0, -5, 0, 0},       {10, 20, 20, 15, 11, 10},  // the page shrinks to the whole range
        {0, 9, 10, 5, 10, 0},                                   // a page holding everything leaves one position
        {-50, 50, 25, -60, 25, -50},
    };
    for (const Case& c : cases) {
        winsys::ScrollModel m;
        SCROLLINFO si = Info(SIF_ALL, c.min, c.max, c.page, c.pos);
        EXPECT_EQ(m.Apply(si), c.wantPos) << c.min << ".." << c.max << " page " << c.page << " pos " << c.pos;
        EXPECT_EQ(m.page, c.wantPage);
    }
}

TEST(WindowScrollBars, BarsComeOutOfTheClientArea) {
    RegisterRecorder();
    struct Case {
        DWORD style, ex;
        RECT client;
    };
    const Case cases[] = {
        {WS_VSCROLL, 0, {0, 0, 184, 100}},
        {WS_HSCROLL, 0, {0, 0, 200, 84}},
        {WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 184, 84}},
        {WS_VSCROLL | WS_BORDER, 0, {0, 0, 182, 98}},
        {WS_VSCROLL, WS_EX_LEFTSCROLLBAR, {0, 0, 184, 100}},
    };
    for (const Case& c : cases) {
        HWND h = CreateWindowEx(c.ex, "Recorder", "", WS_POPUP | c.style, 10, 10, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
        RECT r;
        GetClientRect(h, &r);
        EXPECT_TRUE(EqualRect(&r, &c.client))
            << std::hex << c.style << " " << c.ex << std::dec << ": " << r.right << "x" << r.bottom;
        DestroyWindow(h);
    }
    // The left bar puts the client area's origin after it.
    HWND left = CreateWindowEx(WS_EX_LEFTSCROLLBAR, "Recorder", "", WS_POPUP | WS_VSCROLL, 10, 10, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    POINT o{0, 0};
    ClientToScreen(left, &o);
    EXPECT_EQ(o.x, 10 + 16);
    DestroyWindow(left);
}

TEST(WindowScrollBars, HitTestsNameTheBars) {
    RegisterRecorder();
    HWND h = CreateWindowEx(WS_EX_LEFTSCROLLBAR, "Recorder", "", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 100, 100, 200, 100,
                            nullptr, nullptr, nullptr, nullptr);
    struct Case {
        int x, y;
        LRESULT hit;
    };
    const Case cases[] = {{105, 150, HTVSCROLL}, {150, 190, HTHSCROLL}, {150, 150, HTCLIENT}, {290, 150, HTCLIENT}};
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
    DestroyWindow(h);
}

TEST(WindowScrollBars, RangeThatFitsThePageHidesTheBarUnlessAskedToDisable) {
    RegisterRecorder();
    HWND h = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
    auto clientWidth = [&] {
        RECT r;
        GetClientRect(h, &r);
        return r.right;
    };
    struct Step {
        UINT mask;
        int max;
        UINT page;
        bool shown;
        int width;
    };
    const Step steps[] = {
        {SIF_RANGE | SIF_PAGE, 99, 100, false, 200},                       // everything fits: hidden
        {SIF_RANGE | SIF_PAGE, 199, 100, true, 184},                       // more than a page: shown
        {SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 50, 100, true, 184},  // fits, but kept and disabled
        {SIF_RANGE | SIF_PAGE, 300, 100, true, 184},                       // scrolls again: enabled
        {SIF_POS, 0, 0, true, 184},                                        // a position alone keeps the bar
    };
    ClearLog();
    for (const Step& s : steps) {
        SCROLLINFO si = Info(s.mask, 0, s.max, s.page, 0);
        SetScrollInfo(h, SB_VERT, &si, TRUE);
        EXPECT_EQ((GetWindowLong(h, GWL_STYLE) & WS_VSCROLL) != 0, s.shown) << s.max << "/" << s.page;
        EXPECT_EQ(clientWidth(), s.width) << s.max << "/" << s.page;
    }
    // The application hears the client size change.
    EXPECT_GE(Count(h, WM_SIZE), 2);
    // Shown or not, the model is still there to read.
    SCROLLINFO back = Info(SIF_ALL, 0, 0, 0, 0);
    EXPECT_TRUE(GetScrollInfo(h, SB_VERT, &back));
    EXPECT_EQ(back.nMax, 300);
    EXPECT_EQ(back.nPage, 100u);
    // ShowScrollBar forces it either way.
    EXPECT_TRUE(ShowScrollBar(h, SB_BOTH, TRUE));
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
    EXPECT_TRUE(ShowScrollBar(h, SB_VERT, FALSE));
    EXPECT_EQ(clientWidth(), 200);
    DestroyWindow(h);
}

TEST(WindowScrollBars, FunctionsAnswerAsTheirContractsSay) {
    RegisterRecorder();
    HWND plain = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND barred =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_HSCROLL, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    SCROLLINFO si = Info(SIF_ALL, 0, 0, 0, 0);
    EXPECT_FALSE(GetScrollInfo(plain, SB_VERT, &si));  // never had a bar
    EXPECT_TRUE(GetScrollInfo(barred, SB_HORZ, &si));  // the default model
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 100);
    SCROLLINFO bad = si;
    bad.cbSize = 12;
    EXPECT_EQ(SetScrollInfo(barred, SB_HORZ, &bad, FALSE), 0);
    EXPECT_FALSE(GetScrollInfo(barred, SB_HORZ, nullptr));
    EXPECT_EQ(SetScrollInfo(barred, 7, &si, FALSE), 0);
    // SetScrollPos answers the old position; GetScrollRange the range.
    EXPECT_EQ(SetScrollPos(barred, SB_HORZ, 40, FALSE), 0);
    EXPECT_EQ(SetScrollPos(barred, SB_HORZ, 500, FALSE), 40);
    EXPECT_EQ(GetScrollPos(barred, SB_HORZ), 100);
    EXPECT_TRUE(SetScrollRange(barred, SB_HORZ, 5, 60, FALSE));
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(barred, SB_HORZ, &lo, &hi));
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 60);
    EXPECT_EQ(GetScrollPos(barred, SB_HORZ), 60);
    EXPECT_FALSE(SetScrollRange(barred, SB_HORZ, -2000000000, 2000000000, FALSE));
    // EnableScrollBar answers whether anything changed.
    EXPECT_TRUE(EnableScrollBar(barred, SB_HORZ, ESB_DISABLE_LEFT));
    EXPECT_FALSE(EnableScrollBar(barred, SB_HORZ, ESB_DISABLE_LEFT));
    EXPECT_TRUE(EnableScrollBar(barred, SB_HORZ, ESB_ENABLE_BOTH));
    // The SCROLLINFO of the original platform: seven 32-bit fields, mask 0x17 for all.
    EXPECT_EQ(sizeof(SCROLLINFO), 28u);
    EXPECT_EQ(SIF_ALL, 0x17u);
    DestroyWindow(plain);
    DestroyWindow(barred);
}

TEST_F(VBar, PressesSendTheirRequestThenEndScroll) {
    struct Case {
        const char* what;
        int pos;  // set before the press
        int y;    // window y of the press
        std::vector<WORD> codes;
    };
    const Case cases[] = {
        {"up arrow", 30, 8, {SB_LINEUP, SB_ENDSCROLL}},
        {"down arrow", 30, 208, {SB_LINEDOWN, SB_ENDSCROLL}},
        {"channel below the thumb", 0, 100, {SB_PAGEDOWN, SB_ENDSCROLL}},
        {"channel above the thumb", 50, 50, {SB_PAGEUP, SB_ENDSCROLL}},
        {"thumb without a move", 50, 117, {SB_THUMBPOSITION, SB_ENDSCROLL}},
    };
    for (const Case& c : cases) {
        SetScrollPos(hwnd, SB_VERT, c.pos, TRUE);
        ClearLog();
        Click(c.y);
        EXPECT_EQ(Codes(Scrolls(WM_VSCROLL, hwnd)), c.codes) << c.what;
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
    }
}

TEST_F(VBar, ThumbDragReportsTheTrackPositionThenThePosition) {
    SetScrollPos(hwnd, SB_VERT, 50, TRUE);  // thumb at window y 108..125
    int trackSeen = -1;
    Handlers()[{hwnd, WM_VSCROLL}] = [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        if (LOWORD(w) == SB_THUMBTRACK) {
            SCROLLINFO si = Info(SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0);
            GetScrollInfo(h, SB_VERT, &si);
            trackSeen = si.nTrackPos;
            EXPECT_EQ(si.nPos, 50);  // the position waits for the application
            if (HIWORD(w) == 55) {
                // Now that the bar holds the mouse: far below the window, then let go.
                WinInjectMouse(192, 100 + 400, 0, false);
                Release(192, 100 + 400);
            }
        }
        return 0;
    };
    Press(192, 100 + 117);
    WinInjectMouse(192, 100 + 127, 0, false);  // 10 px down: thumb at 118
    WinPumpMessages();
    auto s = Scrolls(WM_VSCROLL, hwnd);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].code, SB_THUMBTRACK);
    EXPECT_EQ(s[0].pos, 55);
    EXPECT_EQ(s[1].code, SB_THUMBTRACK);
    EXPECT_EQ(s[1].pos, 90);
    EXPECT_EQ(s[2].code, SB_THUMBPOSITION);
    EXPECT_EQ(s[2].pos, 90);
    EXPECT_EQ(s[3].code, SB_ENDSCROLL);
    EXPECT_EQ(trackSeen, 90);
    // Nobody moved the position: the thumb goes back to 50.
    EXPECT_EQ(Pos(), 50);
    EXPECT_EQ(ThumbBottom(), 125);
}

TEST_F(VBar, HeldArrowRepeatsOnEachTimerTick) {
    Press(192, 100 + 208);
    PostMessage(hwnd, WM_TIMER, winsys::kScrollRepeatTimer, 0);
    PostMessage(hwnd, WM_TIMER, winsys::kScrollRepeatTimer, 0);
    Release(192, 100 + 208);
    WinPumpMessages();
    EXPECT_EQ(Codes(Scrolls(WM_VSCROLL, hwnd)),
              (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    // The window never sees the repeat timer itself.
    EXPECT_EQ(Count(hwnd, WM_TIMER), 0);
}

TEST_F(VBar, HeldChannelRepeatsUntilTheThumbReachesTheMouse) {
    // The application moves the position by a page, as scrolling windows do.
    Handlers()[{hwnd, WM_VSCROLL}] = [](HWND h, WPARAM w, LPARAM) -> LRESULT {
        if (LOWORD(w) == SB_PAGEDOWN) SetScrollPos(h, SB_VERT, GetScrollPos(h, SB_VERT) + 10, TRUE);
        return 0;
    };
    Press(192, 100 + 60);
    for (int i = 0; i < 3; ++i) PostMessage(hwnd, WM_TIMER, winsys::kScrollRepeatTimer, 0);
    Release(192, 100 + 60);
    WinPumpMessages();
    // 0 -> 10 (thumb 34..51), 10 -> 20 (thumb 53..70 holds y 60): then no more.
    EXPECT_EQ(Codes(Scrolls(WM_VSCROLL, hwnd)), (std::vector<WORD>{SB_PAGEDOWN, SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(Pos(), 20);
}

TEST_F(VBar, DisabledArrowTakesNoPress) {
    SetScrollPos(hwnd, SB_VERT, 30, TRUE);
    EXPECT_TRUE(EnableScrollBar(hwnd, SB_VERT, ESB_DISABLE_DOWN));
    Click(208);
    EXPECT_TRUE(Scrolls(WM_VSCROLL, hwnd).empty());
    Click(8);
    EXPECT_EQ(Codes(Scrolls(WM_VSCROLL, hwnd)), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
    ClearLog();
    EnableScrollBar(hwnd, SB_VERT, ESB_DISABLE_BOTH);
    Click(100);
    EXPECT_TRUE(Scrolls(WM_VSCROLL, hwnd).empty());
}

TEST_F(VBar, ThumbIsDrawnWherePositionAndPagePutIt) {
    struct Case {
        int pos;
        int bottom;  // last row of the thumb
    };
    const Case cases[] = {{0, 33}, {50, 125}, {90, 199}, {200, 199}};
    for (const Case& c : cases) {
        SetScrollPos(hwnd, SB_VERT, c.pos, TRUE);
        EXPECT_EQ(ThumbBottom(), c.bottom) << "pos " << c.pos;
    }
    // A page of half the range makes a thumb of half the channel.
    SCROLLINFO si = Info(SIF_PAGE | SIF_POS, 0, 0, 50, 0);
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    EXPECT_EQ(ThumbBottom(), 16 + 92 - 1);
    // The arrows: a black glyph in the middle of each button, none in the channel's dither.
    int upInk = 0, downInk = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 84; x < 100; ++x) {
            upInk += Pixel(hwnd, x, y) == 0x000000 && y > 1 && y < 14 && x > 85 && x < 98;
            downInk += Pixel(hwnd, x, 200 + y) == 0x000000 && y > 1 && y < 14 && x > 85 && x < 98;
        }
    EXPECT_EQ(upInk, 16);  // 1 + 3 + 5 + 7
    EXPECT_EQ(downInk, 16);
    // The channel is the dither of face and highlight.
    EXPECT_EQ(Pixel(hwnd, 90, 150) ^ Pixel(hwnd, 91, 150), 0xFFFFFFu ^ 0xC0C0C0u);
}

TEST_F(VBar, DisabledBarHasGreyArrowsAndNoThumb) {
    SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 5, 10, 0);
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    EXPECT_EQ(ThumbBottom(), -1);
    int black = 0, grey = 0;
    for (int y = 2; y < 14; ++y)
        for (int x = 86; x < 98; ++x) {
            black += Pixel(hwnd, x, y) == 0x000000;
            grey += Pixel(hwnd, x, y) == 0x808080;
        }
    EXPECT_EQ(black, 0);
    EXPECT_EQ(grey, 16);
}

// ---------------------------------------------------------------- the control

namespace {

class BarControl : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorder();
        parent = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
        // Horizontal, 200 x 16 at (20, 50): arrows x 20..35 and 204..219 in the parent.
        bar = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 20, 50, 200, 16, parent,
                             reinterpret_cast<HMENU>(102), nullptr, nullptr);
        SendMessage(bar, SBM_SETRANGE, 0, 10);
        WinPumpMessages();
        ClearLog();
    }
    void TearDown() override {
        Handlers().clear();
        DestroyWindow(parent);
    }
    HWND parent = nullptr, bar = nullptr;
};

}  // namespace

TEST_F(BarControl, MessagesKeepTheModel) {
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT answer;
        int pos;
    };
    const Case cases[] = {
        {SBM_SETPOS, 4, TRUE, 0, 4},     // answers the old position
        {SBM_SETPOS, 25, FALSE, 4, 10},  // clamped to the range
        {SBM_GETPOS, 0, 0, 10, 10},
        {SBM_SETRANGE, 0, 5, 10, 5},  // a smaller range pulls the position in
        {SBM_SETRANGEREDRAW, 2, 8, 5, 5},
        {SBM_ENABLE_ARROWS, ESB_DISABLE_BOTH, 0, TRUE, 5},
        {SBM_ENABLE_ARROWS, ESB_DISABLE_BOTH, 0, FALSE, 5},
        {SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0, TRUE, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(bar, c.msg, c.w, c.l), c.answer) << std::hex << c.msg;
        EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), c.pos) << std::hex << c.msg;
    }
    int lo = 0, hi = 0;
    SendMessage(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 8);
    // The scroll functions with SB_CTL go through the same messages.
    SCROLLINFO si = Info(SIF_ALL, 0, 99, 20, 95);
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 80);
    SCROLLINFO back = Info(SIF_ALL, 0, 0, 0, 0);
    EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &back));
    EXPECT_EQ(back.nPage, 20u);
    EXPECT_EQ(back.nPos, 80);
    EXPECT_EQ(back.nTrackPos, 80);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 3, TRUE), 80);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 3);
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 2, TRUE));
    EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &lo, &hi));
    EXPECT_EQ(hi, 2);
    // The page of 20 shrinks to the whole range, which leaves one position.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(BarControl, SubclassSeesTheFunctionsAsMessages) {
    static WNDPROC base = nullptr;
    static std::vector<UINT> seen;
    seen.clear();
    base = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= SBM_SETPOS && m <= SBM_GETSCROLLINFO) seen.push_back(m);
            return CallWindowProc(base, h, m, w, l);
        })));
    SCROLLINFO si = Info(SIF_POS, 0, 0, 0, 7);
    SetScrollInfo(bar, SB_CTL, &si, FALSE);
    GetScrollInfo(bar, SB_CTL, &si);
    SetScrollPos(bar, SB_CTL, 1, FALSE);
    GetScrollPos(bar, SB_CTL);
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    EXPECT_EQ(seen,
              (std::vector<UINT>{SBM_SETSCROLLINFO, SBM_GETSCROLLINFO, SBM_SETPOS, SBM_GETPOS, SBM_ENABLE_ARROWS}));
}

TEST_F(BarControl, ClicksAndKeysReachTheParentWithTheBarInLParam) {
    LPARAM me = reinterpret_cast<LPARAM>(bar);
    struct Case {
        const char* what;
        int x;  // parent client x of a click at y 58
        std::vector<WORD> codes;
    };
    SendMessage(bar, SBM_SETPOS, 5, TRUE);
    const Case cases[] = {
        {"right arrow", 212, {SB_LINERIGHT, SB_ENDSCROLL}},
        {"left arrow", 25, {SB_LINELEFT, SB_ENDSCROLL}},
        {"channel left of the thumb", 40, {SB_PAGELEFT, SB_ENDSCROLL}},
        {"channel right of the thumb", 195, {SB_PAGERIGHT, SB_ENDSCROLL}},
    };
    for (const Case& c : cases) {
        ClearLog();
        Press(100 + c.x, 100 + 58);
        Release(100 + c.x, 100 + 58);
        WinPumpMessages();
        EXPECT_EQ(Codes(Scrolls(WM_HSCROLL, parent, me)), c.codes) << c.what;
        EXPECT_TRUE(Scrolls(WM_VSCROLL, parent, me).empty());
    }
    struct Key {
        int vk;
        WORD code;
    };
    const Key keys[] = {{VK_RIGHT, SB_LINERIGHT}, {VK_UP, SB_LINEUP}, {VK_NEXT, SB_PAGEDOWN},
                        {VK_PRIOR, SB_PAGEUP},    {VK_HOME, SB_TOP},  {VK_END, SB_BOTTOM}};
    for (const Key& k : keys) {
        ClearLog();
        SendMessage(bar, WM_KEYDOWN, static_cast<WPARAM>(k.vk), 0);
        SendMessage(bar, WM_KEYUP, static_cast<WPARAM>(k.vk), 0);
        EXPECT_EQ(Codes(Scrolls(WM_HSCROLL, parent, me)), (std::vector<WORD>{k.code, SB_ENDSCROLL})) << k.vk;
    }
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0) & 1, 1);
}

TEST_F(BarControl, ParentBrushPaintsTheChannel) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    Handlers()[{parent, WM_CTLCOLORSCROLLBAR}] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        EXPECT_EQ(reinterpret_cast<HWND>(l), bar);
        return reinterpret_cast<LRESULT>(red);
    };
    SendMessage(bar, SBM_SETPOS, 0, FALSE);
    InvalidateRect(bar, nullptr, TRUE);
    WinPumpMessages();
    EXPECT_GE(Count(parent, WM_CTLCOLORSCROLLBAR), 1);
    // Channel x 36..203 of the bar; the thumb (16 px, no page) sits at its start.
    EXPECT_EQ(Pixel(parent, 20 + 100, 58), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(parent, 20 + 180, 58), Rgb(255, 0, 0));
    EXPECT_NE(Pixel(parent, 20 + 20, 58), Rgb(255, 0, 0));
    Handlers().clear();
    DeleteObject(red);
}

TEST(ScrollBarControlStyles, AlignmentKeepsTheStandardThickness) {
    RegisterRecorder();
    HWND parent = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        DWORD style;
        RECT want;  // in the parent's client area
    };
    const Case cases[] = {
        {SBS_HORZ, {10, 20, 110, 70}},
        {SBS_HORZ | SBS_TOPALIGN, {10, 20, 110, 36}},
        {SBS_HORZ | SBS_BOTTOMALIGN, {10, 54, 110, 70}},
        {SBS_VERT | SBS_LEFTALIGN, {10, 20, 26, 70}},
        {SBS_VERT | SBS_RIGHTALIGN, {94, 20, 110, 70}},
    };
    for (const Case& c : cases) {
        HWND b =
            CreateWindowEx(0, "ScrollBar", "", WS_CHILD | c.style, 10, 20, 100, 50, parent, nullptr, nullptr, nullptr);
        RECT r;
        GetWindowRect(b, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(EqualRect(&r, &c.want))
            << std::hex << c.style << std::dec << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    DestroyWindow(parent);
}

TEST_F(VBar, ModalScriptDrivesAPressAndMayCancelIt) {
    // The press waits for the button; the script, called as the loop idles, lets it go.
    std::vector<WinModalState> seen;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        seen.push_back(s);
        if (seen.size() == 1) Release(192, 100 + 208);
        return TRUE;
    });
    Press(192, 100 + 208);
    WinPumpMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, WinModalKind::ScrollBar);
    EXPECT_EQ(seen[0].window, hwnd);
    EXPECT_EQ(Codes(Scrolls(WM_VSCROLL, hwnd)), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
    // A script that answers FALSE ends the press as if the button were let go.
    ClearLog();
    WinSetModalScript([](const WinModalState&) -> BOOL { return FALSE; });
    Press(192, 100 + 8);
    WinPumpMessages();
    EXPECT_EQ(Codes(Scrolls(WM_VSCROLL, hwnd)), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(GetCapture(), nullptr);
    WinSetModalScript(nullptr);
    Release(192, 100 + 8);
    WinPumpMessages();
}

namespace {

// A bar painted in one go against its parts painted one over another as
// they lie: the arrows, the whole channel, then the thumb over it. The
// pictures agree pixel for pixel wherever the thumb stands, however long.
TEST(ScrollBarPaint, TheThumbCoversTheChannelWhereverItStands) {
    const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH channel = CreatePatternBrush(pat);
    struct Case {
        bool vertical;
        RECT bar;
        int min, max;
        UINT page;
        int pos;
        bool tracking;
        int trackPos;
    };
    const Case cases[] = {
        {true, {3, 2, 19, 215}, 0, 99, 10, 0, false, 0},       {true, {3, 2, 19, 215}, 0, 99, 10, 90, false, 0},
        {true, {3, 2, 19, 215}, 0, 99, 10, 47, false, 0},      {true, {0, 0, 16, 120}, 0, 999, 1, 500, false, 0},
        {true, {0, 0, 16, 120}, -50, 50, 0, 7, false, 0},      {true, {1, 5, 17, 200}, 0, 99, 60, 20, true, 33},
        {false, {2, 3, 190, 19}, 0, 99, 10, 13, false, 0},     {false, {0, 0, 60, 16}, 0, 9, 3, 7, false, 0},
        {false, {4, 1, 211, 17}, 0, 5000, 37, 4963, false, 0}, {true, {2, 1, 18, 44}, 0, 99, 10, 50, false, 0},
    };
    for (const Case& c : cases) {
        winsys::ScrollModel m;
        m.min = c.min;
        m.max = c.max;
        m.page = c.page;
        m.pos = c.pos;
        m.tracking = c.tracking;
        m.trackPos = c.trackPos;
        gditest::Canvas got(220, 220), want(220, 220);
        got.Noise();
        want.Noise();
        SetBrushOrgEx(got.dc(), 1, 2, nullptr);
        SetBrushOrgEx(want.dc(), 1, 2, nullptr);
        winsys::PaintScrollBar(got.dc(), c.bar, c.vertical, m, true, channel);
        const winsys::ScrollLayout l = winsys::LayoutScrollBar(c.bar, c.vertical, m, true);
        using winsys::ArrowDir;
        winsys::PaintArrowButton(want.dc(), l.up, c.vertical ? ArrowDir::Up : ArrowDir::Left, false, false);
        winsys::PaintArrowButton(want.dc(), l.down, c.vertical ? ArrowDir::Down : ArrowDir::Right, false, false);
        FillRect(want.dc(), &l.track, channel);
        RECT t = l.thumb;
        if (l.hasThumb) DrawEdge(want.dc(), &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        EXPECT_TRUE(l.hasThumb || c.bar.bottom - c.bar.top < 50) << c.pos;
        EXPECT_EQ(got.Snapshot(), want.Snapshot()) << (c.vertical ? "vertical " : "horizontal ") << c.pos;
    }
    DeleteObject(channel);
    DeleteObject(pat);
}

}  // namespace
