// Render contexts: copies between the device's buffers and memory, and
// screen dumps written as 24-bit BMP files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sys/files.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderFunctions.h"
#include "QzRenderContextPrivate.h"
#include "win/wingdi.h"

// Moves pixels between the device's buffers and memory, and saves a buffer as a BMP file. The
// copy, lock and transfer methods are thin calls that share one device function per pair or group,
// told apart by the last argument, and they fail quietly without a device. DumpTo builds on
// CopyFromBuffer: it asks for the size, fetches the image, turns it upside down into a DIB
// section, lets GDI convert that to 24 bits and hands the rows to WriteBmp.
int QzRenderContext::CopyFromBuffer(QZRECT* rect, WYBUFFER_TYPE type, WyImageDesc* desc, void* dest) {
    return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_CopyBuffer, GetWyDevice(), rect, type, desc, dest, 1)
                   : 0;
}

int QzRenderContext::CopyToBuffer(QZRECT* rect, WYBUFFER_TYPE type, WyImageDesc* desc, void* source) {
    return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_CopyBuffer, GetWyDevice(), rect, type, desc, source, 0)
                   : 0;
}

// Locks through the same device function that ReleaseBuffer calls with 0 to unlock, so each
// successful lock needs a release with the same buffer type.
void* QzRenderContext::LockBuffer(WYBUFFER_TYPE type, WyImageDesc* desc) {
    return device_ ? QzRenderCall(&Wy3DFunctionTable::WyDevice_LockBackBuffer, GetWyDevice(), type, desc, 1) : nullptr;
}

void QzRenderContext::ReleaseBuffer(WYBUFFER_TYPE type) {
    if (device_) QzRenderCall(&Wy3DFunctionTable::WyDevice_LockBackBuffer, GetWyDevice(), type, nullptr, 0);
}

// The transfer entry of the function table may be null; the read then returns false, as it does
// without a device. Mode 0 reads, 1 writes and 2 puts over.
bool QzRenderContext::ReadPixels(const QZRECT& rect, std::uint32_t* colours, std::uint32_t* depths) {
    auto transfer = QzRenderFunctions().WyDevice_TransferPixels;
    return device_ && transfer && transfer(GetWyDevice(), &rect, colours, depths, 0) != 0;
}

bool QzRenderContext::WritePixels(const QZRECT& rect, const std::uint32_t* colours, const std::uint32_t* depths) {
    auto transfer = QzRenderFunctions().WyDevice_TransferPixels;
    // The render engine only reads the arrays when it writes.
    return device_ && transfer &&
           transfer(GetWyDevice(), &rect, const_cast<std::uint32_t*>(colours), const_cast<std::uint32_t*>(depths), 1) !=
               0;
}

bool QzRenderContext::PutPixelsOver(const QZRECT& rect, const std::uint32_t* colours, const std::uint32_t* depths) {
    constexpr int kPutOver = 2;
    auto transfer = QzRenderFunctions().WyDevice_TransferPixels;
    return device_ && transfer &&
           transfer(GetWyDevice(), &rect, const_cast<std::uint32_t*>(colours), const_cast<std::uint32_t*>(depths),
                    kPutOver) != 0;
}

namespace {

// Rows of a DIB are padded to whole 32-bit words.
int DibStride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Creates a DIB section whose pixels the caller can address directly. No device context is needed,
// because the colours are plain RGB values and not palette indices. The caller owns the bitmap and
// must delete it; the pixels go with it.
HBITMAP Section(int width, int height, int bits, void** pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

// Storing byte by byte fixes the little-endian order that BMP files and DIB pixels use, whatever
// the alignment of the target.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLittleEndian32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 24-bit rows (bottom-up, as stored in the section) in a BMP file.
bool WriteBmp(const char* file, const std::uint8_t* rows, int width, int height) {
    const int used = width * 3;
    // BMP rows end on a multiple of four bytes: a width of 5 uses 15 bytes and is padded to 16.
    const int padded = (used + 3) & ~3;
    std::FILE* f = zsys::FileOpen(file, "wb");
    if (!f) return false;
    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    // The file size is the 54 header bytes, 14 for the file header and 40 for the info header,
    // plus the padded rows.
    PutLittleEndian32(header + 2, static_cast<std::uint32_t>(54 + padded * height));
    PutLittleEndian32(header + 10, 54);
    PutLittleEndian32(header + 14, 40);
    PutLittleEndian32(header + 18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as bottom-up, which matches the section, so they are
    // written in memory order.
    PutLittleEndian32(header + 22, static_cast<std::uint32_t>(height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    const int stride = DibStride(width, 24);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(padded), 0);
    for (int r = 0; r < height && ok; ++r) {
        std::memcpy(row.data(), rows + static_cast<std::size_t>(r) * stride, static_cast<std::size_t>(used));
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    // Buffered data may reach the disk as late as the close, so a failed close also fails the
    // dump.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace

QZERROR QzRenderContext::DumpTo(const char* file, QZRECT* rect, WYBUFFER_TYPE type) {
    if (!file) return QZERR_INVALIDPARAMETER;
    WyImageDesc desc{};
    // With no destination the call serves as a size query, and its result sizes the buffer for the
    // second call.
    const int bytes = CopyFromBuffer(rect, type, &desc, nullptr);
    if (bytes <= 0) return QZERR_INVALIDPARAMETER;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(bytes));
    if (CopyFromBuffer(rect, type, &desc, image.data()) == 0) return QZERR_INVALIDPARAMETER;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.BytesPerLine <= 0) return QZERR_INVALIDPARAMETER;

    // An odd width is rounded up to an even one, so 101 pixels become 102 in the file.
    const int width = desc.Width + (desc.Width & 1);
    const int height = desc.Height;
    const bool colour = type == WYBUFFER_COLOR;
    // Anything but the colour buffer is widened to 32 bits per pixel, so that its 16-bit values
    // fit whole.
    const int bits = colour ? desc.BitsPerPixel : 32;
    void* sectionBits = nullptr;
    HBITMAP source = Section(width, height, bits, &sectionBits);
    if (!source || !sectionBits) {
        if (source) DeleteObject(source);
        return QZERR_OUTOFMEMORY;
    }
    auto* dib = static_cast<std::uint8_t*>(sectionBits);
    const int stride = DibStride(width, bits);
    // Never read past the buffer the render engine filled.
    const int rows = static_cast<int>(std::min<long long>(height, bytes / desc.BytesPerLine));
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* from = image.data() + static_cast<std::size_t>(r) * desc.BytesPerLine;
        // The engine's first row is the top one and the section's is the bottom one, so row 0 goes
        // to height - 1.
        std::uint8_t* to = dib + static_cast<std::size_t>(height - 1 - r) * stride;
        if (colour) {
            // The two line lengths can differ through padding or the rounded width; the shorter
            // one keeps both the read and the write inside their row.
            const int n = std::min(stride, desc.BytesPerLine);
            std::memcpy(to, from, static_cast<std::size_t>(n));
            // A green mask of 0x7E0 means 5-6-5 pixels, while a 16-bit BI_RGB section holds 5-5-5.
            if (desc.BitsPerPixel == 16 && desc.GreenMask == 0x7E0) {
                for (int x = 0; x + 1 < n; x += 2) {
                    const std::uint16_t p = static_cast<std::uint16_t>(to[x] | (to[x + 1] << 8));
                    // Red and green move down one bit, green loses its lowest bit and blue stays.
                    // Full green 0x07E0 becomes 0x03E0, and white 0xFFFF becomes 0x7FFF.
                    Put16(to + x, static_cast<std::uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)));
                }
            }
        } else {
            // Two bytes are read per pixel and stored in the low half of a 32-bit one. A value of
            // 0x1234 shows as blue 0x34 and green 0x12, with red 0.
            const int n = std::min(width, desc.BytesPerLine / 2);
            for (int x = 0; x < n; ++x)
                PutLittleEndian32(to + 4 * x, static_cast<std::uint32_t>(from[2 * x] | (from[2 * x + 1] << 8)));
        }
    }

    void* outBits = nullptr;
    HBITMAP out = Section(width, height, 24, &outBits);
    bool written = false;
    if (out && outBits) {
        HDC from = CreateCompatibleDC(nullptr);
        HDC to = CreateCompatibleDC(nullptr);
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, out);
        BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
        // GDI may batch drawing calls, so the blit must be finished before the section's memory is
        // read directly.
        GdiFlush();
        // The old bitmaps are selected back first, because a bitmap still selected into a device
        // context cannot be deleted.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        // A file that cannot be opened or written is a failed dump.
        written = WriteBmp(file, static_cast<const std::uint8_t*>(outBits), width, height);
    }
    if (out) DeleteObject(out);
    DeleteObject(source);
    return written ? QZ_OK : QZERR_INVALIDPARAMETER;
}
