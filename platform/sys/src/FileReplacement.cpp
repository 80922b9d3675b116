// A file's new content put in its place once complete: links followed,
// permission bits, owner and hard links kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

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

bool FileReplacement::CopyIntoTarget() {
    int out = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) return false;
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
        if (!CopyIntoTarget()) {
            FailErrno();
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
