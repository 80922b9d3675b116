// CScrollBar, the scroll-bar members of CWnd and CImageList.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc_test_helpers.h"

using mfctest::Click;
using mfctest::R;

namespace {

// Logs scroll notifications in arrival order and does not pass them to CWnd, so a test can check
// the code, the position and the bar pointer just as the handler received them.
struct ScrollProbe : CWnd {
    struct Call {
        bool vertical;
        UINT code, pos;
        CScrollBar* bar;
    };
    std::vector<Call> calls;
    CScrollBar* own = nullptr;  // what GetScrollBarCtrl names for SB_VERT
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override { calls.push_back(Call{false, code, pos, bar}); }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override { calls.push_back(Call{true, code, pos, bar}); }
    // The scroll members of CWnd ask this hook which control stands in for a bar, and null sends
    // them to the window's own bar. Only SB_VERT can be redirected here, so SB_HORZ calls stay
    // with the window.
    CScrollBar* GetScrollBarCtrl(int bar) const override { return bar == SB_VERT ? own : nullptr; }
};

}  // namespace

TEST(MfcScrollBar, ControlClassMessagesAndParentHandler) {
    ScrollProbe parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(100, 100, 400, 300), nullptr, 0));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, R(20, 50, 220, 66), &parent, 102));
    char cls[32] = {};
    GetClassName(bar.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "ScrollBar");
    EXPECT_EQ(bar.GetDlgCtrlID(), 102);
    bar.SetScrollRange(0, 10);
    // SetScrollPos returns the position before the call, 0 for a fresh bar, and not the new one.
    EXPECT_EQ(bar.SetScrollPos(7), 0);
    EXPECT_EQ(bar.GetScrollPos(), 7);
    int lo = -1, hi = -1;
    bar.GetScrollRange(&lo, &hi);
    EXPECT_EQ(hi, 10);
    // cbSize stays zero here because the MFC members fill it in before they pass the structure on.
    SCROLLINFO si{};
    si.fMask = SIF_PAGE;
    si.nPage = 4;
    EXPECT_TRUE(bar.SetScrollInfo(&si));
    // The limit is the highest position that still shows a full page: 10 - 4 + 1 = 7. The position
    // set earlier is also 7, so setting the page does not move it.
    EXPECT_EQ(bar.GetScrollLimit(), 7);
    SCROLLINFO back{};
    EXPECT_TRUE(bar.GetScrollInfo(&back));
    EXPECT_EQ(back.nPage, 4u);
    EXPECT_EQ(back.nPos, 7);
    EXPECT_TRUE(bar.EnableScrollBar(ESB_DISABLE_BOTH));
    EXPECT_TRUE(bar.EnableScrollBar(ESB_ENABLE_BOTH));
    // A click on its right arrow reaches the parent's handler with the bar object.
    Click(100 + 212, 100 + 58);
    // The bar covers x 20 to 220 and y 50 to 66 of a parent whose corner is at screen (100, 100),
    // so the click at (212, 58) falls on the arrow at its right end. The press gives the line code
    // and the release gives SB_ENDSCROLL, hence two calls.
    ASSERT_EQ(parent.calls.size(), 2u);
    EXPECT_FALSE(parent.calls[0].vertical);
    EXPECT_EQ(parent.calls[0].code, static_cast<UINT>(SB_LINERIGHT));
    EXPECT_EQ(parent.calls[0].bar, &bar);
    EXPECT_EQ(parent.calls[1].code, static_cast<UINT>(SB_ENDSCROLL));
    bar.ShowScrollBar(FALSE);
    EXPECT_FALSE(bar.IsWindowVisible());
}

TEST(MfcScrollBar, WindowMembersWorkOnTheOwnBarOrTheNamedControl) {
    ScrollProbe w;
    ASSERT_TRUE(
        w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, R(10, 10, 210, 110), nullptr, 0));
    SCROLLINFO si{};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = 95;
    EXPECT_TRUE(w.SetScrollInfo(SB_VERT, &si));
    // With the range 0 to 99 and a page of 20 the last position is 99 - 20 + 1 = 80, so the
    // requested 95 is clamped.
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 80);
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 80);
    SCROLLINFO back{};
    EXPECT_TRUE(w.GetScrollInfo(SB_VERT, &back, SIF_PAGE));
    EXPECT_EQ(back.nPage, 20u);
    EXPECT_EQ(w.SetScrollPos(SB_HORZ, 30), 0);
    int lo = -1, hi = -1;
    w.GetScrollRange(SB_HORZ, &lo, &hi);
    // The horizontal bar was never given a range, so it still has the default of 0 to 100 that
    // Windows gives a window's own bars.
    EXPECT_EQ(hi, 100);
    // EnableScrollBarCtrl without a control shows or hides the window's own bar.
    CRect c;
    w.GetClientRect(&c);
    // The popup has no border, so its 200 pixels lose just the 16 of the vertical bar.
    EXPECT_EQ(c.Width(), 184);
    w.EnableScrollBarCtrl(SB_VERT, FALSE);
    w.GetClientRect(&c);
    EXPECT_EQ(c.Width(), 200);
    w.EnableScrollBarCtrl(SB_VERT, TRUE);
    w.GetClientRect(&c);
    EXPECT_EQ(c.Width(), 184);
    // The window's own bar sends WM_VSCROLL with no control.
    Click(10 + 192, 10 + 76);  // its down arrow (the client is 84 high: arrows 0..15 and 68..83)
    ASSERT_FALSE(w.calls.empty());
    EXPECT_TRUE(w.calls[0].vertical);
    EXPECT_EQ(w.calls[0].code, static_cast<UINT>(SB_LINEDOWN));
    EXPECT_EQ(w.calls[0].bar, nullptr);
    // With a control named for the vertical bar, the members go to it.
    CScrollBar side;
    ASSERT_TRUE(side.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, R(0, 0, 16, 80), &w, 7));
    w.own = &side;
    // The old position comes back as 0 and not 80, which shows that the call reached the new
    // control and not the window's bar.
    EXPECT_EQ(w.SetScrollPos(SB_VERT, 33), 0);
    EXPECT_EQ(side.GetScrollPos(), 33);
    EXPECT_EQ(::GetScrollPos(w.m_hWnd, SB_VERT), 80);  // the own bar is untouched
    // With a control named, the same member disables the control where it hid the window's bar
    // before.
    w.EnableScrollBarCtrl(SB_VERT, FALSE);
    EXPECT_FALSE(side.IsWindowEnabled());
    // side is declared after w and so is destroyed first; clearing the pointer keeps w from naming
    // a dead object during its own teardown.
    w.own = nullptr;
}

namespace {

// Fills the caller's empty CBitmap and returns its address, so the call can be passed straight to
// Add. The caller keeps ownership.
CBitmap* Strip(CBitmap& bmp, COLORREF key) {
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CDC* ref = &screen;
    // A colour bitmap: three 11 x 11 images, red, green, blue, each with a key-coloured top row.
    HDC any = ::GetDC(nullptr);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // one compatible with that would lose the colours.
    bmp.Attach(::CreateCompatibleBitmap(any, 33, 11));
    ::ReleaseDC(nullptr, any);
    CBitmap* old = ref->SelectObject(&bmp);
    const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int k = 0; k < 3; ++k) {
        CBrush b(colours[k]);
        CRect r(11 * k, 0, 11 * k + 11, 11);
        ref->FillRect(&r, &b);
        CBrush kb(key);
        // Painted after the body so that it covers row 0. FillRect leaves out the right and bottom
        // edges, so image 2 spans x 22 to 32.
        CRect top(11 * k, 0, 11 * k + 11, 1);
        ref->FillRect(&top, &kb);
    }
    // The bitmap must leave the DC before it is used elsewhere, since a bitmap can be selected
    // into one DC at a time.
    ref->SelectObject(old);
    return &bmp;
}

}  // namespace

TEST(MfcImageList, CreateAddDrawAndHandles) {
    const COLORREF key = RGB(0x20, 0x20, 0x20);
    CImageList list;
    ASSERT_TRUE(list.Create(11, 11, ILC_COLOR24 | ILC_MASK, 5, 1));
    EXPECT_FALSE(list.Create(11, 11, ILC_COLOR24, 1, 1));  // one list per object
    CBitmap bmp;
    // Add returns the index of the first new image and cuts the strip by the list's width: 33 / 11
    // gives three images.
    EXPECT_EQ(list.Add(Strip(bmp, key), key), 0);
    EXPECT_EQ(list.GetImageCount(), 3);
    // Drawn into a white memory DC: the key row keeps the white.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    HDC any = ::GetDC(nullptr);
    surface.Attach(::CreateCompatibleBitmap(any, 20, 20));
    ::ReleaseDC(nullptr, any);
    CBitmap* old = dc.SelectObject(&surface);
    dc.PatBlt(0, 0, 20, 20, WHITENESS);
    EXPECT_TRUE(list.Draw(&dc, 1, CPoint(2, 2), ILD_NORMAL));
    // Image 1 is drawn at (2, 2), so its masked key row lands on y = 2 and its first green row on
    // y = 3.
    EXPECT_EQ(dc.GetPixel(5, 2), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(5, 3), RGB(0, 255, 0));
    dc.SelectObject(old);
    // Handle maps: the attached object, or a temporary wrapper that never destroys.
    HIMAGELIST h = list.GetSafeHandle();
    EXPECT_EQ(CImageList::FromHandle(h), &list);
    HIMAGELIST other = ImageList_Create(4, 4, ILC_COLOR32, 1, 1);
    CImageList* tmp = CImageList::FromHandle(other);
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(CImageList::FromHandlePermanent(other), nullptr);
    // This deletes the wrapper, so tmp must not be used afterwards, while the image list behind it
    // lives on.
    CImageList::DeleteTempMap();
    EXPECT_EQ(ImageList_GetImageCount(other), 0);  // still a list (with no images)
    // Success here shows that the handle was still live. The count of zero alone would not, as a
    // destroyed list also reports zero further down.
    EXPECT_TRUE(ImageList_Destroy(other));
    // A copy and a merge.
    CImageList copy;
    ASSERT_TRUE(copy.Create(&list));
    EXPECT_EQ(copy.GetImageCount(), 3);
    CImageList merged;
    // Image 2 is laid over image 0 with an offset of 3 to the right, so the merged width is 11 + 3
    // = 14.
    ASSERT_TRUE(merged.Create(list, 0, list, 2, 3, 0));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(merged, &cx, &cy);
    EXPECT_EQ(cx, 14);
    // Detach hands the list over; the object no longer destroys it.
    HIMAGELIST taken = copy.Detach();
    EXPECT_EQ(copy.GetSafeHandle(), nullptr);
    EXPECT_FALSE(copy.DeleteImageList());
    EXPECT_EQ(ImageList_GetImageCount(taken), 3);
    CImageList again;
    // Attach takes over the ownership that Detach gave up, so DeleteImageList may now destroy the
    // list.
    EXPECT_TRUE(again.Attach(taken));
    EXPECT_TRUE(again.DeleteImageList());
    EXPECT_EQ(ImageList_GetImageCount(taken), 0);
    // The destructor destroys what is attached.
    {
        CImageList scoped;
        scoped.Create(8, 8, ILC_COLOR32, 1, 1);
        h = scoped.m_hImageList;
        EXPECT_EQ(ImageList_GetImageCount(h), 0);
        // Growing the list succeeds only on a live handle, so the same call after the scope tells
        // whether the destructor ran ImageList_Destroy.
        EXPECT_TRUE(ImageList_SetImageCount(h, 2));
    }
    EXPECT_FALSE(ImageList_SetImageCount(h, 2));
}

TEST(MfcImageList, DragMembersDrawOverTheWindowAndPutItBack) {
    const COLORREF key = RGB(0x20, 0x20, 0x20);
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, R(0, 0, 100, 80), nullptr, 0));
    // Pending messages are handled first, so that a late paint does not make the pictures before
    // and after differ.
    WinPumpMessages();
    std::vector<std::uint32_t> before, during, after;
    int pw = 0, ph = 0;
    WinReadWindowPixels(w.m_hWnd, &before, &pw, &ph);
    CImageList list;
    list.Create(11, 11, ILC_COLOR24 | ILC_MASK, 3, 1);
    CBitmap bmp;
    list.Add(Strip(bmp, key), key);
    EXPECT_TRUE(list.SetDragCursorImage(0, CPoint(0, 0)));
    EXPECT_TRUE(list.BeginDrag(0, CPoint(0, 0)));
    EXPECT_TRUE(CImageList::DragEnter(&w, CPoint(30, 30)));
    EXPECT_TRUE(CImageList::DragMove(CPoint(40, 35)));
    WinReadWindowPixels(w.m_hWnd, &during, &pw, &ph);
    // The image's corner is at (40, 35), so pixel (45, 36) is its column 5, row 1. The pixels hold
    // red in the high byte, unlike a COLORREF, and the mask drops the top byte.
    EXPECT_EQ(during[static_cast<size_t>(36) * pw + 45] & 0xFFFFFF, 0xFF0000u);  // red image, below its key row
    CPoint at, hot;
    CImageList* drag = CImageList::GetDragImage(&at, &hot);
    ASSERT_NE(drag, nullptr);
    // The position reported is the one from DragMove, not the 30 given to DragEnter.
    EXPECT_EQ(at.x, 40);
    EXPECT_TRUE(CImageList::DragShowNolock(FALSE));
    EXPECT_TRUE(CImageList::DragShowNolock(TRUE));
    // Leaving takes the image off the window, which the comparison with the first picture relies
    // on.
    EXPECT_TRUE(CImageList::DragLeave(&w));
    CImageList::EndDrag();
    WinReadWindowPixels(w.m_hWnd, &after, &pw, &ph);
    EXPECT_EQ(after, before);
}
