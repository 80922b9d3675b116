// CString operations.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "mfc/afxstr.h"

namespace {
// Implements CString over one std::string, s_, with int lengths and offsets at its edges.
// Extracting methods return new strings; editing methods change s_ in place and return either
// *this for chaining or a count or length. Positions and counts are mostly clamped or answered
// with a neutral result, and null text mostly acts as empty. Format and AppendFormat both end in
// AppendFormatV, which measures before it writes. LoadString takes its text from g_loader, shared
// by the whole process, so SetStringLoader must have set it first.
CString::StringLoader g_loader = nullptr;

// Rejects the null character explicitly, because strchr would match it against the terminator of
// the set. A null set contains nothing.
bool InSet(char c, LPCSTR set) { return set && c && std::strchr(set, c) != nullptr; }
}  // namespace

CString::CString(LPCSTR s) {
    if (s) s_ = s;
}
// Copies exactly length characters, embedded nulls included, so s must have that many readable.
// Null or a length below one gives an empty string.
CString::CString(LPCSTR s, int length) {
    if (s && length > 0) s_.assign(s, static_cast<std::size_t>(length));
}
void CString::SetString(LPCSTR s, int length) {
    if (s && length > 0)
        s_.assign(s, static_cast<std::size_t>(length));
    else
        s_.clear();
}
CString::CString(char ch, int repeat) {
    if (repeat > 0) s_.assign(static_cast<std::size_t>(repeat), ch);
}
CString& CString::operator=(LPCSTR s) {
    if (s)
        s_ = s;
    else
        s_.clear();
    return *this;
}
CString& CString::operator=(char ch) {
    s_.assign(1, ch);
    return *this;
}

// An index outside the text reads as the null character, and SetAt ignores such an index.
char CString::GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[static_cast<std::size_t>(i)] : '\0'; }
void CString::SetAt(int i, char ch) {
    if (i >= 0 && i < GetLength()) s_[static_cast<std::size_t>(i)] = ch;
}

int CString::Compare(LPCSTR s) const { return std::strcmp(s_.c_str(), s ? s : ""); }
int CString::CompareNoCase(LPCSTR s) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(s_.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
    for (;; ++a, ++b) {
        // The bytes are read as unsigned because tolower has no defined result for negative char
        // values other than EOF.
        int ca = std::tolower(*a), cb = std::tolower(*b);
        // Equal characters continue the loop, except for a shared terminator, which ends it with
        // 0.
        if (ca != cb || !ca) return ca - cb;
    }
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(s_.substr(0, static_cast<std::size_t>(count)));
}
CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(s_.substr(static_cast<std::size_t>(GetLength() - count)));
}
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
// Clamps the start first, then the count to what is left: Mid(4, 5) of "abcdef" becomes start 4,
// count 2 and gives "ef".
CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}
// A null set gives an empty result here, while SpanExcluding with a null set gives the whole
// string.
CString CString::SpanIncluding(LPCSTR set) const {
    std::size_t n = 0;
    while (n < s_.size() && InSet(s_[n], set)) ++n;
    return CString(s_.substr(0, n));
}
CString CString::SpanExcluding(LPCSTR set) const {
    std::size_t n = 0;
    while (n < s_.size() && !InSet(s_[n], set)) ++n;
    return CString(s_.substr(0, n));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    auto p = s_.find(ch, static_cast<std::size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
// Unlike the character search, a start equal to the length is accepted, so an empty sub is found
// at 3 in "abc".
int CString::Find(LPCSTR sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    auto p = s_.find(sub, static_cast<std::size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::ReverseFind(char ch) const {
    auto p = s_.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::FindOneOf(LPCSTR set) const {
    if (!set) return -1;
    auto p = s_.find_first_of(set);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Works byte by byte in the current C locale, so multibyte characters are not converted as units.
CString& CString::MakeUpper() {
    for (char& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}
CString& CString::MakeLower() {
    for (char& c : s_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}
CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

CString& CString::TrimLeft() {
    std::size_t n = 0;
    while (n < s_.size() && std::isspace(static_cast<unsigned char>(s_[n]))) ++n;
    s_.erase(0, n);
    return *this;
}
CString& CString::TrimLeft(char ch) {
    std::size_t n = 0;
    while (n < s_.size() && s_[n] == ch) ++n;
    s_.erase(0, n);
    return *this;
}
CString& CString::TrimLeft(LPCSTR set) {
    std::size_t n = 0;
    while (n < s_.size() && InSet(s_[n], set)) ++n;
    s_.erase(0, n);
    return *this;
}
CString& CString::TrimRight() {
    while (!s_.empty() && std::isspace(static_cast<unsigned char>(s_.back()))) s_.pop_back();
    return *this;
}
CString& CString::TrimRight(char ch) {
    while (!s_.empty() && s_.back() == ch) s_.pop_back();
    return *this;
}
CString& CString::TrimRight(LPCSTR set) {
    while (!s_.empty() && InSet(s_.back(), set)) s_.pop_back();
    return *this;
}

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}
int CString::Replace(LPCSTR from, LPCSTR to) {
    if (!from || !*from) return 0;
    // Both texts are copied before the first change, so either may point into this string.
    std::string f(from), t(to ? to : "");
    int n = 0;
    std::size_t pos = 0;
    while ((pos = s_.find(f, pos)) != std::string::npos) {
        s_.replace(pos, f.size(), t);
        // Continues behind the inserted text, so a replacement that contains the searched text is
        // not matched again: "a" to "aa" turns "aba" into "aabaa" and returns 2.
        pos += t.size();
        ++n;
    }
    return n;
}
int CString::Remove(char ch) {
    auto old = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(old - s_.size());
}
int CString::Insert(int index, char ch) {
    index = std::clamp(index, 0, GetLength());
    s_.insert(s_.begin() + index, ch);
    return GetLength();
}
int CString::Insert(int index, LPCSTR s) {
    index = std::clamp(index, 0, GetLength());
    if (s) s_.insert(static_cast<std::size_t>(index), s);
    return GetLength();
}
// Returns the new length. A count past the end is cut: Delete(4, 10) on "abcdef" removes two
// characters and returns 4.
int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (index < GetLength() && count > 0)
        s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

// Clears first, so a null format or failed formatting leaves the string empty. The arguments must
// not point into this string.
void CString::FormatV(LPCSTR format, va_list args) {
    s_.clear();
    AppendFormatV(format, args);
}
void CString::AppendFormatV(LPCSTR format, va_list args) {
    if (!format) return;
    va_list copy;
    // Measuring consumes a va_list, so the first pass runs on a copy and args stays usable for the
    // second.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An error or an empty result leaves the existing text as it was.
    if (n <= 0) return;
    std::size_t old = s_.size();
    // One extra character makes room for the terminator that vsnprintf writes; the last resize
    // drops it again.
    s_.resize(old + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&s_[old], static_cast<std::size_t>(n) + 1, format, args);
    s_.resize(old + static_cast<std::size_t>(n));
}
void CString::Format(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}
void CString::AppendFormat(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

LPSTR CString::GetBuffer(int minLength) {
    // The length itself grows, padded with nulls, until ReleaseBuffer sets the real one.
    if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength));
    return s_.data();
}
LPSTR CString::GetBufferSetLength(int length) {
    s_.resize(static_cast<std::size_t>(std::max(0, length)));
    return s_.data();
}
void CString::ReleaseBuffer(int newLength) {
    // A negative length means the text ends at the first null. The minimum below keeps this call
    // from ever lengthening the string.
    if (newLength < 0) newLength = static_cast<int>(std::strlen(s_.c_str()));
    s_.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
}

// Hands back the previous loader so that the caller can restore it.
CString::StringLoader CString::SetStringLoader(StringLoader loader) { return std::exchange(g_loader, loader); }

BOOL CString::LoadString(UINT id) {
    if (!g_loader) return FALSE;
    // The loader fills a separate string, so a failed load keeps the old text.
    std::string out;
    if (!g_loader(nullptr, id, out)) return FALSE;
    s_ = out;
    return TRUE;
}
