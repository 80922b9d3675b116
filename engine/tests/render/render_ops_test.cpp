// The operation rows that reach render contexts (picking, the context's
// size and screen origin), run against a real render context.
#include <gtest/gtest.h>

#include <cstdint>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderManager.h"
#include "RenderTestSupport.h"
#include "Wy3D/Wy3DRecords.h"
#include "WyVector.h"
#include "operations/OpsTestSupport.h"

using opstest::Op;

namespace {
// Renders one cube and one small 2D entity in a 64 by 48 context, then calls operations through Op
// and compares the object ID or width they answer with what the scene holds. Id gives the number a
// pick should return, with 0 for no object, so a miss and a null pointer look alike. Rendering
// comes before picking.
std::int32_t Id(QzObject* o) { return o ? static_cast<std::int32_t>(o->GetID()) : 0; }
}  // namespace

TEST(RenderOps, PickAndSizeRowsOnARealContext) {
    rendertest::Engine engine(64, 48);
    ASSERT_TRUE(engine.Started());
    QzRenderContext* rc = engine.Context();
    ASSERT_NE(rc, nullptr);
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("white"));
    Qz3dEntity* cube = CreateQz3dEntity("cube");
    cube->SetCurrentMesh(rendertest::Cube("cube mesh", 1.0f, material));
    cube->SetPosition(0.0f, 0.0f, 6.0f);
    rc->AddObject(cube);
    Qz2dEntity* label = CreateQz2dEntity("label");
    label->SetPosition(0, 0);
    label->SetSize(8, 8);
    WyDeviceDesc device{};
    device.Width = device.ViewportWidth = 64;
    device.Height = device.ViewportHeight = 48;
    QZRECT source{}, destination{};
    label->MapToScreen(device, 1, 1, &source, &destination);  // as if drawn
    rc->AddObject(label);
    ASSERT_EQ(rc->Render(1), QZ_OK);

    auto pick = [](const char* result, int x, int y) {
        return Op(QZOP_PICK_OBJECT, result, "Integer", "Integer")
            .A(std::int32_t{x})
            .B(std::int32_t{y})
            .Prior(std::int32_t{99})
            .Do<std::int32_t>();
    };
    // (32, 24) is the centre of the 64 by 48 view, where the cube appears. (3, 3) falls inside the
    // label's square from 0 to 8, and (1, 46) is near a corner, clear of both.
    EXPECT_EQ(pick("3D Entity", 32, 24), Id(cube));
    EXPECT_EQ(pick("2D Entity", 3, 3), Id(label));
    EXPECT_EQ(pick("3D Entity", 1, 46), 0) << "nothing there";
    EXPECT_EQ(Op(QZOP_GET_WIDTH, "Integer", "Null Param").Do<std::int32_t>(), 64);
}
