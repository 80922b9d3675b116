// The scanning operations of CUIKString.
#include "uikit/UIKString.h"

#include <cctype>
#include <cstring>

#include "uikit/UIKApp.h"

namespace {

// Reads a string piece by piece from a cursor, position_, which the reading methods share. A
// successful read leaves the cursor just behind what it consumed, so calls can be chained; a
// failed ReadUntil, ReadBetween or ReadBlock leaves it in place. The matching, finding and
// counting methods do not move it.
bool Blank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

// Compares over the shorter length, so either string may be the prefix: "ab" matches "abc" and the
// reverse. An empty or null text matches anything.
int CUIKString::MatchesPrefix(const char* text) const {
    if (!text) text = "";
    const char* mine = GetString();
    size_t a = std::strlen(mine), b = std::strlen(text);
    size_t n = a < b ? a : b;
    return std::strncmp(mine, text, n) == 0 ? 1 : 0;
}

int CUIKString::FindNoCase(const char* text) const {
    if (!text || position_ < 0 || position_ > GetLength()) return 0;
    std::string hay = Str().substr(static_cast<size_t>(position_)), needle = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : hay) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : needle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hay.find(needle) != std::string::npos ? 1 : 0;
}

int CUIKString::ContainsChar(char ch) const {
    if (position_ < 0) return 0;
    return Find(ch, position_) >= 0 ? 1 : 0;
}

int CUIKString::Seek(int offset, int origin) {
    if (position_ < 0 || position_ >= GetLength()) return -29;
    switch (origin) {
    case kSeekSet:
        position_ = offset;
        break;
    case kSeekAdd:
        position_ += offset;
        break;
    case kSeekFromEnd:
        // The offset counts back from the end: 3 in a string of 10 gives 7.
        position_ = GetLength() - offset;
        break;
    default:
        break;
    }
    return position_;
}

// Stops on the first nonblank without consuming it. If just blanks remain, the last one is
// returned and the cursor stays; 0 means nothing was left.
char CUIKString::SkipBlanks() {
    char last = 0;
    for (int i = position_; i < GetLength(); ++i) {
        char c = GetAt(i);
        if (!Blank(c)) {
            position_ = i;
            return c;
        }
        last = c;
    }
    return last;
}

// "a\r\nb" gives "a" with 1 and the cursor at 3, then "b" with 0. An unterminated last line thus
// arrives with 0, so out matters then too.
int CUIKString::ReadLine(CString* out) {
    int n = GetLength();
    for (int i = position_; i < n; ++i) {
        char c = GetAt(i);
        if (c != '\n' && c != '\r') continue;
        if (out) *out = Mid(position_, i - position_);
        int next = i + 1;
        char pair = c == '\n' ? '\r' : '\n';
        if (next < n && GetAt(next) == pair) ++next;
        position_ = next;
        return 1;
    }
    if (out) *out = position_ < n ? Mid(position_) : CString();
    position_ = n;
    return 0;
}

int CUIKString::ReadUntil(const char* delimiter, CString* out) {
    if (!delimiter || position_ < 0) return 0;
    int at = Find(delimiter, position_);
    if (at < 0) return 0;
    if (out) *out = Mid(position_, at - position_);
    position_ = at + static_cast<int>(std::strlen(delimiter));
    return 1;
}

int CUIKString::ReadBetween(const char* opening, const char* closing, CString* out) {
    if (!opening || !closing || position_ < 0) return 0;
    int open = Find(opening, position_);
    if (open < 0) return 0;
    int start = open + static_cast<int>(std::strlen(opening));
    int close = Find(closing, start);
    if (close < 0) return 0;
    if (out) *out = Mid(start, close - start);
    // The cursor moves once both marks are found, so a missing closing mark consumes nothing.
    position_ = close + static_cast<int>(std::strlen(closing));
    return 1;
}

int CUIKString::ReadBlock(CString* out) {
    int n = GetLength();
    int start = position_;
    while (start < n && Blank(GetAt(start))) ++start;
    if (start >= n) start = position_;
    int level = 0;
    for (int i = start; i < n; ++i) {
        char c = GetAt(i);
        if (c == '{') {
            ++level;
        } else if (c == '}' && --level == 0) {
            // Text ahead of the first brace belongs to the block: "if {a{b}}c" gives "if {a{b}}"
            // and the cursor at 9.
            if (out) *out = Mid(start, i + 1 - start);
            position_ = i + 1;
            return 1;
        }
    }
    if (out) *out = start < n && start >= 0 ? Mid(start) : CString();
    return 0;
}

int CUIKString::CountLinesBefore() const {
    int lines = 0;
    for (int i = 0; i < position_ && i < GetLength(); ++i)
        if (GetAt(i) == '\n') ++lines;
    return lines;
}

void CUIKString::RemoveDoubloon(int, int) {
    UIMessageBox("CUIKString::RemoveDoubloon, function not implemented yet", nullptr, 0);
}
