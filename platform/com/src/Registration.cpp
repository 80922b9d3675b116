// Registry helpers, type library registration, the component categories
// manager, and making objects from registered classes.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "com/comcat.h"
#include "com/comreg.h"
#include "com/oleidl.h"
#include "sys/module.h"
#include "sys/paths.h"

// Keeps COM registration data under HKEY_CLASSES_ROOT and turns it back into live objects. The key
// helpers in zcom do the reading, writing and deleting for type libraries, component categories
// and class lookup. A class id passes from CoCreateInstance to CoGetClassObject, which answers
// with a built-in factory for the categories manager or else loads the module named under the
// class's InProcServer32 key and asks it for the factory. Other classes must therefore be
// registered before they can be created. Registering stops writing at the first failure and leaves
// earlier keys in place, while unregistering carries on and counts missing keys as removed.
const IID IID_ICatRegister{0x0002E012, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_StdComponentCategoriesMgr{
    0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CATID CATID_SafeForScripting{0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
const CATID CATID_SafeForInitializing{0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

namespace zcom {

// RegCreateKeyA opens the key if it is already there, so calling this twice succeeds both times.
// The handle is closed at once because only the key's existence matters here.
bool CreateKey(HKEY root, const std::string& key) {
    HKEY k = nullptr;
    if (RegCreateKeyA(root, key.c_str(), &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// A null name writes the key's default value. The key is created when missing, so a failed value
// write can still leave a new, empty key behind.
bool SetKeyText(HKEY root, const std::string& key, const char* name, const std::string& text) {
    HKEY k = nullptr;
    if (RegCreateKeyA(root, key.c_str(), &k) != ERROR_SUCCESS) return false;
    // The length includes the terminating null, as REG_SZ data should: "1.0" is stored as 4 bytes.
    LSTATUS s = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1));
    RegCloseKey(k);
    return s == ERROR_SUCCESS;
}

// Asks twice, first for type and size, then for the data. The fallback comes back when the key or
// value is missing, is not text or cannot be read; a stored empty string comes back empty.
// REG_EXPAND_SZ text is returned with its variables unexpanded.
std::string KeyText(HKEY root, const std::string& key, const char* name, const std::string& fallback) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return fallback;
    DWORD type = 0, size = 0;
    std::string text = fallback;
    if (RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::string buffer(size, '\0');
        // Assigning through c_str cuts the text at its first null, so the stored terminator does
        // not end up inside the result.
        if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS)
            text = buffer.c_str();
    }
    RegCloseKey(k);
    return text;
}

bool KeyExists(HKEY root, const std::string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// A key that is already gone counts as deleted, so unregistering can be repeated. RegDeleteTreeA
// may take the key itself along with its contents, which makes the next delete fail; the last
// KeyExists check lets that pass and reports false only while the key still stands.
bool DeleteKeyTree(HKEY root, const std::string& key) {
    if (!KeyExists(root, key)) return true;
    RegDeleteTreeA(root, key.c_str());
    return RegDeleteKeyA(root, key.c_str()) == ERROR_SUCCESS || !KeyExists(root, key);
}

// Tidies up a parent key after its children have gone. A subkey or a value, the default value
// included, keeps the key, and one that cannot be opened or queried is left alone.
void DeleteKeyIfEmpty(HKEY root, const std::string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
    DWORD subkeys = 0, values = 0;
    LSTATUS s = RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                                 nullptr, nullptr);
    RegCloseKey(k);
    if (s == ERROR_SUCCESS && subkeys == 0 && values == 0) RegDeleteKeyA(root, key.c_str());
}

}  // namespace zcom

// ---------------------------------------------------------------- type libraries

namespace {
// Parts are written in decimal, so 1 and 0 give "1.0". Registering and unregistering both build
// their key from this and must keep agreeing on it.
std::string VersionText(WORD major, WORD minor) { return std::to_string(major) + "." + std::to_string(minor); }
}  // namespace

HRESULT RegisterTypeLib(const TYPELIBDESC& library, LPCSTR modulePath) {
    if (!modulePath) return E_INVALIDARG;
    const std::string libid = zcom::GuidToString(library.libid);
    const std::string version = VersionText(library.majorVersion, library.minorVersion);
    const std::string key = "TypeLib\\" + libid + "\\" + version;
    bool ok = zcom::SetKeyText(HKEY_CLASSES_ROOT, key, nullptr, library.name ? library.name : "") &&
              zcom::SetKeyText(HKEY_CLASSES_ROOT, key + "\\0\\linux", nullptr, modulePath) &&
              zcom::SetKeyText(HKEY_CLASSES_ROOT, key + "\\FLAGS", nullptr, "0") &&
              zcom::SetKeyText(HKEY_CLASSES_ROOT, key + "\\HELPDIR", nullptr, zsys::PathFolder(modulePath));
    for (const TYPELIBINTERFACE& i : library.interfaces) {
        const std::string ikey = "Interface\\" + zcom::GuidToString(i.iid);
        // Once ok is false the && chain skips every further write, so the first failure decides
        // the result and the loop merely runs out. Each interface records the library's id and
        // version, which ties it to this exact library entry.
        ok = ok && zcom::SetKeyText(HKEY_CLASSES_ROOT, ikey, nullptr, i.name ? i.name : "") &&
             zcom::SetKeyText(HKEY_CLASSES_ROOT, ikey + "\\ProxyStubClsid32", nullptr,
                              zcom::GuidToString(CLSID_PSDispatch)) &&
             zcom::SetKeyText(HKEY_CLASSES_ROOT, ikey + "\\TypeLib", nullptr, libid) &&
             zcom::SetKeyText(HKEY_CLASSES_ROOT, ikey + "\\TypeLib", "Version", version);
    }
    return ok ? S_OK : E_ACCESSDENIED;
}

HRESULT UnRegisterTypeLib(const TYPELIBDESC& library) {
    const std::string libid = "TypeLib\\" + zcom::GuidToString(library.libid);
    bool ok =
        zcom::DeleteKeyTree(HKEY_CLASSES_ROOT, libid + "\\" + VersionText(library.majorVersion, library.minorVersion));
    // The id key is the parent of every registered version, so it may go only when no other
    // version is left under it.
    zcom::DeleteKeyIfEmpty(HKEY_CLASSES_ROOT, libid);
    // The delete stands to the left of ok so that it runs even after an earlier failure. Swapped
    // round, one stuck key would leave the remaining interfaces registered.
    for (const TYPELIBINTERFACE& i : library.interfaces)
        ok = zcom::DeleteKeyTree(HKEY_CLASSES_ROOT, "Interface\\" + zcom::GuidToString(i.iid)) && ok;
    return ok ? S_OK : E_ACCESSDENIED;
}

// ---------------------------------------------------------------- categories

namespace {

// Stores categories purely as registry keys; the only state in the object is its reference count.
// That starts at one, owned by whoever made the object, and the last Release deletes it. The
// private destructor keeps it off the stack and stops outside code from deleting it directly.
class CategoriesManager final : public ICatRegister {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ICatRegister) {
            *object = static_cast<ICatRegister*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    // Each category gets one value per locale, named by the locale id in lower-case hex, so 1033
    // becomes "409". A failure stops the loop and leaves the earlier categories written.
    HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) override {
        if (count && !categories) return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            char locale[16];
            std::snprintf(locale, sizeof locale, "%x", categories[i].lcid);
            OLECHAR text[128];
            std::memcpy(text, categories[i].szDescription, sizeof text);
            // Ends the copy after at most 127 characters, so Narrow finds a terminator even when
            // the caller filled the whole description.
            text[127] = 0;
            if (!zcom::SetKeyText(HKEY_CLASSES_ROOT, "Component Categories\\" + zcom::GuidToString(categories[i].catid),
                                  locale, zcom::Narrow(text)))
                return E_ACCESSDENIED;
        }
        return S_OK;
    }
    HRESULT UnRegisterCategories(ULONG count, CATID* categories) override {
        if (count && !categories) return E_POINTER;
        for (ULONG i = 0; i < count; ++i)
            zcom::DeleteKeyTree(HKEY_CLASSES_ROOT, "Component Categories\\" + zcom::GuidToString(categories[i]));
        return S_OK;
    }
    HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
        return Mark(clsid, "Implemented Categories", count, categories);
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
        return Unmark(clsid, "Implemented Categories", count, categories);
    }
    HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
        return Mark(clsid, "Required Categories", count, categories);
    }
    HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
        return Unmark(clsid, "Required Categories", count, categories);
    }

private:
    ~CategoriesManager() = default;
    // The mark is the key itself, CLSID\{class}\kind\{category}, with no value in it. Marking
    // twice changes nothing, and zero categories succeed without creating a key.
    static HRESULT Mark(REFCLSID clsid, const char* kind, ULONG count, CATID* categories) {
        if (count && !categories) return E_POINTER;
        const std::string base = "CLSID\\" + zcom::GuidToString(clsid) + "\\" + kind + "\\";
        for (ULONG i = 0; i < count; ++i)
            if (!zcom::CreateKey(HKEY_CLASSES_ROOT, base + zcom::GuidToString(categories[i]))) return E_ACCESSDENIED;
        return S_OK;
    }
    static HRESULT Unmark(REFCLSID clsid, const char* kind, ULONG count, CATID* categories) {
        if (count && !categories) return E_POINTER;
        const std::string folder = "CLSID\\" + zcom::GuidToString(clsid) + "\\" + kind;
        for (ULONG i = 0; i < count; ++i)
            zcom::DeleteKeyTree(HKEY_CLASSES_ROOT, folder + "\\" + zcom::GuidToString(categories[i]));
        // Drops the kind folder with its last category, so a class without marks keeps no empty
        // folder; other categories still listed there hold it in place.
        zcom::DeleteKeyIfEmpty(HKEY_CLASSES_ROOT, folder);
        return S_OK;
    }
    std::atomic<ULONG> refs_{1};
};

// The class object of the classes built into this library.
class BuiltInFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The only factory is a static object that is never freed, so the counts are fixed answers and
    // QueryInterface can hand out the pointer without calling AddRef.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* manager = new CategoriesManager();
        // The manager starts with one reference. A successful query makes it two and the Release
        // below returns it to one, owned by the caller; after a failed query the same Release
        // reaches zero and deletes it.
        HRESULT hr = manager->QueryInterface(riid, object);
        manager->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

// ---------------------------------------------------------------- making objects

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Only in-process servers and handlers are offered. The test precedes the built-in class, so
    // that one is refused as well without either flag.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    if (clsid == CLSID_StdComponentCategoriesMgr) {
        // Made on the first request and kept until the process ends, so pointers handed out
        // earlier stay valid.
        static BuiltInFactory factory;
        return factory.QueryInterface(riid, object);
    }
    const std::string path =
        zcom::KeyText(HKEY_CLASSES_ROOT, "CLSID\\" + zcom::GuidToString(clsid) + "\\InProcServer32", nullptr);
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    // Kept loaded for the rest of the process, as objects of it may live anywhere.
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) return CO_E_DLLNOTFOUND;
    using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
    // The module decides which of its classes and interfaces it offers, so whatever its entry
    // point returns goes back to the caller unchanged.
    auto fn = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    if (!fn) return CO_E_ERRORINDLL;
    return fn(clsid, riid, object);
}

// The factory is held just long enough to make one object. Its Release does not disturb hr, so the
// caller sees the result of CreateInstance, including a refusal of outer.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return hr;
}

// Reads the class id text under the ProgID's CLSID key. A missing entry and text that does not
// parse as a GUID give the same error.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    const std::string text = zcom::KeyText(HKEY_CLASSES_ROOT, zcom::Narrow(progId) + "\\CLSID", nullptr);
    if (text.empty()) return CO_E_CLASSSTRING;
    return zcom::GuidFromString(text.c_str(), clsid) ? S_OK : CO_E_CLASSSTRING;
}
