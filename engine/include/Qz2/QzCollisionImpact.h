// The impact description of a detected collision and its geometric part:
// nearest vertices and faces, the impact point and normal, and the distance
// between the two convex models.
#pragma once

#include <cstdint>

#include "Qz2/QzCollisionConvex.h"
#include "Qz2/QzCollisionGeometry.h"

// Which parts of an ImpactDesc to fill.
enum QZ_IMPACTINFO : std::uint32_t {
    QZ_IMPACT_OBSTACLE = 0x1,
    QZ_IMPACT_SUBOBSTACLE = 0x2,
    QZ_IMPACT_TOUCHEDFACE = 0x4,
    QZ_IMPACT_TOUCHINGFACE = 0x8,
    QZ_IMPACT_TOUCHEDVERTEX = 0x10,
    QZ_IMPACT_TOUCHINGVERTEX = 0x20,
    QZ_IMPACT_FREEMATRIX = 0x40,
    QZ_IMPACT_IMPACTPOINT = 0x80,
    QZ_IMPACT_IMPACTNORMAL = 0x100,
    QZ_IMPACT_OWNENTITY = 0x200,
    QZ_IMPACT_DISTANCE = 0x400,
};

// QZ_COLLISIONGROUP: which obstacles a ray query considers.
enum QZ_COLLISIONGROUP : std::int32_t {
    QZ_COLLISIONGROUP_ALL = 0,
    QZ_COLLISIONGROUP_FIXED = 1,
    QZ_COLLISIONGROUP_MOVING = 2,
};

struct ImpactDesc {
    QZ_ID ownEntity = 0;
    QZ_ID obstacle = 0;
    QZ_ID subObstacle = 0;
    std::int32_t touchedVertex = 0;
    std::int32_t touchingVertex = 0;
    std::int32_t touchedFace = 0;
    std::int32_t touchingFace = 0;
    float freeMatrix[4][4] = {};
    WyVector impactPoint;
    WyVector impactNormal;
    WyVector closestPointOnEntity;
    WyVector closestPointOnObstacle;
    float distance = 0;
};

// One side of an impact: its mesh, placement, barycentre (world) and
// cached convex model.
struct QzImpactSide {
    const QzCollisionMesh* mesh = nullptr;
    WyMatrix world;
    WyMatrix inverseWorld;
    WyVector barycentre;
    const ConvexMeshModel* convex = nullptr;
};

// Fills the geometric parts of the description selected by flags (touched
// and touching vertices and faces, impact point and normal, distance and
// closest points). faceReference: the world point the touched face is
// chosen for (the tested entity's barycentre for a character, else the
// touching side's). Parts whose data is missing are left as they were,
// except indices, which become -1 without a mesh.
void QzFillImpactGeometry(std::uint32_t flags, const QzImpactSide& touching, const QzImpactSide& touched,
                          const WyVector& faceReference, ImpactDesc& impact);
