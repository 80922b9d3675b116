// The attribute manager: type registration and renumbering, categories,
// callbacks and their failures, scene lists, clear-all, and the save and
// load of the tables with the types of object chunks translated by name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "MessageTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "kernel_fixtures.h"

using msgtest::Be;
using msgtest::kAttributeGuid;
using msgtest::kMessageGuid;
using msgtest::kNone;
using msgtest::Manager;
using msgtest::World;
namespace attrs = QzObjectAttributes;

namespace {

// Registers a type with the shared manager and passes on its number, or -1 for a null name. The
// defaults give a type without parameter, for class QZCID_BEOBJECT and with no flags. Tests below
// use literal numbers such as 0, 3 and 5, so they need the type table to be empty when they start.
int Register(const char* name, QzGUID guid = kNone, QZ_CLASSID cid = QZCID_BEOBJECT, std::uint32_t flags = 0) {
    return Manager()->RegisterNewAttributeType(name, guid, cid, flags);
}

// A known name gives back its existing number. The second call offers another GUID, class and
// flags, and none of the three replaces what the first call stored.
TEST(AttributeTypes, RegisteringTwiceKeepsTheFirstRecord) {
    int floor = Register("Floor", kNone, QZCID_3DENTITY, 1);
    EXPECT_EQ(Register("Floor", kMessageGuid, QZCID_BEOBJECT, 2), floor);
    EXPECT_EQ(Manager()->GetAttributeCompatibleClassId(floor), QZCID_3DENTITY);
    EXPECT_EQ(Manager()->GetAttributeFlags("Floor"), 1u);
    EXPECT_EQ(Manager()->GetAttributeParameterGUID(floor), kNone);
    EXPECT_EQ(Register(nullptr), -1);
}

// The first two GUIDs are swapped at registration for the current message and attribute GUIDs; the
// third stands for a GUID without replacement and is stored as given.
TEST(AttributeTypes, OlderParameterGuidsAreReplaced) {
    struct Case {
        QzGUID given, stored;
    } cases[] = {
        {{0x213661CC, 0x7D1A2D54}, kMessageGuid},
        {{0x13B97E4C, 0x982E8B4F}, kAttributeGuid},
        {{0x1, 0x2}, {0x1, 0x2}},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A fresh name for each case: registering a known name again would keep the first record
        // and its GUID.
        std::string name = "T" + std::to_string(i++);
        EXPECT_EQ(Manager()->GetAttributeParameterGUID(Register(name.c_str(), c.given)), c.stored) << name;
    }
}

// The cut applies to lookups as well as to storage, so the 70-character name finds the type stored
// under its first 63 characters. Names that differ only after the 63rd character are therefore the
// same to a lookup.
TEST(AttributeTypes, NamesAreCutTo63Characters) {
    std::string longName(70, 'x');
    int t = Register(longName.c_str());
    EXPECT_EQ(std::string(Manager()->GetAttributeNameByType(t)), std::string(63, 'x'));
    EXPECT_EQ(Manager()->GetAttributeTypeByName(std::string(63, 'x').c_str()), t);
    EXPECT_EQ(Manager()->GetAttributeTypeByName(longName.c_str()), t);
    EXPECT_EQ(Manager()->GetAttributeTypeByName("X"), -1);
    EXPECT_EQ(Manager()->GetAttributeTypeByName(nullptr), -1);
    // Renaming cuts in the same way, from 80 characters to 63.
    Manager()->SetAttributeNameByType(t, std::string(80, 'y').c_str());
    EXPECT_EQ(std::string(Manager()->GetAttributeNameByType(t)), std::string(63, 'y'));
}

TEST(AttributeTypes, UnregisteredNumbersStayEmptyAndAreNeverReused) {
    // Numbers are given in order of registration, so A0 to A4 become 0 to 4 and the literal 3
    // below is A3.
    for (int i = 0; i < 5; ++i) Register(("A" + std::to_string(i)).c_str());
    auto* o = new Be();
    ASSERT_EQ(attrs::SetAttribute(o, 3), 1);
    Manager()->UnRegisterAttribute(3);
    EXPECT_EQ(attrs::HasAttribute(o, 3), 0);  // taken off every object
    EXPECT_EQ(Manager()->GetAttributeNameByType(3), nullptr);
    EXPECT_EQ(Manager()->IsAttributeIndexValid(3), 0);
    // The count is the size of the table with its empty slots, not the number of usable types. A
    // loop up to it has to ask IsAttributeIndexValid for each number.
    EXPECT_EQ(Manager()->GetAttributeCount(), 5);
    // The old name gets the next new number, not its former 3, so a 3 still kept somewhere cannot
    // come to mean another type.
    EXPECT_EQ(Register("A3"), 5);
    // Answers of an unregistered slot and of a number outside the table.
    EXPECT_EQ(Manager()->GetAttributeParameterType(3), 0);
    // The table has six slots here, 0 to 5, so 50 lies outside and gives -1, while the empty slot
    // 3 gives 0.
    EXPECT_EQ(Manager()->GetAttributeParameterType(50), -1);
    EXPECT_EQ(Manager()->GetAttributeCompatibleClassId(3), -1);
    EXPECT_EQ(Manager()->GetAttributeFlags(3), 0xFFFFFFFFu);
    EXPECT_EQ(Manager()->GetAttributeParameterGUID(-1), kNone);
    // An empty slot answers category 0, which is also the index of a real first category; a
    // registered type without category answers -1. The number has to be checked before this answer
    // means anything.
    EXPECT_EQ(Manager()->GetAttributeCategoryIndex(3), 0);
    EXPECT_EQ(Manager()->GetAttributeCategoryIndex("nope"), -1);
    EXPECT_EQ(Manager()->GetAttributeListPtr(3), nullptr);
    EXPECT_EQ(Manager()->GetGlobalAttributeListPtr(3), nullptr);
}

TEST(AttributeTypes, DefaultValues) {
    int t = Register("D");
    EXPECT_EQ(Manager()->GetAttributeDefaultValue(t), nullptr);
    Manager()->SetAttributeDefaultValue("D", "12");
    EXPECT_STREQ(Manager()->GetAttributeDefaultValue(t), "12");
    // Null takes the default away again, after which the type answers null as it did when new.
    Manager()->SetAttributeDefaultValue(t, nullptr);
    EXPECT_EQ(Manager()->GetAttributeDefaultValue(t), nullptr);
    // Type 99 does not exist: setting its default is ignored, and reading it gives null.
    Manager()->SetAttributeDefaultValue(99, "x");
    EXPECT_EQ(Manager()->GetAttributeDefaultValue(99), nullptr);
}

// One, Two and Three start at 0, 1 and 2. Removing Two moves Three down to 1, and the types
// follow: the one in Three goes from index 2 to 1, the one in Two to -1. A category index kept
// across a removal may thus name another category.
TEST(AttributeCategories, RemovingShiftsLaterCategoriesAndClearsTypes) {
    EXPECT_EQ(Manager()->AddCategory("One", 1), 0);
    EXPECT_EQ(Manager()->AddCategory("Two", 2), 1);
    EXPECT_EQ(Manager()->AddCategory("Three", 3), 2);
    // Adding a known category returns its index and keeps the first flags: 2, not 9.
    EXPECT_EQ(Manager()->AddCategory("Two", 9), 1);
    EXPECT_EQ(Manager()->GetCategoryFlags("Two"), 2u);
    EXPECT_EQ(Manager()->AddCategory(nullptr, 0), -1);
    int a = Register("InTwo"), b = Register("InThree"), c = Register("None");
    Manager()->SetAttributeCategory(a, "Two");
    Manager()->SetAttributeCategory("InThree", "Three");
    // An unknown category name does not create the category; the type stays without one.
    Manager()->SetAttributeCategory(c, "Missing");
    EXPECT_STREQ(Manager()->GetAttributeCategory(a), "Two");
    EXPECT_EQ(Manager()->GetAttributeCategory(c), nullptr);
    Manager()->RemoveCategory("Two");
    // Removing an unknown category changes nothing, so the count below drops from 3 to 2 only.
    Manager()->RemoveCategory("Nothing");
    EXPECT_EQ(Manager()->GetCategoriesCount(), 2);
    EXPECT_EQ(Manager()->GetCategoryByName("Three"), 1);
    EXPECT_EQ(Manager()->GetAttributeCategoryIndex(a), -1);
    EXPECT_EQ(Manager()->GetAttributeCategoryIndex(b), 1);
    EXPECT_STREQ(Manager()->GetAttributeCategory("InThree"), "Three");
    EXPECT_EQ(Manager()->GetCategoryName(2), nullptr);
    EXPECT_EQ(Manager()->GetCategoryFlags(5), 0u);
    EXPECT_EQ(Manager()->GetCategoryFlags(static_cast<const char*>(nullptr)), 0u);
    Manager()->SetCategoryName(1, "Drei");
    // A null name is ignored and the category keeps the name set just before.
    Manager()->SetCategoryName(1, nullptr);
    EXPECT_STREQ(Manager()->GetCategoryName(1), "Drei");
    EXPECT_EQ(Manager()->IsCategoryIndexValid(1), 1);
    EXPECT_EQ(Manager()->IsCategoryIndexValid(2), 0);
}

// Collects the callback calls of a test in order. The callback reaches it through the untyped
// argument given at registration, so the log has to live as long as a call can still come.
struct CallbackLog {
    std::vector<std::pair<int, int>> calls;  // type, set
};
// The argument must be the address of a CallbackLog, as the cast has nothing to check it by. `set`
// is 1 when the attribute is gained and 0 when it is lost.
void Record(int type, int set, QzBeObject*, void* argument) {
    static_cast<CallbackLog*>(argument)->calls.push_back({type, set});
}
void Throw(int, int, QzBeObject*, void*) { throw std::runtime_error("callback"); }

// Four operations make two calls: the second set and the second removal find nothing to change and
// stay silent.
TEST(AttributeCallbacks, CalledOnceOnGainAndOnLoss) {
    CallbackLog log;
    int t = Register("Watched");
    Manager()->SetAttributeCallbackFunction("Watched", Record, &log);
    auto* o = new Be();
    attrs::SetAttribute(o, t);
    attrs::SetAttribute(o, t);
    attrs::RemoveAttribute(o, t);
    attrs::RemoveAttribute(o, t);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], std::make_pair(t, 1));
    EXPECT_EQ(log.calls[1], std::make_pair(t, 0));
}

TEST(AttributeCallbacks, AThrowingCallbackIsReportedAndTheAttributeStays) {
    kerneltest::HostWindow console;
    // The engine sends its console texts to this window, so it must be set before the first
    // callback throws.
    QzSetConsoleWnd(console.Handle());
    int t = Register("Fragile");
    Manager()->SetAttributeCallbackFunction(t, Throw, nullptr);
    auto* cube = new Be(QZCID_BEOBJECT, "Cube");
    // The exception does not leave SetAttribute. The call still reports 1, and the attribute is
    // not rolled back.
    EXPECT_EQ(attrs::SetAttribute(cube, t), 1);
    EXPECT_EQ(attrs::HasAttribute(cube, t), 1);
    // An object without a name, for the "Unnamed" form of the text.
    auto* unnamed = new Be();
    attrs::SetAttribute(unnamed, t);
    EXPECT_EQ(attrs::RemoveAttribute(cube, t), 1);
    std::vector<std::string> texts;
    // Keeps only the messages with the number of console texts, so that others the window may get
    // do not upset the count.
    for (const auto& m : console.Messages())
        if (m.message == 1325u) texts.push_back(m.text);
    // Two failed gains and one failed loss, in the order of the calls above.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Error Add Attribute Cbk on Cube");
    EXPECT_EQ(texts[1], "Error Add Attribute Cbk on Unnamed");
    EXPECT_EQ(texts[2], "Error Remove Attribute Cbk on Cube");
    // The window is local to this test, so the engine must not keep its handle afterwards.
    QzSetConsoleWnd(nullptr);
}

TEST(AttributeCallbacks, ClearAllCallsRemoveCallbacksAndForgetsEverything) {
    CallbackLog log;
    int t = Register("Gone");
    Manager()->AddCategory("Cat", 0);
    Manager()->SetAttributeCallbackFunction(t, Record, &log);
    auto* a = new Be();
    auto* b = new Be();
    attrs::SetAttribute(a, t);
    attrs::SetAttribute(b, t);
    // Drops the two calls made by setting the attribute, leaving just those of the clearing to be
    // counted.
    log.calls.clear();
    Manager()->PreClearAll();
    // One call for each object that carried the type. The callback therefore still runs while the
    // tables are being cleared.
    EXPECT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(Manager()->GetAttributeCount(), 0);
    EXPECT_EQ(Manager()->GetCategoriesCount(), 0);
    // Starts at 1 to show that the call writes the size even when there is no table to return.
    int size = 1;
    EXPECT_EQ(Manager()->GetRemapTable(&size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(AttributeSceneLists, ListsFollowTheCurrentScene) {
    int t = Register("Tagged");
    auto* out = new Be();
    attrs::SetAttribute(out, t);
    // Without a current scene the scene query hands out the global list itself, not an empty list,
    // so a caller then gets objects of any scene.
    EXPECT_EQ(Manager()->GetAttributeListPtr(t), Manager()->GetGlobalAttributeListPtr(t));  // no scene
    World world;
    auto* in = new Be();
    world.Add(in);
    attrs::SetAttribute(in, t);
    auto* internal = new Be();
    // An internal object counts as present in the scene lists without being added to the scene,
    // which the count of 2 below shows.
    internal->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
    attrs::SetAttribute(internal, t);
    QzObjectArray* sceneList = Manager()->GetAttributeListPtr(t);
    ASSERT_NE(sceneList, Manager()->GetGlobalAttributeListPtr(t));
    EXPECT_EQ(sceneList->GetCount(), 2);
    EXPECT_TRUE(sceneList->PtrFind(in));
    EXPECT_TRUE(sceneList->PtrFind(internal));
    // The global list holds `out`, `in` and the internal object, whatever scene they belong to.
    EXPECT_EQ(Manager()->GetGlobalAttributeListPtr(t)->GetCount(), 3);

    world.Add(out);  // joining the current scene joins the scene lists
    EXPECT_TRUE(sceneList->PtrFind(out));
    QzSetInterfaceMode(1);  // scenes report removals to the lists in interface mode
    world.scene->RemoveObjectFromScene(out, 0);
    EXPECT_FALSE(sceneList->PtrFind(out));

    // Rebuilding for no scene empties the lists but keeps the list objects, so the pointer taken
    // earlier can go on being used.
    Manager()->RebuildSceneLists(nullptr);
    EXPECT_EQ(sceneList->GetCount(), 0);
    Manager()->RebuildSceneLists(world.scene);
    // `in` and the internal object return; `out` has left the scene and is not picked up again,
    // although it still has the attribute.
    EXPECT_EQ(sceneList->GetCount(), 2);
}

TEST(AttributeSceneLists, FillListByAttributes) {
    int a = Register("A"), b = Register("B"), gone = Register("Gone");
    // Leaves an empty slot between valid numbers, for the last part of the test.
    Manager()->UnRegisterAttribute(gone);
    auto* x = new Be();
    auto* y = new Be();
    attrs::SetAttribute(x, a);
    attrs::SetAttribute(y, b);
    int types[] = {a, b};
    QzObjectArray all;
    Manager()->FillListByAttributes(types, 2, &all);
    EXPECT_EQ(all.GetCount(), 0);  // no current scene
    Manager()->FillListByGlobalAttributes(types, 2, &all);
    EXPECT_EQ(all.GetCount(), 2);

    World world;
    world.Add(x);
    QzObjectArray inScene;
    Manager()->FillListByAttributes(types, 2, &inScene);
    // Only x has joined the scene; y carries B but is found through the global list alone.
    ASSERT_EQ(inScene.GetCount(), 1);
    EXPECT_EQ(inScene.PositionFind(0), x);
    // An unregistered type ends the walk with the global lists appended.
    int withGone[] = {a, gone, b};
    QzObjectArray mixed;
    Manager()->FillListByAttributes(withGone, 3, &mixed);
    // The scene list of `a` gives x, then `gone` stops the walk, and the global lists of the types
    // add x and y: x, x, y. The result can thus hold an object twice and objects from outside the
    // scene.
    ASSERT_EQ(mixed.GetCount(), 3);
    EXPECT_EQ(mixed.PositionFind(0), x);
    EXPECT_EQ(mixed.PositionFind(1), x);
    EXPECT_EQ(mixed.PositionFind(2), y);
}

// ---- save and load ----

QzStateChunk* ObjectChunkWithType(int type) {
    // Writes the attribute block of an object with one attribute: a list of parameter ids and a
    // list of types, which must be equally long because entry n of one belongs to entry n of the
    // other. The id 0 stands for no parameter.
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEOBJECT);
    c->StartWrite();
    c->WriteIdentifier(17);
    c->StartObjectIDSequence(1);
    c->WriteObjectIDSequence(0);
    // The GUID marks the numbers that follow as attribute types, which is how a load can tell that
    // they need translating.
    c->StartManagerSequence(QzAttributeManager::kGuid, 1);
    c->WriteManagerSequence(type);
    c->CloseChunk();
    return c;
}

int TypeIn(QzStateChunk* c) {
    c->StartRead();
    c->SeekIdentifier(17);
    // The ids are read only to get past them: the types come after them in the block, and the
    // reads have to follow the order of writing.
    int n = c->StartReadSequence();
    for (int i = 0; i < n; ++i) c->ReadObjectIDSequence();
    QzGUID guid{};
    c->StartManagerReadSequence(&guid);
    return c->ReadManagerIntSequence();
}

TEST(AttributeFiles, TypesAreTranslatedByNameOnLoad) {
    int speed = Register("Speed", kAttributeGuid, QZCID_BEOBJECT, 0);
    // The object chunk below stores this number literally, so the test rests on Speed being 0 in
    // the file.
    ASSERT_EQ(speed, 0);
    Register("Secret", kNone, QZCID_BEOBJECT, QZ_ATTRIBUTE_NOTSAVED);
    Manager()->AddCategory("Hidden", QZ_ATTRIBUTE_NOTSAVED);
    Manager()->AddCategory("Motion", 0);
    Manager()->SetAttributeCategory(speed, "Motion");
    QzStateChunk* saved = Manager()->SaveData(nullptr, 0);
    ASSERT_NE(saved, nullptr);

    // The file is read into an engine where Speed is type 5.
    Manager()->PreClearAll();
    // These take 0 to 4, so that file number 0 means "a" here and an untranslated chunk would show
    // up at once.
    for (const char* n : {"a", "b", "c", "d", "e"}) Register(n);
    // GUID, class and flags differ from the saved ones to show which record is kept.
    int current = Register("Speed", kMessageGuid, QZCID_3DENTITY, 4);
    ASSERT_EQ(current, 5);
    // Two categories of its own put the file's "Motion" (index 1 there)
    // at index 2 here: the type follows the category, not its old index.
    Manager()->AddCategory("Other", 0);
    Manager()->AddCategory("Else", 0);
    QzStateChunk* object = ObjectChunkWithType(0);
    QzObjectDescriptor d{};
    // The descriptor lets LoadData reach the object's chunk, whose numbers it rewrites in place.
    d.chunk = object;
    ASSERT_EQ(Manager()->LoadData(saved, &d, 1), QZ_OK);
    EXPECT_EQ(TypeIn(object), 5);
    // The running engine's record wins; the category comes from the file.
    EXPECT_EQ(Manager()->GetAttributeParameterGUID(5), kMessageGuid);
    EXPECT_STREQ(Manager()->GetAttributeCategory(5), "Motion");
    EXPECT_EQ(Manager()->GetAttributeCategoryIndex(5), 2);
    // Unsaved types and categories do not come back, although the file still counts them.
    EXPECT_EQ(Manager()->GetAttributeTypeByName("Secret"), -1);
    EXPECT_EQ(Manager()->GetCategoryByName("Hidden"), -1);
    int size = 0;
    const std::int32_t* table = Manager()->GetRemapTable(&size);
    // One entry for each type number of the file, indexed by that number: 0 (Speed) became 5, and
    // 1 (Secret) has no type here and gives -1.
    ASSERT_EQ(size, 2);
    EXPECT_EQ(table[0], 5);
    EXPECT_EQ(table[1], -1);
    // The load takes neither chunk over; both stay the caller's to delete.
    DeleteQzStateChunk(object);
    DeleteQzStateChunk(saved);
}

// Pins the order of fields in the file: the two counts, then the categories, then the types. Each
// entry opens with 0 if it is not saved, and nothing more, or with 1 and its record.
TEST(AttributeFiles, SavedLayout) {
    Manager()->AddCategory("Hidden", QZ_ATTRIBUTE_NOTSAVED);
    Manager()->AddCategory("Motion", 2);
    int speed = Register("Speed", kAttributeGuid, QZCID_3DENTITY, 0x11);
    Manager()->SetAttributeCategory(speed, "Motion");
    Register("Secret", kNone, QZCID_BEOBJECT, QZ_ATTRIBUTE_NOTSAVED);
    QzStateChunk* c = Manager()->SaveData(nullptr, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), 82);
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(82));
    EXPECT_EQ(c->ReadInt(), 2);  // categories
    EXPECT_EQ(c->ReadInt(), 2);  // types
    // Hidden: an entry of the single value 0. It keeps its place so that the positions of later
    // categories equal the indexes stored with the types.
    EXPECT_EQ(c->ReadDword(), 0u);
    EXPECT_EQ(c->ReadDword(), 1u);
    char* text = nullptr;
    // ReadString hands over a new buffer, which the caller frees with delete[].
    c->ReadString(&text);
    EXPECT_STREQ(text, "Motion");
    delete[] text;
    EXPECT_EQ(c->ReadDword(), 2u);
    EXPECT_EQ(c->ReadDword(), 1u);
    c->ReadString(&text);
    EXPECT_STREQ(text, "Speed");
    delete[] text;
    EXPECT_EQ(c->ReadGuid(), kAttributeGuid);
    // Motion's index with Hidden counted: 1, not 0.
    EXPECT_EQ(c->ReadInt(), 1);
    EXPECT_EQ(c->ReadInt(), QZCID_3DENTITY);
    EXPECT_EQ(c->ReadDword(), 0x11u);
    EXPECT_EQ(c->ReadDword(), 0u);
    DeleteQzStateChunk(c);
}

TEST(AttributeFiles, DamagedCountsAndCategoryIndexes) {
    // Written by hand in the layout above: no categories, and one saved type.
    QzStateChunk* c = CreateQzStateChunk(82);
    c->StartWrite();
    c->WriteIdentifier(82);
    c->WriteInt(0);
    c->WriteInt(1);
    c->WriteDword(1);
    c->WriteString("Odd");
    c->WriteGuid(kNone);
    c->WriteInt(7);  // a category the file does not have
    c->WriteInt(QZCID_BEOBJECT);
    c->WriteDword(0);
    c->CloseChunk();
    // An index outside the file's categories is no reason to refuse the load: the type is
    // registered and left without category.
    ASSERT_EQ(Manager()->LoadData(c, nullptr, 0), QZ_OK);
    int odd = Manager()->GetAttributeTypeByName("Odd");
    ASSERT_GE(odd, 0);
    EXPECT_EQ(Manager()->GetAttributeCategoryIndex(odd), -1);
    DeleteQzStateChunk(c);

    QzStateChunk* huge = CreateQzStateChunk(82);
    huge->StartWrite();
    huge->WriteIdentifier(82);
    // Both counts promise over two billion entries and none follows. The load has to end with the
    // data, not with the counts, and still answers QZ_OK.
    huge->WriteInt(0x7FFFFFFF);
    huge->WriteInt(0x7FFFFFFF);
    huge->CloseChunk();
    EXPECT_EQ(Manager()->LoadData(huge, nullptr, 0), QZ_OK);
    DeleteQzStateChunk(huge);
}

TEST(AttributeTypes, ParameterTypeComesFromTheParameterManager) {
    constexpr QzGUID kIntGuid{0x5A5716FD, 0x44E276D7};
    int t = Register("Count", kIntGuid);
    int expected = QzGetParameterManager()->ParameterGuidToType(kIntGuid);
    // Rules out 0 and -1, the answers for types that are not there, so the comparisons below
    // cannot pass on two failures.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(Manager()->GetAttributeParameterType(t), expected);
    EXPECT_EQ(Manager()->GetAttributeParameterType("Count"), expected);
}

// Empty tables give a chunk with two zero counts rather than null, so a null chunk is left to mean
// an error to LoadData.
TEST(AttributeFiles, EmptyTablesStillSaveAChunk) {
    QzStateChunk* saved = Manager()->SaveData(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    saved->StartRead();
    ASSERT_TRUE(saved->SeekIdentifier(QzAttributeManager::kChunkId));
    EXPECT_EQ(saved->ReadInt(), 0);
    EXPECT_EQ(saved->ReadInt(), 0);
    DeleteQzStateChunk(saved);
    EXPECT_EQ(Manager()->LoadData(nullptr, nullptr, 0), QZERR_INVALIDPARAMETER);
}

TEST(AttributeFiles, OlderChunksAreTranslatedOnceThroughTheirBlock) {
    Register("Speed");
    QzStateChunk* saved = Manager()->SaveData(nullptr, 0);
    Manager()->PreClearAll();
    // Takes number 0, so that Speed, 0 in the file, becomes 1 here and the translation can be
    // seen.
    Register("x");
    Register("Speed");
    // Without object chunks the load only leaves the table 0 -> 1, which RemapChunkTypes uses
    // later, after the file's chunk is gone.
    Manager()->LoadData(saved, nullptr, 0);
    DeleteQzStateChunk(saved);

    // A chunk image without position lists, as older engines wrote them.
    QzStateChunk* written = ObjectChunkWithType(0);
    std::vector<std::uint32_t> image(written->GetDataSize());
    // Copies the bare data words; the position lists are not among them, so the new chunk has no
    // record of where its types lie.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = written->GetData()[i];
    QzStateChunk* old = CreateQzStateChunk(QZCID_BEOBJECT);
    old->AttachData(image.data(), static_cast<std::uint32_t>(image.size() * 4),
                    static_cast<std::uint32_t>(image.size()));
    // The absent list is what tells an unconverted chunk from a converted one.
    ASSERT_EQ(old->GetManagerList(), nullptr);
    old->StartRead();
    // The conversion works on the block at the reading position, so the caller must have found the
    // block first.
    ASSERT_TRUE(old->SeekIdentifier(17));
    Manager()->RemapChunkTypes(old);
    ASSERT_NE(old->GetManagerList(), nullptr);
    // The caller reads the block from its start, where the conversion left it.
    EXPECT_EQ(old->StartReadSequence(), 1);
    EXPECT_EQ(old->ReadObjectIDSequence(), 0u);
    QzGUID guid{};
    old->StartManagerReadSequence(&guid);
    EXPECT_EQ(guid, QzAttributeManager::kGuid);
    EXPECT_EQ(old->ReadManagerIntSequence(), 1);
    EXPECT_EQ(TypeIn(old), 1);
    old->StartRead();
    old->SeekIdentifier(17);
    // A second translation would look up 1, which the table of one entry does not have, and so
    // lose the type.
    Manager()->RemapChunkTypes(old);  // already converted: nothing
    EXPECT_EQ(TypeIn(old), 1);
    DeleteQzStateChunk(old);
    DeleteQzStateChunk(written);
}

}  // namespace
