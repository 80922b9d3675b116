// Whole frames on a headless window through the OpenGL render engine and
// its Mesa driver: a composition saved and read back draws the same
// pixels, and a level with a camera, a light, a textured cube and a sprite
// text draws what each of them should show. The frames are kept beside the
// test programs for inspection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTexture.h"
#include "RenderTestSupport.h"
#include "pixafel/Pixafel.h"
#include "win/wingdi.h"
#include "zelktest/TestSupport.h"

namespace {

constexpr int kSize = 64;

int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

void Keep(const std::vector<std::uint32_t>& px, int w, int h, const char* file) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(image && bits);
    std::memcpy(bits, px.data(), px.size() * 4);
    EXPECT_EQ(1, WYSaveBitmap((zelktest::FramesDir() / file).string().c_str(), image));
    DeleteObject(image);
}

// A lit cube at distance 5 carrying a red texture under a grey material,
// and a white directional light shining along the view.
struct LitCube {
    QzTexture* texture = nullptr;
    QzMaterial* material = nullptr;
    QzMesh* mesh = nullptr;
    Qz3dEntity* entity = nullptr;
    QzLight* light = nullptr;

    LitCube() {
        texture = rendertest::SolidTexture("red texture", 0xFFFF0000u);
        material = CreateQzMaterial(const_cast<char*>("grey material"));
        material->SetDiffuse(0.5f, 0.5f, 0.5f, 1.0f);
        material->SetAmbient(0.0f, 0.0f, 0.0f);
        material->SetTexture(texture);
        mesh = rendertest::Cube("cube mesh", 1.0f, material);
        entity = CreateQz3dEntity("cube");
        entity->SetCurrentMesh(mesh);
        entity->SetPosition(0.0f, 0.0f, 5.0f);
        light = CreateQzLight("sun");
        light->SetType(WYLIGHT_DIRECTIONAL);
        light->SetColor(0x00FFFFFFul);
    }
};

class RenderEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        rc_ = engine_.Context("frame");
        ASSERT_NE(rc_, nullptr);
        rc_->GetBackgroundMaterial()->SetDiffuse(0.0f, 0.0f, 1.0f, 1.0f);
        rc_->SetAmbientLight(0x00000000u);
    }
    std::vector<std::uint32_t> Frame() {
        EXPECT_EQ(rc_->Render(1), QZ_OK);
        int w = 0, h = 0;
        std::vector<std::uint32_t> px = rendertest::Pixels(engine_.Window(), &w, &h);
        EXPECT_EQ(w, kSize);
        EXPECT_EQ(h, kSize);
        return px;
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) {
        return px[static_cast<std::size_t>(y * kSize + x)];
    }
    rendertest::Engine engine_{kSize, kSize};
    QzRenderContext* rc_ = nullptr;
};

}  // namespace

TEST_F(RenderEndToEnd, CompositionSavedAndReadBackDrawsTheSamePixels) {
    LitCube scene;
    rc_->AddObject(scene.entity);
    rc_->AddObject(scene.light);
    std::vector<std::uint32_t> before = Frame();
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kSize * kSize));
    const std::uint32_t centre = At(before, kSize / 2, kSize / 2);
    EXPECT_NEAR(Channel(centre, 16), 128, 4) << std::hex << centre;
    EXPECT_LE(Channel(centre, 8), 2) << std::hex << centre;
    EXPECT_LE(Channel(centre, 0), 2) << std::hex << centre;
    EXPECT_EQ(At(before, 0, 0), 0x0000FFu);

    zelktest::TempDir dir;
    const std::string path = (dir.Path() / "lit cube.nmo").string();
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    file->SaveObject(scene.entity, 0xFFFFFFFFu);
    file->SaveObject(scene.light, 0xFFFFFFFFu);
    ASSERT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);

    // Everything of the composition goes; the context stays, empty.
    QzClearAll();
    EXPECT_EQ(rc_->Get3dEntityCount(), 0);
    EXPECT_EQ(QzGetObjectByName("cube"), nullptr);
    std::vector<std::uint32_t> empty = Frame();
    EXPECT_EQ(At(empty, kSize / 2, kSize / 2), 0x0000FFu);

    QzObjectArray loaded;
    QzFile* reader = CreateQzFile();
    ASSERT_EQ(reader->Load(path.c_str(), &loaded, 0), QZ_OK);
    DeleteQzFile(reader);
    int entities = 0;
    for (int i = 0; i < loaded.GetCount(); ++i) {
        QzObject* o = loaded.Seek(i);
        if (o && QzIsChildClassOf(o->GetClassID(), QZCID_3DENTITY)) {
            rc_->AddObject(o);
            ++entities;
        }
    }
    EXPECT_EQ(entities, 2);
    std::vector<std::uint32_t> after = Frame();
    int differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
    EXPECT_EQ(differing, 0) << "centre after reading: " << std::hex << At(after, kSize / 2, kSize / 2);
    Keep(after, kSize, kSize, "render_lit_cube_reloaded.bmp");
}

TEST_F(RenderEndToEnd, LevelWithCameraLightCubeAndSpriteText) {
    LitCube cube;
    QzCamera* camera = CreateQzCamera("eye");
    ASSERT_NE(camera, nullptr);
    camera->SetAspectRatio(1, 1);  // the square window shows the whole view
    // The camera steps back and the cube goes further: the cube shows at
    // the centre only when the viewpoint takes the camera's place.
    camera->SetPosition(0.0f, 0.0f, -3.0f);
    cube.entity->SetPosition(0.0f, 0.0f, 12.0f);

    QzSpriteText* label = CreateQzSpriteText("label");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->Create(32, 16, 32, 0), 0);
    label->SetTransparent(0);
    label->SetBackgroundColor(0x0000FF00ul);  // green, as the window system counts
    label->SetTextColor(0xFFFFFFFFul);
    label->SetPosition(0, 0);
    label->SetSize(32, 16);
    label->SetText(const_cast<char*>("Hi"));

    QzLevel* level = CreateQzLevel("level");
    ASSERT_NE(level, nullptr);
    for (QzObject* o : {static_cast<QzObject*>(camera), static_cast<QzObject*>(cube.light),
                        static_cast<QzObject*>(cube.entity), static_cast<QzObject*>(label)})
        ASSERT_EQ(level->AddObject(o), QZ_OK);
    ASSERT_EQ(level->AddRenderContext(rc_, 0), QZ_OK);
    EXPECT_EQ(rc_->Get3dEntityCount(), 3);
    EXPECT_EQ(rc_->GetCameraCount(), 1);
    EXPECT_EQ(rc_->GetLightCount(), 1);
    EXPECT_EQ(rc_->GetSpriteCount(), 1);
    rc_->AttachViewpointToCamera(camera);

    // The first frame asks for the text to be drawn again.
    label->SetText(const_cast<char*>("Hi!"));
    std::vector<std::uint32_t> px = Frame();
    Keep(px, kSize, kSize, "render_level_frame.bmp");
    EXPECT_EQ(label->IsUpToDate(), 1);
    EXPECT_EQ(camera->AreSettingsUpToDate(), 1);

    // The lit, textured cube at the centre, the background around it.
    const std::uint32_t centre = At(px, kSize / 2, kSize / 2);
    EXPECT_GT(Channel(centre, 16), 100) << std::hex << centre;
    EXPECT_LE(Channel(centre, 8), 2) << std::hex << centre;
    EXPECT_LE(Channel(centre, 0), 2) << std::hex << centre;
    for (auto [x, y] : {std::pair{kSize - 1, kSize - 1}, std::pair{0, kSize - 1}, std::pair{kSize - 1, 0},
                        std::pair{kSize / 2, kSize / 2 + 14}, std::pair{kSize / 2 + 14, kSize / 2}})
        EXPECT_EQ(At(px, x, y), 0x0000FFu) << x << "," << y;

    // The sprite text covers the top-left corner after the 3D scene.
    QZRECT extents{};
    label->GetExtents(&extents);
    EXPECT_EQ(extents.left, 0);
    EXPECT_EQ(extents.top, 0);
    EXPECT_EQ(extents.right, 32);
    EXPECT_EQ(extents.bottom, 16);
    int background = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) background += At(px, x, y) == 0x0000FFu;
    EXPECT_EQ(background, 0) << "the sprite text is drawn over the whole of its rectangle";
    // Its image reaches the frame: a green background with the white text
    // on it, edges smoothed into the green.
    int green = 0, white = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t p = At(px, x, y) & 0xFFFFFFu;
            if (p == 0x00FF00u) {
                ++green;
            } else if (p == 0xFFFFFFu) {
                ++white;
            } else {
                EXPECT_EQ(Channel(p, 8), 0xFF) << x << "," << y << " " << std::hex << p;
                EXPECT_EQ(Channel(p, 16), Channel(p, 0)) << x << "," << y << " " << std::hex << p;
            }
        }
    }
    EXPECT_GT(green, 32 * 16 / 2) << "mostly background";
    EXPECT_GT(white, 8) << "the text's strokes";
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(At(px, x, 0) & 0xFFFFFFu, 0x00FF00u) << x;
        EXPECT_EQ(At(px, x, 15) & 0xFFFFFFu, 0x00FF00u) << x;
    }
    EXPECT_EQ(At(px, 0, 8) & 0xFFFFFFu, 0x00FF00u);

    // The sprite text is picked over what lies behind it, the cube alone
    // at the centre.
    QzPICKRESULT result{};
    rc_->Pick(4, 4, &result);
    EXPECT_EQ(result.Sprite, label->GetID());
    EXPECT_EQ(rc_->Pick(kSize / 2, kSize / 2, &result), cube.entity);
    EXPECT_EQ(result.Sprite, 0u);
    EXPECT_GT(result.Distance, 0.0f);
}

// A camera wider than the window letterboxes the viewport; sprites are
// placed on the whole window and only those asking for it are clipped to
// the viewport.
TEST_F(RenderEndToEnd, SpritesBesideALetterboxedViewport) {
    QzCamera* camera = CreateQzCamera("wide");
    ASSERT_NE(camera, nullptr);
    camera->SetAspectRatio(2, 1);
    rc_->AddObject(camera);
    rc_->AttachViewpointToCamera(camera);
    ASSERT_NE(rc_->GetCurrentRenderOptions() & QZRENDER_KEEPCAMERAASPECT, 0u);
    auto sprite = [&](const char* name, std::uint32_t colour, int x) {
        QzSprite* s = CreateQzSprite(name);
        EXPECT_EQ(s->Create(16, 8, 32, 0), 1);
        for (int y = 0; y < 8; ++y)
            for (int i = 0; i < 16; ++i) s->SetPixel(i, y, 0xFF000000ul | colour, 0);
        s->SetRect(x, 0, x + 16, 8);
        rc_->AddObject(s);
        return s;
    };
    QzSprite* free = sprite("free", 0xFF0000u, 0);
    QzSprite* clipped = sprite("clipped", 0x00FF00u, 40);
    clipped->EnableClipToCamera(1);
    std::vector<std::uint32_t> px = Frame();
    QZRECT clip{};
    rc_->GetClipRect(&clip);
    EXPECT_EQ(clip.top, 16);
    EXPECT_EQ(clip.bottom, 48);
    QZRECT ext{};
    free->GetExtents(&ext);
    EXPECT_EQ(ext.bottom, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(At(px, x, y) & 0xFFFFFFu, 0xFF0000u) << x << "," << y;
    clipped->GetExtents(&ext);
    EXPECT_EQ(ext.right, 0) << "wholly above the viewport";
    for (int y = 0; y < 8; ++y)
        for (int x = 40; x < 56; ++x) EXPECT_EQ(At(px, x, y) & 0xFFFFFFu, 0x0000FFu) << x << "," << y;

    // Moved down into the viewport, the clipped sprite shows its lower rows.
    clipped->SetRect(40, 12, 56, 20);
    px = Frame();
    clipped->GetExtents(&ext);
    EXPECT_EQ(ext.top, 16);
    EXPECT_EQ(At(px, 48, 15) & 0xFFFFFFu, 0x0000FFu);
    for (int y = 16; y < 20; ++y) EXPECT_EQ(At(px, 48, y) & 0xFFFFFFu, 0x00FF00u) << y;
}
