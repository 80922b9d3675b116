/*
 * Starts the shared test engine with a shown window and supplies the pieces render tests build on:
 * contexts that cover the window's client area, cubes, and 2x2 one-colour textures. Pixels then
 * reads a drawn frame back from a window, so a test can go from scene to colours without touching
 * the device.
 */
#include "RenderTestSupport.h"

#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTexture.h"
#include "WyVector.h"
#include "win/winuser.h"
#include "zelktest/BoxMesh.h"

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

QzMesh* Cube(const char* name, float h, QzMaterial* material) { return zelktest::BoxMesh(name, h, h, h, material); }

QzTexture* SolidTexture(const char* name, std::uint32_t argb) {
    QzTexture* t = CreateQzTexture(const_cast<char*>(name));
    // A texture that could not be created is passed on as null, so callers check the result.
    if (!t) return nullptr;
    t->Create(2, 2, 32, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) t->SetPixel(x, y, argb, 0);
    return t;
}

std::vector<std::uint32_t> Pixels(HWND hwnd, int* width, int* height) {
    std::vector<std::uint32_t> px;
    *width = *height = 0;
    // Width and height are already zero here, so a read that writes nothing yields 0 x 0 and no
    // pixels.
    WinReadWindowPixels(hwnd, &px, width, height);
    // Clears the top byte: 0xFF0080FF becomes 0x000080FF.
    for (auto& p : px) p &= 0xFFFFFFu;
    return px;
}

}  // namespace rendertest
