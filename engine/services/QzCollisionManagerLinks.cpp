// The link points of the collision and floor managers.
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzFloorManager.h"
#include "WyVector.h"
#include "core/QzLevelLinks.h"

namespace qzscenelink {

QzObject* CollisionRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal, int group) {
    QzCollisionManager* m = QzGetCollisionManager();
    if (!m || !p1 || !p2) return nullptr;
    // The caller names two points; the manager's ray runs from the first
    // along the direction to the second.
    WyVector direction = *p2 - *p1;
    return m->RayIntersection(p1, &direction, point, normal, static_cast<QZ_COLLISIONGROUP>(group));
}

QzObject* FloorRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal) {
    QzFloorManager* m = QzGetFloorManager();
    return m ? m->RayIntersection(p1, p2, point, normal) : nullptr;
}

}  // namespace qzscenelink
