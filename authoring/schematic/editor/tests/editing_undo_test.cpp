// Undo and redo of the schematic's edits, asked through the application's
// notifications as Ctrl+Z and Ctrl+Y ask: a link drawn by mouse and
// deleted comes back in the engine and in the drawing, a deleted box and a
// moved one come back where they were, and the history is bounded and
// dropped with the composition.
#include "EditingFixture.h"
#include "host/Notifications.h"
#include "schematic/editor/SchematicHistory.h"

namespace {

using etest::Editing;

class Undo : public Editing {
protected:
    void SetUp() override {
        Editing::SetUp();
        stest::DragAnswer::value = 1;
        TheSchematicHistory().Clear();
    }
    void TearDown() override {
        TheSchematicHistory().Clear();
        Editing::TearDown();
    }
    static VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    void Click(POINT p) {
        Press(p.x, p.y);
        Release(p.x, p.y);
    }
    void Ask(std::uint32_t id) {
        SendUINotification(id, nullptr, nullptr);
        Idle();
        Follow();
    }
    // A restored script is a new engine object: the fixture follows it.
    void Follow() {
        ASSERT_EQ(owner->GetScriptCount(), 1);
        script = owner->GetScript(0);
        scriptNode = GetNodeFromQzObject(script);
        ASSERT_NE(scriptNode, nullptr);
    }
    // The drawn behavior of the script's sub-behavior named `name`.
    VNode* Drawn(const char* name) {
        for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
            if (QzBehavior* b = script->GetSubBehavior(i); b && b->GetName() && std::string(b->GetName()) == name)
                return GetNodeFromQzObject(b);
        return nullptr;
    }
    int DrawnLinks(VNode* behavior) {
        CUIKList links;
        static_cast<VParamAble*>(behavior->GetObject())->GetLinks(&links, 0);
        int count = 0;
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            if (auto* n = static_cast<VNode*>(links.GetCurrent()); n && IsVNodeKindOf(n, VT_LINK)) ++count;
        return count;
    }
    // A delayer and a counter, opened and drawn, their names kept for
    // finding them in restored scripts.
    void TwoBlocks() {
        QzBehavior* delayer = Block(zblocks::kDelayer);
        QzBehavior* counter = Block(zblocks::kPerFrameCounter);
        delayer->SetName("First");
        counter->SetName("Second");
        for (VNode* n : {AddBehavior(scriptNode, delayer, 220, 60), AddBehavior(scriptNode, counter, 520, 200)})
            if (Box(n)->IsMinimized()) Box(n)->Minimize(1);
        Window()->Draw(nullptr, true, nullptr, false);
    }
    // The link action from the first's output to the second's input.
    void LinkByMouse() {
        VNode* first = Drawn("First");
        VNode* second = Drawn("Second");
        Command(kTbLink);
        Click(PointOn(first, Box(first)->GetOutputIOPin(0)));
        Click(PointOn(second, Box(second)->GetInputIOPin(0)));
        Idle();
    }
    void DeleteOnly(VNode* node) {
        view->DeselectAll(0, 0);
        view->AddToSelection(node, 1, 0);
        Window()->SetPickedNode(node);
        view->OnCommand(kScCmdDeleteSelection);
        Idle();
    }
    VNode* OnlyLink() {
        CUIKList links;
        static_cast<VParamAble*>(Drawn("First")->GetObject())->GetLinks(&links, 0);
        for (links.Rewind(); !links.IsAtEnd(); links.Next())
            if (auto* n = static_cast<VNode*>(links.GetCurrent()); n && IsVNodeKindOf(n, VT_LINK)) return n;
        return nullptr;
    }
};

TEST_F(Undo, ADeletedLinkComesBackInTheEngineAndTheDrawingAndRedoTakesItAgain) {
    TwoBlocks();
    LinkByMouse();
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1) << Lines();
    VNode* link = OnlyLink();
    ASSERT_NE(link, nullptr);
    DeleteOnly(link);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(TheSchematicHistory().UndoCount(), 2u);

    SetLevelModified(0);
    Ask(UINotify::Undo);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    QzBehaviorLink* back = script->GetSubBehaviorLink(0);
    ASSERT_NE(Drawn("First"), nullptr);
    ASSERT_NE(Drawn("Second"), nullptr);
    EXPECT_EQ(back->GetInID(), BehaviorOf(Drawn("First"))->GetOutput(0)->GetID());
    EXPECT_EQ(back->GetOutID(), BehaviorOf(Drawn("Second"))->GetInput(0)->GetID());
    EXPECT_EQ(DrawnLinks(Drawn("First")), 1);
    EXPECT_EQ(DrawnLinks(Drawn("Second")), 1);
    EXPECT_EQ(IsLevelModified(), 1) << "an undo changes the composition";

    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(DrawnLinks(Drawn("First")), 0);

    // Back to before the link, then forward through both edits.
    Ask(UINotify::Undo);
    Ask(UINotify::Undo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
    EXPECT_EQ(TheSchematicHistory().UndoCount(), 0u);
    EXPECT_EQ(TheSchematicHistory().RedoCount(), 2u);
    Ask(UINotify::Undo);
    EXPECT_EQ(owner->GetScriptCount(), 1) << "nothing left to undo does nothing";
    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 1);
    Ask(UINotify::Redo);
    EXPECT_EQ(script->GetSubBehaviorLinkCount(), 0);
}

TEST_F(Undo, ADeletedBoxAndAMovedOneComeBackWhereTheyWere) {
    AddGraphBehavior(scriptNode, "First", 220, 60, 100, 60);
    AddGraphBehavior(scriptNode, "Second", 420, 200, 100, 60);
    Window()->Draw(nullptr, true, nullptr, false);
    const VPointF placed = Drawn("Second")->GetPosition();
    const POINT from = CenterOf(Drawn("Second"));
    view->SelectOnly(Drawn("Second"), 0);
    Press(from.x, from.y);
    ASSERT_EQ(view->GetCurrentActionCode(), kScMove);
    MoveTo(from.x + 40, from.y + 30);
    MoveTo(from.x + 80, from.y + 60);
    Release(from.x + 80, from.y + 60);
    Idle();
    const VPointF moved = Drawn("Second")->GetPosition();
    ASSERT_NE(moved.x, placed.x) << Lines();

    DeleteOnly(Drawn("First"));
    ASSERT_EQ(Drawn("First"), nullptr);
    Ask(UINotify::Undo);
    ASSERT_NE(Drawn("First"), nullptr);
    EXPECT_EQ(Drawn("Second")->GetPosition().x, moved.x);
    EXPECT_EQ(Drawn("Second")->GetPosition().y, moved.y);
    Ask(UINotify::Undo);
    EXPECT_EQ(Drawn("Second")->GetPosition().x, placed.x);
    EXPECT_EQ(Drawn("Second")->GetPosition().y, placed.y);
}

TEST_F(Undo, TheHistoryKeepsItsLastStepsAndGoesWithTheComposition) {
    AddGraphBehavior(scriptNode, "Group", 240, 100, 300, 200);
    const int inputs = BehaviorOf(Drawn("Group"))->GetInputCount();
    const int edits = static_cast<int>(SchematicHistory::kDepth) + 3;
    for (int i = 0; i < edits; ++i) {
        Window()->SetPickedNode(Drawn("Group"));
        view->OnCommand(kScCmdAddInput);
    }
    ASSERT_EQ(BehaviorOf(Drawn("Group"))->GetInputCount(), inputs + edits) << Lines();
    EXPECT_EQ(TheSchematicHistory().UndoCount(), SchematicHistory::kDepth);
    while (TheSchematicHistory().UndoCount() > 0) Ask(UINotify::Undo);
    EXPECT_EQ(BehaviorOf(Drawn("Group"))->GetInputCount(), inputs + edits - static_cast<int>(SchematicHistory::kDepth));

    Ask(UINotify::Redo);
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    EXPECT_EQ(TheSchematicHistory().UndoCount(), 0u);
    EXPECT_EQ(TheSchematicHistory().RedoCount(), 0u);
}

}  // namespace
