// CDialog run modally: sizes, Enter and Escape, the loop's owner and idle
// work, data exchange and validation, and templates built in memory.
#include <climits>

#include "dlg_helpers.h"

using namespace dlgtest;

namespace {

struct PageDialog : CDialog {
    explicit PageDialog(CWnd* parent) : CDialog(200, parent) {}
    int inits = 0;
    RECT client{};
    BOOL OnInitDialog() override {
        ++inits;
        // The size is taken while the window exists; after DoModal returns there is no window left
        // to measure.
        GetClientRect(&client);
        return CDialog::OnInitDialog();
    }
};

// The initial values are what the dialog should show on opening. They differ from the empty
// defaults, so the tests can tell a loaded field from one left alone.
struct FieldsDialog : CDialog {
    explicit FieldsDialog(CWnd* parent) : CDialog(210, parent) {}
    int m_count = 7;
    CString m_name = "abc";
    float m_scale = 1.5f;
    double m_ratio = 0.25;
    CString m_colour = "Green";
    CString m_word = "Gamma";
    int m_listIndex = 2;
    int m_check = 1;
    int m_radio = 1;
    CWnd m_label;
    BOOL OnInitDialog() override {
        // The lists are filled before the base call, because that call loads the members into the
        // controls. In empty lists neither "Green" nor index 2 could be selected.
        for (const char* s : {"Red", "Green", "Blue"})
            SendDlgItemMessage(m_hWnd, 1012, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // "Gamma" is left out on purpose of the exchange: it can only appear as typed text, which
        // shows that DDX_CBString also handles a string with no matching row.
        for (const char* s : {"Alpha", "Beta"})
            SendDlgItemMessage(m_hWnd, 1013, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const char* s : {"a", "b", "c"})
            SendDlgItemMessage(m_hWnd, 1014, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return CDialog::OnInitDialog();
    }
    // Runs in both directions, loading and saving. Each DDV check must directly follow the DDX
    // call of its field, since a failure puts the focus on the control exchanged last. A failure
    // also ends the whole exchange, so fields further down keep their old values.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 1010, m_count);
        DDV_MinMaxInt(dx, m_count, 0, 100000000);
        DDX_Text(dx, 1011, m_name);
        DDV_MaxChars(dx, m_name, 8);
        DDX_Text(dx, 1019, m_scale);
        DDV_MinMaxFloat(dx, m_scale, 0.0f, 10.0f);
        DDX_Text(dx, 1020, m_ratio);
        DDX_CBString(dx, 1012, m_colour);
        DDX_CBString(dx, 1013, m_word);
        DDX_LBIndex(dx, 1014, m_listIndex);
        DDX_Check(dx, 1015, m_check);
        // The member is an index into the group that starts at this id, so 1 means the button
        // 1017.
        DDX_Radio(dx, 1016, m_radio);
        DDX_Control(dx, 1021, m_label);
    }
};

class DialogModal : public AppFixture {};

TEST_F(DialogModal, PropertyPageKeepsItsPixelsAndKeysEndTheLoop) {
    struct Case {
        int key;
        INT_PTR result;
    };
    const Case cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PageDialog dlg(frame_);
        bool ownerEnabled = true;
        HWND shown = nullptr;
        ScriptRun run;
        // The step runs inside DoModal, the only time when the owner is disabled and the dialog is
        // the active window. What it sees is copied into locals and checked afterwards.
        run.steps = {[&] {
            ownerEnabled = frame_->IsWindowEnabled() != FALSE;
            shown = ::GetActiveWindow();
            Press(c.key);
        }};
        Install(run);
        int idles = app_.idles;
        EXPECT_EQ(dlg.DoModal(), c.result);
        // The installed script refers to run, which ends with this pass of the loop, so it is
        // taken out first.
        WinSetModalScript({});
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(dlg.inits, 1);
        EXPECT_EQ(dlg.client.right, 375);
        EXPECT_EQ(dlg.client.bottom, 101);
        EXPECT_FALSE(ownerEnabled) << "the owner is disabled while the dialog runs";
        EXPECT_TRUE(frame_->IsWindowEnabled());
        EXPECT_EQ(app_.idles, idles) << "the modal loop runs no idle work of the application";
        ASSERT_FALSE(run.states.empty());
        EXPECT_EQ(run.states[0].kind, WinModalKind::Dialog);
        EXPECT_EQ(run.states[0].owner, frame_->m_hWnd);
        EXPECT_EQ(run.states[0].window, shown);
        // After DoModal the members can still be read, and this is what the checks of inits and
        // client above rely on.
        EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window went, the object stays";
    }
}

TEST_F(DialogModal, ValidationKeepsTheDialogOpenOnTheFailingField) {
    FieldsDialog dlg(frame_);
    std::vector<WinModalKind> kinds;
    bool openAfterBox = false;
    int focusAfterBox = 0;
    // The start values 1 and 0 differ from the expected 0 and 2, so the checks pass only if
    // EM_GETSEL really filled them in.
    DWORD selFrom = 1, selTo = 0;
    ScriptRun run;
    // The count field has the focus on opening, so "-5" goes there. Enter then starts the save,
    // the range check fails, and the message box runs its own loop, which takes the next step from
    // the same script. Once the box closes, the remaining steps run in the dialog's loop again.
    run.steps = {Type("-5"), Key(VK_RETURN),
                 [&] {
                     // The script records the state before it runs a step, so the last entry
                     // describes the loop that is running this step.
                     kinds.push_back(run.states.back().kind);
                     Press(VK_RETURN);  // the box's OK
                 },
                 [&] {
                     kinds.push_back(run.states.back().kind);
                     openAfterBox = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
                     focusAfterBox = FocusId();
                     ::SendMessage(::GetFocus(), EM_GETSEL, reinterpret_cast<WPARAM>(&selFrom),
                                   reinterpret_cast<LPARAM>(&selTo));
                     // Type only builds a step; the second pair of parentheses runs it at once.
                     // The selected "-5" is replaced, so the field reads "12" and the second Enter
                     // succeeds.
                     Type("12")();
                 },
                 Key(VK_RETURN)};
    Install(run);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(run.ranOut);
    EXPECT_EQ(kinds, (std::vector<WinModalKind>{WinModalKind::MessageBox, WinModalKind::Dialog}));
    EXPECT_TRUE(openAfterBox);
    EXPECT_EQ(focusAfterBox, 1010);
    EXPECT_EQ(selFrom, 0u);
    EXPECT_EQ(selTo, 2u) << "the field's text is selected, ready to be typed over";
    EXPECT_EQ(dlg.m_count, 12);
    auto log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    // The message names the limit of the allowed range, and its caption is the application's name.
    EXPECT_NE(log[0].text.find("100000000"), std::string::npos) << log[0].text;
    EXPECT_EQ(log[0].caption, "Dialog Test");
}

TEST_F(DialogModal, FieldsFailTheirExchangeOrValidation) {
    struct Case {
        const char* name;
        int id;
        const char* text;
    };
    // Each text breaks one rule: 99999999999 is above the int limit of 2147483647, 100000001 is
    // one above the allowed range, "ninechars" has 9 letters where 8 fit, and 10.5 exceeds 10. The
    // other two cannot be converted at all.
    const Case cases[] = {
        {"not a number", 1010, "abc"},          {"too large for an int", 1010, "99999999999"},
        {"above the range", 1010, "100000001"}, {"too many characters", 1011, "ninechars"},
        {"float out of range", 1019, "10.5"},   {"not a real number", 1020, "1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinSetMessageBoxAnswer(IDOK);  // the box answers itself
        WinClearMessageBoxLog();
        FieldsDialog dlg(frame_);
        BOOL saved = TRUE;
        int focus = 0;
        ScriptRun run;
        run.steps = {[&] {
            ::SetDlgItemText(dlg.m_hWnd, c.id, c.text);
            // Calling UpdateData directly, not through Enter, gives access to its result. The
            // focus is read right after it, before Escape closes the dialog without saving.
            saved = dlg.UpdateData(TRUE);
            focus = FocusId();
            Press(VK_ESCAPE);
        }};
        Install(run);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(saved);
        EXPECT_EQ(focus, c.id);
        // One box and no more: the exchange stops at the first field that fails.
        EXPECT_EQ(WinMessageBoxLog().size(), 1u);
        WinSetMessageBoxAnswer(0);
    }
}

TEST_F(DialogModal, ExchangeLoadsAndSavesEveryKind) {
    FieldsDialog dlg(frame_);
    std::vector<std::string> loaded;
    // The start value -2 is neither a valid index nor LB_ERR, which is -1, so a step that never
    // ran would be noticed.
    int loadedList = -2, loadedCheck = -2;
    std::vector<UINT> radios;
    CWnd* labelObject = nullptr;
    ScriptRun run;
    run.steps = {[&] {
        HWND h = dlg.m_hWnd;
        for (int id : {1010, 1011, 1019, 1020, 1012, 1013}) loaded.push_back(TextOf(::GetDlgItem(h, id)));
        loadedList = static_cast<int>(::SendDlgItemMessage(h, 1014, LB_GETCURSEL, 0, 0));
        loadedCheck = static_cast<int>(::IsDlgButtonChecked(h, 1015));
        for (int id : {1016, 1017, 1018}) radios.push_back(::IsDlgButtonChecked(h, id));
        // This lookup finds only objects that are really attached to a window, so it returns
        // m_label just when DDX_Control has bound it.
        labelObject = CWnd::FromHandlePermanent(::GetDlgItem(h, 1021));
        // The user changes everything.
        ::SetDlgItemText(h, 1010, " 42 ");
        ::SetDlgItemText(h, 1011, "Zelk");
        ::SetDlgItemText(h, 1019, "2.5");
        ::SetDlgItemText(h, 1020, "-0.125");
        ::SendDlgItemMessage(h, 1012, CB_SETCURSEL, 2, 0);
        ::SetDlgItemText(h, 1013, "Delta");
        ::SendDlgItemMessage(h, 1014, LB_SETCURSEL, 0, 0);
        ::CheckDlgButton(h, 1015, BST_UNCHECKED);
        ::CheckRadioButton(h, 1016, 1018, 1018);
        // Enter presses OK, which saves the fields into the members before the dialog ends.
        Press(VK_RETURN);
    }};
    Install(run);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(loaded, (std::vector<std::string>{"7", "abc", "1.5", "0.25", "Green", "Gamma"}));
    EXPECT_EQ(loadedList, 2);
    EXPECT_EQ(loadedCheck, 1);
    EXPECT_EQ(radios, (std::vector<UINT>{0, 1, 0}));
    EXPECT_EQ(labelObject, &dlg.m_label) << "DDX_Control binds the control to its object";
    // The text was set to " 42 ", so blanks around a number are accepted.
    EXPECT_EQ(dlg.m_count, 42);
    EXPECT_EQ(dlg.m_name, "Zelk");
    EXPECT_FLOAT_EQ(dlg.m_scale, 2.5f);
    EXPECT_DOUBLE_EQ(dlg.m_ratio, -0.125);
    EXPECT_EQ(dlg.m_colour, "Blue");
    EXPECT_EQ(dlg.m_word, "Delta");
    EXPECT_EQ(dlg.m_listIndex, 0);
    EXPECT_EQ(dlg.m_check, 0);
    // The checked button 1018 is the third of the group that starts at 1016, which gives index 2.
    EXPECT_EQ(dlg.m_radio, 2);
    EXPECT_EQ(dlg.m_label.m_hWnd, nullptr) << "the bound control went with the dialog";
}

TEST_F(DialogModal, TemplatesBuiltInMemory) {
    WinDialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 240, 68, "Replace Building Block");
    // 0x82 and 0x80 are the predefined class ordinals for a static text and a button. The ids 1
    // and 2 equal IDOK and IDCANCEL, so Enter and Escape work without any handler; id 4 has no
    // built-in meaning and needs the override below.
    t.Item(WinDlgNameOrId::Ordinal(0x82), "Do you want to replace behavior <A> with <B>?", 1137, WS_VISIBLE, 40, 8, 190,
           20);
    t.Item(WinDlgNameOrId::Ordinal(0x80), "Yes", 1, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 45, 50, 14);
    t.Item(WinDlgNameOrId::Ordinal(0x80), "No", 2, WS_VISIBLE | WS_TABSTOP, 70, 45, 50, 14);
    t.Item(WinDlgNameOrId::Ordinal(0x80), "Apply to all ", 4, WS_VISIBLE | WS_TABSTOP, 130, 45, 90, 14);
    struct Replace : CDialog {
        // The button must be caught before the base sees the command. EndDialog sets the value
        // DoModal returns, so pressing it gives 3, a result that neither standard button produces.
        BOOL OnCmdMsg(UINT id, int code) override {
            if (id == 4 && code == BN_CLICKED) {
                EndDialog(3);
                return TRUE;
            }
            return CDialog::OnCmdMsg(id, code);
        }
    };
    struct Case {
        std::vector<Step> steps;
        INT_PTR result;
    };
    // The focus starts on "Yes". Two Tabs move it over "No" to the third button, and Enter presses
    // the button that has the focus and not the default one, hence 3.
    const Case cases[] = {
        {{Key(VK_RETURN)}, 1},
        {{Key(VK_ESCAPE)}, 2},
        {{Key(VK_TAB), Key(VK_TAB), Key(VK_RETURN)}, 3},
    };
    for (const Case& c : cases) {
        Replace dlg;
        // The template object lives until the end of the test, so its bytes stay valid for the
        // modal runs and for the modeless dialog after them.
        ASSERT_TRUE(dlg.InitModalIndirect(t.Get(), frame_));
        ScriptRun run;
        run.steps = c.steps;
        Install(run);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_FALSE(run.ranOut);
    }
    // Modeless from the same bytes.
    CDialog modeless;
    ASSERT_TRUE(modeless.CreateIndirect(t.Get(), frame_));
    EXPECT_EQ(::GetWindow(modeless.m_hWnd, GW_OWNER), frame_->m_hWnd);
    EXPECT_EQ(TextOf(::GetDlgItem(modeless.m_hWnd, 4)), "Apply to all ");
    modeless.DestroyWindow();

    CDialog missing(999, frame_);
    // A failed start must also leave the owner enabled, or the application could no longer be
    // used.
    EXPECT_EQ(missing.DoModal(), -1) << "no such template";
    EXPECT_TRUE(frame_->IsWindowEnabled());
}

TEST_F(DialogModal, EndedInOnInitDialogRunsNoLoop) {
    struct Quick : PageDialog {
        using PageDialog::PageDialog;
        BOOL OnInitDialog() override {
            // The dialog is ended before its loop begins, so 5 has to survive until DoModal
            // returns. The script has no steps: had the loop asked it even once, states would hold
            // an entry.
            EndDialog(5);
            return TRUE;
        }
    };
    Quick dlg(frame_);
    ScriptRun run;
    Install(run);
    EXPECT_EQ(dlg.DoModal(), 5);
    EXPECT_TRUE(run.states.empty());
    EXPECT_TRUE(frame_->IsWindowEnabled());
}

TEST_F(DialogModal, TabAndShiftTabWrapOverTheTabStopsInsideTheLoop) {
    // Tab stops of the page: the edit, the check box, OK, Cancel, Apply.
    const std::vector<int> forward = {1002, IDOK, IDCANCEL, 3, 1001, 1002};
    const std::vector<int> backward = {1001, 3, IDCANCEL};
    PageDialog dlg(frame_);
    std::vector<int> seen;  // the focus before each key (every step queues one)
    ScriptRun run;
    // Runs 6 + 3 + 1 = 10 times: steps 0 to 5 press Tab, 6 to 8 press Shift+Tab, and step 9 only
    // records the focus and closes the dialog.
    for (size_t i = 0; i <= forward.size() + backward.size(); ++i) {
        bool shift = i >= forward.size();
        bool last = i == forward.size() + backward.size();
        // The two flags are copied because they end with each pass of the loop, while the steps
        // run later, inside DoModal. The vector is shared by reference and outlives them.
        run.steps.push_back([&seen, shift, last] {
            seen.push_back(FocusId());
            if (last) return Press(VK_ESCAPE);
            if (shift) WinInjectKey(VK_SHIFT, true);
            Press(VK_TAB);
            if (shift) WinInjectKey(VK_SHIFT, false);
        });
    }
    Install(run);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(run.ranOut);
    // Each step notes the focus before its own key, so the list begins with the starting field and
    // has 1 + 6 + 3 = 10 entries. The wraps are 3 to 1001 going forward and 1001 to 3 going back.
    std::vector<int> expected = {1001};  // the first tab stop has the focus at the start
    expected.insert(expected.end(), forward.begin(), forward.end());
    expected.insert(expected.end(), backward.begin(), backward.end());
    EXPECT_EQ(seen, expected);
}

TEST_F(DialogModal, ADialogOpenedFromAModalDialogBelongsToItAndDisablesIt) {
    // The inner dialog names the frame (or nobody, meaning the main window)
    // as its parent, as dialogs opened from a button usually do.
    for (CWnd* innerParent : {static_cast<CWnd*>(nullptr), static_cast<CWnd*>(frame_)}) {
        SCOPED_TRACE(innerParent ? "the frame" : "no parent");
        PageDialog outer(frame_);
        PageDialog inner(innerParent);
        INT_PTR innerResult = 0;
        bool outerEnabledInside = true, frameEnabledInside = true, outerEnabledAfter = false;
        HWND innerOwner = nullptr, outerWindow = nullptr;
        ScriptRun run;
        // The first step does not return until the inner dialog closes. The second step therefore
        // runs inside it, in the inner loop, and the third runs in the outer loop again. This
        // works because the script advances its position before it calls a step.
        run.steps = {[&] {
                         outerWindow = outer.m_hWnd;
                         innerResult = inner.DoModal();
                     },
                     [&] {
                         outerEnabledInside = outer.IsWindowEnabled() != FALSE;
                         frameEnabledInside = frame_->IsWindowEnabled() != FALSE;
                         // The owner comes from the state recorded for the inner loop. It is the
                         // outer dialog in both passes, whichever parent was named.
                         innerOwner = run.states.back().owner;
                         Press(VK_ESCAPE);
                     },
                     [&] {
                         outerEnabledAfter = outer.IsWindowEnabled() != FALSE;
                         Press(VK_RETURN);
                     }};
        Install(run);
        EXPECT_EQ(outer.DoModal(), IDOK);
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(innerResult, IDCANCEL);
        EXPECT_EQ(innerOwner, outerWindow);
        EXPECT_FALSE(outerEnabledInside) << "the outer dialog waits for the inner one";
        EXPECT_FALSE(frameEnabledInside);
        EXPECT_TRUE(outerEnabledAfter);
        EXPECT_TRUE(frame_->IsWindowEnabled());
    }
}

TEST_F(DialogModal, ScriptThatGivesUpCancels) {
    PageDialog dlg(frame_);
    ScriptRun run;
    Install(run);
    // With no steps the first call of the script returns FALSE, and the loop ends as if cancelled
    // instead of waiting forever.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(run.ranOut);
}

}  // namespace

namespace {

// One edit exchanged as each kind of number.
struct NumberDialog : CDialog {
    int kind = 0;
    int i = 0;
    UINT u = 0;
    long l = 0;
    unsigned long ul = 0;
    void DoDataExchange(CDataExchange* dx) override {
        // One edit serves four member types, and kind picks which overload of DDX_Text runs. It
        // has to be set before UpdateData; any value other than 0, 1 or 2 means unsigned long.
        switch (kind) {
        case 0:
            DDX_Text(dx, 1001, i);
            break;
        case 1:
            DDX_Text(dx, 1001, u);
            break;
        case 2:
            DDX_Text(dx, 1001, l);
            break;
        default:
            DDX_Text(dx, 1001, ul);
            break;
        }
    }
};

TEST_F(DialogModal, NumberKindsReadWhatFitsThem) {
    struct Case {
        int kind;
        const char* text;
        bool ok;
        long long value;
    };
    // The cases sit at the edges of each type: 2147483648 is one more than an int holds, and
    // 9223372036854775808 one more than a 64-bit long. The row with -9000000000 needs a long of 64
    // bits. Unsigned kinds refuse a minus sign, and "1e3" is not read as a whole number.
    const Case cases[] = {
        {0, "-2147483648", true, INT_MIN},
        {0, "2147483648", false, 0},
        {1, "4294967295", true, 4294967295LL},
        {1, "-1", false, 0},
        {2, "-9000000000", true, -9000000000LL},
        {2, "9223372036854775808", false, 0},
        {3, "18000000000", true, 18000000000LL},
        {3, "-3", false, 0},
        {0, "  17  ", true, 17},
        {1, "1e3", false, 0},
    };
    // Rejected texts raise a message box, and no script is installed to close it, so the box
    // answers itself.
    WinSetMessageBoxAnswer(IDOK);
    NumberDialog dlg;
    // One modeless dialog serves all cases. Creating it already loads the edit once, with kind
    // still 0.
    ASSERT_TRUE(dlg.Create(200, frame_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dlg.kind = c.kind;
        ::SetDlgItemText(dlg.m_hWnd, 1001, c.text);
        EXPECT_EQ(dlg.UpdateData(TRUE) != FALSE, c.ok);
        // A refused text leaves nothing to compare; the 0 in those rows is only a filler.
        if (!c.ok) continue;
        long long got = c.kind == 0   ? dlg.i
                        : c.kind == 1 ? static_cast<long long>(dlg.u)
                        : c.kind == 2 ? dlg.l
                                      : static_cast<long long>(dlg.ul);
        EXPECT_EQ(got, c.value);
        // And back into the edit.
        ::SetDlgItemText(dlg.m_hWnd, 1001, "");
        // The edit was emptied just before, so the number read back can come only from the member.
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(std::stoll(TextOf(::GetDlgItem(dlg.m_hWnd, 1001))), c.value);
    }
    // The window is destroyed while its object still exists, before the test function ends.
    dlg.DestroyWindow();
    WinSetMessageBoxAnswer(0);
}

}  // namespace
