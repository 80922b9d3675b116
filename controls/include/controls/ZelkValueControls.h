// The progress bar and the value controls built on it, and the flat scroll
// bar.
//
// ZelkProgressBar shows an integer position within a range as a filled bar,
// a colour, or one image of an image list. ZelkGasPedal lets the user drag
// the position, ZelkSpinButton is a rotary knob turned by a needle, and
// ZelkSlider is a slider face with its range limits written beside it; all
// three share the progress bar's range, position, image list and style
// bits. ZelkScrollBar is a system scroll bar repainted flat in its
// ZelkControl colours. None of them tells its parent of a change: the host
// reads the position.
#pragma once

#include "controls/ZelkButtons.h"
#include "controls/ZelkControl.h"
#include "mfc/afxcmn.h"

class ZELKCTL_API ZelkProgressBar : public CWnd, public ZelkControl {
public:
    // Style bits (the low bits of the window style).
    static constexpr DWORD kPositionColor = 1;  // one colour mixed from back and text by the position
    static constexpr DWORD kFrame = 2;          // a one-pixel frame in the border colour
    static constexpr DWORD kVertical = 4;       // filling upwards
    static constexpr DWORD kImageListMode = 8;  // one image of the image list

    ZelkProgressBar();
    ~ZelkProgressBar() override;

    // A plain window class; also what the spin button and slider are created with.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual void GetRange(int& minimum, int& maximum);
    // Taken only when the maximum is greater than the minimum.
    virtual void SetRange(int minimum, int maximum);
    // Clamped to the range, stored, and drawn at once.
    virtual void SetPos(int position);
    virtual int GetPos();
    // Not owned.
    void SetImageList(ZelkImageList* images) { m_images = images; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

    // Draws the control into an off-screen DC of the client's size; false
    // when there is nothing to show (the window is then left as it is).
    virtual bool DrawControl(CDC* dc, const CRect& client);
    // Draws off-screen and copies the result to `target`.
    void Redraw(CDC* target);
    // Frame and focus rectangle, as the style and the focus ask.
    void DrawFrameAndFocus(CDC* dc, const CRect& client);
    bool Focused() const { return ::GetFocus() == m_hWnd; }

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    ZelkImageList* m_images = nullptr;
};

class ZELKCTL_API ZelkGasPedal : public ZelkProgressBar {
public:
    static constexpr DWORD kDragging = 1;  // state flag

    ZelkGasPedal();
    ~ZelkGasPedal() override;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
};

class ZELKCTL_API ZelkSpinButton : public ZelkProgressBar {
public:
    ZelkSpinButton();
    ~ZelkSpinButton() override;

    // The font becomes the control font, and the window hears WM_SETFONT.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    // The needle's range in radians, counter-clockwise from the right: the
    // maximum angle shows the range's minimum. -pi/4 and 5pi/4 at first.
    void SetAngles(float minAngle, float maxAngle);
    void GetAngles(float* minAngle, float* maxAngle) const;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    bool DrawControl(CDC* dc, const CRect& client) override;

    bool m_dragging = false;
    float m_minAngle = -0.7853982f;
    float m_maxAngle = 3.926991f;
};

class ZELKCTL_API ZelkSlider : public ZelkProgressBar {
public:
    // The slider's own meaning of style bit 2.
    static constexpr DWORD kVerticalSlider = 2;

    ZelkSlider();
    ~ZelkSlider() override;

    void SetFont(CFont* font, BOOL redraw = TRUE);
    // The channel runs along the long axis 5 pixels in from each end, beside
    // the limits' labels; the 10 x 10 thumb is centred at the position's
    // fraction of the channel less 5 pixels at each end. (0, 0, -1, -1)
    // until the window exists.
    void GetChannelRect(RECT* rect);
    void GetThumbRect(RECT* rect);

protected:
    bool DrawControl(CDC* dc, const CRect& client) override;

private:
    // Lays the channel and thumb out for the client, the range and the position.
    void Layout(CDC* dc, const CRect& client);

    CRect m_channel{0, 0, -1, -1};
    CRect m_thumb{0, 0, -1, -1};
};

class ZELKCTL_API ZelkScrollBar : public CScrollBar, public ZelkControl {
public:
    ZelkScrollBar();
    ~ZelkScrollBar() override;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    // Back, frame and the thumb's frame; no arrows.
    void DrawFlat(CDC* dc);
    void DrawNow();
};
