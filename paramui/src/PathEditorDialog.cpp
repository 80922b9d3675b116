// The path editor dialog: a working copy of the behavior's graph, nodes
// made with floor and obstacle checks, frames around obstacles, the node
// list, and the hand-over at OK.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCollisionFloor.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFloorManager.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "paramui/BehaviorDialogs.h"
#include "paramui/Module.h"
#include "paramui/PathEditor.h"
#include "paramui/Qz2UIRes.h"

namespace paramui {

namespace {

// The order here is shared with kToolBitmaps and tools_: index i means the same tool in all three,
// so an entry added to or moved in one must be changed in the others too. Index 0 is the zoom
// tool, which OnInitDialog relies on.
constexpr int kToolIds[9] = {kToolZoom,  kToolPan,        kToolMoveNode,   kToolCreateNode, kToolLink2,
                             kToolLink1, kToolDeleteNode, kToolDeleteLink, kToolObstacle};
constexpr int kToolBitmaps[9][3] = {{IDB_ZOOM_UP, IDB_ZOOM_DOWN, IDB_ZOOM_FOCUS},
                                    {IDB_PAN_UP, IDB_PAN_DOWN, IDB_PAN_FOCUS},
                                    {IDB_MOVE_NODE_UP, IDB_MOVE_NODE_DOWN, IDB_MOVE_NODE_FOCUS},
                                    {IDB_CREATE_NODE_UP, IDB_CREATE_NODE_DOWN, IDB_CREATE_NODE_FOCUS},
                                    {IDB_LINK2_UP, IDB_LINK2_DOWN, IDB_LINK2_FOCUS},
                                    {IDB_LINK1_UP, IDB_LINK1_DOWN, IDB_LINK1_FOCUS},
                                    {IDB_DELETE_NODE_UP, IDB_DELETE_NODE_DOWN, IDB_DELETE_NODE_FOCUS},
                                    {IDB_DELETE_LINK_UP, IDB_DELETE_LINK_DOWN, IDB_DELETE_LINK_FOCUS},
                                    {IDB_OBSTACLE_UP, IDB_OBSTACLE_DOWN, IDB_OBSTACLE_FOCUS}};
// These texts are both the entries of the view list and the names handed to SetViewDirection, so a
// changed text has to be known there as well.
constexpr const char* kViewNames[6] = {"Top", "Front", "Right", "Bottom", "Back", "Left"};
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Graph nodes and list items hold ids, not pointers, because the host can delete an entity at any
// time. A zero id, a deleted object or one of another class gives null, and the callers take that
// as "gone".
Qz3dEntity* PathEntityOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

std::string NameOf(QzObject* o) { return o && o->GetName() ? o->GetName() : ""; }

std::string Difficulty(float d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(d));
    return buf;
}

// The number a name carries after "New Node ": nine characters after the
// start of the occurrence; none when the name ends before a number.
bool NodeNumber(const char* name, int* number) {
    const char* at = name ? std::strstr(name, "New Node") : nullptr;
    // "New Node 12" has 11 characters, so the scan starts at "1" and gives 12. "New Node" alone,
    // with 8, has nothing to scan and gives false.
    if (!at || std::strlen(at) <= 9) return false;
    return std::sscanf(at + 9, "%d", number) == 1;
}

}  // namespace

// A qsort-style comparison: the arguments point to item pointers, hence the double step to the
// item. Upper and lower case count as equal.
int CompareNodeNames(const void* a, const void* b) {
    const TreeListItem* x = *static_cast<TreeListItem* const*>(a);
    const TreeListItem* y = *static_cast<TreeListItem* const*>(b);
    return strcasecmp(x->text.c_str(), y->text.c_str());
}

// ---------------------------------------------------------------- small dialogs and buttons

void ToolButton::SetChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    // Before the button has a window the state is just remembered, and the first drawing shows it.
    if (m_hWnd) Invalidate(FALSE);
}

void ToolButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (checked_ && dis) {
        // Works on a copy, so the caller's structure stays as it was. ODS_SELECTED makes
        // CBitmapButton draw the pressed picture, which is how a chosen tool stays down after the
        // click.
        DRAWITEMSTRUCT pressed = *dis;
        pressed.itemState |= ODS_SELECTED;
        CBitmapButton::DrawItem(&pressed);
        return;
    }
    CBitmapButton::DrawItem(dis);
}

AutoPathDialog::AutoPathDialog() : CDialog(IDD_AUTO_PATH) {}

BOOL AutoPathDialog::OnInitDialog() {
    // Set before the base call, because CDialog::OnInitDialog runs the data exchange that writes
    // the member into its control.
    margin = "0.1";
    return CDialog::OnInitDialog();
}

void AutoPathDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, 1137, margin);
    DDX_Check(dx, 1138, checkFloors);
}

BOOL AutoPathDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == 1135 && HIWORD(wParam) == BN_CLICKED) {
        // A second way to finish besides OK: the dialog ends with the control's id as its result,
        // and AddAllObstacles tells the two apart by it. If the exchange fails, the dialog stays
        // open.
        if (UpdateData(TRUE)) EndDialog(1135);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- the dialog

PathEditorDialog::PathEditorDialog(QzBehavior* behavior)
    : CDialog(IDD_PATH_EDITOR, AfxGetMainWnd()), behavior_(behavior), view_(this) {}

PathEditorDialog::~PathEditorDialog() {
    // Frees the brush and the two arrays, not the entities listed in them. The graph is not freed
    // here, as OnOK hands it to the behavior and OnCancel deletes it.
    if (greyBrush_) DeleteObject(greyBrush_);
    if (createdObjects_) DeleteQzObjectArray(createdObjects_);
    if (deletedObjects_) DeleteQzObjectArray(deletedObjects_);
}

void PathEditorDialog::DoDataExchange(CDataExchange* dx) {
    DDX_CBString(dx, 1132, viewName);
    DDX_Text(dx, 1121, statusText);
    DDX_Text(dx, 1143, nodeHeight);
    DDX_Check(dx, 1147, checkFloors);
    DDX_Check(dx, 1145, checkObstacles);
    DDX_Check(dx, 1024, autoLink);
    DDX_Text(dx, 1148, corridorHeight);
    // A range check applies to the control exchanged just before it, so each one has to stay
    // directly behind its DDX_Text. A value outside 0 to 1e7 makes UpdateData(TRUE) fail, and OnOK
    // then keeps the dialog open.
    DDV_MinMaxFloat(dx, corridorHeight, 0.0f, 1e7f);
    DDX_Text(dx, 1027, corridorWidth);
    DDV_MinMaxFloat(dx, corridorWidth, 0.0f, 1e7f);
}

// Takes the owner group's node entities into the working graph and finds the next free node
// number. When the owner is no group, neither the graph nor nodeCounter changes.
void PathEditorDialog::ReadOwnerFrames() {
    QzBeObject* owner = behavior_ ? behavior_->GetOwner() : nullptr;
    if (!owner || !QzIsChildClassOf(owner, QZCID_GROUP)) return;
    auto* group = static_cast<QzGroup*>(static_cast<QzObject*>(owner));
    // Starts at -1 so that a group without numbered names gives counter 0. With "New Node 0" and
    // "New Node 3" the largest is 3 and the counter becomes 4.
    int largest = -1;
    for (int i = 0; i < group->GetObjectCount(); ++i) {
        QzBeObject* member = group->GetObjectA(i);
        if (!member) continue;
        // Flag 2 marks an entity as a path node; CreateNodeEntity sets it on those it makes.
        if (QzIsChildClassOf(member, QZCID_3DENTITY) &&
            (static_cast<Qz3dEntity*>(static_cast<QzObject*>(member))->GetFlags() & 2))
            graph_->AddNode(static_cast<Qz3dEntity*>(static_cast<QzObject*>(member)));
        int number = 0;
        // Numbers are taken from all members, marked as nodes or not, so a new name does not
        // repeat a number already present in the group.
        if (NodeNumber(member->GetName(), &number)) largest = std::max(largest, number);
    }
    nodeCounter = largest + 1;
}

BOOL PathEditorDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The working copy, through a chunk as a saved graph would come back.
    graph_ = new PathGraph;
    // Edits up to OK change this copy and leave the behavior's graph as it is, so Cancel can
    // simply drop it. Without an original, the copy is read from a chunk nothing was written to.
    if (QzStateChunk* chunk = CreateQzStateChunk(kPathGraphCopyChunkClass)) {
        if (PathGraph* original = GetBehaviorPathGraph(behavior_)) original->WriteToChunk(chunk);
        graph_->ReadFromChunk(chunk);
        DeleteQzStateChunk(chunk);
    }
    delete graph_->editInfo;
    // The edit info belongs to the editing session. OnOK and OnCancel both delete it and clear the
    // pointer before the graph leaves the dialog.
    graph_->editInfo = new PathEditInfo;
    ReadOwnerFrames();

    greyBrush_ = CreateSolidBrush(kGrey);
    for (int i = 0; i < 9; ++i) {
        tools_[i].SubclassDlgItem(static_cast<UINT>(kToolIds[i]), this);
        tools_[i].LoadBitmaps(static_cast<UINT>(kToolBitmaps[i][0]), static_cast<UINT>(kToolBitmaps[i][1]),
                              static_cast<UINT>(kToolBitmaps[i][2]));
    }
    ok_.SubclassDlgItem(IDOK, this);
    ok_.LoadBitmaps(IDB_OK_UP, IDB_OK_DOWN, IDB_OK_FOCUS);
    cancel_.SubclassDlgItem(IDCANCEL, this);
    cancel_.LoadBitmaps(IDB_CANCEL_UP, IDB_CANCEL_DOWN, IDB_CANCEL_FOCUS);
    slider_.SubclassDlgItem(1139, this);
    // Pressed here directly so that the button agrees with currentTool_, which SetTool later uses
    // to find the button to release.
    tools_[0].SetChecked(true);
    currentTool_ = kToolZoom;
    // The two arrays make the edit reversible. Entities made here are destroyed on Cancel, and
    // older entities deleted here are destroyed on OK and not before.
    createdObjects_ = CreateQzObjectArray();
    deletedObjects_ = CreateQzObjectArray();

    if (CWnd* frame = GetDlgItem(1133)) view_.CreateIn(frame);
    RECT listArea{};
    if (CWnd* frame = GetDlgItem(1149)) {
        frame->GetWindowRect(&listArea);
        // The placeholder's rectangle comes in screen coordinates, but the list is a child of this
        // dialog and needs client coordinates.
        ScreenToClient(&listArea);
    }
    listFont_.CreateFont(12, 5, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    nodeList_.Create(WS_VISIBLE | WS_BORDER, listArea, this, kTreeListEditId);
    nodeList_.SetFont(&listFont_, FALSE);
    nodeList_.SetOptions(TLO_ROWSELECT | TLO_SEPARATORS);
    nodeList_.SetColumnCount(3);
    nodeList_.SetColumn(0, "Name", 250);
    nodeList_.SetColumn(1, "Active", 40);
    nodeList_.SetColumn(2, "Difficulty", 60);
    nodeList_.SetSortFunction(0, CompareNodeNames);
    nodeList_.SetCurrentSort(0);
    {
        ModuleState state;
        expandImages_.Create(IDB_TREE_EXPAND, 11, 0, CLR_NONE);
        cellImages_.Create(IDB_TREE_CELLS, 11, 0, CLR_NONE);
    }
    nodeList_.SetImageList(&expandImages_);
    nodeList_.SetCellImageList(&cellImages_);
    FillList();

    // The list is spoken to by its window: GetDlgItem answers a plain window
    // object for it, never a combo box.
    if (CWnd* views = GetDlgItem(1132)) {
        for (const char* name : kViewNames)
            ::SendMessage(views->m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        ::SendMessage(views->m_hWnd, CB_SETCURSEL, 0, 0);
    }
    // Set before UpdateData(FALSE), which writes the members into the controls and would otherwise
    // put the old text of viewName over the entry just selected.
    viewName = "Top";
    UpdateData(FALSE);
    view_.SetViewDirection("Top");
    if (QzCollisionManager* cm = QzGetCollisionManager()) cm->PostLaunchScene();
    UpdateStatus();
    return TRUE;
}

// ---------------------------------------------------------------- the list

TreeListItem* PathEditorDialog::AddLinkItem(TreeListItem* parent, Qz3dEntity* target, PathEdge* edge, bool centred) {
    // A link row shows the target's name and carries the target's id; its parent row stands for
    // the source node. EntityOfItem therefore gives the target for a link row and the node itself
    // for a top-level row.
    TreeListItem* item = nodeList_.InsertItem(NameOf(target).c_str(), parent);
    item->id = target->GetID();
    item->flags |= TLI_EDITABLE;
    // This pointer can outlive the edge. EdgeOfItem compares it with the graph's edges and does
    // not follow it, so read edges through that method and not from here.
    item->data = edge;
    auto* active = new TreeListCell;
    active->flags = TLC_IMAGE;
    active->image = 1;
    active->imageWhenClear = 2;
    // Bit 1 of the edge flags means the link is active. When it is clear, TLC_SHOWCLEAR switches
    // the cell from image 1 to image 2.
    if (!(edge->flags & 1)) active->flags |= TLC_SHOWCLEAR;
    // Cell indexes leave out the name column: cell 0 is "Active" and cell 1 is "Difficulty". The
    // click and edit handlers count columns the same way, with -1 for the name.
    nodeList_.SetCell(item, 0, active);
    auto* difficulty = new TreeListCell;
    difficulty->text = Difficulty(edge->difficulty);
    difficulty->flags = TLC_TEXT | TLC_VCENTER | TLC_EDITABLE | (centred ? std::uint32_t{TLC_CENTER} : 0u);
    nodeList_.SetCell(item, 1, difficulty);
    return item;
}

void PathEditorDialog::AddNodeItem(Qz3dEntity* entity) {
    TreeListItem* item = nodeList_.InsertItem(NameOf(entity).c_str(), nullptr);
    item->id = entity->GetID();
    item->flags |= TLI_EDITABLE;
}

void PathEditorDialog::FillList() {
    for (int i = 0; i < graph_->GetNodeCount(); ++i) {
        PathNode* node = graph_->GetNode(i);
        Qz3dEntity* entity = PathEntityOf(node->entityId);
        // A node whose entity is gone gets no row but stays in the graph, so the list can have
        // fewer rows than the graph has nodes. Links to such a node are left out in the same way.
        if (!entity) continue;
        TreeListItem* item = nodeList_.InsertItem(NameOf(entity).c_str(), nullptr);
        item->id = entity->GetID();
        item->flags |= TLI_EDITABLE;
        // An edge names its target by node index, not by entity id, so the entity is reached
        // through GetNode.
        for (PathEdge* e = node->edges; e; e = e->next)
            if (Qz3dEntity* target = PathEntityOf(graph_->GetNode(e->target)->entityId))
                AddLinkItem(item, target, e, true);
    }
    nodeList_.Redraw();
}

PathEdge* PathEditorDialog::EdgeOfItem(TreeListItem* item) const {
    // A link item's edge, when the graph still holds it.
    if (!item || !item->data || !item->parent || item->level != 1) return nullptr;
    // The source node's edges are searched for the stored pointer, and an edge removed meanwhile
    // gives null. The parent's id leads to the source because level 1 rows hang under their node.
    PathNode* source = graph_->FindNode(item->parent->id);
    for (PathEdge* e = source ? source->edges : nullptr; e; e = e->next)
        if (e == item->data) return e;
    return nullptr;
}

Qz3dEntity* PathEditorDialog::EntityOfItem(TreeListItem* item) const { return item ? PathEntityOf(item->id) : nullptr; }

// ---------------------------------------------------------------- graph operations

void PathEditorDialog::UpdateStatus() {
    if (!m_hWnd) return;
    // The controls are read first, because UpdateData(FALSE) below writes all of them. Without
    // this step, showing the new status would overwrite values the user has typed but that no
    // member holds yet.
    UpdateData(TRUE);
    Qz3dEntity* selected = view_.GetSelectedNode();
    char text[512];
    std::snprintf(text, sizeof text, "Nodes = %d \nEdges = %d\nSelected Node :\n%s\nFindPath : %f",
                  graph_ ? graph_->GetNodeCount() : 0, graph_ ? graph_->GetEdgeCount() : 0,
                  selected ? NameOf(selected).c_str() : "None", static_cast<double>(findPathTime));
    statusText = text;
    UpdateData(FALSE);
    nodeList_.Redraw();
}

// Makes an entity and enters it in all the places that must know it: the owner group, the level,
// the graph, the list of created objects and the node list. Null when the engine makes no entity,
// and then nothing else has changed.
Qz3dEntity* PathEditorDialog::CreateNodeEntity(const char* name, const WyVector& position) {
    Qz3dEntity* entity = CreateQz3dEntity(name);
    if (!entity) return nullptr;
    WyVector p = position;
    entity->SetPosition(&p, nullptr, 0);
    // With this flag and its place in the owner group, the entity is found again by
    // ReadOwnerFrames the next time the editor opens.
    entity->SetFlags(entity->GetFlags() | 2);
    QzBeObject* owner = behavior_ ? behavior_->GetOwner() : nullptr;
    if (owner && QzIsChildClassOf(owner, QZCID_GROUP))
        static_cast<QzGroup*>(static_cast<QzObject*>(owner))->AddObject(entity);
    if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(entity);
    graph_->AddNode(entity);
    // Cancel destroys what is listed here, and DeleteNode uses the list to tell a new entity from
    // an older one.
    createdObjects_->InsertFront(entity);
    AddNodeItem(entity);
    nodeList_.Redraw();
    return entity;
}

// The position is tested before anything is made, so a refusal returns null and leaves the scene
// and graph unchanged. A test that was asked for is skipped when its manager does not exist.
Qz3dEntity* PathEditorDialog::CreateNodeAt(const char* name, const WyVector& position, int floors, int obstacles,
                                           int link, float width, float height) {
    QzCollisionManager* cm = QzGetCollisionManager();
    QzFloorManager* fm = QzGetFloorManager();
    WyVector at = position;
    if (obstacles && cm) {
        // The obstacle test works between two points, so the single position gets a partner 1e-5
        // away on x. The width and height then decide how much room around the spot has to be
        // free.
        WyVector beside(at.x + 1e-5f, at.y, at.z);
        if (cm->ObstacleBetween(at, beside, width, height)) return nullptr;
    }
    if (floors && fm) {
        QzFloorPoint point;
        if (fm->GetNearestFloors(at, &point) == 0) return nullptr;
    }
    Qz3dEntity* made = CreateNodeEntity(name, position);
    if (!made || !link) return made;
    // The new node is the last one, so leaving out the last index keeps it from being linked to
    // itself: with 4 nodes the loop takes 0 to 2.
    const int before = graph_->GetNodeCount() - 1;
    // The ids are copied first, so the linking loop, which adds edges to the graph, does not walk
    // the graph at the same time.
    std::vector<QZ_ID> others;
    for (int i = 0; i < before; ++i) others.push_back(graph_->GetNode(i)->entityId);
    for (QZ_ID id : others) {
        Qz3dEntity* other = PathEntityOf(id);
        if (!other) continue;
        WyVector p;
        other->GetPosition(&p, nullptr);
        if (obstacles && cm && cm->ObstacleBetween(at, p, width, height)) continue;
        if (floors && fm) {
            // The link needs a floor near its midpoint too: between (0, 0, 0) and (4, 0, 2) that
            // is (2, 0, 1). A floor missing elsewhere along the way is not noticed.
            WyVector middle = (p + at) * 0.5f;
            QzFloorPoint point;
            if (fm->GetNearestFloors(middle, &point) == 0) continue;
        }
        LinkBothWays(made, other);
    }
    return made;
}

// Adds one directed edge of difficulty 1 and its row. When the graph gives no edge, the list is
// left alone, so no row appears without an edge behind it.
void PathEditorDialog::Link(Qz3dEntity* from, Qz3dEntity* to, bool centred) {
    PathEdge* edge = graph_->AddEdge(from, to, 1.0f);
    if (!edge) return;
    TreeListItem* parent = nullptr;
    // Rows of source nodes are the root's direct children. A deeper row with the same id is a link
    // to that node and must not become the parent.
    for (TreeListItem* item : nodeList_.GetRoot()->children)
        if (item->id == from->GetID()) {
            parent = item;
            break;
        }
    if (parent) AddLinkItem(parent, to, edge, centred);
    nodeList_.Redraw();
}

void PathEditorDialog::LinkBothWays(Qz3dEntity* a, Qz3dEntity* b) {
    Link(a, b);
    Link(b, a);
}

void PathEditorDialog::DeleteNode(Qz3dEntity* entity, bool destroyEntity, bool redraw) {
    if (!entity) return;
    // Read now, because the entity may be destroyed further down.
    const QZ_ID id = entity->GetID();
    // The view gives up its selection while the entity still exists; otherwise it would keep a
    // pointer to a destroyed object.
    if (view_.GetSelectedNode() == entity) view_.SelectNode(nullptr, false);
    // The same id stands on the node's own row and on the rows of links leading to it, so the loop
    // below deletes until no row with that id is left.
    graph_->RemoveNode(id);
    while (TreeListItem* item = nodeList_.FindItemById(id)) nodeList_.DeleteItem(item, FALSE);
    if (destroyEntity) {
        // An entity made in this session can go at once, since Cancel would destroy it anyway. An
        // older one is just noted and stays in the scene, so that Cancel can still leave it there.
        // PtrFind also sets the array's position that RemoveAt then uses.
        if (createdObjects_->PtrFind(entity)) {
            createdObjects_->RemoveAt();
            QzDestroyObject(entity);
        } else {
            deletedObjects_->InsertRear(entity);
        }
    }
    if (redraw) nodeList_.Redraw();
}

void PathEditorDialog::DeleteLink(Qz3dEntity* from, Qz3dEntity* to, bool bothWays, bool redraw) {
    // Handles one direction: the row of b is searched under the row of a, and the edge is removed
    // together with that row. The opposite link is an edge of its own and goes only with bothWays.
    auto one = [&](Qz3dEntity* a, Qz3dEntity* b) {
        if (!a || !b) return;
        TreeListItem* root = nullptr;
        for (TreeListItem* item : nodeList_.GetRoot()->children)
            if (item->id == a->GetID()) {
                root = item;
                break;
            }
        TreeListItem* link = nullptr;
        if (root)
            for (TreeListItem* child : root->children)
                if ((link = nodeList_.FindChildById(b->GetID(), child))) break;
        if (!link) return;
        nodeList_.DeleteItem(link, FALSE);
        graph_->RemoveEdge(a, b);
    };
    one(from, to);
    if (bothWays) one(to, from);
    if (redraw) nodeList_.Redraw();
}

void PathEditorDialog::AddObstacleFrames(Qz3dEntity* obstacle, int floors, int obstacles, int link, float margin,
                                         float height) {
    if (!obstacle) return;
    WyBbox box;
    obstacle->GetBoundingBox(&box, 1);
    WyMatrix world;
    obstacle->GetWorldMatrix(world);
    WyVector corners[8];
    // The box is taken in the obstacle's own axes and its corners are moved to the world
    // afterwards, so the frames follow a turned obstacle and not a looser world-aligned box.
    box.TransformTo(corners, world);
    WyVector localX(1, 0, 0), localZ(0, 0, 1), X, Z;
    obstacle->TransformVector(&X, &localX, nullptr);
    obstacle->TransformVector(&Z, &localZ, nullptr);
    // Normalized so that the margin is a world distance even for a scaled obstacle.
    X = Normalize(X);
    Z = Normalize(Z);
    const WyVector Y(0, 1, 0);
    // Corner i takes Max on axis k when bit k of i is set: the four with the
    // minimum local y are 0 (min x, min z), 1 (max x, min z), 5 (max x,
    // max z) and 4 (min x, max z).
    const WyVector m = Y * margin;
    // Each corner is pushed outward along both axes and raised by the margin. An unturned,
    // unscaled box from (0, 0, 0) to (2, 1, 2) with margin 0.5 gives (-0.5, 0.5, -0.5) for corner
    // 0 and (2.5, 0.5, 2.5) for corner 5.
    const WyVector points[4] = {corners[0] - X * margin - Z * margin + m, corners[1] + X * margin - Z * margin + m,
                                corners[5] + X * margin + Z * margin + m, corners[4] - X * margin + Z * margin + m};
    for (int k = 0; k < 4; ++k) {
        char name[160];
        // The frames are numbered 1 to 4 around the obstacle. A corner that CreateNodeAt refuses
        // is left out, so a number can be missing.
        std::snprintf(name, sizeof name, "%s Frame %d", NameOf(obstacle).c_str(), k + 1);
        if (Qz3dEntity* frame = CreateNodeAt(name, points[k], floors, obstacles, link, margin, height))
            frame->SetParent(obstacle, 1);
    }
}

void PathEditorDialog::AddAllObstacles() {
    AutoPathDialog dialog;
    INT_PTR answer = dialog.DoModal();
    // Both answers make frames with the obstacle test on. IDOK also links them, while 1135 leaves
    // them unlinked.
    if (answer != IDOK && answer != 1135) return;
    float margin = 0.1f;
    // Text that is no number and values below 1e-6 fall back to 0.1: "abc", "0" and "-1" all do.
    // The negated comparison catches NaN as well, which a plain "less than" would let through.
    if (std::sscanf(dialog.margin.GetString(), "%f", &margin) != 1 || !(margin >= 1e-6f)) margin = 0.1f;
    QzCollisionManager* cm = QzGetCollisionManager();
    if (!cm) return;
    const int count = cm->GetFixedObstacleCount(1);
    for (int i = 0; i < count; ++i)
        if (Qz3dEntity* obstacle = cm->GetFixedObstacle(i, 0))
            AddObstacleFrames(obstacle, dialog.checkFloors, 1, answer == IDOK ? 1 : 0, margin, 10000.0f);
    view_.Redraw();
}

void PathEditorDialog::ClearNetwork() {
    int answer = MessageBox("Delete the entities too ?", "Warning", MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    // The path group is emptied first, so it does not still list entities that the loop below may
    // destroy.
    if (QzGroup* path = graph_->editInfo ? graph_->editInfo->PathGroup() : nullptr) path->Clear();
    // Each pass removes node 0 and takes the count afresh, so it does not matter how the graph
    // renumbers the rest.
    while (graph_->GetNodeCount() > 0) {
        PathNode* node = graph_->GetNode(0);
        Qz3dEntity* entity = PathEntityOf(node->entityId);
        // A node whose entity is already gone cannot go through DeleteNode, so it is removed by
        // id; otherwise the loop would never end.
        if (entity)
            DeleteNode(entity, answer == IDYES, false);
        else
            graph_->RemoveNode(node->entityId);
    }
    view_.SelectNode(nullptr, false);
    view_.Redraw();
    // With no nodes left, the numbering of new names starts again at 0.
    nodeCounter = 0;
    nodeList_.DeleteAll(TRUE);
}

void PathEditorDialog::Align() {
    // Brings the height typed in the dialog into nodeHeight before it is used.
    UpdateData(TRUE);
    auto align = [&](Qz3dEntity* e) {
        WyVector p;
        e->GetPosition(&p, nullptr);
        p.y = nodeHeight;
        e->SetPosition(&p, nullptr, 0);
    };
    // A selected node is moved without asking; without one, all nodes are moved after a
    // confirmation. Only y changes: (3, 7, 5) with height 2 becomes (3, 2, 5).
    if (Qz3dEntity* selected = view_.GetSelectedNode()) {
        align(selected);
    } else if (MessageBox("Align all the nodes?", "Warning", MB_OKCANCEL) == IDOK) {
        for (int i = 0; i < graph_->GetNodeCount(); ++i)
            if (Qz3dEntity* e = PathEntityOf(graph_->GetNode(i)->entityId)) align(e);
    }
    view_.Redraw();
}

void PathEditorDialog::SetTool(int id) {
    // The old button is found through currentTool_, so this has to run before the new id is
    // stored. The find-path tool has no entry in kToolIds, and choosing it leaves all nine buttons
    // up.
    for (int i = 0; i < 9; ++i)
        if (kToolIds[i] == currentTool_) tools_[i].SetChecked(false);
    currentTool_ = id;
    view_.tool = id;
    view_.SelectNode(nullptr, false);
    for (int i = 0; i < 9; ++i)
        if (kToolIds[i] == id) tools_[i].SetChecked(true);
}

void PathEditorDialog::OnDepthSlider() {
    // The slider position is used directly as the distance of the camera's front plane, so the
    // slider's range is the range of depths that can be cut away.
    if (QzCamera* cam = view_.Camera()) cam->SetFrontPlane(static_cast<float>(slider_.GetPos()));
    view_.Redraw();
}

void PathEditorDialog::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    OnDepthSlider();
    CDialog::OnVScroll(code, pos, bar);
}

// ---------------------------------------------------------------- commands and notifications

BOOL PathEditorDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        // The range test relies on the ids from kToolZoom to kToolDeleteLink following one another
        // without a gap. kToolObstacle lies outside it and is named on its own.
        if ((id >= kToolZoom && id <= kToolDeleteLink) || id == kToolObstacle) {
            SetTool(id);
            return TRUE;
        }
        if (id == kToolFindPath) {
            SetTool(id);
            return TRUE;
        }
        switch (id) {
        case 5:
            AddAllObstacles();
            return TRUE;
        case 1140:
            ClearNetwork();
            return TRUE;
        case 1144:
            Align();
            return TRUE;
        // Taken here and answered without any action, so the click does not reach CDialog.
        case 7:
            return TRUE;
        default:
            break;
        }
    }
    if (id == 1132 && code == CBN_SELCHANGE) {
        UpdateData(TRUE);
        view_.SetViewDirection(viewName.GetString());
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void PathEditorDialog::ListClick(const NMTREELIST*) {
    // The position comes from the cursor and not from the notification, whose argument is unused.
    POINT p{};
    ::GetCursorPos(&p);
    nodeList_.ScreenToClient(&p);
    int column = -1, part = 0;
    TreeListItem* item = nodeList_.HitTest(p.x, p.y, &column, &part);
    if (!item) return;
    // Rows of nodes have no edge, so a click there falls through to the selection below.
    if (column == 0 && EntityOfItem(item)) {
        if (PathEdge* edge = EdgeOfItem(item)) {
            TreeListCell* cell = nodeList_.GetCell(item, 0);
            if (edge->flags & 1) {
                // Switching off clears all flag bits and switching on sets bits 1 and 2, so the
                // flags go from 3 to 0 and back to 3. The cell's image follows bit 1, as in
                // AddLinkItem.
                edge->flags = 0;
                if (cell) cell->flags |= TLC_SHOWCLEAR;
            } else {
                edge->flags |= 3;
                if (cell) cell->flags &= ~TLC_SHOWCLEAR;
            }
            nodeList_.Redraw();
            view_.Redraw();
            return;
        }
    }
    if (column == 1 && EdgeOfItem(item)) {
        // The cell is refreshed from the edge first, so the editor opens with the value now in
        // use.
        if (TreeListCell* cell = nodeList_.GetCell(item, 1)) cell->text = Difficulty(EdgeOfItem(item)->difficulty);
        nodeList_.EditCell(item, 1);
        return;
    }
    // For a link row this selects the node the link leads to.
    view_.SelectNode(EntityOfItem(item), false);
    view_.Redraw();
}

void PathEditorDialog::ListEndEdit(const NMTREELIST* nm) {
    TreeListItem* item = nm->item;
    CEdit* editor = nodeList_.GetEditor();
    if (!item || !editor) return;
    char text[256] = {};
    editor->GetWindowText(text, sizeof text);
    // An empty entry changes nothing: the name or difficulty stays as it was.
    if (!text[0]) return;
    if (nodeList_.GetEditColumn() == -1) {
        if (Qz3dEntity* e = EntityOfItem(item)) {
            // The entity itself is renamed, not just its row.
            e->SetName(text);
            item->text = text;
        }
    } else if (nodeList_.GetEditColumn() == 1) {
        if (PathEdge* edge = EdgeOfItem(item)) {
            float value = 0.0f;
            // Text without a leading number leaves the difficulty alone, and the cell goes back to
            // the old value. "2.5x" is read as 2.5 and shown as "2.50".
            if (std::sscanf(text, "%f", &value) == 1) edge->difficulty = value;
            if (TreeListCell* cell = nodeList_.GetCell(item, 1)) cell->text = Difficulty(edge->difficulty);
        }
    }
    nodeList_.Redraw();
}

BOOL PathEditorDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == nodeList_.m_hWnd) {
        auto* nm = reinterpret_cast<NMTREELIST*>(lParam);
        switch (hdr->code) {
        case TLN_CLICK:
            ListClick(nm);
            break;
        case TLN_SELCHANGED: {
            const auto& selection = nodeList_.GetSelection();
            // With several rows selected, the view follows the first one.
            view_.SelectNode(selection.empty() ? nullptr : EntityOfItem(selection.front()), false);
            view_.Redraw();
            break;
        }
        case TLN_ENDEDIT:
            ListEndEdit(nm);
            break;
        default:
            break;
        }
        *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void PathEditorDialog::DeleteSelectedItems() {
    // A copy, because each deletion changes the list's own selection while the loop runs. The
    // pointers in it are compared with the current selection before they are followed, since an
    // item may be gone by then.
    const std::vector<TreeListItem*> snapshot = nodeList_.GetSelection();
    for (TreeListItem* item : snapshot) {
        // Items deleted with an earlier one are gone from the selection.
        const auto& now = nodeList_.GetSelection();
        if (std::find(now.begin(), now.end(), item) == now.end()) continue;
        Qz3dEntity* entity = EntityOfItem(item);
        if (!entity) break;
        // Top-level rows are nodes and go with their entities. The other rows are links, and just
        // the direction shown is removed. Redrawing is put off to the end in both cases.
        if (item->level == 0)
            DeleteNode(entity, true, false);
        else
            DeleteLink(EntityOfItem(item->parent), entity, false, false);
    }
    view_.Redraw();
}

BOOL PathEditorDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        // Enter is passed to the focused control as a character and stops here, so the dialog does
        // not take it as a press of the OK button.
        case VK_RETURN:
            ::SendMessage(msg->hwnd, WM_CHAR, VK_RETURN, msg->lParam);
            return TRUE;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // Paging and arrow keys go to the node list whichever control has the focus.
            nodeList_.SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
            return TRUE;
        case VK_DELETE:
            DeleteSelectedItems();
            return TRUE;
        case '1':
            // The tool keys end in break, not in return, so the key goes on to the focused control
            // as well.
            view_.tool = kToolLink1;
            break;
        case '2':
            view_.tool = kToolLink2;
            break;
        case 'C':
            view_.tool = kToolCreateNode;
            break;
        case 'M':
            view_.tool = kToolMoveNode;
            break;
        case 'P':
            view_.tool = kToolPan;
            break;
        case 'Z':
            view_.tool = kToolZoom;
            break;
        case VK_F2: {
            const auto& selection = nodeList_.GetSelection();
            if (!selection.empty()) {
                TreeListItem* item = selection.front();
                // The name is read again from the entity first, so editing starts from its present
                // name even if it was changed outside this list.
                if (Qz3dEntity* e = EntityOfItem(item)) item->text = NameOf(e);
                nodeList_.EditLabel(item);
            }
            break;
        }
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- colours, painting, moving

HBRUSH PathEditorDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // Edit fields keep their usual colours; all other controls and the dialog itself get grey.
    if (ctlColor == CTLCOLOR_EDIT) return CDialog::OnCtlColor(dc, wnd, ctlColor);
    ::SetBkColor(dc->m_hDC, kGrey);
    ::SetTextColor(dc->m_hDC, RGB(0, 0, 0));
    return greyBrush_;
}

void PathEditorDialog::OnPaint() {
    CDialog::OnPaint();
    view_.Redraw();
}

void PathEditorDialog::OnLButtonDown(UINT flags, CPoint point) {
    dragging_ = true;
    SetCapture();
    lastCursor_ = point;
    // Kept in screen coordinates. The window moves under the cursor while dragging, so client
    // coordinates would shift with it and falsify the next distance.
    ClientToScreen(&lastCursor_);
    CDialog::OnLButtonDown(flags, point);
}

void PathEditorDialog::OnMouseMove(UINT flags, CPoint point) {
    if (dragging_ && (flags & MK_LBUTTON)) {
        POINT now = point;
        ClientToScreen(&now);
        RECT w{};
        GetWindowRect(&w);
        // The window moves by the distance since the last message: from screen x 500 to 510 its
        // left edge goes 10 to the right. Storing the new position afterwards keeps the distances
        // from adding up twice.
        SetWindowPos(nullptr, w.left + now.x - lastCursor_.x, w.top + now.y - lastCursor_.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        lastCursor_ = now;
    }
    CDialog::OnMouseMove(flags, point);
}

void PathEditorDialog::OnLButtonUp(UINT flags, CPoint point) {
    // The capture is released only while this window holds it, so another window's capture is not
    // taken away.
    if (dragging_ && ::GetCapture() == m_hWnd) ::ReleaseCapture();
    dragging_ = false;
    CDialog::OnLButtonUp(flags, point);
}

// ---------------------------------------------------------------- OK and Cancel

void PathEditorDialog::DestroyEntities(QzObjectArray* array) {
    if (!array) return;
    // Ids are gathered before anything is destroyed, and each object is looked up again just
    // before its turn. One that vanished with an earlier one is then skipped and not touched
    // through a stale pointer.
    std::vector<QZ_ID> ids;
    for (int i = 0; i < array->GetCount(); ++i)
        if (QzObject* o = array->PositionFind(i)) ids.push_back(o->GetID());
    array->Clear();
    for (QZ_ID id : ids)
        if (QzObject* o = QzGetObject(id)) QzDestroyObject(o);
}

void PathEditorDialog::OnOK() {
    // Failed validation returns before anything has changed, so the user can correct the value and
    // press OK again.
    if (!UpdateData(TRUE)) return;
    // The view goes first, while the graph and the entities it shows still exist.
    view_.DestroyWindow();
    if (PathGraph* old = GetBehaviorPathGraph(behavior_)) delete old;
    delete graph_->editInfo;
    graph_->editInfo = nullptr;
    // From here the behavior has the working graph in place of the old one, deleted above. The
    // edit info was removed before, since it must not outlive the dialog.
    SetBehaviorPathGraph(behavior_, graph_);
    DestroyEntities(deletedObjects_);
    int type = NodalPathAttributeType();
    // Runs after the deleted entities are really gone, so the graph is brought up to date with the
    // final scene.
    graph_->Refresh();
    QzBeObject* owner = behavior_ ? behavior_->GetOwner() : nullptr;
    if (owner && type >= 0) {
        // The owner is expected to carry "Nodal Path"; it gets it when it does not.
        if (!QzObjectAttributes::HasAttribute(owner, type)) QzObjectAttributes::SetAttribute(owner, type);
        if (QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(owner, type)) {
            // The attribute stores the pointer itself, not a copy of the graph, so SetValue gets
            // the address and size of a pointer variable.
            PathGraph* pointer = graph_;
            p->SetValue(&pointer, static_cast<int>(sizeof pointer));
        }
    }
    // The graph now belongs to the behavior; clearing the member keeps this dialog from using it
    // any further.
    graph_ = nullptr;
    EndDialog(IDOK);
}

void PathEditorDialog::OnCancel() {
    view_.DestroyWindow();
    // Undoes the creations. The entities in deletedObjects_ were never destroyed, so they remain
    // in the scene, and the behavior still has its own graph.
    DestroyEntities(createdObjects_);
    if (graph_) {
        delete graph_->editInfo;
        graph_->editInfo = nullptr;
        delete graph_;
        graph_ = nullptr;
    }
    EndDialog(IDCANCEL);
}

}  // namespace paramui

// Returns 1 whether the user chose OK or Cancel. The dialog hands the result to the behavior
// itself, and the second argument is not used.
int EditPathGraph(QzBehavior* behavior, int) {
    if (!behavior) return 1;
    paramui::ModuleState state;
    paramui::PathEditorDialog dialog(behavior);
    dialog.DoModal();
    return 1;
}
