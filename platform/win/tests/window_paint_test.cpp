// Painting: update regions, WM_PAINT order, erasing, clipping of window DCs,
// scrolling, the non-client frame and window images.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "zelktest/TestSupport.h"
#include "zelktest/WindowPictures.h"
#include "window_helpers.h"

using namespace wtest;

namespace {

// Each window paints its whole client area in the colour kept in its user data.
LRESULT CALLBACK SolidProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    {
        // The inner scope releases the lock before painting starts. BeginPaint can send messages
        // back to this procedure, and locking the same std::mutex twice on one thread would hang.
        std::lock_guard<std::mutex> g(RecLock());
        Log().push_back(Rec{h, m, w, l, std::this_thread::get_id()});
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        // The colour is read at each paint, so a test can change the user data and tell from the
        // pixels whether a window has been painted since.
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA)));
        // The fill names the whole client area, but the DC from BeginPaint is clipped to the
        // update region, so pixels outside it stay as they are.
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// No background brush is set, so the colours come from WM_PAINT alone. ASSERT_NE needs a function
// returning void, and on failure it leaves this helper but not the test that called it.
void RegisterSolid(UINT style = 0) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = SolidProc;
    wc.lpszClassName = "Solid";
    ASSERT_NE(RegisterClass(&wc), 0);
}

HWND Solid(HWND parent, DWORD style, int x, int y, int w, int h, COLORREF c) {
    HWND hwnd = CreateWindowEx(0, "Solid", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    // The colour can be set after creation because WM_PAINT waits until the thread pumps or asks
    // for an update.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    return hwnd;
}

std::vector<HWND> PaintOrder() {
    std::vector<HWND> v;
    // The log is filled before a window starts painting, so this gives the order in which paints
    // began.
    for (auto& r : RecordsOf(WM_PAINT)) v.push_back(r.hwnd);
    return v;
}

}  // namespace

TEST(WinPaint, ParentThenChildrenWithClipChildren) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 100, RGB(255, 0, 0));
    HWND a = Solid(top, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, RGB(0, 0, 255));
    HWND b = Solid(top, WS_CHILD | WS_VISIBLE, 100, 10, 50, 50, RGB(0, 255, 0));
    ClearLog();
    WinPumpMessages();
    // The parent paints first, then its children in the order they were created.
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top, a, b}));
    // Points are relative to the top window: (30, 30) lies in a, which spans 10 to 60, (120, 30)
    // in b, which starts at x = 100, and (199, 99) is the last pixel of the parent.
    EXPECT_EQ(Pixel(top, 5, 5), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(0, 0, 255));
    EXPECT_EQ(Pixel(top, 120, 30), Rgb(0, 255, 0));
    EXPECT_EQ(Pixel(top, 199, 99), Rgb(255, 0, 0));

    // Invalidating a child repaints only it.
    ClearLog();
    // New user data alone invalidates nothing; the repaint comes from the InvalidateRect that
    // follows.
    SetWindowLongPtr(a, GWLP_USERDATA, RGB(255, 255, 0));
    InvalidateRect(a, nullptr, TRUE);
    WinPumpMessages();
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{a}));
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(255, 255, 0));

    // Nothing invalid: no WM_PAINT at all.
    ClearLog();
    WinPumpMessages();
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_TRUE(PaintOrder().empty());
}

TEST(WinPaint, ClipChildrenKeepsChildPixelsWhenTheParentRepaints) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, RGB(255, 0, 0));
    Solid(top, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, RGB(0, 0, 255));
    WinPumpMessages();
    ClearLog();
    // The parent turns black, so any of its paint reaching the child's area would show up against
    // the blue.
    SetWindowLongPtr(top, GWLP_USERDATA, RGB(0, 0, 0));
    InvalidateRect(top, nullptr, TRUE);
    WinPumpMessages();
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top}));  // the child is excluded and not invalidated
    EXPECT_EQ(Pixel(top, 15, 15), Rgb(0, 0, 255));
    EXPECT_EQ(Pixel(top, 50, 50), Rgb(0, 0, 0));
}

TEST(WinPaint, WithoutClipChildrenInvalidationReachesChildren) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, RGB(255, 0, 0));
    HWND c = Solid(top, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, RGB(0, 0, 255));
    Solid(top, WS_CHILD | WS_VISIBLE, 70, 70, 20, 20, RGB(0, 255, 0));
    WinPumpMessages();
    ClearLog();
    // The rectangle meets the child at 10 to 30 but not the one at 70 to 90, so one child has to
    // repaint and the other must not.
    RECT r{0, 0, 40, 40};
    InvalidateRect(top, &r, TRUE);
    WinPumpMessages();
    // The parent paints over the child, which then paints itself again; the far child is untouched.
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top, c}));
    EXPECT_EQ(Pixel(top, 15, 15), Rgb(0, 0, 255));
}

// A child that clips its own children (a combo box over its edit field) is
// still painted over, children and all, by a parent that does not clip.
TEST(WinPaint, AParentThatDoesNotClipRepaintsGrandchildrenUnderAClippingChild) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, RGB(255, 0, 0));
    HWND mid = Solid(top, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 60, 30, RGB(0, 255, 0));
    HWND inner = Solid(mid, WS_CHILD | WS_VISIBLE, 5, 5, 20, 10, RGB(0, 0, 255));
    WinPumpMessages();
    // The inner child starts at 10 + 5 = 15 in the top window, so (20, 20) is inside it, while
    // (50, 20) lies in the middle window to its right.
    ASSERT_EQ(Pixel(top, 20, 20), Rgb(0, 0, 255));
    ClearLog();
    InvalidateRect(top, nullptr, TRUE);
    WinPumpMessages();
    // Depth first: each window paints before its own children, so the deepest one ends up on top.
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top, mid, inner}));
    EXPECT_EQ(Pixel(top, 20, 20), Rgb(0, 0, 255));
    EXPECT_EQ(Pixel(top, 50, 20), Rgb(0, 255, 0));
    // The clipping child's own invalidation still leaves its children alone.
    ClearLog();
    InvalidateRect(mid, nullptr, TRUE);
    WinPumpMessages();
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{mid}));
    EXPECT_EQ(Pixel(top, 20, 20), Rgb(0, 0, 255));
}

TEST(WinPaint, SiblingsClipEachOtherWithClipSiblings) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, RGB(0, 0, 0));
    Solid(top, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 50, 50, RGB(255, 0, 0));
    // The two siblings share the square from 25 to 50. The one created first is the upper one.
    HWND lower = Solid(top, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 25, 25, 50, 50, RGB(0, 255, 0));
    WinPumpMessages();
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(255, 0, 0));  // the upper sibling stays on top
    EXPECT_EQ(Pixel(top, 60, 60), Rgb(0, 255, 0));
    // Repainting the lower one alone is the real test: no later paint of the upper one would cover
    // up a mistake in the shared square.
    InvalidateRect(lower, nullptr, FALSE);
    WinPumpMessages();
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(255, 0, 0));
}

TEST(WinPaint, BeginPaintReportsTheUpdateAndValidates) {
    RegisterRecorder("Rec2", 0, nullptr);
    HWND top = CreateWindowEx(0, "Rec2", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Handles the first paint, so the update region is empty before the two rectangles go in.
    WinPumpMessages();
    RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, TRUE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    // The update rectangle is the box around both parts: left and top 10 from the first, right 70
    // and bottom 80 from the second.
    RECT want{10, 10, 70, 80};
    EXPECT_TRUE(EqualRect(&u, &want));
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // The region keeps the two parts separate: (30, 30) lies inside the box but in neither
    // rectangle.
    EXPECT_EQ(GetUpdateRgn(top, rgn, FALSE), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(rgn, 15, 15));
    EXPECT_FALSE(PtInRegion(rgn, 30, 30));
    DeleteObject(rgn);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(top, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &want));
    // One of the two invalidations asked for erasing, and that is enough for the whole update.
    EXPECT_TRUE(ps.fErase);  // no class brush, nobody erased
    EndPaint(top, &ps);
    // BeginPaint has emptied the update region, so there is nothing left to report.
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
    // ValidateRect removes only its part.
    InvalidateRect(top, nullptr, FALSE);
    RECT left{0, 0, 50, 100};
    ValidateRect(top, &left);
    GetUpdateRect(top, &u, FALSE);
    // Validating the left half of a fully invalid 100 x 100 window leaves x from 50 to 100.
    RECT right{50, 0, 100, 100};
    EXPECT_TRUE(EqualRect(&u, &right));
}

TEST(WinPaint, EraseUsesTheClassBrushAndPaintDrawsOnlyInTheUpdate) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 0));
    wc.lpszClassName = "Brushed";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top =
        CreateWindowEx(0, "Brushed", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr, nullptr, nullptr);
    WinPumpMessages();
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(0, 128, 0));
    // Draw black everywhere, then erase only a small area.
    HDC dc = GetDC(top);
    RECT all{0, 0, 60, 60};
    // Drawing through GetDC invalidates nothing, so the black stays until something asks for a
    // repaint.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(top, dc);
    RECT small{0, 0, 10, 10};
    InvalidateRect(top, &small, TRUE);
    WinPumpMessages();
    EXPECT_EQ(Pixel(top, 5, 5), Rgb(0, 128, 0));
    // The erase is clipped to the update rectangle, so the black outside the 10 x 10 corner
    // survives.
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(0, 0, 0));
    // The system colour form of a brush works as well.
    SetClassLongPtr(top, GCLP_HBRBACKGROUND, COLOR_WINDOW + 1);
    InvalidateRect(top, nullptr, TRUE);
    WinPumpMessages();
    // A class brush may be a colour index plus one; the added one keeps index 0 distinct from a
    // null brush.
    DWORD c = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(GetRValue(c), GetGValue(c), GetBValue(c)));
}

TEST(WinPaint, ChildDCsAreClippedToTheChild) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, RGB(255, 255, 255));
    HWND c = Solid(top, WS_CHILD | WS_VISIBLE, 20, 20, 30, 30, RGB(255, 255, 255));
    WinPumpMessages();
    HDC dc = GetDC(c);
    // Reaches past the child on all four sides, so just the clipping can hold the fill to its 30 x
    // 30 pixels, 20 to 49 in the top window.
    RECT huge{-100, -100, 300, 300};
    FillRect(dc, &huge, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(c, dc);
    EXPECT_EQ(Pixel(top, 20, 20), Rgb(0, 0, 0));  // the child's origin is its client corner
    EXPECT_EQ(Pixel(top, 49, 49), Rgb(0, 0, 0));
    EXPECT_EQ(Pixel(top, 19, 19), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(top, 50, 50), Rgb(255, 255, 255));
    // A hidden window draws nowhere.
    ShowWindow(c, SW_HIDE);
    // The parent repaints the place of the hidden child in white first; black found there
    // afterwards could come from the next fill alone.
    WinPumpMessages();
    dc = GetDC(c);
    FillRect(dc, &huge, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(c, dc);
    EXPECT_EQ(Pixel(top, 30, 30), Rgb(255, 255, 255));
    EXPECT_EQ(ReleaseDC(c, dc), 0);  // released once only
}

TEST(WinPaint, OwnDCIsKeptWithItsSettings) {
    RegisterSolid(CS_OWNDC);
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, RGB(0, 0, 0));
    HDC a = GetDC(top);
    // An ordinary DC would come back with default settings; reading this colour after a release
    // and a second GetDC shows that the same DC was kept.
    SetTextColor(a, RGB(1, 2, 3));
    ReleaseDC(top, a);
    HDC b = GetDC(top);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetTextColor(b), RGB(1, 2, 3));
    ReleaseDC(top, b);
    WinPumpMessages();  // painting goes through the same DC
    EXPECT_EQ(Pixel(top, 10, 10), Rgb(0, 0, 0));
    EXPECT_EQ(WindowFromDC(a), top);
}

TEST(WinPaint, UpdateWindowAndRedrawWindowPaintAtOnce) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, RGB(255, 0, 0));
    HWND c = Solid(top, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, RGB(0, 0, 255));
    ClearLog();
    // WM_PAINT arrives during this call, so the order is checked before any pumping. The child's
    // paint stays pending until the next pump.
    UpdateWindow(top);  // the window itself, not its children
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top}));
    WinPumpMessages();
    ClearLog();
    // RDW_UPDATENOW paints before the call returns, and with RDW_ALLCHILDREN the child is painted
    // as well.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top, c}));
    ClearLog();
    // The parent does not clip its children, so a plain invalidation would reach the child;
    // RDW_NOCHILDREN holds it back.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    WinPumpMessages();
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{top}));
    ClearLog();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
    // Validating before the pump cancels the pending update of the parent and the child, so no
    // WM_PAINT comes.
    RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    WinPumpMessages();
    EXPECT_TRUE(PaintOrder().empty());
    ClearLog();
    // Asks for a WM_PAINT although no part of the window is invalid.
    RedrawWindow(c, nullptr, nullptr, RDW_INTERNALPAINT);
    WinPumpMessages();
    EXPECT_EQ(PaintOrder(), (std::vector<HWND>{c}));
}

TEST(WinPaint, ScrollWindowMovesPixelsAndInvalidatesTheUncovered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
    HWND top =
        CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    WinPumpMessages();
    HDC dc = GetDC(top);
    // Column x gets red value x, so after a scroll each pixel tells which column it came from.
    for (int x = 0; x < 100; ++x) {
        RECT col{x, 0, x + 1, 100};
        HBRUSH b = CreateSolidBrush(RGB(x, 0, 0));
        FillRect(dc, &col, b);
        DeleteObject(b);
    }
    ReleaseDC(top, dc);
    ClearLog();
    RECT upd;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // Moving left by 10 makes column x show what was at x + 10: column 0 reads 10 and column 89
    // reads 99. Columns 90 to 99 have no source and are uncovered.
    int kind = ScrollWindowEx(top, -10, 0, nullptr, nullptr, rgn, &upd, SW_INVALIDATE);
    EXPECT_EQ(kind, SIMPLEREGION);
    RECT want{90, 0, 100, 100};
    EXPECT_TRUE(EqualRect(&upd, &want));
    EXPECT_TRUE(PtInRegion(rgn, 95, 50));
    EXPECT_FALSE(PtInRegion(rgn, 50, 50));
    DeleteObject(rgn);
    EXPECT_EQ(Pixel(top, 0, 50), Rgb(10, 0, 0));
    EXPECT_EQ(Pixel(top, 89, 50), Rgb(99, 0, 0));
    RECT u;
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &want));
    // A scroll rectangle limits what moves.
    ValidateRect(top, nullptr);
    RECT part{0, 0, 50, 50};
    // The same rectangle serves as scroll area and clip, so moving down by 5 uncovers just its top
    // strip, y from 0 to 5.
    ScrollWindowEx(top, 0, 5, &part, &part, nullptr, &upd, 0);
    RECT wantPart{0, 0, 50, 5};
    EXPECT_TRUE(EqualRect(&upd, &wantPart));
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));  // without SW_INVALIDATE nothing is invalidated
    // Column 20 has held 20 + 10 = 30 since the first scroll. A vertical move within a column of
    // one colour keeps that value, and (20, 70) lies below the scrolled part.
    EXPECT_EQ(Pixel(top, 20, 10), Rgb(30, 0, 0));
    EXPECT_EQ(Pixel(top, 20, 70), Rgb(30, 0, 0));
}

TEST(WinPaint, ScrollWindowMovesChildren) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, RGB(0, 0, 0));
    HWND c = Solid(top, WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, RGB(0, 0, 255));
    WinPumpMessages();
    // With no rectangles given the whole client area scrolls and takes the children along: the
    // child's top goes from 10 to 30. The top window sits at the screen origin, so GetWindowRect
    // gives the same number.
    ScrollWindow(top, 0, 20, nullptr, nullptr);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.top, 30);
    // Lets the parent fill the place the child left and the child paint at its new place before
    // pixels are read.
    WinPumpMessages();
    EXPECT_EQ(Pixel(top, 15, 35), Rgb(0, 0, 255));
    EXPECT_EQ(Pixel(top, 15, 15), Rgb(0, 0, 0));
}

TEST(WinPaint, NonClientFrameAndCaption) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, RGB(255, 255, 255));
    SetWindowText(top, "Title");
    WinPumpMessages();
    DWORD cap = GetSysColor(COLOR_ACTIVECAPTION);
    // The caption colour depends on activation, so the comparison below makes sense just for the
    // active window.
    ASSERT_EQ(GetActiveWindow(), top);
    // x = 150 lies to the right of the short title, so the plain caption colour is expected there.
    EXPECT_EQ(Pixel(top, 150, 10), Rgb(GetRValue(cap), GetGValue(cap), GetBValue(cap)));
    EXPECT_EQ(Pixel(top, 100, 60), Rgb(255, 255, 255));
    DWORD frame = GetSysColor(COLOR_WINDOWFRAME);
    EXPECT_EQ(Pixel(top, 0, 50), Rgb(GetRValue(frame), GetGValue(frame), GetBValue(frame)));
    // The title is drawn: some caption pixels differ from the caption colour.
    int differing = 0;
    // Scans the left end of the caption, where the title starts. Asking for more than 10 differing
    // pixels, not an exact number, keeps the check independent of the shape of the letters.
    for (int x = 4; x < 60; ++x)
        for (int y = 4; y < 22; ++y)
            if (Pixel(top, x, y) != Rgb(GetRValue(cap), GetGValue(cap), GetBValue(cap))) ++differing;
    EXPECT_GT(differing, 10);
    // Deactivated, the caption changes colour.
    SetActiveWindow(nullptr);
    WinPumpMessages();
    DWORD inact = GetSysColor(COLOR_INACTIVECAPTION);
    EXPECT_EQ(Pixel(top, 150, 10), Rgb(GetRValue(inact), GetGValue(inact), GetBValue(inact)));
}

TEST(WinPaint, ResizingRepaintsAndKeepsTheSurfaceSize) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, RGB(0, 0, 255));
    WinPumpMessages();
    SetWindowPos(top, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
    WinPumpMessages();
    std::vector<std::uint32_t> px;
    int w, h;
    // The size comes from the window's pixel surface, so this shows that the surface grew along
    // with the window.
    ASSERT_TRUE(WinReadWindowPixels(top, &px, &w, &h));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    // This point lies outside the old 50 x 50 area, so its colour must come from a paint after the
    // resize.
    EXPECT_EQ(Pixel(top, 110, 70), Rgb(0, 0, 255));
}

TEST(WinWindowImage, SavesBmpAndPng) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 7, 3, RGB(10, 20, 30));
    WinPumpMessages();
    zelktest::TempDir dir;
    std::string bmp = (dir / "w.bmp").string(), png = (dir / "w.png").string();
    ASSERT_TRUE(WinSaveWindowImage(top, bmp.c_str()));
    ASSERT_TRUE(WinSaveWindowImage(top, png.c_str()));
    std::string b = zelktest::ReadFile(bmp);
    // 7 pixels of 3 bytes make 21, and BMP rows are padded to a multiple of 4: 54 header bytes + 3
    // * 24 = 126.
    ASSERT_EQ(b.size(), 54u + 3u * 24u);  // rows of 21 bytes padded to 24
    EXPECT_EQ(b.substr(0, 2), "BM");
    // BMP numbers are little-endian, lowest byte first. The cast to unsigned char keeps bytes of
    // 0x80 and above from being sign-extended into the higher bits.
    auto u32 = [&](size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
    };
    // Offset 2 holds the file size, 10 the start of the pixels, 18 the width and 22 the height.
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), 7u);
    EXPECT_EQ(u32(22), 3u);
    EXPECT_EQ(static_cast<unsigned char>(b[54]), 30);  // blue, green, red
    EXPECT_EQ(static_cast<unsigned char>(b[55]), 20);
    EXPECT_EQ(static_cast<unsigned char>(b[56]), 10);
    std::string p = zelktest::ReadFile(png);
    ASSERT_GT(p.size(), 8u);
    // The first byte of the PNG signature is not a letter, so the readable part starts at index 1.
    EXPECT_EQ(p.substr(1, 3), "PNG");
    // Saving does not create the absent folder; it reports failure, as it does for a handle that
    // names no window.
    EXPECT_FALSE(WinSaveWindowImage(top, (dir / "missing" / "x.bmp").string().c_str()));
    EXPECT_FALSE(WinSaveWindowImage(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x999)), bmp.c_str()));
}

// A child's picture is its own part of its top-level window; a kept picture
// matches only pixel for pixel, a failure says where and keeps what was drawn,
// and recording writes the kept picture.
TEST(WinWindowImage, PicturesOfChildrenAreComparedPixelForPixel) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, RGB(0, 0, 255));
    HWND child = Solid(top, WS_CHILD | WS_VISIBLE, 10, 5, 6, 4, RGB(200, 100, 50));
    WinPumpMessages();
    zelktest::Picture drawn = zelktest::PictureOf(child);
    ASSERT_EQ(drawn.width, 6);
    ASSERT_EQ(drawn.height, 4);
    // 200, 100 and 50 are C8, 64 and 32 in hex, so red sits in the highest of the three bytes.
    for (std::uint32_t p : drawn.pixels) EXPECT_EQ(p, 0xC86432u);
    // The child starts at x = 10, so (9, 5) is the parent's last pixel before it and shows the
    // parent's blue.
    EXPECT_EQ(zelktest::PictureOf(top).At(9, 5), 0x0000FFu);

    zelktest::TempDir dir;
    const std::string kept = (dir / "kept.png").string();
    ::testing::AssertionResult missing = zelktest::MatchesPicture(drawn, kept);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("no kept picture"), std::string::npos) << missing.message();

    ASSERT_EQ(setenv("ZELK_RECORD_PICTURES", "1", 1), 0);
    // While recording is on, the comparison writes the drawn picture to the path and succeeds,
    // though nothing was kept there before.
    EXPECT_TRUE(zelktest::MatchesPicture(drawn, kept));
    // Has to be cleared before the comparisons below, or a differing picture would be recorded
    // instead of reported.
    unsetenv("ZELK_RECORD_PICTURES");
    zelktest::Picture read;
    ASSERT_TRUE(zelktest::ReadPicture(kept, &read));
    EXPECT_EQ(read.pixels, drawn.pixels);
    EXPECT_TRUE(zelktest::MatchesPicture(drawn, kept));

    // One pixel of the child in another colour: the child no longer matches.
    HDC dc = GetDC(child);
    // Coordinates are the child's own. Blue goes from 50 to 51, hex 32 to 33, the smallest
    // possible difference, so a comparison with any tolerance would miss it.
    SetPixel(dc, 3, 2, RGB(200, 100, 51));
    ReleaseDC(child, dc);
    ::testing::AssertionResult changed = zelktest::MatchesPicture(zelktest::PictureOf(child), kept);
    EXPECT_FALSE(changed);
    EXPECT_NE(std::string(changed.message())
                  .find("1 pixels differ, within (3, 2)-(3, 2), the first at (3, 2) kept "
                        "#C86432, drawn #C86433"),
              std::string::npos)
        << changed.message();

    ::testing::AssertionResult resized = zelktest::MatchesPicture(drawn.Crop(0, 0, 5, 4), kept);
    // A picture cropped to 5 x 4 fails on its size, although each of its pixels has the kept
    // colour.
    EXPECT_FALSE(resized);
    EXPECT_NE(std::string(resized.message()).find("drawn 5x4, kept 6x4"), std::string::npos) << resized.message();
    EXPECT_FALSE(zelktest::MatchesPicture(zelktest::Picture{}, kept));
}

TEST(WinPaint, PaintComesOnlyWhenNothingIsPosted) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, RGB(1, 2, 3));
    PostMessage(top, WM_USER, 0, 0);
    PostMessage(top, WM_USER + 1, 0, 0);
    MSG m;
    std::vector<UINT> order;
    // The loop ends because SolidProc calls BeginPaint, which empties the update region. A
    // procedure that left the region invalid would be given WM_PAINT again and again.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        DispatchMessage(&m);
    }
    // The window was invalid from its creation, before either post, and yet WM_PAINT comes after
    // both.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT}));
}

TEST(WinPaint, InvalidationFromAnotherThreadWakesTheOwner) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, RGB(1, 2, 3));
    // Takes the first paint out of the way; otherwise GetMessage below would return that one
    // without waiting for the worker.
    WinPumpMessages();
    std::thread worker([top] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        InvalidateRect(top, nullptr, FALSE);
    });
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // would wait for ever without a wake-up
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(m.hwnd, top);
    worker.join();
}

TEST(WinPaint, GrowingRepaintsOnlyTheNewPartUnlessTheClassAsksForAll) {
    struct Case {
        UINT style;
        bool whole;
    } cases[] = {{0, false}, {CS_HREDRAW, true}, {CS_VREDRAW, false}, {CS_HREDRAW | CS_VREDRAW, true}};
    for (const Case& c : cases) {
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = RecordProc;
        // Each case needs its own class name, as the style belongs to the class. The string has to
        // outlive both calls that are given its c_str().
        std::string name = "Grow" + std::to_string(c.style);
        wc.lpszClassName = name.c_str();
        ASSERT_NE(RegisterClass(&wc), 0);
        HWND top = CreateWindowEx(0, name.c_str(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                  nullptr);
        WinPumpMessages();
        SetWindowPos(top, nullptr, 0, 0, 80, 50, SWP_NOMOVE | SWP_NOZORDER);  // wider only
        RECT u;
        ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
        // Without a full repaint the update starts at the old right edge, 50; with one it starts
        // at 0.
        EXPECT_EQ(u.left, c.whole ? 0 : 50) << c.style;
        EXPECT_EQ(u.right, 80);
        DestroyWindow(top);
    }
}

// A parent that clips its children and grows uncovers the children lying in
// its new part: they are painted, though they did not change, and what the
// top-level surface held there before is not left showing.
TEST(WinPaint, GrowingRepaintsTheChildrenItUncovers) {
    RegisterSolid();
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, RGB(0, 0, 255));
    HWND parent = Solid(top, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 50, RGB(255, 255, 255));
    // Starts at y = 100 in a parent 50 high, so it is clipped away entirely until the parent
    // grows.
    HWND below = Solid(parent, WS_CHILD | WS_VISIBLE, 10, 100, 40, 30, RGB(255, 0, 0));
    // Spans y from 40 to 70, so its upper 10 rows show from the start and the other 20 appear with
    // the growth.
    HWND beside = Solid(parent, WS_CHILD | WS_VISIBLE, 10, 40, 40, 30, RGB(0, 255, 0));
    ASSERT_TRUE(top && parent && below && beside);
    WinPumpMessages();
    EXPECT_EQ(Pixel(top, 20, 110), Rgb(0, 0, 255)) << "the child lies outside its parent";
    SetWindowPos(parent, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    // The children's updates are read before the pump, which would paint them and leave nothing to
    // see.
    RECT u;
    EXPECT_TRUE(GetUpdateRect(below, &u, FALSE)) << "the child uncovered is to be painted";
    EXPECT_TRUE(GetUpdateRect(beside, &u, FALSE)) << "so is the part of a child uncovered";
    WinPumpMessages();
    EXPECT_EQ(Pixel(top, 20, 110), Rgb(255, 0, 0));
    // y = 60 lies in the part of this child that was hidden below the old edge at 50, so green
    // here means the uncovered part was painted.
    EXPECT_EQ(Pixel(top, 20, 60), Rgb(0, 255, 0));
    EXPECT_EQ(Pixel(top, 100, 150), Rgb(255, 255, 255));
    DestroyWindow(top);
}
