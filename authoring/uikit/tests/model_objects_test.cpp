// UI objects, the object manager's id tables and class derivation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "uikit/UIKObject.h"
#include "uikit/UIKResult.h"

namespace {

// An object that counts its destructions.
class Counted : public CUIKObject {
public:
    // Table 0, the default, gives ids from the first table; table 1 gives them from the second,
    // where graph nodes live.
    explicit Counted(const char* name = nullptr, int table = 0) : CUIKObject(name, table) {}
    // The counter is shared by all cases, so a case that counts destructions sets it to zero
    // first.
    ~Counted() override { ++destroyed; }
    static int destroyed;
};
int Counted::destroyed = 0;

}  // namespace

TEST(UIKObjects, IdsStartAtOneAndTheThousandthDoublesTheTable) {
    // Clearing makes ids start again at 1 whatever earlier cases created, which the exact ids and
    // capacities below depend on.
    TheObjectManager.ClearFirstTable();
    std::vector<CUIKObject*> objects;
    objects.push_back(new CUIKObject("first"));
    EXPECT_EQ(objects[0]->GetID(), 1);
    EXPECT_EQ(objects[0]->GetRefCount(), 1);
    EXPECT_EQ(objects[0]->GetClassID(), UIK_CLASS_OBJECT);
    while (objects.size() < 999) objects.push_back(new CUIKObject);
    // Id 0 is not handed out, so 999 objects hold ids 1 to 999 and just fit slots 0 to 999. Id
    // 1000 needs one more slot, and the table doubles to 2000. In the same way id 2000 doubles it
    // to 4000.
    EXPECT_EQ(TheObjectManager.GetCapacity(), 1000);
    objects.push_back(new CUIKObject);
    EXPECT_EQ(objects.back()->GetID(), 1000);
    EXPECT_EQ(TheObjectManager.GetCapacity(), 2000);
    // Doubling again at 2000, every id still resolving to its object.
    while (objects.size() < 2000) objects.push_back(new CUIKObject);
    EXPECT_EQ(TheObjectManager.GetCapacity(), 4000);
    for (CUIKObject* o : objects) ASSERT_EQ(TheObjectManager.GetObject(o->GetID()), o);
    // Each object still has the single reference it was created with, so one release destroys it
    // and frees its id.
    for (CUIKObject* o : objects) o->Release();
}

TEST(UIKObjects, AReleasedIdResolvesToNullAndIsNeverHandedOutAgain) {
    TheObjectManager.ClearFirstTable();
    auto* a = new CUIKObject("a");
    auto* b = new CUIKObject("b");
    int idA = a->GetID();
    // AddRef answers the count before it adds, Release the count after it subtracts. The count
    // goes 1, 2, 1, 0 here, while the calls answer 1, 1 and 0; the object goes with the last one.
    EXPECT_EQ(a->AddRef(), 1);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(TheObjectManager.GetObject(idA), a);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(TheObjectManager.GetObject(idA), nullptr);
    auto* c = new CUIKObject;
    EXPECT_GT(c->GetID(), b->GetID());
    // The lowest free id and the next id are separate things. With a, b and c at 1, 2 and 3,
    // releasing a makes 1 the first free id, yet c did not take it and the next id is 4.
    EXPECT_EQ(TheObjectManager.GetFirstFreeID(), idA);
    EXPECT_EQ(TheObjectManager.GetNextID(), c->GetID() + 1);
    // Lookups outside the ids handed out answer null: zero, a negative id, and the id just past
    // the newest object.
    EXPECT_EQ(TheObjectManager.GetObject(0), nullptr);
    EXPECT_EQ(TheObjectManager.GetObject(-1), nullptr);
    EXPECT_EQ(TheObjectManager.GetObject(c->GetID() + 1), nullptr);
    b->Release();
    c->Release();
}

TEST(UIKObjects, TheBufferImageIsTwelveBytesPlusTheTerminatedName) {
    CUIKObject* move = new CUIKObject("Move");
    CUIKObject* unnamed = new CUIKObject;
    // A null buffer only asks for the size. "Move" takes 12 + 4 + 1 = 17 bytes, and an object
    // without a name takes the 12 alone, with no terminator.
    EXPECT_EQ(move->SaveToBuffer(nullptr), 17);
    EXPECT_EQ(unnamed->SaveToBuffer(nullptr), 12);
    move->SetClassID(0xC0000002);
    unsigned char image[17];
    // The expected image holds many zeros, so the buffer is filled with another value first; a
    // zero that was not written then shows as a difference.
    std::memset(image, 0xAA, sizeof image);
    ASSERT_EQ(move->SaveToBuffer(image), 17);
    auto id = static_cast<std::uint32_t>(move->GetID());
    // Three 32-bit values, low byte first, come before the name: the class id, the object id, and
    // the name's length counting its terminator, here 5. The id is split from the live object
    // because its value depends on the cases run before.
    const unsigned char expected[17] = {0x02,
                                        0x00,
                                        0x00,
                                        0xC0,
                                        static_cast<unsigned char>(id),
                                        static_cast<unsigned char>(id >> 8),
                                        static_cast<unsigned char>(id >> 16),
                                        static_cast<unsigned char>(id >> 24),
                                        5,
                                        0,
                                        0,
                                        0,
                                        'M',
                                        'o',
                                        'v',
                                        'e',
                                        0};
    EXPECT_EQ(std::memcmp(image, expected, 17), 0);
    move->Release();
    unnamed->Release();
}

TEST(UIKObjects, LoadTakesOnlyAWholeTerminatedName) {
    // Builds a 12-byte header of zeros followed by the name bytes. Only the lowest byte of the
    // length is set, so n must stay below 256. The class id and object id in the image are zero,
    // which lets the loop see that Load does not take them over.
    auto image = [](std::uint32_t n, const char* bytes, size_t count) {
        std::vector<unsigned char> v(12, 0);
        v[8] = static_cast<unsigned char>(n);
        v.insert(v.end(), bytes, bytes + count);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // The size is stated apart from the bytes, so a case can claim less than it holds: the
        // first has 12 bytes but passes 11.
        int size;
        bool nullBuffer;
        int result;
        const char* name;  // the name afterwards
    };
    // The length must fit the bytes after the header, and the last byte it covers must be zero. A
    // length of 4 with 16 bytes fits exactly; a length of 5 would need 17 and gives -8. A length
    // of 0 succeeds but keeps the old name, and a refused load keeps it too.
    const std::vector<Case> cases = {
        {"eleven bytes", image(0, "", 0), 11, false, -8, "old"},
        {"null buffer", {}, 12, true, UIKResult::NothingDone, "old"},
        {"no name", image(0, "", 0), 12, false, 0, "old"},
        {"a name", image(4, "new", 4), 16, false, 0, "new"},
        {"a name longer than the image", image(5, "new", 4), 16, false, -8, "old"},
        {"a length far past the image", image(200, "new", 4), 16, false, -8, "old"},
        {"a name without its zero", image(3, "new", 3), 15, false, -8, "old"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case keeps a name loaded by one from showing up in the next.
        CUIKObject o("old");
        int id = o.GetID();
        EXPECT_EQ(o.Load(c.size, c.nullBuffer ? nullptr : c.bytes.data()), c.result) << c.what;
        EXPECT_STREQ(o.GetName(), c.name) << c.what;
        EXPECT_EQ(o.GetID(), id) << c.what;
        EXPECT_EQ(o.GetClassID(), UIK_CLASS_OBJECT) << c.what;
    }
}

TEST(UIKObjects, CloneIsAPlainObjectWithTheClassIdUnderANewId) {
    auto* button = new CUIKObject("OK");
    button->SetClassID(UIK_CLASS_BUTTON);
    // The clone holds its own copy of the name, hence the different pointers at equal text. It
    // starts with a count of 1, so the caller has to release it apart from the original.
    CUIKObject* copy = button->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), UIK_CLASS_BUTTON);
    EXPECT_GT(copy->GetID(), button->GetID());
    EXPECT_STREQ(copy->GetName(), "OK");
    EXPECT_NE(copy->GetName(), button->GetName());
    EXPECT_EQ(copy->GetRefCount(), 1);
    copy->Release();
    button->Release();
}

TEST(UIKObjects, NamesAreCopiedAndFoundExactly) {
    auto* o = new CUIKObject("Layout");
    EXPECT_EQ(TheObjectManager.FindObjectByName("Layout"), o);
    EXPECT_EQ(TheObjectManager.FindObjectByName("layout"), nullptr);
    // Setting null drops the name, and the object can no longer be found under the old one
    // although it is still alive.
    o->SetName(nullptr);
    EXPECT_EQ(o->GetName(), nullptr);
    EXPECT_EQ(TheObjectManager.FindObjectByName("Layout"), nullptr);
    o->Release();
}

TEST(UIKObjects, GraphNodesMoveToFreeIdsOfTheirTable) {
    // The second table numbers its objects on its own, so this node gets id 1 whatever the first
    // table has handed out, and GetObject does not find it.
    auto* node = new CUIKObject(nullptr, 1);
    node->SetClassID(UIK_GRAPHNODE_CLASS);
    auto* other = new CUIKObject(nullptr, 1);
    other->SetClassID(UIK_GRAPHNODE_CLASS);
    EXPECT_EQ(node->GetID(), 1);
    EXPECT_EQ(TheObjectManager.GetGraphNode(1), node);
    EXPECT_EQ(TheObjectManager.GetObject(1), nullptr);
    // Refused: null, id 0, an id taken, an id past the table.
    EXPECT_EQ(TheObjectManager.ChangeGraphNodeID(nullptr, 5), 0);
    EXPECT_EQ(TheObjectManager.ChangeGraphNodeID(node, 0), 0);
    EXPECT_EQ(TheObjectManager.ChangeGraphNodeID(node, other->GetID()), 0);
    // The capacity is one past the last slot, so it is the smallest id refused for being too
    // large.
    EXPECT_EQ(TheObjectManager.ChangeGraphNodeID(node, TheObjectManager.GetGraphNodeCapacity()), 0);
    // Above the count: the count follows and the next id comes after it.
    EXPECT_EQ(TheObjectManager.ChangeGraphNodeID(node, 50), 1);
    EXPECT_EQ(node->GetID(), 50);
    EXPECT_EQ(TheObjectManager.GetGraphNode(50), node);
    EXPECT_EQ(TheObjectManager.GetGraphNode(1), nullptr);
    EXPECT_EQ(TheObjectManager.GetNextGraphNodeID(), 51);
    auto* third = new CUIKObject(nullptr, 1);
    third->SetClassID(UIK_GRAPHNODE_CLASS);
    EXPECT_EQ(third->GetID(), 51);
    // Moved down from the highest id: the count comes back one, and the id
    // left is the next one handed out.
    EXPECT_EQ(TheObjectManager.ChangeGraphNodeID(third, 1), 1);
    // Id 1 was free because the first node had moved to 50. Moving from 51 lowers the next id from
    // 52 to 51, and the fourth node then gets 51.
    EXPECT_EQ(TheObjectManager.GetGraphNode(1), third);
    EXPECT_EQ(TheObjectManager.GetGraphNode(51), nullptr);
    EXPECT_EQ(TheObjectManager.GetNextGraphNodeID(), 51);
    auto* fourth = new CUIKObject(nullptr, 1);
    fourth->SetClassID(UIK_GRAPHNODE_CLASS);
    EXPECT_EQ(fourth->GetID(), 51);
    EXPECT_EQ(TheObjectManager.GetGraphNode(51), fourth);
    for (CUIKObject* o : {node, other, third, fourth}) o->Release();
    EXPECT_EQ(TheObjectManager.GetGraphNode(51), nullptr);
}

// Runs of objects that go as soon as they came (a notification per send)
// among a few that stay: the ids that stay keep their objects across the
// runs, the ids gone resolve to null, and a free id far back takes a move.
TEST(UIKObjects, ObjectsThatStayKeepTheirIdsAmongRunsOfObjectsThatGo) {
    TheObjectManager.ClearFirstTable();
    Counted::destroyed = 0;
    std::vector<Counted*> stay;
    std::vector<int> gone;
    for (int i = 0; i < 5000; ++i) {
        // True for i = 700, 1900, 3100 and 4300, so four objects stay and 4996 go. As the ids
        // start at 1 and are not reused, those four hold ids 701, 1901, 3101 and 4301.
        if (i % 1200 == 700) {
            std::string name = "stays-" + std::to_string(stay.size());
            stay.push_back(new Counted(name.c_str()));
            continue;
        }
        auto* passing = new Counted;
        gone.push_back(passing->GetID());
        passing->Release();
    }
    ASSERT_EQ(stay.size(), 4u);
    EXPECT_EQ(Counted::destroyed, 4996);
    EXPECT_EQ(TheObjectManager.GetNextID(), 5001);
    // Capacity follows the ids handed out, not the objects alive: it doubles at 1000, 2000 and
    // 4000, though only four objects remain.
    EXPECT_EQ(TheObjectManager.GetCapacity(), 8000);
    for (Counted* o : stay) EXPECT_EQ(TheObjectManager.GetObject(o->GetID()), o) << o->GetName();
    for (int id : gone) ASSERT_EQ(TheObjectManager.GetObject(id), nullptr) << id;
    EXPECT_EQ(TheObjectManager.FindObjectByName("stays-3"), stay[3]);
    EXPECT_EQ(TheObjectManager.FindObjectByName("stays-4"), nullptr);
    EXPECT_EQ(TheObjectManager.GetFirstFreeID(), 1);
    // Moved back into a run long gone, and out of it again.
    const int from = stay[2]->GetID();
    // This object leaves id 3101 for 2500, whose passing object is long gone. A move may take such
    // a freed id, while a new object does not.
    EXPECT_EQ(TheObjectManager.ChangeObjectID(stay[2], 2500), 1);
    EXPECT_EQ(TheObjectManager.GetObject(2500), stay[2]);
    EXPECT_EQ(TheObjectManager.GetObject(from), nullptr);
    EXPECT_EQ(TheObjectManager.ChangeObjectID(stay[0], 2500), 0) << "taken";
    auto* next = new Counted;
    // The move down left the next id alone, since 3101 was not the highest id handed out.
    EXPECT_EQ(next->GetID(), 5001);
    EXPECT_EQ(TheObjectManager.GetObject(2500), stay[2]);
    EXPECT_EQ(TheObjectManager.ChangeObjectID(stay[2], 1), 1);
    EXPECT_EQ(TheObjectManager.GetObject(1), stay[2]);
    EXPECT_EQ(TheObjectManager.GetObject(2500), nullptr);
    // Clearing destroys the five still there, once each.
    Counted::destroyed = 0;
    // The four that stayed and the one just created make five. One of them sits at an id other
    // than its first, and it must still be destroyed only once.
    EXPECT_EQ(TheObjectManager.ClearFirstTable(), 0);
    EXPECT_EQ(Counted::destroyed, 5);
}

TEST(UIKObjects, ClearingATableDestroysEveryObjectUpToTheHighestId) {
    Counted::destroyed = 0;
    new Counted("a");
    new Counted("b");
    auto* high = new Counted("c");
    // Clearing does not wait for references: this object has a count of 2 and is destroyed all the
    // same. Pointers into the table are dead afterwards, so the id is read before the call.
    high->AddRef();  // whatever its count
    int last = high->GetID();
    EXPECT_EQ(TheObjectManager.ClearFirstTable(), 0);
    EXPECT_EQ(Counted::destroyed, 3);
    EXPECT_EQ(TheObjectManager.GetObject(last), nullptr);
    auto* fresh = new CUIKObject;
    // Clearing also restarts the ids at 1 and brings the capacity back to 1000.
    EXPECT_EQ(fresh->GetID(), 1);
    EXPECT_EQ(TheObjectManager.GetCapacity(), 1000);
    fresh->Release();
    // The second table's objects go with it too.
    Counted::destroyed = 0;
    new Counted("node", 1);
    new Counted("other node", 1);
    TheObjectManager.ClearSecondTable();
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST(UIKObjects, DerivationFollowsTheFixedTable) {
    struct Case {
        std::uint32_t cls, base;
        int derived;
    };
    // Derivation runs through several levels and one way only: 0xC0000071 is under 0xC0000024,
    // which is under 0xC0000006, so it is under both, but 0xC0000006 is not under 0xC0000024. A
    // class counts as derived from itself, except that 0 derives from nothing, not even 0. Close
    // numbers prove nothing: 0xC0000039 is under 0xC0000007 and 0xC000003A is not.
    const Case cases[] = {
        {0xC0000071, 0xC0000024, 1}, {0xC0000071, 0xC0000006, 1}, {0xC0000071, 0xC0000000, 1},
        {0xC0000071, 0xC0000007, 0}, {0, 0xC0000000, 0},          {0, 0, 0},
        {0xC0000071, 0xC0000071, 1}, {0xC0000056, 0xC0000049, 1}, {0xC0000052, 0xC0000049, 0},
        {0xC0000058, 0xC0000084, 1}, {0xC000006A, 0xC0000084, 0}, {0xC0000065, 0xC0000084, 1},
        {0xC000003C, 0xC0000007, 0}, {0xC0000031, 0xC0000029, 0}, {0xC0000034, 0xC0000029, 1},
        {0xC0000039, 0xC0000007, 1}, {0xC0000040, 0xC0000007, 1}, {0xC000003F, 0xC0000029, 0},
        {0xC0000039, 0xC0000029, 1}, {0xC000003A, 0xC0000007, 0}, {0xC0000040, 0xC0000029, 1},
        {0xC0000041, 0xC0000029, 0}, {0xC0000021, 0xC0000006, 1}, {0xC0000026, 0xC0000006, 0},
        {0xC000010F, 0xC0000029, 1}, {0xC0000022, 0xC0000006, 1}, {0xC0000022, 0xC0000024, 0},
        {0xC0000024, 0xC0000006, 1}, {0xC0000006, 0xC0000024, 0}, {0x00000268, 0xC0000000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUIClassDerivedFrom(c.cls, c.base), c.derived) << std::hex << c.cls << " of " << c.base;
    // Every id the table names one by one, under each base.
    struct Listed {
        std::uint32_t base;
        std::vector<std::uint32_t> ids;
    };
    // Bases and ids are written without their common 0xC0000000, which the loop adds. The lists
    // only claim what is derived; an id left out may still be, as 0xC0000021 is under 0xC0000006
    // in the cases above.
    const Listed listed[] = {
        {0x06, {0x18, 0x19, 0x20, 0x25, 0x71, 0x73, 0x75, 0x77,  0x81,  0x83,
                0x85, 0x87, 0x89, 0x92, 0x96, 0xA0, 0xA2, 0x102, 0x104, 0x10E}},
        {0x07, {0x26, 0x29, 0x30, 0x40, 0x72, 0x74, 0x76, 0x78,  0x80,  0x82,
                0x86, 0x88, 0x8A, 0x93, 0x97, 0xA1, 0xA3, 0x103, 0x105, 0x10F}},
        {0x24, {0x23, 0x25, 0x71, 0x73, 0x75, 0x77, 0x85, 0x87, 0x89, 0x92, 0x96, 0xA0, 0x102, 0x104, 0x10E}},
        {0x29, {0x32, 0x40, 0x72, 0x74, 0x76, 0x78, 0x86, 0x88, 0x8A, 0x93, 0x97, 0xA1, 0x103, 0x105, 0x10F}},
    };
    for (const Listed& l : listed)
        for (std::uint32_t id : l.ids)
            EXPECT_EQ(IsUIClassDerivedFrom(0xC0000000u + id, 0xC0000000u + l.base), 1)
                << std::hex << id << " of " << l.base;
    // The class id alone decides the answer: this is a plain CUIKObject that was merely given the
    // id. It lives on the stack, so it is not released, and it is registered like the others and
    // can be found by its id.
    CUIKObject camera;
    camera.SetClassID(0xC0000071);
    EXPECT_EQ(IsUIObjectOfClass(&camera, 0xC0000024), 1);
    EXPECT_EQ(IsUIObjectOfClass(nullptr, 0xC0000000), 0);
    EXPECT_EQ(GetUIObjectByID(camera.GetID()), &camera);
}
