// Names and folders of the file dialogs: filter lists, pattern matching,
// folder listings, typed names and the choice written back to the caller.
#include "commdlg/FileNames.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "sys/files.h"

namespace winsys::cdlg {
namespace {

// Turns filter lists, folder contents and typed text into names and paths, and puts the chosen
// ones into the caller's OPENFILENAMEA. ParseFilterList yields pattern lists of the form that
// ListFolder takes, and ListFolder tests each file through MatchesPatterns and Glob.
// SplitTypedNames cuts typed text into names, Resolve can make an absolute path of one, and
// FolderOf and NameOf take such a path apart again. WriteChoice joins folder and names into one
// buffer. No state is kept between calls.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// '*' and '?' against a whole name, letters without regard to case.
bool Glob(const char* p, const char* n) {
    // The last '*' seen and the place in the name where the text after it was last tried. On a
    // mismatch that '*' swallows one more character and matching restarts behind it: for "*.wav"
    // and "a.b.wav" the first dot fits, 'w' fails on 'b', and the retries go on to the second dot.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && Lower(*p) == Lower(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The name is used up here, so the pattern must be too, apart from trailing '*'s that stand
    // for nothing.
    return *p == '\0';
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool NameLess(const FolderEntry& a, const FolderEntry& b) {
    int c = strcasecmp(a.name.c_str(), b.name.c_str());
    // Names equal but for case are ordered by their bytes, so "A" and "a" keep a fixed order in
    // the sort.
    return c != 0 ? c < 0 : a.name < b.name;
}

}  // namespace

std::vector<FilterEntry> ParseFilterList(const char* filter) {
    std::vector<FilterEntry> out;
    if (!filter) return out;
    const char* p = filter;
    while (*p) {
        FilterEntry e;
        e.label = p;
        // Steps over the text and its NUL: in "Wave\0*.wav\0\0" by 5 to the patterns, then by 6 to
        // the empty label that ends the loop.
        p += e.label.size() + 1;
        if (!*p) break;
        e.patterns = p;
        p += e.patterns.size() + 1;
        out.push_back(std::move(e));
    }
    return out;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool MatchesPatterns(const std::string& name, const std::string& patterns) {
    bool any = false;
    size_t start = 0;
    // With "<=" an empty list still gets one pass; a last piece without ';' sets start to size +
    // 1, which ends the loop.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string one = Trim(patterns.substr(start, end - start));
        if (!one.empty()) {
            any = true;
            // "*.*" names every file, with an extension or without.
            if (one == "*.*" || Glob(one.c_str(), name.c_str())) return true;
        }
        start = end + 1;
    }
    return !any;
}

std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& patterns) {
    std::vector<FolderEntry> folders, files;
    std::vector<zsys::FolderItem> items;
    if (!zsys::ReadFolder(folder.empty() ? "/" : folder.c_str(), &items)) return {};
    for (zsys::FolderItem& item : items) {
        if (item.name[0] == '.') continue;
        // Folders are not held against the patterns, so a filter such as "*.wav" still leaves a
        // way into the sub-folders.
        if (item.folder) {
            folders.push_back(FolderEntry{std::move(item.name), true});
        } else if (MatchesPatterns(item.name, patterns)) {
            files.push_back(FolderEntry{std::move(item.name), false});
        }
    }
    std::sort(folders.begin(), folders.end(), NameLess);
    std::sort(files.begin(), files.end(), NameLess);
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string Resolve(const std::string& folder, const std::string& typed) {
    std::string t = Slashes(typed);
    // A typed path starting with a separator ignores the folder. Otherwise "/a/b" and "..\c.wav"
    // join to "/a/b/../c.wav", and the loop below reduces that to "/a/c.wav".
    std::string full = (!t.empty() && t[0] == '/') ? t : Slashes(folder) + "/" + t;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string step = full.substr(start, end - start);
        if (step == "..") {
            // A ".." above the root has nothing to drop and stays at the root.
            if (!parts.empty()) parts.pop_back();
        } else if (!step.empty() && step != ".") {
            parts.push_back(step);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? std::string("/") : out;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    // A slash at position 0 is the root itself; cutting before it would give an empty folder.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& name) {
    size_t dot = name.find_last_of('.');
    // The last dot counts, so "a.tar.gz" gives "gz"; a name ending in a dot gives "", just as one
    // without a dot.
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(zsys::NativePath(path.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    // stat follows links, and whatever exists without being a folder counts as a file here.
    return !path.empty() && stat(zsys::NativePath(path.c_str()).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> SplitTypedNames(const std::string& text) {
    std::vector<std::string> names;
    // Without quotes the whole text is one name, so blanks inside it survive, as in: my song.wav
    if (text.find('"') == std::string::npos) {
        std::string one = Trim(text);
        if (!one.empty()) names.push_back(one);
        return names;
    }
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            // A missing closing quote lets the name run to the end of the text.
            if (close == std::string::npos) close = text.size();
            std::string one = Trim(text.substr(i + 1, close - i - 1));
            if (!one.empty()) names.push_back(one);
            i = close + 1;
        } else if (text[i] == ' ' || text[i] == '\t') {
            ++i;
        } else {
            // An unquoted name among quoted ones runs to the next blank or quote.
            size_t end = text.find_first_of(" \t\"", i);
            if (end == std::string::npos) end = text.size();
            names.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return names;
}

std::string JoinTypedNames(const std::vector<std::string>& names) {
    if (names.size() == 1) return names[0];
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ' ';
        out += '"' + n + '"';
    }
    return out;
}

std::string DefaultExtension(const char* defExt) {
    if (!defExt) return std::string();
    while (*defExt == '*' || *defExt == '.') ++defExt;
    return defExt;
}

DWORD WriteChoice(OPENFILENAMEA* ofn, const std::string& folder, const std::vector<std::string>& names,
                  DWORD filterIndex) {
    std::string buffer;
    WORD offset = 0, extension = 0;
    if (names.size() == 1) {
        buffer = folder == "/" ? "/" + names[0] : folder + "/" + names[0];
        // For folder "/a" and name "b.wav" the path has 8 characters, so the offset is 8 - 5 = 3
        // and the extension, behind the dot at 1, starts at 3 + 1 + 1 = 5. Without a dot the
        // extension stays 0.
        offset = static_cast<WORD>(buffer.size() - names[0].size());
        size_t dot = names[0].find_last_of('.');
        if (dot != std::string::npos) extension = static_cast<WORD>(offset + dot + 1);
        buffer.push_back('\0');
    } else {
        // Several names "x" and "y" in "/a" give "/a\0x\0y\0\0" with offset 3, the first name; the
        // extension offset stays 0.
        buffer = folder;
        buffer.push_back('\0');
        offset = static_cast<WORD>(buffer.size());
        for (const std::string& n : names) {
            buffer += n;
            buffer.push_back('\0');
        }
        buffer.push_back('\0');
    }
    // The buffer's size already counts its NULs. On this way out the offsets, filter index and
    // title are left as they were.
    if (!ofn->lpstrFile || ofn->nMaxFile < buffer.size()) {
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            // The size goes back in a WORD, so larger needs are reported as 0xFFFF.
            WORD needed = static_cast<WORD>(std::min<size_t>(buffer.size(), 0xFFFF));
            std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
        }
        return FNERR_BUFFERTOOSMALL;
    }
    std::memcpy(ofn->lpstrFile, buffer.data(), buffer.size());
    ofn->nFileOffset = offset;
    ofn->nFileExtension = extension;
    ofn->nFilterIndex = filterIndex;
    if (names.size() == 1 && ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // The title is cut to leave room for its NUL; with several names it is not written.
        size_t n = std::min<size_t>(names[0].size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, names[0].data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    return 0;
}

}  // namespace winsys::cdlg
