// What the setup editors ask of the 3D layout editor: the display lists they
// change directly (objects still drawn while playing, camera cones, light
// influences, curves whose points are shown, the current-point markers), the
// authoring flag and the selection, redraws, the point tools and their curve
// and referential, the pick-for-setup request, the main layout view's render
// context and the list of text annotations the layout views draw.
//
// The application's setups reach the one 3D layout editor through
// GetSetupLayout(); a test may install another (SetSetupLayout), for
// instance one that records the tool calls.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"

class CUIKList;
class CUIKView;
class QzObjectArray;
class QzRenderContext;

// The point tools of the layout editor, by tool index.
enum : int {
    kSetupToolAddPoints = 16,
    kSetupToolInsertPoints = 17,
    kSetupToolEditPoints = 18,
    kSetupToolDeletePoints = 19,
};

class CUIKSetupLayout {
public:
    virtual ~CUIKSetupLayout() = default;

    // Display lists owned by the layout editor (never null while it lives).
    virtual QzObjectArray* PlayerModeFrames() = 0;
    virtual QzObjectArray* PlayerModeCameras() = 0;
    virtual QzObjectArray* PlayerModeLights() = 0;
    virtual QzObjectArray* PlayerModeCurves() = 0;
    virtual QzObjectArray* ConeCameras() = 0;
    virtual QzObjectArray* InfluenceLights() = 0;
    virtual QzObjectArray* ShownPointCurves() = 0;
    virtual QzObjectArray* MarkedPoints() = 0;
    virtual QzObjectArray* SelectionHelpers() = 0;
    virtual QzObjectArray* Selection() = 0;
    // 1 while authoring, 0 while the composition plays.
    virtual int AuthoringMode() = 0;
    // Marks every layout view for redraw (nothing while playing).
    virtual void InvalidateLayoutViews() = 0;

    // The tools.
    virtual int SetCurrentTool(int tool, int button, int option) = 0;
    virtual int EndTool(int tool) = 0;
    virtual int CurrentTool() = 0;
    // The name of the tool (also its action's name); "" out of range.
    virtual const char* ToolName(int tool) = 0;
    virtual void ShowToolStatus() = 0;
    virtual void ShowSceneCurves(int flag) = 0;
    virtual QZ_ID PointToolCurve() = 0;
    virtual void SetPointToolCurve(QZ_ID curve) = 0;
    // 0 "Grid", 1 "View Plane".
    virtual int PointReferential() = 0;
    virtual void SetPointReferential(int referential) = 0;
    // The setup view that started the running point tool; null when none.
    virtual CUIKView* PointToolView() = 0;
    virtual void SetPointToolView(CUIKView* view) = 0;

    // The pick-for-setup request: the flag and the requesting setup view.
    virtual int IsPickingForSetup() = 0;
    virtual CUIKView* PickRequester() = 0;
    virtual void SetPickForSetup(int flag, CUIKView* requester) = 0;

    // The render context of the first layout view; null without one.
    virtual QzRenderContext* MainRenderContext() = 0;
    // Whether a layout view is the current one (the tools' view).
    virtual int HasCurrentLayoutView() = 0;

    // The TextAnnotation records the layout views draw (owned by the list's
    // keeper, freed when the layout resets).
    virtual CUIKList* Annotations() = 0;
};

// The installed one, else the one of the 3D layout editor alive
// (GetLive3DLayout); null when there is no 3D layout editor.
CUIKSetupLayout* GetSetupLayout();
// Null goes back to the 3D layout editor's own.
void SetSetupLayout(CUIKSetupLayout* layout);
