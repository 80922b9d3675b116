// Deletions in a composition of scripts: blocks, links, inputs, outputs,
// input, output and local parameters, shortcuts to other behaviors'
// parameters, an operation, a target parameter, a scene and a data array
// cell holding a parameter; entities holding the scripts, and one holding
// none. Each deletion must reach the objects that refer
// to the deleted one with the effects, and in the order, of the deletion
// sent to every live object in id order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BehaviorTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzScene.h"

namespace deletetest {

using namespace behavtest;

int TypeOf(const char* name) { return QzGetParameterManager()->ParameterNameToType(name); }
QzGUID GuidOf(const char* name) { return QzGetParameterManager()->ParameterTypeToGuid(TypeOf(name)); }

// One composition: its objects are told by their id above `base`, so that
// two compositions built alike describe themselves alike.
struct World {
    QZ_ID base = 0;
    bool recording = false;
    // What the probes saw, one line per probe and deletion, then the state
    // after each step.
    std::vector<std::string> log;

    std::string Label(QZ_ID id) const {
        if (id == 0) return "0";
        if (id <= base) return "old";
        return "#" + std::to_string(id - base) + (QzGetObject(id) ? "" : "x");
    }
    std::string LabelOf(QzObject* o) const { return o ? Label(o->GetID()) : "-"; }
    std::string Describe() const;
};

// An object between the others that, hearing a deletion, writes down the
// whole composition as it stands: which of the objects before it in id
// order have acted on the deletion, and which after it have not yet.
class Probe : public QzObject {
public:
    explicit Probe(World& world) : QzObject(nullptr), world_(world) {}
    int Notify(int kind, QZ_ID id, int arg) override {
        if (kind == QZNOTIFY_DELETE && world_.recording)
            world_.log.push_back(world_.Label(GetID()) + " hears " + world_.Label(id) + "/" + std::to_string(arg) +
                                 ": " + world_.Describe());
        return QzObject::Notify(kind, id, arg);
    }

private:
    World& world_;
};

template <class Get>
std::string ListOf(const World& w, int count, Get get) {
    std::string s = "[";
    for (int i = 0; i < count; ++i) s += (i ? "," : "") + w.LabelOf(get(i));
    return s + "]";
}

std::string World::Describe() const {
    std::string s;
    for (QZ_ID id = base + 1; id <= QzGetObjectManager()->GetHighestId(); ++id) {
        QzObject* o = QzGetObject(id);
        if (!o) continue;
        s += Label(id) + "{";
        switch (o->GetClassID()) {
        case QZCID_BEHAVIOR: {
            auto* b = static_cast<QzBehavior*>(o);
            s += "in" + ListOf(*this, b->GetInputCount(), [&](int i) { return b->GetInput(i); });
            s += "out" + ListOf(*this, b->GetOutputCount(), [&](int i) { return b->GetOutput(i); });
            s += "pin" + ListOf(*this, b->GetInputParameterCount(), [&](int i) { return b->GetInputParameter(i); });
            s += "pout" + ListOf(*this, b->GetOutputParameterCount(), [&](int i) { return b->GetOutputParameter(i); });
            s += "loc" + ListOf(*this, b->GetLocalParameterCount(), [&](int i) { return b->GetLocalParameter(i); });
            s += "sub" + ListOf(*this, b->GetSubBehaviorCount(), [&](int i) { return b->GetSubBehavior(i); });
            s += "lnk" + ListOf(*this, b->GetSubBehaviorLinkCount(), [&](int i) { return b->GetSubBehaviorLink(i); });
            s += "ops" +
                 ListOf(*this, b->GetParameterOperationCount(), [&](int i) { return b->GetParameterOperation(i); });
            s += "tgt" + LabelOf(b->GetTargetParameter()) + "sc" + std::to_string(b->GetSceneCount());
            break;
        }
        case QZCID_BEHAVIORIO:
            s += "owner" + Label(static_cast<QzBehaviorIO*>(o)->GetOwnerID());
            break;
        case QZCID_BEHAVIORLINK:
            s += Label(static_cast<QzBehaviorLink*>(o)->GetInID()) + ">" +
                 Label(static_cast<QzBehaviorLink*>(o)->GetOutID());
            break;
        case QZCID_PARAMETERIN: {
            auto* p = static_cast<QzParameterIn*>(o);
            s += "owner" + LabelOf(p->GetOwner()) + "src" + Label(p->GetSourceID());
            break;
        }
        case QZCID_PARAMETEROUT:
        case QZCID_PARAMETERLOCAL:
            s += "owner" + LabelOf(static_cast<QzParameterOut*>(o)->GetOwner());
            break;
        case QZCID_PARAMETEROPERATION: {
            auto* op = static_cast<QzParameterOperation*>(o);
            s += LabelOf(op->GetInParameter1()) + "," + LabelOf(op->GetInParameter2()) + ">" +
                 LabelOf(op->GetOutParameter()) + "owner" + LabelOf(op->GetOwner());
            break;
        }
        case QZCID_BEOBJECT:
        case QZCID_3DENTITY: {
            auto* e = static_cast<QzBeObject*>(o);
            s += "scripts" + ListOf(*this, e->GetScriptCount(), [&](int i) { return e->GetScript(i); });
            s += "beh" + ListOf(*this, e->GetBehaviorCount(), [&](int i) { return e->GetBehavior(i); });
            break;
        }
        case QZCID_DATAARRAY: {
            auto* a = static_cast<QzDataArray*>(o);
            char text[256] = {};
            a->GetElementStringValue(0, 0, text);
            s += text;
            break;
        }
        default:
            break;
        }
        s += "} ";
    }
    return s;
}

// The composition, with the objects the steps delete.
struct Composition {
    QzBehavior* script;
    QzBehavior* other;
    QzBehavior* b;
    QzParameterOut* outA;
    QzParameterLocal* local;
    QzParameterIn* inB;
    QzBehaviorLink* linkBC;
    QzBehaviorIO* outputA;
    QzParameterIn* targetC;
    QzParameterOperation* op;
    QzScene* scene;
    QzDataArray* array;
    QzBeObject* owner;
    Qz3dEntity* entity;
};

Composition Build(World& w) {
    w.base = QzGetObjectManager()->GetHighestId();
    auto probe = [&] { new Probe(w); };
    const int number = TypeOf("Integer");
    probe();
    Composition c{};
    c.script = Graph("S", true);
    probe();
    QzBehavior* a = Block("A", 0, Pass);
    probe();
    c.b = Block("B", 0, Pass);
    probe();
    QzBehavior* blockC = Block("C", 0, Pass);
    probe();
    for (QzBehavior* s : {a, c.b, blockC}) c.script->AddSubBehavior(s);
    probe();
    Link(c.script, c.script->GetInput(0), a->GetInput(0));
    probe();
    Link(c.script, a->GetOutput(0), c.b->GetInput(0));
    probe();
    c.linkBC = Link(c.script, c.b->GetOutput(0), blockC->GetInput(0));
    probe();
    Link(c.script, blockC->GetOutput(0), c.script->GetOutput(0));
    probe();
    c.outputA = a->GetOutput(0);
    c.outA = a->CreateOutputParameter("oA", number);
    probe();
    a->CreateInputParameter("pA", number);
    probe();
    c.inB = c.b->CreateInputParameter("pB", number);
    c.inB->SetDirectSource(c.outA);
    probe();
    c.local = c.script->CreateLocalParameter("L", number);
    probe();
    QzParameterIn* fromLocal = c.b->CreateInputParameter("pB2", number);
    fromLocal->SetDirectSource(c.local);
    probe();
    // A shortcut: C's parameter shares B's source.
    QzParameterIn* shared = blockC->CreateInputParameter("pC", number);
    shared->ShareSourceWith(c.inB);
    probe();
    blockC->UseTarget(1);
    c.targetC = blockC->GetTargetParameter();
    probe();
    c.op = CreateQzParameterOperation("sum", QZOP_ADDITION, GuidOf("Integer"), GuidOf("Integer"), GuidOf("Integer"));
    c.script->AddParameterOperation(c.op);
    c.op->GetInParameter1()->SetDirectSource(c.outA);
    c.op->GetInParameter2()->SetDirectSource(c.local);
    probe();
    // Another script whose block takes A's output and shares S's local.
    c.other = Graph("T", true);
    probe();
    QzBehavior* d = Block("D", 0, Pass);
    c.other->AddSubBehavior(d);
    probe();
    d->CreateInputParameter("pD", number)->SetDirectSource(c.outA);
    probe();
    d->CreateInputParameter("pD2", number)->ShareSourceWith(fromLocal);
    probe();
    c.scene = CreateQzScene("scene");
    probe();
    c.scene->AddObjectToScene(c.script, 0);
    c.scene->AddObjectToScene(c.other, 0);
    probe();
    c.array = CreateQzDataArray("array");
    c.array->AddColumn(QZ_ARRAY_PARAMETER, "p", GuidOf("Integer"));
    c.array->AddLine();
    c.array->PasteShortcut(0, 0, c.outA);
    probe();
    // Entities: one holding S, one holding T and a block of its own, one
    // holding nothing.
    c.owner = CreateQzBeObject("owner");
    c.owner->AddScript(c.script);
    probe();
    c.entity = CreateQz3dEntity("entity");
    c.entity->AddScript(c.other);
    probe();
    QzBehavior* own = Block("E", 0, Pass);
    c.entity->AddBehavior(own);
    probe();
    CreateQz3dEntity("bare");
    probe();
    CreateQzBeObject("bare object");
    probe();
    return c;
}

// What the probes and the states after each step showed, and what the
// first deletion left of the sources of those that took A's output.
struct Seen {
    std::vector<std::vector<std::string>> steps;
    QZ_ID sourceOfB = 1;
    QZ_ID sourceOfOperation = 1;
};

// Runs every step on a new composition; `every` sends each deletion to
// every live object in id order.
Seen RunSteps(bool every) {
    World w;
    Composition c = Build(w);
    QzGetObjectManager()->SetEveryObjectHearsDeletions(every);
    const std::vector<std::function<void()>> steps = {
        [&] { QzDestroyObject(c.outA); },  // direct sources, an operation's input, a data array cell
        [&] { QzDestroyObject(c.linkBC); },  // a link of the script
        [&] { QzDestroyObject(c.outputA); },  // an output a link leaves from
        [&] { QzDestroyObject(c.local); },  // a local parameter, source and shared source
        [&] { QzDestroyObject(c.inB); },  // a parameter a shortcut shares
        [&] { QzDestroyObject(c.targetC); },  // a target parameter
        [&] { QzDestroyObject(c.op); },  // an operation with its parameters
        [&] { QzDestroyObject(c.scene); },  // a scene holding both scripts
        [&] { QzDestroyObject(c.b); },  // a block with its inputs, outputs and parameters
        [&] { QzDestroyObject(c.other); },  // a whole script
        [&] { QzDestroyObject(c.script); },  // the other
        [&] { QzDestroyObject(c.array); },
        [&] { QzDestroyObject(c.entity->GetBehavior(0)); },  // a behavior an entity holds
        [&] { QzDestroyObject(c.owner); },  // an entity
    };
    Seen seen;
    for (const auto& step : steps) {
        w.log.clear();
        w.recording = true;
        step();
        w.recording = false;
        w.log.push_back("after: " + w.Describe());
        seen.steps.push_back(w.log);
        if (seen.steps.size() == 1) {
            seen.sourceOfB = c.inB->GetSourceID();
            seen.sourceOfOperation = c.op->GetInParameter1()->GetSourceID();
        }
    }
    QzGetObjectManager()->SetEveryObjectHearsDeletions(false);
    for (QZ_ID id = w.base + 1; id <= QzGetObjectManager()->GetHighestId(); ++id)
        if (QzGetObject(id)) QzDestroyObject(id);
    return seen;
}

TEST(BehaviorDeletes, ReachWhoHoldsTheDeletedAsAWalkOverEveryObjectWould) {
    const Seen walked = RunSteps(true);
    const Seen indexed = RunSteps(false);
    ASSERT_EQ(indexed.steps.size(), walked.steps.size());
    for (std::size_t step = 0; step < walked.steps.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(indexed.steps[step], walked.steps[step]);
    }
    // The deletions act: the first leaves no source to those that took A's
    // output.
    for (const Seen* seen : {&walked, &indexed}) {
        EXPECT_EQ(seen->sourceOfB, 0u);
        EXPECT_EQ(seen->sourceOfOperation, 0u);
    }
}

}  // namespace deletetest
