// Ungrouping a behavior: its inner behaviors, comments and boxes come up
// into the enclosing script at their places, the engine link between two of
// them with them; a shortcut box comes up as a shortcut of the same source,
// registered again, still linked to what it fed; a link from the dissolved
// box's input to an inner behavior starts at the script with the same pin
// index; closed boxes and behaviors in no container are left alone.
#include "EditingFixture.h"
#include "Qz2/QzParameterManager.h"
#include "schematic/model/VParamOp.h"

namespace {

using etest::Editing;

// The fixture adds two unchecked casts over the shared editing helpers. Both trust the caller: a
// node handed to them must hold a behavior element, and the script's node must hold a container,
// or the result is undefined.
class Ungroup : public Editing {
protected:
    static VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    VBehaviorContainer* ScriptBox() { return static_cast<VBehaviorContainer*>(scriptNode->GetObject()); }
};

// The source lies in the script and its shortcut in the group, so dissolving the group must remake
// the shortcut without touching the source. The test checks the remade box from each side that
// refers to it: the script's list, the source's list, the id registry, the engine and the drawn
// link.
TEST_F(Ungroup, AShortcutBoxComesUpAsAShortcutOfItsSourceStillFeedingTheSetter) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
    VNode* setter = AddBehavior(group, Block(zblocks::kParameterSetter), 320, 220);
    VNode* sourceNode = ScriptBox()->AddLocalParameter(700, 420, nullptr, 0, 1);
    ASSERT_NE(sourceNode, nullptr);
    sourceNode->SetAbsolutePosition(VPointF(700, 420));
    auto* local = static_cast<QzParameterLocal*>(sourceNode->GetObject()->GetQzObject());
    VNode* old = AddShortcutBox(group, sourceNode, VPointF(340, 160));
    ASSERT_NE(old, nullptr);
    // The id is read before ungrouping because the box is replaced under a new id. After the call
    // the old pointer is not used again, and this number alone serves to look for leftovers.
    const int oldId = old->GetID();
    Link(old, group, Box(setter)->GetInputParameterPin(0), setter);
    QzParameterIn* value = BehaviorOf(setter)->GetInputParameter(0);
    // The setter must already read from the local parameter here. The same comparison after the
    // ungroup then shows that the engine connection was kept, not that it was missing all along.
    ASSERT_EQ(value->GetDirectSource(), local);

    EXPECT_EQ(view->GetRemoval().UngroupBehavior(view->GetVectorWindow(), group, nullptr, 0), 0);
    EXPECT_EQ(setter->GetParent(), scriptNode);
    ASSERT_EQ(ScriptBox()->GetShortcutCount(), 1);
    VNode* moved = ScriptBox()->GetShortcutNode(0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetAbsolutePosition().x, 340);
    EXPECT_EQ(moved->GetAbsolutePosition().y, 160);
    auto* shortcut = static_cast<VParam*>(moved->GetObject());
    EXPECT_TRUE(shortcut->IsShortcut());
    EXPECT_EQ(shortcut->GetSourceNode(), sourceNode);
    // This is the way back from source to shortcut. Exactly one entry, equal to the new box, means
    // the old box was taken out of the list as well as the new one put in.
    CUIKList ofSource;
    static_cast<VParam*>(sourceNode->GetObject())->GetShortcutNodes(&ofSource);
    ASSERT_EQ(ofSource.GetCount(), 1);
    EXPECT_EQ(ofSource.GetAt(0), moved);
    VirtualArray& registry = view->GetShortcuts().Ids();
    // The registry keeps ids as pointer-sized words, so the int is widened to that size before the
    // cast. Find answers an index from 0 up when the word is present and a negative number when it
    // is not.
    auto word = [](int id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id)); };
    EXPECT_GE(registry.Find(word(moved->GetID())), 0);
    EXPECT_LT(registry.Find(word(oldId)), 0);
    EXPECT_EQ(value->GetDirectSource(), local);
    CUIKList links;
    ScriptBox()->GetLinksOfPin(moved, &links, 0);
    ASSERT_EQ(links.GetCount(), 1) << "the box is drawn linked to the setter";
    auto* link = static_cast<VLink*>(static_cast<VNode*>(links.GetAt(0))->GetObject());
    // A shortcut box is a pin of the container that holds it. The link therefore names the script
    // as its source and the box as its source pin.
    EXPECT_EQ(link->GetSource(), scriptNode);
    EXPECT_EQ(link->GetSourcePin(), moved);
    EXPECT_EQ(link->GetDestination(), setter);
}

// A box with a shortcut in the script comes up still its source: the
// shortcut stands for the box made again, which knows it.
TEST_F(Ungroup, ABoxComesUpStillTheSourceOfItsShortcut) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
    VNode* box = static_cast<VBehaviorContainer*>(group->GetObject())->AddLocalParameter(340, 160, nullptr, 0, 1);
    ASSERT_NE(box, nullptr);
    box->SetAbsolutePosition(VPointF(340, 160));
    // The engine parameter is what stays the same through the ungroup, while its box is made
    // again. The test keeps this pointer to find the new box afterwards and does not use the old
    // node again.
    auto* local = static_cast<QzParameterLocal*>(box->GetObject()->GetQzObject());
    VNode* shortcut = AddShortcutBox(scriptNode, box, VPointF(700, 420));
    ASSERT_NE(shortcut, nullptr);

    EXPECT_EQ(view->GetRemoval().UngroupBehavior(view->GetVectorWindow(), group, nullptr, 0), 0);
    VNode* up = ScriptBox()->GetLocalParameterNodeOf(local);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(static_cast<VParam*>(shortcut->GetObject())->GetSourceNode(), up);
    CUIKList known;
    static_cast<VParam*>(up->GetObject())->GetShortcutNodes(&known);
    EXPECT_TRUE(known.Contains(shortcut));
}

// Unlike a parameter box, behaviors, comments and links are moved and not made again: the node
// pointers taken before the ungroup are used after it and must still be the same objects.
TEST_F(Ungroup, TheContentsComeUpAtTheirPlacesAndTheInputsLinkStartsAtTheScript) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
    QzBehavior* g = BehaviorOf(group);
    VNode* a = AddBehavior(group, Block(zblocks::kDelayer), 300, 160);
    VNode* b = AddBehavior(group, Block(zblocks::kDelayer), 460, 160);
    VNode* comment = Manager()->CreateObjectInGraph(VT_COMMENT, Window());
    ASSERT_NE(comment, nullptr);
    group->AddChild(comment);
    comment->SetAbsolutePosition(VPointF(320, 300));
    // Seen from inside, the group's own input pin is where this link starts, so its source is the
    // group itself. It is the link that needs a new source once the group is gone, whereas the one
    // between the two inner behaviors keeps both ends.
    VNode* inner = Link(Box(group)->GetInputIOPin(0), group, Box(a)->GetInputIOPin(0), a);
    auto* innerLink = static_cast<VLink*>(inner->GetObject());
    ASSERT_EQ(innerLink->GetSource(), group);
    VNode* between = Link(Box(a)->GetOutputIOPin(0), a, Box(b)->GetInputIOPin(0), b);
    QzBehaviorLink* betweenEngine = static_cast<VLink*>(between->GetObject())->GetQzLink();
    ASSERT_NE(betweenEngine, nullptr);
    ASSERT_EQ(g->GetSubBehaviorLinkCount(), 2);
    const int pinIndex = innerLink->GetSourceIndex();
    const VPointF atA = a->GetAbsolutePosition(), atB = b->GetAbsolutePosition();
    // The engine behavior is destroyed by the ungroup, so its id is kept to ask for it later.
    // Going through the pointer then would read freed memory.
    const QZ_ID id = g->GetID();

    EXPECT_EQ(view->GetRemoval().UngroupBehavior(view->GetVectorWindow(), group, nullptr, 0), 0);
    for (VNode* n : {a, b, comment}) EXPECT_EQ(n->GetParent(), scriptNode);
    EXPECT_EQ(BehaviorOf(a)->GetParent(), script);
    EXPECT_EQ(BehaviorOf(b)->GetParent(), script);
    EXPECT_EQ(a->GetAbsolutePosition().x, atA.x);
    EXPECT_EQ(b->GetAbsolutePosition().y, atB.y);
    EXPECT_EQ(comment->GetAbsolutePosition().x, 320);
    EXPECT_EQ(comment->GetAbsolutePosition().y, 300);
    EXPECT_EQ(innerLink->GetSource(), scriptNode);
    EXPECT_EQ(innerLink->GetSourceIndex(), pinIndex);
    CUIKList scriptLinks;
    static_cast<VScript*>(scriptNode->GetObject())->GetLinks(&scriptLinks, 0);
    EXPECT_TRUE(scriptLinks.Contains(inner)) << "the link that left the dissolved box is the script's";
    EXPECT_EQ(QzGetObject(id), nullptr) << "the dissolved behavior is in no graph and goes";
    // The two behaviors that came up are the script's whole content now. A count of three would
    // mean the dissolved group was still among them.
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    ASSERT_EQ(GetSchematicNode(between->GetID()), between);
    EXPECT_EQ(static_cast<VLink*>(between->GetObject())->GetQzLink(), betweenEngine);
    // The link is searched for by identity, since its place among the script's links is not part
    // of what is promised.
    bool held = false;
    for (int i = 0; i < script->GetSubBehaviorLinkCount(); ++i)
        held = held || script->GetSubBehaviorLink(i) == betweenEngine;
    EXPECT_TRUE(held) << "the link between the two inner behaviors is the script's now";
}

// A dissolved box that was shown isolated ends its isolation; its parameter
// operation becomes the script's; a self-sizing script shrinks to what is
// left and the script below follows.
TEST_F(Ungroup, TheIsolationEndsTheOperationMovesUpAndTheColumnFollows) {
    theSchematicSettings.autoResizeScripts = 1;
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(second), 0);
    VNode* below = view->GetScriptColumn().AddScript(second, 0);
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 60, 400, 420);
    VNode* node = AddAdditionOperation(group);
    ASSERT_NE(node, nullptr);
    auto* op = static_cast<VParamOp*>(node->GetObject());
    node->SetAbsolutePosition(VPointF(300, 100));
    // The operation's node is tied to its engine object by hand, so that a lookup starting from
    // the engine operation finds this node.
    SetNodeForQzObject(op->GetQzOperation(), node);
    auto* column = static_cast<VScript*>(scriptNode->GetObject());
    // The layout comes first because restacking places the lower script by the upper one's height.
    // In the other order the lower script would be placed by an outdated height.
    column->UpdateLayout();
    view->GetScriptColumn().RestackScripts(nullptr);
    const float tall = column->GetHeight();
    ASSERT_FLOAT_EQ(below->GetPosition().y, scriptNode->GetPosition().y + tall);
    // Isolation is recorded twice, as an id in the view and as a flag on the box, and the test
    // sets both by hand. An id of 0 stands for no isolated behavior.
    view->GetIsolation().isolatedBehavior = group->GetID();
    Box(group)->SetIsolated(true);

    EXPECT_EQ(view->GetRemoval().UngroupBehavior(view->GetVectorWindow(), group, nullptr, 0), 0);
    EXPECT_EQ(view->GetIsolation().isolatedBehavior, 0);
    EXPECT_EQ(node->GetParent(), scriptNode);
    EXPECT_EQ(script->GetParameterOperationCount(), 1);
    EXPECT_LT(column->GetHeight(), tall);
    EXPECT_FLOAT_EQ(below->GetPosition().y, scriptNode->GetPosition().y + column->GetHeight());
}

// The two cases differ in their answer. A closed box is a success that changes nothing and returns
// 0, while a behavior without a container returns -1.
TEST_F(Ungroup, AClosedBoxStaysAndABehaviorInNoContainerIsRefused) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
    VNode* a = AddBehavior(group, Block(zblocks::kDelayer), 300, 160);
    Box(group)->Minimize(1);
    ASSERT_TRUE(Box(group)->IsMinimized());
    EXPECT_EQ(view->GetRemoval().UngroupBehavior(view->GetVectorWindow(), group, nullptr, 0), 0);
    EXPECT_EQ(a->GetParent(), group);
    EXPECT_EQ(BehaviorOf(a)->GetParent(), BehaviorOf(group));

    // The log is made after the closed box was tried, so it covers the second case alone. An empty
    // log shows that the refusal came before anything was announced under this id.
    etest::NotificationLog deleting(7);
    // This behavior is given a graph and a node but is added to no script, which leaves it without
    // a parent to take its contents.
    QzBehavior* alone = CreateQzBehavior("Alone");
    alone->UseGraph();
    VNode* top = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
    static_cast<VBehavior*>(top->GetObject())->SetQzObject(alone);
    SetNodeForQzObject(alone, top);
    static_cast<VBehavior*>(top->GetObject())->Update();
    EXPECT_EQ(view->GetRemoval().UngroupBehavior(view->GetVectorWindow(), top, nullptr, 0), -1);
    EXPECT_TRUE(deleting.ids.empty());
    EXPECT_EQ(GetSchematicNode(top->GetID()), top);
}

}  // namespace
