// Object animations: the keys that animate one 3D entity, their
// evaluation at a step between 0 and 1 and their application to the
// entity's local matrix and current mesh. An object animation can also
// blend two others (merged) or hold a transition between two poses.
//
// Evaluation uses process-wide scratch storage: step object animations
// from one thread at a time.
#pragma once

#include <cstdint>

#include "Qz2/QzKeys.h"
#include "Qz2/QzObject.h"

class Qz3dEntity;
class QzAnimation;
struct WyObject;

using QZ_OBJECTANIMATION_FLAGS = std::uint32_t;

enum : std::uint32_t {
    QZOBJANIM_DEFAULT = 0x1,
    QZOBJANIM_NOPOSITION = 0x4,
    QZOBJANIM_NOROTATION = 0x8,
    QZOBJANIM_NOSCALE = 0x10,
    QZOBJANIM_NOMORPH = 0x20,
    QZOBJANIM_NOSCALEROTATION = 0x40,
    QZOBJANIM_MERGED = 0x80,
    QZOBJANIM_TRANSITIONMARK2 = 0x40000000,
    QZOBJANIM_TRANSITIONMARK1 = 0x80000000u,
};

// Identifiers of the object animation's state chunk.
enum : std::uint32_t {
    QZOBJANIM_CHUNK_DATA = 0x1000,
    QZOBJANIM_CHUNK_NORMALS = 0x800000,
};

// The caller value of SetStep/SetFrame meaning "no caller": it also skips
// the test of entities that ignore animations.
inline QzAnimation* const QZ_NOCALLER = reinterpret_cast<QzAnimation*>(~std::uintptr_t{0});

class QzObjectAnimation : public QzObject {
public:
    explicit QzObjectAnimation(const char* name = nullptr);
    ~QzObjectAnimation() override;

    QZ_CLASSID GetClassID() override { return QZCID_OBJECTANIMATION; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    // Keys (forwarded to the key block).
    void AddPositionKey(float time, WyVector* pos) { keys_.AddPositionKey(time, pos); }
    void AddRotationKey(float time, WyQuaternion* rot) { keys_.AddRotationKey(time, rot); }
    void AddScaleKey(float time, WyVector* scale) { keys_.AddScaleKey(time, scale); }
    void AddScaleRotationKey(float time, WyQuaternion* rot, float factor) {
        keys_.AddScaleRotationKey(time, rot, factor);
    }
    void AddKeys(float time, WyQuaternion* rot, WyVector* pos, WyVector* scale, WyQuaternion* scaleRot, float factor) {
        keys_.AddKeys(time, rot, pos, scale, scaleRot, factor);
    }
    WyVector* AddMorphKey(float time, WyVector* positions, WyCompressedVector* normals, int withNormals) {
        return keys_.AddMorphKey(time, positions, normals, withNormals);
    }
    int GetPositionKey(float time, WyVector* pos) { return keys_.GetPositionKey(time, pos); }
    int GetRotationKey(float time, WyQuaternion* rot) { return keys_.GetRotationKey(time, rot); }
    int GetScaleKey(float time, WyVector* scale) { return keys_.GetScaleKey(time, scale); }
    int GetScaleRotationKey(float time, WyQuaternion* rot, float* factor) {
        return keys_.GetScaleRotationKey(time, rot, factor);
    }
    WyVector* GetMorphKey(float time) { return keys_.GetMorphKey(time); }
    WyCompressedVector* GetMorphKeyNormals(float time) { return keys_.GetMorphKeyNormals(time); }
    int RemovePositionKey(float time) { return keys_.RemovePositionKey(time); }
    int RemoveRotationKey(float time) { return keys_.RemoveRotationKey(time); }
    int RemoveScaleKey(float time) { return keys_.RemoveScaleKey(time); }
    int RemoveScaleRotationKey(float time) { return keys_.RemoveScaleRotationKey(time); }
    int RemoveMorphKey(float time) { return keys_.RemoveMorphKey(time); }
    int RemoveKeys(float time) { return keys_.RemoveKeys(time); }
    void SetMorphVertexCount(int count) { keys_.SetMorphVertexCount(count); }
    float GetLength() const { return keys_.GetLength(); }
    void SetLength(float length) { keys_.SetLength(length); }
    QzKeyBlock* GetKeyBlock() { return &keys_; }

    // Entity.
    void Set3dEntity(Qz3dEntity* entity);
    Qz3dEntity* Get3dEntity();
    QZ_ID Get3dEntityId() const { return entity_; }

    // Flags, merge and offsets.
    QZ_OBJECTANIMATION_FLAGS GetFlags() const { return flags_; }
    void SetFlags(QZ_OBJECTANIMATION_FLAGS flags) { flags_ = flags; }
    int IsMerged() const { return static_cast<int>(flags_ & QZOBJANIM_MERGED); }
    float GetMergeFactor() const { return mergeFactor_; }
    void SetMergeFactor(float factor) { mergeFactor_ = factor; }
    float GetCurrentStep() const { return currentStep_; }
    QzObjectAnimation* GetFirstSource();
    QzObjectAnimation* GetSecondSource();
    void Translate(WyVector* v);
    void Rotate(WyQuaternion* q);
    const WyVector& GetTranslationOffset() const { return translationOffset_; }
    const WyQuaternion& GetRotationOffset() const { return rotationOffset_; }

    // What the keys animate (merged: ORed with both sources).
    int HasPositionInfo();
    int HasRotationInfo();
    int HasScaleInfo();
    int HasScaleRotInfo();
    int HasMorphInfo();
    int HasMorphNormalInfo();
    int GetMorphVertexCount();

    // Evaluation.
    void GetKeys(float step, WyQuaternion* rotation, WyVector* position, WyVector* scale, WyQuaternion* scaleRotation,
                 float* factor);
    void GetVelocity(float step, WyVector* velocity);
    void GetMorphData(float step, WyVector* positions, WyCompressedVector* normals);

    // Application to the entity.
    QZERROR SetStep(float step, QzAnimation* caller = QZ_NOCALLER);
    QZERROR SetFrame(float frame, QzAnimation* caller = QZ_NOCALLER);
    QZERROR SetCurrentAsKey(float time, QZ_OBJECTANIMATION_FLAGS flags = 0);

    // Construction from other animations.
    QzObjectAnimation* CreateMergedAnimation(QzObjectAnimation* other);
    void CreateTransition(float length, QzObjectAnimation* from, float fromStep, QzObjectAnimation* to, float toStep,
                          int velocity, int keepOrientation);
    void Clone(QzObjectAnimation* source);
    void Clear();

    // Translates the entity and source ids after a copy or a load.
    void RemapIds();

private:
    friend class QzKeyedAnimation;
    // SetStep on the entity the caller has already found (what Get3dEntity
    // answers now): a keyed animation's step finds each entity once.
    QZERROR StepEntity(float step, QzAnimation* caller, Qz3dEntity* entity);

    // What a keyed animation keeps of one of its parts from one step to the
    // next, in the order of its step, while nothing it was made from changes:
    // the animation and its entity's moveable, whether the entity takes the
    // keyed animation's steps, and for an animation of position and rotation
    // keys only, the length, the pair of keys of each kind the last step fell
    // between and the terms of the rotation pair's blend that do not depend on
    // the time (the angle between the pair and its sine). Two cache lines, one
    // after the other.
    struct alignas(64) KeptStep {
        QzObjectAnimation* animation = nullptr;
        WyObject* moveable = nullptr;  // the entity's
        float length = 0.0f;
        std::int32_t positionCount = 0, rotationCount = 0;
        // Where the step's time fell in each array (SearchKeys' answer), and
        // the times that give the same answer: from < t <= to (none at
        // first, so that the first step finds its keys).
        std::int32_t positionIndex = 0, rotationIndex = 0;
        float positionFrom = 0.0f, positionTo = 0.0f;
        float rotationFrom = 0.0f, rotationTo = 0.0f;
        // The animation has an entity (found again by the rare steps that
        // take StepEntity's way).
        bool hasEntity = false;
        // The entity ignores animations or plays another exclusively.
        bool passed = false;
        // Stepped through the keys kept here, not through StepEntity.
        bool byKeys = false;
        // How the rotation pair blends (RotationBlend).
        std::uint8_t rotationBlend = 0;
        WyVector positionA, positionB;
        // rotationB on the same side as rotationA (the shorter way).
        WyQuaternion rotationA, rotationB;
        double rotationAngle = 0.0, rotationSine = 0.0;
    };
    // The record of this animation's part of the caller's step.
    KeptStep Keep(QzAnimation* caller);
    // SetStep through the record Keep made.
    void StepKept(float step, QzAnimation* caller, KeptStep& kept);
    // StepKept on the moveable's local matrix handed over in place: answers
    // 1 when it wrote it, 0 when the step leaves it, -1 when the animation
    // is merged and takes StepEntity's way instead (nothing done).
    int StepKeptLocal(float step, KeptStep& kept, WyMatrix& local);
    QzStateChunk* WriteChunk(QzStateChunk* base);
    QZERROR ReadChunk(QzStateChunk* chunk);
    QZERROR ReadOldLayout(QzStateChunk* chunk);
    QzObjectAnimation* Source(QZ_ID id);

    // What a step reads comes first and together, the key block's counts
    // and transform arrays last of it, so that a step reads two or three
    // cache lines of the record: the flags, the entity, the offsets, then the
    // key block kept in the animation's own record (its morph arrays at its
    // end). What only merging and transitions read follows.
    QZ_OBJECTANIMATION_FLAGS flags_ = QZOBJANIM_DEFAULT;
    QZ_ID entity_ = 0;
    float currentStep_ = 0.0f;
    WyVector translationOffset_{0.0f, 0.0f, 0.0f};
    WyQuaternion rotationOffset_{0.0f, 0.0f, 0.0f, 1.0f};
    QzKeyBlock keys_;
    float mergeFactor_ = 0.5f;
    QZ_ID firstSource_ = 0;
    QZ_ID secondSource_ = 0;
    QZ_ID reservedId_ = 0;
};

QzObjectAnimation* CreateQzObjectAnimation(const char* name);
