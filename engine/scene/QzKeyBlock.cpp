// Key block: sorted key arrays without spare capacity. Every change of an
// array reallocates it to its exact new size, so evaluation can walk the
// arrays forward and the records can be written to chunks as they are.
#include <algorithm>
#include <cstring>
#include <new>

#include "Qz2/QzErrors.h"
#include "Qz2/QzKeys.h"
#include "scene/QzKeptStep.h"

namespace {

// Index of the key at exactly `time`, or -1; the scan stops at the first
// later key.
template <typename K>
int FindKey(const K* keys, int count, float time) {
    // Times are compared exactly, without a tolerance: a key at 10.0 is not found by 10.001.
    // Stopping at the first later key relies on the ascending order that InsertKey keeps.
    for (int i = 0; i < count; ++i) {
        if (keys[i].time == time) return i;
        if (keys[i].time > time) return -1;
    }
    return -1;
}

// Inserts a zero-filled key at its place in time order (or finds the key of
// that time); `inserted` tells which. Returns its index, -1 without memory.
template <typename K>
int InsertKey(K*& keys, std::int32_t& count, float time, bool& inserted) {
    // Also when the key exists: its value is about to be written.
    qzkeptstep::Changed();
    inserted = false;
    // Starts as an append and moves forward if a later key is found. With keys at 0, 10 and 20, a
    // time of 15 gives index 2: two keys are copied before it and one after it. In an empty array
    // the new key takes index 0.
    int index = count;
    for (int i = 0; i < count; ++i) {
        if (keys[i].time == time) return i;
        if (keys[i].time > time) {
            index = i;
            break;
        }
    }
    // Nothing of the old array is touched until the new one exists, so running out of memory loses
    // no key. On success the old array is freed, and pointers to its records become invalid.
    K* grown = new (std::nothrow) K[static_cast<std::size_t>(count) + 1];
    if (!grown) return -1;
    if (index > 0) std::memcpy(grown, keys, sizeof(K) * static_cast<std::size_t>(index));
    // The new record is cleared as raw bytes, so a caller that passes no value leaves zeros, and a
    // morph key starts with null pointers that Clear can delete.
    std::memset(static_cast<void*>(&grown[index]), 0, sizeof(K));
    if (count > index)
        std::memcpy(grown + index + 1, keys + index, sizeof(K) * static_cast<std::size_t>(count - index));
    delete[] keys;
    keys = grown;
    ++count;
    keys[index].time = time;
    inserted = true;
    return index;
}

template <typename K>
int RemoveKey(K*& keys, std::int32_t& count, float time) {
    const int index = FindKey(keys, count, time);
    if (index < 0) return QZERR_NOANIMATIONKEY;
    qzkeptstep::Changed();
    // Removing the last key leaves a null array, the same state as a block that never had keys of
    // this kind.
    K* shrunk = nullptr;
    if (count > 1) {
        shrunk = new (std::nothrow) K[static_cast<std::size_t>(count) - 1];
        if (!shrunk) {
            // Keep the array: move the tail down and leave one stale record
            // past the count.
            std::memmove(keys + index, keys + index + 1, sizeof(K) * static_cast<std::size_t>(count - index - 1));
            --count;
            return QZ_OK;
        }
        if (index > 0) std::memcpy(shrunk, keys, sizeof(K) * static_cast<std::size_t>(index));
        std::memcpy(shrunk + index, keys + index + 1, sizeof(K) * static_cast<std::size_t>(count - index - 1));
    }
    delete[] keys;
    keys = shrunk;
    --count;
    return QZ_OK;
}

template <typename K>
K* CopyArray(const K* keys, int count) {
    // An empty source and a failed allocation both give null. Clone tells them apart from a real
    // copy by setting the count to 0 on null. The copy is bytewise, so pointers inside the records
    // still belong to the source.
    if (!keys || count <= 0) return nullptr;
    K* copy = new (std::nothrow) K[static_cast<std::size_t>(count)];
    if (copy) std::memcpy(copy, keys, sizeof(K) * static_cast<std::size_t>(count));
    return copy;
}

template <typename T>
T* ZeroArray(int count) {
    if (count <= 0) return nullptr;
    return new (std::nothrow) T[static_cast<std::size_t>(count)]();
}

}  // namespace

// Blends alpha linearly and beta along the shorter way round a range that wraps at 16384. The
// result's beta is not wrapped back, so it may lie outside 0..16383; the masks here bring it into
// range when it is used as input again.
WyCompressedVector QzBlendCompressedVector(const WyCompressedVector& a, const WyCompressedVector& b, float u) {
    WyCompressedVector r;
    r.alpha = static_cast<std::int32_t>(static_cast<float>(a.alpha) + u * static_cast<float>(b.alpha - a.alpha));
    const int a2 = a.beta & 0x3FFF;
    // From 16000 to 200 the plain difference is -15800, which becomes 584 after the correction.
    // Halfway, beta is then 16292, just past 16000, instead of running back through the whole
    // range.
    int d = (b.beta & 0x3FFF) - a2;
    if (d > 8192)
        d -= 16384;
    else if (d < -8192)
        d += 16384;
    r.beta = static_cast<std::int32_t>(static_cast<float>(a2) + u * static_cast<float>(d));
    return r;
}

QzKeyBlock::~QzKeyBlock() { Clear(); }

// This and the three adders below share one rule: a key already at that time is overwritten, not
// doubled. A null value leaves an existing key's value alone and gives a new key zeros.
void QzKeyBlock::AddPositionKey(float time, const WyVector* pos) {
    bool inserted = false;
    const int i = InsertKey(positionKeys, positionKeyCount, time, inserted);
    if (i >= 0 && pos) positionKeys[i].pos = *pos;
}

void QzKeyBlock::AddScaleKey(float time, const WyVector* scale) {
    bool inserted = false;
    const int i = InsertKey(scaleKeys, scaleKeyCount, time, inserted);
    if (i >= 0 && scale) scaleKeys[i].scale = *scale;
}

void QzKeyBlock::AddRotationKey(float time, const WyQuaternion* rot) {
    bool inserted = false;
    const int i = InsertKey(rotationKeys, rotationKeyCount, time, inserted);
    if (i >= 0 && rot) rotationKeys[i].rot = *rot;
}

void QzKeyBlock::AddScaleRotationKey(float time, const WyQuaternion* rot, float factor) {
    bool inserted = false;
    const int i = InsertKey(scaleRotationKeys, scaleRotationKeyCount, time, inserted);
    if (i < 0) return;
    if (rot) scaleRotationKeys[i].rot = *rot;
    scaleRotationKeys[i].factor = factor;
}

void QzKeyBlock::AddKeys(float time, const WyQuaternion* rot, const WyVector* pos, const WyVector* scale,
                         const WyQuaternion* scaleRot, float factor) {
    // A null pointer means no key of that kind is added, unlike in the single adders, where the
    // key is made anyway. The factor is used only together with scaleRot.
    if (scale) AddScaleKey(time, scale);
    if (pos) AddPositionKey(time, pos);
    if (rot) AddRotationKey(time, rot);
    if (scaleRot) AddScaleRotationKey(time, scaleRot, factor);
}

// Writes into the key at this time if there is one, else makes a key that owns new arrays of
// morphVertexCount entries. Returns the key's position array for the caller to fill. It is null
// when memory runs out, but also when the vertex count is 0, although the key is then added.
WyVector* QzKeyBlock::AddMorphKey(float time, const WyVector* positions, const WyCompressedVector* normals,
                                  int withNormals) {
    const std::size_t n = morphVertexCount > 0 ? static_cast<std::size_t>(morphVertexCount) : 0;
    const int existing = FindKey(morphKeys, morphKeyCount, time);
    if (existing >= 0) {
        QzMorphKey& k = morphKeys[existing];
        if (positions && k.positions) std::memcpy(k.positions, positions, n * sizeof(WyVector));
        if (normals && k.normals) std::memcpy(k.normals, normals, n * sizeof(WyCompressedVector));
        return k.positions;
    }
    // Both arrays are allocated before the key is inserted, so a failure leaves no half-made key
    // in the block. They start as zeros, which is what a caller passing no data gets.
    WyVector* newPositions = ZeroArray<WyVector>(morphVertexCount);
    WyCompressedVector* newNormals =
        (withNormals || normals) ? ZeroArray<WyCompressedVector>(morphVertexCount) : nullptr;
    if (n > 0 && (!newPositions || ((withNormals || normals) && !newNormals))) {
        delete[] newPositions;
        delete[] newNormals;
        return nullptr;
    }
    bool inserted = false;
    const int i = InsertKey(morphKeys, morphKeyCount, time, inserted);
    if (i < 0) {
        delete[] newPositions;
        delete[] newNormals;
        return nullptr;
    }
    if (positions && newPositions) std::memcpy(newPositions, positions, n * sizeof(WyVector));
    if (normals && newNormals) std::memcpy(newNormals, normals, n * sizeof(WyCompressedVector));
    morphKeys[i].positions = newPositions;
    morphKeys[i].normals = newNormals;
    return newPositions;
}

int QzKeyBlock::GetPositionKey(float time, WyVector* pos) const {
    const int i = FindKey(positionKeys, positionKeyCount, time);
    if (i < 0) return QZERR_NOANIMATIONKEY;
    if (pos) *pos = positionKeys[i].pos;
    return QZ_OK;
}

int QzKeyBlock::GetScaleKey(float time, WyVector* scale) const {
    const int i = FindKey(scaleKeys, scaleKeyCount, time);
    if (i < 0) return QZERR_NOANIMATIONKEY;
    if (scale) *scale = scaleKeys[i].scale;
    return QZ_OK;
}

int QzKeyBlock::GetRotationKey(float time, WyQuaternion* rot) const {
    const int i = FindKey(rotationKeys, rotationKeyCount, time);
    if (i < 0) return QZERR_NOANIMATIONKEY;
    if (rot) *rot = rotationKeys[i].rot;
    return QZ_OK;
}

int QzKeyBlock::GetScaleRotationKey(float time, WyQuaternion* rot, float* factor) const {
    const int i = FindKey(scaleRotationKeys, scaleRotationKeyCount, time);
    if (i < 0) return QZERR_NOANIMATIONKEY;
    if (rot) *rot = scaleRotationKeys[i].rot;
    if (factor) *factor = scaleRotationKeys[i].factor;
    return QZ_OK;
}

// The returned array stays owned by the key. SetMorphVertexCount, RemoveMorphKey and Clear free
// it, so the pointer must not be kept across them.
WyVector* QzKeyBlock::GetMorphKey(float time) const {
    const int i = FindKey(morphKeys, morphKeyCount, time);
    return i < 0 ? nullptr : morphKeys[i].positions;
}

WyCompressedVector* QzKeyBlock::GetMorphKeyNormals(float time) const {
    const int i = FindKey(morphKeys, morphKeyCount, time);
    return i < 0 ? nullptr : morphKeys[i].normals;
}

int QzKeyBlock::RemovePositionKey(float time) { return RemoveKey(positionKeys, positionKeyCount, time); }
int QzKeyBlock::RemoveScaleKey(float time) { return RemoveKey(scaleKeys, scaleKeyCount, time); }
int QzKeyBlock::RemoveRotationKey(float time) { return RemoveKey(rotationKeys, rotationKeyCount, time); }
int QzKeyBlock::RemoveScaleRotationKey(float time) { return RemoveKey(scaleRotationKeys, scaleRotationKeyCount, time); }

int QzKeyBlock::RemoveMorphKey(float time) {
    const int i = FindKey(morphKeys, morphKeyCount, time);
    if (i < 0) return QZERR_NOANIMATIONKEY;
    // The vertex arrays are freed before the record is dropped, since RemoveKey moves records as
    // plain bytes and frees nothing they point to.
    delete[] morphKeys[i].positions;
    delete[] morphKeys[i].normals;
    morphKeys[i].positions = nullptr;
    morphKeys[i].normals = nullptr;
    return RemoveKey(morphKeys, morphKeyCount, time);
}

int QzKeyBlock::RemoveKeys(float time) {
    // The single & makes all five calls run, where && could stop early. When no kind has a key at
    // this time, the five equal codes combine to QZERR_NOANIMATIONKEY again.
    return RemovePositionKey(time) & RemoveRotationKey(time) & RemoveScaleKey(time) & RemoveMorphKey(time) &
           RemoveScaleRotationKey(time);
}

void QzKeyBlock::SetMorphVertexCount(int count) {
    if (count == morphVertexCount) return;
    qzkeptstep::Changed();
    // Going from 100 to 150 vertices keeps 100 and leaves 50 zeros at the end; going to 40 keeps
    // the first 40. A negative count keeps none.
    const int kept = std::max(0, std::min(morphVertexCount, count));
    for (int k = 0; k < morphKeyCount; ++k) {
        QzMorphKey& key = morphKeys[k];
        if (key.positions) {
            WyVector* p = ZeroArray<WyVector>(count);
            if (p && kept > 0) std::memcpy(p, key.positions, sizeof(WyVector) * static_cast<std::size_t>(kept));
            delete[] key.positions;
            key.positions = p;
        }
        // A key without normals stays without them; only arrays that exist are resized.
        if (key.normals) {
            WyCompressedVector* n = ZeroArray<WyCompressedVector>(count);
            if (n && kept > 0) std::memcpy(n, key.normals, sizeof(WyCompressedVector) * static_cast<std::size_t>(kept));
            delete[] key.normals;
            key.normals = n;
        }
    }
    morphVertexCount = count;
}

void QzKeyBlock::SetLength(float l) {
    length = l;
    qzkeptstep::Changed();
}

void QzKeyBlock::Clear() {
    // The destructor comes through here too, so destroying a block also counts as an edit and
    // makes keyed animations rebuild the records they keep.
    qzkeptstep::Changed();
    // The vertex arrays belong to the morph keys and must go before the key array that points to
    // them.
    for (int k = 0; k < morphKeyCount; ++k) {
        delete[] morphKeys[k].positions;
        delete[] morphKeys[k].normals;
    }
    delete[] morphKeys;
    delete[] scaleKeys;
    delete[] positionKeys;
    delete[] rotationKeys;
    delete[] scaleRotationKeys;
    morphKeys = nullptr;
    scaleKeys = nullptr;
    positionKeys = nullptr;
    rotationKeys = nullptr;
    scaleRotationKeys = nullptr;
    morphKeyCount = scaleKeyCount = positionKeyCount = rotationKeyCount = scaleRotationKeyCount = 0;
    length = 0.0f;
    morphVertexCount = 0;
}

void QzKeyBlock::Clone(const QzKeyBlock* source) {
    Clear();
    if (!source || source == this) return;
    length = source->length;
    morphVertexCount = source->morphVertexCount;
    scaleKeys = CopyArray(source->scaleKeys, source->scaleKeyCount);
    // The count follows the copy, not the source: if an array cannot be allocated, that kind is
    // left empty and the rest are still copied.
    scaleKeyCount = scaleKeys ? source->scaleKeyCount : 0;
    positionKeys = CopyArray(source->positionKeys, source->positionKeyCount);
    positionKeyCount = positionKeys ? source->positionKeyCount : 0;
    rotationKeys = CopyArray(source->rotationKeys, source->rotationKeyCount);
    rotationKeyCount = rotationKeys ? source->rotationKeyCount : 0;
    scaleRotationKeys = CopyArray(source->scaleRotationKeys, source->scaleRotationKeyCount);
    scaleRotationKeyCount = scaleRotationKeys ? source->scaleRotationKeyCount : 0;
    morphKeys = CopyArray(source->morphKeys, source->morphKeyCount);
    morphKeyCount = morphKeys ? source->morphKeyCount : 0;
    // After the bytewise copy the keys still point to the source's vertex arrays. Each pointer is
    // replaced by a copy of its own here; otherwise both blocks would free the same memory. A
    // failed copy leaves null, not the source's pointer.
    for (int k = 0; k < morphKeyCount; ++k) {
        const QzMorphKey& from = source->morphKeys[k];
        QzMorphKey& to = morphKeys[k];
        to.positions = from.positions ? CopyArray(from.positions, morphVertexCount) : nullptr;
        to.normals = from.normals ? CopyArray(from.normals, morphVertexCount) : nullptr;
    }
}

int QzKeyBlock::GetMemoryEstimate() const {
    return (positionKeyCount + scaleKeyCount + 3) * 16 + (morphVertexCount + 1) * morphKeyCount * 12 +
           rotationKeyCount * 20;
}
