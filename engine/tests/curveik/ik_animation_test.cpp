// IK animations: paths along curves, steps driving the chains, body-part
// lists, state chunks and copies.
#include <algorithm>
#include <vector>

#include "CurveIkTestSupport.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzIkAnimation.h"
#include "Qz2/QzKinematicChain.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "scene/QzIkSolverHook.h"

namespace curveiktest {
namespace {

// Tests an IK animation that moves a kinematic chain's effector along a curve. The fixture builds
// a three-part chain and a two-point curve, then installs a solve watcher that appends the
// arguments of solver calls to a shared vector. Setting a step makes the animation sample the
// curve and call the solver, so the tests check both the recorded targets and the resulting pose.
// Further tests cover path bookkeeping, state chunks, copying and id remapping, where paths are
// stored as object ids.
struct Call {
    QzKinematicChain* chain;
    WyVector target;
    QzBodyPart* effector;
};

// Chain parts stand at heights 0, 2 and 3, giving a total reach of 3. Both curve points are about
// 2.24 from the start (the root of 1 + 4), so the chain can reach them.
class IkAnimation : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const WyVector at[] = {{0, 0, 0}, {0, 2, 0}, {0, 3, 0}};
        for (int i = 0; i < 3; ++i) {
            b[i] = CreateQzBodyPart(("b" + std::to_string(i)).c_str());
            // Positions are set before parenting, so the values in the table are world positions
            // and not offsets from the parent.
            b[i]->SetPosition(at[i].x, at[i].y, at[i].z);
            if (i) b[i]->SetParent(b[i - 1], 1);
        }
        chain = CreateQzKinematicChain("chain");
        chain->SetStartEffector(b[0]);
        chain->SetEndEffector(b[2]);
        curve = CreateQzCurve("path");
        const WyVector pts[] = {{1, 2, 0}, {2, 1, 0}};
        for (int i = 0; i < 2; ++i) {
            QzCurvePoint* p = CreateQzCurvePoint(i ? "q1" : "q0");
            p->SetPosition(pts[i].x, pts[i].y, pts[i].z);
            curve->AddControlPoint(p);
        }
        curve->GetControlPoint(0)->SetLinear(1);
        anim = CreateQzIkAnimation("ik");
        // The lambda captures nothing because the hook takes a plain function pointer; the vector
        // reaches it through the data argument. The target is copied, so a recorded entry doesn't
        // depend on the solver's pointer after the callback returns.
        qzik::SetSolveWatcher(
            [](QzKinematicChain* c, const WyVector* t, QzBodyPart* e, void* data) {
                static_cast<std::vector<Call>*>(data)->push_back({c, *t, e});
            },
            &calls);
    }
    void TearDown() override {
        // The watcher goes first: it holds a pointer to this fixture's vector, which must not be
        // used once the fixture is gone.
        qzik::SetSolveWatcher(nullptr, nullptr);
        QzDestroyObject(anim);
        QzDestroyObject(curve);
        QzDestroyObject(chain);
        // Children are destroyed before their parents.
        for (int i = 2; i >= 0; --i) QzDestroyObject(b[i]);
    }

    QzBodyPart* b[3] = {};
    QzKinematicChain* chain = nullptr;
    QzCurve* curve = nullptr;
    QzIkAnimation* anim = nullptr;
    std::vector<Call> calls;
};

TEST_F(IkAnimation, StepChangesDriveTheChainAlongTheCurve) {
    anim->AddEntityPath(chain, b[2], curve);
    // Setting the step it already has still solves once, so a newly added path takes effect
    // without a change of step.
    anim->SetStep(0.0f);
    ASSERT_EQ(calls.size(), 1u);
    calls.clear();
    anim->SetStep(0.5f);
    ASSERT_EQ(calls.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        WyVector expected;
        // The move from 0 to 0.5 is split into ten equal parts, giving curve steps 0.05, 0.10 and
        // so on up to 0.5. The last call lands exactly on the requested step.
        ASSERT_EQ(curve->GetPos(0.05f * (i + 1), &expected, nullptr), QZ_OK);
        ExpectNear(calls[i].target, expected.x, expected.y, expected.z, 1e-4f);
        EXPECT_EQ(calls[i].chain, chain);
        EXPECT_EQ(calls[i].effector, b[2]);
    }
    EXPECT_FLOAT_EQ(anim->GetStep(), 0.5f);
    // The end effector followed the curve to its middle.
    WyVector end, middle;
    b[2]->GetPosition(&end, nullptr);
    curve->GetPos(0.5f, &middle, nullptr);
    EXPECT_LE(Magnitude(end - middle), 0.06f);
    // A change of at most 0.001 is one call at the new step.
    calls.clear();
    anim->SetStep(0.5005f);
    ASSERT_EQ(calls.size(), 1u);
    WyVector small;
    ASSERT_EQ(curve->GetPos(0.5005f, &small, nullptr), QZ_OK);
    ExpectNear(calls[0].target, small.x, small.y, small.z, 1e-6f);
    // Steps are clamped to [0, 1].
    calls.clear();
    anim->SetStep(3.0f);
    EXPECT_EQ(anim->GetStep(), 1.0f);
    // Clamping comes before the split: from 0.5005 the ten calls cover the way to 1, not to 3, and
    // the last target is the second control point.
    ASSERT_EQ(calls.size(), 10u);
    ExpectNear(calls.back().target, 2, 1, 0, 1e-4f);
    anim->SetStep(-1.0f);
    EXPECT_EQ(anim->GetStep(), 0.0f);
    // Just over 0.001 is already ten calls.
    calls.clear();
    anim->SetStep(0.0015f);
    EXPECT_EQ(calls.size(), 10u);
}

TEST_F(IkAnimation, FramesAreStepsOfTheLength) {
    anim->AddEntityPath(chain, b[2], curve);
    anim->SetLength(40.0f);
    anim->SetFrame(10.0f);
    // The step is frame divided by length: 10 / 40 = 0.25.
    EXPECT_FLOAT_EQ(anim->GetStep(), 0.25f);
    // A zero length leaves no valid quotient, so setting a frame must neither solve nor change the
    // step. The calls are cleared here because the earlier frame already recorded some.
    anim->SetLength(0.0f);
    calls.clear();
    anim->SetFrame(5.0f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(anim->GetStep(), 0.25f);
}

TEST_F(IkAnimation, PathsAndTheBodyPartList) {
    QzCurve* other = CreateQzCurve("other");
    // A path without a body part is dropped silently; the count stays at zero.
    anim->AddEntityPath(chain, nullptr, curve);
    EXPECT_EQ(anim->GetEntityPathsCount(), 0);
    anim->AddEntityPath(chain, b[2], curve);
    anim->AddEntityPath(chain, b[2], other);  // replaces
    EXPECT_EQ(anim->GetEntityPathsCount(), 1);
    EXPECT_EQ(anim->GetEntityPath(b[2]), other);
    EXPECT_EQ(anim->GetEntityKinematicChain(b[2]), chain);
    EXPECT_EQ(anim->GetEntityPath(b[1]), nullptr);
    EXPECT_EQ(anim->GetEntityKinematicChain(nullptr), nullptr);
    // The chain's body parts, from the path's body part up to the start.
    chain->SetEndEffector(nullptr);
    QzObjectArray* list = anim->GetBodyPartList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(list->PtrFind(b[i]), nullptr);
    // Building the list has a side effect: the path's body part is written into the chain as its
    // end effector, replacing the null set above.
    EXPECT_EQ(chain->GetEndEffector(), b[2]);
    anim->AddEntityPath(chain, b[1], curve);
    // The second path walks b[1] and b[0], which the first path already listed, so duplicates are
    // not added.
    EXPECT_EQ(anim->GetBodyPartList()->GetCount(), 3);
    anim->RemoveEntityPath(b[2]);
    EXPECT_EQ(anim->GetEntityPathsCount(), 1);
    // The list follows the current paths: with b[2]'s path gone, only b[1] and b[0] remain.
    EXPECT_EQ(anim->GetBodyPartList()->GetCount(), 2);
    // A nonzero step is set so that the reset to 0 by removing all paths is visible.
    anim->SetStep(0.7f);
    anim->RemoveAllPaths();
    EXPECT_EQ(anim->GetEntityPathsCount(), 0);
    EXPECT_EQ(anim->GetStep(), 0.0f);
    EXPECT_EQ(anim->GetBodyPartList()->GetCount(), 0);
    QzDestroyObject(other);
}

TEST_F(IkAnimation, StateChunksKeepThePaths) {
    anim->AddEntityPath(chain, b[2], curve);
    // 0x400000 shares no bit with 0x3FFFFF, while the 0x1 used below does; the path section is
    // expected only in the second case.
    QzStateChunk* without = anim->SaveState(0x400000);
    ASSERT_NE(without, nullptr);
    without->StartRead();
    EXPECT_FALSE(without->SeekIdentifier(0x3FFFFF));
    DeleteQzStateChunk(without);
    QzStateChunk* state = anim->SaveState(0x1);
    ASSERT_NE(state, nullptr);
    state->StartRead();
    ASSERT_TRUE(state->SeekIdentifier(0x3FFFFF));
    // Section layout: a path count, then for each path the ids of chain, body part and curve, in
    // that order.
    EXPECT_EQ(state->ReadDword(), 1u);
    EXPECT_EQ(state->ReadObjectID(), chain->GetID());
    EXPECT_EQ(state->ReadObjectID(), b[2]->GetID());
    EXPECT_EQ(state->ReadObjectID(), curve->GetID());
    // Reading adds the paths: one for another body part is kept.
    QzIkAnimation* other = CreateQzIkAnimation("other");
    other->AddEntityPath(chain, b[1], curve);
    // The chunk's read position is already past the first path here, so reading the state must not
    // depend on where an earlier reader stopped.
    ASSERT_EQ(other->ReadState(state), QZ_OK);
    EXPECT_EQ(other->GetEntityPathsCount(), 2);
    EXPECT_EQ(other->GetEntityPath(b[2]), curve);
    DeleteQzStateChunk(state);
    anim->SetLength(37.0f);
    QzStateChunk* file = anim->Save(nullptr, 0);
    ASSERT_NE(file, nullptr);
    QzIkAnimation* loaded = CreateQzIkAnimation("loaded");
    ASSERT_EQ(loaded->Load(file), QZ_OK);
    DeleteQzStateChunk(file);
    EXPECT_EQ(loaded->GetEntityKinematicChain(b[2]), chain);
    EXPECT_EQ(loaded->GetLength(), 37.0f) << "the animation's own values load with the paths";
    EXPECT_EQ(loaded->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(loaded->Load(nullptr), QZERR_INVALIDPARAMETER);
    QzDestroyObject(loaded);
    QzDestroyObject(other);
}

TEST_F(IkAnimation, DamagedPathCountStopsAtTheData) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_IKANIMATION);
    c->StartWrite();
    c->WriteIdentifier(0x3FFFFF);
    // The count claims over four billion paths, but only one id triple follows. The reader must
    // end with the data, keep the complete path and still report success.
    c->WriteDword(0xFFFFFFFFu);
    c->WriteObjectID(chain->GetID());
    c->WriteObjectID(b[2]->GetID());
    c->WriteObjectID(curve->GetID());
    c->CloseChunk();
    ASSERT_EQ(anim->ReadState(c), QZ_OK);
    EXPECT_EQ(anim->GetEntityPathsCount(), 1);
    DeleteQzStateChunk(c);
}

TEST_F(IkAnimation, CopiesAndSize) {
    anim->AddEntityPath(chain, b[2], curve);
    anim->SetLength(50.0f);
    QzObject* out = nullptr;
    char name[] = "copy";
    ASSERT_EQ(anim->CreateCopy(name, &out), QZ_OK);
    auto* copy = static_cast<QzIkAnimation*>(out);
    EXPECT_EQ(copy->GetClassID(), QZCID_IKANIMATION);
    EXPECT_EQ(copy->GetLength(), 50.0f);
    EXPECT_EQ(copy->GetEntityPathsCount(), 1);
    EXPECT_EQ(copy->GetEntityPath(b[2]), curve);
    QzObject* exact = CreateQzIkAnimation("exact");
    // With a null output pointer a new object is created; an existing object of exactly this class
    // is refused as a destination.
    EXPECT_EQ(anim->CreateCopy(name, &exact), QZERR_INVALIDPARAMETER);
    // The qualified call bypasses virtual dispatch to get the base class's size, to which this
    // class adds 8.
    EXPECT_EQ(QzGetObjectSize(anim), anim->QzAnimation::Notify(QZNOTIFY_GETSIZE, 0, 0) + 8);
    QzDestroyObject(exact);
    QzDestroyObject(copy);
}

TEST_F(IkAnimation, RemappingTranslatesBodyPartsAndChainsButNotCurves) {
    anim->AddEntityPath(chain, b[2], curve);
    QzBodyPart* part = CreateQzBodyPart("copied part");
    QzKinematicChain* copiedChain = CreateQzKinematicChain("copied chain");
    QzObjectManager* om = QzGetObjectManager();
    const QZ_ID highest = std::max({b[2]->GetID(), chain->GetID(), curve->GetID()});
    // One more than the largest of the three ids, so that each old id registered below lies under
    // it.
    om->BeginIdRemap(static_cast<int>(highest) + 1);
    om->SetRemappedId(part, static_cast<int>(b[2]->GetID()));
    om->SetRemappedId(copiedChain, static_cast<int>(chain->GetID()));
    om->SetRemappedId(part, static_cast<int>(curve->GetID()));  // ignored: curves are shared
    anim->RemapIds();
    om->EndIdRemap();
    // The raw record is read because it shows the stored ids themselves, before any lookup turns
    // them into objects.
    const QzIkPath* path = anim->GetEntityPathRecord(0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->bodyPart, part->GetID());
    EXPECT_EQ(path->chain, copiedChain->GetID());
    EXPECT_EQ(path->curve, curve->GetID());
    // An id the remapping does not know stays as it was.
    anim->AddEntityPath(chain, b[1], curve);
    om->BeginIdRemap(1);
    anim->RemapIds();
    om->EndIdRemap();
    EXPECT_EQ(anim->GetEntityKinematicChain(b[1]), chain);
    QzDestroyObject(copiedChain);
    QzDestroyObject(part);
}

}  // namespace
}  // namespace curveiktest
