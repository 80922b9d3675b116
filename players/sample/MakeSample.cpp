// Makes the player folder's compositions and failure bitmaps:
//     make_sample <player folder>
// It starts the engine headless on the folder's render engine, with the
// folder's file loader and building blocks.
#include <cstdio>
#include <cstring>
#include <string>

#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "SampleScene.h"
#include "win/windows.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <player folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    // Later paths are made by plain joining, so "out" has to become "out/" for "out/sample.qcp" to
    // land inside the folder.
    if (folder.back() != '/') folder += '/';
    WinSetBackend(WinBackend::Headless);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MakeSample";
    RegisterClass(&wc);
    HWND host =
        CreateWindowEx(0, "MakeSample", "Make Sample", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    QzParseRenderDll((folder + "RenderEngines").c_str());
    int engine = -1;
    // With no match the index stays -1; with several the last one wins, as the loop does not stop
    // at the first.
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) engine = i;
    // The index is tested first, so QzInit is not reached with -1.
    if (engine < 0 || QzInit(host, engine, QZSTART_NOSOUND | QZSTART_NODIRECTINPUT) != QZ_OK) {
        std::fprintf(stderr, "make_sample: the engine does not start on %sRenderEngines\n", folder.c_str());
        return 1;
    }
    QzParsePluginDll((folder + "Plugins").c_str());
    QzParseDll((folder + "BuildingBlocks").c_str());
    int failures = 0;
    const struct {
        const char* name;
        int (*make)(const std::string&);
    } files[] = {{"sample.qcp", &sample::MakeSample}, {"loading.qcp", &sample::MakeLoading}};
    for (const auto& f : files) {
        // The engine is emptied before a composition is made, so what was built for "sample.qcp"
        // does not mix with "loading.qcp".
        QzClearAll();
        // A failed save is counted and the loop goes on, so one run reports on both compositions
        // and still ends with exit code 1.
        if (int r = f.make(folder + f.name); r != QZ_OK) {
            std::fprintf(stderr, "make_sample: %s was not saved: %s\n", f.name, QzErrorToString(r));
            ++failures;
        }
    }
    if (!sample::MakeFailureBitmaps(folder)) {
        std::fprintf(stderr, "make_sample: the failure bitmaps were not written\n");
        ++failures;
    }
    // The engine was started on the host window, so it ends before that window is destroyed.
    QzEnd();
    DestroyWindow(host);
    return failures ? 1 : 0;
}
