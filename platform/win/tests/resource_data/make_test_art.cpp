// Draws the pictures of the resource tests into a folder (the first
// argument), then writes "art.stamp" there.
#include <cstdio>
#include <string>

#include "test_art.h"

// Saves the formula-drawn pictures as bitmap, icon and cursor files in the given folder, answering
// 2 for wrong usage and 1 when a file cannot be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_art <folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = true;
    for (const testart::BitmapCase& c : testart::kBitmaps)
        ok = ok && zart::Save(dir + "/" + c.file, zart::BmpFile(testart::Picture(c), c.bpp));
    ok = ok && zart::Save(dir + "/icon.ico", zart::IcoFile({testart::Icon32(), testart::Icon16()}));
    ok = ok && zart::Save(dir + "/cursor.cur", zart::CurFile(testart::Cursor(), testart::kHotX, testart::kHotY));
    ok = ok && zart::Save(dir + "/module.bmp", zart::BmpFile(testart::ModuleBitmap()));
    ok = ok && zart::Save(dir + "/art.stamp", {'o', 'k', '\n'});
    if (!ok) std::fprintf(stderr, "make_test_art: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
