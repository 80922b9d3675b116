#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzSceneList.h"
#include "kernel_fixtures.h"
#include "sys/blockpool.h"

namespace {

// Objects named "o1".."oN" with ids 1..N in a fresh engine.
std::vector<QzObject*> MakeObjects(int n) {
    std::vector<QzObject*> v;
    for (int i = 1; i <= n; ++i) v.push_back(CreateQzObject(("o" + std::to_string(i)).c_str()));
    return v;
}

std::vector<QZ_ID> Ids(QzObjectArray& a) {
    std::vector<QZ_ID> ids;
    a.GetDataId();
    int keptPos = a.GetCurrentPos();
    for (int i = 0; i < a.GetCount(); ++i) {
        a.PositionSeek(i);
        ids.push_back(a.GetDataId());
    }
    // Back to where the cursor was.
    if (keptPos >= 0) a.PositionSeek(keptPos);
    return ids;
}

}  // namespace

TEST(KernelObjectArray, CursorStepsOffBothEnds) {
    auto o = MakeObjects(3);
    QzObjectArray a;
    EXPECT_TRUE(a.EndOfList());
    EXPECT_EQ(a.GetCurrentPos(), -1);
    a.Reset();
    EXPECT_TRUE(a.EndOfList());
    EXPECT_EQ(a.GetCurrentPos(), 0);
    EXPECT_EQ(a.GetData(), nullptr);

    for (QzObject* x : o) a.InsertRear(x);
    EXPECT_EQ(a.GetCurrentPos(), 0);  // the first insertion took the cursor
    a.PositionSeek(2);
    a.Next();
    EXPECT_TRUE(a.EndOfList());
    EXPECT_EQ(a.GetCurrentPos(), -1);
    a.Next();
    a.Previous();
    EXPECT_EQ(a.GetCurrentPos(), -1);
    a.Reset();
    a.Previous();
    EXPECT_TRUE(a.EndOfList());
    EXPECT_EQ(a.GetCurrentPos(), -1);
}

TEST(KernelObjectArray, SeeksAndFindsRestoreOrMoveTheCursor) {
    auto o = MakeObjects(5);
    QzObjectArray a;
    for (QzObject* x : o) a.InsertRear(x);
    EXPECT_EQ(a.Seek(3), o[3]);
    EXPECT_EQ(a.GetCurrentPos(), 3);
    EXPECT_EQ(a.Seek(1), o[1]);
    EXPECT_EQ(a.Seek(4), o[4]);
    EXPECT_EQ(a.Seek(5), nullptr);
    EXPECT_FALSE(a.PositionSeek(-1));
    EXPECT_EQ(a.GetCurrentPos(), 4);

    EXPECT_EQ(a.PtrFind(o[2]), o[2]);
    EXPECT_EQ(a.IDFind(2), o[1]);
    EXPECT_EQ(a.NameFind("o5"), o[4]);
    EXPECT_EQ(a.PositionFind(0), o[0]);
    EXPECT_EQ(a.GetPosition(o[3]), 3);
    EXPECT_EQ(a.GetPosition(QZ_ID(99)), -1);
    EXPECT_EQ(a.GetCurrentPos(), 4);
    EXPECT_EQ(a.GetData(), o[4]);

    EXPECT_TRUE(a.NameSeek("o2"));
    EXPECT_EQ(a.GetCurrentPos(), 1);
    EXPECT_FALSE(a.PtrSeek(nullptr));
    EXPECT_TRUE(a.EndOfList());
}

TEST(KernelObjectArray, SearchesStopAtZeroIdsAndDeadObjects) {
    auto o = MakeObjects(3);
    QzObjectArray a;
    a.InsertRear(o[0]);
    a.InsertRearNoCheck(0);
    a.InsertRear(o[2]);
    EXPECT_FALSE(a.IDSeek(3));
    EXPECT_EQ(a.IDFind(3), nullptr);
    EXPECT_TRUE(a.PtrSeek(o[2]));

    QzObjectArray b;
    b.InsertRear(o[0]);
    b.InsertRear(o[1]);
    b.InsertRear(o[2]);
    QzDeleteObject(o[1]);
    EXPECT_FALSE(b.NameSeek("o3"));
    EXPECT_TRUE(b.PtrSeek(o[2]));
    b.Check();
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_TRUE(b.EndOfList());
    // Past the end the cursor has no position, and a seek finds its element.
    EXPECT_EQ(b.GetCurrentPos(), -1);
    EXPECT_EQ(b.PositionFind(1), o[2]);
}

TEST(KernelObjectArray, InsertionsKeepTheCursorOnItsNode) {
    auto o = MakeObjects(4);
    QzObjectArray a;
    a.InsertRear(o[1]);
    a.InsertRear(o[2]);
    a.PositionSeek(1);
    a.InsertFront(o[0]);
    EXPECT_EQ(a.GetCurrentPos(), 2);
    EXPECT_EQ(a.GetData(), o[2]);
    a.InsertAt(o[3]);
    EXPECT_EQ(a.GetCurrentPos(), 3);
    EXPECT_EQ(Ids(a), (std::vector<QZ_ID>{1, 2, 4, 3}));

    QzObjectArray b;
    b.InsertRear(o[0]);
    b.Next();
    b.InsertAt(o[1]);  // past the end: at the front
    EXPECT_EQ(Ids(b), (std::vector<QZ_ID>{2, 1}));

    QzObjectArray c;
    c.InsertRear(QZ_ID(77));
    c.InsertFront(nullptr);
    EXPECT_EQ(c.GetCount(), 0);
    c.InsertRearNoCheck(77);
    EXPECT_EQ(c.GetCount(), 1);
}

TEST(KernelObjectArray, AddIfNotHere) {
    auto o = MakeObjects(2);
    QzObjectArray a;
    EXPECT_EQ(a.AddIfNotHere(o[0]), 1);
    EXPECT_EQ(a.AddIfNotHere(o[0]), 0);
    EXPECT_EQ(a.AddIfNotHere(QZ_ID(2)), 1);
    EXPECT_EQ(a.AddIfNotHere(QZ_ID(2)), 0);
    EXPECT_EQ(a.AddIfNotHere(nullptr), 1);
    QzDeleteObject(o[1]);
    EXPECT_EQ(a.AddIfNotHere(QZ_ID(2)), 1);  // dead: answered 1, nothing added
    EXPECT_EQ(a.GetCount(), 2);

    // A long array (32 entries or more) keeps an index of its ids: an
    // object put in at the cursor is known to it as well as one put in at
    // either end.
    constexpr int kLong = 40;
    auto more = MakeObjects(kLong + 3);
    QzObjectArray l;
    for (int i = 0; i < kLong; ++i) l.InsertRear(more[static_cast<size_t>(i)]);
    EXPECT_EQ(l.AddIfNotHere(more[0]), 0);  // the index made
    QzObject* const atCursor = more[kLong];
    QzObject* const atFront = more[kLong + 1];
    QzObject* const atRear = more[kLong + 2];
    l.PositionSeek(kLong / 2);
    l.InsertAt(atCursor);
    l.InsertFront(atFront);
    l.InsertRear(atRear);
    for (QzObject* x : {atCursor, atFront, atRear}) EXPECT_EQ(l.AddIfNotHere(x), 0) << x->GetName();
    EXPECT_EQ(l.GetCount(), kLong + 3);
    EXPECT_EQ(l.Remove(atCursor), 1);
    EXPECT_EQ(l.AddIfNotHere(atCursor), 1);
    EXPECT_EQ(l.GetCount(), kLong + 3);
}

TEST(KernelObjectArray, RemovalsMoveTheCursorAsDocumented) {
    auto o = MakeObjects(5);
    QzObjectArray a;
    for (QzObject* x : o) a.InsertRear(x);

    a.PositionSeek(4);
    EXPECT_EQ(a.RemoveAt(), o[4]);  // last: to the new last
    EXPECT_EQ(a.GetCurrentPos(), 3);
    EXPECT_EQ(a.GetData(), o[3]);

    a.PositionSeek(1);
    EXPECT_EQ(a.RemoveAt(), o[1]);  // middle: to the following one, same position
    EXPECT_EQ(a.GetCurrentPos(), 1);
    EXPECT_EQ(a.GetData(), o[2]);

    a.PositionSeek(0);
    EXPECT_EQ(a.RemoveAt(), o[0]);  // first: to the new first
    EXPECT_EQ(a.GetCurrentPos(), 0);
    EXPECT_EQ(a.GetData(), o[2]);
    EXPECT_EQ(a.GetCount(), 2);

    a.Next();
    a.Next();
    EXPECT_EQ(a.RemoveAt(), nullptr);  // past the end
}

TEST(KernelObjectArray, RemoveByValueKeepsTheCursorRight) {
    auto o = MakeObjects(5);
    QzObjectArray a;
    for (QzObject* x : o) a.InsertRear(x);
    a.PositionSeek(3);
    EXPECT_EQ(a.Remove(o[0]), 1);
    EXPECT_EQ(a.GetCurrentPos(), 2);
    EXPECT_EQ(a.GetData(), o[3]);
    EXPECT_EQ(a.Seek(0), o[1]);
    a.PositionSeek(1);
    EXPECT_EQ(a.Remove(QZ_ID(5)), 1);
    EXPECT_EQ(a.GetCurrentPos(), 1);
    EXPECT_EQ(a.GetData(), o[2]);
    EXPECT_EQ(a.Remove(QZ_ID(9)), 0);
    EXPECT_EQ(a.GetCurrentPos(), 1);
    EXPECT_EQ(a.Remove(o[2]), 1);  // the element under the cursor
    EXPECT_EQ(a.GetData(), o[3]);
    EXPECT_EQ(Ids(a), (std::vector<QZ_ID>{2, 4}));
}

// Long arrays find a removed value through their index rather than a walk:
// the cursor must end where the walk would have left it, wherever it stood
// against the removed node, also once ids were swapped between nodes or an
// id is listed twice.
TEST(KernelObjectArray, RemovalFromALongArrayKeepsTheCursorAsAWalkWould) {
    constexpr int kLong = 40;
    auto o = MakeObjects(kLong + 1);
    QzObject* const unlisted = o[kLong];
    struct Case {
        const char* name;
        int cursor;   // -1: off the list
        int removed;  // index of the removed object; kLong: not listed
        bool byId;
        bool swapped;    // the first two swapped, then the array sorted back
        bool duplicate;  // the removed object also listed at the rear
    };
    const Case cases[] = {
        {"cursor off, first", -1, 0, false, false, false},
        {"cursor off, middle", -1, 17, true, false, false},
        {"cursor before, middle", 5, 17, false, false, false},
        {"cursor after, middle", 30, 17, true, false, false},
        {"cursor after, first", 30, 0, false, false, false},
        {"cursor before, last", 5, kLong - 1, true, false, false},
        {"cursor on it, middle", 17, 17, false, false, false},
        {"cursor on it, last", kLong - 1, kLong - 1, true, false, false},
        {"not listed", 12, kLong, false, false, false},
        {"not listed, by id", 12, kLong, true, false, false},
        {"after swaps", 30, 1, false, true, false},
        {"after swaps, by id", 30, 0, true, true, false},
        {"listed twice", 30, 17, false, false, true},
        {"listed twice, by id", 10, 17, true, false, true},
    };
    // A removal by object goes once by address and once by the object's own
    // id (RemoveReadable): both answer alike.
    for (const Case& c : cases)
        for (int readable = 0; readable < (c.byId ? 1 : 2); ++readable) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(readable ? "readable" : "by address");
            QzObjectArray a;
            std::vector<QzObject*> model(o.begin(), o.begin() + kLong);
            for (QzObject* x : model) a.InsertRear(x);
            EXPECT_EQ(a.AddIfNotHere(o[0]), 0);  // the index made
            if (c.duplicate) {
                a.InsertRear(o[static_cast<size_t>(c.removed)]);
                model.push_back(o[static_cast<size_t>(c.removed)]);
            }
            if (c.swapped) {
                a.Reset();
                a.SwapCurrentWithNext();
                a.Sort([](QzObject* x, QzObject* y) { return int(x->GetID()) - int(y->GetID()); });
            }
            a.PositionSeek(c.cursor >= 0 ? c.cursor : a.GetCount() - 1);
            if (c.cursor < 0) a.Next();  // off the rear
            // What the walk answers: the first entry goes; the cursor stays on
            // its node, or moves on to the next (back to the new last at the end).
            QzObject* const gone = c.removed < kLong ? o[static_cast<size_t>(c.removed)] : unlisted;
            const auto at = std::find(model.begin(), model.end(), gone);
            QzObject* expectedCursor = c.cursor >= 0 ? model[static_cast<size_t>(c.cursor)] : nullptr;
            if (at != model.end()) {
                const bool onIt = c.cursor == at - model.begin();
                const bool wasLast = onIt && at + 1 == model.end();
                if (onIt) expectedCursor = wasLast ? *(at - 1) : *(at + 1);
                model.erase(at);
            }
            const int removed = c.byId ? a.Remove(gone->GetID()) : readable ? a.RemoveReadable(gone) : a.Remove(gone);
            EXPECT_EQ(removed, gone == unlisted ? 0 : 1);
            EXPECT_EQ(a.GetCount(), static_cast<int>(model.size()));
            EXPECT_EQ(a.GetData(), expectedCursor);
            const int expectedPosition =
                expectedCursor ? static_cast<int>(std::find(model.begin(), model.end(), expectedCursor) - model.begin())
                               : -1;
            EXPECT_EQ(a.GetCurrentPos(), expectedPosition);
            // Stepping on from there counts on from the right place.
            if (expectedCursor && expectedPosition + 1 < static_cast<int>(model.size())) {
                a.Next();
                EXPECT_EQ(a.GetCurrentPos(), expectedPosition + 1);
                EXPECT_EQ(a.GetData(), model[static_cast<size_t>(expectedPosition + 1)]);
            }
            std::vector<QZ_ID> ids;
            for (QzObject* x : model) ids.push_back(x->GetID());
            EXPECT_EQ(Ids(a), ids);
            // Removed once more: no longer listed (or listed once, for a pair).
            EXPECT_EQ(a.Remove(gone), c.duplicate ? 1 : 0);
        }
}

TEST(KernelObjectArray, RemovalLoopRevisitsTheElementBeforeARemovedLast) {
    auto o = MakeObjects(4);
    QzObjectArray a;
    for (QzObject* x : o) a.InsertRear(x);
    std::vector<QZ_ID> visited;
    for (a.Reset(); !a.EndOfList();) {
        QZ_ID id = a.GetDataId();
        visited.push_back(id);
        if (id == 4 || id == 2) {
            a.RemoveAt();
            if (id == 4 && visited.size() > 6) break;
        } else {
            a.Next();
        }
    }
    EXPECT_EQ(visited, (std::vector<QZ_ID>{1, 2, 3, 4, 3}));
}

TEST(KernelObjectArray, FrontAndRearRemovals) {
    auto o = MakeObjects(3);
    QzObjectArray a;
    EXPECT_EQ(a.RemoveFront(), nullptr);
    EXPECT_EQ(a.RemoveRear(), nullptr);
    for (QzObject* x : o) a.InsertRear(x);
    a.PositionSeek(1);
    EXPECT_EQ(a.RemoveFront(), o[0]);
    EXPECT_EQ(a.GetCurrentPos(), 0);
    EXPECT_EQ(a.GetData(), o[1]);
    EXPECT_EQ(a.RemoveRear(), o[2]);
    EXPECT_EQ(a.GetData(), o[1]);
    EXPECT_EQ(a.RemoveRear(), o[1]);
    EXPECT_TRUE(a.ListEmpty());
    EXPECT_EQ(a.GetCurrentPos(), -1);
}

TEST(KernelObjectArray, SortIsStableBubbleFromTheRear) {
    auto o = MakeObjects(6);
    // Priority by the name's digit modulo 3, higher first.
    auto byPriority = [](QzObject* a, QzObject* b) {
        if (!a || !b) return 0;
        int pa = (a->GetName()[1] - '0') % 3, pb = (b->GetName()[1] - '0') % 3;
        return pb - pa;
    };
    QzObjectArray a;
    for (QzObject* x : o) a.InsertRear(x);
    a.Sort(byPriority);
    EXPECT_EQ(Ids(a), (std::vector<QZ_ID>{2, 5, 1, 4, 3, 6}));
    a.InsertSorted(CreateQzObject("o8"), byPriority);  // priority 2: after 2 and 5
    EXPECT_EQ(Ids(a), (std::vector<QZ_ID>{2, 5, 7, 1, 4, 3, 6}));
    EXPECT_EQ(a.AddIfNotHereSorted(o[0], byPriority), 0);
    EXPECT_EQ(a.AddIfNotHereSorted(o[4]->GetID(), byPriority), 0);
    a.Sort(nullptr);
    EXPECT_EQ(a.GetCount(), 7);
    // A new id by its id: after the last of its priority (2).
    EXPECT_EQ(a.AddIfNotHereSorted(CreateQzObject("o2b")->GetID(), byPriority), 1);
    EXPECT_EQ(Ids(a), (std::vector<QZ_ID>{2, 5, 7, 8, 1, 4, 3, 6}));

    QzObjectArray sorted;
    for (QzObject* x : o) sorted.InsertRear(x);
    auto ascending = [](QzObject* a, QzObject* b) { return (a && b) ? int(a->GetID()) - int(b->GetID()) : 0; };
    sorted.Sort(ascending);
    EXPECT_EQ(sorted.GetCurrentPos(), 0);  // one pass only
}

// Reading by position walks from the nearest known place, the last one read
// among them: every change of the nodes must leave no stale place behind.
TEST(KernelObjectArray, PositionFindFollowsEveryChangeOfTheNodes) {
    auto o = MakeObjects(40);
    QzObjectArray a;
    for (QzObject* x : o) a.InsertRear(x);
    auto expectAllPositions = [&a](const char* after) {
        const std::vector<QZ_ID> ids = Ids(a);
        // From the middle first, where the place read before the change is.
        const int count = a.GetCount();
        for (int k = 0; k < count; ++k) {
            const int i = (count / 2 + k) % count;
            QzObject* found = a.PositionFind(i);
            EXPECT_EQ(found ? found->GetID() : 0u, ids[static_cast<size_t>(i)]) << after << ", position " << i;
        }
        for (int i = a.GetCount() - 1; i >= 0; i -= 7) {
            QzObject* found = a.PositionFind(i);
            EXPECT_EQ(found ? found->GetID() : 0u, ids[static_cast<size_t>(i)]) << after << ", back to " << i;
        }
        EXPECT_EQ(a.PositionFind(a.GetCount()), nullptr) << after;
        EXPECT_EQ(a.PositionFind(-1), nullptr) << after;
    };
    const std::vector<std::pair<const char*, void (*)(QzObjectArray&, std::vector<QzObject*>&)>> changes = {
        {"nothing", [](QzObjectArray&, std::vector<QzObject*>&) {}},
        {"front insertion", [](QzObjectArray& a, std::vector<QzObject*>& o) { a.InsertFront(o[5]); }},
        {"rear insertion", [](QzObjectArray& a, std::vector<QzObject*>& o) { a.InsertRear(o[6]); }},
        {"insertion at the cursor",
         [](QzObjectArray& a, std::vector<QzObject*>& o) {
             a.PositionSeek(20);
             a.InsertAt(o[7]);
         }},
        {"removal by value", [](QzObjectArray& a, std::vector<QzObject*>& o) { a.Remove(o[10]); }},
        {"front and rear removals",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             a.RemoveFront();
             a.RemoveRear();
         }},
        {"dead objects checked out",
         [](QzObjectArray& a, std::vector<QzObject*>& o) {
             QzDeleteObject(o[30]);
             a.Check();
         }},
        {"sort",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             a.Sort([](QzObject* x, QzObject* y) { return (x && y) ? int(y->GetID()) - int(x->GetID()) : 0; });
         }},
    };
    for (const auto& [name, change] : changes) {
        a.PositionFind(a.GetCount() / 2);
        change(a, o);
        expectAllPositions(name);
    }
    a.Clear();
    EXPECT_EQ(a.PositionFind(0), nullptr);
}

TEST(KernelObjectArray, AppendCopyAndSwap) {
    auto o = MakeObjects(3);
    QzObjectArray a;
    for (QzObject* x : o) a.InsertRear(x);
    QzObjectArray b;
    EXPECT_EQ(b.Append(nullptr), -1);
    QzObjectArray empty;
    EXPECT_EQ(b.Append(&empty), 0);
    EXPECT_TRUE(b.ListEmpty());
    QzDeleteObject(o[1]);
    EXPECT_EQ(b.Append(&a), 0);
    EXPECT_EQ(Ids(b), (std::vector<QZ_ID>{1, 3}));
    EXPECT_TRUE(a.EndOfList());
    EXPECT_EQ(b.Append(&b), 0);
    EXPECT_EQ(Ids(b), (std::vector<QZ_ID>{1, 3, 1, 3}));

    QzObjectArray c(&a);
    EXPECT_EQ(Ids(c), (std::vector<QZ_ID>{1, 3}));
    c.Reset();
    c.SwapCurrentWithNext();
    EXPECT_EQ(Ids(c), (std::vector<QZ_ID>{3, 1}));
    c.SwapCurrentWithPrevious();  // nothing before the first
    EXPECT_EQ(c.SetDataId(9), 3u);
    EXPECT_EQ(c.GetDataId(), 9u);

    QzObjectArray* heap = CreateQzObjectArray();
    heap->InsertRear(o[0]);
    DeleteQzObjectArray(heap);
    DeleteQzObjectArray(nullptr);
}

// A caller that kept a list's stamp knows the ids and their order are the
// same while it reads the same: every change moves it, no read does.
TEST(KernelObjectArray, ChangeStampMovesWithEveryChangeOfTheIdsAndNoRead) {
    auto o = MakeObjects(40);
    using Step = void (*)(QzObjectArray&, std::vector<QzObject*>&);
    const std::vector<std::pair<const char*, Step>> changes = {
        {"front insertion", [](QzObjectArray& a, std::vector<QzObject*>& o) { a.InsertFront(o[5]); }},
        {"rear insertion", [](QzObjectArray& a, std::vector<QzObject*>& o) { a.InsertRear(o[6]); }},
        {"insertion at the cursor",
         [](QzObjectArray& a, std::vector<QzObject*>& o) {
             a.PositionSeek(20);
             a.InsertAt(o[7]);
         }},
        {"removal by value", [](QzObjectArray& a, std::vector<QzObject*>& o) { a.Remove(o[10]); }},
        {"front removal", [](QzObjectArray& a, std::vector<QzObject*>&) { a.RemoveFront(); }},
        {"removal at the cursor",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             a.PositionSeek(3);
             a.RemoveAt();
         }},
        {"dead object checked out",
         [](QzObjectArray& a, std::vector<QzObject*>& o) {
             QzDeleteObject(o.back());
             o.pop_back();
             a.Check();
         }},
        {"id set under the cursor",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             a.PositionSeek(4);
             a.SetDataId(a.GetDataId() + 1);
         }},
        {"swap with the next",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             a.PositionSeek(8);
             a.SwapCurrentWithNext();
         }},
        {"swap with the previous",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             a.PositionSeek(8);
             a.SwapCurrentWithPrevious();
         }},
        {"sort",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             a.Sort([](QzObject* x, QzObject* y) { return x && y ? int(y->GetID()) - int(x->GetID()) : 0; });
         }},
        {"clear", [](QzObjectArray& a, std::vector<QzObject*>&) { a.Clear(); }},
    };
    const std::vector<std::pair<const char*, Step>> reads = {
        {"walk",
         [](QzObjectArray& a, std::vector<QzObject*>&) {
             for (a.Reset(); !a.EndOfList(); a.Next()) a.GetData();
             a.Previous();
         }},
        {"seeks and finds",
         [](QzObjectArray& a, std::vector<QzObject*>& o) {
             a.PositionSeek(12);
             a.PositionFind(20);
             a.IDFind(o[2]->GetID());
             a.NameSeek("o9");
             a.GetPosition(o[3]);
         }},
        {"an insertion of what is there", [](QzObjectArray& a, std::vector<QzObject*>& o) { a.AddIfNotHere(o[0]); }},
    };
    QzObjectArray a;
    QzObjectArray other;
    EXPECT_NE(a.GetChangeStamp(), other.GetChangeStamp()) << "two arrays never share a stamp";
    for (const auto& [name, change] : changes) {
        a.Clear();
        for (QzObject* x : o) a.InsertRear(x);
        for (const auto& [readName, read] : reads) {
            const std::uint64_t before = a.GetChangeStamp();
            read(a, o);
            EXPECT_EQ(a.GetChangeStamp(), before) << readName;
        }
        const std::uint64_t before = a.GetChangeStamp();
        change(a, o);
        EXPECT_NE(a.GetChangeStamp(), before) << name;
    }
}

TEST(KernelVirtualArray, GrowsByDoublingAndShrinksByHalves) {
    auto o = MakeObjects(8);
    QzVirtualArray v(0);
    std::vector<int> capacities;
    for (int i = 0; i < 4; ++i) {
        v.Append(o[i]);
        capacities.push_back(v.capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4}));
    for (int i = 4; i < 8; ++i) v.Append(o[i]);
    EXPECT_EQ(v.capacity, 8);
    for (int i = 0; i < 7; ++i) v.RemoveAt(0);
    EXPECT_EQ(v.count, 1);
    EXPECT_EQ(v.capacity, 2);
    EXPECT_EQ(v.GetId(0), 8u);
    v.RemoveAt(0);
    EXPECT_EQ(v.capacity, 1);
    EXPECT_EQ(v.Append(nullptr), 0);
}

TEST(KernelVirtualArray, EditsAndLookups) {
    auto o = MakeObjects(4);
    QzVirtualArray v(2);
    v.Append(o[0]);
    v.Insert(-5, o[1]);
    v.Insert(0, o[2]);
    v.Insert(99, o[3]);
    EXPECT_EQ(v.count, 4);
    EXPECT_EQ(v.GetId(0), 3u);
    EXPECT_EQ(v.GetId(3), 4u);
    EXPECT_EQ(v.GetId(4), 0u);
    v.AppendId(0);
    EXPECT_EQ(v.Find(0), -1);
    EXPECT_EQ(v.Find(2), 2);
    v.SetAt(4, o[0]);
    EXPECT_EQ(v.GetId(4), 1u);
    v.SetAt(9, o[0]);
    v.Remove(1);
    EXPECT_EQ(v.GetId(1), 2u);
    EXPECT_EQ(v.GetId(3), 1u);
    QzDeleteObject(o[1]);
    EXPECT_EQ(v.capacity, 8);
    v.Check();
    EXPECT_EQ(v.count, 3);
    EXPECT_EQ(v.GetId(0), 3u);
    EXPECT_EQ(v.GetId(1), 4u);
    EXPECT_EQ(v.GetId(2), 1u);
    EXPECT_EQ(v.capacity, 4) << "a check gives back the room it freed, as a removal does";
}

TEST(KernelVirtualArray, ReserveAndClear) {
    auto o = MakeObjects(3);
    QzVirtualArray v(0);
    EXPECT_EQ(v.Reserve(0), 0);
    EXPECT_EQ(v.Reserve(5), 1);
    EXPECT_EQ(v.capacity, 5);
    for (QzObject* x : o) v.Append(x);
    EXPECT_EQ(v.Reserve(5), 1);
    EXPECT_EQ(v.Reserve(2), 0);
    EXPECT_EQ(v.Reserve(3), 1);
    EXPECT_EQ(v.capacity, 3);
    EXPECT_EQ(v.GetId(2), 3u);
    v.Clear(false);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.capacity, 3);
    v.Clear(true);
    EXPECT_EQ(v.capacity, 0);
    EXPECT_EQ(v.data, nullptr);
}

// A long array's index answers membership and finds the node to remove
// while ids come and go in any order, twice over, and after the array was
// emptied and filled again: each step is checked against a plain vector
// holding the same ids, removing the first entry as a walk would.
TEST(KernelObjectArray, LongArrayAnswersAsAVectorThroughRandomChanges) {
    constexpr int kObjects = 300;
    auto o = MakeObjects(kObjects);
    enum class Step { Rear, Front, AddIfNotHere, RemovePointer, RemoveId, Empty };
    struct Case {
        const char* name;
        int steps;
        int emptyEvery;  // 0: never emptied
    };
    const Case cases[] = {{"growing and shrinking", 4000, 0}, {"emptied now and then", 4000, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QzObjectArray a;
        std::vector<QZ_ID> model;
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int step = 0; step < c.steps; ++step) {
            SCOPED_TRACE(step);
            QzObject* x = o[next(kObjects)];
            const QZ_ID id = x->GetID();
            // More additions than removals at first, then the reverse, so
            // that the array grows long and shrinks back.
            const bool growing = step % 1000 < 500;
            Step s = static_cast<Step>(next(5));
            if (c.emptyEvery && step % c.emptyEvery == c.emptyEvery - 1) s = Step::Empty;
            if (!growing && s <= Step::AddIfNotHere && next(3) != 0) s = Step::RemoveId;
            const auto first = std::find(model.begin(), model.end(), id);
            switch (s) {
            case Step::Rear:
                a.InsertRear(x);
                model.push_back(id);
                break;
            case Step::Front:
                a.InsertFront(id);
                model.insert(model.begin(), id);
                break;
            case Step::AddIfNotHere:
                EXPECT_EQ(a.AddIfNotHere(x), first == model.end() ? 1 : 0);
                if (first == model.end()) model.push_back(id);
                break;
            case Step::RemovePointer:
            case Step::RemoveId:
                EXPECT_EQ(s == Step::RemoveId ? a.Remove(id) : a.Remove(x), first == model.end() ? 0 : 1);
                if (first != model.end()) model.erase(first);
                break;
            case Step::Empty:
                while (a.RemoveFront()) {}
                model.clear();
                break;
            }
            ASSERT_EQ(a.GetCount(), static_cast<int>(model.size()));
            const QZ_ID probe = o[next(kObjects)]->GetID();
            const bool listed = std::find(model.begin(), model.end(), probe) != model.end();
            EXPECT_EQ(a.IDFind(probe) != nullptr, listed);
            if (step % 97 == 0) {
                ASSERT_EQ(Ids(a), model);
            }
        }
        EXPECT_EQ(Ids(a), model);
    }
}

namespace {

// The ids read walking from the front with Next and, reversed, from the
// rear with Previous: a node handed out again while still linked breaks the
// chain, and the two walks or the count then disagree with the model.
void ExpectChain(QzObjectArray& a, const std::vector<QZ_ID>& model) {
    std::vector<QZ_ID> forward, backward;
    for (a.Reset(); !a.EndOfList() && forward.size() <= model.size(); a.Next()) forward.push_back(a.GetDataId());
    if (a.GetCount() > 0) {
        a.PositionSeek(a.GetCount() - 1);
        for (; !a.EndOfList() && backward.size() <= model.size(); a.Previous()) backward.push_back(a.GetDataId());
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(a.GetCount(), static_cast<int>(model.size()));
    EXPECT_EQ(forward, model);
    EXPECT_EQ(backward, model);
}

}  // namespace

// The array keeps its nodes' memory across removals and hands it out again:
// inside the array for the first nodes, then from blocks, with every node
// taken out reused before new room is made. A table of edits, each checked
// against a vector after every step, crosses the inside nodes, the first
// block and the second, empties the array (its memory goes back) and fills
// it again.
TEST(KernelObjectArray, NodesReusedAfterRemovalsKeepTheChainWhole) {
    auto o = MakeObjects(120);
    enum class Op { Rear, Front, RemoveId, RemoveFront, RemoveRear, RemoveAtCursor, InsertAtCursor, Clear };
    struct Edit {
        Op op;
        int object;    // 1-based, as the ids
        int position;  // where the cursor is put first, for the cursor edits
    };
    struct Case {
        const char* name;
        int filled;  // objects 1..filled appended first
        std::vector<Edit> edits;
    };
    const std::vector<Case> cases = {
        {"inside nodes only", 2, {{Op::RemoveId, 1, 0}, {Op::Rear, 3, 0}, {Op::RemoveId, 2, 0}, {Op::Front, 4, 0}}},
        {"a removed inside node reused beside block nodes",
         5,
         {{Op::RemoveId, 1, 0}, {Op::Rear, 6, 0}, {Op::Rear, 7, 0}, {Op::RemoveId, 4, 0}, {Op::Front, 8, 0}}},
        {"the middle of the first block taken out and refilled",
         18,
         {{Op::RemoveId, 9, 0},
          {Op::RemoveId, 10, 0},
          {Op::RemoveId, 11, 0},
          {Op::Rear, 19, 0},
          {Op::Front, 20, 0},
          {Op::InsertAtCursor, 21, 4},
          {Op::Rear, 22, 0}}},
        {"across the second block",
         60,
         {{Op::RemoveFront, 0, 0},
          {Op::RemoveRear, 0, 0},
          {Op::RemoveAtCursor, 0, 17},
          {Op::RemoveId, 30, 0},
          {Op::Rear, 61, 0},
          {Op::Rear, 62, 0},
          {Op::Rear, 63, 0},
          {Op::Front, 64, 0},
          {Op::Rear, 65, 0}}},
        {"emptied one by one and filled again",
         20,
         {{Op::RemoveFront, 0, 0},
          {Op::RemoveFront, 0, 0},
          {Op::RemoveRear, 0, 0},
          {Op::Clear, 0, 0},
          {Op::Rear, 21, 0},
          {Op::Rear, 22, 0},
          {Op::Front, 23, 0},
          {Op::RemoveId, 22, 0},
          {Op::Rear, 24, 0},
          {Op::Rear, 25, 0}}},
        {"a long array cleared and filled again",
         100,
         {{Op::Clear, 0, 0}, {Op::Rear, 1, 0}, {Op::Rear, 2, 0}, {Op::Rear, 3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QzObjectArray a;
        std::vector<QZ_ID> model;
        for (int i = 0; i < c.filled; ++i) {
            a.InsertRear(o[static_cast<std::size_t>(i)]);
            model.push_back(o[static_cast<std::size_t>(i)]->GetID());
        }
        // Removing everything by id from the rear, then the whole walk, runs
        // each case a second time over memory the first pass gave back.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            int step = 0;
            for (const Edit& e : c.edits) {
                SCOPED_TRACE(step++);
                const QZ_ID id = e.object ? o[static_cast<std::size_t>(e.object - 1)]->GetID() : 0;
                switch (e.op) {
                case Op::Rear:
                    a.InsertRear(id);
                    model.push_back(id);
                    break;
                case Op::Front:
                    a.InsertFront(id);
                    model.insert(model.begin(), id);
                    break;
                case Op::RemoveId: {
                    const auto at = std::find(model.begin(), model.end(), id);
                    EXPECT_EQ(a.Remove(id), at == model.end() ? 0 : 1);
                    if (at != model.end()) model.erase(at);
                    break;
                }
                case Op::RemoveFront:
                    a.RemoveFront();
                    if (!model.empty()) model.erase(model.begin());
                    break;
                case Op::RemoveRear:
                    a.RemoveRear();
                    if (!model.empty()) model.pop_back();
                    break;
                case Op::RemoveAtCursor:
                    ASSERT_TRUE(a.PositionSeek(e.position));
                    a.RemoveAt();
                    model.erase(model.begin() + e.position);
                    // The cursor moves to the next node, which now holds the
                    // removed one's position.
                    EXPECT_EQ(a.GetDataId(), e.position < static_cast<int>(model.size())
                                                 ? model[static_cast<std::size_t>(e.position)]
                                                 : 0);
                    break;
                case Op::InsertAtCursor:
                    ASSERT_TRUE(a.PositionSeek(e.position));
                    a.InsertAt(id);
                    model.insert(model.begin() + e.position, id);
                    break;
                case Op::Clear:
                    a.Clear();
                    model.clear();
                    break;
                }
                ExpectChain(a, model);
            }
            while (!model.empty()) {
                EXPECT_EQ(a.Remove(model.back()), 1);
                model.pop_back();
            }
            ExpectChain(a, model);
            EXPECT_TRUE(a.ListEmpty());
            for (int i = 0; i < c.filled; ++i) {
                a.InsertRear(o[static_cast<std::size_t>(i)]);
                model.push_back(o[static_cast<std::size_t>(i)]->GetID());
            }
            ExpectChain(a, model);
        }
    }
}

// Check and KeepOnly take out dead and unwanted ids while they walk: the
// array may empty on the way (its memory then goes back) and still takes
// new ids afterwards.
TEST(KernelObjectArray, ChecksThatEmptyTheArrayLeaveItUsable) {
    auto o = MakeObjects(40);
    QzObjectArray a;
    for (int i = 0; i < 40; ++i) a.InsertRear(o[static_cast<std::size_t>(i)]);
    std::vector<QZ_ID> model;
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0)
            model.push_back(o[static_cast<std::size_t>(i)]->GetID());
        else
            QzDeleteObject(o[static_cast<std::size_t>(i)]);
    }
    a.Check();
    ExpectChain(a, model);
    a.KeepOnly(QZCID_3DENTITY);
    ExpectChain(a, {});
    a.InsertRear(o[0]);
    a.InsertFront(o[3]);
    ExpectChain(a, {o[3]->GetID(), o[0]->GetID()});
}

// An array cleared gives its nodes' memory back to the heap: filled with
// thousands of ids and cleared over and over, it holds no more than once.
TEST(KernelObjectArray, ClearingGivesTheNodesMemoryBack) {
    if (sys::kBlocksAlone) GTEST_SKIP() << "every node is the heap's own under the sanitizer";
    // A few objects listed over and over: the object table stays small.
    auto o = MakeObjects(8);
    QzObjectArray a;
    auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    std::size_t afterFirst = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 5000; ++i) a.InsertRearNoCheck(o[static_cast<std::size_t>(i % 8)]->GetID());
        ASSERT_EQ(a.GetCount(), 5000);
        a.Clear();
        EXPECT_TRUE(a.ListEmpty());
        if (round == 0) afterFirst = heapInUse();
    }
    // Twenty fillings of 5,000 nodes kept would be over 2 MB.
    EXPECT_LT(heapInUse(), afterFirst + 256 * 1024);
    a.InsertRear(o[7]);
    EXPECT_EQ(Ids(a), (std::vector<QZ_ID>{o[7]->GetID()}));
}

// ---- an object's list of scenes ----

namespace {

struct SceneListStep {
    char op;  // 's': Set, 'r': Remove, 'c': Clear
    QZ_ID scene;
    int descriptor;
};

// The list against a plain vector of (scene, descriptor) in joining order:
// count, order, descriptors, and what Remove answers, across the room kept
// inside the list and the heap it moves to past three scenes.
void CheckSceneList(const std::vector<SceneListStep>& steps) {
    QzSceneList list;
    std::vector<std::pair<QZ_ID, int>> model;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const SceneListStep& step = steps[s];
        SCOPED_TRACE("step " + std::to_string(s));
        auto at = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == step.scene; });
        if (step.op == 's') {
            list.Set(step.scene, step.descriptor);
            if (at != model.end())
                at->second = step.descriptor;
            else
                model.emplace_back(step.scene, step.descriptor);
        } else if (step.op == 'r') {
            EXPECT_EQ(list.Remove(step.scene), at != model.end() ? 1 : 0);
            if (at != model.end()) model.erase(at);
        } else {
            list.Clear();
            model.clear();
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
        for (std::size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(list.GetId(static_cast<int>(i)), model[i].first);
            int descriptor = -1;
            EXPECT_EQ(list.Find(model[i].first, &descriptor), 1);
            EXPECT_EQ(descriptor, model[i].second);
        }
        EXPECT_EQ(list.Find(999), 0);
    }
}

}  // namespace

TEST(SceneList, KeepsItsScenesInOrderInsideAndOnTheHeap) {
    const std::vector<std::vector<SceneListStep>> cases = {
        // Inside only: join, update, leave from the middle, leave what is not there.
        {{'s', 10, 0}, {'s', 20, 1}, {'s', 10, 5}, {'r', 10, 0}, {'r', 10, 0}, {'s', 30, 2}},
        // Past the inside room, leaving from each end and the middle while on the heap.
        {{'s', 1, 1},
         {'s', 2, 2},
         {'s', 3, 3},
         {'s', 4, 4},
         {'s', 5, 5},
         {'r', 1, 0},
         {'r', 5, 0},
         {'r', 3, 0},
         {'s', 6, 6},
         {'s', 2, 9}},
        // Emptied from the heap, then refilled past the room again.
        {{'s', 1, 1},
         {'s', 2, 2},
         {'s', 3, 3},
         {'s', 4, 4},
         {'r', 4, 0},
         {'r', 3, 0},
         {'r', 2, 0},
         {'r', 1, 0},
         {'s', 7, 7},
         {'s', 8, 8},
         {'s', 9, 9},
         {'s', 10, 10},
         {'s', 11, 11},
         {'s', 12, 12},
         {'s', 13, 13}},
        // Cleared from the heap and from inside.
        {{'s', 1, 1}, {'s', 2, 2}, {'s', 3, 3}, {'s', 4, 4}, {'c', 0, 0}, {'s', 5, 5}, {'c', 0, 0}, {'r', 5, 0}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        CheckSceneList(cases[c]);
    }
}
