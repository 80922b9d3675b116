// "Static": text alignment, images, frames, owner drawing, colours and clicks.
#include "control_helpers.h"

using namespace ctltest;

namespace {

// Not zero, so the owner-draw test can tell an id that arrived from the 0 its variable starts
// with.
constexpr int kStaticId = 201;

// Columns of a child that hold pixels other than `bg` (first and last).
std::pair<int, int> InkColumns(HWND h, int w, int hgt, std::uint32_t bg) { return Shot(h).InkColumns(w, hgt, bg); }

TEST(StaticControl, TextAlignsLeftCentreOrRight) {
    Host host;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // A white background from the parent makes every other colour ink, which is what InkColumns
    // looks for.
    host.On(WM_CTLCOLORSTATIC, [&](HWND, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(white); });
    HWND l = host.Add("Static", "Text", SS_LEFT, 10, 10, 200, 20, 1);
    HWND c = host.Add("Static", "Text", SS_CENTER, 10, 40, 200, 20, 2);
    HWND r = host.Add("Static", "Text", SS_RIGHT, 10, 70, 200, 20, 3);
    Pump();
    auto [l0, l1] = InkColumns(l, 200, 20, 0xFFFFFF);
    auto [c0, c1] = InkColumns(c, 200, 20, 0xFFFFFF);
    auto [r0, r1] = InkColumns(r, 200, 20, 0xFFFFFF);
    // InkColumns gives -1 when nothing was drawn; without this check an empty control would pass
    // the next line.
    ASSERT_GE(l0, 0);
    EXPECT_LE(l0, 2);
    // The box is 200 wide, so the middle of the ink must lie near column 100; the 2 allows for the
    // blank space at the sides of letters.
    EXPECT_NEAR((c0 + c1) / 2, 100, 2);
    // Columns run from 0 to 199, which leaves at most two blank ones on the right.
    EXPECT_GE(r1, 197);
    EXPECT_EQ(l1 - l0, r1 - r0);  // the same text, the same width
}

TEST(StaticControl, PrefixUnderlinesUnlessNoPrefix) {
    Host host;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    host.On(WM_CTLCOLORSTATIC, [&](HWND, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(white); });
    // Both controls have the same text, size and alignment, so SS_NOPREFIX alone accounts for a
    // difference in width.
    HWND a = host.Add("Static", "&File", SS_LEFT, 10, 10, 100, 20, 1);
    HWND b = host.Add("Static", "&File", SS_LEFT | SS_NOPREFIX, 10, 40, 100, 20, 2);
    Pump();
    auto [a0, a1] = InkColumns(a, 100, 20, 0xFFFFFF);
    auto [b0, b1] = InkColumns(b, 100, 20, 0xFFFFFF);
    EXPECT_LT(a1 - a0, b1 - b0);  // "&" is drawn only with SS_NOPREFIX
}

TEST(StaticControl, FramesAndRectanglesPaintTheirColours) {
    Host host;
    HWND black = host.Add("Static", "", SS_BLACKRECT, 10, 10, 20, 20, 1);
    HWND grayFrame = host.Add("Static", "", SS_GRAYFRAME, 40, 10, 20, 20, 2);
    HWND white = host.Add("Static", "", SS_WHITERECT, 70, 10, 20, 20, 3);
    HWND sunken = host.Add("Static", "", SS_BLACKRECT | SS_SUNKEN, 100, 10, 20, 20, 4);
    Pump();
    EXPECT_EQ(ClientPixel(black, 10, 10), 0x000000u);
    EXPECT_EQ(ClientPixel(grayFrame, 0, 10), 0x808080u);
    // The frame is only an outline. Inside it the face colour shows, the one the Host class uses
    // for its background.
    EXPECT_EQ(ClientPixel(grayFrame, 10, 10), FromColorRef(GetSysColor(COLOR_3DFACE)));
    EXPECT_EQ(ClientPixel(white, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(ClientPixel(sunken, 0, 0), 0x808080u);  // the sunken edge, then the rectangle
    EXPECT_EQ(ClientPixel(sunken, 10, 10), 0x000000u);
}

TEST(StaticControl, ClicksReachTheParentUnlessNotify) {
    Host host;
    HWND plain = host.Add("Static", "plain", SS_LEFT, 10, 10, 80, 20, 1);
    HWND notify = host.Add("Static", "notify", SS_LEFT | SS_NOTIFY, 10, 40, 80, 20, 2);
    // Without SS_NOTIFY a static is transparent to hit testing, so the press goes to the window
    // below it, here the host.
    Click(plain, 5, 5);
    EXPECT_EQ(wtest::Count(host.hwnd(), WM_LBUTTONDOWN), 1);  // passed through to the parent
    EXPECT_TRUE(host.Commands().empty());
    Click(notify, 5, 5);
    // The second click on the same point reports STN_DBLCLK in place of another STN_CLICKED.
    Click(notify, 5, 5);
    EXPECT_EQ(host.Commands(), (std::vector<Command>{{2, STN_CLICKED}, {2, STN_DBLCLK}}));
    // A change of the enabled state is also told to the parent, once for each direction, when the
    // style has SS_NOTIFY.
    EnableWindow(notify, FALSE);
    EnableWindow(notify, TRUE);
    EXPECT_EQ(host.CountCode(2, STN_DISABLE), 1);
    EXPECT_EQ(host.CountCode(2, STN_ENABLE), 1);
}

// Returns a bitmap filled with one colour; the caller owns it and must delete it.
HBITMAP SolidBitmap(int w, int h, COLORREF c) {
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen and not with the memory DC: a new memory DC holds a
    // monochrome bitmap, and one compatible with it would lose the colour.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(mem, &r, b);
    DeleteObject(b);
    // Takes the bitmap out of the DC before it is handed on, because GDI lets a bitmap be selected
    // into only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bmp;
}

TEST(StaticControl, BitmapStaticTakesTheImageSizeOrCentresIt) {
    Host host;
    HWND s = host.Add("Static", "", SS_BITMAP, 10, 10, 100, 100, 1);
    HWND c = host.Add("Static", "", SS_BITMAP | SS_CENTERIMAGE, 150, 10, 100, 100, 2);
    HBITMAP bmp = SolidBitmap(30, 20, RGB(0, 0, 255));
    // The answer is the image held before, and there was none.
    EXPECT_EQ(SendMessage(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    SendMessage(c, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
    EXPECT_EQ(SendMessage(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    // The control holds a bitmap, so asking it for an icon gives nothing.
    EXPECT_EQ(SendMessage(s, STM_GETIMAGE, IMAGE_ICON, 0), 0);
    RECT r;
    GetClientRect(s, &r);
    // Without SS_CENTERIMAGE the control shrinks from 100 by 100 to the size of the image; the
    // centred one below keeps its size.
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 100);
    Pump();
    // The last pixel of the 30 by 20 image, so the image is shown whole.
    EXPECT_EQ(ClientPixel(s, 29, 19), 0x0000FFu);
    // Centred in 100 by 100, the image covers columns 35 to 64 and rows 40 to 59: (50, 50) is
    // inside and (10, 10) is outside.
    EXPECT_EQ(ClientPixel(c, 50, 50), 0x0000FFu);
    EXPECT_NE(ClientPixel(c, 10, 10), 0x0000FFu);
    // The controls go first, since they still refer to the bitmap that is deleted next.
    DestroyWindow(s);
    DestroyWindow(c);
    DeleteObject(bmp);
}

TEST(StaticControl, OwnerDrawnStaticAsksItsOwner) {
    Host host;
    UINT type = 0, id = 0;
    host.On(WM_DRAWITEM, [&](HWND, WPARAM w, LPARAM lp) -> LRESULT {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        type = d->CtlType;
        // For WM_DRAWITEM wParam carries the control's id, which lets one owner serve several
        // controls.
        id = static_cast<UINT>(w);
        FillRect(d->hDC, &d->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    });
    HWND s = host.Add("Static", "", SS_OWNERDRAW, 10, 10, 30, 30, kStaticId);
    Pump();
    EXPECT_EQ(type, ODT_STATIC);
    EXPECT_EQ(id, static_cast<UINT>(kStaticId));
    EXPECT_EQ(ClientPixel(s, 15, 15), 0x000000u);
}

TEST(StaticControl, TextStandsOnTheParentsBrushAndColour) {
    Host host;
    HBRUSH brush = CreateSolidBrush(RGB(0xB0, 0xB0, 0xB0));
    host.On(WM_CTLCOLORSTATIC, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        // wParam is the DC the control is about to draw with, so colours set here apply to its
        // text. TRANSPARENT keeps the text from painting its own background box over the brush.
        SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 0, 0));
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        return reinterpret_cast<LRESULT>(brush);
    });
    HWND s = host.Add("Static", "MMMM", SS_LEFT, 10, 10, 100, 20, 1);
    Pump();
    // Right of the text, where only the brush shows.
    EXPECT_EQ(ClientPixel(s, 90, 10), 0xB0B0B0u);
    int red = 0;
    // One snapshot serves all 1200 pixels below, where ClientPixel would look up the window again
    // for each.
    Shot shot(s);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            // On bare background red and blue are both 0xB0, so it does not count. A pixel half
            // covered by ink is about 0xD75858, with more red and less blue, and does.
            std::uint32_t p = shot.At(x, y);
            // Anti-aliased ink: red over the grey, never green or blue over it.
            red += ((p >> 16) & 0xFF) > 0xB0 && (p & 0xFF) < 0xB0;
        }
    EXPECT_GT(red, 10);
    DeleteObject(brush);
}

TEST(StaticControl, IconStaticShowsItsIcon) {
    Host host;
    HWND s = host.Add("Static", "", SS_ICON, 10, 10, 50, 50, 1);
    HBITMAP color = SolidBitmap(16, 16, RGB(0, 128, 0));
    HDC screen = GetDC(nullptr);
    HBITMAP mask = CreateCompatibleBitmap(screen, 16, 16);  // all 0: the image everywhere
    ReleaseDC(nullptr, screen);
    // TRUE asks for an icon and not a cursor; the hot spot that follows then has no effect.
    // CreateIconIndirect copies both bitmaps, so they remain the test's to delete.
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    // As with STM_SETIMAGE, the answer is the previous icon, here none.
    EXPECT_EQ(SendMessage(s, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(SendMessage(s, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessage(s, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
    RECT r;
    GetClientRect(s, &r);
    // The control was made 50 wide and takes the width of its icon.
    EXPECT_EQ(r.right, 16);
    Pump();
    EXPECT_EQ(ClientPixel(s, 8, 8), 0x008000u);
    // The control goes before the icon it shows.
    DestroyWindow(s);
    DestroyIcon(icon);
    DeleteObject(color);
    DeleteObject(mask);
}

}  // namespace
