// Behavior file and state chunks, the objects a behavior adds to a save,
// and the copy of a whole graph with its id remapping.
#include <algorithm>
#include <new>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "behavior/QzBehaviorPrivate.h"
#include "behavior/QzParameterPrivate.h"

namespace {

// Section labels of a behavior's chunk. Save writes the ones without Old in their name, and Load
// looks for the Old ones when kIdMain is missing. The values must stay as they are for saved files
// to be read.
enum : std::uint32_t {
    kIdInterface = 16,
    kIdMain = 32,
    kIdOldFlags = 64,
    kIdOldClass = 128,
    kIdSubBehaviors = 256,
    kIdInParams = 512,
    kIdOutParams = 1024,
    kIdInputs = 2048,
    kIdOutputs = 4096,
    kIdOperations = 0x4000,
    kIdOldType = 0x8000,
    kIdOldOwner = 0x10000,
    kIdLocals = 0x20000,
    kIdOldGuid = 0x40000,
    kIdLinks = 0x80000,
    kIdNFrameLinks = 0x100000,
    kIdOldPriority = 0x800000,
    kIdOldTarget = 0x1000000,
    // Not a label but a mask: it clears bits 21, 22, 23 and 28 of the flags that Load takes from
    // the main section.
    kLoadFlagsMask = 0xEF1FFFFF,
};

QzObjectManager* Om() { return QzGetObjectManager(); }

// The parameters of one list held against the prototype's declarations of
// that list: one of a type the declaration does not take is given the
// declared type (and its default value), and named in the load's message.
// A block reads and writes its parameters in buffers of the declared types,
// so a slot whose parameter another slot of the block already holds, or
// (for a block, whose inputs are all its own) one that belongs to another
// object, gets a parameter of its own: one parameter cannot take two types.
template <class Parameter, class Get, class Replace, class Make>
void FitDeclaredTypes(QzBehavior* b, int count, QZPARAMETER_DESC** declared, int declaredCount, Get get,
                      Replace replace, Make make) {
    QzParameterManager* pm = QzGetParameterManager();
    // The parameters met so far in this one list, used to notice one that fills two slots.
    std::vector<Parameter*> held;
    // Slots beyond the shorter of the two lists have no counterpart and stay as they are.
    for (int i = 0; i < count && i < declaredCount; ++i) {
        Parameter* p = (b->*get)(i);
        if (!p || !declared[i]) continue;
        const int type = pm->ParameterGuidToType(QzReplaceRetiredParameterGuid(declared[i]->type));
        const bool twice = std::find(held.begin(), held.end(), p) != held.end();
        // Recorded before the type is tested, so that a parameter in a slot of unknown type still
        // counts as taken when a later slot holds it too.
        held.push_back(p);
        if (type < 0) continue;
        // With the same parameter in slots 0 and 1, slot 0 keeps it and slot 1 gets a new one. The
        // owner test is limited to behaviors with a function, because a graph may export
        // parameters that belong to its sub-behaviors or operations.
        if (twice || (b->IsUsingFunction() && p->GetOwner() != b)) {
            Parameter* own = make(declared[i]->name, type);
            // If no parameter can be made, the slot keeps the one it had.
            if (!own) continue;
            QzNoteWrongTypeParameter(b, p, QzParamTypeName(p->GetType()).c_str(), QzParamTypeName(type).c_str());
            own->SetOwner(b);
            (b->*replace)(i, own);
            // The slot now holds the new parameter, so the list must name that one in place of the
            // parameter it replaced.
            held.back() = own;
            continue;
        }
        if (QzParamTypeFits(p->GetType(), type)) continue;
        QzNoteWrongTypeParameter(b, p, QzParamTypeName(p->GetType()).c_str(), QzParamTypeName(type).c_str());
        // The type is changed in place: the parameter stays the same object with the same id, so
        // whatever refers to it still finds it.
        p->SetType(type);
    }
}

void FitPrototypeTypes(QzBehavior* b) {
    QzBehaviorPrototype* p = QzGetPrototypeFromGuid(b->GetPrototypeGuid());
    // Without a registered prototype there are no declarations to hold the parameters against, so
    // plain graphs pass through unchanged.
    if (!p) return;
    FitDeclaredTypes<QzParameterIn>(b, b->GetInputParameterCount(), p->GetInParameterList(), p->GetInParameterCount(),
                                    &QzBehavior::GetInputParameter, &QzBehavior::ReplaceInputParameter,
                                    [](const char* name, int type) { return CreateQzParameterIn(name, type); });
    FitDeclaredTypes<QzParameterOut>(b, b->GetOutputParameterCount(), p->GetOutParameterList(),
                                     p->GetOutParameterCount(), &QzBehavior::GetOutputParameter,
                                     &QzBehavior::ReplaceOutputParameter,
                                     [](const char* name, int type) { return CreateQzParameterOut(name, type); });
    FitDeclaredTypes<QzParameterLocal>(b, b->GetLocalParameterCount(), p->GetLocalParameterList(),
                                       p->GetLocalParameterCount(), &QzBehavior::GetLocalParameter,
                                       &QzBehavior::ReplaceLocalParameter,
                                       [](const char* name, int type) { return CreateQzParameterLocal(name, type); });
}

// The object an old id maps to inside the open copy (itself outside one).
QzObject* Remapped(QZ_ID old) { return old ? QzGetObject(Om()->RemapId(static_cast<int>(old))) : nullptr; }

// Enters the pair under the source's id, which is what Remapped looks up later. A null on either
// side is ignored, so callers may pass the result of a create call directly.
void Record(QzObject* copy, QzObject* source) {
    if (copy && source) Om()->SetRemappedId(copy, static_cast<int>(source->GetID()));
}

void WriteList(QzStateChunk* c, std::uint32_t id, QzObjectArray* list) {
    // A null list leaves no section at all. Load then does not find the label and keeps the list
    // it has.
    if (!list) return;
    c->WriteIdentifier(id);
    c->WriteObjectArray(list);
}

// The behavior deletes what its lists hold and takes their entries for
// objects of the class they hold: an id of another class, or of the
// behavior itself, comes from a damaged file and goes.
QzObjectArray* ReplaceList(QzObjectArray* old, QzStateChunk* c, QZ_CLASSID holds, QZ_ID self) {
    // The old array goes before the new one is read, so the caller must overwrite its pointer with
    // the result, which may be null.
    if (old) DeleteQzObjectArray(old);
    QzObjectArray* list = c->ReadObjectArray(holds);
    if (list) list->KeepOnly(holds, self);
    return list;
}

QzObject* NewBehaviorForFile() { return CreateQzBehavior(nullptr); }
QzObject* NewIOForFile() { return CreateQzBehaviorIO(nullptr); }
QzObject* NewLinkForFile() { return CreateQzBehaviorLink(nullptr); }
// The constructor of the global object below registers the three factories during static
// initialization, so no explicit call is needed before files are loaded.
struct BehaviorFactories {
    BehaviorFactories() {
        QzRegisterObjectFactory(QZCID_BEHAVIOR, &NewBehaviorForFile);
        QzRegisterObjectFactory(QZCID_BEHAVIORIO, &NewIOForFile);
        QzRegisterObjectFactory(QZCID_BEHAVIORLINK, &NewLinkForFile);
    }
} gBehaviorFactories;

}  // namespace

void QzBehavior::PreSave(QzFile* file, std::uint32_t flags) {
    QzObject::PreSave(file, flags);
    if (!file) return;
    // Save writes the lists as references to objects, so the objects themselves are added to the
    // file here. The owner is not among them: saving a behavior does not pull its owner in.
    if (subBehaviors_) file->SaveObjects(subBehaviors_, 0xFFFFFFFF);
    if (links_) file->SaveObjects(links_, 0xFFFFFFFF);
    // Input parameters are added one by one with the caller's flags, unlike the other lists, which
    // ask for everything. Ids that no longer resolve are skipped.
    if (inParams_)
        for (int i = 0; i < inParams_->GetCount(); ++i)
            if (QzObject* p = QzGetObject(inParams_->GetId(i))) file->SaveObject(p, flags);
    if (outParams_) file->SaveObjects(outParams_, 0xFFFFFFFF);
    if (locals_) file->SaveObjects(locals_, 0xFFFFFFFF);
    file->SaveObjects(&inputs_, 0xFFFFFFFF);
    file->SaveObjects(&outputs_, 0xFFFFFFFF);
    if (operations_) file->SaveObjects(operations_, 0xFFFFFFFF);
    if (QzObject* t = QzGetObject(target_)) file->SaveObject(t, 0xFFFFFFFF);
}

QzStateChunk* QzBehavior::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzBehaviorBeginChunk(QZCID_BEHAVIOR, QzObject::Save(file, flags));
    if (!c) return nullptr;
    c->SetDataVersion(1);
    if (QzGetInterfaceMode()) {
        c->WriteIdentifier(kIdInterface);
        c->WriteSubChunk(interfaceChunk_);
    }
    WriteList(c, kIdSubBehaviors, subBehaviors_);
    WriteList(c, kIdLinks, links_);
    WriteList(c, kIdNFrameLinks, nframeLinks_);
    if (inParams_) {
        c->WriteIdentifier(kIdInParams);
        c->WriteObjectArray(inParams_);
    }
    WriteList(c, kIdOutParams, outParams_);
    WriteList(c, kIdLocals, locals_);
    // Inputs and outputs are members rather than pointers, so an empty list takes the part that
    // null plays for the others and writes no section.
    if (inputs_.GetCount() > 0) WriteList(c, kIdInputs, &inputs_);
    if (outputs_.GetCount() > 0) WriteList(c, kIdOutputs, &outputs_);
    WriteList(c, kIdOperations, operations_);
    // The fields of this section have no labels of their own. Load reads them back by position, so
    // their order and widths must match there.
    c->WriteIdentifier(kIdMain);
    c->WriteGuid(prototype_);
    c->WriteDword(flags_);
    c->WriteDword(static_cast<std::uint32_t>(compatibleClass_));
    c->WriteDword(type_);
    c->WriteDword(static_cast<std::uint32_t>(priority_));
    c->WriteObjectID(owner_);
    // Holds a place in the layout. Load reads this id and drops it to reach the target behind it.
    c->WriteObjectID(0);
    c->WriteObjectID(target_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzBehavior::Load(QzStateChunk* c) {
    if (!c) return QZERR_INVALIDPARAMETER;
    // The owner and the sub-behaviors read replace those known here.
    ForgetOwnersUniform();
    c->StartRead();
    QzObject::Load(c);
    c->StartRead();
    if (c->SeekIdentifier(kIdMain)) {
        prototype_ = c->ReadGuid();
        // The prototype's flags join the saved ones. Without a prototype the
        // saved flags stand alone: the defaults of a new behavior would turn
        // a saved graph into a building block without function.
        const bool fromPrototype = InitFctPtrFromGuid(prototype_) == QZ_OK;
        std::uint32_t read = c->ReadDword();
        // Saved flags 0x10 with prototype flags 0x4 give 0x14, while without a prototype the
        // result is 0x10. InitFctPtrFromGuid has to run first, since the prototype's flags are
        // taken from flags_.
        flags_ = (read | (fromPrototype ? flags_ : 0u)) & kLoadFlagsMask;
        compatibleClass_ = c->ReadInt();
        type_ = c->ReadDword();
        priority_ = c->ReadInt();
        owner_ = c->ReadObjectID(QZCID_BEOBJECT);
        c->ReadObjectID();
        target_.Set(GetID(), c->ReadObjectID(QZCID_PARAMETERIN));
    } else {
        // The old layout has a section for each field, and a missing one keeps the present value.
        // The function is looked up before the flags are read, so the saved flags are added to
        // those already set.
        if (c->SeekIdentifier(kIdOldGuid)) {
            prototype_ = c->ReadGuid();
            InitFctPtrFromGuid(prototype_);
        }
        if (c->SeekIdentifier(kIdOldFlags)) flags_ |= c->ReadDword();
        if (c->SeekIdentifier(kIdOldClass)) compatibleClass_ = c->ReadInt();
        if (c->SeekIdentifier(kIdOldType)) type_ = c->ReadDword();
        if (c->SeekIdentifier(kIdOldOwner)) owner_ = c->ReadObjectID(QZCID_BEOBJECT);
        if (c->SeekIdentifier(kIdOldPriority)) priority_ = c->ReadInt();
        if (c->SeekIdentifier(kIdOldTarget)) target_.Set(GetID(), c->ReadObjectID(QZCID_PARAMETERIN));
    }
    if (QzGetInterfaceMode() && c->SeekIdentifier(kIdInterface)) SetInterfaceChunk(c->ReadSubChunk());
    if (c->SeekIdentifier(kIdSubBehaviors)) {
        subBehaviors_ = QzHeldList(ReplaceList(subBehaviors_, c, QZCID_BEHAVIOR, GetID()), GetID());
        if (subBehaviors_) {
            // A behavior is never its own ancestor: a sub-behavior above
            // this graph comes from a damaged file and is left out.
            auto isAncestor = [this](const QzBehavior* b) {
                // The count ends the walk after 65536 steps, should damaged parent ids form a
                // ring. If A and B each list the other, the one loaded second finds the other
                // above itself and drops it.
                int depth = 0;
                for (QzBehavior* p = GetParent(); p && depth < (1 << 16); p = p->GetParent(), ++depth)
                    if (p == b) return true;
                return false;
            };
            subBehaviors_->Reset();
            while (!subBehaviors_->EndOfList()) {
                auto* b = static_cast<QzBehavior*>(subBehaviors_->GetData());
                if (isAncestor(b)) {
                    // No Next on this path: the loop relies on RemoveAt leaving the cursor on the
                    // entry that follows.
                    subBehaviors_->RemoveAt();
                    continue;
                }
                b->parent_ = GetID();
                // CopyInto and its helpers open and close an id table for a top-level source, so a
                // behavior inside a graph must not carry this flag.
                b->flags_ &= ~QZBEHAVIOR_TOPLEVEL;
                subBehaviors_->Next();
            }
            // StartCopyInto counts on this order when it copies sub-behaviors without sorting them
            // again.
            subBehaviors_->Sort(CompareBehaviorPriority);
        }
    }
    if (c->SeekIdentifier(kIdLinks)) {
        // Links pass through a temporary array: AddIfNotHere drops repeated ids, and entries of
        // another class are left behind. The temporary is deleted even if the new list could not
        // be made.
        QzObjectArray* read = c->ReadObjectArray(QZCID_BEHAVIORLINK);
        if (links_) DeleteQzObjectArray(links_);
        links_ = QzHeldList(CreateQzObjectArray(), GetID());
        if (read && links_)
            for (read->Reset(); !read->EndOfList(); read->Next())
                if (QzIsChildClassOf(read->GetData(), QZCID_BEHAVIORLINK)) links_->AddIfNotHere(read->GetDataId());
        if (read) DeleteQzObjectArray(read);
    }
    if (c->SeekIdentifier(kIdNFrameLinks)) {
        nframeLinks_ = QzHeldList(ReplaceList(nframeLinks_, c, QZCID_BEHAVIORLINK, GetID()), GetID());
        if (nframeLinks_)
            for (nframeLinks_->Reset(); !nframeLinks_->EndOfList(); nframeLinks_->Next()) {
                QzObject* o = nframeLinks_->GetData();
                if (o && o->GetClassID() == QZCID_BEHAVIORLINK) {
                    auto* l = static_cast<QzBehaviorLink*>(o);
                    // The flag is set again from the list, so that each link in nframeLinks_ is
                    // marked as queued and the two agree.
                    l->SetFlags(l->GetFlags() | QZLINK_QUEUED);
                }
            }
    }
    if (c->SeekIdentifier(kIdInParams)) {
        delete inParams_;
        inParams_ = QzHeldList(new (std::nothrow) QzVirtualArray(0), GetID());
        if (inParams_) {
            c->ReadObjectArray(inParams_, QZCID_PARAMETERIN);
            // An empty list is given up for null, the form Save understands as having no input
            // parameters to write.
            if (inParams_->GetCount() == 0) {
                delete inParams_;
                inParams_ = nullptr;
            } else {
                inParams_->Check();
                // Runs from the end, so that removing an entry does not shift those still to be
                // tested.
                for (int i = inParams_->GetCount() - 1; i >= 0; --i)
                    if (!QzIsChildClassOf(QzGetObject(inParams_->GetId(i)), QZCID_PARAMETERIN)) inParams_->RemoveAt(i);
            }
        }
    }
    if (c->SeekIdentifier(kIdOutParams))
        outParams_ = QzHeldList(ReplaceList(outParams_, c, QZCID_PARAMETEROUT, GetID()), GetID());
    if (c->SeekIdentifier(kIdInputs)) {
        // These lists are members, so they are emptied and refilled instead of replaced. SetOwner
        // is needed for each entry because a QzBehaviorIO does not save its owner.
        inputs_.Clear();
        c->ReadObjectArray(&inputs_, QZCID_BEHAVIORIO);
        inputs_.KeepOnly(QZCID_BEHAVIORIO, GetID());
        for (inputs_.Reset(); !inputs_.EndOfList(); inputs_.Next())
            if (QzObject* o = inputs_.GetData(); o && o->GetClassID() == QZCID_BEHAVIORIO)
                static_cast<QzBehaviorIO*>(o)->SetOwner(this);
    }
    if (c->SeekIdentifier(kIdOutputs)) {
        outputs_.Clear();
        c->ReadObjectArray(&outputs_, QZCID_BEHAVIORIO);
        outputs_.KeepOnly(QZCID_BEHAVIORIO, GetID());
        for (outputs_.Reset(); !outputs_.EndOfList(); outputs_.Next())
            if (QzObject* o = outputs_.GetData(); o && o->GetClassID() == QZCID_BEHAVIORIO)
                static_cast<QzBehaviorIO*>(o)->SetOwner(this);
    }
    if (c->SeekIdentifier(kIdOperations))
        operations_ = QzHeldList(ReplaceList(operations_, c, QZCID_PARAMETEROPERATION, GetID()), GetID());
    if (c->SeekIdentifier(kIdLocals))
        locals_ = QzHeldList(ReplaceList(locals_, c, QZCID_PARAMETEROUT, GetID()), GetID());
    // The order of the end matters. Types are fitted once all three parameter lists are in place,
    // the graph cache is dropped because the lists it was built from have changed, and the load
    // callback comes last, when the behavior is complete.
    FitPrototypeTypes(this);
    InvalidateGraphCache();
    if (callbackMask_ & QZCBMASK_LOAD) CallCallbackFunction(QZCB_LOAD, nullptr);
    return QZ_OK;
}

QzStateChunk* QzBehavior::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzBehaviorBeginChunk(QZCID_BEHAVIOR, QzObject::SaveState(flags));
    if (!c) return nullptr;
    // Writes the count, then an id and a sub-chunk per entry. An entry whose object is gone still
    // writes both, as 0 and null, so that the count stays true for readStates.
    auto writeStates = [c](QzObjectArray* list, std::uint32_t childFlags) {
        int count = list ? list->GetCount() : 0;
        c->WriteDword(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) {
            QzObject* o = list->Seek(i);
            if (!o) {
                c->WriteObjectID(0);
                c->WriteSubChunk(nullptr);
                continue;
            }
            c->WriteObjectID(o->GetID());
            QzStateChunk* sub = o->SaveState(childFlags);
            c->WriteSubChunk(sub);
            // The sub-chunk still belongs to this method after being written, so it is deleted
            // here.
            DeleteQzStateChunk(sub);
        }
    };
    if (flags & 0x100) {
        c->WriteIdentifier(kIdSubBehaviors);
        // The same flags go down to each sub-behavior, so one call takes the state of the whole
        // tree.
        writeStates(subBehaviors_, flags);
    }
    if (!(flags_ & QZBEHAVIOR_FROMPROTOTYPE) && (flags & 0x20000)) {
        c->WriteIdentifier(kIdLocals);
        // Flags of exactly 0x20100 ask the locals for a state with 0x40. Any other value with bit
        // 0x20000, such as 0x20000 alone, asks them for everything.
        writeStates(locals_, flags == 0x20100 ? 0x40u : 0xFFFFFFFFu);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzBehavior::ReadState(QzStateChunk* c) {
    if (!c) return QZERR_INVALIDPARAMETER;
    c->StartRead();
    QzObject::ReadState(c);
    c->StartRead();
    auto readStates = [c]() {
        std::int32_t count = c->ReadInt();
        // Each entry takes up some data, so a count above the chunk's data size cannot be real: a
        // damaged count of a million in a small chunk ends the reading here rather than looping.
        if (count < 0 || static_cast<std::uint32_t>(count) > c->GetDataSize()) return;
        for (int i = 0; i < count; ++i) {
            QZ_ID id = c->ReadObjectID();
            QzStateChunk* sub = c->ReadSubChunk();
            QzObject* o = QzGetObject(id);
            // State is applied in place to the live object with that id. If it no longer exists,
            // its sub-chunk has still been read, which keeps the next entry aligned.
            if (o && sub) o->ReadState(sub);
            if (sub) DeleteQzStateChunk(sub);
        }
    };
    if (c->SeekIdentifier(kIdSubBehaviors)) readStates();
    if (c->SeekIdentifier(kIdLocals)) readStates();
    if (callbackMask_ & QZCBMASK_RESET) CallCallbackFunction(QZCB_READSTATE, nullptr);
    return QZ_OK;
}

QZERROR QzBehavior::MakeCopyTarget(char* name, QzObject** target) {
    // Noted before PrepareCopyTarget runs, because afterwards *target is filled in both cases.
    const bool given = target && *target;
    if (QZERROR r = PrepareCopyTarget(target, QZCID_BEHAVIOR, [&] { return CreateQzBehavior(name); }); r != QZ_OK)
        return r;
    // A target made here must take the object part; a given one keeps going.
    QZERROR r = QzObject::CreateCopy(name, target);
    return given ? QZ_OK : r;
}

QZERROR QzBehavior::CreateCopy(char* name, QzObject** target) {
    // Making the target and filling it are separate steps, so that CopyInto can make targets for
    // sub-behaviors without calling CreateCopy recursively.
    if (QZERROR r = MakeCopyTarget(name, target); r != QZ_OK) return r;
    return CopyInto(static_cast<QzBehavior*>(*target));
}

namespace {

template <typename T>
QZERROR CopyMember(T* source, T** copy) {
    // Starting from null makes the member's own CreateCopy create the object.
    QzObject* made = nullptr;
    QZERROR r = source->CreateCopy(source->GetName(), &made);
    *copy = static_cast<T*>(made);
    // Success without an object becomes an error, so callers may use the copy without a null test
    // once they see QZ_OK.
    if (r == QZ_OK && !made) r = QZERR_OUTOFMEMORY;
    return r;
}

}  // namespace

QZERROR QzBehavior::CopyInto(QzBehavior* t) {
    if (!t || t == this) return QZERR_INVALIDPARAMETER;
    // Behaviors being copied wait on a stack of their own, each copy made
    // whole before it joins the copy of its parent as before, so that graphs
    // nested to any depth are copied in one frame.
    struct Pending {
        QzBehavior* source;
        QzBehavior* copy;
        int next;
    };
    std::vector<Pending> pending;
    auto start = [&](QzBehavior* source, QzBehavior* copy) {
        source->StartCopyInto(copy);
        pending.push_back({source, copy, 0});
    };
    start(this, t);
    QZERROR result = QZ_OK;
    // If A holds B and C, and B holds D, the starts run A, B, D. D is then finished and joins B, B
    // is finished and joins A, C follows, and A is finished last. A failure stops new starts, but
    // the loop still unwinds the stack and closes what was opened.
    while (!pending.empty()) {
        Pending& at = pending.back();
        if (result == QZ_OK && at.next < at.source->GetSubBehaviorCount()) {
            QzBehavior* sub = at.source->GetSubBehavior(at.next++);
            if (!sub) continue;
            QzObject* made = nullptr;
            result = sub->MakeCopyTarget(sub->GetName(), &made);
            if (result == QZ_OK && !made) result = QZERR_OUTOFMEMORY;
            // The push may move the vector's storage and leave `at` dangling, which is why the
            // index is advanced earlier and nothing reads `at` after this line.
            if (result == QZ_OK) start(sub, static_cast<QzBehavior*>(made));
            continue;
        }
        // Taken by value, since pop_back destroys the entry.
        const Pending done = at;
        pending.pop_back();
        // Ends the hold placed by StartCopyInto. It runs on failure too, so the copy is not left
        // with its ordering suspended.
        done.copy->ReleaseSubBehaviorOrder();
        if (result == QZ_OK) result = done.source->FinishCopyInto(done.copy);
        // Closed on failure too: a table left open would translate the ids of
        // the next load or copy with stale entries.
        if (done.source->flags_ & QZBEHAVIOR_TOPLEVEL) Om()->EndIdRemap();
        // The outermost copy has no parent to join here. For the others, a stack of one means the
        // parent is `t` itself, which may have an owner to hand down.
        if (result != QZ_OK || pending.empty()) continue;
        // Copies made here have no owner, nor has anything in them: joining
        // one of them needs no walk of the copy to hand the owner down.
        if (pending.size() > 1)
            pending.back().copy->JoinSubBehavior(done.copy);
        else
            t->AddSubBehavior(done.copy);
        // Entered after any EndIdRemap above, so that the pair is known while the parent's links
        // and parameters are translated.
        Record(done.copy, done.source);
    }
    return result;
}

void QzBehavior::StartCopyInto(QzBehavior* t) {
    t->priority_ = priority_;
    t->type_ = type_;
    t->compatibleClass_ = compatibleClass_;
    t->modificationFlags_ = modificationFlags_;
    t->flags_ = flags_;
    t->prototype_ = prototype_;
    t->function_ = function_;
    t->SetCallbackFunction(callback_, callbackMask_, callbackArgument_);
    // The copy gets a chunk of its own. It still holds the source's ids until the end of
    // FinishCopyInto.
    if (interfaceChunk_) t->SetInterfaceChunk(CreateQzStateChunk(interfaceChunk_));

    if (QzParameterIn* source = GetTargetParameter()) {
        // Creates the target parameter of the copy, which then takes either the shared or the
        // direct source. Both still lead to the source graph's objects, and fixIn in the parent's
        // finish moves them if they were copied too.
        t->UseTarget(1);
        if (QzParameterIn* copy = t->GetTargetParameter()) {
            Record(copy, source);
            if (QzParameterIn* shared = source->GetSharedSource())
                copy->ShareSourceWith(shared);
            else
                copy->SetDirectSource(source->GetDirectSource());
        }
    }
    const bool top = (flags_ & QZBEHAVIOR_TOPLEVEL) != 0;
    // The table starts one past the highest id in use, so at 121 when that is 120. It stays open
    // until CopyInto has finished this source.
    if (top) Om()->BeginIdRemap(static_cast<int>(Om()->GetHighestId()) + 1);
    Record(t, this);
    // Inputs and outputs are made before any sub-behavior or link, because FinishCopyInto finds
    // the ends of the copied links through these records.
    for (int i = 0; i < GetInputCount(); ++i)
        if (QzBehaviorIO* io = GetInput(i)) Record(t->CreateInput(io->GetName()), io);
    for (int i = 0; i < GetOutputCount(); ++i)
        if (QzBehaviorIO* io = GetOutput(i)) Record(t->CreateOutput(io->GetName()), io);
    // The copies come in this list's order, already sorted.
    t->HoldSubBehaviorOrder();
}

// Runs after all sub-behaviors have joined the copy. The steps build on each other: links need the
// recorded inputs and outputs, exported parameters need the recorded operations and sub-behaviors,
// and the fix-up needs all of them.
QZERROR QzBehavior::FinishCopyInto(QzBehavior* t) {
    const bool top = (flags_ & QZBEHAVIOR_TOPLEVEL) != 0;
    QZERROR result = QZ_OK;
    // The loop runs once. It gives every failing step a common way out through break to the single
    // return.
    do {
        for (int i = 0; i < GetSubBehaviorLinkCount() && result == QZ_OK; ++i) {
            QzBehaviorLink* link = GetSubBehaviorLink(i);
            if (!link) continue;
            QzBehaviorLink* copy = nullptr;
            result = CopyMember(link, &copy);
            if (result != QZ_OK) break;
            Record(copy, link);
            QzObject* in = Remapped(link->GetInID());
            QzObject* out = Remapped(link->GetOutID());
            // The end must be exactly of class QZCID_BEHAVIORIO. Otherwise null is passed, the
            // setter refuses it, and the copy keeps the end it took from the source link.
            copy->SetInBehaviorIO(in && in->GetClassID() == QZCID_BEHAVIORIO ? static_cast<QzBehaviorIO*>(in)
                                                                             : nullptr);
            copy->SetOutBehaviorIO(out && out->GetClassID() == QZCID_BEHAVIORIO ? static_cast<QzBehaviorIO*>(out)
                                                                                : nullptr);
            t->AddSubBehaviorLink(copy);
        }
        if (result != QZ_OK) break;
        for (int i = 0; i < GetParameterOperationCount() && result == QZ_OK; ++i) {
            QzParameterOperation* op = GetParameterOperation(i);
            if (!op) continue;
            QzParameterOperation* copy = nullptr;
            result = CopyMember(op, &copy);
            if (result != QZ_OK) break;
            Record(copy, op);
            // Copying an operation also yields its parameters, which are recorded so that exports
            // and connections to them can be translated below.
            Record(copy->GetInParameter1(), op->GetInParameter1());
            Record(copy->GetInParameter2(), op->GetInParameter2());
            Record(copy->GetOutParameter(), op->GetOutParameter());
            t->AddParameterOperation(copy);
        }
        if (result != QZ_OK) break;
        for (int i = 0; i < GetInputParameterCount() && result == QZ_OK; ++i) {
            QzParameterIn* p = GetInputParameter(i);
            if (!p) continue;
            // A parameter owned by this behavior is copied. Any other one is an export from inside
            // the graph, so the copy exports the counterpart recorded earlier instead of making a
            // second parameter.
            if (p->GetOwner() == this) {
                QzParameterIn* copy = nullptr;
                result = CopyMember(p, &copy);
                if (result != QZ_OK) break;
                // A top-level copy starts without the outside source. In a nested one the source
                // is kept for now, and the parent's fixIn redirects it.
                if (top) copy->SetDirectSource(nullptr);
                t->AddInputParameter(copy);
                Record(copy, p);
            } else if (QzObject* o = Remapped(p->GetID()); o && QzIsChildClassOf(o, QZCID_PARAMETERIN)) {
                t->ExportInputParameter(static_cast<QzParameterIn*>(o));
            }
        }
        if (result != QZ_OK) break;
        for (int i = 0; i < GetOutputParameterCount() && result == QZ_OK; ++i) {
            QzParameterOut* p = GetOutputParameter(i);
            if (!p) continue;
            if (p->GetOwner() == this) {
                QzParameterOut* copy = nullptr;
                result = CopyMember(p, &copy);
                if (result != QZ_OK) break;
                t->AddOutputParameter(copy);
                Record(copy, p);
                // The same rule for outputs: a top-level copy does not write to the destinations
                // of its source.
                if (top) copy->RemoveAllDestinations();
            } else if (QzObject* o = Remapped(p->GetID()); o && QzIsChildClassOf(o, QZCID_PARAMETEROUT)) {
                t->ExportOutputParameter(static_cast<QzParameterOut*>(o));
            }
        }
        if (result != QZ_OK) break;
        for (int i = 0; i < GetLocalParameterCount() && result == QZ_OK; ++i) {
            QzParameterLocal* p = GetLocalParameter(i);
            if (!p) continue;
            QzParameterLocal* copy = nullptr;
            result = CopyMember(p, &copy);
            if (result != QZ_OK) break;
            Record(copy, p);
            t->AddLocalParameter(copy);
        }
        if (result != QZ_OK) break;
        // Destinations of the copied locals, now that every local exists.
        for (int i = 0; i < t->GetLocalParameterCount(); ++i)
            if (QzParameterLocal* l = t->GetLocalParameter(i)) {
                // The destinations are gathered first, since removing and adding them changes the
                // list being walked. One without a copy is added back as it was.
                int n = l->GetDestinationCount();
                std::vector<QzParameterOut*> dst;
                for (int k = 0; k < n; ++k) dst.push_back(l->GetDestination(k));
                l->RemoveAllDestinations();
                for (QzParameterOut* d : dst) {
                    QzObject* m = d ? Remapped(d->GetID()) : nullptr;
                    l->AddDestination(m && QzIsChildClassOf(m, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(m)
                                                                                   : d);
                }
            }

        // Fix-up: every connection inside the copy points at the copy's objects.
        auto fixOut = [](QzParameterOut* out) {
            if (!out) return;
            int n = out->GetDestinationCount();
            std::vector<QzParameterOut*> dst;
            for (int k = 0; k < n; ++k) dst.push_back(out->GetDestination(k));
            // The list is rebuilt just when something moved. With destinations a and x, where only
            // a was copied as b, the result is b and x in the same order, so connections leading
            // out of the graph survive.
            bool changed = false;
            for (auto& d : dst) {
                QzObject* m = d ? Remapped(d->GetID()) : nullptr;
                if (m && m != d && QzIsChildClassOf(m, QZCID_PARAMETEROUT)) {
                    d = static_cast<QzParameterOut*>(m);
                    changed = true;
                }
            }
            if (!changed) return;
            out->RemoveAllDestinations();
            for (QzParameterOut* d : dst)
                if (d) out->AddDestination(d);
        };
        auto fixIn = [](QzParameterIn* in) {
            if (!in) return;
            // An input has a shared or a direct source, and the shared one is tried first. A
            // source without a copy is left connected.
            if (QzParameterIn* shared = in->GetSharedSource()) {
                QzObject* m = Remapped(shared->GetID());
                if (m && m != shared && QzIsChildClassOf(m, QZCID_PARAMETERIN))
                    in->ShareSourceWith(static_cast<QzParameterIn*>(m));
            } else if (QzParameterOut* direct = in->GetDirectSource()) {
                QzObject* m = Remapped(direct->GetID());
                if (m && m != direct && QzIsChildClassOf(m, QZCID_PARAMETEROUT))
                    in->SetDirectSource(static_cast<QzParameterOut*>(m));
            }
        };
        // Walks the direct sub-behaviors alone, since each deeper graph did this for its own when
        // it was finished.
        for (int i = 0; i < t->GetSubBehaviorCount(); ++i) {
            QzBehavior* sub = t->GetSubBehavior(i);
            if (!sub) continue;
            for (int k = 0; k < sub->GetOutputParameterCount(); ++k) fixOut(sub->GetOutputParameter(k));
            for (int k = 0; k < sub->GetInputParameterCount(); ++k) fixIn(sub->GetInputParameter(k));
            fixIn(sub->GetTargetParameter());
        }
        for (int i = 0; i < t->GetParameterOperationCount(); ++i) {
            QzParameterOperation* op = t->GetParameterOperation(i);
            if (!op) continue;
            fixOut(op->GetOutParameter());
            fixIn(op->GetInParameter1());
            fixIn(op->GetInParameter2());
        }
        // Comes last, when every copied object has been recorded, and before CopyInto closes the
        // table.
        if (QzStateChunk* chunk = t->GetInterfaceChunk()) chunk->RemapObjectIds();
    } while (false);
    return result;
}
