/*
 * Holds one reference on the transfer's binding from OnStartBinding until OnStopBinding, so that
 * Abort can reach it from another thread. The binding pointer and the abort flag change only under
 * m_bindingLock, while the progress counters are atomics and need no lock.
 */
#include "DownloadCallback.h"

#include "com/qitab.h"

CDownloadCallback::~CDownloadCallback() {
    if (m_binding) m_binding->Release();
}

HRESULT CDownloadCallback::QueryInterface(REFIID riid, void** object) {
    static const QITAB table[] = {QITABENT(CDownloadCallback, IBindStatusCallback), {}};
    return QISearch(this, table, riid, object);
}

ULONG CDownloadCallback::Release() {
    // The count is copied to a local because the object no longer exists after delete.
    ULONG left = --m_refs;
    if (left == 0) {
        delete this;
        return 0;
    }
    return left;
}

HRESULT CDownloadCallback::OnStartBinding(DWORD, IBinding* binding) {
    std::lock_guard<std::mutex> g(m_bindingLock);
    if (m_binding) m_binding->Release();
    m_binding = binding;
    if (m_binding) m_binding->AddRef();
    // The flag is never cleared, so an aborted callback also aborts a later binding.
    if (m_aborted && m_binding) m_binding->Abort();
    return S_OK;
}

HRESULT CDownloadCallback::OnProgress(ULONG progress, ULONG progressMax, ULONG, LPCWSTR) {
    m_progress = progress;
    m_progressMax = progressMax;
    return S_OK;
}

HRESULT CDownloadCallback::OnStopBinding(HRESULT, LPCWSTR) {
    std::lock_guard<std::mutex> g(m_bindingLock);
    if (m_binding) m_binding->Release();
    m_binding = nullptr;
    return S_OK;
}

void CDownloadCallback::Abort() {
    std::lock_guard<std::mutex> g(m_bindingLock);
    m_aborted = true;
    if (m_binding) m_binding->Abort();
}
