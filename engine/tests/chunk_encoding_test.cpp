// Encoding of values in state chunks, identifiers, sub-chunks, merging and
// the bounds of every reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChunkTestSupport.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"

using chunktest::ConsoleCapture;
using chunktest::Text4;
using chunktest::W;
using chunktest::Words;

namespace {

// One row of the string table: the text handed to WriteString and the complete word content the
// closed chunk must then hold. A null text is a different case from an empty one.
struct StringCase {
    const char* text;
    W words;
};

// A string is stored as a byte count that includes the terminator, then the bytes padded with
// zeros to whole words. "abc" gives count 4 and one word; "abcd" gives count 5 and two words, the
// second holding only the terminator. Null is a lone count of 0, which keeps it distinct from ""
// with its count of 1.
TEST(ChunkEncoding, StringsAreCountedPaddedAndReadBack) {
    const StringCase cases[] = {
        {"abc", {4, Text4("abc\0")}},
        {"", {1, 0}},
        {nullptr, {0}},
        {"abcd", {5, Text4("abcd"), 0}},
    };
    for (const StringCase& c : cases) {
        QzStateChunk chunk;
        chunk.StartWrite();
        chunk.WriteString(c.text);
        chunk.CloseChunk();
        EXPECT_EQ(Words(chunk), c.words) << (c.text ? c.text : "(null)");
        chunk.StartRead();
        // Starts as a non-null junk pointer so that the null row proves ReadString stores null
        // itself instead of leaving the argument untouched.
        char* back = reinterpret_cast<char*>(1);
        std::int32_t n = chunk.ReadString(&back);
        if (!c.text) {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(back, nullptr);
        } else {
            EXPECT_EQ(n, static_cast<std::int32_t>(std::strlen(c.text) + 1));
            ASSERT_NE(back, nullptr);
            EXPECT_STREQ(back, c.text);
            // The reader hands over a new[] copy, so the caller must release it with delete[].
            delete[] back;
        }
        // Padding has to be consumed along with the text; otherwise the next reader would start
        // inside the string's last word.
        EXPECT_EQ(chunk.GetCursor()->position, chunk.GetDataSize());
    }
}

TEST(ChunkEncoding, ScalarsTakeOneWordEach) {
    QzStateChunk chunk;
    chunk.StartWrite();
    // A negative byte is sign-extended over the whole word, so -2 is stored as 0xFFFFFFFE, yet
    // ReadByte below returns only the low eight bits, 0xFE.
    chunk.WriteByte(-2);
    chunk.WriteWord(0xBEEF);
    chunk.WriteDword(0xDEADBEEF);
    chunk.WriteInt(-7);
    chunk.WriteFloat(1.5f);
    chunk.WriteGuid(QzGUID(0x11, 0x22));
    chunk.WriteObjectID(0);
    chunk.WriteBuffer(5, "hello");
    chunk.WriteBuffer(0, "x");
    // An array carries two leading words, the total byte size and then the element count: 3
    // elements of 2 bytes give 6, 3 and two padded payload words. The empty array after it still
    // writes both leading words, while an empty buffer writes just one.
    chunk.WriteArray(3, 2, "abcdef");
    chunk.WriteArray(0, 4, "abcd");
    chunk.CloseChunk();
    std::uint32_t oneAndHalf;
    float f = 1.5f;
    std::memcpy(&oneAndHalf, &f, 4);
    W expected = {0xFFFFFFFEu,
                  0xBEEF,
                  0xDEADBEEFu,
                  static_cast<std::uint32_t>(-7),
                  oneAndHalf,
                  0x11,
                  0x22,
                  0,
                  5,
                  Text4("hell"),
                  'o',
                  0,
                  6,
                  3,
                  Text4("abcd"),
                  Text4("ef\0\0"),
                  0,
                  0};
    EXPECT_EQ(Words(chunk), expected);
    EXPECT_EQ(chunk.GetIdList(), nullptr) << "id 0 records no position";

    chunk.StartRead();
    EXPECT_EQ(chunk.ReadByte(), 0xFE);
    EXPECT_EQ(chunk.ReadWord(), 0xBEEF);
    EXPECT_EQ(chunk.ReadDword(), 0xDEADBEEFu);
    EXPECT_EQ(chunk.ReadInt(), -7);
    EXPECT_EQ(chunk.ReadFloat(), 1.5f);
    EXPECT_EQ(chunk.ReadGuid(), QzGUID(0x11, 0x22));
    EXPECT_EQ(chunk.ReadObjectID(), 0u);
    void* data = nullptr;
    ASSERT_EQ(chunk.ReadBuffer(&data), 5);
    EXPECT_EQ(std::memcmp(data, "hello", 5), 0);
    delete[] static_cast<std::uint8_t*>(data);
    // The pointer still holds the address released above, so the null check that follows shows
    // that an empty buffer overwrites it.
    EXPECT_EQ(chunk.ReadBuffer(&data), 0);
    EXPECT_EQ(data, nullptr);
    // The result is the element count, 3, not the 6 bytes that were stored and copied out.
    ASSERT_EQ(chunk.ReadArray(&data), 3);
    EXPECT_EQ(std::memcmp(data, "abcdef", 6), 0);
    delete[] static_cast<std::uint8_t*>(data);
    EXPECT_EQ(chunk.ReadArray(&data), 0);
    EXPECT_EQ(data, nullptr);
}

// The chunk holds a single word, which is consumed first, so each reader in the table starts
// exactly at the end. Byte, word and GUID readers must fail silently, ReadDword has a message of
// its own, and the other readers share "Chunk Read Error".
TEST(ChunkEncoding, ReadersPastTheEndAnswerNeutralValuesWithTheirMessages) {
    ConsoleCapture console;
    // Without a working capture the message checks below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(console.Ok());
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteDword(7);
    chunk.CloseChunk();
    chunk.StartRead();
    EXPECT_EQ(chunk.ReadDword(), 7u);
    struct Case {
        const char* what;
        std::function<bool()> neutral;
        const char* message;  // null: none
    };
    const Case cases[] = {
        {"byte", [&] { return chunk.ReadByte() == 0; }, nullptr},
        {"word", [&] { return chunk.ReadWord() == 0; }, nullptr},
        {"guid", [&] { return chunk.ReadGuid() == QzGUID(0, 0); }, nullptr},
        {"dword", [&] { return chunk.ReadDword() == 0; }, "Error Reading File"},
        {"float", [&] { return chunk.ReadFloat() == 0.0f; }, "Chunk Read Error"},
        {"object id", [&] { return chunk.ReadObjectID() == 0; }, "Chunk Read Error"},
        {"object", [&] { return chunk.ReadObject() == nullptr; }, "Chunk Read Error"},
        {"string",
         [&] {
             char* t = nullptr;
             return chunk.ReadString(&t) == 0 && t == nullptr;
         },
         "Chunk Read Error"},
        {"buffer",
         [&] {
             void* d = nullptr;
             return chunk.ReadBuffer(&d) == 0 && d == nullptr;
         },
         "Chunk Read Error"},
        {"array",
         [&] {
             void* d = nullptr;
             return chunk.ReadArray(&d) == 0 && d == nullptr;
         },
         "Chunk Read Error"},
        {"sub-chunk", [&] { return chunk.ReadSubChunk() == nullptr; }, "Chunk Read Error"},
        {"object array", [&] { return chunk.ReadObjectArray() == nullptr; }, "Chunk Read Error"},
    };
    for (const Case& c : cases) {
        // Clearing per row ties the captured lines to the one reader under test.
        console.Clear();
        EXPECT_TRUE(c.neutral()) << c.what;
        if (c.message) {
            EXPECT_TRUE(console.Saw(c.message)) << c.what;
        } else {
            EXPECT_TRUE(console.Lines().empty()) << c.what;
        }
        // A failed read must not advance the cursor. This also keeps the rows independent, since
        // they share one chunk and run in sequence.
        EXPECT_EQ(chunk.GetCursor()->position, 1u) << c.what;
    }
}

TEST(ChunkEncoding, PayloadsThatRunPastTheDataAreRefused) {
    ConsoleCapture console;
    struct Case {
        const char* what;
        W words;
        std::function<bool(QzStateChunk&)> check;
        // Null means the console is not checked for this row; unlike in the previous test, it does
        // not demand silence.
        const char* message;
    };
    // Each row is a raw word image whose counts promise more than follows. The string claims 9
    // bytes, which need three words, but has one. The last row's block size of 9 matches the nine
    // words after it, yet inside it the 7 header words, 1 data word and a list count of 3 would
    // need 11, so checking the outer size alone is not enough.
    const Case cases[] = {
        {"string",
         {9, 0},
         [](QzStateChunk& c) {
             char* t = reinterpret_cast<char*>(1);
             return c.ReadString(&t) == 0 && !t;
         },
         "Error Reading File"},
        {"buffer",
         {100, 1},
         [](QzStateChunk& c) {
             void* d = nullptr;
             return c.ReadBuffer(&d) == 0 && !d;
         },
         "Chunk Read Error"},
        {"array",
         {400, 100, 1},
         [](QzStateChunk& c) {
             void* d = nullptr;
             return c.ReadArray(&d) == 0 && !d;
         },
         "Chunk Read Error"},
        {"fill larger than the destination",
         {8, 1, 2},
         [](QzStateChunk& c) {
             // The 8 bytes are really present in the chunk here; what is too small is the
             // destination, so the reader has to refuse by the size it is given.
             char out[4];
             return c.ReadAndFillBuffer(out, sizeof out) == 0;
         },
         "Chunk Read Error"},
        {"object array count",
         {50, 1, 2},
         [](QzStateChunk& c) { return c.ReadObjectArray() == nullptr; },
         "Error: Object Array Size"},
        {"manager int",
         {1, 2},
         [](QzStateChunk& c) {
             // The GUID takes both words and leaves none for the integer. Starting from a non-null
             // GUID shows that the failed read clears the output and does not leave half a result.
             QzGUID g(9, 9);
             return c.ReadManagerInt(&g) == 0 && g.IsNull();
         },
         "Chunk Read Error"},
        {"sub-chunk size", {40, 1, 2}, [](QzStateChunk& c) { return c.ReadSubChunk() == nullptr; }, nullptr},
        {"sub-chunk lists",
         {9, 48, 5 << 16, 1, 0, 3, 0, 0, 7, 1},
         [](QzStateChunk& c) { return c.ReadSubChunk() == nullptr; },
         nullptr},
    };
    for (const Case& c : cases) {
        QzStateChunk chunk;
        chunk.StartWrite();
        for (std::uint32_t w : c.words) chunk.WriteDword(w);
        chunk.CloseChunk();
        chunk.StartRead();
        console.Clear();
        EXPECT_TRUE(c.check(chunk)) << c.what;
        if (c.message) {
            EXPECT_TRUE(console.Saw(c.message)) << c.what;
        }
    }
}

TEST(ChunkEncoding, CloseChunkTrimsOnlyMoreThanTenSpareWords) {
    // Pairs of words written and words still allocated after closing. From a capacity of 100, 95
    // leaves 5 spare and 90 leaves exactly 10, so both keep the buffer; 89 leaves 11 and is
    // trimmed to fit. With nothing written there is no buffer at all.
    for (auto [written, kept] : {std::pair{95u, 100u}, std::pair{89u, 89u}, std::pair{90u, 100u}, std::pair{0u, 0u}}) {
        QzStateChunk chunk;
        chunk.StartWrite();
        for (std::uint32_t i = 0; i < written; ++i) chunk.WriteDword(i);
        if (written) {
            // Capacity is read before closing because CloseChunk drops the cursor.
            EXPECT_EQ(chunk.GetCursor()->capacity, 100u);
        }
        chunk.CloseChunk();
        EXPECT_EQ(chunk.GetDataSize(), written);
        EXPECT_EQ(chunk.GetAllocatedWords(), kept) << written;
        EXPECT_EQ(chunk.GetCursor(), nullptr);
        if (written == 0) {
            EXPECT_EQ(chunk.GetData(), nullptr);
        }
    }
}

TEST(ChunkEncoding, RoomGrowsByAHundredWordsOrByTheWrite) {
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteDword(1);
    EXPECT_EQ(chunk.GetCursor()->capacity, 100u);
    // 600 bytes are 150 words, plus one for the count, so the write needs 151. Only 99 are free,
    // and the buffer grows by the full 151 to 251, although another 100 would have been enough
    // room.
    std::vector<char> big(4 * 150, 'x');
    chunk.WriteBuffer(static_cast<std::int32_t>(big.size()), big.data());
    EXPECT_EQ(chunk.GetCursor()->capacity, 100u + 151u);
}

// Position lists tell later code which words are ids or manager values. A single value records its
// own position; a sequence records -1 followed by the position of its count word, however many
// values it holds.
TEST(ChunkEncoding, PositionListsDoubleAndRecordWhereValuesStand) {
    QzStateChunk chunk;
    chunk.StartWrite();
    std::int32_t capacities[6];
    for (int i = 0; i < 6; ++i) {
        chunk.WriteObjectID(10 + i);
        capacities[i] = chunk.GetIdList()->capacity;
    }
    // Each growth step is twice the old capacity plus one: 1, 3, 7.
    EXPECT_EQ(std::vector<std::int32_t>(capacities, capacities + 6), (std::vector<std::int32_t>{1, 3, 7, 7, 7, 7}));
    chunk.StartObjectIDSequence(2);
    chunk.WriteObjectIDSequence(20);
    chunk.WriteObjectIDSequence(21);
    // A single manager value is recorded at its GUID, word 9. The sequence after it writes its
    // count before the GUID, so its entry is -1 and then 12, the position of the count.
    chunk.WriteManagerInt(QzGUID(5, 6), 3);
    chunk.StartManagerSequence(QzGUID(5, 6), 2);
    chunk.WriteManagerSequence(1);
    chunk.WriteManagerSequence(0);
    chunk.CloseChunk();
    const auto* ids = chunk.GetIdList();
    ASSERT_EQ(ids->count, 8);
    // Eight entries no longer fit in 7, and growth alone would give 15; after closing, the
    // capacity equals the count.
    EXPECT_EQ(ids->capacity, 8);
    EXPECT_EQ(std::vector<std::int32_t>(ids->entries.begin(), ids->entries.begin() + 8),
              (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, -1, 6}));
    const auto* managers = chunk.GetManagerList();
    ASSERT_EQ(managers->count, 3);
    EXPECT_EQ(std::vector<std::int32_t>(managers->entries.begin(), managers->entries.begin() + 3),
              (std::vector<std::int32_t>{9, -1, 12}));
    EXPECT_EQ(Words(chunk), (W{10, 11, 12, 13, 14, 15, 2, 20, 21, 5, 6, 3, 2, 5, 6, 1, 0}));
}

// An identifier takes two words, its value and the position of the next identifier, with 0 in the
// last one. Here the identifiers stand at 0, 3 and 7, so the links read 3, 7 and 0. Writing an
// identifier therefore also patches the link of the one before it.
TEST(ChunkEncoding, IdentifiersChainAndSeek) {
    QzStateChunk chunk;
    chunk.WriteIdentifier(0x10);  // starts writing by itself
    chunk.WriteDword(1);
    chunk.WriteIdentifier(0x20);
    chunk.WriteDword(2);
    chunk.WriteDword(3);
    chunk.WriteIdentifier(0x30);
    chunk.WriteDword(4);
    chunk.CloseChunk();
    EXPECT_EQ(chunk.GetChunkVersion(), 5);
    EXPECT_EQ(Words(chunk), (W{0x10, 3, 1, 0x20, 7, 2, 3, 0x30, 0, 4}));

    // Seeking works straight after CloseChunk, without StartRead, and leaves the cursor behind the
    // two identifier words, on the first payload word.
    EXPECT_EQ(chunk.SeekIdentifier(0x10), 1);
    EXPECT_EQ(chunk.GetCursor()->position, 2u);
    EXPECT_EQ(chunk.SeekIdentifier(0x99), 0);
    EXPECT_EQ(chunk.GetCursor()->position, 2u) << "an absent identifier leaves the position";
    EXPECT_EQ(chunk.SeekIdentifier(0x20), 1);
    EXPECT_EQ(chunk.ReadDword(), 2u);
    // The size is in bytes and excludes the two identifier words: (7 - 3 - 2) * 4 = 8. The last
    // identifier has no next position, so the data size, 10, takes its place in the following
    // check.
    EXPECT_EQ(chunk.SeekIdentifierAndReturnSize(0x20), 8);
    EXPECT_EQ(chunk.SeekIdentifierAndReturnSize(0x30), static_cast<int>((10 - 7 - 2) * 4));
    EXPECT_EQ(chunk.SeekIdentifierAndReturnSize(0x31), 0);

    chunk.StartRead();
    EXPECT_EQ(chunk.ReadIdentifier(), 0x10u);
    // Skipping follows the link of the identifier last read, so it must come after a
    // ReadIdentifier; the payload need not be read first.
    chunk.SkipIdentifier();
    EXPECT_EQ(chunk.ReadIdentifier(), 0x20u);
    chunk.SkipIdentifier();
    EXPECT_EQ(chunk.ReadIdentifier(), 0x30u);
    EXPECT_EQ(chunk.ReadDword(), 4u);
    EXPECT_EQ(chunk.ReadIdentifier(), 0u);
}

TEST(ChunkEncoding, IdentifierWalksStopOnLinksThatDoNotLeadForward) {
    // Built from raw words, since WriteIdentifier would set proper links. In the first two, a link
    // of 0 ends the chain before 0x20. In the third, 0x11 at position 2 links to itself, which
    // would loop forever if followed. The fourth leads far past the data, and the last points at
    // its own link word.
    const W chains[] = {
        {0x10, 0, 0x20, 0}, {0x10, 2, 0x11, 0, 0x20}, {0x10, 2, 0x11, 2, 0x20, 0}, {0x10, 900, 0x20, 0}, {0x10, 1}};
    for (const W& words : chains) {
        QzStateChunk chunk;
        chunk.StartWrite();
        for (std::uint32_t w : words) chunk.WriteDword(w);
        chunk.CloseChunk();
        EXPECT_EQ(chunk.SeekIdentifier(0x20), 0);
        EXPECT_EQ(chunk.SeekIdentifierAndReturnSize(0x20), 0);
    }
}

// The chain indexed once answers every identifier as a walk from the start
// does, and leaves the cursor where the walk leaves it: an identifier
// written twice (the first counts), absent ones, chains cut short by a link
// that does not lead forward or that leads past the data, a chunk of a
// thousand sections sought in no order, an empty chunk.
TEST(ChunkEncoding, IndexedIdentifiersSeekAsTheWalkFromTheStart) {
    // Builds a properly linked chain and returns its words. The payload is derived from the
    // identifier, so a read after a seek reveals which section was reached.
    auto written = [](const std::vector<std::uint32_t>& ids) {
        W words;
        QzStateChunk chunk;
        for (std::uint32_t id : ids) {
            chunk.WriteIdentifier(id);
            chunk.WriteDword(id * 3 + 1);
        }
        chunk.CloseChunk();
        return Words(chunk);
    };
    std::vector<std::uint32_t> many;
    // 7919 shares no factor with 1000, so this yields each id from 0x1000 to 0x13E7 exactly once,
    // in scrambled order.
    for (std::uint32_t i = 0; i < 1000; ++i) many.push_back(0x1000 + (i * 7919) % 1000);
    const W chains[] = {
        written({0x10, 0x20, 0x10, 0x30}),
        written(many),
        {0x10, 0, 0x20, 0},
        {0x10, 2, 0x11, 0, 0x20},
        {0x10, 2, 0x11, 2, 0x20, 0},
        {0x10, 900, 0x20, 0},
        {0x10, 1},
        {0x10, 4, 7, 7, 0x20, 0, 0x10, 0},
        {},
    };
    // Besides present and absent ids, this includes 0, 2 and 7, which occur in some chains as
    // links or payload and must not be mistaken for identifiers. 0x13E7 is the last id of the
    // large chain and 0x13E8 the first beyond it.
    std::vector<std::uint32_t> sought{0x10, 0x11, 0x20, 0x30, 0x99, 0, 2, 7, 0x1000, 0x1001, 0x13E7, 0x13E8};
    for (std::uint32_t i = 0; i < 1000; i += 37) sought.push_back(0x1000 + (i * 104729) % 1000);
    for (const W& words : chains) {
        SCOPED_TRACE(::testing::PrintToString(
            std::vector<std::uint32_t>(words.begin(), words.begin() + std::min<size_t>(words.size(), 8))));
        // Two chunks with equal content, because seeking moves the cursor and one side must not
        // disturb the other.
        QzStateChunk walked, indexed;
        for (QzStateChunk* c : {&walked, &indexed}) {
            c->StartWrite();
            for (std::uint32_t w : words) c->WriteDword(w);
            c->CloseChunk();
        }
        QzChunkIdentifiers index(&indexed);
        for (std::uint32_t id : sought) {
            SCOPED_TRACE(id);
            EXPECT_EQ(index.Seek(id), walked.SeekIdentifier(id));
            const QzStateChunk::Cursor* a = walked.GetCursor();
            const QzStateChunk::Cursor* b = indexed.GetCursor();
            // Both sides must agree on whether a cursor exists at all; without one there is no
            // position to compare or read from.
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (!a) continue;
            EXPECT_EQ(b->position, a->position);
            EXPECT_EQ(b->lastIdentifier, a->lastIdentifier);
            // Reading also moves both cursors on, so the next seek starts from wherever the last
            // one ended and must not depend on it.
            EXPECT_EQ(indexed.ReadDword(), walked.ReadDword());
        }
    }
}

// A sub-chunk is stored as a size word, seven header words, its data and then its position lists;
// a null one is a single 0. The inner chunk has 6 data words, one id entry and one manager entry,
// so it takes 1 + 7 + 6 + 2 = 16 words.
TEST(ChunkEncoding, SubChunksCarryTheirListsAndComeBackEqual) {
    QzStateChunk inner(48);
    inner.SetDataVersion(3);
    inner.SetFlags(0xABC);
    inner.WriteIdentifier(1);
    inner.WriteObjectID(77);
    inner.WriteManagerInt(QzGUID(1, 2), 5);
    inner.CloseChunk();

    QzStateChunk outer(1);
    outer.StartWrite();
    outer.WriteDword(0x55);
    outer.WriteSubChunk(&inner);
    outer.WriteSubChunk(nullptr);
    outer.StartSubChunkSequence(2);
    outer.WriteSubChunkSequence(&inner);
    outer.WriteSubChunkSequence(nullptr);
    outer.CloseChunk();
    // 1 + (8 + 6 + 1 + 0 + 1) + 1 + 1 + 16 + 1
    EXPECT_EQ(outer.GetDataSize(), 1u + 16u + 1u + 1u + 16u + 1u);
    W words = Words(outer);
    EXPECT_EQ(words[1], 15u) << "size word counts the words after it";
    // The second header word packs two versions, the chunk version 5 in the high half and the data
    // version 3 in the low half. The last three words are the list counts.
    EXPECT_EQ(W(words.begin() + 2, words.begin() + 9), (W{48, (5u << 16) | 3u, 6, 0xABC, 1, 0, 1}));
    ASSERT_NE(outer.GetChunkList(), nullptr);
    EXPECT_EQ(outer.GetChunkList()->count, 3);

    outer.StartRead();
    EXPECT_EQ(outer.ReadDword(), 0x55u);
    // The first pass reads the two single sub-chunks, the second the two of the sequence.
    // StartReadSequence consumes the count word between them, after which the same ReadSubChunk
    // applies.
    for (int pass = 0; pass < 2; ++pass) {
        QzStateChunk* back = outer.ReadSubChunk();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetChunkClassID(), 48);
        EXPECT_EQ(back->GetDataVersion(), 3);
        EXPECT_EQ(back->GetFlags(), 0xABCu);
        EXPECT_EQ(Words(*back), Words(inner));
        EXPECT_EQ(chunktest::Image(*back), chunktest::Image(inner));
        // The sub-chunk comes back closed, and the caller owns it.
        EXPECT_EQ(back->GetCursor(), nullptr);
        DeleteQzStateChunk(back);
        EXPECT_EQ(outer.ReadSubChunk(), nullptr);  // the null one
        if (pass == 0) {
            EXPECT_EQ(outer.StartReadSequence(), 2);
        }
    }
}

// A block whose size is its data size + 4 comes from the older layout: no
// versions word and no lists, even inside a chunk of the current layout.
TEST(ChunkEncoding, OlderLayoutSubChunkBlocksAreReadWithoutLists) {
    QzStateChunk outer(1);
    outer.StartWrite();
    // Size 6 is the data size 2 plus 4, which marks the older layout; the current one would need
    // at least 7 + 2. The words are class 77, data size 2, flags 0xF1, data 10 and 20, and a
    // trailing 0 that belongs to the block but not to the data. 0x99 lies outside and shows where
    // reading resumes.
    for (std::uint32_t w : W{6, 77, 2, 0xF1, 10, 20, 0, 0x99}) outer.WriteDword(w);
    outer.CloseChunk();
    outer.StartRead();
    QzStateChunk* back = outer.ReadSubChunk();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetChunkClassID(), 77);
    EXPECT_EQ(back->GetFlags(), 0xF1u);
    EXPECT_EQ(back->GetDataVersion(), 0);
    EXPECT_EQ(back->GetChunkVersion(), 0);
    EXPECT_EQ(Words(*back), (W{10, 20}));
    EXPECT_EQ(back->GetIdList(), nullptr);
    EXPECT_EQ(back->GetChunkList(), nullptr);
    EXPECT_EQ(outer.ReadDword(), 0x99u) << "the whole block is passed over";
    DeleteQzStateChunk(back);
}

TEST(ChunkEncoding, AddChunkRebasesTheChainAndTheLists) {
    QzStateChunk base(1);
    base.WriteIdentifier(0x100);
    base.WriteObjectID(9);
    base.WriteIdentifier(0x200);
    base.WriteDword(1);
    base.CloseChunk();

    QzStateChunk merged(5);
    merged.StartWrite();
    merged.WriteIdentifier(0x1);
    merged.WriteDword(42);
    // The base lands at word 3, so its internal link 3 becomes 6 and its recorded id position 2
    // becomes 5. The link of 0x1 is set to 3 to join the two chains.
    merged.AddChunk(&base);
    // The base's last identifier ended its chain with 0; this write must patch that link to 9, so
    // the merged chunk has to keep track of the last identifier it took over.
    merged.WriteIdentifier(0x300);
    merged.WriteObjectID(8);
    merged.CloseChunk();
    EXPECT_EQ(Words(merged), (W{0x1, 3, 42, 0x100, 6, 9, 0x200, 9, 1, 0x300, 0, 8}));
    ASSERT_NE(merged.GetIdList(), nullptr);
    EXPECT_EQ(std::vector<std::int32_t>(merged.GetIdList()->entries.begin(), merged.GetIdList()->entries.begin() + 2),
              (std::vector<std::int32_t>{5, 11}));
    EXPECT_EQ(merged.SeekIdentifier(0x300), 1);
    EXPECT_EQ(merged.ReadObjectID(), 8u);
}

TEST(ChunkEncoding, AddChunkAndDeleteTakesOverAnUntouchedChunk) {
    // Created on the heap because AddChunkAndDelete destroys its argument.
    QzStateChunk* base = CreateQzStateChunk(1);
    base->StartWrite();
    base->WriteIdentifier(0x100);
    base->WriteObjectID(9);
    const std::uint32_t* buffer = nullptr;
    // The base is still open for writing, so its data size is brought up to date before it is
    // handed over.
    base->UpdateDataSize();
    buffer = base->GetData();

    QzStateChunk chunk(5);
    chunk.StartWrite();
    chunk.AddChunkAndDelete(base);  // base is destroyed
    // Compared before CloseChunk, which trims the 94 spare words and may move the data to another
    // buffer.
    EXPECT_EQ(chunk.GetData(), buffer) << "the buffer moves instead of being copied";
    // The link of 0x100 must become 3, which shows that the write state moves along with the
    // buffer.
    chunk.WriteIdentifier(16);
    chunk.WriteDword(1);
    chunk.CloseChunk();
    EXPECT_EQ(Words(chunk), (W{0x100, 3, 9, 16, 0, 1}));
    EXPECT_EQ(chunk.GetIdList()->count, 1);

    // A chunk already written to gets a copy.
    QzStateChunk* second = CreateQzStateChunk(1);
    second->WriteIdentifier(0x7);
    second->CloseChunk();
    QzStateChunk other(5);
    other.WriteIdentifier(0x5);
    other.WriteDword(3);
    other.AddChunkAndDelete(second);
    other.CloseChunk();
    // The two 3s differ in meaning: the first is the link to 0x7 at position 3, the second the
    // payload.
    EXPECT_EQ(Words(other), (W{0x5, 3, 3, 0x7, 0}));
}

TEST(ChunkEncoding, CloneCopiesEverythingAndCreateFromChunkClones) {
    QzStateChunk chunk(33);
    chunk.SetDataVersion(2);
    chunk.SetFlags(7);
    chunk.WriteIdentifier(1);
    chunk.WriteObjectID(5);
    chunk.WriteManagerInt(QzGUID(1, 1), 2);
    chunk.CloseChunk();
    // Given a chunk instead of a class id, this overload makes an independent copy, which the
    // caller deletes.
    QzStateChunk* copy = CreateQzStateChunk(&chunk);
    EXPECT_EQ(chunktest::Image(*copy), chunktest::Image(chunk));
    copy->Clear();
    EXPECT_EQ(copy->GetChunkClassID(), 0);
    EXPECT_EQ(copy->GetDataVersion(), 2) << "Clear keeps the versions";
    DeleteQzStateChunk(copy);
    // Deleting null must be accepted and do nothing.
    DeleteQzStateChunk(nullptr);
}

TEST(ChunkEncoding, ObjectArraysWriteIdsAndReadBack) {
    QzObject* a = CreateQzObject("a");
    QzObject* b = CreateQzObject("b");
    QzObjectArray* array = CreateQzObjectArray();
    array->InsertRear(a);
    array->InsertRear(b);
    QzStateChunk chunk;
    chunk.StartWrite();
    chunk.WriteObjectArray(array);
    // The cast picks an overload; a bare nullptr would be ambiguous between the two array types.
    chunk.WriteObjectArray(static_cast<QzObjectArray*>(nullptr));
    chunk.WriteObject(a);
    chunk.CloseChunk();
    EXPECT_EQ(Words(chunk), (W{2, a->GetID(), b->GetID(), 0, a->GetID()}));
    EXPECT_EQ(chunk.GetIdList()->count, 3);
    chunk.StartRead();
    QzObjectArray* back = chunk.ReadObjectArray();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCount(), 2);
    // Only ids are stored, so reading resolves them back to the same live objects instead of
    // creating new ones.
    EXPECT_EQ(back->PositionFind(1), b);
    EXPECT_EQ(chunk.ReadObjectArray(), nullptr);
    EXPECT_EQ(chunk.ReadObject(), a);
    QzVirtualArray virt;
    chunk.StartRead();
    // This overload fills the caller's array, which is queried by id, and allocates no
    // QzObjectArray for the caller to delete.
    chunk.ReadObjectArray(&virt);
    EXPECT_EQ(virt.GetCount(), 2);
    EXPECT_EQ(virt.GetId(0), a->GetID());
    // A compact array writes the same words; an empty or missing one a count
    // of 0.
    QzVirtualArray none;
    QzStateChunk fromVirtual;
    fromVirtual.StartWrite();
    fromVirtual.WriteObjectArray(&virt);
    fromVirtual.WriteObjectArray(&none);
    fromVirtual.WriteObjectArray(static_cast<QzVirtualArray*>(nullptr));
    fromVirtual.CloseChunk();
    EXPECT_EQ(Words(fromVirtual), (W{2, a->GetID(), b->GetID(), 0, 0}));
    DeleteQzObjectArray(back);
    DeleteQzObjectArray(array);
}

}  // namespace
