/*
 * Decides whether a page may load a named composition, working on the text of the name and the
 * page address alone. MayLoad sorts the name into file URL, local path, full address or relative
 * name, and Origin supplies the comparison for full addresses.
 */
#include "LoadPolicy.h"

#include <cctype>

namespace zelkax {

namespace {

std::string Lower(std::string s) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsFileUrl(const std::string& s) { return Lower(s.substr(0, 5)) == "file:"; }

// "scheme://" (a scheme of letters, digits, '+', '-', '.').
bool HasScheme(const std::string& s) {
    std::size_t i = 0;
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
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

// Looks for a path segment that is exactly "..", with either slash as separator. "a/../b" is
// refused even though it stays inside, while "a..b" passes.
bool ClimbsOut(const std::string& s) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '/' || s[i] == '\\') {
            if (s.compare(start, i - start, "..") == 0 && i - start == 2) return true;
            start = i + 1;
        }
    }
    return false;
}

bool IsLocalPage(const std::string& pageUrl) { return pageUrl.empty() || IsFileUrl(pageUrl) || !HasScheme(pageUrl); }

}  // namespace

std::string Origin(const std::string& url) {
    if (!HasScheme(url)) return {};
    std::size_t host = url.find("://") + 3;
    std::size_t end = url.find_first_of("/\\?#", host);
    std::string origin = Lower(url.substr(0, end));
    // The default port names the same origin as none.
    if (origin.rfind("http://", 0) == 0 && origin.size() > 3 && origin.compare(origin.size() - 3, 3, ":80") == 0)
        origin.resize(origin.size() - 3);
    if (origin.rfind("https://", 0) == 0 && origin.size() > 4 && origin.compare(origin.size() - 4, 4, ":443") == 0)
        origin.resize(origin.size() - 4);
    return origin;
}

bool MayLoad(const std::string& name, const std::string& pageUrl) {
    if (name.empty()) return false;
    if (IsLocalPage(pageUrl)) return true;
    if (IsFileUrl(name) || IsLocalPath(name)) return false;
    if (HasScheme(name)) return Origin(name) == Origin(pageUrl);
    return !ClimbsOut(name);
}

}  // namespace zelkax
