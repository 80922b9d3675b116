// Small meshes for the collision tests: boxes and triangles as vertex
// arrays and face records.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzCollisionGeometry.h"

namespace colltest {

struct FaceRecord {
    std::uint16_t v[3];
    std::uint16_t flags;
    WyVector normal;
};
// Three 2-byte indices, 2 bytes of flags and a 12-byte normal fill 20 bytes with no padding; View
// passes this size on as the face stride.
static_assert(sizeof(FaceRecord) == 20);

struct Mesh {
    std::vector<WyVector> vertices;
    std::vector<FaceRecord> faces;
    bool lineMode = false;

    // The view points into the two vectors and copies nothing. Values changed in place show
    // through it, but growing a vector can move its storage, so take a new view after adding
    // vertices or faces.
    QzCollisionMesh View() const {
        QzCollisionMesh m;
        m.vertices = vertices.data();
        m.vertexStride = sizeof(WyVector);
        m.vertexCount = static_cast<int>(vertices.size());
        m.faces = faces.data();
        m.faceStride = sizeof(FaceRecord);
        m.faceCount = static_cast<int>(faces.size());
        m.lineMode = lineMode;
        return m;
    }
    // The corners must already be in vertices, because the normal is worked out here from (b - a)
    // x (c - a). It does not follow vertices moved later.
    void AddFace(int a, int b, int c, std::uint16_t flags = 0) {
        const WyVector n = Normalize(CrossProduct(vertices[b] - vertices[a], vertices[c] - vertices[a]));
        faces.push_back(
            {{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c)}, flags, n});
    }
};

// An axis-aligned box mesh: 8 vertices, 12 outward faces.
inline Mesh BoxMesh(const WyVector& mn, const WyVector& mx, std::uint16_t flags = 0) {
    Mesh m;
    // Bits 0, 1 and 2 of i pick the upper x, y and z: vertex 5 is (mx.x, mn.y, mx.z).
    for (int i = 0; i < 8; ++i)
        m.vertices.emplace_back((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.AddFace(q[0], q[1], q[2], flags);
        m.AddFace(q[0], q[2], q[3], flags);
    }
    return m;
}

// The box from -1 to 1 on every axis.
inline const WyBbox kUnit(WyVector(1, 1, 1), WyVector(-1, -1, -1));

inline WyMatrix Translation(float x, float y, float z) {
    WyMatrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

inline WyMatrix Inverse(const WyMatrix& m) {
    WyMatrix r;
    Wy3DInverseMatrix(r, m);
    return r;
}

}  // namespace colltest
