// Back-ends: headless (nothing is shown; input only comes injected) and SDL2
// (every shown top-level window is a borderless SDL window showing its
// surface; device input becomes the same input as injected input). All SDL
// calls happen on the thread that chose the back-end.
#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>

#include "WindowCore.h"
#include "sys/codepage.h"
#include "sys/files.h"
#include "win/shellapi.h"
#include "win/winmenu.h"

namespace winsys {

// BackendSdlDisplay.cpp: the display connection's descriptor, or -1.
int BackendDisplayFd(SDL_Window* window);
// BackendSdlDisplay.cpp: destroys an SDL window and what SDL left of it on
// the display.
void BackendDestroyWindow(SDL_Window* window);
// BackendSdlDisplay.cpp: the display's own time (ms) of the button press or
// release the window system event reports; false for any other event.
bool BackendButtonTime(const SDL_Event& e, std::uint32_t* ms);
// BackendSdlDisplay.cpp: where the window system event puts the pointer
// (a motion, a button, the pointer crossing into or out of a window), in
// the coordinates of the display's window it names; false for any other
// event.
bool BackendPointerAt(const SDL_Event& e, unsigned long* window, int* x, int* y);
// BackendSdlDisplay.cpp: the display's own window under an SDL window; 0
// when it has none.
unsigned long BackendNativeWindow(SDL_Window* window);
// BackendSdlDisplay.cpp: whether the window system event is a key press or
// release, and then whether its key picks the layout's third level (AltGr).
bool BackendKeyChoosesLevel3(const SDL_Event& e, bool* level3);
// BackendSdlDisplay.cpp: the part of the screen the window manager leaves
// to windows (without its panels and task bars); false when it names none.
bool BackendReadWorkArea(SDL_Window* window, int* x, int* y, int* width, int* height);
// BackendSdlDisplay.cpp: where a drag from another program is over one of
// our windows (screen coordinates), when the window system event tells it.
bool BackendDragPosition(const SDL_Event& e, int* x, int* y);
// BackendSdlDisplay.cpp: whether the window system event tells that the
// keyboard left our window or the desktop grabbed the keyboard or pointer.
bool BackendDesktopTookInput(const SDL_Event& e);
// BackendSdlDisplay.cpp: notes when the display connection breaks; whether
// it has.
void BackendWatchDisplayLoss();
bool BackendDisplayLost();
// BackendSdlDisplay.cpp: tells the window manager the window's owner (none
// when null), whether it is modal and whether the task bar shows a button
// for it.
void BackendDescribeWindow(SDL_Window* window, SDL_Window* owner, bool modal, bool ownButton);
// BackendSdlDisplay.cpp: raises a window without asking that it be made
// active.
void BackendRaiseWindow(SDL_Window* window);
// BackendSdlDisplay.cpp: asks the window manager to make a window active
// (nothing happens without one).
void BackendActivateWindow(SDL_Window* window);
// BackendSdlDisplay.cpp: whether a window manager runs on the display.
bool BackendWindowManagerRunning(SDL_Window* window);
// BackendSdlDisplay.cpp: whether the window manager shows the window
// minimized, maximized; false when it cannot be asked.
bool BackendReadWmState(SDL_Window* window, bool* minimized, bool* maximized);
// BackendSdlDisplay.cpp: whether the display gives the window the keyboard
// now.
bool BackendHasInputFocus(SDL_Window* window);

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// What the window manager was last told of one window, and the places and
// sizes asked of it that the display has not reported back yet: a report
// that matches one of them is the echo of our own request (perhaps an old
// one, overtaken by a newer), not the window manager's doing.
// `at` and `size` are where the window is as far as the window system
// knows: what it last asked, or the window manager's last report it took.
// SDL's own idea of the window is no guide: it takes the display's reports
// when it reads them, which may be well before they are handled here, and
// the window system's older rectangle would then be sent back over the
// window manager's move or maximize.
struct Told {
    SDL_Window* owner = nullptr;
    bool modal = false;
    bool ownButton = false;
    bool described = false;
    bool iconic = false;
    bool zoomed = false;
    std::deque<SDL_Point> moves;
    std::deque<SDL_Point> sizes;
    SDL_Point at{0, 0};
    SDL_Point size{0, 0};
    unsigned long native = 0;        // the display's own window
    SDL_Surface* surface = nullptr;  // SDL's surface of the window last presented to
};
constexpr size_t kAskedKept = 32;

// How the device events read so far bear on the next ones: what a display
// event told of the event SDL makes of it next (perhaps in a later round,
// see HeldBack), and the keys' states that decide what SDL's keys become.
// The input routed to the windows and the input looked at ahead of its
// turn (BackendInputAhead) are read alike, each with its own copy.
struct Reading {
    // The display's time of a button press or release.
    bool buttonTimed = false;
    std::uint32_t buttonTime = 0;
    bool level3 = false;  // the key event is AltGr's
    // Where a pointer event of the display put the pointer: the display's
    // window it names and the place in that window. SDL's own mouse events
    // are no guide here: SDL holds a motion inside the window that last had
    // the pointer, so that a quick move from one window into another first
    // comes as a motion at the edge of the window left, and it places a
    // button where its last motion was.
    bool pointerTold = false;
    unsigned long pointerWindow = 0;
    int pointerX = 0, pointerY = 0;
    bool altGr = false;  // AltGr is held: it was passed on as Ctrl and right Alt
    // SDL follows a window's focus gain with presses of the modifiers the
    // desktop reports held; they are no new presses (a menu opened by Alt
    // with a letter would take the Alt for one and close again). Known
    // within one round of reading.
    bool afterFocus = false;
};

struct SdlState {
    WinBackend backend = WinBackend::Headless;
    bool decided = false;
    DWORD thread = 0;
    std::vector<SDL_Window*> doomed;  // windows to close, made on other threads
    std::vector<SDL_Window*> stack;   // the shown windows as last stacked, bottom first
    int wakeFd = -1;                  // other threads wake the SDL thread's wait through it
    int displayFd = -1;               // the display connection, once a window made it known
    bool refocus = false;             // a window that had the keyboard went
    int cursorId = -1;                // the system cursor shown
    int shown = 1;                    // whether the cursor is shown
    std::unordered_map<int, SDL_Cursor*> cursors;
    // Files of the drop being received: SDL tells them one at a time between
    // the drop's begin and complete events.
    std::vector<std::string> dropFiles;
    Uint32 dropWindow = 0;
    // Where the drag being received was last over our windows, as its
    // source told; the pointer's place when it told nothing.
    bool dragTold = false;
    POINT dragAt{0, 0};
    Reading read;  // of the input routed
    std::unordered_map<SDL_Window*, Told> told;
    SDL_Window* active = nullptr;  // the window last made active on the display
    // Long work's batch (WinBeginPresentBatch), nested and counted, and
    // when the paints of its caller were last shown.
    int presentBatch = 0;
    std::chrono::steady_clock::time_point presented{};
};

constexpr int kSafetyWaitMs = 100;

// Whether this thread is routing device input (BackendPump) now.
thread_local bool t_pumping = false;

SdlState& S() {
    static auto* s = new SdlState;
    return *s;
}

SDL_SystemCursor SdlCursorFor(int id) {
    switch (id) {
    case 32513:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
        return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
        return SDL_SYSTEM_CURSOR_NO;
    case 32649:
        return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Shows the cursor the windows asked for with SetCursor and ShowCursor.
void SyncCursor() {
    auto& s = S();
    int id = WinCurrentCursorId();
    if (id && id != s.cursorId) {
        SDL_Cursor*& c = s.cursors[id];
        if (!c) c = SDL_CreateSystemCursor(SdlCursorFor(id));
        if (c) SDL_SetCursor(c);
        s.cursorId = id;
    }
    int shown = CursorShowCount() >= 0 ? 1 : 0;
    if (shown != s.shown) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
        s.shown = shown;
    }
}

// A topmost tool popup: never activated by the desktop's focus.
bool IsFloatingPopup(const Window* w) {
    const DWORD ex = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    return (w->style & WS_POPUP) && (w->exStyle & ex) == ex;
}

bool OnSdlThread() { return S().backend == WinBackend::Sdl && S().thread == CurrentThreadId(); }

bool TryStartSdl() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return false;
    // Our windows show surfaces the window system drew in memory: they go to
    // the display through the video driver's own frame buffers, never
    // through a GL texture. Left to choose, SDL probes for an accelerated
    // GL by making a context of the desktop's GL current on this thread
    // each time a window surface is made; that replaces the current context
    // of the render engine's off-screen GL, which draws on this same thread,
    // and its next draw crashes or stalls.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    // Left to itself SDL turns an interrupt or a terminate signal into a
    // quit event, which no window here asks for: Ctrl+C in the terminal or
    // a kill would then not end the program. The signals keep their usual
    // meaning.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // A click that makes a window active is a click like any other here (a
    // window that must not act on it says so with WM_MOUSEACTIVATE). Left
    // to itself SDL drops a press that comes just after the window manager
    // gave the window the keyboard: the first click into a window the
    // manager raises on that click would be lost.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Typed text comes as text, whatever keys the keyboard's layout needs
    // for it.
    SDL_StartTextInput();
    BackendWatchDisplayLoss();
    // The display's events come along too, for the time it gave each button
    // press: a busy program reads two presses of a double click far apart.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (S().wakeFd < 0) S().wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return true;
}

void DecideFromEnvironment() {
    if (S().decided) return;
    S().decided = true;
    const char* e = std::getenv("ZELK_WINDOW_BACKEND");
    if (e && (std::strcmp(e, "sdl") == 0 || std::strcmp(e, "SDL") == 0) && TryStartSdl()) {
        S().thread = CurrentThreadId();
        S().backend = WinBackend::Sdl;
    }
}

int VkFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    switch (k) {
    case SDLK_RETURN:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_QUOTE:
        return VK_OEM_7;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_UP:
        return VK_UP;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_KP_1:
        return VK_NUMPAD1;
    case SDLK_KP_2:
        return VK_NUMPAD2;
    case SDLK_KP_3:
        return VK_NUMPAD3;
    case SDLK_KP_4:
        return VK_NUMPAD4;
    case SDLK_KP_5:
        return VK_NUMPAD5;
    case SDLK_KP_6:
        return VK_NUMPAD6;
    case SDLK_KP_7:
        return VK_NUMPAD7;
    case SDLK_KP_8:
        return VK_NUMPAD8;
    case SDLK_KP_9:
        return VK_NUMPAD9;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_LCTRL:
        return VK_LCONTROL;
    case SDLK_LSHIFT:
        return VK_LSHIFT;
    case SDLK_LALT:
        return VK_LMENU;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RCTRL:
        return VK_RCONTROL;
    case SDLK_RSHIFT:
        return VK_RSHIFT;
    case SDLK_RALT:
        return VK_RMENU;
    case SDLK_RGUI:
        return VK_RWIN;
    default:
        return 0;
    }
}

bool IsModifier(SDL_Keycode k) {
    switch (k) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

// Whether a key's text is typed text: with Ctrl or Alt alone held it is a
// command (a shortcut, a menu's letter), whose character the key itself
// gives; Ctrl and Alt together type as AltGr does. The keys held are those
// of the input routed before the text, not of the input after it.
bool TypesText() { return RoutedKeyDown(VK_CONTROL) == RoutedKeyDown(VK_MENU); }

HWND WindowOfSdl(Uint32 id) {
    SDL_Window* sw = SDL_GetWindowFromID(id);
    if (!sw) return nullptr;
    return static_cast<HWND>(SDL_GetWindowData(sw, "hwnd"));
}

// One drop from the desktop becomes one WM_DROPFILES where the drag was last
// over the window (as its source told, else the pointer's place), or at the
// window's centre when that lies outside it. The pointer may have moved on
// by the time the drop is read.
void DeliverDrop() {
    auto& s = S();
    std::vector<std::string> files;
    files.swap(s.dropFiles);
    HWND h = WindowOfSdl(s.dropWindow);
    RECT r;
    if (files.empty() || !h || !GetWindowRect(h, &r)) return;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    POINT at = s.dragTold ? s.dragAt : POINT{x, y};
    s.dragTold = false;
    if (!PtInRect(&r, at)) at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    WinInjectDropFiles(at.x, at.y, files);
}

void Present(Window* w) {
    auto* sw = static_cast<SDL_Window*>(w->backend);
    const RECT changed = w->dirtyWhole ? RECT{0, 0, 0, 0} : w->dirtyArea;
    w->dirtyArea = RECT{0, 0, 0, 0};
    w->dirtyWhole = false;
    if (!sw || !w->surface || !w->surface->bits) return;
    SDL_Surface* dst = SDL_GetWindowSurface(sw);
    if (!dst) return;
    const int wdt = std::min(dst->w, w->surface->width), hgt = std::min(dst->h, w->surface->height);
    // Only the part painted goes to the display (a status line's message,
    // not the whole main window); all of it when the window was shown,
    // moved or uncovered, or when SDL's surface is a new one.
    auto& told = S().told[sw];
    RECT r = RectAnd(RectEmpty(changed) || told.surface != dst ? RECT{0, 0, wdt, hgt} : changed, RECT{0, 0, wdt, hgt});
    told.surface = dst;
    if (RectEmpty(r)) return;
    if (SDL_LockSurface(dst) != 0) return;
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    auto* to = static_cast<Uint8*>(dst->pixels) + static_cast<std::ptrdiff_t>(r.top) * dst->pitch +
               static_cast<std::ptrdiff_t>(r.left) * dst->format->BytesPerPixel;
    if (dst->format->format == SDL_PIXELFORMAT_ARGB8888 || dst->format->format == SDL_PIXELFORMAT_RGB888) {
        for (int y = 0; y < rh; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * dst->pitch, w->surface->Row(r.top + y) + r.left,
                        static_cast<size_t>(rw) * 4);
    } else {
        SDL_ConvertPixels(rw, rh, SDL_PIXELFORMAT_ARGB8888, w->surface->Row(r.top) + r.left, w->surface->stride * 4,
                          dst->format->format, to, dst->pitch);
    }
    SDL_UnlockSurface(dst);
    const SDL_Rect area{r.left, r.top, rw, rh};
    SDL_UpdateWindowSurfaceRects(sw, &area, 1);
}

// Stacks the shown SDL windows as the window system stacks their windows
// (`order`: bottom first), so that what the display shows on top is what
// the window system finds under the pointer. Only the windows from the
// first one out of place upwards are raised. Raising does not ask for the
// keyboard: a window manager would then move it to each owned window raised
// above its owner (the menu bar), and back as the owner is activated again.
void Restack(const std::vector<SDL_Window*>& order) {
    auto& last = S().stack;
    if (order == last) return;
    size_t same = 0;
    while (same < order.size() && same < last.size() && order[same] == last[same]) ++same;
    for (size_t i = same; i < order.size(); ++i) BackendRaiseWindow(order[i]);
    last = order;
}

// The window the program made active is asked of the window manager too,
// once each time it changes: the manager gives it the keyboard. (Without a
// manager GiveBackKeyboard does, and the stacking stays as Restack made it.)
void ShowActive() {
    auto& s = S();
    Window* active = W(GetActiveWindow());
    Window* top = active ? TopLevelOf(active) : nullptr;
    auto* sw = top && !IsFloatingPopup(top) ? static_cast<SDL_Window*>(top->backend) : nullptr;
    if (sw == s.active) return;
    s.active = sw;
    if (sw && (SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN)) BackendActivateWindow(sw);
}

// Takes an SDL window off the display; notes when it had the keyboard. SDL
// learns that a window took the keyboard only a while after the display
// says so: a window shown and gone again within that while (a progress
// window over a short save) had it all the same, and the display is asked.
void Vanish(SDL_Window* sw, bool destroy) {
    if (BackendDisplayLost()) return;  // the process is ending: see BackendWatchDisplayLoss
    if (SDL_GetKeyboardFocus() == sw || BackendHasInputFocus(sw)) S().refocus = true;
    if (S().active == sw) S().active = nullptr;
    if (destroy) {
        S().told.erase(sw);
        BackendDestroyWindow(sw);
    } else {
        SDL_HideWindow(sw);
    }
    // What the window covered is shown again from the windows' own
    // surfaces at the next present, without waiting for the display to ask
    // (it asks through events a busy program does not read).
    Lock l(TreeLock());
    for (Window* t : Desktop()->children)
        if (t->backend && t->backend != sw) MarkWholeDirty(t);
}

// When a window of ours that had the keyboard went (a menu, a dialog), the
// keyboard goes back to the active window, as a desktop would give it: on
// a display without a window manager it would go nowhere, and no key would
// reach the program any more.
void GiveBackKeyboard() {
    if (!S().refocus) return;
    S().refocus = false;
    Window* active = W(GetActiveWindow());
    Window* top = active ? TopLevelOf(active) : nullptr;
    auto* sw = top ? static_cast<SDL_Window*>(top->backend) : nullptr;
    if (sw && (SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN)) SDL_SetWindowInputFocus(sw);
}

// The window that takes the keyboard when the desktop gives it to top-level
// window `w`: `w` itself, or while a modal dialog has disabled `w` the
// topmost enabled window of its family (its top owner and what that owns),
// as a click on a disabled owner brings its dialog forward.
HWND KeyboardTaker(Window* w) {
    if (!w || !(w->style & WS_DISABLED)) return w ? w->handle : nullptr;
    Window* root = w;
    while (root->owner) root = root->owner;
    for (Window* t : Desktop()->children) {
        if (!(t->style & WS_VISIBLE) || (t->style & WS_DISABLED) || IsFloatingPopup(t)) continue;
        for (Window* o = t; o; o = o->owner)
            if (o == root) return t->handle;
    }
    return nullptr;
}

// Tells the window manager what changed of a window since it was last
// told: its owner, whether it is modal, whether it is maximized.
void Describe(const Window* t, SDL_Window* sw) {
    Told& k = S().told[sw];
    auto* owner = t->owner ? static_cast<SDL_Window*>(t->owner->backend) : nullptr;
    // The task bar shows the windows of their own: an owned window (a
    // dialog, the menu bar) or a tool window has no button there unless it
    // asks for one.
    const bool ownButton = (t->exStyle & WS_EX_APPWINDOW) || (!t->owner && !(t->exStyle & WS_EX_TOOLWINDOW));
    if (!k.described || k.owner != owner || k.modal != t->modal || k.ownButton != ownButton) {
        BackendDescribeWindow(sw, owner, t->modal, ownButton);
        k.described = true;
        k.owner = owner;
        k.modal = t->modal;
        k.ownButton = ownButton;
    }
    const bool zoomed = (t->style & WS_MAXIMIZE) != 0;
    if (k.zoomed != zoomed) {
        k.zoomed = zoomed;
        if (zoomed)
            SDL_MaximizeWindow(sw);
        else
            SDL_RestoreWindow(sw);
    }
}

// Notes a place or a size asked of an SDL window.
void NoteAsked(std::deque<SDL_Point>& asked, int a, int b) {
    asked.push_back(SDL_Point{a, b});
    if (asked.size() > kAskedKept) asked.pop_front();
}

// Whether the display reported a place or a size we asked for (it is then
// forgotten, with the older ones it passed).
bool Asked(std::deque<SDL_Point>& asked, int a, int b) {
    auto it = std::find_if(asked.begin(), asked.end(), [&](const SDL_Point& p) { return p.x == a && p.y == b; });
    if (it == asked.end()) return false;
    asked.erase(asked.begin(), it + 1);
    return true;
}

// Brings the SDL windows in line with the top-level windows, from the
// bottom of the order up: a window made later shows above those before.
void Sync() {
    for (SDL_Window* d : S().doomed) Vanish(d, true);
    S().doomed.clear();
    SyncCursor();
    Lock l(TreeLock());
    std::vector<SDL_Window*> order;
    const auto& tops = Desktop()->children;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* t = *it;
        if (t->messageOnly) continue;
        auto* sw = static_cast<SDL_Window*>(t->backend);
        const bool visible = (t->style & WS_VISIBLE) != 0;
        const bool iconic = (t->style & WS_MINIMIZE) != 0;
        bool shown = visible && !iconic;
        int ww = std::max<int>(1, t->rect.right - t->rect.left), wh = std::max<int>(1, t->rect.bottom - t->rect.top);
        if (shown && !sw) {
            // Made hidden, so that the window manager knows the window's
            // owner and kind before it first places and stacks it.
            Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
            if (t->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
            if (t->exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
            // Drop-down lists, tooltips and menus float above their owner
            // without taking the keyboard from it.
            if (IsFloatingPopup(t)) flags |= SDL_WINDOW_POPUP_MENU;
            // A window of its own (the main frame) may be maximized and
            // sized by the window manager; owned ones keep their size.
            else if (!t->owner)
                flags |= SDL_WINDOW_RESIZABLE;
            sw = SDL_CreateWindow(zsys::Utf8FromAnsi(t->text).c_str(), t->rect.left, t->rect.top, ww, wh, flags);
            if (!sw) continue;
            SDL_SetWindowData(sw, "hwnd", t->handle);
            Told& k = S().told[sw];
            k.native = BackendNativeWindow(sw);
            NoteAsked(k.moves, t->rect.left, t->rect.top);
            NoteAsked(k.sizes, ww, wh);
            k.at = SDL_Point{t->rect.left, t->rect.top};
            k.size = SDL_Point{ww, wh};
            t->backend = sw;
            MarkWholeDirty(t);
            Describe(t, sw);
            SDL_ShowWindow(sw);
        } else if (sw && visible && iconic && (S().told[sw].iconic || BackendWindowManagerRunning(sw))) {
            // A window manager can bring a minimized window back: it is
            // iconified. Without one nobody could, and it is hidden.
            Told& k = S().told[sw];
            if (!k.iconic) {
                k.iconic = true;
                SDL_MinimizeWindow(sw);
            }
            continue;
        } else if (sw && !shown) {
            if (SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN) Vanish(sw, false);
            continue;
        } else if (sw) {
            Told& k = S().told[sw];
            if (k.iconic) {
                k.iconic = false;
                SDL_RestoreWindow(sw);
            }
            // A window manager forgets what it was told of a window once
            // the window is hidden (withdrawn): its owner's kind, its task
            // bar button, its states are told again before it shows.
            const bool mapping = !(SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN);
            if (mapping) k.described = false;
            Describe(t, sw);
            if (mapping) SDL_ShowWindow(sw);
            if (k.size.x != ww || k.size.y != wh) {
                NoteAsked(k.sizes, ww, wh);
                k.size = SDL_Point{ww, wh};
                SDL_SetWindowSize(sw, ww, wh);
                MarkWholeDirty(t);
            }
            if (k.at.x != t->rect.left || k.at.y != t->rect.top) {
                NoteAsked(k.moves, t->rect.left, t->rect.top);
                k.at = SDL_Point{t->rect.left, t->rect.top};
                SDL_SetWindowPosition(sw, t->rect.left, t->rect.top);
            }
        }
        if (sw && t->dirty) {
            t->dirty = false;
            Present(t);
        }
        if (sw) order.push_back(sw);
    }
    Restack(order);
    ShowActive();
    GiveBackKeyboard();
}

// The window manager minimized, maximized or restored a window: the window
// hears it as the system command a desktop's buttons give, and may refuse.
void FollowWindowManager(HWND h, SDL_Window* sw) {
    bool minimized = false, maximized = false;
    if (!BackendReadWmState(sw, &minimized, &maximized)) return;
    Told& k = S().told[sw];
    k.iconic = minimized;
    if (!minimized) k.zoomed = maximized;
    WPARAM command = 0;
    if (minimized && !IsIconic(h))
        command = SC_MINIMIZE;
    else if (!minimized && maximized && !IsZoomed(h))
        command = SC_MAXIMIZE;
    else if (!minimized && (IsIconic(h) || (!maximized && IsZoomed(h))))
        command = SC_RESTORE;
    if (command) SendMessage(h, WM_SYSCOMMAND, command, 0);
}

// Where SDL mouse event `e` happened on the screen: where the display put
// the pointer in the event SDL made it of, else where SDL tells; false
// when it happened over none of our windows.
bool PointerPlace(const SDL_Event& e, const Reading& r, POINT* at) {
    HWND h = nullptr;
    int x = 0, y = 0;
    if (r.pointerTold) {
        for (const auto& [sw, k] : S().told)
            if (k.native && k.native == r.pointerWindow) h = static_cast<HWND>(SDL_GetWindowData(sw, "hwnd"));
        x = r.pointerX;
        y = r.pointerY;
    }
    if (!h) {
        const bool motion = e.type == SDL_MOUSEMOTION;
        h = WindowOfSdl(motion ? e.motion.windowID : e.button.windowID);
        x = motion ? e.motion.x : e.button.x;
        y = motion ? e.motion.y : e.button.y;
    }
    RECT rect;
    if (!h || !GetWindowRect(h, &rect)) return false;
    *at = POINT{rect.left + x, rect.top + y};
    return true;
}

// Where the pointer and key input read from SDL goes: to the windows, or
// into a state looked at ahead of its turn.
class InputSink {
public:
    // `button` 0 is a move; 1 to 3 the left, right and middle buttons.
    // `time` is the display's time of a button event, when it told one.
    virtual void Pointer(POINT at, int button, bool down, const std::uint32_t* time) = 0;
    virtual void Key(int vk, bool down) = 0;

protected:
    ~InputSink() = default;
};

// Reads display event `e` for what it tells of the event SDL makes of it,
// which comes next.
void ReadDisplayEvent(const SDL_Event& e, Reading& r) {
    r.buttonTimed = BackendButtonTime(e, &r.buttonTime);
    r.pointerTold = BackendPointerAt(e, &r.pointerWindow, &r.pointerX, &r.pointerY);
    if (!BackendKeyChoosesLevel3(e, &r.level3)) r.level3 = false;
}

// Whether event `e` is one of the modifier presses SDL reports after a
// focus gain (no new press); notes whether the next may still be one.
bool ReportedAfterFocus(const SDL_Event& e, Reading& r) {
    const bool reported = r.afterFocus && e.type == SDL_KEYDOWN && IsModifier(e.key.keysym.sym);
    r.afterFocus = r.afterFocus && (reported || e.type == SDL_KEYUP);
    return reported;
}

// Passes pointer or key event `e` on to `sink` as the window system's
// input; false when `e` is neither.
bool ReadDeviceEvent(const SDL_Event& e, Reading& r, InputSink& sink) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        POINT at;
        if (!PointerPlace(e, r, &at)) return true;
        if (e.type == SDL_MOUSEMOTION) {
            sink.Pointer(at, 0, false, nullptr);
            return true;
        }
        const int b = e.button.button == SDL_BUTTON_LEFT     ? 1
                      : e.button.button == SDL_BUTTON_RIGHT  ? 2
                      : e.button.button == SDL_BUTTON_MIDDLE ? 3
                                                             : 0;
        const bool timed = r.buttonTimed;
        r.buttonTimed = false;
        if (b) sink.Pointer(at, b, e.type == SDL_MOUSEBUTTONDOWN, timed ? &r.buttonTime : nullptr);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        if ((r.level3 && e.key.keysym.scancode == SDL_SCANCODE_RALT) || e.key.keysym.sym == SDLK_MODE ||
            (!down && r.altGr && e.key.keysym.scancode == SDL_SCANCODE_RALT)) {
            // AltGr reaches the windows as the system this program was
            // made for gives it: left Ctrl with right Alt. Their keys then
            // take it for no menu key and no Ctrl shortcut, and the
            // characters it types come as text.
            if (down == r.altGr) return true;
            r.altGr = down;
            r.level3 = false;
            sink.Key(VK_LCONTROL, down);
            sink.Key(VK_RMENU, down);
            return true;
        }
        r.level3 = false;
        if (int vk = VkFromSdl(e.key.keysym.sym)) sink.Key(vk, down);
        return true;
    }
    default:
        return false;
    }
}

// Routes the input read to the windows.
class Router final : public InputSink {
public:
    void Pointer(POINT at, int button, bool down, const std::uint32_t* time) override {
        if (button && time)
            WinInjectMouseAt(at.x, at.y, button, down, *time);
        else
            WinInjectMouse(at.x, at.y, button, down);
    }
    void Key(int vk, bool down) override { WinInjectDeviceKey(vk, down); }
};

// Brings a device state past the input read.
class Ahead final : public InputSink {
public:
    explicit Ahead(DeviceState* state) : state_(state) {}
    void Pointer(POINT at, int button, bool down, const std::uint32_t*) override {
        state_->Pointer(at.x, at.y, button, down);
    }
    void Key(int vk, bool down) override { state_->Key(vk, down); }

private:
    DeviceState* state_;
};

// Whether device event `e` stays with SDL for a later round: a press, a
// move or a key goes to the window that holds the mouse or the keyboard
// when it is read, and the input read before, still waiting in the queue,
// may change that (a move off a window that holds the mouse lets it go).
// The text a key types is no event of its own: it goes where its key went.
// Nor are the keys SDL reports after a focus gain (`afterFocus`): they tell
// the keyboard's state, and are read with the gain.
bool HeldBack(const SDL_Event& e, bool afterFocus, const std::function<bool()>& inputWaiting) {
    if (!inputWaiting) return false;
    if (afterFocus && (e.type == SDL_KEYUP || (e.type == SDL_KEYDOWN && IsModifier(e.key.keysym.sym)))) return false;
    switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return inputWaiting();
    default:
        return false;
    }
}

}  // namespace

void BackendWindowShown(Window* w) { MarkWholeDirty(w); }
void BackendWindowHidden(Window*) {}
void BackendWindowMoved(Window* w) { MarkWholeDirty(w); }

void BackendWindowDestroyed(Window* w) {
    auto* sw = static_cast<SDL_Window*>(w->backend);
    w->backend = nullptr;
    if (!sw) return;
    SDL_SetWindowData(sw, "hwnd", nullptr);
    if (OnSdlThread()) {
        Vanish(sw, true);
    } else {
        S().doomed.push_back(sw);
    }
}

void BackendTitleChanged(Window* w) {
    if (w->backend && OnSdlThread())
        SDL_SetWindowTitle(static_cast<SDL_Window*>(w->backend), zsys::Utf8FromAnsi(w->text).c_str());
}

void BackendPresentDirty() {
    DecideFromEnvironment();
    if (OnSdlThread()) Sync();
}

void BackendPresentPainted() {
    // Only the pictures of windows the display already shows: making,
    // showing, stacking and activating windows is left to the round that
    // reads messages, which may come in the middle of a change of windows.
    if (!OnSdlThread()) return;
    // A window's picture goes to the display whole, through a round trip
    // to it: long work that paints after each of its steps would spend
    // most of its time there. In its batch the paints are shown at the
    // batch's pace; the windows stay marked until then (or until a message
    // is read, or the batch ends).
    auto& s = S();
    const auto now = std::chrono::steady_clock::now();
    if (s.presentBatch > 0 && now - s.presented < std::chrono::milliseconds(kPresentBatchMs)) return;
    s.presented = now;
    Lock l(TreeLock());
    for (Window* t : Desktop()->children) {
        auto* sw = static_cast<SDL_Window*>(t->backend);
        if (!sw || !t->dirty || !(SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN)) continue;
        if (!(t->style & WS_VISIBLE) || (t->style & WS_MINIMIZE)) continue;
        t->dirty = false;
        Present(t);
    }
}

void BackendCursorChanged() {
    if (OnSdlThread()) SyncCursor();
}

bool BackendPump(const std::function<bool()>& inputWaiting) {
    DecideFromEnvironment();
    if (!OnSdlThread()) return false;
    // Input read while events are handled must not start a second round
    // of them.
    if (t_pumping) return false;
    struct Flag {
        bool& f;
        explicit Flag(bool& b) : f(b) { f = true; }
        ~Flag() { f = false; }
    } flag(t_pumping);
    Sync();
    bool any = false;
    Reading& r = S().read;
    r.afterFocus = false;
    Router router;
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (HeldBack(e, r.afterFocus, inputWaiting)) break;
        SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        any = true;
        // Each display event comes just before what SDL makes of it.
        if (e.type == SDL_SYSWMEVENT) {
            ReadDisplayEvent(e, r);
            if (BackendDesktopTookInput(e)) WinInjectMenuKeyBreak();
            int dx = 0, dy = 0;
            if (BackendDragPosition(e, &dx, &dy)) {
                S().dragTold = true;
                S().dragAt = POINT{dx, dy};
            }
            continue;
        }
        if (ReportedAfterFocus(e, r) || ReadDeviceEvent(e, r, router)) continue;
        switch (e.type) {
        case SDL_MOUSEWHEEL: {
            // At the place the moves read before it put the cursor.
            const POINT p = CurrentCursorPos();
            int dy = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            if (dy) WinInjectWheel(p.x, p.y, dy * WHEEL_DELTA);
            break;
        }
        case SDL_TEXTINPUT:
            if (TypesText()) WinInjectText(e.text.text);
            break;
        case SDL_DROPBEGIN:
            S().dropFiles.clear();
            S().dropWindow = e.drop.windowID;
            break;
        case SDL_DROPFILE:
            if (S().dropFiles.empty()) S().dropWindow = e.drop.windowID;
            if (e.drop.file) {
                // A file the program cannot name is not dropped on it.
                std::string name;
                if (zsys::ProgramPath(e.drop.file, &name)) S().dropFiles.push_back(std::move(name));
                SDL_free(e.drop.file);
            }
            break;
        case SDL_DROPTEXT:
            if (e.drop.file) SDL_free(e.drop.file);
            break;
        case SDL_DROPCOMPLETE:
            DeliverDrop();
            break;
        case SDL_WINDOWEVENT: {
            HWND h = WindowOfSdl(e.window.windowID);
            if (!h) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                // A menu being tracked would hold the request until it
                // ends: the user asked to close, so the menu goes first.
                EndMenu();
                PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MOVED: {
                // Only what the window manager did: our own requests come
                // back too, some of them after newer ones were made.
                SDL_Window* sw = SDL_GetWindowFromID(e.window.windowID);
                const bool moved = e.window.event == SDL_WINDOWEVENT_MOVED;
                if (!sw) break;
                Told& k = S().told[sw];
                if (Asked(moved ? k.moves : k.sizes, e.window.data1, e.window.data2)) break;
                (moved ? k.at : k.size) = SDL_Point{e.window.data1, e.window.data2};
                // A minimized window keeps its place: the next showing puts
                // the window back where the window system holds it to be.
                if (IsIconic(h)) break;
                SetWindowPos(h, nullptr, moved ? e.window.data1 : 0, moved ? e.window.data2 : 0,
                             moved ? 0 : e.window.data1, moved ? 0 : e.window.data2,
                             (moved ? SWP_NOSIZE : SWP_NOMOVE) | SWP_NOZORDER | SWP_NOACTIVATE);
                break;
            }
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                if (SDL_Window* sw = SDL_GetWindowFromID(e.window.windowID)) FollowWindowManager(h, sw);
                break;
            case SDL_WINDOWEVENT_EXPOSED: {
                Lock l(TreeLock());
                if (Window* w = W(h)) MarkWholeDirty(w);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_GAINED: {
                bool floating;
                HWND taker;
                {
                    Lock l(TreeLock());
                    Window* w = W(h);
                    floating = w && IsFloatingPopup(w);
                    taker = KeyboardTaker(w);
                }
                if (!floating && taker && GetActiveWindow() != taker) SetActiveWindow(taker);
                // A window a modal dialog disabled passes the keyboard on to
                // the dialog, on the display too (see ShowActive).
                if (!floating && taker == h) S().active = SDL_GetWindowFromID(e.window.windowID);
                r.afterFocus = true;
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_LOST: {
                // Another application took the keyboard: ours is no longer active.
                SDL_Window* focused = SDL_GetKeyboardFocus();
                if (!focused || !SDL_GetWindowData(focused, "hwnd")) SetActiveWindow(nullptr);
                break;
            }
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    Sync();
    return any;
}

void BackendInputAhead(DeviceState* state) {
    DecideFromEnvironment();
    if (!OnSdlThread()) return;
    SDL_PumpEvents();
    const int waiting = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (waiting <= 0) return;
    std::vector<SDL_Event> events(static_cast<size_t>(waiting));
    events.resize(static_cast<size_t>(
        std::max(0, SDL_PeepEvents(events.data(), waiting, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT))));
    // Read as the rounds to come will read them, from where the input
    // routed left off; a round starts knowing of no focus gain.
    Reading r = S().read;
    if (!t_pumping) r.afterFocus = false;
    Ahead ahead(state);
    for (const SDL_Event& e : events) {
        if (e.type == SDL_SYSWMEVENT)
            ReadDisplayEvent(e, r);
        else if (ReportedAfterFocus(e, r) || ReadDeviceEvent(e, r, ahead))
            continue;
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
                 WindowOfSdl(e.window.windowID))
            r.afterFocus = true;
    }
    // SDL keeps the copies of the display events it gave for the look
    // until events are next taken: a loop asking again and again while it
    // takes none would pile them up. Taking none lets them go.
    SDL_PeepEvents(nullptr, 0, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_FIRSTEVENT);
}

// Device events are waited for, not polled: the longest wait is only a
// safety net (windows drawn by other threads are shown at least this often).
int BackendPollInterval() { return OnSdlThread() ? kSafetyWaitMs : -1; }

// Waits on the display connection and on the wake counter together. SDL's
// own wait is not used: its wake from other threads sends an event to a
// window this thread may be destroying meanwhile, which the display
// answers with an error that ends the process.
bool BackendWait(int ms) {
    if (!OnSdlThread()) return false;
    auto& s = S();
    if (s.displayFd < 0) {
        Lock l(TreeLock());
        for (Window* t : Desktop()->children)
            if (t->backend && (s.displayFd = BackendDisplayFd(static_cast<SDL_Window*>(t->backend))) >= 0) break;
    }
    if (s.displayFd < 0 || s.wakeFd < 0) return false;
    // Events the display library already read are not on the connection
    // any more: they are taken first.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    pollfd fds[2] = {{s.displayFd, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, ms) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t count = 0;
        if (::read(s.wakeFd, &count, sizeof count) < 0) count = 0;
    }
    return true;
}

void BackendWake(DWORD tid) {
    auto& s = S();
    if (s.backend != WinBackend::Sdl || tid != s.thread || tid == CurrentThreadId() || s.wakeFd < 0) return;
    const std::uint64_t one = 1;
    if (::write(s.wakeFd, &one, sizeof one) < 0) return;  // full: a wake is pending anyway
}

bool BackendWorkArea(RECT* area) {
    if (!OnSdlThread()) return false;
    Lock l(TreeLock());
    for (Window* t : Desktop()->children) {
        int x, y, w, h;
        if (t->backend && BackendReadWorkArea(static_cast<SDL_Window*>(t->backend), &x, &y, &w, &h)) {
            *area = RECT{x, y, x + w, y + h};
            return true;
        }
    }
    // No window shown yet (the frame maximized before its first showing):
    // the display's own account of the area, when a window manager keeps
    // part of the screen.
    SDL_Rect usable, bounds;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0 || usable.w <= 0 ||
        usable.h <= 0 || SDL_RectEquals(&usable, &bounds))
        return false;
    *area = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return true;
}

void BackendScreenSize(int* width, int* height) {
    constexpr int kDefaultWidth = 1920, kDefaultHeight = 1080, kLargest = 16384;
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    if (const char* e = std::getenv("ZELK_SCREEN_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(e, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= kLargest && h <= kLargest) {
            *width = w;
            *height = h;
            return;
        }
    }
    // On a display the windows must fit the display: a frame made for a
    // larger screen would put its lower and right parts out of reach.
    DecideFromEnvironment();
    SDL_Rect bounds;
    if (OnSdlThread() && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        *width = std::min(bounds.w, kLargest);
        *height = std::min(bounds.h, kLargest);
    }
}

bool BackendSetClipboardText(const std::string& utf8) {
    DecideFromEnvironment();
    if (!OnSdlThread()) return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool BackendGetClipboardText(std::string* utf8) {
    DecideFromEnvironment();
    if (!OnSdlThread() || !utf8) return false;
    utf8->clear();
    if (!SDL_HasClipboardText()) return true;
    char* t = SDL_GetClipboardText();
    if (t) *utf8 = t;
    SDL_free(t);
    return true;
}

}  // namespace winsys

using namespace winsys;

void WinBeginPresentBatch() { ++S().presentBatch; }

void WinEndPresentBatch() {
    auto& s = S();
    if (s.presentBatch == 0 || --s.presentBatch > 0) return;
    s.presented = {};
    BackendPresentPainted();
}

WinBackend WinSetBackend(WinBackend backend) {
    auto& s = S();
    if (backend == WinBackend::Sdl && s.backend != WinBackend::Sdl) {
        if (TryStartSdl()) {
            s.thread = CurrentThreadId();
            s.backend = WinBackend::Sdl;
        }
    } else if (backend == WinBackend::Headless && s.backend == WinBackend::Sdl && OnSdlThread()) {
        Lock l(TreeLock());
        for (Window* t : Desktop()->children)
            if (t->backend) {
                BackendDestroyWindow(static_cast<SDL_Window*>(t->backend));
                t->backend = nullptr;
            }
        s.stack.clear();
        s.told.clear();
        s.active = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s.backend = WinBackend::Headless;
    }
    s.decided = true;
    return s.backend;
}

WinBackend WinGetBackend() { return S().backend; }

bool WinReadShownPixels(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height) {
    if (!pixels || !OnSdlThread()) return false;
    Sync();
    Lock l(TreeLock());
    Window* w = W(hwnd);
    if (!w || !IsTopLevel(w) || !w->backend) return false;
    SDL_Surface* src = SDL_GetWindowSurface(static_cast<SDL_Window*>(w->backend));
    if (!src) return false;
    if (SDL_LockSurface(src) != 0) return false;
    pixels->assign(static_cast<size_t>(src->w) * static_cast<size_t>(src->h), 0);
    SDL_ConvertPixels(src->w, src->h, src->format->format, src->pixels, src->pitch, SDL_PIXELFORMAT_ARGB8888,
                      pixels->data(), src->w * 4);
    SDL_UnlockSurface(src);
    if (width) *width = src->w;
    if (height) *height = src->h;
    return true;
}
