// The behavior object: structure, owner, target, priority and activation.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <algorithm>
#include <new>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzBehaviorPrivate.h"

namespace {
// Valid indices run from 0 to count - 1, so an empty list accepts none and -1 can stand for "no
// index".
bool InRange(int i, int count) { return i >= 0 && i < count; }

// Most lists of a behavior are made when first needed, so a null list is an ordinary state and
// counts as empty.
int CountOf(const QzObjectArray* a) { return a ? a->GetCount() : 0; }

// A null list and an index out of range both answer null, which lets the getters below pass their
// members on without a test of their own.
QzObject* At(QzObjectArray* a, int i) {
    if (!a || !InRange(i, a->GetCount())) return nullptr;
    return a->Seek(i);
}

// Takes the element at `i` out of `a`; null when out of range.
QzObject* TakeAt(QzObjectArray* a, int i) {
    // PositionSeek moves the list's own cursor, and GetData and RemoveAt then act on that cursor,
    // so the three calls belong together. The object is not deleted: it passes to the caller.
    if (!a || !a->PositionSeek(i)) return nullptr;
    QzObject* o = a->GetData();
    a->RemoveAt();
    return o;
}

// Deletes the elements by id, then the list. The caller's pointer stays set while the elements go
// and is cleared after the list is freed, so a second call does nothing.
void DeleteAll(QzObjectArray*& a) {
    if (!a) return;
    for (a->Reset(); !a->EndOfList(); a->Next()) QzDeleteObject(a->GetDataId());
    DeleteQzObjectArray(a);
    a = nullptr;
}

bool IsParamIn(QzObject* o) { return o && QzIsChildClassOf(o->GetClassID(), QZCID_PARAMETERIN); }

// Sub-behaviors waiting to be destroyed, each with the behavior that held
// it. A behavior destroyed while another's sub-behaviors are being destroyed
// leaves its own here for that destruction to take in turn, so that
// destroying a script does not grow the stack with its depth; each still
// goes before the sub-behaviors listed after the one that held it.
struct Doomed {
    // Held by id, not by pointer, since the entry may wait while other objects are destroyed.
    QZ_ID id;
    QzBehavior* owner;
};
// Used as a stack: the entry at the back is destroyed next.
std::vector<Doomed> gDoomed;
bool gDestroyingSubs = false;

// Queues the list's elements and, in the outermost call, destroys until the queue is empty. With a
// script holding A and B, and A holding A1 and A2, the stack goes from B, A to B, A2, A1 once A is
// destroyed, so the order is A, A1, A2, B.
void DestroySubBehaviors(QzObjectArray* subs, QzBehavior* owner) {
    // Marks where this call's entries begin. Those below it wait for an earlier call and must keep
    // their order, so the reversal covers the new ones alone.
    const std::size_t first = gDoomed.size();
    for (subs->Reset(); !subs->EndOfList(); subs->Next()) gDoomed.push_back({subs->GetDataId(), owner});
    std::reverse(gDoomed.begin() + static_cast<std::ptrdiff_t>(first), gDoomed.end());
    // A call made from a destructor inside the loop below stops after queueing; the loop already
    // running takes the new entries next.
    if (gDestroyingSubs) return;
    gDestroyingSubs = true;
    while (!gDoomed.empty()) {
        // Copied out and popped before the destruction, which may push more entries and move the
        // vector's storage.
        const Doomed next = gDoomed.back();
        gDoomed.pop_back();
        QzDestroyObjectByOwner(next.id, next.owner);
    }
    gDestroyingSubs = false;
}
}  // namespace

// The live-behavior count sits in the frame statistics.
QzBehavior::QzBehavior(const char* name) : QzObject(name) {
    // These two lists are part of the object from the start, so they learn their holder here. The
    // lists made on demand get theirs through QzHeldList.
    inputs_.HeldBy(GetID());
    outputs_.HeldBy(GetID());
    QzGetCurrentStats()->BehaviorCount++;
}

// The nothrow form answers null when there is no memory, so callers have to test the result.
QzBehavior* CreateQzBehavior(const char* name) { return new (std::nothrow) QzBehavior(name); }

// Orders higher priorities first: for a with 10 and b with 3 the result is 3 - 10 = -7, which puts
// a before b. A null on either side compares as equal.
int CompareBehaviorPriority(QzObject* a, QzObject* b) {
    if (!a || !b) return 0;
    return static_cast<QzBehavior*>(b)->GetPriority() - static_cast<QzBehavior*>(a)->GetPriority();
}

// Tears the graph down in a fixed order: owner first, then sub-behaviors, links, inputs and
// outputs, parameters and operations, and last the target and the count in the statistics.
QzBehavior::~QzBehavior() {
    scenes_.Clear();
    // Every member hears its detach while the whole graph still stands; the
    // members' own destructors then find their owner already gone and walk
    // nothing.
    SetOwner(nullptr);
    // The member is cleared before the sub-behaviors go, so a deletion notice that reaches
    // RemoveSubBehavior meanwhile finds no list and returns at once, instead of changing the list
    // being walked or recomputing the compatible class.
    if (subBehaviors_) {
        QzObjectArray* subs = subBehaviors_;
        subBehaviors_ = nullptr;
        DestroySubBehaviors(subs, this);
        DeleteQzObjectArray(subs);
    }
    DeleteAll(links_);
    // The input and output lists are members, not allocations: their elements are deleted and the
    // lists just emptied.
    for (outputs_.Reset(); !outputs_.EndOfList(); outputs_.Next()) QzDeleteObject(outputs_.GetDataId());
    outputs_.Clear();
    for (inputs_.Reset(); !inputs_.EndOfList(); inputs_.Next()) QzDeleteObject(inputs_.GetDataId());
    inputs_.Clear();
    DeleteAll(locals_);
    // The input parameters sit in a QzVirtualArray, read by id and freed with plain delete, unlike
    // the QzObjectArray lists that DeleteAll handles.
    if (inParams_) {
        for (int i = 0; i < inParams_->GetCount(); ++i) QzDeleteObject(inParams_->GetId(i));
        delete inParams_;
        inParams_ = nullptr;
    }
    DeleteAll(outParams_);
    DeleteAll(operations_);
    // Only the list is freed here, not the links in it; links are deleted through links_ above.
    if (nframeLinks_) DeleteQzObjectArray(nframeLinks_);
    nframeLinks_ = nullptr;
    DeleteQzStateChunk(interfaceChunk_);
    interfaceChunk_ = nullptr;
    callback_ = nullptr;
    callbackArgument_ = nullptr;
    if (target_) QzDeleteObject(target_);
    target_.Clear();
    InvalidateGraphCache();
    QzGetCurrentStats()->BehaviorCount--;
}

// ---- inputs and outputs ----

namespace {
// Makes an input or output and puts it at the end of the list, owned by the behavior. A null name
// is refused before anything is created. The graph cache is dropped because the set of inputs and
// outputs has changed.
QzBehaviorIO* NewIO(QzBehavior* b, QzObjectArray& list, const char* name, int type) {
    if (!name) return nullptr;
    QzBehaviorIO* io = CreateQzBehaviorIO(name);
    if (!io) return nullptr;
    io->SetOwner(b);
    io->SetType(type);
    list.InsertRear(io);
    b->InvalidateGraphCache();
    return io;
}
}  // namespace

QzBehaviorIO* QzBehavior::CreateInput(const char* name) { return NewIO(this, inputs_, name, QZBEHAVIORIO_IN); }
QzBehaviorIO* QzBehavior::CreateOutput(const char* name) { return NewIO(this, outputs_, name, QZBEHAVIORIO_OUT); }
// NewIO inserts at the rear, so the new element's index is the count less one: the third input
// answers 2. A failed creation answers -1.
int QzBehavior::AddInput(const char* name) { return CreateInput(name) ? inputs_.GetCount() - 1 : -1; }
int QzBehavior::AddOutput(const char* name) { return CreateOutput(name) ? outputs_.GetCount() - 1 : -1; }
QzBehaviorIO* QzBehavior::GetInput(int i) { return static_cast<QzBehaviorIO*>(At(&inputs_, i)); }
QzBehaviorIO* QzBehavior::GetOutput(int i) { return static_cast<QzBehaviorIO*>(At(&outputs_, i)); }
int QzBehavior::GetInputPosition(QzBehaviorIO* io) { return io ? inputs_.GetPosition(io) : -1; }
int QzBehavior::GetOutputPosition(QzBehaviorIO* io) { return io ? outputs_.GetPosition(io) : -1; }

// Hands the input to the caller without destroying it or changing its owner; DeleteInput is the
// call that destroys. The cache is dropped even when the index was out of range and null comes
// back.
QzBehaviorIO* QzBehavior::RemoveInput(int i) {
    auto* io = static_cast<QzBehaviorIO*>(TakeAt(&inputs_, i));
    InvalidateGraphCache();
    return io;
}
QzBehaviorIO* QzBehavior::RemoveOutput(int i) {
    auto* io = static_cast<QzBehaviorIO*>(TakeAt(&outputs_, i));
    InvalidateGraphCache();
    return io;
}
// Takes the input out of the list first and destroys it afterwards, so that the list no longer
// names it while it is being destroyed. The id has to be read before RemoveAt, while the cursor
// still stands on the element.
QZERROR QzBehavior::DeleteInput(int i) {
    if (!inputs_.PositionSeek(i)) return QZERR_INVALIDPARAMETER;
    QZ_ID id = inputs_.GetDataId();
    inputs_.RemoveAt();
    InvalidateGraphCache();
    QzDestroyObjectByOwner(id, this);
    return QZ_OK;
}
// Works as DeleteInput does, on the outputs.
QZERROR QzBehavior::DeleteOutput(int i) {
    if (!outputs_.PositionSeek(i)) return QZERR_INVALIDPARAMETER;
    QZ_ID id = outputs_.GetDataId();
    outputs_.RemoveAt();
    InvalidateGraphCache();
    QzDestroyObjectByOwner(id, this);
    return QZ_OK;
}
namespace {
// Swaps the element in place, so the indices of the others do not move. The old one goes back to
// the caller undeleted, and the owner and type of both stay as they were.
QzBehaviorIO* ReplaceIn(QzObjectArray& list, int i, QzBehaviorIO* io) {
    if (!list.PositionSeek(i)) return nullptr;
    auto* old = static_cast<QzBehaviorIO*>(list.GetData());
    list.SetData(io);
    return old;
}
}  // namespace
QzBehaviorIO* QzBehavior::ReplaceInput(int i, QzBehaviorIO* io) {
    QzBehaviorIO* old = ReplaceIn(inputs_, i, io);
    InvalidateGraphCache();
    return old;
}
QzBehaviorIO* QzBehavior::ReplaceOutput(int i, QzBehaviorIO* io) {
    QzBehaviorIO* old = ReplaceIn(outputs_, i, io);
    InvalidateGraphCache();
    return old;
}
// An index out of range is ignored without an error.
void QzBehavior::ActivateInput(int i, int active) {
    if (QzBehaviorIO* io = GetInput(i)) io->Activate(active);
}
void QzBehavior::ActivateOutput(int i, int active) {
    if (QzBehaviorIO* io = GetOutput(i)) io->Activate(active);
}
int QzBehavior::IsInputActive(int i) {
    QzBehaviorIO* io = GetInput(i);
    return io ? static_cast<int>(io->IsActive()) : 0;
}
int QzBehavior::IsOutputActive(int i) {
    QzBehaviorIO* io = GetOutput(i);
    return io ? static_cast<int>(io->IsActive()) : 0;
}

// ---- input parameters ----

namespace {
// Answers -1 for a GUID whose type the parameter manager does not know as valid. The creators that
// take a GUID test for a negative type and then answer null.
int ValidGuidType(QzGUID guid) {
    QzParameterManager* pm = QzGetParameterManager();
    int type = pm->ParameterGuidToType(guid);
    return pm->IsValidType(type) ? type : -1;
}
}  // namespace

// Inserts before index i when i names an existing parameter, else appends. With three parameters,
// 1 inserts before the second, while 3 and -1 both append.
QzParameterIn* QzBehavior::InsertInputParameter(int i, const char* name, int type) {
    QzParameterIn* p = CreateQzParameterIn(name, type);
    if (!p) return nullptr;
    if (!inParams_) inParams_ = QzHeldList(new (std::nothrow) QzVirtualArray(0), GetID());
    // The parameter was created before the list, so it must be deleted here or nobody would hold
    // it.
    if (!inParams_) {
        QzDeleteObject(p);
        return nullptr;
    }
    if (i >= 0 && i < inParams_->GetCount())
        inParams_->Insert(i, p);
    else
        inParams_->Append(p);
    p->SetOwner(this);
    return p;
}
QzParameterIn* QzBehavior::CreateInputParameter(const char* name, int type) {
    return InsertInputParameter(-1, name, type);
}
QzParameterIn* QzBehavior::CreateInputParameter(const char* name, QzGUID guid) {
    int type = ValidGuidType(guid);
    return type < 0 ? nullptr : CreateInputParameter(name, type);
}
// Lists the parameter and takes ownership of it. When the list cannot be made, the owner stays
// unchanged, so the parameter never names an owner that does not list it.
void QzBehavior::AddInputParameter(QzParameterIn* p) {
    if (!p) return;
    if (ExportInputParameter(p) == QZ_OK) p->SetOwner(this);
}
// Lists a parameter without becoming its owner; AddInputParameter is the variant that does. The
// list may thus name parameters that belong to another object.
QZERROR QzBehavior::ExportInputParameter(QzParameterIn* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    if (!inParams_) inParams_ = QzHeldList(new (std::nothrow) QzVirtualArray(0), GetID());
    if (!inParams_) return QZERR_OUTOFMEMORY;
    inParams_->Append(p);
    return QZ_OK;
}
// The old parameter is found from its id and returned undeleted. Null can also come back after a
// successful replacement, when the old id no longer names an object. The new parameter's owner is
// not set here.
QzParameterIn* QzBehavior::ReplaceInputParameter(int i, QzParameterIn* p) {
    if (!inParams_ || !p || !InRange(i, inParams_->GetCount())) return nullptr;
    auto* old = static_cast<QzParameterIn*>(QzGetObject(inParams_->GetId(i)));
    inParams_->SetAt(i, p);
    return old;
}
// The parameter goes to the caller, still with its owner. An entry whose object no longer exists
// answers null and stays in the list; the sweep under QZNOTIFY_CHECK is what deals with such
// entries.
QzParameterIn* QzBehavior::RemoveInputParameter(int i) {
    if (!inParams_ || !InRange(i, inParams_->GetCount())) return nullptr;
    QzObject* o = QzGetObject(inParams_->GetId(i));
    if (!o) return nullptr;
    inParams_->RemoveAt(i);
    // An emptied list is freed, and the next insertion makes a new one.
    if (inParams_->GetCount() == 0) {
        delete inParams_;
        inParams_ = nullptr;
    }
    return static_cast<QzParameterIn*>(o);
}
// The array keeps ids, so the object is looked up at each call, and null also comes back for one
// that has since been destroyed.
QzParameterIn* QzBehavior::GetInputParameter(int i) {
    if (!inParams_ || !InRange(i, inParams_->GetCount())) return nullptr;
    return static_cast<QzParameterIn*>(QzGetObject(inParams_->GetId(i)));
}
int QzBehavior::GetInputParameterCount() const { return inParams_ ? inParams_->GetCount() : 0; }
int QzBehavior::GetInputParameterPosition(QzParameterIn* p) {
    if (!inParams_ || !p) return -1;
    return inParams_->Find(p->GetID());
}
QZERROR QzBehavior::GetInputParameterValue(int i, void* buffer) {
    QzParameterIn* p = GetInputParameter(i);
    return p ? p->GetValue(buffer) : QZERR_INVALIDPARAMETER;
}
void* QzBehavior::GetInputParameterReadDataPtr(int i) {
    QzParameterIn* p = GetInputParameter(i);
    return p ? p->GetReadDataPtr() : nullptr;
}
namespace {
// The object a parameter's value names, when its class fits the type's.
QzObject* ObjectOfType(QZ_ID id, int type) {
    QzObject* o = QzGetObject(id);
    if (!o) return nullptr;
    QZ_CLASSID cid = QzGetParameterManager()->TypeToClassID(type);
    return QzIsChildClassOf(o->GetClassID(), cid) ? o : nullptr;
}
}  // namespace
// Reads the value as an object id and checks the object against the class that belongs to the
// parameter's type; a mismatch answers null. The output and local counterparts below make no such
// check.
QzObject* QzBehavior::GetInputParameterObject(int i) {
    QzParameterIn* p = GetInputParameter(i);
    if (!p) return nullptr;
    QZ_ID id = 0;
    if (p->GetValue(&id) != QZ_OK) return nullptr;
    return ObjectOfType(id, p->GetType());
}
void QzBehavior::EnableInputParameter(int i, int enable) {
    if (QzParameterIn* p = GetInputParameter(i)) p->Enable(enable);
}
int QzBehavior::IsInputParameterEnabled(int i) {
    QzParameterIn* p = GetInputParameter(i);
    return p ? p->IsEnabled() : 0;
}

// ---- output parameters ----

QzParameterOut* QzBehavior::InsertOutputParameter(int i, const char* name, int type) {
    QzParameterOut* p = CreateQzParameterOut(name, type);
    if (!p) return nullptr;
    if (!outParams_) outParams_ = QzHeldList(CreateQzObjectArray(), GetID());
    if (!outParams_) {
        QzDeleteObject(p);
        return nullptr;
    }
    // PositionSeek sets the cursor at which InsertAt works. An index it rejects appends instead,
    // which is what CreateOutputParameter relies on when it passes -1.
    if (outParams_->PositionSeek(i))
        outParams_->InsertAt(p);
    else
        outParams_->InsertRear(p);
    p->SetOwner(this);
    return p;
}
QzParameterOut* QzBehavior::CreateOutputParameter(const char* name, int type) {
    return InsertOutputParameter(-1, name, type);
}
QzParameterOut* QzBehavior::CreateOutputParameter(const char* name, QzGUID guid) {
    int type = ValidGuidType(guid);
    return type < 0 ? nullptr : CreateOutputParameter(name, type);
}
void QzBehavior::AddOutputParameter(QzParameterOut* p) {
    if (!p) return;
    if (ExportOutputParameter(p) == QZ_OK) p->SetOwner(this);
}
// As with inputs, exporting lists the parameter but leaves its owner alone; AddOutputParameter
// sets the owner as well.
QZERROR QzBehavior::ExportOutputParameter(QzParameterOut* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    if (!outParams_) outParams_ = QzHeldList(CreateQzObjectArray(), GetID());
    if (!outParams_) return QZERR_OUTOFMEMORY;
    outParams_->InsertRear(p);
    return QZ_OK;
}
QzParameterOut* QzBehavior::ReplaceOutputParameter(int i, QzParameterOut* p) {
    if (!outParams_ || !outParams_->PositionSeek(i)) return nullptr;
    auto* old = static_cast<QzParameterOut*>(outParams_->GetData());
    outParams_->SetData(p);
    return old;
}
// Returns the parameter undeleted and frees the list once it is empty. TakeAt accepts a null list,
// so the list is tested only afterwards.
QzParameterOut* QzBehavior::RemoveOutputParameter(int i) {
    auto* p = static_cast<QzParameterOut*>(TakeAt(outParams_, i));
    if (outParams_ && outParams_->GetCount() == 0) {
        DeleteQzObjectArray(outParams_);
        outParams_ = nullptr;
    }
    return p;
}
QzParameterOut* QzBehavior::GetOutputParameter(int i) { return static_cast<QzParameterOut*>(At(outParams_, i)); }
int QzBehavior::GetOutputParameterCount() const { return CountOf(outParams_); }
int QzBehavior::GetOutputParameterPosition(QzParameterOut* p) {
    return (outParams_ && p) ? outParams_->GetPosition(p) : -1;
}
QZERROR QzBehavior::SetOutputParameterValue(int i, void* buffer, int size) {
    QzParameterOut* p = GetOutputParameter(i);
    return p ? p->SetValue(buffer, size) : QZERR_INVALIDPARAMETER;
}
QZERROR QzBehavior::GetOutputParameterValue(int i, void* buffer) {
    QzParameterOut* p = GetOutputParameter(i);
    return p ? p->GetValue(buffer) : QZERR_INVALIDPARAMETER;
}
void* QzBehavior::GetOutputParameterReadDataPtr(int i) {
    QzParameterOut* p = GetOutputParameter(i);
    return p ? p->GetReadDataPtr() : nullptr;
}
void* QzBehavior::GetOutputParameterWriteDataPtr(int i) {
    QzParameterOut* p = GetOutputParameter(i);
    return p ? p->GetWriteDataPtr() : nullptr;
}
// An object-valued parameter stores the object's id, not its address, and a null object is stored
// as 0.
QZERROR QzBehavior::SetOutputParameterObject(int i, QzObject* object) {
    QzParameterOut* p = GetOutputParameter(i);
    if (!p) return QZERR_INVALIDPARAMETER;
    QZ_ID id = object ? object->GetID() : 0;
    return p->SetValue(&id, sizeof(id));
}
// The result of GetValue is not looked at; the id starts at 0 so that a failed read does not leave
// it undefined.
QzObject* QzBehavior::GetOutputParameterObject(int i) {
    QzParameterOut* p = GetOutputParameter(i);
    if (!p) return nullptr;
    QZ_ID id = 0;
    p->GetValue(&id);
    return QzGetObject(id);
}
void QzBehavior::EnableOutputParameter(int i, int enable) {
    if (QzParameterOut* p = GetOutputParameter(i)) p->Enable(enable);
}
int QzBehavior::IsOutputParameterEnabled(int i) {
    QzParameterOut* p = GetOutputParameter(i);
    return p ? p->IsEnabled() : 0;
}

// ---- local parameters ----

QzParameterLocal* QzBehavior::CreateLocalParameter(const char* name, int type) {
    QzParameterLocal* p = CreateQzParameterLocal(name, type);
    if (!p) return nullptr;
    if (!locals_) locals_ = QzHeldList(CreateQzObjectArray(), GetID());
    if (!locals_) {
        QzDeleteObject(p);
        return nullptr;
    }
    locals_->InsertRear(p);
    p->SetOwner(this);
    return p;
}
QzParameterLocal* QzBehavior::CreateLocalParameter(const char* name, QzGUID guid) {
    int type = ValidGuidType(guid);
    return type < 0 ? nullptr : CreateLocalParameter(name, type);
}
// Without memory for the list the parameter is left untouched, owner included, and remains the
// caller's.
void QzBehavior::AddLocalParameter(QzParameterLocal* p) {
    if (!p) return;
    if (!locals_) locals_ = QzHeldList(CreateQzObjectArray(), GetID());
    if (!locals_) return;
    locals_->InsertRear(p);
    p->SetOwner(this);
}
QzParameterLocal* QzBehavior::ReplaceLocalParameter(int i, QzParameterLocal* p) {
    if (!locals_ || !locals_->PositionSeek(i)) return nullptr;
    auto* old = static_cast<QzParameterLocal*>(locals_->GetData());
    locals_->SetData(p);
    return old;
}
// Unlike the input and output parameters, the local list stays allocated when its last element is
// taken out.
QzParameterLocal* QzBehavior::RemoveLocalParameter(int i) { return static_cast<QzParameterLocal*>(TakeAt(locals_, i)); }
QzParameterLocal* QzBehavior::GetLocalParameter(int i) { return static_cast<QzParameterLocal*>(At(locals_, i)); }
int QzBehavior::GetLocalParameterCount() const { return CountOf(locals_); }
int QzBehavior::GetLocalParameterPosition(QzParameterLocal* p) { return (locals_ && p) ? locals_->GetPosition(p) : -1; }
QZERROR QzBehavior::SetLocalParameterValue(int i, void* buffer, int size) {
    // A behavior without a local list answers QZ_OK and stores nothing. With a list, an index out
    // of range is an error.
    if (!locals_) return QZ_OK;
    QzParameterLocal* p = GetLocalParameter(i);
    if (!p) return QZERR_INVALIDPARAMETER;
    return p->SetValue(buffer, size);
}
QZERROR QzBehavior::GetLocalParameterValue(int i, void* buffer) {
    QzParameterLocal* p = GetLocalParameter(i);
    return p ? p->GetValue(buffer) : QZERR_INVALIDPARAMETER;
}
void* QzBehavior::GetLocalParameterReadDataPtr(int i) {
    QzParameterLocal* p = GetLocalParameter(i);
    return p ? p->GetReadDataPtr() : nullptr;
}
void* QzBehavior::GetLocalParameterWriteDataPtr(int i) {
    QzParameterLocal* p = GetLocalParameter(i);
    return p ? p->GetWriteDataPtr() : nullptr;
}
QZERROR QzBehavior::SetLocalParameterObject(int i, QzObject* object) {
    QzParameterLocal* p = GetLocalParameter(i);
    if (!p) return QZERR_INVALIDPARAMETER;
    QZ_ID id = object ? object->GetID() : 0;
    return p->SetValue(&id, sizeof(id));
}
QzObject* QzBehavior::GetLocalParameterObject(int i) {
    QzParameterLocal* p = GetLocalParameter(i);
    if (!p) return nullptr;
    QZ_ID id = 0;
    p->GetValue(&id);
    return QzGetObject(id);
}

// ---- sub-behaviors, links, operations ----

QZERROR QzBehavior::AddSubBehavior(QzBehavior* b) {
    // Checks first, then moves b under this behavior's owner, and lists it only if its attach
    // callbacks agree. The owner has to be set before joining, since JoinSubBehavior compares the
    // two owners.
    if (!b || b == this) return QZERR_INVALIDPARAMETER;
    QzBeObject* owner = GetOwner();
    // A behavior that uses a target acts on that target and not on the owner, so its class is not
    // held against the owner's. Without an owner there is nothing to compare yet.
    if (!b->IsUsingTarget() && owner && !QzIsChildClassOf(owner->GetClassID(), b->GetCompatibleClassID()))
        return QZERR_BEHAVIORNOTALLOWED;
    QzBeObject* previous = b->GetOwner();
    QZERROR r = b->SetOwner(owner);
    // A refused SetOwner leaves the new owner in place on the behaviors already visited, so the
    // previous one is set again by a second walk.
    if (r != QZ_OK) {
        b->SetOwner(previous);
        return r;
    }
    return JoinSubBehavior(b);
}

// A behavior with nothing nested in it is uniform whatever its flag says, which is why callers ask
// this method and do not read the flag.
bool QzBehavior::OwnersUniform() const { return ownersUniform_ || !subBehaviors_ || subBehaviors_->GetCount() == 0; }

// Clears the flag here and on the parents above. The climb stops at the first parent already
// without it, because a parent is marked only while all that is nested in it shares its owner, so
// those above an unmarked one are unmarked too.
void QzBehavior::ForgetOwnersUniform() {
    ownersUniform_ = false;
    for (QzBehavior* p = GetParent(); p && p->ownersUniform_; p = p->GetParent()) p->ownersUniform_ = false;
}

// The common end of adding a sub-behavior: lists b, makes this its parent and narrows the
// compatible class. It does not set b's owner, which must already be the right one.
QZERROR QzBehavior::JoinSubBehavior(QzBehavior* b) {
    if (!subBehaviors_) subBehaviors_ = QzHeldList(CreateQzObjectArray(), GetID());
    if (!subBehaviors_) return QZERR_OUTOFMEMORY;
    // Asked before b enters the list: an empty list counts as uniform whatever the flag holds, and
    // that would no longer be so once b is in it.
    if (OwnersUniform() && b->OwnersUniform() && b->owner_ == owner_)
        ownersUniform_ = true;
    else
        ForgetOwnersUniform();
    b->flags_ &= ~QZBEHAVIOR_TOPLEVEL;
    // While the order is held, b goes to the end without a search for its place, and
    // ReleaseSubBehaviorOrder sorts the list once.
    if (subBehaviorOrderHolds_ > 0)
        subBehaviors_->AddIfNotHere(b);
    else
        subBehaviors_->AddIfNotHereSorted(b, CompareBehaviorPriority);
    b->parent_ = GetID();
    // The graph's class can only narrow here: b's class replaces it when it is the same or derived
    // from it. A behavior that uses a target puts no demand on the owner and is passed over.
    if (!b->IsUsingTarget() && QzIsChildClassOf(b->GetCompatibleClassID(), compatibleClass_))
        compatibleClass_ = b->GetCompatibleClassID();
    InvalidateGraphCache();
    return QZ_OK;
}

// Holds nest, and each needs its own release. Until the last release the list may be out of
// priority order.
void QzBehavior::HoldSubBehaviorOrder() { ++subBehaviorOrderHolds_; }

void QzBehavior::ReleaseSubBehaviorOrder() {
    // A release without a hold is ignored, and an inner one just counts down: from 2 to 1 it
    // returns, from 1 to 0 it goes on to sort.
    if (subBehaviorOrderHolds_ == 0 || --subBehaviorOrderHolds_ > 0) return;
    // The sort is stable: behaviors of one priority keep the order they
    // were added in, after those already there.
    if (subBehaviors_) subBehaviors_->Sort(CompareBehaviorPriority);
}

// Starts again from the widest class and narrows it by each sub-behavior in turn. Needed when a
// demand goes away, since a single class cannot tell what the next narrowest was.
void QzBehavior::RecomputeCompatibleClass() {
    compatibleClass_ = QZCID_BEOBJECT;
    if (!subBehaviors_) return;
    for (subBehaviors_->Reset(); !subBehaviors_->EndOfList(); subBehaviors_->Next()) {
        auto* s = static_cast<QzBehavior*>(subBehaviors_->GetData());
        if (s && !s->IsUsingTarget() && QzIsChildClassOf(s->GetCompatibleClassID(), compatibleClass_))
            compatibleClass_ = s->GetCompatibleClassID();
    }
}

namespace {
// Shared by all behaviors, so a hold taken for one graph also delays the others.
int gCompatibleHolds = 0;
// The one behavior whose class waits for the release, or 0.
QZ_ID gCompatibleStale = 0;
}  // namespace

// A graph's class reads those of its members as they stand when it is made
// again: before another behavior's class changes, the waiting one is made.
void QzBehavior::MakeWaitingClass(QZ_ID except) {
    // Does nothing when no behavior waits or when the waiting one is the exception. Passing 0
    // makes no exception, because a waiting id of 0 has already returned.
    if (!gCompatibleStale || gCompatibleStale == except) return;
    QzObject* o = QzGetObject(gCompatibleStale);
    // The slot is emptied first, and the id looked up and checked, because the behavior may have
    // been destroyed while it waited.
    gCompatibleStale = 0;
    if (o && QzIsChildClassOf(o, QZCID_BEHAVIOR)) static_cast<QzBehavior*>(o)->RecomputeCompatibleClass();
}

// Between hold and release, removing a sub-behavior may leave its graph's class outdated. Holds
// nest; the last release brings the waiting class up to date.
void QzBehavior::HoldCompatibleClasses() { ++gCompatibleHolds; }

void QzBehavior::ReleaseCompatibleClasses() {
    if (gCompatibleHolds == 0 || --gCompatibleHolds > 0) return;
    MakeWaitingClass(0);
}

// Settles the state after a sub-behavior has been taken from the list: frees an empty list, makes
// the removed one top-level without a parent, and renews the class. A null removed, for a dead or
// absent element, skips the steps on it. Its owner is not changed.
void QzBehavior::SubBehaviorLeft(QzBehavior* removed) {
    // A member leaving is weighed by the class it has now.
    if (removed && removed->GetID() == gCompatibleStale) MakeWaitingClass(0);
    // With no sub-behaviors left the class is known without a walk. Another behavior's waiting
    // class is made before this one changes, as it might read it.
    if (subBehaviors_ && subBehaviors_->GetCount() == 0) {
        MakeWaitingClass(GetID());
        DeleteQzObjectArray(subBehaviors_);
        subBehaviors_ = nullptr;
        compatibleClass_ = QZCID_BEOBJECT;
    }
    if (removed) {
        removed->flags_ |= QZBEHAVIOR_TOPLEVEL;
        removed->parent_ = 0;
        // If the removed behavior's class differs from the graph's, it did not set that class, and
        // the walk over the rest can be spared.
        if (removed->GetCompatibleClassID() == compatibleClass_) {
            if (gCompatibleHolds == 0) {
                RecomputeCompatibleClass();
            } else {
                // Removals from one graph in a row (the usual batch) make
                // its class once, at the end.
                MakeWaitingClass(GetID());
                // There is one slot. The call before has emptied it unless it already held this
                // behavior, so no other waiting class is lost.
                gCompatibleStale = GetID();
            }
        }
    }
    InvalidateGraphCache();
}

// The behavior is returned alive and keeps its owner; the caller decides what becomes of it.
QzBehavior* QzBehavior::RemoveSubBehavior(int i) {
    if (!subBehaviors_) return nullptr;
    auto* removed = static_cast<QzBehavior*>(TakeAt(subBehaviors_, i));
    SubBehaviorLeft(removed);
    return removed;
}

QzBehavior* QzBehavior::RemoveSubBehavior(QZ_ID id) {
    if (!subBehaviors_) return nullptr;
    // Taken out by the list's index of ids: a long list is not walked.
    if (subBehaviors_->Remove(id) == 0) return nullptr;
    // A dead element is taken out too, but no behavior is answered.
    auto* removed = static_cast<QzBehavior*>(QzGetObject(id));
    SubBehaviorLeft(removed);
    return removed;
}

QzBehavior* QzBehavior::GetSubBehavior(int i) { return static_cast<QzBehavior*>(At(subBehaviors_, i)); }
int QzBehavior::GetSubBehaviorCount() const { return CountOf(subBehaviors_); }

// A link already in the list is not added twice. The link order and set feed the graph, so the
// cache is dropped.
QZERROR QzBehavior::AddSubBehaviorLink(QzBehaviorLink* link) {
    if (!link) return QZERR_INVALIDPARAMETER;
    if (!links_) links_ = QzHeldList(CreateQzObjectArray(), GetID());
    if (!links_) return QZERR_OUTOFMEMORY;
    links_->AddIfNotHere(link);
    InvalidateGraphCache();
    return QZ_OK;
}

QzBehaviorLink* QzBehavior::RemoveSubBehaviorLink(QZ_ID id) {
    if (!links_) return nullptr;
    links_->Remove(id);
    if (links_->GetCount() == 0) {
        DeleteQzObjectArray(links_);
        links_ = nullptr;
    }
    InvalidateGraphCache();
    return static_cast<QzBehaviorLink*>(QzGetObject(id));
}

// Returns the link undeleted and frees the list once it is empty, so a null links_ and a count of
// 0 mean the same.
QzBehaviorLink* QzBehavior::RemoveSubBehaviorLink(int i) {
    if (!links_) return nullptr;
    auto* link = static_cast<QzBehaviorLink*>(TakeAt(links_, i));
    if (links_->GetCount() == 0) {
        DeleteQzObjectArray(links_);
        links_ = nullptr;
    }
    InvalidateGraphCache();
    return link;
}

QzBehaviorLink* QzBehavior::GetSubBehaviorLink(int i) { return static_cast<QzBehaviorLink*>(At(links_, i)); }
int QzBehavior::GetSubBehaviorLinkCount() const { return CountOf(links_); }

// Appends the operation and becomes its owner. Unlike links and sub-behaviors, it is not checked
// for being listed already.
QZERROR QzBehavior::AddParameterOperation(QzParameterOperation* op) {
    if (!op) return QZERR_INVALIDPARAMETER;
    if (!operations_) operations_ = QzHeldList(CreateQzObjectArray(), GetID());
    if (!operations_) return QZERR_OUTOFMEMORY;
    operations_->InsertRear(op);
    op->SetOwner(this);
    return QZ_OK;
}

namespace {
// Frees a list without elements and clears the caller's pointer; a null list is left alone.
void DropEmpty(QzObjectArray*& a) {
    if (a && a->GetCount() == 0) {
        DeleteQzObjectArray(a);
        a = nullptr;
    }
}
}  // namespace

// Clears the operation's owner as it goes, which the removals of parameters, inputs and outputs do
// not do. The two overloads below end up here.
QzParameterOperation* QzBehavior::RemoveParameterOperation(int i) {
    auto* op = static_cast<QzParameterOperation*>(TakeAt(operations_, i));
    if (op) op->SetOwner(nullptr);
    DropEmpty(operations_);
    return op;
}
QzParameterOperation* QzBehavior::RemoveParameterOperation(QZ_ID id) {
    if (!id || !operations_) return nullptr;
    int pos = operations_->GetPosition(id);
    return pos < 0 ? nullptr : RemoveParameterOperation(pos);
}
QzParameterOperation* QzBehavior::RemoveParameterOperation(QzParameterOperation* op) {
    return op ? RemoveParameterOperation(op->GetID()) : nullptr;
}
QzParameterOperation* QzBehavior::GetParameterOperation(int i) {
    return static_cast<QzParameterOperation*>(At(operations_, i));
}
int QzBehavior::GetParameterOperationCount() const { return CountOf(operations_); }

// Empties the list of waiting links but keeps it allocated. The queued flag has to be cleared on
// each link first, or a link would go on claiming a place in a list that no longer names it.
QZERROR QzBehavior::RemoveLinkActiveInNFrames() {
    if (!nframeLinks_) return QZ_OK;
    for (nframeLinks_->Reset(); !nframeLinks_->EndOfList(); nframeLinks_->Next()) {
        auto* l = static_cast<QzBehaviorLink*>(nframeLinks_->GetData());
        if (l) l->SetFlags(l->GetFlags() & ~QZLINK_QUEUED);
    }
    nframeLinks_->Clear();
    return QZ_OK;
}

// ---- owner, target, priority, activation ----

QzBeObject* QzBehavior::GetOwner() const { return static_cast<QzBeObject*>(QzGetObject(owner_)); }
// Owner and parent are kept as ids and looked up at each call, so one that has been destroyed
// answers null instead of a dangling pointer.
QzBehavior* QzBehavior::GetParent() const { return static_cast<QzBehavior*>(QzGetObject(parent_)); }

// Gives this behavior and those nested in it a new owner, or none for null. Detach callbacks run
// under the old owner and attach callbacks under the new. A refusal is reported but not undone:
// the refusing behavior keeps the new id, and AddSubBehavior restores the previous owner itself.
QZERROR QzBehavior::SetOwner(QzBeObject* o) {
    const QZ_ID newId = o ? o->GetID() : 0;
    // Every behavior nested here has that owner already: the walk would
    // change nothing and answer QZ_OK.
    if (newId == owner_ && OwnersUniform()) return QZ_OK;
    // The owners above no longer follow from this one's.
    if (QzBehavior* p = GetParent()) p->ForgetOwnersUniform();
    // Each behavior's answer: refused by its attach callback, else the last
    // error among those nested in it, unless it had that owner already;
    // and whether every behavior nested in it took the owner.
    struct Answer {
        QZERROR last;
        bool same;
        bool whole;
    };
    // One entry for each behavior entered and not yet left, the innermost at the back.
    std::vector<Answer> open;
    QZERROR answer = QZ_OK;
    // Passes a result to the enclosing behavior, or makes it the final answer when none is open.
    // If S holds A and B and B refuses, S gets last = QZERR_BEHAVIORREFUSED and whole = false; on
    // leaving S that error becomes the answer, or QZ_OK if S had the owner already.
    auto give = [&](QZERROR r, bool whole) {
        if (open.empty()) {
            answer = r;
            return;
        }
        if (r != 0) open.back().last = r;
        open.back().whole = open.back().whole && whole;
    };
    QzBehaviorExecution::WalkNested(
        this,
        [&](QzBehavior* b) {
            // Cleared for the length of the walk: owners are mixed until it ends, and a callback
            // that calls SetOwner on a behavior with others nested in it must not take the
            // shortcut above.
            b->ownersUniform_ = false;
            const bool same = newId == b->owner_;
            if (!same) {
                if (b->owner_ && (b->callbackMask_ & QZCBMASK_DETACH) && b->callback_)
                    b->CallCallbackFunction(QZCB_DETACH, nullptr);
                // Stands between the two callbacks, so that GetOwner answers the old owner during
                // detach and the new one during attach.
                b->owner_ = newId;
                if (o && (b->callbackMask_ & QZCBMASK_ATTACH) && b->callback_) {
                    const int attached = b->CallCallbackFunction(QZCB_ATTACH, nullptr);
                    // A fault in the callback (answered as -1 after its
                    // report) is taken as acceptance.
                    if (attached != 0 && !b->lastCallbackFaulted_) {
                        give(QZERR_BEHAVIORREFUSED, false);
                        return false;
                    }
                }
            }
            open.push_back({QZ_OK, same, true});
            return true;
        },
        [&](QzBehavior* b) {
            // Copied and popped before give, which takes the back of the stack to be the enclosing
            // behavior.
            const Answer a = open.back();
            open.pop_back();
            b->ownersUniform_ = a.whole;
            give(a.same ? QZ_OK : a.last, a.whole);
        });
    return answer;
}

// Climbs to the outermost behavior, which may be this one, and answers null when that is not a
// script.
QzBehavior* QzBehavior::GetOwnerScript() {
    QzBehavior* top = this;
    for (QzBehavior* p = top->GetParent(); p; p = p->GetParent()) top = p;
    return (top->type_ & QZBEHAVIOR_TYPE_SCRIPT) ? top : nullptr;
}

QzParameterIn* QzBehavior::GetTargetParameter() const { return static_cast<QzParameterIn*>(QzGetObject(target_)); }

// Without a target parameter the owner is the target. With one there is no falling back: a missing
// parameter, a failed read, a dead object or one of the wrong class answers null.
QzObject* QzBehavior::GetTarget() {
    if (!target_) return GetOwner();
    QzParameterIn* p = GetTargetParameter();
    if (!p) return nullptr;
    QZ_ID id = 0;
    if (p->GetValue(&id) != QZ_OK) return nullptr;
    return ObjectOfType(id, p->GetType());
}

// Turns the target parameter on or off. Either way the parent's class is affected, since a
// behavior counts towards it only while it uses no target.
QZERROR QzBehavior::UseTarget(int use) {
    if (!use) {
        if (!target_) return QZ_OK;
        QzDeleteObject(target_);
        target_.Clear();
        // This behavior's class now counts for the parent again. That can only narrow the parent's
        // class, so one comparison does and no walk is needed.
        QzBehavior* parent = GetParent();
        if (parent && QzIsChildClassOf(compatibleClass_, parent->compatibleClass_))
            parent->compatibleClass_ = compatibleClass_;
        return QZ_OK;
    }
    // Tested only when turning the target on; turning it off works without the flag.
    if (!(flags_ & QZBEHAVIOR_TARGETABLE)) return QZERR_INVALIDPARAMETER;
    if (target_) return QZ_OK;
    // The parameter takes its type from the compatible class as it stands now, and GetTarget later
    // checks the target object against that type.
    QzGUID guid = QzGetParameterManager()->ClassIDToGuid(compatibleClass_);
    QzParameterIn* p = CreateQzParameterIn("Target", guid);
    if (!p) return QZERR_OUTOFMEMORY;
    target_.Set(GetID(), p->GetID());
    p->SetOwner(this);
    // The parent loses this behavior's demand, so its class may widen, which takes a full walk
    // over its sub-behaviors.
    if (QzBehavior* parent = GetParent()) parent->RecomputeCompatibleClass();
    return QZ_OK;
}

// Works only while a target is in use and for an input parameter. The old one is returned
// undeleted, and the new one's owner is not set.
QzParameterIn* QzBehavior::ReplaceTargetParameter(QzParameterIn* p) {
    if (!target_ || !IsParamIn(p)) return nullptr;
    QzParameterIn* old = GetTargetParameter();
    target_.Set(GetID(), p->GetID());
    return old;
}

// Hands the parameter to the caller undeleted, whereas UseTarget(0) deletes it. The parent's
// compatible class is not touched here.
QzParameterIn* QzBehavior::RemoveTargetParameter() {
    QzParameterIn* old = GetTargetParameter();
    target_.Clear();
    return old;
}

// Withdrawing the flag also deletes a target parameter in use, so the behavior goes back to acting
// on its owner.
void QzBehavior::SetAsTargetable(int targetable) {
    if (targetable) {
        flags_ |= QZBEHAVIOR_TARGETABLE;
    } else {
        UseTarget(0);
        flags_ &= ~QZBEHAVIOR_TARGETABLE;
    }
}

void QzBehavior::SetPriority(int priority) {
    priority_ = priority;
    // The parent's list is sorted at once, even while its order is held, and its cache dropped
    // because the order has changed. Without a parent, the owner's list of scripts is sorted
    // instead.
    if (QzBehavior* parent = GetParent()) {
        if (parent->subBehaviors_) parent->subBehaviors_->Sort(CompareBehaviorPriority);
        parent->InvalidateGraphCache();
    } else if (QzBeObject* owner = GetOwner(); owner && type_ == 1) {
        owner->SortScripts();
    }
}

// Reset masks the flags, so it has to run before the active flag is set. A reset asked for
// together with deactivation is ignored.
void QzBehavior::Activate(int active, int reset) {
    if (reset && active) Reset();
    if (active)
        flags_ |= QZBEHAVIOR_ACTIVE;
    else
        flags_ &= ~QZBEHAVIOR_ACTIVE;
}

// Returns the whole nested graph to its starting state in one walk: on entering a behavior its
// links, inputs, outputs and queued links are cleared, and on leaving it its flags, script input
// and cache are dealt with.
void QzBehavior::Reset() {
    QzBehaviorExecution::WalkNested(
        this,
        [this](QzBehavior* b) {
            // The nested behaviors are switched off here, while the one being reset is subject to
            // the flag mask alone.
            if (b != this) b->flags_ &= ~QZBEHAVIOR_ACTIVE;
            if (b->links_)
                for (b->links_->Reset(); !b->links_->EndOfList(); b->links_->Next())
                    if (auto* l = static_cast<QzBehaviorLink*>(b->links_->GetData())) l->ResetActivationDelay();
            for (QzObjectArray* ios : {&b->inputs_, &b->outputs_})
                for (ios->Reset(); !ios->EndOfList(); ios->Next())
                    if (auto* io = static_cast<QzBehaviorIO*>(ios->GetData())) io->Activate(0);
            b->RemoveLinkActiveInNFrames();
            return true;
        },
        [](QzBehavior* b) {
            b->flags_ &= QZBEHAVIOR_NEXTFRAMEMASK;
            // A script starts from its first input. This has to follow the clearing done on entry,
            // which would switch the input off again.
            if (b->type_ & QZBEHAVIOR_TYPE_SCRIPT) b->ActivateInput(0, 1);
            // The behaviors nested in it dropped their caches as they were
            // left: its own alone is left to drop.
            QzBehaviorGraphCache::Destroy(b->cache_);
            b->cache_ = nullptr;
        });
}

// Takes over the chunk and deletes the one held before. Setting the same chunk again must not
// delete it, hence the comparison; null just drops the old one.
void QzBehavior::SetInterfaceChunk(QzStateChunk* chunk) {
    if (interfaceChunk_ != chunk) DeleteQzStateChunk(interfaceChunk_);
    interfaceChunk_ = chunk;
}

// ---- prototype ----

const char* QzBehavior::GetPrototypeName() {
    // The prototype is found by GUID at each call, so a behavior whose prototype is not registered
    // answers null.
    QzBehaviorPrototype* p = QzGetPrototypeFromGuid(prototype_);
    return p ? p->GetName() : nullptr;
}

std::uint32_t QzBehavior::GetVersion() {
    QzObjectDeclaration* d = QzGetObjectDeclarationFromGuid(prototype_);
    return d ? d->GetVersion() : 0;
}

// Matches local parameters to the prototype's list by position. One added beyond the prototype's
// count is not a setting and answers 0.
int QzBehavior::IsLocalParameterSetting(int i) {
    QzBehaviorPrototype* p = QzGetPrototypeFromGuid(prototype_);
    if (!p || i < 0 || i >= p->GetLocalParameterCount()) return 0;
    QZPARAMETER_DESC* desc = p->GetLocalParameterList()[i];
    return (desc && desc->kind == QZPARAMDESC_SETTING) ? 1 : 0;
}

// Writes into out the default that the prototype gives for the input in. The input is matched by
// its position in its owner's list, so one past the prototype's count has no default. If no
// default is found, out keeps its value.
void QzBehavior::SetInputParameterDefaultValue(QzParameterIn* in, QzParameterOut* out) {
    if (!in || !out) return;
    QzObject* ownerObject = in->GetOwner();
    if (!ownerObject || ownerObject->GetClassID() != QZCID_BEHAVIOR) return;
    auto* owner = static_cast<QzBehavior*>(ownerObject);
    QzBehaviorPrototype* p = QzGetPrototypeFromGuid(owner->prototype_);
    if (!p) return;
    int i = owner->GetInputParameterPosition(in);
    if (i < 0 || i >= p->GetInParameterCount()) return;
    QZPARAMETER_DESC* desc = p->GetInParameterList()[i];
    if (!desc) return;
    // A text default is preferred and parsed by the parameter; the raw buffer is used only when
    // there is no text.
    if (desc->defaultText)
        out->SetStringValue(desc->defaultText);
    else if (desc->defaultBuffer && desc->defaultSize > 0)
        out->SetValue(desc->defaultBuffer, desc->defaultSize);
}

// ---- scenes ----

int QzBehavior::IsParentScriptActiveInScene(QzScene* scene) {
    QzBeObject* owner = GetOwner();
    if (!owner) return 0;
    // For a behavior owned by a level the scene is not consulted, so this answers 1 even for a
    // null scene.
    if (QzIsChildClassOf(owner->GetClassID(), QZCID_LEVEL)) return 1;
    if (!scene || !owner->IsInScene(scene, nullptr)) return 0;
    QzBehavior* top = this;
    for (QzBehavior* p = top->GetParent(); p; p = p->GetParent()) top = p;
    // The answer is the flag bit itself and not necessarily 1: compare it with zero.
    return static_cast<int>(scene->GetObjectFlags(top) & QZ_SCENEOBJECT_ACTIVE);
}

int QzBehavior::IsInScene(QzScene* scene, int* index) {
    if (!scene) return 0;
    // Positions are brought up to date only when the caller asks for the index; membership alone
    // does not need it.
    if (index) QzScene::SettlePositions(scene);
    return scenes_.Find(scene->GetID(), index);
}

QzScene* QzBehavior::GetScene(int n, int* index) {
    if (index) QzScene::SettlePositions(scenes_.Get(n, nullptr));
    return scenes_.Get(n, index);
}

void QzBehavior::AddToSceneList(QzScene* scene, int index) {
    if (!scene) return;
    scenes_.Set(scene->GetID(), index);
    // Noted so that the scene's deletion reaches Notify, which then takes it off the list.
    QzNoteHeld(GetID(), scene->GetID());
}

void QzBehavior::RemoveFromSceneList(QzScene* scene) {
    if (scene) scenes_.Remove(scene->GetID());
}

// ---- notification ----

// A behavior acts on the deletions of what its lists, its target and its
// scene list hold, each noted as the behavior comes to hold it.
static const bool kBehaviorDeleteReactions = QzDeclareDeleteReactionsByHolding(typeid(QzBehavior));

// Answers whether an object is in use, lets go of one being deleted, adds up the size, or sweeps
// out dead entries. Cases that do not return on their own go on to QzObject::Notify at the end.
int QzBehavior::Notify(int kind, QZ_ID id, int arg) {
    auto inList = [id](QzObjectArray* a) { return a && a->GetPosition(id) >= 0; };
    switch (kind) {
    case QZNOTIFY_ISUSED: {
        // The object's class picks the lists to search. An id that names no object answers -1, one
        // that is held answers 1, and otherwise the base class decides.
        QzObject* o = QzGetObject(id);
        if (!o) return -1;
        switch (o->GetClassID()) {
        case QZCID_PARAMETERIN:
        case QZCID_PARAMETEROUT:
        case QZCID_PARAMETERLOCAL:
            if ((inParams_ && inParams_->Find(id) >= 0) || inList(outParams_) || inList(locals_) || id == target_)
                return 1;
            break;
        case QZCID_PARAMETEROPERATION:
            if (inList(operations_)) return 1;
            break;
        case QZCID_BEHAVIORLINK:
            if (inList(links_) || inList(nframeLinks_)) return 1;
            break;
        case QZCID_BEHAVIOR:
            if (inList(subBehaviors_)) return 1;
            break;
        case QZCID_BEHAVIORIO:
            if (inputs_.GetPosition(id) >= 0 || outputs_.GetPosition(id) >= 0) return 1;
            break;
        default:
            break;
        }
        break;
    }
    case QZNOTIFY_DELETE: {
        QzObject* o = QzGetObject(id);
        // Without the object its class is unknown and so is the list it was in, so all the lists
        // covered by the check are swept instead.
        if (!o) return Notify(QZNOTIFY_CHECK, 0, 0);
        if (o == this) return -1;
        switch (o->GetClassID()) {
        case QZCID_PARAMETERIN:
            if (inParams_) inParams_->Remove(id);
            // The target is an input parameter outside the list, so it is compared separately;
            // clearing it makes GetTarget answer the owner again.
            if (id == target_) target_.Clear();
            break;
        case QZCID_PARAMETEROUT:
            if (outParams_) outParams_->Remove(id);
            break;
        case QZCID_PARAMETEROPERATION:
            if (operations_) operations_->Remove(id);
            break;
        case QZCID_BEHAVIORLINK:
            InvalidateGraphCache();
            if (links_) links_->Remove(id);
            if (nframeLinks_) nframeLinks_->Remove(id);
            break;
        case QZCID_BEHAVIOR:
            // Goes through the full removal, so that the compatible class and the graph cache
            // follow the loss of the member.
            RemoveSubBehavior(id);
            break;
        case QZCID_BEHAVIORIO:
            InvalidateGraphCache();
            // The io may be of either kind, so both lists are asked to remove it.
            outputs_.Remove(id);
            inputs_.Remove(id);
            break;
        case QZCID_SCENE:
            RemoveFromSceneList(static_cast<QzScene*>(o));
            break;
        case QZCID_PARAMETERLOCAL:
            if (locals_) locals_->Remove(id);
            break;
        default:
            break;
        }
        break;
    }
    case QZNOTIFY_GETSIZE: {
        // Adds up an estimate: each list that exists counts 20 plus 12 for each element, so one of
        // three elements adds 56. The input and output lists are part of the object and count even
        // when empty.
        int size = QzObject::Notify(kind, id, arg) + 152;
        for (QzObjectArray* a : {locals_, outParams_, operations_, subBehaviors_, links_, nframeLinks_})
            if (a) size += 12 * a->GetCount() + 20;
        if (inParams_) size += 12 * inParams_->GetCount() + 20;
        size += 12 * inputs_.GetCount() + 20 + 12 * outputs_.GetCount() + 20;
        return size;
    }
    case QZNOTIFY_CHECK:
        if (inParams_) inParams_->Check();
        for (QzObjectArray* a : {outParams_, locals_, subBehaviors_, operations_, &outputs_, &inputs_, links_})
            if (a) a->Check();
        // The target is held by id outside the lists, so their checks do not cover it.
        if (target_ && !QzGetObject(target_)) target_.Clear();
        InvalidateGraphCache();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}
