#include <gtest/gtest.h>

#include <cmath>

#include "EntityTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMesh.h"
#include "WyMatrix.h"
#include "WyVector.h"

namespace {

class EntityTransform : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        a_ = CreateQz3dEntity("a");
        b_ = CreateQz3dEntity("b");
        // b stands somewhere turned and scaled, so frames truly differ.
        b_->SetPosition(3.0f, -2.0f, 5.0f);
        b_->Rotate(0.3f, 1.0f, 0.2f, 0.7f);
        b_->SetScale(2.0f, 0.5f, 1.5f);
    }
    void TearDown() override {
        QzDestroyObject(a_);
        QzDestroyObject(b_);
    }
    entitytest::Engine engine_;
    Qz3dEntity* a_ = nullptr;
    Qz3dEntity* b_ = nullptr;
};

void ExpectNear(const WyVector& a, const WyVector& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectSame(const WyMatrix& a, const WyMatrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(a[i][j], b[i][j]) << i << "," << j;
}

}  // namespace

TEST_F(EntityTransform, ZeroScaleComponentReadsBackAsTiny) {
    const WyVector cases[] = {{0, 1, 1}, {2, 0, 3}, {1, 1, 0}, {0, 0, 0}};
    for (const WyVector& s : cases) {
        WyVector in = s;
        a_->SetScale(&in);
        WyVector out;
        a_->GetScale(&out);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], s[i] == 0.0f ? 1e-6f : s[i], 1e-9f + 1e-6f * s[i]);
    }
}

TEST_F(EntityTransform, SetQuaternionKeepsThePosition) {
    a_->SetPosition(1.0f, 2.0f, 3.0f);
    WyQuaternion q;
    WyMatrix r;
    WyVector axis(1, 1, 0);
    Wy3DMatrixFromRotation(&r, &axis, 0.9f);
    q.FromMatrix(r);
    for (Qz3dEntity* ref : {static_cast<Qz3dEntity*>(nullptr), b_}) {
        WyVector before, after;
        a_->GetPosition(&before);
        a_->SetQuaternion(&q, ref);
        a_->GetPosition(&after);
        ExpectNear(after, before);
        WyQuaternion back;
        a_->GetQuaternion(&back, ref);
        EXPECT_NEAR(std::fabs(DotProduct(back, q)), 1.0f, 1e-4f);
    }
}

TEST_F(EntityTransform, ManyPointsMatchOnePointAtATime) {
    a_->SetPosition(-1.0f, 4.0f, 2.0f);
    a_->Rotate(0.0f, 0.0f, 1.0f, 1.1f);
    const WyVector src[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}, {10, -10, 1}};
    constexpr int n = 4;
    for (Qz3dEntity* ref : {static_cast<Qz3dEntity*>(nullptr), b_}) {
        WyVector many[n], manyFwd[n];
        a_->InverseTransformMany(many, src, n, ref);
        a_->TransformMany(manyFwd, src, n, ref);
        for (int i = 0; i < n; ++i) {
            WyVector one, oneFwd, back;
            a_->InverseTransform(&one, &src[i], ref);
            a_->Transform(&oneFwd, &src[i], ref);
            ExpectNear(many[i], one);
            ExpectNear(manyFwd[i], oneFwd);
            a_->Transform(&back, &one, ref);  // the two are inverse
            ExpectNear(back, src[i], 1e-3f);
        }
    }
}

TEST_F(EntityTransform, NothingMovesForZeroAngleOrStraightUpLook) {
    a_->SetPosition(1.0f, 2.0f, 3.0f);
    WyMatrix before, after;
    a_->GetWorldMatrix(before);
    WyVector axis(0, 1, 0);
    a_->Rotate(&axis, 0.0f);
    a_->Rotate(&axis, 0.0f, b_);
    a_->Rotate(0.0f, 1.0f, 0.0f, 0.0f, b_);
    a_->GetWorldMatrix(after);
    ExpectSame(after, before);
    for (float dy : {5.0f, -5.0f}) {
        WyVector target(1.0f, 2.0f + dy, 3.0f);
        a_->LookAt(&target);
        a_->GetWorldMatrix(after);
        ExpectSame(after, before);
    }
}

// Without a right vector the entity takes up x dir, so that it stays
// right-handed; the scale it had is kept.
TEST_F(EntityTransform, AnOrientationWithoutRightCompletesARightHandedFrame) {
    a_->SetScale(2.0f, 3.0f, 4.0f);
    WyVector d(1, 0, 0), u(0, 1, 0);
    a_->SetOrientation(&d, &u, nullptr);
    WyVector dir, up, right, scale;
    a_->GetOrientation(&dir, &up, &right);
    a_->GetScale(&scale);
    ExpectNear(dir, WyVector(1, 0, 0));
    ExpectNear(up, WyVector(0, 1, 0));
    ExpectNear(right, WyVector(0, 0, -1));
    ExpectNear(scale, WyVector(2, 3, 4));
}

TEST_F(EntityTransform, LookAtFacesTheTargetAndAFlipCarriesToTheNextEntity) {
    // An entity standing upside down has to flip the reference up...
    WyVector d0(0, 0, 1), u0(0, -1, 0);
    a_->SetOrientation(&d0, &u0, nullptr);
    WyVector target(0, 0, 10);
    a_->LookAt(&target);
    WyVector dir, up;
    a_->GetOrientation(&dir, &up);
    ExpectNear(dir, WyVector(0, 0, 1));
    EXPECT_LT(up.y, 0.0f);
    // ...and the next entity starts from the flipped up: one whose up is
    // square to both candidates keeps the one the reference gives.
    Qz3dEntity* c = CreateQz3dEntity("c");
    WyMatrix turned;  // a quarter turn about z: its up is exactly (-1, 0, 0)
    turned.SetRow(0, WyVector(0, 1, 0));
    turned.SetRow(1, WyVector(-1, 0, 0));
    c->SetWorldMatrix(turned);
    WyVector t2(0, 0, 10);
    c->LookAt(&t2);
    c->GetOrientation(&dir, &up);
    ExpectNear(dir, WyVector(0, 0, 1));
    ExpectNear(up, WyVector(0, -1, 0));
    // An upright entity flips the reference back to +Y for the next one.
    WyVector u1(0, 1, 0);
    a_->SetOrientation(&d0, &u1, nullptr);
    a_->LookAt(&target);
    c->SetWorldMatrix(turned);
    c->LookAt(&t2);
    c->GetOrientation(&dir, &up);
    ExpectNear(up, WyVector(0, 1, 0));
    // Looking level along x, the upright reference keeps the entity upright.
    WyVector t3(10, 0, 0);
    c->LookAt(&t3);
    c->GetOrientation(&dir, &up);
    ExpectNear(dir, WyVector(1, 0, 0));
    ExpectNear(up, WyVector(0, 1, 0));
    QzDestroyObject(c);
}

TEST_F(EntityTransform, PositionTranslationAndReferenceFrames) {
    a_->SetPosition(1.0f, 1.0f, 1.0f, b_);  // (1,1,1) in b's frame
    WyVector inB, world, expected;
    a_->GetPosition(&inB, b_);
    ExpectNear(inB, WyVector(1, 1, 1));
    a_->GetPosition(&world);
    WyVector one(1, 1, 1);
    b_->Transform(&expected, &one);
    ExpectNear(world, expected);
    a_->Translate(2.0f, 0.0f, 0.0f);
    a_->GetPosition(&world);
    ExpectNear(world, expected + WyVector(2, 0, 0));
    // A step in b's frame is a direction: b's turn and scale, not its place.
    WyVector step(1, 2, 3), stepInWorld, before;
    b_->TransformVector(&stepInWorld, &step);
    a_->GetPosition(&before);
    a_->Translate(&step, b_);
    a_->GetPosition(&world);
    ExpectNear(world, before + stepInWorld);
    // A move counts as an edit (what views redraw their helpers by); a
    // placing that leaves the entity where it stands does not.
    const std::uint64_t edits = QzGetEntityEditCount();
    WyMatrix placed;
    a_->GetWorldMatrix(placed);
    a_->SetWorldMatrix(placed, 0);
    EXPECT_EQ(QzGetEntityEditCount(), edits);
    a_->Translate(1.0f, 0.0f, 0.0f);
    EXPECT_GT(QzGetEntityEditCount(), edits);
}

TEST_F(EntityTransform, AddScaleMultipliesEachLocalAxis) {
    a_->SetScale(2.0f, 3.0f, 4.0f);
    WyVector factors(0.5f, 2.0f, 0.0f);
    a_->AddScale(&factors);
    WyVector s;
    a_->GetScale(&s);
    ExpectNear(s, WyVector(1.0f, 6.0f, 4e-6f), 1e-5f);
    a_->AddScale(2.0f, 1.0f, 1.0f);
    a_->GetScale(&s);
    EXPECT_NEAR(s.x, 2.0f, 1e-5f);
    // Turned, the entity still grows along its own axes.
    b_->SetScale(2.0f, 3.0f, 4.0f);
    WyVector turned(0.5f, 2.0f, 1.0f);
    b_->AddScale(&turned);
    b_->GetScale(&s);
    ExpectNear(s, WyVector(1.0f, 6.0f, 4.0f), 1e-4f);
}

TEST_F(EntityTransform, ConstructWorldMatrixFromParts) {
    WyVector pos(1, 2, 3), scale(2, 3, 4);
    WyQuaternion q;  // identity
    EXPECT_EQ(a_->ConstructWorldMatrix(&pos, &scale, &q), 1);
    WyMatrix w;
    a_->GetWorldMatrix(w);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(w[i][i], scale[i]) << i;
    EXPECT_FLOAT_EQ(w[3][1], 2.0f);
    EXPECT_EQ(a_->ConstructLocalMatrix(&pos, nullptr, &q), 0);
    WyVector pos2(4, 5, 6), scale2(5, 6, 7);
    EXPECT_EQ(a_->ConstructLocalMatrix(&pos2, &scale2, &q), 1);
    a_->GetLocalMatrix(w);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(w[i][i], scale2[i]) << i;
    EXPECT_FLOAT_EQ(w[3][2], 6.0f);
}

TEST_F(EntityTransform, BakingANeverMovedEntityDoesNothing) {
    WyMatrix before, after;
    a_->GetWorldMatrix(before);
    EXPECT_NE(a_->GetMoveableFlags() & 0x40000u, 0u);
    a_->TransformVertices(nullptr);
    a_->GetWorldMatrix(after);
    ExpectSame(after, before);
    a_->SetPosition(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(a_->GetMoveableFlags() & 0x40000u, 0u);
    a_->TransformVertices(nullptr);  // bakes: the entity becomes the identity
    EXPECT_NE(a_->GetMoveableFlags() & 0x40000u, 0u);
    a_->GetWorldMatrix(after);
    ExpectSame(after, WyMatrix());
}

TEST_F(EntityTransform, RotateTurnsTheWorldAxesAboutTheEntitysPosition) {
    // Turned first about x, then a quarter turn about the world y: the
    // world turn applies after the present orientation.
    a_->SetPosition(4.0f, 5.0f, 6.0f);
    a_->Rotate(1.0f, 0.0f, 0.0f, 1.5707964f);
    a_->Rotate(0.0f, 1.0f, 0.0f, 1.5707964f);
    WyMatrix w, r1, r2, expected;
    a_->GetWorldMatrix(w);
    const WyVector x(1, 0, 0), y(0, 1, 0);
    Wy3DMatrixFromRotation(&r1, &x, 1.5707964f);
    Wy3DMatrixFromRotation(&r2, &y, 1.5707964f);
    Wy3DMultiplyMatrix(expected, r2, r1);
    for (int i = 0; i < 3; ++i) ExpectNear(w.GetRow(i), expected.GetRow(i));
    ExpectNear(w.GetRow(3), WyVector(4, 5, 6));
}

TEST_F(EntityTransform, BakingIntoAReferenceFrameTakesItsWorldMatrix) {
    QzMesh* m = CreateQzMesh("m");
    m->SetVertexCount(1);
    const WyVector p(1, 0, 0);
    m->SetVertexPosition(0, &p);
    a_->SetCurrentMesh(m, 1);
    a_->SetPosition(2.0f, 0.0f, 0.0f);
    WyVector world;
    a_->Transform(&world, &p);
    a_->TransformVertices(b_);
    WyMatrix aw, bw;
    a_->GetWorldMatrix(aw);
    b_->GetWorldMatrix(bw);
    for (int i = 0; i < 4; ++i) ExpectNear(aw.GetRow(i), bw.GetRow(i));
    EXPECT_EQ(a_->GetMoveableFlags() & 0x40000u, 0u);
    // The vertex now lies in b's frame and stays where it was in the world.
    WyVector baked, back;
    m->GetVertexPosition(0, &baked);
    a_->Transform(&back, &baked);
    ExpectNear(back, world);
    QzDestroyObject(m);
}
