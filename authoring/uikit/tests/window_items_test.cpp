// Graphic items in framework windows: the factory's refusals, lookups,
// drawing (frames, texts by alignment, bitmaps), and the wrappers' forwarding.
#include <gtest/gtest.h>

#include <string>

#include "gliferu_ids.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit_windows.h"

using uiktest::ClientPixel;
using uiktest::WindowTest;

namespace {

class ItemTest : public WindowTest {};

}  // namespace

TEST_F(ItemTest, TheFactoryRefusesUnknownKindsAndTakenNamesWithIds) {
    CUIKWindow* w = MakeWindow("Items", RECT{0, 0, 200, 100});
    WinClearMessageBoxLog();
    EXPECT_EQ(w->AddGraphicItem("bad", 12, RECT{0, 0, 10, 10}, 0, 1, nullptr), nullptr);
    EXPECT_EQ(CUIKGraphicItem::CreateCUIKGraphicItem("bad", -1, RECT{}, 0, w, 1, nullptr), nullptr);
    CUIKObject* box = w->AddGraphicItem("Box", CUIK_GRAPHICITEM_BOX, RECT{0, 0, 10, 10}, 0, 7, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetClassID(), UIK_CLASS_GRAPHICITEM);
    EXPECT_EQ(w->AddGraphicItem("Box", CUIK_GRAPHICITEM_TEXT, RECT{0, 0, 10, 10}, 0, 7, nullptr), nullptr);
    EXPECT_NE(w->AddGraphicItem("Box", CUIK_GRAPHICITEM_TEXT, RECT{0, 0, 10, 10}, 0, 8, nullptr), nullptr);
    auto log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "Graphic Item parameters are invalids");
    EXPECT_EQ(log[1].text, "Graphic Item name already exits");
    // Lookups by name, id or both; renaming changes the name found.
    EXPECT_EQ(w->GetGraphicItem("Box"), box);
    EXPECT_EQ(w->GetGraphicItem(8u)->GetItemText(), CString("Box"));
    EXPECT_EQ(w->GetGraphicItem("Box", 8u), w->GetGraphicItem(8u));
    w->SetGraphicItemText(7, "Renamed");
    EXPECT_EQ(w->GetGraphicItem("Renamed"), box);
    EXPECT_EQ(w->GetGraphicItem("Box"), w->GetGraphicItem(8u));
    EXPECT_TRUE(*w->GetGraphicItem(7u) == *static_cast<CUIKGraphicItem*>(box));
    EXPECT_EQ(w->GetControl(7u), nullptr);
    EXPECT_EQ(w->RemoveGraphicItem(99u), -3);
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
        UINT id = static_cast<UINT>(100 + c.kind);
        CUIKObject* added = w->AddGraphicItem("item", c.kind, RECT{10, 10, 110, 30}, 0x808080, id, nullptr);
        ASSERT_NE(added, nullptr) << c.kind;
        CUIKWrapper* control = w->GetControl(id);
        if (!c.classId) {
            EXPECT_EQ(control, nullptr) << c.kind;
            EXPECT_EQ(added, w->GetGraphicItem(id)) << c.kind;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.kind;
        EXPECT_EQ(added, control) << c.kind;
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
    static CUIKWrapper* made = nullptr;
    CUIKGraphicItem::SetControlMaker(CUIK_GRAPHICITEM_LISTCTRL,
                                     [](const CUIKString&, const RECT&, COLORREF, CUIKWindow*, UINT) -> CUIKWrapper* {
                                         made = new CUIKWrapper;
                                         return made;
                                     });
    CUIKWindow* w = MakeWindow("Lists", RECT{0, 0, 100, 100});
    EXPECT_EQ(w->AddGraphicItem("list", CUIK_GRAPHICITEM_LISTCTRL, RECT{0, 0, 50, 50}, 0, 3, nullptr), made);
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
    for (auto [id, align, top] : {std::tuple{1u, 0, 10}, std::tuple{2u, 2, 40}}) {
        w->AddGraphicItem("Wide", CUIK_GRAPHICITEM_TEXT, RECT{20, top, 220, top + 20}, 0, id, nullptr);
        CUIKGraphicItem* t = w->GetGraphicItem(id);
        t->SetColors(black, white, 0, 0, 0);
        t->SetXAlign(align);
        t->SetXAlign(5);  // ignored
    }
    w->DrawGraphicItems();
    CDC* dc = w->GetWnd()->GetDC();
    dc->SelectObject(GetUIFont(0));
    int width = dc->GetTextExtent("Wide").cx;
    w->GetWnd()->ReleaseDC(dc);
    ASSERT_GT(width, 0);
    // The left text starts its cell at left + 5, the right one at right - 5 -
    // width: the same ink, shifted by the difference.
    std::vector<int> left, right;
    uiktest::ClientShot shot(h);
    for (int y = 0; y < 20; ++y) {
        for (int x : shot.Ink(10 + y, 20, 220, black)) left.push_back(x);
        for (int x : shot.Ink(40 + y, 20, 220, black)) right.push_back(x);
    }
    ASSERT_FALSE(left.empty());
    ASSERT_EQ(left.size(), right.size());
    int shift = (220 - 5 - width) - (20 + 5);
    for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(right[i] - left[i], shift);
    EXPECT_LE(*std::max_element(right.begin(), right.end()), 220 - 5 - 1);
    // A hidden text item draws nothing (and is still found).
    w->GetGraphicItem(2u)->Hide();
    CDC* clear = w->GetWnd()->GetDC();
    clear->FillSolidRect(0, 0, 300, 100, RGB(10, 20, 30));
    w->GetWnd()->ReleaseDC(clear);
    w->DrawGraphicItems();
    EXPECT_EQ(ClientPixel(h, 210, 50), RGB(10, 20, 30));
    EXPECT_EQ(ClientPixel(h, 210, 20), black);
    w->Release();
}

TEST_F(ItemTest, FramesBitmapsAndIcons) {
    CUIKWindow* w = MakeWindow("Pictures", RECT{0, 0, 300, 100});
    HWND h = w->GetWnd()->GetSafeHwnd();
    w->AddGraphicItem("frame", CUIK_GRAPHICITEM_FRAME, RECT{0, 0, 40, 40}, RGB(0, 128, 0), 1, nullptr);
    w->GetGraphicItem(1u)->SetBackColor(RGB(255, 0, 0));
    w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{50, 0, 150, 40}, 0, 2, nullptr);
    w->GetGraphicItem(2u)->SetBitmap(IDB_PLAY);
    w->DrawGraphicItems();
    EXPECT_EQ(ClientPixel(h, 0, 0), RGB(255, 0, 0));    // the outline
    EXPECT_EQ(ClientPixel(h, 20, 20), RGB(0, 128, 0));  // the fill
    CBitmap* play = GetUIBitmap(IDB_PLAY);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(play);
    COLORREF expected = mem.GetPixel(16, 9);
    mem.SelectObject(old);
    EXPECT_EQ(ClientPixel(h, 50 + 16, 9), expected);

    // A bitmap object resizes the item to its own size.
    w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{10, 10, 100, 30}, 0, 3, nullptr);
    auto* sixteen = new CBitmap;
    sixteen->CreateBitmap(16, 16, 1, 32, nullptr);
    w->GetGraphicItem(3u)->SetBitmap(sixteen, 1);
    EXPECT_EQ(CRect(w->GetGraphicItem(3u)->GetRect()), CRect(10, 10, 26, 26));
    w->GetGraphicItem(3u)->SetBitmap(IDB_BOMB);
    EXPECT_EQ(w->GetGraphicItem(3u)->GetBitmapObject(), nullptr);
    EXPECT_EQ(w->GetGraphicItem(3u)->GetBitmapID(), static_cast<int>(IDB_BOMB));
    w->Release();
}
