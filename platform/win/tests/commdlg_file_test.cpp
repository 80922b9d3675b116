// The open and save dialogs, driven by a script inside their modal loops
// over real folders: multi-selection, the existence checks, the question
// before replacing, filters and typed wildcards, folders, the start folder,
// an application's child template and its hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "commdlg_fixture.h"
#include "window_helpers.h"

namespace {

using cdtest::ClickItem;
using cdtest::DialogOf;
using cdtest::ItemText;
using cdtest::ListNames;
using cdtest::Ofn;
using cdtest::Press;
using cdtest::Script;
using cdtest::TempFolder;

// Runs GetOpenFileName and GetSaveFileName over real folders and checks what they answer. A test
// fills a TempFolder, describes the call in an Ofn and installs a Script; the call then blocks in
// its modal loop, which runs the steps one per idle moment. Steps click, type or read, and keep
// what they see in locals captured by reference, because the dialog is gone once the call returns.
// The script must be installed before the call, and a step must leave input or a message behind
// for the next to run. Hook gathers the same evidence from an application's child dialog through
// g_hook.
std::string FolderShown(HWND dlg) {
    char buf[4096] = {};
    SendMessage(dlg, CDM_GETFOLDERPATH, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return buf;
}

// Types into the name field and presses Enter, as the user would.
Script::Step Type(const std::string& text) {
    // The text is captured by value because the step runs later, inside the dialog's loop, when
    // the string passed to Type may be gone. The focus moves to the field first so that Enter is
    // pressed there, and the key press is also the input that brings the loop to its next idle
    // moment.
    return [text](const WinModalState& s) {
        HWND dlg = DialogOf(s);
        SetDlgItemTextA(dlg, edt1, text.c_str());
        SetFocus(GetDlgItem(dlg, edt1));
        Press(VK_RETURN);
    };
}

// Gives a test a visible owner window and an empty message box log, so Boxes() counts the boxes of
// that test alone. TearDown takes back the script and the prepared answer, which would otherwise
// stay set for the next test.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        WinClearMessageBoxLog();
        WNDCLASS wc{};
        // A window class outlives the test that registers it, and a second registration under the
        // same name fails, so it is looked up first.
        if (!GetClassInfo(nullptr, "CdlgOwner", &wc)) wtest::RegisterRecorder("CdlgOwner");
        owner_ = CreateWindowEx(0, "CdlgOwner", "Owner", WS_POPUP | WS_VISIBLE, 20, 20, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        WinPumpMessages();
    }
    void TearDown() override {
        WinSetModalScript({});
        WinSetMessageBoxAnswer(0);
        // IsWindow also covers a failed creation, where owner_ is still null: TearDown runs even
        // when SetUp stopped at its assertion.
        if (IsWindow(owner_)) DestroyWindow(owner_);
    }
    // The texts of the message boxes shown so far.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const WinMessageBoxRecord& r : WinMessageBoxLog()) out.push_back(r.text);
        return out;
    }
    HWND owner_ = nullptr;
};

TEST_F(FileDialogTest, TwoFilesChosenGiveTheFolderThenBothNames) {
    TempFolder dir;
    dir.File("a.wav");
    dir.File("b.wav");
    dir.File("c.wav");
    dir.File("notes.txt");
    dir.Folder("loops");
    Ofn o(cdtest::Filter("Sound Files (*.wav)|*.wav||"), 0x81A14, dir.Path().c_str());
    o.ofn.hwndOwner = owner_;
    std::vector<std::string> shown;
    bool ownerDisabled = false;
    std::string field;
    Script script;
    script.steps = {
        [&](const WinModalState& s) {
            shown = ListNames(DialogOf(s));
            // Read inside the loop, because the owner is enabled again by the time the call
            // returns. The checks after the call cover both halves.
            ownerDisabled = !IsWindowEnabled(owner_);
            ClickItem(DialogOf(s), "a.wav");
        },
        [&](const WinModalState& s) { ClickItem(DialogOf(s), "b.wav", true); },
        [&](const WinModalState& s) {
            field = ItemText(DialogOf(s), edt1);
            Press(VK_RETURN);
        },
    };
    script.Install();
    ASSERT_TRUE(GetOpenFileNameA(&o.ofn));
    EXPECT_FALSE(script.ranOut);
    EXPECT_EQ(script.kinds.front(), WinModalKind::CommonDialog);
    EXPECT_EQ(shown, (std::vector<std::string>{"loops", "a.wav", "b.wav", "c.wav"}));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(field, "\"a.wav\" \"b.wav\"");
    EXPECT_EQ(o.Parts(), (std::vector<std::string>{dir.Path(), "a.wav", "b.wav"}));
    // The length is given because the literal holds NULs: one NUL, five characters, one NUL, five
    // characters and two NULs make 14. Without it the string would end before its first character.
    // The last NUL is the empty part that ends the list.
    std::string expected = dir.Path() + std::string("\0a.wav\0b.wav\0\0", 14);
    EXPECT_EQ(std::memcmp(o.file.data(), expected.data(), expected.size()), 0);
    // The folder ends in a NUL at index size(), so the first name begins one further on.
    EXPECT_EQ(o.ofn.nFileOffset, dir.Path().size() + 1);
    EXPECT_STREQ(o.file.data() + o.ofn.nFileOffset, "a.wav");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The flags are those of the test above, but with one file the answer is a single path instead of
// a folder followed by names. A double click both selects the file and accepts the dialog, so one
// step is enough.
TEST_F(FileDialogTest, OneFileOfAMultiSelectionIsAPlainPath) {
    TempFolder dir;
    dir.File("a.wav");
    Ofn o(cdtest::Filter("Sound Files (*.wav)|*.wav||"), 0x81A14, dir.Path().c_str());
    Script script;
    script.steps = {[&](const WinModalState& s) { ClickItem(DialogOf(s), "a.wav", false, true); }};
    script.Install();
    ASSERT_TRUE(GetOpenFileNameA(&o.ofn));
    EXPECT_EQ(std::string(o.file.data()), dir / "a.wav");
    EXPECT_EQ(o.ofn.nFileOffset, dir.Path().size() + 1);
    // With a folder of n characters the separator is at n, "a" at n + 1, the dot at n + 2 and
    // "wav" at n + 3, so the offset points past the dot.
    EXPECT_EQ(o.ofn.nFileExtension, dir.Path().size() + 3);
    EXPECT_STREQ(o.title.data(), "a.wav");
}

// The first typed name raises a box, which the prepared IDOK closes without using up a script
// step. The second step therefore finds the file dialog again, looks at it and types a name that
// can be accepted.
TEST_F(FileDialogTest, AMissingFileIsRefusedAndTheDialogStaysOpen) {
    TempFolder dir;
    dir.File("tree.bmp");
    Ofn o(cdtest::Filter("Bmp Files (*.bmp)|*.bmp||"), 0x1814, dir.Path().c_str());
    // A default extension written as a pattern works too: the typed "tree" becomes tree.bmp, which
    // exists.
    o.ofn.lpstrDefExt = "*.bmp";
    // These start at the opposite of what is expected, so the checks fail if the second step never
    // runs.
    bool stillOpen = false, helpShown = false, readOnlyShown = true;
    WinSetMessageBoxAnswer(IDOK);
    Script script;
    script.steps = {
        Type("missing.bmp"),
        [&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            stillOpen = s.kind == WinModalKind::CommonDialog && IsWindowVisible(dlg);
            helpShown = IsWindowVisible(GetDlgItem(dlg, pshHelp));
            readOnlyShown = IsWindowVisible(GetDlgItem(dlg, chx1));
            // Builds the step and runs it at once, so that looking and typing share one idle
            // moment.
            Type("tree")(s);
        },
    };
    script.Install();
    ASSERT_TRUE(GetOpenFileNameA(&o.ofn));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(helpShown);
    EXPECT_FALSE(readOnlyShown);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("missing.bmp"), std::string::npos);
    EXPECT_NE(Boxes()[0].find("not found"), std::string::npos);
    EXPECT_EQ(std::string(o.file.data()), dir / "tree.bmp") << "the default extension was added";
}

// Neither typed name exists, but the first also lies in a missing folder. With OFN_PATHMUSTEXIST
// alone, "nowhere/x.qcp" raises the box and leaves the dialog open, while here.qcp is answered
// although no such file was made.
TEST_F(FileDialogTest, AMissingFolderIsRefusedWhenThePathMustExist) {
    TempFolder dir;
    Ofn o("", OFN_PATHMUSTEXIST, dir.Path().c_str());
    WinSetMessageBoxAnswer(IDOK);
    Script script;
    script.steps = {Type("nowhere/x.qcp"), Type("here.qcp")};
    script.Install();
    ASSERT_TRUE(GetOpenFileNameA(&o.ofn)) << "a missing file in a folder that exists is taken";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("folder does not exist"), std::string::npos);
    EXPECT_EQ(std::string(o.file.data()), dir / "here.qcp");
}

// The typed "castle" gains the extension qcp and so meets the existing castle.qcp. After Yes the
// dialog ends and the second step is not asked for, so next stays at 1. After No the dialog goes
// on, and the second step notes that and cancels, which gives FALSE with error 0.
TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
    struct Case {
        int answer;
        bool taken;
    };
    for (const Case c : {Case{IDYES, true}, Case{IDNO, false}}) {
        SCOPED_TRACE(c.answer);
        // Both cases run in one test, so the log is emptied here for the count of one box to hold
        // on the second pass.
        WinClearMessageBoxLog();
        TempFolder dir;
        dir.File("castle.qcp");
        Ofn o(cdtest::Filter("Zelk Files (*.qcp)|*.qcp||"), 6, dir.Path().c_str());
        o.ofn.lpstrDefExt = "qcp";
        bool stillOpen = false;
        WinSetMessageBoxAnswer(c.answer);
        Script script;
        script.steps = {Type("castle"), [&](const WinModalState& s) {
                            stillOpen = s.kind == WinModalKind::CommonDialog;
                            Press(VK_ESCAPE);
                        }};
        script.Install();
        EXPECT_EQ(GetSaveFileNameA(&o.ofn), c.taken ? TRUE : FALSE);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find("castle.qcp already exists"), std::string::npos);
        if (c.taken) {
            EXPECT_EQ(std::string(o.file.data()), dir / "castle.qcp");
            EXPECT_EQ(script.next, 1u) << "the dialog ended after Yes";
        } else {
            EXPECT_TRUE(stillOpen) << "No keeps the dialog open";
            EXPECT_EQ(CommDlgExtendedError(), 0u);
        }
    }
}

// Saves under a name the folder lacks, then opens one it has. Both calls use the same flags, so
// the second stays without a question because it is an open dialog, not because of its settings.
TEST_F(FileDialogTest, ANewNameIsSavedWithoutAQuestionAndOpenDialogsNeverAsk) {
    TempFolder dir;
    dir.File("castle.qcp");
    Ofn save(cdtest::Filter("Zelk Files (*.qcp)|*.qcp||"), 6, dir.Path().c_str());
    save.ofn.lpstrDefExt = "qcp";
    {
        // The block ends the first script, whose destructor takes it out of the modal loops,
        // before the second one is installed.
        Script script;
        script.steps = {Type("tower")};
        script.Install();
        ASSERT_TRUE(GetSaveFileNameA(&save.ofn));
    }
    EXPECT_EQ(std::string(save.file.data()), dir / "tower.qcp");
    Ofn open(cdtest::Filter("Zelk Files (*.qcp)|*.qcp||"), 6, dir.Path().c_str());
    {
        Script script;
        script.steps = {Type("castle.qcp")};
        script.Install();
        ASSERT_TRUE(GetOpenFileNameA(&open.ofn));
    }
    EXPECT_EQ(std::string(open.file.data()), dir / "castle.qcp");
    EXPECT_TRUE(Boxes().empty());
}

// Takes three views of one folder: the first filter, the second filter, and a pattern typed over
// it. A typed wildcard replaces the filter and keeps the dialog open, so the third step still
// finds a list. The folder "old" shows in all three, and case is ignored both in matching
// (Tower.QCP, *.QSC) and in the order, where castle comes before Tower.
TEST_F(FileDialogTest, FiltersAndTypedWildcardsChooseWhatTheListShows) {
    TempFolder dir;
    dir.File("castle.qcp");
    dir.File("Tower.QCP");
    dir.File("knight.qob");
    dir.File("script.qsc");
    dir.Folder("old");
    Ofn o(cdtest::Filter("Zelk Files (*.qcp)|*.qcp|Objects (*.qob)|*.qob|All|*.*||"), 6, dir.Path().c_str());
    std::vector<std::vector<std::string>> seen;
    Script script;
    script.steps = {
        [&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            seen.push_back(ListNames(dlg));
            // The second type, chosen in the type list.
            SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL sends the parent no notification, so the step sends CBN_SELCHANGE
            // itself, as the combo box does after a user's choice. Index 1 counts from zero and is
            // the entry that nFilterIndex calls 2.
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
        },
        [&](const WinModalState& s) {
            seen.push_back(ListNames(DialogOf(s)));
            Type("*.QSC;*.qob")(s);
        },
        [&](const WinModalState& s) {
            seen.push_back(ListNames(DialogOf(s)));
            Press(VK_ESCAPE);
        },
    };
    script.Install();
    EXPECT_FALSE(GetOpenFileNameA(&o.ofn));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"old", "castle.qcp", "Tower.QCP"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"old", "knight.qob"}));
    EXPECT_EQ(seen[2], (std::vector<std::string>{"old", "knight.qob", "script.qsc"}));
}

// nFilterIndex counts from one, so 2 starts the dialog on the *.qob entry and the list shows
// knight.qob. The same number must come back, since it tells the application which type was in
// use.
TEST_F(FileDialogTest, TheTypeChosenIsAnswered) {
    TempFolder dir;
    dir.File("knight.qob");
    Ofn o(cdtest::Filter("Zelk Files (*.qcp)|*.qcp|Objects (*.qob)|*.qob||"), 0, dir.Path().c_str());
    o.ofn.nFilterIndex = 2;
    std::vector<std::string> shown;
    Script script;
    script.steps = {[&](const WinModalState& s) {
        shown = ListNames(DialogOf(s));
        ClickItem(DialogOf(s), "knight.qob", false, true);
    }};
    script.Install();
    ASSERT_TRUE(GetOpenFileNameA(&o.ofn));
    EXPECT_EQ(shown, (std::vector<std::string>{"knight.qob"}));
    EXPECT_EQ(o.ofn.nFilterIndex, 2u);
}

// Goes down by the typed name "levels", down by Enter on "old", up by psh1 and down again by a
// double click. A double click on keep.qcp then ends the dialog. What each step finds on entry
// shows what the step before it did.
TEST_F(FileDialogTest, FoldersAreEnteredByNameByEnterAndByDoubleClick) {
    TempFolder dir;
    dir.Folder("levels");
    // mkdir makes one level at a time, so the parent has to come first.
    dir.Folder("levels/old");
    dir.File("levels/old/keep.qcp");
    Ofn o(cdtest::Filter("Zelk Files (*.qcp)|*.qcp||"), OFN_FILEMUSTEXIST, dir.Path().c_str());
    std::vector<std::string> folders;
    Script script;
    script.steps = {
        [&](const WinModalState& s) {
            folders.push_back(FolderShown(DialogOf(s)));
            Type("levels")(s);
        },
        [&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            folders.push_back(FolderShown(dlg));
            // The name field must be empty once a folder has been entered. This is the "" that
            // stands third in the expected list, between the folder paths.
            folders.push_back(ItemText(dlg, edt1));
            // Select "old" in the list and press Enter there.
            HWND list = GetDlgItem(dlg, lst1);
            SetFocus(list);
            // Item 0 is "old", the one entry of levels, so no lookup by name is needed.
            ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            Press(VK_RETURN);
        },
        [&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            folders.push_back(FolderShown(dlg));
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(psh1, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, psh1)));
        },
        [&](const WinModalState& s) {
            folders.push_back(FolderShown(DialogOf(s)));
            ClickItem(DialogOf(s), "old", false, true);
        },
        [&](const WinModalState& s) {
            folders.push_back(FolderShown(DialogOf(s)));
            ClickItem(DialogOf(s), "keep.qcp", false, true);
        },
    };
    script.Install();
    ASSERT_TRUE(GetOpenFileNameA(&o.ofn));
    EXPECT_EQ(folders, (std::vector<std::string>{dir.Path(), dir / "levels", "", dir / "levels/old", dir / "levels",
                                                 dir / "levels/old"}));
    EXPECT_EQ(std::string(o.file.data()), dir / "levels/old/keep.qcp");
}

// The pixels of the dialog's list as the screen shows them.
std::vector<std::uint32_t> ListPixels(HWND dlg) {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    // Reads the whole dialog; the list's part is cut out below. Both window rectangles are in
    // screen coordinates, so subtracting the dialog's corner from the list's gives the place in
    // this picture.
    WinReadWindowPixels(dlg, &px, &w, &h);
    HWND list = GetDlgItem(dlg, lst1);
    RECT lr{}, dr{};
    GetWindowRect(list, &lr);
    GetWindowRect(dlg, &dr);
    std::vector<std::uint32_t> out;
    // The limits h and w stop the copy at the picture's edge should the list reach past it. The
    // mask drops the top byte, so pictures are compared by colour alone.
    for (int y = lr.top - dr.top; y < lr.bottom - dr.top && y < h; ++y)
        for (int x = lr.left - dr.left; x < lr.right - dr.left && x < w; ++x)
            out.push_back(px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu);
    return out;
}

// Compares the list before and after Tab moves the focus into it. Item 0 must take the focus with
// nothing selected and the name field still empty, and the picture must change, so that the user
// can see where the keyboard is.
TEST_F(FileDialogTest, TabbingIntoTheListMarksItsFirstItemWithoutChoosingIt) {
    TempFolder dir;
    dir.File("a.qcp");
    dir.File("b.qcp");
    Ofn o(cdtest::Filter("Zelk Files (*.qcp)|*.qcp||"), OFN_FILEMUSTEXIST, dir.Path().c_str());
    std::vector<std::uint32_t> away, in;
    bool listHasFocus = false;
    // Start values that cannot pass for a result: ListView_GetNextItem answers -1 when no item has
    // the focus, so focused starts at -2.
    int focused = -2, selected = -1;
    std::string name = "?";
    Script script;
    script.steps = {
        [&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            SetFocus(GetDlgItem(dlg, psh1));
            // Moving the focus may leave no input behind. WM_NULL asks for nothing, but posting it
            // gives the loop a message to handle, after which the next idle moment comes.
            PostMessage(dlg, WM_NULL, 0, 0);
        },
        [&](const WinModalState& s) {
            away = ListPixels(DialogOf(s));
            Press(VK_TAB);
        },
        [&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            HWND list = GetDlgItem(dlg, lst1);
            listHasFocus = GetFocus() == list;
            focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
            selected = ListView_GetSelectedCount(list);
            name = ItemText(dlg, edt1);
            in = ListPixels(dlg);
            Press(VK_ESCAPE);
        },
    };
    script.Install();
    EXPECT_FALSE(GetOpenFileNameA(&o.ofn));
    EXPECT_TRUE(listHasFocus);
    EXPECT_EQ(focused, 0);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(name, "");
    // An empty first picture would differ from a good second one and let the next check pass for
    // the wrong reason.
    ASSERT_FALSE(away.empty());
    EXPECT_NE(in, away) << "the list looks the same with the focus as without it";
}

// HOME is pointed at a fresh folder holding one known file, so the folder shown and the list both
// prove where the dialog opened. Two drive paths and a missing absolute path must lead there
// alike.
TEST_F(FileDialogTest, AMissingInitialFolderOpensTheHomeFolder) {
    TempFolder home;
    home.File("mine.qcp");
    // Copied into a string because setenv may replace the text that getenv pointed at. The null
    // test is needed because a string cannot be built from a null pointer.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.Path().c_str(), 1);
    for (const char* start : {"d:\\", "c:\\Zelk\\Levels", "/no/such/folder"}) {
        SCOPED_TRACE(start);
        Ofn o(cdtest::Filter("Zelk Files (*.qcp)|*.qcp||"), OFN_PATHMUSTEXIST | OFN_SHOWHELP, start);
        std::string folder;
        std::vector<std::string> shown;
        Script script;
        script.steps = {[&](const WinModalState& s) {
            folder = FolderShown(DialogOf(s));
            shown = ListNames(DialogOf(s));
            Press(VK_ESCAPE);
        }};
        script.Install();
        EXPECT_FALSE(GetOpenFileNameA(&o.ofn));
        EXPECT_EQ(folder, home.Path());
        EXPECT_EQ(shown, (std::vector<std::string>{"mine.qcp"}));
    }
    setenv("HOME", oldHome.c_str(), 1);
}

// A full path already in lpstrFile wins over the start folder: "d:\" is given, yet the dialog
// opens in levels with castle.qcp in its field. That file is not on disk, so Enter accepts it
// without a question and one step is enough.
TEST_F(FileDialogTest, TheInitialNameNamesTheFolderAndTheField) {
    TempFolder dir;
    dir.Folder("levels");
    Ofn o(cdtest::Filter("Zelk Files (*.qcp)|*.qcp||"), 6, "d:\\");
    std::strcpy(o.file.data(), (dir / "levels/castle.qcp").c_str());
    std::string folder, field, caption;
    Script script;
    script.steps = {[&](const WinModalState& s) {
        HWND dlg = DialogOf(s);
        folder = FolderShown(dlg);
        field = ItemText(dlg, edt1);
        char buf[64] = {};
        GetWindowText(dlg, buf, sizeof buf);
        caption = buf;
        Press(VK_RETURN);
    }};
    script.Install();
    ASSERT_TRUE(GetSaveFileNameA(&o.ofn));
    EXPECT_EQ(folder, dir / "levels");
    EXPECT_EQ(field, "castle.qcp");
    EXPECT_EQ(caption, "Save As");
    EXPECT_EQ(std::string(o.file.data()), dir / "levels/castle.qcp");
}

// Leaves the dialog in two ways without a choice. Both answer FALSE with error 0, and the zero is
// how a caller tells a cancel from a failure.
TEST_F(FileDialogTest, CancelAndAScriptThatGivesUpAnswerFalseWithoutError) {
    TempFolder dir;
    Ofn o("", 0, dir.Path().c_str());
    {
        Script script;
        script.steps = {[](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            // Posted rather than sent, so the command is handled after the step has returned and
            // the loop has a message to fetch.
            PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
        }};
        script.Install();
        EXPECT_FALSE(GetOpenFileNameA(&o.ofn));
        EXPECT_FALSE(script.ranOut);
    }
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    {
        // With no steps, the first idle moment sets ranOut and answers FALSE, which cancels the
        // loop.
        Script script;
        script.Install();
        EXPECT_FALSE(GetOpenFileNameA(&o.ofn));
        EXPECT_TRUE(script.ranOut);
    }
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // #32770 is the system's class name for dialogs; with the caption it would find one left
    // behind.
    EXPECT_EQ(FindWindow("#32770", "Open"), nullptr) << "the dialog is gone";
}

// Sizes 75 and 0 are refused with CDERR_STRUCTSIZE, while the full size and the older one are
// taken and the typed file is answered. Then come a buffer too small for the path and a null
// record, each with its own code.
TEST_F(FileDialogTest, BadRecordsAndSmallBuffersFailWithTheirCodes) {
    TempFolder dir;
    dir.File("a-rather-long-name.qcp");
    struct Case {
        DWORD size;
        BOOL ok;
        DWORD error;
    };
    for (const Case c : {Case{75, FALSE, CDERR_STRUCTSIZE}, Case{0, FALSE, CDERR_STRUCTSIZE},
                         Case{sizeof(OPENFILENAMEA), TRUE, 0}, Case{OPENFILENAME_SIZE_VERSION_400, TRUE, 0}}) {
        SCOPED_TRACE(c.size);
        Ofn o("", 0, dir.Path().c_str());
        o.ofn.lStructSize = c.size;
        Script script;
        script.steps = {Type("a-rather-long-name.qcp")};
        script.Install();
        EXPECT_EQ(GetOpenFileNameA(&o.ofn), c.ok);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
    }
    Ofn small("", 0, dir.Path().c_str());
    // The vector behind lpstrFile still holds 4096 characters; just the size told to the dialog
    // shrinks. The name alone has 22 characters, so 8 are too few wherever the folder lies.
    small.ofn.nMaxFile = 8;
    Script script;
    script.steps = {Type("a-rather-long-name.qcp")};
    script.Install();
    EXPECT_FALSE(GetOpenFileNameA(&small.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // On this failure the first two bytes of lpstrFile hold the size needed, counted with the NUL,
    // in place of a path.
    WORD needed = 0;
    std::memcpy(&needed, small.file.data(), 2);
    EXPECT_EQ(needed, (dir / "a-rather-long-name.qcp").size() + 1);
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

// ---------------------------------------------------------------- the application's child dialog
struct HookLog {
    std::vector<UINT> notes;
    LPARAM initParam = 0;
    HWND child = nullptr;
    HWND parentAtInit = nullptr;
    RECT editInFrame{};   // the standard name field, in the dialog's client coordinates, at WM_INITDIALOG
    RECT checkInFrame{};  // the child's check box, likewise
    RECT frameClient{};
    int refuseFileOk = 0;  // CDN_FILEOK answers non-zero this many times
};
// A hook is a plain function pointer with no room for captured state, so it reaches the test's log
// through this global. It must be set before the dialog opens and stay valid until the dialog has
// closed, because Hook uses it unchecked.
HookLog* g_hook = nullptr;

// GetWindowRect answers in screen coordinates, and a null source window means the screen to
// MapWindowPoints. The RECT is passed as its two corner points, hence the count of 2.
RECT InFrame(HWND control, HWND frame) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Here h is the child dialog and its parent is the file dialog, so edt1 is looked up in the parent
// and 1099 in the child. Messages it does not deal with get FALSE, which leaves them to the
// default handling.
UINT_PTR CALLBACK Hook(HWND h, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        g_hook->initParam = lp;
        g_hook->child = h;
        HWND frame = GetParent(h);
        g_hook->parentAtInit = frame;
        g_hook->editInFrame = InFrame(GetDlgItem(frame, edt1), frame);
        g_hook->checkInFrame = InFrame(GetDlgItem(h, 1099), frame);
        GetClientRect(frame, &g_hook->frameClient);
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        auto* n = reinterpret_cast<OFNOTIFYA*>(lp);
        g_hook->notes.push_back(n->hdr.code);
        if (n->hdr.code == CDN_FILEOK && g_hook->refuseFileOk > 0) {
            --g_hook->refuseFileOk;
            // A dialog procedure's return value says that the message was handled; the answer
            // itself goes into DWLP_MSGRESULT. The refusal needs both, and the dialog then stays
            // open.
            SetWindowLongPtr(h, DWLP_MSGRESULT, 1);
            return TRUE;
        }
    }
    return FALSE;
}

// A child of 200 x 82 units: the standard controls' place (stc32) at the
// top, a check box and its label below it.
WinDialogTemplate ChildTemplate() {
    // stc32 covers rows 0 to 50 and lacks WS_VISIBLE, as it merely marks a place. The check box at
    // 60 and the label at 61 start below it, so they can move down by whatever height the standard
    // controls need.
    WinDialogTemplate t(WS_CHILD | WS_VISIBLE | DS_3DLOOK | DS_CONTROL | WS_CLIPSIBLINGS, 0, 0, 200, 82, "");
    t.Item("Static", "", stc32, WS_CHILD, 0, 0, 200, 50)
        .Item("Button", "", 1099, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 10, 60, 12, 10)
        .Item("Static", "Hide script representation in schematic view", 1384, WS_CHILD | WS_VISIBLE, 24, 61, 170, 8);
    return t;
}

// The hook refuses the first typed name, so the dialog stays open and the second step types it
// again: two CDN_FILEOK for one saved path. "new" gains the extension qsc, and as new.qsc does not
// exist, OFN_OVERWRITEPROMPT raises no question.
TEST_F(FileDialogTest, AChildTemplateIsPlacedByItsStc32AndItsHookHearsTheDialog) {
    TempFolder dir;
    dir.File("scripts.qsc");
    WinDialogTemplate child = ChildTemplate();
    HookLog log;
    g_hook = &log;
    Ofn o(cdtest::Filter("Zelk Scripts (*.qsc)|*.qsc||"),
          OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
          dir.Path().c_str());
    // With OFN_ENABLETEMPLATEHANDLE, hInstance carries a template in memory instead of a module,
    // so child has to live until the call returns.
    o.ofn.hInstance = reinterpret_cast<HINSTANCE>(const_cast<DLGTEMPLATE*>(child.Get()));
    o.ofn.lpfnHook = Hook;
    o.ofn.lpstrDefExt = "qsc";
    log.refuseFileOk = 1;
    bool checkVisible = false;
    Script script;
    script.steps = {
        [&](const WinModalState& s) {
            // log.child was filled at WM_INITDIALOG, before the first idle moment, so a step can
            // already use it.
            checkVisible = IsWindowVisible(GetDlgItem(log.child, 1099));
            SendDlgItemMessage(log.child, 1099, BM_CLICK, 0, 0);
            Type("new")(s);
        },
        Type("new"),
    };
    script.Install();
    ASSERT_TRUE(GetSaveFileNameA(&o.ofn));
    g_hook = nullptr;
    EXPECT_EQ(log.initParam, reinterpret_cast<LPARAM>(&o.ofn));
    EXPECT_NE(log.parentAtInit, nullptr);
    EXPECT_TRUE(checkVisible);
    // The standard controls sit where stc32 lies (its top left is the child's
    // origin), and the check box moved below them.
    EXPECT_EQ(log.editInFrame.left, 90) << "60 units from the left edge";
    EXPECT_GE(log.checkInFrame.top, log.editInFrame.bottom);
    EXPECT_LE(log.checkInFrame.bottom, log.frameClient.bottom);
    // Ten units become 15 pixels, at the same one and a half pixels a unit that turn 60 units into
    // the 90 above.
    EXPECT_EQ(log.checkInFrame.left, 15);
    // CDN_INITDONE first; one CDN_FILEOK refused, the second taken.
    ASSERT_FALSE(log.notes.empty());
    EXPECT_EQ(log.notes.front(), CDN_INITDONE);
    EXPECT_EQ(std::count(log.notes.begin(), log.notes.end(), CDN_FILEOK), 2);
    EXPECT_EQ(std::string(o.file.data()), dir / "new.qsc");
}

// With no stc32 to mark a place, the child is added under the standard controls, which keep their
// left edge at 90. One step that cancels is enough, because the hook takes its measurements at
// WM_INITDIALOG.
TEST_F(FileDialogTest, AChildWithoutStc32GoesBelowTheStandardControls) {
    TempFolder dir;
    WinDialogTemplate child(WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 100, 30, "");
    child.Item("Button", "Extra", 1099, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 5, 60, 10);
    HookLog log;
    g_hook = &log;
    Ofn o("", OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | OFN_HIDEREADONLY, dir.Path().c_str());
    o.ofn.hInstance = reinterpret_cast<HINSTANCE>(const_cast<DLGTEMPLATE*>(child.Get()));
    o.ofn.lpfnHook = Hook;
    Script script;
    script.steps = {[&](const WinModalState&) { Press(VK_ESCAPE); }};
    script.Install();
    EXPECT_FALSE(GetOpenFileNameA(&o.ofn));
    // The log is a local, so the global lets go of it once the dialog has returned; the checks
    // below read the log directly.
    g_hook = nullptr;
    EXPECT_EQ(log.editInFrame.left, 90) << "the standard controls stay";
    EXPECT_GT(log.checkInFrame.top, log.editInFrame.bottom);
    // The child's 30 units (49 pixels) end the dialog; its box lies 5 units (8 pixels) into it.
    EXPECT_EQ(log.frameClient.bottom - log.checkInFrame.top, 41);
}

}  // namespace
