#include "QzTestEngine.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "Qz2/QzEngine.h"
#include "Qz2/QzRenderEngine.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"

namespace qztest {

namespace {

const char kHostClass[] = "QzTestHost";

void RegisterHostClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);
    registered = true;
}

HWND NewHostWindow(int width, int height, bool shown) {
    if (shown) WinSetBackend(WinBackend::Headless);
    RegisterHostClass();
    const DWORD style = shown ? WS_POPUP | WS_VISIBLE : WS_POPUP;
    HWND hwnd = CreateWindowEx(0, kHostClass, "Host", style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    if (shown) WinPumpMessages();
    return hwnd;
}

}  // namespace

HWND NewShownWindow(int width, int height) { return NewHostWindow(width, height, true); }

Engine::Engine(const EngineOptions& options) {
    ownsWindow_ = options.window == nullptr;
    hwnd_ = ownsWindow_ ? NewHostWindow(options.width, options.height, options.shown) : options.window;
    const std::string folder =
        options.renderEngines.empty() ? (zelktest::BinDir() / "RenderEngines").string() : options.renderEngines;
    QzParseRenderDll(folder.c_str());
    // The engine keeps the render engines it found from one start to the
    // next, so the list may hold another folder's copy (the recording
    // driver's, say): the one bound is the copy in this folder.
    int index = -1;
    std::error_code error;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i) {
        const WyDllDesc* d = QzGetRenderEngineDescription(i);
        if (std::strcmp(d->FileTitle, "wy3d_glr") == 0 &&
            std::filesystem::equivalent(std::filesystem::path(d->FullPath).parent_path(), folder, error))
            index = i;
    }
    started_ = hwnd_ && index >= 0 && QzInit(hwnd_, index, options.startFlags) == QZ_OK;
}

Engine::~Engine() {
    if (started_) QzEnd();
    if (hwnd_ && ownsWindow_) DestroyWindow(hwnd_);
}

bool StartEngineOnce() {
    // Never ended: the benchmarks' objects live until the program exits.
    static Engine* engine = new Engine();
    return engine->Started();
}

}  // namespace qztest
