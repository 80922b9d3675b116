// The path editor on a path-finding behavior whose owner group holds
// frames: node names, what Cancel and OK do with created and deleted
// entities, the graph handed to the behavior and its owner, and the view
// rendered by the OpenGL render engine with the graph drawn over it.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFloorManager.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "WyArray.h"
#include "paramui/BehaviorDialogs.h"
#include "paramui/PathEditor.h"
#include "win/winmodal.h"

namespace {

using paramui::PathEditorDialog;

class PathEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started());
        QzLevel* level = CreateQzLevel("level");
        QzSetCurrentLevel(level);
        owner = CreateQzGroup("network");
        seven = Frame("New Node 7", 0, 0);
        gate = Frame("Gate New Node 12", 10, 0);
        plain = Frame("Exit New Node", 0, 10);  // ends before a number: no number
        behavior = CreateQzBehavior("find path");
        behavior->SetPrototypeGuid(PATH_FINDING_BEHAVIOR_GUID);
        behavior->CreateLocalParameter("graph", puitest::Type("Pointer")->Guid);
        behavior->SetOwner(owner);
        SetBehaviorPathGraph(behavior, new PathGraph);
    }
    // The graph the behavior holds at the end, the one it started with or the
    // one OK handed it, is the block's to delete; here the fixture stands in
    // for the block.
    void TearDown() override { delete GetBehaviorPathGraph(behavior); }
    Qz3dEntity* Frame(const char* name, float x, float z) {
        Qz3dEntity* e = CreateQz3dEntity(name);
        e->SetPosition(x, 0.0f, z);
        e->SetFlags(e->GetFlags() | 2);
        owner->AddObject(e);
        QzGetCurrentLevel()->AddObject(e);
        return e;
    }
    // Runs this program's copy of the editor with `steps`, one per idle moment.
    void Run(std::vector<std::function<void(PathEditorDialog&)>> steps) {
        WinSetModalScript([&](const WinModalState& s) {
            if (s.kind != WinModalKind::Dialog) return TRUE;
            auto* d = static_cast<PathEditorDialog*>(CWnd::FromHandlePermanent(s.window));
            if (d && s.idleCount < steps.size()) steps[s.idleCount](*d);
            return s.idleCount < 50 ? TRUE : FALSE;
        });
        EXPECT_EQ(EditPathGraph(behavior, 0), 1);
        WinSetModalScript({});
    }
    // The dialog looks as kept, all but the level rendered in its view.
    static void Looks(PathEditorDialog& d, const char* picture) {
        puitest::Repaint(d.m_hWnd);
        EXPECT_TRUE(puitest::LooksWithout(d.m_hWnd, {d.View().m_hWnd}, picture));
    }
    // A node made the way the create tool makes it, at the view's centre.
    static Qz3dEntity* CreateWithTool(PathEditorDialog& d) {
        d.SetTool(paramui::kToolCreateNode);
        RECT r{};
        ::GetClientRect(d.View().m_hWnd, &r);
        const int before = d.Graph()->GetNodeCount();
        ::SendMessage(d.View().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom / 2));
        ::SendMessage(d.View().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom / 2));
        if (d.Graph()->GetNodeCount() != before + 1) return nullptr;
        return static_cast<Qz3dEntity*>(QzGetObject(d.Graph()->GetNode(before)->entityId));
    }

    puitest::Host host;
    QzGroup* owner = nullptr;
    Qz3dEntity *seven = nullptr, *gate = nullptr, *plain = nullptr;
    QzBehavior* behavior = nullptr;
};

TEST_F(PathEditor, FramesBecomeNodesAndNewNodesNumberAfterTheLargest) {
    int counter = -1, nodes = -1;
    std::string name;
    std::uint32_t flags = 0;
    Run({[&](PathEditorDialog& d) {
        counter = d.nodeCounter;
        nodes = d.Graph()->GetNodeCount();
        if (Qz3dEntity* made = CreateWithTool(d)) {
            name = made->GetName();
            flags = made->GetFlags();
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(counter, 13);
    EXPECT_EQ(nodes, 3);
    EXPECT_EQ(name, "New Node 13");
    // A new node is a frame, as the frames the editor takes for nodes.
    EXPECT_EQ(flags & 2u, 2u);
}

// Opening works on a copy of the behavior's graph that keeps its links,
// their difficulty and their state.
TEST_F(PathEditor, OpeningCopiesTheBehaviorsLinks) {
    PathGraph* original = GetBehaviorPathGraph(behavior);
    original->AddNode(seven);
    original->AddNode(gate);
    PathEdge* held = original->AddEdge(seven, gate, 2.5f);
    ASSERT_NE(held, nullptr);
    held->flags = PATHEDGE_MASK2;
    bool copy = false;
    int edges = -1, target = -1;
    float difficulty = 0.0f;
    std::uint32_t flags = 0;
    Run({[&](PathEditorDialog& d) {
        copy = d.Graph() != original;
        edges = d.Graph()->GetEdgeCount();
        if (PathNode* from = d.Graph()->FindNode(seven->GetID()); from && from->edges) {
            target = from->edges->target;
            difficulty = from->edges->difficulty;
            flags = from->edges->flags;
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_TRUE(copy);
    EXPECT_EQ(edges, 1);
    EXPECT_EQ(target, original->GetNodeIndex(gate->GetID()));
    EXPECT_FLOAT_EQ(difficulty, 2.5f);
    EXPECT_EQ(flags, static_cast<std::uint32_t>(PATHEDGE_MASK2));
}

TEST_F(PathEditor, CancelDestroysOnlyCreatedEntities) {
    const QZ_ID sevenId = seven->GetID();
    QZ_ID first = 0, second = 0;
    Run({[&](PathEditorDialog& d) {
        Qz3dEntity* a = CreateWithTool(d);
        Qz3dEntity* b = CreateWithTool(d);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        first = a->GetID();
        second = b->GetID();
        d.DeleteNode(a, true, true);  // made here: gone at once
        EXPECT_EQ(QzGetObject(first), nullptr);
        d.DeleteNode(seven, true, true);  // older: kept until OK
        EXPECT_NE(QzGetObject(sevenId), nullptr);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(QzGetObject(second), nullptr);
    EXPECT_NE(QzGetObject(sevenId), nullptr);
    EXPECT_EQ(GetBehaviorPathGraph(behavior)->GetNodeCount(), 0);  // the behavior keeps its graph
}

// Align moves only the selected node to the node height; Clear Network
// answered No removes every node but keeps every entity and restarts the
// names, and the entities made here still go on Cancel.
TEST_F(PathEditor, AlignThenClearNetworkAnsweredNo) {
    const QZ_ID sevenId = seven->GetID(), gateId = gate->GetID();
    QZ_ID made = 0;
    int boxes = 0;
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind == WinModalKind::MessageBox) {
            ++boxes;
            if (HWND no = ::GetDlgItem(s.window, IDNO)) ::SendMessage(no, BM_CLICK, 0, 0);
            return TRUE;
        }
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        auto* d = static_cast<PathEditorDialog*>(CWnd::FromHandlePermanent(s.window));
        if (!d) return TRUE;
        Qz3dEntity* a = CreateWithTool(*d);
        EXPECT_NE(a, nullptr);
        made = a ? a->GetID() : 0;
        WyVector gateBefore;
        gate->GetPosition(&gateBefore, nullptr);
        d->View().SelectNode(seven, false);
        ::SetDlgItemText(d->m_hWnd, 1143, "2.5");
        d->Align();
        WyVector p;
        seven->GetPosition(&p, nullptr);
        EXPECT_FLOAT_EQ(p.y, 2.5f);
        WyVector gateAfter;
        gate->GetPosition(&gateAfter, nullptr);
        EXPECT_FLOAT_EQ(gateAfter.y, gateBefore.y);
        d->ClearNetwork();
        EXPECT_EQ(d->Graph()->GetNodeCount(), 0);
        EXPECT_EQ(d->nodeCounter, 0);
        EXPECT_NE(QzGetObject(made), nullptr);
        EXPECT_NE(QzGetObject(sevenId), nullptr);
        d->PostMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    });
    EXPECT_EQ(EditPathGraph(behavior, 0), 1);
    WinSetModalScript({});
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(QzGetObject(made), nullptr);
    EXPECT_NE(QzGetObject(sevenId), nullptr);
    EXPECT_NE(QzGetObject(gateId), nullptr);
}

TEST_F(PathEditor, OkHandsTheGraphToTheBehaviorAndItsOwner) {
    const QZ_ID sevenId = seven->GetID();
    QZ_ID made = 0;
    Run({[&](PathEditorDialog& d) {
        Qz3dEntity* a = CreateWithTool(d);
        ASSERT_NE(a, nullptr);
        made = a->GetID();
        d.LinkBothWays(gate, a);
        d.DeleteNode(seven, true, true);
        d.PostMessage(WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(QzGetObject(sevenId), nullptr);
    ASSERT_NE(QzGetObject(made), nullptr);
    PathGraph* graph = GetBehaviorPathGraph(behavior);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->editInfo, nullptr);
    EXPECT_EQ(graph->GetNodeCount(), 3);  // gate, plain and the new one
    EXPECT_EQ(graph->GetEdgeCount(), 2);
    EXPECT_NE(graph->FindNode(made), nullptr);
    // The pointer takes a pointer's size in both places.
    EXPECT_EQ(behavior->GetLocalParameter(0)->GetDataSize(), static_cast<int>(sizeof(void*)));
    QzParameterOut* attribute = QzObjectAttributes::GetAttributeParameter(owner, "Nodal Path");
    ASSERT_NE(attribute, nullptr);
    PathGraph* shared = nullptr;
    ASSERT_GE(attribute->GetDataSize(), static_cast<int>(sizeof shared));
    std::memcpy(&shared, attribute->GetReadDataPtr(), sizeof shared);
    EXPECT_EQ(shared, graph);
    EXPECT_EQ(graph->FindPath(gate, static_cast<Qz3dEntity*>(QzGetObject(made)), nullptr, 1, 0), QzGetObject(made));
}

WyVector CameraAt(PathEditorDialog& d) {
    WyVector p;
    d.View().Camera()->GetPosition(&p, nullptr);
    return p;
}

void Drag(CWnd& view, int x0, int y0, int x1, int y1, bool release) {
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
    if (release) view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
}

// In each of the six directions: dragging 10 pixels left zooms 1 unit and
// 10 down zooms 10, along the direction's own axis and sign; panning moves
// one unit a pixel across the view; a released pan is kept for the
// direction.
TEST_F(PathEditor, ViewToolsMoveTheCameraAlongEachDirection) {
    struct Case {
        const char* name;
        WyVector zoom;  // camera offset per unit of zoom
        WyVector panX;  // camera offset per pixel dragged left
        WyVector panY;  // camera offset per pixel dragged up
    } cases[] = {
        {"Top", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   {"Front", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {"Right", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {"Bottom", {0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {"Back", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}, {"Left", {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    };
    Run({[&](PathEditorDialog& d) {
        paramui::PathEditorView& v = d.View();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            v.SetViewDirection(c.name);
            const WyVector start = CameraAt(d);
            v.tool = paramui::kToolZoom;
            Drag(v, 100, 100, 90, 100, false);
            WyVector moved = CameraAt(d) - start;
            EXPECT_NEAR(Magnitude(moved - c.zoom), 0.0f, 1e-3f);
            v.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 110));
            moved = CameraAt(d) - start;
            EXPECT_NEAR(Magnitude(moved - c.zoom * 10.0f), 0.0f, 1e-3f);
            v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
            v.SetViewDirection(c.name);
            const WyVector zoomed = CameraAt(d);
            v.tool = paramui::kToolPan;
            Drag(v, 100, 100, 97, 102, true);  // 3 left, 2 down
            moved = CameraAt(d) - zoomed;
            EXPECT_NEAR(Magnitude(moved - (c.panX * 3.0f - c.panY * 2.0f)), 0.0f, 1e-3f);
            const WyVector panned = CameraAt(d);
            v.SetViewDirection(c.name == std::string("Top") ? "Front" : "Top");
            v.SetViewDirection(c.name);
            EXPECT_NEAR(Magnitude(CameraAt(d) - panned), 0.0f, 1e-3f);
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// A node made off the view's centre lies on the selected node's depth plane,
// moved across by the press's offset with each direction's own axes.
TEST_F(PathEditor, CreatedNodesFollowThePressInEachDirection) {
    struct Case {
        const char* name;
        int along;        // 0 x, 1 y, 2 z
        WyVector inward;  // per unit of depth
        WyVector right;   // per world unit right of the centre
        WyVector down;    // per world unit below the centre
    } cases[] = {
        {"Top", 1, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},   {"Front", 2, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
        {"Right", 0, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {"Bottom", 1, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {"Back", 2, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}, {"Left", 0, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    };
    Run({[&](PathEditorDialog& d) {
        paramui::PathEditorView& v = d.View();
        RECT r{};
        ::GetClientRect(v.m_hWnd, &r);
        const int x = r.right / 2 + 20, y = r.bottom / 2 + 10;
        // Both scales are 2 tan(fov / 2) over the width, the view being
        // wider than high: a pixel covers as much across as down.
        EXPECT_NE(r.right, r.bottom);
        EXPECT_GT(v.pixelToWorldX, 0.0f);
        EXPECT_FLOAT_EQ(v.pixelToWorldY, v.pixelToWorldX);
        const float across = static_cast<float>(x) - static_cast<float>(r.right) / 2.0f;
        const float below = static_cast<float>(y) - static_cast<float>(r.bottom) / 2.0f;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            v.SetViewDirection(c.name);
            v.SelectNode(seven, false);  // the depth plane through the origin
            const WyVector camera = CameraAt(d);
            const float axis[3] = {camera.x, camera.y, camera.z};
            const float depth = std::fabs(axis[c.along]);
            v.tool = paramui::kToolCreateNode;
            const int before = d.Graph()->GetNodeCount();
            v.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            ASSERT_EQ(d.Graph()->GetNodeCount(), before + 1);
            auto* made = static_cast<Qz3dEntity*>(QzGetObject(d.Graph()->GetNode(before)->entityId));
            ASSERT_NE(made, nullptr);
            WyVector at;
            made->GetPosition(&at, nullptr);
            const WyVector expected = camera + c.inward * depth + c.right * (across * v.pixelToWorldX * depth) +
                                      c.down * (below * v.pixelToWorldY * depth);
            EXPECT_NEAR(Magnitude(at - expected), 0.0f, 1e-3f);
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// Moving a node follows the drag across the view plane at the node's depth,
// with each direction's own axes and signs.
TEST_F(PathEditor, MovingANodeFollowsTheDragInEachDirection) {
    struct Case {
        const char* name;
        int along;      // 0 x, 1 y, 2 z
        WyVector left;  // node offset per world unit dragged left
        WyVector up;    // node offset per world unit dragged up
    } cases[] = {
        {"Top", 1, {-1, 0, 0}, {0, 0, 1}},   {"Front", 2, {-1, 0, 0}, {0, 1, 0}}, {"Right", 0, {0, 0, -1}, {0, 1, 0}},
        {"Bottom", 1, {1, 0, 0}, {0, 0, 1}}, {"Back", 2, {1, 0, 0}, {0, 1, 0}},   {"Left", 0, {0, 0, 1}, {0, 1, 0}},
    };
    Run({[&](PathEditorDialog& d) {
        paramui::PathEditorView& v = d.View();
        auto* node = static_cast<Qz3dEntity*>(QzGetObject(d.Graph()->GetNode(0)->entityId));
        ASSERT_NE(node, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            v.SetViewDirection(c.name);
            v.SelectNode(node, false);
            WyVector start;
            node->GetPosition(&start, nullptr);
            const WyVector camera = CameraAt(d);
            const float axis[3][2] = {{camera.x, start.x}, {camera.y, start.y}, {camera.z, start.z}};
            const float depth = std::fabs(axis[c.along][0] - axis[c.along][1]);
            v.tool = paramui::kToolMoveNode;
            // 10 pixels left and 5 down, pressed away from every node.
            v.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            v.SelectNode(node, false);
            v.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-7, 8));
            v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-7, 8));
            WyVector end;
            node->GetPosition(&end, nullptr);
            const WyVector expected =
                start + c.left * (depth * v.pixelToWorldX * 10.0f) - c.up * (depth * v.pixelToWorldY * 5.0f);
            EXPECT_NEAR(Magnitude(end - expected), 0.0f, 1e-3f);
            node->SetPosition(&start, nullptr, 0);
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// The find-path tool searches with the second traversal bit: an edge with
// only the first bit open leads nowhere and leaves the route empty.
TEST_F(PathEditor, FindPathToolFollowsTheSecondTraversalBit) {
    struct Case {
        std::uint32_t flags;
        int route;  // objects in the path group afterwards
    } cases[] = {{1, 0}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        int route = -1;
        Run({[&](PathEditorDialog& d) {
            d.Link(seven, gate);
            PathNode* from = d.Graph()->FindNode(seven->GetID());
            ASSERT_NE(from, nullptr);
            ASSERT_NE(from->edges, nullptr);
            from->edges->flags = c.flags;
            d.View().Redraw();
            WyArray* boxes = d.Graph()->editInfo->boxes;
            RECT target{};
            for (int i = 0; i < boxes->GetCount(); ++i) {
                auto* box = static_cast<paramui::PathHitBox*>(boxes->PositionFind(i));
                if (box && box->node == gate->GetID()) target = box->rect;
            }
            ASSERT_LT(target.left, target.right);
            d.SetTool(paramui::kToolFindPath);
            d.View().SelectNode(seven, false);
            const LPARAM at = MAKELPARAM((target.left + target.right) / 2, (target.top + target.bottom) / 2);
            d.View().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
            d.View().SendMessage(WM_LBUTTONUP, 0, at);
            route = d.Graph()->editInfo->PathGroup()->GetObjectCount();
            d.PostMessage(WM_COMMAND, IDCANCEL, 0);
        }});
        EXPECT_EQ(route, c.route);
    }
}

// The link tools act between the selected node and the node clicked: one
// way, both ways, or taking away the links of both directions.
TEST_F(PathEditor, LinkToolsJoinAndPartTheSelectedNodeAndTheOneClicked) {
    Run({[&](PathEditorDialog& d) {
        PathGraph* g = d.Graph();
        d.View().Redraw();
        WyArray* boxes = g->editInfo->boxes;
        RECT target{};
        for (int i = 0; i < boxes->GetCount(); ++i) {
            auto* box = static_cast<paramui::PathHitBox*>(boxes->PositionFind(i));
            if (box && box->node == gate->GetID()) target = box->rect;
        }
        ASSERT_LT(target.left, target.right);
        const LPARAM at = MAKELPARAM((target.left + target.right) / 2, (target.top + target.bottom) / 2);
        const auto linked = [&](Qz3dEntity* from, Qz3dEntity* to) {
            const int index = g->GetNodeIndex(to->GetID());
            for (PathEdge* e = g->FindNode(from->GetID())->edges; e; e = e->next)
                if (e->target == index) return true;
            return false;
        };
        struct Case {
            int tool;
            bool there, back;
        } cases[] = {{paramui::kToolLink1, true, false},
                     {paramui::kToolDeleteLink, false, false},
                     {paramui::kToolLink2, true, true},
                     {paramui::kToolDeleteLink, false, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tool);
            if (c.tool == paramui::kToolDeleteLink) d.Link(gate, seven);
            d.SetTool(c.tool);
            d.View().SelectNode(seven, false);
            d.View().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
            d.View().SendMessage(WM_LBUTTONUP, 0, at);
            EXPECT_EQ(linked(seven, gate), c.there);
            EXPECT_EQ(linked(gate, seven), c.back);
            EXPECT_EQ(d.View().GetSelectedNode(), nullptr);
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// A click on a link's "Active" cell opens the edge to both traversals or
// closes it; the tool keys choose the view's tool wherever the focus is.
TEST_F(PathEditor, ActiveCellsAndToolKeys) {
    Run({[&](PathEditorDialog& d) {
        d.Link(seven, gate);
        PathEdge* edge = d.Graph()->FindNode(seven->GetID())->edges;
        ASSERT_NE(edge, nullptr);
        edge->flags = 0;
        paramui::TreeListCtrl& list = d.List();
        list.Redraw();
        paramui::TreeListItem* link = nullptr;
        for (paramui::TreeListItem* root : list.GetRoot()->children)
            if (root->id == seven->GetID() && !root->children.empty()) link = root->children.front();
        ASSERT_NE(link, nullptr);
        list.Expand(link->parent, paramui::TLE_EXPAND | paramui::TLE_REDRAW);
        list.Redraw();
        RECT c{};
        ::GetClientRect(list.m_hWnd, &c);
        POINT cell{-1, -1};
        for (int y = 0; y < c.bottom && cell.x < 0; ++y)
            for (int x = 0; x < c.right && cell.x < 0; ++x) {
                int column = -1, part = 0;
                if (list.HitTest(x, y, &column, &part) == link && column == 0) cell = POINT{x, y};
            }
        ASSERT_GE(cell.x, 0) << "the Active cell of the link";
        POINT screen = cell;
        ::ClientToScreen(list.m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        paramui::NMTREELIST nm{{list.m_hWnd, 1234, paramui::TLN_CLICK}, link, 0, 0, cell};
        d.SendMessage(WM_NOTIFY, 1234, reinterpret_cast<LPARAM>(&nm));
        EXPECT_EQ(edge->flags, 3u) << "opened to both traversals";
        d.SendMessage(WM_NOTIFY, 1234, reinterpret_cast<LPARAM>(&nm));
        EXPECT_EQ(edge->flags, 0u);
        struct Key {
            WPARAM key;
            int tool;
        } keys[] = {{'1', paramui::kToolLink1},    {'2', paramui::kToolLink2}, {'C', paramui::kToolCreateNode},
                    {'M', paramui::kToolMoveNode}, {'P', paramui::kToolPan},   {'Z', paramui::kToolZoom}};
        for (const Key& k : keys) {
            MSG msg{::GetDlgItem(d.m_hWnd, 1143), WM_KEYDOWN, k.key, 0, 0, {0, 0}};
            d.PreTranslateMessage(&msg);
            EXPECT_EQ(d.View().tool, k.tool) << static_cast<char>(k.key);
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// A node made with automatic links is joined both ways to every node before it.
TEST_F(PathEditor, AutoLinkedNodeJoinsEveryEarlierNodeBothWays) {
    Run({[&](PathEditorDialog& d) {
        PathGraph* g = d.Graph();
        const int before = g->GetNodeCount();
        ASSERT_GE(before, 2);
        Qz3dEntity* made = d.CreateNodeAt("auto", WyVector(5, 0, 5), 0, 0, 1, 0.1f, 1.0f);
        ASSERT_NE(made, nullptr);
        const int madeIndex = g->GetNodeIndex(made->GetID());
        const auto hasEdge = [&](int from, int to) {
            for (PathEdge* e = g->GetNode(from)->edges; e; e = e->next)
                if (e->target == to) return true;
            return false;
        };
        for (int i = 0; i < before; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(hasEdge(madeIndex, i));
            EXPECT_TRUE(hasEdge(i, madeIndex));
        }
        EXPECT_EQ(g->GetEdgeCount(), 2 * before);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// The selected node is drawn larger and in its own colour: below its
// point, where an unselected node's marker ends, it shows magenta.
TEST_F(PathEditor, TheSelectedNodeIsDrawnLargerInMagenta) {
    std::uint32_t plainPixel = 0, selectedPixel = 0;
    bool found = false;
    Run({[&](PathEditorDialog& d) {
        paramui::PathEditorView& v = d.View();
        const auto below = [&]() -> std::uint32_t {
            v.Redraw();
            WyArray* boxes = d.Graph()->editInfo ? d.Graph()->editInfo->boxes : nullptr;
            for (int i = 0; boxes && i < boxes->GetCount(); ++i) {
                auto* box = static_cast<paramui::PathHitBox*>(boxes->PositionFind(i));
                if (box->node != seven->GetID()) continue;
                std::vector<std::uint32_t> pixels;
                int w = 0, h = 0;
                if (!WinReadWindowPixels(v.m_hWnd, &pixels, &w, &h)) return 0;
                const int x = (box->rect.left + box->rect.right) / 2, y = (box->rect.top + box->rect.bottom) / 2 + 6;
                found = x >= 0 && x < w && y >= 0 && y < h;
                return found ? pixels[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF : 0;
            }
            return 0;
        };
        v.SelectNode(nullptr, false);
        plainPixel = below();
        v.SelectNode(seven, false);
        selectedPixel = below();
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    ASSERT_TRUE(found);
    const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    EXPECT_NE(selectedPixel, plainPixel);
    EXPECT_GT(channel(selectedPixel, 16), channel(selectedPixel, 8) + 60) << std::hex << selectedPixel;
    EXPECT_GT(channel(selectedPixel, 0), channel(selectedPixel, 8) + 60) << std::hex << selectedPixel;
}

TEST_F(PathEditor, ViewDrawsTheGraphOverTheRenderedLevel) {
    std::size_t boxes = 0;
    int distinct = 0;
    Run({[&](PathEditorDialog& d) {
        d.View().Redraw();
        if (d.Graph()->editInfo && d.Graph()->editInfo->boxes)
            boxes = static_cast<std::size_t>(d.Graph()->editInfo->boxes->GetCount());
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        if (WinReadWindowPixels(d.View().m_hWnd, &pixels, &w, &h)) {
            std::vector<std::uint32_t> seen;
            for (std::uint32_t p : pixels)
                if (std::find(seen.begin(), seen.end(), p & 0xFFFFFF) == seen.end() && seen.size() < 8)
                    seen.push_back(p & 0xFFFFFF);
            distinct = static_cast<int>(seen.size());
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    // A hit box per node the overlay drew in view, and more than the clear colour on screen.
    EXPECT_GE(boxes, 1u);
    EXPECT_LE(boxes, 3u);
    EXPECT_GT(distinct, 1);
}

// The status block counts the nodes and the edges of the working graph and
// names the selected node.
TEST_F(PathEditor, TheStatusCountsNodesAndEdgesAndNamesTheSelectedNode) {
    int nodes = 0, edges = 0;
    std::string status;
    Run({[&](PathEditorDialog& d) {
        d.Link(seven, gate);
        d.View().SelectNode(seven, false);
        d.UpdateStatus();
        nodes = d.Graph()->GetNodeCount();
        edges = d.Graph()->GetEdgeCount();
        char text[256] = {};
        ::GetDlgItemText(d.m_hWnd, 1121, text, sizeof text);
        status = text;
        Looks(d, "path-editor-node-selected");
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    ASSERT_EQ(nodes, 3);
    ASSERT_EQ(edges, 1);
    EXPECT_EQ(status, "Nodes = 3 \nEdges = 1\nSelected Node :\nNew Node 7\nFindPath : 0.000000");
}

// On opening the node list is shown and the view list names "Top".
TEST_F(PathEditor, OpeningShowsTheListAndTheTopView) {
    bool listShown = false;
    std::string view;
    Run({[&](PathEditorDialog& d) {
        listShown = ::IsWindowVisible(d.List().m_hWnd) != FALSE;
        HWND views = ::GetDlgItem(d.m_hWnd, 1132);
        const LRESULT at = ::SendMessage(views, CB_GETCURSEL, 0, 0);
        char text[32] = {};
        if (at >= 0) ::SendMessage(views, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        view = text;
        Looks(d, "path-editor-opened");
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_TRUE(listShown);
    EXPECT_EQ(view, "Top");
}

// Each tool button, clicked, makes its tool the view's.
TEST_F(PathEditor, ToolButtonsChooseTheirTools) {
    std::vector<int> chosen;
    const std::vector<int> tools{paramui::kToolPan,        paramui::kToolZoom,       paramui::kToolMoveNode,
                                 paramui::kToolCreateNode, paramui::kToolLink2,      paramui::kToolLink1,
                                 paramui::kToolDeleteNode, paramui::kToolDeleteLink, paramui::kToolFindPath,
                                 paramui::kToolObstacle};
    Run({[&](PathEditorDialog& d) {
        for (int id : tools) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, id)));
            chosen.push_back(d.View().tool);
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(chosen, tools);
}

// A press on the dialog's background moves the whole dialog with the cursor.
TEST_F(PathEditor, PressOnTheBackgroundMovesTheDialog) {
    RECT before{}, after{};
    Run({[&](PathEditorDialog& d) {
        d.GetWindowRect(&before);
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        d.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3 + 30, 3 + 20));
        d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3 + 30, 3 + 20));
        d.GetWindowRect(&after);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 20);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

// With floors checked, a node is made only over a floor, and linked only
// to the nodes half-way to which a floor lies as well.
TEST_F(PathEditor, FloorCheckedNodesLinkOnlyOverFloors) {
    QzFloorManager* fm = QzGetFloorManager();
    ASSERT_NE(fm, nullptr);
    // A floor pad of 2 x 2 units around a point.
    auto pad = [&](const char* name, float x, float z) {
        QzMesh* m = CreateQzMesh(name);
        m->SetVertexCount(4);
        const WyVector corners[4] = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
        for (int i = 0; i < 4; ++i) m->SetVertexPosition(i, &corners[i]);
        m->SetFaceCount(2);
        m->SetFaceVertexIndex(0, 0, 2, 1);
        m->SetFaceVertexIndex(1, 1, 2, 3);
        m->BuildFaceNormals();
        Qz3dObject* e = CreateQz3dObject(name);
        e->SetCurrentMesh(m, 1);
        e->SetPosition(x, -0.5f, z);
        QzGetCurrentLevel()->AddObject(e);
        fm->AddFloorObject(e);
    };
    pad("under the node", 10, 10);
    pad("half-way to the gate", 10, 5);  // the gate is at (10, 0, 0)
    Run({[&](PathEditorDialog& d) {
        PathGraph* g = d.Graph();
        EXPECT_EQ(d.CreateNodeAt("nowhere", WyVector(30, 0, 30), 1, 0, 1, 0.1f, 1.0f), nullptr);
        Qz3dEntity* made = d.CreateNodeAt("over", WyVector(10, 0, 10), 1, 0, 1, 0.1f, 1.0f);
        ASSERT_NE(made, nullptr);
        const int madeIndex = g->GetNodeIndex(made->GetID());
        std::vector<int> targets;
        for (PathEdge* e = g->GetNode(madeIndex)->edges; e; e = e->next) targets.push_back(e->target);
        EXPECT_EQ(targets, std::vector<int>{g->GetNodeIndex(gate->GetID())});
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// Framing an obstacle: four nodes named after it at its bottom corners, moved
// out and up by the margin, each a child of the obstacle where it was placed.
TEST_F(PathEditor, ObstacleFramesSurroundTheBoxAndFollowTheObstacle) {
    QzMesh* m = CreateQzMesh("crate");
    m->SetVertexCount(8);
    for (int i = 0; i < 8; ++i) {
        const WyVector v((i & 1) ? 2.0f : -2.0f, (i & 2) ? 3.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        m->SetVertexPosition(i, &v);
    }
    Qz3dObject* crate = CreateQz3dObject("crate");
    crate->SetCurrentMesh(m, 1);
    crate->SetPosition(20.0f, 0.0f, 30.0f);
    QzGetCurrentLevel()->AddObject(crate);
    Run({[&](PathEditorDialog& d) {
        PathGraph* g = d.Graph();
        const int before = g->GetNodeCount();
        d.AddObstacleFrames(crate, 0, 0, 0, 0.5f, 10000.0f);
        ASSERT_EQ(g->GetNodeCount(), before + 4);
        const WyVector expected[4] = {
            {17.5f, -0.5f, 28.5f}, {22.5f, -0.5f, 28.5f}, {22.5f, -0.5f, 31.5f}, {17.5f, -0.5f, 31.5f}};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            auto* frame = static_cast<Qz3dEntity*>(QzGetObject(g->GetNode(before + k)->entityId));
            ASSERT_NE(frame, nullptr);
            EXPECT_STREQ(frame->GetName(), ("crate Frame " + std::to_string(k + 1)).c_str());
            EXPECT_EQ(frame->GetParent(), crate);
            WyVector p;
            frame->GetPosition(&p, nullptr);
            EXPECT_NEAR(p.x, expected[k].x, 1e-4f);
            EXPECT_NEAR(p.y, expected[k].y, 1e-4f);
            EXPECT_NEAR(p.z, expected[k].z, 1e-4f);
        }
        // Moving the obstacle takes its frames along.
        crate->SetPosition(20.0f, 0.0f, 40.0f);
        auto* first = static_cast<Qz3dEntity*>(QzGetObject(g->GetNode(before)->entityId));
        WyVector p;
        first->GetPosition(&p, nullptr);
        EXPECT_NEAR(p.z, 38.5f, 1e-4f);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
}

// The scene box's extents across, up and along each direction; the view's
// own context draws no 2D sprites, in front or behind.
TEST_F(PathEditor, EachDirectionReportsItsExtentsAndTheViewDrawsNoSprites) {
    struct Case {
        const char* name;
        float across, up, along;
    } cases[] = {{"Top", 2, 6, 4},    {"Front", 2, 4, 6}, {"Right", 6, 4, 2},
                 {"Bottom", 2, 6, 4}, {"Back", 2, 4, 6},  {"Left", 6, 4, 2}};
    std::vector<std::string> seen, expected;
    std::uint32_t sprites = 1;
    Run({[&](PathEditorDialog& d) {
        paramui::PathEditorView& v = d.View();
        if (QzRenderContext* rc = v.Context())
            sprites = rc->GetCurrentRenderOptions() & (QZRENDER_BACKGROUNDSPRITES | QZRENDER_FOREGROUNDSPRITES);
        v.sceneBox.Min = WyVector(-1, -2, -3);
        v.sceneBox.Max = WyVector(1, 2, 3);
        for (const Case& c : cases) {
            v.SetViewDirection(c.name);
            seen.push_back(std::string(c.name) + " " + std::to_string(v.viewSize[0]) + " " +
                           std::to_string(v.viewSize[1]) + " " + std::to_string(v.viewSize[2]));
            expected.push_back(std::string(c.name) + " " + std::to_string(c.across) + " " + std::to_string(c.up) + " " +
                               std::to_string(c.along));
        }
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(sprites, 0u);
}

// The overlay is blended over the level at 0.6: a node's marker mixes its
// blue with what lies under it; a link to the first node is drawn too.
TEST_F(PathEditor, TheOverlayIsBlendedAndLinksToTheFirstNodeShow) {
    std::uint32_t marker = 0, beside = 0, before = 0, after = 0;
    bool found = false;
    Run({[&](PathEditorDialog& d) {
        paramui::PathEditorView& v = d.View();
        PathGraph* g = d.Graph();
        ASSERT_GE(g->GetNodeCount(), 2);
        auto* first = g->GetNodeEntity(g->GetNode(0));
        auto* second = g->GetNodeEntity(g->GetNode(1));
        ASSERT_TRUE(first && second);
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        const auto centre = [&](Qz3dEntity* e, POINT* at) {
            WyArray* boxes = g->editInfo ? g->editInfo->boxes : nullptr;
            for (int i = 0; boxes && i < boxes->GetCount(); ++i) {
                auto* box = static_cast<paramui::PathHitBox*>(boxes->PositionFind(i));
                if (box->node != e->GetID()) continue;
                *at = POINT{(box->rect.left + box->rect.right) / 2, (box->rect.top + box->rect.bottom) / 2};
                return true;
            }
            return false;
        };
        const auto pixel = [&](POINT p) -> std::uint32_t {
            if (!WinReadWindowPixels(v.m_hWnd, &pixels, &w, &h) || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
                return 0xDEADBEEF;
            return pixels[static_cast<std::size_t>(p.y * w + p.x)] & 0xFFFFFF;
        };
        v.Redraw();
        POINT a{}, b{};
        found = centre(first, &a) && centre(second, &b);
        if (!found) return;
        marker = pixel(POINT{a.x, a.y + 1});
        beside = pixel(POINT{a.x + 15, a.y + 1});
        const POINT middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
        before = pixel(middle);
        d.Link(second, first);
        v.Redraw();
        after = pixel(middle);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    ASSERT_TRUE(found);
    const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    const int blue[3] = {76, 76, 255};  // red, green, blue of the marker's colour
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        const int mixed = (blue[k] * 6 + channel(beside, shift) * 4) / 10;
        EXPECT_NEAR(channel(marker, shift), mixed, 4) << std::hex << marker << " over " << beside;
    }
    EXPECT_NE(after, before);
}

}  // namespace

// The dialog opens on the zoom tool, whose button alone shows pressed; a
// click on another tool's button moves the pressed look to it.
TEST_F(PathEditor, TheCurrentToolsButtonAloneShowsPressed) {
    const std::vector<int> tools{paramui::kToolZoom,       paramui::kToolPan,        paramui::kToolMoveNode,
                                 paramui::kToolCreateNode, paramui::kToolLink2,      paramui::kToolLink1,
                                 paramui::kToolDeleteNode, paramui::kToolDeleteLink, paramui::kToolFindPath};
    std::vector<int> pressedAtOpening, pressedAfterPan;
    int toolAtOpening = 0;
    Run({[&](PathEditorDialog& d) {
        auto pressed = [&]() {
            std::vector<int> out;
            for (int id : tools) {
                auto* button = dynamic_cast<paramui::ToolButton*>(CWnd::FromHandle(::GetDlgItem(d.m_hWnd, id)));
                if (button && button->IsChecked()) out.push_back(id);
            }
            return out;
        };
        toolAtOpening = d.View().tool;
        pressedAtOpening = pressed();
        const int pan = paramui::kToolPan;
        d.SendMessage(WM_COMMAND, MAKEWPARAM(pan, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, pan)));
        pressedAfterPan = pressed();
        Looks(d, "path-editor-pan-chosen");
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(toolAtOpening, paramui::kToolZoom);
    EXPECT_EQ(pressedAtOpening, std::vector<int>{paramui::kToolZoom});
    EXPECT_EQ(pressedAfterPan, std::vector<int>{paramui::kToolPan});
}
