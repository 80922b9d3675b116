// Activation inputs and outputs of behaviors, and the links of a graph.
#include <new>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzBehaviorPrivate.h"

namespace {
// These numbers label the sections of saved chunks, so changing one leaves that section unfound in
// data already saved. The Old ones are looked for by the two ReadChunk methods but written by no
// save method here.
constexpr std::uint32_t kIdIOFlags = 8;
constexpr std::uint32_t kIdIOOwnerOld = 4;
constexpr std::uint32_t kIdLink = 32;
constexpr std::uint32_t kIdLinkDelayOld = 4;
constexpr std::uint32_t kIdLinkEndsOld = 8;
constexpr std::uint32_t kIdLinkInitialOld = 16;

// The copy protocol's target check: a given target must be of a class
// strictly derived from `cid`.
QZERROR CheckCopyTarget(QzObject* target, QZ_CLASSID cid) {
    // A null target must be ruled out by the caller. Equality fails as well: giving a plain
    // QzBehaviorIO to QzBehaviorIO::CreateCopy returns QZERR_INVALIDPARAMETER, while a class
    // derived from it passes.
    QZ_CLASSID t = target->GetClassID();
    if (t == cid || !QzIsChildClassOf(t, cid)) return QZERR_INVALIDPARAMETER;
    return QZ_OK;
}
}  // namespace

// Takes over `base` on every path: it is merged into the new chunk, or deleted when it is empty or
// when no chunk can be made. The save methods therefore pass their base class's result straight in
// and test just the returned pointer.
QzStateChunk* QzBehaviorBeginChunk(QZ_CLASSID cid, QzStateChunk* base) {
    auto* chunk = CreateQzStateChunk(cid);
    if (!chunk) {
        DeleteQzStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    if (base && !base->GetData())
        DeleteQzStateChunk(base);
    else if (base)
        chunk->AddChunkAndDelete(base);
    return chunk;
}

// ---- QzBehaviorIO ----

QzBehaviorIO::QzBehaviorIO(const char* name) : QzObject(name) {}

QzBehaviorIO* CreateQzBehaviorIO(const char* name) { return new (std::nothrow) QzBehaviorIO(name); }

// The owner is held by id, and a null behavior is stored as 0, which counts as no owner. The
// behavior's input and output lists are not touched, so the caller keeps both sides in step.
int QzBehaviorIO::SetOwner(QzBehavior* behavior) {
    owner_.Set(GetID(), behavior ? behavior->GetID() : 0);
    return 0;
}

QzBehavior* QzBehaviorIO::GetOwner() const { return static_cast<QzBehavior*>(QzGetObject(owner_)); }

// Inputs, outputs and links hear the deletions of the objects they hold, and
// their own: a graph cache anywhere may hold them, and every one is dropped
// then, as every behavior once did hearing each deletion of one.
static const bool kIODeleteReactions = QzDeclareDeleteReactionsByHolding(typeid(QzBehaviorIO));

int QzBehaviorIO::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (owner_) return 1;
        break;
    case QZNOTIFY_DELETE:
        // When the deleted id no longer resolves, comparing ids is replaced by the CHECK pass,
        // which looks the owner up and clears it if it is gone.
        if (!QzGetObject(id)) return Notify(QZNOTIFY_CHECK, 0, 0);
        if (id == GetID()) QzDropEveryGraphCache();
        if (id == owner_) owner_.Clear();
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 8;
    case QZNOTIFY_CHECK:
        if (owner_ && !QzGetObject(owner_)) owner_.Clear();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

QZERROR QzBehaviorIO::CreateCopy(char* name, QzObject** target) {
    if (!target) return QZERR_INVALIDPARAMETER;
    if (*target) {
        if (CheckCopyTarget(*target, QZCID_BEHAVIORIO) != QZ_OK) return QZERR_INVALIDPARAMETER;
    } else {
        *target = CreateQzBehaviorIO(name);
        // A copy that cannot be made is an error like the other copies'.
        if (!*target) return QZERR_OUTOFMEMORY;
    }
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzBehaviorIO*>(*target);
    copy->flags_ = flags_;
    // The copy names the source's owner but enters none of that behavior's lists.
    copy->owner_.Set(copy->GetID(), owner_);
    return QZ_OK;
}

QzStateChunk* QzBehaviorIO::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzBehaviorBeginChunk(QZCID_BEHAVIORIO, QzObject::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(kIdIOFlags);
    // The owner is not written. QzBehavior::Load sets it again with SetOwner when it reads its
    // inputs and outputs.
    c->WriteDword(flags_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzBehaviorIO::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzBehaviorBeginChunk(QZCID_BEHAVIORIO, QzObject::SaveState(flags));
    if (!c) return nullptr;
    // Without bit 8 the chunk carries the base part alone, and ReadChunk then leaves the flags of
    // the live object as they are.
    if (flags & 8) {
        c->WriteIdentifier(kIdIOFlags);
        c->WriteDword(flags_);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzBehaviorIO::ReadChunk(QzStateChunk* chunk) {
    // Shared by Load and ReadState. Each section is optional, and a missing one keeps the field's
    // present value, since nothing is reset beforehand.
    if (chunk->SeekIdentifier(kIdIOFlags)) flags_ = chunk->ReadDword();
    if (chunk->SeekIdentifier(kIdIOOwnerOld)) owner_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIOR));
    return QZ_OK;
}

QZERROR QzBehaviorIO::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::Load(chunk);
    return ReadChunk(chunk);
}

QZERROR QzBehaviorIO::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::ReadState(chunk);
    return ReadChunk(chunk);
}

// ---- QzBehaviorLink ----

QzBehaviorLink::QzBehaviorLink(const char* name) : QzObject(name) {}

QzBehaviorLink* CreateQzBehaviorLink(const char* name) { return new (std::nothrow) QzBehaviorLink(name); }

QZERROR QzBehaviorLink::SetInBehaviorIO(QzBehaviorIO* io) {
    // Null is refused and the present end kept, so this setter cannot disconnect a link.
    // CreateCopy and FinishCopyInto both depend on that.
    if (!io) return QZERR_INVALIDPARAMETER;
    in_.Set(GetID(), io->GetID());
    return QZ_OK;
}

QZERROR QzBehaviorLink::SetOutBehaviorIO(QzBehaviorIO* io) {
    if (!io) return QZERR_INVALIDPARAMETER;
    out_.Set(GetID(), io->GetID());
    return QZ_OK;
}

QzBehaviorIO* QzBehaviorLink::GetInBehaviorIO() const { return static_cast<QzBehaviorIO*>(QzGetObject(in_)); }
QzBehaviorIO* QzBehaviorLink::GetOutBehaviorIO() const { return static_cast<QzBehaviorIO*>(QzGetObject(out_)); }

static const bool kLinkDeleteReactions = QzDeclareDeleteReactionsByHolding(typeid(QzBehaviorLink));

int QzBehaviorLink::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (in_ || out_) return 1;
        break;
    case QZNOTIFY_DELETE:
        // An unset end compares as 0, so the tests for a nonzero id keep a notice with id 0 from
        // matching a link without ends.
        if (id && id == GetID()) QzDropEveryGraphCache();
        if (id && id == in_) {
            in_.Clear();
            // The cached pointer goes together with the id, or it would still point at the deleted
            // object.
            cachedIn = nullptr;
        }
        if (id && id == out_) {
            out_.Clear();
            cachedOut = nullptr;
        }
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 24;
    case QZNOTIFY_CHECK:
        if (in_ && !QzGetObject(in_)) in_.Clear();
        if (out_ && !QzGetObject(out_)) out_.Clear();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

QZERROR QzBehaviorLink::CreateCopy(char* name, QzObject** target) {
    if (!target) return QZERR_INVALIDPARAMETER;
    if (*target) {
        if (CheckCopyTarget(*target, QZCID_BEHAVIORLINK) != QZ_OK) return QZERR_INVALIDPARAMETER;
    } else {
        *target = CreateQzBehaviorLink(name);
        if (!*target) return QZERR_OUTOFMEMORY;
    }
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzBehaviorLink*>(*target);
    // The setters ignore null, so a given target would keep its former ends wherever the source
    // has none. Clearing first prevents that.
    copy->in_.Clear();
    copy->out_.Clear();
    // The copy joins the same inputs and outputs as the source. When a whole graph is copied,
    // QzBehavior::FinishCopyInto then moves the ends to the copied ones.
    copy->SetInBehaviorIO(GetInBehaviorIO());
    copy->SetOutBehaviorIO(GetOutBehaviorIO());
    copy->delay_ = delay_;
    copy->initialDelay_ = initialDelay_;
    // Flags are not carried over: QZLINK_QUEUED, for one, goes with an entry in a behavior's
    // nframeLinks_, and the copy has no such entry.
    copy->flags_ = 0;
    return QZ_OK;
}

namespace {
void WriteLinkBody(QzStateChunk* c, std::int16_t delay, std::int16_t initial, QZ_ID in, QZ_ID out) {
    c->SetDataVersion(1);
    c->WriteIdentifier(kIdLink);
    // Both delays share one dword, the initial one in the high half: delay 1 and initial 2 give
    // 0x00020001. The casts through uint16 stop a negative delay from filling the high half, so -1
    // and 2 give 0x0002FFFF.
    c->WriteDword(static_cast<std::uint16_t>(delay) |
                  (static_cast<std::uint32_t>(static_cast<std::uint16_t>(initial)) << 16));
    // ReadChunk reads the ends back by position, so the input end must stay before the output end.
    c->WriteObjectID(in);
    c->WriteObjectID(out);
}
}  // namespace

QzStateChunk* QzBehaviorLink::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzBehaviorBeginChunk(QZCID_BEHAVIORLINK, QzObject::Save(file, flags));
    if (!c) return nullptr;
    WriteLinkBody(c, delay_, initialDelay_, in_, out_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzBehaviorLink::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzBehaviorBeginChunk(QZCID_BEHAVIORLINK, QzObject::SaveState(flags));
    if (!c) return nullptr;
    // Unlike the state of a QzBehaviorIO, the link's body is written whatever the flags are.
    WriteLinkBody(c, delay_, initialDelay_, in_, out_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzBehaviorLink::ReadChunk(QzStateChunk* chunk) {
    if (chunk->SeekIdentifier(kIdLink)) {
        std::uint32_t delays = chunk->ReadDword();
        // Narrowing to 16 bits brings the sign back: 0x0002FFFF gives a delay of -1 and an initial
        // delay of 2.
        delay_ = static_cast<std::int16_t>(delays & 0xFFFF);
        initialDelay_ = static_cast<std::int16_t>(delays >> 16);
        in_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIORIO));
        out_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIORIO));
        // The old sections are tried just when the combined one is absent, so they cannot
        // overwrite what it gave.
        return QZ_OK;
    }
    // In the old layout the delay, the ends and the initial delay have a section each, and any of
    // them may be missing, which leaves its field unchanged.
    if (chunk->SeekIdentifier(kIdLinkDelayOld)) delay_ = static_cast<std::int16_t>(chunk->ReadDword() & 0xFFFF);
    if (chunk->SeekIdentifier(kIdLinkEndsOld)) {
        in_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIORIO));
        out_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIORIO));
    }
    if (chunk->SeekIdentifier(kIdLinkInitialOld))
        initialDelay_ = static_cast<std::int16_t>(chunk->ReadDword() & 0xFFFF);
    return QZ_OK;
}

QZERROR QzBehaviorLink::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::Load(chunk);
    return ReadChunk(chunk);
}

QZERROR QzBehaviorLink::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::ReadState(chunk);
    return ReadChunk(chunk);
}
