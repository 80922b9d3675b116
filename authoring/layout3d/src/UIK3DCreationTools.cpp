// The one-shot tools that make a camera, a light, a frame or a curve where
// the view looks from, named by the numbering of new objects, put into the
// current level and scene, and shown in their setup editor.
#include <cctype>
#include <cstdlib>
#include <string>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetLight.h"
#include "UIK3DToolCommon.h"
#include "WyMatrix.h"
#include "host/Notifications.h"
#include "layout3d/CreateObjectDialog.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKSimpleControls.h"

using namespace layout3d;

// Takes the highest number that follows the prefix in the scene's names, ignoring case, and
// formats the next one. With "Camera0003" and "camera12b" the result is "Camera0013"; gaps are not
// filled. Without a scene or a match, highest stays -1 and the number is 0. The pattern must take
// exactly one int.
std::string NewObjectName(QzScene* scene, int classId, const char* prefix, const char* pattern) {
    long highest = -1;
    std::string lowPrefix(prefix ? prefix : "");
    // The detour through unsigned char is needed because tolower is undefined for negative values,
    // which plain char can give for accented letters.
    for (char& c : lowPrefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (QzObjectArray* objects = scene ? CreateQzObjectArray() : nullptr) {
        scene->ComputeObjectList(objects, classId, 1);
        for (objects->Reset(); !objects->EndOfList(); objects->Next()) {
            QzObject* o = objects->GetData();
            const char* name = o ? o->GetName() : nullptr;
            if (!name) continue;
            std::string low(name);
            for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A name must be longer than the prefix: "Camera" alone does not count as numbered.
            if (low.size() <= lowPrefix.size() || low.compare(0, lowPrefix.size(), lowPrefix) != 0) continue;
            // Reading stops at the first character that is no digit. A name such as "CameraMain"
            // gives 0, so the next number is then at least 1.
            const long number = std::strtol(low.c_str() + lowPrefix.size(), nullptr, 10);
            if (number > highest) highest = number;
        }
        // The array was made here for the search and is given back here; it does not own the
        // objects it listed.
        DeleteQzObjectArray(objects);
    }
    char text[64];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(highest + 1));
    return text;
}

namespace {

// The states of the creation tools' actions: each press creates.
enum CreateState : int { kCreateStart = 0, kCreateWaitPress = 1, kCreateEnd = 2 };

// Null is accepted and leaves the composition unmarked, so callers need no test of their own.
void AddToLevelAndScene(QzLevel* level, QzScene* scene, QzObject* o) {
    if (!o) return;
    if (level) level->AddObject(o);
    if (scene) scene->AddObjectToScene(o, 1);
    MarkCompositionModified();
}

// A remembered curve-point tool does not come back after a creation.
void DropPointTool(CUIK3DEditor* e) {
    // The test covers the range from kToolAddPoints to kToolDeletePoints, so it depends on those
    // tools being numbered in a row. Another remembered tool stays and can be resumed.
    if (e->m_resumeTool >= kToolAddPoints && e->m_resumeTool <= kToolDeletePoints) {
        e->m_resumeTool = 0;
        e->m_resumeToolButton = 0;
        e->m_resumeToolOption = 0;
    }
}

// Lifts the tool's button and clears the current tool, but leaves the remembered one. Returns 1,
// where the other states of the tools return kActionKeepRunning.
int EndCreation(CUIK3DEditor* e, CUIK3DLayoutView* view, UINT button) {
    if (CUIKButton* b = view->GetButton(button)) b->SetCheck(0);
    e->m_currentTool = 0;
    e->m_currentToolButton = 0;
    return 1;
}

// The creation dialog of template 627: OK or Cancel, and what was chosen.
struct Choice {
    bool ok = false;
    int createTarget = 0;
    int lightType = 1;
};

// The fields are read after the dialog has closed and are filled in even on Cancel, so callers
// must look at ok first.
Choice AskCreation(int classId) {
    CreateObjectDialog dialog(nullptr);
    dialog.SetObjectClass(classId);
    Choice c;
    c.ok = dialog.DoModal() == IDOK;
    c.createTarget = dialog.m_createTarget;
    c.lightType = dialog.m_lightType;
    return c;
}

// "Yes" shows the kind from now on, "No" goes on, "Cancel" stops.
bool AskVisibility(int* shown, const char* text) {
    // A kind that is already shown raises no question. "No" leaves the setting at 0 and still
    // returns true, so the object is made without being shown.
    if (*shown) return true;
    const int answer = Get3DEditorHost()->WarningMessageBox(text, 0x23);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) *shown = 1;
    return true;
}

// The checks that open every creation tool: the application (with the
// view's render context where the tool draws at once), the kind shown in
// author mode when it has such a setting (`plural`, `singular` name it in
// the question), a free name and the view's camera. Null, the action ended,
// when one fails.
QzCamera* OpenCreation(CUIKAction* action, CUIK3DLayoutView* view, bool needsContext, int* shown, const char* plural,
                       const char* singular, QZ_CLASSID classId, const char* format, std::string& name) {
    // The checks run in order and a failed one skips the rest, so neither the question nor the
    // name search happens needlessly. Callers just return on null, as the action has already been
    // sent to its last state.
    QzCamera* camera = nullptr;
    bool ok = GetHost()->GetNotificationCenter() && (!needsContext || view->GetRenderContext());
    // Cameras have no such setting and pass null for both shown and plural. The text must
    // therefore be built inside this test, since adding a null pointer to a string is undefined.
    if (ok && shown) {
        const std::string question = std::string("Warning! ") + plural + " are not visible.\nCreating a " + singular +
                                     " will made it invisible!\n\nWould you like to show them?";
        ok = AskVisibility(shown, question.c_str());
    }
    if (ok) {
        // The singular word doubles as the name prefix: "light" finds "Light0004" because the
        // search ignores case.
        name = NewObjectName(QzGetCurrentScene(), classId, singular, format);
        camera = view->GetCurrentCamera();
    }
    if (!camera) action->GoToLastState();
    return camera;
}

// The setup editor of a new object (its editor and view classes given), and
// the second object it shows (a target).
void OpenSetup(const char* name, std::uint32_t editorClass, QzObject* object, QzObject* second) {
    // The view class is taken as the editor class plus one, so 0xC0000071 goes with 0xC0000072.
    // The classes used by the four tools are two apart and do not collide.
    if (!object) return;
    Get3DEditorHost()->OpenSetupEditor(name, editorClass, editorClass + 1, object, second, -1, nullptr);
    SendUINotification(UINotify::SetupOpened, Get3DEditor(), object);
}

// ---------------------------------------------------------------- camera

struct CameraRecord {
    std::string name;
    int projection = 1;
    int aspectW = 4, aspectH = 3;
    float zoom = 1, front = 1, back = 4000, fov = 0.5f;
    WyMatrix world;
    WyVector ahead{0, 0, 0};
    // Says whether targetWorld belongs to this creation. When false, that matrix may still hold
    // the values of an earlier one.
    bool hasTargetMatrix = false;
    WyMatrix targetWorld;
    int createTarget = 0;
};

// The states of a tool run as separate calls, so what the first state found is kept here for the
// second. There is one record for all views, filled afresh at each start.
CameraRecord& CameraRec() {
    static CameraRecord r;
    return r;
}

// The view camera a new camera copies: its lens, its place, a point 40
// units ahead, and its target's place.
void RememberViewCamera(CameraRecord& r, QzCamera* camera) {
    // Copied at the start because the view is switched to the new camera before the lens is
    // applied; asking the view then would give the new camera's own values.
    r.projection = camera->GetProjectionType();
    camera->GetAspectRatio(r.aspectW, r.aspectH);
    r.zoom = camera->GetOrthographicZoom();
    r.front = camera->GetFrontPlane();
    r.back = camera->GetBackPlane();
    r.fov = camera->GetFov();
    camera->GetWorldMatrix(r.world);
    const WyVector forty(0, 0, 40);
    // Turns a point in the camera's own axes into world coordinates. An unrotated camera at (0,
    // 10, -50) gives (0, 10, -10).
    camera->Transform(&r.ahead, &forty, nullptr);
    Qz3dEntity* target = TargetOf(camera);
    r.hasTargetMatrix = target != nullptr;
    if (target) target->GetWorldMatrix(r.targetWorld);
}

// The new camera takes the remembered place and lens, as one of the layout's.
void TakeViewCameraLens(QzCamera* camera, const CameraRecord& r) {
    // Expects a camera that already has its target, if it gets one. The whole matrix is taken, so
    // rotation and place come over together.
    camera->SetWorldMatrix(r.world, 0);
    camera->SetAspectRatio(r.aspectW, r.aspectH);
    camera->SetProjectionType(r.projection);
    camera->SetOrthographicZoom(r.zoom);
    camera->SetFrontPlane(r.front);
    camera->SetBackPlane(r.back);
    camera->SetFov(r.fov);
    camera->SetBeObjectFlags(kLayoutKnownFlag);
}

}  // namespace

// The action runs through three states: the start checks, remembers and asks; the next one makes
// the camera; the last lifts the button. Cancel or a failed check jumps to the last state, so
// nothing is made.
int CreateCameraTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = QzGetCurrentScene();
    if (!e || !level || !scene) return UIKResult::NothingDone;
    CameraRecord& r = CameraRec();
    switch (state) {
    case kCreateStart: {
        QzCamera* camera =
            OpenCreation(action, view, true, nullptr, nullptr, "camera", QZCID_CAMERA, "Camera%04d", r.name);
        // OpenCreation has already sent the action to its last state; this return lets it get
        // there.
        if (!camera) return kActionKeepRunning;
        RememberViewCamera(r, camera);
        const Choice c = AskCreation(QZCID_CAMERA);
        if (!c.ok) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        r.createTarget = c.createTarget;
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateWaitPress: {
        QzCamera* camera = nullptr;
        Qz3dEntity* target = nullptr;
        std::string message;
        if (r.createTarget) {
            auto* targetCamera = CreateQzTargetCamera(r.name.c_str());
            camera = targetCamera;
            if (camera) view->SetCameraId(camera->GetID());
            target = CreateQz3dEntity((r.name + "_Target").c_str());
            // Both parts must exist before they are joined and the target enters the level. A
            // target left without a camera is thus in no level or scene yet, and can simply be
            // destroyed further down.
            if (target && targetCamera) {
                target->SetBeObjectFlags(kLayoutKnownFlag);
                // The new target takes the place of the view camera's target if there was one.
                // Otherwise it gets the camera's orientation and is moved to the point 40 units
                // ahead; the move must come second, as the matrix would overwrite it.
                if (r.hasTargetMatrix) {
                    target->SetWorldMatrix(r.targetWorld, 0);
                } else {
                    target->SetWorldMatrix(r.world, 0);
                    target->SetPosition(&r.ahead, nullptr, 0);
                }
                targetCamera->SetTarget(target);
                AddToLevelAndScene(level, scene, target);
            }
            message = "Target Camera '" + r.name + "' created.";
            // The roll button is hidden while the view looks through a target camera, so a
            // remembered roll tool is forgotten too; else it could come back without its button.
            if (CUIKButton* roll = view->GetButton(kLayoutRollButton)) roll->Hide();
            if (e->m_resumeTool == kToolRoll) {
                e->m_resumeTool = 0;
                e->m_resumeToolButton = 0;
            }
        } else {
            camera = CreateQzCamera(r.name.c_str());
            if (camera) view->SetCameraId(camera->GetID());
            message = "Camera '" + r.name + "' created.";
            if (CUIKButton* roll = view->GetButton(kLayoutRollButton)) roll->Show();
        }
        Get3DEditorHost()->PrintStatus(message.c_str(), 0);
        // A camera the engine could not make leaves the composition as it was.
        if (!camera) {
            if (target) QzDestroyObject(target);
            action->GoToNextState();
            return kActionKeepRunning;
        }
        TakeViewCameraLens(camera, r);
        // The start state required a render context, but this is a later call, so it is asked for
        // again.
        if (QzRenderContext* rc = view->GetRenderContext()) rc->AttachViewpointToCamera(camera);
        AddToLevelAndScene(level, scene, camera);
        if (e->m_settings.autoShowEntitiesInPlayerMode) e->m_camerasShownInPlay->InsertRear(camera);
        if (e->m_settings.autoShowCameraCone) e->m_cameraConesShown->InsertRear(camera);
        e->AnnounceCreated(camera);
        // The order of the tests matters: target is non-null just in the branch that made a target
        // camera, which is what makes the cast valid. A target that was not joined is not
        // announced.
        if (target && static_cast<QzTargetCamera*>(camera)->GetTarget() == target) e->AnnounceCreated(target);
        if (e->m_settings.autoShowSetup) OpenSetup("CameraEditor", 0xC0000071, camera, target);
        DropPointTool(e);
        if (CUIKComboBox* box = view->GetComboBox(kLayoutCameraList)) {
            const int entry = layout3d::FindComboEntry(box, camera->GetID());
            // A negative index means the list has no entry for the camera; its selection then
            // stays as it is.
            if (entry >= 0) box->SetCurSel(entry);
        }
        e->InvalidateLayoutViews();
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateEnd:
        // 31 is the button to lift for this tool; the light, curve and frame tools pass 32, 33 and
        // 34.
        return EndCreation(e, view, 31);
    default:
        return kActionKeepRunning;
    }
}

namespace {

// ---------------------------------------------------------------- light

struct LightRecord {
    std::string name;
    // Kept as an id and looked up again when the light is made, because the camera may be deleted
    // between the two states.
    QZ_ID viewCamera = 0;
    WyMatrix world;
    int createTarget = 0;
    int lightType = 1;
};

LightRecord& LightRec() {
    static LightRecord r;
    return r;
}

}  // namespace

// Goes through the same three states as the camera tool. The light is made as a QzTargetLight in
// either case; without the target option it just gets no target.
int CreateLightTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = QzGetCurrentScene();
    if (!e || !level || !scene) return UIKResult::NothingDone;
    LightRecord& r = LightRec();
    switch (state) {
    case kCreateStart: {
        QzCamera* camera = OpenCreation(action, view, true, &e->m_settings.showLightsAuthorMode, "Lights", "light",
                                        QZCID_LIGHT, "Light%04d", r.name);
        if (!camera) return kActionKeepRunning;
        r.viewCamera = camera->GetID();
        camera->GetWorldMatrix(r.world);
        const Choice c = AskCreation(QZCID_LIGHT);
        if (!c.ok) {
            action->GoToLastState();
            return kActionKeepRunning;
        }
        r.createTarget = c.createTarget;
        r.lightType = c.lightType;
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateWaitPress: {
        QzCamera* viewCamera = CameraOf(r.viewCamera);
        // If the view's camera has gone, the front distance counts as 0 and the moves below get a
        // null reference.
        const float front = viewCamera ? viewCamera->GetFrontPlane() : 0;
        QzTargetLight* light = CreateQzTargetLight(r.name.c_str());
        Qz3dEntity* target = nullptr;
        std::string message;
        if (r.createTarget) {
            target = CreateQz3dEntity((r.name + "_Target").c_str());
            if (target && light) {
                target->SetBeObjectFlags(kLayoutKnownFlag);
                target->SetWorldMatrix(r.world, 0);
                // Target and light start from the same remembered matrix and move along the
                // camera's z axis. With a front plane of 1 the target ends 66 units ahead and the
                // light 26, so the light stands 40 units short of its target.
                WyVector along(0, 0, front + 65);
                target->Translate(&along, viewCamera, 0);
                light->SetTarget(target);
                AddToLevelAndScene(level, scene, target);
            }
            message = "Target Light '" + r.name + "' created.";
        } else {
            message = "Light '" + r.name + "' created.";
        }
        Get3DEditorHost()->PrintStatus(message.c_str(), 0);
        if (!light) {
            // The target was not joined or added to the level, since that needs a light, so
            // destroying it is enough.
            if (target) QzDestroyObject(target);
            action->GoToNextState();
            return kActionKeepRunning;
        }
        light->SetWorldMatrix(r.world, 0);
        // Must follow SetWorldMatrix, which would otherwise undo the move. Starting beyond the
        // front plane keeps the light from being clipped from the view it was made in.
        WyVector along(0, 0, front + 25);
        light->Translate(&along, viewCamera, 0);
        light->SetBeObjectFlags(kLayoutKnownFlag);
        light->SetType(static_cast<WYLIGHT_TYPE>(r.lightType));
        light->SetRange(1000);
        AddToLevelAndScene(level, scene, light);
        if (e->m_settings.autoShowEntitiesInPlayerMode) e->m_lightsShownInPlay->InsertRear(light);
        if (e->m_settings.autoShowLightCone) e->m_lightConesShown->InsertRear(light);
        e->AnnounceCreated(light);
        // The target is announced just when the light really took it, and after the light.
        if (target && light->GetTarget() == target) e->AnnounceCreated(target);
        if (e->m_settings.autoShowSetup) OpenSetup("LightEditor", 0xC0000073, light, target);
        DropPointTool(e);
        e->InvalidateLayoutViews();
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateEnd:
        return EndCreation(e, view, 32);
    default:
        return kActionKeepRunning;
    }
}

namespace {

// ---------------------------------------------------------------- frame and curve

struct PlaceRecord {
    std::string name;
    // The finished world position, worked out in the start state, so that the making state no
    // longer needs the camera.
    WyVector position{0, 0, 0};
};

// Frames and curves keep separate records, so starting one tool does not change the name or place
// held for the other.
PlaceRecord& FrameRec() {
    static PlaceRecord r;
    return r;
}
PlaceRecord& CurveRec() {
    static PlaceRecord r;
    return r;
}

// Gives the world position d units along the camera's own z axis. Zero is the camera's position
// and a negative d lies behind it.
WyVector Ahead(QzCamera* camera, float d) {
    const WyVector local(0, 0, d);
    WyVector world;
    camera->Transform(&world, &local, nullptr);
    return world;
}

}  // namespace

// There is no dialog: once the checks pass, the start state works out the place and moves on to
// the making state.
int CreateFrameTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = QzGetCurrentScene();
    if (!e || !level || !scene) return UIKResult::NothingDone;
    PlaceRecord& r = FrameRec();
    switch (state) {
    case kCreateStart: {
        QzCamera* camera = OpenCreation(action, view, true, &e->m_settings.showFramesAuthorMode, "Frames", "frame",
                                        QZCID_3DENTITY, "Frame%04d", r.name);
        if (!camera) return kActionKeepRunning;
        if (camera->GetProjectionType() == 1) {
            // In perspective the frame lands 10 units beyond the front plane, so a front plane of
            // 1 puts it 11 units ahead.
            r.position = Ahead(camera, camera->GetFrontPlane() + 10);
        } else {
            // The difference of two points drops the camera's position and leaves the direction
            // backwards from the view. The frame then lies 10 units from the world origin on the
            // camera's side: a camera at (0, 1000, 0) looking down gives (0, 10, 0).
            WyVector towards = Ahead(camera, -1) - Ahead(camera, 0);
            towards.Normalize();
            r.position = towards * 10.0f;
        }
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateWaitPress: {
        Qz3dEntity* frame = CreateQz3dEntity(r.name.c_str());
        if (frame) {
            frame->SetPosition(&r.position, nullptr, 0);
            // Added to the flags already there, so that those the engine set at creation are kept.
            frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
            frame->SetBeObjectFlags(kLayoutKnownFlag);
        }
        Get3DEditorHost()->PrintStatus(("Frame '" + r.name + "' created.").c_str(), 0);
        if (frame) {
            AddToLevelAndScene(level, scene, frame);
            if (e->m_settings.autoShowEntitiesInPlayerMode) e->m_framesShownInPlay->InsertRear(frame);
            e->AnnounceCreated(frame);
            if (e->m_settings.autoShowSetup) OpenSetup("FrameEditor", 0xC0000075, frame, nullptr);
        }
        DropPointTool(e);
        e->InvalidateLayoutViews();
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateEnd:
        return EndCreation(e, view, 34);
    default:
        return kActionKeepRunning;
    }
}

// Works like the frame tool, but does not ask for a render context at the start and takes its
// distance from the settings.
int CreateCurveTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = EditorOf(view);
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = QzGetCurrentScene();
    if (!e || !level || !scene) return UIKResult::NothingDone;
    PlaceRecord& r = CurveRec();
    switch (state) {
    case kCreateStart: {
        QzCamera* camera = OpenCreation(action, view, false, &e->m_settings.showCurvesAuthorMode, "Curves", "curve",
                                        QZCID_CURVE, "Curve%04d", r.name);
        if (!camera) return kActionKeepRunning;
        // Perspective and parallel views have separate distances in the settings. The chosen one
        // counts from the front plane: with a plane of 1 and a distance of 20, the curve lies 21
        // units ahead.
        const float beyond = camera->GetProjectionType() == 1 ? e->m_settings.cameraPlaneDistance
                                                              : e->m_settings.cameraPlaneDistanceOrtho;
        r.position = Ahead(camera, camera->GetFrontPlane() + beyond);
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateWaitPress: {
        QzCurve* curve = CreateQzCurve(r.name.c_str());
        if (curve) {
            curve->CreateLineMesh();
            curve->SetPosition(&r.position, nullptr, 0);
        }
        Get3DEditorHost()->PrintStatus(("Curve '" + r.name + "' created.").c_str(), 0);
        if (curve) {
            AddToLevelAndScene(level, scene, curve);
            if (e->m_settings.autoShowEntitiesInPlayerMode) e->m_curvesShownInPlay->InsertRear(curve);
            e->AnnounceCreated(curve);
            // A curve is made without points: its setup, where they are
            // added, opens whatever "Auto Show Setup" says.
            OpenSetup("CurveEditor", 0xC0000077, curve, nullptr);
        }
        DropPointTool(e);
        e->InvalidateLayoutViews();
        action->GoToNextState();
        return kActionKeepRunning;
    }
    case kCreateEnd:
        return EndCreation(e, view, 33);
    default:
        return kActionKeepRunning;
    }
}
