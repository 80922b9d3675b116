// A control module for the tests: a control with properties and methods, a
// property page that writes the control's caption, their factories and
// registration, and the module's exports.
#include <atomic>
#include <cstring>

#include "TestControl.h"
#include "com/afxctl.h"
#include "com/mshtml.h"
#include "com/qitab.h"
#include "sys/module.h"

// C linkage keeps the plain function names so that a host can look them up by name, and default
// visibility keeps them exported even in a build that hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Raised by InitInstance and read through the control's Starts method, which lets a host see
// whether the module was started again.
int gStarts = 0;

class CTestModule : public COleControlModule {
public:
    BOOL InitInstance() override {
        ++gStarts;
        return COleControlModule::InitInstance();
    }
};
// Defined ahead of the factories, so it is constructed before them. Its address also serves to
// find the module's handle.
CTestModule theModule;

// Looks up the handle from an address inside this module, which gives the library itself and not
// the program that loaded it.
HMODULE ThisModule() { return zsys::ModuleFromAddress(&theModule); }

// Built on first use and then shared, so registering and unregistering work from the same
// description.
const TYPELIBDESC& Library() {
    static const TYPELIBDESC lib{kTestLibid, 1, 0, "Test control module", "", {{kTestDispatchIid, "_DTest"}}};
    return lib;
}

// Goes from site to container to document and gives "" when a step fails, so a control without a
// site or outside a page is no error. Both interfaces obtained on the way are released here.
std::string PageUrl(IOleClientSite* site) {
    IOleContainer* container = nullptr;
    if (!site || FAILED(site->GetContainer(&container)) || !container) return {};
    IHTMLDocument2* document = nullptr;
    std::string url;
    if (SUCCEEDED(container->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document)))) {
        BSTR text = nullptr;
        if (SUCCEEDED(document->get_URL(&text))) url = zcom::BstrText(text);
        // Also reached when get_URL failed and text is still null, which SysFreeString accepts.
        SysFreeString(text);
        document->Release();
    }
    container->Release();
    return url;
}

class CTestCtrl : public COleControl {
public:
    CTestCtrl() {
        InitializeIIDs(&kTestDispatchIid, nullptr);
        m_dispatchMap.AddProperty(
            kDispCaption, "Caption", VT_BSTR, [this](VARIANT* v) { *v = zcom::MakeString(caption_); },
            [this](const VARIANT& v) {
                // Goes through a C string, so a caption with an embedded zero ends at that zero.
                caption_ = zcom::BstrText(v.bstrVal).c_str();
                SetModifiedFlag();
            });
        m_dispatchMap.AddProperty(
            kDispCount, "Count", VT_I4, [this](VARIANT* v) { *v = zcom::MakeLong(count_); },
            [this](const VARIANT& v) { count_ = v.lVal; });
        // The order of arguments matters in subtraction, so swapped arguments show: 5 and 3 give
        // 2, reversed they would give -2.
        m_dispatchMap.AddMethod(kDispSubtract, "Subtract", VT_I4, {VT_I4, VT_I4},
                                [](const DispArgs& a, VARIANT* r) { *r = zcom::MakeLong(a.Long(0) - a.Long(1)); });
        m_dispatchMap.AddMethod(kDispJoin, "Join", VT_BSTR, {VT_BSTR, VT_BSTR}, [](const DispArgs& a, VARIANT* r) {
            *r = zcom::MakeString((a.Text(0) + "|" + a.Text(1)).c_str());
        });
        m_dispatchMap.AddMethod(kDispNot, "Not", VT_BOOL, {VT_BOOL},
                                [](const DispArgs& a, VARIANT* r) { *r = zcom::MakeBool(!a.Bool(0)); });
        m_dispatchMap.AddMethod(kDispPageUrl, "PageUrl", VT_BSTR, {}, [this](const DispArgs&, VARIANT* r) {
            *r = zcom::MakeString(PageUrl(GetClientSite()).c_str());
        });
        m_dispatchMap.AddMethod(kDispStarts, "Starts", VT_I4, {},
                                [](const DispArgs&, VARIANT* r) { *r = zcom::MakeLong(gStarts); });
        m_dispatchMap.AddMethod(
            kDispWindowClassStyle, "WindowClassStyle", VT_I4, {}, [this](const DispArgs&, VARIANT* r) {
                *r = zcom::MakeLong(m_hWnd ? static_cast<LONG>(GetClassLong(m_hWnd, GCL_STYLE)) : 0);
            });
    }
    // The version comes first, then the base class, then the control's own values. A missing
    // caption loads as "none", while a missing count leaves count_ as it was, 0 in a new control.
    void DoPropExchange(CPropExchange* px) override {
        ExchangeVersion(px, 0x00010000);
        COleControl::DoPropExchange(px);
        PX_String(px, "Caption", caption_, "none");
        PX_Long(px, "Count", count_);
    }
    // Fills the full bounds and ignores the invalid part, so the control shows as one solid
    // colour.
    void OnDraw(CDC* dc, const CRect& bounds, const CRect&) override {
        CBrush red(RGB(255, 0, 0));
        dc->FillRect(&bounds, &red);
    }
    const CLSID* GetPropPageIDs(ULONG& count) override {
        count = 1;
        return &kTestPageClsid;
    }
    UINT GetUserTypeNameID() override { return 1; }
    // The same value is passed to AfxOleRegisterControlClass below. Change both together, or the
    // registry and the live control will disagree.
    DWORD GetMiscStatus() override { return 0x20191; }

private:
    CString caption_;
    LONG count_ = 0;
};

// A page that shows a static text and, when applied, sets the caption of
// its objects through their dispatch interface.
class CTestPage final : public IPropertyPage {
public:
    // Holds the module loaded while the page lives. Release gives this lock back on the last
    // reference, so module_ must be the handle locked here.
    void OnCreatedByFactory(COleObjectFactory* f) {
        COleObjectFactory::LockModule(f->GetModule(), true);
        module_ = f->GetModule();
    }
    IUnknown* GetControllingUnknown() { return this; }
    HRESULT QueryInterface(REFIID riid, void** object) override {
        static const QITAB table[] = {QITABENT(CTestPage, IPropertyPage), {}};
        return QISearch(this, table, riid, object);
    }
    ULONG AddRef() override { return ++refs_; }
    // The count is copied first because refs_ no longer exists once the object has deleted itself.
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) {
            COleObjectFactory::LockModule(module_, false);
            delete this;
        }
        return left;
    }
    HRESULT SetPageSite(IPropertyPageSite* site) override {
        site_ = site;
        return S_OK;
    }
    // Created without WS_VISIBLE, so the window stays hidden until Show is called.
    HRESULT Activate(HWND parent, LPCRECT r, BOOL) override {
        window_ = CreateWindowEx(0, "STATIC", "Test page", WS_CHILD, r->left, r->top, r->right - r->left,
                                 r->bottom - r->top, parent, nullptr, nullptr, nullptr);
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT Deactivate() override {
        if (window_) DestroyWindow(window_);
        // Cleared so that a second Deactivate, or a late Show, does not use a destroyed window.
        window_ = nullptr;
        return S_OK;
    }
    HRESULT GetPageInfo(PROPPAGEINFO* info) override {
        info->size = SIZE{200, 80};
        info->pszTitle = nullptr;
        info->pszDocString = nullptr;
        info->pszHelpFile = nullptr;
        return S_OK;
    }
    // Replaces the earlier set: old references are released first, so a count of 0 simply lets go
    // of everything. Objects without a dispatch interface are skipped, and the site is told the
    // page is dirty whenever objects were passed.
    HRESULT SetObjects(ULONG count, IUnknown** objects) override {
        for (IDispatch* d : objects_) d->Release();
        objects_.clear();
        for (ULONG i = 0; i < count; ++i) {
            IDispatch* d = nullptr;
            if (SUCCEEDED(objects[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
                objects_.push_back(d);
        }
        if (count && site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
        return S_OK;
    }
    HRESULT Show(UINT command) override {
        if (window_) ShowWindow(window_, static_cast<int>(command));
        return S_OK;
    }
    HRESULT Move(LPCRECT) override { return S_OK; }
    HRESULT IsPageDirty() override { return objects_.empty() ? S_FALSE : S_OK; }
    // Sets the caption the way a script would, as a property put with its one argument named
    // DISPID_PROPERTYPUT. For CTestCtrl this ends in the Caption setter, which also marks the
    // control modified.
    HRESULT Apply() override {
        for (IDispatch* d : objects_) {
            VARIANT v = zcom::MakeString("applied");
            DISPID put = DISPID_PROPERTYPUT;
            DISPPARAMS p{&v, &put, 1, 1};
            d->Invoke(kDispCaption, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
            VariantClear(&v);
        }
        return S_OK;
    }
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

private:
    // Starts at 1, the reference owned by whoever created the page.
    std::atomic<ULONG> refs_{1};
    HMODULE module_ = nullptr;
    IPropertyPageSite* site_ = nullptr;
    HWND window_ = nullptr;
    std::vector<IDispatch*> objects_;
};

class CTestCtrlFactory : public COleObjectFactory {
public:
    CTestCtrlFactory() : COleObjectFactory(kTestControlClsid, kTestProgId, &AfxCreateObject<CTestCtrl>) {}
    BOOL UpdateRegistry(BOOL registering) override {
        if (!registering) return AfxOleUnregisterClass(GetClassID(), GetProgID());
        return AfxOleRegisterControlClass(ThisModule(), GetClassID(), GetProgID(), 1, 1, afxRegApartmentThreading,
                                          0x20191, kTestLibid, 1, 0);
    }
};
CTestCtrlFactory theControlFactory;

class CTestPageFactory : public COleObjectFactory {
public:
    // The page is created by class id alone: it has no ProgID, so the unregister call passes null
    // there too.
    CTestPageFactory() : COleObjectFactory(kTestPageClsid, nullptr, &AfxCreateObject<CTestPage>) {}
    BOOL UpdateRegistry(BOOL registering) override {
        if (!registering) return AfxOleUnregisterClass(GetClassID(), nullptr);
        return AfxOleRegisterPropertyPageClass(ThisModule(), GetClassID(), 2);
    }
};
CTestPageFactory thePageFactory;

}  // namespace

EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    return AfxDllGetClassObject(ThisModule(), clsid, riid, object);
}

EXPORT HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(ThisModule()); }

// Runs in fixed order: module start, type library, then the classes of both factories. Each step
// has its own error code, and a failure stops there without undoing the steps before it.
EXPORT HRESULT DllRegisterServer() {
    if (!AfxOleInitModule(ThisModule())) return E_UNEXPECTED;
    if (!AfxOleRegisterTypeLib(ThisModule(), Library())) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(ThisModule(), TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

EXPORT HRESULT DllUnregisterServer() {
    if (!AfxOleInitModule(ThisModule())) return E_UNEXPECTED;
    if (!AfxOleUnregisterTypeLib(Library())) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(ThisModule(), FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}
