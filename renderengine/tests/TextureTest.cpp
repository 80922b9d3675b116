// Texture slots, images from files, the colour key seen in the uploaded
// image, pixels, saving, and movie textures over a generated movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Wy3DApi.h"
#include "objects/WyTexture.h"
#include "objects/WyMaterial.h"
#include "RecorderLog.h"
#include "interface/RenderStates.h"
#include "pixafel/Pixafel.h"
#include "win/windows.h"
#include "win/winguicount.h"
#include "zelktest/AviWriter.h"
#include "zelktest/TestSupport.h"

namespace {

// A 24-bit bitmap file of w x h pixels, pixel (x, y) = colour(x, y).
template <typename F>
std::string WriteBmp24(const zelktest::TempDir& dir, const char* name, int w, int h, F colour) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // The negative height makes the bitmap top-down, so row 0 of the memory is the top row and `y
    // * row` below finds pixel row y. With a positive height the picture would be written upside
    // down.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap: `bits` may be written until DeleteObject and must
    // not be freed by itself.
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_TRUE(b && bits);
    // Rows of a DIB are padded to a multiple of 4 bytes. For w = 3, 9 bytes become (9 + 3) & ~3 =
    // 12; for w = 5, 15 become 16.
    const int row = (w * 3 + 3) & ~3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            auto* p = static_cast<uint8_t*>(bits) + y * row + x * 3;
            // A 24-bit DIB stores blue first, then green, then red, so 0x102030 is written as the
            // bytes 30 20 10. The top byte of the colour is dropped.
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
        }
    const std::string path = (dir / name).string();
    // EXPECT is used because ASSERT needs a function returning void; after a failure the path is
    // still returned, and the caller's load then fails too.
    EXPECT_EQ(1, WYSaveBitmap(path.c_str(), b));
    DeleteObject(b);
    return path;
}

// Fixture that gives each test its own 64 x 64 device, one empty texture and a temporary
// directory. Tests hold plain pointers to the objects they create and don't delete them; TearDown
// does that for the lot.
class Wy3DTexture : public ::testing::Test {
protected:
    // The steps build on each other: the device needs the registered main window. An ASSERT that
    // fails here keeps the test body from running with null pointers.
    void SetUp() override {
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        device = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "dev"));
        ASSERT_EQ(1, WyDevice_CreateDevice(device, 0, reinterpret_cast<void*>(0x5150), 64, 64));
        texture = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_TEXTURE, "tex"));
        ASSERT_NE(nullptr, texture);
    }
    void TearDown() override { Wy3DDeleteAllObjects(0); }
    WyTextureDesc Desc() {
        WyTextureDesc d{};
        EXPECT_EQ(1, WyTexture_GetTextureDesc(texture, &d));
        return d;
    }
    // Changes only the colour key: the descriptor is read first, so the format, slot count and
    // current slot go back as they were. The key is 0x00RRGGBB, with no alpha.
    void SetKey(int transparent, uint32_t key) {
        WyTextureDesc d = Desc();
        d.Transparent = transparent;
        d.TransparentColor = key;
        ASSERT_EQ(1, WyTexture_SetTextureDesc(texture, &d));
    }
    // Makes the texture current and returns the image this sent to the driver. The log is cleared
    // first so that an earlier upload can't be taken for this one; callers check the size before
    // they index the result.
    std::vector<uint32_t> Upload() {
        wytest::RecorderLog::Clear();
        EXPECT_EQ(1, WyTexture_SetAsCurrent(texture, device));
        int w = 0, h = 0;
        return wytest::RecorderLog::LastUpload(&w, &h);
    }
    zelktest::TempDir dir;
    WyDevice* device = nullptr;
    WyObject* texture = nullptr;
};

TEST_F(Wy3DTexture, TrueColourFileLoadsAsOpaqueArgb) {
    // No channel overflows into the next: the largest value, at x = 2, y = 1, is 0x306090 + 0x40 =
    // 0x3060D0. All six pixels differ, so a swapped row or column would show.
    const auto file = WriteBmp24(dir, "a.bmp", 3, 2, [](int x, int y) { return 0x102030u * (x + 1) + 0x40u * y; });
    ASSERT_EQ(1, WyTexture_Load(texture, file.c_str(), 0));
    const WyTextureDesc d = Desc();
    EXPECT_EQ(3, d.Format.Width);
    EXPECT_EQ(2, d.Format.Height);
    EXPECT_EQ(32, d.Format.BitsPerPixel);
    // Loading widens the 24-bit file to 32 bits: 3 pixels of 4 bytes make 12 bytes a line.
    EXPECT_EQ(12, d.Format.BytesPerLine);
    EXPECT_EQ(0xFF000000u, d.Format.AlphaMask);
    EXPECT_EQ(0x00FF0000u, d.Format.RedMask);
    EXPECT_EQ(1, d.SlotCount);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0xFF000000u | (0x102030u * (x + 1) + 0x40u * y), WyTexture_GetPixel(texture, x, y, 0))
                << x << "," << y;
    // Slot 3 of a one-slot texture gives four slots; another size does not fit.
    ASSERT_EQ(1, WyTexture_Load(texture, file.c_str(), 3));
    EXPECT_EQ(4, Desc().SlotCount);
    const auto other = WriteBmp24(dir, "b.bmp", 5, 5, [](int, int) { return 0u; });
    // The 5 x 5 image doesn't match the 3 x 2 slots already there. The refused load must not leave
    // new slots behind either, although it asked for slot 5.
    EXPECT_EQ(0, WyTexture_Load(texture, other.c_str(), 5));
    EXPECT_EQ(4, Desc().SlotCount);
    EXPECT_EQ(0, WyTexture_Load(texture, (dir / "missing.bmp").c_str(), 0));
    EXPECT_EQ(0, WyTexture_Load(texture, "", 0));
    // Releasing the current last slot moves the current slot down.
    WyTextureDesc cur = Desc();
    // Slot 3 is the last of four. Once it is released the highest index is 2, so a current slot
    // left at 3 would point past the end.
    cur.CurrentSlot = 3;
    WyTexture_SetTextureDesc(texture, &cur);
    ASSERT_EQ(1, WyTexture_ReleaseSlot(texture, 3));
    EXPECT_EQ(2, Desc().CurrentSlot);
    EXPECT_EQ(3, Desc().SlotCount);
}

TEST_F(Wy3DTexture, ColourKeyReachesTheUploadedImage) {
    ASSERT_EQ(1, WyTexture_Create(texture, 4, 1, 32, 0));
    // A newly created image starts as opaque black, which the expected values for untouched pixels
    // below rely on.
    EXPECT_EQ(0xFF000000u, WyTexture_GetPixel(texture, 0, 0, 0));
    ASSERT_EQ(1, WyTexture_SetPixel(texture, 1, 0, 0xFFFF00FFu, 0));
    ASSERT_EQ(1, WyTexture_SetPixel(texture, 2, 0, 0xFF00FF00u, 0));
    WyImageDesc video{};
    // Creating the image and setting pixels makes no video copy yet; the first SetAsCurrent does,
    // as the same call after Upload shows.
    EXPECT_EQ(0, WyTexture_GetVideoTextureDesc(texture, &video));
    SetKey(1, 0x00FF00FF);
    std::vector<uint32_t> up = Upload();
    ASSERT_EQ(4u, up.size());
    EXPECT_EQ(0xFF000000u, up[0]);
    // The key is compared without alpha: 0xFFFF00FF matches 0x00FF00FF. The pixel keeps its colour
    // and only its alpha drops to 0.
    EXPECT_EQ(0x00FF00FFu, up[1]);
    EXPECT_EQ(0xFF00FF00u, up[2]);
    ASSERT_EQ(1, WyTexture_GetVideoTextureDesc(texture, &video));
    EXPECT_EQ(16, video.BitsPerPixel);
    EXPECT_EQ(0x8000u, video.AlphaMask);
    // A new key is applied at the next use.
    SetKey(1, 0x0000FF00);
    up = Upload();
    ASSERT_EQ(4u, up.size());
    // The pixel hidden by the old key must come back opaque. Applying the new key on top of the
    // old result, without restoring alpha, would leave it at 0x00FF00FF.
    EXPECT_EQ(0xFFFF00FFu, up[1]);
    EXPECT_EQ(0x0000FF00u, up[2]);
    EXPECT_EQ(0, Wy3DGetTexturesInVideoMemory(nullptr));
    // Pixels written through the surface pointer take the key at the next use.
    auto* px = static_cast<uint32_t*>(WyTexture_LockSurfacePtr(texture, 0));
    ASSERT_NE(nullptr, px);
    // Index 3 is the last pixel of the only row. The write belongs between lock and release, since
    // the pointer is only lent for that time.
    px[3] = 0xFF00FF00u;
    ASSERT_EQ(1, WyTexture_ReleaseSurfacePtr(texture, 0));
    up = Upload();
    ASSERT_EQ(4u, up.size());
    EXPECT_EQ(0x0000FF00u, up[3]);
    // So do those drawn through a device context.
    void* dc = WyTexture_LockSurfaceDC(texture, 0);
    ASSERT_NE(nullptr, dc);
    // GDI colours hold red in the low byte, the reverse of the texture's pixels. Pure green sits
    // in the middle byte in both orders and so matches the key 0x0000FF00.
    SetPixel(static_cast<HDC>(dc), 0, 0, RGB(0, 255, 0));
    ASSERT_EQ(1, WyTexture_ReleaseSurfaceDC(texture, dc, 0));
    up = Upload();
    ASSERT_EQ(4u, up.size());
    EXPECT_EQ(0x0000FF00u, up[0]);
}

// A 2D sprite's image goes to the driver again when its key changes, and
// only then.
TEST_F(Wy3DTexture, ASpritesNewKeyLoadsItsImageAgain) {
    // The sprite takes the place of the fixture's texture in the member, so that SetKey works on
    // it. The earlier texture stays registered until TearDown.
    texture = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SPRITE, "sprite"));
    ASSERT_EQ(1, WyTexture_Create(texture, 4, 1, 32, 0));
    // Counts the image loads caused by a single use. The first Take drops what was recorded
    // before, such as calls from setting the key.
    auto loads = [this] {
        wytest::Take();
        EXPECT_EQ(1, WyTexture_SetAsCurrent(texture, device));
        const wytest::Calls c = wytest::Take();
        // `rfind(text, 0) == 0` is true only when the string starts with the text, so a call named
        // glTexImage2D is not counted here.
        return std::count_if(c.begin(), c.end(), [](const std::string& x) { return x.rfind("TexImage(", 0) == 0; });
    };
    SetKey(1, 0x00FF00FF);
    EXPECT_EQ(1, loads());
    EXPECT_EQ(0, loads());
    SetKey(1, 0x0000FF00);
    EXPECT_EQ(1, loads());
    EXPECT_EQ(0, loads());
}

// A texture drawn clamped gets a transparent border once and the alpha test;
// the "Border" address mode clamps as well.
TEST_F(Wy3DTexture, ClampedTexturesHideTheirBorder) {
    ASSERT_EQ(1, WyTexture_Create(texture, 3, 3, 32, 0));
    auto* material = static_cast<WyMaterial*>(Wy3DCreateObject(WYCLASS_MATERIAL, "m"));
    wytest::RecorderLog::Clear();
    ASSERT_EQ(1, wy3d::SetTextureCurrent(device, static_cast<WyTexture*>(texture), 1, material));
    int w = 0, h = 0;
    const std::vector<uint32_t> up = wytest::RecorderLog::LastUpload(&w, &h);
    ASSERT_EQ(9u, up.size());
    // In a 3 x 3 image only index 4, the pixel at (1, 1), is not on the edge. The other eight form
    // the border and must be fully transparent.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(i == 4 ? 0xFF000000u : 0u, up[static_cast<size_t>(i)]) << i;
    const wytest::Calls c = wytest::Take();
    EXPECT_TRUE(wytest::Has(c, "glEnable(0x0BC0)"));
    // The upload drawn clamped clamps both ways; the material's Wrap mode
    // (repeat) is sent after it.
    EXPECT_TRUE(wytest::Has(c, "glTexParameteri(0x0DE1,0x2802,0x2900)"));
    EXPECT_TRUE(wytest::Has(c, "glTexParameteri(0x0DE1,0x2803,0x2900)"));
    EXPECT_TRUE(wytest::Has(c, "glTexParameteri(0x0DE1,0x2803,0x2901)"));
    // The clamp argument is 0 in the next call, so the clamping seen there can come only from the
    // material's address mode.
    material->addressMode = 4;
    ASSERT_EQ(1, wy3d::SetTextureCurrent(device, static_cast<WyTexture*>(texture), 0, material));
    EXPECT_TRUE(wytest::Has(wytest::Take(), "glTexParameteri(0x0DE1,0x2802,0x2900)"));
    // Each address mode in turn, the wrap sent only when it changes: Wrap
    // and Mirror repeat, Clamp and Border clamp.
    const struct {
        int mode;
        const char* wrap;
    } modes[] = {{1, "0x2901"}, {3, "0x2900"}, {2, "0x2901"}, {4, "0x2900"}};
    // The order matters because an unchanged wrap is not sent. Coming from the clamp of mode 4
    // above, the modes 1, 3, 2, 4 switch between repeat and clamp at every step; in the order 1,
    // 2, 3, 4 the step from 1 to 2 would send nothing and the check would fail.
    for (const auto& m : modes) {
        material->addressMode = m.mode;
        ASSERT_EQ(1, wy3d::SetTextureCurrent(device, static_cast<WyTexture*>(texture), 0, material));
        EXPECT_TRUE(wytest::Has(wytest::Take(), std::string("glTexParameteri(0x0DE1,0x2802,") + m.wrap + ")"))
            << "address mode " << m.mode;
    }
}

// A material gives the texture its own filters, and a keyed texture keeps
// only the pixels whose alpha is above 0.
TEST_F(Wy3DTexture, MaterialFiltersAndTheKeysAlphaTest) {
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 0));
    SetKey(1, 0x00FF00FF);
    auto* material = static_cast<WyMaterial*>(Wy3DCreateObject(WYCLASS_MATERIAL, "m"));
    material->minFilter = 1;  // Nearest
    material->magFilter = 2;  // Linear
    // States the cache believes are already set would not be sent again, and the checks for them
    // in the log could then fail. Emptying it makes the next call send them.
    wy3d::InvalidateRenderStateCache();
    wytest::Take();
    ASSERT_EQ(1, wy3d::SetTextureCurrent(device, static_cast<WyTexture*>(texture), 0, material));
    const wytest::Calls c = wytest::Take();
    EXPECT_TRUE(wytest::Has(c, "glTexParameteri(0x0DE1,0x2801,0x2600)"));
    // The two filters differ on purpose: if the minifying filter's value were used for both, this
    // line would catch it.
    EXPECT_FALSE(wytest::Has(c, "glTexParameteri(0x0DE1,0x2800,0x2600)"));
    EXPECT_TRUE(wytest::Has(c, "glEnable(0x0BC0)"));
    EXPECT_TRUE(wytest::Has(c, "glAlphaFunc(0x0204,0)"));
}

// A device with texturing off draws a textured material without its texture.
TEST_F(Wy3DTexture, TheDevicesTexturingSwitchDecidesForTheMaterial) {
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 0));
    auto* material = static_cast<WyMaterial*>(Wy3DCreateObject(WYCLASS_MATERIAL, "m"));
    material->texture = static_cast<WyTexture*>(texture);
    // Off comes before on. The first pass expects no video copy, which holds only while the
    // texture has never been used; after a pass with texturing on, a copy would already exist.
    for (int texturing : {0, 1}) {
        WyDeviceDesc d{};
        WyDevice_GetDeviceDesc(device, &d);
        d.Texturing = texturing;
        ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &d));
        wytest::Take();
        ASSERT_EQ(1, WyMaterial_SetAsCurrent(material, device));
        // Starts at 2, which neither pass expects, so a call that left the value untouched would
        // fail the check.
        uint32_t on = 2;
        ASSERT_EQ(1, WyDevice_GetState(device, WYRENDERSTATE_TEXTURE, &on));
        EXPECT_EQ(static_cast<uint32_t>(texturing), on);
        // With a null descriptor the call serves as a plain question: 1 if the texture has a video
        // copy, 0 if not.
        EXPECT_EQ(texturing, WyTexture_GetVideoTextureDesc(texture, nullptr));
    }
}

// The video copy's internal format follows the format asked for.
TEST_F(Wy3DTexture, VideoFormatFollowsTheDesiredFormat) {
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 0));
    // Without an alpha mask the request is widened to a format that has alpha: 16 bits with mask 0
    // give 32 bits with 0xFF, and 8 bits with mask 0 give 16 bits with 0x8000. Requests that name
    // a mask are kept as they are.
    const struct {
        int bits;
        uint32_t alpha;
        int videoBits;
        uint32_t videoAlpha;
    } cases[] = {{16, 0x8000, 16, 0x8000}, {16, 0xF000, 16, 0xF000}, {16, 0, 32, 0xFF},
                 {8, 0x03, 8, 0x03},       {8, 0, 16, 0x8000},       {24, 0, 32, 0xFF}};
    for (const auto& k : cases) {
        WyImageDesc want{};
        want.BitsPerPixel = k.bits;
        want.AlphaMask = k.alpha;
        ASSERT_EQ(1, WyTexture_ChangeVideoFormat(texture, &want));
        // The wanted format takes effect when the texture is next used, so the video descriptor is
        // read only after this. One texture runs through the cases, so each must replace the copy
        // the case before it left.
        ASSERT_EQ(1, WyTexture_SetAsCurrent(texture, device));
        WyImageDesc video{};
        ASSERT_EQ(1, WyTexture_GetVideoTextureDesc(texture, &video));
        EXPECT_EQ(k.videoBits, video.BitsPerPixel) << k.bits << " " << k.alpha;
        EXPECT_EQ(k.videoAlpha, video.AlphaMask) << k.bits << " " << k.alpha;
    }
}

// A texture of one slot takes the format of a new image; with more slots
// every image must have the same format.
TEST_F(Wy3DTexture, OneSlotTakesANewFormat) {
    auto* other = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_TEXTURE, "other"));
    ASSERT_EQ(1, WyTexture_Create(other, 2, 2, 32, 0));
    ASSERT_EQ(1, WyTexture_Create(texture, 4, 3, 32, 0));
    ASSERT_EQ(1, WyTexture_SetSlotBitmap(texture, WyTexture_GetSlotBitmap(other, 0), 0));
    EXPECT_EQ(2, Desc().Format.Width);
    // Adds a second slot, which works because it has the 2 x 2 size just adopted. From here on the
    // format is fixed by two slots.
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 1));
    auto* big = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_TEXTURE, "big"));
    ASSERT_EQ(1, WyTexture_Create(big, 5, 5, 32, 0));
    // Refused although slot 0 exists: a 5 x 5 image there would no longer match slot 1. The width
    // checked next shows that the format was not changed by the attempt.
    EXPECT_EQ(0, WyTexture_SetSlotBitmap(texture, WyTexture_GetSlotBitmap(big, 0), 0));
    EXPECT_EQ(2, Desc().Format.Width);
}

// Lost texture memory postpones the upload to the first use after the
// memory is back.
TEST_F(Wy3DTexture, LostTextureMemoryUploadsAgainLater) {
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 0));
    // A second slot is needed so that the test can later change the current slot and so make a new
    // upload due.
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 1));
    ASSERT_EQ(1, WyTexture_SetAsCurrent(texture, device));
    auto lose = wytest::RecorderLog::Fn<void (*)(int)>("FendrelRecorderLoseTextureMemory");
    // The function is looked up by name in the recorder, so the pointer is checked before it is
    // called.
    ASSERT_NE(nullptr, lose);
    auto uploads = [](const wytest::Calls& c) {
        return std::count_if(c.begin(), c.end(), [](const std::string& x) { return x.rfind("glTexImage2D(", 0) == 0; });
    };
    lose(1);
    WyTextureDesc d = Desc();
    d.CurrentSlot = 1;
    ASSERT_EQ(1, WyTexture_SetTextureDesc(texture, &d));
    wytest::Take();
    // The result is left unchecked on purpose; what counts here is that no image is sent while the
    // memory is lost.
    WyTexture_SetAsCurrent(texture, device);
    EXPECT_EQ(0, uploads(wytest::Take()));
    lose(0);
    // Nothing is changed on the texture between the two uses, so the upload seen here is the
    // postponed one: the failed use must not have marked the image as sent.
    ASSERT_EQ(1, WyTexture_SetAsCurrent(texture, device));
    EXPECT_EQ(1, uploads(wytest::Take()));
}

// A display mode change takes the video memory of textures and of 2D
// sprite images alike.
TEST_F(Wy3DTexture, FreeingAllVideoMemoryReachesSpriteImagesToo) {
    auto* sprite = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SPRITE, "sprite"));
    for (WyObject* t : {texture, sprite}) {
        ASSERT_EQ(1, WyTexture_Create(t, 2, 2, 32, 0));
        ASSERT_EQ(1, WyTexture_SetAsCurrent(t, device));
        // Confirms that a video copy exists first; otherwise the zeros after the freeing would
        // prove nothing.
        ASSERT_EQ(1, WyTexture_GetVideoTextureDesc(t, nullptr));
    }
    EXPECT_EQ(1, wy3d::Registry().FreeAllVideoMemory());
    EXPECT_EQ(0, WyTexture_GetVideoTextureDesc(texture, nullptr));
    EXPECT_EQ(0, WyTexture_GetVideoTextureDesc(sprite, nullptr));
}

TEST_F(Wy3DTexture, PixelsAreCheckedAgainstTheImage) {
    ASSERT_EQ(1, WyTexture_Create(texture, 4, 3, 32, 0));
    struct Case {
        // For a 4 x 3 image the last valid pixel is (3, 2); x = 4 and y = 3 are the first ones
        // outside. Slot -1 is accepted, while slot 1 is one past the only slot.
        int x, y, slot;
        int ok;
    } cases[] = {{0, 0, 0, 1},  {3, 2, 0, 1},  {3, 2, -1, 1}, {4, 0, 0, 0},      {0, 3, 0, 0},
                 {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0},  {1000000, 0, 0, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(k.ok, WyTexture_SetPixel(texture, k.x, k.y, 0x12345678u, k.slot)) << k.x << "," << k.y;
        // A read outside the image answers 0, which can't be confused with the value written,
        // 0x12345678.
        EXPECT_EQ(k.ok ? 0x12345678u : 0u, WyTexture_GetPixel(texture, k.x, k.y, k.slot));
    }
    EXPECT_EQ(0, WyTexture_Create(texture, 4, 3, 32, 0));  // the slot already has pixels
}

TEST_F(Wy3DTexture, SavingReportsTheImageLibrarysAnswer) {
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 0));
    WyTexture_SetPixel(texture, 1, 0, 0xFF336699u, 0);
    const std::string good = (dir / "out.bmp").string();
    EXPECT_EQ(1, WyTexture_Save(texture, good.c_str(), 0));
    auto* back = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_TEXTURE, "back"));
    ASSERT_EQ(1, WyTexture_Load(back, good.c_str(), 0));
    // The three channels 33, 66 and 99 all differ, so a swapped byte order in saving or loading
    // would show.
    EXPECT_EQ(0xFF336699u, WyTexture_GetPixel(back, 1, 0, 0));
    // The three failures have different causes: a directory that doesn't exist, a file extension
    // with no known format, and a slot the texture lacks.
    EXPECT_EQ(0, WyTexture_Save(texture, (dir / "no" / "such" / "dir.bmp").c_str(), 0));
    EXPECT_EQ(0, WyTexture_Save(texture, (dir / "x.unknown").c_str(), 0));
    EXPECT_EQ(0, WyTexture_Save(texture, good.c_str(), 1));
}

TEST_F(Wy3DTexture, DeviceContextEditsComeBack) {
    ASSERT_EQ(1, WyTexture_Create(texture, 4, 4, 32, 0));
    const DWORD gdiBefore = GetGuiResources(nullptr, GR_GDIOBJECTS);
    void* dc = WyTexture_LockSurfaceDC(texture, 0);
    ASSERT_NE(nullptr, dc);
    // FillRect leaves out the right and bottom edges, so this covers x and y of 1 and 2 only: (1,
    // 1) turns red and (0, 0) stays black.
    RECT r{1, 1, 3, 3};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(static_cast<HDC>(dc), &r, brush);
    // The brush must be gone before the GDI objects are counted again, or it would look like a
    // leak of the texture's.
    DeleteObject(brush);
    EXPECT_EQ(1, WyTexture_ReleaseSurfaceDC(texture, dc, 0));
    // The context and the image it drew on are let go.
    EXPECT_EQ(gdiBefore, GetGuiResources(nullptr, GR_GDIOBJECTS));
    // Given back again, or never taken, there is nothing to give back, and
    // that is no failure; a slot the texture lacks is one.
    EXPECT_EQ(1, WyTexture_ReleaseSurfaceDC(texture, dc, 0));
    EXPECT_EQ(1, WyTexture_ReleaseSurfaceDC(texture, nullptr, 0));
    EXPECT_EQ(0, WyTexture_ReleaseSurfaceDC(texture, nullptr, 1));
    // GDI drawing doesn't keep a meaningful alpha byte, so alpha is forced to FF on the result and
    // only the colours are compared.
    EXPECT_EQ(0xFFFF0000u, WyTexture_GetPixel(texture, 1, 1, 0) | 0xFF000000u);
    EXPECT_EQ(0xFF000000u, WyTexture_GetPixel(texture, 0, 0, 0) | 0xFF000000u);
    EXPECT_EQ(nullptr, WyTexture_LockSurfaceDC(texture, 1));
}

// Adds a generated movie of three 4 x 2 frames to the texture fixture. The file lies in the
// fixture's temporary directory, and each test loads it itself.
class Wy3DMovie : public Wy3DTexture {
protected:
    // Frame i has a red top row of 0x20 * (i + 1) and a blue bottom row, so frame 2 starts with
    // 0x600000. The red tells frames apart and the blue row shows if a frame is upside down.
    static std::vector<uint32_t> Frame(int i) {
        std::vector<uint32_t> f(4 * 2);
        for (int p = 0; p < 8; ++p) f[p] = p < 4 ? 0x200000u * (i + 1) : 0x0000FFu;
        return f;
    }
    void SetUp() override {
        // The base must be called explicitly, since this override replaces it; without it there
        // would be no device and no texture.
        Wy3DTexture::SetUp();
        movie = (dir / "m.avi").string();
        ASSERT_TRUE(zelktest::WriteFile(movie, zelktest::MakeAvi(4, 2, 5, {Frame(0), Frame(1), Frame(2)})));
    }
    std::string movie;
};

TEST_F(Wy3DMovie, MovieTextureShowsTheFrameOfItsSlot) {
    ASSERT_EQ(1, WyTexture_LoadMovie(texture, movie.c_str(), 0, 0, 0));
    const WyTextureDesc d = Desc();
    EXPECT_EQ(3, d.SlotCount);
    EXPECT_EQ(24, d.Format.BitsPerPixel);
    // Movie frames stay at 24 bits: 4 pixels of 3 bytes are 12, already a multiple of 4, so there
    // is no padding.
    EXPECT_EQ(12, d.Format.BytesPerLine);
    EXPECT_EQ(0xFF0000u, d.Format.RedMask);
    EXPECT_EQ(0u, d.Format.AlphaMask);
    // Slot functions refuse a movie.
    EXPECT_EQ(0, WyTexture_SetPixel(texture, 0, 0, 1, 0));
    EXPECT_EQ(0, WyTexture_ReleaseSlot(texture, 0));
    WyTextureDesc cur = d;
    // The order goes forwards, back to the start and on again, so a movie that could only be
    // played in sequence would fail.
    for (int n : {2, 0, 1}) {
        cur.CurrentSlot = n;
        ASSERT_EQ(1, WyTexture_SetTextureDesc(texture, &cur));
        const std::vector<uint32_t> up = Upload();
        ASSERT_EQ(8u, up.size());
        // The frames carry no alpha, so without a key the upload must fill it in as FF.
        for (int p = 0; p < 8; ++p) EXPECT_EQ(Frame(n)[p] | 0xFF000000u, up[p]) << n << ":" << p;
    }
    // With a colour key every keyed pixel of the next frame shown becomes
    // transparent.
    SetKey(1, 0x0000FF);
    // The descriptor is read again because `cur` still holds the one from before SetKey; writing
    // that back would switch the key off.
    cur = Desc();
    cur.CurrentSlot = 2;
    ASSERT_EQ(1, WyTexture_SetTextureDesc(texture, &cur));
    const std::vector<uint32_t> keyed = Upload();
    ASSERT_EQ(8u, keyed.size());
    // Pixel 7 lies in the blue bottom row and equals the key, so its alpha is 0. Pixel 0 is the
    // red of frame 2, 0x200000 * 3 = 0x600000, and stays opaque.
    EXPECT_EQ(0x0000FFu, keyed[7]);
    EXPECT_EQ(0xFF600000u, keyed[0]);
}

TEST_F(Wy3DMovie, UnreadableMoviesAreRefused) {
    EXPECT_EQ(0, WyTexture_LoadMovie(texture, nullptr, 0, 0, 0));
    EXPECT_EQ(0, WyTexture_LoadMovie(texture, "", 0, 0, 0));
    const auto text = dir / "t.avi";
    // The text begins like an AVI file but has no valid structure after that, so checking the
    // first letters alone would not be enough to refuse it.
    ASSERT_TRUE(zelktest::WriteFile(text, "RIFF....AVI nothing else"));
    EXPECT_EQ(0, WyTexture_LoadMovie(texture, text.c_str(), 0, 0, 0));
    EXPECT_EQ(0, WyTexture_LoadMovie(texture, (dir / "missing.avi").c_str(), 0, 0, 0));
    // A movie whose frames nothing here can decode is refused, not shown empty.
    const auto unknown = dir / "u.avi";
    ASSERT_TRUE(zelktest::WriteFile(unknown, zelktest::MakeAvi(4, 2, 5, {Frame(0)}, 0x5A5A5A5Au)));
    // A new texture is used so that nothing left by the refused loads above can decide the answer.
    auto* fresh = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_TEXTURE, "fresh"));
    EXPECT_EQ(0, WyTexture_LoadMovie(fresh, unknown.c_str(), 0, 0, 0));
}

TEST_F(Wy3DMovie, CopiesOpenTheMovieAgain) {
    ASSERT_EQ(1, WyTexture_LoadMovie(texture, movie.c_str(), 0, 0, 0));
    WyObject* copy = nullptr;
    ASSERT_EQ(1, Wy3DCreateCopy("copy", texture, &copy));
    ASSERT_NE(nullptr, copy);
    WyTextureDesc d{};
    WyTexture_GetTextureDesc(copy, &d);
    // The copy was never given a file name here, so its three slots must come from the movie of
    // the original.
    EXPECT_EQ(3, d.SlotCount);
    EXPECT_EQ(24, d.Format.BitsPerPixel);
}

TEST_F(Wy3DTexture, CopiesHoldTheirOwnPixels) {
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 0));
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 1));
    // The pixel is set in slot 1, not slot 0, to show that the copy takes the later slots as well.
    WyTexture_SetPixel(texture, 1, 1, 0xFF123456u, 1);
    WyObject* copy = nullptr;
    ASSERT_EQ(1, Wy3DCreateCopy("copy", texture, &copy));
    EXPECT_EQ(0xFF123456u, WyTexture_GetPixel(copy, 1, 1, 1));
    // Changes the original after the copy was made. If both shared one bitmap, the next read from
    // the copy would give black.
    WyTexture_SetPixel(texture, 1, 1, 0xFF000000u, 1);
    EXPECT_EQ(0xFF123456u, WyTexture_GetPixel(copy, 1, 1, 1));
    WyTextureDesc d{};
    WyTexture_GetTextureDesc(copy, &d);
    EXPECT_EQ(2, d.SlotCount);
}

}  // namespace
