/*
 * Launches a level scene the first time a test asks for one, then hands out the current scene, and
 * builds file paths inside one temporary folder that all calls share.
 */
#include "GridTestSupport.h"

#include <filesystem>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "zelktest/TestSupport.h"

namespace gridtest {

QzScene* Engine::Scene() {
    if (!level_) {
        level_ = CreateQzLevel("Level");
        QzSetCurrentLevel(level_);
        level_->CreateLevelScene();
        level_->LaunchScene(level_->GetLevelScene(), 0, 0);
    }
    return QzGetCurrentScene();
}

std::string TempFile(const char* name) {
    static zelktest::TempDir dir;
    return (dir / name).string();
}

}  // namespace gridtest
