// Tooltips ("tooltips_class32"): a popup window that shows a tool's text
// when the mouse rests on the tool. The tooltip sees the mouse through
// TTM_RELAYEVENT, or by subclassing the tool's window (TTF_SUBCLASS); it
// waits the initial delay before showing, hides after the auto-pop delay,
// and asks the tool's window for callback texts with TTN_NEEDTEXT.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BarTimers.h"
#include "ControlKit.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace winsys {
namespace {

// Decides when a tooltip shows, where it goes and what it says. Mouse messages reach Relay through
// TTM_RELAYEVENT, sent by the application or by ToolWindowProc for subclassed windows. Relay finds
// the tool with HitTool and arms a timer; when it fires, ShowDue calls Show, which gets the text,
// sizes and places the window and starts the auto-pop timer. Hide undoes this. The per-window Tip
// holds the tools and the indexes of the current and the shown one, while the table of subclassed
// windows is shared by all tooltips and guarded by SubLock.
constexpr size_t kToolInfoV1 = offsetof(TOOLINFOA, lParam);  // records without lParam
constexpr int kPadX = 3, kPadY = 1;                          // inside the border, around the text
constexpr int kBelowCursor = 20;                             // a tip shows this far below the mouse

// The text has one of three sources: the tool's window (callback), a string resource (nonzero
// resource) or the stored text. ReadText sets all three fields together so that they never
// contradict each other.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{0, 0, 0, 0};
    HINSTANCE hinst = nullptr;
    bool callback = false;
    UINT resource = 0;  // a string id (with hinst)
    std::string text;
    LPARAM lParam = 0;

    // With TTF_IDISHWND the id itself is the tool's window, and hwnd is the window that gets the
    // notifications.
    HWND Window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
};

// current and shownTool are indexes into tools, so a removal has to go through RemoveTool, which
// corrects both.
struct Tip {
    std::vector<Tool> tools;
    bool active = true;
    // Milliseconds. WM_NCCREATE replaces these values with ones taken from the double-click time.
    int initial = 500, autopop = 5000, reshow = 100;
    COLORREF back = CLR_DEFAULT, fore = CLR_DEFAULT;
    // Negative means a single line of any length; zero or more is the width at which the text
    // wraps.
    int maxWidth = -1;
    RECT margin{0, 0, 0, 0};
    HFONT font = nullptr;
    int current = -1;         // the tool under the mouse
    int shownTool = -1;       // the tool whose text shows, or -1
    bool suppressed = false;  // a click hid the tip until the mouse leaves the tool
    POINT mouse{0, 0};        // the last relayed mouse position (screen)
    std::string text;         // what shows
    POINT trackAt{0, 0};
    // Set while a TTF_TRACK tip is shown by TTM_TRACKACTIVATE; mouse moves and the auto-pop timer
    // then leave it alone.
    bool tracking = false;
};

Tip* S(HWND h) {
    Tip* t = ctl::State<Tip>(h);
    return t ? t : ctl::CreateState<Tip>(h);
}

using ctl::Style;

// A tool is known by its window and id together, so the same id may be used again under another
// window.
int Find(const Tip& t, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < t.tools.size(); ++i)
        if (t.tools[i].hwnd == hwnd && t.tools[i].id == id) return static_cast<int>(i);
    return -1;
}

bool ValidInfo(const TOOLINFOA* ti) { return ti && ti->cbSize >= kToolInfoV1; }

void ReadText(Tool& tool, const TOOLINFOA& ti) {
    // The callback marker is a special pointer value and not a readable string, so it is tested
    // before anything looks at the text.
    tool.callback = ti.lpszText == LPSTR_TEXTCALLBACKA;
    tool.resource = 0;
    tool.text.clear();
    if (tool.callback || !ti.lpszText) return;
    if (IS_INTRESOURCE(ti.lpszText)) {
        tool.resource = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(ti.lpszText));
        return;
    }
    // Copies the string, so the caller may free or reuse its buffer after the message.
    tool.text = ti.lpszText;
}

void Fill(const Tool& tool, TOOLINFOA* ti) {
    ti->uFlags = tool.flags;
    ti->hwnd = tool.hwnd;
    ti->uId = tool.id;
    ti->rect = tool.rect;
    ti->hinst = tool.hinst;
    // Older, shorter records end before lParam, and writing it would run past the caller's
    // structure.
    if (ti->cbSize >= sizeof(TOOLINFOA)) ti->lParam = tool.lParam;
    if (tool.callback) {
        ti->lpszText = LPSTR_TEXTCALLBACKA;
    } else if (tool.resource) {
        ti->lpszText = MAKEINTRESOURCEA(static_cast<WORD>(tool.resource));
    } else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(ti->lpszText)) {
        // The caller's buffer holds 80 characters, as for TTM_GETTEXT.
        std::strncpy(ti->lpszText, tool.text.c_str(), 79);
        ti->lpszText[79] = 0;
    }
}

// The send is synchronous, so a caller that passes the header of a larger structure can read the
// reply from it on return. A tool without a live window gives 0, the same as an unhandled
// notification.
LRESULT Notify(HWND tip, const Tool& tool, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = tip;
    hdr->idFrom = tool.id;
    hdr->code = code;
    if (!tool.hwnd || !IsWindow(tool.hwnd)) return 0;
    return SendMessage(tool.hwnd, WM_NOTIFY, static_cast<WPARAM>(tool.id), reinterpret_cast<LPARAM>(hdr));
}

std::string LoadText(HINSTANCE inst, UINT id) {
    char buf[256] = {};
    return LoadStringA(inst, id, buf, sizeof buf) > 0 ? std::string(buf) : std::string();
}

// The text a tool shows now (asked of its window for a callback tool).
std::string TextOf(HWND tip, const Tool& tool) {
    if (tool.resource) return LoadText(tool.hinst, tool.resource);
    if (!tool.callback) return tool.text;
    NMTTDISPINFOA di{};
    // Starts at the built-in buffer, so the window may fill szText, point lpszText at its own
    // string or give a resource id with hinst. The checks below tell these answers apart.
    di.lpszText = di.szText;
    di.uFlags = tool.flags;
    di.lParam = tool.lParam;
    Notify(tip, tool, &di.hdr, TTN_NEEDTEXTA);
    if (!di.lpszText || di.lpszText == LPSTR_TEXTCALLBACKA) return std::string();
    if (IS_INTRESOURCE(di.lpszText))
        return LoadText(di.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)));
    // A window may fill the whole buffer and leave no terminator, so the length is bounded by the
    // buffer size.
    if (di.lpszText == di.szText) return std::string(di.szText, strnlen(di.szText, sizeof di.szText));
    return std::string(di.lpszText);
}

// Measure and PaintTip both take their flags from here; if they differed, the text could wrap
// otherwise than the window was sized for.
UINT TextFormat(HWND h) {
    const Tip& t = *S(h);
    UINT f = DT_LEFT | DT_NOCLIP;
    f |= t.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
    if (Style(h) & TTS_NOPREFIX) f |= DT_NOPREFIX;
    return f;
}

// The window size that fits the text.
SIZE Measure(HWND h, const std::string& text) {
    const Tip& t = *S(h);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, ctl::ControlFont(t.font));
    // For wrapped text the right side is the width limit that DT_CALCRECT works with, and it then
    // stores the real extent in r.
    RECT r{0, 0, t.maxWidth >= 0 ? t.maxWidth : 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(h) | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    RECT frame{0, 0, 0, 0};
    // Adjusting an empty rectangle yields the thickness of the frame alone. A 60 x 13 text without
    // margins, in a one-pixel border, gives a window of 68 x 17.
    AdjustWindowRectEx(&frame, Style(h), FALSE, static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)));
    return SIZE{r.right - r.left + 2 * kPadX + t.margin.left + t.margin.right + (frame.right - frame.left),
                r.bottom - r.top + 2 * kPadY + t.margin.top + t.margin.bottom + (frame.bottom - frame.top)};
}

void StopTimers(HWND h) {
    KillTimer(h, kTipShowTimer);
    KillTimer(h, kTipReshowTimer);
    KillTimer(h, kTipPopTimer);
    KillTimer(h, kTipCheckTimer);
}

void Hide(HWND h) {
    Tip& t = *S(h);
    // Comes before the test, so the auto-pop timer is stopped even when no tip shows.
    KillTimer(h, kTipPopTimer);
    if (t.shownTool < 0) return;
    int was = t.shownTool;
    // Cleared before the window changes and TTN_POP goes out, so a handler that calls back into
    // the tooltip finds it already hidden.
    t.shownTool = -1;
    t.tracking = false;
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (was < static_cast<int>(t.tools.size())) {
        NMHDR hdr{};
        Notify(h, t.tools[static_cast<size_t>(was)], &hdr, TTN_POP);
    }
}

// Shows tool i's text; at `at` (its top-left, screen) or under the mouse.
void Show(HWND h, int i, const POINT* at) {
    Tip& t = *S(h);
    if (i < 0 || i >= static_cast<int>(t.tools.size())) return;
    // A copy, because asking for the text can run the application's code, which may add or remove
    // tools and move the vector's contents.
    Tool tool = t.tools[static_cast<size_t>(i)];
    std::string text = TextOf(h, tool);
    // The handler of TTN_NEEDTEXT may have destroyed the tooltip, and its state must not be
    // touched after that.
    if (!IsWindow(h)) return;
    if (text.empty()) {
        Hide(h);
        return;
    }
    t.text = text;
    // Set before TTN_SHOW is sent, so that TTM_GETCURRENTTOOL already answers with this tool
    // inside the handler.
    t.shownTool = i;
    SIZE sz = Measure(h, text);
    POINT p;
    if (at) {
        p = *at;
    } else if (tool.flags & TTF_CENTERTIP) {
        // Centred below the tool.
        RECT r = tool.rect;
        if (tool.flags & TTF_IDISHWND) GetClientRect(tool.Window(), &r);
        MapWindowPoints(tool.Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        p = POINT{(r.left + r.right - sz.cx) / 2, r.bottom + 2};
    } else {
        p = POINT{t.mouse.x, t.mouse.y + kBelowCursor};
    }
    // Kept on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // On a 1920-pixel screen a 200-pixel tip wanted at 1850 moves to 1720. The inner max keeps the
    // upper bound from going below zero for a tip wider than the screen, which then starts at 0.
    p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(0, sw - sz.cx));
    // A tip that would pass the bottom goes above instead: with the mouse at 1070 on a 1080-pixel
    // screen, a 19-pixel tip moves from 1090 to 1049, two pixels clear of the mouse. A given
    // position is flipped about itself.
    if (p.y + sz.cy > sh) p.y = std::max<LONG>(0, (at ? p.y : t.mouse.y) - sz.cy - (at ? 0 : 2));
    NMHDR hdr{};
    bool placed = Notify(h, tool, &hdr, TTN_SHOW) != 0;  // nonzero: the window placed the tip itself
    // SWP_NOMOVE keeps the place the window chose in its TTN_SHOW handler; the size is still set
    // here.
    UINT flags = SWP_SHOWWINDOW | SWP_NOACTIVATE | (placed ? SWP_NOMOVE : 0);
    SetWindowPos(h, HWND_TOPMOST, p.x, p.y, sz.cx, sz.cy, flags);
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    // Tracking tips get no auto-pop timer, as the application decides when they go.
    if (!(tool.flags & TTF_TRACK)) SetTimer(h, kTipPopTimer, static_cast<UINT>(std::max(t.autopop, 1)), nullptr);
}

// Whether tips may show for a tool now: always with TTS_ALWAYSTIP, else
// while the tool's window belongs to the active window.
bool MayShow(HWND h, const Tool& tool) {
    if (Style(h) & TTS_ALWAYSTIP) return true;
    HWND w = tool.Window();
    return w && GetActiveWindow() == GetAncestor(w, GA_ROOT);
}

// The first match in the order of adding wins. Tracking tools are passed over, window tools match
// by handle alone, and the others need both their window and a point inside their client
// rectangle, whose right and bottom edges do not count.
int HitTool(HWND h, HWND under, POINT screen) {
    const Tip& t = *S(h);
    for (size_t i = 0; i < t.tools.size(); ++i) {
        const Tool& tool = t.tools[i];
        if (tool.flags & TTF_TRACK) continue;
        if (tool.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(tool.id) == under) return static_cast<int>(i);
            continue;
        }
        if (tool.hwnd != under) continue;
        POINT c = screen;
        ScreenToClient(tool.hwnd, &c);
        if (PtInRect(&tool.rect, c)) return static_cast<int>(i);
    }
    return -1;
}

// The show delay has passed: the current tool's tip shows.
void ShowDue(HWND h) {
    Tip& t = *S(h);
    // Everything is tested again here because the state may have changed between arming the timer
    // and its firing.
    if (t.active && t.current >= 0 && !t.suppressed && t.shownTool < 0) Show(h, t.current, nullptr);
}

// Starts a show delay; a delay of zero shows at once.
void Arm(HWND h, UINT_PTR timer, int delay) {
    if (delay <= 0) {
        KillTimer(h, timer);
        ShowDue(h);
        return;
    }
    // Setting a timer that is already running restarts it, which is how each further move pushes
    // the tip back.
    SetTimer(h, timer, static_cast<UINT>(delay), nullptr);
}

void Relay(HWND h, const MSG& m) {
    Tip& t = *S(h);
    bool client = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
    bool nonClient = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK;
    if (!client && !nonClient) return;
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    // Client messages carry client coordinates, while non-client messages and the wheel already
    // use screen ones. All are brought to screen coordinates, as HitTool expects.
    if (client && m.message != WM_MOUSEWHEEL) ClientToScreen(m.hwnd, &p);
    if (m.message == WM_MOUSEWHEEL) p = m.pt;
    bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
    // Wheel messages come this way as well as buttons. A tracking tip is left showing.
    if (!move) {
        // Any button hides the tip until the mouse leaves the tool.
        if (t.shownTool >= 0 && t.tools[static_cast<size_t>(t.shownTool)].flags & TTF_TRACK) return;
        StopTimers(h);
        Hide(h);
        t.suppressed = true;
        return;
    }
    if (!t.active) return;
    // Windows also sends moves without any change of position; these must not restart the show
    // delay.
    bool moved = p.x != t.mouse.x || p.y != t.mouse.y;
    t.mouse = p;
    int i = HitTool(h, m.hwnd, p);
    // A tool that may not show counts as no tool, so it is noticed as new once its window becomes
    // active.
    if (i >= 0 && !MayShow(h, t.tools[static_cast<size_t>(i)])) i = -1;
    if (i != t.current) {
        // Has to be read before Hide clears shownTool, since the choice between the reshow and the
        // initial delay depends on it.
        bool wasShown = t.shownTool >= 0 && !t.tracking;
        t.current = i;
        t.suppressed = false;
        StopTimers(h);
        if (wasShown) Hide(h);
        // A subclassed window gets no move once the mouse is outside it, so a timer has to watch
        // for the mouse leaving.
        if (i >= 0 && (t.tools[static_cast<size_t>(i)].flags & TTF_SUBCLASS))
            SetTimer(h, kTipCheckTimer, kTipCheckDelay, nullptr);
        // Moving on from a shown tip, the next one comes after the short reshow delay.
        if (i >= 0) Arm(h, wasShown ? kTipReshowTimer : kTipShowTimer, wasShown ? t.reshow : t.initial);
        return;
    }
    // Resting counts from the last move.
    if (i >= 0 && moved && t.shownTool < 0 && !t.suppressed) Arm(h, kTipShowTimer, t.initial);
}

// ---- tools' windows seen through subclassing (TTF_SUBCLASS) ----

struct Subclass {
    // The procedure that was in place before ours; ToolWindowProc passes each message on to it.
    WNDPROC original = nullptr;
    std::vector<HWND> tips;
};

std::mutex& SubLock() {
    // Never deleted, so window procedures that still run while the process shuts down find it
    // usable.
    static auto* m = new std::mutex;
    return *m;
}

std::map<HWND, Subclass>& Subclassed() {
    static auto* m = new std::map<HWND, Subclass>;  // lives until the process ends
    return *m;
}

LRESULT CALLBACK ToolWindowProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    Subclass s;
    {
        std::lock_guard<std::mutex> l(SubLock());
        auto it = Subclassed().find(w);
        if (it == Subclassed().end()) return DefWindowProc(w, msg, wParam, lParam);
        // Works on a copy so that the lock is free before any message is sent. A tip or handler
        // that calls Watch or Unwatch on the way would otherwise block on the same mutex.
        s = it->second;
        // The last message of a window: its entry goes now, because the system may give the same
        // handle to a new window.
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s.original));
            Subclassed().erase(it);
        }
    }
    bool mouse = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
    if (mouse) {
        MSG m{w, msg, wParam, lParam, GetMessageTime(), POINT{0, 0}};
        // The wheel branch in Relay reads the position from pt, so the rebuilt message needs the
        // cursor position there.
        GetCursorPos(&m.pt);
        for (HWND tip : s.tips)
            if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
    // The tool's own procedure gets the message whether or not a tip saw it, and its result is the
    // one returned.
    return CallWindowProc(s.original, w, msg, wParam, lParam);
}

void Watch(HWND tip, HWND w) {
    if (!w || !IsWindow(w)) return;
    std::lock_guard<std::mutex> l(SubLock());
    auto it = Subclassed().find(w);
    // A window is subclassed once, however many tips watch it. Doing it again would store
    // ToolWindowProc as its own original, and messages would loop.
    if (it != Subclassed().end()) {
        auto& tips = it->second.tips;
        if (std::find(tips.begin(), tips.end(), tip) == tips.end()) tips.push_back(tip);
        return;
    }
    Subclass s;
    s.tips.push_back(tip);
    // The lock is held until the entry is stored, so a message arriving on another thread waits in
    // ToolWindowProc and does not miss the original procedure.
    s.original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolWindowProc)));
    Subclassed()[w] = s;
}

void Unwatch(HWND tip, HWND w) {
    std::lock_guard<std::mutex> l(SubLock());
    auto it = Subclassed().find(w);
    if (it == Subclassed().end()) return;
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    // If another procedure sits on top of ours, the entry stays with an empty list, and
    // ToolWindowProc goes on passing messages to the original.
    if (!tips.empty()) return;
    // Only when no one subclassed the window after us can our procedure step out.
    if (IsWindow(w) && reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_WNDPROC)) == ToolWindowProc) {
        SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.original));
        Subclassed().erase(it);
    }
}

// Several tools can lie in one window, so the subclassing may end only when the last of them is
// gone.
bool StillWatched(const Tip& t, HWND w) {
    for (const Tool& tool : t.tools)
        if ((tool.flags & TTF_SUBCLASS) && tool.Window() == w) return true;
    return false;
}

void RemoveTool(HWND h, int i) {
    Tip& t = *S(h);
    // Hides while the index still points at the tool, because Hide looks it up there to send
    // TTN_POP.
    if (t.shownTool == i) Hide(h);
    Tool tool = t.tools[static_cast<size_t>(i)];
    t.tools.erase(t.tools.begin() + i);
    // Keeps an index on the same tool after the erase: removing tool 1 turns 3 into 2, leaves 0
    // alone and turns 1 into -1.
    auto shift = [&](int& k) {
        if (k == i)
            k = -1;
        else if (k > i)
            --k;
    };
    shift(t.current);
    shift(t.shownTool);
    if ((tool.flags & TTF_SUBCLASS) && !StillWatched(t, tool.Window())) Unwatch(h, tool.Window());
}

void PaintTip(HWND h, HDC dc) {
    const Tip& t = *S(h);
    RECT r;
    // Draws the text that Show saved, so a repaint does not ask a callback tool again. The padding
    // and margins match those that Measure added.
    GetClientRect(h, &r);
    HBRUSH back = CreateSolidBrush(t.back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : t.back);
    FillRect(dc, &r, back);
    DeleteObject(back);
    RECT text{r.left + kPadX + t.margin.left, r.top + kPadY + t.margin.top, r.right - kPadX - t.margin.right,
              r.bottom - kPadY - t.margin.bottom};
    HGDIOBJ old = SelectObject(dc, ctl::ControlFont(t.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, t.fore == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : t.fore);
    DrawText(dc, t.text.c_str(), static_cast<int>(t.text.size()), &text, TextFormat(h));
    SelectObject(dc, old);
}

LRESULT ToolTipMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Tip& t = *S(h);
    auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
    switch (msg) {
    case TTM_ACTIVATE:
        t.active = wParam != 0;
        if (!t.active) {
            StopTimers(h);
            Hide(h);
            // Forgetting the tool makes the first move after reactivation count as entering it,
            // which starts a new delay.
            t.current = -1;
        }
        return 0;
    case TTM_SETDELAYTIME: {
        // The delay is a signed 16-bit value in the low word; without the cast, -1 would read as
        // 65535 and not as the request for a default.
        int ms = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        switch (wParam) {
        case TTDT_AUTOMATIC: {
            // -1 brings back the defaults, which follow the double-click time.
            int base = ms < 0 ? static_cast<int>(GetDoubleClickTime()) : ms;
            // A base of 500 gives 500 ms before showing, 5000 ms on screen and 100 ms between
            // neighbouring tools.
            t.initial = base;
            t.autopop = base * 10;
            t.reshow = base / 5;
            break;
        }
        case TTDT_INITIAL:
            t.initial = ms < 0 ? static_cast<int>(GetDoubleClickTime()) : ms;
            break;
        case TTDT_AUTOPOP:
            t.autopop = ms < 0 ? static_cast<int>(GetDoubleClickTime()) * 10 : ms;
            break;
        case TTDT_RESHOW:
            t.reshow = ms < 0 ? static_cast<int>(GetDoubleClickTime()) / 5 : ms;
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wParam) {
        case TTDT_AUTOPOP:
            return t.autopop;
        case TTDT_RESHOW:
            return t.reshow;
        default:
            return t.initial;
        }
    case TTM_ADDTOOLA: {
        // A second tool with the same window and id is refused, which keeps the lookup by that
        // pair unambiguous.
        if (!ValidInfo(ti) || Find(t, ti->hwnd, ti->uId) >= 0) return FALSE;
        Tool tool;
        tool.flags = ti->uFlags;
        tool.hwnd = ti->hwnd;
        tool.id = ti->uId;
        tool.rect = ti->rect;
        tool.hinst = ti->hinst;
        tool.lParam = ti->cbSize >= sizeof(TOOLINFOA) ? ti->lParam : 0;
        ReadText(tool, *ti);
        t.tools.push_back(tool);
        if (tool.flags & TTF_SUBCLASS) Watch(h, tool.Window());
        return TRUE;
    }
    case TTM_DELTOOLA: {
        int i = ValidInfo(ti) ? Find(t, ti->hwnd, ti->uId) : -1;
        if (i >= 0) RemoveTool(h, i);
        return 0;
    }
    case TTM_NEWTOOLRECTA: {
        int i = ValidInfo(ti) ? Find(t, ti->hwnd, ti->uId) : -1;
        if (i >= 0) t.tools[static_cast<size_t>(i)].rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLINFOA:
    case TTM_GETTEXTA: {
        int i = ValidInfo(ti) ? Find(t, ti->hwnd, ti->uId) : -1;
        if (i < 0) return FALSE;
        const Tool& tool = t.tools[static_cast<size_t>(i)];
        if (msg == TTM_GETTOOLINFOA) {
            Fill(tool, ti);
        } else if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText) && ti->lpszText != LPSTR_TEXTCALLBACKA) {
            // A callback tool has no text of its own to report, so the caller gets an empty string
            // and the tool's window is not asked.
            std::string s = tool.callback   ? std::string()
                            : tool.resource ? LoadText(tool.hinst, tool.resource)
                                            : tool.text;
            std::strncpy(ti->lpszText, s.c_str(), 79);
            ti->lpszText[79] = 0;
        }
        return TRUE;
    }
    case TTM_SETTOOLINFOA:
    case TTM_UPDATETIPTEXTA: {
        int i = ValidInfo(ti) ? Find(t, ti->hwnd, ti->uId) : -1;
        if (i < 0) return 0;
        Tool& tool = t.tools[static_cast<size_t>(i)];
        if (msg == TTM_SETTOOLINFOA) {
            // The old flag and window are noted before the new flags overwrite them, since the
            // flags decide which window Window() returns.
            bool watched = tool.flags & TTF_SUBCLASS;
            HWND oldWindow = tool.Window();
            tool.flags = ti->uFlags;
            tool.rect = ti->rect;
            tool.hinst = ti->hinst;
            if (ti->cbSize >= sizeof(TOOLINFOA)) tool.lParam = ti->lParam;
            if ((tool.flags & TTF_SUBCLASS) && !watched) Watch(h, tool.Window());
            // The tool already has its new flags, so StillWatched counts only the other tools that
            // need the window.
            if (watched && !(tool.flags & TTF_SUBCLASS) && !StillWatched(t, oldWindow)) Unwatch(h, oldWindow);
        } else if (ti->hinst) {
            tool.hinst = ti->hinst;
        }
        ReadText(tool, *ti);
        // A tip on screen is shown again at its present corner, so it takes the new text and size
        // without jumping to the mouse.
        if (t.shownTool == i) {
            POINT at{0, 0};
            RECT wr;
            GetWindowRect(h, &wr);
            at = POINT{wr.left, wr.top};
            Show(h, i, &at);
        }
        return 0;
    }
    case TTM_HITTESTA: {
        auto* hit = reinterpret_cast<TTHITTESTINFOA*>(lParam);
        if (!hit) return FALSE;
        POINT s = hit->pt;
        ClientToScreen(hit->hwnd, &s);
        int i = HitTool(h, hit->hwnd, s);
        // HitTool leaves out tracking tools, so this second pass can still find one that stands
        // for a whole window.
        if (i < 0) {
            // A window tool covers all of its window.
            for (size_t k = 0; k < t.tools.size() && i < 0; ++k)
                if ((t.tools[k].flags & TTF_IDISHWND) && reinterpret_cast<HWND>(t.tools[k].id) == hit->hwnd)
                    i = static_cast<int>(k);
        }
        if (i < 0) return FALSE;
        if (hit->ti.cbSize >= kToolInfoV1) Fill(t.tools[static_cast<size_t>(i)], &hit->ti);
        return TRUE;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(t.tools.size());
    case TTM_ENUMTOOLSA:
        if (!ValidInfo(ti) || wParam >= t.tools.size()) return FALSE;
        Fill(t.tools[wParam], ti);
        return TRUE;
    case TTM_GETCURRENTTOOLA:
        if (t.shownTool < 0) return FALSE;
        // The record is optional: a null lParam simply asks whether a tip is showing.
        if (ValidInfo(ti)) Fill(t.tools[static_cast<size_t>(t.shownTool)], ti);
        return TRUE;
    case TTM_WINDOWFROMPOINT: {
        auto* p = reinterpret_cast<POINT*>(lParam);
        return p ? reinterpret_cast<LRESULT>(WindowFromPoint(*p)) : 0;
    }
    case TTM_RELAYEVENT:
        if (auto* m = reinterpret_cast<const MSG*>(lParam)) Relay(h, *m);
        return 0;
    case TTM_TRACKACTIVATE: {
        int i = ValidInfo(ti) ? Find(t, ti->hwnd, ti->uId) : -1;
        if (!wParam) {
            // Switching off needs no valid record, because at most one tip is shown by a tooltip
            // window.
            if (t.tracking) Hide(h);
            return 0;
        }
        if (i < 0 || !(t.tools[static_cast<size_t>(i)].flags & TTF_TRACK)) return 0;
        t.tracking = true;
        Show(h, i, &t.trackAt);
        // Show may end without a tip, for instance when the text is empty, so the flag is set
        // again from what is really shown.
        t.tracking = t.shownTool == i;
        return 0;
    }
    case TTM_TRACKPOSITION:
        // Kept even when nothing is tracked, so a position sent before TTM_TRACKACTIVATE decides
        // where the tip first appears. The words are signed, which allows places left of or above
        // the main screen.
        t.trackAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (t.tracking)
            SetWindowPos(h, nullptr, t.trackAt.x, t.trackAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case TTM_SETTIPBKCOLOR:
    case TTM_SETTIPTEXTCOLOR:
        (msg == TTM_SETTIPBKCOLOR ? t.back : t.fore) = static_cast<COLORREF>(wParam);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return t.back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : t.back;
    case TTM_GETTIPTEXTCOLOR:
        return t.fore == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : t.fore;
    case TTM_SETMAXTIPWIDTH: {
        int old = t.maxWidth;
        t.maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return t.maxWidth;
    case TTM_SETMARGIN:
        if (auto* r = reinterpret_cast<RECT*>(lParam)) t.margin = *r;
        return 0;
    case TTM_GETMARGIN:
        if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = t.margin;
        return 0;
    case TTM_POP:
        // The current tool is kept and not suppressed, so the next real move over it starts the
        // initial delay again.
        StopTimers(h);
        Hide(h);
        return 0;
    case TTM_UPDATE:
        if (t.shownTool >= 0) {
            RECT wr;
            GetWindowRect(h, &wr);
            POINT at{wr.left, wr.top};
            Show(h, t.shownTool, &at);
        }
        return 0;
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ToolTipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        ctl::CreateState<Tip>(h);
        // Always a bordered popup, hidden until a tool asks for it.
        DWORD style = (Style(h) & ~(WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME)) | WS_POPUP | WS_BORDER;
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>(style));
        SetWindowLong(h, GWL_EXSTYLE,
                      GetWindowLong(h, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
        // The same ratios as TTDT_AUTOMATIC: ten times the initial delay on screen, a fifth of it
        // between tools.
        S(h)->initial = static_cast<int>(GetDoubleClickTime());
        S(h)->autopop = S(h)->initial * 10;
        S(h)->reshow = S(h)->initial / 5;
        return DefWindowProc(h, msg, wParam, lParam);
    }
    case WM_DESTROY: {
        // The tools are removed from last to first, so no index has to shift, and each removal
        // ends the subclassing that no remaining tool needs.
        Tip& t = *S(h);
        StopTimers(h);
        while (!t.tools.empty()) RemoveTool(h, static_cast<int>(t.tools.size()) - 1);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintTip(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // PaintTip fills the whole client area, so erasing first would only make the tip flicker.
        return 1;
    case WM_NCHITTEST:
        return HTTRANSPARENT;  // the mouse goes through to what lies beneath
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETFONT:
        S(h)->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(S(h)->font);
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lParam);
        if (!buf || !wParam) return 0;
        const std::string& s = S(h)->text;
        // wParam counts the terminator: with room for 5, "Hello" comes back as "Hell" and the
        // result is 4.
        size_t n = std::min<size_t>(s.size(), wParam - 1);
        std::memcpy(buf, s.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(S(h)->text.size());
    case WM_TIMER: {
        Tip& t = *S(h);
        if (wParam == kTipShowTimer || wParam == kTipReshowTimer) {
            // Window timers repeat until they are killed, and each show delay should fire once.
            KillTimer(h, wParam);
            ShowDue(h);
            return 0;
        }
        if (wParam == kTipCheckTimer) {
            // Still on the tool? Its own window, or a window inside a window tool.
            POINT c;
            GetCursorPos(&c);
            HWND under = WindowFromPoint(c);
            int i = HitTool(h, under, c);
            if (i < 0 && t.current >= 0) {
                const Tool& cur = t.tools[static_cast<size_t>(t.current)];
                // The mouse over a child of a window tool is still on that tool, although HitTool
                // compares only the exact window.
                if ((cur.flags & TTF_IDISHWND) && IsChild(cur.Window(), under)) i = t.current;
            }
            if (i != t.current) {
                StopTimers(h);
                Hide(h);
                // Set to -1 even if the mouse is now over another tool, so the next relayed move
                // sees a change and arms that tool's delay.
                t.current = -1;
                t.suppressed = false;
            }
            return 0;
        }
        if (wParam == kTipPopTimer) {
            KillTimer(h, wParam);
            if (!t.tracking) {
                Hide(h);
                t.suppressed = true;  // the same rest does not bring it back
            }
            return 0;
        }
        return DefWindowProc(h, msg, wParam, lParam);
    }
    default:
        return ToolTipMessage(h, msg, wParam, lParam);
    }
}

// A static object, so the class is registered without any other file having to name it.
const SystemClassRegistrar kToolTipClass(SystemClassDef{TOOLTIPS_CLASS, ToolTipProc, CS_SAVEBITS, 0, IDC_ARROW,
                                                        nullptr});

}  // namespace
}  // namespace winsys
