// The browser plug-in: its entry points, the per-instance data, the
// subclassed browser window, the render window "ZELKRENDERWINDOW" with its
// context menu, the streams that deliver the composition as a file while
// the loading transition plays, and the player core (plug-in settings).
#include <cstddef>
#include <cstring>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "npapi/npapi.h"
#include "player/OriginRule.h"
#include "player/PlayerCore.h"
#include "registry/registry.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "sys/paths.h"
#include "win/windows.h"

#define NPQL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kRenderClass = "ZELKRENDERWINDOW";
constexpr const char* kInstanceProperty = "instance->pdata";
constexpr const char* kControlKey = "CLSID\\{9F3B6A23-4C71-4D2E-A8B5-3E6F1C07D912}\\InProcServer32";

enum : UINT {
    IDR_CONTEXT = 101,
    ID_PAUSE = 105,
    ID_RESET = 106,
    ID_FULLSCREEN = 107,
    ID_PLAY = 108,
    ID_HOME_PAGE = 109,
    ID_PLUGIN_PAGE = 110,
};

// The plug-in's player: the core with the plug-in's settings, its render
// window, the file it plays and the click armed by a button press.
class Player : public CPlayerCore {
public:
    Player() : CPlayerCore(PlayerSettings::Plugin()) {}
    NPP instance = nullptr;
    std::string fileName;
    int clickArmed = 0;

    // The plug-in's load: always 1.
    int LoadFile(const char* path);
    void StartPlayer();
};

// The per-instance data, in the browser's memory. Each field is as wide as
// what it holds (the original record was five 32-bit words).
struct PluginInstance {
    NPWindow* window;
    std::uint16_t mode;
    HWND browserWindow;
    WNDPROC previousProc;
    Player* player;
    bool refused;  // the page's stream names a composition it may not
};

// Module-wide.
NPNetscapeFuncs* gBrowser = nullptr;
NPPluginFuncs* gPluginTable = nullptr;
char gStatus[256] = {};

HMODULE Module() {
    static char anchor;
    return zsys::ModuleFromAddress(&anchor);
}

void Status(NPP instance, const char* text) {
    std::snprintf(gStatus, sizeof gStatus, "%s", text);
    if (gBrowser && gBrowser->status) gBrowser->status(instance, gStatus);
}

Player* PlayerOf(HWND renderWindow) { return reinterpret_cast<Player*>(GetWindowLongPtr(renderWindow, GWLP_USERDATA)); }

int Player::LoadFile(const char* path) {
    if (path) fileName = path;
    if (GetRenderContext()) {
        StopRenderThread();
        LoadComposition(fileName.c_str());
        StartRenderThread();
    }
    return 1;
}

void Player::StartPlayer() {
    if (Start()) {
        if (!fileName.empty())
            LoadFile(fileName.c_str());
        else
            SetState(PLAYER_UNABLE);  // not shown while the context lives
    } else if (!StoppedEarly()) {
        SetState(PLAYER_3D_FAILED);
    }
    if (!StoppedEarly()) SetFocus(GetWindow());
}

void ContextMenu(HWND hwnd, Player* player) {
    if (player->IsFullScreen()) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (!PtInRect(&r, cursor)) return;
    HMENU menu = LoadMenuA(Module(), MAKEINTRESOURCE(IDR_CONTEXT));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu, 0);
    const UINT state = player->IsCompositionLoaded() ? MF_ENABLED : MF_GRAYED;
    for (UINT id : {ID_PAUSE, ID_RESET, ID_FULLSCREEN, ID_PLAY}) EnableMenuItem(popup, id, MF_BYCOMMAND | state);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

void Command(Player* player, UINT id) {
    switch (id) {
    case ID_FULLSCREEN:
        player->GoFullScreen();
        break;
    case ID_PLAY:
        player->Play();
        break;
    case ID_PAUSE:
        player->StopRenderThread();
        break;
    case ID_RESET:
        player->Reset();
        break;
    case ID_HOME_PAGE:
    case ID_PLUGIN_PAGE:
        if (gBrowser && gBrowser->geturl)
            gBrowser->geturl(
                player->instance,
                id == ID_HOME_PAGE ? "https://quendral.example/zelk/" : "https://quendral.example/zelk/plugin/",
                "_top");
        break;
    default:
        break;
    }
}

LRESULT RenderWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Player* player = PlayerOf(hwnd);
    if (!player) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        player->StopEngine(true);
        break;
    case WM_SIZE:
        player->Resize(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (!player->GetRenderContext()) player->PaintFailure(dc);
        EndPaint(hwnd, &ps);
        return 1;
    }
    case WM_CHAR:
        if (wParam == 27) player->StopFullScreen();
        break;
    case WM_COMMAND:
        Command(player, LOWORD(wParam));
        break;
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client{};
        GetClientRect(hwnd, &client);
        if (!player->IsFullScreen() && !PtInRect(&client, p)) ReleaseCapture();
        player->clickArmed = 1;
        break;
    }
    case WM_LBUTTONUP:
        SetFocus(hwnd);
        if (player->clickArmed && player->GetRenderContext()) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            player->PickAndSend(p.x, p.y, "OnClick");
            player->clickArmed = 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        player->PickAndSend(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), "OnDblClick");
        break;
    case WM_RBUTTONUP:
        ContextMenu(hwnd, player);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT PluginWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* data = static_cast<PluginInstance*>(GetProp(hwnd, kInstanceProperty));
    if (!data) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_SIZE:
        if (data->player && data->player->GetWindow()) {
            HWND render = data->player->GetWindow();
            MoveWindow(render, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            InvalidateRect(render, nullptr, TRUE);
            UpdateWindow(render);
        }
        return 1;
    case WM_PAINT:
        // Validated, or the window would be asked to paint for ever.
        ValidateRect(hwnd, nullptr);
        return 1;
    case WM_ERASEBKGND:
        return 1;
    default:
        return CallWindowProc(data->previousProc, hwnd, msg, wParam, lParam);
    }
}

void RegisterRenderClass() {
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = RenderWindowProc;
    wc.hInstance = Module();
    wc.hCursor = nullptr;
    wc.hIcon = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kRenderClass;
    RegisterClass(&wc);  // a later registration fails harmlessly
}

void Unsubclass(PluginInstance* data) {
    if (!data->browserWindow) return;
    SetWindowLongPtr(data->browserWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(data->previousProc));
    RemoveProp(data->browserWindow, kInstanceProperty);
    data->browserWindow = nullptr;
    data->previousProc = nullptr;
}

void Subclass(NPP instance, PluginInstance* data, NPWindow* window) {
    HWND hwnd = static_cast<HWND>(window->window);
    data->browserWindow = hwnd;
    data->window = window;
    data->previousProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PluginWindowProc)));
    SetProp(hwnd, kInstanceProperty, data);
    if (data->player) return;
    Status(instance, "Initializing zelk...");
    auto* player = new Player();
    player->instance = instance;
    data->player = player;
    RECT r{};
    GetClientRect(hwnd, &r);
    RegisterRenderClass();
    HWND render = CreateWindowEx(WS_EX_TOPMOST, kRenderClass, "RenderWindow", WS_CHILD | WS_VISIBLE, 0, 0, r.right,
                                 r.bottom, hwnd, nullptr, Module(), nullptr);
    player->SetWindow(render);
    SetWindowLongPtr(render, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(player));
    player->StartPlayer();
    SetWindowLongPtr(render, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(player));
    SetFocus(render);
}

// ---------------------------------------------------------------- NPP_ functions

NPError New(NPMIMEType, NPP instance, std::uint16_t mode, std::int16_t, char**, char**, NPSavedData*) {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    if (!gBrowser || !gBrowser->memalloc) return NPERR_OUT_OF_MEMORY_ERROR;
    auto* data = static_cast<PluginInstance*>(gBrowser->memalloc(sizeof(PluginInstance)));
    if (!data) return NPERR_OUT_OF_MEMORY_ERROR;
    std::memset(data, 0, sizeof *data);
    data->mode = mode;
    instance->pdata = data;
    return NPERR_NO_ERROR;
}

NPError Destroy(NPP instance, NPSavedData**) {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    auto* data = static_cast<PluginInstance*>(instance->pdata);
    if (data) {
        if (data->window) Unsubclass(data);
        // The player ends with the instance, also when a null window was set
        // last: the browser may unload this library once its last instance
        // is gone, and a render window and render thread left behind would
        // run code no longer loaded.
        if (data->player) {
            // Its destruction stops the engine.
            if (HWND render = data->player->GetWindow(); render && IsWindow(render)) DestroyWindow(render);
            delete data->player;
            data->player = nullptr;
        }
        if (gBrowser && gBrowser->memfree) gBrowser->memfree(data);
    }
    instance->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP instance, NPWindow* window) {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    auto* data = static_cast<PluginInstance*>(instance->pdata);
    if (!data) return NPERR_INVALID_INSTANCE_ERROR;
    const bool hasWindow = window && window->window;
    if (data->window) {
        if (hasWindow && static_cast<HWND>(window->window) == data->browserWindow) {
            InvalidateRect(data->browserWindow, nullptr, TRUE);
            UpdateWindow(data->browserWindow);
            data->window = window;
            return NPERR_NO_ERROR;
        }
        Unsubclass(data);
        if (!hasWindow) {
            data->window = window;
            return NPERR_NO_ERROR;
        }
        Subclass(instance, data, window);
        return NPERR_NO_ERROR;
    }
    if (hasWindow)
        Subclass(instance, data, window);
    else
        data->window = window;
    return NPERR_NO_ERROR;
}

// Whether the browser's table reaches the entry at `offset`.
bool BrowserHas(std::size_t offset) { return gBrowser && gBrowser->size >= offset + sizeof(void*); }

// The address of the page that embeds the instance, "" when the browser
// does not tell (it is then no page document, as for the control).
std::string PageAddress(NPP instance) {
    const bool answers = BrowserHas(offsetof(NPNetscapeFuncs, getvalue)) && gBrowser->getvalue;
    char* address = nullptr;
    if (!answers || gBrowser->getvalue(instance, NPNVpageAddress, &address) != NPERR_NO_ERROR || !address) return {};
    std::string page = address;
    if (gBrowser->memfree) gBrowser->memfree(address);
    return page;
}

// Says why the page may not make the plug-in read something, on the status
// line and in the debug output; the instance then plays nothing of it.
void Refuse(NPP instance, PluginInstance* data, const std::string& why) {
    data->refused = true;
    Status(instance, ("Zelk: refused: " + why).c_str());
    OutputDebugStringA(("NPQL: refused: " + why + "\n").c_str());
    if (data->player) data->player->SetState(PLAYER_UNABLE);
}

// A stream the page may not make the plug-in read is refused before a byte
// of it is read.
bool RefuseStream(NPP instance, PluginInstance* data, const NPStream* stream) {
    const std::string why = player::RefusalReason(stream && stream->url ? stream->url : "", PageAddress(instance));
    data->refused = !why.empty();
    if (data->refused) Refuse(instance, data, why);
    return data->refused;
}

NPError NewStream(NPP instance, NPMIMEType, NPStream* stream, NPBool, std::uint16_t* type) {
    if (!instance || !instance->pdata) return NPERR_INVALID_INSTANCE_ERROR;
    if (type) *type = NP_ASFILE;
    auto* data = static_cast<PluginInstance*>(instance->pdata);
    if (RefuseStream(instance, data, stream)) return NPERR_GENERIC_ERROR;
    const bool fileUrl = stream && stream->url && _strnicmp(stream->url, "file:", 5) == 0;
    if (!fileUrl && data->player) {
        data->player->SetCompositionLoaded(false);
        const std::string transition = CPlayerCore::PlayerFolder() + "loading.qcp";
        // Its own textures and sounds are the player's files, beside it.
        data->player->SetNameRule(PageAddress(instance).empty() ? std::string() : transition, transition);
        data->player->LoadFile(transition.c_str());
    }
    return NPERR_NO_ERROR;
}

NPError DestroyStream(NPP instance, NPStream*, NPReason) {
    if (!instance || !instance->pdata) return NPERR_INVALID_INSTANCE_ERROR;
    return NPERR_NO_ERROR;
}

void StreamAsFile(NPP instance, NPStream* stream, const char* file) {
    if (!instance || !instance->pdata) return;
    auto* data = static_cast<PluginInstance*>(instance->pdata);
    if (!data->player || data->refused) return;
    data->player->SetNameRule(PageAddress(instance), stream && stream->url ? stream->url : "");
    data->player->SetCompositionLoaded(data->player->LoadFile(file) != 0);
}

// A redirect of the stream is followed only to where the page may lead.
void URLRedirectNotify(NPP instance, const char* url, std::int32_t, void* notifyData) {
    auto* data = instance ? static_cast<PluginInstance*>(instance->pdata) : nullptr;
    const std::string page = data ? PageAddress(instance) : std::string();
    const player::Resolved r = player::Resolve(url ? url : "", page);
    if (data && !r.Allowed())
        Refuse(instance, data, "the redirect to \"" + std::string(url ? url : "") + "\" " + r.refusal);
    if (BrowserHas(offsetof(NPNetscapeFuncs, urlredirectresponse)) && gBrowser->urlredirectresponse)
        gBrowser->urlredirectresponse(instance, notifyData, data && r.Allowed() ? 1 : 0);
}

std::int32_t WriteReady(NPP, NPStream*) { return 0x0FFFFFFF; }

std::int32_t Write(NPP instance, NPStream* stream, std::int32_t offset, std::int32_t length, void*) {
    auto* data = instance ? static_cast<PluginInstance*>(instance->pdata) : nullptr;
    if (data && data->player && !data->refused && stream && stream->end > 0)
        data->player->SetProgress(static_cast<float>(offset) / static_cast<float>(stream->end));
    return length;
}

void Print(NPP, NPPrint* print) {
    if (print && print->mode == NP_FULL) print->print.fullPrint.pluginPrinted = 0;
}

void URLNotify(NPP instance, const char*, NPReason reason, void*) {
    auto* data = instance ? static_cast<PluginInstance*>(instance->pdata) : nullptr;
    if (!data || !data->player) return;
    if (reason == NPRES_NETWORK_ERR || reason == NPRES_USER_BREAK) {
        data->player->SetState(PLAYER_UNABLE);
        data->player->StopEngine(true);
    }
}

// At process detach the render window's class goes first.
__attribute__((destructor)) void Detach() { UnregisterClass(kRenderClass, Module()); }

}  // namespace

NPQL_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* table) {
    if (!table) return NPERR_INVALID_FUNCTABLE_ERROR;
    table->event = nullptr;
    table->version = NP_VERSION_MINOR;
    table->newp = &New;
    table->destroy = &Destroy;
    table->setwindow = &SetWindow;
    table->newstream = &NewStream;
    table->destroystream = &DestroyStream;
    table->asfile = &StreamAsFile;
    table->writeready = &WriteReady;
    table->write = &Write;
    table->print = &Print;
    if (table->size >= offsetof(NPPluginFuncs, urlredirectnotify) + sizeof(void*))
        table->urlredirectnotify = &URLRedirectNotify;
    gPluginTable = table;
    return NPERR_NO_ERROR;
}

NPQL_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser) {
    if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
    gBrowser = browser;
    if ((browser->version >> 8) > 0) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    if ((browser->version & 0xFF) >= NP_VERSION_MINOR && gPluginTable) {
        gPluginTable->urlnotify = &URLNotify;
        gPluginTable->javaClass = nullptr;
    }
    // The player folder is the ActiveX control's, found through its
    // registration as it is now: a folder of an earlier initialisation of
    // the process is not kept when the registration has gone.
    CPlayerCore::SetPlayerFolder("");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kControlKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char path[261] = {};
        DWORD size = 260, type = 0;
        if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS) {
            char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
            if (_splitpath(path, drive, dir, nullptr, nullptr) == 0)
                CPlayerCore::SetPlayerFolder(std::string(drive) + dir);
        }
        RegCloseKey(key);
    }
    // Without a folder nothing is looked for: no library is loaded from
    // the browser's working directory.
    if (!CPlayerCore::PlayerFolder().empty()) QzParseRenderDll((CPlayerCore::PlayerFolder() + "RenderEngines").c_str());
    return NPERR_NO_ERROR;
}

NPQL_EXPORT NPError NP_Shutdown() {
    gBrowser = nullptr;
    return NPERR_NO_ERROR;
}
