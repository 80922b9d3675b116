// Body parts of characters: joints, owning character and the animation
// that holds a body part while a secondary animation plays.
#include "Qz2/QzBodyPart.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Qz2/QzAnimation.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"

#include "WyMatrix.h"
#include "scene/QzSceneSubsystem.h"
#include "scene/QzAnimationSupport.h"
#include "scene/QzKeptStep.h"

using qzanim::AsBodyPart;

namespace {

// Gives a character's part two joints and two links kept as object ids: the character it belongs
// to and the animation that currently holds it. Ids are looked up on use, so a destroyed object
// reads as null instead of leaving a dangling pointer. Copying, saving and loading run the
// Qz3dObject step and then handle the joints and links. FitToJoint applies the rotation limits to
// the part's local matrix. Code here that writes exclusive_ also reports it through
// qzkeptstep::Changed.
QzObject* NewBodyPart() { return new (std::nothrow) QzBodyPart(); }

struct BodyPartFactory {
    BodyPartFactory() { QzRegisterObjectFactory(QZCID_BODYPART, &NewBodyPart); }
} gBodyPartFactory;

void ReadJoint(QzStateChunk* chunk, QzIkJoint* joint) {
    QzIkJoint read;
    // The joint is read into a temporary and taken over whole or not at all: if the byte count
    // differs from the structure's size, the old joint stays.
    if (chunk->ReadAndFillBuffer(&read, sizeof read) == static_cast<std::int32_t>(sizeof read)) *joint = read;
}

}  // namespace

QzBodyPart* CreateQzBodyPart(const char* name) { return new (std::nothrow) QzBodyPart(name); }

QzBodyPart::QzBodyPart(const char* name) : Qz3dObject(name) {}

QzBodyPart::~QzBodyPart() = default;

QzCharacter* QzBodyPart::GetCharacter() {
    QzObject* o = QzGetObject(character_);
    return (o && o->GetClassID() == QZCID_CHARACTER) ? static_cast<QzCharacter*>(o) : nullptr;
}

void QzBodyPart::SetCharacter(QzCharacter* character) { character_ = character ? character->GetID() : 0; }

QzAnimation* QzBodyPart::GetExclusiveAnimation() { return qzanim::AsAnimation(QzGetObject(exclusive_)); }

QZERROR QzBodyPart::SetExclusiveAnimation(QzAnimation* animation) {
    exclusive_ = animation ? animation->GetID() : 0;
    // This call goes with each write of exclusive_ in this file: here, on deletion and in both
    // copies. A new place that changes the holder needs it too.
    qzkeptstep::Changed();
    return QZ_OK;
}

QZERROR QzBodyPart::GetPositionJoint(QzIkJoint* joint) {
    if (!joint) return QZERR_INVALIDPARAMETER;
    *joint = positionJoint_;
    return QZ_OK;
}

QZERROR QzBodyPart::SetPositionJoint(QzIkJoint* joint) {
    if (!joint) return QZERR_INVALIDPARAMETER;
    positionJoint_ = *joint;
    return QZ_OK;
}

QZERROR QzBodyPart::GetRotationJoint(QzIkJoint* joint) {
    if (!joint) return QZERR_INVALIDPARAMETER;
    *joint = rotationJoint_;
    return QZ_OK;
}

QZERROR QzBodyPart::SetRotationJoint(QzIkJoint* joint) {
    if (!joint) return QZERR_INVALIDPARAMETER;
    rotationJoint_ = *joint;
    return QZ_OK;
}

// Splits the local rotation into three angles, clamps those marked as limited and rebuilds the
// matrix from them. Because the local matrix is used, the limits are relative to the parent.
QZERROR QzBodyPart::FitToJoint() {
    // Without a moveable there is no matrix to constrain.
    if (!GetWyMoveable()) return QZERR_NOTINITIALIZED;
    WyMatrix local;
    GetLocalMatrix(local);
    float angle[3];
    Wy3DMatrixToEulerAngles(&local, &angle[0], &angle[1], &angle[2]);
    for (int i = 0; i < 3; ++i) {
        // std::clamp needs a lower bound no greater than the upper one. If the maximum lies below
        // the minimum, the range shrinks to the minimum: with limits 0.5 and 0.2 the angle becomes
        // 0.5.
        if (rotationJoint_.limited[i])
            angle[i] = std::clamp(angle[i], rotationJoint_.minimum[i],
                                  std::max(rotationJoint_.minimum[i], rotationJoint_.maximum[i]));
    }
    WyMatrix fitted;
    Wy3DMatrixFromEulerAngles(&fitted, angle[0], angle[1], angle[2]);
    // The rebuilt rotation keeps the part where it was and as large as it
    // was: only the orientation is constrained.
    for (int r = 0; r < 3; ++r) {
        // Rows 0 to 2 are the axes and their length is the scale. The rebuilt rows have unit
        // length, so an axis that was 2 long is multiplied by 2 again.
        const float length = Magnitude(local.GetRow(r));
        fitted.SetRow(r, fitted.GetRow(r) * length);
    }
    fitted.SetRow(3, local.GetRow(3));
    SetLocalMatrix(fitted, 0);
    return QZ_OK;
}

// As an entity, and its character and its exclusive animation: only a
// character and an animation, whose every deletion an entity hears, can be
// those.
static const bool kBodyPartDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzBodyPart), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int QzBodyPart::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_DELETE:
        // The test for a nonzero id keeps a zero id from matching an unset link.
        if (id && id == character_) character_ = 0;
        if (id && id == exclusive_) {
            exclusive_ = 0;
            qzkeptstep::Changed();
        }
        // Leaving the switch instead of returning lets the base classes drop their own references
        // to the deleted object.
        break;
    case QZNOTIFY_GETSIZE:
        return Qz3dObject::Notify(kind, id, arg) + 152;
    case QZNOTIFY_CHECK:
        if (character_ && !QzGetObject(character_)) character_ = 0;
        break;
    default:
        break;
    }
    return Qz3dObject::Notify(kind, id, arg);
}

QZERROR QzBodyPart::Copy(QzCopyContext* context) {
    // target points at the slot that holds the destination; an empty slot is allowed and is filled
    // below, a missing one is not.
    if (!context || !context->target) return QZERR_INVALIDPARAMETER;
    bool created = false;
    if (!*context->target) {
        *context->target = CreateQzBodyPart(nullptr);
        if (!*context->target) return QZERR_OUTOFMEMORY;
        // Filling the slot here matters because the creation function in Qz3dObject::Copy makes a
        // plain 3D object, which has no joints. The flag remembers that the part is new.
        created = true;
    }
    QZERROR r = Qz3dObject::Copy(context);
    if (r != QZ_OK) return r;
    if (QzBodyPart* target = AsBodyPart(*context->target)) {
        target->positionJoint_ = positionJoint_;
        target->rotationJoint_ = rotationJoint_;
        target->exclusive_ = exclusive_;
        qzkeptstep::Changed();
        // A part made by this call belongs to no character, while a part the caller supplied keeps
        // the one it has.
        if (created) target->character_ = 0;
    }
    return QZ_OK;
}

QZERROR QzBodyPart::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_BODYPART, [&] { return CreateQzBodyPart(name); }); r != QZ_OK)
        return r;
    QZERROR r = Qz3dObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzBodyPart*>(*target);
    copy->positionJoint_ = positionJoint_;
    copy->rotationJoint_ = rotationJoint_;
    copy->exclusive_ = exclusive_;
    qzkeptstep::Changed();
    // CreateCopy leaves the copy without a character in each case, even if the original has one;
    // QzCharacter::AddBodyPart gives it one.
    copy->character_ = 0;
    return QZ_OK;
}

// Joints and character are written according to the mask. The exclusive animation is not stored,
// so reading a chunk back leaves the current holder alone.
QzStateChunk* QzBodyPart::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_BODYPART, Qz3dObject::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZBODYPART_CHUNK_ROTATIONJOINT) {
        c->WriteIdentifier(QZBODYPART_CHUNK_ROTATIONJOINT);
        // The joint goes out as a raw memory image, so changing the layout of QzIkJoint changes
        // the stored format, and ReadJoint compares the byte count against the structure's size.
        c->WriteBuffer(sizeof rotationJoint_, &rotationJoint_);
    }
    if (flags & QZBODYPART_CHUNK_POSITIONJOINT) {
        c->WriteIdentifier(QZBODYPART_CHUNK_POSITIONJOINT);
        c->WriteBuffer(sizeof positionJoint_, &positionJoint_);
    }
    if (flags & QZBODYPART_CHUNK_CHARACTER) {
        c->WriteIdentifier(QZBODYPART_CHUNK_CHARACTER);
        c->WriteObjectID(character_);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

// Writes the three body part blocks regardless of the mask, which is passed on to the base classes
// only.
QzStateChunk* QzBodyPart::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_BODYPART, Qz3dObject::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(QZBODYPART_CHUNK_ROTATIONJOINT);
    c->WriteBuffer(sizeof rotationJoint_, &rotationJoint_);
    c->WriteIdentifier(QZBODYPART_CHUNK_POSITIONJOINT);
    c->WriteBuffer(sizeof positionJoint_, &positionJoint_);
    c->WriteIdentifier(QZBODYPART_CHUNK_CHARACTER);
    c->WriteObjectID(character_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzBodyPart::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    // The base classes read their part first; a block missing below leaves its field as it was.
    Qz3dObject::ReadState(chunk);
    if (chunk->SeekIdentifier(QZBODYPART_CHUNK_ROTATIONJOINT)) ReadJoint(chunk, &rotationJoint_);
    if (chunk->SeekIdentifier(QZBODYPART_CHUNK_POSITIONJOINT)) ReadJoint(chunk, &positionJoint_);
    if (chunk->SeekIdentifier(QZBODYPART_CHUNK_CHARACTER)) character_ = chunk->ReadObjectID(QZCID_CHARACTER);
    return QZ_OK;
}

QZERROR QzBodyPart::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dObject::Load(chunk);
    if (chunk->SeekIdentifier(QZBODYPART_CHUNK_ROTATIONJOINT)) ReadJoint(chunk, &rotationJoint_);
    if (chunk->SeekIdentifier(QZBODYPART_CHUNK_POSITIONJOINT)) ReadJoint(chunk, &positionJoint_);
    if (chunk->SeekIdentifier(QZBODYPART_CHUNK_CHARACTER)) character_ = chunk->ReadObjectID(QZCID_CHARACTER);
    return QZ_OK;
}

// --- what the kernel asks of body parts ---------------------------------------------------

namespace {
// Null, or an object whose class is not exactly the body part, gives null, as does a part without
// a live character.
QzObject* CharacterOfPart(QzObject* part) {
    QzBodyPart* bp = AsBodyPart(part);
    return bp ? bp->GetCharacter() : nullptr;
}
}  // namespace

QzObject* QzSceneSubsystem::BodyPartGetCharacter(QzObject* bodyPart) { return CharacterOfPart(bodyPart); }
