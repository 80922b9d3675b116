// COleControl: a window with a dispatch table that a container embeds.
#include <cstring>

#include "com/afxctl.h"
#include "com/qitab.h"

// Runs an embeddable control from creation to last release: identity, verbs, extent, persistence,
// property pages and drawing. The container gives it a site and calls DoVerb, which creates the
// child window on first activation and moves it afterwards. Load, Save and InitNew go through the
// one DoPropExchange with a different exchange object, so a property is described once for
// reading, writing and resetting. The factory pointer supplies the module for strings and window
// class as well as the class id, and most methods work without it. Container calls that are not
// supported clear their out pointer before returning an error.
constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;
constexpr HRESULT OLE_E_NOTRUNNING = MAKE_HRESULT_ERROR(0x80040005u);
constexpr HRESULT DV_E_DVASPECT = MAKE_HRESULT_ERROR(0x8004006Bu);

// Converts at 96 pixels and 2540 units of 0.01 mm to the inch; the added 48 is half the divisor,
// which rounds non-negative input to the nearest unit. 10 pixels give (25400 + 48) / 96 = 265,
// where plain division would give 264.
LONG AfxPixelsToHimetric(int pixels) { return static_cast<LONG>((pixels * 2540 + 48) / 96); }

COleControl::COleControl() = default;

COleControl::~COleControl() {
    if (m_pClientSite) m_pClientSite->Release();
    m_pClientSite = nullptr;
    // Balances the lock taken in OnCreatedByFactory, so a control built without a factory must not
    // unlock anything.
    if (m_pFactory) COleObjectFactory::LockModule(m_pFactory->GetModule(), false);
}

void COleControl::OnCreatedByFactory(COleObjectFactory* factory) {
    m_pFactory = factory;
    // Keeps the module loaded while this control exists, since its code and vtables live there.
    if (factory) COleObjectFactory::LockModule(factory->GetModule(), true);
}

// With addRef false the pointer is borrowed: it carries no reference, and the caller must not
// release it.
IDispatch* COleControl::GetIDispatch(BOOL addRef) {
    if (addRef) AddRef();
    return static_cast<IDispatch*>(this);
}

void COleControl::InitializeIIDs(const IID* dispatch, const IID* events) {
    // A null argument leaves the id held so far. QueryInterface compares against m_dispatchIID, so
    // set it before clients ask for that interface.
    if (dispatch) m_dispatchIID = *dispatch;
    if (events) m_eventsIID = *events;
}

// ---------------------------------------------------------------- IUnknown

HRESULT COleControl::QueryInterface(REFIID riid, void** object) {
    static const QITAB table[] = {
        QITABENT(COleControl, IDispatch),
        QITABENT(COleControl, IOleObject),
        QITABENT(COleControl, IPersistPropertyBag),
        QITABENTMULTI(COleControl, IPersist, IPersistPropertyBag),
        QITABENT(COleControl, ISpecifyPropertyPages),
        QITABENT(COleControl, IViewObject),
        {},
    };
    // The control's own dispatch interface has an id known only at run time, so it can't sit in
    // the static table. It is answered with the plain IDispatch pointer. The GUID_NULL test keeps
    // an unset id from matching a request for the null id.
    if (object && riid == m_dispatchIID && m_dispatchIID != GUID_NULL) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return QISearch(this, table, riid, object);
}

ULONG COleControl::AddRef() { return ++m_refs; }

// Returns the count from the local copy, because the object may be gone by then.
ULONG COleControl::Release() {
    ULONG left = --m_refs;
    if (left == 0) {
        // The window's handlers run while the object is whole.
        m_refs = 1;
        // With the count put back to 1, a handler that pairs AddRef with Release during
        // destruction goes 1, 2, 1 and does not reach zero again, which would delete the object
        // twice.
        if (m_hWnd) DestroyWindow();
        delete this;
    }
    return left;
}

// ---------------------------------------------------------------- IDispatch

HRESULT COleControl::GetTypeInfoCount(UINT* count) {
    // Zero tells clients that there is no type information, in step with GetTypeInfo, which fails
    // for whatever index it is given.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT COleControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // The dispatch map resolves names without regard to the interface id or the locale.
    return m_dispatchMap.GetIDsOfNames(names, count, ids);
}

HRESULT COleControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                            UINT* argumentError) {
    // The exception record is not passed on, so callers learn of a failure from the HRESULT and
    // the argument index alone.
    return m_dispatchMap.Invoke(id, flags, params, result, argumentError);
}

// ---------------------------------------------------------------- IOleObject

HRESULT COleControl::SetClientSite(IOleClientSite* site) {
    // The new site gains its reference before the old one loses it. If both are the same object,
    // the reverse order could destroy it in between.
    if (site) site->AddRef();
    if (m_pClientSite) m_pClientSite->Release();
    m_pClientSite = site;
    // Runs after the member is replaced, so the handler sees the new site, which is null when the
    // container detaches.
    OnSetClientSite();
    return S_OK;
}

HRESULT COleControl::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = m_pClientSite;
    // The caller owns this reference. Without a site the result is still S_OK, with a null
    // pointer.
    if (m_pClientSite) m_pClientSite->AddRef();
    return S_OK;
}

HRESULT COleControl::Close(DWORD) {
    // Only the window goes; the site, the properties and the references stay. The save option is
    // ignored.
    if (m_hWnd) DestroyWindow();
    return S_OK;
}

HRESULT COleControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControl::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControl::DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG, HWND parent, LPCRECT position) {
    // The site passed with a verb is a fallback and does not replace one set earlier.
    if (activeSite && !m_pClientSite) SetClientSite(activeSite);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        if (!m_hWnd) {
            // Parent and position are needed just for creation. Once the window exists both may be
            // null, and a null position leaves it where it is.
            if (!parent || !position) return E_INVALIDARG;
            if (!CreateControlWindow(parent, CRect(*position))) return E_FAIL;
        } else if (position) {
            MoveWindow(position);
        }
        if (verb == OLEIVERB_UIACTIVATE) SetFocus();
        return S_OK;
    case OLEIVERB_HIDE:
        // Hiding a control that has no window counts as done.
        if (m_hWnd) ShowWindow(SW_HIDE);
        return S_OK;
    case OLEIVERB_PROPERTIES:
        return OnProperties(msg, parent, position) ? S_OK : E_FAIL;
    default:
        // This is a success code, as its top bit is clear, so SUCCEEDED passes; a caller must
        // compare the value to notice an unknown verb.
        return OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT COleControl::EnumVerbs(IEnumOLEVERB** verbs) {
    if (verbs) *verbs = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

HRESULT COleControl::GetUserType(DWORD, LPOLESTR* type) {
    if (!type) return E_POINTER;
    *type = nullptr;
    char text[256] = {};
    HMODULE module = m_pFactory ? m_pFactory->GetModule() : nullptr;
    // A control with no name id, or whose string can't be loaded, fails here with *type already
    // null. With a null module the string is looked up in the process's executable.
    if (!GetUserTypeNameID() || LoadStringA(module, GetUserTypeNameID(), text, sizeof text) <= 0) return E_FAIL;
    std::u16string w = zcom::Widen(text);
    *type = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    // The caller frees this block with CoTaskMemFree. Its size counts the terminator: a name of 5
    // characters needs 6 OLECHARs.
    if (!*type) return E_OUTOFMEMORY;
    std::memcpy(*type, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    return S_OK;
}

HRESULT COleControl::SetExtent(DWORD aspect, SIZEL* size) {
    // Content is the one aspect that has an extent; GetExtent refuses the others in the same way.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    m_extent = *size;
    SetModifiedFlag();
    return S_OK;
}

HRESULT COleControl::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = m_extent;
    return S_OK;
}

HRESULT COleControl::Advise(IAdviseSink*, DWORD* connection) {
    if (connection) *connection = 0;
    return E_NOTIMPL;
}

HRESULT COleControl::EnumAdvise(IEnumSTATDATA** advise) {
    if (advise) *advise = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControl::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? GetMiscStatus() : 0;
    return S_OK;
}

BOOL COleControl::CreateControlWindow(HWND parent, const CRect& position) {
    // The class name is left null on purpose: PreCreateWindow fills it in.
    return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, position.left, position.top,
                    position.Width(), position.Height(), parent, nullptr);
}

BOOL COleControl::PreCreateWindow(CREATESTRUCT& cs) {
    // A class chosen beforehand is kept. The default one redraws fully on resizing and receives
    // double clicks.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, nullptr, nullptr);
    if (m_pFactory) cs.hInstance = m_pFactory->GetModule();
    return TRUE;
}

// ---------------------------------------------------------------- persistence

void COleControl::DoPropExchange(CPropExchange* px) {
    // The exchange works on copies, with the current extent as default. A bag that lacks these
    // entries therefore leaves the extent as it is, and so does a reset.
    LONG cx = m_extent.cx, cy = m_extent.cy;
    PX_Long(px, "_ExtentX", cx, m_extent.cx);
    PX_Long(px, "_ExtentY", cy, m_extent.cy);
    if (px->IsLoading()) m_extent = SIZEL{cx, cy};
}

void COleControl::ExchangeVersion(CPropExchange* px, DWORD version, BOOL convert) {
    // The exchange may overwrite v with the stored version. That number is not returned here; px
    // keeps it in m_dwVersion.
    DWORD v = version;
    px->ExchangeVersion(v, version, convert);
}

void COleControl::OnResetState() {
    CResetPropExchange px;
    // Each property with a default gets it from the same DoPropExchange that loading uses, so the
    // two can't drift apart. The flag is cleared last because fresh defaults are not a change to
    // save.
    DoPropExchange(&px);
    SetModifiedFlag(FALSE);
}

HRESULT COleControl::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_pFactory ? m_pFactory->GetClassID() : GUID_NULL;
    // Without a factory the id is unknown, so *clsid holds GUID_NULL and the call fails.
    return m_pFactory ? S_OK : E_FAIL;
}

HRESULT COleControl::InitNew() {
    // Refuses a second InitNew, and one after Load, because either would wipe properties already
    // set.
    if (m_bInitialized) return E_UNEXPECTED;
    m_bInitialized = true;
    OnResetState();
    return S_OK;
}

HRESULT COleControl::Load(IPropertyBag* bag, IErrorLog* log) {
    if (!bag) return E_POINTER;
    m_bInitialized = true;
    CPropbagPropExchange px(bag, log, TRUE);
    DoPropExchange(&px);
    // The values now match the bag, so whatever marked the control modified during loading is
    // dropped.
    SetModifiedFlag(FALSE);
    return S_OK;
}

HRESULT COleControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) {
    if (!bag) return E_POINTER;
    CPropbagPropExchange px(bag, nullptr, FALSE, saveAll);
    DoPropExchange(&px);
    // A container saving a copy elsewhere passes FALSE, and the control stays modified relative to
    // its own storage.
    if (clearDirty) SetModifiedFlag(FALSE);
    return S_OK;
}

// ---------------------------------------------------------------- pages

const CLSID* COleControl::GetPropPageIDs(ULONG& count) {
    // The default is no pages. A control with pages returns an array that it keeps owning, since
    // GetPages copies it and OnProperties merely passes it on.
    count = 0;
    return nullptr;
}

HRESULT COleControl::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    ULONG count = 0;
    const CLSID* ids = GetPropPageIDs(count);
    // The result is a valid empty list before the allocation, and cElems is raised only after the
    // copy, so a failure never announces elements that aren't there. The caller frees pElems.
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (!count) return S_OK;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    std::memcpy(pages->pElems, ids, count * sizeof(GUID));
    pages->cElems = count;
    return S_OK;
}

BOOL COleControl::OnProperties(LPMSG, HWND parent, LPCRECT) {
    ULONG count = 0;
    const CLSID* ids = GetPropPageIDs(count);
    // With no pages there is nothing to show, and DoVerb turns this FALSE into E_FAIL.
    if (!count) return FALSE;
    IUnknown* self = GetControllingUnknown();
    char name[256] = {};
    HMODULE module = m_pFactory ? m_pFactory->GetModule() : nullptr;
    if (GetUserTypeNameID()) LoadStringA(module, GetUserTypeNameID(), name, sizeof name);
    std::u16string caption = zcom::Widen(name);
    HWND owner = parent ? parent : m_hWnd;
    // The frame is modal, so this returns after the user closes it. The control is passed as the
    // one object that the pages edit.
    return SUCCEEDED(OleCreatePropertyFrame(owner, 0, 0, caption.c_str(), 1, &self, count, ids, 0, 0, nullptr)) ? TRUE
                                                                                                                : FALSE;
}

// ---------------------------------------------------------------- drawing

void COleControl::OnDraw(CDC*, const CRect&, const CRect&) {}

HRESULT COleControl::Draw(DWORD aspect, LONG, void*, void*, HDC, HDC drawDC, LPCRECTL bounds, LPCRECTL,
                          BOOL (*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!drawDC || !bounds) return E_INVALIDARG;
    CRect r(bounds->left, bounds->top, bounds->right, bounds->bottom);
    // The same rectangle serves as bounds and as the invalid area, so the whole control is
    // painted. No window is needed, as the output goes to the caller's device context.
    OnDraw(CDC::FromHandle(drawDC), r, r);
    return S_OK;
}
