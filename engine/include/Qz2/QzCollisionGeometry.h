// Geometric tests of the collision service: boxes, segments, rays, planes,
// triangles and whole meshes. They work on plain geometry (vertex arrays,
// face records, matrices, boxes); the entity-level tests of the collision
// manager gather that geometry from entities and meshes and call these.
//
// The ray type and the projection axes of the last ray-triangle test are
// process-wide: the tests run on the behavior thread under the engine's
// global lock and are not reentrant. Every caller sets the ray type before
// its own triangle tests.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "WyVector.h"

namespace zcoll {
class Model;
}

// The precision of one side of a collision test; values combine by OR.
enum QZ_GEOMETRICPRECISION : std::int32_t {
    QZ_GEOMETRIC_AUTOMATIC = 0,
    QZ_GEOMETRIC_BOUNDINGBOX = 1,
    QZ_GEOMETRIC_FACES = 2,
    QZ_GEOMETRIC_OPTIMIZED = 4,
};

// Bit 1 rejects a ray parameter t < 0, bit 2 rejects t > 1.
enum QZ_RAYTYPE : std::int32_t {
    QZ_RAYTYPE_LINE = 0,
    QZ_RAYTYPE_RAY = 1,
    QZ_RAYTYPE_SEGMENT = 3,
};

// Outcode bits of a point against a box (0: inside, boundaries included).
enum : std::uint32_t {
    QZ_OUT_XMAX = 0x1,
    QZ_OUT_XMIN = 0x2,
    QZ_OUT_YMAX = 0x4,
    QZ_OUT_YMIN = 0x8,
    QZ_OUT_ZMIN = 0x10,
    QZ_OUT_ZMAX = 0x20,
};

// A read-only view of a mesh's geometry. Vertex positions are the first
// twelve bytes of each vertex record; a face record holds three 16-bit vertex
// indices, a 16-bit flags word, then the face normal at byte 8.
struct QzCollisionMesh {
    const void* vertices = nullptr;
    int vertexStride = 12;
    int vertexCount = 0;
    const void* faces = nullptr;
    int faceStride = 20;
    int faceCount = 0;
    bool lineMode = false;
    // The change stamp of the mesh the arrays belong to, or 0 when they have
    // none. A view taken again with the same non-zero stamp sees the same
    // positions, face indices and counts, so what was kept from the first is
    // used without comparing it with the arrays.
    std::uint64_t changeStamp = 0;

    const WyVector& Vertex(int i) const {
        return *reinterpret_cast<const WyVector*>(static_cast<const std::uint8_t*>(vertices) +
                                                  static_cast<std::ptrdiff_t>(i) * vertexStride);
    }
    const std::uint16_t* FaceIndices(int f) const {
        return reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(faces) +
                                                      static_cast<std::ptrdiff_t>(f) * faceStride);
    }
    WyVector FaceNormal(int f) const;
    // The face's three indices all name existing vertices.
    bool FaceValid(int f) const;
};

// Which test a pair of precisions selects.
enum class QzCollisionMethod {
    None,         // 0 and 7: no collision
    WorldBoxes,   // 1: the two world bounding boxes
    Faces,        // 2, 6: faces against faces
    BoxAgainstB,  // 3, 5 with a holding the box bit: a's local box against b's faces
    BoxAgainstA,  // 3, 5 otherwise: b's local box against a's faces
    Optimized,    // 4: both meshes through the collision kit
};

struct QzCollisionGeometry {
    static QzCollisionMethod SelectMethod(int precisionA, int precisionB);

    static void SetRayType(int type);
    static int GetRayType();
    // Axes (u, v) the last RayFaceIntersection projected on.
    static void GetProjectionAxes(int& u, int& v);

    static std::uint32_t Outcode(const WyVector& p, const WyBbox& box);

    static int SegmentBoxIntersection(const WyVector& p0, const WyVector& p1, const WyBbox& box);
    static int SegmentBoxIntersection(const WyVector& p0, const WyVector& p1, const WyBbox& box, WyVector& hit,
                                      WyVector& normal);
    static int RayBoxIntersection(const WyVector& origin, const WyVector& delta, const WyBbox& box);
    // Line against box; -1 when the origin is inside (hit = origin, normal untouched).
    static int RayBoxIntersection(const WyVector& origin, const WyVector& direction, const WyBbox& box, WyVector& hit,
                                  WyVector& normal);
    static int RayPlaneIntersection(const WyVector& origin, const WyVector& direction, const WyVector& planePoint,
                                    const WyVector& planeNormal, WyVector& hit);
    static int SegmentPlaneIntersection(const WyVector& p0, const WyVector& p1, const WyVector& planePoint,
                                        const WyVector& planeNormal, WyVector& hit);
    // The line p0-p1, limited by the ray type, against a triangle. 0: no hit;
    // 1: the hit lies inside with all edge values negative; 2: non-negative.
    static int RayFaceIntersection(const WyVector& p0, const WyVector& p1, const WyVector* const* triangle,
                                   const WyVector& normal, WyVector& hit, float& t);
    static int RayFaceIntersection(const WyVector& p0, const WyVector& p1, const WyVector& v0, const WyVector& v1,
                                   const WyVector& v2, const WyVector& normal, WyVector& hit, float& t);
    static int FaceFaceIntersection(const WyVector& a0, const WyVector& a1, const WyVector& a2, const WyVector& na,
                                    const WyVector& b0, const WyVector& b1, const WyVector& b2, const WyVector& nb);
    // Box a in its frame against box b in its frame; aToB maps a's frame into
    // b's, bToA back. One box wholly inside the other answers 0.
    static int BoxBoxIntersection(const WyBbox& a, const WyBbox& b, const WyMatrix& aToB, const WyMatrix& bToA);
    static int WorldBoxBoxIntersection(const WyBbox& a, const WyBbox& b);
    static float PointLineSquareDistance(const WyVector& p, const WyVector& a, const WyVector& direction);
    // Not computed: tells the console so and answers 0.
    static float LineLineSquareDistance(const WyVector&, const WyVector&, const WyVector&, const WyVector&);

    // A triangle against an axis-aligned box: a vertex inside, an edge
    // crossing the box, or a box diagonal crossing the triangle (ray type
    // set to segment). Three vertices beyond one side reject at once.
    static int TriangleBoxIntersection(const WyBbox& box, const WyVector& v0, const WyVector& v1, const WyVector& v2,
                                       const WyVector& normal);
    // A box (in the frame whose inverse is boxInverse; identity for a world
    // box) against the faces of a mesh placed by meshWorld. Line-mode or empty
    // meshes give 0.
    static int BoxFaceIntersection(const WyBbox& box, const WyMatrix& boxInverse, const QzCollisionMesh& mesh,
                                   const WyMatrix& meshWorld);
    // Faces of a against faces of b, each mesh placed by its world matrix
    // (w) with its inverse (i) and world bounding box. Answers the number of
    // face pairs tested up to the first contact, 0 without contact. The
    // meshes are only read; a tree of boxes over a's faces is kept between
    // calls for as long as a's positions and face indices stay the same
    // (known from a's change stamp while it stays equal, else by comparing).
    static int FaceFaceIntersection(const QzCollisionMesh& a, const WyMatrix& wa, const WyMatrix& ia,
                                    const WyBbox& worldBoxA, const QzCollisionMesh& b, const WyMatrix& wb,
                                    const WyMatrix& ib, const WyBbox& worldBoxB);
    // The world box of a mesh placed by world (the empty box for no vertices).
    static WyBbox WorldBox(const QzCollisionMesh& mesh, const WyMatrix& world);
    // Builds a kit model of the mesh's faces, each face's index as its id.
    // Answers the kit's result (0 on success).
    static int BuildKitModel(zcoll::Model& model, const QzCollisionMesh& mesh);
    // The kit's rotation (transpose of the upper-left 3x3) and translation
    // (fourth row) of a world matrix.
    static void KitPlacement(const WyMatrix& world, double R[3][3], double T[3]);
    // Both models through the kit in all-contacts mode: 1 with a contact.
    static int OptimizedOptimizedIntersection(const zcoll::Model* a, const WyMatrix& wa, const zcoll::Model* b,
                                              const WyMatrix& wb);
    // Releases the scratch buffer and the kept face trees of the
    // face-against-face test.
    static void FreeScratch();
};
