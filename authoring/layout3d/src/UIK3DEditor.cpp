// The editor object: construction and destruction, its views, the lists it
// keeps in step with the engine through the application's notifications,
// the tool table and the author helpers.
#include "layout3d/UIK3DEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTargetCamera.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"

namespace {

CUIK3DEditor* gEditor = nullptr;

CUIKEditor* Make3DEditor() { return new CUIK3DEditor; }
CUIKEditorRegistration gRegistration("3DEditor", Make3DEditor);

struct ToolRow {
    const char* name;
    const char* caption;
    const char* description;
    int states;
    int (*handler)(CUIKAction*, int, void*);
    int temporary;
    int axisOptions;
};

// The tools of the layout in table order. The handlers of the tools this
// folder does not hold are installed by their own files through
// SetLayoutToolHandler before the editor is made.
ToolRow gTools[kToolCount] = {
    {"--NONE--", "", "", 0, nullptr, 0, 0},
    {"Move", "D\xC3\xA9placement", "D\xC3\xA9placement d'une entit\xC3\xA9 3D", 6, MoveTool, 0, 1},
    {"Rotate", "", "", 0, nullptr, 0, 1},
    {"Scale", "Mise \xC3\xA0 l'echelle", "Mise \xC3\xA0 l'echelle d'une entit\xC3\xA9 3D", 6, ScaleTool, 0, 1},
    {"Orbit", "", "", 0, nullptr, 1, 0},
    {"Dolly", "", "", 0, nullptr, 1, 0},
    {"Roll", "", "", 0, nullptr, 1, 0},
    {"Select", "", "", 5, SelectTool, 0, 0},
    {"CameraFov", "", "", 0, nullptr, 1, 0},
    {"CameraZoom", "", "", 0, nullptr, 0, 0},
    {"CameraPan", "", "", 0, nullptr, 1, 0},
    {"CreateCamera", "", "", 0, nullptr, 0, 0},
    {"CreateLight", "", "", 0, nullptr, 0, 0},
    {"CreateFrame", "", "", 0, nullptr, 0, 0},
    {"CreateCurve", "", "", 0, nullptr, 0, 0},
    {"RenderSetup", "", "", 0, nullptr, 0, 0},
    {"AddPoints", "", "", 0, nullptr, 0, 0},
    {"InsertPoints", "", "", 0, nullptr, 0, 0},
    {"EditPoints", "", "", 0, nullptr, 0, 1},
    {"DeletePoints", "", "", 0, nullptr, 0, 0},
    {"FilterBox", "", "", 0, nullptr, 0, 0},
    {"GridSetup", "", "", 0, nullptr, 0, 0},
    {"SnapShotBox", "", "", 0, nullptr, 0, 0},
};

const char* const kStatusTexts[37] = {"Select Objects",
                                      "Select or Move Objects",
                                      "Move Selected Objects",
                                      "Moving Objects",
                                      "Select or Scale Objects",
                                      "Scale Selected Objects",
                                      "Scaling Objects (Free)",
                                      "Scaling Objects (Volumetric)",
                                      "Scaling Objects (Uniform)",
                                      "Select or Rotate Objects",
                                      "Rotate Selected Objects",
                                      "Rotating Objects",
                                      "Orbit around selection",
                                      "Orbit around target",
                                      "Orbit viewpoint",
                                      "Orbiting around selection",
                                      "Orbiting around target",
                                      "Orbiting viewpoint",
                                      "Dolly camera",
                                      "Moving camera (Z Axis)",
                                      "Roll camera",
                                      "Rolling camera",
                                      "Pan camera",
                                      "Moving camera (XY Plane)",
                                      "Change the Field Of View",
                                      "Changing the Field Of View",
                                      "Zoom camera",
                                      "Zooming camera",
                                      "Zooming on selection",
                                      "Zooming all scene",
                                      "Add curve points",
                                      "Insert points on curve",
                                      "Edit curve points",
                                      "Moving curve points",
                                      "Delete curve points",
                                      "Pick an entity",
                                      ""};

bool IsMenuButtonId(UINT id) { return id == 10 || id == 20 || id == 27 || id == 39; }

void AddCombo(CUIKComboBox* list, QzObject* object) {
    if (!list || !object) return;
    int index = list->AddString(layout3d::DisplayName(object).c_str());
    if (index >= 0) list->SetItemData(index, object->GetID());
}

int FindItem(CUIKComboBox* list, QZ_ID id) {
    if (!list) return -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<QZ_ID>(list->GetItemData(i)) == id) return i;
    return -1;
}

}  // namespace

void SetLayoutToolHandler(int tool, int (*handler)(CUIKAction*, int, void*), int states) {
    if (tool <= 0 || tool >= kToolCount) return;
    gTools[tool].handler = handler;
    gTools[tool].states = states;
}

CUIK3DEditor* Get3DEditor() { return gEditor; }

// ------------------------------------------------------------ records

HelperRecordArray::HelperRecordArray() : records(new HelperRecord[500]) {}
HelperRecordArray::~HelperRecordArray() { delete[] records; }

void HelperRecordArray::Add(const HelperRecord& record) {
    records[count] = record;
    ++count;
    if (count < capacity) return;
    // Room for 100 more, every record kept.
    auto* grown = new HelperRecord[static_cast<size_t>(count) + 100];
    std::memcpy(static_cast<void*>(grown), records, sizeof(HelperRecord) * static_cast<size_t>(count));
    delete[] records;
    records = grown;
    capacity = count + 100;
}

void HelperRecordArray::Reset() {
    delete[] records;
    records = new HelperRecord[500];
    count = 0;
    capacity = 500;
}

// ------------------------------------------------------------ life

CUIK3DEditor::CUIK3DEditor(CUIKEntitySet* set, CUIKWindow* window) : CUIKEditor(kUIK3DEditorGuid, set, window) {
    m_worldSize.Max = WyVector(-1e6f, -1e6f, -1e6f);
    m_worldSize.Min = WyVector(1e6f, 1e6f, 1e6f);
    SetClassID(UIK_CLASS_3DEDITOR);
    SetName("3DEditor");
    SetUnique(1);
    SetIndestructible(1);
    POINT p{0, 0};
    Get3DEditorHost()->GetCursorPos(&p);
    ResetInteractionState(1);
    m_cursorScreenX = p.x;
    m_cursorScreenY = p.y;
    InitLayoutTools();
    ResetSettings();
    CreateAuthorHelpers();
    if (CUIKNotificationCenter* center = GetUIKApp() ? GetUIKApp()->GetNotificationCenter() : nullptr) {
        for (std::uint32_t id : {13u, 12u, 44u, 0u, 25u, 24u, 23u, 7u, 6u, 10u, 46u, 43u, 38u, 49u, 50u})
            center->AddObserver(this, id);
    }
    gEditor = this;
}

CUIK3DEditor::~CUIK3DEditor() {
    for (int i = 0; i < GetLayoutViewCount(); ++i) GetLayoutView(i)->DetachEditor();
    CUIKActionManager* actions = GetUIKApp() ? GetUIKApp()->GetActionManager() : nullptr;
    if (actions) {
        if (m_currentTool > 0 && m_currentTool < kToolCount) actions->StopAction(m_toolNames[m_currentTool]);
        if (m_auxTool > 0 && m_auxTool < kToolCount) actions->StopAction(m_toolNames[m_auxTool]);
        for (int i = 0; i < kToolCount; ++i) actions->DeleteAction(m_toolNames[i]);
    }
    for (QzObjectArray* a : {m_cameras, m_lights, m_frames, m_currentCurvePoints, m_lightsShownInPlay,
                             m_camerasShownInPlay, m_curvesShownInPlay, m_framesShownInPlay, m_cameraConesShown,
                             m_lightConesShown, m_curves, m_authorCameras, m_selection, m_playHelpers})
        if (a) DeleteQzObjectArray(a);
    DeleteDrawBuffers();
    for (m_descriptions.Rewind(); !m_descriptions.IsAtEnd(); m_descriptions.Next())
        delete static_cast<DescriptionRecord*>(m_descriptions.GetCurrent());
    m_descriptions.RemoveAll();
    if (gEditor == this) gEditor = nullptr;
}

void CUIK3DEditor::DeleteDrawBuffers() {
    delete[] m_drawPositions;
    delete[] m_drawColors;
    delete[] m_drawSpecular;
    delete[] m_drawIndices;
    delete m_drawData;
    m_drawPositions = nullptr;
    m_drawColors = nullptr;
    m_drawSpecular = nullptr;
    m_drawIndices = nullptr;
    m_drawData = nullptr;
}

void CUIK3DEditor::ResetInteractionState(int full) {
    QzObjectArray** lists[] = {&m_frames,
                               &m_cameras,
                               &m_lights,
                               &m_currentCurvePoints,
                               &m_curves,
                               &m_framesShownInPlay,
                               &m_camerasShownInPlay,
                               &m_lightsShownInPlay,
                               &m_curvesShownInPlay,
                               &m_cameraConesShown,
                               &m_lightConesShown,
                               &m_selection,
                               &m_playHelpers};
    for (QzObjectArray** l : lists) {
        if (full)
            *l = nullptr;
        else if (*l)
            (*l)->Clear();
    }
    m_toolWindow = nullptr;
    m_pickRequestView = nullptr;
    m_mouseButtons = 0;
    m_mouseX = m_mouseY = -1;
    m_mouseDeltaX = m_mouseDeltaY = 0;
    m_ctrlDown = m_shiftDown = m_altDown = 0;
    m_dragOverView = 0;
    m_setupPickMode = 0;
    m_mouseWindow = nullptr;
    m_pickResult = QzPICKRESULT{};
    m_dropTargetId = 0;
    m_picked2dEntityId = m_picked3dEntityId = m_pickedCharacterId = 0;
    m_pickedMeshId = m_pickedMaterialId = m_pickedTextureId = 0;
    m_picked3dEntitySelected = m_picked2dEntitySelected = m_pickedCharacterSelected = 0;
    m_resumeToolButton = m_currentToolButton = 0;
    m_resumeTool = m_currentTool = m_requestedTool = m_auxTool = 0;
    m_currentToolOption = m_resumeToolOption = 0;
    m_selectionLocked = 0;
    m_rubberBandActive = 0;
    for (int& v : m_rubberBand) v = 0;
    m_selectionGroupId = static_cast<QZ_ID>(-1);
    m_selectionWasEmpty = 1;
}

void CUIK3DEditor::InitLayoutTools() {
    if (!m_drawPositions) {
        m_drawVertexCapacity = m_drawIndexCapacity = 256;
        m_drawPositions = new WyVector[256]();
        for (int i = 0; i < 256; ++i) m_drawPositions[i] = WyVector(0, 0, 0);
        m_drawColors = new std::uint32_t[256]();
        m_drawSpecular = new std::uint32_t[256]();
        m_drawIndices = new std::uint16_t[256]();
        m_drawData = new WyDrawPrimitiveData{};
        m_drawData->VertexCount = 0;
        m_drawData->Transform = 1;
        m_drawData->Lighting = 0;
        m_drawData->Positions = m_drawPositions;
        m_drawData->PositionStride = 12;
        m_drawData->Colors = m_drawColors;
        m_drawData->ColorStride = 4;
        layout3d::SetLastFlag(m_drawData, 1);
    }
    for (QzObjectArray** l : {&m_frames, &m_cameras, &m_lights, &m_currentCurvePoints, &m_curves, &m_framesShownInPlay,
                              &m_camerasShownInPlay, &m_lightsShownInPlay, &m_curvesShownInPlay, &m_cameraConesShown,
                              &m_lightConesShown, &m_selection, &m_playHelpers, &m_authorCameras})
        if (!*l) *l = CreateQzObjectArray();
    const char* views[5] = {"Perspective View", "Top View", "Front View", "Right View", "Orthographic View"};
    const char* refs[6] = {"Local", "World", "View", "Parent", "Ref.Grid", "Select"};
    const char* shades[3] = {"Wireframe", "Flat", "Gouraud"};
    const char* layers[8] = {"No Layer", "Layer 1", "Layer 2", "Layer 3", "Layer 4", "Layer 5", "Layer 6", "Hidden"};
    const char* fogs[4] = {"None", "Exponential", "Exponential Squared", "Linear"};
    for (int i = 0; i < 5; ++i) m_viewCameraNames[i] = views[i];
    for (int i = 0; i < 6; ++i) m_referenceNames[i] = refs[i];
    for (int i = 0; i < 3; ++i) m_shadeModeNames[i] = shades[i];
    for (int i = 0; i < 8; ++i) m_layerNames[i] = layers[i];
    for (int i = 0; i < 4; ++i) m_fogModeNames[i] = fogs[i];
    for (int i = 0; i < 37; ++i) m_toolStatusTexts[i] = kStatusTexts[i];
    CUIKActionManager* actions = GetUIKApp() ? GetUIKApp()->GetActionManager() : nullptr;
    for (int i = 0; i < kToolCount; ++i) {
        m_toolNames[i] = gTools[i].name;
        m_toolCaptions[i] = gTools[i].caption;
        m_toolDescriptions[i] = gTools[i].description;
        m_toolStateCounts[i] = gTools[i].states;
        m_toolHandlers[i] = gTools[i].handler;
        m_toolIsTemporary[i] = gTools[i].temporary;
        m_toolHasAxisOptions[i] = gTools[i].axisOptions;
        // A tool whose handler is not built is not registered: starting it
        // is refused (-11) rather than run without a callback.
        if (actions && (i == 0 || m_toolHandlers[i]))
            actions->CreateAction(m_toolNames[i], m_toolCaptions[i], m_toolDescriptions[i], m_toolHandlers[i],
                                  m_toolStateCounts[i], nullptr, 0);
    }
    // Fixed projections of the helper drawing: field of view pi/4, near 1,
    // far 5000.
    const float f = 0.7853982f, n = 1.0f, far = 5000.0f, k = 1.0f / (far - n);
    WyMatrix p;
    for (auto& row : p.m)
        for (float& e : row) e = 0;
    p.m[0][0] = std::cos(f / 2) / std::sin(f / 2);
    p.m[1][1] = p.m[0][0] * 4.0f / 3.0f;
    p.m[2][2] = far * k;
    p.m[2][3] = 1;
    p.m[3][2] = n * p.m[2][2];
    m_perspectiveProjection = p;
    WyMatrix o;
    Wy3DMatrixIdentity(&o);
    o.m[0][0] = 0.05f;
    o.m[1][1] = 0.05f;
    o.m[2][2] = k;
    o.m[3][2] = -n * k;
    m_orthoProjection = o;
}

void CUIK3DEditor::ResetSettings() {
    m_authorRealTimeNotifications = 0;
    m_playerRealTimeNotifications = 0;
    m_authorRenderTypeIndex = m_authorRenderType = 2;
    m_authorRenderTextured = 1;
    m_authorRenderWireframe = 0;
    m_playerRenderTypeIndex = m_playerRenderType = 2;
    m_playerRenderTextured = 1;
    m_playerRenderWireframe = 0;
    m_fullScreenDriver = 0;
    m_fullScreenMode = -1;
    m_playerAutoFullScreen = 0;
    m_showWorldAxisAuthor = m_showGridAuthor = m_showObjectAxisAuthor = 1;
    m_showFramesAuthor = m_showCurvesAuthor = m_showLightsAuthor = m_showCamerasAuthor = 1;
    m_showFramesPlayer = m_showCurvesPlayer = m_showLightsPlayer = m_showCamerasPlayer = 0;
    m_showDescriptions = 1;
    m_showSelectionInPlayer = 1;
    m_strictSelection = 0;
    m_autoShowLightCone = m_autoShowCameraCone = 1;
    m_autoShowEntitiesInPlayer = 0;
    m_autoShowSetup = 1;
    m_updateCursorInPlayer = 1;
    m_objectRotateStep = 5.0f;
    m_objectScaleStep = 5.0f;
    m_cameraRotateStep = 1.0f;
    m_cameraTranslateStep = 1.0f;
    m_cameraZoomStep = 10.0f;
    m_cameraOrthoZoomStep = 0.1f;
    m_cameraRollStep = 5.0f;
    m_cameraFovStep = 1.0f;
    m_cameraPlaneDistance = 30.0f;
    m_cameraPlaneDistanceOrtho = 1000.0f;
    m_freeCameraOrbitType = 0;
    m_freeCameraOrbitValue = 10.0f;
    m_orbitSelectionType = 0;
    m_frameZoomPercentage = 60.0f;
    m_cameraZoomPercentage = 80.0f;
    m_lightZoomPercentage = 80.0f;
    m_curvePointZoomPercentage = 10.0f;
    m_constantFrame = m_constantCamera = m_constantLight = m_constantCurvePoint = 0;
    m_worldSize.Max = WyVector(1e6f, 1e6f, 1e6f);
    m_worldSize.Min = WyVector(-1e6f, -1e6f, -1e6f);
    m_selectionBoxColor = 0xFFFFFFFF;
    m_gridXSections = m_gridYSections = 20;
    m_gridXStep = m_gridYStep = 10.0f;
    m_gridColor = 0xFFFFFFFF;
    m_gridOrientation = 5;
    m_gridSnap = 0;
    for (int i = 0; i < kToolCount; ++i) m_toolAxisMask[i] = m_toolReference[i] = 0;
    m_toolAxisMask[kToolMove] = 5;
    m_toolAxisMask[kToolRotate] = 2;
    m_toolAxisMask[kToolScale] = 3;
    m_toolAxisMask[18] = 5;
    m_toolReference[kToolMove] = 1;
    m_toolReference[18] = 1;
    // The helper records start again at their first room in every view.
    for (int i = 0; i < GetLayoutViewCount(); ++i) GetLayoutView(i)->m_helpers.Reset();
    m_helperRecords = nullptr;
    m_helperRecordCount = 0;
    m_helperRecordCapacity = 500;
}

// ------------------------------------------------------------ views

int CUIK3DEditor::GetLayoutViewCount() {
    int n = 0;
    CUIKList* views = GetViews();
    for (int i = 0; i < views->GetCount(); ++i) {
        auto* v = static_cast<CUIKView*>(views->GetAt(i));
        if (v && v->GetClassID() == UIK_CLASS_3DLAYOUTVIEW) ++n;
    }
    return n;
}

CUIK3DLayoutView* CUIK3DEditor::GetLayoutView(int index) {
    CUIKList* views = GetViews();
    for (int i = 0; i < views->GetCount(); ++i) {
        auto* v = static_cast<CUIKView*>(views->GetAt(i));
        if (v && v->GetClassID() == UIK_CLASS_3DLAYOUTVIEW && index-- == 0) return static_cast<CUIK3DLayoutView*>(v);
    }
    return nullptr;
}

QZ_ID CUIK3DEditor::GetLayoutViewRenderContext(int index) {
    CUIK3DLayoutView* view = GetLayoutView(index);
    return view ? view->GetRenderContextId() : 0;
}

CUIKView* CUIK3DEditor::CreateView(CUIKString name) {
    if (std::strcmp(name, "3D Layout") != 0) return nullptr;
    auto* view = new CUIK3DLayoutView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    if (GetViews()->GetCount() > 1) view->PrepareContext(0);
    return view;
}

int CUIK3DEditor::RemoveView(CUIKView* view) {
    if (view == m_toolView) m_toolView = nullptr;
    CUIKEditor::RemoveView(view);
    return 0;
}

// ------------------------------------------------------------ lists

void CUIK3DEditor::ListNewObject(QzObject* o) {
    auto mark = [](QzObject* obj) {
        auto* be = static_cast<QzBeObject*>(obj);
        be->SetBeObjectFlags(be->GetBeObjectFlags() | kLayoutKnownFlag);
    };
    if (QzIsChildClassOf(o, QZCID_CAMERA)) {
        m_cameras->AddIfNotHere(o);
        mark(o);
    } else if (QzIsChildClassOf(o, QZCID_LIGHT)) {
        m_lights->AddIfNotHere(o);
        mark(o);
    } else if (QzIsChildClassOf(o, QZCID_CURVE)) {
        m_curves->AddIfNotHere(o);
        auto* curve = static_cast<QzCurve*>(o);
        for (int i = 0; i < curve->GetControlPointCount(); ++i)
            if (QzCurvePoint* p = curve->GetControlPoint(i)) mark(p);
    } else if (QzIsChildClassOf(o, QZCID_3DENTITY) && (static_cast<Qz3dEntity*>(o)->GetFlags() & kFrameEntityFlag)) {
        m_frames->AddIfNotHere(o);
        mark(o);
    }
}

void CUIK3DEditor::AddToViewLists(QzObject* o, bool unique) {
    const bool camera = QzIsChildClassOf(o, QZCID_CAMERA) != 0;
    const bool group = QzIsChildClassOf(o, QZCID_GROUP) != 0;
    if (!camera && !group) return;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        CUIKComboBox* list = view->GetComboBox(camera ? kLayoutCameraList : kLayoutGroupList);
        if (!list || (unique && FindItem(list, o->GetID()) >= 0)) continue;
        AddCombo(list, o);
    }
}

void CUIK3DEditor::HandleBulkAdd(QzObjectArray* array) {
    if (!array || array->GetCount() == 0) return;
    for (array->Reset(); !array->EndOfList(); array->Next()) {
        QzObject* o = array->GetData();
        if (!o) continue;
        auto mark = [](QzObject* obj) {
            auto* be = static_cast<QzBeObject*>(obj);
            be->SetBeObjectFlags(be->GetBeObjectFlags() | kLayoutKnownFlag);
        };
        if (QzIsChildClassOf(o, QZCID_CAMERA)) {
            m_cameras->InsertRearNoCheck(o->GetID());
            mark(o);
        } else if (QzIsChildClassOf(o, QZCID_LIGHT)) {
            m_lights->InsertRearNoCheck(o->GetID());
            mark(o);
        } else if (QzIsChildClassOf(o, QZCID_CURVE)) {
            PrepareCurveHelpers(static_cast<QzCurve*>(o));
            SendUINotification(16, this, o);
        } else if (QzIsChildClassOf(o, QZCID_3DENTITY) &&
                   (static_cast<Qz3dEntity*>(o)->GetFlags() & kFrameEntityFlag)) {
            m_frames->InsertRearNoCheck(o->GetID());
            mark(o);
        }
        if (QzIsChildClassOf(o, QZCID_BEOBJECT) && static_cast<QzBeObject*>(o)->GetScriptCount() > 0)
            if (QzBehaviorManager* bm = QzGetBehaviorManager()) bm->AddObject(static_cast<QzBeObject*>(o));
    }
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
        CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
        for (array->Reset(); !array->EndOfList(); array->Next()) {
            QzObject* o = array->GetData();
            if (!o) continue;
            if (QzIsChildClassOf(o, QZCID_CAMERA))
                AddCombo(cameras, o);
            else if (QzIsChildClassOf(o, QZCID_GROUP))
                AddCombo(groups, o);
        }
        view->m_invalidated = 1;
    }
}

void CUIK3DEditor::HandleRename(QzObject* o) {
    if (m_selection->GetCount() == 1 && m_selection->Seek(0) == o) ShowSelectionStatus(m_selection);
    if (QzIsChildClassOf(o, QZCID_CURVE) && o->GetName()) {
        auto* curve = static_cast<QzCurve*>(o);
        for (int i = 0; i < curve->GetControlPointCount(); ++i) {
            QzCurvePoint* p = curve->GetControlPoint(i);
            if (!p) continue;
            char name[512];
            std::snprintf(name, sizeof name, "%s_Point%04d", o->GetName(), i);
            p->SetName(name);
        }
    }
    const bool camera = QzIsChildClassOf(o, QZCID_CAMERA) != 0;
    const bool group = QzIsChildClassOf(o, QZCID_GROUP) != 0;
    if (!camera && !group) return;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIKComboBox* list = GetLayoutView(i)->GetComboBox(camera ? kLayoutCameraList : kLayoutGroupList);
        int index = FindItem(list, o->GetID());
        if (index < 0) continue;
        const bool current = list->GetCurSel() == index;
        list->DeleteString(index);
        std::string name = layout3d::DisplayName(o);
        list->InsertString(index, name.c_str());
        list->SetItemData(index, o->GetID());
        if (current) {
            list->SetCurSel(index);
            list->SetEditText(name.c_str());
        }
    }
}

void CUIK3DEditor::HandleClearBefore() {
    CUIKList setups;
    Get3DEditorHost()->GetEditors(&setups, UIK_CLASS_SETUPEDITOR);
    for (setups.Rewind(); !setups.IsAtEnd(); setups.Next()) static_cast<CUIKEditor*>(setups.GetCurrent())->Close();
    CUIKActionManager* actions = GetUIKApp()->GetActionManager();
    if (m_currentTool > 0 && m_currentTool < kToolCount) {
        actions->StopAction(m_toolNames[m_currentTool]);
        if (m_toolView && m_toolView->GetWindow()) {
            if (m_currentTool == kToolScale)
                if (CUIKMenuButton* b = m_toolView->GetMenuButton(kLayoutScaleMenu)) b->SetCheck(0);
            if (m_currentTool >= kToolAddPoints && m_currentTool <= kToolDeletePoints)
                for (std::uint32_t id : {70u, 71u, 72u, 73u}) SendUINotification(id, this, nullptr);
        }
        m_currentTool = 0;
        if (m_currentToolButton && m_toolView) {
            if (IsMenuButtonId(m_currentToolButton)) {
                if (CUIKMenuButton* b = m_toolView->GetMenuButton(m_currentToolButton)) b->SetCheck(0);
            } else if (CUIKButton* b = m_toolView->GetButton(m_currentToolButton)) {
                b->SetCheck(0);
            }
        }
    }
    if (m_auxTool > 0 && m_auxTool < kToolCount) {
        actions->StopAction(m_toolNames[m_auxTool]);
        m_auxTool = 0;
    }
    if (m_toolWindow) {
        // Our reference only: others holding the window keep it alive.
        m_toolWindow->Hide();
        m_toolWindow->SetMessageHook(nullptr);
        m_toolWindow->Release();
        m_toolWindow = nullptr;
    }
    ResetInteractionState(0);
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        if (CUIKButton* lock = view->GetButton(kLayoutLockSelection)) lock->SetCheck(0);
        if (CUIKWindow* w = view->GetWindow())
            if (CUIKWrapper* c = w->GetControl(kLayoutHiddenOnClear)) c->Hide();
        view->ResetBackground();
    }
}

void CUIK3DEditor::HandleClearAfter() {
    ResetSettings();
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        if (!m_toolView) m_toolView = view;
        if (QzRenderContext* rc = view->GetRenderContext()) view->SetRenderContext(rc);
    }
    Get3DEditorHost()->SetStatusSelectionText(nullptr);
    Get3DEditorHost()->SetStatusActionText(nullptr);
    CreateAuthorHelpers();
    RenderLayoutViews();
    RenderLayoutViews();
}

void CUIK3DEditor::HandleSelectionChanged() {
    const bool empty = m_selection->GetCount() == 0;
    if (empty && m_selectionWasEmpty) return;
    m_selectionWasEmpty = empty ? 1 : 0;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIKComboBox* groups = GetLayoutView(i)->GetComboBox(kLayoutGroupList);
        if (!groups) continue;
        groups->SetCurSel(-1);
        groups->SetEditText("");
        m_selectionGroupId = static_cast<QZ_ID>(-1);
        if (empty) continue;
        for (int k = 0; k < groups->GetCount(); ++k) {
            QzObject* o = QzGetObject(static_cast<QZ_ID>(groups->GetItemData(k)));
            if (!o || !QzIsChildClassOf(o, QZCID_GROUP)) continue;
            auto* g = static_cast<QzGroup*>(o);
            if (g->GetObjectCount() != m_selection->GetCount()) continue;
            bool all = true;
            for (int m = 0; m < g->GetObjectCount() && all; ++m)
                all = g->GetObjectA(m) && m_selection->IDFind(g->GetObjectA(m)->GetID());
            if (!all) continue;
            groups->SetCurSel(k);
            m_selectionGroupId = o->GetID();
            break;
        }
    }
    m_picked3dEntitySelected = m_picked3dEntityId && m_selection->IDFind(m_picked3dEntityId) ? 1 : 0;
    m_picked2dEntitySelected = m_picked2dEntityId && m_selection->IDFind(m_picked2dEntityId) ? 1 : 0;
    m_pickedCharacterSelected = m_pickedCharacterId && m_selection->IDFind(m_pickedCharacterId) ? 1 : 0;
    ShowSelectionStatus(m_selection);
    InvalidateLayoutViews();
}

void CUIK3DEditor::HandleSceneChanged() {
    QzScene* scene = QzGetCurrentScene();
    if (!scene || !QzGetCurrentLevel()) return;
    if (!m_fullScreenContextId) {
        for (int i = 0; i < GetLayoutViewCount(); ++i) {
            CUIK3DLayoutView* view = GetLayoutView(i);
            CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
            if (!list) continue;
            list->ResetContent();
            QZ_ID last = 0;
            auto add = [&](QzObject* o) {
                int before = list->GetCount();
                AddCombo(list, o);
                if (list->GetCount() > before) last = o->GetID();
            };
            for (m_authorCameras->Reset(); !m_authorCameras->EndOfList(); m_authorCameras->Next())
                if (QzObject* o = m_authorCameras->GetData()) add(o);
            for (m_cameras->Reset(); !m_cameras->EndOfList(); m_cameras->Next()) {
                QzObject* o = m_cameras->GetData();
                if (!o) continue;
                if (o->IsInScene(scene, nullptr) ||
                    (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kInterfaceObjectFlag))
                    add(o);
            }
            int index = FindItem(list, view->GetCameraId());
            if (index >= 0) {
                list->SetCurSel(index);
                if (QzObject* c = QzGetObject(view->GetCameraId())) list->SetEditText(layout3d::DisplayName(c).c_str());
            } else if (last) {
                view->SetCameraId(last);
                if (QzRenderContext* rc = view->GetRenderContext())
                    rc->AttachViewpointToCamera(static_cast<QzCamera*>(QzGetObject(last)));
                index = FindItem(list, last);
                list->SetCurSel(index);
                list->SetEditText(layout3d::DisplayName(QzGetObject(last)).c_str());
            }
        }
    }
    QzObjectArray* kept = CreateQzObjectArray();
    for (m_selection->Reset(); !m_selection->EndOfList(); m_selection->Next()) {
        QzObject* o = m_selection->GetData();
        if (o && QzIsChildClassOf(o, QZCID_3DENTITY) && o->IsInScene(scene, nullptr)) kept->InsertRear(o);
    }
    DeleteQzObjectArray(m_selection);
    m_selection = kept;
}

int CUIK3DEditor::HandleShortcutHelp() {
    CUIK3DEditorHost* host = Get3DEditorHost();
    CUIKString path = host->GetApplicationDirectory();
    path += "/";
    path += host->GetDocumentationDirectory();
    path += "/Editors/3DLayout Shortcuts.html";
    const bool paused = QzIsPlaying() != 0;
    if (paused) QzPause();
    host->ShowEditorView("HTML Editor", "Online Reference");
    SendUINotification(11, this, const_cast<char*>(static_cast<const char*>(path)));
    if (paused) QzPlay();
    return 1;
}

int CUIK3DEditor::HandleNotification(CUIKNotification* n) {
    CUIKAppServices* app = GetUIKApp();
    if (!n || !app || !app->GetActionManager() || !app->GetNotificationCenter()) return 0;
    void* data = n->GetData();
    const QZ_ID dataId = static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data));
    switch (n->GetNotificationID()) {
    case 0:
    case 44:
        HandleBulkAdd(static_cast<QzObjectArray*>(data));
        break;
    case 6:
        if (QzObject* o = QzGetObject(dataId)) {
            ListNewObject(o);
            AddToViewLists(o, true);
        }
        break;
    case 49: {
        auto* array = static_cast<QzObjectArray*>(data);
        if (array && array->GetCount() >= 2)
            if (QzObject* o = array->Seek(1)) {
                ListNewObject(o);
                AddToViewLists(o, true);
            }
        break;
    }
    case 7:
        if (QzObject* o = QzGetObject(dataId)) ForgetObject(o, 0);
        break;
    case 10:
        if (QzObject* o = QzGetObject(dataId))
            if (QzGetCurrentLevel() && QzGetCurrentScene()) HandleRename(o);
        break;
    case 12:
        HandleClearBefore();
        break;
    case 13:
        HandleClearAfter();
        break;
    case 23:
    case 24:
    case 25: {
        const int mode = n->GetNotificationID() == 23 ? 3 : n->GetNotificationID() == 24 ? 2 : 1;
        for (int i = 0; i < GetLayoutViewCount(); ++i)
            if (GetLayoutView(i)->IsActive()) ClearSelection(mode, 1, 0);
        break;
    }
    case 38:
        HandleSelectionChanged();
        break;
    case 43:
        HandleSceneChanged();
        break;
    case 46:
        return HandleShortcutHelp();
    default:
        break;
    }
    return 0;
}

// ------------------------------------------------------------ services

void CUIK3DEditor::ForgetObject(QzObject* object, int) {
    if (!object) return;
    const QZ_ID id = object->GetID();
    for (QzObjectArray* l :
         {m_frames, m_cameras, m_lights, m_currentCurvePoints, m_curves, m_framesShownInPlay, m_camerasShownInPlay,
          m_lightsShownInPlay, m_curvesShownInPlay, m_cameraConesShown, m_lightConesShown, m_selection, m_playHelpers})
        if (l)
            while (l->Remove(id)) {}
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        for (UINT listId : {kLayoutCameraList, kLayoutGroupList}) {
            CUIKComboBox* list = view->GetComboBox(listId);
            int index;
            while ((index = FindItem(list, id)) >= 0) list->DeleteString(index);
        }
    }
}

void CUIK3DEditor::PrepareCurveHelpers(QzCurve* curve) {
    if (!curve) return;
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (QzCurvePoint* p = curve->GetControlPoint(i)) p->SetBeObjectFlags(p->GetBeObjectFlags() | kLayoutKnownFlag);
}

void CUIK3DEditor::ShowSceneCurves(int authoring) {
    QzScene* scene = QzGetCurrentScene();
    if (!scene) return;
    QzObjectArray* curves = CreateQzObjectArray();
    scene->ComputeObjectList(curves, QZCID_CURVE, 1);
    for (curves->Reset(); !curves->EndOfList(); curves->Next()) {
        auto* c = static_cast<Qz3dEntity*>(curves->GetData());
        if (!c) continue;
        if (authoring)
            c->Show(m_showCurvesAuthor);
        else
            c->Show(m_showCurvesPlayer || m_curvesShownInPlay->IDFind(c->GetID()) ? 1 : 0);
    }
    DeleteQzObjectArray(curves);
}

void CUIK3DEditor::ShowToolStatus(int index) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    if (index == 36) {
        m_savedToolStatus = index;
        host->SetStatusActionText(m_toolStatusTexts[35]);
        return;
    }
    if (index == 37) index = m_savedToolStatus == 36 ? 0 : m_savedToolStatus;
    if (index >= 1 && index <= 35) {
        m_savedToolStatus = index;
        host->SetStatusActionText(m_toolStatusTexts[index - 1]);
    } else {
        host->SetStatusActionText(nullptr);
    }
}

int CUIK3DEditor::SetCurrentTool(int tool, UINT buttonId, int option) {
    CUIKActionManager* actions = GetUIKApp() ? GetUIKApp()->GetActionManager() : nullptr;
    if (!actions || tool < 0 || tool >= kToolCount) return 0;
    const int displaced = m_currentTool;
    const UINT displacedButton = m_currentToolButton;
    const int displacedOption = m_currentToolOption;
    m_requestedTool = tool;
    if (m_currentTool > 0) actions->StopAction(m_toolNames[m_currentTool]);
    if (m_auxTool > 0) {
        actions->StopAction(m_toolNames[m_auxTool]);
        m_auxTool = 0;
    }
    if (displaced > 0 && (m_toolIsTemporary[tool] || (tool == kToolCameraZoom && (option == 2 || option == 3)))) {
        m_resumeTool = displaced;
        m_resumeToolButton = static_cast<std::uint16_t>(displacedButton);
        m_resumeToolOption = displacedOption;
    }
    m_currentTool = tool;
    m_currentToolButton = static_cast<std::uint16_t>(buttonId);
    m_currentToolOption = option;
    m_requestedTool = 0;
    if (tool > 0 && m_toolView) actions->StartAction(m_toolNames[tool], m_toolView);
    return 1;
}

int CUIK3DEditor::EndTool(int tool) {
    if (tool != m_currentTool || tool <= 0) return 0;
    if (CUIKActionManager* actions = GetUIKApp() ? GetUIKApp()->GetActionManager() : nullptr)
        actions->StopAction(m_toolNames[tool]);
    m_currentTool = 0;
    return 1;
}
