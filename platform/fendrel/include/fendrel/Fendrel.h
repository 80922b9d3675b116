// The OpenGL driver library: "GlInitDrv" answers a table of function
// pointers, "GlExitDrv" releases it.
//
// Slots 1 to 343 hold the OpenGL 1.1 functions in the alphabetical order of
// their names, with seven empty entries among them (118-121, 162-164);
// slots 344 to 359 are the driver's own functions, keyed by the window
// handle. Slot 0, 355 and 356 are empty. Window and instance handles are
// pointer-sized here (they were 32-bit words on the original platform).
#pragma once

#include <cstdint>

namespace fendrel {

inline constexpr int kSlotCount = 360;

// The driver's own slots.
enum Slot : int {
    kPresent = 344,
    kGenTextures = 345,
    kDeleteTextures = 346,
    kIsTextureValid = 347,
    kBindTexture = 348,
    kTexImage = 349,
    kBlit = 350,
    kEnumModes = 351,
    kCreateContext = 352,
    kDestroyContext = 353,
    kGetMode = 354,
    kMakeCurrent = 357,
    kTextureMemoryValid = 358,
    kChangeMode = 359,
};

// A display mode record: width, height, the driver's own word (here the
// refresh rate in hertz, 0 when unknown), flags. Flag bits 2 and 3 mark a
// usable mode; the low 2 bits give the depth: 8 x (flags & 3) + 8 bits.
struct Mode {
    int32_t width;
    int32_t height;
    int32_t word;
    uint32_t flags;
};
static_assert(sizeof(Mode) == 16);

inline constexpr uint32_t kModeUsable = 0x4 | 0x8;
inline constexpr uint32_t kModeFullScreen = 0x20;
// Flags of kChangeMode.
inline constexpr uint32_t kChangeResize = 0x300000;
inline constexpr uint32_t kChangeFullScreen = 0x4B00000;

// Depth code of a mode record or pixel-format request: 0 = 8, 1 = 16,
// 2 = 24, 3 = 32 bits.
inline constexpr uint32_t DepthCode(int bitsPerPixel) {
    return bitsPerPixel >= 32 ? 3u : bitsPerPixel >= 24 ? 2u : bitsPerPixel >= 16 ? 1u : 0u;
}

using EnumModesCallback = int (*)(const Mode* mode);

// Signatures of the driver's own slots.
using PresentFn = int (*)(void* window);
using GenTexturesFn = void (*)(int32_t count, uint32_t* handles);
using DeleteTexturesFn = void (*)(int32_t count, const uint32_t* handles);
using IsTextureValidFn = uint8_t (*)(uint32_t handle);
using BindTextureFn = void (*)(uint32_t handle);
using TexImageFn = void (*)(uint32_t internalFormat, int32_t width, int32_t height, uint32_t format, uint32_t type,
                            const void* pixels);
// Rectangles are four 32-bit integers: left, top, right, bottom. The source
// is in texels of the current texture, the destination in window pixels
// (origin top left) of the current context.
using BlitFn = void (*)(const int32_t* source, const int32_t* destination);
// filter: 13 words, all zero to list every mode.
using EnumModesFn = int (*)(const int32_t* filter, EnumModesCallback callback);
// request: 13 words; the fourth (index 3) is the depth code | 0x44.
using CreateContextFn = int (*)(void* window, const int32_t* request);
using DestroyContextFn = void (*)(void* window);
using GetModeFn = int (*)(void* window, Mode* mode);
using MakeCurrentFn = int (*)(void* window);
using TextureMemoryValidFn = int (*)();
using ChangeModeFn = int (*)(void* window, Mode* mode, uint32_t flags);

// Entry points, looked up by name.
using GlInitDrvFn = void** (*)(void* instance, void* window);
using GlExitDrvFn = void (*)(void** table);

}  // namespace fendrel
