#include "RenderTestSupport.h"

#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTexture.h"
#include "WyVector.h"
#include "win/winuser.h"

namespace rendertest {

HWND NewWindow(int width, int height) { return qztest::NewShownWindow(width, height); }

namespace {
qztest::EngineOptions Options(int width, int height) {
    qztest::EngineOptions options;
    options.shown = true;
    options.width = width;
    options.height = height;
    return options;
}
}  // namespace

Engine::Engine(int width, int height) : qztest::Engine(Options(width, height)) {}

QzRenderContext* Engine::Context(const char* name) {
    RECT r{};
    GetClientRect(Window(), &r);
    QZRECT rect{r.left, r.top, r.right, r.bottom};
    return QzGetRenderManager()->CreateRenderContext(rect, Window(), name);
}

QzMesh* Cube(const char* name, float h, QzMaterial* material) {
    QzMesh* mesh = CreateQzMesh(const_cast<char*>(name));
    if (!mesh) return nullptr;
    mesh->SetVertexCount(24);
    mesh->SetFaceCount(12);
    const WyVector normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int s = 0; s < 6; ++s) {
        const WyVector n = normals[s];
        const WyVector a = n.x != 0 ? WyVector(0, 1, 0) : WyVector(1, 0, 0);
        const WyVector b = CrossProduct(n, a);
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const float k[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (int i = 0; i < 4; ++i) {
            WyVector p = (n + a * k[i][0] + b * k[i][1]) * h;
            mesh->SetVertexPosition(s * 4 + i, &p);
            mesh->SetVertexNormal(s * 4 + i, &n);
            mesh->SetVertexTextureCoordinates(s * 4 + i, uv[i][0], uv[i][1]);
        }
        const int base = s * 4;
        mesh->SetFaceVertexIndex(s * 2, base, base + 2, base + 1);
        mesh->SetFaceVertexIndex(s * 2 + 1, base, base + 3, base + 2);
        mesh->SetFaceMaterial(s * 2, material);
        mesh->SetFaceMaterial(s * 2 + 1, material);
    }
    mesh->BuildFaceNormals();
    return mesh;
}

QzTexture* SolidTexture(const char* name, std::uint32_t argb) {
    QzTexture* t = CreateQzTexture(const_cast<char*>(name));
    if (!t) return nullptr;
    t->Create(2, 2, 32, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) t->SetPixel(x, y, argb, 0);
    return t;
}

std::vector<std::uint32_t> Pixels(HWND hwnd, int* width, int* height) {
    std::vector<std::uint32_t> px;
    *width = *height = 0;
    WinReadWindowPixels(hwnd, &px, width, height);
    for (auto& p : px) p &= 0xFFFFFFu;
    return px;
}

}  // namespace rendertest
