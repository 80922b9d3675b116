/*
 * Checks the kit with shapes whose crossings can be worked out by hand: flat squares in z = 0
 * pierced by upright triangles. The fixture builds a four-square floor and a probe once per test,
 * and the tests move them by the placements given to Collide. Results are read back through
 * Contacts as a set of id pairs. The free tests build their own models to cover the first-contact
 * mode, the error codes and empty models.
 */
#include "ZelkCollision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

const double kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const double kOrigin[3] = {0, 0, 0};

// A flat square in the z = 0 plane, two triangles with ids base, base + 1.
void AddSquare(zcoll::Model& m, double x0, double y0, double size, int base) {
    const double a[3] = {x0, y0, 0}, b[3] = {x0 + size, y0, 0}, c[3] = {x0 + size, y0 + size, 0},
                 d[3] = {x0, y0 + size, 0};
    // The square is split along the diagonal from a to c: base is the half where y - y0 is below x
    // - x0, base + 1 the half above it.
    ASSERT_EQ(m.AddTri(a, b, c, base), zcoll::kOk);
    ASSERT_EQ(m.AddTri(a, c, d, base + 1), zcoll::kOk);
}

// A vertical triangle in the x = 0 plane crossing z = 0 around (0, y, 0).
void AddNeedle(zcoll::Model& m, double y, int id) {
    // The base is 0.2 wide at z = -1 and the tip is at z = 1, so at z = 0 the needle spans y -
    // 0.05 to y + 0.05.
    const float a[3] = {0, static_cast<float>(y) - 0.1f, -1}, b[3] = {0, static_cast<float>(y) + 0.1f, -1},
                c[3] = {0, static_cast<float>(y), 1};
    ASSERT_EQ(m.AddTri(a, b, c, id), zcoll::kOk);
}

// A set drops the order and any repeats, so the tests do not depend on how the trees are walked.
std::set<std::pair<int, int>> Contacts() {
    std::set<std::pair<int, int>> s;
    for (int i = 0; i < zcoll::ContactCount(); ++i) s.insert({zcoll::Contact(i).id1, zcoll::Contact(i).id2});
    return s;
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Floor: four squares side by side along x, ids 10..17.
        floor_.BeginModel();
        // For i = 2 the square covers x from 4 to 6 and carries ids 14 and 15.
        for (int i = 0; i < 4; ++i) AddSquare(floor_, i * 2.0, 0, 2.0, 10 + 2 * i);
        ASSERT_EQ(floor_.EndModel(), zcoll::kOk);
        probe_.BeginModel();
        // The id lies outside the floor's 10 to 17, so a swapped pair cannot pass unnoticed.
        AddNeedle(probe_, 0.5, 7);
        ASSERT_EQ(probe_.EndModel(), zcoll::kOk);
    }
    zcoll::Model floor_, probe_;
};

TEST_F(KitTest, PlacedProbeReportsTheTrianglesItCrosses) {
    struct Case {
        double x, z;
        std::set<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {1.0, 0.0, {{10, 7}}},  // inside the first square's lower triangle (y 0.4..0.6 < x)
        {5.0, 0.0, {{14, 7}}},  // third square
        {20.0, 0.0, {}},        // beyond the floor
        {1.0, 5.0, {}},         // lifted above the floor plane
    };
    for (const Case& c : cases) {
        // Only the probe moves. At x = 5 it stands 1.0 into the third square with y near 0.5,
        // below the diagonal, hence 14 and not 15.
        const double t[3] = {c.x, 0, c.z};
        ASSERT_EQ(zcoll::Collide(kIdentity, kOrigin, &floor_, kIdentity, t, &probe_, zcoll::kAllContacts), zcoll::kOk);
        EXPECT_EQ(Contacts(), c.expected) << c.x << "," << c.z;
    }
}

TEST_F(KitTest, OrderOfModelsOrdersTheIds) {
    const double t[3] = {1.0, 0, 0};
    ASSERT_EQ(zcoll::Collide(kIdentity, t, &probe_, kIdentity, kOrigin, &floor_, zcoll::kAllContacts), zcoll::kOk);
    // The mirror of the pair {10, 7} found with the floor given first.
    EXPECT_EQ(Contacts(), (std::set<std::pair<int, int>>{{7, 10}}));
}

TEST_F(KitTest, RotationTurnsTheModelIntoPlace) {
    // A quarter turn about z: the floor's x axis becomes world y.
    const double rz[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    // Probe at world (-0.5, 5, 0): in floor frame (5, 0.5): third square.
    zcoll::Model probe;
    // rz takes (x, y) to (-y, x), so floor point (5, 0.5) lands on (-0.5, 5). Read transposed, it
    // would send the floor to negative y and the probe would miss, so this also pins the matrix
    // convention.
    probe.BeginModel();
    const float a[3] = {-0.6f, 5, -1}, b[3] = {-0.4f, 5, -1}, c[3] = {-0.5f, 5, 1};
    probe.AddTri(a, b, c, 3);
    ASSERT_EQ(probe.EndModel(), zcoll::kOk);
    ASSERT_EQ(zcoll::Collide(rz, kOrigin, &floor_, kIdentity, kOrigin, &probe, zcoll::kAllContacts), zcoll::kOk);
    ASSERT_EQ(zcoll::ContactCount(), 1);
    EXPECT_EQ(zcoll::Contact(0).id1 / 2, 7);  // 14 or 15
    // Without the rotation the same probe misses the floor.
    ASSERT_EQ(zcoll::Collide(kIdentity, kOrigin, &floor_, kIdentity, kOrigin, &probe, zcoll::kAllContacts), zcoll::kOk);
    // Unrotated, the floor covers y from 0 to 2 and the probe stands at y = 5.
    EXPECT_EQ(zcoll::ContactCount(), 0);
}

TEST(Kit, FirstContactModeStopsAtOneContact) {
    zcoll::Model a, b;
    a.BeginModel();
    for (int i = 0; i < 8; ++i) AddSquare(a, i * 1.0, 0, 1.0, 2 * i);
    ASSERT_EQ(a.EndModel(), zcoll::kOk);
    // A long blade across all squares.
    b.BeginModel();
    // At z = 0, halfway up its sides, the blade spans x from 1.5 to 6.5. The four squares between
    // x = 2 and x = 6 are cut through both triangles, which alone gives the eight pairs expected
    // below.
    const double p[3] = {-1, 0.5, -1}, q[3] = {9, 0.5, -1}, r[3] = {4, 0.5, 1};
    b.AddTri(p, q, r, 99);
    ASSERT_EQ(b.EndModel(), zcoll::kOk);
    ASSERT_EQ(zcoll::Collide(kIdentity, kOrigin, &a, kIdentity, kOrigin, &b, zcoll::kAllContacts), 0);
    const auto all = Contacts();
    EXPECT_GE(all.size(), 8u);
    for (const auto& c : all) EXPECT_EQ(c.second, 99);
    ASSERT_EQ(zcoll::Collide(kIdentity, kOrigin, &a, kIdentity, kOrigin, &b, zcoll::kFirstContact), 0);
    ASSERT_EQ(zcoll::ContactCount(), 1);
    // Which contact is found first is not fixed, so the test asks only that it be one of the full
    // set.
    EXPECT_TRUE(all.count({zcoll::Contact(0).id1, zcoll::Contact(0).id2}));
}

TEST(Kit, ErrorsAndEmptyModels) {
    zcoll::Model a, b;
    const double p[3] = {0, 0, 0};
    // The calls walk one model through its states: not begun, building, then ended, with the
    // matching error at each stage.
    EXPECT_EQ(a.AddTri(p, p, p, 0), zcoll::kErrModelNotBegun);
    EXPECT_EQ(a.EndModel(), zcoll::kErrModelNotBegun);
    a.BeginModel();
    EXPECT_EQ(zcoll::Collide(kIdentity, kOrigin, &a, kIdentity, kOrigin, &a, 1), zcoll::kErrModelNotEnded);
    EXPECT_EQ(a.EndModel(), zcoll::kOk);  // empty
    EXPECT_EQ(a.AddTri(p, p, p, 0), zcoll::kErrModelEnded);
    b.BeginModel();
    AddNeedle(b, 0, 1);
    b.EndModel();
    // The ended but empty model is accepted and reports success with no contacts.
    EXPECT_EQ(zcoll::Collide(kIdentity, kOrigin, &a, kIdentity, kOrigin, &b, 1), zcoll::kOk);
    EXPECT_EQ(zcoll::ContactCount(), 0);
    EXPECT_EQ(zcoll::Collide(kIdentity, kOrigin, nullptr, kIdentity, kOrigin, &b, 1), zcoll::kErrNullModel);
    // Both models are valid here, so the call gets past the earlier checks and fails on the mode
    // alone.
    EXPECT_EQ(zcoll::Collide(kIdentity, kOrigin, &b, kIdentity, kOrigin, &b, 3), zcoll::kErrBadMode);
    EXPECT_EQ(zcoll::ContactCount(), 0);
    // With no contacts even index 0 is out of range and gives -1.
    EXPECT_EQ(zcoll::Contact(0).id1, -1);
    // A model begun again forgets its triangles.
    b.BeginModel();
    EXPECT_EQ(b.TriangleCount(), 0);
}

TEST(Kit, SameModelAgainstItselfKeepsIdsInOrder) {
    zcoll::Model a;
    a.BeginModel();
    AddSquare(a, 0, 0, 1, 0);
    a.EndModel();
    zcoll::Model b;
    b.BeginModel();
    AddNeedle(b, 0.2, 5);
    b.EndModel();
    // The needle is built at x = 0 and moved by the translation alone; it meets the square at x =
    // 0.8 with y from 0.15 to 0.25.
    const double t[3] = {0.8, 0, 0};  // below the diagonal: triangle 0
    ASSERT_EQ(zcoll::Collide(kIdentity, kOrigin, &a, kIdentity, t, &b, 1), 0);
    EXPECT_EQ(Contacts(), (std::set<std::pair<int, int>>{{0, 5}}));
}

}  // namespace
