/*
 * Turns lists of corners into patch meshes and gives the tests the means to check what comes out.
 * A Shape from Triangle, Quad or TwoTriangles goes to Make, which works out edges, vectors and
 * patches in local arrays and then copies them into a new mesh, counts before elements. Make stops
 * short of tessellating: a test calls BuildRenderMesh itself, then reads the result with Faces and
 * compares points with Cubic and ExpectNear.
 */
#include "PatchTestSupport.h"

#include <map>
#include <utility>

#include "Qz2/QzEngine.h"

namespace patchtest {

// Reports a failed creation with EXPECT, because ASSERT needs a function that returns void. The
// pointer can therefore be null on return, which Make checks before going on.
QzPatchMesh* PatchTest::NewPatchMesh(const char* name) {
    QzPatchMesh* m = CreateQzPatchMesh(name);
    EXPECT_NE(m, nullptr);
    EXPECT_NE(m ? m->GetWyMesh() : nullptr, nullptr);
    return m;
}

QzPatchMesh* PatchTest::Make(const Shape& shape, const char* name) {
    QzPatchMesh* m = NewPatchMesh(name);
    if (!m) return nullptr;
    struct Side {
        int edge;
        int first, second;  // as the edge records them
    };
    std::map<std::pair<int, int>, Side> sides;
    std::vector<QzPatchEdge> edges;
    std::vector<WyVector> vectors;
    std::vector<QzPatch> patches;
    auto lerp = [](const WyVector& a, const WyVector& b, float t) {
        return WyVector(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    };
    for (std::size_t p = 0; p < shape.patches.size(); ++p) {
        const auto& c = shape.patches[p];
        const int n = static_cast<int>(c.size());
        QzPatch patch{};
        patch.type = n;
        for (int k = 0; k < n; ++k) patch.v[k] = c[static_cast<std::size_t>(k)];
        for (int s = 0; s < n; ++s) {
            const int a = c[static_cast<std::size_t>(s)], b = c[static_cast<std::size_t>((s + 1) % n)];
            // The smaller vertex comes first, so sides 1-2 and 2-1 find the same entry and share
            // one edge.
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = sides.find(key);
            if (it == sides.end()) {
                const int e = static_cast<int>(edges.size());
                const int vec = static_cast<int>(vectors.size());
                WyVector near = lerp(shape.vertices[a], shape.vertices[b], 1.0f / 3.0f);
                WyVector far = lerp(shape.vertices[a], shape.vertices[b], 2.0f / 3.0f);
                // The two raises differ, 0.5 and 0.25 at the default bulge, so a side read
                // backwards gives a different curve.
                near.z += shape.bulge;
                far.z += shape.bulge * 0.5f;
                vectors.push_back(near);
                vectors.push_back(far);
                edges.push_back(QzPatchEdge{a, vec, vec + 1, b, static_cast<int>(p), -1});
                it = sides.emplace(key, Side{e, a, b}).first;
            } else {
                edges[static_cast<std::size_t>(it->second.edge)].patch2 = static_cast<int>(p);
            }
            // Taken only after the push_back above, which may move the array's elements.
            const QzPatchEdge& e = edges[static_cast<std::size_t>(it->second.edge)];
            patch.edge[s] = it->second.edge;
            // A patch lists each side's vectors in its own direction. In TwoTriangles, edge 1 runs
            // from 1 to 2 with vectors 2 and 3; the second patch walks it from 2 to 1, so it
            // stores 3, then 2.
            patch.vec[2 * s] = e.v1 == a ? e.vec12 : e.vec21;
            patch.vec[2 * s + 1] = e.v1 == a ? e.vec21 : e.vec12;
        }
        for (int k = 0; k < n; ++k) {
            patch.interior[k] = static_cast<int>(vectors.size());
            vectors.push_back(WyVector(0.0f, 0.0f, 0.0f));
        }
        patches.push_back(patch);
    }
    m->SetVertVecCount(static_cast<int>(shape.vertices.size()), static_cast<int>(vectors.size()));
    for (std::size_t i = 0; i < shape.vertices.size(); ++i) m->SetVert(static_cast<int>(i), &shape.vertices[i]);
    for (std::size_t i = 0; i < vectors.size(); ++i) m->SetVec(static_cast<int>(i), &vectors[i]);
    m->SetEdgeCount(static_cast<int>(edges.size()));
    for (std::size_t i = 0; i < edges.size(); ++i) m->SetEdge(static_cast<int>(i), &edges[i]);
    m->SetPatchCount(static_cast<int>(patches.size()));
    for (std::size_t i = 0; i < patches.size(); ++i) m->SetPatch(static_cast<int>(i), &patches[i]);
    for (std::size_t i = 0; i < shape.groups.size(); ++i) m->SetPatchSM(static_cast<int>(i), shape.groups[i]);
    m->SetIterationCount(shape.iterations);
    return m;
}

Shape PatchTest::Triangle(int iterations) {
    Shape s;
    s.vertices = {WyVector(0, 0, 0), WyVector(3, 0, 0), WyVector(0, 3, 0)};
    s.patches = {{0, 1, 2}};
    s.iterations = iterations;
    return s;
}

// Clockwise seen from +z, while Triangle's corners run counterclockwise, so the winding test meets
// both directions.
Shape PatchTest::Quad(int iterations) {
    Shape s;
    s.vertices = {WyVector(0, 0, 0), WyVector(0, 3, 0), WyVector(3, 3, 0), WyVector(3, 0, 0)};
    s.patches = {{0, 1, 2, 3}};
    s.iterations = iterations;
    return s;
}

Shape PatchTest::TwoTriangles(int iterations, unsigned long groupA, unsigned long groupB) {
    Shape s;
    s.vertices = {WyVector(0, 0, 0), WyVector(3, 0, 0), WyVector(0, 3, 0), WyVector(3, 3, 0)};
    s.patches = {{0, 1, 2}, {2, 1, 3}};
    s.groups = {groupA, groupB};
    s.iterations = iterations;
    return s;
}

// At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8; for any t they sum to 1.
WyVector Cubic(const WyVector& p0, const WyVector& p1, const WyVector& p2, const WyVector& p3, float t) {
    const float s = 1.0f - t;
    const float b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
    return WyVector(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y,
                    b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z);
}

// A tolerance of 0 demands equal components.
void ExpectNear(const WyVector& a, const WyVector& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

std::vector<std::vector<int>> Faces(QzMesh* mesh) {
    std::vector<std::vector<int>> out;
    for (int f = 0; f < mesh->GetFaceCount(); ++f) {
        int a, b, c;
        mesh->GetFaceVertexIndex(f, &a, &b, &c);
        out.push_back({a, b, c});
    }
    return out;
}

}  // namespace patchtest
