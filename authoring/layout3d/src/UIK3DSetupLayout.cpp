// The setups' view of the 3D layout editor: the editor's lists, tools and
// views as the setups ask for them, and the setups' own pick and curve.
#include "layout3d/UIK3DSetupLayout.h"

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"

using List = CUIK3DLayoutForSetups::List;

// Answers the setups by forwarding to the layout, so lists, tools and views are asked for afresh
// at each call and not cached here. The state kept on this side is the point referential and the
// pick flag with its requester. Only the referential is also pushed to the layout, and only while
// a fitting tool is current.
QzObjectArray* CUIK3DSetupLayout::PlayerModeFrames() { return layout_.ShownList(List::FramesInPlay); }

QzObjectArray* CUIK3DSetupLayout::PlayerModeCameras() { return layout_.ShownList(List::CamerasInPlay); }

QzObjectArray* CUIK3DSetupLayout::PlayerModeLights() { return layout_.ShownList(List::LightsInPlay); }

QzObjectArray* CUIK3DSetupLayout::PlayerModeCurves() { return layout_.ShownList(List::CurvesInPlay); }

QzObjectArray* CUIK3DSetupLayout::ConeCameras() { return layout_.ShownList(List::ConeCameras); }

QzObjectArray* CUIK3DSetupLayout::InfluenceLights() { return layout_.ShownList(List::InfluenceLights); }

QzObjectArray* CUIK3DSetupLayout::ShownPointCurves() { return layout_.ShownList(List::PointCurves); }

QzObjectArray* CUIK3DSetupLayout::MarkedPoints() { return layout_.ShownList(List::MarkedPoints); }

QzObjectArray* CUIK3DSetupLayout::SelectionHelpers() { return layout_.ShownList(List::SelectionHelpers); }

QzObjectArray* CUIK3DSetupLayout::Selection() { return layout_.ShownList(List::Selection); }

int CUIK3DSetupLayout::AuthoringMode() { return layout_.IsAuthoringMode(); }

void CUIK3DSetupLayout::InvalidateLayoutViews() { layout_.InvalidateLayoutViews(); }

// The layout takes the button as unsigned, so a negative value would arrive as a large positive
// one.
int CUIK3DSetupLayout::SetCurrentTool(int tool, int button, int option) {
    return layout_.SetCurrentTool(tool, static_cast<unsigned>(button), option);
}

int CUIK3DSetupLayout::EndTool(int tool) { return layout_.EndTool(tool); }

int CUIK3DSetupLayout::CurrentTool() { return layout_.GetCurrentTool(); }

const char* CUIK3DSetupLayout::ToolName(int tool) { return layout_.GetToolName(tool); }

void CUIK3DSetupLayout::ShowToolStatus() { layout_.ShowToolStatus(layout_.GetCurrentTool()); }

void CUIK3DSetupLayout::ShowSceneCurves(int flag) { layout_.ShowSceneCurves(flag); }

// The referential is remembered whatever tool is current, but passed on only when the tool number
// lies between the two bounds, both included. The point tools must therefore keep consecutive
// numbers.
void CUIK3DSetupLayout::SetPointReferential(int referential) {
    referential_ = referential;
    const int tool = layout_.GetCurrentTool();
    if (tool >= kSetupToolAddPoints && tool <= kSetupToolDeletePoints) layout_.SetCurrentToolOption(referential);
}

// Flag and requester are replaced together, so a call that clears the flag also overwrites the
// requester with whatever it passes.
void CUIK3DSetupLayout::SetPickForSetup(int flag, CUIKView* requester) {
    pickForSetup_ = flag;
    pickRequester_ = requester;
}

QzRenderContext* CUIK3DSetupLayout::MainRenderContext() {
    const QZ_ID id = layout_.GetLayoutViewRenderContext(0);
    QzObject* o = id ? QzGetObject(id) : nullptr;
    // The class has to match exactly, so an object of a derived class gives null, just as id 0 or
    // a failed lookup does.
    return o && o->GetClassID() == QZCID_RENDERCONTEXT ? static_cast<QzRenderContext*>(o) : nullptr;
}

int CUIK3DSetupLayout::HasCurrentLayoutView() { return layout_.GetLayoutViewCount() > 0 ? 1 : 0; }
