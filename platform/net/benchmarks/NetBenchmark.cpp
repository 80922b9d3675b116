// A 64 MiB download from a loopback server, through URLDownloadToCacheFileA
// (cache file, progress callback) and through libcurl alone writing the
// same bytes to a file; "ratio" is our time over libcurl's.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "net/urlmon.h"
#include "zelktest/HttpServer.h"
#include "zelktest/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
// 67,108,864 bytes, well below the 0xFFFFFFFF at which the downloader clamps progress counts. The
// 64.0 in the speed counters is this size in MiB, so the two must change together.
constexpr std::size_t kSize = 64u << 20;

class Progress final : public IBindStatusCallback {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Constant counts suit an object on the stack: no Release may delete it. It outlives its use
    // because the download runs on the caller's thread and returns after its last callback.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    // Counts are running totals, not increments, so the last call leaves the size of the whole
    // body.
    HRESULT OnProgress(ULONG progress, ULONG, ULONG, LPCWSTR) override {
        last = progress;
        return S_OK;
    }
    HRESULT OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }
    ULONG last = 0;
};

// fwrite counts whole items, while libcurl expects bytes; a smaller result makes it end the
// transfer with a write error.
size_t ToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

bool CurlAlone(const std::string& url, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ToFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, f);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    bool ok = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_cleanup(easy);
    // fclose stands first so that the file is closed even after a failed transfer, and a failed
    // flush of buffered bytes counts as failure.
    return std::fclose(f) == 0 && ok;
}

void Download64MiB(benchmark::State& state) {
    zelktest::TempDir cache;
    zelktest::ScopedEnv env("ZELK_CACHE_DIR", (cache / "cache").string());
    zelktest::HttpServer server;
    zelktest::HttpServer::Resource r;
    r.body.assign(kSize, 'z');
    r.chunk = 1u << 20;
    server.Serve("/big.qcp", std::move(r));
    const std::string url = server.Url("/big.qcp");
    const std::string plain = (cache / "plain.qcp").string();
    // Done before the loop to keep libcurl's global setup out of the first timed pass.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    double ours = 0, limit = 0;
    char name[260];
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!CurlAlone(url, plain)) state.SkipWithError("libcurl alone failed");
        auto t1 = Clock::now();
        Progress progress;
        // A file already cached is not reused: every pass transfers the body again and renames it
        // over the old one.
        if (URLDownloadToCacheFileA(nullptr, url.c_str(), name, sizeof name, 0, &progress) != S_OK ||
            progress.last != kSize)
            state.SkipWithError("the download failed");
        auto t2 = Clock::now();
        limit += std::chrono::duration<double>(t1 - t0).count();
        ours += std::chrono::duration<double>(t2 - t1).count();
    }
    // A ratio of summed times, not a mean of ratios: 0.6 s over 0.5 s gives 1.2.
    state.counters["ratio"] = limit > 0 ? ours / limit : 0.0;
    // Ten passes in 0.5 s give 64 * 10 / 0.5 = 1280.
    state.counters["ours_MiB_per_s"] = ours > 0 ? 64.0 * static_cast<double>(state.iterations()) / ours : 0.0;
    state.counters["curl_MiB_per_s"] = limit > 0 ? 64.0 * static_cast<double>(state.iterations()) / limit : 0.0;
}
BENCHMARK(Download64MiB)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
