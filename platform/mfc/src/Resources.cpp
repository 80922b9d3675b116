// The class library's resource modules, and the loaders that CString and
// CBitmap use for string and bitmap resources.
#include <string>

#include "mfc/afxresource.h"
#include "mfc/afxwin.h"
#include "sys/module.h"

namespace {

HINSTANCE g_resourceHandle = nullptr;

// A string resource of `module`, or of the modules searched in order when
// `module` is null; false when there is none.
bool LoadStringResource(HINSTANCE module, UINT id, std::string& out) {
    if (id > 0xFFFF) return false;
    if (!module) module = AfxFindResourceHandle(MAKEINTRESOURCE(id / 16 + 1), RT_STRING);
    if (!module) return false;
    // Strings of a resource are at most 65535 characters long.
    std::string buffer(1024, '\0');
    int n = LoadString(module, id, buffer.data(), static_cast<int>(buffer.size()));
    if (n == static_cast<int>(buffer.size()) - 1) {
        buffer.assign(65536, '\0');
        n = LoadString(module, id, buffer.data(), static_cast<int>(buffer.size()));
    }
    if (n <= 0) return false;
    out.assign(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

HBITMAP LoadBitmapResource(HINSTANCE module, LPCSTR name) {
    if (!module) module = AfxFindResourceHandle(name, RT_BITMAP);
    return module ? LoadBitmap(module, name) : nullptr;
}

// Installed when the class library is loaded, before any application code runs.
const bool g_loadersInstalled = [] {
    CString::SetStringLoader(LoadStringResource);
    CBitmap::SetBitmapLoader(LoadBitmapResource);
    return true;
}();

}  // namespace

HINSTANCE AfxGetInstanceHandle() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_hInstance) return app->m_hInstance;
    return GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle ? g_resourceHandle : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE module) { g_resourceHandle = module; }

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type) {
    for (HINSTANCE module : {AfxGetResourceHandle(), AfxGetInstanceHandle()})
        if (FindResource(module, name, type)) return module;
    return nullptr;
}
