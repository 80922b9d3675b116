// Parameter owners and local boxes over links: type tests of parameter
// links, locals feeding inputs from outside, the compatible class of a
// graph, and what a local box learns from the links that leave it.
#include <gtest/gtest.h>

#include <utility>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"

using vtest::App;
using vtest::ContainerOf;
using vtest::FakeLink;
using vtest::MakeContainer;
using vtest::MakeLink;

namespace {

// The pin goes into its node before it gets its engine parameter. A null parameter is allowed and
// gives a pin with no engine object behind it, which several tests below rely on.
VNode* PinNode(VParamPin* pin, QzObject* parameter) {
    auto* node = new VNode;
    node->SetObject(pin);
    pin->SetQzObject(parameter);
    return node;
}

}  // namespace

// The pin of type Angle stays in the box for the whole loop, while each round brings a fresh
// partner pin and two fresh links. One link runs out of the Angle pin and the other into it, so a
// type pair is judged with the derived type at either end.
TEST(VParamAble, ParameterLinksJoinEqualOrDerivedTypesOnly) {
    App app;
    VNode* boxNode = MakeContainer("types");
    auto* box = ContainerOf(boxNode);
    VNode* anglePin = PinNode(new VParamOut(0x4000), CreateQzParameterOut("a", "Angle"));
    box->AddChild(anglePin);
    struct Case {
        const char* other;
        bool good;
    };
    for (const Case& c : {Case{"Float", true}, Case{"Angle", true}, Case{"Integer", false}}) {
        VNode* otherPin = PinNode(new VParamIn(0x3000), CreateQzParameterIn("b", c.other));
        FakeLink* there = nullptr;
        FakeLink* back = nullptr;
        VNode* l1 = MakeLink(&there);
        VNode* l2 = MakeLink(&back);
        there->sourcePin = anglePin;
        there->destinationPin = otherPin;
        back->sourcePin = otherPin;
        back->destinationPin = anglePin;
        box->AddLink(l1);
        box->AddLink(l2);
        // Both calls below append to this one list. For Integer the expected total is 2, one entry
        // per link, and not 4 for two pins times two links, so asking from the second pin must not
        // list a link again.
        CUIKList bad;
        EXPECT_EQ(box->TestLinkTypes(anglePin, &bad), c.good) << c.other;
        EXPECT_EQ(box->TestLinkTypes(otherPin, &bad), c.good) << c.other;
        EXPECT_EQ(bad.GetCount(), c.good ? 0 : 2) << c.other;
        // The container has to let go of the links before they and the partner pin are released.
        // It also makes the next round start with no links, which the counts of 0 and 2 depend on.
        box->RemoveAllLinks();
        l1->Release();
        l2->Release();
        otherPin->Release();
    }
    // A node that is no parameter passes, and so does a pin without an
    // engine parameter: it counts as untyped.
    EXPECT_TRUE(box->TestLinkTypes(boxNode, nullptr));
    VNode* untyped = PinNode(new VParamIn(0x3001), nullptr);
    // The list of bad links may be null when just the answer is wanted.
    EXPECT_TRUE(box->TestLinkTypes(untyped, nullptr));
    untyped->Release();
    // A local parameter box's links are typed as a pin's are.
    auto* localBox = new VParamLocal(0x5000);
    VNode* localNode = new VNode;
    localNode->SetObject(localBox);
    localBox->SetQzObject(CreateQzParameterLocal("l", "Integer"));
    box->AddChild(localNode);
    // There is one link per round here, with the local as its source, so a mismatch lists 1 bad
    // link instead of 2. Integer into Float is refused, although both hold numbers.
    for (const Case& c : {Case{"Integer", true}, Case{"Float", false}}) {
        VNode* inPin = PinNode(new VParamIn(0x3002), CreateQzParameterIn("c", c.other));
        FakeLink* feed = nullptr;
        VNode* l = MakeLink(&feed);
        feed->sourcePin = localNode;
        feed->destinationPin = inPin;
        box->AddLink(l);
        CUIKList bad;
        EXPECT_EQ(box->TestLinkTypes(localNode, &bad), c.good) << c.other;
        EXPECT_EQ(bad.GetCount(), c.good ? 0 : 1) << c.other;
        box->RemoveAllLinks();
        l->Release();
        inPin->Release();
    }
    boxNode->Release();
}

// The script node holds the box, and the local parameter is made in the script's graph. The link
// is added to the box's own list, but its owner is the script node, and that owner is what makes
// the local count as feeding from outside.
TEST(VParamAble, LocalsFeedingInputsFromOutsideFollowTheBox) {
    App app;
    QzBehavior* sb = nullptr;
    VNode* scriptNode = MakeContainer("script", &sb);
    auto* script = ContainerOf(scriptNode);
    script->SetType(VT_SCRIPT);
    VNode* boxNode = MakeContainer("box");
    ContainerOf(boxNode)->SetType(VT_BEHAVIOR);
    scriptNode->AddChild(boxNode);
    // This makes an engine local in the script's behavior as well as the drawn box, which is why
    // the end of the test checks that both are gone.
    VNode* local = script->AddLocalParameter(20, 20, nullptr, VPL_MODE_NAME, 0);
    FakeLink* link = nullptr;
    VNode* linkNode = MakeLink(&link);
    link->owner = scriptNode;
    link->sourcePin = local;
    link->sourceType = VT_PARAMLOCAL;
    link->destinationType = VT_PARAMTARGET;
    auto* box = ContainerOf(boxNode);
    box->AddLink(linkNode);
    EXPECT_TRUE(box->HasFeedingLocals());
    CUIKList feeding;
    box->GetFeedingLocals(&feeding, false);
    EXPECT_EQ(feeding.GetHead(), local);
    // Attaching makes the local a child of the box's node. Detaching leaves it with no parent at
    // all; it does not become a child of the script node.
    box->AttachFeedingLocals(true);
    EXPECT_EQ(local->GetParent(), boxNode);
    box->AttachFeedingLocals(false);
    EXPECT_EQ(local->GetParent(), nullptr);
    // A link drawn inside the box's own graph feeds nothing from outside.
    link->owner = boxNode;
    EXPECT_FALSE(box->HasFeedingLocals());
    // The owner goes back to the script, so that in the cases below the source type alone decides.
    link->owner = scriptNode;
    // A shortcut box feeds; another element's output parameter does not.
    struct Case {
        int sourceType;
        bool feeds;
    };
    // The link's source pin remains the local in all three cases. The answer therefore follows the
    // source type the link reports, not the object found at its end.
    for (const Case& c : {Case{VT_PARAM, true}, Case{VT_PARAMOUT, false}, Case{VT_PARAMPIN, false}}) {
        link->sourceType = c.sourceType;
        EXPECT_EQ(box->HasFeedingLocals(), c.feeds) << c.sourceType;
    }
    // The last case left a type that does not feed. Without this reset the removal below would
    // find no local to remove.
    link->sourceType = VT_PARAMLOCAL;
    // Removal reaches through to the engine: the script's behavior loses its local parameter, and
    // the script no longer has a box at index 0.
    box->RemoveFeedingLocals(1);
    EXPECT_EQ(sb->GetLocalParameterCount(), 0);
    EXPECT_EQ(script->GetLocalParameterBoxAt(0), nullptr);
    linkNode->Release();
    scriptNode->Release();
    boxNode->Release();
}

// Three graphs are tried: children whose classes narrow down, children whose classes do not fit
// together, and a single child. The class is worked out when the container is asked to update it,
// so the children must be in place before that call.
TEST(VParamAble, TheCompatibleClassIsTheMostSpecificOneTheChildrenShare) {
    App app;
    // The third check reads the text of the error log. Lines() gives an empty string until a log
    // dialog has been created, so the bar has to exist before the update that reports the
    // conflict.
    app.WithStatusBar();
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("graph", &b);
    b->UseGraph();
    auto child = [&](QZ_CLASSID c) {
        QzBehavior* k = CreateQzBehavior("child");
        k->SetCompatibleClassID(c);
        EXPECT_EQ(b->AddSubBehavior(k), 0);
    };
    // The wider class comes first and the camera second, so the result has to move from the first
    // child's class to the more specific one: 3D entity, then camera.
    child(QZCID_3DENTITY);
    child(QZCID_CAMERA);
    ContainerOf(node)->UpdateQzBehaviorCompatibleClassID();
    EXPECT_EQ(b->GetCompatibleClassID(), QZCID_CAMERA);
    QzBehavior* other = nullptr;
    VNode* second = MakeContainer("unrelated", &other);
    other->UseGraph();
    // These two classes share no line of descent. The class found first, camera, must survive the
    // conflict, and the graph is named in the log.
    for (QZ_CLASSID c : {QZCID_CAMERA, QZCID_BEHAVIOR}) {
        QzBehavior* k = CreateQzBehavior("k");
        k->SetCompatibleClassID(c);
        other->AddSubBehavior(k);
    }
    ContainerOf(second)->UpdateQzBehaviorCompatibleClassID();
    EXPECT_EQ(other->GetCompatibleClassID(), QZCID_CAMERA);
    // Lines() joins all kept lines with a bar sign, so the message is searched for within the text
    // and not compared as a whole.
    EXPECT_NE(app.Lines().find("qzbehavior unrelated has childs with incompatible class"), std::string::npos);
    // The first child's class is taken whatever it is.
    QzBehavior* third = nullptr;
    VNode* thirdNode = MakeContainer("third", &third);
    third->UseGraph();
    // This is the same class that was turned down as a second child in the graph above. As the
    // first and sole child it has nothing to be compared with.
    QzBehavior* only = CreateQzBehavior("only");
    only->SetCompatibleClassID(QZCID_BEHAVIOR);
    third->AddSubBehavior(only);
    ContainerOf(thirdNode)->UpdateQzBehaviorCompatibleClassID();
    EXPECT_EQ(third->GetCompatibleClassID(), QZCID_BEHAVIOR);
    thirdNode->Release();
    second->Release();
    node->Release();
}

TEST(VParamLocal, LinkFlagsLinkedElementsAndInnermostPins) {
    App app;
    InitQzNodeMap();
    QzBehavior* gb = nullptr;
    VNode* graphNode = MakeContainer("graph", &gb);
    auto* graph = ContainerOf(graphNode);
    graph->SetType(VT_SCRIPT);
    // The owner container is reached from the engine behavior through this map, so the map must be
    // initialized and the graph's node entered before the box is asked for its owner.
    SetNodeForQzObject(gb, graphNode);
    VNode* boxNode = graph->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAME, 0);
    auto* box = static_cast<VParamLocal*>(boxNode->GetObject());
    box->UpdateShape(0, 1, 0);
    // "local 0" measures 62 wide without a context: 100 with the icon cell.
    EXPECT_TRUE(box->GetRect() == VRectF(0, 0, 100, 20));
    EXPECT_EQ(box->GetOwnerContainer(), graph);

    VNode* behaviorNode = MakeContainer("fed");
    ContainerOf(behaviorNode)->SetType(VT_BEHAVIOR);
    ContainerOf(behaviorNode)->SetRect(0, 0, 100, 80);
    // The behavior spans x 90 to 190 and y -10 to 70, and the local box x 0 to 100 and y 0 to 20.
    // They share a strip 10 wide at the behavior's left edge.
    behaviorNode->SetPosition(VPointF(90, -10));
    VNode* inner = PinNode(new VParamIn(0x3000), nullptr);
    VNode* outer = PinNode(new VParamIn(0x3000), nullptr);
    // The link will end at the outer pin, whose twin source is the inner one. This is the relation
    // an export leaves behind, and collecting inner pins follows it inwards.
    static_cast<VParamPin*>(outer->GetObject())->SetTwinSource(inner);
    FakeLink* link = nullptr;
    VNode* linkNode = MakeLink(&link);
    link->sourcePin = boxNode;
    link->sourceId = box->GetQzID();
    link->sourceType = VT_PARAMLOCAL;
    link->destinationType = VT_PARAMIN;
    link->destinationPin = outer;
    link->destination = behaviorNode;
    graph->AddLink(linkNode);

    // The flags: feeds one input parameter, feeds an exported pin.
    auto flags = [box]() {
        // The flags are worked out by this call, so it must run again after a change to a link or
        // a twin before they are read.
        box->UpdateLinkFlags();
        return std::make_pair(box->FeedsOneInputParameter(), box->FeedsExportedPin());
    };
    EXPECT_EQ(flags(), std::make_pair(1, 1));
    CUIKList behaviors;
    EXPECT_EQ(box->GetLinkedElements(&behaviors, nullptr), 1);
    EXPECT_EQ(behaviors.GetHead(), behaviorNode);
    CUIKList linked;  // the box is linked, and lists its link
    EXPECT_TRUE(box->IsLinked(&linked) && linked.GetHead() == linkNode);
    // Overlapping only the behavior's one-unit border is no overlap.
    EXPECT_EQ(box->FindOverlappingLinkedPin(), nullptr);
    // Moved 20 to the left, the behavior starts at x 70 and shares a strip 30 wide with the box.
    // That reaches past the border, so the node is now reported.
    behaviorNode->SetPosition(VPointF(70, -10));
    EXPECT_EQ(box->FindOverlappingLinkedPin(), behaviorNode);
    CUIKList pins;
    box->CollectInnerInputPins(&pins);
    EXPECT_EQ(pins.GetHead(), inner);
    // A chain that reaches anything but an input pin gives nothing.
    VNode* notAnInput = PinNode(new VParamOut(0x4000), nullptr);
    static_cast<VParamPin*>(outer->GetObject())->SetTwinSource(notAnInput);
    CUIKList none;
    box->CollectInnerInputPins(&none);
    EXPECT_EQ(none.GetCount(), 0);
    // The outer pin must stop referring to the output pin before that pin is released.
    static_cast<VParamPin*>(outer->GetObject())->SetTwinSource(inner);
    notAnInput->Release();

    // A pin exported further feeds no exported pin of its own; a shortcut
    // box feeds nothing.
    static_cast<VParamPin*>(outer->GetObject())->SetTwin(inner);
    EXPECT_EQ(flags(), std::make_pair(1, 0));
    static_cast<VParamPin*>(outer->GetObject())->SetTwin(nullptr);
    // A source id other than zero turns the box into a shortcut, and the box's own id serves as
    // such a value. Zero makes it an ordinary local again.
    box->SetSourceQzID(box->GetQzID());
    EXPECT_EQ(flags(), std::make_pair(0, 0));
    box->SetSourceQzID(0);

    // A second link from the box: no single input any more.
    FakeLink* second = nullptr;
    VNode* secondNode = MakeLink(&second);
    // The source pin and the destination type are enough for this link to count. Its source id,
    // destination and destination pin are still unset when the flags are worked out.
    second->sourcePin = boxNode;
    second->destinationType = VT_PARAMIN;
    graph->AddLink(secondNode);
    EXPECT_EQ(flags().first, 0);
    // Into a second pin of the same behavior: the behavior is listed once.
    VNode* inner2 = PinNode(new VParamIn(0x3001), nullptr);
    second->sourceId = box->GetQzID();
    second->destination = behaviorNode;
    second->destinationPin = inner2;
    // The list still holds the entry from the first query, which would spoil the count below.
    behaviors.RemoveAll();
    EXPECT_EQ(box->GetLinkedElements(&behaviors, nullptr), 1);
    EXPECT_EQ(behaviors.GetCount(), 1);
    // An operation is overlapped near its left and right borders too.
    behaviorNode->SetPosition(VPointF(500, 500));
    auto* opNode = new VNode;
    auto* op = new VParamOp(7);
    opNode->SetObject(op);
    op->SetRect(VRectF(0, 0, 60, 60));
    // The operation spans x 90 to 150 and y -20 to 40. The box again overlaps just 10 at the left
    // edge, which was too little for a behavior but counts for an operation.
    opNode->SetPosition(VPointF(90, -20));
    second->destination = opNode;
    CUIKList operations;
    // Either list may be null. The first link still leads to the behavior, but with no list for
    // behaviors just the operation is gathered.
    EXPECT_EQ(box->GetLinkedElements(nullptr, &operations), 1);
    EXPECT_EQ(operations.GetHead(), opNode);
    EXPECT_EQ(box->FindOverlappingLinkedPin(), opNode);
    // Now y runs from 0 to 60, so the box lies level with the top 20 of the operation, its row of
    // input pins. The border at the top is still left out, unlike those at the sides.
    opNode->SetPosition(VPointF(90, 0));
    EXPECT_EQ(box->FindOverlappingLinkedPin(), nullptr);
    for (VNode* n : {opNode, inner2, secondNode, linkNode, inner, outer, behaviorNode, graphNode}) n->Release();
    // The map is shared state outside this test's objects, so it is emptied for the tests that
    // follow.
    ClearQzNodeMap();
}

// The parameter does have an owner, but it is another parameter. The box has to check the owner's
// kind before treating it as a behavior, and with no owner behavior there is no container to look
// up either.
TEST(VParamLocal, AParameterOwnedByAnythingButABehaviorHasNoOwnerBehavior) {
    App app;
    QzParameterOut* owned = CreateQzParameterOut("owned", QZPARAM_INTEGER);
    owned->SetOwner(CreateQzParameterOut("owner", QZPARAM_INTEGER));
    VParamLocal loose(0x5001);
    loose.SetQzObject(owned);
    EXPECT_EQ(loose.GetOwnerBehavior(), nullptr);
    EXPECT_EQ(loose.GetOwnerContainer(), nullptr);
}
