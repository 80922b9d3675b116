// CUIKString's scanning, CUIKList's cursor rules and VirtualArray's capacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UIKList.h"
#include "uikit/UIKString.h"

namespace {

// Small numbers serve as list words. They are compared and never followed as pointers, so they
// need no object behind them.
void* W(std::intptr_t v) { return UIKWord(v); }

}  // namespace

TEST(UIKString, ReadLineTakesEitherPairOfLineEndsAsOne) {
    struct Case {
        // One answer and one position belong to each line read: the answer is 1 when a line end
        // was consumed and 0 when the text ran out. In ab, CR, LF, cd the first read stops at 4,
        // past both characters. Two LFs are two ends, so the reads stop at 3 and 4 with an empty
        // line between.
        const char* text;
        std::vector<std::string> lines;
        std::vector<int> answers;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"ab\r\ncd", {"ab", "cd"}, {1, 0}, {4, 6}},
        {"ab\n\rcd", {"ab", "cd"}, {1, 0}, {4, 6}},
        {"ab\n\ncd", {"ab", "", "cd"}, {1, 1, 0}, {3, 4, 6}},
        {"ab", {"ab"}, {0}, {2}},
        {"x\r", {"x"}, {1}, {2}},
    };
    for (const Case& c : cases) {
        CUIKString s(c.text);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // The string keeps its position between the reads, so every pass goes on where the
            // last one stopped.
            CString line;
            EXPECT_EQ(s.ReadLine(&line), c.answers[i]) << c.text << " line " << i;
            EXPECT_EQ(std::string(line.GetString()), c.lines[i]) << c.text << " line " << i;
            EXPECT_EQ(s.GetPosition(), c.positions[i]) << c.text << " line " << i;
        }
    }
}

TEST(UIKString, BlocksDelimitedPiecesAndSeeks) {
    CUIKString block("  {a{b}c} d");
    CString out;
    // The level goes 1, 2, 1, 0 over the braces at 2, 4, 6 and 8. The block ends with the one at
    // 8, the position is then 9, and the leading blanks are not part of the piece.
    EXPECT_EQ(block.ReadBlock(&out), 1);
    EXPECT_STREQ(out, "{a{b}c}");
    EXPECT_EQ(block.GetPosition(), 9);
    EXPECT_EQ(block.GetCurrentChar(), ' ');
    CUIKString open("  {a{b c");
    // Without the closing brace the answer is 0 and the position returns to 0, although the text
    // from the first brace on is still handed out.
    EXPECT_EQ(open.ReadBlock(&out), 0);
    EXPECT_STREQ(out, "{a{b c");
    EXPECT_EQ(open.GetPosition(), 0);
    // A closing brace first takes the level below 0: no brace after it
    // brings it back there.
    CUIKString closedFirst("}{a}");
    EXPECT_EQ(closedFirst.ReadBlock(&out), 0);
    EXPECT_STREQ(out, "}{a}");
    CUIKString closedFirstThenMore("}{{a}}x");
    // The level goes -1, 0, 1 and back to 0 at the first closing brace after a. Reaching 0 with an
    // opening brace does not end the block, only a closing one does.
    EXPECT_EQ(closedFirstThenMore.ReadBlock(&out), 1);
    EXPECT_STREQ(out, "}{{a}");

    CUIKString between("x[yz]w");
    EXPECT_EQ(between.ReadBetween("[", "]", &out), 1);
    EXPECT_STREQ(out, "yz");
    // The position ends behind the closing delimiter, at 5. When that delimiter is missing, as
    // below, the position goes back to where the read began.
    EXPECT_EQ(between.GetCurrentChar(), 'w');
    CUIKString unclosed("x[yzw");
    EXPECT_EQ(unclosed.ReadBetween("[", "]", &out), 0);
    EXPECT_EQ(unclosed.GetPosition(), 0);

    CUIKString until("key=value");
    EXPECT_EQ(until.ReadUntil("=", &out), 1);
    EXPECT_STREQ(out, "key");
    // The = sits at 3 and is consumed but not returned, so reading goes on at 4. A delimiter that
    // isn't found leaves the position where it was.
    EXPECT_EQ(until.GetPosition(), 4);
    EXPECT_EQ(until.ReadUntil(";", &out), 0);
    EXPECT_EQ(until.GetPosition(), 4);

    CUIKString six("abcdef");
    // Each call starts from the state the one before left: 6 - 2 is 4, then 4 + 1 is 5, then 0,
    // then 9. A position beyond the six characters is accepted, but the next Seek from there
    // answers -29 and the string counts as at its end.
    EXPECT_EQ(six.Seek(2, 50), 4);
    EXPECT_EQ(six.Seek(1, 22), 5);
    EXPECT_EQ(six.Seek(0, 8), 0);
    EXPECT_EQ(six.Seek(9, 8), 9);
    EXPECT_EQ(six.Seek(0, 8), -29);
    EXPECT_EQ(six.IsAtEnd(), 1);
}

TEST(UIKString, PrefixMatchesBlanksAndLineCounts) {
    CUIKString nine("Schematic");
    // Only the shorter of the two lengths is compared, so either string may be the prefix of the
    // other, and an empty one matches anything. Schematix fails on its ninth letter.
    EXPECT_EQ(nine.MatchesPrefix("Schematic View"), 1);
    EXPECT_EQ(nine.MatchesPrefix("Schem"), 1);
    EXPECT_EQ(nine.MatchesPrefix("Schematix"), 0);
    EXPECT_EQ(CUIKString().MatchesPrefix("anything"), 1);
    CUIKString blanks(" \r\n x\n y");
    EXPECT_EQ(blanks.SkipBlanks(), 'x');
    // The blanks at 0 to 3, line ends included, are passed and the x at 4 is reached.
    EXPECT_EQ(blanks.GetPosition(), 4);
    EXPECT_EQ(blanks.FindNoCase("Y"), 1);
    EXPECT_EQ(blanks.ContainsChar('y'), 1);
    EXPECT_EQ(blanks.ContainsChar(' '), 1);
    blanks.Seek(2, 50);
    // The length is 8, so the position is 6. The line feeds at 2 and 5 lie before it, and the
    // carriage return at 1 adds no line of its own.
    EXPECT_EQ(blanks.CountLinesBefore(), 2);
    CUIKString tail("a \n");
    tail.Seek(1, 8);
    // Only blanks are left from 1 on. The answer is then the last character, the line feed, and
    // the position stays at 1.
    EXPECT_EQ(tail.SkipBlanks(), '\n');
    EXPECT_EQ(tail.GetPosition(), 1);
    CUIKString copy(blanks);
    // The copy takes over the position, 6, as well as the text.
    EXPECT_EQ(copy.GetPosition(), blanks.GetPosition());
}

TEST(UIKString, FindNoCaseLooksFromThePositionWithoutRegardToCase) {
    struct Case {
        const char* text;
        int position;
        const char* needle;
        int found;
    } cases[] = {
        {"Layout View", 0, "layout", 1},
        {"layout view", 0, "VIEW", 1},
        {"Layout View", 3, "LAYOUT", 0},
        {"Layout View", 0, "Views", 0},
    };
    for (const Case& c : cases) {
        CUIKString s(c.text);
        // The search begins at the position, so LAYOUT is not found from 3. It never moves the
        // position, whether it finds the text or not.
        s.Seek(c.position, 8);
        EXPECT_EQ(s.FindNoCase(c.needle), c.found) << c.text << " / " << c.needle;
        EXPECT_EQ(s.GetPosition(), c.position) << c.text;
    }
}

// A long list removes once as Remove does (the answer, the elements left,
// the cursor and its index), wherever the element and the cursor stand,
// across adds, overwrites and other removals between.
TEST(UIKList, RemoveOnceFromALongListAnswersAsRemove) {
    struct Case {
        const char* what;
        // An index from 0, while the values run from 1: cursor 60 stands on the value 61.
        int cursor;  // -1: off the list
        std::vector<std::intptr_t> removed;
    };
    const std::vector<Case> cases = {
        {"deep inside, no cursor", -1, {100, 37, 150, 1, 200, 999}},
        {"cursor at the head", 0, {100, 1, 2, 200}},
        {"cursor at the tail", 199, {100, 200, 199, 3}},
        {"cursor before and after", 60, {100, 20, 61, 59, 180}},
        {"the cursor's element", 120, {121, 120, 119}},
        {"twice-held and overwritten", 80, {500, 7, 600, 500, 8}},
        {"twice-held, removed twice", 80, {7, 600, 500, 500, 8}},
    };
    for (const Case& c : cases) {
        // Both lists go through the same steps and differ only in the removal used. The results of
        // Remove are the expected ones, so the table needs none of its own.
        CUIKList once;
        CUIKList walked;
        for (CUIKList* l : {&once, &walked}) {
            for (std::intptr_t v = 1; v <= 200; ++v) l->AddTail(W(v));
            // GetAt is called for its side effect, which is moving the cursor to that index.
            if (c.cursor >= 0) l->GetAt(c.cursor);
            // Stepping back from the first element takes the cursor off the list.
            if (c.cursor < 0) l->Rewind()->Previous();
        }
        for (std::intptr_t v : c.removed) {
            EXPECT_EQ(once.RemoveOnce(W(v)), walked.Remove(W(v))) << c.what << " " << v;
            // GetCurrent and GetCurrentIndex are compared after every removal, so a cursor that
            // drifts is caught at the value that caused it.
            EXPECT_EQ(once.GetCurrent(), walked.GetCurrent()) << c.what << " " << v;
            EXPECT_EQ(once.GetCurrentIndex(), walked.GetCurrentIndex()) << c.what << " " << v;
            // No additions follow a removal of 500, which lets the last case remove both copies of
            // it one directly after the other.
            if (v == 500) continue;
            // Between removals: an element added at each end, one made twice
            // held (500) and one overwritten at the cursor (600).
            for (CUIKList* l : {&once, &walked}) {
                l->AddTail(W(300 + v));
                l->AddHead(W(400 + v));
                if (v == 7) {
                    l->AddTail(W(500));
                    l->AddHead(W(500));
                    // Overwrites the element under the cursor without a removal. With the cursor
                    // at 80 the value 81 is gone, and removing 600 later must find the new one in
                    // its place.
                    l->SetCurrent(W(600));
                }
            }
        }
        std::vector<void*> left[2];
        for (int k = 0; k < 2; ++k) {
            CUIKList& l = k == 0 ? once : walked;
            // Read out only at the end, because GetAt moves the cursor that the comparisons above
            // depend on.
            for (int i = 0; i < l.GetCount(); ++i) left[k].push_back(l.GetAt(i));
        }
        EXPECT_EQ(left[0], left[1]) << c.what;
    }
}

TEST(UIKList, CursorRulesOfAddingAndRemoving) {
    struct Case {
        const char* what;
        // Acts on the prepared list and may check answers of its own. The cursor's element, its
        // index and the count are compared afterwards.
        std::function<void(CUIKList&)> act;
        void* current;
        int index;
        int count;
    };
    // Every case starts from A, B, C with the cursor on C.
    const std::vector<Case> cases = {
        {"remove before the cursor", [](CUIKList& l) { EXPECT_EQ(l.Remove(W(1)), 1); }, W(3), 1, 2},
        {"remove the cursor's element", [](CUIKList& l) { l.Remove(W(3)); }, W(2), 1, 2},
        {"remove an absent element", [](CUIKList& l) { EXPECT_EQ(l.Remove(W(9)), 0); }, W(3), 2, 3},
        {"remove once before the cursor", [](CUIKList& l) { EXPECT_EQ(l.RemoveOnce(W(1)), 1); }, W(3), 1, 2},
        {"remove once the middle",
         [](CUIKList& l) {
             EXPECT_EQ(l.RemoveOnce(W(2)), 1);
             // The head is read to show that the neighbours of the removed middle element are
             // still in order: A and C remain, and C moves from index 2 to 1.
             EXPECT_EQ(l.GetHead(), W(1));
         },
         W(3), 1, 2},
        {"remove once the cursor's element", [](CUIKList& l) { EXPECT_EQ(l.RemoveOnce(W(3)), 1); }, W(2), 1, 2},
        {"remove once an absent element", [](CUIKList& l) { EXPECT_EQ(l.RemoveOnce(W(9)), 0); }, W(3), 2, 3},
        {"remove once after the cursor",
         [](CUIKList& l) {
             // Moves the cursor to A first, so that the removed element lies behind it and its
             // index stays 0.
             l.GetAt(0);
             EXPECT_EQ(l.RemoveOnce(W(3)), 1);
             EXPECT_EQ(l.GetTail(), W(2));
         },
         W(1), 0, 2},
        {"remove current at the tail", [](CUIKList& l) { EXPECT_EQ(l.RemoveCurrent(), W(3)); }, W(2), 1, 2},
        {"remove the head", [](CUIKList& l) { EXPECT_EQ(l.RemoveHead(), W(1)); }, W(3), 1, 2},
        {"remove the tail", [](CUIKList& l) { EXPECT_EQ(l.RemoveTail(), W(3)); }, W(2), 1, 2},
        {"add at the head",
         [](CUIKList& l) {
             // The zero word is not taken at the head: of these two additions only W(4) counts,
             // giving 4 elements and moving the cursor's index from 2 to 3. The next case shows
             // that AddTail does accept a null.
             l.AddHead(W(0));
             l.AddHead(W(4));
         },
         W(3), 3, 4},
        {"add at the tail", [](CUIKList& l) { l.AddTail(nullptr); }, W(3), 2, 4},
        {"insert before the cursor", [](CUIKList& l) { l.InsertBeforeCurrent(W(5)); }, W(3), 3, 4},
        {"walk past the end", [](CUIKList& l) { EXPECT_EQ(l.Next(), nullptr); }, nullptr, -1, 3},
        {"past the end, add at the head",
         [](CUIKList& l) {
             l.Next();
             // With the cursor off the list, an addition at the head doesn't shift its index,
             // which stays -1.
             l.AddHead(W(7));
         },
         nullptr, -1, 4},
        {"get at the middle", [](CUIKList& l) { EXPECT_EQ(l.GetAt(1), W(2)); }, W(2), 1, 3},
        {"get out of range", [](CUIKList& l) { EXPECT_EQ(l.GetAt(3), nullptr); }, W(3), 2, 3},
        {"contains keeps the cursor", [](CUIKList& l) { EXPECT_EQ(l.Contains(W(1)), 1); }, W(3), 2, 3},
        {"find moves it", [](CUIKList& l) { EXPECT_EQ(l.Find(W(2)), 1); }, W(2), 1, 3},
        {"add unique",
         [](CUIKList& l) {
             // A value already in the list is refused without moving the cursor, unlike Find. The
             // new value 6 goes in and C stays current at 2.
             EXPECT_EQ(l.AddUnique(W(2)), 0);
             EXPECT_EQ(l.AddUnique(W(6)), 1);
         },
         W(3), 2, 4},
    };
    for (const Case& c : cases) {
        CUIKList l;
        l.AddTail(W(1));
        l.AddTail(W(2));
        l.AddTail(W(3));
        // The first element added to an empty list becomes the current one, and the later
        // additions leave the cursor on it.
        EXPECT_EQ(l.GetCurrent(), W(1)) << c.what;
        EXPECT_EQ(l.GetAt(2), W(3)) << c.what;
        c.act(l);
        EXPECT_EQ(l.GetCurrent(), c.current) << c.what;
        EXPECT_EQ(l.GetCurrentIndex(), c.index) << c.what;
        EXPECT_EQ(l.GetCount(), c.count) << c.what;
    }
}

TEST(UIKList, FindStopsAtANullElementAndSwapExchangesEverything) {
    CUIKList l;
    l.AddTail(W(1));
    l.AddTail(nullptr);
    l.AddTail(W(3));
    // The 3 stands behind the null element, where the search has already given up.
    EXPECT_EQ(l.Find(W(3)), 0);
    EXPECT_EQ(l.ContainsBeforeCursor(W(1)), 1);
    CUIKList other;
    other.AddTail(W(8));
    l.Swap(&other);
    EXPECT_EQ(l.GetCount(), 1);
    EXPECT_EQ(other.GetCount(), 3);
    // The cursor is exchanged along with the elements, so the list now stands on the other one's
    // 8.
    EXPECT_EQ(l.GetCurrent(), W(8));
    EXPECT_GT(other.GetMemorySize(), l.GetMemorySize());
    l.RemoveAll();
    EXPECT_EQ(l.GetCurrentIndex(), -1);
    // On an empty list the answer is null, the same as for a null element, so it can't tell the
    // two apart.
    EXPECT_EQ(l.RemoveHead(), nullptr);
}

TEST(VirtualArrayTest, CapacityDoublesAndHalvesWithCompression) {
    VirtualArray a(1);
    for (int i = 1; i <= 5; ++i) a.Append(W(i));
    // Starting from 1, the capacity doubles over 2 and 4 to 8, the first that holds five elements.
    EXPECT_EQ(a.GetCapacity(), 8);
    // A capacity of 3 is below the five elements held and 8 is the present one. Both calls answer
    // 0, and the block stays at 8.
    EXPECT_EQ(a.SetCapacity(3), 0);
    EXPECT_EQ(a.SetCapacity(8), 0);
    // The block is halved once fewer than half of its slots are used. Four left of 8 is just half
    // and stays, three halve it to 4, two stay, one halves it to 2, and none leaves 1.
    const int capacities[] = {8, 4, 4, 2, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.RemoveValue(W(i + 1), 1), 1);
        EXPECT_EQ(a.GetCapacity(), capacities[i]) << "after removal " << i + 1;
    }
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.RemoveValue(W(1), 1), 0);
}

// The block doubles only when the elements no longer fit: a full block is
// kept until the next element.
TEST(VirtualArrayTest, AppendsGrowTheBlockOnlyWhenItIsFull) {
    const int capacities[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    VirtualArray a(1);
    for (int n = 1; n <= 9; ++n) {
        a.Append(W(n));
        EXPECT_EQ(a.GetCapacity(), capacities[n - 1]) << n << " elements";
    }
    VirtualArray b(1);
    const VirtualArray::Word words[4] = {W(1), W(2), W(3), W(4)};
    b.AppendArray(words, 4);
    // Four words at once grow the block from 1 to 4, which they fill exactly. It is not doubled
    // again in advance.
    EXPECT_EQ(b.GetCapacity(), 4);
}

TEST(VirtualArrayTest, CursorSpareSlotAndMoves) {
    VirtualArray a(1);
    EXPECT_EQ(a.GetCurrent(), nullptr);
    // An empty array still offers a writable slot through the index -1, and GetCurrent reads that
    // same slot. It is set back to null before the real elements go in.
    a.ElementAt(-1) = W(42);
    EXPECT_EQ(a.GetCurrent(), W(42));
    a.ElementAt(-1) = nullptr;
    for (int i = 1; i <= 4; ++i) a.Append(W(i));
    // An index beyond the end is cut down to the count, so the 5 is appended at index 4 and that
    // index is the answer.
    EXPECT_EQ(a.InsertAt(99, W(5)), 4);
    EXPECT_EQ(a.Rewind(), 0);
    EXPECT_EQ(a.Next(), W(2));
    // The index -1 means the cursor's element, 2 at index 1. The order becomes 2, 1, 3, 4, 5 with
    // the cursor on index 1, so Next gives 3.
    a.MoveToFront(-1);  // B to the front; the walk goes on with C
    EXPECT_EQ(a.Find(W(2)), 0);
    EXPECT_EQ(a.Next(), W(3));
    a.MoveToBack(0);
    EXPECT_EQ(a.Find(W(2)), 4);
    // The array is 1, 3, 4, 5, 2 by now and the null replaces the 3. Pack closes the gap, leaving
    // 1, 4, 5, 2.
    a.SetAt(1, nullptr);
    a.Pack();
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a.AddUnique(W(4)), 0);
    EXPECT_EQ(a.AddUnique(W(9)), 1);
    a.RemoveAllValues(W(9), 0);
    EXPECT_EQ(a.GetCursor(), -1);
    // Clear(0) empties the array but keeps the block of 8. Clear(1), below, also takes the block
    // back to 1.
    a.Clear(0);
    EXPECT_EQ(a.GetCapacity(), 8);
    a.Append(W(1));
    a.Clear(1);
    EXPECT_EQ(a.GetCapacity(), 1);
    // An empty array is at its end and before its start at once, so either check ends a walk over
    // it.
    EXPECT_EQ(a.IsAtEnd(), 1);
    EXPECT_EQ(a.IsBeforeStart(), 1);
}

// A removal that leaves the cursor at or past the end puts it on the new
// last element.
TEST(VirtualArrayTest, ARemovalAtTheEndLeavesTheCursorOnTheLastElement) {
    VirtualArray a(1);
    for (int i = 1; i <= 3; ++i) a.Append(W(i));
    a.Seek(2);
    // Removes the element under the cursor, index 2. Only indices 0 and 1 remain, so the cursor is
    // set to 1. Removing the 2 after that leaves one element and the cursor on 0.
    a.RemoveAt(-1, 0);
    EXPECT_EQ(a.GetCursor(), 1);
    EXPECT_EQ(a.GetCurrent(), W(2));
    EXPECT_EQ(a.RemoveValue(W(2), 1), 1);
    EXPECT_EQ(a.GetCursor(), 0);
    EXPECT_EQ(a.GetCurrent(), W(1));
}

// A walk over the array goes on with the element it stood on when another
// is inserted before it.
TEST(VirtualArrayTest, AnInsertionInsideTheArrayMovesTheCursorOn) {
    VirtualArray a(1);
    for (int i = 1; i <= 4; ++i) a.Append(W(i));
    a.Seek(2);
    // The order becomes 1, 9, 2, 3, 4. The 3 moves from index 2 to 3, and the cursor moves with
    // it.
    EXPECT_EQ(a.InsertAt(1, W(9)), 1);
    EXPECT_EQ(a.GetCursor(), 3);
    EXPECT_EQ(a.GetCurrent(), W(3));
    EXPECT_EQ(a.Next(), W(4));
    EXPECT_EQ(a.Seek(1), W(9));
}

TEST(VirtualArrayTest, SortUsesTheComparisonOnTheWords) {
    VirtualArray a(1);
    for (int v : {3, 1, 2}) a.Append(W(v));
    a.Sort([](const void* x, const void* y) {
        // The comparison receives pointers to the slots and not the words themselves, hence the
        // extra dereference.
        auto vx = UIKWordValue(*static_cast<void*const*>(x)), vy = UIKWordValue(*static_cast<void*const*>(y));
        // Compared rather than subtracted, because a difference of two pointer-sized values might
        // not fit in the int returned.
        return vx < vy ? -1 : vx > vy ? 1 : 0;
    });
    EXPECT_EQ(a.Seek(0), W(1));
    EXPECT_EQ(a.Seek(2), W(3));
}
