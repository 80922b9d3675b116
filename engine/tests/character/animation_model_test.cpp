#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "Wy3D/Wy3DRecords.h"

namespace {

class AnimationModel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    chartest::Engine engine_;
};

WyVector PositionAt(QzObjectAnimation* a, float step) {
    WyVector p(0.0f, 0.0f, 0.0f);
    a->GetKeys(step, nullptr, &p, nullptr, nullptr, nullptr);
    return p;
}

}  // namespace

TEST_F(AnimationModel, NewKeyedAnimationHasTheDefaults) {
    QzKeyedAnimation* k = CreateQzKeyedAnimation("walk");
    EXPECT_EQ(k->GetClassID(), QZCID_KEYEDANIMATION);
    EXPECT_FLOAT_EQ(k->GetLength(), 100.0f);
    EXPECT_FLOAT_EQ(k->GetStep(), 0.0f);
    EXPECT_FLOAT_EQ(k->GetFrame(), 0.0f);
    EXPECT_FLOAT_EQ(k->GetLinkedFrameRate(), 30.0f);
    EXPECT_EQ(k->GetFlags(), 5u);
    EXPECT_FLOAT_EQ(k->GetMergeFactor(), 0.5f);
    EXPECT_EQ(k->IsMerged(), 0);
    EXPECT_EQ(k->GetCharacter(), nullptr);
    EXPECT_EQ(k->GetAnimationCount(), 0);
    EXPECT_EQ(k->ReplaceBodyPart(nullptr, nullptr), QZERR_NOTIMPLEMENTED);
    // Animations never belong to scenes.
    QzScene* scene = CreateQzScene("scene");
    k->AddToSceneList(scene, 1);
    EXPECT_EQ(k->IsInScene(scene, nullptr), 0);
    EXPECT_EQ(k->GetSceneCount(), 0);
    QzDestroyObject(scene);
    QzDestroyObject(k);
}

TEST_F(AnimationModel, NextFrameFollowsTheFrameRateOnlyWhenLinked) {
    QzKeyedAnimation* k = CreateQzKeyedAnimation("walk");
    k->SetFrame(10.0f);
    EXPECT_NEAR(k->GetNextFrame(33.0f), 10.99f, 1e-4f);
    k->LinkToFrameRate(0, 30.0f);
    EXPECT_FLOAT_EQ(k->GetNextFrame(33.0f), 11.0f);
    EXPECT_EQ(k->IsLinkedToFrameRate(), 0);
    k->LinkToFrameRate(1, 60.0f);
    EXPECT_NEAR(k->GetNextFrame(100.0f), 16.0f, 1e-4f);
    QzDestroyObject(k);
}

TEST_F(AnimationModel, SingleBitSettersTouchOnlyTheirBit) {
    struct Case {
        void (QzAnimation::*set)(int);
        std::uint32_t bit;
    };
    const Case cases[] = {{&QzAnimation::SetLoopable, 0x2},
                          {&QzAnimation::SetCanBeInterrupt, 0x4},
                          {&QzAnimation::SetCharacterOrientation, 0x10}};
    QzKeyedAnimation* k = CreateQzKeyedAnimation("a");
    for (const Case& c : cases) {
        k->SetFlags(0xFFFFFFFFu);
        (k->*c.set)(0);
        EXPECT_EQ(k->GetFlags(), ~c.bit) << c.bit;
        k->SetFlags(0);
        (k->*c.set)(1);
        EXPECT_EQ(k->GetFlags(), c.bit) << c.bit;
    }
    k->SetFlags(0x12);
    EXPECT_EQ(k->DoesCharacterTakeOrientation(), 0x10);
    EXPECT_EQ(k->IsLoopable(), 0x2);
    EXPECT_EQ(k->CanBeInterrupt(), 0);
    QzDestroyObject(k);
}

TEST_F(AnimationModel, TransitionAndSecondaryModesLiveInTheirOwnBits) {
    QzKeyedAnimation* k = CreateQzKeyedAnimation("a");
    k->SetTransitionMode(0x1FF);
    EXPECT_EQ(k->GetFlags(), 5u | 0x1FF00u);
    k->SetTransitionMode(0x112);
    EXPECT_EQ(k->GetTransitionMode(), 0x112u);
    EXPECT_EQ(k->GetFlags() & 0xFFu, 5u);
    k->SetSecondaryAnimationMode(0x80);
    EXPECT_EQ(k->GetSecondaryAnimationMode(), 0x80u);
    EXPECT_EQ(k->GetTransitionMode(), 0x112u) << "the transition mode's top bit shares the third byte";
    k->SetSecondaryAnimationMode(0x10);
    EXPECT_EQ(k->GetSecondaryAnimationMode(), 0u);
    k->SetSecondaryAnimationMode(0xEC);
    EXPECT_EQ(k->GetSecondaryAnimationMode(), 0xECu);
    k->SetSecondaryAnimationMode(0x08);
    EXPECT_EQ(k->GetSecondaryAnimationMode(), 0x08u);
    QzDestroyObject(k);
}

TEST_F(AnimationModel, ListOperationsAndNullArguments) {
    QzKeyedAnimation* k = CreateQzKeyedAnimation("a");
    Qz3dEntity* e1 = CreateQz3dEntity("e1");
    Qz3dEntity* e2 = CreateQz3dEntity("e2");
    EXPECT_EQ(k->AddAnimation(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(k->RemoveAnimation(nullptr), QZERR_INVALIDPARAMETER);
    QzObjectAnimation* a1 = chartest::AddMove(k, e1, 0, 1, 100);
    QzObjectAnimation* a2 = chartest::AddMove(k, e2, 0, 1, 100);
    ASSERT_EQ(k->GetAnimationCount(), 2);
    EXPECT_EQ(k->GetAnimation(0), a2);  // added at the front
    EXPECT_EQ(k->GetAnimation(1), a1);
    EXPECT_EQ(k->GetAnimation(e1), a1);
    EXPECT_EQ(k->GetAnimation(static_cast<Qz3dEntity*>(nullptr)), nullptr);
    k->SetLength(50.0f);
    EXPECT_FLOAT_EQ(a1->GetLength(), 50.0f);
    EXPECT_FLOAT_EQ(a2->GetLength(), 50.0f);
    k->SetMergeFactor(0.25f);
    EXPECT_FLOAT_EQ(a1->GetMergeFactor(), 0.25f);
    EXPECT_EQ(k->RemoveAnimation(a1), QZ_OK);
    EXPECT_EQ(k->GetAnimationCount(), 1);
    QzObjectArray* parts = k->GetBodyPartList();
    EXPECT_EQ(parts->GetCount(), 1);
    EXPECT_NE(parts->IDFind(e2->GetID()), nullptr);
    // Destroying the keyed animation destroys the object animations it owns.
    const QZ_ID id2 = a2->GetID();
    QzDestroyObject(k);
    EXPECT_EQ(QzGetObject(id2), nullptr);
    QzDestroyObject(a1);
    QzDestroyObject(e1);
    QzDestroyObject(e2);
}

TEST_F(AnimationModel, RootIsFoundByWalkingUpToTheCharacter) {
    QzCharacter* c = CreateQzCharacter("c");
    QzBodyPart* hips = CreateQzBodyPart("hips");
    QzBodyPart* leg = CreateQzBodyPart("leg");
    c->AddBodyPart(hips);
    hips->AddChild(leg, 1);
    c->AddBodyPart(leg);

    // The walk stops below a character even when the animation has none.
    QzKeyedAnimation* free = CreateQzKeyedAnimation("free");
    chartest::AddMove(free, leg, 0, 1, 100);
    EXPECT_EQ(free->GetRootEntity(), hips);
    // A root set and then taken away is found again.
    free->SetRootEntity(leg);
    EXPECT_EQ(free->GetRootEntity(), leg);
    free->SetRootEntity(nullptr);
    EXPECT_EQ(free->GetRootEntity(), hips);

    // Without a character the walk ends at the parentless top.
    Qz3dEntity* top = CreateQz3dEntity("top");
    Qz3dEntity* mid = CreateQz3dEntity("mid");
    Qz3dEntity* leaf = CreateQz3dEntity("leaf");
    top->AddChild(mid, 1);
    mid->AddChild(leaf, 1);
    QzKeyedAnimation* plain = CreateQzKeyedAnimation("plain");
    chartest::AddMove(plain, leaf, 0, 1, 100);
    EXPECT_EQ(plain->GetRootEntity(), top);
    // An animation added goes first in the list: its entity's top is the
    // root from then on.
    Qz3dEntity* apart = CreateQz3dEntity("apart");
    chartest::AddMove(plain, apart, 0, 1, 100);
    EXPECT_EQ(plain->GetRootEntity(), apart);
    QzDestroyObject(plain);
    for (Qz3dEntity* e : {leaf, mid, top, apart}) QzDestroyObject(e);

    // With the character, it stops below the character.
    QzKeyedAnimation* owned = CreateQzKeyedAnimation("owned");
    c->AddAnimation(owned);
    chartest::AddMove(owned, leg, 0, 1, 100);
    EXPECT_EQ(owned->GetRootEntity(), hips);
    EXPECT_EQ(owned->GetCharacter(), c);

    // A parentless entity under a character's animation leaves the root alone.
    Qz3dEntity* loose = CreateQz3dEntity("loose");
    QzKeyedAnimation* other = CreateQzKeyedAnimation("other");
    c->AddAnimation(other);
    chartest::AddMove(other, loose, 0, 1, 100);
    EXPECT_EQ(other->GetRootEntity(), nullptr);
    QzDestroyObject(free);
    QzDestroyObject(loose);
    QzDestroyObject(c);
}

TEST_F(AnimationModel, CenterAndAlignPutTheRootAtItsParentsOrigin) {
    QzCharacter* c = CreateQzCharacter("c");
    QzBodyPart* hips = CreateQzBodyPart("hips");
    c->AddBodyPart(hips);
    QzKeyedAnimation* k = CreateQzKeyedAnimation("walk");
    QzObjectAnimation* a = chartest::AddMove(k, hips, 5.0f, 25.0f, 100.0f);
    k->SetRootEntity(hips);
    k->CenterAnimation(50.0f);
    WyVector p = PositionAt(a, 0.5f);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(PositionAt(a, 0.0f).x, -10.0f, 1e-4f);

    QzKeyedAnimation* k2 = CreateQzKeyedAnimation("walk2");
    QzObjectAnimation* a2 = chartest::AddMove(k2, hips, 5.0f, 25.0f, 100.0f);
    k2->SetRootEntity(hips);
    Qz3dEntity* any = CreateQz3dEntity("any");
    k2->AlignRootWith(any, 50.0f);
    for (float s : {0.0f, 0.3f, 1.0f}) EXPECT_NEAR(PositionAt(a2, s).x, PositionAt(a, s).x, 1e-4f);
    QzDestroyObject(k);
    QzDestroyObject(k2);
    QzDestroyObject(any);
    QzDestroyObject(c);
}

TEST_F(AnimationModel, SteppingMovesEveryAnimatedEntity) {
    QzCharacter* c = CreateQzCharacter("c");
    c->SetPosition(100.0f, 0.0f, 0.0f);
    QzBodyPart* hips = CreateQzBodyPart("hips");
    QzBodyPart* arm = CreateQzBodyPart("arm");
    c->AddBodyPart(hips);
    hips->AddChild(arm, 1);
    c->AddBodyPart(arm);
    QzKeyedAnimation* k = CreateQzKeyedAnimation("wave");
    chartest::AddMove(k, arm, 0.0f, 10.0f, 100.0f);
    chartest::AddMove(k, hips, 0.0f, 0.0f, 100.0f);
    k->SetCharacter(c);
    k->SetStep(0.5f);
    EXPECT_FLOAT_EQ(k->GetStep(), 0.5f);
    WyVector p;
    arm->GetPosition(&p, nullptr);
    // The world matrices of the hierarchy were recomputed once at the end.
    EXPECT_NEAR(p.x, 105.0f, 1e-3f);
    EXPECT_EQ(arm->GetMoveableFlags() & WYMOVEABLE_LOCALONLY, 0u);
    k->SetFrame(100.0f);
    arm->GetPosition(&p, hips);
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    // The step is stored unclamped.
    k->SetStep(1.5f);
    EXPECT_FLOAT_EQ(k->GetStep(), 1.5f);
    QzDestroyObject(k);
    QzDestroyObject(c);
}

// Stepping follows the animation list as it changes between steps: after
// each change a step reaches exactly the animations listed then.
TEST_F(AnimationModel, SteppingFollowsTheListAsItChanges) {
    QzCharacter* c = CreateQzCharacter("c");
    QzBodyPart* hips = CreateQzBodyPart("hips");
    c->AddBodyPart(hips);
    QzBodyPart* parts[3] = {CreateQzBodyPart("a"), CreateQzBodyPart("b"), CreateQzBodyPart("d")};
    for (QzBodyPart* p : parts) {
        hips->AddChild(p, 1);
        c->AddBodyPart(p);
    }
    QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
    chartest::AddMove(k, hips, 0.0f, 0.0f, 100.0f);
    QzObjectAnimation* moves[3] = {chartest::AddMove(k, parts[0], 0.0f, 10.0f, 100.0f),
                                   chartest::AddMove(k, parts[1], 0.0f, 20.0f, 100.0f), nullptr};
    k->SetCharacter(c);
    auto x = [hips](QzBodyPart* p) {
        WyVector v;
        p->GetPosition(&v, hips);
        return v.x;
    };
    struct Stage {
        const char* change;
        float step;
        float x[3];
    } const stages[] = {
        {"none", 0.5f, {5.0f, 10.0f, 0.0f}},
        {"add d", 0.6f, {6.0f, 12.0f, 18.0f}},
        {"remove a", 0.7f, {6.0f, 14.0f, 21.0f}},
        {"destroy b", 0.8f, {6.0f, 14.0f, 24.0f}},
        // As many animations as before, one of them another.
        {"replace d", 0.9f, {6.0f, 14.0f, 36.0f}},
    };
    QzObjectAnimation* replaced = nullptr;
    for (const Stage& stage : stages) {
        const std::string change = stage.change;
        if (change == "add d") moves[2] = chartest::AddMove(k, parts[2], 0.0f, 30.0f, 100.0f);
        if (change == "remove a") {
            ASSERT_EQ(k->RemoveAnimation(moves[0]), QZ_OK);
        }
        if (change == "destroy b") QzDestroyObject(moves[1]);
        if (change == "replace d") {
            replaced = moves[2];
            ASSERT_EQ(k->RemoveAnimation(replaced), QZ_OK);
            moves[2] = chartest::AddMove(k, parts[2], 0.0f, 40.0f, 100.0f);
        }
        k->SetStep(stage.step);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(x(parts[i]), stage.x[i], 1e-4f) << stage.change << " part " << i;
    }
    EXPECT_EQ(k->GetAnimationCount(), 2);
    QzDestroyObject(moves[0]);
    QzDestroyObject(replaced);
    QzDestroyObject(k);
    QzDestroyObject(c);
}

TEST_F(AnimationModel, MergingKeepsWhatTheListsShare) {
    Qz3dEntity* e1 = CreateQz3dEntity("e1");
    Qz3dEntity* e2 = CreateQz3dEntity("e2");
    Qz3dEntity* e3 = CreateQz3dEntity("e3");
    QzKeyedAnimation* a = CreateQzKeyedAnimation("run");
    QzKeyedAnimation* b = CreateQzKeyedAnimation("jump");
    chartest::AddMove(a, e1, 0, 10, 100);
    chartest::AddMove(b, e2, 0, 10, 100);
    a->SetLength(100);
    b->SetLength(40);

    QzKeyedAnimation* all = a->CreateMergedAnimation(b, 0);
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all->GetName(), "run+jump");
    EXPECT_EQ(all->GetAnimationCount(), 2);
    EXPECT_EQ(all->IsMerged(), 1);
    EXPECT_FLOAT_EQ(all->GetLength(), 100.0f);
    QzKeyedAnimation* common = a->CreateMergedAnimation(b, 1);
    EXPECT_EQ(common->GetAnimationCount(), 0);
    EXPECT_EQ(a->CreateMergedAnimation(nullptr, 0), nullptr);

    // A shared entity gives one blended object animation.
    chartest::AddMove(b, e1, 20, 30, 40);
    chartest::AddMove(a, e3, 0, 1, 100);
    QzKeyedAnimation* blend = a->CreateMergedAnimation(b, 1);
    ASSERT_EQ(blend->GetAnimationCount(), 1);
    EXPECT_NE(blend->GetAnimation(0)->IsMerged(), 0);
    EXPECT_EQ(blend->GetAnimation(0)->Get3dEntity(), e1);
    EXPECT_EQ(blend->GetBodyPartList()->GetCount(), 1);

    // Merged animations share the object animations of their sources:
    // destroying one leaves the sources whole.
    QzObjectAnimation* shared = a->GetAnimation(e3);
    const QZ_ID sharedId = shared->GetID();
    QzDestroyObject(all);
    QzDestroyObject(common);
    QzDestroyObject(blend);
    EXPECT_EQ(QzGetObject(sharedId), shared);
    EXPECT_EQ(a->GetAnimationCount(), 2);
    EXPECT_EQ(b->GetAnimationCount(), 2);
    QzDestroyObject(a);
    QzDestroyObject(b);
    for (Qz3dEntity* e : {e1, e2, e3}) QzDestroyObject(e);
}

TEST_F(AnimationModel, NamelessAnimationsMergeUnderAPlus) {
    QzKeyedAnimation* a = CreateQzKeyedAnimation(nullptr);
    QzKeyedAnimation* b = CreateQzKeyedAnimation("b");
    QzKeyedAnimation* m = a->CreateMergedAnimation(b, 0);
    EXPECT_STREQ(m->GetName(), "+b");
    for (QzObject* o : {static_cast<QzObject*>(a), static_cast<QzObject*>(b), static_cast<QzObject*>(m)})
        QzDestroyObject(o);
}

TEST_F(AnimationModel, NotificationsFollowDeletedObjects) {
    QzCharacter* c = CreateQzCharacter("c");
    QzBodyPart* hips = CreateQzBodyPart("hips");
    c->AddBodyPart(hips);
    QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
    QzObjectAnimation* a = chartest::AddMove(k, hips, 0, 1, 100);
    k->SetCharacter(c);
    EXPECT_EQ(k->Notify(0, a->GetID(), 0), 1);
    k->GetBodyPartList();
    EXPECT_EQ(k->Notify(0, hips->GetID(), 0), 1);
    QzKeyedAnimation* bare = CreateQzKeyedAnimation("s");
    const int empty = bare->Notify(2, 0, 0);
    QzDestroyObject(bare);
    EXPECT_EQ(k->Notify(2, 0, 0) - empty, 12 + 12);
    // Own parts: 12 per body part + 44 for the animation, 12 per object animation + 32 for the keys.
    EXPECT_EQ(k->QzAnimation::Notify(2, 0, 0) - k->QzObject::Notify(2, 0, 0), 12 + 44);
    EXPECT_EQ(k->Notify(2, 0, 0) - k->QzAnimation::Notify(2, 0, 0), 12 + 32);
    QzDestroyObject(a);
    EXPECT_EQ(k->GetAnimationCount(), 0);
    k->Notify(1, c->GetID(), 0);
    EXPECT_EQ(k->GetCharacter(), nullptr);
    QzDestroyObject(k);
    QzDestroyObject(c);
}

namespace {

// The local matrix an object animation with position and rotation keys (and
// no scale keys, or one: `scale`) leaves on its entity at `step`, worked out
// from its keys as the step does it: the position and rotation searched and
// interpolated, the offsets applied, the scale read back from the entity's
// current rows unless given.
WyMatrix ExpectedLocal(QzObjectAnimation* a, Qz3dEntity* entity, float step, const WyVector* scaleKey = nullptr) {
    const QzKeyBlock* k = a->GetKeyBlock();
    const float t = step * k->length;
    auto segment = [t](const auto* keys, int count, float* u) {
        int i = 0;
        while (i < count && keys[i].time < t) ++i;
        *u = (i > 0 && i < count) ? (t - keys[i - 1].time) / (keys[i].time - keys[i - 1].time) : 0.0f;
        return i;
    };
    float u = 0.0f;
    const int n = k->positionKeyCount;
    int i = segment(k->positionKeys, n, &u);
    WyVector position = i == 0 ? k->positionKeys[0].pos
                        : i == n
                            ? k->positionKeys[n - 1].pos
                            : k->positionKeys[i - 1].pos + (k->positionKeys[i].pos - k->positionKeys[i - 1].pos) * u;
    position = position + a->GetTranslationOffset();
    const int r = k->rotationKeyCount;
    i = segment(k->rotationKeys, r, &u);
    WyQuaternion rotation = i == 0   ? k->rotationKeys[0].rot
                            : i == r ? k->rotationKeys[r - 1].rot
                                     : Slerp(u, k->rotationKeys[i - 1].rot, k->rotationKeys[i].rot);
    rotation.Multiply(a->GetRotationOffset());
    WyMatrix local;
    entity->GetLocalMatrix(local);
    const WyVector scale =
        scaleKey ? *scaleKey
                 : WyVector(Magnitude(local.GetRow(0)), Magnitude(local.GetRow(1)), Magnitude(local.GetRow(2)));
    rotation.Normalize();
    rotation.ToMatrix(local);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) local.m[row][col] *= scale[row];
    local.SetRow(3, position);
    return local;
}

WyQuaternion TurnAbout(const WyVector& axis, float angle) {
    WyQuaternion q;
    q.FromRotation(axis, angle);
    return q;
}

// The hips under the character and four parts under the hips: "a", "b", "d"
// and "spare".
QzBodyPart* AddHipsAndFourParts(QzCharacter* c, QzBodyPart* (&parts)[4]) {
    QzBodyPart* hips = CreateQzBodyPart("hips");
    c->AddBodyPart(hips);
    const char* const names[4] = {"a", "b", "d", "spare"};
    for (int i = 0; i < 4; ++i) parts[i] = CreateQzBodyPart(names[i]);
    for (QzBodyPart* p : parts) {
        hips->AddChild(p, 1);
        c->AddBodyPart(p);
    }
    return hips;
}

// A move of `part` from x0 to x1 over 100 frames that also turns it from
// `from` to `to`.
QzObjectAnimation* AddTurningMove(QzKeyedAnimation* k, QzBodyPart* part, float x0, float x1, WyQuaternion from,
                                  WyQuaternion to) {
    QzObjectAnimation* a = chartest::AddMove(k, part, x0, x1, 100.0f);
    a->AddRotationKey(0.0f, &from);
    a->AddRotationKey(100.0f, &to);
    return a;
}

}  // namespace

// A keyed animation's step leaves on each body part exactly the local matrix
// that part's object animation computes from its own keys, and world
// matrices that follow them, while the animations, their offsets, their
// keys, their lengths and their entities, the parts' own matrices and
// whether the parts take the step change between steps (the step keeps what
// it found of each part from one step to the next).
TEST_F(AnimationModel, KeyedStepGivesEachPartItsOwnAnimationsMatrix) {
    QzCharacter* c = CreateQzCharacter("c");
    c->SetPosition(3.0f, -2.0f, 7.0f);
    QzBodyPart* parts[4] = {};
    QzBodyPart* hips = AddHipsAndFourParts(c, parts);
    // A part whose rows are scaled keeps that scale through every step.
    WyMatrix stretched;
    for (int row = 0; row < 3; ++row) stretched.m[row][row] = 1.5f + 0.25f * static_cast<float>(row);
    parts[1]->SetLocalMatrix(stretched, 0);

    QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
    QzObjectAnimation* anims[3] = {};
    for (int i = 0; i < 3; ++i) {
        anims[i] = AddTurningMove(k, parts[i], static_cast<float>(i), 10.0f * static_cast<float>(i + 1),
                                  TurnAbout(WyVector(0.0f, 1.0f, 0.0f), 0.1f * static_cast<float>(i)),
                                  TurnAbout(WyVector(1.0f, 0.0f, 1.0f), 1.0f + 0.3f * static_cast<float>(i)));
    }
    QzObjectAnimation* hipsMove = chartest::AddMove(k, hips, 0.0f, 0.0f, 100.0f);
    k->SetCharacter(c);

    QzKeyedAnimation* elsewhere = CreateQzKeyedAnimation("elsewhere");
    struct Stage {
        const char* change;
        float step;
        int held;  // the animation whose part must not move, or -1
    } const stages[] = {
        {"none", 0.25f, -1},
        {"offsets", 0.4f, -1},
        {"more keys", 0.45f, -1},
        {"many keys", 0.9f, -1},
        {"step back", 0.3f, -1},
        {"key value replaced", 0.3f, -1},
        {"last key removed", 0.8f, -1},
        {"length", 0.8f, -1},
        {"local matrix written", 0.8f, -1},
        {"animations ignored", 0.6f, 0},
        {"animations taken again", 0.6f, -1},
        {"exclusive to another", 0.65f, 1},
        {"exclusive to this one", 0.65f, -1},
        {"new entity", 0.55f, -1},
        {"same step again", 0.55f, -1},
    };
    for (const Stage& stage : stages) {
        const std::string change = stage.change;
        if (change == "key value replaced") {
            // The same key times, so that the step falls between the same keys.
            WyVector p(-6.0f, 2.0f, 1.0f);
            WyQuaternion q = TurnAbout(WyVector(0.0f, 1.0f, 0.0f), 2.0f);
            anims[0]->AddPositionKey(0.0f, &p);
            anims[1]->AddRotationKey(100.0f, &q);
        }
        if (change == "last key removed") {
            // Past its last key a part holds that key's value.
            EXPECT_EQ(anims[2]->RemovePositionKey(100.0f), QZ_OK);
            EXPECT_EQ(anims[1]->RemoveRotationKey(100.0f), QZ_OK);
        }
        if (change == "length") anims[2]->SetLength(60.0f);
        if (change == "local matrix written") {
            WyMatrix wide;
            for (int row = 0; row < 3; ++row) wide.m[row][row] = 3.0f - 0.5f * static_cast<float>(row);
            parts[0]->SetLocalMatrix(wide, 0);
        }
        if (change == "animations ignored") parts[0]->IgnoreAnimations(1);
        if (change == "animations taken again") parts[0]->IgnoreAnimations(0);
        if (change == "exclusive to another") {
            ASSERT_EQ(parts[1]->SetExclusiveAnimation(elsewhere), QZ_OK);
        }
        if (change == "exclusive to this one") {
            ASSERT_EQ(parts[1]->SetExclusiveAnimation(k), QZ_OK);
        }
        if (change == "offsets") {
            WyVector shift(0.5f, -1.0f, 2.0f);
            WyQuaternion turn = TurnAbout(WyVector(0.0f, 0.0f, 1.0f), 0.7f);
            anims[0]->Translate(&shift);
            anims[1]->Rotate(&turn);
        }
        if (change == "more keys") {
            WyQuaternion mid = TurnAbout(WyVector(0.0f, 1.0f, 1.0f), -0.4f);
            WyVector p(4.0f, 4.0f, -4.0f);
            anims[1]->AddRotationKey(40.0f, &mid);
            anims[2]->AddPositionKey(50.0f, &p);
        }
        if (change == "many keys") {
            // Key arrays grown well past their first size.
            for (int j = 1; j < 40; ++j) {
                const float time = 2.5f * static_cast<float>(j);
                WyQuaternion q = TurnAbout(WyVector(1.0f, 1.0f, 0.0f), 0.05f * static_cast<float>(j));
                WyVector p(static_cast<float>(j), 0.5f * static_cast<float>(j), 1.0f);
                anims[0]->AddRotationKey(time, &q);
                anims[0]->AddPositionKey(time, &p);
            }
        }
        if (change == "new entity") anims[2]->Set3dEntity(parts[3]);

        Qz3dEntity* targets[3] = {anims[0]->Get3dEntity(), anims[1]->Get3dEntity(), anims[2]->Get3dEntity()};
        WyMatrix expected[3];
        for (int i = 0; i < 3; ++i) {
            if (i == stage.held)
                targets[i]->GetLocalMatrix(expected[i]);
            else
                expected[i] = ExpectedLocal(anims[i], targets[i], stage.step);
        }
        WyMatrix leftAlone;
        parts[2]->GetLocalMatrix(leftAlone);

        k->SetStep(stage.step);

        WyMatrix hipsWorld;
        hips->GetWorldMatrix(hipsWorld);
        for (int i = 0; i < 3; ++i) {
            WyMatrix local, world, expectedWorld;
            targets[i]->GetLocalMatrix(local);
            EXPECT_EQ(local, expected[i]) << change << " animation " << i;
            targets[i]->GetWorldMatrix(world);
            Wy3DMultiplyMatrix(&expectedWorld, &hipsWorld, &expected[i]);
            EXPECT_EQ(world, expectedWorld) << change << " animation " << i;
            EXPECT_EQ(targets[i]->GetMoveableFlags() & WYMOVEABLE_LOCALONLY, 0u) << change;
        }
        if (change == "new entity" || change == "same step again") {
            WyMatrix local;
            parts[2]->GetLocalMatrix(local);
            EXPECT_EQ(local, leftAlone) << change << ": the part no animation holds any more stays";
        }
    }
    // With its list emptied a step moves nothing.
    while (k->GetAnimationCount() > 0) ASSERT_EQ(k->RemoveAnimation(k->GetAnimation(0)), QZ_OK);
    WyMatrix before[4], after;
    for (int i = 0; i < 4; ++i) parts[i]->GetLocalMatrix(before[i]);
    k->SetStep(0.8f);
    for (int i = 0; i < 4; ++i) {
        parts[i]->GetLocalMatrix(after);
        EXPECT_EQ(after, before[i]) << "emptied list, part " << i;
    }
    for (QzObjectAnimation* a : anims) QzDestroyObject(a);
    QzDestroyObject(elsewhere);
    QzDestroyObject(hipsMove);
    QzDestroyObject(k);
    QzDestroyObject(c);
}

// The step finds each part's records ahead of stepping it: lists of every
// length, holding animations of no entity, two animations of one entity and
// an animation whose entity was destroyed, leave on each part the matrix of
// the last of its animations in the list, and leave the other parts alone.
TEST_F(AnimationModel, KeyedStepReachesEveryPartWhateverTheListHolds) {
    for (int count = 1; count <= 6; ++count) {
        QzCharacter* c = CreateQzCharacter("c");
        QzBodyPart* hips = CreateQzBodyPart("hips");
        c->AddBodyPart(hips);
        std::vector<QzBodyPart*> parts;
        QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
        // The list holds the animations in the opposite order of their adding.
        std::vector<QzObjectAnimation*> listed;
        for (int i = 0; i < count; ++i) {
            parts.push_back(CreateQzBodyPart("p"));
            hips->AddChild(parts.back(), 1);
            c->AddBodyPart(parts.back());
            QzObjectAnimation* a = AddTurningMove(k, parts.back(), static_cast<float>(i), 5.0f,
                                                  TurnAbout(WyVector(0.0f, 1.0f, 0.0f), 0.2f * static_cast<float>(i)),
                                                  TurnAbout(WyVector(1.0f, 0.0f, 1.0f), 0.9f));
            listed.insert(listed.begin(), a);
            if (i % 2 == 1) {
                QzObjectAnimation* none = CreateQzObjectAnimation("none");
                none->SetLength(100.0f);
                k->AddAnimation(none);
                listed.insert(listed.begin(), none);
            }
        }
        // A second animation of the first part, stepped before the one added
        // first, and an animation whose entity is gone.
        QzObjectAnimation* again = chartest::AddMove(k, parts[0], -3.0f, 3.0f, 100.0f);
        WyQuaternion q0 = TurnAbout(WyVector(0.0f, 0.0f, 1.0f), 0.5f);
        again->AddRotationKey(0.0f, &q0);
        again->AddRotationKey(100.0f, &q0);
        listed.insert(listed.begin(), again);
        QzBodyPart* gone = CreateQzBodyPart("gone");
        listed.insert(listed.begin(), chartest::AddMove(k, gone, 0.0f, 1.0f, 100.0f));
        QzDestroyObject(gone);
        k->SetCharacter(c);
        WyMatrix hipsBefore;
        hips->GetLocalMatrix(hipsBefore);

        const float step = 0.3f + 0.05f * static_cast<float>(count);
        // Stepped in list order: the last animation of a part sets its matrix.
        std::vector<WyMatrix> expected(parts.size());
        for (QzObjectAnimation* a : listed) {
            Qz3dEntity* e = a->Get3dEntity();
            for (std::size_t i = 0; i < parts.size(); ++i)
                if (e == parts[i]) expected[i] = ExpectedLocal(a, e, step);
        }
        k->SetStep(step);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            WyMatrix local;
            parts[i]->GetLocalMatrix(local);
            EXPECT_EQ(local, expected[i]) << count << " parts, part " << i;
            EXPECT_EQ(parts[i]->GetMoveableFlags() & WYMOVEABLE_LOCALONLY, 0u) << count << " parts, part " << i;
        }
        WyMatrix hipsAfter;
        hips->GetLocalMatrix(hipsAfter);
        EXPECT_EQ(hipsAfter, hipsBefore) << count << " parts";
        QzDestroyObject(k);
        QzDestroyObject(c);
    }
}

// The step edits every part's local matrix in place through one call into the
// render engine, from the records it keeps of the parts (which moveables, in
// which order, the blend terms of each rotation pair). Each edit that changes
// what it keeps makes it again: a rotation key turned past a half turn from
// its pair, a second animation of a part, an animation given another entity,
// a scale key (the part then steps as its object animation steps alone); an
// animation found merged at the step takes that way too, one told to apply its
// position alone moves only the translation row, and every part's world follows
// its local matrix.
TEST_F(AnimationModel, KeyedStepInPlaceFollowsEveryEditOfWhatItKeeps) {
    QzCharacter* c = CreateQzCharacter("c");
    QzBodyPart* parts[4] = {};
    QzBodyPart* hips = AddHipsAndFourParts(c, parts);
    QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
    QzObjectAnimation* anims[3] = {};
    for (int i = 0; i < 3; ++i) {
        anims[i] = AddTurningMove(k, parts[i], static_cast<float>(i), 4.0f * static_cast<float>(i + 1),
                                  TurnAbout(WyVector(0.0f, 1.0f, 0.0f), 0.2f * static_cast<float>(i)),
                                  TurnAbout(WyVector(0.0f, 1.0f, 1.0f), 1.2f + 0.2f * static_cast<float>(i)));
    }
    QzObjectAnimation* hipsMove = chartest::AddMove(k, hips, 0.0f, 1.0f, 100.0f);
    k->SetCharacter(c);
    QzObjectAnimation* second = nullptr;
    const WyVector stretch(2.0f, 0.5f, 1.5f);

    const char* const stages[] = {"none",
                                  "rotation past a half turn",
                                  "second animation of a part",
                                  "new entity",
                                  "scale key",
                                  "scale key gone",
                                  "merged at the step",
                                  "plain again",
                                  "position alone"};
    float step = 0.2f;
    for (const std::string change : stages) {
        step += 0.07f;
        if (change == "rotation past a half turn") {
            // The same key time: the step falls between the same keys, whose
            // pair now blends the other way round.
            WyQuaternion far = TurnAbout(WyVector(0.0f, 1.0f, 0.0f), 4.5f);
            anims[1]->AddRotationKey(100.0f, &far);
        }
        if (change == "second animation of a part") {
            second = chartest::AddMove(k, parts[0], -2.0f, 6.0f, 100.0f);
            WyQuaternion q = TurnAbout(WyVector(1.0f, 0.0f, 0.0f), 0.6f);
            second->AddRotationKey(0.0f, &q);
            second->AddRotationKey(100.0f, &q);
        }
        if (change == "new entity") anims[2]->Set3dEntity(parts[3]);
        if (change == "scale key") {
            WyVector s = stretch;
            anims[1]->AddScaleKey(0.0f, &s);
        }
        if (change == "scale key gone") {
            EXPECT_EQ(anims[1]->RemoveScaleKey(0.0f), QZ_OK);
        }
        if (change == "merged at the step") anims[2]->SetFlags(anims[2]->GetFlags() | QZOBJANIM_MERGED);
        if (change == "plain again") anims[2]->SetFlags(anims[2]->GetFlags() & ~QZOBJANIM_MERGED);
        if (change == "position alone")
            anims[1]->SetFlags(anims[1]->GetFlags() | QZOBJANIM_NOROTATION | QZOBJANIM_NOSCALE | QZOBJANIM_NOMORPH);

        // The list steps the animation added last first: a part's matrix is
        // that of its animation added first.
        Qz3dEntity* targets[3] = {anims[0]->Get3dEntity(), anims[1]->Get3dEntity(), anims[2]->Get3dEntity()};
        WyMatrix expected[3];
        for (int i = 0; i < 3; ++i) {
            if (change == "merged at the step" && i == 2)
                // Merged without sources, it leaves its part where it is.
                targets[i]->GetLocalMatrix(expected[i]);
            else if (change == "position alone" && i == 1) {
                // Only the translation row moves; the turn stays where the last step left it.
                targets[i]->GetLocalMatrix(expected[i]);
                expected[i].SetRow(3, ExpectedLocal(anims[i], targets[i], step).GetRow(3));
            } else
                expected[i] =
                    ExpectedLocal(anims[i], targets[i], step, change == "scale key" && i == 1 ? &stretch : nullptr);
        }
        k->SetStep(step);

        WyMatrix hipsWorld;
        hips->GetWorldMatrix(hipsWorld);
        for (int i = 0; i < 3; ++i) {
            WyMatrix local, world, expectedWorld;
            targets[i]->GetLocalMatrix(local);
            EXPECT_EQ(local, expected[i]) << change << ", animation " << i;
            targets[i]->GetWorldMatrix(world);
            Wy3DMultiplyMatrix(&expectedWorld, &hipsWorld, &expected[i]);
            EXPECT_EQ(world, expectedWorld) << change << ", animation " << i;
            EXPECT_EQ(targets[i]->GetMoveableFlags() & WYMOVEABLE_LOCALONLY, 0u) << change;
        }
    }
    for (QzObjectAnimation* a : anims) QzDestroyObject(a);
    QzDestroyObject(second);
    QzDestroyObject(hipsMove);
    QzDestroyObject(k);
    QzDestroyObject(c);
}
