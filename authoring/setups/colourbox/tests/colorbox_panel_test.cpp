// The colour box: conversions and rows, typed entries, the owner protocol,
// and the pixels of its field, swatch and hue bar, headless and on a display.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "SetupPictures.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKSimpleControls.h"
#include "zelktest/TestSupport.h"

using namespace setuptest;

namespace {

// An owner that records every report with the box's colour at that moment.
struct Owner : CUIKMessageHook {
    struct Report {
        WPARAM code;
        float r, g, b;
    };
    LRESULT HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM) override {
        auto* box = dynamic_cast<CUIKColorBox*>(window);
        if (message == CUIKWM_VALIDATE && box)
            reports.push_back({wParam, box->GetRed(), box->GetGreen(), box->GetBlue()});
        return 0;
    }
    std::vector<Report> reports;
};

class ColorBoxTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        box = new CUIKColorBox(window);
        box->SetMessageHook(&owner);
        box->SetOriginalColor(0.2f, 0.4f, 0.6f);
        box->Show();
        WinPumpMessages();
    }
    void TearDown() override {
        if (box && box->IsActive()) box->Discard();
        Setup::TearDown();
    }
    std::string Row(UINT id) { return Text(box, id); }
    CUIKColorBox* box = nullptr;
    Owner owner;
};

TEST_F(ColorBoxTest, RowsShowTheColourInEveryModel) {
    struct Case {
        float r, g, b;
        const char* red;
        const char* hue;
        const char* sat;
        const char* light;
    };
    // Black keeps the hue and saturation that the grey before left. A light
    // saturated colour's lightness is its brightest channel, within the
    // row's 0-255 as everywhere.
    const Case cases[] = {{1, 0, 0, "255", "255", "255", "255"},
                          {0.5f, 0.5f, 0.5f, "127", "255", "0", "127"},
                          {0, 0, 0, "0", "255", "0", "0"},
                          {1, 1, 0.5f, "255", "42", "255", "255"},
                          {1, 114 / 255.0f, 25 / 255.0f, "255", "16", "255", "255"},
                          {0.6f, 0.5f, 0.5f, "153", "255", "28", "153"},
                          {-1, 2, 0, "0", "85", "255", "255"}};
    for (const Case& c : cases) {
        box->SetColor(c.r, c.g, c.b);
        EXPECT_EQ(Row(8), c.red) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(Row(17), c.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(Row(20), c.sat) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(Row(23), c.light) << c.r << " " << c.g << " " << c.b;
    }
}

// Each row's entry changes its own value and leaves the others; the
// sliders follow the values; a new hue moves the hue bar's marker at once.
TEST_F(ColorBoxTest, EachRowChangesItsOwnValueAndTheMarkersFollow) {
    struct Case {
        UINT edit;
        const char* typed;
        float (CUIKColorBox::*changed)() const;
    };
    const Case cases[] = {{8, "51", &CUIKColorBox::GetRed},         {11, "102", &CUIKColorBox::GetGreen},
                          {14, "153", &CUIKColorBox::GetBlue},      {17, "204", &CUIKColorBox::GetHue},
                          {20, "51", &CUIKColorBox::GetSaturation}, {23, "102", &CUIKColorBox::GetLightness}};
    using Getter = float (CUIKColorBox::*)() const;
    const Getter rgb[] = {&CUIKColorBox::GetRed, &CUIKColorBox::GetGreen, &CUIKColorBox::GetBlue};
    const Getter hls[] = {&CUIKColorBox::GetHue, &CUIKColorBox::GetSaturation, &CUIKColorBox::GetLightness};
    for (const Case& c : cases) {
        box->SetColor(0.2f, 0.4f, 0.6f);
        const Getter* model = c.edit < 17 ? rgb : hls;
        float before[3];
        for (int k = 0; k < 3; ++k) before[k] = (box->*model[k])();
        Commit(box, c.edit, c.typed);
        EXPECT_NEAR((box->*c.changed)(), static_cast<float>(std::atof(c.typed)) / 255.0f, 1e-5f) << c.edit;
        for (int k = 0; k < 3; ++k) {
            if (model[k] == c.changed) continue;
            EXPECT_FLOAT_EQ((box->*model[k])(), before[k]) << c.edit << " " << k;
        }
    }
    box->SetColor(1, 0, 0);
    for (UINT slider : {7u, 10u, 13u}) {
        auto* s = dynamic_cast<CUIKSlider*>(box->GetControl(slider));
        ASSERT_NE(s, nullptr) << slider;
        EXPECT_FLOAT_EQ(s->GetPos(), slider == 7 ? 255.0f : 0.0f) << slider;
    }
    // Green has hue 1/3: the marker stands on row 85 of the bar.
    box->SetColor(0, 1, 0);
    RECT bar;
    box->GetHueBar()->GetWindowRect(&bar);
    box->GetWnd()->ScreenToClient(&bar);
    EXPECT_EQ(Pixel(box->GetWnd(), bar.left + 5, bar.top + 85), 0x000000u) << "the marker";
    EXPECT_NE(Pixel(box->GetWnd(), bar.left + 5, bar.top + 86), 0x000000u);
    EXPECT_SETUP_PICTURE(box, "colourbox/tests/pictures/colour-box-green.png");
}

// A slider moves by whole values: one step of the arrow key from any value
// gives the next value of the row, 0 to 255.
TEST_F(ColorBoxTest, ASliderStepIsOneValue) {
    auto* red = dynamic_cast<CUIKSlider*>(box->GetControl(7));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->GetWinSlider(), nullptr);
    for (int start : {0, 1, 127, 200, 254}) {
        box->SetColor(static_cast<float>(start) / 255.0f, 0.4f, 0.6f);
        red->GetWinSlider()->SetFocus();
        WinInjectKey(VK_RIGHT, true);
        WinInjectKey(VK_RIGHT, false);
        WinPumpMessages();
        EXPECT_FLOAT_EQ(box->GetRed() * 255.0f, static_cast<float>(start + 1)) << start;
        EXPECT_EQ(Row(8), std::to_string(start + 1)) << start;
    }
}

TEST_F(ColorBoxTest, TypedValuesAreClampedAndTextIsZero) {
    box->SetColor(0.5f, 0.5f, 0.5f);
    Commit(box, 8, "300");
    EXPECT_FLOAT_EQ(box->GetRed(), 1.0f);
    EXPECT_EQ(Row(8), "255");
    Commit(box, 8, "abc");
    EXPECT_FLOAT_EQ(box->GetRed(), 0.0f);
    EXPECT_EQ(Row(8), "0");
    // Numbers beyond either end, infinities and those no float holds
    // included, are clamped; "nan" is no number and gives 0.
    const struct {
        const char* typed;
        float red;
        const char* shown;
    } ends[] = {{"inf", 1.0f, "255"}, {"1e39", 1.0f, "255"}, {"1e400", 1.0f, "255"}, {"-inf", 0.0f, "0"},
                {"-1e39", 0.0f, "0"}, {"nan", 0.0f, "0"},    {"-nan", 0.0f, "0"}};
    for (const auto& c : ends) {
        Commit(box, 8, "100");
        Commit(box, 8, c.typed);
        EXPECT_EQ(box->GetRed(), c.red) << c.typed;
        EXPECT_EQ(Row(8), c.shown) << c.typed;
    }
    // So are the other rows' values.
    Commit(box, 17, "inf");
    EXPECT_EQ(box->GetHue(), 1.0f);
    Commit(box, 17, "nan");
    EXPECT_EQ(box->GetHue(), 0.0f);
    // A hue entry clamps a lightness above 1.
    box->SetColor(1, 1, 0.5f);
    Commit(box, 17, "0");
    EXPECT_LE(box->GetLightness(), 1.0f);
}

TEST_F(ColorBoxTest, EveryChangeIsReportedAndCancelPutsTheStartBack) {
    box->SetColor(0.2f, 0.4f, 0.6f);
    owner.reports.clear();
    box->SetColor(0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(owner.reports.empty()) << "no change, no report";
    box->SetColor(1, 0, 0);
    box->SetHLS(0.5f, 0.5f, 1.0f);
    ASSERT_EQ(owner.reports.size(), 2u);
    EXPECT_EQ(owner.reports[0].code, 0u);
    box->GetWnd()->SendMessage(WM_COMMAND, 2, 0);
    ASSERT_EQ(owner.reports.size(), 4u);
    EXPECT_EQ(owner.reports[2].code, 0u);
    EXPECT_FLOAT_EQ(owner.reports[2].r, 0.2f);
    EXPECT_FLOAT_EQ(owner.reports[2].g, 0.4f);
    EXPECT_FLOAT_EQ(owner.reports[2].b, 0.6f);
    EXPECT_EQ(owner.reports[3].code, 2u);
    box = nullptr;  // closed and released itself
    WinPumpMessages();
}

TEST_F(ColorBoxTest, AfterOkTheBoxAnswersNothing) {
    box->GetWnd()->SendMessage(WM_COMMAND, 1, 0);
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].code, 1u);
    box = nullptr;
    WinPumpMessages();
}

TEST_F(ColorBoxTest, AClickInTheFieldPicksSaturationAndLightness) {
    box->SetColor(1, 0, 0);
    RECT f;
    box->GetColorField()->GetWindowRect(&f);
    ::SetCursorPos(f.left + 1, f.top + 1);
    box->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(box->GetDragMode(), 1);
    EXPECT_FLOAT_EQ(box->GetSaturation(), 0.0f);
    EXPECT_FLOAT_EQ(box->GetLightness(), 1.0f);
    // Dragging past the field is clamped; releasing ends the drag.
    ::SetCursorPos(f.right + 40, f.bottom + 40);
    box->GetWnd()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, 0);
    EXPECT_FLOAT_EQ(box->GetSaturation(), 1.0f);
    EXPECT_FLOAT_EQ(box->GetLightness(), 0.0f);
    box->GetWnd()->SendMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(box->GetDragMode(), 0);
    EXPECT_SETUP_PICTURE(box, "colourbox/tests/pictures/colour-box-dragged-to-black.png");
}

// The field and the hue bar take no clicks themselves: a press of the mouse
// on them reaches the box, which picks the colour under it.
TEST_F(ColorBoxTest, TheMouseOnTheFieldAndTheHueBarPicks) {
    box->SetColor(1, 0, 0);
    RECT f, bar;
    box->GetColorField()->GetWindowRect(&f);
    box->GetHueBar()->GetWindowRect(&bar);
    WinInjectMouse(f.left + 1, f.top + 1, 0, false);
    WinInjectMouse(f.left + 1, f.top + 1, 1, true);
    WinPumpMessages();
    EXPECT_EQ(box->GetDragMode(), 1);
    EXPECT_FLOAT_EQ(box->GetSaturation(), 0.0f) << "the field's left edge";
    EXPECT_FLOAT_EQ(box->GetLightness(), 1.0f) << "the field's top";
    WinInjectMouse(f.left + 1, f.top + 1, 1, false);
    WinPumpMessages();
    EXPECT_EQ(box->GetDragMode(), 0);
    const float hue = box->GetHue();
    WinInjectMouse(bar.left + 5, bar.top + 1 + 128, 0, false);
    WinInjectMouse(bar.left + 5, bar.top + 1 + 128, 1, true);
    WinInjectMouse(bar.left + 5, bar.top + 1 + 128, 1, false);
    WinPumpMessages();
    EXPECT_NE(box->GetHue(), hue) << "a press on the hue bar's middle picks another hue";
}

TEST_F(ColorBoxTest, TheFieldAndTheNewColourArePainted) {
    box->SetColor(1, 0, 0);
    WinPumpMessages();
    CWnd* field = box->GetColorField();
    EXPECT_EQ(Pixel(field, 1, 1), 0xFFFFFFu) << "white at the top left";
    EXPECT_EQ(Pixel(field, 1, 256), 0x000000u) << "black at the bottom";
    EXPECT_EQ(Pixel(field, 256, 1), 0xFF0000u) << "the pure hue at the top right";
    // Column 127 halfway to the hue, row 127 from the bottom: red 255 and the
    // others 128, each scaled by 127 / 255.
    EXPECT_EQ(Pixel(field, 128, 129), 0x7F3F3Fu);
    EXPECT_EQ(Pixel(field, 0, 100), 0x000000u) << "the frame";
    EXPECT_EQ(Pixel(box->GetWnd(), 345, 18 + 40), 0xFF0000u) << "the new colour frame";
    EXPECT_SETUP_PICTURE(box, "colourbox/tests/pictures/colour-box-red.png");
}

// Every pixel of the field is its hue's computed colour, the crosshair's
// pixels turned to their opposite, whether the hue is new or the crosshair
// only moved, the crosshair in the middle or reaching past the field's edge.
TEST_F(ColorBoxTest, TheFieldShowsItsHueAndTheCrosshairEverywhere) {
    constexpr int kSide = 256, kRow = 3 * kSide;
    struct Case {
        float hue, lightness, saturation;
    } cases[] = {{0.1f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.7f}, {0.6f, 0.5f, 1.0f}, {0.6f, 1.0f, 0.0f}};
    CWnd* field = box->GetColorField();
    RECT client{};
    field->GetClientRect(&client);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kSide) * kRow);
    for (const Case& c : cases) {
        box->SetHLS(c.hue, c.lightness, c.saturation);
        WinPumpMessages();
        box->ComputeColorField(bits.data());
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(kSide) * kSide);
        for (int y = 1; y <= kSide; ++y)
            for (int x = 1; x <= kSide; ++x) {
                const std::uint8_t* px = bits.data() + static_cast<std::size_t>(kSide - y) * kRow + 3 * (x - 1);
                expected[static_cast<std::size_t>(y - 1) * kSide + (x - 1)] = px[2] << 16 | px[1] << 8 | px[0];
            }
        const int cx = static_cast<int>(box->GetSaturation() * 255.0f) + 1;
        const int cy = 256 - static_cast<int>(box->GetLightness() * 255.0f);
        std::vector<POINT> outside;  // crosshair pixels past the field, on the window's own face
        for (int k = 3; k < 7; ++k)
            for (POINT p : {POINT{cx, cy + k}, POINT{cx, cy - k}, POINT{cx + k, cy}, POINT{cx - k, cy}}) {
                if (p.x <= 0 || p.x >= client.right || p.y <= 0 || p.y >= client.bottom) continue;
                if (p.x > kSide || p.y > kSide) {
                    outside.push_back(p);
                    continue;
                }
                expected[static_cast<std::size_t>(p.y - 1) * kSide + (p.x - 1)] ^= 0xFFFFFFu;
            }
        auto wrongPixels = [&] {
            int wrong = 0;
            for (int y = 1; y <= kSide; ++y)
                for (int x = 1; x <= kSide; ++x)
                    wrong += Pixel(field, x, y) != expected[static_cast<std::size_t>(y - 1) * kSide + (x - 1)];
            return wrong;
        };
        EXPECT_EQ(wrongPixels(), 0) << "hue " << c.hue << " lightness " << c.lightness << " saturation "
                                    << c.saturation;
        // Drawn once more as it stands: the field's crosshair is turned once
        // again, not back; the window's own pixels past it turn back.
        std::vector<std::uint32_t> before;
        for (POINT p : outside) before.push_back(Pixel(field, p.x, p.y));
        box->DrawColorField();
        EXPECT_EQ(wrongPixels(), 0) << "drawn again, hue " << c.hue;
        for (size_t i = 0; i < outside.size(); ++i)
            EXPECT_EQ(Pixel(field, outside[i].x, outside[i].y), ~before[i] & 0xFFFFFFu) << i;
    }
}

// OK and Cancel show their pictures from the box's first paint, before the
// pointer ever passed over them: a raised face, lit along its top edge.
TEST_F(ColorBoxTest, OkAndCancelShowTheirPicturesFromTheFirstPaint) {
    constexpr std::uint32_t kLitEdge = 0xFFFFFF, kFace = 0xC0C0C0;
    for (UINT id : {1u, 2u}) {
        CUIKWrapper* control = box->GetControl(id);
        ASSERT_NE(control, nullptr) << id;
        CWnd* button = control->GetCWnd();
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(Pixel(button, 5, 0), kLitEdge) << id;
        EXPECT_EQ(Pixel(button, 3, 3), kFace) << id;
    }
    // The pictures in state order: normal, hot, checked, checked-hot, disabled.
    const struct {
        UINT id;
        std::vector<UINT> pictures;
    } cases[] = {{1, {655, 657, 656, 656, 655}}, {2, {652, 654, 653, 653, 652}}};
    for (const auto& c : cases) {
        auto* button = dynamic_cast<CUIKButton*>(box->GetControl(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        ASSERT_NE(button->GetWinButton(), nullptr) << c.id;
        std::vector<UINT> pictures;
        for (int state = 0; state < 5; ++state) pictures.push_back(button->GetWinButton()->GetBitmapID(state));
        EXPECT_EQ(pictures, c.pictures) << c.id;
    }
}

// The rows show their values from the box's first paint, as the setups open
// it: shown, then given the colour, with no other drawing asked for.
TEST_F(ColorBoxTest, TheRowsShowTheirValuesFromTheFirstPaint) {
    box->Discard();
    auto* opened = new CUIKColorBox(window);
    box = opened;
    opened->SetOriginalColor(1.0f, 0.5f, 0.0f);
    opened->Show();
    opened->SetColor(1.0f, 0.5f, 0.0f);
    WinPumpMessages();
    for (UINT id : {8u, 11u, 14u, 17u, 20u, 23u}) {
        CWnd* edit = opened->GetControl(id) ? opened->GetControl(id)->GetCWnd() : nullptr;
        ASSERT_NE(edit, nullptr) << id;
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(WinReadWindowPixels(edit->GetSafeHwnd(), &pixels, &w, &h)) << id;
        // The field's ground shows in its corner; the digits differ from it.
        int inked = 0;
        for (std::uint32_t p : pixels) inked += (p & 0xFFFFFF) != (pixels.front() & 0xFFFFFF);
        EXPECT_GT(inked, 10) << "row " << id << " shows its number " << Row(id);
    }
    EXPECT_SETUP_PICTURE(opened, "colourbox/tests/pictures/colour-box-first-paint.png");
}

TEST(ColorBoxTables, HueAndScaleTables) {
    uiktest::FakeApp app;
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "T", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    auto* parent = new CUIKWindow;
    ASSERT_EQ(parent->Create("P", RECT{0, 0, 50, 50}, &top, WS_CHILD, 0, 0), 0);
    auto* box = new CUIKColorBox(parent);
    EXPECT_EQ(CUIKColorBox::HueTableEntry(0), 0x0000FFu);
    EXPECT_EQ(CUIKColorBox::HueTableEntry(255), 0x0000FFu) << "the sextant 6 wraps to red";
    EXPECT_EQ(CUIKColorBox::HueTableEntry(85), 0x00FF00u);
    EXPECT_EQ(CUIKColorBox::ScaleTableEntry(255, 255), 255);
    EXPECT_EQ(CUIKColorBox::ScaleTableEntry(255, 0), 0);
    EXPECT_EQ(CUIKColorBox::ScaleTableEntry(200, 128), 100);
    // Every byte of the field, for hues across the bar, is its top-row byte
    // (row 255 scales by 1) through the scale table's entry for its row.
    constexpr int kRow = 256 * 3;
    std::vector<std::uint8_t> field(256 * kRow);
    for (const float hue : {0.0f, 0.1f, 1.0f / 3.0f, 0.5f, 0.77f, 1.0f}) {
        box->SetHLS(hue, 0.5f, 1.0f);
        box->ComputeColorField(field.data());
        const std::uint8_t* top = field.data() + 255 * kRow;
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int i = 0; i < kRow; ++i)
                wrong += field[static_cast<std::size_t>(y) * kRow + i] != CUIKColorBox::ScaleTableEntry(top[i], y);
        EXPECT_EQ(wrong, 0) << "hue " << hue;
    }
    box->Discard();
    parent->Release();
    top.DestroyWindow();
    WinPumpMessages();
}

// The box painted whole, the display given time to show it.
void Settle(CUIKColorBox* box) {
    ::RedrawWindow(box->GetWnd()->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (int i = 0; i < 30; ++i) {
        WinPumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The pixels of the box shown under a display equal the headless render.
TEST_F(ColorBoxTest, TheBoxOnADisplayLooksAsHeadless) {
    box->SetColor(0.25f, 0.75f, 0.5f);
    Settle(box);
    std::vector<std::uint32_t> headless;
    int hw = 0, hh = 0;
    ASSERT_TRUE(WinReadWindowPixels(box->GetWnd()->GetSafeHwnd(), &headless, &hw, &hh));
    box->Discard();
    box = nullptr;
    WinPumpMessages();
    zelktest::Xvfb x(800, 600);
    if (!x.Available()) GTEST_SKIP() << "Xvfb cannot run here";
    if (WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl) GTEST_SKIP() << "SDL video cannot start";
    auto* shownBox = new CUIKColorBox(window);
    shownBox->SetOriginalColor(0, 0, 0);
    shownBox->Show();
    shownBox->SetColor(0.25f, 0.75f, 0.5f);
    Settle(shownBox);
    std::vector<std::uint32_t> shown;
    int sw = 0, sh = 0;
    ASSERT_TRUE(WinReadShownPixels(shownBox->GetWnd()->GetSafeHwnd(), &shown, &sw, &sh));
    ASSERT_EQ(sw, hw);
    ASSERT_EQ(sh, hh);
    size_t differ = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        if ((shown[i] & 0xFFFFFF) != (headless[i] & 0xFFFFFF)) ++differ;
    EXPECT_EQ(differ, 0u);
    // The field shows the colour's hue on the display too.
    EXPECT_EQ(Pixel(shownBox->GetColorField(), 1, 1), 0xFFFFFFu);
    shownBox->Discard();
    WinPumpMessages();
    WinSetBackend(WinBackend::Headless);
}

}  // namespace

namespace {

// The hue of each sextant's rising and falling sides, and what a grey and
// black leave as they were.
TEST(ColorBoxConversions, RgbToHslOnEverySideOfTheCircle) {
    struct Case {
        float r, g, b;
        float h, s, l;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 0.5f / 6.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.5f, 2.5f / 6.0f, 1.0f, 1.0f},
        {0.5f, 0.0f, 1.0f, 4.5f / 6.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.5f, 5.5f / 6.0f, 1.0f, 1.0f},
        {0.5f, 0.5f, 0.5f, -1.0f, 0.0f, 0.5f},       {0.0f, 0.0f, 0.0f, -1.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float h = -1.0f, s = -1.0f, l = -1.0f;
        RGBToHSL(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-5f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(s, c.s, 1e-5f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(l, c.l, 1e-5f) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(ColorBoxConversions, HslToRgbTakesHueOneAsRed) {
    struct Case {
        float h;
        float r, g, b;
    };
    for (const Case& c : {Case{1.0f, 1.0f, 0.0f, 0.0f}, Case{0.5f / 6.0f, 1.0f, 0.5f, 0.0f}}) {
        float r = -1.0f, g = -1.0f, b = -1.0f;
        HSLToRGB(c.h, 1.0f, 1.0f, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-5f) << c.h;
        EXPECT_NEAR(g, c.g, 1e-5f) << c.h;
        EXPECT_NEAR(b, c.b, 1e-5f) << c.h;
    }
    // No lightness is black, whatever the hue and saturation.
    float r = -1.0f, g = -1.0f, b = -1.0f;
    HSLToRGB(0.3f, 0.5f, 0.0f, &r, &g, &b);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

}  // namespace
