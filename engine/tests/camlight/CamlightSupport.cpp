/*
 * Starts the test engine without sound or input devices and gives the camera and light tests their
 * shared helpers. Two of these fetch an entry from the render function table at each call and
 * answer with a zeroed description or 0 when the entry or the object is null. The third puts an
 * entity into a temporary scene, takes it out again and expects its target to follow both ways.
 */
#include "CamlightSupport.h"

#include <gtest/gtest.h>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzScene.h"

#include "Qz2/QzEngine.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzRenderFunctions.h"

namespace camlighttest {

namespace {
qztest::EngineOptions Options() {
    qztest::EngineOptions options;
    // Cameras and lights need neither sound nor input devices.
    options.startFlags = QZSTART_NOSOUND | QZSTART_NODIRECTINPUT;
    return options;
}
}  // namespace

Engine::Engine() : qztest::Engine(Options()) {}

WyLightDesc DescOf(QzLight* light) {
    WyLightDesc d{};
    auto get = QzRenderFunctions().WyLight_GetLightDesc;
    if (get && light && light->GetWyLight()) get(light->GetWyLight(), &d);
    return d;
}

std::uint32_t RenderClassOf(void* wyObject) {
    auto get = QzRenderFunctions().WyObject_GetClassID;
    return (get && wyObject) ? get(static_cast<WyObject*>(wyObject)) : 0;
}

// A failed ASSERT_NE returns from this helper only, so the calling test still goes on to its own
// cleanup.
void ExpectTargetFollowsScene(Qz3dEntity* targeted, Qz3dEntity* target) {
    QzScene* scene = CreateQzScene("scene");
    ASSERT_NE(scene, nullptr);
    targeted->AddToScene(scene, 0);
    EXPECT_NE(targeted->IsInScene(scene, nullptr), 0);
    EXPECT_NE(target->IsInScene(scene, nullptr), 0);
    targeted->RemoveFromScene(scene, 0);
    EXPECT_EQ(targeted->IsInScene(scene, nullptr), 0);
    EXPECT_EQ(target->IsInScene(scene, nullptr), 0);
    QzDestroyObject(scene);
}

}  // namespace camlighttest
