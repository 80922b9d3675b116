// The standard control classes: wrappers over the controls, and owner
// drawing reached through the parent's reflection to the control's own
// DrawItem, MeasureItem, CompareItem and DeleteItem.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mfc/afxwin.h"

namespace {

// Handling one message can queue others, so this pumps in rounds and stops at the first round that
// reports nothing handled. The cap of eight keeps a window that goes on posting to itself from
// hanging the test.
void PumpUntilIdle() {
    for (int i = 0; i < 8 && WinPumpMessages() > 0; ++i) {}
}

// A parent window of the class library that records its children's commands.
struct CommandParent : CWnd {
    std::vector<std::pair<int, int>> commands;  // id, code
    CommandParent() {
        CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        ::SetActiveWindow(m_hWnd);
        ::SetForegroundWindow(m_hWnd);
    }
    // A control's notification packs the id in the low word and the code in the high word, so a
    // click on button 7 is stored as {7, BN_CLICKED}. Passing the message on to the base keeps its
    // normal routing, so recording changes nothing for the controls under test.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        return CWnd::OnCommand(wParam, lParam);
    }
};

// Takes client coordinates of the control but reads the image of its top-level window: the point
// goes to screen coordinates, then the window's corner is subtracted. Rows follow one another, so
// in an image 400 wide the point 40 right and 20 down has index 20 * 400 + 40 = 8040. The point
// must lie inside the top-level window, as the index is used unchecked.
std::uint32_t PixelOf(CWnd& w, int x, int y) {
    HWND top = ::GetAncestor(w.m_hWnd, GA_ROOT);
    POINT p{x, y};
    ::ClientToScreen(w.m_hWnd, &p);
    RECT tr;
    ::GetWindowRect(top, &tr);
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    // The failure value has a non-zero top byte, which the mask below removes from real pixels, so
    // it can never be mistaken for a colour.
    if (!WinReadWindowPixels(top, &px, &width, &height)) return 0xDEADBEEF;
    return px[static_cast<size_t>(p.y - tr.top) * static_cast<size_t>(width) + static_cast<size_t>(p.x - tr.left)] &
           0xFFFFFFu;
}

// The pointer moves there first with no button down. Press and release are pumped separately, so
// the control has fully handled the press, with capture and pushed state, before the release
// arrives.
void ClickAt(CWnd& w, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(w.m_hWnd, &p);
    WinInjectMouse(p.x, p.y, 0, false);
    WinInjectMouse(p.x, p.y, 1, true);
    PumpUntilIdle();
    WinInjectMouse(p.x, p.y, 1, false);
    PumpUntilIdle();
}

// ---- buttons ----

struct DrawnButton : CButton {
    std::vector<UINT> states;
    // Records the state and paints nothing, so the length of the list is the number of times the
    // button was asked to draw itself.
    void DrawItem(LPDRAWITEMSTRUCT dis) override { states.push_back(dis->itemState); }
};

TEST(MfcButton, WrapsTheButtonAndDrawsOwnerDrawnThroughReflection) {
    CommandParent parent;
    CButton check;
    ASSERT_TRUE(check.Create("Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 30), &parent, 7));
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(check.GetButtonStyle(), BS_AUTOCHECKBOX);
    // The point is inside the 100 by 20 control, and an automatic check box flips itself on a
    // click, here from checked to unchecked. The earlier SetCheck sends no notification, so the
    // parent hears exactly one command.
    ClickAt(check, 5, 10);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{7, BN_CLICKED}}));

    DrawnButton drawn;
    ASSERT_TRUE(drawn.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 40, 60, 70), &parent, 8));
    PumpUntilIdle();
    ASSERT_FALSE(drawn.states.empty());
    // Nothing is pumped between this call and the check of the last state, so the button has to
    // request its drawing within the call and not through a later paint message.
    drawn.SetState(TRUE);
    EXPECT_EQ(drawn.states.back() & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(drawn.GetState() & BST_PUSHED, BST_PUSHED);
    // A style rewritten through the class: no longer owner-drawn, no longer asked.
    size_t asked = drawn.states.size();
    drawn.SetButtonStyle(BS_PUSHBUTTON);
    PumpUntilIdle();
    EXPECT_EQ(drawn.states.size(), asked);
}

// Bitmaps of the test "resources": 619 green (up), 620 red (down), names too.
HBITMAP Solid(int w, int h, COLORREF c) {
    HDC screen = ::GetDC(nullptr);
    // The bitmap is made compatible with the screen, not with the memory context created below: a
    // new memory context holds a monochrome bitmap, and a bitmap made to match it would lose the
    // colour.
    HBITMAP b = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    HDC mem = ::CreateCompatibleDC(nullptr);
    // The previous bitmap is kept so that it can be selected back before the context is deleted.
    // The new one is then free to be selected elsewhere, and it belongs to the caller.
    HGDIOBJ old = ::SelectObject(mem, b);
    RECT r{0, 0, w, h};
    HBRUSH br = ::CreateSolidBrush(c);
    ::FillRect(mem, &r, br);
    ::DeleteObject(br);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return b;
}

// Stands in for the resource lookup. A name may be a small integer carried in the pointer, and
// that case has to be settled before the std::string is built, which would otherwise read memory
// at address 619. An unknown id or name gives nullptr, which the callers see as a missing image.
HBITMAP TestBitmaps(HINSTANCE, LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        switch (reinterpret_cast<ULONG_PTR>(name)) {
        case 619:
            return Solid(63, 23, RGB(0, 255, 0));
        case 620:
            return Solid(63, 23, RGB(255, 0, 0));
        default:
            return nullptr;
        }
    }
    std::string n = name;
    // AutoLoad derives the names from the button's text by adding U for the up image and D for the
    // down image, so a button reading "OK" asks for these two.
    if (n == "OKU") return Solid(40, 20, RGB(0, 0, 255));
    if (n == "OKD") return Solid(40, 20, RGB(255, 255, 0));
    return nullptr;
}

TEST(MfcBitmapButton, ShowsItsUpAndDownBitmapsAndTakesTheirSize) {
    // The class library's loader comes back however the case ends.
    struct LoaderBack {
        // Holds the loader that SetBitmapLoader replaced. A failed ASSERT returns from the test at
        // once, and the destructor still runs then. As the guard is declared first it is destroyed
        // last, after the button and its parent.
        CBitmap::BitmapLoader previous;
        ~LoaderBack() { CBitmap::SetBitmapLoader(previous); }
    } back{CBitmap::SetBitmapLoader(TestBitmaps)};
    CommandParent parent;
    CBitmapButton ok;
    // The button starts at only 10 by 10, smaller than either bitmap, so the 63 by 23 found later
    // can come only from SizeToContent.
    ASSERT_TRUE(ok.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20), &parent, 1));
    EXPECT_TRUE(ok.LoadBitmaps(619, 620));
    ok.SizeToContent();
    RECT r;
    ok.GetClientRect(&r);
    EXPECT_EQ(r.right, 63);
    EXPECT_EQ(r.bottom, 23);
    PumpUntilIdle();
    EXPECT_EQ(PixelOf(ok, 30, 10), 0x00FF00u);
    POINT p{30, 10};
    ::ClientToScreen(ok.m_hWnd, &p);
    // The click is spelled out here and not left to ClickAt, because the down image can be seen
    // only between the press and the release.
    WinInjectMouse(p.x, p.y, 0, false);
    WinInjectMouse(p.x, p.y, 1, true);
    PumpUntilIdle();
    EXPECT_EQ(PixelOf(ok, 30, 10), 0xFF0000u);
    WinInjectMouse(p.x, p.y, 1, false);
    PumpUntilIdle();
    EXPECT_EQ(PixelOf(ok, 30, 10), 0x00FF00u);
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{1, BN_CLICKED}}));
    // A missing image fails the load; the up image is still there.
    EXPECT_FALSE(ok.LoadBitmaps(619, 999));
    EXPECT_NE(ok.m_bitmap.GetSafeHandle(), nullptr);
    EXPECT_FALSE(ok.LoadBitmaps(998));
    // AutoLoad takes a dialog item named by its text.
    HWND item = ::CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 100, 10, 10, 10,
                                 parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(2)), nullptr, nullptr);
    CBitmapButton autoButton;
    // Binds the object to the existing control with id 2, loads the images its text names and
    // resizes the control from 10 by 10 to their 40 by 20.
    ASSERT_TRUE(autoButton.AutoLoad(2, &parent));
    EXPECT_EQ(autoButton.m_hWnd, item);
    autoButton.GetClientRect(&r);
    EXPECT_EQ(r.right, 40);
    PumpUntilIdle();
    EXPECT_EQ(PixelOf(autoButton, 5, 5), 0x0000FFu);
}

// ---- statics and edits ----

TEST(MfcStaticAndEdit, WrapTheirControls) {
    CommandParent parent;
    CStatic pic;
    ASSERT_TRUE(pic.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(10, 10, 100, 100), &parent));
    // The test owns this bitmap. At the end it destroys the static control first and deletes the
    // bitmap after that, so the control never shows a deleted image.
    HBITMAP b = Solid(12, 8, RGB(1, 2, 3));
    // SetBitmap returns the image it replaces, which is none the first time. The control also
    // takes the image's size, so its client width drops from 90 to 12.
    EXPECT_EQ(pic.SetBitmap(b), nullptr);
    EXPECT_EQ(pic.GetBitmap(), b);
    RECT r;
    pic.GetClientRect(&r);
    EXPECT_EQ(r.right, 12);

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 120, 200, 140), &parent, 5));
    edit.SetWindowText("hello");
    // The end of a selection is exclusive: 1 to 3 covers "el" of "hello", and replacing it with
    // "EL" gives "hELlo". The TRUE passed to ReplaceSel makes the change undoable, which CanUndo
    // then reports.
    edit.SetSel(1, 3);
    int a = 0, z = 0;
    edit.GetSel(a, z);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(z, 3);
    edit.ReplaceSel("EL", TRUE);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "hELlo");
    EXPECT_TRUE(edit.CanUndo());
    edit.SetLimitText(6);
    EXPECT_EQ(edit.GetLimitText(), 6u);
    edit.SetMargins(4, 2);
    // Both margins come back in one value, left in the low word and right in the high word: 4 + 2
    // * 65536 = 131076.
    EXPECT_EQ(edit.GetMargins(), static_cast<DWORD>(MAKELONG(4, 2)));
    EXPECT_TRUE(edit.SetReadOnly());
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    char line[16] = {};
    // The edit control copies a line without a terminating zero and returns its length, so the
    // text is compared by an explicit count of 5.
    EXPECT_EQ(edit.GetLine(0, line, sizeof line), 5);
    EXPECT_EQ(std::string(line, 5), "hELlo");
    EXPECT_EQ(edit.GetLineCount(), 1);
    ::DestroyWindow(pic.m_hWnd);
    ::DeleteObject(b);
}

// ---- list boxes ----

struct OwnerList : CListBox {
    std::vector<UINT> measured, drawn;
    std::vector<DWORD_PTR> deleted;
    int compares = 0;
    // In a list with variable row heights this is asked once for each item added, before the row
    // can be placed. The height must be written into the structure, and GetItemHeight later
    // reports this 20.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        measured.push_back(mis->itemID);
        mis->itemHeight = 20;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back(dis->itemID); }
    // Orders items by their data, with the negative, zero or positive result that the sorted list
    // needs to find the place of a new item.
    int CompareItem(LPCOMPAREITEMSTRUCT cis) override {
        ++compares;
        return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
    }
    void DeleteItem(LPDELETEITEMSTRUCT dis) override { deleted.push_back(dis->itemData); }
};

TEST(MfcListBox, OwnerDrawingReachesTheListsOwnVirtuals) {
    CommandParent parent;
    OwnerList list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_SORT, CRect(10, 10, 150, 150), &parent, 3));
    // Without LBS_HASSTRINGS an owner-drawn list keeps the pointer itself as the item's data and
    // does not read it as text, so plain numbers can be passed. CompareItem sorts 30, 10, 20 into
    // 10, 20, 30.
    for (DWORD_PTR d : {30, 10, 20}) list.AddString(reinterpret_cast<LPCSTR>(d));
    EXPECT_EQ(list.measured.size(), 3u);
    EXPECT_GT(list.compares, 0);
    EXPECT_EQ(list.GetItemData(0), 10u);
    EXPECT_EQ(list.GetItemData(2), 30u);
    EXPECT_EQ(list.GetItemHeight(1), 20);
    PumpUntilIdle();
    EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1, 2}));
    // Row 1 holds 20, so DeleteItem receives that value. The rows left are 10 and 30, which is why
    // the search for 30 below finds row 1 and not row 2.
    list.DeleteString(1);
    EXPECT_EQ(list.deleted, (std::vector<DWORD_PTR>{20}));
    list.SetCurSel(1);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.FindString(-1, reinterpret_cast<LPCSTR>(static_cast<DWORD_PTR>(30))), 1);
}

TEST(MfcListBox, TextItemsAndSearches) {
    CommandParent parent;
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, CRect(10, 10, 150, 150), &parent, 4));
    for (const char* t : {"pear", "Apple", "banana"}) list.AddString(t);
    CString s;
    list.GetText(0, s);
    EXPECT_STREQ(s, "Apple");
    // Starting at -1 searches from the top. FindString matches a beginning without regard to case,
    // so "BAN" finds "banana"; FindStringExact also ignores case but needs the whole text.
    EXPECT_EQ(list.FindString(-1, "BAN"), 1);
    EXPECT_EQ(list.FindStringExact(-1, "PEAR"), 2);
    int data = 5;
    list.SetItemDataPtr(1, &data);
    EXPECT_EQ(list.GetItemDataPtr(1), &data);
    // An item height has to fit in one byte, so 255 is the largest and 256 is refused.
    EXPECT_EQ(list.SetItemHeight(0, 256), LB_ERR);
    BOOL outside = TRUE;
    RECT r;
    list.GetItemRect(2, &r);
    EXPECT_EQ(list.ItemFromPoint(CPoint(5, r.top + 1), outside), 2u);
    EXPECT_FALSE(outside);
}

// ---- check list box ----

struct Checks : CCheckListBox {
    std::map<UINT, std::pair<RECT, UINT>> drawn;  // item: rectangle, state
    // Only the latest drawing of each row is kept. The base must still draw, because the test
    // reads a pixel of the tick from the window.
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        drawn[dis->itemID] = {dis->rcItem, dis->itemState};
        CCheckListBox::DrawItem(dis);
    }
};

TEST(MfcCheckListBox, ChecksInTheMarginToggleAndTellTheParent) {
    CommandParent parent;
    Checks list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_NOTIFY, CRect(10, 10, 160, 160), &parent, 6));
    // The style passed to Create did not ask for owner drawing; the class adds it, since it has to
    // paint the check boxes itself.
    EXPECT_TRUE(list.GetStyle() & LBS_OWNERDRAWFIXED);
    for (const char* t : {"one", "two", "three"}) list.AddString(t);
    list.SetCheck(1, 1);
    EXPECT_EQ(list.GetCheck(1), 1);
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_EQ(list.GetCheck(9), -1);
    list.Enable(2, FALSE);
    PumpUntilIdle();
    ASSERT_EQ(list.drawn.size(), 3u);
    // The rectangle handed to DrawItem begins to the right of the check margin, so an override
    // paints text without covering the box.
    EXPECT_EQ(list.drawn[0].first.left, CCheckListBox::CheckMargin());
    EXPECT_EQ(list.drawn[2].second & ODS_DISABLED, ODS_DISABLED);
    EXPECT_EQ(list.drawn[0].second & ODS_DISABLED, 0u);
    // The check box of row 1 shows its tick.
    RECT r1;
    list.GetItemRect(1, &r1);
    // Centres a box of 13 pixels in the row, rounding down: a row 16 high leaves 3 pixels over,
    // and the box starts 1 below the row's top.
    int boxTop = r1.top + ((r1.bottom - r1.top) - 13) / 2;
    EXPECT_EQ(PixelOf(list, 1 + 2 + 1 + 3, boxTop + 2 + 1 + 3), 0x000000u);
    // A click in the margin toggles an enabled item and tells the parent.
    RECT r0;
    list.GetItemRect(0, &r0);
    ClickAt(list, 5, (r0.top + r0.bottom) / 2);
    EXPECT_EQ(list.GetCheck(0), 1);
    RECT r2;
    list.GetItemRect(2, &r2);
    // This point is outside the list, so the next press on the list starts a new click and does
    // not continue the previous one.
    ClickAt(parent, 300, 250);
    ClickAt(list, 5, (r2.top + r2.bottom) / 2);
    EXPECT_EQ(list.GetCheck(2), 0);
    int changes = 0;
    // Each match adds 1. Other notifications of the list, such as selection changes, are skipped.
    // Row 0 was toggled and the disabled row 2 was not, so exactly one change is expected.
    for (auto [id, code] : parent.commands) changes += id == 6 && code == CLBN_CHKCHANGE;
    EXPECT_EQ(changes, 1);
    // Space toggles the focused item.
    list.SetCurSel(1);
    list.SetFocus();
    WinInjectKey(VK_SPACE, true);
    WinInjectKey(VK_SPACE, false);
    PumpUntilIdle();
    EXPECT_EQ(list.GetCheck(1), 0);
    // The checks follow their rows when rows come and go.
    list.InsertString(0, "zero");
    // The new row starts unchecked and pushes the others down by one: the checked row 0 is now row
    // 1, and the disabled row 2 is row 3. Deleting the new row moves them back.
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_EQ(list.GetCheck(1), 1);
    EXPECT_FALSE(list.IsEnabled(3));
    list.DeleteString(0);
    EXPECT_EQ(list.GetCheck(0), 1);
    list.SetCheckStyle(BS_AUTO3STATE);
    EXPECT_EQ(list.GetCheckStyle(), static_cast<UINT>(BS_AUTO3STATE));
    list.ResetContent();
    EXPECT_EQ(list.GetCheck(0), -1);
}

// ---- combo boxes ----

struct OwnerCombo : CComboBox {
    std::vector<UINT> measured;
    std::vector<std::pair<UINT, UINT>> drawn;  // item, state
    // The field and the list rows are measured through the same override, told apart by the item
    // id; both get 16 here.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        measured.push_back(mis->itemID);
        mis->itemHeight = 16;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back({dis->itemID, dis->itemState}); }
};

TEST(MfcComboBox, OwnerDrawingReachesTheCombosOwnVirtuals) {
    CommandParent parent;
    OwnerCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             CRect(10, 10, 160, 160), &parent, 9));
    // A combo box with fixed row height asks twice, during its creation: with -1 for the selection
    // field and with 0 for all rows of the list. The C++ object is already attached then, or these
    // calls would be missed.
    EXPECT_EQ(combo.measured, (std::vector<UINT>{static_cast<UINT>(-1), 0}));
    combo.AddString("first");
    combo.AddString("second");
    combo.SetCurSel(1);
    PumpUntilIdle();
    ASSERT_FALSE(combo.drawn.empty());
    EXPECT_EQ(combo.drawn.back().first, 1u);
    // This flag marks a drawing of the closed combo's selection field, as opposed to a row in the
    // drop-down list.
    EXPECT_TRUE(combo.drawn.back().second & ODS_COMBOBOXEDIT);
    CString s;
    combo.GetLBText(0, s);
    EXPECT_STREQ(s, "first");
    EXPECT_EQ(combo.GetItemHeight(0), 16);
    EXPECT_EQ(combo.FindStringExact(-1, "SECOND"), 1);
    combo.ShowDropDown();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());
}

TEST(MfcComboBox, EditingMembersReachTheEditField) {
    CommandParent parent;
    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(10, 10, 160, 160), &parent, 10));
    combo.SetWindowText("abcdef");
    EXPECT_TRUE(combo.SetEditSel(0, 3));
    combo.Copy();
    // An empty selection at 6 puts the caret behind "abcdef", so Paste appends the copied "abc"
    // and replaces nothing.
    combo.SetEditSel(6, 6);
    combo.Paste();
    CString s;
    combo.GetWindowText(s);
    EXPECT_STREQ(s, "abcdefabc");
    EXPECT_TRUE(combo.LimitText(4));
}

// The application's framework combo box: its own creation turns it into a
// drop-down list, yet the edit made with the window stays at (3, 3); the
// edit is subclassed on the first show and the list on its first colour
// request, both as class-library windows.
struct FrameworkCombo : CComboBox {
    CEdit edit;
    CListBox list;
    int OnCreate(LPCREATESTRUCT cs) override {
        // The two low style bits hold the kind of combo: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is
        // 3, so OR-ing turns one into the other. The change has to precede the base call, which
        // receives this structure.
        cs->style = (cs->style & ~static_cast<LONG>(WS_BORDER)) | static_cast<LONG>(CBS_DROPDOWNLIST);
        return CComboBox::OnCreate(cs);
    }
    void OnShowWindow(BOOL show, UINT status) override {
        CComboBox::OnShowWindow(show, status);
        // Hiding the window binds nothing, and a later show must not subclass the edit a second
        // time.
        if (!show || edit.m_hWnd) return;
        // ChildWindowFromPoint returns the window itself when no child lies at the point, hence
        // the comparison below; without it the combo would be subclassed as its own edit.
        HWND child = ::ChildWindowFromPoint(m_hWnd, POINT{3, 3});
        if (child && child != m_hWnd) edit.SubclassWindow(child);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The list sends this message with its own handle in lParam before it paints. Binding
        // happens once, on the first request, and before the base handles the message; the last
        // test keeps the combo's own handle from being bound as the list.
        if (message == WM_CTLCOLORLISTBOX && !list.m_hWnd && reinterpret_cast<HWND>(lParam) != m_hWnd)
            list.SubclassWindow(reinterpret_cast<HWND>(lParam));
        return CComboBox::WindowProc(message, wParam, lParam);
    }
};

TEST(MfcComboBox, FrameworkComboSubclassesItsEditAndList) {
    CommandParent parent;
    FrameworkCombo combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(10, 10, 160, 160), &parent, 11));
    // The combo was created without WS_VISIBLE, so OnShowWindow has not run yet and the edit is
    // still unbound. ShowWindow below triggers it.
    EXPECT_EQ(combo.edit.m_hWnd, nullptr);
    combo.ShowWindow(SW_SHOW);
    ASSERT_NE(combo.edit.m_hWnd, nullptr);
    char cls[16] = {};
    ::GetClassName(combo.edit.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    combo.edit.SetReadOnly(TRUE);
    EXPECT_TRUE(combo.edit.GetStyle() & ES_READONLY);
    combo.AddString("Wireframe");
    combo.AddString("Flat");
    // Opening the list makes it paint, and its colour request is what binds the list object.
    // Without this and the pumping, combo.list would have no window.
    combo.ShowDropDown();
    PumpUntilIdle();
    combo.ShowDropDown(FALSE);
    ASSERT_NE(combo.list.m_hWnd, nullptr);
    EXPECT_EQ(combo.list.GetCount(), 2);
    CString s;
    // The combo has no sort style, so rows keep the order they were added in and "Flat" is row 1.
    combo.list.GetText(1, s);
    EXPECT_STREQ(s, "Flat");
    combo.SetCurSel(1);
    combo.edit.GetWindowText(s);
    EXPECT_STREQ(s, "Flat");
}

}  // namespace
