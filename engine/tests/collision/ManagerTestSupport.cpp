/*
 * Starts an engine with a launched level and builds the meshes and entities that tests put into
 * it. The constructor hands its options to the base class, and only if that started does it create
 * the level, make it current, create its scene and launch it. The mesh builders set counts first,
 * then positions and faces, and build normals last, because those are computed from the other two.
 * No builder touches the level; Place wraps a mesh in an entity and adds that.
 */
#include "ManagerTestSupport.h"

#include <cmath>

#include "Qz2/Qz3dObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzPatchMesh.h"
#include "Qz2/QzScene.h"

namespace colltest {

namespace {
qztest::EngineOptions Options() {
    qztest::EngineOptions options;
    options.shown = true;
    return options;
}
}  // namespace

Engine::Engine() : qztest::Engine(Options()) {
    // Without a started engine level_ stays null: Level() then returns null, Launch does nothing
    // and Place skips adding to the level.
    if (!Started()) return;
    level_ = CreateQzLevel("Level");
    QzSetCurrentLevel(level_);
    level_->CreateLevelScene();
    Launch();
}

void Engine::Launch() {
    if (level_) level_->LaunchScene(level_->GetLevelScene(), 0, 0);
}

QzMesh* BoxMeshObject(const char* name, const WyVector& mn, const WyVector& mx) {
    QzMesh* m = CreateQzMesh(name);
    m->SetLitMode(WYMESH_LITMODE_LIT);
    m->SetVertexCount(8);
    // Bits 0, 1 and 2 of the index choose the far side in x, y and z: vertex 5 is (mx.x, mn.y,
    // mx.z). The quads below rely on this numbering.
    for (int i = 0; i < 8; ++i) {
        const WyVector p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        m->SetVertexPosition(i, &p);
    }
    // Wound so that the normals point outward. The first quad, 0 2 3 1, lies at mn.z and goes
    // along +y, then +x, which gives -z. Each quad is split along the diagonal from its first to
    // its third corner.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    m->SetFaceCount(12);
    int f = 0;
    for (const auto& q : quads) {
        m->SetFaceVertexIndex(f++, q[0], q[1], q[2]);
        m->SetFaceVertexIndex(f++, q[0], q[2], q[3]);
    }
    m->BuildFaceNormals();
    m->BuildNormals();
    return m;
}

// Vertices run row by row along x, n + 1 to a row. With half = 2 and n = 8 the step is 0.5, there
// are 81 vertices and 128 faces, and vertex 20 (row 2, column 2) is at (-1, 0, -1). n must be at
// least 1, since the step divides by it.
QzMesh* GridMeshObject(const char* name, float half, int n) {
    QzMesh* m = CreateQzMesh(name);
    m->SetLitMode(WYMESH_LITMODE_LIT);
    m->SetVertexCount((n + 1) * (n + 1));
    const float step = 2 * half / static_cast<float>(n);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const WyVector p(-half + step * static_cast<float>(i), 0, -half + step * static_cast<float>(j));
            m->SetVertexPosition(j * (n + 1) + i, &p);
        }
    m->SetFaceCount(2 * n * n);
    int f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            // Counter-clockwise seen from above: normals face +y.
            m->SetFaceVertexIndex(f++, a, c, b);
            m->SetFaceVertexIndex(f++, b, c, d);
        }
    m->BuildFaceNormals();
    return m;
}

QzPatchMesh* QuadPatchObject(const char* name, const WyVector (&corners)[4], int iterations) {
    QzPatchMesh* patch = CreateQzPatchMesh(name);
    if (!patch) return nullptr;
    // Vecs 0 to 7 are two for each side and 8 to 11 are the interior ones. The loop sets only the
    // first eight; ComputePatchInteriors has to fill the rest before the render mesh is built.
    patch->SetVertVecCount(4, 12);
    patch->SetEdgeCount(4);
    QzPatch quad{};
    quad.type = QZPATCH_QUAD;
    for (int j = 0; j < 4; ++j) {
        const WyVector& from = corners[j];
        const WyVector& to = corners[(j + 1) % 4];
        patch->SetVert(j, &from);
        // Control points at one and two thirds of the way keep a side straight and evenly spaced.
        // Side 3 goes from corner 3 through vecs 6 and 7 back to corner 0.
        const WyVector near = from + (to - from) * (1.0f / 3.0f), far = from + (to - from) * (2.0f / 3.0f);
        patch->SetVec(2 * j, &near);
        patch->SetVec(2 * j + 1, &far);
        const QzPatchEdge edge{j, 2 * j, 2 * j + 1, (j + 1) % 4, 0, -1};
        patch->SetEdge(j, &edge);
        quad.v[j] = j;
        quad.vec[2 * j] = 2 * j;
        quad.vec[2 * j + 1] = 2 * j + 1;
        quad.interior[j] = 8 + j;
        quad.edge[j] = j;
    }
    patch->SetPatchCount(1);
    patch->SetPatch(0, &quad);
    patch->ComputePatchInteriors(0);
    patch->SetIterationCount(iterations);
    patch->BuildRenderMesh();
    return patch;
}

QzMesh* SphereMeshObject(const char* name, float radius, int triangles) {
    // A latitude-longitude sphere: 2 * rings * (segments) faces.
    int rings = 2;
    while (2 * rings * (2 * rings) < triangles) ++rings;
    const int segments = 2 * rings;
    QzMesh* m = CreateQzMesh(name);
    m->SetLitMode(WYMESH_LITMODE_LIT);
    // The seam column is stored twice, at both ends of phi, and each pole is a full row of
    // vertices at one place or nearly so. One of the two faces in each pole cell therefore has
    // next to no area.
    const int vertices = (rings + 1) * (segments + 1);
    m->SetVertexCount(vertices);
    for (int r = 0; r <= rings; ++r) {
        const float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * 3.14159265f * static_cast<float>(s) / static_cast<float>(segments);
            const WyVector p(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                             radius * std::sin(theta) * std::sin(phi));
            m->SetVertexPosition(r * (segments + 1) + s, &p);
        }
    }
    m->SetFaceCount(2 * rings * segments);
    int f = 0;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
            m->SetFaceVertexIndex(f++, a, b, c);
            m->SetFaceVertexIndex(f++, b, d, c);
        }
    m->BuildFaceNormals();
    return m;
}

Qz3dEntity* Place(QzLevel* level, const char* name, QzMesh* mesh, float x, float y, float z) {
    Qz3dObject* e = CreateQz3dObject(name);
    if (mesh) e->SetCurrentMesh(mesh, 1);
    e->SetPosition(x, y, z);
    if (level) level->AddObject(e);
    return e;
}

}  // namespace colltest
