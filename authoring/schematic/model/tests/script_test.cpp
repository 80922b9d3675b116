// The script band: heights in whole units, the minimum its contents need,
// minimizing and restoring, the parts of its left part and the snapshot.
#include <gtest/gtest.h>

#include "Qz2/QzBehavior.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"

using vtest::App;

namespace {

VNode* MakeScript(VScript** script, const char* name = "script") {
    auto* node = new VNode;
    *script = new VScript(9);
    node->SetObject(*script);
    QzBehavior* b = CreateQzBehavior(name);
    b->UseGraph();
    (*script)->SetQzObject(b);
    return node;
}

}  // namespace

TEST(VScript, AnEmptyScriptNeedsSixUnits) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    EXPECT_FLOAT_EQ(s->ComputeMinimumHeight(), 120.0f);
    struct Case {
        float asked, got;
    };
    const Case cases[] = {{50, 120}, {130, 140}, {149, 140}, {150, 160}, {400, 400}};
    for (const Case& c : cases) {
        s->SetHeight(c.asked);
        EXPECT_FLOAT_EQ(s->GetHeight(), c.got) << c.asked;
        EXPECT_TRUE(s->GetRect() == VRectF(0, 0, 140, c.got));
    }
    node->Release();
}

TEST(VScript, ContentsMoveRightOfTheLeftPartAndRaiseTheMinimum) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    auto* inner = new VNode;
    auto* box = new VBehavior(1);
    inner->SetObject(box);
    box->SetQzObject(CreateQzBehavior("deep"));
    box->SetRect(0, 0, 100, 100);
    box->Update();
    node->AddChild(inner);
    inner->SetPosition(VPointF(60, 200));
    // The box's element is 140 high: its bottom counts 100 below its top.
    EXPECT_FLOAT_EQ(s->ComputeMinimumHeight(), 320.0f);
    EXPECT_FLOAT_EQ(inner->GetPosition().x, 140.0f);
    s->SetHeight(100);
    EXPECT_FLOAT_EQ(s->GetHeight(), 320.0f);
    EXPECT_FLOAT_EQ(s->ComputeContentWidth(nullptr), inner->GetBoundingRect().right + 100.0f);
    node->Release();
}

TEST(VScript, MinimizingShrinksToOneUnitAndRestores) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    s->SetHeight(200);
    ASSERT_EQ(s->Minimize(1), 0);
    EXPECT_EQ(s->IsMinimized(), 1);
    // Minimized, the band is one unit high.
    EXPECT_FLOAT_EQ(s->GetHeight(), 20.0f);
    EXPECT_FLOAT_EQ(s->GetContentWidth(), 140.0f);
    EXPECT_EQ(s->FindChildById(VLID_SCRIPT_ICON)->IsVisible(), 0);
    ASSERT_EQ(s->Minimize(1), 0);
    EXPECT_EQ(s->IsMinimized(), 0);
    EXPECT_FLOAT_EQ(s->GetHeight(), 200.0f);
    EXPECT_EQ(s->FindChildById(VLID_SCRIPT_ICON)->IsVisible(), 1);
    // Without a node nothing changes.
    VScript loose;
    EXPECT_EQ(loose.Minimize(1), -1017);
    node->Release();
}

TEST(VScript, PartsOfTheLeftPart) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s, "Mover");
    s->Update();
    VNode* name = s->FindChildById(VLID_SCRIPT_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(static_cast<VText*>(name->GetObject())->GetText(), "Mover");
    EXPECT_TRUE(name->GetPosition() == VPointF(20, 0));
    VNode* owner = s->FindChildById(VLID_SCRIPT_OWNERNAME);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(static_cast<VText*>(owner->GetObject())->GetText(), "no name");
    EXPECT_TRUE(owner->GetObject()->GetRect() == VRectF(0, 1, 100, 19));
    EXPECT_EQ(s->ShowsDefaultIcon(), 1);
    EXPECT_EQ(s->HasSnapshot(), nullptr);
    VNode* icon = s->FindChildById(VLID_SCRIPT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(static_cast<VBitmapShape*>(icon->GetObject())->GetResourceId(), 835);
    EXPECT_TRUE(icon->GetPosition() == VPointF(20, 40));
    EXPECT_EQ(s->FindChildById(VLID_SCRIPT_HIDDENNOTICE), nullptr);
    s->SetDefaultName(nullptr);
    EXPECT_STREQ(s->GetName(), "<no owner> script");
    const std::pair<int, int> ids[] = {{0x5003, 3}, {0x6001, 1}, {0x1000, -1}};
    for (auto [id, index] : ids) EXPECT_EQ(s->GetPinIndex(id), index);
    auto* below = new VNode;
    below->SetPosition(VPointF(0, 5));
    EXPECT_TRUE(s->IsInsideGraph(below));
    below->SetPosition(VPointF(0, -5));
    EXPECT_FALSE(s->IsInsideGraph(below));
    EXPECT_FALSE(s->IsInsideGraph(nullptr));
    below->Release();
    node->Release();
}

TEST(VScript, FlagsAreIndependent) {
    VScript s;
    EXPECT_EQ(s.SetViewMinimized(1), 0);
    EXPECT_EQ(s.IsViewMinimized(), 1);
    EXPECT_EQ(s.IsMinimized(), 0);
    s.SetGraphHidden(1);
    EXPECT_EQ(s.SetPickedInside(1), 0);
    EXPECT_EQ(s.GetScriptFlags(), 7u);
    EXPECT_EQ(s.SetFocusMark(1), 0);
    EXPECT_EQ(s.SetFocusMark(0), 1);
}

TEST(VScript, PriorityLabelStandsInTheLeftColumnUnlessMinimized) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    node->SetPosition(VPointF(200, 30));
    vtest::Canvas canvas(300, 200);
    theSchematicSettings.showPriorities = 1;
    s->DrawPriority(&canvas.dc, VPointF(5, 0), 1.0f);
    VNode* label = s->GetPriorityNode();
    EXPECT_TRUE(label->GetPosition() == VPointF(25, 110));
    // A minimized band leaves the label where it was.
    ASSERT_EQ(s->Minimize(1), 0);
    node->SetPosition(VPointF(200, 60));
    s->DrawPriority(&canvas.dc, VPointF(5, 0), 1.0f);
    theSchematicSettings.showPriorities = 0;
    EXPECT_TRUE(label->GetPosition() == VPointF(25, 110));
    node->Release();
}

TEST(VScript, AddedHeightKeepsOneUnitOpenAndFiveWhenMinimized) {
    App app;
    VScript* s = nullptr;
    VNode* node = MakeScript(&s);
    s->Update();
    s->SetHeight(200);
    s->AddHeight(-500);
    EXPECT_FLOAT_EQ(s->GetHeight(), 20.0f);
    EXPECT_FLOAT_EQ(s->GetRect().bottom, 20.0f);
    s->SetHeight(200);
    ASSERT_EQ(s->Minimize(1), 0);
    s->AddHeight(10);
    EXPECT_FLOAT_EQ(s->GetHeight(), 100.0f);
    node->Release();
}
