// Behavior prototypes: declaration records, their chunk and the copy.
#include "Qz2/QzBehaviorPrototype.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzBehaviorPrivate.h"

namespace {

// Copies a string into a malloc block, the kind FreeRecord releases with std::free. A null text
// stays null, and a failed allocation also gives null, so a record's name can be null and readers
// of it have to test for that.
char* MallocCopy(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Grows a record-pointer list by exactly one entry and appends `record`.
template <typename T>
int Append(T**& list, std::int32_t& count, T* record) {
    // The larger array is allocated before the old one is touched, so when this fails the list and
    // its count stay as they were and the caller gets -1.
    T** grown = static_cast<T**>(std::malloc(sizeof(T*) * static_cast<std::size_t>(count + 1)));
    if (!grown) {
        delete record;
        return -1;
    }
    // An empty list is a null pointer, and memcpy must not be given null even for zero bytes.
    if (count > 0) std::memcpy(grown, list, sizeof(T*) * static_cast<std::size_t>(count));
    std::free(list);
    // The new record takes the old count as its index. With two entries in the list it lands at 2,
    // the count becomes 3 and the answer is 2.
    grown[count] = record;
    list = grown;
    ++count;
    return count - 1;
}

// The overloads let FreeList pick the right release by record type. Strings and buffers come from
// malloc and go through std::free, which accepts null, while the record itself came from new and
// goes through delete.
void FreeRecord(QZBEHAVIORIO_DESC* r) {
    std::free(r->name);
    delete r;
}
// A parameter record owns up to three malloc blocks. A text default and a binary default sit in
// separate fields, and the unused one is null.
void FreeRecord(QZPARAMETER_DESC* r) {
    std::free(r->name);
    std::free(r->defaultText);
    std::free(r->defaultBuffer);
    delete r;
}
void FreeRecord(QZBEHAVIORLINK_DESC* r) {
    std::free(r->name);
    delete r;
}
void FreeRecord(QZOPERATION_DESC* r) {
    std::free(r->name);
    delete r;
}
// A parameter link consists of indices and kinds only, so nothing besides the record needs
// releasing.
void FreeRecord(QZPARAMETERLINK_DESC* r) { delete r; }

// Releases every record and then the pointer array. Resetting the list to null and the count to 0
// lets Append start afresh on it, which ReadState relies on when it refills a list, and makes a
// second call harmless.
template <typename T>
void FreeList(T**& list, std::int32_t& count) {
    for (int i = 0; i < count; ++i) FreeRecord(list[i]);
    std::free(list);
    list = nullptr;
    count = 0;
}

// Linear, case-sensitive search that answers the first match, so of two entries with the same name
// only the earlier can be found this way. A null name matches nothing, and unnamed records are
// skipped before strcmp sees them.
template <typename T>
int FindByName(T** list, int count, const char* name) {
    if (!name) return -1;
    for (int i = 0; i < count; ++i)
        if (list[i]->name && std::strcmp(list[i]->name, name) == 0) return i;
    return -1;
}

// Value-initialised, so pointers start null and sizes 0. The owner index has to be set apart,
// because 0 would name the first sub-prototype or operation; -1 means no owner.
QZPARAMETER_DESC* NewParameterRecord() {
    auto* r = new (std::nothrow) QZPARAMETER_DESC{};
    if (r) r->ownerIndex = -1;
    return r;
}

// Writes one parameter in the field order ReadParameterBlock expects, so the two must change
// together.
void WriteParameterBlock(QzStateChunk* c, const QZPARAMETER_DESC* r) {
    c->WriteString(r->name);
    c->WriteGuid(r->type);
    c->WriteDword(static_cast<std::uint32_t>(r->kind));
    c->WriteDword(static_cast<std::uint32_t>(r->origin));
    c->WriteDword(static_cast<std::uint32_t>(r->ownerIndex));
    c->WriteString(r->defaultText);
    // The word before the buffer tells the reader whether a buffer follows. An 8-byte default is
    // written as 8, the buffer, 8; a parameter without one as 0 and then its defaultSize.
    if (r->defaultBuffer) {
        c->WriteDword(static_cast<std::uint32_t>(r->defaultSize));
        c->WriteBuffer(r->defaultSize, r->defaultBuffer);
    } else {
        c->WriteDword(0);
    }
    // Written even without a buffer, because for an exported parameter this field holds an index
    // and not a byte count. Exporting parameter 2 of a sub-prototype gives 0 followed by 2 here.
    c->WriteDword(static_cast<std::uint32_t>(r->defaultSize));
}

// The chunk hands out new[] copies; records own malloc blocks.
char* ReadText(QzStateChunk* c) {
    char* read = nullptr;
    c->ReadString(&read);
    char* copy = MallocCopy(read);
    delete[] read;
    return copy;
}

// Mirror of WriteParameterBlock. Answers null only when the record itself can't be allocated; the
// caller then stops reading its list.
QZPARAMETER_DESC* ReadParameterBlock(QzStateChunk* c) {
    QZPARAMETER_DESC* r = NewParameterRecord();
    if (!r) return nullptr;
    r->name = ReadText(c);
    r->type = c->ReadGuid();
    r->kind = c->ReadInt();
    r->origin = c->ReadInt();
    r->ownerIndex = c->ReadInt();
    r->defaultText = ReadText(c);
    std::int32_t size = c->ReadInt();
    std::int32_t stored = 0;
    // The size word only decides whether a buffer is read. The length used for the copy is the one
    // ReadBuffer answers, so the two may differ without overrunning the block.
    if (size != 0) {
        void* read = nullptr;
        stored = c->ReadBuffer(&read);
        // The chunk's copy is moved into a malloc block, since FreeRecord uses std::free on it,
        // and the array read is deleted below whether or not the copy was made.
        if (read && stored > 0) {
            r->defaultBuffer = std::malloc(static_cast<std::size_t>(stored));
            if (r->defaultBuffer) std::memcpy(r->defaultBuffer, read, static_cast<std::size_t>(stored));
        }
        delete[] static_cast<char*>(read);
    }
    // This last word settles the field for every origin. With 16 bytes stored, a declared size of
    // 64 or -1 becomes 16 below, while 8 is kept. Exported parameters are left out of that test
    // because their value is an index.
    r->defaultSize = c->ReadInt();
    // A damaged chunk must not claim a default larger than the bytes read.
    if (r->defaultBuffer && r->origin == QZPARAMORIGIN_DECLARED && (r->defaultSize < 0 || r->defaultSize > stored))
        r->defaultSize = stored;
    return r;
}

// A damaged chunk must not make the reader allocate without end: a count
// can never exceed the words left in the chunk.
int SaneCount(QzStateChunk* c, std::int32_t count) {
    // A count outside the bound is answered as 0 and not trimmed to fit, so the whole list is read
    // as empty. A count of 500 against a data size of 40 gives 0.
    if (count < 0) return 0;
    if (static_cast<std::uint32_t>(count) > c->GetDataSize()) return 0;
    return count;
}

}  // namespace

QzBehaviorPrototype::QzBehaviorPrototype(const char* name) : QzObject(name) {}

// Answers null when the allocation fails; the nothrow form keeps std::bad_alloc for the object
// itself from reaching the caller.
QzBehaviorPrototype* CreateQzBehaviorPrototype(const char* name) {
    return new (std::nothrow) QzBehaviorPrototype(name);
}

// A mask with every bit set selects all eight record lists. The sub-prototypes are only
// referenced, so their list is cleared and the prototypes themselves are not deleted here.
QzBehaviorPrototype::~QzBehaviorPrototype() {
    FreeLists(0xFFFFFFFF);
    subProtos_.Clear();
}

// Reuses the section bits of the chunk as selectors, one bit for each record list. Bits that name
// no record list, such as the flags or the GUID, have no effect.
void QzBehaviorPrototype::FreeLists(std::uint32_t s) {
    if (s & QZPROTO_SAVE_INPUTS) FreeList(inputs_, inputCount_);
    if (s & QZPROTO_SAVE_OUTPUTS) FreeList(outputs_, outputCount_);
    if (s & QZPROTO_SAVE_LOCALS) FreeList(locals_, localCount_);
    if (s & QZPROTO_SAVE_OUTPARAMS) FreeList(outParams_, outParamCount_);
    if (s & QZPROTO_SAVE_INPARAMS) FreeList(inParams_, inParamCount_);
    if (s & QZPROTO_SAVE_LINKS) FreeList(links_, linkCount_);
    if (s & QZPROTO_SAVE_OPERATIONS) FreeList(operations_, operationCount_);
    if (s & QZPROTO_SAVE_PARAMLINKS) FreeList(paramLinks_, paramLinkCount_);
}

// ---- declarations ----

int QzBehaviorPrototype::DeclareInput(const char* name) {
    // The name is copied, so the caller's string may go away after the call. The answer of this
    // and the other record declarations is the new entry's index, or -1 when nothing was added.
    auto* r = new (std::nothrow) QZBEHAVIORIO_DESC{MallocCopy(name), QZBEHAVIORIO_IN};
    if (!r) return -1;
    return Append(inputs_, inputCount_, r);
}

int QzBehaviorPrototype::DeclareOutput(const char* name) {
    auto* r = new (std::nothrow) QZBEHAVIORIO_DESC{MallocCopy(name), QZBEHAVIORIO_OUT};
    if (!r) return -1;
    return Append(outputs_, outputCount_, r);
}

// Common path of the parameter and setting declarations. The caller passes the list, which decides
// the index space, and the kind, which is stored in the record. Text and bytes are copied, and the
// callers here give one form of default and null for the other.
int QzBehaviorPrototype::AddParameter(QZPARAMETER_DESC**& list, std::int32_t& count, const char* name, QzGUID type,
                                      int kind, const char* text, const void* buffer, int size) {
    QZPARAMETER_DESC* r = NewParameterRecord();
    if (!r) return -1;
    r->name = MallocCopy(name);
    r->type = type;
    r->kind = kind;
    r->origin = QZPARAMORIGIN_DECLARED;
    r->defaultText = MallocCopy(text);
    // A null buffer or a size of 0 or less declares a parameter without a binary default, and
    // defaultSize keeps its initial 0.
    if (buffer && size > 0) {
        r->defaultBuffer = std::malloc(static_cast<std::size_t>(size));
        if (r->defaultBuffer) {
            std::memcpy(r->defaultBuffer, buffer, static_cast<std::size_t>(size));
            // Set only after the bytes have been copied, so that a declared size never describes a
            // buffer that could not be allocated.
            r->defaultSize = size;
        }
    }
    return Append(list, count, r);
}

int QzBehaviorPrototype::DeclareInParameter(const char* name, QzGUID type, const char* text) {
    return AddParameter(inParams_, inParamCount_, name, type, QZPARAMDESC_IN, text, nullptr, 0);
}
int QzBehaviorPrototype::DeclareInParameter(const char* name, QzGUID type, const void* value, int size) {
    return AddParameter(inParams_, inParamCount_, name, type, QZPARAMDESC_IN, nullptr, value, size);
}
int QzBehaviorPrototype::DeclareOutParameter(const char* name, QzGUID type, const char* text) {
    return AddParameter(outParams_, outParamCount_, name, type, QZPARAMDESC_OUT, text, nullptr, 0);
}
int QzBehaviorPrototype::DeclareOutParameter(const char* name, QzGUID type, const void* value, int size) {
    return AddParameter(outParams_, outParamCount_, name, type, QZPARAMDESC_OUT, nullptr, value, size);
}
int QzBehaviorPrototype::DeclareLocalParameter(const char* name, QzGUID type, const char* text) {
    return AddParameter(locals_, localCount_, name, type, QZPARAMDESC_LOCAL, text, nullptr, 0);
}
int QzBehaviorPrototype::DeclareLocalParameter(const char* name, QzGUID type, const void* value, int size) {
    return AddParameter(locals_, localCount_, name, type, QZPARAMDESC_LOCAL, nullptr, value, size);
}
// Settings go into the list of locals and share its numbering. Declaring a local, a setting and
// another local gives 0, 1 and 2; only the kind tells them apart, and GetLocalParamIndex finds
// settings too.
int QzBehaviorPrototype::DeclareSetting(const char* name, QzGUID type, const char* text) {
    return AddParameter(locals_, localCount_, name, type, QZPARAMDESC_SETTING, text, nullptr, 0);
}
int QzBehaviorPrototype::DeclareSetting(const char* name, QzGUID type, const void* value, int size) {
    return AddParameter(locals_, localCount_, name, type, QZPARAMDESC_SETTING, nullptr, value, size);
}

// The lookup result goes to the overload below, which refuses null, so a GUID for which the lookup
// gives null answers -1.
int QzBehaviorPrototype::DeclareSubPrototype(QzGUID guid) { return DeclareSubPrototype(QzGetPrototypeFromGuid(guid)); }

int QzBehaviorPrototype::DeclareSubPrototype(QzBehaviorPrototype* prototype) {
    // A prototype can't be its own sub-prototype. Links that mean the prototype itself use
    // QZ_PROTOTYPE_SELF in place of an index.
    if (!prototype || prototype == this) return -1;
    subProtos_.InsertRear(prototype);
    return subProtos_.GetCount() - 1;
}

int QzBehaviorPrototype::DeclareBehaviorLink(const char* name, int sourceBehavior, int sourceIO, int targetBehavior,
                                             int targetIO, int delay) {
    // Behaviors are checked against the sub-prototypes declared so far, so those have to be
    // declared before the links that join them. With two declared, 0, 1 and QZ_PROTOTYPE_SELF pass
    // and 2 is refused. The IO indices and the delay are stored as given.
    auto valid = [this](int b) { return b == QZ_PROTOTYPE_SELF || (b >= 0 && b < subProtos_.GetCount()); };
    if (!valid(sourceBehavior) || !valid(targetBehavior)) return -1;
    auto* r = new (std::nothrow) QZBEHAVIORLINK_DESC{};
    if (!r) return -1;
    r->name = MallocCopy(name);
    r->sourceBehavior = sourceBehavior;
    r->targetBehavior = targetBehavior;
    r->sourceIO = sourceIO;
    r->targetIO = targetIO;
    r->delay = delay;
    return Append(links_, linkCount_, r);
}

// Records an operation and the types of its two operands and its result. The export calls read
// these types, so an operation must be declared before its operands or result are exported.
int QzBehaviorPrototype::DeclareOperation(const char* name, QzGUID operation, QzGUID firstType, QzGUID secondType,
                                          QzGUID outputType) {
    auto* r = new (std::nothrow) QZOPERATION_DESC{MallocCopy(name), operation, firstType, secondType, outputType};
    if (!r) return -1;
    return Append(operations_, operationCount_, r);
}

// Exports naming no existing entry declare nothing and answer -1.
int QzBehaviorPrototype::ExportInParameter(int sub, int parameter) {
    QzBehaviorPrototype* p = sub >= 0 ? GetSubPrototype(sub) : nullptr;
    // The entry must already exist in the sub-prototype, so a sub-prototype has to have its own
    // parameters declared before they are exported from here.
    if (!p || parameter < 0 || parameter >= p->inParamCount_) return -1;
    const QZPARAMETER_DESC* from = p->inParams_[parameter];
    QZPARAMETER_DESC* r = NewParameterRecord();
    if (!r) return -1;
    // Name and type are copied at the time of the export; a later change to the sub-prototype's
    // record does not reach this one.
    r->name = MallocCopy(from->name);
    r->type = from->type;
    r->kind = QZPARAMDESC_IN;
    r->origin = QZPARAMORIGIN_SUBPROTO;
    r->ownerIndex = sub;
    // An exported parameter has no default of its own, and defaultSize carries the index inside
    // the owner instead. ExportInParameter(1, 2) leaves ownerIndex 1 and defaultSize 2, so code
    // that reads defaultSize must look at the origin first.
    r->defaultSize = parameter;
    return Append(inParams_, inParamCount_, r);
}

// Same scheme as ExportInParameter, taken from the sub-prototype's output parameters and added to
// this prototype's.
int QzBehaviorPrototype::ExportOutParameter(int sub, int parameter) {
    QzBehaviorPrototype* p = sub >= 0 ? GetSubPrototype(sub) : nullptr;
    if (!p || parameter < 0 || parameter >= p->outParamCount_) return -1;
    const QZPARAMETER_DESC* from = p->outParams_[parameter];
    QZPARAMETER_DESC* r = NewParameterRecord();
    if (!r) return -1;
    r->name = MallocCopy(from->name);
    r->type = from->type;
    r->kind = QZPARAMDESC_OUT;
    r->origin = QZPARAMORIGIN_SUBPROTO;
    r->ownerIndex = sub;
    r->defaultSize = parameter;
    return Append(outParams_, outParamCount_, r);
}

// Makes an operand of a declared operation an input parameter of the prototype. The operation
// index is checked, and the name is the caller's.
int QzBehaviorPrototype::ExportOperationInParameter(const char* name, int operation, int operand) {
    if (operation < 0 || operation >= operationCount_) return -1;
    const QZOPERATION_DESC* op = operations_[operation];
    QZPARAMETER_DESC* r = NewParameterRecord();
    if (!r) return -1;
    r->name = MallocCopy(name);
    // Operand 0 takes the first type and 1 the second. Another number still adds a record, with a
    // zero GUID as its type.
    r->type = operand == 0 ? op->firstType : operand == 1 ? op->secondType : QzGUID{0, 0};
    r->kind = QZPARAMDESC_IN;
    r->origin = QZPARAMORIGIN_OPERATION;
    r->ownerIndex = operation;
    // As with the sub-prototype exports, this is an index: the operand's number.
    r->defaultSize = operand;
    return Append(inParams_, inParamCount_, r);
}

int QzBehaviorPrototype::ExportOperationOutParameter(const char* name, int operation) {
    if (operation < 0 || operation >= operationCount_) return -1;
    QZPARAMETER_DESC* r = NewParameterRecord();
    if (!r) return -1;
    r->name = MallocCopy(name);
    r->type = operations_[operation]->outputType;
    r->kind = QZPARAMDESC_OUT;
    r->origin = QZPARAMORIGIN_OPERATION;
    r->ownerIndex = operation;
    // An operation has a single result, so no index is needed to choose it and 0 is stored.
    r->defaultSize = 0;
    return Append(outParams_, outParamCount_, r);
}

// The fields a form does not name are left at -1 (never read for that pair
// of kinds).
int QzBehaviorPrototype::AddParamLink(int so, int to, int sp, int tp, int sk, int tk) {
    auto* r = new (std::nothrow) QZPARAMETERLINK_DESC{so, to, sp, tp, sk, tk};
    if (!r) return -1;
    return Append(paramLinks_, paramLinkCount_, r);
}

// DeclareParameterLinkInToSubProto(2, 0, 1) stores owners -1 and 0, indices 2 and 1: input
// parameter 2 of this prototype feeds input parameter 1 of sub-prototype 0.
int QzBehaviorPrototype::DeclareParameterLinkInToSubProto(int in, int sub, int subIn) {
    return AddParamLink(-1, sub, in, subIn, QZPLINK_SRC_IN, QZPLINK_DST_SUBIN);
}
int QzBehaviorPrototype::DeclareParameterLinkInToOperation(int in, int operation, int operand) {
    return AddParamLink(-1, operation, in, operand, QZPLINK_SRC_IN, QZPLINK_DST_OPERATION);
}
int QzBehaviorPrototype::DeclareParameterLinkLocalToSubProto(int local, int sub, int subIn) {
    return AddParamLink(-1, sub, local, subIn, QZPLINK_SRC_LOCAL, QZPLINK_DST_SUBIN);
}
int QzBehaviorPrototype::DeclareParameterLinkLocalToOperation(int local, int operation, int operand) {
    return AddParamLink(-1, operation, local, operand, QZPLINK_SRC_LOCAL, QZPLINK_DST_OPERATION);
}
int QzBehaviorPrototype::DeclareParameterLinkLocalToOut(int local, int out) {
    return AddParamLink(-1, -1, local, out, QZPLINK_SRC_LOCAL, QZPLINK_DST_OUT);
}
int QzBehaviorPrototype::DeclareParameterLinkLocalToLocal(int local, int otherLocal) {
    // A local linked to itself adds no record and is not reported as a failure: the answer is 0.
    if (local == otherLocal) return 0;
    return AddParamLink(-1, -1, local, otherLocal, QZPLINK_SRC_LOCAL, QZPLINK_DST_LOCAL);
}
int QzBehaviorPrototype::DeclareParameterLinkSubProtoToSubProto(int sub, int subOut, int otherSub, int otherSubIn) {
    return AddParamLink(sub, otherSub, subOut, otherSubIn, QZPLINK_SRC_SUBOUT, QZPLINK_DST_SUBIN);
}
int QzBehaviorPrototype::DeclareParameterLinkSubProtoToOperation(int sub, int subOut, int operation, int operand) {
    return AddParamLink(sub, operation, subOut, operand, QZPLINK_SRC_SUBOUT, QZPLINK_DST_OPERATION);
}
int QzBehaviorPrototype::DeclareParameterLinkSubProtoToOut(int sub, int subOut, int out) {
    return AddParamLink(sub, -1, subOut, out, QZPLINK_SRC_SUBOUT, QZPLINK_DST_OUT);
}
int QzBehaviorPrototype::DeclareParameterLinkSubProtoToLocal(int sub, int subOut, int local) {
    return AddParamLink(sub, -1, subOut, local, QZPLINK_SRC_SUBOUT, QZPLINK_DST_LOCAL);
}
// When an operation is the source, its index goes in the owner field and the source parameter is
// -1, since an operation has one result.
int QzBehaviorPrototype::DeclareParameterLinkOperationToSubProto(int operation, int sub, int subIn) {
    return AddParamLink(operation, sub, -1, subIn, QZPLINK_SRC_OPERATION, QZPLINK_DST_SUBIN);
}
int QzBehaviorPrototype::DeclareParameterLinkOperationToOperation(int operation, int other, int operand) {
    return AddParamLink(operation, other, -1, operand, QZPLINK_SRC_OPERATION, QZPLINK_DST_OPERATION);
}
int QzBehaviorPrototype::DeclareParameterLinkOperationToOut(int operation, int out) {
    return AddParamLink(operation, -1, -1, out, QZPLINK_SRC_OPERATION, QZPLINK_DST_OUT);
}
int QzBehaviorPrototype::DeclareParameterLinkOperationToLocal(int operation, int local) {
    return AddParamLink(operation, -1, -1, local, QZPLINK_SRC_OPERATION, QZPLINK_DST_LOCAL);
}

// ---- queries ----

int QzBehaviorPrototype::GetInIOIndex(const char* name) const { return FindByName(inputs_, inputCount_, name); }
int QzBehaviorPrototype::GetOutIOIndex(const char* name) const { return FindByName(outputs_, outputCount_, name); }
int QzBehaviorPrototype::GetInParamIndex(const char* name) const { return FindByName(inParams_, inParamCount_, name); }
int QzBehaviorPrototype::GetOutParamIndex(const char* name) const {
    return FindByName(outParams_, outParamCount_, name);
}
int QzBehaviorPrototype::GetLocalParamIndex(const char* name) const { return FindByName(locals_, localCount_, name); }

QzBehaviorPrototype* QzBehaviorPrototype::GetSubPrototype(int index) {
    // Tested before the range check, so that QZ_PROTOTYPE_SELF is answered with this prototype
    // whatever its value is.
    if (index == QZ_PROTOTYPE_SELF) return this;
    if (index < 0 || index >= subProtos_.GetCount()) return nullptr;
    QzObject* o = subProtos_.Seek(index);
    // The list yields plain objects, so the class is verified before the downcast; a null entry or
    // one of another class answers null.
    return o && QzIsChildClassOf(o, QZCID_BEHAVIORPROTOTYPE) ? static_cast<QzBehaviorPrototype*>(o) : nullptr;
}

QZERROR QzBehaviorPrototype::GetSubProtos(QzObjectArray* array) {
    if (!array) return QZERR_INVALIDPARAMETER;
    QzObjectArray alive(&subProtos_);
    array->Append(&alive);
    return QZ_OK;
}

// ---- object interface ----

// Sub-prototypes are checked when a prototype goes (no built-in class
// derives from that class).
static const bool kPrototypeDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzBehaviorPrototype), {QZCID_BEHAVIORPROTOTYPE});

int QzBehaviorPrototype::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED: {
        QzObject* o = QzGetObject(id);
        // Only an object of exactly the prototype class is looked up in the list. Every other case
        // goes on to the base class, which may have its own reason to report a use.
        if (o && o->GetClassID() == QZCID_BEHAVIORPROTOTYPE && subProtos_.IDFind(id)) return 1;
        break;
    }
    case QZNOTIFY_DELETE: {
        QzObject* o = QzGetObject(id);
        // The id may no longer resolve when the notice arrives. The class is then unknown, so the
        // list is checked in that case as well as for prototypes.
        if (!o || QzIsChildClassOf(o, QZCID_BEHAVIORPROTOTYPE)) subProtos_.Check();
        break;
    }
    case QZNOTIFY_GETSIZE:
        // Returns at once, so the base class is asked once and its answer is part of the sum;
        // breaking out would ask it again and lose the addition.
        return QzObject::Notify(kind, id, arg) + 124;
    case QZNOTIFY_CHECK:
        subProtos_.Check();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

QZERROR QzBehaviorPrototype::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_BEHAVIORPROTOTYPE, [&] { return CreateQzBehaviorPrototype(name); });
        r != QZ_OK)
        return r;
    QzObject::CreateCopy(name, target);
    return QZ_OK;
}

// Writes one section for each bit set in `flags`, using the bit itself as the section's
// identifier, so that ReadState can seek each one. `base` is consumed by QzBehaviorBeginChunk and
// must not be used by the caller afterwards.
QzStateChunk* QzBehaviorPrototype::WriteChunk(QzStateChunk* base, std::uint32_t flags) {
    QzStateChunk* c = QzBehaviorBeginChunk(QZCID_BEHAVIORPROTOTYPE, base);
    if (!c) return nullptr;
    if (flags & QZPROTO_SAVE_FLAGS) {
        c->WriteIdentifier(QZPROTO_SAVE_FLAGS);
        c->WriteDword(flags_);
    }
    if (flags & QZPROTO_SAVE_BEHAVIORFLAGS) {
        c->WriteIdentifier(QZPROTO_SAVE_BEHAVIORFLAGS);
        c->WriteDword(behaviorFlags_);
    }
    if (flags & QZPROTO_SAVE_GUID) {
        c->WriteIdentifier(QZPROTO_SAVE_GUID);
        c->WriteGuid(guid_);
    }
    if (flags & QZPROTO_SAVE_APPLYTO) {
        c->WriteIdentifier(QZPROTO_SAVE_APPLYTO);
        c->WriteDword(static_cast<std::uint32_t>(applyTo_));
    }
    if (flags & QZPROTO_SAVE_SUBPROTOS) {
        c->WriteIdentifier(QZPROTO_SAVE_SUBPROTOS);
        c->WriteObjectArray(&subProtos_);
    }
    // An input or output section is the count, then a name and a flags word for each entry;
    // readIOs in ReadState takes them back in this order. An empty list still writes its section
    // with a count of 0, so loading it empties the target's list.
    auto writeIOs = [c](std::uint32_t id, QZBEHAVIORIO_DESC** list, int count) {
        c->WriteIdentifier(id);
        c->WriteDword(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) {
            c->WriteString(list[i]->name);
            c->WriteDword(list[i]->flags);
        }
    };
    auto writeParams = [c](std::uint32_t id, QZPARAMETER_DESC** list, int count) {
        c->WriteIdentifier(id);
        c->WriteDword(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) WriteParameterBlock(c, list[i]);
    };
    if (flags & QZPROTO_SAVE_INPUTS) writeIOs(QZPROTO_SAVE_INPUTS, inputs_, inputCount_);
    if (flags & QZPROTO_SAVE_OUTPUTS) writeIOs(QZPROTO_SAVE_OUTPUTS, outputs_, outputCount_);
    if (flags & QZPROTO_SAVE_LOCALS) writeParams(QZPROTO_SAVE_LOCALS, locals_, localCount_);
    if (flags & QZPROTO_SAVE_OUTPARAMS) writeParams(QZPROTO_SAVE_OUTPARAMS, outParams_, outParamCount_);
    if (flags & QZPROTO_SAVE_INPARAMS) writeParams(QZPROTO_SAVE_INPARAMS, inParams_, inParamCount_);
    if (flags & QZPROTO_SAVE_LINKS) {
        c->WriteIdentifier(QZPROTO_SAVE_LINKS);
        c->WriteDword(static_cast<std::uint32_t>(linkCount_));
        for (int i = 0; i < linkCount_; ++i) {
            const QZBEHAVIORLINK_DESC* l = links_[i];
            c->WriteString(l->name);
            // Both behaviors come before both IO indices, unlike the argument order of
            // DeclareBehaviorLink. ReadState reads the same sequence, and as these are all plain
            // integers a swap would go unnoticed.
            c->WriteInt(l->sourceBehavior);
            c->WriteInt(l->targetBehavior);
            c->WriteInt(l->sourceIO);
            c->WriteInt(l->targetIO);
            c->WriteInt(l->delay);
        }
    }
    if (flags & QZPROTO_SAVE_OPERATIONS) {
        c->WriteIdentifier(QZPROTO_SAVE_OPERATIONS);
        c->WriteDword(static_cast<std::uint32_t>(operationCount_));
        for (int i = 0; i < operationCount_; ++i) {
            const QZOPERATION_DESC* o = operations_[i];
            c->WriteString(o->name);
            c->WriteGuid(o->operation);
            c->WriteGuid(o->firstType);
            c->WriteGuid(o->secondType);
            c->WriteGuid(o->outputType);
        }
    }
    if (flags & QZPROTO_SAVE_PARAMLINKS) {
        c->WriteIdentifier(QZPROTO_SAVE_PARAMLINKS);
        c->WriteDword(static_cast<std::uint32_t>(paramLinkCount_));
        for (int i = 0; i < paramLinkCount_; ++i) {
            const QZPARAMETERLINK_DESC* l = paramLinks_[i];
            // Owners, parameters, then kinds, each as source and target. The reader depends on
            // this order alone, as the values carry no labels.
            c->WriteInt(l->sourceOwner);
            c->WriteInt(l->targetOwner);
            c->WriteInt(l->sourceParameter);
            c->WriteInt(l->targetParameter);
            c->WriteInt(l->sourceKind);
            c->WriteInt(l->targetKind);
        }
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

// The base class writes its chunk first and WriteChunk builds on it. Save differs only in which
// base call supplies that chunk.
QzStateChunk* QzBehaviorPrototype::SaveState(std::uint32_t flags) {
    return WriteChunk(QzObject::SaveState(flags), flags);
}

QzStateChunk* QzBehaviorPrototype::Save(QzFile* file, std::uint32_t flags) {
    return WriteChunk(QzObject::Save(file, flags), flags);
}

QZERROR QzBehaviorPrototype::Load(QzStateChunk* c) { return ReadState(c); }

// Reads whichever sections the chunk holds. A section that isn't found leaves its member or list
// untouched, so loading a partial chunk into a filled prototype replaces only the parts it names.
QZERROR QzBehaviorPrototype::ReadState(QzStateChunk* c) {
    if (!c) return QZERR_INVALIDPARAMETER;
    c->StartRead();
    if (c->SeekIdentifier(QZPROTO_SAVE_FLAGS)) flags_ = c->ReadDword();
    if (c->SeekIdentifier(QZPROTO_SAVE_BEHAVIORFLAGS)) behaviorFlags_ = c->ReadDword();
    if (c->SeekIdentifier(QZPROTO_SAVE_GUID)) guid_ = c->ReadGuid();
    if (c->SeekIdentifier(QZPROTO_SAVE_APPLYTO)) applyTo_ = c->ReadInt();
    if (c->SeekIdentifier(QZPROTO_SAVE_SUBPROTOS)) {
        // Emptied before the read so that the prototype's earlier sub-prototypes don't remain
        // beside those of the chunk.
        subProtos_.Clear();
        c->ReadObjectArray(&subProtos_);
        subProtos_.Check();
    }
    // The old list is freed only once its section has been found, then refilled entry by entry.
    // Append grows the array by one each time, so the count always equals the records actually
    // read, not the number the chunk claims.
    auto readIOs = [c](QZBEHAVIORIO_DESC**& list, std::int32_t& count) {
        FreeList(list, count);
        int n = SaneCount(c, c->ReadInt());
        for (int i = 0; i < n; ++i) {
            auto* r = new (std::nothrow) QZBEHAVIORIO_DESC{};
            if (!r) break;
            r->name = ReadText(c);
            r->flags = c->ReadDword();
            // On failure Append has already disposed of the record, so the loop just stops.
            // Entries read before it stay in the list.
            if (Append(list, count, r) < 0) break;
        }
    };
    auto readParams = [c](QZPARAMETER_DESC**& list, std::int32_t& count) {
        FreeList(list, count);
        int n = SaneCount(c, c->ReadInt());
        for (int i = 0; i < n; ++i) {
            QZPARAMETER_DESC* r = ReadParameterBlock(c);
            // Null means that no record could be allocated; the order of the tests keeps it from
            // being appended.
            if (!r || Append(list, count, r) < 0) break;
        }
    };
    if (c->SeekIdentifier(QZPROTO_SAVE_INPUTS)) readIOs(inputs_, inputCount_);
    if (c->SeekIdentifier(QZPROTO_SAVE_OUTPUTS)) readIOs(outputs_, outputCount_);
    if (c->SeekIdentifier(QZPROTO_SAVE_LOCALS)) readParams(locals_, localCount_);
    if (c->SeekIdentifier(QZPROTO_SAVE_OUTPARAMS)) readParams(outParams_, outParamCount_);
    if (c->SeekIdentifier(QZPROTO_SAVE_INPARAMS)) readParams(inParams_, inParamCount_);
    if (c->SeekIdentifier(QZPROTO_SAVE_LINKS)) {
        // Link indices are taken as stored, without the check against the sub-prototypes that
        // DeclareBehaviorLink makes.
        FreeList(links_, linkCount_);
        int n = SaneCount(c, c->ReadInt());
        for (int i = 0; i < n; ++i) {
            auto* r = new (std::nothrow) QZBEHAVIORLINK_DESC{};
            if (!r) break;
            r->name = ReadText(c);
            r->sourceBehavior = c->ReadInt();
            r->targetBehavior = c->ReadInt();
            r->sourceIO = c->ReadInt();
            r->targetIO = c->ReadInt();
            r->delay = c->ReadInt();
            if (Append(links_, linkCount_, r) < 0) break;
        }
    }
    if (c->SeekIdentifier(QZPROTO_SAVE_OPERATIONS)) {
        FreeList(operations_, operationCount_);
        int n = SaneCount(c, c->ReadInt());
        for (int i = 0; i < n; ++i) {
            auto* r = new (std::nothrow) QZOPERATION_DESC{};
            if (!r) break;
            r->name = ReadText(c);
            r->operation = c->ReadGuid();
            r->firstType = c->ReadGuid();
            r->secondType = c->ReadGuid();
            r->outputType = c->ReadGuid();
            if (Append(operations_, operationCount_, r) < 0) break;
        }
    }
    if (c->SeekIdentifier(QZPROTO_SAVE_PARAMLINKS)) {
        FreeList(paramLinks_, paramLinkCount_);
        int n = SaneCount(c, c->ReadInt());
        for (int i = 0; i < n; ++i) {
            auto* r = new (std::nothrow) QZPARAMETERLINK_DESC{};
            if (!r) break;
            r->sourceOwner = c->ReadInt();
            r->targetOwner = c->ReadInt();
            r->sourceParameter = c->ReadInt();
            r->targetParameter = c->ReadInt();
            r->sourceKind = c->ReadInt();
            r->targetKind = c->ReadInt();
            if (Append(paramLinks_, paramLinkCount_, r) < 0) break;
        }
    }
    return QZ_OK;
}

namespace {
// Fits the creator to the factory's signature, which takes no arguments; the object starts without
// a name.
QzObject* NewPrototypeForFile() { return CreateQzBehaviorPrototype(nullptr); }
struct PrototypeFactory {
    // Runs during static initialisation through gPrototypeFactory, so the class is registered
    // without an explicit call from elsewhere.
    PrototypeFactory() { QzRegisterObjectFactory(QZCID_BEHAVIORPROTOTYPE, &NewPrototypeForFile); }
} gPrototypeFactory;
}  // namespace
