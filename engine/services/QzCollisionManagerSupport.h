// Geometry of entities as the collision and floor managers hand it to the
// geometric tests: mesh views over the render-engine arrays, matrices and
// boxes.
#pragma once

#include <vector>

#include "Qz2/QzCollisionObstacles.h"
#include "Qz2/QzCollisionQueries.h"

class Qz3dEntity;
class QzMesh;
class QzObject;
class QzParameterOut;

namespace qzcoll {

// A read-only view of the mesh's positions and face records (empty for null).
QzCollisionMesh MeshView(QzMesh* mesh);
WyMatrix World(Qz3dEntity* entity);
WyMatrix InverseWorld(Qz3dEntity* entity);
// The entity's box: hierarchical or its own, world or local.
WyBbox Box(Qz3dEntity* entity, int hierarchical, int local);
WyVector Centre(const WyBbox& box);
float HalfLargestExtent(const WyBbox& box);
// The object as a 3D entity (class 33 or derived), else null.
Qz3dEntity* AsEntity(QzObject* object);
Qz3dEntity* EntityOf(QZ_ID id);
// A character stands for its root body part (null without one); any other
// entity for itself.
Qz3dEntity* Tested(Qz3dEntity* entity);
bool IsCharacter(Qz3dEntity* entity);
// The member parameters of a structure value, in member order (null for a
// member that no longer exists; empty for null).
std::vector<QzParameterOut*> Members(QzParameterOut* p);

// One side of a test gathered from an entity; the side points into the view.
struct EntitySide {
    QzCollisionMesh view;
    QzCollisionSide side;
    EntitySide() = default;
    EntitySide(const EntitySide&) = delete;
    EntitySide& operator=(const EntitySide&) = delete;
};
// withModel: the mesh's kit model is built when it has none.
void Gather(Qz3dEntity* entity, EntitySide& out, bool withModel);

// An obstacle's box as the broad phase keeps it: with its hierarchy when it
// collides with it.
class EntityBoxes : public ObstacleBoxSource {
public:
    bool GetObstacleBox(QZ_ID obstacle, WyBbox& box) override;
};

// Adds the elapsed time since start to a time of the frame statistics when
// profiling is on.
class ProfileScope {
public:
    explicit ProfileScope(float* (*field)());
    ~ProfileScope();

private:
    float* (*field_)();
    long long start_ = 0;
};
float* CollisionTime();
float* FloorTime();

}  // namespace qzcoll
