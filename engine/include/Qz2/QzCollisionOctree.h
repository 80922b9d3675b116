// The optional face octree of the collision manager: every face of the 3D
// objects, in world coordinates at build time, sorted into cubic cells;
// segment queries test only the faces of the cells they walk through.
//
// Objects and meshes are named by id. The query asks an OctreeQuerySource to
// bring the segment into an object's frame and to show its mesh; objects or
// meshes gone since the build are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Qz2/QzCollisionGeometry.h"

struct OctreeFace {
    std::int32_t face = 0;
    QZ_ID entity = 0;
    QZ_ID mesh = 0;
    // The id of the last query that tested this face.
    std::int32_t lastRay = 0;
};

struct OctreeCell {
    float centre[3] = {0, 0, 0};
    float halfSize = 0;
    OctreeCell* parent = nullptr;
    // 0x1 leaf; 0x2 walked through by the last query; 0x4 descended through.
    int flags = 0x1;
    // A leaf: its faces (null while empty). An inner cell: eight children;
    // child i lies toward high x with bit 0, high y with bit 1, high z with bit 2.
    std::unique_ptr<std::vector<OctreeFace*>> faces;
    std::unique_ptr<OctreeCell[]> children;

    bool IsLeaf() const { return flags & 0x1; }
    bool Contains(const WyVector& p) const;
    WyBbox Box() const;
};

// One face to sort in at build time, in world coordinates.
struct OctreeFaceInput {
    QZ_ID entity = 0;
    QZ_ID mesh = 0;
    int face = 0;
    WyVector v[3];
    WyVector normal;
};

class OctreeQuerySource {
public:
    virtual ~OctreeQuerySource() = default;
    // The segment in the object's frame and the object's mesh; false when
    // the object or the mesh no longer exists.
    virtual bool Resolve(QZ_ID entity, QZ_ID mesh, const WyVector& start, const WyVector& end, WyVector& localStart,
                         WyVector& localEnd, QzCollisionMesh& view) = 0;
    // Timing of the query's parts: slot 3 the flag reset, 2 the set-up,
    // 1 each cell location, 0 each leaf test.
    virtual void ProfileBegin(int /*slot*/) {}
    virtual void ProfileEnd(int /*slot*/) {}
};

// What a hit tells: the segment parameter, the face, the hit point and the
// face's stored normal, both in the object's frame.
struct OctreeHit {
    float distance = 10000000.0f;
    int face = -1;
    WyVector point;
    WyVector normal;
};

// One wire cube of the debug drawing: a ten-vertex strip (bottom square,
// one vertical edge, top square) and the three other vertical edges.
struct OctreeWireCube {
    WyVector strip[10];
    WyVector edges[3][2];
    float colour[4];
};

class CollisionOctree {
public:
    CollisionOctree();
    ~CollisionOctree();

    // The largest face count of a cell before it splits, and the smallest
    // cell size that may still split (stored as half of it).
    void SetParameters(int maxFacesPerCell, float minCellSize);
    int MaxFacesPerCell() const { return maxFaces_; }
    float MinHalfSize() const { return minHalf_; }

    // Replaces the octree. bounds: the union of the world boxes of the
    // objects without parent; the root is the cube of its largest extent
    // anchored at its minimum corner.
    void Build(const WyBbox& bounds, const std::vector<OctreeFaceInput>& faces);
    void Destroy();

    // The object of the nearest hit in the first cell along the segment
    // that has one; 0 without an octree or a hit.
    QZ_ID RayIntersection(const WyVector& start, const WyVector& end, OctreeQuerySource& source, OctreeHit& hit);

    // Adds the cell count and the face references of the leaves; answers a
    // memory estimate in bytes. Without an octree: 0, counts unchanged.
    int GetOctreeSize(int* cellCount, int* faceReferenceCount) const;

    // The cubes the debug drawing shows: the root always, other cells when
    // the last query walked or descended through them.
    std::vector<OctreeWireCube> DebugCubes() const;

    const OctreeCell* Root() const { return root_.get(); }
    int FaceCount() const { return static_cast<int>(faces_.size()); }

private:
    void Insert(OctreeCell* cell, OctreeFace* face, const OctreeFaceInput& tri);
    void Dispatch(OctreeCell* cell, OctreeFace* face, const OctreeFaceInput& tri);
    OctreeCell* Locate(OctreeCell* from, const WyVector& p);
    QZ_ID TestLeaf(OctreeCell* leaf, const WyVector& start, const WyVector& end, OctreeQuerySource& source,
                   OctreeHit& hit);

    int maxFaces_ = 1;
    float minHalf_ = 1.0f;
    int rayId_ = 0;
    std::unique_ptr<OctreeCell> root_;
    std::vector<std::unique_ptr<OctreeFace>> faces_;
    // The construction triangles, alive only during Build.
    const std::vector<OctreeFaceInput>* building_ = nullptr;
};
