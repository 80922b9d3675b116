// The progress bar, gas pedal, knob, slider and flat scroll bar.
#include "controls/ZelkValueControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// Each of red, green and blue at `x` of the way from `from` to `to`, truncated.
COLORREF Mix(COLORREF from, COLORREF to, double x) {
    // The cast drops the fraction: from 0 to 255 at 0.55 gives 140.25, stored as 140. Callers keep
    // x between 0 and 1 so that the result fits a BYTE.
    auto channel = [x](BYTE a, BYTE b) { return static_cast<BYTE>((1.0 - x) * a + x * b); };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

// LineTo stops just short of its end point, so the pixel at (x1, y1) itself is not drawn.
void Line(CDC* dc, int x0, int y0, int x1, int y1) {
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

}  // namespace

// ---------------------------------------------------------------- ZelkProgressBar

ZelkProgressBar::ZelkProgressBar() = default;
ZelkProgressBar::~ZelkProgressBar() = default;

// The window class is registered without a background brush or cursor. Redraw fills the whole
// client area, so no brush is needed.
BOOL ZelkProgressBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(0), "", style, rect, parent, id);
}

void ZelkProgressBar::GetRange(int& minimum, int& maximum) {
    minimum = m_min;
    maximum = m_max;
}

// An empty or reversed range is ignored and the old one stays, because the drawing and dragging
// code divides by m_max - m_min or scales by it.
void ZelkProgressBar::SetRange(int minimum, int maximum) {
    if (maximum <= minimum) return;
    m_min = minimum;
    m_max = maximum;
}

// The position is limited to the range and stored even before the window exists. With a window,
// the new state is drawn at once through a client DC instead of waiting for WM_PAINT.
void ZelkProgressBar::SetPos(int position) {
    m_pos = std::clamp(position, m_min, m_max);
    if (!m_hWnd) return;
    CClientDC dc(this);
    Redraw(&dc);
}

int ZelkProgressBar::GetPos() { return m_pos; }

// Claiming the erase as done avoids flicker: Redraw replaces the whole client area in a single
// copy.
BOOL ZelkProgressBar::OnEraseBkgnd(CDC*) { return TRUE; }

void ZelkProgressBar::OnPaint() {
    CPaintDC dc(this);
    Redraw(&dc);
}

// Draws into an off-screen bitmap and copies it to the target in one step. SetPos and OnPaint both
// come through here, so the two ways of drawing give the same picture. When DrawControl returns
// false nothing is copied and the pixels on screen stay as they were.
void ZelkProgressBar::Redraw(CDC* target) {
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    CDC mem;
    mem.CreateCompatibleDC(target);
    CBitmap bitmap;
    // The bitmap must match the target, not mem: a new memory DC holds a one-pixel monochrome
    // bitmap, and a bitmap compatible with that would lose the colours.
    bitmap.CreateCompatibleBitmap(target, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&bitmap);
    if (DrawControl(&mem, client)) target->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // before the local bitmap is destroyed.
    mem.SelectObject(old);
}

void ZelkProgressBar::DrawFrameAndFocus(CDC* dc, const CRect& client) {
    if (GetStyle() & kFrame) {
        CBrush border(GetBorderColor());
        dc->FrameRect(&client, &border);
    }
    // DrawFocusRect inverts pixels, so a second call on the same rectangle would remove it. It
    // works here because the background has just been filled anew.
    if (Focused()) dc->DrawFocusRect(&client);
}

bool ZelkProgressBar::DrawControl(CDC* dc, const CRect& client) {
    const DWORD style = GetStyle();
    // 64-bit arithmetic, since the span of two ints can exceed an int, and the products with the
    // width, height or image count below can as well.
    const long long range = static_cast<long long>(m_max) - m_min;
    const long long done = static_cast<long long>(m_pos) - m_min;
    if (style & kImageListMode) {
        if (!m_images) return false;
        // The first image stands for the minimum and the last appears only at the maximum. With 5
        // images, a range of 0 to 100 and position 60, the index is 60 * 4 / 100 = 2.
        int index = static_cast<int>(done * (m_images->GetImageCount() - 1) / range);
        dc->FillSolidRect(&client, GetBackColor());
        m_images->Draw(dc, index, POINT{0, 0}, ZelkImageList::kDrawMasked);
    } else {
        dc->FillSolidRect(&client, GetBackColor());
        COLORREF fill = GetTextColor();
        // The mix starts at a tenth of the text colour, so the fill still differs from the
        // background near the minimum. Halfway through the range the share is 0.1 + 0.9 * 0.5 =
        // 0.55.
        if (style & kPositionColor)
            fill = Mix(GetBackColor(), GetTextColor(), 0.1 + 0.9 * static_cast<double>(done) / range);
        // With a range of 0 to 100 and position 25, a vertical bar 100 high is filled from row 75
        // down, and a horizontal bar 200 wide gets a right edge of 51, which fills columns 0 to
        // 50.
        const int W = client.Width(), H = client.Height();
        CRect filled;
        if (style & kVertical) {
            // Rows from H - H x fraction down to the bottom.
            filled = CRect(0, static_cast<int>(H - H * done / range), W, H);
        } else {
            // Columns 0 to W x fraction, that one included.
            filled = CRect(0, 0, static_cast<int>(done * W / range) + 1, H);
        }
        // The extra column takes the horizontal fill to W + 1 at the maximum, and the intersection
        // cuts it back. At the minimum that same column leaves a horizontal bar one pixel wide,
        // while a vertical bar is empty.
        filled &= client;
        if (!filled.IsRectEmpty()) dc->FillSolidRect(&filled, fill);
    }
    DrawFrameAndFocus(dc, client);
    return true;
}

void ZelkProgressBar::OnKillFocus(CWnd* newWnd) {
    CWnd::OnKillFocus(newWnd);
    // Repainting removes the focus rectangle that was drawn while the control had the focus.
    Invalidate();
}

void ZelkProgressBar::OnLButtonDown(UINT flags, CPoint point) {
    if (!Focused()) {
        SetFocus();
        Invalidate();
    }
    CWnd::OnLButtonDown(flags, point);
}

HBRUSH ZelkProgressBar::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }

// ---------------------------------------------------------------- ZelkGasPedal

ZelkGasPedal::ZelkGasPedal() = default;
ZelkGasPedal::~ZelkGasPedal() = default;

// The press only starts the drag; the position first changes at the next mouse move. Capture keeps
// the moves coming when the pointer leaves the control.
void ZelkGasPedal::OnLButtonDown(UINT flags, CPoint point) {
    m_stateFlags |= kDragging;
    SetCapture();
    ZelkProgressBar::OnLButtonDown(flags, point);
}

void ZelkGasPedal::OnMouseMove(UINT, CPoint point) {
    if (!(m_stateFlags & kDragging)) return;
    CRect client;
    GetClientRect(&client);
    const long long range = static_cast<long long>(m_max) - m_min;
    if (GetStyle() & kVertical) {
        const int H = client.Height();
        if (H <= 0) return;  // nothing to divide by
        int y = std::clamp(static_cast<int>(point.y), 0, H);
        // The top is the maximum. With a height of 200 and a range of 0 to 100, y = 50 gives 100 -
        // 25 = 75. Captured moves can lie outside the client area, hence the clamp of y before
        // this.
        SetPos(static_cast<int>(m_max - y * range / H));
    } else {
        const int W = client.Width();
        if (W <= 0) return;
        int x = std::clamp(static_cast<int>(point.x), 0, W);
        SetPos(static_cast<int>(m_min + x * range / W));
    }
}

void ZelkGasPedal::OnLButtonUp(UINT, CPoint) {
    // A release that ends no drag of this control must not release the capture, which may belong
    // to another window.
    if (!(m_stateFlags & kDragging)) return;
    m_stateFlags &= ~kDragging;
    ::ReleaseCapture();
}

// ---------------------------------------------------------------- ZelkSpinButton

ZelkSpinButton::ZelkSpinButton() = default;
ZelkSpinButton::~ZelkSpinButton() = default;

// The font is kept for the control's own drawing and also sent as WM_SETFONT, so the window must
// exist. A null font is sent as a null handle.
void ZelkSpinButton::SetFont(CFont* font, BOOL redraw) {
    SetControlFont(font);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
}

void ZelkSpinButton::SetAngles(float minAngle, float maxAngle) {
    m_minAngle = minAngle;
    m_maxAngle = maxAngle;
}

// Either pointer may be null when that limit is not wanted.
void ZelkSpinButton::GetAngles(float* minAngle, float* maxAngle) const {
    if (minAngle) *minAngle = m_minAngle;
    if (maxAngle) *maxAngle = m_maxAngle;
}

void ZelkSpinButton::OnLButtonDown(UINT flags, CPoint point) {
    if (!Focused()) {
        SetFocus();
        Invalidate();
    }
    SetCapture();
    m_dragging = true;
    ZelkProgressBar::OnLButtonDown(flags, point);
}

void ZelkSpinButton::OnLButtonUp(UINT, CPoint) {
    if (!m_dragging) return;
    m_dragging = false;
    ::ReleaseCapture();
}

// Turns the pointer's direction from the centre into a position; its distance from the centre does
// not matter. This is the inverse of the needle calculation in DrawControl, so a change to one
// needs the same change in the other.
void ZelkSpinButton::OnMouseMove(UINT, CPoint point) {
    if (!m_dragging) return;
    CRect client;
    GetClientRect(&client);
    // The direction from the centre, the vertical axis pointing up.
    const double dx = point.x - client.Width() / 2.0, dy = client.Height() / 2.0 - point.y;
    const double length = std::hypot(dx, dy);
    // On the exact centre there is no direction, and the division below would be by zero.
    if (length == 0) return;
    const double ux = dx / length, uy = dy / length;
    // -pi/2 to 3pi/2, counter-clockwise from the right.
    double angle = uy >= 0 ? std::acos(ux) : (ux > 0 ? -std::acos(ux) : std::numbers::pi - std::asin(uy));
    if (m_maxAngle == m_minAngle) return;  // no span to divide by
    // The two angles may be set in either order, but std::clamp requires its lower bound first.
    const double lo = std::min(m_minAngle, m_maxAngle), hi = std::max(m_minAngle, m_maxAngle);
    angle = std::clamp(angle, lo, hi);
    // The minimum angle gives the maximum position. With angles 0 to pi and a range of 0 to 100,
    // pointing right gives 100, up gives 50 and left gives 0.
    const double fraction = 1.0 - (angle - m_minAngle) / (static_cast<double>(m_maxAngle) - m_minAngle);
    SetPos(static_cast<int>(m_min + std::trunc(fraction * (static_cast<double>(m_max) - m_min))));
}

bool ZelkSpinButton::DrawControl(CDC* dc, const CRect& client) {
    const long long range = static_cast<long long>(m_max) - m_min;
    if (GetStyle() & kImageListMode) {
        if (!m_images || m_images->GetImageCount() == 0) return false;
        const int count = m_images->GetImageCount();
        int index = static_cast<int>((static_cast<long long>(m_pos) - m_min) * (count - 1) / range);
        // A position below the minimum gives a negative index, and % keeps the sign, so count is
        // added before the second %. With 10 images, -3 becomes 7.
        if (index < 0) index = (index % count + count) % count;
        index = std::min(index, count - 1);
        dc->FillSolidRect(&client, GetBackColor());
        m_images->Draw(dc, index, POINT{0, 0}, ZelkImageList::kDrawGlobalMasked);
        return true;
    }
    dc->FillSolidRect(&client, GetBackColor());
    CPen pen(PS_SOLID, 1, GetTextColor());
    CPen* oldPen = dc->SelectObject(&pen);
    // Without a control brush the ellipse is only outlined, and the background colour shows inside
    // it.
    CGdiObject* oldBrush = GetControlBrush() ? dc->SelectObject(GetControlBrush()) : dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(&client);
    // The needle points at the angle that dragging gives the position.
    const double fraction = static_cast<double>(static_cast<long long>(m_pos) - m_min) / range;
    const double angle = m_minAngle + (1.0 - fraction) * (static_cast<double>(m_maxAngle) - m_minAngle);
    const double cx = client.Width() / 2.0, cy = client.Height() / 2.0;
    // Half the width and half the height serve as separate radii, so the needle ends on the
    // ellipse even when the control is not square. The sine is subtracted because y grows
    // downwards on screen.
    Line(dc, static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(cx + cx * std::cos(angle)),
         static_cast<int>(cy - cy * std::sin(angle)));
    // Both old objects go back before the local pen is destroyed, as GDI cannot delete a pen that
    // is still selected.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    return true;
}

// ---------------------------------------------------------------- ZelkSlider

ZelkSlider::ZelkSlider() = default;
ZelkSlider::~ZelkSlider() = default;

void ZelkSlider::SetFont(CFont* font, BOOL redraw) {
    SetControlFont(font);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
}

// Computes m_channel and m_thumb from the client area, the range and the position. The limits are
// measured with whatever font the DC holds, so callers must select the painting font first.
void ZelkSlider::Layout(CDC* dc, const CRect& client) {
    // Sixteen characters hold any 32-bit value: the longest, -2147483648, takes 11 and the
    // terminator.
    char lo[16], hi[16];
    std::snprintf(lo, sizeof lo, "%d", m_min);
    std::snprintf(hi, sizeof hi, "%d", m_max);
    CSize loSize = dc->GetTextExtent(lo, static_cast<int>(std::strlen(lo)));
    CSize hiSize = dc->GetTextExtent(hi, static_cast<int>(std::strlen(hi)));
    const double fraction =
        static_cast<double>(static_cast<long long>(m_pos) - m_min) / (static_cast<double>(m_max) - m_min);
    if (GetStyle() & kVerticalSlider) {
        // The limits on the right; the channel in the rest, top to bottom.
        int labels = std::max(loSize.cx, hiSize.cx) + 4;
        m_channel = CRect(client.left, client.top + 5, client.right - labels, client.bottom - 5);
        int x = m_channel.CenterPoint().x;
        // The minimum is at the top here, unlike the vertical progress bar, which fills from the
        // bottom.
        int y = m_channel.top + 5 + static_cast<int>(fraction * (m_channel.Height() - 10));
        m_thumb = CRect(x - 5, y - 5, x + 5, y + 5);
    } else {
        // The limits below; the channel above them, left to right.
        int labels = std::max(loSize.cy, hiSize.cy);
        m_channel = CRect(client.left + 5, client.top, client.right - 5, client.bottom - labels);
        // The thumb's centre stays 5 pixels inside each end of the channel, so the 10-pixel thumb
        // never leaves it. For a client 200 wide the channel runs from 5 to 195, and half the
        // range puts the centre at 5 + 5 + 90 = 100.
        int x = m_channel.left + 5 + static_cast<int>(fraction * (m_channel.Width() - 10));
        int y = m_channel.CenterPoint().y;
        m_thumb = CRect(x - 5, y - 5, x + 5, y + 5);
    }
}

void ZelkSlider::GetChannelRect(RECT* rect) {
    if (!rect) return;
    // With a window the layout is computed afresh, so the answer is right even if the range,
    // position or size changed since the last paint. Without one, the stored rectangle is
    // returned.
    if (m_hWnd) {
        CClientDC dc(this);
        CFont* font = PaintingFont(this);
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        CRect client;
        GetClientRect(&client);
        Layout(&dc, client);
        if (old) dc.SelectObject(old);
    }
    *rect = m_channel;
}

void ZelkSlider::GetThumbRect(RECT* rect) {
    if (!rect) return;
    RECT channel;
    // Called for its side effect: the layout it runs also updates m_thumb. The channel itself is
    // not used.
    GetChannelRect(&channel);
    *rect = m_thumb;
}

bool ZelkSlider::DrawControl(CDC* dc, const CRect& client) {
    CFont* font = PaintingFont(this);
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    CPen pen(PS_SOLID, 1, GetTextColor());
    CPen* oldPen = dc->SelectObject(&pen);
    dc->FillSolidRect(&client, GetBackColor());
    dc->SetTextColor(GetTextColor());
    dc->SetBkColor(GetBackColor());
    // Must follow the font selection above and precede the drawing below, which reads m_channel
    // and m_thumb.
    Layout(dc, client);
    const bool vertical = (GetStyle() & kVerticalSlider) != 0;

    char lo[16], hi[16];
    std::snprintf(lo, sizeof lo, "%d", m_min);
    std::snprintf(hi, sizeof hi, "%d", m_max);
    const UINT single = DT_SINGLELINE | DT_NOPREFIX;
    if (vertical) {
        CRect text(client.left, client.top, client.right - 2, client.bottom);
        dc->DrawText(lo, -1, &text, single | DT_RIGHT | DT_TOP);
        dc->DrawText(hi, -1, &text, single | DT_RIGHT | DT_BOTTOM);
    } else {
        CRect text(client.left + 2, client.top, client.right - 2, client.bottom);
        dc->DrawText(lo, -1, &text, single | DT_LEFT | DT_BOTTOM);
        dc->DrawText(hi, -1, &text, single | DT_RIGHT | DT_BOTTOM);
    }

    if (vertical) {
        int x = m_channel.CenterPoint().x;
        Line(dc, x, m_channel.top + 5, x, m_channel.bottom - 5);
    } else {
        // A grey groove two pixels deep with a black line in its lower row.
        int y = m_channel.CenterPoint().y;
        // The groove spans exactly the travel of the thumb's centre, 5 pixels in from each end of
        // the channel.
        int x0 = m_channel.left + 5, x1 = m_channel.right - 5;
        dc->FillSolidRect(x0, y - 1, x1 - x0, 2, RGB(0x80, 0x80, 0x80));
        dc->FillSolidRect(x0 + 1, y, x1 - x0 - 2, 1, RGB(0, 0, 0));
    }

    // The thumb: two triangles meeting at its centre, and its shadow.
    const CRect& t = m_thumb;
    if (vertical) {
        // One closed stroke: down the left edge, diagonally up to the top right, down the right
        // edge and diagonally back. The diagonals cross in the middle. The - 1 keeps the points
        // inside the rectangle, whose right and bottom edges are exclusive.
        const POINT bow[5] = {{t.left, t.top},
                              {t.left, t.bottom - 1},
                              {t.right - 1, t.top},
                              {t.right - 1, t.bottom - 1},
                              {t.left, t.top}};
        dc->Polyline(bow, 5);
        dc->FillSolidRect(t.right, t.top + 2, 1, 10, RGB(0x80, 0x80, 0x80));
    } else {
        const POINT bow[5] = {{t.left, t.top},
                              {t.right - 1, t.top},
                              {t.left, t.bottom - 1},
                              {t.right - 1, t.bottom - 1},
                              {t.left, t.top}};
        dc->Polyline(bow, 5);
        dc->FillSolidRect(t.left + 2, t.bottom, 10, 1, RGB(0x80, 0x80, 0x80));
    }
    if (Focused()) dc->DrawFocusRect(&client);
    dc->SelectObject(oldPen);
    if (oldFont) dc->SelectObject(oldFont);
    return true;
}

// ---------------------------------------------------------------- ZelkScrollBar

ZelkScrollBar::ZelkScrollBar() = default;
ZelkScrollBar::~ZelkScrollBar() = default;

void ZelkScrollBar::DrawFlat(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetBackColor());
    CBrush border(GetBorderColor());
    dc->FrameRect(&client, &border);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    GetScrollInfo(&si, SIF_RANGE | SIF_POS);
    const int t = ::GetSystemMetrics(SM_CXHTHUMB);
    const bool vertical = (GetStyle() & SBS_VERT) != 0;
    const int extent = vertical ? client.Height() : client.Width();
    // The arrow button's length along the bar, kept free at both ends when the thumb's travel is
    // worked out.
    const int s = ::GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    const int h = ::GetSystemMetrics(SM_CYVTHUMB) / 2;
    // With a range maximum of 0 the thumb stays at the start.
    const long long along = si.nMax ? (static_cast<long long>(extent) - 2 * s) * (si.nPos - si.nMin) / si.nMax : 0;
    // Taking off half a thumb centres it on its point. If all the metrics are 17, so that h is 8,
    // a bar of 200 at 50 in a range of 0 to 100 gives 17 + 83 - 8 = 92. At position 0 the result,
    // 9, is raised to 17.
    const int start = std::min(extent - t, std::max(t, static_cast<int>(s + along - h)));
    CRect thumb = vertical ? CRect(0, start, client.Width(), start + t) : CRect(start, 0, start + t, client.Height());
    dc->FrameRect(&thumb, &border);
}

void ZelkScrollBar::DrawNow() {
    CClientDC dc(this);
    DrawFlat(&dc);
}

void ZelkScrollBar::OnPaint() {
    CPaintDC dc(this);
    DrawFlat(&dc);
}

void ZelkScrollBar::OnLButtonDown(UINT, CPoint) {
    // The system's handling comes first because it may paint the standard bar; the flat one is
    // then drawn over it.
    Default();
    DrawNow();
}

void ZelkScrollBar::OnLButtonUp(UINT, CPoint) {
    // The system would paint its own bar over ours on the way out.
    SetRedraw(FALSE);
    Default();
    // Drawing must be switched on again before DrawNow, or the flat bar would not reach the
    // screen.
    SetRedraw(TRUE);
    DrawNow();
}

void ZelkScrollBar::OnLButtonDblClk(UINT, CPoint) {
    Default();
    DrawNow();
}

void ZelkScrollBar::OnMouseMove(UINT, CPoint) { Default(); }
