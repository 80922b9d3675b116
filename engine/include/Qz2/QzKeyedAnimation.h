// The keyframed character animation: one object animation per animated
// entity, all stepped together. Also builds merged animations (a blend of
// two keyed animations) and transitions (a warp from the current pose of
// one animation to a frame of another).
#pragma once

#include <vector>

#include "Qz2/QzAnimation.h"
#include "Qz2/QzObjectAnimation.h"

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
    friend class QzCharacter;
    // SetFrame(frame), then `character` moved onto `root`'s world position
    // with its children's world matrices kept, in one world update of the
    // hierarchy where the render engine offers it; false, having done
    // nothing, when it cannot take both.
    bool SetFrameOnto(float frame, Qz3dEntity* character, Qz3dEntity* root);
    // The step of `character`'s animation, its world update moving the
    // character onto `root` when one is given.
    void StepOnto(float step, QzCharacter* character, Qz3dEntity* root);
    // Asks for the first lines of the kept records and of the arrays the
    // step reads them through, together, before the frame's other work.
    void AskForKept() const;
    // The addresses of what its step reads first, up to `room` of them: its
    // own record, the first kept records and the arrays beside them, the
    // first parts' animations and moveables. Answers how many.
    int FirstReads(const void** out, int room) const;
    QzObjectAnimation* RootAnimation();
    // The ids of the animation list in order, rebuilt after the list
    // changed: the step's kept records are made from this array, not from
    // the list's scattered nodes.
    const std::vector<QZ_ID>& StepIds();
    // Whether `id` is in the animation list (the search stops at an empty
    // id, as the list's own search does).
    bool Lists(QZ_ID id);
    // The kept records of the listed animations, made again when what they
    // were made from changed.
    void KeepParts(std::vector<QzObjectAnimation::KeptStep>& parts);
    // Asks for the cache lines a part's step reads beyond its record.
    static void AskFor(const QzObjectAnimation::KeptStep& part);
    // The step of the kept parts through the render engine's edit of many
    // local matrices in one call; false when it cannot take it.
    bool StepInPlace(float step, std::vector<QzObjectAnimation::KeptStep>& parts);
    // What that edit carries to each part.
    struct InPlaceStep;
    // The edit handed to the render engine: one part's step on its local.
    static int StepPartLocal(WyMatrix* local, int index, void* context);
    // Whether another keyed animation lists the object animation (merged
    // animations share the object animations of their sources).
    bool SharedWithOther(QZ_ID objectAnimation);

    QzObjectArray* animations_ = nullptr;
    int merged_ = 0;
    float mergeFactor_ = 0.5f;
    QZ_ID rootAnimation_ = 0;  // cache of the root entity's object animation
    // The records of the listed animations, in the order of the step (null
    // animations for ids that name none), kept from step to step while the
    // id array is the one they were made from (`keptFrom_`), no object was
    // made or unmade and nothing else they keep was edited (`keptEdits_`):
    // a step reads them in order, not the animations, entities and keys
    // one through another.
    std::vector<QzObjectAnimation::KeptStep> kept_;
    // The moveables of the kept parts that have an entity, in the order of
    // the step, and those parts' places in kept_; empty when a part takes
    // StepEntity's way or two parts move one moveable (each part's step must
    // then see the one before it).
    std::vector<WyObject*> keptMoveables_;
    std::vector<std::uint32_t> keptPlaces_;
    std::uint32_t keptFrom_ = 0;
    std::uint64_t keptObjects_ = 0;
    std::uint64_t keptEdits_ = 0;
    // Mirror of animations_ for StepIds; every change of the list marks it
    // stale.
    std::vector<QZ_ID> stepIds_;
    bool stepIdsStale_ = true;
    std::uint32_t stepIdsRebuilds_ = 0;
};

QzKeyedAnimation* CreateQzKeyedAnimation(const char* name);
