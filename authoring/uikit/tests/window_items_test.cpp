// Graphic items in framework windows: the factory's refusals, lookups,
// drawing (frames, texts by alignment, bitmaps), and the wrappers' forwarding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "gliferu_ids.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"

using uiktest::ClientPixel;
using uiktest::WindowTest;

namespace {

// Uses the fixture unchanged; the name keeps the item tests in a suite of their own.
class ItemTest : public WindowTest {};

}  // namespace

TEST_F(ItemTest, TheFactoryRefusesUnknownKindsAndTakenNamesWithIds) {
    CUIKWindow* w = MakeWindow("Items", RECT{0, 0, 200, 100});
    // The log is emptied so that the count below covers the messages of this test alone.
    WinClearMessageBoxLog();
    EXPECT_EQ(w->AddGraphicItem("bad", 12, RECT{0, 0, 10, 10}, 0, 1, nullptr), nullptr);
    // The same refusal reached through the static factory, without going through the window's
    // AddGraphicItem.
    EXPECT_EQ(CUIKGraphicItem::CreateCUIKGraphicItem("bad", -1, RECT{}, 0, w, 1, nullptr), nullptr);
    CUIKObject* box = w->AddGraphicItem("Box", CUIK_GRAPHICITEM_BOX, RECT{0, 0, 10, 10}, 0, 7, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetClassID(), UIK_CLASS_GRAPHICITEM);
    // Name and id are taken as a pair: "Box" with 7 is refused, while "Box" with 8 on the next
    // line is accepted.
    EXPECT_EQ(w->AddGraphicItem("Box", CUIK_GRAPHICITEM_TEXT, RECT{0, 0, 10, 10}, 0, 7, nullptr), nullptr);
    EXPECT_NE(w->AddGraphicItem("Box", CUIK_GRAPHICITEM_TEXT, RECT{0, 0, 10, 10}, 0, 8, nullptr), nullptr);
    auto log = WinMessageBoxLog();
    // Three calls were refused but two messages are expected, so just one of the two unknown kinds
    // puts up a box.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "Graphic Item parameters are invalids");
    EXPECT_EQ(log[1].text, "Graphic Item name already exits");
    // Lookups by name, id or both; renaming changes the name found.
    EXPECT_EQ(w->GetGraphicItem("Box"), box);
    // Two items are now called "Box". The name alone finds the one added first; the id is needed
    // to reach the other.
    EXPECT_EQ(w->GetGraphicItem(8u)->GetItemText(), CString("Box"));
    EXPECT_EQ(w->GetGraphicItem("Box", 8u), w->GetGraphicItem(8u));
    w->SetGraphicItemText(7, "Renamed");
    EXPECT_EQ(w->GetGraphicItem("Renamed"), box);
    // With item 7 renamed, the search by name gets as far as item 8.
    EXPECT_EQ(w->GetGraphicItem("Box"), w->GetGraphicItem(8u));
    EXPECT_TRUE(*w->GetGraphicItem(7u) == *static_cast<CUIKGraphicItem*>(box));
    // A box is drawn by its item and has no control, so a lookup for one gives null although the
    // item exists.
    EXPECT_EQ(w->GetControl(7u), nullptr);
    EXPECT_EQ(w->RemoveGraphicItem(99u), UIKResult::NothingDone);
    // Both the name and the id are given, and the name has to be the new one.
    EXPECT_EQ(w->RemoveGraphicItem("Renamed", 7), 0);
    EXPECT_EQ(w->GetGraphicItem(7u), nullptr);
    w->Release();
}

TEST_F(ItemTest, ControlsComeWithTheirKindsAndFollowTheItem) {
    CUIKWindow* w = MakeWindow("Controls", RECT{0, 0, 300, 200});
    struct Case {
        int kind;
        std::uint32_t classId;  // 0: no control
    };
    // The kinds with 0 make no control by themselves here; the next test shows how a list control
    // gets one from a maker.
    const Case cases[] = {
        {CUIK_GRAPHICITEM_FRAME, 0},
        {CUIK_GRAPHICITEM_COMBOBOX, UIK_CLASS_COMBOBOX},
        {CUIK_GRAPHICITEM_BUTTON, UIK_CLASS_BUTTON},
        {CUIK_GRAPHICITEM_MENUBUTTON, 0},
        {CUIK_GRAPHICITEM_POPUPMENU, 0},
        {CUIK_GRAPHICITEM_EDIT, UIK_CLASS_COMBOBOX},
        {CUIK_GRAPHICITEM_BOX, 0},
        {CUIK_GRAPHICITEM_LISTCTRL, 0},
        {CUIK_GRAPHICITEM_SLIDER, UIK_CLASS_SLIDER},
        {CUIK_GRAPHICITEM_EMPTY, 0},
        {CUIK_GRAPHICITEM_BITMAP, 0},
        {CUIK_GRAPHICITEM_TEXT, 0},
    };
    for (const Case& c : cases) {
        // Ids are 100 plus the kind, so the button is found as 102 and the edit as 105 further
        // down.
        UINT id = static_cast<UINT>(100 + c.kind);
        CUIKObject* added = w->AddGraphicItem("item", c.kind, RECT{10, 10, 110, 30}, 0x808080, id, nullptr);
        ASSERT_NE(added, nullptr) << c.kind;
        CUIKWrapper* control = w->GetControl(id);
        if (!c.classId) {
            EXPECT_EQ(control, nullptr) << c.kind;
            // What AddGraphicItem returns depends on the kind: the item when there is no control,
            // the control when there is one. Callers that cast the result rely on this.
            EXPECT_EQ(added, w->GetGraphicItem(id)) << c.kind;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.kind;
        EXPECT_EQ(added, control) << c.kind;
        // An edit reports the combo box's class id, so the class id alone cannot tell these two
        // apart.
        EXPECT_EQ(control->GetClassID(), c.classId) << c.kind;
        ASSERT_NE(control->GetCWnd(), nullptr) << c.kind;
        EXPECT_EQ(control->GetCWnd()->GetDlgCtrlID(), static_cast<int>(id)) << c.kind;
    }
    // A button and an edit move with their item; the combo box's open list
    // is ten times the height it was given.
    w->GetGraphicItem(102u)->SetRect(RECT{20, 40, 80, 60});
    CRect r;
    w->GetControl(102u)->GetCWnd()->GetWindowRect(&r);
    w->GetWnd()->ScreenToClient(&r);
    EXPECT_EQ(r, CRect(20, 40, 80, 60));
    CUIKGraphicItem* edit = w->GetGraphicItem(105u);
    edit->SetDrawBorder(1);
    w->GetControl(105u)->GetCWnd()->GetWindowRect(&r);
    w->GetWnd()->ScreenToClient(&r);
    // The border takes one pixel on each side of the control: 10, 10, 110, 30 becomes 11, 11, 109,
    // 29. The item's own rectangle, checked next, keeps its full size.
    EXPECT_EQ(r, CRect(11, 11, 109, 29));
    EXPECT_EQ(edit->GetRect().left, 10);
    edit->Hide();
    EXPECT_TRUE(w->GetControl(105u)->IsHidden());
    EXPECT_FALSE(w->GetControl(105u)->GetCWnd()->IsWindowVisible());
    edit->Show();
    EXPECT_TRUE(w->GetControl(105u)->GetCWnd()->IsWindowVisible());
    w->Release();
}

TEST_F(ItemTest, UpperHalfControlsArriveThroughTheirMakers) {
    // Static, so that the maker can store into it without capturing anything.
    static CUIKWrapper* made = nullptr;
    // Makers are set through a static function and are not tied to one window, so a maker left in
    // place would reach other tests too.
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_LISTCTRL,
                                     [](const CUIKString&, const RECT&, COLORREF, CUIKWindow*, UINT) -> CUIKWrapper* {
                                         made = new CUIKWrapper;
                                         return made;
                                     });
    CUIKWindow* w = MakeWindow("Lists", RECT{0, 0, 100, 100});
    EXPECT_EQ(w->AddGraphicItem("list", CUIK_GRAPHICITEM_LISTCTRL, RECT{0, 0, 50, 50}, 0, 3, nullptr), made);
    // Taken away again, because the table in the test above expects a list item without a control.
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_LISTCTRL, nullptr);
    // A wrapper without a window answers everything without effect.
    made->Show();
    made->Draw();
    EXPECT_EQ(made->GetCWnd(), nullptr);
    EXPECT_EQ(made->GetAttachedControl(), nullptr);
    EXPECT_EQ(made->GetText(), CString(""));
    w->Release();
}

TEST_F(ItemTest, RightAlignedTextEndsFivePixelsFromTheEdge) {
    CUIKWindow* w = MakeWindow("Texts", RECT{0, 0, 300, 100});
    HWND h = w->GetWnd()->GetSafeHwnd();
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    // Item 1 is aligned left in rows 10..29 and item 2 right in rows 40..59; the columns are the
    // same, so the alignment is the one difference.
    for (auto [id, align, top] : {std::tuple{1u, 0, 10}, std::tuple{2u, 2, 40}}) {
        w->AddGraphicItem("Wide", CUIK_GRAPHICITEM_TEXT, RECT{20, top, 220, top + 20}, 0, id, nullptr);
        CUIKGraphicItem* t = w->GetGraphicItem(id);
        t->SetColors(black, white, 0, 0, 0);
        t->SetXAlign(align);
        t->SetXAlign(5);  // ignored
    }
    w->DrawGraphicItems();
    CDC* dc = w->GetWnd()->GetDC();
    // The width has to be measured in the font the text items draw with, or the shift worked out
    // below would be wrong.
    dc->SelectObject(GetUIFont(0));
    int width = dc->GetTextExtent("Wide").cx;
    w->GetWnd()->ReleaseDC(dc);
    ASSERT_GT(width, 0);
    // The left text starts its cell at left + 5, the right one at right - 5 -
    // width: the same ink, shifted by the difference.
    std::vector<int> left, right;
    uiktest::ClientShot shot(h);
    // Both items are scanned row by row and then left to right, so entry i of each list is the
    // same point of the same letter.
    for (int y = 0; y < 20; ++y) {
        for (int x : shot.Ink(10 + y, 20, 220, black)) left.push_back(x);
        for (int x : shot.Ink(40 + y, 20, 220, black)) right.push_back(x);
    }
    ASSERT_FALSE(left.empty());
    // Unequal counts would mean that one text is cut off or drawn differently, and the pairs below
    // would no longer match.
    ASSERT_EQ(left.size(), right.size());
    // This comes to 190 - width: a text 30 pixels wide moves 160 to the right.
    int shift = (220 - 5 - width) - (20 + 5);
    for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(right[i] - left[i], shift);
    // The text cell ends before column 215, so 214 is the last column that may hold ink.
    EXPECT_LE(*std::max_element(right.begin(), right.end()), 220 - 5 - 1);
    // A hidden text item draws nothing (and is still found).
    w->GetGraphicItem(2u)->Hide();
    CDC* clear = w->GetWnd()->GetDC();
    // Paints over the earlier drawing, so whatever shows afterwards comes from the next
    // DrawGraphicItems.
    clear->FillSolidRect(0, 0, 300, 100, RGB(10, 20, 30));
    w->GetWnd()->ReleaseDC(clear);
    w->DrawGraphicItems();
    // The point lies inside the hidden item and still shows the ground; the same column in the
    // visible item has its black background back.
    EXPECT_EQ(ClientPixel(h, 210, 50), RGB(10, 20, 30));
    EXPECT_EQ(ClientPixel(h, 210, 20), black);
    w->Release();
}

TEST_F(ItemTest, FramesBitmapsAndIcons) {
    CUIKWindow* w = MakeWindow("Pictures", RECT{0, 0, 300, 100});
    HWND h = w->GetWnd()->GetSafeHwnd();
    w->AddGraphicItem("frame", CUIK_GRAPHICITEM_FRAME, RECT{0, 0, 40, 40}, RGB(0, 128, 0), 1, nullptr);
    // For a frame the back colour draws the outline, while the colour given on creation fills the
    // inside.
    w->GetGraphicItem(1u)->SetBackColor(RGB(255, 0, 0));
    w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{50, 0, 150, 40}, 0, 2, nullptr);
    w->GetGraphicItem(2u)->SetBitmap(IDB_PLAY);
    w->DrawGraphicItems();
    EXPECT_EQ(ClientPixel(h, 0, 0), RGB(255, 0, 0));    // the outline
    EXPECT_EQ(ClientPixel(h, 20, 20), RGB(0, 128, 0));  // the fill
    // The expected pixel is read from the same resource, so the test does not depend on what the
    // picture shows.
    CBitmap* play = GetUIBitmap(IDB_PLAY);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(play);
    COLORREF expected = mem.GetPixel(16, 9);
    // The old bitmap goes back first, so that play is no longer selected in mem when that device
    // context is destroyed.
    mem.SelectObject(old);
    // The picture starts at the item's corner (50, 0), so its pixel (16, 9) lands at (66, 9).
    EXPECT_EQ(ClientPixel(h, 50 + 16, 9), expected);

    // A bitmap object resizes the item to its own size.
    w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{10, 10, 100, 30}, 0, 3, nullptr);
    auto* sixteen = new CBitmap;
    // Bitmap pixels are 0x00RRGGBB, so this is red 0x33, green 0x66 and blue 0x99. A COLORREF
    // keeps red in the lowest byte, which is why the checks use RGB().
    std::vector<std::uint32_t> teal(16 * 16, 0x00336699u);
    sixteen->CreateBitmap(16, 16, 1, 32, teal.data());
    w->GetGraphicItem(3u)->SetBitmap(sixteen, 1);
    // The top left corner stays, and the size comes from the bitmap: 10 + 16 = 26 both ways, in
    // place of the 90 by 20 asked for.
    EXPECT_EQ(CRect(w->GetGraphicItem(3u)->GetRect()), CRect(10, 10, 26, 26));
    w->DrawGraphicItems();
    EXPECT_EQ(ClientPixel(h, 10, 10), RGB(0x33, 0x66, 0x99));
    // Right and bottom are not part of the rectangle, so (25, 25) is the last pixel of the bitmap.
    EXPECT_EQ(ClientPixel(h, 25, 25), RGB(0x33, 0x66, 0x99));
    EXPECT_WINDOW_PICTURE(h, "authoring/uikit/tests/pictures/items-frame-and-bitmaps.png");
    // A frame told not to fill keeps only its outline over what lay there.
    w->AddGraphicItem("hollow", CUIK_GRAPHICITEM_FRAME, RECT{200, 10, 240, 50}, RGB(0, 128, 0), 5, nullptr);
    w->GetGraphicItem(5u)->SetBackColor(RGB(255, 0, 0));
    EXPECT_EQ(w->GetGraphicItem(5u)->SetDrawFrame(0), 1);
    CDC* under = w->GetWnd()->GetDC();
    // A known colour is laid under the frame first; the middle must still show it after drawing,
    // while the corner turns red.
    under->FillSolidRect(200, 10, 40, 40, RGB(1, 2, 3));
    w->GetWnd()->ReleaseDC(under);
    w->DrawGraphicItems();
    EXPECT_EQ(ClientPixel(h, 200, 10), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(h, 220, 30), RGB(1, 2, 3));
    // Choosing a bitmap by id replaces the bitmap object, so GetBitmapObject() goes back to null.
    w->GetGraphicItem(3u)->SetBitmap(IDB_BOMB);
    EXPECT_EQ(w->GetGraphicItem(3u)->GetBitmapObject(), nullptr);
    EXPECT_EQ(w->GetGraphicItem(3u)->GetBitmapID(), static_cast<int>(IDB_BOMB));
    w->Release();
}

TEST_F(ItemTest, BoxesUnderlinesAndIconsDrawAtTheirEdges) {
    CUIKWindow* w = MakeWindow("Edges", RECT{0, 0, 300, 100});
    HWND h = w->GetWnd()->GetSafeHwnd();
    const COLORREF ground = RGB(10, 20, 30), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    w->AddGraphicItem("plain", CUIK_GRAPHICITEM_BOX, RECT{0, 0, 30, 30}, 0, 1, nullptr);
    w->GetGraphicItem(1u)->SetBackColor(red);
    w->AddGraphicItem("outlined", CUIK_GRAPHICITEM_BOX, RECT{40, 0, 70, 30}, 0, 2, nullptr);
    w->GetGraphicItem(2u)->SetBackColor(red);
    // The second box differs from the first in this setting alone, so the outline found below is
    // due to it.
    w->GetGraphicItem(2u)->SetDrawBorder(1);
    w->AddGraphicItem("edit", CUIK_GRAPHICITEM_EDIT, RECT{80, 10, 180, 30}, 0, 3, nullptr);
    w->GetGraphicItem(3u)->SetColors(RGB(255, 255, 255), blue, blue, blue, blue);
    // 4 x 4: the left half red, the right half kept by the mask.
    const WORD maskRows[4] = {0x0030, 0x0030, 0x0030, 0x0030};
    // Each row is one WORD with its low byte first, so 0x0030 starts with the bits 0011: the two
    // left pixels are 0 and take the icon's colour, the two right ones are 1 and keep what lies
    // below.
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, maskRows);
    std::uint32_t colour[16];
    // The right half is black as well as masked. Icon drawing combines the colour there with the
    // ground by XOR, and 0 leaves the ground as it was.
    for (int i = 0; i < 16; ++i) colour[i] = (i % 4) < 2 ? 0x00FF0000u : 0u;
    HBITMAP bits = CreateBitmap(4, 4, 1, 32, colour);
    ICONINFO info{TRUE, 0, 0, mask, bits};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect makes its own copies, so the two source bitmaps can go at once.
    DeleteObject(mask);
    DeleteObject(bits);
    ASSERT_NE(icon, nullptr);
    w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{200, 40, 240, 80}, 0, 4, nullptr);
    // A bitmap is set first to show that the icon takes its place: the bitmap id checked at the
    // end is -1.
    w->GetGraphicItem(4u)->SetBitmap(IDB_PLAY);
    w->GetGraphicItem(4u)->SetIcon(icon);

    CDC* clear = w->GetWnd()->GetDC();
    clear->FillSolidRect(0, 0, 300, 100, ground);
    w->GetWnd()->ReleaseDC(clear);
    w->DrawGraphicItems();
    uiktest::ClientShot shot(h);
    EXPECT_EQ(shot.At(0, 0), ground) << "a box draws its outline only when asked";
    EXPECT_EQ(shot.At(40, 0), red);
    // (69, 29) is the last pixel inside the rectangle 40, 0, 70, 30, so the outline lies within
    // the box and not around it.
    EXPECT_EQ(shot.At(69, 29), red);
    EXPECT_EQ(shot.At(55, 15), ground);
    // The edit's underline is the one row just below its rectangle.
    EXPECT_EQ(shot.At(80, 30), blue);
    // The underline runs from column 80 to 179, the full width of the item, and row 31 is already
    // clear.
    EXPECT_EQ(shot.At(179, 30), blue);
    EXPECT_EQ(shot.At(130, 31), ground);
    // The icon sits at the item's top left corner.
    EXPECT_EQ(shot.At(200, 40), red);
    EXPECT_EQ(shot.At(201, 43), red);
    // Column 202 is the first masked one, so the ground shows through.
    EXPECT_EQ(shot.At(202, 40), ground);
    EXPECT_EQ(shot.At(199, 40), ground);
    EXPECT_EQ(w->GetGraphicItem(4u)->GetBitmapID(), -1);
    EXPECT_WINDOW_PICTURE(h, "authoring/uikit/tests/pictures/items-boxes-underline-and-icon.png");
    w->Release();
    // The icon stays the test's own and must outlive the window that draws it.
    DestroyIcon(icon);
}

// Texts and frame titles take their place from the two alignments: left + 5,
// centred, right - 5 - width across; top + 2, centred, bottom - 2 - height
// down. A title is clipped two pixels inside its frame, on the frame's colour.
TEST_F(ItemTest, TextsAndTitlesSitWhereTheirAlignmentsSay) {
    CUIKWindow* w = MakeWindow("Aligned", RECT{0, 0, 560, 340});
    HWND h = w->GetWnd()->GetSafeHwnd();
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), red = RGB(255, 0, 0);
    const char* text = "Hg";
    UINT id = 1;
    struct Case {
        int kind, xAlign, yAlign;
        RECT rect;
    };
    std::vector<Case> cases;
    for (int kind : {CUIK_GRAPHICITEM_TEXT, CUIK_GRAPHICITEM_FRAME})
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                // Texts take rows 0 to 2 and frames rows 3 to 5 of one grid, so no item draws over
                // another.
                int row = (kind == CUIK_GRAPHICITEM_FRAME ? 3 : 0) + y;
                // A frame with x 2 and y 1 is in row 4 and gets 270, 210, 391, 255. The sizes, 121
                // by 45, are odd, so the centred cases also test the rounding.
                cases.push_back({kind, x, y, RECT{10 + x * 130, 10 + row * 50, 131 + x * 130, 55 + row * 50}});
            }
    for (const Case& c : cases) {
        w->AddGraphicItem(text, c.kind, c.rect, white, id, nullptr);
        // The id moves on here, after its use in the line above; when the loop ends it is free for
        // the narrow frame.
        CUIKGraphicItem* item = w->GetGraphicItem(id++);
        // The back colour is a frame's outline but a text's background. Either way everything
        // except the letters is white or red, which is what inkStart relies on.
        item->SetColors(c.kind == CUIK_GRAPHICITEM_FRAME ? red : white, black, 0, 0, 0);
        item->SetDrawTitle(1);
        item->SetXAlign(c.xAlign);
        item->SetYAlign(c.yAlign);
    }
    // A frame narrower than its title: the title stays off the outline and
    // the pixel inside it.
    const RECT narrow{420, 10, 440, 60};
    // The name is also the title: eight wide letters in a frame 20 pixels across must be clipped
    // on both sides.
    w->AddGraphicItem("WWWWWWWW", CUIK_GRAPHICITEM_FRAME, narrow, white, id, nullptr);
    CUIKGraphicItem* tight = w->GetGraphicItem(id);
    tight->SetColors(red, black, 0, 0, 0);
    tight->SetDrawTitle(1);
    tight->SetXAlign(1);
    tight->SetYAlign(1);
    w->DrawGraphicItems();

    // Where the font's ink starts from the pen, drawn apart as a reference.
    CDC* dc = w->GetWnd()->GetDC();
    CFont* old = dc->SelectObject(GetUIFont(0));
    CSize extent = dc->GetTextExtent(text);
    // This patch lies to the right of all the items, so the reference text touches none of them.
    dc->FillSolidRect(470, 190, 80, 50, white);
    dc->SetTextColor(black);
    dc->SetBkColor(white);
    dc->TextOut(480, 200, text);
    dc->SelectObject(old);
    w->GetWnd()->ReleaseDC(dc);
    uiktest::ClientShot shot(h);
    // Finds the top left corner of the box around the ink. The smallest x and the smallest y may
    // come from different pixels, and both stay INT_MAX when there is no ink.
    auto inkStart = [&](const RECT& area) {
        POINT first{INT_MAX, INT_MAX};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (shot.At(x, y) != white && shot.At(x, y) != red) {
                    first.x = std::min<int>(first.x, x);
                    first.y = std::min<int>(first.y, y);
                }
        return first;
    };
    POINT ref = inkStart(RECT{470, 190, 550, 240});
    ASSERT_NE(ref.x, INT_MAX);
    // Letters do not start right at the pen. If the reference ink began at (481, 203), dx would be
    // 1 and dy 3, and the same offset holds for each item with this text and font.
    const int dx = ref.x - 480, dy = ref.y - 200;
    for (const Case& c : cases) {
        const RECT& r = c.rect;
        // For the rectangle 10, 10, 131, 55 and a text 18 wide: left gives 15, centred 70 - 9 =
        // 61, right 126 - 18 = 108. Halves are cut off before the subtraction.
        int x = c.xAlign == 0   ? r.left + 5
                : c.xAlign == 1 ? (r.left + r.right) / 2 - extent.cx / 2
                                : r.right - 5 - extent.cx;
        // In the same rectangle, with a text 16 high: top gives 12, centred 32 - 8 = 24, bottom 53
        // - 16 = 37.
        int y = c.yAlign == 0   ? r.top + 2
                : c.yAlign == 1 ? (r.top + r.bottom) / 2 - extent.cy / 2
                                : r.bottom - 2 - extent.cy;
        // One pixel less on each side leaves a frame's outline out of the search.
        RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        POINT ink = inkStart(inside);
        EXPECT_EQ(ink.x, x + dx) << c.kind << " " << c.xAlign << " " << c.yAlign;
        EXPECT_EQ(ink.y, y + dy) << c.kind << " " << c.xAlign << " " << c.yAlign;
        if (c.kind != CUIK_GRAPHICITEM_FRAME) continue;
        int reds = 0;
        // Red is the frame's back colour. A title drawn on that instead of the fill would leave
        // red pixels around its letters.
        for (int yy = inside.top; yy < inside.bottom; ++yy)
            for (int xx = inside.left; xx < inside.right; ++xx) reds += shot.At(xx, yy) == red;
        EXPECT_EQ(reds, 0) << "the title's background is the frame's colour";
    }
    // The frame covers columns 420 to 439. The outline must be unbroken at both ends, and columns
    // 421 and 438 must stay white, so the title can start no nearer than two pixels in.
    for (int y = narrow.top + 1; y < narrow.bottom - 1; ++y) {
        EXPECT_EQ(shot.At(narrow.left, y), red) << y;
        EXPECT_EQ(shot.At(narrow.right - 1, y), red) << y;
        EXPECT_EQ(shot.At(narrow.left + 1, y), white) << y;
        EXPECT_EQ(shot.At(narrow.right - 2, y), white) << y;
    }
    EXPECT_WINDOW_PICTURE(h, "authoring/uikit/tests/pictures/items-texts-and-titles-aligned.png");
    w->Release();
}

TEST_F(ItemTest, ColoursTextsAndPlacesReachTheControlOfTheirKind) {
    CUIKWindow* w = MakeWindow("Setters", RECT{0, 0, 400, 200});
    auto add = [&](int kind, UINT id, RECT r) {
        // For these kinds AddGraphicItem returns the control, so the item is looked up by its id.
        w->AddGraphicItem("start", kind, r, RGB(1, 1, 1), id, nullptr);
        return w->GetGraphicItem(id);
    };
    CUIKGraphicItem* combo = add(CUIK_GRAPHICITEM_COMBOBOX, 1, RECT{10, 10, 110, 30});
    CUIKGraphicItem* button = add(CUIK_GRAPHICITEM_BUTTON, 2, RECT{10, 40, 110, 60});
    CUIKGraphicItem* edit = add(CUIK_GRAPHICITEM_EDIT, 3, RECT{10, 70, 110, 90});
    CUIKGraphicItem* slider = add(CUIK_GRAPHICITEM_SLIDER, 4, RECT{10, 100, 110, 120});
    auto* sliderControl = static_cast<CUIKSlider*>(slider->GetControl());
    using Five = std::array<COLORREF, 5>;
    auto colours = [&](CUIKGraphicItem* item) {
        Five c{};
        if (item == slider)
            sliderControl->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
        else
            item->GetControl()->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
        return c;
    };
    auto placed = [&](CUIKGraphicItem* item) {
        // The window's place is turned into coordinates of w, so it can be compared with the
        // rectangles given to the items.
        CRect r;
        item->GetControl()->GetCWnd()->GetWindowRect(&r);
        w->GetWnd()->ScreenToClient(&r);
        return r;
    };

    // The five colours go to every control; the item keeps the first two
    // as its back and text colours.
    const Five five{RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0)};
    for (CUIKGraphicItem* item : {combo, button, edit, slider}) {
        item->SetColors(five[0], five[1], five[2], five[3], five[4]);
        EXPECT_EQ(colours(item), five) << item->GetKind();
        EXPECT_EQ(item->GetBackColor(), five[0]);
        EXPECT_EQ(item->GetTextColor(), five[1]);
    }
    // The colour becomes the first control colour of windowed controls
    // only; the back colour that of any control.
    const COLORREF fill = RGB(0, 99, 0), back = RGB(0, 0, 77);
    // SetColor should change just the first of the five control colours; the other four must come
    // through as SetColors left them.
    for (CUIKGraphicItem* item : {combo, button, edit, slider}) item->SetColor(fill);
    for (CUIKGraphicItem* item : {combo, button, edit})
        EXPECT_EQ(colours(item), (Five{fill, five[1], five[2], five[3], five[4]})) << item->GetKind();
    // The slider was given the colour as well but keeps its old first colour. It takes a new one
    // from SetBackColor, as the next lines show.
    EXPECT_EQ(colours(slider), five);
    slider->SetBackColor(back);
    EXPECT_EQ(colours(slider), (Five{back, five[1], five[2], five[3], five[4]}));

    // Texts: a combo box's edit field, a button's caption, an edit's window.
    combo->SetText("picked");
    EXPECT_EQ(static_cast<CUIKComboBox*>(combo->GetControl())->GetEditText(), CString("picked"));
    // Changes the control behind the item's back, as typing would. GetText then reads the control,
    // while GetItemText still holds what SetText last stored.
    static_cast<CUIKComboBox*>(combo->GetControl())->SetEditText("typed");
    CUIKString read;
    combo->GetText(&read);
    EXPECT_EQ(read, CString("typed"));
    EXPECT_EQ(combo->GetItemText(), CString("picked"));
    button->SetText("Go");
    CString caption;
    button->GetControl()->GetCWnd()->GetWindowText(caption);
    EXPECT_EQ(caption, CString("Go"));
    edit->SetText("abc");
    EXPECT_EQ(edit->GetControl()->GetText(), CString("abc"));
    // The same holds for an edit: the item's GetText brings back what was put into the control
    // directly.
    edit->GetControl()->SetText("xyz");
    edit->GetText(&read);
    EXPECT_EQ(read, CString("xyz"));

    // Places: the slider follows its item; an edit's border insets its
    // control and taking the border off gives the full rectangle back.
    slider->SetRect(RECT{20, 130, 220, 150});
    EXPECT_EQ(placed(slider), CRect(20, 130, 220, 150));
    edit->SetDrawBorder(1);
    // The setter answers 1 here, after the border was switched on in the line above.
    EXPECT_EQ(edit->SetDrawBorder(0), 1);
    EXPECT_EQ(placed(edit), CRect(10, 70, 110, 90));
    button->Hide();
    EXPECT_FALSE(button->GetControl()->GetCWnd()->IsWindowVisible());
    button->Show();
    EXPECT_TRUE(button->GetControl()->GetCWnd()->IsWindowVisible());
    // A slider's window answers only the slider's own Show and Hide: its
    // item's leave it standing.
    sliderControl->Draw();
    ASSERT_TRUE(sliderControl->GetCWnd()->IsWindowVisible());
    slider->Hide();
    EXPECT_TRUE(slider->IsHidden());
    EXPECT_TRUE(sliderControl->GetCWnd()->IsWindowVisible());
    sliderControl->Hide();
    EXPECT_FALSE(sliderControl->GetCWnd()->IsWindowVisible());
    // The reverse case: once the slider has hidden itself, showing the item does not bring its
    // window back.
    slider->Show();
    EXPECT_FALSE(sliderControl->GetCWnd()->IsWindowVisible());
    w->Release();
}

// A text given as characters ends where the same text given as a string
// does, for every kind of item, texts growing, shrinking and null included.
TEST_F(ItemTest, ATextGivenAsCharactersLandsWhereTheSameStringDoes) {
    CUIKWindow* w = MakeWindow("Texts", RECT{0, 0, 400, 300});
    const int kinds[] = {CUIK_GRAPHICITEM_TEXT,     CUIK_GRAPHICITEM_FRAME,  CUIK_GRAPHICITEM_BOX,
                         CUIK_GRAPHICITEM_COMBOBOX, CUIK_GRAPHICITEM_BUTTON, CUIK_GRAPHICITEM_EDIT};
    // The order matters, because each text replaces the one before it in the same items: 25
    // characters, none, 3, null, then 29, longer than any before.
    const char* const texts[] = {"Object Deleted : Box_1234", "", "Box", nullptr, "Object Deleted : Box_12345678"};
    UINT id = 1;
    for (int kind : kinds) {
        // The id grows by two for each kind, so the pairs stand 40 pixels apart at 20, 60 and so
        // on down to 220, each pair side by side.
        const int top = static_cast<int>(id) * 20;
        w->AddGraphicItem("start", kind, RECT{10, top, 110, top + 18}, RGB(1, 1, 1), id, nullptr);
        w->AddGraphicItem("start", kind, RECT{200, top, 300, top + 18}, RGB(1, 1, 1), id + 1, nullptr);
        CUIKGraphicItem* asString = w->GetGraphicItem(id);
        CUIKGraphicItem* asCharacters = w->GetGraphicItem(id + 1);
        ASSERT_NE(asString, nullptr);
        ASSERT_NE(asCharacters, nullptr);
        for (const char* text : texts) {
            asString->SetText(CUIKString(text));
            asCharacters->ReplaceText(text);
            // A std::string cannot be made from null, so the failure message needs a word in its
            // place.
            const std::string told = text ? text : "(null)";
            EXPECT_EQ(asCharacters->GetItemText(), asString->GetItemText()) << kind << " " << told;
            EXPECT_EQ(asCharacters->GetItemText().GetPosition(), 0) << kind << " " << told;
            CUIKString a, b;
            asString->GetText(&a);
            asCharacters->GetText(&b);
            EXPECT_EQ(b, a) << kind << " " << told;
            // Text, frame and box items have no control and are done here. For the others the
            // window's own text is compared too, since it could differ from what the item stores.
            if (CUIKWrapper* control = asCharacters->GetControl()) {
                CString mine, theirs;
                control->GetCWnd()->GetWindowText(mine);
                asString->GetControl()->GetCWnd()->GetWindowText(theirs);
                EXPECT_EQ(mine, theirs) << kind << " " << told;
            }
        }
        id += 2;
    }
    w->Release();
}
