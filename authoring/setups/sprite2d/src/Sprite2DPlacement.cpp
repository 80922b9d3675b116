// The 2D sprite setup's placement: the position, size and z order edits in
// pixels or in fractions of the render context, the switch between the two
// with its conversion, the cropping edits and the camera ratio offset line,
// which only pixel mode shows.
#include <cstdio>
#include <cstdlib>

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzSprite.h"
#include "host/Layout3DShortcuts.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "setups/sprite2d/Sprite2DSetup.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// The render context the author looks at: the layout's current view's, else
// its first view's. The same one serves both directions of a conversion.
QzRenderContext* ReferenceContext() {
    // A layout whose tool view has no context falls through to the setup layout, and the answer
    // can still be null.
    if (CUIK3DEditorShortcuts* layout = GetLive3DLayout())
        if (QzRenderContext* context = layout->GetToolViewRenderContext()) return context;
    CUIKSetupLayout* layout = GetSetupLayout();
    return layout ? layout->MainRenderContext() : nullptr;
}

// Both bounds are allowed values: 300 typed for the right edge of a 256 wide image becomes 256,
// and -5 becomes 0.
int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

// Applies one edit field to the sprite after HandleViewEvent receives its validation message. The
// text is parsed both as a float and as an integer, and the field and the coordinate mode decide
// which one counts. An id that is not an edit control of the page is ignored.
void Sprite2DSetupView::EditCommitted(UINT id) {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!s || !w) return;
    auto* edit = dynamic_cast<CUIKEdit*>(w->GetControl(id));
    if (!edit) return;
    CString text;
    edit->GetText(&text);
    const float f = UIKTypedNumber(static_cast<const char*>(text));
    const int n = std::atoi(static_cast<const char*>(text));
    const int width = s->GetWidth(), height = s->GetHeight();
    RECT source{0, 0, 0, 0};
    // The whole rectangle is read first because it is also written whole; only the edge that was
    // typed may change.
    s->GetSourceRect(&source);
    const bool homogeneous = s->IsHomogenousCoordinates() != 0;
    switch (id) {
    case kSpriteLeft:
    case kSpriteTop:
    case kSpriteRight:
    case kSpriteBottom: {
        const int high = (id == kSpriteLeft || id == kSpriteRight) ? width : height;
        const int value = Clamp(n, 0, high);
        // The field is rewritten only when the typed number was out of range, so it shows the
        // value really stored.
        if (value != n) edit->SetText(setupitems::FormatInt("%d", value));
        LONG& edge = id == kSpriteLeft    ? source.left
                     : id == kSpriteTop   ? source.top
                     : id == kSpriteRight ? source.right
                                          : source.bottom;
        edge = value;
        s->SetSourceRect(&source);
        // Typing an edge also switches cropping on, and the check box is set to 0, its marked
        // state, to match.
        s->UseSourceRect(1);
        SetButtonCheck(kSpriteCropping, 0);
        DrawSlotPreview(s);
        RedrawLayout();
        return;
    }
    case kSpriteX:
    case kSpriteY:
    case kSpriteWidth:
    case kSpriteHeight: {
        // Position and size are set as pairs, so the pair is read, the half named by the id
        // replaced, and both written back. The float or int variables select the overload for
        // fractions or for pixels.
        const bool position = id == kSpriteX || id == kSpriteY;
        const bool first = id == kSpriteX || id == kSpriteWidth;
        if (homogeneous) {
            float a = 0, b = 0;
            position ? s->GetPosition(&a, &b) : s->GetSize(&a, &b);
            (first ? a : b) = f;
            position ? s->SetPosition(a, b) : s->SetSize(a, b);
        } else {
            int a = 0, b = 0;
            position ? s->GetPosition(&a, &b) : s->GetSize(&a, &b);
            (first ? a : b) = n;
            position ? s->SetPosition(a, b) : s->SetSize(a, b);
        }
        RedrawLayout();
        return;
    }
    case kSpriteZOrder:
        s->SetZOrder(n);
        RedrawLayout();
        return;
    default:
        return;
    }
}

void Sprite2DSetupView::SwitchCoordinates() {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!s) return;
    const int homogeneous = s->IsHomogenousCoordinates();
    float fx = 0, fy = 0, fw = 0, fh = 0;
    int x = 0, y = 0, pw = 0, ph = 0;
    // Read while the old mode still holds; after the switch below these numbers are the only
    // record in the old unit.
    if (homogeneous) {
        s->GetPosition(&fx, &fy);
        s->GetSize(&fw, &fh);
    } else {
        s->GetPosition(&x, &y);
        s->GetSize(&pw, &ph);
    }
    // Takes the old flag, as the other check boxes do: 1 leaves the box empty when fractions are
    // being switched off.
    SetButtonCheck(kSpriteHomogeneous, homogeneous);
    s->SetHomogenousCoordinates(homogeneous == 0);
    QzRenderContext* context = ReferenceContext();
    if (!context) return;
    const int rw = context->GetWidth(), rh = context->GetHeight();
    // The sprite is converted even when the page or one of its fields does not exist; only the
    // text is then skipped.
    auto write = [w](UINT id, const CUIKString& text) {
        if (w && w->GetControl(id)) setupitems::SetEditText(w, id, text);
    };
    // The variable still holds the old mode, so this branch goes from pixels to fractions: x = 200
    // in an 800 wide context becomes 0.25.
    if (!homogeneous) {
        // A context of no size gives no fractions: the values stay zero.
        fx = rw ? static_cast<float>(x) / rw : 0.0f;
        fy = rh ? static_cast<float>(y) / rh : 0.0f;
        fw = rw ? static_cast<float>(pw) / rw : 0.0f;
        fh = rh ? static_cast<float>(ph) / rh : 0.0f;
        s->SetPosition(fx, fy);
        s->SetSize(fw, fh);
        write(kSpriteX, FormatValue(fx));
        write(kSpriteY, FormatValue(fy));
        write(kSpriteWidth, FormatValue(fw));
        write(kSpriteHeight, FormatValue(fh));
    } else {
        // The cast drops the fraction: 0.3335 of 800 is 266.8 and becomes 266, so switching there
        // and back can shift a value.
        x = static_cast<int>(rw * fx);
        y = static_cast<int>(rh * fy);
        pw = static_cast<int>(rw * fw);
        ph = static_cast<int>(rh * fh);
        s->SetPosition(x, y);
        s->SetSize(pw, ph);
        write(kSpriteX, setupitems::FormatInt("%d", x));
        write(kSpriteY, setupitems::FormatInt("%d", y));
        write(kSpriteWidth, setupitems::FormatInt("%d", pw));
        write(kSpriteHeight, setupitems::FormatInt("%d", ph));
    }
    // The ratio offset is turned off in both directions, before the refresh so that a reappearing
    // check box shows it as off.
    s->EnableRatioOffset(0);
    RefreshRatioOffsetLine(nullptr);
}

// Draws into the caller's DC when one is given, as RefreshValues does; with null it borrows the
// page's own DC and gives it back.
void Sprite2DSetupView::RefreshRatioOffsetLine(CDC* given) {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    CWnd* page = w ? w->GetWnd() : nullptr;
    if (!s || !page) return;
    CDC* dc = given ? given : page->GetDC();
    auto* check = dynamic_cast<CUIKButton*>(w->GetControl(kSpriteRatioOffset));
    // Id 261 is shared by four labels of the page, so the name is needed to find this one.
    CUIKGraphicItem* label = w->GetGraphicItem("Camera Ratio Offset", 261);
    if (s->IsHomogenousCoordinates()) {
        if (check) check->Hide();
        if (label) label->Hide();
        // This item is hidden from the build on. Its rectangle, 40,130 to 215,147, spans both the
        // check box and the label.
        if (dc) setupitems::Wipe(w->GetGraphicItem("Camera Ratio Offset Box", 128), dc);
    } else {
        if (check) {
            check->Show();
            check->SetCheck(s->IsRatioOffset() ? 0 : 1);
        }
        if (label) {
            label->Show();
            if (dc) label->Draw(dc);
        }
    }
    // Only a DC obtained here is released; a given one remains the caller's to release.
    if (!given && dc) page->ReleaseDC(dc);
}
