// The 2D curve editor: the edit window (drawing, point and tangent drags,
// panning and zooming, the point menu) and its panel.
#include "paramui/CurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ObjectPanels.h"
#include "PanelDialog.h"
#include "Qz2/Qz2dCurve.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "paramui/Qz2UIRes.h"

namespace paramui {

namespace {

// Turns a stored id back into a point at the moment of use. An id of 0, an id with no object, or
// an object of another class gives null, so callers that keep ids across messages test the result
// before using it.
Qz2dCurvePoint* PointOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_2DCURVEPOINT) ? static_cast<Qz2dCurvePoint*>(o) : nullptr;
}

Wy2DVector PositionOf(Qz2dCurvePoint* p) {
    Wy2DVector v;
    p->GetPosition(&v);
    return v;
}

// Both edges count as inside, unlike the Win32 PtInRect, which leaves out the right and bottom.
// With Around, a centre at (50, 50) is hit from 47 to 53 on each axis, a 7 by 7 pixel target.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

RECT Around(POINT c) { return RECT{c.x - 3, c.y - 3, c.x + 3, c.y + 3}; }

// Keeps a one-pixel pen selected for the length of a scope. Objects on the same device context
// must end in reverse order of creation, because each one puts back the pen it found; the nested
// scopes in Draw see to that.
class Gdi {
public:
    Gdi(HDC dc, COLORREF pen, int style = PS_SOLID) : dc_(dc), pen_(CreatePen(style, 1, pen)) {
        old_ = SelectObject(dc_, pen_);
    }
    ~Gdi() {
        // The pen has to leave the device context before it is deleted, since GDI must not delete
        // an object that is still selected.
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    // A copy would restore and delete the same pen twice, so copying is ruled out.
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

void Line(HDC dc, POINT a, POINT b) {
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

void Circle(HDC dc, POINT c, COLORREF outline, COLORREF fill) {
    Gdi pen(dc, outline);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ old = SelectObject(dc, brush);
    // Ellipse leaves out the right and bottom edges of its box, so the +4 makes the circle span c
    // - 3 to c + 3, the same pixels that Around gives to hit testing.
    Ellipse(dc, c.x - 3, c.y - 3, c.x + 4, c.y + 4);
    SelectObject(dc, old);
    DeleteObject(brush);
}

}  // namespace

// ---------------------------------------------------------------- the edit window

BOOL CurveEditWindow::CreateIn(const RECT& rect, CWnd* panel) {
    // CS_DBLCLKS is what makes Windows send double-click messages to this class; without it
    // OnLButtonDblClk would not run and no point could be added.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, cls, "Curvewin", WS_CHILD | WS_VISIBLE, rect, panel, 0);
}

// Stores the curve's id instead of a pointer, and GetCurve looks it up and checks its class at
// each use. allLinear starts true and one non-linear point clears it, so a null curve or one
// without points counts as all linear.
void CurveEditWindow::SetCurve(Qz2dCurve* curve) {
    curve_ = curve ? curve->GetID() : 0;
    allLinear = true;
    if (!curve) return;
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (Qz2dCurvePoint* p = curve->GetControlPoint(i); p && !p->IsLinear()) allLinear = false;
}

Qz2dCurve* CurveEditWindow::GetCurve() const {
    QzObject* o = curve_ ? QzGetObject(curve_) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_2DCURVE) ? static_cast<Qz2dCurve*>(o) : nullptr;
}

Qz2dCurvePoint* CurveEditWindow::GetSelectedPoint() const { return PointOf(selectedPoint); }

// Sets the mode even when there is no curve, because OnLButtonDblClk reads allLinear to decide how
// a new point starts out.
void CurveEditWindow::SetAllLinear(bool linear) {
    allLinear = linear;
    if (Qz2dCurve* c = GetCurve())
        for (int i = 0; i < c->GetControlPointCount(); ++i)
            if (Qz2dCurvePoint* p = c->GetControlPoint(i)) p->SetLinear(linear);
    TellPanel();
}

POINT CurveEditWindow::CurveToScreen(float x, float y) const {
    float px = 10.0f + x * static_cast<float>(width_ - 20);
    float py = static_cast<float>(height_ - 10) - y * static_cast<float>(height_ - 20);
    return POINT{static_cast<LONG>(std::lround(ViewToScreenX(px))), static_cast<LONG>(std::lround(ViewToScreenY(py)))};
}

// The inverse of CurveToScreen: it undoes the view first and the margins second. In a 220 by 120
// window, view position (110, 60) gives (110 - 10) / 200 = 0.5 and (110 - 60) / 100 = 0.5. The
// result is not limited to [0, 1], so callers clamp it or let the curve refuse it.
Wy2DVector CurveEditWindow::ScreenToCurve(int sx, int sy) const {
    float px = ScreenToViewX(static_cast<float>(sx)), py = ScreenToViewY(static_cast<float>(sy));
    // A window too small for the square has no curve units: everything maps to 0.
    float w = static_cast<float>(width_ - 20), h = static_cast<float>(height_ - 20);
    return Wy2DVector(w != 0.0f ? (px - 10.0f) / w : 0.0f,
                      h != 0.0f ? (static_cast<float>(height_ - 10) - py) / h : 0.0f);
}

// SendMessage returns after the panel has handled the change, so callers must have finished
// altering the point before they call this.
void CurveEditWindow::TellPanel() {
    if (CWnd* panel = GetParent()) panel->SendMessage(PPM_CHANGED, 0, 0);
}

// A new size drops the current zoom and pan: all three centres go to the middle of the window. Pan
// relies on screenCentre being half the window size when it works out how far the view may move.
void CurveEditWindow::OnSize(UINT, int cx, int cy) {
    width_ = cx;
    height_ = cy;
    zoom = 1.0f;
    screenCentre = viewCentre = grabPoint = Wy2DVector(static_cast<float>(cx) / 2, static_cast<float>(cy) / 2);
}

// Draws the whole picture into a memory bitmap and copies it over in one step, so the window
// doesn't flicker. As Draw fills the background itself, the other methods can call
// Invalidate(FALSE) and skip the erase.
void CurveEditWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap is made to match the window's context, because a new memory context holds a
    // monochrome bitmap and would give a monochrome match. The minimum of 1 keeps a zero-sized
    // window from asking for an empty bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(width_, 1), std::max(height_, 1));
    HGDIOBJ old = SelectObject(mem, bitmap);
    Draw(mem);
    BitBlt(dc, 0, 0, width_, height_, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ::EndPaint(m_hWnd, &ps);
}

// Paints from back to front: background, axes, grid, curve, then points with their handles.
// Besides painting, it refills the handles array that GrabHandle tests, so mouse hits on tangents
// follow the last picture drawn.
void CurveEditWindow::Draw(HDC dc) {
    RECT all{0, 0, width_, height_};
    HBRUSH back = CreateSolidBrush(RGB(48, 48, 48));
    FillRect(dc, &all, back);
    DeleteObject(back);
    // Takes positions in unzoomed window pixels, whereas CurveToScreen takes curve units. The axes
    // and the dotted frame use it because they are placed by the fixed 10-pixel margin.
    auto px = [&](float x, float y) {
        return POINT{static_cast<LONG>(std::lround(ViewToScreenX(x))),
                     static_cast<LONG>(std::lround(ViewToScreenY(y)))};
    };
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    {
        Gdi pen(dc, RGB(176, 176, 176));
        Line(dc, px(10, h), px(10, 0));
        Line(dc, px(0, h - 10), px(w, h - 10));
    }
    {
        Gdi pen(dc, RGB(96, 96, 96), PS_DOT);
        Line(dc, px(10, 10), px(w - 10, 10));
        Line(dc, px(w - 10, h - 10), px(w - 10, 10));
    }
    if (showGrid)
        for (int k = 1; k <= 9; ++k) {
            // The middle line, k = 5 at 0.5, gets a lighter grey than the other eight.
            Gdi pen(dc, k == 5 ? RGB(80, 80, 80) : RGB(64, 64, 64));
            float f = static_cast<float>(k) / 10.0f;
            Line(dc, CurveToScreen(0, f), CurveToScreen(1, f));
            Line(dc, CurveToScreen(f, 0), CurveToScreen(f, 1));
        }
    Qz2dCurve* curve = GetCurve();
    if (!curve) return;
    {
        std::vector<POINT> line;
        line.reserve(1001);
        // 1001 samples cover both ends, from 0 / 1000 to 1000 / 1000. A sample for which GetPos
        // reports an error is left out, and the line then joins its neighbours directly.
        for (int i = 0; i <= 1000; ++i) {
            Wy2DVector p;
            if (curve->GetPos(static_cast<float>(i) / 1000.0f, &p) == 0) line.push_back(CurveToScreen(p.x, p.y));
        }
        Gdi pen(dc, RGB(255, 255, 255));
        if (line.size() > 1) Polyline(dc, line.data(), static_cast<int>(line.size()));
    }
    // Handle rectangles follow the curve's own number of points.
    const int count = curve->GetControlPointCount();
    // Entry i belongs to control point i. Entries that survive the resize keep their linked flag,
    // which DragHandle needs because repaints happen in the middle of a drag.
    handles.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        Qz2dCurvePoint* p = curve->GetControlPoint(i);
        PointHandles& rec = handles[static_cast<std::size_t>(i)];
        // The id is stored before the null check, so an entry without a point holds 0 and
        // GrabHandle passes over it.
        rec.point = p ? p->GetID() : 0;
        if (!p) continue;
        Wy2DVector pos = PositionOf(p);
        POINT centre = CurveToScreen(pos.x, pos.y);
        if (showTangents) {
            Wy2DVector in, out;
            p->GetTangents(&in, &out);
            auto scaled = [&](Wy2DVector t) {
                float len = Magnitude(t);
                // Draws each tangent at a fixed length of 0.1 / zoom curve units, whatever its
                // real length: 0.1 at zoom 1 and 0.05 at zoom 2. A zero tangent puts the handle on
                // the point itself and avoids a division by zero.
                return len > 0.0f ? t * (1.0f / (len * 10.0f * zoom)) : Wy2DVector(0, 0);
            };
            // The incoming tangent is subtracted, so its handle lies on the opposite side of the
            // point from the outgoing one. DragHandle reverses its subtraction for the same
            // reason.
            Wy2DVector hin = pos - scaled(in), hout = pos + scaled(out);
            POINT a = CurveToScreen(hin.x, hin.y), b = CurveToScreen(hout.x, hout.y);
            rec.in = Around(a);
            rec.out = Around(b);
            Qz2dCurvePoint* previous = i > 0 ? curve->GetControlPoint(i - 1) : nullptr;
            // The linear flag of a point governs the segment after it. The incoming handle is
            // therefore hidden by the previous point's flag, and the outgoing one by the point's
            // own.
            if (!(previous && previous->IsLinear())) {
                Gdi pen(dc, RGB(128, 128, 128));
                Line(dc, a, centre);
                Circle(dc, a, RGB(128, 128, 128), RGB(128, 128, 128));
            }
            if (!p->IsLinear()) {
                Gdi pen(dc, RGB(128, 128, 128));
                Line(dc, centre, b);
                Circle(dc, b, RGB(128, 128, 128), RGB(128, 128, 128));
            }
        }
        // The point is painted after its handles so that it stays visible where they overlap.
        Circle(dc, centre, RGB(255, 0, 0), p->GetID() == selectedPoint ? RGB(255, 128, 128) : RGB(255, 0, 0));
    }
}

// Tests current positions rather than the handles array, so it works with tangents hidden. The
// first hit in curve order wins, and -1 means that no point was hit.
int CurveEditWindow::PointAt(int x, int y) const {
    Qz2dCurve* curve = GetCurve();
    if (!curve) return -1;
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (Qz2dCurvePoint* p = curve->GetControlPoint(i)) {
            Wy2DVector pos = PositionOf(p);
            if (Inside(Around(CurveToScreen(pos.x, pos.y)), x, y)) return i;
        }
    return -1;
}

// Starts a tangent drag if a handle lies under the cursor and reports whether it did. The caller
// takes the mouse capture. linked decides if DragHandle turns the opposite tangent too: the left
// button passes 1, the right button 0.
bool CurveEditWindow::GrabHandle(int x, int y, int linked) {
    Qz2dCurve* curve = GetCurve();
    if (!curve || !showTangents) return false;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        bool in = Inside(handles[i].in, x, y);
        if (!in && !Inside(handles[i].out, x, y)) continue;
        Qz2dCurvePoint* p = PointOf(handles[i].point);
        if (!p) continue;
        draggedHandle = static_cast<int>(i);
        // Where both rectangles of a point cover the cursor, the incoming handle is the one taken.
        draggingIn = in ? 1 : 0;
        p->UseTCB(false);
        handles[i].linked = linked;
        return true;
    }
    return false;
}

// Points are tried before handles, so a point wins where the two overlap. A click on neither
// leaves the selection as it was.
void CurveEditWindow::OnLButtonDown(UINT, CPoint at) {
    last_ = at;
    draggedHandle = -1;
    draggedPoint = 0;
    Qz2dCurve* curve = GetCurve();
    int index = PointAt(at.x, at.y);
    if (curve && index >= 0) {
        draggedPoint = selectedPoint = curve->GetControlPoint(index)->GetID();
        // Capture keeps the mouse messages coming when the cursor leaves the window, so the drag
        // goes on and the button release is seen here.
        SetCapture();
    } else if (GrabHandle(at.x, at.y, 1)) {
        SetCapture();
    }
    TellPanel();
    Invalidate(FALSE);
}

// Ends a point or handle drag for both buttons. The capture is given up only if this window holds
// it, so another window's capture is not disturbed.
void CurveEditWindow::Release() {
    draggedPoint = 0;
    draggedHandle = -1;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CurveEditWindow::OnLButtonUp(UINT, CPoint) { Release(); }

void CurveEditWindow::OnLButtonDblClk(UINT, CPoint at) {
    Qz2dCurve* curve = GetCurve();
    if (!curve) return;
    char name[32];
    // The count before the insertion forms the name: with two points on the curve, the new one is
    // called "pt_2".
    std::snprintf(name, sizeof name, "pt_%d", curve->GetControlPointCount());
    Qz2dCurvePoint* p = CreateQz2dCurvePoint(name);
    if (p) {
        Wy2DVector pos = ScreenToCurve(at.x, at.y);
        p->SetPosition(&pos);
        if (allLinear) p->SetLinear(true);
        // A point outside [0, 1] in x is refused by the curve; it then goes.
        if (curve->AddControlPoint(p) != 0) QzDestroyObject(p);
    }
    Invalidate(FALSE);
    TellPanel();
}

// Moves the dragged point under the cursor, keeping it inside the unit square. The first and last
// points move only up and down, so the curve's ends keep their x.
void CurveEditWindow::DragPoint(int x, int y) {
    Qz2dCurve* curve = GetCurve();
    Qz2dCurvePoint* p = PointOf(draggedPoint);
    if (!curve || !p) return;
    selectedPoint = draggedPoint;
    Wy2DVector pos = PositionOf(p), cursor = ScreenToCurve(x, y);
    const int count = curve->GetControlPointCount();
    bool end = curve->GetControlPoint(0) == p || curve->GetControlPoint(count - 1) == p;
    if (!end) pos.x = cursor.x;
    pos.y = cursor.y;
    // With the mouse captured the cursor can be far outside the square: an inner point dragged to
    // (1.3, -0.2) ends at (1, 0).
    pos.x = std::clamp(pos.x, 0.0f, 1.0f);
    pos.y = std::clamp(pos.y, 0.0f, 1.0f);
    p->SetPosition(&pos);
    curve->Update();
    TellPanel();
    Invalidate(FALSE);
}

// Turns the grabbed tangent towards the cursor while keeping its length, and with a linked grab
// turns the opposite one as well. The bounds check comes first because a repaint during the drag
// may have shortened the handles array.
void CurveEditWindow::DragHandle(int x, int y) {
    Qz2dCurve* curve = GetCurve();
    if (!curve || draggedHandle < 0 || draggedHandle >= static_cast<int>(handles.size())) return;
    Qz2dCurvePoint* p = PointOf(handles[static_cast<std::size_t>(draggedHandle)].point);
    if (!p) return;
    Wy2DVector pos = PositionOf(p), cursor = ScreenToCurve(x, y);
    // Yields a forward vector for either side. For a point at (0.5, 0.5), an incoming handle at
    // (0.4, 0.5) and an outgoing one at (0.6, 0.5) both give (0.1, 0).
    Wy2DVector d = draggingIn ? pos - cursor : cursor - pos;
    // Keeps the tangent pointing towards increasing x even if the cursor crosses the point, and
    // ensures that Normalize never receives a zero vector.
    d.x = std::max(d.x, 0.0001f);
    Wy2DVector in, out;
    p->GetTangents(&in, &out);
    // The references pick which of the two local copies is turned; SetTangents then writes both
    // back, so the untouched one keeps its value.
    Wy2DVector& dragged = draggingIn ? in : out;
    Wy2DVector& other = draggingIn ? out : in;
    Wy2DVector direction = Normalize(d);
    // A tangent (1, 0) dragged along (0.3, 0.4) has direction (0.6, 0.8) and becomes (0.6, 0.8),
    // still of length 1.
    Wy2DVector turned = direction * Magnitude(dragged);
    // Dragging turns a tangent; it never shortens it below 0.005.
    if (Magnitude(turned) >= 0.005f) {
        dragged = turned;
        if (handles[static_cast<std::size_t>(draggedHandle)].linked) other = direction * Magnitude(other);
    }
    p->SetTangents(&in, &out);
    curve->Update();
    TellPanel();
    Invalidate(FALSE);
}

// Zooms with vertical mouse movement while the view glides towards the grabbed spot. Sideways
// movement doesn't affect the zoom.
void CurveEditWindow::Pan(int, int y) {
    auto approach = [](float& centre, float grab) {
        // Each mouse move covers a tenth of the remaining distance: 50 units away means a step of
        // 5. Within 1 unit the centre rests.
        if (std::fabs(grab - centre) > 1.0f) centre += (grab - centre) / 10.0f;
    };
    approach(viewCentre.x, grabPoint.x);
    approach(viewCentre.y, grabPoint.y);
    // Moving 20 pixels up multiplies the zoom by 1 + 0.005 * 20 = 1.1, and 20 pixels down by 0.9.
    zoom *= 1.0f - 0.005f * static_cast<float>(y - last_.y);
    // Zoom 1 shows the whole window, so anything below it returns to the centred view. This also
    // catches a downward jump of 200 pixels or more, where the factor is zero or negative.
    if (zoom < 1.0f) {
        zoom = 1.0f;
        viewCentre = grabPoint = screenCentre;
    } else {
        // Half the window divided by the zoom is the visible half-extent. At zoom 2 in a window
        // 200 wide it is 50, so the centre is held between 50 and 150 and the view stays within
        // the window's area.
        float hx = screenCentre.x / zoom, hy = screenCentre.y / zoom;
        viewCentre.x = std::clamp(viewCentre.x, hx, static_cast<float>(width_) - hx);
        viewCentre.y = std::clamp(viewCentre.y, hy, static_cast<float>(height_) - hy);
    }
    Invalidate(FALSE);
}

void CurveEditWindow::OnMouseMove(UINT, CPoint at) {
    if (draggedPoint)
        DragPoint(at.x, at.y);
    else if (draggedHandle >= 0)
        DragHandle(at.x, at.y);
    else if (panning)
        Pan(at.x, at.y);
    // Has to come after Pan, which measures its movement from the previous position.
    last_ = at;
}

// Chooses by what lies under the cursor: a point opens its menu, a tangent handle starts an
// unlinked drag, and empty space starts panning.
void CurveEditWindow::OnRButtonDown(UINT, CPoint at) {
    last_ = at;
    Qz2dCurve* curve = GetCurve();
    int index = PointAt(at.x, at.y);
    if (curve && index >= 0) {
        // ContextMenu finds its point through draggedPoint, so this must be set before the call.
        draggedPoint = selectedPoint = curve->GetControlPoint(index)->GetID();
        POINT screen = at;
        ClientToScreen(&screen);
        ContextMenu(index, screen);
        return;
    }
    if (GrabHandle(at.x, at.y, 0)) {
        // The grab turned the point's automatic tangents off, as a left one does.
        SetCapture();
        TellPanel();
        return;
    }
    panning = 1;
    SetCapture();
    // Stored in view units, so the target stays on the same spot of the picture while Pan changes
    // zoom and centre.
    grabPoint = Wy2DVector(ScreenToViewX(static_cast<float>(at.x)), ScreenToViewY(static_cast<float>(at.y)));
    TellPanel();
}

void CurveEditWindow::OnRButtonUp(UINT, CPoint) {
    panning = 0;
    Release();
}

void CurveEditWindow::ContextMenu(int index, POINT screen) {
    Qz2dCurve* curve = GetCurve();
    HMENU menu = LoadMenu(Module(), MAKEINTRESOURCE(IDR_CURVE_POINT_MENU));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    Qz2dCurvePoint* p = PointOf(draggedPoint);
    if (!popup || !p || !curve) {
        // A menu from LoadMenu that isn't attached to a window must be destroyed by its user.
        // Destroying it also frees the popup, which is its submenu.
        if (menu) DestroyMenu(menu);
        return;
    }
    CheckMenuItem(popup, ID_CURVE_LINEAR, MF_BYCOMMAND | (p->IsLinear() ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(popup, ID_CURVE_TCB, MF_BYCOMMAND | (p->IsTCB() ? MF_CHECKED : MF_UNCHECKED));
    // The first and last points can't be deleted from the menu, so the curve keeps its ends.
    if (index == 0 || index == curve->GetControlPointCount() - 1) {
        DeleteMenu(popup, ID_CURVE_DELETE, MF_BYCOMMAND);
        DeleteMenu(popup, 2, MF_BYPOSITION);  // the separator
    }
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it. A dismissed
    // menu returns 0, which falls to the default case.
    UINT command = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    // The popup runs its own message loop, so the point may have gone while it was open; it is
    // looked up again by id instead of reusing the pointer.
    p = PointOf(draggedPoint);
    if (p) {
        switch (command) {
        case ID_CURVE_LINEAR:
            p->SetLinear(!p->IsLinear());
            Invalidate(FALSE);
            TellPanel();
            break;
        case ID_CURVE_TCB:
            p->UseTCB(!p->IsTCB());
            if ((curve = GetCurve())) curve->Update();
            TellPanel();
            Invalidate(FALSE);
            break;
        case ID_CURVE_DELETE:
            // The selection is cleared before the object goes, so that the panel, told afterwards,
            // finds no selected point.
            if (selectedPoint == draggedPoint) selectedPoint = 0;
            QzDestroyObject(p);
            Invalidate(FALSE);
            TellPanel();
            break;
        default:
            break;
        }
    }
    draggedPoint = 0;
}

// ---------------------------------------------------------------- the panel

namespace {

// Hosts the edit window and joins it to the number fields and buttons. Edits act on the curve at
// once; the state saved in Prepare is what lets a cancel undo them.
class CurveEditorPanel : public PanelDialog {
public:
    static constexpr UINT kTemplate = IDD_CURVE_PANEL;
    CurveEditorPanel() : PanelDialog(kTemplate) {}
    ~CurveEditorPanel() override { DropSavedState(); }

protected:
    bool PanelMessage(PanelRecord*, QzParameterOut* own, UINT m, WPARAM w, LPARAM l, LRESULT* result) override {
        switch (m) {
        case PPM_PREPARE:
            Prepare(own);
            return false;
        case PPM_LOAD:
            if (QzParameterOut* p = GivenParameter(l)) ShowName(m_hWnd, 1000, p);
            *result = 1;
            return true;
        case PPM_STORE:
            *result = 1;
            return true;
        // The curve already holds the edits, so applying only discards the saved state.
        case PPM_APPLY:
            DropSavedState();
            *result = 1;
            return true;
        case PPM_CANCEL:
            // Puts the curve back as it was at Prepare, and must do so before the saved state is
            // dropped.
            if (saved_) {
                if (Qz2dCurve* c = window_.GetCurve()) c->ReadState(saved_);
                window_.Invalidate(FALSE);
            }
            DropSavedState();
            *result = 1;
            return true;
        case PPM_CHANGED:
            // Sent by the edit window through TellPanel. The coordinates of the selected point are
            // refreshed, and the panel then passes the message to its own parent with itself as
            // the sender.
            if (Qz2dCurvePoint* p = window_.GetSelectedPoint()) {
                Wy2DVector pos;
                p->GetPosition(&pos);
                SetItemText(m_hWnd, 1022, Format("%g", static_cast<double>(pos.x)));
                SetItemText(m_hWnd, 1115, Format("%g", static_cast<double>(pos.y)));
            }
            ::SendMessage(::GetParent(m_hWnd), PPM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
            *result = 1;
            return true;
        case WM_COMMAND:
            return Command(LOWORD(w), HIWORD(w));
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
            *result = ::SendMessage(::GetParent(m_hWnd), m, w, l);
            // A parent that supplies no brush answers 0, and the message is then reported as
            // unhandled.
            return *result != 0;
        default:
            return false;
        }
    }

private:
    Qz2dCurve* CurveOf(QzParameterOut* p) const {
        QzObject* o = QzGetObject(IdValue(p));
        return o && QzIsChildClassOf(o, QZCID_2DCURVE) ? static_cast<Qz2dCurve*>(o) : nullptr;
    }

    // Clears the pointer after deletion, so Prepare, apply, cancel and the destructor can each
    // call it in any order.
    void DropSavedState() {
        if (saved_) DeleteQzStateChunk(saved_);
        saved_ = nullptr;
    }

    void Prepare(QzParameterOut* own) {
        DropSavedState();
        Qz2dCurve* curve = CurveOf(own);
        if (curve) saved_ = curve->SaveState(0xFFFFFFFFu);
        RECT frame{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, 1004), &frame);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
        window_.SetCurve(curve);
        // A repeated Prepare only changes the curve and keeps the window that already exists.
        if (!window_.m_hWnd) window_.CreateIn(frame, this);
        ::SetDlgItemText(m_hWnd, 1026, window_.allLinear ? "Spline" : "Linear");
        SetButtonBitmap(m_hWnd, 1048, kUnfoldedBitmap);
        SetButtonBitmap(m_hWnd, 1118, IDB_ENLARGE_OUT);
        SetButtonBitmap(m_hWnd, 1119, IDB_GRID_OFF);
        RECT w{};
        ::GetWindowRect(m_hWnd, &w);
        // Kept as the normal size, which ToggleFold returns to when the panel is unfolded.
        full_ = SIZE{w.right - w.left, w.bottom - w.top};
    }

    bool Command(int id, int code) {
        if (code == EN_CHANGE && (id == 1022 || id == 1115)) {
            EditCoordinate(id);
            return true;
        }
        if (code != BN_CLICKED) return false;
        switch (id) {
        case 1001:
            window_.showTangents = !window_.showTangents;
            window_.Invalidate(FALSE);
            ::SetDlgItemText(m_hWnd, 1001, window_.showTangents ? "Hide Tangents" : "Show Tangents");
            return true;
        case 1026:
            window_.SetAllLinear(!window_.allLinear);
            window_.Invalidate(FALSE);
            ::SetDlgItemText(m_hWnd, 1026, window_.allLinear ? "Spline" : "Linear");
            return true;
        case 1119:
            window_.showGrid = !window_.showGrid;
            window_.Invalidate(FALSE);
            SetButtonBitmap(m_hWnd, 1119, window_.showGrid ? IDB_GRID_ON : IDB_GRID_OFF);
            return true;
        case 1048:
            ToggleFold();
            return true;
        case 1118:
            ToggleEnlarge();
            return true;
        default:
            return false;
        }
    }

    void EditCoordinate(int id) {
        Qz2dCurvePoint* p = window_.GetSelectedPoint();
        if (!p) return;
        float v = 0.0f;
        // Text that doesn't start with a number, such as an empty field or a lone minus sign while
        // typing, leaves the point alone.
        if (std::sscanf(ItemText(m_hWnd, id, 199).c_str(), "%g", &v) != 1) return;
        Wy2DVector pos;
        p->GetPosition(&pos);
        (id == 1022 ? pos.x : pos.y) = v;
        p->SetPosition(&pos);
        if (Qz2dCurve* c = window_.GetCurve()) c->Update();
        window_.Invalidate(FALSE);
    }

    void ToggleFold() {
        RECT w{};
        ::GetWindowRect(m_hWnd, &w);
        if (unfolded_) {
            SetButtonBitmap(m_hWnd, 1048, kFoldedBitmap);
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, w.right - w.left, kFoldedHeight, SWP_NOMOVE | SWP_NOZORDER);
        } else {
            SetButtonBitmap(m_hWnd, 1048, kUnfoldedBitmap);
            // full_ leaves out the enlargement, so it is added here: a 300 by 250 panel unfolds to
            // 500 by 350 when enlarged.
            int grow = enlarged_ ? 1 : 0;
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, full_.cx + 200 * grow, full_.cy + 100 * grow,
                           SWP_NOMOVE | SWP_NOZORDER);
        }
        ::SendMessage(::GetParent(m_hWnd), PPM_RELAYOUT, 0, 0);
        unfolded_ = !unfolded_;
    }

    void Grow(HWND h, int dx, int dy) {
        RECT r{};
        ::GetWindowRect(h, &r);
        ::SetWindowPos(h, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER);
    }

    // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect reports
    // screen coordinates, hence the conversion before adding the offset.
    void Move(int id, int dx, int dy) {
        HWND h = ::GetDlgItem(m_hWnd, id);
        RECT r{};
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::SetWindowPos(h, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }

    // Grows or shrinks the panel, the frame control and the edit window by the same 200 by 100, so
    // they keep fitting each other. The edit window's resize goes through OnSize and so resets its
    // zoom.
    void ToggleEnlarge() {
        const int s = enlarged_ ? -1 : 1;
        Grow(m_hWnd, 200 * s, 100 * s);
        Grow(::GetDlgItem(m_hWnd, 1004), 200 * s, 100 * s);
        Grow(window_.m_hWnd, 200 * s, 100 * s);
        for (int id : {1119, 1117, 1116, 1115, 1022, 1001, 1026}) Move(id, 0, 100 * s);
        // This button shifts sideways as well as down; the controls in the list above keep their
        // x.
        Move(1118, 200 * s, 100 * s);
        SetButtonBitmap(m_hWnd, 1118, enlarged_ ? IDB_ENLARGE_OUT : IDB_ENLARGE_IN);
        ::SendMessage(::GetParent(m_hWnd), PPM_RELAYOUT, 0, 0);
        enlarged_ = !enlarged_;
    }

    CurveEditWindow window_;
    QzStateChunk* saved_ = nullptr;
    SIZE full_{};
    bool unfolded_ = true;
    bool enlarged_ = false;
};

}  // namespace

}  // namespace paramui

HWND Create2DCurvePanel(QzParameterOut* p, HWND parent, int) {
    return paramui::MakeDialogPanel<paramui::CurveEditorPanel>(p, parent, QZCID_2DCURVE, true);
}
