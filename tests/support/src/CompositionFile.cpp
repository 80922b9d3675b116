/*
 * Parses a composition file held in memory and checks it as it goes, giving a list of objects with
 * names, class ids and raw images. Control runs from the header to the descriptor table and then
 * to the data block, which is unpacked if the write mode asks for it and checksummed before its
 * entries are walked. Each nonempty image is followed recursively through its sub-chunks. Checks
 * report by string: an empty one means success, and the first nonempty one ends up in the result's
 * error field.
 */
#include "zelktest/CompositionFile.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace zelktest {

namespace {

constexpr char kMagic[8] = {'Z', 'e', 'l', 'k', ' ', 'F', 'i', '\0'};
constexpr std::uint32_t kEngineVersion = 0x24091999u;
constexpr std::uint32_t kFileVersion = 7;
constexpr size_t kHeaderBytes = 64;
constexpr size_t kDescriptorFixedBytes = 16;
// Write-mode bits that ask for a packed data block.
constexpr std::uint32_t kPackedModes = 0x1u | 0x8u;
// The chunk format the engine writes, and the words before an image's data.
constexpr std::uint32_t kChunkVersion = 5;
constexpr size_t kImageHeaderWords = 7;
// A sub-chunk block's header after its size word: class id, versions,
// data size, flags and the three list counts.
constexpr size_t kSubChunkHeaderWords = 7;
constexpr std::int32_t kSequenceMark = -1;
// Every object writes a chunk of its own class, but a local parameter
// writes the output parameter's.
constexpr std::int32_t kOutputParameterClass = 3;
constexpr std::int32_t kLocalParameterClass = 45;

// Reads little-endian 32-bit words out of a byte range, remembering the
// first read past its end.
class Words {
public:
    Words(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Past the end this yields 0 and sets a flag that stays set, so callers can read a run of
    // fields and ask Overrun once afterwards. The second comparison catches an offset so large
    // that adding 4 wraps around.
    std::uint32_t At(size_t offset) {
        if (offset + 4 > size_ || offset + 4 < offset) {
            overrun_ = true;
            return 0;
        }
        return static_cast<std::uint32_t>(data_[offset]) | static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(data_[offset + 3]) << 24;
    }
    bool Overrun() const { return overrun_; }
    size_t Size() const { return size_; }
    const std::uint8_t* Data() const { return data_; }

private:
    const std::uint8_t* data_;
    size_t size_;
    bool overrun_ = false;
};

// The chunk's data words and its position lists, checked for bounds.
struct ChunkWords {
    std::vector<std::uint32_t> data;
    std::vector<std::int32_t> objectIds, subChunks, managerInts;
};

std::string CheckSubChunkBlock(const std::vector<std::uint32_t>& data, size_t at, int depth);

// Position lists: single positions inside the data, or (-1, index) pairs
// whose index holds a count.
std::string CheckPositions(const std::vector<std::int32_t>& list, size_t dataWords, const char* what) {
    for (size_t i = 0; i < list.size(); ++i) {
        std::int32_t p = list[i];
        if (p == kSequenceMark) {
            // The increment consumes the index too, so a pair is one step of the loop. With 10
            // data words the list 3, -1, 9 passes: 3 stands alone and 9 belongs to the mark. A
            // second -1 right after a mark fails below as negative.
            if (++i == list.size()) return std::string(what) + ": a sequence mark without its index";
            p = list[i];
        }
        if (p < 0 || static_cast<size_t>(p) >= dataWords) return std::string(what) + ": a position outside the data";
    }
    return {};
}

// Call only after CheckPositions has accepted chunk.subChunks: the list is used here without
// bounds tests, both for the index behind a mark and for the count word it points at.
std::string CheckSubChunks(const ChunkWords& chunk, int depth) {
    const std::vector<std::int32_t>& list = chunk.subChunks;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != kSequenceMark) {
            if (std::string e = CheckSubChunkBlock(chunk.data, static_cast<size_t>(list[i]), depth); !e.empty())
                return e;
            continue;
        }
        size_t at = static_cast<size_t>(list[++i]);
        // The elements follow their count directly. If the index is 5 and word 5 holds 2, the
        // first element starts at word 6; a 0 there is an absent element one word long, so the
        // second starts at word 7.
        const std::uint32_t count = chunk.data[at++];
        for (std::uint32_t k = 0; k < count; ++k) {
            if (at >= chunk.data.size()) return "a sub-chunk sequence runs past its chunk";
            if (chunk.data[at] == 0) {
                ++at;
                continue;
            }
            if (std::string e = CheckSubChunkBlock(chunk.data, at, depth); !e.empty()) return e;
            // The block was just shown to fit, so this cannot pass the end of the data; a size of
            // 12 moves on by 13 words.
            at += 1 + chunk.data[at];
        }
    }
    return {};
}

std::string CheckChunk(const ChunkWords& chunk, int depth) {
    // All three lists are checked before CheckSubChunks runs, because it depends on that. For
    // object ids and manager values only the positions are checked, not the words they point at.
    for (const auto& [list, what] :
         {std::pair{&chunk.objectIds, "object ids"}, std::pair{&chunk.subChunks, "sub-chunks"},
          std::pair{&chunk.managerInts, "manager values"}})
        if (std::string e = CheckPositions(*list, chunk.data.size(), what); !e.empty()) return e;
    return CheckSubChunks(chunk, depth);
}

// Splits `words` (data, then the three lists of the given lengths).
ChunkWords SplitChunk(const std::uint32_t* words, size_t dataWords, size_t a, size_t b, size_t c) {
    // The caller must have shown that dataWords + a + b + c words are there. With 3 data words and
    // lists of 1, 2 and 0, word 3 is the object id position and words 4 and 5 are the sub-chunk
    // positions.
    ChunkWords chunk;
    chunk.data.assign(words, words + dataWords);
    const std::uint32_t* lists = words + dataWords;
    auto take = [&](std::vector<std::int32_t>* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out->push_back(static_cast<std::int32_t>(*lists++));
    };
    take(&chunk.objectIds, a);
    take(&chunk.subChunks, b);
    take(&chunk.managerInts, c);
    return chunk;
}

// A sub-chunk block at `at` of its parent's data: size, seven header words,
// the data and the lists, exactly filling its size.
std::string CheckSubChunkBlock(const std::vector<std::uint32_t>& data, size_t at, int depth) {
    constexpr int kDeepest = 64;
    // Bounds the recursion, so deep nesting ends in an error and not in an exhausted stack.
    // Sub-chunks directly inside an image are at depth 0, and 64 is the last depth accepted.
    if (depth > kDeepest) return "sub-chunks nested deeper than any writer nests them";
    if (at >= data.size()) return "a sub-chunk position outside its chunk";
    const size_t size = data[at];
    if (size < kSubChunkHeaderWords || at + 1 + size > data.size()) return "a sub-chunk runs past its chunk";
    const std::uint32_t* block = data.data() + at + 1;
    const size_t d = block[2], a = block[4], b = block[5], c = block[6];
    // Demanding equality lets SplitChunk copy without tests of its own. Seven header words, 3 data
    // words and lists of 1, 1 and 0 need a size of 12, which leaves out the size word itself.
    if (kSubChunkHeaderWords + d + a + b + c != size) return "a sub-chunk's size disagrees with its counts";
    return CheckChunk(SplitChunk(block + kSubChunkHeaderWords, d, a, b, c), depth + 1);
}

// A state-chunk image of `size` bytes: its class id, or the error.
std::string CheckImage(Words& words, size_t offset, std::uint32_t size, std::int32_t* classId) {
    if (size < kImageHeaderWords * 4 || size % 4 != 0) return "a chunk image of a size no image has";
    const std::uint32_t versions = words.At(offset);
    if (versions >> 16 != kChunkVersion) return "a chunk image of another chunk version";
    *classId = static_cast<std::int32_t>(words.At(offset + 4));
    const size_t d = words.At(offset + 8), a = words.At(offset + 16), b = words.At(offset + 20),
                 c = words.At(offset + 24);
    if ((kImageHeaderWords + d + a + b + c) * 4 != size) return "a chunk image's size disagrees with its counts";
    std::vector<std::uint32_t> body(size / 4 - kImageHeaderWords);
    for (size_t i = 0; i < body.size(); ++i) body[i] = words.At(offset + (kImageHeaderWords + i) * 4);
    // Asked once after all the reads, header included, since words past the end came back as 0
    // without any other sign.
    if (words.Overrun()) return "a chunk image runs past the data block";
    return CheckChunk(SplitChunk(body.data(), d, a, b, c), 0);
}

struct Descriptor {
    CompositionObject object;
    std::uint32_t offset = 0;
};

// The descriptor table at 64: T bytes, or the error.
std::string ReadDescriptors(Words& file, std::uint32_t count, std::vector<Descriptor>* out, size_t* tableBytes) {
    size_t at = kHeaderBytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        Descriptor d;
        d.object.id = file.At(at);
        d.object.classId = static_cast<std::int32_t>(file.At(at + 4));
        d.offset = file.At(at + 8);
        const std::uint32_t nameLength = file.At(at + 12);
        at += kDescriptorFixedBytes;
        // A count far beyond the real table stops here once a read leaves the file, before a name
        // is copied. An entry with a 5-byte name takes 16 + 5 = 21 bytes.
        if (file.Overrun() || at + nameLength > file.Size()) return "the descriptor table runs past the file";
        d.object.name.assign(reinterpret_cast<const char*>(file.Data() + at), nameLength);
        at += nameLength;
        out->push_back(d);
    }
    *tableBytes = at - kHeaderBytes;
    return {};
}

}  // namespace

std::vector<std::string> CompositionFile::NamesOfClass(std::int32_t classId) const {
    std::vector<std::string> names;
    for (const CompositionObject& o : objects)
        if (o.classId == classId) names.push_back(o.name);
    return names;
}

// The first match wins when names repeat. The pointer refers into objects, so it lasts only until
// that vector changes or this CompositionFile goes away.
const CompositionObject* CompositionFile::Named(const std::string& name) const {
    for (const CompositionObject& o : objects)
        if (o.name == name) return &o;
    return nullptr;
}

CompositionFile ReadCompositionFile(const std::vector<std::uint8_t>& bytes) {
    CompositionFile f;
    // Returns a copy of f as far as it has been filled, so a failed result can carry header fields
    // and some objects; look at error before using the rest.
    auto fail = [&](std::string why) {
        f.error = std::move(why);
        return f;
    };
    if (bytes.size() < kHeaderBytes) return fail("shorter than the header");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("not the composition magic");
    Words file(bytes.data(), bytes.size());
    const std::uint32_t checksum = file.At(8);
    if (file.At(12) != kEngineVersion) return fail("another engine version");
    f.fileVersion = file.At(16);
    if (f.fileVersion != kFileVersion || file.At(20) != 0) return fail("not a file of the current version");
    f.writeMode = file.At(24);
    const std::uint32_t packedSize = file.At(32), unpackedSize = file.At(36);
    f.managerCount = file.At(40);
    const std::uint32_t objectCount = file.At(44);
    f.highestId = file.At(48);

    std::vector<Descriptor> descriptors;
    size_t tableBytes = 0;
    if (std::string e = ReadDescriptors(file, objectCount, &descriptors, &tableBytes); !e.empty()) return fail(e);
    const size_t blockStart = kHeaderBytes + tableBytes;

    // The data block, unpacked.
    std::vector<std::uint8_t> block;
    f.packed = (f.writeMode & kPackedModes) != 0;
    if (f.packed) {
        if (blockStart + packedSize != bytes.size()) return fail("the packed block is not the rest of the file");
        block.resize(unpackedSize);
        uLongf unpacked = unpackedSize;
        if (uncompress(block.data(), &unpacked, bytes.data() + blockStart, packedSize) != Z_OK ||
            unpacked != unpackedSize)
            return fail("the packed block does not unpack to its size");
    } else {
        if (blockStart + unpackedSize != bytes.size()) return fail("the data block is not the rest of the file");
        block.assign(bytes.begin() + static_cast<long>(blockStart), bytes.end());
    }
    // The sum covers the unpacked bytes and is seeded with 0, where zlib's usual start is 1, so a
    // standard Adler-32 would not match.
    if (adler32(0, block.data(), static_cast<uInt>(block.size())) != checksum)
        return fail("the checksum does not match");

    Words data(block.data(), block.size());
    if (data.At(0) != f.highestId || data.At(4) != objectCount)
        return fail("the block's head disagrees with the header");
    size_t at = 8;
    for (std::uint32_t m = 0; m < f.managerCount; ++m) {
        // A manager entry is three words, of which only the third, the image size, is used, and
        // then the image. A size of 28 puts the next entry 12 + 28 = 40 bytes on; a size of 0
        // means there is no image to check.
        const std::uint32_t size = data.At(at + 8);
        at += 12;
        std::int32_t classId = 0;
        if (size != 0)
            if (std::string e = CheckImage(data, at, size, &classId); !e.empty()) return fail("manager entry: " + e);
        at += size;
    }
    for (Descriptor& d : descriptors) {
        // Offsets count from the start of the file as if the block were stored unpacked, even when
        // it is packed. With one object whose name takes 5 bytes and no managers, the block starts
        // at 64 + 21 = 85 and the entry at 85 + 8 = 93.
        if (d.offset != blockStart + at) return fail("a descriptor's offset misses its entry: " + d.object.name);
        d.object.imageSize = data.At(at);
        at += 4;
        if (d.object.imageSize != 0) {
            std::int32_t classId = 0;
            if (std::string e = CheckImage(data, at, d.object.imageSize, &classId); !e.empty())
                return fail(d.object.name + ": " + e);
            if (classId != d.object.classId &&
                !(d.object.classId == kLocalParameterClass && classId == kOutputParameterClass))
                return fail(d.object.name + ": its chunk is of class " + std::to_string(classId) + ", its descriptor " +
                            std::to_string(d.object.classId));
        }
        if (d.object.id > f.highestId) return fail(d.object.name + ": an id above the highest id");
        // Needed before the iterators below are formed. It matters even for an empty image: a size
        // word read past the end comes back as 0 and skips CheckImage, and this test then stops
        // it.
        if (at + d.object.imageSize > block.size()) return fail(d.object.name + ": its image runs past the block");
        d.object.image.assign(block.begin() + static_cast<long>(at),
                              block.begin() + static_cast<long>(at + d.object.imageSize));
        at += d.object.imageSize;
        f.objects.push_back(d.object);
    }
    // Refuses bytes left over after the last entry, and overruns not reported earlier, such as in
    // a manager entry without an image.
    if (data.Overrun() || at != block.size()) return fail("the entries do not fill the data block");
    return f;
}

CompositionFile ReadCompositionFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CompositionFile f;
        f.error = "cannot be opened";
        return f;
    }
    return ReadCompositionFile(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace zelktest
