#include "MessageTestSupport.h"

#include "Qz2/QzEngine.h"
#include "kernel_fixtures.h"

namespace msgtest {

std::map<QZ_ID, QzObject*>& Characters() {
    static std::map<QZ_ID, QzObject*> table;
    return table;
}

World::World() {
    level = CreateQzLevel("Level");
    scene = CreateQzScene("Scene");
    QzSetCurrentLevel(level);
    level->AddScene(scene);
    level->LaunchScene(scene, 0, 0);
}

World::~World() { QzSetCurrentLevel(nullptr); }

void World::Add(QzObject* object, bool active) {
    scene->AddObjectToScene(object, 0);
    scene->SetObjectFlags(object, active ? 0x8 : 0x0);
}

}  // namespace msgtest

namespace {

// The body parts' characters, as set by the tests, over the kernel tests'
// render manager.
class MessageScene : public kerneltest::FakeRenderManager {
public:
    QzObject* BodyPartGetCharacter(QzObject* bodyPart) override {
        auto& table = msgtest::Characters();
        auto it = table.find(bodyPart->GetID());
        return it == table.end() ? nullptr : it->second;
    }
};

// For the whole program, over the kernel fixtures' stand-in, and never
// removed (see kernel_fixtures.cpp).
struct Installer {
    Installer() { QzInstallSceneServices(new MessageScene); }
} gInstaller;

}  // namespace
