// The engine started on the OpenGL render engine for one mesh test, and
// small mesh builders.
#pragma once

#include <gtest/gtest.h>

#include "Qz2/QzMesh.h"
#include "QzTestEngine.h"

namespace meshtest {

using Engine = qztest::Engine;

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()) << "the OpenGL render engine could not be bound"; }
    // A new mesh, destroyed with the test.
    QzMesh* NewMesh(const char* name = "mesh");
    // Vertices at the given positions and faces over them.
    void Fill(QzMesh* mesh, const WyVector* positions, int vertexCount, const int (*faces)[3], int faceCount);
    // The ±1 cube: 8 vertices, 12 faces.
    void MakeCube(QzMesh* mesh);

    Engine engine_;
};

}  // namespace meshtest
