// The editor: its actions and observed notifications, the view type it
// makes, and the 20 values of its profile section.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SchematicFixture.h"
#include "host/Notifications.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "mfc/afxwin.h"
#include "schematic/model/VBehaviorContainer.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKNotification.h"

namespace {

using stest::Schematic;

// One row pairs an action's name with the number of states it must have.
struct ActionCase {
    const char* name;
    int states;
};

// Each action is looked up by name in the application's manager and must carry the editor as its
// user data. The observed ids are then compared in both content and order.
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
        // The code is turned into a name and back again. For example "Sc Link" gives 5, and the
        // name of 5 must give 5 once more.
        EXPECT_EQ(GetSchematicActionCode(a.name),
                  GetSchematicActionCode(GetSchematicActionName(GetSchematicActionCode(a.name))));
    }
    // The position counts as well as the value: entry i must equal entry i of the editor's own
    // table. An id added to the editor needs its place here and a new count of 33 in the loop.
    const std::uint32_t order[] = {65, 62, 63, 30, 8,  9,  15, 12, 13, 0,  21, 10, 6,  19, 20, 22, 28,
                                   29, 31, 32, 33, 35, 36, 37, 34, 39, 44, 46, 43, 49, 50, 51, 74};
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(kSchematicObservedIds[i], order[i]) << i;
        // Exactly one observer means the editor registered once for each id. Registering twice
        // would give 2 and deliver each notification twice.
        EXPECT_EQ(app.center->GetObserverCount(order[i]), 1) << order[i];
    }
    // These three ids are absent from the table above, and nothing else may have registered the
    // editor for them.
    EXPECT_EQ(app.center->GetObserverCount(23), 0);
    EXPECT_EQ(app.center->GetObserverCount(24), 0);
    EXPECT_EQ(app.center->GetObserverCount(25), 0);
}

// The whole name must match, including letter case and trailing blanks, and an empty or null name
// gives 0 like an unknown one. In the other direction 0 and 12 lie just outside the valid codes
// and give a null name.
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

// The frame is taken off the view before the editor is released, and both members are set to null
// so that nothing later in the fixture reaches through them. The actions and the registrations
// must go with the editor, since they point back at it.
TEST_F(Schematic, DeletingTheEditorDeletesItsActions) {
    view->SetWindowsFrame(nullptr);
    editor->Release();
    editor = nullptr;
    view = nullptr;
    for (const char* name :
         {"Sc Move", "Sc Scroll", "Sc Zoom", "Sc Link", "Sc Select", "Sc CreateBehavior", "Sc Context",
          "Sc ResizeScript", "Sc ResizePostIt", "Sc ResizeBehavior", "Sc MinOrMaximizeScript"})
        EXPECT_EQ(app.actions->FindAction(name), nullptr) << name;
    // Id 65 is the first of the observed ids and stands for the rest of the table.
    EXPECT_EQ(app.center->GetObserverCount(65), 0);
}

// The type name ends in a blank, and without it no view is made. After a successful call the
// editor reports the new view as its schematic view, in place of the one the fixture had.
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

// Removing takes the manager out of the editor's list without ending its life. The pointer can
// therefore be passed a second time, which answers -3, and the test still has to release it
// itself.
TEST_F(Schematic, ManagersComeAndGoByList) {
    int before = editor->GetManagerCount();
    VManager* m = editor->CreateManager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(editor->GetManagerCount(), before + 1);
    EXPECT_EQ(editor->RemoveManager(m), 0);
    EXPECT_EQ(editor->RemoveManager(m), -3);
    m->Release();
}

// One row holds a profile key and the value that must be read when the key is missing.
struct SettingCase {
    const char* key;
    int defaultValue;
};
// This is a second copy of the names and defaults, written out so that a change in the editor's
// table shows up as a failure. Both tests below compare by index, so the rows must keep the order
// of the editor's entries.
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

// The test follows the settings through one full round: defaults from an empty section, two
// changed values written out with the rest, and a read that applies them to the view.
TEST_F(Schematic, AnEmptyProfileReadsTheDefaultsAndWriteCreatesAllTwenty) {
    CWinApp* winApp = AfxGetApp();
    ASSERT_NE(winApp, nullptr);
    const char* sentinel = "sentinel-missing";
    ASSERT_EQ(kSchematicSettingCount, 20);
    // Every setting set away from its default, then an empty section read.
    for (int i = 0; i < kSchematicSettingCount; ++i)
        theSchematicSettings.*(kSchematicSettingEntries[i].field) = kSchematicSettingEntries[i].defaultValue + 7;
    // Writing a null string deletes the key, which is how the section is emptied.
    for (const SettingCase& c : kSettings) winApp->WriteProfileString("Schematic", c.key, nullptr);
    EXPECT_EQ(editor->LoadPreferences(), 1) << "the editor has preferences of its own";
    for (int i = 0; i < 20; ++i) {
        EXPECT_STREQ(kSchematicSettingEntries[i].name, kSettings[i].key) << i;
        // Each field was moved 7 away from its default beforehand, so a match proves the load
        // wrote it. "Automatic Scroll", for example, stood at 8 and must be back at 1.
        EXPECT_EQ(theSchematicSettings.*(kSchematicSettingEntries[i].field), kSettings[i].defaultValue)
            << kSettings[i].key;
        // The sentinel comes back when a key is absent. Getting it here shows that loading filled
        // the fields without writing the defaults into the profile.
        EXPECT_EQ(std::string(winApp->GetProfileString("Schematic", kSettings[i].key, sentinel)), sentinel);
    }
    EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 140.0f);
    // Two values leave their defaults, so the check below can tell written settings from a plain
    // copy of the defaults.
    theSchematicSettings.showScriptLeftPart = 0;
    theSchematicSettings.ioDistribution = 2;
    EXPECT_EQ(editor->WriteSettings(), 1);
    for (int i = 0; i < 20; ++i) {
        int expected = kSettings[i].defaultValue;
        if (std::string(kSettings[i].key) == "SchematicShowScriptLeftPart") expected = 0;
        if (std::string(kSettings[i].key) == "SchematicIODistribution") expected = 2;
        // A missing key would give -99, which is no expected value, so the comparison also proves
        // that all twenty keys were created. The cast is needed because the profile call returns
        // an unsigned number.
        EXPECT_EQ(static_cast<int>(winApp->GetProfileInt("Schematic", kSettings[i].key, -99)), expected)
            << kSettings[i].key;
    }
    // Applied to the view: the left parts hidden.
    editor->ReadSettings();
    EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 0.0f);
    // The button shows the setting inverted: it is checked while the left parts are hidden and the
    // setting is 0.
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLeftPart), 1);
    // The keys are deleted again so that later tests find the section as empty as this one did.
    for (const SettingCase& c : kSettings) winApp->WriteProfileString("Schematic", c.key, nullptr);
}

// The elements read the settings before the editor has read the profile:
// the values they start with are the same defaults.
TEST(SchematicSettingsAtStart, EverySettingStartsAtItsProfileDefault) {
    // The object is built without the fixture and without an editor, so its values can come from
    // the structure's own initial values alone.
    const SchematicSettings fresh;
    ASSERT_EQ(kSchematicSettingCount, 20);
    for (int i = 0; i < kSchematicSettingCount; ++i)
        EXPECT_EQ(fresh.*(kSchematicSettingEntries[i].field), kSettings[i].defaultValue) << kSettings[i].key;
}

// Notification 15 carries the new script, which must enter the column at once even though the
// layout is frozen. Notification 30 needs no data: it lifts the freeze and leaves the scripts
// sorted.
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

// Only a script given to an object opens a batch that 30 closes: another
// behavior leaves the layout running.
TEST_F(Schematic, NotificationFifteenOfABehaviorThatIsNoScriptLeavesTheLayoutRunning) {
    QzBehavior* plain = CreateQzBehavior("Plain");
    plain->SetType(0);
    plain->UseGraph();
    app.center->SendNotification(15, nullptr, plain);
    EXPECT_EQ(view->GetScriptColumn().IsLayoutFrozen(), 0);
    // The behavior was given to no object, so the test deletes it itself.
    QzDeleteObject(plain);
}

// The editor made here has no view, yet it must still drop the pasted behavior's interface chunk.
// The fixture's view is detached from its frame first, so it takes no part.
TEST_F(Schematic, NotificationThirtyTwoClearsTheChunkWithoutAView) {
    QzBehavior* pasted = CreateQzBehavior("Pasted");
    pasted->SetInterfaceChunk(CreateQzStateChunk(QZ_CLASSID(0x51)));
    view->SetWindowsFrame(nullptr);
    CUIKSchematicEditor* bare = new CUIKSchematicEditor(nullptr, nullptr);
    // A null notification must be accepted without effect before the real one is sent.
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
    // The page is copied into a string because the data belongs to the sender. The play state is
    // sampled inside the call, since that is the moment at which the engine must be paused.
    int ReceiveNotification(CUIKNotification* n) override {
        page = static_cast<const char*>(n->GetData());
        playingMeanwhile = QzIsPlaying();
        return 0;
    }
    std::string page;
    // The value -1 means that no notification arrived, which keeps that case apart from a stopped
    // engine's 0.
    int playingMeanwhile = -1;
};

// The help request runs once with the engine stopped and once with it playing. In both runs the
// engine must stand still while the page is shown and then be back in the state it had before.
TEST_F(Schematic, HelpShowsTheShortcutsPageWithTheEnginePausedMeanwhile) {
    host.applicationFolder = "C:\\Zelk";
    host.documentationFolder = "Docs";
    ReferenceWatcher watcher;
    app.center->AddObserver(&watcher, 11);
    for (int playing : {0, 1}) {
        SCOPED_TRACE(playing);
        if (playing) QzPlay();
        // The host keeps its own copy of the play state, which has to agree with the engine before
        // help is asked for.
        host.playing = QzIsPlaying();
        ASSERT_EQ(host.playing, playing);
        watcher.page.clear();
        watcher.playingMeanwhile = -1;
        host.shownViews.clear();
        CUIKNotification help(46, nullptr, nullptr);
        EXPECT_EQ(editor->ReceiveNotification(&help), 1);
        EXPECT_EQ(watcher.page, "C:\\Zelk\\Docs\\Editors\\Schematic Shortcuts.html");
        EXPECT_EQ(host.shownViews, std::vector<std::string>{"HTML Editor|Online Reference|1|-1"});
        EXPECT_EQ(watcher.playingMeanwhile, 0);
        EXPECT_EQ(QzIsPlaying(), playing);
        if (playing) QzPause();
    }
    // The watcher is a local object, so it must leave the center before it goes out of scope.
    app.center->RemoveObserver(&watcher, 11);
}

}  // namespace

namespace {

std::vector<COLORREF> Pixels(CWnd* w) { return stest::SampledPixels(w->GetSafeHwnd()); }

}  // namespace

// A graph in a scene with what the notifications' rows arrange and check: a
// box, a second script below the first (a restack puts it back under it,
// also when the restack keeps the first in place), and the scene with an
// object: the owner of the scripts, an object with a script outside the
// scene, an object in it without scripts.
class ObservedIds : public Schematic {
protected:
    // Order matters here: a level has to be current before there is a scene to ask for, and the
    // second script can be measured only after a restack. Each ASSERT ends the setup early, so
    // TearDown must cope with whatever had been made by then.
    void SetUp() override {
        Schematic::SetUp();
        box = AddGraphBehavior(scriptNode, "Box", 220, 60, 100, 60);
        boxBehavior = static_cast<VBehaviorContainer*>(box->GetObject())->GetQzBehavior();
        ASSERT_NE(boxBehavior, nullptr);
        QzSetCurrentLevel(CreateQzLevel("Level"));
        QzScene* scene = QzGetCurrentScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->AddObjectToScene(owner, 0), 0);
        outside = CreateQzBeObject("Outside");
        QzBehavior* outsideScript = CreateQzBehavior("Outside Script");
        outsideScript->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        ASSERT_EQ(outside->AddScript(outsideScript), 0);
        bare = CreateQzBeObject("Bare");
        ASSERT_EQ(scene->AddObjectToScene(bare, 0), 0);
        single = CreateQzBeObject("Single");
        QzBehavior* singleScript = CreateQzBehavior("Single Script");
        singleScript->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        ASSERT_EQ(single->AddScript(singleScript), 0);
        ASSERT_EQ(scene->AddObjectToScene(single, 0), 0);
        // The array index is what the rows below refer to: 0 is the owner, 1 the object outside
        // the scene, 2 the one without scripts and 3 the one with a single script. Each array
        // holds the scene first and the object second.
        QzObject* const objects[] = {owner, outside, bare, single};
        for (int i = 0; i < 4; ++i) {
            sceneArrays[i] = CreateQzObjectArray();
            sceneArrays[i]->InsertRear(scene);
            sceneArrays[i]->InsertRear(objects[i]);
        }
        loaded = CreateQzObjectArray();
        QzBehavior* second = CreateQzBehavior("Second");
        second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        second->UseGraph();
        ASSERT_EQ(owner->AddScript(second), 0);
        secondNode = view->GetScriptColumn().AddScript(second, 0);
        ASSERT_NE(secondNode, nullptr);
        view->GetScriptColumn().RestackScripts();
        Window()->Draw(nullptr, true, nullptr, false);
        // This height is the reference for every restack check, so it is taken from a column that
        // has just been restacked.
        stackedY = secondNode->GetPosition().y;
        ASSERT_GT(stackedY, scriptNode->GetPosition().y);
        boxAt = box->GetPosition();
    }
    // The null checks cover a setup that stopped halfway. The objects go before the current level
    // is cleared, and the base class is torn down last because it was set up first.
    void TearDown() override {
        if (loaded) DeleteQzObjectArray(loaded);
        for (QzObjectArray* array : sceneArrays)
            if (array) DeleteQzObjectArray(array);
        if (outside) QzDeleteObject(outside);
        if (bare) QzDeleteObject(bare);
        if (single) QzDeleteObject(single);
        QzSetCurrentLevel(nullptr);
        Schematic::TearDown();
    }
    // The second script is pushed 300 below its place. Only the vertical position changes, as that
    // is what a restack puts right.
    void Unstacked() { secondNode->SetPosition(VPointF(secondNode->GetPosition().x, stackedY + 300)); }
    // Exact equality is meant: a restack of an unchanged column must compute the very same height
    // again.
    bool Restacked() { return secondNode->GetPosition().y == stackedY; }
    // The box moved behind the window's back: a redraw shows it.
    void Moved() {
        box->SetPosition(boxAt + VPointF(200, 100));
        // The pixels are sampled after the move but without a draw, so they still show the box at
        // its old place. A later difference means that somebody redrew the window.
        before = Pixels(Window()->GetWindow());
    }
    bool Redrawn() { return Pixels(Window()->GetWindow()) != before; }
    // Some notifications carry an object's id in place of its pointer. The id is widened to
    // pointer size so it fits the data argument.
    static void* Id(QzObject* o) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())); }
    // Back as set up for the next row.
    void Settle() {
        // Trace mode, box position, stack and picture are all put back, because the next row
        // measures its change against them.
        host.traceMode = 0;
        box->SetPosition(boxAt);
        view->GetScriptColumn().RestackScripts();
        Window()->Draw(nullptr, true, nullptr, false);
    }

    VNode* box = nullptr;
    QzBehavior* boxBehavior = nullptr;
    QzBeObject* outside = nullptr;
    QzBeObject* bare = nullptr;
    // In the scene with one script of its own.
    QzBeObject* single = nullptr;
    QzObjectArray* sceneArrays[4] = {};
    QzObjectArray* loaded = nullptr;
    VNode* secondNode = nullptr;
    float stackedY = 0;
    VPointF boxAt;
    std::vector<COLORREF> before;
};

// Each id the editor observes reaches its view; each row arranges what the
// view's answer shows and checks that it shows.
TEST_F(ObservedIds, EachReachesTheView) {
    // These three are filled by one row's arranging step and read by its check, which is why the
    // lambdas capture them by reference.
    QzBehavior* late = nullptr;
    QzBeObject* gone = nullptr;
    VNode* goneNode = nullptr;
    // The helper returns an arranging step with its data built in. The comma expression runs the
    // move first and then yields the data to be sent.
    auto redraw = [this](void* data) { return [this, data]() -> void* { return Moved(), data; }; };
    auto restack = [this](void* data) { return [this, data]() -> void* { return Unstacked(), data; }; };
    auto redrawn = [this] { return Redrawn(); };
    auto restacked = [this] { return Restacked(); };
    // A row's arranging step returns the data for the notification, and its check runs after the
    // notification was delivered.
    struct Row {
        std::uint32_t id;
        const char* shows;
        std::function<void*()> arrange;
        std::function<bool()> check;
    };
    const Row rows[] = {
        {8, "the edited behavior at the origin",
         [&]() -> void* {
             // The origin is set to zero first, so that finding it at the box's horizontal
             // position afterwards proves that the view moved it.
             Manager()->SetOrigin(VPointF(0, 0), Window());
             return boxBehavior;
         },
         [&] { return Manager()->GetOrigin(Window()).x == box->GetPosition().x; }},
        {10, "the changed object's name drawn",
         [&]() -> void* {
             // The name is changed on the engine behavior, so the element has to pick it up when
             // the notification arrives.
             boxBehavior->SetName("Renamed");
             return Moved(), Id(boxBehavior);
         },
         [&] { return std::string(box->GetObject()->GetName()) == "Renamed" && Redrawn(); }},
        {22, "a redraw", redraw(nullptr), redrawn},
        {28, "a redraw of the traced step",
         [&]() -> void* {
             host.traceMode = 1;
             return Moved(), nullptr;
         },
         redrawn},
        {29, "a redraw", redraw(box), redrawn},
        {33, "the hidden script shown",
         [&]() -> void* {
             scriptNode->SetVisible(false, false, nullptr);
             return script;
         },
         [&] { return scriptNode->IsVisible() != 0; }},
        {34, "a redraw", redraw(nullptr), redrawn},
        {35, "a redraw", redraw(nullptr), redrawn},
        {36, "a redraw", redraw(nullptr), redrawn},
        {37, "a redraw", redraw(nullptr), redrawn},
        {39, "the scripts restacked", restack(nullptr), restacked},
        {43, "the scripts restacked", restack(nullptr), restacked},
        {49, "the scripts restacked", restack(sceneArrays[0]), restacked},
        {50, "the scripts restacked", restack(sceneArrays[0]), restacked},
        {49, "the scripts restacked for an object of one script", restack(sceneArrays[3]), restacked},
        {50, "the scripts restacked for an object of one script", restack(sceneArrays[3]), restacked},
        {static_cast<std::uint32_t>(UINotify::ObjectsDeleted), "the deleted object's script gone from the drawing",
         [&]() -> void* {
             gone = CreateQzBeObject("Gone");
             QzBehavior* goneScript = CreateQzBehavior("Gone Script");
             goneScript->SetType(QZBEHAVIOR_TYPE_SCRIPT);
             goneScript->UseGraph();
             gone->AddScript(goneScript);
             goneNode = view->GetScriptColumn().AddScript(goneScript, 0);
             view->GetScriptColumn().RestackScripts();
             // The id is taken while the object still exists. The notification is sent after the
             // deletion, when the id is all that is left to identify it.
             void* id = Id(gone);
             QzDestroyObject(goneScript);
             QzDestroyObject(gone);
             return id;
         },
         [&] { return goneNode && !view->GetScriptColumn().Scripts().Contains(goneNode); }},
        {51, "the scripts restacked", restack(script), restacked},
        // What the rows ask before they act.
        {29, "no redraw of an inactive view",
         [&]() -> void* {
             view->SetActive(0);
             return Moved(), box;
         },
         [&] {
             // The view is made active again before the answer is given, so the following rows run
             // on an active view even if this check fails.
             view->SetActive(1);
             return !Redrawn();
         }},
        {49, "no restack for an object outside the scene", restack(sceneArrays[1]), [&] { return !Restacked(); }},
        {50, "no restack for an object without scripts", restack(sceneArrays[2]), [&] { return !Restacked(); }},
        {65, "a redraw", redraw(nullptr), redrawn},
        // Last: the new script takes its place in the stack.
        {0, "the loaded object's new script in the column",
         [&]() -> void* {
             // The script gets no node here. The check looks one up afterwards, and finding it in
             // the column shows that the notification made it.
             late = CreateQzBehavior("Late");
             late->SetType(QZBEHAVIOR_TYPE_SCRIPT);
             late->UseGraph();
             owner->AddScript(late);
             loaded->InsertRear(late);
             return loaded;
         },
         [&] { return view->GetScriptColumn().Scripts().Contains(GetNodeFromQzObject(late)) != 0; }},
    };
    // Failures are expectations, not assertions, so one bad row does not hide the rest. The trace
    // names the id, and the row's text tells two rows of the same id apart.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        void* data = row.arrange();
        app.center->SendNotification(row.id, nullptr, data);
        EXPECT_TRUE(row.check()) << row.shows;
        Settle();
    }
}

// After a clear the view empties its filter box.
TEST_F(Schematic, AfterAClearTheFilterBoxIsEmptied) {
    stest::BoxRecorder box;
    CUIKSchematicFilterBoxBase* real = view->GetPanels().filterBox;
    view->GetPanels().filterBox = &box;
    app.center->SendNotification(13, nullptr, nullptr);
    EXPECT_EQ(box.told, std::vector<std::string>{"emptied"});
    // The real box goes back before the recorder, a local object, is destroyed, or the view would
    // keep a dangling pointer.
    view->GetPanels().filterBox = real;
}

// Before a clear the editor lets its edited entities go.
TEST_F(Schematic, AClearLetsTheEditedEntitiesGo) {
    // The clear makes the editor forget the set without ending the test's hold on it, so the test
    // releases it afterwards.
    auto* edited = new CUIKEntitySet;
    editor->SetEditedEntity(edited);
    app.center->SendNotification(12, nullptr, nullptr);
    EXPECT_EQ(editor->GetEditedEntity(), nullptr);
    edited->Release();
}
