// Keyframes of object animations: the key records and the key block that
// keeps them, one array per kind of key, each sorted by time.
//
// The position, scale, rotation and scale-rotation records are stored as is
// in state chunks: their layouts are fixed and checked below. A morph key
// holds two native pointers, so it is 24 bytes wide in memory on 64-bit
// builds (12 where pointers were 32 bits); it is never saved as is.
#pragma once

#include <cstdint>
#include <type_traits>

#include "WyMatrix.h"
#include "WyVector.h"

struct QzPositionKey {
    float time;
    WyVector pos;
};

struct QzScaleKey {
    float time;
    WyVector scale;
};

struct QzRotationKey {
    float time;
    WyQuaternion rot;
};

struct QzScaleRotationKey {
    float time;
    float factor;  // stored and returned, never applied
    WyQuaternion rot;
};

struct QzMorphKey {
    float time;
    WyVector* positions;          // morph vertex count entries, or null
    WyCompressedVector* normals;  // morph vertex count entries, or null
};

static_assert(sizeof(QzPositionKey) == 16 && std::is_trivially_copyable_v<QzPositionKey>);
static_assert(sizeof(QzScaleKey) == 16 && std::is_trivially_copyable_v<QzScaleKey>);
static_assert(sizeof(QzRotationKey) == 20 && std::is_trivially_copyable_v<QzRotationKey>);
static_assert(sizeof(QzScaleRotationKey) == 24 && std::is_trivially_copyable_v<QzScaleRotationKey>);

// Blends two packed normals by u: the elevation linearly, the azimuth the
// shorter way round; both truncated toward zero.
WyCompressedVector QzBlendCompressedVector(const WyCompressedVector& a, const WyCompressedVector& b, float u);

// The keys of one object animation. Every array holds exactly its count of
// records (none when the count is 0) in strictly increasing time order; the
// block owns every array, the morph keys' arrays included.
class QzKeyBlock {
public:
    QzKeyBlock() = default;
    ~QzKeyBlock();
    QzKeyBlock(const QzKeyBlock&) = delete;
    QzKeyBlock& operator=(const QzKeyBlock&) = delete;

    // Insert in time order, or replace the value of the key at exactly that
    // time. A null value leaves an existing key alone and inserts a zero key.
    void AddPositionKey(float time, const WyVector* pos);
    void AddScaleKey(float time, const WyVector* scale);
    void AddRotationKey(float time, const WyQuaternion* rot);
    // The factor is always written.
    void AddScaleRotationKey(float time, const WyQuaternion* rot, float factor);
    // A scale, a position, a rotation and a scale-rotation key, each only
    // when its value is given.
    void AddKeys(float time, const WyQuaternion* rot, const WyVector* pos, const WyVector* scale,
                 const WyQuaternion* scaleRot, float factor);
    // Returns the positions array of the (new or existing) key.
    WyVector* AddMorphKey(float time, const WyVector* positions, const WyCompressedVector* normals, int withNormals);

    // 0, or QZERR_NOANIMATIONKEY (outputs untouched) without a key at time.
    int GetPositionKey(float time, WyVector* pos) const;
    int GetScaleKey(float time, WyVector* scale) const;
    int GetRotationKey(float time, WyQuaternion* rot) const;
    int GetScaleRotationKey(float time, WyQuaternion* rot, float* factor) const;
    WyVector* GetMorphKey(float time) const;
    WyCompressedVector* GetMorphKeyNormals(float time) const;

    // 0, or QZERR_NOANIMATIONKEY without a key at time.
    int RemovePositionKey(float time);
    int RemoveScaleKey(float time);
    int RemoveRotationKey(float time);
    int RemoveScaleRotationKey(float time);
    int RemoveMorphKey(float time);
    // 0 when at least one key was removed.
    int RemoveKeys(float time);

    void SetMorphVertexCount(int count);
    int GetMorphVertexCount() const { return morphVertexCount; }
    float GetLength() const { return length; }
    void SetLength(float l);

    // Frees every array; counts, length and morph vertex count become 0.
    void Clear();
    // Clears, then deep-copies source (null: only the clear).
    void Clone(const QzKeyBlock* source);
    int GetMemoryEstimate() const;

    // Public so that evaluation and chunks read the arrays directly; change
    // them only through the operations above.
    std::int32_t morphKeyCount = 0;
    std::int32_t scaleKeyCount = 0;
    std::int32_t positionKeyCount = 0;
    std::int32_t rotationKeyCount = 0;
    std::int32_t scaleRotationKeyCount = 0;
    float length = 100.0f;
    // Each array is read only when its count says it holds keys: the
    // position and rotation arrays, which most animations hold, first.
    QzPositionKey* positionKeys = nullptr;
    QzRotationKey* rotationKeys = nullptr;
    QzScaleKey* scaleKeys = nullptr;
    QzScaleRotationKey* scaleRotationKeys = nullptr;
    // Last: the step of an animation without morph keys reads up to here
    // only (the morph count above tells it there are none).
    QzMorphKey* morphKeys = nullptr;
    std::int32_t morphVertexCount = 0;
};
