// URL downloads into the cache over libcurl, local files answered in place.
//
// A transfer runs on the caller's thread through a multi handle, so that
// IBinding::Abort from another thread can wake the wait at once instead of
// being noticed only when data next arrives, and so that the wait itself
// can see a transfer stall or the process's deadline pass.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "net/urlmon.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/paths.h"

namespace {

// ---------------------------------------------------------------- the binding

class Binding final : public IBinding {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IBinding) {
            *object = static_cast<IBinding*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT Abort() override {
        aborted_ = true;
        std::lock_guard<std::mutex> g(lock_);
        if (multi_) curl_multi_wakeup(multi_);
        return S_OK;
    }
    HRESULT Suspend() override { return E_NOTIMPL; }
    HRESULT Resume() override { return E_NOTIMPL; }
    HRESULT SetPriority(LONG priority) override {
        priority_ = priority;
        return S_OK;
    }
    HRESULT GetPriority(LONG* priority) override {
        if (!priority) return E_POINTER;
        *priority = priority_;
        return S_OK;
    }
    HRESULT GetBindResult(CLSID* protocol, DWORD* result, LPOLESTR* text, DWORD*) override {
        if (protocol) *protocol = GUID_NULL;
        if (result) *result = static_cast<DWORD>(result_.load());
        if (text) *text = nullptr;
        return S_OK;
    }

    bool Aborted() const { return aborted_; }
    void SetResult(HRESULT hr) { result_ = hr; }
    // The multi handle Abort wakes; null once the transfer is over. While
    // one is attached, a new deadline wakes it too (Running below).
    void Attach(CURLM* multi);
    // Wakes the transfer's wait, so that it looks at its limits again.
    void Wake() {
        std::lock_guard<std::mutex> g(lock_);
        if (multi_) curl_multi_wakeup(multi_);
    }

private:
    ~Binding() = default;
    std::atomic<ULONG> refs_{1};
    std::atomic<bool> aborted_{false};
    std::atomic<HRESULT> result_{S_OK};
    std::atomic<LONG> priority_{0};
    std::mutex lock_;
    CURLM* multi_ = nullptr;
};

// The transfers running now, each woken when the deadline changes.
struct Running {
    std::mutex lock;
    std::set<Binding*> bindings;
};
Running& TheRunning() {
    static Running running;
    return running;
}

void Binding::Attach(CURLM* multi) {
    {
        std::lock_guard<std::mutex> g(lock_);
        multi_ = multi;
    }
    Running& r = TheRunning();
    std::lock_guard<std::mutex> g(r.lock);
    if (multi)
        r.bindings.insert(this);
    else
        r.bindings.erase(this);
}

// The callback's calls, each skipped without a callback.
struct Client {
    IBindStatusCallback* callback;
    const std::u16string& url;
    void Start(Binding* b) const {
        if (callback) callback->OnStartBinding(0, b);
    }
    void Progress(std::uint64_t got, std::int64_t total, ULONG status) const {
        if (!callback) return;
        auto clamp = [](std::uint64_t v) { return static_cast<ULONG>(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v); };
        callback->OnProgress(clamp(got), total > 0 ? clamp(static_cast<std::uint64_t>(total)) : 0, status, url.c_str());
    }
    void Stop(HRESULT hr) const {
        if (callback) callback->OnStopBinding(hr, nullptr);
    }
};

// ---------------------------------------------------------------- names

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (!*text || std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

// The file name a downloaded URL keeps in the cache: the last part of its
// path, decoded, with characters a file name cannot hold replaced; the
// extension matters, since the engine picks its reader by it.
std::string CacheName(const std::string& url) {
    std::string path = url;
    std::size_t scheme = path.find("://");
    if (scheme != std::string::npos) path = path.substr(scheme + 3);
    path = path.substr(0, path.find_first_of("?#"));
    std::size_t slash = path.find('/');
    path = slash == std::string::npos ? std::string() : path.substr(slash);
    std::string name = PercentDecode(path.substr(path.find_last_of('/') + 1));
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (name.empty() || name == "." || name == "..") name = "download";
    return name;
}

// One folder per URL (FNV-1a of its text), so that downloads of different
// URLs with the same file name never meet.
std::string UrlFolder(const std::string& url) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : url) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool MakeFolders(const std::string& folder) {
    std::string part;
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || (folder[i] == '/' && i > 0)) {
            part = folder.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Hands the machine's name of a file to the program, in its own text; a
// name it cannot hold is no file it could open.
HRESULT CopyName(const std::string& native, LPSTR out, DWORD chars) {
    std::string name;
    if (!zsys::ProgramPath(native, &name)) return INET_E_RESOURCE_NOT_FOUND;
    if (name.size() + 1 > chars) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return S_OK;
}

// ---------------------------------------------------------------- local files

HRESULT LocalFile(const std::string& path, LPSTR out, DWORD chars, const Client& client) {
    Binding* binding = new Binding();
    client.Start(binding);
    struct stat st {};
    HRESULT hr = S_OK;
    if (binding->Aborted())
        hr = E_ABORT;
    else if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        hr = INET_E_RESOURCE_NOT_FOUND;
    else
        hr = CopyName(path, out, chars);
    if (hr == S_OK) {
        client.Progress(static_cast<std::uint64_t>(st.st_size), st.st_size, BINDSTATUS_BEGINDOWNLOADDATA);
        client.Progress(static_cast<std::uint64_t>(st.st_size), st.st_size, BINDSTATUS_ENDDOWNLOADDATA);
    }
    binding->SetResult(hr);
    client.Stop(hr);
    binding->Release();
    return hr;
}

// ---------------------------------------------------------------- HTTP

struct Transfer {
    CURL* easy = nullptr;
    int fd = -1;
    bool writeFailed = false;
    bool begun = false;
    std::uint64_t got = 0;
    Binding* binding = nullptr;
    const Client* client = nullptr;
};

bool IsRedirect(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::int64_t ContentLength(CURL* easy) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return static_cast<std::int64_t>(length);
}

size_t OnData(char* data, size_t size, size_t count, void* context) {
    auto* t = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    if (t->binding->Aborted()) return CURL_WRITEFUNC_ERROR;
    // A redirect's own body is no part of what is downloaded.
    if (IsRedirect(t->easy)) return bytes;
    for (size_t done = 0; done < bytes;) {
        ssize_t n = ::write(t->fd, data + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            t->writeFailed = true;
            return CURL_WRITEFUNC_ERROR;
        }
        done += static_cast<size_t>(n);
    }
    t->got += bytes;
    t->client->Progress(t->got, ContentLength(t->easy),
                        t->begun ? BINDSTATUS_DOWNLOADINGDATA : BINDSTATUS_BEGINDOWNLOADDATA);
    t->begun = true;
    return bytes;
}

HRESULT FromCurl(CURLcode code, CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    switch (code) {
    case CURLE_OK:
        return status >= 200 && status < 300 ? S_OK : INET_E_DOWNLOAD_FAILURE;
    case CURLE_HTTP_RETURNED_ERROR:
        return status == 404 || status == 410 ? INET_E_RESOURCE_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return INET_E_RESOURCE_NOT_FOUND;
    case CURLE_COULDNT_CONNECT:
        return INET_E_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return INET_E_CONNECTION_TIMEOUT;
    case CURLE_URL_MALFORMAT:
        return INET_E_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return INET_E_UNKNOWN_PROTOCOL;
    default:
        return INET_E_DOWNLOAD_FAILURE;
    }
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ---------------------------------------------------------------- limits

using SteadyClock = std::chrono::steady_clock;

std::atomic<std::int64_t> gStallLimitMs{30000};
std::atomic<std::uint32_t> gLowSpeedLimit{100};
std::atomic<SteadyClock::rep> gDeadline{SteadyClock::time_point::max().time_since_epoch().count()};

SteadyClock::time_point Deadline() { return SteadyClock::time_point(SteadyClock::duration(gDeadline.load())); }
bool PastDeadline() { return SteadyClock::now() >= Deadline(); }

// Bytes of the answer so far, headers included: what shows the server is
// still talking.
std::int64_t BytesArrived(CURL* easy) {
    curl_off_t body = 0;
    long headers = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &body);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headers);
    return static_cast<std::int64_t>(body) + headers;
}

// Runs the transfer until it ends, is aborted, stalls, trickles or meets
// the process's deadline (which aborts it); answers libcurl's result.
// Once the answer has begun, the time runs in spans of the stall limit,
// one after another: a span that brings fewer bytes than the low speed
// limit asks for it ends the transfer as a stall does, so that a server
// that keeps a transfer alive with a byte now and then holds it no longer.
CURLcode Run(CURLM* multi, CURL* easy, Binding* binding) {
    CURLcode result = CURLE_OK;
    const auto stall = std::chrono::milliseconds(gStallLimitMs.load());
    const std::int64_t leastInASpan = static_cast<std::int64_t>(gLowSpeedLimit.load()) * stall.count() / 1000;
    std::int64_t arrived = -1, arrivedAtSpan = 0;
    auto lastArrival = SteadyClock::now();
    auto spanStart = SteadyClock::time_point::max();
    int running = 1;
    while (running && !binding->Aborted()) {
        if (PastDeadline()) {
            binding->Abort();
            break;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_RECV_ERROR;
        if (!running) break;
        const auto now = SteadyClock::now();
        if (const std::int64_t bytes = BytesArrived(easy); bytes != arrived) {
            arrived = bytes;
            lastArrival = now;
        }
        if (now - lastArrival >= stall) return CURLE_OPERATION_TIMEDOUT;
        if (spanStart == SteadyClock::time_point::max() && arrived > 0) {
            spanStart = now;
            arrivedAtSpan = arrived;
        } else if (spanStart != SteadyClock::time_point::max() && now - spanStart >= stall) {
            if (arrived - arrivedAtSpan < leastInASpan) return CURLE_OPERATION_TIMEDOUT;
            spanStart = now;
            arrivedAtSpan = arrived;
        }
        // Woken by data, by Abort, by a new deadline, or in time for the
        // stall, the span's end or the deadline.
        const auto spanEnd = spanStart == SteadyClock::time_point::max() ? spanStart : spanStart + stall;
        const auto until = std::min({lastArrival + stall, spanEnd, Deadline(), now + std::chrono::seconds(1)});
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy) result = m->data.result;
    return result;
}

constexpr int kMaxRedirects = 10;

// The next address of a transfer that ended on a redirect, parsed and
// checked: S_OK with `next` set, or why it is not followed.
HRESULT NextAddress(CURL* easy, int hop, const znet::AddressCheck& check, znet::Url* next, std::string* refusal) {
    char* location = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location || hop >= kMaxRedirects)
        return INET_E_DOWNLOAD_FAILURE;
    std::string why;
    if (!znet::ParseUrl(location, next, &why)) {
        if (refusal) *refusal = "the redirect to \"" + std::string(location) + "\" is refused: " + why;
        return E_ACCESSDENIED;
    }
    if (check) why = check(*next);
    if (why.empty()) return S_OK;
    if (refusal) *refusal = why;
    return E_ACCESSDENIED;
}

// Asks for `address` and follows its redirects by hand, so that each one
// is checked before it is asked for; the file holds the last answer's body.
HRESULT Fetch(CURLM* multi, Transfer& t, const znet::Url& address, const znet::AddressCheck& check,
              std::string* refusal) {
    znet::Url current = address;
    for (int hop = 0;; ++hop) {
        curl_easy_setopt(t.easy, CURLOPT_URL, current.text.c_str());
        curl_multi_add_handle(multi, t.easy);
        t.binding->Attach(multi);
        CURLcode code = Run(multi, t.easy, t.binding);
        t.binding->Attach(nullptr);
        curl_multi_remove_handle(multi, t.easy);
        if (t.binding->Aborted()) return E_ABORT;
        if (t.writeFailed) return E_FAIL;
        if (code != CURLE_OK || !IsRedirect(t.easy)) return FromCurl(code, t.easy);
        const HRESULT next = NextAddress(t.easy, hop, check, &current, refusal);
        if (next != S_OK) return next;
        if (::ftruncate(t.fd, 0) != 0 || ::lseek(t.fd, 0, SEEK_SET) != 0) return E_FAIL;
        t.got = 0;
        t.begun = false;
    }
}

HRESULT Download(const znet::Url& url, LPSTR out, DWORD chars, const Client& client, const znet::AddressCheck& check,
                 std::string* refusal) {
    const std::string folder = zsys::JoinPath(znet::CacheFolder(), UrlFolder(url.text));
    const std::string final = zsys::JoinPath(folder, CacheName(url.text));
    if (final.size() + 1 > chars) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);

    InitCurlOnce();
    Binding* binding = new Binding();
    client.Start(binding);
    std::string partial = final + ".partXXXXXX";
    Transfer t;
    t.binding = binding;
    t.client = &client;
    HRESULT hr = S_OK;
    if (binding->Aborted() || PastDeadline()) {
        hr = E_ABORT;
    } else if (!MakeFolders(folder) || (t.fd = ::mkstemp(partial.data())) < 0) {
        hr = E_FAIL;
    } else {
        t.easy = curl_easy_init();
        CURLM* multi = curl_multi_init();
        if (!t.easy || !multi) {
            hr = E_OUTOFMEMORY;
        } else {
            curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &OnData);
            curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
            curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(t.easy, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT, 30L);
            curl_easy_setopt(t.easy, CURLOPT_USERAGENT, "Zelk/1.0");
            client.Progress(0, 0, BINDSTATUS_CONNECTING);
            hr = Fetch(multi, t, url, check, refusal);
        }
        if (multi) curl_multi_cleanup(multi);
        if (t.easy) curl_easy_cleanup(t.easy);
        if (::close(t.fd) != 0 && hr == S_OK) hr = E_FAIL;
        if (hr == S_OK && std::rename(partial.c_str(), final.c_str()) != 0) hr = E_FAIL;
        if (hr != S_OK) ::unlink(partial.c_str());
    }
    if (hr == S_OK) hr = CopyName(final, out, chars);
    if (hr == S_OK) {
        client.Progress(t.got, static_cast<std::int64_t>(t.got), BINDSTATUS_ENDDOWNLOADDATA);
    }
    binding->SetResult(hr);
    client.Stop(hr);
    binding->Release();
    return hr;
}

std::string LowerText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One part of a parsed address; "" when it has none.
std::string UrlPart(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string value = text;
    curl_free(text);
    return value;
}

}  // namespace

namespace znet {

std::string CacheFolder() {
    if (const char* v = std::getenv("ZELK_CACHE_DIR"); v && *v) return v;
    if (const char* v = std::getenv("XDG_CACHE_HOME"); v && *v) return std::string(v) + "/zelk/downloads";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/zelk/downloads";
}

bool HasScheme(const char* url) {
    if (!url) return false;
    if (StartsWithNoCase(url, "file:")) return true;
    const char* p = url;
    if (!std::isalpha(static_cast<unsigned char>(*p))) return false;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.') ++p;
    return std::strncmp(p, "://", 3) == 0;
}

bool ParseUrl(const std::string& text, Url* url, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!StartsWithNoCase(text.c_str(), "http://") && !StartsWithNoCase(text.c_str(), "https://"))
        return refuse("only \"http://\" and \"https://\" addresses are fetched");
    for (unsigned char c : text) {
        // A backslash reads as a separator to some parsers and as part of a
        // name to others: the host would depend on who reads the address.
        if (c == '\\') return refuse("an address may not hold a backslash");
        if (c <= 0x20 || c == 0x7F) return refuse("an address may not hold spaces or control characters");
    }
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK)
        return refuse("the address cannot be read");
    // An empty user ("http://@host") is no part libcurl answers, so the
    // authority is looked at as written too.
    const std::size_t authority = text.find("://") + 3;
    const std::size_t authorityEnd = text.find_first_of("/?#", authority);
    // libcurl reads "http:///x" as the host "x"; others read no host.
    if (authorityEnd == authority) return refuse("the address names no host");
    if (!UrlPart(u.get(), CURLUPART_USER).empty() || !UrlPart(u.get(), CURLUPART_PASSWORD).empty() ||
        !UrlPart(u.get(), CURLUPART_OPTIONS).empty() ||
        text.substr(authority, authorityEnd - authority).find('@') != std::string::npos)
        return refuse("an address may not name a user before its host");
    Url parsed;
    parsed.text = UrlPart(u.get(), CURLUPART_URL);
    parsed.scheme = LowerText(UrlPart(u.get(), CURLUPART_SCHEME));
    parsed.host = LowerText(UrlPart(u.get(), CURLUPART_HOST));
    parsed.port = UrlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parsed.path = UrlPart(u.get(), CURLUPART_PATH);
    if (parsed.text.empty() || parsed.host.empty()) return refuse("the address names no host");
    *url = std::move(parsed);
    return true;
}

std::string OriginOf(const Url& url) { return url.scheme + "://" + url.host + ":" + url.port; }

void SetStallLimit(std::chrono::milliseconds limit) { gStallLimitMs = std::max<std::int64_t>(limit.count(), 1); }
std::chrono::milliseconds StallLimit() { return std::chrono::milliseconds(gStallLimitMs.load()); }

void SetLowSpeedLimit(std::uint32_t bytesPerSecond) { gLowSpeedLimit = bytesPerSecond; }
std::uint32_t LowSpeedLimit() { return gLowSpeedLimit.load(); }

void EndDownloadsAt(std::chrono::steady_clock::time_point deadline) {
    gDeadline = deadline.time_since_epoch().count();
    // Each running transfer looks at the new deadline now, not at its next wake.
    Running& r = TheRunning();
    std::lock_guard<std::mutex> g(r.lock);
    for (Binding* b : r.bindings) b->Wake();
}

std::string LocalPathOfUrl(const char* url) {
    if (!url) return {};
    if (!StartsWithNoCase(url, "file:")) return HasScheme(url) ? std::string() : zsys::NativePath(url);
    std::string rest = url + 5;
    if (rest.rfind("//", 0) == 0) {
        rest = rest.substr(2);
        // "file://host/path": only the local machine's names are ours.
        std::size_t slash = rest.find('/');
        std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") return {};
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // Escapes stand for the bytes of UTF-8; the rest is the program's text.
    return PercentDecode(zsys::NativePath(rest.c_str()));
}

}  // namespace znet

HRESULT znet::DownloadToCache(const char* url, LPSTR fileName, DWORD fileNameChars, IBindStatusCallback* callback,
                              const AddressCheck& check, std::string* refusal) {
    if (!url || !*url || !fileName || fileNameChars == 0) return E_INVALIDARG;
    const std::u16string wideUrl = zcom::Widen(url);
    const Client client{callback, wideUrl};
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) {
        InitCurlOnce();
        Url parsed;
        std::string why;
        if (!ParseUrl(url, &parsed, &why)) {
            if (refusal) *refusal = "the address \"" + std::string(url) + "\" is refused: " + why;
            return INET_E_INVALID_URL;
        }
        if (check) why = check(parsed);
        if (!why.empty()) {
            if (refusal) *refusal = why;
            return E_ACCESSDENIED;
        }
        return Download(parsed, fileName, fileNameChars, client, check, refusal);
    }
    if (StartsWithNoCase(url, "file:") || !znet::HasScheme(url))
        return LocalFile(znet::LocalPathOfUrl(url), fileName, fileNameChars, client);
    return INET_E_UNKNOWN_PROTOCOL;
}

HRESULT URLDownloadToCacheFileA(IUnknown*, LPCSTR url, LPSTR fileName, DWORD fileNameChars, DWORD,
                                IBindStatusCallback* callback) {
    return znet::DownloadToCache(url, fileName, fileNameChars, callback, {}, nullptr);
}
