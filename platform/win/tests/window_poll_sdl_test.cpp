// Loops that poll the keys and the cursor without taking any message: on
// screen, the device's state must still reach them, or they never end.
#include <SDL.h>

#include <chrono>
#include <string>

#include "zelktest/TestSupport.h"
#include "window_helpers.h"

// window_sdl_display.c: moves the display's own pointer to (x, y).
extern "C" void WinTestJumpPointer(int x, int y);

namespace {

Uint32 SdlWindowTitled(const char* title) {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (std::string(SDL_GetWindowTitle(w)) == title) return id;
    return 0;
}

void PushKey(SDL_Keycode sym, bool down, Uint32 window) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.windowID = window;
    SDL_PushEvent(&e);
}

// Polls like the loops that wait for a key to be released, with no message
// taken; answers whether the condition came true before the deadline.
template <class F>
bool PollUntil(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
        if (done()) return true;
    return false;
}

TEST(WinPolling, AsyncKeysAndTheCursorFollowTheDeviceWithoutMessages) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    wtest::RegisterRecorder();
    HWND top = CreateWindowEx(0, "Recorder", "Polled", WS_POPUP | WS_VISIBLE, 60, 50, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    SetForegroundWindow(top);
    SetFocus(top);
    WinPumpMessages();  // the SDL window exists from here on; no message is taken below
    Uint32 id = SdlWindowTitled("Polled");
    ASSERT_NE(id, 0u);

    struct Case {
        SDL_Keycode sym;
        int vk;
    };
    const Case keys[] = {{SDLK_RETURN, VK_RETURN}, {SDLK_LALT, VK_MENU}, {SDLK_ESCAPE, VK_ESCAPE}};
    for (const Case& c : keys) {
        SCOPED_TRACE(c.vk);
        PushKey(c.sym, true, id);
        EXPECT_TRUE(PollUntil([&] { return (GetAsyncKeyState(c.vk) & 0x8000) != 0; }));
        PushKey(c.sym, false, id);
        EXPECT_TRUE(PollUntil([&] { return GetAsyncKeyState(c.vk) == 0; })) << "the release ends the wait";
    }

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = id;
    move.motion.x = 30;
    move.motion.y = 40;
    SDL_PushEvent(&move);
    EXPECT_TRUE(PollUntil([] {
        POINT p;
        GetCursorPos(&p);
        return p.x == 60 + 30 && p.y == 50 + 40;
    }));
    // A move on the display itself is read from the display meanwhile.
    WinTestJumpPointer(60 + 100, 50 + 70);
    EXPECT_TRUE(PollUntil([] {
        POINT p;
        GetCursorPos(&p);
        return p.x == 60 + 100 && p.y == 50 + 70;
    })) << "the display's own move";
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = id;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 30;
    press.button.y = 40;
    SDL_PushEvent(&press);
    EXPECT_TRUE(PollUntil([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }));

    DestroyWindow(top);
    WinSetBackend(WinBackend::Headless);
}

}  // namespace
