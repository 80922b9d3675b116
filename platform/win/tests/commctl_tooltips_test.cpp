// Tooltips: tools by window (TTF_IDISHWND, TTF_SUBCLASS) and by area
// (TTM_RELAYEVENT), the delays driven by timer ticks, TTN_NEEDTEXT and the
// text in the tip's pixels, hiding, tracking tips and the TTM_* messages.
#include <cstring>
#include <string>

#include "controls/BarTimers.h"
#include "gdi_fixture.h"
#include "win/commctrl.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

struct Asked {
    UINT_PTR id;
    UINT flags;
};

// A parent at (100, 100) with child 35 at (20, 20), 80 x 30, and a tooltip.
class TipTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorder();
        parent = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
        child = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 20, 20, 80, 30, parent,
                               reinterpret_cast<HMENU>(35), nullptr, nullptr);
        tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
        Handlers()[{parent, WM_NOTIFY}] = [this](HWND, WPARAM w, LPARAM l) -> LRESULT {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            if (hdr->hwndFrom != tip) return 0;
            codes.push_back(hdr->code);
            EXPECT_EQ(w, hdr->idFrom);
            if (hdr->code == TTN_NEEDTEXTA) {
                auto* di = reinterpret_cast<NMTTDISPINFOA*>(l);
                asked.push_back(Asked{hdr->idFrom, di->uFlags});
                EXPECT_EQ(di->lpszText, di->szText);
                if (answer) std::strcpy(di->szText, answer);
            }
            return 0;
        };
        WinPumpMessages();
        ClearLog();
    }
    void TearDown() override {
        Handlers().clear();
        DestroyWindow(parent);
    }
    void AddWindowTool(HWND w, UINT extra = 0) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS | extra;
        ti.hwnd = parent;
        ti.uId = reinterpret_cast<UINT_PTR>(w);
        ti.lpszText = LPSTR_TEXTCALLBACK;
        ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    void AddAreaTool(UINT_PTR id, RECT r, LPCSTR text) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = parent;
        ti.uId = id;
        ti.rect = r;
        ti.lpszText = const_cast<LPSTR>(text);
        ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    // The mouse to a point of the parent's client area.
    void MoveTo(int x, int y) {
        WinInjectMouse(100 + x, 100 + y, 0, false);
        WinPumpMessages();
    }
    void Tick(UINT_PTR id) {
        PostMessage(tip, WM_TIMER, id, 0);
        WinPumpMessages();
    }
    std::string Shown() {
        char buf[128] = {};
        GetWindowText(tip, buf, sizeof buf);
        return IsWindowVisible(tip) ? std::string(buf) : std::string();
    }
    // Relays one mouse message of the parent's client area, as a window without subclassing does.
    void Relay(UINT msg, int x, int y) {
        MSG m{parent, msg, 0, MAKELPARAM(x, y), 0, POINT{100 + x, 100 + y}};
        SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
    HWND parent = nullptr, child = nullptr, tip = nullptr;
    const char* answer = "Child 35 here";
    std::vector<UINT> codes;
    std::vector<Asked> asked;
};

}  // namespace

TEST_F(TipTest, HoveringChild35AsksForItsTextAndShowsIt) {
    AddWindowTool(child);
    EXPECT_FALSE(IsWindowVisible(tip));
    MoveTo(50, 30);                      // over child 35
    EXPECT_FALSE(IsWindowVisible(tip));  // the initial delay runs first
    Tick(winsys::kTipShowTimer);
    ASSERT_TRUE(IsWindowVisible(tip));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, reinterpret_cast<UINT_PTR>(child));
    EXPECT_EQ(GetDlgCtrlID(reinterpret_cast<HWND>(asked[0].id)), 35);
    EXPECT_TRUE(asked[0].flags & TTF_IDISHWND);
    EXPECT_EQ(codes, (std::vector<UINT>{TTN_NEEDTEXTA, TTN_SHOW}));
    EXPECT_EQ(codes[0], static_cast<UINT>(-520));
    EXPECT_EQ(Shown(), "Child 35 here");
    // A popup of its own, below the mouse, not taking the activation.
    EXPECT_EQ(GetWindowLong(tip, GWL_STYLE) & (WS_POPUP | WS_CHILD), static_cast<LONG>(WS_POPUP));
    EXPECT_EQ(GetAncestor(tip, GA_ROOT), tip);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), parent);
    EXPECT_NE(GetActiveWindow(), tip);
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 130 + 20);
    // The answered text is what its pixels show: drawn the same way in a canvas of
    // the tip's size, the same pixels come out.
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(tip, &px, &w, &h));
    gditest::Canvas c(w, h, GetSysColor(COLOR_INFOBK));
    HGDIOBJ old = SelectObject(c.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), GetSysColor(COLOR_INFOTEXT));
    RECT text{1 + 3, 1 + 1, w - 1 - 3, h - 1 - 1};
    DrawText(c.dc(), "Child 35 here", -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(c.dc(), old);
    const std::uint32_t back = Rgb(GetRValue(GetSysColor(COLOR_INFOBK)), GetGValue(GetSysColor(COLOR_INFOBK)),
                                   GetBValue(GetSysColor(COLOR_INFOBK)));
    int ink = 0, differ = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            std::uint32_t a = px[static_cast<size_t>(y) * w + x] & 0xFFFFFF, b = c.Raw(x, y) & 0xFFFFFF;
            ink += a != back;
            differ += a != b;
        }
    EXPECT_GT(ink, 30);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);  // the border
}

TEST_F(TipTest, TimersMovesAndButtonsHideIt) {
    AddWindowTool(child);
    MoveTo(50, 30);
    Tick(winsys::kTipShowTimer);
    ASSERT_TRUE(IsWindowVisible(tip));
    // The auto-pop delay hides it, and resting on does not bring it back.
    Tick(winsys::kTipPopTimer);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(codes.back(), TTN_POP);
    Tick(winsys::kTipShowTimer);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Leaving the tool (seen at the next check: only the child is subclassed)
    // and coming back starts over.
    MoveTo(200, 150);
    Tick(winsys::kTipCheckTimer);
    MoveTo(50, 31);
    Tick(winsys::kTipShowTimer);
    EXPECT_TRUE(IsWindowVisible(tip));
    // A click hides it until the mouse leaves the tool.
    WinInjectMouse(150, 131, 1, true);
    WinInjectMouse(150, 131, 1, false);
    WinPumpMessages();
    EXPECT_FALSE(IsWindowVisible(tip));
    Tick(winsys::kTipShowTimer);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Leaving the tool hides a shown tip.
    MoveTo(200, 150);
    Tick(winsys::kTipCheckTimer);
    MoveTo(50, 30);
    Tick(winsys::kTipShowTimer);
    ASSERT_TRUE(IsWindowVisible(tip));
    MoveTo(200, 150);
    EXPECT_TRUE(IsWindowVisible(tip));
    Tick(winsys::kTipCheckTimer);
    EXPECT_FALSE(IsWindowVisible(tip));
    // An empty answer shows nothing.
    answer = "";
    MoveTo(50, 30);
    Tick(winsys::kTipShowTimer);
    EXPECT_FALSE(IsWindowVisible(tip));
}

// A shown tip takes no mouse: a press or a move over it reaches the window
// beneath, as a button the tip lies over is clicked through it.
TEST_F(TipTest, AShownTipLetsTheMouseThroughToTheWindowBeneath) {
    HWND under = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 20, 52, 260, 140, parent,
                                reinterpret_cast<HMENU>(36), nullptr, nullptr);
    AddWindowTool(child);
    MoveTo(50, 30);
    Tick(winsys::kTipShowTimer);
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT tipRect, underRect;
    GetWindowRect(tip, &tipRect);
    GetWindowRect(under, &underRect);
    const POINT in{(tipRect.left + tipRect.right) / 2, (tipRect.top + tipRect.bottom) / 2};
    ASSERT_TRUE(PtInRect(&underRect, in));
    ASSERT_EQ(WindowFromPoint(in), tip);
    ClearLog();
    WinInjectMouse(in.x, in.y, 0, false);
    WinInjectMouse(in.x, in.y, 1, true);
    WinInjectMouse(in.x, in.y, 1, false);
    WinPumpMessages();
    EXPECT_EQ(MessagesOf(under, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const std::vector<Rec> presses = RecordsOf(WM_LBUTTONDOWN);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(presses[0].lParam), in.x - underRect.left);
    EXPECT_EQ(GET_Y_LPARAM(presses[0].lParam), in.y - underRect.top);
}

TEST_F(TipTest, AreaToolsThroughRelayAndMovingBetweenTools) {
    AddAreaTool(7, RECT{150, 10, 250, 60}, "Seven");
    AddAreaTool(8, RECT{150, 100, 250, 150}, "Eight");
    Relay(WM_MOUSEMOVE, 160, 20);
    Tick(winsys::kTipShowTimer);
    EXPECT_EQ(Shown(), "Seven");
    EXPECT_TRUE(asked.empty());  // a text of its own: nothing asked
    // From one shown tip to the next tool: the short reshow delay.
    Relay(WM_MOUSEMOVE, 160, 120);
    EXPECT_FALSE(IsWindowVisible(tip));
    Tick(winsys::kTipReshowTimer);
    EXPECT_EQ(Shown(), "Eight");
    // Outside every tool: gone.
    Relay(WM_MOUSEMOVE, 10, 180);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Deactivated, nothing shows.
    SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
    Relay(WM_MOUSEMOVE, 160, 20);
    Tick(winsys::kTipShowTimer);
    EXPECT_FALSE(IsWindowVisible(tip));
    SendMessage(tip, TTM_ACTIVATE, TRUE, 0);
    Relay(WM_MOUSEMOVE, 161, 21);
    Tick(winsys::kTipShowTimer);
    EXPECT_EQ(Shown(), "Seven");
}

TEST_F(TipTest, ToolMessages) {
    AddAreaTool(7, RECT{150, 10, 250, 60}, "Seven");
    AddWindowTool(child);
    TOOLINFOA dup{};
    dup.cbSize = sizeof dup;
    dup.hwnd = parent;
    dup.uId = 7;
    EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&dup)));  // already there
    TOOLINFOA tooSmall{};
    tooSmall.cbSize = 8;
    EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tooSmall)));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    // Texts, rectangles and the second tool by enumeration.
    char buf[80] = {};
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = parent;
    ti.uId = 7;
    ti.lpszText = buf;
    EXPECT_TRUE(SendMessage(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_STREQ(buf, "Seven");
    ti.lpszText = const_cast<LPSTR>("Sieben");
    SendMessage(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    ti.rect = RECT{0, 0, 10, 10};
    SendMessage(tip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
    TOOLINFOA got{};
    got.cbSize = sizeof got;
    got.hwnd = parent;
    got.uId = 7;
    got.lpszText = buf;
    EXPECT_TRUE(SendMessage(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_STREQ(buf, "Sieben");
    EXPECT_EQ(got.rect.right, 10);
    TOOLINFOA second{};
    second.cbSize = sizeof second;
    EXPECT_TRUE(SendMessage(tip, TTM_ENUMTOOLSA, 1, reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(second.uId, reinterpret_cast<UINT_PTR>(child));
    EXPECT_EQ(second.lpszText, LPSTR_TEXTCALLBACK);
    EXPECT_FALSE(SendMessage(tip, TTM_ENUMTOOLSA, 2, reinterpret_cast<LPARAM>(&second)));
    // Hit tests: a point of an area, or anywhere in a window tool.
    TTHITTESTINFOA hit{};
    hit.hwnd = parent;
    hit.pt = POINT{5, 5};
    hit.ti.cbSize = sizeof hit.ti;
    EXPECT_TRUE(SendMessage(tip, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, 7u);
    hit.hwnd = child;
    hit.pt = POINT{70, 25};
    EXPECT_TRUE(SendMessage(tip, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, reinterpret_cast<UINT_PTR>(child));
    hit.hwnd = parent;
    hit.pt = POINT{290, 190};
    EXPECT_FALSE(SendMessage(tip, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));
    // Deleting the window tool lets go of the window's procedure.
    SendMessage(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC)), &RecordProc);
    // Colours and widths answer what was set.
    SendMessage(tip, TTM_SETTIPBKCOLOR, RGB(1, 2, 3), 0);
    EXPECT_EQ(SendMessage(tip, TTM_GETTIPBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    EXPECT_EQ(SendMessage(tip, TTM_GETTIPTEXTCOLOR, 0, 0), static_cast<LRESULT>(GetSysColor(COLOR_INFOTEXT)));
    EXPECT_EQ(SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 120), -1);
    EXPECT_EQ(SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0), 120);
}

TEST_F(TipTest, DelayTimes) {
    struct Case {
        WPARAM which;
        int ms;
        int initial, autopop, reshow;
    };
    const Case cases[] =
        {
            {TTDT_AUTOMATIC, 300, 300, 3000, 60}, {TTDT_INITIAL, 50, 50, 3000, 60},
            {TTDT_AUTOPOP, 9000, 50, 9000, 60},   {TTDT_RESHOW, 7, 50, 9000, 7},
            {TTDT_AUTOMATIC, -1, 500, 5000, 100},  // the defaults, from the double-click time
        };
    for (const Case& c : cases) {
        SendMessage(tip, TTM_SETDELAYTIME, c.which, MAKELPARAM(static_cast<WORD>(c.ms), 0));
        EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), c.initial);
        EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), c.autopop);
        EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), c.reshow);
    }
}

TEST_F(TipTest, TrackingTipShowsWhereItIsPut) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = parent;
    ti.uId = 99;
    ti.lpszText = const_cast<LPSTR>("42");
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
    SendMessage(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(Shown(), "42");
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(310, 220));
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, 310);
    // Mouse moves and the pop delay leave a tracking tip alone.
    Relay(WM_MOUSEMOVE, 5, 5);
    Tick(winsys::kTipPopTimer);
    EXPECT_TRUE(IsWindowVisible(tip));
    SendMessage(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(TipTest, WithoutAlwaysTipOnlyTheActiveWindowsToolsShow) {
    HWND shy = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, 0, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = parent;
    ti.uId = 1;
    ti.rect = RECT{0, 0, 300, 200};
    ti.lpszText = const_cast<LPSTR>("shy");
    SendMessage(shy, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    HWND other =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 500, 400, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    MSG m{parent, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, POINT{110, 110}};
    SendMessage(shy, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    SendMessage(shy, WM_TIMER, winsys::kTipShowTimer, 0);
    EXPECT_FALSE(IsWindowVisible(shy));
    SetActiveWindow(parent);
    m.lParam = MAKELPARAM(11, 10);
    SendMessage(shy, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    SendMessage(shy, WM_TIMER, winsys::kTipShowTimer, 0);
    EXPECT_TRUE(IsWindowVisible(shy));
    DestroyWindow(other);
}

TEST_F(TipTest, ZeroInitialDelayShowsAtOnce) {
    AddWindowTool(child);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(0, 0));
    MoveTo(50, 30);
    EXPECT_EQ(Shown(), "Child 35 here");
}
