// Device-side behaviour of a render context: clearing switches, full
// screen on and off, the engine lock around the drawing, and the buffer
// calls of a render engine that copies no buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzRenderManager.h"
#include "RenderTestSupport.h"
#include "Wy3D/Wy3DRecords.h"

namespace {

// Drives one 64 by 48 window's render context through calls that end at the device, and checks
// each effect by the device's description record, the window's corner pixel or a return code.
// SetUp stops a test when the engine or context is absent, so the bodies use rc_ unchecked. The
// lock test runs a second thread, and a render callback samples a shared atomic from inside the
// drawing. The last test leaves the fixture aside because it makes its own full screen context and
// counts contexts.
class RenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        rc_ = engine_.Context();
        ASSERT_NE(rc_, nullptr);
    }
    // An empty read gives 0xDEAD, which matches none of the expected colours, so it fails the
    // comparison without indexing an empty vector.
    std::uint32_t Corner() {
        int w = 0, h = 0;
        std::vector<std::uint32_t> px = rendertest::Pixels(engine_.Window(), &w, &h);
        return px.empty() ? 0xDEADu : px[0];
    }
    // Takes a fresh copy from the device at each call, so it must be called again after a setter.
    WyDeviceDesc Desc() {
        WyDeviceDesc d{};
        QzRenderFunctions().WyDevice_GetDeviceDesc(rc_->GetWyDevice(), &d);
        return d;
    }
    rendertest::Engine engine_{64, 48};
    QzRenderContext* rc_ = nullptr;
};

}  // namespace

TEST_F(RenderDeviceTest, ClearSwitchesOfTheDevice) {
    rc_->GetBackgroundMaterial()->SetDiffuse(1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(Corner(), 0xFF0000u);
    rc_->SetClearBackground(0);
    EXPECT_EQ(Desc().ClearBackground, 0);
    // The material turns green while clearing is off; a corner that is still red tells "not
    // cleared" from "cleared in the same colour".
    rc_->GetBackgroundMaterial()->SetDiffuse(0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(Corner(), 0xFF0000u) << "the background is not cleared";
    rc_->SetClearBackground(1);
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(Corner(), 0x00FF00u);
    // No pixel here depends on depth, so the switch is checked in the device record alone.
    rc_->SetClearZBuffer(0);
    EXPECT_EQ(Desc().ClearDepth, 0);
    rc_->SetClearZBuffer(1);
    EXPECT_EQ(Desc().ClearDepth, 1);
}

TEST_F(RenderDeviceTest, ProjectionWindowIsWrittenWithApplyNow) {
    // No frame is rendered before the record is read, so the setter itself must reach the device.
    rc_->SetViewClipRect(-1.0f, 0.5f, 2.0f, 1.5f);
    WyDeviceDesc d = Desc();
    EXPECT_EQ(d.ProjLeft, -1.0f);
    EXPECT_EQ(d.ProjTop, 0.5f);
    EXPECT_EQ(d.ProjWidth, 2.0f);
    EXPECT_EQ(d.ProjHeight, 1.5f);
}

TEST_F(RenderDeviceTest, FullScreenOnAndOff) {
    ASSERT_EQ(rc_->GoFullScreen(64, 48, 32, 0), QZ_OK);
    EXPECT_EQ(rc_->IsFullScreen(), 1);
    EXPECT_EQ(rc_->GoFullScreen(64, 48, 32, 0), QZ_OK) << "already in full screen";
    EXPECT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(rc_->StopFullScreen(), QZ_OK);
    EXPECT_EQ(rc_->IsFullScreen(), 0);
    // A second device cannot go full screen while the first one is.
    QzRenderContext* other =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 32, 32}, rendertest::NewWindow(32, 32), "other");
    ASSERT_NE(other, nullptr);
    // The refusal below needs the first device back in full screen after the stop above.
    ASSERT_EQ(rc_->GoFullScreen(64, 48, 32, 0), QZ_OK);
    EXPECT_EQ(other->GoFullScreen(32, 32, 32, 0), QZERR_RENDERENGINEERROR);
    EXPECT_EQ(other->IsFullScreen(), 0) << "a failed switch clears the flag";
    EXPECT_EQ(rc_->StopFullScreen(), QZ_OK);
    EXPECT_EQ(rc_->StopFullScreen(), QZ_OK) << "not in full screen";
}

TEST_F(RenderDeviceTest, BuffersOfAnEngineThatCopiesNone) {
    WyImageDesc desc{};
    EXPECT_EQ(rc_->CopyFromBuffer(nullptr, WYBUFFER_COLOR, &desc, nullptr), 0);
    EXPECT_EQ(rc_->CopyToBuffer(nullptr, WYBUFFER_COLOR, &desc, nullptr), 0);
    EXPECT_EQ(rc_->LockBuffer(WYBUFFER_COLOR, &desc), nullptr);
    rc_->ReleaseBuffer(WYBUFFER_COLOR);
    // The format is read back into a second, zeroed record, so the mask can only come from the
    // context.
    WyImageDesc best{};
    best.BitsPerPixel = 16;
    best.GreenMask = 0x7E0;
    EXPECT_EQ(rc_->SetBestTextureFormat(&best), 1);
    WyImageDesc back{};
    EXPECT_EQ(rc_->GetBestTextureFormat(&back), 1);
    EXPECT_EQ(back.GreenMask, 0x7E0u);
}

namespace {
std::atomic<int> gHeld{0};
std::atomic<int> gReleased{0};
// Starts at -1, so a callback that did not run differs from one that ran too early and read 0.
int gReleasedWhenDrawn = -1;
void WhenDrawn(QzRenderContext*, void*) { gReleasedWhenDrawn = gReleased.load(); }
}  // namespace

TEST_F(RenderDeviceTest, DrawingWaitsForTheEngineLock) {
    rc_->AddPostSpriteRenderCallBack(WhenDrawn, nullptr);
    std::thread holder([] {
        QzEnterEngineLock();
        gHeld = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Set while the lock is still held: drawing that waits for the lock must read 1.
        gReleased = 1;
        QzLeaveEngineLock();
    });
    while (!gHeld) std::this_thread::yield();
    // The loop above has seen the lock taken, so the holder cannot lose the race to this call.
    EXPECT_EQ(rc_->DrawScene(), QZ_OK);
    holder.join();
    EXPECT_EQ(gReleasedWhenDrawn, 1) << "the 2D and 3D drawing ran only once the lock was free";
}

TEST(RenderFullScreenContext, OneAtATime) {
    rendertest::Engine engine(64, 48);
    ASSERT_TRUE(engine.Started());
    QzRenderContext* rc =
        QzGetRenderManager()->CreateFullScreenRenderContext(QZRECT{0, 0, 64, 48}, engine.Window(), 32, "full", 0);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->IsFullScreen(), 1);
    // The engine's own Context() is not called here, so the count of 1 is the full screen context
    // alone.
    EXPECT_EQ(QzGetRenderManager()->GetRenderContextCount(), 1);
    // Only one device at a time is in full screen: a second one is refused.
    EXPECT_EQ(QzGetRenderManager()->CreateFullScreenRenderContext(QZRECT{0, 0, 32, 32}, rendertest::NewWindow(32, 32),
                                                                  32, "second", 0),
              nullptr);
    EXPECT_EQ(QzGetRenderManager()->GetRenderContextCount(), 1);
    EXPECT_EQ(rc->StopFullScreen(), QZ_OK);
    EXPECT_EQ(rc->IsFullScreen(), 0);
}
