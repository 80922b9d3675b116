// The layout's tool machinery: the tool table and the option lists, the
// start-up check for an import/export plug-in of ".x" files, the fixed
// projections of the helper drawing, the reset of the editor's working
// state, how a tool becomes current and how the toolbar follows it, the
// status texts of the tools, and the four tools that only open a side
// window.
#include <cmath>
#include <cstring>

#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzPlugin.h"
#include "UIK3DToolCommon.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "host/TextAnnotation.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// A row's position in gTools is its tool number, so the order of the rows must match the tool
// constants. InitLayoutTools copies each column into the editor's own arrays: name is the key
// under which the action is created, started and stopped, states is the number of states given to
// the action, oneShot becomes the "temporary" flag that makes SetCurrentTool remember the tool
// before it, and usesAxes decides whether the axis controls follow the tool.
struct ToolRow {
    const char* name;
    int states;
    int (*handler)(CUIKAction*, int, void*);
    const char* caption;
    const char* description;
    int oneShot;
    int usesAxes;
};

// Declared ahead because gTools below takes the addresses of these four, while their bodies need
// the tool box code further down.
int RenderSetupTool(CUIKAction* action, int state, void* view);
int FilterBoxTool(CUIKAction* action, int state, void* view);
int GridSetupTool(CUIKAction* action, int state, void* view);
int SnapShotBoxTool(CUIKAction* action, int state, void* view);

// The tools in table order; captions and descriptions in UTF-8. The
// handlers of the tools other files build are handed in through
// SetLayoutToolHandler before the editor is made.
ToolRow gTools[kToolCount] = {
    {"--NONE--", 0, nullptr, "No Operation", "No Operation", 0, 0},
    {"Move", 6, MoveTool, "D\xC3\xA9placement", "D\xC3\xA9placement d'une entit\xC3\xA9 3D", 0, 1},
    {"Rotate", 6, RotateTool, "Rotation", "Rotation d'une entit\xC3\xA9 3D", 0, 1},
    {"Scale", 6, ScaleTool, "Mise \xC3\xA0 l'echelle", "Mise \xC3\xA0 l'echelle d'une entit\xC3\xA9 3D", 0, 1},
    {"Orbit", 4, OrbitTool, "Orbite", "Orbite autour de la target de la camera", 0, 0},
    {"Dolly", 5, DollyTool, "Avance Camera", "Avance la camera et sa target", 0, 0},
    {"Roll", 4, RollTool, "Roll Camera", "Rotation de la camera autour de son axe Z", 0, 0},
    {"Select", 5, SelectTool,
     "S\xC3\xA9l\xC3\xA9"
     "ction",
     "S\xC3\xA9l\xC3\xA9"
     "ction d'objects",
     0, 0},
    {"CameraFov", 4, CameraFovTool, "Focale", "Changement de la focale camera", 0, 0},
    {"CameraZoom", 7, CameraZoomTool, "Zoomer", "D\xC3\xA9placement de la camera sur son axe Z", 0, 0},
    {"CameraPan", 6, CameraPanTool, "Panning", "D\xC3\xA9placement de la camera sur ses axes X/Y", 0, 0},
    {"CreateCamera", 3, CreateCameraTool, "Nouvelle Camera",
     "Cr\xC3\xA9"
     "ation d'une nouvelle camera",
     1, 0},
    {"CreateLight", 3, CreateLightTool, "Nouvelle Lumi\xC3\xA8re",
     "Cr\xC3\xA9"
     "ation d'une nouvelle source lumineuse",
     1, 0},
    {"CreateFrame", 3, CreateFrameTool, "Nouveau R\xC3\xA9p\xC3\xA8re",
     "Cr\xC3\xA9"
     "ation d'un  nouveau r\xC3\xA9p\xC3\xA8re",
     1, 0},
    {"CreateCurve", 3, CreateCurveTool, "Nouvelle Courbe",
     "Cr\xC3\xA9"
     "ation d'une nouvelle courbe",
     1, 0},
    {"RenderSetup", 2, RenderSetupTool, "Param\xC3\xA8tres Rendu", "Modification des param\xC3\xA8tres de rendu", 1, 0},
    {"AddPoints", 3, AddPointsTool, "Nouveaux Points", "Ajout d'une nouvelle serie de points", 0, 0},
    {"InsertPoints", 3, InsertPointsTool, "Insertion Points", "Insertion de nouveaux points dans la courbe", 0, 0},
    {"EditPoints", 4, EditPointsTool, "Edition Points", "Edition des points de la courbe", 0, 1},
    {"DeletePoints", 3, DeletePointsTool, "Effacement Points", "Effacement de points de la courbe", 0, 0},
    {"FilterBox", 2, FilterBoxTool, "Filtre Objets", "Modification de la selection par filtres", 1, 0},
    {"GridSetup", 2, GridSetupTool, "Param\xC3\xA8tres Grille", "Modification des param\xC3\xA8tres de la grille", 1,
     0},
    {"SnapShotBox", 2, SnapShotBoxTool, "Buffer De SnapShot", "Edition du Buffer de SnapShot", 1, 0},
};

// Status ids count from 1, so id n shows entry n - 1: id 4 gives "Moving Objects" and id 36 gives
// "Pick an entity". Adding or moving an entry shifts the ids used by callers of ShowToolStatus,
// and the length 37 is repeated in the loop of InitLayoutTools and in the range test there.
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

// The status text shown last and the one an entity pick put aside: one pair
// for the whole program, kept across resets.
int gLastToolStatus = 0;
// Written when status 36 replaces another one, and read back when ShowToolStatus gets 37.
int gSavedToolStatus = 0;

// These control ids are drop-down menu buttons; other ids are treated as plain buttons. The two
// kinds are fetched from the view by different calls, so a new menu button has to be added here or
// its check state will not be set.
bool IsToolMenuButtonId(UINT id) { return id == 10 || id == 20 || id == 27 || id == 39; }

// The plane button sits inside a view item and is looked up through it; the other menu buttons are
// looked up directly.
CUIKMenuButton* MenuButtonOf(CUIK3DLayoutView* view, UINT id) {
    return id == kLayoutCombiAxis ? view->GetItemMenuButton(id) : view->GetMenuButton(id);
}

// Sets the check mark without the caller knowing the kind of control. An id the view does not have
// is ignored.
void CheckControl(CUIK3DLayoutView* view, UINT id, int check) {
    if (IsToolMenuButtonId(id)) {
        if (CUIKMenuButton* m = MenuButtonOf(view, id)) m->SetCheck(check);
    } else if (CUIKButton* b = view->GetButton(id)) {
        b->SetCheck(check);
    }
}

// Shows the message first and then asks the host to exit. Callers in InitLayoutTools return right
// after it, so the rest of the set-up does not rely on the exit taking effect at once.
void ExitWithMessage(const char* text) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    host->MessageBox(text, nullptr, MB_OK);
    host->ExitProgram();
}

// A plug-in list counts only when it is ".x" and nothing else.
bool HasXPlugin(const QzLoadSavePluginInfo* plugins, int count) {
    // The list must not be null when count is above zero; InitLayoutTools tests that before it
    // calls. The terminator is compared too, so ".x" matches and ".xyz" does not.
    for (int i = 0; i < count; ++i)
        if (plugins[i].extensions[0] == '.' && plugins[i].extensions[1] == 'x' && plugins[i].extensions[2] == 0)
            return true;
    return false;
}

// The side window each tool box opens and the control unchecked at its end.
struct ToolBoxRow {
    // kind selects the window the host creates, focus is nonzero when the new window should take
    // the keyboard, and control is the toolbar id whose check mark is cleared when the tool ends.
    CUIK3DEditorHost::ToolBox kind;
    int focus;
    UINT control;
};

// The states of a tool box tool's action: it opens the box and ends.
enum ToolBoxState : int { kToolBoxOpen = 0, kToolBoxEnd = 1 };

// Shared body of the four side window tools, run as a two-state action. The first state replaces
// the editor's tool window and jumps to the last state; the next call unchecks the toolbar
// control, clears the current tool and finishes. The window outlives the action, since
// m_toolWindow keeps it. The table rows of these tools must therefore keep a state count of 2.
int ToolBoxTool(CUIKAction* action, int state, void* data, const ToolBoxRow& row) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = Get3DEditor();
    if (!view || !e) return UIKResult::NothingDone;
    if (state == kToolBoxOpen) {
        // The editor holds one tool window at a time, so opening any box first closes the one
        // before it, even if it is of the same kind.
        if (e->m_toolWindow) {
            // Our one reference goes: others holding the window keep it.
            e->m_toolWindow->Hide();
            // The hook goes before the reference: if someone else still holds the window, it would
            // otherwise go on sending its messages to the view.
            e->m_toolWindow->SetMessageHook(nullptr);
            e->m_toolWindow->Release();
            e->m_toolWindow = nullptr;
        }
        CUIKWindow* window = Get3DEditorHost()->CreateToolBox(row.kind, view->GetWindow());
        // Stored even when null, so a failed creation leaves the editor with no tool window
        // instead of a stale one.
        e->m_toolWindow = window;
        if (window) {
            window->SetMessageHook(view);
            window->Show();
            if (row.focus) window->SetFocus();
        }
        // Taken whether or not a window was made, so that the end state can still uncheck the
        // button and free the current tool.
        action->GoToLastState();
        return kActionKeepRunning;
    }
    if (state != kToolBoxEnd) return kActionKeepRunning;
    if (view->GetWindow()) CheckControl(view, row.control, 0);
    // With the current tool back at 0, the next press of the same button opens the box again. Left
    // set, SetCurrentTool would see the same tool twice and take the press as switching it off.
    e->m_currentTool = 0;
    e->m_currentToolButton = 0;
    return kActionFinished;
}

int RenderSetupTool(CUIKAction* action, int state, void* view) {
    // The three values are the window kind, whether it takes the focus, and the toolbar control to
    // uncheck at the end.
    return ToolBoxTool(action, state, view, {CUIK3DEditorHost::kToolBoxRenderSetup, 0, 40});
}
int GridSetupTool(CUIKAction* action, int state, void* view) {
    return ToolBoxTool(action, state, view, {CUIK3DEditorHost::kToolBoxGridSetup, 1, 30});
}
int FilterBoxTool(CUIKAction* action, int state, void* view) {
    return ToolBoxTool(action, state, view, {CUIK3DEditorHost::kToolBoxFilter, 0, 41});
}
int SnapShotBoxTool(CUIKAction* action, int state, void* view) {
    return ToolBoxTool(action, state, view, {CUIK3DEditorHost::kToolBoxSnapShot, 1, 56});
}

}  // namespace

// Changes the static table alone. InitLayoutTools copies the rows into the editor and creates the
// actions from them, so a handler set after that has no effect on the actions already made. Tool 0
// and numbers outside the table are ignored, which keeps row 0 without a handler.
void SetLayoutToolHandler(int tool, int (*handler)(CUIKAction*, int, void*), int states) {
    if (tool <= 0 || tool >= kToolCount) return;
    gTools[tool].handler = handler;
    gTools[tool].states = states;
}

// The last id shown through ShowToolStatus, or 0 when the text was cleared.
int GetLastToolStatus() { return gLastToolStatus; }
int GetSavedToolStatus() { return gSavedToolStatus; }

void CUIK3DEditor::InitLayoutTools() {
    // The buffers and lists are made only where the pointer is null, so a second call keeps those
    // already there. This relies on ResetState(1) having set the pointers to null beforehand; an
    // uninitialised pointer would be taken for a live buffer.
    if (!m_drawPositions) {
        // ResetState clears the arrays by these two capacities, so they must stay equal to the
        // sizes allocated below.
        m_drawVertexCapacity = m_drawIndexCapacity = 256;
        m_drawPositions = new WyVector[256]();
        for (int i = 0; i < 256; ++i) m_drawPositions[i] = WyVector(0, 0, 0);
        m_drawColors = new std::uint32_t[256]();
        m_drawSpecular = new std::uint32_t[256]();
        m_drawIndices = new std::uint16_t[256]();
        m_drawData = new WyDrawPrimitiveData{};
        // The structure starts with no vertices and points straight into the editor's arrays. If
        // an array is ever reallocated, the matching pointer here has to be set again.
        m_drawData->VertexCount = 0;
        m_drawData->Transform = 1;
        m_drawData->Lighting = 0;
        m_drawData->Positions = m_drawPositions;
        // Strides are in bytes: three 4-byte floats per position, one 32-bit value per colour.
        m_drawData->PositionStride = 12;
        m_drawData->Colors = m_drawColors;
        m_drawData->ColorStride = 4;
        layout3d::SetLastFlag(m_drawData, 1);
    }
    for (QzObjectArray** l : {&m_selection, &m_playHelpers, &m_frames, &m_cameras, &m_lights, &m_currentCurvePoints,
                              &m_curves, &m_framesShownInPlay, &m_camerasShownInPlay, &m_lightsShownInPlay,
                              &m_curvesShownInPlay, &m_cameraConesShown, &m_lightConesShown, &m_authorCameras})
        if (!*l) *l = CreateQzObjectArray();
    m_selectionLocked = 0;
    // The order of these names is a contract: m_toolReference holds an index into them, and the
    // reference combo box is set by the text found there. Index 0 is "Local", which is also what
    // switching a tool off puts back.
    const char* refs[5] = {"Local", "World", "View", "Parent", "Ref.Grid"};
    const char* shades[3] = {"Wireframe", "Flat", "Gouraud"};
    const char* layers[8] = {"No Layer",    "White Layer",     "Blue Layer",   "Red Layer",
                             "Green Layer", "Wireframe Layer", "Bounding Box", "Hidden"};
    const char* views[5] = {"Perspective View", "Top View", "Front View", "Right View", "Orthographic View"};
    const char* fogs[4] = {"None", "Exponential", "Exponential Squared", "Linear"};
    for (int i = 0; i < 5; ++i) m_referenceNames[i] = refs[i];
    for (int i = 0; i < 3; ++i) m_shadeModeNames[i] = shades[i];
    for (int i = 0; i < 8; ++i) m_layerNames[i] = layers[i];
    for (int i = 0; i < 5; ++i) m_viewCameraNames[i] = views[i];
    for (int i = 0; i < 4; ++i) m_fogModeNames[i] = fogs[i];
    // Each tool keeps its own reference and axis mask. Zero means the "Local" reference and no
    // axis or plane checked.
    for (int& v : m_toolReference) v = 0;
    for (int& v : m_toolAxisMask) v = 0;
    for (int i = 0; i < 37; ++i) m_toolStatusTexts[i] = kStatusTexts[i];

    // Without an action manager the arrays are still filled, but no action is created; the other
    // methods test the manager for null in the same way.
    CUIKActionManager* actions = GetHost()->GetActionManager();
    for (int i = 0; i < kToolCount; ++i) {
        m_toolNames[i] = gTools[i].name;
        m_toolCaptions[i] = gTools[i].caption;
        m_toolDescriptions[i] = gTools[i].description;
        m_toolStateCounts[i] = gTools[i].states;
        m_toolHandlers[i] = gTools[i].handler;
        m_toolIsTemporary[i] = gTools[i].oneShot;
        m_toolHasAxisOptions[i] = gTools[i].usesAxes;
        // A tool whose handler is not built is not registered: starting it
        // is refused (-11) rather than run without a callback. Row 0 is
        // registered empty and never started.
        if (actions && (i == 0 || m_toolHandlers[i]))
            actions->CreateAction(m_toolNames[i], m_toolCaptions[i], m_toolDescriptions[i], m_toolHandlers[i],
                                  i == 0 ? 0 : m_toolStateCounts[i], nullptr, 0);
    }

    // The layout cannot import or export scenes without a plug-in, and its
    // file commands count on one for ".x" files.
    const int pluginCount = QzGetSaveLoadPluginsCount();
    // The count is tested before the list is fetched, and the list is tested for null before
    // HasXPlugin reads it. Each failure leaves the method early, so the projections at the end are
    // not set in that case.
    if (pluginCount == 0) {
        ExitWithMessage("No Load/Save plugins found !!!!\nProgram will terminate now.");
        return;
    }
    auto* plugins = QzGetSaveLoadPlugins();
    fileImport_.SetPlugins(plugins, pluginCount);
    if (!plugins) {
        ExitWithMessage("No Load/Save plugins found !!!!\nProgram will terminate now.");
        return;
    }
    if (!HasXPlugin(plugins, pluginCount)) {
        ExitWithMessage("Direct-X .x plugin not found !!!!");
        return;
    }

    // Fixed projections of the helper drawing: field of view pi/4, near 1,
    // far 5000. The perspective one keeps +near in [3][2].
    const float f = 0.7853982f, n = 1.0f, far = 5000.0f, k = 1.0f / (far - n);
    // Cleared by hand because just five elements of the perspective matrix are nonzero.
    WyMatrix p;
    for (auto& row : p.m)
        for (float& v : row) v = 0;
    // The cotangent of half the field of view: 1 / tan(pi/8) is about 2.414.
    p.m[0][0] = std::cos(f / 2) / std::sin(f / 2);
    // The vertical scale is 4/3 of the horizontal one, about 3.219, which fits a view 4 wide by 3
    // high.
    p.m[1][1] = p.m[0][0] * 4.0f / 3.0f;
    // far / (far - near), here 5000 / 4999 or about 1.0002.
    p.m[2][2] = far * k;
    p.m[2][3] = 1;
    p.m[3][2] = n * p.m[2][2];
    m_perspectiveProjection = p;
    WyMatrix o;
    Wy3DMatrixIdentity(&o);
    // A scale of 0.05 maps 20 units on either side of the axis to the range -1 to 1.
    o.m[0][0] = 0.05f;
    o.m[1][1] = 0.05f;
    // Together with [3][2] this maps depth linearly: z = 1 gives k - k = 0, and z = 5000 gives
    // 4999 / 4999 = 1.
    o.m[2][2] = k;
    o.m[3][2] = -n * k;
    m_orthoProjection = o;
}

void CUIK3DEditor::ResetState(int firstTime) {
    // With firstTime set, the pointers are simply overwritten with null and nothing is freed, so
    // that form is for an editor that owns no buffers yet. Otherwise the lists and buffers are
    // kept and emptied, and InitLayoutTools has no need to make them again. The rest of the method
    // runs in both cases.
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
                               &m_playHelpers,
                               &m_authorCameras};
    for (QzObjectArray** l : lists) {
        if (firstTime)
            *l = nullptr;
        else if (*l)
            (*l)->Clear();
    }
    // The scratch pointers become null so that InitLayoutTools sees them as not yet allocated.
    if (firstTime) {
        m_drawPositions = nullptr;
        m_drawColors = nullptr;
        m_drawSpecular = nullptr;
        m_drawIndices = nullptr;
        m_drawData = nullptr;
        fileImport_.SetPlugins(nullptr, 0);
        m_renderContextCounter = 0;
    } else {
        // The scratch keeps its room, emptied.
        if (m_drawPositions)
            for (int i = 0; i < m_drawVertexCapacity; ++i) m_drawPositions[i] = WyVector(0, 0, 0);
        // memset counts bytes, hence the element size times the capacity. The specular values
        // share the vertex capacity, while the indices have their own.
        if (m_drawColors)
            std::memset(m_drawColors, 0, sizeof(std::uint32_t) * static_cast<size_t>(m_drawVertexCapacity));
        if (m_drawSpecular)
            std::memset(m_drawSpecular, 0, sizeof(std::uint32_t) * static_cast<size_t>(m_drawVertexCapacity));
        if (m_drawIndices)
            std::memset(m_drawIndices, 0, sizeof(std::uint16_t) * static_cast<size_t>(m_drawIndexCapacity));
        // Done on later resets only; the first-time branch does not touch the description list.
        FreeTextAnnotations(&m_descriptions);
    }
    // The constraints of all tools are forgotten, not just those of the current one.
    for (int& v : m_toolAxisMask) v = 0;
    for (int& v : m_toolReference) v = 0;

    // Tools, interaction and picks.
    m_toolWindow = nullptr;
    m_toolView = nullptr;
    // The tool to resume, the current one, the requested one and the auxiliary one are all cleared
    // directly. No action is stopped here; stopping is the work of SetCurrentTool and EndTool.
    m_resumeToolButton = m_currentToolButton = 0;
    m_resumeTool = m_currentTool = m_requestedTool = m_auxTool = 0;
    m_currentToolOption = m_resumeToolOption = 0;
    m_mouseButtons = 0;
    m_mouseX = m_mouseY = -1;
    // Preset to 0, 0 so that the fields get a defined value even if the call leaves the point
    // unwritten.
    POINT cursor{0, 0};
    Get3DEditorHost()->GetCursorPos(&cursor);
    m_cursorScreenX = cursor.x;
    m_cursorScreenY = cursor.y;
    m_mouseDeltaX = m_mouseDeltaY = 0;
    m_ctrlDown = m_shiftDown = m_altDown = 0;
    m_dragOverView = 0;
    SetPickForSetup(0, nullptr);
    SetPointToolCurve(0);
    m_mouseWindow = nullptr;
    m_pickResult = QzPICKRESULT{};
    m_dropTargetId = 0;
    m_picked2dEntityId = m_picked3dEntityId = m_pickedCharacterId = 0;
    m_pickedMeshId = m_pickedMaterialId = m_pickedTextureId = 0;
    m_picked3dEntitySelected = m_picked2dEntitySelected = m_pickedCharacterSelected = 0;

    // Selection.
    m_selectionLocked = 0;
    m_rubberBandActive = 0;
    for (int& v : m_rubberBand) v = 0;
    // Unlike the object ids around it, which use 0, the group id is reset to -1.
    m_selectionGroupId = static_cast<QZ_ID>(-1);
    // Agrees with the selection list, which was emptied or set to null above.
    m_selectionWasEmpty = 1;

    // Helper objects: the engine clears them with everything else.
    for (QZ_ID* id : {&m_tplCurvePoint,       &m_tplCurrentCurvePoint, &m_tplSpot,
                      &m_tplDirectional,      &m_tplParallel,          &m_tplPoint,
                      &m_tplCamera,           &m_tplCameraTarget,      &m_tplFrame,
                      &m_tplLightTarget,      &m_gridMeshId,           &m_cameraPlaneMeshId,
                      &m_temporaryObjectId,   &m_gridEntityId,         &m_cameraPlaneId,
                      &m_perspectiveCameraId, &m_topCameraId,          &m_frontCameraId,
                      &m_rightCameraId,       &m_orthoCameraId,        &m_axisLabelX,
                      &m_axisLabelY,          &m_axisLabelZ,           &m_debugSprite,
                      &m_fullScreenContextId})
        *id = 0;

    // Settings: the settings operations give them their values again.
    m_settings.authorRealTimeNotifications = m_settings.playerRealTimeNotifications = 0;
    m_settings.playerDriverIndex = 0;
    // The driver index starts at 0, but -1 lies outside any list of render modes, so no mode
    // counts as chosen.
    m_settings.playerRenderModeIndex = -1;
    m_authoringMode = 1;
}

// ------------------------------------------------------------ current tool

void CUIK3DEditor::ApplyConstraintDisplay(CUIK3DLayoutView* view, int tool) {
    // Makes the axis controls of a view show the stored constraint of a tool. The mask has bit 1
    // for X, 2 for Y and 4 for Z. A mask of two axes is shown on the plane button, any other on
    // the three axis buttons, so the two kinds are not checked together.
    if (!view || tool < 0 || tool >= kToolCount) return;
    CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis);
    const UINT axes[3] = {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis};
    // A tool without axis options clears the checks and leaves the reference combo box as it is.
    if (!m_toolHasAxisOptions[tool]) {
        if (plane) plane->SetCheck(0);
        for (UINT id : axes)
            if (CUIKButton* b = view->GetButton(id)) b->SetCheck(0);
        return;
    }
    const int m = m_toolAxisMask[tool];
    // Masks 3, 6 and 5 are the planes XY, YZ and XZ, numbered in the order in which
    // ShowAxisControls lists them. The value -1 means a single axis, all three or none.
    const int item = m == 3 ? 0 : m == 6 ? 1 : m == 5 ? 2 : -1;
    // For a plane this is 0, which turns the three axis buttons off. Mask 5 gives item 2 and no
    // axis button; mask 2 gives item -1 and checks Y alone.
    const int mask = item >= 0 ? 0 : 7;
    if (plane) {
        plane->SelectItem(item >= 0 ? item : 2);
        plane->SetCheck(item >= 0 ? 1 : 0);
    }
    for (int k = 0; k < 3; ++k)
        if (CUIKButton* b = view->GetButton(axes[k])) b->SetCheck((m & mask) & (1 << k) ? 1 : 0);
    if (CUIKComboBox* refs = view->GetItemComboBox(kLayoutAxisSelect)) {
        const int ref = m_toolReference[tool];
        if (ref >= 0 && ref < 5) refs->SelectString(m_referenceNames[ref]);
    }
}

// Stops the running tool, then either switches it off, if the same one was asked for, or makes the
// new one current, updates the toolbar and starts its action. Tool 0 merely records the request
// and the option and stops nothing. The result is 0 in every case, so it tells the caller nothing
// about success.
int CUIK3DEditor::SetCurrentTool(int tool, UINT buttonId, int option) {
    if (tool < 0 || tool >= kToolCount) return 0;
    CUIKActionManager* actions = GetHost()->GetActionManager();
    // Must come before m_currentToolOption is overwritten two lines down, or the option of the
    // tool being left would be lost.
    m_resumeToolOption = m_currentToolOption;
    m_requestedTool = tool;
    m_currentToolOption = option;
    // A tool view whose window is gone counts as no view: the tool still becomes current, but no
    // control is touched and no action is started.
    CUIK3DLayoutView* view = m_toolView && m_toolView->GetWindow() ? m_toolView : nullptr;
    if (tool == 0) return 0;

    if (m_currentTool != 0) {
        // The action is found by the name of the old tool, so this has to run before m_currentTool
        // changes.
        if (actions) actions->StopAction(m_toolNames[m_currentTool]);
        // The curve setup editor releases its own tool buttons.
        if (m_currentTool >= kToolAddPoints && m_currentTool <= kToolDeletePoints)
            for (std::uint32_t id : UINotify::kPointToolsEnded) SendUINotification(id, this, nullptr);
        // An auxiliary tool runs beside the current one and is stopped together with it.
        if (m_auxTool != 0) {
            if (actions) actions->StopAction(m_toolNames[m_auxTool]);
            m_auxTool = 0;
        }
    }

    if (tool == m_currentTool) {
        // The same tool again switches it off.
        if (buttonId && view) {
            CheckControl(view, buttonId, 0);
            if (m_toolHasAxisOptions[tool]) {
                for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis})
                    if (CUIKButton* b = view->GetButton(id)) b->SetCheck(0);
                if (CUIKComboBox* refs = view->GetItemComboBox(kLayoutAxisSelect))
                    refs->SelectString(m_referenceNames[0]);
                if (CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis)) plane->SetCheck(0);
            }
        }
        // The remembered tool is cleared as well, so switching a tool off leaves none current and
        // none to go back to.
        m_resumeTool = 0;
        m_resumeToolButton = 0;
        m_requestedTool = 0;
        m_currentTool = 0;
        m_currentToolButton = 0;
        m_currentToolOption = 0;
        return 0;
    }

    // Tools that end by themselves, and the zoom with option 2 or 3, note the tool they interrupt.
    // With Move (1) current, starting CreateLight (12) sets m_resumeTool to 1; starting Rotate (2)
    // instead sets it to 0.
    const bool remember = m_toolIsTemporary[tool] == 1 || (tool == kToolCameraZoom && (option == 2 || option == 3));
    if (buttonId && view) {
        // The old button is unchecked while its id is still known; m_currentToolButton is
        // overwritten just below.
        if (m_currentToolButton) CheckControl(view, m_currentToolButton, 0);
        // Both resume fields have to be read from the current tool before the new one is stored in
        // its place.
        m_resumeTool = remember ? m_currentTool : 0;
        m_resumeToolButton = remember ? m_currentToolButton : 0;
        m_currentTool = tool;
        m_requestedTool = 0;
        m_currentToolButton = static_cast<std::uint16_t>(buttonId);
        if (IsToolMenuButtonId(buttonId)) {
            if (CUIKMenuButton* m = MenuButtonOf(view, buttonId)) {
                // Options count from 1 and menu items from 0.
                int item = option - 1;
                // The scale menu lists its entries in reverse: option 1 is item 2, option 2 is
                // item 1, and any other option is item 0.
                if (buttonId == kLayoutScaleMenu) item = option == 1 ? 2 : option == 2 ? 1 : 0;
                m->SelectItem(item);
                m->SetCheck(1);
                m->Draw();
            }
        } else if (CUIKButton* b = view->GetButton(buttonId)) {
            b->SetCheck(1);
        }
    } else {
        m_resumeTool = remember ? m_currentTool : 0;
        // There is no button to go back to on this path, even when the tool itself is remembered.
        m_resumeToolButton = 0;
        m_currentTool = tool;
        m_currentToolButton = 0;
        m_requestedTool = 0;
    }
    if (view) {
        // The controls show the new tool's own mask and reference before its action starts. The
        // view is passed as the action's data, which handlers such as ToolBoxTool cast back to
        // CUIK3DLayoutView.
        ApplyConstraintDisplay(view, m_currentTool);
        if (actions) actions->StartAction(m_toolNames[m_currentTool], m_toolView);
    }
    return 0;
}

const char* CUIK3DEditor::GetToolName(int tool) const {
    // A number outside the table gives an empty string, not null. The text is not the caller's to
    // free.
    return tool >= 0 && tool < kToolCount ? static_cast<const char*>(m_toolNames[tool]) : "";
}

void CUIK3DEditor::SetPointReferential(int referential) {
    // While one of the curve point tools is current, its option doubles as the referential, so
    // both are changed together. For other tools the option has its own meaning and is left alone.
    setups_.referential = referential;
    if (m_currentTool >= kSetupToolAddPoints && m_currentTool <= kSetupToolDeletePoints)
        m_currentToolOption = referential;
}

QzRenderContext* CUIK3DEditor::MainRenderContext() {
    // Null when view 0 has no context id, when the id no longer leads to an object, or when the
    // object has another class. The class id is tested for equality before the cast.
    const QZ_ID id = GetLayoutViewRenderContext(0);
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && o->GetClassID() == QZCID_RENDERCONTEXT ? static_cast<QzRenderContext*>(o) : nullptr;
}

int CUIK3DEditor::EndTool(int tool) {
    // Does nothing unless the tool named is the current one, so a late call for a tool that was
    // already replaced cannot stop its successor.
    if (tool != m_currentTool || tool <= 0 || tool >= kToolCount) return 0;
    if (CUIKActionManager* actions = GetHost()->GetActionManager()) actions->StopAction(m_toolNames[tool]);
    m_currentTool = 0;
    return 0;
}

void CUIK3DEditor::ShowToolStatus(int id) {
    // Status 36 is a temporary text that puts the previous one aside, and 37 brings that one back.
    // After 4, 36 and 37 the text of status 4 shows again. A second 36 in a row is not saved, as
    // it would overwrite the 4.
    if (id == 36 && gLastToolStatus != 36) gSavedToolStatus = gLastToolStatus;
    if (id == 37) id = gSavedToolStatus;
    CUIK3DEditorHost* host = Get3DEditorHost();
    // Tested after 37 has been replaced: if nothing was put aside, the id is 0 here and the text
    // is cleared.
    if (id >= 1 && id <= 37) {
        host->SetStatusActionText(m_toolStatusTexts[id - 1]);
        gLastToolStatus = id;
    } else {
        host->SetStatusActionText(nullptr);
        gLastToolStatus = 0;
    }
}

// Shows or hides the axis, plane and reference controls of a view. On showing, the choices are cut
// down to what the view's camera can display, and the checks are set from the current tool's mask.
void CUIK3DEditor::ShowAxisControls(CUIK3DLayoutView* view, int show) {
    if (!view) return;
    CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis);
    CUIKGraphicItem* planeItem = view->GetGraphicItem(kLayoutCombiAxis);
    CUIKGraphicItem* refItem = view->GetGraphicItem(kLayoutAxisSelect);
    CUIKComboBox* refs = view->GetItemComboBox(kLayoutAxisSelect);
    const UINT axes[3] = {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis};
    if (!show) {
        for (UINT id : axes)
            if (CUIKButton* b = view->GetButton(id)) b->Hide();
        if (planeItem) planeItem->Hide();
        if (plane) {
            plane->Hide();
            plane->Draw();
        }
        if (refItem) refItem->Hide();
        if (refs) refs->Hide();
        // Hiding the controls does not by itself repaint where they were. The box is shown just
        // long enough to be drawn over that area, then hidden again.
        if (CUIKGraphicItem* box = view->GetGraphicItem(kLayoutButtonsBox)) {
            CUIKWinWnd* wnd = view->GetWindow() ? view->GetWindow()->GetWnd() : nullptr;
            // Drawing needs a device context, so it is skipped without a live window; the context
            // is given back once the box is drawn.
            if (wnd && wnd->GetSafeHwnd()) {
                CDC* dc = wnd->GetDC();
                box->Show();
                box->Draw(dc);
                box->Hide();
                wnd->ReleaseDC(dc);
            }
        }
        return;
    }
    struct PlaneItem {
        const char* text;
        int command;
        UINT bitmaps[3];
    };
    const PlaneItem xy{"XY", 42, {593, 595, 594}}, yz{"YZ", 43, {599, 601, 600}}, xz{"XZ", 44, {605, 607, 606}};
    // Testing for a nonzero id matters because ResetState sets the fixed camera ids to 0: a view
    // without a camera would otherwise match the top camera before it exists.
    const QZ_ID camera = view->GetCameraId();
    std::vector<PlaneItem> items;
    bool visible[3] = {true, true, true};
    int forced = 0;
    // Each fixed camera looks along one axis, so that axis is hidden and a single plane remains.
    // The top view drops Y and keeps XZ, mask 5; the front view drops Z and keeps XY, mask 3; the
    // right view drops X and keeps YZ, mask 6.
    if (camera && camera == m_topCameraId) {
        visible[1] = false;
        items = {xz};
        forced = 5;
    } else if (camera && camera == m_frontCameraId) {
        visible[2] = false;
        items = {xy};
        forced = 3;
    } else if (camera && camera == m_rightCameraId) {
        visible[0] = false;
        items = {yz};
        forced = 6;
    } else {
        items = {xy, yz, xz};
    }
    for (int i = 0; i < 3; ++i)
        if (CUIKButton* b = view->GetButton(axes[i])) visible[i] ? b->Show() : b->Hide();
    if (plane && planeItem) {
        // Emptied first, since the entries depend on the camera and would pile up with each call.
        plane->RemoveAllItems();
        for (const PlaneItem& it : items) {
            plane->AddItem(it.text, BitmapItemValues(it.command, it.bitmaps));
        }
        plane->SelectItem(items.size() == 1 ? 0 : 2);
    }
    // A reference, so the change below is stored for the tool itself. Without a valid current
    // tool, row 0 is used.
    int& mask = m_toolAxisMask[m_currentTool >= 0 && m_currentTool < kToolCount ? m_currentTool : 0];
    // A plane constraint is moved to the one plane the view offers: XY (3) becomes XZ (5) in the
    // top view. Single axis constraints, where the plane button is not checked, keep their mask.
    if (forced && plane && plane->GetCheck() == 1 && mask != forced) mask = forced;
    if (planeItem) planeItem->Show();
    if (plane) plane->Show();
    // Unlike in ApplyConstraintDisplay, a tool without axis options leaves the checks as they
    // stand.
    if (m_currentTool > 0 && m_currentTool < kToolCount && m_toolHasAxisOptions[m_currentTool]) {
        const int item = mask == 3 ? 0 : mask == 6 ? 1 : mask == 5 ? 2 : -1;
        if (item >= 0) {
            if (plane) {
                plane->SelectItem(item);
                plane->SetCheck(1);
            }
            for (UINT id : axes)
                if (CUIKButton* b = view->GetButton(id)) b->SetCheck(0);
        } else {
            if (plane) plane->SetCheck(0);
            const int bits[3] = {1, 2, 4};
            for (int i = 0; i < 3; ++i)
                if (CUIKButton* b = view->GetButton(axes[i])) b->SetCheck((mask & bits[i]) ? 1 : 0);
        }
    }
    if (refItem) refItem->Show();
    if (refs) refs->Show();
}

void CUIK3DEditor::RecenterCurve(QzObject* object) {
    // Moves the origin of a curve to the mean of its control points and gives the points a uniform
    // marker size. Null and objects that are not curves are ignored.
    if (!object || !QzIsChildClassOf(object, QZCID_CURVE)) return;
    auto* curve = static_cast<QzCurve*>(object);
    WyVector scale;
    curve->GetScale(&scale);
    // Dividing by the curve's scale cancels what the points inherit from it: with a curve scale of
    // 2 the points get 0.2, and 0.2 * 2 is again 0.4.
    WyVector s(0.4f / scale.x, 0.4f / scale.y, 0.4f / scale.z);
    const int count = curve->GetControlPointCount();
    WyVector sum(0, 0, 0);
    for (int i = 0; i < count; ++i) {
        QzCurvePoint* p = curve->GetControlPoint(i);
        if (!p) continue;
        p->SetScale(&s, 0);
        // The flag is added to those already set; writing it alone would drop the others.
        p->SetBeObjectFlags(p->GetBeObjectFlags() | kLayoutKnownFlag);
        sum += layout3d::WorldPosition(p);
    }
    // The mean of no points is nowhere: a curve without points stays put.
    if (count > 0) {
        // World positions were summed, so the mean is a world position and is set with no
        // reference object. Points at x = 0 and x = 4 put the curve at x = 2.
        WyVector mean = sum * (1.0f / static_cast<float>(count));
        curve->SetPosition(&mean, nullptr, 1);
    }
    // Comes last, once the points and the curve itself have their new values.
    curve->Update();
}
