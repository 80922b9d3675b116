// Handles, critical sections, events, mutexes, semaphores, waits, threads.
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "Kernel.h"
#include "sys/errors.h"
#include "sys/sync.h"

namespace zsys::detail {
namespace {

// Maps handle values to objects. lock guards both the map and next; the state inside the objects
// is guarded by WaitLock instead.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, KernelObject*> objects;
    std::uintptr_t next = 0x1000;
};

HandleTable& Handles() {
    static auto* table = new HandleTable;  // outlives every static destructor
    return *table;
}

// Holds plain pointers without a reference of their own, so a name does not keep its object alive.
// Access needs WaitLock.
std::unordered_map<std::string, KernelObject*>& Names() {
    static auto* names = new std::unordered_map<std::string, KernelObject*>;
    return *names;
}

}  // namespace

// Relaxed order is enough because the caller already has something that keeps the object alive,
// such as a reference or the table lock.
void AddRef(KernelObject* object) { object->refs.fetch_add(1, std::memory_order_relaxed); }

// The last reference removes the name before the memory goes, so FindNamed can still read refs of
// an object on its way out. RemoveNamed takes WaitLock, which is not recursive, so never call this
// with that lock held. The acquire-release order makes writes by other threads visible before the
// delete.
void Release(KernelObject* object) {
    if (!object) return;
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (!object->name.empty()) RemoveNamed(object);
        delete object;
    }
}

// Adds no reference: the handle takes over one that the caller holds, and CloseHandle drops it.
// Values go 0x1000, 0x1004, 0x1008 and are not handed out again after a close, so a stale handle
// fails in Lookup instead of reaching a newer object.
HANDLE NewHandle(KernelObject* object) {
    auto& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, object);
    return reinterpret_cast<HANDLE>(value);
}

// The caller gets its own reference and must Release it. It is added under the table lock;
// otherwise a CloseHandle on another thread could free the object between the find and the AddRef.
KernelObject* Lookup(HANDLE handle) {
    auto& t = Handles();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it != t.objects.end()) {
            AddRef(it->second);
            return it->second;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

KernelObject* Lookup(HANDLE handle, Kind kind) {
    KernelObject* object = Lookup(handle);
    if (object && object->kind != kind) {
        Release(object);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

// Passes the handle's reference to the caller without dropping it, so the Release can happen after
// the table lock is gone.
KernelObject* Unregister(HANDLE handle) {
    auto& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    KernelObject* object = it->second;
    t.objects.erase(it);
    return object;
}

// One lock guards the waitable state of all objects and the name map. That is what lets a wait on
// several objects test and take them as a single step. It is never destroyed, since threads may
// still end during process shutdown.
std::mutex& WaitLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// Shared by waiters on different objects, so wake-ups must use notify_all: notify_one could wake a
// thread that waits for something else.
std::condition_variable& WaitCondition() {
    static auto* cv = new std::condition_variable;
    return *cv;
}

// Call with WaitLock held. A found object comes back with a reference added for the caller.
KernelObject* FindNamed(const std::string& name) {
    auto it = Names().find(name);
    if (it == Names().end()) return nullptr;
    // An object whose last reference is being dropped right now is gone.
    int refs = it->second->refs.load();
    // Adds a reference only while the count is above zero. A plain increment could revive an
    // object whose Release has already seen zero and is about to delete it. When the exchange
    // fails, refs is reloaded with the current count and tested again.
    while (refs > 0) {
        if (it->second->refs.compare_exchange_weak(refs, refs + 1)) return it->second;
    }
    return nullptr;
}

void AddNamed(KernelObject* object) { Names()[object->name] = object; }

void RemoveNamed(KernelObject* object) {
    std::lock_guard<std::mutex> guard(WaitLock());
    // The pointer test matters when a new object took the name while this one was dying: AddNamed
    // has then overwritten the entry, and erasing it would lose the new object.
    auto it = Names().find(object->name);
    if (it != Names().end() && it->second == object) Names().erase(it);
}

}  // namespace zsys::detail

using namespace zsys::detail;

namespace {

std::atomic<DWORD> g_nextThreadId{0x100};
// Zero means no id has been given yet. A plain integer has no destructor, so the id can still be
// read when t_owned is destroyed at thread end.
thread_local DWORD t_threadId __attribute__((tls_model("initial-exec"))) = 0;

struct MutexObject;
void AbandonOwnedMutexes();

// The mutexes the thread holds; whatever it still holds when it ends, by
// any means of starting threads, is abandoned.
struct OwnedMutexes {
    std::vector<MutexObject*> list;
    ~OwnedMutexes() { AbandonOwnedMutexes(); }
};
thread_local OwnedMutexes t_owned;

// Ready and Acquire here, as in the other object types, run under WaitLock, and Acquire follows a
// true Ready. An automatic event is cleared by the first waiter that takes it, so one SetEvent
// lets one wait through; a manual one stays signalled until ResetEvent.
struct EventObject : KernelObject {
    EventObject() : KernelObject(Kind::Event) {}
    bool manual = false;
    bool signalled = false;
    bool Waitable() const override { return true; }
    bool Ready(DWORD) const override { return signalled; }
    bool Acquire(DWORD) override {
        if (!manual) signalled = false;
        return false;
    }
};

// owner 0 means free, and count is the depth of nested waits by the owner. Two waits by one thread
// give count 2, so it takes two ReleaseMutex calls to free it.
struct MutexObject : KernelObject {
    MutexObject() : KernelObject(Kind::Mutex) {}
    DWORD owner = 0;
    LONG count = 0;
    bool abandoned = false;
    bool Waitable() const override { return true; }
    bool Ready(DWORD tid) const override { return owner == 0 || owner == tid; }
    // Must run on the thread that tid names, because t_owned is thread-local. The first
    // acquisition adds a reference, so a held mutex survives the closing of its last handle. The
    // abandoned flag is returned once and cleared, so only the next owner learns of it.
    bool Acquire(DWORD tid) override {
        if (owner != tid) {
            owner = tid;
            count = 0;
            t_owned.list.push_back(this);
            AddRef(this);
        }
        ++count;
        bool wasAbandoned = abandoned;
        abandoned = false;
        return wasAbandoned;
    }
};

struct SemaphoreObject : KernelObject {
    SemaphoreObject() : KernelObject(Kind::Semaphore) {}
    LONG count = 0;
    LONG maximum = 1;
    bool Waitable() const override { return true; }
    bool Ready(DWORD) const override { return count > 0; }
    bool Acquire(DWORD) override {
        --count;
        return false;
    }
};

// suspended, finished and exitCode change under WaitLock once the thread runs. id, start and
// parameter are set before it starts and stay fixed.
struct ThreadObject : KernelObject {
    ThreadObject() : KernelObject(Kind::Thread) {}
    DWORD id = 0;
    bool finished = false;
    bool suspended = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    bool Waitable() const override { return true; }
    bool Ready(DWORD) const override { return finished; }
};

// Null on threads that CreateThread did not start. It carries no reference of its own;
// ThreadMain's reference keeps the object alive while this is set.
thread_local ThreadObject* t_threadObject = nullptr;

// Mutexes still held by a thread that ends are abandoned: the next waiter
// gets them with WAIT_ABANDONED.
void AbandonOwnedMutexes() {
    if (t_owned.list.empty()) return;
    DWORD tid = GetCurrentThreadId();
    std::vector<MutexObject*> owned;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        // The list is moved out so that the references can be dropped after the lock is released.
        // It also leaves the list empty, so the later call from the OwnedMutexes destructor
        // returns at once.
        owned.swap(t_owned.list);
        for (MutexObject* m : owned) {
            if (m->owner == tid) {
                m->owner = 0;
                m->count = 0;
                m->abandoned = true;
            }
        }
    }
    WaitCondition().notify_all();
    for (MutexObject* m : owned) Release(m);
}

void* ThreadMain(void* arg) {
    auto* self = static_cast<ThreadObject*>(arg);
    // Set before anything can call GetCurrentThreadId, which would otherwise draw a fresh number
    // that differs from the one CreateThread reported.
    t_threadId = self->id;
    t_threadObject = self;
    {
        std::unique_lock<std::mutex> lock(WaitLock());
        // A thread created suspended already exists natively and parks here until ResumeThread
        // clears the flag. The predicate covers spurious wake-ups and a resume that came before
        // the wait.
        WaitCondition().wait(lock, [self] { return !self->suspended; });
    }
    DWORD code = self->start(self->parameter);
    // Done before finished is set, so whoever waits for this thread finds its mutexes already
    // given up.
    AbandonOwnedMutexes();
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        self->exitCode = code;
        self->finished = true;
    }
    WaitCondition().notify_all();
    // Cleared before the Release, which may delete the object if no handle is left.
    t_threadObject = nullptr;
    Release(self);
    return nullptr;
}

// A named object is shared within the process: the same name answers the
// existing object (of the same kind) with ERROR_ALREADY_EXISTS.
HANDLE CreateNamed(LPCSTR name, KernelObject* fresh) {
    // Takes ownership of fresh, which must be fully set up by now because AddNamed makes it
    // visible to other threads. Finding and adding share one lock, so two threads creating the
    // same name cannot both add an object.
    if (name && *name) {
        KernelObject* existing = nullptr;
        {
            std::lock_guard<std::mutex> guard(WaitLock());
            existing = FindNamed(name);
            if (!existing) {
                fresh->name = name;
                AddNamed(fresh);
            }
        }
        if (existing) {
            // Saved before the delete, as the comparison still needs it. An existing object keeps
            // its own settings; those prepared in fresh go with it.
            Kind wanted = fresh->kind;
            delete fresh;
            if (existing->kind != wanted) {
                Release(existing);
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE h = NewHandle(existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    }
    HANDLE h = NewHandle(fresh);
    // Resets the last error so that the caller can tell a new object from an existing one;
    // CreateMutexA depends on it.
    SetLastError(ERROR_SUCCESS);
    return h;
}

// Drops a reference at the end of the scope. Declare it before any guard on WaitLock: locals are
// destroyed in reverse order, so the lock is then released before Release may need it.
struct LockedRef {
    explicit LockedRef(KernelObject* o) : object(o) {}
    ~LockedRef() { Release(object); }
    LockedRef(const LockedRef&) = delete;
    LockedRef& operator=(const LockedRef&) = delete;
    KernelObject* object;
};

// A fixed point on the steady clock, so repeated wake-ups do not lengthen the wait and changes to
// the wall clock do not affect it.
std::chrono::steady_clock::time_point Deadline(DWORD milliseconds) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace

// ---- critical sections

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    if (!section) return;
    section->Lock = new std::recursive_mutex;
    section->RecursionCount = 0;
    section->OwningThread = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD) {
    if (!section) return FALSE;
    InitializeCriticalSection(section);
    return TRUE;
}

// RecursionCount is changed only while the mutex is held. Two nested entries give 2, and each
// needs its own leave.
void EnterCriticalSection(CRITICAL_SECTION* section) {
    if (!section || !section->Lock) return;
    static_cast<std::recursive_mutex*>(section->Lock)->lock();
    __atomic_store_n(&section->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
    ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
    if (!section || !section->Lock) return FALSE;
    if (!static_cast<std::recursive_mutex*>(section->Lock)->try_lock()) return FALSE;
    __atomic_store_n(&section->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
    ++section->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    if (!section || !section->Lock) return;
    // Only the owner may leave; a stray Leave from another thread would
    // otherwise release a lock it does not hold.
    // The owner is read atomically since other threads may look at it.
    if (__atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED) != GetCurrentThreadId() ||
        section->RecursionCount <= 0)
        return;
    // The owner is cleared before the unlock; afterwards another thread may have entered, and its
    // id would be overwritten.
    if (--section->RecursionCount == 0) __atomic_store_n(&section->OwningThread, DWORD{0}, __ATOMIC_RELAXED);
    static_cast<std::recursive_mutex*>(section->Lock)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    if (!section || !section->Lock) return;
    delete static_cast<std::recursive_mutex*>(section->Lock);
    // A null Lock makes later enter, leave and delete calls return without doing anything.
    section->Lock = nullptr;
    section->RecursionCount = 0;
    section->OwningThread = 0;
}

// ---- events, mutexes, semaphores

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    auto* e = new EventObject;
    e->manual = manualReset != FALSE;
    e->signalled = initialState != FALSE;
    return CreateNamed(name, e);
}

// The flag changes under the lock, so a waiter cannot miss it between its test and its sleep. Only
// setting it can satisfy a wait, so a reset notifies nobody.
static BOOL ChangeEvent(HANDLE event, bool signal) {
    KernelObject* o = Lookup(event, Kind::Event);
    if (!o) return FALSE;
    LockedRef ref(o);
    auto* e = static_cast<EventObject*>(o);
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        e->signalled = signal;
    }
    if (signal) WaitCondition().notify_all();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, true); }
BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, false); }

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    auto* m = new MutexObject;
    HANDLE h = CreateNamed(name, m);
    // When the name already existed, CreateNamed has deleted m, so it must not be touched, and the
    // caller does not become the owner.
    if (h && initialOwner && GetLastError() != ERROR_ALREADY_EXISTS) {
        std::lock_guard<std::mutex> guard(WaitLock());
        m->Acquire(GetCurrentThreadId());
    }
    return h;
}

// Only the owning thread may release. The reference from the lookup keeps m valid past the release
// of the owner's reference below.
BOOL ReleaseMutex(HANDLE mutex) {
    KernelObject* o = Lookup(mutex, Kind::Mutex);
    if (!o) return FALSE;
    LockedRef ref(o);
    auto* m = static_cast<MutexObject*>(o);
    DWORD tid = GetCurrentThreadId();
    bool freed = false;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        if (m->owner != tid) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--m->count == 0) {
            m->owner = 0;
            freed = true;
            // A mutex is listed once however deep it is nested, since Acquire adds it only when
            // the owner changes. Removing the first match is therefore enough.
            for (auto it = t_owned.list.begin(); it != t_owned.list.end(); ++it) {
                if (*it == m) {
                    t_owned.list.erase(it);
                    break;
                }
            }
        }
    }
    if (freed) {
        WaitCondition().notify_all();
        Release(m);  // the owner's reference
    }
    return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* s = new SemaphoreObject;
    s->count = initialCount;
    s->maximum = maximumCount;
    return CreateNamed(name, s);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
    KernelObject* o = Lookup(semaphore, Kind::Semaphore);
    if (!o) return FALSE;
    LockedRef ref(o);
    auto* s = static_cast<SemaphoreObject*>(o);
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        // Written as a subtraction so that a large releaseCount cannot overflow the sum. With
        // maximum 5 and count 3, releasing 3 fails because 3 > 2, and the count stays as it was.
        if (releaseCount <= 0 || s->count > s->maximum - releaseCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (previousCount) *previousCount = s->count;
        s->count += releaseCount;
    }
    WaitCondition().notify_all();
    return TRUE;
}

// ---- waits

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<KernelObject*> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        KernelObject* o = nullptr;
        // The pseudo handle is not in the table, so it is resolved through t_threadObject. A
        // thread not started by CreateThread has no such object, and the wait fails.
        if (handles[i] == GetCurrentThread()) {
            o = t_threadObject;
            if (o) AddRef(o);
        } else {
            o = Lookup(handles[i]);
        }
        if (!o || !o->Waitable()) {
            if (o) Release(o);
            // Gives back the references collected so far before failing; objects holds only the
            // handles that resolved earlier.
            for (KernelObject* k : objects) Release(k);
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(o);
    }
    DWORD tid = GetCurrentThreadId();
    // Takes the objects when the wait is satisfied; called with the lock.
    auto take = [&](DWORD& result) {
        // All objects are tested before one is taken. While something is missing nothing changes,
        // so a waiting thread does not sit on part of the set.
        if (waitAll) {
            for (KernelObject* o : objects)
                if (!o->Ready(tid)) return false;
            bool abandoned = false;
            // Acquire stands first so that the short circuit cannot skip it once an abandoned
            // mutex has been seen.
            for (KernelObject* o : objects) abandoned = o->Acquire(tid) || abandoned;
            result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
            return true;
        }
        for (DWORD i = 0; i < count; ++i) {
            if (objects[i]->Ready(tid)) {
                // The lowest ready index wins and only that object is taken: if handles 1 and 2
                // are both ready, the result is WAIT_OBJECT_0 + 1 and handle 2 is left untouched.
                result = (objects[i]->Acquire(tid) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                return true;
            }
        }
        return false;
    };
    DWORD result = WAIT_TIMEOUT;
    {
        std::unique_lock<std::mutex> lock(WaitLock());
        // The zero for INFINITE is a filler; that path waits without a deadline.
        auto deadline = Deadline(milliseconds == INFINITE ? 0 : milliseconds);
        while (!take(result)) {
            if (milliseconds == INFINITE) {
                WaitCondition().wait(lock);
            } else if (WaitCondition().wait_until(lock, deadline) == std::cv_status::timeout) {
                // Tries once more after the timeout, since an object may have become ready while
                // this thread was getting the lock back. With 0 milliseconds the objects are still
                // tested before giving up.
                if (!take(result)) result = WAIT_TIMEOUT;
                break;
            }
        }
    }
    // Runs after the lock's scope has ended, because Release may take WaitLock. A mutex taken by
    // this wait stays alive through the reference from Acquire.
    for (KernelObject* o : objects) Release(o);
    return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

// ---- handles

BOOL CloseHandle(HANDLE handle) {
    // The pseudo handles are constants without a table entry or reference, so closing them has
    // nothing to undo.
    if (handle == GetCurrentThread() || handle == GetCurrentProcess()) return TRUE;
    KernelObject* o = Unregister(handle);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The object lives on while others hold references, such as a wait in progress, a duplicate
    // handle or the running thread.
    Release(o);
    return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options) {
    if (!target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KernelObject* o = nullptr;
    if (source == GetCurrentThread()) {
        o = t_threadObject;
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        AddRef(o);
    } else {
        o = Lookup(source);
        if (!o) return FALSE;
    }
    *target = NewHandle(o);
    // The new handle already holds its own reference here, so closing the source cannot destroy
    // the object.
    if (options & 0x1u) CloseHandle(source);  // DUPLICATE_CLOSE_SOURCE
    return TRUE;
}

// ---- threads

DWORD GetCurrentThreadId() {
    // Threads started elsewhere get an id on first use, from the same counter that CreateThread
    // draws on, so the two do not collide.
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2)); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* t = new ThreadObject;
    t->id = g_nextThreadId.fetch_add(1);
    t->start = start;
    t->parameter = parameter;
    t->suspended = (creationFlags & CREATE_SUSPENDED) != 0;
    t->refs.store(2);  // the handle and the running thread

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nothing joins the thread; its end is observed through finished, and its object is freed by
    // reference count.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0) {
        // pthread_attr_setstacksize rejects sizes below the minimum, so small requests are raised
        // to it. A request of 0 keeps the platform default.
        SIZE_T minimum = static_cast<SIZE_T>(PTHREAD_STACK_MIN);
        SIZE_T size = stackSize < minimum ? minimum : stackSize;
        pthread_attr_setstacksize(&attr, size);
    }
    pthread_t native;
    int rc = pthread_create(&native, &attr, ThreadMain, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // The thread never ran and no handle exists, so both counted references are unused and the
        // object can be deleted directly.
        delete t;
        SetLastError(zsys::ErrorFromErrno(rc));
        return nullptr;
    }
    // The thread may already have finished and dropped its reference; the one reserved for the
    // handle keeps t valid here.
    if (threadId) *threadId = t->id;
    return NewHandle(t);
}

DWORD ResumeThread(HANDLE thread) {
    KernelObject* o = Lookup(thread, Kind::Thread);
    if (!o) return static_cast<DWORD>(-1);
    LockedRef ref(o);
    auto* t = static_cast<ThreadObject*>(o);
    DWORD previous;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        // Suspension is a flag and not a count: the first resume of a suspended thread returns 1,
        // a second returns 0. An invalid handle gives -1 as a DWORD.
        previous = t->suspended ? 1 : 0;
        t->suspended = false;
    }
    WaitCondition().notify_all();
    return previous;
}

// Accepts the pseudo handle as well as real ones. A non-null result carries a reference that the
// caller must release.
static ThreadObject* ThreadOf(HANDLE thread) {
    if (thread == GetCurrentThread()) {
        if (t_threadObject)
            AddRef(t_threadObject);
        else
            SetLastError(ERROR_INVALID_HANDLE);
        return t_threadObject;
    }
    return static_cast<ThreadObject*>(Lookup(thread, Kind::Thread));
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    ThreadObject* t = ThreadOf(thread);
    if (!t) return FALSE;
    LockedRef ref(t);
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // finished and exitCode are read under one lock, so the code is reported only once the thread
    // has stored it.
    std::lock_guard<std::mutex> guard(WaitLock());
    *exitCode = t->finished ? t->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
    if (thread == GetCurrentThread()) return GetCurrentThreadId();
    ThreadObject* t = ThreadOf(thread);
    if (!t) return 0;
    LockedRef ref(t);
    return t->id;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (thread == GetCurrentThread() && !t_threadObject) return TRUE;
    ThreadObject* t = ThreadOf(thread);
    if (!t) return FALSE;
    LockedRef ref(t);
    // The number is only stored for GetThreadPriority to return; no scheduler call is made here.
    t->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    if (thread == GetCurrentThread() && !t_threadObject) return THREAD_PRIORITY_NORMAL;
    ThreadObject* t = ThreadOf(thread);
    if (!t) return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
    LockedRef ref(t);
    return t->priority;
}

// ---- interlocked arithmetic

LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
// Returns the new value, whereas InterlockedExchangeAdd returns the old one: adding 3 to 5 leaves
// 8 and returns 5.
LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
// Returns the old value either way. On a mismatch the builtin writes the current value into
// comparand: with 7 stored and comparand 5, the target stays 7 and 7 is returned. On a match
// comparand already equals the old value.
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
