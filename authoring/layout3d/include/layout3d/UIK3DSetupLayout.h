// The setups' view of the 3D layout editor. The layout editor keeps the
// display lists, the tools, the pick request and the text annotations its
// views draw; the point tools' referential is kept here beside it, and is
// the layout editor's tool option while a point tool runs. The editor owns
// its setups' view.
#pragma once

#include "host/SetupLayout.h"

class CUIK3DEditor;

class CUIK3DSetupLayout : public CUIKSetupLayout {
public:
    explicit CUIK3DSetupLayout(CUIK3DEditor& editor) : editor_(editor) {}

    QzObjectArray* PlayerModeFrames() override;
    QzObjectArray* PlayerModeCameras() override;
    QzObjectArray* PlayerModeLights() override;
    QzObjectArray* PlayerModeCurves() override;
    QzObjectArray* ConeCameras() override;
    QzObjectArray* InfluenceLights() override;
    QzObjectArray* ShownPointCurves() override;
    QzObjectArray* MarkedPoints() override;
    QzObjectArray* SelectionHelpers() override;
    QzObjectArray* Selection() override;
    int AuthoringMode() override;
    void InvalidateLayoutViews() override;
    int SetCurrentTool(int tool, int button, int option) override;
    int EndTool(int tool) override;
    int CurrentTool() override;
    const char* ToolName(int tool) override;
    void ShowToolStatus() override;
    void ShowSceneCurves(int flag) override;
    // The curve the layout's curve-point tools work on is the editor's own.
    QZ_ID PointToolCurve() override;
    void SetPointToolCurve(QZ_ID curve) override;
    int PointReferential() override;
    // The add tool places its points by the tool option (0 on the grid's
    // plane, 1 on the view plane): a point tool that runs takes the choice
    // at once, another tool keeps its own option.
    void SetPointReferential(int referential) override;
    CUIKView* PointToolView() override { return pointToolView_; }
    void SetPointToolView(CUIKView* view) override { pointToolView_ = view; }
    int IsPickingForSetup() override;
    CUIKView* PickRequester() override;
    void SetPickForSetup(int flag, CUIKView* requester) override;
    QzRenderContext* MainRenderContext() override;
    int HasCurrentLayoutView() override;
    CUIKList* Annotations() override;

private:
    CUIK3DEditor& editor_;
    int referential_ = 0;
    CUIKView* pointToolView_ = nullptr;
};
