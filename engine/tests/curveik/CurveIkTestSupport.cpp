/*
 * Gives each test a running engine: the constructor registers the window class once per process,
 * opens a popup host window, looks up the render engine by its file title and starts it, and the
 * destructor ends the engine before it destroys the window.
 */
#include "CurveIkTestSupport.h"

#include <cstring>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzRenderEngine.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"

namespace curveiktest {

Engine::Engine() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "CurveIkTestHost";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "CurveIkTestHost", "Host", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    std::string folder = (zelktest::BinDir() / "RenderEngines").string();
    QzParseRenderDll(folder.c_str());
    int index = -1;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) index = i;
    // With no matching description index stays -1 and QzInit is not called.
    started_ = index >= 0 && QzInit(hwnd_, index, 0) == QZ_OK;
}

Engine::~Engine() {
    if (started_) QzEnd();
    if (hwnd_) DestroyWindow(hwnd_);
}

}  // namespace curveiktest
