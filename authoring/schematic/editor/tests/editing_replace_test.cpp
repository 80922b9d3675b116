// Replacing a drawn building block by its newer version, the consistency
// test over every block, and dropping a block onto a drawn one.
#include <cstdint>
#include <functional>
#include <string>

#include "EditingFixture.h"
#include "uikit/UIKStatusBar.h"

namespace {

using etest::Editing;

class Replace : public Editing {
protected:
    void SetUp() override {
        Editing::SetUp();
        ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
    }
    static VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    // A local box of the script, drawn in `mode`, linked to input parameter
    // `index` of `node`.
    VNode* Feed(VNode* node, int index, float x, std::uint32_t mode = 0x1000) {
        auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
        VNode* local = box->AddLocalParameter(x, 40, nullptr, mode, 0);
        auto* p = static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject());
        p->SetType(Box(node)->GetQzBehavior()->GetInputParameter(index)->GetType());
        return Link(local, scriptNode, Box(node)->GetInputParameterPin(index), node);
    }
    // Whether the node still stands under the id it had: a node gone is not
    // read.
    static bool Alive(VNode* n, int id) { return GetSchematicNode(id) == n; }
};

// The behaviors the engine holds.
int BehaviorCount() {
    QzObjectArray* all = CreateQzObjectArray();
    QzGetObjectListByType(QZCID_BEHAVIOR, all, 0);
    const int n = all->GetCount();
    DeleteQzObjectArray(all);
    return n;
}

TEST_F(Replace, PinsMatchByNameThenIndexNeverAnInputThatHasASource) {
    struct Case {
        bool sourcedAmount;
        bool valueKept;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        VNode* node = AddBehavior(scriptNode, Block(editblocks::kVersioned), 300, 120);
        QzBehavior* old = BehaviorOf(node);
        QzParameterIn* value = old->GetInputParameter(0);
        QzParameterIn* gain = old->GetInputParameter(1);
        VNode* valueLink = Feed(node, 0, 300);
        VNode* gainLink = Feed(node, 1, 360);
        const int valueLinkId = valueLink->GetID(), gainLinkId = gainLink->GetID();
        Feed(node, 2, 420);
        QzBehavior* fresh = Block(editblocks::kVersioned2);
        fresh->SetName(const_cast<char*>("Versioned 2"));
        if (c.sourcedAmount) {
            QzParameterLocal* source = script->CreateLocalParameter("preset", QZPARAM_INTEGER);
            fresh->GetInputParameter(0)->SetDirectSource(source);
        }
        const QZ_ID oldId = old->GetID();
        ASSERT_EQ(view->GetReplacer().ReplaceBehavior(view->GetVectorWindow(), node, fresh, 0), 1);
        EXPECT_EQ(QzGetObject(oldId), nullptr);
        EXPECT_EQ(BehaviorOf(node), fresh);
        // "Gain" moved by name from index 1 to index 2, with its link.
        EXPECT_EQ(fresh->GetInputParameter(2), gain);
        EXPECT_TRUE(Alive(gainLink, gainLinkId));
        EXPECT_EQ(static_cast<VLink*>(gainLink->GetObject())->GetDestinationIndex(), 2);
        // "Value" falls back to index 0 ("Amount") unless that one has a source.
        if (c.valueKept) {
            EXPECT_TRUE(Alive(valueLink, valueLinkId));
        }
        EXPECT_EQ(fresh->GetInputParameter(0) == value, c.valueKept);
        if (c.valueKept) {
            EXPECT_STREQ(value->GetName(), "Amount");
        }
        // "Extra" finds neither its name nor a fitting free index.
        EXPECT_EQ(Box(node)->GetLinkCount(), c.valueKept ? 2 : 1);
        EXPECT_EQ(fresh->GetInputCount(), 2);
        // What moved over belongs to the new behavior.
        for (int i = 0; i < fresh->GetInputCount(); ++i) EXPECT_EQ(fresh->GetInput(i)->GetOwnerID(), fresh->GetID());
        for (int i = 0; i < fresh->GetOutputCount(); ++i) EXPECT_EQ(fresh->GetOutput(i)->GetOwnerID(), fresh->GetID());
        for (int i = 0; i < fresh->GetInputParameterCount(); ++i)
            EXPECT_EQ(fresh->GetInputParameter(i)->GetOwner(), fresh);
        for (int i = 0; i < fresh->GetOutputParameterCount(); ++i)
            EXPECT_EQ(fresh->GetOutputParameter(i)->GetOwner(), fresh);
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), node, nullptr, 0);
    }
}

// A box drawn small that fed a kept input stands just above the input's
// new pin; a box showing its name and value stays where it was.
TEST_F(Replace, ASmallBoxFeedingAKeptInputStandsAboveItsNewPin) {
    VNode* node = AddBehavior(scriptNode, Block(editblocks::kVersioned), 300, 120);
    VNode* small = static_cast<VLink*>(Feed(node, 1, 360, 0x400)->GetObject())->GetSourcePin();
    VNode* named = static_cast<VLink*>(Feed(node, 0, 200, 0x1000)->GetObject())->GetSourcePin();
    const VPointF namedAt = named->GetPosition();
    ASSERT_EQ(view->GetReplacer().ReplaceBehavior(view->GetVectorWindow(), node, Block(editblocks::kVersioned2), 0), 1);
    // "Gain" moved from index 1 to index 2.
    const VPointF at = node->GetPosition();
    EXPECT_FLOAT_EQ(small->GetPosition().x, at.x + 2 * VManager::GetUnitX());
    EXPECT_FLOAT_EQ(small->GetPosition().y, at.y - VManager::GetUnitY());
    EXPECT_FLOAT_EQ(named->GetPosition().x, namedAt.x);
    EXPECT_FLOAT_EQ(named->GetPosition().y, namedAt.y);
}

// The older version in place of the newer: the target parameter moves into
// the new behavior with its link, an output parameter falls back to its
// place, and an input whose name is gone loses its link rather than taking
// another input's place.
TEST_F(Replace, TheTargetMovesAnOutputFallsBackToItsPlaceAndAnInputNeedsItsName) {
    VNode* node = AddBehavior(scriptNode, Block(editblocks::kVersioned2), 300, 120);
    QzBehavior* old = BehaviorOf(node);
    old->SetFlags(old->GetFlags() | QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(old->UseTarget(1), 0);
    Box(node)->UpdatePins(1, 1, 1, 1, 1);
    QzParameterIn* target = old->GetTargetParameter();
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = column->AddLocalParameter(200, 40, nullptr, 0x1000, 0);
    static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject())->SetType(target->GetType());
    VNode* targetLink = Link(local, scriptNode, Box(node)->GetTargetPin(), node);
    QzParameterOut* done = old->GetOutputParameter(0);
    QzBehaviorIO* in = old->GetInput(0);
    QzBehaviorIO* reset = old->GetInput(1);
    VNode* other = AddBehavior(scriptNode, Block(zblocks::kDelayer), 600, 120);
    VNode* resetLink = Link(Box(other)->GetOutputIOPin(0), other, Box(node)->GetInputIOPin(1), node);
    const int targetLinkId = targetLink->GetID(), resetLinkId = resetLink->GetID();

    QzBehavior* fresh = Block(editblocks::kVersioned);
    fresh->SetFlags(fresh->GetFlags() | QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(view->GetReplacer().ReplaceBehavior(view->GetVectorWindow(), node, fresh, 0), 1);
    EXPECT_EQ(fresh->GetTargetParameter(), target);
    EXPECT_TRUE(Alive(targetLink, targetLinkId));
    EXPECT_EQ(static_cast<VLink*>(targetLink->GetObject())->GetDestinationIndex(), -2);
    ASSERT_EQ(fresh->GetInputCount(), 1);
    EXPECT_EQ(fresh->GetInput(0), in);
    EXPECT_NE(fresh->GetInput(0), reset);
    EXPECT_FALSE(Alive(resetLink, resetLinkId));
    ASSERT_EQ(fresh->GetOutputParameter(0), done);
    EXPECT_STREQ(done->GetName(), "Result");
}

// A setting keeps its value in the new behavior; a local parameter that is
// no setting starts afresh.
TEST_F(Replace, SettingsKeepTheirValues) {
    VNode* node = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 120);
    QzBehavior* old = BehaviorOf(node);
    ASSERT_EQ(old->GetLocalParameterCount(), 2);
    auto valueOf = [](QzBehavior* b, int i) {
        std::int32_t v = -1;
        b->GetLocalParameter(i)->GetValue(&v, 0);
        return v;
    };
    for (int i = 0; i < 2; ++i) {
        std::int32_t v = 7 + i;
        ASSERT_EQ(old->GetLocalParameter(i)->SetValue(&v, sizeof v), QZ_OK);
    }
    ASSERT_TRUE(old->IsLocalParameterSetting(0) && !old->IsLocalParameterSetting(1));
    QzBehavior* fresh = Block(zblocks::kDelayer);
    ASSERT_EQ(view->GetReplacer().ReplaceBehavior(view->GetVectorWindow(), node, fresh, 0), 1);
    EXPECT_EQ(valueOf(fresh, 0), 7);
    EXPECT_EQ(valueOf(fresh, 1), 0);
}

// A block whose input is exported on its enclosing behavior: the new
// block's pin for that input is twinned with the enclosing pin again.
TEST_F(Replace, AnExportedInputIsTwinnedAgainWithTheEnclosingPin) {
    VNode* group = AddGraphBehavior(scriptNode, "Group", 240, 100, 400, 250);
    VNode* node = AddBehavior(group, Block(editblocks::kVersioned), 320, 220);
    QzParameterIn* value = BehaviorOf(node)->GetInputParameter(0);
    VNode* pin = Box(node)->GetInputParameterPin(0);
    SchematicEditState& s = view->GetEditState();
    s.crossedNode = pin;
    s.crossSourceNode = node;
    s.crossTargetNode = scriptNode;
    pin->SetAbsolutePosition(VPointF(340, 60));
    ASSERT_EQ(view->GetMoveSet().CreateParameterLink(pin), 1);
    s.crossedNode = s.crossSourceNode = s.crossTargetNode = nullptr;
    VNode* outer = Box(group)->GetInputParameterPin(0);
    ASSERT_NE(outer, nullptr);

    QzBehavior* fresh = Block(editblocks::kVersioned2);
    ASSERT_EQ(view->GetReplacer().ReplaceBehavior(view->GetVectorWindow(), node, fresh, 0), 1);
    ASSERT_EQ(fresh->GetInputParameter(0), value);
    VNode* inner = Box(node)->GetInputParameterPin(0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(static_cast<VParamPin*>(inner->GetObject())->GetTwin(), outer);
    EXPECT_EQ(static_cast<VParamPin*>(outer->GetObject())->GetTwinSource(), inner);
}

// Refused replacements change nothing and say nothing: the box keeps its
// behavior, the map its entries (a new behavior drawn elsewhere keeps its
// own node).
TEST_F(Replace, ARefusedReplacementLeavesTheBoxAndTheMapAsTheyWere) {
    struct Case {
        const char* name;
        std::function<VNode*()> box;
        std::function<QzBehavior*()> fresh;
    };
    const Case cases[] = {
        {"a graph behavior", [&] { return AddGraphBehavior(scriptNode, "Graph", 300, 120, 200, 100); },
         [&] { return Block(editblocks::kVersioned2); }},
        {"a new behavior drawn already",
         [&] { return AddBehavior(scriptNode, Block(editblocks::kVersioned), 300, 120); },
         [&] { return BehaviorOf(AddBehavior(scriptNode, Block(editblocks::kVersioned2), 600, 120)); }},
        {"an owner the new behavior does not fit",
         [&] { return AddBehavior(scriptNode, Block(editblocks::kVersioned), 300, 120); },
         [&] {
             QzBehavior* b = Block(editblocks::kVersioned2);
             b->SetCompatibleClassID(QZCID_BEHAVIOR);
             return b;
         }},
    };
    for (const Case& c : cases) {
        VNode* node = c.box();
        QzBehavior* old = BehaviorOf(node);
        QzBehavior* fresh = c.fresh();
        VNode* freshNode = GetNodeFromQzObject(fresh);
        EXPECT_EQ(view->GetReplacer().ReplaceBehavior(view->GetVectorWindow(), node, fresh, 0), 0) << c.name;
        EXPECT_EQ(BehaviorOf(node), old) << c.name;
        EXPECT_EQ(GetNodeFromQzObject(old), node) << c.name;
        EXPECT_EQ(GetNodeFromQzObject(fresh), freshNode) << c.name;
        EXPECT_NE(QzGetObject(old->GetID()), nullptr) << c.name;
    }
    // Each was refused before the engine was asked to take the behavior.
    EXPECT_EQ(Lines().find("Error, cannot replace one behavior"), std::string::npos) << Lines();
}

TEST_F(Replace, TheConsistencyTestReportsAndRepairsOnePrototypeOnce) {
    theStatusErrorFlag = 0;
    view->GetReplacer().TestBuildingBlocks(view->GetVectorWindow());
    // The report is shown as an error, whatever it says.
    EXPECT_EQ(theStatusErrorFlag, 1);
    EXPECT_NE(Lines().find("-----Building Blocks Consistency Test-----"), std::string::npos);
    EXPECT_NE(Lines().find("No error found"), std::string::npos) << Lines();
    VNode* nodes[3];
    for (int i = 0; i < 3; ++i) {
        QzBehavior* b = Block(zblocks::kDelayer);
        b->SetName(const_cast<char*>(i == 0 ? "First" : "Other"));
        b->CreateOutput("Extra");
        nodes[i] = AddBehavior(scriptNode, b, 300.0f + 150.0f * static_cast<float>(i), 100);
    }
    WinSetMessageBoxAnswer(IDYES);
    view->GetReplacer().TestBuildingBlocks(view->GetVectorWindow());
    const std::string lines = Lines();
    EXPECT_NE(lines.find("Building block First must be updated"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("Building block Other must be updated"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Some errors were found and corrected"), std::string::npos) << lines;
    for (VNode* n : nodes) {
        ASSERT_NE(BehaviorOf(n), nullptr);
        EXPECT_EQ(BehaviorOf(n)->GetOutputCount(), 1);
        EXPECT_STREQ(BehaviorOf(n)->GetName(), "Delayer");
    }
    EXPECT_EQ(script->GetSubBehaviorCount(), 3);
}

TEST_F(Replace, EachCountIsComparedUnlessItsFlagsSayOtherwise) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        void (*grow)(QzBehavior*);
        bool obsolete;
    };
    const Case cases[] = {
        {"InputAdded", 0, [](QzBehavior* b) { b->CreateInput("More"); }, true},
        {"InputAddedSkipped", 0x80, [](QzBehavior* b) { b->CreateInput("More"); }, false},
        {"InputAddedSkippedHigh", 0x01000000, [](QzBehavior* b) { b->CreateInput("More"); }, false},
        {"InParamAdded", 0, [](QzBehavior* b) { b->CreateInputParameter("More", QZPARAM_INTEGER); }, true},
        {"InParamAddedSkipped", 0x200, [](QzBehavior* b) { b->CreateInputParameter("More", QZPARAM_INTEGER); }, false},
        {"OutParamAdded", 0, [](QzBehavior* b) { b->CreateOutputParameter("More", QZPARAM_INTEGER); }, true},
        {"LocalAdded", 0x0F000780, [](QzBehavior* b) { b->CreateLocalParameter("More", QZPARAM_INTEGER); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QzBehavior* b = Block(zblocks::kDelayer);
        b->SetName(const_cast<char*>(c.name));
        b->SetFlags(b->GetFlags() | c.flags);
        c.grow(b);
        VNode* node = AddBehavior(scriptNode, b, 300, 100);
        WinSetMessageBoxAnswer(IDNO);
        view->GetReplacer().TestBuildingBlocks(view->GetVectorWindow());
        const std::string named = std::string("Building block ") + c.name + " must be updated";
        EXPECT_EQ(Lines().find(named) != std::string::npos, c.obsolete) << Lines();
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), node, nullptr, 0);
    }
}

TEST_F(Replace, OutputsOfABlockWithFlag100AreNotCompared) {
    VNode* node = AddBehavior(scriptNode, Block(editblocks::kFlexible), 300, 100);
    BehaviorOf(node)->CreateOutput("More");
    WinSetMessageBoxAnswer(IDNO);
    view->GetReplacer().TestBuildingBlocks(view->GetVectorWindow());
    EXPECT_NE(Lines().find("No error found"), std::string::npos) << Lines();
}

TEST_F(Replace, ARefusedReplacementIsNotReportedAsCorrectedAndLeavesNoBehavior) {
    // A block outside the script window cannot be replaced in place.
    QzBehavior* b = Block(zblocks::kDelayer);
    b->CreateOutput("Extra");
    AddBehavior(scriptNode, b, 300, 100);
    Window()->SetMode(2);
    QzObjectArray* all = CreateQzObjectArray();
    QzGetObjectListByType(QZCID_BEHAVIOR, all, 0);
    const int before = all->GetCount();
    DeleteQzObjectArray(all);
    WinSetMessageBoxAnswer(IDYES);
    view->GetReplacer().TestBuildingBlocks(view->GetVectorWindow());
    Window()->SetMode(1);
    EXPECT_EQ(Lines().find("Some errors were found and corrected"), std::string::npos) << Lines();
    all = CreateQzObjectArray();
    QzGetObjectListByType(QZCID_BEHAVIOR, all, 0);
    EXPECT_EQ(all->GetCount(), before);
    DeleteQzObjectArray(all);
}

TEST_F(Replace, DroppingABlockOnADrawnBlockAsksAndDestroysWhatItDoesNotUse) {
    VNode* node = AddBehavior(scriptNode, Block(editblocks::kVersioned), 300, 120);
    node->GetObject()->SetName("Versioned");
    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(editblocks::kVersioned2);
    ASSERT_NE(declaration, nullptr);
    CUIKEntity entity(QZCID_OBJECTDECLARATION, "Versioned 2", "", declaration);
    static std::string asked;
    struct Case {
        int answer;
        bool replaced;
    };
    for (const Case& c : {Case{2, false}, Case{1, true}}) {
        static int answer;
        answer = c.answer;
        SetSchematicReplaceQuestion([](const char* message, const char*) {
            asked = message;
            return answer;
        });
        const QZ_ID before = BehaviorOf(node)->GetID();
        const int total = BehaviorCount();
        PointAt(VPointF(320, 130));
        SetLevelModified(0);
        EXPECT_EQ(view->DropEntity(&entity, node, nullptr), 1);
        EXPECT_EQ(asked, "Do you want to replace behavior <Versioned> with <Versioned 2>?");
        EXPECT_EQ(BehaviorOf(node)->GetID() != before, c.replaced);
        EXPECT_EQ(BehaviorCount(), total);
        EXPECT_TRUE(IsLevelModified());
    }
    // One confirmed replacement does not clean up: no local comes to feed
    // the new behavior's free inputs.
    QzBehavior* now = BehaviorOf(node);
    for (int i = 0; i < now->GetInputParameterCount(); ++i)
        EXPECT_EQ(now->GetInputParameter(i)->GetDirectSource(), nullptr) << i;
}

// A replacement that fails, asked for the one box or for every box like
// it, leaves no building block behind in the engine: the ones made for it
// are in no graph and would be saved with the composition.
TEST_F(Replace, AReplacementThatFailsLeavesNoBuildingBlockBehind) {
    VNode* node = AddBehavior(scriptNode, Block(editblocks::kVersioned), 300, 120);
    node->GetObject()->SetName("Versioned");
    QzObjectDeclaration* declaration = QzGetObjectDeclarationFromGuid(editblocks::kVersioned2);
    ASSERT_NE(declaration, nullptr);
    CUIKEntity entity(QZCID_OBJECTDECLARATION, "Versioned 2", "", declaration);
    auto failures = [this] {
        const std::string lines = Lines(), failed = "Behavior replacement has failed";
        int n = 0;
        for (std::size_t at = lines.find(failed); at != std::string::npos; at = lines.find(failed, at + 1)) ++n;
        return n;
    };
    int told = 0;
    for (int answer : {1, 3}) {
        static int chosen;
        chosen = answer;
        SetSchematicReplaceQuestion([](const char*, const char*) { return chosen; });
        const QZ_ID before = BehaviorOf(node)->GetID();
        const int total = BehaviorCount();
        PointAt(VPointF(320, 130));
        // Outside the script window a box cannot be replaced in place.
        Window()->SetMode(2);
        EXPECT_EQ(view->DropEntity(&entity, node, nullptr), 1) << answer;
        Window()->SetMode(1);
        EXPECT_EQ(BehaviorOf(node)->GetID(), before) << answer;
        EXPECT_EQ(BehaviorCount(), total) << answer;
        EXPECT_EQ(failures(), ++told) << answer << Lines();
    }
}

}  // namespace
