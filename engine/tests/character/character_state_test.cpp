/*
 * Exercises how a character and its body parts survive copying, state chunks and files. The tests
 * that need a full scene build one small hero, push it through a copy, a chunk, a file or a memory
 * block, and compare what comes out with the values set at the start. What matters most is that
 * references are rebuilt: parent, character, animation and floor reference must point at the new
 * objects and not at the source. Before a result is read back, the source is destroyed or its
 * values are overwritten, so a check cannot pass on leftovers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CharacterTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestConsole.h"
#include "WyVector.h"
#include "zelktest/TestSupport.h"

namespace {

// Holds a render engine for the length of one test. The engine is a member, so it outlives the
// test body, and objects destroyed at the end of a test still have it running.
class CharacterState : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test creates objects
    // without a started engine.
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    chartest::Engine engine_;
};

// A character "hero" with hips, a left foot and a floor reference under the
// hips, a walk and a run animation, the walk active.
struct Hero {
    // The pointers own nothing. A test ends its hero with QzDestroyObject(h.c), after which the
    // other members must not be used; hips, for one, can then no longer be found by name.
    QzCharacter* c;
    QzBodyPart* hips;
    QzBodyPart* foot;
    QzBodyPart* ref;
    QzKeyedAnimation* walk;
    QzKeyedAnimation* run;
};

// Builds the scene in a fixed order that the tests index: body part 0 is hips, 1 is the foot, 2 is
// the floor reference; animation 0 is walk and 1 is run. Adding a part or an animation in between
// shifts these numbers and breaks the checks.
Hero MakeHero() {
    Hero h{};
    h.c = CreateQzCharacter("hero");
    h.hips = CreateQzBodyPart("hips");
    h.c->AddBodyPart(h.hips);
    h.foot = CreateQzBodyPart("LeftFoot");
    h.hips->AddChild(h.foot, 1);
    h.c->AddBodyPart(h.foot);
    h.ref = CreateQzBodyPart("FloorRef");
    h.hips->AddChild(h.ref, 1);
    h.c->AddBodyPart(h.ref);
    // Runs after all three parts are on the character, so that FloorRef is there to be picked;
    // later tests expect it as the floor reference without setting it by hand.
    h.c->FindFloorReferenceObject();
    h.walk = chartest::MakeAnimation(h.c, h.hips, "walk", 30.0f, 0.0f, 10.0f);
    // The foot's move is added after the one for the hips yet ends up in front of it: the tests
    // find the foot at index 0 of walk and the hips at index 1.
    chartest::AddMove(h.walk, h.foot, 0.0f, 1.0f, 30.0f);
    h.walk->GetAnimation(h.foot)->SetName("LeftFoot");
    h.run = chartest::MakeAnimation(h.c, h.hips, "run", 15.0f, 0.0f, 20.0f);
    h.c->SetNextActiveAnimation(h.walk, 0x8, 0.0f);
    // One processing step turns the queued walk into the active animation. Only then is run
    // queued, which leaves walk active and run next, the pair that the copy, chunk and file tests
    // look for.
    h.c->ProcessAnimation(33.0f);
    h.c->SetNextActiveAnimation(h.run, 0x8, 0.0f);
    QzIkJoint j{};
    // Only axis 1 is limited, and each value differs from zero and from the others, so a lost or
    // shifted field shows. The 7 in reserved2 checks that fields beyond the limits are carried as
    // well.
    j.limited[1] = 1;
    j.minimum[1] = -0.5f;
    j.maximum[1] = 0.25f;
    j.reserved2[2] = 7.0f;
    h.foot->SetRotationJoint(&j);
    return h;
}

}  // namespace

// Copies the whole character and follows each link inside the copy. Comparing against copy, hips2
// and walk2 instead of names alone catches a copy that still refers to the source's objects.
TEST_F(CharacterState, CreateCopyRebuildsTheWholeCharacter) {
    Hero h = MakeHero();
    // Set on the source so the copy has a link to translate: the copied foot must name the copied
    // walk, not the original one.
    h.foot->SetExclusiveAnimation(h.walk);
    QzObject* out = nullptr;
    char name[] = "hero2";
    ASSERT_EQ(h.c->CreateCopy(name, &out), QZ_OK);
    auto* copy = static_cast<QzCharacter*>(out);
    ASSERT_EQ(copy->GetBodyPartCount(), 3);
    ASSERT_EQ(copy->GetAnimationCount(), 2);
    EXPECT_STREQ(copy->GetBodyPart(0)->GetName(), "hips_Copy");
    EXPECT_STREQ(copy->GetAnimation(0)->GetName(), "walk_Copy");
    QzBodyPart* hips2 = copy->GetBodyPart(0);
    QzBodyPart* foot2 = copy->GetBodyPart(1);
    EXPECT_NE(hips2, h.hips);
    EXPECT_EQ(hips2->GetCharacter(), copy);
    EXPECT_EQ(hips2->GetParent(), copy);
    EXPECT_EQ(foot2->GetParent(), hips2);
    EXPECT_EQ(copy->GetRootBodyPart(), hips2);
    EXPECT_EQ(copy->GetFloorReferenceObject(), copy->GetBodyPart(2));
    auto* walk2 = static_cast<QzKeyedAnimation*>(copy->GetAnimation(0));
    EXPECT_EQ(walk2->GetCharacter(), copy);
    EXPECT_EQ(copy->GetActiveAnimation(), walk2);
    EXPECT_EQ(copy->GetNextActiveAnimation(), copy->GetAnimation(1));
    EXPECT_EQ(foot2->GetExclusiveAnimation(), walk2);
    // The copied animation moves the copied body parts.
    ASSERT_EQ(walk2->GetAnimationCount(), 2);
    // Same order as in the source, with the last added move first: hips at 1, foot at 0. The root
    // entity is the hips all the same, so it does not follow from index 0.
    EXPECT_EQ(walk2->GetAnimation(1)->Get3dEntity(), hips2);
    EXPECT_EQ(walk2->GetAnimation(0)->Get3dEntity(), foot2);
    EXPECT_EQ(walk2->GetRootEntity(), hips2);
    QzIkJoint j{};
    foot2->GetRotationJoint(&j);
    EXPECT_FLOAT_EQ(j.maximum[1], 0.25f);
    EXPECT_FLOAT_EQ(j.reserved2[2], 7.0f);
    ASSERT_NE(copy->GetWarper(), nullptr);
    EXPECT_NE(copy->GetWarper(), h.c->GetWarper());
    EXPECT_STREQ(copy->GetWarper()->GetName(), "Warper");
    EXPECT_EQ(copy->GetWarper()->GetCharacter(), copy);
    // The source is untouched.
    EXPECT_EQ(h.hips->GetCharacter(), h.c);
    EXPECT_EQ(h.walk->GetAnimation(1)->Get3dEntity(), h.hips);
    // The copy goes first, and the source must still count 3 parts afterwards, which shows that
    // destroying the copy takes nothing from the source's list.
    QzDestroyObject(copy);
    EXPECT_EQ(h.c->GetBodyPartCount(), 3);
    QzDestroyObject(h.c);
}

TEST_F(CharacterState, CopyWithoutATargetMakesANewCharacter) {
    Hero h = MakeHero();
    QzObject* out = nullptr;
    QzCopyContext ctx;
    // The target is the address of a null pointer. Copy then has to create the character itself
    // and hand it back through that pointer.
    ctx.target = &out;
    ASSERT_EQ(h.c->Copy(&ctx), QZ_OK);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetClassID(), QZCID_CHARACTER);
    auto* copy = static_cast<QzCharacter*>(out);
    EXPECT_EQ(copy->GetBodyPartCount(), 3);
    EXPECT_EQ(copy->GetAnimationCount(), 2);
    QzDestroyObject(copy);
    QzDestroyObject(h.c);
}

TEST_F(CharacterState, CopyIntoAnExistingCharacterReplacesItsContents) {
    Hero h = MakeHero();
    QzCharacter* target = CreateQzCharacter("target");
    QzBodyPart* old = CreateQzBodyPart("old");
    target->AddBodyPart(old);
    // The ids are kept because the pointers dangle once Copy has replaced the contents; looking up
    // an id that yields null proves the object is gone without touching it.
    const QZ_ID oldId = old->GetID();
    const QZ_ID oldWarper = target->GetWarper()->GetID();
    // A secondary animation the target plays goes with its contents.
    QzKeyedAnimation* wave = chartest::MakeAnimation(target, old, "wave", 10.0f);
    ASSERT_EQ(target->PlaySecondaryAnimation(wave, 0.0f, 0, 0.0f, 0), QZ_OK);
    ASSERT_EQ(target->GetSecondaryAnimationsCount(), 1);
    // Here the pointer behind the target is already set, so Copy fills that character instead of
    // making one.
    QzObject* out = target;
    QzCopyContext ctx;
    ctx.target = &out;
    ASSERT_EQ(h.c->Copy(&ctx), QZ_OK);
    EXPECT_EQ(QzGetObject(oldId), nullptr);
    EXPECT_EQ(QzGetObject(oldWarper), nullptr);
    EXPECT_EQ(target->GetBodyPartCount(), 3);
    EXPECT_EQ(target->GetAnimationCount(), 2);
    EXPECT_EQ(target->GetWarper()->GetCharacter(), target);
    EXPECT_EQ(target->GetSecondaryAnimationsCount(), 0);
    // Asking for index 0 of an empty list gives null, so the list is really emptied and not just
    // counted as empty.
    EXPECT_EQ(target->GetSecondaryAnimation(0), nullptr);
    QzDestroyObject(target);
    QzDestroyObject(h.c);
}

TEST_F(CharacterState, SaveStateBlocksFollowTheFlags) {
    Hero h = MakeHero();
    // The first three identifiers are the ones the flags below switch on. The last three are in
    // none of the flags, so their blocks must be absent each time.
    const std::uint32_t ids[] = {0x4000000, 0x10000000, 0x20000000, 0x400000, 0x1000000, 0x2000000};
    // Runs no flag, each flag alone and all together: 0x34000000 is 0x4000000, 0x10000000 and
    // 0x20000000 combined.
    for (std::uint32_t flags : {0u, 0x4000000u, 0x10000000u, 0x20000000u, 0x34000000u}) {
        QzStateChunk* s = h.c->SaveState(flags);
        ASSERT_NE(s, nullptr);
        s->StartRead();
        for (std::uint32_t id : ids)
            EXPECT_EQ(s->SeekIdentifier(id) != 0, (flags & id) != 0) << std::hex << flags << " " << id;
        DeleteQzStateChunk(s);
    }
    // A state round trip brings the active animation, the joints of every
    // body part (the first and the last in the list too) and the floor
    // reference back.
    QzBodyPart* const ends[] = {h.hips, h.ref};
    for (QzBodyPart* part : ends) {
        QzIkJoint limit{};
        limit.limited[0] = 1;
        // The two ends get different limits, 0.75 and 1.25, so joints restored onto the wrong part
        // are noticed. The foot between them keeps its own limits from MakeHero.
        limit.maximum[0] = part == h.hips ? 0.75f : 1.25f;
        part->SetRotationJoint(&limit);
    }
    QzStateChunk* s = h.c->SaveState(0x34000000u);
    // Everything the chunk holds is wiped before it is read back; otherwise the checks would pass
    // even if ReadState did nothing.
    h.c->SetActiveAnimation(nullptr);
    h.c->SetFloorReferenceObject(nullptr);
    QzIkJoint zero{};
    h.foot->SetRotationJoint(&zero);
    for (QzBodyPart* part : ends) part->SetRotationJoint(&zero);
    ASSERT_EQ(h.c->ReadState(s), QZ_OK);
    EXPECT_EQ(h.c->GetActiveAnimation(), h.walk);
    EXPECT_EQ(h.c->GetNextActiveAnimation(), h.run);
    EXPECT_EQ(h.c->GetFloorReferenceObject(), h.ref);
    QzIkJoint j{};
    h.foot->GetRotationJoint(&j);
    EXPECT_FLOAT_EQ(j.minimum[1], -0.5f);
    // Confirms that the two parts tested really are the first and the last of the list, as the
    // loop over them assumes.
    ASSERT_EQ(h.c->GetBodyPart(0), h.hips);
    ASSERT_EQ(h.c->GetBodyPart(2), h.ref);
    for (QzBodyPart* part : ends) {
        part->GetRotationJoint(&j);
        EXPECT_FLOAT_EQ(j.maximum[0], part == h.hips ? 0.75f : 1.25f) << part->GetName();
    }
    EXPECT_EQ(h.c->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(s);
    QzDestroyObject(h.c);

    // A character without body parts writes a count of 0 as the last word
    // of its chunk; it reads back.
    QzCharacter* bare = CreateQzCharacter("bare");
    QzStateChunk* empty = bare->SaveState(0x10000000u);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(bare->ReadState(empty), QZ_OK);
    DeleteQzStateChunk(empty);
    QzDestroyObject(bare);
}

// Writes the hero to a file, destroys it, loads the file and checks the links, the joint and the
// playback of the new objects.
TEST_F(CharacterState, FileRoundTripBringsBodyPartsAndAnimationsBack) {
    zelktest::TempDir dir;
    const std::string path = (dir.Path() / "hero.cmo").string();
    {
        Hero h = MakeHero();
        QzFile file;
        ASSERT_EQ(file.StartSave(path.c_str(), 0), QZ_OK);
        file.SaveObject(h.c, 0xFFFFFFFF);
        ASSERT_EQ(file.EndSave(), QZ_OK);
        QzDestroyObject(h.c);
        // The original must be gone before loading. The lookups below go by name and class, and a
        // surviving hero could be found in place of the loaded one.
        EXPECT_EQ(QzGetObjectByNameAndClass("hips", QZCID_BODYPART), nullptr);
    }
    QzObjectArray loaded;
    QzFile file;
    // Created before Load so that the lines written while loading are there to be searched.
    qztest::Console console;
    ASSERT_EQ(file.Load(path.c_str(), &loaded, 0), QZ_OK);
    // A character that lists its body parts needs no repair of an older file.
    for (const std::string& line : console.Lines()) EXPECT_EQ(line.find("Obsolete"), std::string::npos) << line;
    auto* c = static_cast<QzCharacter*>(QzGetObjectByNameAndClass("hero", QZCID_CHARACTER));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetBodyPartCount(), 3);
    ASSERT_EQ(c->GetAnimationCount(), 2);
    QzBodyPart* hips = c->GetRootBodyPart();
    ASSERT_NE(hips, nullptr);
    EXPECT_STREQ(hips->GetName(), "hips");
    EXPECT_EQ(hips->GetCharacter(), c);
    EXPECT_EQ(hips->GetParent(), c);
    ASSERT_NE(c->GetFloorReferenceObject(), nullptr);
    EXPECT_STREQ(c->GetFloorReferenceObject()->GetName(), "FloorRef");
    auto* walk = static_cast<QzKeyedAnimation*>(c->GetAnimation(0));
    EXPECT_STREQ(walk->GetName(), "walk");
    EXPECT_EQ(walk->GetCharacter(), c);
    EXPECT_FLOAT_EQ(walk->GetLength(), 30.0f);
    EXPECT_EQ(walk->GetAnimationCount(), 2);
    EXPECT_EQ(c->GetActiveAnimation(), walk);
    EXPECT_STREQ(c->GetNextActiveAnimation()->GetName(), "run");
    QzBodyPart* foot = c->GetBodyPart(1);
    QzIkJoint j{};
    foot->GetRotationJoint(&j);
    EXPECT_FLOAT_EQ(j.minimum[1], -0.5f);
    EXPECT_EQ(j.limited[1], 1);
    // The loaded character animates.
    c->ProcessAnimation(100.0f);
    EXPECT_EQ(c->GetActiveAnimation(), walk);
    // 100 ms at 30 frames per second is 0.1 * 30 = 3 frames, so the loaded walk plays on from
    // frame 0.
    EXPECT_NEAR(walk->GetFrame(), 3.0f, 1e-4f);
    ASSERT_NE(c->GetWarper(), nullptr);
    EXPECT_EQ(c->GetWarper()->GetCharacter(), c);
    QzDestroyObject(c);
}

// The file keeps the body-part list as it was ordered and a floor reference
// that no name would find.
TEST_F(CharacterState, FileKeepsTheBodyPartOrderAndTheFloorReference) {
    zelktest::TempDir dir;
    const std::string path = (dir.Path() / "order.cmo").string();
    {
        QzCharacter* c = CreateQzCharacter("order");
        QzBodyPart* first = CreateQzBodyPart("first");
        QzBodyPart* second = CreateQzBodyPart("second");
        // Added in the opposite order to their creation, so a file that listed the parts as they
        // were created would come back with first at index 0 and fail.
        c->AddBodyPart(second);
        c->AddBodyPart(first);
        c->SetFloorReferenceObject(first);
        QzFile file;
        ASSERT_EQ(file.StartSave(path.c_str(), 0), QZ_OK);
        file.SaveObject(c, 0xFFFFFFFF);
        ASSERT_EQ(file.EndSave(), QZ_OK);
        QzDestroyObject(c);
        QzDestroyObject(first);
        QzDestroyObject(second);
    }
    QzObjectArray loaded;
    QzFile file;
    ASSERT_EQ(file.Load(path.c_str(), &loaded, 0), QZ_OK);
    auto* c = static_cast<QzCharacter*>(QzGetObjectByNameAndClass("order", QZCID_CHARACTER));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetBodyPartCount(), 2);
    EXPECT_STREQ(c->GetBodyPart(0)->GetName(), "second");
    EXPECT_STREQ(c->GetBodyPart(1)->GetName(), "first");
    ASSERT_NE(c->GetFloorReferenceObject(), nullptr);
    EXPECT_STREQ(c->GetFloorReferenceObject()->GetName(), "first");
    QzDestroyObject(c);
}

// Saves animations without any character and loads them from a memory block onto a hero. The link
// to an entity is made by the object animation's name, so the names chosen here decide what moves.
TEST_F(CharacterState, AnimationsLoadedFromMemoryGoOntoTheCharacter) {
    zelktest::TempDir dir;
    const std::string path = (dir.Path() / "anims.cmo").string();
    {
        // Gives the saved move something to act on. It is destroyed before loading and its name
        // matches no part of the hero, so it cannot be what the loaded animation binds to.
        Qz3dEntity* pose = CreateQz3dEntity("pose");
        QzKeyedAnimation* dance = CreateQzKeyedAnimation("dance");
        QzObjectAnimation* a = chartest::AddMove(dance, pose, 0.0f, 4.0f, 50.0f);
        // This name is what ties the loaded move to the hero's foot.
        a->SetName("LeftFoot");
        QzObjectAnimation* loose = CreateQzObjectAnimation("lamp");
        QzFile file;
        ASSERT_EQ(file.StartSave(path.c_str(), 0), QZ_OK);
        file.SaveObject(dance, 0xFFFFFFFF);
        file.SaveObject(loose, 0xFFFFFFFF);
        ASSERT_EQ(file.EndSave(), QZ_OK);
        QzDestroyObject(dance);
        QzDestroyObject(loose);
        QzDestroyObject(pose);
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());

    Hero h = MakeHero();
    // Lives outside the hero and must exist before the load, so that the loose animation of the
    // same name can find it.
    Qz3dEntity* lamp = CreateQz3dEntity("lamp");
    QzObjectArray objects;
    // A null buffer with a nonzero size has to be refused with an error code. The count of 3
    // animations below, walk and run plus dance, also shows that this call added nothing.
    EXPECT_EQ(QzLoadAnimationOnCharacter(static_cast<int>(bytes.size()), nullptr, &objects, h.c),
              QZERR_INVALIDPARAMETER);
    ASSERT_EQ(QzLoadAnimationOnCharacter(static_cast<int>(bytes.size()), bytes.data(), &objects, h.c), QZ_OK);
    auto* dance = static_cast<QzKeyedAnimation*>(QzGetObjectByNameAndClass("dance", QZCID_KEYEDANIMATION));
    ASSERT_NE(dance, nullptr);
    EXPECT_EQ(dance->GetCharacter(), h.c);
    EXPECT_EQ(h.c->GetAnimationCount(), 3);
    ASSERT_EQ(dance->GetAnimationCount(), 1);
    EXPECT_EQ(dance->GetAnimation(0)->Get3dEntity(), h.foot);
    auto* loose = static_cast<QzObjectAnimation*>(QzGetObjectByNameAndClass("lamp", QZCID_OBJECTANIMATION));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->Get3dEntity(), lamp);
    // Neither the loose animation nor the lamp belongs to the hero, so both are destroyed on their
    // own.
    QzDestroyObject(loose);
    QzDestroyObject(lamp);
    QzDestroyObject(h.c);
}

TEST_F(CharacterState, BodyPartChunksAndCopiesCarryTheJoints) {
    Hero h = MakeHero();
    const std::uint32_t ids[] = {0x1000000, 0x2000000, 0x4000000};
    for (std::uint32_t flags : {0u, 0x1000000u, 0x2000000u, 0x4000000u, 0x7000000u}) {
        QzStateChunk* s = h.foot->SaveState(flags);
        ASSERT_NE(s, nullptr);
        s->StartRead();
        for (std::uint32_t id : ids) EXPECT_EQ(s->SeekIdentifier(id) != 0, (flags & id) != 0) << std::hex << flags;
        DeleteQzStateChunk(s);
    }
    // Save writes all three blocks even with flags of 0, unlike SaveState, which with 0 writes
    // none of them.
    QzStateChunk* all = h.foot->Save(nullptr, 0);
    ASSERT_NE(all, nullptr);
    all->StartRead();
    for (std::uint32_t id : ids) EXPECT_NE(all->SeekIdentifier(id), 0) << std::hex << id;

    QzIkJoint position{};
    position.active[0] = 1;
    position.maximum[2] = 3.0f;
    h.foot->SetPositionJoint(&position);
    // 0x3000000 combines 0x1000000 and 0x2000000, which is enough to bring both joints back;
    // 0x4000000 is left out. Both joints are zeroed before the read.
    QzStateChunk* s = h.foot->SaveState(0x3000000);
    QzIkJoint zero{};
    h.foot->SetPositionJoint(&zero);
    h.foot->SetRotationJoint(&zero);
    ASSERT_EQ(h.foot->ReadState(s), QZ_OK);
    QzIkJoint back{};
    h.foot->GetPositionJoint(&back);
    EXPECT_FLOAT_EQ(back.maximum[2], 3.0f);
    h.foot->GetRotationJoint(&back);
    EXPECT_FLOAT_EQ(back.maximum[1], 0.25f);
    EXPECT_EQ(h.foot->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(h.foot->Load(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(s);
    DeleteQzStateChunk(all);

    h.foot->SetExclusiveAnimation(h.run);
    QzObject* out = nullptr;
    char name[] = "foot2";
    ASSERT_EQ(h.foot->CreateCopy(name, &out), QZ_OK);
    auto* copy = static_cast<QzBodyPart*>(out);
    EXPECT_EQ(copy->GetClassID(), QZCID_BODYPART);
    // A part copied alone belongs to no character and keeps the very same exclusive animation as
    // its source, whereas copying a whole character moves that link to the copied animation.
    EXPECT_EQ(copy->GetCharacter(), nullptr);
    EXPECT_EQ(copy->GetExclusiveAnimation(), h.run);
    copy->GetRotationJoint(&back);
    EXPECT_FLOAT_EQ(back.minimum[1], -0.5f);
    copy->GetPositionJoint(&back);
    EXPECT_FLOAT_EQ(back.maximum[2], 3.0f);
    // Copied onto a part of a character, the part stays that character's.
    QzBodyPart* spare = CreateQzBodyPart("spare");
    h.c->AddBodyPart(spare);
    QzObject* into = spare;
    QzCopyContext ctx;
    ctx.target = &into;
    ASSERT_EQ(h.foot->Copy(&ctx), QZ_OK);
    EXPECT_EQ(spare->GetCharacter(), h.c);
    spare->GetPositionJoint(&back);
    EXPECT_FLOAT_EQ(back.maximum[2], 3.0f);
    // A destroyed exclusive animation no longer holds the part.
    h.c->RemoveAnimation(h.run);
    QzDestroyObject(h.run);
    EXPECT_EQ(h.foot->GetExclusiveAnimation(), nullptr);
    QzDestroyObject(copy);
    QzDestroyObject(h.c);
    // Its character destroyed, a part outside it no longer writes that
    // character's id.
    QzCharacter* gone = CreateQzCharacter("gone");
    QzBodyPart* loose = CreateQzBodyPart("loose");
    // SetCharacter without AddBodyPart: the part knows the character but is not in its list, so it
    // outlives it and can be saved afterwards.
    loose->SetCharacter(gone);
    QzDestroyObject(gone);
    QzStateChunk* orphan = loose->SaveState(QZBODYPART_CHUNK_CHARACTER);
    ASSERT_NE(orphan, nullptr);
    orphan->StartRead();
    ASSERT_NE(orphan->SeekIdentifier(QZBODYPART_CHUNK_CHARACTER), 0);
    // The block is still written, but holds 0 in place of an id, meaning no character.
    EXPECT_EQ(orphan->ReadDword(), 0u);
    DeleteQzStateChunk(orphan);
    QzDestroyObject(loose);
}
