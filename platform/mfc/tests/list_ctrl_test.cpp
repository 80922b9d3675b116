// CListCtrl and CHeaderCtrl: the members the application calls, reflected
// custom draw and owner drawing, the header as a view object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc_test_helpers.h"

using mfctest::R;

namespace {

// Owns the controls under test and logs each notification code before CWnd::OnNotify runs. The
// base call is what reflects the message back to the control, so without it RedRowList would not
// be asked about custom draw.
struct ListParent : CWnd {
    std::vector<UINT> codes;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CWnd::OnNotify(wParam, lParam, result);
    }
};

// Compares item data, not the displayed text. Each item must therefore hold a pointer to a string
// that is alive during the sort.
int CALLBACK ByText(LPARAM a, LPARAM b, LPARAM) {
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

// Colours row 1 red through the reflected custom-draw notification.
struct RedRowList : CListCtrl {
    int itemStages = 0;
    BOOL OnReflectedMessage(UINT reflected, WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Answering FALSE leaves every other message to its normal handling.
        if (reflected != WM_REFLECT_BASE + WM_NOTIFY || nm->code != NM_CUSTOMDRAW) return FALSE;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        // Custom draw is a dialogue: the list asks once before painting, and only the
        // CDRF_NOTIFYITEMDRAW answer makes it ask again for each row.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYITEMDRAW;
        } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            ++itemStages;
            // For an item stage dwItemSpec is the row index, counted from 0.
            if (cd->nmcd.dwItemSpec == 1) cd->clrText = RGB(255, 0, 0);
            *result = CDRF_NEWFONT;
        } else {
            *result = CDRF_DODEFAULT;
        }
        return TRUE;
    }
};

// Fills each item with one flat colour and records its index, so a test can check both that
// DrawItem was reached and that its output arrived on screen.
struct GreenHeader : CHeaderCtrl {
    std::vector<UINT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        drawn.push_back(dis->itemID);
        HBRUSH b = CreateSolidBrush(RGB(0, 160, 0));
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
    }
};

std::uint32_t PixelOf(HWND top, int x, int y) {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    // The failure value has its top byte set, which the mask below clears from real pixels, so it
    // cannot be mistaken for a colour. Negative coordinates are not checked, so callers must not
    // pass them.
    if (!WinReadWindowPixels(top, &px, &w, &h) || x >= w || y >= h) return 0xDEADBEEF;
    // Rows are stored one after another: with w = 300, the point (60, 7) is at 7 * 300 + 60 =
    // 2160.
    return px[static_cast<size_t>(y * w + x)] & 0x00FFFFFF;
}

}  // namespace

TEST(MfcListCtrl, ItemsColumnsDataAndSortingThroughTheMembers) {
    ListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 400, 300), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, R(0, 0, 300, 200), &parent, 1037));
    char cls[32] = {};
    GetClassName(list.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "SysListView32");
    // WS_CHILD was not passed to Create, so this shows that Create adds it.
    EXPECT_TRUE(list.GetStyle() & WS_CHILD);
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_CENTER, 130), 0);
    EXPECT_EQ(list.InsertColumn(1, "Class", LVCFMT_CENTER, 120), 1);
    // No format or width is given, so the width comes from a default, which must still leave room
    // for the title.
    EXPECT_EQ(list.InsertColumn(2, "ID"), 2);
    EXPECT_GT(list.GetColumnWidth(2), list.GetStringWidth("ID"));
    // Static because the items keep these pointers as their data and the sort reads them later.
    static const char* words[] = {"b", "a", "c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.InsertItem(i, words[i]), i);
        EXPECT_TRUE(list.SetItemText(i, 1, (std::string("class ") + words[i]).c_str()));
        EXPECT_TRUE(list.SetItemData(i, reinterpret_cast<DWORD_PTR>(words[i])));
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemData(1), reinterpret_cast<DWORD_PTR>(words[1]));
    EXPECT_TRUE(list.SortItems(ByText, 0));
    EXPECT_EQ(std::string(list.GetItemText(0, 0)), "a");
    EXPECT_EQ(std::string(list.GetItemText(1, 0)), "b");
    EXPECT_EQ(std::string(list.GetItemText(2, 0)), "c");
    // Sorting moves whole rows, so the second column has to follow its name.
    EXPECT_EQ(std::string(list.GetItemText(0, 1)), "class a");
    // The selection walk.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    std::vector<int> selected;
    // GetNextSelectedItem advances pos itself and sets it to null after the last item, so the loop
    // needs no step of its own.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));
    // The header as an object, and the column order through it.
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->GetItemCount(), 3);
    // Each slot is a screen position and holds a column index, so column 2 is shown first. The
    // list and its header must report the same order.
    int order[3] = {2, 1, 0};
    EXPECT_TRUE(list.SetColumnOrderArray(3, order));
    int back[3] = {};
    EXPECT_TRUE(list.GetColumnOrderArray(back));
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(header->GetOrderArray(back));
    EXPECT_EQ(back[0], 2);
    // Rectangles and hit tests.
    CRect cell;
    EXPECT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell));
    EXPECT_EQ(cell.Width(), 120);
    UINT flags = 0;
    // Without full-row select only the first column's contents count as a hit, so a point in
    // column 1 lands nowhere. The same point finds row 1 once the style is set.
    EXPECT_EQ(list.HitTest(CPoint(cell.left + 4, cell.top + 2), &flags), -1);
    EXPECT_EQ(flags, LVHT_NOWHERE);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.HitTest(CPoint(cell.left + 4, cell.top + 2), &flags), 1);
    // Colours.
    list.SetBkColor(RGB(172, 172, 172));
    list.SetTextBkColor(RGB(172, 172, 172));
    list.SetTextColor(RGB(0, 0, 0));
    EXPECT_EQ(list.GetBkColor(), RGB(172, 172, 172));
    // The drag image belongs to the caller.
    POINT corner{};
    CImageList* drag = list.CreateDragImage(1, &corner);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->GetImageCount(), 1);
    delete drag;
    // Image lists come back as objects.
    CImageList small;
    ASSERT_TRUE(small.Create(11, 11, ILC_COLOR32 | ILC_MASK, 1, 1));
    EXPECT_EQ(list.SetImageList(&small, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &small);
    // Taken out again before small is destroyed, which happens before the list goes away because
    // small was declared later.
    list.SetImageList(nullptr, LVSIL_SMALL);
    // Label editing hands out the edit as an object.
    list.SetFocus();
    CEdit* edit = list.EditLabel(0);
    ASSERT_TRUE(edit);
    EXPECT_EQ(list.GetEditControl(), edit);
    // The range 0 to -1 selects the whole label, so ReplaceSel overwrites it instead of inserting.
    edit->SetSel(0, -1);
    edit->ReplaceSel("z");
    char text[8] = {};
    edit->GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "z");
    // Index -1 names no item and cancels the edit in progress.
    list.SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(list.GetEditControl(), nullptr);
    EXPECT_TRUE(list.DeleteItem(1));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(MfcListCtrl, CustomDrawReflectedToTheControlColoursARow) {
    ListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 300, 200), nullptr, 0));
    RedRowList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, R(0, 0, 300, 200), &parent, 5));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    // Wide letters give the red row plenty of solid pixels to count.
    for (const char* w : {"MMMMMMMM", "MMMMMMMM", "MMMMMMMM"}) list.InsertItem(list.GetItemCount(), w);
    WinPumpMessages();
    // A lower bound, since a repaint asks about the three rows again.
    EXPECT_GE(list.itemStages, 3);
    CRect label;
    list.GetItemRect(1, &label, LVIR_LABEL);
    int red = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            // The list fills the parent from its origin and has no border, so its client
            // coordinates can be used on the parent's pixels.
            std::uint32_t p = PixelOf(parent.m_hWnd, x, y);
            // Thresholds are used because smoothed letter edges blend with the background: red
            // must exceed 160 while green and blue stay below 96.
            red += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        }
    EXPECT_GT(red, 20);
    // The parent heard the notification first.
    EXPECT_NE(std::find(parent.codes.begin(), parent.codes.end(), NM_CUSTOMDRAW), parent.codes.end());
}

TEST(MfcHeaderCtrl, ThePartsStyleOwnerDrawAndItemMembers) {
    ListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 300, 200), nullptr, 0));
    GreenHeader header;
    ASSERT_TRUE(header.Create(0x1000004A, R(0, 0, 300, 15), &parent, 0));
    EXPECT_TRUE(header.IsWindowVisible());
    // The low 16 bits belong to the control's own styles; the general window styles sit above them
    // and are masked off.
    EXPECT_EQ(header.GetStyle() & 0xFFFF, 0x4Au);
    header.ModifyStyle(HDS_DRAGDROP, 0);
    EXPECT_FALSE(header.GetStyle() & HDS_DRAGDROP);
    HDITEM item{};
    // Only the fields named in the mask are read, so each value set below needs its flag here.
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    item.cxy = 120;
    item.pszText = const_cast<LPSTR>("Name");
    // HDF_OWNERDRAW is what routes painting to DrawItem.
    item.fmt = HDF_OWNERDRAW | HDF_STRING;
    item.lParam = 0;
    EXPECT_EQ(header.InsertItem(0, &item), 0);
    item.lParam = 1;
    EXPECT_EQ(header.InsertItem(1, &item), 1);
    WinPumpMessages();
    EXPECT_GE(header.drawn.size(), 2u);
    // The point lies inside item 0, which covers x from 0 to 119, and 160 is 0xA0 in the green
    // byte.
    EXPECT_EQ(PixelOf(parent.m_hWnd, 60, 7), 0x00A000u);
    CRect r;
    EXPECT_TRUE(header.GetItemRect(1, &r));
    EXPECT_EQ(r.left, 120);
    HDHITTESTINFO hit{};
    // Ten pixels into item 1, clear of the divider at 120, so the hit is the header itself.
    hit.pt = CPoint(130, 5);
    EXPECT_EQ(header.HitTest(&hit), 1);
    EXPECT_EQ(hit.flags, HHT_ONHEADER);
    int order[2] = {1, 0};
    EXPECT_TRUE(header.SetOrderArray(2, order));
    // After the swap, position 0 on screen holds item 1.
    EXPECT_EQ(header.OrderToIndex(0), 1);
    // The layout of a hidden header has no height.
    CRect area(0, 0, 300, 200);
    WINDOWPOS wp{};
    // Layout reads the available area and writes its answer into wp through these pointers.
    HDLAYOUT layout{&area, &wp};
    EXPECT_TRUE(header.Layout(&layout));
    EXPECT_EQ(wp.cy, 0);
}
