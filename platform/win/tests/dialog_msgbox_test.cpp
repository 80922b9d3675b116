// Message boxes as dialogs answered by a script: buttons by type, the
// default button, Enter and Escape, the icon, the owner's colours, and the
// headless answers that need no script.
#include "control_helpers.h"
#include "dialog_helpers.h"

using namespace dtest;

namespace {

// Shows message boxes to a script and checks what the user would see, which key or click answers,
// and what MessageBox returns. A Look step runs inside the box's loop, copies the box's state into
// a Seen, and then takes the step that answers it. The expectations come after MessageBox returns,
// when the box is destroyed and only the copies are left. The preset answer and the log are shared
// by the whole process, so SetUp resets both before each test; a preset answer left behind would
// keep a box from being shown.
class MessageBoxDialog : public OwnerFixture {
protected:
    void SetUp() override {
        OwnerFixture::SetUp();
        WinSetMessageBoxAnswer(0);
        WinClearMessageBoxLog();
    }
};

// What a script saw of the box shown to it.
struct Seen {
    // The handle is kept after the box has closed, so that a test can check that the window is
    // gone.
    HWND box = nullptr;
    std::string caption, text;
    std::vector<int> buttons;
    int focus = 0;
    int defId = 0;
    HICON icon = nullptr;
    // Starts true, so a test that expects a disabled owner fails if the step never ran.
    bool ownerEnabled = true;
    WinModalKind kind{};
};

// Looks at the box, then takes `then` (a step must give the loop a message to
// take, or the loop waits for one).
Step Look(Seen& seen, Step then) {
    // Captures seen by reference, so it must outlive the run, while the following step is copied
    // into the closure.
    return [&seen, then] {
        WinModalState s{};
        // MessageBox gives its caller no handle, so the box is found through the state of the loop
        // now running.
        WinCurrentModalLoop(&s);
        seen.kind = s.kind;
        seen.box = s.window;
        // A box without an owner also reads as false here, so the value means something only in
        // tests that pass an owner.
        seen.ownerEnabled = s.owner && IsWindowEnabled(s.owner);
        seen.caption = ctltest::WindowText(seen.box);
        // 0xFFFF is the id of the label that holds the message text.
        seen.text = ctltest::WindowText(GetDlgItem(seen.box, 0xFFFF));
        // Walks the children in sibling order, so the button ids are collected in that order and
        // must match a case's list exactly, not just as a set.
        for (HWND c = GetWindow(seen.box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[16] = {};
            GetClassName(c, cls, sizeof cls);
            if (std::string(cls) == "Button") seen.buttons.push_back(GetDlgCtrlID(c));
            // The text label is a Static too. The mask cuts the style down to its type bits, so
            // other style flags do not disturb the comparison.
            if (std::string(cls) == "Static" && (GetWindowLong(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                seen.icon = reinterpret_cast<HICON>(SendMessage(c, STM_GETICON, 0, 0));
        }
        seen.focus = FocusId();
        // The reply carries a flag in its high word that says a default exists; the id is the low
        // word.
        seen.defId = LOWORD(SendMessage(seen.box, DM_GETDEFID, 0, 0));
        // Comes last, since it may close the box that the reads above depend on.
        then();
    };
}

TEST_F(MessageBoxDialog, ButtonsByTypeAndTheKeysThatAnswer) {
    struct Case {
        UINT type;
        std::vector<int> buttons;
        int defId;
        int key;
        int answer;  // 0: the key does not answer, the script's click on the last button does
    };
    // Escape answers a lone OK with IDOK, but does nothing to a Yes/No box, which has no Cancel.
    // MB_DEFBUTTON3 on a box with two buttons falls on the last one, IDNO. Tab only moves the
    // focus, so that row needs the click as well.
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK, VK_RETURN, IDOK},
        {MB_OK, {IDOK}, IDOK, VK_ESCAPE, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, VK_ESCAPE, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, VK_RETURN, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, VK_RETURN, IDYES},
        {MB_YESNO, {IDYES, IDNO}, IDYES, VK_ESCAPE, 0},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, VK_RETURN, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDNO, VK_RETURN, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, VK_RETURN, IDRETRY},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, VK_TAB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Seen seen;
        ScriptRun run;
        run.steps = {Look(seen, Key(c.key))};
        // The click is added only where the key leaves the box open. Otherwise the box would be
        // gone before the step could run.
        if (!c.answer)
            run.steps.push_back([&] { SendMessage(GetDlgItem(seen.box, c.buttons.back()), BM_CLICK, 0, 0); });
        Install(run);
        int r = MessageBox(owner_, "Do you want to replace behavior <A> with <B>?", "Warning", c.type);
        WinSetModalScript({});
        EXPECT_FALSE(run.ranOut);
        EXPECT_EQ(seen.kind, WinModalKind::MessageBox);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defId, c.defId);
        EXPECT_EQ(seen.focus, c.defId) << "the default button has the focus";
        // For Yes/No with Escape the answer is 0, so the expected result is the clicked last
        // button, IDNO.
        EXPECT_EQ(r, c.answer ? c.answer : c.buttons.back());
        EXPECT_FALSE(IsWindow(seen.box));
    }
    // The log gets one entry for each box in the order shown, so index 2 is the OK/Cancel row
    // answered with Escape.
    auto log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_EQ(log[2].answer, IDCANCEL);
    EXPECT_EQ(log[2].caption, "Warning");
}

TEST_F(MessageBoxDialog, TextCaptionIconAndADisabledOwner) {
    struct Case {
        UINT type;
        LPCSTR icon;
    };
    const Case cases[] = {{MB_OK, nullptr},
                          {MB_OK | MB_ICONHAND, IDI_HAND},
                          {MB_OK | MB_ICONQUESTION, IDI_QUESTION},
                          {MB_OK | MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                          {MB_OK | MB_ICONASTERISK, IDI_ASTERISK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Seen seen;
        ScriptRun run;
        run.steps = {Look(seen, Key(VK_RETURN))};
        Install(run);
        EXPECT_EQ(MessageBox(owner_, "File save failed.", nullptr, c.type), IDOK);
        EXPECT_EQ(seen.caption, "Error") << "the caption a box has without one";
        EXPECT_EQ(seen.text, "File save failed.");
        // LoadIcon returns the same shared handle for a system icon, so handles can be compared
        // directly. For plain MB_OK the box has no icon control and seen.icon stays null.
        EXPECT_EQ(seen.icon, c.icon ? LoadIcon(nullptr, c.icon) : nullptr);
        EXPECT_FALSE(seen.ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(owner_));
    }
}

// A box opens over the middle of the window it belongs to, kept on the
// screen; one without an owner over the middle of the screen.
TEST_F(MessageBoxDialog, OpensOverTheMiddleOfItsOwner) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* name;
        RECT owner;  // the owner's place, or empty for no owner
    };
    // The first owner has its middle at (290, 230), with room around it. The second is only 150
    // pixels wide and touches the right edge, so a wider box centred on it would leave the screen.
    const Case cases[] = {{"owner at the top left", {40, 30, 540, 430}},
                          {"owner at the right edge", {sw - 150, 200, sw, 500}},
                          {"no owner", {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool owned = c.owner.right > c.owner.left;
        if (owned)
            MoveWindow(owner_, c.owner.left, c.owner.top, c.owner.right - c.owner.left, c.owner.bottom - c.owner.top,
                       TRUE);
        Seen seen;
        RECT box{};
        ScriptRun run;
        // The rectangle is read in the follow-up step, once Look has stored the handle and before
        // Enter destroys the box.
        run.steps = {Look(seen, [&] {
            GetWindowRect(seen.box, &box);
            Press(VK_RETURN);
        })};
        Install(run);
        MessageBox(owned ? owner_ : nullptr, "Save changes?", "Warning", MB_OK);
        const RECT over = owned ? c.owner : RECT{0, 0, sw, sh};
        const int width = box.right - box.left;
        // The middle of the box can lie no further right than half its width from the edge. On a
        // screen 1024 wide with a box of 200, the owner's middle is (874 + 1024) / 2 = 949, the
        // limit is 1024 - 100 = 924, and 924 is expected.
        const int expected = std::min<int>((over.left + over.right) / 2, sw - width / 2);
        // Halving odd sizes drops half a pixel, hence the tolerance of 1.
        EXPECT_NEAR((box.left + box.right) / 2, expected, 1);
        EXPECT_NEAR((box.top + box.bottom) / 2, (over.top + over.bottom) / 2, 1);
        EXPECT_LE(box.right, sw) << "kept on the screen";
    }
}

TEST_F(MessageBoxDialog, LongTextWrapsAndTheBoxFitsItsContents) {
    // Comes to 40 + 120 * 5 = 640 characters: one long run without a break, then words that can be
    // wrapped.
    std::string text(40, 'x');
    for (int i = 0; i < 120; ++i) text += " word";
    Seen seen;
    RECT box{}, label{}, ok{};
    ScriptRun run;
    run.steps = {Look(seen, [&] {
        // A client rectangle starts at (0, 0), so box.right and box.bottom are the inner width and
        // height that the label and the button must fit in.
        GetClientRect(seen.box, &box);
        label = ChildRect(GetDlgItem(seen.box, 0xFFFF));
        ok = ChildRect(GetDlgItem(seen.box, IDOK));
        Press(VK_RETURN);
    })};
    Install(run);
    MessageBox(nullptr, text.c_str(), "Long", MB_OK | MB_ICONEXCLAMATION);
    EXPECT_LE(box.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(label.bottom - label.top, 20) << "wrapped onto several lines";
    EXPECT_GE(label.left, 12 + 32) << "right of the icon";
    EXPECT_GE(ok.top, label.bottom);
    EXPECT_LE(ok.bottom, box.bottom);
    // The button keeps its size of 75 by 23 however long the text is.
    EXPECT_EQ(ok.right - ok.left, 75);
    EXPECT_EQ(ok.bottom - ok.top, 23);
    EXPECT_NEAR((ok.left + ok.right) / 2, box.right / 2, 1) << "the button row is centred";
}

TEST_F(MessageBoxDialog, TheOwnerColoursItsBoxes) {
    // The handler hands this brush out for painting, so it is deleted only after MessageBox has
    // returned.
    HBRUSH grey = CreateSolidBrush(RGB(176, 176, 176));
    std::vector<HWND> asked;
    // Boxes ask their owner for colours with the device context in wParam and the box in lParam.
    // The returned brush fills the background, while SetBkColor covers the area behind the text,
    // so both must be grey for an even surface.
    wtest::Handlers()[{owner_, WM_CTLCOLORMSGBOX}] = [&](HWND, WPARAM w, LPARAM l) -> LRESULT {
        asked.push_back(reinterpret_cast<HWND>(l));
        SetBkColor(reinterpret_cast<HDC>(w), RGB(176, 176, 176));
        SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(grey);
    };
    Seen seen;
    std::uint32_t background = 0, textArea = 0;
    ScriptRun run;
    run.steps = {Look(seen, [&] {
        // Lets the box paint before its pixels are read.
        WinPumpMessages();
        RECT c;
        GetClientRect(seen.box, &c);
        background = ctltest::ClientPixel(seen.box, 2, c.bottom - 2);
        HWND label = GetDlgItem(seen.box, 0xFFFF);
        RECT lr;
        GetClientRect(label, &lr);
        // Takes the label's bottom right corner, to read the fill and not a letter.
        textArea = ctltest::ClientPixel(label, lr.right - 1, lr.bottom - 1);
        Press(VK_RETURN);
    })};
    Install(run);
    MessageBox(owner_, "Cannot register player for mime type", "Registration Error", MB_OK);
    // 176 is 0xB0, so the grey is 0xB0 in all three channels.
    EXPECT_EQ(background, 0xB0B0B0u);
    EXPECT_EQ(textArea, 0xB0B0B0u);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), seen.box);
    DeleteObject(grey);
}

TEST_F(MessageBoxDialog, SetAnswersAndHeadlessDefaultsShowNoBox) {
    int scriptCalls = 0;
    // This script only counts its calls. A count above zero would mean that a loop had started
    // despite the preset answer.
    WinSetModalScript([&](const WinModalState&) -> BOOL {
        ++scriptCalls;
        return FALSE;
    });
    WinSetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(owner_, "q", "c", MB_YESNO), IDNO);
    // Zero means no preset answer; without this the next box would get IDNO from here and not from
    // its default button.
    WinSetMessageBoxAnswer(0);
    EXPECT_EQ(scriptCalls, 0) << "a set answer shows nothing";
    WinSetModalScript({});
    EXPECT_EQ(MessageBox(owner_, "q", "c", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO) << "no script: the default button";
    EXPECT_EQ(FindWindow("#32770", "c"), nullptr);
    auto log = WinMessageBoxLog();
    // Boxes that were answered without being shown are logged as well.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].answer, IDNO);
    EXPECT_EQ(log[1].type, static_cast<UINT>(MB_YESNOCANCEL | MB_DEFBUTTON2));
}

TEST_F(MessageBoxDialog, ABoxInsideADialogIsNestedAndLeavesTheDialogRunning) {
    Hooks hooks;
    int inner = 0;
    hooks.answer = [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(w) == 3) {
            // The box runs its own loop inside the dialog's WM_COMMAND, and the script goes on in
            // there. TRUE is returned without EndDialog, so the dialog resumes once the box has
            // closed.
            inner = MessageBox(h, "Apply?", "Warning", MB_YESNO);
            return TRUE;
        }
        return Standard(h, msg, w, l);
    };
    std::vector<WinModalKind> kinds;
    ScriptRun run;
    // Alt+A presses button 3, which opens the box; N answers the box, and Escape then reaches the
    // dialog. The kinds recorded by the last two steps prove which loop each of them ran in.
    run.steps = {Chord(VK_MENU, 'A'),
                 [&] {
                     kinds.push_back(run.states.back().kind);
                     Press('N');  // the mnemonic of "&No"
                 },
                 [&] {
                     kinds.push_back(run.states.back().kind);
                     Press(VK_ESCAPE);
                 }};
    Install(run);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(200), owner_, HookProc, Param(hooks)), IDCANCEL);
    EXPECT_EQ(inner, IDNO);
    EXPECT_EQ(kinds, (std::vector<WinModalKind>{WinModalKind::MessageBox, WinModalKind::Dialog}));
}

}  // namespace
