// The bitmap-handle face of the library: pictures become DIB sections of the
// window system and DIB sections (or device bitmaps) become pictures.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "pixafel/Pixafel.h"
#include "pixafel/PixafelImage.h"
#include "sys/files.h"
#include "win/windows.h"

namespace {

// Shared by every save. It is atomic because the setter and a save may run on different threads; a
// save reads it once, through CurrentOptions, so a later change affects only the next picture.
std::atomic<int> g_jpegQuality{75};

// Only the quality is set here; tgaRle keeps its default of false, so TGA pictures saved through
// bitmap handles are written without run-length coding.
pixafel::EncodeOptions CurrentOptions() {
    pixafel::EncodeOptions o;
    o.jpegQuality = g_jpegQuality.load();
    return o;
}

// A bottom-up DIB section holding the picture, as bitmaps loaded from files
// always were.
HBITMAP MakeBitmap(const pixafel::Image& img) {
    // BITMAPINFO declares room for a single colour entry, so the header is laid over a zeroed
    // buffer with space for 256. The same space after the header takes either the palette or the
    // three channel masks.
    std::vector<std::uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = img.width;
    h.biHeight = img.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(img.bitsPerPixel);
    h.biCompression = BI_RGB;
    auto* colours = reinterpret_cast<RGBQUAD*>(infoBytes.data() + sizeof(BITMAPINFOHEADER));
    if (img.bitsPerPixel <= 8) {
        h.biClrUsed = static_cast<DWORD>(img.palette.size());
        // Each entry is 0x00RRGGBB: 0x00FF8000 gives blue 0x00, green 0x80 and red 0xFF. The limit
        // of 256 keeps the writes inside infoBytes.
        for (std::size_t i = 0; i < img.palette.size() && i < 256; ++i) {
            colours[i].rgbBlue = static_cast<BYTE>(img.palette[i]);
            colours[i].rgbGreen = static_cast<BYTE>(img.palette[i] >> 8);
            colours[i].rgbRed = static_cast<BYTE>(img.palette[i] >> 16);
        }
    } else if (img.bitsPerPixel == 16 && img.greenMask == 0x07E0) {
        // BI_RGB at 16 bits means 5-5-5, so a 5-6-5 picture must state its masks or its colours
        // would be read wrongly. The masks take the place of the colour table, directly after the
        // header.
        h.biCompression = BI_BITFIELDS;
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(colours, masks, sizeof(masks));
    }
    void* bits = nullptr;
    // The pixel memory in bits belongs to the bitmap and goes away with it, so it is never freed
    // separately here.
    HBITMAP bmp = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    if (!bits) {
        DeleteObject(reinterpret_cast<HGDIOBJ>(bmp));
        return nullptr;
    }
    const std::size_t stride = pixafel::RowBytes(img.width, img.bitsPerPixel);
    auto* dst = static_cast<std::uint8_t*>(bits);
    // Both sides use DWORD-aligned rows, so whole rows are copied, padding included. The order is
    // reversed because the positive biHeight makes the section bottom-up: with height 3, row 0
    // goes to offset 2 * stride.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(dst + stride * static_cast<std::size_t>(img.height - 1 - y), img.Row(y), stride);
    return bmp;
}

// Any bitmap read back as 32-bit pixels through the window system.
bool ReadAs32(HBITMAP bmp, int width, int height, pixafel::Image& out) {
    pixafel::Image img;
    if (!img.Allocate(width, height, 32)) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height asks for the top row first, which is the order of Image, so the pixels
    // land in place without flipping.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    const int lines = GetDIBits(dc, bmp, 0, static_cast<UINT>(height), img.pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A partial transfer counts as failure; out is assigned only when all rows have arrived.
    if (lines != height) return false;
    img.alphaMask = 0;  // device bitmaps hold no alpha
    out = std::move(img);
    return true;
}

// Reads the colour table through a temporary DC, since the window system gives it out only for a
// DIB section selected into one. When the selection fails, n stays 0 and the answer is false.
bool ReadColourTable(HBITMAP bmp, int count, std::vector<std::uint32_t>& palette) {
    // Holds 256 entries, so count must not be larger; ImageFromBitmap caps it before the call.
    RGBQUAD colours[256];
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bmp));
    UINT n = 0;
    if (old) {
        n = GetDIBColorTable(dc, 0, static_cast<UINT>(count), colours);
        // The bitmap belongs to the caller, so it is taken out of the DC again before the DC is
        // deleted.
        SelectObject(dc, old);
    }
    DeleteDC(dc);
    if (n == 0) return false;
    palette.resize(n);
    for (UINT i = 0; i < n; ++i)
        palette[i] = colours[i].rgbBlue | (static_cast<std::uint32_t>(colours[i].rgbGreen) << 8) |
                     (static_cast<std::uint32_t>(colours[i].rgbRed) << 16);
    return true;
}

// Copies the pixels directly when Image can hold their layout, and otherwise has ReadAs32 convert
// them. out is changed only on success.
bool ImageFromBitmap(HBITMAP bmp, pixafel::Image& out) {
    if (!bmp) return false;
    DIBSECTION ds{};
    // The number of bytes returned tells the kinds apart: a DIB section fills the whole
    // DIBSECTION, a device bitmap only the BITMAP at its start.
    const int got = GetObjectA(reinterpret_cast<HGDIOBJ>(bmp), sizeof(ds), &ds);
    if (got <= 0) return false;
    const int width = ds.dsBm.bmWidth;
    const int height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    if (!pixafel::DimensionsAcceptable(width, height)) return false;
    if (got != static_cast<int>(sizeof(DIBSECTION)) || !ds.dsBm.bmBits) return ReadAs32(bmp, width, height, out);

    const int bpp = ds.dsBm.bmBitsPixel;
    const DWORD comp = ds.dsBmih.biCompression;
    // True when Image can hold the pixels unchanged. Paletted and 24-bit pictures have one layout
    // each; 16 and 32 bits depend on the masks checked below.
    bool plain = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
    if (bpp == 16)
        plain = comp == BI_RGB ||
                (ds.dsBitfields[2] == 0x1F && ((ds.dsBitfields[0] == 0x7C00 && ds.dsBitfields[1] == 0x3E0) ||
                                               (ds.dsBitfields[0] == 0xF800 && ds.dsBitfields[1] == 0x7E0)));
    if (bpp == 32)
        plain = comp == BI_RGB ||
                (ds.dsBitfields[0] == 0xFF0000 && ds.dsBitfields[1] == 0xFF00 && ds.dsBitfields[2] == 0xFF);
    if (!plain) return ReadAs32(bmp, width, height, out);

    pixafel::Image img;
    if (!img.Allocate(width, height, bpp)) return false;
    // Blue needs no assignment, because both accepted 16-bit layouts use 0x1F for it.
    if (bpp == 16 && comp == BI_BITFIELDS) {
        img.redMask = ds.dsBitfields[0];
        img.greenMask = ds.dsBitfields[1];
    }
    if (bpp == 32 && comp == BI_BITFIELDS) img.alphaMask = 0;  // three masks: the fourth byte is unused
    if (bpp <= 8) {
        // A biClrUsed of 0 stands for the full table, so a 4-bit bitmap then has 1 << 4 = 16
        // colours.
        const int count = ds.dsBmih.biClrUsed ? static_cast<int>(ds.dsBmih.biClrUsed) : (1 << bpp);
        if (!ReadColourTable(bmp, count > 256 ? 256 : count, img.palette)) return false;
    }
    const std::size_t stride = pixafel::RowBytes(width, bpp);
    const std::size_t srcStride = ds.dsBm.bmWidthBytes > 0 ? static_cast<std::size_t>(ds.dsBm.bmWidthBytes) : stride;
    // Each copy below reads stride bytes from a source row, so shorter source rows are refused.
    if (srcStride < stride) return false;
    const bool topDown = ds.dsBmih.biHeight < 0;
    const auto* bits = static_cast<const std::uint8_t*>(ds.dsBm.bmBits);
    // Image wants the top row first. For a bottom-up bitmap of height 3, y = 0 reads stored row 2
    // and y = 2 reads stored row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(img.Row(y), bits + srcStride * static_cast<std::size_t>(topDown ? y : height - 1 - y), stride);
    out = std::move(img);
    return true;
}

}  // namespace

void WYAddImageSearchPath(const char* folder) {
    if (folder) pixafel::AddSearchPath(zsys::NativePath(folder));
}

void WYRemoveImageSearchPath(const char* folder) {
    if (folder)
        pixafel::RemoveSearchPath(zsys::NativePath(folder));
    else
        pixafel::ClearSearchPaths();
}

int WYFindImageFile(const char* name, char* result, int resultSize) {
    if (!name || !result || resultSize <= 0) return 0;
    std::string found;
    // The search works on machine paths, so the name is converted on the way in and the result on
    // the way out. A path that cannot be converted back counts as not found.
    if (!zsys::ProgramPath(pixafel::FindImageFile(zsys::NativePath(name)), &found)) return 0;
    // The terminator needs a byte too: a path of 8 characters requires resultSize 9. A path that
    // does not fit is never cut short; result stays untouched.
    if (found.empty() || found.size() + 1 > static_cast<std::size_t>(resultSize)) return 0;
    std::memcpy(result, found.c_str(), found.size() + 1);
    return static_cast<int>(found.size());
}

HBITMAP WYLoadBitmap(const char* fileName) {
    if (!fileName || !*fileName) return nullptr;
    pixafel::Image img;
    if (!pixafel::LoadImageFile(zsys::NativePath(fileName), img)) return nullptr;
    return MakeBitmap(img);
}

int WYSaveBitmap(const char* fileName, HBITMAP bitmap) {
    if (!fileName || !*fileName) return 0;
    pixafel::Image img;
    if (!ImageFromBitmap(bitmap, img)) return 0;
    return pixafel::SaveImageFile(zsys::NativePath(fileName), img, CurrentOptions()) ? 1 : 0;
}

HBITMAP WYLoadBitmapFromBuffer(const void* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    pixafel::Image img;
    if (!pixafel::Decode(buffer, static_cast<std::size_t>(size), img)) return nullptr;
    return MakeBitmap(img);
}

BYTE* WYSaveBitmapToBuffer(HBITMAP bitmap, const char* extension, int* size) {
    // Cleared before any check, so each later failure leaves the size at 0.
    if (size) *size = 0;
    if (!extension || !size) return nullptr;
    const pixafel::Format format = pixafel::FormatFromExtension(extension);
    if (format == pixafel::Format::Unknown) return nullptr;
    pixafel::Image img;
    if (!ImageFromBitmap(bitmap, img)) return nullptr;
    std::vector<std::uint8_t> bytes;
    // The upper bound is the largest int, since the size is handed back through an int pointer.
    if (!pixafel::Encode(img, format, bytes, CurrentOptions()) || bytes.size() > 0x7FFFFFFFu) return nullptr;
    // Allocated with malloc to match the free in WYFreeBitmapBuffer; changing one means changing
    // both.
    auto* out = static_cast<BYTE*>(std::malloc(bytes.size()));
    if (!out) return nullptr;
    std::memcpy(out, bytes.data(), bytes.size());
    *size = static_cast<int>(bytes.size());
    return out;
}

void WYFreeBitmapBuffer(void* buffer) { std::free(buffer); }

// Clamped when stored, so WYGetJpegQuality returns the value in effect: setting 0 gives 1 and
// setting 250 gives 100.
void WYSetJpegQuality(int quality) { g_jpegQuality.store(quality < 1 ? 1 : (quality > 100 ? 100 : quality)); }

int WYGetJpegQuality() { return g_jpegQuality.load(); }
