// Component categories: what a class says it is safe for.
#pragma once

#include "com/objbase.h"

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

// Registration of categories and of the categories a class implements or
// requires, kept under HKEY_CLASSES_ROOT: "Component Categories\{catid}"
// with one value per locale (its hex number, "409"), and
// "CLSID\{clsid}\Implemented Categories\{catid}" (or "Required Categories").
class ICatRegister : public IUnknown {
public:
    virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) = 0;
    virtual HRESULT UnRegisterCategories(ULONG count, CATID* categories) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
    virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
    virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;

protected:
    ~ICatRegister() = default;
};

extern const IID IID_ICatRegister;
// The categories manager, a class built into this library.
extern const CLSID CLSID_StdComponentCategoriesMgr;
extern const CATID CATID_SafeForScripting;
extern const CATID CATID_SafeForInitializing;
