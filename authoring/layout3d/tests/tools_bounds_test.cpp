// The box around a set of entities that the transform and camera tools
// centre on: mesh objects by their world box, helper-drawn ones by their
// template's box placed as the entity stands (all eight corners), cut to
// the world size.
#include "Layout3DFixture.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzSprite.h"

using l3dtest::Layout;

namespace {

class Bounds : public Layout {
protected:
    void SetUp() override { StartLayout(); }
    WyBbox TemplateBox(QZ_ID mesh) {
        WyBbox b;
        static_cast<QzMesh*>(QzGetObject(mesh))->GetLocalBox(&b);
        return b;
    }
};

TEST_F(Bounds, AHelperDrawnLightTurnedAQuarterKeepsASortedBox) {
    QzLight* lamp = Add(CreateQzLight("Lamp"));
    lamp->SetType(WYLIGHT_SPOT);
    lamp->SetBeObjectFlags(kLayoutKnownFlag);
    WyVector at(10, 0, 0);
    lamp->SetPosition(&at);
    // Looking along +x: the spot template's long z axis lies along x.
    WyVector dir(1, 0, 0), up(0, 1, 0), right(0, 0, -1);
    lamp->SetOrientation(&dir, &up, &right);
    QzObjectArray* objects = ArrayOf({lamp});
    WyVector centre;
    WyBbox box;
    ASSERT_EQ(SelectionBounds(objects, &centre, &box), 1);
    const WyBbox local = TemplateBox(editor->m_tplSpot);
    EXPECT_LE(box.Min.x, box.Max.x);
    EXPECT_LE(box.Min.z, box.Max.z);
    EXPECT_NEAR(box.Min.x, 10 + local.Min.z, 1e-4);
    EXPECT_NEAR(box.Max.x, 10 + local.Max.z, 1e-4);
    EXPECT_NEAR(box.Max.z - box.Min.z, local.Max.x - local.Min.x, 1e-4);
    EXPECT_NEAR(centre.x, (box.Min.x + box.Max.x) / 2, 1e-5);
    WyVector scale;
    lamp->GetScale(&scale);
    EXPECT_FLOAT_EQ(scale.x, 1) << "the entity is put back as it was";
}

// A frame, a camera target and a light target are each measured by their
// own helper template, placed where the entity stands.
TEST_F(Bounds, EachHelperDrawnEntityIsMeasuredByItsOwnTemplate) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        QZ_ID helper;
    } cases[] = {{"frame", kFrameEntityFlag, editor->m_tplFrame},
                 {"camera target", 0x200, editor->m_tplCameraTarget},
                 {"light target", 0x100, editor->m_tplLightTarget}};
    for (const Case& c : cases) {
        Qz3dEntity* e = Add(CreateQz3dEntity(c.name));
        e->SetFlags(e->GetFlags() | c.flags);
        e->SetBeObjectFlags(kLayoutKnownFlag);
        WyVector at(10, 20, 30);
        e->SetPosition(&at);
        WyBbox box;
        ASSERT_EQ(SelectionBounds(ArrayOf({e}), nullptr, &box), 1) << c.name;
        const WyBbox local = TemplateBox(c.helper);
        EXPECT_NEAR(box.Min.x, 10 + local.Min.x, 1e-4) << c.name;
        EXPECT_NEAR(box.Min.y, 20 + local.Min.y, 1e-4) << c.name;
        EXPECT_NEAR(box.Min.z, 30 + local.Min.z, 1e-4) << c.name;
        EXPECT_NEAR(box.Max.x, 10 + local.Max.x, 1e-4) << c.name;
        EXPECT_NEAR(box.Max.y, 20 + local.Max.y, 1e-4) << c.name;
        EXPECT_NEAR(box.Max.z, 30 + local.Max.z, 1e-4) << c.name;
    }
    // The three templates differ, so that a row taking another's shows.
    const WyBbox frame = TemplateBox(editor->m_tplFrame), camera = TemplateBox(editor->m_tplCameraTarget),
                 light = TemplateBox(editor->m_tplLightTarget);
    EXPECT_NE(camera.Max.x - camera.Min.x, frame.Max.x - frame.Min.x);
    EXPECT_NE(camera.Max.x - camera.Min.x, light.Max.x - light.Min.x);
    EXPECT_NE(light.Max.x - light.Min.x, frame.Max.x - frame.Min.x);
}

TEST_F(Bounds, MeshObjectsByTheirWorldBoxCutToTheWorldSize) {
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    Qz3dEntity* b = Cube("B", 2, WyVector(10, 0, 0));
    QzObjectArray* objects = ArrayOf({a, b});
    WyVector centre;
    WyBbox box;
    ASSERT_EQ(SelectionBounds(objects, &centre, &box), 1);
    EXPECT_FLOAT_EQ(box.Min.x, -1);
    EXPECT_FLOAT_EQ(box.Max.x, 12);
    EXPECT_FLOAT_EQ(centre.x, 5.5f);
    editor->m_settings.worldSize.Max.x = 4;
    ASSERT_EQ(SelectionBounds(objects, &centre, &box), 1);
    EXPECT_FLOAT_EQ(box.Max.x, 4);
    EXPECT_FLOAT_EQ(centre.x, 1.5f);
}

TEST_F(Bounds, NothingToMeasure) {
    QzSprite* sprite = Add(CreateQzSprite("Flat"));
    EXPECT_EQ(SelectionBounds(ArrayOf({sprite}), nullptr, nullptr), 0) << "2D entities only";
    EXPECT_EQ(SelectionBounds(nullptr, nullptr, nullptr), 0);
    QzObjectArray* empty = CreateQzObjectArray();
    arrays.push_back(empty);
    EXPECT_EQ(SelectionBounds(empty, nullptr, nullptr), 0);
    // Without one of the templates the tools do without a box.
    Qz3dEntity* a = Cube("A", 1, WyVector(0, 0, 0));
    editor->m_tplParallel = 0;
    EXPECT_EQ(SelectionBounds(ArrayOf({a}), nullptr, nullptr), 0);
}

}  // namespace
