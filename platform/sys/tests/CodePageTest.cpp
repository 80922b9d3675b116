/*
 * Checks the conversion between the program's single-byte text, Windows-1252 by the values here,
 * and UTF-8. One table holds pairs that must convert both ways, another holds UTF-8 that must be
 * refused with the target unchanged, and a final loop takes each of the 256 bytes to its code
 * point and back. Both tables run as parameterized tests named by CaseName.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "sys/codepage.h"

namespace {

// A case's name as a test name: letters and digits, the rest '_'.
const auto CaseName = [](const auto& info) {
    // GoogleTest takes no spaces in these names and needs them unique within a suite, so "euro
    // sign" becomes "euro_sign" and two cases must not differ in punctuation alone.
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
};

struct Both {
    const char* name;
    std::string ansi;
    std::string utf8;
};

// Texts that have a form on both sides.
const Both kBoth[] = {
    {"ascii", "Scene 1.qcp", "Scene 1.qcp"},
    {"empty", "", ""},
    {"latin1 letters", "B\xFChne \xC4\xD6\xDC\xDF", "B\xC3\xBChne \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"},
    {"top of the page", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    {"euro sign", "\x80", "\xE2\x82\xAC"},
    {"dashes and quotes", "\x96\x97\x93\x94", "\xE2\x80\x93\xE2\x80\x94\xE2\x80\x9C\xE2\x80\x9D"},
    {"trademark and y diaeresis", "\x99\x9F", "\xE2\x84\xA2\xC5\xB8"},
    {"s and z caron", "\x8A\x8E\x9A\x9E", "\xC5\xA0\xC5\xBD\xC5\xA1\xC5\xBE"},
    {"unassigned bytes as their controls", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
};

class CodePageBoth : public ::testing::TestWithParam<Both> {};

TEST_P(CodePageBoth, ConvertsEachWayAndBack) {
    const Both& c = GetParam();
    EXPECT_EQ(zsys::Utf8FromAnsi(c.ansi), c.utf8);
    // The preset text shows that the target is replaced, not appended to; for the "empty" case it
    // must end up empty.
    std::string ansi = "untouched";
    ASSERT_TRUE(zsys::AnsiFromUtf8(c.utf8, &ansi));
    EXPECT_EQ(ansi, c.ansi);
}

INSTANTIATE_TEST_SUITE_P(Texts, CodePageBoth, ::testing::ValuesIn(kBoth), CaseName);

// The name labels the test; the bytes are either malformed UTF-8 or well-formed characters that
// the page lacks.
struct Refused {
    const char* name;
    std::string utf8;
};

// UTF-8 that has no faithful form in the program.
const Refused kRefused[] = {
    {"outside the page cyrillic", "\xD0\x96"},
    {"outside the page cjk", "\xE6\x97\xA5"},
    {"outside the page emoji", "\xF0\x9F\x98\x80"},
    {"latin1 control not in the page", "\xC2\x80"},
    {"lone latin1 byte", "B\xFChne"},
    {"stray continuation", "\x80"},
    {"truncated sequence", "ab\xC3"},
    {"overlong slash", "\xC0\xAF"},
    {"surrogate", "\xED\xA0\x80"},
    {"beyond unicode", "\xF4\x90\x80\x80"},
    {"bad continuation", "\xE2\x28\xA1"},
};

class CodePageRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(CodePageRefused, LeavesTheTargetAlone) {
    // A conversion that wrote as it went would show here: "ab\xC3" has two good characters before
    // the broken one.
    std::string ansi = "untouched";
    EXPECT_FALSE(zsys::AnsiFromUtf8(GetParam().utf8, &ansi));
    EXPECT_EQ(ansi, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Texts, CodePageRefused, ::testing::ValuesIn(kRefused), CaseName);

TEST(CodePage, EveryByteHasItsOwnCodePoint) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. As each byte comes back as itself, no two bytes can share a code point.
    for (int b = 0; b < 256; ++b) {
        unsigned char back = 0;
        ASSERT_TRUE(zsys::AnsiFromUnicode(zsys::UnicodeFromAnsi(static_cast<unsigned char>(b)), &back)) << b;
        EXPECT_EQ(back, b);
    }
}

}  // namespace
