// The up-down control ("msctls_updown32"): two arrows that step a position
// within a range, asking the parent first (UDN_DELTAPOS) and then telling it
// (WM_VSCROLL / WM_HSCROLL with SB_THUMBPOSITION, the control in lParam);
// optionally bound to a buddy window that shows the position as its text,
// stands beside it and hands it the arrow keys.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BarTimers.h"
#include "ControlKit.h"
#include "ScrollBars.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace winsys {
namespace {

// BuddyProc receives just the buddy's handle, so the replaced procedure and the up-down control to
// serve are kept as properties on the buddy itself.
constexpr char kBuddyProcProp[] = "Zelk.UpDown.BuddyProc";
constexpr char kBuddyOwnerProp[] = "Zelk.UpDown.Owner";

// State of one control. pressed, over and held describe a mouse press, and held is also used by
// the arrow keys, so both ways of stepping share one acceleration.
struct UpDown {
    // lower may be greater than upper. Code that needs the smaller and larger bound goes through
    // Lo and Hi.
    int lower = 100, upper = 0;  // the default range runs from 100 down to 0
    int pos = 0;
    int base = 10;
    HWND buddy = nullptr;
    // Pairs of seconds and step: 1 from the start, 5 after two seconds, 20 after five.
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    int pressed = 0;  // +1 the up (or right) arrow, -1 the down (or left) arrow
    bool over = false;
    int held = 0;  // repeats since the press (each kBarRepeatDelay ms)
    // Nonzero between an arrow key going down and coming up, so that WM_KEYUP knows whether there
    // is a scroll to end.
    int keyDir = 0;
};

// Falls back to creating the state, so a message handled before WM_NCCREATE also finds one.
UpDown* U(HWND h) {
    UpDown* u = ctl::State<UpDown>(h);
    return u ? u : ctl::CreateState<UpDown>(h);
}

using ctl::Style;
bool Horizontal(HWND h) { return (Style(h) & UDS_HORZ) != 0; }
int Lo(const UpDown& u) { return std::min(u.lower, u.upper); }
int Hi(const UpDown& u) { return std::max(u.lower, u.upper); }

// ---- the buddy's text ----

std::string Format(HWND h, int v) {
    const UpDown& u = *U(h);
    char buf[32];
    if (u.base == 16) {
        // Hexadecimal shows the bit pattern without sign or grouping: -1 becomes FFFFFFFF.
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%d", v < 0 ? -v : v);
    std::string digits = buf, out;
    bool groups = !(Style(h) & UDS_NOTHOUSANDS);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 has six left at
        // index 1 and three at index 4, giving 1,234,567. The sign is added afterwards so that it
        // does not count as a digit.
        if (groups && i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

// The number the buddy shows, or false when its text is no number.
bool ReadBuddy(HWND h, int* out) {
    const UpDown& u = *U(h);
    if (!u.buddy || !IsWindow(u.buddy)) return false;
    char text[64] = {};
    GetWindowText(u.buddy, text, sizeof text);
    // Commas and white space are dropped, so the grouping that Format adds can be read back:
    // "1,250" gives 1250.
    std::string s;
    for (const char* p = text; *p; ++p)
        if (*p != ',' && !std::isspace(static_cast<unsigned char>(*p))) s += *p;
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, u.base == 16 ? 16 : 10);
    // The text must be a number to its end; "12a" is rejected rather than read as 12.
    if (!end || *end) return false;
    *out = static_cast<int>(v);
    return true;
}

void ShowInBuddy(HWND h) {
    UpDown& u = *U(h);
    if ((Style(h) & UDS_SETBUDDYINT) && u.buddy && IsWindow(u.buddy)) SetWindowText(u.buddy, Format(h, u.pos).c_str());
}

// ---- the buddy's arrow keys ----

LRESULT CALLBACK BuddyProc(HWND b, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Both properties are read up front because WM_NCDESTROY removes them below, while the saved
    // procedure is still needed for the final call.
    auto original = reinterpret_cast<WNDPROC>(GetProp(b, kBuddyProcProp));
    auto owner = reinterpret_cast<HWND>(GetProp(b, kBuddyOwnerProp));
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && owner && IsWindow(owner)) {
        bool horizontal = Horizontal(owner);
        bool ours = horizontal ? (wParam == VK_LEFT || wParam == VK_RIGHT) : (wParam == VK_UP || wParam == VK_DOWN);
        // Arrow keys along the control's direction go to the control instead of the buddy. The
        // other two still reach the buddy, so in a vertical control left and right keep moving an
        // edit's caret.
        if (ours) return SendMessage(owner, msg, wParam, lParam);
    }
    // The buddy is going away: the old procedure is put back and the properties are taken off,
    // then the message is passed on to it.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemoveProp(b, kBuddyProcProp);
        RemoveProp(b, kBuddyOwnerProp);
    }
    return original ? CallWindowProc(original, b, msg, wParam, lParam) : DefWindowProc(b, msg, wParam, lParam);
}

void Unhook(HWND b) {
    if (!b || !IsWindow(b) || !GetProp(b, kBuddyProcProp)) return;
    // Only when no one subclassed the buddy after us can our procedure step out.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(b, GWLP_WNDPROC)) == BuddyProc) {
        SetWindowLongPtr(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetProp(b, kBuddyProcProp)));
        RemoveProp(b, kBuddyProcProp);
    }
    // Without an owner BuddyProc merely passes messages on. That is the state left when a later
    // subclass still calls it, and then the saved procedure must stay as well.
    RemoveProp(b, kBuddyOwnerProp);
}

void Hook(HWND h, HWND b) {
    // BuddyProc is already in the buddy's chain, so just the owner changes. Installing it a second
    // time could save BuddyProc as its own predecessor and make it call itself without end.
    if (GetProp(b, kBuddyProcProp)) {
        SetProp(b, kBuddyOwnerProp, reinterpret_cast<HANDLE>(h));
        return;
    }
    LONG_PTR old = SetWindowLongPtr(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc));
    SetProp(b, kBuddyProcProp, reinterpret_cast<HANDLE>(old));
    SetProp(b, kBuddyOwnerProp, reinterpret_cast<HANDLE>(h));
}

// UDS_ALIGNRIGHT / UDS_ALIGNLEFT: the control takes the buddy's height and
// stands inside its right (left) edge; the buddy gives up that width.
void Align(HWND h) {
    UpDown& u = *U(h);
    DWORD style = Style(h);
    // Each call takes the width off the buddy's current size, so a second call for the same buddy
    // would narrow it again.
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !u.buddy || !IsWindow(u.buddy)) return;
    HWND parent = GetParent(h);
    RECT b, me;
    GetWindowRect(u.buddy, &b);
    GetWindowRect(h, &me);
    // GetWindowRect gives screen coordinates, but SetWindowPos places child windows in those of
    // their parent.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    int w = me.right - me.left;
    // A control created without a width takes that of a vertical scroll bar.
    if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL);
    int bw = std::max<int>(0, b.right - b.left - w);
    // For a buddy at 10, 100 wide, and a control 17 wide, the buddy keeps 83. On the right the
    // control goes to 93; on the left it takes 10 and the buddy moves to 27. With both styles set,
    // right wins.
    if (style & UDS_ALIGNRIGHT) {
        SetWindowPos(u.buddy, nullptr, 0, 0, bw, b.bottom - b.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(h, nullptr, b.left + bw, b.top, w, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(u.buddy, nullptr, b.left + w, b.top, bw, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(h, nullptr, b.left, b.top, w, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Returns the previous buddy, which is unhooked first so that its arrow keys stop coming here. A
// handle that is no window leaves the control without a buddy.
HWND SetBuddy(HWND h, HWND buddy) {
    UpDown& u = *U(h);
    HWND old = u.buddy;
    if (old) Unhook(old);
    u.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    if (u.buddy) {
        if (Style(h) & UDS_ARROWKEYS) Hook(h, u.buddy);
        Align(h);
        ShowInBuddy(h);
    }
    return old;
}

// ---- stepping ----

void Notify(HWND h, WORD code) {
    // The position travels in 16 bits, so 70000 arrives as 4464; UDM_GETPOS32 gives the full
    // value. Other codes carry 0.
    HWND parent = GetParent(h);
    if (!parent) return;
    SendMessage(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(code, code == SB_THUMBPOSITION ? static_cast<WORD>(U(h)->pos) : 0),
                reinterpret_cast<LPARAM>(h));
}

int StepSize(const UpDown& u) {
    // The acceleration table: the step of the last row whose time has come.
    UINT ms = static_cast<UINT>(u.held) * kBarRepeatDelay;
    int step = 1;
    // The last matching row wins, so the table is expected in rising order of time. With the
    // default table, 1999 ms gives 1 and 2000 ms gives 5. If no row matches, the step is 1.
    for (const UDACCEL& a : u.accel)
        if (ms >= a.nSec * 1000u) step = static_cast<int>(a.nInc);
    return step;
}

// Performs one step: picks up what was typed in the buddy, asks the parent, applies the limits,
// then shows and reports the new position.
void Step(HWND h, int dir) {
    UpDown& u = *U(h);
    if (Style(h) & UDS_SETBUDDYINT) {
        int v;
        // A number typed by the user becomes the starting point. Text that is no number leaves the
        // last position in force.
        if (ReadBuddy(h, &v)) u.pos = std::clamp(v, Lo(u), Hi(u));
    }
    // Up goes toward the upper end of the range, whichever way round it is.
    int delta = dir * StepSize(u) * (u.upper >= u.lower ? 1 : -1);
    NMUPDOWN nm{};
    nm.iPos = u.pos;
    nm.iDelta = delta;
    if (ctl::NotifyParent(h, &nm.hdr, UDN_DELTAPOS)) return;  // refused
    // The parent may have destroyed the control while handling the notification, and then u must
    // not be touched.
    if (!IsWindow(h)) return;
    // Uses nm.iDelta rather than delta, so the parent can change the size of the step. The wider
    // type keeps the sum from overflowing near the ends of the int range.
    long long next = static_cast<long long>(u.pos) + nm.iDelta;
    bool wrap = Style(h) & UDS_WRAP;
    // Wrapping goes to the opposite end and drops the excess: in a range of 0 to 10, position 8
    // plus 5 gives 0, not 2. Without wrapping it stops at 10.
    if (next > Hi(u)) next = wrap ? Lo(u) : Hi(u);
    if (next < Lo(u)) next = wrap ? Hi(u) : Lo(u);
    // At the end of the range nothing moves, so neither the buddy nor the parent hears of it.
    if (next == u.pos) return;
    u.pos = static_cast<int>(next);
    ShowInBuddy(h);
    Notify(h, SB_THUMBPOSITION);
}

// Which arrow a client point falls on: +1 up (right), -1 down (left), 0 none.
int ArrowAt(HWND h, POINT p) {
    RECT r;
    GetClientRect(h, &r);
    if (!PtInRect(&r, p)) return 0;
    // The halves split at the same point as in PaintUpDown, so clicks match what is drawn. A width
    // of 21 splits at 10, and x = 10 belongs to the right arrow.
    if (Horizontal(h)) return p.x >= r.right / 2 ? 1 : -1;
    return p.y < r.bottom / 2 ? 1 : -1;
}

void PaintUpDown(HWND h, HDC dc) {
    const UpDown& u = *U(h);
    RECT r;
    GetClientRect(h, &r);
    bool enabled = IsWindowEnabled(h);
    // The choice comes out as u.upper whichever way round the range is, as Step moves the up arrow
    // toward that end. With wrapping neither arrow greys out, because a step is still possible.
    bool atTop = u.pos == (u.upper >= u.lower ? Hi(u) : Lo(u)) && !(Style(h) & UDS_WRAP);
    bool atBottom = u.pos == (u.upper >= u.lower ? Lo(u) : Hi(u)) && !(Style(h) & UDS_WRAP);
    RECT up, down;
    if (Horizontal(h)) {
        down = RECT{r.left, r.top, r.right / 2, r.bottom};
        up = RECT{r.right / 2, r.top, r.right, r.bottom};
    } else {
        up = RECT{r.left, r.top, r.right, r.bottom / 2};
        down = RECT{r.left, r.bottom / 2, r.right, r.bottom};
    }
    // The button looks pressed while the pointer is on it and comes up when the pointer slides
    // off, although the press itself goes on.
    PaintArrowButton(dc, up, Horizontal(h) ? ArrowDir::Right : ArrowDir::Up, u.pressed == 1 && u.over,
                     !enabled || atTop);
    PaintArrowButton(dc, down, Horizontal(h) ? ArrowDir::Left : ArrowDir::Down, u.pressed == -1 && u.over,
                     !enabled || atBottom);
}

void EndUpDownPress(HWND h) {
    UpDown& u = *U(h);
    if (!u.pressed) return;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED,
    // which calls this again. The second call then returns at once and SB_ENDSCROLL is sent a
    // single time.
    u.pressed = 0;
    u.held = 0;
    KillTimer(h, kUpDownRepeatTimer);
    if (GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
    Notify(h, SB_ENDSCROLL);
}

LRESULT UpDownMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    UpDown& u = *U(h);
    // Shared by both set-position messages. It clamps, updates the buddy and returns the old
    // position; the parent is not notified, unlike in Step.
    auto setPos = [&](int v) {
        int old = u.pos;
        u.pos = std::clamp(v, Lo(u), Hi(u));
        ShowInBuddy(h);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    };
    switch (msg) {
    case UDM_SETRANGE:
        // The low word is the upper end and the high word the lower, both signed 16-bit.
        // UDM_SETRANGE32 takes them the other way about, lower first.
        u.upper = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        u.lower = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        u.pos = std::clamp(u.pos, Lo(u), Hi(u));
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(u.upper), static_cast<WORD>(u.lower));
    case UDM_SETRANGE32:
        u.lower = static_cast<int>(wParam);
        u.upper = static_cast<int>(lParam);
        u.pos = std::clamp(u.pos, Lo(u), Hi(u));
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case UDM_GETRANGE32:
        if (auto* lo = reinterpret_cast<int*>(wParam)) *lo = u.lower;
        if (auto* hi = reinterpret_cast<int*>(lParam)) *hi = u.upper;
        return 0;
    case UDM_SETPOS:
        // The cast to SHORT keeps negative positions: a low word of 0xFFFF is -1, not 65535.
        return setPos(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case UDM_SETPOS32:
        return setPos(static_cast<int>(lParam));
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        bool bad = false;
        // The buddy's text counts as the current position, clamped to the range. If it is no
        // number, the last position is returned with an error mark: the high word for UDM_GETPOS,
        // the optional BOOL for UDM_GETPOS32.
        if (Style(h) & UDS_SETBUDDYINT) {
            int v;
            if (ReadBuddy(h, &v))
                u.pos = std::clamp(v, Lo(u), Hi(u));
            else
                bad = true;
        }
        if (msg == UDM_GETPOS32) {
            if (auto* err = reinterpret_cast<BOOL*>(lParam)) *err = bad ? TRUE : FALSE;
            return u.pos;
        }
        return MAKELONG(static_cast<WORD>(u.pos), bad ? 1 : 0);
    }
    case UDM_SETBUDDY:
        return reinterpret_cast<LRESULT>(SetBuddy(h, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(u.buddy);
    case UDM_SETBASE: {
        // Only 10 and 16 are accepted; 0 tells the caller that the base did not change.
        if (wParam != 10 && wParam != 16) return 0;
        int old = u.base;
        u.base = static_cast<int>(wParam);
        ShowInBuddy(h);
        return old;
    }
    case UDM_GETBASE:
        return u.base;
    case UDM_SETACCEL: {
        auto* a = reinterpret_cast<const UDACCEL*>(lParam);
        // An empty table is refused. The rows are copied, so the caller may free its own array
        // afterwards.
        if (!a || wParam == 0) return FALSE;
        u.accel.assign(a, a + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* a = reinterpret_cast<UDACCEL*>(lParam);
        // Copies no more rows than the caller has room for, yet returns the full count. A null
        // pointer thus asks how many rows there are.
        if (a) std::copy_n(u.accel.begin(), std::min<size_t>(wParam, u.accel.size()), a);
        return static_cast<LRESULT>(u.accel.size());
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        ctl::CreateState<UpDown>(h);
        return DefWindowProc(h, msg, wParam, lParam);
    case WM_CREATE:
        // The automatic buddy is the window just before this one in the z-order, so it has to be
        // created first.
        if (Style(h) & UDS_AUTOBUDDY) SetBuddy(h, GetWindow(h, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        // The buddy may outlive the control and must not go on sending keys to it.
        Unhook(U(h)->buddy);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintUpDown(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // The two buttons cover the whole client area, so erasing it first would just cause
        // flicker.
        return 1;
    case WM_ENABLE:
    case WM_SIZE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The second click of a quick pair arrives as a double click and has to step too.
    case WM_LBUTTONDBLCLK: {
        UpDown& u = *U(h);
        int dir = ArrowAt(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (!dir || u.pressed || !IsWindowEnabled(h)) return 0;
        u.pressed = dir;
        u.over = true;
        u.held = 0;
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        // The first step comes at once. The timer starts only if the control still exists, since
        // the parent may have destroyed it during the step.
        Step(h, dir);
        if (IsWindow(h)) SetTimer(h, kUpDownRepeatTimer, kBarFirstDelay, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE: {
        UpDown& u = *U(h);
        if (!u.pressed) return 0;
        bool over = ArrowAt(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == u.pressed;
        if (over != u.over) {
            u.over = over;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        EndUpDownPress(h);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != h) EndUpDownPress(h);
        return 0;
    case WM_TIMER:
        if (wParam == kUpDownRepeatTimer) {
            UpDown& u = *U(h);
            if (u.pressed) {
                // Time counts on while the pointer is off the arrow, although no steps are made
                // then, so on its return the steps are as large as if it had stayed.
                ++u.held;
                if (u.over) Step(h, u.pressed);
            }
            // Setting the same timer again replaces its interval, which turns the first delay into
            // the repeat delay.
            if (IsWindow(h)) SetTimer(h, kUpDownRepeatTimer, kBarRepeatDelay, nullptr);
            return 0;
        }
        return DefWindowProc(h, msg, wParam, lParam);
    case WM_KEYDOWN:
        if (Style(h) & UDS_ARROWKEYS) {
            int dir = 0;
            if (Horizontal(h))
                dir = wParam == VK_RIGHT ? 1 : wParam == VK_LEFT ? -1 : 0;
            else
                dir = wParam == VK_UP ? 1 : wParam == VK_DOWN ? -1 : 0;
            if (dir) {
                // Bit 30 of lParam is set when the key was already down, so a fresh press starts
                // again at 0. held must be updated before Step, which reads it through StepSize.
                UpDown& u = *U(h);
                // A held key speeds up as a held arrow does.
                u.held = (lParam & (1 << 30)) ? u.held + 1 : 0;
                u.keyDir = dir;
                Step(h, dir);
                return 0;
            }
        }
        return 0;
    case WM_KEYUP:
        // Sent just when an arrow key had been stepping, so that other keys coming up do not
        // report the end of a scroll.
        if (U(h)->keyDir) {
            U(h)->keyDir = 0;
            U(h)->held = 0;
            Notify(h, SB_ENDSCROLL);
        }
        return 0;
    default:
        return UpDownMessage(h, msg, wParam, lParam);
    }
}

const SystemClassRegistrar kUpDownClass(SystemClassDef{UPDOWN_CLASS, UpDownProc, CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW,
                                                       nullptr});

}  // namespace
}  // namespace winsys

// Creates the control and sets it up through its own messages. Range and position travel as signed
// 16-bit values here; UDM_SETRANGE32 and UDM_SETPOS32 take larger ones.
HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst, HWND buddy,
                         int upper, int lower, int pos) {
    HWND h = CreateWindowEx(0, UPDOWN_CLASS, nullptr, style, x, y, cx, cy, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
    if (!h) return nullptr;
    // The buddy is set before the position, so that it shows the final value.
    if (buddy) SendMessage(h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    // The range has to come before the position: against the default range of 0 to 100, a position
    // of 150 would be cut to 100.
    SendMessage(h, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
    SendMessage(h, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0));
    return h;
}
