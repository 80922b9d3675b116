// The grid drawn behind a graph and the snapping of positions to it. One per
// graph manager, which sets its spacing to the layout units, its colour to
// UI colour 1 and turns snapping on.
#pragma once

#include "mfc/afxwin.h"
#include "schematic/model/VGeometry.h"
#include "uikit/UIKObject.h"

class VGrid : public CUIKObject {
public:
    VGrid();
    ~VGrid() override;

    // Lines one layout unit apart over a client area of width x height
    // pixels; none when they would be closer than 5 pixels.
    virtual int Draw(CDC* dc, const VPointF& origin, float zoom, int width, int height);

    void SetSpacing(float x, float y);
    void GetSpacing(float* x, float* y) const;
    int SetSnapping(int flag);
    int IsSnapping() const { return snapping_; }
    void SetColor(COLORREF color) { color_ = color; }
    COLORREF GetColor() const { return color_; }
    void SetOrigin(const VPointF& p) { origin_ = p; }
    VPointF GetOrigin() const { return origin_; }

    // The nearest grid node; a point half way goes up only when past it.
    VPointF SnapToNode(const VPointF& p) const;
    VPointF SnapToNode(const VPointF& p, const VPointF& newOrigin);
    // The centre of the cell holding the point; a factor other than 1.0
    // scales the layout unit for that call.
    VPointF SnapToCellCenter(const VPointF& p, float factor);
    VPointF SnapToCellCenter(const VPointF& p, const VPointF& newOrigin, float factor);

    VRectF SnapRectCenterToNode(const VRectF& r) const;
    VRectF SnapRectCenterToCell(const VRectF& r);
    VRectF SnapRectCenterXToNode(const VRectF& r) const;
    VRectF SnapRectCenterXToCell(const VRectF& r);
    VRectF SnapRectCenterYToNode(const VRectF& r) const;
    VRectF SnapRectCenterYToCell(const VRectF& r);
    VRectF SnapRectToNodes(const VRectF& r) const;
    VRectF SnapRectToCells(const VRectF& r);

private:
    float spacingX_ = 20.0f;
    float spacingY_ = 20.0f;
    int snapping_ = 0;
    COLORREF color_ = 0;
    VPointF origin_;
};
