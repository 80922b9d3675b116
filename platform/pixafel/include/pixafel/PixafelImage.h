// The image library's own picture record and its codecs, independent of the
// window system: decoding and encoding BMP, DIB, TGA, PCX and JPEG in memory
// and in files. The bitmap-handle functions of Pixafel.h are built on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "WyImage.h"

namespace pixafel {

// Pictures larger than this are refused before anything is allocated.
inline constexpr int kMaxDimension = 32768;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;  // 64 Mpixels

// A picture in the layout of a device-independent bitmap: rows DWORD aligned,
// stored top row first; 1, 4, 8 (with palette), 16, 24 or 32 bits per pixel.
// 16-bit pixels are 5-5-5 or 5-6-5 (the masks say which); 24-bit pixels are
// B, G, R bytes; 32-bit pixels are B, G, R, A bytes.
struct Image {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int bytesPerLine = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB per entry, as an RGBQUAD in memory
    std::vector<std::uint8_t> pixels;

    // Sizes the picture (pixels zeroed, default masks, palette emptied).
    // False for a depth not listed above or a size outside the limits.
    bool Allocate(int w, int h, int bpp);
    std::uint8_t* Row(int y) {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine);
    }
    const std::uint8_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine);
    }
    // The colour of a pixel as 0xAARRGGBB (alpha 0xFF where the picture has none).
    std::uint32_t PixelArgb(int x, int y) const;
};

// The image format record of a picture (width, height, bytes per line, bits
// per pixel and the masks; paletted pictures have no masks).
WyImageDesc Describe(const Image& image);

// DWORD-aligned row size of a picture; 0 when it would overflow.
std::size_t RowBytes(int width, int bitsPerPixel);
// True when the size is within the limits above.
bool DimensionsAcceptable(std::int64_t width, std::int64_t height);

// Converts any picture to 32 bits per pixel (B, G, R, A; alpha 0xFF where the
// source has none).
bool ConvertTo32(const Image& in, Image& out);
// Converts any picture to 24 bits per pixel (alpha dropped).
bool ConvertTo24(const Image& in, Image& out);

enum class Format { Unknown, Bmp, Dib, Tga, Pcx, Jpg };

// The format named by a file name or an extension, with or without its dot,
// in any case ("x.BMP", ".tga", "jpeg"). Unknown for anything else.
Format FormatFromExtension(std::string_view nameOrExtension);
// The format the bytes look like. Unknown when nothing matches.
Format SniffFormat(const void* data, std::size_t size);

struct EncodeOptions {
    int jpegQuality = 75;  // 1..100, clamped
    bool tgaRle = false;   // run-length TGA (types 9, 10, 11)
};

// Decodes with the hinted format first, then with whatever the content looks
// like. False (and `out` emptied) for anything malformed or truncated.
bool Decode(const void* data, std::size_t size, Image& out, Format hint = Format::Unknown);
bool Encode(const Image& image, Format format, std::vector<std::uint8_t>& out, const EncodeOptions& options = {});

bool DecodeBmp(const std::uint8_t* data, std::size_t size, Image& out);
bool DecodeDib(const std::uint8_t* data, std::size_t size, Image& out);
bool DecodeTga(const std::uint8_t* data, std::size_t size, Image& out);
bool DecodePcx(const std::uint8_t* data, std::size_t size, Image& out);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image& out);
bool EncodeBmp(const Image& image, std::vector<std::uint8_t>& out);
bool EncodeDib(const Image& image, std::vector<std::uint8_t>& out);
bool EncodeTga(const Image& image, std::vector<std::uint8_t>& out, bool rle);
bool EncodePcx(const Image& image, std::vector<std::uint8_t>& out);
bool EncodeJpeg(const Image& image, std::vector<std::uint8_t>& out, int quality);

// Files. The name is found as given, then without regard to case and with
// either separator, then through the image search paths; the format comes
// from the extension, else from the content.
bool LoadImageFile(std::string_view name, Image& out);
// Saves in the format of the name's extension; the old file is replaced only
// once the new one is completely written.
bool SaveImageFile(std::string_view name, const Image& image, const EncodeOptions& options = {});

// Paths here are the machine's (UTF-8); the WY functions of Pixafel.h take
// the program's and convert them.
//
// Image search paths (the folders given to WYAddImageSearchPath).
void AddSearchPath(std::string_view folder);
void RemoveSearchPath(std::string_view folder);
void ClearSearchPaths();
std::vector<std::string> SearchPaths();
// The existing file a name refers to: as given, then matched without regard
// to case or separator, then in the search paths from the last added to the
// first (the folder joined with the name, then with the bare file name).
// Empty when none exists.
std::string FindImageFile(std::string_view name);
// The path with '\' turned into '/' and each component matched without regard
// to case against what exists; empty when it does not exist.
std::string ResolvePathNoCase(std::string_view path);

}  // namespace pixafel
