// A value set under a key thousands deep: the registry writes its file,
// beside the same bytes written by the file layer alone ("ratio", ours over
// the limit's). Linear work keeps the ratio the same at every depth.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "sys/files.h"

namespace {

using Clock = std::chrono::steady_clock;

// A registry file of its own in a fresh folder, gone afterwards.
class PrivateFile {
public:
    PrivateFile() {
        char folder[] = "/tmp/zelk-registry-bench-XXXXXX";
        if (mkdtemp(folder)) folder_ = folder;
        setenv("ZELK_REGISTRY_FILE", File().c_str(), 1);
        zreg::ReloadRegistry();
    }
    ~PrivateFile() {
        unlink(File().c_str());
        unlink(Copy().c_str());
        rmdir(folder_.c_str());
    }
    std::string File() const { return folder_ + "/registry.txt"; }
    std::string Copy() const { return folder_ + "/copy.txt"; }

private:
    std::string folder_;
};

void ValueUnderADeepKey(benchmark::State& state) {
    PrivateFile file;
    std::string path;
    for (int i = 0; i < state.range(0); ++i) path += i ? "\\Level" : "Level";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        state.SkipWithError("the key could not be made");
        return;
    }
    double oursNs = 0, baseNs = 0;
    DWORD count = 0;
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        ++count;
        const auto t0 = Clock::now();
        RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
        const auto t1 = Clock::now();
        state.PauseTiming();
        zsys::ReadWholeFile(file.File().c_str(), bytes);
        state.ResumeTiming();
        const auto t2 = Clock::now();
        zsys::WriteWholeFileAtomic(file.Copy().c_str(), bytes.data(), bytes.size());
        const auto t3 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        baseNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    RegCloseKey(key);
    state.counters["ratio"] = baseNs > 0 ? oursNs / baseNs : 0.0;
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(ValueUnderADeepKey)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
