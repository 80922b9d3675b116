// Render states as they reach OpenGL, read from the recording driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecorderLog.h"
#include "Wy3DApi.h"

namespace wy3d {
// Declared by hand here, so each parameter list must match its definition or the test program
// fails to link. The return type is not part of the linked name, so a change there has to be
// copied by hand.
void ApplyDefaultRenderStates();
void InvalidateRenderStateCache();
// Takes both factors as the engine's numbers, not OpenGL's; false means the pair was refused.
bool SetBlendFactors(uint32_t, uint32_t);
bool SetAlphaTest(uint32_t, uint32_t);
}  // namespace wy3d

using wytest::Calls;

namespace {

// Each test starts with an engine registered without a window and an empty call log. The expected
// lists are compared whole, so a surplus or reordered call fails as surely as a lost one.
class Wy3DStates : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        // Drops whatever registration itself recorded, so the first Take() of a test sees that
        // test's calls alone.
        wytest::RecorderLog::Clear();
    }
    void TearDown() override { Wy3DDeleteAllObjects(0); }
    static int Set(int state, uint32_t v) { return WyDevice_SetState(nullptr, state, v); }
    static uint32_t Get(int state) {
        // A getter that answers 1 without writing shows up as this pattern and not as a believable
        // 0. The check below is EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(1, WyDevice_GetState(nullptr, state, &v)) << state;
        return v;
    }
    // Empties the log as it reads, so each expectation covers just the calls made since the
    // previous Take().
    static Calls Take() {
        Calls c = wytest::RecorderLog::Calls();
        wytest::RecorderLog::Clear();
        return c;
    }
};

TEST_F(Wy3DStates, CachedSwitchReachesOpenGLOnlyOnChange) {
    EXPECT_EQ(1, Set(WYRENDERSTATE_ZENABLE, 1));
    // The repeat is still accepted with 1 but adds no call: the log below holds one glEnable for
    // two sets.
    EXPECT_EQ(1, Set(WYRENDERSTATE_ZENABLE, 1));
    EXPECT_EQ(Calls{"glEnable(0x0B71)"}, Take());
    // Forgetting the cache leaves OpenGL alone, yet makes the next set of the same value go
    // through again.
    wy3d::InvalidateRenderStateCache();
    EXPECT_EQ(1, Set(WYRENDERSTATE_ZENABLE, 1));
    EXPECT_EQ(Calls{"glEnable(0x0B71)"}, Take());
    EXPECT_EQ(1, Set(WYRENDERSTATE_ZENABLE, 0));
    EXPECT_EQ(Calls{"glDisable(0x0B71)"}, Take());
}

TEST_F(Wy3DStates, BlendHalvesUseTheOtherCachedHalf) {
    // Gives both halves a known start, (2,2), which is glBlendFunc(1,1). Without it the first row
    // could not name the source half it expects. The call itself is thrown away by the Take()
    // after it.
    EXPECT_TRUE(wy3d::SetBlendFactors(2, 2));
    Take();
    // Each half calls OpenGL with the other half as cached, and only on a
    // change.
    const struct {
        // The rows depend on their order, each starting from the cache the previous one left:
        // (2,2), then (2,6), (5,6), two repeats with no call, (5,2) and back to (5,6).
        int state;
        uint32_t value;
        Calls calls;
    } steps[] = {
        {WYRENDERSTATE_DESTBLEND, 6, {"glBlendFunc(0x0001,0x0303)"}},
        {WYRENDERSTATE_SRCBLEND, 5, {"glBlendFunc(0x0302,0x0303)"}},
        {WYRENDERSTATE_DESTBLEND, 6, {}},
        {WYRENDERSTATE_SRCBLEND, 5, {}},
        {WYRENDERSTATE_DESTBLEND, 2, {"glBlendFunc(0x0302,0x0001)"}},
        {WYRENDERSTATE_DESTBLEND, 6, {"glBlendFunc(0x0302,0x0303)"}},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(1, Set(s.state, s.value)) << s.state << " " << s.value;
        EXPECT_EQ(s.calls, Take()) << s.state << " " << s.value;
    }
    // The getters answer in the engine's numbers, 5 and 6, not in the OpenGL factors 0x0302 and
    // 0x0303 sent for them.
    EXPECT_EQ(5u, Get(WYRENDERSTATE_SRCBLEND));
    EXPECT_EQ(6u, Get(WYRENDERSTATE_DESTBLEND));
    // Both at once call OpenGL once, and only on a change.
    EXPECT_TRUE(wy3d::SetBlendFactors(2, 2));
    // The cache held (5,6), so the first call changed both halves and this one changes neither.
    EXPECT_TRUE(wy3d::SetBlendFactors(2, 2));
    EXPECT_EQ(Calls{"glBlendFunc(0x0001,0x0001)"}, Take());
}

// The word is alpha, red, green, blue from the top byte down, while OpenGL takes alpha last:
// 0x80FF0000 gives 1, 0, 0 and 128/255 = 0.501961.
TEST_F(Wy3DStates, FogColourUnpacksTheArgbWord) {
    EXPECT_EQ(1, Set(WYRENDERSTATE_FOGCOLOR, 0x80FF0000));
    EXPECT_EQ(Calls{"glFogfv(0x0B66,1,0,0,0.501961)"}, Take());
    EXPECT_EQ(0x80FF0000u, Get(WYRENDERSTATE_FOGCOLOR));
}

// Values that would index past a lookup table are refused and change
// nothing, as are ids without an operation.
TEST_F(Wy3DStates, RefusesOutOfRangeValuesAndIds) {
    // 0xFFFFFFFF would be -1 in a signed comparison and slip under an upper limit; the id -1 does
    // the same for the state number.
    const struct {
        int state;
        uint32_t value;
    } refused[] = {{WYRENDERSTATE_SRCBLEND, 14},
                   {WYRENDERSTATE_DESTBLEND, 0xFFFFFFFF},
                   {WYRENDERSTATE_FILLMODE, 5},
                   {WYRENDERSTATE_TEXTUREMAPBLEND, 9},
                   {WYRENDERSTATE_ZFUNC, 9},
                   {WYRENDERSTATE_ALPHAFUNC, 1000},
                   {5, 1},
                   {0, 1},
                   {127, 1},
                   {128, 1},
                   {-1, 1}};
    for (const auto& r : refused) {
        EXPECT_EQ(0, Set(r.state, r.value)) << r.state << " " << r.value;
    }
    EXPECT_TRUE(Take().empty());
    // Nothing has been accepted since registration, so these are the unset readings: 0 for a blend
    // factor, all ones for the fill mode.
    EXPECT_EQ(0u, Get(WYRENDERSTATE_SRCBLEND));
    EXPECT_EQ(0xFFFFFFFFu, Get(WYRENDERSTATE_FILLMODE));
    EXPECT_FALSE(wy3d::SetBlendFactors(1, 14));
    EXPECT_FALSE(wy3d::SetAlphaTest(9, 0));
    EXPECT_TRUE(Take().empty());
    // A refused read must leave the caller's variable alone, so the 7 has to survive the calls
    // below.
    uint32_t v = 7;
    EXPECT_EQ(0, WyDevice_GetState(nullptr, 5, &v));
    EXPECT_EQ(0, WyDevice_GetState(nullptr, 200, &v));
    EXPECT_EQ(0, WyDevice_GetState(nullptr, WYRENDERSTATE_ZENABLE, nullptr));
    EXPECT_EQ(7u, v);
}

// Unset states read as a marker: 2 for the texture and the switches, all ones for the others
// listed. As 2 is neither 0 nor 1, the first set of a switch counts as a change either way.
TEST_F(Wy3DStates, CachedGettersStartInvalid) {
    for (int s : {WYRENDERSTATE_TEXTURE, WYRENDERSTATE_ZENABLE, WYRENDERSTATE_ZWRITEENABLE,
                  WYRENDERSTATE_ALPHATESTENABLE, WYRENDERSTATE_ALPHABLENDENABLE, WYRENDERSTATE_FOGENABLE})
        EXPECT_EQ(2u, Get(s)) << s;
    for (int s : {WYRENDERSTATE_FILLMODE, WYRENDERSTATE_SHADEMODE, WYRENDERSTATE_TEXTUREMAPBLEND,
                  WYRENDERSTATE_CULLMODE, WYRENDERSTATE_ZFUNC, WYRENDERSTATE_ALPHAREF, WYRENDERSTATE_ALPHAFUNC})
        EXPECT_EQ(0xFFFFFFFFu, Get(s)) << s;
}

TEST_F(Wy3DStates, EnumeratedStatesMapThroughTheirTables) {
    // The rows share one cache and run in order. Cull modes 2 and 3 each send glEnable again
    // although culling is already on, because the cached value is the mode, not the switch. Mode 7
    // is accepted but sends nothing.
    const struct {
        int state;
        uint32_t value;
        Calls calls;
    } cases[] = {
        {WYRENDERSTATE_FILLMODE, 2, {"glPolygonMode(0x0408,0x1B01)"}},
        {WYRENDERSTATE_FILLMODE, 4, {"glPolygonMode(0x0408,0x1B02)"}},
        {WYRENDERSTATE_SHADEMODE, 1, {"glShadeModel(0x1D00)"}},
        {WYRENDERSTATE_SHADEMODE, 3, {"glShadeModel(0x1D01)"}},
        {WYRENDERSTATE_TEXTUREMAPBLEND, 1, {"glTexEnvi(0x2300,0x2200,0x1E01)"}},
        {WYRENDERSTATE_TEXTUREMAPBLEND, 3, {"glTexEnvi(0x2300,0x2200,0x2101)"}},
        {WYRENDERSTATE_ZFUNC, 4, {"glDepthFunc(0x0203)"}},
        {WYRENDERSTATE_ZFUNC, 0, {"glDepthFunc(0x0202)"}},
        {WYRENDERSTATE_CULLMODE, 1, {"glDisable(0x0B44)"}},
        {WYRENDERSTATE_CULLMODE, 2, {"glEnable(0x0B44)", "glFrontFace(0x0901)"}},
        {WYRENDERSTATE_CULLMODE, 3, {"glEnable(0x0B44)", "glFrontFace(0x0900)"}},
        {WYRENDERSTATE_CULLMODE, 7, {}},
        {WYRENDERSTATE_ZWRITEENABLE, 0, {"glDepthMask(0)"}},
        {WYRENDERSTATE_TEXTUREMAG, 1, {"glTexParameteri(0x0DE1,0x2800,0x2600)"}},
        {WYRENDERSTATE_TEXTUREMIN, 6, {"glTexParameteri(0x0DE1,0x2801,0x2601)"}},
        {WYRENDERSTATE_TEXTUREADDRESS,
         4,
         {"glTexParameteri(0x0DE1,0x2802,0x2900)", "glTexParameteri(0x0DE1,0x2803,0x2900)"}},
        {WYRENDERSTATE_TEXTUREPERSPECTIVE, 1, {"glHint(0x0C50,0x1102)"}},
        {WYRENDERSTATE_ANTIALIAS, 1, {"glEnable(0x0B20)"}},
        {WYRENDERSTATE_DITHERENABLE, 0, {"glDisable(0x0BD0)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(1, Set(c.state, c.value)) << c.state << " " << c.value;
        EXPECT_EQ(c.calls, Take()) << c.state << " " << c.value;
    }
    // Mode 7 made no OpenGL call, yet it is what the cache now holds.
    EXPECT_EQ(7u, Get(WYRENDERSTATE_CULLMODE));
    EXPECT_EQ(1u, Get(WYRENDERSTATE_TEXTUREPERSPECTIVE));
    EXPECT_EQ(1u, Get(WYRENDERSTATE_ANTIALIAS));
    EXPECT_EQ(0u, Get(WYRENDERSTATE_DITHERENABLE));
    EXPECT_EQ(1u, Get(WYRENDERSTATE_TEXTUREMAG));
    // The filter was set as 6 and reached OpenGL as 0x2601; it reads back as 2, so this getter
    // does not return the number given.
    EXPECT_EQ(2u, Get(WYRENDERSTATE_TEXTUREMIN));
}

// Every cached state keeps what it was given: the getter reads it back, and
// giving the same value again reaches OpenGL no more.
TEST_F(Wy3DStates, EveryCachedStateReadsBackAndReachesOpenGLOnce) {
    // Makes every first set below a change, whatever the cache held before.
    wy3d::InvalidateRenderStateCache();
    const struct {
        int state;
        uint32_t value;
    } cases[] = {
        {WYRENDERSTATE_TEXTURE, 1},
        {WYRENDERSTATE_ZENABLE, 1},
        {WYRENDERSTATE_ZWRITEENABLE, 0},
        {WYRENDERSTATE_ALPHATESTENABLE, 1},
        {WYRENDERSTATE_ALPHABLENDENABLE, 1},
        {WYRENDERSTATE_FOGENABLE, 1},
        {WYRENDERSTATE_FILLMODE, 2},
        {WYRENDERSTATE_SHADEMODE, 1},
        {WYRENDERSTATE_TEXTUREMAPBLEND, 3},
        {WYRENDERSTATE_CULLMODE, 3},
        {WYRENDERSTATE_ZFUNC, 4},
        {WYRENDERSTATE_ALPHAFUNC, 5},
        {WYRENDERSTATE_ALPHAREF, 128},
        {WYRENDERSTATE_SRCBLEND, 5},
        {WYRENDERSTATE_DESTBLEND, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(1, Set(c.state, c.value)) << c.state;
        // Asks only that something was sent; the test above pins down the exact calls for many of
        // these states.
        EXPECT_FALSE(Take().empty()) << c.state;
        EXPECT_EQ(c.value, Get(c.state)) << c.state;
        EXPECT_EQ(1, Set(c.state, c.value)) << c.state;
        EXPECT_EQ(Calls{}, Take()) << c.state;
    }
}

TEST_F(Wy3DStates, AddressOfOneAxisLeavesTheOther) {
    EXPECT_EQ(1, Set(WYRENDERSTATE_TEXTUREADDRESSU, 3));
    EXPECT_EQ(Calls{"glTexParameteri(0x0DE1,0x2802,0x2900)"}, Take());
    EXPECT_EQ(3u, Get(WYRENDERSTATE_TEXTUREADDRESSU));
    EXPECT_EQ(1u, Get(WYRENDERSTATE_TEXTUREADDRESSV));
    // With U at 3 and V still at 1 no single value describes both axes, and the combined state
    // reads 0.
    EXPECT_EQ(0u, Get(WYRENDERSTATE_TEXTUREADDRESS));
}

TEST_F(Wy3DStates, AlphaReferenceAndFunctionGoTogether) {
    EXPECT_EQ(1, Set(WYRENDERSTATE_ALPHAFUNC, 5));
    // The reference is not known yet: OpenGL's own 0 stands in for it.
    EXPECT_EQ(Calls{"glAlphaFunc(0x0204,0)"}, Take());
    // The function set before is sent again from the cache with the new reference, scaled from
    // 0..255 to 0..1: 255 becomes 1.
    EXPECT_EQ(1, Set(WYRENDERSTATE_ALPHAREF, 255));
    EXPECT_EQ(Calls{"glAlphaFunc(0x0204,1)"}, Take());
    EXPECT_EQ(1, Set(WYRENDERSTATE_ALPHAREF, 255));
    EXPECT_TRUE(Take().empty());
}

// 0xFF00FF00 is opaque green, sent as 0, 1, 0, 1. The scalar glTexParameter calls carry one value
// and could not pass a colour.
TEST_F(Wy3DStates, BorderColourUsesTheFourComponentForm) {
    EXPECT_EQ(1, Set(WYRENDERSTATE_BORDERCOLOR, 0xFF00FF00));
    EXPECT_EQ(Calls{"glTexParameterfv(0x0DE1,0x1004,0,1,0,1)"}, Take());
}

TEST_F(Wy3DStates, DefaultPassThenInvalidCache) {
    wy3d::ApplyDefaultRenderStates();
    // Compared as a whole, so adding, dropping or moving a default means changing this list too.
    const Calls expected = {
        "glDepthRange(0,1)",     "glDrawBuffer(0x0405)",  "glColorMask(1,1,1,1)",  "glClearDepth(1)",
        "glClearStencil(0)",     "glCullFace(0x0405)",    "glEnable(0x0B44)",      "glFrontFace(0x0900)",
        "glHint(0x0C54,0x1101)", "glHint(0x0C53,0x1101)", "glHint(0x0C51,0x1101)", "glHint(0x0C52,0x1101)",
        "glEnable(0x0B71)",      "glDepthFunc(0x0203)",   "glDepthMask(1)",        "glDisable(0x0BC0)",
        "glAlphaFunc(0x0204,0)", "glDisable(0x0B20)",     "glDisable(0x0B41)",     "glDisable(0x0B10)",
        "glEnable(0x0BD0)",      "glDisable(0x0B50)",     "glDisable(0x0B57)"};
    EXPECT_EQ(expected, Take());
    // The pass has just enabled the depth test, but the cache does not record it: the state reads
    // as unset, and setting 1 sends glEnable once more.
    EXPECT_EQ(2u, Get(WYRENDERSTATE_ZENABLE));
    EXPECT_EQ(1, Set(WYRENDERSTATE_ZENABLE, 1));
    EXPECT_EQ(Calls{"glEnable(0x0B71)"}, Take());
}

}  // namespace

namespace wy3d {
// These stand outside the unnamed namespace because a declaration inside it would name a different
// function, local to this file.
uint32_t GetFpuControlWord();
void SetFpuControlWord(uint32_t);
}  // namespace wy3d

namespace {
TEST(Wy3DFpu, ControlWordRoundTrips) {
    // Kept so that the test can put it back; a changed rounding mode would otherwise carry over
    // into tests run later on this thread.
    const uint32_t saved = wy3d::GetFpuControlWord();
#if defined(__x86_64__) || defined(__i386__)
    // Flipping the bits guarantees a value other than the current one and leaves the rest of the
    // word alone: 0x037F, for example, becomes 0x0F7F.
    wy3d::SetFpuControlWord(saved ^ 0x0C00);  // another rounding mode
    // EXPECT, not ASSERT, so that a mismatch still goes on to the restore below.
    EXPECT_EQ(saved ^ 0x0C00, wy3d::GetFpuControlWord());
#endif
    wy3d::SetFpuControlWord(saved);
    EXPECT_EQ(saved, wy3d::GetFpuControlWord());
}
}  // namespace
