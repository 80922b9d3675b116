#include "GridTestSupport.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzScene.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"

namespace gridtest {

Engine::Engine() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "GridTestHost";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "GridTestHost", "Host", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    std::string folder = (zelktest::BinDir() / "RenderEngines").string();
    QzParseRenderDll(folder.c_str());
    int index = -1;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) index = i;
    started_ = index >= 0 && QzInit(hwnd_, index, 0) == QZ_OK;
}

Engine::~Engine() {
    if (started_) QzEnd();
    if (hwnd_) DestroyWindow(hwnd_);
}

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
