#include "ProtoSupport.h"

#include "Qz2/QzEngine.h"
#include "win/winuser.h"

namespace prototest {

namespace {
std::vector<std::string> gLines;
std::vector<int> gBeeps;

LRESULT ConsoleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == QZWM_CONSOLEOUTPUT) {
        gLines.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        gBeeps.push_back(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

Console::Console() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ConsoleProc;
        wc.lpszClassName = "ProtoTestConsole";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "ProtoTestConsole", "Console", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                           nullptr);
    gLines.clear();
    gBeeps.clear();
    QzSetConsoleWnd(hwnd_);
}

Console::~Console() {
    QzSetConsoleWnd(nullptr);
    if (hwnd_) DestroyWindow(static_cast<HWND>(hwnd_));
}

std::vector<std::string> Console::Lines() const { return gLines; }
std::vector<int> Console::Beeps() const { return gBeeps; }

void CopyModule(const std::string& module, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::filesystem::path(PROTO_MODULE_DIR) / (module + ".so"), to,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace prototest
