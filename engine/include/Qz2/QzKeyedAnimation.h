// The keyframed character animation: one object animation per animated
// entity, all stepped together. Also builds merged animations (a blend of
// two keyed animations) and transitions (a warp from the current pose of
// one animation to a frame of another).
#pragma once

#include <vector>

#include "Qz2/QzAnimation.h"

class QzObjectAnimation;

// Identifiers of the keyed animation's state chunk.
enum : std::uint32_t {
    QZKEYEDANIMATION_CHUNK_LIST = 0x1000,
    QZKEYEDANIMATION_CHUNK_MERGE = 0x100000,
    QZKEYEDANIMATION_CHUNK_STATES = 0x200000,
};

class QzKeyedAnimation : public QzAnimation {
public:
    explicit QzKeyedAnimation(const char* name = nullptr);
    ~QzKeyedAnimation() override;

    QZ_CLASSID GetClassID() override { return QZCID_KEYEDANIMATION; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void SetFrame(float frame) override;
    void SetStep(float step) override;
    void SetLength(float length) override;
    void RemapIds() override;

    QZERROR AddAnimation(QzObjectAnimation* animation);
    QZERROR RemoveAnimation(QzObjectAnimation* animation);
    int GetAnimationCount() const;
    QzObjectAnimation* GetAnimation(int index);
    QzObjectAnimation* GetAnimation(Qz3dEntity* entity);

    float GetMergeFactor() const { return mergeFactor_; }
    void SetMergeFactor(float factor);
    int IsMerged() const { return merged_; }

    QzKeyedAnimation* CreateMergedAnimation(QzKeyedAnimation* other, int onlyCommon);
    float CreateTransition(QzKeyedAnimation* from, QzKeyedAnimation* to, QZ_ANIMATION_TRANSITION_MODE flags,
                           float length, float toFrame);
    void CenterAnimation(float frame);
    // Centres the root animation at frame like CenterAnimation; the entity
    // has no effect.
    void AlignRootWith(Qz3dEntity* entity, float frame);

    // Finds the root entity again from the first animated entity.
    void ComputeRoot();

protected:
    void RebuildBodyPartList() override;
    void ComputeRootIfMissing() override;

private:
    QzObjectAnimation* RootAnimation();
    // The ids of the animation list in order, rebuilt after the list
    // changed: stepping walks this array, not the list's scattered nodes.
    const std::vector<QZ_ID>& StepIds();
    // Whether `id` is in the animation list (the search stops at an empty
    // id, as the list's own search does).
    bool Lists(QZ_ID id);
    // Whether another keyed animation lists the object animation (merged
    // animations share the object animations of their sources).
    bool SharedWithOther(QZ_ID objectAnimation);

    QzObjectArray* animations_ = nullptr;
    int merged_ = 0;
    float mergeFactor_ = 0.5f;
    QZ_ID rootAnimation_ = 0;  // cache of the root entity's object animation
    // One part of a step: the listed id, the object animation it names and
    // the entity that animation moves (null where there is none), found once
    // for the whole step.
    struct StepPart {
        QZ_ID id;
        QzObjectAnimation* animation;
        Qz3dEntity* entity;
        QzObject* found;  // the next record, found but not yet tested
    };
    // The parts of the last step, kept so that stepping allocates nothing
    // and reads the ids from them; `stepPartsFrom_` is the rebuild of the id
    // array they were taken from.
    std::vector<StepPart> stepParts_;
    std::uint32_t stepPartsFrom_ = 0;
    // Mirror of animations_ for StepIds; every change of the list marks it
    // stale.
    std::vector<QZ_ID> stepIds_;
    bool stepIdsStale_ = true;
    std::uint32_t stepIdsRebuilds_ = 0;
};

QzKeyedAnimation* CreateQzKeyedAnimation(const char* name);
