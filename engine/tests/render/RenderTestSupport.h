// The engine started on the OpenGL render engine (Mesa driver) with a
// headless host window, for render-context tests, and small scene helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzRenderContext.h"
#include "QzTestEngine.h"
#include "win/windef.h"

class QzMesh;
class QzMaterial;
class QzTexture;

namespace rendertest {

class Engine : public qztest::Engine {
public:
    Engine(int width = 64, int height = 64);
    // A render context on the host window, made by the render manager.
    QzRenderContext* Context(const char* name = "Test Context");
};

// A window of its own (headless), for more contexts.
HWND NewWindow(int width, int height);

// A cube of half size `h` over 24 vertices and 12 faces (lit, with normals
// and texture coordinates), every face given `material`.
QzMesh* Cube(const char* name, float h, QzMaterial* material);
// A 2x2 texture of one colour (0xAARRGGBB).
QzTexture* SolidTexture(const char* name, std::uint32_t argb);

// The pixels (0x00RRGGBB) of the window as the last frame left them.
std::vector<std::uint32_t> Pixels(HWND hwnd, int* width, int* height);

}  // namespace rendertest
