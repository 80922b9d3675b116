// Mesh drawing passes, line meshes, 3D sprites, 2D sprite images and the
// full-screen switch, on the recording driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Wy3DApi.h"
#include "RecorderLog.h"
#include "device/Drawing.h"
#include "device/WyDevice.h"
#include "device/WyVertexLighting.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyScene.h"
#include "objects/WyTexture.h"
#include "win/windows.h"

namespace wy3d {
void InvalidateRenderStateCache();
}

using wytest::Calls;
using wytest::Take;

namespace {

int Count(const Calls& c, const std::string& s) { return static_cast<int>(std::count(c.begin(), c.end(), s)); }
int Index(const Calls& c, const std::string& s) {
    auto it = std::find(c.begin(), c.end(), s);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
}

class Wy3DMeshDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        device = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "dev"));
        ASSERT_EQ(1, WyDevice_CreateDevice(device, 0, reinterpret_cast<void*>(0x5150), 64, 64));
        scene = static_cast<WyScene*>(Wy3DCreateObject(WYCLASS_SCENE, "scene"));
        scene->ambient = 0;
        WyDevice_DrawScene(device, scene);  // the current scene, for lighting
        Take();
    }
    void TearDown() override { Wy3DDeleteAllObjects(0); }
    WyMaterial* Material(float emissiveRed, float alpha) {
        auto* m = static_cast<WyMaterial*>(Wy3DCreateObject(WYCLASS_MATERIAL, nullptr));
        m->emissive = WyColor(emissiveRed, 0, 0, 1);
        m->diffuse.a = alpha;
        return m;
    }
    // Faces over four vertices, one material per face.
    WyMesh* Mesh(const std::vector<WyMaterial*>& materials) {
        auto* mesh = static_cast<WyMesh*>(Wy3DCreateObject(WYCLASS_MESH, nullptr));
        mesh->SetVertexCount(4);
        for (int i = 0; i < 4; ++i) {
            mesh->vertices[i].Position = WyVector(static_cast<float>(i), 0, 0);
            mesh->vertices[i].SetNormal(WyVector(0, 0, -1));
        }
        mesh->SetFaceCount(static_cast<int>(materials.size()));
        for (size_t f = 0; f < materials.size(); ++f) {
            mesh->faces[f].V[0] = 0, mesh->faces[f].V[1] = 1, mesh->faces[f].V[2] = 2;
            mesh->faces[f].Material = materials[f];
        }
        return mesh;
    }
    WyDevice* device = nullptr;
    WyScene* scene = nullptr;
};

TEST_F(Wy3DMeshDraw, GroupsDrawWithoutMaterialThenOpaqueThenTransparent) {
    WyMaterial* a = Material(0.25f, 1);
    WyMaterial* b = Material(0.5f, 0.5f);
    WyMesh* mesh = Mesh({b, nullptr, a, b});
    ASSERT_EQ(1, WyMesh_Render(mesh, device, nullptr));
    ASSERT_EQ(3u, mesh->groups.size());
    EXPECT_EQ(b, mesh->groups[0].material);
    EXPECT_EQ(nullptr, mesh->groups[1].material);
    EXPECT_EQ(a, mesh->groups[2].material);
    const Calls c = Take();
    const int none = Index(c, "glColor4fv(0,0,0,1)");
    const int opaque = Index(c, "glColor4fv(0.25,0,0,1)");
    const int glass = Index(c, "glColor4fv(0.5,0,0,0.5)");
    ASSERT_GE(none, 0);
    EXPECT_LT(none, opaque);
    EXPECT_LT(opaque, glass);
    EXPECT_EQ(6, Count(c, "glColor4fv(0.5,0,0,0.5)"));  // both faces of B
    WyStats s{};
    WyDevice_GetStats(device, &s);
    EXPECT_EQ(4, s.FacesDrawn);
    // A mesh whose faces have no material at all draws them in the default one.
    WyMesh* plain = Mesh({nullptr, nullptr});
    ASSERT_EQ(1, WyMesh_Render(plain, device, nullptr));
    EXPECT_GT(Count(Take(), "glColor4fv(0,0,0,1)"), 0);
}

// Each group goes to the driver in one array draw over the mesh's vertex
// records; an index past the vertex count is left out of it, so the
// triangles are put together from the indices that remain, as they were
// when the vertices went one by one.
TEST_F(Wy3DMeshDraw, EachGroupIsOneArrayDrawWithoutIndicesNamingNoVertex) {
    WyMesh* mesh = Mesh({Material(0.25f, 1), nullptr});
    mesh->faces[1].V[1] = 9;
    mesh->flags &= ~WYMESH_OPTIMIZED;
    WyMesh_Render(mesh, device, nullptr);
    const Calls c = Take();
    EXPECT_EQ(2, Count(c, "glVertexPointer(3,0x1406,32,ptr)"));
    EXPECT_EQ(2, Count(c, "glTexCoordPointer(2,0x1406,32,ptr)"));
    EXPECT_EQ(2, Count(c, "glColorPointer(4,0x1406,0,ptr)"));
    // The group without a material comes first: 2 of its 3 indices.
    const int first = Index(c, "glDrawElements(0x0004,2,0x1403,ptr)");
    const int second = Index(c, "glDrawElements(0x0004,3,0x1403,ptr)");
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(2, Count(c, "glBegin(0x0004)"));
    // The arrays are switched off again after each draw.
    EXPECT_EQ(Count(c, "glEnableClientState(0x8074)"), Count(c, "glDisableClientState(0x8074)"));
    EXPECT_EQ(Count(c, "glEnableClientState(0x8076)"), Count(c, "glDisableClientState(0x8076)"));
}

TEST_F(Wy3DMeshDraw, TwoSidedTransparencyDrawsBackFacesFirst) {
    WyMaterial* m = Material(0, 0.5f);
    m->twoSided = 1;
    WyMesh* mesh = Mesh({m});
    wy3d::InvalidateRenderStateCache();
    Take();
    WyMesh_Render(mesh, device, nullptr);
    Calls c = Take();
    EXPECT_EQ(2, Count(c, "glBegin(0x0004)"));
    const int back = Index(c, "glFrontFace(0x0901)");
    ASSERT_GE(back, 0);
    EXPECT_GT(Index(c, "glFrontFace(0x0900)"), back);
    // Additive blending counts as transparent too: twice.
    m->diffuse.a = 1;
    m->destBlend = 2;
    WyMesh_Render(mesh, device, nullptr);
    EXPECT_EQ(2, Count(Take(), "glBegin(0x0004)"));
    // Opaque and two-sided: once, culling off.
    m->destBlend = 1;
    wy3d::InvalidateRenderStateCache();
    WyMesh_Render(mesh, device, nullptr);
    c = Take();
    EXPECT_EQ(1, Count(c, "glBegin(0x0004)"));
    EXPECT_EQ(1, Count(c, "glDisable(0x0B44)"));
}

TEST_F(Wy3DMeshDraw, DepthOnlyAndWireframeOverlay) {
    WyMaterial* m = Material(0, 1);
    m->fillMode = 4;
    WyMesh* mesh = Mesh({m});
    WyMesh_Render(mesh, device, nullptr);
    Calls c = Take();
    EXPECT_EQ(1, Count(c, "glBegin(0x0004)"));
    EXPECT_EQ(0, Count(c, "glColor4fv(0,0,0,1)"));
    EXPECT_EQ(0,
              std::count_if(c.begin(), c.end(), [](const std::string& s) { return s.rfind("glTexCoord2fv", 0) == 0; }));
    m->fillMode = 3;
    WyDeviceDesc d{};
    WyDevice_GetDeviceDesc(device, &d);
    d.WireframeOverlay = 1;
    WyDevice_SetDeviceDesc(device, &d);
    WyMesh_Render(mesh, device, nullptr);
    c = Take();
    EXPECT_EQ(2, Count(c, "glBegin(0x0004)"));
    const int lines = Index(c, "glPolygonMode(0x0408,0x1B01)");
    ASSERT_GE(lines, 0);
    EXPECT_GT(Index(c, "glColor4f(1,1,1,1)"), lines);
    // The wireframe render type draws a filled material's faces as their edges.
    d.WireframeOverlay = 0;
    WyDevice_SetDeviceDesc(device, &d);
    device->shadeLimit = 0;
    WyMesh_Render(mesh, device, nullptr);
    c = Take();
    EXPECT_GE(Index(c, "glPolygonMode(0x0408,0x1B01)"), 0);
}

// A mirrored world matrix turns the eye through the origin: the highlight
// a mirrored mesh shows with the camera on one side is the one an unmirrored
// mesh shows with the camera on the other.
TEST_F(Wy3DMeshDraw, AMirroredWorldTurnsTheEyeThroughTheOrigin) {
    WyMaterial* m = Material(0, 1);
    m->specular = WyColor(0.25f, 0.25f, 0.25f, 1);
    m->power = 10;
    WyMesh* mesh = Mesh({m});
    auto* light = static_cast<WyLight*>(Wy3DCreateObject(WYCLASS_LIGHT, nullptr));
    WyLightDesc ld{};
    WyLight_GetLightDesc(light, &ld);
    ld.Type = 3, ld.Specular = 1, ld.Range = 100;
    WyLight_SetLightDesc(light, &ld);
    wy3d::Lighting().ClearLights();
    wy3d::Lighting().AddLight(light);
    auto* camera = static_cast<WyMoveable*>(Wy3DCreateObject(WYCLASS_MOVEABLE, "camera"));
    scene->camera = camera;
    const auto coloursSeen = [&](float cameraZ, float worldScaleX) {
        WyMatrix c, w;
        c.m[3][1] = 4, c.m[3][2] = cameraZ;
        WyMoveable_SetWorldMatrix(camera, &c, 0);
        w.m[0][0] = worldScaleX;
        WyDevice_SetTransformationMatrix(device, 1, &w);
        Take();
        WyMesh_Render(mesh, device, nullptr);
        Calls colours;
        for (const std::string& call : Take())
            if (call.rfind("glColor4fv(", 0) == 0) colours.push_back(call);
        return colours;
    };
    const Calls mirrored = coloursSeen(10, -1);
    ASSERT_FALSE(mirrored.empty());
    EXPECT_EQ(coloursSeen(-10, 1), mirrored);
    EXPECT_NE(coloursSeen(10, 1), mirrored);
}

// A moveable drawn without depth writes or without the depth test has them
// only for its own groups: the next object finds both on again.
TEST_F(Wy3DMeshDraw, DepthSwitchedOffForAMoveableComesBackAfterIt) {
    WyMesh* mesh = Mesh({Material(0, 1)});
    auto* m = static_cast<WyMoveable*>(Wy3DCreateObject(WYCLASS_MOVEABLE, nullptr));
    WyMoveable_SetMesh(m, mesh);
    for (uint32_t flag : {0x80000u, 0x200000u}) {
        m->flags |= flag;
        WyMesh_Render(mesh, device, m);
        m->flags &= ~flag;
        for (uint32_t state : {WYRENDERSTATE_ZENABLE, WYRENDERSTATE_ZWRITEENABLE}) {
            uint32_t value = 0;
            ASSERT_EQ(1, WyDevice_GetState(device, state, &value));
            EXPECT_EQ(1u, value) << std::hex << flag << " state " << std::dec << state;
        }
    }
    const Calls c = Take();
    EXPECT_EQ(1, Count(c, "glDepthMask(0)"));
    EXPECT_EQ(1, Count(c, "glDisable(0x0B71)"));
}

TEST_F(Wy3DMeshDraw, ChannelsBlendOverTheMeshUnlessTheMoveableRefuses) {
    WyMesh* mesh = Mesh({Material(0, 1)});
    WyMaterial* detail = Material(0, 1);
    const int ch = mesh->AddChannel(detail, 0);
    ASSERT_EQ(0, ch);
    mesh->channels[0].uv[2] = WyUV(0.5f, 0.25f);
    mesh->channels[0].sourceBlend = 9;  // destination colour
    mesh->channels[0].destBlend = 1;    // zero
    mesh->channels[0].active = 1;
    auto* m = static_cast<WyMoveable*>(Wy3DCreateObject(WYCLASS_MOVEABLE, nullptr));
    WyMoveable_SetMesh(m, mesh);
    wy3d::InvalidateRenderStateCache();
    Take();
    WyMesh_Render(mesh, device, m);
    Calls c = Take();
    EXPECT_EQ(2, Count(c, "glBegin(0x0004)"));
    EXPECT_EQ(1, Count(c, "glBlendFunc(0x0306,0x0000)"));
    EXPECT_EQ(1, Count(c, "glTexCoord2fv(0.5,0.25)"));
    // A moveable without its channel flag draws the mesh alone.
    m->flags &= ~WYMOVEABLE_RENDERCHANNELS;
    WyMesh_Render(mesh, device, m);
    c = Take();
    EXPECT_EQ(1, Count(c, "glBegin(0x0004)"));
    EXPECT_EQ(0, Count(c, "glTexCoord2fv(0.5,0.25)"));
    // Nor does a mesh whose own channel flag is clear.
    m->flags |= WYMOVEABLE_RENDERCHANNELS;
    mesh->flags &= ~WYMESH_CHANNELS;
    WyMesh_Render(mesh, device, m);
    c = Take();
    EXPECT_EQ(1, Count(c, "glBegin(0x0004)"));
    EXPECT_EQ(0, Count(c, "glTexCoord2fv(0.5,0.25)"));
}

// Corners behind the camera (w < 0) land mirrored through the viewport's
// centre: the extents take |1 / w|.
TEST_F(Wy3DMeshDraw, ScreenExtentsOfCornersBehindTheCamera) {
    WyMesh* mesh = Mesh({Material(0, 1)});
    device->combined = WyMatrix();
    device->combined.m[3][3] = -1;
    device->ResetObjectExtents();
    wy3d::AddScreenExtents(mesh, device);
    int32_t e[4];
    device->GetObjectExtents(e);
    // The box runs from x 0 to 3 at y 0 on a 64 x 64 viewport.
    EXPECT_EQ(32, e[0]);
    EXPECT_EQ(32, e[1]);
    EXPECT_EQ(3 * 32 + 32, e[2]);
    EXPECT_EQ(32, e[3]);
    // A box with depth, its z turned into screen height: the far corners
    // reach the top row.
    WyMesh* deep = Mesh({Material(0, 1)});
    deep->vertices[3].Position = WyVector(3, 0, 1);
    device->combined.m[2][1] = 1;
    device->ResetObjectExtents();
    wy3d::AddScreenExtents(deep, device);
    device->GetObjectExtents(e);
    EXPECT_EQ(0, e[1]);
    EXPECT_EQ(32, e[3]);
}

TEST_F(Wy3DMeshDraw, LineMeshesDrawLinesInTheirColours) {
    WyMesh* mesh = Mesh({});
    mesh->flags |= WYMESH_LINES | WYMESH_PRELIT;
    mesh->vertices[0].Color() = 0x80102030;
    mesh->SetLineCount(1);
    mesh->lines[0].V[0] = 0, mesh->lines[0].V[1] = 3;
    WyMesh_Render(mesh, device, nullptr);
    const Calls c = Take();
    EXPECT_EQ(1, Count(c, "glBegin(0x0001)"));
    EXPECT_EQ(1, Count(c, "glColor4ub(16,32,48,128)"));
    EXPECT_EQ(1, Count(c, "glVertex3fv(3,0,0)"));
    WyStats s{};
    WyDevice_GetStats(device, &s);
    EXPECT_EQ(1, s.LinesDrawn);
    // The pick geometry is two faces over four corners per line.
    EXPECT_EQ(4u, mesh->linePickPositions.size());
    EXPECT_EQ(6u, mesh->linePickFaces.size());
}

TEST_F(Wy3DMeshDraw, SpriteQuadIsDrawnInTheMaterialColour) {
    auto* s = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SPRITE3D, "s"));
    WyMaterial* m = Material(0, 1);
    m->diffuse = WyColor(0.25f, 0.5f, 0.75f, 1);
    WySprite3DDesc d{};
    WySprite3D_GetSpriteDesc(s, &d);
    d.Material = m;
    d.HalfWidth = 2, d.HalfHeight = 1, d.OffsetX = 1;
    WySprite3D_SetSpriteDesc(s, &d);
    Take();
    ASSERT_EQ(1, WyMoveable_Render(s, device, 1));
    const Calls c = Take();
    EXPECT_EQ(1, Count(c, "glBegin(0x0007)"));
    EXPECT_EQ(1, Count(c, "glColor4f(0.25,0.5,0.75,1)"));
    EXPECT_EQ(1, Count(c, "glVertex3fv(0,1,0)"));   // top left: (-1 + 1) x 2
    EXPECT_EQ(1, Count(c, "glVertex3fv(4,-1,0)"));  // bottom right
    EXPECT_EQ(1, Count(c, "glTexCoord2fv(1,1)"));
    // The rectangle it leaves is that of its corners on the screen, as a
    // mesh of the same corners would leave it.
    d.OffsetY = 1;
    WySprite3D_SetSpriteDesc(s, &d);
    ASSERT_EQ(1, WyMoveable_Render(s, device, 1));
    WyMoveableDesc md{};
    ASSERT_EQ(1, WyMoveable_GetMoveableDesc(s, &md));
    WyMesh* same = Mesh({});
    same->SetVertexCount(2);
    same->vertices[0].Position = WyVector(0, 2, 0);
    same->vertices[1].Position = WyVector(4, 0, 0);
    device->ResetObjectExtents();
    wy3d::AddScreenExtents(same, device);
    int32_t e[4];
    device->GetObjectExtents(e);
    EXPECT_EQ(e[0], md.Left);
    EXPECT_EQ(e[1], md.Top);
    EXPECT_EQ(e[2], md.Right);
    EXPECT_EQ(e[3], md.Bottom);
    EXPECT_LT(md.Top, md.Bottom);
}

// The turning modes of a 3D sprite, with the camera at the origin looking
// along z.
TEST_F(Wy3DMeshDraw, SpritesTurnTowardsTheCamera) {
    auto* s = static_cast<WySprite3D*>(Wy3DCreateObject(WYCLASS_SPRITE3D, "s"));
    const float k = 1.0f / std::sqrt(5.0f);
    struct Case {
        int mode;
        WyVector position;
        int row;
        WyVector expected;
    } cases[] = {
        {1, {0, 5, 10}, 1, {0, 2 * k, -k}},  // about x: the new up vector
        {1, {0, 5, 10}, 2, {0, k, 2 * k}},   // pointing from the camera
        {2, {5, 3, 10}, 0, {2 * k, 0, -k}},  // about y: the new right vector
        {2, {5, 3, 10}, 2, {k, 0, 2 * k}},
    };
    for (const Case& c : cases) {
        WyMatrix w;
        w.SetRow(3, c.position);
        WyMoveable_SetWorldMatrix(s, &w, 0);
        s->mode = c.mode;
        wy3d::OrientSprite3D(s, device);
        const WyVector row = s->world.GetRow(c.row);
        EXPECT_NEAR(c.expected.x, row.x, 1e-5) << c.mode << " row " << c.row;
        EXPECT_NEAR(c.expected.y, row.y, 1e-5) << c.mode << " row " << c.row;
        EXPECT_NEAR(c.expected.z, row.z, 1e-5) << c.mode << " row " << c.row;
    }
    // A billboard takes the camera's turn and keeps its own place.
    WyMatrix turned;
    Wy3DMatrixFromRotation(turned, WyVector(0, 1, 0), 0.5f);
    WyMoveable_SetWorldMatrix(scene->camera, &turned, 0);
    WyMatrix w;
    w.SetRow(3, WyVector(1, 2, 3));
    WyMoveable_SetWorldMatrix(s, &w, 0);
    s->mode = 0;
    wy3d::OrientSprite3D(s, device);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(turned.GetRow(r), s->world.GetRow(r)) << r;
    EXPECT_EQ(WyVector(1, 2, 3), s->world.GetRow(3));
}

TEST_F(Wy3DMeshDraw, SpriteImageIsCutToTheDevice) {
    auto* sprite = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_SPRITE, "img"));
    EXPECT_EQ(0, WySprite_Draw(sprite, device, nullptr, nullptr));
    ASSERT_EQ(1, WyTexture_Create(sprite, 32, 32, 32, 0));
    int32_t dst[4] = {48, 0, 80, 32};
    Take();
    ASSERT_EQ(1, WySprite_Draw(sprite, device, nullptr, dst));
    const Calls c = Take();
    EXPECT_EQ(1, Count(c, "Blit(0,0,16,32,48,0,64,32)"));
    EXPECT_EQ(1, Count(c, "TexImage(0x8057,32,32,0x80E1,0x1401,ptr)"));
    EXPECT_EQ(1, Count(c, "glPixelStorei(0x0CF2,32)"));  // rows of the image's own length
    EXPECT_EQ(1, Count(c, "glColor4f(1,1,1,1)"));        // the image's own colours
    // Drawn again, the image already in video memory is bound, not sent again.
    const std::string bind = "BindTextureHandle(" + std::to_string(static_cast<WySprite*>(sprite)->handle) + ")";
    ASSERT_EQ(1, WySprite_Draw(sprite, device, nullptr, dst));
    const Calls again = Take();
    EXPECT_EQ(1, Count(again, bind));
    EXPECT_EQ(0, Count(again, "TexImage(0x8057,32,32,0x80E1,0x1401,ptr)"));
    EXPECT_LT(Index(again, bind), Index(again, "Blit(0,0,16,32,48,0,64,32)"));
    // Drawn at twice its size, the part cut off the device is cut off the
    // source by half as much, on each side.
    int32_t right[4] = {32, 0, 96, 64}, topLeft[4] = {-32, -32, 32, 32}, bottom[4] = {0, 32, 32, 96};
    ASSERT_EQ(1, WySprite_Draw(sprite, device, nullptr, right));
    ASSERT_EQ(1, WySprite_Draw(sprite, device, nullptr, topLeft));
    ASSERT_EQ(1, WySprite_Draw(sprite, device, nullptr, bottom));
    const Calls scaled = Take();
    EXPECT_EQ(1, Count(scaled, "Blit(0,0,16,32,32,0,64,64)"));
    EXPECT_EQ(1, Count(scaled, "Blit(16,16,32,32,0,0,32,32)"));
    EXPECT_EQ(1, Count(scaled, "Blit(0,0,32,16,0,32,32,64)"));
    // Wholly off the device on any side: nothing is drawn.
    const int32_t away[][4] = {{70, 0, 90, 10}, {0, 70, 10, 90}, {-30, 0, -1, 10}, {0, -30, 10, -1}};
    for (const auto& a : away) {
        int32_t d[4] = {a[0], a[1], a[2], a[3]};
        EXPECT_EQ(0, WySprite_Draw(sprite, device, nullptr, d)) << d[0] << "," << d[1];
    }
    const Calls off = Take();
    EXPECT_EQ(0, std::count_if(off.begin(), off.end(), [](const std::string& e) { return e.rfind("Blit(", 0) == 0; }));
    EXPECT_EQ(0, WySprite_Draw(sprite, nullptr, nullptr, nullptr));
}

TEST_F(Wy3DMeshDraw, FullScreenIsExclusiveAndComesBack) {
    WinSetBackend(WinBackend::Headless);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Wy3DFullWindow";
    RegisterClass(&wc);
    HWND parent =
        CreateWindow("Wy3DFullWindow", "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND child =
        CreateWindow("Wy3DFullWindow", "c", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent && child);
    auto* d = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "full"));
    ASSERT_EQ(1, WyDevice_CreateDevice(d, 0, child, 0, 0));
    WyDeviceDesc desc{};
    WyDevice_GetDeviceDesc(d, &desc);
    EXPECT_EQ(100, desc.Width);
    EXPECT_EQ(50, desc.Height);
    Take();
    ASSERT_EQ(1, WyDevice_GoFullScreen(d, 640, 480, 32, 0));
    EXPECT_EQ(1, Wy3DInFullScreen());
    EXPECT_EQ(nullptr, GetParent(child));
    Calls c = Take();
    // The mode record says full screen at 32 bits per pixel.
    EXPECT_EQ(1, Count(c, "ChangeMode(ptr,640x480/0x002F,0x4B00000)"));
    // Only one device may be in full screen, and none is created meanwhile.
    EXPECT_EQ(0, WyDevice_GoFullScreen(d, 640, 480, 32, 0));
    auto* other = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "other"));
    EXPECT_EQ(0, WyDevice_CreateDevice(other, 0, reinterpret_cast<void*>(0x99), 10, 10));
    Take();
    EXPECT_EQ(1, WyDevice_StopFullScreen(d));
    EXPECT_EQ(0, Wy3DInFullScreen());
    // Back in a window at the display's depth.
    char windowed[64];
    std::snprintf(windowed, sizeof windowed, "ChangeMode(ptr,100x50/0x000%X,0x4B00000)",
                  0xCu | static_cast<unsigned>((d->displayBitsPerPixel / 8 - 1) & 3));
    EXPECT_EQ(1, Count(Take(), windowed));
    EXPECT_EQ(parent, GetParent(child));
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(100, r.right - r.left);
    EXPECT_EQ(50, r.bottom - r.top);
    WyDevice_GetDeviceDesc(d, &desc);
    EXPECT_EQ(100, desc.Width);
    EXPECT_EQ(0, WyDevice_StopFullScreen(d));
    DestroyWindow(child);
    DestroyWindow(parent);
}

}  // namespace
