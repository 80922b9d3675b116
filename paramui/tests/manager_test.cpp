// The manager as the engine loads it: kept because it registers itself,
// giving every type its panel at QzInit and later types at registration,
// and its two dialog operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/InterfaceManager.h"
#include "paramui/PathGraph.h"
#include "win/winmodal.h"

namespace {

using puitest::Creator;
using puitest::Host;
using puitest::LocalInt;

// Checks two duties of the manager held by the host: which panel creator each parameter type gets,
// and what the behavior and operation dialogs answer and write into a block. The panel tests
// compare a type's UIFunction with what GetParameterUIFunction answers, or ask PanelCreatorFor
// directly. The dialog tests build a block, install a modal script that plays the user, make the
// blocking call, clear the script and then read the block. The script has to be in place before
// the call, since the call returns once the dialog has been closed.
class Manager : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest leave out the test body, so the bodies use the manager
    // and the type table without asking again whether the engine started.
    void SetUp() override { ASSERT_TRUE(host.Started()); }
    Host host;
};

// The panel a creator makes, told by its template: an id of a control only
// that template has, and the template's size in dialog units.
HWND MakePanel(const char* typeName, HWND parent) {
    // A type without a creator gives a null window, which the caller's ASSERT_NE reports; without
    // this check the test would call through a null pointer.
    ParameterUIFunction create = Creator(typeName);
    if (!create) return nullptr;
    // The window goes to the caller, who has to destroy it.
    return create(puitest::NewParameter(typeName), parent, 0);
}

TEST_F(Manager, LibraryIsKeptAndFoundByItsGuid) {
    ASSERT_NE(host.Manager(), nullptr);
    // The mask is compared whole, so a callback bit added to the manager fails here just as a lost
    // one does.
    EXPECT_EQ(host.Manager()->GetCallbackMask(), 64u);
    EXPECT_EQ(host.Manager()->SaveData(nullptr, 0), nullptr);
}

// For each row the test checks the field stored at init, the manager's answer and, where there is
// a panel, a real window made from the template.
TEST_F(Manager, EveryListedTypeGetsItsPanelAndTheOthersNone) {
    struct Case {
        const char* type;
        bool panel;
        int control;  // a control of the template the panel is made from
    } cases[] = {
        {"Float", true, 1013},     {"Percentage", true, 1013}, {"Angle", true, 1075},
        {"Integer", true, 1015},   {"Boolean", true, 1029},    {"String", true, 1017},
        {"Vector", true, 1054},    {"Vector 2D", true, 1005},  {"Color(r,g,b,a)", true, 1034},
        {"Box", true, 1130},       {"Matrix", true, 1146},     {"Camera", true, 1009},
        {"3D Entity", true, 1009}, {"Message", true, 1030},    {"2D Curve", true, 1004},
        {"Place", false, 0},       {"Pointer", false, 0},      {"Object Identifier", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QZ_PARAMETER_TYPE* t = puitest::Type(c.type);
        ASSERT_NE(t, nullptr);
        // This pins presence or absence by the table; the next check ties the stored pointer to
        // what the manager answers now, so a type cannot keep a creator the manager would not give
        // it.
        EXPECT_EQ(t->UIFunction != nullptr, c.panel);
        EXPECT_EQ(t->UIFunction, host.Manager()->GetParameterUIFunction(t));
        if (!c.panel) continue;
        HWND panel = MakePanel(c.type, host.MainWindow());
        ASSERT_NE(panel, nullptr);
        // The control id proves which template was loaded, but some rows share one: Float and
        // Percentage both have 1013, Camera and 3D Entity both 1009. Telling such creators apart
        // is left to EachTypeGetsItsOwnCreator.
        EXPECT_NE(GetDlgItem(panel, c.control), nullptr);
        // The panels are children of the same main window, so each is destroyed before the next
        // row makes its own.
        DestroyWindow(panel);
    }
    EXPECT_EQ(host.Manager()->GetParameterUIFunction(nullptr), nullptr);
}

// Each registered type is dispatched to the very creator of its panel:
// types whose panels look alike (the synchronising objects, the object
// panels) are not told apart by their templates. The library the engine
// loaded has its own copies of the creators, so the table is asked here.
TEST_F(Manager, EachTypeGetsItsOwnCreator) {
    // Several names may map to one creator, as Critical Section and State do, but each name must
    // be registered: a misspelt one fails the null check in the loop instead of being passed over.
    const std::pair<const char*, ParameterUIFunction> cases[] = {
        {"Float", CreateFloatPanel},
        {"Percentage", CreatePercentagePanel},
        {"Angle", CreateAnglePanel},
        {"Integer", CreateIntegerPanel},
        {"Keyboard Key", CreateKeyPanel},
        {"Boolean", CreateBooleanPanel},
        {"String", CreateStringPanel},
        {"Vector", CreateVectorPanel},
        {"Vector 2D", CreateVector2DPanel},
        {"Matrix", CreateMatrixPanel},
        {"Color(r,g,b,a)", CreateColorPanel},
        {"Box", CreateBoxPanel},
        {"3D Entity", CreateEntityPanel},
        {"Basic Object", CreateObjectPanel},
        {"Behavioral Object", CreateFilteredObjectPanel},
        {"Script", CreateScriptPanel},
        {"Animation", CreateAnimationPanel},
        {"Object Animation", CreateObjectAnimationPanel},
        {"Synchronisation Object", CreateSynchroObjectPanel},
        {"Critical Section", CreateSynchroObjectPanel},
        {"State", CreateSynchroObjectPanel},
        {"Message", CreateMessagePanel},
        {"Attribute", CreateAttributePanel},
        {"Object Array", CreateObjectArrayPanel},
        {"2D Curve", Create2DCurvePanel},
        {"Behavior", CreateObjectPanel},
        {"Mesh", CreateObjectPanel},
        {"Texture", CreateObjectPanel},
        {"Character", CreateObjectPanel},
        {"Scene", CreateObjectPanel},
        {"Material", CreateObjectPanel},
        {"Array", CreateObjectPanel},
        {"2D Sprite", CreateObjectPanel},
        {"Curve Point", CreateObjectPanel},
        {"Light", CreateObjectPanel},
        {"Targeted Light", CreateObjectPanel},
        {"Camera", CreateObjectPanel},
        {"Targeted Camera", CreateObjectPanel},
        {"3D Sprite ", CreateObjectPanel},  // the name ends with a space
        {"3D Object", CreateObjectPanel},
        {"Character Body Part", CreateObjectPanel},
        {"Curve", CreateObjectPanel},
        {"Level", CreateObjectPanel},
        {"Group", CreateObjectPanel},
        {"2D Entity", CreateObjectPanel},
        {"Text Sprite", CreateObjectPanel},
        {"Sound", CreateObjectPanel},
        {"Wave Sound", CreateObjectPanel},
        {"Midi Sound", CreateObjectPanel},
        {"Kinematic Chain", CreateObjectPanel},
        {"Patch Mesh", CreateObjectPanel},
    };
    for (const auto& [name, creator] : cases) {
        SCOPED_TRACE(name);
        QZ_PARAMETER_TYPE* t = puitest::Type(name);
        ASSERT_NE(t, nullptr);
        // PanelCreatorFor is the copy linked into this test, so its result can be compared with
        // the Create functions by address; a pointer from the loaded library would differ even for
        // the right panel.
        EXPECT_EQ(PanelCreatorFor(t), creator);
    }
    const std::pair<QZ_CLASSID, ParameterUIFunction> kinds[] = {
        {QZ_PARAMKIND_ENUM, CreateEnumPanel},
        {QZ_PARAMKIND_FLAGS, CreateFlagsPanel},
        {QZ_PARAMKIND_STRUCT, CreateStructurePanel},
    };
    for (const auto& [kind, creator] : kinds) {
        // Apart from the kind the probe is zeroed, so it has no name or GUID that could lead to
        // the creator; the answer has to come from ClassID.
        QZ_PARAMETER_TYPE probe{};
        probe.ClassID = kind;
        EXPECT_EQ(PanelCreatorFor(&probe), creator) << kind;
    }
}

// What a type declared for itself does not survive QzInit: a type without
// a panel loses the one it declared, a listed type gets its own back.
TEST_F(Manager, InitReplacesWhatTypesDeclared) {
    QZ_PARAMETER_TYPE* place = puitest::Type("Place");
    QZ_PARAMETER_TYPE* floatType = puitest::Type("Float");
    ASSERT_NE(place, nullptr);
    ASSERT_NE(floatType, nullptr);
    // The right pointer is saved before the field is overwritten, because it serves both as the
    // wrong value planted in other types and as the value expected back in Float.
    QZ_PARAMETERUIFUNCTION floatPanel = floatType->UIFunction;
    ASSERT_NE(floatPanel, nullptr);
    place->UIFunction = floatPanel;
    floatType->UIFunction = nullptr;
    // The walk reaches the last type registered as well as the first.
    QzParameterManager* pm = QzGetParameterManager();
    QZ_PARAMETER_TYPE* last = pm->GetParameterTypeDescription(pm->GetParameterTypesCount() - 1);
    ASSERT_NE(last, nullptr);
    const QZ_PARAMETERUIFUNCTION lastPanel = host.Manager()->GetParameterUIFunction(last);
    // The planted value must differ from the expected one or the test would prove nothing. A type
    // that should have the Float panel gets null, and any other type, including one that should
    // have none, gets the Float panel. This also holds if the last type happens to be Place or
    // Float, which were altered above.
    last->UIFunction = lastPanel == floatPanel ? nullptr : floatPanel;
    QZ_PARAMETER_TYPE* first = pm->GetParameterTypeDescription(0);
    ASSERT_NE(first, nullptr);
    const QZ_PARAMETERUIFUNCTION firstPanel = host.Manager()->GetParameterUIFunction(first);
    first->UIFunction = firstPanel == floatPanel ? nullptr : floatPanel;
    // The callback already ran when the engine started; calling it again by hand shows that it
    // overwrites the fields, whatever they hold, and does not just fill empty ones.
    EXPECT_EQ(host.Manager()->OnQzInit(), 0);
    EXPECT_EQ(place->UIFunction, nullptr);
    EXPECT_EQ(floatType->UIFunction, floatPanel);
    EXPECT_EQ(last->UIFunction, lastPanel) << last->TypeName;
    EXPECT_EQ(first->UIFunction, firstPanel) << first->TypeName;
}

TEST_F(Manager, KindOfTypeComesBeforeItsGuid) {
    // Both are copies of the description, so changing their kind and GUID leaves the registered
    // Float type as it was for the comparison with its UIFunction.
    QZ_PARAMETER_TYPE floatLike = *puitest::Type("Float");
    QZ_PARAMETER_TYPE unknown = floatLike;
    unknown.Guid = QzGUID{0x1234, 0x5678};
    for (QZ_CLASSID kind : {QZ_PARAMKIND_ENUM, QZ_PARAMKIND_FLAGS, QZ_PARAMKIND_STRUCT}) {
        SCOPED_TRACE(kind);
        floatLike.ClassID = kind;
        unknown.ClassID = kind;
        QZ_PARAMETERUIFUNCTION byKind = host.Manager()->GetParameterUIFunction(&unknown);
        ASSERT_NE(byKind, nullptr);
        // This copy still has Float's GUID. If the GUID were looked up first it would get the
        // Float panel; with the kind first it gets the same panel as the copy whose GUID is
        // unknown.
        EXPECT_EQ(host.Manager()->GetParameterUIFunction(&floatLike), byKind);
        EXPECT_NE(byKind, puitest::Type("Float")->UIFunction);
    }
    // With kind 0 the choice falls to the GUID, and this one belongs to no listed type, so the
    // answer is null and not some default panel.
    unknown.ClassID = 0;
    EXPECT_EQ(host.Manager()->GetParameterUIFunction(&unknown), nullptr);
}

TEST_F(Manager, TypesRegisteredAfterInitGetTheirKindsPanel) {
    ASSERT_EQ(QzRegisterNewFlags(QzGUID{0xF1A6, 1}, "Test Flags", "A=1,B=2,C=16"), QZ_OK);
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE1A6, 1}, "Test Enum", "A=1,B=4"), QZ_OK);
    // The expected pointer is asked of the manager by kind, since the creators linked into this
    // test are not the ones the loaded library stores in the types.
    QZ_PARAMETER_TYPE probe{};
    probe.ClassID = QZ_PARAMKIND_FLAGS;
    EXPECT_EQ(puitest::Type("Test Flags")->UIFunction, host.Manager()->GetParameterUIFunction(&probe));
    probe.ClassID = QZ_PARAMKIND_ENUM;
    EXPECT_EQ(puitest::Type("Test Enum")->UIFunction, host.Manager()->GetParameterUIFunction(&probe));
    // Rules out that one panel serves both kinds, and also that both fields were left null, in
    // which case they would be equal.
    EXPECT_NE(puitest::Type("Test Enum")->UIFunction, puitest::Type("Test Flags")->UIFunction);
}

// All blocks get the same name, so a dialog operation can tell them apart by their prototype GUID
// but not by what they are called.
QzBehavior* BehaviorOf(QzGUID prototype) {
    QzBehavior* b = CreateQzBehavior("block");
    b->SetPrototypeGuid(prototype);
    return b;
}

TEST_F(Manager, DialogOperationsByPrototype) {
    QzParameterInterfaceManager* m = host.Manager();
    QzBehavior* other = BehaviorOf(QzGUID{0xABC, 0xDEF});
    EXPECT_EQ(m->EditBehaviorDialog(nullptr, 0), -1);
    // The two operations answer a block of another prototype differently: EditBehaviorDialog gives
    // -1, as it does for null, while EditParameterOperationDialog gives 0 and keeps -1 for null.
    EXPECT_EQ(m->EditBehaviorDialog(other, 0), -1);
    EXPECT_EQ(m->EditParameterOperationDialog(nullptr, 0), -1);
    EXPECT_EQ(m->EditParameterOperationDialog(other, 0), 0);
    // The path-finding prototype opens the path editor, whose answer is 1.
    QzBehavior* path = BehaviorOf(PATH_FINDING_BEHAVIOR_GUID);
    int opened = 0;
    WinSetModalScript([&](const WinModalState& s) {
        // The script is called again at every idle moment. Acting at the first one alone makes the
        // counter count dialogs opened, not idle rounds.
        if (s.kind == WinModalKind::Dialog && s.idleCount == 0) {
            ++opened;
            // The command is posted, not sent, so the dialog handles it from its own message loop
            // after the script has returned and is not closed from inside the script call.
            PostMessage(s.window, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    });
    EXPECT_EQ(m->EditBehaviorDialog(path, 0), 1);
    // The script holds references to locals of this test, so it is removed before they go out of
    // scope.
    WinSetModalScript({});
    EXPECT_EQ(opened, 1);
}

// The operation block: two inputs, an output and the three locals.
QzBehavior* OperationBlock() {
    QzBehavior* b = BehaviorOf(PARAMETER_OPERATION_BEHAVIOR_GUID);
    b->CreateInputParameter("a", QZPARAM_INTEGER);
    b->CreateInputParameter("b", QZPARAM_INTEGER);
    b->CreateOutputParameter("r", QZPARAM_INTEGER);
    // The tests reach the locals by index, so the order counts: 0 is the binding, 1 and 2 the two
    // halves of the operation's GUID. The binding is a Buffer because it holds a record, not a
    // single value.
    b->CreateLocalParameter("binding", puitest::Type("Buffer")->Guid);
    b->CreateLocalParameter("op1", QZPARAM_INTEGER);
    b->CreateLocalParameter("op2", QZPARAM_INTEGER);
    return b;
}

void SelectByText(HWND dialog, int id, const char* text) {
    HWND combo = GetDlgItem(dialog, id);
    // The search starts before the first entry and wants the whole text, so a longer name that
    // merely begins with it does not match.
    LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(at, 0) << text;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
    // sent by hand; without it the dialog would not learn of the new selection.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

TEST_F(Manager, OperationEditorAnswersOneAndCancelChangesNothing) {
    QzBehavior* b = OperationBlock();
    const int before = b->GetInputParameter(0)->GetType();
    WinSetModalScript([](const WinModalState& s) {
        if (s.kind == WinModalKind::Dialog) PostMessage(s.window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    });
    // The answer is 1 for Cancel as well as for OK: it tells that the editor was opened, not that
    // anything was stored. That is why the block itself is read afterwards.
    EXPECT_EQ(host.Manager()->EditParameterOperationDialog(b, 0), 1);
    WinSetModalScript({});
    EXPECT_EQ(b->GetInputParameter(0)->GetType(), before);
    EXPECT_EQ(LocalInt(b, 1), 0);
    EXPECT_EQ(LocalInt(b, 2), 0);
}

// The body stays empty because the tests need no more than its address, to register an operation
// and to recognise the pointer stored in a binding.
void FloatOp(QzParameterOut*, QzParameterIn*, QzParameterIn*) {}

TEST_F(Manager, OperationFoundOnlyWithExchangedInputsIsStoredSwapped) {
    QzParameterManager* pm = QzGetParameterManager();
    QzGUID op{0x0B0B, 0x0C0C}, fl = puitest::Type("Float")->Guid, in = QZPARAM_INTEGER;
    ASSERT_GE(pm->RegisterOperationType(op, "Test Swap"), 0);
    // Registered for (Integer, Float) only.
    ASSERT_EQ(pm->RegisterOperationFunction(op, fl, in, fl, FloatOp), QZ_OK);
    QzBehavior* b = OperationBlock();
    WinSetModalScript([](const WinModalState& s) {
        if (s.kind != WinModalKind::Dialog) return TRUE;
        if (s.idleCount == 0) {
            // The types are chosen before the operation, because each type change refills the
            // operation list. The inputs are picked as (Float, Integer), the reverse of the
            // registered pair, so the operation is offered through the exchanged order.
            SelectByText(s.window, 1136, "Float");
            SelectByText(s.window, 1019, "Integer");
            SelectByText(s.window, 1141, "Float");
            SelectByText(s.window, 1134, "Test Swap");
            PostMessage(s.window, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    });
    EXPECT_EQ(host.Manager()->EditParameterOperationDialog(b, 0), 1);
    WinSetModalScript({});
    OperationBinding binding{};
    // The size is asserted first, since the copy below would otherwise read past the end of a
    // buffer that was not written.
    ASSERT_GE(b->GetLocalParameter(0)->GetDataSize(), static_cast<int>(sizeof binding));
    std::memcpy(&binding, b->GetLocalParameterReadDataPtr(0), sizeof binding);
    EXPECT_EQ(binding.function, &FloatOp);
    EXPECT_EQ(binding.swapped, 1);
    // As the block reads it: the function's native pointer, then the word
    // after it, in 16 bytes.
    EXPECT_EQ(b->GetLocalParameter(0)->GetDataSize(), 16);
    std::int32_t word = 0;
    // The word sits at offset 8, right behind an 8-byte pointer, and ends at byte 12 of the 16.
    // Reading it by offset checks the layout itself, which the copy through OperationBinding could
    // not show.
    std::memcpy(&word, static_cast<const unsigned char*>(b->GetLocalParameterReadDataPtr(0)) + 8, sizeof word);
    EXPECT_EQ(word, 1);
    // LocalInt gives a signed value while the halves of a GUID are unsigned, hence the cast before
    // comparing.
    EXPECT_EQ(static_cast<std::uint32_t>(LocalInt(b, 1)), op.d1);
    EXPECT_EQ(static_cast<std::uint32_t>(LocalInt(b, 2)), op.d2);
    // The block keeps the types in the order the user chose, Float then Integer. The exchange is
    // recorded in the binding alone and does not reorder the inputs.
    EXPECT_EQ(b->GetInputParameter(0)->GetType(), pm->ParameterGuidToType(fl));
    EXPECT_EQ(b->GetInputParameter(1)->GetType(), pm->ParameterGuidToType(in));
    EXPECT_EQ(b->GetOutputParameter(0)->GetType(), pm->ParameterGuidToType(fl));
}

std::string SelectedText(HWND dialog, int id) {
    char text[128] = {};
    LRESULT at = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL gives -1, and the function returns an empty string
    // without asking for that entry. CB_GETLBTEXT takes no buffer size, so names must fit into 127
    // characters.
    if (at >= 0) SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

int CountOf(HWND dialog, int id, const char* text) {
    int n = 0;
    // Every entry is compared, because a search message would stop at the first match and could
    // not show that a name is listed twice.
    for (LRESULT i = 0; i < SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0); ++i) {
        char entry[128] = {};
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        n += std::strcmp(entry, text) == 0;
    }
    return n;
}

TEST_F(Manager, OperationEditorOpensUnsetBlocksOnNone) {
    // This block has the right prototype but no inputs, output or locals, so the editor has to
    // open without finding any of them.
    QzBehavior* bare = BehaviorOf(PARAMETER_OPERATION_BEHAVIOR_GUID);
    std::vector<std::string> seen;
    // Starts at -1 so that a dialog that never ran its script cannot pass for one with an empty
    // operation list.
    LRESULT operations = -1;
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind == WinModalKind::Dialog && s.idleCount == 0) {
            for (int id : {1136, 1019, 1141}) seen.push_back(SelectedText(s.window, id));
            operations = SendDlgItemMessage(s.window, 1134, CB_GETCOUNT, 0, 0);
            PostMessage(s.window, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    });
    EXPECT_EQ(host.Manager()->EditParameterOperationDialog(bare, 0), 1);
    WinSetModalScript({});
    EXPECT_EQ(seen, (std::vector<std::string>{"NONE", "NONE", "NONE"}));
    EXPECT_EQ(operations, 0);
}

// A set block opens on its own types: the first input's in the first list,
// the second input's in the second and the output's in the third.
TEST_F(Manager, OperationEditorOpensOnTheBlocksTypes) {
    QzParameterManager* pm = QzGetParameterManager();
    QzBehavior* b = OperationBlock();
    // The second input stays Integer as OperationBlock made it, so the three lists should show
    // three different types and any mix-up between them is visible.
    b->GetInputParameter(0)->SetType(pm->ParameterGuidToType(puitest::Type("Float")->Guid));
    b->GetOutputParameter(0)->SetType(pm->ParameterGuidToType(puitest::Type("Boolean")->Guid));
    std::vector<std::string> seen;
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind == WinModalKind::Dialog && s.idleCount == 0) {
            for (int id : {1136, 1019, 1141}) seen.push_back(SelectedText(s.window, id));
            puitest::Repaint(s.window);
            EXPECT_TRUE(puitest::Looks(s.window, "operation-editor-float-to-boolean"));
            PostMessage(s.window, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    });
    EXPECT_EQ(host.Manager()->EditParameterOperationDialog(b, 0), 1);
    WinSetModalScript({});
    EXPECT_EQ(seen, (std::vector<std::string>{"Float", "Integer", "Boolean"}));
}

// Changing a type refills the operations but keeps the operation until
// another is chosen; an operation found in both input orders is offered
// once; a type left at "NONE" becomes type 0.
TEST_F(Manager, OperationEditorKeepsTheOperationAcrossTypeChanges) {
    QzParameterManager* pm = QzGetParameterManager();
    QzGUID fl = puitest::Type("Float")->Guid, in = QZPARAM_INTEGER;
    // The two GUIDs share their first half and differ in the second, so an operation recognised by
    // its first half alone would be taken for the other.
    QzGUID keep{0x0B0B, 0x0D0D}, both{0x0B0B, 0x0E0E};
    ASSERT_GE(pm->RegisterOperationType(keep, "Test Keep"), 0);
    ASSERT_GE(pm->RegisterOperationType(both, "Test Both"), 0);
    ASSERT_EQ(pm->RegisterOperationFunction(keep, fl, fl, fl, FloatOp), QZ_OK);
    ASSERT_EQ(pm->RegisterOperationFunction(both, fl, fl, in, FloatOp), QZ_OK);
    // Together with the line above, this registers Test Both for (Float, Integer) and for
    // (Integer, Float). Once the inputs are Float and Integer, a search in both orders finds it
    // twice.
    ASSERT_EQ(pm->RegisterOperationFunction(both, fl, in, fl, FloatOp), QZ_OK);
    QzBehavior* b = OperationBlock();
    b->GetInputParameter(0)->SetType(pm->ParameterGuidToType(fl));
    b->GetInputParameter(1)->SetType(pm->ParameterGuidToType(fl));
    b->GetOutputParameter(0)->SetType(pm->ParameterGuidToType(fl));
    std::int32_t d1 = static_cast<std::int32_t>(keep.d1), d2 = static_cast<std::int32_t>(keep.d2);
    // Storing both halves of the GUID is how the block names its operation; the editor reads them
    // and opens on Test Keep.
    b->SetLocalParameterValue(1, &d1, sizeof d1);
    b->SetLocalParameterValue(2, &d2, sizeof d2);
    std::string shown;
    int bothOffered = -1;
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind == WinModalKind::Dialog && s.idleCount == 0) {
            shown = SelectedText(s.window, 1134);
            // The inputs are now (Float, Integer), for which Test Keep has no function in either
            // order. The refill offers Test Both, and Test Keep must survive without being in the
            // list.
            SelectByText(s.window, 1019, "Integer");
            bothOffered = CountOf(s.window, 1134, "Test Both");
            SelectByText(s.window, 1141, "NONE");
            puitest::Repaint(s.window);
            EXPECT_TRUE(puitest::Looks(s.window, "operation-editor-types-changed"));
            // OK is posted without an operation having been chosen, so what is stored is the
            // operation the editor remembered from opening.
            PostMessage(s.window, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    });
    EXPECT_EQ(host.Manager()->EditParameterOperationDialog(b, 0), 1);
    WinSetModalScript({});
    EXPECT_EQ(shown, "Test Keep");
    EXPECT_EQ(bothOffered, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(LocalInt(b, 1)), keep.d1);
    EXPECT_EQ(static_cast<std::uint32_t>(LocalInt(b, 2)), keep.d2);
    EXPECT_EQ(b->GetInputParameter(1)->GetType(), pm->ParameterGuidToType(in));
    EXPECT_EQ(b->GetOutputParameter(0)->GetType(), 0);
}

// Fields, lists and statics are painted on the dialog's grey brush; the
// first entry of a type list is taken like any other.
TEST_F(Manager, OperationEditorPaintsGreyAndTakesTheFirstEntry) {
    QzBehavior* b = OperationBlock();
    std::vector<COLORREF> brushes;
    std::vector<std::pair<COLORREF, COLORREF>> inks;
    std::string first;
    int firstData = -2;
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        HDC dc = GetDC(s.window);
        for (UINT m : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORSTATIC}) {
            // The messages Windows would send while painting are sent by hand and the returned
            // brush is read at once. The same control handle goes with all three, so what varies
            // is the message.
            auto brush = reinterpret_cast<HBRUSH>(SendMessage(s.window, m, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(GetDlgItem(s.window, 1136))));
            LOGBRUSH info{};
            // The fallback has its top byte set, which no RGB value has, so a missing brush or a
            // failed GetObject cannot be mistaken for a colour.
            brushes.push_back(brush && GetObject(brush, sizeof info, &info) ? info.lbColor : 0xFFFFFFFFu);
            inks.push_back({GetTextColor(dc), GetBkColor(dc)});
            // The text and ground colours are spoiled after each reading. Otherwise the next
            // message could leave the device context alone and still pass on the colours set by
            // the one before.
            SetTextColor(dc, RGB(1, 2, 3));
            SetBkColor(dc, RGB(4, 5, 6));
        }
        ReleaseDC(s.window, dc);
        HWND combo = GetDlgItem(s.window, 1019);
        char text[128] = {};
        SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        first = text;
        // The item data is the parameter type the entry stands for. It is compared at the end with
        // the type the second input received.
        firstData = static_cast<int>(SendMessage(combo, CB_GETITEMDATA, 0, 0));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SendMessage(s.window, WM_COMMAND, MAKEWPARAM(1019, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        PostMessage(s.window, WM_COMMAND, IDOK, 0);
        return TRUE;
    });
    EXPECT_EQ(host.Manager()->EditParameterOperationDialog(b, 0), 1);
    WinSetModalScript({});
    EXPECT_EQ(brushes, (std::vector<COLORREF>{RGB(176, 176, 176), RGB(176, 176, 176), RGB(176, 176, 176)}));
    // Each control's text is black on the same grey.
    const std::pair<COLORREF, COLORREF> ink{RGB(0, 0, 0), RGB(176, 176, 176)};
    EXPECT_EQ(inks, (std::vector<std::pair<COLORREF, COLORREF>>{ink, ink, ink}));
    ASSERT_FALSE(first.empty());
    // The second input starts as Integer. If the first entry were Integer too, the final
    // comparison would hold without any change, so these two checks make sure the selection really
    // had to be applied.
    ASSERT_GT(firstData, 0) << "the first entry is a type other than the one held";
    ASSERT_NE(firstData, QzGetParameterManager()->ParameterGuidToType(QZPARAM_INTEGER));
    EXPECT_EQ(b->GetInputParameter(1)->GetType(), firstData) << first;
}

}  // namespace
