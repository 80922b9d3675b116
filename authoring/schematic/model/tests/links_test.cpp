// What owners and pins ask of the links that touch them: linked and unlinked
// pins, the renumbering when a pin goes, collecting links by pin and engine
// id, the links drawn inside a graph, and the parameter type of a pin.
#include <gtest/gtest.h>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"

using vtest::App;
using vtest::ContainerOf;
using vtest::FakeLink;
using vtest::MakeContainer;
using vtest::MakeLink;

// Checks the link bookkeeping of model elements against fake links whose ends the tests fill in by
// hand. A test builds containers, gives their nodes pins or child elements, registers link nodes
// with AddLink and then asks the container or the pin. Which end of a link carries an engine id, a
// pin node, or a type and index decides the answers, so the tests move one such field at a time
// and ask again. Link state carries over from step to step inside a test, which makes the order of
// the steps matter. Later tests cover parameter types, the owner of a shortcut's source and
// control points.
TEST(VBehaviorIO, UnlinkedUnlessALinkReallyEndsThere) {
    App app;
    QzBehavior* b = nullptr;
    VNode* boxNode = MakeContainer("box", &b);
    auto* box = ContainerOf(boxNode);
    box->SetType(VT_BEHAVIOR);
    QzBehaviorIO* io = b->CreateInput("in");
    ASSERT_NE(io, nullptr);
    auto* pinNode = new VNode;
    auto* pin = new VBehaviorIO(0x1000);
    pinNode->SetObject(pin);
    pin->SetInput();
    pin->SetQzObject(io);
    box->AddChild(pinNode);
    EXPECT_EQ(pin->GetOwnerBehavior(), box);
    EXPECT_EQ(pin->GetOwnerQzBehavior(), b);
    EXPECT_TRUE(pin->IsUnlinked());

    // s and d are the type codes of the source and destination ends, and ioIsSource picks the end
    // that receives the pin's engine id. Rows two and three both use 286 to 286 and differ only in
    // that end, yet expect opposite answers, so neither the types nor the id settles it alone.
    struct Case {
        const char* what;
        int s, d;
        bool ioIsSource;
        bool unlinked;
    };
    const Case cases[] = {
        {"an output to this input", 287, 286, false, false},
        {"an outer input passed on to this inner input", 286, 286, false, false},
        {"this input passed on to an inner input", 286, 286, true, true},
        {"an output passed on from this output", 287, 287, true, false},
    };
    for (const Case& c : cases) {
        FakeLink* link = nullptr;
        VNode* linkNode = MakeLink(&link);
        link->sourceType = c.s;
        link->destinationType = c.d;
        (c.ioIsSource ? link->sourceId : link->destinationId) = io->GetID();
        // The second AddLink must not make a second entry. RemoveLink below then empties the list,
        // so each row is judged with its own link only.
        box->AddLink(linkNode);
        box->AddLink(linkNode);
        EXPECT_EQ(box->GetLinkCount(), 1) << c.what;
        EXPECT_EQ(pin->IsUnlinked(), c.unlinked) << c.what;
        // With a null list GetLinks serves as a plain question. It is true even in row three,
        // where the pin still counts as unlinked, because a link at either end is enough here.
        EXPECT_TRUE(pin->GetLinks(nullptr)) << c.what;
        box->RemoveLink(linkNode);
        linkNode->Release();
    }
    boxNode->Release();
}

// Two things end the unlinked state of this pin: a link whose destinationPin is the pin's node, or
// a twin node set on the pin. A link that merely leaves the pin does neither.
TEST(VParamIn, AnExportedPinOrOneWithAnIncomingLinkIsNotUnlinked) {
    App app;
    QzBehavior* b = nullptr;
    VNode* boxNode = MakeContainer("box", &b);
    auto* box = ContainerOf(boxNode);
    box->SetType(VT_BEHAVIOR);
    QzParameterIn* p = b->CreateInputParameter("pin0", QZPARAM_INTEGER);
    ASSERT_NE(p, nullptr);
    auto* pinNode = new VNode;
    auto* pin = new VParamIn(0x3000);
    pinNode->SetObject(pin);
    pin->SetQzObject(p);
    box->AddChild(pinNode);
    EXPECT_TRUE(pin->IsUnlinked());
    EXPECT_TRUE(pin->CanAcceptLink());
    CUIKList none;
    EXPECT_FALSE(pin->IsLinked(&none));
    EXPECT_EQ(none.GetCount(), 0);

    FakeLink* link = nullptr;
    VNode* linkNode = MakeLink(&link);
    // The destination carries the parameter's id, but without destinationPin that does not make
    // the link an incoming one.
    link->destinationId = p->GetID();
    link->sourcePin = pinNode;  // leaving the pin: still unlinked
    box->AddLink(linkNode);
    EXPECT_TRUE(pin->IsUnlinked());
    // IsLinked asks about either end, so it can be true together with IsUnlinked. The two are not
    // opposites.
    EXPECT_TRUE(pin->IsLinked(nullptr));
    link->sourcePin = nullptr;
    link->destinationPin = pinNode;
    EXPECT_FALSE(pin->IsUnlinked());
    EXPECT_FALSE(pin->CanAcceptLink());
    // The links go first, so that the twin alone explains the next answer.
    box->RemoveAllLinks();
    auto* copy = new VNode;
    pin->SetTwin(copy);
    EXPECT_FALSE(pin->IsUnlinked());
    // The twin is cleared before its node is released, so the pin is not left pointing at it.
    pin->SetTwin(nullptr);
    copy->Release();
    linkNode->Release();
    boxNode->Release();
}

// RemovePinLinks takes the index of the pin that goes and its type. Link ends on this element with
// the same type and a higher index move down by one; ends of another type keep theirs.
TEST(VParamAble, RemovingAPinRenumbersTheLinksOfLaterPins) {
    App app;
    VNode* boxNode = MakeContainer("box");
    auto* box = ContainerOf(boxNode);
    FakeLink* links[3];
    VNode* nodes[3];
    for (int i = 0; i < 3; ++i) {
        nodes[i] = MakeLink(&links[i]);
        links[i]->source = boxNode;
        links[i]->sourceType = VT_PARAMLOCAL;
        links[i]->sourceIndex = i;
        box->AddLink(nodes[i]);
    }
    // This link ends at an input pin with index 2. It must stay at 2 while local pins are removed,
    // and move only when an input pin goes.
    FakeLink* other = nullptr;
    VNode* otherNode = MakeLink(&other);
    other->destination = boxNode;
    other->destinationType = VT_PARAMIN;
    other->destinationIndex = 2;
    box->AddLink(otherNode);
    // Without a graph manager the link of the removed pin stays.
    EXPECT_EQ(box->RemovePinLinks(1, VT_PARAMLOCAL, nullptr), 0);
    // With pin 1 removed, index 0 lies below it and stays, 1 is the removed pin's own and stays,
    // and 2 becomes 1. Two links now share index 1.
    EXPECT_EQ(links[0]->sourceIndex, 0);
    EXPECT_EQ(links[1]->sourceIndex, 1);
    EXPECT_EQ(links[2]->sourceIndex, 1);
    EXPECT_EQ(other->destinationIndex, 2);
    // A negative index names no pin, so nothing is renumbered.
    EXPECT_EQ(box->RemovePinLinks(-1, VT_PARAMLOCAL, nullptr), 0);
    EXPECT_EQ(links[2]->sourceIndex, 1);
    EXPECT_EQ(box->RemovePinLinks(0, VT_PARAMIN, nullptr), 0);
    EXPECT_EQ(other->destinationIndex, 1);
    // A link between two later shortcut boxes of the element follows the
    // renumbering at both ends.
    FakeLink* between = nullptr;
    VNode* betweenNode = MakeLink(&between);
    between->source = between->destination = boxNode;
    between->sourceType = between->destinationType = VT_PARAM;
    between->sourceIndex = 2;
    between->destinationIndex = 3;
    box->AddLink(betweenNode);
    EXPECT_EQ(box->RemovePinLinks(0, VT_PARAM, nullptr), 0);
    EXPECT_EQ(between->sourceIndex, 1);
    EXPECT_EQ(between->destinationIndex, 2);
    // This link is taken out again so that the count at the end covers only the three local links
    // and the input link.
    box->RemoveLink(betweenNode);
    betweenNode->Release();

    // Collections by pin and by engine id, and the marks they clear.
    links[0]->sourcePin = nodes[1];
    links[2]->destinationId = 77;
    links[0]->SetDrawnMark(true);
    CUIKList byPin, byId;
    // The result 0 means success and is not a count: one link was found. The last argument, 1,
    // clears the drawn mark of the links collected.
    EXPECT_EQ(box->GetLinksOfPin(nodes[1], &byPin, 1), 0);
    EXPECT_EQ(byPin.GetCount(), 1);
    EXPECT_FALSE(links[0]->HasDrawnMark());
    EXPECT_EQ(box->GetLinksOfQzID(77, &byId, 0), 0);
    EXPECT_EQ(byId.GetHead(), nodes[2]);
    // The list is required here; a null one gives -3.
    EXPECT_EQ(box->GetLinksOfQzID(77, nullptr, 0), -3);
    // Entries that are not links are dropped when met.
    auto* stray = new VNode;
    // This node has no object, so it cannot be a link. Index 5 is above every index in use, so the
    // call renumbers nothing and only drops the stray entry, taking the count from 5 to 4.
    box->AddLink(stray);
    box->RemovePinLinks(5, VT_PARAMLOCAL, nullptr);
    EXPECT_EQ(box->GetLinkCount(), 4);
    stray->Release();
    for (VNode* n : nodes) n->Release();
    otherNode->Release();
    boxNode->Release();
}

// The link is registered with the inner element but drawn by the graph around it. The draws field
// is a running total, so an unchanged number means that a pass did not draw the link.
TEST(VParamAble, GraphLinksAreDrawnOnceUnlessTheOwnerIsMinimized) {
    App app;
    VNode* outer = MakeContainer("outer");
    ContainerOf(outer)->SetType(VT_BEHAVIOR);
    VNode* inner = MakeContainer("inner");
    ContainerOf(inner)->SetType(VT_BEHAVIOR);
    outer->AddChild(inner);
    FakeLink* link = nullptr;
    VNode* linkNode = MakeLink(&link);
    ContainerOf(inner)->AddLink(linkNode);
    vtest::Canvas canvas(50, 50);
    VRectF clip(0, 0, 50, 50);
    outer->DrawSubtree(&canvas.dc, VPointF(0, 0), 1.0f, clip);
    EXPECT_EQ(link->draws, 1);
    // A link inside the inner graph is that graph's own.
    link->insideOf = ContainerOf(inner);
    outer->DrawSubtree(&canvas.dc, VPointF(0, 0), 1.0f, clip);
    EXPECT_EQ(link->draws, 1);
    link->insideOf = nullptr;
    // Minimize(1) acts as a switch: this call minimizes the owner and the same call further down
    // opens it again. Without that second call the final draw would add nothing.
    ContainerOf(outer)->Minimize(1);
    ContainerOf(outer)->DrawGraphLinks(&canvas.dc, VPointF(0, 0), 1.0f, clip);
    EXPECT_EQ(link->draws, 1);
    // Hiding an owner hides the links that leave it.
    ContainerOf(outer)->Minimize(1);
    inner->SetVisible(false, true, nullptr);
    outer->SetVisible(false, true, nullptr);
    EXPECT_EQ(linkNode->IsVisible(), 0);
    // A hidden link is not drawn; shown again, it is.
    ContainerOf(outer)->DrawGraphLinks(&canvas.dc, VPointF(0, 0), 1.0f, clip);
    EXPECT_EQ(link->draws, 1);
    // Only the link is shown again; both elements stay hidden. DrawGraphLinks is called directly
    // and goes by the link's own visibility, so the total rises to 2.
    linkNode->SetVisible(true, false, nullptr);
    ContainerOf(outer)->DrawGraphLinks(&canvas.dc, VPointF(0, 0), 1.0f, clip);
    EXPECT_EQ(link->draws, 2);
    linkNode->Release();
    inner->Release();
    outer->Release();
}

// The type is 0 both for a pin without its engine parameter and for a node without an object. The
// first case also writes a message, which needs the status bar set up here to be readable through
// Lines.
TEST(VParamAble, TestParameterTypeReadsTheEngineParameter) {
    App app;
    app.WithStatusBar();
    QzParameterOut* out = CreateQzParameterOut("o", QZPARAM_INTEGER);
    auto* pinNode = new VNode;
    pinNode->SetObject(new VParamOut(0x4000));
    EXPECT_EQ(VParamAble::TestParameterType(pinNode), 0);
    EXPECT_NE(app.Lines().find("parameter without QzParameterOut (VParamAble::TestParameterType)"), std::string::npos);
    pinNode->GetObject()->SetQzObject(out);
    EXPECT_EQ(VParamAble::TestParameterType(pinNode), out->GetType());
    auto* plain = new VNode;
    EXPECT_EQ(VParamAble::TestParameterType(plain), 0);
    plain->Release();
    pinNode->Release();
}

TEST(VParam, ASourceOwnedByAMirroredBehavior) {
    App app;
    InitQzNodeMap();
    QzBehavior* b = nullptr;
    VNode* graphNode = MakeContainer("graph", &b);
    // This entry lets GetSourceOwnerNode get from the engine behavior to its node.
    SetNodeForQzObject(b, graphNode);
    auto* graph = ContainerOf(graphNode);
    graph->SetType(VT_BEHAVIOR);
    // With no parameter passed in, the graph creates one in its behavior, and the next line
    // fetches it at index 0.
    VNode* localBox = graph->AddLocalParameter(20, 20, nullptr, VPL_MODE_NAME, 0);
    QzParameterLocal* p = b->GetLocalParameter(0);
    VNode* shortcut = graph->AddShortcut(20, 60, p, VPL_MODE_NAME, 0, -1);
    auto* box = static_cast<VParamLocal*>(shortcut->GetObject());
    box->SetSourceQzObject(p);
    EXPECT_EQ(box->GetSourceOwner(), b);
    EXPECT_EQ(box->GetSourceOwnerQzID(), b->GetID());
    EXPECT_EQ(box->GetSourceOwnerNode(), graphNode);
    EXPECT_EQ(box->GetShortcutIndex(), 0);
    EXPECT_TRUE(box->IsSourceValid());
    auto* local = static_cast<VParamLocal*>(localBox->GetObject());
    EXPECT_TRUE(local->IsParameterOwnedWithin(graphNode));
    // The shortcut shows the parameter but is not a graph that owns it, so the answer is false.
    EXPECT_FALSE(local->IsParameterOwnedWithin(shortcut));
    // The owner's enclosing graphs hold the parameter too.
    VNode* outerNode = MakeContainer("outer");
    ContainerOf(outerNode)->SetType(VT_BEHAVIOR);
    outerNode->AddChild(graphNode);
    EXPECT_TRUE(local->IsParameterOwnedWithin(outerNode));
    // An id that resolves to no object makes the source invalid, and the owner lookup then gives
    // null instead of the earlier owner.
    box->SetSourceQzID(0x7FFFFFF0);
    EXPECT_FALSE(box->IsSourceValid());
    EXPECT_EQ(box->GetSourceOwner(), nullptr);
    outerNode->Release();
    graphNode->Release();
    // The map outlives a single test, so its entries are cleared once their nodes have been
    // released.
    ClearQzNodeMap();
}

// The square keeps a pointer to its link and reports to it when destroyed, passing its node and
// not itself. The link must therefore still exist when the point is released, which is why
// linkNode is released last.
TEST(VFilledRect, ADestroyedControlPointLeavesItsLink) {
    App app;
    FakeLink* link = nullptr;
    VNode* linkNode = MakeLink(&link);
    auto* point = new VNode;
    auto* square = new VFilledRect;
    point->SetObject(square);
    square->SetLink(link);
    EXPECT_TRUE(square->GetRect() == VRectF(-5, -5, 5, 5));
    point->Release();
    ASSERT_EQ(link->removedPoints.size(), 1u);
    EXPECT_EQ(link->removedPoints[0], point);
    linkNode->Release();
}

TEST(VParamAble, LinkQueriesVisibilityAndDrawnMarks) {
    App app;
    VNode* graph = MakeContainer("graph");
    ContainerOf(graph)->SetType(VT_BEHAVIOR);
    VNode* a = MakeContainer("a");
    VNode* b = MakeContainer("b");
    for (VNode* n : {a, b}) {
        ContainerOf(n)->SetType(VT_BEHAVIOR);
        graph->AddChild(n);
    }
    auto* owner = ContainerOf(a);
    // One link joins the two children; another lies inside a.
    FakeLink* between = nullptr;
    FakeLink* inside = nullptr;
    VNode* betweenNode = MakeLink(&between);
    VNode* insideNode = MakeLink(&inside);
    // insideOf is what sets the two links apart: both are registered with a, but only this one
    // lies within it.
    inside->insideOf = owner;
    between->SetLocalId(0x2003);
    auto* pin = new VNode;
    between->destinationPin = pin;
    owner->AddLink(betweenNode);
    owner->AddLink(insideNode);
    ContainerOf(b)->AddLink(betweenNode);

    CUIKList byPin;
    owner->GetLinksOfPin(pin, &byPin, 0);
    EXPECT_EQ(byPin.GetCount(), 1);
    EXPECT_EQ(owner->FindLinkByLocalId(0x2003), betweenNode);
    EXPECT_EQ(owner->FindLinkByLocalId(0x2004), nullptr);

    // The link both children share is listed once, and only its mark goes.
    between->SetDrawnMark(true);
    inside->SetDrawnMark(true);
    CUIKList graphLinks;
    // The graph gathers links from its children. The shared link turns up under a and under b but
    // is entered once, and the one inside a is left out, so it also keeps its mark.
    ContainerOf(graph)->GetGraphLinks(&graphLinks, 1);
    EXPECT_EQ(graphLinks.GetCount(), 1);
    EXPECT_EQ(graphLinks.GetHead(), betweenNode);
    EXPECT_FALSE(between->HasDrawnMark());
    EXPECT_TRUE(inside->HasDrawnMark());
    // The graph clears the marks of its children's links too.
    ContainerOf(graph)->ClearLinkMarks(true);
    EXPECT_FALSE(inside->HasDrawnMark());

    // Without `all` the links inside the element keep their visibility.
    owner->ShowLinks(false, false);
    EXPECT_EQ(betweenNode->IsVisible(), 0);
    EXPECT_EQ(insideNode->IsVisible(), 1);
    // With `all` set the inner link is hidden too. ShowInnerLinks then brings back that link
    // alone, and the joining link stays hidden.
    owner->ShowLinks(false, true);
    EXPECT_EQ(insideNode->IsVisible(), 0);
    owner->ShowInnerLinks(true);
    EXPECT_EQ(insideNode->IsVisible(), 1);
    EXPECT_EQ(betweenNode->IsVisible(), 0);

    // The link parts are the link nodes and the control points among the
    // element's children.
    auto* point = new VNode;
    point->SetObject(new VFilledRect);
    auto* text = new VNode;
    text->SetObject(new VText);
    auto* drawn = new VNode;
    // A link object on a child node counts as a link part even though it was never registered
    // through AddLink.
    drawn->SetObject(new FakeLink);
    for (VNode* n : {point, text, drawn}) a->AddChild(n);
    owner->ShowLinkParts(false);
    EXPECT_EQ(point->IsVisible(), 0);
    EXPECT_EQ(drawn->IsVisible(), 0);
    EXPECT_EQ(text->IsVisible(), 1);

    // The joining link is in the lists of both children, so both are emptied before the nodes are
    // released.
    owner->RemoveAllLinks();
    ContainerOf(b)->RemoveAllLinks();
    betweenNode->Release();
    insideNode->Release();
    pin->Release();
    graph->Release();
}
