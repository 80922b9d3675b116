// Makes the layout's interface templates file:
//     make_interface_templates <program folder>
// It starts the engine headless on the folder's render engine and file
// plug-ins, builds the ten template meshes and saves them as
// <program folder>/Data/interface.qob.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "layout3d/InterfaceTemplates.h"
#include "win/windows.h"

// Opens a headless host window and the engine on it, has BuildInterfaceTemplates fill an object
// array, and saves that array if every template was made. The render engines must be parsed before
// one can be picked by its FileTitle. The exit code is 2 for a wrong argument count, 1 when the
// engine does not start or the save fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_interface_templates <program folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    // The later paths are joined by plain concatenation, so "out" has to become "out/" to give
    // "out/Data/interface.qob".
    if (folder.back() != '/') folder += '/';
    WinSetBackend(WinBackend::Headless);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MakeInterfaceTemplates";
    RegisterClass(&wc);
    HWND host = CreateWindowEx(0, "MakeInterfaceTemplates", "Make Interface Templates", WS_POPUP, 0, 0, 64, 64, nullptr,
                               nullptr, nullptr, nullptr);
    QzParseRenderDll((folder + "RenderEngines").c_str());
    int engine = -1;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) engine = i;
    // With no matching engine the index stays -1 and the short circuit keeps it from reaching
    // QzInit.
    if (engine < 0 || QzInit(host, engine, QZSTART_NOSOUND | QZSTART_NODIRECTINPUT) != QZ_OK) {
        std::fprintf(stderr, "make_interface_templates: the engine does not start on %sRenderEngines\n",
                     folder.c_str());
        return 1;
    }
    QzParsePluginDll((folder + "Plugins").c_str());
    std::filesystem::create_directories(folder + "Data");
    QzObjectArray* objects = CreateQzObjectArray();
    const int made = BuildInterfaceTemplates(objects);
    const std::string path = folder + "Data/interface.qob";
    // A short count becomes QZERR_OUTOFMEMORY without calling the save, so an incomplete set is
    // not written.
    const QZERROR r = made == kInterfaceTemplateCount ? SaveInterfaceFile(path.c_str(), objects) : QZERR_OUTOFMEMORY;
    DeleteQzObjectArray(objects);
    QzEnd();
    DestroyWindow(host);
    if (r != QZ_OK) {
        std::fprintf(stderr, "make_interface_templates: %s was not saved: %s\n", path.c_str(), QzErrorToString(r));
        return 1;
    }
    return 0;
}
