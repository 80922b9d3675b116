// The engine started on the OpenGL render engine for one patch test, and a
// builder of patch meshes from corner lists.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Qz2/QzPatchMesh.h"
#include "QzTestEngine.h"

namespace patchtest {

using Engine = qztest::Engine;

// Patches over shared control vertices: one edge per distinct side (the
// first patch to use a side gives its direction), edge vectors at a third
// and two thirds of each side raised by `bulge` along z, and interior
// vectors of their own.
struct Shape {
    std::vector<WyVector> vertices;
    std::vector<std::vector<int>> patches;  // 3 or 4 corners each
    std::vector<unsigned long> groups;      // empty: every patch in all groups
    float bulge = 0.5f;
    int iterations = 0;
};

class PatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()) << "the OpenGL render engine could not be bound"; }
    // A new patch mesh, destroyed with the engine.
    QzPatchMesh* NewPatchMesh(const char* name = "patch");
    QzPatchMesh* Make(const Shape& shape, const char* name = "patch");

    static Shape Triangle(int iterations);
    static Shape Quad(int iterations);
    // Two triangles (0, 1, 2) and (2, 1, 3) on the side 1-2.
    static Shape TwoTriangles(int iterations, unsigned long groupA, unsigned long groupB);

    Engine engine_;
};

// Cubic Bezier through P0, P1, P2, P3 at t.
WyVector Cubic(const WyVector& p0, const WyVector& p1, const WyVector& p2, const WyVector& p3, float t);
void ExpectNear(const WyVector& a, const WyVector& b, float tolerance = 1e-4f);
// The three vertex indices of each face of the mesh part.
std::vector<std::vector<int>> Faces(QzMesh* mesh);

}  // namespace patchtest
