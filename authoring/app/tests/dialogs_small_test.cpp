// The small dialogs run modally by scripts: Replace Building Block's three
// answers, Deleting Place's choice, the Save Selection dialog's check box,
// the parameters page's key routing, Path Management's bound controls, and
// the objects-in-memory list with its sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "host/CuikFileDialog.h"
#include "host/DeletePlaceDialog.h"
#include "app/ObjectsInMemoryDialog.h"
#include "host/ParametersPageDialog.h"
#include "app/PathManagementDialog.h"
#include "host/ReplaceBuildingBlockDialog.h"
#include "commdlg_fixture.h"
#include "dialogs_fixture.h"
#include "win/winmodal.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using apptest::DialogTest;
using cdtest::ClickButton;
using cdtest::DialogOf;
using cdtest::Press;
using cdtest::Script;

namespace {

// Longer text is cut to 255 characters. The buffer starts zeroed, so a control that does not exist
// reads as an empty string instead of stray bytes.
std::string ItemText(HWND dialog, int id) {
    char text[256] = {};
    ::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A window that records the messages it is sent.
class Recorder : public CWnd {
public:
    // The three messages of interest are swallowed here: logged, answered 77 and kept from CWnd.
    // The rest must reach CWnd, or the window could not be created and destroyed normally. The 77
    // is a marker value, so a caller that gets it back knows the answer came from this window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN || message == WM_KEYUP || message == ParametersPageDialog::kParentMessage) {
            heard.push_back({message, wParam});
            return 77;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Message and wParam in order of arrival; lParam is not kept. A test that sends several rounds
    // has to clear it between them.
    std::vector<std::pair<UINT, WPARAM>> heard;
};

}  // namespace

// DoModal blocks until the scripted step closes the dialog, so everything that needs the live
// window happens inside the step and is compared after DoModal returns.
TEST_F(DialogTest, ReplaceBuildingBlockAnswersEachButton) {
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        INT_PTR answer;
    };
    // Escape must give the same answer as the No button.
    const Case cases[] = {
        {"Yes", [](HWND d) { ClickButton(d, IDOK); }, ReplaceBuildingBlockDialog::kYes},
        {"No", [](HWND d) { ClickButton(d, IDCANCEL); }, ReplaceBuildingBlockDialog::kNo},
        {"Apply to all", [](HWND d) { ClickButton(d, ReplaceBuildingBlockDialog::kApplyToAllButton); },
         ReplaceBuildingBlockDialog::kApplyToAll},
        {"Escape", [](HWND) { Press(VK_ESCAPE); }, ReplaceBuildingBlockDialog::kNo},
    };
    for (const Case& c : cases) {
        ReplaceBuildingBlockDialog dlg(&top);
        dlg.SetMessage("Do you want to replace behavior <Move> with <Rotate>?");
        dlg.SetApplyToAllText("Apply to all <Move>");
        // Declared outside the step because the controls are gone by the time the texts are
        // compared.
        std::string message, apply;
        Script script;
        script.steps = {[&](const WinModalState& s) {
            HWND d = DialogOf(s);
            message = ItemText(d, IDC_REPLACE_MESSAGE);
            apply = ItemText(d, ReplaceBuildingBlockDialog::kApplyToAllButton);
            // This comes last because it ends the dialog; the two texts have to be read before it.
            c.act(d);
        }};
        script.Install();
        EXPECT_EQ(dlg.DoModal(), c.answer) << c.what;
        // The step holds references to this iteration's locals, so the script is taken out before
        // they go out of scope.
        WinSetModalScript(nullptr);
        EXPECT_EQ(message, "Do you want to replace behavior <Move> with <Rotate>?");
        EXPECT_EQ(apply, "Apply to all <Move>");
    }
}

// The dialog is created modeless here, so that the test itself can send the activation and look at
// the pixels before and after it.
TEST_F(DialogTest, ReplaceBuildingBlockPaintsItsFrameWhenActivated) {
    ReplaceBuildingBlockDialog dlg(&top);
    ASSERT_TRUE(dlg.Create(ReplaceBuildingBlockDialog::IDD, &top));
    dlg.ShowWindow(SW_SHOW);
    HWND hwnd = dlg.GetSafeHwnd();
    CRect window;
    dlg.GetWindowRect(&window);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    // Pixels lie row by row, so (x, y) is at y * w + x. The mask drops the top byte and leaves the
    // colour to compare. Capturing by reference lets the same helper read whichever picture was
    // fetched last.
    auto at = [&](int x, int y) {
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu;
    };
    // White first, so that only what the activation paints is black.
    HDC whole = ::GetWindowDC(hwnd);
    // A window DC has its origin at the window's own corner, so the rectangle starts at 0, 0 and
    // takes only the size from the screen rectangle.
    const RECT all{0, 0, window.Width(), window.Height()};
    ::FillRect(whole, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::ReleaseDC(hwnd, whole);
    ASSERT_TRUE(WinReadWindowPixels(hwnd, &px, &w, &h));
    // If the left edge were not white now, finding it black later would prove nothing about the
    // activation.
    ASSERT_EQ(at(0, h / 2), 0xFFFFFFu);
    // SendMessage returns only after the handler has run, so the frame is already painted when the
    // pixels are read again.
    EXPECT_EQ(dlg.SendMessage(WM_NCACTIVATE, TRUE, 0), TRUE);
    ASSERT_TRUE(WinReadWindowPixels(hwnd, &px, &w, &h));
    EXPECT_EQ(at(0, h / 2), 0u) << "the outer border, black";
    EXPECT_EQ(at(w / 2, h - 1), 0u);
    // No modal loop ends this dialog, so the test destroys the window itself.
    dlg.DestroyWindow();
}

// A flag of 1 stands for the delete radio button and 0 for the move one. The flag goes in before
// DoModal, shows as the checked button, and is read back afterwards.
TEST_F(DialogTest, DeletingPlaceShowsTheKeptChoiceAndReadsTheNewOneOnOK) {
    struct Case {
        int flag;
        int clicked;  // 0: none
        UINT end;
        int checkedAtStart;
        int after;
    };
    // The first row starts at 1 with delete checked, clicks move and presses OK, so the flag
    // becomes 0. The last row does the same but cancels, so the flag stays 1 although the other
    // button was clicked.
    const Case cases[] = {
        {1, IDC_PLACE_MOVE_ENTITIES, IDOK, IDC_PLACE_DELETE_ENTITIES, 0},
        {0, IDC_PLACE_DELETE_ENTITIES, IDOK, IDC_PLACE_MOVE_ENTITIES, 1},
        {0, 0, IDOK, IDC_PLACE_MOVE_ENTITIES, 0},
        {1, IDC_PLACE_MOVE_ENTITIES, IDCANCEL, IDC_PLACE_DELETE_ENTITIES, 1},
    };
    for (const Case& c : cases) {
        DeletePlaceDialog dlg(&top);
        dlg.SetDeleteEntities(c.flag);
        int checked = 0;
        Script script;
        script.steps = {[&](const WinModalState& s) {
            HWND d = DialogOf(s);
            // With neither button checked the result stays 0. With both checked it would end as
            // the delete id, which is tried second.
            for (int id : {IDC_PLACE_MOVE_ENTITIES, IDC_PLACE_DELETE_ENTITIES})
                if (::IsDlgButtonChecked(d, id) == BST_CHECKED) checked = id;
            if (c.clicked) ClickButton(d, c.clicked);
            ClickButton(d, static_cast<int>(c.end));
        }};
        script.Install();
        EXPECT_EQ(dlg.DoModal(), static_cast<INT_PTR>(c.end));
        WinSetModalScript(nullptr);
        EXPECT_EQ(checked, c.checkedAtStart) << c.flag;
        // Read after the dialog has closed, so the choice has to be kept in the object and not
        // only in its buttons.
        EXPECT_EQ(dlg.GetDeleteEntities(), c.after) << c.flag << " " << c.clicked;
    }
}

TEST_F(DialogTest, SaveSelectionHasNoSystemMenuAndKeepsTheBoxOnClosing) {
    struct Case {
        bool check;
        bool cancel;
        INT_PTR answer;
        int hidden;
    };
    // The last row is the odd one: the box is ticked and the dialog cancelled, and the tick still
    // counts. Unlike the Deleting Place dialog, this one keeps its choice on cancel as well.
    const Case cases[] = {{false, false, IDOK, 0}, {true, false, IDOK, 1}, {true, true, IDCANCEL, 1}};
    for (const Case& c : cases) {
        // Each case gets its own folder. The dialog asks before overwriting, and a selection.qsc
        // already there could bring up a second box that the script does not answer.
        cdtest::TempFolder dir;
        CuikFileDialog dlg(FALSE, "qsc", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Zelk Script (*.qsc)|*.qsc||",
                           &top);
        dlg.m_ofn.lpstrInitialDir = dir.Path().c_str();
        EXPECT_EQ(dlg.IsScriptHidingChecked(), 0);
        EXPECT_STREQ(dlg.GetRuntimeClassName(), "CuikFileDialog");
        std::string caption, label;
        // This and boxAtStart begin with values the checks below reject, so a step that never ran
        // cannot pass unnoticed.
        bool sysMenu = true;
        int boxAtStart = -1;
        HFONT childFont = nullptr;
        Script script;
        script.steps = {[&](const WinModalState& s) {
            // Two windows are involved. The frame carries the caption and the file name box, while
            // dlg's own handle is the inner part with the check box and its label. Asking the
            // wrong one for a control finds nothing.
            HWND frame = DialogOf(s);
            char text[64] = {};
            ::GetWindowText(frame, text, sizeof text);
            caption = text;
            sysMenu = (::GetWindowLong(frame, GWL_STYLE) & WS_SYSMENU) != 0;
            label = ItemText(dlg.GetSafeHwnd(), IDC_HIDE_SCRIPT_LABEL);
            boxAtStart = static_cast<int>(::IsDlgButtonChecked(dlg.GetSafeHwnd(), IDC_HIDE_SCRIPT));
            childFont = reinterpret_cast<HFONT>(::SendMessage(dlg.GetSafeHwnd(), WM_GETFONT, 0, 0));
            if (c.check) ClickButton(dlg.GetSafeHwnd(), IDC_HIDE_SCRIPT);
            if (c.cancel) {
                Press(VK_ESCAPE);
            } else {
                ::SetDlgItemText(frame, edt1, "selection");
                ::SetFocus(::GetDlgItem(frame, edt1));
                // Focus was moved to the file name box first, so Return is pressed there and
                // accepts the typed name.
                Press(VK_RETURN);
            }
        }};
        script.Install();
        EXPECT_EQ(dlg.DoModal(), c.answer);
        WinSetModalScript(nullptr);
        EXPECT_EQ(caption, "Save Selection");
        EXPECT_FALSE(sysMenu);
        EXPECT_EQ(label, "Hide script representation in schematic view");
        EXPECT_EQ(boxAtStart, 0);
        EXPECT_EQ(dlg.IsScriptHidingChecked(), c.hidden);
        if (!c.cancel) {
            // The name was typed without an extension; the default "qsc" passed to the constructor
            // completes it.
            EXPECT_EQ(std::string(dlg.GetPathName()), dir / "selection.qsc");
        }
        EXPECT_EQ(dlg.m_ofn.nMaxFile, 260u);
        EXPECT_EQ(dlg.m_ofn.Flags & OFN_SHOWHELP, 0u);
        // The box's part of the dialog is in the interface's font.
        ASSERT_NE(GetUIFont(0), nullptr);
        EXPECT_EQ(childFont, static_cast<HFONT>(GetUIFont(0)->GetSafeHandle()));
    }
}

// The windows are nested: the page sits in the scroll window, which sits in the dialog. Enter and
// Escape must jump over the scroll window to the dialog, while the page's private message goes
// only one level up.
TEST_F(DialogTest, ParametersPagePassesEnterAndEscapeToTheParametersDialog) {
    Recorder dialog;  // the behavior parameters dialog
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "Parameters", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
    Recorder scroll;  // its "scrollwindow"
    ASSERT_TRUE(scroll.CreateEx(0, AfxRegisterWndClass(0), "scrollwindow", WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 200),
                                &dialog, 5));
    ParametersPageDialog page;
    ASSERT_TRUE(page.Create(ParametersPageDialog::IDD, &scroll));
    struct Case {
        UINT message;
        WPARAM key;
        bool toDialog;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_RETURN, true}, {WM_KEYUP, VK_RETURN, true}, {WM_KEYDOWN, VK_ESCAPE, true},
        {WM_KEYUP, VK_ESCAPE, true},   {WM_KEYDOWN, 'A', false},
    };
    for (const Case& c : cases) {
        dialog.heard.clear();
        // The message is built by hand and given straight to PreTranslateMessage, so no message
        // loop takes part and only the page's own routing is tested. The letter A stands for the
        // keys the page must not forward.
        MSG msg{page.GetSafeHwnd(), c.message, c.key, 0, 0, {0, 0}};
        BOOL handled = page.PreTranslateMessage(&msg);
        EXPECT_EQ(dialog.heard.size(), c.toDialog ? 1u : 0u) << c.key;
        if (c.toDialog) {
            EXPECT_EQ(dialog.heard[0], std::make_pair(c.message, c.key));
            EXPECT_EQ(handled, 77);  // the dialog's answer
        }
    }
    // The direct parent records key messages too, so an empty list shows that it was skipped.
    EXPECT_TRUE(scroll.heard.empty());
    // Message 1233 goes to the parent, answered 0 by the page.
    EXPECT_EQ(page.SendMessage(ParametersPageDialog::kParentMessage, 3, 4), 0);
    ASSERT_EQ(scroll.heard.size(), 1u);
    // The wParam of 3 arrives unchanged. The recorder answered 77 but the page returned 0, so the
    // parent's answer is dropped here, whereas for the keys it is passed back.
    EXPECT_EQ(scroll.heard[0].second, 3u);
    // A hide notification is answered 0 and the page stays as it was.
    page.ShowWindow(SW_SHOW);
    EXPECT_EQ(page.SendMessage(WM_SHOWWINDOW, 0, 0), 0);
    page.DestroyWindow();
    // Destroying the dialog takes its child, the scroll window, with it. The page was destroyed
    // before its parents.
    dialog.DestroyWindow();
}

// Run once for each button: both simply close the dialog and return their own id.
TEST_F(DialogTest, PathManagementBindsItsControlsAndOnlyEnds) {
    for (UINT end : {IDOK, IDCANCEL}) {
        PathManagementDialog dlg(&top);
        bool bound = false;
        Script script;
        script.steps = {[&](const WinModalState& s) {
            HWND d = DialogOf(s);
            // Equal handles mean that the member object is attached to the control in the
            // template. Button indexes count from 0 and control ids from 1, so index 3 goes with
            // IDC_PATH_REMOVE_4.
            bound = dlg.GetCombo().GetSafeHwnd() == ::GetDlgItem(d, IDC_PATH_COMBO) &&
                    dlg.GetEdit().GetSafeHwnd() == ::GetDlgItem(d, IDC_PATH_EDIT) &&
                    dlg.GetRemoveButton(3).GetSafeHwnd() == ::GetDlgItem(d, IDC_PATH_REMOVE_4) &&
                    dlg.GetRemoveButton(0).GetBitmapID(0) == 1385;
            // One picture is enough, so it is taken in the OK round only. The redraw paints
            // everything at once, before the picture is read.
            if (end == IDOK) {
                ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
                EXPECT_WINDOW_PICTURE(d, "authoring/app/tests/pictures/path-management-opened.png");
            }
            ::SendMessage(d, WM_COMMAND, MAKEWPARAM(end, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, end)));
        }};
        script.Install();
        EXPECT_EQ(dlg.DoModal(), static_cast<INT_PTR>(end));
        WinSetModalScript(nullptr);
        EXPECT_TRUE(bound) << end;
        // Each remove button shows the cross at rest, lit under the cursor and
        // pressed when down or checked.
        const UINT cross[5] = {1385, 1386, 1387, 1387, 1385};
        // The dialog has closed by now, so the bitmap ids must be held by the button objects and
        // not by their windows.
        for (int i = 0; i < 4; ++i)
            for (int state = 0; state < 5; ++state)
                EXPECT_EQ(dlg.GetRemoveButton(i).GetBitmapID(state), cross[state]) << i << " state " << state;
    }
}

// Objects left by earlier tests may be listed as well, so the checks rely on order, sums and the
// row named Alpha, never on exact row numbers or counts.
TEST_F(DialogTest, ObjectsInMemoryListsEveryObjectAndSortsByColumn) {
    CreateQzLevel("Level B");
    CreateQz3dEntity("Alpha");
    CreateQz3dEntity("Zulu");
    ObjectsInMemoryDialog dlg(&top);
    struct Row {
        std::string name, cls;
        int id, size;
    };
    std::vector<Row> initial;
    std::string total;
    std::vector<std::vector<std::string>> orders;
    std::vector<int> directions;
    // Reads the first column from top to bottom, which is the order shown at the moment of the
    // call.
    auto names = [&dlg]() {
        std::vector<std::string> out;
        for (int i = 0; i < dlg.GetList().GetItemCount(); ++i)
            out.emplace_back(static_cast<const char*>(dlg.GetList().GetItemText(i, 0)));
        return out;
    };
    Script script;
    script.steps = {[&](const WinModalState& s) {
        CListCtrl& list = dlg.GetList();
        // It opens with the list, its first control, taking the keys.
        EXPECT_EQ(::GetFocus(), list.GetSafeHwnd());
        // The same four widths, 340 in all, give the right edge of the header picture below.
        const int widths[4] = {130, 120, 30, 60};
        for (int c = 0; c < 4; ++c) EXPECT_EQ(list.GetColumnWidth(c), widths[c]) << c;
        int sum = 0;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            initial.push_back({static_cast<const char*>(list.GetItemText(i, 0)),
                               static_cast<const char*>(list.GetItemText(i, 1)), std::atoi(list.GetItemText(i, 2)),
                               std::atoi(list.GetItemText(i, 3))});
            sum += initial.back().size;
            // An item's data must equal its row index, on opening and again after each sort. A
            // sort that moved rows without renumbering them would fail the same check further
            // down.
            EXPECT_EQ(static_cast<int>(list.GetItemData(i)), i);
        }
        ::RedrawWindow(DialogOf(s), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        {
            // The rows (and whether a scroll bar shows) depend on what
            // earlier cases left in memory: the picture stops under the
            // column headers, at the right of the last one; the OK button apart.
            CRect dialogRect, headerRect;
            ::GetWindowRect(DialogOf(s), &dialogRect);
            list.GetHeaderCtrl()->GetWindowRect(&headerRect);
            zelktest::Picture top = zelktest::PictureOf(DialogOf(s))
                                        .Crop(0, 0, headerRect.left - dialogRect.left + 130 + 120 + 30 + 60,
                                              headerRect.bottom - dialogRect.top);
            EXPECT_TRUE(zelktest::MatchesPicture(top, "authoring/app/tests/pictures/objects-in-memory-headers.png"));
            EXPECT_WINDOW_PICTURE(::GetDlgItem(DialogOf(s), IDOK),
                                  "authoring/app/tests/pictures/objects-in-memory-ok.png");
        }
        total = ItemText(DialogOf(s), IDC_OBJECTS_TOTAL);
        EXPECT_EQ(total, "Total Object Size = " + std::to_string(sum));
        // Name twice, then Size, as header clicks.
        for (int column : {0, 0, 3}) {
            NMLISTVIEW nm{};
            // The notice is filled in as the list control would send it for a header click: no
            // item, hence -1, and the column in iSubItem.
            nm.hdr = {list.GetSafeHwnd(), IDC_OBJECT_LIST, LVN_COLUMNCLICK};
            nm.iItem = -1;
            nm.iSubItem = column;
            ::SendMessage(DialogOf(s), WM_NOTIFY, IDC_OBJECT_LIST, reinterpret_cast<LPARAM>(&nm));
            orders.push_back(names());
            // The first click on column 0 gives 1, the second on the same column flips it to -1,
            // and column 3 starts again at 1.
            directions.push_back(dlg.GetSortDirection());
            for (int i = 0; i < list.GetItemCount(); ++i) EXPECT_EQ(static_cast<int>(list.GetItemData(i)), i);
        }
        // Sizes are compared as numbers, because as text "100" would come before "20".
        std::vector<int> sizes;
        for (int i = 0; i < list.GetItemCount(); ++i) sizes.push_back(std::atoi(list.GetItemText(i, 3)));
        EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
        ClickButton(DialogOf(s), IDOK);
    }};
    script.Install();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    WinSetModalScript(nullptr);
    // The level and the two entities made above are the minimum.
    ASSERT_GE(initial.size(), 3u);
    bool sawEntity = false;
    for (const Row& r : initial)
        if (r.name == "Alpha") {
            sawEntity = true;
            EXPECT_EQ(r.cls, QzClassIDToString(QZCID_3DENTITY));
            // The id shown in the row leads back to the live object, so the displayed size is
            // checked against the engine's own figure.
            EXPECT_EQ(r.size, QzGetObjectSize(QzGetObject(r.id)));
        }
    EXPECT_TRUE(sawEntity);
    ASSERT_EQ(orders.size(), 3u);
    // std::string compares bytes as unsigned values, the same rule the cell comparison follows for
    // names.
    EXPECT_TRUE(std::is_sorted(orders[0].begin(), orders[0].end()));
    // Walking backwards and finding ascending order means that the list is descending.
    EXPECT_TRUE(std::is_sorted(orders[1].rbegin(), orders[1].rend()));
    EXPECT_EQ(directions, (std::vector<int>{1, -1, 1}));
    EXPECT_EQ(dlg.GetSortColumn(), ObjectsInMemoryDialog::kSize);
}

// Text columns answer -1, 0 or 1, but number columns answer the plain difference: 12 and 9 give 3,
// 100 and 250 give -150. Code that uses the result for either kind of column should look only at
// its sign.
TEST(ObjectsInMemoryCells, NamesCompareByBytesAndNumbersByValue) {
    struct Case {
        int column;
        const char* a;
        const char* b;
        int result;
    };
    // The byte 0xE9 is 233 unsigned and comes after "z", which is 122; read as a signed char it
    // would be negative and come first. A missing number counts as 0, so "7" against null gives 7.
    const Case cases[] = {
        {ObjectsInMemoryDialog::kName, "abc", "abd", -1},
        {ObjectsInMemoryDialog::kName, "b", "a", 1},
        {ObjectsInMemoryDialog::kClass, "Same", "Same", 0},
        {ObjectsInMemoryDialog::kName, "\xE9", "z", 1},
        {ObjectsInMemoryDialog::kName, "", "a", -1},
        {ObjectsInMemoryDialog::kId, "12", "9", 3},
        {ObjectsInMemoryDialog::kSize, "100", "250", -150},
        // A missing text reads as an empty one.
        {ObjectsInMemoryDialog::kName, "a", nullptr, 1},
        {ObjectsInMemoryDialog::kName, nullptr, "a", -1},
        {ObjectsInMemoryDialog::kId, "7", nullptr, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectsInMemoryDialog::CompareCells(c.column, c.a, c.b), c.result) << c.a << " " << c.b;
}
