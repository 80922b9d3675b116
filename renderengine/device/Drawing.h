// Internal drawing operations shared by the device, mesh, sprite and scene
// drawing code.
#pragma once

#include "Wy3D/Wy3DRecords.h"

struct WySprite3D;

namespace wy3d {
int TransformVertices(WyDevice* device, int count, WyTransformData* data);
void AddScreenExtents(WyMesh* mesh, WyDevice* device);
int DrawMaterialGroup(WyMesh* mesh, int group, WyDevice* device, WyMoveable* moveable);
int DrawChannels(WyMesh* mesh, WyDevice* device);
int BuildLinePickGeometry(WyMesh* mesh, WyDevice* device, WyMoveable* moveable);
void OrientSprite3D(WySprite3D* sprite, WyDevice* device);
}  // namespace wy3d
