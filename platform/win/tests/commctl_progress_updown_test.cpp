// The progress bar (messages and pixels) and the up-down control (arrows,
// keys, buddy, wrap, acceleration; UDN_DELTAPOS then WM_VSCROLL / WM_HSCROLL).
#include <cstring>
#include <string>

#include "controls/BarTimers.h"
#include "win/commctrl.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

// Checks the progress bar and the up-down control by sending messages and injected clicks, then
// reading answers, pixels and what the parent or buddy received. BarsTest supplies the parent
// window and the helpers that create, click and read children. UpDownTest builds on it with
// handlers that append the parent's notifications and scroll messages to one list, so a test can
// compare the whole conversation in order. Tests clear that list after setting up positions and
// before acting, and call Make before they use ud.
class BarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRecorder();
        parent = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
        // Creation messages are delivered first and then dropped from the log, so later counts
        // cover what the test itself causes.
        WinPumpMessages();
        ClearLog();
    }
    void TearDown() override {
        Handlers().clear();
        DestroyWindow(parent);
    }
    HWND Child(LPCSTR cls, DWORD style, int x, int y, int w, int h, int id, LPCSTR text = "") {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // Takes client coordinates and converts them, since injected mouse input is in screen
    // coordinates. Press and release come together; a test that needs a held button injects the
    // two itself.
    void Click(HWND w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(w, &p);
        WinInjectMouse(p.x, p.y, 1, true);
        WinInjectMouse(p.x, p.y, 1, false);
        WinPumpMessages();
    }
    std::string Text(HWND w) {
        char buf[64] = {};
        GetWindowText(w, buf, sizeof buf);
        return buf;
    }
    HWND parent = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- progress

TEST_F(BarsTest, ProgressMessagesAnswerTheOldValues) {
    HWND p = Child(PROGRESS_CLASS, 0, 10, 10, 200, 20, 1169);
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT answer;
        int pos;
    };
    // The rows run in order on one control, so each starts from the position the row before left.
    // The second PBM_STEPIT reaches 95 + 25 = 120, 20 past the top, and lands at 0 + 20. Narrowing
    // the range to 10..20 keeps 20 because it is still inside, and -5000 is cut to the new lower
    // limit.
    const Case cases[] = {
        {PBM_GETPOS, 0, 0, 0, 0},
        {PBM_SETPOS, 50, 0, 0, 50},
        {PBM_SETPOS, 150, 0, 50, 100},  // clamped to the range
        {PBM_DELTAPOS, static_cast<WPARAM>(-30), 0, 100, 70},
        {PBM_SETSTEP, 25, 0, 10, 70},  // the default step is 10
        {PBM_STEPIT, 0, 0, 70, 95},
        {PBM_STEPIT, 0, 0, 95, 20},  // past the top it starts again
        {PBM_SETRANGE, 0, MAKELPARAM(10, 20), MAKELONG(0, 100), 20},
        {PBM_SETRANGE32, static_cast<WPARAM>(-1000), 100000, MAKELONG(10, 20), 20},
        {PBM_GETRANGE, TRUE, 0, -1000, 20},
        {PBM_GETRANGE, FALSE, 0, 100000, 20},
        {PBM_SETPOS, static_cast<WPARAM>(-5000), 0, 20, -1000},
    };
    for (const Case& c : cases) {
        // The progress messages are numbered from WM_USER, so a failure prints the small offset.
        EXPECT_EQ(SendMessage(p, c.msg, c.w, c.l), c.answer) << "message " << c.msg - WM_USER;
        EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), c.pos) << "message " << c.msg - WM_USER;
    }
    // With a structure passed, both limits are filled in, whichever one the flag selects as the
    // return value.
    PBRANGE r{};
    SendMessage(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.iLow, -1000);
    EXPECT_EQ(r.iHigh, 100000);
    // Nothing is told to the parent.
    EXPECT_EQ(Count(parent, WM_NOTIFY), 0);
}

TEST_F(BarsTest, ProgressFillsItsShareInBlocksOrSmoothly) {
    const std::uint32_t hi = Rgb(0, 0, 128), face = 0xC0C0C0;
    // Inside a one-pixel edge: 198 x 18; blocks of 12 with gaps of 2.
    HWND blocks = Child(PROGRESS_CLASS, 0, 10, 10, 200, 20, 1);
    HWND smooth = Child(PROGRESS_CLASS, PBS_SMOOTH, 10, 40, 200, 20, 2);
    HWND vertical = Child(PROGRESS_CLASS, PBS_VERTICAL | PBS_SMOOTH, 250, 10, 20, 102, 3);
    // Half of the 198 inner pixels is 99. Blocks repeat every 14, so the eighth starts at 98, is
    // touched by one filled pixel and is drawn to 109. The vertical bar has 100 inner rows, 11 to
    // 110, and a quarter of them fills rows 86 to 110.
    SendMessage(blocks, PBM_SETPOS, 50, 0);
    SendMessage(smooth, PBM_SETPOS, 50, 0);
    SendMessage(vertical, PBM_SETPOS, 25, 0);
    WinPumpMessages();
    struct Case {
        int x, y;  // in the parent
        std::uint32_t want;
    };
    const Case cases[] = {
        {11 + 0, 20, hi},   {11 + 11, 20, hi},    {11 + 12, 20, face},   // first block and its gap
        {11 + 14, 20, hi},  {11 + 97, 20, face},  {11 + 100, 20, hi},    // 99 px filled: the last block
        {11 + 109, 20, hi}, {11 + 110, 20, face},                        // (98..109) drawn whole
        {11 + 98, 50, hi},  {11 + 99, 50, face},                         // smooth: exactly 99 px
        {260, 11 + 99, hi}, {260, 11 + 75, hi},   {260, 11 + 74, face},  // vertical: the bottom quarter
    };
    for (const Case& c : cases) EXPECT_EQ(Pixel(parent, c.x, c.y), c.want) << c.x << "," << c.y;
    // Colours of its own; the previous ones are answered.
    EXPECT_EQ(SendMessage(smooth, PBM_SETBARCOLOR, 0, RGB(255, 0, 0)), static_cast<LRESULT>(CLR_DEFAULT));
    EXPECT_EQ(SendMessage(smooth, PBM_SETBKCOLOR, 0, RGB(0, 255, 0)), static_cast<LRESULT>(CLR_DEFAULT));
    WinPumpMessages();
    // Offset 50 lies inside the 99 filled pixels and 150 beyond them, so one probe sees the bar
    // colour and the other the background.
    EXPECT_EQ(Pixel(parent, 11 + 50, 50), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(parent, 11 + 150, 50), Rgb(0, 255, 0));
}

// ---------------------------------------------------------------- up-down

namespace {

// One entry of the conversation with the parent. Notifications and scroll messages share the type,
// so a single list keeps their relative order.
struct Heard {
    UINT msg;
    int a, b;  // UDN_DELTAPOS: iPos, iDelta; scroll: code, position
};

class UpDownTest : public BarsTest {
protected:
    void SetUp() override {
        // The base runs first because the handlers below are keyed by the parent window it
        // creates.
        BarsTest::SetUp();
        Handlers()[{parent, WM_NOTIFY}] = [this](HWND, WPARAM w, LPARAM l) -> LRESULT {
            auto* nm = reinterpret_cast<NMUPDOWN*>(l);
            // The cast is harmless up to here because the common header comes first in the
            // structure; iPos and iDelta are read after the code has been matched.
            if (nm->hdr.code != UDN_DELTAPOS) return 0;
            EXPECT_EQ(w, nm->hdr.idFrom);
            EXPECT_EQ(nm->hdr.idFrom, 50u);
            heard.push_back(Heard{WM_NOTIFY, nm->iPos, nm->iDelta});
            // A nonzero answer refuses the change, and the control then keeps its position.
            return refuse ? 1 : 0;
        };
        // Builds one handler per message. The message is captured by value because the inner
        // lambda outlives this call. The position travels in the high word, so a recorded value
        // holds 16 bits.
        auto scroll = [this](UINT m) {
            return [this, m](HWND, WPARAM w, LPARAM l) -> LRESULT {
                EXPECT_EQ(reinterpret_cast<HWND>(l), ud);
                heard.push_back(Heard{m, LOWORD(w), HIWORD(w)});
                return 0;
            };
        };
        Handlers()[{parent, WM_VSCROLL}] = scroll(WM_VSCROLL);
        Handlers()[{parent, WM_HSCROLL}] = scroll(WM_HSCROLL);
    }
    // ud is assigned once creation has returned, so a scroll message sent during creation would
    // fail the handler's window check. A test that makes a second control destroys the first
    // before calling again.
    HWND Make(DWORD style, int w = 16, int h = 30) {
        ud = Child(UPDOWN_CLASS, style, 300, 50, w, h, 50);
        return ud;
    }
    HWND ud = nullptr;
    bool refuse = false;
    std::vector<Heard> heard;
};

// Stays in the namespace of Heard, so that the comparison of two vectors finds it by
// argument-dependent lookup.
bool operator==(const Heard& a, const Heard& b) { return a.msg == b.msg && a.a == b.a && a.b == b.b; }

}  // namespace

TEST_F(UpDownTest, ArrowsAskThenTellThenEnd) {
    Make(0);
    SendMessage(ud, UDM_SETRANGE32, 0, 255);
    struct Case {
        const char* what;
        DWORD style;
        int start, y;
        bool refuse;
        std::vector<Heard> want;
        int pos;
    };
    // The notification carries the old position and the wanted change, the scroll message the new
    // position, and the release adds SB_ENDSCROLL with 0. At the top the parent is still asked,
    // but 256 is cut back to 255 and no new position is told. With UDS_WRAP, 256 becomes 0 and -1
    // becomes 255.
    const Case cases[] = {
        {"up",
         0,
         10,
         5,
         false,
         {{WM_NOTIFY, 10, 1}, {WM_VSCROLL, SB_THUMBPOSITION, 11}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         11},
        {"down",
         0,
         10,
         25,
         false,
         {{WM_NOTIFY, 10, -1}, {WM_VSCROLL, SB_THUMBPOSITION, 9}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         9},
        {"refused", 0, 10, 5, true, {{WM_NOTIFY, 10, 1}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 10},
        {"at the top", 0, 255, 5, false, {{WM_NOTIFY, 255, 1}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 255},
        {"wrapping over the top",
         UDS_WRAP,
         255,
         5,
         false,
         {{WM_NOTIFY, 255, 1}, {WM_VSCROLL, SB_THUMBPOSITION, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         0},
        {"wrapping under the bottom",
         UDS_WRAP,
         0,
         25,
         false,
         {{WM_NOTIFY, 0, -1}, {WM_VSCROLL, SB_THUMBPOSITION, 255}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         255},
    };
    for (const Case& c : cases) {
        // The whole style is written, not added to, so UDS_WRAP from one case cannot leak into the
        // next.
        SetWindowLong(ud, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_VISIBLE | c.style));
        SendMessage(ud, UDM_SETPOS32, 0, c.start);
        refuse = c.refuse;
        heard.clear();
        // The control is 30 high, so y 5 falls in the upper arrow and y 25 in the lower one.
        Click(ud, 8, c.y);
        EXPECT_EQ(heard, c.want) << c.what;
        EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), c.pos) << c.what;
    }
}

TEST_F(UpDownTest, DefaultRangeRunsDownwardAndHorizontalUsesHScroll) {
    Make(0);
    // The low word is the upper limit and the high word the lower one. With upper 0 below lower
    // 100, the up arrow counts down, from 5 to 4.
    EXPECT_EQ(SendMessage(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));  // upper 0, lower 100
    SendMessage(ud, UDM_SETPOS, 0, MAKELPARAM(5, 0));
    Click(ud, 8, 5);  // up goes toward the upper end: 0
    EXPECT_EQ(heard.front(), (Heard{WM_NOTIFY, 5, -1}));
    EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 4);
    DestroyWindow(ud);
    Make(UDS_HORZ, 30, 16);
    // The packed form puts the upper limit first, the reverse of UDM_SETRANGE32, so this is 0 to
    // 10 and the right arrow adds.
    SendMessage(ud, UDM_SETRANGE, 0, MAKELPARAM(10, 0));
    heard.clear();
    Click(ud, 25, 8);  // the right half
    EXPECT_EQ(heard, (std::vector<Heard>{
                         {WM_NOTIFY, 0, 1}, {WM_HSCROLL, SB_THUMBPOSITION, 1}, {WM_HSCROLL, SB_ENDSCROLL, 0}}));
}

TEST_F(UpDownTest, HeldArrowRepeatsAndSpeedsUp) {
    Make(0);
    SendMessage(ud, UDM_SETRANGE32, 0, 1000);
    UDACCEL accel[2] = {{0, 1}, {1, 10}};  // after one second, steps of ten
    EXPECT_TRUE(SendMessage(ud, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accel)));
    UDACCEL back[4] = {};
    // Room for four entries is offered, and the answer is the number the control really has.
    EXPECT_EQ(SendMessage(ud, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(back)), 2);
    EXPECT_EQ(back[1].nInc, 10u);
    POINT p{8, 5};
    ClientToScreen(ud, &p);
    WinInjectMouse(p.x, p.y, 1, true);
    // Posted ticks stand in for the repeat timer. Ticks 1 to 9 reach 900 ms and add 1 each; ticks
    // 10 to 12 are at one second or later and add 10 each.
    for (int i = 0; i < 12; ++i) PostMessage(ud, WM_TIMER, winsys::kUpDownRepeatTimer, 0);
    WinInjectMouse(p.x, p.y, 1, false);
    WinPumpMessages();
    // The press, nine ticks of one, then three of ten (a tick is 100 ms).
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 1 + 9 + 30);
    EXPECT_EQ(heard.back(), (Heard{WM_VSCROLL, SB_ENDSCROLL, 0}));
}

TEST_F(UpDownTest, BuddyShowsThePositionAndGivesItsText) {
    HWND buddy = Child("Recorder", 0, 10, 50, 100, 24, 60);
    Make(UDS_SETBUDDYINT | UDS_ALIGNRIGHT);
    EXPECT_EQ(SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0), 0);
    EXPECT_EQ(SendMessage(ud, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy));
    // The control stands inside the buddy's right edge, the buddy gives up its width.
    RECT b, u;
    GetWindowRect(buddy, &b);
    GetWindowRect(ud, &u);
    // The control keeps its own width of 16, so the buddy shrinks to 100 - 16 = 84. Its height of
    // 30 gives way to the buddy's 24.
    EXPECT_EQ(b.right - b.left, 84);
    EXPECT_EQ(u.left, b.right);
    EXPECT_EQ(u.top, b.top);
    EXPECT_EQ(u.bottom - u.top, 24);
    SendMessage(ud, UDM_SETRANGE32, 0, 100000);
    struct Case {
        DWORD extra;
        int base;
        int pos;
        const char* text;
    };
    // In base 16 there are no separators: 1234 is 4 * 256 + 13 * 16 + 2, shown as 4D2.
    const Case cases[] = {
        {0, 10, 1234567, "100,000"},  // clamped, with thousands
        {0, 10, 1234, "1,234"},      {UDS_NOTHOUSANDS, 10, 1234, "1234"}, {0, 16, 1234, "4D2"}, {0, 10, 7, "7"},
    };
    for (const Case& c : cases) {
        SetWindowLong(ud, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | c.extra));
        // Style and base are set before the position, because setting the position is what writes
        // the buddy's text.
        SendMessage(ud, UDM_SETBASE, static_cast<WPARAM>(c.base), 0);
        SendMessage(ud, UDM_SETPOS32, 0, c.pos);
        EXPECT_EQ(Text(buddy), c.text);
    }
    // A refused base answers 0 and leaves the 10 of the last case in force.
    EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 8, 0), 0);  // only 10 and 16
    EXPECT_EQ(SendMessage(ud, UDM_GETBASE, 0, 0), 10);
    // What the buddy holds is where the arrows start from.
    SetWindowText(buddy, "2,499");
    heard.clear();
    Click(ud, 8, 5);
    EXPECT_EQ(heard.front(), (Heard{WM_NOTIFY, 2499, 1}));
    EXPECT_EQ(Text(buddy), "2,500");
    SetWindowText(buddy, "abc");
    // Text that is no number is reported through the high word here, and through the BOOL pointer
    // in the 32-bit form.
    EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);  // no number
    BOOL bad = FALSE;
    SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&bad));
    EXPECT_TRUE(bad);
}

TEST_F(UpDownTest, AutoBuddyTakesTheWindowBeforeAndItsArrowKeys) {
    HWND buddy = Child("Recorder", 0, 10, 50, 100, 24, 60, "3");
    // The buddy is created first because UDS_AUTOBUDDY picks the window just before the control in
    // z-order.
    Make(UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_SETBUDDYINT);
    EXPECT_EQ(SendMessage(ud, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy));
    SendMessage(ud, UDM_SETRANGE32, 0, 10);
    EXPECT_EQ(Text(buddy), "0");  // binding shows the position in it
    // Binding replaced the original "3" with the position, so it is written again to give the
    // arrow key a start other than 0.
    SetWindowText(buddy, "3");
    heard.clear();
    ClearLog();
    // Sent straight to the buddy, so the control has to intercept keys in the buddy's window
    // procedure. The key press asks and tells, and the key release sends SB_ENDSCROLL.
    SendMessage(buddy, WM_KEYDOWN, VK_UP, 0);
    SendMessage(buddy, WM_KEYUP, VK_UP, 0);
    SendMessage(buddy, WM_KEYDOWN, VK_LEFT, 0);  // not the control's: the buddy has it
    EXPECT_EQ(heard, (std::vector<Heard>{
                         {WM_NOTIFY, 3, 1}, {WM_VSCROLL, SB_THUMBPOSITION, 4}, {WM_VSCROLL, SB_ENDSCROLL, 0}}));
    EXPECT_EQ(Text(buddy), "4");
    EXPECT_EQ(Count(buddy, WM_KEYDOWN), 1);  // only VK_LEFT reached the buddy's own procedure
    // Letting go of the buddy gives its keys back.
    SendMessage(ud, UDM_SETBUDDY, 0, 0);
    SendMessage(buddy, WM_KEYDOWN, VK_UP, 0);
    // The log was not cleared, so the count is the earlier VK_LEFT plus this VK_UP, which now
    // passes through.
    EXPECT_EQ(Count(buddy, WM_KEYDOWN), 2);
}

TEST_F(UpDownTest, ArrowsAreDrawnAndGreyAtTheirEnd) {
    Make(0, 16, 30);
    SendMessage(ud, UDM_SETRANGE32, 0, 10);
    SendMessage(ud, UDM_SETPOS32, 0, 10);  // at the top: the up arrow is grey
    WinPumpMessages();
    int upBlack = 0, upGrey = 0, downBlack = 0;
    // Each arrow has 15 rows, from 50 and from 65. The loop leaves two pixels free on every side,
    // so the buttons' edges do not add black or grey.
    for (int y = 2; y < 13; ++y)
        for (int x = 302; x < 314; ++x) {
            std::uint32_t a = Pixel(parent, x, 50 + y), b = Pixel(parent, x, 65 + y);
            upBlack += a == 0;
            upGrey += a == 0x808080;
            downBlack += b == 0;
        }
    // Grey has to replace black altogether in the upper arrow, while the lower one stays black
    // because 10 can still go down to 0.
    EXPECT_EQ(upBlack, 0);
    EXPECT_GT(upGrey, 0);
    EXPECT_GT(downBlack, 0);
}
