// ZelkListCtrl and ZelkTreeCtrl: colours passed on to the system controls,
// the erased background, items coloured through custom draw and selected
// items in the system's highlight colours.
#include "controls/ZelkListViews.h"
#include "ctl_helpers.h"

namespace {

constexpr COLORREF kViewText = RGB(0xFF, 0, 0);
constexpr COLORREF kViewBack = RGB(0, 0, 0x60);

// Whether a rectangle of a shot holds colour c.
bool Holds(const ctl::Shot& s, CRect r, COLORREF c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (s.At(x, y) == c) return true;
    return false;
}

// Whether a rectangle holds text in (nearly) pure red: glyph edges are smoothed.
bool HoldsRedText(const ctl::Shot& s, CRect r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = s.At(x, y);
            if (GetRValue(c) > 0xC0 && GetGValue(c) < 0x40) return true;
        }
    return false;
}

}  // namespace

TEST(ZelkListCtrl, ColoursItemsAndKeepsTheHighlight) {
    ctl::Host host;
    ZelkListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 210, 160), &host, 8));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 180);
    for (const char* n : {"first", "second", "third"}) list.InsertItem(list.GetItemCount(), n);
    list.SetTextColor(kViewText);
    list.SetBackColor(kViewBack);
    EXPECT_EQ(list.GetTextColor(), kViewText);
    EXPECT_EQ(list.GetBackColor(), kViewBack);
    // Passed on to the list view itself.
    EXPECT_EQ(static_cast<COLORREF>(list.SendMessage(LVM_GETTEXTCOLOR)), kViewText);
    EXPECT_EQ(static_cast<COLORREF>(list.SendMessage(LVM_GETBKCOLOR)), kViewBack);

    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetFocus();
    ctl::Paint(host.m_hWnd);
    ctl::Shot shot(list.m_hWnd);
    CRect first, second;
    list.GetItemRect(0, &first, LVIR_LABEL);
    list.GetItemRect(1, &second, LVIR_LABEL);
    EXPECT_TRUE(HoldsRedText(shot, first));
    EXPECT_TRUE(Holds(shot, first, kViewBack));
    EXPECT_FALSE(Holds(shot, first, ::GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(Holds(shot, second, ::GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_FALSE(HoldsRedText(shot, second));
    EXPECT_EQ(shot.At(100, 120), kViewBack);  // the empty area below the items
    EXPECT_LOOKS(list.m_hWnd, "list-view-second-selected");
}

// Sends the custom-draw stages to `ctrl` through its host, as the system
// control would, and checks each answer and the colours given back.
template <typename CustomDraw>
void ExpectCustomDrawAnswers(ctl::Host& host, HWND ctrl, UINT id) {
    struct Case {
        DWORD stage;
        UINT state;
        LRESULT answer;
        COLORREF text, back;
    } cases[] = {
        {CDDS_PREPAINT, 0, CDRF_NOTIFYITEMDRAW, 1, 2},
        {CDDS_ITEMPREPAINT, 0, CDRF_DODEFAULT, kViewText, kViewBack},
        {CDDS_ITEMPREPAINT, CDIS_SELECTED, CDRF_DODEFAULT, ::GetSysColor(COLOR_HIGHLIGHTTEXT),
         ::GetSysColor(COLOR_HIGHLIGHT)},
        {CDDS_ITEMPREPAINT, CDIS_FOCUS, CDRF_DODEFAULT, kViewText, kViewBack},
        {CDDS_POSTPAINT, 0, CDRF_DODEFAULT, 1, 2},
        {CDDS_ITEMPOSTPAINT, CDIS_SELECTED, CDRF_DODEFAULT, 1, 2},
    };
    for (const Case& c : cases) {
        CustomDraw cd{};
        cd.nmcd.hdr = NMHDR{ctrl, id, static_cast<UINT>(NM_CUSTOMDRAW)};
        cd.nmcd.dwDrawStage = c.stage;
        cd.nmcd.uItemState = c.state;
        cd.clrText = 1;
        cd.clrTextBk = 2;
        EXPECT_EQ(host.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&cd)), c.answer) << std::hex << c.stage;
        EXPECT_EQ(cd.clrText, c.text) << std::hex << c.stage;
        EXPECT_EQ(cd.clrTextBk, c.back) << std::hex << c.stage;
    }
}

TEST(ZelkListCtrl, CustomDrawAnswers) {
    ctl::Host host;
    ZelkListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 210, 160), &host, 8));
    list.SetTextColor(kViewText);
    list.SetBackColor(kViewBack);
    ExpectCustomDrawAnswers<NMLVCUSTOMDRAW>(host, list.m_hWnd, 8);
}

TEST(ZelkTreeCtrl, CustomDrawAnswers) {
    ctl::Host host;
    ZelkTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 160), &host, 9));
    tree.SetTextColor(kViewText);
    tree.SetBackColor(kViewBack);
    ExpectCustomDrawAnswers<NMTVCUSTOMDRAW>(host, tree.m_hWnd, 9);
}

TEST(ZelkTreeCtrl, ColoursItemsBackgroundAndRequests) {
    ctl::Host host;
    ZelkTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS, CRect(10, 10, 210, 160), &host, 9));
    HTREEITEM a = tree.InsertItem("apples");
    HTREEITEM b = tree.InsertItem("bananas");
    tree.SetTextColor(kViewText);
    tree.SetBackColor(kViewBack);
    EXPECT_EQ(tree.CTreeCtrl::GetTextColor(), kViewText);
    EXPECT_EQ(tree.CTreeCtrl::GetBkColor(), kViewBack);
    tree.SelectItem(b);
    tree.SetFocus();
    ctl::Paint(host.m_hWnd);
    ctl::Shot shot(tree.m_hWnd);
    CRect ra, rb;
    tree.GetItemRect(a, &ra, TRUE);
    tree.GetItemRect(b, &rb, TRUE);
    EXPECT_TRUE(HoldsRedText(shot, ra));
    EXPECT_FALSE(HoldsRedText(shot, rb));
    EXPECT_FALSE(Holds(shot, ra, ::GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(Holds(shot, rb, ::GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(shot.At(150, 120), kViewBack);
    EXPECT_LOOKS(tree.m_hWnd, "tree-view-second-selected");

    // Its colour requests are answered like every control's.
    CBrush brush(kViewBack);
    tree.SetControlBrush(&brush);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    EXPECT_EQ(
        host.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(tree.m_hWnd)),
        reinterpret_cast<LRESULT>(brush.GetSafeHandle()));
    EXPECT_EQ(dc.GetTextColor(), kViewText);
    EXPECT_EQ(dc.GetBkColor(), kViewBack);

    // A new back colour shows in the empty area at the next repaint.
    tree.SetBackColor(RGB(0, 0x50, 0));
    tree.Invalidate();
    ctl::Paint(host.m_hWnd);
    EXPECT_EQ(ctl::Shot(tree.m_hWnd).At(150, 120), RGB(0, 0x50, 0));

    // Erasing leaves the DC in the control's colours too.
    ctl::MemImage erased(200, 150, kWhite);
    EXPECT_TRUE(tree.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased.dc.m_hDC), 0));
    EXPECT_EQ(erased.At(150, 120), RGB(0, 0x50, 0));
    EXPECT_EQ(erased.dc.GetBkColor(), RGB(0, 0x50, 0));
    EXPECT_EQ(erased.dc.GetTextColor(), kViewText);
}
