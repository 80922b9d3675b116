#include "MathTestUtil.h"

#include <cstring>
#include <numbers>

using namespace wytest;

namespace {

WyBbox Box(WyVector min, WyVector max) { return WyBbox(max, min); }

}  // namespace

TEST(WyMathBbox, LayoutResetAndMerge) {
    WyBbox b;
    b.Reset();
    EXPECT_EQ(b.Max, WyVector(-1e6f, -1e6f, -1e6f));
    EXPECT_EQ(b.Min, WyVector(1e6f, 1e6f, 1e6f));
    float raw[6];
    std::memcpy(raw, &b, sizeof raw);
    EXPECT_EQ(raw[0], -1e6f);  // maximum stored first
    EXPECT_EQ(raw[3], 1e6f);
    EXPECT_FALSE(b.IsValid());

    const WyBbox first = Box({-1, 2, -3}, {4, 5, 6});
    b.Merge(first);  // the first merge takes the box whole
    EXPECT_EQ(b.Max, first.Max);
    EXPECT_EQ(b.Min, first.Min);
    b.Merge(Box({0, -7, 0}, {1, 1, 9}));
    EXPECT_EQ(b.Min, WyVector(-1, -7, -3));
    EXPECT_EQ(b.Max, WyVector(4, 5, 9));
    b.Merge(WyVector(10, 0, -10));
    EXPECT_EQ(b.Min, WyVector(-1, -7, -10));
    EXPECT_EQ(b.Max, WyVector(10, 5, 9));
}

TEST(WyMathBbox, ContainsAndIntersects) {
    const WyBbox b = Box({0, 0, 0}, {1, 2, 3});
    struct PointCase {
        WyVector p;
        bool inside;
    };
    const PointCase points[] = {{{0, 0, 0}, true},        {{1, 2, 3}, true},          {{0.5f, 1, 1.5f}, true},
                                {{1.0001f, 1, 1}, false}, {{0.5f, -1e-6f, 1}, false}, {{0.5f, 1, 3.5f}, false}};
    for (const PointCase& c : points) EXPECT_EQ(b.IsInside(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;

    struct BoxCase {
        const char* name;
        WyBbox other;
        bool inside, meets;
    };
    WyBbox empty;
    empty.Reset();
    const BoxCase boxes[] = {
        {"itself", b, true, true},
        {"inner", Box({0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}), true, true},
        {"overlapping", Box({0.5f, 1, 2}, {5, 5, 5}), false, true},
        {"touching face", Box({1, 0, 0}, {2, 1, 1}), false, true},
        {"apart on z", Box({0, 0, 3.5f}, {1, 1, 4}), false, false},
        {"empty", empty, false, false},
    };
    for (const BoxCase& c : boxes) {
        EXPECT_EQ(b.IsInside(c.other), c.inside) << c.name;
        EXPECT_EQ(b.Intersect(c.other), c.meets) << c.name;
        EXPECT_EQ(c.other.Intersect(b), c.meets) << c.name;
        WyBbox common = b;
        EXPECT_EQ(common.Intersection(c.other), c.meets) << c.name;
        if (c.meets) {
            EXPECT_TRUE(b.IsInside(common) && c.other.IsInside(common)) << c.name;
        }
    }
}

TEST(WyMathBbox, TransformFromIsTheBoxAroundTheMappedCorners) {
    std::mt19937 rng(42);
    for (int n = 0; n < 50; ++n) {
        const WyMatrix m = RandomAffine(rng);
        const WyBbox box = Box({-1, -2, 0.5f}, {3, 0, 2});
        WyBbox out;
        out.TransformFrom(box, m);
        WyVector corners[8];
        box.TransformTo(corners, m);
        WyBbox expected;
        expected.Reset();
        for (const WyVector& c : corners) expected.Merge(c);
        EXPECT_LT(MaxDiff(out.Max, expected.Max), 1e-3f);
        EXPECT_LT(MaxDiff(out.Min, expected.Min), 1e-3f);
        // Aliased.
        WyBbox self = box;
        self.TransformFrom(self, m);
        EXPECT_EQ(self.Max, out.Max);
        EXPECT_EQ(self.Min, out.Min);
    }
    // Nothing mapped stays nothing.
    WyBbox empty, out;
    empty.Reset();
    out.TransformFrom(empty, Translation(5, 5, 5));
    EXPECT_FALSE(out.IsValid());
    EXPECT_FALSE(out.IsInside(WyVector(5, 5, 5)));
}

TEST(WyMathBbox, TransformToCornerNumbering) {
    const WyBbox box = Box({1, 2, 3}, {4, 6, 8});
    const WyMatrix t = Translation(10, 0, 0);
    WyVector c[8];
    box.TransformTo(c, t);
    const float edge[3] = {3, 4, 5};
    for (int i = 0; i < 8; ++i) {
        for (int j = i + 1; j < 8; ++j) {
            const int diff = i ^ j;
            // Corners differ on exactly the axes of the differing bits, by the
            // box's size on each: one bit apart, they are the two ends of an edge.
            int differing = 0;
            for (int k = 0; k < 3; ++k) {
                const float d = std::fabs(c[i][k] - c[j][k]);
                if (diff & (1 << k)) {
                    EXPECT_FLOAT_EQ(d, edge[k]) << i << "-" << j;
                    ++differing;
                } else {
                    EXPECT_EQ(d, 0.0f) << i << "-" << j;
                }
            }
            EXPECT_EQ(differing, __builtin_popcount(unsigned(diff)));
        }
    }
    EXPECT_EQ(c[0], WyVector(11, 2, 3));
    EXPECT_EQ(c[7], WyVector(14, 6, 8));
}

TEST(WyMathBbox, OrientedOverlap) {
    const WyBbox unit = Box({-1, -1, -1}, {1, 1, 1});
    struct Case {
        const char* name;
        WyMatrix other;  // frame of the second unit box; the first sits at the origin
        int overlap;
    };
    WyMatrix rotZ45, rot45a, rot45b, rotBoth;
    Wy3DMatrixFromRotation(rotZ45, WyVector(0, 0, 1), std::numbers::pi_v<float> / 4);
    auto at = [](WyMatrix m, float x, float y, float z) {
        m.SetRow(3, {x, y, z});
        return m;
    };
    // Two boxes turned 45 degrees about different axes: only an edge-edge axis
    // separates them near their corners.
    Wy3DMatrixFromRotation(rot45a, WyVector(1, 0, 0), std::numbers::pi_v<float> / 4);
    Wy3DMatrixFromRotation(rot45b, WyVector(0, 1, 0), std::numbers::pi_v<float> / 4);
    Wy3DMultiplyMatrix(rotBoth, rot45b, rot45a);
    const float s2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"same place", WyMatrix(), 1},
        {"apart on x", Translation(2.5f, 0, 0), 0},
        {"touching faces", Translation(2.0f, 0, 0), 1},
        {"inside, scaled down", Scaling(0.1f, 0.1f, 0.1f), 1},
        {"corner into the face", at(rotZ45, 1 + s2 - 0.05f, 0, 0), 1},
        {"corner short of the face", at(rotZ45, 1 + s2 + 0.05f, 0, 0), 0},
        {"diagonal apart, no face separates", at(rotZ45, 2.3f, 2.3f, 0), 0},
        {"diagonal touching", at(rotZ45, 1.6f, 1.6f, 0), 1},
        {"stretched long box reaching in", at(Scaling(10, 0.1f, 0.1f), 10.5f, 0, 0), 1},
    };
    for (const Case& c : cases) {
        WyMatrix inv;
        const WyMatrix frame = WyMatrix();
        Wy3DInverseMatrix(inv, frame);
        EXPECT_EQ(unit.BboxOverlap(frame, inv, unit, c.other), c.overlap) << c.name;
        // The same pair seen from a common moved frame gives the same answer.
        const WyMatrix move = at(rotBoth, 7, -3, 2);
        WyMatrix f2, o2, inv2;
        Wy3DMultiplyMatrix(f2, move, frame);
        Wy3DMultiplyMatrix(o2, move, c.other);
        Wy3DInverseMatrix(inv2, f2);
        EXPECT_EQ(unit.BboxOverlap(&f2, &inv2, &unit, &o2), c.overlap) << c.name << " (moved)";
    }
}

TEST(WyMathBbox, EdgeEdgeSeparation) {
    // Box a turned 45 degrees about X has a top edge along X; box b turned 45
    // degrees about Z and set above it has a bottom edge along Z. No face
    // normal of either separates them; only the cross product of the two
    // edges (the Y axis) does, when there is a gap.
    const WyBbox unit = Box({-1, -1, -1}, {1, 1, 1});
    WyMatrix ra, rb;
    Wy3DMatrixFromRotation(ra, WyVector(1, 0, 0), std::numbers::pi_v<float> / 4);
    Wy3DMatrixFromRotation(rb, WyVector(0, 0, 1), std::numbers::pi_v<float> / 4);
    const float reach = std::sqrt(2.0f);
    struct Case {
        float gap;
        int overlap;
    };
    for (const Case c : {Case{0.05f, 0}, Case{-0.05f, 1}}) {
        WyMatrix bAt = rb;
        bAt.SetRow(3, {0, 2 * reach + c.gap, 0});
        WyMatrix inv;
        Wy3DInverseMatrix(inv, ra);
        EXPECT_EQ(unit.BboxOverlap(ra, inv, unit, bAt), c.overlap) << c.gap;
    }
}
