// The colour mix-in, the library's defaults and shared brush, and the pixel
// helpers.
#include "controls/ZelkControl.h"

namespace {

// The library's state. Built when the library is loaded and torn down when
// it is unloaded: the static registration that stands in for attaching the
// library to a process.
struct Library {
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(0x80, 0x80, 0x80);
    COLORREF border = RGB(0, 0, 0);
    // One brush object for the whole library; SetDefaultBackColor replaces
    // the solid brush inside it, never the object, so that the controls
    // pointing at it follow.
    CBrush brush;

    Library() { brush.CreateSolidBrush(back); }
};

Library& Lib() {
    static Library library;
    return library;
}

// Loading the library builds the defaults before any control exists.
[[maybe_unused]] const Library& g_loaded = Lib();

}  // namespace

// ---------------------------------------------------------------- ZelkControl

ZelkControl::ZelkControl()
    : m_textColor(Lib().text),
      m_backColor(Lib().back),
      m_borderColor(Lib().border),
      m_brush(&Lib().brush),
      m_font(nullptr),
      m_stateFlags(0) {}

ZelkControl::ZelkControl(const ZelkControl& other) = default;
ZelkControl& ZelkControl::operator=(const ZelkControl& other) = default;
ZelkControl::~ZelkControl() = default;

void ZelkControl::SetTextColor(COLORREF color) { m_textColor = color; }
COLORREF ZelkControl::GetTextColor() const { return m_textColor; }
void ZelkControl::SetBackColor(COLORREF color) { m_backColor = color; }
COLORREF ZelkControl::GetBackColor() const { return m_backColor; }
CBrush* ZelkControl::GetControlBrush() const { return m_brush; }
void ZelkControl::SetControlBrush(CBrush* brush) { m_brush = brush; }
void ZelkControl::SetBorderColor(COLORREF color) { m_borderColor = color; }
COLORREF ZelkControl::GetBorderColor() const { return m_borderColor; }
CFont* ZelkControl::GetControlFont() const { return m_font; }
void ZelkControl::SetControlFont(CFont* font) { m_font = font; }

HBRUSH ZelkControl::ControlBrushHandle() const { return m_brush ? m_brush->GetSafeHandle() : nullptr; }

HBRUSH ZelkControl::AnswerColorRequest(CDC* dc) const {
    if (dc) {
        dc->SetTextColor(GetTextColor());
        dc->SetBkColor(GetBackColor());
    }
    return ControlBrushHandle();
}

CFont* ZelkControl::PaintingFont(const CWnd* window) const {
    if (m_font) return m_font;
    if (!window || !window->m_hWnd) return nullptr;
    if (HGDIOBJ own = reinterpret_cast<HGDIOBJ>(::SendMessage(window->m_hWnd, WM_GETFONT, 0, 0)))
        return CFont::FromHandle(reinterpret_cast<HFONT>(own));
    HWND parent = ::GetParent(window->m_hWnd);
    if (!parent) return nullptr;
    if (HGDIOBJ inherited = reinterpret_cast<HGDIOBJ>(::SendMessage(parent, WM_GETFONT, 0, 0)))
        return CFont::FromHandle(reinterpret_cast<HFONT>(inherited));
    return nullptr;
}

// ---------------------------------------------------------------- defaults

void SetDefaultTextColor(COLORREF color) { Lib().text = color; }
COLORREF GetDefaultTextColor() { return Lib().text; }

void SetDefaultBackColor(COLORREF color) {
    Library& lib = Lib();
    lib.back = color;
    lib.brush.DeleteObject();
    lib.brush.CreateSolidBrush(color);
}
COLORREF GetDefaultBackColor() { return Lib().back; }

void SetDefaultBorderColor(COLORREF color) { Lib().border = color; }
COLORREF GetDefaultBorderColor() { return Lib().border; }

void ModifyFlags(DWORD& flags, DWORD remove, DWORD add) { flags = (flags & ~remove) | add; }

// ---------------------------------------------------------------- pixel helpers

void ZelkCtlTransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, COLORREF transparent) {
    if (!dest || !src) return;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            COLORREF c = ::GetPixel(src, xs + j, ys + i);
            // CLR_INVALID: outside the source's bitmap, nothing to copy.
            if (c != transparent && c != CLR_INVALID) ::SetPixelV(dest, x + j, y + i, c);
        }
    }
}

void ZelkAlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int alpha) {
    if (!dest || !src) return;
    auto mix = [alpha](BYTE s, BYTE d) {
        return static_cast<BYTE>((alpha * static_cast<int>(s) + (255 - alpha) * static_cast<int>(d)) / 255);
    };
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            COLORREF s = ::GetPixel(src, xs + j, ys + i);
            COLORREF d = ::GetPixel(dest, x + j, y + i);
            if (s == CLR_INVALID || d == CLR_INVALID) continue;  // outside either bitmap
            ::SetPixelV(
                dest, x + j, y + i,
                RGB(mix(GetRValue(s), GetRValue(d)), mix(GetGValue(s), GetGValue(d)), mix(GetBValue(s), GetBValue(d))));
        }
    }
}
