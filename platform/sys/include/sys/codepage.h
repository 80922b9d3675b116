// The program's characters and the machine's. The program holds its strings
// in the Western code page (Windows-1252), one byte a character, as the
// files it reads and writes hold them; the machine names its files and
// speaks to the desktop in UTF-8. Everything that hands a string from one
// side to the other converts it with these.
//
// Every byte of the code page has exactly one code point and back: the five
// bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand
// for the control characters of the same number, so that no two bytes share
// a character and a name converted there and back is the name it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zsys {

// The Unicode code point of a byte of the code page.
char32_t UnicodeFromAnsi(unsigned char byte);
// The byte of the code page for a code point; false when it has none.
bool AnsiFromUnicode(char32_t codePoint, unsigned char* byte);

// Decodes one UTF-8 sequence at text[*at] and moves *at past it. False (and
// *at unmoved) for a malformed sequence: a stray or missing continuation
// byte, an overlong form, a surrogate, or beyond U+10FFFF.
bool DecodeUtf8(std::string_view text, std::size_t* at, char32_t* codePoint);
// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// The program's text in UTF-8; every text converts.
std::string Utf8FromAnsi(std::string_view ansi);
// UTF-8 text in the program's code page. False, with *ansi untouched, when
// the text is not valid UTF-8 or holds a character the code page lacks:
// such text has no faithful form in the program.
bool AnsiFromUtf8(std::string_view utf8, std::string* ansi);

}  // namespace zsys
