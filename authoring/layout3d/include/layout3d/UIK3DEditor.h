// CUIK3DEditor: the one editor behind the "3D Layout" views (type name
// "3DEditor", UI class 0xC0000018). It owns the layout views and knows which
// of them runs the tools; keeps per-class lists of the scene objects it draws
// helpers for, the selection and the group matching it; keeps what lies under
// the cursor and the input state the tools read; draws helpers and an overlay
// after each render of a view; switches between authoring and playing; and
// runs its tools (Move, Scale, ...) as actions of the application.
//
// Notifications observed: 13, 12, 44, 0, 25, 24, 23, 7, 6, 10, 46, 43, 38,
// 49, 50 (50 changes nothing). Sent: 11, 16 (placement changed), 18 (scale
// changed), 47 (to the setup editors only), 70 to 73.
//
// Engine objects are held by QZ_ID and looked up at each use, or in engine
// object arrays. In-memory records here (helper and description records,
// the draw description) hold native pointers, 64 bits wide where the
// original records held 32-bit words; none of them is written to a file.
//
// Names used elsewhere for the same members: the user's cameras whose
// helpers are drawn ("AuthorCameras") are m_cameras; the five view cameras
// ("ViewCameras") are m_authorCameras; the helper records ("DrawnHelpers")
// are m_helperRecords.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "Wy3D/Wy3DRecords.h"
#include "host/Layout3DShortcuts.h"
#include "host/PermanentEditors.h"
#include "host/PreferencesSetupWindowOwners.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKList.h"
#include "uikit/UIKString.h"
#include "layout3d/UIK3DFiles.h"
#include "layout3d/UIK3DFrameUpdate.h"
#include "layout3d/UIK3DRecords.h"
#include "layout3d/UIK3DSetupLayout.h"

class CUIK3DLayoutView;
class CUIKAction;
class CUIKWindow;
class LayoutHistory;
class Qz2dEntity;
class Qz3dEntity;
class QzCamera;
class QzCurve;
class QzMesh;
class QzObject;
class QzScene;
class QzSpriteText;

constexpr std::uint32_t UIK_CLASS_3DEDITOR = 0xC0000018;
constexpr std::uint32_t UIK_CLASS_CURVESETUP = 0xC0000077;
constexpr QzGUID kUIK3DEditorGuid{0x332D44F2, 0x183A4AFC};

// The layout's tools, indexes into the tool table.
enum : int {
    kToolNone = 0,
    kToolMove = 1,
    kToolRotate = 2,
    kToolScale = 3,
    kToolSelect = 7,
    kToolCameraZoom = 9,
    kToolRenderSetup = 15,
    kToolAddPoints = 16,
    kToolEditPoints = 18,
    kToolFilterBox = 20,
    kToolGridSetup = 21,
    kToolSnapShotBox = 22,
    kToolDeletePoints = 19,
    kToolCount = 23,
};
enum : int {
    kToolOrbit = 4,
    kToolDolly = 5,
    kToolRoll = 6,
    kToolCameraFov = 8,
    kToolCameraPan = 10,
    kToolCreateCamera = 11,
    kToolCreateLight = 12,
    kToolCreateFrame = 13,
    kToolCreateCurve = 14,
    kToolInsertPoints = 17,
};

// The tool handlers of the table.
int MoveTool(CUIKAction* action, int state, void* view);
int ScaleTool(CUIKAction* action, int state, void* view);
class CUIK3DEditor;

int SelectTool(CUIKAction* action, int state, void* view);
// The tools of the camera, creation and curve-point rows, and Rotate.
int RotateTool(CUIKAction* action, int state, void* view);
int OrbitTool(CUIKAction* action, int state, void* view);
int DollyTool(CUIKAction* action, int state, void* view);
int RollTool(CUIKAction* action, int state, void* view);
int CameraFovTool(CUIKAction* action, int state, void* view);
int CameraZoomTool(CUIKAction* action, int state, void* view);
int CameraPanTool(CUIKAction* action, int state, void* view);
int CreateCameraTool(CUIKAction* action, int state, void* view);
int CreateLightTool(CUIKAction* action, int state, void* view);
int CreateFrameTool(CUIKAction* action, int state, void* view);
int CreateCurveTool(CUIKAction* action, int state, void* view);
int AddPointsTool(CUIKAction* action, int state, void* view);
int InsertPointsTool(CUIKAction* action, int state, void* view);
int EditPointsTool(CUIKAction* action, int state, void* view);
int DeletePointsTool(CUIKAction* action, int state, void* view);
// The name of a new camera, light, curve or frame: the pattern with one more
// than the highest number that follows the prefix (letter case ignored) in
// the names of the scene's objects of that class or derived.
std::string NewObjectName(QzScene* scene, int classId, const char* prefix, const char* pattern);
// The centre of the world bounding box of the selection's 3D entities (and
// the box, when asked): 1, or 0 when the array holds no 3D entity.
int SelectionBounds(QzObjectArray* selection, WyVector* centre, WyBbox* box);
// The render callbacks every layout view hooks onto its render context.
void DrawHelpersCallback(WyDevice* device, WyScene* scene, void* view);
void DrawOverlayCallback(QzRenderContext* context, void* view);

// The application's shortcuts into the editor. Its selection getter shares
// its name with the framework editor's entity-set getter, so the editor
// answers it through ShortcutSelection.
class CUIK3DShortcutsAdapter : public CUIK3DEditorShortcuts {
public:
    QzObjectArray* GetSelection() final { return ShortcutSelection(); }

protected:
    virtual QzObjectArray* ShortcutSelection() = 0;
};

class CUIK3DEditor : public CUIKEditor,
                     public CUIK3DEditorServices,
                     public CUIK3DShortcutsAdapter,
                     public CUIKPrefs3DEditor,
                     public CUIKSetupLayout {
public:
    CUIK3DEditor(CUIKEntitySet* set = nullptr, CUIKWindow* window = nullptr);
    ~CUIK3DEditor() override;

    // The undo history of placements, which the move, rotate and scale
    // tools record into and Edit > Undo and Redo put back.
    LayoutHistory& History() { return *history_; }

    // --- editor operations (CUIKEditor's table)
    int ReceiveNotification(CUIKNotification* notification) override { return HandleNotification(notification); }
    virtual int HandleNotification(CUIKNotification* notification);
    CUIKView* CreateView(CUIKString name) override;
    int RemoveView(CUIKView* view) override;
    int FirstAvailableViewName(CUIKString*) override { return 0; }
    int NextAvailableViewName(CUIKString*) override { return 0; }
    int AvailableView() override { return 0; }
    // The layout's state chunk (0xF0F0AAAA) in a composition's interface
    // data: 1 when written / read, 0 when there is no chunk or identifier.
    int LoadInterfaceData(QzInterfaceObjectManager* data) override;
    int SaveInterfaceData(QzInterfaceObjectManager* data) override;
    // The "3D Layout" section of the profile: read and applied, written,
    // or every setting back to its default without the profile; each 1.
    int LoadPreferences() override { return LoadSettings(); }
    int SavePreferences() override { return SaveSettings(); }
    int ResetPreferences() override { return ResetSettings(); }
    virtual int LoadSettings();
    virtual int SaveSettings();
    virtual int ResetSettings();
    // The fog (1-5), ambient light (6) and background colour (7) of the
    // views' render contexts, one 32-bit word (floats for 3-5): read from
    // the tool view's context (0 without one), written to every view's.
    void GetRenderSetting(int which, void* value) override;
    void SetRenderSetting(int which, const void* value) override;

    // --- what the preferences window reaches
    CUIK3DLayoutSettings& Settings() override { return m_settings; }
    Qz2dEntity* GetDebugEntity() override;
    QZ_ID GetGridObjectID() override { return m_gridEntityId; }
    QzRenderContext* GetMainViewRenderContext() override;
    int GetLayoutViewContextCount() override;
    QzRenderContext* GetLayoutViewContext(int index) override;
    PreferencesSetupWindow* GetPreferencesWindow() override { return m_preferencesWindow; }
    void SetPreferencesWindow(PreferencesSetupWindow* window) override { m_preferencesWindow = window; }
    CUIKWindow* GetMainViewWindow() override;
    CUIKMessageHook* GetMainView() override;
    void UpdateFrame(int render) override { frameUpdate_.Run(*this, render); }
    // Whether the cursor moved, or the buttons changed, since the last frame
    // update looked at them (see CUIK3DFrameUpdate).
    bool CursorMovedSinceFrame() const { return frameUpdate_.CursorMoved(m_cursorScreenX, m_cursorScreenY); }
    bool ButtonsChangedSinceFrame() const { return frameUpdate_.ButtonsChanged(m_mouseButtons); }

    // --- picking
    QzObject* PickAtPoint(CUIK3DLayoutView* view, int x, int y, QzPICKRESULT* result, Qz3dEntity* onlyHelper);
    QzObject* PickAtPoint(const CUIK3DPickPlace& place, int x, int y, QzPICKRESULT* result, Qz3dEntity* onlyHelper);
    // What lies under the mouse point (m_mouseX, m_mouseY) sorted into the
    // picked ids.
    int ClassifyPick(CUIK3DLayoutView* view);
    int ClassifyPick(const CUIK3DPickPlace& place);
    int RectPick(CUIK3DLayoutView* view, QZRECT rect, QzObjectArray* out, int fullyInside);

    // --- modes and redraw
    void SetAuthoringMode(int mode) override;
    int IsAuthoringMode() override { return m_authoringMode; }
    int IsShowSelectionInPlayerMode() override { return m_settings.showSelectionInPlayerMode; }
    void UpdateHelperLists(int request) override;
    void SetViewsAlwaysRender(int flag) override;
    void InvalidateLayoutViews() override;
    void RenderLayoutViews();
    void TakeViewSnapshot();
    // The wait for Enter and Alt to be released before play, at most this
    // long (milliseconds).
    static constexpr int kKeyReleaseWaitMs = 500;

    // --- full screen (the application's Alt+Enter command)
    int RememberFullScreenView() override;
    QZ_ID GetFullScreenViewContext() override;
    QZ_ID GetFullScreenContext() override { return m_fullScreenContextId; }
    void SetFullScreenContext(QZ_ID id) override { m_fullScreenContextId = id; }
    int GetFullScreenDriver() override { return m_settings.playerDriverIndex; }
    int GetFullScreenMode() override { return m_settings.playerRenderModeIndex; }
    void ResumeToolActions() override;
    void RefreshViewCameraLists() override;

    // --- the setups' view of the layout: its display lists, tools and
    // views, and the setups' own pick, curve and referential
    QzObjectArray* PlayerModeFrames() override { return m_framesShownInPlay; }
    QzObjectArray* PlayerModeCameras() override { return m_camerasShownInPlay; }
    QzObjectArray* PlayerModeLights() override { return m_lightsShownInPlay; }
    QzObjectArray* PlayerModeCurves() override { return m_curvesShownInPlay; }
    QzObjectArray* ConeCameras() override { return m_cameraConesShown; }
    QzObjectArray* InfluenceLights() override { return m_lightConesShown; }
    QzObjectArray* ShownPointCurves() override { return m_curves; }
    QzObjectArray* MarkedPoints() override { return m_currentCurvePoints; }
    QzObjectArray* SelectionHelpers() override { return m_playHelpers; }
    QzObjectArray* Selection() override { return m_selection; }
    int AuthoringMode() override { return m_authoringMode; }
    int SetCurrentTool(int tool, int button, int option) override {
        return SetCurrentTool(tool, static_cast<UINT>(button), option);
    }
    int CurrentTool() override { return m_currentTool; }
    const char* ToolName(int tool) override { return GetToolName(tool); }
    void ShowToolStatus() override { ShowToolStatus(m_currentTool); }
    QZ_ID PointToolCurve() override { return setups_.pointToolCurve; }
    void SetPointToolCurve(QZ_ID curve) override { setups_.pointToolCurve = curve; }
    int PointReferential() override { return setups_.referential; }
    // The add tool places its points by the tool option (0 on the grid's
    // plane, 1 on the view plane): a point tool that runs takes the choice
    // at once, another tool keeps its own option.
    void SetPointReferential(int referential) override;
    CUIKView* PointToolView() override { return setups_.pointToolView; }
    void SetPointToolView(CUIKView* view) override { setups_.pointToolView = view; }
    // The entity pick a setup view asked for, and that view; the layout's
    // tools leave the mouse to the pick while it waits.
    int IsPickingForSetup() override { return setups_.pickForSetup; }
    CUIKView* PickRequester() override { return setups_.pickRequester; }
    void SetPickForSetup(int flag, CUIKView* requester) override {
        setups_.pickForSetup = flag;
        setups_.pickRequester = requester;
    }
    QzRenderContext* MainRenderContext() override;
    int HasCurrentLayoutView() override { return GetLayoutViewCount() > 0 ? 1 : 0; }
    CUIKList* Annotations() override { return &m_descriptions; }

    // --- tools
    void ShowAxisControls(CUIK3DLayoutView* view, int show);
    // Makes a row of the tool table current, or switches it off when it
    // already is; always 0.
    int SetCurrentTool(int tool, UINT buttonId, int option);
    // Stops the tool when it is the current one; always 0.
    int EndTool(int tool) override;
    // Status text `id` (1-37) in the action pane; 36 puts the text showing
    // aside, 37 brings it back; any other id clears the pane.
    void ShowToolStatus(int id);
    int GetCurrentTool() const { return m_currentTool; }
    void SetCurrentToolOption(int option) { m_currentToolOption = option; }
    const char* GetToolName(int tool) const;
    // The axis buttons, plane menu and coordinate box for the tool.
    void ApplyConstraintDisplay(CUIK3DLayoutView* view, int tool);
    // The selection's pane of the status bar: "Nothing Selected", "'<name>'
    // selected." or "<n> objects selected.". During a long piece of work
    // that batches the status line (a deletion of many objects, each
    // leaving the selection), the newest text waits for the work's end.
    void ShowSelectionStatus(QzObjectArray* selection);
    // A text of the selection's pane (null: nothing selected) shown now,
    // any text still waiting dropped.
    void SetSelectionStatusNow(const char* text);
    // The text that waited for the end of the work, once it is over.
    void ShowWaitingSelectionStatus();

    // --- drawing services
    // Appends to the records of the view being drawn (m_helperRecords).
    void AddHelperRecord(const HelperRecord& record);

    // --- lists and author helpers
    // The working fields back to their start values: 1 from the
    // constructor (nothing allocated yet), 0 before a clear-all (what is
    // allocated is kept and emptied).
    void ResetState(int firstTime);
    // The tool table, the option lists, the helper-drawing scratch, the
    // check for an import/export plug-in of ".x" files (the program ends
    // without one) and the fixed projections.
    void InitLayoutTools();
    // The view cameras, sprites, templates (the program ends without
    // them), pivot, reference grid and camera plane.
    void CreateAuthorHelpers();
    // Orients the reference grid by the "Grid Orientation" setting.
    void PlaceReferenceGrid() override;
    // Rebuilds the grid's line mesh from the grid settings.
    void BuildReferenceGridMesh() override;
    // Lets go of the object (see UIK3DForgetObject.h); deletes it when `flag`.
    void ForgetObject(QzObject* object, int flag);
    // After a deletion: drops the objects that no longer exist from the
    // lists and the ids, and from the views' camera and selection-set boxes.
    void ForgetDeletedObjects();
    void PrepareCurveHelpers(QzCurve* curve);
    // An object the editor itself made: listed as a creation is, since the
    // notification center does not hand the sender its own notification,
    // then announced to the others with `ObjectCreated`.
    void AnnounceCreated(QzObject* object);
    void ShowSceneCurves(int authoring) override;
    int ClearSelection(int mode, int notify, int force);
    void AddToSelection(QzObject* object, int force);
    void AddObjectsToSelection(QzObjectArray* objects, int force);
    void RemoveFromSelection(QzObject* object, int force) override;
    int GetSelectionCount() override;
    QzObject* GetSelectedObject(int index) const;
    int IsSelectionLocked() override { return m_selectionLocked; }
    // 1 when an object of the selection is of the class or derives from it;
    // walks the selection with its own cursor.
    int IsSelectionAnyOfClass(int classId);
    // A curve's origin to the mean of its points (kept where they are), each
    // point scaled to 0.4 over the curve's scale and marked as drawn by the
    // layout; a curve without points stays where it is.
    void RecenterCurve(QzObject* object);
    // Loads a file (asked for when null) into the current level and scene:
    // flags 1 put animations on the character under the mouse. `loaded`,
    // when given, receives the objects, positioned on the first.
    // The views are rendered and the pick taken again after a load.
    void LoadFileIntoScene(const char* fileName, int, unsigned loadFlags, QzObjectArray* loaded);

    // --- the application's shortcuts
    void InvalidateViews() override { InvalidateLayoutViews(); }
    void RenderViews() override { RenderLayoutViews(); }
    void InvalidateCurrentView() override;
    void ClearSelection(int force) override { ClearSelection(10, 0, force); }
    void SelectObject(QzObject* object, int force) override { AddToSelection(object, force); }
    void DeselectObject(QzObject* object, int force) override { RemoveFromSelection(object, force); }
    void OpenSetupForObject(QzObject* object) override { OpenSetupForObject(object, -1); }
    // Chooses the setup editor that fits the object's class and has the
    // application show the object in it (page: 0, 4, 6 or -1).
    void OpenSetupForObject(QzObject* object, int page);
    void SetRenderMode(int mode) override { SetAuthoringMode(mode); }
    void SetSelectionLocked(int flag) override;
    int IsModifierKeyDown() override { return m_ctrlDown || m_shiftDown; }
    QzRenderContext* GetToolViewRenderContext() override;
    // The editor answers the setups itself (see the setups' view below).
    CUIKSetupLayout* GetSetupLayout() override { return this; }
    CUIK3DLayoutView* GetToolView() const { return m_toolView; }
    void SetToolView(CUIK3DLayoutView* view) { m_toolView = view; }
    // Each layout view of the editor in list order (UI class 0xC0000026).
    int GetLayoutViewCount() override;
    QZ_ID GetLayoutViewRenderContext(int index) override;
    CUIK3DLayoutView* GetLayoutView(int index);

    // ======================================================== members
    QZ_ID m_selectionGroupId = static_cast<QZ_ID>(-1);
    QzObjectArray* m_filterResultB = nullptr;
    CUIKWindow* m_toolWindow = nullptr;
    QzObjectArray* m_filterResultA = nullptr;
    CUIK3DLayoutView* m_toolView = nullptr;
    QzObjectArray* m_frames = nullptr;
    QzObjectArray* m_cameras = nullptr;  // the user's cameras ("AuthorCameras")
    QzObjectArray* m_lights = nullptr;
    QzObjectArray* m_currentCurvePoints = nullptr;
    QzObjectArray* m_curves = nullptr;
    QzObjectArray* m_framesShownInPlay = nullptr;
    QzObjectArray* m_camerasShownInPlay = nullptr;
    QzObjectArray* m_lightsShownInPlay = nullptr;
    QzObjectArray* m_curvesShownInPlay = nullptr;
    QzObjectArray* m_cameraConesShown = nullptr;
    QzObjectArray* m_lightConesShown = nullptr;
    // The helper records of the view drawn last; each view keeps its own
    // (picking in a view reads that view's), these mirror the last one.
    int m_helperRecordCapacity = 500;
    int m_helperRecordCount = 0;
    HelperRecord* m_helperRecords = nullptr;
    CUIKList m_descriptions;  // TextAnnotation*, owned
    WyDrawPrimitiveData* m_drawData = nullptr;
    CUIKString m_viewCameraNames[5];
    CUIKString m_referenceNames[5];
    CUIKString m_shadeModeNames[3];
    CUIKString m_layerNames[8];
    CUIKString m_fogModeNames[4];
    CUIKString m_toolStatusTexts[37];
    QzObjectArray* m_authorCameras = nullptr;  // the five view cameras ("ViewCameras")
    int m_toolAxisMask[kToolCount] = {};
    int m_mouseButtons = 0;
    int m_mouseX = -1;
    int m_mouseY = -1;
    int m_cursorScreenX = 0;
    int m_cursorScreenY = 0;
    int m_mouseDeltaX = 0;
    int m_mouseDeltaY = 0;
    int m_ctrlDown = 0;
    int m_shiftDown = 0;
    int m_altDown = 0;
    int m_dragOverView = 0;
    CUIKWindow* m_mouseWindow = nullptr;
    QzPICKRESULT m_pickResult{};
    QZ_ID m_dropTargetId = 0;
    QZ_ID m_picked2dEntityId = 0;
    QZ_ID m_picked3dEntityId = 0;
    QZ_ID m_pickedCharacterId = 0;
    QZ_ID m_pickedMeshId = 0;
    QZ_ID m_pickedMaterialId = 0;
    QZ_ID m_pickedTextureId = 0;
    int m_picked3dEntitySelected = 0;
    int m_picked2dEntitySelected = 0;
    int m_pickedCharacterSelected = 0;
    std::uint16_t m_resumeToolButton = 0;
    std::uint16_t m_currentToolButton = 0;
    int m_resumeTool = 0;
    int m_currentTool = 0;
    int m_requestedTool = 0;
    int m_auxTool = 0;
    int m_currentToolOption = 0;
    int m_resumeToolOption = 0;
    int m_toolReference[kToolCount] = {};
    int m_authoringMode = 1;
    // The settings the preferences window shows, and three it does not.
    CUIK3DLayoutSettings m_settings;
    int m_showGridAuthor = 1;
    int m_showDescriptions = 1;
    int m_strictSelection = 0;
    CUIKString m_toolNames[kToolCount];
    CUIKString m_toolCaptions[kToolCount];
    CUIKString m_toolDescriptions[kToolCount];
    int m_toolStateCounts[kToolCount] = {};
    int (*m_toolHandlers[kToolCount])(CUIKAction*, int, void*) = {};
    int m_toolIsTemporary[kToolCount] = {};
    int m_toolHasAxisOptions[kToolCount] = {};
    QZ_ID m_axisLabelX = 0;
    QZ_ID m_axisLabelY = 0;
    QZ_ID m_axisLabelZ = 0;
    QZ_ID m_debugSprite = 0;
    QzObjectArray* m_selection = nullptr;
    QzObjectArray* m_playHelpers = nullptr;
    int m_selectionLocked = 0;
    std::uint32_t m_selectionBoxColor = 0xFFFFFFFF;
    int m_rubberBandActive = 0;
    int m_rubberBand[4] = {};
    WyMatrix m_orthoProjection;
    WyMatrix m_perspectiveProjection;
    WyVector* m_drawPositions = nullptr;
    std::uint32_t* m_drawColors = nullptr;
    std::uint32_t* m_drawSpecular = nullptr;
    std::uint16_t* m_drawIndices = nullptr;
    int m_drawVertexCapacity = 0;
    int m_drawIndexCapacity = 0;
    float m_axisGizmoPoints[12][4] = {};
    QZ_ID m_tplCurvePoint = 0;
    QZ_ID m_tplCurrentCurvePoint = 0;
    QZ_ID m_tplSpot = 0;
    QZ_ID m_tplDirectional = 0;
    QZ_ID m_tplParallel = 0;
    QZ_ID m_tplPoint = 0;
    QZ_ID m_tplCamera = 0;
    QZ_ID m_tplCameraTarget = 0;
    QZ_ID m_tplFrame = 0;
    QZ_ID m_tplLightTarget = 0;
    QZ_ID m_gridMeshId = 0;
    QZ_ID m_cameraPlaneMeshId = 0;
    QZ_ID m_temporaryObjectId = 0;
    QZ_ID m_gridEntityId = 0;
    QZ_ID m_cameraPlaneId = 0;
    QZ_ID m_perspectiveCameraId = 0;
    QZ_ID m_topCameraId = 0;
    QZ_ID m_frontCameraId = 0;
    QZ_ID m_rightCameraId = 0;
    QZ_ID m_orthoCameraId = 0;
    void* m_dibSection = nullptr;
    QZ_ID m_fullScreenContextId = 0;

    // The records being filled by the drawing under way.
    HelperRecordArray* m_drawingRecords = nullptr;
    // The screen-space vertices of the overlay (x, y, z, w), kept between calls.
    float m_overlayVertices[16][4] = {};
    // The selection was empty at the previous `SelectionChanged`.
    int m_selectionWasEmpty = 1;
    // The selection's status text that waits for the end of a batch.
    struct {
        bool waiting = false;
        bool nothing = false;
        std::string text;
    } m_selectionStatusWaiting;
    // The open preferences window (it clears this when it goes).
    PreferencesSetupWindow* m_preferencesWindow = nullptr;
    // Render contexts the views made in this run ("ZELK_RenderContext%03d").
    int m_renderContextCounter = 0;

protected:
    QzObjectArray* ShortcutSelection() override { return m_selection; }

private:
    void ListNewObject(QzObject* object);
    void AddToViewLists(QzObject* object, bool unique);
    void HandleBulkAdd(QzObjectArray* array);
    void HandleRename(QzObject* object);
    void HandleClearBefore();
    void HandleClearAfter();
    void HandleSelectionChanged();
    void HandleSceneChanged();
    int HandleShortcutHelp();
    void DeleteDrawBuffers();
    // The steps of CreateAuthorHelpers, in its order. LoadInterfaceTemplates
    // is false when the program ends for want of the templates.
    void CreateViewCameras();
    void CreateHelperSprites();
    bool LoadInterfaceTemplates();
    void CreateTemporaryObject();
    void CreateReferenceGrid();
    void CreateCameraPlane();

    std::unique_ptr<LayoutHistory> history_;
    CUIK3DFrameUpdate frameUpdate_;
    CUIK3DFileImport fileImport_;
    // What the setups asked the layout to keep for them.
    CUIK3DSetupRequests setups_;
};

// The one 3D layout editor of the application (null while none).
CUIK3DEditor* Get3DEditor();
// The status text shown last and the one put aside by "Pick an entity",
// kept for the whole program.
int GetLastToolStatus();
int GetSavedToolStatus();
