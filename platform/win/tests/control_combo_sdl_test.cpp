// A combo box on a real display (SDL2 on a private X server): its open list
// is a window of its own below the combo box, and a click on it picks a line.
#include <SDL.h>

#include <chrono>

#include "control_helpers.h"
#include "zelktest/TestSupport.h"

using namespace ctltest;

namespace {

// Pushes SDL mouse events at a combo box on a private X display and checks that its list opens as
// a second SDL window and takes a click. Input and painting need the message loop to turn, so
// PumpFor pumps for a fixed time after each action instead of waiting for one event. SdlWindowOf
// leads from a window handle to the SDL window that shows it, and SdlClick aims at that window.
// The display must be up before the backend is switched to SDL.
void PumpFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        WinPumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SDL_Window* SdlWindowOf(HWND h) {
    // SDL2 has no call that lists its windows, so ids 1 to 63 are tried; null means none carries
    // this handle as its "hwnd" data.
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (SDL_GetWindowData(w, "hwnd") == static_cast<void*>(h)) return w;
    return nullptr;
}

void SdlClick(SDL_Window* w, int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(w);
        SDL_PushEvent(&e);
        // Pumped after the press as well, so that it is handled before the release is queued. x
        // and y are relative to the SDL window.
        PumpFor(60);
    }
}

TEST(ComboBoxOnScreen, OpenListIsItsOwnWindowBelowTheComboAndAClickPicksTheThirdLine) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    {
        Host host(300, 200, 40, 30);
        HWND c = host.Add("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, 20, 160, 150, 7);
        for (const char* t : {"Wireframe", "Flat", "Gouraud", "Phong"})
            SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        PumpFor(200);
        SDL_Window* hostWin = SdlWindowOf(host.hwnd());
        ASSERT_NE(hostWin, nullptr);
        // A click on the combo box's arrow opens its list.
        RECT cr;
        GetWindowRect(c, &cr);
        // Turns screen into window coordinates. With the host's client area at (40, 30), cr.right
        // is 40 + 20 + 160 = 220 and x is 172, 8 pixels in from the combo box's right edge.
        SdlClick(hostWin, cr.right - 8 - 40, (cr.top + cr.bottom) / 2 - 30);
        ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
        HWND list = nullptr;
        // The open list is a top-level window, so it is found among those and not among the combo
        // box's children.
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
            char n[32] = {};
            GetClassName(w, n, sizeof n);
            if (std::string(n) == "ComboLBox" && IsWindowVisible(w)) list = w;
        }
        ASSERT_NE(list, nullptr);
        SDL_Window* listWin = SdlWindowOf(list);
        ASSERT_NE(listWin, nullptr);
        EXPECT_NE(listWin, hostWin);
        int lx = 0, ly = 0;
        SDL_GetWindowPosition(listWin, &lx, &ly);
        EXPECT_EQ(lx, cr.left);
        EXPECT_EQ(ly, cr.bottom);
        // What the list window shows is the list's own render.
        std::vector<std::uint32_t> shown, rendered;
        int sw = 0, sh = 0, rw = 0, rh = 0;
        ASSERT_TRUE(WinReadShownPixels(list, &shown, &sw, &sh));
        ASSERT_TRUE(WinReadWindowPixels(list, &rendered, &rw, &rh));
        ASSERT_EQ(sw * sh, rw * rh);
        size_t differ = 0;
        // The top byte is masked off, so only the colour of each pixel counts.
        for (size_t i = 0; i < shown.size(); ++i) differ += (shown[i] & 0xFFFFFF) != (rendered[i] & 0xFFFFFF);
        EXPECT_EQ(differ, 0u);
        // A click on its third line picks "Gouraud".
        host.Clear();
        RECT row;
        SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
        POINT p{20, (row.top + row.bottom) / 2};
        ClientToScreen(list, &p);
        // The row's middle went from list to screen coordinates; taking off the SDL window's
        // position makes it relative to that window.
        SdlClick(listWin, p.x - lx, p.y - ly);
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(WindowText(c), "Gouraud");
        EXPECT_FALSE(IsWindowVisible(list));
        EXPECT_EQ(host.CountCode(7, CBN_SELCHANGE), 1);
    }
    // The block above has closed, so the host and its windows are gone before the backend changes.
    WinSetBackend(WinBackend::Headless);
}

}  // namespace
