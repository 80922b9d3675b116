// The graph-path editor of the path-finding behavior: a dialog over a copy
// of the behavior's graph, with a 3D view of the level from six
// axis-aligned directions and a list of nodes and links. Only OK hands the
// copy to the behavior.
//
// PathEditInfo and the hit boxes hold native pointers; they are never saved.
#pragma once

#include <string>

#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyVector.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "paramui/PathGraph.h"
#include "paramui/TreeListCtrl.h"

class QzCamera;
class QzGroup;
class QzRenderContext;
class Qz3dEntity;
class WyArray;
struct WyDevice;
struct WyScene;

namespace paramui {

class PathEditorDialog;

// Tools of the view (their buttons' command ids).
enum : int {
    kToolZoom = 3122,
    kToolPan = 3123,
    kToolMoveNode = 3124,
    kToolCreateNode = 3125,
    kToolLink2 = 3126,
    kToolLink1 = 3127,
    kToolDeleteNode = 3128,
    kToolDeleteLink = 3129,
    kToolFindPath = 3130,
    kToolObstacle = 3140,
};

// A node's box in view pixels, collected while the overlay is drawn.
struct PathHitBox {
    QZ_ID node;
    RECT rect;
};

// What the editor attaches to the graph it edits: the hit boxes of the last
// drawing, the group that receives the last route found, the selected node.
struct PathEditInfo {
    PathEditInfo();
    ~PathEditInfo();
    PathEditInfo(const PathEditInfo&) = delete;
    PathEditInfo& operator=(const PathEditInfo&) = delete;
    void ClearBoxes();
    QzGroup* PathGroup() const;

    WyArray* boxes;
    QZ_ID pathGroup;  // the group "Graph Path"
    QZ_ID selected;
};

class PathEditorView : public CWnd {
public:
    explicit PathEditorView(PathEditorDialog* dialog);
    ~PathEditorView() override;

    // Fills the client area of the dialog's view frame.
    BOOL CreateIn(CWnd* frame);
    void Redraw();
    void SelectNode(Qz3dEntity* entity, bool syncList);
    Qz3dEntity* GetSelectedNode() const;
    void SetViewDirection(const char* name);
    // The depth slider's range and position from the remembered position of
    // the current direction.
    void UpdateDepthSlider();

    static void DrawPathGraph(WyDevice* device, WyScene* scene, void* graph);

    int tool = kToolZoom;
    float viewSize[3] = {0, 0, 0};
    int pressX = 0, pressY = 0;
    WyVector anchor{0.0f, 0.0f, -50.0f};
    int buttonDown = 0;
    int viewIndex = 0;
    WyVector viewPositions[6];
    WyBbox sceneBox;
    float pixelToWorldX = 0.0f, pixelToWorldY = 0.0f;

    QzCamera* Camera() const;
    QzRenderContext* Context() const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    void ComputePixelScale();
    float Depth() const;
    QZ_ID HitNode(int x, int y) const;
    void ActOnPress(int x, int y);
    // The clip distance of a direction for a camera position.
    float ClipDistance(int index, const WyVector& camera) const;

    PathEditorDialog* dialog_;
    QZ_ID selectedNode_ = 0;
    QZ_ID camera_ = 0;
    QZ_ID context_ = 0;
};

// "Automatic Path Creation": the margin and floor check of Add All Obstacles.
class AutoPathDialog : public CDialog {
public:
    AutoPathDialog();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString margin;
    int checkFloors = 0;
};

// A bitmap button that shows its pressed picture while checked.
class ToolButton : public CBitmapButton {
public:
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

private:
    bool checked_ = false;
};

class PathEditorDialog : public CDialog {
public:
    explicit PathEditorDialog(QzBehavior* behavior);
    ~PathEditorDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The operations the view and the list use.
    Qz3dEntity* CreateNodeAt(const char* name, const WyVector& position, int checkFloors, int checkObstacles,
                             int autoLink, float width, float height);
    Qz3dEntity* CreateNodeEntity(const char* name, const WyVector& position);
    void Link(Qz3dEntity* from, Qz3dEntity* to, bool centredDifficulty = false);
    void LinkBothWays(Qz3dEntity* a, Qz3dEntity* b);
    void DeleteNode(Qz3dEntity* entity, bool destroyEntity, bool redraw);
    void DeleteLink(Qz3dEntity* from, Qz3dEntity* to, bool bothWays, bool redraw);
    void AddObstacleFrames(Qz3dEntity* obstacle, int checkFloors, int checkObstacles, int autoLink, float margin,
                           float height);
    void AddAllObstacles();
    void ClearNetwork();
    void Align();
    void SetTool(int id);
    void UpdateStatus();
    void OnDepthSlider();

    PathGraph* Graph() const { return graph_; }
    PathEditorView& View() { return view_; }
    TreeListCtrl& List() { return nodeList_; }
    CSliderCtrl& Slider() { return slider_; }

    // Fields, in the dialog's data exchange.
    CString viewName;
    CString statusText;
    float nodeHeight = 0.0f;
    int checkFloors = 0;
    int checkObstacles = 1;
    int autoLink = 0;
    float corridorHeight = 1.0f;
    float corridorWidth = 0.1f;
    int nodeCounter = 0;
    float findPathTime = 0.0f;

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

private:
    void AddNodeItem(Qz3dEntity* entity);
    TreeListItem* AddLinkItem(TreeListItem* parent, Qz3dEntity* target, PathEdge* edge, bool centred);
    void FillList();
    PathEdge* EdgeOfItem(TreeListItem* item) const;
    Qz3dEntity* EntityOfItem(TreeListItem* item) const;
    void ListClick(const NMTREELIST* nm);
    void ListEndEdit(const NMTREELIST* nm);
    void DeleteSelectedItems();
    void DestroyEntities(QzObjectArray* array);
    void ReadOwnerFrames();

    QzBehavior* behavior_;
    HBRUSH greyBrush_ = nullptr;
    PathEditorView view_;
    TreeListCtrl nodeList_;
    CSliderCtrl slider_;
    ToolButton tools_[9];
    CBitmapButton ok_, cancel_;
    CFont listFont_;
    CImageList expandImages_, cellImages_;
    PathGraph* graph_ = nullptr;
    QzObjectArray* createdObjects_ = nullptr;
    QzObjectArray* deletedObjects_ = nullptr;
    int currentTool_ = kToolZoom;
    bool dragging_ = false;
    POINT lastCursor_{0, 0};
};

// The label order of the node list: without regard to case.
int CompareNodeNames(const void* a, const void* b);

}  // namespace paramui
