// Modal dialogs: the loop, its script, the disabled owner, EndDialog and
// the ways a loop ends.
#include "dialog_helpers.h"

#include <mutex>

#include "WindowCore.h"
#include "win/winmodal.h"

using namespace dtest;

namespace {

// Scripted runs of modal dialogs, checked for the value returned, the state of the owner and the
// end of the dialog window. A test fills a Hooks, which can replace the dialog procedure's replies
// and keeps the dialog's handle, and a ScriptRun, whose steps play the user. Install must come
// before the dialog call, because DialogBoxParam returns only once the dialog has ended and the
// steps run inside it. Steps therefore write to captured locals, and the expectations read those
// locals after the call. The last test drives a WinModalLoop directly, with no script.
class ModalDialog : public OwnerFixture {};

TEST_F(ModalDialog, KeysEndTheLoopWithTheirButtons) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        INT_PTR result;
        // Null in the rows that need no special procedure; the other two wrap Standard, so their
        // buttons still answer.
        std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> answer;
        int beeps = 0;
    };
    // The id is captured by value because the returned procedure runs long after setDefault has
    // returned. Moving the default at WM_INITDIALOG means Enter already sees it: with
    // setDefault(3) the same key that gives IDOK in the first row gives 3.
    auto setDefault = [](WORD id) {
        return [id](HWND h, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
            if (msg == WM_INITDIALOG) SendMessage(h, DM_SETDEFID, id, 0);
            return Standard(h, msg, w, l);
        };
    };
    // With OK disabled, Enter finds a default it cannot press and the loop goes on. That row
    // therefore needs Escape as a second step to end, and expects one beep.
    auto disableOk = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
        if (msg == WM_INITDIALOG) EnableWindow(GetDlgItem(h, IDOK), FALSE);
        return Standard(h, msg, w, l);
    };
    // Going backwards from the first focus, one Shift+Tab reaches button 3 and a second reaches
    // Cancel. The third row shows that Enter presses the focused button rather than the default
    // OK.
    const Case cases[] = {
        {"Enter in the edit presses the default OK", {Key(VK_RETURN)}, IDOK, nullptr},
        {"Escape cancels", {Key(VK_ESCAPE)}, IDCANCEL, nullptr},
        {"Enter on a focused push button presses it", {Chord(VK_SHIFT, VK_TAB), Key(VK_RETURN)}, 3, nullptr},
        {"Alt+A presses Apply", {Chord(VK_MENU, 'A')}, 3, nullptr},
        {"DM_SETDEFID moves the default", {Key(VK_RETURN)}, 3, setDefault(3)},
        {"a disabled default only beeps", {Key(VK_RETURN), Key(VK_ESCAPE)}, IDCANCEL, disableOk, 1},
        {"Space on the focused Cancel",
         {Chord(VK_SHIFT, VK_TAB), Chord(VK_SHIFT, VK_TAB), Key(VK_SPACE)},
         IDCANCEL,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks hooks;
        hooks.answer = c.answer;
        ScriptRun run;
        run.steps = c.steps;
        Install(run);
        // The beep counter runs on from case to case, so only the difference across this dialog is
        // compared.
        int beeps = WinMessageBeepCount();
        INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks));
        // The installed script writes its progress into run, so it is removed before run goes out
        // of scope at the end of the pass.
        WinSetModalScript({});
        EXPECT_EQ(r, c.result);
        EXPECT_FALSE(run.ranOut) << "the dialog did not end by itself";
        // A dialog that ended too early would leave steps unused: the beep row must reach 2, not
        // stop at 1.
        EXPECT_EQ(run.next, c.steps.size());
        EXPECT_EQ(WinMessageBeepCount() - beeps, c.beeps);
        EXPECT_FALSE(IsWindow(hooks.dialog)) << "the loop destroys its dialog";
    }
}

TEST_F(ModalDialog, OwnerIsDisabledWhileTheLoopRunsAndTheScriptSeesIt) {
    Hooks hooks;
    ScriptRun run;
    // Starts at the value the check below rejects, so a step that never ran fails the test.
    bool ownerEnabled = true;
    HWND active = nullptr;
    // The owner is enabled again by the time DialogBoxParam returns, so its state has to be
    // sampled from a step, while the loop is running.
    run.steps = {[&] {
        ownerEnabled = IsWindowEnabled(owner_) != FALSE;
        active = GetActiveWindow();
        Press(VK_ESCAPE);
    }};
    Install(run);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks)), IDCANCEL);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(active, hooks.dialog);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetActiveWindow(), owner_) << "the owner takes the activation back";
    ASSERT_FALSE(run.states.empty());
    EXPECT_EQ(run.states[0].kind, WinModalKind::Dialog);
    EXPECT_EQ(run.states[0].window, hooks.dialog);
    EXPECT_EQ(run.states[0].owner, owner_);
    // Depth counts from 1 for the outermost loop; a dialog opened from inside another one sees 2.
    EXPECT_EQ(run.states[0].depth, 1);
    // A modal loop tells the owner when its queue runs empty: WM_ENTERIDLE goes to the owner, with
    // the kind of loop in wParam and the dialog's handle in lParam.
    auto idle = wtest::RecordsOf(WM_ENTERIDLE);
    ASSERT_FALSE(idle.empty());
    EXPECT_EQ(idle[0].hwnd, owner_);
    EXPECT_EQ(idle[0].wParam, static_cast<WPARAM>(MSGF_DIALOGBOX));
    EXPECT_EQ(reinterpret_cast<HWND>(idle[0].lParam), hooks.dialog);
}

// The owner's other windows (a separate menu bar, a tool window), and the
// owner's own owner, take no input while the dialog runs: nothing but the
// dialog can be clicked or choose a command. They are enabled again after.
TEST_F(ModalDialog, TheOwnersWholeFamilyIsDisabledWhileTheLoopRuns) {
    HWND top = CreateWindowEx(0, "DialogOwner", "top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                              nullptr);
    // On a top-level window this index changes the owner, not the parent. The chain is now top
    // over owner_ over tool, with bar as a second window of top, so the dialog's owner has a
    // window above it, beside it and below it.
    SetWindowLongPtr(owner_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(top));
    HWND bar =
        CreateWindowEx(0, "DialogOwner", "bar", WS_POPUP | WS_VISIBLE, 0, 0, 200, 20, top, nullptr, nullptr, nullptr);
    HWND tool = CreateWindowEx(0, "DialogOwner", "tool", WS_POPUP | WS_VISIBLE, 0, 40, 50, 50, owner_, nullptr, nullptr,
                               nullptr);
    Hooks hooks;
    ScriptRun run;
    std::vector<bool> enabled;
    run.steps = {[&] {
        for (HWND h : {top, bar, tool, hooks.dialog}) enabled.push_back(IsWindowEnabled(h) != FALSE);
        Press(VK_ESCAPE);
    }};
    Install(run);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks)), IDCANCEL);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true})) << "top, bar, tool, dialog";
    for (HWND h : {owner_, top, bar, tool}) EXPECT_TRUE(IsWindowEnabled(h));
    DestroyWindow(tool);
    DestroyWindow(bar);
    // Destroying a window also destroys the windows it owns. The link is cut first so that owner_,
    // which belongs to the fixture, outlives top.
    SetWindowLongPtr(owner_, GWLP_HWNDPARENT, 0);
    DestroyWindow(top);
}

TEST_F(ModalDialog, OwnerIsTheTopLevelWindowOfAChildParent) {
    HWND child =
        CreateWindowEx(0, "DialogOwner", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, owner_, nullptr, nullptr, nullptr);
    Hooks hooks;
    ScriptRun run;
    HWND seenOwner = nullptr;
    run.steps = {[&] {
        // GW_OWNER can only be read while the dialog exists, and the dialog is gone when the call
        // returns.
        seenOwner = GetWindow(hooks.dialog, GW_OWNER);
        Press(VK_RETURN);
    }};
    Install(run);
    // The parent passed in is the child, yet the owner seen must be owner_: a child window cannot
    // own another window, so the top-level window above it takes that part.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), child, HookProc, Param(hooks)), IDOK);
    EXPECT_EQ(seenOwner, owner_);
}

TEST_F(ModalDialog, EndDialogCarriesAnyValueAndOnlyEndsTheLoopOnce) {
    // The template is built in memory and run with DialogBoxIndirectParam, so the test chooses its
    // own button ids. Ordinal 0x80 is the predefined button class of dialog templates.
    WinDialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 240, 68, "Replace Building Block");
    t.Item(WinDlgNameOrId::Ordinal(0x80), "Yes", 1, WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 45, 50, 14);
    t.Item(WinDlgNameOrId::Ordinal(0x80), "No", 2, WS_TABSTOP, 70, 45, 50, 14);
    t.Item(WinDlgNameOrId::Ordinal(0x80), "Apply to all ", 4, WS_TABSTOP | BS_MULTILINE, 130, 45, 90, 14);
    struct Case {
        int button;
        INT_PTR result;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Hooks hooks;
        // Only button 4 is handled here. Buttons 1 and 2 fall through to Standard and end the
        // dialog with their own ids.
        hooks.answer = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
            if (msg == WM_COMMAND && LOWORD(w) == 4) {
                EndDialog(h, 3);
                EndDialog(h, 9);  // a second end changes the answer, not the loop
                return TRUE;
            }
            return Standard(h, msg, w, l);
        };
        ScriptRun run;
        // BM_CLICK goes through the button itself, so the dialog receives the same WM_COMMAND that
        // a click would send.
        run.steps = {[&] { SendMessage(GetDlgItem(hooks.dialog, c.button), BM_CLICK, 0, 0); }};
        Install(run);
        INT_PTR r = DialogBoxIndirectParam(nullptr, t.Get(), owner_, HookProc, Param(hooks));
        // Button 4 ends the dialog with 3 and then with 9. The later value wins, so 9 is expected
        // although the table holds 3.
        EXPECT_EQ(r, c.button == 4 ? 9 : c.result);
        EXPECT_FALSE(run.ranOut);
    }
}

TEST_F(ModalDialog, ScriptThatGivesUpCancelsAndWmQuitEndsTheLoop) {
    Hooks hooks;
    ScriptRun run;  // no steps: the first idle moment gives up
    Install(run);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks)), IDCANCEL);
    EXPECT_TRUE(run.ranOut);
    EXPECT_EQ(hooks.Clicks(), (std::vector<int>{IDCANCEL})) << "as Escape would";

    // A procedure that ignores Cancel still ends.
    Hooks stubborn;
    // Answers TRUE to WM_INITDIALOG alone, so the cancel command never leads to EndDialog. The
    // loop has to end by itself and still report IDCANCEL.
    stubborn.answer = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; };
    ScriptRun giveUp;
    Install(giveUp);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(stubborn)), IDCANCEL);

    Hooks quitting;
    ScriptRun quit;
    // The quit code 5 is not the dialog's result: a loop broken by WM_QUIT returns -1.
    quit.steps = {[] { PostQuitMessage(5); }};
    Install(quit);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(quitting)), -1);
    WinSetModalScript({});
    EXPECT_FALSE(IsWindow(quitting.dialog));
    EXPECT_TRUE(IsWindowEnabled(owner_));
    MSG m{};
    bool sawQuit = false;
    // Reads the queue until it is empty, which also keeps the WM_QUIT from ending a later loop on
    // this thread.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_QUIT) sawQuit = m.wParam == 5;
    EXPECT_TRUE(sawQuit) << "WM_QUIT is posted again for the loop outside";
}

TEST_F(ModalDialog, EndedWhileBeingMadeRunsNoLoop) {
    Hooks hooks;
    hooks.answer = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
        // The result is set before a loop exists and must be kept until DialogBoxParam returns it.
        // The script has no steps, so a loop that did start would give up and return IDCANCEL
        // instead of 5.
        if (msg == WM_INITDIALOG) EndDialog(h, 5);
        return Standard(h, msg, w, l);
    };
    ScriptRun run;
    Install(run);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks)), 5);
    EXPECT_TRUE(run.states.empty()) << "no loop ran";
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(hooks.dialog));
}

TEST_F(ModalDialog, NestedDialogsDisableTheirOwnersInTurn) {
    Hooks outer, inner;
    INT_PTR innerResult = 0;
    bool outerDisabled = false, ownerDisabled = false;
    int innerDepth = 0;
    ScriptRun run;
    // The first step does not return until the inner dialog has ended, so the script is entered
    // again while that step is still running. The second step runs in the inner loop, where Enter
    // ends it with IDOK. Only then does the first step finish, and Escape goes to the outer
    // dialog.
    run.steps = {
        [&] { innerResult = DialogBoxParam(nullptr, MAKEINTRESOURCE(200), outer.dialog, HookProc, Param(inner)); },
        [&] {
            outerDisabled = !IsWindowEnabled(outer.dialog);
            ownerDisabled = !IsWindowEnabled(owner_);
            innerDepth = run.states.back().depth;
            Press(VK_RETURN);
        },
        Key(VK_ESCAPE)};
    Install(run);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(outer)), IDCANCEL);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_TRUE(outerDisabled);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(innerDepth, 2);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ModalDialog, ClosingIsCancellingAndModelessEndOnlyHides) {
    Hooks hooks;
    ScriptRun run;
    // SC_CLOSE is what the close box of the caption sends; it must end the dialog with the same
    // result as Escape.
    run.steps = {[&] { SendMessage(hooks.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }};
    Install(run);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks)), IDCANCEL);

    Hooks modeless;
    HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(modeless));
    ASSERT_NE(dlg, nullptr);
    // Shown first, so that the later visibility check proves EndDialog hid it.
    ShowWindow(dlg, SW_SHOW);
    // No modal loop stands behind this dialog to destroy it after EndDialog, so the window stays
    // and the test destroys it.
    EXPECT_TRUE(EndDialog(dlg, 7));
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_FALSE(EndDialog(owner_, 1)) << "not a dialog";
    DestroyWindow(dlg);
}

}  // namespace

// The desktop is told a window is modal for as long as its loop runs: a
// window kept after the loop is an ordinary one again.
TEST_F(ModalDialog, AWindowIsModalOnlyWhileItsLoopRuns) {
    HWND dialog = CreateWindowEx(0, "DialogOwner", "kept", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, owner_, nullptr,
                                 nullptr, nullptr);
    // The window record is read under the tree lock, and the flag is returned as a copy, so
    // nothing of the record is used after the lock is released.
    auto modal = [&] {
        std::lock_guard<std::recursive_mutex> l(winsys::TreeLock());
        return winsys::W(dialog)->modal;
    };
    EXPECT_FALSE(modal());
    {
        // The flag follows the life of this object: set once it is constructed, cleared when the
        // block ends. The window outlives the block, which is what lets the test look at it
        // afterwards.
        WinModalLoop loop(WinModalKind::Dialog, dialog, owner_, 0);
        EXPECT_TRUE(modal());
    }
    EXPECT_FALSE(modal()) << "the loop ended";
    DestroyWindow(dialog);
}
