// The grid's picture in the layer panel: one square per grid square in the
// sum of its visible layers' colours, painted with the mouse into the
// selected layers (and into the grid's texture at once), the hovered square
// framed here and boxed in every 3D view.
#include <algorithm>
#include <cmath>

#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTexture.h"
#include "WyColor.h"
#include "WyMatrix.h"
#include "Wy3D/Wy3DRecords.h"
#include "host/GlobalHelpers.h"
#include "setups/grid/GridSetup.h"
#include "uikit/UIKApp.h"

namespace {

// The lines between squares, the margins and the view without a grid share this grey, so a margin
// fill may run over a line without showing.
constexpr COLORREF kGrey = 0x808080;

// The visible layers of the grid with their types' colours, in layer order.
struct ShownLayer {
    QzLayer* layer;
    WyColor colour;
};
// Gives an empty list without a grid, a layer list or a grid manager, so callers draw black
// squares instead of failing. The walk moves the list's own cursor, so nothing inside the loop may
// walk the same list.
std::vector<ShownLayer> ShownLayers(QzGrid* grid) {
    std::vector<ShownLayer> shown;
    QzGridManager* gm = QzGetGridManager();
    QzObjectArray* all = grid ? grid->GetLayers() : nullptr;
    if (!all || !gm) return shown;
    for (all->Reset(); !all->EndOfList(); all->Next()) {
        QzObject* o = all->GetData();
        if (!o || o->GetClassID() != QZCID_LAYER) continue;
        auto* layer = static_cast<QzLayer*>(o);
        if (!layer->IsVisible()) continue;
        WyColor c;
        gm->GetAssociatedColor(layer->GetType(), &c);
        shown.push_back({layer, c});
    }
    return shown;
}

// One square's colour: each layer's value times its type's colour, each
// product truncated before it is added, each sum limited to 255.
COLORREF SquareColour(const std::vector<ShownLayer>& shown, int column, int row) {
    int red = 0, green = 0, blue = 0;
    for (const ShownLayer& l : shown) {
        int value = 0;
        l.layer->GetValue(column, row, &value);
        // The cast comes before the addition: two layers of value 3 at 0.5 add 1 and 1, giving 2
        // and not 3.
        red += static_cast<int>(static_cast<float>(value) * l.colour.r);
        green += static_cast<int>(static_cast<float>(value) * l.colour.g);
        blue += static_cast<int>(static_cast<float>(value) * l.colour.b);
    }
    red = std::min(red, 255);
    green = std::min(green, 255);
    blue = std::min(blue, 255);
    return RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

QzRenderContext* FirstContext() {
    QzRenderManager* rm = QzGetRenderManager();
    return rm ? rm->GetRenderContext(0) : nullptr;
}

}  // namespace

// Chooses the square's side and the step between squares so that n squares fit into 256 pixels. Up
// to 20 the side shrinks by one per square: n = 6 gives 24 and 25. Above that the width is shared
// out: n = 21 gives 11 and 12, 252 pixels together.
void GridSquareMetrics(int n, int* size, int* pitch) {
    int s = 0, p = 0;
    if (n <= 0) n = 1;
    if (n <= 20) {
        s = 30 - n;
        p = s + 1;
    } else {
        s = 255 / n - 1;
        p = s + 1;
    }
    // Squares under 3 pixels give up the line between them: n = 64 first gives 2, then 4 and 4.
    // Beyond 256 the pitch becomes 0, which HandleMouse tests before it divides.
    if (s < 3) {
        s = 256 / n;
        p = s;
    }
    *size = s;
    *pitch = p;
}

GridSquareView::GridSquareView(GridLayerPanel* panel) : panel_(panel) {
    pen_.CreatePen(PS_SOLID, 1, kGrey);
    AddCallback();
}

GridSquareView::~GridSquareView() {
    pen_.DeleteObject();
    // The callback holds this object as its argument, so it must be gone before the object is.
    RemoveCallback();
    if (GetSafeHwnd()) DestroyWindow();
}

// Does nothing without a render context; RenewCallback registers again once there is one.
// RemoveCallback must name the same function and argument pair.
void GridSquareView::AddCallback() {
    if (QzRenderContext* context = FirstContext()) context->AddPreRenderCallBack(&GridSquareView::DrawHoverBox, this);
}

void GridSquareView::RemoveCallback() {
    if (QzRenderContext* context = FirstContext())
        context->RemovePreRenderCallBack(&GridSquareView::DrawHoverBox, this);
}

void GridSquareView::RenewCallback() {
    // Removing first keeps the box from being registered twice on the same context.
    RemoveCallback();
    AddCallback();
}

void GridSquareView::OnPaint() {
    CPaintDC dc(this);
    // The squares are painted over the focus frame. Were the flag left set, the next ShowHover
    // would invert a frame that is no longer there and so draw one.
    focusShown_ = 0;
    CPen* old = dc.SelectObject(&pen_);
    QzGrid* grid = panel_ ? panel_->GetGrid() : nullptr;
    CRect client;
    GetClientRect(&client);
    if (!grid) {
        dc.FillSolidRect(&client, kGrey);
        dc.SelectObject(old);
        return;
    }
    const int W = grid->GetWidth(), L = grid->GetLength();
    // The longer side sets the pitch, so both sides fit and the squares stay square.
    GridSquareMetrics(std::max(W, L), &size_, &pitch_);
    x0_ = (256 - pitch_ * W) / 2;
    // An odd pixel left over goes before the squares, where the first line takes it. For 5 by 6
    // squares of pitch 25, 131 pixels remain across: 65 is raised to 66, the line falls on 65, and
    // 65 pixels stay free on both sides of the lines.
    if (x0_ < 256 - x0_ - pitch_ * W) ++x0_;
    y0_ = (256 - pitch_ * L) / 2;
    if (y0_ < 256 - y0_ - pitch_ * L) ++y0_;
    const std::vector<ShownLayer> shown = ShownLayers(grid);
    int y = y0_;
    // Row 0 of the grid lies at the bottom, so the rows are painted from the last one down.
    // HandleMouse and DrawHoverBox turn the row round in the same way.
    for (int r = L - 1; r >= 0; --r, y += pitch_) {
        int x = x0_;
        for (int c = 0; c < W; ++c, x += pitch_) {
            dc.FillSolidRect(x, y, size_, size_, SquareColour(shown, c, r));
        }
    }
    int x0 = x0_, y0 = y0_;
    if (size_ < pitch_) {
        --x0;
        --y0;
        for (int c = 0; c <= W; ++c) {
            dc.MoveTo(x0 + c * pitch_, y0);
            dc.LineTo(x0 + c * pitch_, y0 + pitch_ * L);
        }
        for (int r = 0; r <= L; ++r) {
            dc.MoveTo(x0 + 1, y0 + r * pitch_);
            // LineTo leaves out its end point, hence the extra 1, which lets the bottom line reach
            // the corner the last vertical line stops short of.
            dc.LineTo(x0 + pitch_ * W + 1, y0 + r * pitch_);
        }
    }
    if (y0 >= 0) dc.FillSolidRect(0, 0, 256, y0, kGrey);
    if (x0 >= 0) dc.FillSolidRect(0, y0, x0 + 1, pitch_ * L, kGrey);
    if (256 - y0 - pitch_ * L >= 0) dc.FillSolidRect(0, y0 + pitch_ * L, 256, 256 - y0 - pitch_ * L, kGrey);
    if (256 - x0 - pitch_ * W >= 0) dc.FillSolidRect(x0 + pitch_ * W, y0, 256 - x0 - pitch_ * W, pitch_ * L, kGrey);
    dc.SelectObject(old);
}

// Takes positions in the same coordinates as x0_ and y0_. Leaving the squares ends the hover and
// the capture, a move without a button moves the frame, and a held button writes the selected
// layers, then the square, then the texture.
void GridSquareView::HandleMouse(int flags, int x, int y) {
    QzGrid* grid = panel_ ? panel_->GetGrid() : nullptr;
    bool outside = !grid || IsDragInProgress() || pitch_ <= 0;
    int column = 0, rowFromTop = 0;
    if (!outside) {
        // Rounding down matters left of the squares: at pitch 25, 5 pixels before the origin is
        // -0.2, which floor makes -1 and a plain cast would make column 0.
        column = static_cast<int>(std::floor(static_cast<float>(x - x0_) / static_cast<float>(pitch_)));
        rowFromTop = static_cast<int>(std::floor(static_cast<float>(y - y0_) / static_cast<float>(pitch_)));
        outside = column < 0 || column >= grid->GetWidth() || rowFromTop < 0 || rowFromTop >= grid->GetLength();
    }
    CUIKEntityListCtrl* layers = panel_ ? panel_->GetLayerList() : nullptr;
    // A button without a selected layer counts as outside. Past this test a held button guarantees
    // a layer list, which the painting below uses unchecked.
    if (!outside && (flags & 3) && (!layers || layers->GetSelection().empty())) outside = true;
    if (outside) {
        inside_ = 0;
        if (panel_ && ::GetCapture() == panel_->GetSafeHwnd()) ::ReleaseCapture();
        ShowHover(0, 0, 0);
        return;
    }
    inside_ = 1;
    // With the capture the panel also gets moves beyond its window, so the hover can be ended when
    // the mouse leaves quickly.
    if (panel_ && ::GetCapture() != panel_->GetSafeHwnd()) panel_->SetCapture();
    if (!(flags & 3)) {
        ShowHover(1, column, rowFromTop);
        return;
    }
    const int L = grid->GetLength();
    const int gridRow = L - 1 - rowFromTop;
    CDC* dc = GetDC();
    for (CUIKListRow* row : layers->GetSelection()) {
        QzObject* o = QzGetObject(row->object);
        if (!o || o->GetClassID() != QZCID_LAYER || !static_cast<QzLayer*>(o)->IsVisible()) continue;
        int value = erase_ ? 0 : panel_->GetPaintValue();
        static_cast<QzLayer*>(o)->SetValue(column, gridRow, &value);
    }
    // The sum of every visible layer, in floating point, each sum limited.
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    // The layers are read again after the writes, so the sum holds the new values as well as
    // visible layers that are not selected.
    for (const ShownLayer& l : ShownLayers(grid)) {
        int value = 0;
        l.layer->GetValue(column, gridRow, &value);
        red += static_cast<float>(value) * l.colour.r;
        green += static_cast<float>(value) * l.colour.g;
        blue += static_cast<float>(value) * l.colour.b;
    }
    const int R = static_cast<int>(std::min(red, 255.0f)), G = static_cast<int>(std::min(green, 255.0f)),
              B = static_cast<int>(std::min(blue, 255.0f));
    if (dc) dc->FillSolidRect(x0_ + column * pitch_, y0_ + rowFromTop * pitch_, size_, size_, RGB(R, G, B));
    QzMesh* mesh = grid->GetCurrentMesh();
    QzMaterial* material = mesh ? mesh->GetFaceMaterial(0) : nullptr;
    QzTexture* texture = material ? material->GetTexture() : nullptr;
    auto* texels = texture ? static_cast<std::uint32_t*>(texture->LockSurfacePtr(0)) : nullptr;
    if (texels) {
        // A texture left smaller than the grid (an older one) is not written.
        const int width = texture->GetWidth();
        // A square covers two by two texels, and the texture's rows run with the grid's, not from
        // the top. Square (2, 3) fills columns 4 and 5 of rows 6 and 7, so the texture must be at
        // least 6 by 8.
        if (2 * column + 1 < width && 2 * gridRow + 1 < texture->GetHeight()) {
            // Red sits in the high colour byte here, whereas a COLORREF has it in the lowest.
            const std::uint32_t argb = 0xFF000000u | static_cast<std::uint32_t>(R) << 16 |
                                       static_cast<std::uint32_t>(G) << 8 | static_cast<std::uint32_t>(B);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) texels[(2 * gridRow + dy) * width + 2 * column + dx] = argb;
        }
        texture->ReleaseSurfacePtr(0);
        Invalidate3DViews();
    }
    hoverColumn_ = column;
    hoverRow_ = rowFromTop;
    if (GridSetupView* view = panel_->GetOwnerView()) view->RefreshInfo(grid, kGridPartHover);
    if (dc) ReleaseDC(dc);
}

// DrawFocusRect inverts pixels, so drawing a frame a second time removes it. When the mouse stays
// within one square the new and old frames coincide, the two inversions cancel, and the frame
// stays as it was.
void GridSquareView::ShowHover(int show, int column, int rowFromTop) {
    if (!show && !focusShown_) return;
    CDC* dc = GetSafeHwnd() ? GetDC() : nullptr;
    if (dc) {
        if (show) {
            CRect r(x0_ + column * pitch_, y0_ + rowFromTop * pitch_, x0_ + column * pitch_ + size_,
                    y0_ + rowFromTop * pitch_ + size_);
            dc->DrawFocusRect(&r);
        }
        if (focusShown_) {
            CRect r(x0_ + hoverColumn_ * pitch_, y0_ + hoverRow_ * pitch_, x0_ + hoverColumn_ * pitch_ + size_,
                    y0_ + hoverRow_ * pitch_ + size_);
            dc->DrawFocusRect(&r);
        }
    }
    // The old position is replaced after the old frame is erased, since erasing needs the same
    // rectangle. It is kept up even without a window to draw in.
    hoverColumn_ = column;
    hoverRow_ = rowFromTop;
    focusShown_ = show;
    if (GridSetupView* view = panel_ ? panel_->GetOwnerView() : nullptr)
        view->RefreshInfo(panel_->GetGrid(), kGridPartHover);
    Invalidate3DViews();
    if (dc) ReleaseDC(dc);
}

void GridSquareView::DrawHoverBox(WyDevice* device, WyScene*, void* argument) {
    auto* self = static_cast<GridSquareView*>(argument);
    if (!self || !self->inside_) return;
    QzRenderContext* context = WyDeviceToQzRenderContext(reinterpret_cast<WyObject*>(device));
    QzGrid* grid = self->panel_ ? self->panel_->GetGrid() : nullptr;
    if (!context || !grid) return;
    WyMatrix world;
    grid->GetWorldMatrix(world);
    context->SetWorldTransformationMatrix(&world);
    const float ox = static_cast<float>(self->hoverColumn_);
    // Turns the row from the top back into a grid row: with 6 rows, row 2 from the top is 6 - 2 -
    // 1 = 3.
    const float oz = static_cast<float>(grid->GetLength() - self->hoverRow_ - 1);
    static const float kCorners[8][3] = {
        {-0.05f, 0.95f, -0.05f}, {-0.05f, 0.95f, 1.05f}, {1.05f, 0.95f, 1.05f},  {1.05f, 0.95f, -0.05f},
        {1.05f, 1.05f, -0.05f},  {1.05f, 1.05f, 1.05f},  {-0.05f, 1.05f, 1.05f}, {-0.05f, 1.05f, -0.05f},
    };
    float positions[8][3];
    std::uint32_t colours[8];
    for (int i = 0; i < 8; ++i) {
        positions[i][0] = kCorners[i][0] + ox;
        positions[i][1] = kCorners[i][1];
        positions[i][2] = kCorners[i][2] + oz;
        // White and faint corners take turns, and the strip below joins an even corner to an odd
        // one at each step, so the colour fades along the edges.
        colours[i] = (i % 2 == 0) ? 0xFFFFFFFFu : 0x33333333u;
    }
    // One strip of 15 segments covers the box's 12 edges; three edges are drawn twice to get from
    // one part to the next.
    std::uint16_t indices[16] = {0, 1, 2, 3, 0, 7, 6, 5, 4, 7, 6, 1, 2, 5, 4, 3};
    context->SetState(14, 1);
    context->SetState(7, 1);
    WyDrawPrimitiveData data{};
    data.VertexCount = 8;
    data.Transform = 1;
    data.Positions = positions;
    data.PositionStride = 12;
    data.Colors = colours;
    data.ColorStride = 4;
    context->DrawPrimitive(WYPT_LINESTRIP, indices, 16, &data);
}
