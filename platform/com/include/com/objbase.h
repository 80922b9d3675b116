// The component object model's base: identifiers, result codes, IUnknown
// and the class factory, wide strings and task memory.
//
// Every interface is a C++ class of pure virtual functions whose first
// three are IUnknown's, as objects and their clients expect; interface
// pointers and the slots that hold them are 64 bits wide here.
#pragma once

#include <cstdint>
#include <string>

#include "sys/wintypes.h"

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LCID = DWORD;

// A 128-bit identifier, laid out as its text form reads.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFCATID = const CATID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Result codes: bit 31 set means failure.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT MAKE_HRESULT_ERROR(std::uint32_t code) { return static_cast<HRESULT>(code); }
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
    return error == 0 ? 0 : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MAKE_HRESULT_ERROR(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MAKE_HRESULT_ERROR(0x80004002u);
constexpr HRESULT E_POINTER = MAKE_HRESULT_ERROR(0x80004003u);
constexpr HRESULT E_ABORT = MAKE_HRESULT_ERROR(0x80004004u);
constexpr HRESULT E_FAIL = MAKE_HRESULT_ERROR(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MAKE_HRESULT_ERROR(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = MAKE_HRESULT_ERROR(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = MAKE_HRESULT_ERROR(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MAKE_HRESULT_ERROR(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MAKE_HRESULT_ERROR(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MAKE_HRESULT_ERROR(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MAKE_HRESULT_ERROR(0x80040154u);
constexpr HRESULT REGDB_E_READREGDB = MAKE_HRESULT_ERROR(0x80040150u);
constexpr HRESULT CO_E_DLLNOTFOUND = MAKE_HRESULT_ERROR(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = MAKE_HRESULT_ERROR(0x800401F9u);
constexpr HRESULT CO_E_CLASSSTRING = MAKE_HRESULT_ERROR(0x800401F3u);
constexpr HRESULT SELFREG_E_TYPELIB = MAKE_HRESULT_ERROR(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = MAKE_HRESULT_ERROR(0x80040201u);

// Every object answers these three: QueryInterface hands out a pointer to
// the asked-for interface with one reference added (E_NOINTERFACE and a
// null pointer for an interface it does not have); Release deletes the
// object when the last reference goes and answers the count left.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

// Makes the objects of one class.
class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;

// Identifiers as text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case).
// StringFromGUID2 answers the characters written with the zero (39), or 0
// when the buffer is short.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int chars);
// Reads the braced form (either case); CO_E_CLASSSTRING when it is not one.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

// Task memory: what one component allocates and another frees.
void* CoTaskMemAlloc(SIZE_T bytes);
void* CoTaskMemRealloc(void* block, SIZE_T bytes);
void CoTaskMemFree(void* block);

// Threads join the object system before using it (a count is kept; both
// answer S_OK, CoInitialize S_FALSE when the thread had joined already).
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

namespace zcom {
// The narrow text of a GUID ("{...}") and back; false when not a GUID.
std::string GuidToString(REFGUID guid);
bool GuidFromString(const char* text, GUID* guid);
// Wide strings and 8-bit text (UTF-8 here, which holds every character
// of the original code page).
std::u16string Widen(const char* text);
std::string Narrow(const OLECHAR* text);
std::string Narrow(const OLECHAR* text, std::size_t length);
std::size_t WideLength(const OLECHAR* text);
}  // namespace zcom
