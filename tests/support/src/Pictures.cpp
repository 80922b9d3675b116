/*
 * Reads and writes PNG files as plain pixel arrays and compares a drawn picture with a kept one. A
 * pixel is a 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
 * MatchesPicture ties the rest together: it loads the kept picture, compares pixel by pixel and,
 * on a difference, writes the drawn picture and a map of the differences to the build outputs.
 * When the environment asks for recording, it overwrites the kept picture and compares nothing.
 */
#include "zelktest/Pictures.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "zelktest/TestPaths.h"

namespace fs = std::filesystem;

namespace zelktest {

Picture Picture::Crop(int left, int top, int right, int bottom) const {
    // Right and bottom are exclusive, and the rectangle is clipped to the picture: on a 10 by 10
    // picture, Crop(-2, 0, 4, 20) gives 4 by 10. If nothing is left, the result is a default
    // Picture.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    Picture part;
    if (right <= left || bottom <= top) return part;
    part.width = right - left;
    part.height = bottom - top;
    part.pixels.reserve(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) part.pixels.push_back(At(x, y));
    return part;
}

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string Hex(std::uint32_t rgb) {
    // Room for '#', six digits and the terminator; the mask below keeps the number from needing
    // more digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

// Where a failed comparison leaves what was drawn: beside the build's other
// outputs, under the kept picture's own path.
fs::path FailurePath(const std::string& kept, const char* suffix) {
    // For kept "a/b.png" and suffix ".drawn" the result ends in "a/b.drawn.png". The kept path
    // must be relative, as joining an absolute one would discard the directory in front of it.
    fs::path p = fs::path(BuildPath("pictures")) / kept;
    p.replace_extension(std::string(suffix) + ".png");
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return p;
}

}  // namespace

bool ReadPicture(const std::string& path, Picture* picture) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f || !picture) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here with a nonzero value, so a later call that
    // fails ends in this cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // Whatever form the file is in, read it as 8-bit RGB.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    // Must come after the conversions are set: it makes png_get_rowbytes return the converted
    // size, three bytes a pixel, which the row buffer and the indexing below rely on.
    png_read_update_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    // Filled on the side and moved out at the end, so a failed read leaves the caller's picture
    // untouched.
    Picture read;
    read.width = w;
    read.height = h;
    read.pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < w; ++x) {
            const png_byte* p = &row[static_cast<size_t>(x) * 3];
            read.pixels.push_back(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
                                  p[2]);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    *picture = std::move(read);
    return true;
}

bool WritePicture(const std::string& path, const Picture& picture) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f || picture.width <= 0 || picture.height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Created before setjmp, so the error return destroys it in the ordinary way.
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.At(x, y);
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written only now, so the result of the close decides success; release
    // keeps the deleter from closing the file a second time.
    return std::fclose(f.release()) == 0;
}

::testing::AssertionResult MatchesPicture(const Picture& drawn, const std::string& kept) {
    if (drawn.width <= 0 || drawn.height <= 0)
        return ::testing::AssertionFailure() << "nothing drawn to compare with " << kept;
    const std::string keptPath = SourcePath(kept.c_str());
    const char* record = std::getenv("ZELK_RECORD_PICTURES");
    // Unset, empty or starting with 0 means compare; any other value records.
    if (record && *record && *record != '0') {
        std::error_code ec;
        fs::create_directories(fs::path(keptPath).parent_path(), ec);
        if (!WritePicture(keptPath, drawn)) return ::testing::AssertionFailure() << "cannot write " << keptPath;
        return ::testing::AssertionSuccess();
    }
    const fs::path drawnPath = FailurePath(kept, ".drawn");
    Picture stored;
    if (!ReadPicture(keptPath, &stored)) {
        WritePicture(drawnPath.string(), drawn);
        return ::testing::AssertionFailure() << "no kept picture " << keptPath << " (drawn: " << drawnPath.string()
                                             << "; ZELK_RECORD_PICTURES=1 keeps it)";
    }
    // Must precede the loop, which indexes both pictures by the drawn one's size.
    if (stored.width != drawn.width || stored.height != drawn.height) {
        WritePicture(drawnPath.string(), drawn);
        return ::testing::AssertionFailure()
               << kept << ": drawn " << drawn.width << "x" << drawn.height << ", kept " << stored.width << "x"
               << stored.height << " (drawn: " << drawnPath.string() << ")";
    }
    // A map of the differences: the kept picture faded, differing pixels red.
    Picture differences = stored;
    size_t count = 0;
    // The bounds start inside out, so the first differing pixel sets all four; they end up
    // inclusive.
    int left = drawn.width, top = drawn.height, right = -1, bottom = -1;
    std::ostringstream first;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            const std::uint32_t a = stored.At(x, y), b = drawn.At(x, y);
            std::uint32_t& mark =
                differences.pixels[static_cast<size_t>(y) * static_cast<size_t>(drawn.width) + static_cast<size_t>(x)];
            if (a == b) {
                // Each channel c becomes c / 4 + 191, so 0 turns into 191 and 255 into 254. The
                // mask removes bits shifted in from the neighbouring channel, and as no sum passes
                // 254, none carries into the next.
                mark = (a >> 2 & 0x3F3F3Fu) + 0xBFBFBFu;
                continue;
            }
            mark = 0xFF0000u;
            // The count is 0 only at the first difference in row order, so this text is written
            // once.
            if (count++ == 0) first << "(" << x << ", " << y << ") kept " << Hex(a) << ", drawn " << Hex(b);
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    const fs::path mapPath = FailurePath(kept, ".differences");
    WritePicture(drawnPath.string(), drawn);
    WritePicture(mapPath.string(), differences);
    return ::testing::AssertionFailure() << kept << ": " << count << " pixels differ, within (" << left << ", " << top
                                         << ")-(" << right << ", " << bottom << "), the first at " << first.str()
                                         << " (drawn: " << drawnPath.string() << ", differences: " << mapPath.string()
                                         << ")";
}

}  // namespace zelktest
