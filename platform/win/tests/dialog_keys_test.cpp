// The dialog manager's keyboard interface on a modeless dialog: tab order,
// groups, mnemonics, the controls' WM_GETDLGCODE answers, the default-button
// look and child dialogs that join the tab order.
#include "dialog_helpers.h"

using namespace dtest;

namespace {

// Injects keystrokes into modeless dialogs and checks where the focus lands, which buttons report
// clicks and which one wears the default look. Stroke queues the keys and PumpThrough offers the
// waiting messages to IsDialogMessage, which does the navigation that a modal loop would otherwise
// do. Most tests share the dialog that Make builds, and read the clicks back from the Hooks they
// passed in. HookProc keeps a raw pointer to those Hooks, so they must outlive the dialog.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82;

// Takes every waiting message through the dialog manager, as a modeless
// dialog's owner loop does.
void PumpThrough(HWND dialog) {
    MSG m;
    // The count bounds the loop should handling one message keep posting another; normally it ends
    // when the queue is empty.
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        // A message that IsDialogMessage takes has already been translated and dispatched, so
        // doing it again here would deliver it twice.
        if (!IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

// Injects modifier down, key down, key up and modifier up before anything is pumped. The dialog
// therefore has to judge Shift or Alt as it stood when the key was queued, not as it stands during
// pumping. A modifier of 0 means none.
void Stroke(HWND dialog, int vk, int modifier = 0) {
    if (modifier) WinInjectKey(modifier, true);
    Press(vk);
    if (modifier) WinInjectKey(modifier, false);
    PumpThrough(dialog);
}

class DialogKeys : public OwnerFixture {
protected:
    // Name label, edit, a disabled button, a hidden button, a radio group of
    // three, a check box, OK and Cancel.
    HWND Make(Hooks& hooks) {
        // The order of the items is the tab order, and WS_GROUP starts a new arrow-key group: 10
        // to 13, 21 to 23, 30 alone, then OK and Cancel. Moving an item or its WS_GROUP flag
        // changes the sequences the tests expect.
        WinDialogTemplate t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 120, "Keys");
        t.Item(WinDlgNameOrId::Ordinal(kStatic), "&Name:", 10, WS_VISIBLE | WS_GROUP, 4, 4, 30, 8);
        t.Item(WinDlgNameOrId::Ordinal(kEdit), "", 11, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 40, 4, 80, 12);
        t.Item(WinDlgNameOrId::Ordinal(kButton), "Off", 12, WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 4, 20, 40, 14);
        t.Item(WinDlgNameOrId::Ordinal(kButton), "Gone", 13, WS_TABSTOP, 50, 20, 40, 14);
        t.Item(WinDlgNameOrId::Ordinal(kButton), "&Red", 21, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 4,
               40, 40, 10);
        // Without WS_TABSTOP this radio and the next are passed over by Tab and reached by arrows
        // or mnemonics.
        t.Item(WinDlgNameOrId::Ordinal(kButton), "&Green", 22, WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 52, 40, 10);
        t.Item(WinDlgNameOrId::Ordinal(kButton), "&Blue", 23, WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 64, 40, 10);
        t.Item(WinDlgNameOrId::Ordinal(kButton), "&Loop", 30, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 60,
               40, 40, 10);
        t.Item(WinDlgNameOrId::Ordinal(kButton), "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 140,
               80, 50, 14);
        t.Item(WinDlgNameOrId::Ordinal(kButton), "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 140, 100, 50, 14);
        // Replaces the standard answers, so a click is recorded but does not end the dialog. TRUE
        // for WM_INITDIALOG lets the dialog manager focus the first tab stop, the edit 11.
        hooks.answer = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; };
        HWND dlg = CreateDialogIndirectParam(nullptr, t.Get(), owner_, HookProc, Param(hooks));
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
};

TEST_F(DialogKeys, TabWrapsOverTheUsableTabStops) {
    Hooks hooks;
    HWND dlg = Make(hooks);
    ASSERT_EQ(FocusId(), 11);
    std::vector<int> forward, backward;
    for (int i = 0; i < 6; ++i) {
        Stroke(dlg, VK_TAB);
        forward.push_back(FocusId());
    }
    // From 11, Tab skips the disabled 12 and the hidden 13 to reach 21, skips 22 and 23, and wraps
    // from Cancel to 11. The sixth stroke ends on 21, which is why the backward walk begins with
    // 11.
    EXPECT_EQ(forward, (std::vector<int>{21, 30, IDOK, IDCANCEL, 11, 21}));
    for (int i = 0; i < 6; ++i) {
        Stroke(dlg, VK_TAB, VK_SHIFT);
        backward.push_back(FocusId());
    }
    EXPECT_EQ(backward, (std::vector<int>{11, IDCANCEL, IDOK, 30, 21, 11}));
    // The focus arrives at radio 21 three times in the twelve strokes, yet one click is heard: the
    // first arrival checks it and the later ones find it checked.
    EXPECT_EQ(hooks.Clicks(), (std::vector<int>{21})) << "moving presses nothing but the radio reached by the keyboard";
    EXPECT_EQ(IsDlgButtonChecked(dlg, 21), BST_CHECKED);
    DestroyWindow(dlg);
}

TEST_F(DialogKeys, ArrowsMoveWithinTheGroupAndCheckRadios) {
    Hooks hooks;
    HWND dlg = Make(hooks);
    // With TRUE in lParam, wParam is the handle of the control to focus. Going through the dialog
    // also lets it update the default button, which a bare SetFocus would not.
    SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 21)), TRUE);
    ASSERT_EQ(FocusId(), 21);
    // Hides the script's Step from dialog_helpers.h within this test.
    struct Step {
        int vk;
        int focus;
    };
    // Down and Right go forward, Up and Left go back, and both ends wrap: Down from 23 gives 21,
    // and Up from 21 gives 23.
    const Step steps[] = {{VK_DOWN, 22}, {VK_DOWN, 23}, {VK_DOWN, 21}, {VK_UP, 23}, {VK_LEFT, 22}, {VK_RIGHT, 23}};
    for (const Step& s : steps) {
        Stroke(dlg, s.vk);
        EXPECT_EQ(FocusId(), s.focus);
        for (int id : {21, 22, 23}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == s.focus ? 1u : 0u) << id;
    }
    // The edit keeps its arrows; the next group starts at the check box.
    SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 11)), TRUE);
    Stroke(dlg, VK_DOWN);
    EXPECT_EQ(FocusId(), 11);
    // The next item, OK, starts its own group, so the search comes back to where it began.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 30), FALSE), GetDlgItem(dlg, 30)) << "a group of one";
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 11), FALSE), GetDlgItem(dlg, 10))
        << "the label's group wraps past the disabled and the hidden button";
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 10), TRUE), GetDlgItem(dlg, 11));
    DestroyWindow(dlg);
}

TEST_F(DialogKeys, MnemonicsFocusPressOrGiveWayToTyping) {
    struct Case {
        const char* name;
        int startFocus;
        int modifier;
        int vk;
        int focus;
        std::vector<int> clicks;
        const char* editText;
    };
    // Letters are given as virtual key codes, which equal the capitals; with no Shift held, 'B' is
    // typed as "b". The label cannot take the focus, so its mnemonic passes to the next control,
    // the edit.
    const Case cases[] = {
        {"Alt+N gives the focus to the control after the label", 30, VK_MENU, 'N', 11, {}, ""},
        {"Alt+G focuses and checks a radio", 11, VK_MENU, 'G', 22, {22}, ""},
        {"Alt+L toggles the check box", 11, VK_MENU, 'L', 30, {30}, ""},
        {"a plain letter works where the focus takes no characters", 30, 0, 'B', 23, {23}, ""},
        {"a plain letter in the edit is typed", 11, 0, 'B', 11, {}, "b"},
        {"an unknown Alt+letter does nothing", 11, VK_MENU, 'Q', 11, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hooks hooks;
        HWND dlg = Make(hooks);
        SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, c.startFocus)), TRUE);
        // Drops what creation and the focus move sent, so Clicks holds just what the stroke
        // caused.
        hooks.heard.clear();
        Stroke(dlg, c.vk, c.modifier);
        EXPECT_EQ(FocusId(), c.focus);
        EXPECT_EQ(hooks.Clicks(), c.clicks);
        char text[16] = {};
        GetDlgItemText(dlg, 11, text, sizeof text);
        // Also shows that a letter used as a mnemonic is not typed into the edit as well.
        EXPECT_STREQ(text, c.editText);
        DestroyWindow(dlg);
    }
}

TEST_F(DialogKeys, ControlsKeepTheKeysTheirDialogCodeAsksFor) {
    WinDialogTemplate t(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, "Codes");
    t.Item(WinDlgNameOrId::Ordinal(kEdit), "", 11, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 4, 4, 80,
           40);
    t.Item(WinDlgNameOrId::Ordinal(kEdit), "", 12, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, 4, 50, 80, 40);
    t.Item(WinDlgNameOrId::Ordinal(kButton), "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 4, 50, 14);
    Hooks hooks;
    hooks.answer = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; };
    HWND dlg = CreateDialogIndirectParam(nullptr, t.Get(), owner_, HookProc, Param(hooks));
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(FocusId(), 11);
    Stroke(dlg, VK_RETURN);
    EXPECT_TRUE(hooks.Clicks().empty()) << "ES_WANTRETURN keeps Enter";
    // An empty edit has one line, so a count of 2 proves that Enter inserted a break.
    EXPECT_EQ(SendDlgItemMessage(dlg, 11, EM_GETLINECOUNT, 0, 0), 2);
    Stroke(dlg, VK_TAB);
    EXPECT_EQ(FocusId(), 12) << "a multi-line edit leaves Tab to the dialog";
    Stroke(dlg, VK_RETURN);
    // Clicks accumulate over the test; the list was empty after the first Enter, so this click
    // comes from the second.
    EXPECT_EQ(hooks.Clicks(), (std::vector<int>{IDOK})) << "without ES_WANTRETURN Enter is the dialog's";
    DestroyWindow(dlg);
}

TEST_F(DialogKeys, DefaultLookFollowsTheFocusedPushButton) {
    Hooks hooks;
    HWND dlg = Make(hooks);
    // The mask leaves the button type, dropping the window style bits stored in the same value.
    auto kind = [&](int id) { return GetWindowLong(GetDlgItem(dlg, id), GWL_STYLE) & BS_TYPEMASK; };
    EXPECT_EQ(kind(IDOK), static_cast<LONG>(BS_DEFPUSHBUTTON));
    SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDCANCEL)), TRUE);
    EXPECT_EQ(kind(IDCANCEL), static_cast<LONG>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(kind(IDOK), static_cast<LONG>(BS_PUSHBUTTON));
    // The low word is the default id and the high word says there is one. Focus on Cancel moves
    // the look, not this stored id.
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID)) << "the default itself stays";
    // Tab wraps from Cancel to the edit, which is no push button, so the look returns to the
    // stored default, OK.
    Stroke(dlg, VK_TAB);
    EXPECT_EQ(FocusId(), 11);
    EXPECT_EQ(kind(IDCANCEL), static_cast<LONG>(BS_PUSHBUTTON));
    EXPECT_EQ(kind(IDOK), static_cast<LONG>(BS_DEFPUSHBUTTON));
    // This changes the stored default as well as the look. The focus is still in the edit, so the
    // Enter below presses Cancel by way of the default.
    SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(kind(IDCANCEL), static_cast<LONG>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(kind(IDOK), static_cast<LONG>(BS_PUSHBUTTON));
    Stroke(dlg, VK_RETURN);
    EXPECT_EQ(hooks.Clicks(), (std::vector<int>{IDCANCEL}));
    DestroyWindow(dlg);
}

TEST_F(DialogKeys, NextDlgCtlMovesLikeTab) {
    Hooks hooks;
    HWND dlg = Make(hooks);
    // With FALSE in lParam, wParam is a direction: 0 goes to the next tab stop, nonzero to the
    // previous one. The focus runs from 11 to 21, back to 11, then wraps to Cancel.
    SendMessage(dlg, WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(FocusId(), 21);
    SendMessage(dlg, WM_NEXTDLGCTL, 1, FALSE);
    EXPECT_EQ(FocusId(), 11);
    SendMessage(dlg, WM_NEXTDLGCTL, 1, FALSE);
    EXPECT_EQ(FocusId(), IDCANCEL);
    DestroyWindow(dlg);
}

TEST_F(DialogKeys, TabItemWalkTable) {
    Hooks hooks;
    HWND dlg = Make(hooks);
    // An id of 0 stands for no starting control; the walk then yields the first tab stop going
    // forward and the last going back.
    auto item = [&](int id) { return id ? GetDlgItem(dlg, id) : nullptr; };
    struct Case {
        int from;
        BOOL previous;
        int to;
    };
    // The start need not be a tab stop or even usable: the label 10, the radio 23 and the disabled
    // 12 each lead to the next usable stop.
    const Case cases[] = {{0, FALSE, 11},        {0, TRUE, IDCANCEL}, {11, FALSE, 21}, {21, TRUE, 11},
                          {IDCANCEL, FALSE, 11}, {10, FALSE, 11},     {23, FALSE, 30}, {12, FALSE, 21}};
    for (const Case& c : cases)
        EXPECT_EQ(GetNextDlgTabItem(dlg, item(c.from), c.previous), item(c.to)) << c.from << " " << c.previous;
    DestroyWindow(dlg);
}

TEST_F(DialogKeys, ChildDialogControlsJoinTheTabOrder) {
    WinDialogTemplate outer(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, "Outer");
    outer.Item(WinDlgNameOrId::Ordinal(kEdit), "", 11, WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 12);
    outer.Item(WinDlgNameOrId::Ordinal(kButton), "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 80, 50,
               14);
    Hooks hooks;
    hooks.answer = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; };
    HWND dlg = CreateDialogIndirectParam(nullptr, outer.Get(), owner_, HookProc, Param(hooks));
    ASSERT_NE(dlg, nullptr);
    // DS_CONTROL on a child dialog lets the outer dialog's navigation step into its controls
    // instead of treating the page as a single item.
    WinDialogTemplate page(WS_CHILD | WS_VISIBLE | DS_CONTROL, 4, 20, 120, 50, nullptr);
    page.Item(WinDlgNameOrId::Ordinal(kEdit), "", 31, WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 12);
    page.Item(WinDlgNameOrId::Ordinal(kEdit), "", 32, WS_VISIBLE | WS_TABSTOP, 4, 20, 60, 12);
    HWND panel = CreateDialogIndirectParam(nullptr, page.Get(), dlg, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    // Starts the walk from a known control, whatever creating the panel did to the focus.
    SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 11)), TRUE);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Stroke(dlg, VK_TAB);
        seen.push_back(FocusId());
    }
    // The panel was made after OK, so its controls follow OK.
    EXPECT_EQ(seen, (std::vector<int>{IDOK, 31, 32, 11}));
    SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(panel, 32)), TRUE);
    // The panel has no default button and no procedure of its own, so the click is heard by the
    // outer dialog's hooks.
    Stroke(dlg, VK_RETURN);
    EXPECT_EQ(hooks.Clicks(), (std::vector<int>{IDOK})) << "Enter in the panel presses the outer default";
    DestroyWindow(dlg);
}

TEST_F(DialogKeys, MessagesOfOtherWindowsAreNotTaken) {
    Hooks hooks;
    HWND dlg = Make(hooks);
    // A Tab key aimed at the owner, which is not part of the dialog. FALSE leaves the message to
    // the caller, as do a null dialog and a null message.
    MSG m{owner_, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessage(dlg, &m));
    EXPECT_FALSE(IsDialogMessage(nullptr, &m));
    EXPECT_FALSE(IsDialogMessage(dlg, nullptr));
    // Even a message with no keyboard meaning counts as taken when it is for one of the dialog's
    // controls, so the caller must not dispatch it again.
    MSG own{GetDlgItem(dlg, 11), WM_NULL, 0, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessage(dlg, &own)) << "the dialog's messages are dispatched by it";
    DestroyWindow(dlg);
}

}  // namespace
