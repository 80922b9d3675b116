// A file's new content put in its place once complete: links followed,
// permission bits, owner, access list, extended attributes and hard links
// kept.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

void (*g_stepHook)(const char*) = nullptr;

// Where a test may stop the process (a kill at that moment).
void Step(const char* name) {
    if (g_stepHook) g_stepHook(name);
}

// The name that holds a file with other names while the complete new
// content stands under the file's own name and is copied into it.
std::string LinkedName(const std::string& temporary) {
    std::string name = temporary;
    if (!name.empty() && name.back() == '~') name.pop_back();
    return name + "-links~";
}

constexpr const char* kAccessList = "system.posix_acl_access";

// Set on a file with other names while a save copies its new content into
// it, holding the name the save gave it beside the file saved: an open of
// any of its names, in any folder, can then say that the name may hold
// only part of a content. It is the save's, never one of the file's own
// attributes: no temporary file takes it.
constexpr const char* kSavingMark = "user.zelk.saving";

// The extended attributes of a file (its access list among them) by name,
// with their values; false when they cannot all be read.
bool ReadAttributes(const std::string& path, std::vector<std::pair<std::string, std::vector<char>>>& attributes) {
    attributes.clear();
    ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them: nothing to keep
    std::vector<char> names(static_cast<std::size_t>(size) + 1);
    size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size < 0) return false;
    for (ssize_t at = 0; at < size;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        if (name.empty() || name == kSavingMark) continue;
        ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(length));
        length = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (length < 0) return false;
        value.resize(static_cast<std::size_t>(length));
        attributes.emplace_back(name, std::move(value));
    }
    return true;
}

// Gives the temporary file the attributes the file has, and no other
// (an access list inherited from the folder included). False when one
// cannot be given: the file is then written in place, which keeps them.
bool GiveAttributes(int fd, const std::vector<std::pair<std::string, std::vector<char>>>& attributes) {
    bool list = false;
    for (const auto& [name, value] : attributes) {
        list = list || name == kAccessList;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    if (!list && ::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
    return true;
}

// What a save cut short while it copied into a file with other names left:
// that file, under the name beside this one. The save ends that copy: the
// content goes into it, and it takes its name back with the new content
// (Resume, with `st` the file's). The same file under both names, or a
// name that is not a file, is only a name too many (Removed).
enum class LinkedLeftover { None, Removed, Resume, Refused };
LinkedLeftover TakeUpLinkedLeftover(const std::string& linked, const std::string& target, bool exists, struct stat& st,
                                    std::string& notice) {
    struct stat left {};
    if (::lstat(linked.c_str(), &left) != 0) return LinkedLeftover::None;
    if (!S_ISREG(left.st_mode) || (exists && left.st_dev == st.st_dev && left.st_ino == st.st_ino)) {
        if (::unlink(linked.c_str()) != 0) return LinkedLeftover::Refused;
        if (S_ISREG(left.st_mode)) ::removexattr(target.c_str(), kSavingMark);
        notice += linked + ", left by a save cut short, named " + target + " again; it is removed. ";
        return LinkedLeftover::Removed;
    }
    if (::access(linked.c_str(), W_OK) != 0) return LinkedLeftover::Refused;
    st = left;
    notice += linked + ", left by a save cut short, holds the file " + target +
              " shares with its other names; this save writes the new content into it and gives it its name "
              "back. ";
    return LinkedLeftover::Resume;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

// The name a save cut short while it copied into the file `st` describes
// (at `path`, one of its names) gave that file beside the file it saved,
// as the save's mark on the file holds it; empty when none did.
std::string CutShortCopyInto(const std::string& path, const struct stat& st) {
    char mark[PATH_MAX];
    const ssize_t n = ::getxattr(path.c_str(), kSavingMark, mark, sizeof mark);
    if (n <= 0) return {};
    const std::string left(mark, static_cast<std::size_t>(n));
    struct stat named {};
    if (::lstat(left.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino)
        return {};
    return left;
}

// A rename is on disk once its folder is.
void SyncFolder(const std::string& file) {
    int folder = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

}  // namespace

void FileReplacement::SetStepHook(void (*hook)(const char* step)) { g_stepHook = hook; }

bool FileReplacement::Begin(const char* path, const char* suffix) {
    Abandon();
    leftoverRemoved_ = false;
    copyInto_ = false;
    resuming_ = false;
    linked_.clear();
    problem_.clear();
    notice_.clear();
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
    linked_ = LinkedName(temp_);
    if (suffix) {
        const LinkedLeftover left = TakeUpLinkedLeftover(linked_, target_, exists, st, notice_);
        if (left == LinkedLeftover::Refused) {
            problem_ = linked_ + ", left by a save cut short, cannot be written or removed (" + std::strerror(errno) +
                       "): " + target_ + " keeps its previous content";
            return Fail();
        }
        resuming_ = left == LinkedLeftover::Resume;
    }
    if (!exists && !resuming_) return true;
    std::vector<std::pair<std::string, std::vector<char>>> attributes;
    // The temporary file takes the file's owner and attributes whichever
    // way it is put in place: where the content is copied into the file,
    // it stands under the file's name while the copy runs, and a stop then
    // leaves it there. The access list before the mode: with a list, the
    // group bits of the mode are its mask, and on a file without one they
    // would be given to the owning group.
    const bool read = ReadAttributes(resuming_ ? linked_ : target_, attributes);
    const bool owned = ::fchown(fd_, st.st_uid, st.st_gid) == 0;
    const bool given = read && GiveAttributes(fd_, attributes);
    // A file this process cannot give the owner it has (another user's, in
    // a folder this one may write), with other names, or with attributes
    // this process cannot read or set gets the content copied into it: a
    // rename would make it another file.
    copyInto_ = resuming_ || st.st_nlink > 1 || !read || !owned || !given;
    // After the owner: giving a file away clears its set-id bits.
    if (::fchmod(fd_, st.st_mode & 07777) != 0) return Fail();
    return true;
}

bool FileReplacement::CreateTemporary(const char* suffix) {
    if (suffix) {
        temp_ = target_ + suffix;
        fd_ = ::open(temp_.c_str(), kTemporaryFlags, 0666);
        struct stat st {};
        // What a replacement cut short left here is never the only whole
        // content: until the new content stands complete under the file's
        // own name, the name keeps its previous content whole.
        if (fd_ < 0 && errno == EEXIST && ::lstat(temp_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
            ::unlink(temp_.c_str()) == 0) {
            leftoverRemoved_ = true;
            notice_ += temp_ + ", left by a save cut short, is removed: " + target_ +
                       " kept its content from before that save. ";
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

bool FileReplacement::CopyInto(int out) {
    std::uint8_t buffer[65536];
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!WriteAll(out, buffer, static_cast<std::size_t>(n), at)) return false;
        at += n;
        Step("copying");
    }
    return ::ftruncate(out, at) == 0 && ::fsync(out) == 0;
}

// The file with other names is written in place, which no rename makes
// atomic. So that a stop at any moment leaves the file's own name whole,
// the file gets a second name beside it, the complete new content takes
// the file's name while the copy runs, and the file, complete, takes its
// name back. A stop during the copy leaves the file's other names part
// written and the second name beside it, which the next open names and
// the next save ends.
bool FileReplacement::CommitIntoLinkedFile() {
    const std::string& shared = resuming_ ? linked_ : target_;
    int out = ::open(shared.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) return Fail();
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
        FailErrno();
        problem_ = target_ + " keeps its previous content: the new content could not be written into it (" +
                   std::strerror(error) + ")";
        Abandon();
        return false;
    }
    Step("reserved");
    if (!resuming_ && ::link(target_.c_str(), linked_.c_str()) != 0) {
        const int error = errno;
        ::close(out);
        errno = error;
        FailErrno();
        problem_ = target_ +
                   " keeps its previous content: it has other names, and no second name could be given "
                   "to it for the time of the copy (" +
                   std::strerror(error) + ")";
        Abandon();
        return false;
    }
    Step("linked");
    // From the rename on, the file is reached only by its other names and
    // the second one: the mark tells an open of any of them what they hold.
    const std::string mark = AbsolutePath(linked_);
    ::fsetxattr(out, kSavingMark, mark.data(), mark.size(), 0);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::fremovexattr(out, kSavingMark);
        if (!resuming_) ::unlink(linked_.c_str());
        ::close(out);
        errno = error;
        return Fail();
    }
    temp_.clear();  // the complete content is the target's now
    SyncFolder(target_);
    Step("renamed");
    if (!CopyInto(out)) {
        const int error = errno;
        ::close(out);
        errno = error;
        FailErrno();
        problem_ = target_ + " holds the complete new content, but its other names were written only in part (" +
                   std::strerror(error) + "); the file they name is " + linked_ + " until the next save";
        Abandon();
        return false;
    }
    ::fremovexattr(out, kSavingMark);
    Step("copied");
    ::close(out);
    if (::rename(linked_.c_str(), target_.c_str()) != 0) {
        FailErrno();
        problem_ = target_ + " holds the complete new content; its other names hold it too, but are one file with " +
                   linked_ + " instead of " + target_ + " until the next save";
        Abandon();
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    SyncFolder(target_);
    Step("joined");
    return true;
}

bool FileReplacement::Commit() {
    if (fd_ < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (::fsync(fd_) != 0) return Fail();
    Step("written");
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
    if (copyInto_) return CommitIntoLinkedFile();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail();
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    SyncFolder(target_);
    Step("renamed");
    return true;
}

std::string FileReplacement::Leftovers(const char* path, const char* suffix) {
    std::string target;
    if (!path || !suffix || !FollowLinks(NativePath(path), target)) return {};
    const std::string temporary = target + suffix, linked = LinkedName(temporary);
    std::string said;
    struct stat st {
    }, file{};
    const bool exists = ::stat(target.c_str(), &file) == 0;
    if (::lstat(temporary.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        said += temporary + " was left beside " + target + " by a save cut short; " + target +
                " holds its content from before that save, whole, and the next save removes " + temporary + ". ";
    if (::lstat(linked.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (exists && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
            said += linked + " was left beside " + target + " by a save cut short: it is a second name of " + target +
                    ", and the next save removes it. ";
        else
            said += linked + " was left beside " + target +
                    " by a save cut short while it wrote a file with other names: " + target +
                    " holds the new content whole, and the file's other names hold part of it until the next save "
                    "of " +
                    target + " writes them whole and joins them to it again. ";
    }
    // One of the other names of a file a save cut short while it copied
    // into it, whichever folder it is in.
    const std::string linkedEnding = LinkedName(suffix);
    if (exists && S_ISREG(file.st_mode) && file.st_nlink > 1) {
        const std::string left = CutShortCopyInto(target, file);
        const std::string saved = left.substr(0, left.size() - std::min(left.size(), linkedEnding.size()));
        struct stat savedFile {};
        // While the saved file still is this one, no copy began.
        const bool begun = ::stat(saved.c_str(), &savedFile) != 0 || savedFile.st_dev != file.st_dev ||
                           savedFile.st_ino != file.st_ino;
        if (!left.empty() && left != linked && begun)
            said += target + " is one of the names of a file whose new content a save of " + saved +
                    " was copying into it when it was cut short: " + target +
                    " may hold only part of that content until the next save of " + saved +
                    " writes it whole; the file is also named " + left + ". ";
    }
    if (!said.empty()) said.pop_back();
    return said;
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
