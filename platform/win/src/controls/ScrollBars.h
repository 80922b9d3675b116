// Scroll bars inside the window system: one model (range, page, position,
// disabled arrows) drawn, hit-tested and tracked the same way for the bars a
// window gets from WS_HSCROLL / WS_VSCROLL and for the "ScrollBar" control.
#pragma once

#include "win/windows.h"

namespace winsys {

struct Window;

// The timer that repeats an arrow or page request while the button is held.
// A WM_TIMER with this id for the tracking window, taken from the queue
// during a press, counts as one tick of the repeat.
constexpr UINT_PTR kScrollRepeatTimer = 0xFFF0;
constexpr UINT kScrollFirstDelay = 400;  // ms before the first repeat
constexpr UINT kScrollRepeatDelay = 50;  // ms between repeats

// What one bar holds.
struct ScrollModel {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    UINT arrows = ESB_ENABLE_BOTH;     // ESB_DISABLE_* bits
    bool disabledForNoScroll = false;  // disabled by SIF_DISABLENOSCROLL, enabled again when it scrolls
    // The press in progress: the part held and whether the mouse is over it;
    // the thumb's tracking position while it is dragged.
    int pressed = 0;
    bool pressedOver = false;
    bool tracking = false;
    int trackPos = 0;

    // The highest position the page lets the thumb reach.
    int MaxPos() const;
    // True when the range is larger than the page (there is something to scroll).
    bool Scrollable() const;
    // Applies the fields `info` names (clamping the position); answers the new position.
    int Apply(const SCROLLINFO& info);
    void Fill(SCROLLINFO* info) const;
};

// The parts of a bar, in order along it.
enum ScrollPart { kPartNone = 0, kPartLineUp, kPartPageUp, kPartThumb, kPartPageDown, kPartLineDown };

// Where the parts of a bar lie (coordinates of whatever `bar` is given in).
struct ScrollLayout {
    bool vertical = true;
    RECT bar{}, up{}, down{}, track{}, thumb{};
    bool hasThumb = false;
    int trackStart = 0, trackLen = 0, thumbLen = 0, thumbStart = 0;
};
ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollModel& m, bool enabled);
ScrollPart ScrollHitPart(const ScrollLayout& l, POINT pt);
// The position a thumb starting at `thumbStart` stands for.
int ScrollPosFromThumb(const ScrollLayout& l, const ScrollModel& m, int thumbStart);
// A raised button with a triangle pointing up, down, left or right (the
// arrows of scroll bars and up-down controls).
enum class ArrowDir { Up, Down, Left, Right };
void PaintArrowButton(HDC dc, const RECT& r, ArrowDir dir, bool pressed, bool disabled);
// Draws a bar; `track` paints the channel (null: the default dithered channel).
void PaintScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollModel& m, bool enabled, HBRUSH track);

// Runs a press on a bar until the button is released: arrow and page
// requests with repeats, thumb tracking, SB_ENDSCROLL at the end.
class ScrollTrackHost {
public:
    virtual ~ScrollTrackHost() = default;
    virtual HWND Hwnd() const = 0;
    // The bar in screen coordinates, its model and whether it takes input.
    virtual bool Read(RECT* screenBar, bool* vertical, ScrollModel* model, bool* enabled) = 0;
    // Stores the press feedback (pressed part, over it, thumb tracking).
    virtual void Feedback(int pressed, bool over, bool tracking, int trackPos) = 0;
    virtual void Redraw() = 0;
    virtual void Send(WORD code, int pos) = 0;
};
void TrackScrollBar(ScrollTrackHost* host, POINT screenPt);

// ---- the bars of a window (WindowScrollBars.cpp), called with the tree lock held ----
// Whether a window shows a bar, by its style.
bool HasScrollBar(DWORD style, int bar);
// Takes the window's bars out of a client rectangle.
void ShrinkForScrollBars(DWORD style, DWORD exStyle, RECT* client);
// A shown bar's rectangle in window coordinates; false when the window does not show it.
bool WindowScrollBarRect(const Window* w, int bar, RECT* rect);
// HTVSCROLL / HTHSCROLL for a point in window coordinates, else HTNOWHERE.
LRESULT WindowScrollBarHit(const Window* w, POINT windowPt);

// ---- called without locks ----
// Draws the window's shown bars (non-client painting).
void DrawWindowScrollBars(HWND hwnd);
// A press on a window's own bar (WM_NCLBUTTONDOWN with HTHSCROLL / HTVSCROLL).
void TrackWindowScrollBar(HWND hwnd, int bar, POINT screenPt);

}  // namespace winsys
