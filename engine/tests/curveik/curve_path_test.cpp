// Curves: tangents, length, positions along the path, control-point lists
// and the line mesh.
#include <cmath>
#include <string>
#include <vector>

#include "CurveIkTestSupport.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzSceneServices.h"

namespace curveiktest {
namespace {

// Builds curves from points named after the curve and their index. Destroying a curve also
// destroys the points on its list, so a test destroys by itself only the points that never joined
// or were removed.
class CurvePath : public EngineTest {
protected:
    QzCurvePoint* Point(const char* name, float x, float y, float z) {
        QzCurvePoint* p = CreateQzCurvePoint(name);
        p->SetPosition(x, y, z);
        return p;
    }
    // A curve through the given points, in order.
    QzCurve* Curve(const char* name, const std::vector<WyVector>& at) {
        QzCurve* c = CreateQzCurve(name);
        for (std::size_t i = 0; i < at.size(); ++i) {
            std::string n = std::string(name) + "_p" + std::to_string(i);
            c->AddControlPoint(Point(n.c_str(), at[i].x, at[i].y, at[i].z));
        }
        return c;
    }
};

// On an open curve the fraction is clamped to 0..1, so 2 gives the end at x = 10 and -1 the start.
// On a closed curve it wraps: 2 lands on the start again, and -0.25 becomes 0.75 of 20 units,
// which is 10 out and 5 back, x = 5.
TEST_F(CurvePath, LinearSegmentLengthAndPositionsOpenAndClosed) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}});
    c->GetControlPoint(0)->SetLinear(1);
    EXPECT_FLOAT_EQ(c->GetLength(), 10.0f);
    struct Case {
        float t;
        float x;
    } open[] = {{0.5f, 5.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 10.0f}, {-1.0f, 0.0f}, {0.25f, 2.5f}};
    for (const Case& k : open) {
        WyVector p, d;
        ASSERT_EQ(c->GetPos(k.t, &p, &d), QZ_OK) << k.t;
        ExpectNear(p, k.x, 0, 0);
        ExpectNear(d, 1, 0, 0);
    }
    // Once closed, both neighbours of a point are the same other point, so its two chords cancel
    // and their average is zero. The return segment stays straight although point 1 is not linear.
    c->Close();
    // The closing segment runs straight back from the end to the start.
    EXPECT_NEAR(c->GetLength(), 20.0f, 1e-3f);
    WyVector p;
    ASSERT_EQ(c->GetPos(2.0f, &p, nullptr), QZ_OK);
    ExpectNear(p, 0, 0, 0);
    ASSERT_EQ(c->GetPos(-0.25f, &p, nullptr), QZ_OK);  // 0.75 of the way: halfway back
    ExpectNear(p, 5, 0, 0, 1e-3f);
    QzDestroyObject(c);
}

// An end point has only one chord, (3, 4, 0), and the missing one counts as zero, so the plain
// average gives both tangents as (1.5, 2, 0) at both ends. The returned direction has unit length,
// (0.6, 0.8, 0).
TEST_F(CurvePath, TwoTcbPointsRunAlongTheChord) {
    QzCurve* c = Curve("c", {{1, 2, 3}, {4, 6, 3}});
    WyVector first, second;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(c->GetTangents(i, &first, &second), QZ_OK);
        ExpectNear(first, 1.5f, 2.0f, 0);
        ExpectNear(second, 1.5f, 2.0f, 0);
    }
    EXPECT_NEAR(c->GetLength(), 5.0f, 1e-3f);
    for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        WyVector p, d;
        ASSERT_EQ(c->GetLocalPos(t, &p, &d), QZ_OK);
        ExpectNear(d, 0.6f, 0.8f, 0, 1e-3f);
        // On the chord.
        EXPECT_NEAR((p.x - 1) * 0.8f - (p.y - 2) * 0.6f, 0.0f, 1e-3f);
        EXPECT_NEAR(p.z, 3.0f, 1e-4f);
    }
    // GetPos answers in world axes: turn the curve a quarter about Z.
    c->Rotate(0, 0, 1, static_cast<float>(M_PI / 2));
    WyVector p, d;
    // The turn takes (x, y) to (-y, x), so the start (1, 2, 3) moves to (-2, 1, 3) and the
    // direction (0.6, 0.8) becomes (-0.8, 0.6).
    ASSERT_EQ(c->GetPos(0.0f, &p, &d), QZ_OK);
    ExpectNear(d, -0.8f, 0.6f, 0, 1e-3f);
    ExpectNear(p, -2, 1, 3, 1e-3f);
    QzDestroyObject(c);
}

// Both tangents carry the factor 1 - tension, so tension 1 wipes them out whatever the neighbours
// are. The 9s going in prove that GetTangents writes its outputs.
TEST_F(CurvePath, TensionOneGivesZeroTangents) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    c->GetControlPoint(1)->SetTension(1.0f);
    WyVector first(9, 9, 9), second(9, 9, 9);
    ASSERT_EQ(c->GetTangents(1, &first, &second), QZ_OK);
    ExpectNear(first, 0, 0, 0);
    ExpectNear(second, 0, 0, 0);
    // The curve's Update stored them in the point.
    c->GetControlPoint(1)->GetTangents(&first, &second);
    ExpectNear(first, 0, 0, 0);
    // Tangents of a point outside the list.
    QzCurvePoint* stray = Point("stray", 0, 0, 0);
    EXPECT_EQ(c->GetTangents(stray, &first, &second), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->GetTangents(3, &first, &second), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->GetTangents(-1, &first, &second), QZERR_INVALIDPARAMETER);
    QzDestroyObject(stray);
    QzDestroyObject(c);
}

TEST_F(CurvePath, KochanekBartelsTangentsOfAMiddlePoint) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {4, 2, 0}, {10, 0, 0}});
    QzCurvePoint* p = c->GetControlPoint(1);
    p->SetTension(0.2f);
    p->SetContinuity(0.3f);
    p->SetBias(-0.4f);
    // a = (4, 2, 0), b = (6, -2, 0)
    const float T = 0.2f, C = 0.3f, B = -0.4f;
    const WyVector a(4, 2, 0), b(6, -2, 0);
    // With these settings the first tangent weighs a by 0.8 * 0.6 * 0.7 = 0.336 and b by 0.8 * 1.4
    // * 1.3 = 1.456, and half the sum is (5.04, -1.12, 0). The second swaps the continuity
    // factors, which makes the weights 0.624 and 0.784 and the result (3.6, -0.16, 0).
    const WyVector f = (a * ((1 - T) * (1 + B) * (1 - C)) + b * ((1 - T) * (1 - B) * (1 + C))) * 0.5f;
    const WyVector s = (a * ((1 - T) * (1 + B) * (1 + C)) + b * ((1 - T) * (1 - B) * (1 - C))) * 0.5f;
    WyVector first, second;
    ASSERT_EQ(c->GetTangents(p, &first, &second), QZ_OK);
    ExpectNear(first, f.x, f.y, f.z);
    ExpectNear(second, s.x, s.y, s.z);
    // Ends of an open curve see no neighbour beyond them.
    ASSERT_EQ(c->GetTangents(0, &first, &second), QZ_OK);
    ExpectNear(first, 2, 1, 0);
    ASSERT_EQ(c->GetTangents(2, &first, &second), QZ_OK);
    ExpectNear(second, 3, -1, 0);
    // A point without the rule keeps its own tangents through updates.
    p->UseTCB(0);
    EXPECT_EQ(p->IsTCB(), 0);
    const WyVector mine(1, 2, 3);
    p->SetTangents(&mine, &mine);
    // Update would replace these values if the point still followed the rule, so UseTCB(0) has to
    // come before it.
    c->Update();
    ASSERT_EQ(c->GetTangents(1, &first, &second), QZ_OK);
    ExpectNear(first, 1, 2, 3);
    ExpectNear(second, 1, 2, 3);
    QzDestroyObject(c);
}

// In the sum of the two tangents continuity cancels: it is (1 - T)((1 + B)a + (1 - B)b), so a
// single axis is enough to solve for the bias B. Here a = (4, 2, 1) and b = (6, -2, -1). On y,
// where a + b is zero, the sum is 0.98; dividing by 0.7 gives 1.4, and 1.4 over a - b = 4 gives
// 0.35.
TEST_F(CurvePath, SetTangentsFindsTheBiasBack) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {4, 2, 1}, {10, 0, 0}});
    QzCurvePoint* p = c->GetControlPoint(1);
    p->SetTension(0.3f);
    p->SetContinuity(0.5f);
    p->SetBias(0.35f);
    WyVector first, second;
    ASSERT_EQ(c->GetTangents(1, &first, &second), QZ_OK);
    // The bias is cleared while tension and continuity stay, so the 0.35 checked below can come
    // only from SetTangents.
    p->SetBias(0.0f);
    ASSERT_EQ(c->SetTangents(1, &first, &second), QZ_OK);
    EXPECT_NEAR(p->GetBias(), 0.35f, 1e-4f);
    EXPECT_EQ(c->SetTangents(1, nullptr, &second), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->SetTangents(5, &first, &second), QZERR_INVALIDPARAMETER);
    QzDestroyObject(c);

    // Evenly spaced points: a = b, so the axis difference is zero: bias 0.
    QzCurve* even = Curve("even", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    QzCurvePoint* m = even->GetControlPoint(1);
    m->SetBias(0.5f);
    ASSERT_EQ(even->GetTangents(m, &first, &second), QZ_OK);
    // With a = b every bias yields the same tangents, (5, 0, 0) here, so the 0.5 set above cannot
    // be recovered and is overwritten with 0.
    ASSERT_EQ(even->SetTangents(m, &first, &second), QZ_OK);
    EXPECT_EQ(m->GetBias(), 0.0f);
    // Tension 1: no bias can be found; 0 is set rather than a division by zero.
    m->SetTension(1.0f);
    m->SetBias(0.5f);
    const WyVector w(1, 0, 0);
    ASSERT_EQ(even->SetTangents(m, const_cast<WyVector*>(&w), const_cast<WyVector*>(&w)), QZ_OK);
    EXPECT_EQ(m->GetBias(), 0.0f);
    QzDestroyObject(even);

    // |J| equal on x and y (J = (2, -2, 0)): x is taken, whose bias is 0
    // where y's would be 2.
    QzCurve* tie = Curve("tie", {{-1, -1, 0}, {0, 0, 0}, {-1, 3, 0}});
    QzCurvePoint* q = tie->GetControlPoint(1);
    q->SetBias(0.7f);
    WyVector zero(0, 0, 0);
    // With a = (1, 1, 0) and b = (-1, 3, 0), zero tangents ask for (1 + B)a + (1 - B)b = 0: x
    // reads 2B = 0 and y reads 4 - 2B = 0. The 0.7 set before shows that the result was written.
    ASSERT_EQ(tie->SetTangents(1, &zero, &zero), QZ_OK);
    EXPECT_NEAR(q->GetBias(), 0.0f, 1e-6f);
    QzDestroyObject(tie);
}

TEST_F(CurvePath, DirectionIsAForwardDifferenceOfAParameterStepOfOneTwentieth) {
    // A bend at the second point: the first segment curves, so the step of
    // the difference shows in the direction at its start.
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    WyVector t0, t1;
    c->GetControlPoint(0)->GetTangents(nullptr, &t0);
    c->GetControlPoint(1)->GetTangents(&t1, nullptr);
    const WyVector p0(0, 0, 0), p1(10, 0, 0);
    const float u = 0.05f;
    // Cubic Hermite blend of the two points and their facing tangents, (5, 0, 0) and (5, 5, 0). At
    // u = 0.05 it gives about (0.286, -0.012, 0), so the expected direction dips a little below
    // the x axis, whereas the exact derivative at the start would point along (1, 0, 0).
    const WyVector ahead = p0 * (2 * u * u * u - 3 * u * u + 1) + p1 * (3 * u * u - 2 * u * u * u) +
                           t0 * (u * u * u - 2 * u * u + u) + t1 * (u * u * u - u * u);
    const WyVector expected = Normalize(ahead - p0);
    WyVector pos, dir;
    ASSERT_EQ(c->GetLocalPos(0.0f, &pos, &dir), QZ_OK);
    ExpectNear(pos, 0, 0, 0);
    EXPECT_NEAR(dir.x, expected.x, 1e-6f);
    EXPECT_NEAR(dir.y, expected.y, 1e-6f);
    QzDestroyObject(c);
}

// An open curve clamps to 0..3. A closed one wraps by the point count, for negative indices too:
// with four points -5 becomes 3 and 9 becomes 1.
TEST_F(CurvePath, NeighbourIndexWrapsOrClamps) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    struct Case {
        int i, open, closed;
    } cases[] = {{-1, 0, 3}, {-5, 0, 3}, {0, 0, 0}, {3, 3, 3}, {4, 3, 0}, {9, 3, 1}};
    for (const Case& k : cases) EXPECT_EQ(c->GetNeighbourIndex(k.i), k.open) << k.i;
    c->Close();
    for (const Case& k : cases) EXPECT_EQ(c->GetNeighbourIndex(k.i), k.closed) << k.i;
    QzDestroyObject(c);
}

// A point's length is the distance along the path from the start to that point, so the last point
// holds 20 and the first stays at 0 even after closing, when the total is about 34.142. A second
// Close changes nothing, and Open drops the closing segment.
TEST_F(CurvePath, CloseAddsTheClosingSegmentOnce) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    for (int i = 0; i < 3; ++i) c->GetControlPoint(i)->SetLinear(1);
    EXPECT_NEAR(c->GetLength(), 20.0f, 1e-4f);
    EXPECT_NEAR(c->GetControlPoint(2)->GetLength(), 20.0f, 1e-4f);
    c->Close();
    const float closed = c->GetLength();
    EXPECT_NEAR(closed, 20.0f + std::sqrt(200.0f), 1e-3f);
    EXPECT_EQ(c->GetControlPoint(0)->GetLength(), 0.0f);
    c->Close();
    EXPECT_EQ(c->GetLength(), closed);
    EXPECT_EQ(c->IsOpen(), 0);
    c->Open();
    EXPECT_NEAR(c->GetLength(), 20.0f, 1e-4f);
    QzDestroyObject(c);
}

// The fitted position blends the point with the midpoint of its neighbours by the coefficient: (5,
// 10) and (5, 0) at 0.5 give (5, 5). GetCurvePosition still returns the unfitted position.
TEST_F(CurvePath, FittingPullsPointsToTheMiddleOfTheirNeighbours) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}});
    c->SetFittingCoeff(0.5f);
    EXPECT_EQ(c->GetFittingCoeff(), 0.5f);
    ExpectNear(c->GetControlPoint(1)->GetFittedPosition(), 5, 5, 0);
    ExpectNear(c->GetControlPoint(1)->GetCurvePosition(), 5, 10, 0);
    // End points of an open curve are their own outer neighbour.
    ExpectNear(c->GetControlPoint(0)->GetFittedPosition(), 1.25f, 2.5f, 0);
    QzDestroyObject(c);
}

// Adding and inserting report misuse by their return value. Points taken off the list lose their
// curve but live on, so the test destroys them one by one at the end, while kept goes together
// with placed.
TEST_F(CurvePath, ControlPointLists) {
    QzCurve* c = CreateQzCurve("c");
    QzCurvePoint* a = Point("a", 0, 0, 0);
    QzCurvePoint* b = Point("b", 10, 0, 0);
    QzCurvePoint* m = Point("m", 5, 0, 0);
    EXPECT_EQ(c->AddControlPoint(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->AddControlPoint(a), QZ_OK);
    EXPECT_EQ(c->AddControlPoint(b), QZ_OK);
    EXPECT_EQ(c->AddControlPoint(a), QZERR_ALREADYPRESENT);
    EXPECT_EQ(c->InsertControlPoint(b, a), QZERR_ALREADYPRESENT);
    EXPECT_EQ(c->InsertControlPoint(b, nullptr), QZERR_INVALIDPARAMETER);
    // The first argument is the point to insert before, so the order becomes a, m, b.
    EXPECT_EQ(c->InsertControlPoint(b, m), QZ_OK);
    ASSERT_EQ(c->GetControlPointCount(), 3);
    EXPECT_EQ(c->GetControlPoint(1), m);
    EXPECT_EQ(c->GetControlPoint(3), nullptr);
    EXPECT_EQ(m->GetCurve(), c);
    EXPECT_EQ(m->GetParent(), c);
    // Inserting before a point that is not listed appends.
    QzCurvePoint* e = Point("e", 20, 0, 0);
    QzCurvePoint* stray = Point("stray", 0, 0, 0);
    EXPECT_EQ(c->InsertControlPoint(stray, e), QZ_OK);
    EXPECT_EQ(c->GetControlPoint(3), e);
    EXPECT_EQ(c->RemoveControlPoint(nullptr, 0), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->RemoveControlPoint(e, 0), QZ_OK);
    EXPECT_EQ(e->GetCurve(), nullptr);
    EXPECT_EQ(c->GetControlPointCount(), 3);
    EXPECT_EQ(c->RemoveAllControlPoints(), QZ_OK);
    EXPECT_EQ(c->GetControlPointCount(), 0);
    EXPECT_EQ(c->GetLength(), 0.0f);
    // A point joining a curve placed elsewhere stays where it stands.
    QzCurve* placed = CreateQzCurve("placed");
    placed->SetPosition(0, 5, 0);
    QzCurvePoint* kept = Point("kept", 1, 2, 3);
    EXPECT_EQ(placed->AddControlPoint(kept), QZ_OK);
    EXPECT_EQ(kept->GetParent(), placed);
    WyVector at;
    kept->GetPosition(&at, nullptr);
    ExpectNear(at, 1, 2, 3);
    for (QzObject* o :
         {static_cast<QzObject*>(a), static_cast<QzObject*>(b), static_cast<QzObject*>(m), static_cast<QzObject*>(e),
          static_cast<QzObject*>(stray), static_cast<QzObject*>(c), static_cast<QzObject*>(placed)})
        QzDestroyObject(o);
}

// AddControlPoint refuses duplicates, so the list a, b, a is fed in through ReadState. Removing a
// with 0 takes away one occurrence and leaves two entries, the refused add of b still leaves two,
// and the last two removals empty the list.
TEST_F(CurvePath, RemoveAllOccurrencesOfARepeatedPoint) {
    QzCurve* c = CreateQzCurve("c");
    QzCurvePoint* a = Point("a", 0, 0, 0);
    QzCurvePoint* b = Point("b", 3, 4, 0);
    // Lists read from a chunk may name a point twice.
    QzObjectArray list;
    list.InsertRear(a);
    list.InsertRear(b);
    list.InsertRear(a);
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_CURVE);
    chunk->StartWrite();
    chunk->WriteIdentifier(QZCURVE_CHUNK_POINTS);
    chunk->WriteObjectArray(&list);
    chunk->CloseChunk();
    ASSERT_EQ(c->ReadState(chunk), QZ_OK);
    DeleteQzStateChunk(chunk);
    ASSERT_EQ(c->GetControlPointCount(), 3);
    c->RemoveControlPoint(a, 0);
    EXPECT_EQ(c->GetControlPointCount(), 2);
    c->AddControlPoint(b);  // still there: refused
    EXPECT_EQ(c->GetControlPointCount(), 2);
    c->RemoveControlPoint(b, 1);
    c->RemoveControlPoint(a, 1);
    EXPECT_EQ(c->GetControlPointCount(), 0);
    QzDestroyObject(a);
    QzDestroyObject(b);
    QzDestroyObject(c);
}

// The detour replaces the last 10 units with 10 up and 14.142 down, so the total goes from 20 to
// 34.142.
TEST_F(CurvePath, InsertingAPointLengthensTheCurve) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    for (int i = 0; i < 3; ++i) c->GetControlPoint(i)->SetLinear(1);
    EXPECT_NEAR(c->GetLength(), 20.0f, 1e-4f);
    // A detour through (10, 10, 0) between the last two points.
    QzCurvePoint* up = Point("up", 10, 10, 0);
    up->SetLinear(1);
    ASSERT_EQ(c->InsertControlPoint(c->GetControlPoint(2), up), QZ_OK);
    EXPECT_NEAR(c->GetLength(), 20.0f + 10.0f * std::sqrt(2.0f), 1e-3f);
    QzDestroyObject(c);
}

// Destroying a control point object is enough: the curve drops it from the list and recomputes,
// with no RemoveControlPoint call. The later moves put the end at y = 5 and then y = 7, straight
// above the start, so the length equals y.
TEST_F(CurvePath, DeletingAPointShortensTheCurve) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    for (int i = 0; i < 3; ++i) c->GetControlPoint(i)->SetLinear(1);
    EXPECT_NEAR(c->GetLength(), 20.0f, 1e-4f);
    QzDestroyObject(c->GetControlPoint(2));
    EXPECT_EQ(c->GetControlPointCount(), 2);
    EXPECT_NEAR(c->GetLength(), 10.0f, 1e-4f);
    // Moving a point recomputes the curve.
    c->GetControlPoint(1)->SetPosition(0, 5, 0);
    EXPECT_NEAR(c->GetLength(), 5.0f, 1e-4f);
    c->GetControlPoint(1)->Translate(0, 2, 0);
    EXPECT_NEAR(c->GetLength(), 7.0f, 1e-4f);
    QzDestroyObject(c);
}

// Ids are taken first because the pointers are dead after QzDestroyObject; looking up an id then
// gives null when its object is gone.
TEST_F(CurvePath, DestroyingTheCurveTakesItsPointsAndLineMesh) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}});
    const QZ_ID p0 = c->GetControlPoint(0)->GetID();
    const QZ_ID p1 = c->GetControlPoint(1)->GetID();
    ASSERT_NE(c->GetCurrentMesh(), nullptr);
    const QZ_ID mesh = c->GetCurrentMesh()->GetID();
    QzDestroyObject(c);
    EXPECT_EQ(QzGetObject(p0), nullptr);
    EXPECT_EQ(QzGetObject(p1), nullptr);
    EXPECT_EQ(QzGetObject(mesh), nullptr);
}

// One point makes no segment, so GetPos refuses, yet the line mesh still gets its default 101
// vertices. The sampled ones sit at the curve's origin, not at the point's (3, 4, 5).
TEST_F(CurvePath, OnePointCurve) {
    QzCurve* c = Curve("c", {{3, 4, 5}});
    EXPECT_EQ(c->GetLength(), 0.0f);
    WyVector p;
    EXPECT_EQ(c->GetPos(0.5f, &p, nullptr), QZERR_INVALIDPARAMETER);
    QzMesh* m = c->GetCurrentMesh();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetVertexCount(), 101);
    for (int k : {0, 50, 100}) {
        m->GetVertexPosition(k, &p);
        ExpectNear(p, 0, 0, 0);
    }
    QzDestroyObject(c);
    QzCurve* two = Curve("two", {{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(two->GetPos(0.5f, nullptr, nullptr), QZERR_INVALIDPARAMETER);
    QzDestroyObject(two);
}

// N steps make N + 1 vertices joined by N lines, and line l runs from vertex l to l + 1. Four
// steps over 8 units put the vertices 2 units apart.
TEST_F(CurvePath, LineMeshFollowsTheStepCount) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {8, 0, 0}});
    c->GetControlPoint(0)->SetLinear(1);
    c->SetColor(0xFF102030);
    EXPECT_EQ(c->SetStepCount(4), QZ_OK);
    EXPECT_EQ(c->GetStepCount(), 4);
    QzMesh* m = c->GetCurrentMesh();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName(), "cLineMesh");
    EXPECT_EQ(m->GetBeObjectFlags(), 0x400u);
    EXPECT_NE(m->GetLineMode(), 0u);
    ASSERT_EQ(m->GetVertexCount(), 5);
    ASSERT_EQ(m->GetLineCount(), 4);
    for (int k = 0; k < 5; ++k) {
        WyVector p;
        m->GetVertexPosition(k, &p);
        ExpectNear(p, 2.0f * k, 0, 0);
        EXPECT_EQ(m->GetVertexColor(k), 0xFF102030u);
        EXPECT_EQ(m->GetVertexSpecularColor(k), 0u);
    }
    for (int l = 0; l < 4; ++l) {
        int a = -1, b = -1;
        m->GetLine(l, &a, &b);
        EXPECT_EQ(a, l);
        EXPECT_EQ(b, l + 1);
    }
    QzDestroyObject(c);
}

TEST_F(CurvePath, DegenerateStepCounts) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {8, 0, 0}});
    // The mesh is fetched once and used after each step change, so SetStepCount has to rebuild
    // this same object rather than replace it. Zero and negative counts leave a single vertex and
    // no line.
    QzMesh* m = c->GetCurrentMesh();
    ASSERT_NE(m, nullptr);
    for (int steps : {0, -3}) {
        c->SetStepCount(steps);
        EXPECT_EQ(m->GetVertexCount(), 1) << steps;
        EXPECT_EQ(m->GetLineCount(), 0) << steps;
    }
    // More steps than 16-bit line ends can index: the mesh is drawn with as
    // many steps as it can index, still reaching the end of the path, and
    // never asks for more (the largest count would be gigabytes).
    for (int steps : {70000, 0x7FFFFFFF}) {
        c->SetStepCount(steps);
        EXPECT_EQ(c->GetStepCount(), steps);
        EXPECT_EQ(m->GetVertexCount(), 65536) << steps;
        EXPECT_EQ(m->GetLineCount(), 65535) << steps;
        WyVector last;
        m->GetVertexPosition(65535, &last);
        ExpectNear(last, 8, 0, 0);
    }
    c->SetStepCount(3);
    EXPECT_EQ(m->GetVertexCount(), 4);
    EXPECT_EQ(m->GetLineCount(), 3);
    QzDestroyObject(c);
}

// Adding points to a hidden curve builds no mesh; Show(1) builds it from the points already
// listed, with the default 100 steps and thus 101 vertices. Bit 0x2 of the moveable flags follows
// the visibility.
TEST_F(CurvePath, HiddenCurveMakesNoMeshUntilShown) {
    QzCurve* c = CreateQzCurve("c");
    c->Show(0);
    c->AddControlPoint(Point("a", 0, 0, 0));
    c->AddControlPoint(Point("b", 1, 0, 0));
    EXPECT_EQ(c->GetCurrentMesh(), nullptr);
    c->Show(1);
    ASSERT_NE(c->GetCurrentMesh(), nullptr);
    EXPECT_EQ(c->GetCurrentMesh()->GetVertexCount(), 101);
    EXPECT_NE(c->GetMoveableFlags() & 0x2u, 0u);
    c->Show(0);
    EXPECT_EQ(c->IsVisible(), 0);
    EXPECT_EQ(c->GetMoveableFlags() & 0x2u, 0u);
    QzDestroyObject(c);
}

TEST_F(CurvePath, LongNamesMakeTheirLineMeshName) {
    const std::string name(300, 'n');
    QzCurve* c = Curve(name.c_str(), {{0, 0, 0}, {1, 0, 0}});
    ASSERT_NE(c->GetCurrentMesh(), nullptr);
    EXPECT_EQ(std::string(c->GetCurrentMesh()->GetName()), name + "LineMesh");
    QzDestroyObject(c);
}

TEST_F(CurvePath, NotificationsSizeUseAndUpdate) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}});
    QzCurvePoint* p = c->GetControlPoint(1);
    // The qualified call asks the base class for its own share, so only the amount that the curve
    // adds is pinned here.
    EXPECT_EQ(QzGetObjectSize(c), c->Qz3dEntity::Notify(QZNOTIFY_GETSIZE, 0, 0) + 2 * 12 + 40);
    EXPECT_EQ(QzGetObjectSize(p), p->Qz3dEntity::Notify(QZNOTIFY_GETSIZE, 0, 0) + 76);
    EXPECT_EQ(QzIsObjectUsed(c, p), 1);
    QzCurvePoint* stray = Point("stray", 0, 0, 0);
    EXPECT_EQ(QzIsObjectUsed(c, stray), 0);
    // A move notification recomputes a curve changed behind its back.
    WyVector moved(20, 0, 0);
    // Calling the base SetPosition by name skips the point's own version, so the curve is not told
    // and its length stays at 10. Three routes then refresh it: a notification on the curve, one
    // on the point, and the point's Notify called directly.
    p->Qz3dEntity::SetPosition(&moved);
    EXPECT_NEAR(c->GetLength(), 10.0f, 1e-3f);
    QzNotifyMove(c);
    EXPECT_NEAR(c->GetLength(), 20.0f, 1e-3f);
    moved.x = 30;
    p->Qz3dEntity::SetPosition(&moved);
    QzNotifyMove(p);
    EXPECT_NEAR(c->GetLength(), 30.0f, 1e-3f);
    moved.x = 40;
    p->Qz3dEntity::SetPosition(&moved);
    EXPECT_EQ(p->Notify(QZNOTIFY_MOVE, 0, 0), 0);
    EXPECT_NEAR(c->GetLength(), 40.0f, 1e-3f);
    QzDestroyObject(stray);
    QzDestroyObject(c);
}

// With a null reference positions are in world axes, so the curve's z = 5 shows in (5, 0, 5). With
// a reference they are relative to it: ref at x = 1 turns x = 5 into 4. An index past the last
// point gives null.
TEST_F(CurvePath, SceneServicesReachTheCurve) {
    QzCurve* c = Curve("c", {{0, 0, 0}, {10, 0, 0}});
    c->GetControlPoint(0)->SetLinear(1);
    c->SetPosition(0.0f, 0.0f, 5.0f);
    EXPECT_FLOAT_EQ(QzGetSceneServices().CurveGetLength(c), 10.0f);
    WyVector p;
    QzGetSceneServices().CurveGetPos(c, 0.5f, &p, nullptr);
    ExpectNear(p, 5, 0, 5);
    QzObject* ref = CreateQz3dEntity("ref");
    static_cast<Qz3dEntity*>(ref)->SetPosition(1, 0, 0);
    QzGetSceneServices().CurveGetPos(c, 0.5f, &p, ref);
    ExpectNear(p, 4, 0, 5);
    EXPECT_EQ(QzGetSceneServices().CurveGetControlPoint(c, 1), c->GetControlPoint(1));
    EXPECT_EQ(QzGetSceneServices().CurveGetControlPoint(c, 2), nullptr);
    QzDestroyObject(ref);
    QzDestroyObject(c);
}

}  // namespace
}  // namespace curveiktest
