// The path graph: nodes, edges, the A* search and the saved form.
#include "paramui/PathGraph.h"

#include <cstring>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"

namespace {

// Gives null both for a null object and for one that is not a 3D entity, so a dead id and an id of
// the wrong kind look the same to callers.
Qz3dEntity* AsEntity(QzObject* object) {
    return object && QzIsChildClassOf(object, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(object) : nullptr;
}

QZ_ID IdOf(Qz3dEntity* entity) { return entity ? entity->GetID() : 0; }

// The open list of a search: a doubly linked list ordered by ascending f.
struct OpenEntry {
    PathNode* node;
    OpenEntry* prev;
    OpenEntry* next;
};

// Keeps PATHNODE_OPEN set on a node exactly while the node has an entry here, so FindPath can tell
// membership from the flag without walking the list. The entries belong to the list, the nodes to
// the graph.
class OpenList {
public:
    ~OpenList() {
        while (head_) {
            OpenEntry* next = head_->next;
            delete head_;
            head_ = next;
        }
    }
    bool Empty() const { return head_ == nullptr; }
    // Before the first entry whose key is strictly greater: among equal keys
    // the earlier one is taken first.
    void Insert(PathNode* node) {
        node->searchFlags |= PATHNODE_OPEN;
        OpenEntry* e = new OpenEntry{node, nullptr, nullptr};
        OpenEntry* at = head_;
        OpenEntry* before = nullptr;
        // Walks past equal keys as well: with 2, 5, 9 in the list, a new 5 goes between the old 5
        // and the 9.
        while (at && !(at->node->f > node->f)) {
            before = at;
            at = at->next;
        }
        e->prev = before;
        e->next = at;
        if (before)
            before->next = e;
        else
            head_ = e;
        if (at) at->prev = e;
    }
    // Needs a non-empty list, since the head is read without a test; FindPath asks Empty() first.
    PathNode* PopFirst() {
        OpenEntry* e = head_;
        head_ = e->next;
        if (head_) head_->prev = nullptr;
        PathNode* n = e->node;
        delete e;
        n->searchFlags &= ~PATHNODE_OPEN;
        return n;
    }

private:
    OpenEntry* head_ = nullptr;
};

// A graph read from a chunk before it replaces anything.
struct ReadEdge {
    std::uint32_t flags;
    float difficulty;
    std::int32_t target;
};
struct ReadNode {
    QZ_ID entity, blocker;
    std::vector<ReadEdge> edges;
};

}  // namespace

PathGraph::PathGraph() : nodes(new PathNode[10]()), nodeCount(0), edgeCount(0), capacity(10), editInfo(nullptr) {}

PathGraph::~PathGraph() { FreeAll(); }

void PathGraph::FreeNodeEdges(PathNode& node) {
    PathEdge* e = node.edges;
    while (e) {
        PathEdge* next = e->next;
        FreeEdge(e);
        e = next;
    }
    node.edges = nullptr;
}

// Leaves nodes null and capacity zero. Reserve copes with that because it falls back to the exact
// count when doubling gives too little. Each edge goes through FreeEdge, so edgeCount drops along
// with the lists.
void PathGraph::FreeAll() {
    for (int i = 0; i < nodeCount; ++i) FreeNodeEdges(nodes[i]);
    delete[] nodes;
    nodes = nullptr;
    nodeCount = 0;
    capacity = 0;
}

// Creation and FreeEdge are the two places that change edgeCount, so edges must be made and freed
// through this pair for the count to stay right.
PathEdge* PathGraph::NewEdge(std::int32_t target, float difficulty, float length) {
    ++edgeCount;
    return new PathEdge{target, PATHEDGE_OPEN, length, difficulty, nullptr};
}

void PathGraph::FreeEdge(PathEdge* edge) {
    --edgeCount;
    delete edge;
}

// Growing moves the nodes to a new array, so any PathNode pointer taken before the call may dangle
// afterwards. The edge lists are not copied: the new nodes take over the same list heads, and
// deleting the old array leaves those lists alone.
void PathGraph::Reserve(int n) {
    if (nodeCount + n <= capacity) return;
    int grown = capacity * 2;
    if (grown < nodeCount + n) grown = nodeCount + n;  // a single doubling may not be enough for n > capacity
    PathNode* array = new PathNode[grown]();
    for (int i = 0; i < nodeCount; ++i) array[i] = nodes[i];
    delete[] nodes;
    nodes = array;
    capacity = grown;
}

int PathGraph::GetNodeIndex(QZ_ID entity) const {
    for (int i = 0; i < nodeCount; ++i)
        if (nodes[i].entityId == entity) return i;
    return -1;
}

PathNode* PathGraph::FindNode(QZ_ID entity) {
    int i = GetNodeIndex(entity);
    return i < 0 ? nullptr : &nodes[i];
}

// Looking up a node whose entity is gone removes that node. The pointer passed in then refers to
// whichever node moved into its slot, and indices above it have shifted, so callers must drop both
// after a null result.
Qz3dEntity* PathGraph::GetNodeEntity(PathNode* node) {
    if (!node) return nullptr;
    Qz3dEntity* entity = AsEntity(QzGetObject(node->entityId));
    if (!entity) RemoveNode(node->entityId);
    return entity;
}

// Returns null when the entity already has a node, so each id added this way appears once. The
// position is not read here; Refresh fills it in.
PathNode* PathGraph::AddNode(Qz3dEntity* entity) {
    QZ_ID id = IdOf(entity);
    if (FindNode(id)) return nullptr;
    Reserve(1);
    PathNode& n = nodes[nodeCount++];
    n = PathNode{};
    n.entityId = id;
    return &n;
}

PathEdge* PathGraph::AddEdge(Qz3dEntity* from, Qz3dEntity* to, float difficulty) {
    if (from == to) return nullptr;
    if (!FindNode(IdOf(from))) AddNode(from);
    if (!FindNode(IdOf(to))) AddNode(to);
    // Looked up again after both AddNode calls, because the second one may have moved the array
    // and left an earlier pointer dangling.
    PathNode* source = FindNode(IdOf(from));
    int target = GetNodeIndex(IdOf(to));
    if (!source || target < 0) return nullptr;
    // Walks the links rather than the edges, so the same loop finds a duplicate target and ends on
    // the link where the new edge is appended, also when the list is empty.
    PathEdge** tail = &source->edges;
    for (; *tail; tail = &(*tail)->next)
        if ((*tail)->target == target) return nullptr;
    *tail = NewEdge(target, difficulty, Distance(source, &nodes[target]));
    return *tail;
}

// Edges name their targets by index, so closing the gap in the array means rewriting the edges of
// every node. Removing node 2 of five frees the edges that lead to 2 and turns targets 3 and 4
// into 2 and 3.
void PathGraph::RemoveNode(QZ_ID entity) {
    int removed = GetNodeIndex(entity);
    if (removed < 0) return;
    FreeNodeEdges(nodes[removed]);
    for (int i = removed; i + 1 < nodeCount; ++i) nodes[i] = nodes[i + 1];
    --nodeCount;
    // The last slot still holds the same edge list as the slot before it, or the freed list if the
    // last node was the one removed. Clearing it leaves one owner for each list.
    nodes[nodeCount] = PathNode{};
    for (int i = 0; i < nodeCount; ++i) {
        PathEdge** link = &nodes[i].edges;
        while (*link) {
            PathEdge* e = *link;
            if (e->target == removed) {
                *link = e->next;
                FreeEdge(e);
                continue;
            }
            if (e->target > removed) --e->target;
            link = &e->next;
        }
    }
}

void PathGraph::RemoveEdge(Qz3dEntity* from, Qz3dEntity* to) {
    PathNode* source = FindNode(IdOf(from));
    int target = GetNodeIndex(IdOf(to));
    if (!source || target < 0) return;
    PathEdge** link = &source->edges;
    while (*link) {
        PathEdge* e = *link;
        if (e->target == target) {
            *link = e->next;
            FreeEdge(e);
        } else {
            link = &e->next;
        }
    }
}

void PathGraph::RemoveSelfLinks() {
    for (int i = 0; i < nodeCount; ++i) {
        PathEdge** link = &nodes[i].edges;
        while (*link) {
            PathEdge* e = *link;
            if (e->target == i) {
                *link = e->next;
                FreeEdge(e);
            } else {
                link = &e->next;
            }
        }
    }
}

// Works in three passes: drop nodes without a live entity, read the positions, then measure the
// edges. Lengths need both end points up to date, so they cannot be computed in the pass that
// reads positions. Returns the number of nodes left.
int PathGraph::Refresh() {
    for (int i = 0; i < nodeCount;) {
        // The index stays put after a removal because the next node has moved into this slot.
        if (!AsEntity(QzGetObject(nodes[i].entityId))) {
            RemoveNode(nodes[i].entityId);
            continue;
        }
        ++i;
    }
    for (int i = 0; i < nodeCount; ++i)
        AsEntity(QzGetObject(nodes[i].entityId))->GetPosition(&nodes[i].position, nullptr);
    for (int i = 0; i < nodeCount; ++i)
        for (PathEdge* e = nodes[i].edges; e; e = e->next) e->length = Distance(&nodes[i], &nodes[e->target]);
    return nodeCount;
}

float PathGraph::Distance(const PathNode* a, const PathNode* b) const { return Magnitude(a->position - b->position); }

// An A* search: g is the cost from the start, h the straight distance to the goal, and f their sum
// orders the open list. Costs use the stored lengths and positions, so entities that have moved
// count only after a Refresh. Returns the first entity after the start, or null when there is no
// route.
Qz3dEntity* PathGraph::FindPath(Qz3dEntity* start, Qz3dEntity* goal, QzGroup* path, int traversal, int honourBlockers) {
    const std::uint32_t mask = traversal ? PATHEDGE_MASK1 : PATHEDGE_MASK2;
    PathNode* first = FindNode(IdOf(start));
    PathNode* last = FindNode(IdOf(goal));
    if (!first || !last) return nullptr;

    first->g = 0.0f;
    first->h = Distance(first, last);
    first->f = first->h + first->g;
    first->parent = nullptr;
    bool found = false;
    {
        // The inner scope destroys the list, with any entries left over by the early break, before
        // the search flags are cleared.
        OpenList open;
        open.Insert(first);
        while (!open.Empty()) {
            PathNode* n = open.PopFirst();
            if (n == last) {
                found = true;
                break;
            }
            for (PathEdge* e = n->edges; e; e = e->next) {
                if (!(e->flags & mask)) continue;
                PathNode* m = &nodes[e->target];
                // The test is made on entering a node, so a blocked goal cannot be reached either,
                // while a blocked start does not stop the search.
                if (honourBlockers && m->blockerId != 0) continue;
                // Difficulty scales the length: an edge of length 10 and difficulty 2, left from a
                // node with g 5, gives a cost of 25.
                float cost = e->difficulty * e->length + n->g;
                // Nonzero flags mean this search has already met the node, so g is valid and only
                // a cheaper route may replace it. With zero flags, g may be left from an earlier
                // search and is not compared.
                if (m->searchFlags != 0 && !(cost < m->g)) continue;
                m->parent = n;
                m->g = cost;
                m->h = Distance(m, last);
                m->f = m->h + m->g;
                m->searchFlags &= ~PATHNODE_CLOSED;
                if (!(m->searchFlags & PATHNODE_OPEN)) open.Insert(m);
            }
            n->searchFlags |= PATHNODE_CLOSED;
        }
    }
    // The next search takes zero flags to mean unvisited, so they are reset whether or not a path
    // was found.
    for (int i = 0; i < nodeCount; ++i) nodes[i].searchFlags = 0;
    if (!found) return nullptr;

    if (path) {
        // Follows the parents back from the goal and puts each entity in front, which turns the
        // order round. The start has no parent and ends the loop.
        for (PathNode* n = last; n->parent; n = n->parent)
            if (auto* be = AsEntity(QzGetObject(n->entityId))) path->AddObjectFront(be);
        // Read before the start is put in front, so the result is the first step and not the start
        // itself.
        Qz3dEntity* next = AsEntity(path->GetObjectA(0));
        if (Qz3dEntity* s = AsEntity(QzGetObject(first->entityId))) path->AddObjectFront(s);
        return next;
    }
    if (first == last) return nullptr;
    // For a route A, B, C the walk begins at C, moves to B and stops there because B's parent is
    // the start; B is returned.
    PathNode* n = last;
    while (n->parent && n->parent != first) n = n->parent;
    return n->parent == first ? AsEntity(QzGetObject(n->entityId)) : nullptr;
}

// Field order and widths must match ReadFromChunk: a node is two ids and an edge count, an edge is
// flags, difficulty and target. Lengths are left out because Refresh measures them again after
// loading.
void PathGraph::WriteToChunk(QzStateChunk* chunk) {
    if (!chunk) return;
    RemoveSelfLinks();
    chunk->StartWrite();
    chunk->WriteIdentifier(kPathGraphChunkId);
    chunk->WriteInt(kPathGraphVersion);
    chunk->WriteInt(nodeCount);
    for (int i = 0; i < nodeCount; ++i) {
        chunk->WriteObjectID(nodes[i].entityId);
        chunk->WriteObjectID(nodes[i].blockerId);
        int edges = 0;
        for (PathEdge* e = nodes[i].edges; e; e = e->next) ++edges;
        chunk->WriteInt(edges);
        for (PathEdge* e = nodes[i].edges; e; e = e->next) {
            chunk->WriteInt(static_cast<std::int32_t>(e->flags));
            chunk->WriteFloat(e->difficulty);
            chunk->WriteInt(e->target);
        }
    }
    chunk->CloseChunk();
}

// Reads into a temporary copy first, so a bad chunk leaves the current graph untouched. Returns 0
// for a missing or malformed chunk, the version number for one it does not know, and otherwise the
// number of nodes Refresh kept.
int PathGraph::ReadFromChunk(QzStateChunk* chunk) {
    if (!chunk) return 0;
    chunk->StartRead();
    if (!chunk->SeekIdentifier(kPathGraphChunkId)) return 0;
    if (chunk->GetRemainingWords() < 2) return 0;
    std::int32_t version = chunk->ReadInt();
    if (version != 1 && version != 2) return version;
    // The chunk comes from a file: counts and targets are checked before
    // anything of the graph is replaced.
    const std::uint32_t wordsPerNode = version == 2 ? 3 : 2;
    std::int32_t count = chunk->ReadInt();
    // Bounds the allocation below by the size of the chunk: 100 nodes of version 2 need at least
    // 300 words. The 64-bit product cannot wrap for a large count.
    if (count < 0 || static_cast<std::uint64_t>(count) * wordsPerNode > chunk->GetRemainingWords()) return 0;
    std::vector<ReadNode> read(static_cast<std::size_t>(count));
    for (ReadNode& n : read) {
        if (chunk->GetRemainingWords() < wordsPerNode) return 0;
        n.entity = chunk->ReadObjectID();
        n.blocker = version == 2 ? chunk->ReadObjectID() : 0;
        std::int32_t edges = chunk->ReadInt();
        if (edges < 0 || static_cast<std::uint64_t>(edges) * 3 > chunk->GetRemainingWords()) return 0;
        n.edges.resize(static_cast<std::size_t>(edges));
        for (ReadEdge& e : n.edges) {
            e.flags = static_cast<std::uint32_t>(chunk->ReadInt());
            e.difficulty = chunk->ReadFloat();
            e.target = chunk->ReadInt();
            // Targets are used as array indices without further tests in Refresh and FindPath, so
            // one outside the node range rejects the whole chunk.
            if (e.target < 0 || e.target >= count) return 0;
        }
    }

    FreeAll();
    capacity = count > 0 ? count : 1;
    nodes = new PathNode[capacity]();
    nodeCount = count;
    for (int i = 0; i < count; ++i) {
        nodes[i].entityId = read[static_cast<std::size_t>(i)].entity;
        nodes[i].blockerId = read[static_cast<std::size_t>(i)].blocker;
        PathEdge** tail = &nodes[i].edges;
        for (const ReadEdge& r : read[static_cast<std::size_t>(i)].edges) {
            PathEdge* e = NewEdge(0, 1.0f, 0.0f);
            e->flags = r.flags;
            e->difficulty = r.difficulty;
            e->target = r.target;
            *tail = e;
            tail = &e->next;
        }
    }
    // Must come before Refresh, which may renumber nodes; the edges are still as they were read at
    // this point.
    RemoveSelfLinks();
    return Refresh();
}

// The parameter holds the graph's address as raw bytes, so its size is tested before copying and a
// behavior with nothing stored gives null.
PathGraph* GetBehaviorPathGraph(QzBehavior* behavior) {
    if (!behavior) return nullptr;
    QzParameterLocal* local = behavior->GetLocalParameter(0);
    if (!local || local->GetDataSize() < static_cast<int>(sizeof(PathGraph*))) return nullptr;
    void* data = behavior->GetLocalParameterReadDataPtr(0);
    if (!data) return nullptr;
    PathGraph* graph = nullptr;
    std::memcpy(&graph, data, sizeof graph);
    return graph;
}

void SetBehaviorPathGraph(QzBehavior* behavior, PathGraph* graph) {
    if (behavior) behavior->SetLocalParameterValue(0, &graph, static_cast<int>(sizeof graph));
}

int NodalPathAttributeType() {
    QzAttributeManager* manager = QzGetAttributeManager();
    if (!manager) return -1;
    return manager->RegisterNewAttributeType("Nodal Path", QzGUID{0x4d082c90, 0x0c8339a2}, QZCID_BEOBJECT, 0);
}
