// Time-line storage per scene and object, synchros, reset and clear-all,
// and the manager's save and load.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "time_fixtures.h"

using timetest::AsBeObject;
using timetest::Obj;
using timetest::TM;

namespace {

// SaveData hands its chunk to the caller, and chunks are freed by the engine's own function rather
// than by delete. A null result, as from an empty save, never reaches this deleter.
struct ChunkDeleter {
    void operator()(QzStateChunk* c) const { DeleteQzStateChunk(c); }
};
using Chunk = std::unique_ptr<QzStateChunk, ChunkDeleter>;

// A level whose current scene holds one behavioral object.
struct Stage {
    // Members are initialized in the order they are declared, so level must stay before scene,
    // which is read from it.
    QzLevel* level = timetest::MakeStage();
    QzScene* scene = level->GetLevelScene();
    Obj* car = new Obj(QZCID_BEOBJECT, "Car");
    Stage() { car->JoinScene(scene); }
    // The manager is shared by all tests: lines or synchros left here would shift the counts and
    // indexes the next test expects.
    ~Stage() { TM()->PostClearAll(); }
};

}  // namespace

// Lines are indexed per object in the order they were added, and an index outside the range,
// negative included, gives null. The object's entry lives as long as it has a line: removing a
// leaves the entry in place, removing b takes the entry with it.
TEST(TimeStorage, TimeLinesOfOneObjectShareOneEntry) {
    Stage s;
    EXPECT_EQ(TM()->AddTimeLine(nullptr), nullptr);
    TimeLine* a = TM()->AddTimeLine(AsBeObject(s.car));
    TimeLine* b = TM()->AddTimeLine(AsBeObject(s.car));
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 1);
    EXPECT_EQ(TM()->GetTimeLinedObjects(0), AsBeObject(s.car));
    EXPECT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 2);
    struct Case {
        int index;
        TimeLine* expected;
    };
    for (Case c : {Case{0, a}, Case{1, b}, Case{2, nullptr}, Case{-1, nullptr}})
        EXPECT_EQ(TM()->GetTimeLine(AsBeObject(s.car), c.index), c.expected) << c.index;
    EXPECT_EQ(TM()->GetTimeLinedObjects(1), nullptr);
    EXPECT_EQ(TM()->GetTimeLinedObjects(-1), nullptr);

    // A line the manager did not make is in none of its lists, so removing it, like removing null,
    // must leave both lines of the car alone.
    TimeLine stranger;
    TM()->RemoveTimeLine(&stranger);
    TM()->RemoveTimeLine(nullptr);
    EXPECT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 2);
    TM()->RemoveTimeLine(a);
    EXPECT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 1);
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 1);
    TM()->RemoveTimeLine(b);
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 0);
    EXPECT_EQ(TM()->GetTimeLine(AsBeObject(s.car), 0), nullptr);
}

TEST(TimeStorage, EachSceneHasItsOwnTimeLines) {
    Stage s;
    QzScene* other = CreateQzScene("Other");
    TM()->AddTimeLine(AsBeObject(s.car));
    timetest::SetCurrentScene(other);
    // The object is the same but the current scene is not: every count here answers for the
    // current scene only.
    EXPECT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 0);
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 0);
    timetest::SetCurrentScene(nullptr);  // no scene: the lines of scene id 0
    TM()->AddTimeLine(AsBeObject(s.car));
    timetest::SetCurrentScene(s.scene);
    EXPECT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 1);
    // The three lists are the one of s.scene, the one of scene id 0, and an empty one for "Other".
    // No line was added there; asking for its counts was enough to create the list.
    EXPECT_EQ(TM()->GetTimeLineSceneCount(), 3);
}

// A query makes the current scene's list when there is none, so the scene count goes from 0 to 1
// without a line being added. The save removes the empty list, and with nothing left to write it
// returns null instead of an empty chunk.
TEST(TimeStorage, AskingAnEmptySceneLeavesAListThatTheNextSaveRemoves) {
    Stage s;
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 0);
    EXPECT_EQ(TM()->GetTimeLineSceneCount(), 1);
    EXPECT_EQ(TM()->SaveData(nullptr, 0), nullptr);
    EXPECT_EQ(TM()->GetTimeLineSceneCount(), 0);
}

// Asking for a name creates the synchro the first time and returns the same one afterwards. Names
// are compared with case, so "Meet" and "meet" are two synchros, at index 0 and 1 in the order
// they were asked for.
TEST(TimeStorage, SynchrosByNameIndexAndCount) {
    Stage s;
    TimeSynchro* a = TM()->GetTimeSynchroByName("Meet");
    TimeSynchro* b = TM()->GetTimeSynchroByName("meet");
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(TM()->GetTimeSynchroByName("Meet"), a);
    EXPECT_EQ(TM()->GetTimeSynchroByName(nullptr), nullptr);
    EXPECT_EQ(TM()->GetTimeSynchroCount(), 2);
    EXPECT_STREQ(a->GetName(), "Meet");
    EXPECT_EQ(a->GetParticipantCount(), 0);
    EXPECT_EQ(TM()->GetTimeSynchro(1), b);
    EXPECT_EQ(TM()->GetTimeSynchro(2), nullptr);
    EXPECT_EQ(TM()->GetTimeSynchro(-1), nullptr);
    EXPECT_EQ(TM()->GetTimeSynchroIndex(b), 1);
    // Built directly and not through the manager, so it has no index there.
    TimeSynchro loose("x");
    EXPECT_EQ(TM()->GetTimeSynchroIndex(&loose), -1);
}

TEST(TimeStorage, ClearAllDropsEverything) {
    Stage s;
    TimeLine* line = TM()->AddTimeLine(AsBeObject(s.car));
    line->InsertSynchroEvent(TM()->GetTimeSynchroByName("Meet"), 100.0f);
    TM()->PostClearAll();
    EXPECT_EQ(TM()->GetTimeSynchroCount(), 0);
    // Must be asked before the object count on the next line: that query creates an empty list for
    // the current scene, which would make this count 1.
    EXPECT_EQ(TM()->GetTimeLineSceneCount(), 0);
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 0);
}

// The bike never joined the scene, yet it gets an entry in the current scene's list. Playing a
// frame does not check membership; it removes the entry because the object itself is gone, and
// leaves the car's at index 0.
TEST(TimeStorage, FramesDropTheTimeLinesOfDestroyedObjects) {
    Stage s;
    Obj* bike = new Obj(QZCID_BEOBJECT, "Bike");
    TM()->AddTimeLine(AsBeObject(s.car));
    TM()->AddTimeLine(AsBeObject(bike));
    QzDestroyObject(bike);
    timetest::Clock clock;
    TM()->OnQzPlay();
    clock.Advance(10.0);
    TM()->PreProcess();
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 1);
    EXPECT_EQ(TM()->GetTimeLinedObjects(0), AsBeObject(s.car));
}

// Before the reset there are two scene lists, and the one of s.scene has two objects. The reset
// drops the list of the destroyed scene and the entry of the stranger, which never joined s.scene.
// The car's line survives as the same object, rewound to time 0 and its first event.
TEST(TimeStorage, ResetKeepsSceneMembersOnly) {
    Stage s;
    QzScene* gone = CreateQzScene("Gone");
    Obj stranger(QZCID_BEOBJECT, "Stranger");
    TimeLine* line = TM()->AddTimeLine(AsBeObject(s.car));
    line->InsertScriptEvent(s.car->GetID(), 10.0f);
    TM()->AddTimeLine(AsBeObject(&stranger));
    timetest::SetCurrentScene(gone);
    TM()->AddTimeLine(AsBeObject(s.car));
    timetest::SetCurrentScene(s.scene);
    QzDestroyObject(gone);

    timetest::Clock clock;
    TM()->OnQzPlay();
    // Moves the line off 0, so that the checks after the reset can tell a rewound line from one
    // that never played.
    clock.Advance(50.0);
    TM()->PreProcess();
    EXPECT_GT(line->GetAbsoluteCurrentTime(), 0.0f);
    TM()->OnQzReset();
    EXPECT_EQ(TM()->GetTimeLineSceneCount(), 1);
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 1);
    EXPECT_EQ(TM()->GetTimeLine(AsBeObject(s.car), 0), line);
    EXPECT_EQ(line->GetAbsoluteCurrentTime(), 0.0f);
    EXPECT_EQ(line->GetCurrentEvent(), line->Begin());
}

TEST(TimeStorage, ResetEmptiesTheSynchroMeetings) {
    Stage s;
    TimeSynchro* meet = TM()->GetTimeSynchroByName("Meet");
    TimeLine* a = TM()->AddTimeLine(AsBeObject(s.car));
    TimeLine* b = TM()->AddTimeLine(AsBeObject(s.car));
    a->InsertSynchroEvent(meet, 0.0f);
    b->InsertSynchroEvent(meet, 0.0f);
    // Arrives by hand, with no frame played, so exactly one of the two participants is waiting
    // when the reset comes. The reset forgets who has arrived but not who takes part: 1 becomes 0,
    // while the participant count stays 2.
    meet->Arrive(a);
    EXPECT_EQ(meet->GetArrivedCount(), 1);
    TM()->OnQzReset();
    EXPECT_EQ(meet->GetArrivedCount(), 0);
    EXPECT_EQ(meet->GetParticipantCount(), 2);
}

// Fixes the layout of the saved data. Values are read back by position, without names or sizes, so
// the reads below must follow the written order exactly; an added or moved field shifts everything
// after it.
TEST(TimeStorage, SaveWritesSynchrosThenScenes) {
    Stage s;
    TimeSynchro* meet = TM()->GetTimeSynchroByName("Meet");
    TM()->GetTimeSynchroByName("Unused");
    TimeLine* line = TM()->AddTimeLine(AsBeObject(s.car));
    line->SetName("Drive");
    // The fraction is there to show how times are saved: 1500.7 is cut to 1500, where rounding
    // would give 1501.
    line->InsertScriptEvent(s.car->GetID(), 1500.7f);
    line->InsertSynchroEvent(meet, 2000.0f);
    meet->SetParticipantCount(3);  // saved as it stands, not counted again

    Chunk chunk(TM()->SaveData(nullptr, 0));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->GetChunkClassID(), 1);
    EXPECT_EQ(TM()->GetTimeSynchroCount(), 1);  // "Unused" had no time line
    chunk->StartRead();
    // The synchro section: a count, then a name and a participant count for each synchro.
    ASSERT_TRUE(chunk->SeekIdentifier(64));
    EXPECT_EQ(chunk->ReadInt(), 1);
    char* name = nullptr;
    // ReadString allocates the text and the caller owns it, so it is freed with delete[] before
    // name is used again.
    chunk->ReadString(&name);
    EXPECT_STREQ(name, "Meet");
    delete[] name;
    EXPECT_EQ(chunk->ReadInt(), 3);
    ASSERT_TRUE(chunk->SeekIdentifier(1));
    EXPECT_EQ(chunk->ReadInt(), 1);  // scenes
    EXPECT_EQ(chunk->ReadObjectID(), s.scene->GetID());
    EXPECT_EQ(chunk->ReadInt(), 1);  // objects
    EXPECT_EQ(chunk->ReadObjectID(), s.car->GetID());
    EXPECT_EQ(chunk->ReadInt(), 1);  // time lines
    chunk->ReadString(&name);
    EXPECT_STREQ(name, "Drive");
    delete[] name;
    EXPECT_EQ(chunk->ReadInt(), 2);  // events
    // Each event is its type, then what that type needs (a script id here, a synchro index below),
    // then its time. A reader that does not know a type cannot tell where the next event begins.
    EXPECT_EQ(chunk->ReadInt(), QZTIMEEVENT_SCRIPT);
    EXPECT_EQ(chunk->ReadObjectID(), s.car->GetID());
    EXPECT_EQ(chunk->ReadInt(), 1500);  // whole milliseconds
    EXPECT_EQ(chunk->ReadInt(), QZTIMEEVENT_SYNCHRO);
    EXPECT_EQ(chunk->ReadInt(), 0);  // synchro index
    EXPECT_EQ(chunk->ReadInt(), 2000);
}

// Saving also tidies the live lists. The stranger is not in the scene and loses its entry, while
// the level is kept without having joined. The remaining entries close up in order: the level
// moves from index 1 to 0 and the car from 2 to 1.
TEST(TimeStorage, SaveDropsObjectsOutsideTheirSceneButKeepsLevels) {
    Stage s;
    Obj stranger(QZCID_BEOBJECT, "Stranger");
    TM()->AddTimeLine(AsBeObject(&stranger));
    TM()->AddTimeLine(AsBeObject(s.level));
    TM()->AddTimeLine(AsBeObject(s.car));
    Chunk chunk(TM()->SaveData(nullptr, 0));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(TM()->GetTimeLinedObjectsCount(), 2);
    EXPECT_EQ(TM()->GetTimeLinedObjects(0), AsBeObject(s.level));
    EXPECT_EQ(TM()->GetTimeLinedObjects(1), AsBeObject(s.car));
}

TEST(TimeStorage, SaveAndLoadRoundTrip) {
    Stage s;
    QzBehavior* walk = CreateQzBehavior("Walk");
    QzParameterOut* loop = CreateQzParameterOut("Again", "Boolean");
    TimeSynchro* meet = TM()->GetTimeSynchroByName("Meet");
    TimeLine* a = TM()->AddTimeLine(AsBeObject(s.car));
    a->SetName("A");
    // All times are whole milliseconds, because a fraction would be lost in the save and the exact
    // comparisons below would fail.
    a->InsertScriptEvent(walk->GetID(), 500.0f);
    TimeEventStartLoop* start = a->InsertStartLoopEvent(1000.0f);
    a->InsertBlockingScriptEvent(walk->GetID(), 1200.0f);
    a->InsertDeActivateScriptEvent(walk->GetID(), 1700.0f);
    ASSERT_EQ(a->InsertEndLoopEvent(loop->GetID(), start, 2500.0f), QZ_OK);
    a->InsertSynchroEvent(meet, 3000.0f);
    a->InsertScriptEvent(walk->GetID(), 3300.0f);
    TimeLine* b = TM()->AddTimeLine(AsBeObject(s.car));
    b->InsertSynchroEvent(meet, 800.0f);

    struct Saved {
        int type;
        float relative, line;
    };
    std::vector<Saved> before;
    // Copies the values out now, since PostClearAll drops the line and its events before the
    // comparison. Both times are kept: the relative one counts from the previous anchor, so the
    // deactivation at 1700 is 500 after the blocking script at 1200.
    for (int i = 0; i < a->GetEventCount(); ++i)
        before.push_back({a->GetEvent(i)->GetType(), a->GetEvent(i)->GetRelativeTime(), a->GetEvent(i)->GetLineTime()});

    Chunk chunk(TM()->SaveData(nullptr, 0));
    ASSERT_TRUE(chunk);
    TM()->PostClearAll();
    ASSERT_EQ(TM()->LoadData(chunk.get(), nullptr, 0), QZ_OK);

    ASSERT_EQ(TM()->GetTimeSynchroCount(), 1);
    TimeSynchro* loaded = TM()->GetTimeSynchro(0);
    EXPECT_STREQ(loaded->GetName(), "Meet");
    // Two separate numbers: the participant count comes from the saved data, the registered count
    // from the loaded events binding themselves. If binding also raised the first, it would read
    // 4.
    EXPECT_EQ(loaded->GetParticipantCount(), 2);  // as saved, not counted twice
    EXPECT_EQ(loaded->GetRegisteredCount(), 2);
    ASSERT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 2);
    TimeLine* la = TM()->GetTimeLine(AsBeObject(s.car), 0);
    EXPECT_STREQ(la->GetName(), "A");
    ASSERT_EQ(la->GetEventCount(), static_cast<int>(before.size()));
    for (int i = 0; i < la->GetEventCount(); ++i) {
        TimeEvent* e = la->GetEvent(i);
        EXPECT_EQ(e->GetType(), before[i].type) << i;
        EXPECT_EQ(e->GetRelativeTime(), before[i].relative) << i;
        EXPECT_EQ(e->GetLineTime(), before[i].line) << i;
    }
    auto* end = static_cast<EndLoopTimeEvent*>(la->GetEvent(4));
    ASSERT_EQ(end->GetType(), QZTIMEEVENT_ENDLOOP);
    // The link must be restored in both directions, and to the newly loaded events: the start loop
    // is event 1 and its end is event 4.
    EXPECT_EQ(end->GetStartLoop(), la->GetEvent(1));
    EXPECT_EQ(end->GetStartLoop()->GetEndLoop(), end);
    EXPECT_EQ(end->GetParameter(), loop->GetID());
    EXPECT_EQ(static_cast<ScriptTimeEventBase*>(la->GetEvent(0))->GetScript(), walk->GetID());
    EXPECT_EQ(static_cast<TimeEventSynchro*>(la->GetEvent(5))->GetSynchro(), loaded);
    EXPECT_EQ(la->GetCurrentEvent(), la->Begin());
}

TEST(TimeStorage, SaveAndLoadKeepEachSceneAndObjectApart) {
    Stage s;
    Obj* bike = new Obj(QZCID_BEOBJECT, "Bike");
    // An object must belong to a scene for its lines there to be saved, so the car joins both
    // scenes and the bike only the first.
    bike->JoinScene(s.scene);
    QzScene* other = CreateQzScene("Other");
    s.car->JoinScene(other);
    TM()->AddTimeLine(AsBeObject(s.car))->SetName("Car 1");
    TM()->AddTimeLine(AsBeObject(s.car))->SetName("Car 2");
    TM()->AddTimeLine(AsBeObject(bike))->SetName("Bike 1");
    timetest::SetCurrentScene(other);
    TM()->AddTimeLine(AsBeObject(s.car))->SetName("Car elsewhere");
    Chunk chunk(TM()->SaveData(nullptr, 0));
    ASSERT_TRUE(chunk);
    TM()->PostClearAll();
    ASSERT_EQ(TM()->LoadData(chunk.get(), nullptr, 0), QZ_OK);

    struct Case {
        QzScene* scene;
        QzObject* object;
        std::vector<std::string> names;
    };
    const Case cases[] = {{s.scene, s.car, {"Car 1", "Car 2"}},
                          {s.scene, bike, {"Bike 1"}},
                          {other, s.car, {"Car elsewhere"}},
                          {other, bike, {}}};
    for (const Case& c : cases) {
        // Line counts and lookups answer for the current scene, so each row has to switch to its
        // own scene first.
        timetest::SetCurrentScene(c.scene);
        QzBeObject* o = AsBeObject(c.object);
        ASSERT_EQ(TM()->GetTimeLineCount(o), static_cast<int>(c.names.size())) << c.object->GetName();
        for (int i = 0; i < static_cast<int>(c.names.size()); ++i)
            EXPECT_STREQ(TM()->GetTimeLine(o, i)->GetName(), c.names[i].c_str()) << c.object->GetName();
    }
    EXPECT_EQ(TM()->GetTimeLineSceneCount(), 2);

    // Lines of an object gone since the save belong to no object.
    chunk.reset(TM()->SaveData(nullptr, 0));
    TM()->PostClearAll();
    QzDestroyObject(bike);
    timetest::SetCurrentScene(s.scene);
    ASSERT_EQ(TM()->LoadData(chunk.get(), nullptr, 0), QZ_OK);
    // The bike's lines still come back as an entry, but one without an object. A null from
    // GetTimeLinedObjects can therefore mean such an entry as well as an index out of range; only
    // the count tells them apart.
    ASSERT_EQ(TM()->GetTimeLinedObjectsCount(), 2);
    EXPECT_EQ(TM()->GetTimeLinedObjects(0), AsBeObject(s.car));
    EXPECT_EQ(TM()->GetTimeLinedObjects(1), nullptr);
}

// The start loop is saved as an index in the line, and here that index is 0. It must be taken as a
// real link and not as "no start loop".
TEST(TimeStorage, ALoopFromTheFirstEventComesBackLinked) {
    Stage s;
    QzParameterOut* again = CreateQzParameterOut("Again", "Boolean");
    TimeLine* line = TM()->AddTimeLine(AsBeObject(s.car));
    TimeEventStartLoop* start = line->InsertStartLoopEvent(0.0f);
    ASSERT_EQ(line->InsertEndLoopEvent(again->GetID(), start, 1000.0f), QZ_OK);
    Chunk chunk(TM()->SaveData(nullptr, 0));
    ASSERT_TRUE(chunk);
    TM()->PostClearAll();
    ASSERT_EQ(TM()->LoadData(chunk.get(), nullptr, 0), QZ_OK);
    ASSERT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 1);
    TimeLine* back = TM()->GetTimeLine(AsBeObject(s.car), 0);
    ASSERT_EQ(back->GetEventCount(), 2);
    auto* end = static_cast<EndLoopTimeEvent*>(back->GetEvent(1));
    ASSERT_EQ(end->GetType(), QZTIMEEVENT_ENDLOOP);
    EXPECT_EQ(end->GetStartLoop(), back->GetEvent(0));
}

// The saved scene id no longer leads to a scene, so its lines go to the scene of the current level
// instead of being lost.
TEST(TimeStorage, LoadAppendsToTheLevelSceneWhenTheSavedSceneIsGone) {
    Stage s;
    QzScene* old = CreateQzScene("Old");
    s.car->JoinScene(old);
    timetest::SetCurrentScene(old);
    TM()->AddTimeLine(AsBeObject(s.car))->InsertScriptEvent(s.car->GetID(), 5.0f);
    Chunk chunk(TM()->SaveData(nullptr, 0));
    ASSERT_TRUE(chunk);
    TM()->PostClearAll();
    QzDestroyObject(old);
    timetest::SetCurrentScene(s.scene);  // also the level scene
    ASSERT_EQ(TM()->LoadData(chunk.get(), nullptr, 0), QZ_OK);
    EXPECT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 1);

    // Without a current level the section is not read.
    TM()->PostClearAll();
    QzSetCurrentLevel(nullptr);
    // Skipping the section is not an error: the load still returns QZ_OK and creates no scene
    // list.
    ASSERT_EQ(TM()->LoadData(chunk.get(), nullptr, 0), QZ_OK);
    EXPECT_EQ(TM()->GetTimeLineSceneCount(), 0);
}

TEST(TimeStorage, LoadRefusesNullAndSurvivesDamagedChunks) {
    Stage s;
    EXPECT_EQ(TM()->LoadData(nullptr, nullptr, 0), QZERR_INVALIDPARAMETER);

    // Counts far beyond the data: reading stops where the data ends.
    Chunk huge(CreateQzStateChunk(1));
    huge->StartWrite();
    huge->WriteIdentifier(64);
    // The largest positive 32-bit count, with no synchro behind it. A loader must check for the
    // end of the data on each step and not trust the count for a loop or an allocation.
    huge->WriteDword(0x7FFFFFFF);
    huge->WriteIdentifier(1);
    huge->WriteDword(0x7FFFFFFF);
    huge->WriteObject(s.scene);
    huge->WriteDword(0x7FFFFFFF);
    huge->WriteObject(s.car);
    huge->WriteDword(0x7FFFFFFF);
    huge->WriteString("L");
    huge->WriteDword(0x7FFFFFFF);
    huge->CloseChunk();
    EXPECT_EQ(TM()->LoadData(huge.get(), nullptr, 0), QZ_OK);
    // Upper limits and not exact counts: the test only asks that the load ends and that little is
    // made from the leftover data.
    EXPECT_LE(TM()->GetTimeSynchroCount(), 4);
    EXPECT_LE(TM()->GetTimeLineCount(AsBeObject(s.car)), 1);
    // Needed before the second chunk: a line left from the first would break the count of 1 below,
    // and a leftover synchro could take index 0 from "Meet".
    TM()->PostClearAll();

    // An unknown event type ends the section; a loop end pointing at no
    // start loop stays unlinked; a synchro index out of range binds nothing.
    Chunk odd(CreateQzStateChunk(1));
    odd->StartWrite();
    odd->WriteIdentifier(1);
    odd->WriteDword(1);
    odd->WriteObject(s.scene);
    odd->WriteDword(1);
    odd->WriteObject(s.car);
    odd->WriteDword(2);
    odd->WriteString("First");
    // Five events are announced but the fifth has the unknown type, so four are loaded. Reading
    // stops there, and the line "Second" is not created although two lines were announced.
    odd->WriteDword(5);
    odd->WriteDword(QZTIMEEVENT_ENDLOOP);
    // The index of the start loop. The line has no event 7, so the loop end is loaded without a
    // link.
    odd->WriteDword(7);
    odd->WriteObject(s.car);
    odd->WriteDword(10);
    odd->WriteDword(QZTIMEEVENT_SYNCHRO);
    odd->WriteDword(3);
    odd->WriteDword(20);
    odd->WriteDword(QZTIMEEVENT_SYNCHRO);  // twice on the one synchro
    odd->WriteDword(0);
    odd->WriteDword(0);
    odd->WriteDword(QZTIMEEVENT_SYNCHRO);
    odd->WriteDword(0);
    odd->WriteDword(0);
    odd->WriteDword(9);  // no such event type
    odd->WriteDword(30);
    odd->WriteString("Second");
    odd->WriteDword(0);
    odd->CloseChunk();
    // The chunk has no synchro section, so index 0 in its events refers to this one, made by hand.
    // Its participant count is set as a save would have it, and loading must leave it at 1.
    TimeSynchro* meet = TM()->GetTimeSynchroByName("Meet");
    meet->SetParticipantCount(1);
    EXPECT_EQ(TM()->LoadData(odd.get(), nullptr, 0), QZ_OK);
    ASSERT_EQ(TM()->GetTimeLineCount(AsBeObject(s.car)), 1);
    TimeLine* line = TM()->GetTimeLine(AsBeObject(s.car), 0);
    ASSERT_EQ(line->GetEventCount(), 4);
    EXPECT_EQ(static_cast<TimeEventSynchro*>(line->GetEvent(2))->GetSynchro(), meet);
    // A line can be bound to a synchro only once: event 2 took "Meet" first, so event 3 stays in
    // the line but unbound, and the registered count is 1 and not 2.
    EXPECT_EQ(static_cast<TimeEventSynchro*>(line->GetEvent(3))->GetSynchro(), nullptr);
    EXPECT_EQ(meet->GetParticipantCount(), 1);
    EXPECT_EQ(meet->GetRegisteredCount(), 1);
    // Removing the bound one leaves no event pointing at the synchro.
    line->RemoveEvent(line->GetEvent(2), 1);
    EXPECT_EQ(meet->GetRegisteredCount(), 0);
    EXPECT_EQ(static_cast<EndLoopTimeEvent*>(line->GetEvent(0))->GetStartLoop(), nullptr);
    EXPECT_EQ(static_cast<TimeEventSynchro*>(line->GetEvent(1))->GetSynchro(), nullptr);
    EXPECT_EQ(line->GetEvent(1)->GetLineTime(), 30.0f);  // 20 after the anchor at 10
}
