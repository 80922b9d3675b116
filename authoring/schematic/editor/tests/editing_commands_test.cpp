// The view's command dispatcher: its common frame (link action, missing
// window, unknown ids, pausing around modal dialogs), the help page, the
// creation commands and the parameter edit with its Cancel, and the link
// check after a parameter's type changed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "host/GlobalHelpers.h"
#include "win/dlgs.h"
#include "zelktest/PrivateRegistry.h"
#include "schematic/editor/view/SchematicViewDebugParts.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/model/VScriptFiles.h"
#include "uikit/UIKStatusBar.h"

namespace {

using etest::Editing;
using etest::kFloatType;
using etest::kStringType;
using etest::NotificationLog;

// The delayer is both selected and picked, so delete, copy and the others would have something to
// act on. A result of 0 alone proves little, since a command that works answers 0 too; the checks
// on the engine object, the input count and the selection show that nothing was done.
TEST_F(Editing, WhileTheLinkActionRunsEveryCommandDoesNothing) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    // The id is kept because the loop asks the engine for the object by id. Had a command
    // destroyed the behavior, the lookup would give null, where reading it through the old node
    // could touch freed memory.
    const QZ_ID id = BehaviorOf(delayer)->GetID();
    view->GetSelection().AddToSelection(delayer, 1, 0);
    Window()->SetPickedNode(delayer);
    view->GetActionSlots().SetPrimaryAction(kScLink, kTbLink);
    ASSERT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScLink);
    for (int command : {int{kScCmdDeleteSelection}, int{kScCmdCopySelection}, int{kScCmdPaste}, int{kScCmdAddInput},
                        int{kScCmdUngroupBehavior}, int{kScCmdCreateThisParameter}, int{kScCmdRemoveScriptSnapshot}}) {
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(command)), 0) << command;
        EXPECT_NE(QzGetObject(id), nullptr) << command;
    }
    EXPECT_EQ(BehaviorOf(delayer)->GetInputCount(), 1);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 1);
    // Empties the primary slot again, so that the link action does not outlast the test body.
    view->GetActionSlots().SetPrimaryAction(0, 0);
}

// Two different answers are told apart here: -1 when there is no window to work in, 0 when the
// window is there but the id means nothing. The unknown id 4202 is in both lists and gives -1 in
// the first, so the missing window decides before the id does.
TEST_F(Editing, AViewWithoutWindowAnswersMinusOneAndUnknownIdsDoNothing) {
    auto* bare = new CUIKSchematicView(editor, nullptr);
    for (int command : {int{kScCmdDeleteSelection}, int{kScCmdPaste}, int{kScCmdEditParameter}, 4202})
        EXPECT_EQ(bare->OnCommand(static_cast<UINT>(command)), -1) << command;
    bare->Release();
    // Past the table too, even over a script shown without its graph.
    QzBehavior* other = CreateQzBehavior("Other");
    // The type is set before the behavior is handed to the owner and the column, both of which are
    // to take it as a script.
    other->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(other), 0);
    VNode* band = view->GetScriptColumn().AddScript(other, 1);
    ASSERT_TRUE(IsVNodeKindOf(band, VT_SCRIPT));
    for (int command : {4202, 4223, 4260, 4198, 4303}) {
        // The pick is set anew for each id, because a command can leave the window without a
        // picked node, as the control point test below checks.
        Window()->SetPickedNode(band);
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(command)), 0);
        EXPECT_EQ(GetNodeFromQzObject(other), band) << command;
        // The band starts with its graph hidden, so an id that wrongly reached some command
        // showing or changing the script would be seen here, as would a removed node in the line
        // before.
        EXPECT_EQ(static_cast<VScript*>(band->GetObject())->IsGraphHidden(), 1) << command;
    }
}

// Both commands start from a picked delayer, but end differently. The priority dialog finds the
// composition paused and leaves it playing; the help command, run while it plays, leaves it
// paused.
TEST_F(Editing, AModalCommandPausesAndResumesWhileHelpStaysPaused) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    Window()->SetPickedNode(delayer);
    ASSERT_EQ(QzPlay(), 0);
    ASSERT_TRUE(QzIsPlaying());
    // Starts at -1, which is neither playing nor paused, so the later comparison with 0 also fails
    // if the dialog never opened.
    int playingInside = -1;
    DialogScript([&](HWND dialog) {
        playingInside = QzIsPlaying();
        ::SetDlgItemText(dialog, IDC_SC_PRIORITY, "7");
        return IDOK;
    });
    EXPECT_EQ(view->OnCommand(kScCmdEditPriority), 0);
    EXPECT_EQ(playingInside, 0);
    EXPECT_TRUE(QzIsPlaying());
    EXPECT_EQ(BehaviorOf(delayer)->GetPriority(), 7);
    // The log is created only after the priority command, so its single text must come from the
    // help command.
    NotificationLog log(11);
    Window()->SetPickedNode(delayer);
    EXPECT_EQ(view->OnCommand(kScCmdHtmlHelp), 0);
    EXPECT_FALSE(QzIsPlaying());
    ASSERT_EQ(log.texts.size(), 1u);
    // This behavior has no page to show here, so the path announced ends in the stand-by page
    // nodoc.html instead of one named after it.
    EXPECT_NE(log.texts[0].find("\\Behaviors\\nodoc.html"), std::string::npos) << log.texts[0];
}

// The link delay command shows the initial delay and sets both delays on
// OK; an activation link without its engine link opens nothing and says so
// as an error.
TEST_F(Editing, TheLinkDelayCommandEditsTheEngineLinkOrReportsItsAbsence) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    VNode* counter = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 500, 100);
    auto* a = static_cast<VBehavior*>(delayer->GetObject());
    auto* b = static_cast<VBehavior*>(counter->GetObject());
    VNode* node = Link(a->GetOutputIOPin(0), delayer, b->GetInputIOPin(0), counter);
    auto* link = static_cast<VLink*>(node->GetObject());
    QzBehaviorLink* engineLink = link->GetQzLink();
    ASSERT_NE(engineLink, nullptr);
    // Only the initial delay is set to 4, so the text read in the dialog shows which of the two
    // delays it displays. The 6 entered there must then be read back from both.
    engineLink->SetInitialActivationDelay(4);
    // Counts the dialogs over both halves of the test: 1 after the accepted edit, and still 1
    // after the command on the link without its engine link.
    int opened = 0;
    std::string shown;
    DialogScript([&](HWND dialog) {
        ++opened;
        char text[32] = {};
        ::GetDlgItemText(dialog, IDC_SC_LINK_DELAY, text, sizeof text);
        shown = text;
        ::SetDlgItemText(dialog, IDC_SC_LINK_DELAY, "6");
        return IDOK;
    });
    Window()->SetPickedNode(node);
    EXPECT_EQ(view->OnCommand(kScCmdEditLinkDelay), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shown, "4");
    EXPECT_EQ(engineLink->GetInitialActivationDelay(), 6);
    EXPECT_EQ(engineLink->GetActivationDelay(), 6);

    // Takes the engine link off the drawn link while the engine object itself lives on; the local
    // pointer keeps it for the last line. The flag is cleared next, so that a 1 found afterwards
    // comes from this command.
    link->SetQzObject(nullptr);
    theStatusErrorFlag = 0;
    Window()->SetPickedNode(node);
    EXPECT_EQ(view->OnCommand(kScCmdEditLinkDelay), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_NE(Lines().find("Invalid IO link edited"), std::string::npos) << Lines();
    EXPECT_EQ(theStatusErrorFlag, 1);
    theStatusErrorFlag = 0;
    // Gives the drawn link its engine link back, so that what follows the test finds the pair as
    // it was made.
    link->SetQzObject(engineLink);
}

// Each round builds a behavior whose one input takes its value from another behavior's output,
// leaving the dialog nothing to edit. The command must then open no dialog and still mark the
// composition, just as after an OK.
TEST_F(Editing, ParametersAndSettingsWithNothingToShowCloseAtOnceAsAccepted) {
    struct Case {
        UINT command;
        std::uint32_t flags;
    } cases[] = {{kScCmdEditBehaviorParameters, 0}, {kScCmdEditSettings, 0x20}};
    for (const Case& c : cases) {
        VNode* node = AddGraphBehavior(scriptNode, "fed", 300, 100, 80, 40);
        QzBehavior* behavior = BehaviorOf(node);
        QzBehavior* feeder = CreateQzBehavior("feeder");
        QzParameterOut* fed = feeder->CreateOutputParameter("out", QZPARAM_INTEGER);
        // A direct source makes the input a fed one. Without it the input would hold a value of
        // its own, and the parameter dialog would have something to show.
        ASSERT_EQ(behavior->CreateInputParameter("in", QZPARAM_INTEGER)->SetDirectSource(fed), QZ_OK);
        behavior->SetFlags(behavior->GetFlags() | c.flags);
        // A local that is no setting: without any local the settings
        // dialog stops opening before it looks for panels.
        behavior->CreateLocalParameter("local", QZPARAM_INTEGER);
        Window()->SetPickedNode(node);
        SetLevelModified(0);
        bool shown = false;
        // The scripted answer is Cancel on purpose: a dialog that did open would set the flag, and
        // would not look like the acceptance the test expects.
        DialogScript([&](HWND) {
            shown = true;
            return IDCANCEL;
        });
        EXPECT_EQ(view->OnCommand(c.command), 0);
        EXPECT_FALSE(shown) << c.command;
        EXPECT_TRUE(IsLevelModified()) << c.command;
        // The box goes first and the feeder after it, since the box's input reads the feeder's
        // output. The next round then starts without either of them.
        view->GetRemoval().RemoveNode(view->GetVectorWindow(), node, nullptr, 0);
        QzDestroyObject(feeder);
    }
}

// A behavior with a page of its own gets that page, in the reference view.
TEST_F(Editing, HelpOpensTheBehaviorsOwnPageInTheReferenceView) {
    // Builds the folder layout the command is to search: the application folder, then the
    // documentation folder, then Behaviors, then the behavior's name with .html. For a folder T
    // this gives T\Doc\Behaviors\Delayer.html.
    zelktest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Doc" / "Behaviors");
    std::ofstream(dir.Path() / "Doc" / "Behaviors" / "Delayer.html") << "<p>Delayer</p>";
    host.applicationFolder = dir.Path().string();
    host.documentationFolder = "Doc";
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    // The page is looked up by the name of the box's object, so the name is set here to match the
    // file written above.
    delayer->GetObject()->SetName("Delayer");
    NotificationLog log(11);
    Window()->SetPickedNode(delayer);
    EXPECT_EQ(view->OnCommand(kScCmdHtmlHelp), 0);
    EXPECT_EQ(host.shownViews, std::vector<std::string>{"HTML Editor|Online Reference|1|-1"});
    ASSERT_EQ(log.texts.size(), 1u);
    // The expected text is put together by hand with backslashes, because the comparison is on the
    // exact string and not on an equivalent path.
    EXPECT_EQ(log.texts[0], dir.Path().string() + "\\Doc\\Behaviors\\Delayer.html");
}

// A name becomes part of a file path, so one with a separator, a drive colon or two dots is not
// used for it: all five names here lead to the stand-by page.
TEST_F(Editing, HelpRefusesNamesThatLeaveTheFolder) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    for (const char* name : {"..\\..\\secret", "a/b", "x\\y", "..", "c:evil"}) {
        delayer->GetObject()->SetName(name);
        // A new log for each name, so that the count of one text holds per command and the text
        // read below belongs to this name.
        NotificationLog log(11);
        Window()->SetPickedNode(delayer);
        view->OnCommand(kScCmdHtmlHelp);
        ASSERT_EQ(log.texts.size(), 1u) << name;
        // Two checks on the path: its end must be the stand-by page, and no ".." may stand
        // anywhere in it. The second also catches a path that ends correctly but wanders through
        // other folders first.
        const std::string& path = log.texts[0];
        const std::string tail = "\\Behaviors\\nodoc.html";
        EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << name;
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
    }
}

// Creates an operation and then edits it twice. The creation has to supply a local for each of the
// two inputs and link it; the edits show when those links survive.
TEST_F(Editing, AnOperationWithTwoRealInputsGetsTwoClosedLinkedLocals) {
    PointAt(VPointF(400, 200));
    Window()->SetPickedNode(scriptNode);
    QzParameterManager* pm = QzGetParameterManager();
    const int integer = pm->ParameterGuidToType(QZPARAM_INTEGER);
    // The first operation the dialog lists for two integers.
    DialogScript([&](HWND dialog) {
        SelectComboData(dialog, IDC_SC_OP_INPUT1, integer);
        SelectComboData(dialog, IDC_SC_OP_INPUT2, integer);
        SelectComboData(dialog, IDC_SC_OP_OUTPUT, integer);
        // The operation is chosen last, because the operations listed depend on the three types
        // selected before.
        SelectFirst(dialog, IDC_SC_OP_CODE);
        return IDOK;
    });
    // The count before the command is also the index of the first new local: with 3 locals before,
    // the new ones would be 3 and 4.
    const int before = script->GetLocalParameterCount();
    EXPECT_EQ(view->OnCommand(kScCmdCreateScriptParameterOperation), 0);
    ASSERT_EQ(script->GetParameterOperationCount(), 1);
    ASSERT_EQ(script->GetLocalParameterCount(), before + 2);
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* a = box->GetLocalParameterNodeOf(script->GetLocalParameter(before));
    VNode* b = box->GetLocalParameterNodeOf(script->GetLocalParameter(before + 1));
    ASSERT_TRUE(a && b);
    // 0x400 is the mode the "display closed" command gives, as the table in the display test below
    // shows. The two boxes stand 40 units apart, the second to the right.
    EXPECT_EQ(static_cast<VParamLocal*>(a->GetObject())->GetDisplayMode(), 0x400u);
    EXPECT_EQ(static_cast<VParamLocal*>(b->GetObject())->GetDisplayMode(), 0x400u);
    EXPECT_FLOAT_EQ(b->GetAbsolutePosition().x - a->GetAbsolutePosition().x, 40.0f);
    QzParameterOperation* op = script->GetParameterOperation(0);
    EXPECT_EQ(op->GetInParameter1()->GetDirectSource(), script->GetLocalParameter(before));
    EXPECT_EQ(op->GetInParameter2()->GetDirectSource(), script->GetLocalParameter(before + 1));
    EXPECT_EQ(view->GetEditState().lastOpInput1Type, integer);
    // Edited to floats: the inputs' old links no longer fit and go; OK
    // without a change marks nothing.
    VNode* opNode = GetNodeFromQzObject(op);
    ASSERT_NE(opNode, nullptr);
    const int real = pm->ParameterGuidToType(kFloatType);
    // The unchanged round must come first: it needs the links in place to show that OK keeps them,
    // and the changed round then breaks them.
    for (bool change : {false, true}) {
        SetLevelModified(0);
        DialogScript([&](HWND dialog) {
            if (change) {
                SelectComboData(dialog, IDC_SC_OP_INPUT1, real);
                SelectComboData(dialog, IDC_SC_OP_INPUT2, real);
                SelectComboData(dialog, IDC_SC_OP_OUTPUT, real);
                SelectFirst(dialog, IDC_SC_OP_CODE);
            }
            return IDOK;
        });
        Window()->SetPickedNode(opNode);
        EXPECT_EQ(view->OnCommand(kScCmdEditParameterOperation), 0);
        EXPECT_EQ(IsLevelModified(), change);
        // The operation is fetched again by its index instead of through the earlier pointer,
        // since an edit may have rebuilt it as another object.
        QzParameterOperation* now = script->GetParameterOperation(0);
        EXPECT_EQ(now->GetInParameter1()->GetDirectSource() != nullptr, !change);
        EXPECT_EQ(now->GetInParameter2()->GetDirectSource() != nullptr, !change);
    }
}

// An operation edited to inputs of two different types is rebuilt with each
// input of its own type: only the input whose type no longer fits loses its
// link.
TEST_F(Editing, AnEditedOperationTakesEachInputsOwnType) {
    QzParameterManager* pm = QzGetParameterManager();
    const int integer = pm->ParameterGuidToType(QZPARAM_INTEGER);
    const int real = pm->ParameterGuidToType(kFloatType);
    // The operation code chosen (the first listed, or the last) and the one
    // a dialog opened with.
    int chosenCode = -1, presetCode = -1;
    // Reads the data stored with the selected entry, which identifies the operation; the entry's
    // position would not do, as the list changes with the types. Without a selection CB_GETCURSEL
    // gives a negative number, answered as -1.
    auto codeShown = [](HWND dialog) {
        HWND combo = ::GetDlgItem(dialog, IDC_SC_OP_CODE);
        const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
        return at < 0 ? -1 : static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    };
    // Sets up the answer for the next dialog and returns at once; the inner function runs later,
    // when a command opens the dialog. So the arguments are captured by copy, being gone by then,
    // and the two results by reference to variables of the test, which are still there.
    auto choose = [&](int first, int second, int output, bool lastCode = false) {
        DialogScript([=, &chosenCode, &presetCode](HWND dialog) {
            // Must be read before the types are selected, because selecting them refills the list
            // and the code the dialog opened with would be lost.
            presetCode = codeShown(dialog);
            SelectComboData(dialog, IDC_SC_OP_INPUT1, first);
            SelectComboData(dialog, IDC_SC_OP_INPUT2, second);
            SelectComboData(dialog, IDC_SC_OP_OUTPUT, output);
            HWND combo = ::GetDlgItem(dialog, IDC_SC_OP_CODE);
            // The last entry is count minus one: of 5 entries, number 4. Setting a combo box's
            // selection by message sends no CBN_SELCHANGE to its parent, so the notification is
            // sent by hand after it, as a user's choice would.
            const LRESULT n = ::SendMessage(combo, CB_GETCOUNT, 0, 0);
            ::SendMessage(combo, CB_SETCURSEL, lastCode ? static_cast<WPARAM>(n - 1) : 0, 0);
            ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_SC_OP_CODE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo));
            chosenCode = codeShown(dialog);
            return IDOK;
        });
    };
    PointAt(VPointF(400, 200));
    Window()->SetPickedNode(scriptNode);
    choose(integer, integer, integer);
    ASSERT_EQ(view->OnCommand(kScCmdCreateScriptParameterOperation), 0);
    ASSERT_EQ(script->GetParameterOperationCount(), 1);
    VNode* opNode = GetNodeFromQzObject(script->GetParameterOperation(0));
    ASSERT_NE(opNode, nullptr);
    // Kept aside because the next dialog overwrites the chosen code.
    const int createdCode = chosenCode;
    choose(real, integer, real, true);
    Window()->SetPickedNode(opNode);
    EXPECT_EQ(view->OnCommand(kScCmdEditParameterOperation), 0);
    // The edit has to end on another operation than the creation did. Otherwise the preset code
    // checked further down could be left over from the creation and prove nothing about the edit.
    ASSERT_NE(chosenCode, createdCode) << "the edit chooses another operation";
    QzParameterOperation* op = script->GetParameterOperation(0);
    EXPECT_EQ(op->GetInParameter1()->GetType(), real);
    EXPECT_EQ(op->GetInParameter2()->GetType(), integer);
    EXPECT_EQ(op->GetOutParameter()->GetType(), real);
    EXPECT_EQ(view->GetEditState().lastOpInput1Type, real);
    EXPECT_EQ(view->GetEditState().lastOpInput2Type, integer);
    // Both linked locals are integers. The first input is now a float, so its link no longer fits
    // and is gone; the second is still an integer and keeps its own, even though the operation was
    // rebuilt.
    EXPECT_EQ(op->GetInParameter1()->GetDirectSource(), nullptr);
    EXPECT_NE(op->GetInParameter2()->GetDirectSource(), nullptr);
    // The next operation's dialog opens with the operation the edit chose.
    const int editedCode = chosenCode;
    PointAt(VPointF(400, 300));
    Window()->SetPickedNode(scriptNode);
    choose(real, integer, real);
    ASSERT_EQ(view->OnCommand(kScCmdCreateScriptParameterOperation), 0);
    // The preset was read on opening, before this dialog's own choices, so it shows what the view
    // remembered from the edit.
    EXPECT_EQ(presetCode, editedCode);
    // The new operation takes each input's type as chosen, and so does the
    // next dialog.
    ASSERT_EQ(script->GetParameterOperationCount(), 2);
    QzParameterOperation* made = script->GetParameterOperation(1);
    EXPECT_EQ(made->GetInParameter1()->GetType(), real);
    EXPECT_EQ(made->GetInParameter2()->GetType(), integer);
    EXPECT_EQ(made->GetOutParameter()->GetType(), real);
    EXPECT_EQ(view->GetEditState().lastOpInput1Type, real);
    EXPECT_EQ(view->GetEditState().lastOpInput2Type, integer);
    EXPECT_EQ(view->GetEditState().lastOpOutputType, real);
}

// OK in the parameter dialog of a behavior's input gives the input the
// dialog's name and type, and its pin the new name.
TEST_F(Editing, AnAcceptedInputTakesTheDialogsNameAndType) {
    VNode* node = AddGraphBehavior(scriptNode, "Graph", 300, 100, 200, 100);
    QzBehavior* behavior = BehaviorOf(node);
    QzParameterIn* in = behavior->CreateInputParameter("Count", QZPARAM_INTEGER);
    auto* vb = static_cast<VBehavior*>(node->GetObject());
    // The input was created on the engine behavior directly, so the box is updated before its pin
    // is asked for.
    vb->Update();
    VNode* pin = vb->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    const int real = QzGetParameterManager()->ParameterGuidToType(kFloatType);
    // The picked node is the whole box; its active child tells the command which parameter is
    // meant. Without it the edit would have no input to work on.
    vb->SetActiveChild(pin);
    Window()->SetPickedNode(node);
    SetLevelModified(0);
    DialogScript([&](HWND dialog) {
        ::SetDlgItemText(dialog, IDC_SC_PARAM_NAME_EDIT, "Total");
        SelectComboData(dialog, IDC_SC_PARAM_TYPE_COMBO, real);
        return IDOK;
    });
    EXPECT_EQ(view->OnCommand(kScCmdEditParameter), 0);
    EXPECT_STREQ(in->GetName(), "Total");
    EXPECT_EQ(in->GetType(), real);
    EXPECT_STREQ(pin->GetObject()->GetName(), "Total");
    EXPECT_TRUE(IsLevelModified());
}

// A block that shows no inside refuses the parameter and logs the reason; the script takes it. The
// message is compared as the program writes it, spelling included.
TEST_F(Editing, ThisParameterRefusalsAndCreation) {
    VNode* sealed = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    struct Case {
        VNode* picked;
        const char* message;
    };
    Window()->SetPickedNode(sealed);
    view->OnCommand(kScCmdCreateThisParameter);
    EXPECT_NE(Lines().find("Cannot crete parameter <This> on minimized behavior/script"), std::string::npos) << Lines();
    PointAt(VPointF(500, 300));
    Window()->SetPickedNode(scriptNode);
    const int before = script->GetLocalParameterCount();
    view->OnCommand(kScCmdCreateThisParameter);
    ASSERT_EQ(script->GetLocalParameterCount(), before + 1);
    // The new local is the last one, so its index is the count from before. Its name alone would
    // not make it stand for the owner, hence the separate check on its kind.
    QzParameterLocal* self = script->GetLocalParameter(before);
    EXPECT_STREQ(self->GetName(), "This");
    EXPECT_TRUE(self->IsMyselfParameter());
    EXPECT_TRUE(IsLevelModified());
}

// Cancel in the parameter dialog of a local reads its value back, answers 1
// and marks nothing; OK keeps the value and marks the composition.
TEST_F(Editing, CancelInTheParameterDialogRestoresTheValueAndAnswersOne) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = box->AddLocalParameter(400, 100, nullptr, 0x1000, 0);
    ASSERT_NE(local, nullptr);
    auto* p = static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject());
    std::int32_t value = 5;
    p->SetValue(&value);
    box->SetActiveChild(local);
    Window()->SetPickedNode(scriptNode);
    // Stands for a user changing the value while the dialog is open: the parameter itself already
    // holds 99 when Cancel is pressed. The 5 found afterwards must therefore have been put back
    // from a copy taken earlier.
    DialogScript([&](HWND) {
        std::int32_t live = 99;
        p->SetValue(&live);
        return IDCANCEL;
    });
    // Cleared after the set-up, which may itself have marked the composition.
    SetLevelModified(0);
    EXPECT_EQ(view->OnCommand(kScCmdEditParameter), 1);
    std::int32_t now = 0;
    p->GetValue(&now);
    EXPECT_EQ(now, 5);
    EXPECT_FALSE(IsLevelModified());
    // OK keeps the value set in the dialog and marks the composition.
    DialogScript([&](HWND) {
        std::int32_t live = 99;
        p->SetValue(&live);
        return IDOK;
    });
    Window()->SetPickedNode(scriptNode);
    EXPECT_EQ(view->OnCommand(kScCmdEditParameter), 0);
    p->GetValue(&now);
    EXPECT_EQ(now, 99);
    EXPECT_TRUE(IsLevelModified());
}

// The local exists before its dialog opens, so Cancel has to take it out again. The second half
// does the same with OK from the same starting count, showing that it is the button that decides.
TEST_F(Editing, ACancelledNewScriptLocalIsRemovedAgain) {
    PointAt(VPointF(500, 200));
    Window()->SetPickedNode(scriptNode);
    const int before = script->GetLocalParameterCount();
    DialogScript([](HWND) { return IDCANCEL; });
    view->OnCommand(kScCmdCreateScriptLocalParameter);
    EXPECT_EQ(script->GetLocalParameterCount(), before);
    DialogScript([](HWND) { return IDOK; });
    Window()->SetPickedNode(scriptNode);
    view->OnCommand(kScCmdCreateScriptLocalParameter);
    EXPECT_EQ(script->GetLocalParameterCount(), before + 1);
}

// A float local of the script feeding the "Gain" inputs of two blocks.
class TypeChange : public Editing {
protected:
    // The order matters: the base set-up comes first, as it provides the script the rest builds
    // on, then the library with the test blocks, which must be known before one can be placed.
    void SetUp() override {
        Editing::SetUp();
        ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
        auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
        local = box->AddLocalParameter(400, 40, nullptr, 0x1000, 0);
        ASSERT_NE(local, nullptr);
        parameter = static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject());
        // The local is made a float before any link is drawn, so that both links fit the "Gain"
        // inputs to begin with. The tests then break them by changing the type.
        parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kFloatType));
        for (float x : {300.0f, 500.0f}) {
            VNode* node = AddBehavior(scriptNode, Block(editblocks::kVersioned), x, 150);
            auto* vb = static_cast<VBehavior*>(node->GetObject());
            // Pin 1 is "Gain": the block's inputs are "Value", "Gain" and "Extra", counted from 0.
            // The link's id is stored beside its pointer for the later count.
            links.push_back(Link(local, scriptNode, vb->GetInputParameterPin(1), node));
            linkIds.push_back(links.back()->GetID());
        }
        // The type check is given only the script node, so the active child is what names the
        // parameter to be checked.
        box->SetActiveChild(local);
    }
    // The links still standing under the ids they had: a link gone is not
    // read.
    int LinksLeft() const {
        // Looks each id up and compares the pointer found with the stored one, without following
        // the stored one. A removed link counts 0, and so does an id that now belongs to another
        // node.
        int left = 0;
        for (size_t i = 0; i < links.size(); ++i) left += GetSchematicNode(linkIds[i]) == links[i] ? 1 : 0;
        return left;
    }
    // The local's box in the script; the engine parameter behind it is kept separately, because
    // the tests change the type there.
    VNode* local = nullptr;
    QzParameterLocal* parameter = nullptr;
    // The links and their ids run in parallel: entry i of one belongs to entry i of the other, so
    // both must be extended together.
    std::vector<VNode*> links;
    std::vector<int> linkIds;
};

// The question's two buttons are OK for undo and Cancel for delete. Undo answers 0, with both
// links left and the type back to float; delete answers 1, with no link left and the type still
// string.
TEST_F(TypeChange, UndoKeepsBothLinksAndDeleteRemovesBoth) {
    QzParameterManager* pm = QzGetParameterManager();
    const int floatType = parameter->GetType();
    const int stringType = pm->ParameterGuidToType(kStringType);
    struct Case {
        int button;
        int result;
        int linksLeft;
        int typeAfter;
    };
    // Undo has to be tried first, as it leaves everything as it was for the second round. The
    // other way round there would be no links left to ask about.
    for (const Case& c : {Case{IDOK, 0, 2, floatType}, Case{IDCANCEL, 1, 0, stringType}}) {
        // The state must be saved before the type changes, since undo restores the old type from
        // it. It stays the caller's and is deleted after the check.
        QzStateChunk* saved = parameter->SaveState(0xFFFFFFFF);
        parameter->SetType(stringType);
        bool asked = false;
        DialogScript([&](HWND) {
            asked = true;
            return c.button;
        });
        EXPECT_EQ(view->GetReplacer().CheckParameterTypeChange(view->GetVectorWindow(), scriptNode, saved), c.result);
        DeleteQzStateChunk(saved);
        EXPECT_TRUE(asked);
        EXPECT_EQ(LinksLeft(), c.linksLeft);
        EXPECT_EQ(parameter->GetType(), c.typeAfter);
    }
}

// A local with a shortcut: besides the shortcut's links, its own links are
// checked too.
TEST_F(TypeChange, ALocalWithAShortcutHasItsOwnLinksCheckedToo) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* shortcut = box->AddShortcut(600, 40, parameter, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(shortcut, nullptr);
    // The relation is entered on both sides: the shortcut learns its source, and the source lists
    // the shortcut. The check below relies on the source's list.
    static_cast<VParam*>(shortcut->GetObject())->SetSource(local);
    auto* source = static_cast<VParam*>(local->GetObject());
    source->AddShortcut(shortcut);
    ASSERT_TRUE(source->HasShortcuts());
    box->SetActiveChild(local);
    parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kStringType));
    // No link hangs on the shortcut here; the two that break belong to the local itself. A check
    // that stopped after the shortcuts would leave both standing.
    EXPECT_EQ(view->GetReplacer().CheckParameterTypeChange(view->GetVectorWindow(), scriptNode, nullptr), 1);
    EXPECT_EQ(LinksLeft(), 0);
}

// The links at the registered shortcuts of a parameter whose type no longer
// fits are listed, and the check answers 0.
TEST_F(TypeChange, TheShortcutsLinksThatNoLongerFitAreListed) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* shortcut = box->AddShortcut(600, 40, parameter, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(shortcut, nullptr);
    static_cast<VParam*>(shortcut->GetObject())->SetSource(local);
    static_cast<VParam*>(local->GetObject())->AddShortcut(shortcut);
    // The check goes through the shortcuts registered with the view, so this one has to be
    // registered or its link would not be looked at.
    view->GetShortcuts().AddShortcutId(shortcut);
    VNode* block = AddBehavior(scriptNode, Block(editblocks::kVersioned), 700, 150);
    VNode* fed =
        Link(shortcut, scriptNode, static_cast<VBehavior*>(block->GetObject())->GetInputParameterPin(1), block);
    CUIKList bad;
    // While the type is still float the link fits: the answer is 1 and the list stays empty. This
    // shows that the entry found later is due to the changed type.
    EXPECT_EQ(view->GetShortcuts().CheckShortcutLinkTypes(parameter, &bad), 1);
    EXPECT_EQ(bad.GetCount(), 0);
    parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kStringType));
    EXPECT_EQ(view->GetShortcuts().CheckShortcutLinkTypes(parameter, &bad), 0);
    // Exactly one entry, although the local's own two links no longer fit either: this check lists
    // links at shortcuts, and leaves the others to the replacer's check.
    ASSERT_EQ(bad.GetCount(), 1);
    EXPECT_EQ(bad.GetAt(0), fed);
}

// Without a saved state there is nothing an undo could restore, so the question is left out and
// the links are removed at once. The script would answer OK, which means undo, so a question asked
// by mistake would also change the result.
TEST_F(TypeChange, WithNoSavedStateTheBreakingLinksGoWithoutAQuestion) {
    parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kStringType));
    bool asked = false;
    DialogScript([&](HWND) {
        asked = true;
        return IDOK;
    });
    EXPECT_EQ(view->GetReplacer().CheckParameterTypeChange(view->GetVectorWindow(), scriptNode, nullptr), 1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(LinksLeft(), 0);
}

// Each display command gives the picked local box its mode and keeps it as
// the mode of the next new box.
TEST_F(Editing, TheDisplayCommandsSetTheLocalBoxModeAndKeepIt) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = box->AddLocalParameter(400, 40, nullptr, 0x1000, 0);
    ASSERT_NE(local, nullptr);
    auto* shown = static_cast<VParamLocal*>(local->GetObject());
    // The mode expected after each command. The third column of checks below, the remembered mode,
    // uses the same value, because new boxes take over the mode chosen last.
    const struct {
        int command;
        std::uint32_t mode;
    } cases[] = {{kScCmdDisplayClosed, 0x400},
                 {kScCmdDisplayValue, 0x2000},
                 {kScCmdDisplayName, 0x200},
                 {kScCmdDisplayNameAndValue, 0x1000}};
    for (const auto& c : cases) {
        SetLevelModified(0);
        // Active child and picked node are set for each command anew, so that no round depends on
        // what the previous command left behind.
        box->SetActiveChild(local);
        Window()->SetPickedNode(scriptNode);
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(c.command)), 0) << c.command;
        EXPECT_EQ(shown->GetDisplayMode(), c.mode) << c.command;
        EXPECT_EQ(view->GetEditState().localDisplayMode, c.mode) << c.command;
        EXPECT_TRUE(IsLevelModified()) << c.command;
    }
}

// The view with the program's own debugging tools, where breakpoints are
// set.
class EditingWithTools : public Editing {
protected:
    void SetUp() override {
        // The maker of the tools window is shared by the whole program, so the old one is noted
        // before the parts are installed. Installing has to precede the base set-up, which creates
        // the view: a view made earlier would not get these tools.
        previous_ = GetDebuggingToolsWindowMaker();
        InstallSchematicViewParts();
        Editing::SetUp();
    }
    void TearDown() override {
        // Reverse order of the set-up: the view goes while its own maker is still in place, and
        // only then does the former maker return for other tests.
        Editing::TearDown();
        SetDebuggingToolsWindowMaker(previous_);
    }
    DebuggingToolsWindowMaker previous_ = nullptr;
};

// The breakpoint command toggles: the first gives the box a breakpoint, the second takes it away; each marks the
// composition.
TEST_F(EditingWithTools, TheBreakpointCommandToggles) {
    // Without the tools window there is nobody to keep breakpoints, and the failures below would
    // point to the wrong place.
    ASSERT_NE(view->GetPanels().debuggingTools, nullptr);
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    auto* container = static_cast<VBehaviorContainer*>(delayer->GetObject());
    // Despite its name the command both sets and removes. The first round must therefore leave a
    // breakpoint and the second, run on the same box, none.
    for (bool expected : {true, false}) {
        SetLevelModified(0);
        Window()->SetPickedNode(delayer);
        EXPECT_EQ(view->OnCommand(kScCmdRemoveBehaviorBreakpoint), 0);
        EXPECT_EQ(container->HasBreakpoint(), expected);
        EXPECT_TRUE(IsLevelModified());
    }
    // On a script the command runs too, though the tools take no breakpoint
    // on a script.
    SetLevelModified(0);
    Window()->SetPickedNode(scriptNode);
    EXPECT_EQ(view->OnCommand(kScCmdRemoveBehaviorBreakpoint), 0);
    EXPECT_FALSE(static_cast<VBehaviorContainer*>(scriptNode->GetObject())->HasBreakpoint());
    EXPECT_TRUE(IsLevelModified());
    // A link's command does nothing on a box.
    Window()->SetPickedNode(delayer);
    view->OnCommand(kScCmdRemoveLinkBreakpoint);
    EXPECT_FALSE(container->HasBreakpoint());
}

// Saving the selection: the chosen folder becomes the behavior folder, the
// composition stays paused until the file is written, and nothing is marked
// modified.
TEST_F(Editing, SaveSelectionWritesWhilePausedAndMovesTheBehaviorFolder) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    view->GetSelection().AddToSelection(delayer, 1, 0);
    // Static, because the hook and the file chooser below are passed as plain functions, which a
    // lambda can only become when it captures nothing. They are assigned again in the body, since
    // statics keep their values when the test is repeated in one run.
    static int playingWhileSaving;
    static int saves;
    playingWhileSaving = -1;
    saves = 0;
    // The hooks are shared by the program. They are put back right after the command, before the
    // checks.
    const VScriptFileHooks previous = GetVScriptFileHooks();
    VScriptFileHooks hooks = previous;
    hooks.save = [](const char*, QzObjectArray*) -> QZERROR {
        ++saves;
        playingWhileSaving = QzIsPlaying();
        return QZ_OK;
    };
    hooks.describe = nullptr;
    SetVScriptFileHooks(hooks);
    SetSchematicFileChooser(
        [](bool save, const char*) { return save ? std::string("C:\\Kept\\Pieces\\a.qsc") : std::string(); });
    // A copy of the text is needed, as the command changes the folder; the last line of the test
    // sets it back.
    const std::string folder = GetBehaviorDirectory();
    ASSERT_EQ(QzPlay(), 0);
    SetLevelModified(0);
    EXPECT_EQ(view->OnCommand(kScCmdSaveSelection), 0);
    SetVScriptFileHooks(previous);
    EXPECT_EQ(saves, 1);
    // 0 inside the hook and playing again afterwards: the pause covers the writing of the file,
    // not just the time the file is being chosen.
    EXPECT_EQ(playingWhileSaving, 0);
    EXPECT_TRUE(QzIsPlaying());
    // The file name is cut off and the closing backslash kept: C:\Kept\Pieces\a.qsc leaves
    // C:\Kept\Pieces\.
    EXPECT_STREQ(GetBehaviorDirectory(), "C:\\Kept\\Pieces\\");
    EXPECT_FALSE(IsLevelModified());
    SetBehaviorDirectory(folder.c_str());
}

// "Load Behavior" over empty space of the script window asks for no file;
// over a script it asks, and marks the composition also when cancelled.
TEST_F(Editing, LoadBehaviorAsksOnlyOverAContainerAndMarksEvenWhenCancelled) {
    static int asked;
    asked = 0;
    // An empty name is how the chooser reports a cancelled choice, so no file is loaded in either
    // half of the test.
    SetSchematicFileChooser([](bool, const char*) {
        ++asked;
        return std::string();
    });
    // Far below the script, hence over empty space. Only the pointer is moved between the two
    // runs, so its place decides whether a file is asked for.
    PointAt(VPointF(500, 5000));
    SetLevelModified(0);
    EXPECT_EQ(view->OnCommand(kScCmdLoadBehavior), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(IsLevelModified());
    PointAt(VPointF(500, 60));
    EXPECT_EQ(view->OnCommand(kScCmdLoadBehavior), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsLevelModified());
}

// On a behavior of its own graph: a new local parameter whose dialog is
// cancelled goes again but the composition is marked; a new comment reads
// "Comment" and marks it too.
TEST_F(Editing, BehaviorLocalCancelledStillMarksAndANewCommentReadsComment) {
    VNode* graph = AddGraphBehavior(scriptNode, "Graph", 300, 100, 200, 100);
    ASSERT_NE(graph, nullptr);
    QzBehavior* behavior = BehaviorOf(graph);
    ASSERT_NE(behavior, nullptr);
    const int before = behavior->GetLocalParameterCount();
    PointAt(VPointF(360, 140));
    Window()->SetPickedNode(graph);
    DialogScript([](HWND) { return IDCANCEL; });
    EXPECT_EQ(view->OnCommand(kScCmdCreateBehaviorLocalParameter), 0);
    // The engine's count is back to the old one, yet the composition is marked. Unlike the
    // cancelled edit of an existing parameter, adding and removing again counts as a change here.
    EXPECT_EQ(behavior->GetLocalParameterCount(), before);
    EXPECT_TRUE(IsLevelModified());
    // Cleared because the cancelled local has already marked it; otherwise the last check would
    // hold without the comment's doing.
    SetLevelModified(0);
    Window()->SetPickedNode(graph);
    EXPECT_EQ(view->OnCommand(kScCmdAddComment), 0);
    CUIKList comments;
    graph->GetChildrenOfType(&comments, VT_COMMENT);
    ASSERT_EQ(comments.GetCount(), 1);
    comments.Rewind();
    EXPECT_STREQ(static_cast<VNode*>(comments.GetCurrent())->GetObject()->GetName(), "Comment");
    EXPECT_TRUE(IsLevelModified());
}

}  // namespace

namespace {

using etest::Editing;

// The cast is not checked, so the node must be one that holds a behavior's box.
VBehavior* Box(VNode* node) { return static_cast<VBehavior*>(node->GetObject()); }

// Runs the commands one after another on the same box, so each round also shows that the pins
// added before are still there and that the other kind was left alone.
TEST_F(Editing, TheConstructCommandsAddTheirOwnPinAndMarkTheComposition) {
    VNode* graph = AddGraphBehavior(scriptNode, "Graph", 300, 100, 200, 100);
    QzBehavior* b = BehaviorOf(graph);
    const int inputs = b->GetInputCount(), outputs = b->GetOutputCount();
    // Counts added so far.
    struct Case {
        int command;
        int inputs, outputs;
    };
    // The numbers are totals on top of the starting counts: after input, output, input the box has
    // two inputs and one output more than at first.
    const Case cases[] = {{kScCmdAddInput, 1, 0}, {kScCmdAddOutput, 1, 1}, {kScCmdAddInput, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SetLevelModified(0);
        Window()->SetPickedNode(graph);
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(c.command)), 0);
        EXPECT_EQ(b->GetInputCount(), inputs + c.inputs);
        EXPECT_EQ(b->GetOutputCount(), outputs + c.outputs);
        EXPECT_TRUE(IsLevelModified());
    }
}

// A new parameter pin opens its dialog on itself: OK keeps it, Cancel
// takes it away again.
TEST_F(Editing, ANewParameterPinIsEditedAndKeptOnlyWhenConfirmed) {
    VNode* graph = AddGraphBehavior(scriptNode, "Graph", 300, 100, 200, 100);
    QzBehavior* b = BehaviorOf(graph);
    struct Case {
        int command;
        int button;
        int inputs, outputs;
    };
    // Also running totals, where Cancel leaves them as they were: 1 and 0 after the first two
    // rounds, 1 and 1 after the last two. Each kind of pin is both kept and dropped once.
    const Case cases[] = {{kScCmdAddInputParameter, IDOK, 1, 0},
                          {kScCmdAddOutputParameter, IDCANCEL, 1, 0},
                          {kScCmdAddOutputParameter, IDOK, 1, 1},
                          {kScCmdAddInputParameter, IDCANCEL, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.button);
        int dialogs = 0;
        DialogScript([&](HWND) {
            ++dialogs;
            return c.button;
        });
        SetLevelModified(0);
        Window()->SetPickedNode(graph);
        view->OnCommand(static_cast<UINT>(c.command));
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(b->GetInputParameterCount(), c.inputs);
        EXPECT_EQ(b->GetOutputParameterCount(), c.outputs);
        // With a count of n the pins are 0 to n-1, so asking for pin n must give null. This shows
        // that a cancelled parameter left the drawn box too, not just the engine behavior.
        EXPECT_EQ(Box(graph)->GetInputParameterPin(c.inputs), nullptr);
        EXPECT_EQ(Box(graph)->GetOutputParameterPin(c.outputs), nullptr);
        if (c.button == IDOK) {
            EXPECT_TRUE(IsLevelModified());
        }
    }
}

// "Activate" and "Deactivate" act on the input picked on a block, and mark
// nothing.
TEST_F(Editing, TheActivationCommandsSwitchThePickedInput) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    QzBehavior* b = BehaviorOf(delayer);
    // Activation comes first, so that the second command finds an active input to switch off.
    for (int command : {kScCmdActivateIO, kScCmdDeactivateIO}) {
        SetLevelModified(0);
        // The commands work on the box's active child, so the input pin is made active before the
        // box is picked.
        Box(delayer)->SetActiveChild(Box(delayer)->GetInputIOPin(0));
        Window()->SetPickedNode(delayer);
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(command)), 0);
        EXPECT_EQ(b->IsInputActive(0) != 0, command == kScCmdActivateIO);
        EXPECT_FALSE(IsLevelModified());
    }
}

// The target command gives a targetable block its target pin, and takes it
// away again with the link that fed it.
TEST_F(Editing, TheTargetCommandAddsTheTargetPinAndTakesItAwayWithItsLinks) {
    VNode* node = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    QzBehavior* b = BehaviorOf(node);
    // The flag is what allows a target; the block is given it here so that the command does not
    // refuse.
    b->SetFlags(b->GetFlags() | QZBEHAVIOR_TARGETABLE);
    SetLevelModified(0);
    Window()->SetPickedNode(node);
    EXPECT_EQ(view->OnCommand(kScCmdToggleTargetParameter), 0);
    ASSERT_NE(b->GetTargetParameter(), nullptr);
    VNode* pin = Box(node)->GetTargetPin();
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(IsLevelModified());

    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = column->AddLocalParameter(200, 40, nullptr, 0x1000, 0);
    // The local takes the target's type before the link is drawn, so that the two ends fit.
    static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject())->SetType(b->GetTargetParameter()->GetType());
    // The link's id is taken while it still exists; after the second command its pointer may no
    // longer be used, but the id can still be looked up, and must give nothing.
    const int link = Link(local, scriptNode, pin, node)->GetID();
    SetLevelModified(0);
    Window()->SetPickedNode(node);
    EXPECT_EQ(view->OnCommand(kScCmdToggleTargetParameter), 0);
    EXPECT_EQ(b->GetTargetParameter(), nullptr);
    EXPECT_EQ(Box(node)->GetTargetPin(), nullptr);
    EXPECT_EQ(GetSchematicNode(link), nullptr);
    EXPECT_TRUE(IsLevelModified());
}

// A control point goes on the segment of the link under the pointer.
TEST_F(Editing, AControlPointGoesOnTheSegmentUnderThePointer) {
    VNode* a = AddBehavior(scriptNode, Block(zblocks::kDelayer), 220, 80);
    VNode* b = AddBehavior(scriptNode, Block(zblocks::kDelayer), 560, 200);
    VNode* link = Link(Box(a)->GetOutputIOPin(0), a, Box(b)->GetInputIOPin(0), b);
    auto* l = static_cast<VLink*>(link->GetObject());
    Window()->Draw(nullptr, true, nullptr, false);
    // Picks the link on its `segment`-th straight piece and inserts there.
    auto insertOn = [&](int segment) {
        // A link with n control points has n + 1 straight pieces. Piece 0 starts at the source
        // anchor and piece n ends at the destination anchor. On the first call n is 0, so the one
        // piece runs from anchor to anchor; on the second, piece 1 runs from the new point to the
        // destination.
        const int count = l->GetControlPointCount();
        VPointF from = segment == 0 ? l->GetSourceAnchor() : l->GetControlPointAt(segment - 1)->GetAbsolutePosition();
        VPointF to =
            segment == count ? l->GetDestinationAnchor() : l->GetControlPointAt(segment)->GetAbsolutePosition();
        const VPointF at((from.x + to.x) / 2, (from.y + to.y) / 2);
        const POINT p = At(at);
        // The pick does more than find the link: it leaves in the link the number of the piece
        // that was hit, which is checked next and tells the command where to insert.
        ASSERT_EQ(Manager()->PickObject(&view->GetScriptColumn().Scripts(), p.x, p.y, nullptr, Window(), 1, 1, -1),
                  link);
        ASSERT_EQ(l->GetHitSegment(), segment);
        std::vector<VNode*> before;
        // Remembers the points there were, so that the one now at this index can be told from an
        // old point that merely moved up.
        for (int i = 0; i < count; ++i) before.push_back(l->GetControlPointAt(i));
        PointAt(at);
        Window()->SetPickedNode(link);
        SetLevelModified(0);
        EXPECT_EQ(view->OnCommand(kScCmdInsertControlPoint), 0);
        ASSERT_EQ(l->GetControlPointCount(), count + 1);
        // The new point (put on the grid) sits between the segment's ends.
        VNode* made = l->GetControlPointAt(segment);
        EXPECT_EQ(std::count(before.begin(), before.end(), made), 0);
        // The grid may shift the point from the middle of the piece, so it is compared with one
        // grid unit of tolerance.
        EXPECT_NEAR(made->GetAbsolutePosition().x, at.x, VManager::GetUnitX());
        EXPECT_NEAR(made->GetAbsolutePosition().y, at.y, VManager::GetUnitX());
        EXPECT_EQ(Window()->GetPickedNode(), nullptr);
        EXPECT_TRUE(IsLevelModified());
    };
    // The order is fixed: piece 1 exists only once the first call has split the link in two.
    insertOn(0);
    insertOn(1);
}

// A bitmap file chosen for a script becomes its snapshot; a file that is no
// bitmap changes nothing but the bitmap folder, and loading marks nothing.
// Removing the snapshot marks the composition.
TEST_F(Editing, ASnapshotLoadedForAScriptMovesTheBitmapFolderAndOnlyTheRemovalMarks) {
    zelktest::PrivateRegistry registry;
    const std::filesystem::path dir = registry.Folder();
    const std::string picture = (dir / "shot.bmp").string();
    const std::string text = (dir / "text.bmp").string();
    {
        // A 2 x 2 picture, 24 bits a pixel, its rows padded to 8 bytes.
        const unsigned char bmp[] = {'B', 'M', 70, 0,   0, 0, 0, 0, 0, 0, 54,  0, 0, 0,   40, 0, 0,  0,
                                     2,   0,   0,  0,   2, 0, 0, 0, 1, 0, 24,  0, 0, 0,   0,  0, 16, 0,
                                     0,   0,   0,  0,   0, 0, 0, 0, 0, 0, 0,   0, 0, 0,   0,  0, 0,  0,
                                     255, 0,   0,  255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0,  0, 0,  0};
        // Binary mode keeps the bytes as listed; in text mode Windows would write an extra byte
        // before any that equals a line feed.
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
        std::ofstream(text) << "no picture";
    }
    auto* band = static_cast<VScript*>(scriptNode->GetObject());
    struct Case {
        const std::string* path;
        bool loaded;
    };
    // The file that is no picture comes first, while the script has no snapshot yet. After the
    // picture it could not show that nothing was loaded, since the earlier snapshot would still be
    // there.
    for (const Case& c : {Case{&text, false}, Case{&picture, true}}) {
        SCOPED_TRACE(*c.path);
        // Points the folder elsewhere in each round, so that finding it moved is due to this
        // round's file, even when that file could not be loaded.
        SetBitmapDirectory("C:\\Elsewhere\\");
        std::string title;
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            // The script may be called for more than one window and more than once. It waits for
            // the common dialog, and a title already stored means the file has been entered, so
            // later calls are left alone.
            if (s.kind != WinModalKind::CommonDialog || !title.empty()) return FALSE;
            // The window reported may be a child inside the dialog; its root is the frame that
            // carries the caption, the file name field and the OK button.
            HWND dlg = ::GetAncestor(s.window, GA_ROOT);
            char caption[128] = {};
            ::GetWindowText(dlg, caption, sizeof caption);
            title = caption;
            ::SetDlgItemTextA(dlg, edt1, c.path->c_str());
            ::SendMessage(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
            return TRUE;
        });
        SetLevelModified(0);
        Window()->SetPickedNode(scriptNode);
        EXPECT_EQ(view->OnCommand(kScCmdLoadScriptSnapshot), 0);
        // Takes the script away before the round ends, as it refers to variables that live only
        // within the round.
        WinSetModalScript({});
        EXPECT_EQ(title, "Select file to save");
        EXPECT_EQ(band->HasSnapshot() != nullptr, c.loaded);
        // Joining an empty name adds a closing separator, which the stored folder has as well;
        // without it the two paths would compare unequal.
        EXPECT_EQ(std::filesystem::path(GetBitmapDirectory()), dir / "");
        EXPECT_FALSE(IsLevelModified());
    }
    SetLevelModified(0);
    Window()->SetPickedNode(scriptNode);
    EXPECT_EQ(view->OnCommand(kScCmdRemoveScriptSnapshot), 0);
    EXPECT_EQ(band->HasSnapshot(), nullptr);
    EXPECT_TRUE(IsLevelModified());
}

}  // namespace

namespace {

using etest::Editing;

// Called by the engine with the pointer given at registration, which must be that of an int. Other
// messages are passed over uncounted, and 0 is answered in every case.
long CountEditions(int message, QzBehavior*, void* count) {
    if (message == QZCB_EDITED) ++*static_cast<int*>(count);
    return 0;
}

// A building block that lets its pins be added hears of each addition (and
// of the edit of a new parameter in its dialog too).
TEST_F(Editing, ABlockHearsOfEachPinTheConstructCommandsAddToIt) {
    ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
    VNode* node = AddBehavior(scriptNode, Block(editblocks::kFlexible), 300, 100);
    QzBehavior* b = BehaviorOf(node);
    int editions = 0;
    // Registered after the block has been placed, so messages from its creation are not counted.
    b->SetCallbackFunction(&CountEditions, QZCBMASK_EDITED, &editions);
    DialogScript([](HWND) { return IDOK; });
    struct Case {
        int command;
        int heard;
    };
    // A plain input or output is one edit. A parameter is two: one for the pin added and one for
    // its dialog, which the script accepts. The four rounds make 1 + 1 + 2 + 2 = 6 in all.
    const Case cases[] = {
        {kScCmdAddInput, 1}, {kScCmdAddOutput, 1}, {kScCmdAddInputParameter, 2}, {kScCmdAddOutputParameter, 2}};
    for (const Case& c : cases) {
        const int before = editions;
        Window()->SetPickedNode(node);
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(c.command)), 0);
        EXPECT_EQ(editions - before, c.heard) << c.command;
    }
    // The block starts with one pin of each of the four kinds, and each command adds one, so all
    // four counts end at 2.
    EXPECT_EQ(b->GetInputCount(), 2);
    EXPECT_EQ(b->GetOutputCount(), 2);
    EXPECT_EQ(b->GetInputParameterCount(), 2);
    EXPECT_EQ(b->GetOutputParameterCount(), 2);
}

}  // namespace

namespace {

using etest::Editing;

// Every creation refuses a script whose graph is hidden and a closed
// behavior or script, says so, and makes nothing.
TEST_F(Editing, TheCreationCommandsRefuseHiddenAndClosedContainers) {
    VNode* closed = AddGraphBehavior(scriptNode, "Closed", 300, 100, 120, 80);
    auto* closedBox = static_cast<VBehavior*>(closed->GetObject());
    closedBox->Minimize(1);
    ASSERT_TRUE(closedBox->IsMinimized());
    VNode* block = AddBehavior(scriptNode, Block(zblocks::kDelayer), 500, 100);
    auto* band = static_cast<VScript*>(scriptNode->GetObject());
    // Where the command is tried. "Block" stands for the delayer, which has no open inside and
    // gets the same refusal as a closed behavior.
    enum class Place { HiddenScript, ClosedScript, ClosedBehavior, Block };
    struct Case {
        int command;
        Place place;
        const char* refusal;
    };
    const Case cases[] = {
        {kScCmdCreateBehaviorLocalParameter, Place::ClosedBehavior,
         "Cannot create local parameter on minimized behavior"},
        {kScCmdCreateBehaviorLocalParameter, Place::Block, "Cannot create local parameter on minimized behavior"},
        {kScCmdCreateScriptLocalParameter, Place::HiddenScript,
         "Cannot create local parameter on script with hidden graph"},
        {kScCmdCreateScriptLocalParameter, Place::ClosedScript, "Cannot create local parameter on minimized script"},
        {kScCmdCreateParameterOperation, Place::ClosedBehavior,
         "Cannot create parameter operation on minmized behavior/script"},
        {kScCmdCreateScriptParameterOperation, Place::HiddenScript,
         "Cannot create parameter operation on script with hidden graph"},
        {kScCmdAddComment, Place::ClosedBehavior, "Cannot create comment on minimized behavior/script"},
        {kScCmdAddScriptComment, Place::HiddenScript, "Cannot create comment on script with hidden graph"},
    };
    // What any of them would make, wherever.
    auto made = [&] {
        // One total over the script and the closed behavior, for locals, operations and comments
        // alike. Something made in the wrong container is thus noticed as well as something made
        // in the picked one.
        int n = script->GetLocalParameterCount() + script->GetParameterOperationCount() +
                BehaviorOf(closed)->GetLocalParameterCount() + BehaviorOf(closed)->GetParameterOperationCount();
        for (VNode* container : {scriptNode, closed}) {
            CUIKList comments;
            container->GetChildrenOfType(&comments, VT_COMMENT);
            n += comments.GetCount();
        }
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The log is emptied for each case because some refusals read the same: the line left by
        // the first case would otherwise satisfy the second.
        if (app.log) app.log->lines.clear();
        int dialogs = 0;
        DialogScript([&](HWND) {
            ++dialogs;
            return IDOK;
        });
        band->SetGraphHidden(c.place == Place::HiddenScript);
        if (c.place == Place::ClosedScript) band->Minimize(1);
        // Counted after the container has been hidden or closed, so the comparison covers the
        // command alone.
        const int before = made();
        SetLevelModified(0);
        PointAt(VPointF(340, 120));
        Window()->SetPickedNode(c.place == Place::ClosedBehavior ? closed
                                : c.place == Place::Block        ? block
                                                                 : scriptNode);
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(c.command)), 0);
        if (c.place == Place::ClosedScript) band->Minimize(1);
        band->SetGraphHidden(0);
        EXPECT_NE(Lines().find(c.refusal), std::string::npos) << Lines();
        EXPECT_EQ(made(), before);
        // The refusal has to come before a dialog opens. The script would answer OK, so a dialog
        // opened by mistake would also go on to make something.
        EXPECT_EQ(dialogs, 0);
        EXPECT_FALSE(IsLevelModified());
    }
}

// "This" and a new comment are made where the pointer is; "This" shows
// with the display mode chosen last.
TEST_F(Editing, ThisAndACommentGoUnderThePointerThisInTheChosenDisplay) {
    // 0x200 is the mode of the "display name" command. It is written straight into the view's
    // state, where the display commands keep the last choice, so the new box must take it from
    // there.
    view->GetEditState().localDisplayMode = 0x200;
    PointAt(VPointF(500, 300));
    Window()->SetPickedNode(scriptNode);
    const int before = script->GetLocalParameterCount();
    view->OnCommand(kScCmdCreateThisParameter);
    ASSERT_EQ(script->GetLocalParameterCount(), before + 1);
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* self = column->GetLocalParameterNodeOf(script->GetLocalParameter(before));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(static_cast<VParamLocal*>(self->GetObject())->GetDisplayMode(), 0x200u);
    // New boxes are put on the grid, so the place may differ from the pointer's by up to one grid
    // unit.
    EXPECT_NEAR(self->GetAbsolutePosition().x, 500.0f, VManager::GetUnitX());
    EXPECT_NEAR(self->GetAbsolutePosition().y, 300.0f, VManager::GetUnitX());

    // A second place well away from the first, so that a comment put at the earlier pointer
    // position would fail the checks.
    PointAt(VPointF(620, 260));
    Window()->SetPickedNode(scriptNode);
    view->OnCommand(kScCmdAddScriptComment);
    CUIKList comments;
    scriptNode->GetChildrenOfType(&comments, VT_COMMENT);
    ASSERT_EQ(comments.GetCount(), 1);
    comments.Rewind();
    auto* comment = static_cast<VNode*>(comments.GetCurrent());
    EXPECT_NEAR(comment->GetAbsolutePosition().x, 620.0f, VManager::GetUnitX());
    EXPECT_NEAR(comment->GetAbsolutePosition().y, 260.0f, VManager::GetUnitX());
    // Compares the drawn frame with a kept picture, which covers what the positions and the mode
    // do not: how the two boxes look. A wanted change in their drawing needs a new kept picture.
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("view-this-parameter-and-comment")));
}

}  // namespace
