// Output and local parameters: value, push to destinations, refresh before
// reads, myself parameters, copies and chunks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzParameterPrivate.h"

namespace {

// Keeps a typed value in a heap buffer and copies it to linked output parameters when it changes.
// typeWord_ packs the type index with the flags, and a type change goes through Retype, which
// replaces the buffer and runs the type's hooks around it. SetValue and CopyValue end in
// DataChanged, which pushes to the destinations, held as IDs. A read that asks for an update first
// calls Update, which runs the owning operation or, for a myself parameter, stores the ID of the
// object it stands for. Chunks carry links, owner and value in separate sections, and the owner
// must be read before the value.
constexpr std::uint32_t kIdDestinations = 32;
// Destinations, owner and value use the bits WriteChunk tests: 32 is 0x20, 128 is 0x80 and 64 is
// 0x40. The myself section has no bit and is written whenever the parameter is one.
constexpr std::uint32_t kIdParameterOwner = 128;
constexpr std::uint32_t kIdMyself = 512;
constexpr std::uint32_t kIdValue = 64;

// The word after the type GUID in a value section; it tells ReadValueBlock how the rest is stored.
// These numbers are in saved chunks and must keep their meaning.
constexpr std::uint32_t kKindSubChunk = 0;
constexpr std::uint32_t kKindBuffer = 1;
constexpr std::uint32_t kKindObject = 2;
// Stands for a value left out of a file, because the owning operation computes it again.
constexpr std::uint32_t kKindComputed = 3;
// The first word of each manager GUID also serves as a kind in ReadValueBlock's switch, so it must
// differ from 0 to 3 and from the other manager's.
constexpr QzGUID kMessageManager{0x466A0FAC, 0};
constexpr QzGUID kAttributeManager{0x3D242466, 0};

// Flags a type change keeps: disabled, kept-after-message and bits 27-30.
constexpr std::uint32_t kKeptFlags = QZPARAM_DISABLED | QZPARAM_KEPTAFTERMESSAGE | 0x78000000u;

QzParameterManager* PM() { return QzGetParameterManager(); }

// Gives null for an invalid type; callers test for that before they use the description.
const QZ_PARAMETER_TYPE* Descriptor(int type) {
    return PM()->IsValidType(type) ? PM()->GetParameterTypeDescription(type) : nullptr;
}

QzObject* NewOut() { return new (std::nothrow) QzParameterOut(nullptr, -1); }
QzObject* NewLocal() { return new (std::nothrow) QzParameterLocal(nullptr, -1); }

struct ParameterOutFactories {
    ParameterOutFactories() {
        QzRegisterObjectFactory(QZCID_PARAMETEROUT, &NewOut);
        QzRegisterObjectFactory(QZCID_PARAMETERLOCAL, &NewLocal);
    }
} gParameterOutFactories;

}  // namespace

// ---------------------------------------------------------------- shared helpers

bool QzParamIsObjectClass(QZ_CLASSID cid) { return cid != 0 && QzIsChildClassOf(cid, QZCID_OBJECT); }

// A link is allowed when either type derives from the other, in any direction; a mine of 0 skips
// that test. When mine designates an object class, the two classes must be related as well.
QZERROR QzParamCheckLink(int mine, int other) {
    QzParameterManager* pm = PM();
    if (mine != 0 && !pm->IsDerivedFrom(other, mine) && !pm->IsDerivedFrom(mine, other))
        return QZERR_INCOMPATIBLEPARAMETERS;
    QZ_CLASSID c = pm->TypeToClassID(mine);
    if (QzParamIsObjectClass(c)) {
        QZ_CLASSID d = pm->TypeToClassID(other);
        if (!QzIsChildClassOf(c, d) && !QzIsChildClassOf(d, c)) return QZERR_INCOMPATIBLEPARAMETERS;
    }
    return QZ_OK;
}

bool QzParamIsText(int type) {
    // Readers ask at every read: the parents are climbed by GUID, so that a
    // type without parents (most) is answered without looking a GUID up.
    QzParameterManager* pm = PM();
    // The bound ends the climb even if parent types form a loop: with 3 types there are at most 4
    // passes.
    for (int steps = 0; steps <= pm->GetParameterTypesCount(); ++steps) {
        const QZ_PARAMETER_TYPE* t = pm->GetParameterTypeDescription(type);
        if (!t) return false;
        if (t->Guid == QZPARAM_STRING && pm->ParameterGuidToType(QZPARAM_STRING) == type) return true;
        if (t->DerivedFrom == QZPARAM_STRING) return pm->ParameterGuidToType(QZPARAM_STRING) >= 0;
        if (t->DerivedFrom.IsNull() || t->DerivedFrom == QZPARAM_NULL) return false;
        type = pm->ParameterGuidToType(t->DerivedFrom);
    }
    return false;
}

std::string QzParamTypeName(int type) {
    const QZ_PARAMETER_TYPE* t = Descriptor(type);
    // strnlen stops at the array's size, so a name that fills TypeName without a closing zero is
    // still read within bounds.
    return t ? std::string(t->TypeName, strnlen(t->TypeName, sizeof t->TypeName)) : "Unknown Type";
}

// Tells whether a value of the held type can stand where the declared type is expected, which
// takes the same storage as well as a permitted link. Two fixed types of 4 and 12 bytes do not fit
// even if one derives from the other; two variable ones need no equal size. Declared type 0 takes
// anything.
bool QzParamTypeFits(int held, int declared) {
    if (held == declared || declared == 0) return true;
    const QZ_PARAMETER_TYPE* h = Descriptor(held);
    const QZ_PARAMETER_TYPE* d = Descriptor(declared);
    if (!h || !d || QzParamCheckLink(declared, held) != QZ_OK) return false;
    const bool varSize = h->TypeFlags & QZ_PARAMTYPE_VARSIZE;
    if (varSize != static_cast<bool>(d->TypeFlags & QZ_PARAMTYPE_VARSIZE)) return false;
    return h->SaveLoadFunction == d->SaveLoadFunction && (varSize || h->DefaultSize == d->DefaultSize);
}

// Does the type check that ReadDestinations puts off while a file loads, so it belongs after the
// types of all linked objects have been read.
void QzCheckLoadedParameterLinks(QzObject* object) {
    if (QzParameterIn* in = QzParamAsIn(object)) in->DropMismatchedSource();
    if (QzParameterOut* out = QzParamAsOut(object)) out->DropMismatchedDestinations();
}

QzParameterOut* QzParamAsOut(QzObject* o) {
    return (o && QzIsChildClassOf(o->GetClassID(), QZCID_PARAMETEROUT)) ? static_cast<QzParameterOut*>(o) : nullptr;
}

QzParameterIn* QzParamAsIn(QzObject* o) {
    return (o && QzIsChildClassOf(o->GetClassID(), QZCID_PARAMETERIN)) ? static_cast<QzParameterIn*>(o) : nullptr;
}

// Takes over base on every path: it is deleted when no chunk can be made or when it holds no data,
// and otherwise merged into the new chunk. Callers must not touch it afterwards, and must call
// CloseChunk when they finish writing.
QzStateChunk* QzParamBeginChunk(QZ_CLASSID cid, QzStateChunk* base) {
    QzStateChunk* chunk = CreateQzStateChunk(cid);
    if (!chunk) {
        DeleteQzStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    if (base && !base->GetData())
        DeleteQzStateChunk(base);
    else
        chunk->AddChunkAndDelete(base);
    return chunk;
}

QzGUID QzReplaceRetiredParameterGuid(QzGUID guid) {
    if (guid == QZPARAM_OLDMESSAGE) return QZPARAM_MESSAGE;
    if (guid == QZPARAM_OLDATTRIBUTE) return QZPARAM_ATTRIBUTE;
    return guid;
}

// ---------------------------------------------------------------- factories

QzParameterOut* CreateQzParameterOut(const char* name, int type) {
    // The GUID and name overloads end here, so a lookup that gives no valid type yields null, as
    // does a failed allocation.
    if (!PM()->IsValidType(type)) return nullptr;
    return new (std::nothrow) QzParameterOut(name, type);
}

QzParameterOut* CreateQzParameterOut(const char* name, QzGUID guid) {
    return CreateQzParameterOut(name, PM()->ParameterGuidToType(QzReplaceRetiredParameterGuid(guid)));
}

QzParameterOut* CreateQzParameterOut(const char* name, const char* typeName) {
    return CreateQzParameterOut(name, PM()->ParameterNameToType(typeName));
}

QzParameterLocal* CreateQzParameterLocal(const char* name, int type) {
    if (!PM()->IsValidType(type)) return nullptr;
    return new (std::nothrow) QzParameterLocal(name, type);
}

QzParameterLocal* CreateQzParameterLocal(const char* name, QzGUID guid) {
    return CreateQzParameterLocal(name, PM()->ParameterGuidToType(guid));
}

QzParameterLocal* CreateQzParameterLocal(const char* name, const char* typeName) {
    return CreateQzParameterLocal(name, PM()->ParameterNameToType(typeName));
}

// ---------------------------------------------------------------- value

QzParameterOut::QzParameterOut(const char* name, int type) : QzObject(name) {
    // The mask leaves the flag bits clear, so a type of -1 sets the type bits only. This comes
    // first because AllocateDefault and the hook ask for the type.
    typeWord_ = static_cast<std::uint32_t>(type) & QZPARAM_TYPEMASK;
    AllocateDefault();
    PM()->RunCreateDefault(this);
}

QzParameterOut::~QzParameterOut() {
    // The delete hook receives the parameter itself, so it must run while the value is still
    // allocated.
    PM()->RunDelete(this);
    std::free(value_);
    std::free(destinations_);
    value_ = nullptr;
    destinations_ = nullptr;
    dataSize_ = 0;
    destinationCount_ = 0;
}

QZ_CLASSID QzParameterOut::GetClassID() { return QZCID_PARAMETEROUT; }

// Gives the type's default size in zeroed bytes. A size of 12 makes 12 zero bytes; a size of 0 or
// less, or a failed allocation, leaves a null pointer and dataSize_ 0, so the two agree.
void QzParameterOut::AllocateDefault() {
    std::free(value_);
    value_ = nullptr;
    dataSize_ = QzGetParameterSize(GetType());
    if (dataSize_ > 0) {
        value_ = static_cast<std::uint8_t*>(std::calloc(1, static_cast<std::size_t>(dataSize_)));
        if (!value_) dataSize_ = 0;
    } else {
        dataSize_ = 0;
    }
}

// The order matters: the old type's delete hook needs the old type and buffer, and the create hook
// needs the new ones. The old value is not converted, and the myself flag is dropped even with
// keepFlags, since kKeptFlags does not hold it.
void QzParameterOut::Retype(int type, bool keepFlags) {
    PM()->RunDelete(this);
    std::uint32_t flags = keepFlags ? (typeWord_ & kKeptFlags) : 0;
    typeWord_ = (static_cast<std::uint32_t>(type) & QZPARAM_TYPEMASK) | flags;
    AllocateDefault();
    PM()->RunCreateDefault(this);
}

QzGUID QzParameterOut::GetGUID() const { return PM()->ParameterTypeToGuid(GetType()); }

void QzParameterOut::SetType(int type) {
    // Setting the same type again keeps the value; any other type replaces it with a default one.
    if (type == GetType()) return;
    Retype(type, true);
}

void QzParameterOut::SetGUID(QzGUID guid) { SetType(PM()->ParameterGuidToType(QzReplaceRetiredParameterGuid(guid))); }

QzObject* QzParameterOut::GetOwner() const { return QzGetObject(owner_); }
void QzParameterOut::SetOwner(QzObject* owner) { owner_.Set(GetID(), owner ? owner->GetID() : 0); }

// Limits reads of a fixed-size type to its declared size. SetValue may have grown the buffer, say
// to 16 bytes for a 4-byte type; a reader with room for 4 then still gets 4.
int QzParameterOut::GetReadSize() const {
    const QZ_PARAMETER_TYPE* t = Descriptor(GetType());
    if (t && !(t->TypeFlags & QZ_PARAMTYPE_VARSIZE) && t->DefaultSize > 0 && t->DefaultSize < dataSize_)
        return t->DefaultSize;
    return dataSize_;
}

// Finds the object a myself parameter stands for. An owning behavior is passed over for its own
// owner; an owning operation is first followed to the behavior that holds it. Any other owner is
// the answer itself, and 0 means there is none.
QZ_ID QzParameterOut::MyselfId() const {
    QzObject* owner = QzGetObject(owner_);
    if (!owner) return 0;
    QZ_CLASSID cid = owner->GetClassID();
    if (cid == QZCID_BEHAVIOR) return static_cast<QzBehavior*>(owner)->GetOwnerID();
    if (cid == QZCID_PARAMETEROPERATION) {
        QzObject* holder = static_cast<QzParameterOperation*>(owner)->GetOwner();
        if (holder && holder->GetClassID() == QZCID_BEHAVIOR) return static_cast<QzBehavior*>(holder)->GetOwnerID();
        return 0;
    }
    return owner->GetID();
}

// Brings the value up to date before a read. DoOperation's result is ignored, so if the operation
// cannot run, or is already running, the value held so far is what the reader gets.
void QzParameterOut::Update() {
    if (!IsMyselfParameter()) {
        QzObject* owner = QzGetObject(owner_);
        if (owner && owner->GetClassID() == QZCID_PARAMETEROPERATION)
            static_cast<QzParameterOperation*>(owner)->DoOperation();
        return;
    }
    QZ_ID id = MyselfId();
    // The size test keeps the ID from being written past a smaller buffer. Destinations are not
    // told about this write.
    if (value_ && dataSize_ >= static_cast<int>(sizeof id)) std::memcpy(value_, &id, sizeof id);
}

QZERROR QzParameterOut::GetValue(void* buffer, int update) {
    if (!buffer) return QZERR_INVALIDPARAMETER;
    // A myself parameter is refreshed even when no update is asked for, because its value follows
    // the owner.
    if (update || IsMyselfParameter()) Update();
    if (!value_ || dataSize_ <= 0) return QZERR_NOTINITIALIZED;
    std::memcpy(buffer, value_, static_cast<std::size_t>(GetReadSize()));
    return QZ_OK;
}

QZERROR QzParameterOut::SetValue(void* buffer, int size) {
    if (IsMyselfParameter()) return QZERR_INVALIDPARAMETER;
    // A size of 0 or less means "keep the current size". Going from 4 bytes to 12 makes a new
    // buffer, and if it cannot be allocated the parameter is left empty and QZERR_NOTINITIALIZED
    // is returned.
    if (size > 0 && size != dataSize_) {
        // The new buffer is cleared: a resize without a value reads zeros.
        auto* grown = static_cast<std::uint8_t*>(std::calloc(1, static_cast<std::size_t>(size)));
        std::free(value_);
        value_ = grown;
        dataSize_ = grown ? size : 0;
    }
    if (!value_ || dataSize_ <= 0) return QZERR_NOTINITIALIZED;
    if (buffer) {
        // memmove allows the caller to pass the parameter's own buffer back when the size is
        // unchanged. The copy takes dataSize_ bytes, so a caller that passes size 0 must still
        // supply that many.
        std::memmove(value_, buffer, static_cast<std::size_t>(dataSize_));
        TerminateText();
        DataChanged();
    }
    return QZ_OK;
}

void QzParameterOut::TerminateText() {
    // Readers of a text take it up to its zero: a text without one (a
    // damaged file, a value of another type) is cut at its last byte.
    if (!value_ || dataSize_ <= 0 || std::memchr(value_, 0, static_cast<std::size_t>(dataSize_))) return;
    // The type is looked up only once no zero was found. Four bytes "abcd" become "abc" and a
    // zero.
    if (QzParamIsText(GetType())) value_[dataSize_ - 1] = 0;
}

void QzParameterOut::StoreLoaded(const void* bytes, int size) {
    if (!bytes || size <= 0) return;
    const QZ_PARAMETER_TYPE* t = Descriptor(GetType());
    if (!t || (t->TypeFlags & QZ_PARAMTYPE_VARSIZE)) {
        SetValue(const_cast<void*>(bytes), size);
        return;
    }
    // A value of a fixed size keeps it: readers and writers of the type
    // take that many bytes, whatever the file stored.
    if (!value_) return;
    // With a 4-byte value, 12 stored bytes supply their first 4, while 2 stored bytes replace the
    // first 2 and leave the others.
    std::memcpy(value_, bytes, static_cast<std::size_t>(size < dataSize_ ? size : dataSize_));
    DataChanged();
}

QZERROR QzParameterOut::CopyValueFrom(QzParameterOut* source) {
    auto saveLoad = [](const QZ_PARAMETER_TYPE* t) { return t ? t->SaveLoadFunction : nullptr; };
    auto function = saveLoad(Descriptor(source->GetType()));
    if (function || saveLoad(Descriptor(GetType()))) {
        // A value its type keeps through functions of its own (owned
        // objects, native pointers) is only understood by the same ones:
        // its bytes mean nothing to another type.
        if (function != saveLoad(Descriptor(GetType()))) return QZERR_INVALIDPARAMETERTYPE;
        // The value travels through a temporary chunk: the source saves into it and this parameter
        // loads from it, so the type's own functions decide how owned data is duplicated. The
        // chunk belongs to this method.
        QzStateChunk* chunk = nullptr;
        function(source, &chunk, QZ_PARAMSAVE);
        function(this, &chunk, QZ_PARAMLOAD);
        DeleteQzStateChunk(chunk);
        DataChanged();
        return QZ_OK;
    }
    // Passes the source's whole buffer size, so this buffer is resized to match when they differ.
    return SetValue(source->value_, source->dataSize_);
}

QZERROR QzParameterOut::CopyValue(QzParameterOut* source) {
    if (IsMyselfParameter() || !source) return QZERR_INVALIDPARAMETER;
    // Refreshes the source first, so the copy takes the result of its operation and not an older
    // one.
    source->Update();
    int mine = GetType(), theirs = source->GetType();
    if (!PM()->IsDerivedFrom(mine, theirs) && !PM()->IsDerivedFrom(theirs, mine)) return QZERR_INVALIDPARAMETERTYPE;
    return CopyValueFrom(source);
}

// The pointer goes straight to the buffer and is invalid once SetValue resizes it or the type
// changes.
void* QzParameterOut::GetReadDataPtr(int update) {
    if (update || IsMyselfParameter()) Update();
    return value_;
}

// A write through this pointer reaches no destination until the caller calls DataChanged. A myself
// parameter gives null, as its next refresh would overwrite the write.
void* QzParameterOut::GetWriteDataPtr() { return IsMyselfParameter() ? nullptr : value_; }

void QzParameterOut::DataChanged() {
    // Ends circular links. If A feeds B and B feeds A, A's push sets B, B's push sets A, and A's
    // nested call returns here.
    if (pushing_) return;
    pushing_ = true;
    for (int i = 0; i < destinationCount_; ++i) {
        // Ids are taken again at each use: a dead id, or one issued since to
        // an object that is no output parameter, receives nothing.
        if (QzParameterOut* d = QzParamAsOut(QzGetObject(destinations_[i]))) d->CopyValueFrom(this);
    }
    pushing_ = false;
}

QZERROR QzParameterOut::SetStringValue(char* text) {
    if (IsMyselfParameter()) return QZERR_INVALIDPARAMETER;
    PM()->WriteStringValue(this, text);
    return QZ_OK;
}

int QzParameterOut::GetStringValue(char* buffer, int update) {
    if (update || IsMyselfParameter()) Update();
    return PM()->ReadStringValue(this, buffer);
}

// ---------------------------------------------------------------- destinations

QZERROR QzParameterOut::AddDestination(QzParameterOut* destination) {
    if (!destination) return QZERR_INVALIDPARAMETER;
    // Only the link's type is checked here; AppendDestination then stores the ID and also answers
    // QZ_OK for one already listed.
    QZERROR r = QzParamCheckLink(GetType(), destination->GetType());
    if (r != QZ_OK) return r;
    return AppendDestination(destination->GetID());
}

// Adds an ID without a type check, which ReadDestinations relies on during a file load. The new
// array is filled before the old one is freed, so a failed allocation leaves the list as it was.
QZERROR QzParameterOut::AppendDestination(QZ_ID id) {
    for (int i = 0; i < destinationCount_; ++i)
        if (destinations_[i] == id) return QZ_OK;
    auto* grown = static_cast<QZ_ID*>(std::malloc((destinationCount_ + 1) * sizeof(QZ_ID)));
    if (!grown) return QZERR_OUTOFMEMORY;
    if (destinationCount_) std::memcpy(grown, destinations_, destinationCount_ * sizeof(QZ_ID));
    grown[destinationCount_] = id;
    std::free(destinations_);
    destinations_ = grown;
    ++destinationCount_;
    return QZ_OK;
}

// Replaces the entry at an existing index; nothing is shifted and the list does not grow. A null
// destination stores ID 0.
QZERROR QzParameterOut::InsertDestination(int index, QzParameterOut* destination) {
    if (index < 0 || index >= destinationCount_) return QZERR_INVALIDPARAMETER;
    destinations_[index] = destination ? destination->GetID() : 0;
    return QZ_OK;
}

QZERROR QzParameterOut::SetDestination(int index, QzParameterOut* destination) {
    return InsertDestination(index, destination);
}

// Removes the first entry that matches and closes the gap: taking 7 out of 5, 7, 9 leaves 5, 9. A
// null argument looks for an entry of 0.
void QzParameterOut::RemoveDestination(QzParameterOut* destination) {
    QZ_ID id = destination ? destination->GetID() : 0;
    for (int i = 0; i < destinationCount_; ++i) {
        if (destinations_[i] != id) continue;
        for (int k = i; k + 1 < destinationCount_; ++k) destinations_[k] = destinations_[k + 1];
        if (--destinationCount_ == 0) {
            std::free(destinations_);
            destinations_ = nullptr;
        }
        return;
    }
}

void QzParameterOut::RemoveAllDestinations() {
    std::free(destinations_);
    destinations_ = nullptr;
    destinationCount_ = 0;
}

void QzParameterOut::DropMismatchedDestinations() {
    // Runs backward because RemoveDestination moves later entries down; going forward would skip
    // the one after each removal.
    for (int i = destinationCount_ - 1; i >= 0; --i) {
        QzParameterOut* d = QzParamAsOut(QzGetObject(destinations_[i]));
        if (!d || QzParamCheckLink(GetType(), d->GetType()) == QZ_OK) continue;
        QzNoteWrongTypeParameter(this, d, QzParamTypeName(d->GetType()).c_str(), QzParamTypeName(GetType()).c_str());
        RemoveDestination(d);
    }
}

QzParameterOut* QzParameterOut::GetDestination(int index) const {
    if (index < 0 || index >= destinationCount_) return nullptr;
    return QzParamAsOut(QzGetObject(destinations_[index]));
}

// ---------------------------------------------------------------- flags

void QzParameterOut::Enable(int enable) {
    if (enable)
        typeWord_ &= ~QZPARAM_DISABLED;
    else
        typeWord_ |= QZPARAM_DISABLED;
}

void QzParameterOut::SetMessageOwned(int owned) {
    // The stored bit has the opposite sense: set means the parameter is kept after the message.
    if (owned)
        typeWord_ &= ~QZPARAM_KEPTAFTERMESSAGE;
    else
        typeWord_ |= QZPARAM_KEPTAFTERMESSAGE;
}

void QzParameterOut::SetAsMyselfParameter(int myself) {
    if (!myself) {
        typeWord_ &= ~QZPARAM_MYSELF;
        return;
    }
    // The type follows the object a refresh would name.
    typeWord_ &= ~QZPARAM_MYSELF;
    // MyselfId depends on owner_, so the owner must be set before this call. With no object to
    // name, or no type for its class, the type becomes QZPARAM_BEOBJECT.
    QzObject* named = QzGetObject(MyselfId());
    int type = named ? PM()->ClassIDToType(named->GetClassID()) : -1;
    if (named && type > 0)
        SetType(type);
    else
        SetGUID(QZPARAM_BEOBJECT);
    // Set last, since a type change above goes through Retype, which would drop the flag.
    typeWord_ |= QZPARAM_MYSELF;
}

// ---------------------------------------------------------------- object protocol

// An output or local parameter acts on the deletion of its owner.
static const bool kOutDeleteReactions = QzDeclareDeleteReactionsByHolding(typeid(QzParameterOut));
// Declared by typeid, so the derived class needs an entry of its own.
static const bool kLocalDeleteReactions = QzDeclareDeleteReactionsByHolding(typeid(QzParameterLocal));

// Reacts to the owner alone. IDs of deleted destinations stay in the list and are passed over when
// DataChanged looks them up.
int QzParameterOut::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_DELETE:
        if (id == owner_) owner_.Clear();
        break;
    case QZNOTIFY_CHECK:
        if (owner_ && !QzGetObject(owner_)) owner_.Clear();
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 24 + dataSize_;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

// Fills a target that must already be an output parameter. The copy gets the same destinations and
// owner as this one, not copies of them.
QZERROR QzParameterOut::CopyInto(QzObject* target) {
    auto* copy = static_cast<QzParameterOut*>(target);
    for (int i = 0; i < destinationCount_; ++i)
        if (QzParameterOut* d = QzParamAsOut(QzGetObject(destinations_[i]))) copy->AddDestination(d);
    // A target given with another type gets this type's buffer first.
    if (copy->GetType() != GetType()) copy->Retype(GetType(), false);
    // Copied after Retype, which was told to clear the flags.
    copy->typeWord_ = typeWord_;
    copy->owner_.Set(copy->GetID(), owner_);
    if (IsMyselfParameter()) {
        // Works the type out again from the copy's owner, which is why the owner is set first.
        copy->SetAsMyselfParameter(1);
        return QZ_OK;
    }
    copy->CopyValueFrom(this);
    return QZ_OK;
}

QZERROR QzParameterOut::CreateCopy(char* name, QzObject** target) {
    const bool given = target && *target;
    if (QZERROR r = PrepareCopyTarget(
            target, QZCID_PARAMETEROUT, [&] { return CreateQzParameterOut(name, GetType()); }, QZERR_INVALIDPARAMETER);
        r != QZ_OK)
        return r;
    // A given target must take the object part; a target made here goes on.
    QZERROR r = QzObject::CreateCopy(name, target);
    if (given && r != QZ_OK) return r;
    return CopyInto(*target);
}

// Replaces the whole list; IDs that name no live output parameter are skipped.
void QzParameterOut::ReadDestinations(QzStateChunk* chunk, bool file) {
    RemoveAllDestinations();
    std::uint32_t count = chunk->ReadDword();
    // Every id takes a word: a count beyond the chunk is no count.
    if (count > chunk->GetDataSize()) return;
    // A file's destinations may load after this parameter, their types not
    // read yet: the reader checks the types once every object is loaded.
    const bool later = file && QzIsInLoad();
    for (std::uint32_t i = 0; i < count; ++i) {
        QzParameterOut* d = QzParamAsOut(QzGetObject(chunk->ReadObjectID(QZCID_PARAMETEROUT)));
        if (d && later)
            AppendDestination(d->GetID());
        else if (d)
            AddDestination(d);
    }
}

// Writes both forms: a file takes every section that applies, a state only those its flags select.
// Ownership of base passes to QzParamBeginChunk.
QzStateChunk* QzParameterOut::WriteChunk(QzStateChunk* base, std::uint32_t flags, bool file) {
    QzStateChunk* c = QzParamBeginChunk(QZCID_PARAMETEROUT, base);
    if (!c) return nullptr;
    if (destinationCount_ > 0 && (file || (flags & 0x20))) {
        c->WriteIdentifier(kIdDestinations);
        c->WriteDword(static_cast<std::uint32_t>(destinationCount_));
        for (int i = 0; i < destinationCount_; ++i) c->WriteObjectID(destinations_[i]);
    }
    if (file || (flags & 0x80)) {
        c->WriteIdentifier(kIdParameterOwner);
        c->WriteObjectID(owner_);
    }
    if (IsMyselfParameter()) {
        // The identifier alone is enough, as SetAsMyselfParameter derives type and value from the
        // owner at reading.
        c->WriteIdentifier(kIdMyself);
    } else if (file || (flags & 0x40)) {
        c->WriteIdentifier(kIdValue);
        QzGUID guid = GetGUID();
        c->WriteGuid(guid);
        const QZ_PARAMETER_TYPE* t = Descriptor(GetType());
        QzObject* owner = QzGetObject(owner_);
        // Only a file leaves out a computed value; a state stores the actual one.
        if (file && owner && QzIsChildClassOf(owner->GetClassID(), QZCID_PARAMETEROPERATION)) {
            c->WriteDword(kKindComputed);
        } else if (guid == QZPARAM_MESSAGE || guid == QZPARAM_ATTRIBUTE) {
            // The -1 stays when GetValue has nothing to copy.
            std::int32_t v = -1;
            GetValue(&v, 1);
            c->WriteManagerInt(guid == QZPARAM_MESSAGE ? kMessageManager : kAttributeManager, v);
        } else if (t && t->SaveLoadFunction) {
            // This branch precedes the object test, so an object type with functions of its own is
            // stored through them, as ReadValueBlock demands. The sub chunk is released here after
            // it is written.
            QzStateChunk* sub = nullptr;
            t->SaveLoadFunction(this, &sub, QZ_PARAMSAVE);
            c->WriteDword(kKindSubChunk);
            c->WriteSubChunk(sub);
            DeleteQzStateChunk(sub);
        } else if (t && QzParamIsObjectClass(t->ClassID)) {
            QZ_ID id = 0;
            // A value too small to hold an ID is written as 0.
            if (value_ && dataSize_ >= 4) std::memcpy(&id, value_, sizeof id);
            c->WriteDword(kKindObject);
            c->WriteObjectID(id);
        } else {
            c->WriteDword(kKindBuffer);
            c->WriteBuffer(dataSize_, value_);
        }
    }
    c->CloseChunk();
    return c;
}

QzStateChunk* QzParameterOut::SaveState(std::uint32_t flags) {
    return WriteChunk(QzObject::SaveState(flags), flags, false);
}

QzStateChunk* QzParameterOut::Save(QzFile* file, std::uint32_t flags) {
    return WriteChunk(QzObject::Save(file, flags), flags, true);
}

// Reads the type, switches to it and then takes the value in the form the kind names. Values that
// do not suit the type are passed over with QZ_OK, which leaves the default made by Retype; only
// an unknown type in a file is an error.
QZERROR QzParameterOut::ReadValueBlock(QzStateChunk* chunk, bool file) {
    // The stored GUID is kept beside its replacement because the buffer case must still recognise
    // the retired types.
    QzGUID stored = chunk->ReadGuid();
    QzGUID guid = QzReplaceRetiredParameterGuid(stored);
    Retype(PM()->ParameterGuidToType(guid), false);
    std::uint32_t kind = chunk->ReadDword();
    const QZ_PARAMETER_TYPE* t = Descriptor(GetType());
    if (file) {
        if (!t) {
            std::string text = std::string(GetName() ? GetName() : "") +
                               " : Unknown Parameter Type (Dll declaring this parameter is maybe absent)";
            QzOutputToConsole(text.c_str(), 1);
            return QZERR_INVALIDPARAMETERTYPE;
        }
        QzObject* owner = QzGetObject(owner_);
        // Depends on Load having read the owner already. The type is set by now; the value comes
        // from the operation.
        if (owner && QzIsChildClassOf(owner->GetClassID(), QZCID_PARAMETEROPERATION)) return QZ_OK;
        if (kind == kKindSubChunk && !t->SaveLoadFunction) return QZ_OK;
    } else if (!t && (kind == kKindSubChunk || kind == kKindBuffer)) {
        return QZ_OK;
    }
    // A type that keeps its value through functions of its own reads it
    // through them alone: bytes of another kind would stand for its owned
    // objects or pointers.
    if (t && t->SaveLoadFunction && kind != kKindSubChunk) return QZ_OK;
    switch (kind) {
    case kKindSubChunk: {
        QzStateChunk* sub = chunk->ReadSubChunk();
        // The type cannot be null here: both the file and the state branch above return early for
        // an unknown type with this kind.
        if (t->SaveLoadFunction) t->SaveLoadFunction(this, &sub, QZ_PARAMLOAD);
        DeleteQzStateChunk(sub);
        break;
    }
    case kKindBuffer: {
        void* data = nullptr;
        std::int32_t size = chunk->ReadBuffer(&data);
        auto* bytes = static_cast<char*>(data);
        if (stored == QZPARAM_OLDMESSAGE || stored == QZPARAM_OLDATTRIBUTE) {
            // Earlier files stored these types by name.
            std::string name =
                (bytes && size > 0) ? std::string(bytes, strnlen(bytes, static_cast<std::size_t>(size))) : "";
            std::int32_t v = 0;
            // The stored name is turned into the number it has in the running managers, and that
            // number becomes the value.
            if (stored == QZPARAM_OLDMESSAGE)
                v = QzGetMessageManager()->AddMessageType(name.c_str());
            else
                v = QzGetAttributeManager()->GetAttributeTypeByName(name.c_str());
            StoreLoaded(&v, sizeof v);
        } else {
            StoreLoaded(bytes, size);
        }
        // The buffer from ReadBuffer belongs to this method, and StoreLoaded has copied what it
        // needs.
        delete[] bytes;
        break;
    }
    case kKindObject: {
        // The value names an object of the class its type designates.
        QZ_ID id = (t && t->ClassID > QZCID_OBJECT) ? chunk->ReadObjectID(t->ClassID) : chunk->ReadObjectID();
        StoreLoaded(&id, sizeof id);
        break;
    }
    case kMessageManager.d1:
    case kAttributeManager.d1: {
        // The first GUID word was already taken as the kind; this consumes the second, so that the
        // integer follows.
        chunk->ReadDword();
        std::int32_t v = chunk->ReadInt();
        StoreLoaded(&v, sizeof v);
        break;
    }
    default:
        break;
    }
    return QZ_OK;
}

QZERROR QzParameterOut::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    if (chunk->SeekIdentifier(kIdDestinations)) ReadDestinations(chunk, false);
    // Read ahead of the myself section, whose type is found through the owner.
    if (chunk->SeekIdentifier(kIdParameterOwner)) owner_.Set(GetID(), chunk->ReadObjectID());
    if (chunk->SeekIdentifier(kIdMyself))
        SetAsMyselfParameter(1);
    else if (chunk->SeekIdentifier(kIdValue))
        ReadValueBlock(chunk, false);
    return QZ_OK;
}

QZERROR QzParameterOut::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    // The owner comes first because both the myself and the value branch look at it.
    if (chunk->SeekIdentifier(kIdParameterOwner)) owner_.Set(GetID(), chunk->ReadObjectID());
    if (chunk->SeekIdentifier(kIdMyself)) {
        SetAsMyselfParameter(1);
    } else if (chunk->SeekIdentifier(kIdValue)) {
        QZERROR r = ReadValueBlock(chunk, true);
        if (r != QZ_OK) return r;
    }
    // Comes after the value, so links are checked against the loaded type and the loaded value is
    // not pushed through them.
    if (chunk->SeekIdentifier(kIdDestinations)) ReadDestinations(chunk, true);
    return QZ_OK;
}

// Adds the destinations to the file, so their IDs refer to saved objects. For state, critical
// section and synchro types the object named by the value is added too; for other object types
// only its ID is written.
void QzParameterOut::PreSave(QzFile* file, std::uint32_t flags) {
    if (!file) return;
    for (int i = 0; i < destinationCount_; ++i)
        if (QzObject* d = QzGetObject(destinations_[i])) file->SaveObject(d, flags);
    const QZ_PARAMETER_TYPE* t = Descriptor(GetType());
    if (!t || !QzParamIsObjectClass(t->ClassID)) return;
    if (t->Guid == QZPARAM_STATE || t->Guid == QZPARAM_CRITICALSECTION || t->Guid == QZPARAM_SYNCHRO) {
        QZ_ID id = 0;
        GetValue(&id, 1);
        if (QzObject* o = QzGetObject(id)) file->SaveObject(o, flags);
    }
}

// ---------------------------------------------------------------- local parameters

QZ_CLASSID QzParameterLocal::GetClassID() { return QZCID_PARAMETERLOCAL; }

int QzParameterLocal::Notify(int kind, QZ_ID id, int arg) {
    int answer = QzParameterOut::Notify(kind, id, arg);
    // Adds the local part to the size only; other answers pass through unchanged.
    return kind == QZNOTIFY_GETSIZE ? answer + 24 : answer;
}

QZERROR QzParameterLocal::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(
            target, QZCID_PARAMETERLOCAL, [&] { return CreateQzParameterLocal(name, GetType()); },
            QZERR_INVALIDPARAMETER);
        r != QZ_OK)
        return r;
    // The target is ready by now, so the base method treats it as given and does not create a
    // plain output parameter.
    return QzParameterOut::CreateCopy(name, target);
}

QZERROR QzParameterLocal::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzParameterOut::ReadState(chunk);
    return QZ_OK;
}

// The base result is not passed on: QZ_OK is returned for any chunk that is not null.
QZERROR QzParameterLocal::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzParameterOut::Load(chunk);
    return QZ_OK;
}
