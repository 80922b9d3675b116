// The engine started on the OpenGL render engine for one curve or IK test,
// and small vector checks.
#pragma once

#include <gtest/gtest.h>

#include "WyVector.h"
#include "QzTestEngine.h"

namespace curveiktest {

using Engine = qztest::Engine;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    Engine engine_;
};

inline void ExpectNear(const WyVector& v, float x, float y, float z, float eps = 1e-4f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

}  // namespace curveiktest
