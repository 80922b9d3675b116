// CUIK3DLayoutView: a view of the 3D layout editor. It shows one render
// context of the engine, keeps the camera it looks through, and asks to be
// rendered by flags the editor sets (always render while playing, render
// once after a change in authoring mode, present the last image again).
//
// Given a frame window, the view fills it with its panel: a bar along the
// top, a column of tool buttons on the left and, in the rest, a child window
// "Zelk Rendering Window" holding one engine render context of its own. It
// turns the mouse, keys and commands of those windows into the editor's
// interaction fields and tools (HandleViewEvent).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "Qz2/QzTypes.h"
#include "layout3d/UIK3DComboIds.h"
#include "layout3d/UIK3DRecords.h"
#include "uikit/UIKEditor.h"

class CUIK3DEditor;
class CUIKActionManager;
class HelperBatches;
class CUIKButton;
class CUIKComboBox;
class CUIKEntity;
class CUIKEntitySet;
class CUIKPopupMenu;
class QzBeObject;
class QzBehavior;
class QzObject;
class QzObjectDeclaration;
class CUIKGraphicItem;
class CUIKMenuButton;
class QzCamera;
class QzRenderContext;

// Controls of a layout view's window that the editor drives by id.
enum : UINT {
    kLayoutMoveButton = 9,
    kLayoutScaleMenu = 10,
    kLayoutXAxis = 12,
    kLayoutYAxis = 13,
    kLayoutZAxis = 14,
    kLayoutAxisSelect = 15,
    kLayoutGroupList = 18,
    kLayoutCameraList = 19,
    kLayoutHiddenOnClear = 24,
    kLayoutRollButton = 24,
    kLayoutSelectButton = 25,
    kLayoutGridButton = 29,
    kLayoutSelectionMode = 61,
    kLayoutToolbarBitmap = 1024,
    kLayoutCombiAxis = 39,
    kLayoutLockSelection = 58,
    kLayoutCreateGrid = 60,
    kLayoutButtonsBox = 64,
};

// The commands of a layout view's context menu. A range gives one item to
// each entry, script or camera from its first id on.
enum : UINT {
    kMenuDeleteSelection = 131,
    kMenuCopySelection = 134,
    kMenuShowSetup = 136,
    kMenuResetCamera = 150,
    kMenuCreateScript = 160,
    kMenuCreateScriptOn = 170,
    kMenuEditScript = 171,
    kMenuScriptsOnSelection = 172,
    kMenuSelectAll = 173,
    kMenuClearSelection = 174,
    kMenuInvertSelection = 175,
    kMenuSelectCamera = 176,
    kMenuScript = 200,
    kMenuMoreScripts = 240,
    kMenuCamera = 300,
    kMenuMoreCameras = 320,
};
// How many scripts and cameras the context menu lists at most.
constexpr int kMenuScriptCount = 40;
constexpr int kMenuCameraCount = 20;

constexpr std::uint32_t UIK_CLASS_3DLAYOUTVIEW = 0xC0000026;

class CUIK3DLayoutView : public CUIKView {
public:
    // Named "3D Layout"; becomes the editor's tool view.
    CUIK3DLayoutView(CUIK3DEditor* editor, CUIKWindow* window, int flags);
    ~CUIK3DLayoutView() override;

    // The message handler of the frame window and the render window.
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Builds the panel, the render window and a render context named
    // "ZELK_RenderContext%03d" in the frame window; 0.
    int InitializeView() override;
    // Frees the tooltips, the render context and the render window; 0.
    int CloseView() override;
    int RedrawSelection() override;
    int Redraw() override;
    // Fits the panel, the render window and the context to the frame.
    void LayoutPanel();
    // The editor's author render mode onto the render context.
    void ApplyRenderMode();
    void ResetBackgroundMaterial();
    // The view cameras and the user's cameras into the context and the
    // "Cameras" box; the axis labels, pivot and grid too with helpers.
    void AttachHelpers(int withHelpers);
    QzCamera* GetCurrentCamera() { return GetCamera(); }
    CUIKWindow* GetRenderWindow() const { return m_renderWindow; }
    const char* GetTooltip(int id) const;
    // Looks through the camera: the "Cameras" box, the Roll button, a
    // running Roll stopped.
    void ChangeCamera(QzCamera* camera);

    // Takes the render context (null forgets it) and hooks the editor's two
    // drawing callbacks onto it, the helpers first, then the overlay.
    virtual void SetRenderContext(QzRenderContext* context);
    QzRenderContext* GetRenderContext() const;
    QZ_ID GetRenderContextId() const { return m_renderContextId; }
    // The entity whose id the view keeps as its camera, or null.
    virtual QzCamera* GetCamera();
    QZ_ID GetCameraId() const { return m_cameraId; }
    void SetCameraId(QZ_ID id) { m_cameraId = id; }

    // The view's frame render: always with the always-render flag, else in
    // authoring mode when invalidated (the flag then cleared), else the last
    // image again when a repaint was asked. 1 when the context rendered.
    virtual int RenderIfNeeded();
    // Adds the view cameras and the user's cameras (with their targets) to
    // the render context, looks through the first view camera, and fills the
    // "Cameras" and "Selection Groups" boxes: a view made after the first
    // shows what the first one does.
    virtual void PrepareContext(int withHelpers);
    virtual void ResetBackground();
    // Picks the cursor for the running tool and the object under the mouse
    // and sets it when it changed (m_cursorId names it).
    virtual void UpdateCursor();
    // The editor is going away before its views: they stop reaching it.
    void DetachEditor() { m_3dEditor = nullptr; }
    // Ends an entity pick a setup editor started in this view (code 3): 1.
    virtual int EndSetupPick(int code);
    // The entity pick a setup view waits for: 1 tests whether a click now
    // picks something for it (1 or 0), 2 gives it what lies under the
    // mouse (0), 3 ends the pick (1).
    int PickForSetup(int mode);
    // A new grid "Grid%04d" (lowest free number) in front of the camera,
    // announced, its setup opened when "Auto Show Setup" asks.
    void CreateGridObject();

    // --- drops on the view (see CUIK3DViewDrops); the view's tab comes
    // forward once a drop is taken.
    int ProcessDrop(WPARAM word);
    int DropBehavior(CUIKEntity* entity, CUIKEntitySet* set, int x, int y);
    int DropPreviewBitmap(CUIKEntity* entity, CUIKEntitySet* set, int x, int y);
    QZ_ID GetObjectUnderMouse(void* ignored, int* classId);
    // What a pick in this view looks at, and where a drop on it lands.
    CUIK3DPickPlace GetPickPlace() { return {m_renderContextId, m_cameraId, &m_helpers, m_helperBatches.get()}; }
    CUIK3DDropPlace GetDropPlace() { return {GetPickPlace(), m_renderWindow, GetWindow()}; }

    // --- the context menu and new scripts
    // Builds the menu from what lies under the mouse, the camera and the
    // selection, and tracks it; the choice comes back as a command. 0.
    int ShowContextMenu();
    // An empty script "<name> script" with the input "Start" on the object.
    QzBehavior* CreateScriptOn(QzBeObject* object);
    // The script dropped behaviors go into: the first shown one, else a new
    // active one.
    QzBehavior* GetOrCreateScript(QzBeObject* object);
    // A building block for every compatible selected object, the parameters
    // asked once: 1 when done or reported, 0 when cancelled.
    int AddBehaviorToSelection(QzObjectDeclaration* declaration);
    // The commands of the context menu's items; false for another id.
    bool HandleMenuCommand(UINT id);
    CUIKPopupMenu* GetPopupMenu();

    // The controls of the view's window by id, null when absent.
    CUIKComboBox* GetComboBox(UINT id);
    // The ids the camera list (kLayoutCameraList) or the group list (any
    // other id) carries. Whoever takes entries out of one of them, or
    // empties it, tells its ids (Forget).
    layout3d::ComboIds& ListedIds(UINT id) { return id == kLayoutCameraList ? m_cameraIds : m_groupIds; }
    CUIKButton* GetButton(UINT id);
    CUIKMenuButton* GetMenuButton(UINT id);
    CUIKGraphicItem* GetGraphicItem(UINT id);
    // The menu button held by a graphic item (the plane menu 39).
    CUIKMenuButton* GetItemMenuButton(UINT id);
    CUIKComboBox* GetItemComboBox(UINT id);
    // The view's rectangle in pixels (its render context's, else its window's).
    void GetViewRect(RECT* rect);

    // The helpers drawn at this view's last render, for picking in it.
    HelperRecordArray m_helpers;
    layout3d::ComboIds m_cameraIds, m_groupIds;
    // The helper meshes of this view as drawn together, kept between renders.
    std::unique_ptr<HelperBatches> m_helperBatches;
    // How many times those batches were made again (a helper, the set of
    // helpers or a template changed).
    int GetHelperBatchRebuilds() const;
    // How many drawings walked the frames (not using the last walk again).
    int GetHelperFrameWalks() const;
    // How many times the frames' helper meshes were drawn into the pixels
    // kept of them (the view, a helper, a light or a template changed).
    int GetKeptHelperDrawings() const;
    // Whether the batches leave out the faces too small to cover a pixel's
    // centre, which draw nothing (off only to compare the pixels).
    int m_leaveOutEmptyHelperFaces = 1;
    // Whether the frames' helper meshes are kept as pixels between renders
    // and put over the scene while nothing they depend on changes (off only
    // to compare the pixels).
    int m_keepHelperLayer = 1;
    // Whether the lines from lights and cameras to their targets are
    // gathered in world coordinates and drawn together, one line list for
    // the lights and one for the cameras (off only to compare the pixels).
    int m_gatherHelperLines = 1;

    int m_alwaysRender = 0;
    // The keys pressed while the view had them: a key's release chooses a
    // tool only after its press came here too (a letter that chose a menu
    // item was pressed in the menu).
    std::bitset<256> m_keysDownHere;
    int m_invalidated = 0;
    int m_repaintRequested = 0;
    int m_cursorUpdates = 0;
    int m_setupPickEnds = 0;
    // The resource id of the cursor UpdateCursor chose last (0 none).
    int m_cursorId = 0;
    // Right releases that asked for the context menu.
    int m_contextMenuRequests = 0;

    CUIKWindow* m_renderWindow = nullptr;
    RECT m_renderRect{0, 0, 0, 0};
    int m_renderX = 77;
    int m_renderY = 22;
    int m_renderWidth = 0;
    int m_renderHeight = 0;
    HCURSOR m_currentCursor = nullptr;
    HCURSOR m_savedCursor = nullptr;
    char** m_tooltips = nullptr;
    QZ_ID m_menuObjects[6] = {};
    QZ_ID m_menuScripts[kMenuScriptCount] = {};
    QZ_ID m_menuCameras[kMenuCameraCount] = {};
    int m_menuGridIndex = -1;
    // The labels of the menu's entries: class and name of each.
    std::string m_menuClassLabels[6];
    std::string m_menuNameLabels[6];

protected:
    // The panel's items and controls around the render window, made once
    // with the view.
    int BuildPanel();
    // The child window the render context draws in, filling the frame
    // (W by H) right of the left bar and under the tool bar.
    void CreateRenderWindow(CUIKWindow* frame, int W, int H);
    LRESULT HandleCommand(UINT id, UINT code);
    LRESULT HandleKey(UINT key);
    void StartTool(int tool, UINT id, int option);
    void MenuTool(int tool, UINT id, int option);
    void AxisConstraint(int axis, UINT id, bool fromKey);
    void PlaneConstraint(bool fromKey);
    void ToggleGrid();
    void ToggleLock(bool fromSpace);
    void DeleteRule();
    void AfterDelete();
    void PlayerClick(const char* message);
    void TakePosition();
    void MakeCurrent();
    void SelectionSetChosen();
    void SelectionSetTyped();
    // The panel's and the context menu's commands that a table maps to a
    // tool, an axis or a selection mode: false for another id.
    bool RunTableCommand(UINT id);
    void OpenRenderSettings(UINT id);
    // The reference frame box: the current tool takes the chosen frame.
    void ReferenceChosen(UINT id);
    // The camera box and the context menu's camera entries.
    void CameraChosen(UINT id);
    void MenuCameraChosen(UINT id);
    void SelectionModeChosen(UINT id);
    void DeleteSelectionCommand();
    // The keys that a table maps to a camera tool or an axis: false for
    // another key.
    bool RunTableKey(UINT key);
    void ScaleKey();
    void ZoomInKey();
    // The zoom tool with the option (its menu item shown), or the option
    // alone when the zoom tool runs already.
    void ZoomKey(int option, int item);
    void OrbitKey();
    void NextCameraKey(bool back);
    void SelectToolKey();
    void GridKey(bool shift);

    CUIK3DEditor* m_3dEditor;
    QZ_ID m_renderContextId = 0;
    // The render context the view made itself; another one given in its
    // place replaces and destroys it.
    QZ_ID m_ownContextId = 0;
    QZ_ID m_cameraId = 0;
    CUIKPopupMenu* m_popupMenu = nullptr;

private:
    // What AttachHelpers and PrepareContext share: the cameras into the
    // context (when addCameras), the first view camera looked through, the
    // camera box and the group box refilled.
    void AttachCamerasAndLists(QzRenderContext* rc, bool addCameras);

    // HandleViewEvent's parts: the mouse buttons, and the tools resumed or
    // suspended as the view gains or loses the activation.
    void OnMouseButton(CUIK3DEditor* e, CUIKActionManager* actions, CUIKWindow* window, UINT message, WPARAM wParam);
    void OnActivate(CUIK3DEditor* e, CUIKActionManager* actions);
    void OnDeactivate(CUIK3DEditor* e, CUIKActionManager* actions);

    // The steps of the context menu, top to bottom: the entries (what lies
    // under the mouse, and the current camera), their setups, the cameras,
    // the scripts, the selection commands.
    void ClearMenuEntries();
    int AddMenuEntries(CUIK3DEditor* e, QzCamera* camera, bool viewCamera);
    void AddSetupItems(CUIKPopupMenu* menu, int n, QZ_ID cameraId);
    void AddCameraItems(CUIKPopupMenu* menu, CUIK3DEditor* e, QZ_ID cameraId);
    void AddScriptItems(CUIKPopupMenu* menu, int n, QZ_ID cameraId, bool selected);
    void AddEditScriptItems(CUIKPopupMenu* menu, int n, QZ_ID cameraId, int total);
};
