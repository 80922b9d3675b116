// The data array's comparisons: cell tests and line comparisons by column
// type over one engine-wide comparison state, and the searches, counts,
// ordering, arithmetic and group filling built on them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzParameter.h"
#include "core/QzDataArrayPrivate.h"
#include "sys/crtrand.h"

namespace {

// The current comparison, read by the column functions. Searching and
// sorting belong to one thread at a time.
struct Comparison {
    // Each public search or ordering method fills this state through Comparing before it calls a
    // column function. The column functions take only lines as arguments, so they find the column
    // and the operator here.
    int column = 0;
    int op = 0;
    // Read by the cell tests alone. The line comparisons take both sides from lines, which is why
    // sorting can leave this at 0.
    QzArrayCell value = 0;
    // Byte count of the searched value. TestParameter is its only reader, so a search of a
    // parameter column needs a positive size while other column types ignore it.
    int size = 0;
    int direction = 1;
} g;

// Turns the result of strcmp or memcmp into an answer. Only the sign of such a result has a
// meaning, so it is compared with 0 and never with 1 or -1. An unknown operator answers false.
bool BySign(int op, int sign) {
    switch (op) {
    case QZ_COMPARE_EQUAL:
        return sign == 0;
    case QZ_COMPARE_NOTEQUAL:
        return sign != 0;
    case QZ_COMPARE_LESS:
        return sign < 0;
    case QZ_COMPARE_LESSOREQUAL:
        return sign <= 0;
    case QZ_COMPARE_GREATER:
        return sign > 0;
    case QZ_COMPARE_GREATEROREQUAL:
        return sign >= 0;
    default:
        return false;
    }
}

// Used for signed ints, floats and unsigned object words. With a NaN on either side only NOTEQUAL
// answers true, so a NaN cell is not even found by an EQUAL search for NaN.
template <class T>
bool ByValue(int op, T a, T b) {
    switch (op) {
    case QZ_COMPARE_EQUAL:
        return a == b;
    case QZ_COMPARE_NOTEQUAL:
        return a != b;
    case QZ_COMPARE_LESS:
        return a < b;
    case QZ_COMPARE_LESSOREQUAL:
        return a <= b;
    case QZ_COMPARE_GREATER:
        return a > b;
    case QZ_COMPARE_GREATEROREQUAL:
        return a >= b;
    default:
        return false;
    }
}

// Keeps the low 32 bits of a cell. Whatever a wider cell holds above them plays no part in object
// comparisons, sums or sort keys.
std::uint32_t Word(QzArrayCell cell) { return static_cast<std::uint32_t>(cell); }
using qzdataarray::Parameter;
using qzdataarray::Text;

// Texts compare as unsigned bytes; a missing text fails every operator.
bool TextOp(int op, const char* a, const char* b) {
    // The check comes before strcmp, which may not be given a null pointer. Because the answer is
    // false in both directions, a missing text counts as neither lower nor higher than another
    // when lines are sorted.
    if (!a || !b) return false;
    return BySign(op, std::strcmp(a, b));
}

// ---- cell tests: the line's cell on the left, the searched value on the right

bool TestInt(const QzArrayCell* line) { return ByValue(g.op, QzCellInt(line[g.column]), QzCellInt(g.value)); }
bool TestFloat(const QzArrayCell* line) { return ByValue(g.op, QzCellFloat(line[g.column]), QzCellFloat(g.value)); }
bool TestString(const QzArrayCell* line) { return TextOp(g.op, Text(line[g.column]), Text(g.value)); }
// Object cells compare as unsigned 32-bit words, so the order operators rank the stored words and
// not anything about the objects.
bool TestObject(const QzArrayCell* line) { return ByValue(g.op, Word(line[g.column]), Word(g.value)); }
// Compares raw bytes over the shorter of the two sizes. With a searched size of 12 and a parameter
// of 16 bytes, the first 12 bytes decide, and EQUAL passes if they match whatever the other 4
// hold.
bool TestParameter(const QzArrayCell* line) {
    QzParameterOut* parameter = Parameter(line[g.column]);
    if (!parameter || !g.value) return false;
    int n = std::min(g.size, parameter->GetDataSize());
    // A size of 0 or less answers false for every operator. This also keeps a negative size from
    // becoming a huge count in the cast to size_t below.
    if (n <= 0) return false;
    const void* data = parameter->GetWriteDataPtr();
    if (!data) return false;
    return BySign(g.op, std::memcmp(data, reinterpret_cast<const void*>(g.value), static_cast<std::size_t>(n)));
}
bool TestNone(const QzArrayCell*) { return false; }

// ---- line comparisons: line a on the left; direction 0 negates

bool Directed(bool answer) { return g.direction ? answer : !answer; }

// Unlike TestInt, both operands come from lines and g.value is not read. Sort, Unique, GetHighest
// and GetLowest reach the cells of a column through functions of this shape.
bool CompareInt(const QzArrayCell* a, const QzArrayCell* b) {
    return Directed(ByValue(g.op, QzCellInt(a[g.column]), QzCellInt(b[g.column])));
}
bool CompareFloat(const QzArrayCell* a, const QzArrayCell* b) {
    return Directed(ByValue(g.op, QzCellFloat(a[g.column]), QzCellFloat(b[g.column])));
}
// A missing text makes TextOp answer false, and Directed would turn that into true at direction 0.
// The methods here all set direction 1.
bool CompareString(const QzArrayCell* a, const QzArrayCell* b) {
    return Directed(TextOp(g.op, Text(a[g.column]), Text(b[g.column])));
}
bool CompareObject(const QzArrayCell* a, const QzArrayCell* b) {
    return Directed(ByValue(g.op, Word(a[g.column]), Word(b[g.column])));
}
// Parameter values compare as bytes brought up to date; the direction
// plays no part.
bool CompareParameter(const QzArrayCell* a, const QzArrayCell* b) {
    QzParameterOut* pa = Parameter(a[g.column]);
    QzParameterOut* pb = Parameter(b[g.column]);
    if (!pa || !pb) return false;
    // Both values are fetched before the sizes are asked for, so the sizes are those that hold
    // after the values were brought up to date.
    const void* da = pa->GetReadDataPtr(1);
    const void* db = pb->GetReadDataPtr(1);
    // Only the common length is compared. A 4-byte value that equals the start of an 8-byte one
    // counts as equal to it, so equality does not carry over between values of different sizes.
    int n = std::min(pa->GetDataSize(), pb->GetDataSize());
    if (n <= 0 || !da || !db) return false;
    return BySign(g.op, std::memcmp(da, db, static_cast<std::size_t>(n)));
}
bool CompareNone(const QzArrayCell*, const QzArrayCell*) { return false; }

// Integer arithmetic wraps like the machine's 32-bit registers; a division
// by zero answers 0 and the one overflowing division wraps, so that no
// operation faults.
bool IntOperate(int op, std::int32_t a, std::int32_t b, std::int32_t& out) {
    // The work is done unsigned because signed overflow is undefined in C++. INT_MAX plus 1 thus
    // gives INT_MIN, the same bits a 32-bit register would hold.
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (op) {
    case QZ_BINARY_ADD:
        out = static_cast<std::int32_t>(ua + ub);
        return true;
    case QZ_BINARY_SUBTRACT:
        out = static_cast<std::int32_t>(ua - ub);
        return true;
    case QZ_BINARY_MULTIPLY:
        out = static_cast<std::int32_t>(ua * ub);
        return true;
    case QZ_BINARY_DIVIDE:
        // Both special cases must be ruled out before the plain division, which would be undefined
        // for them. Otherwise the quotient is cut towards zero: -7 divided by 2 gives -3.
        if (b == 0)
            out = 0;
        else if (a == INT_MIN && b == -1)
            out = INT_MIN;
        else
            out = a / b;
        return true;
    // Here out stays unset, so a caller may use it only after a true answer.
    default:
        return false;
    }
}

// Has no special case for a zero divisor: under IEEE arithmetic 1 / 0 gives infinity and 0 / 0
// gives NaN. A NaN left in a column later makes Sort take its merge path.
bool FloatOperate(int op, float a, float b, float& out) {
    switch (op) {
    case QZ_BINARY_ADD:
        out = a + b;
        return true;
    case QZ_BINARY_SUBTRACT:
        out = a - b;
        return true;
    case QZ_BINARY_MULTIPLY:
        out = a * b;
        return true;
    case QZ_BINARY_DIVIDE:
        out = a / b;
        return true;
    default:
        return false;
    }
}

// A range test, which relies on the operators between ADD and DIVIDE being numbered without a gap.
bool ValidOperator(int op) { return op >= QZ_BINARY_ADD && op <= QZ_BINARY_DIVIDE; }

// The first line from `start` whose int cell passes `op` against `value`,
// with the test inlined: the common search of an int column.
template <class Op>
int FindInt(const std::vector<QzArrayCell*>& lines, int start, int column, std::int32_t value, Op op) {
    // The line count is taken once, so the lines must not change during the search. A start at or
    // beyond the count gives -1.
    const int count = static_cast<int>(lines.size());
    for (int i = start; i < count; ++i)
        if (op(QzCellInt(lines[i][column]), value)) return i;
    return -1;
}

// Chooses the operator once, outside the loop, so that each line costs one comparison instead of a
// call and a switch. Its answers must stay the same as those of TestInt, which GetCount and
// TestRow use for the same column.
int FindIntLine(const std::vector<QzArrayCell*>& lines, int start, int column, int op, std::int32_t value) {
    switch (op) {
    case QZ_COMPARE_EQUAL:
        return FindInt(lines, start, column, value, std::equal_to<std::int32_t>());
    case QZ_COMPARE_NOTEQUAL:
        return FindInt(lines, start, column, value, std::not_equal_to<std::int32_t>());
    case QZ_COMPARE_LESS:
        return FindInt(lines, start, column, value, std::less<std::int32_t>());
    case QZ_COMPARE_LESSOREQUAL:
        return FindInt(lines, start, column, value, std::less_equal<std::int32_t>());
    case QZ_COMPARE_GREATER:
        return FindInt(lines, start, column, value, std::greater<std::int32_t>());
    case QZ_COMPARE_GREATEROREQUAL:
        return FindInt(lines, start, column, value, std::greater_equal<std::int32_t>());
    default:
        return -1;
    }
}

// The keys of the last sort, kept so that sorting again allocates nothing.
std::vector<std::uint64_t> sortKeys;

// Lines of 32-bit cells sort through keys that order as the cells do:
// each key sits beside the line's place in one 64-bit word, so equal cells
// keep their order exactly as a stable sort leaves them, and the sort reads
// the keys side by side instead of through every line's pointer. A column
// whose cells do not all have such a key (NaN) answers false.
template <class KeyOf>
void SortByKeys(std::vector<QzArrayCell*>& lines, int column, bool ascending, KeyOf keyOf) {
    // The key words are reused to carry line pointers after the sort, so a pointer has to fit into
    // one.
    static_assert(sizeof(QzArrayCell*) <= sizeof(std::uint64_t));
    const std::size_t count = lines.size();
    // Inverting every key bit reverses the order of the keys. The line's place in the low half is
    // not inverted, so equal cells keep their order in a descending sort too.
    const std::uint32_t flip = ascending ? 0u : 0xFFFFFFFFu;
    sortKeys.resize(count);
    std::uint64_t* keys = sortKeys.data();
    for (std::size_t i = 0; i < count; ++i)
        keys[i] = (static_cast<std::uint64_t>(keyOf(Word(lines[i][column])) ^ flip) << 32) | i;
    std::sort(keys, keys + count);
    // Each key's word takes its line's pointer, then the lines take them back
    // in their new order.
    for (std::size_t i = 0; i < count; ++i)
        keys[i] = reinterpret_cast<std::uintptr_t>(lines[static_cast<std::uint32_t>(keys[i])]);
    // A separate pass is needed because the loop above still reads lines at arbitrary places.
    // Writing the lines there would overwrite pointers not yet fetched.
    for (std::size_t i = 0; i < count; ++i)
        lines[i] = reinterpret_cast<QzArrayCell*>(static_cast<std::uintptr_t>(keys[i]));
}

// Answers true when the lines were sorted. On false they are untouched and Sort must order them by
// comparison.
bool SortByKeys(std::vector<QzArrayCell*>& lines, int column, QZ_ARRAYTYPE type, bool ascending) {
    // A line's place must fit into the low 32 bits of its word.
    if (lines.size() > 0xFFFFFFFFu) return false;
    switch (type) {
    case QZ_ARRAY_INT:
        // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF, 0
        // becomes 0x80000000 and 1 becomes 0x80000001.
        SortByKeys(lines, column, ascending, [](std::uint32_t word) { return word ^ 0x80000000u; });
        return true;
    case QZ_ARRAY_OBJECT:
        SortByKeys(lines, column, ascending, [](std::uint32_t word) { return word; });
        return true;
    case QZ_ARRAY_FLOAT:
        // All cells are checked before the first line moves, so the merge sort still starts from
        // the original order.
        for (QzArrayCell* line : lines)
            if (std::isnan(QzCellFloat(line[column]))) return false;
        // Positive floats already rise with their bits and only need to be placed above the
        // negatives. Negative ones fall as their bits rise, so they are inverted: -2.0 gives
        // 0x3FFFFFFF, -1.0 gives 0x407FFFFF and 1.0 gives 0xBF800000.
        SortByKeys(lines, column, ascending, [](std::uint32_t word) {
            if ((word & 0x7FFFFFFFu) == 0) word = 0;  // -0 and +0 are equal
            return (word & 0x80000000u) ? ~word : (word | 0x80000000u);
        });
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace qzdataarray {
// Has to run for a column before it is searched or sorted, since the methods call both pointers
// without a null check. A new column type needs its pair here, and a decision in SortByKeys and
// GetNearest.
void BindColumn(QzDataArray::Column& column) {
    switch (column.type) {
    case QZ_ARRAY_INT:
        column.compare = &CompareInt;
        column.test = &TestInt;
        break;
    case QZ_ARRAY_FLOAT:
        column.compare = &CompareFloat;
        column.test = &TestFloat;
        break;
    case QZ_ARRAY_STRING:
        column.compare = &CompareString;
        column.test = &TestString;
        break;
    case QZ_ARRAY_OBJECT:
        column.compare = &CompareObject;
        column.test = &TestObject;
        break;
    case QZ_ARRAY_PARAMETER:
        column.compare = &CompareParameter;
        column.test = &TestParameter;
        break;
    // Any other type gets functions that answer false, so searches find nothing, Sort leaves the
    // lines in place and Unique removes none.
    default:
        column.compare = &CompareNone;
        column.test = &TestNone;
        break;
    }
}
}  // namespace qzdataarray

// Overwrites the one shared comparison. Code that may start another search must therefore not run
// between this call and the last use of a column function.
void QzDataArray::Comparing(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, int direction) {
    g.column = column;
    g.op = op;
    g.value = value;
    g.size = size;
    g.direction = direction;
}

// ---------------------------------------------------------------- searching

int QzDataArray::FindLineIndex(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, int start) {
    // An invalid column or start gives -1, the same answer as a search without a match.
    if (!ValidColumn(column) || !ValidLine(start)) return -1;
    Comparing(column, op, value, size, 1);
    // Int columns leave here and do not go through the bound test function.
    if (columns_[column].type == QZ_ARRAY_INT) return FindIntLine(lines_, start, column, op, QzCellInt(value));
    CellTest test = columns_[column].test;
    const int count = GetLineCount();
    for (int i = start; i < count; ++i)
        if (test(lines_[i])) return i;
    return -1;
}

// Hands out the stored line itself, not a copy. The pointer lasts only as long as the array keeps
// that line.
const QzArrayCell* QzDataArray::FindLine(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, int start) {
    int index = FindLineIndex(column, op, value, size, start);
    return index >= 0 ? lines_[index] : nullptr;
}

// Answers 0 both for a cell that fails the test and for an invalid line or column.
int QzDataArray::TestRow(int line, int column, QZ_COMPOPERATOR op, QzArrayCell value, int size) {
    if (!ValidLine(line) || !ValidColumn(column)) return 0;
    Comparing(column, op, value, size, 1);
    return columns_[column].test(lines_[line]) ? 1 : 0;
}

// Goes through the bound test for every type, int included, and always covers all lines.
int QzDataArray::GetCount(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size) {
    if (!ValidColumn(column)) return 0;
    Comparing(column, op, value, size, 1);
    CellTest test = columns_[column].test;
    int count = 0;
    for (QzArrayCell* line : lines_)
        if (test(line)) ++count;
    return count;
}

// On failure index keeps the value the caller gave it, so the returned pointer has to be checked
// first.
const QzArrayCell* QzDataArray::GetHighest(int column, int& index) {
    if (!ValidColumn(column) || lines_.empty()) return nullptr;
    int found = 0;
    // With the order note set for this column the answer is read from one end of the lines: the
    // last line when ascending, the first when descending.
    if (orderDirection_ != 0 && orderColumn_ == column) {
        found = orderDirection_ > 0 ? GetLineCount() - 1 : 0;
    } else {
        // The comparison is strict, so the first of several equal highest lines wins this scan.
        // For 3, 7, 7 it gives index 1, while the shortcut for an ascending order gives index 2.
        Comparing(column, QZ_COMPARE_LESS, 0, 0, 1);
        LineCompare less = columns_[column].compare;
        for (int i = 1; i < GetLineCount(); ++i)
            if (less(lines_[found], lines_[i])) found = i;
    }
    index = found;
    return lines_[found];
}

// Mirrors GetHighest, with the ends exchanged and the operands of the comparison swapped.
const QzArrayCell* QzDataArray::GetLowest(int column, int& index) {
    if (!ValidColumn(column) || lines_.empty()) return nullptr;
    int found = 0;
    if (orderDirection_ != 0 && orderColumn_ == column) {
        found = orderDirection_ > 0 ? 0 : GetLineCount() - 1;
    } else {
        Comparing(column, QZ_COMPARE_LESS, 0, 0, 1);
        LineCompare less = columns_[column].compare;
        for (int i = 1; i < GetLineCount(); ++i)
            if (less(lines_[i], lines_[found])) found = i;
    }
    index = found;
    return lines_[found];
}

// Works for int, float and text columns; the others give null. Among equally near lines the first
// wins, and index is written only on success.
const QzArrayCell* QzDataArray::GetNearest(int column, QzArrayCell value, int& index) {
    if (!ValidColumn(column) || lines_.empty()) return nullptr;
    const int count = GetLineCount();
    int best = -1;
    switch (columns_[column].type) {
    case QZ_ARRAY_INT: {
        // The distance is taken in 64 bits because two ints can lie further apart than an int can
        // hold, for example INT_MIN and INT_MAX.
        const long long wanted = QzCellInt(value);
        long long bestDistance = 0;
        for (int i = 0; i < count; ++i) {
            long long distance = std::llabs(static_cast<long long>(QzCellInt(lines_[i][column])) - wanted);
            // A cell 100000000 or more away never counts as near, so a column holding only such
            // cells gives null. The test on best lets the first acceptable line in without a
            // distance to beat.
            if (distance < 100000000LL && (best < 0 || distance < bestDistance)) {
                best = i;
                bestDistance = distance;
            }
        }
        break;
    }
    case QZ_ARRAY_FLOAT: {
        const float wanted = QzCellFloat(value);
        float bestDistance = 0.0f;
        for (int i = 0; i < count; ++i) {
            float distance = std::fabs(QzCellFloat(lines_[i][column]) - wanted);
            // A NaN distance fails this comparison, so NaN cells are passed over.
            if (distance < 100000000.0f && (best < 0 || distance < bestDistance)) {
                best = i;
                bestDistance = distance;
            }
        }
        break;
    }
    case QZ_ARRAY_STRING: {
        const char* wanted = Text(value);
        if (!wanted) return nullptr;
        // The lowest score wins. Searching "abc", the text "abc" scores -300, "abd" scores -299
        // and "xbc" scores -77. The walk ends with the shorter text, so "abcd" also scores -300
        // and the earlier line is taken.
        long long bestScore = 0;
        for (int i = 0; i < count; ++i) {
            const char* text = Text(lines_[i][column]);
            if (!text) continue;
            // Each character walked in step lowers the score by 100; the
            // first difference adds the distance of the two characters.
            long long score = 0;
            for (const char *a = text, *b = wanted; *a && *b; ++a, ++b) {
                score -= 100;
                if (*a != *b) {
                    score += std::abs(static_cast<int>(static_cast<signed char>(*a)) -
                                      static_cast<int>(static_cast<signed char>(*b)));
                    break;
                }
            }
            if (score < 100000000LL && (best < 0 || score < bestScore)) {
                best = i;
                bestScore = score;
            }
        }
        break;
    }
    default:
        return nullptr;
    }
    if (best < 0) return nullptr;
    index = best;
    return lines_[best];
}

// Gives the line of rank n counted from the lowest, 0 being the lowest itself. It does not sort,
// and answers null unless the order note names this column.
const QzArrayCell* QzDataArray::GetNth(int column, int n) {
    if (!ValidColumn(column) || !ValidLine(n)) return nullptr;
    if (orderDirection_ == 0 || orderColumn_ != column) return nullptr;
    return orderDirection_ > 0 ? lines_[n] : lines_[GetLineCount() - 1 - n];
}

// ---------------------------------------------------------------- arithmetic

void QzDataArray::ColumnTransform(int column, QZ_BINARYOPERATOR op, QzArrayCell value) {
    // Columns that are neither int nor float pass this check but are left unchanged below.
    if (!ValidColumn(column) || !ValidOperator(op)) return;
    if (columns_[column].type == QZ_ARRAY_INT) {
        const std::int32_t v = QzCellInt(value);
        for (QzArrayCell* line : lines_) {
            std::int32_t out;
            if (IntOperate(op, QzCellInt(line[column]), v, out)) line[column] = QzIntCell(out);
        }
    } else if (columns_[column].type == QZ_ARRAY_FLOAT) {
        const float v = QzCellFloat(value);
        for (QzArrayCell* line : lines_) {
            float out;
            if (FloatOperate(op, QzCellFloat(line[column]), v, out)) line[column] = QzFloatCell(out);
        }
    }
}

void QzDataArray::ColumnsOperate(int column1, QZ_BINARYOPERATOR op, int column2, int result) {
    if (!ValidColumn(column1) || !ValidColumn(column2) || !ValidColumn(result) || !ValidOperator(op)) return;
    const QZ_ARRAYTYPE type = columns_[column1].type;
    // All three columns must share one type, since no cell is converted. The result column may be
    // one of the operands, because both cells are read before the result is written.
    if (columns_[column2].type != type || columns_[result].type != type) return;
    if (type == QZ_ARRAY_INT) {
        for (QzArrayCell* line : lines_) {
            std::int32_t out;
            if (IntOperate(op, QzCellInt(line[column1]), QzCellInt(line[column2]), out)) line[result] = QzIntCell(out);
        }
    } else if (type == QZ_ARRAY_FLOAT) {
        for (QzArrayCell* line : lines_) {
            float out;
            if (FloatOperate(op, QzCellFloat(line[column1]), QzCellFloat(line[column2]), out))
                line[result] = QzFloatCell(out);
        }
    }
}

// The answer is 32 raw bits. For a float column they are the bits of the float cell, to be read
// back as a float and not converted as a number. An int sum wraps, and a column of any other type
// gives 0.
std::uint32_t QzDataArray::Sum(int column) {
    if (!ValidColumn(column)) return 0;
    if (columns_[column].type == QZ_ARRAY_INT) {
        std::uint32_t sum = 0;
        for (QzArrayCell* line : lines_) sum += Word(line[column]);
        return sum;
    }
    if (columns_[column].type == QZ_ARRAY_FLOAT) {
        float sum = 0.0f;
        for (QzArrayCell* line : lines_) sum += QzCellFloat(line[column]);
        return Word(QzFloatCell(sum));
    }
    return 0;
}

// An array without lines gives the empty product, 1 or the bits of 1.0f, whereas an invalid column
// or another type gives 0.
std::uint32_t QzDataArray::Product(int column) {
    if (!ValidColumn(column)) return 0;
    if (columns_[column].type == QZ_ARRAY_INT) {
        std::uint32_t product = 1;
        for (QzArrayCell* line : lines_) product *= Word(line[column]);
        return product;
    }
    if (columns_[column].type == QZ_ARRAY_FLOAT) {
        float product = 1.0f;
        for (QzArrayCell* line : lines_) product *= QzCellFloat(line[column]);
        return Word(QzFloatCell(product));
    }
    return 0;
}

// ---------------------------------------------------------------- ordering

void QzDataArray::Sort(int column, int ascending) {
    if (!ValidColumn(column)) return;
    // Lines the order note already shows in the asked order stay as they are.
    if (orderDirection_ != 0 && orderColumn_ == column && (orderDirection_ > 0) == (ascending != 0)) return;
    // Set up for the merge path below; the key sort does not read it.
    Comparing(column, QZ_COMPARE_LESS, 0, 0, 1);
    if (SortByKeys(lines_, column, columns_[column].type, ascending != 0)) return;
    // A descending order swaps the operands instead of negating the answer. Negation would make
    // equal lines come before each other, which is no valid order for a sort and would also lose
    // their original sequence.
    LineCompare less = columns_[column].compare;
    // A merge sort: it stays within the lines even when the cells do not
    // order strictly (missing texts, NaN, parameter values of other sizes).
    if (ascending)
        std::stable_sort(lines_.begin(), lines_.end(),
                         [less](const QzArrayCell* a, const QzArrayCell* b) { return less(a, b); });
    else
        std::stable_sort(lines_.begin(), lines_.end(),
                         [less](const QzArrayCell* a, const QzArrayCell* b) { return less(b, a); });
}

// Compares each line only with the last one kept, so equal cells must be neighbours to be merged:
// 2, 2, 3, 2 becomes 2, 3, 2. Sort by the column first to keep one line per value.
void QzDataArray::Unique(int column) {
    if (!ValidColumn(column) || lines_.size() < 2) return;
    Comparing(column, QZ_COMPARE_EQUAL, 0, 0, 1);
    LineCompare equal = columns_[column].compare;
    std::vector<QzArrayCell*> removed;
    // Lines before kept are final. It never passes i, so a line is always read before its place is
    // overwritten.
    std::size_t kept = 1;
    for (std::size_t i = 1; i < lines_.size(); ++i) {
        if (equal(lines_[kept - 1], lines_[i]))
            removed.push_back(lines_[i]);
        else
            lines_[kept++] = lines_[i];
    }
    // The array drops the surplus places before any line is released, so it no longer lists a line
    // whose cells are being given back.
    lines_.resize(kept);
    // A removed line gives back every cell it owns, not only the compared one.
    for (QzArrayCell* line : removed) ReleaseLine(line);
}

void QzDataArray::RandomShuffle() {
    const std::size_t count = lines_.size();
    for (std::size_t k = 1; k < count; ++k) {
        std::uint64_t r = static_cast<std::uint64_t>(crt_rand()) & 0x7FFF;
        std::uint64_t range = 0x7FFF;
        while (range < k) {
            r = (r << 15) | 0x7FFF;
            range = (range << 15) | 0x7FFF;
        }
        std::swap(lines_[k], lines_[static_cast<std::size_t>(r % k)]);
    }
}

void QzDataArray::Reverse() { std::reverse(lines_.begin(), lines_.end()); }

// ---------------------------------------------------------------- groups

void QzDataArray::CreateGroup(int column, QZ_COMPOPERATOR op, QzArrayCell value, int size, QzGroup* group,
                              int groupColumn) {
    // The group is emptied before the columns are checked, so a call with an invalid column leaves
    // an empty group, not the former members.
    if (!group) return;
    group->Clear();
    if (!ValidColumn(column) || !ValidColumn(groupColumn) || columns_[groupColumn].type != QZ_ARRAY_OBJECT) return;
    // The matching objects are gathered first: adding to the group may run
    // other objects' code, which must not meet a comparison in progress.
    Comparing(column, op, value, size, 1);
    CellTest test = columns_[column].test;
    std::vector<QZ_ID> matches;
    for (QzArrayCell* line : lines_)
        if (test(line)) matches.push_back(static_cast<QZ_ID>(line[groupColumn]));
    // Each ID is looked up only now, so one that no longer yields an object is skipped. An object
    // named by several matching lines is added once.
    for (QZ_ID id : matches) {
        QzObject* object = QzGetObject(id);
        if (!object || !QzIsChildClassOf(object, QZCID_BEOBJECT)) continue;
        auto* member = static_cast<QzBeObject*>(object);
        if (!member->IsInGroup(group)) group->AddObject(member);
    }
}
