// The class library's synchronisation objects over the kernel services.
#include "mfc/afxmt.h"

#include "sys/clock.h"

CSyncObject::~CSyncObject() {
    if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) {
    DWORD r = WaitForSingleObject(m_hObject, timeout);
    // An abandoned mutex is held by the caller all the same.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CMutex::CMutex(BOOL initiallyOwn, LPCSTR name) { m_hObject = CreateMutexA(nullptr, initiallyOwn, name); }

BOOL CMutex::Unlock() { return ReleaseMutex(m_hObject); }

CCriticalSection::CCriticalSection() { InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock(DWORD timeout) {
    if (timeout == INFINITE) {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    // A critical section has no timed wait: try until the time is up.
    DWORD start = GetTickCount();
    while (!TryEnterCriticalSection(&m_sect)) {
        if (GetTickCount() - start >= timeout) return FALSE;
        Sleep(1);
    }
    return TRUE;
}

BOOL CCriticalSection::Unlock() {
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_object(object) {
    if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
    if (!m_object || m_locked) return m_locked;
    m_locked = m_object->Lock(timeout);
    return m_locked;
}

BOOL CSingleLock::Unlock() {
    if (!m_object || !m_locked) return TRUE;
    m_locked = !m_object->Unlock();
    return !m_locked;
}
