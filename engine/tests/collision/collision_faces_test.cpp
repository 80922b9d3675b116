// The face-against-face test of whole meshes against a plain walk over every
// pair of faces (the documented loop, written here with the public triangle
// tests): the same count of face pairs up to the first contact and the same
// projection axes left by the last triangle test, for smooth, ragged and
// damaged meshes, and after a mesh's data changes in place between queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Qz2/QzCollisionGeometry.h"
#include "collision_fixtures.h"

namespace {

using G = QzCollisionGeometry;
using colltest::Mesh;

float Dot(const WyVector& a, const WyVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

WyVector Transform(const WyMatrix& m, const WyVector& v) {
    WyVector r;
    Wy3DMultiplyMatrixVector(r, m, v);
    return r;
}

WyBbox LocalRegion(const WyBbox& common, const WyMatrix& inverse) {
    WyBbox r(WyVector(-1e9f, -1e9f, -1e9f), WyVector(1e9f, 1e9f, 1e9f));
    WyVector corners[8];
    common.TransformTo(corners, inverse);
    for (const WyVector& c : corners)
        for (int k = 0; k < 3; ++k) {
            r.Min[k] = std::fmin(r.Min[k], c[k]);
            r.Max[k] = std::fmax(r.Max[k], c[k]);
        }
    return r;
}

bool Candidate(const QzCollisionMesh& m, int f, const WyBbox& region) {
    if (!m.FaceValid(f)) return false;
    const std::uint16_t* idx = m.FaceIndices(f);
    return (G::Outcode(m.Vertex(idx[0]), region) & G::Outcode(m.Vertex(idx[1]), region) &
            G::Outcode(m.Vertex(idx[2]), region)) == 0;
}

// Every candidate face of b against every candidate face of a, in face order.
int WholeLoop(const QzCollisionMesh& a, const WyMatrix& ia, const WyBbox& boxA, const QzCollisionMesh& b,
              const WyMatrix& wb, const WyMatrix& ib, const WyBbox& boxB) {
    G::SetRayType(QZ_RAYTYPE_SEGMENT);
    WyMatrix M;
    Wy3DMultiplyMatrix(M, ia, wb);
    WyBbox common;
    for (int i = 0; i < 3; ++i) {
        common.Min[i] = std::fmax(boxA.Min[i], boxB.Min[i]) - 0.00001f;
        common.Max[i] = std::fmin(boxA.Max[i], boxB.Max[i]) + 0.00001f;
        if (common.Min[i] > common.Max[i]) return 0;
    }
    const WyBbox La = LocalRegion(common, ia), Lb = LocalRegion(common, ib);
    int counter = 0;
    WyVector hit;
    float t;
    for (int fb = 0; fb < b.faceCount; ++fb) {
        if (!Candidate(b, fb, Lb)) continue;
        const std::uint16_t* bi = b.FaceIndices(fb);
        const WyVector F[3] = {Transform(M, b.Vertex(bi[0])), Transform(M, b.Vertex(bi[1])),
                               Transform(M, b.Vertex(bi[2]))};
        WyVector n;
        const WyVector stored = b.FaceNormal(fb);
        Wy3DRotateVector(n, M, stored);
        for (int fa = 0; fa < a.faceCount; ++fa) {
            if (!Candidate(a, fa, La)) continue;
            const std::uint16_t* g = a.FaceIndices(fa);
            const WyVector* gv[3] = {&a.Vertex(g[0]), &a.Vertex(g[1]), &a.Vertex(g[2])};
            bool side[3];
            for (int k = 0; k < 3; ++k) side[k] = Dot(*gv[k] - F[0], n) >= 0.0f;
            if (side[0] == side[1] && side[1] == side[2]) continue;
            ++counter;
            for (int e = 0; e < 3; ++e)
                if (side[e] != side[(e + 1) % 3] &&
                    G::RayFaceIntersection(*gv[e], *gv[(e + 1) % 3], F[0], F[1], F[2], n, hit, t))
                    return counter;
            const WyVector ng = a.FaceNormal(fa);
            for (int e = 0; e < 3; ++e)
                if (G::RayFaceIntersection(F[e], F[(e + 1) % 3], *gv[0], *gv[1], *gv[2], ng, hit, t)) return counter;
        }
    }
    return 0;
}

struct PlacedMesh {
    Mesh mesh;
    WyMatrix world;
};

struct Outcome {
    int count;
    int u, v;
};

// The meshes' world boxes, or the two given.
Outcome Query(bool whole, const PlacedMesh& a, const PlacedMesh& b, const WyBbox* given = nullptr) {
    G::SetRayType(QZ_RAYTYPE_LINE);
    // Axes no test of these meshes leaves, so that a query that sets none is seen.
    WyVector hit;
    float t;
    G::RayFaceIntersection({0, 0, -1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, hit, t);
    const WyMatrix ia = colltest::Inverse(a.world), ib = colltest::Inverse(b.world);
    const WyBbox ba = given ? given[0] : G::WorldBox(a.mesh.View(), a.world);
    const WyBbox bb = given ? given[1] : G::WorldBox(b.mesh.View(), b.world);
    Outcome o;
    o.count = whole ? WholeLoop(a.mesh.View(), ia, ba, b.mesh.View(), b.world, ib, bb)
                    : G::FaceFaceIntersection(a.mesh.View(), a.world, ia, ba, b.mesh.View(), b.world, ib, bb);
    G::GetProjectionAxes(o.u, o.v);
    return o;
}

void ExpectSame(const PlacedMesh& a, const PlacedMesh& b, const std::string& name, const WyBbox* given = nullptr) {
    const Outcome want = Query(true, a, b, given);
    const Outcome got = Query(false, a, b, given);
    EXPECT_EQ(got.count, want.count) << name;
    EXPECT_EQ(got.u, want.u) << name;
    EXPECT_EQ(got.v, want.v) << name;
}

// A grid of 2 x nx x nz triangles over (nx + 1) x (nz + 1) vertices, the
// vertex of column x and row z at vertex(x, z).
template <typename F>
Mesh Grid(int nx, int nz, F vertex) {
    Mesh m;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) m.vertices.push_back(vertex(static_cast<float>(x), static_cast<float>(z)));
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            const int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            m.AddFace(a, b, d);
            m.AddFace(a, d, c);
        }
    return m;
}

// A wavy sheet of 2 x nx x nz triangles in the xz plane.
Mesh Sheet(int nx, int nz, float phase, float amplitude) {
    return Grid(nx, nz, [&](float x, float z) {
        return WyVector(x * 0.2f, amplitude * std::sin(x * 0.5f + phase) * std::cos(z * 0.3f), z * 0.1f);
    });
}

// Triangles scattered in a cube, with slivers, repeated corners and normals
// that do not belong to their faces.
Mesh Ragged(unsigned seed, int faces, float size) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(0.0f, size), unit(-1.0f, 1.0f);
    Mesh m;
    for (int f = 0; f < faces; ++f) {
        const WyVector c(pos(rng), pos(rng), pos(rng));
        const int base = static_cast<int>(m.vertices.size());
        const float r = size * 0.1f;
        WyVector p1 = c + WyVector(unit(rng), unit(rng), unit(rng)) * r;
        WyVector p2 = c + WyVector(unit(rng), unit(rng), unit(rng)) * r;
        switch (f % 5) {
        case 1:
            p2 = c + (p1 - c) * 2.0f + WyVector(0, 1e-6f, 0);
            break;  // a sliver
        case 2:
            p2 = p1;
            break;  // two corners as one
        default:
            break;
        }
        m.vertices.push_back(c);
        m.vertices.push_back(p1);
        m.vertices.push_back(p2);
        m.AddFace(base, base + 1, base + 2);
        if (f % 3 == 0) m.faces.back().normal = WyVector(unit(rng), unit(rng), unit(rng));
    }
    return m;
}

// The same mesh with every stored face normal zero: its faces then never
// take a segment (their planes are not defined).
Mesh WithoutNormals(Mesh m) {
    for (auto& f : m.faces) f.normal = WyVector(0, 0, 0);
    return m;
}

WyMatrix Turned(const WyVector& axis, float angle, const WyVector& at) {
    WyMatrix m;
    Wy3DMatrixFromRotation(m, axis, angle);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

TEST(FaceFaceWhole, SameCountAndAxesAsTheWholeLoop) {
    const WyMatrix id;
    struct Case {
        const char* name;
        PlacedMesh a, b;
    };
    const Case cases[] = {
        {"crossing sheets",
         {Sheet(30, 40, 0.0f, 0.3f), id},
         {Sheet(30, 40, 1.3f, 0.3f), colltest::Translation(0.05f, 0.02f, 0.03f)}},
        {"sheets apart, boxes overlapping",
         {Sheet(20, 20, 0.0f, 0.05f), id},
         {Sheet(20, 20, 0.0f, 0.05f), colltest::Translation(0.1f, 0.07f, 0)}},
        {"sheets apart, the lower without normals",
         {WithoutNormals(Sheet(24, 24, 0.0f, 0.3f)), id},
         {Sheet(24, 24, 0.0f, 0.3f), colltest::Translation(0, 0.1f, 0)}},
        {"turned sheet",
         {Sheet(25, 25, 0.4f, 0.5f), id},
         {Sheet(25, 25, 0.0f, 0.5f), Turned({0, 1, 0}, 0.6f, {1, 0, 0.5f})}},
        {"sheet through boxes",
         {colltest::BoxMesh({0.5f, -0.5f, 0.5f}, {2, 0.5f, 2}), id},
         {Sheet(20, 30, 0.2f, 0.4f), id}},
        {"ragged against ragged", {Ragged(7, 400, 4), id}, {Ragged(8, 400, 4), colltest::Translation(0.3f, 0, 0)}},
        {"ragged against sheet",
         {Ragged(9, 300, 3), id},
         {Sheet(15, 30, 0.0f, 0.6f), Turned({1, 0, 0}, 0.3f, {0, 1, 0})}},
        {"sheet against ragged",
         {Sheet(15, 30, 0.0f, 0.6f), id},
         {Ragged(10, 300, 3), Turned({0, 0, 1}, 0.2f, {0, 0.5f, 0})}},
        {"ragged, no contact", {Ragged(11, 60, 2), id}, {Ragged(12, 60, 2), colltest::Translation(1.9f, 1.9f, 1.9f)}},
    };
    for (const Case& c : cases) {
        ExpectSame(c.a, c.b, c.name);
        ExpectSame(c.b, c.a, std::string(c.name) + " swapped");
    }
}

TEST(FaceFaceWhole, DamagedMeshesAnswerAsTheWholeLoop) {
    const WyMatrix id;
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    Mesh huge = Sheet(12, 12, 0.0f, 0.4f);
    huge.vertices[30] = WyVector(1e30f, 0, 0);
    Mesh notANumber = Sheet(12, 12, 0.0f, 0.4f);
    notANumber.vertices[40].y = kNan;
    Mesh missing = Sheet(12, 12, 0.0f, 0.4f);
    for (std::size_t f = 0; f < missing.faces.size(); f += 3) missing.faces[f].v[2] = 9000;
    Mesh zeroNormals = Sheet(12, 12, 0.0f, 0.4f);
    for (auto& f : zeroNormals.faces) f.normal = WyVector(0, 0, 0);
    const Mesh other = Sheet(12, 12, 1.0f, 0.4f);
    const Mesh* damaged[] = {&huge, &notANumber, &missing, &zeroNormals};
    for (const Mesh* d : damaged) {
        const PlacedMesh a{*d, id}, b{other, colltest::Translation(0.03f, 0.01f, 0)};
        ExpectSame(a, b, "damaged first");
        ExpectSame(b, a, "damaged second");
    }
}

// A flat grid of 2 x n x n triangles at height y, each vertex raised by a
// pseudo-random amount below jitter.
Mesh Flat(int n, float y, float jitter, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> lift(-jitter, jitter);
    return Grid(n, n,
                [&](float x, float z) { return WyVector(x * 0.25f, y + (jitter > 0 ? lift(rng) : 0.0f), z * 0.25f); });
}

Mesh Scaled(Mesh m, float factor) {
    for (WyVector& v : m.vertices) v = v * factor;
    return m;
}

// Every stored normal multiplied by factor; every seventh set to what is given.
Mesh WithNormals(Mesh m, float factor, const WyVector& seventh) {
    for (std::size_t f = 0; f < m.faces.size(); ++f)
        m.faces[f].normal = f % 7 == 3 ? seventh : m.faces[f].normal * factor;
    return m;
}

// Every fifth face with two corners as one, every eleventh with all three.
Mesh Collapsed(Mesh m) {
    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        if (f % 5 == 2) m.faces[f].v[1] = m.faces[f].v[0];
        if (f % 11 == 4) m.faces[f].v[1] = m.faces[f].v[2] = m.faces[f].v[0];
    }
    return m;
}

WyMatrix Scaling(float factor, const WyVector& at) {
    WyMatrix m = colltest::Translation(at.x, at.y, at.z);
    for (int k = 0; k < 3; ++k) m.m[k][k] = factor;
    return m;
}

TEST(FaceFaceWhole, FacesWithinRoundingOfThePlanesAnswerAsTheWholeLoop) {
    const WyMatrix id;
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        PlacedMesh a, b;
    };
    const Case cases[] = {
        {"flat grids within rounding of each other",
         {Flat(16, 0.0f, 1e-7f, 1), id},
         {Flat(16, 0.0f, 1e-7f, 2), colltest::Translation(0.05f, 0, 0.03f)}},
        {"flat grids in one plane",
         {Flat(12, 0.5f, 0, 0), id},
         {Flat(12, 0.5f, 0, 0), colltest::Translation(0.1f, 0, 0.05f)}},
        {"flat grid through a wavy sheet", {Flat(20, 0.0f, 0, 0), id}, {Sheet(20, 40, 0.3f, 0.2f), id}},
        {"sheets crossing at a very small angle",
         {Sheet(20, 20, 0.0f, 0.3f), id},
         {Sheet(20, 20, 0.0f, 0.3f), Turned({1, 0, 0}, 1e-5f, {0.02f, 1e-6f, 0})}},
        {"tiny sheets",
         {Scaled(Sheet(16, 16, 0.0f, 0.3f), 1e-18f), id},
         {Scaled(Sheet(16, 16, 1.3f, 0.3f), 1e-18f), colltest::Translation(5e-20f, 2e-20f, 3e-20f)}},
        {"sheets near the bounds' limit",
         {Scaled(Sheet(16, 16, 0.0f, 0.3f), 1e13f), id},
         {Scaled(Sheet(16, 16, 1.3f, 0.3f), 1e13f), colltest::Translation(5e11f, 2e11f, 3e11f)}},
        {"sheets beyond the bounds' limit",
         {Scaled(Sheet(10, 10, 0.0f, 0.3f), 1e16f), id},
         {Sheet(10, 10, 1.3f, 0.3f), Scaling(1e16f, {5e14f, 2e14f, 3e14f})}},
        {"huge stored normals",
         {WithNormals(Sheet(20, 20, 0.0f, 0.3f), 1e20f, {1e30f, 1e30f, 0}), id},
         {WithNormals(Sheet(20, 20, 1.3f, 0.3f), 1e20f, {0, 1e30f, 0}), colltest::Translation(0.05f, 0.02f, 0.03f)}},
        {"tiny and missing stored normals",
         {WithNormals(Sheet(20, 20, 0.0f, 0.3f), 1e-35f, {kNan, 1, 0}), id},
         {WithNormals(Sheet(20, 20, 1.3f, 0.3f), 1.0f, {0, kNan, 0}), colltest::Translation(0.05f, 0.02f, 0.03f)}},
        {"collapsed faces",
         {Collapsed(Sheet(20, 20, 0.0f, 0.3f)), id},
         {Collapsed(Sheet(20, 20, 1.3f, 0.3f)), colltest::Translation(0.05f, 0.02f, 0.03f)}},
        {"one leaf past a full level, and a level partly filled",
         {Sheet(1, 33, 0.0f, 0.3f), id},
         {Flat(9, 0.01f, 0, 0), colltest::Translation(-1, 0, -0.5f)}},
        {"a single face",
         {Sheet(1, 1, 0.0f, 0.3f), id},
         {Flat(4, 0.01f, 0, 0), colltest::Translation(-0.5f, 0, -0.5f)}},
    };
    for (const Case& c : cases) {
        ExpectSame(c.a, c.b, c.name);
        ExpectSame(c.b, c.a, std::string(c.name) + " swapped");
    }
}

// One triangle F and faces laid within a few roundings of its plane, or
// with their own planes passing within a few roundings of F's corners, so
// that sides, segment parameters and projected edge values sit at the edge
// of what the float tests decide.
struct NearF {
    Mesh f, others;
};

NearF NearTriangle(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), wide(-0.5f, 1.5f);
    const float scale = std::pow(10.0f, unit(rng) * 3.0f);
    const float ulps[] = {0.0f, 1e-8f, -1e-8f, 6e-8f, -6e-8f, 3e-7f, -3e-7f, 1e-5f};
    NearF m;
    const WyVector F0(unit(rng), unit(rng), unit(rng)), F1 = F0 + WyVector(unit(rng), unit(rng), unit(rng)),
                                                        F2 = F0 + WyVector(unit(rng), unit(rng), unit(rng));
    m.f.vertices = {F0 * scale, F1 * scale, F2 * scale};
    m.f.AddFace(0, 1, 2);
    const WyVector n = m.f.faces[0].normal;
    auto near = [&](const WyVector& p) {
        return p + n * (ulps[rng() % 8] * scale * (1.0f + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)));
    };
    for (int g = 0; g < 64; ++g) {
        const int base = static_cast<int>(m.others.vertices.size());
        if (g % 2 == 0) {
            // Corners on F's plane, inside or outside F, nudged off it.
            for (int c = 0; c < 3; ++c) {
                const float a = wide(rng), b = wide(rng);
                m.others.vertices.push_back(near((F0 + (F1 - F0) * a + (F2 - F0) * b) * scale));
            }
        } else {
            // A plane through one of F's corners, nudged, at any angle.
            const WyVector& corner = m.f.vertices[rng() % 3];
            const WyVector u(unit(rng), unit(rng), unit(rng)), v(unit(rng), unit(rng), unit(rng));
            m.others.vertices.push_back(near(corner + u * (0.3f * scale * unit(rng))));
            m.others.vertices.push_back(corner + u * scale);
            m.others.vertices.push_back(corner + v * scale);
        }
        m.others.AddFace(base, base + 1, base + 2);
    }
    return m;
}

TEST(FaceFaceWhole, FacesAtTheEdgeOfRoundingAnswerAsTheWholeLoop) {
    const WyMatrix id;
    for (unsigned seed = 0; seed < 400; ++seed) {
        const NearF m = NearTriangle(seed);
        const PlacedMesh f{m.f, id}, others{m.others, id};
        ExpectSame(others, f, "faces near F, seed " + std::to_string(seed));
        ExpectSame(f, others, "F against faces near it, seed " + std::to_string(seed));
    }
}

// Sheets and scattered triangles placed at random, some touching and some
// apart: the count, and the axes left by the last test whose parameter
// passed, which is often that of a face the tree settled without its tests.
TEST(FaceFaceWhole, RandomPlacementsAnswerAsTheWholeLoop) {
    const WyMatrix id;
    for (unsigned seed = 0; seed < 120; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const float phase = unit(rng) * 3.0f, amplitude = 0.2f + 0.3f * std::fabs(unit(rng));
        const Mesh a = seed % 3 == 0 ? Ragged(seed, 150, 2.0f) : Sheet(12, 14, phase, amplitude);
        const Mesh b = seed % 4 == 1 ? Ragged(seed + 1000, 120, 2.0f) : Sheet(10, 12, -phase, amplitude);
        const WyVector axis(unit(rng), unit(rng), unit(rng) + 2.0f);
        const WyVector at(unit(rng) * 1.5f, unit(rng) * 0.6f, unit(rng) * 1.5f);
        const PlacedMesh pa{a, id}, pb{b, Turned(axis * (1.0f / std::sqrt(Dot(axis, axis))), unit(rng), at)};
        ExpectSame(pa, pb, "random placement, seed " + std::to_string(seed));
        ExpectSame(pb, pa, "random placement swapped, seed " + std::to_string(seed));
    }
}

// World boxes given instead of the meshes' own: regions whose sides cut
// through the sheets, some at their vertices' own coordinates, and boxes
// that are not numbers on an axis, whose regions come out inverted there.
TEST(FaceFaceWhole, GivenRegionsAnswerAsTheWholeLoop) {
    const WyMatrix id;
    const PlacedMesh a{Sheet(16, 16, 0.0f, 0.4f), id};
    const PlacedMesh b{Sheet(16, 16, 1.1f, 0.4f), colltest::Translation(0.04f, 0.02f, 0.03f)};
    const WyBbox whole = G::WorldBox(a.mesh.View(), a.world);
    // The widening the query gives the common box, taken off again so that
    // the region's sides fall on a vertex's coordinates where the rounding
    // allows.
    const float kWidening = 0.00001f;
    const WyVector& low = a.mesh.vertices[5 * 17 + 4];
    const WyVector& high = a.mesh.vertices[11 * 17 + 9];
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        WyBbox box;
    };
    const Case cases[] = {
        {"middle height", WyBbox(WyVector(whole.Max.x, 0.1f, whole.Max.z), WyVector(whole.Min.x, -0.1f, whole.Min.z))},
        {"at vertices", WyBbox(WyVector(high.x - kWidening, high.y - kWidening, high.z - kWidening),
                               WyVector(low.x + kWidening, low.y + kWidening, low.z + kWidening))},
        {"upper half", WyBbox(whole.Max, WyVector(whole.Min.x, low.y + kWidening, whole.Min.z))},
        {"height not a number",
         WyBbox(WyVector(whole.Max.x, kNan, whole.Max.z), WyVector(whole.Min.x, kNan, whole.Min.z))},
        {"all not a number", WyBbox(WyVector(kNan, kNan, kNan), WyVector(kNan, kNan, kNan))},
    };
    for (const Case& c : cases) {
        const WyBbox given[2] = {c.box, c.box};
        ExpectSame(a, b, c.name, given);
        ExpectSame(b, a, std::string(c.name) + ", swapped", given);
    }
}

TEST(FaceFaceWhole, FollowsMeshDataChangedInPlace) {
    const WyMatrix id;
    PlacedMesh a{Sheet(20, 20, 0.0f, 0.3f), id};
    const PlacedMesh b{Sheet(20, 20, 0.0f, 0.3f), colltest::Translation(0.05f, 0.5f, 0.03f)};
    ExpectSame(a, b, "apart");
    ASSERT_EQ(Query(false, a, b).count, 0);
    // One vertex of a raised through b, in the same arrays.
    const std::size_t raised = 10 * 21 + 10;
    a.mesh.vertices[raised].y = 1.5f;
    ExpectSame(a, b, "one vertex raised");
    EXPECT_GT(Query(false, a, b).count, 0);
    a.mesh.vertices[raised].y = 0.0f;
    ExpectSame(a, b, "lowered again");
    // Every face's flags set: the indices beside them still compare equal.
    for (auto& f : a.mesh.faces) f.flags = 0xFFFF;
    ExpectSame(a, b, "flags set");
    // The raised vertex's faces moved to another vertex by their indices alone.
    a.mesh.vertices.back().y = 1.5f;
    ExpectSame(a, b, "corner raised");
    for (auto& f : a.mesh.faces)
        for (auto& v : f.v)
            if (v == raised) v = static_cast<std::uint16_t>(a.mesh.vertices.size() - 1);
    ExpectSame(a, b, "faces re-pointed");
}

// One face at a time re-pointed to a vertex raised through the other mesh,
// at each place of a step of the comparison with the kept indices and in
// the faces after the last whole step, then pointed back.
TEST(FaceFaceWhole, FollowsEachFaceReIndexed) {
    const WyMatrix id;
    PlacedMesh a{Sheet(11, 13, 0.0f, 0.3f), id};  // 286 faces: two after the last step of four
    const PlacedMesh b{Sheet(20, 20, 0.0f, 0.3f), colltest::Translation(0.05f, 0.5f, 0.03f)};
    a.mesh.vertices.back().y = 1.5f;
    const auto raised = static_cast<std::uint16_t>(a.mesh.vertices.size() - 1);
    const std::size_t last = a.mesh.faces.size() - 1;
    ASSERT_EQ(Query(false, a, b).count, Query(true, a, b).count);
    for (const std::size_t f : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{6},
                                std::size_t{141}, last - 2, last - 1, last}) {
        const std::uint16_t was = a.mesh.faces[f].v[1];
        a.mesh.faces[f].v[1] = raised;
        ExpectSame(a, b, "face " + std::to_string(f) + " re-pointed");
        a.mesh.faces[f].v[1] = was;
        ExpectSame(a, b, "face " + std::to_string(f) + " pointed back");
    }
}

TEST(FaceFaceWhole, ManyMeshesInTurn) {
    // More meshes than the test keeps ready, queried in turn twice.
    const WyMatrix id;
    std::vector<PlacedMesh> meshes;
    for (int i = 0; i < 7; ++i) meshes.push_back({Sheet(10, 10 + i, 0.2f * static_cast<float>(i), 0.3f), id});
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < meshes.size(); ++i)
            ExpectSame(meshes[i], meshes[(i + 1) % meshes.size()], "mesh " + std::to_string(i));
}

}  // namespace
