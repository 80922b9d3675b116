// Engine settings and global services: version, console, folders, search
// paths and file finding, writer settings, statistics, secure GUIDs.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzTimeManager.h"
#include "WyImage.h"
#include "core/QzKernelPrivate.h"
#include "core/QzSceneServices.h"
#include "core/QzSettingsPrivate.h"
#include "pixafel/Pixafel.h"
#include "sys/crtrand.h"
#include "sys/files.h"
#include "sys/paths.h"
#include "sys/sync.h"

namespace {

constexpr int kPathSize = 260;

struct Settings {
    QZ_ZELK_VERSION edition = 0;
    std::uint32_t productVersion = 0xE4;
    void* console = nullptr;
    char* startPath = nullptr;
    char* pluginsPath = nullptr;
    char* lastFileLoaded = nullptr;
    QZ_FILE_WRITEMODE writeMode = 0;
    QZIMAGE_COMPRESSION imageCompression = 0;
    int jpegQuality = 25;
    WyImageDesc desiredFormat{};
    int maxIteration = 1600;
    char imageResult[kPathSize] = {};
    char soundResult[kPathSize] = {};
    char componentResult[kPathSize] = {};
    char fileName[_MAX_FNAME + _MAX_EXT] = {};
};

Settings gSettings;
QzStats gLastStats;

char* Duplicate(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void Replace(char*& slot, const char* text) {
    char* copy = Duplicate(text);
    std::free(slot);
    slot = copy;
}

// The separator a folder already uses: '\' when it has one, else '/'.
char SeparatorOf(const char* folder) { return std::strchr(folder, '\\') ? '\\' : '/'; }

// A search list: its folders, each followed by ';', as one terminated text;
// no text at all (not even an empty one) until a folder is first added.
using PathList = std::vector<char>;

// The search lists. Made on first use and never destroyed, so that the
// engine may be ended from static destruction.
struct PathLists {
    PathList image;
    PathList sound;
    PathList component;
};

PathLists& Paths() {
    static auto* paths = new PathLists;
    return *paths;
}

char* Text(PathList& list) { return list.empty() ? nullptr : list.data(); }

// Where the list holds `folder` as one whole entry; null when it does not.
char* FindEntry(PathList& list, const char* folder) {
    if (list.empty()) return nullptr;
    const std::size_t len = std::strlen(folder);
    for (char* at = list.data(); *at;) {
        char* end = std::strchr(at, ';');
        const std::size_t n = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        if (n == len && std::strncmp(at, folder, len) == 0) return at;
        if (!end) break;
        at = end + 1;
    }
    return nullptr;
}

// Where `folder` is found: as one whole entry, or anywhere in the text.
char* Find(PathList& list, const char* folder, bool wholeEntries) {
    if (wholeEntries) return FindEntry(list, folder);
    return list.empty() ? nullptr : std::strstr(list.data(), folder);
}

// `wholeEntries`: a folder is refused only when an entry equals it; else any
// entry holding it as a substring refuses it. True when the folder was added.
bool AddPath(PathList& list, const char* folder, bool wholeEntries = false) {
    if (!folder) return false;
    if (Find(list, folder, wholeEntries)) return false;
    std::size_t add = std::strlen(folder);
    try {
        list.reserve((list.empty() ? 1 : list.size()) + add + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (list.empty()) list.push_back(0);
    list.insert(list.end() - 1, folder, folder + add);
    list.insert(list.end() - 1, ';');
    return true;
}

// Lists compared by whole entries remove whole entries too: a folder that
// begins or ends a listed one would otherwise cut that entry apart.
void RemovePath(PathList& list, const char* folder, bool wholeEntries = false) {
    if (!folder) {
        PathList().swap(list);
        return;
    }
    if (list.empty() || !*folder) return;
    char* at = Find(list, folder, wholeEntries);
    if (!at) return;
    std::size_t cut = std::strlen(folder);
    if (at[cut]) ++cut;  // its ';'
    auto from = list.begin() + (at - list.data());
    list.erase(from, from + static_cast<std::ptrdiff_t>(cut));
}

bool Opens(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h) return false;
    CloseHandle(h);
    return true;
}

struct HostResolver {
    std::mutex lock;
    QzNameResolver resolver = nullptr;
    void* context = nullptr;
};
HostResolver& TheHostResolver() {
    static HostResolver r;
    return r;
}

// The host resolver's answer in `result` ("" for a refusal); null when no
// host set one.
char* ResolveByHost(char* result, const char* path) {
    QzNameResolver resolver;
    void* context;
    {
        HostResolver& h = TheHostResolver();
        std::lock_guard<std::mutex> g(h.lock);
        resolver = h.resolver;
        context = h.context;
    }
    if (!resolver) return nullptr;
    if (!resolver(context, path, result, kPathSize)) result[0] = 0;
    return result;
}

char* FindFile(const char* list, char* result, char* path) {
    if (!path) return nullptr;
    if (char* resolved = ResolveByHost(result, path)) return resolved;
    if (!list) return path;
    std::size_t n = std::strlen(path);
    // A path that does not fit the result buffer is refused, not cut.
    if (n >= kPathSize) return path;
    std::memcpy(result, path, n + 1);
    if (Opens(result)) return result;

    char name[_MAX_FNAME] = {};
    char ext[_MAX_EXT] = {};
    if (_splitpath_s(path, nullptr, 0, nullptr, 0, name, sizeof name, ext, sizeof ext) != 0) return path;

    // Entries are tried from the last added to the first.
    const char* end = list + std::strlen(list);
    while (end > list) {
        const char* stop = end;
        if (stop > list && stop[-1] == ';') --stop;
        const char* start = stop;
        while (start > list && start[-1] != ';') --start;
        end = start;
        std::size_t len = static_cast<std::size_t>(stop - start);
        if (len == 0) continue;
        std::size_t total = len + 1 + std::strlen(name) + std::strlen(ext);
        if (total >= kPathSize) continue;
        std::memcpy(result, start, len);
        result[len] = 0;
        char sep = SeparatorOf(result);
        if (result[len - 1] != '\\' && result[len - 1] != '/') {
            result[len] = sep;
            result[len + 1] = 0;
        }
        std::strcat(result, name);
        std::strcat(result, ext);
        if (Opens(result)) return result;
    }
    return path;
}

}  // namespace

int gQzProfiling = 0;
QzStats gQzCurrentStats;

void QzInitializeSettings() {
    char cwd[kPathSize] = {};
    DWORD n = GetCurrentDirectoryA(kPathSize, cwd);
    if (n == 0 || n >= kPathSize) cwd[0] = 0;
    Replace(gSettings.startPath, cwd);
    // A start folder too long for its buffer was refused: no plug-ins
    // folder is made up from it either.
    if (!cwd[0]) {
        Replace(gSettings.pluginsPath, "");
        return;
    }
    char plugins[kPathSize + 16] = {};
    std::strcpy(plugins, cwd);
    std::size_t len = std::strlen(plugins);
    if (len == 0 || (plugins[len - 1] != '\\' && plugins[len - 1] != '/')) {
        plugins[len] = SeparatorOf(cwd);
        plugins[len + 1] = 0;
    }
    std::strcat(plugins, "Plugins");
    Replace(gSettings.pluginsPath, plugins);
}

void QzShutdownSettings() {
    for (PathList* list : {&Paths().image, &Paths().sound, &Paths().component}) PathList().swap(*list);
    for (char** p : {&gSettings.startPath, &gSettings.pluginsPath, &gSettings.lastFileLoaded}) {
        std::free(*p);
        *p = nullptr;
    }
}

void QzSetZelkVersion(QZ_ZELK_VERSION edition, std::uint32_t version) {
    gSettings.edition = edition;
    gSettings.productVersion = version;
}
QZ_ZELK_VERSION QzGetZelkEdition() { return gSettings.edition; }
std::uint32_t QzGetZelkVersion() { return gSettings.productVersion; }
std::uint32_t QzGetVersion() { return QZ_ENGINE_VERSION; }

QZERROR QzSetConsoleWnd(void* window) {
    gSettings.console = window;
    return QZ_OK;
}
void* QzGetConsoleWnd() { return gSettings.console; }

char* QzGetStartPath() { return gSettings.startPath; }
char* QzGetPluginsPath() { return gSettings.pluginsPath; }
void QzSetPluginsPath(const char* folder) {
    if (folder) Replace(gSettings.pluginsPath, folder);
}

void QzAddImageSearchPath(const char* folder) {
    // A folder whose path begins another's ("/lib/Tex" after "/lib/Textures")
    // is a folder of its own. Only a folder the list takes goes on to the
    // picture library.
    if (AddPath(Paths().image, folder, true)) WYAddImageSearchPath(folder);
}
void QzAddSoundSearchPath(const char* folder) { AddPath(Paths().sound, folder, true); }
void QzAddComponentSearchPath(const char* folder) { AddPath(Paths().component, folder); }
void QzAddSearchPath(const char* folder) { QzAddImageSearchPath(folder); }
void QzRemoveImageSearchPath(const char* folder) { RemovePath(Paths().image, folder, true); }
void QzRemoveSoundSearchPath(const char* folder) { RemovePath(Paths().sound, folder, true); }
void QzRemoveComponentSearchPath(const char* folder) { RemovePath(Paths().component, folder); }
char* QzGetImageSearchPath() { return Text(Paths().image); }
char* QzGetSoundSearchPath() { return Text(Paths().sound); }
char* QzGetComponentSearchPath() { return Text(Paths().component); }

char* QzFindTextureFile(char* path) { return FindFile(Text(Paths().image), gSettings.imageResult, path); }

char* QzFindSoundFile(char* path) {
    if (!path) return nullptr;
    if (char* resolved = ResolveByHost(gSettings.soundResult, path)) return resolved;
    if (std::strstr(path, "\\\\") || std::strstr(path, ":\\") || std::strstr(path, "://")) return path;
    return FindFile(Text(Paths().sound), gSettings.soundResult, path);
}

char* QzFindComponentFile(char* path) { return FindFile(Text(Paths().component), gSettings.componentResult, path); }

void QzSetNameResolver(QzNameResolver resolver, void* context) {
    HostResolver& h = TheHostResolver();
    std::lock_guard<std::mutex> g(h.lock);
    h.resolver = resolver;
    h.context = context;
}

char* ExtractFileName(const char* path) {
    if (!path) return nullptr;
    char name[_MAX_FNAME] = {};
    char ext[_MAX_EXT] = {};
    if (_splitpath_s(path, nullptr, 0, nullptr, 0, name, sizeof name, ext, sizeof ext) != 0) return nullptr;
    std::strcpy(gSettings.fileName, name);
    std::strcat(gSettings.fileName, ext);
    return gSettings.fileName;
}

char* QzGetLastFileLoaded() { return gSettings.lastFileLoaded; }
void QzSetLastFileLoaded(const char* path) { Replace(gSettings.lastFileLoaded, path); }

void QzSetFileWriteMode(QZ_FILE_WRITEMODE mode) { gSettings.writeMode = mode; }
QZ_FILE_WRITEMODE QzGetFileWriteMode() { return gSettings.writeMode; }
void QzSetImageCompressionMode(QZIMAGE_COMPRESSION mode) { gSettings.imageCompression = mode; }
QZIMAGE_COMPRESSION QzGetImageCompressionMode() { return gSettings.imageCompression; }
void QzSetJpegQuality(int quality) { gSettings.jpegQuality = quality; }
int QzGetJpegQuality() { return gSettings.jpegQuality; }

void QzSetDesiredTexturesVideoFormat(WyImageDesc* desc) {
    if (desc) gSettings.desiredFormat = *desc;
}
void QzGetDesiredTexturesVideoFormat(WyImageDesc* desc) {
    if (desc) *desc = gSettings.desiredFormat;
}

void QzSetSystemMemoryTexturesBitPerPixel(int bitsPerPixel) {
    QzRenderCall(&Wy3DFunctionTable::Wy3DSetSystemTexturesBitPerPixel, bitsPerPixel);
}

void QzSetBehaviorMaxIteration(int count) { gSettings.maxIteration = count; }
int QzGetBehaviorMaxIteration() { return gSettings.maxIteration; }
void QzEnableProfiling(int enable) { gQzProfiling = enable; }
int QzIsProfilingEnable() { return gQzProfiling; }

QzStats* QzGetCurrentStats() { return &gQzCurrentStats; }
QzStats* QzGetLastStats() { return &gLastStats; }

void QzGetProfileStats(QzStats* stats) {
    if (stats) *stats = gLastStats;
}

void ComputeFacesAndVerticesCount() {
    int faces = 0;
    int vertices = 0;
    QzLevel* level = QzGetCurrentLevel();
    if (level) {
        QzSceneServices& scene = QzGetSceneServices();
        QzObjectArray meshes;
        level->ComputeObjectList(&meshes, QZCID_MESH, 1);
        for (meshes.Reset(); !meshes.EndOfList(); meshes.Next()) {
            QzObject* mesh = meshes.GetData();
            if (!mesh) continue;
            faces += scene.MeshGetFaceCount(mesh);
            vertices += scene.MeshGetModifierVertexCount(mesh);
        }
    }
    gQzCurrentStats.FaceCount = gLastStats.FaceCount = faces;
    gQzCurrentStats.VertexCount = gLastStats.VertexCount = vertices;
}

int QzGetTick() {
    QzTimeManager* time = QzGetTimeManager();
    return static_cast<int>(time->GetCurrentTime() - time->GetPausedTime());
}

QzGUID QzGetSecureGuid() {
    int declarations = QzGetPrototypeDeclarationCount();
    for (;;) {
        std::uint32_t v[4];
        for (std::uint32_t& x : v) x = static_cast<std::uint32_t>(crt_rand()) & 0xFFFF;
        QzGUID guid(v[0] | (v[1] << 16), v[2] | (v[3] << 16));
        bool used = false;
        for (int i = 0; i < declarations && !used; ++i) used = QzGetPrototypeDeclarationGuid(i) == guid;
        if (!used) used = QzParameterManagerUsesGuid(guid) != 0;
        if (!used) used = QzGetManagerByGuid(guid) != nullptr;
        if (!used) return guid;
    }
}

Qz3dEntity* QzGetPlayerViewpoint() {
    QzSceneServices& scene = QzGetSceneServices();
    if (scene.RenderContextCount() <= 0) return nullptr;
    QzObject* context = scene.GetRenderContext(0);
    // A 3D entity has QzObject as its first base: the same address.
    return context ? reinterpret_cast<Qz3dEntity*>(scene.RenderContextViewpoint(context)) : nullptr;
}

char* QzStrdup(const char* text) { return Duplicate(text); }
