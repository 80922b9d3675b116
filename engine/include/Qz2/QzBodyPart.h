// A body part of a character: a 3D object with rotation and position
// joints, the character it belongs to and, while a secondary animation owns
// it, the only animation allowed to move it.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dObject.h"

class QzAnimation;
class QzCharacter;

// Six triples of 32-bit values, one value per axis X, Y, Z (72 bytes as
// saved).
struct QzIkJoint {
    std::int32_t active[3];
    std::int32_t limited[3];
    float reserved1[3];  // stored, copied and saved; read by nothing
    float minimum[3];    // radians
    float maximum[3];    // radians
    float reserved2[3];  // stored, copied and saved; read by nothing
};
static_assert(sizeof(QzIkJoint) == 72, "QzIkJoint is saved as 72 bytes");

// Identifiers of the body part's state chunk.
enum : std::uint32_t {
    QZBODYPART_CHUNK_ROTATIONJOINT = 0x1000000,
    QZBODYPART_CHUNK_POSITIONJOINT = 0x2000000,
    QZBODYPART_CHUNK_CHARACTER = 0x4000000,
};

class QzBodyPart : public Qz3dObject {
public:
    explicit QzBodyPart(const char* name = nullptr);
    ~QzBodyPart() override;

    QZ_CLASSID GetClassID() override { return QZCID_BODYPART; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    QzCharacter* GetCharacter();
    // Set by the owning character; null stores 0.
    void SetCharacter(QzCharacter* character);
    QzAnimation* GetExclusiveAnimation();
    QZERROR SetExclusiveAnimation(QzAnimation* animation);
    QZ_ID GetExclusiveAnimationId() const { return exclusive_; }
    QZERROR GetPositionJoint(QzIkJoint* joint);
    QZERROR SetPositionJoint(QzIkJoint* joint);
    QZERROR GetRotationJoint(QzIkJoint* joint);
    QZERROR SetRotationJoint(QzIkJoint* joint);
    QZERROR FitToJoint();

private:
    friend class QzCharacter;
    QZ_ID character_ = 0;
    QZ_ID exclusive_ = 0;
    QzIkJoint positionJoint_{};
    QzIkJoint rotationJoint_{{1, 1, 1}, {}, {}, {}, {}, {}};
};

QzBodyPart* CreateQzBodyPart(const char* name);
