// An edit field fed by SDL's keyboard (SDL2 on a private X server): keys and
// the text they type arrive as SDL gives them, and the field holds each
// character once, in the program's code page.
#include <SDL.h>

#include "control_helpers.h"
#include "zelktest/TestSupport.h"

using namespace ctltest;

namespace {

void PushKey(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

// A key as SDL tells it: pressed, the text it types (if any), released.
void Stroke(SDL_Keycode sym, const char* utf8) {
    PushKey(sym, true);
    if (utf8) PushText(utf8);
    PushKey(sym, false);
    Pump();
}

TEST(EditOnScreen, EachTypedCharacterArrivesOnceAndCommandsTypeNothing) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    {
        Host host(300, 100, 40, 30);
        HWND e = host.Add("Edit", "", ES_AUTOHSCROLL | WS_BORDER, 10, 10, 200, 20, 5);
        SetFocus(e);
        const int beeps = WinMessageBeepCount();
        Stroke(SDLK_b, "b");
        Stroke(SDLK_UNKNOWN, "\xC3\xBC");  // a key of a layout with ü on it
        Stroke(SDLK_h, "h");
        Stroke(SDLK_UNKNOWN, "\xCE\xA9");  // Ω: no such letter in the code page
        EXPECT_EQ(WindowText(e), "b\xFCh");
        EXPECT_EQ(WinMessageBeepCount(), beeps + 1);
        // With Ctrl or Alt held a key is a command: the text the display
        // makes of it types nothing; Ctrl+A selects the field.
        PushKey(SDLK_LCTRL, true);
        Stroke(SDLK_a, "a");
        PushKey(SDLK_LCTRL, false);
        Pump();
        EXPECT_EQ(WindowText(e), "b\xFCh");
        DWORD a = 0, b = 0;
        SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(b, 3u);
        Stroke(SDLK_BACKSPACE, nullptr);
        EXPECT_EQ(WindowText(e), "");
    }
    WinSetBackend(WinBackend::Headless);
}

}  // namespace
