// The class library's controls and their modules: class factories with
// their registration, the control-module object, COleControl over CWnd
// (dispatch table, embedding, persistence through property bags and the
// property exchange, drawing for the container, its property pages) and
// the PX_ property exchange functions.
#pragma once

#include <atomic>

#include "com/comcat.h"
#include "com/dispmap.h"
#include "com/oleidl.h"
#include "mfc/afxwin.h"

class COleObjectFactory;

// ---------------------------------------------------------------- factories

// The class object of one class of a module: a static object of the module,
// listed by the module it lives in. Its IUnknown never deletes it.
class COleObjectFactory : public IClassFactory {
public:
    // Makes a new object holding one reference, told which factory made it.
    using Creator = IUnknown* (*)(COleObjectFactory* factory);
    COleObjectFactory(REFCLSID clsid, LPCSTR progId, Creator create);
    virtual ~COleObjectFactory();
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    REFCLSID GetClassID() const { return m_clsid; }
    LPCSTR GetProgID() const { return m_progId; }
    // The module the factory belongs to.
    HMODULE GetModule() const { return m_module; }

    // Writes (TRUE) or removes (FALSE) the class's keys; the default
    // registers nothing and answers TRUE.
    virtual BOOL UpdateRegistry(BOOL registering);

    // Every factory of a module.
    static BOOL UpdateRegistryAll(HMODULE module, BOOL registering);
    static HRESULT GetClassObject(HMODULE module, REFCLSID clsid, REFIID riid, void** object);
    // S_OK when no object of the module lives and no LockServer holds it.
    static HRESULT CanUnloadNow(HMODULE module);
    // Objects count themselves while they live.
    static void LockModule(HMODULE module, bool lock);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

private:
    CLSID m_clsid;
    LPCSTR m_progId;
    Creator m_create;
    HMODULE m_module;
};

// The Creator of a class T with OnCreatedByFactory and GetControllingUnknown.
template <class T>
IUnknown* AfxCreateObject(COleObjectFactory* factory) {
    T* object = new T();
    object->OnCreatedByFactory(factory);
    return object->GetControllingUnknown();
}

// ---------------------------------------------------------------- registration

enum { afxRegDefault = 0x0, afxRegInsertable = 0x1, afxRegApartmentThreading = 0x2, afxRegFreeThreading = 0x4 };

// CLSID\{clsid}: the type name (string `typeNameId` of the module), with
// InProcServer32 (the module's path, ThreadingModel "Apartment" when asked),
// ProgID, Control, ToolboxBitmap32 ("<path>, <bitmapId>"), MiscStatus ("0",
// and "1" = the status in decimal), TypeLib and Version; and the program
// id's key with the type name and its CLSID.
BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, UINT typeNameId, UINT bitmapId,
                                int flags, DWORD miscStatus, REFGUID libid, WORD majorVersion, WORD minorVersion);
// CLSID\{clsid}: the type name and InProcServer32 (the module's path).
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT typeNameId);
// Removes CLSID\{clsid} and, when given, the program id's key, with
// everything under them.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR progId);
BOOL AfxOleRegisterTypeLib(HINSTANCE instance, const TYPELIBDESC& library);
BOOL AfxOleUnregisterTypeLib(const TYPELIBDESC& library);

// ---------------------------------------------------------------- control modules

// The module object of a control module (one static object per module). Its
// InitInstance runs once per process, at the first call of the module's
// exports (AfxOleInitModule), and ExitInstance when the module unloads.
class COleControlModule {
public:
    COleControlModule();
    virtual ~COleControlModule();
    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;
    // The framework's start: learns the module's handle. FALSE fails the module.
    virtual BOOL InitInstance();
    virtual int ExitInstance() { return 0; }
    HINSTANCE m_hInstance = nullptr;

private:
    friend BOOL AfxOleInitModule(HMODULE module);
    int m_started = 0;  // 0 not yet, 1 started, -1 failed
};
// Starts the module object of the module once; FALSE when it failed (or
// the module has none).
BOOL AfxOleInitModule(HMODULE module);
// What a control module's exports call.
HRESULT AfxDllGetClassObject(HMODULE module, REFCLSID clsid, REFIID riid, void** object);
HRESULT AfxDllCanUnloadNow(HMODULE module);

// ---------------------------------------------------------------- property exchange

class CPropExchange {
public:
    virtual ~CPropExchange() = default;
    BOOL IsLoading() const { return m_bLoading; }
    DWORD GetVersion() const { return m_dwVersion; }
    // The control's version ("_Version"): read (else `defaultVersion`) or written.
    virtual BOOL ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL convert);
    // One property; `value` and `defaultValue` (null: none) point at a
    // BOOL (VT_BOOL), SHORT (VT_I2), LONG (VT_I4), float (VT_R4) or CString
    // (VT_BSTR). Loading: a missing property takes the default and succeeds,
    // or fails leaving the value when there is none.
    virtual BOOL ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* defaultValue) = 0;

protected:
    BOOL m_bLoading = FALSE;
    DWORD m_dwVersion = 0;
};

// Loads from or saves into a property bag.
class CPropbagPropExchange : public CPropExchange {
public:
    CPropbagPropExchange(IPropertyBag* bag, IErrorLog* log, BOOL loading, BOOL saveAllProperties = FALSE);
    BOOL ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* defaultValue) override;

private:
    IPropertyBag* m_bag;
    IErrorLog* m_log;
    BOOL m_saveAll;
};

// Sets every property that has a default to it (a load from nothing).
class CResetPropExchange : public CPropExchange {
public:
    CResetPropExchange() { m_bLoading = TRUE; }
    BOOL ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL convert) override;
    BOOL ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* defaultValue) override;
};

BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value);
BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value, BOOL defaultValue);
BOOL PX_Short(CPropExchange* px, LPCSTR name, short& value);
BOOL PX_Short(CPropExchange* px, LPCSTR name, short& value, short defaultValue);
BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value);
BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value, LONG defaultValue);
BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value);
BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value, float defaultValue);
BOOL PX_String(CPropExchange* px, LPCSTR name, CString& value);
BOOL PX_String(CPropExchange* px, LPCSTR name, CString& value, LPCSTR defaultValue);

// ---------------------------------------------------------------- the control

// A control: a window with a dispatch table, embedded in a container
// through IOleObject, persisted through property bags, drawn for the
// container through IViewObject and edited in property pages. Its identity
// (IUnknown) is its IDispatch; it lives while references are held, and its
// window (made by DoVerb) goes with its last reference or with Close.
class COleControl : public CWnd,
                    public IDispatch,
                    public IOleObject,
                    public IPersistPropertyBag,
                    public ISpecifyPropertyPages,
                    public IViewObject {
public:
    COleControl();
    ~COleControl() override;

    // Called by the creator of its factory.
    void OnCreatedByFactory(COleObjectFactory* factory);
    IUnknown* GetControllingUnknown() { return static_cast<IDispatch*>(this); }
    IDispatch* GetIDispatch(BOOL addRef);
    COleObjectFactory* GetFactory() const { return m_pFactory; }

    // For derived controls.
    void InitializeIIDs(const IID* dispatch, const IID* events);
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    // Persistence: the control's properties. The base exchanges the
    // framework's own, the extent ("_ExtentX", "_ExtentY").
    virtual void DoPropExchange(CPropExchange* px);
    void ExchangeVersion(CPropExchange* px, DWORD version, BOOL convert = TRUE);
    // The state a new control starts with: the exchange with defaults.
    virtual void OnResetState();
    // Drawing for the container outside the window's paint.
    virtual void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid);
    virtual void OnSetClientSite() {}
    // The Properties verb: the control's pages in a property frame.
    virtual BOOL OnProperties(LPMSG msg, HWND parent, LPCRECT position);
    // The classes of the control's property pages (none by default).
    virtual const CLSID* GetPropPageIDs(ULONG& count);
    virtual UINT GetUserTypeNameID() { return 0; }
    virtual DWORD GetMiscStatus() { return 0; }
    // The container's site, or null (no reference added).
    IOleClientSite* GetClientSite() const { return m_pClientSite; }
    // Makes the window, a child of `parent`, with the window class below.
    BOOL CreateControlWindow(HWND parent, const CRect& position);
    // The control's window class: vertical and horizontal redraw and double
    // clicks, no cursor, no background brush, no icon.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IDispatch, through m_dispatchMap
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;
    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD saveOption) override;
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject** data) override;
    HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                   LPCRECT position) override;
    HRESULT EnumVerbs(IEnumOLEVERB** verbs) override;
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetUserType(DWORD form, LPOLESTR* type) override;
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT Advise(IAdviseSink*, DWORD* connection) override;
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA** advise) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
    // IPersistPropertyBag
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pages) override;
    // IViewObject
    HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice, HDC targetDC, HDC drawDC,
                 LPCRECTL bounds, LPCRECTL metafileBounds, BOOL (*keepGoing)(ULONG_PTR),
                 ULONG_PTR keepGoingArgument) override;
    HRESULT GetColorSet(DWORD, LONG, void*, void*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
    HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }

protected:
    CDispatchMap m_dispatchMap;
    IID m_dispatchIID{};
    IID m_eventsIID{};

private:
    std::atomic<ULONG> m_refs{1};
    COleObjectFactory* m_pFactory = nullptr;
    IOleClientSite* m_pClientSite = nullptr;
    BOOL m_bModified = FALSE;
    SIZEL m_extent{2540, 2540};  // HIMETRIC: one inch square until told
    bool m_bInitialized = false;
};

// The extent of a control in HIMETRIC units (0.01 mm) for pixels at 96 dpi.
LONG AfxPixelsToHimetric(int pixels);
