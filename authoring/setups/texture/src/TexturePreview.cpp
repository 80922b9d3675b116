// The texture setup's previews: the geometry of the shown window of the
// texture, the drawing of the colour and alpha previews into the preview
// bitmap, the zoom commands and presets, the pan and zoom drags, and the
// colour key with its swatch, colour box and picker.
#include <algorithm>
#include <cmath>

#include "Qz2/QzTexture.h"
#include "WyColor.h"
#include "host/Layout3DShortcuts.h"
#include "host/SetupLayout.h"
#include "setups/texture/TextureSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"

// Process-wide state of one gesture across all texture views.
int gTextureDragMode = 0;

namespace {

// Start of the current drag in the preview control's client coordinates. PreviewRightRelease
// measures from it to tell a click from a drag.
POINT gPressPoint{0, 0};
POINT gLastPoint{0, 0};
// Zero means that no pick is running, 1 that the picker is armed, and 2 that it is over the
// preview.
int gPickState = 0;
// The key as it was when picking began. PreviewMove writes each sampled colour to the texture at
// once, so undoing a pick needs this copy.
std::uint32_t gSavedColourKey = 0;

// Searches the cursor table for the resource id and falls back to the arrow when the id is absent
// or its cursor is not loaded.
void SetUICursor(UINT resource) {
    for (int i = 0; i < 15; ++i)
        if (kUICursorIds[i] == resource && theUICursors[i]) {
            ::SetCursor(theUICursors[i]);
            return;
        }
    ::SetCursor(theArrowCursor);
}

void RedrawLayout() {
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
}

}  // namespace

// Copies the shown window by nearest sampling, with source positions in 16.16 fixed point: the
// index is in the upper bits, the fraction in the low 16. A 512 pixel wide source shown at 256
// gives stepX = (512 << 16) / 256 = 131072, so every second pixel is taken. The source must have
// 32 bits per pixel; DrawPreview checks that.
void RenderPreviewRows(const std::uint8_t* bits, int pitch, int width, int height, const TextureSetupView::Geometry& g,
                       bool alpha, std::uint32_t* pixels, int stride, int bitmapHeight) {
    if (!bits || !pixels || g.shownWidth <= 0 || g.shownHeight <= 0 || width <= 0 || height <= 0) return;
    const unsigned stepX = static_cast<unsigned>(static_cast<double>(g.sourceWidth) / g.shownWidth + 0.5);
    const unsigned stepY = static_cast<unsigned>(static_cast<double>(g.sourceHeight) / g.shownHeight + 0.5);
    // The last sample must lie in the image as it is now.
    const unsigned lastY = (stepY * static_cast<unsigned>(g.shownHeight - 1) + g.sourceY) >> 16;
    const unsigned lastX = (stepX * static_cast<unsigned>(g.shownWidth - 1) + g.sourceX) >> 16;
    // For 512 rows shown in 256, lastY is (131072 * 255) >> 16 = 510, which passes. Geometry kept
    // from a larger image would send the loops past the end of this one, so nothing is drawn then.
    if (lastY >= static_cast<unsigned>(height) || lastX >= static_cast<unsigned>(width)) return;
    unsigned sy = static_cast<unsigned>(g.sourceY);
    for (int j = 0; j < g.shownHeight; ++j, sy += stepY) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(sy >> 16) * pitch);
        // Bottom-up: image row offsetY + j is bitmap row height - 1 - (offsetY + j).
        std::uint32_t* out =
            pixels + static_cast<std::ptrdiff_t>(bitmapHeight - 1 - (g.offsetY + j)) * stride + g.offsetX;
        unsigned sx = static_cast<unsigned>(g.sourceX);
        // The multiplication spreads the alpha byte over the three colour bytes as a grey: 0x80
        // becomes 0x808080.
        if (alpha) {
            for (int i = 0; i < g.shownWidth; ++i, sx += stepX) out[i] = (line[sx >> 16] >> 24) * 0x010101u;
        } else {
            for (int i = 0; i < g.shownWidth; ++i, sx += stepX) out[i] = line[sx >> 16] & 0x00FFFFFFu;
        }
    }
}

// Creates the one bitmap on first use and shares it between views and between the colour and alpha
// previews. A failed creation leaves the handle null, so the next call tries again; until then
// callers get null.
TexturePreviewBitmap* GetTexturePreviewBitmap() {
    static TexturePreviewBitmap bitmap;
    if (!bitmap.handle) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 256;
        // A positive height makes the section bottom-up, which is why RenderPreviewRows counts its
        // output rows back from the last one.
        info.bmiHeader.biHeight = 256;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap.handle = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bitmap.pixels = static_cast<std::uint32_t*>(bits);
        if (!bitmap.pixels) bitmap.handle = nullptr;
    }
    return bitmap.handle ? &bitmap : nullptr;
}

int TextureSetupView::PickState() { return gPickState; }

TextureSetupView::Geometry TextureSetupView::GetGeometry() const {
    // The values are matched to Geometry's members by position, so the order here must follow the
    // struct.
    return {offsetX_, offsetY_, shownWidth_, shownHeight_, sourceX_, sourceY_, sourceWidth_, sourceHeight_};
}

// Reads the texture's current size and derives the shown and source sizes from zoom_. It leaves
// sourceX_ and sourceY_ alone, so whoever changes the zoom must set those as well.
void TextureSetupView::UpdatePreviewGeometry() {
    QzTexture* t = Edited();
    if (!GetSetupLayout() || !t) return;
    textureWidth_ = t->GetWidth();
    textureHeight_ = t->GetHeight();
    bitsPerPixel_ = t->GetBitsPerPixel();
    bytesPerLine_ = t->GetBytesPerLine();
    bytesPerPixel_ = bitsPerPixel_ / 8;
    const int w = static_cast<int>(textureWidth_ * zoom_ + 0.5f);
    const int h = static_cast<int>(textureHeight_ * zoom_ + 0.5f);
    // Too wide for the area: the area is filled and the source is cut. With an area of 256 at zoom
    // 2, the source width is 128 pixels, stored as 128 * 65536. At zoom 0, w is 0, so the division
    // is not reached.
    if (w > areaWidth_) {
        shownWidth_ = areaWidth_;
        sourceWidth_ = static_cast<int>(areaWidth_ / zoom_ * 65536);
    } else {
        shownWidth_ = w;
        sourceWidth_ = textureWidth_ << 16;
    }
    if (h > areaHeight_) {
        shownHeight_ = areaHeight_;
        sourceHeight_ = static_cast<int>(areaHeight_ / zoom_ * 65536);
    } else {
        shownHeight_ = h;
        sourceHeight_ = textureHeight_ << 16;
    }
    // A picture smaller than the area is centred: 128 shown rows in an area of 256 start at 64.
    offsetX_ = static_cast<int>((areaWidth_ - shownWidth_) / 2.0);
    offsetY_ = static_cast<int>((areaHeight_ - shownHeight_) / 2.0);
}

// Must run after zoom_ changes but before UpdatePreviewGeometry, because sourceWidth_ and
// sourceHeight_ still have to describe the old window to give its centre. A 256 pixel texture in a
// 256 area going from zoom 1 to 2 has its centre at 128 and a new width of 128, so sourceX_
// becomes 64 << 16.
void TextureSetupView::KeepPreviewCentre() {
    const int w = static_cast<int>(textureWidth_ * zoom_ + 0.5f);
    const int h = static_cast<int>(textureHeight_ * zoom_ + 0.5f);
    const int cx = static_cast<int>(sourceX_ + sourceWidth_ / 2.0 + 0.5);
    const int cy = static_cast<int>(sourceY_ + sourceHeight_ / 2.0 + 0.5);
    const int nw = w > areaWidth_ ? static_cast<int>(areaWidth_ / zoom_ * 65536) : textureWidth_ << 16;
    const int nh = h > areaHeight_ ? static_cast<int>(areaHeight_ / zoom_ * 65536) : textureHeight_ << 16;
    sourceX_ = static_cast<int>(cx - nw / 2.0);
    sourceY_ = static_cast<int>(cy - nh / 2.0);
    // Near an edge the centre gives way, so that the window stays inside the texture.
    if (sourceX_ < 0) sourceX_ = 0;
    if (sourceY_ < 0) sourceY_ = 0;
    if (sourceX_ + nw > textureWidth_ << 16) sourceX_ = (textureWidth_ << 16) - nw;
    if (sourceY_ + nh > textureHeight_ << 16) sourceY_ = (textureHeight_ << 16) - nh;
}

// The smaller ratio makes both sides fit: 512x256 in a 256x256 area gives min(0.5, 1) = 0.5. The
// sizes derived from the zoom are not updated here; the caller follows with UpdatePreviewGeometry.
void TextureSetupView::FitPreview() {
    // An image without pixels has no fit: the previews stay grey.
    if (textureWidth_ <= 0 || textureHeight_ <= 0) {
        zoom_ = 0.0f;
    } else {
        zoom_ =
            std::min(static_cast<float>(areaWidth_) / textureWidth_, static_cast<float>(areaHeight_) / textureHeight_);
    }
    sourceX_ = sourceY_ = 0;
}

void TextureSetupView::ResetPreview() {
    // The first update is needed for the texture's size, which FitPreview divides by; the second
    // applies the zoom found. Zoom 0 keeps the first one from using an old zoom.
    zoom_ = 0.0f;
    UpdatePreviewGeometry();
    FitPreview();
    UpdatePreviewGeometry();
}

int TextureSetupView::ZoomCommand(int command) {
    if (command == 0) return 0;
    const float old = zoom_;
    switch (command) {
    case 5:
        for (float preset : zoomPresets_)
            if (preset > zoom_) {
                zoom_ = preset;
                break;
            }
        break;
    case 6:
        for (auto it = zoomPresets_.rbegin(); it != zoomPresets_.rend(); ++it)
            if (*it < zoom_) {
                zoom_ = *it;
                break;
            }
        break;
    case 7:
        zoom_ = 1.0f;
        break;
    case 8:
        FitPreview();
        break;
    case 9:
        break;
    default:
        return 0;
    }
    // Command 9 is exempt because its zoom was changed before the call, so old already equals it.
    if (zoom_ == old && command != 9) return 0;
    if (zoom_ <= 0.0f) return 0;
    // FitPreview has already put the source at the origin, so there is no centre to keep.
    if (command != 8) KeepPreviewCentre();
    UpdatePreviewGeometry();
    for (CButton* b : {&previewButton_, &alphaButton_})
        if (b->GetSafeHwnd()) b->Invalidate(FALSE);
    return 1;
}

void TextureSetupView::DrawPreview(CDC* dc, POINT at, bool alpha) {
    TexturePreviewBitmap* bitmap = GetTexturePreviewBitmap();
    QzTexture* t = Edited();
    if (!GetSetupLayout() || !bitmap || !dc || !t) return;
    const int slot = t->GetCurrentSlot();
    auto* bits = static_cast<const std::uint8_t*>(t->LockSurfacePtr(slot));
    if (!bits) return;
    std::uint32_t* pixels = bitmap->pixels;
    const int stride = bitmap->bytesPerLine / 4;
    // The bitmap still holds the last drawing, perhaps of another view or of the alpha, so the
    // margins are cleared when the picture does not cover the area.
    if (shownWidth_ != areaWidth_ || shownHeight_ != areaHeight_)
        std::fill(pixels, pixels + stride * bitmap->height, 0xB0B0B0u);
    // The format is read at this lock: the cached one may be of a slot that
    // has since been reloaded at another size.
    if (t->GetBitsPerPixel() == 32)
        RenderPreviewRows(bits, t->GetBytesPerLine(), t->GetWidth(), t->GetHeight(), GetGeometry(), alpha, pixels,
                          stride, bitmap->height);
    ::DrawStateA(dc->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap->handle), 0, at.x, at.y, 256, 256,
                 DST_BITMAP | DSS_NORMAL);
}

// ---------------------------------------------------------------- mouse

bool TextureSetupView::PreviewPress(bool right, POINT p) {
    // A right press only arms mode 2; PreviewMove turns it into the zoom drag, mode 3, once the
    // mouse has travelled far enough. Mode 1 is the pan.
    if (right) {
        gTextureDragMode = 2;
    } else if (sourceWidth_ != textureWidth_ << 16 || sourceHeight_ != textureHeight_ << 16) {
        gTextureDragMode = 1;
        SetUICursor(357);
    } else {
        // The whole texture shows: there is nothing to pan.
        return false;
    }
    gPressPoint = gLastPoint = p;
    return true;
}

bool TextureSetupView::PreviewMove(POINT p, bool overPreview) {
    // Last minus current: a move to the right gives a negative dx and lowers sourceX_, so the
    // picture follows the mouse.
    const int dx = gLastPoint.x - p.x, dy = gLastPoint.y - p.y;
    gLastPoint = p;
    if (gPickState >= 1) {
        QzTexture* t = Edited();
        if (!overPreview || !t) {
            ::SetCursor(theArrowCursor);
            gPickState = 1;
            return true;
        }
        gPickState = 2;
        if ((dx || dy) && shownWidth_ > 0 && shownHeight_ > 0 && p.x >= offsetX_ && p.x < offsetX_ + shownWidth_ &&
            p.y >= offsetY_ && p.y < offsetY_ + shownHeight_) {
            SetUICursor(331);
            // The same steps as in RenderPreviewRows, so the colour picked is that of the pixel
            // drawn under the cursor. At a step of 131072, ten pixels into the picture is texture
            // column 20.
            const int stepX = static_cast<int>(static_cast<double>(sourceWidth_) / shownWidth_ + 0.5);
            const int stepY = static_cast<int>(static_cast<double>(sourceHeight_) / shownHeight_ + 0.5);
            const int tx = (sourceX_ + stepX * (p.x - offsetX_)) >> 16;
            const int ty = (sourceY_ + stepY * (p.y - offsetY_)) >> 16;
            const std::uint32_t key = static_cast<std::uint32_t>(t->GetPixel(tx, ty, -1));
            t->SetTransparentColor(key);
            if (t->IsTransparent()) RedrawLayout();
            for (CButton* b : {&colourKeyButton_, &alphaButton_})
                if (b->GetSafeHwnd()) b->Invalidate(FALSE);
            if (colourBox_)
                colourBox_->SetColor(((key >> 16) & 0xFF) / 255.0f, ((key >> 8) & 0xFF) / 255.0f,
                                     (key & 0xFF) / 255.0f);
        }
        return true;
    }
    if (gTextureDragMode == 0) return false;
    if (dx == 0 && dy == 0) return true;
    const int w = static_cast<int>(textureWidth_ * zoom_ + 0.5f);
    const int h = static_cast<int>(textureHeight_ * zoom_ + 0.5f);
    bool moved = false;
    if (gTextureDragMode == 1 && zoom_ > 0.0f) {
        // Turns screen pixels into texture pixels: a move of 10 at zoom 2 shifts the source by 5.
        auto pan = [&](int d, int size, int area, int* source) {
            if (!d) return;
            int x = static_cast<int>(*source + d / zoom_ * 65536);
            if (x < 0) x = 0;
            // The furthest start that still fills the area: at zoom 2 a 256 pixel texture is 512
            // wide, so with an area of 256 the limit is 128 pixels. A negative limit means this
            // axis shows whole and stays put.
            const int limit = static_cast<int>((size - area) / zoom_ * 65536);
            if (limit < 0)
                x = *source;
            else if (x > limit)
                x = limit;
            if (x != *source) {
                *source = x;
                moved = true;
            }
        };
        pan(dx, w, areaWidth_, &sourceX_);
        pan(dy, h, areaHeight_, &sourceY_);
    }
    if (dy != 0 && gTextureDragMode == 2) {
        if (std::abs(p.y - gPressPoint.y) > ::GetSystemMetrics(SM_CYDRAG) ||
            std::abs(p.x - gPressPoint.x) > ::GetSystemMetrics(SM_CXDRAG)) {
            gTextureDragMode = 3;
            SetUICursor(354);
        }
    } else if (dy != 0 && gTextureDragMode == 3) {
        // One percent per pixel, upwards to enlarge: 10 pixels up from zoom 1 gives 1.1. The clamp
        // relies on the presets being in ascending order.
        const float z =
            std::clamp(static_cast<float>((dy * 0.01 + 1.0) * zoom_), zoomPresets_.front(), zoomPresets_.back());
        if (z != zoom_) {
            zoom_ = z;
            ZoomCommand(9);
        }
    }
    if (moved)
        for (CButton* b : {&previewButton_, &alphaButton_})
            if (b->GetSafeHwnd()) b->Invalidate(FALSE);
    return true;
}

// Ends a pan or accepts a pick. The texture already has the picked key from PreviewMove, so
// nothing is written here.
void TextureSetupView::PreviewLeftRelease() {
    gTextureDragMode = 0;
    if (gPickState) {
        SetButtonCheck(400, 0);
        gPickState = 0;
    }
}

// Cancels a running pick by putting the saved key back in the texture, the swatch and an open
// colour box. Returns true when the caller should open the menu.
bool TextureSetupView::PreviewRightRelease(POINT p) {
    if (gPickState) {
        if (QzTexture* t = Edited()) {
            t->SetTransparentColor(gSavedColourKey);
            if (t->IsTransparent()) RedrawLayout();
        }
        if (colourKeyButton_.GetSafeHwnd()) colourKeyButton_.Invalidate(FALSE);
        if (colourBox_)
            colourBox_->SetColor(((gSavedColourKey >> 16) & 0xFF) / 255.0f, ((gSavedColourKey >> 8) & 0xFF) / 255.0f,
                                 (gSavedColourKey & 0xFF) / 255.0f);
        SetButtonCheck(400, 0);
        gPickState = 0;
    }
    // A release within the system's drag distance of the press counts as a click, even if the
    // mouse wandered further in between.
    const bool menu = (gTextureDragMode == 2 || gTextureDragMode == 3) &&
                      std::abs(p.x - gPressPoint.x) < ::GetSystemMetrics(SM_CXDRAG) &&
                      std::abs(p.y - gPressPoint.y) < ::GetSystemMetrics(SM_CYDRAG);
    ::SetCursor(theArrowCursor);
    gTextureDragMode = 0;
    return menu;
}

// ---------------------------------------------------------------- colour key

void TextureSetupView::ToggleColorKey() {
    QzTexture* t = Edited();
    if (!t) return;
    // The button's check runs opposite to the flag: 0 while transparency is on, 1 while it is off.
    // RefreshValues follows the same rule.
    if (t->IsTransparent()) {
        SetButtonCheck(301, 1);
        t->SetTransparent(0);
    } else {
        SetButtonCheck(301, 0);
        t->SetTransparent(1);
        if (alphaButton_.GetSafeHwnd()) alphaButton_.Invalidate(FALSE);
    }
    if (CUIK3DEditorShortcuts* layout = GetLive3DLayout()) layout->RenderViews();
}

// Works as a toggle. The first call saves the key and arms the picker; a second one before a pick
// is accepted restores that key and disarms it.
void TextureSetupView::PickerCommand() {
    QzTexture* t = Edited();
    if (!t) return;
    if (gPickState) {
        t->SetTransparentColor(gSavedColourKey);
        if (t->IsTransparent()) RedrawLayout();
        gPickState = 0;
        SetButtonCheck(400, 0);
    } else {
        gSavedColourKey = static_cast<std::uint32_t>(t->GetTransparentColor());
        gPickState = 1;
        SetButtonCheck(400, 1);
    }
}

// One box at a time for a view. Through the message hook its reports reach HandleViewEvent, which
// passes them to OnColourBoxReport while colourBox_ still points to it.
void TextureSetupView::OpenColorBox() {
    QzTexture* t = Edited();
    if (!t || colourBox_) return;
    const std::uint32_t key = static_cast<std::uint32_t>(t->GetTransparentColor());
    const float r = ((key >> 16) & 0xFF) / 255.0f, g = ((key >> 8) & 0xFF) / 255.0f, b = (key & 0xFF) / 255.0f;
    colourBox_ = new CUIKColorBox(GetWindow());
    colourBox_->SetMessageHook(this);
    colourBox_->SetOriginalColor(r, g, b);
    colourBox_->Show();
    colourBox_->SetColor(r, g, b);
}

void TextureSetupView::DrawSwatch() {
    if (QzTexture* t = Edited())
        DrawColourKeySwatch(colourKeyButton_, static_cast<std::uint32_t>(t->GetTransparentColor()));
}
