// The texture setup on real textures: the format labels, slot stepping and
// adding, the preview geometry and pixels, zooming, the alpha operations and
// the colour key.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/QzMaterial.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DRecords.h"
#include "Qz2/QzTexture.h"
#include "WyImage.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKNotification.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "setups/texture/TextureSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "win/shellapi.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKStatusBar.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "win/dlgs.h"
#include "win/winmodal.h"

using namespace setuptest;

namespace {

// Gives each test a fresh editor and view, textures of known colours, and readers for alpha bytes
// and preview pixels. The tests then drive the view through its methods, its window messages or
// the controls of its page.
class TextureSetupTest : public ImageSetup {
protected:
    // The setups are started before the view is made from them. A failed assertion here keeps the
    // test body from running, so the tests can use the view without checking it.
    void SetUp() override {
        StartSetups();
        UseFrameworkListControls();
        view = MakeSetup<TextureEditor, TextureSetupView>("TextureEditor", "Texture Setup", 900, 400, &editor);
        ASSERT_NE(view, nullptr);
    }
    // A texture of `slots` slots of one colour each, 32 bits deep.
    QzTexture* NewTexture(int w, int h, int slots = 1, std::uint32_t argb = 0xFF336699u) {
        char name[] = "Tex";
        QzTexture* t = Add(CreateQzTexture(name));
        for (int s = 0; s < slots; ++s) {
            EXPECT_NE(t->Create(w, h, 32, s), 0);
            Fill(t, s, argb);
        }
        // Tests count their slot steps from 0, so the start is fixed here and does not depend on
        // what creating the slots left current.
        t->SetCurrentSlot(0);
        return t;
    }
    static void Fill(QzTexture* t, int slot, std::uint32_t argb) {
        for (int y = 0; y < t->GetHeight(); ++y)
            for (int x = 0; x < t->GetWidth(); ++x) t->SetPixel(x, y, argb, slot);
    }
    void OpenTexture(QzTexture* t) { OpenPage(editor, view, t); }
    // A one-colour image file of that size.
    std::string ImageFile(const char* name, int w, int h) { return SaveImageFile(NewTexture(w, h), name); }
    // Reads the alpha byte straight from the current slot's memory, so it fits 32-bit textures.
    // Rows are found by the line length in bytes and not by the width, and the slot that was
    // locked is the one released.
    std::uint32_t Alpha(QzTexture* t, int x, int y) {
        auto* bits = static_cast<std::uint8_t*>(t->LockSurfacePtr(t->GetCurrentSlot()));
        const std::uint32_t a = bits[y * t->GetBytesPerLine() + 4 * x + 3];
        t->ReleaseSurfacePtr(t->GetCurrentSlot());
        return a;
    }
    // The preview bitmap's pixel at a point of the image (top-down).
    static std::uint32_t Preview(int x, int y) {
        // The bitmap holds what DrawPreview put there last, colour or alpha, so a test draws
        // before it reads.
        TexturePreviewBitmap* b = GetTexturePreviewBitmap();
        // Rows are stored from the bottom up in a bitmap 256 high: point (10, 0) is in row 255 and
        // (10, 255) in row 0. The mask drops the top byte, leaving a plain colour to compare.
        return b->pixels[(255 - y) * (b->bytesPerLine / 4) + x] & 0xFFFFFF;
    }

    TextureEditor* editor = nullptr;
    TextureSetupView* view = nullptr;
};

// The name has one digit for each mask, in the order alpha, red, green, blue, each the length of
// the mask's lowest run of set bits.
TEST(TextureFormatName, CountsTheLowestRunOfEachMask) {
    struct Case {
        std::uint32_t r, g, b, a;
        const char* text;
    };
    // 0xF800 has five bits, 0x07E0 six and 0x001F five; with no alpha that reads 0565. The last
    // row has the masks in other places of the pixel and the same name, as the lengths alone
    // count.
    const Case cases[] = {{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, "8888"},
                          {0xF800, 0x07E0, 0x001F, 0, "0565"},
                          {0x7C00, 0x03E0, 0x001F, 0x8000, "1555"},
                          {0x0F0F, 0x00F0, 0x000F, 0, "0444"},  // two runs: only the lowest
                          {0x1FF, 0, 0, 0, "0800"},             // nine bits show as eight
                          {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, "8888"}};
    for (const Case& c : cases) {
        // Room for the four digits and the closing zero, cleared for each case so that no digit of
        // the previous one can remain.
        char out[8] = {};
        FormatPixelFormatName(c.r, c.g, c.b, c.a, out);
        EXPECT_STREQ(out, c.text);
    }
}

// Reads the page's text lines for a texture with one slot loaded from a file and two made in
// memory.
TEST_F(TextureSetupTest, TheFormatAndSlotLinesShowTheTexture) {
    std::string file = ImageFile("tree.bmp", 256, 256);
    QzTexture* t = NewTexture(256, 256, 3);
    // Loading gives slot 0 a file name; slots filled in memory have none to show. The assertion
    // keeps a failed load from looking like a wrong line on the page.
    ASSERT_NE(t->LoadImageA(file.data(), 0), 0);
    OpenTexture(t);
    EXPECT_EQ(ItemText(601), "(256x256 32 bits) (8888)");
    // Both numbers are padded to two places, and the slot is counted from 1 on the page though
    // from 0 in the code.
    EXPECT_EQ(ItemText(701), " 1/ 3");
    EXPECT_EQ(ItemText(810), "tree.bmp");
    EXPECT_EQ(Text(page, 801), "Not In Video Memory");
    // The video format is chosen from the list, never typed.
    auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(801));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->GetWinComboBox(), nullptr);
    CUIKWinEdit* field = combo->GetWinComboBox()->GetWinEdit();
    ASSERT_NE(field, nullptr);
    // The read-only style sits on the edit field inside the combo box, so the test has to reach
    // through two controls to find it.
    EXPECT_NE(::GetWindowLong(field->GetSafeHwnd(), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_SETUP_PICTURE(view->GetWindow(), "texture/tests/pictures/texture-page.png");
}

// Checks that the list is "Not In Video Memory" followed by the formats of driver 0, and that each
// entry carries its format's index.
TEST_F(TextureSetupTest, TheVideoFormatsAreDriverZerosColourFormats) {
    WyDriverDesc* driver = QzGetRenderDriverDescription(0);
    ASSERT_NE(driver, nullptr);
    // The rows below are written for exactly four formats, so another number stops the test here
    // and not in the loop.
    ASSERT_EQ(driver->TextureFormatCount, 4);
    OpenTexture(NewTexture(8, 8));
    auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(801));
    ASSERT_NE(combo, nullptr);
    struct Row {
        const char* text;
        int data;
    };
    // The data of an entry is its row less one, which makes -1 the mark for no format. The row's
    // position cannot be used directly as an index into the driver's formats.
    const Row rows[] = {{"Not In Video Memory", -1},
                        {"8 bits (2222)", 0},
                        {"16 bits (4444)", 1},
                        {"16 bits (1555)", 2},
                        {"32 bits (8888)", 3}};
    ASSERT_EQ(combo->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        CString text;
        combo->GetWinComboBox()->GetLBText(i, text);
        EXPECT_STREQ(static_cast<const char*>(text), rows[i].text);
        // Item data comes back as a pointer. Going through the pointer-sized integer first lets
        // the stored -1 come out as -1.
        EXPECT_EQ(static_cast<int>(static_cast<std::intptr_t>(combo->GetItemData(i))), rows[i].data);
    }
    EXPECT_EQ(combo->GetCurSel(), 0) << "a texture not uploaded";
}

// The expected text is built from the format the texture really got, so the test does not depend
// on which one the driver picked.
TEST_F(TextureSetupTest, AnUploadedTextureShowsItsVideoFormatSelected) {
    QzTexture* t = NewTexture(8, 8);
    QzRenderContext* context = GiveContext(64, 64);
    ASSERT_NE(context, nullptr);
    // The upload has to come before the page is opened, because the page is expected to show the
    // format as it stands at that time.
    ASSERT_NE(t->SystemToVideoMemory(context), 0);
    WyImageDesc desc{};
    ASSERT_NE(t->GetVideoTextureDesc(&desc), 0);
    char pixels[8] = {};
    FormatPixelFormatName(desc.RedMask, desc.GreenMask, desc.BlueMask, desc.AlphaMask, pixels);
    const std::string expected = std::to_string(desc.BitsPerPixel) + " bits (" + pixels + ")";
    OpenTexture(t);
    auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(801));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Text(page, 801), expected);
    // Entry 0 is "Not In Video Memory", so a texture that was uploaded must select a later one.
    ASSERT_GT(combo->GetCurSel(), 0);
    CString selected;
    combo->GetWinComboBox()->GetLBText(combo->GetCurSel(), selected);
    EXPECT_EQ(std::string(static_cast<const char*>(selected)), expected);
}

// Choosing a format in "Video Info" asks the engine for that format of
// driver 0; "Not In Video Memory" asks for none and leaves the wish.
TEST_F(TextureSetupTest, ChoosingAVideoFormatAsksForThatFormatOfDriverZero) {
    WyDriverDesc* driver = QzGetRenderDriverDescription(0);
    ASSERT_NE(driver, nullptr);
    QzTexture* t = NewTexture(8, 8);
    OpenTexture(t);
    auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(801));
    ASSERT_NE(combo, nullptr);
    struct Choice {
        int entry;
        int format;  // of driver 0 that the texture then wishes for
    };
    // Entry n asks for format n - 1. The last choice is entry 0, which leaves the wish of the step
    // before it, format 2; the order of the rows therefore matters.
    const Choice choices[] = {{2, 1}, {4, 3}, {1, 0}, {3, 2}, {0, 2}};
    RecordingLayout recording;
    for (const Choice& c : choices) {
        combo->SetCurSel(c.entry);
        ASSERT_EQ(combo->GetCurSel(), c.entry);
        // Set back for each choice, so that a redraw caused by an earlier entry cannot count for
        // this one.
        recording.redraws = 0;
        // Setting the selection from code sends no change notice to the parent, so the message a
        // user's choice would cause is sent by hand.
        view->HandleViewEvent(view, page, WM_COMMAND, MAKEWPARAM(801, CBN_SELCHANGE), 0);
        EXPECT_GE(recording.redraws, 1) << "the layout views redraw, entry " << c.entry;
        WyImageDesc wish{};
        ASSERT_NE(t->GetDesiredVideoFormat(&wish), 0) << c.entry;
        // The wish is compared with the driver's own description, depth and all four masks, since
        // two formats can share a depth: entries 2 and 3 are both 16 bits.
        const WyImageDesc& format = driver->TextureFormats[c.format];
        EXPECT_EQ(wish.BitsPerPixel, format.BitsPerPixel) << c.entry;
        EXPECT_EQ(wish.RedMask, format.RedMask) << c.entry;
        EXPECT_EQ(wish.GreenMask, format.GreenMask) << c.entry;
        EXPECT_EQ(wish.BlueMask, format.BlueMask) << c.entry;
        EXPECT_EQ(wish.AlphaMask, format.AlphaMask) << c.entry;
    }
}

// Steps past either end go round, while first and last return 0 if the slot is already there.
TEST_F(TextureSetupTest, SlotStepsWrapAround) {
    QzTexture* t = NewTexture(8, 8, 3);
    OpenTexture(t);
    struct Case {
        int from, command, to, result;
    };
    // The result also serves as the number of redraws expected: a step taken gives 1 and one
    // redraw, a step not needed gives 0 and none.
    const Case cases[] = {{0, kSlotPrevious, 2, 1}, {2, kSlotNext, 0, 1}, {0, kSlotFirst, 0, 0},
                          {1, kSlotLast, 2, 1},     {2, kSlotLast, 2, 0}, {1, kSlotFirst, 0, 1}};
    RecordingLayout layout;
    for (const Case& c : cases) {
        t->SetCurrentSlot(c.from);
        // The count is taken before the command and subtracted after it, so each case sees just
        // its own redraws.
        const int redraws = layout.redraws;
        EXPECT_EQ(view->SlotCommand(c.command, nullptr), c.result) << c.from << " " << c.command;
        EXPECT_EQ(t->GetCurrentSlot(), c.to);
        EXPECT_EQ(layout.redraws - redraws, c.result) << "a step shows in the layout";
        char label[16];
        // The label is checked for steps that do nothing as well: the page must still show the
        // slot that stayed current.
        std::snprintf(label, sizeof label, "%2d/%2d", c.to + 1, 3);
        EXPECT_EQ(ItemText(701), label);
    }
}

// The four slot buttons, in their row above the previews, each take the
// texture to its own slot and come back up.
TEST_F(TextureSetupTest, TheSlotButtonsSitInTheirRowAndStepTheSlots) {
    QzTexture* t = NewTexture(8, 8, 3);
    OpenTexture(t);
    struct Case {
        UINT id;
        RECT place;
        int to;  // from the middle slot
    };
    // From left to right the buttons are first, previous, next and last. In a texture of three
    // slots, starting in the middle, the left pair leads to slot 0 and the right pair to slot 2.
    const Case cases[] = {{203, RECT{340, 15, 384, 32}, 0},
                          {201, RECT{390, 15, 434, 32}, 0},
                          {202, RECT{490, 15, 534, 32}, 2},
                          {204, RECT{540, 15, 584, 32}, 2}};
    for (const Case& c : cases) {
        CWnd* button = page->GetWnd()->GetDlgItem(static_cast<int>(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        // The window's rectangle is in screen coordinates and the expected places are in those of
        // the page, hence the conversion before comparing.
        CRect r;
        button->GetWindowRect(&r);
        page->GetWnd()->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(c.place)) << c.id;
        // Set again for each button, because at an end of the row first or last would have nothing
        // to do.
        t->SetCurrentSlot(1);
        Click(page, c.id);
        EXPECT_EQ(t->GetCurrentSlot(), c.to) << c.id;
        EXPECT_EQ(Check(page, c.id), 0) << c.id << ": the button is released";
    }
}

// "Reload slot" reads the current slot's own file again into that slot.
TEST_F(TextureSetupTest, ReloadReadsTheCurrentSlotsFileBack) {
    std::string file = ImageFile("b.bmp", 8, 8);
    // The black slots make the file's colour easy to tell: it can have come into slot 1 only by
    // loading.
    QzTexture* t = NewTexture(8, 8, 2, 0xFF000000u);
    ASSERT_NE(t->LoadImageA(file.data(), 1), 0);
    t->SetCurrentSlot(1);
    // One white pixel spoils the picture in memory but not its file. If reloading did nothing, it
    // would still be white at the end.
    t->SetPixel(0, 0, 0xFFFFFFFFu, 1);
    OpenTexture(t);
    view->HandleViewEvent(view, page, WM_COMMAND, 819, 0);
    // The masks leave out the alpha byte, as this test is about the colours the file brings back.
    EXPECT_EQ(t->GetPixel(0, 0, 1) & 0xFFFFFF, 0x336699u) << "the file's colour is back";
    EXPECT_EQ(t->GetPixel(0, 0, 0) & 0xFFFFFF, 0u) << "the other slot is untouched";
    EXPECT_EQ(t->GetCurrentSlot(), 1);
}

// Adds three files one at a time, the middle one of another size. It must be refused without harm
// to the slots before it or to the addition after it.
TEST_F(TextureSetupTest, AddingFilesKeepsThoseOfTheTexturesSize) {
    const std::string a = ImageFile("a.bmp", 16, 16), b = ImageFile("b.bmp", 32, 32), c = ImageFile("c.bmp", 16, 16);
    QzTexture* t = NewTexture(16, 16);
    OpenTexture(t);
    EXPECT_EQ(view->SlotCommand(kSlotAdd, a.c_str()), 1);
    EXPECT_EQ(t->GetSlotCount(), 2);
    EXPECT_EQ(t->GetCurrentSlot(), 1) << "the added slot becomes current";
    EXPECT_EQ(view->SlotCommand(kSlotAdd, b.c_str()), 0) << "another size";
    EXPECT_EQ(t->GetSlotCount(), 2);
    EXPECT_EQ(view->SlotCommand(kSlotAdd, c.c_str()), 1);
    EXPECT_EQ(t->GetSlotCount(), 3);
    // The file line names the slot just added, which shows that the page was refreshed along with
    // the texture.
    EXPECT_EQ(ItemText(810), "c.bmp");
}

// Loading past the view leaves the view's stored geometry at 64 by 64 while the image is 16 by 16.
// Neither the alpha operation nor the drawing may walk the small image with the large size.
TEST_F(TextureSetupTest, ASlotReloadedAtAnotherSizeIsWalkedWithItsOwnSize) {
    const std::string small = ImageFile("small.bmp", 16, 16);
    QzTexture* t = NewTexture(64, 64, 1, 0xFF000000u);
    OpenTexture(t);
    // Confirms that the geometry was worked out for the large image, 64 pixels shown four times as
    // big. Without this, nothing would be stale below.
    ASSERT_EQ(view->GetGeometry().shownHeight, 256);
    // The slot shrinks behind the view's back: its cached geometry is stale.
    ASSERT_NE(t->LoadImageA(const_cast<char*>(small.c_str()), 0), 0);
    ASSERT_EQ(t->GetWidth(), 16);
    EXPECT_EQ(view->ApplyAlphaOperation(17, 77), 1);
    // The last pixel of the small image is reached, so the operation covered the whole of the new
    // size.
    EXPECT_EQ(Alpha(t, 15, 15), 77u);
    CDC* dc = page->GetWnd()->GetDC();
    // No pixel is compared here: the point is that drawing the smaller image with the stale
    // geometry comes to an end.
    view->DrawPreview(dc, POINT{0, 0}, true);
    page->GetWnd()->ReleaseDC(dc);
    // Replacing through the view fits the new size again.
    EXPECT_EQ(view->SlotCommand(kSlotReplace, small.c_str()), 1);
    // The preview is 256 pixels wide and the image now 16, so the best fit is 256 / 16 = 16.
    EXPECT_FLOAT_EQ(view->GetZoom(), 16.0f);
}

// Clicks the remove button with one, two and three slots, and answers the question where one is
// expected.
TEST_F(TextureSetupTest, RemoveCurrentSlotAsksOnlyAboveOneSlot) {
    struct Case {
        int slots, answer;
        std::size_t asked;
        int left;
    };
    // The only slot is kept without a question, a No keeps both of two slots, and a Yes leaves two
    // of three.
    const Case cases[] = {{1, IDYES, 0, 1}, {2, IDNO, 1, 2}, {3, IDYES, 1, 2}};
    for (const Case& c : cases) {
        QzTexture* t = NewTexture(8, 8, c.slots);
        // Each slot its own colour, the middle one current: what is left
        // shows which went.
        std::vector<std::uint32_t> colours;
        for (int s = 0; s < c.slots; ++s) {
            // The product overflows into the alpha byte, which does not matter: the low 24 bits
            // are 0x10, 0x20 and 0x30, and these are what is compared later.
            colours.push_back(0xFF000010u * static_cast<std::uint32_t>(s + 1));
            Fill(t, s, colours.back());
        }
        // Half the count gives slot 0 of one, and slot 1 of two or three.
        const int current = c.slots / 2;
        t->SetCurrentSlot(current);
        // The expected colours lose the current slot's entry just where a slot should go. With
        // three slots 0x10 and 0x30 must remain, which a removal of the first or last slot would
        // not leave.
        if (c.left < c.slots) colours.erase(colours.begin() + current);
        OpenTexture(t);
        // Emptied for each case, so that the questions counted are those of this click.
        WinClearMessageBoxLog();
        WinSetMessageBoxAnswer(c.answer);
        Click(page, 501);
        // The prepared answer is taken back at once, so that it cannot answer a question asked
        // later by something else.
        WinSetMessageBoxAnswer(0);
        const auto log = WinMessageBoxLog();
        ASSERT_EQ(log.size(), c.asked) << c.slots;
        if (c.asked) {
            EXPECT_EQ(log.front().text, "Remove current texture slot ?");
        }
        EXPECT_EQ(t->GetSlotCount(), c.left) << c.slots;
        // Both limits are needed: if the count is wrong, the check above reports it, and this loop
        // must not run past the list of colours.
        for (int s = 0; s < t->GetSlotCount() && s < static_cast<int>(colours.size()); ++s)
            EXPECT_EQ(t->GetPixel(1, 1, s) & 0xFFFFFFu, colours[static_cast<std::size_t>(s)] & 0xFFFFFFu)
                << c.slots << " slots: slot " << s << " is one that was kept";
        EXPECT_EQ(Check(page, 501), 0) << "the button is released";
    }
}

// Calls the command itself, without the button and its question, so the rule that one slot must
// remain is seen to hold in the command too.
TEST_F(TextureSetupTest, RemovingTheOnlySlotDoesNothing) {
    QzTexture* t = NewTexture(8, 8, 1);
    OpenTexture(t);
    EXPECT_EQ(view->SlotCommand(kSlotRemove, nullptr), 0);
    EXPECT_EQ(t->GetSlotCount(), 1);
    QzTexture* u = NewTexture(8, 8, 2);
    OpenTexture(u);
    EXPECT_EQ(view->SlotCommand(kSlotRemove, nullptr), 1);
    EXPECT_EQ(u->GetSlotCount(), 1);
}

// The longer side decides the zoom: 256 / 64 = 4. The height is then 32 * 4 = 128, and half of the
// 128 rows left over gives the offset of 64.
TEST_F(TextureSetupTest, ASmallTextureFitsCentredOnGrey) {
    QzTexture* t = NewTexture(64, 32, 1, 0xFF102030u);
    OpenTexture(t);
    EXPECT_FLOAT_EQ(view->GetZoom(), 4.0f);
    const TextureSetupView::Geometry g = view->GetGeometry();
    EXPECT_EQ(g.shownWidth, 256);
    EXPECT_EQ(g.shownHeight, 128);
    EXPECT_EQ(g.offsetY, 64);
    CDC* dc = page->GetWnd()->GetDC();
    // Drawing fills the shared preview bitmap that Preview reads; the point given is just the
    // place in the window.
    view->DrawPreview(dc, POINT{0, 0}, false);
    page->GetWnd()->ReleaseDC(dc);
    // The rows are chosen on both sides of each edge: 63 and 192 are the first grey ones, 64 and
    // 191 the outermost of the image.
    for (int y : {0, 63, 64, 128, 191, 192, 255})
        EXPECT_EQ(Preview(10, y), (y >= 64 && y <= 191) ? 0x102030u : 0xB0B0B0u) << y;
}

// Textures of other shapes than the previews' square fit them whole, centred
// on the grey, the right way up: four quarters of their own colour and alpha.
// The two previews show the same place of the texture.
TEST_F(TextureSetupTest, EachShapeFitsThePreviewsCentred) {
    struct Case {
        int w, h;
        const char* picture;
    };
    // The three shapes cover margins above and below, margins left and right, and an image that
    // has to be made smaller to fit.
    for (const Case& c : {Case{64, 32, "texture-previews-wide.png"}, Case{32, 64, "texture-previews-tall.png"},
                          Case{512, 128, "texture-previews-large.png"}}) {
        SCOPED_TRACE(c.picture);
        QzTexture* t = NewTexture(c.w, c.h);
        // Each quarter has its own colour and its own alpha, so a picture that is mirrored, turned
        // or shifted differs in both previews.
        const std::uint32_t quarters[4] = {0xFF2040A0u, 0xC0A04020u, 0x8020A040u, 0x40E0E0E0u};
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) t->SetPixel(x, y, quarters[(y < c.h / 2 ? 0 : 2) + (x < c.w / 2 ? 0 : 1)], 0);
        OpenTexture(t);
        // Opening another texture repaints the colour preview only; the
        // alpha preview is drawn afresh here.
        CWnd* alpha = page->GetWnd()->GetDlgItem(316);
        ASSERT_NE(alpha, nullptr);
        // The redraw is forced to happen inside this call; the messages are pumped afterwards so
        // that all other painting is done before the page is compared.
        alpha->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        WinPumpMessages();
        EXPECT_SETUP_PICTURE(page, std::string("texture/tests/pictures/") + c.picture);
    }
}

// The previews show the texture once the page is painted, as it opens,
// with nothing but the messages of its opening.
TEST_F(TextureSetupTest, ThePreviewsShowTheTextureAsThePageOpens) {
    // Opening the page and pumping its messages is all that is done here. Nothing calls
    // DrawPreview or asks for a redraw, so the painting must follow from the opening itself.
    QzTexture* t = NewTexture(64, 64, 1, 0xFF204060u);
    OpenTexture(t);
    WinPumpMessages();
    // Both previews are read at their centre, 128 pixels in from their corners at (225, 55) and
    // (500, 55).
    EXPECT_EQ(Pixel(page->GetWnd(), 225 + 128, 55 + 128), 0x204060u) << "the colour preview";
    EXPECT_EQ(Pixel(page->GetWnd(), 500 + 128, 55 + 128), 0xFFFFFFu) << "the alpha preview of an opaque texture";
    EXPECT_SETUP_PICTURE(page, "texture/tests/pictures/texture-page-previews.png");
}

// Walks the zoom through its commands (7 is 1:1, 6 a step out, 5 a step in), then by dragging with
// the right button.
TEST_F(TextureSetupTest, ZoomPresetsAndTheZoomDrag) {
    QzTexture* t = NewTexture(1024, 1024);
    OpenTexture(t);
    EXPECT_EQ(view->ZoomCommand(7), 1);
    // At 1:1 the texture is far larger than the preview, so what is shown is cut to the preview's
    // 256 pixels.
    EXPECT_EQ(view->GetGeometry().shownWidth, 256);
    EXPECT_EQ(view->ZoomCommand(6), 1);
    // One step out from 1.0 is 0.7; two steps in then pass 1.0 and reach 1.5.
    EXPECT_FLOAT_EQ(view->GetZoom(), 0.7f);
    // From a preset, zooming in goes on to the next one.
    EXPECT_EQ(view->ZoomCommand(5), 1);
    EXPECT_FLOAT_EQ(view->GetZoom(), 1.0f);
    EXPECT_EQ(view->ZoomCommand(5), 1);
    EXPECT_FLOAT_EQ(view->GetZoom(), 1.5f);
    // Back to exactly 1.0, so that the drag below can be checked with plain numbers.
    view->ZoomCommand(7);
    // A right press, a move past the drag threshold, then 10 pixels up.
    view->PreviewPress(true, POINT{100, 100});
    view->PreviewMove(POINT{100, 90}, true);
    EXPECT_FLOAT_EQ(view->GetZoom(), 1.0f) << "the move that starts the drag does not zoom";
    view->PreviewMove(POINT{100, 80}, true);
    // From y = 90 to 80 the mouse goes up 10 pixels, which adds 0.1. The tolerance allows for the
    // rounding of that sum.
    EXPECT_NEAR(view->GetZoom(), 1.1f, 1e-5f);
    // The release of a drag must not ask for a menu, which is what false says.
    EXPECT_FALSE(view->PreviewRightRelease(POINT{100, 80}));
    view->SetZoom(50.0f);
    // No preset lies above 50, so zooming in has nowhere to go and returns 0.
    EXPECT_EQ(view->ZoomCommand(5), 0);
}

TEST_F(TextureSetupTest, AlphaOperationsSetAndInvert) {
    QzTexture* t = NewTexture(8, 8, 1, 0xFF000000u);
    OpenTexture(t);
    struct Case {
        int op, value;
        std::uint32_t alpha;
    };
    // The cases build on each other: 128 is inverted to 127 and back to 128, then set to both ends
    // of the range. The value passed with an inversion plays no part.
    const Case cases[] = {{17, 128, 128}, {18, 0, 127}, {18, 0, 128}, {17, 0, 0}, {17, 255, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->ApplyAlphaOperation(c.op, c.value), 1);
        EXPECT_EQ(Alpha(t, 3, 5), c.alpha) << c.op << " " << c.value;
    }
}

// Checks both which byte each channel bit reads and where each source pixel lands when the source
// is half as large.
TEST_F(TextureSetupTest, ChannelsToAlphaReadRedFromByteTwo) {
    QzTexture* t = NewTexture(256, 256, 1, 0xFF000000u);
    OpenTexture(t);
    char name[] = "Source";
    QzTexture* source = Add(CreateQzTexture(name));
    ASSERT_NE(source->Create(128, 128, 32, 0), 0);
    // Red is 0x1F = 31, green 20 and blue 10. Their sum of 61 divided by 3 gives a mean of 20.
    Fill(source, 0, 0xFF1F140Au);
    // A single black pixel in an otherwise even source marks the place that source column 1, row 0
    // covers in the target.
    source->SetPixel(1, 0, 0xFF000000u, 0);
    struct Case {
        int mask;
        std::uint32_t alpha;
    };
    // Red and blue give different numbers, 31 and 10, so reading the bytes in the opposite order
    // would fail the second and fourth case.
    const Case cases[] = {{14, 20}, {2, 31}, {4, 20}, {8, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->ChannelToAlpha(source, c.mask | 1), 1);
        EXPECT_EQ(Alpha(t, 0, 0), c.alpha) << c.mask;
        // 128 into 256: each source pixel covers 2 by 2.
        EXPECT_EQ(Alpha(t, 2, 1), 0u) << c.mask;
        EXPECT_EQ(Alpha(t, 3, 1), 0u) << c.mask;
        // Column 4 reads source column 2 and has the channel's value again, so the black pixel is
        // no wider than two columns.
        EXPECT_EQ(Alpha(t, 4, 0), c.alpha) << c.mask;
    }
}

// A source of another shape is stretched on each axis by its own ratio:
// 4 by 4 into 8 by 4, each source pixel covers two columns and one row.
TEST_F(TextureSetupTest, ChannelsToAlphaStretchEachAxisByItsOwnRatio) {
    QzTexture* t = NewTexture(8, 4, 1, 0xFF000000u);
    OpenTexture(t);
    char name[] = "Source";
    QzTexture* source = Add(CreateQzTexture(name));
    ASSERT_NE(source->Create(4, 4, 32, 0), 0);
    Fill(source, 0, 0xFF1F140Au);
    // A black row shows the vertical ratio: with four rows on both sides it must fill target row 2
    // and no other.
    for (int x = 0; x < 4; ++x) source->SetPixel(x, 2, 0xFF000000u, 0);
    // One black pixel in the last column shows the horizontal ratio. It must cover columns 6 and
    // 7, and row 0 alone.
    source->SetPixel(3, 0, 0xFF000000u, 0);
    ASSERT_EQ(view->ChannelToAlpha(source, 14 | 1), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool dark = y == 2 || (y == 0 && x >= 6);
            EXPECT_EQ(Alpha(t, x, y), dark ? 0u : 20u) << x << "," << y;
        }
}

// Follows the colour key from the texture to the swatch, and from the colour box back to the
// texture.
TEST_F(TextureSetupTest, TheColourKeyShowsAsASwatchAndComesFromTheBoxWithoutAlpha) {
    QzTexture* t = NewTexture(16, 16);
    t->SetTransparentColor(0xFF00FF00u);
    OpenTexture(t);
    // The swatch is painted by its owner on request, so the request is sent directly before its
    // pixel is read.
    page->GetWnd()->SendMessage(WM_DRAWITEM, 312, 0);
    EXPECT_EQ(Pixel(page->GetWnd(), 180, 90), 0x00FF00u);
    view->OpenColorBox();
    CUIKColorBox* box = view->GetKeyColorBox();
    ASSERT_NE(box, nullptr);
    view->OpenColorBox();
    EXPECT_EQ(view->GetKeyColorBox(), box) << "one box only";
    box->SetColor(1.0f, 0.0f, 0.0f);
    // The box reports its colour by a message, so the texture has the new key only once the
    // messages have been handled.
    WinPumpMessages();
    // The key set above had a full alpha byte; a colour from the box arrives with that byte zero.
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0x00FF0000u);
    // A change message of another code than the three the box sends keeps it.
    view->HandleViewEvent(view, box, CUIKWM_VALIDATE, 7, 0);
    EXPECT_EQ(view->GetKeyColorBox(), box);
    Click(page, 301);
    // The click turned the key on. The check box works the other way round: it is 0 while the key
    // is on.
    EXPECT_NE(t->IsTransparent(), 0);
    EXPECT_EQ(Check(page, 301), 0);
    EXPECT_SETUP_PICTURE(page, "texture/tests/pictures/texture-page-colour-key.png");
}

// Picking changes the texture's key as the pointer moves, so the old key must be kept aside until
// the pick is either accepted or given up.
TEST_F(TextureSetupTest, PickingOverTheMarginKeepsTheKeyAndARightReleaseRestoresIt) {
    QzTexture* t = NewTexture(64, 32, 1, 0xFF0000FFu);
    t->SetTransparentColor(0xFF123456u);
    OpenTexture(t);
    view->PickerCommand();
    EXPECT_EQ(TextureSetupView::PickState(), 1);
    view->PreviewMove(POINT{10, 10}, true);  // above the image: grey margin
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0xFF123456u);
    // The image is shown four times as large from row 64 down, so (20, 100) is texel column 5, row
    // 9, which is blue.
    view->PreviewMove(POINT{20, 100}, true);
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0xFF0000FFu);
    view->PreviewRightRelease(POINT{20, 100});
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0xFF123456u);
    // The pick state belongs to the class and not to one view. Leaving it set would carry over
    // into other tests.
    EXPECT_EQ(TextureSetupView::PickState(), 0);
}

// A tall image leaves margins on its left and right: the pointer there,
// even as low as the image's rows, picks nothing.
TEST_F(TextureSetupTest, PickingBesideATallImageKeepsTheKey) {
    QzTexture* t = NewTexture(32, 64, 1, 0xFF0000FFu);
    t->SetTransparentColor(0xFF123456u);
    OpenTexture(t);
    view->PickerCommand();
    // At best fit the image is 128 pixels wide, 64 pixels in from the left.
    view->PreviewMove(POINT{0, 0}, true);
    // Row 100 lies within the image's height, so here the column alone tells that the pointer is
    // on the margin.
    view->PreviewMove(POINT{10, 100}, true);
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0xFF123456u);
    // (100 - 64) / 4 = 9 and 100 / 4 = 25, a texel inside the image, so the same row now picks a
    // colour.
    view->PreviewMove(POINT{100, 100}, true);
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0xFF0000FFu);
    // Ends the picking, as its state is shared by all views.
    view->PreviewRightRelease(POINT{100, 100});
}

// The key is the texel under the cursor (column, then row), the open colour
// box follows it, and a left release keeps it and ends picking.
TEST_F(TextureSetupTest, ALeftReleaseKeepsThePickedTexelAndTheBoxFollows) {
    QzTexture* t = NewTexture(64, 32, 1, 0xFF0000FFu);
    // One texel of its own colour in a blue image. Its column, 40, is larger than the image's 32
    // rows, so column and row cannot be exchanged without missing it.
    t->SetPixel(40, 5, 0xFF112233u, 0);
    t->SetTransparentColor(0xFF123456u);
    OpenTexture(t);
    view->OpenColorBox();
    CUIKColorBox* box = view->GetKeyColorBox();
    ASSERT_NE(box, nullptr);
    // Messages from opening the box are handled before picking starts, so that they cannot change
    // the key afterwards.
    WinPumpMessages();
    view->PickerCommand();
    // At best fit a texel is 4 by 4 pixels, the image 64 pixels below the top.
    view->PreviewMove(POINT{0, 0}, true);
    // The point is one pixel inside the enlarged texel: (161, 85) gives 161 / 4 = 40 and (85 - 64)
    // / 4 = 5.
    view->PreviewMove(POINT{40 * 4 + 1, 64 + 5 * 4 + 1}, true);
    WinPumpMessages();
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()) & 0xFFFFFFu, 0x112233u);
    // The box keeps its parts from 0 to 1. The tolerance is far smaller than one colour step of 1
    // / 255, so a neighbouring value would fail.
    EXPECT_NEAR(box->GetRed(), 0x11 / 255.0f, 1e-4f);
    EXPECT_NEAR(box->GetGreen(), 0x22 / 255.0f, 1e-4f);
    EXPECT_NEAR(box->GetBlue(), 0x33 / 255.0f, 1e-4f);
    view->PreviewLeftRelease();
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()) & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(TextureSetupView::PickState(), 0);
    EXPECT_EQ(Check(page, 400), 0) << "the picker is released";
}

// The list shows the materials that use the texture. Deleting one takes two notifications, 7
// before the object goes and 21 after.
TEST_F(TextureSetupTest, UsedByListsTheMaterialsOfTheTextureAndDropsADeletedOne) {
    QzTexture* t = NewTexture(8, 8);
    QzTexture* other = NewTexture(8, 8);
    char n1[] = "Wood", n2[] = "Bark", n3[] = "Stone", n4[] = "Inner";
    QzMaterial* wood = Add(CreateQzMaterial(n1));
    QzMaterial* bark = Add(CreateQzMaterial(n2));
    QzMaterial* stone = Add(CreateQzMaterial(n3));
    QzMaterial* inner = Add(CreateQzMaterial(n4));
    wood->SetTexture(t);
    bark->SetTexture(t);
    stone->SetTexture(other);
    inner->SetTexture(t);
    // This material uses the texture as well, but with this flag set it is left out: two rows are
    // expected, not three.
    inner->SetBeObjectFlags(inner->GetBeObjectFlags() | 0x400);
    OpenTexture(t);
    auto* list = dynamic_cast<CUIKListCtrl*>(page->GetControl(313));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_NE(list->FindItem(wood->GetID()), -1);
    EXPECT_NE(list->FindItem(bark->GetID()), -1);
    // Deleting another texture's material changes nothing; deleting a listed one drops its row.
    app.center->SendNotification(7, nullptr, IdData(stone->GetID()));
    app.center->SendNotification(21, nullptr, IdData(stone->GetID()));
    EXPECT_EQ(list->GetItemCount(), 2);
    // The number is kept because the material itself is gone by the time the second notification
    // needs it.
    const QZ_ID gone = wood->GetID();
    app.center->SendNotification(7, nullptr, IdData(gone));
    // Between the two notifications the editor remembers the material about to go; once the row is
    // dropped the memory is cleared to 0.
    EXPECT_EQ(TextureEditor::DeletedMaterial(), gone);
    QzDestroyObject(wood);
    app.center->SendNotification(21, nullptr, IdData(gone));
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->FindItem(gone), -1);
    EXPECT_EQ(TextureEditor::DeletedMaterial(), 0);
}

// The two slots have different colours, so the file tells which slot was written.
TEST_F(TextureSetupTest, SaveSlotWritesTheCurrentSlotToAFile) {
    QzTexture* t = NewTexture(16, 8, 2, 0xFF102030u);
    Fill(t, 1, 0xFF405060u);
    t->SetCurrentSlot(1);
    OpenTexture(t);
    // Loads the saved file into a new texture, so nothing from the texture that was saved can help
    // the comparison. A file that cannot be read gives 0xDEAD, a value neither slot has.
    auto readBack = [this](const std::string& path) -> std::uint32_t {
        char name[] = "Back";
        QzTexture* back = Add(CreateQzTexture(name));
        if (!back->LoadImageA(const_cast<char*>(path.c_str()), 0)) return 0xDEADu;
        EXPECT_EQ(back->GetWidth(), 16);
        EXPECT_EQ(back->GetHeight(), 8);
        return static_cast<std::uint32_t>(back->GetPixel(3, 4, 0)) & 0xFFFFFFu;
    };
    const std::string given = (dir / "given.bmp").string();
    EXPECT_EQ(view->SlotCommand(kSlotSave, given.c_str()), 1);
    EXPECT_EQ(readBack(given), 0x405060u) << "the current slot";
    // Through the dialog: a name without extension is saved as a bitmap.
    const std::string typed = (dir / "chosen").string();
    // The prepared answer is written to as well as read: it receives the title and options the
    // dialog was opened with, so it must outlive the key press.
    FileDialogAnswer saveAs{typed};
    AnswerFileDialog(&saveAs);
    t->SetCurrentSlot(0);
    // The key gives no path, so the command has to open the dialog. The other slot is current now,
    // which makes the two files differ.
    page->GetWnd()->SendMessage(WM_KEYUP, 'S', 0);
    WinSetModalScript({});
    EXPECT_EQ(saveAs.title, "Save Slot As");
    EXPECT_FALSE(saveAs.readOnlyBox) << "a file saved is not opened read-only";
    EXPECT_EQ(readBack(typed + ".bmp"), 0x102030u);
    // The directory kept may end in a separator, so its beginning is compared and not the whole
    // text.
    EXPECT_EQ(std::string(GetBitmapDirectory()).substr(0, dir.string().size()), dir.string());
}

TEST_F(TextureSetupTest, FilesChosenTogetherReportTheirFailuresInOneLine) {
    const std::string a = ImageFile("a.bmp", 16, 16), b = ImageFile("b.bmp", 32, 32), c = ImageFile("c.bmp", 16, 16);
    const std::string d = ImageFile("d.bmp", 8, 8);
    // The status bar is used directly further down, so the test must end here if it could not be
    // made.
    ASSERT_NO_FATAL_FAILURE(GiveStatusBar());
    struct Case {
        std::vector<std::string> files;
        int slots;
        const char* text;
    };
    // In the first case the 32 by 32 file alone fails, so one slot grows to three and the text is
    // in the singular. In the second, b and d fail and c is added, which gives two slots and the
    // plural.
    const Case cases[] = {
        {{a, b, c},
         3,
         "Cannot add the picture to the texture !\nReason may be that the picture can't be read, or it has a different "
         "size."},
        {{b, c, d},
         2,
         "Cannot add the pictures to the texture !\nReason may be that the pictures can't be read, or they have a "
         "different size."}};
    for (const Case& k : cases) {
        QzTexture* t = NewTexture(16, 16);
        OpenTexture(t);
        std::string typed;
        // Several files are typed into the dialog as quoted names with spaces between them.
        for (const std::string& f : k.files) typed += "\"" + f + "\" ";
        FileDialogAnswer chosen{typed};
        AnswerFileDialog(&chosen);
        // Cleared first, so that the text of the case before cannot pass for this one.
        bar->PrintMessage("", 0);
        // The result is 0 although some pictures were added: a single failure decides it, and the
        // current slot is then left where it was.
        EXPECT_EQ(view->SlotCommand(kSlotAdd, nullptr), 0);
        WinSetModalScript({});
        EXPECT_EQ(t->GetSlotCount(), k.slots) << "the slots that loaded stay";
        EXPECT_EQ(t->GetCurrentSlot(), 0);
        EXPECT_EQ(Status(), k.text);
    }
}

// A texture that plays a movie is offered movies to replace its picture,
// and still pictures to add.
TEST_F(TextureSetupTest, AMovieTextureIsOfferedMoviesToReplaceAndPicturesToAdd) {
    QzTexture* t = NewTexture(16, 16);
    // The movie's file name is all this test needs, so it is checked on the next line in place of
    // the result of loading.
    t->LoadMovie(const_cast<char*>((dir / "clip.avi").string().c_str()), 0, 0, 16);
    ASSERT_NE(t->GetAviFileName(), nullptr);
    OpenTexture(t);
    struct Case {
        int command;
        const char* filter;
    };
    for (const Case& c :
         {Case{kSlotReplace, "Movie Files (*.Avi)"}, Case{kSlotAdd, "Images Files (Bmp, Tga, Jpg, Dib, Pcx)"}}) {
        // An answer without a path cancels the dialog. It still records the filter, and nothing in
        // the texture is changed between the two cases.
        FileDialogAnswer cancelled;
        AnswerFileDialog(&cancelled);
        view->SlotCommand(c.command, nullptr);
        WinSetModalScript({});
        // Shows that a dialog really opened; otherwise the filter would be missing for another
        // reason.
        EXPECT_TRUE(cancelled.answered) << c.command;
        EXPECT_EQ(cancelled.filter, c.filter) << c.command;
    }
}

TEST_F(TextureSetupTest, AnOpaqueAlphaPreviewsWhiteAndATextureWithoutImageDrawsNothing) {
    // An opaque texture previews its alpha white.
    QzTexture* t = NewTexture(64, 64, 1, 0xFF204060u);
    OpenTexture(t);
    CDC* dc = page->GetWnd()->GetDC();
    view->DrawPreview(dc, POINT{0, 0}, true);
    page->GetWnd()->ReleaseDC(dc);
    EXPECT_EQ(Preview(100, 100), 0xFFFFFFu);
    // A texture without an image: nothing to fit, draw or pick.
    char none[] = "None";
    // Created without an image in any slot, so it has no size to divide by and no pixels to lock.
    QzTexture* empty = Add(CreateQzTexture(none));
    OpenTexture(empty);
    EXPECT_EQ(view->GetGeometry().shownWidth, 0);
    // Zooming and drawing without an image have no result to compare; they must simply come back.
    view->ZoomCommand(7);
    view->ZoomCommand(5);
    dc = page->GetWnd()->GetDC();
    view->DrawPreview(dc, POINT{0, 0}, false);
    page->GetWnd()->ReleaseDC(dc);
    empty->SetTransparentColor(0xFF123456u);
    view->PickerCommand();
    view->PreviewMove(POINT{128, 128}, true);
    view->PreviewLeftRelease();
    EXPECT_EQ(static_cast<std::uint32_t>(empty->GetTransparentColor()), 0xFF123456u) << "nothing picked";
    // The lock gives no memory, so the operation returns 0 before it touches a pixel.
    EXPECT_EQ(view->ApplyAlphaOperation(17, 0), 0);
}

// The live layout editor as the texture setup sees it, its renders counted;
// everything else is the real editor's.
class RenderCountingLayout : public setuptest::CountingLayout {
public:
    // The base class is given the live layout before this object takes its place. Calls can thus
    // be passed on, and the destructor can put the real one back when the counting object leaves
    // its scope.
    RenderCountingLayout() : CountingLayout(GetLive3DLayout()) { SetLive3DLayout(this); }
    ~RenderCountingLayout() override { SetLive3DLayout(real_); }
};

// The page's separating lines are drawn in the dark grey.
TEST_F(TextureSetupTest, TheSeparatingLinesAreDarkGrey) {
    OpenTexture(NewTexture(64, 32));
    // Three of the lines share one number, so each is looked up by name and number together.
    const struct {
        const char* name;
        UINT id;
    } lines[] = {{"Big Line", 206}, {"Color Line", 207}, {"Current Slot Line", 207}, {"Tools Line", 207}};
    for (const auto& l : lines) {
        CUIKGraphicItem* item = page->GetGraphicItem(l.name, l.id);
        ASSERT_NE(item, nullptr) << l.name;
        EXPECT_EQ(item->GetBackColor(), 0x808080u) << l.name;
    }
}

TEST_F(TextureSetupTest, TheLinesAndTheColourKeyCheckFollowTheTexture) {
    QzTexture* t = NewTexture(64, 32);
    OpenTexture(t);
    EXPECT_EQ(ItemText(601), "(64x32 32 bits) (8888)");
    // The key is first set on the texture directly, with a refresh to bring the page up to date.
    // The loop ends with the key off, which is where the clicks below begin.
    for (int transparent : {1, 0}) {
        t->SetTransparent(transparent);
        view->RefreshValues();
        EXPECT_EQ(Check(page, 301), transparent ? 0 : 1) << "crossed while the key is on";
    }
    // The check box switches the key on and off, shows it the same way and
    // renders the layout views at once.
    ASSERT_NE(GetLive3DLayout(), nullptr);
    RenderCountingLayout layout;
    for (int expected : {1, 0}) {
        const int renders = layout.renders;
        Click(page, 301);
        EXPECT_EQ(t->IsTransparent() != 0, expected == 1);
        EXPECT_EQ(Check(page, 301), expected ? 0 : 1);
        // The difference must be exactly one: a click that rendered twice would fail as well as
        // one that did not render.
        EXPECT_EQ(layout.renders - renders, 1);
    }
}

// Slot keys arrive as characters, the two zoom keys of the number pad as key releases.
TEST_F(TextureSetupTest, KeysStepTheSlotsAndZoom) {
    QzTexture* t = NewTexture(1024, 1024, 3);
    OpenTexture(t);
    struct Case {
        UINT message;
        WPARAM key;
        int slot;
        float zoom;
    };
    // Each row starts from where the last one ended. The texture is first shown at 256 / 1024 =
    // 0.25; n goes forward to slot 1, N back to 0, and p from there round to 2. Plus and minus go
    // to the neighbouring steps, and the last two keys give 1:1 and best fit.
    const Case cases[] = {{WM_CHAR, 'n', 1, 0.25f},         {WM_CHAR, 'N', 0, 0.25f}, {WM_CHAR, 'p', 2, 0.25f},
                          {WM_CHAR, '+', 2, 0.3f},          {WM_CHAR, '-', 2, 0.2f},  {WM_KEYUP, VK_DIVIDE, 2, 1.0f},
                          {WM_KEYUP, VK_MULTIPLY, 2, 0.25f}};
    for (const Case& c : cases) {
        page->GetWnd()->SendMessage(c.message, c.key, 0);
        EXPECT_EQ(t->GetCurrentSlot(), c.slot) << c.key;
        EXPECT_FLOAT_EQ(view->GetZoom(), c.zoom) << c.key;
    }
}

// 'R' replaces the current slot's picture from the file chosen, Ctrl+R only
// its alpha channel (from the channel chosen for it, red here).
TEST_F(TextureSetupTest, RReplacesThePictureAndCtrlRTheAlphaChannel) {
    // Red, green and blue are all different, so the alpha value shows which channel it was taken
    // from.
    const std::string source = SaveImageFile(NewTexture(8, 8, 1, 0xFF336698u), "source.bmp");
    struct Case {
        bool ctrl;
        std::uint32_t colour, alpha;
    };
    // Without Ctrl the colours come from the file and the alpha is full. With Ctrl the old colours
    // stay and the alpha becomes the file's red, 0x33.
    for (const Case& c : {Case{false, 0x336698u, 0xFFu}, Case{true, 0x102030u, 0x33u}}) {
        QzTexture* t = NewTexture(8, 8, 1, 0xFF102030u);
        OpenTexture(t);
        // Chooses the red channel. Just the second case makes use of it, but the choice is the
        // same for both.
        view->HandleViewEvent(view, page, WM_COMMAND, 825, 0);
        FileDialogAnswer answer(source);
        AnswerFileDialog(&answer);
        // The key is held only while the message is handled, so that it cannot change the meaning
        // of later keys.
        if (c.ctrl) WinInjectKey(VK_CONTROL, true);
        page->GetWnd()->SendMessage(WM_KEYUP, 'R', 0);
        if (c.ctrl) WinInjectKey(VK_CONTROL, false);
        WinSetModalScript({});
        EXPECT_TRUE(answer.answered) << c.ctrl;
        EXPECT_EQ(t->GetPixel(2, 3, 0) & 0xFFFFFFu, c.colour) << c.ctrl;
        EXPECT_EQ(Alpha(t, 2, 3), c.alpha) << c.ctrl;
    }
}

TEST_F(TextureSetupTest, AFailedReplaceSaysWhyAndChangesNothing) {
    const std::string big = ImageFile("big.bmp", 32, 32);
    ASSERT_NO_FATAL_FAILURE(GiveStatusBar());
    // Two slots fix the size: a texture with a single slot would have taken the larger picture.
    QzTexture* t = NewTexture(16, 16, 2, 0xFF102030u);
    OpenTexture(t);
    EXPECT_EQ(view->SlotCommand(kSlotReplace, big.c_str()), 0);
    EXPECT_EQ(Status(),
              "Cannot replace current texture !\nReason may be that the picture can't be read, or it has a different "
              "size.");
    EXPECT_EQ(t->GetWidth(), 16);
    // Cleared so that the second message is seen to come from the second failure.
    bar->PrintMessage("", 0);
    // This time the file does not exist. The alpha is replaced by way of a separate texture, so a
    // failed load cannot have touched the edited one.
    EXPECT_EQ(view->SlotCommand(kSlotReplaceAlpha, (scratch / "missing.bmp").string().c_str()), 0);
    EXPECT_EQ(Status(), "Cannot replace current alpha channel because the picture can't be read !");
    EXPECT_EQ(Alpha(t, 1, 1), 0xFFu);
}

// The alpha menu's entries, and the channel entries whose choice the next
// replace of the alpha channel keeps using.
TEST_F(TextureSetupTest, AlphaMenuEntriesAndTheChannelKeptForTheNextReplace) {
    const std::string source = SaveImageFile(NewTexture(8, 8, 1, 0xFF336698u), "source.bmp");
    QzTexture* t = NewTexture(8, 8, 1, 0xFF000000u);
    OpenTexture(t);
    auto command = [this](UINT id) { view->HandleViewEvent(view, page, WM_COMMAND, id, 0); };
    struct Step {
        UINT id;
        std::uint32_t alpha;
    };
    // The inversion follows the step that sets 128 and therefore gives 127; the last two steps set
    // the ends of the range.
    for (const Step& s : {Step{822, 128}, Step{824, 127}, Step{821, 255}, Step{823, 0}}) {
        command(s.id);
        EXPECT_EQ(Alpha(t, 2, 3), s.alpha) << s.id;
    }
    struct Channel {
        UINT id;
        int mask;
        std::uint32_t alpha;  // of 0x33, 0x66, 0x98 in red, green and blue
    };
    // The last entry takes all three: 51 + 102 + 152 = 305, and 305 / 3 gives 101.
    for (const Channel& c :
         {Channel{825, 2, 0x33}, Channel{826, 4, 0x66}, Channel{827, 8, 0x98}, Channel{828, 14, 101}}) {
        command(c.id);
        EXPECT_EQ(view->GetChannelMask(), c.mask) << c.id;
        // The path is given, so no dialog opens, and the channel used is the one the menu entry
        // stored just before.
        ASSERT_EQ(view->SlotCommand(kSlotReplaceAlpha, source.c_str()), 1);
        EXPECT_EQ(Alpha(t, 2, 3), c.alpha) << c.id << ": the mean rounds down";
    }
}

// A texture file dropped on the alpha preview with neither Ctrl nor Shift
// mixes the three channels at once, whatever channel was chosen before.
TEST_F(TextureSetupTest, ADropOnTheAlphaPreviewMixesTheChannelsAtOnce) {
    const std::string source = SaveImageFile(NewTexture(8, 8, 1, 0xFF336698u), "dropped.bmp");
    QzTexture* t = NewTexture(8, 8, 1, 0xFF000000u);
    OpenTexture(t);
    // Red is chosen beforehand, so that a drop which kept the old choice would give 0x33 and not
    // the mean.
    view->HandleViewEvent(view, page, WM_COMMAND, 825, 0);
    ASSERT_EQ(view->GetChannelMask(), 2);
    CButton* alpha = view->GetAlphaButton();
    // A drop counts for a preview only if that preview is visible and the cursor is over it; both
    // have to hold before the drop is tried.
    ASSERT_TRUE(alpha->GetSafeHwnd() && alpha->IsWindowVisible());
    RECT r;
    alpha->GetWindowRect(&r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    auto* set = new CUIKEntitySet;
    set->AddEntity(new CUIKEntity(kSetupClassTexture, "Dropped", source.c_str(), nullptr));
    // Handling the drop gives up one reference. This one keeps the set valid until the release
    // below.
    set->AddRef();
    view->OnDrop(set);
    set->Release();
    EXPECT_EQ(view->GetChannelMask(), 14);
    EXPECT_EQ(Alpha(t, 2, 3), 101u) << "the mean of 0x33, 0x66 and 0x98";
}

// A picture dropped from the desktop on the alpha preview does what the
// organizer's texture file does there.
TEST_F(TextureSetupTest, APictureDroppedFromTheDesktopOnTheAlphaPreviewFillsItsAlpha) {
    const std::string source = SaveImageFile(NewTexture(8, 8, 1, 0xFF336698u), "from the desktop.bmp");
    QzTexture* t = NewTexture(8, 8, 1, 0xFF000000u);
    OpenTexture(t);
    CButton* alpha = view->GetAlphaButton();
    ASSERT_TRUE(alpha->GetSafeHwnd() && alpha->IsWindowVisible());
    RECT r;
    alpha->GetWindowRect(&r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::SetCursorPos(at.x, at.y);
    // The drop's block as the window system hands it to the page.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + source.size() + 2);
    auto* d = static_cast<DROPFILES*>(GlobalLock(block));
    // The names follow directly after the header, and this field tells how far from the block's
    // start they begin.
    d->pFiles = sizeof(DROPFILES);
    // The name is copied with its closing zero. One more byte was allocated and comes cleared,
    // which makes the second zero that ends the list.
    std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), source.c_str(), source.size() + 1);
    GlobalUnlock(block);
    // The result 1 says that the page took the message. From there the effect must be that of a
    // file from the organizer: all three channels, mean 101.
    EXPECT_EQ(view->HandleViewEvent(view, page, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0), 1);
    EXPECT_EQ(view->GetChannelMask(), 14);
    EXPECT_EQ(Alpha(t, 2, 3), 101u) << "the mean of 0x33, 0x66 and 0x98";
}

// The source position is in 16.16 fixed point, so texel numbers are shifted by 16 to compare them.
TEST_F(TextureSetupTest, PanningStaysInsideTheTextureAndZoomKeepsTheCentre) {
    QzTexture* t = NewTexture(1024, 1024);
    OpenTexture(t);
    // At best fit the whole texture shows: a left drag does not pan.
    view->PreviewPress(false, POINT{100, 100});
    EXPECT_FALSE(view->PreviewMove(POINT{90, 100}, true));
    EXPECT_EQ(view->GetGeometry().sourceX, 0);
    view->PreviewLeftRelease();
    ASSERT_EQ(view->ZoomCommand(7), 1);
    // At 1:1 the preview shows 256 of 1024 columns, and (1024 - 256) / 2 = 384 puts them in the
    // middle.
    EXPECT_EQ(view->GetGeometry().sourceX, 384 << 16) << "1:1 about the centre";
    // The image follows the mouse: moving left shows more of the right, and
    // both previews repaint.
    view->PreviewPress(false, POINT{100, 100});
    HWND previews[] = {view->GetPreviewButton()->GetSafeHwnd(), view->GetAlphaButton()->GetSafeHwnd()};
    // Clears what is still waiting to be painted, so that an update area found after the move must
    // come from the move.
    for (HWND h : previews) ::ValidateRect(h, nullptr);
    EXPECT_TRUE(view->PreviewMove(POINT{90, 100}, true));
    // At 1:1 ten pixels to the left are ten texels: 384 + 10 = 394.
    EXPECT_EQ(view->GetGeometry().sourceX, 394 << 16);
    for (HWND h : previews) EXPECT_NE(::GetUpdateRect(h, nullptr, FALSE), 0);
    view->PreviewMove(POINT{-900, 100}, true);
    // The last possible start is 1024 - 256 = 768, however far the mouse goes.
    EXPECT_EQ(view->GetGeometry().sourceX, 768 << 16) << "stops at the right edge";
    view->PreviewLeftRelease();
    // Zooming out at the right edge keeps the window inside the texture.
    ASSERT_EQ(view->ZoomCommand(6), 1);
    const TextureSetupView::Geometry g = view->GetGeometry();
    // The wider window of the smaller zoom would reach past the edge from its old centre, so it is
    // moved back until it ends exactly at 1024.
    EXPECT_EQ(g.sourceX + g.sourceWidth, 1024 << 16);
    // A right click without a drag asks for the menu; one dragged past the
    // threshold does not.
    view->PreviewPress(true, POINT{100, 100});
    EXPECT_TRUE(view->PreviewRightRelease(POINT{100, 100}));
    view->PreviewPress(true, POINT{100, 100});
    view->PreviewMove(POINT{130, 100}, true);
    EXPECT_FALSE(view->PreviewRightRelease(POINT{130, 100}));
}

// A wide texture zoomed out at its bottom edge keeps its window inside the
// texture's own height.
TEST_F(TextureSetupTest, ZoomingOutAtTheBottomOfAWideTextureStaysInside) {
    QzTexture* t = NewTexture(1024, 512);
    // The height is half the width, so a limit taken from the width would let the window run below
    // the image.
    OpenTexture(t);
    ASSERT_EQ(view->ZoomCommand(7), 1);
    view->PreviewPress(false, POINT{100, 100});
    view->PreviewMove(POINT{100, -900}, true);
    view->PreviewLeftRelease();
    // 512 - 256 = 256 is the lowest start at 1:1, and the mouse asked for far more.
    EXPECT_EQ(view->GetGeometry().sourceY, 256 << 16) << "stops at the bottom edge";
    ASSERT_EQ(view->ZoomCommand(6), 1);
    const TextureSetupView::Geometry g = view->GetGeometry();
    EXPECT_EQ(g.sourceY + g.sourceHeight, 512 << 16);
    // The columns were not moved and have room on both sides, so zooming out keeps their centre at
    // 512.
    EXPECT_EQ(g.sourceX + g.sourceWidth / 2, 512 << 16) << "the centre column stays";
}

// A press anywhere on the page hands the keyboard to the setup's scrolling
// window, so that the zoom and slot keys that follow reach the view.
TEST_F(TextureSetupTest, APressOnThePageTakesTheKeyboard) {
    QzTexture* t = NewTexture(64, 64);
    OpenTexture(t);
    ASSERT_NE(view->GetPageParent(), nullptr);
    HWND scrolling = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    RECT preview;
    view->GetPreviewButton()->GetWindowRect(&preview);
    for (UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        ::SetFocus(page->GetWnd()->GetSafeHwnd());
        // The focus is first put on the page itself. If the scrolling window already had it, the
        // press would prove nothing.
        ASSERT_NE(::GetFocus(), scrolling);
        ::SetCursorPos(preview.left + 20, preview.top + 20);
        view->HandleViewEvent(view, page, press, 0, 0);
        EXPECT_EQ(::GetFocus(), scrolling) << press;
        // A left press on a texture shown whole starts nothing: the mouse
        // stays free; a right press captures it for its gesture.
        EXPECT_EQ(::GetCapture() == scrolling, press == WM_RBUTTONDOWN) << press;
        // The gesture ends without asking for a menu.
        view->PreviewLeftRelease();
        view->PreviewRightRelease(POINT{-1000, -1000});
        ::ReleaseCapture();
    }
}

// Choosing the picker a second time gives up the pick, with the same effect on the key as a right
// release.
TEST_F(TextureSetupTest, PickerAgainPutsTheKeyBackAndTheAttributePageClosesTheBox) {
    QzTexture* t = NewTexture(64, 64, 1, 0xFF0000FFu);
    t->SetTransparentColor(0xFF123456u);
    OpenTexture(t);
    view->PickerCommand();
    EXPECT_EQ(Check(page, 400), 1);
    // The picker takes a key only when the mouse moved: start from a place of
    // our own, whatever test ran before.
    view->PreviewMove(POINT{0, 0}, true);
    view->PreviewMove(POINT{100, 100}, true);
    // The key must really have changed by now, or putting it back could not be seen.
    ASSERT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0xFF0000FFu);
    view->PickerCommand();
    EXPECT_EQ(static_cast<std::uint32_t>(t->GetTransparentColor()), 0xFF123456u);
    EXPECT_EQ(Check(page, 400), 0);
    EXPECT_EQ(TextureSetupView::PickState(), 0);
    view->OpenColorBox();
    ASSERT_NE(view->GetKeyColorBox(), nullptr);
    // The command that turns to the attribute page comes from the setup's own window and not from
    // the texture page.
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, 12, 0);
    EXPECT_EQ(view->GetKeyColorBox(), nullptr);
}

TEST_F(TextureSetupTest, UsedByIsRefilledWhenAMaterialIsRenamed) {
    QzTexture* t = NewTexture(8, 8);
    char n1[] = "Wood", n2[] = "Bark";
    QzMaterial* wood = Add(CreateQzMaterial(n1));
    wood->SetTexture(t);
    OpenTexture(t);
    auto* list = dynamic_cast<CUIKListCtrl*>(page->GetControl(313));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    // A row is the material's name followed by its class in brackets; the class name is asked for
    // and not written out here.
    const std::string row = std::string("Wood (") + GetObjectClassDisplayName(wood) + ")";
    CString text;
    list->GetItemText(&text, 0, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(text)), row);
    QzMaterial* bark = Add(CreateQzMaterial(n2));
    bark->SetTexture(t);
    // Giving a material the texture sends no notification, so the list still has its old rows.
    EXPECT_EQ(list->GetItemCount(), 1) << "not refilled yet";
    app.center->SendNotification(10, nullptr, IdData(bark->GetID()));
    EXPECT_EQ(list->GetItemCount(), 2);
    // Objects added, and a composition created or loaded, refill it too.
    char n3[] = "Leaf";
    QzMaterial* leaf = Add(CreateQzMaterial(n3));
    // The third material gets the texture before the first notification and loses it before the
    // second. Each refill therefore has to change the number of rows, from 2 to 3 and back.
    for (int notification : {0, 44}) {
        leaf->SetTexture(notification == 0 ? t : nullptr);
        app.center->SendNotification(notification, nullptr, nullptr);
        EXPECT_EQ(list->GetItemCount(), notification == 0 ? 3 : 2) << notification;
    }
}

// The rows follow the scene's order; the selected material's setup opens
// from a double click and from the list menu's only entry.
TEST_F(TextureSetupTest, UsedByOpensTheSelectedMaterialsSetup) {
    QzTexture* t = NewTexture(8, 8);
    char n1[] = "Wood", n2[] = "Bark";
    QzMaterial* wood = Add(CreateQzMaterial(n1));
    QzMaterial* bark = Add(CreateQzMaterial(n2));
    wood->SetTexture(t);
    bark->SetTexture(t);
    OpenTexture(t);
    auto* list = dynamic_cast<CUIKListCtrl*>(page->GetControl(313));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    QzObjectArray* order = CreateQzObjectArray();
    ASSERT_NE(order, nullptr);
    // The expected order is taken from the scene itself. Other materials may stand between the
    // two, so the row number goes up just for those in the list.
    QzGetCurrentScene()->ComputeObjectList(order, kSetupClassMaterial, 1);
    int row = 0;
    for (order->Reset(); !order->EndOfList(); order->Next()) {
        QzObject* o = order->GetData();
        if (o == wood || o == bark) {
            EXPECT_EQ(list->FindItem(o->GetID()), row++) << o->GetName();
        }
    }
    DeleteQzObjectArray(order);
    list->SetItemSelected(list->FindItem(bark->GetID()), TRUE);
    ASSERT_EQ(list->GetSelectedCount(), 1);
    // The list's menu: its entry, enabled with one row selected.
    UINT entry = 0;
    bool grayed = true;
    // The call that shows the menu does not return while the menu is open, so the menu has to be
    // read from this script, which runs in the meantime.
    WinSetModalScript([&](const WinModalState& state) -> BOOL {
        if (state.kind != WinModalKind::Menu) return TRUE;
        CMenu* menu = view->GetPopupMenu()->GetMenu();
        entry = menu->GetMenuItemID(0);
        grayed = (menu->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) != 0;
        return FALSE;
    });
    // Stands for the notification the list would send for a right click; the same structure is
    // used again below with the double click's code.
    NMHDR nm{list->GetCWnd()->GetSafeHwnd(), 313, static_cast<UINT>(NM_RCLICK)};
    view->HandleViewEvent(view, page, WM_NOTIFY, 313, reinterpret_cast<LPARAM>(&nm));
    WinSetModalScript({});
    EXPECT_EQ(entry, 315u);
    EXPECT_FALSE(grayed);
    struct Way {
        const char* name;
        std::function<void()> act;
    } ways[] = {{"double click",
                 [&] {
                     nm.code = static_cast<UINT>(NM_DBLCLK);
                     view->HandleViewEvent(view, page, WM_NOTIFY, 313, reinterpret_cast<LPARAM>(&nm));
                 }},
                {"menu entry", [&] { view->HandleViewEvent(view, page, WM_COMMAND, 315, 0); }}};
    for (const Way& way : ways) {
        // Cleared before each way of opening, so that the second cannot pass on what the first
        // left behind.
        host.setupObject = 0;
        way.act();
        EXPECT_EQ(host.setupObject, bark->GetID()) << way.name;
    }
}

// The list's only entry opens one material's setup: it is grayed unless
// exactly one row is selected.
TEST_F(TextureSetupTest, UsedByMenuIsGrayedUnlessOneMaterialIsSelected) {
    QzTexture* t = NewTexture(8, 8);
    char n1[] = "Wood", n2[] = "Bark";
    Add(CreateQzMaterial(n1))->SetTexture(t);
    Add(CreateQzMaterial(n2))->SetTexture(t);
    OpenTexture(t);
    auto* list = dynamic_cast<CUIKListCtrl*>(page->GetControl(313));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    // None, one and two rows: the entry must be available in the middle case alone.
    for (int selected : {0, 1, 2}) {
        // The selection of the previous pass would otherwise add to this one.
        list->DeselectAll();
        for (int i = 0; i < selected; ++i) list->SetItemSelected(i, TRUE);
        ASSERT_EQ(list->GetSelectedCount(), selected);
        std::string text;
        bool grayed = false;
        WinSetModalScript([&](const WinModalState& state) -> BOOL {
            if (state.kind != WinModalKind::Menu) return TRUE;
            CMenu* menu = view->GetPopupMenu()->GetMenu();
            CString entry;
            menu->GetMenuString(0, entry, MF_BYPOSITION);
            text = static_cast<const char*>(entry);
            grayed = (menu->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) != 0;
            return FALSE;
        });
        NMHDR nm{list->GetCWnd()->GetSafeHwnd(), 313, static_cast<UINT>(NM_RCLICK)};
        view->HandleViewEvent(view, page, WM_NOTIFY, 313, reinterpret_cast<LPARAM>(&nm));
        WinSetModalScript({});
        // The entry is there with the same text in all three cases; its state is the only thing
        // that changes.
        EXPECT_EQ(text, "Show Material Setup") << selected << " selected";
        EXPECT_EQ(grayed, selected != 1) << selected << " selected";
    }
}

// The menus of a right click on the previews: the colour preview's grays
// what cannot be done (and always the save, which has its key), the alpha
// preview's grays nothing.
TEST_F(TextureSetupTest, ThePreviewMenusGrayWhatCannotBeDone) {
    QzTexture* t = NewTexture(64, 64, 1);
    OpenTexture(t);
    using Items = std::vector<std::pair<std::string, bool>>;
    // Opens the menu of one preview by a right click at its centre and returns each entry with
    // whether it is grayed. The second argument tells whether the press is sent too, or just the
    // release.
    auto menuOn = [this](CButton* preview, bool press) {
        RECT r{0, 0, 0, 0};
        preview->GetWindowRect(&r);
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Items items;
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Menu) return TRUE;
            CMenu* menu = view->GetPopupMenu()->GetMenu();
            for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
                CString text;
                menu->GetMenuString(i, text, MF_BYPOSITION);
                // Separators have no text and are left out, so the entries can be compared as a
                // plain list.
                if (!text.IsEmpty())
                    items.emplace_back(text.GetString(), (menu->GetMenuState(i, MF_BYPOSITION) & MF_GRAYED) != 0);
            }
            return FALSE;
        });
        if (press) view->HandleViewEvent(view, page, WM_RBUTTONDOWN, 0, 0);
        view->HandleViewEvent(view, page, WM_RBUTTONUP, 0, 0);
        WinSetModalScript({});
        return items;
    };
    // Removing is grayed because the texture has one slot; with the default zoom all four zoom
    // entries can be used.
    const Items colour = {{"Add new slot... (O)", false}, {"Replace slot... (R)", false}, {"Remove slot", true},
                          {"Reload slot", false},         {"Save slot... (S)", true},     {"Zoom In (+)", false},
                          {"Zoom Out (-)", false},        {"Zoom 1:1 (/)", false},        {"Zoom Best Fit (*)", false}};
    EXPECT_EQ(menuOn(view->GetPreviewButton(), true), colour);
    view->SetZoom(50.0f);
    Items top = colour;
    // Entry 5 is "Zoom In (+)", the single difference expected at the highest zoom.
    top[5].second = true;
    EXPECT_EQ(menuOn(view->GetPreviewButton(), true), top) << "no zoom in from the last preset";
    const Items alpha = {{"Replace alpha... (Shift-R)", false},
                         {"Set alpha to opaque", false},
                         {"Set alpha to translucent", false},
                         {"Set alpha to transparent", false},
                         {"Invert alpha", false}};
    EXPECT_EQ(menuOn(view->GetAlphaButton(), false), alpha);
}

}  // namespace
