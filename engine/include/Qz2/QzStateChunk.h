// The engine's serialisation buffer: a growable array of 32-bit words with
// an identifier chain, sub-chunks and three position lists (object ids,
// sub-chunks, manager-owned integers) that let ids and manager values be
// translated after a load without decoding the writer's layout.
//
// The in-memory record holds native pointers (64 bits wide where the
// original record held 32-bit pointers); its images are byte-exact 32-bit
// little-endian words.
//
// Storage: a chunk read from an image holds its data words and position
// lists in one allocation (or, for a load's entries, in the load's own data
// block, see ConvertFromBufferInPlace); the cursor and the three lists'
// records live in the chunk itself. A list grown by a writer, or data grown
// past what was read, move to allocations of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Qz2/QzTypes.h"

struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct WyImageDesc;

// Chunk format version written by this engine.
inline constexpr std::int16_t QZ_CHUNK_VERSION = 5;

class QzStateChunk {
public:
    // Cursor of a chunk being written or read (all in words). The chunk
    // fills it when it opens it.
    struct Cursor {
        std::uint32_t position;
        std::uint32_t capacity;
        std::uint32_t lastIdentifier;
    };
    // Entries are positions (>= 0) or the pair (-1, index) of a sequence.
    // The list grows by the writer's steps: `capacity` entries are held, the
    // first `count` in use. The entries lie in the chunk's own allocation,
    // or in the load's data block for a chunk read in place (copied out
    // before they grow); the chunk fills the record when it makes the list.
    struct PositionList {
        // The entries' first element; no initialisation of its own, so that
        // records the chunk does not use are never written.
        struct Entries {
            std::int32_t* first;
            std::int32_t* data() const { return first; }
            std::int32_t* begin() const { return first; }
            std::int32_t& operator[](std::size_t i) const { return first[i]; }
        };
        std::int32_t count;
        std::int32_t capacity;
        Entries entries;
    };

    explicit QzStateChunk(QZ_CLASSID cid = 0);
    ~QzStateChunk();
    QzStateChunk(const QzStateChunk&) = delete;
    QzStateChunk& operator=(const QzStateChunk&) = delete;

    // State.
    void Clear();
    void Clone(QzStateChunk* source);
    void SetChunkClassID(QZ_CLASSID cid) { classId_ = cid; }
    QZ_CLASSID GetChunkClassID() const { return classId_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    std::uint32_t GetFlags() const { return flags_; }
    void SetDataVersion(std::int16_t version) { dataVersion_ = version; }
    std::int16_t GetDataVersion() const { return dataVersion_; }
    std::int16_t GetChunkVersion() const { return chunkVersion_; }
    // Number of valid data words (packed size in bytes while packed).
    std::uint32_t GetDataSize() const { return dataSize_; }
    std::uint32_t* GetData() const { return size_ ? data_ : nullptr; }
    const Cursor* GetCursor() const { return cursor_; }
    // Words allocated for the data (at least the data size).
    std::uint32_t GetAllocatedWords() const { return size_; }
    const PositionList* GetIdList() const { return lists_[kIdList]; }
    const PositionList* GetChunkList() const { return lists_[kChunkList]; }
    const PositionList* GetManagerList() const { return lists_[kManagerList]; }

    void StartWrite();
    void StartRead();
    void CloseChunk();
    void UpdateDataSize();
    // The end of a class's writer, given the saving object's class: closes
    // the chunk when that is the chunk's own class; a derived class's writer
    // goes on appending after it, so then only the data size is updated.
    void CloseIfExactClass(QZ_CLASSID objectClass);
    // Makes room for `bytes` more bytes at the cursor (rounded up to words).
    void Reserve(std::uint32_t bytes);

    // Writers.
    void WriteIdentifier(std::uint32_t id);
    void WriteByte(std::int8_t value);
    void WriteWord(std::uint16_t value);
    void WriteDword(std::uint32_t value);
    void WriteInt(std::int32_t value);
    void WriteFloat(float value);
    void WriteGuid(QzGUID guid);
    void WriteObjectID(QZ_ID id);
    void WriteObject(QzObject* object);
    // `wyObject` is a render-engine object; its engine owner's id is written.
    void WriteWyObject(void* wyObject);
    void WriteString(const char* text);
    void WriteBuffer(std::int32_t size, const void* data);
    void WriteArray(std::int32_t count, std::int32_t elementSize, const void* data);
    void WriteObjectArray(QzObjectArray* array);
    void WriteObjectArray(QzVirtualArray* array);
    void StartObjectIDSequence(std::int32_t count);
    void WriteObjectIDSequence(QZ_ID id);
    void WriteManagerInt(QzGUID guid, std::int32_t value);
    void StartManagerSequence(QzGUID guid, std::int32_t count);
    void WriteManagerSequence(std::int32_t value);
    void WriteSubChunk(QzStateChunk* chunk);
    void StartSubChunkSequence(std::int32_t count);
    void WriteSubChunkSequence(QzStateChunk* chunk);
    void WriteBitmap(HBITMAP bitmap, const char* extension);
    void WriteCompressedBitmap(HBITMAP bitmap, int mode, int quality);
    void WriteCompressedBitmap(const WyImageDesc* description, const void* pixels, int mode, int quality);

    // Readers. Reading past the data answers the neutral value and leaves
    // the cursor where it was.
    // Words between the cursor and the end of the data (0 without a cursor).
    std::uint32_t GetRemainingWords() const;
    // Whether `count` records of at least `wordsEach` words each (at least
    // one) are still there to read. A negative count, or one the remaining words cannot
    // hold, is reported as a read past the data is ("Error Reading File")
    // and answers 0: readers check every count this way before they
    // allocate or loop for it.
    int CheckCount(std::int64_t count, std::uint32_t wordsEach);
    int SeekIdentifier(std::uint32_t id);
    int SeekIdentifierAndReturnSize(std::uint32_t id);
    std::uint32_t ReadIdentifier();
    void SkipIdentifier();
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    std::int32_t ReadInt();
    float ReadFloat();
    QzGUID ReadGuid();
    QZ_ID ReadObjectID();
    QzObject* ReadObject();
    void* ReadWyObject();
    // Checked forms for references to objects of one class (or of either of
    // two, derived classes included): a reference to a live object of
    // another class is dropped (QzCheckReference), reads as 0 or null and
    // is left out of the arrays.
    QZ_ID ReadObjectID(QZ_CLASSID expected);
    QZ_ID ReadObjectID(QZ_CLASSID expected, QZ_CLASSID alternative);
    QzObject* ReadObject(QZ_CLASSID expected);
    void* ReadWyObject(QZ_CLASSID expected);
    void ReadObjectArray(QzObjectArray* array, QZ_CLASSID expected);
    void ReadObjectArray(QzVirtualArray* array, QZ_CLASSID expected);
    QzObjectArray* ReadObjectArray(QZ_CLASSID expected);
    QZ_ID ReadObjectIDSequence(QZ_CLASSID expected);
    // `*text` is a new copy (delete[]) or null; answers the stored byte count.
    std::int32_t ReadString(char** text);
    // `*data` is a new copy (delete[]) or null; answers the stored size.
    std::int32_t ReadBuffer(void** data);
    // Copies the stored bytes into `destination`, at most `capacity` bytes;
    // a payload larger than `capacity` is refused with "Chunk Read Error".
    std::int32_t ReadAndFillBuffer(void* destination, std::size_t capacity);
    // `*data` is a new copy (delete[]) or null; answers the element count.
    std::int32_t ReadArray(void** data);
    void ReadObjectArray(QzObjectArray* array);
    void ReadObjectArray(QzVirtualArray* array);
    QzObjectArray* ReadObjectArray();
    std::int32_t ReadManagerInt(QzGUID* guid);
    std::int32_t StartManagerReadSequence(QzGUID* guid);
    std::int32_t ReadManagerIntSequence();
    std::int32_t StartReadSequence();
    QZ_ID ReadObjectIDSequence();
    // A new closed chunk owned by the caller, or null.
    QzStateChunk* ReadSubChunk();
    HBITMAP ReadBitmap();
    HBITMAP ReadCompressedBitmap();
    // New pixel buffer (delete[]) described by `description`, or null.
    void* ReadCompressedBitmap(WyImageDesc* description);

    // Merging and translation.
    void AddChunk(QzStateChunk* other);
    void AddChunkAndDelete(QzStateChunk* other);
    void RemapObject(QZ_ID oldId, QZ_ID newId);
    void RemapManagerInt(QzGUID guid, const std::int32_t* table, std::int32_t tableSize);
    // Replaces every stored id with the object manager's translation.
    void RemapObjectIds();
    // Same walk with any translation (the walk behind the three above).
    void RemapObjectIds(QZ_ID (*translate)(QZ_ID id, void* context), void* context);

    // Images.
    std::int32_t ConvertToBuffer(void* buffer);
    // Trusted image (made by ConvertToBuffer in this process).
    int ConvertFromBuffer(const void* image);
    // Image of `size` bytes from outside: 0 when anything in it is
    // inconsistent (the chunk is then cleared).
    int ConvertFromBuffer(const void* image, std::size_t size);
    // The same reading of an image from outside, without a copy: the data
    // words and lists stay where they lie in `image`, which must be aligned
    // on 4 bytes and outlive the chunk; the chunk changes the words there
    // (remapping ids). Anything that grows or replaces them copies them out
    // first. A misaligned image is read by copy.
    int ConvertFromBufferInPlace(void* image, std::size_t size);

    // Takes `byteCount` raw bytes as the data with the given data size (in
    // words, or in bytes for packed data); used for older file entries.
    void AttachData(const void* bytes, std::uint32_t byteCount, std::uint32_t dataSize);

    // Packing.
    int Pack();
    int UnPack(std::int32_t unpackedSize);
    std::uint32_t ComputeCRC(std::uint32_t seed);

private:
    friend class QzChunkIdentifiers;
    enum ListKind { kIdList, kChunkList, kManagerList, kListKinds };
    void Grow(std::uint32_t words);
    void PutWord(std::uint32_t value);
    bool Have(std::uint32_t words) const;
    std::uint32_t Take();
    Cursor* OpenCursor();
    void AddEntry(ListKind kind, std::int32_t position);
    void AddSequenceEntry(ListKind kind, std::int32_t position);
    void AddEntries(ListKind kind, std::initializer_list<std::int32_t> entries);
    PositionList* MakeList(ListKind kind, std::int32_t capacity);
    // The list of that kind, made empty when absent (throws std::bad_alloc).
    PositionList* ListFor(ListKind kind);
    bool ResizeList(ListKind kind, std::int32_t capacity);
    std::uint32_t CopyLists(std::uint8_t* out, int kinds) const;
    void FreeLists();
    bool DetachLists();
    bool ResizeWords(std::uint32_t words);
    bool ReplaceWords(std::uint32_t* block, std::uint32_t words);
    void ReleaseWords();
    bool TakeImage(const std::uint8_t* words, std::uint32_t dataSize, const std::uint32_t (&counts)[kListKinds],
                   bool inPlace);
    int ReadImage(const void* image, std::size_t size, bool inPlace);
    void WriteSubChunkBlock(QzStateChunk* chunk);
    QZ_ID ReadObjectIDWord(bool& ok);

    // The members a chunk made for each entry of a file writes come first,
    // in 64 bytes; the records after them are read only through `cursor_`
    // and `lists_`.
    QZ_CLASSID classId_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint32_t flags_ = 0;
    // `size_` words at `data_`; the data are the first dataSize_ of them.
    // The callers of GetData may change them in place. Freed by the chunk
    // only when `ownsData_`.
    std::uint32_t size_ = 0;
    std::uint32_t* data_ = nullptr;
    std::int16_t dataVersion_ = 0;
    std::int16_t chunkVersion_ = 0;
    bool ownsData_ = false;
    std::uint8_t ownedLists_ = 0;
    // Null while closed, else `&cursorRecord_`.
    Cursor* cursor_ = nullptr;
    // Null while absent, else the record at the same index; a list whose bit
    // is set in `ownedLists_` has an allocation of its own, the others lie in
    // the data's block or in an image read in place.
    PositionList* lists_[kListKinds] = {nullptr, nullptr, nullptr};
    Cursor cursorRecord_;
    PositionList listRecords_[kListKinds];
};

// The identifier chain of one chunk, walked once, for a reader that seeks
// many of its identifiers: SeekIdentifier walks the chain from its start
// each time, so that a reader seeking each of N sections costs N^2. Seek
// answers and leaves the cursor as SeekIdentifier does (the first place of
// an identifier in the chain) while the chunk's data stay as they were
// when the index was made.
class QzChunkIdentifiers {
public:
    explicit QzChunkIdentifiers(QzStateChunk* chunk);
    int Seek(std::uint32_t id);

private:
    QzStateChunk* chunk_;
    // (identifier, its first word in the chain), sorted.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> first_;
};

QzStateChunk* CreateQzStateChunk(QZ_CLASSID cid);
QzStateChunk* CreateQzStateChunk(QzStateChunk* source);
void DeleteQzStateChunk(QzStateChunk* chunk);
// A new chunk of class `cid`, open for writing, that takes over `base` (the
// chunk a base class saved) when it holds data and deletes it otherwise.
// Answers null, with base deleted, when the chunk cannot be made.
QzStateChunk* QzStartDerivedChunk(QZ_CLASSID cid, QzStateChunk* base);

// Console texts of the chunk readers.
inline constexpr const char* QZ_TEXT_CHUNKREADERROR = "Chunk Read Error";
inline constexpr const char* QZ_TEXT_ERRORREADINGFILE = "Error Reading File";
