// What the art programs of resources/art share: the palette, the raised
// button face and the small capital letters of the words on buttons.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "ArtFiles.h"

namespace zart {

// The sixteen colours of the classic palette: icons stay at 4 bits.
constexpr std::uint32_t kBlack = Opaque(0x000000), kMaroon = Opaque(0x800000), kGreen = Opaque(0x008000),
                        kOlive = Opaque(0x808000), kNavy = Opaque(0x000080), kPurple = Opaque(0x800080),
                        kTeal = Opaque(0x008080), kSilver = Opaque(0xC0C0C0), kGrey = Opaque(0x808080),
                        kRed = Opaque(0xFF0000), kLime = Opaque(0x00FF00), kYellow = Opaque(0xFFFF00),
                        kBlue = Opaque(0x0000FF), kFuchsia = Opaque(0xFF00FF), kAqua = Opaque(0x00FFFF),
                        kWhite = Opaque(0xFFFFFF);

// A button face: silver in a black frame, lit from the top left (sunken
// when `down`).
inline void Raised(Image& img, bool down) {
    img.Fill(0, 0, img.w, img.h, kSilver);
    img.Frame(0, 0, img.w, img.h, kBlack);
    std::uint32_t light = down ? kGrey : kWhite, dark = down ? kWhite : kGrey;
    img.Line(1, 1, img.w - 2, 1, light);
    img.Line(1, 1, 1, img.h - 2, light);
    img.Line(1, img.h - 2, img.w - 2, img.h - 2, dark);
    img.Line(img.w - 2, 1, img.w - 2, img.h - 2, dark);
}

// Capital letters 3 x 5 for the words on buttons, one row per string, a
// set bit drawn.
inline constexpr const char* kLetters = "ACDEGIKLNORSTVMBFHPUWXYZ";
inline constexpr const char* kLetterRows[24][5] = {
    {"010", "101", "111", "101", "101"}, {"011", "100", "100", "100", "011"}, {"110", "101", "101", "101", "110"},
    {"111", "100", "110", "100", "111"}, {"011", "100", "101", "101", "011"}, {"111", "010", "010", "010", "111"},
    {"101", "110", "100", "110", "101"}, {"100", "100", "100", "100", "111"}, {"101", "111", "111", "111", "101"},
    {"010", "101", "101", "101", "010"}, {"110", "101", "110", "101", "101"}, {"011", "100", "010", "001", "110"},
    {"111", "010", "010", "010", "010"}, {"101", "101", "101", "101", "010"}, {"101", "111", "101", "101", "101"},
    {"110", "101", "110", "101", "110"}, {"111", "100", "110", "100", "100"}, {"101", "101", "111", "101", "101"},
    {"110", "101", "110", "100", "100"}, {"101", "101", "101", "101", "111"}, {"101", "101", "101", "111", "101"},
    {"101", "101", "010", "101", "101"}, {"101", "101", "010", "010", "010"}, {"111", "001", "010", "100", "111"}};

// The width in pixels of `word` drawn by Word.
inline int WordWidth(const std::string& word) { return static_cast<int>(word.size()) * 8 - 2; }

// A word centred on a button, each letter 3 x 5 pixels drawn 2 x 2.
inline void Word(Image& img, const std::string& word, std::uint32_t c, int offset) {
    int x0 = (img.w - WordWidth(word)) / 2 + offset, y0 = (img.h - 10) / 2 + offset;
    for (size_t n = 0; n < word.size(); ++n) {
        const char* at = std::strchr(kLetters, word[n]);
        if (word[n] == ' ' || !at) continue;
        const char* const* rows = kLetterRows[at - kLetters];
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                if (rows[y][x] == '1')
                    img.Fill(x0 + static_cast<int>(n) * 8 + 2 * x, y0 + 2 * y, x0 + static_cast<int>(n) * 8 + 2 * x + 2,
                             y0 + 2 * y + 2, c);
    }
}

// A panel's command button with its word: 0 normal, 1 under the mouse
// (lighter), 2 pressed (sunken, the word moved by a pixel).
inline Image CommandButton(int w, int h, const std::string& word, int state) {
    Image img(w, h, state == 1 ? kWhite : kSilver);
    bool down = state == 2;
    img.Fill(0, 0, w, 1, down ? kBlack : kWhite), img.Fill(0, 0, 1, h, down ? kBlack : kWhite);
    img.Fill(0, h - 1, w, h, down ? kWhite : kBlack), img.Fill(w - 1, 0, w, h, down ? kWhite : kBlack);
    Word(img, word, state == 1 ? kNavy : kBlack, down ? 1 : 0);
    return img;
}

}  // namespace zart
