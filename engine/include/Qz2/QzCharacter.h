// An articulated 3D entity: a hierarchy of body parts moved by animations.
// Once per frame it advances its active animation, switches to the next one
// when the active one ends or may be interrupted, follows its root body part
// and plays secondary animations on top. Switches between keyed animations
// are smoothed by the character's own transition animation, its "Warper".
//
// QzSecondaryAnimation holds a native pointer (64 bits wide where the
// original 28-byte record held a 32-bit pointer); it is never saved.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAnimation.h"

class QzBodyPart;
class QzKeyedAnimation;

// Identifiers of the character's state chunk.
enum : std::uint32_t {
    QZCHARACTER_CHUNK_BODYPARTS = 0x400000,
    QZCHARACTER_CHUNK_ANIMATIONS = 0x1000000,
    QZCHARACTER_CHUNK_ROOT = 0x2000000,
    QZCHARACTER_CHUNK_ACTIVE = 0x4000000,
    QZCHARACTER_CHUNK_BODYPARTSTATES = 0x10000000,
    QZCHARACTER_CHUNK_FLOORREF = 0x20000000,
};

// States of a secondary animation.
enum : std::uint32_t {
    QZSECONDARY_WARPIN = 1,
    QZSECONDARY_PLAYING = 2,
    QZSECONDARY_WARPOUT = 3,
};

struct QzSecondaryAnimation {
    QZ_ID animation = 0;
    QzKeyedAnimation* transition = nullptr;  // owned by the character, reused
    QZ_SECONDARYANIMATION_FLAGS flags = 0;
    float warpLength = 0.0f;
    float startingFrame = 0.0f;
    std::uint32_t state = 0;
    std::int32_t loopCount = 0;
};

class QzCharacter : public Qz3dEntity {
public:
    explicit QzCharacter(const char* name = nullptr);
    ~QzCharacter() override;

    QZ_CLASSID GetClassID() override { return QZCID_CHARACTER; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void AddToScene(QzScene* scene, int dependencies) override;
    void RemoveFromScene(QzScene* scene, int dependencies) override;
    void Show(int show = 1) override;
    int GetBoundingBox(WyBbox* box, int local = 0) override;
    int GetBaryCenter(WyVector* center) override;
    float GetRadius() override;

    // Body parts.
    QZERROR AddBodyPart(QzBodyPart* part);
    QZERROR RemoveBodyPart(QzBodyPart* part);
    QzBodyPart* GetBodyPart(int index);
    int GetBodyPartCount() const;
    QZERROR SetRootBodyPart(QzBodyPart* part);
    QzBodyPart* GetRootBodyPart();

    // Animations.
    QZERROR AddAnimation(QzAnimation* animation);
    QZERROR RemoveAnimation(QzAnimation* animation);
    QzAnimation* GetAnimation(int index);
    int GetAnimationCount() const;
    QzAnimation* GetActiveAnimation();
    QZERROR SetActiveAnimation(QzAnimation* animation);
    QzAnimation* GetNextActiveAnimation();
    QZERROR SetNextActiveAnimation(QzAnimation* animation, QZ_ANIMATION_TRANSITION_MODE mode, float warpLength);
    QzKeyedAnimation* GetWarper();
    float GetWarpEndFrame() const { return warpEndFrame_; }

    void ProcessAnimation(float deltaMs);
    void SetAutomaticProcess(int automatic);
    int IsAutomaticProcess() const { return static_cast<int>(GetFlags() & QZENTITY_AUTOMATICPROCESS); }

    // Secondary animations.
    QZERROR PlaySecondaryAnimation(QzAnimation* animation, float startingFrame, QZ_SECONDARYANIMATION_FLAGS flags,
                                   float warpLength, int loopCount);
    QZERROR StopSecondaryAnimation(QzAnimation* animation, int warp, float warpLength);
    QZERROR StopSecondaryAnimation(QzAnimation* animation, float warpLength);
    void FlushSecondaryAnimations();
    int GetSecondaryAnimationsCount() const { return secondaryCount_; }
    QzSecondaryAnimation* GetSecondaryAnimation(int index);

    void AlignCharacterWithRootPosition();
    void GetEstimatedVelocity(float deltaMs, WyVector* velocity);
    Qz3dEntity* GetFloorReferenceObject();
    void SetFloorReferenceObject(Qz3dEntity* object);
    // Looks for the floor reference among the root body part's children.
    void FindFloorReferenceObject();

private:
    friend class QzBodyPart;
    void ClearOwnedContents();
    QzKeyedAnimation* EnsureTransition(QzSecondaryAnimation& entry);
    void RemoveSecondary(int index);
    int FindSecondary(QZ_ID animation) const;
    QzKeyedAnimation* KeyedActive();
    void ProcessSecondaryAnimations(float deltaMs);
    void GetBox(WyBbox* box);
    QZERROR CopyInto(QzCharacter* target);

    QzObjectArray* bodyParts_ = nullptr;
    QzObjectArray* animations_ = nullptr;
    QzSecondaryAnimation* secondary_ = nullptr;
    std::uint16_t secondaryCount_ = 0;
    std::uint16_t secondaryCapacity_ = 0;
    QZ_ID rootBodyPart_ = 0;
    QZ_ID active_ = 0;
    QZ_ID next_ = 0;
    QZ_ID warper_ = 0;
    float warpEndFrame_ = 0.0f;
    float reserved_ = 0.0f;
    QZ_ID floorReference_ = 0;
    // The addresses that the character stepped after this one at the last
    // frame read first (its record, its animation's and kept records, its
    // moveables...), asked for when this one's step begins, a whole step
    // before they are read. Only asked for, never read through: an address
    // gone stale costs a useless request, nothing else.
    static constexpr int kNextReads = 32;
    const void* nextReads_[kNextReads] = {};
    // That character's own list, asked for here too: its step begins by
    // reading it, and nothing else reads those lines between two frames.
    // Only asked for, as the addresses above.
    const void* nextList_ = nullptr;
    // Notes `next`'s first reads as those to ask for.
    void NoteNext(const QzCharacter* next);
};

QzCharacter* CreateQzCharacter(const char* name);

// Loads the engine's own format from memory with load flags 1 and puts the
// animations onto `character`: each object animation goes to the body part
// bearing its name, each keyed animation is added to the character; the
// object animations still without an entity then go to the first 3D entity
// bearing their name.
QZERROR QzLoadAnimationOnCharacter(int size, void* buffer, QzObjectArray* objects, QzCharacter* character);
