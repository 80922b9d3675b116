// Materials made current, vertex lighting, the scene pass (fog, transparent
// order, sort functions) and picking, on the recording driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Wy3DApi.h"
#include "Projection.h"
#include "RecorderLog.h"
#include "WyArray.h"
#include "device/WyDevice.h"
#include "device/WyVertexLighting.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyScene.h"

namespace wy3d {
void InvalidateRenderStateCache();
}

using wytest::Calls;
using wytest::Has;
using wytest::Perspective;
using wytest::Take;

namespace {

class Wy3DDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        device = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "dev"));
        ASSERT_EQ(1, WyDevice_CreateDevice(device, 0, reinterpret_cast<void*>(0x5150), 400, 400));
        WyDeviceDesc d{};
        WyDevice_GetDeviceDesc(device, &d);
        d.FieldOfView = 1.5707964f;  // matches the focal length of Perspective()
        WyDevice_SetDeviceDesc(device, &d);
        WyMatrix p = Perspective();
        WyDevice_SetTransformationMatrix(device, 3, &p);
        scene = static_cast<WyScene*>(Wy3DCreateObject(WYCLASS_SCENE, "scene"));
        Take();
    }
    void TearDown() override { Wy3DDeleteAllObjects(0); }

    void SetAmbient(uint32_t ambient) {
        WySceneDesc sd{};
        WyScene_GetSceneDesc(scene, &sd);
        sd.Ambient = ambient;
        WyScene_SetSceneDesc(scene, &sd);
    }
    WyMaterial* Material(float alpha) {
        auto* m = static_cast<WyMaterial*>(Wy3DCreateObject(WYCLASS_MATERIAL, nullptr));
        WyMaterialDesc d{};
        WyMaterial_GetMaterialDesc(m, &d);
        d.Diffuse.a = alpha;
        WyMaterial_SetMaterialDesc(m, &d);
        return m;
    }
    // A square of half size h at depth z facing the camera, in a moveable.
    WyMoveable* Square(float x, float y, float z, float h, WyMaterial* material) {
        auto* mesh = static_cast<WyMesh*>(Wy3DCreateObject(WYCLASS_MESH, nullptr));
        mesh->SetVertexCount(4);
        const float c[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
        for (int i = 0; i < 4; ++i) {
            mesh->vertices[i].Position = WyVector(c[i][0], c[i][1], 0);
            mesh->vertices[i].SetNormal(WyVector(0, 0, -1));
        }
        mesh->SetFaceCount(2);
        const uint16_t f[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k) mesh->faces[i].V[k] = f[i][k];
            mesh->faces[i].Normal = WyVector(0, 0, -1);
            mesh->faces[i].Material = material;
        }
        auto* m = static_cast<WyMoveable*>(Wy3DCreateObject(WYCLASS_MOVEABLE, nullptr));
        WyMoveable_SetMesh(m, mesh);
        WyMatrix w;
        w.m[3][0] = x, w.m[3][1] = y, w.m[3][2] = z;
        WyMoveable_SetWorldMatrix(m, &w, 0);
        WyScene_AttachObject(scene, m);
        return m;
    }
    WyDevice* device = nullptr;
    WyScene* scene = nullptr;
};

// --- materials -----------------------------------------------------------------------------

TEST_F(Wy3DDrawing, MaterialBlendingDepthWritesAndCulling) {
    struct Case {
        const char* what;
        float alpha;
        int dest, twoSided, fill;
        bool mirrored;
        std::vector<std::string> want;
    } cases[] = {
        {"opaque", 1, 1, 0, 3, false, {"glDisable(0x0BE2)", "glDepthMask(1)", "glFrontFace(0x0900)"}},
        {"half alpha", 0.5f, 1, 0, 3, false, {"glBlendFunc(0x0302,0x0303)", "glEnable(0x0BE2)", "glDepthMask(0)"}},
        {"additive", 1, 2, 0, 3, false, {"glBlendFunc(0x0001,0x0001)", "glEnable(0x0BE2)", "glDepthMask(0)"}},
        {"two-sided", 1, 1, 1, 3, false, {"glDisable(0x0B44)"}},
        {"mirrored", 1, 1, 0, 3, true, {"glEnable(0x0B44)", "glFrontFace(0x0901)"}},
        {"depth only",
         1,
         1,
         0,
         4,
         false,
         {"glColorMask(0,0,0,0)", "glDepthMask(1)", "glShadeModel(0x1D00)", "glDisable(0x0DE1)"}},
    };
    for (const Case& k : cases) {
        WyMaterial* m = Material(k.alpha);
        WyMaterialDesc d{};
        WyMaterial_GetMaterialDesc(m, &d);
        d.DestBlend = k.dest, d.TwoSided = k.twoSided, d.FillMode = k.fill;
        WyMaterial_SetMaterialDesc(m, &d);
        WyMatrix w;
        if (k.mirrored) w.m[0][0] = -1;
        WyDevice_SetTransformationMatrix(device, 1, &w);
        wy3d::InvalidateRenderStateCache();
        Take();
        ASSERT_EQ(1, WyMaterial_SetAsCurrent(m, device)) << k.what;
        const Calls c = Take();
        for (const auto& s : k.want) EXPECT_TRUE(Has(c, s)) << k.what << ": " << s;
        EXPECT_EQ(m, device->currentMaterial);
    }
    // A device limited to flat shading draws smooth materials flat.
    WyMaterial* smooth = Material(1);
    device->shadeLimit = 1;
    wy3d::InvalidateRenderStateCache();
    Take();
    ASSERT_EQ(1, WyMaterial_SetAsCurrent(smooth, device));
    EXPECT_TRUE(Has(Take(), "glShadeModel(0x1D00)"));
    device->shadeLimit = 2;
    // A copy into a textured material keeps its texture when the source has none.
    WyMaterial* textured = Material(1);
    textured->texture = reinterpret_cast<WyTexture*>(Wy3DCreateObject(WYCLASS_TEXTURE, "t"));
    WyObject* into = textured;
    ASSERT_EQ(1, Wy3DCreateCopy(nullptr, smooth, &into));
    EXPECT_NE(nullptr, textured->texture);
    // A device without context changes nothing.
    auto* bare = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "bare"));
    EXPECT_EQ(0, WyMaterial_SetAsCurrent(Material(1), bare));
    EXPECT_EQ(nullptr, bare->currentMaterial);
    EXPECT_TRUE(Take().empty());
}

// --- vertex lighting ----------------------------------------------------------------------------

TEST_F(Wy3DDrawing, LightingWithoutLightsIsTheClampedBase) {
    SetAmbient(0x00FFFFFF);
    WyMaterial* m = Material(0.6f);
    m->ambient = WyColor(0.5f, 0.25f, 0.2f, 1);
    m->emissive = WyColor(0.7f, 0.1f, 0.0f, 1);
    auto& l = wy3d::Lighting();
    l.ClearLights();
    WyMatrix id;
    l.PrepareForMatrix(id, id, WyVector(0, 0, -10));
    l.SetMaterial(m, scene);
    const WyVector p(0, 0, 0), n(0, 0, -1);
    l.ComputeColors(1, &p, 12, &n, 12, nullptr, 0);
    EXPECT_FLOAT_EQ(1.0f, l.Color(0)[0]);
    EXPECT_FLOAT_EQ(0.35f, l.Color(0)[1]);
    EXPECT_FLOAT_EQ(0.2f, l.Color(0)[2]);
    EXPECT_FLOAT_EQ(0.6f, l.Color(0)[3]);
}

TEST_F(Wy3DDrawing, PointLightReachesStrictlyInsideItsRange) {
    auto* light = static_cast<WyLight*>(Wy3DCreateObject(WYCLASS_LIGHT, nullptr));
    WyLightDesc ld{};
    WyLight_GetLightDesc(light, &ld);
    ld.Range = 10;
    WyLight_SetLightDesc(light, &ld);
    WyMatrix w;
    w.m[3][2] = 10;
    WyMoveable_SetWorldMatrix(light, &w, 0);
    SetAmbient(0);
    WyMaterial* m = Material(1);
    m->diffuse = WyColor(0.5f, 0.5f, 0.5f, 1);
    m->emissive = WyColor(0, 0, 0, 1);
    auto& l = wy3d::Lighting();
    l.ClearLights();
    l.AddLight(light);
    WyMatrix id;
    l.PrepareForMatrix(id, id, WyVector(0, 0, -10));
    l.SetMaterial(m, scene);
    const WyVector p[3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 5}};
    const WyVector n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    l.ComputeColors(3, p, 12, n, 12, nullptr, 0);
    EXPECT_FLOAT_EQ(0.0f, l.Color(0)[0]);  // exactly at the range
    EXPECT_FLOAT_EQ(0.5f, l.Color(1)[0]);  // no attenuation inside the range
    EXPECT_FLOAT_EQ(0.5f, l.Color(2)[0]);
    // An inactive light is not added at all.
    ld.Active = 0;
    WyLight_SetLightDesc(light, &ld);
    l.ClearLights();
    l.AddLight(light);
    EXPECT_EQ(0, l.LightCount());
}

TEST_F(Wy3DDrawing, SpotConeSpecularAndFarObjects) {
    SetAmbient(0);
    WyMaterial* m = Material(1);
    m->diffuse = WyColor(0.5f, 0.5f, 0.5f, 1);
    m->specular = WyColor(0.25f, 0.25f, 0.25f, 1);
    m->emissive = WyColor(0, 0, 0, 1);
    auto light = [&](int type, float z, int specular, float fallOff, float hotSpot, float range) {
        auto* l = static_cast<WyLight*>(Wy3DCreateObject(WYCLASS_LIGHT, nullptr));
        WyLightDesc ld{};
        WyLight_GetLightDesc(l, &ld);
        ld.Type = type, ld.Specular = specular, ld.FallOff = fallOff, ld.HotSpot = hotSpot, ld.Range = range;
        WyLight_SetLightDesc(l, &ld);
        WyMatrix w;
        w.m[3][2] = z;
        WyMoveable_SetWorldMatrix(l, &w, 0);
        return l;
    };
    auto& lit = wy3d::Lighting();
    WyMatrix id;
    const WyVector p[2] = {{0, 0, 0}, {20, 0, 0}};
    const WyVector n[2] = {{0, 0, -1}, {0, 0, -1}};
    // A spot light behind the camera's side, shining along +z, with hot spot
    // and fall-off equal: inside the cone full, outside nothing.
    lit.ClearLights();
    lit.AddLight(light(2, -10, 0, 0.5f, 0.5f, 100));
    lit.PrepareForMatrix(id, id, WyVector(0, 0, -10));
    lit.SetMaterial(m, scene);
    lit.ComputeColors(2, p, 12, n, 12, nullptr, 0);
    EXPECT_FLOAT_EQ(0.5f, lit.Color(0)[0]);
    EXPECT_FLOAT_EQ(0.0f, lit.Color(1)[0]);
    // Specular only with a power.
    lit.ClearLights();
    lit.AddLight(light(3, 0, 1, 0, 0, 100));
    lit.PrepareForMatrix(id, id, WyVector(0, 0, -10));
    lit.SetMaterial(m, scene);
    lit.ComputeColors(1, p, 12, n, 12, nullptr, 0);
    EXPECT_FLOAT_EQ(0.5f, lit.Color(0)[0]);
    m->power = 10;
    lit.SetMaterial(m, scene);
    lit.ComputeColors(1, p, 12, n, 12, nullptr, 0);
    EXPECT_FLOAT_EQ(0.75f, lit.Color(0)[0]);
    // A point light whose range ends before the object's box is off for it.
    lit.ClearLights();
    lit.AddLight(light(1, 0, 0, 0, 0, 5));
    WyMoveable* far = Square(100, 0, 0, 1, m);
    lit.PrepareForMoveable(far, WyVector(0, 0, 0));
    EXPECT_EQ(0.0f, lit.LightAt(0).active);
    WyMoveable* nearby = Square(3, 0, 0, 1, m);
    lit.PrepareForMoveable(nearby, WyVector(0, 0, 0));
    EXPECT_EQ(1.0f, lit.LightAt(0).active);
}

TEST_F(Wy3DDrawing, LitMeshSendsItsLitColours) {
    SetAmbient(0x00FFFFFF);
    WyMaterial* m = Material(1);
    m->ambient = WyColor(0.5f, 0.25f, 0.125f, 1);
    Square(0, 0, 10, 1, m);
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    const Calls c = Take();
    EXPECT_TRUE(Has(c, "glColor4fv(0.5,0.25,0.125,1)"));
    WyStats s{};
    WyDevice_GetStats(device, &s);
    EXPECT_EQ(2, s.FacesDrawn);
    EXPECT_EQ(4, s.VerticesProcessed);
    EXPECT_EQ(1, s.ObjectsDrawn);
    EXPECT_EQ(2, s.SceneFaces);
}

// Raw primitives drawn with lighting are lit in the material made current
// on the device, whichever was lit before them.
TEST_F(Wy3DDrawing, LitPrimitivesTakeTheCurrentMaterial) {
    SetAmbient(0x00FFFFFF);
    WyMaterial* drawn = Material(1);
    drawn->ambient = WyColor(0.5f, 0.25f, 0.125f, 1);
    Square(0, 0, 10, 1, drawn);
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    const WyVector p[3] = {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}};
    const WyVector n[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    WyDrawPrimitiveData d{};
    d.VertexCount = 3, d.Transform = 1, d.Lighting = 1;
    d.Positions = p, d.PositionStride = 12, d.Normals = n, d.NormalStride = 12;
    const struct {
        WyColor ambient;
        const char* colour;
    } rows[] = {{WyColor(0.25f, 0, 0, 1), "glColor4fv(0.25,0,0,1)"},
                {WyColor(0, 0.75f, 0, 1), "glColor4fv(0,0.75,0,1)"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.colour);
        WyMaterial* m = Material(1);
        m->ambient = r.ambient;
        ASSERT_EQ(1, WyMaterial_SetAsCurrent(m, device));
        Take();
        ASSERT_EQ(1, WyDevice_DrawPrimitive(device, 4, nullptr, 0, &d));
        const Calls c = Take();
        EXPECT_EQ(3, std::count(c.begin(), c.end(), std::string(r.colour)));
    }
}

// --- the scene pass -------------------------------------------------------------------------------

// The scene pass looks through its camera: the view is the inverse of the
// camera's world matrix.
TEST_F(Wy3DDrawing, TheSceneIsViewedThroughItsCamera) {
    auto* camera = static_cast<WyMoveable*>(Wy3DCreateObject(WYCLASS_MOVEABLE, "camera"));
    WyMatrix w;
    Wy3DMatrixFromRotation(w, Normalize(WyVector(1, 2, 3)), 0.5f);
    w.SetRow(3, WyVector(3, -2, 7));
    WyMoveable_SetWorldMatrix(camera, &w, 0);
    scene->camera = camera;
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    WyMatrix view, inverse;
    ASSERT_EQ(1, WyDevice_GetTransformationMatrix(device, 2, &view));
    WyMoveable_GetInverseWorldMatrix(camera, &inverse);
    EXPECT_EQ(inverse, view);
}

void NoteObjectsDrawn(WyDevice* device, WyScene*, void* seen) {
    WyStats s{};
    WyDevice_GetStats(device, &s);
    static_cast<std::vector<int>*>(seen)->push_back(s.ObjectsDrawn);
}

TEST_F(Wy3DDrawing, PreRenderCallbacksComeBeforeTheSceneAndPostRenderAfter) {
    Square(0, 0, 10, 1, Material(1));
    std::vector<int> before, after;
    void* f = reinterpret_cast<void*>(&NoteObjectsDrawn);
    ASSERT_EQ(1, WyDevice_AddPreRenderCallBack(device, f, &before));
    ASSERT_EQ(1, WyDevice_AddPostRenderCallBack(device, f, &after));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ(std::vector<int>{0}, before);
    EXPECT_EQ(std::vector<int>{1}, after);
}

TEST_F(Wy3DDrawing, FogIsAlwaysLinear) {
    WySceneDesc sd{};
    WyScene_GetSceneDesc(scene, &sd);
    sd.FogMode = 1, sd.FogStart = 5, sd.FogEnd = 50, sd.FogDensity = 0.5f, sd.FogColor = 0x80FF0000;
    WyScene_SetSceneDesc(scene, &sd);
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    const Calls c = Take();
    EXPECT_TRUE(Has(c, "glEnable(0x0B60)"));
    EXPECT_TRUE(Has(c, "glFogf(0x0B65,0x2601)"));
    EXPECT_TRUE(Has(c, "glFogf(0x0B63,5)"));
    EXPECT_TRUE(Has(c, "glFogf(0x0B64,50)"));
    EXPECT_TRUE(Has(c, "glFogf(0x0B62,0.5)"));
    EXPECT_TRUE(Has(c, "glFogfv(0x0B66,1,0,0,0.501961)"));
    sd.FogMode = 0;
    WyScene_SetSceneDesc(scene, &sd);
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    const Calls off = Take();
    EXPECT_TRUE(Has(off, "glDisable(0x0B60)"));
    EXPECT_EQ(0, std::count_if(off.begin(), off.end(), [](const std::string& s) { return s.rfind("glFogf", 0) == 0; }));
}

std::vector<WyMoveable*> g_drawn;
int Record(WyDevice*, WyMoveable* m, void*) {
    g_drawn.push_back(m);
    return 1;
}
void Reverse(WyArray* a, WyDevice*, WyScene*, void*) {
    std::vector<void*> items;
    for (int i = 0; i < a->GetCount(); ++i) items.push_back(a->PositionFind(i));
    a->Clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it) a->InsertRear(*it);
}

TEST_F(Wy3DDrawing, TransparentObjectsDrawFarthestFirst) {
    WyMaterial* glass = Material(0.5f);
    WyMoveable* opaque = Square(0, 0, 30, 1, Material(1));
    WyMoveable* nearGlass = Square(0, 0, 10, 1, glass);
    WyMoveable* farGlass = Square(0, 0, 20, 1, glass);
    WyMoveable* midGlass = Square(0, 0, 15, 1, glass);
    WyMoveable* early = Square(0, 0, 40, 1, Material(1));  // the second list draws before the opaque one
    early->flags |= WYMOVEABLE_SECONDLIST;
    for (WyMoveable* m : {opaque, nearGlass, farGlass, midGlass, early})
        WyMoveable_SetRenderCallBack(m, &Record, nullptr);
    g_drawn.clear();
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ((std::vector<WyMoveable*>{early, opaque, farGlass, midGlass, nearGlass}), g_drawn);

    // A sort function sees the whole list and decides the order.
    WySceneDesc sd{};
    WyScene_GetSceneDesc(scene, &sd);
    sd.SortFunctions[0] = &Reverse;
    sd.SortCount = 1;
    WyScene_SetSceneDesc(scene, &sd);
    g_drawn.clear();
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ((std::vector<WyMoveable*>{nearGlass, midGlass, farGlass, opaque, early}), g_drawn);
}

// Only the lights whose moveable is visible light the pass.
TEST_F(Wy3DDrawing, HiddenLightsLightNothing) {
    auto* light = static_cast<WyLight*>(Wy3DCreateObject(WYCLASS_LIGHT, nullptr));
    WyScene_AttachObject(scene, light);
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ(1, wy3d::Lighting().LightCount());
    light->flags &= ~WYMOVEABLE_VISIBLE;
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ(0, wy3d::Lighting().LightCount());
}

TEST_F(Wy3DDrawing, OverlappingTransparentObjectsGoByBarycentre) {
    WyMaterial* glass = Material(0.5f);
    // Boxes that overlap in depth: a thin square inside a long one, in
    // either list order.
    for (int order = 0; order < 2; ++order) {
        scene = static_cast<WyScene*>(Wy3DCreateObject(WYCLASS_SCENE, nullptr));
        WyMoveable* a = nullptr;
        WyMoveable* b = nullptr;
        if (order == 0) {
            a = Square(0, 0, 12, 1, glass);
            b = Square(0, 0, 10, 1, glass);
        } else {
            b = Square(0, 0, 10, 1, glass);
            a = Square(0, 0, 12, 1, glass);
        }
        WyMesh* mesh = b->mesh;
        mesh->vertices[2].Position.z = 8;  // b reaches from 10 to 18, barycentre 14
        mesh->vertices[3].Position.z = 8;
        mesh->flags &= ~WYMESH_BOUNDSVALID;
        b->flags &= ~WYMOVEABLE_BOXVALID;
        for (WyMoveable* m : {a, b}) WyMoveable_SetRenderCallBack(m, &Record, nullptr);
        g_drawn.clear();
        ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
        ASSERT_EQ(2u, g_drawn.size());
        EXPECT_EQ(b, g_drawn[0]) << order;  // barycentre at 14 lies behind a's at 12
    }
}

TEST_F(Wy3DDrawing, BackgroundTextureReplacesTheColourClear) {
    auto* texture = static_cast<WyObject*>(Wy3DCreateObject(WYCLASS_TEXTURE, "sky"));
    ASSERT_EQ(1, WyTexture_Create(texture, 2, 2, 32, 0));
    WyObject* bg = WyScene_GetBackgroundMaterial(scene);
    WyMaterialDesc md{};
    WyMaterial_GetMaterialDesc(bg, &md);
    md.Texture = reinterpret_cast<WyTexture*>(texture);
    WyMaterial_SetMaterialDesc(bg, &md);
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));  // the scene becomes current
    Take();
    ASSERT_EQ(1, WyDevice_Clear(device, 1, 1));
    const Calls c = Take();
    EXPECT_TRUE(Has(c, "glClear(0x0100)"));
    EXPECT_FALSE(Has(c, "glClear(0x4100)"));
    EXPECT_TRUE(Has(c, "glBegin(0x0007)"));
    EXPECT_TRUE(Has(c, "glVertex2i(400,400)"));
    EXPECT_TRUE(Has(c, "glOrtho(0,400,400,0,-1,1)"));
    // The quad leaves the depth buffer as it was; the depth clear writes it.
    const auto begin = std::find(c.begin(), c.end(), "glBegin(0x0007)");
    const auto clear = std::find(c.begin(), c.end(), "glClear(0x0100)");
    ASSERT_TRUE(begin < clear);
    EXPECT_TRUE(std::find(c.begin(), begin, "glDepthMask(0)") != begin);
    EXPECT_TRUE(std::find(begin, clear, "glDepthMask(1)") != clear);
}

TEST_F(Wy3DDrawing, ObjectsKeepTheScreenRectangleTheyCovered) {
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    WyDeviceDesc d{};
    WyDevice_GetDeviceDesc(device, &d);
    EXPECT_EQ(1000000, d.Extents[0]);
    EXPECT_EQ(-1000000, d.Extents[2]);
    WyMoveable* m = Square(0, 0, 10, 1, Material(1));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    WyMoveableDesc md{};
    ASSERT_EQ(1, WyMoveable_GetMoveableDesc(m, &md));
    // Half size 1 at depth 10 with focal length 1: 20 pixels each side.
    EXPECT_EQ(180, md.Left);
    EXPECT_EQ(180, md.Top);
    EXPECT_EQ(220, md.Right);
    EXPECT_EQ(220, md.Bottom);
    ASSERT_EQ(1, device->pickCount);
    EXPECT_EQ(180, device->pickRecords[0].rect[0]);
    EXPECT_EQ(220, device->pickRecords[0].rect[3]);
}

// --- picking ----------------------------------------------------------------------------------------

// One vertex at the origin facing the light, lit by one light of each kind;
// the red channel of its colour (material diffuse red 0.5, specular red
// 0.25, no ambient or emissive).
TEST_F(Wy3DDrawing, LightKindsAttenuationConeAndHighlight) {
    SetAmbient(0);
    WyMaterial* m = Material(1);
    m->diffuse = WyColor(0.5f, 0.5f, 0.5f, 1);
    m->specular = WyColor(0.25f, 0.25f, 0.25f, 1);
    m->emissive = WyColor(0, 0, 0, 1);
    struct Case {
        const char* what;
        int type, specular;
        float z, constant, linear, quadratic, range, fallOff, hotSpot, power;
        WyVector vertex, normal, eye;
        float red;
    } cases[] = {
        // t = (20 - 10) / 20: quadratic x t^2 + linear x t + constant = 1.
        {"attenuated point", 1, 0, 10, 0, 1, 2, 20, 0, 0, 0, {0, 0, 0}, {0, 0, 1}, {0, 0, -10}, 0.5f},
        // Between the hot spot and the fall-off the cone ramps linearly.
        {"spot ramp", 2, 0, -10, 1, 0, 0, 100, 1.0f, 0.5f, 0, {4, 0, 0}, {0, 0, -1}, {0, 0, -10}, 0.2586997f},
        // A spot fades as (quadratic x t + linear) x t + constant, t = (20 - 10) / 20.
        {"attenuated spot", 2, 0, -10, 0, 1, 0.5f, 20, 1.0f, 0.5f, 0, {0, 0, 0}, {0, 0, -1}, {0, 0, -10}, 0.3125f},
        // A parallel light shines from its position toward the object's origin.
        {"parallel", 4, 0, -10, 1, 0, 0, 100, 0, 0, 0, {0, 0, 0}, {0, 0, -1}, {0, 0, -10}, 0.5f},
        // The highlight's half vector lies between the light and the eye.
        {"point highlight", 1, 1, -10, 1, 0, 0, 100, 0, 0, 2, {0, 0, 0}, {0, 0, -1}, {10, 0, -10}, 0.7133883f},
    };
    auto& lit = wy3d::Lighting();
    WyMatrix id;
    for (const Case& k : cases) {
        auto* light = static_cast<WyLight*>(Wy3DCreateObject(WYCLASS_LIGHT, nullptr));
        WyLightDesc ld{};
        WyLight_GetLightDesc(light, &ld);
        ld.Type = k.type, ld.Specular = k.specular, ld.Color = WyColor(1, 1, 1, 1);
        ld.Attenuation0 = k.constant, ld.Attenuation1 = k.linear, ld.Attenuation2 = k.quadratic;
        ld.Range = k.range, ld.FallOff = k.fallOff, ld.HotSpot = k.hotSpot;
        WyLight_SetLightDesc(light, &ld);
        WyMatrix w;
        w.m[3][2] = k.z;
        WyMoveable_SetWorldMatrix(light, &w, 0);
        m->power = k.power;
        lit.ClearLights();
        lit.AddLight(light);
        lit.PrepareForMatrix(id, id, k.eye);
        lit.SetMaterial(m, scene);
        lit.ComputeColors(1, &k.vertex, 12, &k.normal, 12, nullptr, 0);
        EXPECT_NEAR(k.red, lit.Color(0)[0], 1e-5) << k.what;
    }
}

// The scene's ambient word gives red, green and blue from its bytes 2, 1
// and 0; an index list lights only the vertices it names.
TEST_F(Wy3DDrawing, AmbientChannelsAndIndexListLighting) {
    SetAmbient(0x00FF8040);
    WyMaterial* m = Material(1);
    m->ambient = WyColor(1, 1, 1, 1);
    m->emissive = WyColor(0, 0, 0, 1);
    auto& lit = wy3d::Lighting();
    lit.ClearLights();
    WyMatrix id;
    lit.PrepareForMatrix(id, id, WyVector(0, 0, -10));
    lit.SetMaterial(m, scene);
    const WyVector p[2] = {{0, 0, 0}, {1, 0, 0}};
    const WyVector n[2] = {{0, 0, -1}, {0, 0, -1}};
    lit.ComputeColors(2, p, 12, n, 12, nullptr, 0);
    EXPECT_FLOAT_EQ(1.0f, lit.Color(0)[0]);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, lit.Color(0)[1]);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, lit.Color(0)[2]);
    m->emissive = WyColor(0, 0.25f, 0, 1);
    lit.SetMaterial(m, scene);
    const uint16_t only[1] = {1};
    lit.ComputeColors(2, p, 12, n, 12, only, 1);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, lit.Color(0)[1]);  // not named: kept
    EXPECT_FLOAT_EQ(128.0f / 255.0f + 0.25f, lit.Color(1)[1]);
}

TEST_F(Wy3DDrawing, PickTakesTheNearerThenTheEarlierDrawn) {
    WyMoveable* back = Square(0, 0, 20, 4, Material(1));
    WyMoveable* front = Square(0, 0, 10, 1, Material(1));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    WyIntersectionDesc hit{};
    EXPECT_EQ(front, WyDevice_Pick(device, 200, 200, &hit, nullptr));
    EXPECT_EQ(front, hit.Object);
    EXPECT_EQ(back, WyDevice_Pick(device, 200, 200, nullptr, back));
    // Outside the front square only the back one is there.
    EXPECT_EQ(back, WyDevice_Pick(device, 200 + 40, 200, nullptr, nullptr));
    EXPECT_EQ(nullptr, WyDevice_Pick(device, 5, 5, nullptr, nullptr));
    // An object that is not pickable is looked through, also by name.
    front->flags &= ~WYMOVEABLE_PICKABLE;
    EXPECT_EQ(back, WyDevice_Pick(device, 200, 200, nullptr, nullptr));
    EXPECT_EQ(nullptr, WyDevice_Pick(device, 200, 200, nullptr, front));
    front->flags |= WYMOVEABLE_PICKABLE;

    // Two squares at the same depth: the earlier drawn wins, whichever it is.
    for (int order = 0; order < 2; ++order) {
        auto* other = static_cast<WyScene*>(Wy3DCreateObject(WYCLASS_SCENE, nullptr));
        scene = other;
        WyMoveable* a = Square(0, 0, 10, 1, Material(1));
        WyMoveable* b = Square(0, 0, 10, 1, Material(1));
        if (order) WyScene_DetachObject(other, a), WyScene_AttachObject(other, a);
        ASSERT_EQ(1, WyDevice_DrawScene(device, other));
        ASSERT_EQ(2, device->pickCount);
        WyMoveable* earlier = device->pickRecords[0].moveable;
        EXPECT_TRUE(earlier == a || earlier == b);
        EXPECT_EQ(earlier, WyDevice_Pick(device, 200, 200, nullptr, nullptr));
    }
}

TEST_F(Wy3DDrawing, ADeletedSceneIsNoLongerPickedFrom) {
    Square(0, 0, 10, 1, Material(1));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    ASSERT_NE(nullptr, WyDevice_Pick(device, 200, 200, nullptr, nullptr));
    Wy3DDeleteObject(scene);
    EXPECT_EQ(nullptr, WyDevice_Pick(device, 200, 200, nullptr, nullptr));
    WyArray* a = WyCreateArray();
    EXPECT_EQ(0, WyDevice_RectPick(device, 0, 0, 400, 400, a, 1));
    WyDeleteArray(a);
    EXPECT_EQ(1, WyDevice_Clear(device, 1, 1));
}

TEST_F(Wy3DDrawing, RectPickIgnoresTheCornerOrder) {
    WyMoveable* left = Square(-1.5f, 0, 10, 0.5f, Material(1));
    WyMoveable* right = Square(1.5f, 0, 10, 0.5f, Material(1));
    Square(0, 3, 10, 0.5f, Material(1));  // above, outside the selections
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    auto pick = [&](int x1, int y1, int x2, int y2, int inside) {
        WyArray* a = WyCreateArray();
        EXPECT_EQ(1, WyDevice_RectPick(device, x1, y1, x2, y2, a, inside));
        std::set<void*> s;
        for (int i = 0; i < a->GetCount(); ++i) s.insert(a->PositionFind(i));
        WyDeleteArray(a);
        return s;
    };
    const std::set<void*> both{left, right};
    EXPECT_EQ(both, pick(100, 150, 300, 250, 1));
    // The objects found come out in reverse drawing order.
    std::vector<void*> drawn;
    for (int i = 0; i < device->pickCount; ++i)
        if (device->pickRecords[i].moveable != nullptr && both.count(device->pickRecords[i].moveable))
            drawn.push_back(device->pickRecords[i].moveable);
    WyArray* found = WyCreateArray();
    ASSERT_EQ(1, WyDevice_RectPick(device, 100, 150, 300, 250, found, 1));
    ASSERT_EQ(2, found->GetCount());
    EXPECT_EQ(drawn, (std::vector<void*>{found->PositionFind(1), found->PositionFind(0)}));
    WyDeleteArray(found);
    EXPECT_EQ(both, pick(300, 250, 100, 150, 1));
    EXPECT_EQ(both, pick(100, 250, 300, 150, 0));
    // Touching: a selection across the right square's right part (it spans
    // 220..240) takes it by a ray probe; fully inside does not.
    EXPECT_EQ(std::set<void*>{right}, pick(230, 195, 250, 205, 0));
    EXPECT_EQ(std::set<void*>{right}, pick(250, 205, 230, 195, 0));
    EXPECT_EQ(std::set<void*>{}, pick(250, 205, 230, 195, 1));
    // Edges count as overlapping: a selection whose right edge is the
    // square's left one probes it there, and the probe meets its edge.
    int squareLeft = -1;
    for (int i = 0; i < device->pickCount; ++i)
        if (device->pickRecords[i].moveable == right) squareLeft = device->pickRecords[i].rect[0];
    EXPECT_EQ(std::set<void*>{right}, pick(squareLeft - 20, 195, squareLeft, 205, 0)) << squareLeft;
    EXPECT_EQ(0, WyDevice_RectPick(device, 0, 0, 1, 1, nullptr, 0));
}

// A line is picked within its pick width on either side, measured as
// |dx| + |dy| on screen, and not farther.
TEST_F(Wy3DDrawing, LinesArePickedWithinTheirWidth) {
    auto* mesh = static_cast<WyMesh*>(Wy3DCreateObject(WYCLASS_MESH, nullptr));
    mesh->SetVertexCount(4);
    mesh->vertices[0].Position = WyVector(-1, -1, 0);
    mesh->vertices[1].Position = WyVector(1, 1, 0);
    mesh->vertices[2].Position = WyVector(-8, -1, 0);
    mesh->vertices[3].Position = WyVector(-8, 1, 0);
    mesh->SetLineCount(2);
    mesh->lines[0].V[0] = 2, mesh->lines[0].V[1] = 3;  // far to the left
    mesh->lines[1].V[0] = 0, mesh->lines[1].V[1] = 1;
    mesh->flags |= WYMESH_LINES;
    mesh->linesPickWidth = 3;
    auto* m = static_cast<WyMoveable*>(Wy3DCreateObject(WYCLASS_MOVEABLE, nullptr));
    WyMoveable_SetMesh(m, mesh);
    WyMatrix w;
    w.m[3][2] = 10;
    WyMoveable_SetWorldMatrix(m, &w, 0);
    WyScene_AttachObject(scene, m);
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    // The line runs through the centre (200, 200) at 45 degrees on screen.
    EXPECT_EQ(m, WyDevice_Pick(device, 200, 200, nullptr, nullptr));
    WyIntersectionDesc hit{};
    EXPECT_EQ(m, WyDevice_Pick(device, 202, 200, &hit, nullptr));
    // The second line's quad is the pick geometry's third and fourth face.
    EXPECT_TRUE(hit.Face == 2 || hit.Face == 3) << hit.Face;
    EXPECT_EQ(m, WyDevice_Pick(device, 198, 200, nullptr, nullptr));
    EXPECT_EQ(nullptr, WyDevice_Pick(device, 204, 200, nullptr, nullptr));
    EXPECT_EQ(nullptr, WyDevice_Pick(device, 196, 200, nullptr, nullptr));
}

// On a viewport wider than high the pick ray still passes through the
// object drawn under the point.
TEST_F(Wy3DDrawing, PickOnAWideViewport) {
    WyDeviceDesc d{};
    WyDevice_GetDeviceDesc(device, &d);
    d.ViewportWidth = 400, d.ViewportHeight = 200, d.ApplyNow = 1;
    ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &d));
    // The projection's vertical extent carries the height / width ratio.
    WyMatrix p = Perspective();
    p.m[1][1] = 2;  // y up on screen, as the device builds it
    WyDevice_SetTransformationMatrix(device, 3, &p);
    WyMoveable* off = Square(0, 2, 10, 0.5f, Material(1));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    ASSERT_EQ(1, device->pickCount);
    const auto& r = device->pickRecords[0].rect;
    ASSERT_GT(std::abs((r[1] + r[3]) / 2 - 100), 20);  // well off the centre of the viewport
    EXPECT_EQ(off, WyDevice_Pick(device, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2, nullptr, nullptr));
}

// An orthographic device casts parallel rays: one through a point off the
// centre starts off the axis too and meets what is drawn there.
TEST_F(Wy3DDrawing, OrthographicPickRaysRunParallel) {
    WyDeviceDesc d{};
    WyDevice_GetDeviceDesc(device, &d);
    d.Perspective = 0, d.Zoom = 0.1f;
    ASSERT_EQ(1, WyDevice_SetDeviceDesc(device, &d));
    // The projection the device builds for that zoom: 10 units each way.
    WyMatrix p;
    p.m[0][0] = p.m[1][1] = 0.1f;
    p.m[2][2] = 0.01f;
    WyDevice_SetTransformationMatrix(device, 3, &p);
    WyMoveable* off = Square(4, 3, 50, 0.5f, Material(1));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    ASSERT_EQ(1, device->pickCount);
    const auto& r = device->pickRecords[0].rect;
    const int x = (r[0] + r[2]) / 2, y = (r[1] + r[3]) / 2;
    ASSERT_GT(std::abs(x - 200), 40);  // well off the centre of the viewport
    ASSERT_GT(std::abs(y - 200), 30);
    WyIntersectionDesc hit{};
    EXPECT_EQ(off, WyDevice_Pick(device, x, y, &hit, nullptr));
    EXPECT_NEAR(0.0f, hit.Point.x, 0.1f);
    EXPECT_NEAR(0.0f, hit.Point.y, 0.1f);
}

TEST_F(Wy3DDrawing, EveryDrawnObjectKeepsItsPickRecord) {
    WyMaterial* m = Material(1);
    std::set<WyMoveable*> all;
    for (int i = 0; i < 620; ++i) all.insert(Square(0, 0, 10, 1, m));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    ASSERT_EQ(620, device->pickCount);
    std::set<WyMoveable*> recorded;
    for (int i = 0; i < device->pickCount; ++i) recorded.insert(device->pickRecords[i].moveable);
    EXPECT_EQ(all, recorded);
    WyMoveable* last = *all.rbegin();
    EXPECT_EQ(last, WyDevice_Pick(device, 200, 200, nullptr, last));
    // Drawn again, a smaller scene reuses the records.
    ASSERT_EQ(1, WyDevice_DrawScene(device, static_cast<WyScene*>(Wy3DCreateObject(WYCLASS_SCENE, "e"))));
    EXPECT_EQ(0, device->pickCount);
    EXPECT_EQ(nullptr, WyDevice_Pick(device, 200, 200, nullptr, nullptr));
}

}  // namespace
