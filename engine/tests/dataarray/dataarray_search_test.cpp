// Data array searches, counts, highest, lowest and nearest lines, ordering,
// duplicates, shuffling, arithmetic and filling groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "DataArrayTestSupport.h"
#include "Qz2/QzGroup.h"
#include "sys/crtrand.h"

using namespace dartest;

namespace {

// Reads one int column from top to bottom. The vector keeps line order, so comparing it with a
// literal list checks the order as well as the contents.
std::vector<int> Ints(QzDataArray* a, int column = 0) {
    std::vector<int> v;
    for (int i = 0; i < a->GetLineCount(); ++i) v.push_back(IntAt(a, i, column));
    return v;
}

std::vector<std::string> Texts(QzDataArray* a, int column) {
    std::vector<std::string> v;
    for (int i = 0; i < a->GetLineCount(); ++i) v.push_back(TextAt(a, i, column));
    return v;
}

// Builds three lines whose values sit on both sides of zero, or of the sign bit, so that signed,
// unsigned and byte comparisons give different answers. The object column holds bare numbers, not
// ids of live objects, so it serves only for comparing ids. The caller destroys the array.
QzDataArray* TypedLines() {
    // Columns: int, float, string, object, parameter (Integer).
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING, QZ_ARRAY_OBJECT, QZ_ARRAY_PARAMETER});
    const struct {
        int i;
        float f;
        const char* s;
        QZ_ID o;
        int p;
    } kLines[] = {{-5, -0.5f, "b", 10, 300}, {0, 0.0f, "ab", 0xFFFFFFF0u, -1}, {7, 2.0f, nullptr, 3, 5}};
    for (const auto& l : kLines) {
        // Taken before AddLine, the old line count is the index of the line about to be appended.
        int line = a->GetLineCount();
        a->AddLine();
        a->SetElement(line, 0, QzIntCell(l.i), 0);
        a->SetElement(line, 1, QzFloatCell(l.f), 0);
        a->SetElement(line, 2, QzTextCell(l.s), 0);
        a->SetElement(line, 3, static_cast<QzArrayCell>(l.o), 0);
        // A parameter cell is handed over as an address plus a byte count, here the four bytes of
        // an int. The local ends with this pass of the loop, so the tests depend on SetElement
        // taking the contents during the call.
        int p = l.p;
        a->SetElement(line, 4, reinterpret_cast<QzArrayCell>(&p), 4);
    }
    return a;
}

}  // namespace

TEST(DataArraySearch, CellTestsByTypeAndOperator) {
    QzDataArray* a = TypedLines();
    // Parameter operands are passed by address, so the values need storage that the case table can
    // point to.
    static int zero = 0, small = 6;
    struct Case {
        int column;
        int op;
        QzArrayCell value;
        int size;
        int count;  // lines passing
        int first;  // first passing line, -1 for none
    };
    // The cell is the left operand: LESS with 0 passes -5 alone. Operators 7 and 0 pass no line.
    // NOTEQUAL "b" passes only "ab", since the missing text fails even there. With size 1, a
    // parameter compares its first byte: 300 starts with 0x2C, -1 with 0xFF and 5 with 0x05, so
    // only the last line is less than 6. "\xE9" is above both texts only because bytes are
    // compared unsigned; as signed chars it would be below them.
    const Case kCases[] = {
        // int, signed
        {0, QZ_COMPARE_LESS, QzIntCell(0), 0, 1, 0},
        {0, QZ_COMPARE_LESSOREQUAL, QzIntCell(0), 0, 2, 0},
        {0, QZ_COMPARE_GREATER, QzIntCell(-6), 0, 3, 0},
        {0, QZ_COMPARE_EQUAL, QzIntCell(7), 0, 1, 2},
        {0, QZ_COMPARE_NOTEQUAL, QzIntCell(7), 0, 2, 0},
        {0, 7, QzIntCell(7), 0, 0, -1},
        {0, 0, QzIntCell(7), 0, 0, -1},
        // float
        {1, QZ_COMPARE_GREATEROREQUAL, QzFloatCell(0.0f), 0, 2, 1},
        {1, QZ_COMPARE_LESS, QzFloatCell(-0.25f), 0, 1, 0},
        {1, QZ_COMPARE_EQUAL, QzFloatCell(NAN), 0, 0, -1},
        // string: unsigned bytes, a prefix is smaller, a null cell fails
        {2, QZ_COMPARE_GREATER, QzTextCell("a"), 0, 2, 0},
        {2, QZ_COMPARE_LESS, QzTextCell("abc"), 0, 1, 1},
        {2, QZ_COMPARE_NOTEQUAL, QzTextCell("b"), 0, 1, 1},
        {2, QZ_COMPARE_LESS, QzTextCell("\xE9"), 0, 2, 0},
        {2, QZ_COMPARE_EQUAL, QzArrayCell(0), 0, 0, -1},
        // object ids, unsigned
        {3, QZ_COMPARE_GREATER, static_cast<QzArrayCell>(5u), 0, 2, 0},
        {3, QZ_COMPARE_LESS, static_cast<QzArrayCell>(11u), 0, 2, 0},
        // parameter: bytes over the smaller size; size 0 fails
        {4, QZ_COMPARE_EQUAL, reinterpret_cast<QzArrayCell>(&small), 1, 0, -1},
        {4, QZ_COMPARE_LESS, reinterpret_cast<QzArrayCell>(&small), 1, 1, 2},
        {4, QZ_COMPARE_NOTEQUAL, reinterpret_cast<QzArrayCell>(&zero), 0, 0, -1},
        {4, QZ_COMPARE_GREATEROREQUAL, reinterpret_cast<QzArrayCell>(&zero), 4, 3, 0},
    };
    // Each case is asked in four ways, by count, by first index, by first line and row by row, and
    // the answers have to agree.
    for (const Case& c : kCases) {
        const QZ_COMPOPERATOR op = static_cast<QZ_COMPOPERATOR>(c.op);
        SCOPED_TRACE("column " + std::to_string(c.column) + " op " + std::to_string(c.op));
        EXPECT_EQ(a->GetCount(c.column, op, c.value, c.size), c.count);
        EXPECT_EQ(a->FindLineIndex(c.column, op, c.value, c.size, 0), c.first);
        const QzArrayCell* found = a->FindLine(c.column, op, c.value, c.size, 0);
        EXPECT_EQ(found, c.first >= 0 ? a->GetLine(c.first) : nullptr);
        int passing = 0;
        // The results are added up, so a passing row must answer exactly 1; another nonzero value
        // would spoil the count.
        for (int line = 0; line < 3; ++line) passing += a->TestRow(line, c.column, op, c.value, c.size);
        EXPECT_EQ(passing, c.count);
    }
    // Searches start where asked; bad columns and starts answer -1 or 0.
    EXPECT_EQ(a->FindLineIndex(0, QZ_COMPARE_GREATER, QzIntCell(-100), 0, 1), 1);
    // Each cell is greater than -100, so a miss here comes from the start or the column and not
    // from the values. Start 3 equals the line count and is already past the last line.
    EXPECT_EQ(a->FindLineIndex(0, QZ_COMPARE_GREATER, QzIntCell(-100), 0, 3), -1);
    EXPECT_EQ(a->FindLineIndex(0, QZ_COMPARE_GREATER, QzIntCell(-100), 0, -1), -1);
    EXPECT_EQ(a->FindLineIndex(9, QZ_COMPARE_GREATER, QzIntCell(-100), 0, 0), -1);
    EXPECT_EQ(a->GetCount(-1, QZ_COMPARE_GREATER, QzIntCell(-100), 0), 0);
    EXPECT_EQ(a->TestRow(3, 0, QZ_COMPARE_GREATER, QzIntCell(-100), 0), 0);
    QzDestroyObject(a);
}

// Checks the scan first and then the shortcut through the order note. The answer is the line
// itself, with its index written through the second argument.
TEST(DataArraySearch, HighestAndLowest) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_INT});
    int index = -1;
    EXPECT_EQ(a->GetHighest(0, index), nullptr) << "no line";
    AddInts(a, {3, 9, 1, 9, 1});
    // The second column holds rising values, so the note set on it later differs from what a scan
    // of the first column finds.
    for (int i = 0; i < 5; ++i) a->SetElement(i, 1, QzIntCell(i), 0);
    const QzArrayCell* line = a->GetHighest(0, index);
    EXPECT_EQ(index, 1) << "the first of equal highest lines wins";
    EXPECT_EQ(line, a->GetLine(1));
    a->GetLowest(0, index);
    EXPECT_EQ(index, 2) << "the first of equal lowest lines wins";
    // The array has two columns, so column 4 does not exist and there is no line to answer.
    EXPECT_EQ(a->GetHighest(4, index), nullptr);

    // An order note on the column answers an end line without looking.
    SetOrderNote(a, 1, 0);
    // The cells 3, 9, 1, 9, 1 are not in order, which makes the shortcut visible: with an
    // increasing note the last line is answered as highest although it holds 1.
    a->GetHighest(0, index);
    EXPECT_EQ(index, 4);
    a->GetLowest(0, index);
    EXPECT_EQ(index, 0);
    SetOrderNote(a, -1, 0);
    a->GetHighest(0, index);
    EXPECT_EQ(index, 0);
    a->GetLowest(0, index);
    EXPECT_EQ(index, 4);
    SetOrderNote(a, -1, 1);
    a->GetHighest(0, index);
    EXPECT_EQ(index, 1) << "a note on another column does not count";
    QzDestroyObject(a);
}

// The nearest line is the one with the smallest distance, and a later line must be strictly nearer
// to replace an earlier one. Numbers have a limit of 100000000, at or beyond which there is no
// answer. Texts use a score in which lower is nearer.
TEST(DataArraySearch, Nearest) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING, QZ_ARRAY_OBJECT});
    AddInts(a, {100, 40, 60, -200000000});
    const char* texts[] = {"abd", "abc", nullptr, "zzzz"};
    const float floats[] = {1.0f, 2.0f, 3.0f, 1.0e9f};
    for (int i = 0; i < 4; ++i) {
        a->SetElement(i, 1, QzFloatCell(floats[i]), 0);
        a->SetElement(i, 2, QzTextCell(texts[i]), 0);
    }
    struct Case {
        int column;
        QzArrayCell value;
        int index;  // -1: no answer
    };
    // For -150000000 the last line is 50000000 away, within the limit, and wins. For text "abc"
    // the cell "abc" scores -300, while "abd" scores -200 for two equal characters and -100 + 1
    // for the differing one, together -299. A missing value, an object column and a column that
    // does not exist give no answer.
    const Case kCases[] = {
        {0, QzIntCell(50), 1},  // 40 and 60 are as near: the first wins
        {0, QzIntCell(99), 0},       {0, QzIntCell(-150000000), 3},
        {0, QzIntCell(INT_MIN), -1},  // every distance is 100000000 or more
        {1, QzFloatCell(2.6f), 2},   {1, QzFloatCell(-2.0e8f), -1},
        {1, QzFloatCell(1.2f), 0},   {2, QzTextCell("abc"), 1},  // -300 beats -299
        {2, QzTextCell("abd"), 0},   {2, QzTextCell("zz"), 3},   // -200 beats -100 + 25
        {2, QzTextCell("ab"), 0},                                // "abd" and "abc" both -200: the first wins
        {2, QzArrayCell(0), -1},     {3, static_cast<QzArrayCell>(1u), -1},
        {7, QzIntCell(50), -1},
    };
    for (const Case& c : kCases) {
        // No call can answer -7, so finding it afterwards proves that a call without an answer
        // leaves the index untouched. The -1 in the table is only a marker and is never compared
        // with the index.
        int index = -7;
        const QzArrayCell* line = a->GetNearest(c.column, c.value, index);
        SCOPED_TRACE("column " + std::to_string(c.column));
        if (c.index < 0) {
            EXPECT_EQ(line, nullptr);
            EXPECT_EQ(index, -7);
        } else {
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(line, a->GetLine(c.index));
        }
    }
    QzDestroyObject(a);

    // Each matching character counts 100: "abd" against "abz" (-300 + 22)
    // is nearer than the shorter "ab" (-200).
    QzDataArray* b = MakeArray({QZ_ARRAY_STRING});
    // The shorter text goes in first, so the expected index 1 cannot come from the rule that the
    // first of equals wins.
    for (const char* text : {"ab", "abd"}) {
        b->AddLine();
        b->SetElement(b->GetLineCount() - 1, 0, QzTextCell(text), 0);
    }
    int index = -7;
    b->GetNearest(0, QzTextCell("abz"), index);
    EXPECT_EQ(index, 1);
    QzDestroyObject(b);
}

// The second argument of Sort selects the direction, 1 for increasing and 0 for decreasing. Each
// sort starts from the order the previous one left, so the steps depend on their sequence.
TEST(DataArraySearch, SortingByType) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_STRING, QZ_ARRAY_FLOAT});
    AddInts(a, {5, -3, 12, 0, 7});
    const char* texts[] = {"pear", "Apple", "apple", "ap", "zoo"};
    for (int i = 0; i < 5; ++i) {
        a->SetElement(i, 1, QzTextCell(texts[i]), 0);
        // Each float is a quarter of the int on its line, so sorting by this column must bring the
        // ints into the same order as sorting by them directly.
        a->SetElement(i, 2, QzFloatCell(static_cast<float>(IntAt(a, i)) / 4.0f), 0);
    }
    a->Sort(0, 1);
    EXPECT_EQ(Ints(a), (std::vector<int>{-3, 0, 5, 7, 12}));
    EXPECT_EQ(Texts(a, 1), (std::vector<std::string>{"Apple", "ap", "pear", "zoo", "apple"})) << "lines move whole";
    a->Sort(0, 0);
    EXPECT_EQ(Ints(a), (std::vector<int>{12, 7, 5, 0, -3}));
    // Texts sort by byte value: the capital in "Apple" comes before lower case letters, and "ap"
    // comes before "apple" because it is a prefix of it. This also mixes up the ints, which gives
    // the float sort below real work.
    a->Sort(1, 1);
    EXPECT_EQ(Texts(a, 1), (std::vector<std::string>{"Apple", "ap", "apple", "pear", "zoo"}));
    a->Sort(2, 0);
    EXPECT_EQ(Ints(a), (std::vector<int>{12, 7, 5, 0, -3}));
    // A column that does not exist leaves the lines as they were.
    a->Sort(9, 1);
    EXPECT_EQ(Ints(a), (std::vector<int>{12, 7, 5, 0, -3}));
    QzDestroyObject(a);
}

// Equal cells keep their order both ways, for every kind of 32-bit cell:
// negative and positive ints, floats with both zeros, infinities and
// denormals, object numbers above the sign bit.
TEST(DataArraySearch, SortingKeepsTheOrderOfEqualCells) {
    // 2 to the power -140 is below the smallest normal float, 2 to the power -126, but still above
    // zero, so it is a denormal. Code that flushed denormals to zero would treat it as equal to
    // the zeros and place it wrongly.
    const float tiny = std::ldexp(1.0f, -140);
    const std::vector<QzArrayCell> ints = {QzIntCell(3),       QzIntCell(-1), QzIntCell(INT_MIN), QzIntCell(3),
                                           QzIntCell(INT_MAX), QzIntCell(0),  QzIntCell(-1),      QzIntCell(0)};
    const std::vector<QzArrayCell> floats = {QzFloatCell(0.0f),      QzFloatCell(-0.0f), QzFloatCell(-tiny),
                                             QzFloatCell(INFINITY),  QzFloatCell(tiny),  QzFloatCell(-2.5f),
                                             QzFloatCell(-INFINITY), QzFloatCell(0.0f),  QzFloatCell(-2.5f)};
    const std::vector<QzArrayCell> objects = {0x80000001u, 5u, 0xFFFFFFFFu, 5u, 0u, 0x80000001u, 0x7FFFFFFFu};
    const struct {
        QZ_ARRAYTYPE type;
        const std::vector<QzArrayCell>& cells;
    } cases[] = {{QZ_ARRAY_INT, ints}, {QZ_ARRAY_FLOAT, floats}, {QZ_ARRAY_OBJECT, objects}};
    for (const auto& c : cases)
        for (int ascending : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " ascending " << ascending);
            // The second column records each line's original place, so reading it after the sort
            // gives the permutation and tells equal cells apart.
            QzDataArray* a = MakeArray({c.type, QZ_ARRAY_INT});
            for (std::size_t i = 0; i < c.cells.size(); ++i) {
                a->AddLine();
                a->SetElement(static_cast<int>(i), 0, c.cells[i], 0);
                a->SetElement(static_cast<int>(i), 1, QzIntCell(static_cast<int>(i)), 0);
            }
            // The expected order: places sorted stably by the cells' values.
            auto value = [&](int i) {
                // A double holds each 32-bit integer and each float exactly, so one comparison
                // serves the three types without rounding. Object cells go through an unsigned
                // type, which puts 0x80000001 above 0x7FFFFFFF. The two float zeros compare equal
                // and so must keep their order.
                QzArrayCell cell = c.cells[static_cast<std::size_t>(i)];
                if (c.type == QZ_ARRAY_INT) return static_cast<double>(QzCellInt(cell));
                if (c.type == QZ_ARRAY_FLOAT) return static_cast<double>(QzCellFloat(cell));
                return static_cast<double>(static_cast<std::uint32_t>(cell));
            };
            std::vector<int> expected(c.cells.size());
            for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
            // For the decreasing order the operands are swapped rather than the result negated, so
            // equal values are still not less than each other and the sort stays stable. The ints
            // give places 2, 1, 6, 5, 7, 0, 3, 4 increasing and 4, 0, 3, 5, 7, 1, 6, 2 decreasing;
            // the second is not the first reversed, because equal cells keep their order in both.
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int x, int y) { return ascending ? value(x) < value(y) : value(y) < value(x); });
            a->Sort(0, ascending);
            EXPECT_EQ(Ints(a, 1), expected);
            QzDestroyObject(a);
        }
}

// The order note is a claim about the lines that Sort and GetNth take at its word. The test sets
// notes that contradict the cells in order to show where the cells are looked at and where they
// are not.
TEST(DataArraySearch, SortingHonoursTheOrderNoteAndGetNth) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT});
    AddInts(a, {2, 9, 4});
    EXPECT_EQ(a->GetNth(0, 0), nullptr) << "no order note";
    a->Sort(0, 1);
    EXPECT_EQ(a->GetNth(0, 0), nullptr) << "sorting does not write the note";

    // Lines a note shows in the asked order are not sorted again.
    a->Reverse();
    // The lines now run 9, 4, 2 while the note claims they increase, so an increasing sort does
    // nothing.
    SetOrderNote(a, 1, 0);
    a->Sort(0, 1);
    EXPECT_EQ(Ints(a), (std::vector<int>{9, 4, 2}));
    // The note disagrees with the direction asked for, so the cells decide. Merely reversing the
    // lines on the strength of the note would give 2, 4, 9 here.
    a->Sort(0, 0);
    EXPECT_EQ(Ints(a), (std::vector<int>{9, 4, 2}));
    SetOrderNote(a, -1, 0);
    a->Sort(0, 1);
    EXPECT_EQ(Ints(a), (std::vector<int>{2, 4, 9}));
    SetOrderNote(a, 1, 0);
    a->Sort(0, 0);
    EXPECT_EQ(Ints(a), (std::vector<int>{9, 4, 2}));

    // GetNth answers the n-th smallest by the note's direction.
    SetOrderNote(a, -1, 0);
    EXPECT_EQ(a->GetNth(0, 0), a->GetLine(2));
    EXPECT_EQ(a->GetNth(0, 2), a->GetLine(0));
    EXPECT_EQ(a->GetNth(0, 3), nullptr);
    EXPECT_EQ(a->GetNth(0, -1), nullptr);
    // A positive note other than 1 also counts as increasing. The first line is answered although
    // it holds 9, the largest, since GetNth follows the note without comparing cells.
    SetOrderNote(a, 3, 0);
    EXPECT_EQ(a->GetNth(0, 0), a->GetLine(0));
    QzDestroyObject(a);
}

TEST(DataArraySearch, SortingParametersAndUnorderableCells) {
    QzDataArray* p = MakeArray({QZ_ARRAY_PARAMETER}, "String");
    const char* words[] = {"mid", "aaa", "zzz", "bbb"};
    for (const char* w : words) {
        p->AddLine();
        // The size includes the closing zero, so the stored bytes form a complete C string.
        p->SetElement(p->GetLineCount() - 1, 0, reinterpret_cast<QzArrayCell>(w), static_cast<int>(std::strlen(w) + 1));
    }
    p->Sort(0, 0);
    EXPECT_EQ(TextAt(p, 0, 0), "zzz") << "a decreasing sort of parameters puts the largest first";
    EXPECT_EQ(TextAt(p, 3, 0), "aaa");
    p->Sort(0, 1);
    EXPECT_EQ(TextAt(p, 0, 0), "aaa");
    QzDestroyObject(p);

    // Missing texts and NaN do not order strictly; the sort stays within
    // the lines and loses none of them.
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_STRING, QZ_ARRAY_FLOAT});
    // One text in three is missing and one float in five is NaN. NaN is neither less nor greater
    // than 3 or 5, although 3 is less than 5, so a sort that relies on a strict order could run
    // past the ends of its range. The resulting order is not checked, only that the lines survive.
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        a->AddLine();
        a->SetElement(i, 0, QzIntCell(i), 0);
        std::string t = std::to_string((i * 7919) % 1000);
        a->SetElement(i, 1, QzTextCell(i % 3 ? t.c_str() : nullptr), 0);
        a->SetElement(i, 2, QzFloatCell(i % 5 ? static_cast<float>((i * 31) % 97) : NAN), 0);
    }
    for (int column : {1, 2})
        for (int ascending : {0, 1}) {
            a->Sort(column, ascending);
            std::vector<int> ids = Ints(a);
            // The ids were distinct to begin with, so 2000 different ones afterwards mean that no
            // line was lost or overwritten by a copy of another.
            EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), static_cast<std::size_t>(n));
        }
    QzDestroyObject(a);
}

// Unique collapses runs of equal neighbours and does not sort first, so the 1 after the 2 stays.
// To remove all duplicates, the column has to be sorted beforehand.
TEST(DataArraySearch, UniqueKeepsTheFirstOfNeighbours) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_STRING});
    AddInts(a, {1, 1, 1, 2, 1, 3, 3});
    // The text is the line's original index, so the remaining texts 0, 3, 4 and 5 show that the
    // first line of each run is the one kept.
    for (int i = 0; i < a->GetLineCount(); ++i) a->SetElement(i, 1, QzTextCell(std::to_string(i).c_str()), 0);
    a->Unique(0);
    EXPECT_EQ(Ints(a), (std::vector<int>{1, 2, 1, 3})) << "only neighbours are compared";
    EXPECT_EQ(Texts(a, 1), (std::vector<std::string>{"0", "3", "4", "5"}));
    a->Unique(7);
    EXPECT_EQ(a->GetLineCount(), 4);

    QzDataArray* s = MakeArray({QZ_ARRAY_STRING});
    // The element type is spelled out because a list mixing string literals and nullptr has no
    // single type to deduce.
    for (const char* t : std::initializer_list<const char*>{"x", "x", nullptr, nullptr, "y"}) {
        s->AddLine();
        s->SetElement(s->GetLineCount() - 1, 0, QzTextCell(t), 0);
    }
    s->Unique(0);
    EXPECT_EQ(Texts(s, 0), (std::vector<std::string>{"x", "<none>", "<none>", "y"})) << "missing texts equal nothing";
    QzDestroyObject(a);
    QzDestroyObject(s);
}

// A shuffle has to keep the set of lines, move each one from its place and repeat itself for the
// same seed.
TEST(DataArraySearch, ShuffleMovesEveryLineAndReverse) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT});
    for (int i = 0; i < 40; ++i) AddInts(a, {i});
    crt_srand(3);
    a->RandomShuffle();
    std::vector<int> after = Ints(a);
    EXPECT_EQ(std::set<int>(after.begin(), after.end()).size(), 40u);
    // A uniformly random shuffle leaves one line in place on average, so this holds only for a
    // shuffle that rules out staying put.
    for (int i = 0; i < 40; ++i) EXPECT_NE(after[i], i) << "no line is exchanged with itself";
    // The generator's state is global, so it is seeded again right before the second shuffle. A
    // draw in between would change the order and break the comparison.
    crt_srand(3);
    QzDataArray* b = MakeArray({QZ_ARRAY_INT});
    for (int i = 0; i < 40; ++i) AddInts(b, {i});
    b->RandomShuffle();
    EXPECT_EQ(Ints(b), after) << "the runtime's generator drives it";
    a->Reverse();
    std::vector<int> reversed(after.rbegin(), after.rend());
    EXPECT_EQ(Ints(a), reversed);
    QzDestroyObject(a);
    QzDestroyObject(b);

    // More lines than one draw of the generator reaches (32768) are shuffled
    // the same way.
    constexpr int kMany = 40000;
    QzDataArray* many = MakeArray({QZ_ARRAY_INT});
    for (int i = 0; i < kMany; ++i) AddInts(many, {i});
    // There is no new seed here, since the checks below hold for any sequence of draws.
    many->RandomShuffle();
    const std::vector<int> shuffled = Ints(many);
    EXPECT_EQ(std::set<int>(shuffled.begin(), shuffled.end()).size(), static_cast<size_t>(kMany));
    int inPlace = 0;
    // Counting the lines left in place gives a single figure to check instead of 40000 separate
    // expectations.
    for (int i = 0; i < kMany; ++i) inPlace += shuffled[static_cast<size_t>(i)] == i;
    EXPECT_EQ(inPlace, 0);
    QzDestroyObject(many);
}

// Runs each operation twice, once with a constant through ColumnTransform, which overwrites the
// column, and once through ColumnsOperate, which combines two columns into a third. Both must give
// the same result.
TEST(DataArraySearch, IntegerAndFloatArithmetic) {
    struct Case {
        int op;
        int cell;
        int value;
        int result;
    };
    // The cell is the left operand, so SUBTRACT with 5 and 8 gives -3. INT_MIN divided by -1 would
    // be 2147483648, one more than an int can hold, and the hardware division traps on some
    // processors; the expected result is INT_MIN itself.
    const Case kInts[] = {
        {QZ_BINARY_ADD, 5, 3, 8},
        {QZ_BINARY_SUBTRACT, 5, 8, -3},
        {QZ_BINARY_MULTIPLY, -4, 6, -24},
        {QZ_BINARY_DIVIDE, -7, 2, -3},             // truncates toward zero
        {QZ_BINARY_DIVIDE, 7, 0, 0},               // does not fault
        {QZ_BINARY_DIVIDE, INT_MIN, -1, INT_MIN},  // does not fault either
        {QZ_BINARY_ADD, INT_MAX, 1, INT_MIN},      // wraps
        {9, 5, 3, 5},                              // unknown operator: nothing
    };
    for (const Case& c : kInts) {
        SCOPED_TRACE(std::to_string(c.op) + ": " + std::to_string(c.cell) + ", " + std::to_string(c.value));
        QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_INT, QZ_ARRAY_INT});
        AddInts(a, {c.cell});
        a->SetElement(0, 1, QzIntCell(c.value), 0);
        a->ColumnTransform(0, static_cast<QZ_BINARYOPERATOR>(c.op), QzIntCell(c.value));
        EXPECT_EQ(IntAt(a, 0, 0), c.result);
        // ColumnTransform has just overwritten the cell, so the operand is put back before the
        // second operation.
        a->SetElement(0, 0, QzIntCell(c.cell), 0);
        a->ColumnsOperate(0, static_cast<QZ_BINARYOPERATOR>(c.op), 1, 2);
        // An unknown operator writes nothing, so the result column keeps the 0 of a new line,
        // whereas the transformed column above keeps its old value.
        EXPECT_EQ(IntAt(a, 0, 2), c.op == 9 ? 0 : c.result);
        QzDestroyObject(a);
    }

    struct FloatCase {
        int op;
        float cell;
        float value;
        float result;
    };
    // These operands and results are exact in binary, so the checks below can demand equality
    // without a tolerance.
    const FloatCase kFloats[] = {
        {QZ_BINARY_ADD, 5.5f, 2.0f, 7.5f},
        {QZ_BINARY_SUBTRACT, 5.0f, 8.0f, -3.0f},
        {QZ_BINARY_MULTIPLY, -4.0f, 0.5f, -2.0f},
        {QZ_BINARY_DIVIDE, 3.0f, 0.5f, 6.0f},
        {9, 5.0f, 3.0f, 5.0f},
    };
    for (const FloatCase& c : kFloats) {
        SCOPED_TRACE(std::to_string(c.op) + ": " + std::to_string(c.cell) + ", " + std::to_string(c.value));
        QzDataArray* f = MakeArray({QZ_ARRAY_FLOAT, QZ_ARRAY_FLOAT, QZ_ARRAY_FLOAT});
        f->AddLine();
        f->SetElement(0, 0, QzFloatCell(c.cell), 0);
        f->SetElement(0, 1, QzFloatCell(c.value), 0);
        f->ColumnTransform(0, static_cast<QZ_BINARYOPERATOR>(c.op), QzFloatCell(c.value));
        EXPECT_EQ(QzCellFloat(f->GetLine(0)[0]), c.result);
        f->SetElement(0, 0, QzFloatCell(c.cell), 0);
        f->ColumnsOperate(0, static_cast<QZ_BINARYOPERATOR>(c.op), 1, 2);
        EXPECT_EQ(QzCellFloat(f->GetLine(0)[2]), c.op == 9 ? 0.0f : c.result);
        QzDestroyObject(f);
    }

    QzDataArray* f = MakeArray({QZ_ARRAY_FLOAT, QZ_ARRAY_FLOAT, QZ_ARRAY_INT, QZ_ARRAY_STRING});
    f->AddLine();
    f->SetElement(0, 0, QzFloatCell(3.0f), 0);
    f->SetElement(0, 1, QzFloatCell(0.0f), 0);
    // Column 1 is both second operand and result. Dividing 3.0 by 0.0 follows the floating-point
    // rules and gives infinity, unlike the int case, which gives 0.
    f->ColumnsOperate(0, QZ_BINARY_DIVIDE, 1, 1);
    EXPECT_TRUE(std::isinf(QzCellFloat(f->GetLine(0)[1])));
    // Columns of different types, or not numeric, are left alone: the
    // second operand or the result of another type.
    f->SetElement(0, 1, QzFloatCell(1.0f), 0);
    f->SetElement(0, 2, QzIntCell(4), 0);
    // Here a float column meets an int operand. The int cell stays 4 and does not become 7, so no
    // conversion between the types takes place.
    f->ColumnsOperate(0, QZ_BINARY_ADD, 2, 2);
    EXPECT_EQ(IntAt(f, 0, 2), 4);
    f->ColumnsOperate(0, QZ_BINARY_ADD, 1, 2);
    EXPECT_EQ(IntAt(f, 0, 2), 4);
    // The text cell of this line was never set, so it must still be 0 after the refused operation.
    f->ColumnTransform(3, QZ_BINARY_ADD, QzIntCell(1));
    EXPECT_EQ(f->GetLine(0)[3], 0u);
    QzDestroyObject(f);
}

// Both functions return a raw 32-bit cell, so a float result has to be read back through
// QzCellFloat. Without lines they answer the neutral element, 0 for the sum and 1 for the product.
TEST(DataArraySearch, SumsAndProducts) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING});
    EXPECT_EQ(a->Sum(0), 0u);
    EXPECT_EQ(a->Product(0), 1u);
    EXPECT_EQ(a->Sum(1), 0u);
    EXPECT_EQ(a->Product(1), 0x3F800000u) << "1.0 with no line";
    AddInts(a, {INT_MAX, 2, -1});
    const float fs[] = {0.5f, 4.0f, -2.0f};
    for (int i = 0; i < 3; ++i) a->SetElement(i, 1, QzFloatCell(fs[i]), 0);
    // INT_MAX + 2 - 1 is one above INT_MAX and wraps to INT_MIN.
    EXPECT_EQ(static_cast<std::int32_t>(a->Sum(0)), INT_MIN) << "32-bit wrapping";
    // INT_MAX * 2 is 4294967294, which reads as -2 in 32 bits, and -2 * -1 is 2.
    EXPECT_EQ(static_cast<std::int32_t>(a->Product(0)), 2) << "INT_MAX * 2 * -1 wraps to 2";
    EXPECT_EQ(QzCellFloat(a->Sum(1)), 2.5f);
    EXPECT_EQ(QzCellFloat(a->Product(1)), -4.0f);
    // A text column answers 0 even for the product, so this case differs from the 1 of a numeric
    // column without lines. Column 3 does not exist and is answered the same way.
    EXPECT_EQ(a->Sum(2), 0u);
    EXPECT_EQ(a->Product(2), 0u);
    EXPECT_EQ(a->Sum(3), 0u);
    QzDestroyObject(a);
}

// CreateGroup tests each line's score and puts the object named in another column into the group,
// in line order.
TEST(DataArraySearch, FillingAGroup) {
    QzBeObject* cube = CreateQzBeObject("cube");
    QzBeObject* ball = CreateQzBeObject("ball");
    QzObject* plain = CreateQzObject("plain");
    QzBeObject* old = CreateQzBeObject("old");
    QzGroup* group = CreateQzGroup("team");
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_OBJECT, QZ_ARRAY_INT});
    const struct {
        int score;
        QzObject* object;
    } kLines[] = {{10, cube}, {3, ball}, {12, plain}, {15, cube}, {20, nullptr}, {11, ball}};
    // Scores of 10 or more pass on five lines. They name cube, the plain object, cube again, no
    // object and ball, which leaves cube and ball. Ball's first line fails with 3, so it enters
    // through the last one.
    for (const auto& l : kLines) {
        AddInts(a, {l.score});
        // Cells hold object ids rather than pointers, and 0 stands for no object.
        a->SetElement(a->GetLineCount() - 1, 1, static_cast<QzArrayCell>(l.object ? l.object->GetID() : 0), 0);
    }
    group->AddObject(old);
    a->CreateGroup(0, QZ_COMPARE_GREATEROREQUAL, QzIntCell(10), 0, group, 1);
    // An assertion that ends the test is needed here, because the next checks read members 0 and
    // 1.
    ASSERT_EQ(group->GetObjectCount(), 2) << "emptied first; plain objects and repeats skipped";
    EXPECT_EQ(group->GetObjectA(0), cube);
    EXPECT_EQ(group->GetObjectA(1), ball);
    EXPECT_EQ(old->IsInGroup(group), 0);

    // Column 2 holds ints. The group is still emptied, so the two members from the call before are
    // gone.
    a->CreateGroup(0, QZ_COMPARE_GREATEROREQUAL, QzIntCell(10), 0, group, 2);
    EXPECT_EQ(group->GetObjectCount(), 0) << "the group column must hold objects";
    // Without a group there is nothing to fill; the check is simply that the call returns.
    a->CreateGroup(0, QZ_COMPARE_GREATEROREQUAL, QzIntCell(10), 0, nullptr, 1);
    // The casts give the list a single element type. The array and the group are destroyed before
    // the objects they refer to.
    for (QzObject* o : {static_cast<QzObject*>(a), static_cast<QzObject*>(group), static_cast<QzObject*>(cube),
                        static_cast<QzObject*>(ball), plain, static_cast<QzObject*>(old)})
        QzDestroyObject(o);
}
