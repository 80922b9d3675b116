// The OpenGL 1.1 types and enumerants that callers of the driver table use,
// so that they need no OpenGL header (and cannot call OpenGL directly).
#pragma once

#include <cstdint>

namespace fendrel::gl {

using GLenum = uint32_t;
using GLbitfield = uint32_t;
using GLuint = uint32_t;
using GLint = int32_t;
using GLsizei = int32_t;
using GLboolean = uint8_t;
using GLubyte = uint8_t;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

// Primitives.
inline constexpr GLenum POINTS = 0x0000, LINES = 0x0001, LINE_STRIP = 0x0003, TRIANGLES = 0x0004,
                        TRIANGLE_STRIP = 0x0005, TRIANGLE_FAN = 0x0006, QUADS = 0x0007;
// Clear bits.
inline constexpr GLbitfield DEPTH_BUFFER_BIT = 0x0100, COLOR_BUFFER_BIT = 0x4000;
// Switches.
inline constexpr GLenum POINT_SMOOTH = 0x0B10, LINE_SMOOTH = 0x0B20, POLYGON_SMOOTH = 0x0B41, CULL_FACE = 0x0B44,
                        LIGHTING = 0x0B50, COLOR_MATERIAL = 0x0B57, FOG = 0x0B60, DEPTH_TEST = 0x0B71,
                        ALPHA_TEST = 0x0BC0, DITHER = 0x0BD0, BLEND = 0x0BE2, SCISSOR_TEST = 0x0C11,
                        TEXTURE_2D = 0x0DE1;
// Faces, polygon and shade modes.
inline constexpr GLenum FRONT = 0x0404, BACK = 0x0405, FRONT_AND_BACK = 0x0408, CW = 0x0900, CCW = 0x0901,
                        POINT = 0x1B00, LINE = 0x1B01, FILL = 0x1B02, FLAT = 0x1D00, SMOOTH = 0x1D01;
// Comparisons.
inline constexpr GLenum NEVER = 0x0200, LESS = 0x0201, EQUAL = 0x0202, LEQUAL = 0x0203, GREATER = 0x0204,
                        NOTEQUAL = 0x0205, GEQUAL = 0x0206, ALWAYS = 0x0207;
// Blend factors.
inline constexpr GLenum ZERO = 0, ONE = 1, SRC_COLOR = 0x0300, ONE_MINUS_SRC_COLOR = 0x0301, SRC_ALPHA = 0x0302,
                        ONE_MINUS_SRC_ALPHA = 0x0303, DST_ALPHA = 0x0304, ONE_MINUS_DST_ALPHA = 0x0305,
                        DST_COLOR = 0x0306, ONE_MINUS_DST_COLOR = 0x0307, SRC_ALPHA_SATURATE = 0x0308;
// Texture environment and parameters.
inline constexpr GLenum TEXTURE_ENV = 0x2300, TEXTURE_ENV_MODE = 0x2200, MODULATE = 0x2100, DECAL = 0x2101,
                        REPLACE = 0x1E01, TEXTURE_MAG_FILTER = 0x2800, TEXTURE_MIN_FILTER = 0x2801,
                        TEXTURE_WRAP_S = 0x2802, TEXTURE_WRAP_T = 0x2803, CLAMP = 0x2900, REPEAT = 0x2901,
                        NEAREST = 0x2600, LINEAR = 0x2601, TEXTURE_BORDER_COLOR = 0x1004;
// Hints.
inline constexpr GLenum PERSPECTIVE_CORRECTION_HINT = 0x0C50, POINT_SMOOTH_HINT = 0x0C51, LINE_SMOOTH_HINT = 0x0C52,
                        POLYGON_SMOOTH_HINT = 0x0C53, FOG_HINT = 0x0C54, FASTEST = 0x1101, NICEST = 0x1102;
// Fog.
inline constexpr GLenum FOG_DENSITY = 0x0B62, FOG_START = 0x0B63, FOG_END = 0x0B64, FOG_MODE = 0x0B65,
                        FOG_COLOR = 0x0B66, EXP = 0x0800, EXP2 = 0x0801;
// Matrices, queries, strings.
inline constexpr GLenum VIEWPORT = 0x0BA2, PROJECTION_MATRIX = 0x0BA7, MODELVIEW = 0x1700, PROJECTION = 0x1701,
                        VENDOR = 0x1F00, RENDERER = 0x1F01, VERSION = 0x1F02;
// Pixels and texture formats.
inline constexpr GLenum UNPACK_ROW_LENGTH = 0x0CF2, UNSIGNED_BYTE = 0x1401, RGBA = 0x1908, BGRA_EXT = 0x80E1,
                        RGBA2 = 0x8055, RGBA4 = 0x8056, RGB5_A1 = 0x8057, RGBA8 = 0x8058;
// Pixel transfers between memory and the buffers.
inline constexpr GLenum DEPTH_COMPONENT = 0x1902, UNSIGNED_INT = 0x1405, DEPTH_BITS = 0x0D56, STENCIL_TEST = 0x0B90,
                        COLOR_LOGIC_OP = 0x0BF2, TEXTURE_1D = 0x0DE0, PACK_ROW_LENGTH = 0x0D02, PACK_ALIGNMENT = 0x0D05,
                        UNPACK_ALIGNMENT = 0x0CF5;
// STENCIL_BITS is a query name: passed to the integer query, it gives the number of stencil bits
// per pixel in the current framebuffer, and 0 means there is no stencil buffer to save or restore.
// KEEP is a stencil operation that leaves the stored value as it is. Given for all three outcomes
// (stencil test fails, depth test fails, both pass), it lets drawing be tested against the stencil
// without changing it. KEEP is no switch: the test itself is turned on and off with STENCIL_TEST
// above.
inline constexpr GLenum STENCIL_BITS = 0x0D57, KEEP = 0x1E00;
// These two bits belong to different calls. CLIENT_PIXEL_STORE_BIT is for the client attribute
// stack, where it saves the pack and unpack settings such as row length and alignment. Its value
// 0x1 equals CURRENT_BIT below, so passing it to the server attribute stack would save the current
// colour and coordinates instead, without an error. STENCIL_BUFFER_BIT serves both as a clear bit
// and as a saved group, and combines with the other buffer bits by OR: 0x0100, 0x0400 and 0x4000
// give 0x4500 for depth, stencil and colour together.
inline constexpr GLbitfield CLIENT_PIXEL_STORE_BIT = 0x1, STENCIL_BUFFER_BIT = 0x0400;
// Saved attribute groups (with DEPTH_BUFFER_BIT, STENCIL_BUFFER_BIT and
// COLOR_BUFFER_BIT above).
inline constexpr GLbitfield CURRENT_BIT = 0x1, PIXEL_MODE_BIT = 0x20, VIEWPORT_BIT = 0x800, TRANSFORM_BIT = 0x1000,
                            ENABLE_BIT = 0x2000, SCISSOR_BIT = 0x80000;
// Vertex arrays: the arrays, the element types.
inline constexpr GLenum VERTEX_ARRAY = 0x8074, COLOR_ARRAY = 0x8076, TEXTURE_COORD_ARRAY = 0x8078,
                        UNSIGNED_SHORT = 0x1403, FLOAT = 0x1406;

}  // namespace fendrel::gl
