// VGraphDrawing: draws a graph's elements into its windows. It keeps
// the drawing order of the last pass (front to back, a box before its
// children), the scripts that pass drew, the vertical marker lines and the
// view's size in pixels.
#pragma once

#include <vector>

#include "mfc/afxwin.h"
#include "schematic/model/VGeometry.h"
#include "uikit/UIKList.h"

class CDC;
class VGraphWindow;
class VGrid;
class VNode;
class VPassLinks;
class VPlaneLists;
class VViewRecords;

class VGraphDrawing {
public:
    // The grid drawn is the one given (none for null).
    VGraphDrawing(VPlaneLists& planes, VViewRecords& views, VGrid* grid)
        : planes_(planes), views_(views), grid_(grid) {}

    // The graph manager's drawing calls, as it answers them.
    int DrawListInPlane(CUIKList* list, CDC* dc, int plane, VGraphWindow* view, int drawLeftParts, int rebuildOrder);
    int DrawList(CUIKList* list, CDC* dc, VGraphWindow* view, int drawInnerGraph, int clip);
    int DrawScriptLeftParts(CUIKList* list, CDC* dc, int plane, VGraphWindow* view);
    int DrawPlane(CDC* dc, int plane, VGraphWindow* view);
    int DrawTreeList(CUIKList* list, CDC* dc, int plane, VGraphWindow* view);
    static void DrawTree(VNode* node, CDC* dc, const VPointF& origin, float zoom, const VRectF& area, int plane);
    void BuildDrawingOrder(CUIKList* list, const VRectF& area, int plane);
    void AddToDrawingOrder(VNode* node, const VRectF& area, int plane);
    void ClearDrawingOrder() { drawingOrder_.Clear(1); }
    VirtualArray& GetDrawingOrder() { return drawingOrder_; }
    // Puts the plane's element list in drawing order: the scripts last, each
    // other root followed by its descendants level by level.
    int UpdateDrawingOrder(int plane);

    void AddMarkerLine(float x) { markerLines_.push_back(x); }
    void RemoveMarkerLine(float x);
    int GetMarkerLineCount() const { return static_cast<int>(markerLines_.size()); }
    void SetViewSize(int width, int height) {
        viewWidth_ = width;
        viewHeight_ = height;
    }

private:
    struct Pass;
    RECT CoveredArea(VNode* box, const Pass& pass) const;
    void FillBehindBoxes(const Pass& pass, const RECT& area, COLORREF color);
    void DrawMarkerLines(const Pass& pass) const;
    void DrawOrder(const Pass& pass);
    bool DrawContainer(const Pass& pass, VNode* node, VPassLinks& links);
    void DrawScriptsOfPass(const Pass& pass, const RECT& area, bool drawLeftParts);
    void DrawGrid(CDC* dc, const VPointF& origin, float zoom, int width, int height) const;
    static void DrawSeparator(CDC* dc, VNode* script, const VPointF& origin, float zoom, int x0, int x1);

    VPlaneLists& planes_;
    VViewRecords& views_;
    VGrid* grid_;
    VirtualArray drawingOrder_{1000};
    CUIKList drawnScripts_;
    std::vector<float> markerLines_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
};
