// The smallest program that plays a composition with the engine: it starts
// the engine on a window, loads the composition named on its command line
// into a level and runs and draws frames. Run it from the program folder,
// where the engine finds its render engine, plug-ins and building blocks:
//     cd build/bin && ./play sample.qcp
#include <cstdio>

#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "win/winuser.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 600;

// A composition saved with its level brings it; other objects go into a new
// level with its own scene.
QzLevel* LevelOf(QzObjectArray& objects) {
    for (objects.Reset(); !objects.EndOfList(); objects.Next()) {
        if (objects.GetData()->GetClassID() == QZCID_LEVEL) return static_cast<QzLevel*>(objects.GetData());
    }
    QzLevel* level = CreateQzLevel("level");
    level->CreateLevelScene();
    return level;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: play <composition.qcp>\n");
        return 2;
    }
    HWND window = CreateWindowEx(0, "STATIC", "play", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                 nullptr, nullptr);
    QzParseRenderDll("RenderEngines");  // the render engines, found before the engine starts
    if (QzInit(window, 0, 0) != QZ_OK) return 1;
    QzParsePluginDll("Plugins");   // the composition reader
    QzParseDll("BuildingBlocks");  // the building blocks the scripts use
    QzRenderContext* context = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, kWidth, kHeight}, window, "view");
    QzObjectArray objects;
    if (!context || QzLoad(argv[1], nullptr, &objects, 0) != QZ_OK) {
        std::fprintf(stderr, "play: cannot read %s\n", argv[1]);
        QzEnd();
        return 1;
    }
    QzLevel* level = LevelOf(objects);
    QzSetCurrentLevel(level);
    level->AddRenderContext(context, 0);
    for (objects.Reset(); !objects.EndOfList(); objects.Next()) {
        if (objects.GetData() != level) level->AddObject(objects.GetData());
    }
    level->LaunchScene(nullptr, 1, 0);
    QzPlay();
    for (int frame = 0; frame < kFrames; ++frame) {
        QzProcess();         // the behaviors run
        context->Render(1);  // the frame is drawn
    }
    QzEnd();
    DestroyWindow(window);
    return 0;
}
