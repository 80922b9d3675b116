/*
 * Splits, builds and compares path strings with either slash as separator, and tells where the
 * program lives and where it started. Splitting and joining work on text alone, while
 * ProgramFolder and CurrentDirectory ask the system and pass its answer through
 * ProgramPathOrNative. The _s forms check buffer sizes and return an errno value; the forms
 * without _s forward to them with the fixed _MAX_ sizes, so their callers' buffers must be that
 * large. PathFileName and PathFolder build on LastSeparator, and PathExtension on PathFileName.
 */
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "sys/files.h"
#include "sys/module.h"
#include "sys/paths.h"

namespace {

// The cast is needed because tolower is undefined for negative values other than EOF, and a plain
// char may be negative.
int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// A null out means the caller does not want this part and counts as success. size includes the
// terminator, so "C:" needs 3 bytes.
bool CopyPart(char* out, std::size_t size, const char* from, std::size_t length) {
    if (!out) return true;
    if (length + 1 > size) return false;
    std::memcpy(out, from, length);
    out[length] = '\0';
    return true;
}

void Clear(char* p, std::size_t size) {
    if (p && size) p[0] = '\0';
}

std::string CurrentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (!getcwd(buffer.data(), buffer.size())) return std::string();
    buffer.resize(std::strlen(buffer.c_str()));
    return zsys::ProgramPathOrNative(buffer);
}

// Taken during static initialisation, so a later chdir does not alter it. It starts from an empty
// string if getcwd failed.
const std::string g_startDirectory = CurrentDirectory();

}  // namespace

int _splitpath_s(const char* path, char* drive, std::size_t driveSize, char* dir, std::size_t dirSize, char* fname,
                 std::size_t fnameSize, char* ext, std::size_t extSize) {
    auto clearAll = [&] {
        Clear(drive, driveSize);
        Clear(dir, dirSize);
        Clear(fname, fnameSize);
        Clear(ext, extSize);
    };
    if (!path) {
        clearAll();
        return EINVAL;
    }
    const char* p = path;
    std::size_t driveLength = 0;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') driveLength = 2;
    const char* rest = p + driveLength;
    const char* lastSep = nullptr;
    for (const char* q = rest; *q; ++q)
        if (*q == '\\' || *q == '/') lastSep = q;
    const char* name = lastSep ? lastSep + 1 : rest;
    // Searching from name ignores dots in folders, and the last dot wins: C:\v1.2\a.tar.gz gives
    // C:, \v1.2\, a.tar and .gz. A name such as .profile is all extension.
    const char* lastDot = std::strrchr(name, '.');
    std::size_t nameLength = lastDot ? static_cast<std::size_t>(lastDot - name) : std::strlen(name);
    std::size_t extLength = lastDot ? std::strlen(lastDot) : 0;
    bool ok = CopyPart(drive, driveSize, p, driveLength) &&
              CopyPart(dir, dirSize, rest, static_cast<std::size_t>(name - rest)) &&
              CopyPart(fname, fnameSize, name, nameLength) &&
              CopyPart(ext, extSize, lastDot ? lastDot : name + nameLength, extLength);
    // One part that does not fit empties all the outputs, so no partial split is left behind.
    if (!ok) {
        clearAll();
        return ERANGE;
    }
    return 0;
}

int _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    return _splitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT);
}

int _makepath_s(char* path, std::size_t size, const char* drive, const char* dir, const char* fname, const char* ext) {
    if (!path || size == 0) return EINVAL;
    std::string out;
    if (drive && *drive) {
        out += drive[0];
        out += ':';
    }
    if (dir && *dir) {
        out += dir;
        char last = out.back();
        // The added separator follows dir: a\b gets a backslash, while a/b, a plain a or a mix
        // gets a slash.
        if (last != '\\' && last != '/') out += (std::strchr(dir, '\\') && !std::strchr(dir, '/')) ? '\\' : '/';
    }
    if (fname) out += fname;
    if (ext && *ext) {
        if (*ext != '.') out += '.';
        out += ext;
    }
    if (out.size() + 1 > size) {
        path[0] = '\0';
        return ERANGE;
    }
    std::memcpy(path, out.c_str(), out.size() + 1);
    return 0;
}

int _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
    return _makepath_s(path, _MAX_PATH, drive, dir, fname, ext);
}

int _stricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = Lower(*a), cb = Lower(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int _strnicmp(const char* a, const char* b, std::size_t count) {
    for (; count > 0; --count, ++a, ++b) {
        int ca = Lower(*a), cb = Lower(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

char* _strlwr(char* text) {
    if (text)
        for (char* p = text; *p; ++p) *p = static_cast<char>(Lower(*p));
    return text;
}

char* _strupr(char* text) {
    if (text)
        for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

namespace zsys {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Both separators compare as a slash, so Data\A.txt equals data/a.txt. Repeated separators are not
// collapsed.
int ComparePaths(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = IsSeparator(*a) ? '/' : Lower(*a);
        int cb = IsSeparator(*b) ? '/' : Lower(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Returns -1 for null or when there is no separator, so adding 1 gives both the start of the file
// name and the length of the folder: a/b.txt gives 1, hence "b.txt" and "a/".
int LastSeparator(const char* path) {
    int last = -1;
    for (int i = 0; path && path[i]; ++i)
        if (IsSeparator(path[i])) last = i;
    return last;
}

std::string PathFileName(const char* path) {
    if (!path) return std::string();
    return std::string(path + LastSeparator(path) + 1);
}

std::string PathFolder(const char* path) {
    if (!path) return std::string();
    return std::string(path, static_cast<std::size_t>(LastSeparator(path) + 1));
}

std::string PathExtension(const char* path) {
    std::string name = PathFileName(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (IsSeparator(folder.back())) return folder + name;
    return folder + "/" + name;
}

std::string ProgramFolder() {
    // readlink writes no terminator; the extra byte leaves room for one even when the link fills
    // PATH_MAX.
    char buffer[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return std::string("./");
    buffer[n] = '\0';
    return PathFolder(zsys::ProgramPathOrNative(buffer).c_str());
}

std::string StartDirectory() { return g_startDirectory; }

}  // namespace zsys
