// The plain list control: finding and deleting by data or text, selection,
// the item the last press hit, colours, and what its parent hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uikit/UIKListCtrl.h"
#include "uikit/UIKResult.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"

using namespace uiktest;

namespace {

// The log of the parent's messages, with the key records of its NM_KEYDOWN
// notifications copied while they lived.
struct KeyLog : HookLog {
    // Records the key notifications, then hands the message to HookLog, so KeyLog adds to that log
    // and replaces none of it.
    LRESULT HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override {
        // A null lParam is ruled out before the header is read, and the code is compared before
        // the cast to NMKEY, because only a key notification has key fields after its NMHDR. The
        // push copies the whole record, as the pointer is good only during this call.
        if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(NM_KEYDOWN))
            keys.push_back(*reinterpret_cast<NMKEY*>(lParam));
        return HookLog::HandleWindowMessage(window, message, wParam, lParam);
    }
    // One record per NM_KEYDOWN, in order of arrival. No test clears it, so its size counts the
    // key notifications since the fixture was made.
    std::vector<NMKEY> keys;
};

// Gives each test a fresh, empty list inside a hooked parent. The list's client points run to
// about 300 across and 200 down, which is why the tests can use (250, 180) as a spot far from the
// first item.
class ListCtrlTest : public WindowTest {
protected:
    // The hook is set before the list is made, so messages from its creation can be in the log
    // already. A test that counts messages has to clear the log first.
    void SetUp() override {
        WindowTest::SetUp();
        parent = MakeWindow("panel", CRect(0, 0, 400, 300));
        parent->SetMessageHook(&hook);
        parent->SetActivatable(1);
        // The rectangle gives corners, not a size: 310 - 10 by 210 - 10 makes 300 x 200. The 77 is
        // the control id that the press test finds again in the click message and in the key
        // notification.
        list = new CUIKListCtrl(CRect(10, 10, 310, 210), 0, parent, 77);
    }
    // The child goes first, while its parent still exists. The hook is taken off before the parent
    // is released, so the parent's end is not logged.
    void TearDown() override {
        list->Release();
        parent->SetMessageHook(nullptr);
        parent->Release();
        WindowTest::TearDown();
    }
    // The raw handle, for tests that send messages straight to the control or read its pixels.
    HWND List() { return list->GetWindow()->GetSafeHwnd(); }

    KeyLog hook;
    CUIKWindow* parent = nullptr;
    CUIKListCtrl* list = nullptr;
};

TEST_F(ListCtrlTest, FindAndDeleteTakeTheFirstMatchInListOrder) {
    // On an empty list the find and both deletes answer -1. Once there are items, a delete that
    // matches nothing answers -23 instead, so a caller must not test for -1 alone.
    EXPECT_EQ(list->FindItem(7), -1);
    EXPECT_EQ(list->DeleteItemByData(7), -1);
    EXPECT_EQ(list->DeleteItemByText("x"), -1);
    // Each insert asks for index 0, which by itself would leave Alpha, Gamma, Beta. The order
    // checked below shows that sorting overrides the index asked for.
    list->InsertItem(0, "Beta", -1, 7);
    list->InsertItem(0, "Gamma", -1, 9);
    list->InsertItem(0, "Alpha", -1, 7);
    CString text;
    std::vector<std::string> order;
    for (int i = 0; i < list->GetItemCount(); ++i) order.push_back(list->GetItemText(&text, i, 0)->GetString());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Beta", "Gamma"})) << "kept sorted";
    // Alpha and Beta both carry 7. Alpha is at index 0 and wins, although Beta was inserted first.
    EXPECT_EQ(list->FindItem(7), 0);
    EXPECT_EQ(list->FindItem(8), -1);
    EXPECT_EQ(list->DeleteItemByData(8), -23);
    // Takes out Alpha alone. Beta has the same data but stays and moves up to index 0.
    EXPECT_EQ(list->DeleteItemByData(7), 0);
    EXPECT_EQ(*list->GetItemText(&text, 0, 0), CString("Beta"));
    EXPECT_EQ(list->DeleteItemByText("gamma"), -23) << "texts compare exactly";
    EXPECT_EQ(list->DeleteItemByText("Gamma"), 0);
    EXPECT_EQ(list->GetItemCount(), 1);
    // The survivor is Beta, still with its own data after two deletes around it.
    EXPECT_EQ(list->GetItemData(0), 7u);
    // One item is left, so index 5 is past the end and gets the same -23 as a failed match.
    EXPECT_EQ(list->DeleteItem(5), -23);
}

// An item given an image shows that image; one given -1 takes none of it.
TEST_F(ListCtrlTest, AnItemInsertedWithAnImageShowsIt) {
    list->InsertItem(0, "with", 1, 5);
    list->InsertItem(1, "without", -1, 6);
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    // The index is looked up by data because the list sorts its items, so the index given to
    // InsertItem need not be where the item ended up.
    item.iItem = list->FindItem(5);
    ASSERT_TRUE(list->GetWindow()->GetItem(&item));
    EXPECT_EQ(item.iImage, 1);
    // The first GetItem wrote into this structure, so it is reset before the second query.
    item = LVITEM{};
    item.mask = LVIF_IMAGE;
    item.iItem = list->FindItem(6);
    ASSERT_TRUE(list->GetWindow()->GetItem(&item));
    // The -1 must not be stored as the item's image index. Which other value the control reports
    // is left open.
    EXPECT_NE(item.iImage, -1);
}

TEST_F(ListCtrlTest, SelectionByIndexes) {
    // The texts arrive in sorted order already, so a to d sit at indexes 0 to 3 and the numbers
    // below can be relied on.
    for (const char* t : {"a", "b", "c", "d"}) list->InsertItem(list->GetItemCount(), t, -1, 0);
    // Listed out of order on purpose: the selection comes back in list order, 1 and then 3.
    int chosen[] = {3, 1};
    EXPECT_EQ(list->SelectItems(2, chosen), 0);
    EXPECT_EQ(list->GetSelectedCount(), 2);
    // GetSelectedItems is given no array size, so the caller must provide enough room. Four places
    // hold the whole list, and the -1 filling would show a place that was not written.
    int out[4] = {-1, -1, -1, -1};
    list->GetSelectedItems(out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 3);
    // A selected item answers 2, the value of LVIS_SELECTED, so callers should test for nonzero
    // and not compare with TRUE.
    EXPECT_EQ(list->IsItemSelected(1), 2);
    EXPECT_EQ(list->IsItemSelected(0), 0);
    // Asking about an index past the end gives a plain "not selected", while trying to select it
    // reports NothingDone.
    EXPECT_EQ(list->IsItemSelected(9), 0);
    EXPECT_EQ(list->SetItemSelected(9, TRUE), UIKResult::NothingDone);
    EXPECT_EQ(list->SetItemSelected(0, TRUE), 0);
    // SetItemSelected adds to the selection: 1 and 3 were chosen, and 0 makes three.
    EXPECT_EQ(list->GetSelectedCount(), 3);
    // A new choice takes the selection from every item it does not list.
    int only[] = {2};
    EXPECT_EQ(list->SelectItems(1, only), 0);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->IsItemSelected(2), 2);
    // Selects two items again, so that DeselectAll has something to clear.
    list->SelectItems(2, chosen);
    list->DeselectAll();
    EXPECT_EQ(list->GetSelectedCount(), 0);
}

TEST_F(ListCtrlTest, APressRemembersTheItemItHitAndTellsTheParent) {
    list->InsertItem(0, "Cube", -1, 41);
    // These starting values differ from what a hit or a miss gives, so the later checks prove that
    // the call wrote them.
    int index = 5;
    CUIKString text("old");
    DWORD data = 0;
    EXPECT_EQ(list->GetClickedItem(&index, &text, &data), -23) << "no press yet";
    RECT item;
    // The label's rectangle is used because its middle surely lies on the item, whatever the font
    // or view.
    ASSERT_TRUE(list->GetWindow()->GetItemRect(0, &item, LVIR_LABEL));
    Click(List(), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    EXPECT_EQ(list->GetClickedItem(&index, &text, &data), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(text, CString("Cube"));
    EXPECT_EQ(data, 41u);
    std::vector<UINT> heard = hook.Framework();
    // Searched for and not compared with the whole log, since a press may send the parent other
    // messages too.
    EXPECT_NE(std::find(heard.begin(), heard.end(), CUIKWM_ACTIVATE), heard.end());
    // The list's own press loop may take the release; one that arrives is told.
    hook.messages.clear();
    ::SendMessage(List(), WM_LBUTTONUP, 0, MAKELPARAM(item.left + 2, item.top + 2));
    heard = hook.Framework();
    ASSERT_EQ(std::count(heard.begin(), heard.end(), CUIKWM_CLICK), 1);
    // The click message names its sender by control id in wParam.
    EXPECT_EQ(hook.Of(CUIKWM_CLICK)[0].wParam, 77u);
    // Only presses look for the item: a release elsewhere keeps it.
    ::SendMessage(List(), WM_LBUTTONUP, 0, MAKELPARAM(250, 180));
    EXPECT_EQ(list->GetClickedItem(&index, &text, &data), 0);
    EXPECT_EQ(index, 0);
    // Empty space: nothing hit.
    Click(List(), 250, 180);
    // A press that misses replaces the remembered item. The index and the text are overwritten as
    // well, so a caller cannot count on keeping its old values.
    EXPECT_EQ(list->GetClickedItem(&index, &text, &data), -23);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(text, CString(""));
    // A right press looks for the item too.
    ::SendMessage(List(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(item.left + 2, item.top + 2));
    ::SendMessage(List(), WM_RBUTTONUP, 0, MAKELPARAM(item.left + 2, item.top + 2));
    EXPECT_EQ(list->GetClickedItem(&index, &text, &data), 0);
    EXPECT_EQ(index, 0);
    // A key goes to the parent, then as NM_KEYDOWN.
    hook.messages.clear();
    // The codes from the presses are dropped so that front() below is the first one the key
    // caused. The key records need no clearing, as no key came before.
    hook.notifyCodes.clear();
    // Both halves of this value are nonzero, so losing either one on the way to the parent would
    // show.
    constexpr LPARAM kKeyFlags = 0x00530001;
    ::SendMessage(List(), WM_KEYDOWN, VK_DELETE, kKeyFlags);
    // Exactly one copy reaches the parent, with wParam and lParam unchanged.
    ASSERT_EQ(hook.Of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(hook.Of(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_DELETE));
    EXPECT_EQ(hook.Of(WM_KEYDOWN)[0].lParam, kKeyFlags);
    ASSERT_FALSE(hook.notifyCodes.empty());
    EXPECT_EQ(hook.notifyCodes.front(), static_cast<UINT>(NM_KEYDOWN));
    ASSERT_EQ(hook.keys.size(), 1u);
    EXPECT_EQ(hook.keys[0].hdr.hwndFrom, List());
    EXPECT_EQ(hook.keys[0].hdr.idFrom, 77u);
    EXPECT_EQ(hook.keys[0].nVKey, static_cast<UINT>(VK_DELETE));
    // uFlags carries the whole lParam, low half included.
    EXPECT_EQ(hook.keys[0].uFlags, static_cast<UINT>(kKeyFlags));
}

TEST_F(ListCtrlTest, ColoursAndCustomDraw) {
    EXPECT_EQ(list->GetWindow()->GetBrush(), GetUIBrush(200)) << "before the colours are set";
    // The checks below show what the first three values do: the first is the background, the
    // second and third are the text and background of a selected item.
    list->SetColors(0x101010, 0x00FF00, 0x202020, 0, 0);
    COLORREF c[5];
    list->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
    EXPECT_EQ(c[0], 0x101010u);
    EXPECT_EQ(c[1], 0x00FF00u);
    EXPECT_EQ(c[2], 0x202020u);
    EXPECT_EQ(c[3], 0u);
    // Setting the colours also replaces the window's brush, which is what later erases the
    // background.
    EXPECT_EQ(list->GetWindow()->GetBrush(), GetUIBrush(0x101010));
    // The draw stages are sent by hand with a zeroed structure, so the answers are checked without
    // a real paint and without a device context.
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    // This answer matters: without CDRF_NOTIFYITEMDRAW the control would not ask about single
    // items, and the selection colours would never be applied.
    EXPECT_EQ(::SendMessage(List(), CUIKWM_CUSTOMDRAW, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_NOTIFYITEMDRAW);
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.uItemState = CDIS_SELECTED;
    // CDRF_NEWFONT tells the control that the item's drawing attributes were changed.
    EXPECT_EQ(::SendMessage(List(), CUIKWM_CUSTOMDRAW, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_NEWFONT);
    EXPECT_EQ(cd.clrText, 0x00FF00u);
    EXPECT_EQ(cd.clrTextBk, 0x202020u);
    cd.nmcd.uItemState = 0;
    // An item that is not selected is left to the control's default drawing. The structure still
    // holds the earlier colours, so only the answer is checked.
    EXPECT_EQ(::SendMessage(List(), CUIKWM_CUSTOMDRAW, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_DODEFAULT);
    // The background is erased in colour 1.
    list->InsertItem(0, "x", -1, 0);
    WinPumpMessages();
    ::RedrawWindow(List(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The point lies far from the short label of the only item, so it shows bare background.
    EXPECT_EQ(ClientPixel(List(), 150, 120), 0x101010u);
    EXPECT_WINDOW_PICTURE(List(), "authoring/uikit/tests/pictures/list-control-coloured.png");
}

TEST_F(ListCtrlTest, ClearLeavesTheCallersImageListsAlive) {
    CImageList normal, small;
    // The initial size of 1 only reserves room; the list still holds no image, which is why the
    // count below is 0.
    ASSERT_TRUE(normal.Create(32, 32, ILC_COLOR32, 1, 1));
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(list->SetImageLists(&normal, &small), 0);
    // Both lists came from the caller, so the wrapper counts them as external.
    EXPECT_EQ(list->UsesExternalLists(), 1);
    EXPECT_EQ(list->GetWindow()->GetImageList(LVSIL_SMALL), &small);
    list->InsertItem(0, "a", -1, 0);
    EXPECT_EQ(list->Clear(), 0);
    EXPECT_EQ(list->GetItemCount(), 0);
    // Clear detaches the lists from the window as well as removing the items. The caller still
    // owns them, and their handles stay valid until the two locals go out of scope.
    EXPECT_EQ(list->GetWindow()->GetImageList(LVSIL_SMALL), nullptr);
    EXPECT_NE(normal.GetSafeHandle(), nullptr);
    EXPECT_EQ(normal.GetImageCount(), 0);
    // With one of the pair null the call still returns 0, but the lists do not count as external.
    EXPECT_EQ(list->SetImageLists(nullptr, &small), 0);
    EXPECT_EQ(list->UsesExternalLists(), 0);
    // Icons made on demand go into lists of the wrapper's own.
    EXPECT_EQ(list->AddIcon(532, 2), 0);
    EXPECT_EQ(list->AddIcon(532, 5), -1);
    EXPECT_NE(list->GetWindow()->GetImageList(LVSIL_NORMAL), &normal);
    // One image after two calls: the refused second AddIcon added nothing.
    EXPECT_EQ(list->GetWindow()->GetImageList(LVSIL_SMALL)->GetImageCount(), 1);
}

// Each view setter leaves the window in its view, sorted or not, and the
// window shows the new view once its messages are handled.
TEST_F(ListCtrlTest, TheViewSettersChangeTheStyleAndTheWindowRedraws) {
    EXPECT_EQ(list->GetClassID(), UIK_CLASS_LISTCTRL);
    for (const char* name : {"delta", "alpha", "charlie", "bravo"}) list->InsertItem(list->GetItemCount(), name, -1, 0);
    // One setter and the style it must leave: the view type, the bits that must all be set and the
    // bits that must all be clear. A 0 in either mask checks nothing.
    struct Case {
        const char* name;
        void (CUIKListCtrl::*set)();
        DWORD type;
        DWORD on;
        DWORD off;
    };
    const DWORD sorted = LVS_SORTASCENDING | LVS_AUTOARRANGE;
    // The order is part of the test, as all cases run on one list. SetIconView follows each sorted
    // report or list view and so has sorting bits to remove, and SetUnsorted comes right after the
    // sorted icon view for the same reason.
    const Case cases[] = {
        {"icon", &CUIKListCtrl::SetIconView, LVS_ICON, LVS_SHOWSELALWAYS, sorted},
        {"sorted report", &CUIKListCtrl::SetSortedReportView, LVS_REPORT, sorted, 0},
        {"icon again", &CUIKListCtrl::SetIconView, LVS_ICON, LVS_SHOWSELALWAYS, sorted},
        {"sorted list", &CUIKListCtrl::SetSortedListView, LVS_LIST, sorted, 0},
        {"icon once more", &CUIKListCtrl::SetIconView, LVS_ICON, LVS_SHOWSELALWAYS, sorted},
        {"sorted icon", &CUIKListCtrl::SetSortedIconView, LVS_ICON, sorted, 0},
        {"unsorted", &CUIKListCtrl::SetUnsorted, LVS_ICON, 0, sorted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (list->*c.set)();
        const DWORD style = static_cast<DWORD>(::GetWindowLong(List(), GWL_STYLE));
        // LVS_ICON is 0 and cannot be tested as a bit, so the type is compared under its mask.
        EXPECT_EQ(style & LVS_TYPEMASK, c.type);
        EXPECT_EQ(style & c.on, c.on);
        EXPECT_EQ(style & c.off, 0u);
    }
    EXPECT_EQ(list->Draw(), 0);
    // From the list view to the icon view: drawn anew at the next paint.
    list->SetSortedListView();
    // Repaints the parent and its children before returning, so the first shot shows a finished
    // list view.
    parent->GetWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinPumpMessages();
    // Samples every second pixel both ways, 150 x 100 values, from a new shot on each call.
    auto pixels = [&] {
        ClientShot shot(List());
        std::vector<COLORREF> out;
        for (int y = 0; y < 200; y += 2)
            for (int x = 0; x < 300; x += 2) out.push_back(shot.At(x, y));
        return out;
    };
    const std::vector<COLORREF> asList = pixels();
    EXPECT_WINDOW_PICTURE(List(), "authoring/uikit/tests/pictures/list-control-sorted-list-view.png");
    list->SetIconView();
    // Only the waiting messages are handled here, with no forced repaint, so the new picture
    // proves that the setter itself caused the redraw.
    WinPumpMessages();
    const std::vector<COLORREF> asIcons = pixels();
    EXPECT_NE(asIcons, asList);
    EXPECT_WINDOW_PICTURE(List(), "authoring/uikit/tests/pictures/list-control-icon-view.png");
    parent->GetWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinPumpMessages();
    // A full repaint must change nothing. A difference would mean that the earlier paint had left
    // parts of the list view behind.
    EXPECT_EQ(pixels(), asIcons);
}

// A bitmap found by name: 32 x 16, its left 8 columns black, the rest red.
HBITMAP TwoColourBitmap(HINSTANCE, LPCSTR name) {
    // The integer test must come first: such a name is a number in a pointer, and building a
    // string from it would read a bad address.
    if (IS_INTRESOURCE(name) || std::string(name) != "TwoColours") return nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC m = ::CreateCompatibleDC(screen);
    // Made to match the screen and not the memory context, which starts with a monochrome bitmap
    // and would give a bitmap without red.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 32, 16);
    // The old bitmap is kept so it can be selected back, which frees the new one from the context
    // before it is handed out.
    HGDIOBJ old = ::SelectObject(m, bitmap);
    // Right edges are not included, so black covers columns 0 to 7 and red 8 to 31.
    RECT left{0, 0, 8, 16}, right{8, 0, 32, 16};
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0)), red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(m, &left, black);
    ::FillRect(m, &right, red);
    ::DeleteObject(black);
    ::DeleteObject(red);
    ::SelectObject(m, old);
    ::DeleteDC(m);
    ::ReleaseDC(nullptr, screen);
    // The handle passes to the caller; only the brushes and the contexts are cleaned up here.
    return bitmap;
}

// Lists made from a named bitmap take black as its see-through colour.
TEST_F(ListCtrlTest, ListsMadeFromANamedBitmapSeeThroughBlack) {
    // The loader is shared by all CBitmap objects, so it is put back right after the one call that
    // needs it, before an ASSERT could leave the test early.
    CBitmap::BitmapLoader saved = CBitmap::SetBitmapLoader(&TwoColourBitmap);
    EXPECT_GE(list->AddBitmapByName("TwoColours", 2), 0);
    CBitmap::SetBitmapLoader(saved);
    CImageList* small = list->GetWindow()->GetImageList(LVSIL_SMALL);
    ASSERT_NE(small, nullptr);
    ASSERT_GE(small->GetImageCount(), 2);
    HDC screen = ::GetDC(nullptr);
    HDC m = ::CreateCompatibleDC(screen);
    // Stays selected in the context, so it can be deleted only after the context is.
    HBITMAP target = ::CreateCompatibleBitmap(screen, 16, 16);
    ::SelectObject(m, target);
    RECT all{0, 0, 16, 16};
    // Neither black nor red, so a see-through pixel cannot be mistaken for a drawn one.
    HBRUSH grey = ::CreateSolidBrush(RGB(90, 90, 90));
    ::FillRect(m, &all, grey);
    ::ImageList_Draw(small->GetSafeHandle(), 0, m, 0, 0, ILD_NORMAL);
    // Image 0 is the bitmap's left part: column 3 falls in the black strip and column 12 in the
    // red.
    EXPECT_EQ(::GetPixel(m, 3, 8), RGB(90, 90, 90)) << "black lets the background show";
    EXPECT_EQ(::GetPixel(m, 12, 8), RGB(255, 0, 0));
    ::DeleteObject(grey);
    ::DeleteDC(m);
    ::DeleteObject(target);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace
