#include "player/OriginRule.h"

#include <cctype>
#include <filesystem>

#include "sys/files.h"

namespace player {

namespace {

namespace fs = std::filesystem;

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

bool IsFileUrl(const std::string& s) { return StartsWithNoCase(s, "file:"); }
bool IsNetworkUrl(const std::string& s) { return StartsWithNoCase(s, "http://") || StartsWithNoCase(s, "https://"); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

bool HasDotDotSegment(const std::string& s) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '/' || s[i] == '\\' || s[i] == '?' || s[i] == '#') {
            if (i - start == 2 && s.compare(start, 2, "..") == 0) return true;
            if (i < s.size() && (s[i] == '?' || s[i] == '#')) return false;
            start = i + 1;
        }
    }
    return false;
}

// A ".." as written or once its escapes are decoded: a server or the
// downloader decodes "%2e%2e" before it walks the path.
bool ClimbsOut(const std::string& s) { return HasDotDotSegment(s) || HasDotDotSegment(PercentDecoded(s)); }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// `name` made absolute against `base` (a page or a composition), in the
// form of `base`, so that the downloader reads it as it reads `base`.
std::string Absolute(const std::string& name, const std::string& base) {
    if (znet::HasScheme(name.c_str()) || name[0] == '/') return name;
    return base.substr(0, base.find_last_of('/') + 1) + name;
}

fs::path Canonical(const std::string& local) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(local, ec);
    return ec ? fs::path(local).lexically_normal() : resolved;
}

bool IsBelow(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue;  // the folder's trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    return f != file.end();
}

// Where a page lets its player read: its origin, or its local folder.
struct Page {
    znet::Url network;  // a page from the network
    fs::path folder;    // a local page
    std::string refusal;
};

Page PageOf(const std::string& pageUrl) {
    Page page;
    if (IsNetworkUrl(pageUrl)) {
        std::string why;
        if (!znet::ParseUrl(pageUrl, &page.network, &why))
            page.refusal = "is refused: the page's address " + Quoted(pageUrl) + " " + why;
        return page;
    }
    const std::string local =
        IsFileUrl(pageUrl) || !znet::HasScheme(pageUrl.c_str()) ? znet::LocalPathOfUrl(pageUrl.c_str()) : std::string();
    if (local.empty() || local[0] != '/')
        page.refusal = "is refused: the page's address " + Quoted(pageUrl) + " names no local folder";
    else
        page.folder = Canonical(local).parent_path();
    return page;
}

Resolved Refused(std::string why) { return Resolved{{}, std::move(why)}; }

Resolved ResolveNetwork(const std::string& address, const Page& page) {
    znet::Url url;
    std::string why;
    if (!znet::ParseUrl(address, &url, &why)) return Refused("is refused: " + why);
    if (!page.folder.empty()) return Refused("is not below the local page's folder " + page.folder.string());
    if (znet::OriginOf(url) != znet::OriginOf(page.network))
        return Refused("is not on the page's own address " + znet::OriginOf(page.network));
    return Resolved{url.text, {}};
}

Resolved ResolveLocal(const std::string& address, const Page& page) {
    const std::string local = znet::LocalPathOfUrl(address.c_str());
    if (local.empty() || local[0] != '/') return Refused("names no local file");
    if (local.size() > kMaxLocalPath)
        return Refused("is longer than " + std::to_string(kMaxLocalPath) + " characters once resolved");
    if (page.folder.empty())
        return Refused("is a local file; a page from " + znet::OriginOf(page.network) +
                       " reads from its own address only");
    const fs::path file = Canonical(local);
    if (file.string().size() > kMaxLocalPath)
        return Refused("is longer than " + std::to_string(kMaxLocalPath) + " characters once resolved");
    if (!IsBelow(file, page.folder)) return Refused("is not below the local page's folder " + page.folder.string());
    // A FIFO, a device or a folder is no file of a page's: opening a FIFO
    // waits for a writer that may never come. What does not exist is left
    // to the reader, which fails on it.
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) return Refused("is not a regular file");
    // Opened by the program's name for it, which the players' code page must hold.
    std::string opened;
    if (!zsys::ProgramPath(file.string(), &opened)) return Refused("has a letter the players' code page lacks");
    return Resolved{opened, {}};
}

Resolved ResolveAgainst(const std::string& name, const Page& page, const std::string& base) {
    if (name.empty()) return Refused("names nothing");
    if (!page.refusal.empty()) return Refused(page.refusal);
    // A backslash is a separator to some readers and a letter to others.
    if (name.find('\\') != std::string::npos) return Refused("holds a backslash");
    if (ClimbsOut(name)) return Refused("climbs out of its folder with \"..\"");
    const std::string address = Absolute(name, base);
    if (IsNetworkUrl(address)) return ResolveNetwork(address, page);
    if (IsFileUrl(address) || !znet::HasScheme(address.c_str())) return ResolveLocal(address, page);
    return Refused("has a scheme no player reads");
}

}  // namespace

Resolved Resolve(const std::string& name, const std::string& pageUrl, const std::string& base) {
    if (pageUrl.empty()) return Resolved{name, name.empty() ? "names nothing" : ""};
    return ResolveAgainst(name, PageOf(pageUrl), base.empty() ? pageUrl : base);
}

Resolved ResolveBelow(const std::string& name, const std::string& folder) {
    if (folder.empty() || folder.back() != '/') return Refused("is not below a known folder");
    Page page;
    page.folder = Canonical(zsys::NativePath(folder.substr(0, folder.size() - 1).c_str()));
    return ResolveAgainst(name, page, folder);
}

std::string NetworkRefusal(const znet::Url& address, const std::string& pageUrl) {
    if (pageUrl.empty()) return {};
    const Resolved r = ResolveAgainst(address.text, PageOf(pageUrl), pageUrl);
    return r.Allowed() ? std::string() : "the address " + Quoted(address.text) + " " + r.refusal;
}

std::string RefusalReason(const std::string& name, const std::string& pageUrl) {
    if (name.empty()) return "no composition is named";
    const Resolved r = Resolve(name, pageUrl);
    return r.Allowed() ? std::string() : "the composition " + Quoted(name) + " " + r.refusal;
}

std::string Origin(const std::string& url) {
    znet::Url parsed;
    return znet::ParseUrl(url, &parsed, nullptr) ? znet::OriginOf(parsed) : std::string();
}

}  // namespace player
