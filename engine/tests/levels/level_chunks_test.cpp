// Level and scene chunks: the current scene layout, descriptor words,
// members missing at load, the older layouts, level chunks.
#include <gtest/gtest.h>

#include <initializer_list>

#include "LevelTestSupport.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"

using namespace leveltest;

namespace {

// The recorders are shared by the tests, so they are cleared before each one. There is no
// TearDown: each test that makes a chunk deletes it as its last use of it.
struct LevelChunks : ::testing::Test {
    void SetUp() override { ResetRecorders(); }
};

// A scene state chunk of the current layout with one member whose
// descriptor word is `word`.
QzStateChunk* CurrentLayout(QZ_ID level, QZ_ID member, std::uint32_t word) {
    // The order of the writes is the layout. Identifier 0x20000 opens the member block: level id,
    // member count, id sequence, sub-chunk sequence, then one descriptor word per member. Moving a
    // line shifts what the reader takes for each field. The caller owns the chunk and must delete
    // it.
    QzStateChunk* c = CreateQzStateChunk(QZCID_SCENE);
    c->StartWrite();
    // Version 1 selects the current layout; the chunks of the older layouts below leave this call
    // out.
    c->SetDataVersion(1);
    c->WriteIdentifier(0x20000);
    c->WriteObjectID(level);
    c->WriteDword(1);
    c->StartObjectIDSequence(1);
    c->WriteObjectIDSequence(member);
    // Two sub-chunk entries go with the single member, and both are null, so the chunk carries no
    // stored values for it.
    c->StartSubChunkSequence(2);
    c->WriteSubChunkSequence(nullptr);
    c->WriteSubChunkSequence(nullptr);
    c->WriteDword(word);
    c->WriteIdentifier(0x40000);
    // This is the launched-before value; the first test reads it back through GetLaunchedBefore.
    c->WriteDword(1);
    c->CloseChunk();
    return c;
}

TEST_F(LevelChunks, DescriptorWordHoldsFlagsLowAndCountHigh) {
    auto* a = new Thing("A");
    QzLevel* level = CreateQzLevel("L");
    // The word 0x00020009 splits into the low half 0x0009, which must come back as the flags, and
    // the high half 0x0002, which must come back as the count.
    QzStateChunk* c = CurrentLayout(level->GetID(), a->GetID(), 0x00020009);
    QzScene* s = CreateQzScene("S");
    ASSERT_EQ(s->ReadState(c), QZ_OK);
    EXPECT_EQ(s->GetLevel(), level);
    EXPECT_EQ(s->GetLaunchedBefore(), 1);
    ASSERT_EQ(s->GetObjectCount(), 1);
    EXPECT_EQ(s->GetObjectFlags(a), 0x9u);
    EXPECT_EQ(s->GetObjectDescriptor(a)->refCount, 2);
    // Starting from -1 shows that IsInScene really wrote the index, since the expected answer is
    // 0.
    int index = -1;
    ASSERT_TRUE(a->IsInScene(s, &index));
    EXPECT_EQ(index, 0);
    DeleteQzStateChunk(c);
    EXPECT_EQ(s->ReadState(nullptr), QZERR_INVALIDPARAMETER);
}

TEST_F(LevelChunks, RoundTripKeepsOrderFlagsCountsAndValues) {
    QzScene* s = CreateQzScene("S");
    Thing* t[3] = {new Thing("A"), new Thing("B"), new Thing("C")};
    for (Thing* x : t) s->AddObjectToScene(x, 0);
    // Adding B again makes no second entry: the scene keeps three members and B's count rises to
    // 2. Both facts must survive the round trip.
    s->AddObjectToScene(t[1], 0);
    s->SetObjectFlags(t[2], 0xE);
    s->SetObjectInitialValue(t[0], ValueChunk(12));
    s->SetObjectLastTimeValue(t[2], ValueChunk(34));
    // The three objects stay alive between saving and reading, so the ids in the chunk lead back
    // to the same pointers, and the order can be compared by address.
    QzStateChunk* c = s->SaveState(0xFFFFFFFF);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), QZCID_SCENE);
    EXPECT_EQ(c->GetDataVersion(), 1);
    QzScene* r = CreateQzScene("R");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    ASSERT_EQ(r->GetObjectCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r->GetObjectA(i), t[i]);
    EXPECT_EQ(r->GetObjectDescriptor(t[1])->refCount, 2);
    EXPECT_EQ(r->GetObjectFlags(t[2]), 0xEu);
    ASSERT_NE(r->GetObjectInitialValue(t[0]), nullptr);
    // The initial value is itself a chunk, so it is read into the object to see what it holds. A's
    // value becomes 12, the number stored before the save.
    t[0]->ReadState(r->GetObjectInitialValue(t[0]));
    EXPECT_EQ(t[0]->value, 12);
    ASSERT_NE(r->GetObjectLastTimeValue(t[2]), nullptr);
    // B was given no last value, so its empty slot must come back as null and must not pick up C's
    // chunk.
    EXPECT_EQ(r->GetObjectLastTimeValue(t[1]), nullptr);
    DeleteQzStateChunk(c);
}

TEST_F(LevelChunks, MissingMemberIsDroppedAndTheRestPacked) {
    QzScene* s = CreateQzScene("S");
    Thing* t[3] = {new Thing("A"), new Thing("B"), new Thing("C")};
    for (Thing* x : t) s->AddObjectToScene(x, 0);
    s->SetObjectFlags(t[2], 0x5);
    QzStateChunk* c = s->SaveState(0xFFFFFFFF);
    // B goes after the save, so the chunk still lists three ids while the second leads to no
    // object at load.
    QzDestroyObject(t[1]);
    QzScene* r = CreateQzScene("R");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    ASSERT_EQ(r->GetObjectCount(), 2);
    EXPECT_EQ(r->GetObjectA(0), t[0]);
    EXPECT_EQ(r->GetObjectA(1), t[2]);
    EXPECT_EQ(r->GetObjectFlags(t[2]), 0x5u);
    int index = -1;
    // The index the member reports must agree with the packed list: C was saved at position 2 and
    // has to answer 1 once B is left out.
    ASSERT_TRUE(t[2]->IsInScene(r, &index));
    EXPECT_EQ(index, 1);
    DeleteQzStateChunk(c);
}

TEST_F(LevelChunks, InternalMembersAreNotWrittenButStay) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    auto* internal = new Thing("I");
    internal->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
    // The internal member goes in first, so leaving it out also moves the other one: A is at 1 in
    // the saved scene and at 0 in the one read.
    s->AddObjectToScene(internal, 0);
    s->AddObjectToScene(a, 0);
    QzStateChunk* c = s->SaveState(0xFFFFFFFF);
    // Leaving a member out of the chunk must not remove it from the scene being saved.
    EXPECT_EQ(s->GetObjectCount(), 2);
    QzScene* r = CreateQzScene("R");
    r->ReadState(c);
    ASSERT_EQ(r->GetObjectCount(), 1);
    EXPECT_EQ(r->GetObjectA(0), a);
    DeleteQzStateChunk(c);
}

TEST_F(LevelChunks, ReadingReplacesTheMembersTheSceneHad) {
    QzScene* s = CreateQzScene("S");
    auto* a = new Thing("A");
    auto* old = new Thing("Old");
    // Level id 0 names no level, and the word 0x00010001 means flags 0x1 with a count of 1.
    QzStateChunk* c = CurrentLayout(0, a->GetID(), 0x00010001);
    s->AddObjectToScene(old, 0);
    s->ReadState(c);
    EXPECT_EQ(s->IsObjectHere(old), 0);
    // Membership is held on both sides. The scene's list loses the old object, and the object's
    // own count of scenes must fall to 0 as well.
    EXPECT_EQ(old->GetSceneCount(), 0);
    EXPECT_EQ(s->IsObjectHere(a), 1);
    DeleteQzStateChunk(c);
}

TEST_F(LevelChunks, DamagedCountDoesNotOverrunTheChunk) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_SCENE);
    c->StartWrite();
    c->SetDataVersion(1);
    c->WriteIdentifier(0x20000);
    c->WriteObjectID(0);
    // The count announces 0x7FFFFFFF members, but the chunk closes straight after it. The reader
    // has to go by the data that is there: it reports success and adds nobody.
    c->WriteDword(0x7FFFFFFF);
    c->CloseChunk();
    QzScene* s = CreateQzScene("S");
    EXPECT_EQ(s->ReadState(c), QZ_OK);
    EXPECT_EQ(s->GetObjectCount(), 0);
    DeleteQzStateChunk(c);
}

// ---- older layouts (data version 0) ----

// A descriptor item of class 47; with `separateCount` the flags and the
// count are two words after identifier 2.
QzStateChunk* OldDescriptor(QZ_ID object, std::uint32_t flags, std::int32_t count, bool separateCount) {
    // Identifier 255 opens the item with the object's id and two empty sub-chunks. The flags and
    // the count follow either as one packed word under the same identifier or as two words under
    // identifier 2. The caller owns the result.
    QzStateChunk* d = CreateQzStateChunk(QZCID_SCENEOBJECTDESC);
    d->StartWrite();
    d->WriteIdentifier(255);
    d->WriteObjectID(object);
    d->WriteSubChunk(nullptr);
    d->WriteSubChunk(nullptr);
    if (separateCount) {
        d->WriteIdentifier(2);
        d->WriteDword(flags);
        d->WriteInt(count);
    } else {
        // Flags sit in the low 16 bits and the count above them: flags 0x3 with count 2 give
        // 0x00020003. Flags wider than 16 bits would run into the count.
        d->WriteDword(flags | (static_cast<std::uint32_t>(count) << 16));
    }
    d->CloseChunk();
    return d;
}

// Writes the number of items and then the items, and deletes each one after writing it. Callers
// hand the items over and must not touch them afterwards.
void WriteItems(QzStateChunk* c, const std::vector<QzStateChunk*>& items) {
    c->WriteDword(static_cast<std::uint32_t>(items.size()));
    for (QzStateChunk* i : items) {
        c->WriteSubChunk(i);
        DeleteQzStateChunk(i);
    }
}

TEST_F(LevelChunks, OlderLayoutsAreTellApartByTheirFirstItem) {
    QzLevel* first = CreateQzLevel("First");
    QzLevel* second = CreateQzLevel("Second");
    // The three cases differ in what identifier 256 starts with. The expected level also tells
    // which member list must have been read.
    struct Case {
        const char* what;
        bool markerWord;      // identifier 256 starts with the array marker
        bool otherClassItem;  // identifier 256 holds an item of another class
        QzLevel* expectedLevel;
    } cases[] = {
        {"descriptor item: first layout", false, false, first},
        {"array marker: second layout", true, false, second},
        {"item of another class: second layout", false, true, second},
    };
    // Each chunk holds the data of both layouts at once: A under 256 with the level under 0x80,
    // and B under 0x10000 with the level under 0x8000. A wrong choice therefore shows up as a
    // wrong level and member, not just as an empty scene.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto* a = new Thing("A");
        auto* b = new Thing("B");
        QzStateChunk* c = CreateQzStateChunk(QZCID_SCENE);
        c->StartWrite();
        c->WriteIdentifier(256);
        if (k.markerWord) {
            // What follows the marker is never taken for an item, even when
            // it looks like a descriptor.
            c->WriteDword(0xE192BD47u);
            // The item names A with count 3, so if the reader took it for a real one, A would turn
            // up in the scene in place of B.
            QzStateChunk* lookalike = OldDescriptor(a->GetID(), 0x9, 3, true);
            c->WriteSubChunk(lookalike);
            DeleteQzStateChunk(lookalike);
        } else if (k.otherClassItem) {
            QzStateChunk* other = CreateQzStateChunk(QZCID_BEOBJECT);
            other->StartWrite();
            other->WriteDword(1);
            other->CloseChunk();
            WriteItems(c, {other});
        } else {
            WriteItems(c, {OldDescriptor(a->GetID(), 0x9, 3, true)});
        }
        c->WriteIdentifier(0x80);
        c->WriteObjectID(first->GetID());
        c->WriteIdentifier(0x8000);
        c->WriteObjectID(second->GetID());
        c->WriteIdentifier(0x10000);
        WriteItems(c, {OldDescriptor(b->GetID(), 0x3, 2, false)});
        c->CloseChunk();
        QzScene* s = CreateQzScene("S");
        ASSERT_EQ(s->Load(c), QZ_OK);
        EXPECT_EQ(s->GetLevel(), k.expectedLevel);
        ASSERT_EQ(s->GetObjectCount(), 1);
        // The first layout must yield A with flags 0x9 and count 3 from separate words, the second
        // B with flags 0x3 and count 2 from the packed word.
        if (k.expectedLevel == first) {
            EXPECT_EQ(s->GetObjectA(0), a);
            EXPECT_EQ(s->GetObjectFlags(a), 0x9u);
            EXPECT_EQ(s->GetObjectDescriptor(a)->refCount, 3);
        } else {
            EXPECT_EQ(s->GetObjectA(0), b);
            EXPECT_EQ(s->GetObjectFlags(b), 0x3u);
            EXPECT_EQ(s->GetObjectDescriptor(b)->refCount, 2);
        }
        DeleteQzStateChunk(c);
    }
}

TEST_F(LevelChunks, OlderItemsOfMissingObjectsAreDroppedAndCountsAtLeastOne) {
    auto* a = new Thing("A");
    auto* gone = new Thing("Gone");
    // The id is taken while the object still exists, because the pointer is of no use after the
    // next line.
    QZ_ID goneId = gone->GetID();
    QzDestroyObject(gone);
    // B is made after the deletion, and the test relies on it getting another id. If it were given
    // the old one, the middle item would name B.
    auto* b = new Thing("B");
    QzStateChunk* c = CreateQzStateChunk(QZCID_SCENE);
    c->StartWrite();
    c->WriteIdentifier(0x10000);
    // The counts 0 and -4 are both below one and must be raised to 1. The middle item has a valid
    // count but no object behind its id, so it is dropped.
    WriteItems(c, {OldDescriptor(a->GetID(), 0x1, 0, true), OldDescriptor(goneId, 0x1, 1, true),
                   OldDescriptor(b->GetID(), 0x1, -4, true)});
    c->CloseChunk();
    QzScene* s = CreateQzScene("S");
    s->Load(c);
    ASSERT_EQ(s->GetObjectCount(), 2);
    EXPECT_EQ(s->GetObjectA(1), b);
    EXPECT_EQ(s->GetObjectDescriptor(a)->refCount, 1);
    EXPECT_EQ(s->GetObjectDescriptor(b)->refCount, 1);
    int index = -1;
    ASSERT_TRUE(b->IsInScene(s, &index));
    // B was the third item and moves to index 1 once the middle one is dropped.
    EXPECT_EQ(index, 1);
    DeleteQzStateChunk(c);
}

TEST_F(LevelChunks, OlderStateChunkItemsArePrecededByAnObjectId) {
    auto* a = new Thing("A");
    QzStateChunk* c = CreateQzStateChunk(QZCID_SCENE);
    c->StartWrite();
    // No check below looks at this word; it puts another identifier ahead of the items, which the
    // reader has to get past.
    c->WriteIdentifier(0x40);
    c->WriteDword(77);
    c->WriteIdentifier(256);
    c->WriteDword(1);
    // The object id stands between the count and the item, which is why WriteItems cannot be used
    // here. This form is read through ReadState; the two tests above use Load, and their items
    // have no id in front.
    c->WriteObjectID(a->GetID());
    QzStateChunk* item = OldDescriptor(a->GetID(), 0x5, 1, false);
    c->WriteSubChunk(item);
    DeleteQzStateChunk(item);
    c->CloseChunk();
    QzScene* s = CreateQzScene("S");
    s->ReadState(c);
    ASSERT_EQ(s->GetObjectCount(), 1);
    EXPECT_EQ(s->GetObjectFlags(a), 0x5u);
    DeleteQzStateChunk(c);
}

// ---- levels ----

TEST_F(LevelChunks, LevelKeepsItsOwnLevelScene) {
    QzLevel* source = CreateQzLevel("Source");
    auto* a = new Thing("A");
    source->AddObject(a);
    QzScene* s = CreateQzScene("S");
    source->AddScene(s);
    QzStateChunk* c = source->Save(nullptr, 0xFFFFFFFF);
    ASSERT_NE(c, nullptr);
    QzLevel* target = CreateQzLevel("Target");
    // The pointer is kept from before the load, so the checks can tell a level scene that was
    // filled from one that was replaced.
    QzScene* own = target->GetLevelScene();
    ASSERT_EQ(target->Load(c), QZ_OK);
    EXPECT_EQ(target->GetLevelScene(), own);
    EXPECT_NE(target->GetLevelScene(), source->GetLevelScene());
    // The stored level-scene state went into the target's own level scene.
    EXPECT_EQ(own->IsObjectHere(a), 1);
    EXPECT_EQ(target->GetObjectCount(), 1);
    // The level scene is not counted in the scene list: the 1 is the scene added to the source.
    EXPECT_EQ(target->GetSceneCount(), 1);
    EXPECT_EQ(target->GetScene(0), s);
    DeleteQzStateChunk(c);
    EXPECT_EQ(target->Load(nullptr), QZERR_INVALIDPARAMETER);
}

TEST_F(LevelChunks, LevelTakesTheCurrentSceneTheChunkNames) {
    QzLevel* source = CreateQzLevel("Source");
    QzScene* s = CreateQzScene("S");
    source->AddScene(s);
    ASSERT_EQ(source->LaunchScene(s, 1, 1), QZ_OK);
    ASSERT_EQ(source->GetCurrentScene(), s);
    QzStateChunk* c = source->Save(nullptr, 0xFFFFFFFF);
    ASSERT_NE(c, nullptr);
    // The file chunk is a level's, as the file's image of it says.
    EXPECT_EQ(c->GetChunkClassID(), QZCID_LEVEL);
    // Nothing launches a scene in the target, so the current scene found after the load can have
    // come from the chunk alone.
    QzLevel* target = CreateQzLevel("Target");
    ASSERT_EQ(target->Load(c), QZ_OK);
    EXPECT_EQ(target->GetCurrentScene(), s);
    DeleteQzStateChunk(c);
}

TEST_F(LevelChunks, LevelWithoutLevelSceneSkipsTheStoredSceneState) {
    QzLevel* source = CreateQzLevel("Source");
    source->AddObject(new Thing("A"));
    QzStateChunk* c = source->Save(nullptr, 0xFFFFFFFF);
    QzLevel* target = CreateQzLevel("Target");
    // The stored state now has nowhere to go. The load must still succeed, make no new level scene
    // and fill the object list all the same.
    QzDestroyObject(target->GetLevelScene());
    ASSERT_EQ(target->GetLevelScene(), nullptr);
    EXPECT_EQ(target->Load(c), QZ_OK);
    EXPECT_EQ(target->GetLevelScene(), nullptr);
    EXPECT_EQ(target->GetObjectCount(), 1);
    DeleteQzStateChunk(c);
}

TEST_F(LevelChunks, LevelStateHoldsNoLists) {
    QzLevel* level = CreateQzLevel("L");
    level->AddObject(new Thing("A"));
    QzStateChunk* c = level->SaveState(0xFFFFFFFF);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), QZCID_LEVEL);
    c->StartRead();
    // SaveState, unlike Save, writes no lists: seeking this identifier finds nothing and gives 0.
    EXPECT_EQ(c->SeekIdentifier(0x20000000u), 0);
    EXPECT_EQ(level->ReadState(c), QZ_OK);
    // Reading such a state must leave the level's object list as it was, not empty it.
    EXPECT_EQ(level->GetObjectCount(), 1);
    DeleteQzStateChunk(c);
}

}  // namespace

// ---- composition files ----

#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzPlace.h"
#include "zelktest/TestSupport.h"

namespace {

TEST(LevelFiles, LevelTakesItsObjectsPlacesAndScenesIntoTheFile) {
    zelktest::TempDir dir;
    const std::string path = (dir.Path() / "level.qcp").string();
    {
        QzLevel* level = CreateQzLevel("World");
        // Groups stand for the characters: behavioral objects the file
        // reader creates by class.
        QzBeObject* hero = CreateQzGroup("Hero");
        QzBeObject* villain = CreateQzGroup("Villain");
        QzGroup* cast = CreateQzGroup("Cast");
        cast->AddObject(hero);
        cast->AddObject(villain);
        level->AddObject(hero);
        level->AddObject(villain);
        level->AddObject(cast);
        QzPlace* room = CreateQzPlace("Room");
        level->AddPlace(room);
        QzScene* intro = CreateQzScene("Intro");
        level->AddScene(intro);
        intro->AddObjectToScene(hero, 0);
        intro->SetObjectFlags(hero, 0x5);
        QzFile file;
        ASSERT_EQ(file.StartSave(path.c_str(), 0), QZ_OK);
        // The level is the one object handed to the file. Groups, place and scene must be reached
        // through it.
        file.SaveObject(level, 0xFFFFFFFF);
        ASSERT_EQ(file.EndSave(), QZ_OK);
        // All of them are destroyed, the level last, so the lookups by name below can find nothing
        // but what the loader created.
        for (QzObject* o : std::initializer_list<QzObject*>{intro, room, cast, villain, hero, level})
            QzDestroyObject(o);
    }
    QzObjectArray loaded;
    QzFile file;
    ASSERT_EQ(file.Load(path.c_str(), &loaded, 0), QZ_OK);
    auto* level = static_cast<QzLevel*>(QzGetObjectByNameAndClass("World", QZCID_LEVEL));
    // The hero was made as a group, so the lookup needs the group class although the pointer is a
    // QzBeObject.
    auto* hero = static_cast<QzBeObject*>(QzGetObjectByNameAndClass("Hero", QZCID_GROUP));
    auto* cast = static_cast<QzGroup*>(QzGetObjectByNameAndClass("Cast", QZCID_GROUP));
    auto* intro = static_cast<QzScene*>(QzGetObjectByNameAndClass("Intro", QZCID_SCENE));
    ASSERT_TRUE(level && hero && cast && intro);
    // Hero, villain and cast make three; the place and the scene are counted in lists of their
    // own.
    EXPECT_EQ(level->GetObjectCount(), 3);
    EXPECT_EQ(level->GetPlaceCount(), 1);
    ASSERT_EQ(level->GetSceneCount(), 1);
    EXPECT_EQ(level->GetScene(0), intro);
    EXPECT_EQ(intro->GetLevel(), level);
    EXPECT_EQ(intro->GetObjectFlags(hero), 0x5u);
    // The level scene travelled inside the level: its members came back.
    ASSERT_NE(level->GetLevelScene(), nullptr);
    EXPECT_EQ(level->GetLevelScene()->IsObjectHere(hero), 1);
    EXPECT_EQ(level->GetLevelScene()->IsObjectHere(cast), 1);
    ASSERT_EQ(cast->GetObjectCount(), 2);
    // The cast comes back in the order it was filled, and the hero must know of the group from its
    // own side too.
    EXPECT_EQ(cast->GetObjectA(0), hero);
    EXPECT_EQ(hero->IsInGroup(cast), 1);
}

}  // namespace
