/*
 * Builds small meshes for the mesh tests; vertices are stored before the faces that index them.
 */
#include "MeshTestSupport.h"

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"

namespace meshtest {

QzMesh* MeshTest::NewMesh(const char* name) {
    QzMesh* m = CreateQzMesh(name);
    // EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_NE(m, nullptr);
    EXPECT_NE(m ? m->GetWyMesh() : nullptr, nullptr);
    return m;
}

void MeshTest::Fill(QzMesh* mesh, const WyVector* positions, int vertexCount, const int (*faces)[3], int faceCount) {
    ASSERT_EQ(mesh->SetVertexCount(vertexCount), QZ_OK);
    for (int i = 0; i < vertexCount; ++i) mesh->SetVertexPosition(i, &positions[i]);
    ASSERT_EQ(mesh->SetFaceCount(faceCount), QZ_OK);
    for (int f = 0; f < faceCount; ++f) mesh->SetFaceVertexIndex(f, faces[f][0], faces[f][1], faces[f][2]);
}

void MeshTest::MakeCube(QzMesh* mesh) {
    WyVector p[8];
    // Bits 0, 1 and 2 of the index pick the signs of x, y and z: corner 5 is (1, -1, 1).
    for (int i = 0; i < 8; ++i) p[i] = WyVector(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    Fill(mesh, p, 8, faces, 12);
}

}  // namespace meshtest
