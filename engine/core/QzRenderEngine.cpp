// Render engine discovery and binding, and the engine functions that
// forward to the bound render engine.
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderFunctions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "WyArray.h"
#include "sys/module.h"
#include "sys/paths.h"
#include "win/winuser.h"

namespace {

const char* const kNames[QZRF_COUNT] = {
#define QZ_RENDER_FUNCTION_NAME(ret, name, params) #name,
    WY3D_FUNCTIONS(QZ_RENDER_FUNCTION_NAME)
#undef QZ_RENDER_FUNCTION_NAME
};

struct Binding {
    int selected = 0;
    HMODULE module = nullptr;
    Wy3DFunctionTable table;
};

Binding gBinding;

// The description records of the render engines found. Made on first use
// and never destroyed, so that the engine may be ended from static
// destruction.
std::vector<WyDllDesc>& Descriptions() {
    static auto* descriptions = new std::vector<WyDllDesc>;
    return *descriptions;
}

int DescriptionCount() { return static_cast<int>(Descriptions().size()); }

void ClearTable() { gBinding.table = Wy3DFunctionTable{}; }

void* Symbol(HMODULE module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

// The file title of a path, lower case, without folder and extension;
// false when it does not fit `size`.
bool LowerTitle(const char* path, char* title, std::size_t size) {
    char name[_MAX_FNAME] = {};
    if (_splitpath_s(path, nullptr, 0, nullptr, 0, name, sizeof name, nullptr, 0) != 0) return false;
    if (std::strlen(name) >= size) return false;
    for (std::size_t i = 0; name[i]; ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    std::strcpy(title, name);
    return true;
}

void ProbeRenderEngineDll(const char* path) {
    if (!path) return;
    char title[sizeof(WyDllDesc::FileTitle)] = {};
    // A path or title longer than the record's fields is refused rather
    // than recorded cut (a cut path would load another file).
    if (std::strlen(path) >= sizeof(WyDllDesc::FullPath) || !LowerTitle(path, title, sizeof title)) return;
    if (std::strstr(title, "wy3d_isi")) return;
    HMODULE module = LoadLibraryA(path);
    if (!module) return;
    auto describe = reinterpret_cast<PFN_Wy3DGetThisDllDescription>(Symbol(module, "Wy3DGetThisDllDescription"));
    if (describe) {
        std::vector<WyDllDesc>& descriptions = Descriptions();
        bool known = false;
        for (const WyDllDesc& d : descriptions)
            if (_stricmp(d.FullPath, path) == 0) known = true;
        if (!known) {
            WyDllDesc record;
            std::memset(&record, 0, sizeof record);
            if (describe(&record)) {
                std::strcpy(record.FullPath, path);
                std::memset(record.FileTitle, 0, sizeof record.FileTitle);
                std::strcpy(record.FileTitle, title);
                try {
                    descriptions.push_back(record);
                } catch (const std::bad_alloc&) {}
            }
        }
    }
    // Also for a path already recorded: the scan keeps no module loaded.
    FreeLibrary(module);
}

}  // namespace

QZERROR QzParseRenderDll(const char* folder) {
    if (!folder) return QZERR_INVALIDPARAMETER;
    QzFileFinder finder(folder, "*.dll", 1);
    while (char* path = finder.Next()) ProbeRenderEngineDll(path);
    return QZ_OK;
}

WyDllDesc* QzGetRenderEngineDescription(int index) {
    return (index >= 0 && index < DescriptionCount()) ? &Descriptions()[index] : nullptr;
}
WyDllDesc* GetRenderEngineDescription(int index) { return QzGetRenderEngineDescription(index); }
int QzGetRenderEngineCount() { return DescriptionCount(); }
int GetRenderEngineCount() { return DescriptionCount(); }
int QzGetSelectedRenderEngine() { return gBinding.selected; }
int GetSelectedRenderEngine() { return gBinding.selected; }

QZERROR QzBindRenderEngine(int index) {
    ClearTable();
    if (index < 0 || index >= DescriptionCount()) return QZERR_INVALIDPARAMETER;
    gBinding.selected = index;
    HMODULE module = LoadLibraryA(Descriptions()[index].FullPath);
    if (!module) return QZERR_NORENDERENGINE;

    // Each slot takes the export of its name, in the list's order, so that
    // the missing ones are reported in that order.
    int missing = 0;
    Wy3DFunctionTable& table = gBinding.table;
#define QZ_BIND_REQUIRED(ret, name, params)                                            \
    table.name = reinterpret_cast<PFN_##name>(Symbol(module, #name));                  \
    if (!table.name) {                                                                 \
        MessageBox(nullptr, #name, "Missing function in Render Engine", MB_ICONERROR); \
        ++missing;                                                                     \
    }
    WY3D_FUNCTIONS(QZ_BIND_REQUIRED)
#undef QZ_BIND_REQUIRED
#define QZ_BIND_OPTIONAL(ret, name, params) table.name = reinterpret_cast<PFN_##name>(Symbol(module, #name));
    WY3D_OPTIONAL_FUNCTIONS(QZ_BIND_OPTIONAL)
#undef QZ_BIND_OPTIONAL

    // Every caller uses the table without testing its slots, so a render
    // engine without all its functions is refused here instead of failing
    // at its first use.
    if (missing > 0) {
        ClearTable();
        FreeLibrary(module);
        return QZERR_NORENDERENGINE;
    }
    if (gBinding.module) FreeLibrary(gBinding.module);
    gBinding.module = module;
    return QZ_OK;
}

void QzUnbindRenderEngine() {
    std::vector<WyDllDesc>().swap(Descriptions());
    if (gBinding.module) FreeLibrary(gBinding.module);
    gBinding.module = nullptr;
    gBinding.selected = -1;
    ClearTable();
}

const Wy3DFunctionTable& QzRenderFunctions() { return gBinding.table; }

// Binding fills every slot or none, so one slot tells.
bool QzRenderBound() { return gBinding.table.Wy3DCreateObject != nullptr; }

void* QzGetRenderFunction(QzRenderFunction which) {
    switch (which) {
#define QZ_RENDER_FUNCTION_SLOT(ret, name, params) \
    case QZRF_##name:                              \
        return reinterpret_cast<void*>(gBinding.table.name);
        WY3D_FUNCTIONS(QZ_RENDER_FUNCTION_SLOT)
#undef QZ_RENDER_FUNCTION_SLOT
    default:
        return nullptr;
    }
}

const char* QzGetRenderFunctionName(QzRenderFunction which) {
    return (which >= 0 && which < QZRF_COUNT) ? kNames[which] : nullptr;
}

int QzGetCurrentRenderDriver() {
    auto fn = gBinding.table.Wy3DGetCurrentDriver;
    return fn ? fn() : 0;
}

int QzGetRenderDriverCount() {
    auto fn = gBinding.table.Wy3DGetDriverCount;
    return fn ? fn() : 0;
}

WyDriverDesc* QzGetRenderDriverDescription(int index) {
    auto fn = gBinding.table.Wy3DGetDriverDescription;
    return fn ? fn(index) : nullptr;
}

int QzGetTexturesInVideoMemory(QzObjectArray* textures) {
    auto fn = gBinding.table.Wy3DGetTexturesInVideoMemory;
    if (!fn) return 0;
    if (!textures) return fn(nullptr);
    auto toObject = gBinding.table.WyObject_GetQzObject;
    WyArray* array = WyCreateArray();
    if (!array) return textures->GetCount();
    fn(array);
    for (array->Reset(); !array->EndOfList(); array->Next()) {
        auto* object = toObject ? static_cast<QzObject*>(toObject(static_cast<WyObject*>(array->GetData()))) : nullptr;
        if (object) textures->InsertRear(object);
    }
    WyDeleteArray(array);
    return textures->GetCount();
}

QZERROR QzCreateWyCopy(char* name, WyObject* source, WyObject** copy) {
    auto fn = gBinding.table.Wy3DCreateCopy;
    return (fn && fn(name, source, copy)) ? QZ_OK : QZERR_RENDERENGINEERROR;
}

namespace {
QzObject* EngineObjectOf(WyObject* object) {
    auto fn = gBinding.table.WyObject_GetQzObject;
    return (fn && object) ? static_cast<QzObject*>(fn(object)) : nullptr;
}
// Every engine class has QzObject as its first base: the same address.
template <typename T>
T* As(WyObject* object) {
    return reinterpret_cast<T*>(EngineObjectOf(object));
}
}  // namespace

QzRenderContext* WyDeviceToQzRenderContext(WyObject* device) { return As<QzRenderContext>(device); }
QzRenderContext* WySceneToQzRenderContext(WyObject* scene) { return As<QzRenderContext>(scene); }
QzLight* WyLightToQzLight(WyObject* light) { return As<QzLight>(light); }
QzMaterial* WyMaterialToQzMaterial(WyObject* material) { return As<QzMaterial>(material); }
QzMesh* WyMeshToQzMesh(WyObject* mesh) { return As<QzMesh>(mesh); }
Qz3dEntity* WyMoveableToQz3dEntity(WyObject* moveable) { return As<Qz3dEntity>(moveable); }
QzSprite* WySpriteToQzSprite(WyObject* sprite) { return As<QzSprite>(sprite); }
QzTexture* WyTextureToQzTexture(WyObject* texture) { return As<QzTexture>(texture); }
