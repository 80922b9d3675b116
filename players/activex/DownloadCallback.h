// The control's bind-status callback: it keeps the binding of the running
// transfer (to abort it) and the progress the transfer reports.
#pragma once

#include <atomic>
#include <mutex>

#include "com/urlmon.h"

class CDownloadCallback final : public IBindStatusCallback {
public:
    CDownloadCallback() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT OnStartBinding(DWORD reserved, IBinding* binding) override;
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    HRESULT OnStopBinding(HRESULT result, LPCWSTR error) override;
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    // The control's own call (from its UI thread): aborts the transfer
    // when one runs. The binding is handed over under a lock, as the
    // transfer's thread lets go of it when it ends.
    void Abort();
    ULONG Progress() const { return m_progress; }
    ULONG ProgressMax() const { return m_progressMax; }

private:
    ~CDownloadCallback();
    std::mutex m_bindingLock;
    IBinding* m_binding = nullptr;
    bool m_aborted = false;  // an abort before the transfer bound aborts it at once
    std::atomic<ULONG> m_refs{1};
    std::atomic<ULONG> m_progress{0};
    std::atomic<ULONG> m_progressMax{0};
};
