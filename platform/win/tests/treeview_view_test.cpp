// Tree view on screen: row geometry and hit testing, the pixels of buttons,
// dotted lines, selection and colours, custom draw, scrolling and the
// scroll bars, metrics, and redraw switched off.
#include <cstdlib>

#include "treeview_fixture.h"

using namespace tvtest;

namespace {

// Exact pixel values for comparing with what is on screen. Colours passed to the control are
// COLORREF values made with RGB instead.
constexpr std::uint32_t kWhite = wtest::Rgb(255, 255, 255);
constexpr std::uint32_t kBlack = wtest::Rgb(0, 0, 0);
constexpr std::uint32_t kGray = wtest::Rgb(128, 128, 128);
constexpr std::uint32_t kNavy = wtest::Rgb(0, 0, 128);
constexpr std::uint32_t kSilver = wtest::Rgb(192, 192, 192);

// Text is drawn smoothed: its strongest pixels come near the text colour
// without always reaching it.
bool Near(std::uint32_t p, std::uint32_t colour, int tolerance = 0x30) {
    // Compares the three low bytes one at a time and ignores the top byte. With the default
    // tolerance of 48, a channel value of 40 still counts as near 0 and 49 does not; one channel
    // too far off is enough to fail.
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = static_cast<int>((p >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

}  // namespace

// Fixture for tests that check geometry and pixels. Build makes the tree and takes its
// measurements, and the helpers count pixels in client coordinates of the current tree. A test may
// destroy the tree and call Build again, which replaces every handle.
class TreeViewTest : public TreeTest {
protected:
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, a21 = nullptr, b = nullptr, c = nullptr;
    // Measured once in Build. It does not follow later changes of item height, font or image list.
    int h = 0;       // row height
    int indent = 0;  // column width
    // All branches start closed, so Alpha, Bravo and Charlie are rows 0, 1 and 2 until a test
    // opens something. The item data values identify the items in custom draw notes.
    void Build(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, int width = 200, int height = 200) {
        MakeTree(style, width, height);
        a = Add(TVI_ROOT, "Alpha", 1);
        a1 = Add(a, "A1", 11);
        a2 = Add(a, "A2", 12);
        a21 = Add(a2, "A21", 121);
        b = Add(TVI_ROOT, "Bravo", 2);
        c = Add(TVI_ROOT, "Charlie", 3);
        h = TreeView_GetItemHeight(tree);
        indent = static_cast<int>(TreeView_GetIndent(tree));
        // Painting is finished before the notes are emptied, so pixels can be read at once and
        // custom draw notes from the first paint do not count.
        WinPumpMessages();
        notes.clear();
    }
    // Counts pixels that match the colour exactly, with right and bottom left out of the range. It
    // takes a new picture on each call, so the tests pump messages first to let pending painting
    // finish.
    int CountIn(const RECT& r, std::uint32_t colour) {
        Shot shot = Take();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += shot.At(x, y) == colour;
        return n;
    }
    // Pixels of text in a colour (within the smoothing's reach).
    int InkIn(const RECT& r, std::uint32_t colour) {
        // One picture serves the whole loop, so all pixels come from the same moment.
        Shot shot = Take();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += Near(shot.At(x, y), colour);
        return n;
    }
    RECT Label(HTREEITEM item) {
        RECT r{};
        // TRUE asks for the label's rectangle instead of the whole row. The item must be on show:
        // one inside a closed branch has no rectangle and fails here.
        EXPECT_TRUE(TreeView_GetItemRect(tree, item, &r, TRUE));
        return r;
    }
};

TEST_F(TreeViewTest, RowsStackAndLabelsStartAfterTheirIndentColumns) {
    Build();
    EXPECT_GT(h, 0);
    EXPECT_EQ(h % 2, 0);
    EXPECT_EQ(indent, 19);
    // Both branches are opened so that all six items have a row.
    TreeView_Expand(tree, a, TVE_EXPAND);
    TreeView_Expand(tree, a2, TVE_EXPAND);
    struct Case {
        HTREEITEM item;
        int row;
        int columns;
    };
    // With TVS_LINESATROOT an item has one indent column more than it has ancestors. A21 has two
    // ancestors, so its label starts at 3 * 19 = 57.
    const Case cases[] = {{a, 0, 1}, {a1, 1, 2}, {a2, 2, 2}, {a21, 3, 3}, {b, 4, 1}, {c, 5, 1}};
    for (const Case& cs : cases) {
        RECT full{}, label{};
        ASSERT_TRUE(TreeView_GetItemRect(tree, cs.item, &full, FALSE));
        ASSERT_TRUE(TreeView_GetItemRect(tree, cs.item, &label, TRUE));
        EXPECT_EQ(full.left, 0);
        EXPECT_EQ(full.right, 200);
        EXPECT_EQ(full.top, cs.row * h);
        EXPECT_EQ(full.bottom, (cs.row + 1) * h);
        EXPECT_EQ(label.left, cs.columns * indent);
        // The label's width depends on the font, so only a minimum is asked for.
        EXPECT_GT(label.right, label.left + 4);
        EXPECT_EQ(label.top, full.top);
    }
    // A hidden item has no rectangle.
    TreeView_Expand(tree, a, TVE_COLLAPSE);
    RECT r{};
    EXPECT_FALSE(TreeView_GetItemRect(tree, a21, &r, FALSE));
    // A null item and, below, a null rectangle pointer are refused in the same way as a hidden
    // item.
    EXPECT_FALSE(TreeView_GetItemRect(tree, nullptr, &r, FALSE));
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEMRECT, 0, 0));
    // Without lines or buttons at the root, top-level items start at the left edge.
    DestroyWindow(tree);
    Build(TVS_HASBUTTONS | TVS_HASLINES);
    // Root items lose their own column with this style, so the label starts after 0 columns
    // instead of 1.
    EXPECT_EQ(Label(a).left, 0);
}

TEST_F(TreeViewTest, HitTestNamesThePartUnderAPoint) {
    Build();
    TreeView_Expand(tree, a, TVE_EXPAND);
    RECT la = Label(a);
    // A client point with the flags and the item the hit test should report for it.
    struct Case {
        int x, y;
        UINT flags;
        HTREEITEM item;
    };
    // With only A open the rows are A, A1, A2, B and C. B has no children, so the spot where A
    // shows a button counts as plain indent. The client area is 200 x 200, which makes -1 and 200
    // the first coordinates outside it, and a point past two edges reports both flags together.
    const Case cases[] = {
        {indent / 2, h / 2, TVHT_ONITEMBUTTON, a},
        {la.left + 2, h / 2, TVHT_ONITEMLABEL, a},
        {la.right + 5, h / 2, TVHT_ONITEMRIGHT, a},
        {indent / 2, h + h / 2, TVHT_ONITEMINDENT, a1},           // the parent's column
        {indent + indent / 2, h + h / 2, TVHT_ONITEMINDENT, a1},  // no children, no button
        {indent + indent / 2, 2 * h + h / 2, TVHT_ONITEMBUTTON, a2},
        {indent / 2, 3 * h + h / 2, TVHT_ONITEMINDENT, b},
        {10, 6 * h + 3, TVHT_NOWHERE, nullptr},
        {10, -1, TVHT_ABOVE, nullptr},
        {10, 200, TVHT_BELOW, nullptr},
        {-1, 10, TVHT_TOLEFT, nullptr},
        {200, 10, TVHT_TORIGHT, nullptr},
        {-5, -5, TVHT_TOLEFT | TVHT_ABOVE, nullptr},
    };
    for (const Case& cs : cases) {
        // The flags and the item start empty, so the values checked below were written by the hit
        // test.
        TVHITTESTINFO ht{POINT{cs.x, cs.y}, 0, nullptr};
        EXPECT_EQ(TreeView_HitTest(tree, &ht), cs.item) << cs.x << "," << cs.y;
        EXPECT_EQ(ht.flags, cs.flags) << cs.x << "," << cs.y;
        EXPECT_EQ(ht.hItem, cs.item);
    }
    EXPECT_EQ(TreeView_HitTest(tree, nullptr), nullptr);
}

TEST_F(TreeViewTest, ButtonsAndDottedLinesDrawInTheClassicLook) {
    Build();
    // The centre of the first button. With an indent of 19 cx is 9, so the frame runs from x = 5
    // to x = 13.
    int cx = indent / 2, cy = h / 2;
    // Alpha's button: a 9 x 9 grey frame, white inside, a black plus.
    EXPECT_EQ(Px(cx - 4, cy - 4), kGray);
    EXPECT_EQ(Px(cx + 4, cy + 4), kGray);
    EXPECT_EQ(Px(cx - 3, cy - 3), kWhite);
    // The arms of the plus reach two pixels each way from the centre, five in all; the pixel after
    // them is white again, as checked below.
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(Px(cx + d, cy), kBlack) << d;
        EXPECT_EQ(Px(cx, cy + d), kBlack) << d;
    }
    EXPECT_EQ(Px(cx + 3, cy), kWhite);
    // Bravo has no button: its column carries dotted lines, alternate pixels grey.
    int by = h + cy;
    int grey = 0, white = 0;
    for (int y = h; y < 2 * h; ++y) {
        std::uint32_t p = Px(cx, y);
        grey += p == kGray;
        white += p == kWhite;
        // The first line of the row is skipped because the pixel above it belongs to Alpha's row.
        if (y > h) {
            EXPECT_NE(p, Px(cx, y - 1)) << y;  // dots alternate
        }
    }
    // Row heights are even, so strict alternation gives exactly half of each colour. Any third
    // colour in the column would make one of the two sums fall short.
    EXPECT_EQ(grey, h / 2);
    EXPECT_EQ(white, h / 2);
    int horizontal = 0;
    // The horizontal line runs from the centre of the column to its right edge. With an indent of
    // 19 that is x = 9 to 18, ten pixels, of which (19 - 9 + 1) / 2 = 5 are grey.
    for (int x = cx; x < indent; ++x) horizontal += Px(x, by) == kGray;
    EXPECT_EQ(horizontal, (indent - cx + 1) / 2);
    // Charlie is the last: its line stops at the middle of its row.
    int below = 0;
    // Starts one pixel below the middle of the row, since the middle itself may still carry a dot.
    for (int y = 2 * h + cy + 1; y < 3 * h; ++y) below += Px(cx, y) == kGray;
    EXPECT_EQ(below, 0);
    // Opened, the plus becomes a minus.
    TreeView_Expand(tree, a, TVE_EXPAND);
    WinPumpMessages();
    // The centre is part of both signs, so only the loss of the upright stroke, two pixels above
    // and below, tells minus from plus.
    EXPECT_EQ(Px(cx, cy), kBlack);
    EXPECT_EQ(Px(cx, cy - 2), kWhite);
    EXPECT_EQ(Px(cx, cy + 2), kWhite);
    // Without TVS_HASLINES nothing grey lies outside the buttons.
    DestroyWindow(tree);
    Build(TVS_HASBUTTONS | TVS_LINESATROOT);
    // Covers the button column of Bravo and Charlie, which have no buttons. Alpha's row is left
    // out because its button frame is grey.
    EXPECT_EQ(CountIn(RECT{0, h, indent, 3 * h}, kGray), 0);
}

TEST_F(TreeViewTest, TheSelectionIsHighlightedAsTheFocusAndStyleSay) {
    // A style, whether the tree has the focus, and the colour expected behind the selected label.
    struct Case {
        DWORD style;
        bool focus;
        std::uint32_t back;
    };
    // Without the focus the selection is not highlighted at all, unless TVS_SHOWSELALWAYS asks for
    // it, and then it is silver instead of navy.
    const Case cases[] = {
        {TVS_HASBUTTONS, true, kNavy},
        {TVS_HASBUTTONS, false, kWhite},
        {TVS_HASBUTTONS | TVS_SHOWSELALWAYS, false, kSilver},
    };
    for (const Case& cs : cases) {
        Build(cs.style);
        TreeView_SelectItem(tree, b);
        // Giving the focus to the parent window takes it from the tree, which must repaint the
        // selected row.
        SetFocus(cs.focus ? tree : top);
        WinPumpMessages();
        RECT l = Label(b);
        int area = (l.right - l.left) * (l.bottom - l.top);
        // The letters cover part of the label, so more than half of its area is the most that can
        // be asked of the background.
        EXPECT_GT(CountIn(l, cs.back), area / 2) << "style " << cs.style << " focus " << cs.focus;
        if (cs.back == kNavy) {
            EXPECT_GT(InkIn(l, kWhite), 0);  // the text in the highlight colour
        }
        // The drop target takes the highlight while there is one.
        TreeView_SelectDropTarget(tree, c);
        WinPumpMessages();
        RECT lc = Label(c);
        EXPECT_GT(CountIn(lc, kNavy), (lc.right - lc.left) * (lc.bottom - lc.top) / 2);
        // This includes the first case, where Bravo is selected and the tree has the focus: the
        // navy goes to the drop target alone.
        EXPECT_EQ(CountIn(Label(b), kNavy), 0);
        DestroyWindow(tree);
    }
}

TEST_F(TreeViewTest, ColoursAndMetricsFollowTheirMessages) {
    Build();
    // -1 means that no colour was set and the system's is used. Setting a colour returns the one
    // before it, so both first calls return -1.
    EXPECT_EQ(TreeView_GetBkColor(tree), static_cast<COLORREF>(-1));
    EXPECT_EQ(TreeView_SetBkColor(tree, RGB(255, 0, 0)), static_cast<COLORREF>(-1));
    EXPECT_EQ(TreeView_SetTextColor(tree, RGB(0, 0, 255)), static_cast<COLORREF>(-1));
    WinPumpMessages();
    EXPECT_EQ(Px(100, 190), wtest::Rgb(255, 0, 0));  // the empty area below the rows
    RECT l = Label(c);
    EXPECT_GT(InkIn(l, wtest::Rgb(0, 0, 255)), 0);
    EXPECT_EQ(TreeView_GetBkColor(tree), RGB(255, 0, 0));
    // Setting -1 removes the red again, and the empty area returns to white once it is repainted.
    EXPECT_EQ(TreeView_SetBkColor(tree, static_cast<COLORREF>(-1)), RGB(255, 0, 0));
    WinPumpMessages();
    EXPECT_EQ(Px(100, 190), kWhite);
    // Row height: odd heights become even, -1 goes back to the default.
    struct Height {
        int set;
        int previous;
        int now;
    };
    // The rows form a chain, each previous height being the one the row above left behind. 31 is
    // stored as 30, and -1 brings back the height measured in Build.
    const Height heights[] = {{24, h, 24}, {31, 24, 30}, {-1, 30, h}};
    for (const Height& ht : heights) {
        EXPECT_EQ(TreeView_SetItemHeight(tree, ht.set), ht.previous);
        EXPECT_EQ(TreeView_GetItemHeight(tree), ht.now);
        // Only whole rows count: 200 / 24 gives 8 and 200 / 30 gives 6.
        EXPECT_EQ(TreeView_GetVisibleCount(tree), static_cast<UINT>(200 / ht.now));
    }
    // A bold label is wider than the same label in the plain font.
    RECT plain = Label(c);
    TVITEM bold{};
    bold.mask = TVIF_STATE;
    bold.hItem = c;
    bold.state = TVIS_BOLD;
    bold.stateMask = TVIS_BOLD;
    // The state mask holds only TVIS_BOLD, so the item's other state bits stay as they were.
    TreeView_SetItem(tree, &bold);
    RECT wide = Label(c);
    EXPECT_GT(wide.right - wide.left, plain.right - plain.left);
    TreeView_SetIndent(tree, 30);
    EXPECT_EQ(TreeView_GetIndent(tree), 30u);
    // Root items have one column in this style, so the label moves to exactly one indent.
    EXPECT_EQ(Label(b).left, 30);
    // A bigger font makes taller rows.
    HFONT big = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SendMessage(tree, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    // The row height now follows the font, because the -1 above took away the height that had been
    // set.
    EXPECT_GT(TreeView_GetItemHeight(tree), h);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(tree, WM_GETFONT, 0, 0)), big);
    // The window goes before the font, because the tree still uses it and does not own it.
    DestroyWindow(tree);
    DeleteObject(big);
}

TEST_F(TreeViewTest, CustomDrawIsAskedPerItemAndItsColoursAndFontAreUsed) {
    Build();
    TreeView_Expand(tree, a, TVE_EXPAND);
    HFONT big = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    // Plays an owner with a different wish for each row. It captures the font and the fixture by
    // reference, so the tree must be gone before the font is deleted at the end.
    answers[NM_CUSTOMDRAW] = [&](NMHDR* hdr) -> LRESULT {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        // The later stages come only on request: without these two flags the control would send
        // neither the item stages nor CDDS_POSTPAINT.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
        auto item = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
        if (item == b) {
            // The control reads the colours back from the record after the call, so they take
            // effect although the answer is the default one.
            cd->clrText = RGB(255, 0, 0);
            cd->clrTextBk = RGB(0, 255, 0);
            return CDRF_DODEFAULT;
        }
        if (item == c) {
            // CDRF_NEWFONT tells the control that another font was selected into its device
            // context, so it must use that one for the label.
            SelectObject(cd->nmcd.hdc, big);
            return CDRF_NEWFONT;
        }
        // The owner claims the whole row, and the control must not draw any part of it.
        if (item == a1) return CDRF_SKIPDEFAULT;
        return CDRF_DODEFAULT;
    };
    // Measured with the tree's own font, as the mark that the ink of the bigger font has to pass.
    RECT before = Label(c);
    InvalidateRect(tree, nullptr, TRUE);
    // Opening A and invalidating the window are both pending here, and a single paint answers for
    // the two. That is why exactly one cycle of notes is expected.
    WinPumpMessages();
    auto drawn = Of(NM_CUSTOMDRAW);
    // A21 is missing from the count because A2 is closed. ASSERT guards the indexing up to
    // drawn[6].
    ASSERT_EQ(drawn.size(), 7u);  // prepaint, five rows, postpaint
    EXPECT_EQ(drawn[0].stage, CDDS_PREPAINT);
    EXPECT_EQ(drawn[6].stage, CDDS_POSTPAINT);
    const HTREEITEM order[] = {a, a1, a2, b, c};
    const int levels[] = {0, 1, 1, 0, 0};
    const LPARAM data[] = {1, 11, 12, 2, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(drawn[i + 1].stage, CDDS_ITEMPREPAINT);
        // For item stages dwItemSpec holds the item's handle, and the level counts from 0 at the
        // root.
        EXPECT_EQ(drawn[i + 1].spec, reinterpret_cast<DWORD_PTR>(order[i]));
        EXPECT_EQ(drawn[i + 1].level, levels[i]);
        EXPECT_EQ(drawn[i + 1].newParam, data[i]);
    }
    RECT lb = Label(b);
    EXPECT_GT(CountIn(lb, wtest::Rgb(0, 255, 0)), (lb.right - lb.left) * (lb.bottom - lb.top) / 2);
    EXPECT_GT(InkIn(lb, wtest::Rgb(255, 0, 0)), 0);
    // The font the owner chose draws Charlie's label: its ink reaches further right.
    int inkRight = 0;
    Shot shot = Take();
    // Charlie is row 4, after A, A1, A2 and B. The scan goes on to the window's edge because the
    // wider text leaves the measured label.
    for (int y = 4 * h; y < 5 * h; ++y)
        for (int x = before.left; x < 200; ++x)
            if (Near(shot.At(x, y), kBlack)) inkRight = std::max(inkRight, x);
    EXPECT_GT(inkRight, before.right + 10);
    // A1 was left to the owner: nothing of it was drawn.
    EXPECT_EQ(InkIn(RECT{indent, h, 200, 2 * h}, kBlack), 0);
    // The window goes first, then the font it was drawn with.
    DestroyWindow(tree);
    DeleteObject(big);
}

TEST_F(TreeViewTest, RedrawOffKeepsThePixelsUntilItIsBackOn) {
    Build();
    WinPumpMessages();
    SendMessage(tree, WM_SETREDRAW, FALSE, 0);
    // Delta takes the fourth row, from 3 * h to 4 * h. That strip was empty before, so ink there
    // can only be its label.
    Add(TVI_ROOT, "Delta");
    WinPumpMessages();
    EXPECT_EQ(InkIn(RECT{0, 3 * h, 200, 4 * h}, kBlack), 0);
    // Nothing here invalidates the window: turning redraw back on must itself cause the painting
    // that was held back.
    SendMessage(tree, WM_SETREDRAW, TRUE, 0);
    WinPumpMessages();
    EXPECT_GT(InkIn(RECT{0, 3 * h, 200, 4 * h}, kBlack), 0);
}

TEST_F(TreeViewTest, LongTreesScrollByBarWheelKeysAndEnsureVisible) {
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT, 200, 100);
    // Handles in insertion order. The item data is the same index, which turns the top row into a
    // number that can be compared.
    std::vector<HTREEITEM> items;
    char name[16];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(name, sizeof(name), "Item %02d", i);
        items.push_back(Add(TVI_ROOT, name, i));
    }
    WinPumpMessages();
    int rowHeight = TreeView_GetItemHeight(tree);
    // Whole rows that fit in the window. The largest scroll position is then 30 - page; with a
    // page of 5 that is 25.
    int page = 100 / rowHeight;
    EXPECT_TRUE(GetWindowLong(tree, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLong(tree, GWL_STYLE) & WS_HSCROLL);
    // The index of the top row, read from its item data.
    auto first = [&] {
        TVITEM it{};
        it.mask = TVIF_PARAM;
        it.hItem = TreeView_GetFirstVisible(tree);
        TreeView_GetItem(tree, &it);
        return static_cast<int>(it.lParam);
    };
    // The scroll bar's own position. Each call also checks that the range stays 0 to 29 with a
    // page of whole rows, whatever the position.
    auto barPos = [&] {
        SCROLLINFO si{static_cast<UINT>(sizeof(SCROLLINFO)), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(tree, SB_VERT, &si);
        EXPECT_EQ(si.nMin, 0);
        EXPECT_EQ(si.nMax, 29);
        EXPECT_EQ(static_cast<int>(si.nPage), page);
        return si.nPos;
    };
    EXPECT_EQ(barPos(), 0);
    EXPECT_TRUE(TreeView_EnsureVisible(tree, items[29]));
    // Item 29 becomes the last whole row, so the top row is 30 - page: the tree scrolls just far
    // enough and no further.
    EXPECT_EQ(first(), 30 - page);
    EXPECT_FALSE(TreeView_EnsureVisible(tree, items[29]));  // already in view
    struct Step {
        WORD request;
        WORD thumb;
        int first;
    };
    // Starts from the position EnsureVisible left. With a page of 5 the top row goes 25, 24, 19,
    // 0, 1, 12 and 25, and a page down at the end changes nothing because the bottom is the limit.
    const Step steps[] = {{SB_LINEUP, 0, 29 - page},  {SB_PAGEUP, 0, 29 - 2 * page}, {SB_TOP, 0, 0},
                          {SB_LINEDOWN, 0, 1},        {SB_THUMBPOSITION, 12, 12},    {SB_BOTTOM, 0, 30 - page},
                          {SB_PAGEDOWN, 0, 30 - page}};
    for (const Step& st : steps) {
        SendMessage(tree, WM_VSCROLL, MAKEWPARAM(st.request, st.thumb), 0);
        EXPECT_EQ(first(), st.first) << "request " << st.request;
        // The rows and the bar are read separately and must agree after every request.
        EXPECT_EQ(barPos(), st.first);
    }
    SendMessage(tree, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    // The high word carries one notch towards the user as a negative distance, and one notch
    // scrolls three rows.
    SendMessage(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(50, 50));
    EXPECT_EQ(first(), 3);
    // The bar is drawn beside the rows; a click on its lower arrow scrolls one row.
    WinPumpMessages();
    RECT wr{};
    GetWindowRect(tree, &wr);
    int drawn = 0;
    for (int y = wr.top; y < wr.bottom; ++y) drawn += wtest::Pixel(top, wr.right - 8, y) != kWhite;
    EXPECT_GT(drawn, (wr.bottom - wr.top) / 2);
    // 8 pixels in from the bottom right corner is the lower arrow. The top row goes from 3 to 4.
    WinInjectMouse(wr.right - 8, wr.bottom - 8, 1, true);
    WinInjectMouse(wr.right - 8, wr.bottom - 8, 1, false);
    WinPumpMessages();
    EXPECT_EQ(first(), 4);
    // End selects the last row and brings it into view.
    TreeView_SelectItem(tree, items[4]);
    SetFocus(tree);
    // The selection starts at the top row, so selecting it did not scroll; the movement checked
    // below comes from the key.
    Key(VK_END);
    EXPECT_EQ(TreeView_GetSelection(tree), items[29]);
    EXPECT_EQ(first(), 30 - page);
    // Short again, the bar goes.
    for (int i = 29; i >= 3; --i) TreeView_DeleteItem(tree, items[i]);
    // Three rows fit in the window, so the bar is removed, and the scroll position must return to
    // 0 with it or the rows would stay out of view.
    EXPECT_FALSE(GetWindowLong(tree, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(first(), 0);
}

TEST_F(TreeViewTest, WideLabelsBringTheHorizontalBar) {
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT, 80, 100);
    HTREEITEM wide = Add(TVI_ROOT, "A label much wider than the control");
    WinPumpMessages();
    // The label alone is wider than the 80 pixels of the window, which is enough to bring the bar.
    EXPECT_TRUE(GetWindowLong(tree, GWL_STYLE) & WS_HSCROLL);
    RECT before{}, after{};
    TreeView_GetItemRect(tree, wide, &before, TRUE);
    SendMessage(tree, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    TreeView_GetItemRect(tree, wide, &after, TRUE);
    // Scrolling right moves the content left, and item rectangles follow because they are given in
    // client coordinates.
    EXPECT_LT(after.left, before.left);
    SendMessage(tree, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
    TreeView_GetItemRect(tree, wide, &after, TRUE);
    RECT client{};
    GetClientRect(tree, &client);
    EXPECT_EQ(after.right, client.right);  // scrolled no further than the label's end
    // With TVS_NOHSCROLL the label is simply cut.
    DestroyWindow(tree);
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_NOHSCROLL, 80, 100);
    Add(TVI_ROOT, "A label much wider than the control");
    EXPECT_FALSE(GetWindowLong(tree, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(TreeViewTest, ImagesAndStateImagesSitBeforeTheLabel) {
    // Three 16 x 16 images, red, green and blue, each with a magenta corner for the mask.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
    // The state images are 12 pixels and the normal ones 16, so a mix-up of the two lists would
    // show in every position checked below.
    HIMAGELIST states = ImageList_Create(12, 12, ILC_COLOR32 | ILC_MASK, 3, 1);
    // Paints one square per colour side by side into a single bitmap and adds it in one call. The
    // list cuts the strip into images of its own width, so three colours at size 16 make a 48 x 16
    // bitmap and images 0, 1 and 2.
    auto strip = [](HIMAGELIST list, int size, std::initializer_list<COLORREF> colours) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        int n = static_cast<int>(colours.size());
        // Made compatible with the screen and not with the memory device context, which starts
        // with a monochrome bitmap and would give a monochrome strip.
        HBITMAP bmp = CreateCompatibleBitmap(screen, size * n, size);
        HGDIOBJ old = SelectObject(dc, bmp);
        int i = 0;
        for (COLORREF c : colours) {
            RECT r{i * size, 0, (i + 1) * size, size};
            HBRUSH brush = CreateSolidBrush(c);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            SetPixel(dc, i * size, 0, RGB(255, 0, 255));
            ++i;
        }
        // The bitmap must be out of the device context before the image list reads it and before
        // it is deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        ImageList_AddMasked(list, bmp, RGB(255, 0, 255));
        // The list copies the pixels, so the bitmap is no longer needed.
        DeleteObject(bmp);
    };
    strip(images, 16, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    strip(states, 12, {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)});
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    // Setting a list returns the previous one, and a new tree has none of either kind.
    EXPECT_EQ(TreeView_SetImageList(tree, images, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(TreeView_SetImageList(tree, states, TVSIL_STATE), nullptr);
    EXPECT_EQ(TreeView_GetImageList(tree, TVSIL_NORMAL), images);
    EXPECT_EQ(TreeView_GetImageList(tree, TVSIL_STATE), states);
    TVINSERTSTRUCT is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    is.item.pszText = const_cast<LPSTR>("Checked");
    is.item.iImage = 0;
    is.item.iSelectedImage = 1;
    // Index 1 names the second image of the state list, the cyan one; index 0 means that the item
    // has no state image.
    is.item.state = INDEXTOSTATEIMAGEMASK(1);
    is.item.stateMask = TVIS_STATEIMAGEMASK;
    HTREEITEM one = TreeView_InsertItem(tree, &is);
    is.item.pszText = const_cast<LPSTR>("Plain");
    is.item.iImage = 2;
    // Clearing the state takes the state image away. The selected image stays 1 from the record's
    // first use.
    is.item.state = 0;
    HTREEITEM two = TreeView_InsertItem(tree, &is);
    WinPumpMessages();
    int rowHeight = TreeView_GetItemHeight(tree);
    EXPECT_EQ(rowHeight % 2, 0);
    EXPECT_GE(rowHeight, 16);
    int x0 = static_cast<int>(TreeView_GetIndent(tree));
    // Images are centred in the row, so any height beyond 16 is split above and below.
    int y0 = (rowHeight - 16) / 2;
    // The state image, then the image, then the label; an item without a state image has no room for one.
    EXPECT_EQ(Label(one).left, x0 + 12 + 16);
    // With an indent of 19, the first label starts at 19 + 12 + 16 = 47 and the second at 19 + 16
    // = 35.
    EXPECT_EQ(Label(two).left, x0 + 16);
    EXPECT_EQ(Px(x0 + 6, (rowHeight - 12) / 2 + 6), wtest::Rgb(0, 255, 255));  // state image 1
    EXPECT_EQ(Px(x0 + 12 + 8, y0 + 8), wtest::Rgb(255, 0, 0));
    EXPECT_EQ(Px(x0 + 12, y0), kWhite);  // the masked corner lets the background through
    // The second row has no state image, so its blue image starts right at x0.
    EXPECT_EQ(Px(x0 + 8, rowHeight + y0 + 8), wtest::Rgb(0, 0, 255));
    struct Case {
        int x;
        UINT flags;
    };
    // From x0 the state image covers offsets 0 to 11, the image 12 to 27 and the label starts at
    // 28, so 2, 14 and 30 fall into one part each.
    const Case cases[] = {{x0 + 2, TVHT_ONITEMSTATEICON}, {x0 + 14, TVHT_ONITEMICON}, {x0 + 30, TVHT_ONITEMLABEL}};
    for (const Case& cs : cases) {
        TVHITTESTINFO ht{POINT{cs.x, rowHeight / 2}, 0, nullptr};
        EXPECT_EQ(TreeView_HitTest(tree, &ht), one);
        EXPECT_EQ(ht.flags, cs.flags) << cs.x;
    }
    // Selected, the item shows its selected image.
    TreeView_SelectItem(tree, one);
    WinPumpMessages();
    // The same spot was red before: image 0 gave way to the selected image 1, which is green.
    EXPECT_EQ(Px(x0 + 12 + 8, y0 + 8), wtest::Rgb(0, 255, 0));
    // The drag image holds the image and the label.
    HIMAGELIST drag = TreeView_CreateDragImage(tree, two);
    ASSERT_NE(drag, nullptr);
    int dw = 0, dh = 0;
    ImageList_GetIconSize(drag, &dw, &dh);
    RECT label = Label(two);
    // The label's width is added to one 16 pixel image. Plain has no state image, so none has to
    // be accounted for.
    EXPECT_EQ(dw, 16 + (label.right - label.left));
    EXPECT_EQ(dh, rowHeight);
    EXPECT_EQ(ImageList_GetImageCount(drag), 1);
    // The drag image is a new list that belongs to the caller.
    ImageList_Destroy(drag);
    // The old list is handed back, not destroyed, and remains the test's to free.
    EXPECT_EQ(TreeView_SetImageList(tree, nullptr, TVSIL_NORMAL), images);
    EXPECT_EQ(TreeView_CreateDragImage(tree, two), nullptr);  // nothing to drag without images
    // The state list is still attached to the tree, so the window goes before the lists.
    DestroyWindow(tree);
    ImageList_Destroy(images);
    ImageList_Destroy(states);
}
