// Files and folders over POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Kernel.h"
#include "sys/codepage.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/regularfile.h"
#include "sys/sync.h"
#include "sys/paths.h"

using namespace zsys::detail;

namespace {

// Holds the result of a directory walk as a snapshot taken by FindFirstFileA. FindNextFileA only
// steps through it, so files made or removed after the walk began do not change what is listed.
struct FindObject : KernelObject {
    FindObject() : KernelObject(Kind::Find) {}
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry the next FindNextFileA call hands out. The walk is over once it reaches
    // entries.size().
    std::size_t next = 0;
};

// Owns one descriptor and closes it on destruction, so the file stays open for as long as the
// object lives.
struct FileObject : KernelObject {
    FileObject() : KernelObject(Kind::File) {}
    ~FileObject() override {
        if (fd >= 0) ::close(fd);
    }
    // A negative value means no descriptor is held, and the destructor then closes nothing.
    int fd = -1;
};

// The cast matters: std::tolower is undefined for negative values other than EOF, and a plain char
// above 127 may be negative.
int LowerChar(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Refuses a path the original services could not hold.
bool PathFits(const char* path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // MAX_PATH counts the terminator, so the longest accepted path has MAX_PATH - 1 bytes. The
    // length is taken in the program's text, before any conversion to UTF-8.
    if (std::strlen(path) >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

// Must run before any other call that may change errno, such as a close during cleanup.
void FailErrno() { SetLastError(zsys::ErrorFromErrno(errno)); }

// Missing files answer "file not found", missing folders on the way
// "path not found", as the original services tell them apart.
void FailMissing(const std::string& native) {
    // Saved first because the stat below overwrites errno.
    int err = errno;
    if (err == ENOENT) {
        std::string folder = zsys::PathFolder(native.c_str());
        struct stat st {};
        // For "maps/a.txt" with no "maps" folder this stat fails and the answer is "path not
        // found"; with the folder there but no "a.txt" it is "file not found". A name without a
        // folder part goes straight to the second answer.
        if (!folder.empty() && ::stat(folder.c_str(), &st) != 0) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return;
        }
        SetLastError(ERROR_FILE_NOT_FOUND);
        return;
    }
    SetLastError(zsys::ErrorFromErrno(err));
}

// Whether `fd` holds a regular file. A regular file reads the same with or
// without O_NONBLOCK; the descriptor is handed on without it, as callers
// expect of a file.
bool HoldsARegularFile(int fd) {
    struct stat opened {};
    // Asks the descriptor, not the name, so the answer holds for what was really opened even if
    // the name has been given to something else since.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    const int status = ::fcntl(fd, F_GETFL);
    return status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
}

// errno for a name that is there but no regular file.
int NotARegularFile(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EACCES; }

// Builds the attribute bits from the mode and the name. Read-only looks at the owner's write bit
// alone, and a leading dot means hidden, except for "." and "..". A writable folder named ".cache"
// gets directory plus hidden.
DWORD AttributesOf(const struct stat& st, const char* name) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        a |= FILE_ATTRIBUTE_HIDDEN;
    // The normal attribute stands alone: it is set only when no other bit is.
    if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
    return a;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
    std::size_t n = std::strlen(tail);
    // The length test comes first, because a string shorter than the tail would put the start
    // pointer before its text.
    return s.size() >= n && _stricmp(s.c_str() + s.size() - n, tail) == 0;
}

// The current folder as the program's text.
bool CurrentFolder(std::string* folder) {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
        FailErrno();
        return false;
    }
    return zsys::ProgramPath(cwd, folder);
}

// The answer has two meanings, as callers of the Windows calls expect: the length without
// terminator when the text was stored, or the size needed with terminator when it was not. "/tmp/"
// into 6 bytes gives 5; into 5 bytes it gives 6 and leaves the buffer untouched. A null buffer
// counts as too small.
bool StoreString(const std::string& value, DWORD size, LPSTR buffer, DWORD& answer) {
    if (!buffer || value.size() + 1 > size) {
        answer = static_cast<DWORD>(value.size() + 1);
        return false;
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    answer = static_cast<DWORD>(value.size());
    return true;
}

}  // namespace

namespace zsys {

// Turns the program's text into a UTF-8 path with forward slashes; null becomes an empty path. The
// backslashes are replaced after the conversion because in UTF-8 that byte never occurs inside a
// longer character.
std::string NativePath(const char* path) {
    std::string s = Utf8FromAnsi(path ? path : "");
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The way back from NativePath for names that come from the system. It fails when the name cannot
// be written in the program's code page, and the caller then has to skip the name or fall back.
bool ProgramPath(std::string_view native, std::string* path) {
    if (AnsiFromUtf8(native, path)) return true;
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
}

// For callers that need some text in any case. When the fallback is taken, the last error still
// says that the translation failed.
std::string ProgramPathOrNative(std::string_view native) {
    std::string path;
    return ProgramPath(native, &path) ? path : std::string(native);
}

std::string ResolvePathNoCase(const char* path) {
    // The parts found on disk differ from the given ones in ASCII letter
    // case only, so the program holds the answer too.
    std::string found;
    // If the resolved path cannot be translated, the caller gets its own text back unchanged,
    // backslashes included.
    return ProgramPath(ResolveNativeNoCase(NativePath(path)), &found) ? found : std::string(path ? path : "");
}

}  // namespace zsys

namespace zsys::detail {

// Walks the path part by part, keeping in `done` what has been matched so far. With "/data" on
// disk and "/Data/Maps" asked for, "/Data" is missing, a scan of "/" finds "data", and `done`
// becomes "/data/". If nothing there matches "Maps", the answer is "/data/Maps", so a new file
// lands in the existing folder.
std::string ResolveNativeNoCase(const std::string& native) {
    struct stat st {};
    // The common case of a correctly spelled path costs one stat and no folder scan.
    if (native.empty() || ::stat(native.c_str(), &st) == 0) return native;
    std::string done = native[0] == '/' ? "/" : "";
    std::size_t pos = native[0] == '/' ? 1 : 0;
    while (pos <= native.size()) {
        std::size_t slash = native.find('/', pos);
        std::string part = native.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        std::string candidate = done + part;
        // An empty part, from a doubled or trailing slash, is not looked up but carried over, so
        // the slashes stay as written. lstat lets a link with a missing target count as present
        // under its own name.
        if (!part.empty() && ::lstat(candidate.c_str(), &st) != 0) {
            std::string found;
            if (DIR* d = ::opendir(done.empty() ? "." : done.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    if (_stricmp(e->d_name, part.c_str()) == 0) {
                        // Prefer the smallest name among several matches so
                        // the answer does not depend on the folder's order.
                        if (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
                    }
                }
                ::closedir(d);
            }
            // Nothing matches: the rest stays as written.
            if (found.empty()) return done + native.substr(pos);
            candidate = done + found;
        }
        // The last part has been handled; no slash is added, so the result ends the way the input
        // did.
        if (slash == std::string::npos) return candidate;
        done = candidate + "/";
        pos = slash + 1;
    }
    return native;
}

}  // namespace zsys::detail

namespace zsys {

// Opens a file for reading and returns a descriptor the caller must close, or -1 with errno set.
// The last error is left alone; callers derive it from errno. The type is checked twice: by name,
// so that devices and FIFOs are not even opened, and again on the descriptor, since the name may
// have changed hands in between.
int OpenRegularFile(const char* nativePath) {
    if (!nativePath) {
        errno = EINVAL;
        return -1;
    }
    struct stat named {};
    if (::stat(nativePath, &named) != 0) return -1;
    if (!S_ISREG(named.st_mode)) {
        errno = NotARegularFile(named);
        return -1;
    }
    // Not waited for even when a FIFO took the file's place since. A file
    // put in its place by a rename since (a writer replacing it whole) is
    // as good as the one looked at: it is what the name holds now, and a
    // reader that raced the writer must not be told the file is refused.
    const int fd = ::open(nativePath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!HoldsARegularFile(fd)) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = EACCES;
        return -1;
    }
    return fd;
}

std::FILE* FileOpen(const char* path, const char* mode) {
    if (!path || !mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An existing file (or the folders of a new one) is found whatever
    // the letter case; a new file's own name is taken as given.
    std::string native = ResolveNativeNoCase(NativePath(path));
    std::FILE* f = nullptr;
    // Plain read modes such as "rb" go through OpenRegularFile, so a folder or FIFO is refused
    // instead of opened. Modes that may write, such as "w" or "r+b", go to fopen directly.
    if (mode[0] == 'r' && !std::strchr(mode, '+')) {
        const int fd = OpenRegularFile(native.c_str());
        f = fd < 0 ? nullptr : ::fdopen(fd, mode);
        // fdopen takes over the descriptor only when it succeeds; after a failure it would leak
        // without this close.
        if (fd >= 0 && !f) ::close(fd);
    } else {
        f = std::fopen(native.c_str(), mode);
    }
    if (!f) FailMissing(native);
    return f;
}

// Lists a folder in the order the system gives, without "." and ".." and without names the
// program's code page cannot hold. The list is emptied first, so a failed call never leaves old
// items behind.
bool ReadFolder(const char* folder, std::vector<FolderItem>* items) {
    items->clear();
    if (!folder) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string native = NativePath(folder);
    if (native.empty()) native = ".";
    DIR* d = ::opendir(native.c_str());
    if (!d) {
        FailMissing(native);
        return false;
    }
    // Entry names are appended to this for the stat below, which would otherwise look in the
    // current folder.
    const std::string base = native.back() == '/' ? native : native + "/";
    while (dirent* e = ::readdir(d)) {
        FolderItem item;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 ||
            !ProgramPath(e->d_name, &item.name))
            continue;
        // The entry's own type saves a status call per file, which is most of
        // the cost of listing a large folder; a link (followed, so that a
        // link to a folder is a folder) or a file system that does not say
        // is asked.
        if (e->d_type == DT_DIR || e->d_type == DT_REG) {
            item.folder = e->d_type == DT_DIR;
        } else {
            struct stat st {};
            // A link whose target is missing fails the stat and is listed as a plain file.
            item.folder = ::stat((base + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        items->push_back(std::move(item));
    }
    ::closedir(d);
    return true;
}

// True for anything the name leads to, folders included. Links are followed, so one with a missing
// target does not exist here. The last error is not set.
bool FileExists(const char* path) {
    struct stat st {};
    return path && ::stat(NativePath(path).c_str(), &st) == 0;
}

bool DirectoryExists(const char* path) {
    struct stat st {};
    return path && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns -1 for null, missing and non-regular files, so 0 means a file that is there and empty.
std::int64_t FileSize(const char* path) {
    struct stat st {};
    if (!path || ::stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Reads until end of file instead of relying on a size asked beforehand, so a file that grows or
// shrinks meanwhile is still read to its end. On failure the data is empty, never partial.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& data) {
    data.clear();
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string native = NativePath(path);
    int fd = OpenRegularFile(native.c_str());
    if (fd < 0) {
        FailMissing(native);
        return false;
    }
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the read before it delivered anything; nothing is lost by
            // trying again.
            if (errno == EINTR) continue;
            // Comes before the close, which could replace the errno of the failed read.
            FailErrno();
            ::close(fd);
            data.clear();
            return false;
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

bool WriteWholeFileAtomic(const char* path, const void* data, std::size_t size) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    FileReplacement file;
    // Each step runs only if the one before it succeeded, so Commit is not reached after a failed
    // Write.
    return file.Begin(path, nullptr) && file.Write(data, size) && file.Commit();
}

// Matches a whole name without regard to case: '*' stands for any run of characters, also an empty
// one, and '?' for exactly one. Special dot rules come before and after the main loop.
bool WildcardMatch(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    // "*.*" is every name, also one without a dot.
    if (std::strcmp(pattern, "*.*") == 0) return true;
    // A pattern ending in a lone dot ("*.", "name.") asks for names without
    // an extension.
    std::size_t length = std::strlen(pattern);
    // "*." against "readme" is retried as "*" and matches. Against "a.txt" this branch is skipped
    // because the name has a dot, and the main loop then refuses it because the name does not end
    // in one.
    if (length > 0 && pattern[length - 1] == '.' && std::strchr(name, '.') == nullptr) {
        std::string trimmed(pattern, length - 1);
        return WildcardMatch(trimmed.c_str(), name);
    }
    // `star` is the last '*' seen and `resume` the place in the name where its run currently ends.
    // Only the last star needs remembering, since an earlier one has already matched as little as
    // it could.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && LowerChar(*pattern) == LowerChar(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Lets the star take one more character and tries the rest of the pattern again. For
            // "a*b" and "aab" the star first takes nothing, 'b' fails against the second 'a', the
            // star takes that 'a', and 'b' then matches.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // A trailing ".*" also matches a name without any extension.
    if (pattern[0] == '.' && pattern[1] == '*' && pattern[2] == '\0') return true;
    return *pattern == '\0';
}

// Counts in steps of 100 nanoseconds from 1601. One second and 250 nanoseconds after the Unix
// epoch gives (1 + 11644473600) * 10000000 + 2; the remainder below 100 nanoseconds is dropped.
// The low half goes first in FILETIME.
FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t kEpochDifference = 11644473600LL;  // 1601 to 1970 in seconds
    std::uint64_t ticks = static_cast<std::uint64_t>((seconds + kEpochDifference) * 10'000'000LL + nanoseconds / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace zsys

// ---- directory walks

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (!data || !PathFits(pattern)) {
        if (!data) SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = zsys::PathFolder(pattern);
    std::string namePattern = zsys::PathFileName(pattern);
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Only the folder needs resolving on disk; the name pattern is matched without regard to case
    // anyway.
    std::string dirPath = folder.empty() ? std::string(".") : ResolveNativeNoCase(zsys::NativePath(folder.c_str()));
    // The original libraries are ".dll"; here they are ".so".
    std::string altPattern;
    // A search for "snd*.dll" also accepts "snd*.so". The four characters cut off are ".dll" in
    // whatever case it was written.
    if (EndsWithNoCase(namePattern, ".dll")) altPattern = namePattern.substr(0, namePattern.size() - 4) + ".so";

    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : zsys::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        std::string name;
        if (!zsys::ProgramPath(e->d_name, &name)) continue;
        if (zsys::WildcardMatch(namePattern.c_str(), name.c_str()) ||
            (!altPattern.empty() && zsys::WildcardMatch(altPattern.c_str(), name.c_str())))
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    // "." and ".." come first when the pattern lets them through, then the other names.
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        int c = _stricmp(a.c_str(), b.c_str());
        // Names differing only in case compare equal above. The exact comparison settles them, so
        // "A.txt" comes before "a.txt" whatever order the folder gave.
        if (c != 0) return c < 0;
        return a < b;
    });
    auto* find = new FindObject;
    std::string base = dirPath == "/" ? "/" : dirPath + "/";
    for (const std::string& n : names) {
        // cFileName has room for MAX_PATH bytes with the terminator, so a longer name is left out
        // rather than cut to one that cannot be opened.
        if (n.size() >= MAX_PATH) continue;
        struct stat st {};
        std::string full = base + zsys::NativePath(n.c_str());
        // stat describes a link's target; lstat steps in for a link that leads nowhere. When both
        // fail, as for an entry deleted since the folder was read, it is left out.
        if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
        WIN32_FIND_DATAA entry{};
        entry.dwFileAttributes = AttributesOf(st, n.c_str());
        entry.ftCreationTime = zsys::FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        entry.ftLastAccessTime = zsys::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        entry.ftLastWriteTime = zsys::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        // Folders keep the zero size from the initialisation. A file of 5368709120 bytes is split
        // into high 1 and low 1073741824.
        if (!S_ISDIR(st.st_mode)) {
            auto size = static_cast<std::uint64_t>(st.st_size);
            entry.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            entry.nFileSizeLow = static_cast<DWORD>(size);
        }
        std::memcpy(entry.cFileName, n.c_str(), n.size() + 1);
        find->entries.push_back(entry);
    }
    if (find->entries.empty()) {
        // No handle refers to the object yet, so it is deleted directly.
        delete find;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[0];
    find->next = 1;
    // Names skipped during the scan may have left a translation error behind.
    SetLastError(ERROR_SUCCESS);
    return NewHandle(find);
}

// Hands out the next entry of the snapshot. The end of the list gives FALSE with
// ERROR_NO_MORE_FILES, which is how a caller tells a finished walk from a failed one.
BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    KernelObject* o = Lookup(handle, Kind::Find);
    if (!o) return FALSE;
    auto* find = static_cast<FindObject*>(o);
    BOOL ok = FALSE;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
    } else {
        *data = find->entries[find->next++];
        ok = TRUE;
    }
    // Pairs with the Lookup above; the branches all come through here instead of returning early.
    Release(o);
    return ok;
}

BOOL FindClose(HANDLE handle) {
    // The lookup only checks that the handle belongs to a walk, so that another kind of handle is
    // not closed by mistake. It is released before the real close.
    KernelObject* o = Lookup(handle, Kind::Find);
    if (!o) return FALSE;
    Release(o);
    return CloseHandle(handle);
}

// ---- attributes and folder operations

DWORD GetFileAttributesA(LPCSTR path) {
    if (!PathFits(path)) return INVALID_FILE_ATTRIBUTES;
    std::string native = zsys::NativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        FailMissing(native);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, zsys::PathFileName(native.c_str()).c_str());
}

// Only the read-only attribute has an effect; the others are ignored. Setting it takes away every
// write bit, clearing it gives back the owner's alone: 0664 becomes 0444 and then 0644.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    if (!PathFits(path)) return FALSE;
    std::string native = zsys::NativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        FailMissing(native);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(native.c_str(), mode) != 0) {
        FailErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!PathFits(path)) return FALSE;
    std::string native = zsys::NativePath(path);
    if (::mkdir(native.c_str(), 0777) != 0) {
        // A missing name cannot be the new folder itself, only something on the way to it, so
        // FailMissing is not needed to tell the two apart.
        if (errno == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            FailErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    if (!PathFits(path)) return FALSE;
    std::string native = zsys::NativePath(path);
    if (::rmdir(native.c_str()) != 0) {
        FailMissing(native);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    if (!PathFits(path)) return FALSE;
    std::string native = zsys::NativePath(path);
    struct stat st {};
    // lstat keeps a link to a folder from being taken for a folder: the link is removed and its
    // target stays.
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(native.c_str()) != 0) {
        FailMissing(native);
        return FALSE;
    }
    return TRUE;
}

namespace {

// Does the work for CopyFileA and for moves between file systems. It sets the last error itself
// when opening, checking or copying fails, and a copy that breaks off midway leaves the partial
// target in place.
bool CopyContents(const std::string& from, const std::string& to, bool failIfExists) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        FailMissing(from);
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Copying a file onto itself would truncate it before reading it.
    struct stat target {};
    // Device and inode together identify a file, so this also catches hard links and different
    // spellings of one path. It has to come before the open with O_TRUNC.
    if (::stat(to.c_str(), &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
        ::close(in);
        SetLastError(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
        return false;
    }
    // O_EXCL leaves the existence check to the open itself, so no other process can create the
    // target in between.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int out = ::open(to.c_str(), flags, st.st_mode & 0777);
    if (out < 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            FailMissing(to);
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A write may take less than it was given. If 40000 of 65536 bytes are accepted, the next
        // round writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (!ok) FailErrno();
    ::close(in);
    // Some file systems report a delayed write error only at close, so a failure here fails the
    // copy as well.
    if (::close(out) != 0) ok = false;
    return ok;
}

}  // namespace

// Tries a rename first, which moves a file or folder in one step. Without the replace flag the
// kernel is asked to refuse an existing target. Only when source and target are on different file
// systems, and the flags allow it, is the file copied and the source removed.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!PathFits(from) || !PathFits(to)) return FALSE;
    std::string src = zsys::NativePath(from);
    std::string dst = zsys::NativePath(to);
    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    int rc = replace ? ::rename(src.c_str(), dst.c_str())
                     : ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: check, then rename.
        struct stat st {};
        // lstat makes a link count as an existing target even if it leads nowhere.
        if (::lstat(dst.c_str(), &st) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        rc = ::rename(src.c_str(), dst.c_str());
    }
    if (rc == 0) return TRUE;
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
        // Not replacing is passed on as "fail if it exists". CopyContents refuses folders, so a
        // folder cannot be moved to another file system this way.
        if (!CopyContents(src, dst, !replace)) return FALSE;
        ::unlink(src.c_str());
        return TRUE;
    }
    FailMissing(src);
    return FALSE;
}

// Never replaces an existing target, but may copy across file systems.
BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    if (!PathFits(from) || !PathFits(to)) return FALSE;
    return CopyContents(zsys::NativePath(from), zsys::NativePath(to), failIfExists != FALSE) ? TRUE : FALSE;
}

// ---- current directory, temporary files, full paths

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string cwd;
    if (!CurrentFolder(&cwd)) return 0;
    DWORD answer = 0;
    StoreString(cwd, size, buffer, answer);
    return answer;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (!PathFits(path)) return FALSE;
    std::string native = zsys::NativePath(path);
    // The current folder belongs to the whole process, so this changes how relative paths resolve
    // in every thread.
    if (::chdir(native.c_str()) != 0) {
        FailMissing(native);
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path;
    // An unset, empty or untranslatable TMPDIR falls back to "/tmp".
    if (!tmp || !*tmp || !zsys::ProgramPath(tmp, &path)) path = "/tmp";
    // Callers append a file name directly, so the path has to end in a separator.
    if (path.back() != '/') path += '/';
    DWORD answer = 0;
    StoreString(path, size, buffer, answer);
    return answer;
}

// With a nonzero `unique` this only builds the name and touches no file. With zero it looks for a
// free number, creates an empty file under it and returns the number; the caller has to delete
// that file.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
    if (!path || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = path;
    if (!folder.empty() && !zsys::IsSeparator(folder.back())) folder += '/';
    // At most three characters of the prefix are used: folder "/tmp", prefix "save" and number
    // 0x1A2B give "/tmp/sav1A2B.tmp".
    std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    auto nameFor = [&](UINT n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", n & 0xFFFFu);
        return folder + pre + hex + ".tmp";
    };
    if (unique != 0) {
        std::string name = nameFor(unique);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        return unique & 0xFFFFu;
    }
    // Process id and time spread the starting points, so processes running together seldom try the
    // same names first.
    UINT start = (static_cast<UINT>(::getpid()) ^ static_cast<UINT>(std::time(nullptr))) & 0xFFFFu;
    for (UINT i = 0; i < 0x10000u; ++i) {
        UINT n = (start + i) & 0xFFFFu;
        // Zero is the return value for failure, so it cannot serve as a number.
        if (n == 0) continue;
        std::string name = nameFor(n);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        const std::string native = zsys::NativePath(name.c_str());
        // O_EXCL makes finding and claiming the name one step; two processes cannot both get it.
        // The file is readable and writable by its owner only.
        int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(tempFileName, name.c_str(), name.size() + 1);
            return n;
        }
        // Only a taken name is worth another number; a missing or write-protected folder would
        // fail for all of them.
        if (errno != EEXIST) {
            FailMissing(native);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// Works on text alone, so the path need not exist and links are not followed. With the current
// folder "/srv/game", "..\data\.\a.txt" becomes "/srv/game/../data/./a.txt" and then
// "/srv/data/a.txt".
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart) {
    if (!PathFits(path)) return 0;
    // Folded in the program's text: the answer is the program's.
    std::string whole = path;
    std::replace(whole.begin(), whole.end(), '\\', '/');
    if (whole.empty() || whole[0] != '/') {
        std::string cwd;
        if (!CurrentFolder(&cwd)) return 0;
        whole = cwd + "/" + whole;
    }
    // Fold "." and ".." without touching the disk.
    std::vector<std::string> parts;
    // Skips the leading slash, which both branches above guarantee.
    std::size_t pos = 1;
    while (pos <= whole.size()) {
        std::size_t slash = whole.find('/', pos);
        std::string part = whole.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (part == "..") {
            // At the root there is nothing left to remove, so "/../a" folds to "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    std::string full;
    for (const auto& p : parts) full += "/" + p;
    if (full.empty()) full = "/";
    std::size_t length = std::strlen(path);
    // Splitting into parts loses a trailing separator, so it is read from the given path and put
    // back: "maps/" stays a folder path.
    bool endsWithSeparator = length > 0 && zsys::IsSeparator(path[length - 1]);
    if (endsWithSeparator && full != "/") full += "/";
    DWORD answer = 0;
    if (!StoreString(full, size, buffer, answer)) {
        if (buffer && size) buffer[0] = '\0';
        return answer;
    }
    if (filePart) {
        // Points into the caller's buffer, and is null when the path ends in a slash and so has no
        // file name.
        char* slash = std::strrchr(buffer, '/');
        *filePart = (slash && slash[1]) ? slash + 1 : nullptr;
    }
    return answer;
}

// ---- files as handles

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
    if (!PathFits(path)) return INVALID_HANDLE_VALUE;
    std::string native = zsys::NativePath(path);
    int flags = O_CLOEXEC;
    bool reading = (access & GENERIC_READ) != 0;
    bool writing = (access & GENERIC_WRITE) != 0;
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    struct stat st {};
    // Remembered for the last error at the end, since after the open the file exists either way.
    bool existed = ::stat(native.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    switch (creation) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Not waited for even when a FIFO took the file's place since it was
    // looked at; a new file made in between is still a file.
    int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            FailMissing(native);
        return INVALID_HANDLE_VALUE;
    }
    if (!HoldsARegularFile(fd)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto* file = new FileObject;
    file->fd = fd;
    HANDLE h = NewHandle(file);
    // Here ERROR_ALREADY_EXISTS accompanies a valid handle and tells the caller that the file was
    // there before. It is set after NewHandle so that nothing done there can replace it.
    SetLastError((existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                     : ERROR_SUCCESS);
    return h;
}

namespace {
// Keeps a file handle's object looked up for the length of a call and releases it on every return
// path. `object` is null when the lookup fails, so users test it before touching the descriptor.
// Copying is disabled because a copy would release the object twice.
struct FileRef {
    explicit FileRef(HANDLE h) : object(static_cast<FileObject*>(Lookup(h, Kind::File))) {}
    ~FileRef() { Release(object); }
    FileRef(const FileRef&) = delete;
    FileRef& operator=(const FileRef&) = delete;
    FileObject* object;
};
}  // namespace

// Reads until the request is filled or the file ends, so a short count with TRUE means end of
// file. With 10 bytes left, a request for 16 gives 10, and the next one gives TRUE with 0.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID) {
    FileRef f(file);
    if (read) *read = 0;
    if (!f.object) return FALSE;
    if (!buffer && toRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < toRead) {
        ssize_t n = ::read(f.object->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            FailErrno();
            // Bytes read before the error have already moved the file position, so their count is
            // reported even on failure.
            if (read) *read = done;
            return FALSE;
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

// Repeats partial writes until everything is taken, so TRUE means the full count. On failure
// `written` tells how much went out before the error.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID) {
    FileRef f(file);
    if (written) *written = 0;
    if (!f.object) return FALSE;
    if (!buffer && toWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < toWrite) {
        ssize_t n = ::write(f.object->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            FailErrno();
            if (written) *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
    FileRef f(file);
    if (!f.object) return INVALID_SET_FILE_POINTER;
    // With a high half, the two form one signed 64-bit distance and the low half counts as
    // unsigned; without the DWORD cast its sign would spill over the high half. High -1 and low
    // -16 give -16, while high 0 and low -16 give 4294967280. Without a high half, `distance` is
    // signed by itself.
    off_t offset = distanceHigh
                       ? static_cast<off_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                            static_cast<DWORD>(distance))
                       : static_cast<off_t>(distance);
    int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
    off_t at = ::lseek(f.object->fd, offset, whence);
    if (at < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(at) >> 32);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER. A cleared last error
    // lets the caller tell that from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    FileRef f(file);
    if (!f.object) return INVALID_FILE_SIZE;
    struct stat st {};
    if (::fstat(f.object->fd, &st) != 0) {
        FailErrno();
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    // As in SetFilePointer, a low half equal to INVALID_FILE_SIZE is a real size when the last
    // error is clear.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

// Makes the file end at the current position: anything beyond is cut off, and a file shorter than
// that is extended with zero bytes. The position itself does not move.
BOOL SetEndOfFile(HANDLE file) {
    FileRef f(file);
    if (!f.object) return FALSE;
    off_t at = ::lseek(f.object->fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(f.object->fd, at) != 0) {
        FailErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    FileRef f(file);
    if (!f.object) return FALSE;
    if (::fsync(f.object->fd) != 0) {
        FailErrno();
        return FALSE;
    }
    return TRUE;
}
