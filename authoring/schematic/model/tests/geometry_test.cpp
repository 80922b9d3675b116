// Float geometry, type codes and grid snapping: the exact rules the layout,
// hit tests and drawing rely on.
#include <gtest/gtest.h>

#include "schematic/model/VGeometry.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"

// The size is floored from the float width and height and then added to the truncated corner, so
// the right and bottom edges are not conversions of the float edges themselves.
TEST(VRectF, ToRectTruncatesTheCornerAndFloorsTheSize) {
    struct Case {
        VRectF r;
        RECT want;
    };
    // In the second row 0.9 truncates to 0 and the width 9.9 floors to 9, giving right 9, where
    // truncating 10.8 directly would give 10. The third row tells truncation from flooring at the
    // corner: -0.5 becomes 0, not -1.
    const Case cases[] = {
        {{-1.5f, 2.7f, 3.2f, 5.0f}, {-1, 2, 3, 4}},
        {{0.9f, 0.9f, 10.8f, 10.8f}, {0, 0, 9, 9}},
        {{-0.5f, -0.5f, 0.4f, 0.4f}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RECT got = c.r.ToRect();
        EXPECT_EQ(got.left, c.want.left) << c.r.left;
        EXPECT_EQ(got.top, c.want.top) << c.r.top;
        EXPECT_EQ(got.right, c.want.right) << c.r.right;
        EXPECT_EQ(got.bottom, c.want.bottom) << c.r.bottom;
    }
}

TEST(VRectF, RelationsUnionsAndIntersections) {
    struct Case {
        VRectF a, b;
        int relation;
    };
    // A touch needs only one pair of ranges to meet at a value: the second row touches at x = 10
    // although its y-ranges, 0 to 10 and 20 to 30, lie apart.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}, VREL_CONTAINS},       // equal: 2, never 1
        {{0, 0, 10, 10}, {10, 20, 20, 30}, VREL_TOUCH},        // x-ranges meet at one value
        {{0, 0, 10, 10}, {10, 0, 20, 10}, VREL_TOUCH},         // a shared edge
        {{2, 2, 4, 4}, {0, 0, 10, 10}, VREL_INSIDE_ARGUMENT},  // the argument contains it
        {{0, 0, 10, 10}, {5, 5, 15, 15}, VREL_OVERLAP},       {{0, 0, 10, 10}, {20, 20, 30, 30}, VREL_APART},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.GetRelation(&c.b), c.relation) << c.b.left << "," << c.b.top;

    // The default rectangle takes part in a union as the point (0, 0), not as an empty operand to
    // be skipped, so it pulls the corner from (10, 10) to the origin.
    VRectF a(10, 10, 20, 20), zero;
    EXPECT_TRUE((a | zero) == VRectF(0, 0, 20, 20));
    VRectF apart(30, 0, 40, 5);
    // The intersection of separate rectangles is left inverted, with left 30 beyond right 20 and
    // top 10 beyond bottom 5. It is not reduced to a null rectangle, so overlap has to be asked of
    // Intersects.
    EXPECT_TRUE((a & apart) == VRectF(30, 10, 20, 5));
    EXPECT_FALSE(a.Intersects(&apart));
    EXPECT_TRUE(a.Intersect(nullptr).IsNull());
    EXPECT_TRUE(a.Union(nullptr).IsNull());
    // The far corner counts as contained, so right and bottom are inclusive.
    VPointF corner(20, 20);
    EXPECT_TRUE(a.ContainsPoint(&corner));
    EXPECT_FALSE(a.ContainsPoint(nullptr));
}

// Inside lets an edge be shared; strictly inside lets none: one row per
// edge the inner rectangle shares with the outer one.
TEST(VRectF, InsideAndStrictlyInsideByEachSharedEdge) {
    const VRectF outer(0, 0, 10, 10);
    struct Case {
        const char* what;
        VRectF inner;
        bool inside, strictly;
    };
    const Case cases[] = {
        {"no edge shared", {2, 2, 8, 8}, true, true},    {"left shared", {0, 2, 8, 8}, true, false},
        {"top shared", {2, 0, 8, 8}, true, false},       {"right shared", {2, 2, 10, 8}, true, false},
        {"bottom shared", {2, 2, 8, 10}, true, false},   {"equal", {0, 0, 10, 10}, true, false},
        {"out at the top", {2, -1, 8, 8}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inner.IsInside(&outer), c.inside) << c.what;
        EXPECT_EQ(c.inner.IsStrictlyInside(&outer), c.strictly) << c.what;
    }
    EXPECT_FALSE(outer.IsInside(nullptr));
    EXPECT_FALSE(outer.IsStrictlyInside(nullptr));
}

// Rectangles order by area alone, so equal areas of other shapes are neither
// less nor greater, and the product is not rounded to a float first.
TEST(VRectF, OrderCompareAreasOnly) {
    struct Case {
        VRectF a, b;
        bool less, lessEqual;
    };
    // The last row needs the exact product: 4097 x 4097 is 16785409 and 4096 x 4098 is 16785408. A
    // float cannot hold the odd value at that size, so rounding would make the areas equal and
    // turn the expected false of <= into true.
    const Case cases[] = {
        {VRectF(0, 0, 10, 10), VRectF(0, 0, 20, 5), false, true},
        {VRectF(0, 0, 20, 5), VRectF(5, 5, 15, 15), false, true},
        {VRectF(0, 0, 10, 10), VRectF(0, 0, 11, 10), true, true},
        {VRectF(0, 0, 11, 10), VRectF(0, 0, 10, 10), false, false},
        {VRectF(0, 0, 4097, 4097), VRectF(0, 0, 4096, 4098), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.right << "x" << c.a.bottom << " vs " << c.b.right << "x" << c.b.bottom);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a <= c.b, c.lessEqual);
        EXPECT_EQ(c.a > c.b, !c.lessEqual);
        EXPECT_EQ(c.a >= c.b, !c.less);
    }
}

// Each factor is the first rectangle's extent over the second's, 40 / 20 and 30 / 10. A zero
// extent in the second gives 1 on that axis alone, which avoids the division and leaves the other
// axis scaled.
TEST(VRectF, ScaleFactorsAnswerOneOnAnAxisWithoutExtent) {
    VPointF f = GetScaleFactors(VRectF(0, 0, 40, 30), VRectF(0, 0, 20, 10));
    EXPECT_FLOAT_EQ(f.x, 2.0f);
    EXPECT_FLOAT_EQ(f.y, 3.0f);
    VPointF flat = GetScaleFactors(VRectF(0, 0, 40, 30), VRectF(5, 5, 5, 15));
    EXPECT_FLOAT_EQ(flat.x, 1.0f);
    EXPECT_FLOAT_EQ(flat.y, 3.0f);
    VPointF none = GetScaleFactors(VRectF(0, 0, 40, 30), VRectF(5, 5, 25, 5));
    EXPECT_FLOAT_EQ(none.x, 2.0f);
    EXPECT_FLOAT_EQ(none.y, 1.0f);
}

TEST(VPointF, DivisionNegationAndTruncationToAViewPoint) {
    VPointF p(7.0f, -3.0f);
    p /= 2.0f;
    EXPECT_TRUE(p == VPointF(3.5f, -1.5f));
    EXPECT_TRUE(-p == VPointF(-3.5f, 1.5f));
    // Truncation goes toward zero, so -1.5 becomes -1 where a floor would give -2.
    const POINT v = p.ToPoint();
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, -1);
}

TEST(VShapeLoop, ResizeKeepsTheArrayAtItsCountAndFreesAtZero) {
    VShapeLoop loop(3);
    *loop.ElementAt(0) = 7;
    // Resizing to the present count must not reallocate, so a pointer taken earlier stays good.
    // Growing keeps the first value and zeroes the last new slot.
    const std::int32_t* before = loop.Data();
    loop.Resize(3);
    EXPECT_EQ(loop.Data(), before);
    loop.Resize(5);
    EXPECT_EQ(*loop.ElementAt(0), 7);
    EXPECT_EQ(*loop.ElementAt(4), 0);
    loop.Resize(0);
    EXPECT_EQ(loop.Data(), nullptr);
    EXPECT_EQ(loop.GetCount(), 0);
}

TEST(VTypes, DerivationFollowsTheTableNotItsClosure) {
    struct Case {
        int a, b;
        bool derived;
    };
    // Chains are not followed: 272 derives from 266 and 266 from 259, yet 272 does not derive from
    // 259. The order of the codes tells nothing either, since 270 derives from 282 and 272 from
    // 266. A code derives from itself, as 294 and 300 show.
    const Case cases[] = {
        {272, 259, false}, {272, 266, true}, {266, 259, true},  {278, 266, false}, {278, 257, true},  {294, 281, false},
        {292, 281, true},  {294, 292, true}, {288, 281, false}, {294, 294, true},  {300, 300, true},  {281, 257, false},
        {282, 274, false}, {270, 282, true}, {286, 293, true},  {289, 259, true},  {260, 259, false}, {268, 257, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsVTypeDerivedFrom(c.a, c.b), c.derived) << c.a << " as " << c.b;
}

TEST(VGrid, SnapsToNodesCellsAndRectangles) {
    VGrid grid;
    struct Case {
        float p, node;
    };
    // Ties have no single direction: 10 goes down to 0, 30 up to 40 and -10 down to -20. Neither
    // rounding half up, half to even nor half away from zero gives all three.
    const Case nodes[] = {{10, 0}, {10.5f, 20}, {-10, -20}, {-9, 0}, {30, 40}, {9.99f, 0}, {10.01f, 20}};
    for (const Case& c : nodes) {
        EXPECT_FLOAT_EQ(grid.SnapToNode(VPointF(c.p, 0)).x, c.node) << c.p;
        EXPECT_FLOAT_EQ(grid.SnapToNode(VPointF(0, c.p)).y, c.node) << c.p;
    }
    // With a spacing of 20 the centres lie at 10, 30, -10 and so on, and 0 itself belongs to the
    // positive side.
    const Case cells[] = {{5, 10}, {-5, -10}, {30, 30}, {-30, -30}, {0, 10}};
    for (const Case& c : cells) EXPECT_FLOAT_EQ(grid.SnapToCellCenter(VPointF(c.p, 0), 1.0f).x, c.node) << c.p;
    // A finer cell for one call only.
    EXPECT_FLOAT_EQ(grid.SnapToCellCenter(VPointF(5, 0), 0.2f).x, 6.0f);
    float sx = 0, sy = 0;
    // The spacing still reads 20 after the call with 0.2, which worked on cells of 4: 5 falls in
    // the cell from 4 to 8, whose centre is 6.
    grid.GetSpacing(&sx, &sy);
    EXPECT_FLOAT_EQ(sx, 20.0f);
    // Both corners are nearest to node 0, yet the result spans a full cell instead of collapsing
    // to nothing.
    EXPECT_TRUE(grid.SnapRectToNodes(VRectF(1, 1, 4, 4)) == VRectF(0, 0, 20, 20));
}

TEST(VGrid, RectanglesMoveByTheirCentreOrSnapTheirCorners) {
    VGrid grid;
    VRectF r(0, 0, 10, 10);  // centre (5, 5)
    // The centre calls move the rectangle without resizing it: 5 snaps to node 0, a shift of -5,
    // or to cell centre 10, a shift of +5. The X and Y forms shift one axis only.
    EXPECT_TRUE(grid.SnapRectCenterToNode(r) == VRectF(-5, -5, 5, 5));
    EXPECT_TRUE(grid.SnapRectCenterToCell(r) == VRectF(5, 5, 15, 15));
    EXPECT_TRUE(grid.SnapRectCenterXToCell(r) == VRectF(5, 0, 15, 10));
    EXPECT_TRUE(grid.SnapRectCenterYToNode(r) == VRectF(0, -5, 10, 5));
    EXPECT_TRUE(grid.SnapRectCenterXToNode(r) == VRectF(-5, 0, 5, 10));
    EXPECT_TRUE(grid.SnapRectCenterYToCell(r) == VRectF(0, 5, 10, 15));
    // Here each corner snaps by itself, 1 to 10 and 25 to 30, so the size changes from 24 to 20.
    EXPECT_TRUE(grid.SnapRectToCells(VRectF(1, 1, 25, 25)) == VRectF(10, 10, 30, 30));
    // Nodes now lie at 3, 23 and so on: 14 is 11 from the origin, which rounds to 20 and gives 23.
    grid.SetOrigin(VPointF(3, 3));
    EXPECT_TRUE(grid.SnapToNode(VPointF(14, 14)) == VPointF(23, 23));
    // The half cell goes by the sign of the point itself, not of its
    // distance from the origin.
    EXPECT_TRUE(grid.SnapToCellCenter(VPointF(1, -1), 1.0f) == VPointF(13, -7));
}

// The preferences' reset puts every setting back to its default.
TEST(SchematicSettings, ResetGivesTheDefaults) {
    // The settings are one global object shared with other code, so the test keeps a copy and puts
    // it back. The checks are EXPECT, not ASSERT, so that a failure still reaches the restore.
    const SchematicSettings kept = theSchematicSettings;
    // Both flags are first set to the opposite of their defaults, otherwise a reset that did
    // nothing could pass.
    theSchematicSettings.horizontalScrollbar = 0;
    theSchematicSettings.autoResizeScripts = 1;
    ResetSchematicSettings();
    EXPECT_EQ(theSchematicSettings.horizontalScrollbar, 1);
    EXPECT_EQ(theSchematicSettings.autoResizeScripts, 0);
    theSchematicSettings = kept;
}
