// Pixels of a device's buffers copied to memory and back: the colour as
// 0xAARRGGBB words, the depth as the buffer's values scaled to 32 bits, rows
// from the bottom of the window up as the driver keeps them. A caller keeps
// a drawn layer this way and puts pixels back unchanged: what is written is
// bit for bit what was read.
//
// `write` 0 reads, 1 writes both arrays as they are, 2 puts the pixels over
// the buffers as opaque faces drawn with the depth test "less or equal"
// would: a pixel whose depth is not greater than the buffer's replaces its
// colour and depth, a colour of alpha 0 with the farthest depth marks a
// pixel left as it is. The last is done by the driver without reading the
// buffers back (a read waits for everything drawn before it), with the
// stencil buffer as scratch: nothing else draws with it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Wy3D/Wy3DFunctions.h"
#include "device/WyDevice.h"
#include "interface/GlDriver.h"
#include "objects/WyObject.h"

using namespace wy3d;

namespace {

std::size_t Area(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }

// Depth values read as 32 bits, as the floats that the driver stores back
// as the same values: the buffer's own bits over their largest value,
// worked out in double so that each float is the nearest one (the product
// by the inverse in double rounds to the same float as the quotient: no
// quotient lies that close to halfway between two floats). None without a
// depth buffer of 1 to 32 bits.
//
// The floats are the thread's, kept for the next transfer with the values
// and bits they came from: a layer put over the picture frame after frame
// brings the same values each time, and comparing them with the kept ones
// costs a small part of working the floats out again.
struct DepthFloats {
    GLint bits = 0;
    std::vector<std::uint32_t> values;
    std::vector<float> floats;
};

const float* DepthsAsFloats(GlFunctions& gl, const std::uint32_t* values, std::size_t count) {
    GLint bits = 0;
    gl.GetIntegerv(DEPTH_BITS, &bits);
    if (bits <= 0 || bits > 32) return nullptr;
    thread_local DepthFloats kept;
    if (kept.bits == bits && kept.values.size() == count && std::equal(values, values + count, kept.values.begin()))
        return kept.floats.data();
    kept.bits = bits;
    kept.values.assign(values, values + count);
    kept.floats.resize(count);
    const double inverse = 1.0 / static_cast<double>((std::uint64_t{1} << bits) - 1);
    const int shift = 32 - bits;
    for (std::size_t i = 0; i < count; ++i)
        kept.floats[i] = static_cast<float>(static_cast<double>(values[i] >> shift) * inverse);
    return kept.floats.data();
}

// Window pixels with the origin at the bottom left, one pixel to one unit,
// and nothing between the written pixels and the buffers: no test but the
// depth test (which must be on for depth to be written), no blending, no
// texturing, no fog.
void PlainPixelState(GlFunctions& gl, int width, int height) {
    // What is changed below, and no more: every group saved is set again
    // when taken back.
    gl.PushAttrib(CURRENT_BIT | PIXEL_MODE_BIT | DEPTH_BUFFER_BIT | STENCIL_BUFFER_BIT | VIEWPORT_BIT | TRANSFORM_BIT |
                  ENABLE_BIT | COLOR_BUFFER_BIT | SCISSOR_BIT);
    gl.PushClientAttrib(CLIENT_PIXEL_STORE_BIT);
    gl.Viewport(0, 0, width, height);
    gl.MatrixMode(PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(0, width, 0, height, -1, 1);
    gl.MatrixMode(MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    for (GLenum cap :
         {ALPHA_TEST, BLEND, STENCIL_TEST, SCISSOR_TEST, FOG, TEXTURE_1D, TEXTURE_2D, COLOR_LOGIC_OP, DITHER, LIGHTING})
        gl.Disable(cap);
    gl.PixelZoom(1, 1);
    gl.PixelStorei(UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(UNPACK_ALIGNMENT, 4);
}

void RestoreState(GlFunctions& gl) {
    gl.MatrixMode(MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(PROJECTION);
    gl.PopMatrix();
    gl.PopClientAttrib();
    gl.PopAttrib();
}

void Write(GlFunctions& gl, WyDevice* d, int x, int y, int w, int h, const std::uint32_t* colours,
           const std::uint32_t* depths) {
    PlainPixelState(gl, d->windowSize[0], d->windowSize[1]);
    gl.RasterPos2i(x, y);
    if (colours) {
        gl.Disable(DEPTH_TEST);
        gl.DrawPixels(w, h, BGRA_EXT, UNSIGNED_BYTE, colours);
    }
    if (const float* floats = depths ? DepthsAsFloats(gl, depths, Area(w, h)) : nullptr) {
        gl.Enable(DEPTH_TEST);
        gl.DepthFunc(ALWAYS);
        gl.DepthMask(1);
        gl.ColorMask(0, 0, 0, 0);
        gl.DrawPixels(w, h, DEPTH_COMPONENT, FLOAT, floats);
    }
    RestoreState(gl);
}

// The stencil value a put-over marks its pixels with: one the stencil holds
// nowhere, so that no clearing of the rectangle comes first (clearing part
// of the stencil costs the driver about as much as a pass). Each put-over
// takes the next value; once they run out, and before the first put-over
// into new buffers, the whole stencil is cleared.
GLuint NextMark(GlFunctions& gl, WyDevice* d, GLint stencilBits) {
    const GLuint last = stencilBits >= 8 ? 0xFFu : (1u << stencilBits) - 1;
    if (d->stencilMark == 0 || d->stencilMark >= last) {
        gl.ClearStencil(0);
        gl.Clear(STENCIL_BUFFER_BIT);
        d->stencilMark = 0;
    }
    return ++d->stencilMark;
}

// The depth pass marks in the stencil the pixels whose depth passes; the
// colour pass writes only those, and only where the colour is not empty.
bool PutOver(GlFunctions& gl, WyDevice* d, int x, int y, int w, int h, const std::uint32_t* colours,
             const std::uint32_t* depths) {
    GLint stencil = 0;
    gl.GetIntegerv(STENCIL_BITS, &stencil);
    if (!colours || !depths || stencil <= 0 || !gl.StencilFunc || !gl.StencilOp) return false;
    const float* floats = DepthsAsFloats(gl, depths, Area(w, h));
    if (!floats) return false;
    PlainPixelState(gl, d->windowSize[0], d->windowSize[1]);
    const GLuint mark = NextMark(gl, d, stencil);
    constexpr GLuint kAllBits = 0xFFu;
    gl.RasterPos2i(x, y);
    gl.Enable(STENCIL_TEST);
    gl.StencilFunc(ALWAYS, static_cast<GLint>(mark), kAllBits);
    gl.StencilOp(KEEP, KEEP, REPLACE);
    gl.Enable(DEPTH_TEST);
    gl.DepthFunc(LEQUAL);
    gl.DepthMask(1);
    gl.ColorMask(0, 0, 0, 0);
    gl.DrawPixels(w, h, DEPTH_COMPONENT, FLOAT, floats);
    gl.StencilFunc(EQUAL, static_cast<GLint>(mark), kAllBits);
    gl.StencilOp(KEEP, KEEP, KEEP);
    gl.Disable(DEPTH_TEST);
    gl.ColorMask(1, 1, 1, 1);
    gl.Enable(ALPHA_TEST);
    gl.AlphaFunc(GREATER, 0);
    gl.DrawPixels(w, h, BGRA_EXT, UNSIGNED_BYTE, colours);
    RestoreState(gl);
    return true;
}

// What `write` asks.
constexpr int kRead = 0, kWrite = 1, kPutOver = 2;

}  // namespace

WY3D_EXPORT int WyDevice_TransferPixels(WyDevice* d, const QZRECT* rect, std::uint32_t* colours, std::uint32_t* depths,
                                        int write) {
    GlFunctions& gl = Gl();
    if (!d || !rect || !d->created || !gl.Bound() || !gl.ReadPixels || !gl.DrawPixels || !gl.PushAttrib) return 0;
    const int width = d->windowSize[0], height = d->windowSize[1];
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0 || rect->left < 0 || rect->top < 0 || rect->right > width || rect->bottom > height) return 0;
    // Asked outside a render, the device's context may not be the current one.
    if (Driver().lastRenderDevice != d) d->MakeCurrent();
    d->MakeContextCurrent();
    // The driver's rows count from the bottom of the window.
    const int y = height - rect->bottom;
    if (write == kPutOver) return PutOver(gl, d, rect->left, y, w, h, colours, depths) ? 1 : 0;
    if (write == kWrite) {
        Write(gl, d, rect->left, y, w, h, colours, depths);
        return 1;
    }
    if (write != kRead) return 0;
    gl.PushClientAttrib(CLIENT_PIXEL_STORE_BIT);
    gl.PixelStorei(PACK_ROW_LENGTH, 0);
    gl.PixelStorei(PACK_ALIGNMENT, 4);
    if (colours) gl.ReadPixels(rect->left, y, w, h, BGRA_EXT, UNSIGNED_BYTE, colours);
    if (depths) gl.ReadPixels(rect->left, y, w, h, DEPTH_COMPONENT, UNSIGNED_INT, depths);
    gl.PopClientAttrib();
    return 1;
}
