// Removing drawn nodes: the start element stays, building blocks keep what
// their prototype declares or what they do not let go, the target pin
// skips both checks, a removed script leaves no gap in the column, a
// removed operation takes its exports along, and a removed behavior leaves
// no engine behavior
// behind, announced only when it was top-level, nor the boxes of the
// locals that fed it; an ungrouped behavior's locals keep feeding what they
// fed.
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "Qz2/QzScene.h"
#include "host/GlobalHelpers.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VParamOp.h"

namespace {

using etest::Editing;
using etest::NotificationLog;

class Removal : public Editing {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so no test goes on with blocks
    // that failed to parse. The base SetUp comes first because the tests build on the script, view
    // and owner it prepares.
    void SetUp() override {
        Editing::SetUp();
        ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
    }
    // Sets the name before the box is drawn. The expected messages quote it, as in "Building block
    // <Flex>", so a test picks the name it later searches for. Height is fixed at 100, and callers
    // keep the boxes apart by x alone.
    VNode* Named(QzGUID guid, const char* name, float x) {
        QzBehavior* b = Block(guid);
        b->SetName(const_cast<char*>(name));
        return AddBehavior(scriptNode, b, x, 100);
    }
    // The cast is unchecked: pass only nodes whose object is a VBehavior. Script, starter and
    // operation nodes are cast to their own types in the tests.
    static VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
};

TEST_F(Removal, TheStartElementIsNeverRemoved) {
    VNode* start = static_cast<VScript*>(scriptNode->GetObject())->GetStarter()->GetNode();
    ASSERT_NE(start, nullptr);
    // The result is 0 although nothing is removed, so the return value alone can't tell a kept
    // start from a removed one. The lookup by ID on the next line decides it.
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), start, nullptr, 1), 0);
    EXPECT_EQ(GetSchematicNode(start->GetID()), start);
}

TEST_F(Removal, BuildingBlocksKeepTheirDeclaredAndFixedPins) {
    // Both cases return the same code, -1020. Only the message shows which check refused: "do not
    // allow this" when the block's flag keeps its inputs, "belongs to Building block" when the
    // prototype declares this one.
    struct Case {
        QzGUID block;
        const char* name;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {zblocks::kDelayer, "Delayer", -1020, "Cannot remove Input <In> : Building block <Delayer> do not allow this"},
        {editblocks::kFlexible, "Flexible", -1020,
         "Input <In> belongs to Building block <Flexible> and cannot be deleted"},
    };
    float x = 300;
    for (const Case& c : cases) {
        // x grows before use, so the two boxes land at 450 and 600, clear of the blocks added
        // further down.
        VNode* node = Named(c.block, c.name, x += 150);
        VNode* input = Box(node)->GetInputIOPin(0);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), input, nullptr, 0), c.result) << c.name;
        EXPECT_NE(Lines().find(c.message), std::string::npos) << Lines();
        // A refused removal must leave the engine side alone too: the single declared input is
        // still there.
        EXPECT_EQ(BehaviorOf(node)->GetInputCount(), 1);
    }
    // An input added to a block that lets inputs go can be removed again.
    VNode* flexible = Named(editblocks::kFlexible, "Flexible", 700);
    // The prototype declares one input, so the added one gets index 1. That index is the one
    // removed below, and the count goes 1, 2, 1.
    ASSERT_NE(Box(flexible)->AddInput(), nullptr);
    ASSERT_EQ(BehaviorOf(flexible)->GetInputCount(), 2);
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), Box(flexible)->GetInputIOPin(1), nullptr, 0), 0);
    EXPECT_EQ(BehaviorOf(flexible)->GetInputCount(), 1);
    // Parameters: declared ones are kept, by flag or by prototype.
    Named(zblocks::kDelayer, "Delayer", 900);
    VNode* setter = Named(zblocks::kParameterSetter, "Setter", 1000);
    // The setter refuses through its flag, giving -1022 and the "do not allow this" wording.
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), Box(setter)->GetInputParameterPin(0), nullptr, 0),
              -1022);
    EXPECT_NE(Lines().find("Cannot remove Input Parameter <Value> : Building block <Setter> do not allow this"),
              std::string::npos);
    // The flexible block from above lets output parameters go, so it is the prototype's
    // declaration of <R> that refuses here, with -1023 and the other wording.
    EXPECT_EQ(
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), Box(flexible)->GetOutputParameterPin(0), nullptr, 0),
        -1023);
    EXPECT_NE(Lines().find("Output Parameter <R> belongs to Building block <Flexible> and cannot be deleted"),
              std::string::npos);
}

// Each pin kind of a block that lets all of them go: the ones its
// prototype declares stay, an added one goes unless its kind's own flag is
// cleared.
TEST_F(Removal, EachPinKindIsKeptByItsOwnFlagThenByThePrototypeElseRemoved) {
    // One row per pin kind. The member pointers reach the drawn pins and the function pointers
    // reach the engine's, so a single loop runs the same steps on all four kinds. The text in
    // "what" also opens the expected messages and must match their wording exactly.
    struct Kind {
        const char* what;
        int result;
        std::uint32_t flag;
        VNode* (VBehavior::*pin)(int);
        VNode* (VBehavior::*add)();
        int (*count)(QzBehavior*);
        // The lambdas filling this field spell out QzObject* as their return type. Without it each
        // would return its own pin type and would not convert to this function pointer.
        QzObject* (*item)(QzBehavior*, int);
    };
    // Codes and flag bits advance together: -1020 with 0x80, -1021 with 0x100, -1022 with 0x200
    // and -1023 with 0x400. A wrong pairing would clear one kind's flag while another kind's pin
    // is tested.
    const Kind kinds[] = {
        {"Input", -1020, 0x80, &VBehavior::GetInputIOPin, &VBehavior::AddInput,
         [](QzBehavior* b) { return b->GetInputCount(); },
         [](QzBehavior* b, int i) -> QzObject* { return b->GetInput(i); }},
        {"Output", -1021, 0x100, &VBehavior::GetOutputIOPin, &VBehavior::AddOutput,
         [](QzBehavior* b) { return b->GetOutputCount(); },
         [](QzBehavior* b, int i) -> QzObject* { return b->GetOutput(i); }},
        {"Input Parameter", -1022, 0x200, &VBehavior::GetInputParameterPin, &VBehavior::AddInputParameter,
         [](QzBehavior* b) { return b->GetInputParameterCount(); },
         [](QzBehavior* b, int i) -> QzObject* { return b->GetInputParameter(i); }},
        {"Output Parameter", -1023, 0x400, &VBehavior::GetOutputParameterPin, &VBehavior::AddOutputParameter,
         [](QzBehavior* b) { return b->GetOutputParameterCount(); },
         [](QzBehavior* b, int i) -> QzObject* { return b->GetOutputParameter(i); }},
    };
    // A null or unnamed object yields "noname", so the expected message can be built for pins
    // created without a name.
    auto nameOf = [](QzObject* o) { return std::string(o && o->GetName() ? o->GetName() : "noname"); };
    float x = 300;
    for (const Kind& k : kinds) {
        VNode* node = Named(editblocks::kFlexible, "Flex", x += 150);
        VBehavior* box = Box(node);
        QzBehavior* b = BehaviorOf(node);
        // Index 0 is the pin the prototype declares. The block's flags are still untouched at this
        // point, so the refusal that follows comes from the prototype check.
        const std::string declared = nameOf(k.item(b, 0));
        EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), (box->*k.pin)(0), nullptr, 0), k.result)
            << k.what;
        EXPECT_NE(Lines().find(std::string(k.what) + " <" + declared +
                               "> belongs to Building block <Flex> and cannot be deleted"),
                  std::string::npos)
            << k.what << Lines();
        ASSERT_NE((box->*k.add)(), nullptr) << k.what;
        ASSERT_NE((box->*k.add)(), nullptr) << k.what;
        // One declared pin plus two added ones makes three. This also confirms that the prototype
        // declares exactly one pin of each kind, which the indices below rely on.
        ASSERT_EQ(k.count(b), 3) << k.what;

        // Index 2 is the second added pin, which the prototype doesn't know. Its name is read now
        // because the pin is gone by the end of the loop body.
        const std::string added = nameOf(k.item(b, 2));
        // Only this kind's bit is cleared. The pin isn't declared by the prototype, so the refusal
        // with the same code but the "Cannot remove" wording can only come from the flag.
        b->SetFlags(b->GetFlags() & ~k.flag);
        EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), (box->*k.pin)(2), nullptr, 0), k.result)
            << k.what;
        EXPECT_NE(Lines().find("Cannot remove " + std::string(k.what) + " <" + added +
                               "> : Building block <Flex> do not allow this"),
                  std::string::npos)
            << k.what << Lines();
        EXPECT_EQ(k.count(b), 3) << k.what;
        // With the bit back, nothing holds the same pin any longer: the call that just failed
        // returns 0 and the count drops from 3 to 2.
        b->SetFlags(b->GetFlags() | k.flag);
        EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), (box->*k.pin)(2), nullptr, 0), 0) << k.what;
        EXPECT_EQ(k.count(b), 2) << k.what;
    }
}

// A pin whose input or output the engine behavior no longer has is removed
// all the same, with a warning, even from a block that keeps its pins.
TEST_F(Removal, APinWithoutItsEngineInputOrOutputGoesWithAWarning) {
    struct Case {
        bool input;
        const char* warning;
    };
    const Case cases[] = {
        {true, "Warning : Input was inexistant (it's not a program failure, just a warning !"},
        {false, "Warning : Output was inexistant (it's not a program failure, just a warning !"},
    };
    float x = 300;
    for (const Case& c : cases) {
        VNode* node = Named(zblocks::kDelayer, "Delayer", x += 200);
        QzBehavior* b = BehaviorOf(node);
        // The drawn pin is fetched while its engine counterpart still exists; the test then takes
        // the engine side away and leaves the drawing as it was.
        VNode* pin = c.input ? Box(node)->GetInputIOPin(0) : Box(node)->GetOutputIOPin(0);
        ASSERT_NE(pin, nullptr);
        // Kept because the node is gone after the removal, and the last check can only ask by ID.
        const int id = pin->GetID();
        // RemoveInput and RemoveOutput detach the object and hand it back without destroying it,
        // so the test has to delete it itself.
        QzBehaviorIO* gone = c.input ? b->RemoveInput(0) : b->RemoveOutput(0);
        ASSERT_NE(gone, nullptr);
        QzDeleteObject(gone);
        // A Delayer refuses to give up its input with -1020 while the engine input exists. Here
        // the result is 0.
        EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), pin, nullptr, 0), 0) << c.warning;
        // Once for the flag that keeps it, once for the prototype that
        // declares it.
        const std::string lines = Lines();
        int warnings = 0;
        // Each search resumes one character after the last hit, so repeated warnings are counted
        // separately. The input and output texts differ, so lines logged by the first case can't
        // add to the second case's count.
        for (std::size_t at = lines.find(c.warning); at != std::string::npos; at = lines.find(c.warning, at + 1))
            ++warnings;
        EXPECT_EQ(warnings, 2) << lines;
        EXPECT_EQ(GetSchematicNode(id), nullptr) << c.warning;
    }
}

// An operation whose two inputs and output were dragged out onto its enclosing
// behavior: removing the operation takes those exports off the behavior too.
TEST_F(Removal, ARemovedOperationTakesItsExportOffTheEnclosingBehavior) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
    QzBehavior* g = BehaviorOf(group);
    VNode* node = AddAdditionOperation(group);
    ASSERT_NE(node, nullptr);
    auto* op = static_cast<VParamOp*>(node->GetObject());
    node->SetPosition(VPointF(320, 200));
    // The operation and its node are tied together by hand before any pin is exported.
    SetNodeForQzObject(op->GetQzOperation(), node);
    // Saved now, since the operation is destroyed by the removal and may not be read afterwards.
    const QZ_ID opId = op->GetQzOperation()->GetID();

    VNode* pin = op->FindChildById(VLID_INPARAM);
    ASSERT_NE(pin, nullptr);
    SchematicEditState& s = view->GetEditState();
    // These three fields describe a drag in progress: the pin being dragged, the node it belongs
    // to and the node it is dragged onto. CreateParameterLink is called with them already in
    // place, as no mouse events run in this test.
    s.crossedNode = pin;
    s.crossSourceNode = node;
    s.crossTargetNode = scriptNode;
    pin->SetAbsolutePosition(VPointF(330, 60));
    ASSERT_EQ(view->GetMoveSet().CreateParameterLink(pin), 1);
    // The operation's input pins have consecutive child IDs starting at VLID_INPARAM, so the
    // second input is one further on.
    VNode* second = op->FindChildById(VLID_INPARAM + 1);
    ASSERT_NE(second, nullptr);
    // Only the dragged pin changes from one export to the next; source and target stay as set for
    // the first.
    s.crossedNode = second;
    second->SetAbsolutePosition(VPointF(360, 60));
    ASSERT_EQ(view->GetMoveSet().CreateParameterLink(second), 1);
    VNode* result = op->FindChildById(VLID_OUTPARAM);
    ASSERT_NE(result, nullptr);
    s.crossedNode = result;
    result->SetAbsolutePosition(VPointF(330, 380));
    ASSERT_EQ(view->GetMoveSet().CreateParameterLink(result), 1);
    // The drag is over. Clearing the state keeps the removal below from running with nodes still
    // marked as being dragged, one of which it is about to remove.
    s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
    // The counts of zero checked after the removal mean something only if the exports were really
    // there, hence two inputs and one output are required first.
    ASSERT_EQ(g->GetInputParameterCount(), 2);
    ASSERT_EQ(g->GetOutputParameterCount(), 1);

    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), node, nullptr, 0), 0);
    EXPECT_EQ(g->GetInputParameterCount(), 0);
    EXPECT_EQ(g->GetOutputParameterCount(), 0);
    // The drawing has to follow the engine: no parameter pin may remain on the group's box for an
    // input that is gone.
    EXPECT_EQ(static_cast<VBehavior*>(group->GetObject())->GetInputParameterPin(0), nullptr);
    EXPECT_EQ(g->GetParameterOperationCount(), 0);
    EXPECT_EQ(QzGetObject(opId), nullptr);
}

// A script that sizes itself to its contents shrinks when its lowest
// behavior goes, and the scripts below it follow.
TEST_F(Removal, AScriptThatLosesItsLowestBehaviorShrinksAndTheColumnFollows) {
    // Switched on before the layout is computed, so that the height measured below already depends
    // on the contents.
    theSchematicSettings.autoResizeScripts = 1;
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(second), 0);
    VNode* below = view->GetScriptColumn().AddScript(second, 0);
    VNode* low = AddGraphBehavior(scriptNode, "Low", 240, 400, 80, 40);
    auto* column = static_cast<VScript*>(scriptNode->GetObject());
    // Layout comes before restacking: the scripts below are placed by the heights above them, so
    // restacking first would use the old height.
    column->UpdateLayout();
    view->GetScriptColumn().RestackScripts(nullptr);
    const float tall = column->GetHeight();
    ASSERT_FLOAT_EQ(below->GetPosition().y, scriptNode->GetPosition().y + tall);

    // The test calls neither UpdateLayout nor RestackScripts after this. The new height and the
    // new place of the script below must come from the removal itself.
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), low, nullptr, 0), 0);
    EXPECT_LT(column->GetHeight(), tall);
    EXPECT_FLOAT_EQ(below->GetPosition().y, scriptNode->GetPosition().y + column->GetHeight());
}

// The scripts below a removed one move up: no gap is left in the column.
TEST_F(Removal, ARemovedScriptGoesFromTheEngineAndTheColumnClosesUp) {
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    // The second script joins its engine owner first and is then drawn in the column, below the
    // fixture's own.
    ASSERT_EQ(owner->AddScript(second), 0);
    VNode* below = view->GetScriptColumn().AddScript(second, 0);
    view->GetScriptColumn().RestackScripts(nullptr);
    // The removed script's top is where the one below must end up, so it is measured while that
    // script still exists.
    const float top = scriptNode->GetPosition().y;
    ASSERT_GT(below->GetPosition().y, top);
    const QZ_ID id = script->GetID();
    // Cleared after the set-up has made its own changes, so a modified level at the end is the
    // removal's doing.
    SetLevelModified(0);
    // Created last, so the log holds only what is sent from here on. The comparison below then
    // demands exactly one notification, with this script's ID.
    NotificationLog deleted(21);

    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), scriptNode, nullptr, 0), 0);
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(deleted.ids, std::vector<QZ_ID>{id}) << "the other views hear of it";
    EXPECT_TRUE(IsLevelModified());
    // The engine script is destroyed, so the fixture's pointer to it dangles. It is set to null to
    // keep later code from using it.
    script = nullptr;
    ASSERT_EQ(view->GetScriptColumn().Scripts().GetCount(), 1);
    EXPECT_FLOAT_EQ(below->GetPosition().y, top);
}

// The engine is told of a removed script: a scene that held it lets it go,
// and keeps its owner.
TEST_F(Removal, ARemovedScriptLeavesTheScenesThatHeldIt) {
    QzLevel* level = QzGetCurrentLevel();
    ASSERT_NE(level, nullptr);
    level->CreateLevelScene();
    QzScene* scene = level->GetLevelScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->AddObjectToScene(owner, 1), QZ_OK);
    scene->AddObjectToScene(script, 0);
    // Membership is asserted directly. Without it, the drop in the count below could not be put
    // down to the script.
    ASSERT_TRUE(script->IsInScene(scene, nullptr));
    // Counted with both owner and script in the scene, so a drop of exactly one means the script
    // left and nothing went with it.
    const int held = scene->GetObjectCount();

    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), scriptNode, nullptr, 0), 0);
    script = nullptr;
    EXPECT_EQ(scene->GetObjectCount(), held - 1);
    EXPECT_TRUE(owner->IsInScene(scene, nullptr));
}

TEST_F(Removal, TheTargetPinSkipsBothChecks) {
    VNode* node = Named(zblocks::kDelayer, "Delayer", 300);
    QzBehavior* b = BehaviorOf(node);
    // The order matters: the behavior is made targetable, then given its target parameter, and
    // only then are the pins redrawn, which is when the target pin appears on the box.
    b->SetFlags(b->GetFlags() | QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(b->UseTarget(1), 0);
    Box(node)->UpdatePins(1, 1, 1, 1, 1);
    VNode* pin = Box(node)->GetTargetPin();
    ASSERT_NE(pin, nullptr);
    // A Delayer keeps its declared input and returns -1020 for it, yet the target pin of the same
    // block goes with 0, and the engine's target parameter with it.
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), pin, nullptr, 0), 0);
    EXPECT_EQ(b->GetTargetParameter(), nullptr);
}

TEST_F(Removal, ATopLevelBehaviorIsAnnouncedANestedOneIsNotAndNeitherOutlivesItsNode) {
    // Both logs cover the whole test. They must still be empty after the nested removal, so the
    // single entry found in each at the end belongs to the top-level behavior.
    NotificationLog before(7), after(21);
    VNode* nested = Named(zblocks::kDelayer, "Nested", 300);
    const QZ_ID nestedId = BehaviorOf(nested)->GetID();
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), nested, nullptr, 0), 0);
    EXPECT_TRUE(before.ids.empty());
    EXPECT_TRUE(after.ids.empty());
    EXPECT_EQ(QzGetObject(nestedId), nullptr);
    EXPECT_EQ(script->GetSubBehaviorCount(), 0);

    QzBehavior* alone = Block(zblocks::kDelayer);
    // Being top-level is a flag on the engine behavior. It is set by hand here, and the node is
    // created straight in the window's graph instead of inside the script.
    alone->SetFlags(alone->GetFlags() | QZBEHAVIOR_TOPLEVEL);
    VNode* top = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
    // The node starts without an engine object: it is bound, then registered so that the behavior
    // leads back to its node, and updated last, once there is a behavior to draw from.
    static_cast<VBehavior*>(top->GetObject())->SetQzObject(alone);
    SetNodeForQzObject(alone, top);
    static_cast<VBehavior*>(top->GetObject())->Update();
    const QZ_ID id = alone->GetID();
    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), top, nullptr, 0), 0);
    // Asserted, not just expected, because the entries at index 0 are read next and an empty
    // vector has none.
    ASSERT_EQ(before.ids.size(), 1u);
    ASSERT_EQ(after.ids.size(), 1u);
    EXPECT_EQ(before.ids[0], id);
    EXPECT_EQ(after.ids[0], id);
    EXPECT_EQ(QzGetObject(id), nullptr);
}

TEST_F(Removal, ARemovedBehaviorTakesTheBoxesOfTheLocalsThatFedIt) {
    VNode* setter = Named(zblocks::kParameterSetter, "Setter", 300);
    // Gives the setter's input a local of the script to feed it, together with a box drawn for
    // that local; the next lines look up both.
    Box(setter)->AttachLocalToPins(Manager());
    auto* container = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    QzParameterOut* fed = BehaviorOf(setter)->GetInputParameter(0)->GetDirectSource();
    ASSERT_NE(fed, nullptr);
    // The source is known only as a QzParameterOut, so its class is checked before the downcast
    // below relies on it.
    ASSERT_EQ(fed->GetClassID(), QZCID_PARAMETERLOCAL);
    VNode* box = container->GetLocalParameterNodeOf(static_cast<QzParameterLocal*>(fed));
    ASSERT_NE(box, nullptr);
    // Box and local are both destroyed by the removal, so their IDs are taken now and the checks
    // afterwards ask by ID, not through the old pointers.
    const int boxId = box->GetObject()->GetLocalId();
    const QZ_ID localId = fed->GetID();

    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), setter, nullptr, 0), 0);
    EXPECT_EQ(QzGetObject(localId), nullptr);
    EXPECT_EQ(container->FindChildById(boxId), nullptr) << "no box is left for the destroyed local";
    EXPECT_EQ(script->GetLocalParameterCount(), 0);
}

// The locals made for a new block's inputs have no box of their own; they
// go with the block all the same.
TEST_F(Removal, ARemovedBehaviorTakesTheLocalsMadeForItsInputs) {
    VNode* setter = Named(zblocks::kParameterSetter, "Setter", 300);
    Box(setter)->CreateLocalsForInputs();
    QzParameterOut* made = BehaviorOf(setter)->GetInputParameter(0)->GetDirectSource();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetClassID(), QZCID_PARAMETERLOCAL);
    const QZ_ID localId = made->GetID();

    EXPECT_EQ(view->GetRemoval().RemoveNode(view->GetVectorWindow(), setter, nullptr, 0), 0);
    EXPECT_EQ(QzGetObject(localId), nullptr);
}

TEST_F(Removal, AnUngroupedBehaviorsLocalsFeedWhatTheyFedBefore) {
    BoxUnderTop made = MakeBoxUnderTop(VPL_MODE_CLOSED);
    ASSERT_NE(made.box, nullptr);
    // The starting point to be preserved: the setter's value reads directly from this local while
    // both sit inside the group.
    ASSERT_EQ(made.value->GetDirectSource(), made.local);
    // Read before ungrouping because the box inside the group may not survive it; the box found
    // afterwards is compared with this absolute place.
    const VPointF at = made.box->GetAbsolutePosition();
    // The group's own input, fed by a local of the script, goes with it.
    ASSERT_NE(Box(made.group)->AddInputParameter(), nullptr);
    Box(made.group)->AttachLocalToPins(Manager());
    auto* container = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    // Counts the boxes of locals in the script, not those inside the group. One exists before
    // ungrouping, for the group's own input. That one goes and the inner one arrives, so the count
    // is 1 again, and the checks after it must show which box it is.
    auto boxes = [container] {
        CUIKList found;
        container->GetChildrenOfType(&found, VT_PARAMLOCAL);
        return found.GetCount();
    };
    ASSERT_EQ(boxes(), 1);

    EXPECT_EQ(view->GetRemoval().UngroupBehavior(view->GetVectorWindow(), made.group, nullptr, 0), 0);
    EXPECT_EQ(boxes(), 1) << "the group's feeding box went, the inner one came up";
    EXPECT_EQ(made.setter->GetParent(), scriptNode);
    EXPECT_EQ(made.value->GetDirectSource(), made.local) << "the setter is still fed by the local";
    VNode* box = container->GetLocalParameterNodeOf(made.local);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetAbsolutePosition().x, at.x);
    EXPECT_EQ(box->GetAbsolutePosition().y, at.y);
    CUIKList links;
    container->GetLinksOfPin(box, &links, 0);
    // Asserted because the first entry is dereferenced next. One link also means that the
    // ungrouping left no second one behind.
    ASSERT_EQ(links.GetCount(), 1) << "the box is drawn linked to the setter";
    auto* link = static_cast<VLink*>(static_cast<VNode*>(links.GetAt(0))->GetObject());
    EXPECT_EQ(link->GetSourcePin(), box);
    EXPECT_EQ(link->GetDestination(), made.setter);
}

TEST_F(Removal, AnInputAddedToABlockKeepsItsLinksOnTheirEngineInputs) {
    VNode* delayer = Named(zblocks::kDelayer, "Delayer", 300);
    VNode* flexible = Named(editblocks::kFlexible, "Flexible", 600);
    VNode* link = Link(Box(delayer)->GetOutputIOPin(0), delayer, Box(flexible)->GetInputIOPin(0), flexible);
    // The engine input is remembered so that the link can be tested against the object itself, not
    // merely against a position.
    QzBehaviorIO* in = BehaviorOf(flexible)->GetInput(0);
    // The command takes no node argument; it acts on the picked node.
    Window()->SetPickedNode(flexible);
    EXPECT_EQ(view->OnCommand(kScCmdAddInput), 0);
    ASSERT_EQ(BehaviorOf(flexible)->GetInputCount(), 2);
    auto* l = static_cast<VLink*>(link->GetObject());
    EXPECT_TRUE(l->IsValid());
    EXPECT_EQ(l->GetDestinationQzID(), in->GetID());
    // The link was on index 0 and the added input takes a place after it, so neither the engine ID
    // nor the index may change.
    EXPECT_EQ(l->GetDestinationIndex(), 0);
    EXPECT_TRUE(IsLevelModified());
}

// The engine side of two blocks changed under their drawing: each link
// follows its engine pins to their new places, and one whose pins are gone
// goes.
TEST_F(Removal, ARefreshRebindsEachLinkToItsEnginePinsNewPlaces) {
    VNode* a = Named(editblocks::kFlexible, "A", 300);
    VNode* b = Named(editblocks::kFlexible, "B", 600);
    QzBehavior* ea = BehaviorOf(a);
    QzBehavior* eb = BehaviorOf(b);
    // Each block already has one pin of each kind, so "2" and "3" get indices 1 and 2. The pins
    // are redrawn afterwards, since links can only be drawn to pins that exist in the drawing.
    for (const char* name : {"2", "3"}) {
        ASSERT_NE(ea->CreateOutput(name), nullptr);
        ASSERT_NE(ea->CreateOutputParameter(name, QZPARAM_INTEGER), nullptr);
        ASSERT_NE(eb->CreateInput(name), nullptr);
        ASSERT_NE(eb->CreateInputParameter(name, QZPARAM_INTEGER), nullptr);
    }
    Box(a)->UpdatePins(1, 1, 1, 1, 1);
    Box(b)->UpdatePins(1, 1, 1, 1, 1);
    auto* io = static_cast<VLink*>(Link(Box(a)->GetOutputIOPin(2), a, Box(b)->GetInputIOPin(2), b)->GetObject());
    auto* parameter =
        static_cast<VLink*>(Link(Box(a)->GetOutputParameterPin(2), a, Box(b)->GetInputParameterPin(2), b)->GetObject());
    // Drawn between the two parameters at index 0, both of which are destroyed below, so this link
    // has no end left to follow.
    VNode* lost = Link(Box(a)->GetOutputParameterPin(0), a, Box(b)->GetInputParameterPin(0), b);
    const int lostId = lost->GetID();
    // A script local feeding "2" of B, behind another local of the script.
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* before = column->AddLocalParameter(100, 40, nullptr, 0x1000, 0);
    VNode* feeding = column->AddLocalParameter(160, 40, nullptr, 0x1000, 0);
    ASSERT_TRUE(before && feeding);
    auto* fed = static_cast<QzParameterLocal*>(feeding->GetObject()->GetQzObject());
    // The local takes over the type of the parameter it is to feed before the link is drawn.
    fed->SetType(eb->GetInputParameter(1)->GetType());
    auto* local = static_cast<VLink*>(Link(feeding, scriptNode, Box(b)->GetInputParameterPin(1), b)->GetObject());
    // The other local was added first and holds place 0, so this one is at 1. Once the first
    // leaves the script, the index has to become 0.
    ASSERT_EQ(local->GetSourceIndex(), 1);
    // The script's start activating "2" of B: its start end has no pin
    // number to follow and stays as it is.
    VNode* start = static_cast<VScript*>(scriptNode->GetObject())->GetStarter()->GetNode();
    auto* started = static_cast<VLink*>(Link(start, start, Box(b)->GetInputIOPin(1), b)->GetObject());
    const int startIndex = started->GetSourceIndex();
    const QZ_ID startedInput = started->GetDestinationQzID();
    const QZ_ID ioIds[] = {io->GetSourceQzID(), io->GetDestinationQzID()};
    // Taking out index 0 moves "3" from 2 to 1 and "2" from 1 to 0. DeleteOutput and DeleteInput
    // do it in one call, while the parameters are first detached and then destroyed by the caller.
    ASSERT_EQ(ea->DeleteOutput(0), QZ_OK);
    ASSERT_EQ(eb->DeleteInput(0), QZ_OK);
    ASSERT_EQ(QzDestroyObject(ea->RemoveOutputParameter(0)), QZ_OK);
    ASSERT_EQ(QzDestroyObject(eb->RemoveInputParameter(0)), QZ_OK);
    auto* first = static_cast<QzParameterLocal*>(before->GetObject()->GetQzObject());
    // Only detached from the script, not destroyed: its box still refers to it until the end of
    // the test.
    ASSERT_EQ(script->RemoveLocalParameter(script->GetLocalParameterPosition(first)), first);

    // Only A is refreshed, yet both ends of the two links must be right afterwards, including the
    // end on B.
    view->GetReplacer().RefreshSealedPins(view->GetVectorWindow(), a);
    EXPECT_NE(GetSchematicNode(lostId), lost) << "both engine ends are gone";
    for (VLink* l : {io, parameter}) {
        EXPECT_EQ(l->GetSourceIndex(), 1);
        EXPECT_EQ(l->GetDestinationIndex(), 1);
        EXPECT_TRUE(l->IsValid());
    }
    // The indices moved from 2 to 1 while the engine IDs stayed the same: the links still join the
    // same two engine pins.
    EXPECT_EQ(io->GetSourceQzID(), ioIds[0]);
    EXPECT_EQ(io->GetDestinationQzID(), ioIds[1]);
    // The pins were drawn again from the engine behavior and the box fits
    // them.
    EXPECT_NE(Box(a)->GetOutputIOPin(1), nullptr);
    EXPECT_EQ(Box(a)->GetOutputIOPin(2), nullptr);
    EXPECT_EQ(Box(a)->GetOutputParameterPin(2), nullptr);
    // Fitting the box once more must change nothing. If right or bottom moved, the refresh would
    // have left the box at its old size.
    const VRectF fitted = a->GetObject()->GetRect();
    Box(a)->FitToPins(1);
    EXPECT_EQ(a->GetObject()->GetRect().right, fitted.right);
    EXPECT_EQ(a->GetObject()->GetRect().bottom, fitted.bottom);
    // A local's end follows its place among the script's locals.
    view->GetReplacer().RefreshSealedPins(view->GetVectorWindow(), b);
    EXPECT_EQ(local->GetSourceIndex(), 0);
    EXPECT_EQ(local->GetDestinationIndex(), 0);
    EXPECT_TRUE(local->IsValid());
    EXPECT_EQ(started->GetSource(), start);
    EXPECT_EQ(started->GetSourceIndex(), startIndex);
    EXPECT_EQ(started->GetDestinationQzID(), startedInput);
    EXPECT_EQ(started->GetDestinationIndex(), 0);
    EXPECT_TRUE(started->IsValid());
    // The box goes first, then the local it refers to; the other way round the box would point at
    // a destroyed object.
    column->RemoveLocalParameter(before->GetObject()->GetLocalId(), Manager(), 0);
    QzDestroyObject(first);
}

// The target pin sits outside the numbered parameters: a refresh that
// renumbers the block's pins leaves a link to it on index -2.
TEST_F(Removal, ALinkToTheTargetKeepsItsIndexWhenTheBlocksPinsAreRebuilt) {
    VNode* flexible = Named(editblocks::kFlexible, "Flexible", 600);
    QzBehavior* b = BehaviorOf(flexible);
    b->SetFlags(b->GetFlags() | QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(b->UseTarget(1), 0);
    Box(flexible)->UpdatePins(1, 1, 1, 1, 1);
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = column->AddLocalParameter(200, 40, nullptr, 0x1000, 0);
    // The local is given the target parameter's type before it is linked to the target pin.
    static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject())->SetType(b->GetTargetParameter()->GetType());
    VNode* link = Link(local, scriptNode, Box(flexible)->GetTargetPin(), flexible);
    auto* l = static_cast<VLink*>(link->GetObject());
    ASSERT_EQ(l->GetDestinationIndex(), -2);
    Window()->SetPickedNode(flexible);
    // Adding the input rebuilds the block's pins. The link node must come through as the same
    // object, still bound to the target parameter by ID.
    EXPECT_EQ(view->OnCommand(kScCmdAddInput), 0);
    ASSERT_EQ(b->GetInputCount(), 2);
    EXPECT_EQ(GetSchematicNode(link->GetID()), link);
    EXPECT_EQ(l->GetDestinationQzID(), b->GetTargetParameter()->GetID());
    EXPECT_EQ(l->GetDestinationIndex(), -2);
}

}  // namespace
