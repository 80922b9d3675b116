/*
 * Creates styled items in a window and reads or writes its controls by id. The creators pass
 * through AddGraphicItem, check the type of the result, apply colors from the shared palette and
 * return null if no suitable item came back. The value helpers look the control up again on each
 * call and do nothing when the window is null or the control is missing or of another type. For
 * drawing outside the normal paint cycle, WindowDC holds a device context for its own lifetime and
 * Wipe can draw with it.
 */
#include "setups/base/SetupItems.h"

#include <cstdio>

#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace setupitems {

CUIKGraphicItem* Label(CUIKWindow* w, const char* name, const RECT& r, UINT id) {
    auto* i =
        dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_TEXT, r, GetUIColor(7), id, nullptr));
    // When the add yields no graphic item, one already present under the same name and id is taken
    // and styled instead.
    if (!i) i = w->GetGraphicItem(name, id);
    if (i) {
        i->SetTextColor(GetUIColor(7));
        i->SetBackColor(GetUIColor(1));
        i->SetFontProperties(1);
    }
    return i;
}

CUIKButton* BitmapButton(CUIKWindow* w, const char* name, const RECT& r, COLORREF color, UINT id, UINT b0, UINT b1,
                         UINT b2, UINT b3, UINT b4) {
    auto* b = dynamic_cast<CUIKButton*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_BUTTON, r, color, id, nullptr));
    if (!b) return nullptr;
    b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
    b->LoadBitmaps(b0, b1, b2, b3, b4);
    return b;
}

CUIKButton* CheckBox(CUIKWindow* w, const char* name, const RECT& r, UINT id) {
    return BitmapButton(w, name, r, GetUIColor(2), id, 609, 611, 610, 612, 609);
}

CUIKEdit* Edit(CUIKWindow* w, const char* name, const RECT& r, UINT id) {
    auto* e = dynamic_cast<CUIKEdit*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_EDIT, r, GetUIColor(7), id, nullptr));
    if (e) e->SetColors(GetUIColor(1), GetUIColor(7), GetUIColor(1), GetUIColor(1), GetUIColor(7));
    return e;
}

CUIKSlider* Slider(CUIKWindow* w, const char* name, const RECT& r, UINT id, float min, float max, int steps,
                   CUIKWrapper* edit, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) {
    auto* s =
        dynamic_cast<CUIKSlider*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_SLIDER, r, GetUIColor(7), id, nullptr));
    if (!s) return nullptr;
    s->SetColors(c1, c2, c3, c4, c5);
    s->SetRange(min, max, steps);
    // The link is made in both directions, so the edit must exist before its slider is created.
    // With a null edit the slider stands alone.
    if (edit) {
        s->SetAttachedControl(edit);
        edit->SetAttachedControl(s);
    }
    return s;
}

CUIKComboBox* Combo(CUIKWindow* w, const char* name, const RECT& r, COLORREF color, UINT id) {
    auto* c = dynamic_cast<CUIKComboBox*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_COMBOBOX, r, color, id, nullptr));
    if (!c) return nullptr;
    const COLORREF p1 = GetUIColor(1), p7 = GetUIColor(7);
    c->SetColors(p1, p7, p1, p1, p7);
    if (CUIKWinComboBox* cw = c->GetWinComboBox())
        if (CUIKWinEdit* field = cw->GetWinEdit()) {
            // Makes the text field read-only, so the user picks an entry instead of typing one.
            field->SendMessage(EM_SETREADONLY, 1, 0);
            field->SetColors(p1, p7, p1, p1, p7);
        }
    return c;
}

CUIKGraphicItem* Line(CUIKWindow* w, const char* name, const RECT& r, UINT id) {
    auto* i =
        dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, r, GetUIColor(3), id, nullptr));
    if (i) i->SetBackColor(GetUIColor(3));
    return i;
}

CUIKGraphicItem* Area(CUIKWindow* w, const char* name, const RECT& r, UINT id, bool hidden) {
    auto* i =
        dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, r, GetUIColor(1), id, nullptr));
    if (!i) return nullptr;
    i->SetBackColor(GetUIColor(1));
    // Without a border and filled with palette color 1, the frame is a plain patch. Drawn through
    // Wipe, it covers whatever its rectangle shows.
    i->SetDrawBorder(0);
    if (hidden) i->Hide();
    return i;
}

// The check state is inverted: 0 means marked and 1 means unmarked. IsMarked reads it the same
// way, so the two must change together.
void Mark(CUIKWindow* w, UINT id, bool marked) {
    if (auto* b = w ? dynamic_cast<CUIKButton*>(w->GetControl(id)) : nullptr) b->SetCheck(marked ? 0 : 1);
}

// False also covers a null window and a missing button.
bool IsMarked(CUIKWindow* w, UINT id) {
    auto* b = w ? dynamic_cast<CUIKButton*>(w->GetControl(id)) : nullptr;
    return b && b->GetCheck() == 0;
}

void SetEditText(CUIKWindow* w, UINT id, const char* text) {
    if (auto* e = w ? dynamic_cast<CUIKEdit*>(w->GetControl(id)) : nullptr) e->SetText(text ? text : "");
}

void SetSlider(CUIKWindow* w, UINT id, float value) {
    if (auto* s = w ? dynamic_cast<CUIKSlider*>(w->GetControl(id)) : nullptr) s->SetPos(value);
}

// The format must consume exactly one double. Text longer than 63 characters is cut, as snprintf
// keeps room for the terminator. For example, "%.2f" with 1.5 gives "1.50".
CUIKString Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Like Format, but the format must consume one int, such as "%d"; passing a floating-point format
// here is undefined behavior.
CUIKString FormatInt(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void Wipe(CUIKGraphicItem* item, CDC* dc) {
    if (!item || !dc) return;
    item->Show();
    item->Draw(dc);
    item->Hide();
}

WindowDC::WindowDC(CUIKWindow* w) : wnd_(w ? w->GetWnd() : nullptr) {
    // A window object without a live handle gets no device context. A null window ends the same
    // way, with dc_ null and the status message below.
    dc_ = wnd_ && wnd_->GetSafeHwnd() ? wnd_->GetDC() : nullptr;
    if (!dc_) PrintStatus("Resources low, you should save your level & quit", 1);
}

WindowDC::~WindowDC() {
    // The context goes back to the window it came from, so that window must outlive this object.
    if (dc_) wnd_->ReleaseDC(dc_);
}

}  // namespace setupitems
