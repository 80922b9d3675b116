// Evaluation of object animations: key search, offsets, clamping, flags,
// merged animations, velocity and morph data.
#include <cmath>
#include <limits>

#include "ObjAnimTestSupport.h"
#include "Qz2/QzErrors.h"

namespace objanimtest {
namespace {

using ObjAnimEval = ObjAnimTest;

// Builds the ramp most cases here share: x rises from 0 at time 0 to 10 at the given length, so a
// step s evaluates to x = 10 * s whatever the length is. The fixture argument is unused, and the
// animation is handed back so that the call can wrap NewAnimation.
QzObjectAnimation* Line(ObjAnimEval&, QzObjectAnimation* a, float length = 10) {
    a->SetLength(length);
    WyVector p0(0, 0, 0), p1(10, 0, 0);
    a->AddPositionKey(0, &p0);
    a->AddPositionKey(length, &p1);
    return a;
}

// Step 0.25 of length 10 is time 2.5, where the ramp gives x = 2.5; the offset then adds 1 to y.
// The null Translate in between has to leave the earlier offset standing, or y would come out as
// 0.
TEST_F(ObjAnimEval, PositionWithTranslationOffset) {
    QzObjectAnimation* a = Line(*this, NewAnimation());
    WyVector offset(0, 1, 0);
    a->Translate(&offset);
    a->Translate(nullptr);
    WyVector p;
    a->GetKeys(0.25f, nullptr, &p, nullptr, nullptr, nullptr);
    EXPECT_TRUE(NearVector(p, WyVector(2.5f, 1, 0)));
}

// Steps outside 0 to 1 evaluate as the nearest end. NaN needs its own case because every ordered
// comparison with it is false, so a plain pair of range checks would let it through to the key
// search; it is expected to land on the start. The 7s in p make an output that was never written
// show up as a mismatch.
TEST_F(ObjAnimEval, StepsAreClamped) {
    QzObjectAnimation* a = Line(*this, NewAnimation());
    struct Case {
        float step, expectedX;
    } cases[] = {{1.5f, 10}, {1.0f, 10}, {-0.5f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.5f, 5}};
    for (const Case& c : cases) {
        WyVector p(7, 7, 7);
        a->GetKeys(c.step, nullptr, &p, nullptr, nullptr, nullptr);
        EXPECT_TRUE(NearVector(p, WyVector(c.expectedX, 0, 0))) << c.step;
    }
}

// The steps fall before, on and after the only key: over the 100 frames a new key block starts
// with, 0.03 is time 3, 0.05 is time 5 and 0.5 is time 50. Equality is exact, since with one key
// there is nothing to interpolate and the stored value must come through unchanged.
TEST_F(ObjAnimEval, SingleKeyHoldsEverywhere) {
    QzObjectAnimation* a = NewAnimation();
    WyVector v(3, 4, 5);
    a->AddScaleKey(5, &v);
    for (float step : {0.0f, 0.03f, 0.05f, 0.5f, 1.0f}) {
        WyVector s;
        a->GetKeys(step, nullptr, nullptr, &s, nullptr, nullptr);
        EXPECT_EQ(s, v) << step;
    }
}

// Past the last key, before the end of the animation, the last key holds.
TEST_F(ObjAnimEval, TheLastKeyHoldsToTheEnd) {
    // The keys end at time 6 of 10, so step 0.6 sits on the last key while 0.8 and 1.0 lie past
    // it. Blending back towards the first key or extrapolating the last segment would both move
    // the result away from (6, 2, 0).
    QzObjectAnimation* a = NewAnimation();
    a->SetLength(10);
    WyVector p0(0, 0, 0), p1(4, 0, 0), p2(6, 2, 0);
    a->AddPositionKey(0, &p0);
    a->AddPositionKey(4, &p1);
    a->AddPositionKey(6, &p2);
    for (float step : {0.6f, 0.8f, 1.0f}) {
        WyVector p;
        a->GetKeys(step, nullptr, &p, nullptr, nullptr, nullptr);
        EXPECT_TRUE(NearVector(p, p2)) << step;
    }
}

// Position has keys but is masked by its flag; the other channels have no keys at all. Callers can
// therefore preload outputs with defaults and rely on them surviving, which the distinct starting
// values check for each output separately.
TEST_F(ObjAnimEval, ExcludedOrMissingChannelsLeaveOutputsUntouched) {
    QzObjectAnimation* a = Line(*this, NewAnimation());
    a->SetFlags(a->GetFlags() | QZOBJANIM_NOPOSITION);
    WyVector p(7, 7, 7), s(8, 8, 8);
    WyQuaternion r(1, 2, 3, 4), sr(5, 6, 7, 8);
    float f = 9;
    a->GetKeys(0.5f, &r, &p, &s, &sr, &f);
    EXPECT_EQ(p, WyVector(7, 7, 7));
    EXPECT_EQ(s, WyVector(8, 8, 8));
    EXPECT_EQ(r, WyQuaternion(1, 2, 3, 4));
    EXPECT_EQ(sr, WyQuaternion(5, 6, 7, 8));
    EXPECT_EQ(f, 9.0f);
}

// Despite their names, half is a turn of 2 radians about y and quarter one of 1 radian, so halfway
// between identity and half the result must equal quarter.
TEST_F(ObjAnimEval, RotationIsSlerpedTimesTheOffsetAndNormalised) {
    QzObjectAnimation* a = NewAnimation();
    a->SetLength(10);
    WyQuaternion id(0, 0, 0, 1), half;
    half.FromRotation(WyVector(0, 1, 0), 2.0f);
    a->AddRotationKey(0, &id);
    a->AddRotationKey(10, &half);
    WyQuaternion r;
    a->GetKeys(0.5f, &r, nullptr, nullptr, nullptr, nullptr);
    WyQuaternion quarter;
    quarter.FromRotation(WyVector(0, 1, 0), 1.0f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared: 1 means equal up to sign.
    EXPECT_NEAR(std::fabs(DotProduct(r, quarter)), 1.0f, 1e-4f);
    // The offset applies after the keys' rotation.
    WyQuaternion offset;
    offset.FromRotation(WyVector(1, 0, 0), 3.14159265f / 2);
    a->Rotate(&offset);
    a->GetKeys(0.5f, &r, nullptr, nullptr, nullptr, nullptr);
    WyQuaternion expected = quarter;
    // Quaternion products do not commute, and the two axes differ, so multiplying in the other
    // order would give another rotation and fail here.
    expected.Multiply(offset);
    EXPECT_NEAR(std::fabs(DotProduct(r, expected)), 1.0f, 1e-4f);
    // A dot product of 1 with the expected value does not by itself prove unit length, so the
    // length is checked separately.
    EXPECT_NEAR(DotProduct(r, r), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(DotProduct(a->GetRotationOffset(), offset)), 1.0f, 1e-5f);
}

TEST_F(ObjAnimEval, ScaleRotationFactorComesFromTheNearerKeyWhenInterpolating) {
    QzObjectAnimation* a = NewAnimation();
    a->SetLength(10);
    WyQuaternion q(0, 0, 0, 1);
    a->AddScaleRotationKey(0, &q, 2);
    a->AddScaleRotationKey(10, &q, 3);
    // With keys at 0 and 10, step 0.3 is time 3, nearer the first key, and gives 2; step 0.7 gives
    // 3. Step 0.0 lies on the first key without interpolation, so the factor is not written and
    // the -1 stays.
    struct Case {
        float step, expected;
    } cases[] = {{0.3f, 2}, {0.7f, 3}, {0.0f, -1}, {1.0f, 3}};  // at 1.0 key 1 is reached by interpolation
    for (const Case& c : cases) {
        float f = -1;
        WyQuaternion sr;
        a->GetKeys(c.step, nullptr, nullptr, nullptr, &sr, &f);
        EXPECT_EQ(f, c.expected) << c.step;
        // The rotation is expected at every step, including 0.0 where the factor is left alone, so
        // the two outputs must not be treated as one.
        EXPECT_EQ(sr, q);
    }
}

// The first source is weighted by 1 - factor and the second by the factor. At step 0.5 a gives x =
// 5 and b holds y = 20, so a factor of 0.25 yields (3.75, 5, 0); the merged animation's own offset
// then adds z = 1.
TEST_F(ObjAnimEval, MergedAnimationBlendsItsSources) {
    QzObjectAnimation* a = Line(*this, NewAnimation("a"));
    QzObjectAnimation* b = NewAnimation("b");
    b->SetLength(10);
    WyVector p(0, 20, 0), s(3, 3, 3);
    b->AddPositionKey(0, &p);
    b->AddScaleKey(0, &s);
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    ASSERT_NE(m, nullptr);
    m->SetMergeFactor(0.25f);
    WyVector offset(0, 0, 1);
    m->Translate(&offset);
    WyVector pos, scale;
    WyQuaternion rot;
    m->GetKeys(0.5f, &rot, &pos, &scale, nullptr, nullptr);
    EXPECT_TRUE(NearVector(pos, WyVector(0.75f * 5, 0.25f * 20, 1)));
    // a has no scale keys: its part counts as zero.
    EXPECT_TRUE(NearVector(scale, WyVector(0.75f, 0.75f, 0.75f)));
    // Neither source has rotation keys, and the blend is still expected to deliver the identity
    // rather than a zero quaternion.
    EXPECT_NEAR(rot.w, 1.0f, 1e-5f);
    // The not-applied flags are not tested for merged animations.
    m->SetFlags(m->GetFlags() | QZOBJANIM_NOPOSITION);
    m->GetKeys(0.5f, nullptr, &pos, nullptr, nullptr, nullptr);
    EXPECT_TRUE(NearVector(pos, WyVector(0.75f * 5, 0.25f * 20, 1)));
    // A merged animation has a channel as soon as one source has it: scale comes from b alone,
    // while rotation and morph data are in neither.
    EXPECT_TRUE(m->HasPositionInfo());
    EXPECT_TRUE(m->HasScaleInfo());
    EXPECT_FALSE(m->HasRotationInfo());
    EXPECT_FALSE(m->HasMorphInfo());
    EXPECT_FALSE(m->HasMorphNormalInfo());

    // The scale-rotation factor is the second source's only past a merge factor of one half.
    WyQuaternion q(0, 0, 0, 1);
    // Two keys each: a source's factor is written only between two keys.
    a->AddScaleRotationKey(0, &q, 2.0f);
    a->AddScaleRotationKey(10, &q, 3.0f);
    b->AddScaleRotationKey(0, &q, 7.0f);
    b->AddScaleRotationKey(10, &q, 8.0f);
    // Step 0.5 is exactly midway between the keys, where the earlier key's factor is taken: 2 from
    // a, 7 from b. A merge factor of exactly 0.5 still selects the first source, so the switch is
    // a strict comparison.
    const struct {
        float merge;
        float factor;
    } cases[] = {{0.5f, 2.0f}, {0.51f, 7.0f}, {0.25f, 2.0f}};
    for (const auto& c : cases) {
        m->SetMergeFactor(c.merge);
        WyQuaternion sr;
        float f = 0.0f;
        m->GetKeys(0.5f, nullptr, nullptr, nullptr, &sr, &f);
        EXPECT_EQ(f, c.factor) << c.merge;
    }
}

// With no second source, every query is answered from the first alone. The vertex count stays 7
// instead of being rejected as unequal to a missing one.
TEST_F(ObjAnimEval, MergedInfoWithMissingSourceCountsAsNothing) {
    QzObjectAnimation* a = NewAnimation("a");
    a->SetMorphVertexCount(7);
    // No arrays are passed, but the last argument asks for normals, which is what makes
    // HasMorphNormalInfo true below.
    a->AddMorphKey(0, nullptr, nullptr, 1);
    QzObjectAnimation* m = a->CreateMergedAnimation(nullptr);
    EXPECT_TRUE(m->IsMerged());
    EXPECT_EQ(m->GetMorphVertexCount(), 7);
    EXPECT_TRUE(m->HasMorphInfo());
    EXPECT_TRUE(m->HasMorphNormalInfo());
    EXPECT_FALSE(m->HasPositionInfo());
    // Merged animations naming each other in a cycle do not recurse for ever.
    QzObjectAnimation* p = NewAnimation("p");
    QzObjectAnimation* q = p->CreateMergedAnimation(p);
    QzObjectAnimation* r = q->CreateMergedAnimation(q);
    p->Clone(r);  // p now blends q, which blends p
    // If Clone did not carry over the merged state, p would be a plain animation and the checks
    // below would pass without entering the cycle.
    ASSERT_TRUE(p->IsMerged());
    EXPECT_FALSE(p->HasPositionInfo());
    EXPECT_EQ(p->GetMorphVertexCount(), 0);
    WyVector pos(1, 1, 1);
    // Nothing is compared after these two calls; what matters is that they return.
    p->GetKeys(0.5f, nullptr, &pos, nullptr, nullptr, nullptr);
    p->GetMorphData(0.5f, &pos, nullptr);
}

// The ramp covers 10 units in 10 frames, which makes 1 unit per frame. At step 1.0 there is no
// later frame, so the difference is taken between times 9 and 10 and keeps its sign.
TEST_F(ObjAnimEval, VelocityIsTheDisplacementOverOneFrame) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Line(*this, NewAnimation("a", e));
    WyVector v;
    a->GetVelocity(0.5f, &v);
    EXPECT_TRUE(NearVector(v, WyVector(1, 0, 0)));
    // At the end the neighbour is a frame back: still forward in time.
    a->GetVelocity(1.0f, &v);
    EXPECT_TRUE(NearVector(v, WyVector(1, 0, 0)));
    a->GetVelocity(0.5f, nullptr);
    // An animation without an entity reports zero velocity. The output starts at 5 to show that
    // the zero is written, unlike GetKeys, which leaves an absent channel untouched.
    QzObjectAnimation* alone = Line(*this, NewAnimation("alone"));
    v = WyVector(5, 5, 5);
    alone->GetVelocity(0.5f, &v);
    EXPECT_EQ(v, WyVector(0, 0, 0));
}

TEST_F(ObjAnimEval, MorphDataInterpolatesAndHoldsTheLastKey) {
    QzObjectAnimation* a = NewAnimation();
    a->SetLength(100);
    a->SetMorphVertexCount(2);
    WyVector k0[2] = {{0, 0, 0}, {0, 0, 0}}, k1[2] = {{10, 0, 0}, {0, 20, 0}};
    WyCompressedVector n0[2] = {{0, 100}, {0, 0}}, n1[2] = {{100, 16300}, {0, 0}};
    a->AddMorphKey(0, k0, n0, 1);
    a->AddMorphKey(50, k1, n1, 1);
    WyVector p[2];
    WyCompressedVector n[2];
    // Time 25 is halfway between the keys at 0 and 50, so positions and alpha are plain averages.
    // Beta runs on a circle of 16384 steps: from 100 to 16300 the shorter way is -184, half of
    // that is -92, and 100 - 92 = 8.
    a->GetMorphData(0.25f, p, n);
    EXPECT_TRUE(NearVector(p[0], WyVector(5, 0, 0)));
    EXPECT_TRUE(NearVector(p[1], WyVector(0, 10, 0)));
    EXPECT_EQ(n[0].alpha, 50);
    EXPECT_EQ(n[0].beta, 8);
    a->GetMorphData(0.9f, p, nullptr);  // after the last key: no wrap here
    EXPECT_EQ(p[1], k1[1]);
    a->GetMorphData(0.0f, p, n);
    EXPECT_EQ(p[0], k0[0]);
    EXPECT_EQ(n[0].beta, 100);
}

// The blend is linear per vertex: 0.75 * 0 + 0.25 * 8 = 2.
TEST_F(ObjAnimEval, MergedMorphDataBlendsEqualCountsOnly) {
    QzObjectAnimation* a = NewAnimation("a");
    QzObjectAnimation* b = NewAnimation("b");
    a->SetMorphVertexCount(1);
    b->SetMorphVertexCount(1);
    WyVector pa(0, 0, 0), pb(8, 0, 0);
    a->AddMorphKey(0, &pa, nullptr, 0);
    b->AddMorphKey(0, &pb, nullptr, 0);
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    m->SetMergeFactor(0.25f);
    WyVector out;
    m->GetMorphData(0.5f, &out, nullptr);
    EXPECT_TRUE(NearVector(out, WyVector(2, 0, 0)));
    // A merged source of a merged animation blends on its own level.
    QzObjectAnimation* c = NewAnimation("c");
    c->SetMorphVertexCount(1);
    WyVector pc(16, 0, 0);
    c->AddMorphKey(0, &pc, nullptr, 0);
    QzObjectAnimation* outer = c->CreateMergedAnimation(m);
    // The inner blend is worked out first with its own factor of 0.25 and gives 2; the outer one
    // then makes 0.5 * 16 + 0.5 * 2 = 9.
    outer->SetMergeFactor(0.5f);
    outer->GetMorphData(0.5f, &out, nullptr);
    EXPECT_TRUE(NearVector(out, WyVector(9, 0, 0)));
    // Different counts: nothing written.
    b->SetMorphVertexCount(3);
    // One vertex against three cannot be paired, so the output has to keep these marker values.
    out = WyVector(-1, -1, -1);
    m->GetMorphData(0.5f, &out, nullptr);
    EXPECT_EQ(out, WyVector(-1, -1, -1));
}

}  // namespace
}  // namespace objanimtest
