// Graphic items: their controls, drawing and properties.
#include "uikit/UIKGraphicItem.h"

#include <cstdint>

#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// Indexed by item kind. A slot stays null until SetControlMaker fills it, and an item created
// while its slot is null gets no control.
CUIKGraphicItem::ControlMaker gMakers[12] = {};

const char* const kDrawFailure = "SelectObject, CUIKGraphicItem::Draw";

void Fill(CDC* dc, const RECT& r, COLORREF color) {
    CBrush brush(color);
    dc->FillRect(&r, &brush);
}

void Outline(CDC* dc, const RECT& r, COLORREF color) {
    CBrush brush(color);
    dc->FrameRect(&r, &brush);
}

// Copies a bitmap to (left, top) over the given size from its top-left corner.
void Blit(CDC* dc, CBitmap* bitmap, const RECT& r) {
    CDC mem;
    if (!mem.CreateCompatibleDC(dc)) return;
    CBitmap* old = mem.SelectObject(bitmap);
    // A failed selection is only reported. The copy still runs, and there is then nothing to
    // select back.
    if (!old) ReportSelectFailure(kDrawFailure);
    dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that DC goes away: GDI lets a bitmap be
    // selected into only one DC at a time, and the next Draw selects it again.
    if (old) mem.SelectObject(old);
}

}  // namespace

// Other kinds are ignored, which also keeps the index inside gMakers. Register a maker before
// creating items of its kind, since CreateCUIKGraphicItem looks it up just once, and existing
// items are not revisited.
void CUIKGraphicItem::SetControlMaker(int kind, ControlMaker maker) {
    if (kind == CUIK_GRAPHICITEM_MENUBUTTON || kind == CUIK_GRAPHICITEM_POPUPMENU || kind == CUIK_GRAPHICITEM_LISTCTRL)
        gMakers[kind] = maker;
}

// Returns null for a kind outside the known range. Otherwise the caller receives a new item, which
// owns whatever control is made for it here and deletes it in its destructor.
CUIKGraphicItem* CUIKGraphicItem::CreateCUIKGraphicItem(const CUIKString& name, int kind, const RECT& rect,
                                                        COLORREF color, CUIKWindow* parent, UINT id,
                                                        const char* tooltip) {
    if (kind < 0 || kind > CUIK_GRAPHICITEM_TEXT) return nullptr;
    auto* item = new CUIKGraphicItem(name, kind, rect, color, id);
    if (tooltip) {
        // A pointer value below 0x10000 is a string resource id in the MAKEINTRESOURCE style, not
        // an address. A tooltip of value 120 loads string 120 and is never dereferenced.
        if (reinterpret_cast<std::uintptr_t>(tooltip) < 0x10000) {
            CString text;
            text.LoadString(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(tooltip)));
            item->tooltip_ = text;
        } else {
            item->tooltip_ = tooltip;
        }
        item->hasTooltip_ = 1;
    }
    switch (kind) {
    case CUIK_GRAPHICITEM_COMBOBOX:
        item->control_ = new CUIKComboBox(rect, color, parent, id, 2);
        break;
    case CUIK_GRAPHICITEM_BUTTON:
        item->control_ = new CUIKButton(name, rect, color, parent, id, CUIK_BUTTON_PUSH);
        break;
    case CUIK_GRAPHICITEM_EDIT:
        item->control_ = new CUIKEdit(rect, color, parent, id);
        break;
    case CUIK_GRAPHICITEM_SLIDER:
        item->control_ = new CUIKSlider(rect, color, parent, id);
        break;
    case CUIK_GRAPHICITEM_MENUBUTTON:
    case CUIK_GRAPHICITEM_POPUPMENU:
    case CUIK_GRAPHICITEM_LISTCTRL:
        if (gMakers[kind]) item->control_ = gMakers[kind](name, rect, color, parent, id);
        break;
    // The remaining kinds have no child control and exist only through what Draw paints, so the
    // other methods test control_ before using it.
    default:
        break;
    }
    return item;
}

CUIKGraphicItem::CUIKGraphicItem(const CUIKString& name, int kind, const RECT& rect, COLORREF color, UINT id)
    : text_(name), rect_(rect), kind_(kind), color_(color), id_(id) {
    SetClassID(UIK_CLASS_GRAPHICITEM);
    if (kind == CUIK_GRAPHICITEM_FRAME) border_ = 1;
}

// The bitmap is deleted only when owned. The icon is left alone, so whoever passed it to SetIcon
// still has to release it.
CUIKGraphicItem::~CUIKGraphicItem() {
    delete control_;
    control_ = nullptr;
    if (bitmapOwned_) delete bitmap_;
    bitmap_ = nullptr;
}

// Tells which kinds have their control placed through the wrapper's MoveWindow. SetRect and
// SetColor both depend on it. Sliders are left out because SetRect handles them separately, and
// menu buttons and popup menus are not moved at all.
bool CUIKGraphicItem::MovesControl() const {
    return kind_ == CUIK_GRAPHICITEM_COMBOBOX || kind_ == CUIK_GRAPHICITEM_BUTTON || kind_ == CUIK_GRAPHICITEM_EDIT ||
           kind_ == CUIK_GRAPHICITEM_LISTCTRL;
}

// Places the text by the alignment settings within rect_, while clip only limits what shows. If
// GetUIFont gives no font, the one already in the DC is used.
void CUIKGraphicItem::DrawText(CDC* dc, const RECT& clip, COLORREF background) {
    CFont* font = GetUIFont(font_);
    CFont* oldFont = nullptr;
    if (font) {
        oldFont = dc->SelectObject(font);
        if (!oldFont) ReportSelectFailure(kDrawFailure);
    }
    dc->SetTextColor(ReadableTextColor(textColor_, background));
    dc->SetBkColor(background);
    CSize extent = dc->GetTextExtent(text_);
    // With left 10, right 110 and text 40 wide, centred text starts at 60 - 20 = 50 - 10 = 40,
    // right-aligned text at 110 - 5 - 40 = 65, and left-aligned text at 15.
    int x = xAlign_ == 1   ? (rect_.left + rect_.right) / 2 - extent.cx / 2
            : xAlign_ == 2 ? rect_.right - 5 - extent.cx
                           : rect_.left + 5;
    int y = yAlign_ == 1   ? (rect_.top + rect_.bottom) / 2 - extent.cy / 2
            : yAlign_ == 2 ? rect_.bottom - 2 - extent.cy
                           : rect_.top + 2;
    dc->ExtTextOut(x, y, ETO_CLIPPED, &clip, text_, nullptr);
    // The DC belongs to the caller, so its own font goes back before returning.
    if (oldFont) dc->SelectObject(oldFont);
}

// Paints only what the item itself contributes. Kinds without a case, such as buttons and combo
// boxes, add nothing here.
void CUIKGraphicItem::Draw(CDC* dc) {
    if (hidden_ || !dc) return;
    switch (kind_) {
    case CUIK_GRAPHICITEM_FRAME: {
        if (fill_) Fill(dc, rect_, color_);
        if (border_) Outline(dc, rect_, backColor_);
        if (title_) {
            // The two-pixel inset keeps the title from overwriting the one-pixel outline drawn
            // just before.
            RECT clip{rect_.left + 2, rect_.top + 2, rect_.right - 2, rect_.bottom - 2};
            DrawText(dc, clip, color_);
        }
        break;
    }
    case CUIK_GRAPHICITEM_BOX:
    case CUIK_GRAPHICITEM_LISTCTRL:
        if (border_) Outline(dc, rect_, backColor_);
        break;
    case CUIK_GRAPHICITEM_EDIT:
        if (control_ && control_->GetCuikControl() && !control_->IsHidden()) {
            // The line lies just outside rect_: with a bottom of 40 it fills pixel row 40, which
            // repainting rect_ alone does not cover.
            RECT line{rect_.left, rect_.bottom, rect_.right, rect_.bottom + 1};
            Fill(dc, line, control_->GetCuikControl()->GetColor(2));
        }
        break;
    case CUIK_GRAPHICITEM_SLIDER:
        if (control_) static_cast<CUIKSlider*>(control_)->Draw();
        break;
    case CUIK_GRAPHICITEM_BITMAP:
        // An icon wins over a bitmap id, and an id over a bitmap pointer. An id of -1 means none
        // is set.
        if (icon_) {
            dc->SetBkColor(color_);
            dc->DrawIcon(rect_.left, rect_.top, icon_);
        } else if (bitmapId_ != -1) {
            if (CBitmap* b = GetUIBitmap(static_cast<UINT>(bitmapId_))) {
                Blit(dc, b, rect_);
                // Pairs with the successful GetUIBitmap above, so the bitmap is held only while it
                // is being copied.
                ReleaseUIBitmap(static_cast<UINT>(bitmapId_));
            }
        } else if (bitmap_) {
            Blit(dc, bitmap_, rect_);
        }
        break;
    case CUIK_GRAPHICITEM_TEXT:
        // The whole rectangle is filled first, so a shorter text leaves no remains of a longer
        // one.
        Fill(dc, rect_, backColor_);
        DrawText(dc, rect_, backColor_);
        break;
    default:
        break;
    }
}

void CUIKGraphicItem::SetRect(const RECT& rect) {
    rect_ = rect;
    if (!control_) return;
    if (MovesControl())
        control_->MoveWindow(rect, TRUE);
    else if (kind_ == CUIK_GRAPHICITEM_SLIDER)
        static_cast<CUIKSlider*>(control_)->MoveWindow(&rect);
}

namespace {

// SetColors takes all five colours at once, so the current ones are read back and only the first
// is replaced.
void SetFirstColor(CUIKWrapper* control, COLORREF color) {
    COLORREF c[5] = {};
    control->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
    control->SetColors(color, c[1], c[2], c[3], c[4]);
}

}  // namespace

void CUIKGraphicItem::SetColor(COLORREF color) {
    color_ = color;
    if (control_ && MovesControl()) SetFirstColor(control_, color);
}

// Reaches a control of any kind, unlike SetColor. Both write the control's first colour, so for
// the kinds in MovesControl the later call wins.
void CUIKGraphicItem::SetBackColor(COLORREF color) {
    backColor_ = color;
    if (control_) SetFirstColor(control_, color);
}

// Leaves color_ as it is, so a frame's fill changes only through SetColor.
void CUIKGraphicItem::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    backColor_ = c1;
    textColor_ = c2;
    if (!control_) return;
    if (kind_ == CUIK_GRAPHICITEM_SLIDER)
        static_cast<CUIKSlider*>(control_)->SetColors(c1, c2, c3, c4, c5);
    else
        control_->SetColors(c1, c2, c3, c4, c5);
}

// What the user types lives in the control, so combo boxes and edits are asked directly. text_
// holds only the last text set by code.
void CUIKGraphicItem::GetText(CUIKString* out) {
    if (!out) return;
    if (kind_ == CUIK_GRAPHICITEM_COMBOBOX && control_)
        *out = static_cast<CUIKComboBox*>(control_)->GetEditText();
    else if (kind_ == CUIK_GRAPHICITEM_EDIT && control_)
        *out = control_->GetText();
    else
        *out = text_;
}

void CUIKGraphicItem::SetText(const CUIKString& text) {
    text_ = text;
    // A bitmap item passes without a control because its text names a bitmap resource. For the
    // other cases this test guarantees that control_ is not null.
    if (!control_ && kind_ != CUIK_GRAPHICITEM_BITMAP) return;
    switch (kind_) {
    case CUIK_GRAPHICITEM_COMBOBOX:
        static_cast<CUIKComboBox*>(control_)->SetEditText(text);
        break;
    case CUIK_GRAPHICITEM_BUTTON:
        static_cast<CUIKButton*>(control_)->SetName(text);
        break;
    case CUIK_GRAPHICITEM_EDIT:
    case CUIK_GRAPHICITEM_LISTCTRL:
        control_->SetText(text);
        break;
    case CUIK_GRAPHICITEM_BITMAP: {
        auto* b = new CBitmap;
        // Loading comes before deleting the old bitmap, so a failed load keeps the current
        // picture. Unlike SetBitmap with a pointer, this does not resize rect_.
        if (!b->LoadBitmap(text.GetString())) {
            delete b;
            break;
        }
        if (bitmapOwned_) delete bitmap_;
        bitmap_ = b;
        bitmapOwned_ = 1;
        break;
    }
    default:
        break;
    }
}

void CUIKGraphicItem::ReplaceText(const char* text) {
    // Nothing reads the text from a place within it: assigning the
    // characters leaves what copying a new string would.
    if (!control_ && kind_ != CUIK_GRAPHICITEM_BITMAP) {
        text_ = text;
        return;
    }
    SetText(CUIKString(text));
}

int CUIKGraphicItem::SetFontProperties(int index) {
    font_ = index;
    return 1;
}

int CUIKGraphicItem::SetDrawFrame(int fill) {
    int old = fill_;
    fill_ = fill;
    return old;
}

int CUIKGraphicItem::SetDrawBorder(int border) {
    int old = border_;
    border_ = border;
    if (control_ && (kind_ == CUIK_GRAPHICITEM_EDIT || kind_ == CUIK_GRAPHICITEM_LISTCTRL)) {
        RECT r = rect_;
        // A border takes one pixel from each side: a rectangle of 10, 10, 110, 40 puts the control
        // at 11, 11, 109, 39. Removing the border gives it the full rectangle again.
        if (border) r = RECT{rect_.left + 1, rect_.top + 1, rect_.right - 1, rect_.bottom - 1};
        control_->MoveWindow(r, TRUE);
    }
    return old;
}

int CUIKGraphicItem::SetDrawTitle(int title) {
    int old = title_;
    title_ = title;
    return old;
}

// 0 is left, 1 centre and 2 right, as DrawText reads them. Other values leave the setting
// unchanged.
void CUIKGraphicItem::SetXAlign(int align) {
    if (align >= 0 && align <= 2) xAlign_ = align;
}

void CUIKGraphicItem::SetYAlign(int align) {
    if (align >= 0 && align <= 2) yAlign_ = align;
}

// Only buttons, edits and list controls follow their item: a slider has its
// own Show and Hide, which its users call beside the item's.
void CUIKGraphicItem::Show() {
    hidden_ = 0;
    if (control_ &&
        (kind_ == CUIK_GRAPHICITEM_BUTTON || kind_ == CUIK_GRAPHICITEM_EDIT || kind_ == CUIK_GRAPHICITEM_LISTCTRL))
        control_->Show();
}

void CUIKGraphicItem::Hide() {
    hidden_ = 1;
    if (control_ &&
        (kind_ == CUIK_GRAPHICITEM_BUTTON || kind_ == CUIK_GRAPHICITEM_EDIT || kind_ == CUIK_GRAPHICITEM_LISTCTRL))
        control_->Hide();
}

void CUIKGraphicItem::SetBitmap(CBitmap* bitmap, int owned) {
    icon_ = nullptr;
    bitmapId_ = -1;
    // Passing the current bitmap again must not delete it; only the ownership flag then changes.
    if (bitmapOwned_ && bitmap_ != bitmap) delete bitmap_;
    bitmap_ = bitmap;
    bitmapOwned_ = owned;
    if (bitmap) {
        BITMAP bm{};
        if (bitmap->GetBitmap(&bm)) {
            // The item takes the bitmap's size and keeps its top-left corner: left 5 and a width
            // of 64 give right 69.
            rect_.right = rect_.left + bm.bmWidth;
            rect_.bottom = rect_.top + bm.bmHeight;
        }
    }
}

// Only the id is kept, and Draw fetches the bitmap each time. rect_ is not resized, so it decides
// how much gets copied.
void CUIKGraphicItem::SetBitmap(int id) {
    if (bitmapOwned_) delete bitmap_;
    bitmap_ = nullptr;
    bitmapOwned_ = 0;
    icon_ = nullptr;
    bitmapId_ = id;
}

void CUIKGraphicItem::SetIcon(HICON icon) {
    if (bitmapOwned_) delete bitmap_;
    bitmap_ = nullptr;
    bitmapOwned_ = 0;
    bitmapId_ = -1;
    icon_ = icon;
}
