// List view painting: custom draw stages and colours, selection, the
// control's colours, grid lines and drag images.
#include "listview_helpers.h"

using namespace lvtest;

namespace {

// Three rows with data 10, 11 and 12 in columns of 120 and 80, which leaves 100 of the 300 pixels
// free on the right. The wide letters give the pixel counts enough ink to find.
struct ReportOfWideRows {
    HWND parent;
    HWND list;
    explicit ReportOfWideRows(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS) {
        parent = MakeParent();
        list = MakeList(parent, style, 0, 0, 300, 200);
        AddColumn(list, "Name", 120);
        AddColumn(list, "Class", 80);
        for (const char* w : {"WWWWWW", "WWWWWW", "WWWWWW"}) {
            // The count is read before the insert, so the first row gets 10 + 0 and the next 10 +
            // 1.
            int i = AddItem(list, w, 10 + ListView_GetItemCount(list));
            ListView_SetItemText(list, i, 1, "WWWW");
        }
        // The first painting happens here and its notes are dropped, so a test sees only the draw
        // notices it causes itself.
        WinPumpMessages();
        Notes().clear();
    }
    ~ReportOfWideRows() { DestroyWindow(parent); }
    // Marks the whole list as needing paint and then handles the messages, so the drawing, with
    // its questions to the parent, is finished on return.
    void Repaint() {
        InvalidateRect(list, nullptr, TRUE);
        WinPumpMessages();
    }
};

// Pixels are read as 0xRRGGBB. The limits leave room for letter edges blended with the background;
// white fails by its green and blue, a middle grey by its red.
bool Reddish(std::uint32_t p) { return ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

// The right and bottom edges are not counted, as is usual for a RECT, so an empty rectangle gives
// 0.
int CountIf(const Shot& shot, RECT r, bool (*pred)(std::uint32_t)) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += pred(shot.At(x, y));
    return n;
}

}  // namespace

TEST(ListViewPaint, CustomDrawGivingRowOneRedTextDrawsItRed) {
    ReportOfWideRows r;
    // Only the list's own notices carry the list's larger record: the
    // header's come through the same parent with the plain one.
    Answers()[NM_CUSTOMDRAW] = [list = r.list](NMHDR* nm) -> LRESULT {
        if (nm->hwndFrom != list) return CDRF_DODEFAULT;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        // Without this answer the control would not ask about single rows, and the branch below
        // would never be reached.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1) {
            // A COLORREF keeps red in its lowest byte, the reverse of the pixels read back, so
            // this is pure red and appears there as 0xFF0000.
            cd->clrText = 0x0000FF;
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    };
    r.Repaint();
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    for (const Note& n : NotesOf(NM_CUSTOMDRAW))
        if (n.from == r.list) stages.emplace_back(n.stage, n.spec);
    // One notice for the whole list and one for each of the three rows. Later entries are allowed
    // but not looked at.
    ASSERT_GE(stages.size(), 4u);
    EXPECT_EQ(stages[0].first, 1u);
    // 0x10001 is the item bit 0x10000 together with the prepaint stage 1. The second number is the
    // row, and the rows have to come from top to bottom.
    EXPECT_EQ(stages[1], std::make_pair(DWORD{0x10001}, DWORD_PTR{0}));
    EXPECT_EQ(stages[2], std::make_pair(DWORD{0x10001}, DWORD_PTR{1}));
    EXPECT_EQ(stages[3], std::make_pair(DWORD{0x10001}, DWORD_PTR{2}));
    EXPECT_EQ(NotesOf(NM_CUSTOMDRAW)[2].lParam, 11);
    Shot shot(r.list);
    RECT row0 = ItemRectOf(r.list, 0, LVIR_LABEL), row1 = ItemRectOf(r.list, 1, LVIR_LABEL);
    EXPECT_GT(CountIf(shot, row1, Reddish), 20);
    // The colour set for row 1 must not carry over to its neighbour.
    EXPECT_EQ(CountIf(shot, row0, Reddish), 0);
    // The sub-item of row 1 shares the item's colour.
    RECT cell{};
    ListView_GetSubItemRect(r.list, 1, 1, LVIR_BOUNDS, &cell);
    EXPECT_GT(CountIf(shot, cell, Reddish), 10);
}

TEST(ListViewPaint, SubItemStageColoursOneCell) {
    ReportOfWideRows r;
    // Only the list's own notices carry the list's larger record: the
    // header's come through the same parent with the plain one.
    Answers()[NM_CUSTOMDRAW] = [list = r.list](NMHDR* nm) -> LRESULT {
        if (nm->hwndFrom != list) return CDRF_DODEFAULT;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        // Each level has to be asked for in turn: the list's answer brings the rows, and a row's
        // answer brings its cells.
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
        if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 1 && cd->nmcd.dwItemSpec == 2)
            cd->clrTextBk = RGB(255, 0, 0);
        return CDRF_DODEFAULT;
    };
    r.Repaint();
    Shot shot(r.list);
    RECT cell{}, other{};
    ListView_GetSubItemRect(r.list, 2, 1, LVIR_BOUNDS, &cell);
    ListView_GetSubItemRect(r.list, 1, 1, LVIR_BOUNDS, &other);
    // More than half of the cell is enough, since the letters cover part of the background.
    EXPECT_GT(shot.Count(cell, RGB(255, 0, 0)), (cell.right - cell.left) * (cell.bottom - cell.top) / 2);
    EXPECT_EQ(shot.Count(other, RGB(255, 0, 0)), 0);
}

TEST(ListViewPaint, SelectionShowsInHighlightOnlyWhileAllowed) {
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Leaves out LVS_SHOWSELALWAYS, which the fixture would otherwise set, so that the selection
    // depends on the focus.
    ReportOfWideRows r(LVS_REPORT);
    SetFocus(r.list);
    ListView_SetItemState(r.list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    WinPumpMessages();
    RECT label = ItemRectOf(r.list, 1, LVIR_LABEL);
    RECT cell{};
    ListView_GetSubItemRect(r.list, 1, 1, LVIR_BOUNDS, &cell);
    {
        Shot shot(r.list);
        EXPECT_GT(shot.Count(label, highlight), 30);
        // Without full-row selection only the label is marked, and the other column keeps its
        // background.
        EXPECT_EQ(shot.Count(cell, highlight), 0);
    }
    // Full-row selection paints the whole row.
    SendMessage(r.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    WinPumpMessages();
    {
        Shot shot(r.list);
        // Asks for as many highlighted pixels as four full lines of the cell, which leaves room
        // for the text drawn over it.
        EXPECT_GT(shot.Count(cell, highlight), (cell.right - cell.left) * 4);
    }
    // Without the focus and without LVS_SHOWSELALWAYS the selection is not shown.
    HWND other = MakeList(r.parent, LVS_REPORT, 0, 220, 50, 50, 9);
    // The second list starts at 220, below the first one's 200 pixels, so it takes the focus
    // without covering what is measured.
    SetFocus(other);
    WinPumpMessages();
    {
        Shot shot(r.list);
        EXPECT_EQ(shot.Count(label, highlight), 0);
    }
    // With it, the selection shows in the inactive colours.
    SetWindowLong(r.list, GWL_STYLE, GetWindowLong(r.list, GWL_STYLE) | LVS_SHOWSELALWAYS);
    WinPumpMessages();
    {
        Shot shot(r.list);
        EXPECT_GT(shot.Count(label, GetSysColor(COLOR_BTNFACE)), 30);
    }
}

TEST(ListViewPaint, TheControlsColoursFillBackgroundAndText) {
    ReportOfWideRows r;
    // The area behind the text has a colour of its own, so both are set to the same grey.
    SendMessage(r.list, LVM_SETBKCOLOR, 0, RGB(172, 172, 172));
    SendMessage(r.list, LVM_SETTEXTBKCOLOR, 0, RGB(172, 172, 172));
    SendMessage(r.list, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 255));
    EXPECT_EQ(SendMessage(r.list, LVM_GETBKCOLOR, 0, 0), RGB(172, 172, 172));
    EXPECT_EQ(SendMessage(r.list, LVM_GETTEXTCOLOR, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(SendMessage(r.list, LVM_GETTEXTBKCOLOR, 0, 0), RGB(172, 172, 172));
    WinPumpMessages();
    Shot shot(r.list);
    // This strip lies below the three rows. Every one of its 15000 pixels must be grey, across the
    // full width and so also to the right of the last column.
    EXPECT_EQ(shot.Count(RECT{0, 150, 300, 200}, RGB(172, 172, 172)), 300 * 50);
    RECT label = ItemRectOf(r.list, 0, LVIR_LABEL);
    int blue = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            std::uint32_t p = shot.At(x, y);
            // Here the lowest byte is blue. The grey background has 172 in it, below the limit of
            // 192, so only the text is counted.
            blue += (p & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x80;
        }
    EXPECT_GT(blue, 20);
}

TEST(ListViewPaint, GridLinesSeparateRowsAndColumns) {
    ReportOfWideRows r;
    // The distance between rows without lines, measured first because the grid adds one pixel to
    // it.
    int plain = static_cast<int>(ItemRectOf(r.list, 1).top - ItemRectOf(r.list, 0).top);
    SendMessage(r.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
    EXPECT_EQ(SendMessage(r.list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES);
    WinPumpMessages();
    RECT row0 = ItemRectOf(r.list, 0);
    EXPECT_EQ(ItemRectOf(r.list, 1).top - row0.top, plain + 1);
    Shot shot(r.list);
    COLORREF grid = GetSysColor(COLOR_BTNFACE);
    // Each line takes the last pixel of its column: 119 for the first, 120 wide, and 199 for the
    // second, which ends at 200. The lines run on to the bottom of the list, past the last row.
    EXPECT_EQ(shot.Count(RECT{119, row0.top, 120, 200}, grid), 200 - row0.top);
    EXPECT_EQ(shot.Count(RECT{199, row0.top, 200, 200}, grid), 200 - row0.top);
    // The line under a row spans all 300 pixels, not only the 200 the columns fill.
    EXPECT_EQ(shot.Count(RECT{0, row0.bottom - 1, 300, row0.bottom}, grid), 300);
}

TEST(ListViewPaint, DragImageHoldsTheItemWithATransparentBackground) {
    ReportOfWideRows r;
    POINT corner{-1, -1};
    HIMAGELIST image = ListView_CreateDragImage(r.list, 1, &corner);
    ASSERT_TRUE(image);
    EXPECT_EQ(ImageList_GetImageCount(image), 1);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(image, &cx, &cy);
    RECT label = ItemRectOf(r.list, 1, LVIR_LABEL);
    int text = static_cast<int>(SendMessage(r.list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("WWWWWW")));
    EXPECT_EQ(corner.x, label.left);
    EXPECT_EQ(corner.y, label.top);
    // The image is as wide as the text with two pixels on each side, not as wide as the column.
    EXPECT_EQ(cx, text + 2 * 2);
    EXPECT_EQ(cy, label.bottom - label.top);
    // The image list belongs to the caller, so it is destroyed before the variable is used for the
    // next one.
    ImageList_Destroy(image);
    // Full-row selection makes the whole row the image.
    SendMessage(r.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    image = ListView_CreateDragImage(r.list, 1, &corner);
    ASSERT_TRUE(image);
    ImageList_GetIconSize(image, &cx, &cy);
    // Both columns together, 120 + 80, so the image now begins at the left edge of the row.
    EXPECT_EQ(cx, 200);
    EXPECT_EQ(corner.x, 0);
    ImageList_Destroy(image);
    // There is no row 7, so no image list is made and nothing has to be released.
    EXPECT_FALSE(ListView_CreateDragImage(r.list, 7, &corner));
}

namespace {

// Paints one w by h block for each colour, side by side, in a single bitmap. The caller owns the
// bitmap and has to delete it.
HBITMAP Strip(int w, int h, std::initializer_list<COLORREF> colours) {
    HDC screen = GetDC(nullptr);
    // Made to match the screen and not the memory context, which starts out with a monochrome
    // bitmap and would pass that on.
    HBITMAP bm = CreateCompatibleBitmap(screen, w * static_cast<int>(colours.size()), h);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bm);
    int x = 0;
    for (COLORREF c : colours) {
        RECT r{x, 0, x + w, h};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(mem, &r, b);
        DeleteObject(b);
        x += w;
    }
    // The bitmap must be out of the context before anything else uses it, and the context should
    // have its old object back before it is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bm;
}

}  // namespace

TEST(ListViewPaint, ImagesShowInTheirRectanglesInEveryView) {
    HWND parent = MakeParent(400, 300);
    HWND list = MakeList(parent, LVS_REPORT | LVS_SHAREIMAGELISTS, 0, 0, 300, 200);
    AddColumn(list, "Name", 150);
    HIMAGELIST small = ImageList_Create(11, 11, ILC_COLOR32, 2, 1);
    HIMAGELIST normal = ImageList_Create(32, 32, ILC_COLOR32, 2, 1);
    HIMAGELIST state = ImageList_Create(8, 8, ILC_COLOR32, 2, 1);
    HBITMAP s = Strip(11, 11, {RGB(0, 200, 0), RGB(200, 0, 200)});
    HBITMAP n = Strip(32, 32, {RGB(0, 0, 200), RGB(200, 200, 0)});
    HBITMAP st = Strip(8, 8, {RGB(200, 100, 0), RGB(0, 100, 200)});
    // The strip is 22 pixels wide and the list's images are 11, so this one call adds two images.
    ImageList_Add(small, s, nullptr);
    ImageList_Add(normal, n, nullptr);
    ImageList_Add(state, st, nullptr);
    ListView_SetImageList(list, small, LVSIL_SMALL);
    ListView_SetImageList(list, normal, LVSIL_NORMAL);
    EXPECT_EQ(ListView_GetImageList(list, LVSIL_SMALL), small);
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.pszText = const_cast<LPSTR>("one");
    it.iImage = 1;
    ListView_InsertItem(list, &it);
    it.iItem = 1;
    // The second item has no image of its own, and the parent is asked for it when it is needed.
    it.iImage = I_IMAGECALLBACK;
    ListView_InsertItem(list, &it);
    // Has to be in place before the messages are handled below, because the painting asks for the
    // image.
    Answers()[LVN_GETDISPINFOA] = [](NMHDR* nm) -> LRESULT {
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
        if (di->item.mask & LVIF_IMAGE) di->item.iImage = 0;
        return 0;
    };
    WinPumpMessages();
    {
        Shot shot(list);
        RECT i0 = ItemRectOf(list, 0, LVIR_ICON), i1 = ItemRectOf(list, 1, LVIR_ICON);
        EXPECT_EQ(i0.right - i0.left, 11);
        // 11 * 11 = 121, so every pixel of the icon's rectangle shows image 1, unscaled and
        // uncovered.
        EXPECT_EQ(shot.Count(i0, RGB(200, 0, 200)), 121);
        EXPECT_EQ(shot.Count(i1, RGB(0, 200, 0)), 121);  // the image the parent answered
        EXPECT_GE(ItemRectOf(list, 0, LVIR_LABEL).left, i0.right);
    }
    // A state image sits in front of the icon.
    ListView_SetImageList(list, state, LVSIL_STATE);
    // State images count from 1, with 0 for none. Index 2 therefore shows the second block of the
    // strip, the blue one.
    ListView_SetItemState(list, 0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    WinPumpMessages();
    {
        Shot shot(list);
        RECT i0 = ItemRectOf(list, 0, LVIR_ICON);
        // All 64 pixels of the 8 by 8 image lie directly to the left of the icon, level with its
        // top. The icon itself must still be whole.
        EXPECT_EQ(shot.Count(RECT{i0.left - 8, i0.top, i0.left, i0.bottom}, RGB(0, 100, 200)), 64);
        EXPECT_EQ(shot.Count(i0, RGB(200, 0, 200)), 121);
    }
    // The icon view draws the normal images.
    SetWindowLong(list, GWL_STYLE, (GetWindowLong(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_ICON);
    // Takes the state images away again, so that the normal image is looked at on its own.
    ListView_SetImageList(list, nullptr, LVSIL_STATE);
    WinPumpMessages();
    {
        Shot shot(list);
        RECT i0 = ItemRectOf(list, 0, LVIR_ICON);
        EXPECT_EQ(i0.right - i0.left, 32);
        // Item 0 still has image 1, now taken from the 32 by 32 list, so its second colour fills
        // all 1024 pixels.
        EXPECT_EQ(shot.Count(i0, RGB(200, 200, 0)), 32 * 32);
        RECT label = ItemRectOf(list, 0, LVIR_LABEL);
        EXPECT_GE(label.top, i0.bottom);
    }
    DestroyWindow(parent);
    // LVS_SHAREIMAGELISTS: the lists outlive the control.
    EXPECT_EQ(ImageList_GetImageCount(small), 2);
    // The control leaves shared lists alone when it goes, so releasing them falls to the test.
    ImageList_Destroy(small);
    ImageList_Destroy(normal);
    ImageList_Destroy(state);
    DeleteObject(s);
    DeleteObject(n);
    DeleteObject(st);
}
