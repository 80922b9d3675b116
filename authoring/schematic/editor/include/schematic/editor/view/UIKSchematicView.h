// The schematic view ("Schematic ", UI class 0xC0000031): the one view of
// the schematic editor. It shows the behavior graphs in one vector window
// under a row of 29 graphic items (the schematic toolbar), owns the filter
// box and the debugging tools window, and is the message hook of the
// framework window it lives in. It records every mouse event of its vector
// window and hands the record to the mouse actions it starts, keeps two
// action slots, the link tool, the selection and the move set, and builds
// new behaviors and links in the drawn graph and the engine graph together.
//
// The saved-position records and the move set held 32-bit words for node
// pointers; they are pointer-wide here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Errors.h"
#include "mfc/afxcoll.h"
#include "schematic/model/VGeometry.h"
#include "schematic/editor/parts/SchematicActionSlots.h"
#include "schematic/editor/edit/SchematicActionParts.h"
#include "schematic/editor/edit/SchematicClipboard.h"
#include "schematic/editor/edit/SchematicCreation.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/edit/SchematicLinkTool.h"
#include "schematic/editor/edit/SchematicMoveSet.h"
#include "schematic/editor/view/SchematicPrint.h"
#include "schematic/editor/edit/SchematicRemoval.h"
#include "schematic/editor/edit/SchematicReplacer.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicShortcutRegistry.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/SchematicViewPersistence.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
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
class VBehavior;
class VManager;
class VNode;
class VScript;
class SchematicHistory;
struct SchematicHistoryParts;

constexpr std::uint32_t kSchematicViewClassId = 0xC0000031;

// The file dialogs of "Save Selection" and "Load Behavior": (save?, initial
// folder) -> the chosen path, empty when cancelled. The common dialog runs
// when none is installed.
using SchematicFileChooser = std::string (*)(bool save, const char* folder);
SchematicFileChooser SetSchematicFileChooser(SchematicFileChooser chooser);

// The "Replace Building Block" question: (message, third button's text) ->
// 1 yes, 2 no, 3 apply to all. The dialog runs when none is installed.
using SchematicReplaceQuestion = int (*)(const char* message, const char* allText);
SchematicReplaceQuestion SetSchematicReplaceQuestion(SchematicReplaceQuestion question);

class CUIKSchematicView : public CUIKView, public SchematicWindowOwner, public SchematicActionView {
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
    int ShowContextMenu(int screenX, int screenY) override;
    // Context-menu, toolbar-less and key commands (ids 0x1000-0x1FFF): what
    // the command applies to is worked out and kept for undo, then
    // ExecuteCommand dispatches it.
    int OnCommand(UINT commandId) override;
    int HandleKey(UINT key, int alt, int ctrl, int shift) override;
    // Takes the bitmap: the picked script keeps it, or it is deleted.
    virtual int SetScriptSnapshot(CBitmap* bitmap);
    // Nonzero when the view must be refreshed afterwards.
    virtual int DropEntity(CUIKEntity* entity, VNode* target, CUIKList* enclosed);

    virtual int OnObjectCreated(QzObject* object);
    virtual int OnObjectDeleting(QZ_ID id);
    virtual int EditBehavior(void* data);
    virtual int OnObjectChanged(QzObject* object);
    virtual int Clear();
    virtual int AfterClear();
    virtual int OnObjectDeleted(QZ_ID id);
    virtual int RefreshActiveState();
    virtual int OnFrame();
    virtual int Refresh();
    virtual int UpdateObjectScripts(QzObject* object);
    virtual int OnReset();
    virtual int OnPlay();
    virtual int OnPause();
    virtual int OnStep();
    virtual int ApplyPreferences();
    virtual int ApplySettings();
    virtual int UpdateTitle();
    int RefreshGraphs(QzBehavior* behavior) override;
    virtual int UpdateShortcuts(void* parameterElement);
    // The graph of the current window on the printer.
    void PrintSchematic() { PrintSchematicView(window_, column_.Scripts(), selection_.Ids()); }

    // ---- scripts shown
    SchematicScriptColumn& GetScriptColumn() override { return column_; }
    void RedrawNode(VNode* node);

    int OnObjectRenamed(QzObject* object);
    void PurgeDeletedScripts();
    void ResetView();
    // 0 done, -3 null behavior, -1 no window, manager or node.
    int EditBehaviorNode(QzBehavior* behavior);
    // 1 when the mode changed.
    int SetActiveWindowMode(int mode);

    // ---- drawn graphs saved with and read from compositions
    // (see SchematicViewPersistence)
    SchematicViewPersistence& GetPersistence() override { return persistence_; }

    // ---- scroll bars of the script window (their ranges: the script
    // column's)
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

    // ---- windows and small operations
    CUIKVectorWindow* GetVectorWindow() const { return window_; }
    // The pieces of the view's state its parts are handed: its vector
    // windows with the drawer and the mode that shows, the filter box and
    // debugging tools, the toolbar, the behavior shown isolated.
    SchematicWindowSet& GetWindowSet() { return windowSet_; }
    SchematicPanels& GetPanels() { return panels_; }
    const SchematicToolbar& GetToolbar() const { return toolbar_; }
    SchematicIsolation& GetIsolation() { return isolation_; }
    // The first window of the mode becomes the current one, shown and drawn
    // in place of the previous one.
    void ActivateWindowByMode(int mode);
    VManager* GetManager() const;
    CUIKSchematicEditor* GetSchematicEditor() const { return editor_; }
    int DetectDrag();
    // The screen point of the mouse event being handled.
    POINT EventPointOnScreen();
    void CaptureMouse();
    void Activate();
    int IsLinkActionIdle() override;
    void StepLinkAction() override;
    void CancelLinkAction() override;
    void FocusNode(VNode* node, int select);
    int SetRedrawOnBreakpoint(int redraw);

    // ---- mouse dispatch and action slots
    // The last mouse event of the view's vector windows, which the running
    // actions consume; the state those actions share.
    SchematicMouseEvent& GetMouseEvent() { return mouseEvent_; }
    SchematicActionState& GetActionState() { return actionState_; }
    // What the mouse actions and the link tool work on.
    SchematicActionParts GetActionParts() override {
        return {actions_, selection_,        column_,          moveSet_, linkTool_,   creation_,   removal_,
                *this,    windowSet_.drawer, borderDrag_ != 0, window_,  mouseEvent_, actionState_};
    }
    void OnMouseEvent(int x, int y, std::uint32_t flags, CUIKVectorWindow* window, bool isMove) override;
    int DispatchMouse(bool isMove);
    // The left button held over the picked node: a scroll, a link, a move
    // or, without a drag, a click.
    int PressOnPicked(bool isMove, bool inLeftColumn, bool space);
    int HandleScriptBorder(VNode* node);
    void ShowHoveredName(VNode* node, VNode* child);
    void ShowScriptHover(VNode* node, VNode* child);
    void SelectOnClick(bool releaseSelect, bool ctrl);
    void PrepareUndo(VNode* picked) override;
    void KeepPreparedUndo(bool press = false) override;
    // The parts of the view the undo history works on.
    SchematicHistoryParts HistoryParts();
    int EditParameter(VNode* picked, VNode* pickedBehavior, bool& modified);
    // ---- what the vector windows ask of the view
    CUIKView* OwnerView() override { return this; }
    VNode* MovedNode() override { return actionState_.movedNode; }
    void RunActions() override;
    SchematicWindowHistory& GetHistory() override;
    // What the mouse last hovered is forgotten whenever nodes are deleted,
    // so that the next mouse event never reaches a deleted node.
    void ForgetHoveredNodes() { hoveredNode_ = hoveredScript_ = hoveredChild_ = nullptr; }

    // ---- moving nodes (see SchematicMoveSet)
    SchematicMoveSet& GetMoveSet() { return moveSet_; }

    CUIKList* GetBehaviorsDroppedWhilePlaying() override { return &m_behaviorsDroppedWhilePlaying; }
    SchematicCreation& GetCreation() { return creation_; }
    SchematicReplacer& GetReplacer() { return replacer_; }
    SchematicRemoval& GetRemoval() { return removal_; }

    // ---- error boxes; 0.
    int ReportBehaviorWithoutOwner();
    int ReportGraphWithoutBehavior();

    // ---- selection (see SchematicSelection)
    SchematicSelection& GetSelection() override { return selection_; }
    SchematicClipboard& GetClipboard() { return clipboard_; }

    // ---- the link tool: the link being drawn and its rubber band
    SchematicLinkTool& GetLinkTool() { return linkTool_; }
    SchematicActionSlots& GetActionSlots() { return actions_; }

    // ---- mouse-action flags
    int IsScriptBorderDragged() const { return borderDrag_; }

private:
    void AddToolbar(const RECT& client);
    VNode* PickUnder(const POINT& screen);
    LRESULT OnToolbarCommand(UINT id);
    // Zoom 1 at the graph's origin.
    void ResetZoom();
    void ToggleLeftPart();
    void OnScriptsButton(UINT id);
    // The isolate button: ends the isolation on, or shows the selected
    // behavior alone.
    void ToggleIsolation();
    void ToggleDebuggingTools();
    void OnLinkDelayRightClick();
    void Deactivate();
    // No pick, the context action second and no action first, the mouse
    // handled: how an activation finds the view.
    void ResetMouseActions();
    void SaveSettings();
    void Repaint();
    LRESULT AnswerElementAt(const POINT* screen);
    LRESULT AnswerObjectAt(const POINT* screen, int classId);

    // The vector window the view works in now: it follows the window a
    // mouse event came from. Each operation of a part is given it.
    CUIKVectorWindow* window_ = nullptr;
    // The pieces of the view's state its parts are handed by reference, each
    // only those it uses.
    SchematicWindowSet windowSet_;
    SchematicPanels panels_;
    SchematicToolbar toolbar_{[this] { return GetWindow(); }};
    SchematicIsolation isolation_{toolbar_};
    SchematicMouseEvent mouseEvent_;
    SchematicActionState actionState_;
    SchematicLinkTool linkTool_;
    SchematicActionSlots actions_;
    std::int32_t borderEdgeHovered_ = 0;
    std::int32_t borderTopEdge_ = 0;
    std::int32_t borderDrag_ = 0;
    VNode* borderScript_ = nullptr;
    // What the mouse last hovered; forgotten whenever nodes are deleted, so
    // that the next mouse event never reaches a deleted node.
    VNode* hoveredNode_ = nullptr;
    VNode* hoveredScript_ = nullptr;
    VNode* hoveredChild_ = nullptr;
    CUIKSchematicEditor* editor_ = nullptr;
    // The editor's undo history, which the view's edits record into.
    SchematicHistory& history_;
    CUIKList m_behaviorsDroppedWhilePlaying;
    std::int32_t toolbarHeight_ = 21;
    SchematicScriptColumn column_{windowSet_, selection_, creation_, removal_, [this] {
                                      // The script window comes up in place of the draft window.
                                      if (CUIKWindow* frame = GetWindow()) frame->SetGraphicItemText(80, "SCRIPT");
                                      windowSet_.activeWindowMode = 1;
                                      ActivateWindowByMode(1);
                                      return window_;
                                  }};
    SchematicSelection selection_{GetEditor(), panels_, toolbar_, isolation_, removal_, column_.Scripts()};
    SchematicMoveSet moveSet_{window_, selection_, edit_};
    SchematicShortcutRegistry shortcuts_{removal_};
    SchematicViewPersistence persistence_{windowSet_, panels_,    isolation_, column_,
                                          selection_, shortcuts_, edit_,      [this] {
            ForgetHoveredNodes(); }};
    std::int32_t ctrlSelectionLatch_ = 0;
    std::int32_t redrawOnBreakpoint_ = 0;
    std::int32_t suspendRefresh_ = 0;

    // The UI ids of the nodes and links the trace display marks.
    VirtualArray tracedNodeIds_{500};

public:
    void SetSuspendRefresh(int on) { suspendRefresh_ = on; }
    int IsRefreshSuspended() const { return suspendRefresh_; }

    // ---- editing: commands, copy and paste, creation, removal, keys, moves
    // across borders, replacement, drops, shortcuts, re-validation, ungroup
    SchematicEditState& GetEditState() { return edit_; }
    // The last pointer point of the vector window in graph coordinates.
    VPointF GetPointerPoint();
    // In the script window, over the strip of the scripts' captions: the
    // context menu's test, and the paste's (which then pastes into the
    // script rather than at the pointer).
    int IsOverScriptLeftPart();
    void FindDropContainer(VNode** container, CUIKList* enclosed, const VPointF* point, VManager* manager, int);
    // Shortcut registry (see SchematicShortcutRegistry).
    SchematicShortcutRegistry& GetShortcuts() { return shortcuts_; }

private:
    // The one dispatcher of the view's commands, on the picked node (and
    // behavior) and the pointer's graph point; `modified` set when the
    // command changed the composition.
    int ExecuteCommand(int command, VNode* picked, VNode* pickedBehavior, const VPointF& pointer, bool& modified);
    // The commands on the picked element: its pins, breakpoints, inputs and
    // outputs, local parameter display, control points and snapshot.
    int ElementCommand(int command, VNode* picked, VNode* pickedBehavior, bool& modified);
    void AddParameterPin(bool input, VNode* pickedBehavior, bool& modified);
    void ShowBehaviorHelp(VBehavior* behavior);
    void ToggleTargetParameter(VBehavior* behavior, bool& modified);
    void LoadScriptSnapshot(VNode* script);
    int SaveSelectionCommand();
    int LoadBehaviorCommand(bool& modified);
    int EditCommand(int command, VNode* picked, VNode* pickedBehavior, bool& modified);
    // The parameters dialog of the picked behavior (`sealed`: of a building
    // block, whose pins follow the edit).
    int EditBehaviorParameters(bool sealed, VNode* pickedBehavior, bool& modified);
    void EditParameterOperation(VNode* picked, bool& modified);
    void ShortcutSourceCommand(int command, VNode* picked);
    int DropBehaviorFile(CUIKEntity* entity, VNode* target, CUIKList* enclosed, QzObject* owner, const VPointF& drop);
    int DropBuildingBlock(CUIKEntity* entity, VNode* target, CUIKList* enclosed, QzObject* owner, QzBehavior* container,
                          const VPointF& drop);
    void HandleCursorKey(UINT key, bool ctrl, bool shift);
    // The letter keys of HandleKey, with the modifiers it read.
    int HandleLetterKey(UINT key, int alt, int ctrl, int shift);
    void ScrollToColumnEnd(bool end, bool ctrl, bool shift);
    void EditSelectedElement();
    void Zoom(bool in);

    // The state the edits carry from one command to the next, and the edits
    // of the drawn graph the view's commands, keys and mouse run.
    SchematicEditState edit_;
    SchematicReplacer replacer_{removal_, shortcuts_};
    SchematicCreation creation_{GetEditor(),
                                history_,
                                mouseEvent_,
                                edit_,
                                shortcuts_,
                                removal_,
                                m_behaviorsDroppedWhilePlaying,
                                [this](VNode* picked, VNode* pickedBehavior, bool& modified) {
                                    return EditParameter(picked, pickedBehavior, modified);
                                },
                                [this] { RefreshGraphs(nullptr); }};
    SchematicRemoval removal_{GetEditor(), history_,   panels_,   isolation_,
                              column_,     shortcuts_, replacer_, [this] { ForgetHoveredNodes(); }};
    SchematicClipboard clipboard_{
        selection_, column_, shortcuts_, removal_, edit_, history_, [this](VNode* picked) { PrepareUndo(picked); }};
};
