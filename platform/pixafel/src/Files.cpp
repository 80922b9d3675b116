// Image files: finding them (search paths, names matched without regard to
// case or separator), reading and writing them.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "Bytes.h"
#include "pixafel/PixafelImage.h"
#include "sys/regularfile.h"

namespace pixafel {
namespace {

// Files larger than this are not pictures the library can hold.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

// Guards the list behind Paths(). It is not recursive, so the four public search path functions,
// which each lock it, must not call one another while holding it.
std::mutex& PathsLock() {
    static std::mutex m;
    return m;
}
// The reference is only valid to use while PathsLock() is held. Order matters: FindImageFile walks
// the list from the back, so a later folder wins over an earlier one.
std::vector<std::string>& Paths() {
    static std::vector<std::string> paths;
    return paths;
}

// Gives one spelling to work with: "Art\Tiles\" becomes "Art/Tiles". A lone "/" keeps its slash,
// since stripping it would turn the root into an empty name.
std::string Normalise(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The empty check lets FindImageFile pass on the empty result of a failed ResolvePathNoCase. stat
// follows links, so a link to a regular file counts.
bool IsRegularFile(const std::string& p) {
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Any kind of entry will do, because ResolvePathNoCase also asks about the folders along a path.
bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case.
bool MatchEntry(const std::string& dir, const std::string& name, std::string& found) {
    // An empty folder stands for the current one, which is how ResolvePathNoCase begins a relative
    // path.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            // The name is copied before closedir, as the entry belongs to the open directory. If
            // two names differ only in case, the first one readdir returns is taken.
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

// With no folder the name stays relative; adding a slash would move it under the root.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A regular file only, never waited for: a FIFO put where a picture was
// found would hold the loader for good.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    const int fd = zsys::OpenRegularFile(path.c_str());
    if (fd < 0) return false;
    struct stat st;
    // Asks the open descriptor, so the size belongs to the file being read even if the path is
    // replaced meanwhile. Cast to unsigned, a negative size would also exceed the limit.
    bool ok = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) <= kMaxFileSize;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        // read may return less than was asked for, so the loop continues from what has arrived and
        // repeats an interrupted call.
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // If the file shrank after fstat, this drops the zero bytes that resize put at the end.
        bytes.resize(done);
    }
    ::close(fd);
    return ok;
}

}  // namespace

// Tries the path as given, then rebuilds it part by part with the spelling found on disk. For
// "art/Hero.bmp" stored as "Art/hero.bmp", cur becomes "Art" and then "Art/hero.bmp". The result
// is empty as soon as one part has no match.
std::string ResolvePathNoCase(std::string_view path) {
    std::string p = Normalise(path);
    if (p.empty()) return {};
    if (Exists(p)) return p;
    std::string cur;
    std::size_t i = 0;
    if (p[0] == '/') {
        cur = "/";
        i = 1;
    }
    while (i <= p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string part = p.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        std::string next = cur.empty() ? part : JoinPath(cur, part);
        if (!Exists(next)) {
            std::string found;
            // ".." is a step and not a name to be matched, so it fails at once when it does not
            // lead anywhere.
            if (part == ".." || !MatchEntry(cur, part, found)) return {};
            next = cur.empty() ? found : JoinPath(cur, found);
        }
        cur = next;
    }
    return cur;
}

// Folders that differ only in case count as one. Adding a folder again keeps its first spelling
// and its place, so it gains no priority.
void AddSearchPath(std::string_view folder) {
    std::string f = Normalise(folder);
    if (f.empty()) return;
    std::lock_guard<std::mutex> lock(PathsLock());
    auto& paths = Paths();
    for (const auto& p : paths)
        if (::strcasecmp(p.c_str(), f.c_str()) == 0) return;
    paths.push_back(std::move(f));
}

// Uses the same normalising and comparison as AddSearchPath, so "ART\" removes an entry added as
// "art".
void RemoveSearchPath(std::string_view folder) {
    const std::string f = Normalise(folder);
    std::lock_guard<std::mutex> lock(PathsLock());
    auto& paths = Paths();
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](const std::string& p) { return ::strcasecmp(p.c_str(), f.c_str()) == 0; }),
                paths.end());
}

void ClearSearchPaths() {
    std::lock_guard<std::mutex> lock(PathsLock());
    Paths().clear();
}

// Returns a copy, so FindImageFile can search the disk without holding the lock.
std::vector<std::string> SearchPaths() {
    std::lock_guard<std::mutex> lock(PathsLock());
    return Paths();
}

std::string FindImageFile(std::string_view name) {
    const std::string n = Normalise(name);
    if (n.empty()) return {};
    std::string hit = ResolvePathNoCase(n);
    if (IsRegularFile(hit)) return hit;
    const std::size_t slash = n.rfind('/');
    const std::string bare = slash == std::string::npos ? n : n.substr(slash + 1);
    // A drive or an absolute folder in the name means nothing under a search path.
    std::string relative = n;
    // "C:/Game/Hero.bmp" is cut down to "Hero.bmp" here, while "/Game/Hero.bmp" only loses its
    // leading slash below.
    if (relative.size() >= 2 && relative[1] == ':') relative = bare;
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    const std::vector<std::string> paths = SearchPaths();
    // Newest folder first; within each folder the longer relative name is tried before the bare
    // file name.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if (!relative.empty()) {
            hit = ResolvePathNoCase(JoinPath(*it, relative));
            if (IsRegularFile(hit)) return hit;
        }
        if (!bare.empty() && bare != relative) {
            hit = ResolvePathNoCase(JoinPath(*it, bare));
            if (IsRegularFile(hit)) return hit;
        }
    }
    return {};
}

// The extension is only a hint, since Decode goes on to examine the bytes if that format fails.
// Clearing out first means a missing file leaves an empty picture.
bool LoadImageFile(std::string_view name, Image& out) {
    out = Image{};
    const std::string path = FindImageFile(name);
    if (path.empty()) return false;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    return Decode(bytes.data(), bytes.size(), out, FormatFromExtension(path));
}

// The picture is encoded completely in memory first, so one that cannot be encoded leaves the disk
// untouched.
bool SaveImageFile(std::string_view name, const Image& image, const EncodeOptions& options) {
    const Format format = FormatFromExtension(name);
    if (format == Format::Unknown) return false;
    std::vector<std::uint8_t> bytes;
    if (!Encode(image, format, bytes, options)) return false;
    std::string target = Normalise(name);
    // Keep the case of an existing file or folder that the name designates.
    const std::size_t slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = ResolvePathNoCase(target.substr(0, slash));
        // A folder that cannot be resolved is not created: the target stays as given and mkstemp
        // then fails.
        if (!folder.empty()) {
            std::string file = target.substr(slash + 1);
            std::string found;
            if (MatchEntry(folder, file, found)) file = found;
            target = JoinPath(folder, file);
        }
    } else {
        std::string found;
        if (MatchEntry(".", target, found)) target = found;
    }
    // Written beside the target and renamed over it, so that a failed write
    // never leaves a half-written picture in place of the old one.
    std::string temp = target + ".XXXXXX";
    // mkstemp writes the chosen name into temp, which rename and unlink use later. Being in the
    // target's folder, the file can be renamed without crossing file systems.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, 0644);
    // close may report a write error that was held back, so its result is checked before the old
    // picture is replaced.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace pixafel
