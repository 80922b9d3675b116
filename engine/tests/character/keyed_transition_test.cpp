/*
 * Checks keyed animations as they are built into transitions, copied, and saved to and read from
 * state chunks. A transition turns a warper animation into a move from the pose its source stands
 * in to one frame of its destination, and returns that frame; the tests then sample the warper to
 * see where the move starts and ends. The fixture starts an engine for each test, and the objects
 * a test creates are destroyed before that engine goes. The mode decides the frame: 0x12 takes the
 * one given, 0x22 searches for the best, and adding 0x40 makes the root follow velocity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CharacterTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "WyVector.h"

namespace {

// gtest constructs the fixture anew for each test, so engine_ outlives the objects of one test
// body and nothing more. A fatal failure in SetUp keeps the body from running, which matters
// because the bodies create and use objects without checking them first.
class KeyedTransition : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    chartest::Engine engine_;
};

// Samples the x position alone; the null arguments stand for the outputs that are not wanted. The
// step is a fraction of the animation's length and not a frame: 0 is where a warp starts and 1
// where it ends.
float XAt(QzObjectAnimation* a, float step) {
    WyVector p(0.0f, 0.0f, 0.0f);
    a->GetKeys(step, nullptr, &p, nullptr, nullptr, nullptr);
    return p.x;
}

}  // namespace

TEST_F(KeyedTransition, RefusesMissingSameOrForeignAnimations) {
    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    QzKeyedAnimation* a = CreateQzKeyedAnimation("a");
    QzKeyedAnimation* b = CreateQzKeyedAnimation("b");
    // A missing source, a missing destination and a source equal to the destination all give 0,
    // the same number a transition to frame 0 returns. A caller can't tell these refusals from
    // success by the result alone.
    EXPECT_FLOAT_EQ(w->CreateTransition(nullptr, b, 0x12, 10, 0), 0.0f);
    EXPECT_FLOAT_EQ(w->CreateTransition(a, nullptr, 0x12, 10, 0), 0.0f);
    EXPECT_FLOAT_EQ(w->CreateTransition(a, a, 0x12, 10, 0), 0.0f);
    // Until here neither animation belonged to a character. Giving them to two different ones is
    // what turns the next result into -1, the one refusal with a value of its own.
    QzCharacter* c1 = CreateQzCharacter("c1");
    QzCharacter* c2 = CreateQzCharacter("c2");
    c1->AddAnimation(a);
    c2->AddAnimation(b);
    EXPECT_FLOAT_EQ(w->CreateTransition(a, b, 0x12, 10, 0), -1.0f);
    // a and b are left out of this list because they were handed to c1 and c2.
    for (QzObject* o : {static_cast<QzObject*>(w), static_cast<QzObject*>(c1), static_cast<QzObject*>(c2)})
        QzDestroyObject(o);
}

TEST_F(KeyedTransition, WarpsFromTheCurrentPoseToTheDestinationFrame) {
    Qz3dEntity* hips = CreateQz3dEntity("hips");
    QzKeyedAnimation* from = CreateQzKeyedAnimation("from");
    QzKeyedAnimation* to = CreateQzKeyedAnimation("to");
    // The source moves x from 0 to 10 over 100 frames, so at frame 50 it stands at 5. The
    // destination moves from 50 to 60 over 20 frames, so its frame 5 lies at 50 + 10 * 5 / 20 =
    // 52.5. These are the two ends the warp is checked against below.
    chartest::AddMove(from, hips, 0.0f, 10.0f, 100.0f);
    chartest::AddMove(to, hips, 50.0f, 60.0f, 20.0f);
    to->SetLength(20.0f);
    // The rate goes in as -24 and the warper reports 24: the sign is lost on the way, while the
    // link itself carries over from the destination.
    to->LinkToFrameRate(1, -24.0f);
    to->SetFlags(to->GetFlags() | 0x8);
    from->SetFrame(50.0f);

    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    // The length of the warper comes from the fourth argument, 10, and not from either animation,
    // whose lengths are 100 and 20. The returned 5 is the destination frame at which play can go
    // on once the warp has ended.
    EXPECT_FLOAT_EQ(w->CreateTransition(from, to, 0x12, 10.0f, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(w->GetLength(), 10.0f);
    EXPECT_FLOAT_EQ(w->GetLinkedFrameRate(), 24.0f);
    EXPECT_NE(w->IsLinkedToFrameRate(), 0);
    EXPECT_EQ(w->GetFlags() & 0x8u, 0x8u);
    EXPECT_EQ(w->GetRootEntity(), hips);
    ASSERT_EQ(w->GetAnimationCount(), 1);
    QzObjectAnimation* o = w->GetAnimation(0);
    EXPECT_EQ(o->Get3dEntity(), hips);
    EXPECT_NEAR(XAt(o, 0.0f), 5.0f, 1e-4f);
    EXPECT_NEAR(XAt(o, 1.0f), 52.5f, 1e-4f);

    // Built again toward an animation without that flag, the warper loses it.
    QzKeyedAnimation* plain = CreateQzKeyedAnimation("plain");
    chartest::AddMove(plain, hips, 0.0f, 1.0f, 100.0f);
    // Rebuilding w must overwrite what the first build left behind. If flag 0x8 were only ever
    // added, this second transition would keep it from the earlier destination.
    w->CreateTransition(from, plain, 0x12, 10.0f, 0.0f);
    EXPECT_EQ(w->GetFlags() & 0x8u, 0u);
    chartest::DestroyAll({w, from, to, plain, hips});
}

TEST_F(KeyedTransition, BestFrameIsSearchedInTheFirstHalfOnly) {
    Qz3dEntity* hips = CreateQz3dEntity("hips");
    QzKeyedAnimation* from = CreateQzKeyedAnimation("from");
    QzKeyedAnimation* to = CreateQzKeyedAnimation("to");
    chartest::AddMove(from, hips, 6.0f, 6.0f, 100.0f);
    // Frame 3 of the destination matches exactly, but only frames 0 and 1
    // of its 5 are searched: frame 1 is the closer of the two.
    chartest::AddMove(to, hips, 0.0f, 10.0f, 5.0f);
    to->SetLength(5.0f);
    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    // The source stands at 6 and the destination gains 2 a frame, so frame 0 is 6 away and frame 1
    // is 4 away. Frame 1 wins and the warp ends at its x of 2. The 0 passed as the frame has no
    // say under mode 0x22.
    EXPECT_FLOAT_EQ(w->CreateTransition(from, to, 0x22, 4.0f, 0.0f), 1.0f);
    EXPECT_NEAR(XAt(w->GetAnimation(0), 1.0f), 2.0f, 1e-4f);
    // Without the search, the given frame is used.
    EXPECT_FLOAT_EQ(w->CreateTransition(from, to, 0x12, 4.0f, 3.0f), 3.0f);
    chartest::DestroyAll({w, from, to, hips});
}

// The best frame to go to weighs each frame's distance in position and, ten
// times, in rotation (1 - |q.q'|) from where the source stands. The
// destination stands straight at frame 0 and turned 120 degrees about y from
// frame 1 on.
TEST_F(KeyedTransition, BestFrameWeighsPositionAndTenTimesRotation) {
    // Components are in the order x, y, z, w. For a turn of 120 degrees the y part is sin 60 and w
    // is cos 60, so the product of the two quaternions is 0.5, half way between a perfect match
    // and none.
    WyQuaternion straight(0.0f, 0.0f, 0.0f, 1.0f), turned(0.0f, 0.8660254f, 0.0f, 0.5f);
    // The first row is what pins the factor of ten. Frame 0 costs 2 and frame 1 costs 10 * 0.5 =
    // 5, so frame 0 wins; without the factor frame 1 would cost 0.5 and be chosen instead. In the
    // second row frame 0 costs 5 and frame 1 costs 0.
    const struct {
        const char* what;
        WyQuaternion source;  // the source's only rotation
        float frame0X;        // the destination's position at frame 0 (then 0)
        float best;
    } cases[] = {
        // Frame 0 is 2 away in position; frame 1 sits on the source but
        // turned, 1 - |q.q'| = 0.5, which weighed ten times costs 5.
        {"straight source, frame 0 away", straight, 2.0f, 0.0f},
        // The source stands turned: frame 1 matches exactly.
        {"turned source, both frames on the spot", turned, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Qz3dEntity* hips = CreateQz3dEntity("hips");
        QzKeyedAnimation* from = CreateQzKeyedAnimation("from");
        QzKeyedAnimation* to = CreateQzKeyedAnimation("to");
        QzObjectAnimation* still = chartest::AddMove(from, hips, 0.0f, 0.0f, 10.0f);
        // The table is const, so the rotation is copied to a local whose address can be passed as
        // a pointer to non-const.
        WyQuaternion source = c.source;
        still->AddRotationKey(0.0f, &source);
        // Built by hand because it needs two keys one frame apart. Key times are in frames, so
        // everything from frame 1 up to the length of 10 holds the second pose.
        QzObjectAnimation* dest = CreateQzObjectAnimation(nullptr);
        dest->SetLength(10.0f);
        WyVector first(c.frame0X, 0.0f, 0.0f), on(0.0f, 0.0f, 0.0f);
        dest->AddPositionKey(0.0f, &first);
        dest->AddPositionKey(1.0f, &on);
        dest->AddRotationKey(0.0f, &straight);
        dest->AddRotationKey(1.0f, &turned);
        dest->Set3dEntity(hips);
        to->AddAnimation(dest);
        to->SetLength(10.0f);
        QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
        // The given frame 5 is neither expected answer, so it would show up if the search were
        // skipped. In the turned case frames 1 and later fit equally well, and the earliest has to
        // be returned.
        EXPECT_FLOAT_EQ(w->CreateTransition(from, to, 0x22, 4.0f, 5.0f), c.best);
        chartest::DestroyAll({w, from, to, hips});
    }
}

TEST_F(KeyedTransition, OnlyTheRootTakesVelocityAndKeptOrientation) {
    Qz3dEntity* hips = CreateQz3dEntity("hips");
    Qz3dEntity* arm = CreateQz3dEntity("arm");
    arm->SetParent(hips, 1);
    WyQuaternion turned(0.0f, 0.8660254f, 0.0f, 0.5f);
    QzKeyedAnimation* from = CreateQzKeyedAnimation("from");
    QzKeyedAnimation* to = CreateQzKeyedAnimation("to");
    // Added arm first: the list starts with the hips, which become the root.
    for (QzKeyedAnimation* k : {from, to}) {
        // Both parts get the same position and rotation in both animations. Any difference between
        // them in the warper can then come only from one being the root.
        chartest::AddMove(k, arm, 4.0f, 4.0f, 10.0f)->AddRotationKey(0.0f, &turned);
        chartest::AddMove(k, hips, 4.0f, 4.0f, 10.0f)->AddRotationKey(0.0f, &turned);
        k->SetLength(10.0f);
    }
    from->SetCharacterOrientation(1);
    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    // Mode 0x52 is 0x12 with 0x40 added: the given frame, with velocity for the root. The hips
    // never move from 4, so their velocity is 0 and their warped x stays at the origin, while the
    // arm keeps its 4.
    w->CreateTransition(from, to, 0x52, 10.0f, 0.0f);
    ASSERT_EQ(w->GetRootEntity(), hips);
    QzObjectAnimation* root = w->GetAnimation(hips);
    QzObjectAnimation* limb = w->GetAnimation(arm);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(limb, nullptr);
    WyQuaternion q;
    WyVector p;
    root->GetKeys(0.0f, &q, &p, nullptr, nullptr, nullptr);
    EXPECT_NEAR(q.w, 1.0f, 1e-5f) << "the root keeps the character's orientation";
    EXPECT_NEAR(p.x, 0.0f, 1e-5f) << "the root's positions follow its velocity from the origin";
    limb->GetKeys(0.0f, &q, &p, nullptr, nullptr, nullptr);
    EXPECT_NEAR(q.y, turned.y, 1e-5f) << "another part starts from its own rotation";
    EXPECT_NEAR(p.x, 4.0f, 1e-5f) << "and from its own position";
    chartest::DestroyAll({w, from, to, arm, hips});
}

TEST_F(KeyedTransition, TheLastSourceOfAnEntityIsTheOneWarpedFrom) {
    Qz3dEntity* hips = CreateQz3dEntity("hips");
    QzKeyedAnimation* from = CreateQzKeyedAnimation("from");
    QzKeyedAnimation* to = CreateQzKeyedAnimation("to");
    // Each added at the front: the list holds the 7 first, then the 1.
    chartest::AddMove(from, hips, 1.0f, 1.0f, 10.0f);
    chartest::AddMove(from, hips, 7.0f, 7.0f, 10.0f);
    chartest::AddMove(to, hips, 20.0f, 20.0f, 10.0f);
    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    w->CreateTransition(from, to, 0x12, 10.0f, 0.0f);
    // Two source entries for one entity still make one object animation, since the destination has
    // one. A start at 7 would mean the search stopped at the first match in the list.
    ASSERT_EQ(w->GetAnimationCount(), 1);
    EXPECT_NEAR(XAt(w->GetAnimation(0), 0.0f), 1.0f, 1e-5f);
    chartest::DestroyAll({w, from, to, hips});
}

TEST_F(KeyedTransition, SpareObjectAnimationsAreClearedAndBodyPartsRebuilt) {
    Qz3dEntity* e1 = CreateQz3dEntity("e1");
    Qz3dEntity* e2 = CreateQz3dEntity("e2");
    QzKeyedAnimation* wide = CreateQzKeyedAnimation("wide");
    chartest::AddMove(wide, e1, 0, 1, 100);
    chartest::AddMove(wide, e2, 0, 1, 100);
    QzKeyedAnimation* narrow = CreateQzKeyedAnimation("narrow");
    chartest::AddMove(narrow, e1, 5, 6, 100);
    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    w->SetFlags(w->GetFlags() | 0x20);

    // Two entities in the destination give the warper two object animations. The next call needs
    // just one, and the count has to stay at 2: the spare is kept but loses its entity.
    w->CreateTransition(narrow, wide, 0x12, 10, 0);
    ASSERT_EQ(w->GetAnimationCount(), 2);
    // Only e1 has a match in the source: e2's pair is cleared.
    w->CreateTransition(wide, narrow, 0x12, 10, 0);
    EXPECT_EQ(w->GetAnimationCount(), 2);
    int withEntity = 0;
    for (int i = 0; i < 2; ++i) {
        QzObjectAnimation* o = w->GetAnimation(i);
        // The top two flag bits must be clear on the spare as well as on the one in use once the
        // call returns.
        EXPECT_EQ(o->GetFlags() & 0xC0000000u, 0u);
        if (o->Get3dEntity()) ++withEntity;
    }
    EXPECT_EQ(withEntity, 1);
    // The list still held both entities' parts if it was not rebuilt, so a count of 1 and a find
    // by e1's ID together show that e2 was dropped.
    QzObjectArray* parts = w->GetBodyPartList();
    EXPECT_EQ(parts->GetCount(), 1);
    EXPECT_NE(parts->IDFind(e1->GetID()), nullptr);
    chartest::DestroyAll({w, wide, narrow, e1, e2});
}

TEST_F(KeyedTransition, InPlaceTransitionStartsFromItsOwnPose) {
    Qz3dEntity* hips = CreateQz3dEntity("hips");
    QzKeyedAnimation* a = CreateQzKeyedAnimation("a");
    QzKeyedAnimation* b = CreateQzKeyedAnimation("b");
    QzKeyedAnimation* c = CreateQzKeyedAnimation("c");
    chartest::AddMove(a, hips, 0.0f, 10.0f, 100.0f);
    chartest::AddMove(b, hips, 20.0f, 30.0f, 100.0f);
    chartest::AddMove(c, hips, 40.0f, 50.0f, 100.0f);
    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    w->CreateTransition(a, b, 0x12, 10.0f, 0.0f);
    w->SetFrame(5.0f);  // halfway between 0 and 20
    // The warper is source and result at once, so its pose at frame 5, x = 10, has to be read
    // before its keys are overwritten. Reading later would start the move from the new keys.
    w->CreateTransition(w, c, 0x12, 10.0f, 0.0f);
    ASSERT_EQ(w->GetAnimationCount(), 1);
    EXPECT_NEAR(XAt(w->GetAnimation(0), 0.0f), 10.0f, 1e-4f);
    EXPECT_NEAR(XAt(w->GetAnimation(0), 1.0f), 40.0f, 1e-4f);
    chartest::DestroyAll({w, a, b, c, hips});
}

TEST_F(KeyedTransition, VelocityWarpOfTheRootFollowsBothMotions) {
    Qz3dEntity* hips = CreateQz3dEntity("hips");
    QzKeyedAnimation* a = CreateQzKeyedAnimation("a");
    QzKeyedAnimation* b = CreateQzKeyedAnimation("b");
    chartest::AddMove(a, hips, 0.0f, 100.0f, 100.0f);
    chartest::AddMove(b, hips, 0.0f, 100.0f, 100.0f);
    QzKeyedAnimation* w = CreateQzKeyedAnimation("w");
    w->CreateTransition(a, b, 0x12 | 0x40, 10.0f, 0.0f);
    ASSERT_EQ(w->GetAnimationCount(), 1);
    QzKeyBlock* keys = w->GetAnimation(0)->GetKeyBlock();
    // With velocity the root gets a key for each frame from 0 to 10, eleven in all. Without it two
    // keys, start and end, are enough.
    EXPECT_EQ(keys->positionKeyCount, 11);
    // The key block is fetched again after this call, because keys was taken before the rebuild.
    w->CreateTransition(a, b, 0x12, 10.0f, 0.0f);
    EXPECT_EQ(w->GetAnimation(0)->GetKeyBlock()->positionKeyCount, 2);
    chartest::DestroyAll({w, a, b, hips});
}

TEST_F(KeyedTransition, CopiesNameObjectAnimationsWithoutALengthLimit) {
    Qz3dEntity* e = CreateQz3dEntity("e");
    QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
    const std::string longName(300, 'n');
    // AddMove puts each new entry at the front of the list. The copy is therefore checked in
    // reverse of this order: nameless first, then leg, then the 300-letter name.
    QzObjectAnimation* named = chartest::AddMove(k, e, 0, 1, 100);
    named->SetName(longName.c_str());
    QzObjectAnimation* leg = chartest::AddMove(k, e, 0, 1, 100);
    leg->SetName("leg");
    chartest::AddMove(k, e, 0, 1, 100);  // nameless
    k->SetMergeFactor(0.75f);
    k->SetFrame(20.0f);

    // The output pointer has to start as null. The refusals at the end show that one already
    // holding an object is turned down, even when that object is a keyed animation itself.
    QzObject* out = nullptr;
    char name[] = "k2";
    ASSERT_EQ(k->CreateCopy(name, &out), QZ_OK);
    auto* copy = static_cast<QzKeyedAnimation*>(out);
    EXPECT_STREQ(copy->GetName(), "k2");
    EXPECT_FLOAT_EQ(copy->GetMergeFactor(), 0.75f);
    EXPECT_FLOAT_EQ(copy->GetFrame(), 20.0f);
    EXPECT_EQ(copy->GetCharacter(), nullptr);
    ASSERT_EQ(copy->GetAnimationCount(), 3);
    EXPECT_STREQ(copy->GetAnimation(0)->GetName(), "_Copy");
    EXPECT_STREQ(copy->GetAnimation(1)->GetName(), "leg_Copy");
    EXPECT_EQ(std::string(copy->GetAnimation(2)->GetName()), longName + "_Copy");
    for (int i = 0; i < 3; ++i) {
        // The object animations are new objects, but the entity they move is shared with the
        // source and not copied.
        EXPECT_NE(copy->GetAnimation(i), k->GetAnimation(i));
        EXPECT_EQ(copy->GetAnimation(i)->Get3dEntity(), e);
    }
    EXPECT_EQ(copy->GetRootEntity(), e);

    QzObject* wrong = CreateQz3dEntity("wrong");
    EXPECT_EQ(k->CreateCopy(name, &wrong), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(k->CreateCopy(name, nullptr), QZERR_INVALIDPARAMETER);
    QzObject* same = CreateQzKeyedAnimation("same");
    EXPECT_EQ(k->CreateCopy(name, &same), QZERR_INVALIDPARAMETER);
    for (QzObject* x : {out, wrong, same, static_cast<QzObject*>(k), static_cast<QzObject*>(e)}) QzDestroyObject(x);
}

TEST_F(KeyedTransition, SaveStateWritesExactlyTheFlaggedBlocks) {
    QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
    const std::uint32_t ids[] = {0x10, 0x40, 0x80, 0x100, 0x200, 0x1000, 0x100000, 0x200000};
    // The last set, 0x3013D0, is the sum of all eight identifiers, and the first asks for none of
    // them yet must still yield a chunk.
    const std::uint32_t sets[] = {0, 0x10, 0x40 | 0x200, 0x80 | 0x100, 0x1000 | 0x100000, 0x200000, 0x3013D0};
    for (std::uint32_t flags : sets) {
        QzStateChunk* c = k->SaveState(flags);
        ASSERT_NE(c, nullptr);
        c->StartRead();
        // A failed seek must not spoil the ones after it: with 0x200000 alone, seven seeks fail
        // before the eighth has to succeed.
        for (std::uint32_t id : ids)
            EXPECT_EQ(c->SeekIdentifier(id) != 0, (flags & id) != 0) << std::hex << flags << " " << id;
        DeleteQzStateChunk(c);
    }
    QzDestroyObject(k);
}

TEST_F(KeyedTransition, StateRoundTripRestoresFieldsAndObjectAnimations) {
    QzCharacter* ch = CreateQzCharacter("ch");
    QzBodyPart* hips = CreateQzBodyPart("hips");
    ch->AddBodyPart(hips);
    QzKeyedAnimation* k = chartest::MakeAnimation(ch, hips, "k", 40.0f, 0.0f, 8.0f);
    QzObjectAnimation* a = k->GetAnimation(0);
    k->SetFlags(0x1234 & ~0x1u);
    // The link lives in bit 0 of the flags. 0x1234 has that bit clear and this call sets it, so
    // 0x1235 is saved and is what the read must bring back.
    k->LinkToFrameRate(1, 12.0f);
    k->SetStep(0.25f);
    k->SetMergeFactor(0.3f);
    QzStateChunk* c = k->SaveState(0xFFFFFFFFu);
    ASSERT_NE(c, nullptr);

    // From here each saved value is changed, and k leaves its character, so that a match after
    // ReadState can come only from the chunk.
    k->SetFlags(5);
    k->LinkToFrameRate(0, 30.0f);
    k->SetLength(7.0f);
    k->SetCurrentStep(0.9f);
    k->SetMergeFactor(0.5f);
    WyVector moved(99.0f, 0.0f, 0.0f);
    a->AddPositionKey(0.0f, &moved);
    ch->RemoveAnimation(k);
    ASSERT_EQ(k->ReadState(c), QZ_OK);
    EXPECT_EQ(k->GetFlags(), (0x1234u & ~0x1u) | 0x1u);
    EXPECT_FLOAT_EQ(k->GetLinkedFrameRate(), 12.0f);
    EXPECT_FLOAT_EQ(k->GetLength(), 40.0f);
    EXPECT_FLOAT_EQ(k->GetStep(), 0.25f);
    EXPECT_FLOAT_EQ(k->GetMergeFactor(), 0.3f);
    EXPECT_EQ(k->GetCharacter(), ch);
    // The read fills the object animation that is already there and adds no second one, which is
    // why the pointer a can still be used below.
    EXPECT_EQ(k->GetAnimationCount(), 1);
    // The object animation read its own sub-chunk back.
    EXPECT_NEAR(XAt(a, 0.0f), 0.0f, 1e-4f);
    EXPECT_EQ(k->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(k->Load(nullptr), QZERR_INVALIDPARAMETER);
    // Another animation reading the body-part block takes the list and the
    // root.
    DeleteQzStateChunk(c);
    c = k->SaveState(0x80);
    // The twin has no object animations of its own, so a body part in its list and a root can only
    // have come from the block.
    QzKeyedAnimation* twin = CreateQzKeyedAnimation("twin");
    ASSERT_EQ(twin->ReadState(c), QZ_OK);
    EXPECT_EQ(QzIsObjectUsed(twin, hips), 1);
    EXPECT_EQ(twin->GetRootEntity(), hips);
    QzDestroyObject(twin);
    DeleteQzStateChunk(c);
    QzDestroyObject(k);
    QzDestroyObject(ch);
}

TEST_F(KeyedTransition, OlderFlagsBlockIsUnderstood) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_ANIMATION);
    c->StartWrite();
    // This is the identifier SaveState uses for its flags block, here with an int, an int and a
    // float written by hand as its contents.
    c->WriteIdentifier(0x10);
    c->WriteInt(0);  // cannot be interrupted
    c->WriteInt(1);  // linked
    c->WriteFloat(25.0f);
    c->CloseChunk();
    QzKeyedAnimation* k = CreateQzKeyedAnimation("k");
    // Set to the opposite of what the block says, so the link and the 25 checked below can't be
    // leftovers.
    k->LinkToFrameRate(0, 30.0f);
    ASSERT_EQ(k->ReadState(c), QZ_OK);
    EXPECT_NE(k->IsLinkedToFrameRate(), 0);
    EXPECT_EQ(k->CanBeInterrupt(), 0);
    EXPECT_FLOAT_EQ(k->GetLinkedFrameRate(), 25.0f);
    DeleteQzStateChunk(c);
    QzDestroyObject(k);
}
