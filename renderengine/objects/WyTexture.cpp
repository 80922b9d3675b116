/*
 * Keeps images in system memory as slots of 32-bit pixels, or decodes them from a movie on demand,
 * and uploads the current one to OpenGL when it is drawn. Drawing enters through SetAsCurrent,
 * which has SystemToVideoMemory make the video copy if there is none, calls Restore when the
 * upload is out of date, and otherwise just binds. Choosing another slot therefore costs nothing
 * until the next use. With a movie loaded, slotCount is the number of frames and the slot vector
 * stays empty, so code must rule out a movie before indexing it. Sprites share the slots and
 * movies but upload through texture handles and draw with a blit.
 */
#include "objects/WyTexture.h"

#include <cstring>
#include <new>

#include "WyArray.h"
#include "device/WyDevice.h"
#include "interface/GlDriver.h"
#include "interface/RenderStates.h"
#include "objects/WyMaterial.h"
#include "video/ZelkVideo.h"
#include "win/windows.h"

using namespace wy3d;

namespace {

// The copy comes from new[], so its owner frees it with delete[]. Null comes back for a null
// string and for a failed allocation.
char* Dup(const char* s) {
    if (!s) return nullptr;
    const size_t n = std::strlen(s) + 1;
    char* d = new (std::nothrow) char[n];
    if (d) std::memcpy(d, s, n);
    return d;
}

// Pixels are words of the form 0xAARRGGBB. On a little-endian machine their bytes lie as blue,
// green, red, alpha, which is what the BGRA uploads below expect.
void SetArgbMasks(WyImageDesc& f) {
    f.AlphaMask = 0xFF000000u;
    f.RedMask = 0x00FF0000u;
    f.GreenMask = 0x0000FF00u;
    f.BlueMask = 0x000000FFu;
}

// The masks of a movie frame's own depth.
void SetMovieMasks(WyImageDesc& f) {
    // 16 bits are treated like 15: five bits a channel and no alpha. The masks describe the
    // movie's own format; decoded frames are 32-bit words regardless.
    if (f.BitsPerPixel == 15 || f.BitsPerPixel == 16) {
        f.RedMask = 0x7C00, f.GreenMask = 0x3E0, f.BlueMask = 0x1F, f.AlphaMask = 0;
    } else if (f.BitsPerPixel == 24 || f.BitsPerPixel == 32) {
        f.RedMask = 0xFF0000, f.GreenMask = 0xFF00, f.BlueMask = 0xFF;
        f.AlphaMask = f.BitsPerPixel == 32 ? 0xFF000000u : 0;
    } else {
        f.RedMask = f.GreenMask = f.BlueMask = f.AlphaMask = 0;
    }
}

// Any mode not listed gives LINEAR. No mode selects a mipmap filter, which would leave the texture
// incomplete, as only level 0 is uploaded.
GLint FilterOf(int32_t mode) { return (mode == 1 || mode == 3 || mode == 5) ? NEAREST : LINEAR; }
GLint WrapOf(int32_t mode) { return (mode == 3 || mode == 4) ? CLAMP : REPEAT; }

// A 32-bit bottom-up DIB section holding top-down pixels.
HBITMAP MakeDib(const uint32_t* pixels, int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A positive height makes the rows bottom-up, so the copy below mirrors them: with h = 4,
    // source row 0 lands in row 3. Rows of 32-bit pixels need no padding.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!b || !bits) return b;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint32_t*>(bits) + static_cast<size_t>(h - 1 - y) * w,
                    pixels + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
    return b;
}

// The pixels of a bitmap of any depth as 32-bit words, top row first.
bool ReadBitmap(HBITMAP b, int& w, int& h, std::vector<uint32_t>& out) {
    BITMAP bm{};
    // Bitmaps without pixels are refused. The height may be negative, so its absolute value is
    // used.
    if (!b || !GetObject(b, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0) return false;
    w = bm.bmWidth;
    h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out.assign(static_cast<size_t>(w) * h, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, b, 0, static_cast<UINT>(h), out.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A partial read counts as a failure. By then w, h and out have been written, so callers may
    // use them only after true.
    return lines == h;
}

}  // namespace

// --- objects -----------------------------------------------------------------------------------

WyTexture::WyTexture(const char* n) : WyObject(n) { classId = WYCLASS_TEXTURE; }

WyTexture::~WyTexture() {
    if (!movie && !movieName) ReleaseAllSlots();
    // A slot holds its file name as a bare pointer, so code that drops slots must free the names
    // first.
    for (Slot& s : slots) delete[] s.fileName;
    slots.clear();
    FreeVideoMemory();
    CloseMovie();
    delete[] movieName;
    movieName = nullptr;
    delete desiredFormat;
    if (Driver().textures) Driver().textures->Remove(this);
}

// Counts the pixels held in system memory, four bytes each: a 256 x 256 slot adds 262144. The
// video copy and the file names are left out.
int WyTexture::GetMemorySize() {
    int size = WyObject::GetMemorySize() + static_cast<int>(sizeof(WyTexture) - sizeof(WyObject));
    for (const Slot& s : slots) size += static_cast<int>(s.pixels.size() * 4);
    return size;
}

// Copies the system-memory side only. The destination gives up its own video copy and gets a new
// one when it is next used.
int WyTexture::Copy(WyObject** destination, const char* n, int f) {
    if (!PrepareCopy(destination, n, WYCLASS_TEXTURE, [](const char* nm) { return new (std::nothrow) WyTexture(nm); }))
        return 0;
    if (!WyObject::Copy(destination, n, f)) return 0;
    auto* d = static_cast<WyTexture*>(*destination);
    // Must come before the releases below, which would otherwise destroy the source's own pixels.
    if (d == this) return 1;
    d->FreeVideoMemory();
    d->CloseMovie();
    for (Slot& s : d->slots) delete[] s.fileName;
    d->slots.clear();
    delete[] d->movieName;
    d->movieName = Dup(movieName);
    d->format = format;
    d->transparent = transparent;
    d->alphaForced = alphaForced;
    d->transparentColor = transparentColor;
    if (movieName) {
        // The slots were just cleared, so the count must agree before LoadMovie runs:
        // ReleaseAllSlots loops on it.
        d->slotCount = 0;
        // Passes the source's name, not the destination's: LoadMovie frees the destination's name
        // before duplicating its argument. The movie is opened again, so the two textures share no
        // movie handle.
        d->LoadMovie(movieName);
        // After LoadMovie, which goes back to frame 0.
        d->currentSlot = currentSlot;
        return 1;
    }
    d->slots.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        // The key and border are written into the pixels themselves, so the record of what was
        // applied has to travel with them.
        d->slots[i].borderDone = slots[i].borderDone;
        d->slots[i].appliedKey = slots[i].appliedKey;
        d->slots[i].pixels = slots[i].pixels;
        d->slots[i].fileName = Dup(slots[i].fileName);
    }
    d->slotCount = slotCount;
    d->currentSlot = currentSlot;
    d->needsUpload = 1;
    return 1;
}

// --- slots ------------------------------------------------------------------------------------

int WyTexture::SetSlotCount(int count) {
    // Shrinking releases the slot at index `count` until enough are gone: from 5 to 3, index 3
    // goes twice and slots 0 to 2 stay. Growing adds slots without pixels. Zero is refused unless
    // there are no slots already; ReleaseAllSlots is the way to empty the texture.
    if (count == slotCount) return 1;
    if (IsMovie() || count <= 0) return 0;
    while (slotCount > count) ReleaseSlot(count);
    if (count > slotCount) {
        slots.resize(static_cast<size_t>(count));
        slotCount = count;
    }
    return 1;
}

int WyTexture::SetCurrentSlot(int slot) {
    if (!SlotInRange(slot)) return 0;
    if (slot == currentSlot) return 1;
    currentSlot = slot;
    // The upload waits for the next use, so switching several times between two draws uploads
    // once.
    needsUpload = 1;
    ForgetParameters();
    return 1;
}

// Later slots move down by one, so indices above the released slot no longer name the same image.
int WyTexture::ReleaseSlot(int slot) {
    if (IsMovie() || !SlotInRange(slot)) return 0;
    delete[] slots[static_cast<size_t>(slot)].fileName;
    slots.erase(slots.begin() + slot);
    --slotCount;
    if (slotCount == 0) {
        slots.clear();
        // With the last slot gone there is no image size left for the next bitmap to match.
        format.Width = format.Height = format.BytesPerLine = format.BitsPerPixel = -1;
    }
    // Keeps the current slot in range: with three slots and slot 2 current, a release makes slot 1
    // current.
    if (currentSlot >= slotCount) currentSlot = slotCount > 0 ? slotCount - 1 : 0;
    return 1;
}

int WyTexture::ReleaseAllSlots() {
    if (IsMovie()) return 1;
    while (slotCount > 0) ReleaseSlot(0);
    return 1;
}

// Takes ownership of the bitmap, which is deleted whether or not it is accepted. The slot index is
// not checked here; the caller must pass one in range.
bool WyTexture::TakeBitmap(void* bitmap, int slot) {
    HBITMAP b = static_cast<HBITMAP>(bitmap);
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    const bool read = ReadBitmap(b, w, h, px);
    DeleteObject(b);
    if (!read) return false;
    // The slots share one format. The first image, or a sole slot's new one, sets it; otherwise
    // the bitmap has to match. With two slots at 64 x 64, a 128 x 128 bitmap is refused.
    const bool adopt = !HasImage() || slotCount <= 1;
    if (!adopt &&
        (w != format.Width || h != format.Height || format.BitsPerPixel != 32 || format.BytesPerLine != w * 4))
        return false;
    if (adopt) {
        format.Width = w;
        format.Height = h;
        format.BitsPerPixel = 32;
        format.BytesPerLine = w * 4;
        SetArgbMasks(format);
    }
    // The bitmap's top byte carries no dependable alpha, so the image starts fully opaque.
    for (uint32_t& p : px) p |= 0xFF000000u;
    Slot& s = slots[static_cast<size_t>(slot)];
    s.pixels.swap(px);
    // No key applied yet: this differs from any transparentColor whose top byte is zero, so the
    // next use applies the key.
    s.appliedKey = 0xFF000000u;
    s.borderDone = 0;
    return true;
}

// Compares the low 24 bits and rewrites the alpha of every pixel. With key 0x00FF00, 0xFF00FF00
// becomes 0x0000FF00 while 0x00123456 becomes 0xFF123456. Since pixels that don't match turn
// opaque again, a new key replaces the old one without reloading the image.
void WyTexture::ApplyColorKey(uint32_t* px, size_t count) const {
    const uint32_t key = transparentColor & 0xFFFFFFu;
    for (size_t i = 0; i < count; ++i) px[i] = (px[i] & 0xFFFFFFu) == key ? (px[i] & 0xFFFFFFu) : (px[i] | 0xFF000000u);
}

// Clears the alpha of the outermost rows and columns. Clamped coordinates outside the image repeat
// its edge pixels, which would smear across the surface if they were opaque. The buffer must hold
// Width x Height pixels.
void WyTexture::ApplyBorder(uint32_t* px) const {
    const int w = format.Width, h = format.Height;
    if (w <= 0 || h <= 0) return;
    for (int x = 0; x < w; ++x) {
        px[x] &= 0xFFFFFFu;
        px[static_cast<size_t>(h - 1) * w + x] &= 0xFFFFFFu;
    }
    for (int y = 0; y < h; ++y) {
        px[static_cast<size_t>(y) * w] &= 0xFFFFFFu;
        px[static_cast<size_t>(y) * w + w - 1] &= 0xFFFFFFu;
    }
}

// --- movies --------------------------------------------------------------------------------------

int WyTexture::LoadMovie(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    // The slots go before the file is opened, so a failed load does not bring the former images
    // back.
    ReleaseAllSlots();
    CloseMovie();
    // The argument must not be this texture's own movieName, which is freed before the copy is
    // made.
    delete[] movieName;
    movieName = Dup(fileName);
    movie = zvideo::OpenMovie(fileName);
    if (!movie) return 0;
    zvideo::MovieInfo info{};
    zvideo::GetMovieInfo(movie, &info);
    movieDecoder = zvideo::HasDecoder(movie) ? 1 : 0;
    // Without a decoder nothing can be shown: the movie is refused.
    if (!movieDecoder || info.frameCount <= 0) {
        CloseMovie();
        return 0;
    }
    // A trial decode whose pixels are thrown away: a movie whose first frame fails is refused
    // before the format is touched.
    std::vector<uint32_t> first(static_cast<size_t>(info.width) * info.height);
    if (!zvideo::DecodeFrame(movie, 0, first.data())) {
        CloseMovie();
        return 0;
    }
    format.Width = info.width;
    format.Height = info.height;
    format.BitsPerPixel = info.bitsPerPixel;
    format.BytesPerLine = info.bytesPerLine;
    SetMovieMasks(format);
    slots.clear();
    // Frames count as slots, so SetCurrentSlot and SlotInRange work for movies unchanged.
    slotCount = info.frameCount;
    currentSlot = 0;
    needsUpload = 1;
    return 1;
}

// Leaves the name, the format and slotCount alone; callers that need them reset do it themselves.
// A second call has no movie left to close.
void WyTexture::CloseMovie() {
    if (movie) zvideo::CloseMovie(movie);
    movie = nullptr;
    movieDecoder = 0;
}

// Decodes from the movie on each call, so the key and border are applied afresh and need no record
// as slots do.
bool WyTexture::ConvertedFrame(int frame, bool border, std::vector<uint32_t>& out) {
    if (!movie || !movieDecoder || frame < 0 || frame >= slotCount) return false;
    out.assign(static_cast<size_t>(format.Width) * format.Height, 0);
    if (!zvideo::DecodeFrame(movie, frame, out.data())) return false;
    // The key comes before the border, because it sets the alpha of every pixel and would make the
    // edge opaque again.
    if (transparent) ApplyColorKey(out.data(), out.size());
    if (border) ApplyBorder(out.data());
    return true;
}

void WyTexture::LoadMovieFrame(int frame, int clamp) {
    std::vector<uint32_t> px;
    // When decoding fails, nothing is uploaded and the texture keeps its previous picture.
    if (!ConvertedFrame(frame, clamp != 0, px)) return;
    UploadPixels(px.data(), 0);
}

// --- video memory ---------------------------------------------------------------------------

void WyTexture::UploadPixels(const uint32_t* px, int rowLength) {
    GlFunctions& gl = Gl();
    gl.PixelStorei(UNPACK_ROW_LENGTH, rowLength);
    gl.PixelZoom(1, 1);
    gl.TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(internalFormat), format.Width, format.Height, 0, BGRA_EXT,
                  UNSIGNED_BYTE, px);
}

void WyTexture::SetParameters(int clamp) {
    GlFunctions& gl = Gl();
    const GLint wrap = clamp ? CLAMP : REPEAT;
    gl.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, wrap);
    const GLfloat border[4] = {0, 0, 0, 0};
    gl.TexParameterfv(TEXTURE_2D, TEXTURE_BORDER_COLOR, border);
    gl.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, LINEAR);
    gl.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, LINEAR);
    // SetAsCurrent compares against these to avoid needless calls, so they must change together
    // with the OpenGL state.
    cachedWrap = wrap;
    cachedBorder = 0;
    cachedMin = cachedMag = LINEAR;
}

int WyTexture::Restore(int clamp) {
    GlFunctions& gl = Gl();
    if (!gl.Bound()) return 0;
    // Video memory is unavailable for now: the upload stays pending for a later use, and this is
    // not reported as a failure.
    if (gl.TextureMemoryValid && !gl.TextureMemoryValid()) {
        needsUpload = 1;
        return 1;
    }
    needsUpload = 0;
    if (!handle) return 0;
    if (!SlotInRange(currentSlot)) return 1;
    gl.BindTexture(TEXTURE_2D, handle);
    if (IsMovie()) {
        LoadMovieFrame(currentSlot, clamp);
    } else {
        Slot& s = slots[static_cast<size_t>(currentSlot)];
        if (s.pixels.empty()) return 0;
        // Applied in place, and again only when the key has changed since the last time.
        if (transparent && s.appliedKey != transparentColor) {
            ApplyColorKey(s.pixels.data(), s.pixels.size());
            s.appliedKey = transparentColor;
        }
        if (clamp && !s.borderDone) {
            ApplyBorder(s.pixels.data());
            s.borderDone = 1;
        }
        UploadPixels(s.pixels.data(), 0);
    }
    gl.BindTexture(TEXTURE_2D, handle);
    SetParameters(clamp);
    return 1;
}

namespace {
uint32_t InternalFormatFor(const WyImageDesc& f) {
    int a = 0;
    WyGetBitCounts(&f, &a, nullptr, nullptr, nullptr);
    // For 16 bits the alpha depth chooses: 4 bits give 0x8056, 1 bit 0x8057, any other 0x8058.
    // Depths of 24 and 32 give 0x8058.
    const int bits = f.BitsPerPixel;
    uint32_t code;
    if (bits < 8 || bits > 32)
        code = static_cast<uint32_t>(bits / 8);
    else if (bits == 8)
        code = a ? 0x8055 : 1;
    else if (bits == 16)
        code = a == 4 ? 0x8056 : a == 1 ? 0x8057 : 0x8058;
    else if (bits == 24 || bits == 32)
        code = 0x8058;
    else
        code = static_cast<uint32_t>(bits / 8);
    // Small codes are replaced by the default: 8 bits without alpha yields 1, and 4 bits yields 4
    // / 8 = 0, so both end as 0x8057.
    return code < 5 ? 0x8057 : code;
}
}  // namespace

int WyTexture::SystemToVideoMemory(WyDevice* device, int clamp, int force) {
    GlFunctions& gl = Gl();
    if (!gl.Bound() || !SlotInRange(currentSlot) || !HasImage()) return 0;
    // An existing texture is refreshed under its name; `force` makes a new one regardless.
    if (!force && handle && gl.IsTexture(handle)) return Restore(clamp);
    internalFormat = 0x8057;
    // Remembered so that FreeVideoMemory can make the right context current.
    videoDevice = device;
    GLuint name = 0;
    gl.GenTextures(1, &name);
    handle = name;
    if (desiredFormat) internalFormat = InternalFormatFor(*desiredFormat);
    TextureFormatFromCode(internalFormat, &videoFormat);
    // Only the pixel layout of the video format is recorded, not a size.
    videoFormat.Width = videoFormat.Height = videoFormat.BytesPerLine = 0;
    // A generated name becomes a texture when it is first bound, which Restore does before
    // uploading.
    return Restore(clamp);
}

int WyTexture::FreeVideoMemory() {
    GlFunctions& gl = Gl();
    if (handle && gl.Bound()) {
        // The device may be gone already; its context is only needed when it
        // is still there.
        if (videoDevice && IsObjectOfClass(videoDevice, WYCLASS_DEVICE)) videoDevice->MakeContextCurrent();
        const GLuint name = handle;
        gl.DeleteTextures(1, &name);
    }
    // Forgotten even when OpenGL is not bound; a zero handle makes the next SetAsCurrent build the
    // video copy again.
    handle = 0;
    videoDevice = nullptr;
    ForgetParameters();
    return 1;
}

int WyTexture::SetAsCurrent(WyDevice* device, void* /*reserved*/, int clamp, WyMaterial* material) {
    GlFunctions& gl = Gl();
    if (!gl.Bound()) return 0;
    if (!HasImage()) {
        SetTextureEnable(0);
        return 0;
    }
    if (!handle || !gl.IsTexture(handle)) SystemToVideoMemory(device, clamp, 0);
    if (!handle) {
        SetTextureEnable(0);
        return 0;
    }
    // Null for a movie, whose frames have no slot to inspect.
    const Slot* s = !IsMovie() && SlotInRange(currentSlot) ? &slots[static_cast<size_t>(currentSlot)] : nullptr;
    // Three things call for an upload: a pending one, a border wanted but not yet drawn, or a key
    // that differs from the one in the pixels. Otherwise binding is enough.
    if (needsUpload)
        Restore(clamp);
    else if (s && ((clamp && !s->borderDone) || (transparent && s->appliedKey != transparentColor)))
        Restore(clamp);
    else
        gl.BindTexture(TEXTURE_2D, handle);
    // Both the key and the border mark hidden pixels by zero alpha, so either one needs the alpha
    // test.
    if (transparent || clamp) {
        SetAlphaTestEnable(1);
        SetAlphaTest(5, 0);
    } else {
        SetAlphaTestEnable(0);
    }
    // These calls change the bound texture, so they follow the bind above. Without a material, the
    // settings left by the last use stay in force.
    if (material) {
        const GLint mn = FilterOf(material->minFilter), mg = FilterOf(material->magFilter);
        const GLint wrap = WrapOf(material->addressMode);
        if (mn != cachedMin) gl.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, cachedMin = mn);
        if (mg != cachedMag) gl.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, cachedMag = mg);
        if (static_cast<int32_t>(material->borderColor) != cachedBorder) {
            const uint32_t c = material->borderColor;
            // Reorders packed alpha, red, green, blue into the red, green, blue, alpha that OpenGL
            // takes: 0x80FF0000 becomes 1, 0, 0, 0.502.
            const GLfloat v[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                                  (c >> 24) / 255.0f};
            gl.TexParameterfv(TEXTURE_2D, TEXTURE_BORDER_COLOR, v);
            cachedBorder = static_cast<int32_t>(c);
        }
        // The material's address mode has the last word: even after an upload with clamp, a
        // repeating material sets REPEAT.
        if (wrap != cachedWrap) {
            gl.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, wrap);
            gl.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, wrap);
            cachedWrap = wrap;
        }
        SetTextureMapBlend(static_cast<uint32_t>(material->textureBlend));
    }
    SetTextureEnable(1);
    return 1;
}

// --- 2D sprite images ---------------------------------------------------------------------------

WySprite::WySprite(const char* n) : WyTexture(n) { classId = WYCLASS_SPRITE; }

// Creates a missing destination here, as a sprite. The texture's Copy then finds one present; on
// its own it would refuse, because it creates only for an object of exactly its own class.
int WySprite::Copy(WyObject** destination, const char* n, int f) {
    if (!PrepareCopy(destination, n, WYCLASS_SPRITE, [](const char* nm) { return new (std::nothrow) WySprite(nm); }))
        return 0;
    return WyTexture::Copy(destination, n, f);
}

// Like the texture's Restore, but no border is drawn and no filter or wrap is set. A slot without
// pixels answers 1 here, not 0.
int WySprite::Restore(int /*clamp*/) {
    GlFunctions& gl = Gl();
    if (!gl.Bound()) return 0;
    if (gl.TextureMemoryValid && !gl.TextureMemoryValid()) {
        needsUpload = 1;
        return 1;
    }
    needsUpload = 0;
    if (!handle) return 0;
    if (!SlotInRange(currentSlot)) return 1;
    gl.BindTextureHandle(handle);
    if (IsMovie()) {
        LoadMovieFrame(currentSlot, 0);
        return 1;
    }
    Slot& s = slots[static_cast<size_t>(currentSlot)];
    if (s.pixels.empty()) return 1;
    if (transparent && s.appliedKey != transparentColor) {
        ApplyColorKey(s.pixels.data(), s.pixels.size());
        s.appliedKey = transparentColor;
    }
    // The row length is in pixels, hence the division by four bytes: 1024 bytes a line is 256
    // pixels.
    gl.PixelStorei(UNPACK_ROW_LENGTH, format.BytesPerLine / 4);
    gl.PixelZoom(1, 1);
    gl.TexImage(internalFormat, format.Width, format.Height, BGRA_EXT, UNSIGNED_BYTE, s.pixels.data());
    return 1;
}

int WySprite::SystemToVideoMemory(WyDevice* device, int clamp, int force) {
    GlFunctions& gl = Gl();
    if (!gl.Bound() || !SlotInRange(currentSlot)) return 0;
    if (!force && handle && gl.IsTextureHandleValid(handle)) return Restore(clamp);
    internalFormat = 0x8057;
    videoDevice = device;
    uint32_t h = 0;
    gl.GenTextureHandles(1, &h);
    handle = h;
    if (desiredFormat) internalFormat = InternalFormatFor(*desiredFormat);
    TextureFormatFromCode(internalFormat, &videoFormat);
    videoFormat.Width = videoFormat.Height = videoFormat.BytesPerLine = 0;
    return Restore(clamp);
}

// The delete function is an optional entry point, so it is tested before the call.
int WySprite::FreeVideoMemory() {
    if (handle && Gl().DeleteTextureHandles) Gl().DeleteTextureHandles(1, &handle);
    handle = 0;
    videoDevice = nullptr;
    ForgetParameters();
    return 1;
}

void WySprite::LoadMovieFrame(int frame, int /*clamp*/) {
    std::vector<uint32_t> px;
    if (!ConvertedFrame(frame, false, px)) return;
    // Uses the width rather than BytesPerLine, which describes the movie's own depth: at 24 bits,
    // 100 pixels may take 300 bytes, and 300 / 4 would give rows of 75.
    Gl().PixelStorei(UNPACK_ROW_LENGTH, format.Width);
    Gl().PixelZoom(1, 1);
    Gl().TexImage(internalFormat, format.Width, format.Height, BGRA_EXT, UNSIGNED_BYTE, px.data());
}

// Ignores the material and leaves texturing to be switched on by Draw.
int WySprite::SetAsCurrent(WyDevice* device, void*, int clamp, WyMaterial*) {
    GlFunctions& gl = Gl();
    if (!gl.Bound()) return 0;
    if (!handle || !gl.IsTextureHandleValid(handle)) SystemToVideoMemory(device, clamp, 0);
    const Slot* s = !IsMovie() && SlotInRange(currentSlot) ? &slots[static_cast<size_t>(currentSlot)] : nullptr;
    if (needsUpload || (s && transparent && s->appliedKey != transparentColor))
        Restore(clamp);
    else
        gl.BindTextureHandle(handle);
    if (transparent) {
        SetAlphaTestEnable(1);
        SetAlphaTest(5, 0);
    } else {
        SetAlphaTestEnable(0);
    }
    return 1;
}

// Rectangles are left, top, right, bottom. A null source means the whole image; a null destination
// places it at its own size in the window's corner.
int WySprite::Draw(WyDevice* device, const int32_t* source, const int32_t* destination) {
    if (slotCount <= 0 || !SlotInRange(currentSlot) || !device || !Gl().Bound()) return 0;
    int32_t src[4] = {0, 0, format.Width, format.Height};
    int32_t dst[4] = {0, 0, format.Width, format.Height};
    if (source) std::memcpy(src, source, sizeof src);
    if (destination) std::memcpy(dst, destination, sizeof dst);
    const int dw = device->windowSize[0], dh = device->windowSize[1];
    // Entirely outside the window: nothing is drawn and 0 is answered.
    if (dst[0] > dw || dst[1] > dh || dst[2] < 0 || dst[3] < 0) return 0;
    // Source pixels per destination pixel, taken before the clipping below changes either
    // rectangle.
    const float sx = static_cast<float>(src[2] - src[0]) / static_cast<float>(dst[2] - dst[0]);
    const float sy = static_cast<float>(src[3] - src[1]) / static_cast<float>(dst[3] - dst[1]);
    if (dst[2] > dw) {
        // Cuts the source in proportion. In a window 640 wide, a destination of 600..700 fed from
        // 0..50 has a scale of 0.5: the 60 pixels outside take 30 off the source, leaving 0..20
        // for 600..640.
        src[2] += static_cast<int32_t>(static_cast<float>(dw - dst[2]) * sx);
        dst[2] = dw;
    }
    if (dst[3] > dh) {
        src[3] += static_cast<int32_t>(static_cast<float>(dh - dst[3]) * sy);
        dst[3] = dh;
    }
    if (dst[0] < 0) {
        // Moves the source's left edge inwards: a destination starting at -20 with a scale of 0.5
        // starts reading at source column 10.
        src[0] -= static_cast<int32_t>(static_cast<float>(dst[0]) * sx);
        dst[0] = 0;
    }
    if (dst[1] < 0) {
        src[1] -= static_cast<int32_t>(static_cast<float>(dst[1]) * sy);
        dst[1] = 0;
    }
    SetAlphaBlendEnable(0);
    SetFogEnable(0);
    SetZWriteEnable(0);
    SetZEnable(0);
    SetTextureMapBlend(2);
    SetTextureEnable(1);
    SetCullMode(1);
    SetFillMode(3);
    SetAsCurrent(device, nullptr, 0, nullptr);
    Gl().Color4f(1, 1, 1, 1);
    if (Gl().Blit) Gl().Blit(src, dst);
    // Only the depth test is switched back on. Blending, fog, depth writes, culling and fill mode
    // stay as set above, so whatever draws next has to set its own.
    SetZEnable(1);
    return 1;
}

namespace wy3d {
int SetTextureCurrent(WyDevice* device, WyTexture* texture, int clamp, WyMaterial* material) {
    return texture ? texture->SetAsCurrent(device, nullptr, clamp, material) : 0;
}
}  // namespace wy3d

// Helpers of the texture exports.
namespace wy3d {
// Builds a new bitmap that the caller must delete. The pixels are the stored ones, with any key or
// border already applied to their alpha.
void* SlotBitmap(WyTexture* t, int slot) {
    if (t->IsMovie() || !t->SlotInRange(slot)) return nullptr;
    const auto& s = t->slots[static_cast<size_t>(slot)];
    if (s.pixels.empty()) return nullptr;
    return MakeDib(s.pixels.data(), t->format.Width, t->format.Height);
}
void* MakeDib32(const uint32_t* pixels, int w, int h) { return MakeDib(pixels, w, h); }
// Unlike TakeBitmap, leaves the bitmap to its owner.
bool ReadBitmapPixels(void* b, int& w, int& h, std::vector<uint32_t>& out) {
    return ReadBitmap(static_cast<HBITMAP>(b), w, h, out);
}
}  // namespace wy3d
