// Exports of textures and 2D sprite images.
#include <cstring>
#include <vector>

#include "Wy3D/Wy3DFunctions.h"
#include "device/WyDevice.h"
#include "interface/GlDriver.h"
#include "objects/WyTexture.h"
#include "pixafel/Pixafel.h"
#include "video/ZelkVideo.h"
#include "win/windows.h"

// Exports that let a caller fill, read, lock and describe a texture's image slots, plus one that
// draws a 2D sprite. Most are thin: they cast the object to WyTexture, check the slot, then work
// on the slot's 32-bit pixels or pass the call on. Images come in as bitmaps through TakeBitmap
// and go out as bitmaps from SlotBitmap. Several of the calls that change pixels raise
// needsUpload. A movie texture has no editable slots, so the calls that write to slots refuse it.
WY3D_DECLARE_EXPORTS()

using namespace wy3d;

namespace {
WyTexture* T(WyObject* o) { return static_cast<WyTexture*>(o); }

// The slot a pixel call names (negative: the current one) when it holds a
// 32-bit image and (x, y) lies inside it; null otherwise.
uint32_t* PixelAt(WyTexture* t, int x, int y, int slot) {
    // A movie's frames are decoded on demand and not kept in slots, so there is no pixel to point
    // at.
    if (t->IsMovie()) return nullptr;
    if (slot < 0) slot = t->currentSlot;
    if (!t->SlotInRange(slot)) return nullptr;
    auto& s = t->slots[static_cast<size_t>(slot)];
    if (s.pixels.empty() || t->format.BitsPerPixel != 32) return nullptr;
    // The step between rows comes from BytesPerLine, not Width. With 400 bytes per line the row is
    // 100 words, so (5, 2) lands at 2 * 100 + 5 = 205.
    const int row = t->format.BytesPerLine / 4;
    if (x < 0 || y < 0 || x >= t->format.Width || y >= t->format.Height) return nullptr;
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(row) + static_cast<size_t>(x);
    // The format belongs to the texture while the pixels belong to the slot, so the index is also
    // checked against this slot's own buffer.
    return i < s.pixels.size() ? &s.pixels[i] : nullptr;
}

// A slot that could not take its image leaves the texture with the slots it
// had before (none at all when it had none).
void UndoSlotGrowth(WyTexture* t, int before) {
    // Callers read the count before growing. If the slot was already in range, this sets the count
    // it already has.
    if (before > 0)
        t->SetSlotCount(before);
    else
        t->ReleaseAllSlots();
}
}  // namespace

// Makes an opaque black image in a slot. The depth argument is ignored: the image is always
// 32-bit.
WY3D_EXPORT int WyTexture_Create(WyObject* o, int width, int height, int /*bpp*/, int slot) {
    WyTexture* t = T(o);
    if (t->IsMovie() || slot < 0 || width <= 0 || height <= 0) return 0;
    const int before = t->slotCount;
    // Growing reaches just far enough to include the slot: with 2 slots, asking for slot 4 makes
    // 5, and a later failure goes back to 2.
    if (slot >= t->slotCount && !t->SetSlotCount(slot + 1)) return 0;
    // A slot that already holds pixels is refused, not overwritten. Load and SetSlotBitmap make no
    // such test.
    if (!t->slots[static_cast<size_t>(slot)].pixels.empty()) {
        t->SetSlotCount(before > 0 ? before : t->slotCount);
        return 0;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The bitmap is TakeBitmap's from here on; no caller in these exports deletes it afterwards,
    // whatever the answer.
    if (!b || !t->TakeBitmap(b, slot)) {
        UndoSlotGrowth(t, before);
        return 0;
    }
    auto& px = t->slots[static_cast<size_t>(slot)].pixels;
    // Alpha 255 with zero colour, so the new image is opaque.
    std::fill(px.begin(), px.end(), 0xFF000000u);
    return 1;
}

WY3D_EXPORT int WyTexture_Load(WyObject* o, const char* file, int slot) {
    WyTexture* t = T(o);
    if (t->IsMovie() || !file || !*file || slot < 0) return 0;
    // The file is read before any slot is added, so one that cannot be loaded leaves the slot
    // count untouched.
    HBITMAP b = WYLoadBitmap(file);
    if (!b) return 0;
    const int before = t->slotCount;
    if (slot >= t->slotCount && !t->SetSlotCount(slot + 1)) {
        DeleteObject(b);
        return 0;
    }
    if (!t->TakeBitmap(b, slot)) {
        UndoSlotGrowth(t, before);
        return 0;
    }
    auto& s = t->slots[static_cast<size_t>(slot)];
    // The name is replaced only once the image is in, so a failed load does not record its file
    // name. The slot owns its copy.
    delete[] s.fileName;
    s.fileName = new char[std::strlen(file) + 1];
    std::strcpy(s.fileName, file);
    t->needsUpload = 1;
    return 1;
}

WY3D_EXPORT int WyTexture_LoadMovie(WyObject* o, const char* file, int, int, int) { return T(o)->LoadMovie(file); }

WY3D_EXPORT int WyTexture_Save(WyObject* o, const char* file, int slot) {
    void* b = SlotBitmap(T(o), slot);
    if (!b) return 0;
    // The image library's answer is the caller's: a failed write is reported.
    const int ok = WYSaveBitmap(file, static_cast<HBITMAP>(b));
    DeleteObject(static_cast<HBITMAP>(b));
    return ok ? 1 : 0;
}

// The bitmap is the caller's to delete, as WyTexture_Save does with its own.
WY3D_EXPORT void* WyTexture_GetSlotBitmap(WyObject* o, int slot) { return SlotBitmap(T(o), slot); }

WY3D_EXPORT int WyTexture_SetSlotBitmap(WyObject* o, void* bitmap, int slot) {
    WyTexture* t = T(o);
    if (t->IsMovie() || !bitmap || slot < 0) return 0;
    const int before = t->slotCount;
    if (slot >= t->slotCount && !t->SetSlotCount(slot + 1)) {
        // TakeBitmap has not been reached, so the handle must be freed here.
        DeleteObject(static_cast<HBITMAP>(bitmap));
        return 0;
    }
    if (!t->TakeBitmap(bitmap, slot)) {
        UndoSlotGrowth(t, before);
        return 0;
    }
    t->needsUpload = 1;
    return 1;
}

WY3D_EXPORT int WyTexture_Restore(WyObject* o) { return T(o)->Restore(0); }
WY3D_EXPORT int WyTexture_SystemToVideoMemory(WyObject* o, WyDevice* d) { return T(o)->SystemToVideoMemory(d, 0, 0); }
WY3D_EXPORT int WyTexture_FreeVideoMemory(WyObject* o) { return T(o)->FreeVideoMemory(); }
WY3D_EXPORT int WyTexture_ReleaseSlot(WyObject* o, int slot) { return T(o)->ReleaseSlot(slot); }

// Gives direct access to the slot's own buffer, without a copy. The pointer lasts only while that
// buffer is neither replaced nor resized, and ReleaseSurfacePtr must follow any writing so that
// needsUpload is raised.
WY3D_EXPORT void* WyTexture_LockSurfacePtr(WyObject* o, int slot) {
    WyTexture* t = T(o);
    if (t->IsMovie() || !t->SlotInRange(slot)) return nullptr;
    auto& px = t->slots[static_cast<size_t>(slot)].pixels;
    return px.empty() ? nullptr : px.data();
}
WY3D_EXPORT int WyTexture_ReleaseSurfacePtr(WyObject* o, int slot) {
    WyTexture* t = T(o);
    if (t->IsMovie() || !t->SlotInRange(slot)) return 0;
    t->slots[static_cast<size_t>(slot)].appliedKey = 0xFF000000u;
    t->needsUpload = 1;
    return 1;
}

// Drawing goes to a separate bitmap, not to the slot's buffer; ReleaseSurfaceDC copies it back.
// The texture remembers a single locked bitmap, so a second lock answers null until the first is
// released.
WY3D_EXPORT void* WyTexture_LockSurfaceDC(WyObject* o, int slot) {
    WyTexture* t = T(o);
    if (!t->SlotInRange(slot) || t->lockedDib) return nullptr;
    HBITMAP dib = nullptr;
    if (t->IsMovie()) {
        if (!t->movie) return nullptr;
        std::vector<uint32_t> px(static_cast<size_t>(t->format.Width) * t->format.Height);
        // For a movie the slot number is the frame to decode.
        if (!zvideo::DecodeFrame(t->movie, slot, px.data())) return nullptr;
        dib = static_cast<HBITMAP>(MakeDib32(px.data(), t->format.Width, t->format.Height));
    } else {
        dib = static_cast<HBITMAP>(SlotBitmap(t, slot));
    }
    if (!dib) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(dib);
        return nullptr;
    }
    // The bitmap the context held at first is kept, because it must be selected back before ours
    // can be deleted.
    t->lockedPrevious = SelectObject(dc, dib);
    t->lockedDib = dib;
    return dc;
}

// Pass the same slot as when locking: the texture does not record it, and the pixels are written
// to the slot named here.
WY3D_EXPORT int WyTexture_ReleaseSurfaceDC(WyObject* o, void* context, int slot) {
    WyTexture* t = T(o);
    if (!t->SlotInRange(slot)) return 0;
    HDC dc = static_cast<HDC>(context);
    HBITMAP dib = static_cast<HBITMAP>(t->lockedDib);
    if (!dib || !dc) return 1;  // nothing locked: nothing to give back
    // GDI does not delete a bitmap that is still selected into a context, so this comes before
    // DeleteObject.
    SelectObject(dc, static_cast<HGDIOBJ>(t->lockedPrevious));
    t->lockedPrevious = nullptr;
    t->lockedDib = nullptr;
    // What was drawn on a movie frame is dropped, since there is no slot to keep it.
    if (!t->IsMovie() && !t->slots[static_cast<size_t>(slot)].pixels.empty()) {
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        // The result is taken only if it still has the texture's size; otherwise the slot keeps
        // its old pixels.
        if (ReadBitmapPixels(dib, w, h, px) && w == t->format.Width && h == t->format.Height) {
            auto& s = t->slots[static_cast<size_t>(slot)];
            s.pixels.swap(px);
            s.appliedKey = 0xFF000000u;
            t->needsUpload = 1;
        }
    }
    DeleteObject(dib);
    DeleteDC(dc);
    return 1;
}

WY3D_EXPORT int WyTexture_GetTextureDesc(WyObject* o, WyTextureDesc* d) {
    if (!d) return 0;
    WyTexture* t = T(o);
    d->Format = t->format;
    d->Transparent = t->transparent;
    d->TransparentColor = t->transparentColor;
    d->AlphaForced = t->alphaForced;
    d->CurrentSlot = t->currentSlot;
    d->SlotCount = t->slotCount;
    d->Reserved13 = 0;
    d->Reserved14 = t->reserved;
    return 1;
}
// Format and Reserved13 are ignored, but the other fields are all taken, so start from a record
// filled by WyTexture_GetTextureDesc and change what is needed.
WY3D_EXPORT int WyTexture_SetTextureDesc(WyObject* o, WyTextureDesc* d) {
    if (!d) return 0;
    WyTexture* t = T(o);
    t->transparent = d->Transparent;
    t->transparentColor = d->TransparentColor;
    t->alphaForced = d->AlphaForced;
    t->SetCurrentSlot(d->CurrentSlot);
    t->SetSlotCount(d->SlotCount);
    t->reserved = d->Reserved14;
    return 1;
}
// A null record just asks whether the texture has a handle.
WY3D_EXPORT int WyTexture_GetVideoTextureDesc(WyObject* o, WyImageDesc* d) {
    WyTexture* t = T(o);
    if (!t->handle) return 0;
    if (d) *d = t->videoFormat;
    return 1;
}
// Keeps its own copy of the wanted format; null withdraws the wish. The video copy is freed
// because it was made before the change.
WY3D_EXPORT int WyTexture_ChangeVideoFormat(WyObject* o, WyImageDesc* d) {
    WyTexture* t = T(o);
    delete t->desiredFormat;
    t->desiredFormat = d ? new WyImageDesc(*d) : nullptr;
    t->FreeVideoMemory();
    return 1;
}
WY3D_EXPORT const char* WyTexture_GetAviFilename(WyObject* o) { return T(o)->movieName; }
// Changes only the recorded name and loads nothing; null clears it.
WY3D_EXPORT int WyTexture_SetSlotFilename(WyObject* o, int slot, const char* name) {
    WyTexture* t = T(o);
    if (t->IsMovie() || !t->SlotInRange(slot)) return 0;
    auto& s = t->slots[static_cast<size_t>(slot)];
    delete[] s.fileName;
    s.fileName = nullptr;
    if (name) {
        s.fileName = new char[std::strlen(name) + 1];
        std::strcpy(s.fileName, name);
    }
    return 1;
}
// The string stays the slot's and dies when the name is next replaced.
WY3D_EXPORT const char* WyTexture_GetSlotFilename(WyObject* o, int slot) {
    WyTexture* t = T(o);
    if (t->IsMovie() || !t->SlotInRange(slot)) return nullptr;
    return t->slots[static_cast<size_t>(slot)].fileName;
}
WY3D_EXPORT int WyTexture_SetAsCurrent(WyObject* o, WyDevice* d) { return T(o)->SetAsCurrent(d, nullptr, 0, nullptr); }
WY3D_EXPORT int WyTexture_SetPixel(WyObject* o, int x, int y, uint32_t colour, int slot) {
    uint32_t* p = PixelAt(T(o), x, y, slot);
    if (!p) return 0;
    *p = colour;
    return 1;
}
WY3D_EXPORT uint32_t WyTexture_GetPixel(WyObject* o, int x, int y, int slot) {
    const uint32_t* p = PixelAt(T(o), x, y, slot);
    // 0 means either a refused position or a pixel whose value is 0.
    return p ? *p : 0;
}
WY3D_EXPORT int WySprite_Draw(WyObject* o, WyDevice* d, int32_t* source, int32_t* destination) {
    // A plain texture (0x401) lacks the sprite bits of 0x10401. The cast below checks nothing
    // itself, so the class is tested first.
    if (!o || !IsObjectOfClass(o, WYCLASS_SPRITE)) return 0;
    return static_cast<WySprite*>(o)->Draw(d, source, destination);
}
