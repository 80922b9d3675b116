// The engine started on the OpenGL render engine for one object-animation
// test, and builders of entities, meshes and animations.
#pragma once

#include <gtest/gtest.h>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectAnimation.h"
#include "WyMatrix.h"
#include "QzTestEngine.h"

namespace objanimtest {

using Engine = qztest::Engine;

class ObjAnimTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()) << "the OpenGL render engine could not be bound"; }
    Qz3dEntity* NewEntity(const char* name = "entity");
    QzObjectAnimation* NewAnimation(const char* name = "anim", Qz3dEntity* entity = nullptr);
    // A lit mesh of `count` vertices along X (vertex i at (i, 0, 0)), two
    // faces over the first four, made the entity's current mesh.
    QzMesh* NewMesh(Qz3dEntity* entity, int count = 4);

    Engine engine_;
};

WyMatrix LocalOf(Qz3dEntity* e);
::testing::AssertionResult NearVector(const WyVector& a, const WyVector& b, float eps = 1e-4f);
::testing::AssertionResult NearMatrix(const WyMatrix& a, const WyMatrix& b, float eps = 1e-4f);

}  // namespace objanimtest
