// Calls from levels, scenes and places into the subsystems built beside
// or on top of them (render contexts, 3D entities, the collision and floor
// managers, the attribute manager).
//
// Each function is defined by the subsystem that owns the operation named
// in its comment. The declarations are weak: while the owning subsystem is
// not linked into the library the reference stays null and the step is
// skipped, as it would be for a level that holds no such object.
#pragma once

#include "Qz2/QzTypes.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

struct WyBbox;
struct WyVector;

namespace qzscenelink {

// Render contexts.
QZ_LINKED_LATER void RenderContextAddObject(QzObject* context, QzObject* object);     // QzRenderContext::AddObject
QZ_LINKED_LATER void RenderContextRemoveObject(QzObject* context, QzObject* object);  // QzRenderContext::RemoveObject

// 3D entities.
QZ_LINKED_LATER void EntitySetReferencePlace(QzObject* entity, QzObject* place);  // Qz3dEntity::SetReferencePlace
// Qz3dEntity::GetBoundingBox(box, local); non-zero when the entity has one.
QZ_LINKED_LATER int EntityGetBoundingBox(QzObject* entity, WyBbox* box, int local);

// Ray tests of the collision manager (collision group `group`) and of the
// floor manager; the entity hit or null. `normal` may be null.
QZ_LINKED_LATER QzObject* CollisionRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal,
                                                   int group);
QZ_LINKED_LATER QzObject* FloorRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal);

// The attribute manager's scene lists.
QZ_LINKED_LATER void AttributeRebuildSceneLists(QzScene* scene);                          // RebuildSceneLists
QZ_LINKED_LATER void AttributeAddObjectToSceneLists(QzBeObject* object, QzScene* scene);  // AddObjectToSceneLists
QZ_LINKED_LATER void AttributeRemoveObjectFromSceneLists(QzBeObject* object, QzScene* scene);
// RemapStateChunkTypes: `chunk` is positioned at its attribute block.
QZ_LINKED_LATER void AttributeRemapStateChunkTypes(QzStateChunk* chunk);

}  // namespace qzscenelink
