// ZelkLed's fade, with the timer ticks delivered by the test, and the image
// list's five ways of drawing and its shared bitmaps.
#include "controls/ZelkButtons.h"
#include "ctl_helpers.h"
#include "sys/crtrand.h"

namespace {

using ctl::kBlack;
using ctl::kBlue;
using ctl::kGreen;
using ctl::kRed;
using ctl::kWhite;

COLORREF Grey(int v) { return RGB(v, v, v); }

struct LedFixture : ::testing::Test {
    ctl::Host host;
    ZelkLed led;
    std::unique_ptr<CBitmap> off = ctl::SolidBitmap(8, 8, kBlack), on = ctl::SolidBitmap(8, 8, kWhite);
    std::unique_ptr<CBitmap> hotOff = ctl::SolidBitmap(8, 8, kRed), hotOn = ctl::SolidBitmap(8, 8, kBlue);
    std::unique_ptr<CBitmap> disabled = ctl::SolidBitmap(8, 8, kGreen);

    void SetUp() override {
        ASSERT_TRUE(led.Create(WS_CHILD | WS_VISIBLE, CRect(30, 30, 38, 38), &host, 4));
        led.SetBitmaps(off.get(), hotOff.get(), on.get(), hotOn.get(), disabled.get());
        host.SetFocus();
        ctl::Paint(host.m_hWnd);
    }
    std::vector<WinTimerInfo> Timers() { return WinWindowTimers(led.m_hWnd); }
    // Delivers one tick of the running fade and paints what it changed; no
    // other message is taken, so no real tick comes in between.
    void Tick() {
        auto timers = Timers();
        ASSERT_EQ(timers.size(), 1u);
        led.SendMessage(WM_TIMER, timers[0].id, 0);
        led.UpdateWindow();
    }
    COLORREF Shown() { return ctl::Shot(led.m_hWnd).At(3, 3); }
};

}  // namespace

TEST_F(LedFixture, SwitchedOnItRisesTenATickEveryFortyMilliseconds) {
    EXPECT_EQ(Shown(), kBlack);
    EXPECT_TRUE(Timers().empty());
    led.SetCheck(1);
    auto timers = Timers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].elapse, 40u);  // 1000 ms over 25 steps
    EXPECT_NE(timers[0].id, 0u);
    for (int tick = 1; tick <= 25; ++tick) {
        Tick();
        ASSERT_EQ(Shown(), Grey(10 * tick)) << "tick " << tick;
        ASSERT_EQ(Timers().size(), 1u) << "tick " << tick;
    }
    Tick();  // the 26th: full, and the timer stops
    EXPECT_EQ(Shown(), kWhite);
    EXPECT_TRUE(Timers().empty());

    led.SetCheck(0);
    ASSERT_EQ(Timers().size(), 1u);
    Tick();
    EXPECT_EQ(Shown(), Grey(245));
    for (int tick = 2; tick <= 25; ++tick) Tick();
    EXPECT_EQ(Shown(), Grey(5));
    Tick();
    EXPECT_EQ(Shown(), kBlack);
    EXPECT_TRUE(Timers().empty());
}

// Mid-fade each pixel blends the same pixel of the two pictures.
TEST_F(LedFixture, AFadeBlendsEachPixelOfTheTwoPictures) {
    auto topRowRed = ctl::MakeBitmap(8, 8, [](int, int y) { return y == 0 ? kRed : kBlack; });
    led.SetBitmaps(topRowRed.get(), hotOff.get(), on.get(), hotOn.get(), disabled.get());
    led.SetCheck(1);
    Tick();  // 10 of 255 of the way to the white picture
    ctl::Shot s(led.m_hWnd);
    EXPECT_EQ(s.At(3, 3), Grey(10));
    EXPECT_EQ(s.At(3, 0), RGB(0xFF, 10, 10));
    EXPECT_LOOKS(led.m_hWnd, "led-mid-fade");
}

// The fade timer's number is drawn at random: a draw of 0 still gives a
// fade that runs to the end and stops.
TEST_F(LedFixture, AFadeTimerDrawnAsZeroStillRunsAndStops) {
    unsigned seed = 0;
    for (;; ++seed) {
        crt_srand(seed);
        if (crt_rand() == 0) break;
    }
    crt_srand(seed);
    led.SetCheck(1);
    for (int tick = 1; tick <= 26; ++tick) Tick();
    EXPECT_EQ(Shown(), kWhite);
    EXPECT_TRUE(Timers().empty());
}

TEST_F(LedFixture, FadeStepsAndTime) {
    struct Case {
        int time, steps;
        int storedTime, storedSteps;
        UINT period;
        int firstLevel;
    } cases[] = {
        {1000, 300, 1000, 300, 10, 1},  // 3 ms is below the shortest timer; 255 / 300 rounds to 0: one a tick
        {500, 5, 500, 10, 50, 25},      // at least 10 steps
        {0, 10, 1, 10, 10, 25},         // at least 1 ms
        {2000, 25, 2000, 25, 80, 10},
    };
    for (const Case& c : cases) {
        led.SetFadeTime(c.time);
        led.SetFadeSteps(c.steps);
        EXPECT_EQ(led.GetFadeTime(), c.storedTime);
        EXPECT_EQ(led.GetFadeSteps(), c.storedSteps);
        led.SetCheck(1);
        ASSERT_EQ(Timers().size(), 1u);
        EXPECT_EQ(Timers()[0].elapse, c.period) << c.time << "/" << c.steps;
        Tick();
        EXPECT_EQ(Shown(), Grey(c.firstLevel)) << c.time << "/" << c.steps;
        // Back to dark for the next case.
        led.SetCheck(0);
        while (!Timers().empty()) Tick();
    }
}

TEST_F(LedFixture, AClickFlipsTheStateButStartsNoFade) {
    ctl::Click(led.m_hWnd, 3, 3);
    EXPECT_EQ(led.GetCheck(), 1);
    EXPECT_TRUE(Timers().empty());
    // Hovered and focused now: the hovered pair, still at level 0.
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(Shown(), kRed);
    led.SetCheck(1);
    for (int i = 0; i < 26; ++i) Tick();
    EXPECT_EQ(Shown(), kBlue);
    // Disabled: the disabled bitmap at either end.
    led.EnableWindow(FALSE);
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(Shown(), kGreen);
}

TEST_F(LedFixture, WithoutBothBitmapsNothingIsDrawn) {
    led.SetBitmaps(off.get(), hotOff.get(), nullptr, hotOn.get(), disabled.get());
    led.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(Shown(), kWhite);  // the host's background
}

TEST(ZelkLedLife, DyingStopsTheFade) {
    ctl::Host host;
    auto led = std::make_unique<ZelkLed>();
    ASSERT_TRUE(led->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 8, 8), &host, 4));
    led->SetCheck(1);
    HWND h = led->m_hWnd;
    ASSERT_EQ(WinWindowTimers(h).size(), 1u);
    led->DestroyWindow();  // the window goes first; the object follows
    led.reset();
    EXPECT_TRUE(WinWindowTimers(h).empty());
}

// ---------------------------------------------------------------- image list

namespace {

// Bitmaps that count their deaths.
int g_deaths = 0;
struct CountedBitmap : CBitmap {
    ~CountedBitmap() override { ++g_deaths; }
};

CountedBitmap* Counted(int w, int h, COLORREF c) {
    auto* b = new CountedBitmap;
    CClientDC screen(nullptr);
    b->CreateCompatibleBitmap(&screen, w, h);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(b);
    dc.FillSolidRect(0, 0, w, h, c);
    dc.SelectObject(old);
    return b;
}

}  // namespace

TEST(ZelkImageList, FiveWaysOfDrawing) {
    // The image: red on the left half, blue on the right. The masks: 1 (white)
    // on one half, 0 (black) on the other.
    auto image = ctl::MakeBitmap(4, 2, [](int x, int) { return x < 2 ? kRed : kBlue; });
    auto leftOnes = ctl::MakeBitmap(4, 2, [](int x, int) { return x < 2 ? kWhite : kBlack; });
    auto rightOnes = ctl::MakeBitmap(4, 2, [](int x, int) { return x < 2 ? kBlack : kWhite; });
    ZelkImageList list;
    EXPECT_EQ(list.AddImage(image.get(), leftOnes.get()), 0);
    list.SetImageClrMask(0, kRed);
    list.SetGlobalBimapMask(rightOnes.get());
    list.SetGlobalClrMask(kBlue);
    const COLORREF kYellow = RGB(0xFF, 0xFF, 0), kCyan = RGB(0, 0xFF, 0xFF);
    struct Case {
        DWORD type;
        COLORREF left, right;  // over a green destination
    } cases[] = {
        {0, kRed, kBlue},    {1, kYellow, kBlue},  // ORed where the mask is 1, copied where it is 0
        {2, kRed, kCyan},    {3, kGreen, kBlue},   // the red colour mask stays out
        {4, kRed, kGreen},                         // the blue global colour mask stays out
        {5, kGreen, kGreen},                       // no such type
    };
    for (const Case& c : cases) {
        ctl::MemImage dest(8, 6, kGreen);
        EXPECT_EQ(list.Draw(&dest.dc, 0, POINT{3, 2}, c.type), 0);
        EXPECT_EQ(dest.At(3, 2), c.left) << "type " << c.type;
        EXPECT_EQ(dest.At(4, 3), c.left) << "type " << c.type;
        EXPECT_EQ(dest.At(5, 2), c.right) << "type " << c.type;
        EXPECT_EQ(dest.At(6, 3), c.right) << "type " << c.type;
        EXPECT_EQ(dest.At(2, 2), kGreen);  // only the image's own size, at the position
        EXPECT_EQ(dest.At(7, 2), kGreen);
        EXPECT_EQ(dest.At(3, 4), kGreen);
    }
    // A monochrome mask works the same: 1 ORs, 0 copies.
    const BYTE rows[2][2] = {{0xC0, 0}, {0xC0, 0}};  // the left two pixels of each row set
    CBitmap mono;
    mono.CreateBitmap(4, 2, 1, 1, rows);
    list.SetImages(0, image.get(), &mono, nullptr, nullptr);
    ctl::MemImage dest(8, 6, kGreen);
    list.Draw(&dest.dc, 0, POINT{0, 0}, 1);
    EXPECT_EQ(dest.At(0, 0), kYellow);
    EXPECT_EQ(dest.At(3, 1), kBlue);
}

TEST(ZelkImageList, BadEntriesDrawNothing) {
    auto image = ctl::SolidBitmap(2, 2, kRed);
    ZelkImageList list;
    list.AddImage(image.get(), kBlue);  // no mask bitmap
    list.AddImage(nullptr, kBlue);
    struct Case {
        int index;
        DWORD type;
    } cases[] = {{-1, 0}, {2, 0}, {7, 3}, {1, 0}, {0, 1}, {0, 2}};
    for (const Case& c : cases) {
        ctl::MemImage dest(4, 4, kGreen);
        list.Draw(&dest.dc, c.index, POINT{0, 0}, c.type);
        EXPECT_EQ(dest.At(0, 0), kGreen) << c.index << " type " << c.type;
    }
    ZelkImageList empty;
    ctl::MemImage dest(4, 4, kGreen);
    empty.Draw(&dest.dc, 0, POINT{0, 0}, 0);
    EXPECT_EQ(dest.At(0, 0), kGreen);
    EXPECT_EQ(list.GetImageClrMask(5), 0u);
}

TEST(ZelkImageList, EntriesComeAndGoWithoutTheirBitmaps) {
    g_deaths = 0;
    CountedBitmap* a = Counted(2, 2, kRed);
    CountedBitmap* am = Counted(2, 2, kWhite);
    CountedBitmap* b = Counted(2, 2, kBlue);
    ZelkImageList list;
    list.AddImage(a, am);
    list.AddImage(b, kGreen);
    EXPECT_EQ(list.GetImageCount(), 2);
    CBitmap *image = nullptr, *mask = nullptr;
    list.GetImages(1, &image, &mask);
    EXPECT_EQ(image, b);
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(list.GetImageClrMask(1), kGreen);
    CBitmap *oldImage = nullptr, *oldMask = nullptr;
    list.SetImages(0, b, nullptr, &oldImage, &oldMask);
    EXPECT_EQ(oldImage, a);
    EXPECT_EQ(oldMask, am);
    list.RemoveImage(1);
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_EQ(g_deaths, 0);
    delete a;
    delete am;
    list.DeleteAllImages();  // b is held twice over: deleted once
    EXPECT_EQ(g_deaths, 3);
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST(ZelkImageList, CopiesShareBitmapsAndDeleteThemOnce) {
    g_deaths = 0;
    ZelkImageList first;
    first.AddImage(Counted(2, 2, kRed), Counted(2, 2, kWhite));
    first.AddImage(Counted(2, 2, kBlue), kBlack);
    first.SetGlobalBimapMask(Counted(2, 2, kWhite));
    first.SetGlobalClrMask(kRed);
    ZelkImageList second(first);
    ZelkImageList third;
    third = first;
    EXPECT_EQ(second.GetImageCount(), 2);
    EXPECT_EQ(third.GetGlobalClrMask(), kRed);
    EXPECT_EQ(third.GetGlobalBitmapMask(), first.GetGlobalBitmapMask());

    second.DeleteAllImages();
    EXPECT_EQ(g_deaths, 4);
    EXPECT_EQ(second.GetImageCount(), 0);
    EXPECT_EQ(second.GetGlobalBitmapMask(), nullptr);
    // The others keep their entries, which now read null and draw nothing.
    for (ZelkImageList* other : {&first, &third}) {
        ASSERT_EQ(other->GetImageCount(), 2);
        CBitmap *image = reinterpret_cast<CBitmap*>(1), *mask = reinterpret_cast<CBitmap*>(1);
        other->GetImages(0, &image, &mask);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(mask, nullptr);
        EXPECT_EQ(other->GetGlobalBitmapMask(), nullptr);
        ctl::MemImage dest(4, 4, kGreen);
        for (DWORD type = 0; type <= 4; ++type) other->Draw(&dest.dc, 1, POINT{0, 0}, type);
        EXPECT_EQ(dest.At(0, 0), kGreen);
    }
    first.DeleteAllImages();  // nothing left to delete: no second free
    third.DeleteAllImages();
    EXPECT_EQ(g_deaths, 4);

    // A new bitmap that happens to take a deleted one's address is a bitmap of its own.
    ZelkImageList fresh;
    CountedBitmap* again = Counted(2, 2, kRed);
    fresh.AddImage(again, nullptr);
    CBitmap* got = nullptr;
    fresh.GetImages(0, &got, nullptr);
    EXPECT_EQ(got, again);
    fresh.DeleteAllImages();
    EXPECT_EQ(g_deaths, 5);

    // Two lists given the same bitmap each on their own share it too.
    ZelkImageList a, b;
    CountedBitmap* shared = Counted(2, 2, kBlue);
    a.AddImage(shared, nullptr);
    b.AddImage(shared, nullptr);
    a.DeleteAllImages();
    CBitmap* left = reinterpret_cast<CBitmap*>(1);
    b.GetImages(0, &left, nullptr);
    EXPECT_EQ(left, nullptr);
    b.DeleteAllImages();
    EXPECT_EQ(g_deaths, 6);

    // Emptied, a list takes new entries with their own masks.
    ZelkImageList reused;
    reused.AddImage(Counted(2, 2, kRed), Counted(2, 2, kWhite));
    reused.DeleteAllImages();
    CountedBitmap* image = Counted(2, 2, kBlue);
    CountedBitmap* mask = Counted(2, 2, kBlack);
    reused.AddImage(image, mask);
    CBitmap *gotImage = nullptr, *gotMask = nullptr;
    reused.GetImages(0, &gotImage, &gotMask);
    EXPECT_EQ(gotImage, image);
    EXPECT_EQ(gotMask, mask);
    reused.DeleteAllImages();
}

TEST(ZelkImageList, ColourMasksStayWithTheirEntries) {
    auto a = ctl::SolidBitmap(2, 2, kRed);
    auto b = ctl::SolidBitmap(2, 2, kBlue);
    auto c = ctl::SolidBitmap(2, 2, kGreen);
    ZelkImageList list;
    list.AddImage(b.get(), kGreen);
    list.AddImage(a.get(), static_cast<CBitmap*>(nullptr));  // a mask bitmap's entry has colour mask 0
    list.AddImage(c.get(), kBlue);
    EXPECT_EQ(list.GetImageClrMask(1), 0u);
    list.RemoveImage(0);
    EXPECT_EQ(list.GetImageClrMask(0), 0u);
    EXPECT_EQ(list.GetImageClrMask(1), kBlue);
}

TEST_F(LedFixture, FocusAloneShowsTheHoveredPair) {
    ctl::MoveTo(host.m_hWnd, 200, 200);
    led.SetFocus();
    led.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(Shown(), kRed);
}

TEST_F(LedFixture, EachTickMovesByTheWholeStepsIn255) {
    led.SetFadeSteps(128);  // 255 / 128 is 1
    led.SetCheck(1);
    Tick();
    EXPECT_EQ(Shown(), Grey(1));
    Tick();
    EXPECT_EQ(Shown(), Grey(2));
}
