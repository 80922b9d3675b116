// State, critical-section, synchro and interface objects: their rules and
// their round trip through a composition file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSynchro.h"

using namespace filetest;

namespace {

// The host's answers to the name clashes the reader meets, recorded.
int g_clashQuestions = 0;

// Chooses the load mode by the entry's name alone; the class and the user argument are ignored.
// Every call adds to g_clashQuestions, which nothing here sets back, so the tests compare running
// totals. The result 2 goes with a name written to newName, 3 with an object stored in *existing,
// and 0 leaves both untouched.
QZ_LOADMODE AnswerClash(QZ_CLASSID, char* name, char* newName, QzObject** existing, void*) {
    ++g_clashQuestions;
    std::string n = name;
    if (n == "rename me") {
        // The bound is the old length plus three digits and the terminator: "rename me" has 9
        // characters, so "rename me001" takes 12 and fits in 13 with its null. A wider number
        // format would need a larger bound.
        std::snprintf(newName, n.size() + 4, "%s%03d", name, 1);
        return 2;
    }
    // The lookup names no class and starts from null, so it yields an object already in the engine
    // under that name, which is then handed back to stand for the entry.
    if (n == "use me") {
        *existing = QzGetObjectByName(name, nullptr);
        return 3;
    }
    // Other names, such as "plain", are still counted as questions, so a load of the three entries
    // "rename me", "use me" and "plain" adds 3.
    return 0;
}

// Entering gives 1 only when the section is free and the object is not null; leaving gives 1 only
// to the present owner. The order of the calls matters, as each result depends on the owner left
// by the call before.
TEST(SynchroObjects, CriticalSectionHasOneOwner) {
    auto* cs = CreateQzCriticalSectionObject(const_cast<char*>("cs"));
    QzObject* a = CreateQzObject("A");
    QzObject* b = CreateQzObject("B");
    EXPECT_EQ(cs->EnterCriticalSection(nullptr), 0);
    EXPECT_EQ(cs->EnterCriticalSection(a), 1);
    EXPECT_EQ(cs->EnterCriticalSection(a), 0) << "held, also by its owner";
    EXPECT_EQ(cs->EnterCriticalSection(b), 0);
    // A refused leave must not release the section: the uses checked just below still show A, not
    // B, as the holder.
    EXPECT_EQ(cs->LeaveCriticalSection(b), 0);
    EXPECT_EQ(cs->LeaveCriticalSection(nullptr), 0);
    EXPECT_EQ(QzIsObjectUsed(cs, a), 1);
    EXPECT_EQ(QzIsObjectUsed(cs, b), 0);
    EXPECT_EQ(cs->LeaveCriticalSection(a), 1);
    // B gets in only because A has just left; B is then the owner whose destruction is checked
    // next.
    EXPECT_EQ(cs->EnterCriticalSection(b), 1);
    QzDestroyObject(b);
    EXPECT_EQ(cs->GetOwner(), 0u) << "deleting the holder frees the section";
    // Taking 1 off removes the name "A" and adding 2 puts "cs" in its place, so the 4 left over is
    // what a section counts beyond a plain object.
    EXPECT_EQ(QzGetObjectSize(cs), QzGetObjectSize(a) - 1 + 4 + 2);  // "cs" vs "A"
}

// Follows one meeting of two from the first arrival to its reset. An object is told 0 until enough
// have arrived; those who arrived are then let through one by one, and newcomers are kept out
// until the last of them has passed.
TEST(SynchroObjects, RendezVousOfTwo) {
    auto* rv = CreateQzSynchroObject(const_cast<char*>("rv"));
    QzObject* a = CreateQzObject("A");
    QzObject* b = CreateQzObject("B");
    QzObject* c = CreateQzObject("C");
    rv->SetRendezVousNumberOfWaiters(2);
    EXPECT_EQ(rv->CanIPassRendezVous(nullptr), 0);
    EXPECT_EQ(rv->CanIPassRendezVous(a), 0);
    // Asking again does not count as a second arrival. If it did, A alone would make up the two
    // and pass here.
    EXPECT_EQ(rv->CanIPassRendezVous(a), 0);
    // B is the second arrival, so the meeting is complete and B passes at once. A has not been
    // told yet and must ask again.
    EXPECT_EQ(rv->CanIPassRendezVous(b), 1);
    EXPECT_EQ(rv->CanIPassRendezVous(c), 0) << "C waits until A and B have passed";
    // C's refused request leaves no trace: the arrivals are still A at index 0 and B at index 1,
    // and index 2 gives null.
    EXPECT_EQ(rv->GetRendezVousNumberOfArrivedObjects(), 2);
    EXPECT_EQ(rv->GetRendezVousArrivedObject(1), b);
    EXPECT_EQ(rv->GetRendezVousArrivedObject(2), nullptr);
    // A is the second of two to pass, which empties both the arrived and the passed list.
    EXPECT_EQ(rv->CanIPassRendezVous(a), 1);
    EXPECT_EQ(rv->GetRendezVousNumberOfArrivedObjects(), 0) << "the meeting resets";
    EXPECT_EQ(rv->GetRendezVousNumberOfPassedObjects(), 0);
    // After the reset A is a first arrival again and has to wait, while the number of waiters set
    // at the start is kept.
    EXPECT_EQ(rv->CanIPassRendezVous(a), 0);
    EXPECT_EQ(rv->GetRendezVousNumberOfWaiters(), 2);
}

// Covers the counts zero and one, and the two ways an unfinished meeting loses its arrivals: the
// object is destroyed, or the engine is reset.
TEST(SynchroObjects, RendezVousEdgeCounts) {
    auto* rv = CreateQzSynchroObject(nullptr);
    QzObject* a = CreateQzObject("A");
    QzObject* b = CreateQzObject("B");
    EXPECT_EQ(rv->CanIPassRendezVous(a), 0) << "zero waiters: nobody passes";
    rv->SetRendezVousNumberOfWaiters(1);
    // With one waiter the arrival completes the meeting and its passing ends it, so the same
    // object can pass again on the next call.
    EXPECT_EQ(rv->CanIPassRendezVous(a), 1);
    EXPECT_EQ(rv->CanIPassRendezVous(a), 1);
    rv->SetRendezVousNumberOfWaiters(2);
    EXPECT_EQ(rv->CanIPassRendezVous(a), 0);
    EXPECT_EQ(QzIsObjectUsed(rv, a), 1);
    QzDestroyObject(a);
    EXPECT_EQ(rv->GetRendezVousNumberOfArrivedObjects(), 0) << "a deleted object leaves the meeting";
    // Had the destroyed A still counted, B would have been the second of two and passed.
    EXPECT_EQ(rv->CanIPassRendezVous(b), 0) << "another object must arrive";
    // B is waiting in the meeting at this point, so the zero checked after the reset means the
    // reset dropped B. The number of waiters is a setting and stays at 2.
    QzSetCurrentLevel(CreateQzLevel("level"));
    QzReset();
    EXPECT_EQ(rv->GetRendezVousNumberOfArrivedObjects(), 0);
    EXPECT_EQ(rv->GetRendezVousNumberOfWaiters(), 2);
}

// Compares sizes with a plain object whose name is equally long, so that the names cancel out and
// the difference belongs to the meeting.
TEST(SynchroObjects, SizeCountsBothListsOfTheMeeting) {
    auto* rv = CreateQzSynchroObject(const_cast<char*>("rv"));
    QzObject* a = CreateQzObject("AB");  // a name as long as the meeting's
    QzObject* b = CreateQzObject("B");
    // Three waiters for two arrivals keep the meeting open. With two, B would complete it and
    // pass, and the lists measured below would differ.
    rv->SetRendezVousNumberOfWaiters(3);
    EXPECT_EQ(QzGetObjectSize(rv), QzGetObjectSize(a) + 44);
    rv->CanIPassRendezVous(a);
    rv->CanIPassRendezVous(b);
    // Two arrivals add 2 * 12 = 24 bytes to the 44 of an empty meeting, 68 in all beyond the plain
    // object.
    EXPECT_EQ(QzGetObjectSize(rv), QzGetObjectSize(a) + 44 + 2 * 12);
}

// The three classes save their state under the class id of QZCID_BEOBJECT and not under their own,
// so this id cannot tell which of them wrote a chunk.
TEST(SynchroObjects, StatesAreBehavioralObjectChunks) {
    QzObject* objects[] = {CreateQzStateObject(const_cast<char*>("s")),
                           CreateQzCriticalSectionObject(const_cast<char*>("cs")),
                           CreateQzSynchroObject(const_cast<char*>("rv"))};
    for (QzObject* o : objects) {
        QzStateChunk* state = o->SaveState(0);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetChunkClassID(), QZCID_BEOBJECT) << o->GetName();
        // The chunk returned by SaveState belongs to the caller, who has to delete it.
        DeleteQzStateChunk(state);
    }
}

// Both objects are given something to lose before the reset: the state is active and also holds
// the section.
TEST(SynchroObjects, EngineResetLeavesStatesAndFreesSections) {
    auto* s = CreateQzStateObject(const_cast<char*>("s"));
    auto* cs = CreateQzCriticalSectionObject(const_cast<char*>("cs"));
    s->EnterState();
    cs->EnterCriticalSection(s);
    QzSetCurrentLevel(CreateQzLevel("level"));
    QzReset();
    EXPECT_EQ(s->IsStateActive(), 0);
    EXPECT_EQ(cs->GetOwner(), 0u);
}

// Three ways to copy are tried: QzCreateCopy, which makes a new object of the same class;
// CreateCopy with targets it must refuse; and Copy with a context whose target is still null.
TEST(SynchroObjects, CopiesCreateTheirTargetButRefuseTheirOwnClass) {
    auto* s = CreateQzStateObject(const_cast<char*>("s"));
    s->EnterState();
    QzObject* copy = QzCreateCopy(const_cast<char*>("copy"), s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), QZCID_STATEOBJECT);
    EXPECT_STREQ(copy->GetName(), "copy");
    EXPECT_EQ(static_cast<QzStateObject*>(copy)->IsStateActive(), 0) << "the state is not copied";
    // This target already points at a state object, the class of the source, and that is refused.
    // A null pointer to the target is refused with the same error.
    QzObject* target = CreateQzStateObject(nullptr);
    EXPECT_EQ(s->CreateCopy(const_cast<char*>("x"), &target), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(s->CreateCopy(const_cast<char*>("x"), nullptr), QZERR_INVALIDPARAMETER);
    // Here the context points at a null object pointer, so Copy creates the object and stores it
    // in `into`. QZCOPY_NAME makes it take the source's name "s", as no other name is given.
    QzObject* into = nullptr;
    QzCopyContext context;
    context.target = &into;
    context.copyFlags = QZCOPY_NAME;
    ASSERT_EQ(s->Copy(&context), QZ_OK);
    ASSERT_NE(into, nullptr);
    EXPECT_STREQ(into->GetName(), "s");
}

// Chunks added to the manager are reached by index from 0, in the order added, and are held by it:
// the test deletes the records it saves or builds, but not the chunks it adds.
TEST(InterfaceObjects, ChunksByIndexAndOwnership) {
    QzInterfaceObjectManager* iom = CreateQzInterfaceObjectManager();
    EXPECT_EQ(iom->GetClassID(), QZCID_INTERFACEOBJECTMANAGER);
    EXPECT_EQ(iom->GetChunkCount(), 0);
    iom->AddStateChunk(CreateQzStateChunk(1));
    iom->AddStateChunk(CreateQzStateChunk(2));
    // With two chunks the valid indices are 0 and 1; one step outside at either end gives null.
    EXPECT_EQ(iom->GetChunk(-1), nullptr);
    EXPECT_EQ(iom->GetChunk(2), nullptr);
    EXPECT_EQ(iom->GetChunk(1)->GetChunkClassID(), 2);
    // A manager can be saved without a file. The record returned belongs to the caller and can be
    // loaded straight back into the same manager.
    QzStateChunk* saved = iom->Save(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetChunkClassID(), QZCID_INTERFACEOBJECTMANAGER);
    EXPECT_EQ(saved->GetCursor(), nullptr);
    // Loading again replaces the chunks held.
    ASSERT_EQ(iom->Load(saved), QZ_OK);
    // The count stays at 2. If the load added to the chunks held, it would be 4.
    EXPECT_EQ(iom->GetChunkCount(), 2);
    EXPECT_EQ(iom->GetGuid(), QzGUID(0, 0));
    EXPECT_EQ(iom->Load(nullptr), QZERR_INVALIDPARAMETER);
    // Loading leaves the record with the caller, so it is deleted here even though the manager has
    // read it.
    DeleteQzStateChunk(saved);

    // A record with no chunks and no GUID leaves none of either: the chunks
    // held before are gone and chunks added after are held alone.
    iom->SetGuid(QzGUID(5, 6));
    // Written by hand because it must carry a chunk count of 0 and no GUID part at all. The GUID
    // of 5 and 6 set just before must be cleared by the load, not left standing.
    QzStateChunk* bare = CreateQzStateChunk(QZCID_INTERFACEOBJECTMANAGER);
    bare->StartWrite();
    bare->WriteIdentifier(QZ_IOM_CHUNKS);
    bare->WriteInt(0);
    bare->CloseChunk();
    ASSERT_EQ(iom->Load(bare), QZ_OK);
    EXPECT_EQ(iom->GetChunkCount(), 0);
    EXPECT_EQ(iom->GetChunk(0), nullptr);
    EXPECT_EQ(iom->GetGuid(), QzGUID(0, 0));
    // A chunk of a new class id shows that the list starts afresh: it is found at index 0 with a
    // count of 1.
    iom->AddStateChunk(CreateQzStateChunk(3));
    ASSERT_EQ(iom->GetChunkCount(), 1);
    EXPECT_EQ(iom->GetChunk(0)->GetChunkClassID(), 3);
    DeleteQzStateChunk(bare);
    DeleteQzInterfaceObjectManager(iom);
    // Null has to be accepted here and do nothing.
    DeleteQzInterfaceObjectManager(nullptr);
}

// The set of objects the round-trip tests save. The pointers do not own anything and dangle once a
// test destroys the objects; the ids are copies, so they can still be compared afterwards.
struct Saved {
    QzStateObject* state;
    QzCriticalSectionObject* section;
    QzSynchroObject* rendezVous;
    QzObject* x;
    // In the order state, section, meeting, X, the same order in which the round-trip test
    // collects the new ids.
    QZ_ID ids[4];
};

// Builds one object of each synchronisation class in a state other than its default, so a load
// that skipped a chunk would show. X owns the section and is also the arrival in the meeting,
// which gives the file two references to translate.
Saved MakeObjects() {
    Saved s{};
    s.x = CreateQzObject("X");
    s.state = CreateQzStateObject(const_cast<char*>("door open"));
    s.state->EnterState();
    s.section = CreateQzCriticalSectionObject(const_cast<char*>("bridge"));
    s.section->EnterCriticalSection(s.x);
    s.rendezVous = CreateQzSynchroObject(const_cast<char*>("meeting"));
    // One arrival out of three leaves the meeting unfinished, so X is still in it when the objects
    // are saved.
    s.rendezVous->SetRendezVousNumberOfWaiters(3);
    s.rendezVous->CanIPassRendezVous(s.x);
    QzObject* all[4] = {s.state, s.section, s.rendezVous, s.x};
    for (int i = 0; i < 4; ++i) s.ids[i] = all[i]->GetID();
    return s;
}

// Saves the objects, destroys them and loads them back, then checks that the ids are new and that
// the owner and the arrival are the loaded X.
TEST(FileObjects, RoundTripGivesNewIdsAndTranslatedReferences) {
    zelktest::TempDir dir;
    Saved s = MakeObjects();
    ASSERT_EQ(SaveAll(dir / "sync.qcp", {s.state, s.section, s.rendezVous}), QZ_OK);
    Bytes file = ReadBytes(dir / "sync.qcp");
    EXPECT_EQ(Get32(file, 44), 3u) << "X is referenced, not saved";
    // The same path is written again with X as a fourth entry, since the owner and the arrival can
    // be checked after loading only if X comes back too.
    ASSERT_EQ(SaveAll(dir / "sync.qcp", {s.state, s.section, s.rendezVous, s.x}), QZ_OK);
    file = ReadBytes(dir / "sync.qcp");
    // The originals must go before the load: synchronisation objects still in the engine would be
    // reused by name, and their chunks would not be read.
    for (QzObject* o : {static_cast<QzObject*>(s.state), static_cast<QzObject*>(s.section),
                        static_cast<QzObject*>(s.rendezVous), s.x})
        QzDestroyObject(o);
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    auto* state = static_cast<QzStateObject*>(QzGetObjectByNameAndClass("door open", QZCID_STATEOBJECT));
    auto* section = static_cast<QzCriticalSectionObject*>(QzGetObjectByNameAndClass("bridge", QZCID_CRITICALSECTION));
    auto* rv = static_cast<QzSynchroObject*>(QzGetObjectByNameAndClass("meeting", QZCID_SYNCHROOBJECT));
    QzObject* x = QzGetObjectByNameAndClass("X", QZCID_OBJECT);
    ASSERT_TRUE(state && section && rv && x);
    QZ_ID now[4] = {state->GetID(), section->GetID(), rv->GetID(), x->GetID()};
    // None of the new ids may equal any of the old ones. A reference left untranslated would then
    // name an old id and fail the checks on owner and arrival.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NE(now[i], s.ids[k]);
    EXPECT_EQ(state->IsStateActive(), 1);
    EXPECT_EQ(section->GetOwner(), x->GetID());
    EXPECT_EQ(rv->GetRendezVousNumberOfWaiters(), 3);
    ASSERT_EQ(rv->GetRendezVousNumberOfArrivedObjects(), 1);
    EXPECT_EQ(rv->GetRendezVousArrivedObject(0), x);
    // The engine must no longer report that it is loading once the load has returned.
    EXPECT_EQ(QzIsInLoad(), 0);
    DeleteQzObjectArray(array);
}

// A session hands out ids by the million (each copy kept for undo takes
// thousands): a composition it saves names its objects by ids as high as
// the session reached, and opens again whole, each reference naming what it
// named. In a process of its own: the table's capacity lasts as long as the
// process.
TEST(FileObjects, ACompositionSavedAfterIdsAsHighAsASessionReachesOpensWhole) {
    zelktest::CheckInAProcessOfItsOwn([] {
        zelktest::TempDir dir;
        QzObjectManager* m = QzGetObjectManager();
        // The starting points are 2^24, 256 below 2^31 and 4096 below 2^32. The last two lie close
        // to where a signed and an unsigned 32-bit number end. They ascend, so the distance to
        // skip computed below does not go below zero.
        for (QZ_ID late : {QZ_ID{1} << 24, QZ_ID{0x7FFFFF00}, QZ_ID{0xFFFFF000}}) {
            SCOPED_TRACE(late);
            // Made early in the session, then late, each side referring to
            // the other.
            QzBeObject* a = CreateQzBeObject("a");
            QzGroup* first = CreateQzGroup("first");
            auto* section = CreateQzCriticalSectionObject(const_cast<char*>("bridge"));
            // Moves the next id past `late` without making objects. If the highest id were 3 and
            // `late` 16777216, 16777213 ids would be skipped and the next object would lie above
            // `late`, as the check on b confirms.
            m->SkipIds(late - m->GetHighestId());
            QzBeObject* b = CreateQzBeObject("b");
            QzGroup* second = CreateQzGroup("second");
            auto* meeting = CreateQzSynchroObject(const_cast<char*>("meeting"));
            ASSERT_GT(b->GetID(), late);
            // The groups hold the same two objects in opposite order, so each has a reference
            // across the gap between low and high ids, and a mix-up between a and b shows in the
            // order.
            first->AddObject(a);
            first->AddObject(b);
            second->AddObject(b);
            second->AddObject(a);
            section->EnterCriticalSection(b);
            meeting->SetRendezVousNumberOfWaiters(3);
            meeting->CanIPassRendezVous(a);
            // Four objects are handed over but six entries are expected: a and b come into the
            // file through the groups that contain them.
            ASSERT_EQ(SaveAll(dir / "late.qcp", {first, second, section, meeting}, 0xFFFFFFFF), QZ_OK);
            Bytes file = ReadBytes(dir / "late.qcp");
            EXPECT_EQ(Get32(file, 44), 6u);
            // The meeting was created last and so has the highest id of the six. This header field
            // must hold it in full even when it is beyond the signed range.
            EXPECT_EQ(Get32(file, 48), meeting->GetID()) << "the highest id saved";
            for (QzObject* o : std::initializer_list<QzObject*>{a, first, section, b, second, meeting})
                QzDestroyObject(o);

            QzObjectArray* array = CreateQzObjectArray();
            ASSERT_EQ(LoadBytes(file, array), QZ_OK);
            auto* a2 = QzGetObjectByNameAndClass("a", QZCID_BEOBJECT);
            auto* b2 = QzGetObjectByNameAndClass("b", QZCID_BEOBJECT);
            auto* first2 = static_cast<QzGroup*>(QzGetObjectByNameAndClass("first", QZCID_GROUP));
            auto* second2 = static_cast<QzGroup*>(QzGetObjectByNameAndClass("second", QZCID_GROUP));
            auto* section2 =
                static_cast<QzCriticalSectionObject*>(QzGetObjectByNameAndClass("bridge", QZCID_CRITICALSECTION));
            auto* meeting2 = static_cast<QzSynchroObject*>(QzGetObjectByNameAndClass("meeting", QZCID_SYNCHROOBJECT));
            ASSERT_TRUE(a2 && b2 && first2 && second2 && section2 && meeting2);
            ASSERT_EQ(first2->GetObjectCount(), 2);
            EXPECT_EQ(first2->GetObjectA(0), a2);
            EXPECT_EQ(first2->GetObjectA(1), b2);
            ASSERT_EQ(second2->GetObjectCount(), 2);
            EXPECT_EQ(second2->GetObjectA(0), b2);
            EXPECT_EQ(second2->GetObjectA(1), a2);
            EXPECT_EQ(section2->GetOwner(), b2->GetID());
            ASSERT_EQ(meeting2->GetRendezVousNumberOfArrivedObjects(), 1);
            EXPECT_EQ(meeting2->GetRendezVousArrivedObject(0), a2);
            DeleteQzObjectArray(array);
            // The next round makes and looks up objects by the same names, so those of this round
            // must be gone, or the lookups could find them instead.
            m->DeleteAllObjects();
        }
    });
}

// State, section and meeting objects are taken from the engine when the name and class match,
// while plain objects are made anew by each load.
TEST(FileObjects, ASecondLoadReusesSynchronisationObjectsByName) {
    zelktest::TempDir dir;
    Saved s = MakeObjects();
    ASSERT_EQ(SaveAll(dir / "sync.qcp", {s.state, s.section, s.rendezVous, s.x}), QZ_OK);
    Bytes file = ReadBytes(dir / "sync.qcp");
    // The file was saved with the state active. Leaving it now makes the two differ, so the check
    // further down can tell whether the chunk was read.
    s.state->LeaveState();
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), 1);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_CRITICALSECTION), 1);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_SYNCHROOBJECT), 1);
    // The original X and one from each of the two loads make 3.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_OBJECT), 3) << "plain objects load again";
    EXPECT_EQ(s.state->IsStateActive(), 0) << "a reused object's chunk is not read";
    // The reused section keeps its original owner and is not moved over to an X made by a load.
    EXPECT_EQ(s.section->GetOwner(), s.x->GetID());
    DeleteQzObjectArray(array);
}

// Two entries of one file share a name, made by patching the saved bytes. The first entry creates
// the object and the second one must reuse it.
TEST(FileObjects, NamesRepeatedInOneFileMeetTheObjectCreatedFirst) {
    zelktest::TempDir dir;
    auto* first = CreateQzStateObject(const_cast<char*>("twin"));
    auto* second = CreateQzStateObject(const_cast<char*>("other"));
    // The second entry is the active one, so if its chunk were read the twin would end up active.
    second->EnterState();
    ASSERT_EQ(SaveAll(dir / "t.qcp", {first, second}), QZ_OK);
    Bytes file = ReadBytes(dir / "t.qcp");
    // Rename the second entry in the file to the first one's name.
    std::size_t at = 64 + 16 + Get32(file, 64 + 12);
    // `at` is where the second table entry starts. The first takes 16 bytes and the 4 of "twin",
    // so that is 64 + 20 = 84. The length 5 of "other" confirms the position before anything is
    // overwritten.
    ASSERT_EQ(Get32(file, at + 12), 5u);
    std::memcpy(file.data() + at + 16, "twin\0", 5);
    Set32(file, at + 12, 4);
    // The new name is one byte shorter, so the spare byte after it is cut out: with the entry at
    // 84, its name fills 100 to 103 and byte 104 goes.
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at + 20));
    // Everything behind the table has moved forward by one byte, so the data position in each
    // entry is lowered by 1. The loop visits the entries at 64 and 84 and stops at 104, the new
    // end of the table.
    for (std::size_t d = 64; d < at + 20; d += 16 + Get32(file, d + 12)) Set32(file, d + 8, Get32(file, d + 8) - 1);
    // This has to come after the last change to the bytes, or the sum would not match the file.
    FixChecksum(file);
    QzDestroyObject(first);
    QzDestroyObject(second);
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), 1);
    auto* twin = static_cast<QzStateObject*>(QzGetObjectByNameAndClass("twin", QZCID_STATEOBJECT));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->IsStateActive(), 0) << "only the first entry's chunk is read";
    DeleteQzObjectArray(array);
}

// An entry whose chunk does not read takes no object, whether an object of
// its name exists (it would be reused) or not (it would be made): what the
// file refers to by its id then finds nothing.
TEST(FileObjects, AnEntryWhoseChunkDoesNotReadTakesNoObject) {
    // The four cases combine an existing or missing object with a sound or damaged chunk. The
    // section refers to the holder by id, so its owner after the load shows what the holder's
    // entry took.
    struct Case {
        const char* what;
        bool exists;   // the state object is in the engine at load time
        bool damaged;  // its entry's chunk claims more words than it holds
    };
    const Case cases[] = {{"reused, sound", true, false},
                          {"reused, damaged", true, true},
                          {"made, sound", false, false},
                          {"made, damaged", false, true}};
    zelktest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* holder = CreateQzStateObject(const_cast<char*>("holder"));
        auto* section = CreateQzCriticalSectionObject(const_cast<char*>("section"));
        ASSERT_EQ(section->EnterCriticalSection(holder), 1);
        ASSERT_EQ(SaveAll(dir / "d.qcp", {holder, section}), QZ_OK);
        Bytes file = ReadBytes(dir / "d.qcp");
        // The walk below reads sizes straight from the bytes, which works only while the data
        // block is not compressed.
        ASSERT_EQ(Get32(file, 24), 0u) << "stored, not packed";
        // The data block after the table: highest id, count, the managers'
        // entries (a guid, a size, the data), then each object's entry as
        // its size and its chunk's image (the data size third).
        std::size_t at = 64;
        // Steps over the table: each entry has 16 fixed bytes, with the name's length at offset
        // 12, followed by the name.
        for (std::uint32_t i = 0; i < Get32(file, 44); ++i) at += 16 + Get32(file, at + 12);
        at += 8;
        // Steps over the managers' entries, each 12 bytes for the guid and the size, then the
        // data. What follows is the first object's entry, the holder's, since it was saved first;
        // its 4-byte size is skipped next.
        for (std::uint32_t i = 0; i < Get32(file, 40); ++i) at += 12 + Get32(file, at + 8);
        const std::size_t holderImage = at + 4;
        // Guards the computed position: if the class id is not found here, the damage would land
        // on some other field.
        ASSERT_EQ(Get32(file, holderImage + 4), static_cast<std::uint32_t>(QZCID_STATEOBJECT));
        if (c.damaged) Set32(file, holderImage + 8, 0x00FFFFFFu);
        FixChecksum(file);
        // The section is destroyed in every case, so the load has to make it and read its chunk,
        // including the owner. The holder stays only where the case asks for it.
        QzDestroyObject(section);
        if (!c.exists) QzDestroyObject(holder);
        const int states = QzGetObjectsCountByClassID(QZCID_STATEOBJECT);

        QzObjectArray* array = CreateQzObjectArray();
        ASSERT_EQ(LoadBytes(file, array), QZ_OK);
        auto* loaded =
            static_cast<QzCriticalSectionObject*>(QzGetObjectByNameAndClass("section", QZCID_CRITICALSECTION));
        ASSERT_NE(loaded, nullptr);
        QzObject* found = QzGetObjectByNameAndClass("holder", QZCID_STATEOBJECT);
        // The number of state objects grows by 1 only for "made, sound". A reused holder adds
        // none, and a damaged entry makes none.
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), states + (c.exists || c.damaged ? 0 : 1));
        if (c.exists) {
            EXPECT_EQ(found, holder);
        }
        // In "made, damaged" `found` is null; testing `damaged` first keeps it from being
        // followed. In "reused, damaged" the holder exists, yet the owner must still be 0.
        EXPECT_EQ(loaded->GetOwner(), c.damaged ? 0u : found->GetID());
        DeleteQzObjectArray(array);
        // The cases share the same names, so the objects are removed here; a holder left over
        // would turn a "made" case into a "reused" one.
        QzDestroyObject(loaded);
        if (found) QzDestroyObject(found);
    }
}

// Reuse by name among many existing objects: names of every length, names
// that share long prefixes and a name held twice. The first
// object of the class list with the name is the one taken; a name held only
// by another class is not reused.
TEST(FileObjects, ReuseFindsTheFirstOfManyObjectsByExactName) {
    zelktest::TempDir dir;
    // The names grow from one another, so a comparison that stops early would take "abcd" for
    // "abcde". The lengths from 1 to 9 fall on both sides of 4 and 8.
    std::vector<std::string> names = {"a", "ab", "abc", "abcd", "abcde", "abcdefg", "abcdefgh", "abcdefghi"};
    for (int i = 0; i < 300; ++i) names.push_back("object " + std::to_string(i));
    // Two names of 70 characters that differ only in the last one, so the whole length has to be
    // compared.
    names.push_back(std::string(70, 'x'));
    names.push_back(std::string(69, 'x') + "y");
    // The file: a state object per name, one named "twin", and a new
    // critical section owned by the "twin" entry.
    std::vector<QzObject*> saved;
    for (const std::string& n : names) saved.push_back(CreateQzStateObject(const_cast<char*>(n.c_str())));
    QzStateObject* savedTwin = CreateQzStateObject(const_cast<char*>("twin"));
    saved.push_back(savedTwin);
    auto* section = CreateQzCriticalSectionObject(const_cast<char*>("only in the file"));
    // The owner of this section is the probe: after the load it names the object that the "twin"
    // entry took.
    ASSERT_EQ(section->EnterCriticalSection(savedTwin), 1);
    saved.push_back(section);
    // This name is also held by a state object but by no other synchro object, so the load has to
    // create the meeting.
    QzSynchroObject* meeting = CreateQzSynchroObject(const_cast<char*>("abcd"));
    saved.push_back(meeting);
    ASSERT_EQ(SaveAll(dir / "many.qcp", saved), QZ_OK);
    Bytes file = ReadBytes(dir / "many.qcp");
    for (QzObject* o : saved) QzDestroyObject(o);

    // The engine: the same names in another order, "twin" twice.
    QzStateObject* firstTwin = CreateQzStateObject(const_cast<char*>("twin"));
    QzStateObject* secondTwin = CreateQzStateObject(const_cast<char*>("twin"));
    std::vector<QzObject*> existing;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        existing.push_back(CreateQzStateObject(const_cast<char*>(it->c_str())));
    // 310 names and two twins make 312 state objects here. The file has 311 state entries, one for
    // "twin", and loading them must not add to the count.
    const int states = QzGetObjectsCountByClassID(QZCID_STATEOBJECT);

    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), states) << "every state entry meets its namesake";
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_SYNCHROOBJECT), 1) << "a state object's name is not a synchro's";
    auto* loaded =
        static_cast<QzCriticalSectionObject*>(QzGetObjectByNameAndClass("only in the file", QZCID_CRITICALSECTION));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOwner(), firstTwin->GetID()) << "the first of the class list with the name";
    EXPECT_NE(loaded->GetOwner(), secondTwin->GetID());
    // The objects were made from the names in reverse, so the object at 0 has the last name.
    // Comparing them all shows that none was renamed by the load.
    for (std::size_t i = 0; i < existing.size(); ++i)
        EXPECT_STREQ(existing[i]->GetName(), names[names.size() - 1 - i].c_str());
    DeleteQzObjectArray(array);
}

// The index of reusable names grows while a load makes objects of the class:
// a name it held before growing, here the very first object's, is still
// found after, and its entry meets that object instead of making another.
TEST(FileObjects, NamesIndexedBeforeTheLoadMadeObjectsAreStillFoundAfter) {
    zelktest::TempDir dir;
    QzStateObject* first = CreateQzStateObject(const_cast<char*>("first"));
    // The test is about the very first object of the composition, so the id 1 is a condition for
    // it to mean anything.
    ASSERT_EQ(first->GetID(), 1u) << "the composition starts empty";
    std::vector<QzObject*> made;
    for (int i = 0; i < 40; ++i)
        made.push_back(CreateQzStateObject(const_cast<char*>(("made " + std::to_string(i)).c_str())));
    std::vector<QzObject*> saved = made;
    // The first object goes last into the file, so 40 entries that must create objects stand
    // before the one that has to find it.
    saved.push_back(first);
    ASSERT_EQ(SaveAll(dir / "grow.qcp", saved), QZ_OK);
    Bytes file = ReadBytes(dir / "grow.qcp");
    for (QzObject* o : made) QzDestroyObject(o);
    // Entered after the save, so the file holds the state as inactive. Still being active after
    // the load shows the object was kept as it was.
    first->EnterState();

    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    // The 40 made by the load and the one reused. A failed lookup would give 42 - 1 + 1, that is
    // 42 objects.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), 41);
    EXPECT_EQ(QzGetObjectByNameAndClass("first", QZCID_STATEOBJECT), first);
    EXPECT_EQ(first->IsStateActive(), 1) << "a reused object's chunk is not read";
    DeleteQzObjectArray(array);
}

// The reader keeps its index of reusable names, and what each entry of a
// file took by its name, from one load to the next: whatever changed between
// two loads of one file must show in the second, and a load after that finds
// what the second made.
TEST(FileObjects, ASecondLoadSeesEveryChangeMadeSinceTheFirst) {
    // Each case loads the file twice, changes the objects, then loads it twice more. The first
    // pair lets the reader remember what it took; the second checks that nothing outdated is used,
    // and that the objects just created are themselves found.
    struct Case {
        const char* what;
        // Changes the three objects of the first load (null once destroyed).
        std::function<void(std::vector<QzStateObject*>&, const std::string&)> change;
        int created;  // state objects the second load must create
    };
    const Case cases[] = {
        {"nothing", [](std::vector<QzStateObject*>&, const std::string&) {}, 0},
        {"a rename",
         [](std::vector<QzStateObject*>& o, const std::string& p) { o[0]->SetName((p + "renamed").c_str()); }, 1},
        {"a destruction",
         [](std::vector<QzStateObject*>& o, const std::string&) {
             // The slot is set to null so that the final loop over the objects skips it and does
             // not touch a destroyed one.
             QzDestroyObject(o[2]);
             o[2] = nullptr;
         },
         1},
        {"another object in the place of the last",
         [](std::vector<QzStateObject*>& o, const std::string& p) {
             // One object goes and one comes, so the number of state objects is the same as
             // before. A reader that compared counts alone would miss this change.
             QzDestroyObject(o[2]);
             o[2] = CreateQzStateObject(const_cast<char*>((p + "other").c_str()));
         },
         1},
        {"a new object of the class",
         [](std::vector<QzStateObject*>&, const std::string& p) {
             // The extra object is part of the count taken after the change, and the three names
             // are still present, so the load has nothing to create.
             CreateQzStateObject(const_cast<char*>((p + "more").c_str()));
         },
         0},
    };
    zelktest::TempDir dir;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Objects of earlier cases stay in the engine. A prefix of its own keeps each case from
        // meeting their names.
        const std::string prefix = "case " + std::to_string(index++) + " ";
        std::vector<QzStateObject*> objects;
        for (const char* n : {"a", "b", "c"})
            objects.push_back(CreateQzStateObject(const_cast<char*>((prefix + n).c_str())));
        const auto path = dir / (prefix + ".qcp");
        ASSERT_EQ(SaveAll(path, {objects[0], objects[1], objects[2]}), QZ_OK);
        Bytes file = ReadBytes(path);
        QzObjectArray* array = CreateQzObjectArray();
        const int before = QzGetObjectsCountByClassID(QZCID_STATEOBJECT);
        for (int load = 0; load < 2; ++load) {
            ASSERT_EQ(LoadBytes(file, array), QZ_OK);
            ASSERT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), before) << "a load before reuses all three";
        }
        c.change(objects, prefix);
        // Counted after the change, so the expectation is relative to it. Of the three objects, a
        // rename leaves 3 and the load makes 1, giving 4; a destruction leaves 2 and the load
        // brings it back to 3.
        const int changed = QzGetObjectsCountByClassID(QZCID_STATEOBJECT);
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load == 0 ? "the load after the change" : "the load after that");
            ASSERT_EQ(LoadBytes(file, array), QZ_OK);
            // The same total is expected both times: the second load must reuse what the first one
            // made and add nothing more.
            EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), changed + c.created);
            for (const char* n : {"a", "b", "c"}) {
                QzObject* found = QzGetObjectByNameAndClass((prefix + n).c_str(), QZCID_STATEOBJECT);
                ASSERT_NE(found, nullptr) << n;
                EXPECT_STREQ(found->GetName(), (prefix + n).c_str());
            }
        }
        for (QzStateObject* o : objects) {
            if (!o) continue;
            // rfind with position 0 is a test for the start of the string. The changed names
            // "renamed" and "other" carry the prefix too, so they pass as well.
            EXPECT_EQ(std::string(o->GetName()).rfind(prefix, 0), 0u) << "an existing object keeps its name";
        }
        DeleteQzObjectArray(array);
    }
}

// Two files whose tables hold as many entries of the same classes, loaded
// one after the other with no object of those classes changed between: each
// entry takes the object of its own name, not the one the entry in its place
// took in the other file.
TEST(FileObjects, ALoadOfAnotherFileTakesTheObjectsOfItsOwnNames) {
    // Both files hold a state object followed by a section, so their tables look alike except for
    // the names. What the first load took must not be used by position in the second.
    zelktest::TempDir dir;
    auto* left = CreateQzStateObject(const_cast<char*>("left"));
    auto* right = CreateQzStateObject(const_cast<char*>("right"));
    const char* sides[] = {"left section", "right section"};
    QzStateObject* holders[] = {left, right};
    std::vector<Bytes> files;
    for (int k = 0; k < 2; ++k) {
        auto* section = CreateQzCriticalSectionObject(const_cast<char*>(sides[k]));
        ASSERT_EQ(section->EnterCriticalSection(holders[k]), 1);
        const auto path = dir / (std::to_string(k) + ".qcp");
        ASSERT_EQ(SaveAll(path, {holders[k], section}), QZ_OK);
        files.push_back(ReadBytes(path));
        // With the section gone, the load has to make a new one and read its owner. The state
        // object stays and is reused.
        QzDestroyObject(section);
    }
    QzObjectArray* array = CreateQzObjectArray();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(sides[k]);
        ASSERT_EQ(LoadBytes(files[static_cast<std::size_t>(k)], array), QZ_OK);
        auto* section =
            static_cast<QzCriticalSectionObject*>(QzGetObjectByNameAndClass(sides[k], QZCID_CRITICALSECTION));
        ASSERT_NE(section, nullptr);
        // For the second file, an object taken over from the first load would show here as `left`
        // in place of `right`.
        EXPECT_EQ(section->GetOwner(), holders[k]->GetID());
    }
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_STATEOBJECT), 2);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_CRITICALSECTION), 2);
    DeleteQzObjectArray(array);
}

// Loads one file with interface mode off and then on, and checks that the managers come back with
// their GUID, name and chunks only in the second case.
TEST(FileObjects, InterfaceObjectsComeBackOnlyInInterfaceMode) {
    zelktest::TempDir dir;
    QzObject* x = CreateQzObject("X");
    QzInterfaceObjectManager* iom = CreateQzInterfaceObjectManager();
    iom->SetGuid(QzGUID(0xABCD, 0x1234));
    // Each chunk has its own class id from 100 to 102 and holds the id of X followed by its
    // number, so both the order and the translation of the id can be checked.
    for (int i = 0; i < 3; ++i) {
        QzStateChunk* chunk = CreateQzStateChunk(100 + i);
        chunk->WriteIdentifier(7);
        chunk->WriteObjectID(x->GetID());
        chunk->WriteInt(i);
        chunk->CloseChunk();
        iom->AddStateChunk(chunk);
    }
    QzInterfaceObjectManager* empty = CreateQzInterfaceObjectManager();
    empty->SetName("empty");
    ASSERT_EQ(SaveAll(dir / "ui.qcp", {iom, empty, x}), QZ_OK);
    Bytes file = ReadBytes(dir / "ui.qcp");
    QzDeleteObject(iom);
    QzDeleteObject(empty);
    QzDestroyObject(x);

    QzSetInterfaceMode(0);
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    // X is in the file as well but does not appear in the array, neither here nor in the second
    // load, where the count of 2 is the two managers alone.
    EXPECT_EQ(array->GetCount(), 0);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_INTERFACEOBJECTMANAGER), 0);

    QzSetInterfaceMode(1);
    array->Clear();
    ASSERT_EQ(LoadBytes(file, array), QZ_OK);
    ASSERT_EQ(array->GetCount(), 2);
    auto* back = static_cast<QzInterfaceObjectManager*>(array->PositionFind(0));
    auto* emptyBack = static_cast<QzInterfaceObjectManager*>(array->PositionFind(1));
    ASSERT_EQ(back->GetClassID(), QZCID_INTERFACEOBJECTMANAGER);
    EXPECT_EQ(back->GetGuid(), QzGUID(0xABCD, 0x1234));
    ASSERT_EQ(back->GetChunkCount(), 3);
    QzObject* newX = nullptr;  // the X of the last load
    // Passing the last match back in continues the search after it, so the loop ends on the last
    // X. There is one from each load, as plain objects are not reused.
    for (QzObject* o = QzGetObjectByName("X", QZCID_OBJECT, nullptr); o; o = QzGetObjectByName("X", QZCID_OBJECT, o))
        newX = o;
    ASSERT_NE(newX, nullptr);
    for (int i = 0; i < 3; ++i) {
        QzStateChunk* chunk = back->GetChunk(i);
        EXPECT_EQ(chunk->GetChunkClassID(), 100 + i);
        // The chunk has to be placed at its identifier before reading, and the id comes before the
        // number, in the order written.
        ASSERT_EQ(chunk->SeekIdentifier(7), 1);
        EXPECT_EQ(chunk->ReadObject(), newX) << "ids inside held chunks are translated";
        EXPECT_EQ(chunk->ReadInt(), i);
    }
    EXPECT_EQ(emptyBack->GetChunkCount(), 0);
    EXPECT_STREQ(emptyBack->GetName(), "empty");
    // The mode is global to the engine and would otherwise carry over to later code.
    QzSetInterfaceMode(0);
    DeleteQzObjectArray(array);
}

// Counts how often the callback is asked, with totals of 0, 3 and 6. A total that stays the same
// after a load means the callback was no longer in place for it.
TEST(FileObjects, NameClashFlagsAskHowToLoadEachNamedObject) {
    zelktest::TempDir dir;
    QzObject* renamed = CreateQzObject("rename me");
    QzObject* used = CreateQzObject("use me");
    QzObject* plain = CreateQzObject("plain");
    ASSERT_EQ(SaveAll(dir / "n.qcp", {renamed, used, plain}), QZ_OK);
    Bytes file = ReadBytes(dir / "n.qcp");
    QzObjectArray* array = CreateQzObjectArray();
    QzSetUserLoadCallback(&AnswerClash, nullptr);
    ASSERT_EQ(LoadBytes(file, array, 0), QZ_OK);
    EXPECT_EQ(g_clashQuestions, 0) << "asked only with the flags";
    int before = QzGetObjectsCountByClassID(QZCID_OBJECT);
    // The callback is set again because the load before, though it asked nothing, has used it up.
    QzSetUserLoadCallback(&AnswerClash, nullptr);
    ASSERT_EQ(LoadBytes(file, array, 0x20), QZ_OK);
    EXPECT_EQ(g_clashQuestions, 3);
    EXPECT_NE(QzGetObjectByName("rename me001", nullptr), nullptr);
    // "rename me" comes in under its new name and "plain" as a new object, which makes 2; "use me"
    // is answered with the object already there.
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_OBJECT), before + 2) << "the used object is not created again";
    // The host's answers serve one load, also when the file object serves
    // the next one: that one takes the automatic modes.
    QzFile* reader = CreateQzFile();
    QzSetUserLoadCallback(&AnswerClash, nullptr);
    ASSERT_EQ(reader->Load(file.data(), file.size(), array, 0x20), QZ_OK);
    EXPECT_EQ(g_clashQuestions, 6);
    // From here the automatic modes are set instead of a callback. A reader still holding the old
    // one would ask again and bring the total to 9.
    QzSetAutomaticLoadMode(0, 0, 0, 0);
    ASSERT_EQ(reader->Load(file.data(), file.size(), array, 0x20), QZ_OK);
    EXPECT_EQ(g_clashQuestions, 6) << "the callback is let go when a load ends";
    // A save by the same file object lets them go as well.
    QzSetUserLoadCallback(&AnswerClash, nullptr);
    QzSetAutomaticLoadMode(0, 0, 0, 0);
    ASSERT_EQ(reader->StartSave((dir / "again.qcp").string().c_str(), 0), QZ_OK);
    reader->SaveObject(plain, 0);
    ASSERT_EQ(reader->EndSave(), QZ_OK);
    QzSetAutomaticLoadMode(0, 0, 0, 0);
    // The same reader loads again after its save. The total of 6 shows that neither starting nor
    // ending the save left the callback with it.
    ASSERT_EQ(reader->Load(file.data(), file.size(), array, 0x20), QZ_OK);
    EXPECT_EQ(g_clashQuestions, 6) << "the callback is let go when a save ends";
    DeleteQzFile(reader);
    DeleteQzObjectArray(array);
}

// The bytes are the same in both calls, so the refusal comes from the missing array and not from
// the file.
TEST(FileObjects, LoadFromMemoryNeedsAnArray) {
    zelktest::TempDir dir;
    ASSERT_EQ(SaveAll(dir / "one.qcp", {CreateQzStateObject(const_cast<char*>("only"))}), QZ_OK);
    Bytes file = ReadBytes(dir / "one.qcp");
    EXPECT_EQ(QzLoad(static_cast<int>(file.size()), file.data(), nullptr, 0), QZERR_INVALIDPARAMETER);
    QzObjectArray* array = CreateQzObjectArray();
    EXPECT_EQ(QzLoad(static_cast<int>(file.size()), file.data(), array, 0), QZ_OK);
    DeleteQzObjectArray(array);
}

}  // namespace
