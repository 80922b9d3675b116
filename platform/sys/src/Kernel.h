// Kernel objects behind handles, shared by the services of this library.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "sys/wintypes.h"

namespace zsys::detail {

enum class Kind { Event, Mutex, Semaphore, Thread, File, Find, Process, Change };

struct KernelObject {
    explicit KernelObject(Kind k) : kind(k) {}
    virtual ~KernelObject() = default;
    const Kind kind;
    std::atomic<int> refs{1};
    std::string name;  // shared name within the process, empty if private
    virtual bool Waitable() const { return false; }
    // Called with WaitLock() held.
    virtual bool Ready(DWORD /*tid*/) const { return false; }
    // Takes the object for the waiting thread; answers true when it was
    // abandoned by its previous owner. Called with WaitLock() held.
    virtual bool Acquire(DWORD /*tid*/) { return false; }
};

void AddRef(KernelObject* object);
void Release(KernelObject* object);

// A new handle for the object (taking over one reference).
HANDLE NewHandle(KernelObject* object);
// The object of a handle with one more reference, or null (last error set
// to ERROR_INVALID_HANDLE) when the handle is not one of ours or not of the
// expected kind.
KernelObject* Lookup(HANDLE handle);
KernelObject* Lookup(HANDLE handle, Kind kind);
// Removes the handle; answers its object (whose reference the caller now
// owns) or null.
KernelObject* Unregister(HANDLE handle);

// The one lock and condition under which every waitable object changes;
// waits are rare and short in this suite, so one is enough.
std::mutex& WaitLock();
std::condition_variable& WaitCondition();

// Named objects: look up under WaitLock() by name (and referenced), or
// record a new one.
KernelObject* FindNamed(const std::string& name);
void AddNamed(KernelObject* object);
void RemoveNamed(KernelObject* object);

// ResolvePathNoCase for a path already in the machine's form.
std::string ResolveNativeNoCase(const std::string& native);

}  // namespace zsys::detail
