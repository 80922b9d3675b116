// Behaviors made from prototypes and prototypes generated from graphs.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <vector>

#include "ProtoSupport.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "zelktest/TestSupport.h"

using prototest::Nothing;

namespace {

// Checks the conversion in both directions: InitFromPrototype turns the declarations of a
// prototype into live objects, and GeneratePrototype describes a live graph as declarations again.
// Declarations refer to one another by index, live objects by pointer, so most checks compare
// positions on one side and object identity on the other. Several graph tests go from prototype to
// behavior to generated prototype, and some make a behavior once more from the result. Block
// builds a small function-driven sub-behavior by hand, so no prototype stands behind it. Counts
// are asserted before the lists are indexed, because a short list would otherwise be read past its
// end.
QzBehavior* Block(const char* name, int priority) {
    QzBehavior* b = CreateQzBehavior(name);
    b->AddInput("In");
    b->AddOutput("Out");
    b->SetFunction(&Nothing);
    b->UseFunction();
    b->SetPriority(priority);
    return b;
}

TEST(PrototypeConvert, GeneratedPrototypeRebuildsParameterAndActivationLinks) {
    QzBehavior* g = CreateQzBehavior("graph");
    g->UseGraph();
    g->AddInput("Start");
    // A is added first and also has the higher priority, so index 0 means A and index 1 means B in
    // all the checks below, in the description as well as in the rebuilt graph.
    QzBehavior* a = Block("A", 2);
    QzBehavior* b = Block("B", 1);
    b->SetCompatibleClassID(QZCID_3DENTITY);
    ASSERT_EQ(g->AddSubBehavior(a), 0);
    ASSERT_EQ(g->AddSubBehavior(b), 0);
    QzParameterOut* value = a->CreateOutputParameter("value", QZPARAM_INTEGER);
    QzParameterIn* in = b->CreateInputParameter("in", QZPARAM_INTEGER);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(in, nullptr);
    // This pointer from B's input to A's output is what has to come back as the one parameter link
    // of the description.
    ASSERT_EQ(in->SetDirectSource(value), 0);
    QzBehaviorLink* link = CreateQzBehaviorLink("a to b");
    // The names are seen from the link: its "in" end is the IO that activates it, here an output
    // of A, and its "out" end is the IO it activates, here an input of B.
    link->SetInBehaviorIO(a->GetOutput(0));
    link->SetOutBehaviorIO(b->GetInput(0));
    // A delay of 3 differs from the 1 expected below as the activation delay, so the two values
    // cannot be mistaken for each other.
    link->SetInitialActivationDelay(3);
    g->AddSubBehaviorLink(link);
    QzBehaviorLink* start = CreateQzBehaviorLink("start");
    start->SetInBehaviorIO(g->GetInput(0));
    start->SetOutBehaviorIO(a->GetInput(0));
    g->AddSubBehaviorLink(start);

    // The last argument decides about the GUID: with 1 the prototype gets one, while the test that
    // checks a prototype generated with 0 finds it null.
    QzBehaviorPrototype* p = g->GeneratePrototype("generated", 0, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->GetGuid().IsNull());
    EXPECT_EQ(p->GetFunction(), nullptr);
    // No class was set on the graph itself. The value comes up from B, the one sub-behavior that
    // was given a compatible class.
    EXPECT_EQ(p->GetApplyToClassID(), QZCID_3DENTITY);
    ASSERT_EQ(p->GetSubProtoCount(), 2);
    EXPECT_EQ(p->GetSubPrototype(1)->GetApplyToClassID(), QZCID_3DENTITY);
    // A block made by hand has no prototype to refer to: its function is
    // not part of what a generated prototype declares.
    EXPECT_EQ(p->GetSubPrototype(0)->GetFunction(), nullptr);
    ASSERT_EQ(p->GetParameterLinkCount(), 1);
    const QZPARAMETERLINK_DESC* pl = p->GetParameterLinkList()[0];
    // Kinds say which list an index belongs to. Source kind 2 is an output parameter of a
    // sub-behavior and target kind 5 an input parameter of one, so owners 0 and 1 read as "from A
    // into B".
    EXPECT_EQ(pl->sourceKind, 2);
    EXPECT_EQ(pl->targetKind, 5);
    EXPECT_EQ(pl->sourceOwner, 0);
    EXPECT_EQ(pl->targetOwner, 1);
    ASSERT_EQ(p->GetBehaviorLinkCount(), 2);
    // Links are listed in the order they were added to the graph: "a to b" first, "start" second.
    const QZBEHAVIORLINK_DESC* l0 = p->GetBehaviorLinkList()[0];
    EXPECT_EQ(l0->sourceBehavior, 0);
    EXPECT_EQ(l0->targetBehavior, 1);
    EXPECT_EQ(l0->delay, 3);
    const QZBEHAVIORLINK_DESC* l1 = p->GetBehaviorLinkList()[1];
    // An end on the graph's own IO has no sub-behavior index, so QZ_PROTOTYPE_SELF stands in its
    // place and sourceIO counts among the graph's own inputs.
    EXPECT_EQ(l1->sourceBehavior, QZ_PROTOTYPE_SELF);
    EXPECT_EQ(l1->sourceIO, 0);
    EXPECT_EQ(l1->targetBehavior, 0);

    // Made without a name, so that the name found after the call can only have come from the
    // prototype.
    QzBehavior* made = CreateQzBehavior(nullptr);
    ASSERT_EQ(made->InitFromPrototype(p), 0);
    EXPECT_STREQ(made->GetName(), "generated");
    EXPECT_TRUE(made->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE);
    // The generated prototype carries no function, so the behavior stays a graph and its flags
    // gain the mark of its origin without the function flag.
    EXPECT_FALSE(made->IsUsingFunction());
    ASSERT_EQ(made->GetSubBehaviorCount(), 2);
    QzBehavior* ma = made->GetSubBehavior(0);
    QzBehavior* mb = made->GetSubBehavior(1);
    EXPECT_STREQ(ma->GetName(), "A");
    EXPECT_EQ(ma->GetInputCount(), 1);
    ASSERT_EQ(mb->GetInputParameterCount(), 1);
    ASSERT_EQ(ma->GetOutputParameterCount(), 1);
    // Compared by address: the link has to be resolved to the new A's parameter, not merely to one
    // of the same type or value.
    EXPECT_EQ(mb->GetInputParameter(0)->GetDirectSource(), ma->GetOutputParameter(0));
    // The rebuilt graph has its own parameters. Sharing one with the first graph would tie the two
    // together.
    EXPECT_NE(ma->GetOutputParameter(0), value);
    ASSERT_EQ(made->GetSubBehaviorLinkCount(), 2);
    QzBehaviorLink* ml = made->GetSubBehaviorLink(0);
    EXPECT_EQ(ml->GetInBehaviorIO(), ma->GetOutput(0));
    EXPECT_EQ(ml->GetOutBehaviorIO(), mb->GetInput(0));
    EXPECT_EQ(ml->GetInitialActivationDelay(), 3);
    // The declared delay of 3 goes to the initial delay alone; the activation delay of the new
    // link is 1.
    EXPECT_EQ(ml->GetActivationDelay(), 1);
    // QZ_PROTOTYPE_SELF is resolved to the behavior being made, so the link starts at its own
    // input and not at that of the graph it was described from.
    EXPECT_EQ(made->GetSubBehaviorLink(1)->GetInBehaviorIO(), made->GetInput(0));
}

// A prototype with a function and no sub-prototypes makes a leaf behavior: its flags, class, type,
// IOs, parameters and default values all come from the declarations.
TEST(PrototypeConvert, BuildingBlockPrototypeGivesFunctionLocalsAndDefaults) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("block");
    p->DeclareInput("In");
    p->DeclareOutput("Out");
    p->SetFunction(&Nothing);
    p->SetBehaviorFlags(0x4000);
    p->SetApplyToClassID(33);
    p->SetBehaviorType(5);
    // Defaults come in two forms: as text converted by the parameter type, here "17" to the
    // integer 17, or as raw bytes with their size, as for "buffer" below.
    p->DeclareSetting("text", QZPARAM_INTEGER, "17");
    std::int32_t nine = 9;
    p->DeclareLocalParameter("buffer", QZPARAM_INTEGER, &nine, 4);
    p->DeclareInParameter("in", QZPARAM_INTEGER, "3");
    p->DeclareOutParameter("out", QZPARAM_INTEGER, "4");
    QzBehavior* b = CreateQzBehavior(nullptr);
    // The refused call must leave the behavior usable, since the same object is initialised for
    // real on the next line.
    EXPECT_EQ(b->InitFromPrototype(nullptr), -1);
    ASSERT_EQ(b->InitFromPrototype(p), 0);
    // The declared flags are kept and two are added: the mark of the origin, and the function flag
    // because the prototype has a function.
    EXPECT_EQ(b->GetFlags(), 0x4000u | QZBEHAVIOR_FROMPROTOTYPE | QZBEHAVIOR_USEFUNCTION);
    EXPECT_EQ(b->GetCompatibleClassID(), 33);
    EXPECT_EQ(b->GetType(), 5u);
    EXPECT_EQ(b->GetInput(0)->GetFlags(), 1u);
    EXPECT_EQ(b->GetOutput(0)->GetFlags(), 2u);
    std::int32_t v = 0;
    // Settings and locals share one list in the order of declaration, so the setting is local 0
    // with 17 and "buffer" is local 1 with 9.
    ASSERT_EQ(b->GetLocalParameterCount(), 2);
    b->GetLocalParameterValue(0, &v);
    EXPECT_EQ(v, 17);
    b->GetLocalParameterValue(1, &v);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(b->GetInputParameterCount(), 1);
    EXPECT_EQ(b->GetOutputParameterCount(), 1);
    EXPECT_EQ(b->GetSubBehaviorCount(), 0);
}

// What loading a saved behavior does to take its function from the prototype
// present: the flags are replaced by the prototype's, marked as coming from
// it, and the function comes with its flag only when the prototype has one.
long Answer(int, QzBehavior*, void*) { return 0; }

// Runs the same steps with and without a function in the prototype; the two rows differ in
// QZBEHAVIOR_USEFUNCTION alone.
TEST(PrototypeConvert, FunctionPointersFromAPrototypeReplaceTheFlags) {
    struct Row {
        const char* name;
        bool function;
        std::uint32_t expected;
    };
    const Row rows[] = {
        {"with a function", true, 0x4000u | QZBEHAVIOR_FROMPROTOTYPE | QZBEHAVIOR_USEFUNCTION},
        {"without a function", false, 0x4000u | QZBEHAVIOR_FROMPROTOTYPE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QzBehaviorPrototype* p = CreateQzBehaviorPrototype("block");
        p->SetBehaviorFlags(0x4000);
        if (row.function) p->SetFunction(&Nothing);
        // Answer ignores its arguments, so this variable matters through its address, which has to
        // reach the behavior unchanged.
        int argument = 0;
        p->SetBehaviorCallbackFct(&Answer, 0x30, &argument);
        QzBehavior* b = CreateQzBehavior("loaded");
        // A flag the prototype lacks. It is missing from both expected values, which shows that
        // the flags are replaced and not merged.
        b->SetFlags(0x8);
        EXPECT_EQ(b->InitFctPtrFromPrototype(nullptr), QZERR_INVALIDPARAMETER);
        ASSERT_EQ(b->InitFctPtrFromPrototype(p), 0);
        EXPECT_EQ(b->GetFlags(), row.expected);
        // The callback, its mask and its argument are taken over in both rows; they do not depend
        // on the prototype having a function.
        EXPECT_EQ(b->GetCallbackFunction(), &Answer);
        EXPECT_EQ(b->GetCallbackMask(), 0x30u);
        EXPECT_EQ(b->GetCallbackArgument(), &argument);
    }
}

TEST(PrototypeConvert, UnknownGuidsAndRegisteredPrototypes) {
    QzBehavior* b = CreateQzBehavior("b");
    // An unknown GUID still gives 0 here and leaves the behavior without inputs, so the result
    // does not tell whether a prototype was found. InitFctPtrFromGuid does tell, with -1.
    EXPECT_EQ(b->InitFromGuid(QzGUID{0x404, 0x404}), 0);
    EXPECT_EQ(b->GetInputCount(), 0);
    EXPECT_EQ(b->InitFctPtrFromGuid(QzGUID{0x404, 0x404}), -1);

    zelktest::TempDir dir;
    prototest::CopyModule("proto_alpha", dir / "alpha.so");
    ASSERT_EQ(QzParseDll(dir.Path().c_str()), 0);
    ASSERT_EQ(b->InitFromGuid(QzGUID{0x11, 0x11}), 0);
    EXPECT_STREQ(b->GetName(), "Alpha");
    EXPECT_EQ(b->GetInputCount(), 1);
    // InitFromGuid has already caused the registered prototype to be made, so an unchanged count
    // shows that neither the lookup nor GeneratePrototype made another.
    int before = QzGetObjectsCountByClassID(QZCID_BEHAVIORPROTOTYPE);
    QzBehaviorPrototype* registered = QzGetPrototypeFromGuid(QzGUID{0x11, 0x11});
    // A behavior that came from a registered prototype is not described anew: the registered one
    // is handed back, whatever name is asked for.
    EXPECT_EQ(b->GeneratePrototype("again", 0, 1), registered);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIORPROTOTYPE), before);
}

}  // namespace

namespace {

TEST(PrototypeConvert, OperationInputsExportedAndFedByOperandAndIOsTakeTheirDeclaredFlags) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("graph");
    p->DeclareInput("In");
    // Extra bits are added to what DeclareInput had set, and the whole value is read back on the
    // next line, so the test does not depend on which bits a plain input has.
    p->GetInIOList()[0]->flags |= 0x30000;
    const std::uint32_t declared = p->GetInIOList()[0]->flags;
    QzParameterManager* pm = QzGetParameterManager();
    const QzGUID vector = pm->ParameterTypeToGuid(pm->ParameterNameToType("Vector"));
    const QzGUID number = pm->ParameterTypeToGuid(pm->ParameterNameToType("Float"));
    // The second operand is the one type that differs, so operands made in the wrong order would
    // show in the GUID checks below.
    p->DeclareOperation("scale", QZOP_MULTIPLICATION, vector, number, vector);
    // Arguments are the name, the operation and the operand. The second operand is exported first
    // on purpose: input parameter 0 must then be operand 1, as exports follow the order of
    // declaration and not that of the operands.
    p->ExportOperationInParameter("second", 0, 1);
    p->ExportOperationInParameter("first", 0, 0);
    // A local feeds the second operand only.
    p->DeclareLocalParameter("factor", number, "2");
    // Reads as local 0 into operation 0 at operand 1. The first operand has to stay without a
    // source.
    p->DeclareParameterLinkLocalToOperation(0, 0, 1);
    QzBehavior* b = CreateQzBehavior(nullptr);
    ASSERT_EQ(b->InitFromPrototype(p), 0);
    EXPECT_EQ(b->GetInput(0)->GetFlags(), declared);
    ASSERT_EQ(b->GetParameterOperationCount(), 1);
    QzParameterOperation* op = b->GetParameterOperation(0);
    EXPECT_EQ(op->GetInParameter1()->GetGUID(), vector);
    EXPECT_EQ(op->GetInParameter2()->GetGUID(), number);
    EXPECT_EQ(op->GetOutParameter()->GetGUID(), vector);
    ASSERT_EQ(b->GetLocalParameterCount(), 1);
    EXPECT_EQ(op->GetInParameter2()->GetDirectSource(), b->GetLocalParameter(0));
    EXPECT_EQ(op->GetInParameter1()->GetDirectSource(), nullptr);
    ASSERT_EQ(b->GetInputParameterCount(), 2);
    // Exporting makes no new parameter. The behavior lists the operation's own operand, which now
    // bears the exported name.
    EXPECT_EQ(b->GetInputParameter(0), op->GetInParameter2());
    EXPECT_STREQ(b->GetInputParameter(0)->GetName(), "second");
    EXPECT_EQ(b->GetInputParameter(1), op->GetInParameter1());
    EXPECT_STREQ(b->GetInputParameter(1)->GetName(), "first");
}

TEST(PrototypeConvert, ExportsAndSharedSourcesFromDeclarations) {
    QzBehaviorPrototype* sub = CreateQzBehaviorPrototype("sub");
    sub->DeclareInput("In");
    sub->DeclareInParameter("x", QZPARAM_INTEGER, "0");
    sub->DeclareInParameter("y", QZPARAM_INTEGER, "0");
    sub->DeclareOutParameter("q", QZPARAM_INTEGER, "0");
    sub->DeclareOutParameter("r", QZPARAM_INTEGER, "0");
    sub->SetFunction(&Nothing);
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("graph");
    p->DeclareInput("In");
    p->DeclareSubPrototype(sub);
    p->DeclareInParameter("own", QZPARAM_INTEGER, "0");
    // Sub-prototype 0, its input parameter 1, which is "y". "own" was declared before it, so the
    // export becomes input parameter 1 of the graph.
    p->ExportInParameter(0, 1);
    p->ExportOutParameter(0, 1);
    p->DeclareLocalParameter("local", QZPARAM_INTEGER, "6");
    // From the graph's input parameter 0, "own", into sub-prototype 0 at its input 0, "x". Both
    // ends are input parameters, so the live link is a shared source and not a direct one.
    p->DeclareParameterLinkInToSubProto(0, 0, 0);
    // Local 0 into the graph's output 0. That output is the export of the sub-behavior's output 1,
    // "r", so the local ends up writing straight into the sub-behavior's parameter.
    p->DeclareParameterLinkLocalToOut(0, 0);
    // After the name come the source behavior and its output side, the target behavior and its
    // input, then the delay: from the graph's own input 0 into input 0 of sub-behavior 0.
    p->DeclareBehaviorLink("go", QZ_PROTOTYPE_SELF, 0, 0, 0, 1);
    QzBehavior* b = CreateQzBehavior(nullptr);
    ASSERT_EQ(b->InitFromPrototype(p), 0);
    ASSERT_EQ(b->GetSubBehaviorCount(), 1);
    QzBehavior* s = b->GetSubBehavior(0);
    ASSERT_EQ(b->GetInputParameterCount(), 2);
    // The exported parameter is the sub-behavior's own object.
    EXPECT_EQ(b->GetInputParameter(1), s->GetInputParameter(1));
    EXPECT_EQ(b->GetOutputParameter(0), s->GetOutputParameter(1));
    EXPECT_EQ(s->GetInputParameter(0)->GetSharedSource(), b->GetInputParameter(0));
    QzParameterLocal* local = b->GetLocalParameter(0);
    ASSERT_EQ(local->GetDestinationCount(), 1);
    EXPECT_EQ(local->GetDestination(0), s->GetOutputParameter(1));
    ASSERT_EQ(b->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(b->GetSubBehaviorLink(0)->GetInBehaviorIO(), b->GetInput(0));
    EXPECT_EQ(b->GetSubBehaviorLink(0)->GetOutBehaviorIO(), s->GetInput(0));

    // Generating again gives the same exports and links.
    QzBehaviorPrototype* again = b->GeneratePrototype("again", 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->GetGuid().IsNull());
    ASSERT_EQ(again->GetInParameterCount(), 2);
    // An origin of 0 marks a parameter the graph owns and 1 one exported from a sub-behavior.
    EXPECT_EQ(again->GetInParameterList()[0]->origin, 0);
    EXPECT_EQ(again->GetInParameterList()[1]->origin, 1);
    // For an exported parameter this field holds its position within its owner and not a size: 1
    // is "y" here, and "r" for the output below.
    EXPECT_EQ(again->GetInParameterList()[1]->defaultSize, 1);
    ASSERT_EQ(again->GetOutParameterCount(), 1);
    EXPECT_EQ(again->GetOutParameterList()[0]->origin, 1);
    EXPECT_EQ(again->GetOutParameterList()[0]->defaultSize, 1);
    bool inToSub = false, localToOut = false;
    // The links are searched and not indexed, so the test does not fix the order in which
    // generation lists the different kinds.
    for (int i = 0; i < again->GetParameterLinkCount(); ++i) {
        const QZPARAMETERLINK_DESC* l = again->GetParameterLinkList()[i];
        if (l->sourceKind == 1 && l->targetKind == 5 && l->sourceParameter == 0 && l->targetParameter == 0)
            inToSub = true;
        if (l->sourceKind == 4 && l->targetKind == 7) localToOut = true;
    }
    EXPECT_TRUE(inToSub);
    EXPECT_TRUE(localToOut);
}

// Links into the sub-behaviors of a graph, from its input parameters, its
// locals and its operations, come out of a generated prototype as they were
// declared: which source, into which sub-behavior, at which of its inputs.
TEST(PrototypeConvert, GeneratedLinksIntoSubBehaviorsKeepTheirPositions) {
    // Three inputs, and below two sub-behaviors, three locals and two operations, leave room for a
    // wrong index to show as a different link.
    QzBehaviorPrototype* sub = CreateQzBehaviorPrototype("sub");
    sub->DeclareInput("In");
    for (const char* name : {"x", "y", "z"}) sub->DeclareInParameter(name, QZPARAM_INTEGER, "0");
    sub->SetFunction(&Nothing);
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("graph");
    p->DeclareInput("In");
    p->DeclareSubPrototype(sub);
    // The same prototype may be declared more than once: each declaration makes a sub-behavior of
    // its own, hence the two counted below.
    p->DeclareSubPrototype(sub);
    p->DeclareInParameter("a", QZPARAM_INTEGER, "0");
    p->DeclareInParameter("b", QZPARAM_INTEGER, "0");
    for (const char* name : {"l0", "l1", "l2"}) p->DeclareLocalParameter(name, QZPARAM_INTEGER, "1");
    p->DeclareOperation("add", QZOP_ADDITION, QZPARAM_INTEGER, QZPARAM_INTEGER, QZPARAM_INTEGER);
    p->DeclareOperation("add too", QZOP_ADDITION, QZPARAM_INTEGER, QZPARAM_INTEGER, QZPARAM_INTEGER);
    // Arguments are the source's index, the sub-prototype and the input there: "b" goes into input
    // "z" of the first sub-behavior. The locals and operations below follow the same pattern.
    p->DeclareParameterLinkInToSubProto(1, 0, 2);
    p->DeclareParameterLinkLocalToSubProto(2, 1, 0);
    p->DeclareParameterLinkLocalToSubProto(0, 0, 1);
    p->DeclareParameterLinkOperationToSubProto(0, 1, 1);
    p->DeclareParameterLinkOperationToSubProto(1, 1, 2);
    // A link to an output the graph lacks has no end there.
    p->DeclareOutput("Out");
    // The graph has one output, so index 3 names none. The link is still made, with its start in
    // place.
    p->DeclareBehaviorLink("to nowhere", QZ_PROTOTYPE_SELF, 0, QZ_PROTOTYPE_SELF, 3, 1);
    QzBehavior* b = CreateQzBehavior(nullptr);
    ASSERT_EQ(b->InitFromPrototype(p), 0);
    ASSERT_EQ(b->GetSubBehaviorCount(), 2);

    QzBehaviorPrototype* again = b->GeneratePrototype("again", 0, 0);
    ASSERT_NE(again, nullptr);
    // Reduces each link into a sub-behavior to its five numbers and sorts them, so that two
    // prototypes compare equal whenever they hold the same links, in whatever order they list
    // them.
    auto intoSubs = [](QzBehaviorPrototype* from) {
        std::vector<std::vector<int>> links;
        for (int i = 0; i < from->GetParameterLinkCount(); ++i) {
            const QZPARAMETERLINK_DESC* l = from->GetParameterLinkList()[i];
            if (l->targetKind == 5)
                links.push_back(
                    {l->sourceKind, l->sourceOwner, l->sourceParameter, l->targetOwner, l->targetParameter});
        }
        std::sort(links.begin(), links.end());
        return links;
    };
    const std::vector<std::vector<int>> declared = intoSubs(p);
    // Fixes the number of links first, for two empty lists would compare equal as well.
    ASSERT_EQ(declared.size(), 5u);
    EXPECT_EQ(intoSubs(again), declared);

    // Made again, the link without an end still has none.
    ASSERT_EQ(again->GetBehaviorLinkCount(), 1);
    // The live link keeps no trace of the 3 it was declared with; a missing end is described as
    // -1, and -1 gives a missing end again.
    EXPECT_EQ(again->GetBehaviorLinkList()[0]->targetIO, -1);
    QzBehavior* made = CreateQzBehavior(nullptr);
    ASSERT_EQ(made->InitFromPrototype(again), 0);
    ASSERT_EQ(made->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(made->GetSubBehaviorLink(0)->GetInBehaviorIO(), made->GetInput(0));
    EXPECT_EQ(made->GetSubBehaviorLink(0)->GetOutBehaviorIO(), nullptr);
}

// A graph whose own output parameters are written by one of its locals and
// by an operation, and whose input parameters are the operation's operands:
// generating a prototype from it declares each export and link at its own
// positions.
TEST(PrototypeConvert, GeneratedPrototypeKeepsOperandsAndLinksToTheGraphsOutputs) {
    QzParameterManager* pm = QzGetParameterManager();
    const QzGUID vector = pm->ParameterTypeToGuid(pm->ParameterNameToType("Vector"));
    const QzGUID number = pm->ParameterTypeToGuid(pm->ParameterNameToType("Float"));
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("graph");
    p->DeclareInput("In");
    p->DeclareOperation("scale", QZOP_MULTIPLICATION, vector, number, vector);
    p->ExportOperationInParameter("first", 0, 0);
    p->ExportOperationInParameter("second", 0, 1);
    // The outputs are declared operation first, the links below local first, so matching them by
    // order of declaration would cross them.
    p->DeclareOutParameter("from operation", vector, "0");
    p->DeclareOutParameter("from local", vector, "0");
    p->DeclareLocalParameter("unused", number, "1");
    p->DeclareLocalParameter("unused too", number, "1");
    // Two unused locals come before this one. Its index 2 tells a kept position from a count of
    // the locals that are linked.
    p->DeclareLocalParameter("kept", vector, "0");
    p->DeclareParameterLinkLocalToOut(2, 1);
    p->DeclareParameterLinkOperationToOut(0, 0);
    QzBehavior* b = CreateQzBehavior(nullptr);
    ASSERT_EQ(b->InitFromPrototype(p), 0);
    ASSERT_EQ(b->GetLocalParameterCount(), 3);
    ASSERT_EQ(b->GetOutputParameterCount(), 2);
    ASSERT_EQ(b->GetLocalParameter(2)->GetDestinationCount(), 1);
    ASSERT_EQ(b->GetLocalParameter(2)->GetDestination(0), b->GetOutputParameter(1));

    QzBehaviorPrototype* again = b->GeneratePrototype("again", 0, 0);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetInParameterCount(), 2);
    // Origin 2 marks an exported operand: ownerIndex is the operation, and defaultSize is the
    // operand, 0 or 1, again a position and not a size.
    for (int operand = 0; operand < 2; ++operand) {
        SCOPED_TRACE(operand);
        const QZPARAMETER_DESC* in = again->GetInParameterList()[operand];
        EXPECT_EQ(in->origin, 2);
        EXPECT_EQ(in->ownerIndex, 0);
        EXPECT_EQ(in->defaultSize, operand);
        EXPECT_EQ(in->type, operand == 0 ? vector : number);
    }
    // Counting, where a flag would do for presence, also catches a link that is described twice.
    int localToOut = 0, operationToOut = 0;
    for (int i = 0; i < again->GetParameterLinkCount(); ++i) {
        const QZPARAMETERLINK_DESC* l = again->GetParameterLinkList()[i];
        if (l->targetKind != 7) continue;
        if (l->sourceKind == 4) {
            ++localToOut;
            EXPECT_EQ(l->sourceParameter, 2);
            EXPECT_EQ(l->targetParameter, 1);
        }
        // An operation has a single result, so its index in sourceOwner is enough to name the
        // source.
        if (l->sourceKind == 3) {
            ++operationToOut;
            EXPECT_EQ(l->sourceOwner, 0);
            EXPECT_EQ(l->targetParameter, 0);
        }
    }
    EXPECT_EQ(localToOut, 1);
    EXPECT_EQ(operationToOut, 1);

    // Made again, the graph is wired as the first one.
    QzBehavior* made = CreateQzBehavior(nullptr);
    ASSERT_EQ(made->InitFromPrototype(again), 0);
    ASSERT_EQ(made->GetParameterOperationCount(), 1);
    QzParameterOperation* op = made->GetParameterOperation(0);
    ASSERT_EQ(made->GetInputParameterCount(), 2);
    EXPECT_EQ(made->GetInputParameter(0), op->GetInParameter1());
    EXPECT_EQ(made->GetInputParameter(1), op->GetInParameter2());
    ASSERT_EQ(made->GetLocalParameterCount(), 3);
    ASSERT_EQ(made->GetLocalParameter(2)->GetDestinationCount(), 1);
    EXPECT_EQ(made->GetLocalParameter(2)->GetDestination(0), made->GetOutputParameter(1));
    // The operation's result has the graph's output as its destination, as the local has, so the
    // output receives the value without a source of its own being asked for.
    ASSERT_EQ(op->GetOutParameter()->GetDestinationCount(), 1);
    EXPECT_EQ(op->GetOutParameter()->GetDestination(0), made->GetOutputParameter(0));
}

TEST(PrototypeConvert, MissingDllGivesNoPrototype) {
    zelktest::TempDir dir;
    prototest::CopyModule("proto_alpha", dir / "alpha.so");
    ASSERT_EQ(QzParseDll(dir.Path().c_str()), 0);
    // Parsing leaves this library unloaded, so making its prototype needs the file once more, and
    // by then it is gone.
    std::filesystem::remove(dir / "alpha.so");
    EXPECT_EQ(QzGetPrototypeFromGuid(QzGUID{0x11, 0x11}), nullptr);
    QzBehavior* b = CreateQzBehavior("b");
    // As with an unknown GUID, the call gives 0 and the behavior stays empty.
    EXPECT_EQ(b->InitFromGuid(QzGUID{0x11, 0x11}), 0);
    EXPECT_EQ(b->GetInputCount(), 0);
}

// Prototypes nested far deeper than a small thread stack could hold a frame
// each for make their behaviors in one frame, each level holding the next,
// and the behaviors describe themselves back as deep.
TEST(PrototypeConvert, PrototypesNestedDeeperThanTheStackMakeTheWholeChainAndBack) {
    // With the 256 KB stack set below, 5000 levels leave about 52 bytes each (262144 / 5000), too
    // little for one stack frame per level. Walking the chain by recursion would therefore
    // overflow.
    constexpr int kDepth = 5000;
    std::vector<QzBehaviorPrototype*> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(CreateQzBehaviorPrototype("level"));
        chain.back()->DeclareInput("In");
    }
    // The innermost level alone gets a function, which later proves that the walk has reached the
    // real end of the chain.
    chain.back()->SetFunction(&Nothing);
    for (int i = kDepth - 1; i > 0; --i) {
        chain[i - 1]->DeclareSubPrototype(chain[i]);
        chain[i - 1]->DeclareBehaviorLink("down", QZ_PROTOTYPE_SELF, 0, 0, 0, 0);
    }
    // Carries the input to the thread and its results back. The thread makes no assertions itself;
    // everything is checked after it has been joined.
    struct Run {
        QzBehaviorPrototype* top;
        QzBehavior* made = nullptr;
        long result = -1;
        QzBehaviorPrototype* generated = nullptr;
    } run{chain.front()};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* r = static_cast<Run*>(p);
                      r->made = CreateQzBehavior(nullptr);
                      r->result = r->made->InitFromPrototype(r->top);
                      // Described on the same small stack, so generation is held to the same
                      // limit. It is skipped when the behavior could not be made.
                      if (r->result == 0) r->generated = r->made->GeneratePrototype("again", 0, 0);
                      return nullptr;
                  },
                  &run),
              0);
    // Run is a local of the test and written by the thread, so it may be read only once the thread
    // has ended.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(run.result, 0);
    // The top counts as the first level; each of the 4999 steps down adds one.
    int levels = 1;
    QzBehavior* b = run.made;
    for (; b->GetSubBehaviorCount() == 1; ++levels) {
        ASSERT_EQ(b->GetSubBehaviorLinkCount(), 1);
        ASSERT_EQ(b->GetSubBehaviorLink(0)->GetOutBehaviorIO(), b->GetSubBehavior(0)->GetInput(0));
        b = b->GetSubBehavior(0);
    }
    EXPECT_EQ(levels, kDepth);
    // After the loop, b is the innermost behavior, the one without sub-behaviors.
    EXPECT_NE(b->GetFlags() & QZBEHAVIOR_USEFUNCTION, 0u);
    // Described back whole: each level's prototype holds the next one's and
    // the link down to it.
    int described = 1;
    // A missing description ends the loop at once and leaves the count at 1, so the test fails at
    // the comparison below.
    for (QzBehaviorPrototype* p = run.generated; p && p->GetSubProtoCount() == 1; ++described) {
        ASSERT_EQ(p->GetBehaviorLinkCount(), 1);
        EXPECT_EQ(p->GetBehaviorLinkList()[0]->targetBehavior, 0);
        p = p->GetSubPrototype(0);
    }
    EXPECT_EQ(described, kDepth);
}

// A prototype that holds itself through another would be made forever: it
// is refused, and nothing of what was made below the behavior stays.
TEST(PrototypeConvert, APrototypeHoldingItselfIsInvalid) {
    QzBehaviorPrototype* outer = CreateQzBehaviorPrototype("outer");
    QzBehaviorPrototype* inner = CreateQzBehaviorPrototype("inner");
    outer->DeclareSubPrototype(inner);
    inner->DeclareSubPrototype(outer);
    QzBehavior* b = CreateQzBehavior(nullptr);
    // Counted after b exists, so b is in both numbers and any sub-behavior left over from the
    // refused attempt would show as a difference.
    const int before = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    EXPECT_EQ(b->InitFromPrototype(outer), QZERR_INVALIDPROTOTYPE);
    EXPECT_EQ(b->GetSubBehaviorCount(), 0);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), before);
}

}  // namespace
