// CString: an 8-bit character string with printf-style formatting.
#pragma once

#include <cstdarg>
#include <string>

#include "win/windef.h"

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR s);  // null gives the empty string
    CString(LPCSTR s, int length);
    CString(char ch, int repeat = 1);
    CString(const std::string& s) : s_(s) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR s);
    CString& operator=(char ch);
    // The first `length` characters of `s`, which need not end there; the
    // storage held is reused when it is large enough.
    void SetString(LPCSTR s, int length);

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    operator LPCSTR() const { return s_.c_str(); }
    LPCSTR GetString() const { return s_.c_str(); }
    const std::string& Str() const { return s_; }

    char GetAt(int i) const;     // out of range answers 0
    void SetAt(int i, char ch);  // out of range is ignored
    char operator[](int i) const { return GetAt(i); }

    CString& operator+=(const CString& s) {
        s_ += s.s_;
        return *this;
    }
    CString& operator+=(LPCSTR s) {
        if (s) s_ += s;
        return *this;
    }
    CString& operator+=(char ch) {
        s_ += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, LPCSTR b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(LPCSTR a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(char a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }

    int Compare(LPCSTR s) const;        // < 0, 0, > 0 as strcmp
    int CompareNoCase(LPCSTR s) const;  // ASCII case folding
    int Collate(LPCSTR s) const { return Compare(s); }
    int CollateNoCase(LPCSTR s) const { return CompareNoCase(s); }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
    friend bool operator!=(LPCSTR a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
    friend bool operator>(const CString& a, const CString& b) { return b.s_ < a.s_; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b.s_ < a.s_); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a.s_ < b.s_); }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(LPCSTR set) const;
    CString SpanExcluding(LPCSTR set) const;

    int Find(char ch, int start = 0) const;  // -1 when not found
    int Find(LPCSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR set) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft();  // white space
    CString& TrimLeft(char ch);
    CString& TrimLeft(LPCSTR set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(LPCSTR set);
    CString& Trim() {
        TrimRight();
        return TrimLeft();
    }

    int Replace(char from, char to);  // answers how many were replaced
    int Replace(LPCSTR from, LPCSTR to);
    int Remove(char ch);
    int Insert(int index, char ch);  // answers the new length
    int Insert(int index, LPCSTR s);
    int Delete(int index, int count = 1);

    // printf semantics; a null format leaves the string empty.
    void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR format, va_list args);
    void AppendFormatV(LPCSTR format, va_list args);

    // A writable buffer of at least minLength characters (plus the terminator);
    // ReleaseBuffer(-1) takes the length up to the first zero.
    LPSTR GetBuffer(int minLength = 0);
    LPSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    LPSTR LockBuffer() { return GetBuffer(0); }
    void UnlockBuffer() {}
    void FreeExtra() { s_.shrink_to_fit(); }

    // String resources arrive with the resource loader: it installs the
    // function that finds them. Without one LoadString answers FALSE.
    // Answers the loader it replaces, so that a stand-in can put it back.
    using StringLoader = bool (*)(HINSTANCE module, UINT id, std::string& out);
    static StringLoader SetStringLoader(StringLoader loader);
    BOOL LoadString(UINT id);

private:
    std::string s_;
};
