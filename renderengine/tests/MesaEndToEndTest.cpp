// The built plug-in drawing through the Mesa driver on a headless window: a
// lit, textured cube shows its expected colour at the centre and the
// background at the corners. The image is kept beside the test programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "MesaEngine.h"
#include "pixafel/Pixafel.h"
#include "zelktest/BoxGeometry.h"
#include "zelktest/TestSupport.h"

namespace {

constexpr int kSize = 64;

// A scene of one background colour drawn by a device on the engine's window,
// and a material named `material` to draw its meshes with.
struct DeviceScene {
    WyDevice* device = nullptr;
    WyObject* scene = nullptr;
    WyObject* material = nullptr;
};
DeviceScene NewDeviceScene(wytest::MesaEngine& e, const char* scene, WyColor background, const char* material) {
    DeviceScene d;
    d.device = reinterpret_cast<WyDevice*>(e.Create(WYCLASS_DEVICE, "window device"));
    if (e.WyDevice_CreateDevice(d.device, 0, e.window, kSize, kSize) != 1) return DeviceScene{};
    d.scene = e.Create(WYCLASS_SCENE, scene);
    WyMaterialDesc md{};
    e.WyMaterial_GetMaterialDesc(e.WyScene_GetBackgroundMaterial(d.scene), &md);
    md.Diffuse = background;
    e.WyMaterial_SetMaterialDesc(e.WyScene_GetBackgroundMaterial(d.scene), &md);
    d.material = e.Create(WYCLASS_MATERIAL, material);
    return d;
}

// A cube of half size h centred at (0, 0, z): 24 vertices, 12 faces, one
// material, texture coordinates over each side.
WyObject* Cube(wytest::MesaEngine& e, float h, WyMaterial* material) {
    WyVertex* v = nullptr;
    WyFace* f = nullptr;
    WyObject* mesh = e.Mesh(zelktest::kBoxVertices, zelktest::kBoxFaces, &v, &f);
    zelktest::BuildBox(
        h, h, h, 0.0f,
        [&](int i, const zelktest::BoxCorner& c) {
            v[i].Position = c.position;
            v[i].SetNormal(c.normal);
            v[i].U = c.u, v[i].V = c.v;
        },
        [&](int i, int a, int b, int c, const WyVector& n) {
            WyFace& face = f[i];
            face.V[0] = static_cast<uint16_t>(a);
            face.V[1] = static_cast<uint16_t>(b);
            face.V[2] = static_cast<uint16_t>(c);
            face.Normal = n;
            face.Material = material;
        });
    return mesh;
}

TEST(Wy3DMesa, LitTexturedCubeOnAHeadlessWindow) {
    wytest::MesaEngine e(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", kSize, kSize);
    ASSERT_TRUE(e.ready) << dlerror();
    auto* device = reinterpret_cast<WyDevice*>(e.Create(WYCLASS_DEVICE, "window device"));
    ASSERT_EQ(1, e.WyDevice_CreateDevice(device, 0, e.window, kSize, kSize));
    WyObject* scene = e.Create(WYCLASS_SCENE, "cube scene");
    WySceneDesc sd{};
    e.WyScene_GetSceneDesc(scene, &sd);
    sd.Ambient = 0;
    e.WyScene_SetSceneDesc(scene, &sd);
    WyMaterialDesc md{};
    WyObject* background = e.WyScene_GetBackgroundMaterial(scene);
    e.WyMaterial_GetMaterialDesc(background, &md);
    md.Diffuse = WyColor(0, 0, 1, 1);
    e.WyMaterial_SetMaterialDesc(background, &md);

    // A red texture under a half-grey lit material.
    WyObject* texture = e.Create(WYCLASS_TEXTURE, "red");
    ASSERT_EQ(1, e.WyTexture_Create(texture, 2, 2, 32, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) e.WyTexture_SetPixel(texture, x, y, 0xFFFF0000u, 0);
    WyObject* material = e.Create(WYCLASS_MATERIAL, "cube material");
    e.WyMaterial_GetMaterialDesc(material, &md);
    md.Diffuse = WyColor(0.5f, 0.5f, 0.5f, 1);
    md.Emissive = WyColor(0, 0, 0, 1);
    md.Texture = reinterpret_cast<WyTexture*>(texture);
    e.WyMaterial_SetMaterialDesc(material, &md);

    e.Place(scene, Cube(e, 1.0f, reinterpret_cast<WyMaterial*>(material)), "cube", 5);

    // A white light shining away from the camera onto the cube's near side.
    e.DirectionalLight(scene, "sun");

    ASSERT_EQ(1, e.WyDevice_Render(device, scene));
    WyStats stats{};
    e.WyDevice_GetStats(device, &stats);
    EXPECT_EQ(12, stats.FacesDrawn);
    EXPECT_EQ(1, stats.ObjectsDrawn);

    std::vector<uint32_t> px;
    int w2 = 0, h2 = 0;
    ASSERT_TRUE(WinReadWindowPixels(e.window, &px, &w2, &h2));
    ASSERT_EQ(kSize, w2);
    ASSERT_EQ(kSize, h2);

    // Kept for inspection.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kSize;
    bi.bmiHeader.biHeight = -kSize;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(image && bits);
    std::memcpy(bits, px.data(), px.size() * 4);
    EXPECT_EQ(1, WYSaveBitmap((zelktest::FramesDir() / "wy3d_mesa_cube.bmp").c_str(), image));
    DeleteObject(image);

    auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    const uint32_t centre = px[(kSize / 2) * kSize + kSize / 2];
    EXPECT_NEAR(128, channel(centre, 16), 3) << std::hex << centre;
    EXPECT_NEAR(0, channel(centre, 8), 2) << std::hex << centre;
    EXPECT_NEAR(0, channel(centre, 0), 2) << std::hex << centre;
    for (uint32_t corner : {px[0], px[kSize - 1], px[(kSize - 1) * kSize], px[kSize * kSize - 1]}) {
        EXPECT_EQ(0, channel(corner, 16)) << std::hex << corner;
        EXPECT_EQ(0, channel(corner, 8)) << std::hex << corner;
        EXPECT_EQ(255, channel(corner, 0)) << std::hex << corner;
    }
}

// The render type "Wireframe" (shade limit 0) draws the cube's near side as
// its edges and one diagonal: of four points around the centre, those off
// the drawn diagonal keep the background. Solid ("Gouraud", 2) fills them
// all.
TEST(Wy3DMesa, TheWireframeRenderTypeLeavesTheFacesOpen) {
    wytest::MesaEngine e(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", kSize, kSize);
    ASSERT_TRUE(e.ready) << dlerror();
    const auto [device, scene, material] = NewDeviceScene(e, "cube scene", WyColor(0, 0, 1, 1), "solid material");
    ASSERT_NE(device, nullptr);
    WyMaterialDesc md{};
    e.WyMaterial_GetMaterialDesc(material, &md);
    md.Diffuse = WyColor(1, 1, 1, 1);
    md.FillMode = 3;
    e.WyMaterial_SetMaterialDesc(material, &md);
    e.Place(scene, Cube(e, 1.0f, reinterpret_cast<WyMaterial*>(material)), "cube", 5);
    e.DirectionalLight(scene, "sun");

    auto isBackground = [](uint32_t p) { return (p & 0xFFFFFFu) == 0x0000FFu; };
    struct Case {
        const char* name;
        int shadeLimit;
        bool wireframe;
    } cases[] = {{"wireframe", 0, true}, {"solid", 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WyDeviceDesc dd{};
        ASSERT_EQ(1, e.WyDevice_GetDeviceDesc(device, &dd));
        dd.ShadeLimit = k.shadeLimit;
        ASSERT_EQ(1, e.WyDevice_SetDeviceDesc(device, &dd));
        ASSERT_EQ(1, e.WyDevice_Render(device, scene));
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(WinReadWindowPixels(e.window, &px, &w, &h));
        ASSERT_EQ(kSize * kSize, w * h);
        const int c = kSize / 2, d = 6;
        int open = 0;
        for (auto [dx, dy] : {std::pair{d, d}, std::pair{-d, -d}, std::pair{d, -d}, std::pair{-d, d}})
            open += isBackground(px[static_cast<size_t>((c + dy) * kSize + c + dx)]) ? 1 : 0;
        if (k.wireframe) {
            EXPECT_GE(open, 2);
        } else {
            EXPECT_EQ(open, 0);
        }
        // The cube is there either way: some of its pixels are drawn.
        int drawn = 0;
        for (uint32_t p : px) drawn += isBackground(p) ? 0 : 1;
        EXPECT_GT(drawn, kSize / 2);
        if (k.wireframe) {
            EXPECT_LT(drawn, kSize * kSize / 8);
        }
    }
}

// The vertices go to the driver as arrays: each triangle of a prelit mesh
// shows its last corner's colour (flat shading) to the bit, the bytes of
// the 0xAARRGGBB words taken in their order.
TEST(Wy3DMesa, PrelitColoursReachThePixelsToTheBit) {
    wytest::MesaEngine e(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", kSize, kSize);
    ASSERT_TRUE(e.ready) << dlerror();
    const auto [device, scene, material] = NewDeviceScene(e, "prelit scene", WyColor(0, 0, 0, 1), "flat material");
    ASSERT_NE(device, nullptr);
    WyMaterialDesc md{};
    e.WyMaterial_GetMaterialDesc(material, &md);
    md.ShadeMode = 1;
    e.WyMaterial_SetMaterialDesc(material, &md);

    // Two quads side by side at z = 0, each two triangles over four corners
    // whose colours differ; the last corner of every triangle carries the
    // quad's colour.
    constexpr uint32_t kLeft = 0xFF20A040u, kRight = 0xFFC01080u, kOther = 0xFF0000FFu;
    WyVertex* v = nullptr;
    WyFace* f = nullptr;
    WyObject* mesh = e.Mesh(8, 4, &v, &f);
    const float x0[2] = {-1.0f, 0.05f};
    for (int q = 0; q < 2; ++q) {
        const float a = x0[q], b = a + 0.95f;
        const WyVector corners[4] = {{a, 1, 0}, {b, 1, 0}, {b, -1, 0}, {a, -1, 0}};
        for (int i = 0; i < 4; ++i) {
            v[q * 4 + i].Position = corners[i];
            v[q * 4 + i].Color() = i == 2 ? (q == 0 ? kLeft : kRight) : kOther;
        }
        const uint16_t base = static_cast<uint16_t>(q * 4);
        const uint16_t tri[2][3] = {{base, uint16_t(base + 1), uint16_t(base + 2)},
                                    {uint16_t(base + 3), base, uint16_t(base + 2)}};
        for (int t = 0; t < 2; ++t) {
            WyFace& face = f[q * 2 + t];
            for (int i = 0; i < 3; ++i) face.V[i] = tri[t][i];
            face.Normal = WyVector(0, 0, -1);
            face.Material = reinterpret_cast<WyMaterial*>(material);
        }
    }
    WyMeshDesc desc{};
    e.WyMesh_GetMeshDesc(mesh, &desc);
    desc.Flags |= WYMESH_PRELIT;
    e.WyMesh_SetMeshDesc(mesh, &desc);
    e.Place(scene, mesh, "quads", 3);

    ASSERT_EQ(1, e.WyDevice_Render(device, scene));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(e.window, &px, &w, &h));
    ASSERT_EQ(kSize * kSize, w * h);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * kSize + x)] & 0xFFFFFFu; };
    const int y = kSize / 2;
    EXPECT_EQ(kLeft & 0xFFFFFFu, at(kSize / 2 - 6, y)) << std::hex << at(kSize / 2 - 6, y);
    EXPECT_EQ(kRight & 0xFFFFFFu, at(kSize / 2 + 6, y)) << std::hex << at(kSize / 2 + 6, y);
}

// A new device showing a lit cube in a scene of that name, drawn once;
// none when a step fails.
WyDevice* DrawLitCube(wytest::MesaEngine& e, const char* sceneName) {
    const auto [device, scene, material] = NewDeviceScene(e, sceneName, WyColor(0.1f, 0.2f, 0.3f, 1), "cube");
    if (!device) return nullptr;
    e.Place(scene, Cube(e, 0.8f, reinterpret_cast<WyMaterial*>(material)), "cube", 3);
    e.DirectionalLight(scene, "sun");
    return e.WyDevice_Render(device, scene) == 1 ? device : nullptr;
}

// Pixels read from the buffers and written back are the same to the bit:
// every depth value the 24-bit buffer holds, colours of every byte, a
// rectangle inside the window with its rows from the bottom up, and the
// drawn picture put back as it was read.
TEST(Wy3DMesa, PixelsTransferredComeBackToTheBit) {
    wytest::MesaEngine e(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", kSize, kSize);
    ASSERT_TRUE(e.ready) << dlerror();
    ASSERT_NE(e.WyDevice_TransferPixels, nullptr);
    WyDevice* device = DrawLitCube(e, "transfer scene");
    ASSERT_NE(device, nullptr);

    constexpr size_t kArea = static_cast<size_t>(kSize) * kSize;
    const QZRECT whole{0, 0, kSize, kSize};
    std::vector<uint32_t> drawnColours(kArea), drawnDepths(kArea);
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, drawnColours.data(), drawnDepths.data(), 0));
    EXPECT_NE(drawnDepths[kArea / 2 + kSize / 2], drawnDepths[0]) << "the cube is nearer than the background";

    // The buffer's 24 bits as read: the value over the 32 bits. Every value
    // of the lowest and the highest 2^20 (where the written floats lie
    // closest together), every 257th between.
    auto scaled = [](uint32_t z) { return (z << 8) | (z >> 16); };
    constexpr uint32_t kEnds = 1u << 20, kTop = 1u << 24, kStride = 257;
    auto value = [&](uint32_t n) {
        if (n < kEnds) return n;
        if (n < 2 * kEnds) return kTop - 2 * kEnds + n;
        return std::min(kEnds + (n - 2 * kEnds) * kStride, kTop - 1);
    };
    const uint32_t count = 2 * kEnds + (kTop - 2 * kEnds) / kStride;
    std::vector<uint32_t> colours(kArea), depths(kArea), back(kArea), backDepths(kArea);
    int wrong = 0;
    for (uint32_t first = 0; first < count; first += static_cast<uint32_t>(kArea)) {
        for (size_t i = 0; i < kArea; ++i) {
            const uint32_t n = first + static_cast<uint32_t>(i);
            depths[i] = scaled(value(n));
            colours[i] = n * 2654435761u;
        }
        ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, colours.data(), depths.data(), 1));
        ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, back.data(), backDepths.data(), 0));
        for (size_t i = 0; i < kArea; ++i) wrong += (back[i] != colours[i]) + (backDepths[i] != depths[i]);
    }
    EXPECT_EQ(wrong, 0);

    // A rectangle inside the window: its first row is the lowest.
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, drawnColours.data(), drawnDepths.data(), 1));
    const QZRECT inside{8, 16, 40, 20};
    std::vector<uint32_t> part(32 * 4), partDepths(32 * 4);
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &inside, part.data(), partDepths.data(), 0));
    const size_t lowest = static_cast<size_t>(kSize - inside.bottom) * kSize + inside.left;
    EXPECT_EQ(part[0], drawnColours[lowest]);
    EXPECT_EQ(partDepths[31], drawnDepths[lowest + 31]);
    // Outside the window nothing moves.
    const QZRECT beyond{0, 0, kSize + 1, kSize};
    EXPECT_EQ(0, e.WyDevice_TransferPixels(device, &beyond, part.data(), nullptr, 0));
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, back.data(), backDepths.data(), 0));
    EXPECT_EQ(back, drawnColours);
    EXPECT_EQ(backDepths, drawnDepths);
}

// Pixels put over the drawn picture replace its pixels where their depth is
// not greater and their colour not empty, as faces drawn with the depth test
// "less or equal" would.
TEST(Wy3DMesa, PixelsPutOverTheBuffersPassTheDepthTest) {
    wytest::MesaEngine e(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", kSize, kSize);
    ASSERT_TRUE(e.ready) << dlerror();
    WyDevice* device = DrawLitCube(e, "over scene");
    ASSERT_NE(device, nullptr);

    constexpr size_t kArea = static_cast<size_t>(kSize) * kSize;
    const QZRECT whole{0, 0, kSize, kSize};
    std::vector<uint32_t> colours(kArea), depths(kArea);
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, colours.data(), depths.data(), 0));
    // Every third pixel empty (no alpha, the farthest depth); the others in
    // front of the drawn depth, level with it or behind it in turn.
    std::vector<uint32_t> over(kArea), overDepths(kArea), expected = colours, expectedDepths = depths;
    for (size_t i = 0; i < kArea; ++i) {
        const uint32_t z = depths[i] >> 8;
        const uint32_t step[3] = {z > 0 ? z - 1 : 0, z, z < 0xFFFFFF ? z + 1 : z};
        const uint32_t mine = step[(i / 3) % 3];
        const bool empty = i % 3 == 0;
        overDepths[i] = empty ? 0xFFFFFFFFu : (mine << 8) | (mine >> 16);
        over[i] = empty ? 0x00FFFFFFu : 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        if (over[i] >> 24 && overDepths[i] <= depths[i]) {
            expected[i] = over[i];
            expectedDepths[i] = overDepths[i];
        }
    }
    constexpr int kPutOver = 2;
    const QZRECT inside{4, 8, kSize - 4, kSize - 2};
    const size_t rowLength = static_cast<size_t>(inside.right - inside.left);
    auto part = [&](const std::vector<uint32_t>& from) {
        std::vector<uint32_t> p;
        for (int row = kSize - inside.bottom; row < kSize - inside.top; ++row)
            p.insert(p.end(), from.begin() + row * kSize + inside.left, from.begin() + row * kSize + inside.right);
        return p;
    };
    std::vector<uint32_t> overPart = part(over), overPartDepths = part(overDepths);
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &inside, overPart.data(), overPartDepths.data(), kPutOver));
    std::vector<uint32_t> back(kArea), backDepths(kArea);
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, back.data(), backDepths.data(), 0));
    int wrong = 0, replaced = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = static_cast<size_t>(y) * kSize + static_cast<size_t>(x);
            const bool in =
                x >= inside.left && x < inside.right && y >= kSize - inside.bottom && y < kSize - inside.top;
            const uint32_t c = in ? expected[i] : colours[i], z = in ? expectedDepths[i] : depths[i];
            wrong += (back[i] != c) + (backDepths[i] != z);
            replaced += in && back[i] != colours[i];
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(replaced, static_cast<int>(rowLength));
}

// Put-overs one after another, more of them than the stencil has values:
// each replaces only pixels that pass its own depth test, never those an
// earlier one replaced. One puts pixels in front of the whole picture
// (every third one empty); each later one covers the same pixels just
// behind them, so nothing may change.
TEST(Wy3DMesa, PixelsPutOverAgainReplaceOnlyWhatPassesTheirOwnTest) {
    wytest::MesaEngine e(zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so", kSize, kSize);
    ASSERT_TRUE(e.ready) << dlerror();
    WyDevice* device = DrawLitCube(e, "put over again");
    ASSERT_NE(device, nullptr);

    constexpr size_t kArea = static_cast<size_t>(kSize) * kSize;
    const QZRECT whole{0, 0, kSize, kSize};
    std::vector<uint32_t> colours(kArea), depths(kArea);
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, colours.data(), depths.data(), 0));
    constexpr uint32_t kEmptyColour = 0, kFarthest = 0xFFFFFFFFu, kNearest = 0, kJustBehind = 0x100u;
    std::vector<uint32_t> front(kArea), frontDepths(kArea), behind(kArea), behindDepths(kArea);
    for (size_t i = 0; i < kArea; ++i) {
        const bool empty = i % 3 == 0;
        front[i] = empty ? kEmptyColour : 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        frontDepths[i] = empty ? kFarthest : kNearest;
        behind[i] = empty ? kEmptyColour : 0xFF00FF00u;
        behindDepths[i] = empty ? kFarthest : kJustBehind;
        if (!empty) {
            colours[i] = front[i];
            depths[i] = kNearest;
        }
    }
    constexpr int kPutOver = 2, kMoreThanStencilValues = 300;
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, front.data(), frontDepths.data(), kPutOver));
    for (int i = 0; i < kMoreThanStencilValues; ++i)
        ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, behind.data(), behindDepths.data(), kPutOver));
    std::vector<uint32_t> back(kArea), backDepths(kArea);
    ASSERT_EQ(1, e.WyDevice_TransferPixels(device, &whole, back.data(), backDepths.data(), 0));
    int wrong = 0;
    for (size_t i = 0; i < kArea; ++i) wrong += (back[i] != colours[i]) + (backDepths[i] != depths[i]);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
