// Kinematic chains: chain walks, the IK solver's checks, reach and limits,
// state chunks, copies and notifications.
#include <cmath>
#include <string>

#include "CurveIkTestSupport.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzKinematicChain.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "sys/debugout.h"

namespace curveiktest {
namespace {

class IkChain : public EngineTest {
protected:
    // Body parts b[0] .. b[n-1], each the child of the one before, at the
    // given world positions.
    void Build(std::initializer_list<WyVector> at) {
        int i = 0;
        for (const WyVector& p : at) {
            std::string name = "b" + std::to_string(i);
            b[i] = CreateQzBodyPart(name.c_str());
            b[i]->SetPosition(p.x, p.y, p.z);
            if (i > 0) b[i]->SetParent(b[i - 1], 1);
            ++i;
        }
        n = i;
        chain = CreateQzKinematicChain("chain");
        chain->SetStartEffector(b[0]);
        chain->SetEndEffector(b[n - 1]);
    }
    void TearDown() override {
        if (chain) QzDestroyObject(chain);
        for (int i = n - 1; i >= 0; --i) QzDestroyObject(b[i]);
    }
    WyVector Pos(Qz3dEntity* e) {
        WyVector p;
        e->GetPosition(&p, nullptr);
        return p;
    }
    static void Limit(QzBodyPart* part, int axis, float lo, float hi) {
        QzIkJoint j{};
        part->GetRotationJoint(&j);
        j.limited[axis] = 1;
        j.minimum[axis] = lo;
        j.maximum[axis] = hi;
        part->SetRotationJoint(&j);
    }
    // The solver takes a bounded number of damped steps per call; a host
    // calls it every frame. Answers the distance left after `calls` calls.
    float Solve(WyVector target, int calls, Qz3dEntity* ref = nullptr) {
        for (int i = 0; i < calls; ++i) EXPECT_EQ(chain->IKSetEffectorPos(&target, ref), QZ_OK);
        return Magnitude(Pos(b[n - 1]) - target);
    }
    static float EulerAngle(QzBodyPart* part, int axis) {
        WyMatrix local;
        part->GetLocalMatrix(local);
        float a[3];
        Wy3DMatrixToEulerAngles(&local, &a[0], &a[1], &a[2]);
        return a[axis];
    }

    QzBodyPart* b[8] = {};
    int n = 0;
    QzKinematicChain* chain = nullptr;
};

TEST_F(IkChain, ChainWalks) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    EXPECT_EQ(chain->GetChainBodyCount(), 3);
    EXPECT_EQ(chain->GetChainBodyCount(b[1]), 2);
    EXPECT_EQ(chain->GetChainBodyCount(b[0]), 1);
    EXPECT_NEAR(chain->GetChainLength(), 3.0f, 1e-5f);
    EXPECT_NEAR(chain->GetChainLength(b[1]), 2.0f, 1e-5f);
    EXPECT_EQ(chain->GetChainLength(b[0]), 0.0f);
    EXPECT_EQ(chain->GetEffector(0), b[0]);
    EXPECT_EQ(chain->GetEffector(1), b[1]);
    EXPECT_EQ(chain->GetEffector(2), b[2]);
    EXPECT_EQ(chain->GetEffector(3), nullptr);
    EXPECT_EQ(chain->GetEffector(-1), nullptr);
    // A body part outside the start effector's hierarchy.
    QzBodyPart* other = CreateQzBodyPart("other");
    EXPECT_EQ(chain->GetChainBodyCount(other), 0);
    chain->SetStartEffector(nullptr);
    EXPECT_EQ(chain->GetChainBodyCount(), 0);
    EXPECT_EQ(chain->GetEffector(0), nullptr);
    QzDestroyObject(other);
}

TEST_F(IkChain, RefusedChainsAndTargets) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    QzBodyPart* root = CreateQzBodyPart("root");
    QzBodyPart* leaf = CreateQzBodyPart("leaf");
    leaf->SetPosition(5, 5, 0);
    leaf->SetParent(root, 1);
    WyVector target(1, 1, 0);
    EXPECT_EQ(chain->IKSetEffectorPos(nullptr), QZERR_INVALIDPARAMETER);
    WyMatrix before;
    b[1]->GetLocalMatrix(before);
    struct Case {
        QzBodyPart* start;
        QzBodyPart* end;
        QzBodyPart* effector;
    } cases[] = {
        {b[0], leaf, nullptr},                                                      // end not below the start
        {b[0], b[2], leaf},                                                         // effector not below the start
        {nullptr, b[2], nullptr}, {b[0], nullptr, nullptr}, {b[2], b[2], nullptr},  // a single body part
    };
    for (const Case& c : cases) {
        chain->SetStartEffector(c.start);
        chain->SetEndEffector(c.end);
        EXPECT_EQ(chain->IKSetEffectorPos(&target, nullptr, c.effector), QZERR_INVALIDKINEMATICCHAIN);
    }
    WyMatrix after;
    b[1]->GetLocalMatrix(after);
    EXPECT_EQ(after, before);
    EXPECT_NE(std::string(QzErrorToString(QZERR_INVALIDKINEMATICCHAIN)).find("kinematic"), std::string::npos);
    QzDestroyObject(leaf);
    QzDestroyObject(root);
}

TEST_F(IkChain, TwoPartChainAimedAtItsStart) {
    Build({{1, 1, 1}, {1, 3, 1}});
    WyVector target(1, 1, 1);
    EXPECT_EQ(chain->IKSetEffectorPos(&target), QZERR_INVALIDKINEMATICCHAIN);
    // Anywhere else the end is pushed out onto its sphere.
    Solve(WyVector(1.5f, 1, 1), 4);
    const WyVector end = Pos(b[1]);
    EXPECT_NEAR(Magnitude(end - WyVector(1, 1, 1)), 2.0f, 1e-3f);
    ExpectNear(end, 3, 1, 1, 0.06f);
}

TEST_F(IkChain, ReachableTargetIsReached) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    const WyVector target(1.2f, 1.8f, 0.5f);
    const float before = Magnitude(Pos(b[2]) - target);
    EXPECT_LT(Solve(target, 1), before);
    EXPECT_EQ(chain->GetElementCount(), 3);
    EXPECT_LE(Solve(target, 3), 0.05f);
    // Bone lengths are kept.
    EXPECT_NEAR(Magnitude(Pos(b[1]) - Pos(b[0])), 2.0f, 1e-3f);
    EXPECT_NEAR(Magnitude(Pos(b[2]) - Pos(b[1])), 1.0f, 1e-3f);
}

TEST_F(IkChain, TargetInTheFrameOfAReference) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    Qz3dEntity* ref = CreateQz3dEntity("ref");
    ref->SetPosition(1, 0, 0);
    Solve(WyVector(0.2f, 1.8f, 0.5f), 4, ref);
    EXPECT_LE(Magnitude(Pos(b[2]) - WyVector(1.2f, 1.8f, 0.5f)), 0.05f);
    QzDestroyObject(ref);
}

TEST_F(IkChain, TargetBeyondReachEndsOnTheLineToIt) {
    struct Case {
        WyVector target;
    } cases[] = {{{1, 10, 0}}, {{10, 0, 0}}, {{-4, 3, 6}}};
    for (const Case& c : cases) {
        Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
        Solve(c.target, 5);
        const WyVector end = Pos(b[2]);
        const WyVector dir = Normalize(c.target);
        // On the start-to-target line, on the target's side, at full reach.
        EXPECT_LT(Magnitude(CrossProduct(end, dir)), 0.25f) << c.target.x;
        EXPECT_GT(DotProduct(end, dir), 2.5f) << c.target.x;
        TearDown();
        chain = nullptr;
        n = 0;
    }
}

TEST_F(IkChain, JointWithoutActiveAxisNeverMoves) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    QzIkJoint frozen{};
    ASSERT_EQ(b[0]->SetRotationJoint(&frozen), QZ_OK);
    EXPECT_EQ(b[0]->SetRotationJoint(nullptr), QZERR_INVALIDPARAMETER);
    WyMatrix before;
    b[0]->GetLocalMatrix(before);
    WyVector target(0.8f, 2.6f, 0.0f);
    Solve(target, 3);
    WyMatrix after;
    b[0]->GetLocalMatrix(after);
    EXPECT_EQ(after, before);
    // b[1] alone turned: the end stays one unit from it.
    EXPECT_NEAR(Magnitude(Pos(b[2]) - WyVector(0, 2, 0)), 1.0f, 1e-3f);
    // With every joint frozen nothing can move.
    b[1]->SetRotationJoint(&frozen);
    EXPECT_EQ(chain->IKSetEffectorPos(&target), QZERR_INVALIDKINEMATICCHAIN);
}

// A far target is first pulled onto the chain's sphere around the start, then
// onto the reach of the first joint that turns: with the start frozen, the
// end aims from the middle joint at that first pulled point, (3, 0, 0), not
// at the target itself.
TEST_F(IkChain, AFarTargetIsPulledToTheStartsSphereBeforeTheTurningJointsReach) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    QzIkJoint frozen{};
    ASSERT_EQ(b[0]->SetRotationJoint(&frozen), QZ_OK);
    Solve(WyVector(10, 0, 0), 4);
    const WyVector aim = WyVector(3, -2, 0) / std::sqrt(13.0f);
    ExpectNear(Pos(b[2]), aim.x, 2.0f + aim.y, 0.0f, 0.06f);
}

// With no joint free, the reach is measured from the first joint at a limit,
// not from a frozen one above it: on a bent chain the frozen start would
// reach less far and pull the aim nearer to it.
TEST_F(IkChain, WithEveryJointBlockedTheReachIsMeasuredFromTheOneAtALimit) {
    Build({{0, 0, 0}, {0, 2, 0}, {1, 2, 0}});
    QzIkJoint frozen{};
    ASSERT_EQ(b[0]->SetRotationJoint(&frozen), QZ_OK);
    Limit(b[1], 0, 0.0f, 0.5f);  // at its minimum about X, free about Z
    const WyVector target(10, -4, 0);
    Solve(target, 6);
    // Pulled onto the chain's sphere around the start, then aimed at from b[1].
    const WyVector pulled = Normalize(target) * 3.0f;
    const WyVector aim = Normalize(pulled - WyVector(0, 2, 0));
    ExpectNear(Pos(b[2]), aim.x, 2.0f + aim.y, aim.z, 0.03f);
}

TEST_F(IkChain, AFrozenEndEffectorStillCountsInTheReach) {
    // The end effector turns nothing itself: frozen, its bone still reaches.
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    QzIkJoint frozen{};
    ASSERT_EQ(b[2]->SetRotationJoint(&frozen), QZ_OK);
    // 2.5 from the start: beyond the first bone alone, within the chain.
    EXPECT_LE(Solve(WyVector(1.5f, 2.0f, 0.0f), 4), 0.05f);
}

// Hinges about X alone on a chain in the Y-Z plane: no joint can move the
// end along X, so the solver's system loses that whole direction, yet the
// end reaches a target in the plane and stays in it.
TEST_F(IkChain, HingesAboutXReachATargetInTheirPlane) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 2, 1}});
    QzIkJoint hinge{};
    hinge.active[0] = 1;
    for (int i = 0; i < n; ++i) ASSERT_EQ(b[i]->SetRotationJoint(&hinge), QZ_OK);
    EXPECT_LE(Solve(WyVector(0, 1.2f, 1.9f), 4), 0.05f);
    EXPECT_NEAR(Pos(b[2]).x, 0.0f, 1e-4f);
    EXPECT_NEAR(Magnitude(Pos(b[2]) - Pos(b[1])), 1.0f, 1e-3f);
}

TEST_F(IkChain, LimitedAxesStayInTheirRange) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    // b[1] may only bend a little about Z and sits at its maximum already.
    Limit(b[1], 2, -0.3f, 0.0f);
    Limit(b[0], 2, -0.6f, 0.6f);
    for (WyVector target : {WyVector(2.5f, 0.5f, 0.0f), WyVector(-2.5f, 0.5f, 0.0f), WyVector(1, 2.5f, 0)}) {
        Solve(target, 3);
        EXPECT_LE(EulerAngle(b[1], 2), 0.0f + 1e-3f);
        EXPECT_GE(EulerAngle(b[1], 2), -0.3f - 1e-3f);
        EXPECT_LE(EulerAngle(b[0], 2), 0.6f + 1e-3f);
        EXPECT_GE(EulerAngle(b[0], 2), -0.6f - 1e-3f);
    }
}

TEST_F(IkChain, ProfilingCountsTheSolverTime) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    QzEnableProfiling(1);
    QzStats* stats = QzGetCurrentStats();
    ASSERT_NE(stats, nullptr);
    stats->IKTime = 0.0f;
    WyVector target(1.2f, 1.8f, 0.5f);
    ASSERT_EQ(chain->IKSetEffectorPos(&target), QZ_OK);
    EXPECT_GT(stats->IKTime, 0.0f);
    QzEnableProfiling(0);
}

TEST_F(IkChain, StateChunksAndCopies) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    QzStateChunk* none = chain->SaveState(0x100);
    ASSERT_NE(none, nullptr);
    none->StartRead();
    EXPECT_FALSE(none->SeekIdentifier(255));
    DeleteQzStateChunk(none);
    QzStateChunk* state = chain->SaveState(0x1);
    ASSERT_NE(state, nullptr);
    state->StartRead();
    ASSERT_TRUE(state->SeekIdentifier(255));
    EXPECT_EQ(state->ReadObjectID(), 0u);
    EXPECT_EQ(state->ReadObjectID(), b[0]->GetID());
    EXPECT_EQ(state->ReadObjectID(), b[2]->GetID());
    QzKinematicChain* other = CreateQzKinematicChain("other");
    ASSERT_EQ(other->ReadState(state), QZ_OK);
    EXPECT_EQ(other->GetStartEffector(), b[0]);
    EXPECT_EQ(other->GetEndEffector(), b[2]);
    DeleteQzStateChunk(state);
    QzStateChunk* file = chain->Save(nullptr, 0);
    ASSERT_NE(file, nullptr);
    file->StartRead();
    EXPECT_TRUE(file->SeekIdentifier(255));
    QzKinematicChain* loaded = CreateQzKinematicChain("loaded");
    ASSERT_EQ(loaded->Load(file), QZ_OK);
    EXPECT_EQ(loaded->GetEndEffector(), b[2]);
    DeleteQzStateChunk(file);
    EXPECT_EQ(loaded->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(loaded->Load(nullptr), QZERR_INVALIDPARAMETER);

    QzObject* copy = nullptr;
    char name[] = "copy";
    ASSERT_EQ(chain->CreateCopy(name, &copy), QZ_OK);
    auto* c = static_cast<QzKinematicChain*>(copy);
    EXPECT_EQ(c->GetClassID(), QZCID_KINEMATICCHAIN);
    EXPECT_EQ(c->GetStartEffector(), b[0]);
    EXPECT_EQ(c->GetEndEffector(), b[2]);
    QzObject* exact = CreateQzKinematicChain("exact");
    EXPECT_EQ(chain->CreateCopy(name, &exact), QZERR_INVALIDPARAMETER);
    QzCopyContext ctx;
    EXPECT_EQ(chain->Copy(&ctx), QZ_OK);
    for (QzObject* o : {copy, exact, static_cast<QzObject*>(other), static_cast<QzObject*>(loaded)}) QzDestroyObject(o);
}

TEST_F(IkChain, Notifications) {
    Build({{0, 0, 0}, {0, 2, 0}, {0, 3, 0}});
    EXPECT_EQ(QzIsObjectUsed(chain, b[0]), 1);
    EXPECT_EQ(QzIsObjectUsed(chain, b[2]), 1);
    EXPECT_EQ(QzIsObjectUsed(chain, b[1]), 0);
    EXPECT_EQ(QzGetObjectSize(chain), chain->QzObject::Notify(QZNOTIFY_GETSIZE, 0, 0) + 20);
    QzDestroyObject(b[2]);
    b[2] = nullptr;
    n = 2;
    EXPECT_EQ(chain->GetEndEffector(), nullptr);
    EXPECT_EQ(chain->GetStartEffector(), b[0]);
}

}  // namespace
}  // namespace curveiktest
