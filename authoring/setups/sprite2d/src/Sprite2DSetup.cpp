// The 2D sprite setup: its editor, the page's lines, the dispatch of the
// view's messages and the refresh of every line.
#include "setups/sprite2d/Sprite2DSetup.h"

#include <cstdio>
#include <string>

#include "Qz2/QzSprite.h"
#include "Wy3D/Wy3DRecords.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "setups/texture/TextureSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// Registers the sprite editor and runs its page, which is built from a table of items and kept in
// step with the edited sprite. BuildLines turns the table into controls, and RefreshValues fills
// them from the sprite. User input arrives in HandleViewEvent, which offers it to the base view
// first and then passes clicks to PageCommand, typed values to EditCommitted and swatch clicks to
// the colour box. The sprite is looked up anew through Edited for each of these operations, so the
// view keeps no pointer to it and has to cope with getting null.
CUIKEditor* MakeSprite2DEditor() { return new Sprite2DEditor; }
// A namespace-scope object, so the factory is registered during static initialisation under the
// name given here.
CUIKEditorRegistration gRegistration("Sprite2DEditor", MakeSprite2DEditor);

constexpr COLORREF kBlack = 0x000000, kLight = 0xC8C8C8, kMid = 0xB0B0B0, kDark = 0x808080;

// The cast is made only when the editor reports an object for the sprite class id; a null editor
// or a failed lookup gives null.
QzSprite* EditedSprite(SetupEditor* e) {
    QzObject* o = nullptr;
    return e && e->GetEditedObject(&o, kSetupClassSprite) ? static_cast<QzSprite*>(o) : nullptr;
}

// One row of the page. The setup value decides which other fields matter: bitmaps are read only
// for setup 5, and rows of setup 7 pair with kind -1 and become plain CButton members instead of
// graphic items.
struct Item {
    const char* name;
    int kind;  // CUIK_GRAPHICITEM_*, or -1 for an owner-drawn button
    // Not unique: separators share 128 and several labels share 261 or 259, so such an item must
    // be looked up by name as well.
    UINT id;
    RECT r;
    COLORREF color;
    // 0 text font 1, 1 text font 0, 2 filled box, 3 hidden box, 4 check box,
    // 5 bitmap button, 6 edit, 7 owner-drawn
    int setup;
    // Handed to LoadBitmaps in this order.
    UINT bitmaps[5];
    const char* tip;
    int align;  // 1 y-align 1, 2 x-align 1
};

// Builds the text of both format lines, for example "(256x128 32 bits) (...)" with the name of the
// pixel format in the last brackets.
std::string FormatLine(int width, int height, int bits, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                       std::uint32_t a) {
    // The format name has to fit in 15 characters and its terminator.
    char mask[16] = {};
    FormatPixelFormatName(r, g, b, a, mask);
    char text[96];
    std::snprintf(text, sizeof text, "(%dx%d %d bits) (%s)", width, height, bits, mask);
    return text;
}

// The page's lines, from back to front. A right edge of kPageRight reaches
// the page's own right edge.
constexpr LONG kPageRight = -1;
// Names repeat as well as ids: "Width/height/bpp (mask)" and "Pick Color" each appear twice with
// different ids. A new row that code must find later needs a name and id pair of its own.
const Item kPageItems[] = {
    {"Sprite Format", 11, 600, {20, 8, 150, 23}, kBlack, 0, {}, nullptr, 1},
    {"Width/height/bpp (mask)", 11, kSpriteFormat, {150, 8, 300, 23}, kBlack, 1, {}, nullptr, 1},
    {"Video Memory Format", 11, 800, {20, 25, 150, 40}, kBlack, 0, {}, nullptr, 1},
    {"Width/height/bpp (mask)", 11, kSpriteVideoFormat, {150, 25, 300, 40}, kBlack, 1, {}, nullptr, 1},
    {"Lines", 0, 207, {0, 45, kPageRight, 46}, kBlack, 2, {}, nullptr, 0},
    {"Current Slot Line", 0, 128, {319, 8, 320, 40}, kBlack, 2, {}, nullptr, 0},
    {"Nb/Nb", 11, kSpriteSlotLabel, {440, 13, 480, 28}, kBlack, 0, {}, nullptr, 2},
    {"First", 2, kSpriteFirst, {340, 15, 384, 32}, kBlack, 5, {642, 1182, 643, 643, 642}, nullptr, 0},
    {"Prev.", 2, kSpritePrevious, {390, 15, 434, 32}, kBlack, 5, {650, 1186, 651, 651, 650}, nullptr, 0},
    {"Next", 2, kSpriteNext, {490, 15, 534, 32}, kBlack, 5, {648, 1185, 649, 649, 648}, nullptr, 0},
    {"Last", 2, kSpriteLast, {540, 15, 584, 32}, kBlack, 5, {646, 1184, 647, 647, 646}, nullptr, 0},
    {"Preview", -1, kSpritePreview, {425, 55, 681, 311}, 0, 7, {}, nullptr, 0},
    {"Alpha Channel", -1, kSpriteAlpha, {700, 55, 956, 311}, 0, 7, {}, nullptr, 0},
    {"Alpha Frame Box", 0, 128, {699, 54, 957, 312}, kLight, 3, {}, nullptr, 0},
    {"Tools Line", 0, 128, {599, 8, 600, 40}, kBlack, 2, {}, nullptr, 0},
    {"Add Textures", 2, kSpriteAddTextures, {620, 5, 724, 22}, kBlack, 5, {1155, 1156, 1157, 1157, 1155}, nullptr, 0},
    {"Remove Current Slot",
     2,
     kSpriteRemoveSlot,
     {620, 25, 724, 42},
     kBlack,
     5,
     {1161, 1162, 1163, 1163, 1161},
     nullptr,
     0},
    {"Color Line", 0, 128, {225, 55, 226, 105}, kBlack, 2, {}, nullptr, 0},
    {"Check ColorKey", 2, kSpriteColorKey, {240, 62, 252, 74}, kMid, 5, {609, 611, 610, 612, 609}, nullptr, 0},
    {"Color Key Transparency", 11, 300, {255, 57, 395, 75}, kBlack, 0, {}, nullptr, 0},
    {"Picker",
     2,
     kSpritePicker,
     {235, 80, 254, 99},
     kBlack,
     5,
     {1158, 1159, 1160, 1160, 1158},
     "Pick a color on the texture",
     0},
    {"Pick Color", 11, 401, {255, 80, 365, 100}, kBlack, 0, {}, nullptr, 0},
    {"Pick Color", -1, kSpriteSwatch, {365, 80, 395, 100}, 0, 7, {}, nullptr, 0},
    {"General Line", 0, 128, {25, 70, 26, 150}, kBlack, 2, {}, nullptr, 0},
    {"General", 11, 212, {20, 50, 150, 70}, kBlack, 0, {}, nullptr, 0},
    {"Check Pickable", 2, kSpritePickable, {40, 75, 52, 87}, kMid, 4, {}, nullptr, 0},
    {"Is Pickable", 11, 261, {55, 70, 195, 85}, kBlack, 0, {}, nullptr, 0},
    {"Check Homogenous", 2, kSpriteHomogeneous, {40, 95, 52, 107}, kMid, 4, {}, nullptr, 0},
    {"Homogenous Coordinates", 11, 261, {55, 90, 210, 105}, kBlack, 0, {}, nullptr, 0},
    {"Check ClipToCam", 2, kSpriteClipToCamera, {40, 115, 52, 127}, kMid, 4, {}, nullptr, 0},
    {"Clip To Camera", 11, 261, {55, 110, 215, 125}, kBlack, 0, {}, nullptr, 0},
    {"Check Offset", 2, kSpriteRatioOffset, {40, 135, 52, 147}, kMid, 4, {}, nullptr, 0},
    {"Camera Ratio Offset", 11, 261, {55, 130, 215, 145}, kBlack, 0, {}, nullptr, 0},
    {"Camera Ratio Offset Box", 0, 128, {40, 130, 215, 147}, kLight, 3, {}, nullptr, 0},
    {"", 2, kSpriteChangeFile, {20, 151, 39, 170}, kBlack, 5, {1158, 1159, 1160, 1160, 1158}, "Change File", 0},
    {"", 11, kSpriteFileName, {40, 151, 210, 170}, kBlack, 0, {}, nullptr, 0},
    {"Pos Line", 0, 128, {25, 190, 26, 250}, kBlack, 2, {}, nullptr, 0},
    {"Position", 11, 358, {20, 170, 150, 185}, kBlack, 0, {}, nullptr, 0},
    {"X:", 11, 350, {65, 190, 90, 205}, kBlack, 0, {}, nullptr, 0},
    {"X Edit Box", 5, kSpriteX, {90, 193, 130, 205}, kBlack, 6, {}, nullptr, 0},
    {"Y:", 11, 351, {155, 190, 180, 205}, kBlack, 0, {}, nullptr, 0},
    {"Y Edit Box", 5, kSpriteY, {180, 193, 220, 205}, kBlack, 6, {}, nullptr, 0},
    {"Z Order:", 11, 360, {30, 210, 90, 225}, kBlack, 0, {}, nullptr, 0},
    {"Zorder Edit Box", 5, kSpriteZOrder, {90, 213, 130, 225}, kBlack, 6, {}, nullptr, 0},
    {"Check background", 2, kSpriteBackground, {40, 237, 52, 249}, kMid, 4, {}, nullptr, 0},
    {"Background Sprite", 11, 363, {55, 232, 195, 250}, kBlack, 0, {}, nullptr, 0},
    {"Size Line", 0, 128, {25, 270, 26, 290}, kBlack, 2, {}, nullptr, 0},
    {"Size", 11, 359, {20, 250, 150, 265}, kBlack, 0, {}, nullptr, 0},
    {"Width :", 11, 352, {40, 270, 90, 285}, kBlack, 0, {}, nullptr, 0},
    {"SizeX Edit Box", 5, kSpriteWidth, {90, 273, 130, 285}, kBlack, 6, {}, nullptr, 0},
    {"Height:", 11, 353, {130, 270, 180, 285}, kBlack, 0, {}, nullptr, 0},
    {"SizeY Edit Box", 5, kSpriteHeight, {180, 273, 220, 285}, kBlack, 6, {}, nullptr, 0},
    {"Cropping Line", 0, 128, {225, 190, 226, 230}, kBlack, 2, {}, nullptr, 0},
    {"Cropping", 11, 259, {220, 170, 290, 185}, kBlack, 0, {}, nullptr, 0},
    {"Check Cropping", 2, kSpriteCropping, {300, 175, 312, 187}, kMid, 4, {}, nullptr, 0},
    {"Active", 11, 259, {315, 170, 375, 190}, kBlack, 0, {}, nullptr, 0},
    {"Left:", 11, 252, {240, 190, 290, 205}, kBlack, 0, {}, nullptr, 0},
    {"Left EditBox", 5, kSpriteLeft, {290, 193, 330, 205}, kBlack, 6, {}, nullptr, 0},
    {"Top :", 11, 253, {330, 190, 380, 205}, kBlack, 0, {}, nullptr, 0},
    {"Top Edit Box", 5, kSpriteTop, {380, 193, 420, 205}, kBlack, 6, {}, nullptr, 0},
    {"Right :", 11, 250, {240, 210, 290, 225}, kBlack, 0, {}, nullptr, 0},
    {"Right EditBox", 5, kSpriteRight, {290, 213, 330, 225}, kBlack, 6, {}, nullptr, 0},
    {"Bottom:", 11, 251, {330, 210, 380, 225}, kBlack, 0, {}, nullptr, 0},
    {"Bottom Edit Box", 5, kSpriteBottom, {380, 213, 420, 225}, kBlack, 6, {}, nullptr, 0},
};

// Shared by the rows of setup 4, which leave their own bitmaps empty. "Check ColorKey" is a setup
// 5 row that lists the same five numbers itself.
constexpr UINT kCheckBitmaps[5] = {609, 611, 610, 612, 609};

// Colours, fonts, alignment and bitmaps of a made item, by its setup kind.
void SetUpItem(CUIKObject* made, const Item& it) {
    // Each cast guards against an object of another class, which is then left as AddGraphicItem
    // made it.
    switch (it.setup) {
    case 0:
    case 1:
    case 2:
    case 3:
        if (auto* item = dynamic_cast<CUIKGraphicItem*>(made)) {
            // Only the filled boxes, which serve as separator lines, get the dark background;
            // texts and hidden boxes get the light one.
            item->SetBackColor(it.setup == 2 ? kDark : kLight);
            // The numbers cross over: setup 0 selects font property 1 and setup 1 selects 0.
            if (it.setup <= 1) item->SetFontProperties(it.setup == 0 ? 1 : 0);
            if (it.align == 1) item->SetYAlign(1);
            if (it.align == 2) item->SetXAlign(1);
            // Hidden, but still found by name, which RefreshRatioOffsetLine relies on.
            if (it.setup == 3) item->Hide();
        }
        break;
    case 4:
    case 5:
        if (auto* b = dynamic_cast<CUIKButton*>(made)) {
            const UINT* bm = it.setup == 4 ? kCheckBitmaps : it.bitmaps;
            b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
            b->LoadBitmaps(bm[0], bm[1], bm[2], bm[3], bm[4]);
        }
        break;
    case 6:
        if (auto* e = dynamic_cast<CUIKEdit*>(made)) e->SetColors(kLight, kBlack, kLight, kLight, kBlack);
        break;
    default:
        break;
    }
}

}  // namespace

// The width is fitted first, then the height of that result. 512 by 1024 becomes 256 by 512 and
// then 128 by 256. Negative sizes count as 0, and integer division can bring a very thin image to
// 0: 1024 by 2 gives 256 by 0, which PickColorKey treats as nothing to pick.
void SpritePreviewSize(int width, int height, int* pw, int* ph) {
    int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
    if (w > 256) {
        h = h * 256 / w;
        w = 256;
    }
    if (h > 256) {
        w = w * 256 / h;
        h = 256;
    }
    *pw = w;
    *ph = h;
}

// ---------------------------------------------------------------- editor

Sprite2DEditor::Sprite2DEditor(CUIKEntitySet* edited, CUIKWindow* frame)
    : SetupEditor(edited, frame, kSprite2DEditorGuid) {
    SetClassID(UIK_CLASS_SPRITE2DEDITOR);
    SetName("Sprite2DEditor");
}

// Answers null for a name that does not match. A new view starts without a window and joins the
// editor's view list before it is returned.
CUIKView* Sprite2DEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("2D Sprite Setup")) return nullptr;
    auto* view = new Sprite2DSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// The base class does the work; its result is dropped and 0 returned.
int Sprite2DEditor::HandleNotification(CUIKNotification* notification) {
    SetupEditor::HandleNotification(notification);
    return 0;
}

// ---------------------------------------------------------------- view

Sprite2DSetupView::Sprite2DSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_SPRITE2DSETUPVIEW);
    SetName("2D Sprite Setup");
    SetPageSize(0, 750, 320);
}

// The colour box goes first because this view is its message hook. The CloseView call names its
// class, which is also the version a virtual call would reach inside this destructor. The handle
// test skips buttons that were never created or whose windows are already gone.
Sprite2DSetupView::~Sprite2DSetupView() {
    DeleteColorBox();
    Sprite2DSetupView::CloseView();
    for (CButton* b : {&previewButton_, &alphaButton_, &colourKeyButton_})
        if (b->GetSafeHwnd()) b->DestroyWindow();
}

int Sprite2DSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int Sprite2DSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

QzSprite* Sprite2DSetupView::Edited() { return EditedSprite(GetSetupEditor()); }

// Drops an open box, or does nothing when there is none.
void Sprite2DSetupView::DeleteColorBox() {
    if (!colourBox_) return;
    CUIKColorBox* box = colourBox_;
    // Cleared before Discard, so a message the box might send while going no longer matches
    // colourBox_ in HandleViewEvent.
    colourBox_ = nullptr;
    box->Discard();
}

void Sprite2DSetupView::RedrawLayout() {
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

void Sprite2DSetupView::RecreateOwnerDrawn(const char* name, UINT id, const RECT& r, CWnd* page) {
    // An id other than the preview's or the alpha button's selects the swatch.
    CButton* button = id == kSpritePreview ? &previewButton_ : id == kSpriteAlpha ? &alphaButton_ : &colourKeyButton_;
    // The CButton members outlive a build, so a window left from the previous one must go before
    // Create is called on the same object.
    if (button->GetSafeHwnd()) button->DestroyWindow();
    if (page) button->Create(name, 0x5800000B, r, page, id);
    // The alpha button is made but hidden at once, as is the frame box around its place.
    if (id == kSpriteAlpha && button->GetSafeHwnd()) button->ShowWindow(SW_HIDE);
}

// Walks the table in order and makes one control for each row. Values are not filled in here; that
// is left to RefreshValues.
int Sprite2DSetupView::BuildLines() {
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    RECT client{0, 0, 0, 0};
    w->GetClientRect(&client);
    CWnd* page = w->GetWnd();
    for (const Item& it : kPageItems) {
        RECT r = it.r;
        // The table holds -1 as a marker, so it is replaced by the real client width before the
        // rectangle is used.
        if (r.right == kPageRight) r.right = client.right;
        // Owner-drawn rows must not reach AddGraphicItem, since their kind of -1 is no graphic
        // item kind.
        if (it.setup == 7) {
            RecreateOwnerDrawn(it.name, it.id, r, page);
            continue;
        }
        // A row that could not be made is passed over and the rest of the page is still built.
        if (CUIKObject* made = w->AddGraphicItem(it.name, it.kind, r, it.color, it.id, it.tip)) SetUpItem(made, it);
    }
    return 0;
}

// Does nothing without a page or when the id is no button. For the page's check boxes the state is
// the inverse of the flag: 0 is marked and 1 is empty.
void Sprite2DSetupView::SetButtonCheck(UINT id, int state) {
    CUIKWindow* w = GetPageWindow();
    if (auto* b = w ? dynamic_cast<CUIKButton*>(w->GetControl(id)) : nullptr) b->SetCheck(state);
}

void Sprite2DSetupView::SetSlotLabel(QzSprite* s) {
    CUIKWindow* w = GetPageWindow();
    CUIKGraphicItem* item = w ? w->GetGraphicItem(kSpriteSlotLabel) : nullptr;
    if (!item || !s) return;
    char text[32];
    // Slots count from 0 but are shown from 1: the first of three slots reads " 1/ 3".
    std::snprintf(text, sizeof text, "%2d/%2d", s->GetCurrentSlot() + 1, s->GetSlotCount());
    item->SetText(text);
}

// Copies the sprite's state into the page; nothing is written back to the sprite here.
int Sprite2DSetupView::RefreshValues() {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    CWnd* page = w ? w->GetWnd() : nullptr;
    if (!s || !page) return 0;
    // One DC serves all the direct drawing below and is released at the end, so an early return
    // added in between would leak it.
    CDC* dc = page->GetDC();
    DrawSlotPreview(s);
    // Sets the text and draws the item at once when there is a DC; without one only the text
    // changes.
    auto setText = [&](UINT id, const std::string& text) {
        if (CUIKGraphicItem* item = w->GetGraphicItem(id)) {
            item->SetText(text.c_str());
            if (dc) item->Draw(dc);
        }
    };
    setText(kSpriteFormat, FormatLine(s->GetWidth(), s->GetHeight(), s->GetBitsPerPixel(), s->GetRedMask(),
                                      s->GetGreenMask(), s->GetBlueMask(), s->GetAlphaMask()));
    // Depth and masks come from the video texture, but width and height are still the sprite's
    // own.
    WyImageDesc desc{};
    setText(kSpriteVideoFormat, s->GetVideoTextureDesc(&desc)
                                    ? FormatLine(s->GetWidth(), s->GetHeight(), static_cast<int>(desc.BitsPerPixel),
                                                 desc.RedMask, desc.GreenMask, desc.BlueMask, desc.AlphaMask)
                                    : std::string("Not In Video Memory"));
    RECT source{0, 0, 0, 0};
    s->GetSourceRect(&source);
    setupitems::SetEditText(w, kSpriteLeft, setupitems::FormatInt("%d", source.left));
    setupitems::SetEditText(w, kSpriteTop, setupitems::FormatInt("%d", source.top));
    setupitems::SetEditText(w, kSpriteRight, setupitems::FormatInt("%d", source.right));
    setupitems::SetEditText(w, kSpriteBottom, setupitems::FormatInt("%d", source.bottom));
    // In pixel mode the size comes from the rectangle's edges: left 10 and right 74 show a width
    // of 64.
    if (!s->IsHomogenousCoordinates()) {
        RECT r{0, 0, 0, 0};
        s->GetRect(&r);
        setupitems::SetEditText(w, kSpriteX, setupitems::FormatInt("%d", r.left));
        setupitems::SetEditText(w, kSpriteY, setupitems::FormatInt("%d", r.top));
        setupitems::SetEditText(w, kSpriteWidth, setupitems::FormatInt("%d", r.right - r.left));
        setupitems::SetEditText(w, kSpriteHeight, setupitems::FormatInt("%d", r.bottom - r.top));
    } else {
        float x = 0, y = 0, sw = 0, sh = 0;
        s->GetPosition(&x, &y);
        s->GetSize(&sw, &sh);
        setupitems::SetEditText(w, kSpriteX, FormatValue(x));
        setupitems::SetEditText(w, kSpriteY, FormatValue(y));
        setupitems::SetEditText(w, kSpriteWidth, FormatValue(sw));
        setupitems::SetEditText(w, kSpriteHeight, FormatValue(sh));
    }
    setupitems::SetEditText(w, kSpriteZOrder, setupitems::FormatInt("%d", s->GetZOrder()));
    // Mark takes the flag as it is, unlike SetButtonCheck, whose callers pass the inverse.
    setupitems::Mark(w, kSpriteColorKey, s->IsTransparent() != 0);
    setupitems::Mark(w, kSpriteCropping, s->IsUsingSourceRect() != 0);
    setupitems::Mark(w, kSpritePickable, s->IsPickable() != 0);
    setupitems::Mark(w, kSpriteBackground, s->IsBackground() != 0);
    setupitems::Mark(w, kSpriteHomogeneous, s->IsHomogenousCoordinates() != 0);
    setupitems::Mark(w, kSpriteClipToCamera, s->IsClippedToCamera() != 0);
    // Sets the ratio offset check box too, which is why it has no Mark call above, and draws with
    // the DC already held.
    RefreshRatioOffsetLine(dc);
    SetSlotLabel(s);
    // The repaint comes back as WM_DRAWITEM, where DrawSwatch reads the current key.
    if (colourKeyButton_.GetSafeHwnd()) colourKeyButton_.Invalidate(FALSE);
    DrawSlotFileName(dc);
    if (dc) page->ReleaseDC(dc);
    return 0;
}

// ---------------------------------------------------------------- dispatch

void Sprite2DSetupView::PageCommand(UINT id) {
    // Checked once here, so the cases below can use the sprite freely.
    QzSprite* s = Edited();
    if (!s) return;
    switch (id) {
    case kSpriteFirst:
    case kSpritePrevious:
    case kSpriteNext:
    case kSpriteLast: {
        // Releases the pressed button, which would otherwise stay down after the command.
        SetButtonCheck(id, 0);
        const int count = s->GetSlotCount(), current = s->GetCurrentSlot();
        int slot = 0;
        // Stepping stops at the ends and does not wrap: Previous on slot 0 stays at 0, and Next on
        // slot 2 of 3 stays at 2.
        if (id == kSpritePrevious) slot = current - 1 < 0 ? 0 : current - 1;
        if (id == kSpriteNext) slot = current + 1 >= count ? count - 1 : current + 1;
        if (id == kSpriteLast) slot = count - 1;
        // With no slots Next and Last give -1, which is raised to 0 here.
        s->SetCurrentSlot(slot < 0 ? 0 : slot);
        UpdateSlotDisplay();
        break;
    }
    case kSpriteAddTextures:
        ChooseFilesToAdd();
        break;
    case kSpriteRemoveSlot: {
        // The last remaining slot is never released. The button is let up either way, but the
        // display is refreshed only after a real removal.
        const bool removed = s->GetSlotCount() > 1;
        if (removed) s->ReleaseSlot(s->GetCurrentSlot());
        SetButtonCheck(kSpriteRemoveSlot, 0);
        if (removed) UpdateSlotDisplay();
        break;
    }
    case kSpriteChangeFile:
        ChangeFile();
        break;
    case kSpriteColorKey:
        // The box takes the old flag: a set flag becomes the empty box.
        SetButtonCheck(id, s->IsTransparent() ? 1 : 0);
        // Toggled after the button was set, because the line above needs the old flag. The other
        // flag cases below depend on the same order.
        s->SetTransparent(s->IsTransparent() ? 0 : 1);
        RedrawLayout();
        break;
    case kSpritePicker:
        // The result is not needed: the picker stores the key, redraws the layout and resets its
        // button by itself.
        PickColorKey();
        break;
    case kSpriteCropping:
        SetButtonCheck(id, s->IsUsingSourceRect() ? 1 : 0);
        s->UseSourceRect(s->IsUsingSourceRect() ? 0 : 1);
        // Switching cropping affects the slot display as well, so this refreshes more than
        // RedrawLayout would.
        UpdateSlotDisplay();
        break;
    case kSpritePickable:
        SetButtonCheck(id, s->IsPickable() ? 1 : 0);
        // Of the flags switched here, this is the one that does not redraw the layout views.
        s->SetPickable(s->IsPickable() ? 0 : 1);
        break;
    case kSpriteBackground:
        SetButtonCheck(id, s->IsBackground() ? 1 : 0);
        s->SetBackground(s->IsBackground() ? 0 : 1);
        RedrawLayout();
        break;
    case kSpriteClipToCamera:
        SetButtonCheck(id, s->IsClippedToCamera() ? 1 : 0);
        s->EnableClipToCamera(s->IsClippedToCamera() ? 0 : 1);
        RedrawLayout();
        break;
    case kSpriteRatioOffset:
        SetButtonCheck(id, s->IsRatioOffset() ? 1 : 0);
        s->EnableRatioOffset(s->IsRatioOffset() ? 0 : 1);
        RedrawLayout();
        break;
    case kSpriteHomogeneous:
        // Sets its own check box, since it has to read the old mode for the conversion anyway.
        SwitchCoordinates();
        RedrawLayout();
        break;
    default:
        break;
    }
}

// Tells whether the cursor is over the swatch now. Both the cursor and the window rectangle are in
// screen coordinates, so nothing needs converting.
bool Sprite2DSetupView::InSwatch() const {
    HWND h = colourKeyButton_.GetSafeHwnd();
    // A stored handle may belong to a window that was destroyed with the page, hence the second
    // test.
    if (!h || !::IsWindow(h)) return false;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    RECT r;
    ::GetWindowRect(h, &r);
    return ::PtInRect(&r, p) != 0;
}

LRESULT Sprite2DSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // For commands and edit validation the low word is the control id; WM_DRAWITEM and messages
    // from the colour box are judged by the full wParam.
    const UINT id = LOWORD(wParam);
    // The attribute page's tab closes the colour box whoever handles it.
    if (message == WM_COMMAND && id == kIdFirstTab + static_cast<UINT>(kPageAttribute)) DeleteColorBox();
    // A nonzero answer from the base view ends the handling, so the cases below see only what it
    // left over.
    if (LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam)) return base;
    QzSprite* s = Edited();
    // Without a live 3D layout or an edited sprite none of the page's own messages are acted on.
    if (!GetLive3DLayout() || !s) return 0;
    CUIKWindow* page = GetPageWindow();
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        // Swatch clicks are recognised by cursor position, not by a button command.
        if (InSwatch()) OpenColorBox();
        return 0;
    case WM_DRAWITEM:
        // Answers 1 for the two buttons drawn here; other ids, the alpha button's among them, get
        // 0.
        if (wParam == kSpritePreview) {
            DrawSlotPreview(s);
            return 1;
        }
        if (wParam == kSpriteSwatch) {
            DrawSwatch();
            return 1;
        }
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Custom-draw notices are sent back to the control they came from, and its answer becomes
        // the result.
        if (nm && nm->code == static_cast<UINT>(NM_CUSTOMDRAW) && nm->hwndFrom)
            return ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam);
        return 0;
    }
    case WM_COMMAND:
        // Commands count only when they come from the page window itself and carry a nonzero id.
        if (page && window == page && id != 0) PageCommand(id);
        return 0;
    case CUIKWM_VALIDATE:
        // This message has two sources. From the colour box wParam is a code: 0 delivers a colour
        // while the box stays open, and 1 or 2 means it has closed. From the page its low word is
        // the id of the edit field.
        if (colourBox_ && window == colourBox_) {
            if (wParam == 0) {
                s->SetTransparentColor(
                    RGBAFTOCOLOR(colourBox_->GetRed(), colourBox_->GetGreen(), colourBox_->GetBlue(), 0.0f));
                if (colourKeyButton_.GetSafeHwnd()) {
                    colourKeyButton_.Invalidate(FALSE);
                    RedrawLayout();
                }
            } else if (wParam == 1 || wParam == 2) {
                // The box closed (OK or Cancel) and goes by itself.
                colourBox_ = nullptr;
            }
        } else if (page && window == page && id != 0) {
            // The sprite is changed only once a field is validated, not while it is being typed
            // in.
            EditCommitted(id);
        }
        return 0;
    default:
        return 0;
    }
}
