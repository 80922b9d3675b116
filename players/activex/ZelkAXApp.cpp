// The control module: its object and start-up, its class factories and
// their registration, the type library, the MIME type and the module's
// exports.
#include "ZelkAXApp.h"

#include <cstring>

#include "Qz2/QzRenderEngine.h"
#include "ZelkAXCtrl.h"
#include "ZelkAXIds.h"
#include "ZelkAXPropPage.h"
#include "com/comcat.h"
#include "com/comreg.h"
#include "player/PlayerCore.h"
#include "sys/module.h"
#include "sys/paths.h"

using namespace zelkax;

// Makes the control loadable and registrable through COM: one application object, a factory for
// the control, another for its property page, and the exported entry points. At start-up the
// application object works out two folders, hands the control's own to the player core and points
// the engine at the render engines below it. Registration runs type library, classes, MIME type,
// categories, and the MIME step needs the class key that the class step leaves behind. Registering
// and unregistering share one type library description.
#define ZELKAX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CZelkAXApp theApp;

// A null module stands for the program that loaded the control. The directory part keeps its
// trailing separator, so a module at /opt/zelk/ZelkAX.so gives /opt/zelk/ and callers append a
// name directly. Failure gives an empty string.
std::string FolderOf(HMODULE module) {
    char path[1024] = {};
    if (!GetModuleFileNameA(module, path, sizeof path)) return {};
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    if (_splitpath(path, drive, dir, nullptr, nullptr) != 0) return {};
    return std::string(drive) + dir;
}

// Built on the first call and then shared, so registering and unregistering name the same library.
// Its version, 1 and 0, must stay equal to the one the control's factory passes when it registers
// the class.
const TYPELIBDESC& Library() {
    static const TYPELIBDESC library{kLibid,
                                     1,
                                     0,
                                     "ZelkAX ActiveX Control module",
                                     "ZelkAX.hlp",
                                     {{kDispatchIid, "_DZelkAX"}, {kEventsIid, "_DZelkAXEvents"}}};
    return library;
}

class CZelkAXCtrlFactory : public COleObjectFactory {
public:
    CZelkAXCtrlFactory() : COleObjectFactory(kControlClsid, kControlProgId, &AfxCreateObject<CZelkAXCtrl>) {}
    BOOL UpdateRegistry(BOOL registering) override {
        if (!registering) return AfxOleUnregisterClass(GetClassID(), GetProgID());
        return AfxOleRegisterControlClass(ZelkAXModule(), GetClassID(), GetProgID(), IDS_ZELKAX, IDB_ZELKAX,
                                          afxRegApartmentThreading, kMiscStatus, kLibid, 1, 0);
    }
};
// No other line here names this object: UpdateRegistryAll and the class object lookup are handed
// just the module. Removing it as unused would take the control's class away.
CZelkAXCtrlFactory theControlFactory;

// Works as the control's factory does, except that unregistering passes no ProgID, because
// registering the page passes none either.
class CZelkAXPropPageFactory : public COleObjectFactory {
public:
    CZelkAXPropPageFactory() : COleObjectFactory(kPageClsid, kPageProgId, &AfxCreateObject<CZelkAXPropPage>) {}
    BOOL UpdateRegistry(BOOL registering) override {
        if (!registering) return AfxOleUnregisterClass(GetClassID(), nullptr);
        return AfxOleRegisterPropertyPageClass(ZelkAXModule(), GetClassID(), IDS_ZELKAX_PPG);
    }
};
CZelkAXPropPageFactory thePageFactory;

// The browser sends composition files (".qcp", "application/x-zelk") to
// the control; false (after telling the user) when a key could not be made.
bool RegisterMimeType() {
    // Null means not open. A key closed early is set back to null, so that the loop at the end
    // does not close it a second time.
    HKEY mime = nullptr, extension = nullptr, control = nullptr, fullPage = nullptr;
    bool ok = false;
    const std::string clsid = kControlClsidText;
    char key[256];
    do {
        if (RegCreateKeyA(HKEY_CLASSES_ROOT, "MIME\\DataBase\\Content Type\\application/x-zelk", &mime) !=
            ERROR_SUCCESS)
            break;
        // The size counts the terminator: four characters and the null make 5.
        if (RegSetValueExA(mime, "Extension", 0, REG_SZ, reinterpret_cast<const BYTE*>(".qcp"), 5) != ERROR_SUCCESS ||
            RegSetValueExA(mime, "CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()),
                           static_cast<DWORD>(clsid.size() + 1)) != ERROR_SUCCESS)
            break;
        RegCloseKey(mime);
        mime = nullptr;
        if (RegCreateKeyA(HKEY_CLASSES_ROOT, ".qcp", &extension) != ERROR_SUCCESS) break;
        if (RegSetValueExA(extension, "Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(kMimeType),
                           static_cast<DWORD>(std::strlen(kMimeType) + 1)) != ERROR_SUCCESS)
            break;
        RegCloseKey(extension);
        extension = nullptr;
        std::snprintf(key, sizeof key, "%s\\%s", "CLSID", clsid.c_str());
        // Opened and not created, so the control's class has to be registered before this runs.
        // DllRegisterServer keeps that order; the other way round, a first registration would stop
        // here and show the message box.
        if (RegOpenKeyA(HKEY_CLASSES_ROOT, key, &control) != ERROR_SUCCESS) break;
        std::snprintf(key, sizeof key, "%s\\%s", "EnableFullPage", ".qcp");
        if (RegCreateKeyA(control, key, &fullPage) != ERROR_SUCCESS) break;
        ok = true;
    } while (false);
    // Reached on success and on every break alike, which is why the steps leave the block with
    // break and not with return.
    for (HKEY k : {mime, extension, control, fullPage})
        if (k) RegCloseKey(k);
    if (!ok) MessageBox(nullptr, "Cannot register player for mime type", "Registration Error", MB_OK);
    return ok;
}

// Defines the two categories, then lists the control's class under both. When the category manager
// cannot be created it returns without a word, and registration and construction carry on.
void MarkSafeCategories() {
    ICatRegister* cats = nullptr;
    if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                reinterpret_cast<void**>(&cats))))
        return;
    CATEGORYINFO info[2] = {};
    const std::pair<const CATID*, const char*> kinds[2] = {
        {&CATID_SafeForScripting, "Controls that are safely scriptable"},
        {&CATID_SafeForInitializing, "Controls safely initializable from persistent data"}};
    CATID ids[2];
    for (int i = 0; i < 2; ++i) {
        info[i].catid = *kinds[i].first;
        info[i].lcid = 0x409;
        // The description field holds 128 characters, so at most 127 are kept and the copy below
        // still has room for the terminator.
        std::u16string text = zcom::Widen(kinds[i].second).substr(0, 127);
        std::memcpy(info[i].szDescription, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
        ids[i] = *kinds[i].first;
    }
    cats->RegisterCategories(2, info);
    cats->RegisterClassImplCategories(kControlClsid, 2, ids);
    cats->Release();
}

// Takes back just the class's membership. The categories themselves stay, since other controls on
// the machine may be listed under them.
void UnmarkSafeCategories() {
    ICatRegister* cats = nullptr;
    if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                reinterpret_cast<void**>(&cats))))
        return;
    CATID ids[2] = {CATID_SafeForScripting, CATID_SafeForInitializing};
    cats->UnRegisterClassImplCategories(kControlClsid, 2, ids);
    cats->Release();
}

}  // namespace

CZelkAXApp& TheZelkAXApp() { return theApp; }
// Finds the module from the address of an object inside it, so the answer does not depend on
// InitInstance having run.
HMODULE ZelkAXModule() { return zsys::ModuleFromAddress(&theApp); }

// The folders are learned after the base class has started; if that fails they stay empty. Control
// code that resolves file names reads them later through TheZelkAXApp.
BOOL CZelkAXApp::InitInstance() {
    if (!COleControlModule::InitInstance()) return FALSE;
    m_hostFolder = FolderOf(nullptr);
    m_controlFolder = FolderOf(m_hInstance);
    CPlayerCore::SetPlayerFolder(m_controlFolder);
    QzParseRenderDll((m_controlFolder + "RenderEngines").c_str());
    return TRUE;
}

int CZelkAXApp::ExitInstance() { return COleControlModule::ExitInstance(); }

// The categories of a safe control, marked at every construction of the
// control as registration marks them.
void ZelkAXMarkSafe() { MarkSafeCategories(); }

ZELKAX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    return AfxDllGetClassObject(ZelkAXModule(), clsid, riid, object);
}

ZELKAX_EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(ZelkAXModule()); }

// The first three steps end registration with an error code. The MIME type and the categories do
// not change the result: a MIME failure shows a message box and S_OK is still returned.
ZELKAX_EXPORT HRESULT DllRegisterServer() {
    if (!AfxOleInitModule(ZelkAXModule())) return E_UNEXPECTED;
    if (!AfxOleRegisterTypeLib(ZelkAXModule(), Library())) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(ZelkAXModule(), TRUE)) return SELFREG_E_CLASS;
    RegisterMimeType();
    MarkSafeCategories();
    return S_OK;
}

ZELKAX_EXPORT HRESULT DllUnregisterServer() {
    if (!AfxOleInitModule(ZelkAXModule())) return E_UNEXPECTED;
    if (!AfxOleUnregisterTypeLib(Library())) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(ZelkAXModule(), FALSE)) return SELFREG_E_CLASS;
    UnmarkSafeCategories();
    return S_OK;
}
