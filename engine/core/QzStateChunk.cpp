/*
 * Holds a chunk of saved data as a run of 32-bit words, with three side lists naming the places of
 * object ids, sub-chunks and manager values. Writing opens a cursor, reserves room, appends words
 * and notes positions; closing trims the block and drops the cursor. Reading moves the same cursor
 * along a chain of identifiers, and most readers test the words left before they take any. The
 * side lists let ids and manager values be rewritten in place, also inside nested sub-chunks,
 * without knowing what the other words mean. Whole chunks turn into flat images and back, and the
 * words can be packed with zlib; while packed, the data size counts bytes instead of words.
 */
#include "Qz2/QzStateChunk.h"

#include <zlib.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzClassTable.h"
#include "core/QzChunkImagePrivate.h"
#include "core/QzPackPrivate.h"
#include "core/QzSceneServices.h"

namespace {

// In chunks of version 3 and below these three words stand before a non-zero object id. Scan finds
// ids by them, while ReadObjectIDWord steps over three words without comparing them.
constexpr std::uint32_t kMarkerId[3] = {0xE32BC4C9u, 0x134212E3u, 0xFCBAE9DCu};
// The same for object arrays of the older layout: five marker words, then the count, then that
// many ids. ArrayHead steps over the five words to reach the count.
constexpr std::uint32_t kMarkerArray[5] = {0xE192BD47u, 0x13246628u, 0x13EAB3CEu, 0x7891AEFCu, 0x13984562u};
// Nesting deeper than this is not followed by the translation walks; no
// writer of this engine nests blocks anywhere near it.
constexpr int kMaxNesting = 256;

void ToConsole(const char* text) { QzOutputToConsole(text, 1); }

// The unchecked array readers pass this: every id is kept.
constexpr QZ_CLASSID kAnyClass = QZCID_ROOT;

QZ_ID Checked(QZ_ID id, QZ_CLASSID expected) {
    // The check takes two acceptable classes, as the reader with an alternative class shows;
    // giving the same class twice leaves one choice.
    return expected == kAnyClass ? id : QzCheckReference(id, expected, expected);
}

// Whether an array entry stays: empty entries stay as they were stored,
// references of the wrong class go (`*id` is what stays).
bool KeptEntry(std::uint32_t stored, QZ_CLASSID expected, QZ_ID* id) {
    *id = Checked(stored, expected);
    // A stored 0 is kept as an empty entry, but an id that the check turned into 0 is dropped. An
    // array read with a class can therefore end up shorter than its stored count.
    return *id != 0 || stored == 0;
}

// Bytes are rounded up to whole words: 4 bytes take (4+3)/4 = 1 word, 5 bytes take (5+3)/4 = 2,
// and 0 bytes take none.
std::uint32_t Words(std::uint32_t bytes) { return (bytes + 3) / 4; }

// `words` words of which the first `bytes` bytes come from `from` and the
// rest are zero, in a new allocation (std::free); null when the memory
// cannot be had.
std::uint32_t* NewWords(const void* from, std::size_t bytes, std::size_t words) {
    // Zero words also give null, so a caller that may ask for none has to tell that case from a
    // failed allocation. The second test keeps 4 * words from wrapping.
    if (words == 0 || words > std::numeric_limits<std::size_t>::max() / 4) return nullptr;
    auto* block = static_cast<std::uint32_t*>(std::malloc(4 * words));
    if (!block) return nullptr;
    // Pack and UnPack pass a null source with 0 bytes, which memcpy must not be given. `bytes` may
    // not exceed 4 * words, or the length of the zero fill below would wrap.
    if (bytes) std::memcpy(block, from, bytes);
    std::memset(reinterpret_cast<std::uint8_t*>(block) + bytes, 0, 4 * words - bytes);
    return block;
}

// An absent list counts as an empty one. The writers and the early exits of the remaps rely on
// this, since a list is made only when its first entry is added.
std::int32_t Count(const QzStateChunk::PositionList* list) { return list ? list->count : 0; }

// A position list's entries in use, as the walks below read them.
struct ListView {
    // A borrowed view that owns nothing. For nested blocks it points straight into the data words
    // being walked, so it holds only while that block is neither moved nor freed.
    const std::int32_t* entries = nullptr;
    std::int32_t count = 0;
};

ListView View(const QzStateChunk::PositionList* list) {
    return list ? ListView{list->entries.data(), list->count} : ListView{};
}

// The entry is copied out byte by byte because an image may lie at an address that is not a
// multiple of 4. The index is widened first so that 4 * i cannot wrap in 32 bits.
std::int32_t EntryAt(const std::uint8_t* image, std::uint32_t i) {
    std::int32_t e;
    std::memcpy(&e, image + 4 * static_cast<std::size_t>(i), 4);
    return e;
}

// Every single entry of an image's list must name a data word and every
// (-1, index) pair an index inside the data.
bool EntriesValid(const std::uint8_t* entries, std::uint32_t count, std::uint32_t dataSize) {
    // With 10 data words the entries 3, -1, 7 pass: one single position and one pair. The entries
    // 3, -1 fail because the pair is cut off, and 10 fails because positions run from 0 to 9. Just
    // the positions are checked here; the count stored at a pair's position is checked by the walk
    // that uses it.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t e = EntryAt(entries, i);
        if (e == -1) {
            if (i + 1 >= count) return false;
            std::int32_t at = EntryAt(entries, ++i);
            if (at < 0 || static_cast<std::uint32_t>(at) >= dataSize) return false;
        } else if (e < 0 || static_cast<std::uint32_t>(e) >= dataSize) {
            return false;
        }
    }
    return true;
}

// The three lists of an image lie one after the other, right after its
// `d` data words. Kept in its callers: one call per entry of a file.
[[gnu::always_inline]] inline bool ListsValid(const std::uint8_t* entries, std::uint64_t a, std::uint64_t b,
                                              std::uint64_t c, std::uint64_t d) {
    // The counts come from 32-bit header words, so narrowing them loses nothing; they arrive as
    // 64-bit values to keep the offsets below from wrapping. The caller must already have checked
    // that the three lists fit in its memory, since the entries are read without another bounds
    // test.
    auto dataSize = static_cast<std::uint32_t>(d);
    return EntriesValid(entries, static_cast<std::uint32_t>(a), dataSize) &&
           EntriesValid(entries + 4 * a, static_cast<std::uint32_t>(b), dataSize) &&
           EntriesValid(entries + 4 * (a + b), static_cast<std::uint32_t>(c), dataSize);
}

// An image's header words and list counts as a chunk reads them.
struct ChunkImageLayout {
    // Word 0 holds the chunk version in its upper half and the data version in its lower half.
    // Then come the class id, the number of data words, the flags and the counts of the id,
    // sub-chunk and manager lists. The last count exists only in the seven-word header.
    std::uint32_t head[7] = {};
    std::size_t header = 6;  // words: 7 from chunk version 5 on
    // List counts a, b, c and data words d. They are 64 bits wide so that the sum of four 32-bit
    // values from a file cannot wrap and pass the size test by accident.
    std::uint64_t a = 0, b = 0, c = 0, d = 0;
};

// The layout of the `size` bytes at `image`; false unless they hold all the
// words the header claims and the lists name data words only.
[[gnu::always_inline]] inline bool ReadChunkImageLayout(const void* image, std::size_t size, ChunkImageLayout& l) {
    // Six header words are read before the version is known, so 24 bytes are the least an image
    // can have.
    if (size < 24) return false;
    std::memcpy(l.head, image, 24);
    // A first word of 0x00050002 gives chunk version 5 and data version 2, hence a header of seven
    // words. The half-word is taken as signed, so 0xFFFF reads as -1 and selects the six-word
    // header.
    const auto chunkVersion = static_cast<std::int16_t>(l.head[0] >> 16);
    l.header = chunkVersion <= 4 ? 6 : 7;
    if (l.header == 7) {
        if (size < 28) return false;
        std::memcpy(l.head + 6, static_cast<const std::uint8_t*>(image) + 24, 4);
    }
    l.d = l.head[2];
    l.a = l.head[4];
    l.b = l.head[5];
    l.c = l.header == 7 ? l.head[6] : 0;
    // Seven header words, 10 data words and lists of 2, 0 and 1 entries make 20 words, so the
    // image needs 80 bytes. A larger `size` is accepted and the bytes behind the lists are
    // ignored.
    const std::uint64_t words = l.header + l.d + l.a + l.b + l.c;
    if (words * 4 > size) return false;
    // The lists are checked where they lie in the image.
    return ListsValid(static_cast<const std::uint8_t*>(image) + 4 * (l.header + l.d), l.a, l.b, l.c, l.d);
}

// ------------------------------------------------------------ remap walk
//
// Walks the object-id or manager-int positions of a chunk and, through its
// sub-chunk positions, of every sub-chunk inside it. Positions inside a
// sub-chunk are relative to its own data. Everything read is checked
// against the enclosing data; a block is visited at most once.
struct Walk {
    // kIds passes object ids through `translate`. kManagers replaces the values stored under
    // `guid` by entries of `table`. One walk does one of the two, and the fields of the other kind
    // stay at their defaults.
    enum Kind { kIds, kManagers };
    Kind kind = kIds;
    // The words are changed where they lie and are not owned. `size` is the length of the
    // outermost data and also the number of marks in `visited`.
    std::uint32_t* data = nullptr;
    std::uint32_t size = 0;
    Walk(Kind k, std::uint32_t* d, std::uint32_t n) : kind(k), data(d), size(n) {}
    QZ_ID (*translate)(QZ_ID, void*) = nullptr;
    void* context = nullptr;
    QzGUID guid;
    const std::int32_t* table = nullptr;
    std::int32_t tableSize = 0;
    // One mark per data word, made when the first block is met: most
    // chunks hold no sub-chunks and never need it.
    std::vector<std::uint8_t> visited;

    // Zero entries inside id arrays are passed on as well, so a translation has to give a sensible
    // answer for 0.
    void Id(std::uint32_t at) { data[at] = translate(data[at], context); }

    void Value(std::uint32_t at) {
        std::int32_t v = static_cast<std::int32_t>(data[at]);
        // A value outside the table stays as it is. With the table {5, 0, 7} a stored 2 becomes 7,
        // while -1 and 3 are left alone.
        if (v >= 0 && v < tableSize) data[at] = static_cast<std::uint32_t>(table[v]);
    }

    // Older layouts carry no lists: ids follow their marker words.
    void Scan(std::uint32_t base, std::uint32_t length) {
        // The markers looked for below belong to object ids; no marker is known here for manager
        // values, so that kind of walk leaves older data unchanged.
        if (kind != kIds) return;
        std::uint32_t end = base + length;
        for (std::uint32_t i = base; i < end; ++i) {
            // The three marker words and the id behind them must all lie before `end`. With the
            // marker at 10 the id is at 13, and the loop goes on at 14, so a translated id is not
            // itself taken for a marker.
            if (i + 3 < end && data[i] == kMarkerId[0] && data[i + 1] == kMarkerId[1] && data[i + 2] == kMarkerId[2]) {
                Id(i + 3);
                i += 3;
            } else if (i + 5 < end && data[i] == kMarkerArray[0] && data[i + 1] == kMarkerArray[1] &&
                       data[i + 2] == kMarkerArray[2] && data[i + 3] == kMarkerArray[3] &&
                       data[i + 4] == kMarkerArray[4]) {
                std::uint32_t count = data[i + 5];
                // The test above guarantees i + 6 <= end, so this subtraction cannot wrap. A count
                // too large for the range is reported and its ids are left alone; scanning resumes
                // right after the count word.
                if (count > end - (i + 6)) {
                    ToConsole("Warning: Invalid Data in File\n");
                    i += 5;
                    continue;
                }
                for (std::uint32_t k = 0; k < count; ++k) Id(i + 6 + k);
                // With the marker at 20 and a count of 2, the ids are at 26 and 27; i becomes 27
                // and the loop's own step moves it to 28.
                i += 5 + count;
            }
        }
    }

    // Entries are relative to `base`. A value of 0 or more names a single item; -1 says that the
    // next entry names the count word of a sequence. An id sequence is the count and then the ids,
    // a manager sequence is the count, the two guid words and then the values.
    void Entries(std::uint32_t base, std::uint32_t length, ListView list) {
        const std::int32_t* entries = list.entries;
        std::int32_t count = list.count;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t e = entries[i];
            if (e == -1) {
                // A -1 without a partner ends the list, as there is nothing left to read.
                if (i + 1 >= count) return;
                std::int32_t at = entries[++i];
                if (at < 0 || static_cast<std::uint32_t>(at) >= length) continue;
                std::uint32_t pos = base + static_cast<std::uint32_t>(at);
                // The words behind the count word inside this data: with length 10 and a count at
                // 6, three are left. A sequence claiming more is skipped whole, not translated in
                // part.
                std::uint32_t left = length - static_cast<std::uint32_t>(at) - 1;
                std::uint32_t n = data[pos];
                if (kind == kIds) {
                    if (n > left) continue;
                    for (std::uint32_t k = 0; k < n; ++k) Id(pos + 1 + k);
                } else {
                    // `left < 2` has to come first: the two guid words are part of what is left,
                    // and left - 2 would wrap without it.
                    if (left < 2 || n > left - 2) continue;
                    if (QzGUID(data[pos + 1], data[pos + 2]) != guid) continue;
                    for (std::uint32_t k = 0; k < n; ++k) Value(pos + 3 + k);
                }
            } else if (e >= 0 && static_cast<std::uint32_t>(e) < length) {
                std::uint32_t pos = base + static_cast<std::uint32_t>(e);
                // A single id is one word. A single manager value takes three, two for the guid
                // and one for the value, so the last of them must also lie inside the data before
                // the guid is compared.
                if (kind == kIds) {
                    Id(pos);
                } else if (static_cast<std::uint32_t>(e) + 2 < length && QzGUID(data[pos], data[pos + 1]) == guid) {
                    Value(pos + 2);
                }
            }
        }
    }

    // A block at `pos` inside [base, base + length): answers the words it
    // occupies (at least 1).
    std::uint32_t Block(std::uint32_t pos, std::uint32_t end, int enclosingVersion, int depth) {
        // The size word counts the words after it. Zero or less is a null sub-chunk that occupies
        // just this word, and answering 1 keeps the caller's sequence loop moving forward.
        std::int32_t s = static_cast<std::int32_t>(data[pos]);
        if (s <= 0) return 1;
        std::uint32_t total = static_cast<std::uint32_t>(s) + 1;
        // A block that claims more than its enclosing data has is not entered. Answering the rest
        // of the range ends the sequence it belongs to.
        if (total > end - pos) return end - pos;
        if (visited.empty()) visited.assign(size, 0);
        // Positions in a list can name the same block twice. Without the mark its ids would be
        // translated a second time, so that with 1 to 2 and 2 to 3 an id 1 would end as 3. The
        // full length is still answered, so that a sequence goes on with the next block.
        if (depth >= kMaxNesting || visited[pos]) return total;
        visited[pos] = 1;
        if (s < 4) return total;
        std::uint32_t d = data[pos + 3];
        if (static_cast<std::uint32_t>(s) == d + 4) {  // older layout, no lists
            std::uint32_t first = pos + 5;
            std::uint32_t avail = pos + total > first ? pos + total - first : 0;
            Scan(first, d < avail ? d : avail);
            return total;
        }
        // The version of the enclosing chunk decides the header length, not the block's own
        // version; ReadSubChunk chooses in the same way. The numbers here include the size word,
        // so they are one higher than there.
        std::uint32_t header = enclosingVersion >= 5 ? 8 : 7;
        if (total < header) return total;
        std::uint64_t a = data[pos + 5], b = data[pos + 6], c = header == 8 ? data[pos + 7] : 0;
        // The parts must add up to the block exactly, in 64 bits. With an eight-word header, 6
        // data words and one id entry the total is 15 and the size word is 14. Once this holds,
        // the three lists lie inside the block.
        if (static_cast<std::uint64_t>(header) + d + a + b + c != total) return total;
        int version = static_cast<std::int16_t>(data[pos + 2] >> 16);
        std::uint32_t sub = pos + header;
        // The nested lists stand directly behind the nested data in the same array. Chunk gets `d`
        // as its length, so the words it rewrites lie before the lists it is reading.
        const std::int32_t* ids = reinterpret_cast<const std::int32_t*>(data + sub + d);
        const std::int32_t* chunks = ids + a;
        const std::int32_t* managers = chunks + b;
        Chunk(sub, d, version, {ids, static_cast<std::int32_t>(a)}, {chunks, static_cast<std::int32_t>(b)},
              {managers, static_cast<std::int32_t>(c)}, depth + 1);
        return total;
    }

    void Chunk(std::uint32_t base, std::uint32_t length, int version, ListView ids, ListView subChunks,
               ListView managers, int depth) {
        // The scan runs straight over the whole range, nested blocks included, so sub-chunks need
        // no visit of their own here.
        if (version <= 3) {
            Scan(base, length);
            return;
        }
        Entries(base, length, kind == kIds ? ids : managers);
        std::uint32_t end = base + length;
        const std::int32_t* chunks = subChunks.entries;
        std::int32_t b = subChunks.count;
        for (std::int32_t i = 0; i < b; ++i) {
            std::int32_t e = chunks[i];
            if (e == -1) {
                if (i + 1 >= b) return;
                std::int32_t at = chunks[++i];
                if (at < 0 || static_cast<std::uint32_t>(at) >= length) continue;
                std::uint32_t pos = base + static_cast<std::uint32_t>(at);
                // A sequence is a count word followed by its blocks, one after the other. The
                // count is not trusted: Block answers at least 1 and no more than the words left,
                // so the loop stops at `end` however large the count is.
                std::uint32_t n = data[pos];
                ++pos;
                for (std::uint32_t k = 0; k < n && pos < end; ++k) pos += Block(pos, end, version, depth);
            } else if (e >= 0 && static_cast<std::uint32_t>(e) < length) {
                Block(base + static_cast<std::uint32_t>(e), end, version, depth);
            }
        }
    }

    // The whole of a chunk's data, through its own lists.
    void Run(std::uint32_t dataSize, int version, QzStateChunk::PositionList* const (&lists)[3]) {
        Chunk(0, dataSize, version, View(lists[0]), View(lists[1]), View(lists[2]), 0);
    }
};

// `context` is the object manager.
QZ_ID ManagerTranslate(QZ_ID id, void* context) {
    return static_cast<QzObjectManager*>(context)->RemapId(static_cast<int>(id));
}

// Carries one replacement through the untyped `context` pointer. RemapObject keeps it on its own
// stack, which is enough because the walk is over before that call returns.
struct RemapPair {
    QZ_ID from, to;
};

QZ_ID PairTranslate(QZ_ID id, void* context) {
    auto* pair = static_cast<RemapPair*>(context);
    return id == pair->from ? pair->to : id;
}

}  // namespace

// ------------------------------------------------------------- creation

QzStateChunk::QzStateChunk(QZ_CLASSID cid) : classId_(cid) {}

QzStateChunk::~QzStateChunk() { Clear(); }

QzStateChunk* CreateQzStateChunk(QZ_CLASSID cid) { return new (std::nothrow) QzStateChunk(cid); }

// A null source gives an empty chunk with class id 0, because Clone then returns without doing
// anything. Running out of memory for the chunk object gives null, but inside Clone it throws
// std::bad_alloc.
QzStateChunk* CreateQzStateChunk(QzStateChunk* source) {
    auto* chunk = new (std::nothrow) QzStateChunk(0);
    if (chunk) chunk->Clone(source);
    return chunk;
}

void DeleteQzStateChunk(QzStateChunk* chunk) { delete chunk; }

// ------------------------------------------------------------- storage

QzStateChunk::Cursor* QzStateChunk::OpenCursor() {
    // The cursor lives inside the chunk, so opening one takes no memory and cannot fail. A
    // non-null `cursor_` is what marks the chunk as open, and most writers do nothing without it.
    cursorRecord_ = Cursor{};
    cursor_ = &cursorRecord_;
    return cursor_;
}

// A record is read only through its pointer: records of absent lists are
// left as they are.
void QzStateChunk::FreeLists() {
    // Bit k of `ownedLists_` says that list k has an allocation of its own. A list without its bit
    // lies behind the data words or in a caller's image and must not be freed here.
    if (ownedLists_)
        for (int k = 0; k < kListKinds; ++k)
            if (ownedLists_ & (1u << k)) std::free(listRecords_[k].entries.data());
    ownedLists_ = 0;
    lists_[kIdList] = lists_[kChunkList] = lists_[kManagerList] = nullptr;
}

// Lists lying in the data's block or in an image read in place get
// allocations of their own, before that memory is let go or resized.
bool QzStateChunk::DetachLists() {
    for (int k = 0; k < kListKinds; ++k) {
        PositionList* list = lists_[k];
        if (!list || (ownedLists_ & (1u << k))) continue;
        // Resizing to the same capacity is what copies the entries out and sets the ownership bit.
        // If a later list fails, those already moved stay valid on their own, so the chunk is
        // still consistent.
        if (!ResizeList(static_cast<ListKind>(k), list->capacity)) return false;
    }
    return true;
}

// Only once no list lies in the words' block any more.
void QzStateChunk::ReleaseWords() {
    // Words used in place from a caller's image are not owned and are just let go of.
    if (ownsData_) std::free(data_);
    data_ = nullptr;
    size_ = 0;
    ownsData_ = false;
}

// Takes `block` (std::free, or null for none) as the chunk's `words` words.
bool QzStateChunk::ReplaceWords(std::uint32_t* block, std::uint32_t words) {
    // The new block is taken over in both outcomes: on failure it is freed here and the old words
    // stay, so callers need no clean-up. Detaching has to come before the release, because lists
    // read from an image lie in the same allocation as the old words.
    if (!DetachLists()) {
        std::free(block);
        return false;
    }
    ReleaseWords();
    if (!block) return true;
    data_ = block;
    size_ = words;
    ownsData_ = true;
    return true;
}

// Keeps the first words, zero beyond; false, with nothing changed, when the
// memory cannot be had.
bool QzStateChunk::ResizeWords(std::uint32_t words) {
    // The right size is not enough: words still lying in a caller's image are copied into a block
    // of the chunk's own. Zero words need no block at all.
    if (words == size_ && (ownsData_ || words == 0)) return true;
    if (!DetachLists()) return false;
    if (words == 0) {
        ReleaseWords();
        return true;
    }
    std::uint32_t* block;
    // Growing an owned block may extend it where it stands. On failure realloc leaves the old
    // block alone, which keeps the promise that nothing changes. The new tail is not cleared by
    // realloc, hence the zero fill.
    if (ownsData_ && words > size_) {
        block = static_cast<std::uint32_t*>(std::realloc(data_, 4 * static_cast<std::size_t>(words)));
        if (!block) return false;
        std::memset(block + size_, 0, 4 * static_cast<std::size_t>(words - size_));
    } else {
        // A shrink copies into a block of the new size rather than cutting
        // the old one in place: the freed block stays whole for the next
        // chunk that grows to it, where a cut would leave a sliver that
        // fits nothing (a save closes thousands of chunks).
        block = NewWords(data_, 4 * static_cast<std::size_t>(size_ < words ? size_ : words), words);
        if (!block) return false;
        if (ownsData_) std::free(data_);
    }
    data_ = block;
    size_ = words;
    ownsData_ = true;
    return true;
}

// Overwrites the record, so it may be called only for a kind that has no list yet; entries already
// there would be lost. With capacity 0 the list owns a null pointer, which both free and the
// realloc in ResizeList accept.
QzStateChunk::PositionList* QzStateChunk::MakeList(ListKind kind, std::int32_t capacity) {
    PositionList& list = listRecords_[kind];
    auto* entries =
        capacity > 0 ? static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(capacity), 4)) : nullptr;
    if (capacity > 0 && !entries) return nullptr;
    list = PositionList{0, capacity, PositionList::Entries{entries}};
    ownedLists_ |= static_cast<std::uint8_t>(1u << kind);
    lists_[kind] = &list;
    return &list;
}

// Makes the list hold `capacity` entries, never fewer than its `count`, in
// an allocation of its own (the first `count` kept, zero beyond): entries
// lying in the data's block or in an image read in place are copied out.
bool QzStateChunk::ResizeList(ListKind kind, std::int32_t capacity) {
    PositionList& list = listRecords_[kind];
    std::size_t n = static_cast<std::size_t>(capacity);
    std::int32_t* entries;
    // Owned entries go through realloc; borrowed ones are copied and left where they are, since
    // their memory belongs to the data block or the image. On failure the record is not touched,
    // so the old list stays usable.
    if (ownedLists_ & (1u << kind)) {
        entries = static_cast<std::int32_t*>(std::realloc(list.entries.data(), 4 * n));
        if (!entries) return false;
    } else {
        entries = n ? static_cast<std::int32_t*>(std::malloc(4 * n)) : nullptr;
        if (n && !entries) return false;
        if (list.count > 0) std::memcpy(entries, list.entries.data(), 4 * static_cast<std::size_t>(list.count));
        ownedLists_ |= static_cast<std::uint8_t>(1u << kind);
    }
    if (n > static_cast<std::size_t>(list.count))
        std::memset(entries + list.count, 0, 4 * (n - static_cast<std::size_t>(list.count)));
    list.entries = PositionList::Entries{entries};
    list.capacity = capacity;
    return true;
}

// The data version and the chunk version are not reset. Lists go before the words, because unowned
// entries may lie in the words' block.
void QzStateChunk::Clear() {
    FreeLists();
    ReleaseWords();
    cursor_ = nullptr;
    classId_ = 0;
    dataSize_ = 0;
    flags_ = 0;
}

void QzStateChunk::Clone(QzStateChunk* source) {
    // Cloning a chunk from itself must stop here, as Clear below would destroy the source.
    if (!source || source == this) return;
    Clear();
    dataVersion_ = source->dataVersion_;
    chunkVersion_ = source->chunkVersion_;
    classId_ = source->classId_;
    dataSize_ = source->dataSize_;
    flags_ = source->flags_;
    // An open source gives an open copy at the same place. The capacity is filled in at the end of
    // the method, once the copy's own block exists.
    if (source->cursor_) {
        OpenCursor();
        cursor_->position = source->cursor_->position;
        cursor_->lastIdentifier = source->cursor_->lastIdentifier;
    }
    for (int k = 0; k < kListKinds; ++k) {
        const PositionList* from = source->lists_[k];
        if (!from) continue;
        // The copy's lists get allocations of their own with no spare entries, even where the
        // source's entries lie behind its words.
        PositionList* list = MakeList(static_cast<ListKind>(k), from->count);
        if (!list) throw std::bad_alloc();
        list->count = from->count;
        if (from->count > 0)
            std::memcpy(list->entries.data(), from->entries.data(), 4 * static_cast<std::size_t>(from->count));
    }
    // While packed the data size counts bytes, never more than 4 per word.
    std::uint32_t words = dataSize_ < source->GetAllocatedWords() ? dataSize_ : source->GetAllocatedWords();
    // The smaller of the two numbers leaves out spare room in an open chunk. It is enough for
    // packed data too: 37 packed bytes in a 100-word block copy 37 words, and in a 10-word block
    // all 10.
    if (words > 0) {
        std::uint32_t* block = NewWords(source->data_, 4 * static_cast<std::size_t>(words), words);
        if (!block || !ReplaceWords(block, words)) throw std::bad_alloc();
    }
    if (cursor_) cursor_->capacity = GetAllocatedWords();
}

void QzStateChunk::StartWrite() {
    // Earlier content is dropped with its data: its positions would name
    // words that no longer exist.
    FreeLists();
    ReleaseWords();
    // The layout written from here on is the current one, so the version has to say so. Readers
    // choose the header length and the way ids are found by it. Class id, flags and data version
    // are kept.
    chunkVersion_ = QZ_CHUNK_VERSION;
    OpenCursor();
    dataSize_ = 0;
}

void QzStateChunk::StartRead() {
    // Rewinds an open chunk too. The capacity is set to the data size, so a later write may find
    // it smaller than the block; Reserve takes care not to shrink the block then.
    if (!cursor_) OpenCursor();
    cursor_->position = 0;
    cursor_->lastIdentifier = 0;
    cursor_->capacity = dataSize_;
}

void QzStateChunk::UpdateDataSize() {
    // The size follows the cursor upwards only. After a seek back to word 12 in data of 20 words
    // it stays 20, so nothing behind the cursor is lost.
    if (cursor_ && cursor_->position > dataSize_) dataSize_ = cursor_->position;
}

void QzStateChunk::CloseChunk() {
    if (!cursor_) return;
    UpdateDataSize();
    // A shrink that cannot be made keeps the larger block.
    if (dataSize_ == 0 || dataSize_ + 10 < GetAllocatedWords()) ResizeWords(dataSize_);
    cursor_ = nullptr;
    for (int k = 0; k < kListKinds; ++k) {
        PositionList* list = lists_[k];
        // Lists read from an image have a capacity equal to their count and are left where they
        // lie. Lists grown by a writer lose their spare entries.
        if (!list || list->count < 1 || list->capacity == list->count) continue;
        ResizeList(static_cast<ListKind>(k), list->count);
    }
}

void QzStateChunk::CloseIfExactClass(QZ_CLASSID objectClass) {
    // For a class other than the chunk's own the cursor stays open, so that more can be appended.
    // The data size is still brought up to date, because AddChunkAndDelete and the image code go
    // by it.
    if (objectClass == classId_)
        CloseChunk();
    else
        UpdateDataSize();
}

// ----------------------------------------------------------------- room

void QzStateChunk::Grow(std::uint32_t capacity) {
    // The cursor's capacity must follow the block, as Reserve decides by it whether there is room.
    if (!ResizeWords(capacity)) throw std::bad_alloc();
    if (cursor_) cursor_->capacity = capacity;
}

// Takes bytes, not words, and has to come before PutWord, which checks nothing. The block may
// move, so a pointer into the words must be fetched again afterwards.
void QzStateChunk::Reserve(std::uint32_t bytes) {
    if (!cursor_) return;
    std::uint32_t w = Words(bytes);
    if (cursor_->position + w <= cursor_->capacity && cursor_->capacity <= GetAllocatedWords()) return;
    // Growth is by 100 words or by the request, whichever is larger. At position 95 of 100, ten
    // more words give 200, while 250 more give 350.
    std::uint32_t capacity = cursor_->capacity + (w >= 100 ? w : 100);
    if (capacity < cursor_->position + w) capacity = cursor_->position + w;
    // After StartRead the capacity can be smaller than the block. Growing to less than the block
    // would cut off words that are still in use.
    if (capacity < GetAllocatedWords()) capacity = GetAllocatedWords();
    Grow(capacity);
}

void QzStateChunk::PutWord(std::uint32_t value) { data_[cursor_->position++] = value; }

QzStateChunk::PositionList* QzStateChunk::ListFor(ListKind kind) {
    PositionList* list = lists_[kind] ? lists_[kind] : MakeList(kind, 0);
    if (!list) throw std::bad_alloc();
    return list;
}

// A writer's entries: the list doubles (and holds the new ones) when they
// would fill it.
void QzStateChunk::AddEntries(ListKind kind, std::initializer_list<std::int32_t> entries) {
    PositionList* list = ListFor(kind);
    auto n = static_cast<std::int32_t>(entries.size());
    // Room is made before the list is quite full. Adding single entries to a new list takes the
    // capacity from 0 to 1, then 3, then 7. The added n makes the first step work, as twice 0
    // would give no room.
    if (list->count + n >= list->capacity && !ResizeList(kind, 2 * list->capacity + n)) throw std::bad_alloc();
    for (std::int32_t e : entries) list->entries[static_cast<std::size_t>(list->count++)] = e;
}

void QzStateChunk::AddEntry(ListKind kind, std::int32_t position) { AddEntries(kind, {position}); }

// The -1 tells readers of the list that the position names the count word of a sequence, not a
// single item. Both entries go in with one call, so a failed allocation cannot leave half a pair.
void QzStateChunk::AddSequenceEntry(ListKind kind, std::int32_t position) { AddEntries(kind, {-1, position}); }

// The entries of the first `kinds` lists, one list after the other as
// images lay them out; answers the words written.
std::uint32_t QzStateChunk::CopyLists(std::uint8_t* out, int kinds) const {
    // Absent and empty lists take no space, so the next list follows at once. The reader finds the
    // borders by the counts in the header.
    std::size_t words = 0;
    for (int k = 0; k < kinds; ++k) {
        const PositionList* list = lists_[k];
        if (!list || list->count < 1) continue;
        std::memcpy(out + 4 * words, list->entries.data(), 4 * static_cast<std::size_t>(list->count));
        words += static_cast<std::size_t>(list->count);
    }
    return static_cast<std::uint32_t>(words);
}

// -------------------------------------------------------------- writers

void QzStateChunk::WriteIdentifier(std::uint32_t id) {
    // The one writer that opens the chunk by itself; the others drop their value when no cursor is
    // open.
    if (!cursor_) StartWrite();
    Reserve(8);
    // Word 1 of an identifier links to the next one. With an identifier at 0 and three words of
    // data the next stands at 5, so data_[1] becomes 5. The chunk must start with an identifier:
    // otherwise this would overwrite its second data word.
    if (cursor_->lastIdentifier < cursor_->position) data_[cursor_->lastIdentifier + 1] = cursor_->position;
    cursor_->lastIdentifier = cursor_->position;
    PutWord(id);
    // Link 0 marks the end of the chain until another identifier is written.
    PutWord(0);
}

void QzStateChunk::WriteByte(std::int8_t value) {
    // A byte takes a whole word, with its sign extended: -1 is stored as 0xFFFFFFFF. ReadByte
    // keeps the low 8 bits.
    WriteDword(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

void QzStateChunk::WriteWord(std::uint16_t value) { WriteDword(value); }

void QzStateChunk::WriteDword(std::uint32_t value) {
    if (!cursor_) return;
    Reserve(4);
    PutWord(value);
}

void QzStateChunk::WriteInt(std::int32_t value) { WriteDword(static_cast<std::uint32_t>(value)); }

void QzStateChunk::WriteFloat(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteDword(bits);
}

void QzStateChunk::WriteGuid(QzGUID guid) {
    if (!cursor_) return;
    Reserve(8);
    PutWord(guid.d1);
    PutWord(guid.d2);
}

void QzStateChunk::WriteObjectID(QZ_ID id) {
    if (!cursor_) return;
    Reserve(4);
    // The position is noted before the word is put, while the cursor still points at it. Id 0 is
    // not listed, since there is nothing to remap.
    if (id) AddEntry(kIdList, static_cast<std::int32_t>(cursor_->position));
    PutWord(id);
}

void QzStateChunk::WriteObject(QzObject* object) { WriteObjectID(object ? object->GetID() : 0); }

void QzStateChunk::WriteWyObject(void* wyObject) {
    QzObject* owner = nullptr;
    if (wyObject)
        owner = static_cast<QzObject*>(
            QzRenderCall(&Wy3DFunctionTable::WyObject_GetQzObject, static_cast<WyObject*>(wyObject)));
    WriteObject(owner);
}

void QzStateChunk::WriteString(const char* text) {
    if (!cursor_) return;
    if (!text) {
        WriteDword(0);
        return;
    }
    // The stored size includes the closing zero: "abc" is stored as 4 and one data word. A null
    // text is a single 0, which ReadString turns back into null.
    std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text) + 1);
    WriteBuffer(static_cast<std::int32_t>(n), text);
}

void QzStateChunk::WriteBuffer(std::int32_t size, const void* data) {
    if (!cursor_) return;
    if (!data || size <= 0) {
        WriteDword(0);
        return;
    }
    std::uint32_t n = static_cast<std::uint32_t>(size);
    Reserve(4 + Words(n) * 4);
    PutWord(n);
    // The last word is cleared before the copy, so the padding has known contents. Five bytes take
    // two words, and the last three bytes are zero.
    data_[cursor_->position + Words(n) - 1] = 0;
    std::memcpy(data_ + cursor_->position, data, n);
    cursor_->position += Words(n);
}

void QzStateChunk::WriteArray(std::int32_t count, std::int32_t elementSize, const void* data) {
    if (!cursor_) return;
    // An empty array still takes two words, because ReadArray expects both the byte count and the
    // element count.
    if (!data || count <= 0 || elementSize <= 0) {
        Reserve(8);
        PutWord(0);
        PutWord(0);
        return;
    }
    std::uint32_t n = static_cast<std::uint32_t>(count) * static_cast<std::uint32_t>(elementSize);
    Reserve(8 + Words(n) * 4);
    PutWord(n);
    PutWord(static_cast<std::uint32_t>(count));
    if (Words(n)) data_[cursor_->position + Words(n) - 1] = 0;
    std::memcpy(data_ + cursor_->position, data, n);
    cursor_->position += Words(n);
}

void QzStateChunk::WriteObjectArray(QzObjectArray* array) {
    if (!cursor_) return;
    if (!array || array->GetCount() == 0) {
        WriteDword(0);
        return;
    }
    std::uint32_t count = static_cast<std::uint32_t>(array->GetCount());
    Reserve(4 * (count + 1));
    // The pair names the count word, so it must be added before the count is put. An empty array
    // writes 0 without an entry.
    AddSequenceEntry(kIdList, static_cast<std::int32_t>(cursor_->position));
    PutWord(count);
    std::uint32_t written = 0;
    for (array->Reset(); !array->EndOfList() && written < count; array->Next(), ++written) PutWord(array->GetDataId());
    // If the iteration ends before the announced count, zeros fill the gap. The number of ids has
    // to match the count, or the words that follow would be read and remapped as ids.
    for (; written < count; ++written) PutWord(0);
}

void QzStateChunk::WriteObjectArray(QzVirtualArray* array) {
    if (!cursor_) return;
    if (!array || array->GetCount() <= 0) {
        WriteDword(0);
        return;
    }
    std::uint32_t count = static_cast<std::uint32_t>(array->GetCount());
    Reserve(4 * (count + 1));
    AddSequenceEntry(kIdList, static_cast<std::int32_t>(cursor_->position));
    PutWord(count);
    for (std::uint32_t i = 0; i < count; ++i) PutWord(array->GetId(static_cast<int>(i)));
}

void QzStateChunk::StartObjectIDSequence(std::int32_t count) {
    if (!cursor_) return;
    Reserve(4);
    // The caller has to follow with exactly `count` calls of WriteObjectIDSequence. Those ids get
    // no entries of their own: this pair covers them, and a remap rewrites `count` words after the
    // count word, whatever they hold.
    AddSequenceEntry(kIdList, static_cast<std::int32_t>(cursor_->position));
    PutWord(static_cast<std::uint32_t>(count));
}

void QzStateChunk::WriteObjectIDSequence(QZ_ID id) { WriteDword(id); }

void QzStateChunk::WriteManagerInt(QzGUID guid, std::int32_t value) {
    if (!cursor_) return;
    Reserve(12);
    // The guid comes first and the value third, which is the order the remap walk and
    // ReadManagerInt expect. In a manager sequence the count stands before the guid.
    AddEntry(kManagerList, static_cast<std::int32_t>(cursor_->position));
    PutWord(guid.d1);
    PutWord(guid.d2);
    PutWord(static_cast<std::uint32_t>(value));
}

void QzStateChunk::StartManagerSequence(QzGUID guid, std::int32_t count) {
    if (!cursor_) return;
    Reserve(12);
    AddSequenceEntry(kManagerList, static_cast<std::int32_t>(cursor_->position));
    PutWord(static_cast<std::uint32_t>(count));
    PutWord(guid.d1);
    PutWord(guid.d2);
}

void QzStateChunk::WriteManagerSequence(std::int32_t value) { WriteInt(value); }

void QzStateChunk::WriteSubChunkBlock(QzStateChunk* chunk) {
    std::uint32_t a = static_cast<std::uint32_t>(Count(chunk->lists_[kIdList]));
    std::uint32_t b = static_cast<std::uint32_t>(Count(chunk->lists_[kChunkList]));
    std::uint32_t c = static_cast<std::uint32_t>(Count(chunk->lists_[kManagerList]));
    // The words and lists are taken by the sub-chunk's data size, so it should have been closed
    // before it is written here; words behind a still open cursor are not counted yet.
    std::uint32_t d = chunk->dataSize_;
    std::uint32_t s = 4 * d + 32 + 4 * (a + b + c);
    Reserve(s);
    // The size word does not count itself. With 3 data words and one id entry s is 12 + 32 + 4 =
    // 48 bytes, or 12 words, and 11 is stored.
    PutWord(s / 4 - 1);
    PutWord(static_cast<std::uint32_t>(chunk->classId_));
    // The casts to 16 bits keep a negative data version from spreading into the upper half, where
    // the chunk version goes.
    PutWord((static_cast<std::uint32_t>(static_cast<std::uint16_t>(chunk->chunkVersion_)) << 16) |
            static_cast<std::uint16_t>(chunk->dataVersion_));
    PutWord(d);
    PutWord(chunk->flags_);
    PutWord(a);
    PutWord(b);
    PutWord(c);
    if (d) {
        std::memcpy(data_ + cursor_->position, chunk->data_, 4 * static_cast<std::size_t>(d));
        cursor_->position += d;
    }
    // The nested positions are copied unchanged: they are relative to the sub-chunk's own data,
    // not to this chunk.
    cursor_->position += chunk->CopyLists(reinterpret_cast<std::uint8_t*>(data_ + cursor_->position), kListKinds);
}

void QzStateChunk::WriteSubChunk(QzStateChunk* chunk) {
    if (!cursor_) return;
    // A null sub-chunk is one word 0 and gets no entry in the list. A chunk cannot hold itself
    // either, as its own block would move while it is being copied.
    if (!chunk || chunk == this) {
        WriteDword(0);
        return;
    }
    Reserve(4);
    AddEntry(kChunkList, static_cast<std::int32_t>(cursor_->position));
    WriteSubChunkBlock(chunk);
}

void QzStateChunk::StartSubChunkSequence(std::int32_t count) {
    if (!cursor_) return;
    Reserve(4);
    AddSequenceEntry(kChunkList, static_cast<std::int32_t>(cursor_->position));
    PutWord(static_cast<std::uint32_t>(count));
}

void QzStateChunk::WriteSubChunkSequence(QzStateChunk* chunk) {
    if (!cursor_) return;
    // The zero word keeps the number of blocks equal to the count that StartSubChunkSequence
    // wrote.
    if (!chunk || chunk == this) {
        WriteDword(0);
        return;
    }
    WriteSubChunkBlock(chunk);
}

// -------------------------------------------------------------- readers

bool QzStateChunk::Have(std::uint32_t words) const {
    // The position is compared first, so the subtraction cannot wrap. Take checks nothing and
    // relies on this test.
    return cursor_ && size_ != 0 && cursor_->position <= dataSize_ && words <= dataSize_ - cursor_->position;
}

std::uint32_t QzStateChunk::Take() { return data_[cursor_->position++]; }

std::uint32_t QzStateChunk::GetRemainingWords() const {
    if (!cursor_ || size_ == 0 || cursor_->position >= dataSize_) return 0;
    return dataSize_ - cursor_->position;
}

int QzStateChunk::CheckCount(std::int64_t count, std::uint32_t wordsEach) {
    // Meant for a count read from the data, before memory is taken for it. With 10 words left, 4
    // items of 3 words need 12 and are refused with a console message; 3 items pass. `wordsEach` 0
    // is treated as 1.
    if (count >= 0 && static_cast<std::uint64_t>(count) * (wordsEach ? wordsEach : 1) <= GetRemainingWords()) return 1;
    ToConsole(QZ_TEXT_ERRORREADINGFILE);
    return 0;
}

int QzStateChunk::SeekIdentifier(std::uint32_t id) {
    if (size_ == 0 || dataSize_ == 0) return 0;
    if (!cursor_) OpenCursor()->capacity = dataSize_;
    std::uint32_t at = 0;
    // An identifier needs two words, its value and its link. The walk starts at word 0, takes the
    // first match, and leaves the cursor's place unchanged when there is none.
    while (at < dataSize_ && dataSize_ - at > 1) {
        if (data_[at] == id) {
            cursor_->lastIdentifier = at;
            cursor_->position = at + 2;
            return 1;
        }
        std::uint32_t link = data_[at + 1];
        // Links have to point forwards. A link that stands still or goes back would otherwise make
        // the walk run in circles.
        if (link == 0 || link <= at) return 0;
        at = link;
    }
    return 0;
}

int QzStateChunk::SeekIdentifierAndReturnSize(std::uint32_t id) {
    if (size_ == 0 || dataSize_ == 0) return 0;
    if (!cursor_) OpenCursor()->capacity = dataSize_;
    std::uint32_t at = 0;
    while (at < dataSize_ && dataSize_ - at > 1) {
        std::uint32_t link = data_[at + 1];
        if (data_[at] == id) {
            cursor_->lastIdentifier = at;
            cursor_->position = at + 2;
            // The section runs to the next identifier, or to the end of the data when the link is
            // 0 or unusable. An identifier at 0 with link 5 has 5 - 0 - 2 = 3 words, so 12 bytes
            // are answered.
            std::uint32_t next = (link == 0 || link <= at || link > dataSize_) ? dataSize_ : link;
            return static_cast<int>((next - at - 2) * 4);
        }
        if (link == 0 || link <= at) return 0;
        at = link;
    }
    return 0;
}

QzChunkIdentifiers::QzChunkIdentifiers(QzStateChunk* chunk) : chunk_(chunk) {
    // The table is built once from the chunk as it is now. Identifiers written later are not found
    // through it, and the chunk must outlive this object.
    if (!chunk || chunk->size_ == 0) return;
    const std::uint32_t* data = chunk->data_;
    const std::uint32_t size = chunk->dataSize_;
    // The same walk as SeekIdentifier's, to the same end.
    std::uint32_t at = 0;
    while (at < size && size - at > 1) {
        first_.emplace_back(data[at], at);
        const std::uint32_t link = data[at + 1];
        if (link == 0 || link <= at) break;
        at = link;
    }
    // The chain's places grow: sorted by identifier then place, the first
    // of each identifier is its first in the chain.
    std::sort(first_.begin(), first_.end());
    // From (7, 0), (7, 12) and (9, 5) the pairs (7, 0) and (9, 5) stay, so a seek lands on the
    // same place as SeekIdentifier.
    first_.erase(
        std::unique(first_.begin(), first_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        first_.end());
}

int QzChunkIdentifiers::Seek(std::uint32_t id) {
    QzStateChunk* c = chunk_;
    if (!c || c->size_ == 0 || c->dataSize_ == 0) return 0;
    if (!c->cursor_) c->OpenCursor()->capacity = c->dataSize_;
    // No place is below 0, so searching for (id, 0) finds the first pair with that identifier, or
    // the next higher identifier when it is missing.
    const auto it = std::lower_bound(first_.begin(), first_.end(), std::pair<std::uint32_t, std::uint32_t>(id, 0));
    if (it == first_.end() || it->first != id) return 0;
    c->cursor_->lastIdentifier = it->second;
    c->cursor_->position = it->second + 2;
    return 1;
}

std::uint32_t QzStateChunk::ReadIdentifier() {
    if (!Have(2)) return 0;
    // Remembered so that SkipIdentifier can find the link of this identifier. The link word itself
    // is taken and dropped below.
    cursor_->lastIdentifier = cursor_->position;
    std::uint32_t id = Take();
    Take();
    return id;
}

void QzStateChunk::SkipIdentifier() {
    if (!cursor_ || size_ == 0 || cursor_->lastIdentifier + 1 >= dataSize_) return;
    std::uint32_t link = data_[cursor_->lastIdentifier + 1];
    cursor_->position = link <= dataSize_ ? link : dataSize_;
}

std::uint8_t QzStateChunk::ReadByte() {
    if (!Have(1)) return 0;
    return static_cast<std::uint8_t>(Take() & 0xFF);
}

std::uint16_t QzStateChunk::ReadWord() {
    if (!Have(1)) return 0;
    return static_cast<std::uint16_t>(Take() & 0xFFFF);
}

std::uint32_t QzStateChunk::ReadDword() {
    if (!Have(1)) {
        ToConsole(QZ_TEXT_ERRORREADINGFILE);
        return 0;
    }
    return Take();
}

std::int32_t QzStateChunk::ReadInt() { return static_cast<std::int32_t>(ReadDword()); }

float QzStateChunk::ReadFloat() {
    if (!Have(1)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0.0f;
    }
    std::uint32_t bits = Take();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

QzGUID QzStateChunk::ReadGuid() {
    if (!Have(2)) return QzGUID(0, 0);
    std::uint32_t a = Take();
    std::uint32_t b = Take();
    return QzGUID(a, b);
}

QZ_ID QzStateChunk::ReadObjectIDWord(bool& ok) {
    // `ok` tells a stored id 0 from words that are not there, as both answer 0.
    ok = false;
    if (!Have(1)) return 0;
    if (chunkVersion_ <= 3) {
        // In the older layout an id of 0 is a single word, and any other id stands behind three
        // marker words. From position 10 the id is then at 13, and the cursor ends at 14.
        std::uint32_t first = data_[cursor_->position];
        if (first == 0) {
            ++cursor_->position;
            ok = true;
            return 0;
        }
        if (!Have(4)) return 0;
        cursor_->position += 3;
    }
    ok = true;
    return Take();
}

QZ_ID QzStateChunk::ReadObjectID() {
    bool ok;
    QZ_ID id = ReadObjectIDWord(ok);
    if (!ok) ToConsole(QZ_TEXT_CHUNKREADERROR);
    return id;
}

QzObject* QzStateChunk::ReadObject() {
    bool ok;
    QZ_ID id = ReadObjectIDWord(ok);
    if (!ok) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return nullptr;
    }
    return QzGetObject(id);
}

QZ_ID QzStateChunk::ReadObjectID(QZ_CLASSID expected) { return Checked(ReadObjectID(), expected); }

QZ_ID QzStateChunk::ReadObjectID(QZ_CLASSID expected, QZ_CLASSID alternative) {
    return QzCheckReference(ReadObjectID(), expected, alternative);
}

QzObject* QzStateChunk::ReadObject(QZ_CLASSID expected) { return QzGetObject(ReadObjectID(expected)); }

void* QzStateChunk::ReadWyObject(QZ_CLASSID expected) {
    QzObject* object = ReadObject(expected);
    return object ? QzGetSceneServices().GetWyObject(object) : nullptr;
}

void* QzStateChunk::ReadWyObject() {
    bool ok;
    QZ_ID id = ReadObjectIDWord(ok);
    if (!ok) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return nullptr;
    }
    QzObject* object = QzGetObject(id);
    return object ? QzGetSceneServices().GetWyObject(object) : nullptr;
}

std::int32_t QzStateChunk::ReadString(char** text) {
    if (!Have(1)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    // Kept so that a text whose bytes are missing leaves the cursor at its size word, as if
    // nothing had been read.
    std::uint32_t start = cursor_->position;
    std::int32_t n = static_cast<std::int32_t>(Take());
    if (n < 1) {
        if (text) *text = nullptr;
        return n;
    }
    std::uint32_t w = Words(static_cast<std::uint32_t>(n));
    if (!Have(w)) {
        cursor_->position = start;
        ToConsole(QZ_TEXT_ERRORREADINGFILE);
        if (text) *text = nullptr;
        return 0;
    }
    if (text) {
        // One byte more than stored, so that a text without its zero still ends.
        char* copy = new (std::nothrow) char[static_cast<std::size_t>(n) + 1];
        // Without memory the text becomes null, but its size is still answered and its words are
        // passed over, so reading can go on behind it. The caller releases a returned text with
        // delete[].
        if (copy) {
            std::memcpy(copy, data_ + cursor_->position, static_cast<std::size_t>(n));
            copy[n] = 0;
        }
        *text = copy;
    }
    cursor_->position += w;
    return n;
}

std::int32_t QzStateChunk::ReadBuffer(void** data) {
    if (!Have(1)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    std::uint32_t start = cursor_->position;
    std::int32_t size = static_cast<std::int32_t>(Take());
    if (size < 1) {
        if (data) *data = nullptr;
        return size;
    }
    std::uint32_t w = Words(static_cast<std::uint32_t>(size));
    if (!Have(w)) {
        cursor_->position = start;
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    if (data) {
        auto* copy = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)];
        if (!copy) {
            *data = nullptr;
            // The payload is passed over even when it cannot be copied, so the next read still
            // starts at the right word.
            cursor_->position += w;
            return 0;
        }
        std::memcpy(copy, data_ + cursor_->position, static_cast<std::size_t>(size));
        *data = copy;
    }
    cursor_->position += w;
    return size;
}

std::int32_t QzStateChunk::ReadAndFillBuffer(void* destination, std::size_t capacity) {
    if (!Have(1)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    std::uint32_t start = cursor_->position;
    std::int32_t size = static_cast<std::int32_t>(Take());
    if (size < 1) return size;
    std::uint32_t w = Words(static_cast<std::uint32_t>(size));
    // A buffer that does not fit the destination is refused whole, with the cursor back at the
    // size word. A size below 1 was answered above and leaves the destination untouched.
    if (!Have(w) || static_cast<std::size_t>(size) > capacity || !destination) {
        cursor_->position = start;
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    std::memcpy(destination, data_ + cursor_->position, static_cast<std::size_t>(size));
    cursor_->position += w;
    return size;
}

std::int32_t QzStateChunk::ReadArray(void** data) {
    if (data) *data = nullptr;
    if (!Have(2)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    std::uint32_t start = cursor_->position;
    std::int32_t n = static_cast<std::int32_t>(Take());
    // The first word is the payload in bytes, the second the number of elements. The element count
    // is answered, while the byte count decides how far the cursor moves.
    std::int32_t count = static_cast<std::int32_t>(Take());
    if (n < 1 || count < 1) {
        // A declared payload still has to be passed over.
        if (n > 0 && Have(Words(static_cast<std::uint32_t>(n))))
            cursor_->position += Words(static_cast<std::uint32_t>(n));
        return 0;
    }
    std::uint32_t w = Words(static_cast<std::uint32_t>(n));
    if (!Have(w)) {
        cursor_->position = start;
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    if (data) {
        auto* copy = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)];
        if (copy) std::memcpy(copy, data_ + cursor_->position, static_cast<std::size_t>(n));
        *data = copy;
    }
    cursor_->position += w;
    return count;
}

namespace {

// Reads the count of an object array (skipping the older layout's marker
// words); false when the words are not there.
bool ArrayHead(std::uint32_t* data, std::uint32_t size, std::uint32_t& position, std::uint32_t& count, bool older) {
    // Works on a copy of the cursor position, so a failure here leaves the caller's cursor where
    // it was.
    if (position >= size) return false;
    if (older) {
        if (data[position] == 0) {
            ++position;
            count = 0;
            return true;
        }
        // Five marker words and the count must be there. An empty older array is one word 0
        // without markers, handled above.
        if (size - position < 6) return false;
        position += 5;
    }
    count = data[position++];
    return true;
}

}  // namespace

void QzStateChunk::ReadObjectArray(QzObjectArray* array) { ReadObjectArray(array, kAnyClass); }

void QzStateChunk::ReadObjectArray(QzObjectArray* array, QZ_CLASSID expected) {
    if (array) array->Clear();
    if (!cursor_ || size_ == 0) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return;
    }
    std::uint32_t pos = cursor_->position, count = 0;
    if (!ArrayHead(data_, dataSize_, pos, count, chunkVersion_ <= 3)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return;
    }
    cursor_->position = pos;
    if (count == 0) return;
    // The count is checked before an id is read. On refusal the array stays empty and the cursor
    // stands right behind the count word.
    if (count > dataSize_ - pos) {
        ToConsole("Error: Object Array Size");
        return;
    }
    if (array)
        for (std::uint32_t i = 0; i < count; ++i)
            if (QZ_ID id; KeptEntry(data_[pos + i], expected, &id)) array->InsertRearNoCheck(id);
    cursor_->position = pos + count;
}

void QzStateChunk::ReadObjectArray(QzVirtualArray* array) { ReadObjectArray(array, kAnyClass); }

void QzStateChunk::ReadObjectArray(QzVirtualArray* array, QZ_CLASSID expected) {
    if (array) array->Clear(false);
    if (!cursor_ || size_ == 0) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return;
    }
    std::uint32_t pos = cursor_->position, count = 0;
    if (!ArrayHead(data_, dataSize_, pos, count, chunkVersion_ <= 3)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return;
    }
    cursor_->position = pos;
    if (count == 0) return;
    if (count > dataSize_ - pos) {
        ToConsole("Error: Object Array Size");
        return;
    }
    if (array) {
        // Room for the stored count is reserved once. The bound above limits it to the words
        // really present, so a wild count cannot ask for huge memory.
        array->Reserve(static_cast<int>(count));
        for (std::uint32_t i = 0; i < count; ++i)
            if (QZ_ID id; KeptEntry(data_[pos + i], expected, &id)) array->AppendId(id);
    }
    cursor_->position = pos + count;
}

QzObjectArray* QzStateChunk::ReadObjectArray() { return ReadObjectArray(kAnyClass); }

QzObjectArray* QzStateChunk::ReadObjectArray(QZ_CLASSID expected) {
    if (!cursor_ || size_ == 0) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return nullptr;
    }
    std::uint32_t pos = cursor_->position, count = 0;
    if (!ArrayHead(data_, dataSize_, pos, count, chunkVersion_ <= 3)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return nullptr;
    }
    cursor_->position = pos;
    // An empty array is answered as null, just like a failure, but without a console message. A
    // returned array belongs to the caller, as no pointer to it is kept.
    if (count == 0) return nullptr;
    if (count > dataSize_ - pos) {
        ToConsole("Error: Object Array Size");
        return nullptr;
    }
    QzObjectArray* array = CreateQzObjectArray();
    if (array)
        for (std::uint32_t i = 0; i < count; ++i)
            if (QZ_ID id; KeptEntry(data_[pos + i], expected, &id)) array->InsertRearNoCheck(id);
    cursor_->position = pos + count;
    return array;
}

std::int32_t QzStateChunk::ReadManagerInt(QzGUID* guid) {
    if (!Have(3)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        if (guid) *guid = QzGUID(0, 0);
        return 0;
    }
    std::uint32_t a = Take();
    std::uint32_t b = Take();
    if (guid) *guid = QzGUID(a, b);
    return static_cast<std::int32_t>(Take());
}

std::int32_t QzStateChunk::StartManagerReadSequence(QzGUID* guid) {
    if (!Have(3)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        if (guid) *guid = QzGUID(0, 0);
        return 0;
    }
    // The count comes before the guid, and the caller then takes that many values with
    // ReadManagerIntSequence.
    std::int32_t count = static_cast<std::int32_t>(Take());
    std::uint32_t a = Take();
    std::uint32_t b = Take();
    if (guid) *guid = QzGUID(a, b);
    return count;
}

std::int32_t QzStateChunk::ReadManagerIntSequence() {
    if (!Have(1)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return 0;
    }
    return static_cast<std::int32_t>(Take());
}

std::int32_t QzStateChunk::StartReadSequence() { return ReadManagerIntSequence(); }

QZ_ID QzStateChunk::ReadObjectIDSequence() { return static_cast<QZ_ID>(ReadManagerIntSequence()); }

QZ_ID QzStateChunk::ReadObjectIDSequence(QZ_CLASSID expected) { return Checked(ReadObjectIDSequence(), expected); }

QzStateChunk* QzStateChunk::ReadSubChunk() {
    if (!Have(1)) {
        ToConsole(QZ_TEXT_CHUNKREADERROR);
        return nullptr;
    }
    std::uint32_t start = cursor_->position;
    std::int32_t s = static_cast<std::int32_t>(data_[start]);
    // At least one word is left here, so dataSize_ - start - 1 cannot wrap. A block that reaches
    // past the data gives null with the cursor still at its size word.
    if (s < 1 || static_cast<std::uint32_t>(s) > dataSize_ - start - 1) {
        // The size word is consumed; a null sub-chunk is one word 0.
        if (s < 1) ++cursor_->position;
        return nullptr;
    }
    std::uint32_t end = start + 1 + static_cast<std::uint32_t>(s);
    const std::uint32_t* w = data_ + start + 1;
    std::uint32_t words = static_cast<std::uint32_t>(s);
    auto* chunk = new (std::nothrow) QzStateChunk(static_cast<QZ_CLASSID>(w[0]));
    if (!chunk) return nullptr;
    bool older =
        chunkVersion_ < 4 || (words >= 2 && static_cast<std::uint64_t>(words) == static_cast<std::uint64_t>(w[1]) + 4);
    if (older) {
        if (words < 3) {
            delete chunk;
            return nullptr;
        }
        std::uint32_t d = w[1];
        // Three words stand before the data here; the test above makes sure they exist, so words -
        // 3 cannot wrap.
        if (d > words - 3) {
            delete chunk;
            return nullptr;
        }
        chunk->flags_ = w[2];
        const std::uint32_t none[kListKinds] = {0, 0, 0};
        if (!chunk->TakeImage(reinterpret_cast<const std::uint8_t*>(w + 3), d, none, false)) {
            delete chunk;
            return nullptr;
        }
        chunk->dataSize_ = d;
        cursor_->position = end;
        return chunk;
    }
    // The version of this enclosing chunk chooses the header, because the writer laid the block
    // out by it. The sub-chunk's own version is stored inside that header.
    std::uint32_t header = chunkVersion_ >= 5 ? 7 : 6;  // words after the size word
    if (words < header) {
        delete chunk;
        return nullptr;
    }
    std::uint32_t versions = w[1];
    std::uint64_t d = w[2], a = w[4], b = w[5], c = header == 7 ? w[6] : 0;
    // Summed in 64 bits, so that counts near the 32-bit limit cannot wrap into a small total. The
    // lists are looked at only after this test.
    if (header + d + a + b + c > words) {
        delete chunk;
        return nullptr;
    }
    const auto* entries = reinterpret_cast<const std::uint8_t*>(w + header + d);
    if (!ListsValid(entries, a, b, c, d)) {
        delete chunk;
        return nullptr;
    }
    chunk->dataVersion_ = static_cast<std::int16_t>(versions & 0xFFFF);
    chunk->chunkVersion_ = static_cast<std::int16_t>(versions >> 16);
    chunk->flags_ = w[3];
    const std::uint32_t counts[kListKinds] = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                              static_cast<std::uint32_t>(c)};
    // The words are copied, so the sub-chunk does not depend on this chunk's block. The cursor
    // moves past the block only once everything has succeeded.
    if (!chunk->TakeImage(reinterpret_cast<const std::uint8_t*>(w + header), static_cast<std::uint32_t>(d), counts,
                          false)) {
        delete chunk;
        return nullptr;
    }
    cursor_->position = end;
    return chunk;
}

// ---------------------------------------------------- merging, remapping

void QzStateChunk::AddChunk(QzStateChunk* other) {
    if (!cursor_ || !other || other == this || other->size_ == 0 || other->dataSize_ == 0) return;
    std::uint32_t d = other->dataSize_;
    // While packed the data size counts bytes and can exceed the words of the block; copying that
    // many words would read past its end.
    if (other->GetAllocatedWords() < d) return;
    std::uint32_t p = cursor_->position;
    Reserve(4 * d);
    std::memcpy(data_ + p, other->data_, 4 * static_cast<std::size_t>(d));
    // Hooks the appended chain onto the last identifier here. With that identifier at 5 and 8
    // words written, data_[6] becomes 8. In an empty chunk both positions are 0 and there is
    // nothing to link.
    if (cursor_->lastIdentifier != p && cursor_->lastIdentifier + 1 < GetAllocatedWords())
        data_[cursor_->lastIdentifier + 1] = p;
    // Rebase the appended identifier chain.
    std::uint32_t at = 0, last = 0;
    while (at < d && d - at > 1) {
        last = at;
        std::uint32_t link = data_[p + at + 1];
        if (link == 0) break;
        if (link <= at || link >= d) {  // a broken chain ends here
            data_[p + at + 1] = 0;
            break;
        }
        // Links count from the start of the other chunk's data. Appended at 8, a link of 4 becomes
        // 12, and the last identifier found becomes the one that the next WriteIdentifier links
        // from.
        data_[p + at + 1] = link + p;
        at = link;
    }
    cursor_->lastIdentifier = p + last;
    for (int k = 0; k < kListKinds; ++k) {
        const PositionList* from = other->lists_[k];
        if (!from || from->count < 1) continue;
        auto kind = static_cast<ListKind>(k);
        PositionList* list = ListFor(kind);
        if (list->count + from->count >= list->capacity && !ResizeList(kind, list->capacity + from->count))
            throw std::bad_alloc();
        for (std::int32_t i = 0; i < from->count; ++i) {
            std::int32_t e = from->entries[static_cast<std::size_t>(i)];
            // Positions move by p, while the -1 of a pair stays as it is: appended at 8, the
            // entries 6, -1, 2 become 14, -1, 10. Positions inside nested sub-chunks are relative
            // to those and need no change.
            list->entries[static_cast<std::size_t>(list->count++)] = e >= 0 ? e + static_cast<std::int32_t>(p) : e;
        }
    }
    cursor_->position = p + d;
}

void QzStateChunk::AddChunkAndDelete(QzStateChunk* other) {
    // On this early return `other` is not deleted and stays with the caller. QzStartDerivedChunk
    // tests for data first for that reason.
    if (!cursor_ || !other || other == this || other->size_ == 0) return;
    bool untouched = cursor_->position == 0 && cursor_->capacity == 0 && cursor_->lastIdentifier == 0 &&
                     !lists_[kIdList] && !lists_[kChunkList] && !lists_[kManagerList];
    if (untouched) {
        // The other chunk's words and lists are taken as they lie.
        ReleaseWords();
        data_ = other->data_;
        size_ = other->size_;
        ownsData_ = other->ownsData_;
        // `other` is deleted at the end, so it must give up what was taken; otherwise its
        // destructor would free memory that this chunk now uses.
        other->data_ = nullptr;
        other->size_ = 0;
        other->ownsData_ = false;
        // Only the records of lists in use hold values.
        for (int k = 0; k < kListKinds; ++k) {
            lists_[k] = nullptr;
            if (!other->lists_[k]) continue;
            // The record is copied and the pointer set to this chunk's own record, since the other
            // one goes away with `other`. Entries lying behind the words stay valid, because their
            // block was taken over as well.
            listRecords_[k] = other->listRecords_[k];
            lists_[k] = &listRecords_[k];
            other->lists_[k] = nullptr;
        }
        ownedLists_ = other->ownedLists_;
        other->ownedLists_ = 0;
        dataSize_ = other->dataSize_;
        if (other->cursor_) {
            cursor_->position = other->cursor_->position;
            cursor_->lastIdentifier = other->cursor_->lastIdentifier;
            *other->cursor_ = Cursor{};
        } else {
            // A closed chunk: go on after its data and its last identifier.
            cursor_->position = dataSize_;
            // Follows the links to the last identifier, so that the next WriteIdentifier continues
            // the chain instead of breaking it.
            std::uint32_t at = 0;
            while (at < dataSize_ && dataSize_ - at > 1) {
                std::uint32_t link = data_[at + 1];
                if (link == 0 || link <= at || link >= dataSize_) break;
                at = link;
            }
            cursor_->lastIdentifier = dataSize_ >= 2 ? at : 0;
        }
        // The data size of packed words is in bytes and can lie beyond the block, so the position
        // is held inside it.
        if (cursor_->position > GetAllocatedWords()) cursor_->position = GetAllocatedWords();
        cursor_->capacity = GetAllocatedWords();
        other->dataSize_ = 0;
    } else {
        // An open chunk's data size may lag behind its cursor, and AddChunk copies by the data
        // size.
        if (other->cursor_) other->UpdateDataSize();
        AddChunk(other);
    }
    delete other;
}

void QzStateChunk::RemapObjectIds(QZ_ID (*translate)(QZ_ID, void*), void* context) {
    if (size_ == 0 || dataSize_ == 0 || !translate || GetAllocatedWords() < dataSize_) return;
    // A chunk of the current layouts without id or sub-chunk positions holds
    // no id: most chunks of a file are left at once.
    if (chunkVersion_ > 3 && Count(lists_[kIdList]) == 0 && Count(lists_[kChunkList]) == 0) return;
    // The ids are rewritten where they lie. Words read in place are thereby changed in the
    // caller's image, and packed words must be unpacked first, as the positions name unpacked
    // words.
    Walk walk(Walk::kIds, data_, dataSize_);
    walk.translate = translate;
    walk.context = context;
    walk.Run(dataSize_, chunkVersion_, lists_);
}

void QzStateChunk::RemapObjectIds() {
    if (QzObjectManager* manager = QzGetObjectManager()) RemapObjectIds(&ManagerTranslate, manager);
}

void QzStateChunk::RemapObject(QZ_ID oldId, QZ_ID newId) {
    // Replaces one id and leaves the others as they are, by running the general walk with a
    // translation that compares against this pair.
    RemapPair pair{oldId, newId};
    RemapObjectIds(&PairTranslate, &pair);
}

void QzStateChunk::RemapManagerInt(QzGUID guid, const std::int32_t* table, std::int32_t tableSize) {
    if (!table || size_ == 0 || dataSize_ == 0 || GetAllocatedWords() < dataSize_) return;
    // Manager values are found only through the manager and sub-chunk
    // positions (older layouts carry none).
    if (Count(lists_[kManagerList]) == 0 && Count(lists_[kChunkList]) == 0) return;
    Walk walk(Walk::kManagers, data_, dataSize_);
    // Only values stored under this guid are looked up in the table, so other managers' values in
    // the same chunk keep their numbers.
    walk.guid = guid;
    walk.table = table;
    walk.tableSize = tableSize;
    walk.Run(dataSize_, chunkVersion_, lists_);
}

// --------------------------------------------------------------- images

std::int32_t QzStateChunk::ConvertToBuffer(void* buffer) {
    // Images of chunks read from version-4 sources keep their 6-word header,
    // so that ConvertFromBuffer reads them back the way they were.
    std::uint32_t header = chunkVersion_ <= 4 ? 6 : 7;
    std::uint32_t a = static_cast<std::uint32_t>(Count(lists_[kIdList]));
    std::uint32_t b = static_cast<std::uint32_t>(Count(lists_[kChunkList]));
    std::uint32_t c = header == 7 ? static_cast<std::uint32_t>(Count(lists_[kManagerList])) : 0;
    std::uint32_t d = size_ == 0 ? 0 : dataSize_;
    std::uint32_t size = 4 * (header + d + a + b + c);
    // A null buffer asks for the size alone, so a caller can call twice and allocate in between.
    // The buffer has to hold that many bytes, as no capacity is passed.
    if (!buffer) return static_cast<std::int32_t>(size);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t head[7] = {(static_cast<std::uint32_t>(static_cast<std::uint16_t>(chunkVersion_)) << 16) |
                                 static_cast<std::uint16_t>(dataVersion_),
                             static_cast<std::uint32_t>(classId_),
                             d,
                             flags_,
                             a,
                             b,
                             c};
    std::memcpy(out, head, 4 * header);
    out += 4 * header;
    if (d) {
        std::memcpy(out, data_, 4 * static_cast<std::size_t>(d));
        out += 4 * static_cast<std::size_t>(d);
    }
    // The index of the manager list equals the number of lists before it, so the six-word header
    // gets the id and sub-chunk lists only. This matches the count `c`, which is 0 in that case.
    CopyLists(out, header == 7 ? kListKinds : kManagerList);
    return static_cast<std::int32_t>(size);
}

int QzStateChunk::ConvertFromBuffer(const void* image) {
    if (!image) return 0;
    const auto* w = static_cast<const std::uint32_t*>(image);
    std::size_t header = static_cast<std::int16_t>(w[0] >> 16) <= 4 ? 6 : 7;
    // The size is worked out from the image's own header, so the caller must vouch that the whole
    // image is there. A version 5 header with 10 data words and lists of 2, 0 and 1 gives 4 * 20 =
    // 80 bytes.
    std::size_t size = 4 * (header + static_cast<std::size_t>(w[2]) + w[4] + w[5] + (header == 7 ? w[6] : 0));
    return ConvertFromBuffer(image, size);
}

int QzStateChunk::ConvertFromBuffer(const void* image, std::size_t size) {
    // Read by copy: the image itself is not changed.
    return ReadImage(image, size, false);
}

int QzStateChunk::ConvertFromBufferInPlace(void* image, std::size_t size) {
    // An image whose address is not a multiple of 4 cannot be used as words and is copied instead.
    // One used in place must outlive the chunk's use of it, and remaps write into it.
    return ReadImage(image, size, image && reinterpret_cast<std::uintptr_t>(image) % alignof(std::uint32_t) == 0);
}

int QzStateChunk::ReadImage(const void* image, std::size_t size, bool inPlace) {
    if (!image) return 0;
    // The old content goes before the image is checked, so an invalid image leaves an empty chunk.
    // A null image, refused above, leaves the chunk as it was.
    Clear();
    ChunkImageLayout l;
    if (!ReadChunkImageLayout(image, size, l)) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    const std::uint32_t counts[kListKinds] = {static_cast<std::uint32_t>(l.a), static_cast<std::uint32_t>(l.b),
                                              static_cast<std::uint32_t>(l.c)};
    if (!TakeImage(bytes + 4 * l.header, static_cast<std::uint32_t>(l.d), counts, inPlace)) return 0;
    dataVersion_ = static_cast<std::int16_t>(l.head[0] & 0xFFFF);
    chunkVersion_ = static_cast<std::int16_t>(l.head[0] >> 16);
    classId_ = static_cast<QZ_CLASSID>(l.head[1]);
    flags_ = l.head[3];
    return 1;
}

bool QzChunkImageValid(const void* image, std::size_t size, QZ_CLASSID& classId, std::uint32_t& dataSize) {
    ChunkImageLayout l;
    // Applies the same test as ReadImage without building a chunk. Both results are left unset
    // when the answer is false.
    if (!image || !ReadChunkImageLayout(image, size, l)) return false;
    classId = static_cast<QZ_CLASSID>(l.head[1]);
    dataSize = static_cast<std::uint32_t>(l.d);
    return true;
}

// The data words and, right after them, the lists' entries, as an image
// lays them out: copied into one allocation, or used where they lie. The
// chunk holds no words nor lists before. Kept in its callers: one call per
// entry of a file.
[[gnu::always_inline]] inline bool QzStateChunk::TakeImage(const std::uint8_t* words, std::uint32_t dataSize,
                                                           const std::uint32_t (&counts)[kListKinds], bool inPlace) {
    // With 10 data words and lists of 2, 0 and 1 entries the block has 13 words. `size_` is 10,
    // the id entries start at word 10 and the manager entry is word 12.
    std::size_t total = static_cast<std::size_t>(dataSize) + counts[0] + counts[1] + counts[2];
    if (total == 0) return true;
    std::uint32_t* block;
    if (inPlace) {
        block = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(words));
    } else {
        block = static_cast<std::uint32_t*>(std::malloc(4 * total));
        if (!block) return false;
        std::memcpy(block, words, 4 * total);
    }
    data_ = block;
    size_ = dataSize;
    ownsData_ = !inPlace;
    dataSize_ = dataSize;
    auto* entries = reinterpret_cast<std::int32_t*>(block + dataSize);
    for (int k = 0; k < kListKinds; ++k) {
        if (counts[k] == 0) continue;
        auto n = static_cast<std::int32_t>(counts[k]);
        // No ownership bit is set, because these entries are part of the block. FreeLists
        // therefore leaves them alone, and DetachLists copies them out before the block goes.
        listRecords_[k] = PositionList{n, n, PositionList::Entries{entries}};
        lists_[k] = &listRecords_[k];
        entries += counts[k];
    }
    return true;
}

// -------------------------------------------------------------- packing

void QzStateChunk::AttachData(const void* bytes, std::uint32_t byteCount, std::uint32_t dataSize) {
    // 37 bytes take 10 words, and the last three bytes are zero. A data size of 37 is then kept as
    // a byte count, while one of 50 is more than was given and falls back to 10.
    std::uint32_t words = Words(byteCount);
    std::uint32_t* block = words ? NewWords(bytes, byteCount, words) : nullptr;
    if (!block) words = 0;
    if (!ReplaceWords(block, words)) words = 0;
    // Never claim more words than were given.
    dataSize_ = dataSize <= byteCount ? dataSize : words;
    if (dataSize_ > byteCount) dataSize_ = 0;
    if (cursor_) cursor_->capacity = GetAllocatedWords();
}

int QzStateChunk::Pack() {
    if (size_ == 0 || dataSize_ == 0 || GetAllocatedWords() < dataSize_) return 0;
    // The output may be no larger than the input. Data that does not shrink makes compress2 fail,
    // and the chunk stays unpacked and unchanged.
    uLongf packed = 4 * static_cast<uLongf>(dataSize_);
    std::uint32_t* out = NewWords(nullptr, 0, dataSize_);
    if (!out) return 0;
    if (compress2(reinterpret_cast<Bytef*>(out), &packed, reinterpret_cast<const Bytef*>(data_),
                  4 * static_cast<uLong>(dataSize_), QzGetCompressionLevel()) != Z_OK) {
        std::free(out);
        return 0;
    }
    if (!ReplaceWords(out, dataSize_)) return 0;
    // From here on the data size is in bytes. The size before packing is not kept, so the caller
    // has to remember it for UnPack.
    dataSize_ = static_cast<std::uint32_t>(packed);
    if (cursor_) cursor_->capacity = GetAllocatedWords();
    return 1;
}

int QzStateChunk::UnPack(std::int32_t unpackedSize) {
    if (size_ == 0 || unpackedSize < 4 || dataSize_ > 4 * static_cast<std::uint64_t>(GetAllocatedWords())) return 0;
    // Asked before memory is taken for the claimed size, which may come from a file.
    if (!QzPlausibleUnpackedSize(static_cast<std::uint64_t>(unpackedSize), dataSize_)) return 0;
    std::uint32_t words = static_cast<std::uint32_t>(unpackedSize) / 4;
    std::uint32_t* out = NewWords(nullptr, 0, Words(static_cast<std::uint32_t>(unpackedSize)));
    if (!out) return 0;
    uLongf length = static_cast<uLongf>(unpackedSize);
    if (uncompress(reinterpret_cast<Bytef*>(out), &length, reinterpret_cast<const Bytef*>(data_), dataSize_) != Z_OK) {
        std::free(out);
        return 0;
    }
    if (!ReplaceWords(out, Words(static_cast<std::uint32_t>(unpackedSize)))) return 0;
    // Back to whole words, from what zlib really produced. A size of 10 bytes allocates 3 words
    // but counts 2, as the odd bytes do not make a full word.
    dataSize_ = static_cast<std::uint32_t>(length) / 4 < words ? static_cast<std::uint32_t>(length) / 4 : words;
    if (cursor_) cursor_->capacity = GetAllocatedWords();
    return 1;
}

std::uint32_t QzStateChunk::ComputeCRC(std::uint32_t seed) {
    if (size_ == 0) return seed;
    std::size_t bytes = 4 * static_cast<std::size_t>(dataSize_);
    if (bytes > 4 * static_cast<std::size_t>(GetAllocatedWords()))
        bytes = 4 * static_cast<std::size_t>(GetAllocatedWords());
    // The sum is zlib's Adler-32, despite the method's name. The answer for one chunk can be the
    // seed for the next, and a chunk without words hands the seed back unchanged.
    return static_cast<std::uint32_t>(adler32(seed, reinterpret_cast<const Bytef*>(data_), static_cast<uInt>(bytes)));
}

QzStateChunk* QzStartDerivedChunk(QZ_CLASSID cid, QzStateChunk* base) {
    QzStateChunk* chunk = CreateQzStateChunk(cid);
    if (!chunk) {
        // The base is taken over in every outcome, so the caller must not use or delete it
        // afterwards.
        DeleteQzStateChunk(base);
        return nullptr;
    }
    // Opens the cursor that AddChunkAndDelete needs. As nothing is written yet, the base's memory
    // is taken over instead of copied, and the chunk stays open behind the base's data for further
    // identifiers.
    chunk->StartWrite();
    if (base && base->GetData())
        chunk->AddChunkAndDelete(base);
    else
        DeleteQzStateChunk(base);
    return chunk;
}
