// CFileDialog driven by a script inside the file dialog's modal loop over
// real folders: bar filters, the question before replacing, the walk over a
// multi-selection, and a child template whose OnInitDialog, data exchange
// and handlers run inside the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../win/tests/commdlg_fixture.h"
#include "mfc/afxdlgs.h"
#include "mfc/afxwin.h"
#include "win/winmodal.h"

namespace {

using cdtest::ClickItem;
using cdtest::DialogOf;
using cdtest::ListNames;
using cdtest::Press;
using cdtest::Script;
using cdtest::TempFolder;

// Types into the name field and presses Enter, as the user would.
Script::Step TypeName(const std::string& text) {
    // The text is captured by value because the step runs later, inside the modal loop, when the
    // argument may be gone.
    return [text](const WinModalState& s) {
        HWND dlg = DialogOf(s);
        ::SetDlgItemTextA(dlg, edt1, text.c_str());
        ::SetFocus(::GetDlgItem(dlg, edt1));
        // The key goes to the window with the focus, so the name field must have it by now.
        Press(VK_RETURN);
    };
}

// Gives each test an application whose main window can own the dialogs. The message box log, the
// scripted answer and the modal script outlast a single test, so they are reset here.
class FileDialogClass : public ::testing::Test {
protected:
    void SetUp() override {
        WinClearMessageBoxLog();
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, CRect(20, 20, 660, 500), nullptr, 0));
        // The dialogs in these tests are created without a parent, so MFC takes the application's
        // main window as their owner.
        app_.m_pMainWnd = &owner_;
        WinPumpMessages();
    }
    void TearDown() override {
        WinSetModalScript({});
        WinSetMessageBoxAnswer(0);
        // Cleared before the window goes: in MFC, destroying the main window posts a quit message,
        // which could end the modal loop of a later test.
        app_.m_pMainWnd = nullptr;
        owner_.DestroyWindow();
    }
    CWinApp app_{"File Dialog Test"};
    CWnd owner_;
};

TEST_F(FileDialogClass, FiltersListOnlyTheirTypeAndAnExistingNameIsAskedAbout) {
    TempFolder dir;
    // The mixed-case Moat.QCP must pass the filter, while castle.qob and notes.txt must not.
    for (const char* f : {"castle.qcp", "Moat.QCP", "castle.qob", "notes.txt"}) dir.File(f);
    dir.Folder("levels");
    // The length is explicit because the text holds NULs: 18 characters and a NUL, 5 and a NUL,
    // the closing NUL, and the literal's own terminator make 27.
    const std::string raw("Zelk Files (*.qcp)\0*.qcp\0\0", 27);
    struct Case {
        const char* typed;
        bool rawFilter;  // given in the record, NUL-separated, instead of to the constructor
        bool asked;
        const char* path;
    } cases[] = {
        {"tower", false, false, "tower.qcp"},
        {"castle", false, true, "castle.qcp"},
        {"tower", true, false, "tower.qcp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.rawFilter ? " raw" : " bars"));
        WinClearMessageBoxLog();
        // IDYES answers the question about replacing castle.qcp, so that case also ends with IDOK.
        WinSetMessageBoxAnswer(IDYES);
        CFileDialog dlg(FALSE, "qcp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        c.rawFilter ? nullptr : "Zelk Files (*.qcp)|*.qcp||");
        // The record keeps only the pointer, so raw is declared outside the loop and outlives each
        // dialog.
        if (c.rawFilter) dlg.m_ofn.lpstrFilter = raw.c_str();
        dlg.m_ofn.lpstrInitialDir = dir.Path().c_str();
        std::vector<std::string> shown;
        HWND ownerSeen = nullptr;
        Script script;
        // Capturing by reference works here because the step runs inside DoModal, while these
        // locals still exist.
        script.steps = {[&](const WinModalState& s) {
            shown = ListNames(DialogOf(s));
            ownerSeen = ::GetWindow(DialogOf(s), GW_OWNER);
            TypeName(c.typed)(s);
        }};
        script.Install();
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // Folders come first and are listed whatever the filter says.
        EXPECT_EQ(shown, (std::vector<std::string>{"levels", "castle.qcp", "Moat.QCP"}));
        EXPECT_EQ(ownerSeen, owner_.m_hWnd) << "the main window owns the dialog";
        // The dialog returns a name without creating the file, so the third case can use tower
        // again and still not be asked.
        EXPECT_EQ(WinMessageBoxLog().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(std::string(dlg.GetPathName()), dir / c.path);
        EXPECT_EQ(std::string(dlg.GetFileName()), c.path);
        EXPECT_EQ(std::string(dlg.GetFileExt()), "qcp");
        EXPECT_EQ(std::string(dlg.GetFileTitle()), std::string(c.typed));
        EXPECT_EQ(std::string(dlg.GetFolderPath()), dir.Path());
        // The window is gone by now, yet the getters above still answer, since the object keeps
        // the result after DoModal.
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST_F(FileDialogClass, AMultiSelectionIsWalkedPathByPath) {
    TempFolder dir;
    for (const char* f : {"a.wav", "b.wav", "c.wav"}) dir.File(f);
    struct Case {
        std::vector<const char*> clicked;
        std::vector<std::string> paths;
    } cases[] = {
        {{"a.wav", "c.wav"}, {dir / "a.wav", dir / "c.wav"}},
        {{"b.wav"}, {dir / "b.wav"}},
        {{"a.wav", "b.wav", "c.wav"}, {dir / "a.wav", dir / "b.wav", dir / "c.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.size());
        CFileDialog dlg(TRUE, "wav", nullptr,
                        OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_SHOWHELP,
                        "Sound Files (*.wav)|*.wav|All Files (*.*)|*.*||");
        // A multi-selection comes back as the folder followed by each name, NUL-separated, so it
        // needs a large buffer. The zeroed first byte means that no name is proposed.
        std::vector<char> buffer(4096, '\0');
        dlg.m_ofn.lpstrFile = buffer.data();
        dlg.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        dlg.m_ofn.lpstrInitialDir = dir.Path().c_str();
        // The flags passed in add up to 0x1A14, OFN_EXPLORER adds 0x80000, and OFN_ENABLEHOOK adds
        // the last 0x20.
        EXPECT_EQ(dlg.m_ofn.Flags, 0x81A34u) << "0x81A14 and the object's hook";
        Script script;
        for (size_t i = 0; i < c.clicked.size(); ++i) {
            const char* name = c.clicked[i];
            // The first click starts the selection and the later ones, with i > 0, extend it. Both
            // name and i are captured by value because the steps run after this loop has ended.
            script.steps.push_back([name, i](const WinModalState& s) { ClickItem(DialogOf(s), name, i > 0); });
        }
        script.steps.push_back([](const WinModalState&) { Press(VK_RETURN); });
        script.Install();
        ASSERT_EQ(dlg.DoModal(), IDOK);
        std::vector<std::string> walked;
        // GetNextPathName returns the path at pos and moves pos on, setting it to null after the
        // last one, which ends the loop.
        for (POSITION pos = dlg.GetStartPosition(); pos;) walked.emplace_back(dlg.GetNextPathName(pos));
        EXPECT_EQ(walked, c.paths);
        // For several files GetFileName gives the first one. The expected name is the path without
        // the folder and the one separator after it.
        EXPECT_EQ(std::string(dlg.GetFileName()), c.paths.front().substr(dir.Path().size() + 1));
        EXPECT_EQ(std::string(dlg.GetFolderPath()), dir.Path());
    }
}

TEST_F(FileDialogClass, NothingChosenWalksNothing) {
    CFileDialog dlg(TRUE);
    Script script;
    script.steps = {[](const WinModalState&) { Press(VK_ESCAPE); }};
    script.Install();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // A null start position means that the usual walking loop does not run at all after a cancel.
    EXPECT_EQ(dlg.GetStartPosition(), nullptr);
    EXPECT_EQ(std::string(dlg.GetPathName()), "");
    EXPECT_EQ(std::string(dlg.GetFileName()), "");
}

// The save dialog extended by template 709: the check box 1099 under the
// standard controls, bound to a CButton; what the dialog's frame looks like
// to OnInitDialog, and the box's state kept as the child goes.
class SaveSelectionDialog : public CFileDialog {
public:
    // The folder pointer is stored and not copied, so the caller's string must last until DoModal
    // returns. All changes to m_ofn are made here because the dialog reads the record when it
    // opens.
    SaveSelectionDialog(LPCSTR folder)
        : CFileDialog(FALSE, "qsc", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHOWHELP,
                      "Zelk Scripts (*.qsc)|*.qsc||") {
        m_ofn.nMaxFile = 260;
        m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE;
        // Takes back the help flag given to the constructor, so the frame should come up without a
        // visible Help button.
        m_ofn.Flags &= ~OFN_SHOWHELP;
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(709);
        m_ofn.lpstrTitle = "Save Selection";
        m_ofn.lpstrInitialDir = folder;
    }
    CButton m_hide;
    int hideScript = 0;
    int initRuns = 0;
    HWND frameAtInit = nullptr;
    bool frameHasNameField = false;
    // Starts as true so that the test fails if OnInitDialog never runs.
    bool frameHasHelp = true;
    RECT nameField{}, box{};
    int namesOffered = 0;
    int refuse = 0;
    std::string pathAtFileOk;

    void DoDataExchange(CDataExchange* dx) override {
        CFileDialog::DoDataExchange(dx);
        // Attaches m_hide to the check box window, so calls on m_hide work from the first data
        // exchange until the child is destroyed.
        DDX_Control(dx, 1099, m_hide);
    }
    BOOL OnInitDialog() override {
        // The base call runs the first data exchange, which binds m_hide, so it has to come before
        // SetCheck below.
        CFileDialog::OnInitDialog();
        ++initRuns;
        // This object is the child made from the template. The standard controls belong to its
        // parent, the file dialog itself, so they are looked up there.
        CWnd* frame = GetParent();
        frameAtInit = frame ? frame->m_hWnd : nullptr;
        HWND edit = ::GetDlgItem(frameAtInit, edt1);
        frameHasNameField = edit != nullptr;
        HWND help = ::GetDlgItem(frameAtInit, pshHelp);
        frameHasHelp = help && ::IsWindowVisible(help);
        frame->ModifyStyle(WS_SYSMENU, 0);
        m_hide.SetCheck(0);
        return TRUE;
    }
    void OnDestroy() override {
        // The box is read here because WM_DESTROY reaches a window before its children are
        // destroyed. It runs on cancel too, so a ticked box is recorded either way.
        if (m_hide.GetCheck()) hideScript = 1;
        CFileDialog::OnDestroy();
    }
    // Called for each name the user confirms; TRUE keeps the dialog open and FALSE accepts. With
    // refuse at 1 the first name is turned down and the second accepted, so namesOffered ends at
    // 2.
    BOOL OnFileNameOK() override {
        ++namesOffered;
        pathAtFileOk = GetPathName().GetString();
        if (refuse > 0) {
            --refuse;
            return TRUE;
        }
        return FALSE;
    }
};

// Converts a control's screen rectangle to the frame's client coordinates, mapping the RECT as two
// points, so that controls with different parents can be compared.
RECT InFrame(HWND control, HWND frame) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, frame, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

TEST_F(FileDialogClass, TheChildTemplatesOnInitDialogRunsInsideTheFileDialog) {
    struct Case {
        bool clickBox;
        bool cancel;
        INT_PTR answer;
        int hideScript;
    } cases[] = {
        {true, false, IDOK, 1},
        {false, false, IDOK, 0},
        {true, true, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clickBox) + std::to_string(c.cancel));
        TempFolder dir;
        SaveSelectionDialog dlg(dir.Path().c_str());
        dlg.refuse = 1;
        std::string caption;
        bool sysMenu = true, boxInChild = false;
        HWND frameInLoop = nullptr;
        Script script;
        script.steps = {
            [&](const WinModalState& s) {
                HWND frame = DialogOf(s);
                frameInLoop = frame;
                char text[64] = {};
                ::GetWindowText(frame, text, sizeof text);
                caption = text;
                sysMenu = (::GetWindowLong(frame, GWL_STYLE) & WS_SYSMENU) != 0;
                // Checks both levels of nesting: the box sits in the template's child, and the
                // child sits in the file dialog.
                boxInChild = ::GetParent(dlg.m_hide.m_hWnd) == dlg.m_hWnd && ::GetParent(dlg.m_hWnd) == frame;
                dlg.nameField = InFrame(::GetDlgItem(frame, edt1), frame);
                dlg.box = InFrame(dlg.m_hide.m_hWnd, frame);
                if (c.clickBox) {
                    RECT r;
                    ::GetWindowRect(dlg.m_hide.m_hWnd, &r);
                    // A press and a release at the centre of the box, in screen coordinates, make
                    // one click and tick it before the name is entered.
                    WinInjectMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, true);
                    WinInjectMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, false);
                }
                if (c.cancel) {
                    // Escape closes the dialog in this step, so the second TypeName step is needed
                    // only where the first name is refused.
                    Press(VK_ESCAPE);
                } else {
                    TypeName("selection")(s);
                }
            },
            TypeName("selection"),
        };
        script.Install();
        ASSERT_EQ(dlg.DoModal(), c.answer);
        EXPECT_EQ(dlg.initRuns, 1);
        EXPECT_EQ(dlg.frameAtInit, frameInLoop) << "the child lives in the file dialog";
        EXPECT_TRUE(dlg.frameHasNameField);
        EXPECT_FALSE(dlg.frameHasHelp);
        EXPECT_EQ(caption, "Save Selection");
        EXPECT_FALSE(sysMenu) << "OnInitDialog changed the frame";
        EXPECT_TRUE(boxInChild);
        // The standard controls took the place of 1119; the box lies below them.
        EXPECT_GE(dlg.box.top, dlg.nameField.bottom);
        EXPECT_EQ(dlg.hideScript, c.hideScript);
        EXPECT_EQ(dlg.m_hWnd, nullptr) << "the object let go of the child";
        EXPECT_EQ(dlg.m_hide.m_hWnd, nullptr);
        if (c.cancel) {
            // Cancelling skips OnFileNameOK, so the pending refusal is not used up.
            EXPECT_EQ(dlg.namesOffered, 0);
        } else {
            EXPECT_EQ(dlg.namesOffered, 2) << "the first name was refused";
            EXPECT_EQ(dlg.pathAtFileOk, dir / "selection.qsc");
            EXPECT_EQ(std::string(dlg.GetPathName()), dir / "selection.qsc");
        }
        EXPECT_FALSE(script.ranOut);
    }
}

}  // namespace
