// Data array columns, lines and cells: creation, elements and their texts,
// the key column, the order note, parameter cells and shortcuts, copies.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "DataArrayTestSupport.h"
#include "Qz2/QzBeObject.h"

using namespace dartest;

// Checks the editing interface of the data array, from an empty array through columns, lines,
// cells and shortcuts to copies. Each test builds small arrays of its own, mostly through
// MakeArray, drives them and reads the cells back as raw cell words or as text. A parameter cell
// holds a pointer while an object cell holds an id, so the ownership checks note an id first and
// ask QzGetObject after a destruction, because the pointer is dead by then. Where a referenced
// object is destroyed before the array, that order is itself under test.
TEST(DataArrayCells, NewArrayAndColumns) {
    QzDataArray* a = CreateQzDataArray("scores");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetClassID(), QZCID_DATAARRAY);
    EXPECT_EQ(a->GetColumnCount(), 0);
    EXPECT_EQ(a->GetLineCount(), 0);
    EXPECT_EQ(a->GetKeyColumn(), 0);
    EXPECT_EQ(a->GetOrderDirection(), 0);

    a->AddColumn(QZ_ARRAY_INT, nullptr, QzGUID());
    EXPECT_EQ(a->GetColumnCount(), 0) << "a column needs a name";
    char name[] = "score";
    a->AddColumn(QZ_ARRAY_INT, name, Guid("Integer"));
    // Had the array kept the caller's pointer, the name would now read "Xcore".
    name[0] = 'X';
    a->AddColumn(QZ_ARRAY_PARAMETER, "p", Guid("Float"));
    ASSERT_EQ(a->GetColumnCount(), 2);
    EXPECT_STREQ(a->GetColumnName(0), "score") << "the name is copied";
    EXPECT_EQ(a->GetColumnParameterGuid(0), QzGUID()) << "only parameter columns keep a type";
    EXPECT_EQ(a->GetColumnParameterGuid(1), Guid("Float"));
    EXPECT_EQ(a->GetColumnType(1), QZ_ARRAY_PARAMETER);

    // Bad columns answer the failure values.
    EXPECT_EQ(a->GetColumnName(2), nullptr);
    EXPECT_EQ(a->GetColumnName(-1), nullptr);
    EXPECT_EQ(a->GetColumnType(5), 0);
    EXPECT_EQ(a->GetColumnParameterGuid(-3), QzGUID());

    a->RenameColumn(0, "points");
    // The null name and the bad index must both leave the first rename in place.
    a->RenameColumn(0, nullptr);
    a->RenameColumn(7, "nowhere");
    EXPECT_STREQ(a->GetColumnName(0), "points");

    // Two columns exist, so index 2 is the first one out of range. Only the upper bound is
    // checked: -4 is stored as it is and then matches no column.
    a->SetKeyColumn(2);
    EXPECT_EQ(a->GetKeyColumn(), 0) << "past the last column is refused";
    a->SetKeyColumn(1);
    EXPECT_EQ(a->GetKeyColumn(), 1);
    a->SetKeyColumn(-4);
    EXPECT_EQ(a->GetKeyColumn(), -4) << "negative values are taken";
    QzDestroyObject(a);
}

// Widens an array that already has lines: the old cells must survive, and each line must get a
// cell that suits the new column's type.
TEST(DataArrayCells, NewColumnsGiveExistingLinesACell) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT});
    AddInts(a, {4, 5});
    a->AddColumn(QZ_ARRAY_STRING, "s", QzGUID());
    a->AddColumn(QZ_ARRAY_PARAMETER, "p", Guid("Integer"));
    for (int line = 0; line < 2; ++line) {
        const QzArrayCell* cells = a->GetLine(line);
        ASSERT_NE(cells, nullptr);
        EXPECT_EQ(QzCellInt(cells[0]), 4 + line);
        EXPECT_EQ(cells[1], 0u);
        // The cell word of a parameter column is the parameter's pointer, hence the cast.
        auto* p = reinterpret_cast<QzParameterOut*>(cells[2]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetOwner(), a) << "the array owns the parameters it makes";
        EXPECT_EQ(p->GetGUID(), Guid("Integer"));
    }
    // A new line gets the same: zeros and a fresh parameter.
    const QzArrayCell* line = a->AddLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[0], 0u);
    EXPECT_NE(line[2], 0u);
    // Two lines must not share one parameter, or setting one line would change the other.
    EXPECT_NE(a->GetLine(0)[2], line[2]);
    QzDestroyObject(a);
}

TEST(DataArrayCells, SetAndGetElementsByType) {
    QzObject* target = CreateQzObject("target");
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING, QZ_ARRAY_OBJECT, QZ_ARRAY_PARAMETER});
    a->AddLine();
    char text[] = "hello";
    int number = 33;
    EXPECT_EQ(a->SetElement(0, 0, QzIntCell(-12), 0), 1);
    EXPECT_EQ(a->SetElement(0, 1, QzFloatCell(2.5f), 0), 1);
    EXPECT_EQ(a->SetElement(0, 2, QzTextCell(text), 0), 1);
    EXPECT_EQ(a->SetElement(0, 3, static_cast<QzArrayCell>(target->GetID()), 0), 1);
    // A parameter column takes the address of the value and its size in bytes, where the other
    // columns take the value in the cell word.
    EXPECT_EQ(a->SetElement(0, 4, reinterpret_cast<QzArrayCell>(&number), 4), 1);
    // A kept pointer would now read "Jello".
    text[0] = 'J';
    EXPECT_EQ(TextAt(a, 0, 0), "-12");
    EXPECT_EQ(TextAt(a, 0, 1), "2.5000");
    EXPECT_EQ(TextAt(a, 0, 2), "hello") << "the text is copied";
    EXPECT_EQ(TextAt(a, 0, 3), "target");
    EXPECT_EQ(TextAt(a, 0, 4), "33");

    // The data form reads the value stored at data.
    float f = -1.25f;
    const char* other = "other";
    // The void pointer selects the overload that takes an address. For a string column that is the
    // address of a char pointer, so the next call passes &other and not other.
    EXPECT_EQ(a->SetElement(0, 1, static_cast<void*>(&f), 0), 1);
    EXPECT_EQ(a->SetElement(0, 2, static_cast<void*>(&other), 0), 1);
    EXPECT_EQ(TextAt(a, 0, 1), "-1.2500");
    EXPECT_EQ(TextAt(a, 0, 2), "other");

    // A null text clears a string cell.
    EXPECT_EQ(a->SetElement(0, 2, QzArrayCell(0), 0), 1);
    EXPECT_EQ(a->GetLine(0)[2], 0u);
    EXPECT_EQ(TextAt(a, 0, 2), "<none>");

    // GetElement writes 32 bits for word columns and nothing past them.
    struct {
        std::int32_t value;
        unsigned char canary[8];
    } out;
    // A cell is wide enough to hold a pointer, so on a 64-bit build copying the whole cell would
    // write 8 bytes and spoil the first four canary bytes after the 4-byte value.
    std::memset(out.canary, 0x5A, sizeof out.canary);
    EXPECT_EQ(a->GetElement(0, 0, static_cast<void*>(&out)), 1);
    EXPECT_EQ(out.value, -12);
    for (unsigned char c : out.canary) EXPECT_EQ(c, 0x5A);

    // Bad indexes change nothing and answer 0.
    const struct { int line, column; } kBad[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 5}};
    // With one line and five columns, {1, 0} and {0, 5} are each just one past the end.
    for (auto bad : kBad) {
        EXPECT_EQ(a->SetElement(bad.line, bad.column, QzIntCell(1), 0), 0);
        // The 7 must still be there after the failed read: the out value is left untouched on
        // failure.
        QzArrayCell c = 7;
        EXPECT_EQ(a->GetElement(bad.line, bad.column, c), 0);
        EXPECT_EQ(c, 7u);
        char buffer[32];
        EXPECT_EQ(a->GetElementStringValue(bad.line, bad.column, buffer), 0);
        EXPECT_EQ(a->SetElementStringValue(bad.line, bad.column, "1"), 0);
    }
    EXPECT_EQ(a->GetElementStringValue(0, 0, nullptr), 0);
    EXPECT_EQ(a->GetStringValue(0, 9, reinterpret_cast<char*>(&out)), 0);

    // The cell holds only the id, so once the target is gone the lookup behind the text fails and
    // "target" turns into "No Entity".
    QzDestroyObject(target);
    EXPECT_EQ(TextAt(a, 0, 3), "No Entity");
    QzDestroyObject(a);
}

// Follows text into each column type, first under the key column's uniqueness rule and then
// without it.
TEST(DataArrayCells, SettingCellsFromText) {
    QzDataArray* a = MakeArray({QZ_ARRAY_STRING, QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_OBJECT, QZ_ARRAY_PARAMETER});
    for (int i = 0; i < 3; ++i) a->AddLine();
    // Column 0 is the key column of a new array: its values stay unique.
    struct Case {
        int line;
        const char* text;
        int answer;
        const char* line0;
        const char* line1;
    };
    const Case kKey[] = {
        {0, "alpha", 1, "alpha", "<none>"}, {1, "alpha", 0, "alpha", "<none>"},  // another line holds it
        {1, "beta", 1, "alpha", "beta"},    {0, "alpha", 1, "alpha", "beta"},    // this line holds it already
        {0, "beta", 0, "alpha", "beta"},
    };
    for (const Case& c : kKey) {
        EXPECT_EQ(a->SetElementStringValue(c.line, 0, c.text), c.answer) << c.text;
        EXPECT_EQ(TextAt(a, 0, 0), c.line0);
        EXPECT_EQ(TextAt(a, 1, 0), c.line1);
    }
    // A value this line holds and a later line holds too answers 0.
    a->SetElement(2, 0, QzTextCell("alpha"), 0);
    EXPECT_EQ(a->SetElementStringValue(0, 0, "alpha"), 0);

    // The conversion stops at the first character that is no digit, so "42abc" gives 42 and still
    // counts as a success.
    EXPECT_EQ(a->SetElementStringValue(0, 1, "42abc"), 1);
    EXPECT_EQ(IntAt(a, 0, 1), 42);
    EXPECT_EQ(a->SetElementStringValue(0, 2, "0.25"), 1);
    EXPECT_EQ(TextAt(a, 0, 2), "0.2500");
    EXPECT_EQ(a->SetElementStringValue(0, 3, "1"), 0) << "object columns take no text";
    EXPECT_EQ(a->SetElementStringValue(0, 4, "1"), 0) << "parameter columns take no text";
    EXPECT_EQ(a->SetElementStringValue(0, 1, nullptr), 0);

    // Without a key column on it, an int column takes repeated values.
    a->SetKeyColumn(-1);
    EXPECT_EQ(a->SetElementStringValue(1, 0, "alpha"), 1);
    QzDestroyObject(a);
}

// Traces the line count and the int column through insertions, removals and swaps, with a refused
// index beside the accepted ones.
TEST(DataArrayCells, LinesInsertRemoveAndClear) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_STRING});
    AddInts(a, {1, 2, 3});
    const int n = a->GetLineCount();
    // n is 3 here, so index 3 is accepted as the end while 5 and -1 give a null pointer and add
    // nothing.
    ASSERT_NE(a->InsertLine(n), nullptr) << "inserting at the line count appends";
    EXPECT_EQ(a->InsertLine(n + 2), nullptr);
    EXPECT_EQ(a->InsertLine(-1), nullptr);
    a->SetElement(3, 0, QzIntCell(4), 0);
    // The new line holds zeros and pushes the others down, so the int column reads 0, 1, 2, 3, 4.
    ASSERT_NE(a->InsertLine(0), nullptr);
    EXPECT_EQ(a->GetLineCount(), 5);
    EXPECT_EQ(IntAt(a, 0), 0);
    EXPECT_EQ(IntAt(a, 1), 1);
    EXPECT_EQ(IntAt(a, 4), 4);

    a->SetElement(2, 1, QzTextCell("two"), 0);
    a->RemoveLine(1);
    a->RemoveLine(17);
    a->RemoveLine(-1);
    EXPECT_EQ(a->GetLineCount(), 4);
    EXPECT_EQ(TextAt(a, 1, 1), "two") << "later lines move up";
    EXPECT_EQ(a->GetLine(4), nullptr);
    EXPECT_EQ(a->EditLine(-1), nullptr);

    a->SwapLines(0, 3);
    EXPECT_EQ(IntAt(a, 0), 4);
    EXPECT_EQ(IntAt(a, 3), 0);
    a->SwapLines(0, 9);
    EXPECT_EQ(IntAt(a, 0), 4);

    a->Clear();
    EXPECT_EQ(a->GetLineCount(), 0);
    EXPECT_EQ(a->GetColumnCount(), 2) << "columns stay";
    QzDestroyObject(a);
}

TEST(DataArrayCells, RemovingColumnsMovesKeyAndCells) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_STRING, QZ_ARRAY_INT, QZ_ARRAY_INT});
    a->AddLine();
    // Each int is 10 plus its column, so a value tells where it came from: once column 1 is gone,
    // 12 and 13 are expected in columns 1 and 2.
    for (int c : {0, 2, 3}) a->SetElement(0, c, QzIntCell(10 + c), 0);
    a->SetElement(0, 1, QzTextCell("gone"), 0);
    a->SetKeyColumn(3);
    a->RemoveColumn(1);
    ASSERT_EQ(a->GetColumnCount(), 3);
    EXPECT_STREQ(a->GetColumnName(1), "c2");
    EXPECT_EQ(IntAt(a, 0, 1), 12);
    EXPECT_EQ(IntAt(a, 0, 2), 13);
    EXPECT_EQ(a->GetKeyColumn(), 2) << "a later key column moves down";
    // Column 2 is the key column and also the last one, so afterwards the key index of 2 names no
    // column of the two that remain. Code that uses the key index cannot take it to be in range.
    a->RemoveColumn(2);
    EXPECT_EQ(a->GetKeyColumn(), 2) << "the removed key column keeps its index";
    a->RemoveColumn(5);
    EXPECT_EQ(a->GetColumnCount(), 2);
    QzDestroyObject(a);
}

// Pins which operations drop the order note and which keep it. EditLine drops it even when nothing
// is written, as it hands out cells the caller may change. Swapping, reversing and shuffling keep
// it, so a standing note does not prove that the lines are in order.
TEST(DataArrayCells, TheOrderNoteEndsOnlyWhereItMust) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, which is what lets them convert to a plain function
        // pointer.
        void (*act)(QzDataArray*);
        int direction;  // the note's direction afterwards
        // The noted column afterwards, compared only while the note stands. Removing column 0
        // moves it from 1 to 0, as the column indexes shift down.
        int column;
    };
    const Case kCases[] = {
        {"set on the noted column", [](QzDataArray* a) { a->SetElement(0, 1, QzIntCell(3), 0); }, 0, 1},
        {"set on another column", [](QzDataArray* a) { a->SetElement(0, 0, QzIntCell(3), 0); }, 1, 1},
        {"set with bad indexes", [](QzDataArray* a) { a->SetElement(9, 1, QzIntCell(3), 0); }, 1, 1},
        {"text set", [](QzDataArray* a) { a->SetElementStringValue(0, 1, "8"); }, 1, 1},
        {"edit", [](QzDataArray* a) { a->EditLine(1); }, 0, 1},
        {"read", [](QzDataArray* a) { a->GetLine(1); }, 1, 1},
        {"add", [](QzDataArray* a) { a->AddLine(); }, 0, 1},
        {"insert", [](QzDataArray* a) { a->InsertLine(1); }, 0, 1},
        {"bad insert", [](QzDataArray* a) { a->InsertLine(9); }, 1, 1},
        {"remove first", [](QzDataArray* a) { a->RemoveLine(0); }, 1, 1},
        {"remove last", [](QzDataArray* a) { a->RemoveLine(2); }, 1, 1},
        {"remove middle", [](QzDataArray* a) { a->RemoveLine(1); }, 0, 1},
        {"remove noted column", [](QzDataArray* a) { a->RemoveColumn(1); }, 0, 1},
        {"remove earlier column", [](QzDataArray* a) { a->RemoveColumn(0); }, 1, 0},
        {"remove later column", [](QzDataArray* a) { a->RemoveColumn(2); }, 1, 1},
        {"swap", [](QzDataArray* a) { a->SwapLines(0, 2); }, 1, 1},
        {"reverse", [](QzDataArray* a) { a->Reverse(); }, 1, 1},
        {"shuffle", [](QzDataArray* a) { a->RandomShuffle(); }, 1, 1},
        {"sort", [](QzDataArray* a) { a->Sort(0, 1); }, 1, 1},
        {"transform", [](QzDataArray* a) { a->ColumnTransform(1, QZ_BINARY_ADD, QzIntCell(1)); }, 1, 1},
        {"clear", [](QzDataArray* a) { a->Clear(); }, 1, 1},
    };
    for (const Case& c : kCases) {
        QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_INT, QZ_ARRAY_INT});
        AddInts(a, {1, 2, 3}, 1);
        // The note has to come after the filling: AddInts adds lines and sets cells in column 1,
        // and either would end it.
        SetOrderNote(a, 1, 1);
        ASSERT_EQ(a->GetOrderDirection(), 1);
        c.act(a);
        // Any nonzero direction counts as 1, so this checks whether a note stands and not which
        // way it points.
        EXPECT_EQ(a->GetOrderDirection() != 0 ? 1 : 0, c.direction) << c.what;
        if (c.direction) {
            EXPECT_EQ(a->GetOrderColumn(), c.column) << c.what;
        }
        QzDestroyObject(a);
    }
}

TEST(DataArrayCells, ParameterCellsAndShortcuts) {
    QzDataArray* a = MakeArray({QZ_ARRAY_PARAMETER, QZ_ARRAY_INT}, "Float");
    a->AddLine();
    a->AddLine();
    auto* own = reinterpret_cast<QzParameterOut*>(a->GetLine(0)[0]);
    ASSERT_NE(own, nullptr);
    // Taken while the parameter lives, since the accepted paste further down destroys it.
    const QZ_ID ownId = own->GetID();

    QzParameterOut* angle = CreateQzParameterOut("angle", "Angle");    // derives from Float
    QzParameterOut* integer = CreateQzParameterOut("int", "Integer");  // does not
    float v = 1.5f;
    angle->SetValue(&v, 4);
    EXPECT_EQ(a->PasteShortcut(0, 0, nullptr), 0);
    EXPECT_EQ(a->PasteShortcut(0, 0, integer), 0) << "the type must derive from the column's";
    EXPECT_EQ(a->PasteShortcut(0, 1, angle), 0) << "not a parameter column";
    EXPECT_EQ(a->PasteShortcut(5, 0, angle), 0);
    EXPECT_EQ(a->PasteShortcut(1, 0, own), 0) << "a parameter the array owns is no shortcut";
    EXPECT_EQ(a->PasteShortcut(0, 0, angle), 1);
    EXPECT_EQ(QzGetObject(ownId), nullptr) << "the cell's own parameter is destroyed";
    EXPECT_EQ(reinterpret_cast<QzParameterOut*>(a->GetLine(0)[0]), angle);
    EXPECT_EQ(angle->GetOwner(), nullptr) << "a shortcut does not change owner";
    EXPECT_EQ(a->GetCount(0, QZ_COMPARE_EQUAL, reinterpret_cast<QzArrayCell>(&v), 4), 1);

    // A shortcut's text comes in brackets; the array's own parameter writes its text.
    std::string shortcut = TextAt(a, 0, 0);
    EXPECT_EQ(shortcut.front(), '(');
    EXPECT_EQ(shortcut.back(), ')');
    EXPECT_NE(TextAt(a, 1, 0).front(), '(');
    // Texts of shortcuts and of the array's own parameters: a parameter whose
    // type has no text reads "N/A"; the empty text is a text.
    {
        const struct {
            const char* type;
            const char* value;  // null: the type's default value
            const char* own;
            const char* shortcut;
        } rows[] = {{"String", "", "", "()"},
                    {"String", "x", "x", "(x)"},
                    {"String", "walk", "walk", "(walk)"},
                    {"Box", nullptr, "N/A", "(N/A)"}};
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.type) + " " + (row.value ? row.value : "-"));
            QzDataArray* texts = MakeArray({QZ_ARRAY_PARAMETER}, row.type);
            texts->AddLine();
            texts->AddLine();
            auto* ownText = reinterpret_cast<QzParameterOut*>(texts->GetLine(0)[0]);
            ASSERT_NE(ownText, nullptr);
            QzParameterOut* text = CreateQzParameterOut("text", row.type);
            if (row.value) {
                // The size counts the closing zero, so even the empty text is a value of one byte.
                const int size = static_cast<int>(std::strlen(row.value)) + 1;
                ownText->SetValue(const_cast<char*>(row.value), size);
                text->SetValue(const_cast<char*>(row.value), size);
            }
            ASSERT_EQ(texts->PasteShortcut(1, 0, text), 1);
            EXPECT_EQ(TextAt(texts, 0, 0), row.own);
            EXPECT_EQ(TextAt(texts, 1, 0), row.shortcut);
            // The array goes first, so no cell still refers to the parameter when that is
            // destroyed.
            QzDestroyObject(texts);
            QzDestroyObject(text);
        }
    }

    // Deleting the shortcut leaves the array its own copy with the same value.
    QzDestroyObject(angle);
    auto* copy = reinterpret_cast<QzParameterOut*>(a->GetLine(0)[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), a);
    float got = 0;
    copy->GetValue(&got, 0);
    EXPECT_EQ(got, 1.5f);

    // Destroying the array destroys its own parameters, never a shortcut.
    QzParameterOut* shared = CreateQzParameterOut("shared", "Float");
    ASSERT_EQ(a->PasteShortcut(1, 0, shared), 1);
    // The copy dies with the array, so its id must be read before that.
    const QZ_ID copyId = copy->GetID();
    QzDestroyObject(a);
    EXPECT_EQ(QzGetObject(copyId), nullptr);
    EXPECT_EQ(QzGetObject(shared->GetID()), shared);
    QzDestroyObject(shared);
    QzDestroyObject(integer);
}

TEST(DataArrayCells, ParameterColumnsFollowTheirParameters) {
    QzDataArray* a = MakeArray({QZ_ARRAY_PARAMETER});
    a->AddLine();
    auto* p = reinterpret_cast<QzParameterOut*>(a->GetLine(0)[0]);
    int value = 77;
    EXPECT_EQ(a->SetElement(0, 0, reinterpret_cast<QzArrayCell>(&value), 4), 1);
    // p was fetched before the set, so finding 77 through it shows that SetElement wrote into the
    // existing parameter and did not put another in the cell.
    EXPECT_EQ(*static_cast<int*>(p->GetReadDataPtr(0)), 77);
    // Removing the column destroys its owned parameters.
    const QZ_ID id = p->GetID();
    a->RemoveColumn(0);
    EXPECT_EQ(QzGetObject(id), nullptr);
    QzDestroyObject(a);
}

TEST(DataArrayCells, SizeAndCopies) {
    // Both objects bear the same name and the array is still empty, which leaves the class as the
    // only difference between the two sizes.
    QzBeObject* plain = CreateQzBeObject("same");
    QzDataArray* a = CreateQzDataArray("same");
    EXPECT_EQ(QzGetObjectSize(a), QzGetObjectSize(plain) + 44);

    a->AddColumn(QZ_ARRAY_INT, "x", QzGUID());
    AddInts(a, {5});
    EXPECT_EQ(a->CreateCopy(const_cast<char*>("c"), nullptr), QZERR_INVALIDPARAMETER);
    QzObject* other = CreateQzDataArray("other");
    // A slot that already holds an object is refused, be it another data array or a plain
    // QzBeObject. Only a slot holding null receives a new object.
    EXPECT_EQ(a->CreateCopy(const_cast<char*>("c"), &other), QZERR_INVALIDPARAMETER) << "exactly the same class";
    QzObject* be = plain;
    EXPECT_EQ(a->CreateCopy(const_cast<char*>("c"), &be), QZERR_INVALIDPARAMETER);
    QzObject* target = nullptr;
    ASSERT_EQ(a->CreateCopy(const_cast<char*>("copy"), &target), QZ_OK);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetClassID(), QZCID_DATAARRAY);
    EXPECT_STREQ(target->GetName(), "copy");
    EXPECT_EQ(static_cast<QzDataArray*>(target)->GetColumnCount(), 0) << "columns and lines are not copied";

    QzCopyContext context;
    QzObject* none = nullptr;
    // Unlike CreateCopy, Copy answers QZ_OK for a null slot and leaves it null.
    context.target = &none;
    EXPECT_EQ(a->Copy(&context), QZ_OK);
    EXPECT_EQ(none, nullptr) << "Copy copies nothing";
    // The casts give the braced list one element type, without which the loop would not compile.
    for (QzObject* o : {static_cast<QzObject*>(a), static_cast<QzObject*>(plain), other, target}) QzDestroyObject(o);
}
