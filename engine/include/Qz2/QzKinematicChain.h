// A run of body parts from a start effector down the hierarchy to an end
// effector. IKSetEffectorPos moves the end effector toward a target by
// turning the rotation joints of the body parts above it: an iterative
// solver on the pseudo-inverse of the chain's Jacobian (singular value
// decomposition), within the joints' per-axis limits.
//
// The solver elements are in-memory records holding a native body-part
// pointer (64 bits wide where the original record held a 32-bit one); they
// are never saved.
#pragma once

#include <cstdint>

#include "Qz2/QzObject.h"

struct WyVector;
class Qz3dEntity;
class QzBodyPart;
class QzCharacter;
struct QzIkElement;

// Identifier of the chain's state chunk: character, start and end effectors.
enum : std::uint32_t { QZKINEMATICCHAIN_CHUNK_EFFECTORS = 255 };

// Text of QZERR_INVALIDKINEMATICCHAIN.
inline constexpr const char* QZ_TEXT_INVALIDKINEMATICCHAIN =
    "Invalid kinematic chain ( end and start effector may not be part of the same hierarchy )";

class QzKinematicChain : public QzObject {
public:
    explicit QzKinematicChain(const char* name = nullptr);
    ~QzKinematicChain() override;

    QZ_CLASSID GetClassID() override { return QZCID_KINEMATICCHAIN; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    QZERROR SetStartEffector(QzBodyPart* part);
    QZERROR SetEndEffector(QzBodyPart* part);
    QZERROR SetCharacter(QzCharacter* character);
    QzBodyPart* GetStartEffector();
    QzBodyPart* GetEndEffector();
    QzCharacter* GetCharacter();

    // Body parts from the start effector down to bp (null: the end
    // effector), both counted; 0 when bp is not below the start effector.
    int GetChainBodyCount(QzBodyPart* bp = nullptr);
    // Sum of the distances between bp (null: the end effector) and its
    // ancestors up to the start effector.
    float GetChainLength(QzBodyPart* bp = nullptr);
    // 0 is the start effector, GetChainBodyCount() - 1 the end effector.
    QzBodyPart* GetEffector(int index);

    // Moves `effector` (null: the end effector) toward target, given in the
    // frame of ref (null: world coordinates).
    QZERROR IKSetEffectorPos(WyVector* target, Qz3dEntity* ref = nullptr, QzBodyPart* effector = nullptr);

    // Body parts of the last solved chain.
    int GetElementCount() const { return elementCount_; }

private:
    Qz3dEntity* StartEntity();
    Qz3dEntity* EndEntity(QzBodyPart* bp);
    int CountFrom(Qz3dEntity* e);
    float LengthFrom(Qz3dEntity* e);
    void FreeElements();
    QZERROR SolveStep(const WyVector& delta);
    void SaveMatrices();
    void RestoreMatrices();

    QZ_ID character_ = 0;
    QZ_ID start_ = 0;
    QZ_ID end_ = 0;
    std::int32_t elementCount_ = 0;
    QzIkElement* elements_ = nullptr;
};

QzKinematicChain* CreateQzKinematicChain(const char* name);
