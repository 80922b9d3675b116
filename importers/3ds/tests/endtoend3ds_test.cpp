// A written 3DS scene imported into a level and drawn headless through
// the OpenGL render engine (Mesa driver) from the imported camera: the
// textured mesh shows its texels, and the keyframer moves it as the
// projection says. The frames are kept beside the test programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Qz2/Qz3dObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTargetCamera.h"
#include "QzTestEngine.h"
#include "Reader3DS.h"
#include "pixafel/Pixafel.h"
#include "win/wingdi.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"
#include "zelktest/Writer3DS.h"

namespace {

using zelktest::Chunk3DS;
namespace w = zelktest::w3ds;

constexpr int kWidth = 160, kHeight = 120;  // the camera's 4:3
constexpr std::uint32_t kBackground = 0x000000u;
// The texels, top row first: red, green / blue, yellow.
constexpr std::uint32_t kTexels[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};

int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

HBITMAP Picture(int width, int height, const std::uint32_t* pixels) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (image && bits) std::memcpy(bits, pixels, static_cast<std::size_t>(width * height) * 4);
    return image;
}

// The scene, in the file's axes (Z up, the camera looking along +Y):
// "mover", a quad at x 1 to 3 carrying the texture, keyed from (0, 0, 0)
// at frame 0 to (0, 4, 0) at frame 10; "block", a red quad at x -3 to -1,
// standing still; a white light and a camera at (0, -10, 0).
std::string SceneFile() {
    auto quad = [](const char* name, float x0, const char* material, bool mapped) {
        const std::vector<w::Vec3> v = {{x0, 0, -1}, {x0 + 2, 0, -1}, {x0 + 2, 0, 1}, {x0, 0, 1}};
        Chunk3DS mesh = w::TriMesh({w::VertexList(v)});
        if (mapped) mesh.Add(w::Mappings({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
        mesh.Add(w::IdentityMatrix());
        mesh.Add(w::FaceList({{0, 1, 2}, {0, 2, 3}}, {w::FaceMaterial(material, {0, 1})}));
        return w::ObjectBlock(name, {mesh});
    };
    Chunk3DS editor =
        w::Editor({w::Material({w::MaterialName("checker"), w::DiffuseColour({w::RgbByte(255, 255, 255)}),
                                w::AmbientColour({w::RgbByte(255, 255, 255)}), w::TextureMap("MAPS\\CHECKER.BMP")}),
                   w::Material({w::MaterialName("paint"), w::DiffuseColour({w::RgbByte(255, 0, 0)}),
                                w::AmbientColour({w::RgbByte(255, 0, 0)})}),
                   quad("mover", 1, "checker", true), quad("block", -3, "paint", false),
                   w::ObjectBlock("sun", {w::Light({0, -10, 0}, {w::RgbFloat(1, 1, 1)})}),
                   w::ObjectBlock("eye", {w::Camera({0, -10, 0}, {0, 0, 0}, 48)})});
    Chunk3DS keyframer =
        w::Keyframer({w::Frames(0, 10),
                      w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("mover"),
                                     w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(10, {0, 4, 0})})}),
                      w::ObjectNode({w::ObjectNumber(1), w::NodeHeader("block")})});
    return w::Main({editor, keyframer}).Bytes();
}

// A red square lying flat on the file's ground around the origin, seen
// from 100 below by a camera aimed straight up at it.
std::string FromBelowFile() {
    const std::vector<w::Vec3> v = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
    // Both sides of the square face out.
    const std::vector<w::Face> faces = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    Chunk3DS square =
        w::ObjectBlock("square", {w::TriMesh({w::VertexList(v), w::IdentityMatrix(),
                                              w::FaceList(faces, {w::FaceMaterial("paint", {0, 1, 2, 3})})})});
    return w::Main({w::Editor({w::Material({w::MaterialName("paint"), w::DiffuseColour({w::RgbByte(255, 0, 0)}),
                                            w::AmbientColour({w::RgbByte(255, 0, 0)})}),
                               square, w::ObjectBlock("below", {w::Camera({0, 0, -100}, {0, 0, 0}, 50)})})})
        .Bytes();
}

class EndToEnd3DS : public ::testing::Test {
protected:
    static qztest::EngineOptions Options() {
        qztest::EngineOptions o;
        o.shown = true;
        o.width = kWidth;
        o.height = kHeight;
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(engine_.Started()) << "the OpenGL render engine could not be bound";
        RECT r{};
        GetClientRect(engine_.Window(), &r);
        QZRECT rect{r.left, r.top, r.right, r.bottom};
        rc_ = QzGetRenderManager()->CreateRenderContext(rect, engine_.Window(), const_cast<char*>("3ds"));
        ASSERT_NE(rc_, nullptr);
        rc_->GetBackgroundMaterial()->SetDiffuse(0.0f, 0.0f, 0.0f, 1.0f);
        rc_->SetAmbientLight(0xFFFFFFu);
    }
    std::vector<std::uint32_t> Frame(const char* keep) {
        EXPECT_EQ(rc_->Render(1), QZ_OK);
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        WinReadWindowPixels(engine_.Window(), &px, &w, &h);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        for (auto& p : px) p &= 0xFFFFFFu;
        if (HBITMAP image = Picture(w, h, px.data())) {
            WYSaveBitmap((zelktest::BinDir() / keep).string().c_str(), image);
            DeleteObject(image);
        }
        return px;
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& px, float x, float y) {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        if (ix < 0 || iy < 0 || ix >= kWidth || iy >= kHeight) return kBackground;
        return px[static_cast<std::size_t>(iy * kWidth + ix)];
    }
    // Where a point of the mover's own frame shows on the screen.
    WyVector Screen(Qz3dEntity* entity, WyVector local) {
        WyVector s;
        rc_->Transform(&s, &local, entity);
        return s;
    }

    // Imports the file into a new level drawn by the render context.
    void ImportIntoLevel(const std::string& file) {
        const std::string path = (dir_ / "scene.3ds").string();
        ASSERT_TRUE(zelktest::WriteFile(path, file));
        QzObjectArray objects;
        {
            Reader3DS reader(path.c_str());
            ASSERT_EQ(reader.Load(&objects, 0x03, nullptr), 0);
        }
        QzLevel* level = CreateQzLevel("level");
        ASSERT_NE(level, nullptr);
        for (int i = 0; i < objects.GetCount(); ++i) ASSERT_EQ(level->AddObject(objects.PositionFind(i)), QZ_OK);
        ASSERT_EQ(level->AddRenderContext(rc_, 0), QZ_OK);
    }

    qztest::Engine engine_{Options()};
    zelktest::TempDir dir_;
    QzRenderContext* rc_ = nullptr;
};

// The centre of the drawn pixels of the right half, where the mover
// stays (the block stays in the left half).
bool MoverCentre(const std::vector<std::uint32_t>& px, float* x, float* y) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int j = 0; j < kHeight; ++j)
        for (int i = kWidth / 2; i < kWidth; ++i) {
            if (px[static_cast<std::size_t>(j * kWidth + i)] == kBackground) continue;
            sx += i + 0.5;
            sy += j + 0.5;
            ++n;
        }
    if (!n) return false;
    *x = static_cast<float>(sx / n);
    *y = static_cast<float>(sy / n);
    return true;
}

TEST_F(EndToEnd3DS, ImportedSceneDrawsThroughItsCameraAndMovesWithItsKeys) {
    // The texture lies beside the 3DS file under another case than written.
    HBITMAP checker = Picture(2, 2, kTexels);
    ASSERT_NE(checker, nullptr);
    ASSERT_EQ(WYSaveBitmap((dir_ / "checker.bmp").string().c_str(), checker), 1);
    DeleteObject(checker);
    ASSERT_NO_FATAL_FAILURE(ImportIntoLevel(SceneFile()));
    auto* eye = static_cast<QzTargetCamera*>(QzGetObjectByNameAndClass("eye", QZCID_TARGETCAMERA));
    auto* mover = static_cast<Qz3dObject*>(QzGetObjectByNameAndClass("mover", QZCID_3DOBJECT));
    auto* block = static_cast<Qz3dObject*>(QzGetObjectByNameAndClass("block", QZCID_3DOBJECT));
    auto* keyed = static_cast<QzKeyedAnimation*>(QzGetObjectByNameAndClass("scene", QZCID_KEYEDANIMATION));
    ASSERT_TRUE(eye && mover && block && keyed);
    EXPECT_EQ(rc_->GetCameraCount(), 1);
    EXPECT_EQ(rc_->GetLightCount(), 1);
    rc_->AttachViewpointToCamera(eye);

    // Frame 0: the mover at the origin, its texels in their quarters.
    keyed->SetFrame(0);
    WyVector at;
    mover->GetPosition(&at);
    EXPECT_EQ(at, WyVector(0, 0, 0));
    std::vector<std::uint32_t> first = Frame("import3ds_frame0.bmp");
    // Quarter centres in the mover's frame (engine axes: x right, y up).
    const WyVector quarters[4] = {{1.5f, 0.5f, 0}, {2.5f, 0.5f, 0}, {1.5f, -0.5f, 0}, {2.5f, -0.5f, 0}};
    for (int q = 0; q < 4; ++q) {
        const WyVector s = Screen(mover, quarters[q]);
        const std::uint32_t p = At(first, s.x, s.y);
        SCOPED_TRACE(testing::Message() << "quarter " << q << " at " << s.x << "," << s.y << ": " << std::hex << p);
        for (int shift : {16, 8, 0}) {
            const bool lit = Channel(kTexels[q], shift) != 0;
            if (lit)
                EXPECT_GT(Channel(p, shift), 96);
            else
                EXPECT_LT(Channel(p, shift), 32);
        }
    }
    // The block, red, where the projection puts it.
    const WyVector b = Screen(block, {-2, 0, 0});
    EXPECT_GT(Channel(At(first, b.x, b.y), 16), 96);
    EXPECT_LT(Channel(At(first, b.x, b.y), 8), 32);
    float x0 = 0, y0 = 0;
    ASSERT_TRUE(MoverCentre(first, &x0, &y0));
    const WyVector expected0 = Screen(mover, {2, 0, 0});
    EXPECT_NEAR(x0, expected0.x, 1.0f);
    EXPECT_NEAR(y0, expected0.y, 1.0f);

    // Frame 10: four units further away (file Y is the engine's Z).
    keyed->SetFrame(10);
    mover->GetPosition(&at);
    EXPECT_NEAR(at.x, 0, 1e-5);
    EXPECT_NEAR(at.y, 0, 1e-5);
    EXPECT_NEAR(at.z, 4, 1e-5);
    std::vector<std::uint32_t> last = Frame("import3ds_frame10.bmp");
    float x1 = 0, y1 = 0;
    ASSERT_TRUE(MoverCentre(last, &x1, &y1));
    const WyVector expected1 = Screen(mover, {2, 0, 0});
    EXPECT_NEAR(x1, expected1.x, 1.0f);
    EXPECT_NEAR(y1, expected1.y, 1.0f);
    // Further away, the quad stands nearer the centre of the view and is smaller.
    EXPECT_LT(x1, x0 - 3);
    int before = 0, after = 0;
    for (int j = 0; j < kHeight; ++j)
        for (int i = kWidth / 2; i < kWidth; ++i) {
            before += At(first, static_cast<float>(i), static_cast<float>(j)) != kBackground;
            after += At(last, static_cast<float>(i), static_cast<float>(j)) != kBackground;
        }
    EXPECT_LT(after, before);
    // The block stands still.
    const WyVector b1 = Screen(block, {-2, 0, 0});
    EXPECT_EQ(b1, b);
    EXPECT_GT(Channel(At(last, b1.x, b1.y), 16), 96);
}

TEST_F(EndToEnd3DS, ACameraAimedStraightUpSeesWhatIsAboveIt) {
    ASSERT_NO_FATAL_FAILURE(ImportIntoLevel(FromBelowFile()));
    auto* below = static_cast<QzTargetCamera*>(QzGetObjectByNameAndClass("below", QZCID_TARGETCAMERA));
    ASSERT_NE(below, nullptr);
    rc_->AttachViewpointToCamera(below);
    const std::vector<std::uint32_t> px = Frame("import3ds_from_below.bmp");
    // The square fills the middle of the view.
    for (float x : {0.4f, 0.5f, 0.6f})
        for (float y : {0.4f, 0.5f, 0.6f}) {
            const std::uint32_t p = At(px, x * kWidth, y * kHeight);
            EXPECT_GT(Channel(p, 16), 96) << std::hex << p << " at " << x << "," << y;
            EXPECT_LT(Channel(p, 8), 32) << std::hex << p << " at " << x << "," << y;
        }
}

}  // namespace
