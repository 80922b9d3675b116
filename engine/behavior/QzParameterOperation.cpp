// Parameter operations: two inputs, one output and the function the
// parameter manager holds for their types.
#include "Qz2/QzParameterOperation.h"

#include <initializer_list>
#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzParameterPrivate.h"

namespace {

// Computes an output parameter from two input parameters with a function chosen by their types.
// The operation creates and owns the three parameters but holds them, and its own owner, as object
// IDs that are looked up at each use, so a missing object shows up as null. FindFunction resolves
// the function from the operation GUID and the three type GUIDs; DoOperation calls it and pushes
// the result on, typically because someone refreshes an output parameter owned by the operation.
// Load and ReadState put the IDs back first and resolve the function last, since the search needs
// the parameters' types.
constexpr std::uint32_t kIdFile = 1024;
// The values of these four sections equal the flag bits SaveState tests: 256 is 0x100, 512 is
// 0x200, 64 is 0x40 and 128 is 0x80. Load and ReadState seek sections by them, so changing one
// makes stored chunks unreadable.
constexpr std::uint32_t kIdGuid = 256;
constexpr std::uint32_t kIdOperationOwner = 512;
constexpr std::uint32_t kIdOperationInputs = 64;
constexpr std::uint32_t kIdOutput = 128;

QzObject* NewOperation() { return new (std::nothrow) QzParameterOperation(nullptr); }

struct OperationFactories {
    OperationFactories() { QzRegisterObjectFactory(QZCID_PARAMETEROPERATION, &NewOperation); }
} gOperationFactories;

// Null maps to ID 0, which the fields and Notify treat as "no object".
QZ_ID IdOf(QzObject* o) { return o ? o->GetID() : 0; }

// Writes the ID and then the parameter's own state as a sub chunk. A dead ID still writes both
// parts, the second from a null pointer, so that ReadParameter finds the same sequence.
void WriteParameter(QzStateChunk* c, QZ_ID id) {
    c->WriteObjectID(id);
    QzObject* p = QzGetObject(id);
    QzStateChunk* sub = p ? p->SaveState(0xFFFF) : nullptr;
    c->WriteSubChunk(sub);
    DeleteQzStateChunk(sub);
}

QZ_ID ReadParameter(QzStateChunk* c) {
    QZ_ID id = c->ReadObjectID();
    // Read before the object is looked at: the sub chunk must be consumed even when the object is
    // gone, or the next parameter would be read from the wrong place.
    QzStateChunk* sub = c->ReadSubChunk();
    QzObject* p = QzGetObject(id);
    if (p && sub) p->ReadState(sub);
    DeleteQzStateChunk(sub);
    return id;
}

}  // namespace

QzParameterOperation* CreateQzParameterOperation(const char* name, QzGUID operation, QzGUID outputType,
                                                 QzGUID firstType, QzGUID secondType) {
    auto* op = new (std::nothrow) QzParameterOperation(name);
    if (!op) return nullptr;
    op->operation_ = operation;
    // A parameter that could not be created leaves ID 0 in its field; the operation is still
    // returned, and DoOperation then refuses to run.
    op->CreateParameters(outputType, firstType, secondType);
    return op;
}

QzParameterOperation::QzParameterOperation(const char* name) : QzObject(name) {}

QzParameterOperation::~QzParameterOperation() {
    // The list holds copies of the IDs, so clearing a field during the destruction does not
    // disturb the loop. The owner is not in the list: the operation does not own it.
    for (QZ_ID id : {QZ_ID{in1_}, QZ_ID{in2_}, QZ_ID{out_}})
        if (id) QzDestroyObjectByOwner(id, this);
    in1_.Clear();
    in2_.Clear();
    out_.Clear();
}

QZ_CLASSID QzParameterOperation::GetClassID() { return QZCID_PARAMETEROPERATION; }

void QzParameterOperation::CreateParameters(QzGUID outputType, QzGUID firstType, QzGUID secondType) {
    QzParameterIn* a = CreateQzParameterIn(nullptr, firstType);
    QzParameterIn* b = CreateQzParameterIn(nullptr, secondType);
    QzParameterOut* o = CreateQzParameterOut(nullptr, outputType);
    if (a) a->SetOwner(this);
    if (b) b->SetOwner(this);
    if (o) o->SetOwner(this);
    in1_.Set(GetID(), IdOf(a));
    in2_.Set(GetID(), IdOf(b));
    out_.Set(GetID(), IdOf(o));
}

// The class is checked after the lookup, so an ID that now belongs to an object of another class
// gives null instead of a bad cast.
QzParameterIn* QzParameterOperation::GetInParameter1() const { return QzParamAsIn(QzGetObject(in1_)); }
QzParameterIn* QzParameterOperation::GetInParameter2() const { return QzParamAsIn(QzGetObject(in2_)); }
QzParameterOut* QzParameterOperation::GetOutParameter() const { return QzParamAsOut(QzGetObject(out_)); }
QzObject* QzParameterOperation::GetOwner() const { return QzGetObject(owner_); }
void QzParameterOperation::SetOwner(QzObject* owner) { owner_.Set(GetID(), IdOf(owner)); }

// Gives an existing operation new types. Parameters that still exist are retyped in place and keep
// their IDs; missing ones are created. Clearing function_ makes the next DoOperation search again
// with the new types.
void QzParameterOperation::Reconstruct(const char* name, QzGUID operation, QzGUID outputType, QzGUID firstType,
                                       QzGUID secondType) {
    SetName(name);
    operation_ = operation;
    function_ = nullptr;
    swapped_ = 0;
    auto input = [this](QzHeldId& id, QzGUID type) {
        if (QzParameterIn* p = QzParamAsIn(QzGetObject(id))) {
            p->SetGUID(type);
            return;
        }
        QzParameterIn* p = CreateQzParameterIn(nullptr, type);
        if (p) p->SetOwner(this);
        id.Set(GetID(), IdOf(p));
    };
    input(in1_, firstType);
    input(in2_, secondType);
    if (QzParameterOut* o = GetOutParameter()) {
        o->SetGUID(outputType);
    } else {
        o = CreateQzParameterOut(nullptr, outputType);
        if (o) o->SetOwner(this);
        out_.Set(GetID(), IdOf(o));
    }
}

// Tries the inputs in their order, then exchanged. With inputs (float, vector) and a function
// registered only for (vector, float), the first search fails, the second succeeds and swapped_
// becomes 1, which tells DoOperation to pass the inputs in reverse. A missing parameter takes part
// as QZPARAM_NULL.
void QzParameterOperation::FindFunction() {
    QzParameterIn* a = GetInParameter1();
    QzParameterIn* b = GetInParameter2();
    QzParameterOut* o = GetOutParameter();
    swapped_ = 0;
    QzGUID res = o ? o->GetGUID() : QZPARAM_NULL;
    QzGUID p1 = a ? a->GetGUID() : QZPARAM_NULL;
    QzGUID p2 = b ? b->GetGUID() : QZPARAM_NULL;
    QzParameterManager* pm = QzGetParameterManager();
    function_ = pm->GetOperationFunction(operation_, res, p1, p2);
    if (!function_) {
        function_ = pm->GetOperationFunction(operation_, res, p2, p1);
        if (function_) swapped_ = 1;
    }
}

QZERROR QzParameterOperation::DoOperation() {
    // An operation reached again while it runs reads its own result: the
    // value it holds is the answer, the loop ends here.
    if (running_) return QZERR_NOTINITIALIZED;
    int profiling = QzIsProfilingEnable();
    std::int64_t start = profiling ? QzReadCounter() : 0;
    // The search runs only while function_ is null, so a found function is reused by later runs.
    if (!function_) FindFunction();
    if (!function_) return QZERR_NOTINITIALIZED;
    QzParameterOut* o = GetOutParameter();
    QzParameterIn* a = GetInParameter1();
    QzParameterIn* b = GetInParameter2();
    if (!o || !a || !b) return QZERR_NOTINITIALIZED;
    running_ = true;
    if (swapped_)
        function_(o, b, a);
    else
        function_(o, a, b);
    // Pushes the result while running_ is still set, so a refresh that leads back here during the
    // push returns at once.
    o->DataChanged();
    running_ = false;
    if (profiling) {
        // Only the low 32 bits are subtracted, which stays right when they wrap: from 0xFFFFFFF0
        // to 0x00000010 gives 32 ticks.
        std::uint32_t ticks = static_cast<std::uint32_t>(QzReadCounter()) - static_cast<std::uint32_t>(start);
        QzGetCurrentStats()->ParameterOperationsTime += static_cast<float>(ticks) * QzGetCounterFactor();
    }
    return QZ_OK;
}

QZERROR QzParameterOperation::CreateCopy(char* name, QzObject** target) {
    const bool given = target && *target;
    QzParameterOperation* copy = nullptr;
    if (QZERROR r = PrepareCopyTarget(target, QZCID_PARAMETEROPERATION,
                                      [&] { return copy = new (std::nothrow) QzParameterOperation(name); });
        r != QZ_OK)
        return r;
    QzObject::CreateCopy(name, target);
    // A given target takes the object part only.
    if (given) return QZ_OK;
    // Copies one parameter and makes the new operation its owner. Without SetOwner the copied
    // output would keep the owner of its source, because QzParameterOut::CopyInto copies that
    // field too.
    auto copyParameter = [copy](QzObject* p) -> QZ_ID {
        if (!p) return 0;
        QzObject* made = nullptr;
        p->CreateCopy(p->GetName(), &made);
        if (QzParameterIn* in = QzParamAsIn(made)) in->SetOwner(copy);
        if (QzParameterOut* out = QzParamAsOut(made)) out->SetOwner(copy);
        return IdOf(made);
    };
    copy->in1_.Set(copy->GetID(), copyParameter(GetInParameter1()));
    copy->in2_.Set(copy->GetID(), copyParameter(GetInParameter2()));
    copy->out_.Set(copy->GetID(), copyParameter(GetOutParameter()));
    copy->owner_.Set(copy->GetID(), owner_);
    copy->swapped_ = swapped_;
    copy->operation_ = operation_;
    return QZ_OK;
}

// An operation acts on the deletions of its owner and its parameters.
static const bool kOperationDeleteReactions = QzDeclareDeleteReactionsByHolding(typeid(QzParameterOperation));

int QzParameterOperation::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        // The test for zero keeps an empty field from answering for ID 0.
        if (id && (id == in1_ || id == in2_ || id == out_)) return 1;
        break;
    case QZNOTIFY_DELETE:
        // Pointers to the fields are used here, since the fields themselves must change. The loop
        // goes on after a match, so an ID held twice is cleared twice.
        for (QzHeldId* field : {&in1_, &in2_, &out_, &owner_})
            if (*field == id) field->Clear();
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 32;
    case QZNOTIFY_CHECK:
        for (QzHeldId* field : {&in1_, &in2_, &out_, &owner_})
            if (*field && !QzGetObject(*field)) field->Clear();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

void QzParameterOperation::PreSave(QzFile* file, std::uint32_t flags) {
    QzObject::PreSave(file, flags);
    if (!file) return;
    // Hands the parameters to the file as well, so the IDs that Save writes refer to objects saved
    // with them. The owner is not added.
    for (QZ_ID id : {QZ_ID{out_}, QZ_ID{in1_}, QZ_ID{in2_}})
        if (QzObject* p = QzGetObject(id)) file->SaveObject(p, flags);
}

QzStateChunk* QzParameterOperation::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzParamBeginChunk(QZCID_PARAMETEROPERATION, QzObject::Save(file, flags));
    if (!c) return nullptr;
    c->WriteIdentifier(kIdFile);
    c->WriteGuid(operation_);
    // The count must match the four IDs below, and their order (owner, first input, second input,
    // output) is the order Load reads.
    c->StartObjectIDSequence(4);
    for (QZ_ID id : {QZ_ID{owner_}, QZ_ID{in1_}, QZ_ID{in2_}, QZ_ID{out_}}) c->WriteObjectIDSequence(id);
    c->CloseChunk();
    return c;
}

// Writes just the sections the flags ask for: 0xC0 gives inputs and output, without GUID or owner.
// Unlike Save, it nests each parameter's own state.
QzStateChunk* QzParameterOperation::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzParamBeginChunk(QZCID_PARAMETEROPERATION, QzObject::SaveState(flags));
    if (!c) return nullptr;
    if (flags & 0x100) {
        c->WriteIdentifier(kIdGuid);
        c->WriteGuid(operation_);
    }
    if (flags & 0x200) {
        c->WriteIdentifier(kIdOperationOwner);
        c->WriteObjectID(owner_);
    }
    if (flags & 0x40) {
        c->WriteIdentifier(kIdOperationInputs);
        WriteParameter(c, in1_);
        WriteParameter(c, in2_);
    }
    if (flags & 0x80) {
        c->WriteIdentifier(kIdOutput);
        WriteParameter(c, out_);
    }
    c->CloseChunk();
    return c;
}

QZERROR QzParameterOperation::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    if (chunk->SeekIdentifier(kIdFile)) {
        operation_ = chunk->ReadGuid();
        chunk->StartReadSequence();
        owner_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIOR));
        in1_.Set(GetID(), chunk->ReadObjectID(QZCID_PARAMETERIN));
        in2_.Set(GetID(), chunk->ReadObjectID(QZCID_PARAMETERIN));
        out_.Set(GetID(), chunk->ReadObjectID(QZCID_PARAMETEROUT));
    } else {
        // Without the single file section, separate sections are tried; an absent one leaves its
        // field as it was.
        if (chunk->SeekIdentifier(kIdGuid)) operation_ = chunk->ReadGuid();
        if (chunk->SeekIdentifier(kIdOperationOwner)) owner_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIOR));
        if (chunk->SeekIdentifier(kIdOutput)) out_.Set(GetID(), chunk->ReadObjectID(QZCID_PARAMETEROUT));
        if (chunk->SeekIdentifier(kIdOperationInputs)) {
            in1_.Set(GetID(), chunk->ReadObjectID(QZCID_PARAMETERIN));
            in2_.Set(GetID(), chunk->ReadObjectID(QZCID_PARAMETERIN));
        }
    }
    // If nothing matches yet, function_ stays null and DoOperation searches again when it first
    // runs.
    FindFunction();
    return QZ_OK;
}

QZERROR QzParameterOperation::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    if (chunk->SeekIdentifier(kIdGuid)) operation_ = chunk->ReadGuid();
    if (chunk->SeekIdentifier(kIdOperationOwner)) owner_.Set(GetID(), chunk->ReadObjectID(QZCID_BEHAVIOR));
    if (chunk->SeekIdentifier(kIdOutput)) out_.Set(GetID(), ReadParameter(chunk));
    if (chunk->SeekIdentifier(kIdOperationInputs)) {
        in1_.Set(GetID(), ReadParameter(chunk));
        in2_.Set(GetID(), ReadParameter(chunk));
    }
    // Must come last: the nested states read above can change the types the search depends on.
    FindFunction();
    return QZ_OK;
}
