// List and combo boxes: colour requests, the check list's own items and
// check boxes, and the combo boxes' painted faces.
#include <cstdlib>

#include "controls/ZelkListBoxes.h"
#include "ctl_helpers.h"

namespace {

constexpr COLORREF kListText = RGB(0, 0, 0xFF), kListBack = RGB(0xFF, 0xFF, 0xE0);
using ctl::kRed;

int CountColour(const ctl::Shot& s, CRect r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += s.At(x, y) == c;
    return n;
}

// Pixels within `slack` of colour c on every channel: text edges are smoothed.
int CountNear(const ctl::Shot& s, CRect r, COLORREF c, int slack = 0x28) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF p = s.At(x, y);
            n += std::abs(GetRValue(p) - GetRValue(c)) <= slack && std::abs(GetGValue(p) - GetGValue(c)) <= slack &&
                 std::abs(GetBValue(p) - GetBValue(c)) <= slack;
        }
    return n;
}

struct Request {
    CDC dc;
    Request() {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
    }
    LRESULT Ask(HWND to, UINT message, HWND from) {
        return ::SendMessage(to, message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(from));
    }
};

}  // namespace

TEST(ZelkListBox, ColouredFromTheControl) {
    ctl::Host host;
    ZelkListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS, CRect(10, 10, 150, 110), &host, 3));
    list.AddString("first");
    CBrush brush(kListBack);
    list.SetControlBrush(&brush);
    list.SetTextColor(kListText);
    list.SetBackColor(kListBack);
    Request r;
    EXPECT_EQ(r.Ask(host.m_hWnd, WM_CTLCOLORLISTBOX, list.m_hWnd), reinterpret_cast<LRESULT>(brush.GetSafeHandle()));
    EXPECT_EQ(r.dc.GetTextColor(), kListText);
    EXPECT_EQ(r.dc.GetBkColor(), kListBack);
    ctl::Paint(host.m_hWnd);
    ctl::Shot s(list.m_hWnd);
    EXPECT_EQ(s.At(100, 80), kListBack);
    EXPECT_GT(CountNear(s, CRect(0, 0, 100, 20), kListText), 5);
    EXPECT_LOOKS(list.m_hWnd, "list-box-coloured");
}

TEST(ZelkCheckListBox, ItemsChecksAndDisabledText) {
    ctl::Host host;
    ZelkCheckListBox list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED, CRect(10, 10, 160, 110), &host, 4));
    for (const char* n : {"ticked", "middle", "disabled", "plain"}) list.AddString(n);
    list.SetTextColor(kListText);
    list.SetBackColor(kListBack);
    list.SetCheck(0, 1);
    list.SetCheck(1, 2);
    list.Enable(2, FALSE);
    ctl::Paint(host.m_hWnd);
    ctl::Shot s(list.m_hWnd);
    EXPECT_LOOKS(list.m_hWnd, "check-list-box");
    CRect rows[4];
    for (int i = 0; i < 4; ++i) list.GetItemRect(i, &rows[i]);
    const int h = rows[0].Height();
    auto boxTop = [&](int i) { return rows[i].top + std::max(0, (h - 11) / 2) + 1; };

    // The margin in the back colour, the box framed in the text colour.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.At(0, rows[i].top), kListBack) << i;
        EXPECT_EQ(s.At(1, boxTop(i)), kListText) << i;
        EXPECT_EQ(s.At(11, boxTop(i) + 10), kListText) << i;
        EXPECT_EQ(s.At(12, boxTop(i) + 5), kListBack) << i;
    }
    // 1: the red tick through (2, middle), (5, bottom - 2), (11, top + 1).
    const int t0 = boxTop(0);
    EXPECT_EQ(s.At(3, t0 + 6), kRed);
    EXPECT_EQ(s.At(5, t0 + 8), kRed);
    EXPECT_EQ(s.At(9, t0 + 4), kRed);
    EXPECT_EQ(CountColour(s, CRect(2, boxTop(3) + 1, 11, boxTop(3) + 10), kRed), 0);  // 0: empty
    EXPECT_EQ(CountColour(s, CRect(12, t0, 16, t0 + 11), kRed), 0) << "the tick stays inside the box";
    // 2: the inside filled grey, the frame's sides left in the text colour.
    EXPECT_EQ(CountColour(s, CRect(2, boxTop(1) + 1, 11, boxTop(1) + 10), RGB(0x7D, 0x7D, 0x7D)), 81);
    EXPECT_EQ(s.At(1, boxTop(1) + 5), kListText);
    EXPECT_EQ(s.At(11, boxTop(1) + 5), kListText);
    // No item has the focus: no focus rectangle along any item's top row.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CountColour(s, CRect(rows[i].right - 40, rows[i].top, rows[i].right, rows[i].top + 1), kListBack), 40)
            << i;
    // Texts from 2 pixels into the item; the disabled one grey whatever the text colour.
    const int textLeft = CCheckListBox::CheckMargin() + 2;
    CRect text0(textLeft, rows[0].top, rows[0].right, rows[0].bottom);
    CRect text2(textLeft, rows[2].top, rows[2].right, rows[2].bottom);
    EXPECT_GT(CountNear(s, text0, kListText), 5);
    EXPECT_EQ(CountNear(s, text2, kListText), 0);
    EXPECT_GT(CountNear(s, text2, RGB(0x80, 0x80, 0x80)), 5);
    EXPECT_EQ(s.At(rows[0].right - 3, rows[0].top + 1), kListBack);  // the opaque back fills the item

    // A selected item in the system's highlight, while a disabled window greys every item.
    list.SetCurSel(3);
    ctl::Paint(host.m_hWnd);
    ctl::Shot selected(list.m_hWnd);
    EXPECT_LOOKS(list.m_hWnd, "check-list-box-selected");
    EXPECT_EQ(selected.At(rows[3].right - 3, rows[3].top + 1), ::GetSysColor(COLOR_HIGHLIGHT));
    CRect text3(textLeft, rows[3].top, rows[3].right, rows[3].bottom);
    ASSERT_NE(::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_GT(CountNear(selected, text3, ::GetSysColor(COLOR_HIGHLIGHTTEXT)), 5);
    // A draw for the selection alone paints the item as well.
    {
        CClientDC screen(nullptr);
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        CBitmap bits;
        bits.CreateCompatibleBitmap(&screen, rows[1].right, rows[1].bottom);
        CBitmap* old = mem.SelectObject(&bits);
        mem.FillSolidRect(0, 0, rows[1].right, rows[1].bottom, RGB(1, 2, 3));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = 4;
        dis.itemID = 1;
        dis.itemAction = ODA_SELECT;
        dis.itemState = ODS_SELECTED;
        dis.hwndItem = list.m_hWnd;
        dis.hDC = mem.m_hDC;
        dis.rcItem = rows[1];
        ::SendMessage(host.m_hWnd, WM_DRAWITEM, 4, reinterpret_cast<LPARAM>(&dis));
        EXPECT_EQ(mem.GetPixel(rows[1].right - 3, rows[1].top + 1), ::GetSysColor(COLOR_HIGHLIGHT));
        mem.SelectObject(old);
    }
    // Taller items: the box and the text stand in the middle of each.
    ZelkCheckListBox tall;
    ASSERT_TRUE(
        tall.Create(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED, CRect(170, 10, 320, 110), &host, 5));
    for (const char* n : {"ticked", "middle"}) tall.AddString(n);
    tall.SetItemHeight(0, 25);
    tall.SetTextColor(kListText);
    tall.SetBackColor(kListBack);
    tall.SetCheck(0, 1);
    tall.SetCheck(1, 2);
    ctl::Paint(host.m_hWnd);
    EXPECT_LOOKS(tall.m_hWnd, "check-list-box-tall-items");

    list.EnableWindow(FALSE);
    ctl::Paint(host.m_hWnd);
    ctl::Shot off(list.m_hWnd);
    EXPECT_LOOKS(list.m_hWnd, "check-list-box-disabled");
    EXPECT_EQ(CountNear(off, text0, kListText), 0);
    EXPECT_GT(CountNear(off, text0, RGB(0x80, 0x80, 0x80)), 5);
}

TEST(ZelkComboBoxes, ArrowsStartNineAndTenFromTheRight) {
    ctl::Host host;
    ZelkComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 110, 200), &host, 5));
    ZelkComboEx comboEx;
    ASSERT_TRUE(comboEx.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 60, 110, 250), &host, 6));
    // The extended combo's own face lies under its combo box child: take that away to see it.
    comboEx.GetComboBoxCtrl()->ShowWindow(SW_HIDE);
    struct Case {
        CWnd* wnd;
        int from;  // pixels left of the right edge where the widest line starts
    } cases[] = {{&combo, 9}, {&comboEx, 10}};
    for (const Case& c : cases) {
        auto* colours = dynamic_cast<ZelkControl*>(c.wnd);
        colours->SetTextColor(kListText);
        colours->SetBackColor(kListBack);
        c.wnd->Invalidate();
        ctl::Paint(host.m_hWnd);
        CRect client;
        c.wnd->GetClientRect(&client);
        const int W = client.Width(), H = client.Height(), y = H / 2 - 2;
        ctl::Shot s(c.wnd->m_hWnd);
        // Lines of 7, 5, 3 and 1 pixels, each one in from the last.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.At(W - c.from + k - 1, y + k), kListBack) << c.from << " line " << k;
            EXPECT_EQ(s.At(W - c.from + k, y + k), kListText) << c.from << " line " << k;
            EXPECT_EQ(s.At(W - c.from + 6 - k, y + k), kListText) << c.from << " line " << k;
            EXPECT_EQ(s.At(W - c.from + 7 - k, y + k), kListBack) << c.from << " line " << k;
        }
        EXPECT_EQ(s.At(5, H - 1), kListText);  // the bottom line
        EXPECT_EQ(s.At(5, H - 2), kListBack);
        EXPECT_LOOKS(c.wnd->m_hWnd, c.from == 9 ? "combo-box-face" : "combo-ex-face");
    }
}

TEST(ZelkComboBoxes, ChildrenAskTheComboForColours) {
    ctl::Host host;
    ZelkComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 110, 200), &host, 5));
    CBrush brush(kListBack);
    combo.SetControlBrush(&brush);
    combo.SetTextColor(kListText);
    combo.SetBackColor(kListBack);
    HWND edit = ::GetWindow(combo.m_hWnd, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    Request r;
    for (UINT message : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX}) {
        r.dc.SetTextColor(0);
        r.dc.SetBkColor(0);
        EXPECT_EQ(r.Ask(combo.m_hWnd, message, edit), reinterpret_cast<LRESULT>(brush.GetSafeHandle())) << message;
        EXPECT_EQ(r.dc.GetTextColor(), kListText);
        EXPECT_EQ(r.dc.GetBkColor(), kListBack);
    }
    // Its own request, reflected from the parent.
    EXPECT_EQ(r.Ask(host.m_hWnd, WM_CTLCOLOREDIT, combo.m_hWnd), reinterpret_cast<LRESULT>(brush.GetSafeHandle()));
    // The same for the extended combo's children.
    ZelkComboEx comboEx;
    ASSERT_TRUE(comboEx.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 60, 110, 250), &host, 6));
    comboEx.SetControlBrush(&brush);
    comboEx.SetTextColor(kListText);
    EXPECT_EQ(r.Ask(comboEx.m_hWnd, WM_CTLCOLOREDIT, comboEx.GetEditCtrl()->m_hWnd),
              reinterpret_cast<LRESULT>(brush.GetSafeHandle()));
    EXPECT_EQ(r.dc.GetTextColor(), kListText);
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(comboEx.GetEditCtrl()->m_hWnd).At(1, 1), kListBack);
}

TEST(ZelkComboBoxes, TheFocusedFaceIsFramed) {
    ctl::Host host;
    ZelkComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 110, 200), &host, 5));
    combo.SetBackColor(kListBack);
    auto topRowMarks = [&] {
        combo.Invalidate();
        ctl::Paint(host.m_hWnd);
        ctl::Shot s(combo.m_hWnd);
        int n = 0;
        for (int x = 0; x < 60; ++x) n += s.At(x, 0) != kListBack;
        return n;
    };
    EXPECT_EQ(topRowMarks(), 0);
    combo.SetFocus();
    EXPECT_GT(topRowMarks(), 0);
    EXPECT_LOOKS(combo.m_hWnd, "combo-box-focused");
}
