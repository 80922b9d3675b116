// The schematic view ("Schematic ", UI class 0xC0000031): the one view of
// the schematic editor. It shows the behavior graphs in one vector window
// under a row of 29 graphic items (the schematic toolbar), owns the filter
// box and the debugging tools window, and is the message hook of the
// framework window it lives in. It records every mouse event of its vector
// window, starts the mouse actions from them, keeps two action slots, the
// selection and the move set, and builds new behaviors and links in the
// drawn graph and the engine graph together.
//
// The saved-position records and the move set held 32-bit words for node
// pointers; they are pointer-wide here.
#pragma once

#include <cstdint>

#include "host/Errors.h"
#include "mfc/afxcoll.h"
#include "schematic/VGeometry.h"
#include "schematiceditor/SchematicEditing.h"
#include "schematiceditor/SchematicViewParts.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKList.h"

class CBitmap;
class CUIKDrawer;
class CUIKEntity;
class CUIKSchematicEditor;
class CUIKVectorWindow;
class QzBehavior;
class QzObject;
class QzInterfaceObjectManager;
class QzParameterOut;
class QzObjectArray;
class QzStateChunk;
class VManager;
class VNode;

constexpr std::uint32_t kSchematicViewClassId = 0xC0000031;

// Ids of the toolbar's items.
enum SchematicToolbarId : UINT {
    kTbPopup = 36,
    kTbBackground = 9,
    kTbFreeSpace = 6,
    kTbIcon = 8,
    kTbContext = 85,
    kTbSelection = 35,
    kTbExpandScripts = 68,
    kTbCollapseScripts = 69,
    kTbFilterBox = 55,
    kTbLink = 32,
    kTbShowAllScripts = 64,
    kTbHideAllScripts = 65,
    kTbHideSelectedScripts = 66,
    kTbHideUnselectedScripts = 67,
    kTbGrid = 50,
    kTbLeftPart = 60,
    kTbControlPoints = 61,
    kTbLinkDelay = 52,
    kTbPriorities = 59,
    kTbResetZoom = 25,
    kTbZoom = 18,
    kTbDebug = 62,
    kTbTrace = 53,
    kTbIsolate = 54,
};

// The context menu's commands (0x1000-0x1FFF reach OnCommand).
enum SchematicMenuCommand : UINT {
    kCmdEditParameter = 4246,  // 0x1096
    kCmdCreateBehaviorMode = 0x1064,
    kCmdMoveScrollMode = 0x1065,
    kCmdDeleteSelection = 0x1067,
    kCmdSaveSelection = 0x1068,
    kCmdLoadBehavior = 0x1069,
    kCmdCopySelection = 0x106B,
    kCmdPaste = 0x106C,
    kCmdPasteAsShortcut = 0x106D,
};

// One moving node's record while the move action drags: where the node
// was when the drag began, how it is bound to its element's border, and
// where it was before the current pointer step (what a constraint puts a
// refused node back to, and the reference that chooses the side a box is
// pushed off an element it is linked to).
struct SchematicMoveRecord {
    VPointF start;
    std::int32_t onBorder = 0;
    // The element type code of the node.
    std::int32_t kind = 0;
    std::int32_t mayCross = 0;
    // A box whose link ends at an exported pin of a building block.
    std::int32_t feedsPin = 0;
    VPointF previous;
};

class CUIKSchematicView : public CUIKView {
public:
    CUIKSchematicView(CUIKSchematicEditor* editor, CUIKWindow* window = nullptr);
    ~CUIKSchematicView() override;

    // ---- the virtual operations of CUIKView
    int Release() override;
    int InitializeView() override;
    int CloseView() override;
    int RedrawSelection() override;
    int Redraw() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- the view's own virtual operations, in order
    virtual int LayoutWindow();
    // Nothing in the system calls it: nothing is dragged out of the view.
    virtual int BeginDragOut(UINT controlId);
    // 0, or -1 without vector window.
    virtual int OnDrop(UINT controlId);
    virtual int ShowContextMenu(int screenX, int screenY);
    // Context-menu, toolbar-less and key commands (ids 0x1000-0x1FFF).
    virtual int OnCommand(UINT commandId);
    virtual int OnKey(UINT key, int systemKey, int reserved1, int reserved2);
    // Takes the bitmap: the picked script keeps it, or it is deleted.
    virtual int SetScriptSnapshot(CBitmap* bitmap);
    // Nonzero when the view must be refreshed afterwards.
    virtual int DropEntity(CUIKEntity* entity, VNode* target, CUIKList* enclosed);
    // Deletes one element by type: 0 done, -3 for a null node or without
    // vector window, AppError::InputDeclared .. AppError::OutputParameterDeclared when a building block refuses the
    // removal of an input, output, input or output parameter.
    virtual int DeleteElement(VNode* node, VManager* manager, int redraw);

    // ---- the operations the editor's notifications reach
    virtual int AddScriptsOfObjects(QzObjectArray* objects, int reserved);
    virtual int OnObjectCreated(QzObject* object);
    virtual int OnObjectDeleting(QZ_ID id);
    virtual int EditBehavior(void* data);
    virtual int LoadGraph(void* data);
    virtual int OnObjectChanged(QzObject* object);
    virtual int Clear();
    virtual int AfterClear();
    virtual int SaveGraphs(QzObject* level);
    virtual int ClearSavedGraphs(QzObject* level);
    virtual int OnObjectDeleted(QZ_ID id);
    virtual int RefreshActiveState();
    virtual int OnFrame();
    virtual int Refresh();
    virtual int ReloadBehaviorGraph(QzBehavior* behavior);
    virtual int UpdateObjectScripts(QzObject* object);
    virtual int OnReset();
    virtual int OnPlay();
    virtual int OnPause();
    virtual int OnStep();
    virtual int ApplyPreferences();
    virtual int ApplySettings();
    virtual int UpdateTitle();
    virtual int RefreshGraphs(QzBehavior* behavior);
    virtual int ShowScripts(QzObjectArray* ids);
    virtual int HideScripts(QzObjectArray* ids);
    virtual int UpdateShortcuts(void* parameterElement);
    virtual int WriteViewState(QzStateChunk* chunk);
    virtual int ReadViewState(QzStateChunk* chunk);
    virtual int CheckBuildingBlocks();
    virtual int Print();
    virtual int ShowAllScripts();
    virtual int HideAllScripts();
    virtual int HideSelectedScripts();
    virtual int HideUnselectedScripts();
    virtual int ExpandSelectedScripts();
    virtual int CollapseSelectedScripts();
    // Draws the graph of a script shown without one (a script made without
    // an editor), laid out from its engine graph; 1 when it did.
    int ShowScriptGraph(VNode* scriptNode);

    // ---- scripts shown
    // Adds the script behavior's graph to the view (its node, rebuilt from
    // its geometry when it has one); the node or null.
    VNode* AddScript(QzBehavior* script, int reserved);
    CUIKList* GetScriptList() { return &scripts_; }
    // Places the scripts one under the other and refreshes the ranges.
    void RestackScripts();
    void RedrawNode(VNode* node);

    // ---- the script column of the script window (mode 1), its order and
    // the scripts shown or hidden
    // Scripts above the anchor's stay where they are; null restacks all.
    void RestackScripts(QzBehavior* anchor);
    // Sorts, restacks and redraws, unless the layout is frozen.
    void UpdateScriptLayout();
    void ShowScriptOf(QzObject* object);
    int OnObjectRenamed(QzObject* object);
    void PurgeDeletedScripts();
    void ResetView();
    // 0 done, -3 null behavior, -1 no window, manager or node.
    int EditBehaviorNode(QzBehavior* behavior);
    CUIKVectorWindow* FindWindowByMode(int mode);
    // 1 when the mode changed.
    int SetActiveWindowMode(int mode);
    int GetActiveWindowMode() const { return activeWindowMode_; }
    void ActivateWindowByMode(int mode);
    CUIKList* GetWindowList() { return &vectorWindows_; }
    // 0; sorts only when sorting is on and allowed and the column unsorted.
    int SortScripts(int restack);
    int IsBehaviorScriptShown(QzObject* object);
    int IsObjectScriptShown(QzObject* object);
    void SetLayoutFrozen(int on) { layoutFrozen_ = on; }
    int IsLayoutFrozen() const { return layoutFrozen_; }
    void SetSortAllowed(int on) { sortAllowed_ = on; }
    int IsSortAllowed() const { return sortAllowed_; }
    int IsSortEnabled() const { return sortScripts_; }
    int AreScriptsSorted() const { return scriptsSorted_; }
    void SetHideMinimizedScripts(int on) { hideMinimizedScripts_ = on; }
    int GetHideMinimizedScripts() const { return hideMinimizedScripts_; }

    // ---- drawn graphs saved with and read from compositions
    int ReleaseGraphChunks(QzObject* level);
    void LoadGraphs(QzObjectArray* objects, int noAppend);
    // 0.
    int LoadGraphById(QZ_ID behavior);
    void ReloadGraph(QzBehavior* behavior);
    void SetLoadIntoDraft(int on) { loadIntoDraft_ = on; }

    // ---- scroll bars of the script window
    void UpdateScrollbars();
    void UpdateHScrollbar();
    void UpdateVScrollbar();
    void ApplyScrollbarSettings();

    // ---- trace display and value boxes
    int RefreshValueBoxes(int redraw);
    void ClearTraceMarks();
    void UpdateTraceDisplay();
    VirtualArray* GetTracedNodeIds() { return &tracedNodeIds_; }

    // ---- settings and top bar
    void RefreshAfterToolbarCommand();
    void UpdateSceneCaption();
    void ResetFilterBox();
    void RevealNode(VNode* node, int flag);
    void ReleaseDebugToolsButton();

    // ---- the view state chunk, one per view in the editor's interface data
    int WriteViewState(QzInterfaceObjectManager* manager);
    int ReadViewState(QzInterfaceObjectManager* manager);

    // ---- printing the current window's graph
    void PrintSchematic();

    // ---- windows and small operations
    CUIKVectorWindow* GetVectorWindow() const { return vectorWindow_; }
    CUIKVectorWindow* GetVectorWindowOfMode(int mode);
    VManager* GetManager() const;
    CUIKSchematicEditor* GetSchematicEditor() const { return editor_; }
    CUIKSchematicFilterBoxBase* GetFilterBox() const { return filterBox_; }
    DebuggingToolsWindowBase* GetDebuggingTools() const { return debuggingTools_; }
    CUIKDrawer* GetDrawer() const { return drawer_; }
    int DetectDrag();
    void CaptureMouse();
    void EndIsolationOfClosedScript();
    void Activate();
    int IsOverScriptLeftPart();
    int IsNotLinking();
    void EndLinkAction();
    void CancelLink();
    void UpdateScrollBars();
    void UpdateScrollRanges();
    void UpdateHorizontalScrollRange();
    void FocusNode(VNode* node, int select);
    // The check mark of a toolbar button (nothing when absent).
    void SetButtonCheck(UINT id, int check);
    int GetButtonCheck(UINT id);
    int SetRedrawOnBreakpoint(int redraw);
    int GetDisplayMode() const { return displayMode_; }

    // ---- mouse dispatch and action slots
    void OnMouseEvent(int x, int y, std::uint32_t flags, CUIKVectorWindow* window, bool isMove);
    int DispatchMouse(bool isMove);
    int HandleScriptBorder(VNode* node);
    void StartAction(int code, UINT button);
    void StartSecondAction(int code, UINT button);
    void ClearCurrentAction();
    void ClearSecondAction();
    void SetCurrentActionCode(int code);
    void SetSecondActionCode(int code);
    void SuspendCurrentAction();
    void SuspendSecondAction();
    void ResumeCurrentAction();
    void ResumeSecondAction();
    int HasCurrentAction() const { return currentActionName_ != nullptr; }
    int HasSecondAction() const { return secondActionName_ != nullptr; }
    int GetCurrentActionCode() const { return currentActionCode_; }
    int GetSecondActionCode() const { return secondActionCode_; }
    UINT GetCurrentActionButton() const { return currentActionButton_; }
    int IsMouseDispatchOn() const { return mouseDispatch_; }
    void SetMouseDispatch(int on) { mouseDispatch_ = on; }

    // ---- moving nodes: the nodes that move with a dragged one, a record
    // for each, their constraints after every pointer step, and what the
    // release settles. The drop container is the node under the pointer at
    // the release.
    void CollectMovingNodes(VNode* dragged);
    void BeginMove(VNode* dragged);
    void PrepareMoveRecords(int count);
    // Fills the four outputs for a pin or box; a building block whose pins
    // the node moves on joins `blocks` once.
    void ClassifyMovedNode(VNode* node, std::int32_t* onBorder, std::int32_t* kind, std::int32_t* mayCross,
                           std::int32_t* feedsPin, CUIKList* blocks);
    // Before each pointer step: every moving node's position as it stands.
    void SaveStepPositions();
    // Each moving node put at its position before the step plus an offset.
    void PlaceMoveSet(const VPointF& offset);
    // 1 when it changed the node's position.
    int ConstrainMovedNode(VNode* node, VNode* pointerNode, int index);
    void SetBorderCrossing(VNode* node, VNode* source, VNode* target);
    // Each 1 when it changed the node (or, for the crossing, the graph).
    int ReleaseMovedNode(VNode* node, VNode* dropContainer, int index, CUIKList* scripts);
    int FinishBorderCrossing(VNode* node, VNode* dropContainer, int index, CUIKList* scripts);
    int SettleMovedNode(VNode* node, VNode* dropContainer, int index, CUIKList* scripts, CUIKList* blocks);
    // 1: the records are freed; 0: zeroed and kept for the next drag.
    void FreeMoveRecords(int release);
    void ClearMovingNodes();
    VirtualArray* GetMovingNodes() { return &m_arrangeNodes; }
    // Null out of the prepared range.
    const SchematicMoveRecord* GetMoveRecord(int index) const;
    int GetMoveRecordCount() const { return m_arrangeRecordCount; }
    int GetMoveRecordCapacity() const { return m_arrangeRecordCapacity; }

    // ---- behavior creation and drops
    VNode* CreateBehaviorFromRect(VNode* rectangle, VNode* container, CUIKList* enclosed);
    // 0, or -1 when the container's behavior refused the new one.
    int PlaceBehavior(VNode* behavior, VNode* container, CUIKList* enclosed);
    VNode* AddDroppedBehavior(CUIKEntity* entity);
    void FindDropTarget(VNode** node, CUIKList* enclosed, int, int, int);
    CUIKList* GetBehaviorsDroppedWhilePlaying() { return &m_behaviorsDroppedWhilePlaying; }
    VirtualArray* GetShortcutRegistry() { return &shortcutRegistry_; }
    int IsOwnerCompatible(QzBehavior* behavior, QzObject* owner);

    // ---- context menu tests
    int SelectionHasCopyable();
    int SelectionHasGraphs();
    int CanPasteAsShortcut();
    int ClipboardHoldsOnlyParameters();
    // Error boxes; 0.
    int ReportBehaviorWithoutOwner();
    int ReportGraphWithoutBehavior();

    // ---- selection
    int GetSelectionIDs(CUIKList* ids);
    int GetSelectionCount() { return selection_.GetCount(); }
    VNode* GetSelectedElement(int index);
    int GetSelectedNodes(CUIKList* nodes);
    int IsInSelection(VNode* node);
    int IsSingleSelection() { return selection_.GetCount() == 1; }
    int AddToSelection(VNode* node, int unique, int notify);
    int RemoveFromSelection(VNode* node, int notify);
    int DeselectAll(int redraw, int notify);
    int SelectOnly(VNode* node, int notify);
    int SetSelection(CUIKList* ids, int notify, int redraw);
    int DeselectInside(VNode* node, int redraw);
    int SelectUnderMouse(int force);
    int UpdateSelectionCaption();
    int RenameFromCaption();
    int ResetSelection();
    int DeleteSelection(int redraw);
    VPointF GetPastedTopLeft();
    VirtualArray* GetPastedPositions() { return &pointerArray_; }
    void SetFreeze(int freeze) { freeze_ = freeze; }
    void SelectScriptRange(VNode* clicked, VNode* anchor, int replace);
    void SetAnchorScript(VNode* node);
    VNode* GetAnchorScript();
    // The script with the keyboard focus: the focus mark moves from the
    // previous one to it (a node that is not a script clears the focus).
    void SetCurrentScript(VNode* node);
    // Null when none, or when the focused script went away.
    VNode* GetCurrentScript();
    int GetIsolatedBehavior() const { return isolatedBehavior_; }
    void SetIsolatedBehavior(int id) { isolatedBehavior_ = id; }

    // ---- link drawing state (read by the link action)
    int IsLinkGhostShown() const { return linkGhostShown_; }
    void SetLinkGhostShown(int on) { linkGhostShown_ = on; }
    int IsContextMenuSuppressed() const { return suppressContextMenu_; }
    void ToggleContextMenuSuppressed() { suppressContextMenu_ = !suppressContextMenu_; }
    int GetGhostLineStyle() const { return ghostLineStyle_; }
    void SetGhostLineStyle(int style) { ghostLineStyle_ = style; }
    int IsLinkRubberBandOn() const { return linkRubberBand_; }
    void SetLinkRubberBand(int on) { linkRubberBand_ = on; }
    VPointF GetLinkStart() const { return linkStart_; }
    void SetLinkStart(const VPointF& p) { linkStart_ = p; }
    // 5 while a link is being drawn.
    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }
    // Ghost line 0 from the link start to the cursor, after restoring the
    // previous one.
    void DrawLinkRubberBand();
    void EraseLinkRubberBand();

    // ---- mouse-action flags
    int IsReleasedSincePress() const { return releasedSincePress_; }
    void SetReleasedSincePress(int on) { releasedSincePress_ = on; }
    void SetJustMoved(int on) { justMoved_ = on; }
    void SetScrollEnded(int on) { scrollEnded_ = on; }
    int GetPickFlag() const { return pickFlag_; }
    void SetPickFlag(int on) { pickFlag_ = on; }
    int IsScriptBorderDragged() const { return borderDrag_; }
    int GetAttachLocals() const { return attachLocals_; }

private:
    void AddToolbar(const RECT& client);
    // The status panes of the action slots.
    void ShowActionName(const char* name);
    VNode* PickUnder(const POINT& screen);
    LRESULT OnToolbarCommand(UINT id);
    void ToggleLeftPart();
    void ToggleDebuggingTools();
    void OnLinkDelayRightClick();
    void Deactivate();
    void SaveSettings();
    void Repaint();
    LRESULT AnswerElementAt(const POINT* screen);
    LRESULT AnswerObjectAt(const POINT* screen, int classId);
    // Free the records kept by the command operations.
    void FreeGlobalCaches();
    VNode* NodeFromId(void* id);

    // Fields in the order the view keeps them.
    std::int32_t linkGhostShown_ = 0;
    std::int32_t suppressContextMenu_ = 0;
    VPointF placementPoints_[2];
    CMapPtrToPtr dispatchMap_{10};
    std::int32_t words1_[3] = {0, 0, 0};
    VirtualArray shortcutRegistry_{1};
    std::int32_t mouseDispatch_ = 1;
    std::int32_t ghostLineStyle_ = 0;
    std::int32_t linkRubberBand_ = 0;
    VPointF linkStart_;
    std::int32_t borderEdgeHovered_ = 0;
    std::int32_t borderTopEdge_ = 0;
    std::int32_t borderDrag_ = 0;
    VNode* borderScript_ = nullptr;
    VNode* borderNeighbour_ = nullptr;
    // What the mouse last hovered; forgotten whenever nodes are deleted, so
    // that the next mouse event never reaches a deleted node.
    VNode* hoveredNode_ = nullptr;
    VNode* hoveredScript_ = nullptr;
    VNode* hoveredChild_ = nullptr;
    void ForgetHoveredNodes() { hoveredNode_ = hoveredScript_ = hoveredChild_ = nullptr; }
    std::int32_t releasedSincePress_ = 1;
    CUIKDrawer* drawer_ = nullptr;
    std::int32_t justMoved_ = 0;
    std::int32_t scrollEnded_ = 0;
    SchematicMoveRecord* m_arrangeRecords = nullptr;
    std::int32_t m_arrangeRecordCount = 0;
    std::int32_t m_arrangeRecordCapacity = 0;
    std::int32_t m_arrangeRecordGrowBy = 50;
    VirtualArray m_arrangeNodes{1};
    CUIKSchematicEditor* editor_ = nullptr;
    std::int32_t word2_ = 1;
    CUIKList scripts_;
    std::int32_t words3_[2] = {0, 0};
    CUIKList m_behaviorsDroppedWhilePlaying;
    std::int32_t words4_[2] = {0, 1};
    std::int32_t anchorScript_ = 0;
    std::int32_t currentScript_ = 0;
    CUIKVectorWindow* vectorWindow_ = nullptr;
    CUIKList vectorWindows_;
    std::int32_t toolbarHeight_ = 21;
    std::int32_t buttonTop_ = 2;
    char* currentActionName_ = nullptr;
    char* secondActionName_ = nullptr;
    std::int32_t currentActionCode_ = 0;
    std::int32_t secondActionCode_ = 0;
    UINT currentActionButton_ = 0;
    UINT secondActionButton_ = 0;
    VirtualArray selection_{1};
    CMapPtrToPtr pointerMap_{10};
    std::int32_t freeze_ = 0;
    std::int32_t ctrlSelectionLatch_ = 0;
    std::int32_t displayMode_ = 1;
    std::int32_t words5_[2] = {0, 0};
    std::int32_t attachLocals_ = 1;
    VirtualArray pointerArray_{1};
    std::int32_t isolatedBehavior_ = 0;
    std::int32_t pickFlag_ = 1;
    CUIKSchematicFilterBoxBase* filterBox_ = nullptr;
    DebuggingToolsWindowBase* debuggingTools_ = nullptr;
    std::int32_t redrawOnBreakpoint_ = 0;
    std::int32_t words6_ = 1;
    std::int32_t words7_[4] = {-1, -1, -1, -1};
    std::int32_t word8_ = 4096;
    std::int32_t suspendRefresh_ = 0;
    std::int32_t printing_ = 0;
    std::int32_t state_ = 0;

    // The column's state beside the fields above.
    std::int32_t activeWindowMode_ = 1;
    std::int32_t scriptsSorted_ = 0;
    std::int32_t layoutFrozen_ = 0;
    std::int32_t hideMinimizedScripts_ = 1;
    std::int32_t loadIntoDraft_ = 0;
    std::int32_t sortScripts_ = 1;
    std::int32_t sortAllowed_ = 1;
    VirtualArray tracedNodeIds_{500};

public:
    void SetSuspendRefresh(int on) { suspendRefresh_ = on; }
    int IsRefreshSuspended() const { return suspendRefresh_; }

    // ---- editing: commands, copy and paste, creation, removal, keys, moves
    // across borders, replacement, drops, shortcuts, re-validation, ungroup
    SchematicEditState& GetEditState() { return edit_; }
    // The last pointer point of the vector window in graph coordinates.
    VPointF GetPointerPoint();
    // In the script window, over the strip of the scripts' captions.
    int IsPointerOverScriptHeader();
    int IsBehaviorCompatible(QzBehavior* behavior, QzObject* owner) { return IsOwnerCompatible(behavior, owner); }
    // 1 when it ran to its end, 0 when it refused or stopped early.
    int CreateParameterLink(VNode* node);
    // 1 done, 0 refused (the new behavior is then the caller's).
    int ReplaceBehavior(VNode* node, QzBehavior* fresh, int cleanUp);
    // 0 done or nothing to do; -1 refused.
    int UngroupBehavior(VNode* node, VManager* manager, int redraw);
    void RefreshSealedPins(VNode* node);
    // 1 when links were deleted.
    int CheckParameterTypeChange(VNode* node, QzStateChunk* saved);
    // 1 when it moved the box off an element it is linked to (or let it
    // cross into one).
    int PushOffLinkedElements(VNode* node, VNode* container, VNode* target, const SchematicMoveRecord& record);
    void FindDropContainer(VNode** container, CUIKList* enclosed, const VPointF* point, VManager* manager, int);
    // Shortcut registry.
    void AddShortcutId(VNode* node);
    int PurgeShortcuts();
    void RemoveShortcutsOf(VNode* node);
    int CheckShortcutLinkTypes(QzObject* parameter, CUIKList* badLinks);
    int RefreshShortcutsOf(VNode* node);
    // The stores the copy leaves for the pastes of every view.
    static void OnClipboardCleared();
    static void ClearCopiedLinks();
    static void ClearCopiedParameters();
    static int CountShortcutEntries();
    static int FindShortcutEntry(VNode* node);
    static VPointF GetCopyOrigin();

private:
    int RunCommand(int command, VNode* picked, VNode* pickedBehavior, const VPointF& pointer, bool& modified);
    int CopySelection();
    int Paste(VNode* picked, const VPointF& pointer, bool& modified);
    int PasteAsShortcut(VNode* picked, const VPointF& pointer, bool& modified);
    void CopyLink(VNode* link);
    void RemapCopiedLinks();
    void PasteLinks(const VPointF& offset, VNode* target, int remap);
    int SaveSelectionCommand();
    int LoadBehaviorCommand(bool& modified);
    int EditParameter(VNode* picked, VNode* pickedBehavior, bool& modified);
    int CreationCommand(int command, VNode* picked, VNode* pickedBehavior, const VPointF& pointer, bool& modified);
    int EditCommand(int command, VNode* picked, VNode* pickedBehavior, bool& modified);
    int DropBehaviorFile(CUIKEntity* entity, VNode* target, CUIKList* enclosed, QzObject* owner, const VPointF& drop);
    int DropBuildingBlock(CUIKEntity* entity, VNode* target, CUIKList* enclosed, QzObject* owner, QzBehavior* container,
                          const VPointF& drop);
    int RemoveGuardedPin(VNode* node, VManager* m);
    void HandleCursorKey(UINT key, bool ctrl, bool shift);
    void Zoom(bool in);
    int SelectionHasScript();
    VNode* GetAdjacentVisibleScript(VNode* node, bool next);

    SchematicEditState edit_;
};
