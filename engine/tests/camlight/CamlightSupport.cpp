#include "CamlightSupport.h"

#include <cstring>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzRenderEngine.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"

namespace camlighttest {

Engine::Engine() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "CamlightTestHost";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "CamlightTestHost", "Host", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                           nullptr);
    std::string folder = (zelktest::BinDir() / "RenderEngines").string();
    QzParseRenderDll(folder.c_str());
    int index = -1;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i)
        if (std::strcmp(QzGetRenderEngineDescription(i)->FileTitle, "wy3d_glr") == 0) index = i;
    // Cameras and lights need neither sound nor input devices.
    started_ = index >= 0 && QzInit(hwnd_, index, QZSTART_NOSOUND | QZSTART_NODIRECTINPUT) == QZ_OK;
}

Engine::~Engine() {
    if (started_) QzEnd();
    if (hwnd_) DestroyWindow(hwnd_);
}

WyLightDesc DescOf(QzLight* light) {
    WyLightDesc d{};
    using Get = int (*)(WyObject*, WyLightDesc*);
    auto get = QzRenderFn<Get>(QZRF_WyLight_GetLightDesc);
    if (get && light && light->GetWyLight()) get(light->GetWyLight(), &d);
    return d;
}

std::uint32_t RenderClassOf(void* wyObject) {
    using GetClass = std::uint32_t (*)(WyObject*);
    auto get = QzRenderFn<GetClass>(QZRF_WyObject_GetClassID);
    return (get && wyObject) ? get(static_cast<WyObject*>(wyObject)) : 0;
}

}  // namespace camlighttest
