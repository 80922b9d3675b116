// The behavior box over real engine behaviors and building blocks: naming,
// the spreading of inputs and outputs, the target pin's widening, resizing,
// minimizing, removal refused for declared inputs, and exports.
#include <gtest/gtest.h>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestEngine.h"
#include "blocks/Blocks.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VShapes.h"

using vtest::App;
using vtest::BoxOf;

namespace {

// A node holding a new box over a new engine behavior; the box is built with
// a main box of the given size.
VNode* MakeBox(QzBehavior* b, float w, float h) {
    auto* node = new VNode;
    auto* box = new VBehavior(1);
    node->SetObject(box);
    box->SetQzObject(b);
    box->SetRect(0, 0, w, h);
    box->Update();
    return node;
}

// A box's node drawn at (40, 40) of a canvas, as it looks then.
zelktest::Picture DrawnBox(VNode* node, int width = 200, int height = 140) {
    vtest::Canvas canvas(width, height);
    const VPointF at = node->GetPosition();
    node->SetPosition(VPointF(40, 40));
    node->Draw(&canvas.dc, VPointF(0, 0), 1.0f);
    node->SetPosition(at);
    return canvas.Picture();
}

QzBehavior* Graph(const char* name, int inputs, int outputs) {
    QzBehavior* b = CreateQzBehavior(name);
    b->UseGraph();
    for (int i = 0; i < inputs; ++i) b->AddInput("in");
    for (int i = 0; i < outputs; ++i) b->AddOutput("out");
    return b;
}

}  // namespace

TEST(VBehavior, UnnamedBoxesTakeTheProcessCounter) {
    App app;
    VBehavior::ResetUserBehaviorCounter();
    VNode* first = MakeBox(CreateQzBehavior(nullptr), 100, 60);
    VNode* second = MakeBox(CreateQzBehavior(nullptr), 100, 60);
    VNode* named = MakeBox(CreateQzBehavior("Kept"), 100, 60);
    EXPECT_STREQ(BoxOf(first)->GetName(), "User Bhv1");
    EXPECT_STREQ(BoxOf(first)->GetQzBehavior()->GetName(), "User Bhv1");
    EXPECT_STREQ(BoxOf(second)->GetName(), "User Bhv2");
    EXPECT_STREQ(BoxOf(named)->GetName(), "Kept");
    VNode* title = BoxOf(second)->FindChildById(VLID_TITLE);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(static_cast<VText*>(title->GetObject())->GetText(), "User Bhv2");
    // A graph box has a minimize bar and a resize grip; its element grows by
    // one unit on each side.
    EXPECT_NE(BoxOf(named)->FindChildById(VLID_MINIMIZEBAR), nullptr);
    EXPECT_NE(BoxOf(named)->FindChildById(VLID_RESIZEGRIP), nullptr);
    EXPECT_TRUE(BoxOf(named)->GetRect() == VRectF(-20, -20, 120, 80));
    for (VNode* n : {first, second, named}) n->Release();
}

// A new box is a filled light-grey main box framed in mid-grey under its
// title; a graph's title is larger and bold.
TEST(VBehavior, ANewBoxIsAFilledGreyMainBoxUnderItsTitle) {
    App app;
    VNode* node = MakeBox(Graph("g", 1, 1), 100, 60);
    VBehavior* box = BoxOf(node);
    auto* main = static_cast<VRectangle*>(box->FindChildById(VLID_MAINBOX)->GetObject());
    EXPECT_EQ(main->GetColor(), GetUIColor(3));
    EXPECT_EQ(main->GetBackColor(), GetUIColor(1));
    EXPECT_EQ(main->IsFilled(), 1);
    auto* title = static_cast<VText*>(box->FindChildById(VLID_TITLE)->GetObject());
    EXPECT_EQ(title->GetColor(), GetUIColor(7));
    EXPECT_EQ(title->GetBackColor(), GetUIColor(1));
    EXPECT_EQ(title->GetFontHeight(), 16);
    EXPECT_EQ(title->IsBold(), 1);
    // The minimize bar: a black strip five pixels high at the top right.
    VNode* barNode = box->FindChildById(VLID_MINIMIZEBAR);
    auto* bar = static_cast<VRectangle*>(barNode->GetObject());
    EXPECT_TRUE(bar->GetRect() == VRectF(0, 15, 20, 20));
    EXPECT_TRUE(barNode->GetPosition() == VPointF(79, 0));
    EXPECT_EQ(bar->IsFilled(), 1);
    EXPECT_EQ(bar->GetColor(), GetUIColor(7));
    EXPECT_EQ(bar->GetBackColor(), GetUIColor(7));
    // The resize grip: a triangle in the bottom right cell.
    VNode* gripNode = box->FindChildById(VLID_RESIZEGRIP);
    EXPECT_TRUE(gripNode->GetObject()->GetRect() == VRectF(0, 0, 20, 20));
    EXPECT_TRUE(gripNode->GetPosition() == VPointF(80, 40));
    auto* grip = static_cast<VTriangle*>(gripNode->GetObject());
    EXPECT_TRUE(grip->GetPoint(0) == VPointF(0, 20));
    EXPECT_TRUE(grip->GetPoint(1) == VPointF(20, 0));
    EXPECT_TRUE(grip->GetPoint(2) == VPointF(20, 20));
    EXPECT_TRUE(zelktest::MatchesPicture(DrawnBox(node), vtest::Kept("graph-box")));
    node->Release();
}

TEST(VBehavior, CentredDistributionSpreadsInputsOverTheMainBox) {
    App app;
    ResetSchematicSettings();
    ASSERT_EQ(theSchematicSettings.ioDistribution, 4);
    struct Case {
        int inputs;
        std::vector<float> ys;
    };
    const Case cases[] = {
        {3, {20, 45, 70}},
        {5, {-5, 15, 35, 55, 75}},
    };
    for (const Case& c : cases) {
        VNode* node = MakeBox(Graph("g", c.inputs, 1), 100, 100);
        VBehavior* box = BoxOf(node);
        float py = box->FindChildById(VLID_MAINBOX)->GetPosition().y;
        ASSERT_EQ(box->GetHeightInUnits(), 5);
        for (int i = 0; i < c.inputs; ++i) {
            VNode* pin = box->FindChildById(VLID_INPUT + i);
            ASSERT_NE(pin, nullptr) << c.inputs << " " << i;
            EXPECT_FLOAT_EQ(pin->GetPosition().y, py + c.ys[static_cast<size_t>(i)]) << c.inputs << " " << i;
            EXPECT_FLOAT_EQ(pin->GetPosition().x, -20.0f);
            EXPECT_EQ(pin->GetObject()->GetType(), VT_BEHAVIORINPUT);
        }
        EXPECT_FLOAT_EQ(box->FindChildById(VLID_OUTPUT)->GetPosition().x, 100.0f);
        node->Release();
    }
    // Aligned from the top, the same box spaces by one unit.
    theSchematicSettings.ioDistribution = 1;
    VNode* node = MakeBox(Graph("g", 3, 0), 100, 100);
    EXPECT_FLOAT_EQ(BoxOf(node)->FindChildById(VLID_INPUT + 2)->GetPosition().y, 35.0f);
    node->Release();
    ResetSchematicSettings();
}

TEST(VBehavior, TargetParameterWidensTheMainBoxAndMovesTheInputs) {
    App app;
    QzBehavior* b = Graph("targeted", 2, 1);
    VNode* node = MakeBox(b, 100, 60);
    VBehavior* box = BoxOf(node);
    b->SetFlags(b->GetFlags() | QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(b->UseTarget(1), 0);
    box->UpdatePins(1, 1, 1, 1);
    ASSERT_NE(box->GetTargetPin(), nullptr);
    EXPECT_TRUE(zelktest::MatchesPicture(DrawnBox(node), vtest::Kept("graph-box-with-target")));
    // What the graph pass reads to leave the pin's column uncovered.
    EXPECT_TRUE(box->HadTargetPin());
    EXPECT_FLOAT_EQ(box->FindChildById(VLID_INPUT)->GetPosition().x, -36.0f);
    EXPECT_TRUE(box->GetTargetPin()->GetPosition() == VPointF(-20, -20));
    box->Resize(100, 60, true, false);
    EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == VRectF(-15, 0, 100, 60));
    EXPECT_TRUE(box->GetRect() == VRectF(-20, -20, 120, 80));
    EXPECT_EQ(box->GetInputParameterIndex(b->GetTargetParameter()), -2);
    EXPECT_EQ(box->GetInputParameterPinOf(b->GetTargetParameter()), box->GetTargetPin());
    // Switching the target off restores both.
    ASSERT_EQ(box->RemoveInputParameter(b->GetTargetParameter(), nullptr, 1), 0);
    EXPECT_EQ(b->GetTargetParameter(), nullptr);
    EXPECT_EQ(box->GetTargetPin(), nullptr);
    EXPECT_FALSE(box->HadTargetPin());
    EXPECT_FLOAT_EQ(box->FindChildById(VLID_INPUT)->GetPosition().x, -20.0f);
    EXPECT_FLOAT_EQ(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect().left, 0.0f);
    node->Release();
}

TEST(VBehavior, ResizeKeepsWholeUnitsAndTheMinimumThePinsNeed) {
    App app;
    QzBehavior* b = Graph("sized", 4, 1);
    b->CreateInputParameter("a", QZPARAM_INTEGER);
    b->CreateInputParameter("b", QZPARAM_INTEGER);
    b->CreateInputParameter("c", QZPARAM_INTEGER);
    VNode* node = MakeBox(b, 100, 100);
    VBehavior* box = BoxOf(node);
    struct Case {
        float w, h;
        VRectF main;
    };
    const Case cases[] = {
        {135, 99, VRectF(0, 0, 120, 80)},  // truncated to whole units
        {10, 10, VRectF(0, 0, 60, 80)},    // three parameters, four inputs
        {200, 200, VRectF(0, 0, 200, 200)},
    };
    for (const Case& c : cases) {
        box->Resize(c.w, c.h, true, false);
        EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == c.main) << c.w << "x" << c.h;
        EXPECT_TRUE(box->GetOpenSize() == VPointF(c.main.right, c.main.bottom));
    }
    // Parameter pins stand one unit apart above the box, in the current list.
    for (int i = 0; i < 3; ++i) {
        VNode* pin = box->GetInputParameterPin(i);
        ASSERT_NE(pin, nullptr);
        EXPECT_TRUE(pin->GetPosition() == VPointF(20.0f * i, -20.0f)) << i;
    }
    CUIKList records;
    box->GetCurrentInParamPos(&records);
    ASSERT_EQ(records.GetCount(), 3);
    EXPECT_EQ(static_cast<PinPosition*>(records.GetAt(2))->column, 2);
    EXPECT_EQ(static_cast<PinPosition*>(records.GetAt(2))->row, -1);
    node->Release();
}

// The inner graph's elements widen the content, which keeps one free unit
// to the right and below, and a resized box never gets smaller than it.
TEST(VBehavior, ContentOfTheInnerGraphBoundsTheResize) {
    App app;
    VNode* node = MakeBox(Graph("content", 1, 1), 100, 60);
    VBehavior* box = BoxOf(node);
    auto* inner = new VNode;
    inner->SetObject(new VRectangle(7));
    inner->GetObject()->SetRect(VRectF(0, 0, 20, 20));
    node->AddChild(inner);
    inner->SetPosition(VPointF(160, 100));
    box->UpdateContentRect(false);
    EXPECT_TRUE(box->GetContentRect() == VRectF(0, 0, 200, 140));
    box->Resize(10, 10, true, false);
    EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == VRectF(0, 0, 200, 140));
    node->Release();
}

TEST(VBehavior, MinimizingAndOpeningRestoresTheOpenRectangle) {
    App app;
    QzBehavior* b = Graph("folding", 2, 2);
    b->CreateInputParameter("p", QZPARAM_INTEGER);
    VNode* node = MakeBox(b, 160, 100);
    VBehavior* box = BoxOf(node);
    VRectF open = box->GetRect();
    ASSERT_EQ(box->Minimize(1), 0);
    EXPECT_EQ(box->IsMinimized(), 1);
    EXPECT_LT(box->GetRect().Width(), open.Width());
    // Minimized, the box is its title's width and a unit either side, in whole units.
    VNode* title = box->FindChildById(VLID_TITLE);
    ASSERT_NE(title, nullptr);
    const int titleWidth = static_cast<VText*>(title->GetObject())->GetTextExtents(1.0f, nullptr).cx;
    ASSERT_GT(titleWidth, 0);
    EXPECT_FLOAT_EQ(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect().Width(),
                    static_cast<float>((titleWidth + 40) / 20 * 20));
    EXPECT_EQ(box->FindChildById(VLID_RESIZEGRIP)->IsVisible(), 0);
    // Minimized, inputs are spaced by one unit whatever the setting.
    EXPECT_FLOAT_EQ(box->FindChildById(VLID_INPUT + 1)->GetPosition().y, 15.0f);
    ASSERT_EQ(box->Minimize(1), 0);
    EXPECT_EQ(box->IsMinimized(), 0);
    EXPECT_TRUE(box->GetRect() == open);
    EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == VRectF(0, 0, 160, 100));
    EXPECT_EQ(box->FindChildById(VLID_RESIZEGRIP)->IsVisible(), 1);
    node->Release();
}

// A pin added to a minimized box resizes it closed; opened again, the box
// takes the size it had open, not the closed one.
TEST(VBehavior, APinAddedWhileMinimizedLeavesTheOpenSize) {
    App app;
    const struct {
        const char* kind;
        VNode* (VBehavior::*add)();
    } kinds[] = {{"input", &VBehavior::AddInput},
                 {"output", &VBehavior::AddOutput},
                 {"input parameter", &VBehavior::AddInputParameter},
                 {"output parameter", &VBehavior::AddOutputParameter}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        QzBehavior* b = Graph("folding", 2, 2);
        b->CreateInputParameter("p", QZPARAM_INTEGER);
        VNode* node = MakeBox(b, 160, 100);
        VBehavior* box = BoxOf(node);
        const VRectF open = box->GetRect();
        const VPointF openSize = box->GetOpenSize();
        ASSERT_EQ(box->Minimize(1), 0);
        const VRectF closed = box->GetRect();
        ASSERT_LT(closed.Width(), open.Width());
        ASSERT_NE((box->*k.add)(), nullptr);
        EXPECT_EQ(box->IsMinimized(), 1);
        EXPECT_LT(box->GetRect().Width(), open.Width()) << "it stays closed";
        EXPECT_TRUE(box->GetOpenSize() == openSize);
        ASSERT_EQ(box->Minimize(1), 0);
        EXPECT_EQ(box->IsMinimized(), 0);
        EXPECT_TRUE(box->GetRect() == open);
        EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == VRectF(0, 0, 160, 100));
        node->Release();
    }
}

TEST(VBehavior, AddingAndRemovingInputsRenumbersThePins) {
    App app;
    QzBehavior* b = Graph("editable", 2, 0);
    VNode* node = MakeBox(b, 100, 60);
    VBehavior* box = BoxOf(node);
    VNode* added = box->AddInput();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetObject()->GetLocalId(), 0x1002);
    EXPECT_STREQ(b->GetInput(2)->GetName(), "input2");
    QzBehaviorIO* second = b->GetInput(1);
    const QZ_ID firstId = b->GetInput(0)->GetID();
    ASSERT_EQ(box->RemoveInput(0x1000, nullptr, 1), 0);
    EXPECT_EQ(b->GetInputCount(), 2);
    // Removed with the destroy flag, the input is gone from the engine too.
    EXPECT_EQ(QzGetObject(firstId), nullptr);
    ASSERT_NE(box->FindChildById(0x1000), nullptr);
    EXPECT_EQ(box->FindChildById(0x1000)->GetObject()->GetQzID(), second->GetID());
    EXPECT_EQ(box->FindChildById(0x1002), nullptr);
    EXPECT_EQ(box->RemoveInput(0x1005, nullptr, 1), -1001);
    VNode* pin = box->AddInputParameter();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetObject()->GetLocalId(), 0x3000);
    EXPECT_STREQ(b->GetInputParameter(0)->GetName(), "pin0");
    // Outputs and output parameters are named by the count before them.
    VNode* output = box->AddOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetObject()->GetLocalId(), 0x2000);
    ASSERT_EQ(b->GetOutputCount(), 1);
    EXPECT_STREQ(b->GetOutput(0)->GetName(), "output0");
    ASSERT_NE(box->AddOutput(), nullptr);
    EXPECT_STREQ(b->GetOutput(1)->GetName(), "output1");
    VNode* pout = box->AddOutputParameter();
    ASSERT_NE(pout, nullptr);
    EXPECT_EQ(pout->GetObject()->GetLocalId(), 0x4000);
    EXPECT_STREQ(b->GetOutputParameter(0)->GetName(), "pout0");
    // Without the destroy flag the output only leaves the behavior.
    const QZ_ID kept = b->GetOutput(0)->GetID();
    ASSERT_EQ(box->RemoveOutput(0x2000, nullptr, 0), 0);
    EXPECT_EQ(b->GetOutputCount(), 1);
    EXPECT_NE(QzGetObject(kept), nullptr);
    EXPECT_STREQ(b->GetOutput(0)->GetName(), "output1");
    QzDestroyObject(kept);
    node->Release();
}

TEST(VBehavior, ExportingInputParameters) {
    App app;
    QzBehavior* outer = Graph("outer", 1, 0);
    QzBehavior* inner = Graph("inner", 1, 0);
    QzParameterIn* fed = inner->CreateInputParameter("fed", QZPARAM_INTEGER);
    QzParameterIn* free = inner->CreateInputParameter("free", QZPARAM_INTEGER);
    QzParameterLocal* source = outer->CreateLocalParameter("source", QZPARAM_INTEGER);
    fed->SetDirectSource(source);
    outer->AddSubBehavior(inner);
    VNode* outerNode = MakeBox(outer, 200, 200);
    VNode* innerNode = MakeBox(inner, 100, 60);
    outerNode->AddChild(innerNode);
    VBehavior* box = BoxOf(innerNode);
    VNode* twin = nullptr;
    EXPECT_EQ(box->ExportInputParameter(fed, &twin), -1018);
    EXPECT_EQ(box->ExportInputParameter(free, &twin), 0);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetObject()->GetParent(), BoxOf(outerNode));
    EXPECT_EQ(static_cast<VParamPin*>(twin->GetObject())->GetTwinSource(), box->GetInputParameterPin(1));
    EXPECT_EQ(box->ExportInputParameter(free, &twin), -1019);
    EXPECT_EQ(outer->GetInputParameterCount(), 1);
    EXPECT_EQ(box->ExportInputParameter(nullptr, nullptr), -3);
    // A box directly in a script has nothing to export to.
    VNode* alone = MakeBox(Graph("alone", 0, 0), 100, 60);
    QzParameterIn* p = BoxOf(alone)->GetQzBehavior()->CreateInputParameter("p", QZPARAM_INTEGER);
    BoxOf(alone)->UpdatePins(1, 1, 1, 1);
    EXPECT_EQ(BoxOf(alone)->ExportInputParameter(p, nullptr), -1018);
    // Removing the exported parameters without destroying them keeps the
    // inner parameter alive.
    ASSERT_EQ(box->RemoveTwinnedParameters(false), 0);
    EXPECT_EQ(outer->GetInputParameterCount(), 0);
    EXPECT_EQ(inner->GetInputParameterCount(), 1);
    EXPECT_NE(QzGetObject(free->GetID()), nullptr);
    alone->Release();
    outerNode->Release();
}

TEST(VBehavior, TheTargetAndOutputsExportAndGoWithTheTwinnedParameters) {
    App app;
    QzBehavior* outer = Graph("outer", 1, 0);
    QzBehavior* inner = Graph("inner", 1, 0);
    inner->SetFlags(inner->GetFlags() | QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(inner->UseTarget(1), 0);
    QzParameterOut* result = inner->CreateOutputParameter("result", QZPARAM_INTEGER);
    outer->AddSubBehavior(inner);
    VNode* outerNode = MakeBox(outer, 200, 200);
    VNode* innerNode = MakeBox(inner, 100, 60);
    outerNode->AddChild(innerNode);
    VBehavior* box = BoxOf(innerNode);
    box->UpdatePins(1, 1, 1, 1);
    VNode* twin = nullptr;
    ASSERT_EQ(box->ExportInputParameter(inner->GetTargetParameter(), &twin), 0);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(static_cast<VParamPin*>(twin->GetObject())->GetTwinSource(), box->GetTargetPin());
    ASSERT_EQ(box->ExportOutputParameter(result, &twin), 0);
    EXPECT_EQ(static_cast<VParamPin*>(twin->GetObject())->GetTwinSource(), box->GetOutputParameterPin(0));
    EXPECT_EQ(box->ExportOutputParameter(result, &twin), -1019);
    EXPECT_EQ(outer->GetInputParameterCount(), 1);
    EXPECT_EQ(outer->GetOutputParameterCount(), 1);
    // Both exports go with the box's twinned parameters, the target too.
    ASSERT_EQ(box->RemoveTwinnedParameters(false), 0);
    EXPECT_EQ(outer->GetInputParameterCount(), 0);
    EXPECT_EQ(outer->GetOutputParameterCount(), 0);
    // An output of a box directly in a script has nowhere to go either.
    QzBehavior* lone = Graph("alone", 0, 0);
    QzParameterOut* out = lone->CreateOutputParameter("out", QZPARAM_INTEGER);
    VNode* alone = MakeBox(lone, 100, 60);
    BoxOf(alone)->UpdatePins(1, 1, 1, 1);
    EXPECT_EQ(BoxOf(alone)->ExportOutputParameter(out, nullptr), -1018);
    alone->Release();
    outerNode->Release();
}

TEST(VBehavior, PinIndicesAndSlots) {
    App app;
    VNode* node = MakeBox(Graph("slots", 1, 1), 100, 60);
    VBehavior* box = BoxOf(node);
    const std::pair<int, int> ids[] = {{96, -2}, {0x1003, 3}, {0x3FFF, 0xFFF}, {0x5002, 2}, {0x0FFF, -1}, {2, -1}};
    for (auto [id, index] : ids) EXPECT_EQ(box->GetPinIndex(id), index) << id;
    EXPECT_EQ(box->GetMainBoxWidthInUnits(), 5);
    // A started unit counts in the width and is dropped from the height.
    box->FindChildById(VLID_MAINBOX)->GetObject()->SetRect(VRectF(0, 0, 101, 79));
    EXPECT_EQ(box->GetMainBoxWidthInUnits(), 6);
    EXPECT_EQ(box->GetHeightInUnits(), 3);
    EXPECT_EQ(box->IsOnPinSlot(nullptr), 0);
    node->Release();
}

TEST(VBehavior, DisplayStatesLeaveThePinsAlone) {
    App app;
    QzBehavior* b = Graph("shown", 1, 1);
    b->CreateInputParameter("p", QZPARAM_INTEGER);
    VNode* node = MakeBox(b, 100, 60);
    VBehavior* box = BoxOf(node);
    box->UpdatePins(1, 1, 1, 1);
    EXPECT_TRUE(zelktest::MatchesPicture(DrawnBox(node), vtest::Kept("graph-box-with-parameter")));
    EXPECT_EQ(box->SetHighlight(true), 0);
    EXPECT_TRUE(zelktest::MatchesPicture(DrawnBox(node), vtest::Kept("graph-box-highlighted")));
    EXPECT_TRUE(box->FindChildById(VLID_TITLE)->GetObject()->IsHighlighted());
    EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->IsHighlighted());
    EXPECT_FALSE(box->GetInputParameterPin(0)->GetObject()->IsHighlighted());
    EXPECT_FALSE(box->FindChildById(VLID_INPUT)->GetObject()->IsHighlighted());
    EXPECT_EQ(box->SetHighlight(false), 1);
    EXPECT_EQ(box->SetSelected(true), 1);
    EXPECT_TRUE(box->IsSelected());
    EXPECT_EQ(box->FindChildById(VLID_MAINBOX)->GetObject()->GetColor(), kSchematicSelectionColor);
    EXPECT_TRUE(zelktest::MatchesPicture(DrawnBox(node), vtest::Kept("graph-box-selected")));
    const std::pair<int, COLORREF> states[] = {{1, 0x0000FF}, {2, 0x0080FF}, {3, 0x00FFFF}};
    for (auto [state, colour] : states) {
        box->SetStatusColor(state);
        EXPECT_EQ(box->FindChildById(VLID_MAINBOX)->GetObject()->GetBackColor(), colour) << state;
    }
    EXPECT_TRUE(zelktest::MatchesPicture(DrawnBox(node), vtest::Kept("graph-box-status-three")));
    box->SetStatusColor(7);
    EXPECT_EQ(box->FindChildById(VLID_MAINBOX)->GetObject()->GetBackColor(), 0x00FFFFu);
    node->Release();
}

TEST(VBehavior, ActivityAndLocalValuesReachTheOpenNestedBoxes) {
    App app;
    QzBehavior* top = Graph("top", 0, 0);
    QzBehavior* middle = Graph("middle", 0, 0);
    QzBehavior* leaf = Graph("leaf", 0, 0);
    VNode* topNode = MakeBox(top, 300, 200);
    VNode* middleNode = MakeBox(middle, 200, 120);
    VNode* leafNode = MakeBox(leaf, 100, 60);
    topNode->AddChild(middleNode);
    middleNode->AddChild(leafNode);
    // The active behavior two levels down is the one reported.
    leaf->Activate(1, 0);
    CUIKList ids;
    BoxOf(topNode)->ShowActivity(&ids);
    VNode* leafMain = BoxOf(leafNode)->FindChildById(VLID_MAINBOX);
    ASSERT_EQ(ids.GetCount(), 1);
    EXPECT_EQ(ids.GetAt(0), UIKWord(leafMain->GetID()));
    EXPECT_TRUE(leafMain->GetObject()->IsSelected());
    EXPECT_FALSE(BoxOf(middleNode)->FindChildById(VLID_MAINBOX)->GetObject()->IsSelected());
    // A value shown in the middle box is refreshed unless that box is closed.
    QzParameterLocal* local = middle->CreateLocalParameter("shown", QZPARAM_INTEGER);
    VNode* shown = BoxOf(middleNode)->AddLocalParameter(0, 0, local, VPL_MODE_VALUE, 0);
    ASSERT_NE(shown, nullptr);
    CUIKList changed;
    EXPECT_EQ(BoxOf(topNode)->RefreshLocalValues(&changed), 1);
    ASSERT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(changed.GetAt(0), shown);
    ASSERT_EQ(BoxOf(middleNode)->Minimize(0), 0);
    ASSERT_EQ(BoxOf(middleNode)->IsMinimized(), 1);
    EXPECT_EQ(BoxOf(topNode)->RefreshLocalValues(nullptr), 0);
    EXPECT_EQ(BoxOf(middleNode)->RefreshLocalValues(nullptr), 1);
    topNode->Release();
}

TEST(VBehavior, ShrinkingValueDisplaysClosesThemAndTakesAUnitAtEachEnd) {
    App app;
    QzBehavior* b = Graph("values", 0, 0);
    VNode* node = MakeBox(b, 100, 60);
    VBehavior* box = BoxOf(node);
    const std::uint32_t modes[] = {VPL_MODE_NAMEVALUE, VPL_MODE_VALUE, VPL_MODE_NAMEVALUE};
    for (std::uint32_t mode : modes)
        box->AddLocalParameter(0, 0, b->CreateLocalParameter("v", QZPARAM_INTEGER), mode, 0);
    box->SetRect(0, 0, 100, 200);
    box->ShrinkLocalValueDisplays();
    EXPECT_TRUE(box->GetRect() == VRectF(0, 40, 100, 160));
    const std::uint32_t after[] = {VPL_MODE_CLOSED, VPL_MODE_VALUE, VPL_MODE_CLOSED};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(static_cast<VParamLocal*>(box->FindChildById(VLID_LOCAL + n)->GetObject())->GetDisplayMode(),
                  after[n])
            << n;
    node->Release();
}

TEST(VBehavior, InterfaceChunkIsKeptExactlyOnce) {
    App app;
    QzBehavior* b = Graph("kept", 0, 0);
    VNode* node = MakeBox(b, 100, 60);
    QzStateChunk* chunk = CreateQzStateChunk(0x51);
    b->SetInterfaceChunk(chunk);
    BoxOf(node)->KeepInterfaceChunkOnce();
    BoxOf(node)->ClearInterfaceChunk();
    EXPECT_NE(b->GetInterfaceChunk(), nullptr);
    BoxOf(node)->ClearInterfaceChunk();
    EXPECT_EQ(b->GetInterfaceChunk(), nullptr);
    node->Release();
}

// Building blocks of the sample library on a started engine.
class VBehaviorBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), 0);
    }
    static QzBehavior* Block(QzGUID guid) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        EXPECT_EQ(b->InitFromGuid(guid), 0);
        return b;
    }
    qztest::Engine engine_;
};

// A building block takes a new input, output, input parameter or output
// parameter only with that kind's own flag.
TEST_F(VBehaviorBlocks, EachKindOfPinIsAddedOnlyWithItsOwnFlag) {
    App app;
    app.WithStatusBar();
    const std::uint32_t flags[] = {0x80, 0x100, 0x200, 0x400};
    for (int allowed = 0; allowed < 4; ++allowed) {
        SCOPED_TRACE(allowed);
        QzBehavior* block = Block(zblocks::kDelayer);
        block->SetFlags((block->GetFlags() & ~0x780u) | flags[allowed]);
        VNode* node = MakeBox(block, 60, 40);
        VBehavior* box = BoxOf(node);
        VNode* added[] = {box->AddInput(), box->AddOutput(), box->AddInputParameter(), box->AddOutputParameter()};
        for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(added[kind] != nullptr, kind == allowed) << kind;
        node->Release();
    }
}

// Building blocks' boxes as the schematic draws them: their names, pins
// and parameter pins.
TEST_F(VBehaviorBlocks, EachBlocksBoxLooksAsKept) {
    App app;
    app.WithStatusBar();
    const struct {
        QzGUID guid;
        const char* kept;
    } blocks[] = {{zblocks::kDelayer, "block-delayer"},
                  {zblocks::kTest, "block-test"},
                  {zblocks::kRotate, "block-rotate"},
                  {zblocks::kKeyEvent, "block-key-event"}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.kept);
        VNode* node = MakeBox(Block(b.guid), 60, 40);
        EXPECT_TRUE(zelktest::MatchesPicture(DrawnBox(node), vtest::Kept(b.kept)));
        node->Release();
    }
}

TEST_F(VBehaviorBlocks, DeclaredInputsCannotBeRemoved) {
    App app;
    app.WithStatusBar();
    QzBehavior* delayer = Block(zblocks::kDelayer);
    ASSERT_TRUE(delayer->GetFlags() & QZBEHAVIOR_FROMPROTOTYPE);
    VNode* node = MakeBox(delayer, 60, 40);
    VBehavior* box = BoxOf(node);
    EXPECT_EQ(box->IsMinimized(), 1);
    EXPECT_EQ(box->FindChildById(VLID_MINIMIZEBAR), nullptr);
    ASSERT_GE(delayer->GetInputCount(), 1);
    int inputs = delayer->GetInputCount();
    EXPECT_EQ(box->RemoveInput(0x1000, nullptr, 1), -1020);
    EXPECT_EQ(delayer->GetInputCount(), inputs);
    std::string expected = std::string("Input <") + delayer->GetInput(0)->GetName() + "> belongs to Building block <" +
                           delayer->GetName() + "> and cannot be deleted";
    EXPECT_NE(app.Lines().find(expected), std::string::npos) << app.Lines();
    // Building blocks take no input without the variable-input flag.
    EXPECT_EQ(box->AddInput(), nullptr);
    // A block's title is plain and smaller than a graph's.
    auto* title = static_cast<VText*>(box->FindChildById(VLID_TITLE)->GetObject());
    EXPECT_EQ(title->GetFontHeight(), 14);
    EXPECT_EQ(title->IsBold(), 0);
    EXPECT_EQ(title->GetColor(), GetUIColor(7));
    node->Release();
}

TEST(VBehavior, RebuildingTwinsPairsEachLevel) {
    App app;
    QzBehavior* a = Graph("A", 0, 0);
    QzBehavior* bb = Graph("B", 0, 0);
    QzBehavior* c = Graph("C", 0, 0);
    QzParameterIn* p = c->CreateInputParameter("p", QZPARAM_INTEGER);
    a->AddSubBehavior(bb);
    bb->AddSubBehavior(c);
    bb->ExportInputParameter(p);
    a->ExportInputParameter(p);
    VNode* na = MakeBox(a, 300, 200);
    VNode* nb = MakeBox(bb, 200, 100);
    VNode* nc = MakeBox(c, 100, 60);
    na->AddChild(nb);
    nb->AddChild(nc);
    for (VNode* n : {na, nb, nc}) BoxOf(n)->SetUpToDate(false);
    ASSERT_EQ(BoxOf(na)->RebuildParameterTwins(), 0);
    auto pin = [](VNode* n) { return static_cast<VParamPin*>(BoxOf(n)->GetInputParameterPin(0)->GetObject()); };
    EXPECT_EQ(pin(nb)->GetTwin(), BoxOf(na)->GetInputParameterPin(0));
    EXPECT_EQ(pin(na)->GetTwinSource(), BoxOf(nb)->GetInputParameterPin(0));
    EXPECT_EQ(pin(nc)->GetTwin(), BoxOf(nb)->GetInputParameterPin(0));
    for (VNode* n : {na, nb, nc}) EXPECT_TRUE(BoxOf(n)->IsUpToDate());
    VBehavior loose;
    EXPECT_EQ(loose.RebuildParameterTwins(), -1017);
    na->Release();
}

// A loaded parameter link from an inner output parameter pin to the outer
// box's pin of the same exported parameter is a twin and pairs the two pins.
TEST(VBehavior, ALoadedOutputTwinLinkPairsItsPins) {
    App app;
    QzBehavior* outer = Graph("outer", 0, 0);
    QzBehavior* inner = Graph("inner", 0, 0);
    QzParameterOut* result = inner->CreateOutputParameter("result", QZPARAM_INTEGER);
    outer->AddSubBehavior(inner);
    ASSERT_EQ(outer->ExportOutputParameter(result), 0);
    VNode* outerNode = MakeBox(outer, 200, 200);
    VNode* innerNode = MakeBox(inner, 100, 60);
    outerNode->AddChild(innerNode);
    SetNodeForQzObject(outer, outerNode);
    SetNodeForQzObject(inner, innerNode);
    auto* linkNode = new VNode;
    auto* link = new VLink(5);
    linkNode->SetObject(link);
    link->SetLinkType(VLINK_PARAMETER);
    link->SetLoadedSource(inner->GetID(), 0, VT_PARAMOUT);
    link->SetLoadedDestination(outer->GetID(), 0, VT_PARAMOUT);
    ASSERT_EQ(link->PostLoad(nullptr), 0);
    EXPECT_TRUE(link->IsTwin());
    VNode* innerPin = BoxOf(innerNode)->GetOutputParameterPin(0);
    VNode* outerPin = BoxOf(outerNode)->GetOutputParameterPin(0);
    ASSERT_NE(innerPin, nullptr);
    ASSERT_NE(outerPin, nullptr);
    EXPECT_EQ(static_cast<VParamPin*>(outerPin->GetObject())->GetTwinSource(), innerPin);
    EXPECT_EQ(static_cast<VParamPin*>(innerPin->GetObject())->GetTwin(), outerPin);
    linkNode->Release();
    outerNode->Release();
}

TEST(VBehavior, TemporaryLocalsFeedTheInputsUntilDeleted) {
    App app;
    QzBehavior* b = Graph("fed", 0, 0);
    QzParameterIn* x = b->CreateInputParameter("x", QZPARAM_INTEGER);
    QzParameterIn* y = b->CreateInputParameter("y", QZPARAM_INTEGER);
    VNode* node = MakeBox(b, 100, 60);
    BoxOf(node)->CreateLocalsForInputs();
    ASSERT_NE(x->GetDirectSource(), nullptr);
    ASSERT_NE(y->GetDirectSource(), nullptr);
    EXPECT_STREQ(y->GetDirectSource()->GetName(), "y");
    EXPECT_EQ(b->GetLocalParameterCount(), 0);
    QZ_ID made = x->GetDirectSource()->GetID();
    BoxOf(node)->DeleteLocalsOfInputs();
    EXPECT_EQ(QzGetObject(made), nullptr);
    // Editable parameters: any graph's; a building block's only with the
    // variable-parameter flags.
    EXPECT_EQ(BoxOf(node)->IsEditableInputParameter(x), 1);
    EXPECT_EQ(BoxOf(node)->IsEditableInputParameter(nullptr), 0);
    b->SetFlags(b->GetFlags() | QZBEHAVIOR_FROMPROTOTYPE);
    EXPECT_EQ(BoxOf(node)->IsEditableInputParameter(x), 0);
    b->SetFlags(b->GetFlags() | 0x200);
    EXPECT_EQ(BoxOf(node)->IsEditableInputParameter(x), 1);
    node->Release();
}

TEST(VBehavior, ActiveChildTestsNameThePinUnderTheMouse) {
    App app;
    VNode* node = MakeBox(Graph("picked", 1, 1), 100, 60);
    VBehavior* box = BoxOf(node);
    struct Case {
        VNode* part;
        bool io, input, output;
    };
    const Case cases[] = {
        {nullptr, false, false, false},
        {box->FindChildById(VLID_INPUT), true, true, false},
        {box->FindChildById(VLID_OUTPUT), true, false, true},
        {box->FindChildById(VLID_MAINBOX), false, false, false},
    };
    for (const Case& c : cases) {
        box->SetActiveChildObject(c.part ? c.part->GetObject() : nullptr);
        EXPECT_EQ(box->IsActiveChildIO(), c.io);
        EXPECT_EQ(box->IsActiveChildInput(), c.input);
        EXPECT_EQ(box->IsActiveChildOutput(), c.output);
    }
    box->SetActiveChildObject(nullptr);
    node->Release();
}

namespace {

// The title and main box of a box, as their depth styles them.
struct DepthStyle {
    int depth;
    bool titleShown;
    int fontHeight;
    COLORREF titleColour;
    int filled;
    COLORREF frameColour;
    float lineWidth;
};

void ExpectStyle(VBehavior* box, const DepthStyle& s) {
    SCOPED_TRACE(s.depth);
    EXPECT_EQ(box->GetDepth(), s.depth);
    VNode* titleNode = box->FindChildById(VLID_TITLE);
    auto* main = static_cast<VRectangle*>(box->FindChildById(VLID_MAINBOX)->GetObject());
    ASSERT_NE(titleNode, nullptr);
    EXPECT_EQ(titleNode->IsVisible() != 0, s.titleShown);
    auto* title = static_cast<VText*>(titleNode->GetObject());
    if (s.titleShown) {
        EXPECT_EQ(title->GetFontHeight(), s.fontHeight);
        EXPECT_EQ(title->IsBold(), 1);
        EXPECT_EQ(title->GetColor(), s.titleColour);
    }
    EXPECT_EQ(main->IsFilled(), s.filled);
    EXPECT_EQ(main->GetColor(), s.frameColour);
    EXPECT_FLOAT_EQ(main->GetLineWidth(), s.lineWidth);
}

}  // namespace

// A box inside three levels of graphs styles the boxes around it by their
// depth: grey titles growing, then no title and a thick frame.
TEST(VBehavior, EnclosingBoxesTakeTheStyleOfTheirDepth) {
    App app;
    VNode* nodes[4];
    for (int i = 0; i < 4; ++i) {
        nodes[i] = MakeBox(Graph("level", 1, 1), 400.0f - 80.0f * static_cast<float>(i), 300);
        if (i > 0) nodes[i - 1]->AddChild(nodes[i]);
    }
    EXPECT_EQ(BoxOf(nodes[3])->UpdateDepth(0), 1);
    const DepthStyle styles[] = {
        {4, false, 0, 0, 0, GetUIColor(1), 4.0f},
        {3, true, 240, 0xBEBEBE, 0, 0xBEBEBE, 3.0f},
        {2, true, 120, 0x9C9C9C, 0, 0x9C9C9C, 2.0f},
        {1, true, 16, GetUIColor(3), 1, GetUIColor(3), 1.0f},
    };
    for (int i = 0; i < 4; ++i) ExpectStyle(BoxOf(nodes[i]), styles[i]);
    // Computed from below, the outermost box finds the same depth.
    EXPECT_EQ(BoxOf(nodes[0])->UpdateDepth(-1), 4);
    nodes[0]->Release();
}

// A double click toggles a graph box from its body, not from its minimize
// bar (the button-up there has toggled already) nor from a pin.
TEST(VBehavior, ClicksOnTheBoxsPartsToggleItOnce) {
    App app;
    VNode* node = MakeBox(Graph("clicked", 1, 1), 160, 100);
    VBehavior* box = BoxOf(node);
    struct Case {
        const char* what;
        int part;
        int (VBehavior::*event)();
        int minimizedAfter;
    };
    const Case cases[] = {
        {"double click on the minimize bar", VLID_MINIMIZEBAR, &VBehavior::OnDoubleClick, 0},
        {"double click on an input", VLID_INPUT, &VBehavior::OnDoubleClick, 0},
        {"button up on the minimize bar", VLID_MINIMIZEBAR, &VBehavior::OnMouseUp, 1},
        {"double click on the main box", VLID_MAINBOX, &VBehavior::OnDoubleClick, 0},
        {"button up on the main box", VLID_MAINBOX, &VBehavior::OnMouseUp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VNode* part = box->FindChildById(c.part);
        ASSERT_NE(part, nullptr);
        box->SetActiveChildObject(part->GetObject());
        EXPECT_EQ((box->*c.event)(), 0);
        EXPECT_EQ(box->IsMinimized(), c.minimizedAfter);
    }
    box->SetActiveChildObject(nullptr);
    node->Release();
}

// A parameter leaving a box loses the sources it shared; an exported twin
// leaves its box without destroying the inner behavior's parameter it
// stands for.
TEST(VBehavior, RemovedParametersLetGoOfTheirSourcesAndTwinsKeepTheInnerParameter) {
    App app;
    QzBehavior* lone = Graph("lone", 0, 0);
    QzParameterIn* shared = lone->CreateInputParameter("shared", QZPARAM_INTEGER);
    QzParameterIn* other = lone->CreateInputParameter("other", QZPARAM_INTEGER);
    QzParameterLocal* source = lone->CreateLocalParameter("source", QZPARAM_INTEGER);
    other->SetDirectSource(source);
    ASSERT_EQ(shared->ShareSourceWith(other), 0);
    ASSERT_NE(shared->GetSharedSource(), nullptr);
    VNode* loneNode = MakeBox(lone, 100, 60);
    ASSERT_EQ(BoxOf(loneNode)->RemoveInputParameter(shared, nullptr, 0), 0);
    ASSERT_NE(QzGetObject(shared->GetID()), nullptr);
    EXPECT_EQ(shared->GetSharedSource(), nullptr);
    EXPECT_EQ(shared->GetDirectSource(), nullptr);
    EXPECT_EQ(lone->GetInputParameterCount(), 1);

    QzBehavior* outer = Graph("outer", 1, 0);
    QzBehavior* inner = Graph("inner", 1, 0);
    QzParameterIn* p = inner->CreateInputParameter("p", QZPARAM_INTEGER);
    outer->AddSubBehavior(inner);
    VNode* outerNode = MakeBox(outer, 200, 200);
    VNode* innerNode = MakeBox(inner, 100, 60);
    outerNode->AddChild(innerNode);
    VNode* twin = nullptr;
    ASSERT_EQ(BoxOf(innerNode)->ExportInputParameter(p, &twin), 0);
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(BoxOf(outerNode)->RemoveInputParameterPin(twin->GetObject()->GetLocalId(), nullptr, 1), 0);
    EXPECT_EQ(outer->GetInputParameterCount(), 0);
    EXPECT_NE(QzGetObject(p->GetID()), nullptr);
    EXPECT_EQ(inner->GetInputParameterCount(), 1);
    loneNode->Release();
    outerNode->Release();
}

// Opening a box in a script grows the script to hold it; closing it again
// gives the script back its former height, unless the author has changed
// the height in between.
TEST(VBehavior, AScriptGivesBackTheHeightABoxOpenedInItTook) {
    App app;
    for (bool authorResizes : {false, true}) {
        SCOPED_TRACE(authorResizes);
        auto* scriptNode = new VNode;
        auto* script = new VScript(9);
        scriptNode->SetObject(script);
        script->SetQzObject(Graph("script", 0, 0));
        VNode* node = MakeBox(Graph("folding", 1, 1), 160, 300);
        scriptNode->AddChild(node);
        node->SetPosition(VPointF(160, 20));
        VBehavior* box = BoxOf(node);
        ASSERT_EQ(box->Minimize(1), 0);
        script->SetHeight(160);
        const float before = script->GetHeight();
        ASSERT_EQ(box->ToggleMinimize(), 0);
        ASSERT_EQ(box->IsMinimized(), 0);
        ASSERT_GT(script->GetHeight(), before);
        if (authorResizes) script->SetHeight(script->GetHeight() + 100);
        const float set = script->GetHeight();
        ASSERT_EQ(box->ToggleMinimize(), 0);
        ASSERT_EQ(box->IsMinimized(), 1);
        EXPECT_FLOAT_EQ(script->GetHeight(), authorResizes ? set : before);
        scriptNode->Release();
    }
}

// Inputs and outputs follow the distribution setting on an open graph box,
// and stand one unit apart on a minimized one whatever the setting.
TEST(VBehavior, TheDistributionSettingSpacesInputsOnlyOnAnOpenGraph) {
    App app;
    struct Case {
        int setting;
        bool minimized;
        float thirdY;  // the third input's y below the main box's top
    };
    const Case cases[] = {
        {1, false, 35.0f},  // from the top, one unit apart
        {2, false, 95.0f},  // from one unit down, two units apart
        {8, false, 35.0f},  // no known rule: as from the top
        {2, true, 35.0f},   // minimized: one unit apart
        {4, true, 35.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ResetSchematicSettings();
        theSchematicSettings.ioDistribution = c.setting;
        VNode* node = MakeBox(Graph("g", 3, 3), 100, 140);
        VBehavior* box = BoxOf(node);
        if (c.minimized) {
            ASSERT_EQ(box->Minimize(1), 0);
        }
        float py = box->FindChildById(VLID_MAINBOX)->GetPosition().y;
        EXPECT_FLOAT_EQ(box->FindChildById(VLID_INPUT + 2)->GetPosition().y, py + c.thirdY);
        EXPECT_FLOAT_EQ(box->FindChildById(VLID_OUTPUT + 2)->GetPosition().y, py + c.thirdY);
        node->Release();
    }
    ResetSchematicSettings();
}

// The pin update drops pins the engine behavior no longer has, puts the
// minimize bar and the resize grip at the main box's right, and anchors
// links at the pins.
TEST(VBehavior, ThePinUpdateDropsSurplusPinsAndPlacesTheParts) {
    App app;
    QzBehavior* b = Graph("g", 3, 1);
    VNode* node = MakeBox(b, 100, 60);
    VBehavior* box = BoxOf(node);
    ASSERT_NE(box->FindChildById(VLID_INPUT + 2), nullptr);
    b->RemoveInput(2);
    box->Resize(200, 100, true, false);
    box->UpdatePins(1, 1, 1, 1);
    EXPECT_EQ(box->FindChildById(VLID_INPUT + 2), nullptr);
    EXPECT_NE(box->FindChildById(VLID_INPUT + 1), nullptr);
    EXPECT_TRUE(box->FindChildById(VLID_MINIMIZEBAR)->GetPosition() == VPointF(179, 0));
    EXPECT_TRUE(box->FindChildById(VLID_RESIZEGRIP)->GetPosition() == VPointF(180, 80));
    for (int output : {0, 1}) {
        VNode* pin = box->FindChildById(output ? VLID_OUTPUT : VLID_INPUT);
        VRectF r = pin->GetBoundingRect();
        VPointF anchor = output ? box->GetOutputAnchor(0) : box->GetInputAnchor(0);
        EXPECT_FLOAT_EQ(anchor.x, r.Width() / 2 + (output ? 8.0f : 4.0f) + pin->GetPosition().x);
        EXPECT_FLOAT_EQ(anchor.y, r.Height() / 2 + pin->GetPosition().y);
    }
    // The title follows a name given to the engine behavior behind its back.
    b->SetName("renamed");
    box->UpdateTitle();
    EXPECT_STREQ(box->FindChildById(VLID_TITLE)->GetObject()->GetName(), "renamed");
    node->Release();
}

// Minimized, parameter pins whose remembered columns collide move to the
// nearest free slot, to the left first; positions are recorded with every
// row below the box as 1.
TEST(VBehavior, MinimizedParameterPinsTakeFreeSlotsAndRowsAreRecorded) {
    App app;
    QzBehavior* b = Graph("g", 1, 1);
    for (const char* name : {"a", "b", "c"}) b->CreateInputParameter(name, QZPARAM_INTEGER);
    b->CreateOutputParameter("out", QZPARAM_INTEGER);
    VNode* node = MakeBox(b, 100, 100);
    VBehavior* box = BoxOf(node);
    CUIKList positions;
    box->GetCurrentOutParamPos(&positions);
    ASSERT_EQ(positions.GetCount(), 1);
    EXPECT_EQ(static_cast<PinPosition*>(positions.GetAt(0))->row, 1) << "five units down is stored as 1";
    positions.RemoveAll();
    box->GetCurrentInParamPos(&positions);
    ASSERT_EQ(positions.GetCount(), 3);
    EXPECT_EQ(static_cast<PinPosition*>(positions.GetAt(0))->row, -1);
    positions.RemoveAll();

    CUIKList minimized;
    for (int i = 0; i < 3; ++i) {
        auto* p = new PinPosition;
        p->column = 2;
        p->row = -1;
        minimized.AddTail(p);
    }
    box->SetInParamPosMinimized(&minimized);
    ASSERT_EQ(box->Minimize(1), 0);
    const float expected[] = {40.0f, 20.0f, 0.0f};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(box->GetInputParameterPin(i)->GetPosition().x, expected[i]) << i;
    node->Release();
}

TEST(VParamPin, APeerComesThroughASharedSourceALocalOrAnOutputDestination) {
    App app;
    QzBehavior* b = Graph("peers", 1, 1);
    QzParameterIn* first = b->CreateInputParameter("first", QZPARAM_INTEGER);
    QzParameterIn* second = b->CreateInputParameter("second", QZPARAM_INTEGER);
    QzParameterIn* third = b->CreateInputParameter("third", QZPARAM_INTEGER);
    QzParameterLocal* local = b->CreateLocalParameter("local", QZPARAM_INTEGER);
    QzParameterOut* out1 = b->CreateOutputParameter("out1", QZPARAM_INTEGER);
    QzParameterOut* out2 = b->CreateOutputParameter("out2", QZPARAM_INTEGER);
    ASSERT_EQ(second->ShareSourceWith(first), QZ_OK);
    ASSERT_EQ(second->GetSharedSource(), first);
    ASSERT_EQ(third->SetDirectSource(local), QZ_OK);
    ASSERT_EQ(out1->AddDestination(out2), QZ_OK);
    VNode* node = MakeBox(b, 100, 100);
    VBehavior* box = BoxOf(node);
    auto peerOf = [](VNode* pin) -> VNode* {
        return pin ? static_cast<VParamPin*>(pin->GetObject())->FindPeerInOwner() : nullptr;
    };
    VNode* firstPin = box->GetInputParameterPinOf(first);
    ASSERT_NE(firstPin, nullptr);
    EXPECT_EQ(peerOf(box->GetInputParameterPinOf(second)), firstPin);
    VNode* localBox = peerOf(box->GetInputParameterPinOf(third));
    ASSERT_TRUE(IsVNodeKindOf(localBox, VT_PARAMLOCAL));
    EXPECT_EQ(localBox->GetObject()->GetQzObject(), local);
    VNode* out2Pin = box->GetOutputParameterPinOf(out2);
    ASSERT_NE(out2Pin, nullptr);
    EXPECT_EQ(peerOf(box->GetOutputParameterPinOf(out1)), out2Pin);
    EXPECT_EQ(peerOf(firstPin), nullptr);
    EXPECT_EQ(peerOf(out2Pin), nullptr);
    // A pin held by anything but a behavior or a script has none.
    auto* opNode = new VNode;
    auto* op = new VParamOp(5);
    opNode->SetObject(op);
    QzParameterManager* pm = QzGetParameterManager();
    int t = pm->ParameterGuidToType(QZPARAM_INTEGER);
    ASSERT_EQ(op->CreateOperation(pm->OperationNameToCode("Addition"), t, t, t), 0);
    QzParameterOperation* engine = op->GetQzOperation();
    ASSERT_EQ(engine->GetInParameter2()->ShareSourceWith(engine->GetInParameter1()), QZ_OK);
    EXPECT_EQ(peerOf(op->FindChildById(VLID_INPARAM + 1)), nullptr);
    opNode->Release();
    node->Release();
}

// A box's status icons sit on the main box's bottom edge inside the pin
// margins, not on the bottom of the whole element.
TEST(VBehavior, StatusIconsRestOnTheMainBoxInsideThePinMargins) {
    App app;
    VNode* node = MakeBox(Graph("marked", 1, 1), 100, 60);
    VBehavior* box = BoxOf(node);
    ASSERT_FLOAT_EQ(box->GetRect().bottom, 80.0f);  // the 60 of the main box and a pin row
    ASSERT_EQ(box->SetBreakpoint(), 1);
    VNode* icon = box->FindChildById(0x55);
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(icon->GetPosition().y, 80.0f - 20.0f - 11.0f);
    node->Release();
}

// With the box opened and closed around its first input, that input stays
// where it was in the graph and the box moves instead.
TEST(VBehavior, TogglingAroundTheFirstInputKeepsItInPlace) {
    App app;
    struct Setting {
        int previous = theSchematicSettings.openCloseBehaviorAroundInput;
        Setting() { theSchematicSettings.openCloseBehaviorAroundInput = 1; }
        ~Setting() { theSchematicSettings.openCloseBehaviorAroundInput = previous; }
    } aroundInput;
    VNode* node = MakeBox(Graph("hinged", 3, 1), 160, 100);
    node->SetPosition(VPointF(100, 100));
    VBehavior* box = BoxOf(node);
    const float openY = box->FindChildById(VLID_INPUT)->GetPosition().y;
    const VPointF before = box->FindChildById(VLID_INPUT)->GetAbsolutePosition();
    ASSERT_EQ(box->ToggleMinimize(), 0);
    ASSERT_EQ(box->IsMinimized(), 1);
    // Closed, the inputs are one unit apart instead of spread over the height.
    ASSERT_NE(box->FindChildById(VLID_INPUT)->GetPosition().y, openY);
    VPointF closed = box->FindChildById(VLID_INPUT)->GetAbsolutePosition();
    EXPECT_FLOAT_EQ(closed.x, before.x);
    EXPECT_FLOAT_EQ(closed.y, before.y);
    ASSERT_EQ(box->ToggleMinimize(), 0);
    VPointF reopened = box->FindChildById(VLID_INPUT)->GetAbsolutePosition();
    EXPECT_FLOAT_EQ(reopened.x, before.x);
    EXPECT_FLOAT_EQ(reopened.y, before.y);
    node->Release();
}

// Refitting keeps a graph box at least at the size it was asked for, and
// grows it around its contents with a free unit beyond them.
TEST(VBehavior, RefittingKeepsTheAskedSizeAndGrowsAroundTheContents) {
    App app;
    VNode* node = MakeBox(Graph("fitted", 1, 1), 100, 60);
    VBehavior* box = BoxOf(node);
    auto* part = new VNode;
    part->SetObject(new VRectangle(7));
    part->GetObject()->SetRect(VRectF(0, 0, 20, 20));
    node->AddChild(part);
    part->SetPosition(VPointF(20, 20));
    // Contents end at 40: 60 with the free unit, 80 with the resize margin.
    ASSERT_EQ(box->FitToContent(), 0);
    EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == VRectF(0, 0, 100, 80));
    EXPECT_TRUE(box->GetContentRect() == VRectF(0, 0, 60, 60));

    // An inner box refits the box around it: its main box ends at (140, 100).
    VNode* innerNode = MakeBox(Graph("inner", 1, 1), 100, 60);
    node->AddChild(innerNode);
    innerNode->SetPosition(VPointF(40, 40));
    ASSERT_EQ(BoxOf(innerNode)->FitParentsToContents(), 0);
    EXPECT_TRUE(box->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == VRectF(0, 0, 180, 140));
    node->Release();
}

// Input parameters that nothing feeds get a local of the enclosing graph,
// shown as a small closed box at the pin, and an ordinary link from it.
TEST(VBehavior, UnfedInputParametersGetAClosedLocalOfTheEnclosingGraph) {
    qztest::Engine engine;  // the links check the parameter types
    ASSERT_TRUE(engine.Started());
    App app;
    vtest::LoadView view;
    auto* m = new VManager;
    m->ClearAll(1, 0);
    m->AddGraph(&view);
    m->SetCurrentGraph(&view);
    QzBehavior* outer = Graph("outer", 0, 0);
    QzBehavior* inner = Graph("inner", 0, 0);
    QzParameterIn* x = inner->CreateInputParameter("x", QZPARAM_INTEGER);
    QzParameterIn* y = inner->CreateInputParameter("y", QZPARAM_INTEGER);
    ASSERT_EQ(outer->AddSubBehavior(inner), 0);
    VNode* na = MakeBox(outer, 300, 200);
    VNode* nb = MakeBox(inner, 100, 60);
    na->AddChild(nb);
    nb->SetPosition(VPointF(40, 60));
    BoxOf(nb)->AttachLocalToPins(m);
    ASSERT_EQ(outer->GetLocalParameterCount(), 2);
    for (QzParameterIn* p : {x, y}) {
        QzParameterOut* fed = p->GetDirectSource();
        ASSERT_NE(fed, nullptr);
        ASSERT_EQ(fed->GetClassID(), QZCID_PARAMETERLOCAL);
        EXPECT_STREQ(fed->GetName(), p->GetName());
        VNode* local = BoxOf(na)->GetLocalParameterBox(static_cast<QzParameterLocal*>(fed));
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(static_cast<VParamLocal*>(local->GetObject())->GetDisplayMode(), std::uint32_t(VPL_MODE_CLOSED));
        // At its pin, in the enclosing box's frame.
        VNode* pin = BoxOf(nb)->GetInputParameterPinOf(p);
        EXPECT_TRUE(local->GetPosition() == pin->GetPosition() + VPointF(40, 60));
    }
    // Each pin now has its link: nothing more is made, neither a local nor
    // a second link from the same one.
    BoxOf(nb)->AttachLocalToPins(m);
    EXPECT_EQ(outer->GetLocalParameterCount(), 2);
    CUIKList links;
    BoxOf(nb)->GetLinks(&links, 0);
    EXPECT_EQ(links.GetCount(), 2);
    na->Release();
    m->RemoveGraph(&view);
    m->ClearAll(1, 0);
    m->Release();
}

// A delayed link of the running graph is marked; its source box too, but
// only in the frame its countdown starts.
TEST(VBehavior, DelayedLinksMarkTheirSourceOnlyWhenTheCountdownStarts) {
    App app;
    struct Case {
        int delayLeft;
        bool sourceMarked;
    };
    for (const Case c : {Case{3, true}, Case{2, false}}) {
        VNode* graphNode = MakeBox(Graph("graph", 0, 0), 300, 200);
        VNode* sourceNode = MakeBox(Graph("source", 0, 1), 100, 60);
        graphNode->AddChild(sourceNode);
        QzBehaviorLink* engineLink = CreateQzBehaviorLink("delayed");
        engineLink->SetInitialActivationDelay(3);
        engineLink->SetActivationDelay(c.delayLeft);
        vtest::FakeLink* link = nullptr;
        VNode* linkNode = vtest::MakeLink(&link);
        link->SetQzObject(engineLink);
        link->insideOf = BoxOf(graphNode);
        link->source = sourceNode;
        QzObjectArray delayed;
        delayed.InsertRear(engineLink);
        CUIKList links, ids;
        links.AddTail(linkNode);
        BoxOf(graphNode)->MarkActiveLinks(&delayed, &links, &ids);
        EXPECT_TRUE(link->IsSelected()) << c.delayLeft;
        VNode* sourceMain = BoxOf(sourceNode)->FindChildById(VLID_MAINBOX);
        EXPECT_EQ(sourceMain->GetObject()->IsSelected() != 0, c.sourceMarked) << c.delayLeft;
        ASSERT_EQ(ids.GetCount(), c.sourceMarked ? 2 : 1) << c.delayLeft;
        EXPECT_EQ(ids.GetAt(0), UIKWord(linkNode->GetID()));
        if (c.sourceMarked) {
            EXPECT_EQ(ids.GetAt(1), UIKWord(sourceMain->GetID()));
        }
        linkNode->Release();
        graphNode->Release();
        QzDestroyObject(engineLink);
    }
}

// Showing a graph again shows a closed box but not the graph inside it.
TEST(VNode, ShowingAGraphLeavesTheInsideOfAClosedBoxHidden) {
    App app;
    auto* graph = new VNode;
    graph->SetObject(new VRectangle(1));
    VNode* boxNode = MakeBox(Graph("closed", 1, 1), 100, 60);
    auto* inside = new VNode;
    inside->SetObject(new VRectangle(2));
    graph->AddChild(boxNode);
    boxNode->AddChild(inside);
    ASSERT_EQ(BoxOf(boxNode)->Minimize(0), 0);
    ASSERT_EQ(inside->IsVisible(), 0);
    graph->SetVisible(false, true, nullptr);
    graph->SetVisible(true, true, nullptr);
    EXPECT_EQ(boxNode->IsVisible(), 1);
    EXPECT_EQ(inside->IsVisible(), 0);
    inside->Release();
    boxNode->Release();
    graph->Release();
}
