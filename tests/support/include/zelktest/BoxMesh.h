// The box of BoxGeometry.h as an engine mesh, every face given one material.
#pragma once

#include "Qz2/QzMesh.h"
#include "zelktest/BoxGeometry.h"

namespace zelktest {

inline QzMesh* BoxMesh(const char* name, float hx, float hy, float hz, QzMaterial* material, float ox = 0.0f) {
    QzMesh* mesh = CreateQzMesh(name);
    if (!mesh) return nullptr;
    // The counts come first because the callbacks below write by index, up to vertex 23 and face
    // 11.
    mesh->SetVertexCount(kBoxVertices);
    mesh->SetFaceCount(kBoxFaces);
    BuildBox(
        hx, hy, hz, ox,
        [&](int i, BoxCorner c) {
            mesh->SetVertexPosition(i, &c.position);
            mesh->SetVertexNormal(i, &c.normal);
            mesh->SetVertexTextureCoordinates(i, c.u, c.v);
        },
        [&](int f, int a, int b, int c, const WyVector&) {
            // The side's normal that BuildBox passes is ignored here; the face normals are built
            // in one go after the last face is set.
            mesh->SetFaceVertexIndex(f, a, b, c);
            mesh->SetFaceMaterial(f, material);
        });
    mesh->BuildFaceNormals();
    return mesh;
}

}  // namespace zelktest
