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
extern "C" int WinTestWatchDrawing(const char* title);
extern "C" void WinTestDrawnSince(int* x, int* y, int* width, int* height);
extern "C" void WinTestEndWatch(void);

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

namespace {

LRESULT CALLBACK PartProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA)));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

}  // namespace

// A window painted inside a large one sends the display its own part, not
// the whole picture: through a paint, and through drawing on its DC outside
// one (as a status line prints a message); a paint of the whole window,
// and its first showing, send all of it.
TEST(WinSdlPresent, APaintOfAWindowInsideSendsTheDisplayOnlyItsPart) {
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        GTEST_SKIP() << "SDL video cannot start on the private display: " << SDL_GetError();
    WNDCLASS wc{};
    wc.lpfnWndProc = PartProc;
    wc.lpszClassName = "Part";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top =
        CreateWindowEx(0, "Part", "Parts", WS_POPUP | WS_VISIBLE, 40, 30, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    SetWindowLongPtr(top, GWLP_USERDATA, RGB(10, 10, 10));
    HWND a = CreateWindowEx(0, "Part", "", WS_CHILD | WS_VISIBLE, 20, 20, 100, 50, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "Part", "", WS_CHILD | WS_VISIBLE, 150, 100, 120, 60, top, nullptr, nullptr, nullptr);
    SetWindowLongPtr(a, GWLP_USERDATA, RGB(200, 0, 0));
    SetWindowLongPtr(b, GWLP_USERDATA, RGB(0, 200, 0));
    WinPumpMessages();
    UpdateWindow(top);
    ASSERT_TRUE(WinTestWatchDrawing("Parts")) << "the server tells no drawing";
    struct Drawn {
        int x, y, width, height;
    };
    auto drawn = [] {
        Drawn d{};
        WinTestDrawnSince(&d.x, &d.y, &d.width, &d.height);
        return d;
    };
    drawn();

    SetWindowLongPtr(b, GWLP_USERDATA, RGB(0, 0, 200));
    InvalidateRect(b, nullptr, FALSE);
    UpdateWindow(b);
    Drawn d = drawn();
    EXPECT_EQ(WinTestServerPixel("Parts", 160, 110), 0x0000C8u);
    EXPECT_GE(d.x, 150);
    EXPECT_GE(d.y, 100);
    EXPECT_LE(d.x + d.width, 270);
    EXPECT_LE(d.y + d.height, 160);
    EXPECT_GT(d.width * d.height, 0) << "the paint was sent";

    HDC dc = GetDC(a);
    RECT r{0, 0, 10, 10};
    HBRUSH brush = CreateSolidBrush(RGB(250, 250, 0));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(a, dc);
    WinPumpMessages();
    d = drawn();
    EXPECT_EQ(WinTestServerPixel("Parts", 25, 25), 0xFAFA00u);
    EXPECT_GE(d.x, 20);
    EXPECT_GE(d.y, 20);
    EXPECT_LE(d.x + d.width, 120);
    EXPECT_LE(d.y + d.height, 70);

    InvalidateRect(top, nullptr, FALSE);
    UpdateWindow(top);
    d = drawn();
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.width, 400);
    EXPECT_EQ(d.height, 300);
    WinTestEndWatch();
    DestroyWindow(top);
    WinSetBackend(WinBackend::Headless);
}
