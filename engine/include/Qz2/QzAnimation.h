// The base of every character animation: a length in frames, a position
// expressed as a step between 0 and 1, an optional link to the frame rate,
// behaviour flags, the owning character, the root entity it moves and the
// body parts it drives.
#pragma once

#include <cstdint>

#include "Qz2/QzObject.h"

class QzCharacter;
class Qz3dEntity;

// Transition modes of QzCharacter::SetNextActiveAnimation (9 bits).
using QZ_ANIMATION_TRANSITION_MODE = std::uint32_t;
enum : QZ_ANIMATION_TRANSITION_MODE {
    QZ_ANIMATION_TRANSITION_BREAK = 0x1,
    QZ_ANIMATION_TRANSITION_WARP = 0x2,
    QZ_ANIMATION_TRANSITION_QUEUE = 0x8,
    QZ_ANIMATION_TRANSITION_WARPSTART = 0x10,
    QZ_ANIMATION_TRANSITION_WARPBEST = 0x20,
    QZ_ANIMATION_TRANSITION_VELOCITY = 0x40,
    QZ_ANIMATION_TRANSITION_LOOPIFSAME = 0x80,
    QZ_ANIMATION_TRANSITION_USEANIMATION = 0x200,
};

// Flags of QzCharacter::PlaySecondaryAnimation.
using QZ_SECONDARYANIMATION_FLAGS = std::uint32_t;
enum : QZ_SECONDARYANIMATION_FLAGS {
    QZ_SECONDARYANIMATION_LOOP = 0x8,
    QZ_SECONDARYANIMATION_LASTFRAME = 0x20,
    QZ_SECONDARYANIMATION_LOOPNTIMES = 0x40,
    QZ_SECONDARYANIMATION_DOWARP = 0x80,
    QZ_SECONDARYANIMATION_USEANIMATION = 0x100,
};

// Bits of the animation flags word.
enum : std::uint32_t {
    QZANIMATION_LINKEDTOFRAMERATE = 0x1,
    QZANIMATION_LOOPABLE = 0x2,
    QZANIMATION_CANBEINTERRUPT = 0x4,
    QZANIMATION_WARPER = 0x8,
    QZANIMATION_CHARACTERORIENTATION = 0x10,
    QZANIMATION_REBUILDBODYPARTS = 0x20,  // body parts rebuilt from each built transition
    QZANIMATION_TRANSITIONMASK = 0x1FF00,
    QZANIMATION_SECONDARYMASK = 0xEC0000,
};

// Identifiers of the animation's state chunk.
enum : std::uint32_t {
    QZANIMATION_CHUNK_FLAGS = 0x10,
    QZANIMATION_CHUNK_LENGTH = 0x40,
    QZANIMATION_CHUNK_BODYPARTS = 0x80,
    QZANIMATION_CHUNK_CHARACTER = 0x100,
    QZANIMATION_CHUNK_STEP = 0x200,
};

class QzAnimation : public QzObject {
public:
    explicit QzAnimation(const char* name = nullptr);
    ~QzAnimation() override;

    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    int IsInScene(QzScene* scene, int* descriptorIndex) override;
    int GetSceneCount() override;
    QzScene* GetScene(int index, int* descriptorIndex) override;
    void AddToSceneList(QzScene* scene, int descriptorIndex) override;
    void RemoveFromSceneList(QzScene* scene) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    virtual void SetFrame(float frame);    // 15
    virtual void SetStep(float step);      // 16
    virtual void SetLength(float length);  // 17

    float GetStep() const { return step_; }
    void SetCurrentStep(float step) { QzAnimation::SetStep(step); }
    float GetFrame() const { return step_ * length_; }
    float GetNextFrame(float deltaMs) const;
    float GetLength() const { return length_; }

    QzCharacter* GetCharacter() const;
    // Set by the owning character; null stores 0.
    void SetCharacter(QzCharacter* character);
    Qz3dEntity* GetRootEntity();
    void SetRootEntity(Qz3dEntity* root);
    QzObjectArray* GetBodyPartList();
    QZERROR ReplaceBodyPart(Qz3dEntity* oldPart, Qz3dEntity* newPart);
    void SetBodyPartsExclusive(QzAnimation* animation);

    std::uint32_t GetFlags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    void LinkToFrameRate(int link, float fps = 30.0f);
    int IsLinkedToFrameRate() const { return static_cast<int>(flags_ & QZANIMATION_LINKEDTOFRAMERATE); }
    float GetLinkedFrameRate() const { return frameRate_; }
    void SetLoopable(int loopable);
    int IsLoopable() const { return static_cast<int>(flags_ & QZANIMATION_LOOPABLE); }
    void SetCanBeInterrupt(int interrupt);
    int CanBeInterrupt() const { return static_cast<int>(flags_ & QZANIMATION_CANBEINTERRUPT); }
    void SetCharacterOrientation(int orientation);
    int DoesCharacterTakeOrientation() const { return static_cast<int>(flags_ & QZANIMATION_CHARACTERORIENTATION); }
    void SetTransitionMode(QZ_ANIMATION_TRANSITION_MODE mode);
    QZ_ANIMATION_TRANSITION_MODE GetTransitionMode() const { return (flags_ >> 8) & 0x1FF; }
    void SetSecondaryAnimationMode(QZ_SECONDARYANIMATION_FLAGS mode);
    QZ_SECONDARYANIMATION_FLAGS GetSecondaryAnimationMode() const { return (flags_ >> 16) & 0xEC; }

    // After a copy or a load: translates the root, body-part ids (and what
    // derived classes hold) through the object manager's id remapping.
    virtual void RemapIds();

protected:
    // Rebuilds the body-part list from what drives the animation; the base
    // keeps the list as it is.
    virtual void RebuildBodyPartList() {}
    // Recomputes the root entity when none is known; the base does nothing.
    virtual void ComputeRootIfMissing() {}
    // Writes the base blocks selected by flags into chunk.
    void WriteBaseState(QzStateChunk* chunk, std::uint32_t flags);
    // Reads the base blocks found in chunk (after the QzObject part).
    void ReadBaseState(QzStateChunk* chunk);
    QZERROR CopyBaseInto(QzAnimation* target);

    QZ_ID character_ = 0;
    QzObjectArray* bodyParts_ = nullptr;
    float length_ = 100.0f;
    float step_ = 0.0f;
    QZ_ID root_ = 0;
    std::uint32_t flags_ = QZANIMATION_LINKEDTOFRAMERATE | QZANIMATION_CANBEINTERRUPT;
    float frameRate_ = 30.0f;
};
