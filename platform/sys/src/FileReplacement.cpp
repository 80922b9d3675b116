// A file's new content put in its place once complete: links followed,
// permission bits, owner and hard links kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sys/errors.h"
#include "sys/files.h"

namespace zsys {
namespace {

constexpr int kMaxLinksFollowed = 40;  // as many as the kernel follows
constexpr int kTemporaryFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

void FailErrno() { SetLastError(ErrorFromErrno(errno)); }

std::string FolderOf(const std::string& path) {
    std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}

// The file a path leads to once every symbolic link at its end is replaced
// by the link's target; a path that leads to nothing yet stays as it is.
bool FollowLinks(std::string path, std::string& target) {
    for (int hops = 0; hops < kMaxLinksFollowed; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            FailErrno();
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    errno = ELOOP;
    FailErrno();
    return false;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t at) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

// Sets aside the blocks `size` bytes of the file need, so that writing
// them cannot run out of room half way; the file's size and content stay as
// they are. Where the file system cannot set blocks aside, its free room is
// compared with what the file lacks.
bool ReserveRoom(int fd, off_t size) {
    if (size <= 0) return true;
    int result;
    do {
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
    struct stat st {};
    struct statvfs room {};
    if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &room) != 0) return true;  // nothing better to go by
    const long double held = static_cast<long double>(st.st_blocks) * 512;
    const long double free = static_cast<long double>(room.f_bavail) * room.f_frsize;
    if (held + free >= static_cast<long double>(size)) return true;
    errno = ENOSPC;
    return false;
}

// A rename is on disk once its folder is.
void SyncFolder(const std::string& file) {
    int folder = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

}  // namespace

bool FileReplacement::Begin(const char* path, const char* suffix) {
    Abandon();
    leftoverRemoved_ = false;
    copyInto_ = false;
    problem_.clear();
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!FollowLinks(NativePath(path), target_)) return false;
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target_.c_str(), W_OK) != 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!CreateTemporary(suffix)) return false;
    if (!exists) return true;
    // A file this process cannot give the owner it has (another user's, in
    // a folder this one may write) or with other names gets the content
    // copied into it: a rename would make it another file.
    copyInto_ = st.st_nlink > 1 || ::fchown(fd_, st.st_uid, st.st_gid) != 0;
    // After the owner: giving a file away clears its set-id bits.
    if (::fchmod(fd_, st.st_mode & 07777) != 0) return Fail();
    return true;
}

bool FileReplacement::CreateTemporary(const char* suffix) {
    if (suffix) {
        temp_ = target_ + suffix;
        fd_ = ::open(temp_.c_str(), kTemporaryFlags, 0666);
        struct stat st {};
        if (fd_ < 0 && errno == EEXIST && ::lstat(temp_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
            ::unlink(temp_.c_str()) == 0) {
            leftoverRemoved_ = true;
            fd_ = ::open(temp_.c_str(), kTemporaryFlags, 0666);
        }
        // A folder is never what a replacement left: it is the user's, and
        // stays; the file cannot be written until it is moved away.
        if (fd_ < 0 && errno == EEXIST && ::lstat(temp_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            problem_ = "a folder named " + temp_ + " is in the way of the file written beside " + target_ +
                       ": it is left as it is and " + target_ + " keeps its previous content until it is moved";
    } else {
        static std::atomic<unsigned> made{0};
        for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
            char ending[40];
            std::snprintf(ending, sizeof ending, ".%x.%x~", static_cast<unsigned>(::getpid()), made++);
            temp_ = target_ + ending;
            fd_ = ::open(temp_.c_str(), kTemporaryFlags, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
    }
    if (fd_ >= 0) return true;
    FailErrno();
    temp_.clear();
    return false;
}

bool FileReplacement::Write(const void* data, std::size_t size) {
    if (fd_ < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    off_t at = ::lseek(fd_, 0, SEEK_END);
    if (at < 0 || !WriteAll(fd_, static_cast<const std::uint8_t*>(data), size, at)) {
        FailErrno();
        return false;
    }
    return true;
}

bool FileReplacement::CopyIntoTarget(bool& touched) {
    touched = false;
    int out = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) return false;
    // The room for the whole new content first: the previous content is
    // overwritten only once the new one has where to go.
    struct stat complete {
    }, previous{};
    const bool known = ::fstat(fd_, &complete) == 0 && ::fstat(out, &previous) == 0;
    if (!known || !ReserveRoom(out, complete.st_size)) {
        const int error = errno;
        // Blocks set aside past the end before the room ran out go back;
        // the file's size and content stay as they were.
        if (known && ::ftruncate(out, previous.st_size) != 0) errno = error;
        ::close(out);
        errno = error;
        return false;
    }
    touched = true;
    std::uint8_t buffer[65536];
    off_t at = 0;
    bool ok = true;
    for (;;) {
        ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!(ok = WriteAll(out, buffer, static_cast<std::size_t>(n), at))) break;
        at += n;
    }
    ok = ok && ::ftruncate(out, at) == 0 && ::fsync(out) == 0;
    const int error = errno;
    if (::close(out) != 0 && ok) return false;
    errno = error;
    return ok;
}

bool FileReplacement::Commit() {
    if (fd_ < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (::fsync(fd_) != 0) return Fail();
    // Another writer that took the temporary name meanwhile (and removed
    // this one's as a leftover) must not have its file put in place.
    struct stat mine {
    }, named{};
    if (::fstat(fd_, &mine) != 0 || ::lstat(temp_.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
        mine.st_ino != named.st_ino) {
        temp_.clear();
        Abandon();
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (copyInto_) {
        bool touched = false;
        if (!CopyIntoTarget(touched)) {
            FailErrno();
            const std::string why = std::strerror(errno);
            if (!touched) {
                problem_ =
                    target_ + " keeps its previous content: the new content could not be written into it (" + why + ")";
                return Fail();
            }
            problem_ = target_ + " was written only in part (" + why + "); its complete new content is in " + temp_;
            temp_.clear();  // the complete content stays beside the file
            Abandon();
            return false;
        }
        ::unlink(temp_.c_str());
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        return Fail();
    }
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    SyncFolder(target_);
    return true;
}

void FileReplacement::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool FileReplacement::Fail() {
    FailErrno();
    Abandon();
    return false;
}

}  // namespace zsys
