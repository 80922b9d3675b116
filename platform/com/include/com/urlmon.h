// The interfaces of a URL transfer: the binding a transfer hands out (to
// abort it) and the bind-status callback through which the client hears
// the transfer's start, progress and end. The transfers themselves are in
// platform/net.
#pragma once

#include "com/objbase.h"

struct BINDINFO;   // what a callback may ask of a transfer; transfers here ask nothing
struct FORMATETC;  // data formats of OnDataAvailable; transfers here deliver none
struct STGMEDIUM;

// OnProgress status codes.
enum : ULONG {
    BINDSTATUS_FINDINGRESOURCE = 1,
    BINDSTATUS_CONNECTING = 2,
    BINDSTATUS_REDIRECTING = 3,
    BINDSTATUS_BEGINDOWNLOADDATA = 4,
    BINDSTATUS_DOWNLOADINGDATA = 5,
    BINDSTATUS_ENDDOWNLOADDATA = 6,
    BINDSTATUS_CACHEFILENAMEAVAILABLE = 14,
};

// Failures of a transfer.
constexpr HRESULT INET_E_INVALID_URL = MAKE_HRESULT_ERROR(0x800C0002u);
constexpr HRESULT INET_E_NO_SESSION = MAKE_HRESULT_ERROR(0x800C0003u);
constexpr HRESULT INET_E_CANNOT_CONNECT = MAKE_HRESULT_ERROR(0x800C0004u);
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = MAKE_HRESULT_ERROR(0x800C0005u);
constexpr HRESULT INET_E_OBJECT_NOT_FOUND = MAKE_HRESULT_ERROR(0x800C0006u);
constexpr HRESULT INET_E_DATA_NOT_AVAILABLE = MAKE_HRESULT_ERROR(0x800C0007u);
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = MAKE_HRESULT_ERROR(0x800C0008u);
constexpr HRESULT INET_E_CONNECTION_TIMEOUT = MAKE_HRESULT_ERROR(0x800C000Bu);
constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = MAKE_HRESULT_ERROR(0x800C000Du);

// A running transfer. Abort may be called from any thread: the transfer
// ends as soon as it can, with E_ABORT.
class IBinding : public IUnknown {
public:
    virtual HRESULT Abort() = 0;
    virtual HRESULT Suspend() = 0;
    virtual HRESULT Resume() = 0;
    virtual HRESULT SetPriority(LONG priority) = 0;
    virtual HRESULT GetPriority(LONG* priority) = 0;
    virtual HRESULT GetBindResult(CLSID* protocol, DWORD* result, LPOLESTR* text, DWORD* reserved) = 0;

protected:
    ~IBinding() = default;
};

// What a client implements to follow a transfer. The transfer calls it on
// its own thread: OnStartBinding once with the binding, OnProgress as data
// arrives, OnStopBinding once with the result.
class IBindStatusCallback : public IUnknown {
public:
    virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
    virtual HRESULT GetPriority(LONG* priority) = 0;
    virtual HRESULT OnLowResource(DWORD reserved) = 0;
    virtual HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, LPCWSTR error) = 0;
    virtual HRESULT GetBindInfo(DWORD* bindFlags, BINDINFO* info) = 0;
    virtual HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT OnObjectAvailable(REFIID riid, IUnknown* object) = 0;

protected:
    ~IBindStatusCallback() = default;
};

extern const IID IID_IBinding;
extern const IID IID_IBindStatusCallback;
