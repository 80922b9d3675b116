// The setups' view of the 3D layout editor. The layout editor keeps the
// display lists, the tools and the text annotations its views draw; this
// view keeps the setups' own state beside them: the pick a setup asked for,
// the curve the point tools work on, and the point tools' referential, which
// is the layout's tool option while a point tool runs. The editor owns its
// setups' view and answers it through CUIK3DLayoutForSetups.
#pragma once

#include "host/SetupLayout.h"

// The layout editor as the setups' view reaches it: the lists its views
// draw from, its tool table and its views.
class CUIK3DLayoutForSetups {
public:
    // The editor's display lists, by what they hold.
    enum class List {
        FramesInPlay,
        CamerasInPlay,
        LightsInPlay,
        CurvesInPlay,
        ConeCameras,
        InfluenceLights,
        PointCurves,
        MarkedPoints,
        SelectionHelpers,
        Selection,
    };
    virtual QzObjectArray* ShownList(List which) = 0;
    virtual int IsAuthoringMode() = 0;
    virtual void InvalidateLayoutViews() = 0;
    virtual void ShowSceneCurves(int flag) = 0;
    // The tool table: a row made current (or switched off when it already
    // is), a row stopped, the status text of a row, the running row, its
    // option and the rows' names ("" out of range).
    virtual int SetCurrentTool(int tool, unsigned buttonId, int option) = 0;
    virtual int EndTool(int tool) = 0;
    virtual void ShowToolStatus(int id) = 0;
    virtual int GetCurrentTool() const = 0;
    virtual void SetCurrentToolOption(int option) = 0;
    virtual const char* GetToolName(int tool) const = 0;
    // The layout views, and the id of a view's render context (0 without
    // the view or a context).
    virtual int GetLayoutViewCount() = 0;
    virtual QZ_ID GetLayoutViewRenderContext(int index) = 0;

protected:
    ~CUIK3DLayoutForSetups() = default;
};

class CUIK3DSetupLayout : public CUIKSetupLayout {
public:
    // `annotations` is the editor's list of text annotations (TextAnnotation*).
    CUIK3DSetupLayout(CUIK3DLayoutForSetups& layout, CUIKList& annotations)
        : layout_(layout), annotations_(annotations) {}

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
    // The curve the layout's curve-point tools work on (the curve setup
    // sets it).
    QZ_ID PointToolCurve() override { return pointToolCurve_; }
    void SetPointToolCurve(QZ_ID curve) override { pointToolCurve_ = curve; }
    int PointReferential() override { return referential_; }
    // The add tool places its points by the tool option (0 on the grid's
    // plane, 1 on the view plane): a point tool that runs takes the choice
    // at once, another tool keeps its own option.
    void SetPointReferential(int referential) override;
    CUIKView* PointToolView() override { return pointToolView_; }
    void SetPointToolView(CUIKView* view) override { pointToolView_ = view; }
    // The entity pick a setup view asked for, and that view; the layout's
    // tools leave the mouse to the pick while it waits.
    int IsPickingForSetup() override { return pickForSetup_; }
    CUIKView* PickRequester() override { return pickRequester_; }
    void SetPickForSetup(int flag, CUIKView* requester) override;
    QzRenderContext* MainRenderContext() override;
    int HasCurrentLayoutView() override;
    CUIKList* Annotations() override { return &annotations_; }

private:
    CUIK3DLayoutForSetups& layout_;
    CUIKList& annotations_;
    int referential_ = 0;
    CUIKView* pointToolView_ = nullptr;
    int pickForSetup_ = 0;
    CUIKView* pickRequester_ = nullptr;
    QZ_ID pointToolCurve_ = 0;
};
