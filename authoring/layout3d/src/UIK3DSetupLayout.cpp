// The setups' view of the 3D layout editor: the editor's lists, tools and
// pick request as the setups ask for them.
#include "layout3d/UIK3DSetupLayout.h"

#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "host/TextAnnotation.h"
#include "uikit/UIKList.h"

QzObjectArray* CUIK3DSetupLayout::PlayerModeFrames() { return editor_.m_framesShownInPlay; }

QzObjectArray* CUIK3DSetupLayout::PlayerModeCameras() { return editor_.m_camerasShownInPlay; }

QzObjectArray* CUIK3DSetupLayout::PlayerModeLights() { return editor_.m_lightsShownInPlay; }

QzObjectArray* CUIK3DSetupLayout::PlayerModeCurves() { return editor_.m_curvesShownInPlay; }

QzObjectArray* CUIK3DSetupLayout::ConeCameras() { return editor_.m_cameraConesShown; }

QzObjectArray* CUIK3DSetupLayout::InfluenceLights() { return editor_.m_lightConesShown; }

QzObjectArray* CUIK3DSetupLayout::ShownPointCurves() { return editor_.m_curves; }

QzObjectArray* CUIK3DSetupLayout::MarkedPoints() { return editor_.m_currentCurvePoints; }

QzObjectArray* CUIK3DSetupLayout::SelectionHelpers() { return editor_.m_playHelpers; }

QzObjectArray* CUIK3DSetupLayout::Selection() { return editor_.m_selection; }

int CUIK3DSetupLayout::AuthoringMode() { return editor_.m_authoringMode; }

void CUIK3DSetupLayout::InvalidateLayoutViews() { editor_.InvalidateLayoutViews(); }

int CUIK3DSetupLayout::SetCurrentTool(int tool, int button, int option) {
    return editor_.SetCurrentTool(tool, static_cast<UINT>(button), option);
}

int CUIK3DSetupLayout::EndTool(int tool) { return editor_.EndTool(tool); }

int CUIK3DSetupLayout::CurrentTool() { return editor_.m_currentTool; }

const char* CUIK3DSetupLayout::ToolName(int tool) {
    return tool >= 0 && tool < kToolCount ? static_cast<const char*>(editor_.m_toolNames[tool]) : "";
}

void CUIK3DSetupLayout::ShowToolStatus() { editor_.ShowToolStatus(editor_.m_currentTool); }

void CUIK3DSetupLayout::ShowSceneCurves(int flag) { editor_.ShowSceneCurves(flag); }

QZ_ID CUIK3DSetupLayout::PointToolCurve() { return editor_.m_editedCurveId; }

void CUIK3DSetupLayout::SetPointToolCurve(QZ_ID curve) { editor_.m_editedCurveId = curve; }

int CUIK3DSetupLayout::PointReferential() { return referential_; }

void CUIK3DSetupLayout::SetPointReferential(int referential) {
    referential_ = referential;
    const int tool = editor_.m_currentTool;
    if (tool >= kSetupToolAddPoints && tool <= kSetupToolDeletePoints) editor_.m_currentToolOption = referential;
}

int CUIK3DSetupLayout::IsPickingForSetup() { return editor_.m_setupPickMode; }

CUIKView* CUIK3DSetupLayout::PickRequester() { return editor_.m_pickRequestView; }

void CUIK3DSetupLayout::SetPickForSetup(int flag, CUIKView* requester) {
    editor_.m_setupPickMode = flag;
    editor_.m_pickRequestView = requester;
}

QzRenderContext* CUIK3DSetupLayout::MainRenderContext() {
    CUIK3DLayoutView* view = editor_.GetLayoutView(0);
    return view ? view->GetRenderContext() : nullptr;
}

int CUIK3DSetupLayout::HasCurrentLayoutView() { return editor_.GetLayoutView(0) ? 1 : 0; }

CUIKList* CUIK3DSetupLayout::Annotations() { return &editor_.m_descriptions; }
