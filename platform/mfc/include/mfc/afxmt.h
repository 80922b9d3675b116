// Synchronisation objects of the class library: the mutex and critical
// section, and the single lock that takes one of them for a scope.
#pragma once

#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"
#include "sys/sync.h"

class CSyncObject : public CObject {
public:
    ~CSyncObject() override;
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;
    // Waits up to `timeout` ms (INFINITE for no limit); TRUE once held.
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;
    HANDLE m_hObject = nullptr;

protected:
    CSyncObject() = default;
};

// A kernel mutex: recursive for the thread that holds it, so that a window
// procedure re-entered while the lock is held takes it again.
class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCSTR name = nullptr);
    BOOL Unlock() override;
};

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;
    BOOL Lock(DWORD timeout = INFINITE) override;
    BOOL Unlock() override;

private:
    CRITICAL_SECTION m_sect{};
};

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock(DWORD timeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_locked; }

private:
    CSyncObject* m_object;
    BOOL m_locked = FALSE;
};
