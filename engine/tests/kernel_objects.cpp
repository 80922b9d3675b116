/*
 * Exercises the object kernel through its public calls: how ids are handed out and reused, how
 * objects are found by id, class or name, who is told of a deletion, and what clear-all keeps.
 * Many cases compare against literal ids such as 1, 2 and 3, so they depend on starting with no
 * objects and on the order in which they create theirs. Static records in the test fixtures, such
 * as the notices heard and the fake render contexts, are shared between cases, and a case that
 * reads them resets them first or clears what it added. Cases about memory or very large ids run
 * in a process of their own, because the id table outlives its objects. The last part removes
 * entries from class lists in many patterns and checks every way of reading a list against a plain
 * vector kept alongside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "kernel_fixtures.h"
#include "sys/sanitizer.h"

using kerneltest::TestObject;

namespace {

// Records the deletion callbacks it receives.
class DeletionWatcher : public QzBaseManager {
public:
    DeletionWatcher() { guid_ = QzGUID(0xDE1E7E00, 1); }
    // The manager list would otherwise hold a pointer to a dead stack object when a failed ASSERT
    // leaves a case before its own unregister call. On the normal path this is a second
    // unregister, so its result is ignored.
    ~DeletionWatcher() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return QZMANAGER_ONOBJECTTOBEDELETED | QZMANAGER_ONOBJECTDELETED; }
    QZERROR OnObjectToBeDeleted(QZ_ID id) override {
        // Looking the id up inside the callback records the order of events: the id must still
        // resolve in the first callback and must have stopped resolving by the second.
        events.push_back("before " + std::to_string(id) + (QzGetObject(id) ? " live" : " gone"));
        return 0;
    }
    QZERROR OnObjectDeleted(QZ_ID id) override {
        events.push_back("after " + std::to_string(id) + (QzGetObject(id) ? " live" : " gone"));
        return 0;
    }
    std::vector<std::string> events;
};

}  // namespace

TEST(KernelObjects, IdsStartAtOneAndResolve) {
    QzObject* a = CreateQzObject("a");
    QzObject* b = CreateQzObject(nullptr);
    QzObject* c = CreateQzObject("c");
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(b->GetID(), 2u);
    EXPECT_EQ(c->GetID(), 3u);
    EXPECT_EQ(QzGetObject(2), b);
    // Id 0 stands for no object, and 4 is one past the last id handed out; both resolve to null.
    EXPECT_EQ(QzGetObject(0), nullptr);
    EXPECT_EQ(QzGetObject(4), nullptr);
    EXPECT_EQ(b->GetName(), nullptr);
    EXPECT_EQ(a->GetClassID(), QZCID_OBJECT);
}

TEST(KernelObjects, FreedIdsAreReusedLastInFirstOut) {
    std::vector<QzObject*> objects;
    for (int i = 0; i < 10; ++i) objects.push_back(CreateQzObject(nullptr));
    // Ids 1 to 10 are in use. Freeing 7 and then 9 stacks them, so the next three objects get 9,
    // then 7, and then 11 once the stack is empty.
    EXPECT_EQ(QzDestroyObjectAndFreeID(7), QZ_OK);
    EXPECT_EQ(QzDestroyObjectAndFreeID(9), QZ_OK);
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 9u);
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 7u);
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 11u);
}

TEST(KernelObjects, DestroyedIdIsNotReusedWithoutFreeing) {
    for (int i = 0; i < 5; ++i) CreateQzObject(nullptr);
    // Id 5 is the highest, and still the next object gets 6: destroying alone does not make an id
    // available again, only the variant that frees it does.
    EXPECT_EQ(QzDestroyObject(QZ_ID(5)), QZ_OK);
    EXPECT_EQ(QzGetObject(5), nullptr);
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 6u);
}

TEST(KernelObjects, FreeingADeadIdTwiceNeverSharesAnId) {
    for (int i = 0; i < 5; ++i) CreateQzObject(nullptr);
    EXPECT_EQ(QzDestroyObjectAndFreeID(3), QZ_OK);
    // A second free has to be refused without stacking the id again. If 3 were stacked twice, both
    // objects created below would get id 3 and the table could hold only one of them.
    EXPECT_EQ(QzDestroyObjectAndFreeID(3), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzDestroyObjectAndFreeID(77), QZERR_INVALIDPARAMETER);
    QzObject* first = CreateQzObject(nullptr);
    QzObject* second = CreateQzObject(nullptr);
    EXPECT_EQ(first->GetID(), 3u);
    EXPECT_EQ(second->GetID(), 6u);
    EXPECT_EQ(QzGetObject(3), first);
}

TEST(KernelObjects, EmptyingDeletesInIdOrderAndForgetsFreedIds) {
    DeletionWatcher watcher;
    ASSERT_EQ(QzRegisterNewManager(&watcher), QZ_OK);
    for (int i = 0; i < 4; ++i) CreateQzObject(nullptr);
    ASSERT_EQ(QzDestroyObjectAndFreeID(3), QZ_OK);
    // Destroying object 3 has already recorded two events; they are dropped so that the list below
    // holds only what the emptying causes.
    watcher.events.clear();
    QzGetCurrentStats()->SpriteCount = 6;
    QzGetObjectManager()->DeleteAllObjects();
    const std::vector<std::string> expected = {"before 1 live", "after 1 gone",  "before 2 live",
                                               "after 2 gone",  "before 4 live", "after 4 gone"};
    EXPECT_EQ(watcher.events, expected);
    EXPECT_EQ(QzGetObjectManager()->GetHighestId(), 0u);
    EXPECT_EQ(QzGetCurrentStats()->SpriteCount, 0);
    // Id 3 was waiting for reuse when everything was deleted. Getting 1 here shows that the
    // waiting ids are dropped along with the objects; if they were kept, this object would get 3.
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 1u);
    QzUnRegisterManager(&watcher);
}

TEST(KernelObjects, TableGrowsByAHundredAndKeepsEveryId) {
    std::vector<QzObject*> objects;
    // Slot 0 belongs to no object, so 999 objects fill slots 1 to 999 of a table of 1000. The next
    // one needs slot 1000, which makes the table grow to 1100.
    for (int i = 0; i < 999; ++i) objects.push_back(CreateQzObject(nullptr));
    EXPECT_EQ(QzGetObjectManager()->GetTableCapacity(), 1000u);
    objects.push_back(CreateQzObject(nullptr));
    EXPECT_EQ(objects.back()->GetID(), 1000u);
    EXPECT_EQ(QzGetObjectManager()->GetTableCapacity(), 1100u);
    // Growing must carry over each entry: the object at index i of the vector has to be found
    // under id i + 1 still.
    for (std::size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(QzGetObject(static_cast<QZ_ID>(i + 1)), objects[i]);
}

TEST(KernelObjects, NewObjectJoinsItsClassListAtTheNextQuery) {
    TestObject* a = new TestObject(33, "a");
    // The list is read between creations on purpose: an object made after the list was read must
    // turn up in the next read.
    EXPECT_EQ(QzGetObjectsCountByClassID(33), 1);
    EXPECT_EQ(QzGetObjectsListByClassID(33)[0], a->GetID());
    TestObject* b = new TestObject(33, "b");
    new TestObject(34, "c");
    EXPECT_EQ(QzGetObjectsCountByClassID(33), 2);
    EXPECT_EQ(QzGetObjectsListByClassID(33)[1], b->GetID());
    EXPECT_EQ(QzGetObjectsCountByClassID(54), 0);
    EXPECT_EQ(QzGetObjectsListByClassID(-1), nullptr);

    QZ_ID ids[8] = {};
    // Without a buffer the call only counts. With the flag at 0 just the two objects of class 33
    // count; with 1, derived classes count as well, which adds the object of class 34 and gives 3.
    EXPECT_EQ(QzObjectsByClass(33, 0, nullptr), 2);
    EXPECT_EQ(QzObjectsByClass(33, 1, ids), 3);
    // The own class comes before the derived one, so ids 1 and 2 are followed by 3, the object of
    // class 34.
    EXPECT_EQ(ids[2], 3u);
    EXPECT_EQ(QzObjectsByClass(60, 1, ids), 0);

    QzObjectArray array;
    EXPECT_EQ(QzGetObjectListByType(33, nullptr, 0), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzGetObjectListByType(33, &array, 1), QZ_OK);
    ASSERT_EQ(array.GetCount(), 3);
    // Appended at the rear, class by class in id order.
    EXPECT_EQ(array.PositionFind(0), a);
    EXPECT_EQ(array.PositionFind(1), b);
    EXPECT_EQ(array.PositionFind(2)->GetClassID(), 34);
}

TEST(KernelObjects, NameSearchesAreExactAndOrdered) {
    TestObject* a = new TestObject(33, "Box");
    new TestObject(33, "box");
    TestObject* c = new TestObject(34, "Box");
    TestObject* d = new TestObject(33, "Box");
    EXPECT_EQ(QzGetObjectByName("Box"), a);
    // The second argument is the object to go on from, itself left out. The ids are 1 for a, 2 for
    // "box", 3 for c and 4 for d, so the search over all classes gives a, c, d and then null.
    EXPECT_EQ(QzGetObjectByName("Box", a), c);
    EXPECT_EQ(QzGetObjectByName("Box", c), d);
    EXPECT_EQ(QzGetObjectByName("Box", d), nullptr);
    EXPECT_EQ(QzGetObjectByName(nullptr), nullptr);
    // With a class given, a search from the start passes over a, which has the right name but
    // class 33, and stops at c.
    EXPECT_EQ(QzGetObjectByName("Box", 34, nullptr), c);
    EXPECT_EQ(QzGetObjectByNameAndClass("Box", 33, nullptr), a);
    EXPECT_EQ(QzGetObjectByNameAndClass("Box", 33, a), d);
    EXPECT_EQ(QzGetObjectByNameAndClass("Box", 33, c), nullptr);  // not in that list
    // Including derived classes, the search finishes class 33 before it turns to class 34. The
    // order is therefore a, d, c, that is ids 1, 4, 3, and not the order of ids.
    EXPECT_EQ(QzGetObjectByNameAndParentClass("Box", 33, nullptr), a);
    EXPECT_EQ(QzGetObjectByNameAndParentClass("Box", 33, a), d);
    EXPECT_EQ(QzGetObjectByNameAndParentClass("Box", 33, d), c);
    EXPECT_EQ(QzGetObjectByNameAndParentClass("Box", 33, c), nullptr);

    // A search told to go on from a destroyed object has to end with null. Were the dead pointer
    // taken for "from the start", a would be found again and a loop over the matches could run
    // forever.
    QzObject* stale = d;
    QzDestroyObject(d);
    EXPECT_EQ(QzGetObjectByName("Box", stale), nullptr);
    EXPECT_EQ(QzGetObjectByName("Box", 33, stale), nullptr);
    EXPECT_EQ(QzGetObjectByNameAndClass("Box", 33, stale), nullptr);
    EXPECT_EQ(QzGetObjectByNameAndParentClass("Box", 33, stale), nullptr);
}

TEST(KernelObjects, DeletionToldToManagersAndObjects) {
    DeletionWatcher watcher;
    ASSERT_EQ(QzRegisterNewManager(&watcher), QZ_OK);
    TestObject* a = new TestObject(33, "a");
    TestObject* b = new TestObject(30, "b");
    TestObject* owner = new TestObject(19, "owner");
    QZ_ID bid = b->GetID();

    TestObject::heard.clear();
    EXPECT_EQ(QzDestroyObject(b), QZ_OK);
    // The deleted object hears its own deletion with the others.
    const TestObject::Heard itself{bid, QZNOTIFY_DELETE, bid, 30};
    // The notice is searched for among all those heard, as this case does not fix the order in
    // which objects are told.
    EXPECT_NE(std::find(TestObject::heard.begin(), TestObject::heard.end(), itself), TestObject::heard.end());
    EXPECT_EQ(a->deleteNotices, 1);
    EXPECT_EQ(a->lastDeleted, bid);
    EXPECT_EQ(owner->deleteNotices, 1);
    ASSERT_EQ(watcher.events.size(), 2u);
    EXPECT_EQ(watcher.events[0], "before 2 live");
    EXPECT_EQ(watcher.events[1], "after 2 gone");
    ASSERT_FALSE(kerneltest::RenderNotices().empty());
    // The render side gets a notice of its own with the id and the class of the deleted object.
    // Both are compared with values taken before the deletion, since b can no longer be asked.
    EXPECT_EQ(kerneltest::RenderNotices().back().kind, 1);
    EXPECT_EQ(kerneltest::RenderNotices().back().id, bid);
    EXPECT_EQ(kerneltest::RenderNotices().back().cid, 30);
    EXPECT_EQ(QzGetObjectsCountByClassID(30), 0);

    // The owner is left out of the notification of what it destroys.
    TestObject* part = new TestObject(30, "part");
    EXPECT_EQ(QzDestroyObjectByOwner(part, owner), QZ_OK);
    // The count stays at 1, from the deletion of b, while the uninvolved object a goes up to 2.
    EXPECT_EQ(owner->deleteNotices, 1);
    EXPECT_EQ(a->deleteNotices, 2);

    // Deleting tells the managers but not the objects.
    TestObject* quiet = new TestObject(30, "quiet");
    EXPECT_EQ(QzDeleteObject(quiet), QZ_OK);
    EXPECT_EQ(a->deleteNotices, 2);
    QzUnRegisterManager(&watcher);
}

TEST(KernelObjects, DeadPointersAndIdsAreRefused) {
    TestObject* a = new TestObject(33, "a");
    QzObject* stale = a;
    QzDeleteObject(a);
    // The two calls answer differently for a dead pointer: destroying it counts as done, whereas
    // deleting it is an invalid parameter. By id, as with id 1 further down, destroying is refused
    // as well.
    EXPECT_EQ(QzDestroyObject(stale), QZ_OK);
    EXPECT_EQ(QzDeleteObject(stale), QZERR_INVALIDPARAMETER);
    // The cast picks the overload that takes an id; a bare 0 could equally be a null object
    // pointer and would not compile.
    EXPECT_EQ(QzDeleteObject(QZ_ID(0)), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzDeleteObject(QZ_ID(500)), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzDestroyObject(QZ_ID(1)), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzNotifyDelete(static_cast<QzObject*>(nullptr)), QZERR_INVALIDPARAMETER);
    // Here the range decides and not whether the object lives: 900 is past the ids handed out and
    // is refused, while 1 was handed out and is accepted although its object is gone.
    EXPECT_EQ(QzGetObjectManager()->DestroyObjectNotifyClasses(900, nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(QzGetObjectManager()->DestroyObjectNotifyClasses(1, nullptr), QZ_OK);
}

TEST(KernelObjects, ClassMaskLimitsWhoIsTold) {
    TestObject* entity = new TestObject(33, "e");
    TestObject* material = new TestObject(30, "m");
    TestObject* victim = new TestObject(31, "t");
    // Bit n of the mask lets class n be told. Only bit 30 is set, so the object of class 30 hears
    // of the deletion and the one of class 33 does not.
    std::uint32_t mask[2] = {1u << 30, 0};
    EXPECT_EQ(QzGetObjectManager()->DestroyObjectNotifyClasses(victim->GetID(), mask), QZ_OK);
    EXPECT_EQ(material->deleteNotices, 1);
    EXPECT_EQ(entity->deleteNotices, 0);
    EXPECT_EQ(QzGetObject(3), nullptr);

    // Classes from 32 on take their bit in the second word.
    TestObject* object3d = new TestObject(34, "o");
    TestObject* second = new TestObject(31, "t2");
    // Class 34 falls on bit 34 - 32 = 2 of the second word. The first word is 0, so the count of
    // the object of class 30 stays at 1 from the deletion before.
    const std::uint32_t high[2] = {0, 1u << (34 - 32)};
    EXPECT_EQ(QzGetObjectManager()->DestroyObjectNotifyClasses(second->GetID(), high), QZ_OK);
    EXPECT_EQ(object3d->deleteNotices, 1);
    EXPECT_EQ(material->deleteNotices, 1);
    EXPECT_EQ(entity->deleteNotices, 0);
}

TEST(KernelObjects, NotificationsOfTheBaseObject) {
    QzObject* named = CreateQzObject("four");
    QzObject* unnamed = CreateQzObject(nullptr);
    // An object without a name reports 16 bytes. A name adds its letters and no terminator: "four"
    // gives 16 + 4 = 20.
    EXPECT_EQ(QzGetObjectSize(named), 20);
    EXPECT_EQ(QzGetObjectSize(unnamed), 16);
    EXPECT_EQ(QzGetObjectSize(nullptr), 0);
    EXPECT_EQ(QzNotifyMove(named), QZERR_NOTIFICATIONUNUSED);
    EXPECT_EQ(QzIsObjectUsed(named, unnamed), 0);
    EXPECT_EQ(named->Notify(9, 0, 0), QZERR_NOTIFICATIONUNUSED);
    TestObject* last = new TestObject(33, "last");
    QzCheckAll();
    EXPECT_EQ(last->checks, 1);

    // Use and single deletion notices name the other object and, for a
    // deletion, the class of the object told.
    TestObject::heard.clear();
    EXPECT_EQ(QzIsObjectUsed(last, named), 0);
    QzIsObjectUsed(last, nullptr);
    QzNotifyDelete(last, named);
    QzNotifyDelete(last, nullptr);
    // With nobody to tell, nothing may be recorded. Five calls are made, but the expected list has
    // four entries.
    QzNotifyDelete(nullptr, named);
    const QZ_ID id = last->GetID();
    const std::vector<TestObject::Heard> expected = {{id, QZNOTIFY_ISUSED, named->GetID(), 0},
                                                     {id, QZNOTIFY_ISUSED, 0, 0},
                                                     {id, QZNOTIFY_DELETE, named->GetID(), 33},
                                                     {id, QZNOTIFY_DELETE, 0, 33}};
    EXPECT_EQ(TestObject::heard, expected);
}

TEST(KernelObjects, CopiesOfBaseObjects) {
    QzObject* source = CreateQzObject("src");
    int data = 5;
    source->SetAppData(&data);
    QzObject* copy = QzCreateCopy(const_cast<char*>("dup"), source);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "dup");
    // The application data is a bare pointer, so source and copy refer to the same int.
    EXPECT_EQ(copy->GetAppData(), &data);
    EXPECT_EQ(QzCreateCopy(nullptr, nullptr), nullptr);

    QzObject* target = copy;
    EXPECT_EQ(source->CreateCopy(nullptr, &target), QZERR_INVALIDPARAMETER);  // exactly class 1
    EXPECT_EQ(source->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);

    // Being static, the counter can be used by the lambda below without a capture, which keeps the
    // lambda convertible to a plain function pointer. It is set to 0 separately because a static
    // is initialized only once per process.
    static int calls;
    calls = 0;
    QzCopyContext context;
    context.target = &target;
    // The target is called "dup" at this point; with the name flag set, the copy overwrites that
    // with the name of the source.
    context.copyFlags = QZCOPY_NAME;
    context.callback = [](QzObject*, std::uint32_t*, std::uint32_t*, void*) { ++calls; };
    EXPECT_EQ(source->Copy(&context), QZ_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_STREQ(target->GetName(), "src");

    // A target of class 33 does not match the source's class, so the copy is refused.
    TestObject other(33, "other");
    QzObject* wrong = &other;
    context.target = &wrong;
    EXPECT_EQ(source->Copy(&context), QZERR_INVALIDPARAMETER);
}

TEST(KernelObjects, RemapTableDuringALoad) {
    QzObjectManager* m = QzGetObjectManager();
    // With no remap open, an id maps to itself. While one is open, an index that was not set maps
    // to 0 instead, so that an unknown reference does not reach an unrelated object.
    EXPECT_EQ(m->RemapId(42), 42u);
    QzObject* a = CreateQzObject("a");
    // A count of 4 admits indexes 0 to 3. Index 2 is kept, while 9 and -1 are dropped without an
    // error.
    m->BeginIdRemap(4);
    EXPECT_EQ(m->IsRemapping(), 1);
    m->SetRemappedId(a, 2);
    m->SetRemappedId(a, 9);
    m->SetRemappedId(a, -1);
    m->BeginIdRemap(100);  // already open: unchanged
    // Had the second begin raised the count to 100, index 9 would now be kept; that it still maps
    // to 0 shows the count of 4 stands.
    m->SetRemappedId(a, 9);
    EXPECT_EQ(m->RemapId(9), 0u);
    EXPECT_EQ(m->RemapId(2), a->GetID());
    EXPECT_EQ(m->RemapId(1), 0u);
    EXPECT_EQ(m->RemapId(4), 0u);
    EXPECT_EQ(m->RemapId(-5), 0u);
    m->EndIdRemap();
    EXPECT_EQ(m->IsRemapping(), 0);
    EXPECT_EQ(m->RemapId(2), 2u);
}

// The table is kept from one remap to the next: what one remap set is gone
// at the next, a smaller one maps nothing beyond its count, a larger one
// maps nothing it did not set.
TEST(KernelObjects, ARemapStartsEmptyWhateverTheOneBeforeSet) {
    QzObjectManager* m = QzGetObjectManager();
    QzObject* a = CreateQzObject("a");
    m->BeginIdRemap(8);
    for (int i : {1, 3, 7}) m->SetRemappedId(a, i);
    m->EndIdRemap();
    struct Case {
        int count;
        std::vector<int> set;
    };
    // Each remap follows one that set other indexes. The first sets nothing after 1, 3 and 7 were
    // set, the second has a smaller count, the third a larger one, and the last sets 3 again but
    // not 1 or 7.
    const Case cases[] = {{8, {}}, {4, {2}}, {16, {12}}, {8, {3}}};
    for (const Case& c : cases) {
        m->BeginIdRemap(c.count);
        for (int i : c.set) m->SetRemappedId(a, i);
        // Going up to 19 also reads indexes past the largest count, 16, which have to map to 0.
        for (int i = 0; i < 20; ++i) {
            const bool set = std::find(c.set.begin(), c.set.end(), i) != c.set.end();
            EXPECT_EQ(m->RemapId(i), set ? a->GetID() : 0u) << "count " << c.count << ", index " << i;
        }
        m->SetRemappedId(a, c.count);  // beyond the count: not kept
        EXPECT_EQ(m->RemapId(c.count), 0u);
        m->EndIdRemap();
    }
    QzDestroyObject(a);
}

// An index is the 32 bits of an id, as high as a session's ids go: a remap
// over indexes that far apart costs what it sets.
TEST(KernelObjects, ARemapOverIdsFarApartCostsWhatItSets) {
    QzObjectManager* m = QzGetObjectManager();
    QzObject* a = CreateQzObject("a");
    QzObject* b = CreateQzObject("b");
    // The values lie on both sides of 2^24 and of the sign bit. They are passed as int, so the
    // upper ones arrive negative and must be read as unsigned 32-bit indexes; 0xFFFFFFFE is the
    // last one below the count.
    const QZ_ID far[] = {3, 0x00FFFFFF, 0x01000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE};
    // What is measured is the peak rise, so a large block that is allocated and released again
    // would show too. A flat table with four bytes for each index would need 16 GiB, while the
    // limit below is 1 MiB.
    const long rise = zelktest::PeakResidentRiseKib([&] {
        m->BeginIdRemap(static_cast<int>(0xFFFFFFFFu));
        // Neighbouring entries get different objects, so an index that lands in the slot of the
        // one beside it gives the wrong id.
        for (std::size_t i = 0; i < std::size(far); ++i) m->SetRemappedId(i % 2 ? b : a, static_cast<int>(far[i]));
        for (std::size_t i = 0; i < std::size(far); ++i)
            EXPECT_EQ(m->RemapId(static_cast<int>(far[i])), (i % 2 ? b : a)->GetID()) << far[i];
        // 4 and 0x80000001 each follow directly on an index that was set, and 0xFFFFFFFF equals
        // the count and is therefore outside it.
        for (QZ_ID unset : {QZ_ID{4}, QZ_ID{0x80000001}, QZ_ID{0xFFFFFFFF}})
            EXPECT_EQ(m->RemapId(static_cast<int>(unset)), 0u) << unset;
        m->EndIdRemap();
    });
    EXPECT_LT(rise, 1024) << "KiB for " << std::size(far) << " entries";
    // The next remap, dense or not, starts empty.
    for (int count : {16, static_cast<int>(0xFFFFFFFFu)}) {
        m->BeginIdRemap(count);
        EXPECT_EQ(m->RemapId(3), 0u) << count;
        // This index was set to b in the remap before. With a count of 16 it is out of range, and
        // with the large count it is in range but must have been forgotten.
        EXPECT_EQ(m->RemapId(static_cast<int>(0x7FFFFFFFu)), 0u) << count;
        m->EndIdRemap();
    }
}

// A long session hands out ids by the million to objects that soon go (the
// copies kept for undo): the memory the manager keeps follows the objects
// alive, not every id handed out, and the ids keep their meaning. In a
// process of its own: the table's capacity lasts as long as the process.
TEST(KernelObjects, IdsOfObjectsLongGoneKeepNoMemory) {
    zelktest::CheckInAProcessOfItsOwn([] {
        constexpr int kBatch = 10000;
        constexpr int kBatches = 60;
        const auto batch = [] {
            std::vector<QzObject*> made(kBatch);
            for (QzObject*& o : made) o = CreateQzObject(nullptr);
            // Deleting does not free the ids, so each batch moves on to 10000 new ones instead of
            // reusing the last.
            for (QzObject* o : made) QzDeleteObject(o);
        };
        QzObject* early = CreateQzObject("early");
        // Memory the allocator takes for the first batch and keeps would otherwise count as
        // growth, so one batch runs before the first measurement.
        batch();  // the allocator's pools as the batches use them
        const long before = zelktest::ResidentKib();
        for (int i = 0; i < kBatches; ++i) batch();
        const long kept = zelktest::ResidentKib() - before;
        // The address checker holds freed memory back in its quarantine.
        if (!sys::kAddressSanitized) {
            // The batches use up 600000 ids. Keeping one 8-byte pointer for each would take about
            // 4700 KiB, which is over this limit of 4096.
            EXPECT_LT(kept, 4 * 1024) << "KiB kept after " << kBatches * kBatch << " ids";
        }
        EXPECT_EQ(QzGetObject(early->GetID()), early);
        // This id belonged to an object of the first batch; it must resolve to null although the
        // memory kept for its range may be gone.
        EXPECT_EQ(QzGetObject(early->GetID() + 5), nullptr);
        QzObject* late = CreateQzObject("late");
        // One batch before the measurement and 60 after it make 61 * 10000 ids, plus one for this
        // object: the distance to the early one is 610001.
        EXPECT_EQ(late->GetID(), early->GetID() + (kBatches + 1) * kBatch + 1);
        EXPECT_EQ(QzGetObject(late->GetID()), late);
        EXPECT_EQ(QzGetObjectByName("late", nullptr), late);
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_OBJECT), 2);
    });
}

// Clear-all over ids spread far apart: what stays keeps its id, the highest
// id comes down to the last of it, and every id above is handed out again.
TEST(KernelObjects, ClearAllOverIdsFarApart) {
    zelktest::CheckInAProcessOfItsOwn([] {
        using kerneltest::FakeContexts;
        QzObjectManager* m = QzGetObjectManager();
        struct Case {
            std::uint32_t beforeKept, afterKept;  // ids skipped
        };
        // The gap lies before the kept objects, after them or on both sides. Sizes run from 255
        // and 257, around a multiple of 256, up to 2^31, where ids pass the sign bit.
        for (Case c : {Case{0, 1u << 24}, Case{1u << 24, 0}, Case{255, 257}, Case{1u << 20, 1u << 31}}) {
            auto* declaration = new TestObject(QZCID_OBJECTDECLARATION, "decl");
            new TestObject(19, "behavioral");
            // Skipping moves the next id on without creating objects, so the distance costs no
            // time or memory here.
            m->SkipIds(c.beforeKept);
            auto* context = new TestObject(QZCID_RENDERCONTEXT, "ctx");
            CreateQzObject("between");
            auto* viewpoint = new TestObject(QZCID_CAMERA, "view");
            m->SkipIds(c.afterKept);
            new TestObject(33, "entity");
            CreateQzObject("last");
            FakeContexts().push_back({context, viewpoint, nullptr, nullptr, 0});

            ASSERT_EQ(QzClearAll(), QZ_OK);
            EXPECT_EQ(m->GetHighestId(), viewpoint->GetID()) << c.beforeKept << ", " << c.afterKept;
            EXPECT_EQ(QzGetObject(declaration->GetID()), declaration);
            EXPECT_EQ(QzGetObject(context->GetID()), context);
            EXPECT_EQ(QzGetObject(viewpoint->GetID()), viewpoint);
            for (const char* gone : {"behavioral", "between", "entity", "last"})
                EXPECT_EQ(QzGetObjectByName(gone, nullptr), nullptr) << gone;
            EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_RENDERCONTEXT), 1);
            EXPECT_EQ(context->checks, 1);
            // The destroyed object "between" leaves a hole below the viewpoint. New ids start
            // after the highest kept id and do not fill that hole.
            EXPECT_EQ(CreateQzObject(nullptr)->GetID(), viewpoint->GetID() + 1);
            // The entry points at the context and viewpoint of this round, which the next line
            // deletes, so it has to go first.
            FakeContexts().clear();
            m->DeleteAllObjects();
        }
    });
}

TEST(KernelObjects, SaveMarksCoverTheTableOfTheSave) {
    QzObjectManager* m = QzGetObjectManager();
    m->StartSaveMarks();
    m->MarkSaved(5);
    m->MarkSaved(999);
    // This id lies beyond the table, so the mark is dropped instead of being written out of
    // bounds; 999 is still inside.
    m->MarkSaved(5000);
    EXPECT_EQ(m->IsMarkedSaved(5), 1);
    EXPECT_EQ(m->IsMarkedSaved(6), 0);
    EXPECT_EQ(m->IsMarkedSaved(999), 1);
    EXPECT_EQ(m->IsMarkedSaved(5000), 0);
    // Marks of an earlier save are not carried into the next.
    m->StartSaveMarks();
    EXPECT_EQ(m->IsMarkedSaved(5), 0);
    m->EndSaveMarks();
    EXPECT_EQ(m->IsMarkedSaved(5), 0);
}

TEST(KernelObjects, ClearAllKeepsWindowContextsAndDeclarations) {
    using kerneltest::FakeContexts;
    CreateQzObject("first");           // id 1: deleted
    new TestObject(19, "behavioral");  // id 2
    // Ids 3 to 20 make the 18 declarations counted at the end.
    for (int i = 3; i <= 20; ++i) new TestObject(QZCID_OBJECTDECLARATION, "decl");
    while (QzGetObjectManager()->GetHighestId() < 37) CreateQzObject(nullptr);
    TestObject* context = new TestObject(QZCID_RENDERCONTEXT, "ctx");    // 38
    TestObject* material = new TestObject(QZCID_MATERIAL, "bg");         // 39
    TestObject* viewpoint = new TestObject(QZCID_CAMERA, "view");        // 40
    TestObject* target = new TestObject(QZCID_TEXTURE, "target");        // 41
    TestObject* offscreen = new TestObject(QZCID_RENDERCONTEXT, "off");  // 42
    for (int i = 0; i < 5; ++i) new TestObject(33, "entity");            // 43..47
    ASSERT_EQ(viewpoint->GetID(), 40u);
    FakeContexts().push_back({context, viewpoint, material, nullptr, 0});
    // This context draws to a texture and has no viewpoint. Clear-all drops it, so its entry
    // disappears and both 41 and 42 are deleted.
    FakeContexts().push_back({offscreen, nullptr, nullptr, target, 0});

    EXPECT_EQ(QzClearAll(), QZ_OK);

    // Of all the objects kept, the viewpoint has the highest id. Ids 41 to 47 all belonged to
    // deleted objects, so 41 is the next one given out.
    EXPECT_EQ(QzGetObjectManager()->GetHighestId(), 40u);
    EXPECT_EQ(QzGetObject(1), nullptr);
    EXPECT_EQ(QzGetObject(2), nullptr);
    EXPECT_NE(QzGetObject(3), nullptr);
    EXPECT_NE(QzGetObject(20), nullptr);
    EXPECT_EQ(QzGetObject(38), context);
    EXPECT_EQ(QzGetObject(39), material);
    EXPECT_EQ(QzGetObject(40), viewpoint);
    ASSERT_EQ(FakeContexts().size(), 1u);
    EXPECT_EQ(FakeContexts()[0].callbacksCleared, 1);
    EXPECT_EQ(kerneltest::MaterialTexturesCleared(), 1);
    // Clear-all has the surviving objects check themselves once, which lets them let go of
    // references to what was deleted.
    EXPECT_EQ(context->checks, 1);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_OBJECTDECLARATION), 18);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_RENDERCONTEXT), 1);
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 41u);
}

TEST(KernelObjects, DestroyDuringClearAllIsLeftToClearAll) {
    TestObject* owned = new TestObject(30, "owned");
    TestObject* owner = new TestObject(30, "owner");
    owner->ownedId = owned->GetID();
    TestObject::destroyed = 0;
    // The owner dies first (highest id first); its own destroy call is
    // answered 0 and clear-all deletes the owned object itself.
    EXPECT_EQ(QzClearAll(), QZ_OK);
    // Two means that each object died exactly once: the owned one was neither left over nor
    // deleted a second time.
    EXPECT_EQ(TestObject::destroyed, 2);
    EXPECT_EQ(QzGetObjectManager()->GetHighestId(), 0u);
    EXPECT_EQ(CreateQzObject(nullptr)->GetID(), 1u);
}

// Managers hear of no deletion made while clear-all runs, also not of one
// a destructor asks for.
TEST(KernelObjects, DeletionsDuringClearAllAreNotToldToManagers) {
    TestObject* owned = new TestObject(30, "owned");
    TestObject* owner = new TestObject(30, "owner");
    owner->ownedId = owned->GetID();
    owner->ownedDeleteOnly = true;
    DeletionWatcher watcher;
    ASSERT_EQ(QzRegisterNewManager(&watcher), QZ_OK);
    TestObject::destroyed = 0;
    EXPECT_EQ(QzClearAll(), QZ_OK);
    EXPECT_EQ(TestObject::destroyed, 2);
    // This differs from DeleteAllObjects, which reports each deletion to the managers before and
    // after.
    EXPECT_EQ(watcher.events, std::vector<std::string>{});
    QzUnRegisterManager(&watcher);
}

TEST(KernelObjects, StatisticsCountersZeroedWhenCleared) {
    QzGetCurrentStats()->EntityCount = 4;
    QzGetLastStats()->TextureCount = 2;
    QzGetCurrentStats()->FaceCount = 9;
    QzClearAll();
    EXPECT_EQ(QzGetCurrentStats()->EntityCount, 0);
    EXPECT_EQ(QzGetLastStats()->TextureCount, 0);
    // Clearing resets the counters of objects, in the current and in the last statistics, but not
    // every field: this one keeps its 9.
    EXPECT_EQ(QzGetCurrentStats()->FaceCount, 9);
}

TEST(KernelObjects, RootEntitiesGoToTheFront) {
    // Stand-in entities of other cases (a kept context's viewpoint among
    // them) would be asked for their parents too.
    kerneltest::FakeContexts().clear();
    ASSERT_EQ(QzClearAll(), QZ_OK);
    QzObjectArray array;
    EXPECT_EQ(QzFindRootEntities(nullptr), QZERR_INVALIDPARAMETER);
    new TestObject(30, "material");
    // Entities are asked for their parents: they are real ones.
    QzObject* e1 = CreateQz3dEntity("e1");
    QzObject* e2 = CreateQz3dObject("e2");
    EXPECT_EQ(QzFindRootEntities(&array), QZ_OK);
    ASSERT_EQ(array.GetCount(), 2);
    // Each root found is put at the front of the array, so the entity created last comes first.
    // The object of class 30 is no entity and is left out.
    EXPECT_EQ(array.PositionFind(0), e2);
    EXPECT_EQ(array.PositionFind(1), e1);
    // Real entities would take the stand-ins of later cases for entities.
    QzDestroyObject(e1);
    QzDestroyObject(e2);
}

TEST(KernelObjects, BaseStateIsAnEmptyChunkOfClassOne) {
    QzObject* named = CreateQzObject("a name of 20 letters");
    EXPECT_EQ(QzSaveObjectState(nullptr, 0), nullptr);
    QzStateChunk* state = QzSaveObjectState(named, 0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetChunkClassID(), QZCID_OBJECT);
    EXPECT_EQ(state->GetChunkVersion(), 5);
    ASSERT_NE(state->GetCursor(), nullptr);
    // The cursor is still at 0 because the base object writes nothing of its own. The space is
    // only reserved, from the object's size: 16 bytes plus the 20 letters of the name.
    EXPECT_EQ(state->GetCursor()->position, 0u);
    EXPECT_GE(state->GetAllocatedWords() * 4, 36u);  // room for 16 + 20 bytes
    QzStateChunk* saved = named->Save(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetChunkClassID(), QZCID_OBJECT);
    EXPECT_EQ(QzReadObjectState(named, state), QZ_OK);
    EXPECT_EQ(QzReadObjectState(nullptr, state), QZERR_INVALIDPARAMETER);
    // Both saving calls hand the chunk over to the caller, who has to delete it.
    DeleteQzStateChunk(state);
    DeleteQzStateChunk(saved);
}

namespace {

// A run of removals from one class list: objects of class 33 named "n",
// every other one also with an object of class 34 beside it; `removed`
// gives, in order, the creation indexes of those destroyed.
struct ClassListRun {
    const char* what;
    int count;
    std::vector<int> removed;
    bool readEachStep = false;  // the list read after every removal
    bool freeIds = false;       // the ids freed for reuse
    int addedAfter = 0;         // objects of class 33 made at the end
};

// The end is left out in both directions: Positions(224, 74, -1) runs from 224 down to 75, which
// is 150 positions. The sign of step chooses the direction, and step must not be 0.
std::vector<int> Positions(int from, int to, int step) {
    std::vector<int> out;
    for (int i = from; step > 0 ? i < to : i > to; i += step) out.push_back(i);
    return out;
}

std::vector<QZ_ID> ListOf(QZ_CLASSID cid) {
    const int count = QzGetObjectsCountByClassID(cid);
    const QZ_ID* ids = QzGetObjectsListByClassID(cid);
    // The ids are copied, so the result stays valid when the manager's list changes later. An
    // empty list gives an empty vector without touching the pointer, which can be null.
    return count > 0 ? std::vector<QZ_ID>(ids, ids + count) : std::vector<QZ_ID>{};
}

// Every way a class list is read, against the list of entry the removals
// leave: each id of a removed object taken from its place, the later ones
// moving up.
void ExpectClassLists(const std::vector<QZ_ID>& own, const std::vector<QZ_ID>& other) {
    EXPECT_EQ(ListOf(33), own);
    EXPECT_EQ(ListOf(34), other);
    std::vector<QZ_ID> byClass(own.size());
    EXPECT_EQ(QzObjectsByClass(33, 0, byClass.data()), static_cast<int>(own.size()));
    EXPECT_EQ(byClass, own);
    QzObjectArray array;
    QzGetObjectListByType(33, &array, 0);
    std::vector<QZ_ID> byType;
    // A null element is recorded as 0, which no object has as its id, so it shows up as a
    // difference in the comparison and does not crash the test.
    for (int i = 0; i < array.GetCount(); ++i) byType.push_back(array.Seek(i) ? array.Seek(i)->GetID() : 0);
    EXPECT_EQ(byType, own);
    std::vector<QZ_ID> byName;
    // Each match is passed back in as the place to go on from. As all the objects are called "n",
    // the walk has to visit the whole class list in order.
    for (QzObject* o = QzGetObjectByNameAndClass("n", 33, nullptr); o; o = QzGetObjectByNameAndClass("n", 33, o))
        byName.push_back(o->GetID());
    EXPECT_EQ(byName, own);
}

}  // namespace

TEST(KernelObjects, ClassListsKeepTheirOrderOfEntryThroughRemovals) {
    const ClassListRun runs[] = {
        {"every other one, front to back", 400, Positions(1, 400, 2)},
        {"the middle half, back to front", 300, Positions(224, 74, -1)},
        {"every third, the list read after each", 150, Positions(0, 150, 3), true},
        {"the last ones, then the middle", 200,
         [] {
             // First 199 down to 150 are taken off the end, then 20 to 119 out of the middle of
             // what is left.
             std::vector<int> r = Positions(199, 149, -1);
             for (int i : Positions(20, 120, 1)) r.push_back(i);
             return r;
         }()},
        {"every fifth freed, its id then given to a new object", 250, Positions(0, 250, 5), false, true, 30},
        {"all but the first and the last, then more made", 300, Positions(1, 299, 1), false, false, 100},
        {"scattered, with reads", 500,
         [] {
             std::vector<int> r;
             // 7919 has no factor in common with 500, so the products modulo 500 visit each index
             // once in scattered order. The filter keeps the 230 indexes below 230. A repeated
             // index would lead the loop below to an object already destroyed.
             for (int i = 0; i < 500; ++i)
                 if ((i * 7919) % 500 < 230) r.push_back((i * 7919) % 500);
             return r;
         }(),
         true},
    };
    for (const ClassListRun& run : runs) {
        SCOPED_TRACE(run.what);
        QzObjectManager* manager = QzGetObjectManager();
        manager->DeleteAllObjects();
        std::vector<QzObject*> made;
        std::vector<QZ_ID> own, other;
        for (int i = 0; i < run.count; ++i) {
            made.push_back(new TestObject(33, "n"));
            own.push_back(made.back()->GetID());
            // The objects of class 34 leave gaps in the ids of class 33, and their own list must
            // come through all the removals unchanged.
            if (i % 2 == 0) other.push_back((new TestObject(34, "n"))->GetID());
        }
        ExpectClassLists(own, other);
        for (int index : run.removed) {
            // The id is read before the call, because the object can't be asked afterwards.
            const QZ_ID id = made[static_cast<std::size_t>(index)]->GetID();
            ASSERT_EQ(run.freeIds ? QzDestroyObjectAndFreeID(id) : QzDestroyObject(id), QZ_OK);
            own.erase(std::find(own.begin(), own.end(), id));
            // Runs that skip this read let removals pile up before the list is next looked at; the
            // others have it brought up to date after each one. Both must give the same order.
            if (run.readEachStep) {
                ASSERT_EQ(ListOf(33), own);
            }
        }
        // In the run that frees ids, these objects take over old ones, the last freed first: the
        // first gets 369, from position 245, although 375 is already in the list. It still belongs
        // at the end, as the order is that of entry and not of ids.
        for (int i = 0; i < run.addedAfter; ++i) own.push_back((new TestObject(33, "n"))->GetID());
        ExpectClassLists(own, other);
        // The lists as they stand are those that go on: the next removal
        // from the middle and the next entry too.
        if (own.size() > 2) {
            const QZ_ID middle = own[own.size() / 2];
            QzDestroyObject(middle);
            own.erase(own.begin() + static_cast<std::ptrdiff_t>(own.size() / 2));
        }
        own.push_back((new TestObject(33, "n"))->GetID());
        ExpectClassLists(own, other);
    }
}
