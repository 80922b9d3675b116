// ZelkProgressBar and its derived controls: range and position, the filled
// part and its colours, image-list mode, dragging the gas pedal and the
// knob, the slider's face and the flat scroll bar.
#include <cmath>

#include "controls/ZelkValueControls.h"
#include "ctl_helpers.h"

namespace {

constexpr COLORREF kBarText = RGB(0, 0, 0), kBarBack = RGB(0x80, 0x80, 0x80);
using ctl::kBlue;
using ctl::kGreen;
using ctl::kRed;

struct ValueFixture : ::testing::Test {
    ctl::Host host;
    void SetUp() override { ctl::MoveTo(host.m_hWnd, 390, 290); }
    // The filled columns of a horizontal bar, read along its middle row.
    static int FilledColumns(const ctl::Shot& s, int width, int y, COLORREF fill) {
        int n = 0;
        for (int x = 0; x < width; ++x) n += s.At(x, y) == fill;
        return n;
    }
};

}  // namespace

TEST_F(ValueFixture, RangeAndPosition) {
    ZelkProgressBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &host, 1));
    int lo = -1, hi = -1;
    struct Case {
        int setMin, setMax;
        int min, max;
    } ranges[] = {{5, 5, 0, 100}, {10, 5, 0, 100}, {-5, 5, -5, 5}, {0, 100, 0, 100}};
    for (const Case& c : ranges) {
        bar.SetRange(c.setMin, c.setMax);
        bar.GetRange(lo, hi);
        EXPECT_EQ(lo, c.min) << c.setMin << ".." << c.setMax;
        EXPECT_EQ(hi, c.max) << c.setMin << ".." << c.setMax;
    }
    struct Pos {
        int set, stored, filled;  // filled columns of 100
    } positions[] = {{1000, 100, 100}, {-7, 0, 1}, {25, 25, 26}, {50, 50, 51}, {99, 99, 100}};
    for (const Pos& p : positions) {
        bar.SetPos(p.set);  // drawn at once, no paint message needed
        EXPECT_EQ(bar.GetPos(), p.stored) << p.set;
        EXPECT_EQ(FilledColumns(ctl::Shot(bar.m_hWnd), 100, 10, kBarText), p.filled) << p.set;
    }
}

TEST_F(ValueFixture, FillsAndColours) {
    struct Case {
        DWORD style;
        int pos;
        POINT filledAt, emptyAt;
        COLORREF fill;
        const char* picture;
    } cases[] = {
        {0, 30, {30, 10}, {31, 10}, kBarText, "progress-bar-30"},
        {ZelkProgressBar::kPositionColor,
         0,
         {0, 10},
         {1, 10},
         RGB(0x73, 0x73, 0x73),  // 10 % of the way
         "progress-bar-mixed-0"},
        {ZelkProgressBar::kPositionColor, 100, {99, 10}, {-1, -1}, kBarText, "progress-bar-mixed-100"},
        {ZelkProgressBar::kPositionColor, 50, {50, 10}, {51, 10}, RGB(57, 57, 57), "progress-bar-mixed-50"},  // 55 %
        {ZelkProgressBar::kVertical, 50, {50, 10}, {50, 9}, kBarText, "progress-bar-vertical-50"},  // rows 10..19
        {ZelkProgressBar::kVertical, 100, {50, 0}, {-1, -1}, kBarText, "progress-bar-vertical-100"},
    };
    for (const Case& c : cases) {
        ZelkProgressBar bar;
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 110, 30), &host, 1));
        bar.SetPos(c.pos);
        ctl::Shot s(bar.m_hWnd);
        EXPECT_LOOKS(bar.m_hWnd, c.picture);
        EXPECT_EQ(s.At(c.filledAt.x, c.filledAt.y), c.fill) << "style " << c.style << " pos " << c.pos;
        if (c.emptyAt.x >= 0) {
            EXPECT_EQ(s.At(c.emptyAt.x, c.emptyAt.y), kBarBack) << "style " << c.style << " pos " << c.pos;
        }
    }
    // A range off zero fills by the share of the way from its minimum:
    // 150 of 100 to 300 fills columns 0 to 25.
    ZelkProgressBar ranged;
    ASSERT_TRUE(ranged.Create(WS_CHILD | WS_VISIBLE, CRect(10, 70, 110, 90), &host, 3));
    ranged.SetRange(100, 300);
    ranged.SetPos(150);
    {
        ctl::Shot r(ranged.m_hWnd);
        EXPECT_EQ(r.At(25, 10), kBarText);
        EXPECT_EQ(r.At(26, 10), kBarBack);
    }
    // The frame in the border colour, and the focus rectangle when focused.
    ZelkProgressBar framed;
    ASSERT_TRUE(framed.Create(WS_CHILD | WS_VISIBLE | ZelkProgressBar::kFrame, CRect(10, 40, 110, 60), &host, 2));
    framed.SetBorderColor(kBlue);
    framed.SetPos(50);
    ctl::Shot s(framed.m_hWnd);
    EXPECT_EQ(s.At(0, 10), kBlue);
    EXPECT_EQ(s.At(99, 10), kBlue);
    EXPECT_EQ(s.At(70, 0), kBlue);
    EXPECT_EQ(s.At(70, 10), kBarBack);
    EXPECT_LOOKS(framed.m_hWnd, "progress-bar-framed");
    ctl::Click(framed.m_hWnd, 70, 10);
    EXPECT_EQ(::GetFocus(), framed.m_hWnd);
    ctl::Paint(host.m_hWnd);
    EXPECT_NE(ctl::Shot(framed.m_hWnd).At(70, 0), kBlue);  // the focus rectangle inverts the frame
    EXPECT_LOOKS(framed.m_hWnd, "progress-bar-framed-focused");
}

TEST_F(ValueFixture, ImageListMode) {
    auto black = ctl::SolidBitmap(20, 20, RGB(0, 0, 0));  // mask 0 everywhere: the image copies
    auto red = ctl::SolidBitmap(20, 20, kRed), green = ctl::SolidBitmap(20, 20, kGreen),
         blue = ctl::SolidBitmap(20, 20, kBlue);
    ZelkImageList images;
    images.AddImage(red.get(), black.get());
    images.AddImage(green.get(), black.get());
    images.AddImage(blue.get(), black.get());
    ZelkProgressBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | ZelkProgressBar::kImageListMode, CRect(10, 10, 40, 40), &host, 1));
    bar.SetPos(50);
    EXPECT_EQ(ctl::Shot(bar.m_hWnd).At(5, 5), RGB(0xFF, 0xFF, 0xFF));  // no list: nothing drawn over the host
    bar.SetImageList(&images);
    struct Case {
        int pos;
        COLORREF shown;
    } cases[] = {{0, kRed}, {49, kRed}, {50, kGreen}, {99, kGreen}, {100, kBlue}};
    for (const Case& c : cases) {
        bar.SetPos(c.pos);
        ctl::Shot s(bar.m_hWnd);
        EXPECT_EQ(s.At(5, 5), c.shown) << c.pos;
        EXPECT_EQ(s.At(25, 25), kBarBack) << c.pos;  // beyond the image
    }
    // Masked by the image's own mask: where it is 1 the back colour shows through, ORed.
    auto white = ctl::SolidBitmap(20, 20, RGB(0xFF, 0xFF, 0xFF));
    ZelkImageList ored;
    ored.AddImage(red.get(), white.get());
    bar.SetImageList(&ored);
    bar.SetPos(0);
    EXPECT_EQ(ctl::Shot(bar.m_hWnd).At(5, 5), kBarBack | kRed);
    // The knob masks by the list's global mask bitmap instead.
    ored.SetGlobalBimapMask(black.get());
    ZelkSpinButton knob;
    ASSERT_TRUE(knob.Create(WS_CHILD | WS_VISIBLE | ZelkProgressBar::kImageListMode, CRect(50, 10, 80, 40), &host, 2));
    knob.SetImageList(&ored);
    knob.SetPos(10);
    ctl::Shot knobShot(knob.m_hWnd);
    EXPECT_EQ(knobShot.At(5, 5), kRed);
    EXPECT_EQ(knobShot.At(0, 0), kRed);   // the image at the top left corner
    EXPECT_NE(knobShot.At(5, 20), kRed);  // and 20 pixels high
    EXPECT_LOOKS(knob.m_hWnd, "knob-image-list");
    // Its image steps through the list as the position goes from the minimum to the maximum.
    images.SetGlobalBimapMask(black.get());
    knob.SetImageList(&images);
    for (const Case& c : {Case{0, kRed}, Case{40, kRed}, Case{50, kGreen}, Case{99, kGreen}, Case{100, kBlue}}) {
        knob.SetPos(c.pos);
        EXPECT_EQ(ctl::Shot(knob.m_hWnd).At(5, 5), c.shown) << c.pos;
    }
}

TEST_F(ValueFixture, GasPedalFollowsTheDrag) {
    struct Case {
        DWORD style;
        std::vector<POINT> path;
        int pos;
        const char* picture = nullptr;
    } cases[] = {
        {0, {{25, 5}}, 25, "gas-pedal-dragged-to-25"},
        {0, {{40, 5}, {250, 5}}, 100},  // past the right edge: the maximum
        {0, {{-30, 5}}, 0},
        {ZelkProgressBar::kVertical, {{5, 0}}, 100},
        {ZelkProgressBar::kVertical, {{5, 15}}, 25, "gas-pedal-vertical-dragged-to-25"},
        {ZelkProgressBar::kVertical, {{5, 200}}, 0},
    };
    for (const Case& c : cases) {
        ZelkGasPedal pedal;
        CRect r = (c.style & ZelkProgressBar::kVertical) ? CRect(10, 10, 30, 30) : CRect(10, 10, 110, 30);
        ASSERT_TRUE(pedal.Create(WS_CHILD | WS_VISIBLE | c.style, r, &host, 1));
        ctl::MoveTo(pedal.m_hWnd, 5, 5);
        ctl::Button(pedal.m_hWnd, 5, 5, ctl::kLeft, true);
        for (POINT p : c.path) ctl::MoveTo(pedal.m_hWnd, p.x, p.y);
        ctl::Button(pedal.m_hWnd, c.path.back().x, c.path.back().y, ctl::kLeft, false);
        EXPECT_EQ(pedal.GetPos(), c.pos) << "style " << c.style << " to " << c.path.back().x << "," << c.path.back().y;
        EXPECT_EQ(::GetCapture(), nullptr);
        if (c.picture) {
            ctl::Paint(host.m_hWnd);
            EXPECT_LOOKS(pedal.m_hWnd, c.picture);
        }
        // Moving afterwards changes nothing.
        ctl::MoveTo(pedal.m_hWnd, 50, 10);
        EXPECT_EQ(pedal.GetPos(), c.pos);
        ctl::MoveTo(host.m_hWnd, 390, 290);
    }
}

TEST_F(ValueFixture, AGasPedalWithoutWidthKeepsItsPosition) {
    ZelkGasPedal pedal;
    ASSERT_TRUE(pedal.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 10, 30), &host, 1));
    pedal.SetPos(40);
    pedal.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 5));
    pedal.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 5));
    pedal.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
    EXPECT_EQ(pedal.GetPos(), 40);
}

TEST_F(ValueFixture, KnobDragsByAngle) {
    ZelkSpinButton knob;
    ASSERT_TRUE(knob.Create(WS_CHILD | WS_VISIBLE, CRect(100, 100, 140, 140), &host, 1));
    float a0, a1;
    knob.GetAngles(&a0, &a1);
    EXPECT_FLOAT_EQ(a0, -0.7853982f);
    EXPECT_FLOAT_EQ(a1, 3.926991f);
    struct Case {
        POINT to;  // relative to the centre (20, 20), y down
        int pos;
    } cases[] = {
        {{0, 15}, 0},     // straight below: past the maximum angle, the range minimum
        {{0, -15}, 50},   // straight above: half way
        {{15, 0}, 83},    // to the right
        {{-15, 0}, 16},   // to the left
        {{10, 15}, 100},  // lower right: below the minimum angle
        {{-10, 15}, 0},   // lower left: beyond the maximum angle
    };
    for (const Case& c : cases) {
        ctl::MoveTo(knob.m_hWnd, 20, 20);
        ctl::Button(knob.m_hWnd, 20, 20, ctl::kLeft, true);
        ctl::MoveTo(knob.m_hWnd, 20 + c.to.x, 20 + c.to.y);
        ctl::Button(knob.m_hWnd, 20 + c.to.x, 20 + c.to.y, ctl::kLeft, false);
        EXPECT_EQ(knob.GetPos(), c.pos) << c.to.x << "," << c.to.y;
        ctl::ForgetClicks(host.m_hWnd);
    }
    // Equal angles leave no span: the position stays.
    knob.SetAngles(1.0f, 1.0f);
    knob.SetPos(30);
    ctl::MoveTo(knob.m_hWnd, 20, 20);
    ctl::Button(knob.m_hWnd, 20, 20, ctl::kLeft, true);
    ctl::MoveTo(knob.m_hWnd, 20, 35);
    ctl::Button(knob.m_hWnd, 20, 35, ctl::kLeft, false);
    EXPECT_EQ(knob.GetPos(), 30);
}

TEST_F(ValueFixture, KnobNeedlePointsAtThePosition) {
    ZelkSpinButton knob;
    ASSERT_TRUE(knob.Create(WS_CHILD | WS_VISIBLE, CRect(100, 100, 141, 141), &host, 1));
    knob.SetTextColor(kRed);
    CBrush face(kGreen);
    knob.SetControlBrush(&face);
    struct Case {
        int pos;
        POINT needle, not_;
        const char* picture;
    } cases[] = {
        {0, {12, 28}, {28, 28}, "knob-at-minimum"},    // down and to the left
        {100, {28, 28}, {12, 28}, "knob-at-maximum"},  // down and to the right
        {50, {20, 8}, {20, 32}, "knob-half-way"},      // straight up
    };
    for (const Case& c : cases) {
        knob.SetPos(c.pos);
        ctl::Shot s(knob.m_hWnd);
        EXPECT_EQ(s.At(c.needle.x, c.needle.y), kRed) << c.pos;
        EXPECT_EQ(s.At(c.not_.x, c.not_.y), kGreen) << c.pos;
        EXPECT_EQ(s.At(0, 0), kBarBack);  // outside the circle
        EXPECT_LOOKS(knob.m_hWnd, c.picture);
    }
}

TEST_F(ValueFixture, SliderFace) {
    ZelkSlider slider;
    RECT r;
    slider.GetChannelRect(&r);
    EXPECT_EQ(CRect(r), CRect(0, 0, -1, -1));
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 50), &host, 1));
    slider.SetRange(-20, 80);
    slider.SetPos(30);
    slider.GetChannelRect(&r);
    CRect channel(r);
    EXPECT_EQ(channel.left, 5);
    EXPECT_EQ(channel.right, 195);
    EXPECT_EQ(channel.top, 0);
    EXPECT_GT(channel.Height(), 10);
    slider.GetThumbRect(&r);
    CRect thumb(r);
    EXPECT_EQ(thumb.Width(), 10);
    EXPECT_EQ(thumb.Height(), 10);
    EXPECT_EQ(thumb.CenterPoint().x, 10 + 90);  // half of the 180 pixels between 10 and 190
    EXPECT_EQ(thumb.CenterPoint().y, channel.CenterPoint().y);

    const int y = channel.CenterPoint().y;
    slider.SetBackColor(RGB(0xC0, 0xC0, 0xC0));
    slider.Invalidate();
    ctl::Paint(host.m_hWnd);
    ctl::Shot face(slider.m_hWnd);
    EXPECT_LOOKS(slider.m_hWnd, "slider-horizontal");
    EXPECT_EQ(face.At(30, y - 1), RGB(0x80, 0x80, 0x80));  // the groove
    EXPECT_EQ(face.At(30, y), kBarText);                   // the black line in it
    EXPECT_EQ(face.At(9, y - 1), RGB(0xC0, 0xC0, 0xC0));   // it starts 5 inside the channel
    EXPECT_EQ(face.At(10, y - 1), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(face.At(thumb.left, thumb.top), kBarText);  // the bow tie's corners
    EXPECT_EQ(face.At(thumb.right - 1, thumb.bottom - 1), kBarText);
    EXPECT_EQ(face.At(thumb.left + 5, thumb.bottom), RGB(0x80, 0x80, 0x80));  // the shadow below
    // The limits written at the bottom corners.
    auto inkIn = [&](CRect area) {
        for (int yy = area.top; yy < area.bottom; ++yy)
            for (int xx = area.left; xx < area.right; ++xx)
                if (face.At(xx, yy) == kBarText) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(CRect(2, channel.bottom, 30, 40)));
    EXPECT_TRUE(inkIn(CRect(170, channel.bottom, 198, 40)));
    EXPECT_FALSE(inkIn(CRect(60, channel.bottom, 140, 40)));
    EXPECT_TRUE(inkIn(CRect(0, channel.bottom, 6, 40)));  // two pixels in from the left edge

    // Vertical: the channel runs down the left, the limits on the right.
    ZelkSlider vertical;
    ASSERT_TRUE(
        vertical.Create(WS_CHILD | WS_VISIBLE | ZelkSlider::kVerticalSlider, CRect(250, 10, 290, 210), &host, 2));
    vertical.SetPos(100);
    vertical.GetChannelRect(&r);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.bottom, 195);
    vertical.GetThumbRect(&r);
    EXPECT_EQ(CRect(r).CenterPoint().y, 190);
    vertical.SetBackColor(RGB(0xC0, 0xC0, 0xC0));  // the shadow shows on a lighter ground
    vertical.Invalidate();
    ctl::Paint(host.m_hWnd);
    ctl::Shot side(vertical.m_hWnd);
    EXPECT_LOOKS(vertical.m_hWnd, "slider-vertical");
    auto sideInk = [&](CRect area) {
        for (int yy = area.top; yy < area.bottom; ++yy)
            for (int xx = area.left; xx < area.right; ++xx)
                if (side.At(xx, yy) == kBarText) return true;
        return false;
    };
    EXPECT_TRUE(sideInk(CRect(30, 0, 38, 16)));  // the minimum at the top right
    EXPECT_FALSE(sideInk(CRect(30, 60, 40, 140)));
    EXPECT_TRUE(sideInk(CRect(30, 184, 38, 200)));  // the maximum at the bottom right

    // A wide minimum leaves the channel the height of a line of text above the limits.
    ZelkSlider wide;
    ASSERT_TRUE(wide.Create(WS_CHILD | WS_VISIBLE, CRect(10, 60, 210, 100), &host, 3));
    wide.SetRange(-2000000000, 80);
    wide.GetChannelRect(&r);
    EXPECT_EQ(CRect(r).bottom, channel.bottom);
    // The limits, the channel's line and the thumb in the slider's own text colour.
    wide.SetTextColor(RGB(0, 0, 0x80));
    wide.SetBackColor(RGB(0xC0, 0xC0, 0xC0));
    wide.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_LOOKS(wide.m_hWnd, "slider-wide-range-in-navy");
}

TEST_F(ValueFixture, FlatScrollBarThumb) {
    ZelkScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(10, 10, 26, 210), &host, 1));
    bar.SetBorderColor(kBlue);
    struct Case {
        int max, pos, top;
    } cases[] = {
        {100, 50, 92},  // 16 + 168 x 50 / 100 - 8
        {100, 0, 16},   // never above the thumb's own width
        {100, 100, 176},
        {0, 0, 16},  // no range: at the start
    };
    for (const Case& c : cases) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_POS;
        si.nMax = c.max;
        si.nPos = c.pos;
        bar.SetScrollInfo(&si, FALSE);
        bar.Invalidate();
        ctl::Paint(host.m_hWnd);
        ctl::Shot s(bar.m_hWnd);
        EXPECT_EQ(s.RowsOf(8, 1, 199, kBlue), (std::vector<int>{c.top, c.top + 15})) << c.pos << "/" << c.max;
        EXPECT_EQ(s.At(0, 5), kBlue);  // the frame
        EXPECT_EQ(s.At(8, 5), kBarBack);
        if (c.max == 100 && c.pos == 50) {
            EXPECT_LOOKS(bar.m_hWnd, "flat-scroll-bar-half-way");
        }
    }
    // A range off zero: the way along is (pos - min) / max.
    bar.SetScrollRange(50, 100, FALSE);
    bar.SetScrollPos(75, FALSE);
    bar.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(bar.m_hWnd).RowsOf(8, 1, 199, kBlue), (std::vector<int>{50, 65}));  // 16 + 168 x 25 / 100 - 8
}
