// Devices on the recording driver: creation, viewport and scissor, the
// description, clearing, callbacks, transforms and primitive statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Wy3DApi.h"
#include "Projection.h"
#include "RecorderLog.h"
#include "device/WyDevice.h"

using wytest::Calls;
using wytest::Has;
using wytest::Perspective;
using wytest::Take;

namespace {

// Drives devices through the exported WyDevice functions and checks both their return values and
// the OpenGL and driver calls the recorder wrote down as text. The fixture makes a device object
// without a context; Create gives it one and empties the log. Take hands over the calls logged so
// far and empties the log, so a test that wants only the calls of one step has to Take just before
// it. Settings stay on the device from one case to the next within a test.
void* const kWindow = reinterpret_cast<void*>(0x5150);

// Matches at the start of the text only, so arguments are ignored. The prefix "glColor4f" would
// also count "glColor4fv(...)", which is why a prefix may need its opening bracket.
int CountStarting(const Calls& c, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(c.begin(), c.end(), [&](const std::string& x) { return x.rfind(prefix, 0) == 0; }));
}

class Wy3DDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        device = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "dev"));
        ASSERT_NE(nullptr, device);
    }
    void TearDown() override { Wy3DDeleteAllObjects(0); }
    // A failed ASSERT in here leaves only this helper, and the calling test runs on without a
    // context. The final Take drops the calls of the creation itself.
    void Create(int w = 640, int h = 480) {
        ASSERT_EQ(1, WyDevice_CreateDevice(device, 0, kWindow, w, h));
        Take();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
    // caller gets the zeroed description.
    WyDeviceDesc Desc() {
        WyDeviceDesc d{};
        EXPECT_EQ(1, WyDevice_GetDeviceDesc(device, &d));
        return d;
    }
    WyDevice* device = nullptr;
};

TEST_F(Wy3DDevice, CreationAsksTheDriverOnceAndAppliesTheViewport) {
    wytest::RecorderLog::Clear();
    ASSERT_EQ(1, WyDevice_CreateDevice(device, 0, kWindow, 640, 480));
    const Calls c = Take();
    ASSERT_EQ(1, CountStarting(c, "CreateContext("));
    // The request's fourth word carries the depth code with 0x44.
    const auto request =
        std::find_if(c.begin(), c.end(), [](const std::string& x) { return x.rfind("CreateContext(", 0) == 0; });
    // The text is cut after 23 characters, that is after the digits 004 of the first number, so
    // the rest of the request may vary.
    EXPECT_EQ("CreateContext(ptr,0x004", request->substr(0, 23)) << *request;
    EXPECT_TRUE(Has(c, "glViewport(0,0,640,480)"));
    EXPECT_TRUE(Has(c, "glScissor(0,0,640,480)"));
    EXPECT_EQ(640, Desc().Width);
    EXPECT_EQ(480, Desc().Height);
    // A second creation is refused and changes nothing.
    EXPECT_EQ(0, WyDevice_CreateDevice(device, 0, kWindow, 100, 100));
    EXPECT_EQ(0, CountStarting(Take(), "CreateContext("));
    EXPECT_EQ(640, Desc().Width);
    EXPECT_EQ(1, WyDevice_DestroyDevice(device));
    // Without a context the answer is -1, not 0, so a caller testing for nonzero would take it for
    // success.
    EXPECT_EQ(-1, WyDevice_DestroyDevice(device));
}

TEST_F(Wy3DDevice, FailuresAreReported) {
    auto* other = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "other"));
    EXPECT_EQ(-1, WyDevice_DestroyDevice(other));
    // The driver refuses a context without a window: creation, and the resize
    // that would create, both fail.
    EXPECT_EQ(0, WyDevice_CreateDevice(other, 0, nullptr, 10, 10));
    EXPECT_EQ(0, WyDevice_ResizeDevice(other, 10, 10));
    // With no context behind the device, clearing, presenting and rendering all answer 0.
    EXPECT_EQ(0, WyDevice_Clear(other, 1, 1));
    EXPECT_EQ(0, WyDevice_BackToFront(other, 0, 0, 0));
    EXPECT_EQ(0, WyDevice_Render(other, nullptr));
    // A resize of a device whose context is gone creates it again.
    auto* third = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "third"));
    // Only a device that was once created can be brought back by a resize; the one above never had
    // a window and stays without a context.
    ASSERT_EQ(1, WyDevice_CreateDevice(third, 0, reinterpret_cast<void*>(0x7770), 64, 48));
    ASSERT_EQ(1, WyDevice_DestroyDevice(third));
    wytest::RecorderLog::Clear();
    EXPECT_EQ(1, WyDevice_ResizeDevice(third, 64, 48));
    EXPECT_EQ(1, CountStarting(Take(), "CreateContext("));
}

// A full-screen device is made on its window at the size asked for; when
// the window cannot be moved to full screen it stays a windowed device of
// that size.
TEST_F(Wy3DDevice, FullScreenCreationKeepsTheSizeWhenTheSwitchFails) {
    wytest::RecorderLog::Clear();
    // The 0 reports that full screen was not reached, not that there is no device: the viewport
    // call and the size below show that one was made.
    EXPECT_EQ(0, WyDevice_CreateFullScreenDevice(device, 0, kWindow, 640, 480, 32));
    EXPECT_EQ(0, Wy3DInFullScreen());
    EXPECT_TRUE(Has(Take(), "glViewport(0,0,640,480)"));
    EXPECT_EQ(640, Desc().Width);
    EXPECT_EQ(480, Desc().Height);
}

TEST_F(Wy3DDevice, ResizeChangesTheModeAndTheViewport) {
    Create(640, 480);
    ASSERT_EQ(1, WyDevice_ResizeDevice(device, 320, 240));
    const Calls c = Take();
    // An existing context is resized through a mode change, which must carry the new size.
    EXPECT_TRUE(Has(c, "ChangeMode(ptr,320x240/0x000F,0x300000)"));
    EXPECT_TRUE(Has(c, "glViewport(0,0,320,240)"));
    // The viewport width follows the new size without a SetDeviceDesc call.
    EXPECT_EQ(320, Desc().ViewportWidth);
    EXPECT_EQ(240, Desc().Height);
}

TEST_F(Wy3DDevice, TextureTargetHasOneSlotAndNoContext) {
    auto* texture = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_TEXTURE, "target"));
    ASSERT_EQ(1, WyTexture_Create(texture, 8, 8, 32, 2));
    EXPECT_EQ(0, WyDevice_CreateDeviceOnTexture(device, nullptr, 0, 0, 0, 0));
    ASSERT_EQ(1, WyDevice_CreateDeviceOnTexture(device, texture, 0, 0, 0, 0));
    WyTextureDesc d{};
    // Filled with ones so that the 0 expected below can only come from the call writing it.
    d.Reserved13 = 0xFFFFFFFFu;
    ASSERT_EQ(1, WyTexture_GetTextureDesc(texture, &d));
    EXPECT_EQ(1, d.SlotCount);
    EXPECT_EQ(0u, d.Reserved13);  // this engine names no rendering device in the description
    auto* scene = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SCENE, nullptr));
    // A device on a texture is accepted yet has no context, so drawing is refused with 0 and
    // destroying it answers -1, as for a device never created.
    EXPECT_EQ(0, WyDevice_Render(device, scene));
    EXPECT_EQ(0, WyDevice_DrawScene(device, scene));
    EXPECT_EQ(-1, WyDevice_DestroyDevice(device));
}

TEST_F(Wy3DDevice, ViewportIsTurnedToTheBottomLeftOrigin) {
    Create(640, 480);
    WyDeviceDesc d = Desc();
    d.ViewportX = 10, d.ViewportY = 20, d.ViewportWidth = 300, d.ViewportHeight = 200;
    d.ApplyNow = 1;
    ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &d));
    const Calls c = Take();
    // The description counts y from the top and OpenGL from the bottom: 480 - 20 - 200 = 260.
    EXPECT_TRUE(Has(c, "glViewport(10,260,300,200)"));
    EXPECT_TRUE(Has(c, "glScissor(10,260,300,200)"));
    EXPECT_TRUE(Has(c, "glEnable(0x0C11)"));
    // A smaller projection window enlarges the OpenGL viewport around it.
    d.ProjLeft = -0.5f, d.ProjTop = 0.5f, d.ProjWidth = 1.0f, d.ProjHeight = 1.0f;
    ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &d));
    // The window is 1 wide and 1 high out of a full 2, so the viewport doubles to 600 by 400. A
    // quarter of that lies before the window on each axis, 150 and 100 pixels, which moves the
    // origin from (10,260) to (-140,160).
    EXPECT_TRUE(Has(Take(), "glViewport(-140,160,600,400)"));
    // Without "apply now" nothing reaches OpenGL.
    d.ApplyNow = 0;
    ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &d));
    EXPECT_TRUE(Take().empty());
}

TEST_F(Wy3DDevice, DescriptionRoundTrips) {
    Create();
    WyDeviceDesc in{};
    in.Width = 1, in.Height = 2, in.BitsPerPixel = 3;  // not copied
    in.ProjLeft = -0.75f, in.ProjTop = 0.5f, in.ProjWidth = 1.5f, in.ProjHeight = 1.25f;
    in.MinDepth = 0.1f, in.MaxDepth = 0.9f, in.FieldOfView = 1.1f, in.NearPlane = 2, in.FarPlane = 300;
    in.ViewportX = 4, in.ViewportY = 5, in.ViewportWidth = 60, in.ViewportHeight = 70;
    in.Zoom = 2.5f, in.Perspective = 0, in.ClearDepth = 0, in.ClearBackground = 0, in.Texturing = 0;
    in.WireframeOverlay = 1, in.ShadeLimit = 1;
    in.Extents[0] = 7, in.Extents[1] = 8, in.Extents[2] = 9, in.Extents[3] = 10;
    in.Reserved2[0] = 99;
    ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &in));
    WyDeviceDesc out;
    // A pattern no field should hold, to tell the fields the getter writes from those it leaves
    // alone.
    std::memset(&out, 0xAB, sizeof out);
    ASSERT_EQ(1, WyDevice_GetDeviceDesc(device, &out));
    EXPECT_EQ(0xABABABABu, out.Reserved);  // offset 0 is not written
    EXPECT_EQ(640, out.Width);
    EXPECT_EQ(480, out.Height);
    EXPECT_EQ(16, out.BitsPerPixel);
    // Compares every byte from ProjLeft up to ApplyNow in one go. A field added to that range must
    // survive the round trip too, or this check fails.
    EXPECT_EQ(0, std::memcmp(&in.ProjLeft, &out.ProjLeft,
                             offsetof(WyDeviceDesc, ApplyNow) - offsetof(WyDeviceDesc, ProjLeft)));
    EXPECT_EQ(0, out.ApplyNow);
    // The 99 given above is not kept; the getter writes 0 here.
    EXPECT_EQ(0, out.Reserved2[0]);
    EXPECT_EQ(0, WyDevice_SetDeviceDesc(device, nullptr));
    EXPECT_EQ(0, WyDevice_GetDeviceDesc(device, nullptr));
}

TEST_F(Wy3DDevice, ClearFollowsTheDeviceSwitches) {
    Create();
    auto* scene = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SCENE, "s"));
    struct Case {
        // A part is cleared only when the device flag and the caller's argument both ask for it.
        // In the expected masks 0x4000 is the colour part and 0x0100 the depth part, together
        // 0x4100. With neither, the call is still made with 0 and succeeds.
        int background, depth;  // device flags
        int askColour, askDepth;
        const char* want;
    } cases[] = {
        {1, 1, 1, 1, "glClear(0x4100)"}, {0, 1, 1, 1, "glClear(0x0100)"}, {1, 0, 1, 1, "glClear(0x4000)"},
        {1, 1, 0, 1, "glClear(0x0100)"}, {0, 0, 1, 1, "glClear(0x0000)"},
    };
    for (const Case& k : cases) {
        WyDeviceDesc d = Desc();
        d.ClearBackground = k.background, d.ClearDepth = k.depth;
        WyDevice_SetDeviceDesc(device, &d);
        // Drops whatever setting the description logged, so the search below sees only the clear.
        Take();
        EXPECT_EQ(1, WyDevice_Clear(device, k.askColour, k.askDepth));
        EXPECT_TRUE(Has(Take(), k.want)) << k.want;
    }
    // The background colour is the background material's diffuse, opaque.
    WyObject* bg = WyScene_GetBackgroundMaterial(scene);
    WyMaterialDesc m{};
    WyMaterial_GetMaterialDesc(bg, &m);
    // The alpha of 0.1 must not reach OpenGL, where 1 is expected. The three colour values are
    // exact in binary, so their logged text is predictable.
    m.Diffuse = WyColor(0.25f, 0.5f, 0.75f, 0.1f);
    WyMaterial_SetMaterialDesc(bg, &m);
    EXPECT_EQ(1, WyDevice_PrepareBackground(device, scene));
    EXPECT_TRUE(Has(Take(), "glClearColor(0.25,0.5,0.75,1)"));
}

TEST_F(Wy3DDevice, BestTextureFormatIsOnlyWhatWasGiven) {
    WyImageDesc f{1, 2, 3, 16, 0xF800, 0x7E0, 0x1F, 0};
    WyImageDesc out{};
    EXPECT_EQ(0, WyDevice_GetBestTextureFormat(device, &out));
    // Passing null is answered with 1 but stores nothing, so the getter goes on failing until a
    // real format is given.
    EXPECT_EQ(1, WyDevice_SetBestTextureFormat(device, nullptr));
    EXPECT_EQ(0, WyDevice_GetBestTextureFormat(device, &out));  // nothing was ever set
    EXPECT_EQ(1, WyDevice_SetBestTextureFormat(device, &f));
    EXPECT_EQ(0, WyDevice_GetBestTextureFormat(device, nullptr));
    ASSERT_EQ(1, WyDevice_GetBestTextureFormat(device, &out));
    EXPECT_EQ(0, std::memcmp(&f, &out, sizeof f));
}

// The argument must point to an int that outlives the registration, since it is written through on
// each call.
void CountingCallback(WyDevice*, WyScene*, void* arg) { ++*static_cast<int*>(arg); }

TEST_F(Wy3DDevice, CallbacksNeedAnArgumentAndAreUnique) {
    Create();
    int hits = 0;
    void* f = reinterpret_cast<void*>(&CountingCallback);
    EXPECT_EQ(0, WyDevice_AddPreRenderCallBack(device, f, nullptr));
    EXPECT_EQ(0, WyDevice_AddPreRenderCallBack(device, nullptr, &hits));
    EXPECT_EQ(1, WyDevice_AddPreRenderCallBack(device, f, &hits));
    // The same function with the same argument is refused the second time; otherwise the draw
    // below would count two hits.
    EXPECT_EQ(0, WyDevice_AddPreRenderCallBack(device, f, &hits));
    auto* scene = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SCENE, "s"));
    EXPECT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ(1, hits);
    EXPECT_EQ(1, WyDevice_RemovePreRenderCallBack(device, f, &hits));
    EXPECT_EQ(0, WyDevice_RemovePreRenderCallBack(device, f, &hits));
    // Drawing again after the removal leaves the count at 1, which shows that the callback is
    // really gone.
    EXPECT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ(1, hits);
}

TEST_F(Wy3DDevice, RenderPassPresentsAndReleasesTheContext) {
    Create();
    auto* scene = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SCENE, "s"));
    ASSERT_EQ(1, WyDevice_Render(device, scene));
    const Calls c = Take();
    // Guards the indexing from the end: the size is unsigned, so c.size() - 3 would wrap around on
    // a shorter list.
    ASSERT_GE(c.size(), 3u);
    // The order matters: drawing is flushed, then presented, and the context is released last,
    // since both earlier steps belong to it.
    EXPECT_EQ("glFlush()", c[c.size() - 3]);
    EXPECT_EQ("Present(ptr)", c[c.size() - 2]);
    EXPECT_EQ("MakeCurrent(null)", c.back());
}

TEST_F(Wy3DDevice, MatricesMirrorAndProjectionRoundTrip) {
    Create();
    struct Case {
        // The device counts as mirrored when the product of the three scales is negative. Two
        // negatives cancel, so (-1,-1,1) gives 0, while (-1,-1,-1) gives 1.
        float sx, sy, sz;
        int mirrored;
    } cases[] = {{1, 1, 1, 0}, {-1, 1, 1, 1}, {1, -2, 1, 1}, {-1, -1, 1, 0}, {-1, -1, -1, 1}};
    for (const Case& k : cases) {
        WyMatrix m;
        m.m[0][0] = k.sx, m.m[1][1] = k.sy, m.m[2][2] = k.sz;
        ASSERT_EQ(1, WyDevice_SetTransformationMatrix(device, 1, &m));
        EXPECT_EQ(k.mirrored, device->mirrored) << k.sx << k.sy << k.sz;
    }
    WyMatrix p;
    // Sixteen different values, so a transposed or shifted copy cannot pass. They form no usable
    // projection and are only stored and read back.
    for (int i = 0; i < 16; ++i) (&p.m[0][0])[i] = static_cast<float>(i + 1);
    ASSERT_EQ(1, WyDevice_SetTransformationMatrix(device, 3, &p));
    WyMatrix back;
    WyDevice_GetTransformationMatrix(device, 3, &back);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((&p.m[0][0])[i], (&back.m[0][0])[i]) << i;
}

TEST_F(Wy3DDevice, PrimitivesCountAndRefuse) {
    Create();
    float pos[8][3] = {};
    WyDrawPrimitiveData d{};
    d.VertexCount = 8, d.Transform = 1, d.Positions = pos, d.PositionStride = 12;
    const uint16_t idx[7] = {0, 1, 2, 3, 4, 5, 6};
    struct Case {
        // The counts follow from n. Type 4 takes 7 / 3 = 2 faces and drops the spare index; types
        // 5 and 6 give n - 2, so 5 gives 3 and 6 gives 4, but never less than 0. Type 2 pairs 5
        // into 2 lines, and type 3 counts 5. An unknown type such as 9 still returns 1 and counts
        // nothing.
        int type, n;
        bool indexed;
        int faces, points, lines;
    } cases[] = {{4, 7, true, 2, 0, 0}, {5, 2, false, 0, 0, 0}, {5, 5, false, 3, 0, 0}, {6, 6, true, 4, 0, 0},
                 {1, 5, true, 0, 5, 0}, {2, 5, true, 0, 0, 2},  {3, 5, true, 0, 0, 5},  {9, 5, true, 0, 0, 0}};
    for (const Case& k : cases) {
        auto* scene = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SCENE, nullptr));
        WyDevice_DrawScene(device, scene);  // resets the counters
        // Without indices the vertices themselves are the list, so their number has to match n.
        // With indices all 8 stay available, and the highest index used is 6.
        d.VertexCount = k.indexed ? 8 : k.n;
        EXPECT_EQ(1, WyDevice_DrawPrimitive(device, k.type, k.indexed ? idx : nullptr, k.n, &d));
        WyStats s{};
        WyDevice_GetStats(device, &s);
        EXPECT_EQ(k.faces, s.FacesDrawn) << k.type << "/" << k.n;
        EXPECT_EQ(k.points, s.PointsDrawn) << k.type;
        EXPECT_EQ(k.lines, s.LinesDrawn) << k.type;
    }
    Take();
    EXPECT_EQ(0, WyDevice_DrawPrimitive(device, 4, nullptr, 3, nullptr));
    d.Positions = nullptr;
    EXPECT_EQ(0, WyDevice_DrawPrimitive(device, 4, nullptr, 3, &d));
    d.Positions = pos, d.VertexCount = 0;
    EXPECT_EQ(0, WyDevice_DrawPrimitive(device, 4, nullptr, 3, &d));
    // The refused calls must return before anything reaches OpenGL, so the log emptied above is
    // still empty.
    EXPECT_TRUE(Take().empty());
}

TEST_F(Wy3DDevice, PrimitiveColoursAndScreenPoints) {
    Create();
    float pos[3][4] = {{1, 2, 0, 1}, {3, 4, 0, 1}, {5, 6, 0, 1}};
    // In memory, low byte first, this is 30 20 10 80 in hex. Taking bytes 2, 1, 0, 3 gives 10 20
    // 30 80, which is 16, 32, 48, 128 in the logged call.
    uint32_t colours[3] = {0x80102030, 0x80102030, 0x80102030};
    WyDrawPrimitiveData d{};
    d.VertexCount = 3, d.Transform = 0, d.Positions = pos, d.PositionStride = 16;
    d.Colors = colours, d.ColorStride = 4;
    // With neither indices nor a count, the three vertices of the description are drawn.
    ASSERT_EQ(1, WyDevice_DrawPrimitive(device, 4, nullptr, 0, &d));
    const Calls c = Take();
    // Bytes 2, 1, 0, 3 of each colour; screen points as four floats inside a
    // pixel projection that is undone afterwards.
    EXPECT_TRUE(Has(c, "glColor4ub(16,32,48,128)"));
    EXPECT_TRUE(Has(c, "glVertex4fv(3,4,0,1)"));
    EXPECT_TRUE(Has(c, "glOrtho(0,640,480,0,-1,1)"));
    // Pushes and pops must balance, or the pixel projection would stay in force for later drawing.
    EXPECT_EQ(2, CountStarting(c, "glPushMatrix"));
    EXPECT_EQ(2, CountStarting(c, "glPopMatrix"));
    // With the lighting flag but no normals: neither colours nor lighting.
    d.Lighting = 1;
    ASSERT_EQ(1, WyDevice_DrawPrimitive(device, 4, nullptr, 0, &d));
    const Calls white = Take();
    EXPECT_EQ(0, CountStarting(white, "glColor4ub"));
    EXPECT_EQ(0, CountStarting(white, "glColor4fv"));
    // The vertices are drawn in plain white instead of their own colours.
    EXPECT_TRUE(Has(white, "glColor4f(1,1,1,1)"));
}

TEST_F(Wy3DDevice, TransformVerticesClipFlags) {
    Create();
    WyMatrix view, proj = Perspective();
    WyDevice_SetTransformationMatrix(device, 2, &view);
    WyDevice_SetTransformationMatrix(device, 3, &proj);
    const WyVector pts[4] = {{0, 0, 10}, {0, 0, -10}, {1000, 0, 10}, {0, 0, 10000}};
    // Preset to 7 so that a 0 afterwards proves the entry was written.
    uint32_t flags[4] = {7, 7, 7, 7};
    WyTransformData t{};
    t.Input = pts, t.InputStride = sizeof(WyVector), t.ClipFlags = flags;
    ASSERT_EQ(1, WyDevice_TransformVertices(device, 4, &t, nullptr));
    EXPECT_EQ(0u, flags[0]);      // inside
    EXPECT_EQ(0u, flags[1]);      // behind the camera: w < 0, no bit
    EXPECT_EQ(0x20u, flags[2]);   // right of the frustum
    EXPECT_EQ(0x200u, flags[3]);  // beyond the far plane
    // The combined value keeps only the bits shared by all points. OR would have given 0x220 here;
    // the first point has no bits, so the result is 0.
    EXPECT_EQ(0u, t.CombinedClipFlags);
    const WyVector outside[2] = {{1000, 0, 10}, {2000, 5, 20}};
    // The comma expression swaps the input and then passes the same structure. Both points lie to
    // the right, so their common bit 0x20 survives and the whole group could be skipped.
    ASSERT_EQ(1, WyDevice_TransformVertices(device, 2, &(t.Input = outside, t), nullptr));
    EXPECT_EQ(0x20u, t.CombinedClipFlags);
    // Screen points of the centre of view are the viewport's centre.
    float screen[4];
    // Clip flags are optional, as this call gives none and still succeeds. The stride of 16 leaves
    // room for four floats per point.
    t.ClipFlags = nullptr, t.Screen = screen, t.ScreenStride = 16, t.Input = pts;
    ASSERT_EQ(1, WyDevice_TransformVertices(device, 1, &t, nullptr));
    EXPECT_FLOAT_EQ(320, screen[0]);
    EXPECT_FLOAT_EQ(240, screen[1]);
    // No point to transform: nothing done.
    for (int count : {0, -1}) EXPECT_EQ(0, WyDevice_TransformVertices(device, count, &t, nullptr)) << count;
    t.Screen = nullptr;
    // With neither clip flags nor screen points to write, the call has no output and answers 0.
    EXPECT_EQ(0, WyDevice_TransformVertices(device, 1, &t, nullptr));
    float out[3];
    EXPECT_EQ(1, WyDevice_Transform(device, out, &pts[0], nullptr));
    EXPECT_FLOAT_EQ(320, out[0]);
    EXPECT_EQ(0, WyDevice_Transform(device, nullptr, &pts[0], nullptr));
    // A point off the centre of view, the same through both calls (the
    // test's projection has focal length 1 and turns y downward).
    const WyVector above{2, 1, 10};
    t.Screen = screen, t.Input = &above;
    ASSERT_EQ(1, WyDevice_TransformVertices(device, 1, &t, nullptr));
    ASSERT_EQ(1, WyDevice_Transform(device, out, &above, nullptr));
    // Dividing by the depth gives 2 / 10 = 0.2 and 1 / 10 = 0.1, scaled by half the viewport: x is
    // 320 + 64 = 384 and y is 240 + 24 = 264.
    EXPECT_FLOAT_EQ(320 + 0.2f * 320, screen[0]);
    EXPECT_FLOAT_EQ(240 + 0.1f * 240, screen[1]);
    EXPECT_FLOAT_EQ(screen[0], out[0]);
    EXPECT_FLOAT_EQ(screen[1], out[1]);
    EXPECT_FLOAT_EQ(screen[2], out[2]);
    EXPECT_FLOAT_EQ(0.1f, screen[3]) << "the fourth float is 1 / w, w being the depth 10";
    // The world matrix applies first, then the view: a move then a turn
    // lands where the one matrix made of both, in that order, puts it.
    WyMatrix world, turn, both, identity;
    world.SetRow(3, WyVector(2, 1, 0));
    Wy3DMatrixFromRotation(turn, WyVector(0, 0, 1), 0.5f);
    // The matrix applied first goes last in the product. The order shows in the result: turning
    // first would leave a point on the z axis where it is, while moving first puts it at (2,1,10)
    // and then swings it round.
    Wy3DMultiplyMatrix(both, turn, world);
    WyDevice_SetTransformationMatrix(device, 1, &world);
    WyDevice_SetTransformationMatrix(device, 2, &turn);
    float separate[3];
    ASSERT_EQ(1, WyDevice_Transform(device, separate, &pts[0], nullptr));
    WyDevice_SetTransformationMatrix(device, 1, &identity);
    WyDevice_SetTransformationMatrix(device, 2, &both);
    ASSERT_EQ(1, WyDevice_Transform(device, out, &pts[0], nullptr));
    EXPECT_NEAR(separate[0], out[0], 1e-3f);
    EXPECT_NEAR(separate[1], out[1], 1e-3f);
    // Makes sure the point really left the centre of view; two results both stuck at (320,240)
    // would agree without proving anything.
    EXPECT_GT(std::fabs(out[0] - 320.0f) + std::fabs(out[1] - 240.0f), 10.0f);
}

// The projection the device builds: the bottom argument positive and the
// top negative, so that the engine's y axis points up on screen.
TEST_F(Wy3DDevice, ProjectionKeepsTheEngineYAxisUp) {
    Create(200, 100);
    // Collects the numbers of every logged call of that name, so six values also mean exactly one
    // call was made. Each step skips the number read and the comma or bracket behind it.
    const auto args = [](const Calls& c, const std::string& name) {
        std::vector<double> v;
        for (const std::string& x : c)
            if (x.rfind(name + "(", 0) == 0) {
                std::string rest = x.substr(name.size() + 1);
                for (size_t at = 0; at < rest.size();) {
                    size_t used = 0;
                    v.push_back(std::stod(rest.substr(at), &used));
                    at += used + 1;
                }
            }
        return v;
    };
    struct Case {
        int perspective;
        float zoom;
        const char* call;
        // Half the width of the view: tan(0.7853982 / 2), about 0.414 at the near distance of 1,
        // for the perspective case, and 1 / 2 = 0.5 for the parallel case with zoom 2.
        double half;
    } cases[] = {{1, 1.0f, "glFrustum", std::tan(0.7853982 / 2)}, {0, 2.0f, "glOrtho", 0.5}};
    for (const Case& k : cases) {
        WyDeviceDesc d = Desc();
        // The projection is sent at once only when this flag is set, and the check below reads it
        // from the log.
        d.Perspective = k.perspective, d.Zoom = k.zoom, d.ApplyNow = 1;
        ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &d));
        const std::vector<double> a = args(Take(), k.call);
        ASSERT_EQ(6u, a.size()) << k.call;
        // The device is 200 by 100, so the height is half the width: about 0.207 and 0.25 for the
        // two cases. The third value, the bottom, is the positive one.
        const double expected[6] = {-k.half, k.half, k.half * 0.5, -k.half * 0.5, 1.0, 5000.0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], a[static_cast<size_t>(i)], 1e-4) << k.call << i;
        // A projection made stays until it is changed or a new one is forced.
        EXPECT_EQ(1, device->UpdateProjection(false));
        EXPECT_TRUE(args(Take(), k.call).empty()) << k.call << " made again unasked";
        EXPECT_EQ(1, device->UpdateProjection(true));
        EXPECT_EQ(6u, args(Take(), k.call).size()) << k.call << " not made again when forced";
    }
}

}  // namespace
