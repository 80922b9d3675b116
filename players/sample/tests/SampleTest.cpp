// The player folder the build made: its compositions played by the player
// core on the real engine (frames kept in the build's frames/ folder), its
// failure bitmaps, and the links to the building blocks.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzTexture.h"
#include "SampleScene.h"
#include "WyVector.h"
#include "player/PlayerCore.h"

namespace fs = std::filesystem;

namespace {

// Ends in a slash so that file names can be appended directly.
std::string Bin() { return zelktest::BinDir().string() + "/"; }

// Counts unequal entries over the length both frames share; a frame that was never captured is
// empty and gives 0.
int Differing(const playertest::Pixels& a, const playertest::Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
}

TEST(PlayerFolder, HoldsTheCompositionsTheBitmapsAndTheBlockLinks) {
    const fs::path bin = zelktest::BinDir();
    for (const char* f : {"sample.qcp", "loading.qcp", "cannotrun.bmp", "unable.bmp", "3dfailed.bmp"})
        EXPECT_TRUE(fs::is_regular_file(bin / f)) << f;
    // is_symlink looks at the link itself, while equivalent follows it, so together they prove a
    // link that resolves to the BuildingBlocks folder.
    for (const char* link : {"behs", "Behs"}) {
        EXPECT_TRUE(fs::is_symlink(bin / link)) << link;
        EXPECT_TRUE(fs::equivalent(bin / link, bin / "BuildingBlocks")) << link;
    }
    for (const char* f : {"cannotrun.bmp", "unable.bmp", "3dfailed.bmp"}) {
        // With 0 by 0 and no default-size flag the image loads at its own size, which the checks
        // below rely on.
        HBITMAP b =
            static_cast<HBITMAP>(LoadImageA(nullptr, (bin / f).string().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        ASSERT_NE(b, nullptr) << f;
        BITMAP bm{};
        GetObject(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 240);
        EXPECT_EQ(bm.bmHeight, 80);
        // Each line of text stands centred in its band (the first 20..40,
        // the second 42..62): the first line's ink lies as far below its
        // band's top as the second's below its own.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        // Answers the offset of the first row holding a dark pixel, or -1 when the band has none.
        // The text's red value of 40 is below 128 and the white ground's is not; columns 66 to 233
        // leave out the sign, which ends at 56.
        auto inkTop = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 66; x < 234; ++x)
                    if (GetRValue(GetPixel(dc, x, y)) < 128) return y - top;
            return -1;
        };
        const int first = inkTop(20, 40), second = inkTop(42, 62);
        // Above 0 rules out both a missing line, which gives -1, and ink touching the top of the
        // band.
        EXPECT_GT(first, 0) << f;
        EXPECT_NEAR(first, second, 1) << f;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(b);
    }
}

// Runs a player core on a real window for each test. The engine list is read before the core
// starts, and the engine is stopped before its window goes.
class Sample : public ::testing::Test {
protected:
    void SetUp() override {
        CPlayerCore::SetPlayerFolder(Bin());
        QzParseRenderDll((Bin() + "RenderEngines").c_str());
        host_ = playertest::HostWindow(320, 240);
        core_.SetWindow(host_);
        // A failed start skips the test body, but TearDown still runs.
        ASSERT_TRUE(core_.Start());
    }
    void TearDown() override {
        core_.StopEngine(true);
        DestroyWindow(host_);
    }
    HWND host_ = nullptr;
    // Constructed with the fixture, so it exists before SetUp names the player folder.
    CPlayerCore core_{PlayerSettings::Control()};
};

TEST_F(Sample, TheCubeTurnsFromFrameToFrameAndTurnsGreenWhenClicked) {
    ASSERT_EQ(core_.LoadComposition((Bin() + "sample.qcp").c_str()), 1);
    auto* cube =
        static_cast<Qz3dEntity*>(QzGetObjectByNameAndParentClass(sample::kTurningEntity, QZCID_3DENTITY, nullptr));
    ASSERT_NE(cube, nullptr);
    // The cube's grid: lines two pixels wide across and down every 16.
    auto* grid = static_cast<QzTexture*>(QzGetObjectByNameAndParentClass("Grid", QZCID_TEXTURE, nullptr));
    ASSERT_NE(grid, nullptr);
    // Row 17 is a line because 17 % 16 = 1, and row 18 is not because 18 % 16 = 2. The other
    // coordinate is 8, inside a cell, so the crossing lines do not disturb the reading.
    for (int i : {1, 17}) {
        EXPECT_NE(grid->GetPixel(8, i, 0) & 0xFFFFFF, 0xFFFFFFu) << "row " << i << " is a line";
        EXPECT_EQ(grid->GetPixel(8, i + 1, 0) & 0xFFFFFF, 0xFFFFFFu) << "row " << i + 1 << " is not";
        EXPECT_NE(grid->GetPixel(i, 8, 0) & 0xFFFFFF, 0xFFFFFFu) << "column " << i << " is a line";
        EXPECT_EQ(grid->GetPixel(i + 1, 8, 0) & 0xFFFFFF, 0xFFFFFFu) << "column " << i + 1 << " is not";
    }
    playertest::Pixels frame10, frame20;
    // The frame counter runs before each frame is drawn: at frame n the
    // window shows frame n - 1.
    playertest::FrameCounter frames([&](int n) {
        // The callback for 11 reads what frame 10 left in the window, which gives the picture its
        // name.
        if (n == 11) frame10 = playertest::ReadClient(host_);
        if (n == 21) frame20 = playertest::ReadClient(host_);
    });
    core_.Play();
    // Waiting for 22 frames makes sure the capture at 21 has happened.
    ASSERT_TRUE(frames.WaitFrames(22));
    core_.Pause();
    ASSERT_NE(core_.GetRenderContext()->GetAttachedCamera(), nullptr) << "the camera became the viewpoint at start";
    playertest::SavePng(frame10, playertest::FramesFolder() / "sample_core_frame10.png");
    playertest::SavePng(frame20, playertest::FramesFolder() / "sample_core_frame20.png");
    EXPECT_GT(Differing(frame10, frame20), 200) << "the cube turned";
    // The middle of the 320 by 240 window. The camera looks at a point just below the cube's
    // centre, so the cube covers this pixel.
    const std::uint32_t centre = frame20.At(160, 120);
    EXPECT_GT((centre >> 16) & 0xFF, (centre >> 8) & 0xFF) << std::hex << centre << " orange before the click";

    // The click is sent while the player is paused, so its effect shows in the frames after the
    // next Play.
    core_.PickAndSend(160, 120, "OnClick");
    playertest::Pixels after;
    const int clicked = frames.Frames();
    playertest::FrameCounter more([&](int) {
        // With a count of 22 at the click, this reads at frame 25, when the window shows frame 24,
        // two after the click. The wait below goes one frame further so that the capture is
        // complete.
        if (frames.Frames() == clicked + 3) after = playertest::ReadClient(host_);
    });
    core_.Play();
    ASSERT_TRUE(frames.WaitFrames(clicked + 4));
    core_.Pause();
    playertest::SavePng(after, playertest::FramesFolder() / "sample_core_clicked.png");
    const std::uint32_t green = after.At(160, 120);
    // A ratio is compared because shading darkens red and green alike: the paint's 220 is above 2
    // * 40, while the earlier orange has more red than green.
    EXPECT_GT((green >> 8) & 0xFF, 2 * ((green >> 16) & 0xFF)) << std::hex << green << " green two frames later";
}

TEST_F(Sample, TheLoadingBarFollowsProgress) {
    ASSERT_EQ(core_.LoadComposition((Bin() + "loading.qcp").c_str()), 1);
    QzLevel* level = QzGetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->GetName(), sample::kLoadingLevel);
    ASSERT_NE(QzObjectAttributes::GetAttributeParameter(level, "Progress"), nullptr);
    auto* bar = static_cast<Qz3dEntity*>(QzGetObjectByNameAndParentClass(sample::kBarEntity, QZCID_3DENTITY, nullptr));
    ASSERT_NE(bar, nullptr);
    playertest::FrameCounter frames;
    core_.Play();
    // Two values show that the bar follows the attribute and is not merely set once.
    for (float p : {0.25f, 0.75f}) {
        core_.SetProgress(p);
        // Counted from the current frame, so the script has had frames to run with the new value
        // before the scale is read.
        const int at = frames.Frames();
        ASSERT_TRUE(frames.WaitFrames(at + 3));
        WyVector s;
        bar->GetScale(&s);
        // The scale equals the progress because the bar's script runs from 0 to 1 in x.
        EXPECT_NEAR(s.x, p, 1e-4f);
    }
    core_.Pause();
    // The loop ended at 0.75, which is the state this picture shows.
    playertest::SavePng(playertest::ReadClient(host_), playertest::FramesFolder() / "loading_core_75.png");
}

}  // namespace
