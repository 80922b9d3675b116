// An animation whose frames move end effectors along curves, one path per
// body part, each through a kinematic chain.
#pragma once

#include <cstdint>

#include "Qz2/QzAnimation.h"

class QzBodyPart;
class QzCurve;
class QzKinematicChain;

// One path: the chain solving it, the body part it moves, the curve it
// follows (12 bytes as saved).
struct QzIkPath {
    QZ_ID chain;
    QZ_ID bodyPart;
    QZ_ID curve;
};
static_assert(sizeof(QzIkPath) == 12, "QzIkPath is saved as 12 bytes");

// Identifier of the IK animation's state chunk: path count, then the paths.
enum : std::uint32_t { QZIKANIMATION_CHUNK_PATHS = 0x3FFFFF };

class QzIkAnimation : public QzAnimation {
public:
    explicit QzIkAnimation(const char* name = nullptr);
    ~QzIkAnimation() override;

    QZ_CLASSID GetClassID() override { return QZCID_IKANIMATION; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void SetFrame(float frame) override;
    // Moves every path's body part to its curve at the new step, in ten
    // solver calls when the step changes by more than 0.001.
    void SetStep(float step) override;
    void RemapIds() override;

    // Nothing for a null body part; a body part with a path gets the new
    // chain and curve.
    void AddEntityPath(QzKinematicChain* chain, QzBodyPart* part, QzCurve* curve);
    void RemoveEntityPath(QzBodyPart* part);
    // Also puts the step back to 0.
    void RemoveAllPaths();
    QzCurve* GetEntityPath(QzBodyPart* part);
    QzKinematicChain* GetEntityKinematicChain(QzBodyPart* part);
    int GetEntityPathsCount() const { return pathCount_; }
    const QzIkPath* GetEntityPathRecord(int index) const;

protected:
    void RebuildBodyPartList() override;

private:
    int FindPath(QZ_ID part) const;
    void ReadPaths(QzStateChunk* chunk);
    void WritePaths(QzStateChunk* chunk);

    QzIkPath* paths_ = nullptr;
    std::int32_t pathCount_ = 0;
};

QzIkAnimation* CreateQzIkAnimation(const char* name);
