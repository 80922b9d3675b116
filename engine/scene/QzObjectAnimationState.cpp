// State chunks of object animations (data version 1, and the reader of the
// older version 0 layout).
#include <algorithm>
#include <cstring>

#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzStateChunk.h"

namespace {

// Turns an object animation into a state chunk and back. Both saving entry points go through one
// writer and both loading entry points through one reader, which branches to a separate routine
// for data versions below 1. All of them work on the shared key block and on the offset, flag and
// merge fields, and the version 1 reader must take fields in exactly the order they were written.
// Array and buffer sizes found in a chunk are compared with the expected record widths before any
// key is kept, and broken morph data makes the whole load fail.
constexpr std::int16_t kAnimationStateVersion = 1;

// Identifiers of the version 0 layout.
enum : std::uint32_t {
    kOldPresent = 0x10000,
    kOldMorph = 0x200000,
    kOldPositions = 0x4000,
    kOldRotations = 0x8000,
    kOldScales = 0x20000,
    kOldFlags = 0x40000,
    kOldEntity = 0x80000,
    kOldLength = 0x2000,
    kOldMerge = 0x100000,
    kOldOffsets = 0x1000,
};

// Reads one key array; records whose stored size does not match the record
// width are refused (the array comes back empty).
template <typename K>
K* ReadKeyArray(QzStateChunk* chunk, std::int32_t* count) {
    *count = 0;
    // Both stay 0 when the two header words are absent, so any positive count from ReadArray then
    // fails the comparison below.
    std::uint32_t bytes = 0, stored = 0;
    if (chunk->GetRemainingWords() >= 2) {
        // Peeks at the byte size and element count without moving the cursor, because ReadArray
        // consumes them and hands back only the count.
        const std::uint32_t* words = chunk->GetData() + chunk->GetCursor()->position;
        bytes = words[0];
        stored = words[1];
    }
    void* data = nullptr;
    const std::int32_t n = chunk->ReadArray(&data);
    std::uint8_t* raw = static_cast<std::uint8_t*>(data);
    // The product is formed in 64 bits so that it cannot wrap. With 16-byte records, 3 elements
    // pass only with 48 stored bytes; a count of 0x10000001 would wrap to 16 in 32 bits and
    // wrongly match a 16-byte array.
    if (!raw || n <= 0 || static_cast<std::uint32_t>(n) != stored ||
        static_cast<std::uint64_t>(stored) * sizeof(K) != bytes) {
        delete[] raw;
        return nullptr;
    }
    // The raw bytes are copied into a real K array because the key block owns typed arrays, while
    // the chunk delivers a byte buffer that has to be released as bytes.
    K* keys = new K[static_cast<std::size_t>(n)];
    std::memcpy(static_cast<void*>(keys), raw, sizeof(K) * static_cast<std::size_t>(n));
    delete[] raw;
    *count = n;
    return keys;
}

// A buffer of exactly `count` elements. A stored size of anything else
// gives null and false (an empty buffer gives null and true).
template <typename T>
bool ReadSizedBuffer(QzStateChunk* chunk, int count, T** out) {
    *out = nullptr;
    void* data = nullptr;
    const std::int32_t size = chunk->ReadBuffer(&data);
    std::uint8_t* raw = static_cast<std::uint8_t*>(data);
    // An empty buffer counts as success, so a caller that needs data must also test the pointer,
    // as ReadMorphKeys does for positions.
    bool ok = size <= 0;
    // With 10 elements of 12 bytes, only a stored size of exactly 120 is accepted; a larger buffer
    // is refused as well, not cut down.
    if (raw && count > 0 && static_cast<std::size_t>(size) == sizeof(T) * static_cast<std::size_t>(count)) {
        *out = new T[static_cast<std::size_t>(count)];
        std::memcpy(static_cast<void*>(*out), raw, static_cast<std::size_t>(size));
        ok = true;
    }
    delete[] raw;
    return ok;
}

}  // namespace

// Saving to memory and saving to a file differ only in the base chunk; the animation's own data
// comes from WriteChunk in both cases.
QzStateChunk* QzObjectAnimation::SaveState(std::uint32_t flags) { return WriteChunk(QzObject::SaveState(flags)); }

QzStateChunk* QzObjectAnimation::Save(QzFile* file, std::uint32_t flags) {
    return WriteChunk(QzObject::Save(file, flags));
}

QzStateChunk* QzObjectAnimation::WriteChunk(QzStateChunk* base) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_OBJECTANIMATION, base);
    if (!chunk) return nullptr;
    chunk->SetDataVersion(kAnimationStateVersion);
    const QzKeyBlock& k = keys_;
    // A negative vertex count is treated as 0 in every size computed here, and ReadMorphKeys
    // clamps the stored value in the same way.
    const int mvc = std::max(0, k.morphVertexCount);
    // A morph vertex takes 12 bytes of position and 8 of normal, hence 20, and each morph key adds
    // 4 for its time. Two keys of 10 vertices contribute (10 * 20 + 4) * 2 = 408.
    chunk->Reserve(static_cast<std::uint32_t>((k.positionKeyCount + k.scaleKeyCount + 4) * 16 +
                                              (mvc * 20 + 4) * k.morphKeyCount + k.scaleRotationKeyCount * 24 +
                                              k.rotationKeyCount * 20));
    chunk->WriteIdentifier(QZOBJANIM_CHUNK_DATA);
    chunk->WriteFloat(translationOffset_.x);
    chunk->WriteFloat(translationOffset_.y);
    chunk->WriteFloat(translationOffset_.z);
    chunk->WriteFloat(rotationOffset_.x);
    chunk->WriteFloat(rotationOffset_.y);
    chunk->WriteFloat(rotationOffset_.z);
    chunk->WriteFloat(rotationOffset_.w);
    // Vertex count first, then key count; the version 0 layout has these two the other way round.
    chunk->WriteDword(static_cast<std::uint32_t>(k.morphVertexCount));
    chunk->WriteDword(static_cast<std::uint32_t>(k.morphKeyCount));
    chunk->WriteDword(flags_);
    chunk->WriteObjectID(entity_);
    chunk->WriteFloat(k.length);
    // These three fields exist only when the flag is set. The flags are written before them so
    // that the reader knows whether to expect them.
    if (flags_ & QZOBJANIM_MERGED) {
        chunk->WriteFloat(mergeFactor_);
        chunk->WriteObjectID(firstSource_);
        chunk->WriteObjectID(secondSource_);
    }
    for (int i = 0; i < k.morphKeyCount; ++i) {
        chunk->WriteFloat(k.morphKeys[i].time);
        chunk->WriteBuffer(k.morphKeys[i].positions ? mvc * 12 : 0, k.morphKeys[i].positions);
    }
    chunk->WriteArray(k.positionKeyCount, sizeof(QzPositionKey), k.positionKeys);
    chunk->WriteArray(k.scaleKeyCount, sizeof(QzScaleKey), k.scaleKeys);
    chunk->WriteArray(k.rotationKeyCount, sizeof(QzRotationKey), k.rotationKeys);
    chunk->WriteArray(k.scaleRotationKeyCount, sizeof(QzScaleRotationKey), k.scaleRotationKeys);
    // The first key decides whether a normals section exists at all. Within it every key writes a
    // buffer, of size 0 if it has no normals, so that the reader stays in step key by key.
    if (k.morphKeyCount > 0 && mvc > 0 && k.morphKeys[0].normals) {
        chunk->WriteIdentifier(QZOBJANIM_CHUNK_NORMALS);
        for (int i = 0; i < k.morphKeyCount; ++i)
            chunk->WriteBuffer(k.morphKeys[i].normals ? mvc * 8 : 0, k.morphKeys[i].normals);
    }
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzObjectAnimation::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk); }
QZERROR QzObjectAnimation::Load(QzStateChunk* chunk) { return ReadChunk(chunk); }

namespace {

// Morph keys as written: per key its time and its positions, which must be
// exactly the vertex count's worth (that also bounds what is allocated by
// what the chunk holds).
bool ReadMorphKeys(QzStateChunk* chunk, QzKeyBlock& k, std::int32_t count, std::int32_t vertices) {
    // Each key needs at least a word for its time and one for its buffer size, so 100 remaining
    // words allow at most 50 keys. A corrupt count is therefore refused before anything is
    // allocated for it.
    if (count < 0 || static_cast<std::uint32_t>(count) > chunk->GetRemainingWords() / 2) return false;
    if (vertices < 0) vertices = 0;
    k.morphVertexCount = vertices;
    if (count == 0) return true;
    // The keys are value-initialised and the count is set before the loop, so a failure halfway
    // leaves the unread keys with null pointers. The callers then discard the partial block with
    // Clear.
    k.morphKeys = new QzMorphKey[static_cast<std::size_t>(count)]();
    k.morphKeyCount = count;
    for (int i = 0; i < count; ++i) {
        k.morphKeys[i].time = chunk->ReadFloat();
        if (!ReadSizedBuffer(chunk, vertices, &k.morphKeys[i].positions)) return false;
        // ReadSizedBuffer accepts an empty buffer, but a key without positions is not allowed once
        // there are vertices.
        if (vertices > 0 && !k.morphKeys[i].positions) return false;
    }
    return true;
}

}  // namespace

QZERROR QzObjectAnimation::ReadChunk(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzObject::ReadState(chunk);
    // The readers below assign the key pointers without releasing what they held, so the former
    // contents have to go first.
    Clear();
    QzKeyBlock& k = keys_;
    if (chunk->GetDataVersion() < 1) return ReadOldLayout(chunk);
    if (chunk->SeekIdentifier(QZOBJANIM_CHUNK_DATA)) {
        translationOffset_.x = chunk->ReadFloat();
        translationOffset_.y = chunk->ReadFloat();
        translationOffset_.z = chunk->ReadFloat();
        rotationOffset_.x = chunk->ReadFloat();
        rotationOffset_.y = chunk->ReadFloat();
        rotationOffset_.z = chunk->ReadFloat();
        rotationOffset_.w = chunk->ReadFloat();
        const std::int32_t vertices = chunk->ReadInt();
        const std::int32_t morphKeys = chunk->ReadInt();
        // Must be read before the merge fields, whose presence depends on it.
        flags_ = chunk->ReadDword();
        entity_ = chunk->ReadObjectID(QZCID_3DENTITY);
        k.length = chunk->ReadFloat();
        if (flags_ & QZOBJANIM_MERGED) {
            mergeFactor_ = chunk->ReadFloat();
            firstSource_ = chunk->ReadObjectID(QZCID_OBJECTANIMATION);
            secondSource_ = chunk->ReadObjectID(QZCID_OBJECTANIMATION);
        }
        if (!ReadMorphKeys(chunk, k, morphKeys, vertices)) {
            Clear();
            return QZERR_INVALIDFILE;
        }
        // A refused array comes back null with a count of 0, and loading carries on with the next
        // one.
        k.positionKeys = ReadKeyArray<QzPositionKey>(chunk, &k.positionKeyCount);
        k.scaleKeys = ReadKeyArray<QzScaleKey>(chunk, &k.scaleKeyCount);
        k.rotationKeys = ReadKeyArray<QzRotationKey>(chunk, &k.rotationKeyCount);
        k.scaleRotationKeys = ReadKeyArray<QzScaleRotationKey>(chunk, &k.scaleRotationKeyCount);
    }
    // Normals are optional: one whose size does not fit the vertex count is left null and the load
    // still succeeds. They can only be read after the morph keys, which supply both the count and
    // the vertex number.
    if (k.morphKeyCount > 0 && chunk->SeekIdentifier(QZOBJANIM_CHUNK_NORMALS))
        for (int i = 0; i < k.morphKeyCount; ++i) ReadSizedBuffer(chunk, k.morphVertexCount, &k.morphKeys[i].normals);
    return QZ_OK;
}

// Every section of this layout is looked up by its own identifier and may be missing, in which
// case the field keeps the value it had after Clear.
QZERROR QzObjectAnimation::ReadOldLayout(QzStateChunk* chunk) {
    QzKeyBlock& k = keys_;
    chunk->SeekIdentifier(kOldPresent);
    if (chunk->SeekIdentifier(kOldMorph)) {
        const std::int32_t morphKeys = chunk->ReadInt();
        const std::int32_t vertices = chunk->ReadInt();
        if (!ReadMorphKeys(chunk, k, morphKeys, vertices)) {
            Clear();
            return QZERR_INVALIDFILE;
        }
    }
    if (chunk->SeekIdentifier(kOldPositions)) k.positionKeys = ReadKeyArray<QzPositionKey>(chunk, &k.positionKeyCount);
    // One section holds both arrays, the scale rotations directly behind the rotations.
    if (chunk->SeekIdentifier(kOldRotations)) {
        k.rotationKeys = ReadKeyArray<QzRotationKey>(chunk, &k.rotationKeyCount);
        k.scaleRotationKeys = ReadKeyArray<QzScaleRotationKey>(chunk, &k.scaleRotationKeyCount);
    }
    if (chunk->SeekIdentifier(kOldScales)) k.scaleKeys = ReadKeyArray<QzScaleKey>(chunk, &k.scaleKeyCount);
    // Replaces the whole flag word, so it has to come before the merge section, which adjusts a
    // single bit of it.
    if (chunk->SeekIdentifier(kOldFlags)) flags_ = chunk->ReadDword();
    if (chunk->SeekIdentifier(kOldEntity)) entity_ = chunk->ReadObjectID(QZCID_3DENTITY);
    if (chunk->SeekIdentifier(kOldLength)) k.length = chunk->ReadFloat();
    if (chunk->SeekIdentifier(kOldMerge)) {
        mergeFactor_ = chunk->ReadFloat();
        // This layout stores the merged state as a word of its own, and that word wins over the
        // bit in the flags: a set bit with a 0 here ends up cleared.
        if (chunk->ReadDword())
            flags_ |= QZOBJANIM_MERGED;
        else
            flags_ &= ~static_cast<std::uint32_t>(QZOBJANIM_MERGED);
        firstSource_ = chunk->ReadObjectID(QZCID_OBJECTANIMATION);
        secondSource_ = chunk->ReadObjectID(QZCID_OBJECTANIMATION);
    }
    if (chunk->SeekIdentifier(kOldOffsets)) {
        translationOffset_.x = chunk->ReadFloat();
        translationOffset_.y = chunk->ReadFloat();
        translationOffset_.z = chunk->ReadFloat();
        rotationOffset_.x = chunk->ReadFloat();
        rotationOffset_.y = chunk->ReadFloat();
        rotationOffset_.z = chunk->ReadFloat();
        rotationOffset_.w = chunk->ReadFloat();
        // With morph keys read at 8 vertices, a 12 stored here changes nothing; without morph keys
        // the 12 is taken.
        const std::int32_t vertices = chunk->ReadInt();
        // The morph keys' arrays were read at their own count: another
        // count here is ignored rather than leave them the wrong size.
        if (vertices >= 0 && (k.morphKeyCount == 0 || vertices == k.morphVertexCount)) k.SetMorphVertexCount(vertices);
    }
    return QZ_OK;
}
