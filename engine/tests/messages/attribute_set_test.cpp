// Attribute sets (the radix tree), the attribute operations of behavioral
// objects and the attribute blocks of file and state chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MessageTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "kernel_fixtures.h"

using msgtest::Be;
using msgtest::kNone;
using msgtest::Manager;
namespace attrs = QzObjectAttributes;

namespace {

// The tests read and write values of parameters with this GUID as std::int32_t.
constexpr QzGUID kIntGuid{0x5A5716FD, 0x44E276D7};

// Lists the keys in the order ForEach visits them, which is not sorted. On the way it checks that
// the index passed to the callback runs 0, 1, 2 and so on, by comparing it with the number of keys
// collected so far.
std::vector<int> Keys(const AttributeSet& set) {
    std::vector<int> keys;
    set.ForEach(
        [](int key, QZ_ID, int index, void* data) {
            auto* out = static_cast<std::vector<int>*>(data);
            EXPECT_EQ(index, static_cast<int>(out->size()));
            out->push_back(key);
        },
        &keys);
    return keys;
}

TEST(AttributeSetTree, EmptySet) {
    AttributeSet set;
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetByIndex(0, nullptr), -1);
    EXPECT_EQ(set.Has(0), 0);
    EXPECT_EQ(set.Remove(0, nullptr), 0);
    // -1 means there is no root; level 0 is a root with a single digit.
    EXPECT_EQ(set.GetRootLevel(), -1);
    // With nothing to visit, the null callback is not called.
    set.ForEach(nullptr, nullptr);
}

// Keys are split into base-8 digits, and the level of the root is one less than the digits it
// covers. The order of visits depends on when a digit first appeared at its node, not on its
// value.
TEST(AttributeSetTree, EnumerationFollowsDigitsInArrivalOrder) {
    AttributeSet set;
    ASSERT_EQ(set.Set(3, 30), 1);
    EXPECT_EQ(set.GetRootLevel(), 0);
    // 12 is 14 in base 8 and needs two digits, so the tree grows by a level and 3 is from now on
    // read as 03.
    ASSERT_EQ(set.Set(12, 120), 1);
    EXPECT_EQ(set.GetRootLevel(), 1);  // 3 moved under digit 0
    ASSERT_EQ(set.Set(1, 10), 1);
    // Digit 0 came first at the root and holds 3, then 1, in the order they were set; digit 1
    // follows with 12. An index is thus a place in this order and may shift when the set changes.
    EXPECT_EQ(Keys(set), (std::vector<int>{3, 1, 12}));
    QZ_ID v = 0;
    EXPECT_EQ(set.GetByIndex(2, &v), 12);
    EXPECT_EQ(v, 120u);
    EXPECT_EQ(set.GetByIndex(1, &v), 1);
    EXPECT_EQ(v, 10u);
    EXPECT_EQ(set.GetByIndex(3, nullptr), -1);
    EXPECT_EQ(set.GetByIndex(-1, nullptr), -1);

    ASSERT_EQ(set.Remove(12, &v), 1);
    EXPECT_EQ(v, 120u);
    EXPECT_EQ(set.GetRootLevel(), 1);  // the height never shrinks
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.Remove(3, nullptr), 1);
    EXPECT_EQ(set.Remove(1, nullptr), 1);
    EXPECT_EQ(set.GetCount(), 0);
    // Only removing the last key drops the root, and with it the height.
    EXPECT_EQ(set.GetRootLevel(), -1);
}

// The level grows at each power of 8: 63 is 77 in base 8 and fits level 1, 64 is 100 and needs
// level 2. Ten digits of three bits make 30 bits, so 2^30 - 1 is the largest key, at level 9; 2^30
// and negative keys are refused and leave the set empty.
TEST(AttributeSetTree, KeyLimits) {
    struct Case {
        int key;
        int stored;
        int level;
    } cases[] = {
        {-1, 0, -1},      {0, 1, 0},        {7, 1, 0},
        {8, 1, 1},        {63, 1, 1},       {64, 1, 2},
        {16777215, 1, 7}, {16777216, 1, 8}, {(1 << 30) - 1, 1, 9},
        {1 << 30, 0, -1},
    };
    for (const Case& c : cases) {
        // A new set for each key, because a taller tree left by an earlier key would hide the
        // level this one needs.
        AttributeSet set;
        EXPECT_EQ(set.Set(c.key, 5), c.stored) << c.key;
        EXPECT_EQ(set.Has(c.key), c.stored) << c.key;
        EXPECT_EQ(set.GetRootLevel(), c.level) << c.key;
    }
}

TEST(AttributeSetTree, ReplacingKeepsTheCountAndAbsentKeysAreNotFound) {
    AttributeSet set;
    set.Set(5, 1);
    set.Set(5, 2);
    EXPECT_EQ(set.GetCount(), 1);
    QZ_ID v = 0;
    EXPECT_EQ(set.Get(5, &v), 1);
    EXPECT_EQ(v, 2u);
    EXPECT_EQ(set.Has(4), 0);
    // 13 is 15 in base 8, and its last digit is that of the stored key 5. Looking at the last
    // digit alone would find 5, so the range of the root has to be checked first.
    EXPECT_EQ(set.Has(13), 0);  // beyond the root's range
    EXPECT_EQ(set.Remove(13, nullptr), 0);
    EXPECT_EQ(set.Remove(4, nullptr), 0);
    EXPECT_EQ(set.GetCount(), 1);
}

// Runs the same sets and removals on the tree and on a plain vector and compares them at the end.
// The model holds each key once, as the tree does.
TEST(AttributeSetTree, ManyKeysAgreeWithASortedModel) {
    AttributeSet set;
    std::vector<int> model;
    // A fixed seed, so a failure comes back with the same keys; the unsigned arithmetic below
    // wraps by design.
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        int key = static_cast<int>((seed >> 8) % 5000u);
        // About one step in three removes, often a key that is absent, which must return 0.
        if ((seed >> 4) % 3 == 0) {
            bool present = std::find(model.begin(), model.end(), key) != model.end();
            EXPECT_EQ(set.Remove(key, nullptr), present ? 1 : 0);
            model.erase(std::remove(model.begin(), model.end(), key), model.end());
        } else {
            // The value is derived from the key, so that a value that ended up under another key
            // is noticed at the end.
            set.Set(key, static_cast<QZ_ID>(key + 1));
            if (std::find(model.begin(), model.end(), key) == model.end()) model.push_back(key);
        }
    }
    ASSERT_EQ(set.GetCount(), static_cast<int>(model.size()));
    std::vector<int> keys = Keys(set);
    // Access by index and ForEach must agree on the order. This has to be compared before `keys`
    // is sorted for the model.
    for (int i = 0; i < set.GetCount(); ++i) EXPECT_EQ(set.GetByIndex(i, nullptr), keys[static_cast<std::size_t>(i)]);
    std::sort(keys.begin(), keys.end());
    std::sort(model.begin(), model.end());
    EXPECT_EQ(keys, model);
    for (int k : model) {
        QZ_ID v = 0;
        ASSERT_EQ(set.Get(k, &v), 1);
        EXPECT_EQ(v, static_cast<QZ_ID>(k + 1));
    }
}

// ---- object attributes ----

TEST(ObjectAttributes, SetTwiceCreatesOneParameterWithTheDefault) {
    int t = Manager()->RegisterNewAttributeType("Speed", kIntGuid, QZCID_BEOBJECT, 0);
    // The default is kept as text and turned into the parameter's own type when the attribute is
    // set: "42" is read back as the integer 42.
    Manager()->SetAttributeDefaultValue(t, "42");
    auto* o = new Be();
    EXPECT_EQ(attrs::SetAttribute(o, t), 1);
    // 0 because the object already has the attribute; the existing parameter stays, which the
    // count and the value below confirm.
    EXPECT_EQ(attrs::SetAttribute(o, "Speed"), 0);
    EXPECT_EQ(attrs::GetAttributeCount(o), 1);
    QzParameterOut* p = attrs::GetAttributeParameter(o, "Speed");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetOwner(), o);
    std::int32_t value = 0;
    p->GetValue(&value);
    EXPECT_EQ(value, 42);
    // Here 0 is the place among the object's attributes, not a type number.
    EXPECT_EQ(attrs::GetAttributeParameterByIndex(o, 0), p);
    EXPECT_STREQ(attrs::GetAttributeName(o, 0), "Speed");
    // Taken before the removal: the parameter is deleted with the attribute, and `p` must not be
    // used after that. The id can still be looked up.
    QZ_ID id = p->GetID();
    EXPECT_EQ(attrs::RemoveAttribute(o, t), 1);
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(attrs::RemoveAttribute(o, t), 0);
}

TEST(ObjectAttributes, RefusedTypesAndAttributesWithoutParameter) {
    int bare = Manager()->RegisterNewAttributeType("Bare", kNone, QZCID_BEOBJECT, 0);
    // Compatible only with 3D entities, while the object below is of class QZCID_BEOBJECT.
    int entities = Manager()->RegisterNewAttributeType("Entities", kNone, QZCID_3DENTITY, 0);
    auto* o = new Be();
    EXPECT_EQ(attrs::SetAttribute(o, bare), 1);
    EXPECT_EQ(attrs::GetAttributeParameter(o, bare), nullptr);
    // GetAttributeList gets no size, so the caller has to provide room for every attribute of the
    // object, here one.
    QzAttributeVal list[1];
    attrs::GetAttributeList(o, list);
    EXPECT_EQ(list[0].attributeType, bare);
    EXPECT_EQ(list[0].parameter, 0u);
    EXPECT_EQ(attrs::SetAttribute(o, entities), 0);  // not derived from the compatible class
    EXPECT_EQ(attrs::SetAttribute(o, 77), 0);        // unregistered
    EXPECT_EQ(attrs::SetAttribute(o, "Nothing"), 0);
    EXPECT_EQ(attrs::HasAttribute(o, -1), 0);
    EXPECT_EQ(attrs::HasAttribute(o, "Nothing"), 0);
    // The object has one attribute, so place 1 is past the end.
    EXPECT_EQ(attrs::GetAttributeType(o, 1), -1);
    EXPECT_EQ(attrs::SetAttributeWithParameter(o, entities, 0), 0);
    EXPECT_EQ(attrs::SetAttributeWithParameter(o, bare, 0), 0);
}

TEST(ObjectAttributes, RemoveAllTakesTheObjectOffEveryList) {
    int a = Manager()->RegisterNewAttributeType("A", kIntGuid, QZCID_BEOBJECT, 0);
    int b = Manager()->RegisterNewAttributeType("B", kNone, QZCID_BEOBJECT, 0);
    auto* o = new Be();
    attrs::SetAttribute(o, a);
    attrs::SetAttribute(o, b);
    // Kept as an id because the parameter no longer exists after the removal.
    QZ_ID parameter = attrs::GetAttributeParameter(o, a)->GetID();
    attrs::RemoveAllAttributes(o);
    EXPECT_EQ(attrs::GetAttributeCount(o), 0);
    EXPECT_EQ(QzGetObject(parameter), nullptr);
    // The lists of the manager must let go of the object too, or they would still show it as a
    // carrier.
    EXPECT_EQ(Manager()->GetGlobalAttributeListPtr(a)->GetCount(), 0);
    EXPECT_EQ(Manager()->GetGlobalAttributeListPtr(b)->GetCount(), 0);
}

// ---- chunk blocks ----

TEST(AttributeBlocks, UnsavedPairsAreSkipped) {
    // Registers types 0 to 9, of which only the last, 9, is marked as not saved.
    for (int i = 0; i < 10; ++i)
        Manager()->RegisterNewAttributeType(("T" + std::to_string(i)).c_str(), kNone, QZCID_BEOBJECT,
                                            i == 9 ? QZ_ATTRIBUTE_NOTSAVED : 0);
    auto* o = new Be();
    attrs::SetAttribute(o, 4);
    attrs::SetAttribute(o, 9);
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEOBJECT);
    c->StartWrite();
    attrs::SaveBlock(o, c);
    c->CloseChunk();
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(17));
    // One pair is left of two. The id list and the type list must both be shortened, or their
    // lengths would no longer match on loading.
    EXPECT_EQ(c->StartReadSequence(), 1);
    c->ReadObjectIDSequence();
    QzGUID guid{};
    EXPECT_EQ(c->StartManagerReadSequence(&guid), 1);
    EXPECT_EQ(guid, QzAttributeManager::kGuid);
    EXPECT_EQ(c->ReadManagerIntSequence(), 4);
    DeleteQzStateChunk(c);

    // Only unsaved pairs: no block at all.
    auto* hidden = new Be();
    attrs::SetAttribute(hidden, 9);
    // With no pair to save, the block is left out altogether, rather than written with empty
    // lists.
    QzStateChunk* d = CreateQzStateChunk(QZCID_BEOBJECT);
    d->StartWrite();
    attrs::SaveBlock(hidden, d);
    d->CloseChunk();
    d->StartRead();
    EXPECT_FALSE(d->SeekIdentifier(17));
    DeleteQzStateChunk(d);
}

TEST(AttributeBlocks, FileBlockRoundTripAndCountMismatch) {
    kerneltest::HostWindow console;
    QzSetConsoleWnd(console.Handle());
    int a = Manager()->RegisterNewAttributeType("A", kIntGuid, QZCID_BEOBJECT, 0);
    int b = Manager()->RegisterNewAttributeType("B", kNone, QZCID_BEOBJECT, 0);
    auto* source = new Be();
    attrs::SetAttribute(source, a);
    attrs::SetAttribute(source, b);
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEOBJECT);
    c->StartWrite();
    attrs::SaveBlock(source, c);
    c->CloseChunk();

    auto* target = new Be();
    c->StartRead();
    attrs::LoadBlock(target, c, nullptr);
    EXPECT_EQ(attrs::GetAttributeCount(target), 2);
    // The block stores the id of the parameter, not its value. Loaded in the same engine the id
    // still leads to the source's parameter, so both objects answer the same one and no copy is
    // made.
    EXPECT_EQ(attrs::GetAttributeParameter(target, a), attrs::GetAttributeParameter(source, a));
    DeleteQzStateChunk(c);

    // Two ids, one type.
    QzStateChunk* bad = CreateQzStateChunk(QZCID_BEOBJECT);
    bad->StartWrite();
    bad->WriteIdentifier(17);
    bad->StartObjectIDSequence(2);
    bad->WriteObjectIDSequence(0);
    bad->WriteObjectIDSequence(0);
    bad->StartManagerSequence(QzAttributeManager::kGuid, 1);
    bad->WriteManagerSequence(b);
    bad->CloseChunk();
    auto* cube = new Be(QZCID_BEOBJECT, "Cube");
    // Set beforehand to show that a failed load does not leave the object as it was: it ends up
    // without attributes.
    attrs::SetAttribute(cube, b);
    bad->StartRead();
    attrs::LoadBlock(cube, bad, nullptr);
    EXPECT_EQ(attrs::GetAttributeCount(cube), 0);
    std::vector<std::string> texts;
    for (const auto& m : console.Messages())
        if (m.message == 1325u) texts.push_back(m.text);
    // One report for the whole block, not one for each unmatched id.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Load:Cube :Invalid Attribute Data");
    DeleteQzStateChunk(bad);
    QzSetConsoleWnd(nullptr);
}

// Reading a state block back restores the values it holds, but does not take away attributes
// gained since it was saved.
TEST(AttributeBlocks, StateBlockKeepsExtraAttributesAndRestoresValues) {
    int a = Manager()->RegisterNewAttributeType("A", kIntGuid, QZCID_BEOBJECT, 0);
    int extra = Manager()->RegisterNewAttributeType("Extra", kNone, QZCID_BEOBJECT, 0);
    auto* o = new Be();
    attrs::SetAttribute(o, a);
    std::int32_t seven = 7;
    attrs::GetAttributeParameter(o, a)->SetValue(&seven);
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEOBJECT);
    c->StartWrite();
    attrs::SaveStateBlock(o, c, 0x10 | 0x40);  // attributes and parameter values
    c->CloseChunk();

    std::int32_t nine = 9;
    // Both changes come after the save: the value must go back from 9 to 7, the extra attribute
    // must stay.
    attrs::GetAttributeParameter(o, a)->SetValue(&nine);
    attrs::SetAttribute(o, extra);
    c->StartRead();
    attrs::ReadStateBlock(o, c);
    EXPECT_EQ(attrs::HasAttribute(o, extra), 1);
    std::int32_t value = 0;
    attrs::GetAttributeParameter(o, a)->GetValue(&value);
    EXPECT_EQ(value, 7);
    DeleteQzStateChunk(c);

    // Without the attributes bit, whatever the other bits, no block.
    for (std::uint32_t flags : {0x40u, 0x01u, 0xFFFFFFEFu}) {
        QzStateChunk* none = CreateQzStateChunk(QZCID_BEOBJECT);
        none->StartWrite();
        // 0xFFFFFFEF has every bit but 0x10. The parameter values bit 0x40 on its own writes
        // nothing either, as the values are part of the attribute block.
        attrs::SaveStateBlock(o, none, flags);
        none->CloseChunk();
        none->StartRead();
        EXPECT_FALSE(none->SeekIdentifier(17)) << std::hex << flags;
        DeleteQzStateChunk(none);
    }
}

TEST(AttributeBlocks, OlderRecordsWithAndWithoutClassIds) {
    kerneltest::HostWindow console;
    QzSetConsoleWnd(console.Handle());
    // A first name of 64 characters has the longest stored length (65) that
    // still reads as a record with a class id.
    const std::string longest(64, 'L');
    // `obsolete` is the value LoadBlock is expected to report: 1 for records without class ids, 0
    // for those with them.
    struct Case {
        bool withClass;
        int obsolete;
        std::string first;
    } cases[] = {{true, 0, "Floor"}, {false, 1, "Floor"}, {true, 0, longest}};
    for (const Case& c : cases) {
        QzStateChunk* chunk = CreateQzStateChunk(QZCID_BEOBJECT);
        chunk->StartWrite();
        chunk->WriteIdentifier(16);
        chunk->WriteInt(2);
        for (const char* name : {c.first.c_str(), "Wall"}) {
            // Both forms stand under the same identifier 16 with no mark between them, so the
            // loader has to tell them apart by what the first record holds: a class id followed by
            // a string length, or the length at once.
            if (c.withClass) chunk->WriteInt(QZCID_BEOBJECT);
            chunk->WriteString(name);
            // Compares pointers, which works because the first name in the loop is this same
            // buffer. Floor gets a category, Wall an empty category name.
            chunk->WriteString(name == c.first.c_str() ? "Ground" : "");
            chunk->WriteGuid(kNone);
            chunk->WriteObjectID(0);
        }
        chunk->CloseChunk();
        auto* o = new Be();
        int obsolete = 0;
        chunk->StartRead();
        // The test registers no types itself: loading creates the named types and the category it
        // meets. The third argument receives whether the records were of the form without class
        // ids.
        attrs::LoadBlock(o, chunk, &obsolete);
        EXPECT_EQ(obsolete, c.obsolete) << c.first;
        EXPECT_EQ(attrs::GetAttributeCount(o), 2) << c.first;
        EXPECT_EQ(attrs::HasAttribute(o, c.first.c_str()), 1) << c.first;
        EXPECT_EQ(attrs::HasAttribute(o, "Wall"), 1) << c.first;
        EXPECT_STREQ(Manager()->GetAttributeCategory(c.first.c_str()), "Ground") << c.first;
        // An empty category name leaves the type without one, and no category with an empty name
        // is assigned.
        EXPECT_EQ(Manager()->GetAttributeCategory("Wall"), nullptr);
        DeleteQzStateChunk(chunk);
    }
    // Records read to the end are not reported as invalid.
    for (const auto& m : console.Messages()) EXPECT_NE(m.message, 1325u) << m.text;
    QzSetConsoleWnd(nullptr);
}

}  // namespace
