// The class library's property pages: a dialog template of the page's
// module shown as a page of a property frame (IPropertyPage), with the
// objects it edits and the exchange that carries its fields to them.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "com/afxctl.h"

class COlePropertyPage;

// One exchange between a page's fields and its members: towards the
// members (save and validate) when the page is applied, towards the fields
// when it is shown.
class CPropertyPageExchange {
public:
    CPropertyPageExchange(COlePropertyPage* page, BOOL saveAndValidate)
        : m_pPage(page), m_bSaveAndValidate(saveAndValidate) {}
    COlePropertyPage* m_pPage;
    BOOL m_bSaveAndValidate;
};

class COlePropertyPage : public CWnd, public IPropertyPage {
public:
    // The page's dialog template (a child dialog of the page's module) and
    // the string that is its caption.
    COlePropertyPage(UINT dialogId, UINT captionId);
    ~COlePropertyPage() override;

    void OnCreatedByFactory(COleObjectFactory* factory);
    IUnknown* GetControllingUnknown() { return static_cast<IPropertyPage*>(this); }
    HMODULE GetModule() const { return m_module; }

    // The page's fields and members; a page ends with DDP_PostProcessing.
    virtual void DoDataExchange(CPropertyPageExchange* dx);
    // Runs the exchange; false when it failed.
    BOOL UpdateData(BOOL saveAndValidate);

    // The objects the page edits (their dispatch interfaces).
    const std::vector<IDispatch*>& GetObjects() const { return m_objects; }
    // Marks the page changed and tells its frame.
    void SetModifiedFlag(BOOL modified = TRUE);
    BOOL IsModified() const { return m_bDirty; }
    // A property value a field gave, set on every object by name when the
    // exchange ends (DDP_PostProcessing).
    void SetPropertyValue(const char* name, const VARIANT& value);
    // The caption string (its resource in the page's module).
    std::string Caption() const;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    // IPropertyPage
    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(UINT command) override;
    HRESULT Move(LPCRECT rect) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG* msg) override;

    // Pending property values, applied by DDP_PostProcessing.
    std::vector<std::pair<std::string, VARIANT>> m_pending;

private:
    const DLGTEMPLATE* Template() const;
    std::atomic<ULONG> m_refs{1};
    UINT m_dialogId;
    UINT m_captionId;
    HMODULE m_module = nullptr;
    COleObjectFactory* m_pFactory = nullptr;
    IPropertyPageSite* m_site = nullptr;
    std::vector<IDispatch*> m_objects;
    BOOL m_bDirty = FALSE;
};

// Ends a page's exchange: when saving, the values its fields gave are set
// on the page's objects.
void DDP_PostProcessing(CPropertyPageExchange* dx);
