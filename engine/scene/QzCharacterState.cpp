// Characters: notifications, copies, state and file chunks, and the link
// points through which the core, the behaviors and the operations reach
// characters.
#include <new>
#include <string>
#include <vector>

#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"

#include "scene/QzSceneSubsystem.h"
#include "scene/QzAnimationSupport.h"
#include "scene/QzKeptStep.h"

using qzanim::AsAnimation;
using qzanim::AsBodyPart;
using qzanim::AsCharacter;

namespace {

// Takes a snapshot of the list with null entries dropped. The walk uses the list's own cursor, so
// the list's current position is moved, but callers can loop over the vector while other code
// walks or changes the list.
std::vector<QzObject*> Objects(QzObjectArray* list) {
    std::vector<QzObject*> out;
    for (list->Reset(); !list->EndOfList(); list->Next())
        if (QzObject* o = list->GetData()) out.push_back(o);
    return out;
}

// The copy of `source` named after it with "_Copy", registered for the
// remapping under the source's id; null when the copy fails.
QzObject* CopyNamed(QzObject* source, const char* fixedName, QzObjectManager* om) {
    std::string name;
    if (fixedName) {
        name = fixedName;
    } else {
        const char* own = source->GetName();
        // A source called "Arm" gives "Arm_Copy"; one without a name gives just "_Copy".
        name = std::string(own ? own : "") + "_Copy";
    }
    QzObject* made = nullptr;
    if (source->CreateCopy(name.data(), &made) != QZ_OK) {
        // A failed copy may still have handed back an object; it is destroyed here because the
        // caller gets only null and could not release it.
        if (made) QzDestroyObject(made);
        return nullptr;
    }
    // Keyed by the source's id, so a later Remapped call with that id leads to this copy.
    if (made && om) om->SetRemappedId(made, static_cast<int>(source->GetID()));
    return made;
}

// Zero means no object and stays zero without a lookup. Callers that must keep an old value test
// the result for zero first.
QZ_ID Remapped(QzObjectManager* om, QZ_ID id) { return id ? om->RemapId(static_cast<int>(id)) : 0; }

}  // namespace

static const bool kCharacterDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzCharacter), QzClassSet::All(), QzBeObject::kScriptParts);

// A use query that finds its object, the character's own deletion and the size query return
// directly. Every other path ends in the base class, so the character's own bookkeeping is
// finished before Qz3dEntity sees the notification.
int QzCharacter::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED: {
        QzObject* o = QzGetObject(id);
        if (o && o->GetClassID() == QZCID_ANIMATION && animations_->IDFind(id)) return 1;
        // Body parts are matched by id alone, without needing the object itself; zero is excluded
        // because it names nothing.
        if (id && bodyParts_->IDFind(id)) return 1;
        break;
    }
    case QZNOTIFY_DELETE: {
        // For its own deletion the character answers before any list or reference is touched, and
        // the base class is not called.
        if (id == GetID()) return -1;
        QzObject* o = QzGetObject(id);
        const QZ_CLASSID cid = o ? o->GetClassID() : 0;
        // The range test takes plain and keyed animations, plus any class id between them. It
        // relies on the numeric order of those constants. When the id no longer resolves, class 0
        // is used instead.
        if (cid >= QZCID_ANIMATION && cid <= QZCID_KEYEDANIMATION) animations_->Remove(id);
        if (bodyParts_->Remove(id) && rootBodyPart_ == id) rootBodyPart_ = 0;
        // Ids go back to a free list: a reference to a deleted object must
        // not come to name the next object made.
        // A secondary record holds its transition by pointer: forget it
        // before it dangles.
        for (int i = 0; o && i < secondaryCapacity_; ++i)
            if (secondary_[i].transition == o) secondary_[i].transition = nullptr;
        if (id == active_) active_ = 0;
        if (id == next_) next_ = 0;
        if (id == floorReference_) floorReference_ = 0;
        if (id == rootBodyPart_) rootBodyPart_ = 0;
        break;
    }
    case QZNOTIFY_GETSIZE:
        // With 20 body parts and 3 animations this adds 240 + 36 + 76 = 352 to the size reported
        // by the base class.
        return Qz3dEntity::Notify(kind, id, arg) + 12 * bodyParts_->GetCount() + 12 * animations_->GetCount() + 76;
    case QZNOTIFY_CHECK:
        bodyParts_->Check();
        animations_->Check();
        // The root is held as an id outside the two lists, so it needs its own test; an id that no
        // longer resolves becomes zero.
        if (rootBodyPart_ && !QzGetObject(rootBodyPart_)) rootBodyPart_ = 0;
        break;
    default:
        break;
    }
    return Qz3dEntity::Notify(kind, id, arg);
}

// Works in two passes: first every member is copied and registered, then references are rewritten.
// One pass would not do, since a body part may refer to another that comes later in the list.
// Copies are appended to the target's lists, which is why Copy clears the target beforehand.
QZERROR QzCharacter::CopyInto(QzCharacter* target) {
    QzObjectManager* om = QzGetObjectManager();
    if (!om) return QZERR_NOTINITIALIZED;
    // When a remapping is already open, this copy adds to it and leaves it open, so the code that
    // opened it can still resolve ids across everything it copied. Only a remapping opened here is
    // closed at the end.
    const bool openHere = !om->IsRemapping();
    if (openHere) om->BeginIdRemap(static_cast<int>(om->GetHighestId()) + 1);
    // The character itself is registered too, so members that refer to it by id can be led to the
    // target.
    om->SetRemappedId(target, static_cast<int>(GetID()));

    std::vector<QzAnimation*> animations;
    for (QzObject* a : Objects(animations_)) {
        // An animation whose copy fails is left out and the rest go on.
        if (QzAnimation* copy = AsAnimation(CopyNamed(a, nullptr, om))) {
            target->animations_->InsertRear(copy);
            animations.push_back(copy);
        }
    }
    std::vector<QzBodyPart*> parts;
    std::vector<QZ_ID> sourceParents;
    for (QzObject* o : Objects(bodyParts_)) {
        QzBodyPart* bp = AsBodyPart(o);
        if (!bp) continue;
        if (QzBodyPart* copy = AsBodyPart(CopyNamed(bp, nullptr, om))) {
            target->bodyParts_->InsertRear(copy);
            parts.push_back(copy);
            Qz3dEntity* parent = bp->GetParent();
            // Pushed together with the copy, so sourceParents[i] always belongs to parts[i] even
            // when some parts were skipped. Zero records a part without a parent.
            sourceParents.push_back(parent ? parent->GetID() : 0);
        }
    }
    // The target's previous warper is destroyed before its id is overwritten, as the id is what
    // leads to it here.
    if (QzObject* old = QzGetObject(target->warper_)) QzDestroyObject(old);
    target->warper_ = 0;
    QzKeyedAnimation* warper = nullptr;
    if (QzKeyedAnimation* mine = GetWarper()) {
        QzObject* made = CopyNamed(mine, "Warper", om);
        warper = (made && made->GetClassID() == QZCID_KEYEDANIMATION) ? static_cast<QzKeyedAnimation*>(made) : nullptr;
        if (warper) target->warper_ = warper->GetID();
    }

    for (std::size_t i = 0; i < parts.size(); ++i) {
        QzBodyPart* bp = parts[i];
        bp->character_ = target->GetID();
        // The exclusive reference is replaced only when the remapping yields an id; otherwise the
        // value the copy already has stays. Changed is called only after such a write.
        if (QZ_ID ex = Remapped(om, bp->exclusive_)) {
            bp->exclusive_ = ex;
            qzkeptstep::Changed();
        }
        // Parents are linked only now because a child can stand before its parent in the list. A
        // source parent that remaps to zero leaves the copy's parent untouched.
        if (QZ_ID parent = Remapped(om, sourceParents[i])) bp->SetParent(qzanim::AsEntity(QzGetObject(parent)), 1);
    }
    for (QzAnimation* a : animations) {
        a->SetCharacter(target);
        // Runs after all body parts are registered, so ids of parts held by the animation can be
        // resolved.
        a->RemapIds();
    }
    if (warper) {
        warper->SetCharacter(target);
        warper->RemapIds();
    }
    // Unlike the exclusive reference above, these four are assigned whatever the remapping
    // returns, so a zero result clears them in the target.
    target->rootBodyPart_ = Remapped(om, rootBodyPart_);
    target->active_ = Remapped(om, active_);
    target->next_ = Remapped(om, next_);
    target->floorReference_ = Remapped(om, floorReference_);
    target->warpEndFrame_ = warpEndFrame_;
    target->reserved_ = reserved_;
    if (openHere) om->EndIdRemap();
    return QZ_OK;
}

QZERROR QzCharacter::Copy(QzCopyContext* context) {
    if (!context || !context->target) return QZERR_INVALIDPARAMETER;
    // An empty slot asks for a new character; a filled one is overwritten in place.
    if (!*context->target) {
        *context->target = CreateQzCharacter(nullptr);
        if (!*context->target) return QZERR_OUTOFMEMORY;
    }
    QzCharacter* target = AsCharacter(*context->target);
    // Copying onto itself is refused: clearing the target would empty the source before CopyInto
    // could read it.
    if (!target || target == this) return QZERR_INVALIDPARAMETER;
    QZERROR r = Qz3dEntity::Copy(context);
    if (r != QZ_OK) return r;
    // Must come before CopyInto, which appends to the target's lists.
    target->ClearOwnedContents();
    return CopyInto(target);
}

QZERROR QzCharacter::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_CHARACTER, [&] { return CreateQzCharacter(name); }); r != QZ_OK)
        return r;
    QZERROR r = Qz3dEntity::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    // The cast rests on PrepareCopyTarget having been given QZCID_CHARACTER above.
    return CopyInto(static_cast<QzCharacter*>(*target));
}

// --- chunks -----------------------------------------------------------------------------

QzStateChunk* QzCharacter::SaveState(std::uint32_t flags) {
    // The same constants serve as request bits in flags and as section identifiers in the chunk,
    // so each section is written only when its bit is set.
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CHARACTER, Qz3dEntity::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZCHARACTER_CHUNK_ACTIVE) {
        c->WriteIdentifier(QZCHARACTER_CHUNK_ACTIVE);
        // A filler value that ReadState reads and drops; the two must stay in step or the ids
        // after it would be misread.
        c->WriteDword(0);
        c->WriteObjectID(active_);
        c->WriteObjectID(next_);
    }
    if (flags & QZCHARACTER_CHUNK_BODYPARTSTATES) {
        c->WriteIdentifier(QZCHARACTER_CHUNK_BODYPARTSTATES);
        const std::vector<QzObject*> parts = Objects(bodyParts_);
        c->WriteInt(static_cast<std::int32_t>(parts.size()));
        for (QzObject* bp : parts) {
            c->WriteObjectID(bp->GetID());
            // Each part is asked for every section its low 31 flag bits can name, whatever flags
            // the character was given.
            QzStateChunk* sub = bp->SaveState(0x7FFFFFFF);
            // Written even when the part gave no state, so that each id is followed by its
            // sub-chunk entry. The chunk is still owned here and is deleted afterwards.
            c->WriteSubChunk(sub);
            if (sub) DeleteQzStateChunk(sub);
        }
    }
    if (flags & QZCHARACTER_CHUNK_FLOORREF) {
        c->WriteIdentifier(QZCHARACTER_CHUNK_FLOORREF);
        c->WriteObjectID(floorReference_);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzCharacter::Save(QzFile* file, std::uint32_t flags) {
    // Here the flags go only to the base class; the character's own sections are written
    // regardless.
    QzStateChunk* c = QzStartDerivedChunk(QZCID_CHARACTER, Qz3dEntity::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(QZCHARACTER_CHUNK_BODYPARTS);
    c->WriteObjectArray(bodyParts_);
    c->WriteIdentifier(QZCHARACTER_CHUNK_ANIMATIONS);
    c->WriteObjectArray(animations_);
    // The two ids share the animations section and follow the array directly, with no filler value
    // as in SaveState. Load reads them in this same order.
    c->WriteObjectID(active_);
    c->WriteObjectID(next_);
    c->WriteIdentifier(QZCHARACTER_CHUNK_ROOT);
    c->WriteObjectID(rootBodyPart_);
    c->WriteIdentifier(QZCHARACTER_CHUNK_FLOORREF);
    c->WriteObjectID(floorReference_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

// A section that is not found leaves its members as they were, so a state saved with few flags
// changes only what it contains.
QZERROR QzCharacter::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::ReadState(chunk);
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_ROOT)) rootBodyPart_ = chunk->ReadObjectID(QZCID_BODYPART);
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_ACTIVE)) {
        chunk->ReadDword();
        active_ = chunk->ReadObjectID(QZCID_ANIMATION);
        next_ = chunk->ReadObjectID(QZCID_ANIMATION);
    }
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_BODYPARTSTATES)) {
        const int count = chunk->ReadInt();
        // Each state takes the body part's id and a sub-chunk.
        if (!chunk->CheckCount(count, 2)) return QZERR_INVALIDFILE;
        for (int i = 0; i < count; ++i) {
            QzObject* bp = chunk->ReadObject(QZCID_BODYPART);
            // Read even when the body part did not resolve, otherwise the next id would be read
            // from the wrong place. It is deleted below whether or not it was applied.
            QzStateChunk* sub = chunk->ReadSubChunk();
            if (sub && AsBodyPart(bp)) bp->ReadState(sub);
            if (sub) DeleteQzStateChunk(sub);
        }
    }
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_FLOORREF)) floorReference_ = chunk->ReadObjectID(QZCID_3DENTITY);
    return QZ_OK;
}

QZERROR QzCharacter::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::Load(chunk);
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_BODYPARTS)) {
        qzanim::ReadObjectList(chunk, bodyParts_, QZCID_BODYPART);
    }
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_ANIMATIONS)) {
        qzanim::ReadObjectList(chunk, animations_, QZCID_ANIMATION);
        // These follow the list within the same section, so they must be read straight after it.
        active_ = chunk->ReadObjectID(QZCID_ANIMATION);
        next_ = chunk->ReadObjectID(QZCID_ANIMATION);
    }
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_ROOT)) rootBodyPart_ = chunk->ReadObjectID(QZCID_BODYPART);
    if (chunk->SeekIdentifier(QZCHARACTER_CHUNK_FLOORREF)) floorReference_ = chunk->ReadObjectID(QZCID_3DENTITY);
    return QZ_OK;
}

void QzCharacter::PreSave(QzFile* file, std::uint32_t flags) {
    Qz3dEntity::PreSave(file, flags);
    if (!file) return;
    // Save writes only the arrays of members, so the members themselves are handed to the file
    // here, with all flag bits set.
    file->SaveObjects(bodyParts_, 0xFFFFFFFFu);
    file->SaveObjects(animations_, 0xFFFFFFFFu);
}

// --- loading animations onto a character --------------------------------------------------

namespace {

// Attaches each object animation without entity to the first 3D entity
// bearing its name.
void AttachAnimationsByName(QzObjectArray* objects) {
    if (!objects) return;
    for (QzObject* o : Objects(objects)) {
        if (o->GetClassID() != QZCID_OBJECTANIMATION) continue;
        auto* a = static_cast<QzObjectAnimation*>(o);
        // Animations that already have an entity are left alone, so links made earlier to a
        // character's body parts win over this wider search.
        if (a->Get3dEntity() || !a->GetName()) continue;
        QzObject* e = QzGetObjectByNameAndParentClass(a->GetName(), QZCID_3DENTITY, nullptr);
        if (Qz3dEntity* entity = qzanim::AsEntity(e)) a->Set3dEntity(entity);
    }
}

}  // namespace

// Loads the objects, links object animations to the character's body parts by name, gives the
// character the keyed animations, and finally searches all 3D entities for whatever is still
// unattached.
QZERROR QzLoadAnimationOnCharacter(int size, void* buffer, QzObjectArray* objects, QzCharacter* character) {
    if (!buffer || !objects) return QZERR_INVALIDPARAMETER;
    // Checked before the cast to size_t, where -1 would turn into an enormous length.
    if (size < 0) return QZERR_INVALIDFILE;
    QzFile* file = CreateQzFile();
    if (!file) return QZERR_INVALIDFILE;
    const QZERROR result = file->Load(buffer, static_cast<std::size_t>(size), objects, 1);
    // Deleted before the result is examined, so success and failure both release it.
    DeleteQzFile(file);
    if (result != QZ_OK) return result;
    if (character) {
        const std::vector<QzObject*> loaded = Objects(objects);
        for (QzObject* o : loaded) {
            if (o->GetClassID() != QZCID_OBJECTANIMATION || !o->GetName()) continue;
            auto* a = static_cast<QzObjectAnimation*>(o);
            const std::string name = o->GetName();
            for (int i = 0; i < character->GetBodyPartCount(); ++i) {
                QzBodyPart* bp = character->GetBodyPart(i);
                // The loop does not stop at a match: if two body parts share the name, the later
                // one is set last.
                if (bp && bp->GetName() && name == bp->GetName()) a->Set3dEntity(bp);
            }
        }
        for (QzObject* o : loaded)
            if (o->GetClassID() == QZCID_KEYEDANIMATION) character->AddAnimation(static_cast<QzAnimation*>(o));
    }
    // Runs with or without a character.
    AttachAnimationsByName(objects);
    return QZ_OK;
}

// --- what the kernel asks of characters ---------------------------------------------------

int QzSceneSubsystem::CharacterIsAutomaticProcess(QzObject* character) {
    // The link points take plain objects and convert them first. When the conversion gives null,
    // queries answer zero or null and actions do nothing.
    QzCharacter* c = AsCharacter(character);
    return c ? c->IsAutomaticProcess() : 0;
}
void QzSceneSubsystem::CharacterProcessAnimation(QzObject* character, float deltaTime) {
    if (QzCharacter* c = AsCharacter(character)) c->ProcessAnimation(deltaTime);
}

void QzSceneSubsystem::CharacterFlushSecondaryAnimations(QzObject* character) {
    if (QzCharacter* c = AsCharacter(character)) c->FlushSecondaryAnimations();
}

int QzSceneSubsystem::CharacterGetBodyPartCount(QzObject* character) {
    QzCharacter* c = AsCharacter(character);
    return c ? c->GetBodyPartCount() : 0;
}
QzObject* QzSceneSubsystem::CharacterGetFloorReferenceObject(QzObject* character) {
    QzCharacter* c = AsCharacter(character);
    return c ? c->GetFloorReferenceObject() : nullptr;
}
void QzSceneSubsystem::CharacterSetFloorReferenceObject(QzObject* character, QzObject* object) {
    if (QzCharacter* c = AsCharacter(character)) c->SetFloorReferenceObject(qzanim::AsEntity(object));
}
QZERROR QzSceneSubsystem::CharacterAddBodyPart(QzObject* character, QzObject* bodyPart) {
    QzCharacter* c = AsCharacter(character);
    // Unlike the other character calls, this one can report a failed conversion, so it returns an
    // error. The body part's own conversion result is passed on for AddBodyPart to judge.
    if (!c) return QZERR_INVALIDPARAMETER;
    return c->AddBodyPart(AsBodyPart(bodyPart));
}
void QzSceneSubsystem::CharacterFindFloorReferenceObject(QzObject* character) {
    if (QzCharacter* c = AsCharacter(character)) c->FindFloorReferenceObject();
}
// The same search that ends QzLoadAnimationOnCharacter, offered for loads that involve no
// character.
void QzSceneSubsystem::AttachLoadedAnimations(QzObjectArray* objects) { AttachAnimationsByName(objects); }

QzObject* QzSceneSubsystem::CharacterGetBodyPart(QzObject* character, int index) {
    QzCharacter* c = AsCharacter(character);
    return c ? c->GetBodyPart(index) : nullptr;
}
QzObject* QzSceneSubsystem::CharacterGetAnimation(QzObject* character, int index) {
    QzCharacter* c = AsCharacter(character);
    return c ? c->GetAnimation(index) : nullptr;
}
QzObject* QzSceneSubsystem::CharacterGetRootBodyPart(QzObject* character) {
    QzCharacter* c = AsCharacter(character);
    return c ? c->GetRootBodyPart() : nullptr;
}
int QzSceneSubsystem::CharacterGetAnimationCount(QzObject* character) {
    QzCharacter* c = AsCharacter(character);
    return c ? c->GetAnimationCount() : 0;
}
float QzSceneSubsystem::AnimationGetLength(QzObject* animation) {
    QzAnimation* a = AsAnimation(animation);
    // Zero also stands for an object that is not an animation, so callers cannot tell that apart
    // from an empty length.
    return a ? a->GetLength() : 0.0f;
}
