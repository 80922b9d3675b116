// The time manager view on real time lines: its rows and toolbar, the ruler
// labels, the cells and the zoom and pan drags, the menus by cell, the event
// commands through recorded dialogs, event drags, and the track's pixels.
#include <cstring>
#include <functional>
#include <list>
#include <string>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "QzTestConsole.h"
#include "SetupFixture.h"
#include "host/Host.h"
#include "setups/timemanager/TimeManager.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKStatusBar.h"
#include "win/winmodal.h"

using namespace setuptest;

namespace {

// Dialogs that answer as told and record what they were shown.
class RecordedDialogs : public TimeManagerDialogs {
public:
    // The first four bytes of the parameter are taken as a raw 32-bit value, such as an object's
    // ID. A parameter with less data is recorded as 0.
    int EditParameter(QzParameterOut* p) override {
        shownGuid = p->GetGUID();
        std::uint32_t value = 0;
        if (p->GetDataSize() >= 4) std::memcpy(&value, p->GetReadDataPtr(0), 4);
        shownValue = value;
        // An answerValue of 0 leaves the parameter alone, which acts as pressing OK on the value
        // offered. Any other value is written even when ok is 0, so a caller that ignores the
        // return value would be caught.
        if (answerValue) {
            std::uint32_t v = answerValue;
            p->SetValue(&v, 0);
        }
        ++parameterRuns;
        return ok;
    }
    int SelectBoolParameter(QZ_ID* selected) override {
        shownBool = *selected;
        *selected = boolAnswer;
        return ok;
    }
    int SelectSynchro(TimeSynchro** selected) override {
        *selected = synchroAnswer;
        return ok;
    }
    // The incoming time is copied before the answers overwrite it, since both go through the same
    // pointers.
    int EditEventTime(int* m, int* s, int* ms) override {
        shown = {*m, *s, *ms};
        *m = answer[0];
        *s = answer[1];
        *ms = answer[2];
        ++timeRuns;
        return ok;
    }
    // The return value of all four dialogs: 1 stands for OK and 0 for Cancel.
    int ok = 1;
    QzGUID shownGuid;
    std::uint32_t shownValue = 0, answerValue = 0;
    QZ_ID shownBool = 0, boolAnswer = 0;
    TimeSynchro* synchroAnswer = nullptr;
    std::vector<int> shown;
    int answer[3] = {0, 0, 0};
    int parameterRuns = 0, timeRuns = 0;
};

// Tests hand made-up track notifications straight to the view and send commands to its frame. At
// zoom 1 a cell is 26 pixels wide and lasts 100 ms, so content x 65 is 250 ms and lies in cell 2,
// which covers [200, 300).
class TimeManagerTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        // The top window as wide as the time manager: the whole view shows.
        top.SetWindowPos(nullptr, 0, 0, 800, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The layout's own window lies under the view: hidden, it paints
        // nothing over it.
        window->GetWnd()->ShowWindow(SW_HIDE);
        SetTimeManagerDialogs(&dialogs);
        // The editor is made through the registry by name, so every test here also depends on its
        // registration.
        CUIKEditorConstructor make = FindEditorConstructor("Time Manager Editor");
        ASSERT_NE(make, nullptr);
        editor = static_cast<TimeManagerEditor*>(make());
        tm = static_cast<TimeManagerView*>(editor->CreateView("Time Manager"));
        ASSERT_NE(tm, nullptr);
        frame = new CUIKWindow;
        // Clipping its children and siblings as the application's frames do.
        ASSERT_EQ(frame->Create("Time Frame", RECT{0, 0, 800, 300}, &top,
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0),
                  0);
        tm->SetWindowsFrame(frame);
        // Gives up the fixture's own reference. The frame pointer is only borrowed from here on,
        // and usable as long as the view keeps the frame.
        frame->Release();
        tm->Show(1);
        // Lets the paints caused by showing the view finish before a test starts.
        WinPumpMessages();
    }
    void TearDown() override {
        // The dialogs object is a member of this fixture, so the pointer to it is withdrawn before
        // the fixture goes away.
        SetTimeManagerDialogs(nullptr);
        WinSetModalScript(nullptr);
        // The editor may still be null, as an assertion in SetUp can stop it early. It is released
        // before the base fixture takes down what it started.
        if (editor) editor->Release();
        Setup::TearDown();
    }
    // An object with a script and one time line, shown in the rows.
    TimeLine* Lined(const char* name, QzBehavior** script = nullptr) {
        Qz3dEntity* e = Add(CreateQz3dEntity(name));
        QzBehavior* s = CreateQzBehavior((std::string(name) + " Script").c_str());
        e->AddScript(s);
        level->AddObject(s);
        if (script) *script = s;
        TimeLine* line = QzGetTimeManager()->AddTimeLine(e);
        line->SetName("TimeLine");
        // The time line was added directly to the engine's manager, so the rows have to be
        // refilled before a notification can name this one by its index.
        tm->FillTracks();
        return line;
    }
    // A notification of the track control at a content x of the first
    // row's first time line.
    LRESULT Notify(UINT code, int contentX, int item = 0, int subItem = 0, int pointX = -1) {
        ZELKTRACKNMHDR r{};
        r.hdr.hwndFrom = tm->GetTrack()->GetSafeHwnd();
        r.hdr.idFrom = kTimeTrack;
        r.hdr.code = code;
        r.item = item;
        r.subItem = subItem;
        // Without an explicit pointX the pointer position follows from the content x: 65
        // unscrolled gives 267, and scrolled by 26 it gives 241. Zoom and pan drags pass pointX
        // themselves because they go by the pointer's movement.
        r.pointX = pointX >= 0 ? pointX : contentX + 202 - tm->GetTrack()->GetSubItemHOffset();
        r.pointY = 40;
        r.trackX = contentX;
        return tm->OnTrackNotify(&r);
    }
    // Runs a right click; the modal script reads the open menu, then
    // closes it choosing nothing.
    std::vector<std::pair<UINT, std::string>> MenuOf(int contentX, std::vector<std::vector<UINT>>* submenus = nullptr,
                                                     int subItem = 0) {
        // The submenus are read while the menu is open, inside the Notify call below. The script
        // captures this function's locals by reference, so it is removed as soon as that call
        // returns.
        WinSetModalScript([&](const WinModalState& s) {
            if (s.kind == WinModalKind::Menu && submenus) {
                CMenu* menu = tm->GetContextMenu();
                for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i)
                    if (CMenu* sub = menu->GetSubMenu(i)) {
                        std::vector<UINT> ids;
                        for (int k = 0; k < static_cast<int>(sub->GetMenuItemCount()); ++k)
                            ids.push_back(sub->GetMenuItemID(k));
                        submenus->push_back(ids);
                    }
            }
            return FALSE;
        });
        Notify(ZelkTrackCtrl::kRightClick, contentX, 0, subItem);
        WinSetModalScript(nullptr);
        std::vector<std::pair<UINT, std::string>> items;
        CMenu* menu = tm->GetContextMenu();
        // Without a menu handle the loop does not run and the answer is an empty list.
        for (int i = 0; menu->GetSafeHmenu() && i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            // A separator gives the ID 0 and an empty text, which is why the expected menus
            // contain the entry {0, ""}.
            items.emplace_back(menu->GetMenuItemID(i), text.GetString());
        }
        return items;
    }
    // SendMessage returns only when the command has been handled, so a test can check its effect
    // on the next line.
    void Command(UINT id) { frame->GetWnd()->SendMessage(WM_COMMAND, id, 0); }
    // The whole view as drawn (toolbar, names and track), against the kept
    // picture of that name.
    ::testing::AssertionResult LooksAsKept(const char* name) {
        WinPumpMessages();
        return zelktest::MatchesPicture(zelktest::PictureOf(frame->GetWnd()->GetSafeHwnd()),
                                        std::string("authoring/setups/timemanager/tests/pictures/") + name + ".png");
    }
    // Does by hand what a click does: the check is flipped first and then the command is sent.
    // Pressing the same mode button twice therefore turns the mode on and off again.
    void PressButton(UINT id) {
        auto* b = dynamic_cast<CUIKButton*>(frame->GetControl(id));
        ASSERT_NE(b, nullptr);
        b->SetCheck(b->GetCheck() ? 0 : 1);
        Command(id);
    }

    RecordedDialogs dialogs;
    // Owned by the fixture and released in TearDown; the view below was created by it and is not
    // released separately.
    TimeManagerEditor* editor = nullptr;
    TimeManagerView* tm = nullptr;
    CUIKWindow* frame = nullptr;
};

TEST(TimeScale, LabelsByZoom) {
    struct Case {
        int ms;
        float zoom;
        const char* text;
    };
    // 61500 ms is 1 minute, 1 second and 500 ms. Zoom 1 shows all three parts, while zoom 10 and
    // 599 drop the milliseconds. At 600 only whole minutes are left, cut and not rounded, so 30000
    // ms reads 0min.
    const Case cases[] = {{1500, 1.0f, "1\"500"},   {61500, 1.0f, "1'1\"500"}, {0, 1.0f, "0\"0"},
                          {200, 1.0f, "0\"200"},    {61500, 10.0f, "1min1s"},  {1500, 10.0f, "1s"},
                          {120000, 600.0f, "2min"}, {30000, 600.0f, "0min"},   {61500, 599.0f, "1min1s"},
                          {125000, 10.0f, "2min5s"}};
    for (const Case& c : cases) {
        char buffer[64];
        const int n = FormatTrackTime(c.ms, buffer, sizeof buffer, c.zoom);
        EXPECT_STREQ(buffer, c.text) << c.ms << " at " << c.zoom;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
    char tiny[4];
    // The full label has seven characters, but four bytes hold three and the terminator. The
    // result is the length written, not the length that was wanted.
    EXPECT_EQ(FormatTrackTime(61500, tiny, sizeof tiny, 1.0f), 3) << "cut to the buffer";
}

TEST_F(TimeManagerTest, TheViewShowsTheSceneRowsAndItsToolbar) {
    EXPECT_EQ(editor->GetClassID(), UIK_CLASS_TIMEMANAGEREDITOR);
    EXPECT_EQ(editor->IsUnique(), 1);
    // A second editor checks which names are accepted: the beginning of the view's name is enough,
    // while another view's name gives null.
    auto* other = new TimeManagerEditor;
    EXPECT_NE(other->CreateView("Time"), nullptr) << "a prefix makes a view";
    EXPECT_EQ(other->CreateView("Grid Setup"), nullptr);
    other->Release();
    EXPECT_EQ(tm->GetTrack()->GetItemCount(), 0);
    EXPECT_EQ(dynamic_cast<CUIKButton*>(frame->GetControl(kTimeScaleMilliseconds))->GetCheck(), 1);
    EXPECT_EQ(dynamic_cast<CUIKButton*>(frame->GetControl(kTimeScaleSeconds))->GetCheck(), 0);
    ASSERT_NE(QzGetObject(tm->GetWorkParameterId()), nullptr);
    EXPECT_STREQ(QzGetObject(tm->GetWorkParameterId())->GetName(), "Parameter");
    EXPECT_TRUE(LooksAsKept("timemanager-empty"));
    Lined("Walker");
    Lined("Runner");
    ASSERT_EQ(tm->GetTrack()->GetItemCount(), 2);
    EXPECT_STREQ(tm->GetTrack()->GetItemText(0), "Walker");
    EXPECT_EQ(tm->GetTrack()->GetSubItemCount(0), 1);
    EXPECT_TRUE(LooksAsKept("timemanager-two-rows"));
    // The rows must not be doubled by this notification, and the scene's label is read after it.
    app.center->SendNotification(43, nullptr, nullptr);
    EXPECT_EQ(tm->GetTrack()->GetItemCount(), 2);
    CUIKString context;
    frame->GetGraphicItem(23)->GetText(&context);
    EXPECT_STREQ(static_cast<const char*>(context), "Level") << "the level's own scene shows the level's name";
    // After a clear-all the rows go and a new work parameter exists.
    const QZ_ID old = tm->GetWorkParameterId();
    // The work parameter is destroyed before the notification, as a clear-all would do, so the
    // view has to make a new one instead of keeping the old ID. The rows go although this test
    // removes no time line from the manager.
    QzDestroyObject(QzGetObject(old));
    app.center->SendNotification(13, nullptr, nullptr);
    EXPECT_EQ(tm->GetTrack()->GetItemCount(), 0);
    EXPECT_NE(tm->GetWorkParameterId(), old);
    EXPECT_NE(QzGetObject(tm->GetWorkParameterId()), nullptr);
}

TEST_F(TimeManagerTest, AWorkParameterDestroyedElsewhereIsNotDestroyedAgain) {
    const QZ_ID id = tm->GetWorkParameterId();
    QzDestroyObject(QzGetObject(id));
    // The view closes (as at exit after the clear-all): nothing to destroy.
    tm->CloseView();
    // The ID is back to 0 after the first close, so the second close below has no parameter to
    // look for.
    EXPECT_EQ(tm->GetWorkParameterId(), 0u);
    tm->CloseView();
}

TEST_F(TimeManagerTest, ZoomAndPanDragsMoveTheAxis) {
    Lined("Axis");
    PressButton(kTimeZoom);
    EXPECT_EQ(tm->GetMouseMode(), 2);
    // Content x stays at 100 throughout; only the last argument, the pointer's x, moves.
    EXPECT_EQ(Notify(ZelkTrackCtrl::kLeftBeginDrag, 100, 0, 0, 300), 1);
    Notify(ZelkTrackCtrl::kLeftDrag, 100, 0, 0, 250);
    // From 300 to 250 is 50 pixels to the left and adds 0.5 to the zoom, or 0.01 per pixel.
    EXPECT_FLOAT_EQ(tm->GetZoom(), 1.5f) << "50 pixels left";
    Notify(ZelkTrackCtrl::kLeftDrag, 100, 0, 0, 2250);
    // At 0.01 per pixel, 2000 pixels to the right would take the zoom far below zero, so this
    // checks the lower limit.
    EXPECT_FLOAT_EQ(tm->GetZoom(), 0.1f) << "far right stops at 0.1";
    Notify(ZelkTrackCtrl::kLeftEndDrag, 100, 0, 0, 2250);
    PressButton(kTimeScaleMinutes);
    EXPECT_FLOAT_EQ(tm->GetZoom(), 600.0f);
    EXPECT_TRUE(LooksAsKept("timemanager-minutes")) << "the ruler counts in minutes at once";
    Notify(ZelkTrackCtrl::kLeftBeginDrag, 100, 0, 0, 300);
    Notify(ZelkTrackCtrl::kLeftDrag, 100, 0, 0, 299);
    // One pixel to the left is enough to leave 600, where the rate of 0.01 per pixel seen above
    // would hardly show.
    EXPECT_FLOAT_EQ(tm->GetZoom(), 100.0f) << "from the minute scale the first step brings it to 100";
    Notify(ZelkTrackCtrl::kLeftEndDrag, 100, 0, 0, 299);
    // A right click in the track leaves the mode and opens no menu.
    Notify(ZelkTrackCtrl::kRightClick, 100);
    EXPECT_EQ(tm->GetMouseMode(), 0);
    PressButton(kTimeScaleMilliseconds);
    PressButton(kTimePan);
    EXPECT_EQ(tm->GetMouseMode(), 1);
    tm->GetTrack()->SetSubItemHOffset(10);
    Notify(ZelkTrackCtrl::kLeftBeginDrag, 100, 0, 0, 300);
    Notify(ZelkTrackCtrl::kLeftDrag, 100, 0, 0, 270);
    // The content follows the pointer: 30 pixels to the left add 30 to the starting offset of 10.
    EXPECT_EQ(tm->GetTrack()->GetSubItemHOffset(), 40) << "30 pixels left";
    Notify(ZelkTrackCtrl::kLeftDrag, 100, 0, 0, 400);
    // The pointer is now 100 pixels right of where the drag began, and 10 - 100 would be -90.
    EXPECT_EQ(tm->GetTrack()->GetSubItemHOffset(), 0) << "never below 0";
    Notify(ZelkTrackCtrl::kLeftEndDrag, 100, 0, 0, 400);
    // Without a mode, a drag from a cell without events pans as well.
    Notify(ZelkTrackCtrl::kRightClick, 100);
    ASSERT_EQ(tm->GetMouseMode(), 0);
    tm->GetTrack()->SetSubItemHOffset(10);
    EXPECT_EQ(Notify(ZelkTrackCtrl::kLeftBeginDrag, 100, 0, 0, 300), 1);
    Notify(ZelkTrackCtrl::kLeftDrag, 100, 0, 0, 270);
    EXPECT_EQ(tm->GetTrack()->GetSubItemHOffset(), 40) << "30 pixels left, in no mode";
}

TEST_F(TimeManagerTest, TheScaleKeepsTheLeftEdgeTime) {
    tm->GetTrack()->SetSubItemHOffset(260);
    PressButton(kTimeScaleSeconds);
    // An offset of 260 is ten cells of 100 ms, so the left edge stands at 1000 ms. On the seconds
    // scale a cell lasts 1000 ms, which puts the same time one cell in, at 26.
    EXPECT_EQ(tm->GetTrack()->GetSubItemHOffset(), 26);
    EXPECT_FLOAT_EQ(tm->GetZoom(), 10.0f);
    EXPECT_EQ(dynamic_cast<CUIKButton*>(frame->GetControl(kTimeScaleMilliseconds))->GetCheck(), 0);
    int start = 0, end = 0;
    // Zoom 10 makes each cell 1000 ms long, so 2500 ms falls into the cell from 2000 to 3000.
    tm->GetCellRange(2500.0f, &start, &end);
    EXPECT_EQ(start, 2000);
    EXPECT_EQ(end, 3000);
    EXPECT_TRUE(LooksAsKept("timemanager-seconds"));
}

TEST_F(TimeManagerTest, AnEmptyCellOffersTheInsertsAndTheEndLoopWhileALoopIsPending) {
    Lined("Looper");
    using Items = std::vector<std::pair<UINT, std::string>>;
    const Items inserts = {{kTimeInsertScript, "Insert Script"},
                           {kTimeInsertBlockingScript, "Insert Blocking Script"},
                           {kTimeInsertDeActivateScript, "Insert DeActivate Script"},
                           {kTimeInsertStartLoop, "Insert Start Loop"},
                           {kTimeInsertSynchro, "Insert Synchro"}};
    EXPECT_EQ(MenuOf(60), inserts);
    // The command works after the menu has closed because the right click already made the cell at
    // x 60 the one to insert into.
    Command(kTimeInsertStartLoop);
    ASSERT_NE(tm->GetPendingStartLoop(), nullptr);
    // Only the fourth entry changes while a loop is pending: the end loop takes the place of the
    // start loop.
    Items pending = inserts;
    pending[3] = {kTimeInsertEndLoop, "Insert End Loop"};
    EXPECT_EQ(MenuOf(200), pending);
    Command(kTimeInsertEndLoop);
    EXPECT_EQ(tm->GetPendingStartLoop(), nullptr);
    EXPECT_EQ(MenuOf(300), inserts);
}

TEST_F(TimeManagerTest, EndLoopAfterItsStartLoopWasDeletedInsertsNothing) {
    TimeLine* line = Lined("Breaker");
    QzParameterLocal* flag = CreateQzParameterLocal("Flag", kTimeBooleanGuid);
    dialogs.boolAnswer = flag ? flag->GetID() : 0;
    Notify(ZelkTrackCtrl::kLeftClick, 60);
    Command(kTimeInsertStartLoop);
    ASSERT_EQ(line->GetEventCount(), 1);
    Notify(ZelkTrackCtrl::kLeftClick, 60);
    // Deleting the event must also end the pending loop. Otherwise the end loop inserted below
    // would refer to an event that no longer exists.
    Command(kTimeDeleteEvent);
    EXPECT_EQ(line->GetEventCount(), 0);
    Notify(ZelkTrackCtrl::kLeftClick, 200);
    Command(kTimeInsertEndLoop);
    EXPECT_EQ(line->GetEventCount(), 0) << "nothing refers to the deleted start loop";
    // A pending loop of another time line is not closed here.
    TimeLine* other = Lined("Other");
    // The start loop now goes into row 0 and the end loop is tried in row 1. Both counts are
    // checked, since the end must land neither in the clicked line nor in the one that holds the
    // start.
    Notify(ZelkTrackCtrl::kLeftClick, 60, 0, 0);
    Command(kTimeInsertStartLoop);
    ASSERT_EQ(line->GetEventCount(), 1);
    Notify(ZelkTrackCtrl::kLeftClick, 200, 1, 0);
    Command(kTimeInsertEndLoop);
    EXPECT_EQ(other->GetEventCount(), 0);
    EXPECT_EQ(line->GetEventCount(), 1);
}

TEST_F(TimeManagerTest, ACellOfThreeEventsGivesThreeSubmenus) {
    TimeLine* line = Lined("Crowd");
    QzBehavior* script = nullptr;
    Lined("Actor", &script);
    // The three times 10, 40 and 70 ms all lie in cell 0, which covers [0, 100). The script comes
    // from the second row, as any script will do here.
    ASSERT_EQ(line->InsertScriptEvent(script->GetID(), 10.0f), 0);
    ASSERT_EQ(line->InsertScriptEvent(script->GetID(), 40.0f), 0);
    ASSERT_EQ(line->InsertScriptEvent(script->GetID(), 70.0f), 0);
    std::vector<std::vector<UINT>> submenus;
    MenuOf(10, &submenus);
    // The command IDs run on in threes, one group for each event in time order. 46004 is thus the
    // second action of the second event, and the dialog it opens shows that event's 40 ms.
    const std::vector<std::vector<UINT>> expected = {
        {46000, 46001, 46002}, {46003, 46004, 46005}, {46006, 46007, 46008}};
    EXPECT_EQ(submenus, expected);
    dialogs.answer[0] = 0;
    dialogs.answer[1] = 0;
    // 55 lies between the neighbours at 10 and 70, so the event keeps its place in the list and
    // std::next still finds it.
    dialogs.answer[2] = 55;
    Command(46004);
    EXPECT_EQ(dialogs.shown, (std::vector<int>{0, 0, 40})) << "Edit Time of the second event";
    std::list<TimeEvent*> events;
    line->GetEventsInRange(0.0f, 100.0f, events);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FLOAT_EQ((*std::next(events.begin()))->GetLineTime(), 55.0f);
    // A left click on the crowded cell selects nothing.
    Notify(ZelkTrackCtrl::kLeftClick, 10);
    // With three candidates in the cell there is no single event to make current.
    EXPECT_EQ(tm->GetCurrentEvent(), nullptr);
}

TEST_F(TimeManagerTest, InsertScriptClearsTheSceneStartFlagAndTellsTheSchematic) {
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Scripted", &script);
    scene->SetObjectFlags(script, 1 | 8);
    ASSERT_EQ(scene->GetObjectFlags(script) & 1u, 1u);
    // Listening starts before the command, so the one notification it sends is counted.
    uiktest::Recorder* heard = Listen(51);
    Notify(ZelkTrackCtrl::kLeftClick, 60);
    Command(kTimeInsertScript);
    EXPECT_EQ(dialogs.shownGuid, kTimeScriptGuid);
    // answerValue is still 0 here, so OK accepts the script that the dialog offered.
    EXPECT_EQ(dialogs.shownValue, script->GetID()) << "the row's first script is offered";
    EXPECT_EQ(scene->GetObjectFlags(script) & 1u, 0u);
    EXPECT_EQ(heard->heard, 1);
    ASSERT_EQ(line->GetEventCount(), 1);
    EXPECT_EQ(line->GetEvent(0)->GetType(), QZTIMEEVENT_SCRIPT);
    // Content x 60 is in cell 2, whose start is 200 ms, although the click itself stands for about
    // 230 ms.
    EXPECT_FLOAT_EQ(line->GetEvent(0)->GetLineTime(), 200.0f) << "at the cell's start";
    // The first insertion cleared bit 1, so it is set again to show that a deactivation leaves it
    // alone.
    scene->SetObjectFlags(script, 1 | 8);
    Notify(ZelkTrackCtrl::kLeftClick, 120);
    Command(kTimeInsertDeActivateScript);
    EXPECT_EQ(scene->GetObjectFlags(script) & 1u, 1u) << "a deactivation leaves the flag";
    EXPECT_EQ(heard->heard, 1);
    ASSERT_EQ(line->GetEventCount(), 2);
    EXPECT_EQ(line->GetEvent(1)->GetType(), QZTIMEEVENT_DEACTIVATESCRIPT);
    EXPECT_FLOAT_EQ(line->GetEvent(1)->GetLineTime(), 400.0f) << "at its cell's start";
    // From here the dialogs answer Cancel, so the click in a free cell and the command after it
    // must leave both events as they are.
    dialogs.ok = 0;
    Notify(ZelkTrackCtrl::kLeftClick, 300);
    Command(kTimeInsertBlockingScript);
    EXPECT_EQ(line->GetEventCount(), 2) << "Cancel changes nothing";
}

TEST_F(TimeManagerTest, EditTimeWritesMinutesSecondsAndMilliseconds) {
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Timed", &script);
    ASSERT_EQ(line->InsertBlockingScriptEvent(script->GetID(), 61234.0f), 0);
    tm->SetZoom(1.0f);
    // The content x of 61234 ms is 15920, which is in cell 612 and so finds the event in [61200,
    // 61300).
    Notify(ZelkTrackCtrl::kLeftClick, 61234 * 26 / 100);
    ASSERT_NE(tm->GetCurrentEvent(), nullptr);
    dialogs.answer[0] = 2;
    dialogs.answer[1] = 0;
    dialogs.answer[2] = 5;
    Command(kTimeEditTime);
    EXPECT_EQ(dialogs.shown, (std::vector<int>{1, 1, 234}));
    // 2 minutes, 0 seconds and 5 ms make 2 * 60000 + 0 + 5 = 120005.
    EXPECT_FLOAT_EQ(line->GetEvent(0)->GetRelativeTime(), 120005.0f);
}

TEST_F(TimeManagerTest, DraggingAnEventMovesItToAFreeCellOnly) {
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Dragged", &script);
    line->InsertScriptEvent(script->GetID(), 250.0f);
    line->InsertScriptEvent(script->GetID(), 450.0f);
    // The events stand in cells 2 and 4. An answer of 1 means that the view has taken up the drag.
    EXPECT_EQ(Notify(ZelkTrackCtrl::kLeftBeginDrag, 65), 1);
    EXPECT_NE(tm->GetDraggedEvent(), nullptr);
    Notify(ZelkTrackCtrl::kLeftDrag, 117);
    // The drop time is that of the pointer, 117 * 100 / 26 = 450, and is not yet moved to the
    // start of a cell.
    EXPECT_EQ(tm->GetDropTime(), 450);
    Notify(ZelkTrackCtrl::kLeftEndDrag, 117);
    std::list<TimeEvent*> events;
    EXPECT_EQ(line->GetEventsInRange(200.0f, 300.0f, events), 1) << "a taken cell moves nothing";
    Notify(ZelkTrackCtrl::kLeftBeginDrag, 65);
    // Content x 170 is about 653 ms, in the free cell 6, so the event must end at 600.
    Notify(ZelkTrackCtrl::kLeftDrag, 170);
    Notify(ZelkTrackCtrl::kLeftEndDrag, 170, 0, 0);
    ASSERT_EQ(line->GetEventsInRange(600.0f, 700.0f, events), 1) << "moved to the free cell's start";
    EXPECT_FLOAT_EQ(events.front()->GetLineTime(), 600.0f);
    // -1 and null are the state without a drag, restored once the button is let go.
    EXPECT_EQ(tm->GetDropTime(), -1);
    EXPECT_EQ(tm->GetDraggedEvent(), nullptr);
}

TEST_F(TimeManagerTest, DeletingTheLastTimeLineRemovesTheRow) {
    Lined("Solo");
    Lined("Pair");
    // A row carries its object's ID in the item data, not a pointer, so the object has to be
    // looked up again through the engine.
    auto* pair = static_cast<QzBeObject*>(
        QzGetObject(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(tm->GetTrack()->GetItemData(1)))));
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(QzGetTimeManager()->AddTimeLine(pair), nullptr);
    tm->FillTracks();
    ASSERT_EQ(tm->GetTrack()->GetSubItemCount(1), 2);
    // A click chooses the sub-row that the delete command works on: first the second time line,
    // then the one left.
    Notify(ZelkTrackCtrl::kLeftClick, 60, 1, 1);
    Command(kTimeDeleteTimeLine);
    EXPECT_EQ(tm->GetTrack()->GetSubItemCount(1), 1);
    Notify(ZelkTrackCtrl::kLeftClick, 60, 1, 0);
    Command(kTimeDeleteTimeLine);
    EXPECT_EQ(tm->GetTrack()->GetItemCount(), 1) << "the object's row went with its last time line";
    // A subItem of -1 addresses the object's own row, which Delete Object removes together with
    // its time line.
    Notify(ZelkTrackCtrl::kLeftClick, 60, 0, -1);
    Command(kTimeDeleteObject);
    EXPECT_EQ(tm->GetTrack()->GetItemCount(), 0);
    EXPECT_EQ(QzGetTimeManager()->GetTimeLinedObjectsCount(), 0);
}

TEST_F(TimeManagerTest, ARowWhoseTimeLineWentElsewhereIsNotUsed) {
    TimeLine* line = Lined("Vanishing");
    // Removed through the manager without telling the view, so the row stays behind. Looking the
    // time line up afresh gives null instead of a pointer to a deleted object.
    QzGetTimeManager()->RemoveTimeLine(line);
    EXPECT_EQ(tm->ResolveTimeLine(0, 0), nullptr);
    // The five insert commands are still offered on such a row; the command itself has to stop
    // before it opens a dialog.
    EXPECT_EQ(MenuOf(60).size(), 5u);
    Command(kTimeInsertScript);
    EXPECT_EQ(dialogs.parameterRuns, 0) << "no time line, no insert";
    // Carries out any pending paint now, while the row still has no time line behind it.
    tm->GetTrack()->UpdateWindow();
}

// The track drawn into a memory bitmap of 520 x 32 pixels.
class TrackPixels {
public:
    TrackPixels(TimeManagerView* view) {
        HDC screen = ::GetDC(nullptr);
        dc_ = ::CreateCompatibleDC(screen);
        // The bitmap is made from the screen's DC because a new memory DC holds a monochrome one,
        // and a bitmap compatible with that would lose the colours.
        bitmap_ = ::CreateCompatibleBitmap(screen, 520, 32);
        ::ReleaseDC(nullptr, screen);
        old_ = ::SelectObject(dc_, bitmap_);
        // White first: only what the track draws is black.
        ::PatBlt(dc_, 0, 0, 520, 32, WHITENESS);
        // Draws the first time line of the first row directly, without a window or a paint
        // message. The pixels show the view's state at construction, so a test builds a new object
        // after each change.
        DrawTimeLineTrack(view->GetTrack(), 0, 0, CDC::FromHandle(dc_), RECT{0, 0, 520, 32}, view);
    }
    // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected into
    // a DC.
    ~TrackPixels() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    // A COLORREF has red in the lowest byte. The outer bytes are swapped here so that the expected
    // values read as 0xRRGGBB: a COLORREF of 0x000096 comes back as 0x960000.
    std::uint32_t At(int x, int y) const {
        const COLORREF c = ::GetPixel(dc_, x, y);
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }

private:
    // These handles belong to the object and are freed in its destructor, so it is handed on by
    // reference and not copied.
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

TEST_F(TimeManagerTest, TheTrackDrawsRulerTicksMarkersAndTheDropCell) {
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Painted", &script);
    // One event alone in cell 2, then two sharing cell 4, to compare a single marker with the one
    // drawn for a crowded cell.
    line->InsertScriptEvent(script->GetID(), 250.0f);
    line->InsertScriptEvent(script->GetID(), 400.0f);
    line->InsertScriptEvent(script->GetID(), 450.0f);
    {
        TrackPixels p(tm);
        EXPECT_EQ(p.At(40, 3), 0xDCDCDCu) << "the ruler";
        EXPECT_EQ(p.At(40, 0), 0x000000u) << "the black line above the ruler";
        // Ticks stand at the start of each cell, every 26 pixels, and their shade depends on
        // whether the cell's number is even or odd.
        EXPECT_EQ(p.At(0, 5), 0x646464u) << "an even tick at the left edge";
        EXPECT_EQ(p.At(26, 20), 0x969696u) << "an odd tick below the ruler";
        EXPECT_EQ(p.At(65, 23), 0xC8C8C8u) << "the script event's ellipse, centred at x + 13 of [200, 300)";
        // The centre of cell 4, 4 * 26 + 13.
        EXPECT_EQ(p.At(117, 23), 0x808080u) << "two events: one rectangle";
        EXPECT_EQ(p.At(109, 20), 0x000000u) << "its frame";
        EXPECT_EQ(p.At(65, 16), 0x000000u) << "the ellipse's outline";
    }
    // Events put in through the engine: the track is told to repaint.
    tm->GetTrack()->Invalidate();
    EXPECT_TRUE(LooksAsKept("timemanager-events"));
    // A click makes the cell's event current: it is outlined in red.
    Notify(ZelkTrackCtrl::kLeftClick, 65);
    {
        TrackPixels p(tm);
        EXPECT_EQ(p.At(65, 16), 0xFF0000u) << "the current event's outline";
    }
    EXPECT_TRUE(LooksAsKept("timemanager-current-event"));
    Notify(ZelkTrackCtrl::kLeftBeginDrag, 65);
    Notify(ZelkTrackCtrl::kLeftDrag, 117);
    {
        TrackPixels p(tm);
        // Two pixels inside cell 4, which starts at 104, so the probe misses the tick on its edge.
        // The cell already holds two events, hence the dark red.
        EXPECT_EQ(p.At(106, 20), 0x960000u) << "a taken drop cell";
    }
    EXPECT_TRUE(LooksAsKept("timemanager-drop-taken"));
    Notify(ZelkTrackCtrl::kLeftDrag, 170);
    {
        TrackPixels p(tm);
        // Cell 6 starts at 156 and holds no event; the probe is again two pixels in.
        EXPECT_EQ(p.At(158, 20), 0x969696u) << "a free drop cell";
    }
    EXPECT_TRUE(LooksAsKept("timemanager-drop-free"));
}

TEST_F(TimeManagerTest, AddTimeLineMakesARowThenMoreSubRows) {
    Qz3dEntity* walker = Add(CreateQz3dEntity("Walker"));
    // The add command asks for an object through the parameter dialog, and this ID is the answer
    // it gets.
    dialogs.answerValue = walker->GetID();
    Command(kTimeAddTimeLine);
    EXPECT_EQ(dialogs.shownGuid, kTimeBehavioralObjectGuid);
    ASSERT_EQ(tm->GetTrack()->GetItemCount(), 1);
    EXPECT_STREQ(tm->GetTrack()->GetItemText(0), "Walker");
    EXPECT_STREQ(tm->GetTrack()->GetSubItemText(0, 0), "TimeLine");
    // The same object is chosen again, so it must gain a second sub-row and not a second row.
    Command(kTimeAddTimeLine);
    EXPECT_EQ(tm->GetTrack()->GetItemCount(), 1);
    EXPECT_EQ(tm->GetTrack()->GetSubItemCount(0), 2);
    EXPECT_EQ(QzGetTimeManager()->GetTimeLineCount(walker), 2);
    EXPECT_STREQ(QzGetTimeManager()->GetTimeLine(walker, 1)->GetName(), "TimeLine");
    dialogs.ok = 0;
    Command(kTimeAddTimeLine);
    EXPECT_EQ(QzGetTimeManager()->GetTimeLineCount(walker), 2) << "Cancel adds nothing";
}

// A command that changes the time lines marks the composition modified;
// one cancelled does not.
TEST_F(TimeManagerTest, ChangedTimeLinesMarkTheCompositionModified) {
    Qz3dEntity* walker = Add(CreateQz3dEntity("Walker"));
    dialogs.answerValue = walker->GetID();
    // Set back after the entity was added, so that only the commands below can raise the flag.
    GetHost()->SetLevelModified(0);
    dialogs.ok = 0;
    Command(kTimeAddTimeLine);
    EXPECT_EQ(GetHost()->IsLevelModified(), 0) << "a cancelled time line";
    dialogs.ok = 1;
    Command(kTimeAddTimeLine);
    EXPECT_EQ(GetHost()->IsLevelModified(), 1) << "a new time line";
    GetHost()->SetLevelModified(0);
    Notify(ZelkTrackCtrl::kLeftClick, 60, 0, 0);
    EXPECT_EQ(GetHost()->IsLevelModified(), 0) << "a click on a cell";
    Command(kTimeDeleteTimeLine);
    EXPECT_EQ(GetHost()->IsLevelModified(), 1) << "a deleted time line";
}

// Every insertion takes the start of the cell last clicked as its time.
TEST_F(TimeManagerTest, InsertionsTakeTheClickedCellsStart) {
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Timed", &script);
    dialogs.synchroAnswer = QzGetTimeManager()->GetTimeSynchroByName("Meet");
    dialogs.answerValue = script->GetID();
    struct Insert {
        UINT command;
        int cell, type;
    } inserts[] = {{kTimeInsertSynchro, 3, QZTIMEEVENT_SYNCHRO}, {kTimeInsertScript, 7, QZTIMEEVENT_SCRIPT}};
    for (const Insert& i : inserts) {
        // Clicks 20 pixels into the cell so that its start and the clicked time differ. For cell 3
        // that is x 98, about 376 ms, and the event must stand at 300.
        Notify(ZelkTrackCtrl::kLeftClick, i.cell * 26 + 20);
        Command(i.command);
    }
    ASSERT_EQ(line->GetEventCount(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(line->GetEvent(k)->GetType(), inserts[k].type) << k;
        EXPECT_FLOAT_EQ(line->GetEvent(k)->GetLineTime(), inserts[k].cell * 100.0f) << k;
    }
}

TEST_F(TimeManagerTest, EditChangesTheScriptTheLoopParameterAndTheSynchro) {
    QzBehavior* first = nullptr;
    TimeLine* line = Lined("Edited", &first);
    QzBehavior* second = CreateQzBehavior("Second");
    level->AddObject(second);
    line->InsertScriptEvent(first->GetID(), 250.0f);
    dialogs.answerValue = second->GetID();
    Notify(ZelkTrackCtrl::kLeftDoubleClick, 65);
    EXPECT_EQ(dialogs.shownValue, first->GetID());
    EXPECT_EQ(static_cast<ScriptTimeEventBase*>(line->GetEvent(0))->GetScript(), second->GetID());
    QzParameterLocal* oldFlag = CreateQzParameterLocal("Old", kTimeBooleanGuid);
    QzParameterLocal* newFlag = CreateQzParameterLocal("New", kTimeBooleanGuid);
    ASSERT_NE(oldFlag, nullptr);
    // The start loop is returned as an event and not as an error code, because the end loop has to
    // be linked to it.
    TimeEventStartLoop* start = line->InsertStartLoopEvent(500.0f);
    ASSERT_EQ(line->InsertEndLoopEvent(oldFlag->GetID(), start, 900.0f), 0);
    dialogs.boolAnswer = newFlag->GetID();
    // 500 ms is x 130, right on the edge of cell 5; one more pixel puts the click inside it.
    Notify(ZelkTrackCtrl::kLeftClick, 500 * 26 / 100 + 1);
    ASSERT_EQ(tm->GetCurrentEvent(), start);
    Command(kTimeEdit);
    // The parameter is kept by the end loop, so editing the start has to follow GetEndLoop both to
    // show the old value and to store the new one.
    EXPECT_EQ(dialogs.shownBool, oldFlag->GetID()) << "a start loop edits its end loop";
    EXPECT_EQ(start->GetEndLoop()->GetParameter(), newFlag->GetID());
    TimeSynchro* meet = QzGetTimeManager()->GetTimeSynchroByName("Meet");
    TimeSynchro* other = QzGetTimeManager()->GetTimeSynchroByName("Other");
    ASSERT_EQ(line->InsertSynchroEvent(meet, 1500.0f), 0);
    dialogs.synchroAnswer = other;
    Notify(ZelkTrackCtrl::kLeftClick, 1500 * 26 / 100 + 1);
    Command(kTimeEdit);
    EXPECT_EQ(static_cast<TimeEventSynchro*>(tm->GetCurrentEvent())->GetSynchro(), other);
}

TEST_F(TimeManagerTest, TraceModeMarksTheCurrentTime) {
    Lined("Traced");
    GetHost()->SetTraceMode(1);
    {
        TrackPixels p(tm);
        // Time 0 falls on the even tick of cell 0, so the red mark must cover the tick here and
        // the black line at the top.
        EXPECT_EQ(p.At(0, 5), 0xFF0000u) << "the time line's current time, 0";
        EXPECT_EQ(p.At(0, 0), 0xFF0000u) << "from the row's top";
    }
    EXPECT_TRUE(LooksAsKept("timemanager-trace"));
    // Scrolled one cell on, time 0 lies left of the track: its edge shows
    // the odd cell's tick, not the mark.
    tm->GetTrack()->SetSubItemHOffset(26);
    {
        TrackPixels p(tm);
        // Row 20 lies below the ruler, where the tick of cell 1, now at the left edge, shows its
        // odd shade.
        EXPECT_EQ(p.At(0, 20), 0x969696u);
    }
    tm->GetTrack()->SetSubItemHOffset(0);
    // Trace mode belongs to the host and not to the view, so it is switched off again here. The
    // last drawing checks that the even tick comes back.
    GetHost()->SetTraceMode(0);
    TrackPixels p(tm);
    EXPECT_EQ(p.At(0, 5), 0x646464u);
}

TEST_F(TimeManagerTest, ResizingMovesTheTrackAndTheStripOnly) {
    RECT closeBefore = frame->GetGraphicItem(kTimeCloseSetup)->GetRect();
    frame->MoveWindow(RECT{0, 0, 600, 250});
    WinPumpMessages();
    RECT track{0, 0, 0, 0};
    tm->GetTrack()->GetWindowRect(&track);
    // The track keeps its margins to the frame: 600 - 6 = 594 wide and 250 - 21 = 229 high.
    EXPECT_EQ(track.right - track.left, 594);
    EXPECT_EQ(track.bottom - track.top, 229);
    EXPECT_EQ(frame->GetGraphicItem(16)->GetRect().right, 600);
    EXPECT_EQ(frame->GetGraphicItem(17)->GetRect().bottom, 250);
    EXPECT_EQ(frame->GetGraphicItem(kTimeCloseSetup)->GetRect().left, closeBefore.left) << "Close Setup stays";
    EXPECT_TRUE(LooksAsKept("timemanager-resized"));
}

TEST_F(TimeManagerTest, ARightClickOnTheZoomButtonResetsTheZoomOnly) {
    PressButton(kTimeScaleSeconds);
    tm->GetTrack()->SetSubItemHOffset(52);
    // Notices from the toolbar's zoom button arrive through the same handler as the track's and
    // are told apart by idFrom.
    NMHDR header{nullptr, kTimeZoom, static_cast<UINT>(NM_RCLICK)};
    ZELKTRACKNMHDR r{};
    r.hdr = header;
    tm->OnTrackNotify(&r);
    // The zoom falls from 10 to 1, while the scroll offset and the checked scale button stay as
    // they were.
    EXPECT_FLOAT_EQ(tm->GetZoom(), 1.0f);
    EXPECT_EQ(tm->GetTrack()->GetSubItemHOffset(), 52);
    EXPECT_EQ(dynamic_cast<CUIKButton*>(frame->GetControl(kTimeScaleSeconds))->GetCheck(), 1);
    r.hdr.idFrom = kTimeAddTimeLine;
    r.hdr.code = ZelkTrackCtrl::kLeftClick;
    EXPECT_EQ(tm->OnTrackNotify(&r), 0) << "another control's notice is ignored";
}

TEST_F(TimeManagerTest, RenameEditsTheNameInPlace) {
    TimeLine* line = Lined("Named");
    // A negative content x lies left of the track, in the column of names.
    Notify(ZelkTrackCtrl::kLeftClick, -50);
    Command(kTimeRenameTimeLine);
    CWnd* edit = tm->GetTrack()->GetDlgItem(ZelkTrackCtrl::kNameEditId);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsWindowVisible());
    CString shown;
    edit->GetWindowText(shown);
    EXPECT_STREQ(shown.GetString(), "TimeLine");
    EXPECT_TRUE(LooksAsKept("timemanager-renaming"));
    struct Case {
        const char* typed;
        const char* name;
    };
    // The cases depend on their order: the empty text must leave the name that the first case
    // gave.
    for (const Case& c : {Case{"Walk Cycle", "Walk Cycle"}, Case{"", "Walk Cycle"}}) {
        Notify(ZelkTrackCtrl::kLeftClick, -50);
        Command(kTimeRenameTimeLine);
        edit->SetWindowText(c.typed);
        // Sends the notice the edit would send on losing the focus, which ends the renaming
        // whether or not the test's window ever had it.
        tm->GetTrack()->SendMessage(WM_COMMAND, MAKEWPARAM(ZelkTrackCtrl::kNameEditId, EN_KILLFOCUS), 0);
        EXPECT_STREQ(line->GetName(), c.name) << c.typed;
        EXPECT_STREQ(tm->GetTrack()->GetSubItemText(0, 0), c.name);
        EXPECT_EQ(tm->GetTrack()->GetSubItemCount(0), 1);
        // The name changed on the same time line; no new one was made in its place.
        EXPECT_EQ(tm->ResolveTimeLine(0, 0), line);
        EXPECT_FALSE(edit->IsWindowVisible());
    }
    EXPECT_TRUE(LooksAsKept("timemanager-renamed"));
}

TEST_F(TimeManagerTest, TheRealParameterDialogOffersTheRowsFirstScript) {
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Real", &script);
    // Null takes out the recorded dialogs and brings the real ones back.
    SetTimeManagerDialogs(nullptr);
    std::string title;
    WinSetModalScript([&](const WinModalState& m) -> BOOL {
        // The recorded title also marks that a dialog has been answered, so only the first one is
        // confirmed and a later one would be cancelled.
        if (m.kind != WinModalKind::Dialog || !title.empty()) return FALSE;
        char text[128] = {};
        ::GetWindowText(m.window, text, sizeof text);
        title = text;
        ::SendMessage(m.window, WM_COMMAND, IDOK, 0);
        return TRUE;
    });
    Notify(ZelkTrackCtrl::kLeftClick, 60);
    Command(kTimeInsertScript);
    WinSetModalScript(nullptr);
    EXPECT_FALSE(title.empty()) << "the schematic's parameter dialog ran";
    ASSERT_EQ(line->GetEventCount(), 1);
    EXPECT_EQ(static_cast<ScriptTimeEventBase*>(line->GetEvent(0))->GetScript(), script->GetID());
}

// Each kind of event has its brush, and the ruler counts again from the
// cell of a blocking event: two cells on, it reads the time of two cells.
TEST_F(TimeManagerTest, MarkersByKindAndTheRulerCountsFromABlockingEvent) {
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Kinds", &script);
    TimeSynchro* meet = QzGetTimeManager()->GetTimeSynchroByName("Meet");
    struct Kind {
        const char* name;
        std::function<QZERROR(float)> insert;
        std::uint32_t brush;
        bool blocking;
        const char* picture;
    };
    const QZ_ID id = script->GetID();
    const Kind kinds[] = {
        {"script", [&](float t) { return line->InsertScriptEvent(id, t); }, 0xC8C8C8u, false, "timemanager-script"},
        {"blocking", [&](float t) { return line->InsertBlockingScriptEvent(id, t); }, 0xB0B0B0u, true,
         "timemanager-blocking-script"},
        {"deactivate", [&](float t) { return line->InsertDeActivateScriptEvent(id, t); }, 0x808080u, false,
         "timemanager-deactivate"},
        {"synchro", [&](float t) { return line->InsertSynchroEvent(meet, t); }, 0xC8C8C8u, true, "timemanager-synchro"},
    };
    // The label of a cell: its ruler pixels left of the next tick.
    using Label = std::vector<std::uint32_t>;
    // Takes rows 1 to 12 and columns 2 to 24 of a cell, which leaves out the black line above the
    // ruler and the ticks on both sides.
    auto labelAt = [](const TrackPixels& p, int cell) {
        Label pixels;
        for (int y = 1; y < 13; ++y)
            for (int x = cell * 26 + 2; x < cell * 26 + 25; ++x) pixels.push_back(p.At(x, y));
        return pixels;
    };
    // The label of cell 2 on an empty line reads 200 ms and serves as the reference, so the test
    // compares pixels and need not read text.
    Label twoCells;
    {
        TrackPixels empty(tm);
        twoCells = labelAt(empty, 2);
    }
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // 250 ms is in cell 2. After a blocking event there the count restarts at that cell, so
        // cell 4 reads 200 ms like the reference; otherwise it reads 400 ms and the pixels differ.
        ASSERT_EQ(k.insert(250.0f), 0);
        TrackPixels p(tm);
        EXPECT_EQ(p.At(65, 23), k.brush);
        EXPECT_EQ(labelAt(p, 4) == twoCells, k.blocking) << "cell 4 reads 200 ms only after a blocking event";
        tm->GetTrack()->Invalidate();
        EXPECT_TRUE(LooksAsKept(k.picture));
        // The line is emptied again, so that each kind is drawn alone and GetEvent(0) is the one
        // just inserted.
        line->RemoveEvent(line->GetEvent(0), 1);
    }
}

// A loop shows as two half discs, the start open to the right and the end
// open to the left.
TEST_F(TimeManagerTest, ALoopShowsItsStartAndItsEnd) {
    TimeLine* line = Lined("Looped");
    TimeEventStartLoop* start = line->InsertStartLoopEvent(250.0f);
    ASSERT_NE(start, nullptr);
    // The view's own work parameter serves as the loop's parameter. The start lies in cell 2 and
    // the end in cell 6, so both halves stand alone.
    ASSERT_EQ(line->InsertEndLoopEvent(tm->GetWorkParameterId(), start, 650.0f), 0);
    tm->GetTrack()->Invalidate();
    EXPECT_TRUE(LooksAsKept("timemanager-loop"));
}

TEST_F(TimeManagerTest, MenusOfTheObjectRowAndOfTheTimeLinesName) {
    Lined("Named");
    using Items = std::vector<std::pair<UINT, std::string>>;
    // The object's row and the time line's name open different menus, though both begin with a
    // title entry holding the name and a separator.
    EXPECT_EQ(MenuOf(60, nullptr, -1), (Items{{kTimeMenuTitle, "Named"}, {0, ""}, {kTimeDeleteObject, "Delete"}}));
    EXPECT_EQ(
        MenuOf(-20),
        (Items{
            {kTimeMenuTitle, "TimeLine"}, {0, ""}, {kTimeRenameTimeLine, "Rename"}, {kTimeDeleteTimeLine, "Delete"}}));
}

TEST_F(TimeManagerTest, ClicksTellTheSelectionAndACrowdedCellIsNotDragged) {
    // The selection text goes to the status bar, so one has to exist. A fatal failure inside the
    // helper would only leave the helper, hence the wrapper that ends the test too.
    ASSERT_NO_FATAL_FAILURE(GiveStatusBar());
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Clicked", &script);
    line->InsertScriptEvent(script->GetID(), 250.0f);
    // 410 and 450 both lie in cell 4, so that cell has no single event to select or to drag.
    line->InsertScriptEvent(script->GetID(), 410.0f);
    line->InsertScriptEvent(script->GetID(), 450.0f);
    auto selection = [this] {
        CUIKGraphicItem* pane = bar->GetGraphicItem(kStatusSelection);
        return pane ? std::string(static_cast<const char*>(pane->GetItemText())) : "<no pane>";
    };
    char described[QZ_TIMEEVENT_DESCRIPTION_SIZE] = {};
    // The expected text is asked of the event itself, so the test does not fix the wording of
    // descriptions.
    line->GetEvent(0)->GetDescription(described, sizeof described);
    Notify(ZelkTrackCtrl::kLeftClick, 65);
    EXPECT_EQ(selection(), described);
    Notify(ZelkTrackCtrl::kLeftClick, 117);
    EXPECT_EQ(selection(), "Nothing Selected");
    tm->GetTrack()->Invalidate();
    EXPECT_TRUE(LooksAsKept("timemanager-crowded-cell-clicked"));
    EXPECT_EQ(Notify(ZelkTrackCtrl::kLeftBeginDrag, 117), 0) << "two events in the cell";
    EXPECT_EQ(tm->GetDraggedEvent(), nullptr);
}

TEST_F(TimeManagerTest, ATimeThatPassesTheNextEventIsRefusedOnTheConsole) {
    qztest::Console console;
    QzBehavior* script = nullptr;
    TimeLine* line = Lined("Ordered", &script);
    line->InsertScriptEvent(script->GetID(), 100.0f);
    line->InsertScriptEvent(script->GetID(), 300.0f);
    // Content x 26 is the first pixel of cell 1, which covers [100, 200) and holds the first
    // event.
    Notify(ZelkTrackCtrl::kLeftClick, 26);
    ASSERT_NE(tm->GetCurrentEvent(), nullptr);
    // Minutes and seconds stay 0, so the new time is 400 ms and would pass the second event at
    // 300. The edit must write one line, beep once and leave the time at 100.
    dialogs.answer[2] = 400;
    Command(kTimeEditTime);
    EXPECT_EQ(console.Lines(), (std::vector<std::string>{"Invalid Occuring Time"}));
    EXPECT_EQ(console.Beeps(), (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(line->GetEvent(0)->GetRelativeTime(), 100.0f);
}

// An engine step in trace mode and a rewind repaint the track at once.
TEST_F(TimeManagerTest, EngineStepsAndRewindsRepaintTheTrack) {
    Lined("Stepped");
    WinPumpMessages();
    HWND track = tm->GetTrack()->GetSafeHwnd();
    for (std::uint32_t notification : {28u, 34u}) {
        // Paints the track green from outside, as a mark that only a repaint can remove.
        HDC dc = ::GetDC(track);
        const RECT all{0, 0, 4000, 4000};
        HBRUSH green = ::CreateSolidBrush(RGB(0, 255, 0));
        ::FillRect(dc, &all, green);
        ::DeleteObject(green);
        ASSERT_EQ(::GetPixel(dc, 5, 5), RGB(0, 255, 0));
        app.center->SendNotification(notification, nullptr, nullptr);
        // No messages are pumped after the notification, so the green can only be gone if the
        // repaint took place within the call.
        EXPECT_NE(::GetPixel(dc, 5, 5), RGB(0, 255, 0)) << notification;
        ::ReleaseDC(track, dc);
    }
}

TEST_F(TimeManagerTest, EachMouseModeHasItsCursor) {
    auto cursorOf = [](UINT resource) -> HCURSOR {
        // The table of resource numbers and the table of loaded cursors share their indices, 15
        // entries each; an unknown number gives null.
        for (int i = 0; i < 15; ++i)
            if (kUICursorIds[i] == resource) return theUICursors[i];
        return nullptr;
    };
    // Were the two cursors equal, or both not found, the checks below could not tell the modes
    // apart.
    ASSERT_NE(cursorOf(352), cursorOf(357));
    auto checked = [this](UINT id) { return dynamic_cast<CUIKButton*>(frame->GetControl(id))->GetCheck(); };
    PressButton(kTimeZoom);
    EXPECT_EQ(::GetCursor(), cursorOf(352));
    PressButton(kTimePan);
    EXPECT_EQ(::GetCursor(), cursorOf(357));
    EXPECT_EQ(checked(kTimeZoom), 0) << "one mouse mode at a time";
    PressButton(kTimeZoom);
    EXPECT_EQ(checked(kTimePan), 0);
    // Zoom mode is on at this point. The first press switches to pan and the second leaves it, so
    // the arrow must return.
    PressButton(kTimePan);
    PressButton(kTimePan);
    EXPECT_EQ(::GetCursor(), theArrowCursor);
}

TEST_F(TimeManagerTest, TheLevelsSceneShowsTheLevelsNameAndAnotherSceneItsOwn) {
    CUIKString context;
    // The scene gets a name of its own, so the text Level can only come from the level.
    level->GetLevelScene()->SetName("Stage");
    app.center->SendNotification(43, nullptr, nullptr);
    frame->GetGraphicItem(23)->GetText(&context);
    EXPECT_STREQ(static_cast<const char*>(context), "Level");
    QzScene* street = CreateQzScene("Street");
    ASSERT_NE(street, nullptr);
    // The new scene joins the level before it is launched. Once it is the current one, the label
    // must show the scene's own name and no longer the level's.
    level->AddScene(street);
    ASSERT_EQ(level->LaunchScene(street, 1, 0), 0);
    ASSERT_EQ(QzGetCurrentScene(), street);
    app.center->SendNotification(43, nullptr, nullptr);
    frame->GetGraphicItem(23)->GetText(&context);
    EXPECT_STREQ(static_cast<const char*>(context), "Street");
}

}  // namespace
