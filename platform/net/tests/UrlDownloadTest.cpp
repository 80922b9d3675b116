// Downloads from a loopback server the test starts itself, from file URLs
// and from local paths, followed through the bind-status callback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/urlmon.h"
#include "zelktest/HttpServer.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// A callback that records what the transfer told it and can abort it once
// a given number of bytes has arrived.
class Recorder final : public IBindStatusCallback {
public:
    struct Call {
        ULONG progress, max, status;
    };
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IBindStatusCallback) {
            *object = static_cast<IBindStatusCallback*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT OnStartBinding(DWORD, IBinding* b) override {
        std::lock_guard<std::mutex> g(lock);
        ++starts;
        binding = b;
        if (b) b->AddRef();
        return S_OK;
    }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT OnProgress(ULONG progress, ULONG max, ULONG status, LPCWSTR) override {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back({progress, max, status});
        return S_OK;
    }
    HRESULT OnStopBinding(HRESULT hr, LPCWSTR) override {
        std::lock_guard<std::mutex> g(lock);
        stops.push_back(hr);
        if (binding) binding->Release();
        binding = nullptr;
        return S_OK;
    }
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    void Abort() {
        std::lock_guard<std::mutex> g(lock);
        if (binding) binding->Abort();
    }
    Call Last() {
        std::lock_guard<std::mutex> g(lock);
        return calls.empty() ? Call{0, 0, 0} : calls.back();
    }

    std::atomic<ULONG> refs{1};
    std::mutex lock;
    IBinding* binding = nullptr;
    int starts = 0;
    std::vector<Call> calls;
    std::vector<HRESULT> stops;
};

class Download : public ::testing::Test {
protected:
    std::vector<fs::path> CacheFiles() const {
        std::vector<fs::path> files;
        if (fs::exists(cache_.Path()))
            for (auto& e : fs::recursive_directory_iterator(cache_.Path()))
                if (e.is_regular_file()) files.push_back(e.path());
        return files;
    }
    zelktest::TempDir cache_;
    zelktest::ScopedEnv env_{"ZELK_CACHE_DIR", cache_.Path().string()};
    zelktest::HttpServer server_;
    char name_[260] = {};
};

TEST_F(Download, OneMebibyteArrivesWholeWithProgressToItsSize) {
    ASSERT_TRUE(server_.Listening());
    const std::string body = Bytes(1 << 20);
    server_.Serve("/p/x.qcp", body);
    Recorder cb;
    ASSERT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/p/x.qcp").c_str(), name_, sizeof name_, 0, &cb), S_OK);
    EXPECT_EQ(zelktest::ReadFile(name_), body);
    EXPECT_EQ(fs::path(name_).filename(), "x.qcp");  // the engine reads by extension
    EXPECT_EQ(fs::path(name_).parent_path().parent_path(), cache_.Path());
    EXPECT_EQ(cb.starts, 1);
    ASSERT_EQ(cb.stops, std::vector<HRESULT>{S_OK});
    EXPECT_EQ(cb.binding, nullptr);
    ASSERT_FALSE(cb.calls.empty());
    EXPECT_EQ(cb.calls.back().progress, 1048576u);
    EXPECT_EQ(cb.calls.back().max, 1048576u);
    EXPECT_EQ(cb.calls.back().status, static_cast<ULONG>(BINDSTATUS_ENDDOWNLOADDATA));
    ULONG previous = 0;
    for (const auto& c : cb.calls) {
        EXPECT_GE(c.progress, previous);
        previous = c.progress;
        if (c.status == BINDSTATUS_DOWNLOADINGDATA) {
            EXPECT_EQ(c.max, 1048576u);
        }
    }
    EXPECT_EQ(cb.refs, 1u);  // every reference the transfer took, it gave back
}

TEST_F(Download, WithoutALengthTheTotalIsToldOnlyAtTheEnd) {
    zelktest::HttpServer::Resource r;
    r.body = Bytes(300000);
    r.sendLength = false;
    r.chunk = 50000;
    server_.Serve("/x.qcp", r);
    Recorder cb;
    ASSERT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/x.qcp").c_str(), name_, sizeof name_, 0, &cb), S_OK);
    EXPECT_EQ(zelktest::ReadFile(name_), r.body);
    ASSERT_GE(cb.calls.size(), 2u);
    for (std::size_t i = 0; i + 1 < cb.calls.size(); ++i) EXPECT_EQ(cb.calls[i].max, 0u);
    EXPECT_EQ(cb.calls.back().progress, 300000u);
    EXPECT_EQ(cb.calls.back().max, 300000u);
}

TEST_F(Download, AbortHalfWayEndsWithEAbortAndLeavesNoCacheFile) {
    zelktest::HttpServer::Resource r;
    r.body = Bytes(1 << 20);
    r.holdAfter = r.body.size() / 2;
    server_.Serve("/x.qcp", r);
    Recorder cb;
    HRESULT result = S_OK;
    std::thread transfer(
        [&] { result = URLDownloadToCacheFileA(nullptr, server_.Url("/x.qcp").c_str(), name_, sizeof name_, 0, &cb); });
    ASSERT_TRUE(server_.WaitHeld("/x.qcp", 10000));
    // The bytes before the hold reach the callback before it is aborted.
    for (int i = 0; i < 500 && cb.Last().progress < r.holdAfter; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(cb.Last().progress, r.holdAfter);
    cb.Abort();
    transfer.join();
    EXPECT_EQ(result, E_ABORT);
    EXPECT_EQ(static_cast<std::uint32_t>(result), 0x80004004u);
    EXPECT_EQ(cb.stops, std::vector<HRESULT>{E_ABORT});
    EXPECT_TRUE(CacheFiles().empty());
}

// Runs a download on a thread of its own and answers its result; should it
// still run after 30 seconds, the server lets its held transfers go, so
// that the test ends and says so.
HRESULT DownloadEndingByItself(zelktest::HttpServer& server, const std::string& url, char* name, DWORD size) {
    auto running = std::async(std::launch::async,
                              [&] { return URLDownloadToCacheFileA(nullptr, url.c_str(), name, size, 0, nullptr); });
    const bool ended = running.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) server.Release();
    const HRESULT hr = running.get();
    EXPECT_TRUE(ended) << url << " was still running";
    return hr;
}

// A server that takes the request and then says nothing, at once or half
// way, ends the transfer at the stall limit, and so does one that sends a
// few bytes now and then, each inside the limit, but fewer than the low
// speed limit over it; one that goes on slowly, each piece inside the limit
// and well above that speed, is waited for to the end.
TEST_F(Download, ATransferThatHearsNothingForTheStallLimitEnds) {
    struct Limit {
        Limit() { znet::SetStallLimit(std::chrono::milliseconds(1000)); }
        ~Limit() { znet::SetStallLimit(std::chrono::seconds(30)); }
    } limit;
    zelktest::HttpServer::Resource silent{"never sent"}, halfWay{Bytes(100000)}, slow{Bytes(4000)}, trickle{Bytes(120)};
    silent.silent = true;
    halfWay.holdAfter = 50000;
    slow.chunk = 500;
    slow.delayMs = 150;
    // 4 bytes every 300 ms: about 13 bytes a second, 9 seconds for the whole,
    // far below the low speed limit.
    trickle.chunk = 4;
    trickle.delayMs = 300;
    server_.Serve("/silent.qcp", silent);
    server_.Serve("/half.qcp", halfWay);
    server_.Serve("/slow.qcp", slow);
    server_.Serve("/trickle.qcp", trickle);
    const struct {
        const char* path;
        HRESULT expected;
    } cases[] = {
        {"/silent.qcp", INET_E_CONNECTION_TIMEOUT},
        {"/half.qcp", INET_E_CONNECTION_TIMEOUT},
        {"/trickle.qcp", INET_E_CONNECTION_TIMEOUT},
        {"/slow.qcp", S_OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadEndingByItself(server_, server_.Url(c.path), name_, sizeof name_), c.expected) << c.path;
        EXPECT_EQ(server_.Requests(c.path), 1) << c.path;
    }
    EXPECT_EQ(zelktest::ReadFile(name_), slow.body);
    EXPECT_EQ(CacheFiles().size(), 1u) << "only the finished transfer is kept";
}

// Past the process's deadline no transfer runs: one still waiting then is
// aborted, and one asked for later ends before anything is sent. Local
// files, which hold nobody, are still answered.
TEST_F(Download, NoTransferRunsPastTheProcesssDeadline) {
    struct Deadline {
        Deadline() { znet::EndDownloadsAt(std::chrono::steady_clock::now() + std::chrono::milliseconds(500)); }
        ~Deadline() { znet::EndDownloadsAt(std::chrono::steady_clock::time_point::max()); }
    } deadline;
    zelktest::HttpServer::Resource silent{"never sent"};
    silent.silent = true;
    server_.Serve("/silent.qcp", silent);
    server_.Serve("/x.qcp", "served");
    EXPECT_EQ(DownloadEndingByItself(server_, server_.Url("/silent.qcp"), name_, sizeof name_), E_ABORT);
    EXPECT_EQ(server_.Requests("/silent.qcp"), 1);
    EXPECT_EQ(DownloadEndingByItself(server_, server_.Url("/x.qcp"), name_, sizeof name_), E_ABORT);
    EXPECT_EQ(server_.Requests("/x.qcp"), 0) << "nothing is asked after the deadline";
    EXPECT_TRUE(CacheFiles().empty()) << "no cache file of an aborted transfer";
    zelktest::TempDir here;
    ASSERT_TRUE(zelktest::WriteFile(here / "local.qcp", "here"));
    EXPECT_EQ(URLDownloadToCacheFileA(nullptr, (here / "local.qcp").c_str(), name_, sizeof name_, 0, nullptr), S_OK);
}

TEST_F(Download, AFailedTransferIsAnotherFailureAndLeavesNoCacheFile) {
    zelktest::HttpServer::Resource broken;
    broken.status = 500;
    broken.body = "no";
    server_.Serve("/broken.qcp", broken);
    const int closed = zelktest::HttpServer::ClosedPort();
    struct Case {
        std::string url;
        HRESULT expected;
    };
    const Case cases[] = {
        {server_.Url("/missing.qcp"), INET_E_RESOURCE_NOT_FOUND},
        {server_.Url("/broken.qcp"), INET_E_DOWNLOAD_FAILURE},
        {"http://127.0.0.1:" + std::to_string(closed) + "/x.qcp", INET_E_CANNOT_CONNECT},
        {(cache_.Path() / "nowhere.qcp").string(), INET_E_RESOURCE_NOT_FOUND},
        {"file://" + (cache_.Path() / "nowhere.qcp").string(), INET_E_RESOURCE_NOT_FOUND},
        {"file://otherhost/share/x.qcp", INET_E_RESOURCE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        Recorder cb;
        HRESULT hr = URLDownloadToCacheFileA(nullptr, c.url.c_str(), name_, sizeof name_, 0, &cb);
        EXPECT_EQ(hr, c.expected) << c.url;
        EXPECT_TRUE(FAILED(hr));
        EXPECT_NE(hr, E_ABORT) << c.url;
        EXPECT_EQ(cb.starts, 1) << c.url;
        EXPECT_EQ(cb.stops, std::vector<HRESULT>{c.expected}) << c.url;
        EXPECT_EQ(cb.refs, 1u) << c.url;
    }
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(Download, RefusedBeforeAnyTransfer) {
    Recorder cb;
    char tiny[8];
    server_.Serve("/a-rather-long-name.qcp", "x");
    EXPECT_EQ(URLDownloadToCacheFileA(nullptr, nullptr, name_, sizeof name_, 0, &cb), E_INVALIDARG);
    EXPECT_EQ(URLDownloadToCacheFileA(nullptr, "", name_, sizeof name_, 0, &cb), E_INVALIDARG);
    EXPECT_EQ(URLDownloadToCacheFileA(nullptr, "x.qcp", nullptr, 260, 0, &cb), E_INVALIDARG);
    EXPECT_EQ(
        URLDownloadToCacheFileA(nullptr, server_.Url("/a-rather-long-name.qcp").c_str(), tiny, sizeof tiny, 0, &cb),
        HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(URLDownloadToCacheFileA(nullptr, "ftp://127.0.0.1/x.qcp", name_, sizeof name_, 0, &cb),
              INET_E_UNKNOWN_PROTOCOL);
    EXPECT_EQ(cb.starts, 0);
    EXPECT_EQ(server_.Requests("/a-rather-long-name.qcp"), 0);
}

TEST_F(Download, LocalFilesAndFileUrlsAnswerTheFileItself) {
    zelktest::TempDir dir;
    const fs::path file = dir / "a b.qcp";
    ASSERT_TRUE(zelktest::WriteFile(file, Bytes(5000)));
    std::string escaped = file.parent_path().string() + "/a%20b.qcp";
    const std::string urls[] = {file.string(), "file://" + escaped, "FILE://localhost" + escaped, "file:" + escaped};
    for (const std::string& url : urls) {
        Recorder cb;
        ASSERT_EQ(URLDownloadToCacheFileA(nullptr, url.c_str(), name_, sizeof name_, 0, &cb), S_OK) << url;
        EXPECT_EQ(fs::path(name_), file) << url;
        ASSERT_FALSE(cb.calls.empty());
        EXPECT_EQ(cb.calls.back().progress, 5000u);
        EXPECT_EQ(cb.calls.back().max, 5000u);
        EXPECT_EQ(cb.stops, std::vector<HRESULT>{S_OK});
    }
    // Without a callback too.
    EXPECT_EQ(URLDownloadToCacheFileA(nullptr, file.string().c_str(), name_, sizeof name_, 0, nullptr), S_OK);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(Download, ASecondDownloadOfTheSameUrlReplacesTheCacheFile) {
    server_.Serve("/p/x.qcp", "first");
    ASSERT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/p/x.qcp").c_str(), name_, sizeof name_, 0, nullptr), S_OK);
    const std::string first = name_;
    server_.Serve("/p/x.qcp", "second version");
    ASSERT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/p/x.qcp").c_str(), name_, sizeof name_, 0, nullptr), S_OK);
    EXPECT_EQ(first, name_);
    EXPECT_EQ(zelktest::ReadFile(name_), "second version");
    EXPECT_EQ(CacheFiles().size(), 1u);
    // Another URL with the same file name keeps its own file.
    server_.Serve("/q/x.qcp", "other");
    ASSERT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("/q/x.qcp").c_str(), name_, sizeof name_, 0, nullptr), S_OK);
    EXPECT_NE(first, name_);
    EXPECT_EQ(zelktest::ReadFile(first), "second version");
}

TEST(DownloadNames, LocalPathsOfUrls) {
    const std::pair<const char*, const char*> cases[] = {
        {"file:///a/b%20c.qcp", "/a/b c.qcp"},
        {"file://localhost/a/b.qcp", "/a/b.qcp"},
        {"FILE:/a/b.qcp", "/a/b.qcp"},
        {"file://host/a/b.qcp", ""},
        {"http://h/a.qcp", ""},
        {"x.qcp", "x.qcp"},
        {"dir\\x.qcp", "dir/x.qcp"},
        {"\\\\server\\share\\x.qcp", "//server/share/x.qcp"},
    };
    for (auto [url, path] : cases) EXPECT_EQ(znet::LocalPathOfUrl(url), path) << url;
    EXPECT_TRUE(znet::HasScheme("http://h/"));
    EXPECT_TRUE(znet::HasScheme("file:x"));
    EXPECT_FALSE(znet::HasScheme("c:\\x.qcp"));
    EXPECT_FALSE(znet::HasScheme("a/b://c"));
}

TEST(DownloadNames, AddressesAreParsedOnceAndRefusedWhenTheyCouldLeadElsewhere) {
    struct Case {
        const char* text;
        const char* origin;  // "" when refused
    };
    const Case cases[] = {
        {"http://h/p/x.qcp", "http://h:80"},
        {"HTTP://H:8080/x.qcp", "http://h:8080"},
        {"https://h/x.qcp", "https://h:443"},
        {"http://127.0.0.1:18082/x.qcp?a=b@c", "http://127.0.0.1:18082"},
        {"http://h/x@y.qcp", "http://h:80"},
        {"http://host:18082\\@otherhost:18083/x.qcp", ""},
        {"http://h\\x.qcp", ""},
        {"http://user@h/x.qcp", ""},
        {"http://user:pw@h/x.qcp", ""},
        {"http://@h/x.qcp", ""},
        {"http://h:18082@otherhost:18083/x.qcp", ""},
        {"http://h/a b.qcp", ""},
        {"ftp://h/x.qcp", ""},
        {"file:///x.qcp", ""},
        {"x.qcp", ""},
        {"http:///x.qcp", ""},
    };
    for (const Case& c : cases) {
        znet::Url url;
        std::string why;
        const bool parsed = znet::ParseUrl(c.text, &url, &why);
        EXPECT_EQ(parsed, *c.origin != 0) << c.text << ": " << why;
        if (parsed)
            EXPECT_EQ(znet::OriginOf(url), c.origin) << c.text;
        else
            EXPECT_FALSE(why.empty()) << c.text;
    }
}

// Two servers stand for two origins: whatever the check refuses is never
// asked of either.
class CheckedDownload : public Download {
protected:
    std::string Origin(const zelktest::HttpServer& s) { return "http://127.0.0.1:" + std::to_string(s.Port()); }
    znet::AddressCheck SameOriginAs(const zelktest::HttpServer& s) {
        const std::string origin = Origin(s);
        return [origin](const znet::Url& u) {
            return znet::OriginOf(u) == origin ? std::string() : "not on " + origin + ": " + u.text;
        };
    }
    zelktest::HttpServer other_;
};

TEST_F(CheckedDownload, RedirectsAreCheckedBeforeTheyAreFollowed) {
    server_.Serve("/p/x.qcp", "here");
    other_.Serve("/p/x.qcp", "elsewhere");
    server_.Redirect("/p/same.qcp", server_.Url("p/x.qcp"));
    server_.Redirect("/p/away.qcp", other_.Url("p/x.qcp"));
    server_.Redirect("/p/user.qcp", "http://127.0.0.1:" + std::to_string(server_.Port()) +
                                        "@127.0.0.1:" + std::to_string(other_.Port()) + "/p/x.qcp");
    std::string why;
    ASSERT_EQ(znet::DownloadToCache(server_.Url("p/same.qcp").c_str(), name_, sizeof name_, nullptr,
                                    SameOriginAs(server_), &why),
              S_OK)
        << why;
    EXPECT_EQ(zelktest::ReadFile(name_), "here") << "the redirect's own body is not kept";
    for (const char* path : {"p/away.qcp", "p/user.qcp"}) {
        Recorder cb;
        why.clear();
        EXPECT_EQ(
            znet::DownloadToCache(server_.Url(path).c_str(), name_, sizeof name_, &cb, SameOriginAs(server_), &why),
            E_ACCESSDENIED)
            << path;
        EXPECT_FALSE(why.empty()) << path;
        EXPECT_EQ(cb.stops, std::vector<HRESULT>{E_ACCESSDENIED}) << path;
    }
    EXPECT_EQ(other_.Requests("/p/x.qcp"), 0);
    EXPECT_EQ(CacheFiles().size(), 1u) << "only the allowed download is kept";
    // Without a check a redirect to another origin is followed.
    ASSERT_EQ(URLDownloadToCacheFileA(nullptr, server_.Url("p/away.qcp").c_str(), name_, sizeof name_, 0, nullptr),
              S_OK);
    EXPECT_EQ(zelktest::ReadFile(name_), "elsewhere");
}

TEST_F(CheckedDownload, TheAddressCheckedIsTheAddressFetched) {
    other_.Serve("/x.qcp", "elsewhere");
    server_.Serve("/x.qcp", "here");
    const std::string tricky = "http://127.0.0.1:" + std::to_string(server_.Port()) +
                               "\\@127.0.0.1:" + std::to_string(other_.Port()) + "/x.qcp";
    std::string why;
    EXPECT_EQ(znet::DownloadToCache(tricky.c_str(), name_, sizeof name_, nullptr, SameOriginAs(server_), &why),
              INET_E_INVALID_URL);
    EXPECT_NE(why.find("backslash"), std::string::npos) << why;
    EXPECT_EQ(URLDownloadToCacheFileA(nullptr, tricky.c_str(), name_, sizeof name_, 0, nullptr), INET_E_INVALID_URL);
    std::string seen;
    const znet::AddressCheck record = [&](const znet::Url& u) {
        seen = u.text;
        return std::string();
    };
    ASSERT_EQ(znet::DownloadToCache(("HTTP://127.0.0.1:" + std::to_string(other_.Port()) + "/x.qcp").c_str(), name_,
                                    sizeof name_, nullptr, record, &why),
              S_OK);
    EXPECT_EQ(seen, other_.Url("x.qcp"));
    EXPECT_EQ(server_.Requests("/x.qcp"), 0);
    EXPECT_EQ(other_.Requests("/x.qcp"), 1);
}

}  // namespace
