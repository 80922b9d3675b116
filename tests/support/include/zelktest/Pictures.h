// Whole pictures of what a window drew, compared pixel for pixel with a
// picture kept beside the test. A test that reads a few pixels sees only
// what its author thought of; the kept picture sees every position, colour,
// bitmap and text at once, so a slip anywhere in a drawing shows.
//
// The kept pictures are PNG files under the source tree. When a drawing
// changes on purpose, run the test with ZELK_RECORD_PICTURES=1: it writes
// the drawn picture over the kept one (look at it before committing it).
// Without it a missing or different picture fails the test, and the drawn
// picture and a map of the differing pixels are written under the build
// folder's "pictures" folder, named in the failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelktest {

// Pixels as the window system gives them: 0x00RRGGBB, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu;
    }
    // The part of the picture inside [left, right) x [top, bottom), clipped.
    Picture Crop(int left, int top, int right, int bottom) const;
};

// `kept` is the kept picture's path from the top of the source tree, e.g.
// "authoring/setups/mesh/tests/pictures/mesh-page.png".
::testing::AssertionResult MatchesPicture(const Picture& drawn, const std::string& kept);

// PNG files, 8-bit RGB; false when the file cannot be read or written.
bool ReadPicture(const std::string& path, Picture* picture);
bool WritePicture(const std::string& path, const Picture& picture);

}  // namespace zelktest
