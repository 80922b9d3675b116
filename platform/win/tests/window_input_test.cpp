// Input: mouse messages and double clicks, capture, focus and activation,
// keyboard messages and key state, cursors, metrics and message boxes.
#include <chrono>

#include "window_helpers.h"
#include "zelktest/TestSupport.h"

using namespace wtest;

namespace {

// WS_VISIBLE is added to the style, so the window is shown during creation. The tests count on
// that activating a top-level popup, so the last one made is the active window. For a child, x and
// y count from the parent's client area.
HWND Shown(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
    return CreateWindowEx(0, cls, "", style | WS_VISIBLE, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

// Injects a press and a release at one screen point. Button 1 is left, 2 right and 3 middle;
// elsewhere in these tests button 0 with false is a plain move. The window procedures see the
// click when the caller pumps messages.
void Click(int x, int y, int button = 1) {
    WinInjectMouse(x, y, button, true);
    WinInjectMouse(x, y, button, false);
}

}  // namespace

// The border is one pixel wide, so the popup's client area starts at screen (101, 101) and the
// child at (121, 131). A click at (126, 138) must therefore arrive as client point (5, 7).
TEST(WinMouse, ClickArrivesInClientCoordinatesWithKeyFlags) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP | WS_BORDER, 100, 100, 200, 200);
    HWND child = Shown("Recorder", WS_CHILD, 20, 30, 50, 50, top);
    WinPumpMessages();
    // Creating and showing the windows has already logged messages. Emptying the log after a pump
    // makes the counts below cover the injected input alone.
    ClearLog();
    WinInjectKey(VK_SHIFT, true);
    WinInjectMouse(100 + 1 + 20 + 5, 100 + 1 + 30 + 7, 1, true);
    WinPumpMessages();
    auto downs = RecordsOf(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, child);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(5, 7));
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
    // Hit testing is allowed to happen more than once for one press, so the test sets a bound
    // instead of an exact count.
    EXPECT_LT(Count(child, WM_NCHITTEST), 3);
    EXPECT_GE(Count(child, WM_SETCURSOR), 1);
    EXPECT_EQ(WinCurrentCursorId(), 32512);  // the class cursor
    WinInjectMouse(100 + 1 + 20 + 5, 100 + 1 + 30 + 7, 1, false);
    // Shift goes up before the pump, yet the button release must still carry MK_SHIFT. The flags
    // belong to the moment the event was injected, not to the moment the message is read.
    WinInjectKey(VK_SHIFT, false);
    WinPumpMessages();
    auto ups = RecordsOf(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].wParam, MK_SHIFT);  // the button is up, shift still down
    // Right and middle buttons.
    Click(130, 140, 2);
    // Screen (130, 140) is (9, 9) in the child's client area, well inside its 50 by 50 pixels.
    Click(130, 140, 3);
    WinPumpMessages();
    EXPECT_EQ(Count(child, WM_RBUTTONDOWN), 1);
    EXPECT_EQ(Count(child, WM_RBUTTONUP), 1);
    EXPECT_EQ(Count(child, WM_MBUTTONDOWN), 1);
    EXPECT_EQ(Count(child, WM_MBUTTONUP), 1);
    EXPECT_EQ(Count(child, WM_CONTEXTMENU), 1);  // the default answer to a right button release
    // On the border the non-client message comes, with screen coordinates and the hit code.
    ClearLog();
    // The window's left edge is at x = 100 and its border is one pixel wide, so this column is
    // border and the client area starts at 101.
    Click(100, 150);
    WinPumpMessages();
    auto nc = RecordsOf(WM_NCLBUTTONDOWN);
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(nc[0].wParam, static_cast<WPARAM>(HTBORDER));
    EXPECT_EQ(nc[0].lParam, MAKELPARAM(100, 150));
}

// Two presses pair up only if the class has CS_DBLCLKS and they are close enough in both time and
// place. Each part below breaks one of these conditions and keeps the others.
TEST(WinMouse, DoubleClicksNeedTheClassStyleTimeAndDistance) {
    RegisterRecorder("Dbl", CS_DBLCLKS);
    RegisterRecorder("NoDbl", 0);
    HWND dbl = Shown("Dbl", WS_POPUP, 0, 0, 100, 100);
    HWND plain = Shown("NoDbl", WS_POPUP, 200, 0, 100, 100);
    WinPumpMessages();
    ClearLog();
    // One pixel between the first two clicks is within the allowed distance. The third is just as
    // near, but the pair before it has been used up, so it counts as a first click again.
    Click(50, 50);
    Click(51, 51);
    Click(50, 50);  // a third click starts over
    WinPumpMessages();
    EXPECT_EQ(MessagesOf(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
    ClearLog();
    // The second window starts at x = 200, so this is its client point (50, 50). Without
    // CS_DBLCLKS two presses on the very same spot stay two plain presses.
    Click(250, 50);
    Click(250, 50);
    WinPumpMessages();
    EXPECT_EQ(MessagesOf(plain, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    ClearLog();
    Click(10, 10);
    // Ten pixels sideways is outside the double click area, whose width SM_CXDOUBLECLK gives as 4.
    Click(20, 10);  // too far apart
    WinPumpMessages();
    EXPECT_EQ(Count(dbl, WM_LBUTTONDBLCLK), 0);
    ClearLog();
    // The 20 ms limit holds for the remaining parts too: gaps of 40 ms exceed it and a gap of 10
    // ms does not.
    SetDoubleClickTime(20);
    Click(10, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Click(10, 10);  // too late
    WinPumpMessages();
    EXPECT_EQ(Count(dbl, WM_LBUTTONDBLCLK), 0);
    // Presses the device timed count by its clock, whenever they are read:
    // read late but pressed 10 ms apart, they make a double click; read
    // together but pressed 40 ms apart, they do not.
    auto timedClick = [](int x, int y, DWORD at) {
        // The last argument is the device's own time stamp in milliseconds. Intervals are measured
        // between presses, so the release 5 ms later does not matter.
        WinInjectMouseAt(x, y, 1, true, at);
        WinInjectMouseAt(x, y, 1, false, at + 5);
    };
    ClearLog();
    timedClick(10, 10, 5000);
    // The real gap between the injections is now at least 40 ms, over the limit, while the stamps
    // 5000 and 5010 are 10 ms apart. One double click shows that the stamps decide.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    timedClick(10, 10, 5010);
    WinPumpMessages();
    EXPECT_EQ(Count(dbl, WM_LBUTTONDBLCLK), 1);
    ClearLog();
    // The reverse case: injected back to back but stamped 40 ms apart. Starting at 6000 also keeps
    // the first press 990 ms away from the one stamped 5010, so it cannot pair with that.
    timedClick(10, 10, 6000);
    timedClick(10, 10, 6040);
    WinPumpMessages();
    EXPECT_EQ(Count(dbl, WM_LBUTTONDBLCLK), 0);
}

// While a window holds the capture, moves anywhere on the screen go to it in its own client
// coordinates, which may lie outside its area or be negative.
TEST(WinMouse, CaptureKeepsMovesOutsideTheWindow) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 300, 300);
    HWND a = Shown("Recorder", WS_CHILD, 10, 10, 50, 50, top);
    HWND other = Shown("Recorder", WS_POPUP, 400, 400, 100, 100);
    WinPumpMessages();
    // SetCapture returns the previous holder, so null here also confirms that no earlier capture
    // is left over.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    ClearLog();
    WinInjectMouse(450, 450, 0, false);  // over another window entirely
    // Each move is pumped by itself, so that two separate records are expected whether or not
    // waiting moves get merged.
    WinPumpMessages();
    WinInjectMouse(5, 5, 0, false);
    WinPumpMessages();
    auto moves = RecordsOf(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].hwnd, a);
    // The child's client area starts at screen (10, 10), so 450 becomes 440 and, in the second
    // move, 5 becomes -5.
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(440, 440));
    // Coordinates are packed as 16-bit halves, so -5 is stored as 0xFFFB. Code that reads them
    // must sign-extend each half, or a point left of the window looks far to its right.
    EXPECT_EQ(moves[1].lParam, MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-5)));
    EXPECT_EQ(Count(other, WM_MOUSEMOVE), 0);
    EXPECT_EQ(Count(a, WM_SETCURSOR), 0);  // no cursor questions while captured
    // Capture changes are announced.
    ClearLog();
    EXPECT_EQ(SetCapture(top), a);
    // No pump comes before this check: the old holder is told during the SetCapture call itself,
    // with the new holder in lParam.
    auto changed = RecordsOf(WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].hwnd, a);
    EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(top));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(RecordsOf(WM_CAPTURECHANGED).back().hwnd, top);
    // Without capture, moves go to the window under the cursor.
    ClearLog();
    WinInjectMouse(450, 450, 0, false);
    WinPumpMessages();
    EXPECT_EQ(Count(other, WM_MOUSEMOVE), 1);
    // A destroyed capture window lets go.
    SetCapture(a);
    // The window is destroyed while it still holds the capture; nothing calls ReleaseCapture here,
    // so the destruction has to clear it.
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The wheel follows the focus and not the cursor: (200, 210) is outside the focused child, which
// covers 10 to 59 both ways. The point stays in screen coordinates, unlike that of a button
// message.
TEST(WinMouse, WheelGoesToTheFocusWithScreenCoordinates) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 300, 300);
    HWND a = Shown("Recorder", WS_CHILD, 10, 10, 50, 50, top);
    SetFocus(a);
    WinPumpMessages();
    ClearLog();
    // WHEEL_DELTA is 120, so two notches towards the user give -240.
    WinInjectWheel(200, 210, -2 * WHEEL_DELTA);
    WinPumpMessages();
    auto wheels = RecordsOf(WM_MOUSEWHEEL);
    // At least one record is required before the first is read; the exact count comes later, so a
    // missing pass to the parent is reported apart from a wrong first message.
    ASSERT_GE(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].hwnd, a);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -240);
    EXPECT_EQ(wheels[0].lParam, MAKELPARAM(200, 210));
    ASSERT_EQ(wheels.size(), 2u);  // unhandled, it goes on to the parent
    EXPECT_EQ(wheels[1].hwnd, top);
}

// A press in an inactive window first asks it, through WM_MOUSEACTIVATE, what to do. By default
// the window is activated and still gets the press.
TEST(WinMouse, MouseActivationOfAnInactiveWindow) {
    RegisterRecorder();
    HWND one = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    HWND two = Shown("Recorder", WS_POPUP, 200, 0, 100, 100);
    EXPECT_EQ(GetActiveWindow(), two);
    ClearLog();
    Click(50, 50);
    WinPumpMessages();
    EXPECT_EQ(Count(one, WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(GetActiveWindow(), one);
    auto act = RecordsOf(WM_ACTIVATE);
    // The window losing activation is told first, then the one gaining it. WA_CLICKACTIVE tells
    // the gainer that a mouse press was the cause.
    ASSERT_EQ(act.size(), 2u);
    EXPECT_EQ(act[0].hwnd, two);
    EXPECT_EQ(LOWORD(act[0].wParam), WA_INACTIVE);
    EXPECT_EQ(act[1].hwnd, one);
    EXPECT_EQ(LOWORD(act[1].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(Count(one, WM_LBUTTONDOWN), 1);
    // A window may eat the activating click.
    Handlers()[{two, WM_MOUSEACTIVATE}] = [](HWND, WPARAM, LPARAM) -> LRESULT { return MA_ACTIVATEANDEAT; };
    ClearLog();
    // MA_ACTIVATEANDEAT activates the window but drops the press. The release is a separate event
    // and still arrives, so a window must cope with a button-up that had no button-down.
    Click(250, 50);
    WinPumpMessages();
    EXPECT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(Count(two, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(two, WM_LBUTTONUP), 1);
}

TEST(WinMouse, DisabledWindowsGetNoMouseInput) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP | WS_DISABLED, 0, 0, 100, 100);
    WinPumpMessages();
    ClearLog();
    Click(50, 50);
    WinPumpMessages();
    EXPECT_EQ(Count(top, WM_LBUTTONDOWN), 0);
}

// A window a modal dialog disabled keeps its children from the mouse too:
// a click on one of them reaches nobody.
TEST(WinMouse, ChildrenOfADisabledWindowGetNoMouseInput) {
    // The child itself is never disabled here; the state of its parent alone must keep the mouse
    // away from it.
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    HWND child = Shown("Recorder", WS_CHILD, 10, 10, 50, 50, top);
    WinPumpMessages();
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), child);
    EnableWindow(top, FALSE);
    WinPumpMessages();
    ClearLog();
    Click(20, 20);
    WinPumpMessages();
    EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(child, WM_LBUTTONUP), 0);
    EXPECT_EQ(Count(top, WM_LBUTTONDOWN), 0);
    // The same click on the same spot must work once the parent is enabled again. This proves that
    // the zero counts above came from the disabled state and not from a point that missed the
    // child.
    EnableWindow(top, TRUE);
    WinPumpMessages();
    ClearLog();
    Click(20, 20);
    WinPumpMessages();
    EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 1);
}

TEST(WinMouse, CursorPositionClippingAndShowCount) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    WinPumpMessages();
    ClearLog();
    // Moving the cursor by program produces a mouse move message as a real move does, which the
    // count after the pump confirms.
    SetCursorPos(40, 45);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 45);
    WinPumpMessages();
    EXPECT_EQ(Count(top, WM_MOUSEMOVE), 1);
    // The right and bottom edges of a RECT are exclusive, so the cursor may be at 10 to 19 both
    // ways. From (40, 45) it is pulled to (19, 19), and a move to (0, 0) ends at (10, 10).
    RECT clip{10, 10, 20, 20};
    ClipCursor(&clip);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 19);  // pulled inside
    EXPECT_EQ(p.y, 19);
    WinInjectMouse(0, 0, 0, false);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    RECT got;
    GetClipCursor(&got);
    EXPECT_TRUE(EqualRect(&got, &clip));
    // A null rectangle lifts the limit. The cleanup after each test does not do this, so a clip
    // left in place would bend the mouse positions of later tests.
    ClipCursor(nullptr);
    WinInjectMouse(90, 90, 0, false);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 90);
    // ShowCursor returns the new display count. The pair takes it from 0 to -1 and back, leaving
    // the cursor visible for the tests that follow.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

// The cursor depends on what the hit test finds: the sizing frame gets a horizontal resize arrow
// and the client area the arrow that RegisterRecorder put in the class.
TEST(WinMouse, SetCursorAnswersHitCodes) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP | WS_THICKFRAME, 0, 0, 100, 100);
    WinPumpMessages();
    WinInjectMouse(1, 50, 0, false);  // on the left edge of the sizing frame
    EXPECT_EQ(WinCurrentCursorId(), 32644);
    WinInjectMouse(50, 50, 0, false);
    EXPECT_EQ(WinCurrentCursorId(), 32512);
    // A parent may take the cursor decision for its child.
    Shown("Recorder", WS_CHILD, 10, 10, 20, 20, top);
    // The answer is set for the parent although the mouse will be over the child. The child's
    // default handling offers WM_SETCURSOR to the parent first, and TRUE from there ends the
    // matter, so the class arrow is not set over the wait cursor.
    Handlers()[{top, WM_SETCURSOR}] = [](HWND, WPARAM, LPARAM) -> LRESULT {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    };
    WinInjectMouse(20, 20, 0, false);
    EXPECT_EQ(WinCurrentCursorId(), 32514);
    // Loading a system cursor twice gives the same handle, so handles can be compared. An id that
    // is no system cursor gives null.
    EXPECT_EQ(LoadCursor(nullptr, IDC_CROSS), LoadCursor(nullptr, IDC_CROSS));
    EXPECT_NE(LoadCursor(nullptr, IDC_CROSS), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

// DragDetect runs its own loop over the mouse input until the cursor leaves the drag box or the
// button goes up. The events are therefore injected before the call, or the loop would have
// nothing to end on.
TEST(WinMouse, DragDetectNeedsAMoveBeyondTheDragBox) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 200, 200);
    WinPumpMessages();
    WinInjectMouse(50, 50, 1, true);
    WinPumpMessages();
    // Two pixels from the start is still inside the box, given the drag metrics of 4; the next
    // move, 10 pixels away, is outside and makes the answer true.
    WinInjectMouse(52, 52, 0, false);
    WinInjectMouse(60, 50, 0, false);
    EXPECT_TRUE(DragDetect(top, POINT{50, 50}));
    EXPECT_EQ(GetCapture(), nullptr);
    // Ends the first drag and starts a new press at the same point, which is pumped so that just
    // the small move and the release are left for the second call.
    WinInjectMouse(60, 50, 1, false);
    WinInjectMouse(50, 50, 1, true);
    WinPumpMessages();
    WinInjectMouse(51, 51, 0, false);
    WinInjectMouse(51, 51, 1, false);
    EXPECT_FALSE(DragDetect(top, POINT{50, 50}));
}

// Each focus message names the other window in wParam: WM_KILLFOCUS the one about to gain the
// focus, WM_SETFOCUS the one that lost it.
TEST(WinFocus, FocusMessagesCarryTheOtherWindow) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    HWND a = Shown("Recorder", WS_CHILD, 0, 0, 10, 10, top);
    HWND b = Shown("Recorder", WS_CHILD, 20, 0, 10, 10, top);
    EXPECT_EQ(GetFocus(), top);  // activation gave the focus to the window
    ClearLog();
    EXPECT_EQ(SetFocus(a), top);
    EXPECT_EQ(SetFocus(b), a);
    auto kills = RecordsOf(WM_KILLFOCUS);
    auto sets = RecordsOf(WM_SETFOCUS);
    ASSERT_EQ(kills.size(), 2u);
    ASSERT_EQ(sets.size(), 2u);
    // Index 0 is the change from the popup to the first child; index 1 is the change from the
    // first child to the second, checked here from both sides.
    EXPECT_EQ(kills[1].hwnd, a);
    EXPECT_EQ(kills[1].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(sets[1].hwnd, b);
    EXPECT_EQ(sets[1].wParam, reinterpret_cast<WPARAM>(a));
    // Destroying the focus window takes the focus away first.
    ClearLog();
    DestroyWindow(b);
    // The focus is not handed to the parent or a sibling; after the window is gone nobody has it
    // until SetFocus is called again.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(RecordsOf(WM_KILLFOCUS).size(), 1u);
    // So does disabling it.
    SetFocus(a);
    EnableWindow(a, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(WinFocus, ActivationFollowsShowHideAndSetActiveWindow) {
    RegisterRecorder();
    HWND one = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    HWND two = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    EXPECT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(GetForegroundWindow(), two);
    ClearLog();
    // SetActiveWindow returns the window that was active before. Activation also raises the new
    // window to the top of the stacking order, as GetTopWindow shows.
    EXPECT_EQ(SetActiveWindow(one), two);
    EXPECT_EQ(GetActiveWindow(), one);
    EXPECT_EQ(GetTopWindow(nullptr), one);
    auto ncact = RecordsOf(WM_NCACTIVATE);
    ASSERT_EQ(ncact.size(), 2u);
    EXPECT_EQ(ncact[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(ncact[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_TRUE(RecordsOf(WM_ACTIVATEAPP).empty());  // between its own windows the application stays active
    ShowWindow(one, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), two);  // passed on to the next shown window
    ClearLog();
    // With no active window left the whole application counts as inactive. Both popups are told,
    // even the one hidden just before.
    SetActiveWindow(nullptr);
    auto app = RecordsOf(WM_ACTIVATEAPP);
    ASSERT_EQ(app.size(), 2u);  // every top-level window hears it
    EXPECT_EQ(app[0].wParam, static_cast<WPARAM>(FALSE));
    SetActiveWindow(two);
    EXPECT_EQ(RecordsOf(WM_ACTIVATEAPP).back().wParam, static_cast<WPARAM>(TRUE));
    // The other popup is still hidden, so there is no window to pass the activation on to.
    DestroyWindow(two);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Created directly and not through Shown, because WS_VISIBLE would activate it at once.
    // SW_SHOWNA then shows it without activating it.
    HWND noAct = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(noAct, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// lParam packs the details of a key: repeat count in bits 0 to 15, scan code in 16 to 23, extended
// flag in 24, Alt in 29, previous state in 30 and release in 31. For the first press the checked
// fields make 0x01530001, and for the repeat bit 30 is added, giving 0x41530001.
TEST(WinKeyboard, KeyMessagesAndTheirBits) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    HWND a = Shown("Recorder", WS_CHILD, 0, 0, 10, 10, top);
    SetFocus(a);
    ClearLog();
    WinInjectKey(VK_DELETE, true);
    WinInjectKey(VK_DELETE, true);  // auto-repeat
    WinInjectKey(VK_DELETE, false);
    WinPumpMessages();
    auto downs = RecordsOf(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].hwnd, a);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_DELETE));
    EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);           // repeat count
    EXPECT_EQ((downs[0].lParam >> 16) & 0xFF, 0x53);  // scan code
    EXPECT_EQ((downs[0].lParam >> 24) & 1, 1);        // extended key
    EXPECT_EQ((downs[0].lParam >> 30) & 1, 0);        // was up
    EXPECT_EQ((downs[1].lParam >> 30) & 1, 1);        // was already down
    auto ups = RecordsOf(WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ((static_cast<std::uint64_t>(ups[0].lParam) >> 31) & 1, 1u);
    // Alt turns keys into system keys.
    ClearLog();
    // Alt is pressed first and released last, so both X events fall while it is held. Two
    // WM_SYSKEYDOWN are expected because Alt itself counts as one, followed by X.
    WinInjectKey(VK_MENU, true);
    WinInjectKey('X', true);
    WinInjectKey('X', false);
    WinInjectKey(VK_MENU, false);
    WinPumpMessages();
    auto sys = RecordsOf(WM_SYSKEYDOWN);
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[1].wParam, static_cast<WPARAM>('X'));
    EXPECT_EQ((sys[1].lParam >> 29) & 1, 1);
    EXPECT_EQ(RecordsOf(WM_SYSCHAR).size(), 1u);
    EXPECT_EQ(RecordsOf(WM_KEYDOWN).size(), 0u);
}

TEST(WinKeyboard, KeyStateFollowsTheMessagesTaken) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    SetFocus(top);
    // The handler below keeps a reference to this local, so each injected key has to be pumped
    // before the test body ends.
    bool downSeen = false;
    Handlers()[{top, WM_KEYDOWN}] = [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        // The state is read from inside the handler: it must already show the key down when
        // WM_KEYDOWN is delivered, not just after the pump returns.
        if (w == static_cast<WPARAM>(VK_CONTROL)) downSeen = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        return 0;
    };
    WinInjectKey(VK_CONTROL, true);
    // GetAsyncKeyState reports the key as soon as it is injected, while GetKeyState changes when
    // the message is taken from the queue. Between injection and pump the two must differ.
    EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);  // not yet taken from the queue
    WinPumpMessages();
    EXPECT_TRUE(downSeen);
    EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
    WinInjectKey(VK_CONTROL, false);
    WinPumpMessages();
    EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    // Toggle keys flip their low bit on each press.
    WinInjectKey(VK_CAPITAL, true);
    // The release does not touch the toggle bit, so after one full press and release it stays at
    // 1.
    WinInjectKey(VK_CAPITAL, false);
    WinPumpMessages();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    // GetKeyboardState fills one byte per virtual key code and needs room for all 256.
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_CAPITAL] & 1, 1);
    // A second press flips it back, as the test found it.
    WinInjectKey(VK_CAPITAL, true);
    WinInjectKey(VK_CAPITAL, false);
    WinPumpMessages();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    // Either shift key makes the generic one down.
    WinInjectKey(VK_RSHIFT, true);
    WinPumpMessages();
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetKeyState(VK_RSHIFT) & 0x8000);
    WinInjectKey(VK_RSHIFT, false);
    WinPumpMessages();
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST(WinKeyboard, MapVirtualKeyTables) {
    // Each row gives a virtual key, its scan code and its unshifted character. Letters map to
    // their capital, and keys without a character, such as F1 or the left arrow, give 0.
    struct Case {
        UINT vk, scan;
        UINT ch;
    } cases[] = {
        {VK_ESCAPE, 0x01, 27}, {'A', 0x1E, 'A'},          {'1', 0x02, '1'},
        {VK_RETURN, 0x1C, 13}, {VK_SPACE, 0x39, ' '},     {VK_F1, 0x3B, 0},
        {VK_LEFT, 0x4B, 0},    {VK_OEM_COMMA, 0x33, ','}, {VK_F12, 0x58, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapVirtualKey(c.vk, MAPVK_VK_TO_VSC), c.scan) << c.vk;
        EXPECT_EQ(MapVirtualKey(c.vk, MAPVK_VK_TO_CHAR), c.ch) << c.vk;
    }
    // Scan code 0x2A is the left shift key. The plain mapping gives the generic shift code, and
    // the _EX form keeps left and right apart.
    EXPECT_EQ(MapVirtualKey(0x2A, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_SHIFT));
    EXPECT_EQ(MapVirtualKey(0x2A, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_LSHIFT));
    EXPECT_EQ(MapVirtualKey(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
    // An unassigned scan code and, on the next line, an unknown mapping type both give 0 and not
    // an error of their own.
    EXPECT_EQ(MapVirtualKey(0x7F, MAPVK_VSC_TO_VK), 0u);
    EXPECT_EQ(MapVirtualKey(VK_SHIFT, 99), 0u);
}

TEST(WinKeyboard, WithoutFocusTheActiveWindowGetsSystemKeys) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_POPUP, 0, 0, 100, 100);
    // Taking the focus away leaves the window active. Keys then go to the active window as system
    // keys even though Alt is not held.
    SetFocus(nullptr);
    ClearLog();
    WinInjectKey('Q', true);
    WinPumpMessages();
    EXPECT_EQ(Count(top, WM_SYSKEYDOWN), 1);
    EXPECT_EQ(Count(top, WM_KEYDOWN), 0);
}

TEST(WinSystem, MetricsAreFixed) {
    struct Case {
        int index, value;
    } cases[] = {
        {SM_CXVSCROLL, 16},  {SM_CYHSCROLL, 16},        {SM_CYCAPTION, 19},    {SM_CXBORDER, 1},
        {SM_CXFRAME, 4},     {SM_CXDLGFRAME, 3},        {SM_CXDRAG, 4},        {SM_CYDRAG, 4},
        {SM_CXEDGE, 2},      {SM_CXICON, 32},           {SM_CXSMICON, 16},     {SM_CYMENU, 19},
        {SM_CXDOUBLECLK, 4}, {SM_MOUSEWHEELPRESENT, 1}, {SM_CMOUSEBUTTONS, 3}, {SM_CYHSCROLL + 1000, 0},
    };
    // The last row uses an index that no metric has and expects 0. The index is printed with a
    // failure to show which row it was.
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    // The screen's size is read once, from the display when a shown window
    // first needs one: an on-screen case run earlier in this process has
    // fixed it to its own display's.
    zelktest::CheckInAProcessOfItsOwn([] {
        // The variable has to go before the first metric is read, because the size is fixed from
        // then on. Without it the screen is 1920 by 1080.
        unsetenv("ZELK_SCREEN_SIZE");
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    });
}

TEST(WinSystem, ScreenSizeFromTheEnvironment) {
    // The size is read once, when the screen is first used, and the screen
    // lasts as long as the process: the case runs in a process where nothing
    // has used the screen yet.
    zelktest::CheckInAProcessOfItsOwn([] {
        setenv("ZELK_SCREEN_SIZE", "800x600", 1);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
        RegisterRecorder();
        HWND top = Shown("Recorder", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
        RECT r;
        GetWindowRect(top, &r);
        // With CW_USEDEFAULT for the size the window takes three quarters of the screen: 600 of
        // 800 across and 450 of 600 down.
        EXPECT_EQ(r.right - r.left, 600);
        EXPECT_EQ(r.bottom - r.top, 450);
    });
}

TEST(WinSystem, MessageBoxesAreRecordedAndAnswered) {
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    const int beeps = WinMessageBeepCount();  // the program's count so far
    // With no answer set, a box returns its default button: the first, unless MB_DEFBUTTON2 or
    // MB_DEFBUTTON3 picks another. For yes and no with the second as default that is IDNO.
    for (const Case& c : cases) EXPECT_EQ(MessageBox(nullptr, "text", "Warning", c.type), c.answer) << c.type;
    // The default button of the next box would be yes, so getting IDNO shows that the set answer
    // wins. The cleanup after the test resets it to 0.
    WinSetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "File save failed.", nullptr, MB_YESNO), IDNO);
    auto log = WinMessageBoxLog();
    // Seven rows and the box with the set answer make eight. The exact number holds because the
    // cleanup empties this record after each test.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log.back().text, "File save failed.");
    // A null caption is recorded as the title "Error", the standard one for a message box without
    // a caption.
    EXPECT_EQ(log.back().caption, "Error");
    EXPECT_EQ(log.back().answer, IDNO);
    WinClearMessageBoxLog();
    EXPECT_TRUE(WinMessageBoxLog().empty());
    EXPECT_EQ(WinMessageBeepCount(), beeps);  // the boxes did not beep
    MessageBeep(MB_ICONASTERISK);
    MessageBeep(MB_OK);
    EXPECT_EQ(WinMessageBeepCount(), beeps + 2);
}

TEST(WinMouse, CaptionDragMovesAndFrameDragSizes) {
    RegisterRecorder();
    HWND top = Shown("Recorder", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
    WinPumpMessages();
    ClearLog();
    // The press starts a move loop inside the pump, which takes the following move and release
    // from the queue. The drag goes 30 right and 40 down, so the corner ends at (130, 140) with
    // the size unchanged.
    WinInjectMouse(200, 110, 1, true);  // on the caption
    WinInjectMouse(230, 150, 0, false);
    WinInjectMouse(230, 150, 1, false);
    WinPumpMessages();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 140);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(Count(top, WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(Count(top, WM_EXITSIZEMOVE), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    // The right edge of the sizing frame; the mouse leaves the window while the loop runs.
    WinInjectMouse(r.right - 2, 250, 1, true);
    // The window now spans x = 130 to 430, so the press at 428 is on the 4 pixel frame. The move
    // to 478 comes from another thread while the sizing loop waits for input. The thread reads r
    // by reference, so r must not change before the join.
    std::thread hand([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WinInjectMouse(r.right + 48, 250, 0, false);
        WinInjectMouse(r.right + 48, 250, 1, false);
    });
    WinPumpMessages();
    hand.join();
    // Handles whatever the thread injected after the first pump had returned, so the result does
    // not depend on the timing.
    WinPumpMessages();
    RECT s;
    GetWindowRect(top, &s);
    EXPECT_EQ(s.left, 130);
    // The mouse went from 428 to 478, so the right edge moves by 50 and the width grows from 300
    // to 350 while the left edge stays put.
    EXPECT_EQ(s.right - s.left, 350);
}
