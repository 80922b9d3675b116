// The scrollable, zoomable surface on which the schematic view draws its
// behavior graphs. A UI object that owns one child window ("vectorwindow"),
// shares the graph manager that keeps its origin and zoom, and hands every
// mouse and key event to the view that owns it. It paints through one
// client-sized off-screen bitmap, scrolls by moving the window's pixels and
// repainting only the uncovered strips, keeps its two scroll bars in step
// with the origin, and draws the XOR rectangle of rubber bands.
//
// Scroll positions relate to the origin by: horizontal position = origin.x
// - (140 - ScriptLeftPartWidth), vertical position = origin.y; with the
// scripts' left parts hidden, position 0 shows graph x 140 at the left edge.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "schematic/editor/parts/SchematicWindowParts.h"
#include "schematic/model/VGeometry.h"
#include "schematic/model/VManager.h"
#include "uikit/UIKObject.h"

// What the vector window tells its parent, with its control id in wParam:
// a drag of the mouse ended, and the window took the focus.
constexpr UINT kVectorDragEnded = 1130;
constexpr UINT kVectorFocusTaken = 1134;

class CUIKFrame;
class CUIKList;
class CUIKVectorWindow;
class CUIKView;
class CUIKWindow;
class QzBehavior;
class VNode;

// What a vector window asks of the view it draws for: the script nodes it
// draws and picks among, the mouse and key events and commands it hands on,
// and the few answers and refreshes its own handling needs.
class SchematicWindowOwner {
public:
    virtual CUIKView* OwnerView() = 0;
    // The parts the window works on.
    virtual SchematicWindowScripts& GetScriptColumn() = 0;
    virtual SchematicWindowSelection& GetSelection() = 0;
    virtual SchematicWindowGraphs& GetPersistence() = 0;
    virtual CUIKList* GetBehaviorsDroppedWhilePlaying() = 0;
    virtual int RefreshGraphs(QzBehavior* behavior) = 0;
    // 0 while the link action is the primary action, else 1.
    virtual int IsLinkActionIdle() = 0;
    virtual void CancelLinkAction() = 0;
    // The link action takes its step on the event just handled.
    virtual void StepLinkAction() = 0;
    // The undo record of what a gesture starting on `picked` may change:
    // its scripts named, copied at the gesture's next event.
    virtual void PrepareUndo(VNode* picked) = 0;
    // The copies the last press named for undo are made now, before the
    // event that may change them is handled; `press`: the event is the
    // press itself, in the link action.
    virtual void KeepPreparedUndo(bool press = false) = 0;
    // The history that the window's own handling of a click (or a mouse
    // action) commits its edits to.
    virtual SchematicWindowHistory& GetHistory() = 0;
    // The node the running move drags; null when none.
    virtual VNode* MovedNode() = 0;
    virtual void OnMouseEvent(int x, int y, std::uint32_t flags, CUIKVectorWindow* window, bool isMove) = 0;
    // One step of the running mouse actions, right after an event.
    virtual void RunActions() = 0;
    virtual int OnCommand(UINT commandId) = 0;
    virtual int ShowContextMenu(int screenX, int screenY) = 0;
    // A key pressed in the window: Alt as the window saw it; Ctrl and Shift
    // read live when 0.
    virtual int HandleKey(UINT key, int alt, int ctrl, int shift) = 0;

protected:
    ~SchematicWindowOwner() = default;
};

// The flag word of every schematic mouse event: held buttons and keys, plus
// the one event bit the window adds.
enum SchematicMouseFlags : std::uint32_t {
    kMouseLeftHeld = 0x0001,
    kMouseMiddleHeld = 0x0002,
    kMouseRightHeld = 0x0004,
    kMouseLeftPressed = 0x0008,
    kMouseRightPressed = 0x0020,
    kMouseDoubleClick = 0x0040,
    kMouseLeftReleased = 0x0200,
    kMouseRightReleased = 0x0800,
    kMouseCtrl = 0x1000,
    kMouseShift = 0x2000,
};

// 140 while the scripts' left parts are shown, 0 while they are hidden; the
// view sets it from "SchematicShowScriptLeftPart". Drawing, picking and
// scrolling in mode 1 offset by it.
extern float ScriptLeftPartWidth;
// The width of the left-part column the scroll positions are measured from.
constexpr float kScriptLeftColumn = 140.0f;

// Control id of the view's own vector window; 0xA00-0xAFF are vector windows.
constexpr UINT kVectorWindowId = 0xA00;

// The window itself.
class CUIKWinVectorWnd : public CWnd {
public:
    CUIKWinVectorWnd() = default;
    ~CUIKWinVectorWnd() override = default;

    void SetOwner(CUIKVectorWindow* owner) { owner_ = owner; }
    CUIKVectorWindow* GetOwner() const { return owner_; }
    int IsLeftButtonDown() const { return leftButtonDown_; }

    // Both positions from an origin, each clamped to [0, maximum - page]
    // when its bar's setting is on; the origin the clamped positions give.
    VPointF SetScrollFromOrigin(const VPointF& origin);
    // Store a position, clamp it and write it to the bar when that bar's
    // setting is on; the position kept.
    float SetHorizontalPosition(float position);
    float SetVerticalPosition(float position);
    float GetHorizontalPosition() const { return horizontal_; }
    float GetVerticalPosition() const { return vertical_; }
    // maximum - page <= position (the horizontal one less 140 - width).
    int IsAtBottom();
    int IsAtRight();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // A scroll-bar request on one bar (SB_HORZ or SB_VERT).
    void OnScrollRequest(int bar, UINT code, int thumb);
    LRESULT OnWheel(WPARAM wParam, LPARAM lParam);
    // Takes the focus when not focused and tells the parent (1134).
    void TakeFocus();
    float SetScrollPosition(int bar, float position);

    CUIKVectorWindow* owner_ = nullptr;
    std::int32_t leftButtonDown_ = 0;
    float horizontal_ = 0.0f;
    float vertical_ = 0.0f;
};

class CUIKVectorWindow : public CUIKObject, public VGraphWindow {
public:
    CUIKVectorWindow();
    ~CUIKVectorWindow() override;

    // In the parent's client coordinates; 0, or -1 when the window cannot
    // be made (the vector window then stays without one).
    virtual int Create(const char* name, const RECT& rect, CUIKWindow* parent, UINT id, bool scrollBars);
    virtual int Create(const char* name, const RECT& rect, CUIKFrame* parent, UINT id, bool scrollBars);

    void SetManager(VManager* manager);
    VManager* GetManager() const { return manager_; }
    void SetOwnerView(SchematicWindowOwner* owner) { ownerView_ = owner; }
    void SetPickedNode(VNode* node) override { pickedNode_ = node; }
    void SetRootNode(VNode* node) override { pickedNode_ = node; }
    VNode* GetPickedNode() const { return pickedNode_; }
    void SetMode(int mode) { mode_ = mode; }
    int GetMode() override { return mode_; }
    CUIKWinVectorWnd* GetWindow() const { return window_; }

    int Show();
    int Hide();
    void MoveWindow(int x, int y, int width, int height, BOOL repaint);
    // 0; -1 without window; -3 for a null pointer.
    int GetClientRect(RECT* rect);
    void GetWindowRect(RECT* rect);

    // Paints the graph; null dc takes the window's own. 0.
    int Draw(CDC* dc, bool redraw, const RECT* update, bool direct);
    // 0; -1 without device context.
    int DrawLeftColumn();
    // 0; -1 without device context or manager.
    int DrawAllPlanes();
    void ResetClip();
    // Moves the picture by a pixel delta (positive: right and down). 0.
    int ScrollBy(int dx, int dy);
    // Makes the point the origin; the point receives the origin set.
    void ScrollTo(VPointF* point, bool redraw, bool clamp);
    // 1 when the origin moved, 0 when not.
    int Scroll(float dx, float dy, bool redraw, bool throughScrollBars, bool stopAtEdges);
    void SyncScrollBars();
    void ShowScrollBars();
    void ShowNode(VNode* node, bool select);
    // Null erases the rectangle shown.
    void DrawDragRect(const VRectF* rect, int border);
    void EraseDragRect();
    void RedrawDragRect();
    void HighlightAt(int x, int y);
    void SetFocus();
    int IsVisibleRectValid() const { return visibleRectValid_; }

    // ---- what the graph manager asks of its windows
    RECT GetClientRect() override;
    CUIKView* GetOwnerView() override;
    CDC* GetWindowDC() override;
    void ReleaseWindowDC(CDC* dc) override;
    void AddBehaviorDroppedWhilePlaying(int id) override;

    // ---- the window's handlers (called by CUIKWinVectorWnd)
    void OnLeftDown(int x, int y, std::uint32_t flags);
    void OnLeftUp(int x, int y, std::uint32_t flags);
    void OnLeftDoubleClick(int x, int y, std::uint32_t flags);
    void OnRightDown(int x, int y, std::uint32_t flags);
    void OnRightUp(int x, int y, std::uint32_t flags);
    void OnMove(int x, int y, std::uint32_t flags);
    void OnKey(UINT key, int systemKey);
    void OnSize(int width, int height);

private:
    int CreateIn(const char* name, const RECT& rect, CWnd* parent, UINT id, bool scrollBars);
    // Pick under a client point among the view's scripts.
    VNode* PickAt(int x, int y, int descend);
    // Draws plane 0 into dc for the manager's visible rectangle: 0, or the
    // error that kept it from drawing anything.
    int DrawPlane0(CDC* dc, int leftParts);

    CBrush* dragBrush_ = nullptr;
    RECT lastDragRect_{0, 0, 0, 0};
    std::int32_t dragBorder_ = 0;
    CUIKWinVectorWnd* window_ = nullptr;
    VManager* manager_ = nullptr;
    SchematicWindowOwner* ownerView_ = nullptr;
    VNode* pickedNode_ = nullptr;
    std::int32_t mode_ = 0;
    std::int32_t visibleRectValid_ = 0;
    // The bitmap a draw paints into before the copy to the window, kept
    // while the window grows no larger: a new one for each draw cost more
    // than the drawing of a large script.
    CBitmap frame_;
    SIZE frameSize_{0, 0};
};
