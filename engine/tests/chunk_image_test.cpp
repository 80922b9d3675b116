// Chunk images, older layouts, translation of ids and manager values,
// packing and the checksum.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include "Qz2/QzObjectArray.h"
#include <random>
#include <vector>

#include "ChunkTestSupport.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"

using chunktest::Bytes;
using chunktest::ConsoleCapture;
using chunktest::Image;
using chunktest::W;
using chunktest::Words;

namespace {

// Copies the words in the machine's own byte order, so a layout spelled out as 32-bit values
// becomes the byte image the reader takes; three words give 12 bytes.
Bytes BytesOf(const W& words) {
    std::vector<std::uint8_t> out(words.size() * 4);
    std::memcpy(out.data(), words.data(), out.size());
    return out;
}

// A chunk with every kind of position: ids, an id sequence, a sub-chunk
// holding an id, a sub-chunk sequence, manager values.
void FillRich(QzStateChunk& chunk) {
    // The inner chunk carries an id and a manager value of its own, so translations have to
    // descend into nested chunks. It is closed before it is embedded, and as a local it is gone
    // when this function returns, so the outer chunk must keep its contents rather than a pointer
    // to it.
    QzStateChunk inner(2);
    inner.WriteIdentifier(1);
    inner.WriteObjectID(3);
    inner.WriteManagerInt(QzGUID(0x466A0FAC, 0), 1);
    inner.CloseChunk();
    chunk.SetDataVersion(4);
    chunk.SetFlags(0x99);
    chunk.WriteIdentifier(0x100);
    chunk.WriteObjectID(1);
    // The number given to a sequence start has to match the writes that follow, here two ids. Ids
    // 2 and 5 are distinct from the 1 and 3 used elsewhere, so a test can tell which position was
    // translated.
    chunk.StartObjectIDSequence(2);
    chunk.WriteObjectIDSequence(2);
    chunk.WriteObjectIDSequence(5);
    chunk.WriteSubChunk(&inner);
    chunk.StartSubChunkSequence(2);
    chunk.WriteSubChunkSequence(&inner);
    chunk.WriteSubChunkSequence(nullptr);
    chunk.WriteManagerInt(QzGUID(0x466A0FAC, 0), 0);
    // The three values cover the cases of a three-entry translation table: 2 is its last index, 7
    // lies past its end and -1 lies before its start.
    chunk.StartManagerSequence(QzGUID(0x466A0FAC, 0), 3);
    chunk.WriteManagerSequence(2);
    chunk.WriteManagerSequence(7);
    chunk.WriteManagerSequence(-1);
    // Same value as in the inner chunk but under another GUID, so a translation that ignored the
    // GUID would show up here.
    chunk.WriteManagerInt(QzGUID(0x3D242466, 0), 1);
    chunk.CloseChunk();
}

TEST(ChunkImage, VersionFiveImageRoundTripsByteForByte) {
    QzStateChunk chunk(33);
    FillRich(chunk);
    std::vector<std::uint8_t> first = Image(chunk);
    // The image is a header of seven words (28 bytes), then the data words, then the id, sub-chunk
    // and manager entries, at four bytes each.
    ASSERT_EQ(first.size(), 28u + 4u * (chunk.GetDataSize() + chunk.GetIdList()->count + chunk.GetChunkList()->count +
                                        chunk.GetManagerList()->count));
    W head(7);
    std::memcpy(head.data(), first.data(), 28);
    // Header order is versions, class id, data size in words, flags, then the three entry counts.
    // The counts 3, 3 and 4 fit one entry for a single value and two for a whole sequence, however
    // long: one id and one id sequence give 1 + 2 = 3, and two manager values and one sequence
    // give 2 + 2 = 4.
    EXPECT_EQ(head, (W{(5u << 16) | 4u, 33, chunk.GetDataSize(), 0x99, 3, 3, 4}));
    QzStateChunk back;
    ASSERT_EQ(back.ConvertFromBuffer(first.data(), first.size()), 1);
    EXPECT_EQ(back.GetCursor(), nullptr);
    EXPECT_EQ(Image(back), first);
    QzStateChunk trusted;
    // Without a size there is nothing to check the counts against, so the caller must pass a
    // complete image.
    ASSERT_EQ(trusted.ConvertFromBuffer(first.data()), 1);
    EXPECT_EQ(Image(trusted), first);
    EXPECT_EQ(QzStateChunk().ConvertFromBuffer(nullptr), 0);
}

TEST(ChunkImage, VersionFourImageHasASixWordHeader) {
    // versions, class, d, flags, a, b, data..., entries (no manager count)
    W image = {(4u << 16) | 1u, 21, 3, 0, 1, 0, 0x10, 0, 42, 2};
    QzStateChunk chunk;
    // The byte vector is a temporary that dies with this statement, so the reads further down rely
    // on the chunk having copied it.
    ASSERT_EQ(chunk.ConvertFromBuffer(BytesOf(image).data(), image.size() * 4), 1);
    EXPECT_EQ(chunk.GetChunkVersion(), 4);
    EXPECT_EQ(chunk.GetChunkClassID(), 21);
    EXPECT_EQ(Words(chunk), (W{0x10, 0, 42}));
    ASSERT_NE(chunk.GetIdList(), nullptr);
    EXPECT_EQ(chunk.GetIdList()->entries[0], 2);
    EXPECT_EQ(chunk.GetManagerList(), nullptr);
    EXPECT_EQ(chunk.SeekIdentifier(0x10), 1);
    EXPECT_EQ(chunk.ReadObjectID(), 42u);
    // Written back, it keeps the header it was read with.
    EXPECT_EQ(Image(chunk), BytesOf(image));
}

TEST(ChunkImage, InconsistentImagesAreRefused) {
    QzStateChunk good(7);
    FillRich(good);
    std::vector<std::uint8_t> image = Image(good);
    struct Case {
        const char* what;
        std::size_t word;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"data size beyond the image", 2, 0x7FFFFFFF},
        {"id count beyond the image", 4, 1000},
        {"sub-chunk count beyond the image", 5, 0xFFFFFFFF},
        {"manager count beyond the image", 6, 50},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case leaves exactly one header word wrong at a time.
        std::vector<std::uint8_t> bad = image;
        std::memcpy(bad.data() + 4 * c.word, &c.value, 4);
        QzStateChunk chunk;
        EXPECT_EQ(chunk.ConvertFromBuffer(bad.data(), bad.size()), 0) << c.what;
    }
    // An entry pointing outside the data.
    std::vector<std::uint8_t> bad = image;
    std::uint32_t outside = 0x100000;
    // Overwrites the first id entry, which comes directly after the header and the data.
    std::memcpy(bad.data() + 28 + 4 * good.GetDataSize(), &outside, 4);
    EXPECT_EQ(QzStateChunk().ConvertFromBuffer(bad.data(), bad.size()), 0);
    // Every cut of the image is refused.
    for (std::size_t cut = 0; cut < image.size(); ++cut)
        EXPECT_EQ(QzStateChunk().ConvertFromBuffer(image.data(), cut), 0) << cut;
}

TEST(ChunkImage, RemapObjectReachesSubChunksAndSequences) {
    QzStateChunk chunk(1);
    FillRich(chunk);
    // The calls run one after another on the same words, so no new id may equal an old id that is
    // still to be replaced; 300, 500 and 100 avoid that.
    chunk.RemapObject(3, 300);
    chunk.RemapObject(5, 500);
    chunk.RemapObject(1, 100);
    chunk.StartRead();
    ASSERT_EQ(chunk.SeekIdentifier(0x100), 1);
    EXPECT_EQ(chunk.ReadObjectID(), 100u);
    EXPECT_EQ(chunk.StartReadSequence(), 2);
    EXPECT_EQ(chunk.ReadObjectIDSequence(), 2u) << "ids that differ stay";
    EXPECT_EQ(chunk.ReadObjectIDSequence(), 500u);
    // The first pass reads the single sub-chunk, the second opens the sequence and reads its first
    // element. Each is a separate stored copy, so both must have been translated. The chunks
    // returned belong to the caller, who deletes them.
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            EXPECT_EQ(chunk.StartReadSequence(), 2);
        }
        QzStateChunk* inner = chunk.ReadSubChunk();
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->SeekIdentifier(1), 1);
        EXPECT_EQ(inner->ReadObjectID(), 300u) << i;
        DeleteQzStateChunk(inner);
    }
}

TEST(ChunkImage, RemapManagerIntTranslatesOnlyItsGuidWithinTheTable) {
    QzStateChunk chunk(1);
    FillRich(chunk);
    // A value is used as the index into this table: 0 becomes 40, 1 becomes 41 and 2 becomes 42.
    const std::int32_t table[] = {40, 41, 42};
    chunk.RemapManagerInt(QzGUID(0x466A0FAC, 0), table, 3);
    chunk.RemapManagerInt(QzGUID(0x466A0FAC, 0), nullptr, 3);  // nothing
    chunk.StartRead();
    chunk.SeekIdentifier(0x100);
    // Reads follow the order of the writes, so the ids are read past merely to bring the cursor to
    // the sub-chunk and the manager values.
    chunk.ReadObjectID();
    chunk.StartReadSequence();
    chunk.ReadObjectIDSequence();
    chunk.ReadObjectIDSequence();
    QzStateChunk* inner = chunk.ReadSubChunk();
    inner->SeekIdentifier(1);
    inner->ReadObjectID();
    QzGUID guid;
    EXPECT_EQ(inner->ReadManagerInt(&guid), 41) << "sub-chunk values are translated too";
    EXPECT_EQ(guid, QzGUID(0x466A0FAC, 0));
    DeleteQzStateChunk(inner);
    chunk.StartReadSequence();
    DeleteQzStateChunk(chunk.ReadSubChunk());
    DeleteQzStateChunk(chunk.ReadSubChunk());
    EXPECT_EQ(chunk.ReadManagerInt(nullptr), 40);
    EXPECT_EQ(chunk.StartManagerReadSequence(&guid), 3);
    EXPECT_EQ(chunk.ReadManagerIntSequence(), 42);
    EXPECT_EQ(chunk.ReadManagerIntSequence(), 7) << "outside the table";
    EXPECT_EQ(chunk.ReadManagerIntSequence(), -1) << "negative";
    EXPECT_EQ(chunk.ReadManagerInt(&guid), 1) << "another manager";
}

TEST(ChunkImage, RemapObjectIdsUsesTheObjectManagersTable) {
    QzObject* a = CreateQzObject("a");
    QzObject* b = CreateQzObject("b");
    QzStateChunk chunk(1);
    FillRich(chunk);
    QzObjectManager* om = QzGetObjectManager();
    // Six slots cover file ids 0 to 5, the highest that FillRich writes. Slots 1 and 3 get live
    // objects; 2 and 5 stay unset and so translate to 0. The chunk is translated before EndIdRemap
    // closes the table.
    om->BeginIdRemap(6);
    om->SetRemappedId(a, 1);
    om->SetRemappedId(b, 3);
    chunk.RemapObjectIds();
    om->EndIdRemap();
    chunk.StartRead();
    chunk.SeekIdentifier(0x100);
    EXPECT_EQ(chunk.ReadObject(), a);
    chunk.StartReadSequence();
    EXPECT_EQ(chunk.ReadObjectIDSequence(), 0u) << "ids the file did not hold become 0";
    EXPECT_EQ(chunk.ReadObjectIDSequence(), 0u);
    QzStateChunk* inner = chunk.ReadSubChunk();
    inner->SeekIdentifier(1);
    EXPECT_EQ(inner->ReadObject(), b);
    DeleteQzStateChunk(inner);
}

TEST(ChunkImage, OlderLayoutMarkersAreReadAndTranslated) {
    ConsoleCapture console;
    // Chunk version 3: an id behind its three markers, a null id, an array
    // behind its five markers, then an array whose count runs past the data.
    W image = {(3u << 16), 19, 0, 0, 0, 0};
    W data = {0xE32BC4C9, 0x134212E3, 0xFCBAE9DC, 4,          0, 0xE192BD47, 0x13246628,
              0x13EAB3CE, 0x7891AEFC, 0x13984562, 2,          4, 5,          0xE192BD47,
              0x13246628, 0x13EAB3CE, 0x7891AEFC, 0x13984562, 9, 4};
    // The size is filled in once the data is known, 20 words here. The last array claims 9 ids
    // while a single word is left after its count.
    image[2] = static_cast<std::uint32_t>(data.size());
    image.insert(image.end(), data.begin(), data.end());
    QzStateChunk chunk;
    ASSERT_EQ(chunk.ConvertFromBuffer(BytesOf(image).data(), image.size() * 4), 1);
    // Changes the marked id and the first element of the intact array, both 4, to 40. The 4 in the
    // broken array must survive, which the check on the last word confirms.
    chunk.RemapObject(4, 40);
    EXPECT_TRUE(console.Saw("Warning: Invalid Data in File\n"));
    chunk.StartRead();
    EXPECT_EQ(chunk.ReadObjectID(), 40u);
    EXPECT_EQ(chunk.ReadObjectID(), 0u);
    QzObjectArray* array = chunk.ReadObjectArray();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetCount(), 2);
    array->Reset();
    EXPECT_EQ(array->GetDataId(), 40u);
    array->Next();
    EXPECT_EQ(array->GetDataId(), 5u);
    DeleteQzObjectArray(array);
    // Emptied so that the error looked for next can come from nothing but the following read.
    console.Clear();
    EXPECT_EQ(chunk.ReadObjectArray(), nullptr);
    EXPECT_TRUE(console.Saw("Error: Object Array Size"));
    std::vector<std::uint32_t> words = Words(chunk);
    EXPECT_EQ(words.back(), 4u) << "the broken array's ids stay untranslated";

    // The object manager's translation reaches the same words.
    QzObject* live = CreateQzObject("live");
    // The first chunk already holds 40 in place of 4, so the second translation starts from a
    // newly read image.
    QzStateChunk fresh;
    ASSERT_EQ(fresh.ConvertFromBuffer(BytesOf(image).data(), image.size() * 4), 1);
    QzObjectManager* om = QzGetObjectManager();
    om->BeginIdRemap(10);
    om->SetRemappedId(live, 4);
    fresh.RemapObjectIds();
    om->EndIdRemap();
    fresh.StartRead();
    EXPECT_EQ(fresh.ReadObject(), live);
    EXPECT_EQ(fresh.ReadObjectID(), 0u);
    QzObjectArray* translated = fresh.ReadObjectArray();
    ASSERT_NE(translated, nullptr);
    translated->Reset();
    EXPECT_EQ(translated->GetDataId(), live->GetID());
    translated->Next();
    EXPECT_EQ(translated->GetDataId(), 0u) << "5 was not in the file";
    DeleteQzObjectArray(translated);
}

TEST(ChunkImage, PackAndUnpackRestoreTheData) {
    QzStateChunk chunk(1);
    chunk.StartWrite();
    for (int i = 0; i < 500; ++i) chunk.WriteDword(static_cast<std::uint32_t>(i % 7));
    chunk.CloseChunk();
    W before = Words(chunk);
    std::uint32_t crc = chunk.ComputeCRC(0);
    // The checksum is zlib's Adler-32 over the 500 words as 2000 bytes, started from 0 rather than
    // from the usual 1.
    EXPECT_EQ(crc, adler32(0, reinterpret_cast<const Bytef*>(before.data()), 2000));
    ASSERT_EQ(chunk.Pack(), 1);
    EXPECT_LT(chunk.GetDataSize(), 2000u) << "the data size counts packed bytes";
    // UnPack takes the unpacked size in bytes, not words. The correct call after this one works
    // only because the failed attempt left the packed data as it was.
    EXPECT_EQ(chunk.UnPack(1000), 0) << "a wrong size fails and changes nothing";
    ASSERT_EQ(chunk.UnPack(2000), 1);
    EXPECT_EQ(Words(chunk), before);

    // Incompressible data does not pack.
    QzStateChunk noise(1);
    noise.StartWrite();
    // The fixed seed gives the same 64 words in each run, so whether they pack does not vary. Pack
    // then returns 0 and must leave the words unpacked.
    std::mt19937 rng(5);
    for (int i = 0; i < 64; ++i) noise.WriteDword(rng());
    noise.CloseChunk();
    W raw = Words(noise);
    EXPECT_EQ(noise.Pack(), 0);
    EXPECT_EQ(Words(noise), raw);
}

}  // namespace
