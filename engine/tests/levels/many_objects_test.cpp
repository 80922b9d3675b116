// A level of 10,000 entities and the render context drawing it: every
// entity joins once, in the order added, and a second add changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManyObjects.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "QzTestEngine.h"

namespace {

constexpr int kEntities = 10000;

TEST(ManyObjects, TenThousandEntitiesJoinALevelOnceInTheOrderAdded) {
    qztest::Engine engine;
    ASSERT_TRUE(engine.Started()) << "the OpenGL render engine could not be bound";
    manyobjects::DrawnLevel drawn(engine.Window());
    ASSERT_NE(drawn.context, nullptr);
    std::vector<Qz3dEntity*> entities = manyobjects::Entities(kEntities);
    for (Qz3dEntity* e : entities) ASSERT_EQ(drawn.level->AddObject(e), QZ_OK);
    // Added again: already members.
    for (int i = 0; i < kEntities; i += 97) ASSERT_EQ(drawn.level->AddObject(entities[i]), QZ_OK);

    ASSERT_EQ(drawn.level->GetObjectCount(), kEntities);
    for (int i = 0; i < kEntities; ++i)
        ASSERT_EQ(drawn.level->GetObjectA(i), entities[static_cast<std::size_t>(i)]) << "member " << i;
    QzScene* scene = drawn.level->GetLevelScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetObjectCount(), kEntities);
    EXPECT_EQ(drawn.context->Get3dEntityCount(), kEntities);
    EXPECT_EQ(drawn.context->Render(1), QZ_OK);
}

}  // namespace
