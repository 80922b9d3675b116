/*
 * Checks how a character holds together its body parts, its active and waiting animations, the
 * warper that blends between them, and the secondary animations that run beside them. The fixture
 * starts an engine and builds a character whose root part is hips, and the tests add parts and
 * keyed animations to that pair. A request such as SetNextActiveAnimation or
 * PlaySecondaryAnimation sets up a state, and ProcessAnimation then moves time on, so the tests
 * place a frame, step, and read the frame, active animation or state back. Where a test needs
 * exact frame counts it unlinks the animation from time, which makes each step advance one frame.
 * Later tests cover joints, bounds, scene membership, the service table, and what the character
 * forgets when an object goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "behavior/QzBehaviorPrivate.h"
#include "core/QzSceneServices.h"

namespace {

// Gives each test a fresh character with hips as its one body part. Hips becomes the root by being
// the first part added, without a call to SetRootBodyPart.
class Character : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, which is why c starts as null
        // and is tested before it is destroyed.
        ASSERT_TRUE(engine_.Started());
        c = CreateQzCharacter("hero");
        hips = CreateQzBodyPart("hips");
        ASSERT_EQ(c->AddBodyPart(hips), QZ_OK);
    }
    void TearDown() override {
        // A test that destroys the character itself must set c to null, or it would be destroyed
        // twice here.
        if (c) QzDestroyObject(c);
    }
    // As a member, the engine is built before SetUp and torn down after TearDown, so it outlives
    // the character that TearDown destroys.
    chartest::Engine engine_;
    QzCharacter* c = nullptr;
    QzBodyPart* hips = nullptr;
};

}  // namespace

TEST_F(Character, NewCharacterOwnsAWarper) {
    QzKeyedAnimation* w = c->GetWarper();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->GetName(), "Warper");
    // The warper points back at the character but is not one of its counted animations:
    // GetAnimationCount gives 1 after a single animation has been added.
    EXPECT_EQ(w->GetCharacter(), c);
    EXPECT_EQ(w->GetFlags() & 0x8u, 0x8u);
    EXPECT_EQ(c->IsAutomaticProcess(), 0);
    c->SetAutomaticProcess(1);
    EXPECT_NE(c->IsAutomaticProcess(), 0);
    EXPECT_EQ(c->GetSecondaryAnimation(-1), nullptr);
    EXPECT_EQ(c->GetSecondaryAnimation(0), nullptr);
    // The ID is taken while the warper still exists. After the character is destroyed, w dangles
    // and only a lookup by ID can show that the warper went with it.
    const QZ_ID warper = w->GetID();
    QzDestroyObject(c);
    c = nullptr;
    EXPECT_EQ(QzGetObject(warper), nullptr);
}

TEST_F(Character, BodyPartsJoinOneCharacterAtATime) {
    EXPECT_EQ(c->AddBodyPart(nullptr), QZERR_INVALIDPARAMETER);
    // Adding the same part twice is reported as an error, unlike AddAnimation, which answers QZ_OK
    // for an animation it already has.
    EXPECT_EQ(c->AddBodyPart(hips), QZERR_ALREADYPRESENT);
    EXPECT_EQ(hips->GetCharacter(), c);
    EXPECT_EQ(hips->GetParent(), c);
    EXPECT_EQ(c->GetRootBodyPart(), hips);
    QzBodyPart* leg = CreateQzBodyPart("leg");
    hips->AddChild(leg, 1);
    ASSERT_EQ(c->AddBodyPart(leg), QZ_OK);
    EXPECT_EQ(c->GetRootBodyPart(), hips);  // a part with a parent is not made root
    EXPECT_EQ(c->GetBodyPartCount(), 2);
    EXPECT_EQ(c->GetBodyPart(1), leg);

    QzCharacter* other = CreateQzCharacter("other");
    // No removal from c comes first: joining the second character is what takes leg out of the
    // first, so the count of c falls from 2 to 1.
    ASSERT_EQ(other->AddBodyPart(leg), QZ_OK);
    EXPECT_EQ(c->GetBodyPartCount(), 1);
    EXPECT_EQ(leg->GetCharacter(), other);
    EXPECT_EQ(other->RemoveBodyPart(leg), QZ_OK);
    EXPECT_EQ(leg->GetCharacter(), nullptr);
    EXPECT_EQ(other->RemoveBodyPart(nullptr), QZERR_INVALIDPARAMETER);
    QzDestroyObject(other);

    // Destroying a body part takes it out of the character.
    QzBodyPart* arm = CreateQzBodyPart("arm");
    c->AddBodyPart(arm);
    QzDestroyObject(arm);
    // Only hips is left, since leg moved to the other character earlier and arm removed itself
    // when it was destroyed.
    EXPECT_EQ(c->GetBodyPartCount(), 1);
    QzDestroyObject(leg);
}

TEST_F(Character, RootBodyPartChangesMoveTheCharacterLink) {
    QzBodyPart* spine = CreateQzBodyPart("spine");
    c->SetRootBodyPart(spine);
    EXPECT_EQ(c->GetRootBodyPart(), spine);
    EXPECT_EQ(spine->GetCharacter(), c);
    EXPECT_EQ(hips->GetCharacter(), nullptr);
    // Setting the root it already has must not run the step that unlinks the old root, or spine
    // would lose its character.
    c->SetRootBodyPart(spine);
    EXPECT_EQ(spine->GetCharacter(), c);
    QzDestroyObject(spine);
}

// Runs the name search on small hierarchies where the better match comes both first and last, so
// the outcome cannot depend on the order of adding. Foot matches inside a longer name such as
// LeftFoot, Pas01 matches on Pas, and the lower-case names find nothing because the match is
// case-sensitive.
TEST_F(Character, FloorReferencePrefersFloorRefThenFootThenPas) {
    struct Case {
        std::vector<const char*> names;
        // Null means that the search is expected to find no part.
        const char* expected;
    };
    const Case cases[] = {
        {{"LeftFoot", "FloorRef"}, "FloorRef"}, {{"FloorRef", "LeftFoot"}, "FloorRef"},
        {{"Pas", "RightFoot"}, "RightFoot"},    {{"Pas01", "Head"}, "Pas01"},
        {{"floorref", "foot"}, nullptr},
    };
    for (const Case& k : cases) {
        QzCharacter* ch = CreateQzCharacter("ch");
        QzBodyPart* root = CreateQzBodyPart("root");
        ch->AddBodyPart(root);
        for (const char* n : k.names) {
            QzBodyPart* p = CreateQzBodyPart(n);
            root->AddChild(p, 1);
            ch->AddBodyPart(p);
        }
        // Clears any earlier reference, so the result can only come from the search on the next
        // line.
        ch->SetFloorReferenceObject(nullptr);
        ch->FindFloorReferenceObject();
        Qz3dEntity* found = ch->GetFloorReferenceObject();
        if (k.expected) {
            ASSERT_NE(found, nullptr) << k.expected;
            EXPECT_STREQ(found->GetName(), k.expected);
        } else {
            EXPECT_EQ(found, nullptr);
        }
        QzDestroyObject(ch);
    }
}

TEST_F(Character, RemovingTheFloorReferenceSearchesAgain) {
    QzBodyPart* foot = CreateQzBodyPart("Foot");
    QzBodyPart* ref = CreateQzBodyPart("FloorRef");
    hips->AddChild(foot, 1);
    hips->AddChild(ref, 1);
    c->AddBodyPart(foot);
    c->AddBodyPart(ref);
    c->FindFloorReferenceObject();
    EXPECT_EQ(c->GetFloorReferenceObject(), ref);
    // After both calls ref is neither under hips nor in the part list, so the new search cannot
    // find it again and falls back to Foot.
    hips->RemoveChild(ref);
    c->RemoveBodyPart(ref);
    EXPECT_EQ(c->GetFloorReferenceObject(), foot);
    QzDestroyObject(ref);
}

TEST_F(Character, AddingAnimationsTakesThemFromOtherCharacters) {
    EXPECT_EQ(c->AddAnimation(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->RemoveAnimation(nullptr), QZERR_INVALIDPARAMETER);
    // The helper builds a keyed animation of the given length for the given part and adds it to
    // the character. Two further numbers, where given, are the x positions at its start and end.
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    EXPECT_EQ(c->GetAnimationCount(), 1);
    EXPECT_EQ(c->GetAnimation(0), walk);
    EXPECT_EQ(walk->GetCharacter(), c);
    EXPECT_EQ(c->AddAnimation(walk), QZ_OK);
    EXPECT_EQ(c->GetAnimationCount(), 1);

    QzCharacter* other = CreateQzCharacter("other");
    // As with body parts, adding to a second character takes the animation from the first, so it
    // has one owner at a time.
    other->AddAnimation(walk);
    EXPECT_EQ(c->GetAnimationCount(), 0);
    EXPECT_EQ(walk->GetCharacter(), other);
    other->RemoveAnimation(walk);
    EXPECT_EQ(walk->GetCharacter(), nullptr);
    QzDestroyObject(other);
    QzDestroyObject(walk);
}

TEST_F(Character, FirstProcessActivatesTheNextAnimation) {
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    // With nothing active the request only waits. The switch happens in the next ProcessAnimation
    // call, so the active animation is still null right after this.
    EXPECT_EQ(c->SetNextActiveAnimation(walk, 0x8, 0.0f), QZ_OK);
    EXPECT_EQ(c->GetActiveAnimation(), nullptr);
    EXPECT_EQ(c->GetNextActiveAnimation(), walk);
    // Moves the root away from its character. Activation must bring the character to x 3 while
    // hips stays at x 3 in the world. Without that compensation, hips would be carried along as a
    // child.
    hips->SetPosition(3.0f, 0.0f, 0.0f);
    c->ProcessAnimation(33.0f);
    EXPECT_EQ(c->GetActiveAnimation(), walk);
    EXPECT_EQ(c->GetNextActiveAnimation(), nullptr);
    // The character was aligned on the root body part.
    WyVector p;
    c->GetPosition(&p, nullptr);
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    hips->GetPosition(&p, nullptr);
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    // The step that activates the animation does not advance it. The next one, 100 ms at 30 frames
    // per second, moves it to frame 3.
    EXPECT_FLOAT_EQ(walk->GetFrame(), 0.0f);
    c->ProcessAnimation(100.0f);
    EXPECT_NEAR(walk->GetFrame(), 3.0f, 1e-4f);
}

TEST_F(Character, UninterruptibleAnimationHoldsItsLastFrameThenEnds) {
    QzKeyedAnimation* once = chartest::MakeAnimation(c, hips, "once", 10.0f);
    once->SetCanBeInterrupt(0);
    // Unlinked from time, the animation moves one frame for each ProcessAnimation call, whatever
    // delta is passed.
    once->LinkToFrameRate(0, 30.0f);
    c->SetActiveAnimation(once);
    // One step would lead to 10.5, past the length of 10. The frame is held at 10 and the
    // animation stays active for that step, and the following step clears it.
    once->SetFrame(9.5f);
    c->ProcessAnimation(33.0f);
    EXPECT_EQ(c->GetActiveAnimation(), once);
    EXPECT_FLOAT_EQ(once->GetFrame(), 10.0f);
    c->ProcessAnimation(33.0f);
    EXPECT_EQ(c->GetActiveAnimation(), nullptr);
}

TEST_F(Character, NextAnimationStartsWhereTheActiveOneOverran) {
    // Interruptible or not, a waiting animation takes over where the active one overran.
    for (int interruptible : {1, 0}) {
        QzKeyedAnimation* a = chartest::MakeAnimation(c, hips, "a", 10.0f);
        QzKeyedAnimation* b = chartest::MakeAnimation(c, hips, "b", 10.0f);
        c->SetActiveAnimation(a);
        a->SetFrame(9.5f);
        ASSERT_EQ(c->SetNextActiveAnimation(b, 0x8, 0.0f), QZ_OK);
        // Set only after b is queued, so both passes queue in the same way and differ just in how
        // the end of a is handled.
        a->SetCanBeInterrupt(interruptible);
        EXPECT_EQ(c->GetNextActiveAnimation(), b);
        c->ProcessAnimation(800.0f / 30.0f);  // 0.8 frame at 30 fps: frame 10.3
        EXPECT_EQ(c->GetActiveAnimation(), b) << interruptible;
        EXPECT_EQ(c->GetNextActiveAnimation(), nullptr);
        // Frame 10.3 of a 10-frame animation overruns by 0.3, and b starts there instead of on
        // frame 0, so no time is lost in the switch.
        EXPECT_NEAR(b->GetFrame(), 0.3f, 1e-3f) << interruptible;
        // The active slot is emptied before both animations are destroyed, so the second pass
        // starts from a clean character.
        c->SetActiveAnimation(nullptr);
        chartest::DestroyAll({a, b});
    }
}

TEST_F(Character, WarpFromAnInterruptibleKeyedAnimationGoesThroughTheWarper) {
    QzKeyedAnimation* a = chartest::MakeAnimation(c, hips, "a", 20.0f);
    QzKeyedAnimation* b = chartest::MakeAnimation(c, hips, "b", 20.0f, 5.0f, 6.0f);
    c->SetActiveAnimation(a);
    a->SetFrame(4.0f);
    // Mode 0x12 warps to frame 0 of b over 5 frames. The warper becomes active at once, without
    // waiting for a step, and b stays as the next animation until the warp is over.
    ASSERT_EQ(c->SetNextActiveAnimation(b, 0x12, 5.0f), QZ_OK);
    EXPECT_EQ(c->GetActiveAnimation(), c->GetWarper());
    EXPECT_EQ(c->GetNextActiveAnimation(), b);
    EXPECT_FLOAT_EQ(c->GetWarpEndFrame(), 0.0f);
    EXPECT_FLOAT_EQ(c->GetWarper()->GetLength(), 5.0f);
    EXPECT_FLOAT_EQ(c->GetWarper()->GetStep(), 0.0f);
    // Asking again for the animation already waiting changes nothing.
    EXPECT_EQ(c->SetNextActiveAnimation(b, 0x12, 5.0f), QZ_OK);
    EXPECT_EQ(c->GetActiveAnimation(), c->GetWarper());
    // The warp runs out and the next animation becomes active.
    for (int i = 0; i < 10 && c->GetActiveAnimation() == c->GetWarper(); ++i) c->ProcessAnimation(100.0f);
    EXPECT_EQ(c->GetActiveAnimation(), b);
}

TEST_F(Character, AfterTheWarpTheNextAnimationGoesOnFromTheBestFrame) {
    // The arm held at x 6 is nearest frame 1 of b (x 2 there): the warp
    // aims at frame 1, and b takes over from there, not from before it.
    QzBodyPart* arm = CreateQzBodyPart("arm");
    hips->AddChild(arm, 1);
    ASSERT_EQ(c->AddBodyPart(arm), QZ_OK);
    QzKeyedAnimation* a = chartest::MakeAnimation(c, hips, "a", 100.0f, 0.0f, 0.0f);
    // Both positions are 6, so the arm stays at x 6 whatever frame a has reached when the warp is
    // asked for.
    chartest::AddMove(a, arm, 6.0f, 6.0f, 100.0f);
    QzKeyedAnimation* b = chartest::MakeAnimation(c, hips, "b", 5.0f, 0.0f, 0.0f);
    chartest::AddMove(b, arm, 0.0f, 10.0f, 5.0f);
    c->SetActiveAnimation(a);
    // One step applies a to the arm before the search for the best frame compares poses.
    c->ProcessAnimation(10.0f);
    // Mode 0x22 searches b for the frame to aim at, where 0x12 in the test above aims at frame 0.
    ASSERT_EQ(c->SetNextActiveAnimation(b, 0x22, 4.0f), QZ_OK);
    ASSERT_EQ(c->GetActiveAnimation(), c->GetWarper());
    EXPECT_FLOAT_EQ(c->GetWarpEndFrame(), 1.0f);
    for (int i = 0; i < 100 && c->GetActiveAnimation() == c->GetWarper(); ++i) c->ProcessAnimation(10.0f);
    ASSERT_EQ(c->GetActiveAnimation(), b);
    // Steps of 10 ms are 0.3 frame at 30 frames per second, so b can be only a little past frame 1
    // when the loop stops. Starting b from frame 0 would fail the lower bound, and skipping ahead
    // would fail the upper one.
    EXPECT_GE(b->GetFrame(), 1.0f);
    EXPECT_LT(b->GetFrame(), 2.0f);
}

TEST_F(Character, AnAnimationsRootJoinsTheCharacterWhereItStands) {
    // The character stands away from the origin; the root of a new
    // animation becomes its child and keeps its place in the world.
    c->SetPosition(10.0f, 0.0f, 0.0f);
    QzBodyPart* legs = CreateQzBodyPart("legs");
    legs->SetPosition(3.0f, 2.0f, 1.0f);
    // The null character leaves the animation unattached, so the AddAnimation call below is what
    // brings legs in.
    QzKeyedAnimation* k = chartest::MakeAnimation(nullptr, legs, "walk", 20.0f, 3.0f, 3.0f);
    ASSERT_EQ(c->AddAnimation(k), QZ_OK);
    EXPECT_EQ(legs->GetParent(), c);
    WyVector at;
    legs->GetPosition(&at, nullptr);
    // If legs kept its local position when it became a child, it would land at x 13, the
    // character's 10 plus its own 3.
    EXPECT_NEAR(at.x, 3.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.0f, 1e-5f);
    EXPECT_NEAR(at.z, 1.0f, 1e-5f);
}

TEST_F(Character, TransitionModesChooseBetweenBreakQueueAndLoop) {
    QzKeyedAnimation* a = chartest::MakeAnimation(c, hips, "a", 20.0f);
    QzKeyedAnimation* b = chartest::MakeAnimation(c, hips, "b", 20.0f);
    c->SetActiveAnimation(a);
    a->SetFrame(4.0f);
    EXPECT_EQ(c->SetNextActiveAnimation(b, 0x1, 0.0f), QZ_OK);  // break at once
    EXPECT_EQ(c->GetActiveAnimation(), b);
    EXPECT_FLOAT_EQ(b->GetStep(), 0.0f);
    // Mode 0x80 lets the active animation wait behind itself, so it is both active and next.
    EXPECT_EQ(c->SetNextActiveAnimation(b, 0x80, 0.0f), QZ_OK);  // queue itself
    EXPECT_EQ(c->GetNextActiveAnimation(), b);
    // The new request replaces b in the waiting slot. Bit 0x2 alone names no frame to aim at, so
    // no warper is started, whereas 0x12 and 0x22 do start one.
    EXPECT_EQ(c->SetNextActiveAnimation(a, 0x2, 0.0f), QZ_OK);  // warp without target: queued
    EXPECT_EQ(c->GetActiveAnimation(), b);
    EXPECT_EQ(c->GetNextActiveAnimation(), a);

    // The animation's own mode replaces the request when asked to.
    a->SetTransitionMode(0x1);
    // Bit 0x200 makes the call use the animation's own mode, here 0x1, so a breaks in at once
    // instead of waiting.
    EXPECT_EQ(c->SetNextActiveAnimation(a, 0x200, 0.0f), QZ_OK);
    EXPECT_EQ(c->GetActiveAnimation(), a);

    // An uninterruptible active animation refuses a warp until its end.
    a->SetCanBeInterrupt(0);
    a->SetFrame(5.0f);
    // The call still answers QZ_OK although no warp starts, so a caller must look at the active
    // animation to know what happened.
    EXPECT_EQ(c->SetNextActiveAnimation(b, 0x12, 5.0f), QZ_OK);
    EXPECT_EQ(c->GetActiveAnimation(), a);
    // Frame 20 is the end of a, and from there the same request is let through to the warper.
    a->SetFrame(20.0f);
    EXPECT_EQ(c->SetNextActiveAnimation(b, 0x12, 5.0f), QZ_OK);
    EXPECT_EQ(c->GetActiveAnimation(), c->GetWarper());
}

TEST_F(Character, NullAndForeignAnimationsAreRefused) {
    QzKeyedAnimation* a = chartest::MakeAnimation(c, hips, "a", 20.0f);
    QzKeyedAnimation* stranger = CreateQzKeyedAnimation("stranger");
    c->SetActiveAnimation(a);
    // Puts a in the waiting slot as well as the active one, so the null request further down has
    // both to clear.
    c->SetNextActiveAnimation(a, 0x8, 0.0f);
    EXPECT_EQ(c->SetNextActiveAnimation(stranger, 0x8, 0.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->PlaySecondaryAnimation(stranger, 0, 0, 0, 0), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->PlaySecondaryAnimation(nullptr, 0, 0, 0, 0), QZERR_INVALIDPARAMETER);
    // Stopping tells two cases apart: an animation the character does not have is an error, while
    // one of its own that is not playing is simply accepted.
    EXPECT_EQ(c->StopSecondaryAnimation(stranger, 0, 0.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->StopSecondaryAnimation(a, 0, 0.0f), QZ_OK);  // not playing
    // Null clears the next animation, and the active one when it may be
    // interrupted.
    EXPECT_EQ(c->SetNextActiveAnimation(nullptr, 0x8, 0.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->GetNextActiveAnimation(), nullptr);
    EXPECT_EQ(c->GetActiveAnimation(), nullptr);
    QzDestroyObject(stranger);
}

// Plays a secondary animation three times with flag 0x40, once alone and once with 0x20, which
// holds the last frame when the plays run out instead of dropping the entry.
TEST_F(Character, SecondaryLoopCountPlaysThatManyTimes) {
    struct Case {
        std::uint32_t flags;
        bool heldAtEnd;
    };
    for (const Case& k : {Case{0x40, false}, Case{0x40 | 0x20, true}}) {
        QzKeyedAnimation* wave = chartest::MakeAnimation(c, hips, "wave", 10.0f);
        wave->LinkToFrameRate(0, 30.0f);
        ASSERT_EQ(c->PlaySecondaryAnimation(wave, 0.0f, k.flags, 0.0f, 3), QZ_OK);
        // A counted play needs the animation to wrap, so starting it turns looping on.
        EXPECT_NE(wave->IsLoopable(), 0);
        EXPECT_EQ(hips->GetExclusiveAnimation(), wave);
        // Starting an animation that is already playing succeeds without adding a second entry.
        EXPECT_EQ(c->PlaySecondaryAnimation(wave, 0.0f, k.flags, 0.0f, 3), QZ_OK);
        EXPECT_EQ(c->GetSecondaryAnimationsCount(), 1);
        int wraps = 0;
        float last = wave->GetFrame();
        int frames = 0;
        while (c->GetSecondaryAnimationsCount() == 1 && frames < 100) {
            c->ProcessAnimation(33.0f);
            ++frames;
            // A frame lower than the last one marks a wrap. Three plays have two wraps between
            // them, and the step that ends the third must not count as another.
            if (wave->GetFrame() < last) ++wraps;
            last = wave->GetFrame();
            // The held entry never leaves the list, so this pass needs its own way out, some steps
            // after the third end at step 30.
            if (k.heldAtEnd && frames > 40) break;
        }
        if (k.heldAtEnd) {
            EXPECT_EQ(c->GetSecondaryAnimationsCount(), 1);
            EXPECT_FLOAT_EQ(wave->GetFrame(), 10.0f);
            // Flag 0x40 is cleared once the plays are used up, which is what leaves the entry
            // resting on frame 10.
            EXPECT_EQ(c->GetSecondaryAnimation(0)->flags & 0x40u, 0u);
            EXPECT_EQ(wraps, 2);
            c->FlushSecondaryAnimations();
        } else {
            // Three plays of ten frames, one frame each step: the first play
            // starts on frame 0, the loops on frame 1 (the frame past the
            // end), and the entry goes on the step past the third end.
            EXPECT_EQ(wraps, 2);
            // Steps 1 to 10 reach frame 10, step 11 wraps to frame 1, step 20 reaches 10 again,
            // step 21 wraps, step 30 ends the third play and step 31 removes the entry.
            EXPECT_EQ(frames, 31);
        }
        EXPECT_EQ(c->GetSecondaryAnimationsCount(), 0);
        EXPECT_EQ(hips->GetExclusiveAnimation(), nullptr);
        c->RemoveAnimation(wave);
        QzDestroyObject(wave);
    }
}

TEST_F(Character, SecondaryWarpInAndOutUsesItsOwnTransition) {
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    QzKeyedAnimation* wave = chartest::MakeAnimation(c, hips, "wave", 10.0f, 0.0f, 2.0f);
    walk->LinkToFrameRate(0, 30.0f);
    wave->LinkToFrameRate(0, 30.0f);
    c->SetActiveAnimation(walk);
    // Flag 0x80 asks for a warp on the way in and on the way out, here 3 frames long, with wave to
    // start on frame 2.
    ASSERT_EQ(c->PlaySecondaryAnimation(wave, 2.0f, 0x80, 3.0f, 0), QZ_OK);
    QzSecondaryAnimation* s = c->GetSecondaryAnimation(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, 1u);
    ASSERT_NE(s->transition, nullptr);
    EXPECT_EQ(s->transition->GetFlags() & 0x20u, 0x20u);
    // While the warp runs, the part belongs to the transition and not yet to wave.
    EXPECT_EQ(hips->GetExclusiveAnimation(), s->transition);
    // The warp in ends on the starting frame asked for, not on a searched one:
    // wave runs x from 0 to 2 over 10 frames, so frame 2 is x 0.4.
    ASSERT_EQ(s->transition->GetAnimationCount(), 1);
    WyVector end(0.0f, 0.0f, 0.0f);
    s->transition->GetAnimation(0)->GetKeys(1.0f, nullptr, &end, nullptr, nullptr, nullptr);
    EXPECT_NEAR(end.x, 0.4f, 1e-4f);
    // Kept apart from s because the entry is gone by the time the pointer is compared again.
    QzKeyedAnimation* transition = s->transition;
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 40 && c->GetSecondaryAnimationsCount() > 0; ++i) {
        c->ProcessAnimation(33.0f);
        if (c->GetSecondaryAnimationsCount() > 0) {
            const std::uint32_t st = c->GetSecondaryAnimation(0)->state;
            // Only changes of state are stored, so the list shows the path and not the time spent:
            // 1 is the warp in, 2 the animation itself, 3 the warp out.
            if (states.empty() || states.back() != st) states.push_back(st);
        }
    }
    EXPECT_EQ(states, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(c->GetSecondaryAnimationsCount(), 0);
    EXPECT_EQ(hips->GetExclusiveAnimation(), nullptr);
    // The freed record keeps the transition for the next secondary animation.
    ASSERT_EQ(c->PlaySecondaryAnimation(wave, 0.0f, 0x80, 3.0f, 0), QZ_OK);
    EXPECT_EQ(c->GetSecondaryAnimation(0)->transition, transition);
    // Stopping during the warp in goes straight to the warp out, skipping state 2. Stopping again
    // with 0 as the second argument drops the entry at once.
    EXPECT_EQ(c->StopSecondaryAnimation(wave, 1, 2.0f), QZ_OK);
    EXPECT_EQ(c->GetSecondaryAnimation(0)->state, 3u);
    EXPECT_EQ(c->StopSecondaryAnimation(wave, 0, 2.0f), QZ_OK);
    EXPECT_EQ(c->GetSecondaryAnimationsCount(), 0);
}

TEST_F(Character, TheWarpOutAimsAtTheActiveAnimationsLastFrameWhenItFallsThere) {
    // The warp out starts with the active animation on frame 17 of 20 and
    // lasts 3 frames: it ends on the last frame (the arm at x 10), not back
    // on the first (x 0).
    QzBodyPart* arm = CreateQzBodyPart("arm");
    hips->AddChild(arm, 1);
    ASSERT_EQ(c->AddBodyPart(arm), QZ_OK);
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    chartest::AddMove(walk, arm, 0.0f, 10.0f, 20.0f);
    QzKeyedAnimation* wave = chartest::MakeAnimation(c, hips, "wave", 10.0f, 0.0f, 2.0f);
    chartest::AddMove(wave, arm, 0.0f, 2.0f, 10.0f);
    wave->LinkToFrameRate(0, 30.0f);
    walk->LinkToFrameRate(0, 30.0f);
    walk->SetLoopable(1);
    c->SetActiveAnimation(walk);
    // Walk moves one frame per step beside the secondary animation, so the 14 steps up to the warp
    // out bring it from 3 to 17. Another 3 frames of warp end exactly on 20.
    walk->SetFrame(3.0f);  // frame 17 when the secondary animation ends
    ASSERT_EQ(c->PlaySecondaryAnimation(wave, 0.0f, 0x80, 3.0f, 0), QZ_OK);
    QzSecondaryAnimation* s = c->GetSecondaryAnimation(0);
    for (int i = 0; i < 40 && s && s->state != 3u; ++i) {
        c->ProcessAnimation(33.0f);
        // Fetched again after every step, because the entry may have been removed and the old
        // pointer would then be stale.
        s = c->GetSecondaryAnimation(0);
    }
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->state, 3u);
    EXPECT_FLOAT_EQ(walk->GetFrame(), 17.0f);
    ASSERT_EQ(s->transition->GetAnimationCount(), 2);
    QzObjectAnimation* armWarp = nullptr;
    for (int k = 0; k < 2; ++k)
        if (s->transition->GetAnimation(k)->Get3dEntityId() == arm->GetID()) armWarp = s->transition->GetAnimation(k);
    ASSERT_NE(armWarp, nullptr);
    WyVector end(0.0f, 0.0f, 0.0f);
    armWarp->GetKeys(1.0f, nullptr, &end, nullptr, nullptr, nullptr);
    EXPECT_NEAR(end.x, 10.0f, 1e-4f);
}

TEST_F(Character, RemovingASecondaryEntryKeepsTheOthersInOrder) {
    std::vector<QzKeyedAnimation*> anims;
    for (const char* n : {"s0", "s1", "s2"}) {
        // Each animation gets a part of its own, since a part names a single exclusive animation
        // at a time.
        QzBodyPart* bp = CreateQzBodyPart(n);
        hips->AddChild(bp, 1);
        c->AddBodyPart(bp);
        anims.push_back(chartest::MakeAnimation(c, bp, n, 10.0f));
        ASSERT_EQ(c->PlaySecondaryAnimation(anims.back(), 0.0f, 0x8, 0.0f, 0), QZ_OK);
    }
    EXPECT_EQ(c->GetSecondaryAnimationsCount(), 3);
    c->StopSecondaryAnimation(anims[1], 2.0f);
    ASSERT_EQ(c->GetSecondaryAnimationsCount(), 2);
    // Entries refer to their animation by ID, not by pointer. After s1 goes, s2 moves down to
    // index 1 and no gap is left.
    EXPECT_EQ(c->GetSecondaryAnimation(0)->animation, anims[0]->GetID());
    EXPECT_EQ(c->GetSecondaryAnimation(1)->animation, anims[2]->GetID());
    c->FlushSecondaryAnimations();
    EXPECT_EQ(c->GetSecondaryAnimationsCount(), 0);
}

TEST_F(Character, EstimatedVelocityFollowsTheRootAnimation) {
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 100.0f, 0.0f, 100.0f);
    c->SetActiveAnimation(walk);
    walk->SetFrame(10.0f);
    WyVector v(9, 9, 9);
    c->GetEstimatedVelocity(1000.0f, &v);  // 30 frames at 30 fps
    // Walk covers x 0 to 100 in 100 frames, one unit per frame. From frame 10 the 30 frames lead
    // to frame 40, a distance of 30.
    EXPECT_NEAR(v.x, 30.0f, 1e-3f);
    c->GetEstimatedVelocity(1000.0f, nullptr);
    c->SetActiveAnimation(nullptr);
    c->GetEstimatedVelocity(1000.0f, &v);
    // With no active animation the vector is written as zero, so the 30 from the earlier call does
    // not linger.
    EXPECT_EQ(v, WyVector(0, 0, 0));
}

TEST_F(Character, FitToJointClampsLimitedAxesOnly) {
    QzIkJoint joint{};
    EXPECT_EQ(hips->GetRotationJoint(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(hips->SetRotationJoint(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(hips->GetPositionJoint(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(hips->SetPositionJoint(nullptr), QZERR_INVALIDPARAMETER);
    // The joint was zeroed before the call, so the ones read here come from the part: axes start
    // out active and unlimited.
    ASSERT_EQ(hips->GetRotationJoint(&joint), QZ_OK);
    EXPECT_EQ(joint.active[0], 1);
    EXPECT_EQ(joint.active[2], 1);
    EXPECT_EQ(joint.limited[0], 0);
    joint.limited[0] = 1;
    joint.minimum[0] = -0.1f;
    joint.maximum[0] = 0.1f;
    hips->SetRotationJoint(&joint);
    hips->SetPosition(1.0f, 2.0f, 3.0f, c);
    WyMatrix m;
    Wy3DMatrixFromEulerAngles(&m, 0.5f, 0.2f, 0.0f);
    WyMatrix local;
    hips->GetLocalMatrix(local);
    // Row 3 holds the translation. Copying it in keeps the part at 1, 2, 3 while the rotation is
    // replaced.
    m.SetRow(3, local.GetRow(3));
    hips->SetLocalMatrix(m, 0);
    ASSERT_EQ(hips->FitToJoint(), QZ_OK);
    hips->GetLocalMatrix(local);
    float x, y, z;
    Wy3DMatrixToEulerAngles(&local, &x, &y, &z);
    // The x angle of 0.5 is cut to its maximum of 0.1, while y keeps 0.2 because its axis has no
    // limit.
    EXPECT_NEAR(x, 0.1f, 1e-4f);
    EXPECT_NEAR(y, 0.2f, 1e-4f);
    EXPECT_NEAR(local[3][0], 1.0f, 1e-4f);
    EXPECT_NEAR(local[3][2], 3.0f, 1e-4f);
    // A part twice its size stays so.
    for (int r = 0; r < 3; ++r) local.SetRow(r, local.GetRow(r) * 2.0f);
    hips->SetLocalMatrix(local, 0);
    ASSERT_EQ(hips->FitToJoint(), QZ_OK);
    hips->GetLocalMatrix(local);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(Magnitude(local.GetRow(r)), 2.0f, 1e-4f) << r;
}

TEST_F(Character, SceneServicesReachTheRealClasses) {
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    EXPECT_EQ(QzGetSceneServices().CharacterGetRootBodyPart(c), hips);
    EXPECT_EQ(QzGetSceneServices().CharacterGetBodyPart(c, 0), hips);
    EXPECT_EQ(QzGetSceneServices().CharacterGetAnimationCount(c), 1);
    EXPECT_EQ(QzGetSceneServices().CharacterGetAnimation(c, 0), walk);
    EXPECT_FLOAT_EQ(QzGetSceneServices().AnimationGetLength(walk), 20.0f);
    EXPECT_EQ(QzGetSceneServices().BodyPartGetCharacter(hips), c);
    // Handing a body part to a character function gives null, or a count of 0 below, so the table
    // checks the class before using the object.
    EXPECT_EQ(QzGetSceneServices().CharacterGetRootBodyPart(hips), nullptr);
    EXPECT_EQ(QzGetSceneServices().CharacterGetBodyPartCount(c), 1);
    EXPECT_EQ(QzGetSceneServices().CharacterGetBodyPartCount(hips), 0);
    EXPECT_EQ(QzGetSceneServices().CharacterGetBodyPartCount(nullptr), 0);

    // The behavior manager animates characters whose automatic switch is on.
    c->SetNextActiveAnimation(walk, 0x8, 0.0f);
    // With automatic processing off the call returns 0 and leaves walk waiting. The same call
    // activates it once the switch is on.
    EXPECT_EQ(QzBehaviorAnimateCharacter(c, QZCID_CHARACTER, 33.0f), 0);
    EXPECT_EQ(c->GetActiveAnimation(), nullptr);
    c->SetAutomaticProcess(1);
    QzBehaviorAnimateCharacter(c, QZCID_CHARACTER, 33.0f);
    EXPECT_EQ(c->GetActiveAnimation(), walk);

    QzBodyPart* foot = CreateQzBodyPart("Foot");
    hips->AddChild(foot, 1);
    EXPECT_EQ(QzGetSceneServices().CharacterAddBodyPart(c, foot), QZ_OK);
    QzGetSceneServices().CharacterSetFloorReferenceObject(c, nullptr);
    EXPECT_EQ(QzGetSceneServices().CharacterGetFloorReferenceObject(c), nullptr);
    QzGetSceneServices().CharacterFindFloorReferenceObject(c);
    EXPECT_EQ(QzGetSceneServices().CharacterGetFloorReferenceObject(c), foot);

    c->PlaySecondaryAnimation(walk, 0, 0x8, 0, 0);
    QzGetSceneServices().CharacterSetFloorReferenceObject(c, nullptr);
    // Flushing also searches for the floor reference again: it was cleared just before, and foot
    // is back afterwards.
    QzGetSceneServices().CharacterFlushSecondaryAnimations(c);
    EXPECT_EQ(c->GetSecondaryAnimationsCount(), 0);
    EXPECT_EQ(QzGetSceneServices().CharacterGetFloorReferenceObject(c), foot);
}

TEST_F(Character, ShowAndDeletionReachTheBodyParts) {
    c->Show(0);
    EXPECT_EQ(hips->IsVisible(), 0);
    c->Show(1);
    EXPECT_EQ(hips->IsVisible(), 1);
    // A null vector is accepted, and the call still reports success.
    EXPECT_EQ(c->GetBaryCenter(nullptr), 1);
    WyVector center(5, 5, 5);
    EXPECT_EQ(c->GetBaryCenter(&center), 1);
    EXPECT_FLOAT_EQ(c->GetRadius(), 0.0f);  // nothing to measure

    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    QzKeyedAnimation* run = chartest::MakeAnimation(c, hips, "run", 20.0f);
    c->SetActiveAnimation(walk);
    c->SetNextActiveAnimation(run, 0x8, 0.0f);
    EXPECT_EQ(c->Notify(0, hips->GetID(), 0), 1);
    EXPECT_EQ(c->Notify(1, c->GetID(), 0), -1);
    const int before = c->Notify(2, 0, 0);
    // One body part, two animations: 12 each and 76 of the character's own; 152 of a body part's own.
    EXPECT_EQ(before - c->Qz3dEntity::Notify(2, 0, 0), 12 + 2 * 12 + 76);
    EXPECT_EQ(hips->Notify(2, 0, 0) - hips->Qz3dObject::Notify(2, 0, 0), 152);
    // Destroying the waiting animation must clear both its place in the list and the next slot.
    // The total falls by the 12 counted for one animation.
    QzDestroyObject(run);
    EXPECT_EQ(c->GetAnimationCount(), 1);
    EXPECT_EQ(c->GetNextActiveAnimation(), nullptr);
    EXPECT_EQ(before - c->Notify(2, 0, 0), 12);
    QzDestroyObject(hips);
    EXPECT_EQ(c->GetBodyPartCount(), 0);
    EXPECT_EQ(c->GetRootBodyPart(), nullptr);
    // The animation lost its only entity but still plays without a crash.
    c->ProcessAnimation(33.0f);
    EXPECT_EQ(c->GetActiveAnimation(), walk);
}

TEST_F(Character, ACheckForgetsARootBodyPartThatIsGone) {
    QzDeleteObject(hips);  // no notifications: the character still names it
    hips = nullptr;
    // Deletion told nobody, so this check is the point where the character looks up its parts and
    // drops those that no longer exist.
    c->Notify(QZNOTIFY_CHECK, 0, 0);
    EXPECT_EQ(c->GetBodyPartCount(), 0);
    EXPECT_EQ(c->GetRootBodyPart(), nullptr);
    // With no root left, the next keyed animation's root entity becomes it.
    QzBodyPart* pelvis = CreateQzBodyPart("pelvis");
    // Pelvis is never passed to AddBodyPart. It joins the character and becomes the root only
    // through the animation that moves it.
    chartest::MakeAnimation(c, pelvis, "walk", 20.0f);
    EXPECT_EQ(c->GetRootBodyPart(), pelvis);
    EXPECT_EQ(pelvis->GetCharacter(), c);
}

TEST_F(Character, RadiusAndCentreComeFromTheWholeHierarchy) {
    QzMesh* mesh = CreateQzMesh("tri");
    mesh->SetVertexCount(3);
    const WyVector v[3] = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) mesh->SetVertexPosition(i, &v[i]);
    mesh->SetFaceCount(1);
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    mesh->BuildNormals();
    hips->SetCurrentMesh(mesh, 1);
    hips->SetPosition(10.0f, 0.0f, 0.0f, c);
    WyVector center;
    ASSERT_EQ(c->GetBaryCenter(&center), 1);
    // The triangle is 2 wide and 4 high, and the radius matches half the longest side, 2. Half the
    // diagonal would be about 2.24.
    EXPECT_NEAR(c->GetRadius(), 2.0f, 1e-3f);
    WyBbox box;
    box.Reset();
    c->GetHierarchicalBox(&box, 0);
    EXPECT_NEAR(center.y, (box.Max.y + box.Min.y) * 0.5f, 1e-4f);
    EXPECT_NEAR(center.y, 2.0f, 1e-3f);
    WyBbox same;
    same.Reset();
    // The character has no mesh of its own, yet its bounding box equals the hierarchical one, so
    // callers of either get the parts included.
    c->GetBoundingBox(&same, 0);
    EXPECT_EQ(same.Max, box.Max);
    EXPECT_EQ(same.Min, box.Min);
}

TEST_F(Character, AlignmentTakesTheRootOrientationWhenTheAnimationAsks) {
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    c->SetActiveAnimation(walk);
    WyMatrix turned;
    Wy3DMatrixFromEulerAngles(&turned, 0.0f, 0.5f, 0.0f);
    turned.SetRow(3, WyVector(3.0f, 0.0f, 0.0f));
    hips->SetWorldMatrix(turned, 0);
    c->AlignCharacterWithRootPosition();
    WyMatrix m;
    c->GetWorldMatrix(m);
    EXPECT_NEAR(m[3][0], 3.0f, 1e-4f);
    // Had the turn of 0.5 been copied, this entry would be cos 0.5, about 0.88.
    EXPECT_NEAR(m[0][0], 1.0f, 1e-4f);  // position only

    walk->SetCharacterOrientation(1);
    // Sets the root pose again, so the second alignment starts from the same place and differs
    // only in the orientation setting.
    hips->SetWorldMatrix(turned, 0);
    c->AlignCharacterWithRootPosition();
    c->GetWorldMatrix(m);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[r][k], turned[r][k], 1e-4f) << r << k;
    EXPECT_NEAR(m[3][0], 3.0f, 1e-4f);
}

TEST_F(Character, SecondaryModesComeFromTheAnimationWhenAsked) {
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    QzKeyedAnimation* wave = chartest::MakeAnimation(c, hips, "wave", 10.0f);
    c->SetActiveAnimation(walk);
    wave->SetSecondaryAnimationMode(0x80 | 0x08);
    ASSERT_EQ(c->PlaySecondaryAnimation(wave, 0.0f, 0x100, 4.0f, 0), QZ_OK);
    QzSecondaryAnimation* s = c->GetSecondaryAnimation(0);
    ASSERT_NE(s, nullptr);
    // Bit 0x100 is replaced by the animation's own mode and not merged with it: 0x80 gives the
    // warp in and 0x08 turns looping on.
    EXPECT_EQ(s->flags, 0x88u);
    EXPECT_EQ(s->state, 1u);
    EXPECT_FLOAT_EQ(s->warpLength, 4.0f);
    EXPECT_NE(wave->IsLoopable(), 0);
    // The two-argument stop warps out because the animation's mode says so.
    EXPECT_EQ(c->StopSecondaryAnimation(wave, 2.0f), QZ_OK);
    EXPECT_EQ(c->GetSecondaryAnimation(0)->state, 3u);
    EXPECT_EQ(c->StopSecondaryAnimation(wave, 1, 2.0f), QZ_OK);  // already warping out
    EXPECT_EQ(c->GetSecondaryAnimation(0)->state, 3u);
    // The two-argument stop reads the mode at the time of the call, so clearing it now makes the
    // stop drop the entry at once, even in the middle of the warp out.
    wave->SetSecondaryAnimationMode(0);
    EXPECT_EQ(c->StopSecondaryAnimation(wave, 2.0f), QZ_OK);
    EXPECT_EQ(c->GetSecondaryAnimationsCount(), 0);
}

TEST_F(Character, DestroyedSecondaryTransitionIsForgotten) {
    QzKeyedAnimation* walk = chartest::MakeAnimation(c, hips, "walk", 20.0f);
    QzKeyedAnimation* wave = chartest::MakeAnimation(c, hips, "wave", 10.0f);
    c->SetActiveAnimation(walk);
    ASSERT_EQ(c->PlaySecondaryAnimation(wave, 2.0f, 0x80, 3.0f, 0), QZ_OK);
    QzKeyedAnimation* t = c->GetSecondaryAnimation(0)->transition;
    ASSERT_NE(t, nullptr);
    // Destroyed in the middle of the warp in. The entry must survive with its pointer cleared, and
    // the next step goes on to state 2 and gives hips to wave.
    QzDestroyObject(t);
    EXPECT_EQ(c->GetSecondaryAnimation(0)->transition, nullptr);
    c->ProcessAnimation(33.0f);
    ASSERT_EQ(c->GetSecondaryAnimationsCount(), 1);
    EXPECT_EQ(c->GetSecondaryAnimation(0)->state, 2u);
    EXPECT_EQ(hips->GetExclusiveAnimation(), wave);
    // A new transition is made for the warp out.
    EXPECT_EQ(c->StopSecondaryAnimation(wave, 1, 2.0f), QZ_OK);
    EXPECT_NE(c->GetSecondaryAnimation(0)->transition, nullptr);
    EXPECT_EQ(c->GetSecondaryAnimation(0)->state, 3u);
}

TEST_F(Character, SceneMembershipCarriesTheBodyParts) {
    QzScene* scene = CreateQzScene("stage");
    // A null scene must be tolerated and leave the character able to join a real one.
    c->AddToScene(nullptr, 0);
    c->AddToScene(scene, 0);
    EXPECT_EQ(scene->IsObjectHere(c), 1);
    EXPECT_EQ(scene->IsObjectHere(hips), 1);
    c->RemoveFromScene(scene, 0);
    EXPECT_EQ(scene->IsObjectHere(c), 0);
    EXPECT_EQ(scene->IsObjectHere(hips), 0);
    QzDestroyObject(scene);
}
