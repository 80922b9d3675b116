// CComboBoxEx over the extended combo box, with its children's colours
// answered by a derived control the way the application's coloured combo
// boxes do; and CTreeCtrl's label editing through CEdit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc_test_helpers.h"

using mfctest::R;

namespace {

// Drives an extended combo box and a tree's label editing under a parent that records what its
// children send. Notifications go to one list and commands to another, and then on to CWnd's
// handlers, except that the end of a label edit is answered from endEditAnswer. The lists keep
// growing, so the combo box test clears one just before the action it checks, while the tree test
// filters by code. Colours are checked on the painted pixels, which needs the messages pumped
// first.
struct ComboParent : CWnd {
    std::vector<UINT> notes;
    std::vector<std::pair<int, int>> commands;  // control id, code
    LRESULT endEditAnswer = 0;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Custom draw comes with painting, so recording it would make the list depend on how often
        // the control repaints.
        if (hdr->code == static_cast<UINT>(NM_CUSTOMDRAW)) return CWnd::OnNotify(wParam, lParam, result);
        notes.push_back(hdr->code);
        if (hdr->code == TVN_ENDLABELEDIT) {
            *result = endEditAnswer;
            // TRUE marks the notification as answered, so the value in result goes back to the
            // tree as its verdict on the new label.
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

// Answers the colour requests of its own children: a field in one colour.
struct ColouredComboEx : CComboBoxEx {
    CBrush brush;
    int asked = 0;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override {
        if (ctlColor != CTLCOLOR_EDIT) return CComboBoxEx::OnCtlColor(dc, wnd, ctlColor);
        ++asked;
        // The text background matches the brush, so the cells behind the letters do not stand out
        // from the rest of the field.
        dc->SetBkColor(RGB(200, 200, 200));
        dc->SetTextColor(RGB(0, 0, 0));
        // The edit paints with this handle after the call returns, so the brush is a member and
        // not a local.
        return static_cast<HBRUSH>(brush.GetSafeHandle());
    }
};

// Maps a point from the child to the top window and picks it from the row-by-row pixels: in a
// window 300 wide, (12, 20) is entry 20 * 300 + 12 = 6012. The point must lie inside the window.
// The mask drops the top byte, which is no part of the colour.
std::uint32_t PixelAt(HWND top, HWND child, int x, int y) {
    POINT p{x, y};
    ::MapWindowPoints(child, top, &p, 1);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    WinReadWindowPixels(top, &px, &w, &h);
    return px[static_cast<size_t>(p.y) * static_cast<size_t>(w) + static_cast<size_t>(p.x)] & 0xFFFFFF;
}

}  // namespace

TEST(MfcComboBoxEx, ItemsChildrenSelectionAndColours) {
    ComboParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 300, 300), nullptr, 0));
    ColouredComboEx box;
    box.brush.CreateSolidBrush(RGB(200, 200, 200));
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, R(10, 10, 210, 160), &parent, 56));
    WinPumpMessages();  // shown once, as a window is before anyone types into it
    char cls[32] = {};
    GetClassName(box.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "ComboBoxEx32");
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(box.SetImageList(&images), nullptr);
    EXPECT_EQ(box.GetImageList(), &images);
    double values[3] = {1.0, 2.0, 3.0};
    const char* names[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
        COMBOBOXEXITEM it{};
        it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        // An index of -1 appends, so the insertions return 0, 1 and 2.
        it.iItem = -1;
        it.pszText = const_cast<LPSTR>(names[i]);
        it.lParam = reinterpret_cast<LPARAM>(&values[i]);
        EXPECT_EQ(box.InsertItem(&it), i);
    }
    EXPECT_EQ(box.GetCount(), 3);
    EXPECT_EQ(box.GetItemDataPtr(1), &values[1]);
    CComboBox* combo = box.GetComboBoxCtrl();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 3);
    CEdit* edit = box.GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    GetClassName(edit->m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");

    // Choosing by message shows the item in the edit.
    EXPECT_EQ(box.SetCurSel(2), 2);
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ(static_cast<LPCSTR>(text), "Three");
    COMBOBOXEXITEM field{};
    char buffer[16] = {};
    field.mask = CBEIF_TEXT | CBEIF_LPARAM;
    // For reading, -1 means the item shown in the edit field, here the third one just selected.
    field.iItem = -1;
    field.pszText = buffer;
    field.cchTextMax = sizeof buffer;
    EXPECT_TRUE(box.GetItem(&field));
    EXPECT_STREQ(buffer, "Three");
    EXPECT_EQ(field.lParam, reinterpret_cast<LPARAM>(&values[2]));

    // Typing tells the parent under the control's id; the edit is coloured by the control.
    parent.commands.clear();
    edit->SetWindowText("Tw");
    EXPECT_TRUE(box.HasEditChanged());
    bool editChange = false;
    // Setting the text may cause other commands too, so one matching pair anywhere in the list is
    // enough.
    for (auto& [id, code] : parent.commands) editChange = editChange || (id == 56 && code == CBN_EDITCHANGE);
    EXPECT_TRUE(editChange);
    WinPumpMessages();
    EXPECT_GT(box.asked, 0);
    CRect er;
    edit->GetClientRect(&er);
    // Two pixels from the right edge and halfway down is clear of the short text "Tw"; 200 is
    // 0xC8.
    EXPECT_EQ(PixelAt(parent.m_hWnd, edit->m_hWnd, er.right - 2, er.bottom / 2), 0xC8C8C8u);

    // Deleting tells the parent.
    parent.notes.clear();
    EXPECT_EQ(box.DeleteItem(0), 2);
    EXPECT_EQ(parent.notes, (std::vector<UINT>{CBEN_DELETEITEM}));
    EXPECT_EQ(box.SetExtendedStyle(0, CBES_EX_NOEDITIMAGE), 0u);
    EXPECT_EQ(box.GetExtendedStyle(), static_cast<DWORD>(CBES_EX_NOEDITIMAGE));
    // images is declared after box and so is destroyed first; the control lets go of it before
    // that.
    box.SetImageList(nullptr);
}

TEST(MfcTreeCtrl, LabelEditingThroughCEdit) {
    ComboParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 300, 300), nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS | TVS_HASBUTTONS, R(10, 10, 210, 210), &parent, 3));
    HTREEITEM item = tree.InsertItem("Script");
    struct Case {
        LRESULT answer;
        const char* after;
    };
    // The first round types "Renamed" and accepts it. The second types "Refused" and rejects it,
    // so the label keeps the text of the first.
    const Case cases[] = {{TRUE, "Renamed"}, {FALSE, "Renamed"}};
    const char* typed[] = {"Renamed", "Refused"};
    for (int i = 0; i < 2; ++i) {
        // Set before the edit opens, because the parent is asked for its answer while Return is
        // being handled.
        parent.endEditAnswer = cases[i].answer;
        CEdit* edit = tree.EditLabel(item);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(tree.GetEditControl()->m_hWnd, edit->m_hWnd);
        edit->SetWindowText(typed[i]);
        ::SendMessage(edit->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
        // Return has closed the edit by now, so the edit pointer is not used again in this round.
        EXPECT_EQ(tree.GetEditControl(), nullptr);
        EXPECT_STREQ(static_cast<LPCSTR>(tree.GetItemText(item)), cases[i].after);
    }
    std::vector<UINT> edits;
    for (UINT code : parent.notes)
        if (code == TVN_BEGINLABELEDIT || code == TVN_ENDLABELEDIT) edits.push_back(code);
    EXPECT_EQ(edits, (std::vector<UINT>{TVN_BEGINLABELEDIT, TVN_ENDLABELEDIT, TVN_BEGINLABELEDIT, TVN_ENDLABELEDIT}));
}
