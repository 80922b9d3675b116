/*
 * Turns numbered render states into OpenGL calls through the pointers in Gl(). SetRenderState and
 * GetRenderState look up a setter and getter by id in two tables, which BuildRenderStateTables
 * must fill first; drawing code may also call the public setters directly, and these do not test
 * for a bound driver. Many setters compare the value with g_cache and call OpenGL only on a
 * change, while their getters answer from that cache. Other states, such as filters, wrapping,
 * dither and fog colour, go to OpenGL on each set. The cache is right only while cached states
 * change through these setters, so code that bypasses them must invalidate it.
 */
#include "interface/RenderStates.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

#include "Wy3D/Wy3DRecords.h"
#include "interface/GlDriver.h"

namespace wy3d {
namespace {

// Lookup tables indexed by the engine's enumeration values.
const GLenum kBlend[14] = {ZERO,
                           ZERO,
                           ONE,
                           SRC_COLOR,
                           ONE_MINUS_SRC_COLOR,
                           SRC_ALPHA,
                           ONE_MINUS_SRC_ALPHA,
                           DST_ALPHA,
                           ONE_MINUS_DST_ALPHA,
                           DST_COLOR,
                           ONE_MINUS_DST_COLOR,
                           SRC_ALPHA_SATURATE,
                           SRC_ALPHA,
                           ONE_MINUS_SRC_ALPHA};
const GLenum kTextureBlend[9] = {MODULATE, REPLACE, MODULATE, DECAL, MODULATE, DECAL, MODULATE, REPLACE, MODULATE};
// Index 0 behaves like 3 (EQUAL); 1 to 8 run from NEVER to ALWAYS. Both the depth and the alpha
// function use this table, so 4 means LEQUAL in either.
const GLenum kCompare[9] = {EQUAL, NEVER, LESS, EQUAL, LEQUAL, GREATER, NOTEQUAL, GEQUAL, ALWAYS};
const GLenum kFill[5] = {FILL, fendrel::gl::POINT, LINE, FILL, FILL};

// The array's length is deduced from its type, so a table can grow without a second constant to
// update. For kFill, 4 is accepted and 5 refused; a negative number converted to uint32_t is huge
// and is refused too.
template <size_t N>
bool InTable(const GLenum (&)[N], uint32_t v) {
    return v < N;
}

constexpr float kInv255 = 0.003921569f;
// Markers for "not known", chosen outside the values normally set, so that the next set differs
// from the cache and reaches OpenGL. Switches use 2 because 0 and 1 are both real values.
constexpr uint32_t kBoolInvalid = 2;
constexpr uint32_t kEnumInvalid = 0xFFFFFFFFu;

// The last value given to each cached state, in the engine's numbering and not as OpenGL
// constants.
struct Cache {
    uint32_t texture, zEnable, fillMode, shadeMode, zWrite, alphaTest, srcBlend, destBlend, textureMapBlend, cullMode,
        zFunc, alphaRef, alphaFunc, alphaBlend, fog, lighting, colorWrite;
};
Cache g_cache;

void Invalidate() {
    Cache& c = g_cache;
    c.texture = c.zEnable = c.zWrite = c.alphaTest = c.alphaBlend = c.fog = c.lighting = c.colorWrite = kBoolInvalid;
    c.fillMode = c.shadeMode = c.textureMapBlend = c.cullMode = c.zFunc = c.alphaRef = c.alphaFunc = kEnumInvalid;
    // The blend factors get 0 and no marker, because SetSrcBlend and SetDestBlend use the other
    // half's cached value as an index into kBlend without a check. 0xFFFFFFFF would read far
    // outside the table.
    c.srcBlend = c.destBlend = 0;
}

// Runs Invalidate during static initialization. Without it the zeroed cache would claim that each
// switch is off, and a first SetZEnable(0) would be dropped. It must stay below g_cache.
struct CacheInit {
    CacheInit() { Invalidate(); }
} g_cacheInit;

using Setter = bool (*)(uint32_t);
using Getter = uint32_t (*)();
Setter g_setters[128];
Getter g_getters[128];

void Switch(GLenum cap, uint32_t on) {
    if (on)
        Gl().Enable(cap);
    else
        Gl().Disable(cap);
}

// A cached boolean switch.
bool CachedSwitch(uint32_t& cache, GLenum cap, uint32_t v) {
    // The raw value is compared, so going from 1 to 5 sends a second, harmless Enable.
    if (cache == v) return true;
    cache = v;
    Switch(cap, v);
    return true;
}

// The alpha function and reference as OpenGL takes them; a half whose cache
// is still invalid takes OpenGL's own default (always, reference 0).
void ApplyAlpha() {
    // OpenGL takes function and reference in one call while the engine sets them one at a time, so
    // both halves are rebuilt from the cache. With function 5 and reference 128 this sends GREATER
    // and about 0.502.
    const GLenum f = g_cache.alphaFunc < 9 ? kCompare[g_cache.alphaFunc] : ALWAYS;
    const float ref = g_cache.alphaRef != kEnumInvalid ? float(g_cache.alphaRef) * kInv255 : 0.0f;
    Gl().AlphaFunc(f, ref);
}

// Acts on the texture bound to TEXTURE_2D at the moment, as texture parameters belong to the
// texture object. Values 0 to 2 repeat and higher ones clamp.
void SetWrap(GLenum pname, uint32_t v) { Gl().TexParameteri(TEXTURE_2D, pname, v < 3 ? GLint(REPEAT) : GLint(CLAMP)); }

void SetFilter(GLenum pname, uint32_t v) {
    // Only the lowest bit counts: 1 gives NEAREST, 2 gives LINEAR. The getters answer just 1 or 2,
    // so a 3 reads back as 1.
    Gl().TexParameteri(TEXTURE_2D, pname, (v & 1) ? GLint(NEAREST) : GLint(LINEAR));
}

GLint TexParam(GLenum pname) {
    // Zeroed first, so that the answer is defined even if the driver writes nothing.
    GLint v[4] = {0, 0, 0, 0};
    Gl().GetTexParameteriv(TEXTURE_2D, pname, v);
    return v[0];
}

// --- uncached states -----------------------------------------------------------

bool SetAntialias(uint32_t v) {
    Switch(LINE_SMOOTH, v);
    return true;
}
uint32_t GetAntialias() { return Gl().IsEnabled(LINE_SMOOTH) ? 1 : 0; }
bool SetTextureAddress(uint32_t v) {
    SetWrap(TEXTURE_WRAP_S, v);
    SetWrap(TEXTURE_WRAP_T, v);
    return true;
}
uint32_t GetTextureAddress() { return 0; }
bool SetTexturePerspective(uint32_t v) {
    Gl().Hint(PERSPECTIVE_CORRECTION_HINT, v ? NICEST : FASTEST);
    return true;
}
uint32_t GetTexturePerspective() {
    GLint v = 0;
    Gl().GetIntegerv(PERSPECTIVE_CORRECTION_HINT, &v);
    return v == GLint(NICEST) ? 1 : 0;
}
bool SetTextureMag(uint32_t v) {
    SetFilter(TEXTURE_MAG_FILTER, v);
    return true;
}
uint32_t GetTextureMag() { return TexParam(TEXTURE_MAG_FILTER) == GLint(LINEAR) ? 2 : 1; }
bool SetTextureMin(uint32_t v) {
    SetFilter(TEXTURE_MIN_FILTER, v);
    return true;
}
uint32_t GetTextureMin() { return TexParam(TEXTURE_MIN_FILTER) == GLint(LINEAR) ? 2 : 1; }
bool SetDither(uint32_t v) {
    Switch(DITHER, v);
    return true;
}
uint32_t GetDither() { return Gl().IsEnabled(DITHER) ? 1 : 0; }
bool SetFogColor(uint32_t v) {
    // OpenGL wants red, green, blue, alpha, while the packed word holds alpha on top. 0x80FF4000
    // becomes 1.0, 0.251, 0.0, 0.502.
    const GLfloat c[4] = {float((v >> 16) & 0xFF) * kInv255, float((v >> 8) & 0xFF) * kInv255,
                          float(v & 0xFF) * kInv255, float(v >> 24) * kInv255};
    Gl().Fogfv(FOG_COLOR, c);
    return true;
}
// The reverse of the unpacking in SetFogColor: takes red, green, blue, alpha and answers
// 0xAARRGGBB.
uint32_t PackColor(const GLfloat* c) {
    auto byte = [](float f) {
        float s = f * 255.0f;
        // Clamps to 0 to 255 before the cast, so no component can spill into its neighbour's bits.
        // The fraction is cut off, not rounded: 0.5 gives 127.5 and then 127.
        return s <= 0.0f ? 0u : s >= 255.0f ? 255u : static_cast<uint32_t>(s);
    };
    return (byte(c[3]) << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}
uint32_t GetFogColor() {
    GLfloat c[4] = {0, 0, 0, 0};
    Gl().GetFloatv(FOG_COLOR, c);
    return PackColor(c);
}
// The border colour is a packed 0xAARRGGBB colour like the fog colour; it
// goes to OpenGL in the four-component form and reads back packed.
bool SetBorderColor(uint32_t v) {
    const GLfloat c[4] = {float((v >> 16) & 0xFF) * kInv255, float((v >> 8) & 0xFF) * kInv255,
                          float(v & 0xFF) * kInv255, float(v >> 24) * kInv255};
    // This pointer is tested by itself, so a bound driver without the entry makes the state
    // refused instead of calling through null.
    if (!Gl().TexParameterfv) return false;
    Gl().TexParameterfv(TEXTURE_2D, TEXTURE_BORDER_COLOR, c);
    return true;
}
uint32_t GetBorderColor() {
    GLint v[4] = {0, 0, 0, 0};  // integer components span 0 to 2^31 - 1
    Gl().GetTexParameteriv(TEXTURE_2D, TEXTURE_BORDER_COLOR, v);
    GLfloat c[4];
    // Divides as double because float cannot hold 2147483647 exactly. The largest integer gives
    // 1.0, which PackColor turns into 255.
    for (int i = 0; i < 4; ++i) c[i] = float(double(v[i]) / 2147483647.0);
    return PackColor(c);
}
bool SetTextureAddressU(uint32_t v) {
    SetWrap(TEXTURE_WRAP_S, v);
    return true;
}
uint32_t GetTextureAddressU() { return TexParam(TEXTURE_WRAP_S) == GLint(REPEAT) ? 1 : 3; }
bool SetTextureAddressV(uint32_t v) {
    SetWrap(TEXTURE_WRAP_T, v);
    return true;
}
uint32_t GetTextureAddressV() { return TexParam(TEXTURE_WRAP_T) == GLint(REPEAT) ? 1 : 3; }

uint32_t GetTextureEnable() { return g_cache.texture; }
uint32_t GetZEnable() { return g_cache.zEnable; }
uint32_t GetFillMode() { return g_cache.fillMode; }
uint32_t GetShadeMode() { return g_cache.shadeMode; }
uint32_t GetZWriteEnable() { return g_cache.zWrite; }
uint32_t GetAlphaTestEnable() { return g_cache.alphaTest; }
uint32_t GetSrcBlend() { return g_cache.srcBlend; }
uint32_t GetDestBlend() { return g_cache.destBlend; }
uint32_t GetTextureMapBlend() { return g_cache.textureMapBlend; }
uint32_t GetCullMode() { return g_cache.cullMode; }
uint32_t GetZFunc() { return g_cache.zFunc; }
uint32_t GetAlphaRef() { return g_cache.alphaRef; }
uint32_t GetAlphaFunc() { return g_cache.alphaFunc; }
uint32_t GetAlphaBlendEnable() { return g_cache.alphaBlend; }
uint32_t GetFogEnable() { return g_cache.fog; }

}  // namespace

// --- cached setters ------------------------------------------------------------------

bool SetTextureEnable(uint32_t v) { return CachedSwitch(g_cache.texture, TEXTURE_2D, v); }
bool SetZEnable(uint32_t v) { return CachedSwitch(g_cache.zEnable, DEPTH_TEST, v); }
bool SetAlphaTestEnable(uint32_t v) { return CachedSwitch(g_cache.alphaTest, ALPHA_TEST, v); }
bool SetAlphaBlendEnable(uint32_t v) { return CachedSwitch(g_cache.alphaBlend, BLEND, v); }
bool SetFogEnable(uint32_t v) { return CachedSwitch(g_cache.fog, FOG, v); }
bool SetLighting(uint32_t v) { return CachedSwitch(g_cache.lighting, LIGHTING, v); }

bool SetFillMode(uint32_t v) {
    // The range test comes before the cache is touched, so a refused value leaves both cache and
    // OpenGL as they were.
    if (!InTable(kFill, v)) return false;
    if (g_cache.fillMode == v) return true;
    g_cache.fillMode = v;
    Gl().PolygonMode(FRONT_AND_BACK, kFill[v]);
    return true;
}

bool SetShadeMode(uint32_t v) {
    if (g_cache.shadeMode == v) return true;
    g_cache.shadeMode = v;
    Gl().ShadeModel(v == 1 ? FLAT : SMOOTH);
    return true;
}

bool SetZWriteEnable(uint32_t v) {
    if (g_cache.zWrite == v) return true;
    g_cache.zWrite = v;
    // OpenGL applies this mask to depth clears as well, so depth writing must be on when the depth
    // buffer is cleared.
    Gl().DepthMask(v ? 1 : 0);
    return true;
}

bool SetColorWriteEnable(uint32_t v) {
    if (g_cache.colorWrite == v) return true;
    g_cache.colorWrite = v;
    const GLboolean b = v ? 1 : 0;
    Gl().ColorMask(b, b, b, b);
    return true;
}

bool SetSrcBlend(uint32_t v) {
    if (!InTable(kBlend, v)) return false;
    if (g_cache.srcBlend == v) return true;
    g_cache.srcBlend = v;
    // BlendFunc takes both factors, so the destination last cached is sent again. Just after an
    // invalidation that is index 0, ZERO.
    Gl().BlendFunc(kBlend[v], kBlend[g_cache.destBlend]);
    return true;
}

bool SetDestBlend(uint32_t v) {
    if (!InTable(kBlend, v)) return false;
    if (g_cache.destBlend == v) return true;
    g_cache.destBlend = v;
    Gl().BlendFunc(kBlend[g_cache.srcBlend], kBlend[v]);
    return true;
}

// Sets both factors with one call, so no mixed pair of new source and old destination reaches
// OpenGL. Factors 5 and 6 give SRC_ALPHA and ONE_MINUS_SRC_ALPHA. If either is out of range,
// neither changes.
bool SetBlendFactors(uint32_t s, uint32_t d) {
    if (!InTable(kBlend, s) || !InTable(kBlend, d)) return false;
    if (g_cache.srcBlend == s && g_cache.destBlend == d) return true;
    g_cache.srcBlend = s;
    g_cache.destBlend = d;
    Gl().BlendFunc(kBlend[s], kBlend[d]);
    return true;
}

bool SetTextureMapBlend(uint32_t v) {
    if (!InTable(kTextureBlend, v)) return false;
    if (g_cache.textureMapBlend == v) return true;
    g_cache.textureMapBlend = v;
    Gl().TexEnvi(TEXTURE_ENV, TEXTURE_ENV_MODE, GLint(kTextureBlend[v]));
    return true;
}

bool SetCullMode(uint32_t v) {
    if (g_cache.cullMode == v) return true;
    g_cache.cullMode = v;
    if (v == 1) {
        Gl().Disable(CULL_FACE);
    } else if (v == 2 || v == 3) {
        Gl().Enable(CULL_FACE);
        // The culled side stays BACK, as ApplyDefaultRenderStates sets it, and the winding that
        // counts as front is switched instead. So 2 drops clockwise faces and 3 drops
        // counter-clockwise ones.
        Gl().FrontFace(v == 2 ? CCW : CW);
    }
    return true;
}

bool SetZFunc(uint32_t v) {
    if (!InTable(kCompare, v)) return false;
    if (g_cache.zFunc == v) return true;
    g_cache.zFunc = v;
    Gl().DepthFunc(kCompare[v]);
    return true;
}

bool SetAlphaRef(uint32_t v) {
    if (g_cache.alphaRef == v) return true;
    g_cache.alphaRef = v;
    ApplyAlpha();
    return true;
}

bool SetAlphaFunc(uint32_t v) {
    if (!InTable(kCompare, v)) return false;
    if (g_cache.alphaFunc == v) return true;
    g_cache.alphaFunc = v;
    ApplyAlpha();
    return true;
}

// Changes function and reference together with a single AlphaFunc call, where SetAlphaFunc
// followed by SetAlphaRef could make two.
bool SetAlphaTest(uint32_t f, uint32_t ref) {
    if (!InTable(kCompare, f)) return false;
    if (g_cache.alphaFunc == f && g_cache.alphaRef == ref) return true;
    g_cache.alphaFunc = f;
    g_cache.alphaRef = ref;
    ApplyAlpha();
    return true;
}

// Ids left null here are refused by SetRenderState and GetRenderState. Lighting, colour writing
// and the paired setters get no id and can only be called directly.
void BuildRenderStateTables() {
    for (int i = 0; i < 128; ++i) {
        g_setters[i] = nullptr;
        g_getters[i] = nullptr;
    }
    auto put = [](int id, Setter s, Getter g) {
        // The id is not checked, so each one registered must lie within 0 to 127.
        g_setters[id] = s;
        g_getters[id] = g;
    };
    put(WYRENDERSTATE_TEXTURE, SetTextureEnable, GetTextureEnable);
    put(WYRENDERSTATE_ANTIALIAS, SetAntialias, GetAntialias);
    put(WYRENDERSTATE_TEXTUREADDRESS, SetTextureAddress, GetTextureAddress);
    put(WYRENDERSTATE_TEXTUREPERSPECTIVE, SetTexturePerspective, GetTexturePerspective);
    put(WYRENDERSTATE_ZENABLE, SetZEnable, GetZEnable);
    put(WYRENDERSTATE_FILLMODE, SetFillMode, GetFillMode);
    put(WYRENDERSTATE_SHADEMODE, SetShadeMode, GetShadeMode);
    put(WYRENDERSTATE_ZWRITEENABLE, SetZWriteEnable, GetZWriteEnable);
    put(WYRENDERSTATE_ALPHATESTENABLE, SetAlphaTestEnable, GetAlphaTestEnable);
    put(WYRENDERSTATE_TEXTUREMAG, SetTextureMag, GetTextureMag);
    put(WYRENDERSTATE_TEXTUREMIN, SetTextureMin, GetTextureMin);
    put(WYRENDERSTATE_SRCBLEND, SetSrcBlend, GetSrcBlend);
    put(WYRENDERSTATE_DESTBLEND, SetDestBlend, GetDestBlend);
    put(WYRENDERSTATE_TEXTUREMAPBLEND, SetTextureMapBlend, GetTextureMapBlend);
    put(WYRENDERSTATE_CULLMODE, SetCullMode, GetCullMode);
    put(WYRENDERSTATE_ZFUNC, SetZFunc, GetZFunc);
    put(WYRENDERSTATE_ALPHAREF, SetAlphaRef, GetAlphaRef);
    put(WYRENDERSTATE_ALPHAFUNC, SetAlphaFunc, GetAlphaFunc);
    put(WYRENDERSTATE_DITHERENABLE, SetDither, GetDither);
    put(WYRENDERSTATE_ALPHABLENDENABLE, SetAlphaBlendEnable, GetAlphaBlendEnable);
    put(WYRENDERSTATE_FOGENABLE, SetFogEnable, GetFogEnable);
    put(WYRENDERSTATE_FOGCOLOR, SetFogColor, GetFogColor);
    put(WYRENDERSTATE_BORDERCOLOR, SetBorderColor, GetBorderColor);
    put(WYRENDERSTATE_TEXTUREADDRESSU, SetTextureAddressU, GetTextureAddressU);
    put(WYRENDERSTATE_TEXTUREADDRESSV, SetTextureAddressV, GetTextureAddressV);
}

int SetRenderState(int state, uint32_t value) {
    // The range is tested before the table is indexed, and the driver last, so that no setter runs
    // through null pointers.
    if (state < 0 || state >= 128 || !g_setters[state] || !Gl().Bound()) return 0;
    return g_setters[state](value) ? 1 : 0;
}

int GetRenderState(int state, uint32_t* value) {
    // On failure *value is left untouched. A cached state not set since the last invalidation
    // reads back as its marker, or as 0 for the blend factors.
    if (!value || state < 0 || state >= 128 || !g_getters[state] || !Gl().Bound()) return 0;
    *value = g_getters[state]();
    return 1;
}

// Puts OpenGL into the engine's starting state, partly by direct calls and partly through the
// cached setters. Does nothing while no driver is bound.
void ApplyDefaultRenderStates() {
    GlFunctions& gl = Gl();
    if (!gl.Bound()) return;
    gl.DepthRange(0.0, 1.0);
    gl.DrawBuffer(BACK);
    gl.ColorMask(1, 1, 1, 1);
    gl.ClearDepth(1.0);
    gl.ClearStencil(0);
    gl.CullFace(BACK);
    SetCullMode(3);
    gl.Hint(FOG_HINT, FASTEST);
    gl.Hint(POLYGON_SMOOTH_HINT, FASTEST);
    gl.Hint(POINT_SMOOTH_HINT, FASTEST);
    gl.Hint(LINE_SMOOTH_HINT, FASTEST);
    SetZEnable(1);
    // Index 4 is LEQUAL, so a surface drawn again at equal depth still passes.
    SetZFunc(4);
    SetZWriteEnable(1);
    SetAlphaTestEnable(0);
    // Index 5 is GREATER: once the test is switched on, only fragments with alpha above 0 pass.
    SetAlphaTest(5, 0);
    gl.Disable(LINE_SMOOTH);
    gl.Disable(POLYGON_SMOOTH);
    gl.Disable(POINT_SMOOTH);
    gl.Enable(DITHER);
    SetLighting(0);
    gl.Disable(COLOR_MATERIAL);
    // Forgets the values just set, so the next call for a state with a marker reaches OpenGL
    // whatever its value.
    InvalidateRenderStateCache();
}

void InvalidateRenderStateCache() { Invalidate(); }

uint32_t GetFpuControlWord() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t w;
    _FPU_GETCW(w);
    return w;
#else
    // Without x87 a saved word is 0 and SetFpuControlWord ignores it, so callers can save and
    // restore on any platform.
    return 0;
#endif
}

// Only x87 has the control word; elsewhere the word is not used.
void SetFpuControlWord([[maybe_unused]] uint32_t word) {
#if defined(__x86_64__) || defined(__i386__)
    // The x87 control word has 16 bits; the cast drops the upper half of the argument.
    fpu_control_t w = static_cast<fpu_control_t>(word);
    _FPU_SETCW(w);
#endif
}

}  // namespace wy3d
