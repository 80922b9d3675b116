// The path graph: a directed, weighted graph whose nodes are 3D frames of a
// scene, searched with A*, saved into a state chunk and shared by pointer
// with the path-finding behavior that owns it.
//
// The behavior, the editor and this library each allocate and free parts of
// the graph, so every allocation (the graph, its node array, its edges) goes
// through the process's global new and delete.
//
// PathGraph, PathNode and PathEdge held 32-bit pointers in their first form
// (20, 44 and 20 bytes); here the pointers are native and the records widen.
// The saved form (chunk identifier 2000666) holds no pointer and stays exact.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "WyVector.h"

class Qz3dEntity;
class QzGroup;
namespace paramui {
struct PathEditInfo;
}

// The prototype of the path-finding behavior that owns a graph.
inline constexpr QzGUID PATH_FINDING_BEHAVIOR_GUID{0x435b3d9c, 0x3a8e41f6};
// The chunk identifier of a saved graph, its current version, and the class
// id of the temporary chunk through which the editor copies a graph.
inline constexpr std::uint32_t kPathGraphChunkId = 2000666;
inline constexpr std::int32_t kPathGraphVersion = 2;
inline constexpr QZ_CLASSID kPathGraphCopyChunkClass = 1999666;

// Edge flags: open for searches with traversal mask 1 (bit 0) or 2 (bit 1).
enum : std::uint32_t {
    PATHEDGE_MASK1 = 1,
    PATHEDGE_MASK2 = 2,
    PATHEDGE_OPEN = 3,
};
// Node search flags, zero between searches.
enum : std::uint32_t {
    PATHNODE_OPEN = 1,
    PATHNODE_CLOSED = 2,
};

struct PathEdge {
    std::int32_t target;  // index of the destination node
    std::uint32_t flags;
    float length;      // distance between the cached positions of both ends
    float difficulty;  // multiplier of the length in the search cost
    PathEdge* next;    // next edge of the same source node
};

struct PathNode {
    PathEdge* edges;  // outgoing edges in creation order
    QZ_ID entityId;
    QZ_ID blockerId;   // non-zero closes the node to searches that honour blockers
    float g, h, f;     // search scratch
    PathNode* parent;  // search scratch
    std::uint32_t searchFlags;
    WyVector position;  // world position cached by Refresh
};

class PathGraph {
public:
    PathGraph();
    ~PathGraph();
    PathGraph(const PathGraph&) = delete;
    PathGraph& operator=(const PathGraph&) = delete;

    void Reserve(int n);
    int GetNodeCount() const { return nodeCount; }
    int GetEdgeCount() const { return edgeCount; }
    PathNode* GetNode(int index) { return &nodes[index]; }
    int GetNodeIndex(QZ_ID entity) const;
    PathNode* FindNode(QZ_ID entity);
    // The node's entity; a node whose entity is gone is removed (null).
    Qz3dEntity* GetNodeEntity(PathNode* node);

    PathNode* AddNode(Qz3dEntity* entity);
    PathEdge* AddEdge(Qz3dEntity* from, Qz3dEntity* to, float difficulty);
    void RemoveNode(QZ_ID entity);
    void RemoveEdge(Qz3dEntity* from, Qz3dEntity* to);
    void RemoveSelfLinks();
    int Refresh();
    float Distance(const PathNode* a, const PathNode* b) const;

    // A* from start to goal over the edges open for the traversal mask (1
    // when `traversal` is non-zero, else 2); `honourBlockers` closes blocked
    // nodes. Answers the entity that follows the start on the route, null
    // when there is none; a given group receives the route start to goal.
    Qz3dEntity* FindPath(Qz3dEntity* start, Qz3dEntity* goal, QzGroup* path, int traversal, int honourBlockers);

    void WriteToChunk(QzStateChunk* chunk);
    // The node count read; 0 when the chunk holds no graph (or a damaged
    // one), or the version number it does not read; the graph is unchanged
    // unless the count is answered.
    int ReadFromChunk(QzStateChunk* chunk);

    // The one way edges are made: flags 3, no successor, counted.
    PathEdge* NewEdge(std::int32_t target, float difficulty, float length);
    void FreeEdge(PathEdge* edge);

    // Fields in the order of the shared record.
    PathNode* nodes;
    std::int32_t nodeCount;
    std::int32_t edgeCount;
    std::int32_t capacity;
    paramui::PathEditInfo* editInfo;

private:
    void FreeNodeEdges(PathNode& node);
    void FreeAll();
};

// The graph a path-finding behavior holds in local parameter 0 (null when
// the local is missing or too small for a pointer), and the writing of a
// graph there: the pointer takes sizeof(void*) bytes where it took four.
PathGraph* GetBehaviorPathGraph(QzBehavior* behavior);
void SetBehaviorPathGraph(QzBehavior* behavior, PathGraph* graph);
// The attribute type "Nodal Path" (registered when missing), through which
// the owner of the behavior shares the same pointer.
int NodalPathAttributeType();
