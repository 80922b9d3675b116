// Basic types of the window system. Handles are opaque pointers into it;
// they are 64 bits wide here where they were 32 bits on the original platform.
#pragma once

#include "sys/wintypes.h"

#define ZELK_DECLARE_HANDLE(name) \
    struct name##__;              \
    using name = name##__*

ZELK_DECLARE_HANDLE(HWND);
ZELK_DECLARE_HANDLE(HDC);
ZELK_DECLARE_HANDLE(HINSTANCE);
ZELK_DECLARE_HANDLE(HMENU);
ZELK_DECLARE_HANDLE(HICON);
ZELK_DECLARE_HANDLE(HCURSOR);
ZELK_DECLARE_HANDLE(HACCEL);

// GDI object handles share a base so that any of them passes where an
// HGDIOBJ is asked for, and an HGDIOBJ casts back to the kind it holds.
struct HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
#define ZELK_DECLARE_GDI_HANDLE(name) \
    struct name##__ : HGDIOBJ__ {};   \
    using name = name##__*
ZELK_DECLARE_GDI_HANDLE(HBITMAP);
ZELK_DECLARE_GDI_HANDLE(HBRUSH);
ZELK_DECLARE_GDI_HANDLE(HPEN);
ZELK_DECLARE_GDI_HANDLE(HFONT);
ZELK_DECLARE_GDI_HANDLE(HRGN);
ZELK_DECLARE_GDI_HANDLE(HPALETTE);
using HMODULE = HINSTANCE;

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINTS {
    SHORT x;
    SHORT y;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPSIZE = SIZE*;

constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
