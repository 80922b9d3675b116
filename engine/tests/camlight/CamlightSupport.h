// The engine started on the OpenGL render engine for one camera or light
// test, and small helpers over the render-engine light.
#pragma once

#include <cstdint>

#include "Wy3D/Wy3DRecords.h"
#include "QzTestEngine.h"

class Qz3dEntity;
class QzLight;

namespace camlighttest {

class Engine : public qztest::Engine {
public:
    Engine();
};

// The description straight from the render-engine light.
WyLightDesc DescOf(QzLight* light);
// The render-engine class id of an engine object's moveable.
std::uint32_t RenderClassOf(void* wyObject);
// `targeted`, already aimed at `target`, takes its target into a scene
// with it and out again.
void ExpectTargetFollowsScene(Qz3dEntity* targeted, Qz3dEntity* target);

}  // namespace camlighttest
