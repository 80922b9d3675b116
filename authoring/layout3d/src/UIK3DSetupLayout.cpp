// The setups' view of the application's 3D layout editor. The layout editor
// keeps the display lists, the tools, the pick request and the text
// annotations its views draw; the point tools' referential is kept here
// beside it, and is the layout editor's tool option while a point tool runs.
#include "host/SetupLayout.h"

#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "host/TextAnnotation.h"
#include "uikit/UIKList.h"

namespace {

class LayoutOver3DEditor : public CUIKSetupLayout {
public:
    // Binds to the layout editor alive; null without one.
    CUIKSetupLayout* Bind() {
        CUIK3DEditor* e = Get3DEditor();
        if (e != editor_) {
            referential_ = 0;
            editor_ = e;
        }
        return editor_ ? this : nullptr;
    }

    QzObjectArray* PlayerModeFrames() override { return editor_->m_framesShownInPlay; }
    QzObjectArray* PlayerModeCameras() override { return editor_->m_camerasShownInPlay; }
    QzObjectArray* PlayerModeLights() override { return editor_->m_lightsShownInPlay; }
    QzObjectArray* PlayerModeCurves() override { return editor_->m_curvesShownInPlay; }
    QzObjectArray* ConeCameras() override { return editor_->m_cameraConesShown; }
    QzObjectArray* InfluenceLights() override { return editor_->m_lightConesShown; }
    QzObjectArray* ShownPointCurves() override { return editor_->m_curves; }
    QzObjectArray* MarkedPoints() override { return editor_->m_currentCurvePoints; }
    QzObjectArray* SelectionHelpers() override { return editor_->m_playHelpers; }
    QzObjectArray* Selection() override { return editor_->m_selection; }
    int AuthoringMode() override { return editor_->m_authoringMode; }
    void InvalidateLayoutViews() override { editor_->InvalidateLayoutViews(); }
    int SetCurrentTool(int tool, int button, int option) override {
        return editor_->SetCurrentTool(tool, static_cast<UINT>(button), option);
    }
    int EndTool(int tool) override { return editor_->EndTool(tool); }
    int CurrentTool() override { return editor_->m_currentTool; }
    const char* ToolName(int tool) override {
        return tool >= 0 && tool < kToolCount ? static_cast<const char*>(editor_->m_toolNames[tool]) : "";
    }
    void ShowToolStatus() override { editor_->ShowToolStatus(editor_->m_currentTool); }
    void ShowSceneCurves(int flag) override { editor_->ShowSceneCurves(flag); }
    // The curve the layout's curve-point tools work on is the editor's own.
    QZ_ID PointToolCurve() override { return editor_->m_editedCurveId; }
    void SetPointToolCurve(QZ_ID curve) override { editor_->m_editedCurveId = curve; }
    int PointReferential() override { return referential_; }
    // The add tool places its points by the tool option (0 on the grid's
    // plane, 1 on the view plane): a point tool that runs takes the choice
    // at once, another tool keeps its own option.
    void SetPointReferential(int referential) override {
        referential_ = referential;
        const int tool = editor_->m_currentTool;
        if (tool >= kSetupToolAddPoints && tool <= kSetupToolDeletePoints) editor_->m_currentToolOption = referential;
    }
    int IsPickingForSetup() override { return editor_->m_setupPickMode; }
    CUIKView* PickRequester() override { return editor_->m_pickRequestView; }
    void SetPickForSetup(int flag, CUIKView* requester) override {
        editor_->m_setupPickMode = flag;
        editor_->m_pickRequestView = requester;
    }
    QzRenderContext* MainRenderContext() override {
        CUIK3DLayoutView* view = editor_->GetLayoutView(0);
        return view ? view->GetRenderContext() : nullptr;
    }
    int HasCurrentLayoutView() override { return editor_->GetLayoutView(0) ? 1 : 0; }
    CUIKList* Annotations() override { return &editor_->m_descriptions; }

private:
    CUIK3DEditor* editor_ = nullptr;
    int referential_ = 0;
};

LayoutOver3DEditor gLayout;

}  // namespace

CUIKSetupLayout* CUIK3DEditor::GetSetupLayout() { return gLayout.Bind(); }
