// The 2D curve editor: the panel of the "2D Curve" type. It draws the curve
// in the unit square and edits the curve object at once; the panel keeps a
// saved state of the curve so that the host's cancel can restore it.
#pragma once

#include <vector>

#include "Qz2/QzTypes.h"
#include "WyVector.h"
#include "mfc/afxwin.h"

class Qz2dCurve;
class Qz2dCurvePoint;

namespace paramui {

// The window in the panel's frame that draws and edits the curve.
class CurveEditWindow : public CWnd {
public:
    // The handle rectangles of one point as last painted, and whether its
    // two tangents turn together (the last grab of one of its handles was
    // with the left button).
    struct PointHandles {
        RECT in{}, out{};
        QZ_ID point = 0;
        int linked = 0;
    };

    BOOL CreateIn(const RECT& rect, CWnd* panel);
    // The curve to edit (none: the window draws the empty square).
    void SetCurve(Qz2dCurve* curve);
    Qz2dCurve* GetCurve() const;
    Qz2dCurvePoint* GetSelectedPoint() const;
    void SetAllLinear(bool linear);

    bool allLinear = false;
    bool showTangents = true;
    bool showGrid = false;
    int panning = 0;
    int draggedHandle = -1;
    int draggingIn = 0;
    QZ_ID draggedPoint = 0;
    QZ_ID selectedPoint = 0;
    float zoom = 1.0f;
    Wy2DVector screenCentre, viewCentre, grabPoint;
    std::vector<PointHandles> handles;

    // The maps between curve units, view pixels (zoom 1) and screen pixels.
    float ViewToScreenX(float px) const { return (px - viewCentre.x) * zoom + screenCentre.x; }
    float ViewToScreenY(float py) const { return (py - viewCentre.y) * zoom + screenCentre.y; }
    float ScreenToViewX(float sx) const { return (sx - screenCentre.x) / zoom + viewCentre.x; }
    float ScreenToViewY(float sy) const { return (sy - screenCentre.y) / zoom + viewCentre.y; }
    POINT CurveToScreen(float x, float y) const;
    Wy2DVector ScreenToCurve(int sx, int sy) const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    void TellPanel();
    void Draw(HDC dc);
    int PointAt(int x, int y) const;
    bool GrabHandle(int x, int y, int linked);
    void DragPoint(int x, int y);
    void DragHandle(int x, int y);
    void Pan(int x, int y);
    void ContextMenu(int index, POINT screen);
    void Release();

    QZ_ID curve_ = 0;
    int width_ = 0, height_ = 0;
    POINT last_{0, 0};
};

}  // namespace paramui
