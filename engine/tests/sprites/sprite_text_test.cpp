// Sprite texts: colours, alignment, transparency, the text drawn into the
// sprite's slot (pixels checked), copies and chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Qz2/QzSpriteText.h"
#include "Qz2/QzStateChunk.h"
#include "SpriteTestSupport.h"
#include "sys/memory.h"
#include "win/wingdi.h"
#include "zelktest/TestSupport.h"

namespace {

// gtest builds a new fixture for each test, so no test sees sprites or settings held by another
// test's engine member. Each body destroys its own objects before the fixture goes.
class SpriteText : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can create sprites
    // without checking the engine again.
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    spritetest::Engine engine;
};

constexpr int kW = 96;
constexpr int kH = 32;

// Pixels of the slot whose colour differs from `background` (RGB only),
// with their bounding box.
struct Ink {
    int count = 0;
    // The box starts inside out, so the first differing pixel sets all four edges. With a count of
    // 0 the edges mean nothing (minX 96, maxX -1), so check the count before comparing them.
    int minX = kW, minY = kH, maxX = -1, maxY = -1;
};
// The background must be given as the image holds it, 0xRRGGBB, not in the order
// SetBackgroundColor takes: a background set as 0x00800000 is asked for here as 0x000080. The mask
// drops the top byte, so alpha never counts as ink.
Ink InkOf(QzSprite* s, std::uint32_t backgroundRgb) {
    Ink ink;
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x) {
            if ((s->GetPixel(x, y, s->GetCurrentSlot()) & 0xFFFFFFu) == backgroundRgb) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxX = std::max(ink.maxX, x);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

// Gives a 96 by 32 sprite with an image to draw into, which the drawing tests need, since a sprite
// without one never becomes up to date. A null from the creation is passed on; the caller destroys
// the result.
QzSpriteText* MakeText(const char* name) {
    QzSpriteText* t = CreateQzSpriteText(name);
    if (t) t->Create(kW, kH, 32, 0);
    return t;
}

TEST_F(SpriteText, NewSpriteTextDefaults) {
    QzSpriteText* t = CreateQzSpriteText("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetClassID(), QZCID_SPRITETEXT);
    EXPECT_EQ(t->GetText(), nullptr);
    EXPECT_EQ(t->GetFont(), nullptr);
    EXPECT_EQ(t->GetTextColor(), 0xFFFFFFFFul);
    EXPECT_EQ(t->GetBackgroundTextColor(), 0ul);
    EXPECT_EQ(t->IsTransparent(), 1);
    EXPECT_EQ(t->GetAlign(), QZSPRITETEXT_CENTER);
    EXPECT_EQ(t->IsUpToDate(), 0);
    // Without an image there is nothing to draw into: still not up to date.
    t->Redraw();
    EXPECT_EQ(t->IsUpToDate(), 0);
    t->SetText(const_cast<char*>("x"));
    EXPECT_EQ(t->IsUpToDate(), 0);
    QzDestroyObject(t);
}

TEST_F(SpriteText, DrawingAnEmptyTextFillsBlackAndMakesBlackTransparent) {
    QzSpriteText* t = MakeText("t");
    // One white pixel is planted first, so the ink count of 0 below shows that the redraw
    // overwrote the slot.
    t->SetPixel(3, 3, 0xFFFFFFFFul, 0);
    t->Redraw();
    EXPECT_EQ(t->IsUpToDate(), 1);
    EXPECT_EQ(InkOf(t, 0x000000u).count, 0);
    // The qualified call asks the base sprite whether its image is drawn with a transparent
    // colour; the unqualified IsTransparent answers for the text's own setting. The two can differ
    // until the next drawing.
    EXPECT_EQ(t->QzSprite::IsTransparent(), 1);
    EXPECT_EQ(t->GetTransparentColor(), 0ul);
    QzDestroyObject(t);
}

TEST_F(SpriteText, TextColourIsStoredAsTheWindowSystemsColour) {
    QzSpriteText* t = CreateQzSpriteText("t");
    // Takes 0xAARRGGBB and keeps 0x00BBGGRR: the alpha 0xFF is dropped and red 0x11 trades places
    // with blue 0x33, giving 0x00332211.
    t->SetTextColor(0xFF112233ul);
    EXPECT_EQ(t->GetTextColor(), 0x00332211ul);
    t->SetTextColor(0x80FF0000ul);
    EXPECT_EQ(t->GetTextColor(), 0x000000FFul);
    // Unlike the text colour, the background is expected already in 0x00BBGGRR order, so nothing
    // is swapped and even the top byte stays.
    t->SetBackgroundColor(0xFF0000FFul);
    EXPECT_EQ(t->GetBackgroundTextColor(), 0xFF0000FFul) << "stored unchanged";
    QzDestroyObject(t);
}

TEST_F(SpriteText, TextIsDrawnInItsColourOverTheBackground) {
    QzSpriteText* t = MakeText("t");
    t->SetTransparent(0);
    t->SetBackgroundColor(0x00800000ul);  // blue, as the window system counts
    t->SetTextColor(0xFFFF0000ul);        // red
    t->SetText(const_cast<char*>("Hello"));
    // There is no Redraw call here: SetText has already drawn. The assertion stops the test before
    // pixels of an undrawn slot are compared.
    ASSERT_EQ(t->IsUpToDate(), 1);
    EXPECT_EQ(t->QzSprite::IsTransparent(), 0) << "an opaque background";
    EXPECT_EQ(t->GetPixel(0, 0, 0) & 0xFFFFFFu, 0x000080u) << "the background fill, as 0xRRGGBB";
    Ink ink = InkOf(t, 0x000080u);
    EXPECT_GT(ink.count, 10);
    bool red = false;
    for (int y = 0; y < kH && !red; ++y)
        for (int x = 0; x < kW && !red; ++x) red = (t->GetPixel(x, y, 0) & 0xFFFFFFu) == 0xFF0000u;
    EXPECT_TRUE(red) << "glyph pixels in the text colour";
    // Centred by default: ink on both sides of the middle.
    EXPECT_LT(ink.minX, kW / 2);
    EXPECT_GT(ink.maxX, kW / 2);

    std::string saved = (zelktest::FramesDir() / "sprite_text_hello.bmp").string();
    EXPECT_NE(t->SaveImage(const_cast<char*>(saved.c_str()), 0), 0);

    // Each colour given afterwards draws the text again at once.
    auto pixelsOf = [t](std::uint32_t rgb) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += (t->GetPixel(x, y, 0) & 0xFFFFFFu) == rgb;
        return n;
    };
    // The baseline for the recolouring: an equal green count later means that the same glyph
    // pixels were drawn, with no red ones left over.
    const int glyphs = pixelsOf(0xFF0000u);
    t->SetTextColor(0xFF00FF00ul);  // green
    EXPECT_EQ(pixelsOf(0xFF0000u), 0) << "no glyph pixel left in the old colour";
    EXPECT_EQ(pixelsOf(0x00FF00u), glyphs) << "the same glyphs in the new colour";
    t->SetBackgroundColor(0x00404040ul);
    EXPECT_EQ(pixelsOf(0x000080u), 0) << "no pixel left in the old background";
    EXPECT_EQ(t->GetPixel(0, 0, 0) & 0xFFFFFFu, 0x404040u) << "the new background fill";
    EXPECT_EQ(pixelsOf(0x00FF00u), glyphs);
    // Puts the first background back, because the ink count at the end of the test again takes
    // 0x000080 as the background.
    t->SetBackgroundColor(0x00800000ul);
    EXPECT_EQ(pixelsOf(0x404040u), 0);

    // A text of no characters leaves only the background.
    t->SetText(nullptr);
    EXPECT_EQ(t->GetText(), nullptr);
    EXPECT_EQ(InkOf(t, 0x000080u).count, 0);
    QzDestroyObject(t);
}

TEST_F(SpriteText, AlignmentPlacesTheText) {
    QzSpriteText* t = MakeText("t");
    t->SetText(const_cast<char*>("ab"));
    struct Case {
        int align;
        // The checks after the loop use these entries by index: 0 is left top, 1 right bottom, 2
        // centre. Reordering them breaks those comparisons.
        const char* what;
    } cases[] = {{QZSPRITETEXT_LEFT | QZSPRITETEXT_TOP, "left top"},
                 {QZSPRITETEXT_RIGHT | QZSPRITETEXT_BOTTOM, "right bottom"},
                 {QZSPRITETEXT_HCENTER | QZSPRITETEXT_VCENTER, "centre"}};
    Ink inks[3];
    for (int i = 0; i < 3; ++i) {
        t->SetAlign(cases[i].align);
        EXPECT_EQ(t->GetAlign(), cases[i].align) << "no flag bits in the answer";
        EXPECT_EQ(t->IsUpToDate(), 1);
        inks[i] = InkOf(t, 0);
        // Fatal, because an empty slot would leave the inside-out starting box, and the edge
        // comparisons below would then say nothing about placement.
        ASSERT_GT(inks[i].count, 0) << cases[i].what;
    }
    EXPECT_LT(inks[0].maxX, kW / 2) << "left";
    // Two pixels of slack around the middle row 16: the top text must end above row 18 and the
    // bottom text must start below row 14, so a glyph may slightly cross the middle.
    EXPECT_LT(inks[0].maxY, kH / 2 + 2) << "top";
    EXPECT_GT(inks[1].minX, kW / 2) << "right";
    EXPECT_GT(inks[1].minY, kH / 2 - 2) << "bottom";
    // The centred box is compared with the other two instead of fixed positions, so the checks
    // don't depend on the exact glyph sizes of the default font.
    EXPECT_GT(inks[2].minX, inks[0].minX);
    EXPECT_LT(inks[2].maxX, inks[1].maxX);
    EXPECT_GT(inks[2].minY, inks[0].minY);
    EXPECT_LT(inks[2].minY, inks[1].minY);
    // A vertical flag alone comes back as given, with no horizontal flag added, and setting the
    // alignment leaves the transparency setting as it was.
    t->SetAlign(QZSPRITETEXT_BOTTOM);
    EXPECT_EQ(t->GetAlign(), 16);
    EXPECT_EQ(t->IsTransparent(), 1);
    QzDestroyObject(t);
}

TEST_F(SpriteText, TransparencyTakesEffectAtTheNextDrawing) {
    QzSpriteText* t = MakeText("t");
    t->SetBackgroundColor(0x00102030ul);
    ASSERT_EQ(t->QzSprite::IsTransparent(), 1);
    // The key is the filled background as the image holds it (0xRRGGBB).
    EXPECT_EQ(t->GetPixel(5, 5, 0) & 0xFFFFFFu, 0x302010ul);
    EXPECT_EQ(t->GetTransparentColor() & 0xFFFFFFu, 0x302010ul) << "the background is the transparent colour";
    // Red and blue trade places whole, their lowest bits too.
    t->SetBackgroundColor(0x00A0B0C1ul);
    EXPECT_EQ(t->GetTransparentColor() & 0xFFFFFFu, 0xC1B0A0ul);
    // SetTransparent only records the setting, whereas the colour, text and alignment setters draw
    // at once. The base sprite therefore keeps its transparent colour until SetText draws again.
    t->SetTransparent(0);
    EXPECT_EQ(t->IsTransparent(), 0);
    EXPECT_EQ(t->QzSprite::IsTransparent(), 1) << "nothing drawn yet";
    t->SetText(const_cast<char*>("a"));
    EXPECT_EQ(t->QzSprite::IsTransparent(), 0);
    QzDestroyObject(t);
}

TEST_F(SpriteText, FontHeightFollowsTheScreenResolution) {
    QzSpriteText* t = MakeText("t");
    t->SetText(const_cast<char*>("W"));
    // Ink of the same letter before any font is set, as the measure for the larger one below.
    const int small = InkOf(t, 0).count;
    t->SetFont(const_cast<char*>("Sans"), 20, 700, 1, 1);
    ASSERT_NE(t->GetFont(), nullptr);
    LOGFONTA lf{};
    ASSERT_NE(GetObjectA(static_cast<HGDIOBJ>(t->GetFont()), sizeof lf, &lf), 0);
    HDC screen = CreateCompatibleDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
    // The size is given in points and stored as a negative height, which in a LOGFONT means
    // character height, not cell height. At 96 dots per inch, 20 points give 20 * 96 / 72 = 26.67,
    // rounded by MulDiv to 27, so -27.
    EXPECT_EQ(lf.lfHeight, -MulDiv(20, dpi, 72));
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(t->IsUpToDate(), 1);
    EXPECT_GT(InkOf(t, 0).count, small) << "a bigger, bolder glyph";
    QzDestroyObject(t);
}

TEST_F(SpriteText, CopiesTakeTheSpriteButNotTheText) {
    QzSpriteText* t = MakeText("t");
    t->SetText(const_cast<char*>("copy me"));
    t->SetPosition(3, 4);
    QzObject* target = nullptr;
    QzCopyContext context;
    context.target = &target;
    EXPECT_EQ(t->Copy(&context), QZ_OK);
    // Copy reports success yet leaves the target null, so its result code alone doesn't tell that
    // an object was made.
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(t->CreateCopy(const_cast<char*>("c"), nullptr), QZERR_INVALIDPARAMETER);
    QzObject* same = CreateQzSpriteText("same");
    target = same;
    // CreateCopy wants the address of a null pointer. A pointer already holding an object is
    // refused, even one of the same class, so the target is set back to null before the call that
    // succeeds.
    EXPECT_EQ(t->CreateCopy(const_cast<char*>("c"), &target), QZERR_INVALIDPARAMETER);
    QzObject* sprite = CreateQzSprite("sprite");
    target = sprite;
    EXPECT_EQ(t->CreateCopy(const_cast<char*>("c"), &target), QZERR_INVALIDPARAMETER) << "not derived";
    target = nullptr;
    ASSERT_EQ(t->CreateCopy(const_cast<char*>("c"), &target), QZ_OK);
    auto* copy = static_cast<QzSpriteText*>(target);
    EXPECT_EQ(copy->GetClassID(), QZCID_SPRITETEXT);
    EXPECT_EQ(copy->GetText(), nullptr);
    EXPECT_EQ(copy->GetWidth(), kW);
    int x = 0, y = 0;
    copy->GetPosition(&x, &y);
    EXPECT_EQ(x, 3);
    QzDestroyObject(copy);
    QzDestroyObject(sprite);
    QzDestroyObject(same);
    QzDestroyObject(t);
}

TEST_F(SpriteText, MemorySizeAddsTheTextFields) {
    QzSpriteText* t = CreateQzSpriteText("t");
    QzSprite* s = CreateQzSprite("s");
    // Both render sprites are empty and of one size.
    EXPECT_EQ(QzGetObjectSize(t) - QzGetObjectSize(s), 20);
    QzDestroyObject(s);
    QzDestroyObject(t);
}

TEST_F(SpriteText, SaveAndLoadBringBackTextAlignmentColoursAndFont) {
    QzSpriteText* t = MakeText("t");
    t->SetFont(const_cast<char*>("Serif"), 14, 600, 1, 0);
    t->SetText(const_cast<char*>("saved"));
    t->SetTextColor(0xFF102030ul);
    t->SetBackgroundColor(0x00445566ul);
    t->SetAlign(QZSPRITETEXT_RIGHT | QZSPRITETEXT_VCENTER);
    // Kept to compare heights, since SetFont turned the 14 points into a height that depends on
    // the screen resolution.
    LOGFONTA original{};
    GetObjectA(static_cast<HGDIOBJ>(t->GetFont()), sizeof original, &original);

    QzStateChunk* chunk = t->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), QZCID_SPRITETEXT);
    // The reads below go on from this block without another search, so they must keep its order:
    // face, height, weight, italic, underline. ReadString hands over an array that the caller
    // frees with delete[].
    ASSERT_TRUE(spritetest::Has(chunk, QZSPRITETEXT_CHUNK_FONT));
    char* face = nullptr;
    chunk->ReadString(&face);
    EXPECT_STREQ(face, "Serif");
    delete[] face;
    EXPECT_EQ(chunk->ReadInt(), original.lfHeight);
    EXPECT_EQ(chunk->ReadInt(), 600);
    EXPECT_EQ(chunk->ReadInt(), 1);
    EXPECT_EQ(chunk->ReadInt(), 0);
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZSPRITETEXT_CHUNK_COLORS, 2),
              (std::vector<std::uint32_t>{0x00302010u, 0x00445566u}));

    // No Create here: the width and drawn text checked below can only come from the chunk.
    QzSpriteText* back = CreateQzSpriteText("back");
    EXPECT_EQ(back->Load(nullptr), QZERR_INVALIDPARAMETER);
    ASSERT_EQ(back->Load(chunk), QZ_OK);
    EXPECT_STREQ(back->GetText(), "saved");
    EXPECT_EQ(back->GetAlign(), QZSPRITETEXT_RIGHT | QZSPRITETEXT_VCENTER);
    EXPECT_EQ(back->GetTextColor(), 0x00302010ul);
    EXPECT_EQ(back->GetBackgroundTextColor(), 0x00445566ul);
    ASSERT_NE(back->GetFont(), nullptr);
    LOGFONTA lf{};
    GetObjectA(static_cast<HGDIOBJ>(back->GetFont()), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "Serif");
    EXPECT_EQ(lf.lfHeight, original.lfHeight);
    EXPECT_EQ(lf.lfWeight, 600);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(back->GetWidth(), kW) << "the sprite's image came along";
    EXPECT_EQ(back->IsUpToDate(), 1) << "drawn after reading";
    // The background 0x00445566 appears in the image as 0x665544, so any other pixel is drawn
    // text.
    EXPECT_GT(InkOf(back, 0x665544u).count, 0);
    DeleteQzStateChunk(chunk);

    // A state chunk writes only the asked blocks; without a font the block
    // holds an empty face and zeros.
    QzSpriteText* plain = MakeText("plain");
    chunk = plain->SaveState(QZSPRITETEXT_CHUNK_FONT);
    EXPECT_FALSE(spritetest::Has(chunk, QZSPRITETEXT_CHUNK_TEXT));
    EXPECT_FALSE(spritetest::Has(chunk, QZSPRITETEXT_CHUNK_COLORS));
    // This check comes last of the three because the reads that follow must start in the font
    // block.
    ASSERT_TRUE(spritetest::Has(chunk, QZSPRITETEXT_CHUNK_FONT));
    face = nullptr;
    chunk->ReadString(&face);
    EXPECT_TRUE(face == nullptr || *face == '\0');
    delete[] face;
    EXPECT_EQ(chunk->ReadInt(), 0);
    // The chunk holds just the font block, so reading it clears the font loaded earlier while the
    // text stays "saved".
    ASSERT_EQ(back->ReadState(chunk), QZ_OK);
    EXPECT_EQ(back->GetFont(), nullptr) << "no font read: the device context's own";
    EXPECT_STREQ(back->GetText(), "saved");
    DeleteQzStateChunk(chunk);
    QzDestroyObject(plain);
    QzDestroyObject(back);
    QzDestroyObject(t);
}

}  // namespace
