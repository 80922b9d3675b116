// Class factories listed by module, module objects, and the registration
// of control, property page and type library classes.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "com/afxctl.h"
#include "com/comreg.h"
#include "com/qitab.h"
#include "sys/module.h"

namespace {

// What is known of one module. The pointers are not owned: factories and module objects enter
// themselves when constructed and take themselves out when destroyed. `objects` is moved by
// LockModule and `locks` by LockServer; both must be 0 before the module may unload.
struct ModuleState {
    std::vector<COleObjectFactory*> factories;
    COleControlModule* module = nullptr;
    long objects = 0;
    long locks = 0;
};

// The state of every module, keyed by module handle; left to the end of
// the process, as modules unload at its end in any order.
std::mutex& Lock() {
    // Made on first use, since factories and module objects may be constructed during static
    // initialisation, before a plain global here would be ready.
    static auto* m = new std::mutex;
    return *m;
}
// Use the map only while holding Lock(). Indexing it with an unknown handle adds an empty state.
std::map<HMODULE, ModuleState>& Modules() {
    static auto* m = new std::map<HMODULE, ModuleState>;
    return *m;
}

std::string ModulePath(HINSTANCE instance) {
    char path[1024];
    DWORD n = GetModuleFileNameA(instance, path, sizeof path);
    return n ? std::string(path, n) : std::string();
}

// Id 0 and a string that cannot be loaded both give empty text, so a class without a type name can
// still be registered.
std::string LoadText(HINSTANCE instance, UINT id) {
    char text[512] = {};
    if (!id || LoadStringA(instance, id, text, sizeof text) <= 0) return {};
    return text;
}

}  // namespace

// ---------------------------------------------------------------- factories

COleObjectFactory::COleObjectFactory(REFCLSID clsid, LPCSTR progId, Creator create)
    : m_clsid(clsid),
      m_progId(progId),
      m_create(create),
      m_module(zsys::ModuleFromAddress(reinterpret_cast<const void*>(create))) {
    // The module was looked up from the address of the creator function, so a factory is listed
    // with the module that holds that code.
    std::lock_guard<std::mutex> g(Lock());
    Modules()[m_module].factories.push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
    std::lock_guard<std::mutex> g(Lock());
    auto& list = Modules()[m_module].factories;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Has nothing to write and reports success, so that such a factory does not stop
// UpdateRegistryAll.
BOOL COleObjectFactory::UpdateRegistry(BOOL) { return TRUE; }

BOOL COleObjectFactory::UpdateRegistryAll(HMODULE module, BOOL registering) {
    std::vector<COleObjectFactory*> factories;
    {
        std::lock_guard<std::mutex> g(Lock());
        // Works on a copy so that the lock is free while the factories run: the mutex is not
        // recursive, and an UpdateRegistry that came back to this list would deadlock.
        factories = Modules()[module].factories;
    }
    for (COleObjectFactory* f : factories)
        if (!f->UpdateRegistry(registering)) return FALSE;
    return TRUE;
}

HRESULT COleObjectFactory::GetClassObject(HMODULE module, REFCLSID clsid, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    COleObjectFactory* found = nullptr;
    {
        std::lock_guard<std::mutex> g(Lock());
        // The loop goes on after a match, so of several factories with the same class id the last
        // one listed is used.
        for (COleObjectFactory* f : Modules()[module].factories)
            if (f->m_clsid == clsid) found = f;
    }
    if (!found) return CLASS_E_CLASSNOTAVAILABLE;
    // Called after the lock is released; on success it adds the reference the caller receives.
    return found->QueryInterface(riid, object);
}

HRESULT COleObjectFactory::CanUnloadNow(HMODULE module) {
    std::lock_guard<std::mutex> g(Lock());
    const ModuleState& s = Modules()[module];
    return s.objects == 0 && s.locks == 0 ? S_OK : S_FALSE;
}

void COleObjectFactory::LockModule(HMODULE module, bool lock) {
    std::lock_guard<std::mutex> g(Lock());
    // Calls with true and false must balance, or CanUnloadNow keeps answering S_FALSE.
    Modules()[module].objects += lock ? 1 : -1;
}

HRESULT COleObjectFactory::QueryInterface(REFIID riid, void** object) {
    static const QITAB table[] = {QITABENT(COleObjectFactory, IClassFactory), {}};
    return QISearch(this, table, riid, object);
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* made = m_create ? m_create(this) : nullptr;
    if (!made) return E_OUTOFMEMORY;
    HRESULT hr = made->QueryInterface(riid, object);
    // Drops the reference the object was created with, leaving only the one QueryInterface added.
    // When the interface is not supported, this is what disposes of the new object.
    made->Release();
    return hr;
}

HRESULT COleObjectFactory::LockServer(BOOL lock) {
    std::lock_guard<std::mutex> g(Lock());
    Modules()[m_module].locks += lock ? 1 : -1;
    return S_OK;
}

// ---------------------------------------------------------------- module objects

COleControlModule::COleControlModule() {
    // The module is found from the address of this object, so the object should be a global of the
    // module it stands for.
    HMODULE module = zsys::ModuleFromAddress(this);
    std::lock_guard<std::mutex> g(Lock());
    Modules()[module].module = this;
}

COleControlModule::~COleControlModule() {
    if (m_started == 1) ExitInstance();
    HMODULE module = zsys::ModuleFromAddress(this);
    std::lock_guard<std::mutex> g(Lock());
    auto it = Modules().find(module);
    // Clears the entry only if it still names this object, so another one entered later under the
    // same module stays.
    if (it != Modules().end() && it->second.module == this) it->second.module = nullptr;
}

// Sets m_hInstance, so an override that needs the handle has to call this version.
BOOL COleControlModule::InitInstance() {
    m_hInstance = zsys::ModuleFromAddress(this);
    return m_hInstance != nullptr;
}

BOOL AfxOleInitModule(HMODULE module) {
    // Makes other threads wait until InitInstance has finished instead of using a half-started
    // module. It is separate from Lock(), which is free during InitInstance so that code there can
    // reach the factory list; being recursive, it also lets InitInstance start another module.
    static std::recursive_mutex starting;
    std::lock_guard<std::recursive_mutex> s(starting);
    COleControlModule* m = nullptr;
    {
        std::lock_guard<std::mutex> g(Lock());
        auto it = Modules().find(module);
        if (it != Modules().end()) m = it->second.module;
    }
    if (!m) return FALSE;
    // 0 means not tried, 1 started and -1 failed. A failure is remembered, so InitInstance is not
    // run again and later calls return FALSE at once.
    if (m->m_started == 0) m->m_started = m->InitInstance() ? 1 : -1;
    return m->m_started == 1;
}

HRESULT AfxDllGetClassObject(HMODULE module, REFCLSID clsid, REFIID riid, void** object) {
    if (object) *object = nullptr;
    // The module is started before its factories are asked; a module without a module object, or
    // one that failed to start, gives E_UNEXPECTED.
    if (!AfxOleInitModule(module)) return E_UNEXPECTED;
    return COleObjectFactory::GetClassObject(module, clsid, riid, object);
}

HRESULT AfxDllCanUnloadNow(HMODULE module) { return COleObjectFactory::CanUnloadNow(module); }

// ---------------------------------------------------------------- registration

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, UINT typeNameId, UINT bitmapId,
                                int flags, DWORD miscStatus, REFGUID libid, WORD majorVersion, WORD minorVersion) {
    const std::string path = ModulePath(instance);
    if (path.empty()) return FALSE;
    const std::string name = LoadText(instance, typeNameId);
    const std::string key = "CLSID\\" + zcom::GuidToString(clsid);
    HKEY root = HKEY_CLASSES_ROOT;
    // From here on `ok` guards each step: after the first failure nothing more is written, but
    // keys already made stay.
    bool ok =
        zcom::SetKeyText(root, key, nullptr, name) && zcom::SetKeyText(root, key + "\\InProcServer32", nullptr, path);
    // The apartment flag wins if both are given; with neither, no ThreadingModel value is written.
    if (flags & afxRegApartmentThreading)
        ok = ok && zcom::SetKeyText(root, key + "\\InProcServer32", "ThreadingModel", "Apartment");
    else if (flags & afxRegFreeThreading)
        ok = ok && zcom::SetKeyText(root, key + "\\InProcServer32", "ThreadingModel", "Free");
    if (progId) ok = ok && zcom::SetKeyText(root, key + "\\ProgID", nullptr, progId);
    // Numbers are stored as decimal text: bitmap 2 appends ", 2" to the module path, and version
    // 1, 0 becomes "1.0".
    ok = ok && zcom::CreateKey(root, key + "\\Control") &&
         zcom::SetKeyText(root, key + "\\ToolboxBitmap32", nullptr, path + ", " + std::to_string(bitmapId)) &&
         zcom::SetKeyText(root, key + "\\MiscStatus", nullptr, "0") &&
         zcom::SetKeyText(root, key + "\\MiscStatus\\1", nullptr, std::to_string(miscStatus)) &&
         zcom::SetKeyText(root, key + "\\TypeLib", nullptr, zcom::GuidToString(libid)) &&
         zcom::SetKeyText(root, key + "\\Version", nullptr,
                          std::to_string(majorVersion) + "." + std::to_string(minorVersion));
    if (flags & afxRegInsertable) ok = ok && zcom::CreateKey(root, key + "\\Insertable");
    // Links the program id back to the class, so the class can be found from its name as well as
    // the name from the class.
    if (progId)
        ok = ok && zcom::SetKeyText(root, progId, nullptr, name) &&
             zcom::SetKeyText(root, std::string(progId) + "\\CLSID", nullptr, zcom::GuidToString(clsid));
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT typeNameId) {
    const std::string path = ModulePath(instance);
    if (path.empty()) return FALSE;
    const std::string key = "CLSID\\" + zcom::GuidToString(clsid);
    return zcom::SetKeyText(HKEY_CLASSES_ROOT, key, nullptr, LoadText(instance, typeNameId)) &&
                   zcom::SetKeyText(HKEY_CLASSES_ROOT, key + "\\InProcServer32", nullptr, path)
               ? TRUE
               : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR progId) {
    bool ok = zcom::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID\\" + zcom::GuidToString(clsid));
    // The deletion stands before `&& ok` so that it runs even when removing the class key failed;
    // the other way round it would be skipped.
    if (progId) ok = zcom::DeleteKeyTree(HKEY_CLASSES_ROOT, progId) && ok;
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE instance, const TYPELIBDESC& library) {
    const std::string path = ModulePath(instance);
    // Without a module path nothing is registered, as the library is recorded under that path.
    return !path.empty() && SUCCEEDED(RegisterTypeLib(library, path.c_str())) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(const TYPELIBDESC& library) {
    return SUCCEEDED(UnRegisterTypeLib(library)) ? TRUE : FALSE;
}
