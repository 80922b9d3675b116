// The base of character animations: length, step, frame-rate link, flags,
// owning character, root entity and driven body parts.
#include "Qz2/QzAnimation.h"

#include <new>

#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"

#include "scene/QzAnimationSupport.h"

namespace {

// The current 0x10 block is 8 bytes; an older one of 12 bytes held the
// interrupt and link switches as separate dwords.
constexpr int kFlagsBlockBytes = 8;
// Two 4-byte ints and a float, against one dword and a float in the current layout. ReadBaseState
// tells the two apart by size alone, so a further layout would need a size other than 8 or 12.
constexpr int kOldFlagsBlockBytes = 12;

}  // namespace

// The list belongs to the animation: it is made here, deleted in the destructor and used in
// between without null tests.
QzAnimation::QzAnimation(const char* name) : QzObject(name), bodyParts_(new QzObjectArray()) {}

QzAnimation::~QzAnimation() {
    bodyParts_->Clear();
    delete bodyParts_;
}

QZ_CLASSID QzAnimation::GetClassID() { return QZCID_ANIMATION; }

int QzAnimation::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (id && bodyParts_->IDFind(id)) return 1;
        break;
    case QZNOTIFY_DELETE:
        // root_ is not cleared here. GetRootEntity looks the id up and recomputes the root when
        // the object is gone.
        if (id) {
            bodyParts_->Remove(id);
            if (id == character_) character_ = 0;
        }
        break;
    case QZNOTIFY_GETSIZE:
        // Twelve bytes per listed body part plus a fixed 44: ten parts add 120 + 44 = 164 to the
        // base answer.
        return QzObject::Notify(kind, id, arg) + 12 * bodyParts_->GetCount() + 44;
    case QZNOTIFY_CHECK:
        bodyParts_->Check();
        if (character_ && !QzGetObject(character_)) character_ = 0;
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

QZERROR QzAnimation::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzAnimation::CopyBaseInto(QzAnimation* target) {
    // The copy starts without a character; QzCharacter::AddAnimation sets the link when it is
    // added to one.
    target->character_ = 0;
    // Ids are copied, not body parts, so both animations name the same parts until RemapIds
    // replaces those that were copied along.
    for (bodyParts_->Reset(); !bodyParts_->EndOfList(); bodyParts_->Next())
        target->bodyParts_->InsertRear(bodyParts_->GetDataId());
    target->length_ = length_;
    target->step_ = step_;
    target->root_ = root_;
    target->flags_ = flags_;
    target->frameRate_ = frameRate_;
    return QZ_OK;
}

QZERROR QzAnimation::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_ANIMATION, [&] { return new (std::nothrow) QzAnimation(name); });
        r != QZ_OK)
        return r;
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    return CopyBaseInto(static_cast<QzAnimation*>(*target));
}

// Writes the blocks picked by the mask. The order of values inside a block must match
// ReadBaseState, which finds blocks by identifier but reads their contents in sequence.
void QzAnimation::WriteBaseState(QzStateChunk* c, std::uint32_t flags) {
    if (flags & QZANIMATION_CHUNK_LENGTH) {
        c->WriteIdentifier(QZANIMATION_CHUNK_LENGTH);
        c->WriteFloat(length_);
    }
    if (flags & QZANIMATION_CHUNK_FLAGS) {
        c->WriteIdentifier(QZANIMATION_CHUNK_FLAGS);
        c->WriteDword(flags_);
        c->WriteFloat(frameRate_);
    }
    if (flags & QZANIMATION_CHUNK_BODYPARTS) {
        c->WriteIdentifier(QZANIMATION_CHUNK_BODYPARTS);
        c->WriteObjectArray(bodyParts_);
        c->WriteObjectID(root_);
    }
    if (flags & QZANIMATION_CHUNK_CHARACTER) {
        c->WriteIdentifier(QZANIMATION_CHUNK_CHARACTER);
        c->WriteObjectID(character_);
    }
    if (flags & QZANIMATION_CHUNK_STEP) {
        c->WriteIdentifier(QZANIMATION_CHUNK_STEP);
        c->WriteFloat(step_);
    }
}

QzStateChunk* QzAnimation::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_ANIMATION, QzObject::SaveState(flags));
    if (!c) return nullptr;
    WriteBaseState(c, flags);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzAnimation::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_ANIMATION, QzObject::Save(file, flags));
    if (!c) return nullptr;
    // Save writes every block, the flags first.
    c->WriteIdentifier(QZANIMATION_CHUNK_FLAGS);
    c->WriteDword(flags_);
    c->WriteFloat(frameRate_);
    // The flags bit is left out of this mask because that block was written just above; with it
    // the block would appear twice.
    WriteBaseState(c, QZANIMATION_CHUNK_LENGTH | QZANIMATION_CHUNK_BODYPARTS | QZANIMATION_CHUNK_CHARACTER |
                          QZANIMATION_CHUNK_STEP);
    c->CloseIfExactClass(GetClassID());
    return c;
}

void QzAnimation::ReadBaseState(QzStateChunk* c) {
    if (c->SeekIdentifier(QZANIMATION_CHUNK_LENGTH)) length_ = c->ReadFloat();
    // The block's size chooses the layout. With any other size, neither branch runs and the flags
    // and frame rate stay as they were.
    const int size = c->SeekIdentifierAndReturnSize(QZANIMATION_CHUNK_FLAGS);
    if (size == kFlagsBlockBytes) {
        flags_ = c->ReadDword();
        frameRate_ = c->ReadFloat();
    } else if (size == kOldFlagsBlockBytes) {
        // The old order is interrupt, link, rate. The setters turn the two switches into their
        // bits and leave the other bits of flags_ alone.
        const int interrupt = c->ReadInt();
        const int linked = c->ReadInt();
        const float rate = c->ReadFloat();
        LinkToFrameRate(linked, rate);
        SetCanBeInterrupt(interrupt);
        QzNoteObsoleteFormat();
    }
    if (c->SeekIdentifier(QZANIMATION_CHUNK_BODYPARTS)) {
        // The list is replaced, then checked for objects that no longer exist; the root id follows
        // it in the same block and must be read next.
        qzanim::ReadObjectList(c, bodyParts_, QZCID_BODYPART);
        root_ = c->ReadObjectID(QZCID_3DENTITY);
    }
    if (c->SeekIdentifier(QZANIMATION_CHUNK_CHARACTER)) character_ = c->ReadObjectID(QZCID_CHARACTER);
    if (c->SeekIdentifier(QZANIMATION_CHUNK_STEP)) step_ = c->ReadFloat();
}

QZERROR QzAnimation::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzObject::ReadState(chunk);
    ReadBaseState(chunk);
    return QZ_OK;
}

QZERROR QzAnimation::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzObject::Load(chunk);
    ReadBaseState(chunk);
    return QZ_OK;
}

int QzAnimation::IsInScene(QzScene*, int*) { return 0; }
int QzAnimation::GetSceneCount() { return 0; }
QzScene* QzAnimation::GetScene(int, int*) { return nullptr; }
void QzAnimation::AddToSceneList(QzScene*, int) {}
void QzAnimation::RemoveFromSceneList(QzScene*) {}
void QzAnimation::PreSave(QzFile*, std::uint32_t) {}

// The position is kept as a fraction of the length: frame 25 of 100 is stored as 0.25. The length
// must be set and nonzero before this call.
void QzAnimation::SetFrame(float frame) { step_ = frame / length_; }
void QzAnimation::SetStep(float step) { step_ = step; }
// The step is not rescaled, so the frame it stands for moves with the length: 0.25 means frame 25
// of 100 but frame 50 of 200.
void QzAnimation::SetLength(float length) { length_ = length; }

float QzAnimation::GetNextFrame(float deltaMs) const {
    // Linked, the advance follows elapsed time: 40 ms at 25 frames a second gives 40 * 25 * 0.001
    // = 1 frame. Unlinked, it is one frame a call. The result may lie past the length or below
    // zero, and the caller has to deal with that.
    if (flags_ & QZANIMATION_LINKEDTOFRAMERATE) return GetFrame() + deltaMs * frameRate_ * 0.001f;
    return GetFrame() + 1.0f;
}

QzCharacter* QzAnimation::GetCharacter() const {
    QzObject* o = QzGetObject(character_);
    return (o && QzIsChildClassOf(o, QZCID_CHARACTER)) ? static_cast<QzCharacter*>(o) : nullptr;
}

void QzAnimation::SetCharacter(QzCharacter* character) { character_ = character ? character->GetID() : 0; }

Qz3dEntity* QzAnimation::GetRootEntity() {
    // A zero or dead id triggers a recomputation. The id is then looked up again, and the answer
    // is still null if that found no entity.
    if (!root_ || !QzGetObject(root_)) ComputeRootIfMissing();
    return qzanim::AsEntity(QzGetObject(root_));
}

void QzAnimation::SetRootEntity(Qz3dEntity* root) { root_ = root ? root->GetID() : 0; }

QzObjectArray* QzAnimation::GetBodyPartList() {
    // The list is rebuilt before it is handed out. The caller gets the animation's own list, whose
    // walking position is shared, so a nested walk of it would disturb the outer one.
    RebuildBodyPartList();
    return bodyParts_;
}

QZERROR QzAnimation::ReplaceBodyPart(Qz3dEntity*, Qz3dEntity*) { return QZERR_NOTIMPLEMENTED; }

// Overwrites whichever holder a part had; null leaves the parts unheld. It walks the list as it
// stands, without the rebuild GetBodyPartList does.
void QzAnimation::SetBodyPartsExclusive(QzAnimation* animation) {
    for (bodyParts_->Reset(); !bodyParts_->EndOfList(); bodyParts_->Next()) {
        QzObject* o = bodyParts_->GetData();
        if (o && o->GetClassID() == QZCID_BODYPART) static_cast<QzBodyPart*>(o)->SetExclusiveAnimation(animation);
    }
}

void QzAnimation::LinkToFrameRate(int link, float fps) {
    if (link)
        flags_ |= QZANIMATION_LINKEDTOFRAMERATE;
    else
        flags_ &= ~QZANIMATION_LINKEDTOFRAMERATE;
    // The rate is stored even when the link is switched off; GetNextFrame ignores it until the
    // flag is set.
    frameRate_ = fps;
}

void QzAnimation::SetLoopable(int loopable) {
    if (loopable)
        flags_ |= QZANIMATION_LOOPABLE;
    else
        flags_ &= ~QZANIMATION_LOOPABLE;
}

void QzAnimation::SetCanBeInterrupt(int interrupt) {
    if (interrupt)
        flags_ |= QZANIMATION_CANBEINTERRUPT;
    else
        flags_ &= ~QZANIMATION_CANBEINTERRUPT;
}

void QzAnimation::SetCharacterOrientation(int orientation) {
    if (orientation)
        flags_ |= QZANIMATION_CHARACTERORIENTATION;
    else
        flags_ &= ~QZANIMATION_CHARACTERORIENTATION;
}

void QzAnimation::SetTransitionMode(QZ_ANIMATION_TRANSITION_MODE mode) {
    // The old mode must be cleared before the OR, or bits of both would mix. The mode sits eight
    // bits up, so 0x12 is stored as 0x1200.
    flags_ &= ~QZANIMATION_TRANSITIONMASK;
    flags_ |= mode << 8;
}

void QzAnimation::SetSecondaryAnimationMode(QZ_SECONDARYANIMATION_FLAGS mode) {
    // The mode sits sixteen bits up, so mode 4 is stored as 0x40000. The mask clears bits 18, 19,
    // 21, 22 and 23 before the OR.
    flags_ = (flags_ & 0xFF13FFFFu) | (mode << 16);
}

void QzAnimation::RemapIds() {
    QzObjectManager* om = QzGetObjectManager();
    if (!om) return;
    // An id the remapping does not know stays: it names an object that was
    // not copied along (a body part shared with the original).
    if (root_) {
        if (QZ_ID r = om->RemapId(static_cast<int>(root_))) root_ = r;
    }
    // Ids are replaced in place, which keeps the order of the list. character_ needs no remapping
    // here, since CopyBaseInto leaves it zero in a copy.
    for (bodyParts_->Reset(); !bodyParts_->EndOfList(); bodyParts_->Next()) {
        const QZ_ID id = bodyParts_->GetDataId();
        if (QZ_ID r = om->RemapId(static_cast<int>(id))) bodyParts_->SetDataId(r);
    }
}
