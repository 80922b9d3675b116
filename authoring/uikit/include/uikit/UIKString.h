// CUIKString: the string of the framework's exported interface, the class
// library's CString with a scan position and a few scanning operations that
// read a text piece by piece from that position (lines, delimited pieces,
// brace-balanced blocks).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "mfc/afxstr.h"

class CUIKString : public CString {
public:
    CUIKString() = default;
    CUIKString(const CUIKString& other) = default;
    CUIKString(char ch, int repeat) : CString(ch, repeat) {}
    CUIKString(const char* text, int length) : CString(text, length) {}
    CUIKString(const char* text) : CString(text) {}
    CUIKString(const CString& text) : CString(text) {}
    virtual ~CUIKString() { position_ = 0; }
    CUIKString& operator=(const CUIKString& other) = default;
    CUIKString& operator=(const char* text) {
        CString::operator=(text);
        return *this;
    }
    // The text of a plain string; the position stays.
    CUIKString& operator=(const CString& text) {
        CString::operator=(text);
        return *this;
    }

    // Seek origins.
    static constexpr int kSeekSet = 8;
    static constexpr int kSeekAdd = 22;
    static constexpr int kSeekFromEnd = 50;

    int GetPosition() const { return position_; }

    // 1 when equal, or when the shorter of the two is a prefix of the longer.
    int MatchesPrefix(const char* text) const;
    // 1 when the text occurs at or after the position, ignoring case.
    int FindNoCase(const char* text) const;
    // 1 when the character occurs at or after the position.
    int ContainsChar(char ch) const;

    char GetCurrentChar() const { return GetAt(position_); }
    int IsAtEnd() const { return position_ >= GetLength() ? 1 : 0; }
    // -29 without moving when the position lies outside the text; else the
    // new position (origins 8 set, 22 add, 50 length minus the offset).
    int Seek(int offset, int origin);
    // Moves past spaces and line ends; answers the character reached, or the
    // last blank read (0 for none) when only blanks are left (then no move).
    char SkipBlanks();
    // The text up to the next line end (CR LF or LF CR count as one): 1 and
    // past the line end; 0 with the rest of the text and past its end.
    int ReadLine(CString* out);
    // The text up to the delimiter: 1 and past it; 0 and no move.
    int ReadUntil(const char* delimiter, CString* out);
    // The text between the opening and the closing text: 1 and past the
    // closing text; 0 and no move.
    int ReadBetween(const char* opening, const char* closing, CString* out);
    // A brace-balanced block from the first non-blank: 1 and past its last
    // "}"; 0 with the rest of the text and no move.
    int ReadBlock(CString* out);
    // The number of line feeds before the position.
    int CountLinesBefore() const;
    // Shows that it is not implemented; does nothing else.
    void RemoveDoubloon(int first, int second);

private:
    int position_ = 0;
};

// A number typed into a field, read as atof reads it. Text that reads as no
// number a float holds ("nan", "inf", an overflow) counts as 0, as other text
// that is no number does: it never reaches an object or a preference.
inline float UIKTypedNumber(const char* text) {
    const double v = text ? std::atof(text) : 0.0;
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
}
