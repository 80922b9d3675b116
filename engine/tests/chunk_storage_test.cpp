// Where a chunk keeps its words and position lists once read from an image
// (by copy, or in place in the image), and the changes that must move them
// to memory of their own first.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ChunkTestSupport.h"
#include "Qz2/QzStateChunk.h"

using chunktest::Bytes;
using chunktest::Image;
using chunktest::Words;

namespace {

const QzGUID kManager(0x466A0FAC, 0);

// Ids, an id sequence, a sub-chunk and a manager value: every list.
void Fill(QzStateChunk& chunk) {
    QzStateChunk inner(2);
    inner.WriteIdentifier(1);
    inner.WriteObjectID(3);
    inner.CloseChunk();
    chunk.WriteIdentifier(0x10);
    chunk.WriteObjectID(1);
    chunk.StartObjectIDSequence(2);
    chunk.WriteObjectIDSequence(2);
    chunk.WriteObjectIDSequence(5);
    chunk.WriteSubChunk(&inner);
    chunk.WriteManagerInt(kManager, 4);
}

// Enough ids and manager values to grow the data and each list well past
// what was read.
void Append(QzStateChunk& chunk) {
    chunk.WriteIdentifier(0x20);
    for (int i = 0; i < 40; ++i) {
        chunk.WriteObjectID(static_cast<QZ_ID>(100 + i));
        chunk.WriteManagerInt(kManager, i);
    }
    QzStateChunk inner(3);
    inner.WriteIdentifier(1);
    inner.CloseChunk();
    chunk.WriteSubChunk(&inner);
}

// The image of a chunk written in one go (memory of its own throughout).
Bytes Written(bool appended) {
    QzStateChunk chunk(9);
    chunk.StartWrite();
    Fill(chunk);
    if (appended) Append(chunk);
    chunk.CloseChunk();
    return Image(chunk);
}

enum class Way { kCopy, kInPlace, kInPlaceMisaligned };
const char* Name(Way way) {
    switch (way) {
    case Way::kCopy:
        return "by copy";
    case Way::kInPlace:
        return "in place";
    default:
        return "in place, misaligned";
    }
}
constexpr Way kWays[] = {Way::kCopy, Way::kInPlace, Way::kInPlaceMisaligned};

// An image in a buffer of its own, at an offset that makes it misaligned
// when asked.
struct Source {
    Source(const Bytes& image, Way way) : offset(way == Way::kInPlaceMisaligned ? 1 : 0), way(way) {
        storage.resize(image.size() + 4);
        std::memcpy(storage.data() + offset, image.data(), image.size());
        size = image.size();
    }
    std::uint8_t* at() { return storage.data() + offset; }
    Bytes Now() const { return Bytes(storage.begin() + offset, storage.begin() + offset + size); }
    int Read(QzStateChunk& chunk) {
        return way == Way::kCopy ? chunk.ConvertFromBuffer(at(), size) : chunk.ConvertFromBufferInPlace(at(), size);
    }
    Bytes storage;
    std::size_t offset;
    std::size_t size = 0;
    Way way;
};

TEST(ChunkStorage, ReadChunksTakenOverAndWrittenOnMatchAChunkWrittenInOneGo) {
    const Bytes image = Written(false);
    const Bytes expected = Written(true);
    for (Way way : kWays) {
        Source source(image, way);
        QzStateChunk* read = CreateQzStateChunk(0);
        ASSERT_EQ(source.Read(*read), 1) << Name(way);
        QzStateChunk taker(9);
        taker.StartWrite();
        taker.AddChunkAndDelete(read);
        Append(taker);
        taker.CloseChunk();
        EXPECT_EQ(Image(taker), expected) << Name(way);
        EXPECT_EQ(source.Now(), image) << Name(way) << ": the writes went to memory of the chunk's own";
    }
}

TEST(ChunkStorage, ChangesAfterAReadKeepTheChunkAndLeaveTheImage) {
    const Bytes image = Written(false);
    struct Case {
        const char* what;
        std::function<void(QzStateChunk&)> change;
        bool sameImage;  // the chunk's image afterwards is the one read
    };
    const Case cases[] = {
        {"packed and unpacked",
         [](QzStateChunk& c) {
             std::uint32_t words = c.GetDataSize();
             ASSERT_EQ(c.Pack(), 1);
             ASSERT_EQ(c.UnPack(static_cast<std::int32_t>(4 * words)), 1);
         },
         true},
        {"opened, read and closed",
         [](QzStateChunk& c) {
             c.StartRead();
             c.SeekIdentifier(0x10);
             EXPECT_EQ(c.ReadObjectID(), 1u);
             c.CloseChunk();
         },
         true},
        {"cloned, then cleared",
         [](QzStateChunk& c) {
             QzStateChunk* copy = CreateQzStateChunk(&c);
             c.Clear();
             c.Clone(copy);
             DeleteQzStateChunk(copy);
         },
         true},
        {"its data replaced",
         [](QzStateChunk& c) {
             const std::uint32_t words[2] = {7, 8};
             c.AttachData(words, 8, 2);
             EXPECT_EQ(Words(c), (std::vector<std::uint32_t>{7, 8}));
             ASSERT_NE(c.GetIdList(), nullptr);
             EXPECT_EQ(c.GetIdList()->entries[0], 2) << "the lists stay";
         },
         false},
        {"written again",
         [](QzStateChunk& c) {
             c.StartWrite();
             Fill(c);
             c.CloseChunk();
         },
         true},
    };
    for (Way way : kWays)
        for (const Case& k : cases) {
            Source source(image, way);
            QzStateChunk chunk;
            ASSERT_EQ(source.Read(chunk), 1) << Name(way) << ", " << k.what;
            k.change(chunk);
            if (k.sameImage) {
                EXPECT_EQ(Image(chunk), image) << Name(way) << ", " << k.what;
            }
            EXPECT_EQ(source.Now(), image) << Name(way) << ", " << k.what;
        }
}

TEST(ChunkStorage, AChunkReadInPlaceTranslatesIdsInTheImage) {
    const Bytes image = Written(false);
    for (Way way : kWays) {
        Source source(image, way);
        QzStateChunk chunk;
        ASSERT_EQ(source.Read(chunk), 1) << Name(way);
        chunk.RemapObject(1, 77);
        chunk.StartRead();
        chunk.SeekIdentifier(0x10);
        EXPECT_EQ(chunk.ReadObjectID(), 77u) << Name(way);
        // The id is the data's third word, after the identifier and its link.
        std::uint32_t stored;
        std::memcpy(&stored, source.at() + 28 + 8, 4);
        EXPECT_EQ(stored, way == Way::kInPlace ? 77u : 1u) << Name(way);
    }
}

TEST(ChunkStorage, InconsistentImagesAreRefusedInPlaceAsByCopy) {
    const Bytes image = Written(false);
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        Bytes shorter(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
        QzStateChunk chunk;
        EXPECT_EQ(chunk.ConvertFromBufferInPlace(shorter.data(), shorter.size()), 0) << cut;
        EXPECT_EQ(chunk.GetData(), nullptr) << cut;
    }
    Bytes bad = image;
    const std::uint32_t outside = 0x100000;
    std::memcpy(bad.data() + bad.size() - 4, &outside, 4);  // the manager entry
    QzStateChunk chunk;
    EXPECT_EQ(chunk.ConvertFromBufferInPlace(bad.data(), bad.size()), 0);
    EXPECT_EQ(chunk.ConvertFromBufferInPlace(nullptr, image.size()), 0);
}

}  // namespace
