// Pointer list and hash maps: order, positions, removal while walking, and
// block reuse.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mfc/afxcoll.h"

namespace {

// Packs a small integer into a pointer that is compared but never dereferenced. V(0) is null, so
// null also serves as a stored value.
void* V(intptr_t i) { return reinterpret_cast<void*>(i); }

// GetNext returns the item at p and moves p on, leaving null after the last one, so an empty list
// gives an empty vector.
std::vector<intptr_t> Items(const CPtrList& l) {
    std::vector<intptr_t> out;
    for (POSITION p = l.GetHeadPosition(); p;) out.push_back(reinterpret_cast<intptr_t>(l.GetNext(p)));
    return out;
}

// Walks from the tail over the backward links; comparing it with Items shows that both directions
// agree.
std::vector<intptr_t> ItemsBackwards(const CPtrList& l) {
    std::vector<intptr_t> out;
    for (POSITION p = l.GetTailPosition(); p;) out.push_back(reinterpret_cast<intptr_t>(l.GetPrev(p)));
    return out;
}

TEST(PtrList, AddsInsertsAndWalksBothWays) {
    CPtrList l;
    l.AddTail(V(2));
    l.AddHead(V(1));
    POSITION three = l.AddTail(V(3));
    l.InsertBefore(three, V(25));
    l.InsertAfter(three, V(4));
    // A null position stands for the end of the list: InsertBefore then adds at the head and
    // InsertAfter at the tail.
    l.InsertBefore(nullptr, V(0));
    l.InsertAfter(nullptr, V(5));
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{0, 1, 2, 25, 3, 4, 5}));
    EXPECT_EQ(ItemsBackwards(l), (std::vector<intptr_t>{5, 4, 3, 25, 2, 1, 0}));
    EXPECT_EQ(l.GetCount(), 7);
    EXPECT_EQ(l.GetHead(), V(0));
    EXPECT_EQ(l.GetTail(), V(5));
}

TEST(PtrList, FindAndFindIndex) {
    CPtrList l;
    for (intptr_t v : {7, 8, 7, 9}) l.AddTail(V(v));
    POSITION first = l.Find(V(7));
    ASSERT_NE(first, nullptr);
    // The search starts after the given node, so it passes the 7 at index 0 and finds the one at
    // index 2.
    POSITION second = l.Find(V(7), first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, l.FindIndex(2));
    EXPECT_EQ(l.Find(V(7), second), nullptr);
    EXPECT_EQ(l.Find(V(42)), nullptr);
    // Four items have the indexes 0 to 3; one outside that range gives null.
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
}

TEST(PtrList, RemovingWhileWalkingKeepsTheWalk) {
    CPtrList l(2);  // small blocks: nodes come from several blocks
    for (intptr_t i = 0; i < 9; ++i) l.AddTail(V(i));
    for (POSITION p = l.GetHeadPosition(); p;) {
        POSITION at = p;
        // GetNext moves p to the next node before RemoveAt frees the current one; the other order
        // would read a removed node. The values 0, 3 and 6 go, the head among them.
        intptr_t v = reinterpret_cast<intptr_t>(l.GetNext(p));
        if (v % 3 == 0) l.RemoveAt(at);
    }
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{1, 2, 4, 5, 7, 8}));
    EXPECT_EQ(l.RemoveHead(), V(1));
    EXPECT_EQ(l.RemoveTail(), V(8));
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{2, 4, 5, 7}));
    while (!l.IsEmpty()) l.RemoveHead();
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_EQ(l.GetTailPosition(), nullptr);
    l.AddTail(V(11));  // usable again after running empty
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{11}));
}

TEST(PtrList, AppendsOtherListsInTheirOrder) {
    CPtrList a, b;
    a.AddTail(V(3));
    b.AddTail(V(1));
    b.AddTail(V(2));
    // The other list goes in as a block in its own order, 1, 2 and then 3, and b keeps its items.
    a.AddHead(&b);
    a.AddTail(&b);
    EXPECT_EQ(Items(a), (std::vector<intptr_t>{1, 2, 3, 1, 2}));
    EXPECT_EQ(Items(b), (std::vector<intptr_t>{1, 2}));
}

TEST(PtrMaps, LookupSetRemoveAcrossTheThreeKeyKinds) {
    CMapPtrToPtr byPtr;
    CMapWordToPtr byWord;
    CMapStringToPtr byName;
    for (intptr_t i = 1; i <= 100; ++i) {
        byPtr.SetAt(V(i * 16), V(i));
        // Indexing with a new key adds an entry, so this works like SetAt.
        byWord[static_cast<WORD>(i)] = V(i);
        byName.SetAt(("item" + std::to_string(i)).c_str(), V(i));
    }
    EXPECT_EQ(byPtr.GetCount(), 100);
    EXPECT_EQ(byWord.GetCount(), 100);
    EXPECT_EQ(byName.GetCount(), 100);
    void* v = nullptr;
    EXPECT_TRUE(byPtr.Lookup(V(50 * 16), v));
    EXPECT_EQ(v, V(50));
    EXPECT_TRUE(byWord.Lookup(77, v));
    EXPECT_EQ(v, V(77));
    EXPECT_TRUE(byName.Lookup("item33", v));
    EXPECT_EQ(v, V(33));
    EXPECT_FALSE(byName.Lookup("ITEM33", v));  // keys compare exactly
    byName["item33"] = V(333);                 // replaces, does not add
    EXPECT_EQ(byName.GetCount(), 100);
    EXPECT_TRUE(byName.Lookup("item33", v));
    EXPECT_EQ(v, V(333));
    EXPECT_TRUE(byPtr.RemoveKey(V(16)));
    // The key is already gone, so the second removal reports false and the count drops by just
    // one, to 99.
    EXPECT_FALSE(byPtr.RemoveKey(V(16)));
    EXPECT_FALSE(byPtr.Lookup(V(16), v));
    EXPECT_EQ(byPtr.GetCount(), 99);
}

TEST(PtrMaps, WalkVisitsEveryAssociationOnce) {
    CMapStringToPtr m;
    // The table size has to be set while the map is empty, as existing entries would not be moved
    // to new buckets.
    m.InitHashTable(7);  // fewer buckets than keys: buckets hold several
    std::set<std::string> put;
    for (int i = 0; i < 40; ++i) {
        std::string k = "k" + std::to_string(i);
        m.SetAt(k.c_str(), V(i));
        put.insert(k);
    }
    std::set<std::string> seen;
    for (POSITION p = m.GetStartPosition(); p;) {
        CString key;
        void* value;
        m.GetNextAssoc(p, key, value);
        // The value must match the number in its key: skipping the letter turns k17 into 17.
        EXPECT_EQ(value, V(std::stoi(std::string(key.GetString() + 1))));
        // The walk follows the buckets and not the order of insertion, so the keys are gathered in
        // a set for comparison.
        seen.insert(key.GetString());
    }
    EXPECT_EQ(seen, put);
    EXPECT_EQ(m.GetHashTableSize(), 7u);
    m.RemoveAll();
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    EXPECT_TRUE(m.IsEmpty());
}

TEST(PtrMaps, RemovingEveryKeyThenAddingWorksAsNew) {
    // With blocks of 3, ten keys need several blocks, and each later round starts on a map that
    // has been emptied key by key.
    CMapPtrToPtr m(3);
    for (intptr_t round = 0; round < 3; ++round) {
        // Adding the round to the value makes a leftover from an earlier round differ from the new
        // one.
        for (intptr_t i = 1; i <= 10; ++i) m[V(i)] = V(i + round);
        for (intptr_t i = 1; i <= 10; ++i) EXPECT_TRUE(m.RemoveKey(V(i)));
        EXPECT_TRUE(m.IsEmpty());
    }
    m[V(5)] = V(6);
    void* v;
    EXPECT_TRUE(m.Lookup(V(5), v));
    EXPECT_EQ(v, V(6));
}

}  // namespace
