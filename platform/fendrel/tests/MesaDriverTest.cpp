// The Mesa driver on a headless window: contexts, presentation into the
// window's surface, texture handles and the 2D blit, display modes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zelktest/TestSupport.h"
#include "fendrel/Fendrel.h"
#include "fendrel/GlConstants.h"
#include "win/windows.h"

namespace {

using namespace fendrel::gl;

// Every test gets a fresh 64x48 window, a dlopen of the driver and a function table from
// GlInitDrv. Tests reach the driver through that table alone, by plain slot number for OpenGL
// functions and by the k constants for the driver's own. No context exists after SetUp; a test
// that draws calls CreateCurrent first.
class FendrelMesa : public ::testing::Test {
protected:
    void SetUp() override {
        WinSetBackend(WinBackend::Headless);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "FendrelTestWindow";
        RegisterClass(&wc);
        // WS_POPUP gives a window without caption or border, so the client area is the full 64x48
        // that the pixel tests index into.
        window = CreateWindow("FendrelTestWindow", "gl", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                              nullptr);
        ASSERT_NE(nullptr, window);
        WinPumpMessages();
        const auto path = zelktest::BinDir() / "RenderEngines" / "Fendrel.so";
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with the
        // text of dlerror instead of in the middle of a test. RTLD_LOCAL keeps the module's
        // symbols from serving libraries loaded later.
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module) << dlerror();
        auto init = reinterpret_cast<fendrel::GlInitDrvFn>(dlsym(module, "GlInitDrv"));
        exitDrv = reinterpret_cast<fendrel::GlExitDrvFn>(dlsym(module, "GlExitDrv"));
        ASSERT_TRUE(init && exitDrv);
        table = init(nullptr, window);
        ASSERT_NE(nullptr, table);
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp has failed, hence the null checks. The order
        // matters: exitDrv is code inside the module, so it must run before dlclose, and the
        // window the table was made for goes last. A non-null table implies that exitDrv was
        // found, since SetUp asserts that first.
        if (table) exitDrv(table);
        if (module) dlclose(module);
        if (window) DestroyWindow(window);
    }
    template <typename F>
    F Slot(int i) {
        // Neither the index nor the type is checked: F must match the real signature of slot i,
        // and a slot may be null, as the first test shows for 118 to 121.
        return reinterpret_cast<F>(table[i]);
    }
    std::vector<uint32_t> Pixels(int* w, int* h) {
        std::vector<uint32_t> px;
        // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and cannot
        // stand in a function that returns the pixels. The result is row by row from the top, so
        // pixel (x, y) is px[y * w + x], with red in bits 16 to 23, green in 8 to 15 and blue in 0
        // to 7.
        EXPECT_TRUE(WinReadWindowPixels(window, &px, w, h));
        return px;
    }
    bool CreateCurrent() {
        // The first word holds the size of the request in bytes, 13 * 4 = 52; the words not set
        // here stay zero.
        int32_t request[13] = {13 * 4};
        request[4] = static_cast<int32_t>(fendrel::DepthCode(32) | 0x44);
        // The && keeps MakeCurrent from running when no context was created, so one false result
        // covers both steps.
        return Slot<fendrel::CreateContextFn>(fendrel::kCreateContext)(window, request) &&
               Slot<fendrel::MakeCurrentFn>(fendrel::kMakeCurrent)(window);
    }

    HWND window = nullptr;
    void* module = nullptr;
    void** table = nullptr;
    fendrel::GlExitDrvFn exitDrv = nullptr;
};

TEST_F(FendrelMesa, TableHoldsEveryOpenGLFunctionAndTheDriverSlots) {
    int filled = 0;
    for (int i = 1; i < 344; ++i) filled += table[i] != nullptr;
    // Slots 1 to 343 are 343 entries; the seven gaps listed below that lie in this range (118 to
    // 121 and 162 to 164) leave 336. A function added to or dropped from the table changes this
    // count.
    EXPECT_EQ(336, filled);
    for (int i : {118, 119, 120, 121, 162, 163, 164, 355, 356}) EXPECT_EQ(nullptr, table[i]) << i;
    for (int i = 344; i < 360; ++i) {
        if (i == 355 || i == 356) continue;
        EXPECT_NE(nullptr, table[i]) << i;
    }
}

TEST_F(FendrelMesa, ClearedColourReachesTheWindowSurface) {
    ASSERT_TRUE(CreateCurrent());
    Slot<void (*)(GLclampf, GLclampf, GLclampf, GLclampf)>(13)(1.0f, 0.5f, 0.0f, 1.0f);
    Slot<void (*)(GLbitfield)>(11)(COLOR_BUFFER_BIT | DEPTH_BUFFER_BIT);
    Slot<void (*)()>(91)();
    ASSERT_EQ(1, Slot<fendrel::PresentFn>(fendrel::kPresent)(window));
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(&w, &h);
    ASSERT_EQ(64, w);
    ASSERT_EQ(48, h);
    for (uint32_t p : {px[0], px[(h / 2) * w + w / 2], px[(h - 1) * w + (w - 1)]}) {
        EXPECT_EQ(0xFFu, (p >> 16) & 0xFF) << std::hex << p;
        // 0.5 * 255 is 127.5, which may round to 127 or 128, so green gets a tolerance of one. Red
        // and blue sit at the ends of the range and must be exact.
        EXPECT_NEAR(128, int((p >> 8) & 0xFF), 1) << std::hex << p;
        EXPECT_EQ(0u, p & 0xFF) << std::hex << p;
    }
    const char* renderer = reinterpret_cast<const char*>(Slot<const GLubyte* (*)(GLenum)>(122)(RENDERER));
    ASSERT_NE(nullptr, renderer);
    EXPECT_NE('\0', renderer[0]);
    Slot<fendrel::DestroyContextFn>(fendrel::kDestroyContext)(window);
    // Once the context is destroyed the window has nothing to present, and the driver must report
    // that with 0 rather than fail on a stale context.
    EXPECT_EQ(0, Slot<fendrel::PresentFn>(fendrel::kPresent)(window));
}

TEST_F(FendrelMesa, RowsKeepTheirPlaceFromBufferToWindow) {
    ASSERT_TRUE(CreateCurrent());
    auto clearColor = Slot<void (*)(GLclampf, GLclampf, GLclampf, GLclampf)>(13);
    auto clear = Slot<void (*)(GLbitfield)>(11);
    auto enable = Slot<void (*)(GLenum)>(73);
    auto scissor = Slot<void (*)(GLint, GLint, GLsizei, GLsizei)>(259);
    clearColor(0, 0, 1, 1);
    clear(COLOR_BUFFER_BIT);
    // OpenGL's y runs upwards: its lowest 8 rows are the window's bottom rows.
    enable(SCISSOR_TEST);
    // A clear obeys the scissor, so the second one paints green over OpenGL rows 0 to 7 only. In
    // the window these are rows 40 to 47, which is why px[0] stays blue and the first pixel of row
    // 47 is green. A presentation that flipped the image would swap the two.
    scissor(0, 0, 64, 8);
    clearColor(0, 1, 0, 1);
    clear(COLOR_BUFFER_BIT);
    ASSERT_EQ(1, Slot<fendrel::PresentFn>(fendrel::kPresent)(window));
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(&w, &h);
    EXPECT_EQ(0x0000FFu, px[0] & 0xFFFFFF);
    EXPECT_EQ(0x00FF00u, px[(h - 1) * w] & 0xFFFFFF);
}

TEST_F(FendrelMesa, TextureHandlesAndTheBlit) {
    ASSERT_TRUE(CreateCurrent());
    uint32_t handle = 0;
    Slot<fendrel::GenTexturesFn>(fendrel::kGenTextures)(1, &handle);
    ASSERT_NE(0u, handle);
    // Generating only reserves the handle; it counts as a valid texture once it has been bound and
    // given an image, and no longer after deletion.
    EXPECT_EQ(0, Slot<fendrel::IsTextureValidFn>(fendrel::kIsTextureValid)(handle));
    Slot<fendrel::BindTextureFn>(fendrel::kBindTexture)(handle);
    // Read as a BGRA byte sequence on a little-endian machine, 0xFFFF0000 is blue 0, green 0, red
    // 255, alpha 255: opaque red.
    const uint32_t texels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    Slot<fendrel::TexImageFn>(fendrel::kTexImage)(RGBA8, 2, 2, BGRA_EXT, UNSIGNED_BYTE, texels);
    EXPECT_NE(0, Slot<fendrel::IsTextureValidFn>(fendrel::kIsTextureValid)(handle));
    Slot<void (*)(GLclampf, GLclampf, GLclampf, GLclampf)>(13)(0, 0, 0, 1);
    Slot<void (*)(GLbitfield)>(11)(COLOR_BUFFER_BIT);
    auto texParameteri = Slot<void (*)(GLenum, GLenum, GLint)>(312);
    texParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, NEAREST);
    texParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, NEAREST);
    const int32_t src[4] = {0, 0, 2, 2};
    const int32_t dst[4] = {0, 0, 32, 48};  // the left half of the window
    // The blit is given no handle, so the texture to draw must be bound beforehand. Column 8 falls
    // in the covered half and column 56 in the cleared one.
    Slot<fendrel::BlitFn>(fendrel::kBlit)(src, dst);
    ASSERT_EQ(1, Slot<fendrel::PresentFn>(fendrel::kPresent)(window));
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(&w, &h);
    EXPECT_EQ(0xFF0000u, px[(h / 2) * w + 8] & 0xFFFFFF);
    EXPECT_EQ(0x000000u, px[(h / 2) * w + 56] & 0xFFFFFF);
    Slot<fendrel::DeleteTexturesFn>(fendrel::kDeleteTextures)(1, &handle);
    EXPECT_EQ(0, Slot<fendrel::IsTextureValidFn>(fendrel::kIsTextureValid)(handle));
}

TEST_F(FendrelMesa, AnUploadedTextureBlitsWithoutFilterSettings) {
    ASSERT_TRUE(CreateCurrent());
    uint32_t handle = 0;
    Slot<fendrel::GenTexturesFn>(fendrel::kGenTextures)(1, &handle);
    Slot<fendrel::BindTextureFn>(fendrel::kBindTexture)(handle);
    std::vector<uint32_t> texels(16 * 16, 0xFF00FF00u);
    // No filter is set after this upload. OpenGL's default minifying filter expects mipmaps, and a
    // texture with a single level is then incomplete and does not sample its texels, so the green
    // pixel checked below depends on the driver coping with that.
    Slot<fendrel::TexImageFn>(fendrel::kTexImage)(RGBA8, 16, 16, BGRA_EXT, UNSIGNED_BYTE, texels.data());
    Slot<void (*)(GLclampf, GLclampf, GLclampf, GLclampf)>(13)(0, 0, 0, 1);
    Slot<void (*)(GLbitfield)>(11)(COLOR_BUFFER_BIT);
    const int32_t src[4] = {0, 0, 16, 16};
    const int32_t dst[4] = {4, 4, 20, 20};
    Slot<fendrel::BlitFn>(fendrel::kBlit)(src, dst);
    ASSERT_EQ(1, Slot<fendrel::PresentFn>(fendrel::kPresent)(window));
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(&w, &h);
    EXPECT_EQ(0x00FF00u, px[10 * w + 10] & 0xFFFFFF);
    EXPECT_EQ(0x000000u, px[30 * w + 30] & 0xFFFFFF);
    Slot<fendrel::DeleteTexturesFn>(fendrel::kDeleteTextures)(1, &handle);
}

// A letterboxed device leaves a scissor on; the blit places sprites in window
// pixels and must show them outside it, then leave the scissor as it was.
TEST_F(FendrelMesa, TheBlitIgnoresTheScissorAndKeepsIt) {
    ASSERT_TRUE(CreateCurrent());
    auto clearColor = Slot<void (*)(GLclampf, GLclampf, GLclampf, GLclampf)>(13);
    auto clear = Slot<void (*)(GLbitfield)>(11);
    auto enable = Slot<void (*)(GLenum)>(73);
    auto isEnabled = Slot<GLboolean (*)(GLenum)>(148);
    auto scissor = Slot<void (*)(GLint, GLint, GLsizei, GLsizei)>(259);
    uint32_t handle = 0;
    Slot<fendrel::GenTexturesFn>(fendrel::kGenTextures)(1, &handle);
    Slot<fendrel::BindTextureFn>(fendrel::kBindTexture)(handle);
    const uint32_t texels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    Slot<fendrel::TexImageFn>(fendrel::kTexImage)(RGBA8, 2, 2, BGRA_EXT, UNSIGNED_BYTE, texels);
    clearColor(0, 0, 0, 1);
    clear(COLOR_BUFFER_BIT);
    // The window's bottom left 16x16 pixels only.
    enable(SCISSOR_TEST);
    scissor(0, 0, 16, 16);
    const int32_t src[4] = {0, 0, 2, 2};
    const int32_t dst[4] = {0, 0, 64, 48};  // the whole window
    // The scissor is on and covers only a corner, yet red must reach the whole window.
    Slot<fendrel::BlitFn>(fendrel::kBlit)(src, dst);
    EXPECT_TRUE(isEnabled(SCISSOR_TEST));
    // The scissor still holds for what follows the blit.
    clearColor(0, 1, 0, 1);
    clear(COLOR_BUFFER_BIT);
    ASSERT_EQ(1, Slot<fendrel::PresentFn>(fendrel::kPresent)(window));
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(&w, &h);
    ASSERT_EQ(64, w);
    ASSERT_EQ(48, h);
    EXPECT_EQ(0xFF0000u, px[0] & 0xFFFFFF) << std::hex << px[0];
    EXPECT_EQ(0xFF0000u, px[(h / 2) * w + 40] & 0xFFFFFF);
    EXPECT_EQ(0xFF0000u, px[(h - 1) * w + (w - 1)] & 0xFFFFFF);
    EXPECT_EQ(0x00FF00u, px[(h - 1) * w + 4] & 0xFFFFFF);
    // The 16x16 scissor box covers window rows 32 to 47 and columns 0 to 15. Row h - 16 = 32 at
    // column 15 is its top right corner and must be green; row 31, one above, must still show the
    // red of the blit. The pair catches a box that was moved or resized by one pixel.
    EXPECT_EQ(0x00FF00u, px[(h - 16) * w + 15] & 0xFFFFFF);
    EXPECT_EQ(0xFF0000u, px[(h - 17) * w + 15] & 0xFFFFFF);
    Slot<fendrel::DeleteTexturesFn>(fendrel::kDeleteTextures)(1, &handle);
}

TEST_F(FendrelMesa, ModesAndResize) {
    ASSERT_TRUE(CreateCurrent());
    fendrel::Mode mode{};
    ASSERT_EQ(1, Slot<fendrel::GetModeFn>(fendrel::kGetMode)(window, &mode));
    EXPECT_EQ(64, mode.width);
    EXPECT_EQ(48, mode.height);
    EXPECT_EQ(3u, mode.flags & 3);
    fendrel::Mode bigger{100, 80, 0, fendrel::kModeUsable | 3};
    ASSERT_EQ(1, Slot<fendrel::ChangeModeFn>(fendrel::kChangeMode)(window, &bigger, fendrel::kChangeResize));
    ASSERT_EQ(1, Slot<fendrel::GetModeFn>(fendrel::kGetMode)(window, &mode));
    EXPECT_EQ(100, mode.width);
    // The callback is a plain function pointer, so the lambda cannot capture; a static vector is
    // reachable without capture. It outlives the test, so it is cleared first in case the test is
    // repeated in one process.
    static std::vector<fendrel::Mode> seen;
    seen.clear();
    int32_t filter[13] = {};
    Slot<fendrel::EnumModesFn>(fendrel::kEnumModes)(filter, [](const fendrel::Mode* m) {
        seen.push_back(*m);
        return 1;
    });
    ASSERT_FALSE(seen.empty());
    for (const auto& m : seen) {
        EXPECT_GT(m.width, 0);
        EXPECT_NE(0u, m.flags & fendrel::kModeUsable);
    }
    EXPECT_EQ(1, Slot<fendrel::TextureMemoryValidFn>(fendrel::kTextureMemoryValid)());
    // A window that has no context must be refused with 0, while a null window is a valid request
    // and returns 1.
    EXPECT_EQ(0, Slot<fendrel::MakeCurrentFn>(fendrel::kMakeCurrent)(reinterpret_cast<void*>(0x1)));
    EXPECT_EQ(1, Slot<fendrel::MakeCurrentFn>(fendrel::kMakeCurrent)(nullptr));
}

}  // namespace

namespace {

// A program that ends while its window still has a context (the table
// never given back) ends cleanly: the contexts go before Mesa frees its
// own state at the end.
TEST_F(FendrelMesa, AProgramEndingWithALiveContextEndsCleanly) {
    // In this style the child process runs the test binary afresh and goes through SetUp again,
    // instead of continuing as a fork of a process in which the driver may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the exit handlers and static destructors but does not unwind the test, so
    // TearDown never gives the table back in the child. _Exit(2) skips those handlers and keeps a
    // failed context apart from the clean end with 0.
    EXPECT_EXIT(
        {
            if (!CreateCurrent()) std::_Exit(2);
            Slot<void (*)(GLbitfield)>(11)(COLOR_BUFFER_BIT);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
