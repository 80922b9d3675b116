// Automation: length-prefixed wide strings (BSTR), VARIANTs with their
// conversions, IDispatch and the dispatch ids, and the registration of a
// type library's description.
#pragma once

#include <string>
#include <vector>

#include "com/objbase.h"

// A wide string whose 32-bit byte length precedes its first character; it
// is also zero-terminated. Null is the empty string.
using BSTR = OLECHAR*;
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_BYREF = 0x4000,
};

class IDispatch;

// A tagged value. Holds interface pointers and strings 64 bits wide.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONG lVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        ULONG ulVal;
        INT intVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        VARIANT* pvarVal;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what the variant owns (string, interface reference) and empties it.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// Converts between the empty, integer, real, boolean and string kinds:
// strings read as numbers ("12"), booleans ("True"/"False", any case, or a
// number: non-zero is true) or reals; numbers and booleans write as text
// ("True"/"False"). DISP_E_TYPEMISMATCH when the value has no such form,
// DISP_E_OVERFLOW when it does not fit.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, WORD flags, VARTYPE type);

using DISPID = LONG;
using MEMBERID = DISPID;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

enum : WORD {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8,
};

// Arguments of Invoke, the last argument first (rgvarg[0]); named
// arguments (only DISPID_PROPERTYPUT here) are the first cNamedArgs.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MAKE_HRESULT_ERROR(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MAKE_HRESULT_ERROR(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MAKE_HRESULT_ERROR(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MAKE_HRESULT_ERROR(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = MAKE_HRESULT_ERROR(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = MAKE_HRESULT_ERROR(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = MAKE_HRESULT_ERROR(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = MAKE_HRESULT_ERROR(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = MAKE_HRESULT_ERROR(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MAKE_HRESULT_ERROR(0x8002000Eu);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MAKE_HRESULT_ERROR(0x8002802Bu);

class ITypeInfo;  // objects here give no type information (GetTypeInfoCount answers 0)

// Late-bound calls by dispatch id.
class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

extern const IID IID_IDispatch;
extern const CLSID CLSID_PSDispatch;

// ---------------------------------------------------------------- type libraries
// The description of a type library that a module carries and registers.
// (A module here keeps this table in its code instead of a binary type
// library resource; registration writes the same keys.)
struct TYPELIBINTERFACE {
    IID iid;
    const char* name;
};
struct TYPELIBDESC {
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
    const char* name;      // the library's help string
    const char* helpFile;  // "" for none
    std::vector<TYPELIBINTERFACE> interfaces;
};
// Writes TypeLib\{libid}\<major.minor> (the help string, "0\linux" = the
// module's path, FLAGS, HELPDIR = its folder) and Interface\{iid} for each
// dispatch interface (name, ProxyStubClsid32, TypeLib with its version).
HRESULT RegisterTypeLib(const TYPELIBDESC& library, LPCSTR modulePath);
// Removes those keys again (the library's key when no version is left).
HRESULT UnRegisterTypeLib(const TYPELIBDESC& library);

namespace zcom {
// A BSTR made from 8-bit text (null for null).
BSTR AllocString(const char* text);
// The 8-bit text of a BSTR ("" for null), its whole length.
std::string BstrText(BSTR text);
// Narrow variants for readable code.
VARIANT MakeLong(LONG value);
VARIANT MakeBool(bool value);
VARIANT MakeString(const char* text);
}  // namespace zcom
