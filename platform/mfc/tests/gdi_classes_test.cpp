// The class library's value types, strings, GDI objects and DCs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "mfc/afxwin.h"

namespace {

// ---- CRect, CPoint, CSize ----
TEST(MfcTypes, RectGeometry) {
    // Width and height are plain edge differences, 110 - 10 and 70 - 20. The centre is the mean of
    // the edges: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_EQ(r.Size(), CSize(100, 50));
    // Only the left and top edges change, so this resizes the rectangle and does not move it.
    r.TopLeft() = CPoint(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 110, 70)) << "TopLeft is a reference into the rectangle";
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(110, 10))) << "right edge excluded";
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, CRect(5, -5, 115, 65));
    // Every side moves outward, so the width grows by 2 and the height by 4.
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(4, -7, 116, 67));
    // With four arguments each side has its own amount: 4 + 1, -7 + 2, 116 - 3 and 67 - 4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(5, -5, 113, 63));
    // Edges in reverse order count as empty until NormalizeRect swaps each pair.
    CRect bad(10, 10, 0, 0);
    EXPECT_TRUE(bad.IsRectEmpty());
    bad.NormalizeRect();
    EXPECT_EQ(bad, CRect(0, 0, 10, 10));
    EXPECT_TRUE(CRect().IsRectNull());
    // Null means that all four edges are zero. This rectangle has no width, so it is empty, yet it
    // is not null.
    EXPECT_FALSE(CRect(0, 0, 0, 1).IsRectNull());
}

// One pair of operands with the expected intersection and union; meets is the expected answer of
// IntersectRect.
struct RectOpCase {
    CRect a, b, inter, uni;
    bool meets;
};

TEST(MfcTypes, IntersectAndUnionTable) {
    // Rectangles that only touch do not meet: x = 10 is outside the first and inside the second. A
    // failed intersection is set to all zeros. An empty operand is ignored by the union, so the
    // last case gives (2, 2, 4, 4) and is not stretched to the origin.
    const RectOpCase cases[] = {
        {CRect(0, 0, 10, 10), CRect(5, 5, 15, 15), CRect(5, 5, 10, 10), CRect(0, 0, 15, 15), true},
        {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), CRect(0, 0, 0, 0), CRect(0, 0, 20, 10), false},
        {CRect(0, 0, 10, 10), CRect(2, 2, 4, 4), CRect(2, 2, 4, 4), CRect(0, 0, 10, 10), true},
        {CRect(0, 0, 0, 0), CRect(2, 2, 4, 4), CRect(0, 0, 0, 0), CRect(2, 2, 4, 4), false},
    };
    for (const RectOpCase& k : cases) {
        CRect i, u;
        EXPECT_EQ(i.IntersectRect(&k.a, &k.b), k.meets);
        EXPECT_EQ(i, k.inter);
        u.UnionRect(&k.a, &k.b);
        EXPECT_EQ(u, k.uni);
        EXPECT_EQ(k.a & k.b, k.inter);
        EXPECT_EQ(k.a | k.b, k.uni);
    }
    CRect r(0, 0, 10, 10);
    r &= CRect(5, 5, 20, 20);
    EXPECT_EQ(r, CRect(5, 5, 10, 10));
    // The union is the bounding box, so it also takes in points that belong to neither operand.
    r |= CRect(0, 0, 1, 1);
    EXPECT_EQ(r, CRect(0, 0, 10, 10));
    CRect s;
    // The cut spans the full height, from -1 to 11 against 0 to 10, so what remains is a single
    // rectangle ending at x = 5.
    EXPECT_TRUE(s.SubtractRect(CRect(0, 0, 10, 10), CRect(5, -1, 11, 11)));
    EXPECT_EQ(s, CRect(0, 0, 5, 10));
}

TEST(MfcTypes, PointAndSizeArithmetic) {
    CPoint p(3, 4);
    p += CSize(1, 1);
    EXPECT_EQ(p, CPoint(4, 5));
    EXPECT_EQ(p - CPoint(1, 2), CSize(3, 3));
    EXPECT_EQ(-p, CPoint(-4, -5));
    EXPECT_EQ(CRect(0, 0, 2, 2) + CPoint(1, 1), CRect(1, 1, 3, 3));
    EXPECT_EQ(CRect(1, 1, 3, 3) - CSize(1, 1), CRect(0, 0, 2, 2));
    // The low word is x and the high word is y, each read as a signed 16-bit value. The low word
    // 0xFFFE must therefore come back as -2, not 65534.
    EXPECT_EQ(CPoint(static_cast<DWORD>(MAKELONG(static_cast<WORD>(-2), 7))), CPoint(-2, 7));
    EXPECT_EQ(CSize(2, 3) + CSize(1, 1), CSize(3, 4));
    EXPECT_NE(CPoint(1, 2), CPoint(2, 1));
}

// ---- CString ----
TEST(MfcString, FormatHasPrintfSemantics) {
    CString s;
    s.Format("%d mm", 42);
    EXPECT_STREQ(s, "42 mm");
    // The # flag and the precision keep four decimals, %g drops trailing zeros, and %.3g counts
    // significant digits, which makes 3.14159 into 3.14.
    s.Format("%#.4f|%g|%.3g|%s (%s)", 1.5, 0.25, 3.14159, "a", "b");
    EXPECT_STREQ(s, "1.5000|0.25|3.14|a (b)");
    s.AppendFormat(" out of %d", 7);
    EXPECT_STREQ(s, "1.5000|0.25|3.14|a (b) out of 7");
    // A long result shows that Format grows its buffer: 5000 letters and the exclamation mark make
    // 5001.
    std::string big(5000, 'x');
    s.Format("%s!", big.c_str());
    EXPECT_EQ(s.GetLength(), 5001);
    s.Format("%d", INT_MIN);
    EXPECT_STREQ(s, "-2147483648");
}

TEST(MfcString, ExtractAndSearch) {
    CString s("Hello, World");
    EXPECT_STREQ(s.Left(5), "Hello");
    EXPECT_STREQ(s.Right(5), "World");
    EXPECT_STREQ(s.Mid(7), "World");
    EXPECT_STREQ(s.Mid(7, 3), "Wor");
    EXPECT_STREQ(s.Left(100), "Hello, World") << "counts are clamped";
    EXPECT_STREQ(s.Mid(100), "");
    EXPECT_STREQ(s.Right(-1), "");
    EXPECT_EQ(s.Find('o'), 4);
    // The second argument is where the search starts, but the answer is still counted from the
    // beginning of the string.
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    // The earliest position of any listed character wins: the comma at 5 comes before the W at 7.
    EXPECT_EQ(s.FindOneOf(",W"), 5);
    EXPECT_EQ(s.GetAt(1), 'e');
    EXPECT_EQ(s.GetAt(99), '\0');
    EXPECT_STREQ(s.SpanExcluding(","), "Hello");
}

TEST(MfcString, EditAndCompare) {
    CString s("  Mixed Case\t");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_STREQ(s, "Mixed Case");
    EXPECT_EQ(s.CompareNoCase("MIXED case"), 0);
    EXPECT_LT(s.Compare("Mixed Casf"), 0);
    // MakeUpper and MakeLower change the string they are called on, so copies are used to keep s
    // in mixed case.
    EXPECT_STREQ(CString(s).MakeUpper(), "MIXED CASE");
    EXPECT_STREQ(CString(s).MakeLower(), "mixed case");
    // Replace and Remove answer how many changes they made, while Insert and Delete answer the new
    // length.
    EXPECT_EQ(s.Replace("Case", "Bag"), 1);
    EXPECT_STREQ(s, "Mixed Bag");
    EXPECT_EQ(s.Replace('x', 'X'), 1);
    EXPECT_EQ(s.Remove('e'), 1);
    EXPECT_STREQ(s, "MiXd Bag");
    EXPECT_EQ(s.Insert(0, ">"), 9);
    // An index past the end is clamped, so the character is appended.
    EXPECT_EQ(s.Insert(100, '<'), 10);
    EXPECT_STREQ(s, ">MiXd Bag<");
    EXPECT_EQ(s.Delete(0, 2), 8);
    EXPECT_STREQ(s, "iXd Bag<");
    s.SetAt(0, 'I');
    EXPECT_TRUE(s == "IXd Bag<");
    EXPECT_TRUE(CString("a") < CString("b"));
    CString t = CString("x") + "y" + 'z';
    EXPECT_STREQ(t, "xyz");
    t += "!";
    EXPECT_EQ(t.GetLength(), 4);
    t.Empty();
    EXPECT_TRUE(t.IsEmpty());
    // The cast selects the string-pointer constructor, where null gives an empty string.
    CString n(static_cast<LPCSTR>(nullptr));
    EXPECT_TRUE(n.IsEmpty());
    // An empty search text matches nothing, so no replacement is made.
    EXPECT_EQ(n.Replace("", "x"), 0);
}

TEST(MfcString, BufferAccess) {
    CString s;
    // The buffer is written behind the string's back. ReleaseBuffer must follow, and without an
    // argument it finds the new length by looking for the terminator.
    char* p = s.GetBuffer(16);
    std::strcpy(p, "written");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
    EXPECT_STREQ(s, "written");
    // Asking for 0 characters keeps the present text, and the zero written at index 3 then cuts
    // "written" to "wri".
    p = s.GetBuffer(0);
    p[3] = 0;
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "wri");
    s.GetBufferSetLength(2);
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "wr");
    EXPECT_FALSE(s.LoadString(61470)) << "the program holds no such string";
    // The class library's loader comes back however the case ends.
    struct LoaderBack {
        // Holds the loader that SetStringLoader answered when the replacement was installed, so
        // installing and restoring are tied to one object.
        CString::StringLoader previous;
        ~LoaderBack() { CString::SetStringLoader(previous); }
    } back{CString::SetStringLoader([](HINSTANCE, UINT id, std::string& out) {
        if (id != 61470) return false;
        out = "Nothing Selected";
        return true;
    })};
    EXPECT_TRUE(s.LoadString(61470));
    EXPECT_STREQ(s, "Nothing Selected");
}

// ---- GDI objects and DCs ----
class DcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dc_.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bmp_.CreateBitmap(40, 30, 1, 32, nullptr));
        // The wrapper answered is a temporary that a test may drop with
        // DeleteTempMap, so only its handle is kept for TearDown.
        CBitmap* old = dc_.SelectObject(&bmp_);
        ASSERT_NE(old, nullptr);
        old_ = old->m_hObject;
        CRect all(0, 0, 40, 30);
        dc_.FillSolidRect(&all, RGB(255, 255, 255));
    }
    void TearDown() override {
        // The first bitmap must go back in before the members are destroyed: bmp_ is destroyed
        // before dc_, and GDI does not delete a bitmap that is still selected into a DC.
        dc_.SelectObject(old_);
        CGdiObject::DeleteTempMap();
        CDC::DeleteTempMap();
    }
    CDC dc_;
    CBitmap bmp_;
    HGDIOBJ old_ = nullptr;
};

TEST_F(DcTest, SelectObjectAnswersTheOldObject) {
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    ASSERT_NE(red.m_hObject, nullptr);
    CPen* old = dc_.SelectObject(&red);
    ASSERT_NE(old, nullptr);
    // A new DC starts with the stock black pen and white brush, which is why those handles come
    // back as the old objects here and below.
    EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(red)), &red) << "attached objects are found";
    EXPECT_EQ(dc_.GetCurrentPen(), &red);
    // Selecting the old pen back also frees red from the DC before red is destroyed at the end of
    // the test.
    CPen* back = dc_.SelectObject(old);
    EXPECT_EQ(back, &red);
    CGdiObject* stock = dc_.SelectStockObject(NULL_BRUSH);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->m_hObject, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(dc_.SelectStockObject(999), nullptr);
    // The constructor has no way to report the unknown style, so a null handle is the sign of
    // failure, and selecting such an object answers null.
    CPen bad(99, 1, RGB(0, 0, 0));
    EXPECT_EQ(bad.m_hObject, nullptr);
    EXPECT_EQ(dc_.SelectObject(&bad), nullptr) << "failure is detectable";
}

TEST_F(DcTest, ObjectsDeleteTheirHandlesButTemporariesDoNot) {
    HBRUSH raw = ::CreateSolidBrush(RGB(1, 2, 3));
    {
        CBrush* temp = CBrush::FromHandle(raw);
        EXPECT_EQ(static_cast<HBRUSH>(*temp), raw);
        // This destroys the wrapper, so temp must not be used after this point, while raw stays
        // valid.
        CGdiObject::DeleteTempMap();
    }
    EXPECT_EQ(GetObjectType(raw), OBJ_BRUSH) << "temporary wrappers leave the handle alone";
    HBRUSH owned = nullptr;
    {
        CBrush b(RGB(4, 5, 6));
        // The bare handle is copied out so that it can be examined after b is gone. GetObjectType
        // answers 0 for a handle that no longer names an object.
        owned = b;
        EXPECT_EQ(GetObjectType(owned), OBJ_BRUSH);
    }
    EXPECT_EQ(GetObjectType(owned), 0u) << "the owner deleted it";
    CBrush attach;
    EXPECT_TRUE(attach.Attach(reinterpret_cast<HGDIOBJ>(raw)));
    // Detach gives ownership back, so neither DeleteObject on the empty wrapper nor its destructor
    // touches raw. The final ::DeleteObject succeeds only because raw is still alive.
    EXPECT_EQ(attach.Detach(), reinterpret_cast<HGDIOBJ>(raw));
    EXPECT_EQ(attach.m_hObject, nullptr);
    EXPECT_FALSE(attach.DeleteObject());
    EXPECT_TRUE(::DeleteObject(raw));
}

TEST_F(DcTest, DrawingWrappersReachTheBitmap) {
    // The last two numbers are width and height here, so the fill covers 2 to 6 in both
    // directions.
    dc_.FillSolidRect(2, 2, 5, 5, RGB(0, 0, 255));
    EXPECT_EQ(dc_.GetPixel(4, 4), RGB(0, 0, 255));
    EXPECT_EQ(dc_.GetBkColor(), RGB(0, 0, 255)) << "FillSolidRect leaves its colour as background";
    // The first colour draws the top and left sides, the second the bottom and right. The second
    // one owns the shared corners, so (18, 10) is red and (19, 10) is green.
    dc_.Draw3dRect(CRect(10, 10, 20, 20), RGB(255, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(dc_.GetPixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc_.GetPixel(18, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc_.GetPixel(19, 10), RGB(0, 255, 0));
    EXPECT_EQ(dc_.GetPixel(10, 19), RGB(0, 255, 0));
    EXPECT_EQ(dc_.GetPixel(15, 15), RGB(255, 255, 255));
    CBrush gray(RGB(128, 128, 128));
    CRect r(25, 2, 35, 8);
    dc_.FrameRect(&r, &gray);
    EXPECT_EQ(dc_.GetPixel(25, 2), RGB(128, 128, 128));
    EXPECT_EQ(dc_.GetPixel(27, 4), RGB(255, 255, 255));
    CPoint old = dc_.MoveTo(0, 29);
    EXPECT_EQ(old, CPoint(0, 0));
    // A line leaves out its end point: the last pixel drawn is x = 39, while the current position
    // becomes 40.
    dc_.LineTo(40, 29);
    EXPECT_EQ(dc_.GetPixel(39, 29), RGB(0, 0, 0));
    EXPECT_EQ(dc_.GetCurrentPosition(), CPoint(40, 29));
    CSize ext = dc_.GetTextExtent(CString("Text"));
    EXPECT_GT(ext.cx, 0);
    EXPECT_GT(ext.cy, 0);
    CRect tr(0, 0, 40, 30);
    // DT_CALCRECT only measures. It draws nothing and shrinks tr to the text, which must agree
    // with GetTextExtent.
    EXPECT_GT(dc_.DrawText(CString("x"), &tr, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_EQ(tr.Width(), dc_.GetTextExtent("x", 1).cx);
}

TEST_F(DcTest, ClipAndCoordinateWrappers) {
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 10, 10));
    EXPECT_EQ(dc_.SelectClipRgn(&rgn), SIMPLEREGION);
    CRect box;
    EXPECT_EQ(dc_.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 10, 10));
    // Removing the left half leaves one rectangle, so the region is still simple.
    EXPECT_EQ(dc_.ExcludeClipRect(CRect(0, 0, 5, 10)), SIMPLEREGION);
    dc_.GetClipBox(&box);
    EXPECT_EQ(box, CRect(5, 0, 10, 10));
    dc_.SelectClipRgn(nullptr);
    dc_.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 40, 30));
    EXPECT_EQ(dc_.SetViewportOrg(3, 4), CPoint(0, 0));
    CPoint p(1, 1);
    // Logical to device conversion adds the viewport origin: 1 + 3 and 1 + 4.
    dc_.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(4, 5));
    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 4, 4);
    b.CreateRectRgn(2, 2, 6, 6);
    // CombineRgn stores its result in a region that must already exist, hence the empty one. The
    // overlap of a and b runs from 2 to 4 both ways.
    c.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    EXPECT_TRUE(c.PtInRegion(CPoint(3, 3)));
    EXPECT_FALSE(c.PtInRegion(1, 1));
}

TEST_F(DcTest, DragRectIsDrawnAndErasedByXor) {
    // Copies all 1200 pixels row by row, so a stray change anywhere in the bitmap is caught.
    auto snapshot = [&] {
        std::vector<COLORREF> v;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) v.push_back(dc_.GetPixel(x, y));
        return v;
    };
    auto before = snapshot();
    CRect r1(5, 5, 25, 20), r2(8, 7, 30, 25);
    // A null previous rectangle marks the first draw, when there is nothing to erase.
    dc_.DrawDragRect(&r1, CSize(2, 2), nullptr, CSize(0, 0));
    auto first = snapshot();
    EXPECT_NE(first, before);
    EXPECT_EQ(dc_.GetPixel(15, 12), RGB(255, 255, 255)) << "inside untouched";
    // Erasing works by inverting the same pixels again, so the previous rectangle and thickness
    // must be exactly those used last time. The zero thickness in the final call draws no new
    // frame.
    dc_.DrawDragRect(&r2, CSize(2, 2), &r1, CSize(2, 2));  // move
    dc_.DrawDragRect(&r2, CSize(0, 0), &r2, CSize(2, 2));  // erase
    EXPECT_EQ(snapshot(), before);
}

TEST(MfcFonts, PointFontsUseTheDeviceResolution) {
    CFont f;
    // The size is in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16 pixels. The
    // negative sign means character height instead of cell height.
    ASSERT_TRUE(f.CreatePointFont(120, "Arial"));
    LOGFONT lf{};
    ASSERT_EQ(f.GetLogFont(&lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -16) << "12 points at 96 dpi";
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    CFont g;
    ASSERT_TRUE(g.CreateFont(14, 5, 0, 0, FW_BOLD, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    g.GetLogFont(&lf);
    EXPECT_EQ(lf.lfWidth, 5);
    EXPECT_EQ(lf.lfUnderline, 1);
}

TEST(MfcBitmaps, DescriptionAndLoading) {
    CBitmap b;
    ASSERT_TRUE(b.CreateBitmap(7, 5, 1, 32, nullptr));
    BITMAP bm{};
    ASSERT_EQ(b.GetBitmap(&bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    CBitmap none;
    EXPECT_FALSE(none.LoadBitmap(677u)) << "no resources without a loader";
    CBrush pattern(&b);
    EXPECT_NE(pattern.m_hObject, nullptr);
}

}  // namespace

namespace {

TEST(MfcWindowDcs, ScreenDcsDrawOnTheScreenSurface) {
    {
        // A null window means the whole screen. The DC is released at the end of the block, yet
        // the pixel stays on the surface for the next DC to read.
        CClientDC dc(nullptr);
        ASSERT_NE(dc.m_hDC, nullptr);
        EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
        dc.SetPixel(3, 3, RGB(12, 34, 56));
        EXPECT_EQ(dc.GetPixel(3, 3), RGB(12, 34, 56));
        EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);
    }
    CWindowDC again(nullptr);
    ASSERT_NE(again.m_hDC, nullptr);
    EXPECT_EQ(again.GetPixel(3, 3), RGB(12, 34, 56)) << "the same screen";
}

}  // namespace

namespace {

LRESULT PaintRedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        // Constructing CPaintDC begins the paint and its destructor ends it, which validates the
        // window. Without that, WM_PAINT would keep coming.
        CPaintDC dc(CWnd::FromHandle(hwnd));
        CRect client;
        ::GetClientRect(hwnd, &client);
        dc.FillSolidRect(&client, RGB(200, 0, 0));
        // A blue mark in the corner lets the test tell where the client origin lies.
        dc.FillSolidRect(0, 0, 4, 4, RGB(0, 0, 200));
        return 0;
    }
    return ::DefWindowProc(hwnd, msg, wp, lp);
}

TEST(MfcWindowDcs, PaintAndClientDcsOfAWindow) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PaintRedProc;
    wc.lpszClassName = "ZelkGdiPaintTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    // A popup without a border has a client area equal to its 60 by 40 window. Placing it at (10,
    // 10) makes client and screen coordinates differ, so a DC with the wrong origin would miss the
    // blue mark.
    HWND hwnd = CreateWindowEx(0, "ZelkGdiPaintTest", "paint", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::UpdateWindow(hwnd);
    CWnd* wnd = CWnd::FromHandle(hwnd);
    CClientDC dc(wnd);
    ASSERT_NE(dc.m_hDC, nullptr);
    EXPECT_EQ(dc.GetWindowHandle(), hwnd);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 200)) << "client (0,0) is the window's own corner";
    EXPECT_EQ(dc.GetPixel(30, 20), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(60, 20), CLR_INVALID) << "outside the client area";
    CRect box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 60, 40));
    ::DestroyWindow(hwnd);
    // The wrapper from FromHandle is temporary and now refers to a destroyed window, so it is
    // dropped here.
    CWnd::DeleteTempMap();
}

}  // namespace
