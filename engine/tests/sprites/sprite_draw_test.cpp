// Sprites drawn in frames of a render context (OpenGL render engine, Mesa
// driver, headless window): screen mapping on a real device, clipping with
// the source following, Z order of overlapping sprites and sprite texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSpriteText.h"
#include "QzTestEngine.h"
#include "SpriteTestSupport.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::uint32_t kBlue = 0x0000FFu;
constexpr std::uint32_t kRed = 0xFF0000u;
constexpr std::uint32_t kGreen = 0x00FF00u;
constexpr std::uint32_t kYellow = 0xFFFF00u;

class SpriteDraw : public ::testing::Test {
protected:
    void SetUp() override {
        qztest::EngineOptions options;
        options.shown = true;
        options.width = kWidth;
        options.height = kHeight;
        engine_ = std::make_unique<qztest::Engine>(options);
        hwnd_ = engine_->Window();
        ASSERT_NE(hwnd_, nullptr);
        ASSERT_TRUE(engine_->Started()) << "the OpenGL render engine could not be started";
        QZRECT rect{0, 0, kWidth, kHeight};
        rc_ = QzGetRenderManager()->CreateRenderContext(rect, hwnd_, "Sprites");
        ASSERT_NE(rc_, nullptr);
        QzMaterial* background = rc_->GetBackgroundMaterial();
        ASSERT_NE(background, nullptr);
        background->SetDiffuse(0.0f, 0.0f, 1.0f, 1.0f);
    }
    void TearDown() override { engine_.reset(); }
    std::vector<std::uint32_t> Frame() {
        EXPECT_EQ(rc_->Render(1), QZ_OK);
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        WinReadWindowPixels(hwnd_, &px, &w, &h);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        for (auto& p : px) p &= 0xFFFFFFu;
        px.resize(static_cast<std::size_t>(kWidth * kHeight));
        return px;
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) {
        return px[static_cast<std::size_t>(y * kWidth + x)];
    }
    // A sprite of one colour per half (left, right), w x h pixels.
    QzSprite* Sprite(const char* name, int w, int h, std::uint32_t left, std::uint32_t right) {
        QzSprite* s = CreateQzSprite(name);
        EXPECT_EQ(s->Create(w, h, 32, 0), 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s->SetPixel(x, y, 0xFF000000ul | (x < w / 2 ? left : right), 0);
        rc_->AddObject(s);
        return s;
    }
    std::unique_ptr<qztest::Engine> engine_;
    HWND hwnd_ = nullptr;
    QzRenderContext* rc_ = nullptr;
};

TEST_F(SpriteDraw, DrawNeedsAContextWithADevice) {
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->Create(4, 4, 32, 0), 1);
    EXPECT_EQ(s->Draw(nullptr), QZERR_INVALIDPARAMETER);
    s->SetPosition(1000, 1000);
    EXPECT_EQ(s->Draw(rc_), QZ_OK) << "off the device: nothing drawn";
    QZRECT ext{1, 1, 1, 1};
    s->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 0, 0}));
    QzDestroyObject(s);
}

// Where a sprite covers the background; its colours are checked where the
// part of the image that must show matters.
bool Covered(const std::vector<std::uint32_t>& px, int x, int y) {
    return px[static_cast<std::size_t>(y * kWidth + x)] != kBlue;
}

TEST_F(SpriteDraw, FractionsOfTheDeviceMapToPixels) {
    QzSprite* s = Sprite("s", 8, 8, kRed, kRed);
    s->SetHomogenousCoordinates(1);
    s->SetPosition(0.25f, 0.0f);
    s->SetSize(0.5f, 0.5f);
    std::vector<std::uint32_t> px = Frame();
    QZRECT ext{};
    s->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{16, 0, 48, 24}));
    EXPECT_FALSE(Covered(px, 15, 10));
    EXPECT_TRUE(Covered(px, 16, 10));
    EXPECT_TRUE(Covered(px, 47, 10));
    EXPECT_FALSE(Covered(px, 48, 10));
    EXPECT_TRUE(Covered(px, 30, 23));
    EXPECT_FALSE(Covered(px, 30, 24));

    // Ratio offset moves the sprite by the viewport's origin.
    QZRECT clip{8, 4, 56, 44};
    rc_->SetClipRect(&clip);
    s->EnableRatioOffset(1);
    px = Frame();
    s->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{24, 4, 56, 28}));
    EXPECT_TRUE(Covered(px, 24, 27));
    EXPECT_FALSE(Covered(px, 23, 10));
}

TEST_F(SpriteDraw, ASpriteHalfOutsideStartsAtTheClipEdge) {
    QzSprite* s = Sprite("s", 16, 8, kRed, kGreen);
    s->SetRect(-8, 4, 8, 12);
    std::vector<std::uint32_t> px = Frame();
    QZRECT ext{};
    s->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 4, 8, 12}));
    // The red left half lies off the window: its green right half shows.
    for (int y = 4; y < 12; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(px, x, y), kGreen) << x << "," << y;
    EXPECT_FALSE(Covered(px, 8, 8));
    EXPECT_FALSE(Covered(px, 4, 12));

    // Clipped to the viewport instead of the window.
    QZRECT clip{16, 8, 48, 40};
    rc_->SetClipRect(&clip);
    s->SetRect(10, 4, 26, 12);
    s->EnableClipToCamera(1);
    px = Frame();
    s->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{16, 8, 26, 12}));
    // Six columns and four rows of the image are cut: two red columns, then
    // the green half, from the clip edge on.
    for (int y = 8; y < 12; ++y) {
        for (int x = 16; x < 18; ++x) EXPECT_EQ(At(px, x, y), kRed) << x << "," << y;
        for (int x = 18; x < 26; ++x) EXPECT_EQ(At(px, x, y), kGreen) << x << "," << y;
    }
    EXPECT_NE(At(px, 17, 7), kRed) << "the cut rows stay outside";
    EXPECT_NE(At(px, 15, 10), kRed) << "the cut columns stay outside";
    EXPECT_NE(At(px, 26, 10), kGreen);
}

// A sprite that does not ask to be clipped to the camera shows over the
// whole window, also beside a viewport narrower than the window.
TEST_F(SpriteDraw, ASpriteOutsideTheViewportShowsUnlessClippedToIt) {
    QZRECT clip{20, 10, 48, 40};
    rc_->SetClipRect(&clip);
    QzSprite* s = Sprite("s", 16, 8, kRed, kGreen);
    s->SetRect(0, 0, 16, 8);
    std::vector<std::uint32_t> px = Frame();
    QZRECT ext{};
    s->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 16, 8}));
    for (int y = 0; y < 8; ++y) {
        for (int x = 1; x < 7; ++x) EXPECT_EQ(At(px, x, y), kRed) << x << "," << y;
        for (int x = 9; x < 15; ++x) EXPECT_EQ(At(px, x, y), kGreen) << x << "," << y;
    }

    s->EnableClipToCamera(1);
    px = Frame();
    s->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 0, 0})) << "wholly outside the viewport";
    EXPECT_NE(At(px, 4, 4), kRed);
    EXPECT_NE(At(px, 12, 4), kGreen);
}

TEST_F(SpriteDraw, HiddenAndOutsideSpritesLeaveNoExtents) {
    QzSprite* shown = Sprite("shown", 8, 8, kRed, kRed);
    QzSprite* hidden = Sprite("hidden", 8, 8, kRed, kRed);
    QzSprite* away = Sprite("away", 8, 8, kRed, kRed);
    shown->SetRect(0, 0, 8, 8);
    hidden->SetRect(20, 20, 28, 28);
    hidden->Show(0);
    away->SetRect(100, 100, 108, 108);
    std::vector<std::uint32_t> px = Frame();
    QZRECT ext{};
    shown->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 8, 8}));
    hidden->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 0, 0}));
    EXPECT_FALSE(Covered(px, 24, 24));
    away->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 0, 0}));
}

// Sprites are drawn without depth test in the order the context holds them
// after its sort: the later one lies on top.
TEST_F(SpriteDraw, OverlappingSpritesAreDrawnByZOrderThenListOrder) {
    QzSprite* a = Sprite("a", 8, 8, kRed, kRed);
    QzSprite* b = Sprite("b", 8, 8, kGreen, kGreen);
    QzSprite* c = Sprite("c", 8, 8, kYellow, kYellow);
    a->SetRect(10, 10, 30, 30);
    b->SetRect(20, 20, 40, 40);
    c->SetRect(15, 15, 35, 35);
    a->SetZOrder(2);
    std::vector<std::uint32_t> px = Frame();
    ASSERT_EQ(rc_->GetSpriteCount(), 3);
    EXPECT_EQ(rc_->GetSprite(0), b) << "equal Z orders keep their order";
    EXPECT_EQ(rc_->GetSprite(1), c);
    EXPECT_EQ(rc_->GetSprite(2), a) << "the highest Z is drawn last, on top";
    for (QzSprite* s : {a, b, c}) {
        QZRECT ext{};
        s->GetExtents(&ext);
        EXPECT_NE(ext.right, 0) << s->GetName() << " was drawn";
    }
    // Where they overlap the colour of the one drawn last shows.
    const struct {
        int x, y;
        std::uint32_t before, after;  // b drawn first, then drawn last
    } points[] = {
        {25, 25, kRed, kGreen},      // a, b and c
        {17, 17, kRed, kRed},        // a and c
        {22, 12, kRed, kRed},        // a alone
        {32, 32, kYellow, kGreen},   // b and c
        {37, 37, kGreen, kGreen},    // b alone
        {16, 32, kYellow, kYellow},  // c alone
    };
    for (const auto& p : points) EXPECT_EQ(At(px, p.x, p.y), p.before) << p.x << "," << p.y;
    b->SetZOrder(3);
    px = Frame();
    EXPECT_EQ(rc_->GetSprite(2), b) << "raised: on top from the next frame";
    for (const auto& p : points) EXPECT_EQ(At(px, p.x, p.y), p.after) << p.x << "," << p.y;
}

TEST_F(SpriteDraw, SpriteTextIsRedrawnBeforeItIsShown) {
    QzSpriteText* text = CreateQzSpriteText("text");
    rc_->AddObject(text);
    text->SetText(const_cast<char*>("HI"));
    EXPECT_EQ(text->IsUpToDate(), 0) << "no image yet";
    ASSERT_EQ(text->Create(32, 16, 32, 0), 1);
    text->SetPosition(4, 4);
    Frame();
    EXPECT_EQ(text->IsUpToDate(), 1) << "the context drew the text again before drawing it";
    QZRECT ext{};
    text->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{4, 4, 36, 20}));
    std::string saved = (zelktest::FramesDir() / "sprite_text_frame.bmp").string();
    EXPECT_NE(text->SaveImage(const_cast<char*>(saved.c_str()), 0), 0);
}

}  // namespace
