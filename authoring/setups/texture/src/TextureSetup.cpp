// The texture setup: its editor, the page's lines, the dispatch of the
// view's messages, the refresh of every line, the video-memory format line
// and the list of materials that use the texture.
#include "setups/texture/TextureSetup.h"

#include <cstdio>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTexture.h"
#include "Wy3D/Wy3DRecords.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

using namespace setupitems;

namespace {

CUIKEditor* MakeTextureEditor() { return new TextureEditor; }
// A static object, so the editor is registered under its name during start-up, before any code
// asks for it by name.
CUIKEditorRegistration gRegistration("TextureEditor", MakeTextureEditor);

// Id of a material that used the edited texture and is being deleted, or 0. It carries that fact
// from the ObjectDeleting notification to ObjectsDeleted.
QZ_ID gDeletedMaterial = 0;

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kLight = 0xC8C8C8, kMid = 0xB0B0B0, kDark = 0x808080;

// Gives null for a null editor and when no texture is being edited, so callers need just one test.
QzTexture* EditedTexture(SetupEditor* e) {
    QzObject* o = nullptr;
    return e && e->GetEditedObject(&o, kSetupClassTexture) ? static_cast<QzTexture*>(o) : nullptr;
}

// The run of set bits from the lowest set bit, at most 8.
int RunLength(std::uint32_t mask) {
    // Without this test a zero mask would keep the search for its lowest set bit from ending
    // properly.
    if (!mask) return 0;
    int bit = 0;
    while (!(mask & (1u << bit))) ++bit;
    // For the mask 0x07E0 the lowest set bit is 5 and the run covers bits 5 to 10, so n is 6.
    int n = 0;
    while (bit < 32 && (mask & (1u << bit))) {
        ++n;
        ++bit;
    }
    // The cap keeps the result to one digit, which the four-digit name in FormatPixelFormatName
    // depends on.
    return n > 8 ? 8 : n;
}

// Adds a text item in the page's colours. A false alignment flag leaves the item's own default in
// place. Returns null if the window gave no graphic item.
CUIKGraphicItem* Text(CUIKWindow* w, const char* name, const RECT& r, UINT id, int font, bool xAlign, bool yAlign) {
    auto* i = dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_TEXT, r, kBlack, id, nullptr));
    if (!i) return nullptr;
    i->SetBackColor(kLight);
    i->SetFontProperties(font);
    if (xAlign) i->SetXAlign(1);
    if (yAlign) i->SetYAlign(1);
    return i;
}

void Plain(CUIKWindow* w, const char* name, const RECT& r, UINT id) {
    if (auto* i =
            dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, r, kBlack, id, nullptr)))
        i->SetBackColor(kDark);
}

// Taking the bitmaps as a reference to an array of five lets calls pass either a named table or a
// braced list.
CUIKButton* Button(CUIKWindow* w, const char* name, const RECT& r, COLORREF color, UINT id, const char* tip,
                   const UINT (&bitmaps)[5]) {
    auto* b = dynamic_cast<CUIKButton*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_BUTTON, r, color, id, tip));
    if (!b) return nullptr;
    b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
    b->LoadBitmaps(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3], bitmaps[4]);
    return b;
}

// A 256x128 texture with 8 bits in each of four channels reads "(256x128 32 bits) (8888)".
std::string FormatLine(QzTexture* t) {
    char mask[16] = {};
    FormatPixelFormatName(t->GetRedMask(), t->GetGreenMask(), t->GetBlueMask(), t->GetAlphaMask(), mask);
    char text[96];
    std::snprintf(text, sizeof text, "(%dx%d %d bits) (%s)", t->GetWidth(), t->GetHeight(), t->GetBitsPerPixel(), mask);
    return text;
}

std::string FormatText(const WyImageDesc& d) {
    char mask[16] = {};
    FormatPixelFormatName(d.RedMask, d.GreenMask, d.BlueMask, d.AlphaMask, mask);
    char text[64];
    std::snprintf(text, sizeof text, "%d bits (%s)", static_cast<int>(d.BitsPerPixel), mask);
    return text;
}

// Slots count from 0 in the engine and from 1 on the page: slot 0 of 3 reads " 1/ 3".
std::string SlotLabel(QzTexture* t) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d/%2d", t->GetCurrentSlot() + 1, t->GetSlotCount());
    return text;
}

std::string SlotFileText(QzTexture* t) {
    // A movie's file name takes precedence over the slot's, since the whole texture then comes
    // from that one file.
    const char* path = t->GetAviFileName() ? t->GetAviFileName() : t->GetSlotFileName(t->GetCurrentSlot());
    return TextureFileTitle(path);
}

}  // namespace

// Writes the channel widths in the order alpha, red, green, blue: a 16 bit format with 5, 6 and 5
// bits and no alpha gives "0565". The caller's buffer must hold 5 characters, four digits and the
// terminator.
int FormatPixelFormatName(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha, char* out) {
    if (!out) return 0;
    return std::snprintf(out, 5, "%d%d%d%d", RunLength(alpha), RunLength(red), RunLength(green), RunLength(blue));
}

// Keeps what follows the last separator. The colon counts as one, so "C:wall.bmp" gives "wall.bmp"
// as well. A null or empty path, or one that ends in a separator, gives an empty string.
std::string TextureFileTitle(const char* path) {
    if (!path || !*path) return {};
    const std::string p(path);
    const std::size_t cut = p.find_last_of("\\/:");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// ---------------------------------------------------------------- editor

TextureEditor::TextureEditor(CUIKEntitySet* edited, CUIKWindow* frame)
    : SetupEditor(edited, frame, kTextureEditorGuid) {
    SetClassID(UIK_CLASS_TEXTUREEDITOR);
    SetName("TextureEditor");
    Observe({UINotify::LoadedObjects, UINotify::CompositionLoaded});
}

QZ_ID TextureEditor::DeletedMaterial() { return gDeletedMaterial; }

// Answers to names that begin with "Texture Setup" and returns null for others. The new view is
// also added to the editor's view list.
CUIKView* TextureEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Texture Setup")) return nullptr;
    auto* view = new TextureSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// The base class sees the notification first. The cases below need both an edited texture and a
// current scene, and the result is 0 whatever happened.
int TextureEditor::HandleNotification(CUIKNotification* n) {
    if (!n) return 0;
    SetupEditor::HandleNotification(n);
    QzTexture* texture = EditedTexture(this);
    if (!texture || !QzGetCurrentScene()) return 0;
    // Runs the action on each of the editor's setup views that is a texture view; the cast drops
    // other kinds.
    auto each = [this](auto&& action) {
        for (int i = 0; i < GetSetupViewCount(); ++i)
            if (auto* view = dynamic_cast<TextureSetupView*>(GetSetupView(i))) action(view);
    };
    const QZ_ID dataId = NotificationId(n);
    switch (n->GetNotificationID()) {
    case UINotify::LoadedObjects:
    case UINotify::CompositionLoaded:
        each([](TextureSetupView* v) { v->FillUsedByList(); });
        break;
    case UINotify::SetupOpened:
        each([](TextureSetupView* v) { v->ResetPreview(); });
        break;
    // Deletion is handled in two steps. Here the material can still be looked up and asked for its
    // texture, so its id is noted if it used this one.
    case UINotify::ObjectDeleting: {
        QzObject* o = QzGetObject(dataId);
        if (o && QzIsChildClassOf(o, kSetupClassMaterial) && static_cast<QzMaterial*>(o)->GetTexture() == texture)
            gDeletedMaterial = o->GetID();
        break;
    }
    case UINotify::ObjectsDeleted:
        // The object is no longer consulted: the noted id alone picks the row to remove. Id 0
        // means that nothing was noted.
        if (dataId && dataId == gDeletedMaterial) {
            each([](TextureSetupView* v) {
                CUIKWindow* w = v->GetPageWindow();
                if (auto* list = w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(313)) : nullptr)
                    list->DeleteItemByData(gDeletedMaterial);
            });
            gDeletedMaterial = 0;
        }
        break;
    case UINotify::ObjectChanged: {
        QzObject* o = QzGetObject(dataId);
        // The list is refilled for a change to any material, since one that now has another
        // texture may have been using this one until the change.
        if (o && QzIsChildClassOf(o, kSetupClassMaterial)) each([](TextureSetupView* v) { v->FillUsedByList(); });
        break;
    }
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

TextureSetupView::TextureSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_TEXTURESETUPVIEW);
    SetName("Texture Setup");
    SetPageSize(0, 770, 325);
    // One menu object serves every context menu of the view; each use empties it and adds its own
    // items.
    popupMenu_ = new CUIKPopupMenu();
    // The percentages must stay in ascending order: ZoomCommand takes the first larger one from
    // the front and the first smaller one from the back, and the zoom drag and menu use the two
    // ends as limits. 7 becomes 0.07 and 5000 becomes 50.
    for (int percent : {7, 10, 15, 20, 30, 50, 70, 100, 150, 200, 300, 500, 700, 1000, 2000, 3000, 5000})
        zoomPresets_.push_back(static_cast<float>(percent / 100.0));
}

TextureSetupView::~TextureSetupView() {
    // The box goes first, as it holds this view as its message hook and must not report to it once
    // it is gone.
    DeleteColorBox();
    SetupView::CloseView();
    for (CButton* b : {&previewButton_, &alphaButton_, &colourKeyButton_})
        if (b->GetSafeHwnd()) b->DestroyWindow();
    if (popupMenu_) popupMenu_->Release();
    popupMenu_ = nullptr;
}

int TextureSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int TextureSetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

QzTexture* TextureSetupView::Edited() { return EditedTexture(GetSetupEditor()); }

void TextureSetupView::DeleteColorBox() {
    if (!colourBox_) return;
    CUIKColorBox* box = colourBox_;
    // Cleared before Discard, so a report the box might send while closing no longer matches
    // colourBox_ in HandleViewEvent.
    colourBox_ = nullptr;
    box->Discard();
}

// Builds the page's items. Their ids tie the page together: PageCommand switches on them, DrawItem
// picks the control to paint by them, and the refresh methods find the items through them. An id
// changed here must change there too.
int TextureSetupView::BuildLines() {
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    RECT client{0, 0, 0, 0};
    w->GetClientRect(&client);
    CWnd* page = w->GetWnd();
    // With the page as owner, the menu's choices arrive as commands of the page and go through
    // PageCommand like its buttons.
    if (popupMenu_ && page) popupMenu_->SetOwner(page);
    static const UINT kCheck[5] = {609, 611, 610, 612, 609};
    static const UINT kPick[5] = {1158, 1159, 1160, 1160, 1158};
    Text(w, "Texture Format", RECT{20, 8, 150, 23}, 600, 1, false, true);
    Text(w, "Width/height/bpp (mask)", RECT{150, 8, 300, 23}, 601, 0, false, true);
    Text(w, "Video Memory Format", RECT{20, 25, 150, 40}, 800, 1, false, true);
    if (auto* combo = dynamic_cast<CUIKComboBox*>(
            w->AddGraphicItem("Video Info", CUIK_GRAPHICITEM_COMBOBOX, RECT{150, 25, 300, 35}, kMid, 801, nullptr))) {
        combo->SetColors(kLight, kBlack, kLight, kLight, kBlack);
        if (CUIKWinComboBox* cw = combo->GetWinComboBox())
            if (CUIKWinEdit* field = cw->GetWinEdit()) {
                // The field shows the current format but takes no typing; a format is chosen from
                // the list.
                field->SendMessage(EM_SETREADONLY, 1, 0);
                field->SetColors(kLight, kBlack, kLight, kLight, kBlack);
            }
    }
    Plain(w, "Big Line", RECT{0, 45, client.right, 46}, 206);
    Plain(w, "Color Line", RECT{25, 55, 26, 105}, 207);
    Button(w, "Check ColorKey", RECT{40, 62, 52, 74}, kMid, 301, nullptr, kCheck);
    Text(w, "Color Key Transparency", RECT{55, 57, 195, 75}, 300, 1, false, false);
    Button(w, "Picker", RECT{35, 80, 54, 99}, kBlack, 400, "Pick a color on the texture", kPick);
    Text(w, "Pick Color", RECT{55, 80, 165, 100}, 401, 1, false, false);
    Button(w, "", RECT{20, 110, 39, 129}, kBlack, 811, "Change File", kPick);
    Text(w, "", RECT{40, 110, 210, 130}, 810, 1, false, false);
    Text(w, "Used by", RECT{25, 130, 200, 150}, 314, 1, false, false);
    if (auto* list = dynamic_cast<CUIKListCtrl*>(
            w->AddGraphicItem("Used by", CUIK_GRAPHICITEM_LISTCTRL, RECT{20, 150, 210, 300}, kBlack, 313, nullptr))) {
        list->SetColors(kMid, kBlack, kMid, kWhite, kDark);
        if (CUIKGraphicItem* item = w->GetGraphicItem(313)) {
            item->SetColor(kBlack);
            item->SetDrawBorder(1);
        }
        if (CWnd* lw = list->GetCWnd()) {
            lw->SetFont(GetUIFont(0), TRUE);
            if (page) lw->SetOwner(page);
        }
        list->SetImageLists(GetSmallImageList(), GetMediumImageList());
        // The materials show in the scene's order, not by name.
        list->SetUnsorted();
    }
    Plain(w, "Current Slot Line", RECT{319, 8, 320, 40}, 207);
    Text(w, "Nb/Nb", RECT{440, 13, 480, 28}, 701, 1, true, false);
    Button(w, "First", RECT{340, 15, 384, 32}, kBlack, 203, nullptr, {642, 1182, 643, 643, 642});
    Button(w, "Prev.", RECT{390, 15, 434, 32}, kBlack, 201, nullptr, {650, 1186, 651, 651, 650});
    Button(w, "Next", RECT{490, 15, 534, 32}, kBlack, 202, nullptr, {648, 1185, 649, 649, 648});
    Button(w, "Last", RECT{540, 15, 584, 32}, kBlack, 204, nullptr, {646, 1184, 647, 647, 646});
    Plain(w, "Tools Line", RECT{599, 8, 600, 40}, 207);
    Button(w, "Add Textures", RECT{620, 5, 724, 22}, kBlack, 500, nullptr, {1155, 1156, 1157, 1157, 1155});
    Button(w, "Remove Current Slot", RECT{620, 25, 724, 42}, kBlack, 501, nullptr, {1161, 1162, 1163, 1163, 1161});
    struct Owned {
        CButton* button;
        const char* text;
        RECT r;
        UINT id;
    };
    // These three are real child windows held as members, painted by DrawItem. The two previews
    // are 256 by 256 (225 to 481 and 55 to 311 for the first), the size of the shared preview
    // bitmap, so a change of one needs a change of the other.
    const Owned owned[] = {{&colourKeyButton_, "Pick Color", RECT{165, 80, 195, 100}, 312},
                           {&previewButton_, "Preview", RECT{225, 55, 481, 311}, 205},
                           {&alphaButton_, "Alpha Channel", RECT{500, 55, 756, 311}, 316}};
    for (const Owned& o : owned) {
        // Building the lines again would otherwise call Create on a member that already has a
        // window.
        if (o.button->GetSafeHwnd()) o.button->DestroyWindow();
        if (page) o.button->Create(o.text, 0x5800000B, o.r, page, o.id);
    }
    return 0;
}

// Without a device context the text is just stored and shows at the item's next drawing.
void TextureSetupView::SetTextItem(UINT id, const CUIKString& text, CDC* dc) {
    CUIKWindow* w = GetPageWindow();
    CUIKGraphicItem* item = w ? w->GetGraphicItem(id) : nullptr;
    if (!item) return;
    item->SetText(text);
    if (dc) item->Draw(dc);
}

// Does nothing if the page is not there or the id is not that of a button, so callers need no test
// of their own.
void TextureSetupView::SetButtonCheck(UINT id, int state) {
    CUIKWindow* w = GetPageWindow();
    if (auto* b = w ? dynamic_cast<CUIKButton*>(w->GetControl(id)) : nullptr) b->SetCheck(state);
}

// Brings the whole page up to date with the edited texture. The material list is filled before the
// device context is requested, so it is current even if that fails.
int TextureSetupView::RefreshValues() {
    QzTexture* t = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!QzGetCurrentScene() || !t || !w) return 0;
    FillUsedByList();
    WindowDC dc(w);
    if (!dc) return 0;
    if (previewButton_.GetSafeHwnd()) previewButton_.Invalidate(FALSE);
    SetTextItem(601, FormatLine(t).c_str(), dc.get());
    RefreshVideoFormat();
    if (alphaButton_.GetSafeHwnd()) {
        const bool visible = alphaButton_.IsWindowVisible();
        // A movie has no alpha preview. The window is shown or hidden only on a change, so an
        // ordinary refresh does not disturb it.
        if (t->GetAviFileName() && visible) {
            alphaButton_.ShowWindow(SW_HIDE);
        } else if (!t->GetAviFileName() && !visible) {
            alphaButton_.ShowWindow(SW_SHOW);
            alphaButton_.Invalidate(FALSE);
        }
    }
    if (colourKeyButton_.GetSafeHwnd()) colourKeyButton_.Invalidate(FALSE);
    SetButtonCheck(301, t->IsTransparent() ? 0 : 1);
    SetTextItem(701, SlotLabel(t).c_str(), dc.get());
    SetTextItem(810, SlotFileText(t).c_str(), dc.get());
    return 0;
}

// The smaller refresh for a change of slot: the format, slot number and file name, then the two
// previews and the layout. The material list and the video format are left as they are.
void TextureSetupView::RefreshSlotInfo() {
    CUIKWindow* w = GetPageWindow();
    if (!w) return;
    {
        // The inner block ends this object's life before the previews and the layout are told to
        // redraw.
        WindowDC dc(w);
        if (!dc) return;
        QzTexture* t = Edited();
        if (!t) return;
        SetTextItem(601, FormatLine(t).c_str(), dc.get());
        SetTextItem(701, SlotLabel(t).c_str(), dc.get());
        SetTextItem(810, SlotFileText(t).c_str(), dc.get());
    }
    for (CButton* b : {&previewButton_, &alphaButton_})
        if (b->GetSafeHwnd()) b->Invalidate(FALSE);
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

// ---------------------------------------------------------------- video memory format

void TextureSetupView::RefreshVideoFormat() {
    QzTexture* t = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!t || !w) return;
    WyImageDesc desc{};
    const std::string current = t->GetVideoTextureDesc(&desc) ? FormatText(desc) : "Not In Video Memory";
    auto* combo = dynamic_cast<CUIKComboBox*>(w->GetControl(801));
    if (!combo) return;
    combo->ResetContent();
    int index = combo->AddString("Not In Video Memory");
    if (index >= 0) combo->SetItemData(index, static_cast<DWORD_PTR>(-1));
    if (WyDriverDesc* driver = QzGetRenderDriverDescription(0))
        for (int i = 0; i < driver->TextureFormatCount; ++i) {
            const WyImageDesc& f = driver->TextureFormats[i];
            // Skipped formats make row numbers and table indices differ: if format 0 has no red
            // mask, format 1 is the first one added. ChooseVideoFormat therefore reads the item
            // data, not the row.
            if (!f.RedMask) continue;
            index = combo->AddString(FormatText(f).c_str());
            if (index >= 0) combo->SetItemData(index, static_cast<DWORD_PTR>(i));
        }
    combo->SelectString(current.c_str());
    // Set separately, so the field names the current format even if no row matched it.
    combo->SetEditText(current.c_str());
}

void TextureSetupView::ChooseVideoFormat() {
    QzTexture* t = Edited();
    CUIKWindow* w = GetPageWindow();
    auto* combo = w ? dynamic_cast<CUIKComboBox*>(w->GetControl(801)) : nullptr;
    if (!t || !combo) return;
    const int sel = combo->GetCurSel();
    if (sel < 0) return;
    // The -1 stored by RefreshVideoFormat comes back as a negative number through the signed cast.
    const int i = static_cast<int>(static_cast<std::intptr_t>(combo->GetItemData(sel)));
    WyDriverDesc* driver = QzGetRenderDriverDescription(0);
    // The index is checked against the table as it is now. A negative or outdated one takes the
    // other branch, which passes null instead of a format.
    if (i >= 0 && driver && i < driver->TextureFormatCount)
        t->ChangeVideoFormat(&driver->TextureFormats[i]);
    else
        t->ChangeVideoFormat(nullptr);
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

// ---------------------------------------------------------------- "Used by"

void TextureSetupView::FillUsedByList() {
    QzScene* scene = QzGetCurrentScene();
    QzTexture* t = Edited();
    CUIKWindow* w = GetPageWindow();
    auto* list = w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(313)) : nullptr;
    if (!scene || !t || !list) return;
    list->Clear();
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return;
    scene->ComputeObjectList(array, kSetupClassMaterial, 1);
    int row = 0;
    for (array->Reset(); !array->EndOfList(); array->Next()) {
        auto* m = static_cast<QzMaterial*>(array->GetData());
        if (!m || (m->GetBeObjectFlags() & 0x400)) continue;
        if (m->GetTexture() != t) continue;
        char text[512];
        std::snprintf(text, sizeof text, "%s (%s)", GetObjectDisplayName(m), GetObjectClassDisplayName(m));
        // The row number advances only for materials that are listed, so the rows have no gaps.
        // Text longer than the buffer is cut off.
        list->InsertItem(row++, text, 0, static_cast<DWORD>(m->GetID()));
    }
    // The array was created for this call and has to be deleted here; the materials it lists are
    // not touched.
    DeleteQzObjectArray(array);
}

// Acts on exactly one selected row. The stored id is looked up again, and nothing opens if it no
// longer leads to an object.
void TextureSetupView::OpenSelectedMaterial() {
    CUIKWindow* w = GetPageWindow();
    auto* list = w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(313)) : nullptr;
    if (!list || list->GetSelectedCount() != 1) return;
    int row = -1;
    list->GetSelectedItems(&row);
    QzObject* o = row >= 0 ? QzGetObject(static_cast<QZ_ID>(list->GetItemData(row))) : nullptr;
    CUIK3DEditorShortcuts* editor = GetLive3DLayout();
    if (o && editor) editor->OpenSetupForObject(o);
}

// ---------------------------------------------------------------- dispatch

bool TextureSetupView::InWindow(CButton& button, POINT screen) const {
    if (!button.GetSafeHwnd() || !::IsWindow(button.GetSafeHwnd())) return false;
    RECT r;
    button.GetWindowRect(&r);
    return ::PtInRect(&r, screen) != 0;
}

// The point is a copy, converted to the preview's client coordinates. PreviewPress, PreviewMove
// and PreviewRightRelease all expect that system.
POINT TextureSetupView::PreviewClient(POINT screen) {
    if (previewButton_.GetSafeHwnd()) previewButton_.ScreenToClient(&screen);
    return screen;
}

void TextureSetupView::TrackMenu(POINT screen) {
    if (popupMenu_) popupMenu_->Track(screen.x, screen.y);
}

// Carries out the commands of both the page's controls and the context menus, which share ids: 500
// is the "Add Textures" button and also the menu's "Add new slot". Nothing is done without an
// edited texture.
void TextureSetupView::PageCommand(UINT id, UINT code) {
    QzTexture* t = Edited();
    if (!t) return;
    switch (id) {
    case 203:
    case 201:
    case 202:
    case 204: {
        // The button keeps its pressed state after a click, so it is released by hand before the
        // command runs.
        SetButtonCheck(id, 0);
        const int command = id == 203 ? kSlotFirst : id == 201 ? kSlotPrevious : id == 202 ? kSlotNext : kSlotLast;
        SlotCommand(command, nullptr);
        break;
    }
    case 500:
        SetButtonCheck(500, 0);
        SlotCommand(kSlotAdd, nullptr);
        break;
    case 501:
        SetButtonCheck(501, 0);
        // The last slot cannot be removed: with one slot left the question is not even asked.
        if (t->GetSlotCount() > 1 && WarningMessageBox("Remove current texture slot ?", 0x24) == IDYES)
            SlotCommand(kSlotRemove, nullptr);
        break;
    case 811:
        SetButtonCheck(811, 0);
        SlotCommand(kSlotReplace, nullptr);
        break;
    case 819:
        SlotCommand(kSlotReload, nullptr);
        break;
    case 812:
        SlotCommand(kSlotSave, nullptr);
        break;
    case 301:
        ToggleColorKey();
        break;
    case 400:
        PickerCommand();
        break;
    case 801:
        // A combo box also sends commands when it opens, closes or takes the focus; those must not
        // change the format.
        if (code == CBN_SELCHANGE) ChooseVideoFormat();
        break;
    case 813:
    case 814:
    case 815:
    case 816:
        // The four menu ids map onto the zoom commands in order: 813 - 808 = 5 enlarges, 814
        // reduces, 815 is one to one and 816 fits.
        ZoomCommand(static_cast<int>(id) - 808);
        break;
    case 818:
        SlotCommand(kSlotReplaceAlpha, nullptr);
        break;
    case 821:
        // The three "Set alpha" commands run the same operation with different values: 255 for
        // opaque, 128 for translucent and 0 for transparent.
        ApplyAlphaOperation(17, 255);
        break;
    case 822:
        ApplyAlphaOperation(17, 128);
        break;
    case 823:
        ApplyAlphaOperation(17, 0);
        break;
    case 824:
        ApplyAlphaOperation(18, 0);
        break;
    case 825:
    case 826:
    case 827:
    case 828: {
        // Red, green and blue have one bit each, and 14 is 2 + 4 + 8, the mix of the three. The
        // ids must stay consecutive, because id - 825 is the index.
        static const int kMasks[4] = {2, 4, 8, 14};
        channelMask_ = kMasks[id - 825];
        // A local copy keeps the path valid for the whole call, even if alphaFileName_ is assigned
        // during it.
        const std::string path = alphaFileName_;
        SlotCommand(kSlotReplaceAlpha, path.c_str());
        break;
    }
    case 315:
        OpenSelectedMaterial();
        break;
    default:
        break;
    }
}

// Paints the swatch for 312, the colour preview for 205 and otherwise the alpha preview. Still
// images go through DrawPreview; a movie's colour picture is stretched straight from the slot's
// surface.
void TextureSetupView::DrawItem(UINT id) {
    CUIKWindow* w = GetPageWindow();
    CWnd* page = w ? w->GetWnd() : nullptr;
    if (!page) return;
    if (id == 312) {
        DrawSwatch();
        return;
    }
    CButton& button = id == 205 ? previewButton_ : alphaButton_;
    if (!button.GetSafeHwnd()) return;
    QzTexture* t = Edited();
    // The picture goes on the preview control's own surface, which the page
    // leaves out of its drawing; the frame around it on the page.
    CDC* dc = button.GetDC();
    CDC* pageDc = page->GetDC();
    if (!dc || !pageDc) {
        // Either request may have failed alone, so whichever context was obtained is given back
        // before leaving.
        if (dc) button.ReleaseDC(dc);
        if (pageDc) page->ReleaseDC(pageDc);
        PrintStatus("Resources low, you should save your level & quit", 1);
        return;
    }
    RECT r;
    button.GetClientRect(&r);
    RECT placed;
    button.GetWindowRect(&placed);
    page->ScreenToClient(&placed);
    if (id == 205 && t && t->GetAviFileName()) {
        const int slot = t->GetCurrentSlot();
        auto* source = static_cast<HDC>(t->LockSurfaceDC(slot));
        dc->FillSolidRect(&r, kMid);
        if (source) {
            HDC target = dc->GetSafeHdc();
            ::SetStretchBltMode(target, HALFTONE);
            // Centres the picture in the control: 128 shown columns in a width of 256 start at 64.
            const int x0 = (r.left + r.right - shownWidth_) / 2, y0 = (r.top + r.bottom - shownHeight_) / 2;
            ::StretchBlt(target, x0, y0, shownWidth_, shownHeight_, source, 0, 0, textureWidth_, textureHeight_,
                         SRCCOPY);
        }
        t->ReleaseSurfaceDC(source, slot);
    } else {
        DrawPreview(dc, POINT{r.left, r.top}, id == 316);
    }
    // One pixel larger on each side, so it lies outside the control and has to be drawn with the
    // page's context. That is why the control's rectangle was converted to page coordinates.
    RECT frame{placed.left - 1, placed.top - 1, placed.right + 1, placed.bottom + 1};
    if (CBrush* black = GetUIBrush(kBlack)) pageDc->FrameRect(&frame, black);
    button.ReleaseDC(dc);
    page->ReleaseDC(pageDc);
}

// A right click opens the menu and a double click opens the material's setup. Returns false when
// the list is missing, which makes HandleViewEvent stop without the base class.
bool TextureSetupView::OnMaterialListNotify(NMHDR* nm) {
    CUIKWindow* page = GetPageWindow();
    if (nm->idFrom == 313 && nm->code == NM_RCLICK) {
        auto* list = page ? dynamic_cast<CUIKListCtrl*>(page->GetControl(313)) : nullptr;
        if (!list) return false;
        popupMenu_->RemoveAllItems();
        popupMenu_->AddItem("Show Material Setup", 315, FALSE, FALSE, list->GetSelectedCount() != 1);
        POINT p{0, 0};
        ::GetCursorPos(&p);
        TrackMenu(p);
    } else if (nm->idFrom == 313 && nm->code == NM_DBLCLK) {
        if (!page || !page->GetControl(313)) return false;
        OpenSelectedMaterial();
    }
    return true;
}

// WM_CHAR brings characters, so case matters there: 'n' goes to the next slot, while 'N' and 'p'
// go back. WM_KEYUP brings key codes, where 'O' stands for the key whether or not Shift is held.
void TextureSetupView::KeyCommand(UINT message, WPARAM key) {
    if (message == WM_CHAR) {
        if (key == '+') ZoomCommand(5);
        if (key == '-') ZoomCommand(6);
        if (key == 'n') SlotCommand(kSlotNext, nullptr);
        if (key == 'N' || key == 'p') SlotCommand(kSlotPrevious, nullptr);
        return;
    }
    if (key == 'O') {
        SlotCommand(kSlotAdd, nullptr);
    } else if (key == 'R') {
        SlotCommand((::GetAsyncKeyState(VK_CONTROL) & 0x8000) ? kSlotReplaceAlpha : kSlotReplace, nullptr);
    } else if (key == 'S') {
        SlotCommand(kSlotSave, nullptr);
    } else if (key == VK_MULTIPLY) {
        ZoomCommand(8);
    } else if (key == VK_DIVIDE) {
        ZoomCommand(7);
    }
}

// Returns true when the press is dealt with and the base class should not see it. A press on the
// colour swatch opens the box and still returns false.
bool TextureSetupView::PressOnPage(UINT message) {
    POINT screen{0, 0};
    ::GetCursorPos(&screen);
    CUIKWindow* parent = GetPageParent();
    CWnd* parentWnd = parent ? parent->GetWnd() : nullptr;
    // The focus goes to the page's parent, so that the keys for slots and zoom reach the view
    // after a click.
    if (parentWnd) parentWnd->SetFocus();
    if (InWindow(colourKeyButton_, screen)) {
        OpenColorBox();
        return false;
    }
    if (!InWindow(previewButton_, screen)) return false;
    // False means that the whole texture is showing and a left press has nothing to pan; the press
    // is still used up, but the mouse is not captured.
    if (!PreviewPress(message == WM_RBUTTONDOWN, PreviewClient(screen))) return true;
    if (CUIKWindow* again = GetPageParent())
        if (CWnd* pw = again->GetWnd()) pw->SetCapture();
    return true;
}

void TextureSetupView::OnColourBoxReport(WPARAM wParam) {
    // Only the box's own reports: a change (0), OK (1), Cancel (2).
    if (wParam == 1 || wParam == 2) {
        // On OK and Cancel the view just forgets the box, without Discard, and a new one can then
        // be opened. The colour is written by the change reports as they arrive, not here.
        colourBox_ = nullptr;
        return;
    }
    QzTexture* t = wParam == 0 ? Edited() : nullptr;
    if (!t) return;
    t->SetTransparentColor(RGBAFTOCOLOR(colourBox_->GetRed(), colourBox_->GetGreen(), colourBox_->GetBlue(), 0.0f));
    if (!colourKeyButton_.GetSafeHwnd()) return;
    colourKeyButton_.Invalidate(FALSE);
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

// Handles the view's own messages first, then passes most of them on to the base class. Cases that
// return early keep the message from it. Without a live layout or an edited texture, nothing is
// handled.
LRESULT TextureSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    if (!GetLive3DLayout() || !Edited()) return 0;
    CUIKWindow* page = GetPageWindow();
    const bool mainPage = GetCurrentPage() == kPageParameter;
    const UINT id = LOWORD(wParam);
    auto base = [&]() -> LRESULT {
        const LRESULT r = SetupView::HandleViewEvent(hook, window, message, wParam, lParam);
        return r ? r : 0;
    };
    switch (message) {
    case WM_DRAWITEM:
        // The alpha preview is painted only while visible, since RefreshValues hides it for
        // movies.
        if (wParam == 205 || wParam == 312 ||
            (wParam == 316 && alphaButton_.GetSafeHwnd() && alphaButton_.IsWindowVisible())) {
            DrawItem(static_cast<UINT>(wParam));
            return 1;
        }
        break;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm) break;
        // Custom drawing is sent back to the control that asked for it, and its answer is returned
        // unchanged.
        if (nm->code == NM_CUSTOMDRAW && nm->hwndFrom) return ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam);
        if (!OnMaterialListNotify(nm)) return 0;
        break;
    }
    case WM_KEYUP:
    case WM_CHAR:
        KeyCommand(message, wParam);
        break;
    case WM_COMMAND:
        // Leaving for the attribute page closes the colour box.
        if (id == kIdFirstTab + static_cast<UINT>(kPageAttribute)) DeleteColorBox();
        if (page && window == page && id != 0) PageCommand(id, HIWORD(wParam));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        if (mainPage && PressOnPage(message)) return 0;
        break;
    case WM_MOUSEMOVE: {
        if (!mainPage) break;
        POINT screen{0, 0};
        ::GetCursorPos(&screen);
        // True while a pick or a drag is under way; an idle move goes on to the base class.
        if (PreviewMove(PreviewClient(screen), InWindow(previewButton_, screen))) return 0;
        break;
    }
    case WM_LBUTTONUP:
        if (mainPage) PreviewLeftRelease();
        break;
    case WM_RBUTTONUP: {
        if (!mainPage) break;
        POINT screen{0, 0};
        ::GetCursorPos(&screen);
        // The release ends the gesture before the menu opens, so no drag mode is left over while
        // the menu is tracked.
        if (PreviewRightRelease(PreviewClient(screen))) {
            BuildColorPreviewMenu(Edited());
            TrackMenu(screen);
        }
        if (alphaButton_.GetSafeHwnd() && alphaButton_.IsWindowVisible() && InWindow(alphaButton_, screen)) {
            BuildAlphaMenu();
            TrackMenu(screen);
        }
        break;
    }
    case CUIKWM_VALIDATE:
        // Other windows can send this message too, so the sender is compared with the open box.
        if (colourBox_ && window == colourBox_) OnColourBoxReport(wParam);
        break;
    default:
        break;
    }
    return base();
}

void TextureSetupView::BuildColorPreviewMenu(QzTexture* t) {
    if (!popupMenu_ || !t) return;
    popupMenu_->RemoveAllItems();
    popupMenu_->AddItem("Add new slot... (O)", 500, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Replace slot... (R)", 811, FALSE, FALSE, FALSE);
    // Grayed for a single slot, in line with the check in PageCommand.
    popupMenu_->AddItem("Remove slot", 501, FALSE, FALSE, t->GetSlotCount() <= 1);
    popupMenu_->AddItem("Reload slot", 819, FALSE, FALSE, FALSE);
    // The save stays on its key: the menu offers it grayed.
    popupMenu_->AddItem("Save slot... (S)", 812, FALSE, FALSE, TRUE);
    popupMenu_->AddSeparator();
    // Grayed once the zoom is at or past the end of the presets. A fit can go past it: a 4x4
    // texture in an area of 256 fits at 64, above the last preset of 50.
    popupMenu_->AddItem("Zoom In (+)", 813, FALSE, FALSE, !(zoom_ < zoomPresets_.back()));
    popupMenu_->AddItem("Zoom Out (-)", 814, FALSE, FALSE, !(zoom_ > zoomPresets_.front()));
    popupMenu_->AddItem("Zoom 1:1 (/)", 815, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Zoom Best Fit (*)", 816, FALSE, FALSE, FALSE);
}

// Fills the shared menu for the alpha preview. Its ids lead to the alpha replacement and the alpha
// operations in PageCommand.
void TextureSetupView::BuildAlphaMenu() {
    if (!popupMenu_) return;
    popupMenu_->RemoveAllItems();
    popupMenu_->AddItem("Replace alpha... (Shift-R)", 818, FALSE, FALSE, FALSE);
    popupMenu_->AddSeparator();
    popupMenu_->AddItem("Set alpha to opaque", 821, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Set alpha to translucent", 822, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Set alpha to transparent", 823, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Invert alpha", 824, FALSE, FALSE, FALSE);
}

// Offers the colour channel to take the alpha from. The choice arrives in PageCommand, which sets
// channelMask_ and then replaces the alpha from the file named in alphaFileName_.
void TextureSetupView::BuildChannelMenu() {
    if (!popupMenu_) return;
    popupMenu_->RemoveAllItems();
    popupMenu_->AddItem("Use Red channel only", 825, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Use Green channel only", 826, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Use Blue channel only", 827, FALSE, FALSE, FALSE);
    popupMenu_->AddItem("Mix the channels", 828, FALSE, FALSE, FALSE);
}

int TextureSetupView::OnDrop(CUIKEntitySet* set) { return HandleDroppedSet(set); }
