// Behaviors made from prototypes, and prototypes generated from behaviors.
#include <map>
#include <unordered_set>
#include <vector>

#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterOperation.h"

// Turns a prototype into a live behavior and writes a live behavior back out as a prototype.
// Building has two phases around the children: BeginFromPrototype gives a behavior its name,
// callback, inputs and outputs, its children are then built whole, and FinishFromPrototype adds
// the operations, parameters and links that refer to those children by index. Generating follows
// the same order, with DescribeGraph declaring a graph's contents once its sub-prototypes have
// their indices. The two entry points that take a GUID look the prototype up and pass it to the
// matching function that takes a prototype.
long QzBehavior::InitFromGuid(QzGUID guid) {
    QzBehaviorPrototype* p = QzGetPrototypeFromGuid(guid);
    if (!p) return 0;
    long r = InitFromPrototype(p);
    flags_ |= QZBEHAVIOR_FROMPROTOTYPE;
    return r;
}

long QzBehavior::InitFctPtrFromGuid(QzGUID guid) {
    QzBehaviorPrototype* p = QzGetPrototypeFromGuid(guid);
    if (!p) return QZERR_INVALIDPARAMETER;
    return InitFctPtrFromPrototype(p);
}

// Rebinds only the callback, the flags and the function; name, type, parameters and graph stay as
// they are. flags_ is assigned rather than merged, so earlier flags are dropped and the
// use-function bit has to be added after that assignment. A prototype without a function leaves
// function_ untouched.
long QzBehavior::InitFctPtrFromPrototype(QzBehaviorPrototype* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    SetCallbackFunction(p->GetBehaviorCallbackFct(), p->GetBehaviorCallbackMask(), p->GetBehaviorCallbackArgument());
    flags_ = p->GetBehaviorFlags() | QZBEHAVIOR_FROMPROTOTYPE;
    if (p->GetFunction()) {
        function_ = p->GetFunction();
        flags_ |= QZBEHAVIOR_USEFUNCTION;
    }
    return QZ_OK;
}

namespace {

// Looks up an index that comes from a prototype's descriptor. An index out of range gives null,
// and so does a slot that holds null, so callers need one test for both. With three entries, 0 to
// 2 are looked up while -1 and 3 give null.
template <typename T>
T* Remembered(const std::vector<T*>& table, int index) {
    return (index >= 0 && index < static_cast<int>(table.size())) ? table[index] : nullptr;
}

}  // namespace

// If this behavior's own first part fails, that error is returned as it is; a failure further down
// comes back as QZERR_INVALIDPROTOTYPE. On failure this behavior is not destroyed and may be left
// partly built. For A holding B holding C the order is: begin A, begin B, begin C, finish C, join
// C to B, finish B, add B to A, finish A.
long QzBehavior::InitFromPrototype(QzBehaviorPrototype* p) {
    if (!p) return QZERR_INVALIDPARAMETER;
    // Each behavior's own part, then its sub-behaviors made in order (each
    // whole before it is added), then the rest of it, which names them. The
    // behaviors being made wait on a stack of their own, so that prototypes
    // nested to any depth are made in this frame; a prototype met again
    // inside itself would never end and makes the prototype invalid.
    struct Making {
        QzBehavior* b;
        QzBehaviorPrototype* p;
        // Finished children in prototype order. A child that fails ends the whole build instead of
        // leaving a gap, so subs[i] comes from sub-prototype i, which the indices in the
        // descriptors rely on.
        std::vector<QzBehavior*> subs;
        // Index of the sub-prototype to make next. It advances once the child has been joined, so
        // while a child is on the stack its maker's next still names it.
        int next;
    };
    std::vector<Making> making;
    // Holds the prototypes now on the stack, not all those met so far. An entry is erased when its
    // behavior is finished, so two siblings may share a prototype, while one that contains itself,
    // directly or deeper down, is refused.
    std::unordered_set<QzBehaviorPrototype*> inside;
    // The bottom entry is this behavior, which was not created here, so the unwinding stops above
    // it.
    auto fail = [&](long r) {
        // Each behavior below this one goes with those it holds, as its
        // maker would have destroyed it.
        while (making.size() > 1) {
            QzDestroyObject(making.back().b);
            making.pop_back();
        }
        return r;
    };
    if (long r = BeginFromPrototype(p); r != 0) return r;
    making.push_back({this, p, {}, 0});
    inside.insert(p);
    while (!making.empty()) {
        Making& m = making.back();
        // A prototype with a function has its sub-prototypes passed over and goes straight to
        // being finished.
        if (!m.p->GetFunction() && m.next < m.p->GetSubProtoCount()) {
            QzBehaviorPrototype* sp = m.p->GetSubPrototype(m.next);
            if (!sp || inside.count(sp)) return fail(QZERR_INVALIDPROTOTYPE);
            QzBehavior* b = CreateQzBehavior(sp->GetName());
            if (!b) return fail(QZERR_INVALIDPROTOTYPE);
            // The new behavior is not on the stack yet, so fail would not reach it; it has to be
            // destroyed here first.
            if (b->BeginFromPrototype(sp) != 0) {
                QzDestroyObject(b);
                return fail(QZERR_INVALIDPROTOTYPE);
            }
            // Growing the vector may move its entries and leave m dangling, so m must not be used
            // after this; the next turn takes a fresh reference.
            making.push_back({b, sp, {}, 0});
            inside.insert(sp);
            continue;
        }
        m.b->FinishFromPrototype(m.p, m.subs);
        // Copied out because pop_back destroys the entry m refers to.
        QzBehavior* made = m.b;
        inside.erase(m.p);
        making.pop_back();
        if (making.empty()) break;
        Making& maker = making.back();
        // Behaviors made here have no owner, nor has anything in them:
        // joining one of them needs no walk of it to hand the owner down.
        if (making.size() > 1)
            maker.b->JoinSubBehavior(made);
        else
            maker.b->AddSubBehavior(made);
        maker.subs.push_back(made);
        ++maker.next;
    }
    return QZ_OK;
}

// Sets up what needs no children. The inputs and outputs must exist before the maker's
// FinishFromPrototype runs, since its links find them by position; creating them in list order
// keeps those positions equal to the descriptor indices on a behavior that starts with none. An
// error can leave some of them created, and InitFromPrototype then destroys a nested behavior
// whole.
long QzBehavior::BeginFromPrototype(QzBehaviorPrototype* p) {
    SetName(p->GetName());
    prototype_ = p->GetGuid();
    flags_ = p->GetBehaviorFlags() | QZBEHAVIOR_FROMPROTOTYPE;
    type_ = p->GetBehaviorType();
    SetCallbackFunction(p->GetBehaviorCallbackFct(), p->GetBehaviorCallbackMask(), p->GetBehaviorCallbackArgument());
    compatibleClass_ = p->GetApplyToClassID();
    if (p->GetFunction()) {
        function_ = p->GetFunction();
        flags_ |= QZBEHAVIOR_USEFUNCTION;
    }
    for (int i = 0; i < p->GetInputCount(); ++i) {
        QzBehaviorIO* io = CreateInput(p->GetInIOList()[i]->name);
        if (!io) return QZERR_INVALIDPROTOTYPE;
        io->SetFlags(p->GetInIOList()[i]->flags);
    }
    for (int i = 0; i < p->GetOutputCount(); ++i) {
        QzBehaviorIO* io = CreateOutput(p->GetOutIOList()[i]->name);
        if (!io) return QZERR_INVALIDPROTOTYPE;
        io->SetFlags(p->GetOutIOList()[i]->flags);
    }
    // The same test decides in InitFromPrototype whether sub-prototypes are made, so sub-behaviors
    // are only added to a behavior that was switched to a graph here.
    if (!p->GetFunction()) UseGraph();
    return QZ_OK;
}

// The order matters: operations come first because exported parameters refer to them, and
// parameters come before parameter links because the links find them by position. A parameter or
// parameter link whose index leads nowhere is skipped without an error being reported.
void QzBehavior::FinishFromPrototype(QzBehaviorPrototype* p, const std::vector<QzBehavior*>& subs) {
    std::vector<QzParameterOperation*> ops;
    for (int i = 0; i < p->GetOperationCount(); ++i) {
        const QZOPERATION_DESC* d = p->GetOperationList()[i];
        QzParameterOperation* op =
            CreateQzParameterOperation(d->name, d->operation, d->outputType, d->firstType, d->secondType);
        if (op) AddParameterOperation(op);
        // A null is stored too when creation fails, so that the operations after it keep the index
        // the descriptors use for them.
        ops.push_back(op);
    }
    for (int i = 0; i < p->GetInParameterCount(); ++i) {
        const QZPARAMETER_DESC* d = p->GetInParameterList()[i];
        if (d->origin == QZPARAMORIGIN_DECLARED) {
            CreateInputParameter(d->name, d->type);
        } else if (d->origin == QZPARAMORIGIN_SUBPROTO) {
            // For an exported parameter defaultSize is not a size but the parameter's position in
            // the sub-behavior: ownerIndex 2 with defaultSize 1 exports input parameter 1 of
            // subs[2].
            QzBehavior* sub = Remembered(subs, d->ownerIndex);
            if (QzParameterIn* in = sub ? sub->GetInputParameter(d->defaultSize) : nullptr) ExportInputParameter(in);
        } else if (d->origin == QZPARAMORIGIN_OPERATION) {
            QzParameterOperation* op = Remembered(ops, d->ownerIndex);
            QzParameterIn* in = nullptr;
            // Here defaultSize picks the operand, 0 for the first and 1 for the second; with
            // another value in stays null and nothing is exported.
            if (op && d->defaultSize == 0) in = op->GetInParameter1();
            if (op && d->defaultSize == 1) in = op->GetInParameter2();
            if (in) {
                // The declared name is put on the operation's own parameter, whereas one exported
                // from a sub-behavior is not renamed.
                in->SetName(d->name);
                ExportInputParameter(in);
            }
        }
    }
    for (int i = 0; i < p->GetOutParameterCount(); ++i) {
        const QZPARAMETER_DESC* d = p->GetOutParameterList()[i];
        if (d->origin == QZPARAMORIGIN_DECLARED) {
            CreateOutputParameter(d->name, d->type);
        } else if (d->origin == QZPARAMORIGIN_SUBPROTO) {
            QzBehavior* sub = Remembered(subs, d->ownerIndex);
            if (QzParameterOut* out = sub ? sub->GetOutputParameter(d->defaultSize) : nullptr)
                ExportOutputParameter(out);
        } else if (d->origin == QZPARAMORIGIN_OPERATION) {
            QzParameterOperation* op = Remembered(ops, d->ownerIndex);
            if (QzParameterOut* out = op ? op->GetOutParameter() : nullptr) {
                out->SetName(d->name);
                ExportOutputParameter(out);
            }
        }
    }
    for (int i = 0; i < p->GetLocalParameterCount(); ++i) {
        const QZPARAMETER_DESC* d = p->GetLocalParameterList()[i];
        QzParameterLocal* local = CreateLocalParameter(d->name, d->type);
        if (!local) continue;
        // Text wins over raw bytes when both are given, and bytes count only with a non-zero size.
        // With neither, the local keeps the value it was created with.
        if (d->defaultText)
            local->SetStringValue(d->defaultText);
        else if (d->defaultBuffer && d->defaultSize != 0)
            local->SetValue(d->defaultBuffer, d->defaultSize);
    }
    for (int i = 0; i < p->GetBehaviorLinkCount(); ++i) {
        const QZBEHAVIORLINK_DESC* d = p->GetBehaviorLinkList()[i];
        QzBehaviorIO* from = nullptr;
        QzBehaviorIO* to = nullptr;
        // Seen from inside the graph, this behavior's inputs are sources and its outputs are
        // targets, the reverse of a sub-behavior's. A source of QZ_PROTOTYPE_SELF with sourceIO 0
        // and a target of 2 with targetIO 1 joins this behavior's input 0 to input 1 of subs[2].
        if (d->sourceBehavior == QZ_PROTOTYPE_SELF) {
            from = GetInput(d->sourceIO);
        } else if (QzBehavior* s = Remembered(subs, d->sourceBehavior)) {
            from = s->GetOutput(d->sourceIO);
        }
        if (d->targetBehavior == QZ_PROTOTYPE_SELF) {
            to = GetOutput(d->targetIO);
        } else if (QzBehavior* t = Remembered(subs, d->targetBehavior)) {
            to = t->GetInput(d->targetIO);
        }
        QzBehaviorLink* link = CreateQzBehaviorLink(d->name);
        if (!link) continue;
        // An end that was not found stays unset, yet the link is still added with its delay.
        if (from) link->SetInBehaviorIO(from);
        if (to) link->SetOutBehaviorIO(to);
        link->SetInitialActivationDelay(d->delay);
        AddSubBehaviorLink(link);
    }
    for (int i = 0; i < p->GetParameterLinkCount(); ++i) {
        const QZPARAMETERLINK_DESC* d = p->GetParameterLinkList()[i];
        QzObject* source = nullptr;
        QzObject* target = nullptr;
        switch (d->sourceKind) {
        case QZPLINK_SRC_IN:
            source = GetInputParameter(d->sourceParameter);
            break;
        case QZPLINK_SRC_SUBOUT:
            if (QzBehavior* s = Remembered(subs, d->sourceOwner)) source = s->GetOutputParameter(d->sourceParameter);
            break;
        case QZPLINK_SRC_OPERATION:
            if (QzParameterOperation* op = Remembered(ops, d->sourceOwner)) source = op->GetOutParameter();
            break;
        case QZPLINK_SRC_LOCAL:
            source = GetLocalParameter(d->sourceParameter);
            break;
        default:
            break;
        }
        switch (d->targetKind) {
        case QZPLINK_DST_SUBIN:
            if (QzBehavior* t = Remembered(subs, d->targetOwner)) target = t->GetInputParameter(d->targetParameter);
            break;
        case QZPLINK_DST_OPERATION:
            if (QzParameterOperation* op = Remembered(ops, d->targetOwner))
                target = d->targetParameter == 0   ? op->GetInParameter1()
                         : d->targetParameter == 1 ? op->GetInParameter2()
                                                   : nullptr;
            break;
        case QZPLINK_DST_OUT:
            target = GetOutputParameter(d->targetParameter);
            break;
        case QZPLINK_DST_LOCAL:
            target = GetLocalParameter(d->targetParameter);
            break;
        default:
            break;
        }
        // Drops a link with an unresolved end, for example an operation target whose
        // targetParameter is 2, which names neither operand.
        if (!source || !target) continue;
        bool sourceIn = QzIsChildClassOf(source, QZCID_PARAMETERIN);
        bool sourceOut = QzIsChildClassOf(source, QZCID_PARAMETEROUT);
        // The classes of the two ends, not the descriptor kinds, decide how they are joined. An
        // input fed by an input shares its source, an input fed by an output reads it directly,
        // and an output fed by an output becomes its destination. An input feeding an output
        // matches no branch and joins nothing.
        if (QzIsChildClassOf(target, QZCID_PARAMETERIN)) {
            auto* in = static_cast<QzParameterIn*>(target);
            if (sourceIn)
                in->ShareSourceWith(static_cast<QzParameterIn*>(source));
            else if (sourceOut)
                in->SetDirectSource(static_cast<QzParameterOut*>(source));
        } else if (sourceOut && QzIsChildClassOf(target, QZCID_PARAMETEROUT)) {
            static_cast<QzParameterOut*>(source)->AddDestination(static_cast<QzParameterOut*>(target));
        }
    }
}

// A behavior that already carries a GUID is not described again; the prototype registered under it
// is used. Only the top prototype can be given a new GUID, since sub-behaviors are started with 0.
// If A holds B, and B holds C which has a GUID, C is declared in B at once, then B is described
// and declared in A, and A is described last.
QzBehaviorPrototype* QzBehavior::GeneratePrototype(const char* name, unsigned long, int makeGuid) {
    // Each sub-behavior's prototype is declared once made whole, then the
    // rest of its graph's, which names them. The behaviors whose prototypes
    // are being made wait on a stack of their own, so that graphs nested to
    // any depth are described in this frame.
    struct Generating {
        QzBehavior* b;
        QzBehaviorPrototype* p;
        // Maps a sub-behavior's ID to the index DeclareSubPrototype returned for it; DescribeGraph
        // names sub-behaviors by these indices.
        std::map<QZ_ID, int> subIndex;
        int next;
        int count;
    };
    std::vector<Generating> open;
    // Pushes an entry only when it makes a new prototype, so the callers tell the outcomes apart
    // by whether the stack grew. A GUID counts as set only when both d1 and d2 are non-zero.
    auto start = [&open](QzBehavior* b, const char* n, int guid) {
        if (b->prototype_.d1 != 0 && b->prototype_.d2 != 0) return QzGetPrototypeFromGuid(b->prototype_);
        QzBehaviorPrototype* made = CreateQzBehaviorPrototype(n);
        if (!made) return made;
        made->SetBehaviorFlags(b->flags_);
        made->SetBehaviorType(b->type_);
        made->SetApplyToClassID(b->compatibleClass_);
        if (guid) made->SetGuid(QzGetSecureGuid());
        open.push_back({b, made, {}, 0, b->GetSubBehaviorCount()});
        return made;
    };
    QzBehaviorPrototype* top = start(this, name, makeGuid);
    if (open.empty()) return top;
    for (;;) {
        Generating& g = open.back();
        if (g.next < g.count) {
            // next moves on before start is called, because start may grow the stack and leave g
            // dangling; after that call open.back() is used instead.
            QzBehavior* sub = g.b->GetSubBehavior(g.next++);
            if (!sub) continue;
            const std::size_t depth = open.size();
            QzBehaviorPrototype* sp = start(sub, sub->GetName(), 0);
            // A prototype of its own or none: declared at once.
            if (open.size() == depth) open.back().subIndex[sub->GetID()] = open.back().p->DeclareSubPrototype(sp);
            continue;
        }
        g.b->DescribeGraph(g.p, g.subIndex);
        // Moved out before pop_back destroys the entry, since its behavior and prototype are still
        // needed to declare it in the parent that is then on top.
        const Generating done = std::move(g);
        open.pop_back();
        if (open.empty()) return done.p;
        open.back().subIndex[done.b->GetID()] = open.back().p->DeclareSubPrototype(done.p);
    }
}

// Needs subIndex to be filled already. Operations are declared before the exports and parameter
// links, which look them up in opIndex.
void QzBehavior::DescribeGraph(QzBehaviorPrototype* p, std::map<QZ_ID, int>& subIndex) {
    std::map<QZ_ID, int> opIndex;
    const int subCount = GetSubBehaviorCount();
    for (int i = 0; i < GetInputCount(); ++i) p->DeclareInput(GetInput(i) ? GetInput(i)->GetName() : nullptr);
    for (int i = 0; i < GetOutputCount(); ++i) p->DeclareOutput(GetOutput(i) ? GetOutput(i)->GetName() : nullptr);

    // Gives QZ_PROTOTYPE_SELF both for a missing end and for one whose owner is not a known
    // sub-behavior.
    auto behaviorIndex = [&](QzBehaviorIO* io) {
        if (!io) return static_cast<int>(QZ_PROTOTYPE_SELF);
        auto it = subIndex.find(io->GetOwnerID());
        return it == subIndex.end() ? static_cast<int>(QZ_PROTOTYPE_SELF) : it->second;
    };
    for (int i = 0; i < GetSubBehaviorLinkCount(); ++i) {
        QzBehaviorLink* link = GetSubBehaviorLink(i);
        if (!link) continue;
        QzBehaviorIO* in = link->GetInBehaviorIO();
        QzBehaviorIO* out = link->GetOutBehaviorIO();
        int sb = behaviorIndex(in), tb = behaviorIndex(out);
        int sio = -1, tio = -1;
        if (in) {
            QzBehavior* owner = in->GetOwner();
            // A source on this graph's own side is one of its inputs, while a source on a
            // sub-behavior is one of that behavior's outputs, matching how FinishFromPrototype
            // reads the pair back. A missing end keeps position -1.
            sio = (sb == QZ_PROTOTYPE_SELF || !owner) ? GetInputPosition(in) : owner->GetOutputPosition(in);
        }
        if (out) {
            QzBehavior* owner = out->GetOwner();
            tio = (tb == QZ_PROTOTYPE_SELF || !owner) ? GetOutputPosition(out) : owner->GetInputPosition(out);
        }
        p->DeclareBehaviorLink(link->GetName(), sb, sio, tb, tio, link->GetInitialActivationDelay());
    }
    const int opCount = GetParameterOperationCount();
    for (int i = 0; i < opCount; ++i) {
        QzParameterOperation* op = GetParameterOperation(i);
        if (!op) continue;
        QzParameterIn* a = op->GetInParameter1();
        QzParameterIn* b = op->GetInParameter2();
        QzParameterOut* r = op->GetOutParameter();
        opIndex[op->GetID()] = p->DeclareOperation(op->GetName(), op->GetOperationGuid(), a ? a->GetGUID() : QzGUID{},
                                                   b ? b->GetGUID() : QzGUID{}, r ? r->GetGUID() : QzGUID{});
    }
    for (int i = 0; i < GetLocalParameterCount(); ++i) {
        QzParameterLocal* l = GetLocalParameter(i);
        // A local owned by another behavior is passed over; for the others the current value goes
        // along as the default.
        if (!l || l->GetOwnerID() != GetID()) continue;
        p->DeclareLocalParameter(l->GetName(), l->GetGUID(), l->GetReadDataPtr(0), l->GetDataSize());
    }
    for (int i = 0; i < GetInputParameterCount(); ++i) {
        QzParameterIn* in = GetInputParameter(i);
        if (!in) continue;
        // An input owned here is declared as new. One owned elsewhere was exported, so its holder
        // is searched for by pointer, first among the sub-behaviors' inputs and then among the
        // operations' operands.
        if (in->GetOwner() == this) {
            p->DeclareInParameter(in->GetName(), in->GetGUID(), static_cast<const char*>(nullptr));
            continue;
        }
        for (int s = 0; s < subCount; ++s) {
            QzBehavior* sub = GetSubBehavior(s);
            if (!sub) continue;
            for (int k = 0; k < sub->GetInputParameterCount(); ++k)
                if (sub->GetInputParameter(k) == in) p->ExportInParameter(subIndex[sub->GetID()], k);
        }
        for (int o = 0; o < opCount; ++o) {
            QzParameterOperation* op = GetParameterOperation(o);
            if (!op) continue;
            if (op->GetInParameter1() == in) p->ExportOperationInParameter(in->GetName(), opIndex[op->GetID()], 0);
            if (op->GetInParameter2() == in) p->ExportOperationInParameter(in->GetName(), opIndex[op->GetID()], 1);
        }
    }
    for (int i = 0; i < GetOutputParameterCount(); ++i) {
        QzParameterOut* out = GetOutputParameter(i);
        if (!out) continue;
        if (out->GetOwnerID() == GetID()) {
            p->DeclareOutParameter(out->GetName(), out->GetGUID(), out->GetReadDataPtr(0), out->GetDataSize());
            continue;
        }
        for (int s = 0; s < subCount; ++s) {
            QzBehavior* sub = GetSubBehavior(s);
            if (!sub) continue;
            for (int k = 0; k < sub->GetOutputParameterCount(); ++k)
                if (sub->GetOutputParameter(k) == out) p->ExportOutParameter(subIndex[sub->GetID()], k);
        }
        for (int o = 0; o < opCount; ++o) {
            QzParameterOperation* op = GetParameterOperation(o);
            if (op && op->GetOutParameter() == out)
                p->ExportOperationOutParameter(out->GetName(), opIndex[op->GetID()]);
        }
    }

    // Parameter links.
    auto inPosition = [this](QzParameterIn* in) { return in ? GetInputParameterPosition(in) : -1; };
    // Asks for exactly the local class before casting, while outPosition also accepts classes
    // derived from the output class. Both give -1 for null or the wrong class.
    auto localPosition = [this](QzObject* o) {
        return o && o->GetClassID() == QZCID_PARAMETERLOCAL
                   ? GetLocalParameterPosition(static_cast<QzParameterLocal*>(o))
                   : -1;
    };
    auto outPosition = [this](QzObject* o) {
        return o && QzIsChildClassOf(o, QZCID_PARAMETEROUT)
                   ? GetOutputParameterPosition(static_cast<QzParameterOut*>(o))
                   : -1;
    };
    // Returns the index the prototype gave the operation, which need not be its position o,
    // because null operations are skipped when declaring.
    auto operationOf = [&](QzParameterOut* out) -> int {
        for (int o = 0; o < opCount; ++o) {
            QzParameterOperation* op = GetParameterOperation(o);
            if (op && op->GetOutParameter() == out) return opIndex[op->GetID()];
        }
        return -1;
    };
    // Declares the link from a source read by an input to (kind, owner, index).
    auto linkSource = [&](QzParameterIn* target, auto&& fromIn, auto&& fromOp, auto&& fromLocal, auto&& fromSub) {
        // A shared source settles the matter alone: if it is not among this graph's inputs, no
        // link is declared and the direct source is not looked at.
        if (QzParameterIn* shared = target->GetSharedSource()) {
            int pos = inPosition(shared);
            if (pos >= 0) fromIn(pos);
            return;
        }
        QzParameterOut* direct = target->GetDirectSource();
        if (!direct) return;
        int op = operationOf(direct);
        if (op >= 0) {
            fromOp(op);
            return;
        }
        int local = localPosition(direct);
        if (local >= 0) {
            fromLocal(local);
            return;
        }
        for (int s = 0; s < subCount; ++s) {
            QzBehavior* sub = GetSubBehavior(s);
            if (!sub) continue;
            for (int q = 0; q < sub->GetOutputParameterCount(); ++q)
                if (sub->GetOutputParameter(q) == direct) fromSub(subIndex[sub->GetID()], q);
        }
    };
    // An input knows its source and an output lists its destinations, so links into inputs are
    // declared from the target side and links into locals or graph outputs from the source side.
    for (int j = 0; j < subCount; ++j) {
        QzBehavior* sub = GetSubBehavior(j);
        if (!sub) continue;
        int d = subIndex.count(sub->GetID()) ? subIndex[sub->GetID()] : -1;
        for (int k = 0; k < sub->GetInputParameterCount(); ++k) {
            QzParameterIn* in = sub->GetInputParameter(k);
            if (!in) continue;
            linkSource(
                in, [&](int pos) { p->DeclareParameterLinkInToSubProto(pos, d, k); },
                [&](int op) { p->DeclareParameterLinkOperationToSubProto(op, d, k); },
                [&](int local) { p->DeclareParameterLinkLocalToSubProto(local, d, k); },
                [&](int s, int q) { p->DeclareParameterLinkSubProtoToSubProto(s, q, d, k); });
        }
        for (int i = 0; i < sub->GetOutputParameterCount(); ++i) {
            QzParameterOut* out = sub->GetOutputParameter(i);
            if (!out) continue;
            for (int n = 0; n < out->GetDestinationCount(); ++n) {
                QzParameterOut* dst = out->GetDestination(n);
                int local = localPosition(dst);
                if (local >= 0) {
                    p->DeclareParameterLinkSubProtoToLocal(d, i, local);
                    continue;
                }
                // A destination that is neither a local nor an output of this graph gets -1 from
                // both lookups and no link.
                int pos = outPosition(dst);
                if (pos >= 0) p->DeclareParameterLinkSubProtoToOut(d, i, pos);
            }
        }
    }
    for (int o = 0; o < opCount; ++o) {
        QzParameterOperation* op = GetParameterOperation(o);
        if (!op) continue;
        int oi = opIndex[op->GetID()];
        // The array position n is passed on as the operand number, 0 for the first and 1 for the
        // second, the numbering FinishFromPrototype uses.
        QzParameterIn* inputs[2] = {op->GetInParameter1(), op->GetInParameter2()};
        for (int n = 0; n < 2; ++n) {
            if (!inputs[n]) continue;
            linkSource(
                inputs[n], [&](int pos) { p->DeclareParameterLinkInToOperation(pos, oi, n); },
                [&](int other) { p->DeclareParameterLinkOperationToOperation(other, oi, n); },
                [&](int local) { p->DeclareParameterLinkLocalToOperation(local, oi, n); },
                [&](int s, int q) { p->DeclareParameterLinkSubProtoToOperation(s, q, oi, n); });
        }
        if (QzParameterOut* out = op->GetOutParameter()) {
            for (int n = 0; n < out->GetDestinationCount(); ++n) {
                QzParameterOut* dst = out->GetDestination(n);
                int local = localPosition(dst);
                if (local >= 0) {
                    p->DeclareParameterLinkOperationToLocal(oi, local);
                    continue;
                }
                int pos = outPosition(dst);
                if (pos >= 0) p->DeclareParameterLinkOperationToOut(oi, pos);
            }
        }
    }
    // Inputs that read a local were covered above through linkSource, so only the local's own
    // destinations remain: other locals and this graph's outputs.
    for (int i = 0; i < GetLocalParameterCount(); ++i) {
        QzParameterLocal* l = GetLocalParameter(i);
        if (!l) continue;
        for (int n = 0; n < l->GetDestinationCount(); ++n) {
            QzParameterOut* dst = l->GetDestination(n);
            int local = localPosition(dst);
            if (local >= 0) {
                p->DeclareParameterLinkLocalToLocal(i, local);
                continue;
            }
            int pos = outPosition(dst);
            if (pos >= 0) p->DeclareParameterLinkLocalToOut(i, pos);
        }
    }
}
