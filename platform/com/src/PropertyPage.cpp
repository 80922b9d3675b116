// COlePropertyPage: a dialog template as a page of a property frame.
#include <cstring>

#include "com/afxpage.h"
#include "com/qitab.h"

// Shows a dialog template as an OLE property page and carries edits back to the selected objects.
// SetObjects keeps their dispatch pointers, and Activate creates the window. An edit is queued by
// SetPropertyValue, and SetModifiedFlag reports the change to the site. Apply then runs
// UpdateData(TRUE), whose DoDataExchange ends in DDP_PostProcessing, where the queue is written by
// name to each object and emptied.
COlePropertyPage::COlePropertyPage(UINT dialogId, UINT captionId) : m_dialogId(dialogId), m_captionId(captionId) {}

COlePropertyPage::~COlePropertyPage() {
    for (IDispatch* d : m_objects) d->Release();
    // Values queued but never applied still own their strings and are freed here unsent.
    for (auto& p : m_pending) VariantClear(&p.second);
    if (m_site) m_site->Release();
    if (m_pFactory) COleObjectFactory::LockModule(m_pFactory->GetModule(), false);
}

void COlePropertyPage::OnCreatedByFactory(COleObjectFactory* factory) {
    m_pFactory = factory;
    if (!factory) return;
    m_module = factory->GetModule();
    COleObjectFactory::LockModule(m_module, true);
}

HRESULT COlePropertyPage::QueryInterface(REFIID riid, void** object) {
    static const QITAB table[] = {QITABENT(COlePropertyPage, IPropertyPage), {}};
    return QISearch(this, table, riid, object);
}

ULONG COlePropertyPage::Release() {
    ULONG left = --m_refs;
    if (left == 0) {
        // Guards against a second deletion: a handler that pairs AddRef with Release while the
        // window is destroyed brings the count back to 1, not to 0.
        m_refs = 1;
        if (m_hWnd) DestroyWindow();
        delete this;
    }
    return left;
}

const DLGTEMPLATE* COlePropertyPage::Template() const {
    HRSRC found = FindResourceA(m_module, MAKEINTRESOURCE(m_dialogId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(m_module, found) : nullptr;
    // Null if the resource is missing. The memory belongs to the loaded module, so callers must
    // not free it.
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

HRESULT COlePropertyPage::SetPageSite(IPropertyPageSite* site) {
    // Taking the new reference first keeps a site alive when it is set again. A null site detaches
    // the page.
    if (site) site->AddRef();
    if (m_site) m_site->Release();
    m_site = site;
    return S_OK;
}

HRESULT COlePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    const DLGTEMPLATE* t = Template();
    if (!t || !parent) return E_FAIL;
    // A page already active keeps its window and is just moved and refreshed.
    if (!m_hWnd) {
        HWND page = CreateDialogIndirectParamA(m_module, t, parent, nullptr, 0);
        if (!page) return E_FAIL;
        // The template is created without a dialog procedure, so this step routes its messages to
        // the class. If it fails, m_hWnd isn't attached and the raw handle must be destroyed
        // directly.
        if (!SubclassWindow(page)) {
            ::DestroyWindow(page);
            return E_FAIL;
        }
    }
    if (rect) MoveWindow(rect);
    // FALSE means towards the controls; in this direction DDP_PostProcessing does nothing and the
    // queue is left alone.
    UpdateData(FALSE);
    return S_OK;
}

void COlePropertyPage::DoDataExchange(CPropertyPageExchange* dx) { DDP_PostProcessing(dx); }

BOOL COlePropertyPage::UpdateData(BOOL saveAndValidate) {
    CPropertyPageExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

std::string COlePropertyPage::Caption() const {
    char caption[256] = {};
    // If the string is missing, the zeroed buffer makes the caption empty.
    LoadStringA(m_module, m_captionId, caption, sizeof caption);
    return caption;
}

HRESULT COlePropertyPage::Deactivate() {
    if (m_hWnd) DestroyWindow();
    return S_OK;
}

HRESULT COlePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    // Cleared first so that the caller can free the three strings whichever way the call goes, as
    // the property frame does.
    info->pszTitle = nullptr;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    std::u16string w = zcom::Widen(Caption().c_str());
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (info->pszTitle) std::memcpy(info->pszTitle, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    // The template's size in dialog units, in pixels of its own font: the
    // page made once, hidden, tells.
    info->size = SIZE{0, 0};
    const DLGTEMPLATE* t = Template();
    if (!t) return S_OK;
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = "OlePageMeasure";
    // Each measurement registers the class again. After the first the call fails because the class
    // exists, which does no harm, so the result is not checked.
    RegisterClass(&wc);
    // Never shown; it merely gives the template a parent, which a child-style dialog needs in
    // order to be created.
    HWND holder = CreateWindowEx(0, "OlePageMeasure", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND page = CreateDialogIndirectParamA(m_module, t, holder, nullptr, 0);
    if (page) {
        RECT r{0, 0, t->cx, t->cy};
        // Needs a live dialog, as the conversion depends on its font. With base units of 6 by 13,
        // a template of 100 by 40 becomes 100 * 6 / 4 = 150 by 40 * 13 / 8 = 65 pixels.
        MapDialogRect(page, &r);
        info->size = SIZE{r.right, r.bottom};
        ::DestroyWindow(page);
    }
    ::DestroyWindow(holder);
    return S_OK;
}

HRESULT COlePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count && !objects) return E_POINTER;
    for (IDispatch* d : m_objects) d->Release();
    m_objects.clear();
    for (ULONG i = 0; i < count; ++i) {
        IDispatch* d = nullptr;
        // Objects that are null or lack IDispatch are left out, so m_objects can be shorter than
        // count. The reference gained here is released by the next SetObjects or the destructor.
        if (objects[i] && SUCCEEDED(objects[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
            m_objects.push_back(d);
    }
    return S_OK;
}

HRESULT COlePropertyPage::Show(UINT command) {
    if (!m_hWnd) return E_UNEXPECTED;
    ShowWindow(static_cast<int>(command));
    return S_OK;
}

HRESULT COlePropertyPage::Move(LPCRECT rect) {
    if (!m_hWnd || !rect) return E_UNEXPECTED;
    MoveWindow(rect);
    return S_OK;
}

HRESULT COlePropertyPage::IsPageDirty() { return m_bDirty ? S_OK : S_FALSE; }

HRESULT COlePropertyPage::Apply() {
    // The dirty flag is cleared only after this succeeds. A page without a window has nothing to
    // collect.
    if (m_hWnd && !UpdateData(TRUE)) return E_FAIL;
    m_bDirty = FALSE;
    return S_OK;
}

HRESULT COlePropertyPage::TranslateAccelerator(MSG* msg) {
    // S_FALSE hands the key back to the caller when there is no window or the dialog has no use
    // for it.
    return m_hWnd && msg && IsDialogMessage(m_hWnd, msg) ? S_OK : S_FALSE;
}

void COlePropertyPage::SetModifiedFlag(BOOL modified) {
    // Set before the site is told, so a site that asks IsPageDirty in response gets the new state.
    m_bDirty = modified;
    if (m_site) m_site->OnStatusChange(modified ? PROPPAGESTATUS_DIRTY : PROPPAGESTATUS_CLEAN);
}

void COlePropertyPage::SetPropertyValue(const char* name, const VARIANT& value) {
    VARIANT copy;
    VariantInit(&copy);
    // A deep copy, so the caller may free its own value at once. Ownership passes to m_pending,
    // and the copy is cleared after sending or in the destructor. Setting one name twice queues
    // both, and the later value is sent last.
    VariantCopy(&copy, &value);
    m_pending.emplace_back(name ? name : "", copy);
}

void DDP_PostProcessing(CPropertyPageExchange* dx) {
    COlePropertyPage* page = dx ? dx->m_pPage : nullptr;
    if (!page || !dx->m_bSaveAndValidate) return;
    // Invoke runs foreign code inside this loop. It must not lead back to SetPropertyValue on the
    // same page, since a growing m_pending would invalidate the iteration.
    for (auto& [name, value] : page->m_pending) {
        std::u16string wide = zcom::Widen(name.c_str());
        LPOLESTR names[] = {wide.data()};
        for (IDispatch* d : page->GetObjects()) {
            DISPID id = DISPID_UNKNOWN;
            // With several objects selected, one that doesn't know the name is passed over and the
            // others still get the value.
            if (FAILED(d->GetIDsOfNames(GUID_NULL, names, 1, 0x409, &id))) continue;
            // Automation requires the new value of a property put to be a named argument with this
            // id, hence the count of 1 for both arguments and names.
            DISPID put = DISPID_PROPERTYPUT;
            DISPPARAMS p{&value, &put, 1, 1};
            d->Invoke(id, GUID_NULL, 0x409, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
        }
        VariantClear(&value);
    }
    // Emptied so that the next Apply doesn't send values that have already been cleared.
    page->m_pending.clear();
}
