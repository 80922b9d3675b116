// Long work that paints after each of its steps, on screen: inside a
// present batch the screen follows at the batch's pace and shows the last
// paint when the batch ends; outside one, each UpdateWindow shows at once.
#include <SDL.h>

#include <chrono>
#include <set>

#include "zelktest/TestSupport.h"
#include "window_helpers.h"

using namespace wtest;

extern "C" unsigned long WinTestServerPixel(const char* title, int x, int y);

namespace {

// The step the work is at, painted as the window's colour.
int gStep = 0;

std::uint32_t StepColour(int step) { return Rgb(static_cast<std::uint8_t>(step & 0xFF), 40, 200); }

LRESULT CALLBACK StepProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(RGB(gStep & 0xFF, 40, 200));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// What the X server shows in the middle of the window.
std::uint32_t Shown(HWND) { return static_cast<std::uint32_t>(WinTestServerPixel("Steps", 80, 60)); }

// One step of the work: painted now, as long work paints.
void Step(HWND top, int step) {
    gStep = step;
    InvalidateRect(top, nullptr, FALSE);
    UpdateWindow(top);
}

}  // namespace

TEST(WinSdlPresentBatch, LongWorkShowsAtTheBatchPaceAndItsLastPaintAtTheEnd) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    WNDCLASS wc{};
    wc.lpfnWndProc = StepProc;
    wc.lpszClassName = "Steps";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindowEx(0, "Steps", "Steps", WS_POPUP | WS_VISIBLE, 40, 30, 160, 120, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(top, nullptr);
    WinPumpMessages();

    // Without a batch each paint asked for is shown at once.
    for (int step = 1; step <= 5; ++step) {
        Step(top, step);
        EXPECT_EQ(Shown(top), StepColour(step)) << step;
    }

    // In a batch (nested here) the screen changes at most once a period,
    // whatever the number of steps painted meanwhile.
    constexpr int kSteps = 300;
    std::set<std::uint32_t> seen;
    WinBeginPresentBatch();
    WinBeginPresentBatch();
    const auto start = std::chrono::steady_clock::now();
    for (int step = 6; step < 6 + kSteps; ++step) {
        Step(top, step);
        seen.insert(Shown(top));
    }
    const double periods =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kPresentBatchMs;
    EXPECT_LE(static_cast<double>(seen.size()), 2 + periods) << "pictures shown during the batch";
    WinEndPresentBatch();
    const std::uint32_t innerEnd = Shown(top);
    WinEndPresentBatch();
    EXPECT_EQ(Shown(top), StepColour(5 + kSteps)) << "the last paint shows when the batch ends";
    // The inner end ends nothing: only the outer one shows the last paint
    // at once (unless a period passed).
    if (periods < 1) {
        EXPECT_NE(innerEnd, StepColour(5 + kSteps));
    }

    // Afterwards each paint shows at once again.
    Step(top, 1000);
    EXPECT_EQ(Shown(top), StepColour(1000));
    DestroyWindow(top);
    WinSetBackend(WinBackend::Headless);
}
