// The keyboard table, the full-screen command and the path management
// dialog, over the real start-up, engine and render engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTimeManager.h"
#include "Wy3D/Wy3DRecords.h"
#include "app_fixture.h"
#include "host/UndoOrder.h"
#include "layout3d/UIK3DEditorHost.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"
#include "win/winuser.h"
#include "zelk_ids.h"

namespace apptest {
namespace {

// ---------------------------------------------------------------- keys

std::vector<UINT> theCommands;

// Only the low word is kept, since an accelerator sets the high word of the parameter to 1. What
// is recorded can then be compared directly with the command id in the table.
LRESULT CALLBACK RecordCommands(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COMMAND) theCommands.push_back(LOWORD(w));
    return DefWindowProc(hwnd, message, w, l);
}

// For a letter, vk is its capital character code, which is also its virtual key code. The command
// is what the table should send. For the stray keys it is 0 and is not read.
struct Key {
    int vk;
    bool ctrl, alt, shift;
    UINT command;
};

// Sends the key down with exactly the modifiers held through the
// translation of the table; the commands it produced.
std::vector<UINT> Translate(HWND window, HACCEL table, const Key& k) {
    // The table is matched against the thread's keyboard state, not against anything in the
    // message, so the modifiers have to be set here. The high bit, 0x80, marks a key as held down.
    BYTE state[256] = {};
    if (k.ctrl) state[VK_CONTROL] = 0x80;
    if (k.alt) state[VK_MENU] = 0x80;
    if (k.shift) state[VK_SHIFT] = 0x80;
    SetKeyboardState(state);
    MSG msg{};
    msg.hwnd = window;
    // Windows reports a key pressed with Alt as a system key, with bit 29 of lParam set.
    // Alt+Backspace therefore goes out as WM_SYSKEYDOWN, also when Ctrl is held with it, while
    // Ctrl+L is a plain WM_KEYDOWN.
    msg.message = k.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = static_cast<WPARAM>(k.vk);
    msg.lParam = k.alt ? (1 << 29) : 0;
    // The list is shared by all calls, so it is emptied before each key. TranslateAccelerator
    // sends the command and waits for the window procedure, so the list is complete when it
    // returns, with no message loop needed.
    theCommands.clear();
    TranslateAccelerator(window, table, &msg);
    // Releases the modifiers again, so that a held Ctrl or Alt does not leak into whatever reads
    // the keyboard state next.
    BYTE none[256] = {};
    SetKeyboardState(none);
    return theCommands;
}

using AppCommands = AppProcess;

TEST_F(AppCommands, EachKeyOfTheKeyboardTableSendsItsCommand) {
    ASSERT_TRUE(Start());
    HACCEL table = LoadAccelerators(theApp.m_hInstance, MAKEINTRESOURCE(IDR_MAINKEYS));
    ASSERT_NE(table, nullptr);
    // The table is tried on a window of its own, whose procedure only records. None of the
    // commands reaches the main frame, so no dialog opens and no state changes.
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordCommands;
    wc.lpszClassName = "ZelkKeyRecorder";
    RegisterClass(&wc);
    HWND window =
        CreateWindowEx(0, "ZelkKeyRecorder", "keys", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const Key keys[] = {
        {'L', true, false, false, 32847},      {'P', true, false, false, 32835},
        {'S', true, false, false, 32846},      {'T', true, false, false, 32855},
        {VK_BACK, true, false, false, 32830},  {VK_BACK, false, true, false, 32833},
        {VK_BACK, true, true, false, 32834},   {VK_F1, false, false, false, 32838},
        {VK_F12, true, true, false, 32815},    {VK_RETURN, false, true, false, 32828},
        {VK_SPACE, true, false, false, 32829}, {VK_SPACE, false, true, false, 32831},
        {VK_SPACE, true, true, false, 32832},  {VK_TAB, true, false, false, 32813},
        {VK_TAB, true, false, true, 32814},    {'Y', true, false, false, 57644},
        {'Z', true, false, false, 57643},
    };
    ACCEL entries[32];
    // The 17 entries match the 17 rows of keys, so a key added to the table without a row here
    // fails. The buffer has room for 32, which lets a larger table show up as a larger count.
    EXPECT_EQ(CopyAcceleratorTable(table, entries, 32), 17);
    for (const Key& k : keys)
        EXPECT_EQ(Translate(window, table, k), std::vector<UINT>{k.command}) << "command " << k.command;
    // Keys the table does not hold send nothing: the same letters without
    // their modifier, and Shift added to a Ctrl key.
    const Key strays[] = {{'L', false, false, false, 0},
                          {VK_SPACE, false, false, false, 0},
                          {'S', true, false, true, 0},
                          {VK_F1, true, false, false, 0}};
    for (const Key& k : strays) EXPECT_TRUE(Translate(window, table, k).empty()) << k.vk;
    DestroyWindow(window);
}

// ---------------------------------------------------------------- path management

TEST_F(AppCommands, PathManagementOpensItsDialogModallyAndKeepsNothing) {
    ASSERT_TRUE(Start());
    std::vector<std::string> titles;
    int combos = 0;
    // The script runs while the command below is still inside its modal loop. It captures titles
    // and combos by reference, so it has to be taken out again before they go out of scope.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog) return FALSE;
        char title[64] = {};
        ::GetWindowText(s.window, title, sizeof title);
        titles.push_back(title);
        // The count rises only when both controls are present in the same dialog. A dialog with
        // just one of them leaves combos at 0 and fails the check at the end.
        if (::GetDlgItem(s.window, 1381) && ::GetDlgItem(s.window, 1377)) ++combos;
        ::SendMessage(::GetDlgItem(s.window, IDCANCEL), BM_CLICK, 0, 0);
        return TRUE;
    });
    // The call returns only after the script has pressed Cancel and the dialog has closed, so
    // titles and combos are final on the next line.
    theApp.GetMainFrame()->SendMessage(WM_COMMAND, 32856, 0);
    WinSetModalScript({});
    EXPECT_EQ(titles, std::vector<std::string>{"Path Management"});
    EXPECT_EQ(combos, 1);
}

// A command the application runs is answered as taken, also when its
// dialog is cancelled, so that no other handler runs it again.
TEST_F(AppCommands, TheApplicationAnswersTheCommandsItRunsAsTaken) {
    ASSERT_TRUE(Start());
    for (UINT command : {UINT{ID_FILE_MERGE_COMPOSITION}, UINT{ID_FILE_MERGE_AS_SCENE}}) {
        FileAnswer cancel("");
        EXPECT_TRUE(theApp.OnCmdMsg(command, CN_COMMAND)) << command;
        // The return value alone would not show that the command ran. A title shows that a file
        // dialog really opened before it was cancelled.
        EXPECT_FALSE(cancel.Title().empty()) << command << ": the file was asked for";
    }
    // Full screen while authoring: nothing to do, the command still taken.
    EXPECT_TRUE(theApp.OnCmdMsg(ID_FULL_SCREEN, CN_COMMAND));
}

// ---------------------------------------------------------------- play keys, edit requests, help

// Hears the notifications the commands broadcast: ids, and the page path
// the help commands hand to the online reference.
class CommandHearer : public CUIKNotificationReceiver {
public:
    // The constructor registers for ten ids, and there is no destructor that undoes it. Whoever
    // creates a hearer must call RemoveObserver before it goes out of scope, or the center keeps a
    // pointer to a dead object.
    CommandHearer() {
        for (UINT id : {11u, 23u, 24u, 25u, 26u, 27u, 34u, 35u, 36u, 37u})
            theCUIKApp.GetNotificationCenter()->AddObserver(this, id);
    }
    // Each id is logged, but a page is logged only for id 11 with data, which is read as a C
    // string. An id 11 without data appears in heard and adds nothing to pages.
    int ReceiveNotification(CUIKNotification* n) override {
        heard.push_back(n->GetNotificationID());
        if (n->GetNotificationID() == 11 && n->GetData()) pages.push_back(static_cast<const char*>(n->GetData()));
        return 0;
    }
    std::vector<UINT> heard;
    std::vector<std::string> pages;
};

class AppPlayCommands : public AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        // The constructor has to be registered before Start, which is when the layout editor is
        // made. The check on gLayout confirms that it was.
        RegisterEditorConstructor(kUIK3DEditorType, &MakeLayout);
        ASSERT_TRUE(Start());
        ASSERT_NE(gLayout, nullptr);
    }
    void TearDown() override {
        // The registration is global and would outlive the test, so it is withdrawn here and a
        // later fixture does not get this layout editor.
        RegisterEditorConstructor(kUIK3DEditorType, nullptr);
        AppProcess::TearDown();
    }
    static int Checked(int button) { return theCUIKApp.GetStatusBar()->GetButton(button)->GetCheck(); }
};

// Each row is one command, the ids it should broadcast and the button checks it should leave.
// Reset clears all three buttons, Step clears step and play but leaves rewind, and Undo and Redo
// touch none of them.
TEST_F(AppPlayCommands, PlayKeysAndEditRequestsBroadcastTheirNotificationsAndReleaseTheButtons) {
    CWnd* frame = theApp.GetMainFrame();
    struct Case {
        UINT command;
        std::vector<UINT> heard;
        int rewind, step, play;  // checks left on the status bar's buttons
    } const cases[] = {
        {ID_EDIT_REDO, {27}, 1, 1, 1}, {ID_EDIT_UNDO, {26}, 1, 1, 1}, {ID_RESET, {34}, 0, 0, 0},
        {ID_RESET_2, {34}, 0, 0, 0},   {ID_RESET_3, {34}, 0, 0, 0},   {ID_STEP, {37}, 1, 0, 0},
        {ID_STEP_2, {37}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // All three buttons start checked for each row. A 0 afterwards then means this command
        // released the button, and a 1 means it left the button alone.
        for (int button : {kStatusRewind, kStatusStep, kStatusPlayPause})
            theCUIKApp.GetStatusBar()->GetButton(button)->SetCheck(1);
        CommandHearer hearer;
        frame->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(hearer.heard, c.heard) << c.command;
        EXPECT_EQ(Checked(kStatusRewind), c.rewind) << c.command;
        EXPECT_EQ(Checked(kStatusStep), c.step) << c.command;
        EXPECT_EQ(Checked(kStatusPlayPause), c.play) << c.command;
        // The hearer lives for one pass of the loop and has to leave the center before it is
        // destroyed.
        theCUIKApp.GetNotificationCenter()->RemoveObserver(&hearer);
    }
}

// A history of numbered edits in the application's undo order that hears
// Edit > Undo (26) and Redo (27) as an editor does: it puts a step back when
// the turn is its own.
class HearingHistory : public CUIKNotificationReceiver, public CUIKUndoParticipant {
public:
    // Both histories write to the same done list, so it shows the order of the steps across them
    // and not just within one. Joining the undo order lets the application compare their stamps.
    explicit HearingHistory(std::vector<int>& done) : done_(done) {
        theCUIKApp.GetUndoOrder().Add(this);
        for (UINT id : {26u, 27u}) theCUIKApp.GetNotificationCenter()->AddObserver(this, id);
    }
    ~HearingHistory() override { theCUIKApp.GetNotificationCenter()->RemoveObserver(this); }
    // The stamp of the step this history would undo next, or 0 when there is none. Only the last
    // entry counts, because steps are appended with a fresh stamp each time.
    std::uint64_t NewestUndoStamp() const override { return undo_.empty() ? 0 : undo_.back().second; }
    std::uint64_t NewestRedoStamp() const override { return redo_.empty() ? 0 : redo_.back().second; }
    // A new edit drops the steps waiting for redo, since they no longer follow from the current
    // state.
    void Edit(int n) {
        undo_.emplace_back(n, NextUndoStamp());
        redo_.clear();
    }
    // Both histories hear every command, and the turn check makes the others return without
    // acting. The step then moves from one stack to the other, and done_ gets its number, negative
    // for an undo: undoing edit 4 logs -4, redoing edit 2 logs 2.
    int ReceiveNotification(CUIKNotification* n) override {
        const bool redo = n->GetNotificationID() == 27;
        if (!TakesUndoTurn(redo)) return 0;
        auto& from = redo ? redo_ : undo_;
        auto& to = redo ? undo_ : redo_;
        if (from.empty()) return 0;
        // The moved step gets a fresh stamp instead of keeping its old one. The step undone last
        // is then the newest one to redo, whichever history holds it. With the old stamps, redo
        // after undoing 4, 3 and 2 would start with 4.
        to.emplace_back(from.back().first, NextUndoStamp());
        from.pop_back();
        // The step has already left the source stack, so its number is read from the stack it
        // moved to.
        done_.push_back(redo ? to.back().first : -to.back().first);
        return 0;
    }

private:
    std::vector<int>& done_;
    std::vector<std::pair<int, std::uint64_t>> undo_, redo_;
};

// Edit > Undo and Redo put back the newest step of all the histories, one a
// command, whichever history hears the command first: the step the first
// one moves does not make the next one act too.
TEST_F(AppPlayCommands, UndoAndRedoActOnceOnTheNewestStepOfAllTheHistories) {
    CWnd* frame = theApp.GetMainFrame();
    std::vector<int> done;
    HearingHistory first(done), second(done);
    first.Edit(1);
    second.Edit(2);
    first.Edit(3);
    second.Edit(4);
    for (UINT command : {ID_EDIT_UNDO, ID_EDIT_UNDO, ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_REDO, ID_EDIT_UNDO})
        frame->SendMessage(WM_COMMAND, command, 0);
    // The first history holds 1 and 3, the second 2 and 4. Three undos take back 4, 3 and 2 in
    // turn. Redo starts with the step undone last, so 2 and then 3 return. The final undo takes 3
    // again, because its redo gave it the newest stamp.
    EXPECT_EQ(done, (std::vector<int>{-4, -3, -2, 2, 3, -3}));
}

// An editor with plain views in a frame: it records the requests it hears.
class TabbedEditor : public CUIKEditor {
public:
    TabbedEditor() : CUIKEditor(QzGUID(7, 8), nullptr, nullptr) {}
    int ReceiveNotification(CUIKNotification* n) override {
        heard.push_back(n->GetNotificationID());
        return 0;
    }
    // The view is put in the editor's own list as well as returned. The test then passes it to the
    // frame, which shows it as a tab.
    CUIKView* CreateView(CUIKString name) override {
        auto* v = new PlainTabView(this, name.GetString());
        GetViews()->AddTail(v);
        return v;
    }
    std::vector<UINT> heard;

private:
    class PlainTabView : public CUIKView {
    public:
        PlainTabView(CUIKEditor* editor, const char* name) : CUIKView(editor) { CUIKObject::SetName(name); }
        LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT, WPARAM, LPARAM) override { return 0; }
    };
};

TEST_F(AppPlayCommands, TabKeysWalkTheActiveFrameAndEditRequestsReachOnlyItsEditor) {
    CWnd* main = theApp.GetMainFrame();
    auto* editor = new TabbedEditor;
    // The editor is registered for the same three ids that CommandHearer listens to. If the
    // commands broadcast instead of addressing one editor, both of them would hear.
    for (UINT id : {23u, 24u, 25u}) theCUIKApp.GetNotificationCenter()->AddObserver(editor, id);
    CUIKFrame* frame = theCUIKApp.GetMainWindow()->GetSchematicWindow();
    std::vector<CUIKView*> views;
    for (const char* name : {"One", "Two", "Three"}) {
        views.push_back(editor->CreateView(name));
        ASSERT_EQ(frame->AddView(editor, views.back()), 0);
    }
    CUIKTabBar* bar = frame->GetTabBar();
    bar->Activate();
    ASSERT_EQ(theCUIKApp.GetMainWindow()->GetActiveFrame(), frame);
    // Taken from the tab count rather than fixed at 2, so tabs already in the frame do not upset
    // the steps below. The tab added last has to be the current one, since the walk starts there.
    const int last = bar->GetTabCount() - 1;
    ASSERT_EQ(bar->GetCurrent(), last);
    struct Step {
        UINT command;
        int current;
    } const steps[] = {{ID_NEXT_TAB, 0}, {ID_PREVIOUS_TAB, last}, {ID_PREVIOUS_TAB, last - 1}, {ID_NEXT_TAB, last}};
    // The walk wraps at both ends. With three tabs it goes from 2 to 0, back to 2, then to 1 and
    // to 2 again. It has to finish on the last tab, whose view the edit requests below rely on.
    for (const Step& st : steps) {
        main->SendMessage(WM_COMMAND, st.command, 0);
        EXPECT_EQ(bar->GetCurrent(), st.current) << st.command;
    }

    // Cut, copy and paste go to the active view's editor and nobody else.
    ASSERT_EQ(frame->GetCurrentView(), views.back());
    CommandHearer everyone;
    for (UINT command : {32807u, 32808u, 32809u}) main->SendMessage(WM_COMMAND, command, 0);
    // The order follows the commands sent: cut arrives as 25, copy as 24 and paste as 23.
    EXPECT_EQ(editor->heard, (std::vector<UINT>{25, 24, 23}));
    EXPECT_TRUE(everyone.heard.empty());
    theCUIKApp.GetNotificationCenter()->RemoveObserver(&everyone);

    // The editor leaves the center before its views are closed. Closing the last one releases it,
    // and after that the pointer may no longer be used.
    theCUIKApp.GetNotificationCenter()->RemoveObserver(editor);
    // Closing its last view releases the editor.
    for (CUIKView* v : views) frame->CloseView(v);
}

TEST_F(AppPlayCommands, HelpShowsTheIndexOnlyWhileAuthoringAndTheReferenceAlways) {
    CWnd* frame = theApp.GetMainFrame();
    // Built from the application's own directories, so the expected pages hold wherever the test
    // runs. They are compared as exact strings, so the capital in Index.html is part of what is
    // checked.
    const std::string folder = std::string(theCUIKApp.GetApplicationDirectory()) + "\\" +
                               static_cast<const char*>(theCUIKApp.GetDocumentationDirectory());
    struct Case {
        UINT command;
        int authoring;
        std::vector<std::string> pages;
    } const cases[] = {
        {ID_HELP_INDEX, 1, {folder + "\\Index.html"}},
        {ID_HELP_INDEX, 0, {}},
        {ID_HELP_ONLINE_REFERENCE, 0, {folder + "\\index.html"}},
        {ID_HELP_ONLINE_REFERENCE, 1, {folder + "\\index.html"}},
    };
    for (const Case& c : cases) {
        // This flag is all that changes between the two rows for each command. The index needs it
        // set, while the reference gives the same page with it on or off.
        gLayout->authoring = c.authoring;
        CommandHearer hearer;
        frame->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(hearer.pages, c.pages) << c.command << " authoring " << c.authoring;
        theCUIKApp.GetNotificationCenter()->RemoveObserver(&hearer);
    }
}

// ---------------------------------------------------------------- schematic commands

// The schematic editor as the commands see it: it counts its calls.
class SchematicCalls : public RecordingEditor, public CUIKSchematicEditorServices {
public:
    SchematicCalls() : RecordingEditor("SchematicEditor", nullptr) {}
    void Print() override { ++prints; }
    // The running count doubles as the result, so every call answers with a nonzero value.
    int RunConsistencyTest() override { return ++tests; }
    int prints = 0;
    int tests = 0;
};

CUIKEditor* MakeSchematicCalls() { return new SchematicCalls; }

TEST_F(AppCommands, PrintAndConsistencyCommandsReachTheSchematicEditorWhenThereIsOne) {
    // Has to come before Start, so that the schematic editor the application creates is the
    // counting one that the cast below expects.
    RegisterEditorConstructor(kUIKSchematicEditorType, &MakeSchematicCalls);
    ASSERT_TRUE(Start());
    auto* schematic = dynamic_cast<SchematicCalls*>(theCUIKApp.GetSchematicEditor());
    ASSERT_NE(schematic, nullptr);
    CWnd* frame = theApp.GetMainFrame();
    // The expected numbers are running totals, because the counters are not reset between rows.
    // Each row raises one counter and leaves the other as it was, which also shows that neither
    // command triggers the other.
    struct Case {
        UINT command;
        int prints, tests;
    } const cases[] = {{ID_FILE_PRINT_SCHEMATIC, 1, 0},
                       {ID_OPTIONS_TEST_CONSISTENCY, 1, 1},
                       {ID_OPTIONS_TEST_CONSISTENCY, 1, 2},
                       {ID_FILE_PRINT_SCHEMATIC, 2, 2}};
    for (const Case& c : cases) {
        frame->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(schematic->prints, c.prints) << c.command;
        EXPECT_EQ(schematic->tests, c.tests) << c.command;
    }
    RegisterEditorConstructor(kUIKSchematicEditorType, nullptr);
}

// ---------------------------------------------------------------- resource databases

// The organizer as the resource commands see it: it logs what it is asked
// and refuses to create a database when told to.
class OrganizerCalls : public RecordingEditor, public CUIKOrganizerServices {
public:
    OrganizerCalls() : RecordingEditor("Organizer", nullptr) {}
    CUIKView* CreateBuildingBlocksView() override { return nullptr; }
    // Logs the file and type as one line, such as "add <path> 1" for a behavior database and 2 for
    // a data one. It returns no view, so the commands have to cope with a null result.
    CUIKView* AddResourceDatabase(const char* file, int type) override {
        calls.push_back("add " + std::string(file) + " " + std::to_string(type));
        // The clock has to be sampled during the call, because it is running again by the time the
        // command returns.
        pausedWhileAdding.push_back(QzGetTimeManager()->IsPaused());
        return nullptr;
    }
    void SaveResourceDatabases() override {}
    int CreateBehaviorDatabase(const char* path) override { return Create("behaviors", path); }
    int CreateDataDatabase(const char* path) override { return Create("data", path); }
    // The attempt is logged before the answer is given. A refused creation therefore leaves a
    // "create" line with no "add" line after it, which is how the test sees that the database was
    // not opened.
    int Create(const char* what, const char* path) {
        calls.push_back(std::string("create ") + what + " " + path);
        return refuseCreation ? 0 : 1;
    }
    std::vector<std::string> calls;
    std::vector<int> pausedWhileAdding;
    bool refuseCreation = false;
};

CUIKEditor* MakeOrganizerCalls() { return new OrganizerCalls; }

TEST_F(AppCommands, ResourceCommandsCreateThenOpenTheDatabaseInTheOrganizer) {
    RegisterEditorConstructor(kUIKOrganizerType, &MakeOrganizerCalls);
    ASSERT_TRUE(Start());
    auto* organizer = dynamic_cast<OrganizerCalls*>(theCUIKApp.GetOrganizerEditor());
    ASSERT_NE(organizer, nullptr);
    CWnd* frame = theApp.GetMainFrame();
    const std::string path = (profile_.Dir() / "blocks.rsc").string();
    // An opened database must exist.
    std::fclose(std::fopen(path.c_str(), "w"));
    // A database that cannot be written is not shown; Cancel does nothing.
    // Creating over the existing file asks before replacing it; no dialog
    // offers to open read-only.
    struct Case {
        // Each row gives the command, the path answered in the file dialog, whether creation is
        // refused, and what should follow: the dialog's title, the organizer's calls in order and
        // the number of message boxes.
        UINT command;
        std::string answer;
        bool refuse;
        const char* title;
        std::vector<std::string> calls;
        size_t replaceAsked;
    } const cases[] = {
        {ID_RESOURCES_OPEN_BEHAVIOR, path, false, "Open Behavior Resource", {"add " + path + " 1"}, 0},
        {ID_RESOURCES_OPEN_DATA, path, false, "Open Data Resource", {"add " + path + " 2"}, 0},
        {ID_RESOURCES_CREATE_BEHAVIOR,
         path,
         false,
         "Create Behavior Resource",
         {"create behaviors " + path, "add " + path + " 1"},
         1},
        {ID_RESOURCES_CREATE_DATA,
         path,
         false,
         "Create Data Resource",
         {"create data " + path, "add " + path + " 2"},
         1},
        {ID_RESOURCES_CREATE_BEHAVIOR, path, true, "Create Behavior Resource", {"create behaviors " + path}, 1},
        {ID_RESOURCES_OPEN_DATA, "", false, "Open Data Resource", {}, 0},
    };
    for (const Case& c : cases) {
        // The log and the refusal are set afresh for each row, so the expected calls belong to one
        // command alone.
        organizer->calls.clear();
        organizer->refuseCreation = c.refuse;
        FileAnswer answer(c.answer);
        frame->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(organizer->calls, c.calls) << c.command;
        EXPECT_EQ(answer.Title(), c.title) << c.command;
        EXPECT_FALSE(answer.ReadOnlyBoxShown()) << c.command;
        // The number is for this command alone, not a running total: each of the three creations
        // expects 1, and the cancelled open after them expects 0.
        EXPECT_EQ(WinMessageBoxLog().size(), c.replaceAsked) << c.command;
    }
    RegisterEditorConstructor(kUIKOrganizerType, nullptr);
}

// Reading a behavior database stops the playing composition's clock; a
// data database does not.
TEST_F(AppCommands, OpeningABehaviorResourceWhilePlayingPausesTheClock) {
    RegisterEditorConstructor(kUIKOrganizerType, &MakeOrganizerCalls);
    ASSERT_TRUE(Start());
    auto* organizer = dynamic_cast<OrganizerCalls*>(theCUIKApp.GetOrganizerEditor());
    ASSERT_NE(organizer, nullptr);
    const std::string path = (profile_.Dir() / "blocks.rsc").string();
    std::fclose(std::fopen(path.c_str(), "w"));
    // The composition must be playing first. With the clock already stopped, a pause reported
    // during the adding would prove nothing.
    ASSERT_EQ(theCUIKApp.Play(), 1);
    for (UINT command : {ID_RESOURCES_OPEN_BEHAVIOR, ID_RESOURCES_OPEN_DATA}) {
        FileAnswer answer(path);
        theApp.GetMainFrame()->SendMessage(WM_COMMAND, command, 0);
    }
    // The clock is stopped while the behavior database is added and runs while the data one is.
    // The 0 also shows that the clock had been started again after the first command.
    EXPECT_EQ(organizer->pausedWhileAdding, (std::vector<int>{1, 0}));
    EXPECT_EQ(QzGetTimeManager()->IsPaused(), 0) << "the clock runs again afterwards";
    theCUIKApp.Pause();
    RegisterEditorConstructor(kUIKOrganizerType, nullptr);
}

TEST_F(AppCommands, ResourceCommandsDoNothingWithoutTheOrganizer) {
    ASSERT_TRUE(Start());
    // Confirms the starting point: no organizer is registered in this test, so the services are
    // null when the commands arrive.
    ASSERT_EQ(theCUIKApp.GetOrganizerServices(), nullptr);
    bool asked = false;
    // Notes a modal window of any kind, not only a file dialog, so a message box about the missing
    // organizer would fail the test too.
    WinSetModalScript([&](const WinModalState&) -> BOOL {
        asked = true;
        return FALSE;
    });
    for (UINT command :
         {ID_RESOURCES_OPEN_BEHAVIOR, ID_RESOURCES_OPEN_DATA, ID_RESOURCES_CREATE_BEHAVIOR, ID_RESOURCES_CREATE_DATA})
        theApp.GetMainFrame()->SendMessage(WM_COMMAND, command, 0);
    WinSetModalScript({});
    EXPECT_FALSE(asked);
}

// ---------------------------------------------------------------- full screen

// The layout editor as the full-screen command sees it: one view over a
// real render context, the player's mode chosen by the test.
class FullScreenEditor : public Fake3DEditor {
public:
    FullScreenEditor() : Fake3DEditor(nullptr) {}
    // Without a view context this answers 0, and the command stops there before it looks at
    // anything else.
    int RememberFullScreenView() override { return viewContext != 0; }
    QZ_ID GetFullScreenViewContext() override { return viewContext; }
    QZ_ID GetFullScreenContext() override { return recorded; }
    // Stores the id as given. A recorded id sends the next command down the leaving path, and 0
    // means that nothing is full screen.
    void SetFullScreenContext(QZ_ID id) override { recorded = id; }
    int GetFullScreenDriver() override { return 0; }
    int GetFullScreenMode() override { return mode; }
    void ResumeToolActions() override { ++resumes; }
    void RefreshViewCameraLists() override { ++refreshes; }

    QZ_ID viewContext = 0;
    QZ_ID recorded = 0;
    // Starts at -1, which stands for no mode chosen, so a test has to pick one before the command
    // can enter full screen.
    int mode = -1;
    int resumes = 0;
    int refreshes = 0;
};

CUIKEditor* MakeFullScreenEditor() { return new FullScreenEditor; }

class AppFullScreen : public AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        RegisterEditorConstructor(kUIK3DEditorType, &MakeFullScreenEditor);
        ASSERT_TRUE(Start());
        editor_ = dynamic_cast<FullScreenEditor*>(theCUIKApp.Get3DEditor());
        ASSERT_NE(editor_, nullptr);
        HWND frame = theApp.GetMainFrame()->GetSafeHwnd();
        // The view is a child of the main frame with the same 160 by 120 size as the render
        // context laid over it.
        view_ = CreateWindowEx(0, "STATIC", "view", WS_CHILD | WS_VISIBLE, 10, 10, 160, 120, frame, nullptr, nullptr,
                               nullptr);
        context_ = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 160, 120}, view_, "full screen test");
        ASSERT_NE(context_, nullptr);
        // The editor holds only the id. The command looks the object up and checks its class on
        // every use.
        editor_->viewContext = context_->GetID();
    }
    void TearDown() override {
        RegisterEditorConstructor(kUIK3DEditorType, nullptr);
        AppProcess::TearDown();
    }
    // Sends the command itself, not the keys, and waits for it to finish, so the state can be
    // checked on the next line.
    static void AltEnter() { theApp.GetMainFrame()->SendMessage(WM_COMMAND, ID_FULL_SCREEN, 0); }
    // Reads the frame through the same call the command uses to remember it, so the two rectangles
    // can be compared edge by edge.
    static RECT FrameRect() {
        RECT r{};
        theApp.GetMainFrameRect(&r);
        return r;
    }
    FullScreenEditor* editor_ = nullptr;
    HWND view_ = nullptr;
    QzRenderContext* context_ = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(AppFullScreen, OnlyAPlayingCompositionWithAChosenModeGoesFullScreen) {
    WyDriverDesc* driver = QzGetRenderDriverDescription(0);
    ASSERT_TRUE(driver && driver->ModeCount > 0);
    // The four refused rows must come before the one that enters. Once a context is recorded, the
    // next command would try to leave instead. The fourth row uses ModeCount itself, the first
    // index past the end.
    struct Case {
        int authoring;
        int mode;
        bool full;
    } const cases[] = {{1, 0, false}, {0, -1, false}, {1, -1, false}, {0, driver->ModeCount, false}, {0, 0, true}};
    for (const Case& c : cases) {
        editor_->authoring = c.authoring;
        editor_->mode = c.mode;
        AltEnter();
        EXPECT_EQ(context_->IsFullScreen() != 0, c.full) << c.authoring << " " << c.mode;
        EXPECT_EQ(editor_->recorded, c.full ? context_->GetID() : 0u);
        // The count is never reset, and it stays at 0 through the refused rows. The 1 in the last
        // row therefore comes from that single entry.
        EXPECT_EQ(editor_->resumes, c.full ? 1 : 0);
    }
    // The camera lists are refreshed only on the way out, so entering must leave this at 0.
    EXPECT_EQ(editor_->refreshes, 0);
    // The screen takes the chosen mode's size.
    ASSERT_NE(driver->Modes[0].Width, driver->Modes[0].Height);
    // The mode's width and height were just checked to differ, so swapping the two would be
    // noticed here.
    EXPECT_EQ(context_->GetWidth(), driver->Modes[0].Width);
    EXPECT_EQ(context_->GetHeight(), driver->Modes[0].Height);
}

TEST_F(AppFullScreen, LeavingGivesTheMainWindowItsRectangleBackAndForgetsTheContext) {
    editor_->authoring = 0;
    editor_->mode = 0;
    const RECT before = FrameRect();
    AltEnter();
    ASSERT_TRUE(context_->IsFullScreen());
    // Meanwhile the frame moved (as a mode change would move it).
    theApp.GetMainFrame()->MoveWindow(5, 7, 300, 200, FALSE);
    // Makes sure the move took effect. Otherwise the comparison at the end would hold even if
    // nothing had been restored.
    ASSERT_FALSE(SameRect(FrameRect(), before));

    // With no mode chosen any more the context stays recorded and full screen.
    editor_->mode = -1;
    AltEnter();
    EXPECT_TRUE(context_->IsFullScreen());
    EXPECT_EQ(editor_->recorded, context_->GetID());
    // The refresh comes before the test for a chosen mode, so it counts even though this command
    // leaves nothing.
    EXPECT_EQ(editor_->refreshes, 1) << "the cameras are listed again whenever a scene is current";

    // Leaving, even while authoring: out of full screen, the frame back.
    editor_->mode = 0;
    editor_->authoring = 1;
    // Authoring is tested only when entering, so a composition that has gone back to authoring can
    // still leave full screen.
    AltEnter();
    EXPECT_FALSE(context_->IsFullScreen());
    EXPECT_EQ(editor_->recorded, 0u);
    EXPECT_EQ(editor_->refreshes, 2);
    EXPECT_TRUE(SameRect(FrameRect(), before));
}

TEST_F(AppFullScreen, TheLayoutEditorsRequestsReachTheApplication) {
    editor_->authoring = 0;
    editor_->mode = 0;
    // The editor's host is the application's while it runs.
    Get3DEditorHost()->ToggleFullScreen();
    ASSERT_EQ(editor_->recorded, context_->GetID());
    ASSERT_TRUE(context_->IsFullScreen());
    // Read after entering this time, so the comparison below also requires that entering left the
    // frame's rectangle as it was.
    const RECT before = FrameRect();
    theApp.GetMainFrame()->MoveWindow(1, 2, 30, 40, FALSE);
    // The context leaves full screen directly, without the command. The host's request then only
    // gives the window its rectangle back, and the context's id stays recorded for the next part.
    context_->StopFullScreen();
    Get3DEditorHost()->RestoreMainWindow();
    EXPECT_TRUE(SameRect(FrameRect(), before));

    // A recorded context that has gone is forgotten; the next request
    // enters again.
    QzDestroyObject(context_);
    context_ = nullptr;
    // The recorded id no longer leads to an object, so this command only clears the record and
    // returns. It does not enter in the same step, which is why a second command is needed below.
    AltEnter();
    EXPECT_EQ(editor_->recorded, 0u);
    QzRenderContext* again = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 160, 120}, view_, "again");
    ASSERT_NE(again, nullptr);
    // The view still named the destroyed context. It has to point to the new one before the
    // command can find something to enter with.
    editor_->viewContext = again->GetID();
    AltEnter();
    EXPECT_EQ(editor_->recorded, again->GetID());
    EXPECT_TRUE(again->IsFullScreen());
}

}  // namespace
}  // namespace apptest
