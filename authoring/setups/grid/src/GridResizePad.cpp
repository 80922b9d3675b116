// The resize pad of the layer panel: eight arrows that add (outer) or
// remove (inner) one row or column of the shown grid on their side, the
// step repeated while the button is held (after 500 ms, then every 50 ms).
#include <algorithm>
#include <vector>

#include "Qz2/QzGrid.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzObjectArray.h"
#include "WyVector.h"
#include "host/GlobalHelpers.h"
#include "setups/grid/GridSetup.h"
#include "setups/base/SetupChanges.h"

namespace {

// One arrow of the pad. Its index in kArrows is also its index in hits_, lists_ and states_, so
// the four must keep the same order.
struct Arrow {
    int x, y, width, height;
    // Normal, hover and pressed image, in the order of the values 0, 1 and 2 that states_ holds.
    UINT bitmaps[3];
    int action[4];  // rows at the start, rows at the end, columns at the start, columns at the end
};
// The first four entries add and the last four remove. The arrows at the top change the rows at
// the end and those at the bottom the rows at the start; left is the start of the columns and
// right their end.
constexpr Arrow kArrows[8] = {
    {21, 0, 21, 12, {650, 676, 677}, {0, 1, 0, 0}},  {21, 50, 21, 13, {652, 670, 671}, {1, 0, 0, 0}},
    {0, 21, 12, 21, {654, 672, 673}, {0, 0, 1, 0}},  {50, 21, 13, 21, {653, 674, 675}, {0, 0, 0, 1}},
    {26, 18, 11, 8, {656, 684, 685}, {0, -1, 0, 0}}, {26, 37, 11, 7, {655, 678, 679}, {-1, 0, 0, 0}},
    {18, 26, 8, 11, {657, 680, 681}, {0, 0, -1, 0}}, {37, 26, 7, 11, {658, 682, 683}, {0, 0, 0, -1}},
};
constexpr UINT kFirstDelay = 500;
constexpr UINT kNextDelay = 50;

}  // namespace

GridResizePad::~GridResizePad() {
    // The window is destroyed while this class's part of the object still exists, so messages sent
    // during destruction still find its handlers and members.
    if (GetSafeHwnd()) DestroyWindow();
}

void GridResizePad::CreateArrow(CImageList& list, CStatic& hit, int x, int y, int width, int height, UINT normal,
                                UINT hover, UINT pressed) {
    // The static control is created without WS_VISIBLE and serves only as a hit area for ArrowAt.
    // The arrow itself is drawn by OnPaint.
    hit.Create("", WS_CHILD | SS_SIMPLE, RECT{x, y, x + width, y + height}, this, 0xFFFF);
    list.Create(width, height, ILC_COLOR4, 3, 1);
    for (UINT id : {normal, hover, pressed}) {
        CBitmap bitmap;
        // The image list copies the bitmap, so the local object may go at the end of each pass.
        if (bitmap.LoadBitmap(id)) list.Add(&bitmap, static_cast<CBitmap*>(nullptr));
    }
}

int GridResizePad::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    brush_.CreateSolidBrush(0xB0B0B0);
    repeat_ = 0;
    for (int i = 0; i < 8; ++i) {
        const Arrow& a = kArrows[i];
        CreateArrow(lists_[i], hits_[i], a.x, a.y, a.width, a.height, a.bitmaps[0], a.bitmaps[1], a.bitmaps[2]);
    }
    return 0;
}

// Returns the arrow's index, or -1 between the arrows and outside the pad. ChildWindowFromPoint
// also finds hidden children, which the hit areas are.
int GridResizePad::ArrowAt(POINT p) {
    CWnd* child = ChildWindowFromPoint(CPoint(p.x, p.y));
    for (int i = 0; i < 8; ++i)
        if (child == &hits_[i]) return i;
    return -1;
}

void GridResizePad::OnPaint() {
    CPaintDC dc(this);
    for (int i = 0; i < 8; ++i)
        if (lists_[i].GetSafeHandle()) lists_[i].Draw(&dc, states_[i], POINT{kArrows[i].x, kArrows[i].y}, ILD_NORMAL);
    // The first eight bars form four plus signs near the outer arrows, and the last one is the
    // minus sign in the middle.
    const int bars[][4] = {{31, 13, 1, 5}, {29, 15, 5, 1}, {31, 45, 1, 5}, {29, 47, 5, 1}, {15, 29, 1, 5},
                           {13, 31, 5, 1}, {47, 29, 1, 5}, {45, 31, 5, 1}, {29, 31, 5, 1}};
    for (const auto& b : bars) dc.FillSolidRect(b[0], b[1], b[2], b[3], 0x000000);
}

void GridResizePad::OnMouseMove(UINT, CPoint point) {
    const int arrow = ArrowAt(point);
    CRect client;
    GetClientRect(&client);
    // The capture is taken on the first move so that the pad also hears of the pointer leaving,
    // which clears the hover image. It is given up outside the pad, but not while a step is
    // repeating, since the button release must still arrive here.
    if (!capture_) {
        SetCapture();
        capture_ = 1;
    } else if (!client.PtInRect(point) && !repeat_) {
        ::ReleaseCapture();
        capture_ = 0;
    }
    std::fill(std::begin(states_), std::end(states_), 0);
    if (arrow >= 0) states_[arrow] = 1;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Performs one step, both for a real press and for each timer tick. The position is kept in last_,
// and the timer passes it back, so the same arrow repeats even if the pointer has moved since.
void GridResizePad::OnLButtonDown(UINT, CPoint point) {
    QzGrid* grid = panel_ ? panel_->GetGrid() : nullptr;
    if (!grid) return;
    last_ = point;
    const int arrow = ArrowAt(point);
    if (arrow >= 0) {
        states_[arrow] = 2;
        const int* a = kArrows[arrow].action;
        ResizeGrid(grid, a[0], a[1], a[2], a[3]);
        StartRepeat();
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    panel_->FillFromGrid(grid, kGridPartSize | kGridPartSquares);
    panel_->RebuildTexture(grid);
    Invalidate3DViews();
}

void GridResizePad::StartRepeat() {
    // Repeated steps come through here as well. Returning early keeps them from starting the long
    // first delay again.
    if (repeat_) return;
    SetCapture();
    SetTimer(kGridRepeatTimer, kFirstDelay, nullptr);
    repeat_ = 1;
}

void GridResizePad::OnLButtonUp(UINT, CPoint) {
    if (!repeat_) return;
    KillTimer(kGridRepeatTimer);
    repeat_ = 0;
    ::ReleaseCapture();
    // capture_ must follow the real capture, otherwise the next move wouldn't take it again.
    capture_ = 0;
    std::fill(std::begin(states_), std::end(states_), 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT GridResizePad::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QzGrid* grid = panel_ ? panel_->GetGrid() : nullptr;
    const ObjectChangeWatch watch(message, wParam, grid ? grid->GetID() : 0);
    if (message == WM_TIMER && wParam == kGridRepeatTimer) {
        // The timer is stopped during the step and restarted after it, so the 50 ms count from the
        // end of the work and a slow resize gets its time.
        KillTimer(kGridRepeatTimer);
        OnLButtonDown(0, CPoint(last_.x, last_.y));
        SetTimer(kGridRepeatTimer, kNextDelay, nullptr);
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, 0x000000);
        ::SetBkColor(dc, 0xB0B0B0);
        return reinterpret_cast<LRESULT>(brush_.GetSafeHandle());
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Adds or removes a rows at the start, b rows at the end, c columns at the start and d columns at
// the end; negative numbers remove. Squares that remain keep their content, and new ones are 0.
void GridResizePad::ResizeGrid(QzGrid* grid, int a, int b, int c, int d) {
    if (!grid) return;
    const int W = grid->GetWidth(), L = grid->GetLength();
    const int newW = W + c + d, newL = L + a + b;
    // Each side must stay within 1 to 128. A step beyond that, such as 128 + 1, leaves the grid
    // untouched.
    if (newW < 1 || newW > 128 || newL < 1 || newL > 128) return;
    // The ranges of old columns and rows that survive. With W = 5 and c = -1 they are columns 1 to
    // 4, and with c = 1 all five remain.
    const int col0 = c < 0 ? -c : 0, col1 = d < 0 ? W + d : W;
    const int row0 = a < 0 ? -a : 0, row1 = b < 0 ? L + b : L;
    // The engine gives every layer a cleared array of the new size when the
    // dimensions change: the kept squares are read first, then written back
    // shifted into it.
    struct Kept {
        // The layer is remembered by ID and looked up again after the resize, so no pointer is
        // carried across SetDimensions.
        QZ_ID layer;
        std::vector<QzSquare> squares;
    };
    std::vector<Kept> kept;
    if (QzObjectArray* layers = grid->GetLayers())
        for (layers->Reset(); !layers->EndOfList(); layers->Next()) {
            QzObject* o = layers->GetData();
            if (!o || o->GetClassID() != QZCID_LAYER) continue;
            auto* layer = static_cast<QzLayer*>(o);
            const QzSquare* old = layer->GetSquareArray();
            Kept k{layer->GetID(), {}};
            // A layer with fewer squares than the grid needs is kept with an empty copy and ends
            // up cleared.
            if (old && layer->GetSquareCount() >= W * L) k.squares.assign(old, old + W * L);
            kept.push_back(std::move(k));
        }
    WyVector scale(1.0f, 1.0f, 1.0f);
    grid->GetScale(&scale);
    // The total size grows with the number of squares, so one square keeps its size: 6 columns at
    // a scale of 2 give a width of 12.
    grid->SetDimensions(newW, newL, static_cast<float>(newW) * scale.x, static_cast<float>(newL) * scale.z);
    for (const Kept& k : kept) {
        QzObject* o = QzGetObject(k.layer);
        if (!o || o->GetClassID() != QZCID_LAYER) continue;
        auto* layer = static_cast<QzLayer*>(o);
        QzSquare* squares = layer->GetSquareArray();
        if (!squares || layer->GetSquareCount() < newW * newL) continue;
        std::fill(squares, squares + newW * newL, 0);
        if (k.squares.empty()) continue;
        // Rows lie one after another, so the old index uses W and the new one newW. With W = 5 and
        // c = -1, old column 3 of row 1 moves from index 8 to (3 - 1) + 1 * 4 = 6.
        for (int row = row0; row < row1; ++row)
            for (int col = col0; col < col1; ++col)
                squares[(col + c) + (row + a) * newW] = k.squares[static_cast<std::size_t>(col + row * W)];
    }
}
