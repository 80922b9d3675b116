// The engine started on the OpenGL render engine with a launched level for
// the collision and floor manager tests, and builders of box and grid meshes.
#pragma once

#include "WyVector.h"
#include "QzTestEngine.h"

class Qz3dEntity;
class QzLevel;
class QzMesh;
class QzPatchMesh;

namespace colltest {

class Engine : public qztest::Engine {
public:
    Engine();
    QzLevel* Level() const { return level_; }
    // Launches the level's scene again (the managers' PostLaunchScene runs).
    void Launch();

private:
    QzLevel* level_ = nullptr;
};

// An axis-aligned box mesh (8 vertices, 12 outward faces) from mn to mx.
QzMesh* BoxMeshObject(const char* name, const WyVector& mn, const WyVector& mx);
// A flat square in y = 0 from (-half, 0, -half) to (half, 0, half) made of
// n x n cells, two faces each, facing +y.
QzMesh* GridMeshObject(const char* name, float half, int n);
// A closed sphere-like mesh of about `triangles` faces of the given radius.
QzMesh* SphereMeshObject(const char* name, float radius, int triangles);
// One quad patch with straight sides through the four corners, tessellated
// with the given iteration count (its render mesh built).
QzPatchMesh* QuadPatchObject(const char* name, const WyVector (&corners)[4], int iterations);
// A 3D object (class 41) with the mesh at (x, y, z), added to the level.
Qz3dEntity* Place(QzLevel* level, const char* name, QzMesh* mesh, float x, float y, float z);

}  // namespace colltest
