// The image files a script names: bitmaps (.bmp), icons (.ico) and cursors
// (.cur), read and checked so that the loaders get only what they can draw.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zrc {

// A file that is not an image zrc can store (the message says why).
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bitmap file as a packed DIB (its header, masks and colour table, then
// the pixels): what an RT_BITMAP resource holds.
std::vector<std::uint8_t> ReadBitmapFile(const std::string& path);

// One image of an icon or cursor file.
struct IconImage {
    int width = 0, height = 0;  // the image's own size (the DIB is twice as high)
    int colors = 0;             // palette size given in the directory (0: 256 or more)
    int planes = 1, bitCount = 0;
    int hotX = 0, hotY = 0;  // cursors
    std::vector<std::uint8_t> dib;
};

// The images of an .ico (cursor false) or .cur (cursor true) file.
std::vector<IconImage> ReadIconFile(const std::string& path, bool cursor);

}  // namespace zrc
