// Input parameters: a direct or shared source, resolved at every read.
#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzParameterPrivate.h"

namespace {

// Section identifiers inside a saved chunk. SaveState writes one of the first two, and which one
// it is records whether the source is shared. The others are recognised by ReadChunk for earlier
// layouts, so changing a value here makes existing data unreadable.
constexpr std::uint32_t kIdShared = 2048;
constexpr std::uint32_t kIdDirect = 4096;
constexpr std::uint32_t kIdOld = 1024;
constexpr std::uint32_t kIdInOldOwner = 128;
constexpr std::uint32_t kIdOldShared = 256;
constexpr std::uint32_t kIdOldDirect = 512;

QzParameterManager* Parameters() { return QzGetParameterManager(); }

// Builds an input with type -1, which names no registered type. The real type arrives when
// ReadChunk or CreateCopy fills the object in. Returns null when memory runs out.
QzObject* NewIn() { return new (std::nothrow) QzParameterIn(nullptr, -1); }

// The constructor of this static object registers the factory during static initialisation, so no
// start-up code has to call it.
struct ParameterInFactories {
    ParameterInFactories() { QzRegisterObjectFactory(QZCID_PARAMETERIN, &NewIn); }
} gParameterInFactories;

}  // namespace

// The single gate for the three overloads: a type that is not registered gives null, as does a
// failed allocation.
QzParameterIn* CreateQzParameterIn(const char* name, int type) {
    if (!Parameters()->IsValidType(type)) return nullptr;
    return new (std::nothrow) QzParameterIn(name, type);
}

// An unknown GUID becomes type -1, which the overload above refuses, so no separate check is
// needed.
QzParameterIn* CreateQzParameterIn(const char* name, QzGUID guid) {
    return CreateQzParameterIn(name, Parameters()->ParameterGuidToType(guid));
}

QzParameterIn* CreateQzParameterIn(const char* name, const char* typeName) {
    return CreateQzParameterIn(name, Parameters()->ParameterNameToType(typeName));
}

// Bits outside the type mask start at zero, so a new input is enabled and has a direct, empty
// source.
QzParameterIn::QzParameterIn(const char* name, int type) : QzObject(name) {
    typeWord_ = static_cast<std::uint32_t>(type) & QZPARAM_TYPEMASK;
}

QZ_CLASSID QzParameterIn::GetClassID() { return QZCID_PARAMETERIN; }

void QzParameterIn::SetType(int type) {
    // The bits outside the mask are carried over, because they hold the kind of source and the
    // disabled state. The link itself is not checked against the new type here;
    // DropMismatchedSource does that.
    typeWord_ = (static_cast<std::uint32_t>(type) & QZPARAM_TYPEMASK) | (typeWord_ & ~QZPARAM_TYPEMASK);
}

QzGUID QzParameterIn::GetGUID() const { return Parameters()->ParameterTypeToGuid(GetType()); }

void QzParameterIn::SetGUID(QzGUID guid) {
    // A retired GUID is replaced before the lookup, so data that still names it ends up with the
    // current type.
    SetType(Parameters()->ParameterGuidToType(QzReplaceRetiredParameterGuid(guid)));
}

// Links are held as ids and resolved at each call, so an owner that no longer exists reads as null
// rather than as a dangling pointer.
QzObject* QzParameterIn::GetOwner() const { return QzGetObject(owner_); }
void QzParameterIn::SetOwner(QzObject* owner) { owner_.Set(GetID(), owner ? owner->GetID() : 0); }

// One field, source_, holds either kind of link, and the shared flag tells which. This accessor
// and GetSharedSource therefore cannot both return an object for the same input.
QzParameterOut* QzParameterIn::GetDirectSource() const {
    if (typeWord_ & QZPARAM_SHAREDSOURCE) return nullptr;
    return QzParamAsOut(QzGetObject(source_));
}

QzParameterIn* QzParameterIn::GetSharedSource() const {
    if (!(typeWord_ & QZPARAM_SHAREDSOURCE)) return nullptr;
    return QzParamAsIn(QzGetObject(source_));
}

QZERROR QzParameterIn::CheckLink(int otherType) const { return QzParamCheckLink(GetType(), otherType); }

// The type check comes before any change, so a refused source leaves the previous link intact. A
// null source skips the check and unlinks the input.
QZERROR QzParameterIn::SetDirectSource(QzParameterOut* source) {
    if (source) {
        QZERROR r = CheckLink(source->GetType());
        if (r != QZ_OK) return r;
    }
    // The flag and the id must change together: a stale flag would make the new id resolve as the
    // wrong class and read as no source.
    typeWord_ &= ~QZPARAM_SHAREDSOURCE;
    source_.Set(GetID(), source ? source->GetID() : 0);
    return QZ_OK;
}

// Links to another input instead of an output, so this input follows whatever that one is linked
// to later. Loops are not looked for here; GetRealSource detects them during its walk.
QZERROR QzParameterIn::ShareSourceWith(QzParameterIn* other) {
    if (other) {
        QZERROR r = CheckLink(other->GetType());
        if (r != QZ_OK) return r;
    }
    typeWord_ |= QZPARAM_SHAREDSOURCE;
    source_.Set(GetID(), other ? other->GetID() : 0);
    return QZ_OK;
}

QzParameterOut* QzParameterIn::GetRealSource() const {
    // The walk moves one step at a time; a second walker follows at half
    // the pace, and meeting it means the shared sources loop (a file can
    // hold such a loop): there is no real source then.
    const QzParameterIn* current = this;
    const QzParameterIn* behind = this;
    // With A and B sharing each other and the walk starting at A, current goes B, A, B while
    // behind goes A, B, B. They meet at the third step and the result is null.
    unsigned steps = 0;
    while (current->typeWord_ & QZPARAM_SHAREDSOURCE) {
        current = QzParamAsIn(QzGetObject(current->source_));
        if (!current) return nullptr;
        if (++steps % 2 == 0) behind = QzParamAsIn(QzGetObject(behind->source_));
        if (current == behind) return nullptr;
    }
    // The loop ended on an input without the shared flag, so its id can only be meant for an
    // output. An unlinked end of the chain gives null.
    return QzParamAsOut(QzGetObject(current->source_));
}

void QzParameterIn::DropMismatchedSource() {
    QzObject* source = QzGetObject(source_);
    int type = -1;
    // The flag decides which class the source is tried as. An empty link, or an id of another
    // class, leaves nothing to compare and the method returns.
    if (QzParameterIn* shared = (typeWord_ & QZPARAM_SHAREDSOURCE) ? QzParamAsIn(source) : nullptr)
        type = shared->GetType();
    else if (QzParameterOut* direct = (typeWord_ & QZPARAM_SHAREDSOURCE) ? nullptr : QzParamAsOut(source))
        type = direct->GetType();
    else
        return;
    if (CheckLink(type) == QZ_OK) return;
    // The mismatch is noted while the source is still linked, then the link is cleared. The shared
    // flag stays as it was.
    QzNoteWrongTypeParameter(this, source, QzParamTypeName(type).c_str(), QzParamTypeName(GetType()).c_str());
    source_.Clear();
}

// Without a real source the caller gets an error, while a source without data gives QZ_OK and
// leaves the buffer untouched. A null buffer therefore works as a plain test for a source.
QZERROR QzParameterIn::GetValue(void* buffer) {
    QzParameterOut* source = GetRealSource();
    if (!source) return QZERR_NOTINITIALIZED;
    if (!buffer) return QZ_OK;
    void* data = source->GetReadDataPtr(1);
    int size = source->GetReadSize();
    if (!data || size <= 0) return QZ_OK;
    // No more than this input's type holds: the caller's buffer is sized
    // for it, whatever a source of another type (or a file) made of the
    // source's value.
    QzParameterManager* pm = Parameters();
    int type = GetType();
    if (pm->IsValidType(type)) {
        const QZ_PARAMETER_TYPE* t = pm->GetParameterTypeDescription(type);
        // For a fixed-size type the smaller size wins: a 4-byte input linked to a 12-byte source
        // copies 4 bytes. In the opposite case 12 is not reached, 4 bytes are copied and the rest
        // of the buffer keeps its content.
        if (!(t->TypeFlags & QZ_PARAMTYPE_VARSIZE) && t->DefaultSize > 0 && t->DefaultSize < size)
            size = t->DefaultSize;
    }
    std::memcpy(buffer, data, static_cast<std::size_t>(size));
    return QZ_OK;
}

void* QzParameterIn::GetReadDataPtr() {
    QzParameterOut* source = GetRealSource();
    if (!source) return nullptr;
    void* data = source->GetReadDataPtr(1);
    // A reader takes this input's type size from the pointer, or a text up
    // to its zero. A source holding less, or a text without its zero (a
    // source of another type), reads as no source, so that the reader
    // takes its default.
    QzParameterManager* pm = Parameters();
    int type = GetType();
    if (!data || !pm->IsValidType(type)) return data;
    // A 12-byte vector input on a 4-byte source returns null here, so a reader such as Vec falls
    // back to its zero vector instead of reading 8 bytes past the value.
    const int size = source->GetDataSize();
    if (QzParamIsText(type)) return size > 0 && std::memchr(data, 0, static_cast<std::size_t>(size)) ? data : nullptr;
    const QZ_PARAMETER_TYPE* t = pm->GetParameterTypeDescription(type);
    if (!(t->TypeFlags & QZ_PARAMTYPE_VARSIZE) && size < t->DefaultSize) return nullptr;
    return data;
}

// The push is made by the real source, not by this input, so everything linked to that source
// hears of it.
void QzParameterIn::DataChanged() {
    if (QzParameterOut* source = GetRealSource()) source->DataChanged();
}

void QzParameterIn::Enable(int enable) {
    if (enable)
        typeWord_ &= ~QZPARAM_DISABLED;
    else
        typeWord_ |= QZPARAM_DISABLED;
}

// An input parameter acts on the deletions of its owner and its source.
static const bool kInDeleteReactions = QzDeclareDeleteReactionsByHolding(typeid(QzParameterIn));

int QzParameterIn::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    // Only the source counts as a use; the owner does not. Other ids go on to the base class,
    // which may know further uses.
    case QZNOTIFY_ISUSED:
        if (id == source_ && id != 0) return 1;
        break;
    case QZNOTIFY_DELETE:
        if (id == source_) source_.Clear();
        if (id == owner_) owner_.Clear();
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 12;
    // Drops links whose ids no longer resolve, for objects that went away without a delete notice
    // reaching this input.
    case QZNOTIFY_CHECK:
        if (source_ && !QzGetObject(source_)) source_.Clear();
        if (owner_ && !QzGetObject(owner_)) owner_.Clear();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

QZERROR QzParameterIn::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(
            target, QZCID_PARAMETERIN, [&] { return CreateQzParameterIn(name, GetType()); }, QZERR_INVALIDPARAMETER);
        r != QZ_OK)
        return r;
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzParameterIn*>(*target);
    // The whole type word is copied, since its shared flag says how the source id copied below is
    // to be read. The copy ends up with the same owner and source as this input, not with copies
    // of them.
    copy->typeWord_ = typeWord_;
    copy->owner_.Set(copy->GetID(), owner_);
    copy->source_.Set(copy->GetID(), source_);
    return QZ_OK;
}

QzStateChunk* QzParameterIn::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzParamBeginChunk(QZCID_PARAMETERIN, QzObject::SaveState(flags));
    if (!c) return nullptr;
    // Version 1 sends ReadChunk to its first branch. The fields follow in the order it reads them:
    // GUID, owner, source. The GUID is stored instead of the type index because an index is a
    // table slot that depends on registration order.
    c->SetDataVersion(1);
    c->WriteIdentifier((typeWord_ & QZPARAM_SHAREDSOURCE) ? kIdShared : kIdDirect);
    c->WriteGuid(GetGUID());
    c->WriteObjectID(owner_);
    c->WriteObjectID(source_);
    c->CloseChunk();
    return c;
}

QzStateChunk* QzParameterIn::Save(QzFile*, std::uint32_t flags) { return SaveState(flags); }

QZERROR QzParameterIn::ReadChunk(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    // This replaces the whole type word and so clears the shared flag. Each branch must call it
    // before setting that flag.
    auto readType = [&] {
        QzGUID guid = QzReplaceRetiredParameterGuid(chunk->ReadGuid());
        typeWord_ = static_cast<std::uint32_t>(Parameters()->ParameterGuidToType(guid)) & QZPARAM_TYPEMASK;
    };
    if (chunk->GetDataVersion() >= 1) {
        bool shared = chunk->SeekIdentifier(kIdShared) != 0;
        if (shared || chunk->SeekIdentifier(kIdDirect)) {
            readType();
            owner_.Set(GetID(), chunk->ReadObjectID());
            source_.Set(GetID(),
                        shared ? chunk->ReadObjectID(QZCID_PARAMETERIN) : chunk->ReadObjectID(QZCID_PARAMETEROUT));
            if (shared) typeWord_ |= QZPARAM_SHAREDSOURCE;
        } else if (chunk->SeekIdentifier(kIdOld)) {
            readType();
            owner_.Set(GetID(), chunk->ReadObjectID());
            // This layout stores both ids, and both must be read to stay in step with the data. A
            // shared source wins over a direct one when both are present.
            QZ_ID shared = chunk->ReadObjectID(QZCID_PARAMETERIN);
            QZ_ID direct = chunk->ReadObjectID(QZCID_PARAMETEROUT);
            if (shared) {
                source_.Set(GetID(), shared);
                typeWord_ |= QZPARAM_SHAREDSOURCE;
            } else {
                source_.Set(GetID(), direct);
            }
        }
        return QZ_OK;
    }
    // Before version 1 each field had its own section, and a section that is absent leaves its
    // member as it was.
    if (chunk->SeekIdentifier(kIdOld)) readType();
    if (chunk->SeekIdentifier(kIdInOldOwner)) owner_.Set(GetID(), chunk->ReadObjectID());
    if (chunk->SeekIdentifier(kIdOldShared)) {
        QZ_ID id = chunk->ReadObjectID(QZCID_PARAMETERIN);
        if (id) {
            source_.Set(GetID(), id);
            typeWord_ |= QZPARAM_SHAREDSOURCE;
        }
    }
    // A shared source found just above takes precedence; reading the direct id as well would
    // overwrite it while the flag still said shared.
    if (!(typeWord_ & QZPARAM_SHAREDSOURCE) && chunk->SeekIdentifier(kIdOldDirect)) {
        QZ_ID id = chunk->ReadObjectID(QZCID_PARAMETEROUT);
        if (id) source_.Set(GetID(), id);
    }
    return QZ_OK;
}

QZERROR QzParameterIn::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk); }
QZERROR QzParameterIn::Load(QzStateChunk* chunk) { return ReadChunk(chunk); }
