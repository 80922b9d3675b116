// The layer panel's two hand-drawn sliders: the paint value (0 to 255, a
// gradient from black to the colour) and the opacity of the grid's mesh
// (0 at the top fully opaque, 100 at the bottom fully transparent).
#include <algorithm>

#include "Qz2/QzGrid.h"
#include "Qz2/QzMesh.h"
#include "WyColor.h"
#include "host/GlobalHelpers.h"
#include "setups/grid/GridSetup.h"

namespace {

// The minimum is applied last, so it wins if the range is reversed.
int Clamp(int value, int minimum, int maximum) {
    if (value > maximum) value = maximum;
    if (value < minimum) value = minimum;
    return value;
}

void Redraw(CWnd* w) {
    if (w->GetSafeHwnd()) w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

// ---------------------------------------------------------------- paint value

int GridValueSlider::OnCreate(LPCREATESTRUCT cs) {
    drag_ = 0;
    return CWnd::OnCreate(cs);
}

// Only stores the range and colour. The current value is neither clamped nor repainted here.
void GridValueSlider::SetRange(int minimum, int maximum, COLORREF colour) {
    minimum_ = minimum;
    maximum_ = maximum;
    colour_ = colour;
}

// Stores the value as given, since clamping happens in ValueFromPoint. The panel receives the new
// paint value before its text is refilled, and the slider repaints at once.
void GridValueSlider::SetValue(int value) {
    value_ = value;
    if (panel_) {
        panel_->SetPaintValue(value);
        panel_->FillFromGrid(panel_->GetGrid(), kGridPartValueText);
    }
    Redraw(this);
}

// The one-pixel frame on both sides is left out of the span. At a width of 102 and a range of 0 to
// 255, x = 51 gives 50 * 255 / 100 = 127. Clamping matters because a captured mouse can report
// points outside the slider.
int GridValueSlider::ValueFromPoint(int x, int) {
    CRect c;
    GetClientRect(&c);
    const int span = c.Width() - 2;
    const int value = span != 0 ? (x - 1) * (maximum_ - minimum_) / span : minimum_;
    return Clamp(value, minimum_, maximum_);
}

void GridValueSlider::OnPaint() {
    CPaintDC dc(this);
    CRect c;
    GetClientRect(&c);
    const int W = c.Width(), H = c.Height();
    dc.FillSolidRect(0, 0, W, 1, 0x000000);
    dc.FillSolidRect(0, H - 1, W, 1, 0x000000);
    dc.FillSolidRect(0, 0, 1, H - 1, 0x000000);
    dc.FillSolidRect(W - 1, 0, 1, H - 1, 0x000000);
    const float R = static_cast<float>(GetRValue(colour_)), G = static_cast<float>(GetGValue(colour_)),
                B = static_cast<float>(GetBValue(colour_));
    // The share of the colour added per pixel column; the gradient starts from black at the left.
    const float step = W > 1 ? 1.0f / static_cast<float>(W - 1) : 0.0f;
    float t = 0.0f;
    for (int x = 1; x <= W - 2; ++x, t += step)
        dc.FillSolidRect(x, 1, 1, H - 2,
                         RGB(static_cast<int>(R * t), static_cast<int>(G * t), static_cast<int>(B * t)));
    const float f =
        maximum_ != minimum_ ? static_cast<float>(value_ - minimum_) / static_cast<float>(maximum_ - minimum_) : 0.0f;
    // The marker's column: with W = 101 and value 51 of 0 to 255, f is 0.2 and x is 20. It is
    // drawn in the complement of the gradient colour at f, so a red of 255 gives 255 - 51 = 204.
    const int x = static_cast<int>(static_cast<float>(W - 1) * f);
    dc.FillSolidRect(
        x, 1, 1, H - 2,
        RGB(static_cast<int>(255.0f - R * f), static_cast<int>(255.0f - G * f), static_cast<int>(255.0f - B * f)));
}

void GridValueSlider::OnLButtonDown(UINT, CPoint point) {
    drag_ = 1;
    SetValue(ValueFromPoint(point.x, point.y));
    // The capture lets the drag go on outside the control until the button is released.
    SetCapture();
}

void GridValueSlider::OnMouseMove(UINT, CPoint point) {
    if (drag_ == 1) SetValue(ValueFromPoint(point.x, point.y));
}

void GridValueSlider::OnLButtonUp(UINT, CPoint) {
    drag_ = 0;
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
}

// ---------------------------------------------------------------- opacity

int GridOpacitySlider::OnCreate(LPCREATESTRUCT cs) {
    drag_ = 0;
    return CWnd::OnCreate(cs);
}

void GridOpacitySlider::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

// Writes the opacity into vertices 0 to 3 of the grid's mesh as white with a varying alpha; 25
// gives 0.75. GridLayerPanel::SetTypeColor later reads it back from vertex 0. The slider is
// repainted even when no grid is shown.
void GridOpacitySlider::SetValue(int value) {
    value_ = value;
    if (QzGrid* grid = panel_ ? panel_->GetGrid() : nullptr) {
        if (QzMesh* mesh = grid->GetCurrentMesh()) {
            const float alpha = static_cast<float>(100 - value) * 0.01f;
            const std::uint32_t white = RGBAFTOCOLOR(1.0f, 1.0f, 1.0f, alpha);
            for (int i = 0; i < 4; ++i) mesh->SetVertexColor(i, white);
        }
        panel_->FillFromGrid(grid, kGridPartOpacityText);
        Invalidate3DViews();
    }
    Redraw(this);
}

// The vertical counterpart of the paint slider's calculation: at a height of 102 and a range of 0
// to 100, y = 26 gives 25.
int GridOpacitySlider::ValueFromPoint(int, int y) {
    CRect c;
    GetClientRect(&c);
    const int span = c.Height() - 2;
    const int value = span != 0 ? (y - 1) * (maximum_ - minimum_) / span : minimum_;
    return Clamp(value, minimum_, maximum_);
}

void GridOpacitySlider::OnPaint() {
    CPaintDC dc(this);
    CRect c;
    GetClientRect(&c);
    const int W = c.Width(), H = c.Height();
    dc.FillSolidRect(0, 0, W, H, 0xB0B0B0);
    // The axis column, which is also the width of each arrowhead drawn below.
    const int mid = W / 2 - 1;
    dc.FillSolidRect(mid, 0, 3, 1, 0x000000);
    dc.FillSolidRect(mid, H - 1, 3, 1, 0x000000);
    dc.FillSolidRect(mid, 0, 1, H, 0x000000);
    // An empty range puts the marker at the top instead of dividing by zero.
    const int y = maximum_ != minimum_ ? (value_ - minimum_) * H / (maximum_ - minimum_) : 0;
    // Draws two mirrored arrowheads pointing at the axis, one column at a time from the outer
    // edges inwards. With mid = 5 the column heights are 9, 7, 5, 3 and 1.
    for (int i = 0; i < mid; ++i) {
        dc.FillSolidRect(i, y - mid + i, 1, 2 * (mid - i) - 1, 0x000000);
        dc.FillSolidRect(W - i - 1, y - mid + i, 1, 2 * (mid - i) - 1, 0x000000);
    }
}

void GridOpacitySlider::OnLButtonDown(UINT, CPoint point) {
    drag_ = 1;
    SetValue(ValueFromPoint(point.x, point.y));
    SetCapture();
}

void GridOpacitySlider::OnMouseMove(UINT, CPoint point) {
    if (drag_ == 1) SetValue(ValueFromPoint(point.x, point.y));
}

void GridOpacitySlider::OnLButtonUp(UINT, CPoint) {
    drag_ = 0;
    // The capture is released only if this slider still holds it.
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
}
