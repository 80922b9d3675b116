#include "player/OriginRule.h"

#include <cctype>
#include <filesystem>

#include "net/urlmon.h"

namespace player {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsFileUrl(const std::string& s) { return Lower(s.substr(0, 5)) == "file:"; }

// "scheme://" (a scheme of letters, digits, '+', '-', '.').
bool HasScheme(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    std::size_t i = 0;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    return s.compare(i, 3, "://") == 0;
}

// An absolute local path: "/x", "\\host\share", "C:\x" or "C:/x".
bool IsLocalPath(const std::string& s) {
    if (s.empty()) return false;
    if (s[0] == '/' || s[0] == '\\') return true;
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

bool ClimbsOut(const std::string& s) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '/' || s[i] == '\\') {
            if (i - start == 2 && s.compare(start, 2, "..") == 0) return true;
            start = i + 1;
        }
    }
    return false;
}

// The file a local name stands for, decoded as the downloader decodes it,
// with links and "." and ".." resolved as far as the path exists, so that
// neither can lead out of a folder unseen; "" when it is no local file.
std::filesystem::path LocalFile(const std::string& name) {
    const std::string path = znet::LocalPathOfUrl(name.c_str());
    if (path.empty() || path[0] != '/') return {};
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal() : resolved;
}

bool IsBelow(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue;  // the folder's trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    return f != file.end();
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string ReasonForNetworkPage(const std::string& name, const std::string& pageUrl) {
    const std::string origin = Origin(pageUrl);
    if (IsFileUrl(name) || IsLocalPath(name))
        return "the composition " + Quoted(name) + " is a local file; a page from " + origin +
               " reads compositions from its own address only";
    if (HasScheme(name)) {
        if (Origin(name) == origin) return {};
        return "the composition " + Quoted(name) + " is not on the page's own address " + origin;
    }
    return {};
}

std::string ReasonForLocalPage(const std::string& name, const std::string& pageUrl) {
    const std::filesystem::path page = LocalFile(pageUrl);
    if (page.empty())
        return "the composition " + Quoted(name) + " is refused: the page's address " + Quoted(pageUrl) +
               " names no local folder";
    const std::filesystem::path folder = page.parent_path();
    if (HasScheme(name) && !IsFileUrl(name))
        return "the composition " + Quoted(name) + " is not below the local page's folder " + folder.string();
    if (!IsFileUrl(name) && !IsLocalPath(name)) return {};
    if (IsBelow(LocalFile(name), folder)) return {};
    return "the composition " + Quoted(name) + " is not below the local page's folder " + folder.string();
}

}  // namespace

std::string Origin(const std::string& url) {
    if (!HasScheme(url)) return {};
    const std::size_t host = url.find("://") + 3;
    const std::size_t end = url.find_first_of("/\\?#", host);
    std::string origin = Lower(url.substr(0, end));
    // The default port names the same origin as none.
    auto dropPort = [&](const char* scheme, const char* port) {
        const std::string p = port;
        if (origin.rfind(scheme, 0) == 0 && origin.size() > p.size() &&
            origin.compare(origin.size() - p.size(), p.size(), p) == 0)
            origin.resize(origin.size() - p.size());
    };
    dropPort("http://", ":80");
    dropPort("https://", ":443");
    return origin;
}

std::string RefusalReason(const std::string& name, const std::string& pageUrl) {
    if (name.empty()) return "no composition is named";
    if (pageUrl.empty()) return {};
    // Written relative to the page or resolved against it, a name that
    // climbs with ".." is refused alike, whichever player sees it.
    if (ClimbsOut(name)) return "the composition " + Quoted(name) + " climbs out of its folder with \"..\"";
    const bool localPage = IsFileUrl(pageUrl) || !HasScheme(pageUrl);
    return localPage ? ReasonForLocalPage(name, pageUrl) : ReasonForNetworkPage(name, pageUrl);
}

}  // namespace player
