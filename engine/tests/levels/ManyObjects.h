// A level drawn by a render context on the engine's window, and many
// entities to add to it: shared by the level-size test and benchmark.
#pragma once

#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "win/windef.h"

namespace manyobjects {

// The current level, with its level scene, drawn by a render context.
struct DrawnLevel {
    QzLevel* level = nullptr;
    QzRenderContext* context = nullptr;
    explicit DrawnLevel(HWND window) {
        level = CreateQzLevel("many");
        level->CreateLevelScene();
        QzSetCurrentLevel(level);
        context = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 64}, window, "many");
        if (context) level->AddRenderContext(context, 0);
    }
};

inline std::vector<Qz3dEntity*> Entities(int count) {
    std::vector<Qz3dEntity*> entities;
    for (int i = 0; i < count; ++i) {
        std::string name = "entity " + std::to_string(i);
        entities.push_back(CreateQz3dEntity(name.data()));
    }
    return entities;
}

}  // namespace manyobjects
