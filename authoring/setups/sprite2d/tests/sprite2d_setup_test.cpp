// The 2D sprite setup on real sprites: the format and slot lines, slot steps
// and files added through the file dialog, the preview's pixels, the colour
// key from the colour box and from the modal picker driven by injected
// input, the switch between pixels and fractions, and the cropping edits.
#include <bit>
#include <filesystem>
#include <functional>
#include <string>

#include "Qz2/QzSprite.h"
#include "Qz2/QzTexture.h"
#include "SetupFixture.h"
#include "host/GlobalHelpers.h"
#include "setups/sprite2d/Sprite2DSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKStatusBar.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

class Sprite2DSetupTest : public ImageSetup {
protected:
    void SetUp() override {
        StartSetups();
        // The top window as wide as the setup: the whole page shows.
        top.SetWindowPos(nullptr, 0, 0, 900, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_NO_FATAL_FAILURE(GiveStatusBar());
        view = MakeSetup<Sprite2DEditor, Sprite2DSetupView>("Sprite2DEditor", "2D Sprite Setup", 900, 400, &editor);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        WinSetModalScript({});
        Setup::TearDown();
    }
    QzSprite* NewSprite(int w, int h, int slots = 1, std::uint32_t argb = 0xFF336699u) {
        QzSprite* s = Add(CreateQzSprite("Sprite"));
        for (int slot = 0; slot < slots; ++slot) {
            EXPECT_NE(s->Create(w, h, 32, slot), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) s->SetPixel(x, y, argb, slot);
        }
        s->SetCurrentSlot(0);
        return s;
    }
    void OpenSprite(QzSprite* s) { OpenPage(editor, view, s); }
    // A one-colour image file of that size.
    std::string ImageFile(const char* name, int w, int h) {
        char n[] = "File";
        QzTexture* t = Add(CreateQzTexture(n));
        EXPECT_NE(t->Create(w, h, 32, 0), 0);
        return SaveImageFile(t, name);
    }
    // The screen point of an image pixel in the preview.
    POINT PixelOnScreen(QzSprite* s, int ix, int iy) {
        int pw = 0, ph = 0;
        SpritePreviewSize(s->GetWidth(), s->GetHeight(), &pw, &ph);
        RECT c;
        view->GetPreviewButton()->GetClientRect(&c);
        POINT p{(c.right - pw) / 2 + ix * pw / s->GetWidth(), (c.bottom - ph) / 2 + iy * ph / s->GetHeight()};
        view->GetPreviewButton()->ClientToScreen(&p);
        return p;
    }
    // Runs the picker with a script of steps, one per idle moment of its
    // loop; every step wakes the loop with a message of its own.
    int Pick(std::vector<std::function<void()>> steps) {
        HWND wake = page->GetWnd()->GetSafeHwnd();
        WinSetModalScript([steps, wake](const WinModalState& state) -> BOOL {
            if (state.idleCount >= steps.size()) return FALSE;
            steps[state.idleCount]();
            ::PostMessage(wake, WM_NULL, 0, 0);
            return TRUE;
        });
        const int result = view->PickColorKey();
        WinSetModalScript({});
        return result;
    }

    // The page as drawn, against the kept picture of that name.
    ::testing::AssertionResult LooksAsKept(const char* name) {
        WinPumpMessages();
        return zelktest::MatchesPicture(zelktest::PictureOf(page->GetWnd()->GetSafeHwnd()),
                                        std::string("authoring/setups/sprite2d/tests/pictures/") + name + ".png");
    }

    Sprite2DEditor* editor = nullptr;
    Sprite2DSetupView* view = nullptr;
};

TEST_F(Sprite2DSetupTest, TheFormatAndSlotLinesShowTheSprite) {
    QzSprite* s = NewSprite(64, 32, 3);
    OpenSprite(s);
    EXPECT_EQ(ItemText(kSpriteFormat), "(64x32 32 bits) (8888)");
    EXPECT_EQ(ItemText(kSpriteVideoFormat), "Not In Video Memory");
    EXPECT_EQ(ItemText(kSpriteSlotLabel), " 1/ 3");
    EXPECT_EQ(Text(page, kSpriteWidth), "64");
    EXPECT_EQ(Text(page, kSpriteHeight), "32");
    EXPECT_EQ(Check(page, kSpritePickable), 0) << "a pickable sprite shows the cross";
    EXPECT_EQ(Check(page, kSpriteColorKey), 1);
    EXPECT_TRUE(LooksAsKept("sprite2d-three-slots"));
}

// Every text of the page in its own font: the captions and the slot's file
// name in font 1, the two format lines' values in font 0.
TEST_F(Sprite2DSetupTest, EveryTextIsInItsFont) {
    OpenSprite(NewSprite(8, 8));
    struct Text {
        const char* name;
        UINT id;
        int font;
    };
    const Text texts[] = {
        {"Sprite Format", 600, 1},
        {"Width/height/bpp (mask)", 601, 0},
        {"Video Memory Format", 800, 1},
        {"Width/height/bpp (mask)", 801, 0},
        {"Nb/Nb", 701, 1},
        {"Color Key Transparency", 300, 1},
        {"Pick Color", 401, 1},
        {"General", 212, 1},
        {"Is Pickable", 261, 1},
        {"Homogenous Coordinates", 261, 1},
        {"Clip To Camera", 261, 1},
        {"Camera Ratio Offset", 261, 1},
        {"", 810, 1},
        {"Position", 358, 1},
        {"X:", 350, 1},
        {"Y:", 351, 1},
        {"Z Order:", 360, 1},
        {"Background Sprite", 363, 1},
        {"Size", 359, 1},
        {"Width :", 352, 1},
        {"Height:", 353, 1},
        {"Cropping", 259, 1},
        {"Active", 259, 1},
        {"Left:", 252, 1},
        {"Top :", 253, 1},
        {"Right :", 250, 1},
        {"Bottom:", 251, 1},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(std::string(t.name) + " " + std::to_string(t.id));
        // Texts sharing an id are found by name as well; the others by id,
        // as those whose text changes.
        CUIKGraphicItem* item =
            t.id == 259 || t.id == 261 ? page->GetGraphicItem(t.name, t.id) : page->GetGraphicItem(t.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetFontIndex(), t.font);
    }
}

// Captions and value texts stand on the light grey, the page's lines are
// drawn in the dark grey.
TEST_F(Sprite2DSetupTest, TextsStandOnTheLightGreyAndLinesAreDark) {
    OpenSprite(NewSprite(8, 8));
    // Items sharing an id are found by name as well; the others by id, as
    // those whose text changes.
    const struct {
        const char* name;
        UINT id;
        COLORREF ground;
    } cases[] = {{nullptr, 600, 0xC8C8C8},
                 {nullptr, 601, 0xC8C8C8},
                 {nullptr, 801, 0xC8C8C8},
                 {nullptr, 207, 0x808080},
                 {"Current Slot Line", 128, 0x808080}};
    for (const auto& c : cases) {
        CUIKGraphicItem* item = c.name ? page->GetGraphicItem(c.name, c.id) : page->GetGraphicItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetBackColor(), c.ground) << c.id;
    }
}

TEST_F(Sprite2DSetupTest, TheRefreshShowsEveryValueAndFlagInItsOwnLine) {
    QzSprite* s = NewSprite(64, 32);
    s->SetPosition(7, 9);
    s->SetSize(30, 20);
    s->SetZOrder(4);
    RECT source{1, 2, 11, 12};
    s->SetSourceRect(&source);
    s->SetPickable(0);
    s->SetBackground(1);
    s->EnableClipToCamera(1);
    OpenSprite(s);
    struct Line {
        UINT id;
        const char* text;
    } lines[] = {{kSpriteX, "7"},       {kSpriteY, "9"},      {kSpriteWidth, "30"},
                 {kSpriteHeight, "20"}, {kSpriteZOrder, "4"}, {kSpriteLeft, "1"},
                 {kSpriteTop, "2"},     {kSpriteRight, "11"}, {kSpriteBottom, "12"}};
    for (const Line& l : lines) EXPECT_EQ(Text(page, l.id), l.text) << l.id;
    struct Box {
        UINT id;
        int check;
    } boxes[] = {{kSpritePickable, 1}, {kSpriteBackground, 0}, {kSpriteClipToCamera, 0}, {kSpriteHomogeneous, 1}};
    for (const Box& b : boxes) EXPECT_EQ(Check(page, b.id), b.check) << b.id;
    EXPECT_TRUE(LooksAsKept("sprite2d-values-in-pixels"));
    // And back: the boxes follow the flags both ways.
    s->SetPickable(1);
    s->SetBackground(0);
    s->EnableClipToCamera(0);
    view->RefreshValues();
    for (const Box& b : boxes) {
        if (b.id != kSpriteHomogeneous) {
            EXPECT_EQ(Check(page, b.id), 1 - b.check) << b.id;
        }
    }
    // In fractions, each line shows its own fraction with four decimals.
    s->SetHomogenousCoordinates(1);
    s->SetPosition(0.25f, 0.5f);
    s->SetSize(0.125f, 0.75f);
    view->RefreshValues();
    const Line fractions[] = {
        {kSpriteX, "0.2500"}, {kSpriteY, "0.5000"}, {kSpriteWidth, "0.1250"}, {kSpriteHeight, "0.7500"}};
    for (const Line& l : fractions) EXPECT_EQ(Text(page, l.id), l.text) << l.id;
    EXPECT_EQ(Check(page, kSpriteHomogeneous), 0);
    EXPECT_TRUE(LooksAsKept("sprite2d-values-in-fractions"));
}

TEST_F(Sprite2DSetupTest, SlotStepsStopAtTheEnds) {
    QzSprite* s = NewSprite(8, 8, 3);
    OpenSprite(s);
    struct Case {
        int from;
        UINT button;
        int to;
    };
    const Case cases[] = {{0, kSpritePrevious, 0}, {2, kSpriteNext, 2}, {1, kSpriteNext, 2},
                          {1, kSpriteFirst, 0},    {0, kSpriteLast, 2}, {2, kSpritePrevious, 1}};
    for (const Case& c : cases) {
        s->SetCurrentSlot(c.from);
        Click(page, c.button);
        EXPECT_EQ(s->GetCurrentSlot(), c.to) << c.from << " " << c.button;
        EXPECT_EQ(Check(page, c.button), 0) << "released";
        char label[16];
        std::snprintf(label, sizeof label, "%2d/%2d", c.to + 1, 3);
        EXPECT_EQ(ItemText(kSpriteSlotLabel), label);
    }
    Click(page, kSpriteRemoveSlot);
    EXPECT_EQ(s->GetSlotCount(), 2);
    Click(page, kSpriteRemoveSlot);
    Click(page, kSpriteRemoveSlot);
    EXPECT_EQ(s->GetSlotCount(), 1) << "the last slot stays";
}

// "Remove Current Slot" takes out the current slot, not another; it and
// every slot step redraw the 3D layout views.
TEST_F(Sprite2DSetupTest, RemovingTakesTheCurrentSlotAndSlotChangesRedrawTheLayout) {
    const unsigned long colours[3] = {0xFF112233ul, 0xFF445566ul, 0xFF778899ul};
    QzSprite* s = NewSprite(4, 4, 3);
    for (int slot = 0; slot < 3; ++slot) s->SetPixel(0, 0, colours[slot], slot);
    OpenSprite(s);
    RecordingLayout layout;
    for (UINT button : {kSpriteNext, kSpriteLast, kSpritePrevious, kSpriteFirst}) {
        const int redraws = layout.redraws;
        Click(page, button);
        EXPECT_EQ(layout.redraws, redraws + 1) << button;
    }
    s->SetCurrentSlot(1);
    const int redraws = layout.redraws;
    Click(page, kSpriteRemoveSlot);
    ASSERT_EQ(s->GetSlotCount(), 2);
    EXPECT_EQ(s->GetPixel(0, 0, 0), colours[0]);
    EXPECT_EQ(s->GetPixel(0, 0, 1), colours[2]) << "the middle slot went";
    EXPECT_EQ(layout.redraws, redraws + 1);
}

TEST_F(Sprite2DSetupTest, AddTexturesLoadsTheChosenFilesOfTheSpritesSize) {
    const std::string a = ImageFile("a.bmp", 16, 16), b = ImageFile("b.bmp", 32, 32), c = ImageFile("c.bmp", 16, 16);
    QzSprite* s = NewSprite(16, 16);
    OpenSprite(s);
    FileDialogAnswer files{"\"" + a + "\" \"" + b + "\" \"" + c + "\""};
    AnswerFileDialog(&files);
    Click(page, kSpriteAddTextures);
    WinSetModalScript({});
    EXPECT_EQ(files.title, "Select image files to add");
    EXPECT_EQ(s->GetSlotCount(), 3) << "two slots added";
    EXPECT_EQ(s->GetCurrentSlot(), 0);
    EXPECT_EQ(ItemText(kSpriteSlotLabel), " 1/ 3");
    EXPECT_EQ(Status(), "Cannot add Image, unable to load it or it has not the same size");
    EXPECT_EQ(Check(page, kSpriteAddTextures), 0);
    // The chosen files' folder is where the next choice starts.
    const std::string folder = a.substr(0, a.find_last_of('/') + 1);
    ASSERT_NE(GetBitmapDirectory(), nullptr);
    EXPECT_EQ(std::string(GetBitmapDirectory()), folder);
}

// Each flag box writes its own flag, and shows the cross exactly while the
// flag is set; all but "pickable" show in the 3D layout, which is redrawn.
TEST_F(Sprite2DSetupTest, EachFlagBoxSwitchesItsOwnFlag) {
    QzSprite* s = NewSprite(8, 8);
    OpenSprite(s);
    // Every flag but pickability shows in the layout views.
    struct Box {
        UINT id;
        std::function<int()> read;
        bool redraws;
    } boxes[] = {{kSpritePickable, [s] { return s->IsPickable(); }, false},
                 {kSpriteBackground, [s] { return s->IsBackground(); }, true},
                 {kSpriteClipToCamera, [s] { return s->IsClippedToCamera(); }, true},
                 {kSpriteRatioOffset, [s] { return s->IsRatioOffset(); }, true},
                 {kSpriteColorKey, [s] { return s->IsTransparent(); }, true},
                 {kSpriteCropping, [s] { return s->IsUsingSourceRect(); }, true}};
    RecordingLayout layout;
    for (const Box& b : boxes) {
        const std::uint32_t before = s->GetFlags();
        const int was = b.read();
        const int redraws = layout.redraws;
        Click(page, b.id);
        EXPECT_EQ(layout.redraws > redraws, b.redraws) << b.id;
        EXPECT_EQ(b.read() != 0, was == 0) << b.id;
        EXPECT_EQ(Check(page, b.id), b.read() ? 0 : 1) << b.id;
        if (b.id != kSpriteColorKey) {
            EXPECT_EQ(std::popcount(before ^ s->GetFlags()), 1) << "one flag only, " << b.id;
        }
        Click(page, b.id);
        EXPECT_EQ(b.read() != 0, was != 0) << b.id;
    }
}

TEST_F(Sprite2DSetupTest, AWideImagePreviewsScaledAndCentred) {
    QzSprite* s = NewSprite(512, 128, 1, 0xFF102030u);
    OpenSprite(s);
    int pw = 0, ph = 0;
    SpritePreviewSize(512, 128, &pw, &ph);
    EXPECT_EQ(pw, 256);
    EXPECT_EQ(ph, 64);
    view->DrawSlotPreview(s);
    // The preview area is (425, 55, 681, 311): the image lies on rows 151 to 214.
    CWnd* wnd = page->GetWnd();
    for (int y : {150, 151, 214, 215})
        EXPECT_EQ(Pixel(wnd, 500, y), (y >= 151 && y <= 214) ? 0x102030u : 0xB0B0B0u) << y;
    // The source rectangle's outline is inverted over the image.
    RECT crop{0, 0, 256, 64};
    s->SetSourceRect(&crop);
    s->UseSourceRect(1);
    view->DrawSlotPreview(s);
    EXPECT_EQ(Pixel(wnd, 500, 151), 0xEFDFCFu) << "the top edge, inverted";
    EXPECT_EQ(Pixel(wnd, 500, 160), 0x102030u);
    EXPECT_TRUE(LooksAsKept("sprite2d-wide-image-cropped"));
    struct Spot {
        int x, y;
        std::uint32_t colour;
        const char* what;
    };
    // The crop is the image's left half, upper half: columns 425 to 552,
    // rows 151 to 182; the page shows up to column 563.
    const Spot spots[] = {{425, 160, 0xEFDFCFu, "the left edge, inverted"},
                          {552, 160, 0xEFDFCFu, "the right edge, inverted"},
                          {551, 160, 0x102030u, "inside the right edge"},
                          {553, 160, 0x102030u, "outside the right edge"},
                          {500, 182, 0xEFDFCFu, "the bottom edge, inverted"},
                          {424, 183, 0x000000u, "the frame's left side, on the page"},
                          {500, 54, 0x000000u, "the frame's top"},
                          {500, 311, 0x000000u, "the frame's bottom"}};
    for (const Spot& p : spots) EXPECT_EQ(Pixel(wnd, p.x, p.y), p.colour) << p.what;
    // A sprite of no size draws the grey area alone.
    QzSprite* empty = Add(CreateQzSprite("Empty"));
    OpenSprite(empty);
    view->DrawSlotPreview(empty);
    EXPECT_EQ(Pixel(wnd, 553, 183), 0xB0B0B0u);
    EXPECT_EQ(view->PickColorKey(), 0) << "nothing to pick";
}

// A tall image: its source rectangle is scaled by the height that fits,
// 256 of 512 rows, and its outline drawn over the narrow preview.
TEST_F(Sprite2DSetupTest, ATallImagesSourceRectangleIsScaledByItsHeight) {
    QzSprite* s = NewSprite(64, 512, 1, 0xFF102030u);
    OpenSprite(s);
    int pw = 0, ph = 0;
    SpritePreviewSize(64, 512, &pw, &ph);
    ASSERT_EQ(pw, 32);
    ASSERT_EQ(ph, 256);
    RECT crop{0, 0, 64, 256};
    s->SetSourceRect(&crop);
    s->UseSourceRect(1);
    view->DrawSlotPreview(s);
    // The image lies from column 537 of the page, the upper half of its
    // rows cropped: 55 to 182.
    CWnd* wnd = page->GetWnd();
    EXPECT_EQ(Pixel(wnd, 550, 182), 0xEFDFCFu) << "the bottom edge, halfway down";
    EXPECT_EQ(Pixel(wnd, 550, 183), 0x102030u) << "below the rectangle";
    EXPECT_EQ(Pixel(wnd, 537, 120), 0xEFDFCFu) << "the left edge, the image's first column";
    EXPECT_EQ(Pixel(wnd, 538, 120), 0x102030u) << "inside the left edge";
    EXPECT_TRUE(LooksAsKept("sprite2d-tall-image-cropped"));
}

TEST_F(Sprite2DSetupTest, PixelsAndFractionsConvertThroughTheRenderContext) {
    GiveContext(640, 480);
    QzSprite* s = NewSprite(64, 48);
    s->SetPosition(320, 240);
    s->SetSize(64, 96);
    s->EnableRatioOffset(1);
    OpenSprite(s);
    Click(page, kSpriteHomogeneous);
    EXPECT_NE(s->IsHomogenousCoordinates(), 0);
    EXPECT_EQ(Check(page, kSpriteHomogeneous), 0);
    const char* fractions[] = {"0.5000", "0.5000", "0.1000", "0.2000"};
    const UINT ids[] = {kSpriteX, kSpriteY, kSpriteWidth, kSpriteHeight};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(page, ids[i]), fractions[i]) << ids[i];
    EXPECT_EQ(s->IsRatioOffset(), 0) << "switched off by the switch";
    auto* offset = dynamic_cast<CUIKButton*>(page->GetControl(kSpriteRatioOffset));
    ASSERT_NE(offset, nullptr);
    EXPECT_NE(offset->IsHidden(), 0) << "no ratio offset line in fractions";
    Click(page, kSpriteHomogeneous);
    const char* pixels[] = {"320", "240", "64", "96"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(page, ids[i]), pixels[i]) << ids[i];
    EXPECT_EQ(offset->IsHidden(), 0);
    EXPECT_EQ(Check(page, kSpriteRatioOffset), 1) << "back, showing the empty box";
    // A fraction whose product is not whole is truncated.
    Click(page, kSpriteHomogeneous);
    Commit(page, kSpriteX, "0.3339");
    float fx = 0, fy = 0;
    s->GetPosition(&fx, &fy);
    EXPECT_FLOAT_EQ(fx, 0.3339f);
    Click(page, kSpriteHomogeneous);
    EXPECT_EQ(Text(page, kSpriteX), "213");
    int x = 0, y = 0;
    s->GetPosition(&x, &y);
    EXPECT_EQ(x, 213);
    EXPECT_EQ(y, 240);
    // Edits in pixels keep the other member, and each shows in the layout.
    RecordingLayout layout;
    Commit(page, kSpriteHeight, "-7");
    int w = 0, h = 0;
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, -7);
    EXPECT_EQ(layout.redraws, 1);
    Commit(page, kSpriteZOrder, "5");
    EXPECT_EQ(s->GetZOrder(), 5);
    EXPECT_EQ(layout.redraws, 2);
}

TEST_F(Sprite2DSetupTest, CroppingEditsAreClampedAndTurnCroppingOn) {
    QzSprite* s = NewSprite(100, 64);
    OpenSprite(s);
    ASSERT_EQ(s->IsUsingSourceRect(), 0);
    struct Case {
        UINT id;
        const char* typed;
        const char* shown;
        LONG RECT::*edge;
        LONG value;
    };
    const Case cases[] = {{kSpriteLeft, "-5", "0", &RECT::left, 0},
                          {kSpriteBottom, "9999", "64", &RECT::bottom, 64},
                          {kSpriteRight, "40", "40", &RECT::right, 40},
                          {kSpriteTop, "abc", "abc", &RECT::top, 0}};
    for (const Case& c : cases) {
        Commit(page, c.id, c.typed);
        RECT r{0, 0, 0, 0};
        s->GetSourceRect(&r);
        EXPECT_EQ(r.*c.edge, c.value) << c.typed;
        EXPECT_EQ(Text(page, c.id), c.shown) << c.typed;
        EXPECT_NE(s->IsUsingSourceRect(), 0);
        EXPECT_EQ(Check(page, kSpriteCropping), 0);
    }
    // The preview was redrawn with the rectangle's outline inverted over
    // the image: its top edge shows the inverse of the image's colour.
    int pw = 0, ph = 0;
    SpritePreviewSize(100, 64, &pw, &ph);
    RECT c;
    view->GetPreviewButton()->GetClientRect(&c);
    EXPECT_EQ(Pixel(view->GetPreviewButton(), (c.right - pw) / 2 + 10, (c.bottom - ph) / 2), 0xCC9966u);
    EXPECT_TRUE(LooksAsKept("sprite2d-cropping-edited"));
    Click(page, kSpriteCropping);
    EXPECT_EQ(s->IsUsingSourceRect(), 0);
    EXPECT_EQ(Check(page, kSpriteCropping), 1);
}

TEST_F(Sprite2DSetupTest, TheColourKeyFromTheBoxHasNoAlphaAndTheSwatchShowsIt) {
    QzSprite* s = NewSprite(16, 16);
    s->SetTransparentColor(0xFFFF0000u);
    OpenSprite(s);
    page->GetWnd()->SendMessage(WM_DRAWITEM, kSpriteSwatch, 0);
    EXPECT_EQ(Pixel(page->GetWnd(), 380, 90), 0xFF0000u) << "the key's red shows red";
    EXPECT_TRUE(LooksAsKept("sprite2d-red-key"));
    RECT swatch;
    view->GetColorKeyButton()->GetWindowRect(&swatch);
    ::SetCursorPos(swatch.left + 5, swatch.top + 5);
    view->HandleViewEvent(view, page, WM_LBUTTONDOWN, 0, 0);
    CUIKColorBox* box = view->GetKeyColorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(s->GetTransparentColor()), 0x00FF0000u) << "opening rewrites without alpha";
    view->HandleViewEvent(view, page, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(view->GetKeyColorBox(), box) << "one box only";
    RecordingLayout layout;
    box->SetColor(0.0f, 0.0f, 1.0f);
    WinPumpMessages();
    EXPECT_EQ(static_cast<std::uint32_t>(s->GetTransparentColor()), 0x000000FFu);
    EXPECT_EQ(layout.redraws, 1) << "the layout shows the new key";
    view->HandleViewEvent(view, box, CUIKWM_VALIDATE, 7, 0);
    EXPECT_EQ(view->GetKeyColorBox(), box) << "a code the box never sends keeps it";
    Click(page, kSpriteColorKey);
    EXPECT_NE(s->IsTransparent(), 0);
    EXPECT_EQ(Check(page, kSpriteColorKey), 0);
    // The attribute page's tab closes the box.
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    EXPECT_EQ(view->GetKeyColorBox(), nullptr);
    EXPECT_EQ(view->GetCurrentPage(), kPageAttribute) << "the tab shows its page";
}

// Cancel in the box puts back the key it was opened with, each channel in
// its own place.
TEST_F(Sprite2DSetupTest, CancelInTheColourBoxPutsTheOpeningKeyBack) {
    QzSprite* s = NewSprite(16, 16);
    s->SetTransparentColor(0x00336699u);
    OpenSprite(s);
    view->OpenColorBox();
    CUIKColorBox* box = view->GetKeyColorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->GetRed(), 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(box->GetBlue(), 0x99 / 255.0f, 1e-6f);
    box->SetColor(1.0f, 1.0f, 1.0f);
    WinPumpMessages();
    ASSERT_EQ(static_cast<std::uint32_t>(s->GetTransparentColor()), 0x00FFFFFFu);
    box->GetWnd()->SendMessage(WM_COMMAND, 2, 0);
    WinPumpMessages();
    EXPECT_EQ(view->GetKeyColorBox(), nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(s->GetTransparentColor()), 0x00336699u);
}

TEST_F(Sprite2DSetupTest, ThePickerTakesTheClickedPixelAndEscapeKeepsTheKey) {
    QzSprite* s = NewSprite(64, 32, 1, 0xFF000000u);
    s->SetPixel(5, 7, 0xFF0A141Eu, 0);
    s->SetTransparentColor(0x00123456u);
    OpenSprite(s);
    const POINT at = PixelOnScreen(s, 5, 7);
    // Escape first: the key stays, and the pick ends there (a click after
    // it picks nothing). The picker button is held down while picking, and
    // the swatch shows the hovered pixel.
    int checkWhilePicking = -1;
    std::uint32_t swatchWhileHovering = 0;
    RecordingLayout layout;
    EXPECT_EQ(Pick({[&] {
                        checkWhilePicking = Check(page, kSpritePicker);
                        WinInjectMouse(at.x, at.y, 0, false);
                    },
                    [&] {
                        swatchWhileHovering = Pixel(view->GetColorKeyButton(), 5, 5);
                        WinInjectKey(VK_ESCAPE, true);
                    },
                    [&] { WinInjectMouse(at.x, at.y, 1, true); }}),
              1);
    WinInjectKey(VK_ESCAPE, false);
    EXPECT_EQ(static_cast<std::uint32_t>(s->GetTransparentColor()), 0x00123456u);
    EXPECT_EQ(checkWhilePicking, 1);
    EXPECT_EQ(swatchWhileHovering, 0x0A141Eu);
    EXPECT_EQ(Check(page, kSpritePicker), 0);
    EXPECT_EQ(layout.redraws, 0) << "nothing picked, nothing for the layout views to show";
    // A left button held when picking starts is waited for, then a click picks.
    WinInjectMouse(at.x, at.y, 1, true);
    POINT pushed{0, 0};
    EXPECT_EQ(Pick({[&] { WinInjectMouse(at.x, at.y, 1, false); }, [&] { WinInjectMouse(at.x + 500, at.y, 0, false); },
                    [&] { ::GetCursorPos(&pushed); }, [&] { WinInjectMouse(at.x, at.y, 0, false); },
                    [&] { WinInjectMouse(at.x, at.y, 1, true); }}),
              2);
    WinInjectMouse(at.x, at.y, 1, false);
    WinPumpMessages();
    EXPECT_EQ(static_cast<std::uint32_t>(s->GetTransparentColor()), 0xFF0A141Eu);
    EXPECT_EQ(layout.redraws, 1) << "the layout views show the new key";
    // The cursor was kept on the image: pushed back from 500 pixels right
    // to the image's last column.
    const POINT last = PixelOnScreen(s, 63, 7);
    EXPECT_GE(pushed.x, last.x);
    EXPECT_LE(pushed.x, last.x + 4);
    EXPECT_EQ(pushed.x, PixelOnScreen(s, 64, 7).x - 1) << "the image's last screen column";
    EXPECT_EQ(pushed.y, at.y);
    // A sprite too thin to show a row in the preview has no pixel to pick.
    QzSprite* thin = NewSprite(512, 1, 1, 0xFF000000u);
    OpenSprite(thin);
    EXPECT_EQ(Pick({}), 0);
    EXPECT_EQ(Check(page, kSpritePicker), 0);
}

TEST_F(Sprite2DSetupTest, WithTheBoxOpenTheKeyFollowsTheHoveredPixelAndARightClickKeepsIt) {
    QzSprite* s = NewSprite(64, 32, 1, 0xFF000000u);
    s->SetPixel(2, 2, 0xFF405060u, 0);
    OpenSprite(s);
    view->OpenColorBox();
    ASSERT_NE(view->GetKeyColorBox(), nullptr);
    const POINT at = PixelOnScreen(s, 2, 2);
    EXPECT_EQ(Pick({[&] { WinInjectMouse(at.x, at.y, 0, false); }, [&] { WinInjectMouse(at.x, at.y, 2, true); }}), 4);
    WinInjectMouse(at.x, at.y, 2, false);
    WinPumpMessages();
    EXPECT_EQ(static_cast<std::uint32_t>(s->GetTransparentColor()), 0x00405060u);
}

TEST_F(Sprite2DSetupTest, ChangeFileReplacesTheCurrentSlotAndOffersMoviesToAMovieSprite) {
    const std::string tree = ImageFile("tree.bmp", 16, 16);
    QzSprite* s = NewSprite(16, 16, 2, 0xFF000000u);
    s->SetCurrentSlot(1);
    OpenSprite(s);
    EXPECT_EQ(ItemText(kSpriteFileName), "") << "a slot without a file";
    FileDialogAnswer image{tree};
    AnswerFileDialog(&image);
    Click(page, kSpriteChangeFile);
    WinSetModalScript({});
    EXPECT_EQ(image.title, "Select New File");
    EXPECT_EQ(image.filter, "Images Files (Gif, Bmp, Tga, Jpg, Dib, Pcx)");
    EXPECT_EQ(ItemText(kSpriteFileName), "tree.bmp");
    EXPECT_EQ(s->GetCurrentSlot(), 1);
    EXPECT_TRUE(LooksAsKept("sprite2d-file-changed"));
    EXPECT_EQ(static_cast<std::uint32_t>(s->GetPixel(3, 3, 1)) & 0xFFFFFFu, 0u) << "the file's pixels";
    EXPECT_EQ(Check(page, kSpriteChangeFile), 0);
    // A sprite that plays a movie is offered movies; a cancel changes nothing.
    s->LoadMovie(const_cast<char*>((dir / "clip.avi").string().c_str()), 0, 0, 16);
    ASSERT_NE(s->GetAviFileName(), nullptr);
    FileDialogAnswer movie;
    AnswerFileDialog(&movie);
    Click(page, kSpriteChangeFile);
    WinSetModalScript({});
    EXPECT_EQ(movie.filter, "Movie Files (*.Avi)");
}

}  // namespace
