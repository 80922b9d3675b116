// Data arrays in tab-separated text files, in state chunks and in
// composition files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>

#include "DataArrayTestSupport.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "zelktest/TestSupport.h"

using namespace dartest;

namespace {

// Checks how arrays leave memory and come back in three forms: tab-separated text, state chunks,
// and composition files made by QzFile. Write and Load wrap the text form, each call with a
// TempDir of its own, while Sample and ExpectSample build and verify one array of five column
// types for the chunk tests. Where a test needs unusual or damaged input it writes the chunk by
// hand, so there the order of the write calls is the layout the reader meets. Expected results are
// mostly literals, so a change of format shows up as a failure here.
std::string Write(QzDataArray* a, int first, int count, int* answer = nullptr) {
    zelktest::TempDir dir;
    std::string path = (dir / "out.txt").string();
    int r = a->WriteElements(path.c_str(), first, count);
    if (answer) *answer = r;
    return zelktest::ReadFile(dir / "out.txt");
}

// Returns what LoadElements answers. A nonzero append lets the file add lines, zero only
// overwrites lines already present, and first is the column that takes each line's first field.
// The content is a std::string, so it may hold zero bytes.
int Load(QzDataArray* a, const std::string& content, int append, int first) {
    zelktest::TempDir dir;
    zelktest::WriteFile(dir / "in.txt", content);
    return a->LoadElements((dir / "in.txt").string().c_str(), append, first);
}

}  // namespace

TEST(DataArrayFiles, WritingCellsByType) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING, QZ_ARRAY_OBJECT, QZ_ARRAY_PARAMETER});
    QzObject* thing = CreateQzObject("thing");
    const struct {
        int i;
        float f;
        const char* s;
        int p;
    } kLines[] = {{-4, 2.5f, "red", 9}, {0, 1000000.0f, nullptr, -2}, {17, 0.0001f, "a b", 0}, {1, 1e-5f, "", 3}};
    for (const auto& l : kLines) {
        int line = a->GetLineCount();
        a->AddLine();
        a->SetElement(line, 0, QzIntCell(l.i), 0);
        a->SetElement(line, 1, QzFloatCell(l.f), 0);
        a->SetElement(line, 2, QzTextCell(l.s), 0);
        a->SetElement(line, 3, static_cast<QzArrayCell>(thing->GetID()), 0);
        int p = l.p;
        // p ends with each pass of the loop, yet the file written later shows its number, so the
        // value is taken over during the call and not the address.
        a->SetElement(line, 4, reinterpret_cast<QzArrayCell>(&p), 4);
    }
    int answer = 0;
    // Floats take a short form here: 2.5 stays 2.5, where the cell's text is 2.5000, and 1000000
    // becomes 1e+06. The null text of the second line and the empty text of the fourth both give
    // an empty field, and so does the object column although its cells hold an id.
    EXPECT_EQ(Write(a, 0, 5, &answer),
              "-4\t2.5\tred\t\t9\r\n"
              "0\t1e+06\t\t\t-2\r\n"
              "17\t0.0001\ta b\t\t0\r\n"
              "1\t1e-05\t\t\t3\r\n");
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Write(a, 1, 2), "2.5\tred\r\n1e+06\t\r\n0.0001\ta b\r\n1e-05\t\r\n");
    EXPECT_EQ(Write(a, 0, 0), "\r\n\r\n\r\n\r\n") << "no column: one empty line per line";
    // Columns the array does not have are never read: the range is cut to them.
    EXPECT_EQ(Write(a, 3, 40), "\t9\r\n\t-2\r\n\t0\r\n\t3\r\n");
    // The range covers columns -2, -1 and 0, of which only 0 exists. It is cut and not shifted, so
    // one column comes out and not three.
    EXPECT_EQ(Write(a, -2, 3), "-4\r\n0\r\n17\r\n1\r\n");
    EXPECT_EQ(Write(a, 9, 2), "\r\n\r\n\r\n\r\n");

    EXPECT_EQ(a->WriteElements("/nonexistent-folder/x.txt", 0, 1), 0);
    // A file that takes nothing written is not reported written.
    if (std::filesystem::exists("/dev/full")) {
        // This device opens normally and fails when data reaches it. A few bytes can wait in a
        // buffer until the file is flushed or closed, so the 0 requires that those results count
        // too, not just the opening.
        EXPECT_EQ(a->WriteElements("/dev/full", 0, 5), 0);
    }
    EXPECT_EQ(a->WriteElements(nullptr, 0, 1), 0);
    QzDestroyObject(a);
    QzDestroyObject(thing);
}

TEST(DataArrayFiles, ReadingFieldsIntoColumns) {
    struct Case {
        const char* what;
        const char* content;
        // The column that receives the first field. With 1, the fields 1, 2, 3 give the cells 0,
        // 1, 2 and the third field falls off the end.
        int first;
        const char* expected;  // the cells of the three int columns, line by line (new cells hold 0)
    };
    const Case kCases[] = {
        {"an empty field reads as 0", "1\t\t3\r\n", 0, "1,0,3;"},
        {"a final tab leaves the last cell alone", "1\t2\t\r\n", 0, "1,2,0;"},
        {"lines without CR", "4\t5\t6\n7\n", 0, "4,5,6;7,0,0;"},
        {"no final line end", "4\t5\t6", 0, "4,5,6;"},
        {"fields past the last column are ignored", "1\t2\t3\t4\t5\r\n", 0, "1,2,3;"},
        {"a first column", "1\t2\t3\r\n", 1, "0,1,2;"},
        {"an empty line ends the reading", "1\r\n\r\n2\r\n", 0, "1,0,0;"},
        {"text is converted like atoi", "12abc\t-3\t 8\r\n", 0, "12,-3,8;"},
    };
    for (const Case& c : kCases) {
        // The array starts without lines and is loaded with append, so each line found afterwards
        // came from the file.
        QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_INT, QZ_ARRAY_INT});
        EXPECT_EQ(Load(a, c.content, 1, c.first), 1) << c.what;
        std::string got;
        // Joins the cells with commas and closes each line with a semicolon, so the one comparison
        // also checks how many lines were read.
        for (int line = 0; line < a->GetLineCount(); ++line) {
            for (int column = 0; column < 3; ++column) {
                got += std::to_string(IntAt(a, line, column));
                got += column < 2 ? "," : ";";
            }
        }
        EXPECT_EQ(got, c.expected) << c.what;
        QzDestroyObject(a);
    }

    // Overwriting keeps the cells that no field reaches.
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_INT, QZ_ARRAY_INT});
    // The 9s mark untouched cells: a 9 found later was not written, while a 0 was written by an
    // empty field.
    for (int i = 0; i < 2; ++i) {
        a->AddLine();
        for (int c = 0; c < 3; ++c) a->SetElement(i, c, QzIntCell(9), 0);
    }
    // The first line sets 1 and 2 and leaves the third cell. The second line's empty first field
    // turns a 9 into 0 before 5 goes into the next cell. The third line has nowhere to go, since
    // append is 0.
    EXPECT_EQ(Load(a, "1\t2\t\r\n\t5\r\n7\t7\t7\r\n", 0, 0), 1);
    ASSERT_EQ(a->GetLineCount(), 2) << "without append the reading stops at the last line";
    EXPECT_EQ(IntAt(a, 0, 0), 1);
    EXPECT_EQ(IntAt(a, 0, 1), 2);
    EXPECT_EQ(IntAt(a, 0, 2), 9) << "after a final tab";
    EXPECT_EQ(IntAt(a, 1, 0), 0) << "an empty first field";
    EXPECT_EQ(IntAt(a, 1, 1), 5);
    EXPECT_EQ(IntAt(a, 1, 2), 9) << "no field";
    // A file that cannot be opened answers 0 and leaves the lines as they were.
    EXPECT_EQ(a->LoadElements("/nonexistent-folder/in.txt", 1, 0), 0);
    EXPECT_EQ(a->GetLineCount(), 2);
    QzDestroyObject(a);
}

TEST(DataArrayFiles, ReadingByTypeAndLongLines) {
    QzDataArray* a = MakeArray({QZ_ARRAY_STRING, QZ_ARRAY_FLOAT, QZ_ARRAY_OBJECT, QZ_ARRAY_PARAMETER});
    a->AddLine();
    a->SetElement(0, 0, QzTextCell("old"), 0);
    // A marker that the third field, 99, must not replace. That field is still consumed, which is
    // why 42 ends up in the parameter column and not 99.
    a->SetElement(0, 2, static_cast<QzArrayCell>(12345u), 0);
    EXPECT_EQ(Load(a, "new text\t-0.75\t99\t42\n", 0, 0), 1);
    EXPECT_EQ(TextAt(a, 0, 0), "new text");
    EXPECT_EQ(TextAt(a, 0, 1), "-0.7500");
    EXPECT_EQ(a->GetLine(0)[2], 12345u) << "object columns skip their field";
    EXPECT_EQ(TextAt(a, 0, 3), "42");
    QzDestroyObject(a);

    // A line of 511 characters is whole; a longer one gives its first 511
    // characters and ends the reading.
    QzDataArray* s = MakeArray({QZ_ARRAY_STRING});
    std::string exact(511, 'e'), longer(600, 'l');
    // Three lines result: the 511-character one whole, "next", and the 600-character one short of
    // its last 89 characters. "after" follows the cut and is not read.
    EXPECT_EQ(Load(s, exact + "\r\nnext\r\n" + longer + "\r\nafter\r\n", 1, 0), 1);
    ASSERT_EQ(s->GetLineCount(), 3);
    EXPECT_EQ(TextAt(s, 0, 0), exact);
    EXPECT_EQ(TextAt(s, 1, 0), "next");
    EXPECT_EQ(TextAt(s, 2, 0), std::string(511, 'l'));
    QzDestroyObject(s);
}

// A zero byte ends a line's text but not the line: a long line holding one
// is still cut and ends the reading.
TEST(DataArrayFiles, ZeroBytesEndTheTextNotTheLine) {
    QzDataArray* s = MakeArray({QZ_ARRAY_STRING});
    // The zero byte is added as a string of its own, because inside a literal it would end the
    // conversion to std::string. The line is 2 + 1 + 600 = 603 bytes long though its text is just
    // "ab", so the limit must be judged by the bytes read and not by the text's length.
    std::string longer = "ab" + std::string(1, '\0') + std::string(600, 'l');
    EXPECT_EQ(Load(s, "x" + std::string(1, '\0') + "y\r\n" + longer + "\r\nafter\r\n", 1, 0), 1);
    ASSERT_EQ(s->GetLineCount(), 2);
    EXPECT_EQ(TextAt(s, 0, 0), "x");
    EXPECT_EQ(TextAt(s, 1, 0), "ab");
    QzDestroyObject(s);
}

// Whatever bytes a file holds, reading it into columns of every type, from
// any first column, neither faults nor reaches outside the array; what it
// read is written out again.
TEST(DataArrayFiles, HostileTextFilesReadWithoutFaults) {
    // The fixed seed makes each trial's content repeatable, so the trial number in a failure
    // message is enough to find it again.
    std::mt19937 rng(11);
    // An array of characters and not a string literal, so sizeof is exactly 16 with no extra
    // terminator and the zero byte can be drawn like the others. Tab and newline stand twice to
    // make fields and lines more frequent.
    const char alphabet[] = {'\t', '\t', '\r', '\n', '\n', '\0', '1', '-', '.', 'e', '9', 'x', ' ', '\xFF', '%', 's'};
    QzObject* thing = CreateQzObject("thing");
    for (int trial = 0; trial < 60; ++trial) {
        std::string content;
        const std::size_t size = rng() % 2000;
        for (std::size_t i = 0; i < size; ++i) {
            // Now and then a run long enough to overflow a line.
            if (rng() % 200 == 0) content += std::string(300 + rng() % 400, 'z');
            content += alphabet[rng() % sizeof alphabet];
        }
        QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING, QZ_ARRAY_OBJECT, QZ_ARRAY_PARAMETER},
                                   trial % 2 ? "String" : "Float");
        for (int i = 0; i < 3; ++i) {
            a->AddLine();
            a->SetElement(i, 3, static_cast<QzArrayCell>(thing->GetID()), 0);
        }
        // Gives -3 to 5: starts before the first column, on each of the five, and just past the
        // last. The cast comes before the subtraction, so the result can be negative.
        const int first = static_cast<int>(rng() % 9) - 3;
        // Trials 0, 3, 6 and so on only overwrite the three lines present; the others may append.
        EXPECT_EQ(Load(a, content, trial % 3 != 0, first), 1) << trial;
        ASSERT_GE(a->GetLineCount(), 3) << trial;
        for (int line = 0; line < a->GetLineCount(); ++line)
            EXPECT_EQ(a->GetLine(line)[3], line < 3 ? thing->GetID() : 0u) << "object cells are never read";
        // The text is not looked at; writing out whatever was read just has to finish without a
        // fault.
        Write(a, 0, a->GetColumnCount());
        QzDestroyObject(a);
    }
    QzDestroyObject(thing);
}

TEST(DataArrayFiles, TextFilesRoundTrip) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING});
    for (int i = 0; i < 5; ++i) {
        a->AddLine();
        // Runs through -20, -9, 2, 13 and 24, so both signs are covered.
        a->SetElement(i, 0, QzIntCell(i * 11 - 20), 0);
        // Halves are exact in binary and short in decimal, so the written text loses nothing.
        a->SetElement(i, 1, QzFloatCell(static_cast<float>(i) * 0.5f), 0);
        a->SetElement(i, 2, QzTextCell(("name " + std::to_string(i)).c_str()), 0);
    }
    std::string text = Write(a, 0, 3);
    QzDataArray* b = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING});
    EXPECT_EQ(Load(b, text, 1, 0), 1);
    ASSERT_EQ(b->GetLineCount(), 5);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(TextAt(b, i, c), TextAt(a, i, c));
    QzDestroyObject(a);
    QzDestroyObject(b);
}

// ---------------------------------------------------------------- chunks

namespace {

// Builds three lines with a null text on the middle one and a key column other than the default 0,
// so that a key column lost or kept can be told apart. The object cells store the target's id and
// do not own it; the caller destroys both.
QzDataArray* Sample(QzObject* target) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT, QZ_ARRAY_FLOAT, QZ_ARRAY_STRING, QZ_ARRAY_OBJECT, QZ_ARRAY_PARAMETER});
    for (int i = 0; i < 3; ++i) {
        a->AddLine();
        a->SetElement(i, 0, QzIntCell(-i), 0);
        a->SetElement(i, 1, QzFloatCell(0.25f * static_cast<float>(i)), 0);
        // The temporary string lives only until the end of this statement, which is enough because
        // the array copies the text.
        a->SetElement(i, 2, QzTextCell(i == 1 ? nullptr : ("t" + std::to_string(i)).c_str()), 0);
        a->SetElement(i, 3, static_cast<QzArrayCell>(target->GetID()), 0);
        int p = 100 + i;
        a->SetElement(i, 4, reinterpret_cast<QzArrayCell>(&p), 4);
    }
    a->SetKeyColumn(2);
    return a;
}

// Says nothing of the key column, since state chunks and file chunks differ there and the callers
// check it themselves. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSample(QzDataArray* a, QzObject* target) {
    ASSERT_EQ(a->GetColumnCount(), 5);
    ASSERT_EQ(a->GetLineCount(), 3);
    EXPECT_STREQ(a->GetColumnName(2), "c2");
    EXPECT_EQ(a->GetColumnType(4), QZ_ARRAY_PARAMETER);
    EXPECT_EQ(a->GetColumnParameterGuid(4), Guid("Integer"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(IntAt(a, i, 0), -i);
        // Multiples of 0.25 are exact, so comparing floats for equality is sound here.
        EXPECT_EQ(QzCellFloat(a->GetLine(i)[1]), 0.25f * static_cast<float>(i));
        EXPECT_EQ(TextAt(a, i, 2), i == 1 ? "<none>" : "t" + std::to_string(i));
        EXPECT_EQ(a->GetLine(i)[3], static_cast<QzArrayCell>(target->GetID()));
        auto* p = reinterpret_cast<QzParameterOut*>(a->GetLine(i)[4]);
        ASSERT_NE(p, nullptr);
        // The parameter must belong to the array that was read, not to the one that was saved.
        EXPECT_EQ(p->GetOwner(), a);
        EXPECT_EQ(TextAt(a, i, 4), std::to_string(100 + i));
    }
}

}  // namespace

TEST(DataArrayFiles, StateChunksRoundTrip) {
    QzObject* target = CreateQzObject("target");
    QzDataArray* a = Sample(target);
    QzStateChunk* chunk = a->SaveState(0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), QZCID_DATAARRAY);

    // The column section: count, then name, type and (for parameters) type GUID.
    chunk->StartRead();
    // Three sections are read by their identifiers: 4096 for the columns, 8192 for the lines and
    // 0x4000 for the order note.
    ASSERT_TRUE(chunk->SeekIdentifier(4096));
    EXPECT_EQ(chunk->ReadDword(), 5u);
    char* name = nullptr;
    chunk->ReadString(&name);
    EXPECT_STREQ(name, "c0");
    // The string from ReadString belongs to the caller.
    delete[] name;
    EXPECT_EQ(chunk->ReadDword(), 1u);
    ASSERT_TRUE(chunk->SeekIdentifier(8192));
    EXPECT_EQ(chunk->ReadDword(), 3u);
    EXPECT_EQ(chunk->ReadDword(), 0u);
    ASSERT_TRUE(chunk->SeekIdentifier(0x4000));
    EXPECT_EQ(chunk->SeekIdentifierAndReturnSize(0x4000), 2 * 4) << "a state chunk keeps no key column";

    QzDataArray* b = CreateQzDataArray("b");
    // Gives b a column and a line of another shape. ExpectSample finds five columns and three
    // lines only if reading the column section discards both.
    b->AddColumn(QZ_ARRAY_STRING, "replaced", QzGUID());
    b->AddLine();
    ASSERT_EQ(b->ReadState(chunk), QZ_OK);
    ExpectSample(b, target);
    // The sample's key column is 2, so 0 shows that reading the state chunk did not carry it over.
    EXPECT_EQ(b->GetKeyColumn(), 0);
    // Each parameter cell is a new parameter, not the saved one.
    EXPECT_NE(b->GetLine(0)[4], a->GetLine(0)[4]);
    EXPECT_EQ(b->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(chunk);

    // A file chunk names parameters by id and adds the key column.
    chunk = a->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    chunk->StartRead();
    EXPECT_EQ(chunk->SeekIdentifierAndReturnSize(0x4000), 3 * 4);
    // The three words are direction, column and key column: no order, column 0, key 2.
    EXPECT_EQ(chunk->ReadInt(), 0);
    EXPECT_EQ(chunk->ReadInt(), 0);
    EXPECT_EQ(chunk->ReadInt(), 2);
    ASSERT_TRUE(chunk->SeekIdentifier(8192));
    EXPECT_EQ(chunk->ReadDword(), 3u);
    EXPECT_EQ(chunk->ReadDword(), 0u);    // int
    EXPECT_EQ(chunk->ReadFloat(), 0.0f);  // float
    char* text = nullptr;
    chunk->ReadString(&text);  // string
    EXPECT_STREQ(text, "t0");
    delete[] text;
    EXPECT_EQ(chunk->ReadObjectID(), target->GetID());  // object
    // The file form stores the id of the array's own parameter here, so the parameter must be
    // saved as an object beside the array.
    EXPECT_EQ(chunk->ReadObjectID(), reinterpret_cast<QzParameterOut*>(a->GetLine(0)[4])->GetID());
    DeleteQzStateChunk(chunk);
    for (QzObject* o : {static_cast<QzObject*>(a), static_cast<QzObject*>(b), target}) QzDestroyObject(o);
}

TEST(DataArrayFiles, ChunkLinesAreAppendedToLinesPresent) {
    QzDataArray* a = MakeArray({QZ_ARRAY_INT});
    AddInts(a, {1, 2});
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_DATAARRAY);
    chunk->StartWrite();
    chunk->WriteIdentifier(8192);
    chunk->WriteDword(2);
    chunk->WriteDword(30);
    chunk->WriteDword(40);
    chunk->WriteIdentifier(0x4000);
    // Direction -1, column 0 and key column 5. ReadState takes the first two words and leaves the
    // third alone.
    chunk->WriteInt(-1);
    chunk->WriteInt(0);
    chunk->WriteInt(5);
    chunk->CloseChunk();
    ASSERT_EQ(a->ReadState(chunk), QZ_OK);
    ASSERT_EQ(a->GetLineCount(), 4);
    EXPECT_EQ(IntAt(a, 2), 30);
    EXPECT_EQ(IntAt(a, 3), 40);
    EXPECT_EQ(a->GetOrderDirection(), -1);
    EXPECT_EQ(a->GetKeyColumn(), 0) << "a state chunk does not set the key column";
    // Reading the same chunk again adds its two lines once more, from 4 to 6. The key column 5 is
    // taken although the array has a single column.
    ASSERT_EQ(a->Load(chunk), QZ_OK);
    EXPECT_EQ(a->GetLineCount(), 6);
    EXPECT_EQ(a->GetKeyColumn(), 5) << "a file chunk does";
    DeleteQzStateChunk(chunk);
    QzDestroyObject(a);
}

// Feeds in counts that far exceed the data behind them, and types or cells that cannot be used.
// ReadState must still answer QZ_OK and leave an array that can be worked with.
TEST(DataArrayFiles, DamagedChunksReadWithoutFaults) {
    struct Case {
        const char* what;
        void (*write)(QzStateChunk*);
        int lines = -1;  // the lines read, where the chunk fixes them
    };
    const Case kCases[] = {
        {"huge column count",
         [](QzStateChunk* c) {
             c->WriteIdentifier(4096);
             // Claims over two thousand million columns while the data for one follows, so the
             // reader cannot allocate or loop by the count.
             c->WriteDword(0x7FFFFFFF);
             c->WriteString("x");
             c->WriteDword(1);
         }},
        {"huge line count",
         [](QzStateChunk* c) {
             c->WriteIdentifier(4096);
             c->WriteDword(1);
             c->WriteString("x");
             c->WriteDword(3);
             c->WriteIdentifier(8192);
             c->WriteDword(0xFFFFFFFF);
             c->WriteDword(1);
         }},
        {"huge line count of integers",
         [](QzStateChunk* c) {
             c->WriteIdentifier(4096);
             c->WriteDword(1);
             c->WriteString("n");
             c->WriteDword(1);
             c->WriteIdentifier(8192);
             // Two words follow the count, so exactly two lines must result whatever the count
             // says.
             c->WriteDword(0xFFFFFFFF);
             c->WriteDword(7);
             c->WriteDword(8);
         },
         2},
        {"huge line count of parameters",
         [](QzStateChunk* c) {
             c->WriteIdentifier(4096);
             c->WriteDword(1);
             c->WriteString("p");
             c->WriteDword(5);
             c->WriteGuid(QzGetParameterManager()->ParameterNameToGuid("Integer"));
             c->WriteIdentifier(8192);
             c->WriteDword(0xFFFFFFFF);
             // The null sub-chunk still counts as one cell, which makes one line.
             c->WriteSubChunk(nullptr);
         },
         1},
        {"lines without columns",
         [](QzStateChunk* c) {
             c->WriteIdentifier(4096);
             c->WriteDword(0);
             c->WriteIdentifier(8192);
             // Lines without columns use no data, so the chunk's end cannot stop the reading. The
             // limit of 0x10000 lines checked below is what holds this case.
             c->WriteDword(0xFFFFFFF0);
         }},
        {"unknown column type and a null parameter",
         [](QzStateChunk* c) {
             c->WriteIdentifier(4096);
             c->WriteDword(2);
             c->WriteString("odd");
             c->WriteDword(77);
             c->WriteString("p");
             c->WriteDword(5);
             c->WriteGuid(QzGetParameterManager()->ParameterNameToGuid("Integer"));
             c->WriteIdentifier(8192);
             c->WriteDword(1);
             // The only cell written is the one for "p". The column of type 77 has no data in the
             // chunk, so the reader must consume nothing for it or "p" would be misread.
             c->WriteSubChunk(nullptr);
         }},
    };
    for (const Case& k : kCases) {
        QzStateChunk* chunk = CreateQzStateChunk(QZCID_DATAARRAY);
        chunk->StartWrite();
        k.write(chunk);
        chunk->CloseChunk();
        QzDataArray* a = CreateQzDataArray("damaged");
        EXPECT_EQ(a->ReadState(chunk), QZ_OK) << k.what;
        EXPECT_LE(a->GetLineCount(), 0x10000) << k.what;
        // No more lines than the chunk holds words for.
        if (k.lines >= 0) {
            EXPECT_EQ(a->GetLineCount(), k.lines) << k.what;
        }
        // Whatever was read can be searched, sorted and written.
        for (int c = 0; c < a->GetColumnCount(); ++c) {
            a->Sort(c, 1);
            int index;
            a->GetHighest(c, index);
            char buffer[64];
            if (a->GetLineCount()) a->GetElementStringValue(0, c, buffer);
        }
        DeleteQzStateChunk(chunk);
        QzDestroyObject(a);
    }
    // A file naming another kind of object in a parameter cell leaves the
    // cell empty instead of taking the object for a parameter.
    {
        QzObject* plain = CreateQzObject("not a parameter");
        QzStateChunk* chunk = CreateQzStateChunk(QZCID_DATAARRAY);
        chunk->StartWrite();
        chunk->WriteIdentifier(4096);
        chunk->WriteDword(1);
        chunk->WriteString("p");
        chunk->WriteDword(5);
        chunk->WriteGuid(QzGetParameterManager()->ParameterNameToGuid("Integer"));
        chunk->WriteIdentifier(8192);
        chunk->WriteDword(1);
        // A valid id of a live object, so the lookup succeeds and only a check of the object's
        // class can keep it out of the cell.
        chunk->WriteObjectID(plain->GetID());
        chunk->CloseChunk();
        QzDataArray* a = CreateQzDataArray("file");
        EXPECT_EQ(a->Load(chunk), QZ_OK);
        ASSERT_EQ(a->GetLineCount(), 1);
        EXPECT_EQ(a->GetLine(0)[0], 0u);
        EXPECT_EQ(TextAt(a, 0, 0), "Error : Parameter Deleted");
        QzDestroyObject(a);
        // The array must not have taken the object for a parameter of its own and destroyed it
        // with the rest.
        EXPECT_EQ(QzGetObject(plain->GetID()), plain);
        QzDestroyObject(plain);
        DeleteQzStateChunk(chunk);
    }
    // The null parameter cell reads as a deleted parameter.
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_DATAARRAY);
    chunk->StartWrite();
    // Index 5 is the last row, the one with the unknown type and the null parameter. A row added
    // before it would shift the index.
    kCases[5].write(chunk);
    chunk->CloseChunk();
    QzDataArray* a = CreateQzDataArray("null");
    a->ReadState(chunk);
    ASSERT_EQ(a->GetLineCount(), 1);
    EXPECT_EQ(TextAt(a, 0, 1), "Error : Parameter Deleted");
    EXPECT_EQ(TextAt(a, 0, 0), "<none>") << "a column of unknown type has no text";
    // The cell would equal 0 as a plain word, but a column of unknown type matches nothing.
    EXPECT_EQ(a->GetCount(0, QZ_COMPARE_EQUAL, 0, 0), 0);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(a);
}

// Saves the sample with one shortcut added, destroys the originals, loads the file and checks that
// ids, parameters and ownership were rebuilt around new objects.
TEST(DataArrayFiles, CompositionFilesKeepParametersAndReferences) {
    zelktest::TempDir dir;
    const std::string path = (dir / "arrays.qcp").string();
    QzObject* target = CreateQzObject("target");
    QzDataArray* a = Sample(target);
    a->SetName("saved array");
    QzParameterOut* shortcut = CreateQzParameterOut("outside", "Integer");
    int seven = 7;
    shortcut->SetValue(&seven, 4);
    a->AddLine();
    ASSERT_EQ(a->PasteShortcut(3, 4, shortcut), 1);
    a->SetElement(3, 2, QzTextCell("t3"), 0);

    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    // Only the array and the target are handed to the file. The shortcut's parameter has to get in
    // through the array that refers to it.
    file->SaveObject(a, 0xFFFFFFFF);
    file->SaveObject(target, 0xFFFFFFFF);
    ASSERT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);
    const QZ_ID oldTarget = target->GetID();
    // With the originals gone, the lookups by name after the load can find only the loaded
    // objects. The array goes before the shortcut, so no cell still refers to that parameter when
    // it is destroyed.
    QzDestroyObject(a);
    QzDestroyObject(shortcut);
    QzDestroyObject(target);

    QzObjectArray* loaded = CreateQzObjectArray();
    QzFile* reader = CreateQzFile();
    ASSERT_EQ(reader->Load(path.c_str(), loaded, 0), QZ_OK);
    DeleteQzFile(reader);
    auto* b = static_cast<QzDataArray*>(QzGetObjectByNameAndClass("saved array", QZCID_DATAARRAY));
    QzObject* newTarget = QzGetObjectByNameAndClass("target", QZCID_OBJECT);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(newTarget, nullptr);
    // A new id is what gives the later cell check its force: a cell copied unchanged from the file
    // would still hold the old one.
    EXPECT_NE(newTarget->GetID(), oldTarget);
    ASSERT_EQ(b->GetLineCount(), 4);
    EXPECT_EQ(b->GetKeyColumn(), 2) << "a file chunk keeps the key column";
    EXPECT_EQ(b->GetLine(0)[3], static_cast<QzArrayCell>(newTarget->GetID())) << "object ids are translated";
    EXPECT_EQ(TextAt(b, 1, 4), "101");
    auto* p = reinterpret_cast<QzParameterOut*>(b->GetLine(3)[4]);
    ASSERT_NE(p, nullptr) << "the shortcut's parameter was saved with the array";
    EXPECT_STREQ(p->GetName(), "outside");
    // The brackets show that the cell is still a shortcut after loading, and not a parameter the
    // array owns.
    EXPECT_EQ(TextAt(b, 3, 4), "(7)");
    // The loaded array destroys the parameters it owns, not the shortcut.
    const QZ_ID own = reinterpret_cast<QzParameterOut*>(b->GetLine(1)[4])->GetID();
    const QZ_ID outside = p->GetID();
    QzDestroyObject(b);
    EXPECT_EQ(QzGetObject(own), nullptr);
    EXPECT_EQ(QzGetObject(outside), p);
    // The shortcut's parameter outlived the array, so the test must destroy it itself.
    QzDestroyObject(p);
    QzDestroyObject(newTarget);
    DeleteQzObjectArray(loaded);
}
