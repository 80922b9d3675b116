// 2D function curves: default points, sorting, tangents, lengths,
// evaluation by arc length and by x, copies, chunks and the operation rows
// that evaluate them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "Qz2/Qz2dCurve.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "WyVector.h"
#include "core/QzSceneServices.h"

namespace {

class Curve2dTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test touches curves without a
    // running engine. Each test gets its own fixture, and with it its own engine member.
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    gridtest::Engine engine;
};

// Returns a loose point that belongs to no curve yet. The caller hands it to AddControlPoint,
// which refuses it if its x lies outside 0..1.
Qz2dCurvePoint* Point(const char* name, float x, float y, bool linear = false) {
    Qz2dCurvePoint* p = CreateQz2dCurvePoint(name);
    Wy2DVector v(x, y);
    p->SetPosition(&v);
    p->SetLinear(linear);
    return p;
}

// Reads the points in list order, so comparing the result with a literal vector checks the count
// and the sorting as well as the values. The comparison is exact, with no tolerance.
std::vector<float> Xs(Qz2dCurve* c) {
    std::vector<float> xs;
    for (int i = 0; i < c->GetControlPointCount(); ++i) {
        Wy2DVector v;
        c->GetControlPoint(i)->GetPosition(&v);
        xs.push_back(v.x);
    }
    return xs;
}

// A curve of straight segments through (0,0), (0.5,1), (1,0).
Qz2dCurve* Tent() {
    // A new curve already has its two default points at (0,0) and (1,1), so only the end has to
    // move down to (1,0). Index 1 is the end point until Top is added and sorted in between.
    // Setting a position does not update the curve, so the move must come before AddControlPoint,
    // which brings the curve up to date.
    Qz2dCurve* c = CreateQz2dCurve("Tent");
    c->GetControlPoint(0)->SetLinear(true);
    c->GetControlPoint(1)->SetLinear(true);
    Wy2DVector end(1.0f, 0.0f);
    c->GetControlPoint(1)->SetPosition(&end);
    c->AddControlPoint(Point("Top", 0.5f, 1.0f, true));
    return c;
}

}  // namespace

TEST_F(Curve2dTest, NewCurveIsTheDiagonal) {
    Qz2dCurve* c = CreateQz2dCurve("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetClassID(), QZCID_2DCURVE);
    ASSERT_EQ(c->GetControlPointCount(), 2);
    Qz2dCurvePoint* start = c->GetControlPoint(0);
    Qz2dCurvePoint* end = c->GetControlPoint(1);
    EXPECT_STREQ(start->GetName(), "C_startpt");
    EXPECT_STREQ(end->GetName(), "C_endpt");
    EXPECT_EQ(start->GetCurve(), c);
    EXPECT_EQ(end->GetClassID(), QZCID_2DCURVEPOINT);
    Wy2DVector v;
    end->GetPosition(&v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_NEAR(c->GetLength(), std::sqrt(2.0f), 1e-4f);
    // A point's length is the arc length from the start of the curve up to that point: 0 at the
    // first point and the full length, here about 1.4142, at the last.
    EXPECT_NEAR(end->GetLength(), c->GetLength(), 1e-6f);
    EXPECT_EQ(start->GetLength(), 0.0f);
    for (float x : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(c->GetY(x), x, 1e-4f) << x;
    Wy2DVector pos;
    ASSERT_EQ(c->GetPos(0.5f, &pos), 0);
    EXPECT_NEAR(pos.x, 0.5f, 1e-3f);
    EXPECT_NEAR(pos.y, 0.5f, 1e-3f);

    // A null curve name is accepted and counts as an empty prefix, leaving just the suffix in the
    // point's name.
    Qz2dCurve* unnamed = CreateQz2dCurve(nullptr);
    EXPECT_STREQ(unnamed->GetControlPoint(0)->GetName(), "_startpt");
}

TEST_F(Curve2dTest, AddingAndRemovingPoints) {
    Qz2dCurve* c = CreateQz2dCurve("C");
    // Both ends of the x range are tried, 1.2 above and -0.1 below. A refused point stays a loose
    // object, which is why it can serve further down as the point that is not on the curve.
    Qz2dCurvePoint* outside = Point("Out", 1.2f, 0.5f);
    EXPECT_EQ(c->AddControlPoint(outside), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->AddControlPoint(Point("Neg", -0.1f, 0.5f)), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->AddControlPoint(nullptr), QZERR_INVALIDPARAMETER);
    Qz2dCurvePoint* mid = Point("Mid", 0.4f, 0.2f);
    EXPECT_EQ(c->AddControlPoint(mid), 0);
    EXPECT_EQ(c->AddControlPoint(mid), QZERR_ALREADYPRESENT);
    EXPECT_EQ(mid->GetCurve(), c);
    // Twin shares x = 0.4 with Mid but has another y, so two points at the same x are legal; only
    // adding the same object twice is refused.
    Qz2dCurvePoint* twin = Point("Twin", 0.4f, 0.8f);
    c->AddControlPoint(twin);
    EXPECT_EQ(Xs(c), (std::vector<float>{0.0f, 0.4f, 0.4f, 1.0f}));
    EXPECT_EQ(c->GetControlPoint(1), mid);  // equal x keep their order of addition
    EXPECT_EQ(c->GetControlPoint(2), twin);
    EXPECT_EQ(c->GetControlPoint(4), nullptr);
    EXPECT_EQ(c->GetControlPoint(-1), nullptr);

    EXPECT_EQ(c->RemoveControlPoint(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->RemoveControlPoint(outside), QZERR_NOTPRESENT);
    EXPECT_EQ(c->RemoveControlPoint(twin), 0);
    EXPECT_EQ(twin->GetCurve(), nullptr);
    EXPECT_EQ(c->GetControlPointCount(), 3);

    // Moving a point changes nothing until the curve updates.
    Wy2DVector moved(0.9f, 0.2f);
    mid->SetPosition(&moved);
    EXPECT_EQ(c->GetControlPoint(1), mid);
    // Setting the tension to 0 leaves its value alone here and serves only for its side effect,
    // the update that takes in the new position.
    mid->SetTension(0.0f);  // updates the curve
    EXPECT_EQ(Xs(c), (std::vector<float>{0.0f, 0.9f, 1.0f}));

    // A deleted point leaves its curve.
    QzDestroyObject(mid);
    // With the middle point gone only the two default points remain, so the curve is the diagonal
    // again and y equals x.
    EXPECT_EQ(c->GetControlPointCount(), 2);
    EXPECT_NEAR(c->GetY(0.5f), 0.5f, 1e-4f);
}

TEST_F(Curve2dTest, PositionsOutsideTheCurve) {
    Qz2dCurve* c = CreateQz2dCurve("C");
    // The 7s mark the output as untouched: a refused call must leave the caller's vector as it
    // was, which the checks on pos.x and pos.y confirm.
    Wy2DVector pos(7.0f, 7.0f);
    EXPECT_EQ(c->GetPos(1.5f, &pos), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->GetPos(-0.01f, &pos), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(pos.x, 7.0f);
    // One remaining point forms no segment. GetPos then refuses even the values of t that are
    // normally valid, while GetY, which has no error to return, answers 0.
    c->RemoveControlPoint(c->GetControlPoint(1));
    for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(c->GetPos(t, &pos), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(pos.y, 7.0f);
    EXPECT_EQ(c->GetY(0.5f), 0.0f);
}

TEST_F(Curve2dTest, LinearSegmentsArePolylines) {
    Qz2dCurve* c = Tent();
    EXPECT_EQ(Xs(c), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    // Each side spans 0.5 in x and 1 in y, so its length is sqrt(0.25 + 1) = sqrt(1.25), about
    // 1.118, and the whole curve is about 2.236 long.
    const float side = std::sqrt(1.25f);
    EXPECT_NEAR(c->GetLength(), 2 * side, 1e-5f);
    EXPECT_NEAR(c->GetControlPoint(1)->GetLength(), side, 1e-5f);
    struct Case {
        float t, x, y;
    };
    // Here t is a fraction of the arc length, not an x. The two sides are equally long, so t =
    // 0.25 is half of the first side, (0.25, 0.5), and the peak falls exactly at t = 0.5. Sides of
    // unequal length would make t and x differ.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.5f}, {0.5f, 0.5f, 1.0f}, {0.75f, 0.75f, 0.5f}, {1.0f, 1.0f, 0.0f}};
    for (const Case& k : cases) {
        Wy2DVector pos;
        ASSERT_EQ(c->GetPos(k.t, &pos), 0);
        EXPECT_NEAR(pos.x, k.x, 1e-4f) << k.t;
        EXPECT_NEAR(pos.y, k.y, 1e-4f) << k.t;
    }
    // The rising side is y = 2x, giving 0.2 at 0.1; the falling side is y = 2(1 - x), giving 0.4
    // at 0.8.
    EXPECT_NEAR(c->GetY(0.1f), 0.2f, 1e-3f);
    EXPECT_NEAR(c->GetY(0.8f), 0.4f, 1e-3f);
    // Both the argument and the answer stay in 0..1.
    EXPECT_NEAR(c->GetY(-3.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(c->GetY(3.0f), 0.0f, 1e-4f);
    // A height of 1.8 is allowed for a point, since only x is range-checked, but GetY cuts the
    // answer to 1. Update is called by hand because SetPosition alone does not refresh the curve.
    Wy2DVector high(0.5f, 1.8f);
    c->GetControlPoint(1)->SetPosition(&high);
    c->Update();
    EXPECT_EQ(c->GetY(0.5f), 1.0f);
}

TEST_F(Curve2dTest, TangentsFromTcbAndTheirOwn) {
    Qz2dCurve* c = CreateQz2dCurve("C");
    Qz2dCurvePoint* mid = Point("Mid", 0.5f, 0.2f);
    c->AddControlPoint(mid);
    Wy2DVector in, out;
    ASSERT_EQ(c->GetTangents(1, &in, &out), 0);
    // d0 = (0.5, 0.2), d1 = (0.5, 0.8): both tangents are their mean,
    // scaled to the x extent of their side.
    EXPECT_NEAR(in.x, 0.5f, 1e-6f);
    EXPECT_NEAR(in.y, 0.5f, 1e-6f);
    EXPECT_NEAR(out.x, 0.5f, 1e-6f);
    Wy2DVector stored;
    // The curve keeps the tangents it works out in the point itself, so the point returns the same
    // values. Either output may be left out, as the null for the outgoing tangent shows.
    mid->GetTangents(&stored, nullptr);
    EXPECT_NEAR(stored.y, 0.5f, 1e-6f);
    // Three points give the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(c->GetTangents(3, &in, &out), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->GetTangents(static_cast<Qz2dCurvePoint*>(nullptr), &in, &out), QZERR_INVALIDPARAMETER);

    // Tension 1 flattens the tangents to nothing (the scaling keeps 0),
    // and the curve takes its new shape at once.
    const float loose = c->GetY(0.3f);
    mid->SetTension(1.0f);
    EXPECT_GT(std::fabs(c->GetY(0.3f) - loose), 1e-3f);
    c->GetTangents(mid, &in, &out);
    EXPECT_EQ(in.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    // At tension 1 the tangents are zero whatever the bias, so no bias could produce the requested
    // (1, 1). The call still reports success and leaves the bias at 0.
    Wy2DVector t(1.0f, 1.0f);
    EXPECT_EQ(c->SetTangents(mid, &t, &t), 0);  // bias kept at tension 1
    EXPECT_EQ(mid->GetBias(), 0.0f);
    // Tension has to go back to 0 before the bias is solved further down, because at tension 1
    // SetTangents leaves the bias alone.
    mid->SetTension(0.0f);

    // Own tangents are used when the point does not use TCB.
    mid->UseTCB(false);
    EXPECT_FALSE(mid->IsTCB());
    // A point's own tangents are also scaled to the x extent of their side. That extent is 0.5 and
    // the tangent's x is 0.25, a factor of 2, so (0.25, 1) comes back as (0.5, 2).
    Wy2DVector own(0.25f, 1.0f);
    mid->SetTangents(&own, &own);
    c->GetTangents(1, &in, &out);
    EXPECT_NEAR(in.x, 0.5f, 1e-6f);
    EXPECT_NEAR(in.y, 2.0f, 1e-6f);

    // SetTangents solves the bias that produces them.
    mid->UseTCB(true);
    // Only one bias is solved for both tangents, from the axis where the two differences d0 and d1
    // are further apart. On x they are both 0.5, a gap of 0, so y decides, and the result is about
    // -2.333.
    Wy2DVector a(0.1f, 0.3f), b(0.2f, 0.1f);
    EXPECT_EQ(c->SetTangents(1, &a, &b), 0);
    // wy = 0.2 - 0.8 dominates: ((0.3 + 0.1) + 0.2 + 0.8) / -0.6.
    EXPECT_NEAR(mid->GetBias(), (0.4f + 1.0f) / -0.6f, 1e-5f);
    EXPECT_EQ(c->SetTangents(5, &a, &b), QZERR_INVALIDPARAMETER);

    // The last point has no next side: its zero x extent counts as 0.0001.
    ASSERT_EQ(c->GetTangents(2, &in, &out), 0);
    EXPECT_FLOAT_EQ(out.x, 0.0001f);
}

TEST_F(Curve2dTest, SetTangentsTakesTheXSideOnEqualDifferences) {
    Qz2dCurve* c = CreateQz2dCurve("C");
    Qz2dCurvePoint* b = Point("B", 0.25f, 0.25f);
    c->AddControlPoint(b);
    c->AddControlPoint(Point("D", 0.75f, 0.75f));
    // d0 = (0.25, 0.25), d1 = (0.5, 0.5): wx = wy = -0.25. On x the bias is
    // (1 + 0.75) / -0.25, on y it would be (0 + 0.75) / -0.25.
    Wy2DVector in(1.0f, 0.0f), out(0.0f, 0.0f);
    ASSERT_EQ(c->SetTangents(b, &in, &out), 0);
    EXPECT_FLOAT_EQ(b->GetBias(), -7.0f);
}

TEST_F(Curve2dTest, FittingPullsTowardsNeighbours) {
    Qz2dCurve* c = Tent();
    // The coefficient says how far a point is drawn to the mean of its neighbours. At 1 the top
    // goes all the way, from (0.5, 1) to (0.5, 0), the mean of (0,0) and (1,0), and the curve
    // becomes flat.
    c->SetFittingCoefficient(1.0f);
    c->Update();
    Wy2DVector top;
    c->GetPos(0.5f, &top);
    EXPECT_NEAR(top.y, 0.0f, 1e-4f);  // the middle point moves to its neighbours' mean
}

TEST_F(Curve2dTest, CopiesOfCurvesAndPoints) {
    Qz2dCurve* tent = Tent();
    tent->SetFittingCoefficient(0.25f);
    QzObject* target = nullptr;
    QzCopyContext context;
    // The target must point to a null pointer for Copy to fill in with the new curve. The name
    // flag makes the copy take the name of the source.
    context.target = &target;
    context.copyFlags = QZCOPY_NAME;
    ASSERT_EQ(tent->Copy(&context), 0);
    auto* copy = static_cast<Qz2dCurve*>(target);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Tent");
    EXPECT_EQ(copy->GetFittingCoefficient(), 0.25f);
    // Its own two default points plus copies of the three.
    EXPECT_EQ(copy->GetControlPointCount(), 5);
    // Each point must belong to the copy. A point still naming the tent as its curve would mean
    // that the two curves share it.
    for (int i = 0; i < copy->GetControlPointCount(); ++i) EXPECT_EQ(copy->GetControlPoint(i)->GetCurve(), copy);

    QzObject* made = nullptr;
    ASSERT_EQ(tent->CreateCopy(const_cast<char*>("Twin"), &made), 0);
    auto* twin = static_cast<Qz2dCurve*>(made);
    EXPECT_STREQ(twin->GetName(), "Twin");
    // Unlike Copy above, CreateCopy leaves no default points behind: the twin has exactly the
    // three of the tent.
    EXPECT_EQ(Xs(twin), Xs(tent));
    for (float x : {0.1f, 0.5f, 0.8f}) EXPECT_NEAR(twin->GetY(x), tent->GetY(x), 1e-5f);
    // CreateCopy refuses an output that already holds an object, as well as a null output, so a
    // caller has to clear the pointer before the call.
    QzObject* existing = CreateQz2dCurve("Other");
    EXPECT_EQ(tent->CreateCopy(const_cast<char*>("X"), &existing), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(tent->CreateCopy(const_cast<char*>("X"), nullptr), QZERR_INVALIDPARAMETER);

    Qz2dCurvePoint* p = tent->GetControlPoint(1);
    // Three different values, so that a copy which mixed up tension, continuity and bias would
    // fail the checks.
    p->SetTension(0.25f);
    p->SetContinuity(-0.5f);
    p->SetBias(0.75f);
    QzObject* pc = nullptr;
    ASSERT_EQ(p->CreateCopy(const_cast<char*>("P"), &pc), 0);
    auto* pointCopy = static_cast<Qz2dCurvePoint*>(pc);
    Wy2DVector v;
    pointCopy->GetPosition(&v);
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(pointCopy->GetTension(), 0.25f);
    EXPECT_EQ(pointCopy->GetContinuity(), -0.5f);
    EXPECT_EQ(pointCopy->GetBias(), 0.75f);
    EXPECT_TRUE(pointCopy->IsLinear());
    // The copy takes the values of the point but not its membership, and stays loose until it is
    // added to a curve.
    EXPECT_EQ(pointCopy->GetCurve(), nullptr);
    QzObject* wrong = CreateQz2dCurvePoint("W");
    EXPECT_EQ(p->CreateCopy(const_cast<char*>("P"), &wrong), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(p->CreateCopy(const_cast<char*>("P"), nullptr), QZERR_INVALIDPARAMETER);
}

TEST_F(Curve2dTest, NotificationsAndSizes) {
    Qz2dCurve* c = Tent();
    // The plain object has the same name as the curve, so the name cannot affect the difference.
    // What remains is 28 for the curve and 12 for each of its three points, 64 in all.
    QzObject* plain = CreateQzObject("Tent");
    EXPECT_EQ(c->Notify(QZNOTIFY_GETSIZE, 0, 0), plain->Notify(QZNOTIFY_GETSIZE, 0, 0) + 28 + 12 * 3);
    Qz2dCurvePoint* p = c->GetControlPoint(1);
    QzObject* plainPoint = CreateQzObject(p->GetName());
    EXPECT_EQ(p->Notify(QZNOTIFY_GETSIZE, 0, 0), plainPoint->Notify(QZNOTIFY_GETSIZE, 0, 0) + 68);
    // A curve reports an object as used when its ID is that of one of the curve's points; an ID
    // that matches none gives 0.
    EXPECT_EQ(c->Notify(QZNOTIFY_ISUSED, p->GetID(), 0), 1);
    EXPECT_EQ(c->Notify(QZNOTIFY_ISUSED, 987654, 0), 0);
    EXPECT_EQ(c->Notify(QZNOTIFY_MOVE, 0, 0), 0);
    // The ID is read first because p dangles once the curve is destroyed; looking up the ID is
    // then the only valid way to ask about the point.
    QZ_ID pointId = p->GetID();
    QzDestroyObject(c);
    Qz2dCurvePoint* orphan = Point("Orphan", 0.3f, 0.3f);
    EXPECT_EQ(QzGetObject(pointId), nullptr);  // the curve owns its points
    orphan->Notify(QZNOTIFY_CHECK, 0, 0);
    EXPECT_EQ(orphan->GetCurve(), nullptr);
}

TEST_F(Curve2dTest, StateChunksRestoreThePoints) {
    Qz2dCurve* c = Tent();
    c->SetFittingCoefficient(0.5f);
    QzStateChunk* state = c->SaveState(0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetDataVersion(), 1);
    const float before = c->GetY(0.3f);

    // Position, linear flag, point count and fitting coefficient are all changed, so each check
    // after ReadState depends on the chunk. Extra is not in the chunk and has to leave the curve.
    Qz2dCurvePoint* top = c->GetControlPoint(1);
    Wy2DVector low(0.5f, 0.1f);
    top->SetPosition(&low);
    top->SetLinear(false);
    c->AddControlPoint(Point("Extra", 0.7f, 0.9f));
    c->SetFittingCoefficient(0.0f);

    ASSERT_EQ(c->ReadState(state), 0);
    EXPECT_EQ(c->GetFittingCoefficient(), 0.5f);
    EXPECT_EQ(Xs(c), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(c->GetControlPoint(1), top);  // its own points are filled again
    EXPECT_TRUE(top->IsLinear());
    EXPECT_NEAR(c->GetY(0.3f), before, 1e-5f);

    // Another curve reading it makes new points of its own.
    Qz2dCurve* other = CreateQz2dCurve("Other");
    // The default points of the reading curve are destroyed, not just taken off its list, so the
    // ID saved here must find nothing afterwards.
    QZ_ID oldStart = other->GetControlPoint(0)->GetID();
    ASSERT_EQ(other->ReadState(state), 0);
    // Reading does not use up the chunk: it has served two curves by now, and the caller deletes
    // it.
    DeleteQzStateChunk(state);
    EXPECT_EQ(Xs(other), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_NE(other->GetControlPoint(1), top);
    EXPECT_EQ(other->GetControlPoint(1)->GetCurve(), other);
    EXPECT_EQ(QzGetObject(oldStart), nullptr);
    EXPECT_NEAR(other->GetY(0.3f), before, 1e-5f);
    EXPECT_EQ(other->ReadState(nullptr), QZERR_INVALIDPARAMETER);

    // Point blocks follow their flags.
    QzStateChunk* pointState = top->SaveState(QZ2DPOINT_CHUNK_TCB);
    top->SetBias(0.75f);
    Wy2DVector far(0.9f, 0.9f);
    top->SetPosition(&far);
    top->ReadState(pointState);
    DeleteQzStateChunk(pointState);
    EXPECT_EQ(top->GetBias(), 0.0f);
    Wy2DVector kept;
    top->GetPosition(&kept);
    EXPECT_EQ(kept.x, 0.9f);

    // The file chunk holds all four blocks: the working position is the one
    // the last update made, (0.5, 1), though the point has moved since.
    QzStateChunk* saved = top->Save(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    for (std::uint32_t block :
         {QZ2DPOINT_CHUNK_MAIN, QZ2DPOINT_CHUNK_TCB, QZ2DPOINT_CHUNK_WORKING, QZ2DPOINT_CHUNK_TANGENTS})
        EXPECT_TRUE(saved->SeekIdentifier(block)) << std::hex << block;
    // The loop above ended on the tangents block, so the read position has to return to the
    // working block before its two floats, x then y, can be read.
    ASSERT_TRUE(saved->SeekIdentifier(QZ2DPOINT_CHUNK_WORKING));
    EXPECT_EQ(saved->ReadFloat(), 0.5f);
    EXPECT_EQ(saved->ReadFloat(), 1.0f);
    DeleteQzStateChunk(saved);
}

// A point deleted without its curve being told stays in the list as a dead
// entry; the state writes it as a single 0, so the point after it is filled
// again from its own values.
TEST_F(Curve2dTest, StateChunkSkipsADeadPoint) {
    Qz2dCurve* c = Tent();
    Qz2dCurvePoint* end = c->GetControlPoint(2);
    // Naming the curve as the owner that destroys the point is what keeps the curve from being
    // told, unlike QzDestroyObject, after which the point leaves its list.
    ASSERT_EQ(QzDestroyObjectByOwner(c->GetControlPoint(1), c), QZ_OK);
    QzStateChunk* state = c->SaveState(0);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(c->ReadState(state), 0);
    DeleteQzStateChunk(state);
    EXPECT_EQ(Xs(c), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(c->GetControlPoint(1), end);
    // The count covers live points in the whole engine: the start and the end only, so no new
    // point was made in place of the dead one.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_2DCURVEPOINT), 2);
}

TEST_F(Curve2dTest, CurvesThroughAFile) {
    Qz2dCurve* c = Tent();
    c->GetControlPoint(1)->SetTension(0.3f);
    const float y = c->GetY(0.3f);
    std::string path = gridtest::TempFile("curve.qcp");
    {
        QzFile file;
        ASSERT_EQ(file.StartSave(path.c_str(), 0), QZ_OK);
        file.SaveObject(c, 0);
        ASSERT_EQ(file.EndSave(), QZ_OK);
    }
    // The expected values are taken now because the curve is destroyed next. Destroying it also
    // ensures that the search by name after the load can only find the loaded curve.
    const std::vector<float> xs = Xs(c);
    const float length = c->GetLength();
    QzDestroyObject(c);
    ASSERT_EQ(QzGetObjectsCountByClassID(QZCID_2DCURVEPOINT), 0);
    QzObjectArray loaded;
    QzFile file;
    ASSERT_EQ(file.Load(path.c_str(), &loaded, 0), QZ_OK);
    auto* back = static_cast<Qz2dCurve*>(QzGetObjectByNameAndClass("Tent", QZCID_2DCURVE));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_2DCURVEPOINT), 3);  // no leftover default points
    EXPECT_EQ(Xs(back), xs);
    EXPECT_EQ(back->GetControlPoint(1)->GetTension(), 0.3f);
    EXPECT_EQ(back->GetControlPoint(0)->GetCurve(), back);
    EXPECT_NEAR(back->GetLength(), length, 1e-5f);
    EXPECT_NEAR(back->GetY(0.3f), y, 1e-5f);
}

TEST_F(Curve2dTest, OperationRowsAndSceneServices) {
    QzObject* made = QzGetSceneServices().Create2dCurve("Linked");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID(), QZCID_2DCURVE);
    Qz2dCurve* c = Tent();
    EXPECT_NEAR(QzGetSceneServices().Curve2dGetY(c, 0.25f), 0.5f, 1e-3f);
    EXPECT_NEAR(QzGetSceneServices().Curve2dGetLength(c), c->GetLength(), 0.0f);
    Wy2DVector pos;
    QzGetSceneServices().Curve2dGetPos(c, 0.5f, &pos);
    EXPECT_NEAR(pos.y, 1.0f, 1e-4f);

    QzParameterManager* pm = QzGetParameterManager();
    // Parameter types are looked up by their display names, so the spelling in the calls below has
    // to match the registered names.
    auto type = [pm](const char* name) { return pm->ParameterNameToGuid(name); };
    QzParameterOut* curve = CreateQzParameterOut("curve", type("2D Curve"));
    ASSERT_NE(curve, nullptr);
    // A curve parameter holds the object ID of the curve, not a pointer to it.
    QZ_ID id = c->GetID();
    curve->SetValue(&id, sizeof id);
    QzParameterOut* x = CreateQzParameterOut("x", type("Float"));
    float quarter = 0.25f;
    x->SetValue(&quarter, sizeof quarter);

    // After the name and the operation come the result type and then the types of the two inputs.
    // Here the curve is the first input and x the second, and the sources must be connected in
    // that order.
    QzParameterOperation* getY =
        CreateQzParameterOperation("y", QZOP_GET_Y_POSITION, type("Float"), type("2D Curve"), type("Float"));
    ASSERT_NE(getY, nullptr);
    getY->GetInParameter1()->SetDirectSource(curve);
    getY->GetInParameter2()->SetDirectSource(x);
    ASSERT_EQ(getY->DoOperation(), 0);
    float y = 0;
    getY->GetOutParameter()->GetValue(&y, 0);
    EXPECT_NEAR(y, 0.5f, 1e-3f);

    // An operation with one operand names "Null Param" as its second input type, and only the
    // first input gets a source.
    QzParameterOperation* length =
        CreateQzParameterOperation("l", QZOP_GET_LENGTH, type("Float"), type("2D Curve"), type("Null Param"));
    ASSERT_NE(length, nullptr);
    length->GetInParameter1()->SetDirectSource(curve);
    ASSERT_EQ(length->DoOperation(), 0);
    float l = 0;
    length->GetOutParameter()->GetValue(&l, 0);
    EXPECT_NEAR(l, c->GetLength(), 1e-6f);

    // The inputs are the other way round from the y operation: the float comes first and the curve
    // second. The float is a fraction of the arc length, which on the tent gives the same point,
    // (0.25, 0.5), as taking it for x.
    QzParameterOperation* position =
        CreateQzParameterOperation("p", QZOP_GET_CURVE_POSITION, type("Vector 2D"), type("Float"), type("2D Curve"));
    ASSERT_NE(position, nullptr);
    position->GetInParameter1()->SetDirectSource(x);
    position->GetInParameter2()->SetDirectSource(curve);
    ASSERT_EQ(position->DoOperation(), 0);
    Wy2DVector at;
    position->GetOutParameter()->GetValue(&at, 0);
    EXPECT_NEAR(at.x, 0.25f, 1e-4f);
    EXPECT_NEAR(at.y, 0.5f, 1e-4f);
}
