// Bitmaps inside state chunks: file images made by the image library, and
// the engine's own record of coded colour planes.
#include <cstring>
#include <new>

#include "Qz2/QzStateChunk.h"
#include "WyImage.h"
#include "core/QzBitmapCodec.h"
#include "pixafel/Pixafel.h"
#include "win/wingdi.h"

namespace {

using qzcodec::Bytes;

// Pictures larger than this are refused when read back: a damaged record
// must not ask for gigabytes. The writers store any picture they are given.
constexpr std::int64_t kMaxSide = 32768;
// The limit is 67,108,864 pixels, so 8192 x 8192 is just accepted, and a picture 32768 wide may be
// at most 2048 high. At four bytes a pixel the largest result takes 256 MiB.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// The sides are taken as 64-bit values, so the product of two 32-bit sizes read from a chunk
// cannot overflow before it is compared.
bool SizeAcceptable(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// The writers' test sets no upper limit, so a picture can be stored that the readers then refuse
// through SizeAcceptable.
bool HasPixels(std::int64_t w, std::int64_t h) { return w > 0 && h > 0; }

// An empty mask has to return early, because the loop would never meet a set bit. For 0x7C00 the
// result is 10.
int TrailingZeros(std::uint32_t mask) {
    if (!mask) return 0;
    int n = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Each pass clears the lowest set bit, so the loop runs once per set bit: 5 times for 0x7C00.
int BitCount(std::uint32_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// Brings one masked field to eight bits by shifting alone. A full 5-bit field of 31 becomes 31 <<
// 3 = 248, not 255; a field wider than eight bits loses its low bits. The bits of the mask must be
// adjacent, since the width is taken from their count.
std::uint8_t Widen(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) return 0;
    int bits = BitCount(mask);
    std::uint32_t v = (pixel & mask) >> TrailingZeros(mask);
    return static_cast<std::uint8_t>(bits >= 8 ? v >> (bits - 8) : v << (8 - bits));
}

struct Planes {
    Bytes p[4];  // three colour planes and alpha
};

// The bitmap-handle form stores its planes through every coder; the
// image-description form only raw or through the DCT coder, and with any
// other mode stores no plane at all.
enum class Form { Handle, Description };

// The low four bits of the mode choose the coder: 0 raw, 1 DCT, 2 arithmetic, 4 Huffman. Writer
// and reader both ask here, so they agree on whether three plane buffers follow the mode. Changing
// the answer for one side only would put the reader out of step.
bool StoresPlanes(int mode, Form form) {
    const int kind = mode & 0xF;
    return kind == 0 || kind == 1 || (form == Form::Handle && (kind == 2 || kind == 4));
}

// Pixels of `bpp` bits, rows given by `row(y)`; planes in row order.
template <typename RowFn>
bool Extract(int w, int h, int bpp, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, RowFn row,
             Planes& out) {
    // Refused before any plane is allocated. Callers rely on the false result to write an empty
    // record instead of a header.
    if (bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (auto& plane : out.p) plane.assign(n, 0);
    // 15-bit pixels occupy two bytes, but 15 / 8 would give 1.
    int bytes = bpp == 15 ? 2 : bpp / 8;
    std::size_t at = 0;
    for (int y = 0; y < h; ++y) {
        // The source pointer is fetched anew for each row, so padding and row direction are left
        // to `row`, while `at` runs on through the planes without gaps.
        const std::uint8_t* src = row(y);
        for (int x = 0; x < w; ++x, ++at, src += bytes) {
            // Two-byte pixels are put together low byte first and split by the masks. Deeper
            // pixels are split by byte position in memory, and the masks play no part.
            if (bytes == 2) {
                std::uint32_t pixel = static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8);
                out.p[0][at] = Widen(pixel, r);
                out.p[1][at] = Widen(pixel, g);
                out.p[2][at] = Widen(pixel, b);
                out.p[3][at] = Widen(pixel, a);
            } else {
                out.p[0][at] = src[0];
                out.p[1][at] = src[1];
                out.p[2][at] = src[2];
                out.p[3][at] = bytes == 4 ? src[3] : 0;
            }
        }
    }
    return true;
}

// The alpha plane is written whole, w x h bytes, whatever the mode.
void WritePlanes(QzStateChunk& chunk, Planes& planes, int w, int h, int mode, int quality, Form form, bool alpha) {
    // The normalized mode is the one stored and used for coding. Writing the caller's value
    // instead could make the reader pick another coder.
    mode = qzcodec::NormalizeMode(mode, w, h);
    quality = qzcodec::NormalizeQuality(quality);
    chunk.WriteDword(static_cast<std::uint32_t>(mode));
    int kind = mode & 0xF;
    if (StoresPlanes(mode, form)) {
        for (int i = 0; i < 3; ++i) {
            Bytes& plane = planes.p[i];
            // The quantized plane replaces the full one before coding, so the coders below work on
            // its size. The reader expects QuantizedSize(w, h) bytes in its place.
            if (mode & qzcodec::kModeQuantize) plane = qzcodec::Quantize(plane.data(), w, h);
            Bytes stream;
            switch (kind) {
            case 0:
                // Swapping hands the raw plane over without copying it.
                stream.swap(plane);
                break;
            case 1:
                stream = qzcodec::DctEncode(plane.data(), w, h, quality);
                break;
            case 2:
                stream = qzcodec::ArithmeticEncode(plane.data(), plane.size());
                break;
            default:
                stream = qzcodec::HuffmanEncode(plane.data(), plane.size());
                break;
            }
            // Swapping with a temporary gives the plane's memory back before the next one is
            // coded; clear() would keep the capacity.
            Bytes().swap(plane);
            chunk.WriteBuffer(static_cast<std::int32_t>(stream.size()), stream.data());
        }
    }
    // An alpha buffer is written in either case, empty when there is no alpha, because ReadPlanes
    // reads one after the colour planes whatever the form.
    if (alpha)
        chunk.WriteBuffer(static_cast<std::int32_t>(planes.p[3].size()), planes.p[3].data());
    else
        chunk.WriteBuffer(0, nullptr);
}

// Reads the mode and the planes of a record; planes that do not decode stay
// zero, as do all three when the mode stores none. False when planes were
// stored and none of them decodes.
bool ReadPlanes(QzStateChunk& chunk, int w, int h, Planes& out, Form form) {
    // The callers must have passed w and h through SizeAcceptable first, as the sizes worked out
    // here come straight from the record.
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    int mode = static_cast<int>(chunk.ReadDword());
    int kind = mode & 0xF;
    bool quantized = (mode & qzcodec::kModeQuantize) != 0;
    std::size_t coded = quantized ? qzcodec::QuantizedSize(w, h) : n;
    // The planes are made only once one of them decodes: a damaged record
    // must not cost a picture of the size it claims.
    const bool stored = StoresPlanes(mode, form);
    // A mode that stores no planes counts as decoded, so such a record yields a picture of zeros
    // and not a failure.
    bool decoded = !stored;
    if (stored) {
        for (int i = 0; i < 3; ++i) {
            void* data = nullptr;
            // The buffer returned here is owned by this loop and freed below. All three are read
            // even when one fails, so that the next read starts at the right place.
            std::int32_t size = chunk.ReadBuffer(&data);
            auto* bytes = static_cast<std::uint8_t*>(data);
            Bytes plane;
            bool ok = false;
            if (bytes && size > 0) {
                std::size_t length = static_cast<std::size_t>(size);
                switch (kind) {
                case 0:
                    // A raw plane may be longer than needed and the surplus is ignored; a shorter
                    // one is refused. The arithmetic and Huffman coders must yield exactly the
                    // expected length.
                    ok = length >= coded;
                    if (ok) plane.assign(bytes, bytes + coded);
                    break;
                case 1:
                    ok = !quantized && qzcodec::DctDecode(bytes, length, w, h, plane);
                    break;
                case 2:
                    ok = qzcodec::ArithmeticDecode(bytes, length, plane, coded) && plane.size() == coded;
                    break;
                default:
                    ok = qzcodec::HuffmanDecode(bytes, length, plane, coded) && plane.size() == coded;
                    break;
                }
            }
            delete[] bytes;
            // The plane stays empty, which marks it for zero filling if another plane decodes.
            if (!ok) continue;
            if (quantized) {
                Bytes flat;
                if (qzcodec::Dequantize(plane.data(), plane.size(), w, h, flat) && flat.size() == n) {
                    out.p[i].swap(flat);
                    decoded = true;
                }
            } else if (plane.size() == n) {
                out.p[i].swap(plane);
                decoded = true;
            }
        }
    }
    void* alpha = nullptr;
    std::int32_t size = chunk.ReadBuffer(&alpha);
    if (decoded) {
        // Fills whatever is still empty. If only the second plane decoded, the first, third and
        // alpha planes become n zeros, so callers can index all four up to n.
        for (auto& plane : out.p)
            if (plane.size() != n) plane.assign(n, 0);
        if (form == Form::Description && alpha && static_cast<std::size_t>(size) >= n)
            std::memcpy(out.p[3].data(), alpha, n);
    }
    delete[] static_cast<std::uint8_t*>(alpha);
    return decoded;
}

}  // namespace

// The record is the image size followed by the image as a buffer. When there is no image, two zero
// dwords take their places, and ReadBitmap then returns null.
void QzStateChunk::WriteBitmap(HBITMAP bitmap, const char* extension) {
    if (!GetCursor()) return;
    int size = 0;
    BYTE* image = bitmap ? WYSaveBitmapToBuffer(bitmap, extension, &size) : nullptr;
    if (!image || size <= 0) {
        if (image) WYFreeBitmapBuffer(image);
        WriteDword(0);
        WriteDword(0);
        return;
    }
    WriteDword(static_cast<std::uint32_t>(size));
    WriteBuffer(size, image);
    // The image came from the image library and goes back through its own release function, once
    // WriteBuffer has finished with it.
    WYFreeBitmapBuffer(image);
}

HBITMAP QzStateChunk::ReadBitmap() {
    if (!GetCursor()) {
        ReadBuffer(nullptr);  // reports the read error
        return nullptr;
    }
    // The leading size is only stepped over; the length that counts is the one ReadBuffer returns.
    ReadDword();
    void* buffer = nullptr;
    std::int32_t size = ReadBuffer(&buffer);
    if (!buffer || size < 1) return nullptr;
    HBITMAP bitmap = WYLoadBitmapFromBuffer(buffer, size);
    delete[] static_cast<std::uint8_t*>(buffer);
    return bitmap;
}

void QzStateChunk::WriteCompressedBitmap(HBITMAP bitmap, int mode, int quality) {
    if (!GetCursor()) return;
    BITMAP bm{};
    // GetObject gives a bits pointer only for DIB sections. Other bitmaps have none and are stored
    // as empty.
    if (!bitmap || GetObject(reinterpret_cast<HGDIOBJ>(bitmap), sizeof bm, &bm) == 0 || !bm.bmBits ||
        !HasPixels(bm.bmWidth, bm.bmHeight)) {
        // A zero depth is the whole empty record: the readers stop at it and expect no size, masks
        // or planes.
        WriteDword(0);
        return;
    }
    int bpp = bm.bmBitsPixel;
    int w = bm.bmWidth, h = bm.bmHeight;
    bool low = bpp == 15 || bpp == 16;
    std::uint32_t r = low ? 0x7C00 : 0xFF0000, g = low ? 0x3E0 : 0xFF00, b = low ? 0x1F : 0xFF;
    // Depths of 1 and 4 bits give 0 here and so pass the size test below; Extract is what turns
    // them down.
    int bytes = bpp == 15 ? 2 : bpp / 8;
    // The bits are taken pixel after pixel from their first byte on.
    const auto* bits = static_cast<const std::uint8_t*>(bm.bmBits);
    std::size_t available = static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(h);
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(bytes) > available) {
        WriteDword(0);
        return;
    }
    Planes planes;
    auto row = [&](int y) { return bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * bytes; };
    // Planes are read with low-depth masks given in the record's own form.
    if (!Extract(w, h, bpp, r, g, b, 0, row, planes)) {
        WriteDword(0);
        return;
    }
    WriteDword(static_cast<std::uint32_t>(bpp));
    WriteDword(static_cast<std::uint32_t>(w));
    WriteDword(static_cast<std::uint32_t>(h));
    // The alpha mask's place, always zero in the handle form. It keeps the seven header fields in
    // the same order as in the image-description form.
    WriteDword(0);
    WriteDword(r);
    WriteDword(g);
    WriteDword(b);
    WritePlanes(*this, planes, w, h, mode, quality, Form::Handle, false);
}

void QzStateChunk::WriteCompressedBitmap(const WyImageDesc* desc, const void* pixels, int mode, int quality) {
    if (!GetCursor()) return;
    if (!desc || !pixels || !HasPixels(desc->Width, desc->Height) || desc->BytesPerLine == 0) {
        WriteDword(0);
        return;
    }
    int w = desc->Width, h = desc->Height;
    const auto* base = static_cast<const std::uint8_t*>(pixels);
    std::ptrdiff_t pitch = desc->BytesPerLine;
    // From the last row upwards, one pitch at a time.
    auto row = [&](int y) { return base + static_cast<std::ptrdiff_t>(h - 1 - y) * pitch; };
    Planes planes;
    if (!Extract(w, h, desc->BitsPerPixel, desc->RedMask, desc->GreenMask, desc->BlueMask, desc->AlphaMask, row,
                 planes)) {
        WriteDword(0);
        return;
    }
    WriteDword(static_cast<std::uint32_t>(desc->BitsPerPixel));
    WriteDword(static_cast<std::uint32_t>(w));
    WriteDword(static_cast<std::uint32_t>(h));
    WriteDword(desc->AlphaMask);
    WriteDword(desc->RedMask);
    WriteDword(desc->GreenMask);
    WriteDword(desc->BlueMask);
    // Alpha is stored only when the description has an alpha mask. The fourth byte of a 32-bit
    // picture without one is dropped and reads back as 0.
    WritePlanes(*this, planes, w, h, mode, quality, Form::Description, desc->AlphaMask != 0);
}

HBITMAP QzStateChunk::ReadCompressedBitmap() {
    std::uint32_t bpp = ReadDword();
    // The stored depth serves only as the mark of an empty record; the bitmap made below has 32
    // bits whatever it says.
    if (bpp == 0) return nullptr;
    std::int32_t w = ReadInt(), h = ReadInt();
    // The four masks are not needed for a 32-bit result but must be read to reach the mode.
    for (int i = 0; i < 4; ++i) ReadDword();
    if (!SizeAcceptable(w, h)) return nullptr;
    Planes planes;
    if (!ReadPlanes(*this, w, h, planes, Form::Handle)) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap owns the memory behind `bits`, and the caller owns the bitmap and must delete it.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    auto* out = static_cast<std::uint8_t*>(bits);
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Rows of 32-bit pixels need no padding, so one index can run through the whole picture.
    for (std::size_t i = 0; i < n; ++i) {
        out[4 * i] = planes.p[0][i];
        out[4 * i + 1] = planes.p[1][i];
        out[4 * i + 2] = planes.p[2][i];
        out[4 * i + 3] = 0;
    }
    return bitmap;
}

// Returns 4 * w * h bytes that the caller must free with delete[], or null. The description is
// filled in only on success, so a failed read leaves it as it was.
void* QzStateChunk::ReadCompressedBitmap(WyImageDesc* desc) {
    if (!desc) return nullptr;
    std::uint32_t bpp = ReadDword();
    if (bpp == 0) return nullptr;
    std::int32_t w = ReadInt(), h = ReadInt();
    // Declarators are evaluated from left to right, so the order of names here is the order of the
    // fields in the record.
    std::uint32_t a = ReadDword(), r = ReadDword(), g = ReadDword(), b = ReadDword();
    if (!SizeAcceptable(w, h)) return nullptr;
    Planes planes;
    if (!ReadPlanes(*this, w, h, planes, Form::Description)) return nullptr;
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    auto* out = new (std::nothrow) std::uint8_t[4 * n];
    if (!out) return nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        out[4 * i] = planes.p[0][i];
        out[4 * i + 1] = planes.p[1][i];
        out[4 * i + 2] = planes.p[2][i];
        out[4 * i + 3] = planes.p[3][i];
    }
    desc->Width = w;
    desc->Height = h;
    desc->BitsPerPixel = 32;
    desc->BytesPerLine = 4 * w;
    desc->AlphaMask = a;
    desc->RedMask = r;
    desc->GreenMask = g;
    desc->BlueMask = b;
    return out;
}
