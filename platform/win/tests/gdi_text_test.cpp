// Fonts and text: stable metrics, centring, word breaks, ellipses, prefixes,
// opaque backgrounds and clipping of text output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gdi_fixture.h"
#include "zelktest/TestSupport.h"

using gditest::Canvas;

namespace {

// Draws or measures text with the Win32 GDI calls on a small white canvas, then checks the
// returned sizes and the pixels left behind. Expected positions come largely from
// GetTextExtentPoint32 under the same font, so most checks hold a relation between two calls and
// few pin a bare number. Ink gives the box around the pixels that differ from a colour, with right
// and bottom exclusive. Fixture tests share one canvas and one owned font, while the plain tests
// build their own. In both, a font must be selected before measuring and deselected before it is
// deleted.
HFONT Arial(int height, int weight = FW_NORMAL, bool italic = false, bool underline = false) {
    return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

class TextTest : public ::testing::Test {
protected:
    // Takes ownership of the font and remembers what the DC held before. Call it at most once per
    // test: a second call would overwrite both fields, so the first font would leak and the
    // original object could not be put back. Tests that need another font select it by hand and
    // reselect font_ before deleting theirs.
    void Use(HFONT f) {
        font_ = f;
        old_ = SelectObject(c_.dc(), f);
    }
    // The old object goes back first because a font must not be deleted while a DC still holds it.
    // The DC is still alive here, since c_ is destroyed only with the fixture. A test that never
    // called Use leaves font_ null and skips this.
    void TearDown() override {
        if (font_) {
            SelectObject(c_.dc(), old_);
            DeleteObject(font_);
        }
    }
    Canvas c_{200, 60};
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(TextTest, ExtentOfHelloInArial12IsFixed) {
    Use(Arial(12));
    SIZE s{};
    ASSERT_TRUE(GetTextExtentPoint32(c_.dc(), "Hello", 5, &s));
    // These two numbers are pinned on purpose: layout that relies on text sizes would shift if the
    // font scaling or rounding changed. The positive height 12 asks for a 12-pixel cell, hence cy.
    EXPECT_EQ(s.cx, 24);
    EXPECT_EQ(s.cy, 12);
    // The same answer every time, and additive over the characters.
    SIZE again{}, he{}, llo{};
    GetTextExtentPoint32(c_.dc(), "Hello", 5, &again);
    GetTextExtentPoint32(c_.dc(), "He", 2, &he);
    GetTextExtentPoint32(c_.dc(), "llo", 3, &llo);
    EXPECT_EQ(again.cx, s.cx);
    // The sum holds only if every character advances by whole pixels and no kerning is applied
    // between 'e' and 'l'.
    EXPECT_EQ(he.cx + llo.cx, s.cx);
}

TEST_F(TextTest, MetricsFollowTheHeightConvention) {
    TEXTMETRIC em{}, cell{};
    Use(Arial(-16));
    ASSERT_TRUE(GetTextMetrics(c_.dc(), &em));
    EXPECT_EQ(em.tmHeight, em.tmAscent + em.tmDescent);
    // Internal leading is the part of the cell above the character height, so taking it off the
    // cell must give back exactly the 16 that was asked for.
    EXPECT_EQ(em.tmHeight - em.tmInternalLeading, 16) << "negative height is the character height";
    HFONT f2 = Arial(16);
    SelectObject(c_.dc(), f2);
    ASSERT_TRUE(GetTextMetrics(c_.dc(), &cell));
    EXPECT_NEAR(cell.tmHeight, 16, 1) << "positive height is the cell height";
    // The same number with the other sign gives a smaller font: 16 includes the leading here,
    // while -16 adds the leading on top.
    EXPECT_LT(cell.tmHeight, em.tmHeight);
    // f2 must leave the DC before it is deleted, and font_ must be back in it for TearDown.
    SelectObject(c_.dc(), font_);
    DeleteObject(f2);
}

TEST_F(TextTest, BoldAndItalicAndUnderlineAreReported) {
    Use(Arial(-14, FW_BOLD, true, true));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c_.dc(), &tm));
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmUnderlined, 1);
    LOGFONT lf{};
    // GetObject returns the number of bytes it wrote, so a full LOGFONT is the sign of success.
    ASSERT_EQ(GetObject(font_, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -14);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    SIZE bold{}, plain{};
    GetTextExtentPoint32(c_.dc(), "Wide text", 9, &bold);
    // Face and height match the first font, so a difference in width can only come from the style.
    HFONT p = Arial(-14);
    SelectObject(c_.dc(), p);
    GetTextExtentPoint32(c_.dc(), "Wide text", 9, &plain);
    EXPECT_GT(bold.cx, plain.cx);
    SelectObject(c_.dc(), font_);
    DeleteObject(p);
}

TEST(GdiText, CentredSingleLineInkIsCentredWithinOnePixel) {
    for (int height : {-11, -12, -14, -16, 12, 14, 20}) {
        for (const char* text : {"HHHH", "Hello"}) {
            // A new canvas for each pair of height and text keeps earlier ink out of the bounding
            // box.
            Canvas c(200, 60);
            HFONT f = Arial(height);
            HGDIOBJ old = SelectObject(c.dc(), f);
            SetBkMode(c.dc(), TRANSPARENT);
            RECT r{20, 5, 180, 55};
            // DrawText gets a copy because it takes a writable rectangle, while r is still needed
            // for the expected centre, which is (100, 30).
            RECT box = r;
            ASSERT_GT(DrawText(c.dc(), text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
            RECT ink = c.Ink(RGB(255, 255, 255));
            // Stops when nothing was drawn, since the centre of an empty box says nothing.
            ASSERT_LT(ink.left, ink.right);
            // Dividing by 2.0 keeps half pixels: ink from 81 to 120 has its centre at 100.5, which
            // passes, where integer division would hide the half.
            EXPECT_NEAR((ink.left + ink.right) / 2.0, (r.left + r.right) / 2.0, 1.0) << height << " " << text;
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (r.top + r.bottom) / 2.0, 1.0) << height << " " << text;
            SelectObject(c.dc(), old);
            DeleteObject(f);
        }
    }
}

TEST_F(TextTest, AlignmentFlagsPlaceTheText) {
    Use(Arial(-12));
    SetBkMode(c_.dc(), TRANSPARENT);
    SIZE s{};
    GetTextExtentPoint32(c_.dc(), "Ab", 2, &s);
    // left and right bound the ink expected for the flags. The rectangle spans 10 to 190, so
    // right-aligned text must start at 190 less its own extent.
    struct Case {
        UINT flags;
        int left, right;
    } cases[] = {
        {DT_LEFT | DT_SINGLELINE, 10, 10 + s.cx},
        {DT_RIGHT | DT_SINGLELINE, 190 - s.cx, 190},
    };
    for (const Case& k : cases) {
        // Transparent text does not cover what is below it, so the ink of the previous case has to
        // be wiped first.
        c_.Fill(RGB(255, 255, 255));
        RECT r{10, 0, 190, 60};
        DrawText(c_.dc(), "Ab", 2, &r, k.flags);
        RECT ink = c_.Ink(RGB(255, 255, 255));
        // The one pixel of slack on both sides allows for glyphs that reach slightly beyond their
        // advance width.
        EXPECT_GE(ink.left, k.left - 1) << k.flags;
        EXPECT_LE(ink.right, k.right + 1) << k.flags;
        // A lone letter in the right place would satisfy both bounds, so the ink must also cover
        // more than half of the measured width.
        EXPECT_GT(ink.right - ink.left, s.cx / 2) << k.flags;
    }
    // DT_BOTTOM puts the cell on the bottom edge.
    c_.Fill(RGB(255, 255, 255));
    RECT r{0, 0, 200, 60};
    DrawText(c_.dc(), "Ab", 2, &r, DT_BOTTOM | DT_SINGLELINE);
    RECT ink = c_.Ink(RGB(255, 255, 255));
    // A 12-pixel font has a cell well under 20 pixels, so on the bottom edge of a 60-pixel
    // rectangle its ink starts below row 40. Text left at the top would fail this.
    EXPECT_GT(ink.top, 40);
    EXPECT_LE(ink.bottom, 60);
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
    Use(Arial(-12));
    SIZE s{};
    GetTextExtentPoint32(c_.dc(), "Measure me", 10, &s);
    // An empty rectangle away from the origin shows that DT_CALCRECT keeps left and top and moves
    // only right and bottom.
    RECT r{5, 5, 5, 5};
    int h = DrawText(c_.dc(), "Measure me", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, s.cy);
    EXPECT_EQ(r.right - r.left, s.cx);
    EXPECT_EQ(r.bottom - r.top, s.cy);
    EXPECT_EQ(c_.Ink(RGB(255, 255, 255)).right, 0) << "nothing drawn";
    // Two lines of text.
    RECT m{0, 0, 0, 0};
    // Without DT_SINGLELINE the newline starts a second line. The total is exactly two cells, so
    // no external leading is added between lines.
    EXPECT_EQ(DrawText(c_.dc(), "one\ntwo", -1, &m, DT_CALCRECT), 2 * s.cy);
}

TEST_F(TextTest, WordBreakWrapsAtSpacesWithinTheWidth) {
    Use(Arial(-12));
    SIZE word{};
    GetTextExtentPoint32(c_.dc(), "alpha beta", 10, &word);
    // The width has room for two words and 2 pixels to spare, so four words must break after the
    // second and give two lines.
    RECT r{0, 0, word.cx + 2, 0};
    int h = DrawText(c_.dc(), "alpha beta alpha beta", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    TEXTMETRIC tm{};
    GetTextMetrics(c_.dc(), &tm);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_LE(r.right, word.cx + 2);
    // A word wider than the rectangle stays whole and widens it.
    RECT n{0, 0, 10, 0};
    DrawText(c_.dc(), "unbreakable", -1, &n, DT_CALCRECT | DT_WORDBREAK);
    SIZE ub{};
    GetTextExtentPoint32(c_.dc(), "unbreakable", 11, &ub);
    EXPECT_EQ(n.right, ub.cx);
}

TEST_F(TextTest, EllipsesKeepTheTextInsideTheRectangle) {
    Use(Arial(-12));
    SetBkMode(c_.dc(), TRANSPARENT);
    // The path has no spaces, so DT_WORD_ELLIPSIS has a single long word to shorten.
    const char* text = "C:\\Some\\Very\\Long\\Folder\\Name\\file.qcp";
    for (UINT mode : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_WORD_ELLIPSIS}) {
        c_.Fill(RGB(255, 255, 255));
        RECT r{10, 10, 110, 40};
        // DT_NOCLIP is what gives the check its force: with clipping on, text that was not
        // shortened would be cut at the edge and pass anyway.
        DrawText(c_.dc(), text, -1, &r, DT_SINGLELINE | DT_NOCLIP | mode);
        RECT ink = c_.Ink(RGB(255, 255, 255));
        EXPECT_GE(ink.left, 10) << mode;
        EXPECT_LE(ink.right, 111) << mode;
    }
    // Without an ellipsis and without clipping the text runs past the edge.
    c_.Fill(RGB(255, 255, 255));
    RECT r{10, 10, 110, 40};
    DrawText(c_.dc(), text, -1, &r, DT_SINGLELINE | DT_NOCLIP);
    // The limit lies ten pixels past the edge, so a slight glyph overhang cannot be taken for text
    // running on.
    EXPECT_GT(c_.Ink(RGB(255, 255, 255)).right, 120);
    // With clipping it is cut at the rectangle.
    c_.Fill(RGB(255, 255, 255));
    r = RECT{10, 10, 110, 40};
    DrawText(c_.dc(), text, -1, &r, DT_SINGLELINE);
    EXPECT_LE(c_.Ink(RGB(255, 255, 255)).right, 110);
}

TEST_F(TextTest, PrefixIsHiddenAndUnderlined) {
    Use(Arial(-12));
    SetBkMode(c_.dc(), TRANSPARENT);
    // a is measured with the prefix processed, b has no ampersand at all, and lit keeps the
    // ampersand as an ordinary character, so it must be wider.
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0}, lit{0, 0, 0, 0};
    DrawText(c_.dc(), "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c_.dc(), "File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c_.dc(), "&File", -1, &lit, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(a.right, b.right);
    EXPECT_GT(lit.right, b.right);
    // The underline: a row below the baseline under the 'F' only.
    RECT r{0, 0, 200, 60};
    DrawText(c_.dc(), "&File", -1, &r, DT_SINGLELINE);
    RECT withLine = c_.Ink(RGB(255, 255, 255));
    // Without this the underline would stay on the canvas and both boxes would have the same
    // bottom.
    c_.Fill(RGB(255, 255, 255));
    DrawText(c_.dc(), "File", -1, &r, DT_SINGLELINE);
    RECT plain = c_.Ink(RGB(255, 255, 255));
    // "File" has no descender, so ink further down can only be the underline.
    EXPECT_GT(withLine.bottom, plain.bottom);
    // "&&" is a literal ampersand.
    RECT amp{0, 0, 0, 0}, one{0, 0, 0, 0};
    DrawText(c_.dc(), "a&&b", -1, &amp, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c_.dc(), "a&b", -1, &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(amp.right, one.right);
}

TEST_F(TextTest, OpaqueBackgroundFillsTheTextCell) {
    Use(Arial(-12));
    // No background mode is set before the first TextOut: the check relies on a DC starting out as
    // OPAQUE.
    SetBkColor(c_.dc(), RGB(0, 255, 0));
    SetTextColor(c_.dc(), RGB(0, 0, 0));
    SIZE s{};
    GetTextExtentPoint32(c_.dc(), "Hi", 2, &s);
    ASSERT_TRUE(TextOut(c_.dc(), 10, 10, "Hi", 2));
    EXPECT_EQ(c_.Ink(RGB(255, 255, 255)).left, 10);
    // There is no slack here, unlike in the alignment checks, because the filled cell sets the
    // edge and not the shape of a glyph.
    EXPECT_EQ(c_.Ink(RGB(255, 255, 255)).right, 10 + s.cx);
    EXPECT_EQ(c_.Ink(RGB(255, 255, 255)).bottom, 10 + s.cy);
    c_.Fill(RGB(255, 255, 255));
    SetBkMode(c_.dc(), TRANSPARENT);
    TextOut(c_.dc(), 10, 10, "Hi", 2);
    EXPECT_EQ(c_.Count(RGB(0, 255, 0)), 0);
}

TEST_F(TextTest, ExtTextOutOpaqueAndClippedRectangle) {
    Use(Arial(-20));
    SetBkColor(c_.dc(), RGB(0, 0, 255));
    RECT r{30, 10, 60, 30};
    // The text starts at 25, five pixels left of the rectangle, and six wide letters run past 60,
    // so both sides need clipping. ETO_OPAQUE fills the whole rectangle, which is why the ink must
    // equal it exactly.
    ASSERT_TRUE(ExtTextOut(c_.dc(), 25, 10, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWW", 6, nullptr));
    RECT ink = c_.Ink(RGB(255, 255, 255));
    EXPECT_EQ(ink.left, 30);
    EXPECT_EQ(ink.top, 10);
    EXPECT_EQ(ink.right, 60);
    EXPECT_EQ(ink.bottom, 30);
    EXPECT_EQ(c_.At(30, 10), RGB(0, 0, 255));
}

// Text clipped to its rectangle, through a clip with holes, paints what the
// same text paints with the rectangle made part of the clip: whether it
// fits the rectangle or runs over any edge, opaque or not, underlined or not.
TEST(GdiText, ClippedTextThroughHolesMatchesAClipToItsRectangle) {
    // x and y are where the text starts and r is the rectangle that clips it. Each case moves one
    // against the other: a start at 30 with r beginning at 40 cuts the first letters, and a bottom
    // of 20 or 26 cuts the cell lower down.
    struct Case {
        const char* name;
        int x, y;
        RECT r;
        int bkMode;
        bool underline;
    };
    const Case cases[] = {
        {"fits", 42, 12, {40, 10, 120, 34}, TRANSPARENT, false},
        {"fits, opaque cell", 42, 12, {40, 10, 120, 34}, OPAQUE, false},
        {"runs over the right", 42, 12, {40, 10, 70, 34}, TRANSPARENT, false},
        {"starts left of it", 30, 12, {40, 10, 120, 34}, TRANSPARENT, false},
        {"cut at the bottom", 42, 12, {40, 10, 120, 20}, OPAQUE, false},
        {"underline below it", 42, 12, {40, 10, 120, 26}, TRANSPARENT, true},
    };
    for (const Case& k : cases) {
        Canvas clipped(200, 60), byClip(200, 60);
        HFONT font = Arial(-14, FW_NORMAL, false, k.underline);
        for (Canvas* c : {&clipped, &byClip}) {
            for (int i = 0; i < 30; ++i) {
                // Scatters 30 small holes over the text area in a repeatable pattern. For i = 1
                // the hole starts at (52, 15) and is 2 by 2 pixels. Both canvases get the same
                // holes, so the way the rectangle is applied is the only difference between them.
                int x = 35 + (i * 17) % 90, y = 8 + (i * 7) % 30;
                ExcludeClipRect(c->dc(), x, y, x + 1 + i % 3, y + 1 + i % 2);
            }
            SelectObject(c->dc(), font);
            SetBkMode(c->dc(), k.bkMode);
            SetBkColor(c->dc(), RGB(0xF0, 0xE0, 0x20));
            SetTextColor(c->dc(), RGB(0x20, 0x30, 0x90));
        }
        // Without ETO_OPAQUE the rectangle only clips and is not filled, so an OPAQUE background
        // mode paints just the text cell inside it.
        ASSERT_TRUE(ExtTextOut(clipped.dc(), k.x, k.y, ETO_CLIPPED, &k.r, "Hold gap", 8, nullptr)) << k.name;
        SaveDC(byClip.dc());
        // Makes the rectangle part of the clip itself, on top of the holes. SaveDC and RestoreDC
        // confine that to this one draw.
        IntersectClipRect(byClip.dc(), k.r.left, k.r.top, k.r.right, k.r.bottom);
        ASSERT_TRUE(ExtTextOut(byClip.dc(), k.x, k.y, 0, nullptr, "Hold gap", 8, nullptr)) << k.name;
        RestoreDC(byClip.dc(), -1);
        // Selecting a stock font takes the test's font out of both DCs, so it can be deleted
        // without having saved the earlier objects.
        for (Canvas* c : {&clipped, &byClip}) SelectObject(c->dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        EXPECT_EQ(clipped.Snapshot(), byClip.Snapshot()) << k.name;
        // Two blank canvases would also be equal, so this check and the next demand that some
        // pixels stay white and some do not.
        EXPECT_GT(clipped.Count(RGB(255, 255, 255)), 0) << k.name;
        EXPECT_LT(clipped.Count(RGB(255, 255, 255)), 200 * 60) << k.name;
    }
}

// Text through a clip cut by many small holes is, pixel for pixel, the same
// text drawn without a clip wherever the clip shows, and nothing elsewhere:
// glyphs of different heights (ascenders, descenders, capitals), slanted
// glyphs that overlap their neighbours, and advances given per character.
TEST(GdiText, TextThroughHolesIsTheUnclippedTextWhereTheClipShows) {
    struct Case {
        const char* name;
        const char* text;
        bool italic;
        int spacing;  // per-character advance, 0 for the font's own
    };
    const Case cases[] = {
        {"mixed heights", "Tgjq lAy|", false, 0},
        {"slanted, overlapping", "fffWVA", true, 0},
        {"advances given, glyphs overlapping", "MWMWgq", false, 5},
    };
    for (const Case& k : cases) {
        Canvas clipped(200, 60), bare(200, 60);
        HFONT font = Arial(-22, FW_BOLD, k.italic);
        for (Canvas* c : {&clipped, &bare}) {
            SelectObject(c->dc(), font);
            SetBkMode(c->dc(), TRANSPARENT);
            SetTextColor(c->dc(), RGB(0x20, 0x30, 0x90));
        }
        for (int i = 0; i < 40; ++i) {
            // For i = 1 the hole starts at (31, 15) and is 3 wide and 2 high. Only the clipped
            // canvas gets holes, and the bare one serves as the reference.
            int x = 8 + (i * 23) % 150, y = 4 + (i * 11) % 44;
            ExcludeClipRect(clipped.dc(), x, y, x + 2 + i % 4, y + 1 + i % 3);
        }
        const int n = static_cast<int>(std::strlen(k.text));
        std::vector<int> dx(static_cast<size_t>(n), k.spacing);
        // A null array lets the font's own advances apply. The third case passes 5 for each
        // character, far less than a bold 22-pixel 'M' takes, so neighbours are drawn over each
        // other.
        const int* advances = k.spacing ? dx.data() : nullptr;
        ASSERT_TRUE(ExtTextOut(clipped.dc(), 10, 12, 0, nullptr, k.text, static_cast<UINT>(n), advances)) << k.name;
        ASSERT_TRUE(ExtTextOut(bare.dc(), 10, 12, 0, nullptr, k.text, static_cast<UINT>(n), advances)) << k.name;
        // An untouched canvas supplies the background in the same pixel format as the snapshots,
        // so no raw value has to be spelled out.
        const std::vector<std::uint32_t> got = clipped.Snapshot(), drawn = bare.Snapshot(),
                                         blank = Canvas(200, 60).Snapshot();
        int shown = 0, hidden = 0, wrong = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) {
                const size_t i = static_cast<size_t>(y) * 200 + static_cast<size_t>(x);
                // Asks the same DC whose clip the text went through, so the expected result
                // follows the real holes and not a second copy of the formula.
                const bool visible = PtVisible(clipped.dc(), x, y) != 0;
                // Counts only pixels that the unclipped text changed, split by whether the clip
                // shows them or a hole covers them.
                if (drawn[i] != blank[i]) ++(visible ? shown : hidden);
                // Each pixel has one right value: the unclipped text where the clip shows, the
                // background in a hole. This catches both missing text and text leaking into
                // holes.
                if (got[i] != (visible ? drawn[i] : blank[i])) ++wrong;
            }
        for (Canvas* c : {&clipped, &bare}) SelectObject(c->dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        EXPECT_EQ(wrong, 0) << k.name;
        // With no text drawn, or no hole touching it, the comparison would pass without testing
        // anything, so both counters must be above zero.
        EXPECT_GT(shown, 0) << k.name;
        EXPECT_GT(hidden, 0) << k.name << ": the holes should cut some of the text";
    }
}

TEST_F(TextTest, TextAlignUpdatesTheCurrentPosition) {
    Use(Arial(-12));
    SIZE s{};
    GetTextExtentPoint32(c_.dc(), "abc", 3, &s);
    SetTextAlign(c_.dc(), TA_UPDATECP);
    MoveToEx(c_.dc(), 7, 3, nullptr);
    // Under TA_UPDATECP the 0, 0 given here is ignored. The text starts at the current position
    // (7, 3) and moves it right by its extent, leaving y alone.
    TextOut(c_.dc(), 0, 0, "abc", 3);
    POINT p{};
    GetCurrentPositionEx(c_.dc(), &p);
    EXPECT_EQ(p.x, 7 + s.cx);
    EXPECT_EQ(p.y, 3);
}

TEST_F(TextTest, FacesMapToTheirFamilies) {
    struct Case {
        const char* face;
        const char* reported;
        bool fixed;
    } cases[] = {
        {"Courier New", "Courier New", true},
        {"Times New Roman", "Times New Roman", false},
        {"MS Sans Serif", "MS Sans Serif", false},
        {"System", "System", false},
    };
    for (const Case& k : cases) {
        HFONT f = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, k.face);
        // This test never calls Use, so each font is selected, put back and deleted within the
        // loop, and TearDown has nothing to do.
        HGDIOBJ o = SelectObject(c_.dc(), f);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(c_.dc(), &tm)) << k.face;
        SIZE i{}, m{};
        GetTextExtentPoint32(c_.dc(), "iii", 3, &i);
        GetTextExtentPoint32(c_.dc(), "MMM", 3, &m);
        // Three narrow letters are as wide as three broad ones only in a fixed-pitch face, so the
        // comparison must agree with the expected flag.
        EXPECT_EQ(i.cx == m.cx, k.fixed) << k.face;
        char name[64] = {};
        GetTextFace(c_.dc(), sizeof name, name);
        EXPECT_STREQ(name, k.reported);
        SelectObject(c_.dc(), o);
        DeleteObject(f);
    }
}

TEST_F(TextTest, ExtentExReportsHowManyCharactersFit) {
    Use(Arial(-12));
    int widths[5] = {};
    int fit = -1;
    SIZE s{};
    ASSERT_TRUE(GetTextExtentExPoint(c_.dc(), "Hello", 5, 15, &fit, widths, &s));
    // widths holds running totals, so the last entry equals the whole extent. It is expected to be
    // filled for all five characters, even those beyond the 15-pixel limit.
    EXPECT_EQ(widths[4], s.cx);
    EXPECT_GT(fit, 0);
    EXPECT_LT(fit, 5);
    // fit is a count, so fit - 1 is the last character inside the limit and fit is the first one
    // that crosses it.
    EXPECT_LE(widths[fit - 1], 15);
    EXPECT_GT(widths[fit], 15);
    int cw[2] = {};
    // The range includes both ends, so 'H' to 'I' fills two entries.
    ASSERT_TRUE(GetCharWidth32(c_.dc(), 'H', 'I', cw));
    EXPECT_EQ(cw[0], widths[0]);
}

TEST(GdiText, StockFontsAndMissingFontFiles) {
    Canvas c(20, 20);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm)) << "a new DC holds the system font";
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(gui, nullptr);
    SelectObject(c.dc(), gui);
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_TRUE(DeleteObject(gui)) << "deleting a stock object is harmless";
    // The delete reported success, yet the handle must still be a font, as stock objects outlive
    // it and gui is selected again below.
    EXPECT_EQ(GetObjectType(gui), OBJ_FONT);
    // Without the font files text calls fail instead of crashing.
    zelktest::ScopedEnv env("ZELK_FONT_DIR", "/nonexistent-font-dir");
    // No other test here uses this height, so the font cannot have been in use before the
    // directory was changed.
    HFONT f = CreateFont(-37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // Creating the font still succeeds without font files. The failure appears only when the font
    // is measured or drawn.
    ASSERT_NE(f, nullptr);
    SelectObject(c.dc(), f);
    EXPECT_FALSE(GetTextMetrics(c.dc(), &tm));
    SIZE s{};
    EXPECT_FALSE(GetTextExtentPoint32(c.dc(), "x", 1, &s));
    EXPECT_FALSE(TextOut(c.dc(), 0, 0, "x", 1));
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(DrawText(c.dc(), "x", 1, &r, DT_SINGLELINE), 0);
    SelectObject(c.dc(), gui);
    DeleteObject(f);
}

}  // namespace

namespace {

TEST(GdiText, TabsExpandToEightAverageCharacters) {
    Canvas c(300, 30);
    HFONT f = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ o = SelectObject(c.dc(), f);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc(), &tm);
    RECT expanded{0, 0, 0, 0}, raw{0, 0, 0, 0};
    DrawText(c.dc(), "a\tb", -1, &expanded, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    DrawText(c.dc(), "a\tb", -1, &raw, DT_CALCRECT | DT_SINGLELINE);
    SIZE b{}, space{};
    GetTextExtentPoint32(c.dc(), "b", 1, &b);
    GetTextExtentPoint32(c.dc(), " ", 1, &space);
    int stop = 8 * tm.tmAveCharWidth;
    // Spaces fill up to the tab stop, then the 'b'.
    EXPECT_GT(expanded.right, stop - space.cx + b.cx - 1);
    EXPECT_LE(expanded.right, stop + b.cx);
    EXPECT_LT(raw.right, stop) << "without the flag a tab takes no room";
    SelectObject(c.dc(), o);
    DeleteObject(f);
}

}  // namespace

namespace {

TEST(GdiText, WidthAsksForTheAverageCharacterWidth) {
    Canvas c(50, 20);
    // The second argument asks for an average character width of 5. The zero in the next font
    // leaves the width to the face's normal proportions.
    HFONT narrow = CreateFont(12, 5, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT normal = CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT deflt = CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    TEXTMETRIC a{}, b{}, d{};
    HGDIOBJ old = SelectObject(c.dc(), narrow);
    GetTextMetrics(c.dc(), &a);
    SIZE sa{}, sb{};
    GetTextExtentPoint32(c.dc(), "Hello", 5, &sa);
    SelectObject(c.dc(), normal);
    GetTextMetrics(c.dc(), &b);
    GetTextExtentPoint32(c.dc(), "Hello", 5, &sb);
    SelectObject(c.dc(), deflt);
    GetTextMetrics(c.dc(), &d);
    EXPECT_EQ(a.tmAveCharWidth, 5);
    EXPECT_EQ(a.tmHeight, b.tmHeight) << "the width leaves the height alone";
    EXPECT_LT(a.tmAveCharWidth, b.tmAveCharWidth);
    EXPECT_LT(sa.cx, sb.cx);
    EXPECT_EQ(d.tmHeight, 16) << "height 0 is the default cell";
    SelectObject(c.dc(), old);
    DeleteObject(narrow);
    DeleteObject(normal);
    DeleteObject(deflt);
}

}  // namespace

namespace {

TEST(GdiText, EllipsisTextCanBeReturned) {
    Canvas c(200, 30);
    HFONT f = Arial(-12);
    HGDIOBJ old = SelectObject(c.dc(), f);
    struct Case {
        UINT mode;
        const char* text;
        const char* keeps;
    } cases[] = {
        {DT_PATH_ELLIPSIS, "C:\\Some\\Very\\Long\\Folder\\Name\\file.qcp", "...\\file.qcp"},
        {DT_END_ELLIPSIS, "A rather long caption that does not fit", "..."},
        {DT_WORD_ELLIPSIS, "Words that will not all fit here", "..."},
    };
    for (const Case& k : cases) {
        // DT_MODIFYSTRING writes the shortened text back, so the text has to sit in a writable
        // buffer with room to spare for the dots.
        char buf[128] = {};
        std::strcpy(buf, k.text);
        RECT r{0, 0, 90, 20};
        DrawText(c.dc(), buf, -1, &r, DT_SINGLELINE | DT_MODIFYSTRING | k.mode);
        std::string got(buf);
        EXPECT_NE(got, k.text) << k.mode;
        std::size_t keep = std::strlen(k.keeps);
        // Compares the end of the string with keeps. The size test comes first because the
        // subtraction would wrap around for a shorter string.
        EXPECT_TRUE(got.size() >= keep && got.compare(got.size() - keep, std::string::npos, k.keeps) == 0) << got;
        SIZE s{};
        GetTextExtentPoint32(c.dc(), buf, static_cast<int>(got.size()), &s);
        EXPECT_LE(s.cx, 90) << got;
        if (k.mode == DT_WORD_ELLIPSIS) {
            // Position size - 4 is the character just before the three dots. In "Words that..."
            // that is index 9, the final 't', while a cut that left a space before the dots would
            // be found.
            EXPECT_EQ(got.find(' ', got.size() - 4), std::string::npos) << "cut at a word: " << got;
        }
    }
    // Text that fits is left alone.
    char fits[32] = "Short";
    RECT r{0, 0, 190, 20};
    DrawText(c.dc(), fits, -1, &r, DT_SINGLELINE | DT_MODIFYSTRING | DT_END_ELLIPSIS);
    EXPECT_STREQ(fits, "Short");
    SelectObject(c.dc(), old);
    DeleteObject(f);
}

}  // namespace

namespace {

TEST(GdiText, ScalingMappingModesScaleTheFont) {
    Canvas c(200, 60);
    HFONT small = Arial(-12), big = Arial(-24);
    HGDIOBJ old = SelectObject(c.dc(), small);
    SIZE dev{};
    // The reference size is taken before the mapping mode changes, while one unit is still one
    // pixel.
    GetTextExtentPoint32(c.dc(), "Hello", 5, &dev);
    // Two logical units per pixel: a 24-unit font is the 12-pixel one.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    // The extents take effect only in a scalable mode, so SetMapMode has to come first.
    SetWindowExtEx(c.dc(), 2, 2, nullptr);
    SetViewportExtEx(c.dc(), 1, 1, nullptr);
    SelectObject(c.dc(), big);
    SIZE log{};
    GetTextExtentPoint32(c.dc(), "Hello", 5, &log);
    // Extents come back in logical units: a width of 30 pixels must be reported as about 60. One
    // unit of slack covers rounding.
    EXPECT_NEAR(log.cx, 2 * dev.cx, 1);
    EXPECT_NEAR(log.cy, 2 * dev.cy, 1);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc(), &tm);
    EXPECT_NEAR(tm.tmHeight, 2 * dev.cy, 1);
    SetBkMode(c.dc(), TRANSPARENT);
    RECT r{0, 0, 400, 120};  // the whole canvas in logical units
    DrawText(c.dc(), "HHHH", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT ink = c.Ink(RGB(255, 255, 255));
    // DrawText works in logical units but Ink reads pixels, so the centre of the 400 by 120
    // rectangle, (200, 60), must appear at (100, 30).
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100.0, 1.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30.0, 1.0);
    RECT calc{0, 0, 0, 0};
    DrawText(c.dc(), "Hello", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_NEAR(calc.right, 2 * dev.cx, 1);
    SelectObject(c.dc(), old);
    DeleteObject(small);
    DeleteObject(big);
}

}  // namespace

namespace {

TEST(GdiText, ThreadsDrawTextAtTheSameTime) {
    // A render thread draws sprite text while the interface thread draws its own.
    auto work = [](int seed, std::vector<std::uint32_t>* out) {
        Canvas c(120, 30);
        // The seed picks a height of -13 or -14, so the two threads work with different fonts at
        // once. Canvas and font are local to each call, which leaves only the state inside the
        // text code to be shared.
        HFONT f = Arial(-13 - seed % 2);
        HGDIOBJ old = SelectObject(c.dc(), f);
        for (int i = 0; i < 200; ++i) {
            // Each round wipes the last one, so the snapshot shows just the final frame: i = 199
            // gives "Frame 3".
            c.Fill(RGB(255, 255, 255));
            RECT r{0, 0, 120, 30};
            std::string t = "Frame " + std::to_string(i % 7);
            DrawText(c.dc(), t.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        *out = c.Snapshot();
        SelectObject(c.dc(), old);
        DeleteObject(f);
    };
    std::vector<std::uint32_t> a, b, alone;
    std::thread t1(work, 0, &a), t2(work, 1, &b);
    // Both threads must have finished before their vectors are read.
    t1.join();
    t2.join();
    // Repeats the first thread's work with nothing running beside it. The second thread, at the
    // other size, is there to compete with the first.
    work(0, &alone);
    EXPECT_EQ(a, alone) << "the same pixels as drawn alone";
}

}  // namespace
