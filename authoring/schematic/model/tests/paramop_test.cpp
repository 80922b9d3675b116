// The parameter operation box over real engine operations: its parts and
// pins, the rebuild after a change, the creation that never loses the old
// operation, and the export to the enclosing box.
#include <gtest/gtest.h>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VShapes.h"

using vtest::App;

namespace {

QzParameterManager* PM() { return QzGetParameterManager(); }
// Operations are created from type numbers, while the engine's parameters are compared by GUID, so
// the number is looked up at run time.
int IntegerType() { return PM()->ParameterGuidToType(QZPARAM_INTEGER); }

// The box starts without an engine operation; it gets one from CreateOperation or SetOperation.
// The node holds the box, and the out parameter is a plain pointer for the test's use.
VNode* MakeOp(VParamOp** op) {
    auto* node = new VNode;
    *op = new VParamOp(5);
    node->SetObject(*op);
    return node;
}

}  // namespace

// The 60 by 60 square is three rows of 20: the inputs at y 0, the body from 20 to 40 and the
// output at y 40. The inputs stand at x 0 and 40, with the output between them at 20.
TEST(VParamOp, CreatingBuildsTheSquareWithNamedPins) {
    App app;
    VParamOp* op = nullptr;
    VNode* node = MakeOp(&op);
    int add = PM()->OperationNameToCode("Addition");
    // A negative code means that the operation is unknown, and creation would be refused with it.
    ASSERT_GE(add, 0);
    int t = IntegerType();
    ASSERT_EQ(op->CreateOperation(add, t, t, t), 0);
    QzParameterOperation* engine = op->GetQzOperation();
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(op->GetName(), "Addition");
    EXPECT_TRUE(op->GetRect() == VRectF(0, 0, 60, 60));
    EXPECT_TRUE(op->FindChildById(VLID_MAINBOX)->GetObject()->GetRect() == VRectF(0, 20, 60, 40));
    VNode* caption = op->FindChildById(3);
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(static_cast<VText*>(caption->GetObject())->GetText(), "Addition");
    // The caption lies over the body but takes no picks, so a click on the text falls to the body,
    // which answers with the engine operation.
    EXPECT_EQ(caption->IsPickable(), 0);
    struct Pin {
        int id;
        const char* name;
        VPointF at;
        int type;
    };
    const Pin pins[] = {
        {0x3000, "In1", VPointF(0, 0), VT_PARAMIN},
        {0x3001, "In2", VPointF(40, 0), VT_PARAMIN},
        {0x4000, "Out", VPointF(20, 40), VT_PARAMOUT},
    };
    for (const Pin& p : pins) {
        VNode* pin = op->FindChildById(p.id);
        ASSERT_NE(pin, nullptr) << p.name;
        EXPECT_TRUE(pin->GetPosition() == p.at) << p.name;
        EXPECT_EQ(pin->GetObject()->GetType(), p.type);
        EXPECT_STREQ(pin->GetObject()->GetQzObject()->GetName(), p.name);
        // Every pin, the output's included, has its arrow at the top.
        EXPECT_EQ(static_cast<VParamPin*>(pin->GetObject())->IsAtBottom(), 0) << p.name;
    }
    // The lookups go both ways between engine parameters and pins. A null parameter gives index
    // -1, and a pin index past the two inputs gives null.
    EXPECT_EQ(op->GetInputPinOf(engine->GetInParameter2()), op->FindChildById(0x3001));
    EXPECT_EQ(op->GetOutputPinOf(engine->GetOutParameter()), op->FindChildById(0x4000));
    EXPECT_EQ(op->GetInputParameterIndex(engine->GetInParameter1()), 0);
    EXPECT_EQ(op->GetInputParameterIndex(nullptr), -1);
    EXPECT_EQ(op->GetInputPin(0), op->FindChildById(0x3000));
    EXPECT_EQ(op->GetInputPin(1), op->FindChildById(0x3001));
    EXPECT_EQ(op->GetInputPin(2), nullptr);
    // A pick on the body answers the operation.
    EXPECT_EQ(op->FindChildById(VLID_MAINBOX)->GetObject()->GetQzObject(), engine);
    // Highlighting leaves the pins' colours alone.
    op->SetHighlight(true);
    EXPECT_TRUE(op->FindChildById(3)->GetObject()->IsHighlighted());
    EXPECT_FALSE(op->FindChildById(0x3000)->GetObject()->IsHighlighted());
    node->Release();
}

// Each input of a new or changed operation takes the type asked for it.
TEST(VParamOp, EachInputTakesItsOwnType) {
    App app;
    VParamOp* op = nullptr;
    VNode* node = MakeOp(&op);
    int add = PM()->OperationNameToCode("Addition");
    int integer = IntegerType(), text = PM()->ParameterGuidToType(QZPARAM_STRING);
    // If both types had the same number, swapped inputs would go unnoticed.
    ASSERT_NE(integer, text);
    // The first round creates the operation, and the second changes that same box with the two
    // input types exchanged, so a type left over from the first round would show.
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "changed" : "created");
        // The result type comes before the two input types. Creating with integer, integer, text
        // gives an integer result, In1 integer and In2 string; changing with integer, text,
        // integer exchanges the inputs.
        ASSERT_EQ(
            change ? op->SetOperation(add, integer, text, integer) : op->CreateOperation(add, integer, integer, text),
            0);
        QzParameterOperation* engine = op->GetQzOperation();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(engine->GetInParameter1()->GetGUID() == (change ? QZPARAM_STRING : QZPARAM_INTEGER));
        EXPECT_TRUE(engine->GetInParameter2()->GetGUID() == (change ? QZPARAM_INTEGER : QZPARAM_STRING));
        EXPECT_TRUE(engine->GetOutParameter()->GetGUID() == QZPARAM_INTEGER);
        // After the rebuild the pin must refer to the parameter the engine operation has now.
        EXPECT_EQ(op->FindChildById(0x3000)->GetObject()->GetQzObject(), engine->GetInParameter1());
    }
    node->Release();
}

// Creation must have its new operation in hand before it gives up the old one. A failed call
// therefore leaves the box with the same id and a living engine object.
TEST(VParamOp, ARefusedCreationKeepsTheOldOperation) {
    App app;
    VParamOp* op = nullptr;
    VNode* node = MakeOp(&op);
    int t = IntegerType();
    ASSERT_EQ(op->CreateOperation(PM()->OperationNameToCode("Addition"), t, t, t), 0);
    // The id is kept rather than a pointer, because it can still be looked up after the object has
    // been destroyed.
    QZ_ID old = op->GetQzID();
    // No operation code.
    EXPECT_EQ(op->CreateOperation(-1, t, t, t), -1001);
    EXPECT_EQ(op->GetQzID(), old);
    EXPECT_NE(QzGetObject(old), nullptr);
    // A successful creation replaces and destroys the old one.
    ASSERT_EQ(op->CreateOperation(PM()->OperationNameToCode("Substraction"), t, t, t), 0);
    EXPECT_NE(op->GetQzID(), old);
    EXPECT_EQ(QzGetObject(old), nullptr);
    EXPECT_STREQ(op->GetName(), "Substraction");
    node->Release();
}

TEST(VParamOp, AChangeRebuildsTheSameOperationAndKeepsOnlyTheBodyCaptionAndPartSix) {
    App app;
    // The log may hold boxes from earlier tests, and the check below expects exactly one.
    WinClearMessageBoxLog();
    VParamOp* op = nullptr;
    VNode* node = MakeOp(&op);
    // With no engine operation the analysis reports by message box and adds no parts.
    op->AnalyseParamOp();
    auto boxes = WinMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "VParamOp::AnalyseParamOp(), QzParameterOperation is NULL");
    EXPECT_EQ(op->GetChildCount(), 0);

    int t = IntegerType();
    // On an empty box SetOperation makes the engine operation itself. Later calls change it in
    // place, so its id stays the same, where CreateOperation would give a new one.
    ASSERT_EQ(op->SetOperation(PM()->OperationNameToCode("Addition"), t, t, t), 0);
    QZ_ID id = op->GetQzID();
    ASSERT_NE(id, 0u);
    // The caption stops four short of the box's right edge.
    EXPECT_TRUE(op->FindChildById(3)->GetObject()->GetRect() == VRectF(0, 20, 56, 40));
    // Two foreign parts are added to see what a rebuild clears away: the one with id 6 survives
    // and the one with id 7 is dropped.
    for (int partId : {6, 7}) {
        auto* part = new VNode;
        part->SetObject(new VRectangle(partId));
        op->AddChild(part);
    }
    ASSERT_EQ(op->SetOperation(PM()->OperationNameToCode("Substraction"), t, t, t), 0);
    EXPECT_EQ(op->GetQzID(), id);
    EXPECT_STREQ(op->GetName(), "Substraction");
    EXPECT_STREQ(static_cast<VText*>(op->FindChildById(3)->GetObject())->GetText(), "Substraction");
    EXPECT_NE(op->FindChildById(6), nullptr);
    EXPECT_EQ(op->FindChildById(7), nullptr);
    // The pins are back after the change because the rebuild makes them anew.
    EXPECT_NE(op->FindChildById(0x3001), nullptr);
    // Adding a parameter only counts and rebuilds.
    EXPECT_EQ(op->AddInputParameter(), nullptr);
    EXPECT_EQ(op->AddOutputParameter(), nullptr);
    EXPECT_EQ(op->GetAddedInputs(), 1);
    EXPECT_EQ(op->GetAddedOutputs(), 1);
    // The count of added inputs went up to 1, yet the operation still has its two engine inputs.
    EXPECT_EQ(op->GetInputParameterCount(), 2);
    node->Release();
}

// The low byte is the index within a block of 256 ids, for inputs from 0x3000 and outputs from
// 0x4000: 0x30FF gives 255, while 0x3100 is past the block and gives -1. The index alone does not
// tell an input from an output.
TEST(VParamOp, PinIndicesFromLocalIds) {
    const std::pair<int, int> cases[] = {{0x3000, 0},   {0x30FF, 255}, {0x3100, -1}, {0x4001, 1},
                                         {0x40FF, 255}, {0x4100, -1},  {2, -1}};
    for (auto [id, index] : cases) EXPECT_EQ(VParamOp::PinIndexFromLocalId(id), index) << id;
}

TEST(VParamOp, ExportNeedsAnEnclosingBox) {
    App app;
    VParamOp* op = nullptr;
    VNode* node = MakeOp(&op);
    int t = IntegerType();
    ASSERT_EQ(op->CreateOperation(PM()->OperationNameToCode("Addition"), t, t, t), 0);
    QzParameterOperation* engine = op->GetQzOperation();
    EXPECT_EQ(op->ExportInputParameter(engine->GetInParameter1(), nullptr), -1018);

    QzBehavior* outer = CreateQzBehavior("outer");
    outer->UseGraph();
    auto* outerNode = new VNode;
    auto* box = new VBehavior(1);
    outerNode->SetObject(box);
    // An enclosing box without its engine behavior exports nothing.
    outerNode->AddChild(node);
    // The result is 0 although nothing was exported, so a caller who needs the new pin must look
    // at the returned node and not at the code alone.
    EXPECT_EQ(op->ExportInputParameter(engine->GetInParameter2(), nullptr), 0);
    node->Detach();
    // The box gets its engine behavior before it is updated, and the operation is put back inside
    // afterwards. This time the export has a behavior to add an input to.
    box->SetQzObject(outer);
    box->SetRect(0, 0, 200, 100);
    box->Update();
    outerNode->AddChild(node);
    VNode* twin = nullptr;
    ASSERT_EQ(op->ExportInputParameter(engine->GetInParameter2(), &twin), 0);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(outer->GetInputParameterCount(), 1);
    // The new pin on the outer box points back to the operation's second input, so a link to the
    // outer pin can be followed inwards.
    EXPECT_EQ(static_cast<VParamPin*>(twin->GetObject())->GetTwinSource(), op->FindChildById(0x3001));
    // A parameter that is already exported is refused with a code of its own, -1019, while a null
    // parameter gives -1018, the code also used when there is no enclosing box.
    EXPECT_EQ(op->ExportInputParameter(engine->GetInParameter2(), nullptr), -1019);
    EXPECT_EQ(op->ExportOutputParameter(nullptr, nullptr), -1018);
    outerNode->Release();
}
