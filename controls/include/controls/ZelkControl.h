// The colour mix-in of every control of the library, the library-wide
// default colours with their shared brush, and the two pixel helpers the
// bitmap-drawing controls use.
//
// Every control derives first from its class-library window class and second
// from ZelkControl, so that a pointer to the control is a pointer to its
// window object while a host can restyle any control through ZelkControl
// without knowing its class. Either base deletes the whole control.
//
// Colours are 32-bit 0x00BBGGRR values (COLORREF). Controls never own the
// brush or the font they are given: the host keeps them alive while a
// control points at them.
#pragma once

#include "mfc/afxwin.h"

#define ZELKCTL_API __attribute__((visibility("default")))

class ZELKCTL_API ZelkControl {
public:
    // The colours start as the library defaults, the brush as the shared
    // default brush, the font as none (the window's, else its parent's).
    ZelkControl();
    ZelkControl(const ZelkControl& other);
    ZelkControl& operator=(const ZelkControl& other);
    virtual ~ZelkControl();

    // Setters store only; the control shows the change at its next paint.
    virtual void SetTextColor(COLORREF color);
    virtual COLORREF GetTextColor() const;
    virtual void SetBackColor(COLORREF color);
    virtual COLORREF GetBackColor() const;
    virtual CBrush* GetControlBrush() const;
    virtual void SetControlBrush(CBrush* brush);
    virtual void SetBorderColor(COLORREF color);
    virtual COLORREF GetBorderColor() const;
    virtual CFont* GetControlFont() const;
    virtual void SetControlFont(CFont* font);

protected:
    // The brush's handle, or null when the control has no brush: the answer
    // to a control-colour request.
    HBRUSH ControlBrushHandle() const;
    // Sets a DC's text and background colours to the control's and answers
    // the brush handle: what every coloured control gives a colour request.
    HBRUSH AnswerColorRequest(CDC* dc) const;
    // The control's font, else the window's, else the window's parent's.
    CFont* PaintingFont(const CWnd* window) const;

    COLORREF m_textColor;
    COLORREF m_backColor;
    COLORREF m_borderColor;
    CBrush* m_brush;
    CFont* m_font;
    // Private to each control: pressed buttons, dragging and hover bits.
    DWORD m_stateFlags;
};

// Library-wide defaults, copied by every control when it is constructed.
ZELKCTL_API void SetDefaultTextColor(COLORREF color);
ZELKCTL_API COLORREF GetDefaultTextColor();
// Also replaces the solid brush inside the shared default brush object, so
// every control still pointing at that object paints in the new colour at
// once while its stored back colour stays what it was.
ZELKCTL_API void SetDefaultBackColor(COLORREF color);
ZELKCTL_API COLORREF GetDefaultBackColor();
ZELKCTL_API void SetDefaultBorderColor(COLORREF color);
ZELKCTL_API COLORREF GetDefaultBorderColor();
// flags = (flags AND NOT remove) OR add: a bit in both masks ends set.
ZELKCTL_API void ModifyFlags(DWORD& flags, DWORD remove, DWORD add);

// Copies the w x h block at (xs, ys) of `src` to (x, y) of `dest`, pixel by
// pixel, leaving the destination pixel where the source has the colour
// `transparent`.
ZELKCTL_API void ZelkCtlTransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys,
                                       COLORREF transparent);
// Blends the w x h block at (xs, ys) of `src` over (x, y) of `dest`: each of
// red, green and blue becomes (alpha * S + (255 - alpha) * D) / 255,
// truncated. Alpha 0 keeps the destination, 255 copies the source.
ZELKCTL_API void ZelkAlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int alpha);
