// What the preferences window reaches of the objects whose settings it shows.
//
// The window keeps no copy of a setting: every line of a page reads and
// writes the field of its owner directly, and Cancel copies back what the
// window kept when it opened. The owners are the 3D layout editor (its
// rendering, tool, interface-object, world and reference-grid settings and
// the operations that apply them) and the schematic editor (its ten
// options); the application keeps its own side with itself. Each is
// reached through the small interface below, which its owner implements.
//
// Settings are named after the profile keys under which their owners store
// them ("3D Layout", "Schematic", "Misc Controls" and "General" sections).
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "mfc/afxwin.h"

class CUIKMessageHook;
class CUIKWindow;
class PreferencesSetupWindow;
class Qz2dEntity;
class QzObject;
class QzRenderContext;

// The 3D layout editor's settings the window shows, with the values the
// editor takes when its profile holds none.
struct CUIK3DLayoutSettings {
    // Rendering: render type index into "Wireframe", "Flat", "Gouraud"; the
    // shade type follows the index.
    std::int32_t authorRenderTypeIndex = 2;      // "Author Render Type Index"
    std::int32_t authorShadeType = 2;            //
    std::int32_t authorRenderTypeTextured = 1;   // "Author Render Type Textured"
    std::int32_t authorRenderTypeWireframe = 0;  // "Author Render Type Wireframe"
    std::int32_t playerRenderTypeIndex = 2;      // "Player Render Type Index"
    std::int32_t playerShadeType = 2;            //
    std::int32_t playerRenderTypeTextured = 1;   // "Player Render Type Textured"
    std::int32_t playerRenderTypeWireframe = 0;  // "Player Render Type Wireframe"
    // Player full-screen driver (stored by name) and mode (-1: in a window).
    std::int32_t playerDriverIndex = 0;       // "Player FullScren Driver"
    std::int32_t playerRenderModeIndex = -1;  // "Player Render Mode XSize/YSize/BPP"
    std::int32_t playerAutoFullScreen = 0;    // "Player Auto FullScreen"
    std::int32_t showFramesAuthorMode = 1;
    std::int32_t showCurvesAuthorMode = 1;
    std::int32_t showWorldAxisAuthorMode = 1;
    std::int32_t showLightsAuthorMode = 1;
    std::int32_t showCamerasAuthorMode = 1;
    std::int32_t showObjectAxisAuthorMode = 1;
    std::int32_t showFramesPlayerMode = 0;
    std::int32_t showCurvesPlayerMode = 0;
    std::int32_t showLightsPlayerMode = 0;
    std::int32_t showCamerasPlayerMode = 0;
    std::int32_t showSelectionInPlayerMode = 1;
    std::int32_t updateCursorInPlayerMode = 1;
    std::int32_t authorRealTimeNotifications = 0;
    std::int32_t playerRealTimeNotifications = 0;  // frames between setup updates

    // Tools.
    float objectRotateStep = 5.0f;
    float objectScaleStep = 5.0f;
    float cameraRotateStep = 1.0f;
    float cameraTranslateStep = 1.0f;
    float cameraZoomStep = 10.0f;
    float cameraOrthographicZoomStep = 0.1f;
    float cameraRollStep = 5.0f;
    float cameraFovStep = 1.0f;
    std::int32_t freeCameraOrbitType = 0;  // 0 percent, 1 units, 2 fixed
    float freeCameraOrbitValue = 10.0f;
    std::int32_t orbitSelectionType = 0;  // 0 selected, 1 locked, 2 never
    float frameZoomPercentage = 60.0f;
    float cameraZoomPercentage = 80.0f;
    float lightZoomPercentage = 80.0f;
    float curvePointZoomPercentage = 10.0f;
    std::int32_t constantFrame = 0;
    std::int32_t constantCamera = 0;
    std::int32_t constantLight = 0;
    std::int32_t constantCurvePoint = 0;
    std::int32_t autoShowLightCone = 1;
    std::int32_t autoShowCameraCone = 1;
    std::int32_t autoShowEntitiesInPlayerMode = 0;
    std::int32_t autoShowSetup = 1;
    float cameraPlaneDistance = 30.0f;
    float cameraPlaneDistanceOrtho = 1000.0f;
    WyBbox worldSize{WyVector(1e6f, 1e6f, 1e6f), WyVector(-1e6f, -1e6f, -1e6f)};

    // Reference grid: orientation bits X 1, Y 2, Z 4 (3, 5, 6), 8 free.
    std::int32_t gridOrientation = 5;
    std::int32_t gridXSections = 20;
    std::int32_t gridYSections = 20;
    float gridXStep = 10.0f;
    float gridYStep = 10.0f;
    std::int32_t gridSnap = 0;
    std::uint32_t gridColor = 0xFFFFFFFFu;
};

// The codes of the environment settings of the 3D layout views' render
// contexts (colours 0xAARRGGBB).
enum CUIK_RENDERSETTING : int {
    CUIK_RENDERSETTING_FOGMODE = 1,
    CUIK_RENDERSETTING_FOGCOLOR = 2,
    CUIK_RENDERSETTING_FOGDENSITY = 3,
    CUIK_RENDERSETTING_FOGSTART = 4,
    CUIK_RENDERSETTING_FOGEND = 5,
    CUIK_RENDERSETTING_AMBIENT = 6,
    CUIK_RENDERSETTING_BACKGROUND = 7,
};

// The 3D layout editor's render type and fog type names (index = value).
extern const char* const kUIKRenderTypeNames[3];
extern const char* const kUIKFogTypeNames[4];

class CUIKPrefs3DEditor {
public:
    virtual ~CUIKPrefs3DEditor() = default;
    virtual CUIK3DLayoutSettings& Settings() = 0;
    // Non-zero while the composition does not play.
    virtual int IsAuthoringMode() = 0;
    // Writes 0, then the main view's render context value by code (ints for
    // the fog mode and the colours, floats otherwise).
    virtual void GetRenderSetting(int which, void* value) = 0;
    // The value on the render context of every view; nothing for null.
    virtual void SetRenderSetting(int which, const void* value) = 0;
    virtual void InvalidateLayoutViews() = 0;
    virtual void PlaceReferenceGrid() = 0;
    virtual void BuildReferenceGridMesh() = 0;
    virtual void ShowSceneCurves(int flag) = 0;
    // The on-screen debug text's 2D entity; null when the editor has none.
    virtual Qz2dEntity* GetDebugEntity() = 0;
    // The reference grid's 3D entity (may name no object).
    virtual QZ_ID GetGridObjectID() = 0;
    // The render context of the main 3D layout view, null while none.
    virtual QzRenderContext* GetMainViewRenderContext() = 0;
    // The render contexts of the editor's 3D layout views that have one.
    virtual int GetLayoutViewContextCount() = 0;
    virtual QzRenderContext* GetLayoutViewContext(int index) = 0;
    // The 3D selection.
    virtual void RemoveFromSelection(QzObject* object, int force) = 0;
    virtual int IsSelectionLocked() = 0;
    virtual int GetSelectionCount() = 0;
    virtual void SetSelectionLocked(int locked) = 0;
    // The one open preferences window (cleared by its destructor).
    virtual PreferencesSetupWindow* GetPreferencesWindow() = 0;
    virtual void SetPreferencesWindow(PreferencesSetupWindow* window) = 0;
    // The main 3D layout view's window and the view itself as a window's
    // message hook: the window's parent and hook when an opener makes it.
    virtual CUIKWindow* GetMainViewWindow() = 0;
    virtual CUIKMessageHook* GetMainView() = 0;
};

// The schematic editor's options with the values it takes without profile.
struct CUIKSchematicOptions {
    std::int32_t automaticLink = 0;                 // "Automatic Link"
    std::int32_t automaticScroll = 1;               // "Automatic Scroll"
    std::int32_t horizontalScrollbar = 1;           // "Horizontal Scrollbar"
    std::int32_t verticalScrollbar = 1;             // "Vertical Scrollbar"
    std::int32_t strictMultiSelection = 0;          // "StrictMultiSelection"
    std::int32_t saveScriptSnapshot = 1;            // "SaveScriptSnapshot"
    std::int32_t askForTargetableBehavior = 0;      // "AskForTargetableBehavior"
    std::int32_t openCloseBehaviorAroundInput = 0;  // "OpenCloseBehaviorAroundInput"
    std::int32_t autoResizeScripts = 0;             // "SchematicAutoResizeScripts"
    std::int32_t ioDistribution = 4;                // "SchematicIODistribution": 1, 2 or 4
};

// The schematic editor observes `SchematicPrefsChanged` and applies its options to
// its views when it comes.
class CUIKPrefsSchematic {
public:
    virtual ~CUIKPrefsSchematic() = default;
    virtual CUIKSchematicOptions& Options() = 0;
};

// The colour picker panel the rendering page opens from its swatches. It
// reports to its parent window with CUIKWM_VALIDATE: wParam 0 when its
// colour changes, 1 when closed with OK, 2 when cancelled (after reporting
// the colour it was opened with); after 1 or 2 it destroys itself.
class CUIKPrefsColorBox {
public:
    virtual ~CUIKPrefsColorBox() = default;
    virtual void SetOriginalColor(float red, float green, float blue) = 0;
    virtual void SetColor(float red, float green, float blue) = 0;
    virtual void GetColor(float* red, float* green, float* blue) = 0;
    virtual void Show() = 0;
    // The box's window no longer hands its messages to a hook.
    virtual void ClearMessageHook() = 0;
    // Destroys a box that is still open (its owner goes away first).
    virtual void Destroy() = 0;
};

// How the setup editors make a colour box over a window; answers the
// previous maker.
using CUIKPrefsColorBoxMaker = CUIKPrefsColorBox* (*)(CUIKWindow* parent);
CUIKPrefsColorBoxMaker SetPreferencesColorBoxMaker(CUIKPrefsColorBoxMaker maker);
CUIKPrefsColorBoxMaker GetPreferencesColorBoxMaker();
