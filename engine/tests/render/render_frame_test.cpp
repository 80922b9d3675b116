// Frames of a render context on the OpenGL render engine: the result codes
// of Render, clearing, the manager's Process, picking of 2D entities, the
// kept last-frame matrices, screen dumps and the scene services.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzRenderManager.h"
#include "RenderTestSupport.h"
#include "Wy3D/Wy3DRecords.h"
#include "zelktest/TestSupport.h"
#include "core/QzSceneServices.h"
#include "win/winguicount.h"

namespace {

// Renders and picks through one context on a 64 by 48 window, and checks the outcome by result
// codes, window pixels, callback counters and the bytes of dumped files. The tests of 2D picking
// draw nothing: Covering maps each entity to the screen by hand and Picked2d reads back the id
// that was hit. The dump tests put FakeCopyBuffer into the render engine's function table, so
// Image has to fill gBuffer before DumpTo asks for it. The last test brings callbacks, statistics,
// projection and picking of two cubes together in one scene.
class RenderFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        rc_ = engine_.Context();
        ASSERT_NE(rc_, nullptr);
    }
    // A failed ASSERT returns from this helper only; the calling test goes on and then fails on
    // its pixels.
    void Background(float r, float g, float b) {
        QzMaterial* m = rc_->GetBackgroundMaterial();
        ASSERT_NE(m, nullptr);
        m->SetDiffuse(r, g, b, 1.0f);
    }
    // Reads the whole window back for one pixel, rows from the top. Coordinates outside the size
    // read give 0xDEAD, which none of the expected colours equals; a size left at 0 ends there
    // too.
    std::uint32_t PixelAt(int x, int y) {
        int w = 0, h = 0;
        std::vector<std::uint32_t> px = rendertest::Pixels(engine_.Window(), &w, &h);
        return (x < w && y < h) ? px[static_cast<std::size_t>(y * w + x)] : 0xDEADu;
    }
    rendertest::Engine engine_{64, 48};
    QzRenderContext* rc_ = nullptr;
};

// Counts frames that get as far as the post-sprite callbacks. The argument is the address of the
// test's own int, so each context can have a separate counter.
void CountFrame(QzRenderContext*, void* arg) { ++*static_cast<int*>(arg); }

}  // namespace

TEST_F(RenderFrameTest, InactiveOrNotSetUpGivesInactive) {
    // Built directly and not through the render manager, this context has been given no window,
    // and Render answers with the same code as for a deactivated one.
    auto* bare = new QzRenderContext("bare");
    EXPECT_EQ(bare->Render(1), QZERR_RENDERCONTEXTINACTIVE);
    QzDestroyObject(bare);

    int frames = 0;
    rc_->AddPostSpriteRenderCallBack(CountFrame, &frames);
    EXPECT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(frames, 1);
    rc_->Activate(0);
    EXPECT_EQ(rc_->Render(1), QZERR_RENDERCONTEXTINACTIVE);
    EXPECT_EQ(frames, 1) << "nothing drawn";
    rc_->Activate(1);
    // Without the clear flag the frame is still drawn and its callbacks still run, so the counter
    // goes to 2.
    EXPECT_EQ(rc_->Render(0), QZ_OK);
    EXPECT_EQ(frames, 2);
}

TEST_F(RenderFrameTest, ProcessSkipsInactiveContextsAndGoesOn) {
    QzRenderContext* second =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 32, 32}, rendertest::NewWindow(32, 32), "second");
    ASSERT_NE(second, nullptr);
    int first = 0, other = 0;
    rc_->AddPostSpriteRenderCallBack(CountFrame, &first);
    second->AddPostSpriteRenderCallBack(CountFrame, &other);
    // The context switched off was made before the second one, so a Process that gave up at the
    // first inactive context could leave other at 0.
    rc_->Activate(0);
    QzGetRenderManager()->Process();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(other, 1);
    rc_->Activate(1);
    Background(0.0f, 1.0f, 0.0f);
    QzGetRenderManager()->Process();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(other, 2);
    EXPECT_EQ(PixelAt(5, 5), 0x00FF00u) << "each frame of Process is cleared";
}

TEST_F(RenderFrameTest, RenderClearsTheWholeWindowAroundASmallViewport) {
    Background(1.0f, 0.0f, 0.0f);
    // The rectangle is the middle half of the window, 32 by 24 pixels. Clearing only the viewport
    // would leave pixel (0, 0) without the red.
    QZRECT clip{16, 12, 48, 36};
    rc_->SetClipRect(&clip);
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(PixelAt(0, 0), 0xFF0000u) << "outside the viewport";
    EXPECT_EQ(PixelAt(32, 24), 0xFF0000u) << "inside it";
    // Read after the frame: clearing reaches beyond the viewport, and the caller's rectangle must
    // come out of Render unchanged.
    QZRECT kept{};
    rc_->GetClipRect(&kept);
    EXPECT_EQ(kept.left, 16);
    EXPECT_EQ(kept.right, 48) << "the viewport is put back after clearing";
}

TEST_F(RenderFrameTest, RenderWithoutClearKeepsThePreviousPixels) {
    Background(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(PixelAt(5, 5), 0x00FF00u);
    // The new colour is set before a frame without clear, so green shows that the old pixels
    // stayed, and blue may appear only with the next Render(1).
    Background(0.0f, 0.0f, 1.0f);
    ASSERT_EQ(rc_->Render(0), QZ_OK);
    EXPECT_EQ(PixelAt(5, 5), 0x00FF00u);
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_EQ(PixelAt(5, 5), 0x0000FFu);
}

TEST_F(RenderFrameTest, DrawSceneKeepsLastFrameMatricesOfFlaggedEntities) {
    Qz3dEntity* kept = CreateQz3dEntity("kept");
    Qz3dEntity* plain = CreateQz3dEntity("plain");
    // The flag is added to the present ones, so both entities differ in this bit alone.
    kept->SetFlags(kept->GetFlags() | QZENTITY_KEEPLASTFRAMEMATRIX);
    rc_->AddObject(kept);
    rc_->AddObject(plain);
    kept->SetPosition(1.0f, 2.0f, 3.0f);
    plain->SetPosition(1.0f, 2.0f, 3.0f);
    ASSERT_EQ(rc_->DrawScene(), QZ_OK);
    // Moved after the draw on purpose: the kept matrix must still hold 1 and 3 in its translation
    // row, while the current one holds 9. Without this move the two could not be told apart.
    kept->SetPosition(9.0f, 9.0f, 9.0f);
    WyMatrix m;
    ASSERT_NE(kept->GetLastFrameMatrix(m), 0);
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[3][2], 3.0f);
    // An entity without the flag reports 0, and the contents of m are then not to be used.
    EXPECT_EQ(plain->GetLastFrameMatrix(m), 0);
}

// ---- picking of 2D entities ----

namespace {

// A 2D entity whose last draw covered `r`.
Qz2dEntity* Covering(const char* name, QZRECT r, int z, std::uint32_t flags = QZ2D_VISIBLE) {
    // Position and size must be set before the mapping, which works the screen rectangle out from
    // them.
    Qz2dEntity* e = CreateQz2dEntity(name);
    e->SetPosition(static_cast<int>(r.left), static_cast<int>(r.top));
    e->SetSize(static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
    // This device record serves the mapping only. Its viewport is the whole 640 by 480, and the
    // rectangles used here end at 40 or below, so none is cut at an edge.
    WyDeviceDesc device{};
    device.Width = device.ViewportWidth = 640;
    device.Height = device.ViewportHeight = 480;
    QZRECT source{}, destination{};
    // Takes the place of a draw: the entity gets its screen extent without a frame. The two
    // rectangles filled here are not needed afterwards.
    e->MapToScreen(device, 1, 1, &source, &destination);
    e->SetZOrder(z);
    // Replaces the whole flag word, so callers pass the complete set. It comes after the mapping,
    // so a hidden entity has its extent too and is passed over for its flags, not for want of a
    // rectangle.
    e->SetFlags(flags);
    return e;
}

QZ_ID Picked2d(QzRenderContext* rc, int x, int y) {
    QzPICKRESULT result{};
    // Filled with an unlikely id first, so a result of 0 shows that Pick wrote the miss itself.
    result.Sprite = 12345;
    rc->Pick(x, y, &result);
    return result.Sprite;
}

}  // namespace

TEST_F(RenderFrameTest, HigherZWinsThenTheLaterOne) {
    Qz2dEntity* high = Covering("high", QZRECT{0, 0, 20, 20}, 5);
    Qz2dEntity* low = Covering("low", QZRECT{10, 10, 30, 30}, 1);
    rc_->AddObject(high);
    rc_->AddObject(low);
    // (15, 15) lies in both rectangles and goes to z 5; (25, 25) lies in the low one only. (20,
    // 20) is the right and bottom edge of the high one and inside the low one, so an exclusive
    // edge would give the low one. (31, 31) is one past the low one's edge.
    EXPECT_EQ(Picked2d(rc_, 15, 15), high->GetID());
    EXPECT_EQ(Picked2d(rc_, 25, 25), low->GetID());
    EXPECT_EQ(Picked2d(rc_, 20, 20), high->GetID()) << "edges included";
    EXPECT_EQ(Picked2d(rc_, 31, 31), 0u);
    // The entities were added as high, low. The pick sorts by rising z, so the entity with z 1 now
    // stands at index 0.
    EXPECT_EQ(rc_->GetSprite(0), low) << "picking leaves the list sorted";
    // Both now have z 5 and the list stands as low, high. The one added first wins, because the
    // earlier sort moved it to the end and equal values keep their places.
    low->SetZOrder(5);
    EXPECT_EQ(Picked2d(rc_, 15, 15), high->GetID()) << "equal z: the later one in the list";
}

TEST_F(RenderFrameTest, ForegroundBeatsBackgroundAndFlagsFilter) {
    // The background entity has the higher z, 9 against 0, so the foreground one can win at (5, 5)
    // only if the layer counts before z. The other two have z 20 and cover both points, so they
    // would win if their flags were ignored.
    Qz2dEntity* back = Covering("back", QZRECT{0, 0, 20, 20}, 9, QZ2D_VISIBLE | QZ2D_BACKGROUND);
    Qz2dEntity* front = Covering("front", QZRECT{0, 0, 20, 20}, 0);
    Qz2dEntity* hidden = Covering("hidden", QZRECT{0, 0, 40, 40}, 20, 0);
    Qz2dEntity* blind = Covering("blind", QZRECT{0, 0, 40, 40}, 20, QZ2D_VISIBLE | QZ2D_NOTPICKABLE);
    for (Qz2dEntity* e : {back, front, hidden, blind}) rc_->AddObject(e);
    EXPECT_EQ(Picked2d(rc_, 5, 5), front->GetID());
    EXPECT_EQ(Picked2d(rc_, 30, 30), 0u) << "invisible and unpickable entities are not hit";
    // Each option set decides which layers take part: neither gives no hit, one alone gives its
    // own entity even where the other covers it, and the default gives the foreground.
    struct Case {
        std::uint32_t options;
        QZ_ID expected;
    } cases[] = {{0, 0},
                 {QZRENDER_BACKGROUNDSPRITES, back->GetID()},
                 {QZRENDER_FOREGROUNDSPRITES, front->GetID()},
                 {QZRENDER_DEFAULTOPTIONS, front->GetID()}};
    for (const Case& c : cases) {
        rc_->SetCurrentRenderOptions(c.options);
        EXPECT_EQ(Picked2d(rc_, 5, 5), c.expected) << "options " << c.options;
    }
}

TEST_F(RenderFrameTest, PickWithoutResultLeavesTheListAlone) {
    Qz2dEntity* high = Covering("high", QZRECT{0, 0, 20, 20}, 5);
    Qz2dEntity* low = Covering("low", QZRECT{0, 0, 20, 20}, 1);
    rc_->AddObject(high);
    rc_->AddObject(low);
    // With no result record there is nowhere to report a 2D entity, so the list is not sorted and
    // high stays at index 0. The return value is for 3D objects only.
    EXPECT_EQ(rc_->Pick(5, 5, nullptr), nullptr) << "no 3D object under an empty scene";
    EXPECT_EQ(rc_->GetSprite(0), high);
    QzPOINT p{5, 5};
    QzPICKRESULT result{};
    // The same point as a QzPOINT, now with a record: the 2D pick runs and the list is sorted as
    // its side effect.
    rc_->Pick(p, &result);
    EXPECT_EQ(result.Sprite, high->GetID());
    EXPECT_EQ(rc_->GetSprite(0), low);
}

TEST_F(RenderFrameTest, SceneServicesReachTheContext) {
    Qz2dEntity* hit = Covering("hit", QZRECT{0, 0, 20, 20}, 0);
    rc_->AddObject(hit);
    // Starts at a value that is no expected answer, so the id must have been written by the
    // service.
    QZ_ID entity2d = 99;
    EXPECT_EQ(QzGetSceneServices().RenderContextPick(rc_, 3, 3, &entity2d), nullptr);
    EXPECT_EQ(entity2d, hit->GetID());
    EXPECT_EQ(QzGetSceneServices().RenderContextGetWidth(rc_), 64);
    EXPECT_EQ(QzGetSceneServices().RenderContextGetHeight(rc_), 48);
    EXPECT_EQ(QzGetSceneServices().RenderContextGetWindowHandle(rc_), engine_.Window());
    // The services take plain objects, so they have to check the class themselves: an object that
    // is no context gives width 0.
    QzObject* plain = CreateQzObject("plain");
    EXPECT_EQ(QzGetSceneServices().RenderContextGetWidth(plain), 0) << "not a context";
    EXPECT_EQ(QzGetSceneServices().RenderContextCount(), 1);
    EXPECT_EQ(QzGetSceneServices().GetRenderContext(0), rc_);
    EXPECT_EQ(QzGetSceneServices().RenderContextViewpoint(rc_), rc_->GetViewpoint());
    EXPECT_EQ(QzGetSceneServices().RenderContextBackgroundMaterial(rc_), rc_->GetBackgroundMaterial());
    EXPECT_EQ(QzGetSceneServices().RenderContextTargetTexture(rc_), nullptr);
    Qz3dEntity* entity = CreateQz3dEntity("member");
    QzGetSceneServices().RenderContextAddObject(rc_, entity);
    EXPECT_EQ(rc_->IsObjectAttached(entity), 1);
    QzGetSceneServices().RenderContextRemoveObject(rc_, entity);
    EXPECT_EQ(rc_->IsObjectAttached(entity), 0);
    // The world origin seen by the default viewpoint lands on the centre.
    WyVector origin(0.0f, 0.0f, 10.0f), screen;
    // The null entity means world coordinates. The point has x and y 0 and lies 10 units down the
    // view, so it falls on half of 64 and half of 48, that is 32 and 24.
    QzGetSceneServices().RenderContextTransform(rc_, &screen, &origin, nullptr);
    EXPECT_NEAR(screen.x, 32.0f, 0.5f);
    EXPECT_NEAR(screen.y, 24.0f, 0.5f);
}

// ---- screen dumps ----

namespace {

// What the stand-in for the device's buffer copy hands out.
struct FakeBuffer {
    WyImageDesc desc{};
    std::vector<std::uint8_t> bytes;
};
// Shared by Image, which fills it, and FakeCopyBuffer, which reads it; a test may also change the
// record between the two.
FakeBuffer gBuffer;
int gCopies = 0;

// Answers in two steps, as DumpTo uses it: a call without dest gives the record and the byte
// count, and a second call with dest copies the bytes. Nothing checks the size of dest, so the
// caller must allocate the count returned first. Other directions, or no record, give 0.
int FakeCopyBuffer(WyDevice*, QZRECT*, int, WyImageDesc* desc, void* dest, int direction) {
    if (direction != 1 || !desc) return 0;
    *desc = gBuffer.desc;
    ++gCopies;
    if (dest) std::memcpy(dest, gBuffer.bytes.data(), gBuffer.bytes.size());
    return static_cast<int>(gBuffer.bytes.size());
}

// The render engine of the suite copies no buffer: a stand-in does, for
// these tests only.
void UseFakeCopy() { const_cast<Wy3DFunctionTable&>(QzRenderFunctions()).WyDevice_CopyBuffer = &FakeCopyBuffer; }

void Image(int width, int height, int bits, std::uint32_t green, const std::vector<std::uint32_t>& pixels) {
    gBuffer.desc = WyImageDesc{};
    gBuffer.desc.Width = width;
    gBuffer.desc.Height = height;
    gBuffer.desc.BitsPerPixel = bits;
    // Rows are rounded up to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and get 12,
    // while 5 pixels take 15 and get 16.
    gBuffer.desc.BytesPerLine = ((width * bits / 8) + 3) & ~3;
    gBuffer.desc.GreenMask = green;
    gBuffer.bytes.assign(static_cast<std::size_t>(gBuffer.desc.BytesPerLine * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each pixel is stored low byte first, so 0x102030 in 24 bits becomes 30 20 10, which
            // is blue, green, red. A 16-bit image takes the lower two bytes only.
            std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            for (int b = 0; b < bits / 8; ++b)
                gBuffer.bytes[static_cast<std::size_t>(y * gBuffer.desc.BytesPerLine + x * bits / 8 + b)] =
                    static_cast<std::uint8_t>(p >> (8 * b));
        }
}

// Puts a little-endian number of 2, 3 or 4 bytes together, starting from its last byte. The cast
// to an unsigned byte keeps values from 0x80 up from being sign-extended into the higher bits.
std::uint32_t Word(const std::string& f, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(f[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

TEST_F(RenderFrameTest, DumpHeadersAndRowPadding) {
    UseFakeCopy();
    zelktest::TempDir dir;
    // Odd widths grow to the next even one: 3 becomes 4 and 5 becomes 6. The file row is then
    // padded to 4 bytes, so 6 pixels take 18 bytes and get 20, while the source row of width 5 has
    // only 16. The dump therefore cannot take the source's line length for the file.
    struct Case {
        int width;
        int fileWidth;
        int rowBytes;  // padded
    } cases[] = {{2, 2, 8}, {3, 4, 12}, {4, 4, 12}, {5, 6, 20}};
    for (const Case& c : cases) {
        const int height = 3;
        // The row number goes into the red byte and the column into the lowest one, so rows in the
        // wrong order show: row 2, column 4 is 0x122034.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels[static_cast<std::size_t>(y * c.width + x)] =
                    static_cast<std::uint32_t>(0x102030 + y * 0x10000 + x);
        Image(c.width, height, 24, 0xFF00, pixels);
        std::string path = (dir.Path() / ("dump" + std::to_string(c.width) + ".bmp")).string();
        ASSERT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZ_OK) << c.width;
        std::string f = zelktest::ReadFile(path);
        // A 14-byte file header and a 40-byte info header make the 54. For width 5 the file is 54
        // + 20 * 3 = 114 bytes.
        ASSERT_EQ(f.size(), static_cast<std::size_t>(54 + c.rowBytes * height)) << c.width;
        EXPECT_EQ(f.substr(0, 2), "BM");
        EXPECT_EQ(Word(f, 2, 4), 54u + static_cast<std::uint32_t>(c.rowBytes * height));
        EXPECT_EQ(Word(f, 6, 4), 0u);
        EXPECT_EQ(Word(f, 10, 4), 54u);
        EXPECT_EQ(Word(f, 14, 4), 40u);
        EXPECT_EQ(Word(f, 18, 4), static_cast<std::uint32_t>(c.fileWidth));
        // The height is stored as a positive number, which in a bitmap file means bottom-up rows;
        // the loop below relies on it.
        EXPECT_EQ(Word(f, 22, 4), static_cast<std::uint32_t>(height));
        EXPECT_EQ(Word(f, 26, 2), 1u);
        EXPECT_EQ(Word(f, 28, 2), 24u);
        for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(Word(f, at, 4), 0u) << at;
        // Bottom-up: the file's first row is the image's last.
        for (int r = 0; r < height; ++r) {
            const std::size_t row = 54 + static_cast<std::size_t>(r * c.rowBytes);
            const int y = height - 1 - r;
            EXPECT_EQ(Word(f, row, 3), pixels[static_cast<std::size_t>(y * c.width)]) << c.width << " row " << r;
            // Looks only at bytes past the widened row: 6 and 7 for width 2, 18 and 19 for width
            // 5. Widths 3 and 4 fill their 12 bytes, so the loop does not run for them.
            for (int pad = c.fileWidth * 3; pad < c.rowBytes; ++pad)
                EXPECT_EQ(f[row + static_cast<std::size_t>(pad)], 0) << "padding of width " << c.width;
        }
    }
}

TEST_F(RenderFrameTest, Dump565IsConvertedTo555) {
    UseFakeCopy();
    zelktest::TempDir dir;
    // Red, green, blue and the lowest green bit of 5-6-5.
    Image(4, 1, 16, 0x7E0, {0xF800, 0x07E0, 0x001F, 0x0020});
    std::string path = (dir.Path() / "565.bmp").string();
    ASSERT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZ_OK);
    std::string f = zelktest::ReadFile(path);
    ASSERT_EQ(f.size(), 54u + 12u);
    // Channels are in file order: 0 blue, 1 green, 2 red. f is captured by reference, so after the
    // second dump is read into it the same lambda looks at the new file.
    auto bgr = [&](int x, int channel) {
        return static_cast<std::uint8_t>(f[54 + static_cast<std::size_t>(x * 3 + channel)]);
    };
    // Five set bits shifted up by 3 give 0xF8, and repeating the upper bits gives 0xFF; the bound
    // accepts either way of widening.
    EXPECT_GE(bgr(0, 2), 0xF0);
    EXPECT_EQ(bgr(0, 1), 0);
    EXPECT_GE(bgr(1, 1), 0xF0);
    EXPECT_EQ(bgr(1, 2), 0);
    EXPECT_GE(bgr(2, 0), 0xF0);
    EXPECT_EQ(bgr(3, 1), 0) << "the lowest green bit of 5-6-5 has no 5-5-5 place";
    EXPECT_EQ(bgr(3, 2), 0);

    // The same words read as 5-5-5 keep their bits.
    Image(4, 1, 16, 0x3E0, {0x7C00, 0x03E0, 0x001F, 0x0020});
    // Only the green mask, 0x3E0 in place of 0x7E0, tells the dump which layout it has. The word
    // 0x0020 is the lowest of five green bits here and must survive, where it was dropped before.
    ASSERT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZ_OK);
    f = zelktest::ReadFile(path);
    EXPECT_GE(bgr(0, 2), 0xF0);
    EXPECT_GE(bgr(1, 1), 0xF0);
    EXPECT_GT(bgr(3, 1), 0);
}

TEST_F(RenderFrameTest, DumpOfADepthBufferWidensEachValue) {
    UseFakeCopy();
    zelktest::TempDir dir;
    Image(2, 1, 16, 0, {0x1234, 0xABCD});
    std::string path = (dir.Path() / "depth.bmp").string();
    ASSERT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_DEPTH), QZ_OK);
    std::string f = zelktest::ReadFile(path);
    // Two pixels of 3 bytes make 6, padded to 8.
    ASSERT_EQ(f.size(), 54u + 8u);
    // The 16-bit value fills the two lower bytes and the third is 0, so 0x1234 is stored as 34 12
    // 00. Treating it as a colour would spread its bits over the channels.
    EXPECT_EQ(Word(f, 54, 3), 0x1234u);
    EXPECT_EQ(Word(f, 57, 3), 0xABCDu);
}

TEST_F(RenderFrameTest, DumpFailures) {
    zelktest::TempDir dir;
    std::string path = (dir.Path() / "none.bmp").string();
    // Needs the render engine's own entry in the function table, so it has to come before
    // UseFakeCopy. The failure must also leave no empty file behind.
    EXPECT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZERR_INVALIDPARAMETER)
        << "the render engine copies no buffer";
    EXPECT_FALSE(std::filesystem::exists(path));
    UseFakeCopy();
    Image(2, 2, 24, 0xFF00, {1, 2, 3, 4});
    EXPECT_EQ(rc_->DumpTo(nullptr, nullptr, WYBUFFER_COLOR), QZERR_INVALIDPARAMETER);
    // The dumps above may have copied already, so the count starts again for the next call alone.
    gCopies = 0;
    std::string unwritable = (dir.Path() / "missing" / "folder" / "x.bmp").string();
    EXPECT_EQ(rc_->DumpTo(unwritable.c_str(), nullptr, WYBUFFER_COLOR), QZERR_INVALIDPARAMETER)
        << "a file that cannot be opened is a failure";
    // One call asks for the size and one fetches the bytes, both before the file is opened.
    EXPECT_EQ(gCopies, 2) << "the image was read";
    // An image of no pixels makes the copy return 0 bytes, which counts as a failure and not as an
    // empty file.
    Image(0, 0, 24, 0xFF00, {});
    EXPECT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZERR_INVALIDPARAMETER) << "nothing to copy";
    Image(2, 2, 24, 0xFF00, {1, 2, 3, 4});
    // Changed after Image has built the bytes: the copy still reports 16 of them, 2 rows of 8, but
    // with a line length of 0.
    gBuffer.desc.BytesPerLine = 0;
    EXPECT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZERR_INVALIDPARAMETER)
        << "bytes but no line length: the rows cannot be found";
}

TEST_F(RenderFrameTest, ADumpLetsGoOfTheBitmapsAndDevicesItMade) {
    UseFakeCopy();
    zelktest::TempDir dir;
    Image(2, 2, 24, 0xFF00, {1, 2, 3, 4});
    const std::string path = (dir.Path() / "x.bmp").string();
    // A first dump before the baseline keeps objects that are created once and then kept out of
    // the comparison.
    ASSERT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZ_OK);  // anything made once is made
    const DWORD held = GetGuiResources(nullptr, GR_GDIOBJECTS);
    // Repeated so that one object left over by each dump would raise the count by 3.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rc_->DumpTo(path.c_str(), nullptr, WYBUFFER_COLOR), QZ_OK);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), held);
}

// ---- the 3D side of a frame ----

namespace {
int gPreRender = 0;
int gPostRender = 0;
// Adds the number behind arg, so a count of 1 shows both that the callback ran and that it got its
// own argument.
void PreRender(WyDevice*, WyScene*, void* arg) { gPreRender += *static_cast<int*>(arg); }
void PostRender(WyDevice*, WyScene*, void* arg) { gPostRender += *static_cast<int*>(arg); }
}  // namespace

TEST_F(RenderFrameTest, CubesArePickedCountedAndTimed) {
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("white"));
    QzMesh* mesh = rendertest::Cube("cube mesh", 1.0f, material);
    Qz3dEntity* left = CreateQz3dEntity("left");
    Qz3dEntity* right = CreateQz3dEntity("right");
    left->SetCurrentMesh(mesh);
    right->SetCurrentMesh(mesh);
    // The cubes reach 1 unit from their centres, so they span x from -3 to -1 and from 1 to 3,
    // with a clear gap between them.
    left->SetPosition(-2.0f, 0.0f, 10.0f);
    right->SetPosition(2.0f, 0.0f, 10.0f);
    rc_->AddObject(left);
    rc_->AddObject(right);
    int one = 1;
    EXPECT_EQ(rc_->AddPreRenderCallBack(PreRender, &one), 1);
    EXPECT_EQ(rc_->AddPostRenderCallBack(PostRender, &one), 1);

    QzEnableProfiling(1);
    // Set to zero first, so any time found afterwards comes from the one frame below.
    QzGetCurrentStats()->RenderTime = 0.0f;
    ASSERT_EQ(rc_->Render(1), QZ_OK);
    EXPECT_GT(QzGetCurrentStats()->RenderTime, 0.0f) << "profiled frames add their time";
    EXPECT_EQ(gPreRender, 1);
    EXPECT_EQ(gPostRender, 1);
    WyStats stats{};
    rc_->GetStats(&stats);
    // Both entities share one mesh, and each of them counts as an object drawn.
    EXPECT_EQ(stats.ObjectsDrawn, 2);

    // Screen positions of the two centres, through the context: a point
    // in an entity's frame, and one in world coordinates through the
    // scene services the operations use.
    WyVector origin(0.0f, 0.0f, 0.0f), r(2.0f, 0.0f, 10.0f), ls, rs;
    // The origin in the left cube's frame is its centre. The right cube's centre is given in world
    // coordinates, so the two ways to a screen position are checked together by the picks below.
    rc_->Transform(&ls, &origin, left);
    QzGetSceneServices().RenderContextTransform(rc_, &rs, &r, nullptr);
    ASSERT_LT(ls.x, rs.x);
    QzPICKRESULT result{};
    EXPECT_EQ(rc_->Pick(static_cast<int>(ls.x), static_cast<int>(ls.y), &result), left);
    EXPECT_GT(result.Distance, 0.0f);
    // World coordinates would give about 9 here; -1 shows that the hit point was brought into the
    // entity's frame.
    EXPECT_NEAR(result.HitZ, -1.0f, 1e-3f) << "on the near side, in the cube's frame";
    EXPECT_NEAR(result.NormalZ, -1.0f, 1e-3f);
    EXPECT_EQ(rc_->Pick(static_cast<int>(rs.x), static_cast<int>(rs.y), nullptr), right);

    QzObjectArray picked;
    // The right cube is in the array beforehand, so a pick that did not look for duplicates would
    // end with 3 entries.
    picked.InsertRear(right);
    ASSERT_EQ(rc_->RectPick(QZRECT{0, 0, 64, 48}, &picked, 0), QZ_OK);
    EXPECT_EQ(picked.GetCount(), 2) << "each object once";
    EXPECT_EQ(picked.PositionFind(0), left) << "new objects go to the front";
    QzObjectArray inside;
    // Half the distance between the centres ends the rectangle in the gap: the left cube is wholly
    // inside and the right one wholly outside.
    const int half = static_cast<int>(rs.x - ls.x) / 2;
    ASSERT_EQ(rc_->RectPick(QZRECT{0, 0, static_cast<int>(ls.x) + half, 48}, &inside, 1), QZ_OK);
    EXPECT_EQ(inside.GetCount(), 1);
    EXPECT_EQ(inside.PositionFind(0), left);

    // The same function and argument as at registration name the entry to remove; the further
    // frame then leaves both counters at 1.
    rc_->RemovePreRenderCallBack(PreRender, &one);
    rc_->RemovePostRenderCallBack(PostRender, &one);
    rc_->Render(1);
    EXPECT_EQ(gPreRender, 1);
    EXPECT_EQ(gPostRender, 1);
    // Profiling is switched by a free function and not on the context, so the test turns it off
    // itself.
    QzEnableProfiling(0);
}
