// The clipboard on a real display (SDL2 on a private X server): text copied
// here is the desktop's, and the desktop's text pastes here.
#include <SDL.h>

#include <chrono>

#include "control_helpers.h"
#include "zelktest/TestSupport.h"

using namespace ctltest;

namespace {

TEST(ClipboardOnScreen, CopiedTextIsTheDesktopsAndTheDesktopsPastes) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    {
        Host host(300, 100, 40, 30);
        // "Déplacement" in the ANSI code page: é is 0xE9.
        HWND a = host.Add("Edit", "D\xE9placement 3D", ES_AUTOHSCROLL | WS_BORDER, 10, 10, 200, 20, 1);
        HWND b = host.Add("Edit", "", ES_AUTOHSCROLL | WS_BORDER, 10, 40, 200, 20, 2);
        Pump();
        SetFocus(a);
        SendMessage(a, EM_SETSEL, 0, 11);
        Key('C', false, true);
        char* desk = SDL_GetClipboardText();
        ASSERT_NE(desk, nullptr);
        EXPECT_STREQ(desk, "D\xC3\xA9placement");  // UTF-8 on the desktop
        SDL_free(desk);
        // Another program puts two lines there.
        ASSERT_EQ(SDL_SetClipboardText("caf\xC3\xA9\nsecond"), 0);
        SetFocus(b);
        Key('V', false, true);
        EXPECT_EQ(WindowText(b), "caf\xE9");  // one line, back in the ANSI code page
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE h = GetClipboardData(CF_TEXT);
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "caf\xE9\r\nsecond");
        GlobalUnlock(h);
        CloseClipboard();
    }
    WinSetBackend(WinBackend::Headless);
}

}  // namespace
