// The SDL2 back-end on a private X server: shown windows, device input and
// what the screen shows against the headless render.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <string>
#include <thread>

#include "zelktest/TestSupport.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

LRESULT CALLBACK StripesProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    {
        std::lock_guard<std::mutex> g(RecLock());
        Log().push_back(Rec{h, m, w, l, std::this_thread::get_id()});
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        for (int x = 0; x < r.right; x += 10) {
            RECT band{x, 0, x + 10, r.bottom};
            HBRUSH b = CreateSolidBrush(RGB((x * 7) & 0xFF, (x * 3) & 0xFF, 200));
            FillRect(dc, &band, b);
            DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

void PumpFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        WinPumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST(WinSdlBackend, ShowsWindowsTakesClicksAndMatchesTheHeadlessRender) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    WNDCLASS wc{};
    wc.lpfnWndProc = StripesProc;
    wc.lpszClassName = "Stripes";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindowEx(0, "Stripes", "Shown", WS_POPUP | WS_BORDER | WS_VISIBLE, 40, 30, 160, 120, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    PumpFor(300);

    // What the SDL window shows is the window's own render.
    std::vector<std::uint32_t> shown, rendered;
    int sw = 0, sh = 0, rw = 0, rh = 0;
    ASSERT_TRUE(WinReadShownPixels(top, &shown, &sw, &sh));
    ASSERT_TRUE(WinReadWindowPixels(top, &rendered, &rw, &rh));
    ASSERT_EQ(sw, rw);
    ASSERT_EQ(sh, rh);
    size_t differ = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        if ((shown[i] & 0xFFFFFF) != (rendered[i] & 0xFFFFFF)) ++differ;
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(Pixel(top, 15, 60), Rgb(70, 30, 200));

    // A click from the device arrives as WM_LBUTTONDOWN in client coordinates.
    ClearLog();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 21;
    e.button.y = 11;
    // Our window is found by its title.
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (std::string(SDL_GetWindowTitle(w)) == "Shown") e.button.windowID = id;
    SDL_PushEvent(&e);
    PumpFor(100);
    auto downs = RecordsOf(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, top);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(20, 10));  // inside the one-pixel border

    // An injected click takes the same way.
    WinInjectMouse(40 + 1 + 5, 30 + 1 + 6, 1, true);
    PumpFor(50);
    downs = RecordsOf(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].lParam, MAKELPARAM(5, 6));

    // Closing from the window manager becomes WM_CLOSE, and the window goes away.
    SDL_Event c{};
    c.type = SDL_WINDOWEVENT;
    c.window.event = SDL_WINDOWEVENT_CLOSE;
    c.window.windowID = e.button.windowID;
    SDL_PushEvent(&c);
    PumpFor(100);
    EXPECT_EQ(RecordsOf(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(top));
    WinSetBackend(WinBackend::Headless);
}

// window_sdl_display.c: the colormap of the shown SDL window titled `title`
// (0 when it has none of its own), and whether the server still holds one.
extern "C" unsigned long WinTestSdlWindowColormap(const char* title);
extern "C" int WinTestColormapOnServer(unsigned long colormap);

// A window shown and destroyed leaves nothing of its own on the display: a
// menu opened a thousand times in a session must not leave a thousand
// colormaps on the server.
TEST(WinSdlBackend, ADestroyedWindowLeavesNoColormapOnTheDisplay) {
    zelktest::Xvfb x(400, 300);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    RegisterRecorder();
    for (int i = 0; i < 3; ++i) {
        HWND passing = CreateWindowEx(0, "Recorder", "Passing", WS_POPUP | WS_VISIBLE, 20, 20, 120, 90, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(passing, nullptr);
        PumpFor(100);
        const unsigned long colormap = WinTestSdlWindowColormap("Passing");
        ASSERT_EQ(WinTestColormapOnServer(colormap), colormap ? 1 : 0);
        DestroyWindow(passing);
        PumpFor(100);
        // A version of SDL that shares the screen's colormap leaves none.
        if (colormap) {
            EXPECT_EQ(WinTestColormapOnServer(colormap), 0) << "window " << i;
        }
    }
    WinSetBackend(WinBackend::Headless);
}

// window_sdl_display.c: a connection that moves and sizes an SDL window as
// a window manager does, and counts the changes the window went through.
extern "C" void* WinTestManageSdlWindow(const char* title);
extern "C" void WinTestManagerMoves(void* manager, const char* title, int x, int y, int width, int height);
extern "C" int WinTestManagedWindowWentTo(void* manager, int x, int y, int width, int height);
extern "C" void WinTestEndManager(void* manager);

// The window manager moves and sizes a frame while the program is busy: the
// display has told SDL before the program reads its messages. The window
// follows the window manager and is never sent back to where it was.
TEST(WinSdlBackend, AMoveByTheWindowManagerReadLateIsFollowedNotUndone) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    RegisterRecorder();
    HWND frame = CreateWindowEx(0, "Recorder", "Managed", WS_POPUP | WS_VISIBLE, 40, 30, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    PumpFor(200);
    void* manager = WinTestManageSdlWindow("Managed");
    ASSERT_NE(manager, nullptr);
    SDL_Window* shown = nullptr;
    for (Uint32 id = 1; id < 16 && !shown; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == "Managed") shown = w;
    ASSERT_NE(shown, nullptr);

    WinTestManagerMoves(manager, "Managed", 120, 90, 360, 240);
    // Only the display is read, as the wait for the next message does.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int sx = 0, sy = 0, sw = 0, sh = 0;
    while (std::chrono::steady_clock::now() < until && (sx != 120 || sy != 90 || sw != 360 || sh != 240)) {
        SDL_PumpEvents();
        SDL_GetWindowPosition(shown, &sx, &sy);
        SDL_GetWindowSize(shown, &sw, &sh);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(sx, 120);
    ASSERT_EQ(sw, 360);
    PumpFor(300);

    RECT r{};
    ASSERT_TRUE(GetWindowRect(frame, &r));
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 240);
    EXPECT_EQ(WinTestManagedWindowWentTo(manager, 40, 30, 300, 200), 0) << "the window went back to its old place";
    WinTestEndManager(manager);
    DestroyWindow(frame);
    PumpFor(50);
    WinSetBackend(WinBackend::Headless);
}

// window_sdl_display.c: whether the display gives the keyboard to the SDL
// window of that title; gives it the keyboard on the display alone.
extern "C" int WinTestSdlWindowHasKeyboard(const char* title);
extern "C" void WinTestGiveSdlWindowKeyboard(const char* title);

// Without a window manager a window shown takes the keyboard on the display
// at once, and the program reads of it later. One gone again before the
// program read that (a progress window over a short save on a busy
// machine) gives it back to the active window all the same: the keys typed
// next are not lost.
TEST(WinSdlBackend, AWindowGoneBeforeItsKeyboardWasReadGivesTheKeyboardBack) {
    zelktest::Xvfb x(600, 400);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    RegisterRecorder();
    HWND frame = CreateWindowEx(0, "Recorder", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    PumpFor(300);
    for (bool destroy : {true, false}) {
        HWND passing = CreateWindowEx(0, "Recorder", "Passing", WS_POPUP | WS_VISIBLE, 100, 80, 200, 100, frame,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(passing, nullptr);
        PumpFor(200);
        WinTestGiveSdlWindowKeyboard("Frame");
        PumpFor(200);
        WinTestGiveSdlWindowKeyboard("Passing");
        if (destroy)
            DestroyWindow(passing);
        else
            ShowWindow(passing, SW_HIDE);
        PumpFor(100);
        EXPECT_EQ(WinTestSdlWindowHasKeyboard("Frame"), 1)
            << (destroy ? "destroyed" : "hidden") << ", it gave the keyboard back";
        if (!destroy) DestroyWindow(passing);
        PumpFor(100);
    }
    DestroyWindow(frame);
    PumpFor(50);
    WinSetBackend(WinBackend::Headless);
}

// window_sdl_display.c: the pointer moved on the display in one jump.
extern "C" void WinTestJumpPointer(int x, int y);

// A hand's quick move from a low window (a menu bar) into a window below it
// (its open menu) is one jump of the pointer, and back up again another:
// every move the windows hear is at the point the pointer went to, heard by
// the window under it; the window left hears none held inside its edges.
TEST(WinSdlBackend, AJumpOfThePointerIsHeardWhereItLands) {
    zelktest::Xvfb x(600, 400);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    RegisterRecorder();
    HWND bar =
        CreateWindowEx(0, "Recorder", "Bar", WS_POPUP | WS_VISIBLE, 0, 0, 400, 20, nullptr, nullptr, nullptr, nullptr);
    HWND menu =
        CreateWindowEx(0, "Recorder", "Menu", WS_POPUP | WS_VISIBLE, 20, 20, 200, 180, bar, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bar && menu);
    PumpFor(300);
    struct Jump {
        POINT from, to;
        HWND under;
    };
    for (const Jump& j :
         {Jump{{30, 10}, {60, 130}, menu}, Jump{{60, 130}, {150, 8}, bar}, Jump{{150, 8}, {210, 190}, menu}}) {
        WinTestJumpPointer(j.from.x, j.from.y);
        PumpFor(200);
        ClearLog();
        WinTestJumpPointer(j.to.x, j.to.y);
        PumpFor(200);
        int heard = 0;
        for (const Rec& r : RecordsOf(WM_MOUSEMOVE)) {
            POINT at{GET_X_LPARAM(r.lParam), GET_Y_LPARAM(r.lParam)};
            ClientToScreen(r.hwnd, &at);
            EXPECT_EQ(r.hwnd, j.under) << "from (" << j.from.x << "," << j.from.y << ")";
            EXPECT_EQ(at.x, j.to.x);
            EXPECT_EQ(at.y, j.to.y);
            ++heard;
        }
        EXPECT_GE(heard, 1) << "the window under the pointer hears the move to (" << j.to.x << "," << j.to.y << ")";
    }
    DestroyWindow(menu);
    DestroyWindow(bar);
    PumpFor(50);
    WinSetBackend(WinBackend::Headless);
}

namespace {

// The SDL window showing the top-level window titled `title`, by its id.
Uint32 SdlIdOf(const char* title) {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == title) return id;
    return 0;
}

SDL_Event MouseEvent(Uint32 type, Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, SDL_Scancode scan) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scan;
    return e;
}

SDL_Event TextEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

// A busy program reads several device events at once. Each goes where the
// program, having taken the ones before, holds the mouse or the keyboard to
// be, as it would had it read them one by one.
class WinSdlBackendBatch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_.Available()) GTEST_SKIP() << "Xvfb cannot run here";
        if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
            GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
        RegisterRecorder();
    }
    void TearDown() override {
        PumpFor(50);
        WinSetBackend(WinBackend::Headless);
    }
    // Reads everything the display had before, then hands SDL `events`
    // together, as the display gives a busy program what came meanwhile.
    static void Batch(std::initializer_list<SDL_Event> events) {
        PumpFor(100);
        ClearLog();
        for (SDL_Event e : events) SDL_PushEvent(&e);
        PumpFor(200);
    }
    // Two fields in a frame, the keyboard in the first; the key `moving`
    // pressed there moves the keyboard to the second, after `first` ran.
    struct Fields {
        HWND first = nullptr;
        HWND second = nullptr;
    };
    static Fields FieldsMovedBy(WPARAM moving, std::function<void()> first = {}) {
        HWND frame = CreateWindowEx(0, "Recorder", "Fields", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                    nullptr, nullptr);
        Fields f;
        f.first =
            CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, frame, nullptr, nullptr, nullptr);
        f.second =
            CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, frame, nullptr, nullptr, nullptr);
        if (!frame || !f.first || !f.second) return Fields{};
        HWND second = f.second;
        Handlers()[{f.first, WM_KEYDOWN}] = [second, moving, first](HWND, WPARAM w, LPARAM) -> LRESULT {
            if (w != moving) return 0;
            if (first) first();
            SetFocus(second);
            return 0;
        };
        PumpFor(300);
        SetFocus(f.first);
        return f;
    }
    // A tab in a frame titled "Tabs" at the screen's corner, and a bar
    // titled "Bar" at (350, 0), 200 x 30, beside the frame.
    struct Tabs {
        HWND tab = nullptr;
        HWND bar = nullptr;
    };
    static Tabs TabAndBar() {
        HWND frame = CreateWindowEx(0, "Recorder", "Tabs", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                    nullptr, nullptr);
        if (!frame) return Tabs{};
        return Tabs{
            CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, frame, nullptr, nullptr, nullptr),
            CreateWindowEx(0, "Recorder", "Bar", WS_POPUP | WS_VISIBLE, 350, 0, 200, 30, frame, nullptr, nullptr,
                           nullptr)};
    }
    // The keys that went down in window `h`, in order.
    static std::vector<WPARAM> KeysDownIn(HWND h) {
        std::vector<WPARAM> down;
        for (const Rec& r : RecordsOf(WM_KEYDOWN))
            if (r.hwnd == h) down.push_back(r.wParam);
        return down;
    }
    // Where message `msg` of window `h` stands in the record; -1 when it is not there.
    static int PlaceOf(HWND h, UINT msg) {
        std::lock_guard<std::mutex> g(RecLock());
        for (size_t i = 0; i < Log().size(); ++i)
            if (Log()[i].hwnd == h && Log()[i].msg == msg) return static_cast<int>(i);
        return -1;
    }
    zelktest::Xvfb x_{640, 400};
};

}  // namespace

// The pointer rests on a tab that holds the mouse while the pointer is over
// it (to draw itself lit) and lets it go on the first move off it. A move to
// another window and a click there, read together, click that window, not
// the tab that still held the mouse when they came.
TEST_F(WinSdlBackendBatch, AClickAfterAMoveOffAWindowHoldingTheMouseGoesWhereItLands) {
    const auto [tab, bar] = TabAndBar();
    ASSERT_TRUE(tab && bar);
    Handlers()[{tab, WM_MOUSEMOVE}] = [](HWND h, WPARAM, LPARAM l) -> LRESULT {
        RECT c;
        GetClientRect(h, &c);
        const POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        if (!PtInRect(&c, at))
            ReleaseCapture();
        else if (GetCapture() != h)
            SetCapture(h);
        return 0;
    };
    PumpFor(300);
    const Uint32 tabs = SdlIdOf("Tabs"), shownBar = SdlIdOf("Bar");
    ASSERT_TRUE(tabs && shownBar);
    Batch({MouseEvent(SDL_MOUSEMOTION, tabs, 30, 20)});
    ASSERT_EQ(GetCapture(), tab) << "the pointer over the tab";

    Batch({MouseEvent(SDL_MOUSEMOTION, shownBar, 8, 10), MouseEvent(SDL_MOUSEBUTTONDOWN, shownBar, 8, 10),
           MouseEvent(SDL_MOUSEBUTTONUP, shownBar, 8, 10)});
    EXPECT_EQ(Count(bar, WM_LBUTTONDOWN), 1) << "the click reached the window it landed on";
    EXPECT_EQ(Count(bar, WM_LBUTTONUP), 1);
    EXPECT_EQ(Count(tab, WM_LBUTTONDOWN), 0) << "the tab let the mouse go before the press";
    EXPECT_EQ(GetCapture(), nullptr);
}

// A loop that takes only the mouse (a drag's) reads on past a key waiting in
// the queue: the key stays for a loop that takes it, and holds back none of
// the mouse's events.
TEST_F(WinSdlBackendBatch, ALoopTakingOnlyTheMouseReadsOnPastAWaitingKey) {
    HWND frame = CreateWindowEx(0, "Recorder", "Drag", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_TRUE(frame);
    PumpFor(300);
    SetFocus(frame);
    const Uint32 shown = SdlIdOf("Drag");
    ASSERT_TRUE(shown);
    PumpFor(100);
    ClearLog();
    for (SDL_Event e : {KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), MouseEvent(SDL_MOUSEMOTION, shown, 40, 40),
                        MouseEvent(SDL_MOUSEBUTTONDOWN, shown, 40, 40), MouseEvent(SDL_MOUSEBUTTONUP, shown, 40, 40)})
        SDL_PushEvent(&e);
    int buttons = 0;
    MSG m;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
         std::chrono::steady_clock::now() < until;) {
        if (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            buttons += m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(buttons, 2) << "the press and the release were read past the key";
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
        << "the key waits for a loop that takes it";
}

// Tab in the first field moves the keyboard to the second: the letter typed
// next, read together with Tab, goes to the second field.
TEST_F(WinSdlBackendBatch, AKeyAfterAKeyThatMovedTheFocusGoesToTheNewFocus) {
    const auto [first, second] = FieldsMovedBy(VK_TAB);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(GetFocus(), first);
    Batch({KeyEvent(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB), KeyEvent(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB),
           KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A)});
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(KeysDownIn(first), std::vector<WPARAM>{VK_TAB});
    EXPECT_EQ(KeysDownIn(second), std::vector<WPARAM>{'A'}) << "the letter went to the field Tab moved to";
}

// The text a key types goes where its key went, though the key moved the
// keyboard on: it is the key's own character, not a key of its own.
TEST_F(WinSdlBackendBatch, TheTextOfAKeyGoesWhereTheKeyWent) {
    const auto [first, second] = FieldsMovedBy('A');
    ASSERT_TRUE(first && second);
    ASSERT_EQ(GetFocus(), first);
    Batch({KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), TextEvent("a"), KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A)});
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(Count(first, WM_CHAR), 1) << "the character went with its key";
    EXPECT_EQ(Count(second, WM_CHAR), 0);
}

// A key's text is typed text unless Ctrl was held when it was typed (the
// key is then a command): Ctrl pressed after the key, read together with
// it, takes nothing of its text.
TEST_F(WinSdlBackendBatch, TheTextOfAKeyIsJudgedByTheKeysHeldWhenItWasTyped) {
    const auto [field, unused] = FieldsMovedBy(VK_F12);
    ASSERT_TRUE(field);
    struct Case {
        bool ctrlFirst;
        int typed;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.ctrlFirst ? "Ctrl before the key" : "Ctrl after the key");
        const SDL_Event ctrl = KeyEvent(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL);
        const SDL_Event a[] = {KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), TextEvent("a"),
                               KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A)};
        if (c.ctrlFirst)
            Batch({ctrl, a[0], a[1], a[2]});
        else
            Batch({a[0], a[1], a[2], ctrl});
        int typed = 0;
        for (const Rec& r : RecordsOf(WM_CHAR)) typed += r.hwnd == field && r.wParam == 'a';
        EXPECT_EQ(typed, c.typed);
        Batch({KeyEvent(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL)});
    }
}

// The modifiers SDL reports held when a window gains the keyboard are no
// new presses: asked for ahead of their turn they are not down either.
TEST_F(WinSdlBackendBatch, ModifiersReportedWithAFocusGainAreNotDownAhead) {
    SHORT alt = 1;
    const auto [first, second] = FieldsMovedBy('A', [&] { alt = GetAsyncKeyState(VK_MENU); });
    ASSERT_TRUE(first && second);
    SDL_Event gain{};
    gain.type = SDL_WINDOWEVENT;
    gain.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    gain.window.windowID = SdlIdOf("Fields");
    ASSERT_TRUE(gain.window.windowID);
    Batch({KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), gain,
           KeyEvent(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT)});
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(alt, 0) << "asked while the gain waited";
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
}

// The handler of a press on a tab holds the mouse until the release, and
// asks where the cursor is and whether the button is down. A click on
// another window, read together with the tab's, goes to that window after
// the tab's release is handled; the answers are the device's latest state.
TEST_F(WinSdlBackendBatch, StateAskedByAPressHandlerRoutesNoLaterClick) {
    const auto [tab, bar] = TabAndBar();
    ASSERT_TRUE(tab && bar);
    POINT cursor{-1, -1};
    SHORT button = 1;
    Handlers()[{tab, WM_LBUTTONDOWN}] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        SetCapture(h);
        GetCursorPos(&cursor);
        button = GetAsyncKeyState(VK_LBUTTON);
        return 0;
    };
    Handlers()[{tab, WM_LBUTTONUP}] = [](HWND, WPARAM, LPARAM) -> LRESULT {
        ReleaseCapture();
        return 0;
    };
    PumpFor(300);
    const Uint32 tabs = SdlIdOf("Tabs"), shownBar = SdlIdOf("Bar");
    ASSERT_TRUE(tabs && shownBar);
    Batch({MouseEvent(SDL_MOUSEMOTION, tabs, 30, 20), MouseEvent(SDL_MOUSEBUTTONDOWN, tabs, 30, 20),
           MouseEvent(SDL_MOUSEBUTTONUP, tabs, 30, 20), MouseEvent(SDL_MOUSEMOTION, shownBar, 8, 10),
           MouseEvent(SDL_MOUSEBUTTONDOWN, shownBar, 8, 10), MouseEvent(SDL_MOUSEBUTTONUP, shownBar, 8, 10)});
    EXPECT_EQ(Count(tab, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(tab, WM_LBUTTONUP), 1);
    EXPECT_EQ(Count(bar, WM_LBUTTONDOWN), 1) << "the second click reached the window it landed on";
    EXPECT_EQ(Count(bar, WM_LBUTTONUP), 1);
    EXPECT_LT(PlaceOf(tab, WM_LBUTTONUP), PlaceOf(bar, WM_LBUTTONDOWN)) << "after the tab's release";
    EXPECT_EQ(cursor.x, 358) << "the cursor where the device last put it";
    EXPECT_EQ(cursor.y, 10);
    EXPECT_EQ(button, 0) << "the button up again on the device";
    EXPECT_EQ(GetCapture(), nullptr);
}

// The handler of Tab asks whether Shift is down before it moves the
// keyboard on: the capital typed next, read together with Tab, goes to the
// field Tab moved to, and the answer is the device's latest state.
TEST_F(WinSdlBackendBatch, AKeyStateAskedByAKeysHandlerRoutesNoLaterKey) {
    SHORT shift = 0;
    const auto [first, second] = FieldsMovedBy(VK_TAB, [&] { shift = GetAsyncKeyState(VK_SHIFT); });
    ASSERT_TRUE(first && second);
    ASSERT_EQ(GetFocus(), first);
    Batch({KeyEvent(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB), KeyEvent(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB),
           KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A),
           KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A)});
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(KeysDownIn(first), std::vector<WPARAM>{VK_TAB});
    EXPECT_EQ(KeysDownIn(second), (std::vector<WPARAM>{VK_SHIFT, 'A'})) << "Shift and the letter went where Tab moved";
    EXPECT_NE(shift & 0x8000, 0) << "Shift down on the device";
    Batch({KeyEvent(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT)});
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
}

// A handler that polls the button without taking messages (as a drag's
// test or a move of a window does) sees the device move and the button
// come up, though nothing routes that input meanwhile; the release reaches
// the window afterwards.
TEST_F(WinSdlBackendBatch, ALoopPollingTheDeviceSeesItMoveAndTheButtonComeUp) {
    HWND frame = CreateWindowEx(0, "Recorder", "Poll", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_TRUE(frame);
    std::atomic<bool> polling{false};
    bool up = false;
    POINT last{-1, -1};
    Handlers()[{frame, WM_LBUTTONDOWN}] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        polling = true;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
             !up && std::chrono::steady_clock::now() < until;) {
            GetCursorPos(&last);
            up = GetAsyncKeyState(VK_LBUTTON) >= 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    };
    PumpFor(300);
    const Uint32 shown = SdlIdOf("Poll");
    ASSERT_TRUE(shown);
    // The device moves and lets the button go while the handler polls.
    std::thread later([shown, &polling] {
        for (int i = 0; i < 300 && !polling; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (SDL_Event e : {MouseEvent(SDL_MOUSEMOTION, shown, 70, 60), MouseEvent(SDL_MOUSEBUTTONUP, shown, 70, 60)})
            SDL_PushEvent(&e);
    });
    Batch({MouseEvent(SDL_MOUSEMOTION, shown, 40, 40), MouseEvent(SDL_MOUSEBUTTONDOWN, shown, 40, 40)});
    later.join();
    PumpFor(100);
    EXPECT_TRUE(up) << "the loop ended with the release";
    EXPECT_EQ(last.x, 70);
    EXPECT_EQ(last.y, 60);
    EXPECT_EQ(Count(frame, WM_LBUTTONUP), 1);
}

// Ctrl+C in the terminal and a kill end a program that shows windows, as
// they end any other: nothing here would act on the quit event SDL makes of
// them in their place.
TEST(WinSdlBackend, InterruptAndTerminateKeepTheirUsualMeaning) {
    zelktest::Xvfb x(200, 150);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << sig;
    }
    WinSetBackend(WinBackend::Headless);
}

// A program whose display's server goes ends, as the display library ends
// it, though its last destructors close windows still open: left running it
// could show nothing, and the application would keep its single-instance
// lock.
TEST(WinSdlBackendDeathTest, AProgramWhoseDisplayGoesEnds) {
    {
        zelktest::Xvfb probe(200, 150);
        if (!probe.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* x = new zelktest::Xvfb(200, 150);
            if (!x->Available() || WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl) std::_Exit(2);
            RegisterRecorder();
            static HWND shown = CreateWindowEx(0, "Recorder", "Shown", WS_POPUP | WS_VISIBLE, 10, 10, 80, 60, nullptr,
                                               nullptr, nullptr, nullptr);
            std::atexit([] { DestroyWindow(shown); });
            PumpFor(200);
            delete x;
            PumpFor(5000);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "X connection");
}

TEST(WinSdlBackend, WithoutADisplayStaysHeadless) {
    zelktest::ScopedEnv noDisplay("DISPLAY", "");
    zelktest::ScopedEnv noWayland("WAYLAND_DISPLAY", "");
    EXPECT_EQ(WinSetBackend(WinBackend::Sdl), WinBackend::Headless);
    EXPECT_EQ(WinGetBackend(), WinBackend::Headless);
    RegisterRecorder();
    HWND top =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::uint32_t> px;
    EXPECT_FALSE(WinReadShownPixels(top, &px, nullptr, nullptr));
}
