/*
 * Gives the engine three objects for coordination: a stored state value, a lock held by one object
 * at a time, and a meeting point that lets objects through once enough have arrived. Nothing here
 * blocks; a request is answered with 0 or 1, and a refused caller has to ask again. Owners and
 * participants are kept as object IDs, which Notify clears when their objects are deleted. For
 * saving, the base class's chunk is merged into a new one and the object's own fields follow under
 * a shared identifier, where Load looks for them.
 */
#include "Qz2/QzSynchro.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"

namespace {

// Saving and loading must agree on this identifier. With another value, Load would not find the
// fields of chunks already saved and would leave the members unchanged.
constexpr std::uint32_t kBlock = 16;

QzObject* NewState() { return new (std::nothrow) QzStateObject(); }
QzObject* NewCriticalSection() { return new (std::nothrow) QzCriticalSectionObject(); }
QzObject* NewSynchro() { return new (std::nothrow) QzSynchroObject(); }

// The constructor of the one static instance does the registering, so the factories are known
// before any code asks for these classes by ID, and the registry must be usable during static
// initialization.
struct SynchroFactories {
    SynchroFactories() {
        QzRegisterObjectFactory(QZCID_STATEOBJECT, &NewState);
        QzRegisterObjectFactory(QZCID_CRITICALSECTION, &NewCriticalSection);
        QzRegisterObjectFactory(QZCID_SYNCHROOBJECT, &NewSynchro);
    }
} g_factories;

// The copy rules the three classes share: a given target must derive from
// the class without being exactly of it.
template <class T>
QZERROR CreateCopyOf(T* self, QZ_CLASSID cid, char* name, QzObject** target) {
    if (!target) return QZERR_INVALIDPARAMETER;
    if (*target) {
        QZ_CLASSID other = (*target)->GetClassID();
        // A target of exactly this class is refused; only one made by a derived class may be
        // passed in. To get a plain copy, the caller passes a null target and lets it be created
        // here.
        if (other == cid || !QzIsChildClassOf(other, cid)) return QZERR_INVALIDPARAMETER;
    } else {
        *target = new (std::nothrow) T(name);
        if (!*target) return QZERR_INVALIDPARAMETER;
    }
    // The call names QzObject explicitly. A virtual call would come back to the class's own
    // CreateCopy and from there to this function, without end.
    self->QzObject::CreateCopy(name, target);
    return QZ_OK;
}

template <class T>
QZERROR CopyOf(T* self, QZ_CLASSID cid, QzCopyContext* context) {
    if (!context || !context->target) return QZERR_INVALIDPARAMETER;
    bool created = false;
    if (!*context->target) {
        *context->target = new (std::nothrow) T();
        // Lack of memory has its own error code here, while CreateCopyOf reports it as an invalid
        // parameter.
        if (!*context->target) return QZERR_OUTOFMEMORY;
        created = true;
    }
    QZERROR error = self->QzObject::Copy(context);
    if (error != QZ_OK) {
        // Only a target made in this call is destroyed on failure, and the context's pointer is
        // cleared so that it does not dangle. A target supplied by the caller remains the
        // caller's.
        if (created) {
            QzDestroyObject(*context->target);
            *context->target = nullptr;
        }
        return error;
    }
    // The callback runs only when the target is exactly of this class. For a target of a derived
    // class it is not called here.
    if (context->callback && (*context->target)->GetClassID() == cid)
        context->callback(self, &context->firstFlags, &context->copyFlags, context->userData);
    return QZ_OK;
}

// The base chunk merged into a new chunk of `cid`, open at identifier 16.
QzStateChunk* Begin(QzStateChunk* base, QZ_CLASSID cid) {
    QzStateChunk* chunk = CreateQzStateChunk(cid);
    chunk->StartWrite();
    // A base chunk without data is not taken over; it is dropped here.
    if (base && !base->GetData())
        DeleteQzStateChunk(base);
    else
        chunk->AddChunkAndDelete(base);
    // Callers write their fields straight after this identifier and then close the chunk.
    chunk->WriteIdentifier(kBlock);
    return chunk;
}

}  // namespace

// ------------------------------------------------------------------ state

QzStateObject::QzStateObject(const char* name) : QzObject(name) {}
QzStateObject::~QzStateObject() = default;
QZ_CLASSID QzStateObject::GetClassID() { return QZCID_STATEOBJECT; }

// The constant exists for the call that initializes it, which declares an empty list of reactions
// for this class.
static const bool kStateDeleteReactions = QzDeclareDeleteReactions(typeid(QzStateObject), {});

int QzStateObject::Notify(int kind, QZ_ID id, int arg) {
    int base = QzObject::Notify(kind, id, arg);
    // The extra 4 bytes account for the state value.
    return kind == QZNOTIFY_GETSIZE ? base + 4 : base;
}

QZERROR QzStateObject::Copy(QzCopyContext* context) { return CopyOf(this, QZCID_STATEOBJECT, context); }
QZERROR QzStateObject::CreateCopy(char* name, QzObject** target) {
    return CreateCopyOf(this, QZCID_STATEOBJECT, name, target);
}

QzStateChunk* QzStateObject::SaveState(std::uint32_t flags) {
    // SaveState labels its chunk with the general class ID and Save with the class's own, but the
    // fields are the same, so one Load can read both.
    QzStateChunk* chunk = Begin(QzObject::SaveState(flags), QZCID_BEOBJECT);
    chunk->WriteDword(static_cast<std::uint32_t>(state_));
    chunk->CloseChunk();
    return chunk;
}

QzStateChunk* QzStateObject::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = Begin(QzObject::Save(file, flags), QZCID_STATEOBJECT);
    chunk->WriteDword(static_cast<std::uint32_t>(state_));
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzStateObject::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::Load(chunk);
    // Without the identifier the current state is kept, and the load still counts as successful.
    if (chunk->SeekIdentifier(kBlock)) state_ = static_cast<std::int32_t>(chunk->ReadDword());
    return QZ_OK;
}

QZERROR QzStateObject::ReadState(QzStateChunk* chunk) { return Load(chunk); }

QzStateObject* CreateQzStateObject(char* name) { return new (std::nothrow) QzStateObject(name); }

// -------------------------------------------------------- critical section

QzCriticalSectionObject::QzCriticalSectionObject(const char* name) : QzObject(name) {}
QzCriticalSectionObject::~QzCriticalSectionObject() = default;
QZ_CLASSID QzCriticalSectionObject::GetClassID() { return QZCID_CRITICALSECTION; }

int QzCriticalSectionObject::EnterCriticalSection(QzObject* object) {
    // Zero means free. Entering is not counted: if object 7 holds the section, a second request
    // from 7 fails just as one from 9 does, and a single leave by 7 frees it.
    if (!object || owner_) return 0;
    owner_ = object->GetID();
    return 1;
}

int QzCriticalSectionObject::LeaveCriticalSection(QzObject* object) {
    // Only the present owner can leave; leaving a free section or another object's gives 0 and
    // changes nothing.
    if (!object || !owner_ || object->GetID() != owner_) return 0;
    owner_ = 0;
    return 1;
}

int QzCriticalSectionObject::Notify(int kind, QZ_ID id, int arg) {
    bool uses = false;
    switch (kind) {
    case QZNOTIFY_ISUSED:
        uses = owner_ && id == owner_;
        break;
    case QZNOTIFY_DELETE:
        // A deleted owner can no longer leave, so the section is freed here; otherwise it would
        // stay closed to the others.
        if (owner_ && id == owner_) owner_ = 0;
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 4;
    case QZNOTIFY_CHECK:
        // Frees the section when the owner's ID no longer leads to an object.
        if (owner_ && !QzGetObject(owner_)) owner_ = 0;
        break;
    default:
        break;
    }
    int base = QzObject::Notify(kind, id, arg);
    // The base class is notified in any case, but its answer must not hide that the owner is in
    // use.
    return uses ? 1 : base;
}

QZERROR QzCriticalSectionObject::Copy(QzCopyContext* context) { return CopyOf(this, QZCID_CRITICALSECTION, context); }
QZERROR QzCriticalSectionObject::CreateCopy(char* name, QzObject** target) {
    return CreateCopyOf(this, QZCID_CRITICALSECTION, name, target);
}

QzStateChunk* QzCriticalSectionObject::SaveState(std::uint32_t flags) {
    QzStateChunk* chunk = Begin(QzObject::SaveState(flags), QZCID_BEOBJECT);
    chunk->WriteObjectID(owner_);
    chunk->CloseChunk();
    return chunk;
}

QzStateChunk* QzCriticalSectionObject::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = Begin(QzObject::Save(file, flags), QZCID_CRITICALSECTION);
    chunk->WriteObjectID(owner_);
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzCriticalSectionObject::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::Load(chunk);
    if (chunk->SeekIdentifier(kBlock)) owner_ = chunk->ReadObjectID();
    return QZ_OK;
}

QZERROR QzCriticalSectionObject::ReadState(QzStateChunk* chunk) { return Load(chunk); }

QzCriticalSectionObject* CreateQzCriticalSectionObject(char* name) {
    return new (std::nothrow) QzCriticalSectionObject(name);
}

// ------------------------------------------------------------- rendez-vous

QzSynchroObject::QzSynchroObject(const char* name) : QzObject(name) {
    // Both arrays belong to this object until its destructor. The other methods use them without a
    // null test.
    arrived_ = CreateQzObjectArray();
    passed_ = CreateQzObjectArray();
}

QzSynchroObject::~QzSynchroObject() {
    DeleteQzObjectArray(arrived_);
    DeleteQzObjectArray(passed_);
}

QZ_CLASSID QzSynchroObject::GetClassID() { return QZCID_SYNCHROOBJECT; }

int QzSynchroObject::GetRendezVousNumberOfArrivedObjects() const { return arrived_->GetCount(); }
int QzSynchroObject::GetRendezVousNumberOfPassedObjects() const { return passed_->GetCount(); }

QzObject* QzSynchroObject::GetRendezVousArrivedObject(int index) {
    // The index follows the order of arrival, because new IDs are added at the rear.
    if (index < 0 || index >= arrived_->GetCount()) return nullptr;
    return arrived_->PositionFind(index);
}

// Starts a new round; the required number of objects stays as set.
void QzSynchroObject::Reset() {
    arrived_->Clear();
    passed_->Clear();
}

// Arrivals are collected until the group is full, then its members are let through as each asks
// again. With two required: A gets 0, B completes the group and gets 1, C gets 0 as an outsider,
// and A then gets 1, which empties both lists. If the required number is 0, nobody passes, since
// no arrival is ever recorded.
int QzSynchroObject::CanIPassRendezVous(QzObject* object) {
    if (!object) return 0;
    QZ_ID id = object->GetID();
    bool here = arrived_->GetPosition(id) >= 0;
    if (arrived_->GetCount() < waiters_) {
        if (here) return 0;
        arrived_->InsertRear(id);
        here = true;
        // The object that completes the group falls through and passes in the same call.
        if (arrived_->GetCount() < waiters_) return 0;
    }
    if (!here) return 0;
    // A member asking again before the round ends still gets 1 but is counted once, so it cannot
    // end the round in place of another.
    if (passed_->GetPosition(id) < 0) passed_->InsertRear(id);
    // Once all have passed, the lists must be emptied, or the same members would keep passing
    // without meeting again.
    if (passed_->GetCount() >= waiters_) Reset();
    return 1;
}

int QzSynchroObject::Notify(int kind, QZ_ID id, int arg) {
    bool uses = false;
    switch (kind) {
    case QZNOTIFY_ISUSED:
        uses = id && (arrived_->GetPosition(id) >= 0 || passed_->GetPosition(id) >= 0);
        break;
    case QZNOTIFY_DELETE:
        // Removal repeats until the ID is no longer found, and the test on `id` keeps a zero ID
        // from being searched for.
        while (id && arrived_->Remove(id)) {}
        while (id && passed_->Remove(id)) {}
        break;
    case QZNOTIFY_GETSIZE:
        // A fixed 44 bytes plus 12 for each listed entry: two arrived and one passed add 44 + 36 =
        // 80 to the base size.
        return QzObject::Notify(kind, id, arg) + 44 + 12 * (arrived_->GetCount() + passed_->GetCount());
    case QZNOTIFY_CHECK:
        arrived_->Check();
        passed_->Check();
        break;
    default:
        break;
    }
    int base = QzObject::Notify(kind, id, arg);
    return uses ? 1 : base;
}

QZERROR QzSynchroObject::Copy(QzCopyContext* context) { return CopyOf(this, QZCID_SYNCHROOBJECT, context); }
QZERROR QzSynchroObject::CreateCopy(char* name, QzObject** target) {
    return CreateCopyOf(this, QZCID_SYNCHROOBJECT, name, target);
}

// Used by both SaveState and Save. The base chunk is used up by Begin and must not be touched
// afterwards. The order of count, arrived and passed is the order in which Load reads them.
QzStateChunk* QzSynchroObject::Write(QzStateChunk* base, QZ_CLASSID cid) {
    QzStateChunk* chunk = Begin(base, cid);
    chunk->WriteDword(static_cast<std::uint32_t>(waiters_));
    chunk->WriteObjectArray(arrived_);
    chunk->WriteObjectArray(passed_);
    chunk->CloseChunk();
    return chunk;
}

QzStateChunk* QzSynchroObject::SaveState(std::uint32_t flags) {
    return Write(QzObject::SaveState(flags), QZCID_BEOBJECT);
}

QzStateChunk* QzSynchroObject::Save(QzFile* file, std::uint32_t flags) {
    return Write(QzObject::Save(file, flags), QZCID_SYNCHROOBJECT);
}

QZERROR QzSynchroObject::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::Load(chunk);
    // If the block is absent, the count and both lists keep their present contents.
    if (chunk->SeekIdentifier(kBlock)) {
        waiters_ = static_cast<std::int32_t>(chunk->ReadDword());
        chunk->ReadObjectArray(arrived_);
        arrived_->Check();
        chunk->ReadObjectArray(passed_);
        passed_->Check();
    }
    return QZ_OK;
}

// Load can serve here because Write lays out the fields alike for states and files.
QZERROR QzSynchroObject::ReadState(QzStateChunk* chunk) { return Load(chunk); }

// Returns null when memory runs out, so the result must be tested before use.
QzSynchroObject* CreateQzSynchroObject(char* name) { return new (std::nothrow) QzSynchroObject(name); }
