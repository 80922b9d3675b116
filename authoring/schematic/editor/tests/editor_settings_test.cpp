// The editor: its actions and observed notifications, the view type it
// makes, and the 20 values of its profile section.
#include <string>

#include "SchematicFixture.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzStateChunk.h"
#include "mfc/afxwin.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKNotification.h"

namespace {

using stest::Schematic;

struct ActionCase {
    const char* name;
    int states;
};

TEST_F(Schematic, EditorRegistersItsElevenActionsAndThirtyThreeIds) {
    const ActionCase actions[] = {{"Sc Move", 4},
                                  {"Sc Scroll", 4},
                                  {"Sc Zoom", 4},
                                  {"Sc Link", 4},
                                  {"Sc Select", 4},
                                  {"Sc CreateBehavior", 4},
                                  {"Sc Context", 3},
                                  {"Sc ResizeScript", 3},
                                  {"Sc ResizePostIt", 3},
                                  {"Sc ResizeBehavior", 3},
                                  {"Sc MinOrMaximizeScript", 1}};
    for (const ActionCase& a : actions) {
        CUIKAction* action = app.actions->FindAction(a.name);
        ASSERT_NE(action, nullptr) << a.name;
        EXPECT_EQ(action->GetStateCount(), a.states) << a.name;
        EXPECT_EQ(action->GetUserData(), editor) << a.name;
        EXPECT_EQ(GetSchematicActionCode(a.name),
                  GetSchematicActionCode(GetSchematicActionName(GetSchematicActionCode(a.name))));
    }
    const std::uint32_t order[] = {65, 62, 63, 30, 8,  9,  15, 12, 13, 0,  21, 10, 6,  19, 20, 22, 28,
                                   29, 31, 32, 33, 35, 36, 37, 34, 39, 44, 46, 43, 49, 50, 51, 74};
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(kSchematicObservedIds[i], order[i]) << i;
        EXPECT_EQ(app.center->GetObserverCount(order[i]), 1) << order[i];
    }
    EXPECT_EQ(app.center->GetObserverCount(23), 0);
    EXPECT_EQ(app.center->GetObserverCount(24), 0);
    EXPECT_EQ(app.center->GetObserverCount(25), 0);
}

TEST_F(Schematic, ActionCodesByExactName) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {{"Sc Link", 5}, {"Sc Lin", 0},           {"Sc Link ", 0}, {"sc link", 0},
                          {"Sc Move", 1}, {"Sc ResizePostIt", 11}, {"", 0},         {nullptr, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetSchematicActionCode(c.name), c.code) << (c.name ? c.name : "null");
    EXPECT_EQ(GetSchematicActionName(0), nullptr);
    EXPECT_EQ(GetSchematicActionName(12), nullptr);
}

TEST_F(Schematic, DeletingTheEditorDeletesItsActions) {
    view->SetWindowsFrame(nullptr);
    editor->Release();
    editor = nullptr;
    view = nullptr;
    EXPECT_EQ(app.actions->FindAction("Sc Move"), nullptr);
    EXPECT_EQ(app.actions->FindAction("Sc MinOrMaximizeScript"), nullptr);
    EXPECT_EQ(app.center->GetObserverCount(65), 0);
}

TEST_F(Schematic, OnlyTheViewTypeWithItsBlankMakesAView) {
    EXPECT_EQ(editor->CreateView("Schematic"), nullptr);
    EXPECT_EQ(editor->CreateView("3D Layout"), nullptr);
    CUIKView* second = editor->CreateView("Schematic ");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetClassID(), kSchematicViewClassId);
    EXPECT_STREQ(second->GetName(), "Schematic ");
    EXPECT_EQ(editor->GetSchematicView(), second);
    EXPECT_EQ(editor->GetClassID(), kSchematicEditorClassId);
    EXPECT_STREQ(editor->GetName(), "SchematicEditor");
    EXPECT_EQ(editor->IsIndestructible(), 1);
}

TEST_F(Schematic, ManagersComeAndGoByList) {
    int before = editor->GetManagerCount();
    VManager* m = editor->CreateManager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(editor->GetManagerCount(), before + 1);
    EXPECT_EQ(editor->RemoveManager(m), 0);
    EXPECT_EQ(editor->RemoveManager(m), -3);
    m->Release();
}

struct SettingCase {
    const char* key;
    int defaultValue;
};
const SettingCase kSettings[] = {
    {"Automatic Scroll", 1},
    {"Automatic Link", 0},
    {"Horizontal Scrollbar", 1},
    {"Vertical Scrollbar", 1},
    {"StrictMultiSelection", 0},
    {"SaveScriptSnapshot", 1},
    {"AskForTargetableBehavior", 0},
    {"OpenCloseBehaviorAroundInput", 0},
    {"SchematicDefaultLinkdelay", 1},
    {"SchematicAutoLoopLinkDelay", 0},
    {"SchematicShowScriptLeftPart", 1},
    {"SchematicShowControlPoints", 1},
    {"SchematicShowLinkDelay", 1},
    {"SchematicShowPriorities", 0},
    {"SchematicShowGrid", 0},
    {"SchematicTestParameterLink", 0},
    {"SchematicRemoveInvalidLink", 1},
    {"SchematicCorrectParameterLink", 0},
    {"SchematicAutoResizeScripts", 0},
    {"SchematicIODistribution", 4},
};

TEST_F(Schematic, AnEmptyProfileReadsTheDefaultsAndWriteCreatesAllTwenty) {
    CWinApp* winApp = AfxGetApp();
    ASSERT_NE(winApp, nullptr);
    const char* sentinel = "sentinel-missing";
    ASSERT_EQ(kSchematicSettingCount, 20);
    // Every setting set away from its default, then an empty section read.
    for (int i = 0; i < kSchematicSettingCount; ++i)
        theSchematicSettings.*(kSchematicSettingEntries[i].field) = kSchematicSettingEntries[i].defaultValue + 7;
    for (const SettingCase& c : kSettings) winApp->WriteProfileString("Schematic", c.key, nullptr);
    editor->ReadSettings();
    for (int i = 0; i < 20; ++i) {
        EXPECT_STREQ(kSchematicSettingEntries[i].name, kSettings[i].key) << i;
        EXPECT_EQ(theSchematicSettings.*(kSchematicSettingEntries[i].field), kSettings[i].defaultValue)
            << kSettings[i].key;
        EXPECT_EQ(std::string(winApp->GetProfileString("Schematic", kSettings[i].key, sentinel)), sentinel);
    }
    EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 140.0f);
    theSchematicSettings.showScriptLeftPart = 0;
    theSchematicSettings.ioDistribution = 2;
    EXPECT_EQ(editor->WriteSettings(), 1);
    for (int i = 0; i < 20; ++i) {
        int expected = kSettings[i].defaultValue;
        if (std::string(kSettings[i].key) == "SchematicShowScriptLeftPart") expected = 0;
        if (std::string(kSettings[i].key) == "SchematicIODistribution") expected = 2;
        EXPECT_EQ(static_cast<int>(winApp->GetProfileInt("Schematic", kSettings[i].key, -99)), expected)
            << kSettings[i].key;
    }
    // Applied to the view: the left parts hidden.
    editor->ReadSettings();
    EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 0.0f);
    EXPECT_EQ(view->GetButtonCheck(kTbLeftPart), 1);
    for (const SettingCase& c : kSettings) winApp->WriteProfileString("Schematic", c.key, nullptr);
}

// The elements read the settings before the editor has read the profile:
// the values they start with are the same defaults.
TEST(SchematicSettingsAtStart, EverySettingStartsAtItsProfileDefault) {
    const SchematicSettings fresh;
    ASSERT_EQ(kSchematicSettingCount, 20);
    for (int i = 0; i < kSchematicSettingCount; ++i)
        EXPECT_EQ(fresh.*(kSchematicSettingEntries[i].field), kSettings[i].defaultValue) << kSettings[i].key;
}

TEST_F(Schematic, NotificationFifteenFreezesTheLayoutUntilThirty) {
    QzBehavior* other = CreateQzBehavior("Other");
    other->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    other->UseGraph();
    owner->AddScript(other);
    app.center->SendNotification(15, nullptr, other);
    EXPECT_EQ(view->GetScriptColumn().IsLayoutFrozen(), 1);
    EXPECT_TRUE(view->GetScriptColumn().Scripts().Contains(GetNodeFromQzObject(other)));
    app.center->SendNotification(30, nullptr, nullptr);
    EXPECT_EQ(view->GetScriptColumn().IsLayoutFrozen(), 0);
    EXPECT_EQ(view->GetScriptColumn().AreSorted(), 1);
}

TEST_F(Schematic, NotificationThirtyTwoClearsTheChunkWithoutAView) {
    QzBehavior* pasted = CreateQzBehavior("Pasted");
    pasted->SetInterfaceChunk(CreateQzStateChunk(QZ_CLASSID(0x51)));
    view->SetWindowsFrame(nullptr);
    CUIKSchematicEditor* bare = new CUIKSchematicEditor(nullptr, nullptr);
    bare->ReceiveNotification(nullptr);
    CUIKNotification n(32, nullptr, pasted);
    bare->ReceiveNotification(&n);
    EXPECT_EQ(pasted->GetInterfaceChunk(), nullptr);
    bare->Release();
    QzDeleteObject(pasted);
}

// What the online reference is handed, and whether the engine plays then.
class ReferenceWatcher : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        page = static_cast<const char*>(n->GetData());
        playingMeanwhile = QzIsPlaying();
        return 0;
    }
    std::string page;
    int playingMeanwhile = -1;
};

TEST_F(Schematic, HelpShowsTheShortcutsPageWithTheEnginePausedMeanwhile) {
    host.applicationFolder = "C:\\Zelk";
    host.documentationFolder = "Docs";
    ReferenceWatcher watcher;
    app.center->AddObserver(&watcher, 11);
    for (int playing : {0, 1}) {
        SCOPED_TRACE(playing);
        if (playing) QzPlay();
        host.playing = QzIsPlaying();
        ASSERT_EQ(host.playing, playing);
        watcher.page.clear();
        watcher.playingMeanwhile = -1;
        CUIKNotification help(46, nullptr, nullptr);
        EXPECT_EQ(editor->ReceiveNotification(&help), 1);
        EXPECT_EQ(watcher.page, "C:\\Zelk\\Docs\\Editors\\Schematic Shortcuts.html");
        EXPECT_EQ(watcher.playingMeanwhile, 0);
        EXPECT_EQ(QzIsPlaying(), playing);
        if (playing) QzPause();
    }
    app.center->RemoveObserver(&watcher, 11);
}

}  // namespace
