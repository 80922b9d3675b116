// The column header: painted whole, off screen, with centred titles, black
// separators and frame lines, one marked item, and the owner's title while
// it has no items.
#include <gtest/gtest.h>

#include <algorithm>

#include "uikit/UIKHeaderCtrl.h"
#include "uikit_entity_fixture.h"
#include "zelktest/WindowPictures.h"

using uiktest::ClientShot;
using uiktest::EntityControlTest;

namespace {

class HeaderTest : public EntityControlTest {
protected:
    void SetUp() override {
        EntityControlTest::SetUp();
        owner.SetWindowText("Owner Title");
        ASSERT_TRUE(header.Create(CUIKHeaderCtrl::kStyle | WS_CHILD, RECT{0, 0, 300, 15}, &owner, 0));
        header.SetFont(&font, FALSE);
        header.SetColors(0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080);
    }
    void TearDown() override {
        header.DestroyWindow();
        EntityControlTest::TearDown();
    }
    void AddItem(int index, const char* text, int width) {
        HDITEM hd{};
        hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
        hd.cxy = width;
        hd.pszText = const_cast<char*>(text);
        hd.fmt = HDF_OWNERDRAW;
        header.InsertItem(index, &hd);
    }
    CUIKHeaderCtrl header;
};

}  // namespace

TEST_F(HeaderTest, WithoutItemsItShowsTheOwnersTitleCentredBetweenBlackLines) {
    EXPECT_EQ(header.GetTotalWidth(), 0);
    EXPECT_EQ(header.GetMarkedItem(), -1);
    Paint(header);
    ClientShot shot(header.m_hWnd);
    for (int x : {0, 150, 299}) {
        EXPECT_EQ(shot.At(x, 0), 0x000000u) << x;
        EXPECT_EQ(shot.At(x, 14), 0x000000u) << x;
    }
    std::vector<int> ink;
    for (int y = 1; y < 14; ++y)
        for (int x : shot.Ink(y, 0, 300, 0xB0B0B0)) ink.push_back(x);
    ASSERT_FALSE(ink.empty());
    int left = *std::min_element(ink.begin(), ink.end()), right = *std::max_element(ink.begin(), ink.end());
    // Centred to within a pixel or two of the glyphs' side bearings.
    EXPECT_NEAR((left + right) / 2, 150, 3);
    EXPECT_EQ(shot.At(5, 7), 0xB0B0B0u);
    EXPECT_WINDOW_PICTURE(header.m_hWnd, "authoring/uikit/tests/pictures/header-owners-title.png");

    // In a taller band the title stands half-way down as well.
    header.MoveWindow(0, 0, 300, 41, FALSE);
    Paint(header);
    ClientShot tall(header.m_hWnd);
    int top = 41, bottom = -1;
    for (int y = 1; y < 40; ++y)
        if (!tall.Ink(y, 0, 300, 0xB0B0B0).empty()) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, top);
    EXPECT_NEAR((top + bottom) / 2, 20, 3);
}

TEST_F(HeaderTest, TheMarkedItemTakesItsOwnColoursAndSeparatorsAreBlack) {
    AddItem(0, "Name", 100);
    AddItem(1, "Value", 80);
    EXPECT_EQ(header.GetTotalWidth(), 180);
    EXPECT_EQ(header.GetItemWidth(1), 80);
    header.SetItemWidth(1, 90);
    EXPECT_EQ(header.GetTotalWidth(), 190);
    UINT flags = 0;
    EXPECT_EQ(header.HitTest(150, 7, &flags), 1);
    EXPECT_EQ(header.HitTest(250, 7, &flags), -1);
    struct Case {
        int marked;
        COLORREF first, second;
    };
    const Case cases[] = {
        {1, 0xB0B0B0, 0x808080}, {-1, 0xB0B0B0, 0xB0B0B0}, {0, 0x808080, 0xB0B0B0}, {7, 0xB0B0B0, 0xB0B0B0}};
    for (const Case& c : cases) {
        header.SetMarkedItem(c.marked);
        Paint(header);
        ClientShot shot(header.m_hWnd);
        EXPECT_EQ(shot.At(3, 7), c.first) << c.marked;
        EXPECT_EQ(shot.At(103, 7), c.second) << c.marked;
        EXPECT_EQ(shot.At(99, 7), 0x000000u);
        EXPECT_EQ(shot.At(189, 7), 0x000000u);
        EXPECT_EQ(shot.At(250, 7), 0xB0B0B0u);
    }
    // The marked text is light on the marked fill, the other dark on its own.
    header.SetMarkedItem(1);
    Paint(header);
    ClientShot shot(header.m_hWnd);
    EXPECT_WINDOW_PICTURE(header.m_hWnd, "authoring/uikit/tests/pictures/header-second-item-marked.png");
    int light = 0, dark = 0;
    for (int y = 2; y < 13; ++y) {
        for (int x = 100; x < 189; ++x) light += GetGValue(shot.At(x, y)) > 0xD0;
        for (int x = 1; x < 99; ++x) dark += GetGValue(shot.At(x, y)) < 0x60;
    }
    EXPECT_GT(light, 5);
    EXPECT_GT(dark, 5);
    // Between its letters the marked text stands on the marked fill: the box
    // around what is not fill is mostly fill, not a block of the text colour.
    int left = 189, right = -1, top = 13, bottom = -1;
    for (int y = 2; y < 13; ++y)
        for (int x = 100; x < 189; ++x)
            if (shot.At(x, y) != 0x808080u) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LE(left, right);
    int inBox = 0, lightInBox = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            ++inBox;
            lightInBox += GetGValue(shot.At(x, y)) > 0xD0;
        }
    EXPECT_LT(lightInBox * 2, inBox) << lightInBox << " light of " << inBox;
}

// An item's title stands in the middle of its item, across and down.
TEST_F(HeaderTest, ATitleIsCentredInItsItem) {
    AddItem(0, "Name", 100);
    header.MoveWindow(0, 0, 300, 41, FALSE);
    Paint(header);
    ClientShot shot(header.m_hWnd);
    int left = 100, right = -1, top = 41, bottom = -1;
    for (int y = 1; y < 40; ++y)
        for (int x : shot.Ink(y, 0, 99, 0xB0B0B0)) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left);
    // Within a pixel or two of the glyphs' side bearings and descent.
    EXPECT_NEAR((left + right) / 2, 50, 3);
    EXPECT_NEAR((top + bottom) / 2, 20, 3);
}
