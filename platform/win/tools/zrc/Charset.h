// Texts of a script are UTF-8; resources hold them in Windows-1252, the ANSI
// code page the window system draws.
#pragma once

#include <cstdint>
#include <string>

namespace zrc {

// The Windows-1252 byte of a Unicode code point; false when it has none.
bool ToCp1252(std::uint32_t codePoint, std::uint8_t* out);

// Decodes one UTF-8 sequence at text[*at], advancing *at. False for a
// malformed sequence (overlong, surrogate, truncated, beyond U+10FFFF).
bool DecodeUtf8(const std::string& text, std::size_t* at, std::uint32_t* codePoint);

}  // namespace zrc
