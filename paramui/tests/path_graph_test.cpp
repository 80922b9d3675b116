// The path graph on real entities: node and edge operations, the A* search
// and the saved form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "paramui/PathGraph.h"

namespace {

class PathGraphTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test creates entities without a
    // started host.
    void SetUp() override { ASSERT_TRUE(host.Started()); }

    Qz3dEntity* Frame(const char* name, float x, float y, float z = 0.0f) {
        Qz3dEntity* e = CreateQz3dEntity(name);
        e->SetPosition(x, y, z);
        return e;
    }
    // Every node's search flags are clear.
    static bool Clean(PathGraph& g) {
        // Looks at every node, not just those on the route, since a search can also mark nodes
        // that it visits and then leaves.
        for (int i = 0; i < g.GetNodeCount(); ++i)
            if (g.GetNode(i)->searchFlags != 0) return false;
        return true;
    }
    // Follows the next pointers until null. The index must name an existing node, because the
    // result of GetNode is dereferenced unchecked.
    static int EdgesOf(PathGraph& g, int index) {
        int n = 0;
        for (PathEdge* e = g.GetNode(index)->edges; e; e = e->next) ++n;
        return n;
    }

    // gtest builds a new fixture for each test, so each one gets its own host, constructed before
    // SetUp asks whether it started.
    puitest::Host host;
};

TEST_F(PathGraphTest, NodesAndEdgesRefuseDuplicatesAndSelfLinks) {
    PathGraph g;
    EXPECT_EQ(g.capacity, 10);
    Qz3dEntity* a = Frame("a", 0, 0);
    Qz3dEntity* b = Frame("b", 3, 4);
    ASSERT_NE(g.AddNode(a), nullptr);
    EXPECT_EQ(g.AddNode(a), nullptr);
    EXPECT_EQ(g.GetNodeCount(), 1);
    EXPECT_EQ(g.AddEdge(a, a, 1.0f), nullptr);
    g.Refresh();
    PathEdge* ab = g.AddEdge(a, b, 1.0f);  // b is added as a node, after a
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(g.GetNodeIndex(b->GetID()), 1);
    // A new edge starts with bits 0 and 1 both set, which opens it to either traversal mode of
    // FindPath.
    EXPECT_EQ(ab->flags, 3u);
    // The pair and its direction decide what counts as a duplicate; another difficulty does not
    // make it a new edge.
    EXPECT_EQ(g.AddEdge(a, b, 2.0f), nullptr);
    // Edges are one-way, so b to a is an edge of its own and brings the count to 2.
    EXPECT_NE(g.AddEdge(b, a, 1.0f), nullptr);
    EXPECT_EQ(g.GetEdgeCount(), 2);
    g.Refresh();
    // Length is the straight distance between the two entities: from (0,0) to (3,4) it is sqrt(9 +
    // 16) = 5.
    EXPECT_FLOAT_EQ(g.GetNode(0)->edges->length, 5.0f);
}

TEST_F(PathGraphTest, GrowsByDoublingAndKeepsRecords) {
    PathGraph g;
    std::vector<Qz3dEntity*> e;
    for (int i = 0; i < 11; ++i) e.push_back(Frame("n", static_cast<float>(i), 0));
    for (int i = 0; i < 10; ++i) g.AddNode(e[static_cast<std::size_t>(i)]);
    // Added while the graph is exactly full, so that the growth below has an edge to carry over.
    // The target is stored as a node index, here 9.
    g.AddEdge(e[0], e[9], 1.0f);
    EXPECT_EQ(g.capacity, 10);
    // The tenth node still fits in the initial capacity of 10; the eleventh doubles it to 20.
    g.AddNode(e[10]);
    EXPECT_EQ(g.capacity, 20);
    EXPECT_EQ(g.GetNode(0)->edges->target, 9);
    EXPECT_EQ(g.GetNode(10)->entityId, e[10]->GetID());
}

TEST_F(PathGraphTest, RemovingANodeRenumbersTargetsAndDropsEdgesIntoIt) {
    PathGraph g;
    Qz3dEntity* a = Frame("a", 0, 0);
    Qz3dEntity* b = Frame("b", 1, 0);
    Qz3dEntity* c = Frame("c", 2, 0);
    Qz3dEntity* d = Frame("d", 3, 0);
    // No AddNode is needed: AddEdge adds missing ends itself. These calls number the nodes a = 0,
    // b = 1, c = 2, d = 3.
    g.AddEdge(a, b, 1);
    g.AddEdge(a, c, 1);
    g.AddEdge(a, d, 1);
    g.AddEdge(c, b, 1);
    g.AddEdge(d, c, 1);
    g.AddEdge(b, d, 1);
    ASSERT_EQ(g.GetEdgeCount(), 6);
    // Every node after b moves down by one, so c becomes 1 and d becomes 2. Targets are indices,
    // so the surviving edges must be renumbered with them or they would point at the wrong node.
    g.RemoveNode(b->GetID());
    EXPECT_EQ(g.GetNodeCount(), 3);
    EXPECT_EQ(g.GetEdgeCount(), 3);  // a->b, c->b and b->d are gone
    ASSERT_EQ(EdgesOf(g, 0), 2);
    // Edges are kept in the order they were added: with a->b gone, a->c comes first and a->d
    // second.
    EXPECT_EQ(g.GetNode(0)->edges->target, 1);        // c
    EXPECT_EQ(g.GetNode(0)->edges->next->target, 2);  // d
    EXPECT_EQ(EdgesOf(g, 1), 0);
    EXPECT_EQ(g.GetNode(2)->edges->target, 1);  // d -> c
    g.RemoveNode(12345);                        // not a node: nothing
    EXPECT_EQ(g.GetNodeCount(), 3);
}

TEST_F(PathGraphTest, VanishedEntitiesLeaveAtRefresh) {
    PathGraph g;
    Qz3dEntity* a = Frame("a", 0, 0);
    Qz3dEntity* b = Frame("b", 1, 0);
    Qz3dEntity* c = Frame("c", 2, 0);
    g.AddEdge(a, b, 1);
    g.AddEdge(b, c, 1);
    g.AddEdge(c, a, 1);
    // No graph call goes with the destruction. The next Refresh drops node b with its edges and
    // returns the number of nodes left.
    QzDestroyObject(b);
    EXPECT_EQ(g.Refresh(), 2);
    EXPECT_EQ(g.GetEdgeCount(), 1);
    // Of the three edges only c->a survives. Node c has moved from index 2 to 1, while its target
    // a is still 0.
    EXPECT_EQ(g.GetNode(1)->edges->target, 0);
}

// A square of frames: A (0,0), B (10,0), C (0,10), D (10,10).
struct Square {
    // Sides are 10 long and the diagonals about 14.14, the lengths behind the costs in the table
    // below.
    Qz3dEntity *a, *b, *c, *d;
};

TEST_F(PathGraphTest, FindPathTable) {
    struct Case {
        const char* what;
        // Edges as (from, to, difficulty, flags), by letter.
        std::vector<std::tuple<char, char, float, std::uint32_t>> edges;
        char blocked;  // node with a blocker, 0 for none
        char from, to;
        // Traversal 0 follows edges with bit 1 set (mask 2), traversal 1 those with bit 0 set
        // (mask 1). With honour at 1 a node that has a blocker cannot be entered, even when it is
        // the goal.
        int traversal, honour;
        // The first step after the start, not the goal. It is null both when there is no route and
        // when the start is the goal.
        char expected;  // next entity, 0 for null
    };
    // A step costs length times difficulty. With difficulty 2 on a->b the way over b costs 20 + 10
    // = 30 against 20 over c. The diagonal costs 14.14 against 20 over b, but with a free a->b the
    // way over b costs only 0 + 10 = 10. In the tie cases both ways cost 20, and the edge added
    // first at a wins.
    const std::vector<Case> cases = {
        {"mask 2 needs bit 1", {{'a', 'b', 1, 1}, {'b', 'd', 1, 3}}, 0, 'a', 'd', 0, 0, 0},
        {"mask 1 takes bit 0", {{'a', 'b', 1, 1}, {'b', 'd', 1, 3}}, 0, 'a', 'd', 1, 0, 'b'},
        {"mask 2 on open edges", {{'a', 'c', 1, 2}, {'c', 'd', 1, 3}}, 0, 'a', 'd', 0, 0, 'c'},
        {"blocker honoured", {{'a', 'b', 1, 3}, {'b', 'd', 1, 3}}, 'b', 'a', 'd', 0, 1, 0},
        {"blocker ignored", {{'a', 'b', 1, 3}, {'b', 'd', 1, 3}}, 'b', 'a', 'd', 0, 0, 'b'},
        {"blocked goal", {{'a', 'd', 1, 3}}, 'd', 'a', 'd', 0, 1, 0},
        {"tie keeps first way (b)",
         {{'a', 'b', 1, 3}, {'a', 'c', 1, 3}, {'b', 'd', 1, 3}, {'c', 'd', 1, 3}},
         0,
         'a',
         'd',
         0,
         0,
         'b'},
        {"tie keeps first way (c)",
         {{'a', 'c', 1, 3}, {'a', 'b', 1, 3}, {'b', 'd', 1, 3}, {'c', 'd', 1, 3}},
         0,
         'a',
         'd',
         0,
         0,
         'c'},
        {"difficulty 2 turns away",
         {{'a', 'b', 2, 3}, {'a', 'c', 1, 3}, {'b', 'd', 1, 3}, {'c', 'd', 1, 3}},
         0,
         'a',
         'd',
         0,
         0,
         'c'},
        {"diagonal is shorter", {{'a', 'b', 1, 3}, {'b', 'd', 1, 3}, {'a', 'd', 1, 3}}, 0, 'a', 'd', 0, 0, 'd'},
        {"difficulty 0 is free", {{'a', 'b', 0, 3}, {'b', 'd', 1, 3}, {'a', 'd', 1, 3}}, 0, 'a', 'd', 0, 0, 'b'},
        {"no way back", {{'a', 'b', 1, 3}}, 0, 'b', 'a', 1, 0, 0},
        {"start is goal", {{'a', 'b', 1, 3}}, 0, 'a', 'a', 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Square s{Frame("A", 0, 0), Frame("B", 10, 0), Frame("C", 0, 10), Frame("D", 10, 10)};
        // Letter 0 maps to null, so an expected value of 0 compares directly with a null result
        // from FindPath.
        auto of = [&](char n) -> Qz3dEntity* {
            return n == 'a' ? s.a : n == 'b' ? s.b : n == 'c' ? s.c : n == 'd' ? s.d : nullptr;
        };
        PathGraph g;
        // All four nodes are added up front, so that corners no edge mentions are in the graph
        // too.
        for (char n : {'a', 'b', 'c', 'd'}) g.AddNode(of(n));
        g.Refresh();
        // The result is dereferenced at once, and AddEdge returns null for duplicates and self
        // links, so no case may list either. The assignment replaces the default flags of 3.
        for (auto& [from, to, difficulty, flags] : c.edges) g.AddEdge(of(from), of(to), difficulty)->flags = flags;
        // FindNode takes an entity id, not an index. A blockerId of 0 means no blocker; a nonzero
        // value marks the node as blocked.
        if (c.blocked) g.FindNode(of(c.blocked)->GetID())->blockerId = 1;
        EXPECT_EQ(g.FindPath(of(c.from), of(c.to), nullptr, c.traversal, c.honour), of(c.expected));
        EXPECT_TRUE(Clean(g));
        // Searches follow one another on the same graph.
        EXPECT_EQ(g.FindPath(of(c.from), of(c.to), nullptr, c.traversal, c.honour), of(c.expected));
        EXPECT_TRUE(Clean(g));
    }
}

// The open list is ordered by the cost so far plus the straight distance
// to the goal: of two neighbours equally far from the start, the one nearer
// the goal is expanded first, and its way reaches the goal first although
// the other way costs less.
TEST_F(PathGraphTest, TheEstimateLooksTowardsTheGoal) {
    Qz3dEntity* s = Frame("s", 0, 0);
    Qz3dEntity* g = Frame("g", 10, 0);
    Qz3dEntity* nearGoal = Frame("p", 10, 5);
    Qz3dEntity* nearStart = Frame("q", 0, 5);
    PathGraph graph;
    graph.AddNode(s);
    graph.AddNode(g);
    graph.Refresh();
    // The step is sqrt(10 * 10 + 5 * 5) = sqrt(125) long, about 11.18, and this difficulty of
    // about 0.447 scales it to 5. Difficulties below 1 let a way cost less than its straight
    // distance, so the estimate can be too high and the cheapest route can lose.
    const float toNearGoal = 5.0f / std::sqrt(125.0f);  // makes that first step cost 5
    graph.AddEdge(s, nearGoal, toNearGoal);
    graph.AddEdge(s, nearStart, 1.0f);
    graph.AddEdge(nearGoal, g, 1.1f);                       // 5 + 5.5 in all
    graph.AddEdge(nearStart, g, 5.0f / std::sqrt(125.0f));  // 5 + 5 in all
    // nearGoal and nearStart became nodes only through AddEdge, after the first Refresh.
    graph.Refresh();
    // nearGoal enters the open list at 5 + 5 = 10 and nearStart at 5 + 11.18 = 16.18. Expanding
    // nearGoal puts the goal at 10.5, still ahead of nearStart, so the search ends before it sees
    // the other way, which costs 10.
    EXPECT_EQ(graph.FindPath(s, g, nullptr, 1, 0), nearGoal);
    EXPECT_TRUE(Clean(graph));
}

TEST_F(PathGraphTest, FoundRouteFillsTheGroupStartToGoal) {
    Qz3dEntity* a = Frame("A", 0, 0);
    Qz3dEntity* b = Frame("B", 10, 0);
    Qz3dEntity* c = Frame("C", 20, 0);
    PathGraph g;
    g.AddNode(a);
    g.AddNode(b);
    g.AddNode(c);
    g.Refresh();
    g.AddEdge(a, b, 1);
    g.AddEdge(b, c, 1);
    QzGroup* route = CreateQzGroup("route");
    EXPECT_EQ(g.FindPath(a, c, route, 1, 0), b);
    ASSERT_EQ(route->GetObjectCount(), 3);
    EXPECT_EQ(route->GetObjectA(0), a);
    EXPECT_EQ(route->GetObjectA(1), b);
    EXPECT_EQ(route->GetObjectA(2), c);
    route->Clear();
    // The return value is null because there is no next step, yet the group receives the start as
    // a route of one.
    EXPECT_EQ(g.FindPath(a, a, route, 1, 0), nullptr);
    ASSERT_EQ(route->GetObjectCount(), 1);
    EXPECT_EQ(route->GetObjectA(0), a);
    route->Clear();
    // The edges lead only from a towards c. The result is null here too, so the group tells the
    // cases apart: it stays empty when there is no route.
    EXPECT_EQ(g.FindPath(c, a, route, 1, 0), nullptr);
    EXPECT_EQ(route->GetObjectCount(), 0);
    EXPECT_TRUE(Clean(g));
}

TEST_F(PathGraphTest, SavedGraphReadsBackWithoutSelfLinks) {
    Qz3dEntity* a = Frame("A", 0, 0);
    Qz3dEntity* b = Frame("B", 10, 0);
    Qz3dEntity* c = Frame("C", 20, 0);
    PathGraph g;
    g.AddEdge(a, b, 1.5f);
    g.AddEdge(b, c, 2.0f)->flags = 2;
    g.AddEdge(b, a, 0.0f);
    // AddEdge refuses self links, so this one is hung directly at the end of b's list, behind b->c
    // and b->a.
    g.GetNode(1)->edges->next->next = g.NewEdge(1, 1.0f, 0.0f);  // b -> b
    g.FindNode(c->GetID())->blockerId = a->GetID();
    QzStateChunk* chunk = CreateQzStateChunk(1999666);
    g.WriteToChunk(chunk);
    // Writing changes the graph itself: four edges went in and three are left in memory, not just
    // in the chunk.
    EXPECT_EQ(g.GetEdgeCount(), 3);  // the self link went before writing

    PathGraph r;
    // The return value is the number of nodes read.
    ASSERT_EQ(r.ReadFromChunk(chunk), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.GetNode(i)->entityId, g.GetNode(i)->entityId);
    EXPECT_EQ(r.GetNode(2)->blockerId, a->GetID());
    EXPECT_EQ(r.GetNode(0)->blockerId, 0);
    ASSERT_EQ(EdgesOf(r, 1), 2);
    PathEdge* e = r.GetNode(1)->edges;
    EXPECT_EQ(e->target, 2);
    EXPECT_EQ(e->flags, 2u);
    EXPECT_FLOAT_EQ(e->difficulty, 2.0f);
    // The length is not among the saved words, which hold flags, difficulty and target for each
    // edge, so it has to come from the entities' positions again.
    EXPECT_FLOAT_EQ(e->length, 10.0f);
    EXPECT_EQ(e->next->target, 0);
    EXPECT_EQ(r.GetEdgeCount(), 3);
    // Reading sizes the storage to the node count rather than to the initial 10.
    EXPECT_EQ(r.capacity, 3);

    // The words of the chunk, after the identifier: version, count, then per
    // node its ids, its edge count and its edges.
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(kPathGraphChunkId));
    EXPECT_EQ(chunk->ReadInt(), 2);
    EXPECT_EQ(chunk->ReadInt(), 3);
    EXPECT_EQ(chunk->ReadObjectID(), a->GetID());
    EXPECT_EQ(chunk->ReadObjectID(), 0);
    // One edge follows for A: flags 3, difficulty 1.5 and target index 1, which is B.
    EXPECT_EQ(chunk->ReadInt(), 1);
    EXPECT_EQ(chunk->ReadInt(), 3);
    EXPECT_FLOAT_EQ(chunk->ReadFloat(), 1.5f);
    EXPECT_EQ(chunk->ReadInt(), 1);
    // B's ids, 2 edges of 3 words, then C's ids and 0 edges: nothing after.
    EXPECT_EQ(chunk->GetRemainingWords(), 12u);
    DeleteQzStateChunk(chunk);
}

// A chunk written by hand: identifier, version, then `words` (ids as object ids).
struct Word {
    enum Kind { Int, Id, Float } kind;
    // A double holds every 32-bit integer exactly, so one field can carry counts, ids and floats
    // until HandChunk casts them by kind.
    double value;
};
// Nothing is checked here, so malformed counts and targets reach the reader as given. The caller
// deletes the chunk.
QzStateChunk* HandChunk(std::int32_t version, const std::vector<Word>& words) {
    QzStateChunk* chunk = CreateQzStateChunk(1999666);
    chunk->StartWrite();
    chunk->WriteIdentifier(kPathGraphChunkId);
    chunk->WriteInt(version);
    for (const Word& w : words) {
        if (w.kind == Word::Int) chunk->WriteInt(static_cast<std::int32_t>(w.value));
        if (w.kind == Word::Id) chunk->WriteObjectID(static_cast<QZ_ID>(w.value));
        if (w.kind == Word::Float) chunk->WriteFloat(static_cast<float>(w.value));
    }
    chunk->CloseChunk();
    return chunk;
}

TEST_F(PathGraphTest, ReadingChecksWhatTheChunkHolds) {
    Qz3dEntity* a = Frame("A", 0, 0);
    Qz3dEntity* b = Frame("B", 10, 0);
    const double ia = a->GetID(), ib = b->GetID();
    struct Case {
        const char* what;
        std::int32_t version;
        std::vector<Word> words;
        // What ReadFromChunk returns: the node count on success, 0 for data it rejects, and the
        // version number itself for a version it does not read. The version 3 case stores a count
        // of 0, so its result of 3 can only be the version.
        int result;
    } cases[] = {
        {"version 1 has no blockers",
         1,
         {{Word::Int, 2},
          {Word::Id, ia},
          {Word::Int, 1},
          {Word::Int, 3},
          {Word::Float, 1},
          {Word::Int, 1},
          {Word::Id, ib},
          {Word::Int, 0}},
         2},
        {"version 3 is not read", 3, {{Word::Int, 0}}, 3},
        {"negative node count", 2, {{Word::Int, -4}}, 0},
        {"node count beyond the data", 2, {{Word::Int, 1000}, {Word::Id, ia}, {Word::Id, 0}, {Word::Int, 0}}, 0},
        {"target out of range",
         2,
         {{Word::Int, 1},
          {Word::Id, ia},
          {Word::Id, 0},
          {Word::Int, 1},
          {Word::Int, 3},
          {Word::Float, 1},
          {Word::Int, 7}},
         0},
        {"negative target",
         2,
         {{Word::Int, 1},
          {Word::Id, ia},
          {Word::Id, 0},
          {Word::Int, 1},
          {Word::Int, 3},
          {Word::Float, 1},
          {Word::Int, -1}},
         0},
        {"edge count beyond the data", 2, {{Word::Int, 1}, {Word::Id, ia}, {Word::Id, 0}, {Word::Int, 50}}, 0},
        {"no nodes", 2, {{Word::Int, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathGraph g;
        g.AddNode(b);  // what an unread chunk must leave
        QzStateChunk* chunk = HandChunk(c.version, c.words);
        EXPECT_EQ(g.ReadFromChunk(chunk), c.result);
        // Version 1 has no blocker id between entity id and edge count, so both blockers must come
        // out as 0. The edge of the first node targets index 1 before that node's record has been
        // read, so targets are valid against the stored count, not against the nodes read so far.
        if (c.version == 1) {
            EXPECT_EQ(g.GetNode(0)->blockerId, 0);
            EXPECT_EQ(g.GetNode(1)->blockerId, 0);
            EXPECT_EQ(g.GetNode(0)->edges->target, 1);
        } else if (std::string(c.what) == "no nodes") {
            // An empty graph is valid data and replaces the old content. It returns 0 just like
            // rejected data, so only the node count shows the difference.
            EXPECT_EQ(g.GetNodeCount(), 0);
            // Capacity is 1 rather than 0 here; growth works by doubling, and 0 doubled would stay
            // 0.
            EXPECT_EQ(g.capacity, 1);
        } else {
            // Rejected data must leave the graph untouched, even when the fault comes after a
            // node's ids, as with a bad target.
            ASSERT_EQ(g.GetNodeCount(), 1);
            EXPECT_EQ(g.GetNode(0)->entityId, b->GetID());
        }
        DeleteQzStateChunk(chunk);
    }
    QzStateChunk* empty = CreateQzStateChunk(1999666);
    empty->StartWrite();
    // One plain word and no identifier: the reader finds no graph, returns 0 and leaves the
    // initial capacity of 10 alone.
    empty->WriteInt(5);
    empty->CloseChunk();
    PathGraph g;
    EXPECT_EQ(g.ReadFromChunk(empty), 0);
    EXPECT_EQ(g.capacity, 10);
    DeleteQzStateChunk(empty);
}

}  // namespace
