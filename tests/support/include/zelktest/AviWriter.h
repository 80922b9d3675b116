// Builds small uncompressed AVI movies (24-bit frames, one video stream,
// an index) in memory, for tests of movie readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelktest {

// frames[i] holds width x height words 0x00RRGGBB, top row first.
// `compression` names the frames' format in the headers (0: uncompressed);
// another value makes a movie whose frames no decoder knows.
inline std::string MakeAvi(int width, int height, int framesPerSecond, const std::vector<std::vector<uint32_t>>& frames,
                           uint32_t compression = 0) {
    // Least significant byte first, whatever the machine's own order: 0x10 becomes the bytes 10 00
    // 00 00.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    // The size field counts the body alone. An odd body gets a zero byte that the size leaves out,
    // so the next chunk starts at an even offset.
    auto chunk = [&](const char* id, const std::string& body) {
        std::string c(id, 4);
        u32(c, static_cast<uint32_t>(body.size()));
        c += body;
        if (body.size() & 1) c.push_back('\0');
        return c;
    };
    // The four letters of the type belong to the body, so the list's size is four more than its
    // contents.
    auto list = [&](const char* type, const std::string& body) { return chunk("LIST", std::string(type, 4) + body); };
    // Rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12, a
    // width of 4 takes exactly 12.
    const uint32_t row = static_cast<uint32_t>((width * 3 + 3) & ~3);
    const uint32_t image = row * static_cast<uint32_t>(height);
    const uint32_t count = static_cast<uint32_t>(frames.size());

    std::string avih;
    // Microseconds per frame, rounded down (30 a second gives 33333), so framesPerSecond must not
    // be zero. The stream header's rate over scale keeps the exact value.
    u32(avih, 1000000u / static_cast<uint32_t>(framesPerSecond));
    u32(avih, image * static_cast<uint32_t>(framesPerSecond));
    u32(avih, 0);
    u32(avih, 0x10);  // has an index
    u32(avih, count);
    u32(avih, 0);
    u32(avih, 1);
    u32(avih, image);
    u32(avih, static_cast<uint32_t>(width));
    u32(avih, static_cast<uint32_t>(height));
    for (int i = 0; i < 4; ++i) u32(avih, 0);

    std::string strh("vids", 4);
    if (compression) {
        u32(strh, compression);
    } else {
        strh += std::string("DIB ", 4);
    }
    u32(strh, 0);
    u16(strh, 0);
    u16(strh, 0);
    u32(strh, 0);
    u32(strh, 1);                                       // scale
    u32(strh, static_cast<uint32_t>(framesPerSecond));  // rate
    u32(strh, 0);
    u32(strh, count);
    u32(strh, image);
    u32(strh, 0xFFFFFFFFu);
    u32(strh, 0);
    u16(strh, 0);
    u16(strh, 0);
    u16(strh, static_cast<uint16_t>(width));
    u16(strh, static_cast<uint16_t>(height));

    std::string strf;
    // The size of this header itself: nine more 32-bit fields and two 16-bit ones follow, 40 bytes
    // in all.
    u32(strf, 40);
    u32(strf, static_cast<uint32_t>(width));
    u32(strf, static_cast<uint32_t>(height));  // bottom-up
    u16(strf, 1);
    u16(strf, 24);
    u32(strf, compression);  // BI_RGB when 0
    u32(strf, image);
    for (int i = 0; i < 4; ++i) u32(strf, 0);

    std::string movi;
    std::string idx;
    for (const auto& f : frames) {
        std::string data;
        // A positive height in the header means the bottom row is stored first, so the rows are
        // walked backwards.
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = f[static_cast<size_t>(y) * width + x];
                // Blue, green, red: 0x00112233 is stored as 33 22 11, and the top byte is dropped.
                data.push_back(static_cast<char>(p & 0xFF));
                data.push_back(static_cast<char>((p >> 8) & 0xFF));
                data.push_back(static_cast<char>((p >> 16) & 0xFF));
            }
            data.append(row - static_cast<uint32_t>(width) * 3, '\0');
        }
        // The entry must be made before the frame joins movi, whose size is then the frame's own
        // offset. With 2 x 2 frames (16 bytes and an 8-byte chunk header) the entries say 4, then
        // 28.
        idx += "00db";
        u32(idx, 0x10);                                    // key frame
        u32(idx, static_cast<uint32_t>(4 + movi.size()));  // from the 'movi' type
        u32(idx, static_cast<uint32_t>(data.size()));
        movi += chunk("00db", data);
    }
    std::string body("AVI ", 4);
    body += list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    body += list("movi", movi);
    body += chunk("idx1", idx);
    return chunk("RIFF", body);
}

}  // namespace zelktest
