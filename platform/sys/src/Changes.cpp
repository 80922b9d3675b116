// Folder change notifications over inotify. Each handle has a thread that
// reads its events and signals the handle; closing the handle stops it.
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>

#include "Kernel.h"
#include "sys/changes.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/sync.h"

using namespace zsys::detail;

namespace {

// The descriptors start at -1 and the thread unstarted, so FindFirstChangeNotificationA can delete
// a half-built object when a step fails.
struct ChangeObject : KernelObject {
    ChangeObject() : KernelObject(Kind::Change) {}
    ~ChangeObject() override {
        if (wake >= 0) {
            std::uint64_t one = 1;
            if (::write(wake, &one, sizeof one) != sizeof one) {
                // Only a full counter refuses the word, and a full counter wakes the reader all the same.
            }
        }
        // The reader polls both descriptors, so they are closed only after it has ended. It also
        // takes WaitLock to signal, so destroying the object with that lock held could wait for
        // ever.
        if (reader.joinable()) reader.join();
        if (inotify >= 0) ::close(inotify);
        if (wake >= 0) ::close(wake);
    }
    bool Waitable() const override { return true; }
    // Looking does not reset the signal; it stays set until FindNextChangeNotification clears it.
    bool Ready(DWORD) const override { return signalled; }

    int inotify = -1;
    int wake = -1;
    bool subtree = false;
    DWORD filter = 0;
    int rootWatch = -1;
    // An event carries only its watch and the entry's name, so this gives the path.
    // FindFirstChangeNotificationA fills it before the reader starts.
    std::unordered_map<int, std::string> folders;  // watch -> folder; only the reader thread touches it
    std::thread reader;
    bool signalled = false;  // under WaitLock
    bool gone = false;       // under WaitLock
};

// The self events are asked for whatever the filter, since they tell that the root went. The mask
// may be wider than the filter, so Relevant sorts the events again: a subtree watch for sizes
// alone also gets IN_CREATE for a new file, which signals nothing.
uint32_t MaskFor(DWORD filter, bool subtree) {
    uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)) mask |= IN_ATTRIB;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    // Below a subtree watch, new folders must be seen to be watched too.
    if (subtree) mask |= IN_CREATE | IN_MOVED_TO;
    return mask;
}

// Whether an event is one of the kinds asked for.
bool Relevant(const inotify_event& e, DWORD filter) {
    bool isDir = (e.mask & IN_ISDIR) != 0;
    if (e.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
        if (isDir ? (filter & FILE_NOTIFY_CHANGE_DIR_NAME) : (filter & FILE_NOTIFY_CHANGE_FILE_NAME)) return true;
    }
    if ((e.mask & IN_ATTRIB) && (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY))) return true;
    if ((e.mask & (IN_MODIFY | IN_CLOSE_WRITE)) && (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)))
        return !isDir;
    return false;
}

// Watches a folder before listing it, so that a subfolder made meanwhile turns up in the listing,
// as an event, or both. inotify answers the same watch for the same folder, so a second visit only
// rewrites its path. A folder that cannot be watched is skipped with all below it, without an
// error.
void WatchTree(ChangeObject* c, const std::string& folder, uint32_t mask, bool recurse) {
    int wd = ::inotify_add_watch(c->inotify, folder.c_str(), mask | IN_ONLYDIR);
    if (wd < 0) return;
    c->folders[wd] = folder;
    if (!recurse) return;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string child = folder + "/" + e->d_name;
        struct stat st {};
        // lstat does not follow symbolic links, so a link to a parent folder cannot make this
        // recurse for ever.
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) WatchTree(c, child, mask, true);
    }
    ::closedir(d);
}

void ReadEvents(ChangeObject* c) {
    uint32_t mask = MaskFor(c->filter, c->subtree);
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        pollfd fds[2] = {{c->inotify, POLLIN, 0}, {c->wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before the events are read, so that closing the handle need not wait until the
        // queue is empty.
        if (fds[1].revents) return;
        ssize_t n = ::read(c->inotify, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return;
        }
        bool signal = false, gone = false;
        for (char* p = buffer; p < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            // Records vary in length with the name behind them; stepping on here lets each
            // continue below reach the next one.
            p += sizeof(inotify_event) + e->len;
            if (e->mask & IN_Q_OVERFLOW) {
                signal = true;  // events were lost: report a change
                continue;
            }
            if (e->wd == c->rootWatch && (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                gone = true;
                signal = true;
                continue;
            }
            if (e->mask & IN_IGNORED) {
                c->folders.erase(e->wd);
                continue;
            }
            if (Relevant(*e, c->filter)) signal = true;
            // Done even when the filter does not count the new folder as a change, since changes
            // inside it may count.
            if (c->subtree && (e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len) {
                auto it = c->folders.find(e->wd);
                if (it != c->folders.end()) WatchTree(c, it->second + "/" + e->name, mask, true);
            }
        }
        if (signal) {
            {
                // The flags change under the lock that guards them for waiters, so a wakeup cannot
                // fall between a waiter's test and its sleep.
                std::lock_guard<std::mutex> guard(WaitLock());
                c->signalled = true;
                if (gone) c->gone = true;
            }
            WaitCondition().notify_all();
        }
    }
}

// Answers the length without the terminator on success, and the size needed with it on failure. A
// value of 5 characters gives 5 in a buffer of 6, but 6 in a buffer of 5, so an answer below the
// buffer size means it was stored.
bool StoreAnswer(const std::string& value, LPSTR out, DWORD size, DWORD& answer) {
    if (!out || value.size() + 1 > size) {
        answer = static_cast<DWORD>(value.size() + 1);
        return false;
    }
    std::memcpy(out, value.c_str(), value.size() + 1);
    answer = static_cast<DWORD>(value.size());
    return true;
}

// Serves both directions: a path that exists is its own short and long form, and one that does not
// answers 0.
DWORD SamePath(LPCSTR from, LPSTR to, DWORD size) {
    if (!from) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (GetFileAttributesA(from) == INVALID_FILE_ATTRIBUTES) return 0;  // last error set
    std::string value = from;                                           // a copy: the two buffers may be the same
    DWORD answer = 0;
    StoreAnswer(value, to, size, answer);
    return answer;
}

}  // namespace

HANDLE FindFirstChangeNotificationA(LPCSTR path, BOOL watchSubtree, DWORD filter) {
    if (!path || std::strlen(path) >= MAX_PATH) {
        SetLastError(path ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = zsys::NativePath(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!zsys::DirectoryExists(folder.c_str())) {
        SetLastError(zsys::FileExists(folder.c_str()) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto* c = new ChangeObject;
    c->subtree = watchSubtree != FALSE;
    c->filter = filter;
    c->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    c->wake = ::eventfd(0, EFD_CLOEXEC);
    if (c->inotify < 0 || c->wake < 0) {
        SetLastError(zsys::ErrorFromErrno(errno));
        delete c;
        return INVALID_HANDLE_VALUE;
    }
    WatchTree(c, folder, MaskFor(filter, c->subtree), c->subtree);
    // WatchTree reports no failure itself; an empty map means that not even the root could be
    // watched.
    if (c->folders.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        delete c;
        return INVALID_HANDLE_VALUE;
    }
    // The reader compares events with this watch, so it is set before the thread starts.
    for (const auto& [wd, name] : c->folders)
        if (name == folder) c->rootWatch = wd;
    c->reader = std::thread(ReadEvents, c);
    return NewHandle(c);
}

// Clears the signal for the next wait; changes that came since the last call count as one. Once
// the root was deleted or moved it answers FALSE and leaves the signal set, so later waits do not
// block.
BOOL FindNextChangeNotification(HANDLE change) {
    KernelObject* o = Lookup(change, Kind::Change);
    if (!o) return FALSE;
    auto* c = static_cast<ChangeObject*>(o);
    BOOL ok;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        ok = c->gone ? FALSE : TRUE;
        if (ok) c->signalled = false;
    }
    Release(o);
    if (!ok) SetLastError(ERROR_PATH_NOT_FOUND);
    return ok;
}

BOOL FindCloseChangeNotification(HANDLE change) {
    KernelObject* o = Lookup(change, Kind::Change);
    // CloseHandle takes any kernel object, so the kind is checked first.
    if (!o) return FALSE;
    Release(o);
    return CloseHandle(change);
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) { return SamePath(longPath, shortPath, size); }
DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size) { return SamePath(shortPath, longPath, size); }
