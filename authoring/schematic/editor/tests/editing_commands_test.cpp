// The view's command dispatcher: its common frame (link action, missing
// window, unknown ids, pausing around modal dialogs), the help page, the
// creation commands and the parameter edit with its Cancel, and the link
// check after a parameter's type changed.
#include <functional>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "schematic/editor/SchematicViewDebugParts.h"
#include "schematic/editor/SchematicViewParts.h"
#include "schematic/model/VScriptFiles.h"

namespace {

using etest::Editing;
using etest::kFloatType;
using etest::kStringType;
using etest::NotificationLog;

TEST_F(Editing, WhileTheLinkActionRunsEveryCommandDoesNothing) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    const QZ_ID id = BehaviorOf(delayer)->GetID();
    view->AddToSelection(delayer, 1, 0);
    Window()->SetPickedNode(delayer);
    view->StartAction(kScLink, kTbLink);
    ASSERT_EQ(view->GetCurrentActionCode(), kScLink);
    for (int command : {int{kScCmdDeleteSelection}, int{kScCmdCopySelection}, int{kScCmdPaste}, int{kScCmdAddInput},
                        int{kScCmdUngroupBehavior}, int{kScCmdCreateThisParameter}, int{kScCmdRemoveScriptSnapshot}}) {
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(command)), 0) << command;
        EXPECT_NE(QzGetObject(id), nullptr) << command;
    }
    EXPECT_EQ(BehaviorOf(delayer)->GetInputCount(), 1);
    EXPECT_EQ(view->GetSelectionCount(), 1);
    view->StartAction(0, 0);
}

TEST_F(Editing, AViewWithoutWindowAnswersMinusOneAndUnknownIdsDoNothing) {
    auto* bare = new CUIKSchematicView(editor, nullptr);
    for (int command : {int{kScCmdDeleteSelection}, int{kScCmdPaste}, int{kScCmdEditParameter}, 4202})
        EXPECT_EQ(bare->OnCommand(static_cast<UINT>(command)), -1) << command;
    bare->Release();
    // Past the table too, even over a script shown without its graph.
    QzBehavior* other = CreateQzBehavior("Other");
    other->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(other), 0);
    VNode* band = view->GetScriptColumn().AddScript(other, 1);
    ASSERT_TRUE(IsVNodeKindOf(band, VT_SCRIPT));
    for (int command : {4202, 4223, 4260, 4198, 4303}) {
        Window()->SetPickedNode(band);
        EXPECT_EQ(view->OnCommand(static_cast<UINT>(command)), 0);
        EXPECT_EQ(GetNodeFromQzObject(other), band) << command;
        EXPECT_EQ(static_cast<VScript*>(band->GetObject())->IsGraphHidden(), 1) << command;
    }
}

TEST_F(Editing, AModalCommandPausesAndResumesWhileHelpStaysPaused) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    Window()->SetPickedNode(delayer);
    ASSERT_EQ(QzPlay(), 0);
    ASSERT_TRUE(QzIsPlaying());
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
    NotificationLog log(11);
    Window()->SetPickedNode(delayer);
    EXPECT_EQ(view->OnCommand(kScCmdHtmlHelp), 0);
    EXPECT_FALSE(QzIsPlaying());
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].find("\\Behaviors\\nodoc.html"), std::string::npos) << log.texts[0];
}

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
        ASSERT_EQ(behavior->CreateInputParameter("in", QZPARAM_INTEGER)->SetDirectSource(fed), QZ_OK);
        behavior->SetFlags(behavior->GetFlags() | c.flags);
        // A local that is no setting: without any local the settings
        // dialog stops opening before it looks for panels.
        behavior->CreateLocalParameter("local", QZPARAM_INTEGER);
        Window()->SetPickedNode(node);
        SetLevelModified(0);
        bool shown = false;
        DialogScript([&](HWND) {
            shown = true;
            return IDCANCEL;
        });
        EXPECT_EQ(view->OnCommand(c.command), 0);
        EXPECT_FALSE(shown) << c.command;
        EXPECT_TRUE(IsLevelModified()) << c.command;
        view->DeleteElement(node, nullptr, 0);
        QzDestroyObject(feeder);
    }
}

TEST_F(Editing, HelpRefusesNamesThatLeaveTheFolder) {
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    for (const char* name : {"..\\..\\secret", "a/b", "x\\y", "..", "c:evil"}) {
        delayer->GetObject()->SetName(name);
        NotificationLog log(11);
        Window()->SetPickedNode(delayer);
        view->OnCommand(kScCmdHtmlHelp);
        ASSERT_EQ(log.texts.size(), 1u) << name;
        const std::string& path = log.texts[0];
        const std::string tail = "\\Behaviors\\nodoc.html";
        EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << name;
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
    }
}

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
        SelectFirst(dialog, IDC_SC_OP_CODE);
        return IDOK;
    });
    const int before = script->GetLocalParameterCount();
    EXPECT_EQ(view->OnCommand(kScCmdCreateScriptParameterOperation), 0);
    ASSERT_EQ(script->GetParameterOperationCount(), 1);
    ASSERT_EQ(script->GetLocalParameterCount(), before + 2);
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* a = box->GetLocalParameterNodeOf(script->GetLocalParameter(before));
    VNode* b = box->GetLocalParameterNodeOf(script->GetLocalParameter(before + 1));
    ASSERT_TRUE(a && b);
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
    auto choose = [](int first, int second, int output) {
        DialogScript([=](HWND dialog) {
            SelectComboData(dialog, IDC_SC_OP_INPUT1, first);
            SelectComboData(dialog, IDC_SC_OP_INPUT2, second);
            SelectComboData(dialog, IDC_SC_OP_OUTPUT, output);
            SelectFirst(dialog, IDC_SC_OP_CODE);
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
    choose(real, integer, real);
    Window()->SetPickedNode(opNode);
    EXPECT_EQ(view->OnCommand(kScCmdEditParameterOperation), 0);
    QzParameterOperation* op = script->GetParameterOperation(0);
    EXPECT_EQ(op->GetInParameter1()->GetType(), real);
    EXPECT_EQ(op->GetInParameter2()->GetType(), integer);
    EXPECT_EQ(op->GetOutParameter()->GetType(), real);
    EXPECT_EQ(view->GetEditState().lastOpInput1Type, real);
    EXPECT_EQ(view->GetEditState().lastOpInput2Type, integer);
    EXPECT_EQ(op->GetInParameter1()->GetDirectSource(), nullptr);
    EXPECT_NE(op->GetInParameter2()->GetDirectSource(), nullptr);
}

// OK in the parameter dialog of a behavior's input gives the input the
// dialog's name and type, and its pin the new name.
TEST_F(Editing, AnAcceptedInputTakesTheDialogsNameAndType) {
    VNode* node = AddGraphBehavior(scriptNode, "Graph", 300, 100, 200, 100);
    QzBehavior* behavior = BehaviorOf(node);
    QzParameterIn* in = behavior->CreateInputParameter("Count", QZPARAM_INTEGER);
    auto* vb = static_cast<VBehavior*>(node->GetObject());
    vb->Update();
    VNode* pin = vb->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    const int real = QzGetParameterManager()->ParameterGuidToType(kFloatType);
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
    QzParameterLocal* self = script->GetLocalParameter(before);
    EXPECT_STREQ(self->GetName(), "This");
    EXPECT_TRUE(self->IsMyselfParameter());
    EXPECT_TRUE(IsLevelModified());
}

TEST_F(Editing, CancelInTheParameterDialogRestoresTheValueAndAnswersOne) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = box->AddLocalParameter(400, 100, nullptr, 0x1000, 0);
    ASSERT_NE(local, nullptr);
    auto* p = static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject());
    std::int32_t value = 5;
    p->SetValue(&value);
    box->SetActiveChild(local);
    Window()->SetPickedNode(scriptNode);
    DialogScript([&](HWND) {
        std::int32_t live = 99;
        p->SetValue(&live);
        return IDCANCEL;
    });
    EXPECT_EQ(view->OnCommand(kScCmdEditParameter), 1);
    std::int32_t now = 0;
    p->GetValue(&now);
    EXPECT_EQ(now, 5);
}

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
    void SetUp() override {
        Editing::SetUp();
        ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
        auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
        local = box->AddLocalParameter(400, 40, nullptr, 0x1000, 0);
        ASSERT_NE(local, nullptr);
        parameter = static_cast<QzParameterLocal*>(local->GetObject()->GetQzObject());
        parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kFloatType));
        for (float x : {300.0f, 500.0f}) {
            VNode* node = AddBehavior(scriptNode, Block(editblocks::kVersioned), x, 150);
            auto* vb = static_cast<VBehavior*>(node->GetObject());
            links.push_back(Link(local, scriptNode, vb->GetInputParameterPin(1), node));
        }
        box->SetActiveChild(local);
    }
    VNode* local = nullptr;
    QzParameterLocal* parameter = nullptr;
    std::vector<VNode*> links;
};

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
    for (const Case& c : {Case{IDOK, 0, 2, floatType}, Case{IDCANCEL, 1, 0, stringType}}) {
        QzStateChunk* saved = parameter->SaveState(0xFFFFFFFF);
        parameter->SetType(stringType);
        bool asked = false;
        DialogScript([&](HWND) {
            asked = true;
            return c.button;
        });
        EXPECT_EQ(view->CheckParameterTypeChange(scriptNode, saved), c.result);
        DeleteQzStateChunk(saved);
        EXPECT_TRUE(asked);
        int left = 0;
        for (VNode* l : links) left += GetSchematicNode(l->GetID()) == l ? 1 : 0;
        EXPECT_EQ(left, c.linksLeft);
        EXPECT_EQ(parameter->GetType(), c.typeAfter);
    }
}

// A local with a shortcut: besides the shortcut's links, its own links are
// checked too.
TEST_F(TypeChange, ALocalWithAShortcutHasItsOwnLinksCheckedToo) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* shortcut = box->AddShortcut(600, 40, parameter, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(shortcut, nullptr);
    static_cast<VParam*>(shortcut->GetObject())->SetSource(local);
    auto* source = static_cast<VParam*>(local->GetObject());
    source->AddShortcut(shortcut);
    ASSERT_TRUE(source->HasShortcuts());
    box->SetActiveChild(local);
    parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kStringType));
    EXPECT_EQ(view->CheckParameterTypeChange(scriptNode, nullptr), 1);
    for (VNode* l : links) EXPECT_NE(GetSchematicNode(l->GetID()), l);
}

// The links at the registered shortcuts of a parameter whose type no longer
// fits are listed, and the check answers 0.
TEST_F(TypeChange, TheShortcutsLinksThatNoLongerFitAreListed) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* shortcut = box->AddShortcut(600, 40, parameter, VPL_MODE_NAME, 0, -1);
    ASSERT_NE(shortcut, nullptr);
    static_cast<VParam*>(shortcut->GetObject())->SetSource(local);
    static_cast<VParam*>(local->GetObject())->AddShortcut(shortcut);
    view->AddShortcutId(shortcut);
    VNode* block = AddBehavior(scriptNode, Block(editblocks::kVersioned), 700, 150);
    VNode* fed =
        Link(shortcut, scriptNode, static_cast<VBehavior*>(block->GetObject())->GetInputParameterPin(1), block);
    CUIKList bad;
    EXPECT_EQ(view->CheckShortcutLinkTypes(parameter, &bad), 1);
    EXPECT_EQ(bad.GetCount(), 0);
    parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kStringType));
    EXPECT_EQ(view->CheckShortcutLinkTypes(parameter, &bad), 0);
    ASSERT_EQ(bad.GetCount(), 1);
    EXPECT_EQ(bad.GetAt(0), fed);
}

TEST_F(TypeChange, WithNoSavedStateTheBreakingLinksGoWithoutAQuestion) {
    parameter->SetType(QzGetParameterManager()->ParameterGuidToType(kStringType));
    bool asked = false;
    DialogScript([&](HWND) {
        asked = true;
        return IDOK;
    });
    EXPECT_EQ(view->CheckParameterTypeChange(scriptNode, nullptr), 1);
    EXPECT_FALSE(asked);
    for (VNode* l : links) EXPECT_NE(GetSchematicNode(l->GetID()), l);
}

// Each display command gives the picked local box its mode and keeps it as
// the mode of the next new box.
TEST_F(Editing, TheDisplayCommandsSetTheLocalBoxModeAndKeepIt) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = box->AddLocalParameter(400, 40, nullptr, 0x1000, 0);
    ASSERT_NE(local, nullptr);
    auto* shown = static_cast<VParamLocal*>(local->GetObject());
    const struct {
        int command;
        std::uint32_t mode;
    } cases[] = {{kScCmdDisplayClosed, 0x400},
                 {kScCmdDisplayValue, 0x2000},
                 {kScCmdDisplayName, 0x200},
                 {kScCmdDisplayNameAndValue, 0x1000}};
    for (const auto& c : cases) {
        SetLevelModified(0);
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
        previous_ = GetDebuggingToolsWindowMaker();
        InstallSchematicViewParts();
        Editing::SetUp();
    }
    void TearDown() override {
        Editing::TearDown();
        SetDebuggingToolsWindowMaker(previous_);
    }
    DebuggingToolsWindowMaker previous_ = nullptr;
};

// The breakpoint command toggles: the first gives the box a breakpoint, the second takes it away; each marks the
// composition.
TEST_F(EditingWithTools, TheBreakpointCommandToggles) {
    ASSERT_NE(view->GetContext().debuggingTools, nullptr);
    VNode* delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    auto* container = static_cast<VBehaviorContainer*>(delayer->GetObject());
    for (bool expected : {true, false}) {
        SetLevelModified(0);
        Window()->SetPickedNode(delayer);
        EXPECT_EQ(view->OnCommand(kScCmdRemoveBehaviorBreakpoint), 0);
        EXPECT_EQ(container->HasBreakpoint(), expected);
        EXPECT_TRUE(IsLevelModified());
    }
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
    view->AddToSelection(delayer, 1, 0);
    static int playingWhileSaving;
    static int saves;
    playingWhileSaving = -1;
    saves = 0;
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
    const std::string folder = GetBehaviorDirectory();
    ASSERT_EQ(QzPlay(), 0);
    SetLevelModified(0);
    EXPECT_EQ(view->OnCommand(kScCmdSaveSelection), 0);
    SetVScriptFileHooks(previous);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(playingWhileSaving, 0);
    EXPECT_TRUE(QzIsPlaying());
    EXPECT_STREQ(GetBehaviorDirectory(), "C:\\Kept\\Pieces\\");
    EXPECT_FALSE(IsLevelModified());
    SetBehaviorDirectory(folder.c_str());
}

// "Load Behavior" over empty space of the script window asks for no file;
// over a script it asks, and marks the composition also when cancelled.
TEST_F(Editing, LoadBehaviorAsksOnlyOverAContainerAndMarksEvenWhenCancelled) {
    static int asked;
    asked = 0;
    SetSchematicFileChooser([](bool, const char*) {
        ++asked;
        return std::string();
    });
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
    EXPECT_EQ(behavior->GetLocalParameterCount(), before);
    EXPECT_TRUE(IsLevelModified());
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
