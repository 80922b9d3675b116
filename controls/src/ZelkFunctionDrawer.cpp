// ZelkFunctionDrawer: the plot, painted off-screen.
#include "controls/ZelkFunctionDrawer.h"

#include <cmath>

namespace {

// A value's pixel position, clamped one pixel beyond either edge before it
// is made an integer: infinities and NaNs from the function (or the range)
// never reach the conversion, and what lies outside stays just outside.
int ToPixel(long double position, int extent) {
    // Both comparisons below are false for a NaN, so it would otherwise reach the cast.
    if (std::isnan(position)) return -1;
    if (position < -1.0L) position = -1.0L;
    if (position > static_cast<long double>(extent)) position = extent;
    return static_cast<int>(position);  // toward zero
}

}  // namespace

ZelkFunctionDrawer::ZelkFunctionDrawer() = default;
ZelkFunctionDrawer::~ZelkFunctionDrawer() = default;

BOOL ZelkFunctionDrawer::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(0), "", style, rect, parent, id);
}

// The function runs for every column at each repaint, so data must stay valid for as long as the
// function is set.
void ZelkFunctionDrawer::SetFunction(ZelkFunction function, void* data) {
    m_function = function;
    m_functionData = data;
    if (m_hWnd) Invalidate(TRUE);
}

// Unlike SetFunction, this does not repaint; the new range shows at the next paint.
void ZelkFunctionDrawer::SetRange(float xMin, float xMax, float yMin, float yMax) {
    m_xMin = xMin;
    m_xMax = xMax;
    m_yMin = yMin;
    m_yMax = yMax;
}

void ZelkFunctionDrawer::GetRange(float* xMin, float* xMax, float* yMin, float* yMax) const {
    if (xMin) *xMin = m_xMin;
    if (xMax) *xMax = m_xMax;
    if (yMin) *yMin = m_yMin;
    if (yMax) *yMax = m_yMax;
}

void ZelkFunctionDrawer::ShowHorizontalBar(int show) {
    ModifyFlags(m_markers, kHorizontalBarShown, show ? kHorizontalBarShown : 0);
}

void ZelkFunctionDrawer::ShowVerticalBar(int show) {
    ModifyFlags(m_markers, kVerticalBarShown, show ? kVerticalBarShown : 0);
}

BOOL ZelkFunctionDrawer::OnEraseBkgnd(CDC*) { return TRUE; }

void ZelkFunctionDrawer::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // An empty client area has no pixels to buffer.
    if (client.IsRectEmpty()) return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    // Compatible with the window's DC, since the new memory DC is still monochrome.
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&bitmap);
    Draw(&mem, client.Width(), client.Height());
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

void ZelkFunctionDrawer::Draw(CDC* dc, int width, int height) {
    CRect all(0, 0, width, height);
    dc->FillSolidRect(&all, GetBackColor());
    CBrush frame(GetTextColor());
    dc->FrameRect(&all, &frame);
    // Nothing to plot, or a range that would divide by zero.
    if (!m_function || m_xMax == m_xMin || m_yMax == m_yMin) return;

    const long double W = width, H = height;
    const long double ySpan = static_cast<long double>(m_yMax) - m_yMin;
    const long double xSpan = static_cast<long double>(m_xMax) - m_xMin;
    // Larger values higher up: the row of v is H - trunc(m(v)) - 1.
    auto row = [&](long double v) {
        // With height 101 and a range of 0 to 10, v 10 gives m 100 and row 0, and v 0 gives row
        // 100.
        long double m = v * (H - 1) / ySpan - H * m_yMin / ySpan;
        return height - ToPixel(m, height) - 1;
    };

    if (m_markers & kHorizontalBarShown) {
        CPen pen(PS_SOLID, 1, m_horizontalColor);
        CPen* old = dc->SelectObject(&pen);
        int y = row(m_horizontalPos);
        dc->MoveTo(0, y);
        // LineTo leaves out its end point, so ending at width still fills the last column.
        dc->LineTo(width, y);
        dc->SelectObject(old);
    }
    if (m_markers & kVerticalBarShown) {
        CPen pen(PS_SOLID, 1, m_verticalColor);
        CPen* old = dc->SelectObject(&pen);
        // At width 200 and a range of 0 to 10, position 5 lands on column 100.
        int x = ToPixel((m_verticalPos - m_xMin) / xSpan * W, width);
        dc->MoveTo(x, 0);
        dc->LineTo(x, height);
        dc->SelectObject(old);
    }
    CPen pen(PS_SOLID, 1, GetTextColor());
    CPen* old = dc->SelectObject(&pen);
    for (int i = 0; i < width; ++i) {
        // W is a long double, so i / W keeps its fraction. The last column falls just short of the
        // maximum: at width 200 and a range of 0 to 10, column 199 is x 9.95.
        auto x = static_cast<float>(m_xMin + (i / W) * xSpan);
        // Values far above the range get row -1 and those far below get row height, so the curve
        // leaves through the edge instead of breaking off.
        int y = row(m_function(x, m_functionData));
        if (i == 0) {
            dc->MoveTo(i, y);
        } else {
            dc->LineTo(i, y);
        }
    }
    // The pen must be out of the DC before its destructor runs.
    dc->SelectObject(old);
}
