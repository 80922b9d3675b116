// The entity tree's rows drawn on a memory context of a chosen width, as a
// paint of part or all of a wider or narrower window draws them: a row
// shows the same pixels at every band width and whatever was drawn before
// it, the same as when an owner-drawn cell makes it go through the memory
// picture whole, and past its columns only its fill and its lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit_entity_fixture.h"

using uiktest::EntityControlTest;

namespace {

// What no drawing leaves: a pixel still this was not painted.
constexpr COLORREF kUnpainted = RGB(1, 2, 3);
// The tree's own colours: rows, selected rows, the current group's rows.
constexpr COLORREF kFill = 0xB0B0B0, kSelectedFill = 0x808080, kCurrentFill = 0xC8C8C8;
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
constexpr int kWide = 700;
constexpr int kColumnWidths[] = {160, 80, 80, 80, 80};
constexpr int kColumnsEnd = 480;

struct RowsCase {
    const char* name;
    std::uint32_t style;  // 2: separator lines, 4: column lines
    int scroll;           // horizontal scroll position
};

void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

// A band of rows drawn off the window, width x height pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> px;
    COLORREF At(int x, int y) const { return px[static_cast<std::size_t>(y * width + x)]; }
};

class TreeRowsTest : public EntityControlTest, public ::testing::WithParamInterface<RowsCase> {
protected:
    void SetUp() override {
        EntityControlTest::SetUp();
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 410, 310}, &owner, 43));
        tree.SetFont(&font, FALSE);
        auto* icons = new CImageList;
        uiktest::MakeSolidImages(*icons, 16, {RGB(0, 0, 200), RGB(0, 160, 0)});
        itemIcons.reset(icons);
        tree.SetItemImageList(icons);
        auto* cellImages = new CImageList;
        uiktest::MakeSolidImages(*cellImages, 12, {RGB(255, 0, 0), RGB(0, 255, 0)});
        tree.SetCellImageList(cellImages);
        tree.SetColumnCount(5);
        const char* titles[] = {"Name", "Text", "Image", "Long", "Spare"};
        for (int c = 0; c < 5; ++c) tree.SetColumn(c, titles[c], 0, kColumnWidths[c]);
        tree.SetStyle(GetParam().style);
        Build();
        Paint(tree);
        if (GetParam().scroll) {
            tree.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, GetParam().scroll), 0);
            ASSERT_EQ(tree.GetScrollPosition(SB_HORZ), GetParam().scroll);
        }
        RECT client;
        tree.GetClientRect(&client);
        height = client.bottom;
    }
    void TearDown() override {
        tree.DestroyWindow();
        EntityControlTest::TearDown();
    }
    CUIKTreeItem* Add(const char* label, int image) {
        CUIKTreeItem* item = tree.InsertItem(label, image, nullptr);
        rows.push_back(item);
        return item;
    }
    CUIKListCell* Text(CUIKTreeItem* item, int cell, const char* text, std::uint32_t flags) {
        CUIKListCell* c = tree.NewCell(item, cell);
        c->flags = flags;
        c->SetText(text);
        return c;
    }
    void Image(CUIKTreeItem* item, int cell, std::uint32_t flags) {
        CUIKListCell* c = tree.NewCell(item, cell);
        c->flags = UIK_TREECELL_IMAGE | flags;
        c->image = 0;
        c->image2 = 1;
    }
    // Rows of every kind: plain, selected with a label longer than its
    // column, the current group's, a separator, owner-drawn, one whose text
    // cell is not clipped, one deeper with nothing but its label.
    void Build() {
        CUIKTreeItem* plain = Add("Plain", 0);
        Text(plain, 0, "12345", UIK_TREECELL_TEXT | (DT_CENTER << 8));
        Image(plain, 1, 0);
        CUIKTreeItem* selected = Add("A selected row whose label runs well past its column", 1);
        Text(selected, 0, "right", UIK_TREECELL_TEXT | (DT_RIGHT << 8));
        Image(selected, 1, UIK_TREECELL_IMAGE2);
        current = Add("Current", -1);
        current->group = reinterpret_cast<std::uintptr_t>(current);
        tree.SetCurrentItem(current);
        Text(current, 2, "Left", UIK_TREECELL_TEXT);
        CUIKTreeItem* separator = Add("Separator", -1);
        separator->flags |= UIK_TREE_SEPARATOR;
        ownerDrawn = Add("Owner drawn", 0);
        ownerDrawn->flags |= UIK_TREE_OWNERDRAW;
        noClip = Add("No clip", -1);
        Text(noClip, 2, "A text in a narrow cell that runs on and on, far past its cell and every column",
             UIK_TREECELL_TEXT | (DT_NOCLIP << 8));
        CUIKTreeItem* before = Add("Before a separator", 1);
        Image(before, 1, 0);
        CUIKTreeItem* second = Add("Second separator", -1);
        second->flags |= UIK_TREE_SEPARATOR;
        Add("Last", -1);
        tree.SelectItem(selected, 9, FALSE);
        tree.CollectShownItems(nullptr);
        ASSERT_EQ(tree.GetDisplayList(), rows);
    }
    // Every row drawn on a memory context `width` wide, first filled with
    // kUnpainted, clipped to `clip` when it is given, in display order or
    // backwards.
    Picture Draw(int width, const RECT* clip = nullptr, bool backwards = false) {
        Picture p;
        p.width = width;
        p.height = height;
        HDC screen = ::GetDC(tree.m_hWnd);
        HDC m = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = ::SelectObject(m, bitmap);
        RECT all{0, 0, width, height};
        HBRUSH unpainted = ::CreateSolidBrush(kUnpainted);
        ::FillRect(m, &all, unpainted);
        ::DeleteObject(unpainted);
        if (clip) {
            HRGN r = ::CreateRectRgnIndirect(clip);
            ::SelectClipRgn(m, r);
            ::DeleteObject(r);
        }
        std::vector<CUIKTreeItem*> order = rows;
        if (backwards) order.assign(rows.rbegin(), rows.rend());
        for (CUIKTreeItem* item : order) EXPECT_EQ(tree.DrawItem(item, CDC::FromHandle(m), TRUE), 1);
        ::SelectClipRgn(m, nullptr);
        p.px.resize(static_cast<std::size_t>(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p.px[static_cast<std::size_t>(y * width + x)] = ::GetPixel(m, x, y);
        ::SelectObject(m, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(m);
        ::ReleaseDC(tree.m_hWnd, screen);
        return p;
    }
    int RowsTop() const { return rows.front()->top - tree.GetScrollPosition(SB_VERT); }
    int RowsBottom() const { return rows.back()->top + rows.back()->height - tree.GetScrollPosition(SB_VERT); }
    // The pixels of `a` and `b` that differ over the rows, between x `from`
    // and `to`.
    int Differing(const Picture& a, const Picture& b, int from, int to) const {
        int n = 0;
        for (int y = RowsTop(); y < RowsBottom(); ++y)
            for (int x = from; x < to; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    }
    int Count(const Picture& p, COLORREF c, int from, int to) const {
        int n = 0;
        for (int y = RowsTop(); y < RowsBottom(); ++y)
            for (int x = from; x < to; ++x) n += p.At(x, y) == c;
        return n;
    }
    int Top(const CUIKTreeItem* item) const { return item->top - tree.GetScrollPosition(SB_VERT); }

    CUIKEntityTreeCtrl tree;
    std::unique_ptr<CImageList> itemIcons;
    std::vector<CUIKTreeItem*> rows;
    CUIKTreeItem* current = nullptr;
    CUIKTreeItem* ownerDrawn = nullptr;
    CUIKTreeItem* noClip = nullptr;
    int height = 0;
};

}  // namespace

TEST_P(TreeRowsTest, EveryBandWidthAndOrderDrawsTheSamePixels) {
    const Picture wide = Draw(kWide);
    EXPECT_EQ(Count(wide, kUnpainted, 0, kWide), 0);
    for (int width : {120, 200, 400, 479, 481}) {
        const Picture narrow = Draw(width);
        EXPECT_EQ(Differing(narrow, wide, 0, width), 0) << width;
    }
    // A repaint of part of the window: its band as the whole window draws
    // it, nothing outside it.
    for (RECT band : {RECT{130, 0, 330, height}, RECT{300, 0, 650, height}, RECT{0, 0, 90, height}}) {
        const Picture part = Draw(kWide, &band);
        EXPECT_EQ(Differing(part, wide, band.left, band.right), 0) << band.left;
        EXPECT_EQ(Count(part, kUnpainted, 0, band.left), band.left * (RowsBottom() - RowsTop())) << band.left;
        EXPECT_EQ(Count(part, kUnpainted, band.right, kWide), (kWide - band.right) * (RowsBottom() - RowsTop()))
            << band.left;
    }
    // Each row after a different one before it, and after the owner-drawn
    // and unclipped rows left their marks.
    EXPECT_EQ(Differing(Draw(kWide, nullptr, true), wide, 0, kWide), 0);
    EXPECT_EQ(Differing(Draw(kWide), wide, 0, kWide), 0);
}

// An owner-drawn cell that draws nothing takes its row through the memory
// picture at its whole width: the rows look exactly as without it.
TEST_P(TreeRowsTest, RowsDrawnWholeForAnOwnerDrawnCellLookTheSame) {
    const Picture wide = Draw(kWide);
    const Picture narrow = Draw(400);
    const std::size_t drawsBefore = owner.draws.size();
    for (CUIKTreeItem* item : rows) {
        if (item == ownerDrawn) continue;
        tree.NewCell(item, 3)->flags = UIK_TREECELL_OWNERDRAW;
    }
    EXPECT_EQ(Differing(Draw(kWide), wide, 0, kWide), 0);
    EXPECT_EQ(Differing(Draw(400), narrow, 0, 400), 0);
    EXPECT_EQ(owner.draws.size() - drawsBefore, 2 * rows.size());
}

// Past the columns a row is its fill, its bottom line white, black under
// the last row and none above a separator, a separator's top line black;
// an owner-drawn row is what its owner drew, on black; an unclipped text
// runs on past its cell.
TEST_P(TreeRowsTest, PastTheColumnsARowShowsItsFillAndLines) {
    const Picture wide = Draw(kWide);
    const bool lines = (GetParam().style & 2) != 0;
    const int x = 680;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CUIKTreeItem* item = rows[i];
        const int top = Top(item), bottom = top + item->height - 1, mid = top + item->height / 2;
        if (item == ownerDrawn) {
            EXPECT_EQ(wide.At(x, mid), kBlack);
            EXPECT_EQ(wide.At(5, mid), kBlack);
            continue;
        }
        const COLORREF fill = tree.IsItemSelected(item) ? kSelectedFill : item == current ? kCurrentFill : kFill;
        EXPECT_EQ(wide.At(x, mid), fill) << i;
        CUIKTreeItem* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
        COLORREF bottomLine = !lines ? fill : !next ? kBlack : (next->flags & UIK_TREE_SEPARATOR) ? fill : kWhite;
        EXPECT_EQ(wide.At(x, bottom), bottomLine) << i;
        COLORREF topLine = lines && (item->flags & UIK_TREE_SEPARATOR) ? kBlack : fill;
        EXPECT_EQ(wide.At(x, top), topLine) << i;
    }
    // Column lines at every column's right edge, and nowhere past the last.
    const int end = kColumnsEnd - GetParam().scroll;
    CUIKTreeItem* last = rows.back();
    const int mid = Top(last) + last->height / 2;
    for (int c = 0; c < 5; ++c) {
        RECT cr;
        tree.GetColumnRect(c, &cr);
        EXPECT_EQ(wide.At(cr.right, mid) == kBlack, (GetParam().style & 4) != 0) << c;
    }
    int past = 0;
    for (int px = end + 1; px < kWide; ++px) past += wide.At(px, mid) != kFill;
    EXPECT_EQ(past, 0);
    int ink = 0;
    for (int y = Top(noClip) + 1; y < Top(noClip) + noClip->height - 1; ++y)
        for (int px = end + 1; px < x; ++px) ink += wide.At(px, y) != kFill;
    EXPECT_GT(ink, 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, TreeRowsTest,
                         ::testing::Values(RowsCase{"Plain", 0, 0}, RowsCase{"Separators", 2, 0},
                                           RowsCase{"ColumnLines", 4, 0}, RowsCase{"Both", 6, 0},
                                           RowsCase{"PlainScrolled", 0, 60}, RowsCase{"SeparatorsScrolled", 2, 60},
                                           RowsCase{"ColumnLinesScrolled", 4, 60}, RowsCase{"BothScrolled", 6, 60}),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// Rows of one fill drawn on a narrow band draw their cells past it on the
// memory picture: a wide band drawn next shows none of that.
TEST_P(TreeRowsTest, ANarrowBandLeavesNothingForTheNextWideOne) {
    tree.ClearSelection(FALSE, FALSE);
    tree.SetCurrentItem(nullptr);
    current->group = 0;
    ownerDrawn->flags &= ~UIK_TREE_OWNERDRAW;
    tree.GetCell(noClip, 2)->flags = UIK_TREECELL_TEXT;
    const Picture wide = Draw(kWide);
    EXPECT_EQ(Count(wide, kUnpainted, 0, kWide), 0);
    for (int width : {120, 200, 330}) {
        Draw(width);
        EXPECT_EQ(Differing(Draw(kWide), wide, 0, kWide), 0) << width;
        const RECT band{width, 0, kWide, height};
        Draw(kWide, &band);
        EXPECT_EQ(Differing(Draw(kWide), wide, 0, kWide), 0) << width;
    }
}
