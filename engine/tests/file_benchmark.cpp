// Save and load of a composition of 10,000 objects, beside zlib packing and
// unpacking the same bytes in the same run. The counter "ratio" is the
// engine's time over zlib's. A save puts its file in place as a whole and
// on disk; the packing it is measured against writes the same bytes the
// same way (a file beside the target, written, synced, renamed over it,
// the folder synced), so that both pay the same disk. "ratio_cpu" compares
// the processor time of the two, which leaves the disk's waits out.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzSynchro.h"

namespace {

constexpr int kObjects = 10000;

struct Composition {
    std::vector<QzObject*> objects;
    std::string path;
    std::vector<std::uint8_t> bytes;
    Composition() {
        path = (std::filesystem::temp_directory_path() / ("qz_bench_" + std::to_string(getpid()) + ".qcp")).string();
        QzObject* holder = CreateQzObject("holder");
        objects.push_back(holder);
        for (int i = 0; objects.size() < kObjects; ++i) {
            std::string name = "object " + std::to_string(i);
            switch (i % 3) {
            case 0: {
                auto* s = CreateQzStateObject(name.data());
                s->EnterState();
                objects.push_back(s);
                break;
            }
            case 1: {
                auto* c = CreateQzCriticalSectionObject(name.data());
                c->EnterCriticalSection(holder);
                objects.push_back(c);
                break;
            }
            default: {
                auto* r = CreateQzSynchroObject(name.data());
                r->SetRendezVousNumberOfWaiters(3);
                r->CanIPassRendezVous(holder);
                objects.push_back(r);
                break;
            }
            }
        }
    }
    ~Composition() { std::remove(path.c_str()); }
    void Save() {
        QzFile* file = CreateQzFile();
        file->StartSave(path.c_str(), 0);
        for (QzObject* o : objects) file->SaveObject(o, 0);
        file->EndSave();
        DeleteQzFile(file);
    }
};

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The wall time and this thread's processor time of the calls given to Add.
struct Spent {
    double wall = 0, processor = 0;
    template <class F>
    void Add(F&& f) {
        auto t0 = std::chrono::steady_clock::now();
        double p0 = ThreadSeconds();
        f();
        processor += ThreadSeconds() - p0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// `size` bytes put in place at `path` as a save puts its file.
void WriteInPlace(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    const std::string beside = path + ".limit~";
    int fd = ::open(beside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return;
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::rename(beside.c_str(), path.c_str());
    ::close(fd);
    int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

Composition& Shared() {
    static Composition c;
    return c;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::vector<std::uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        out.resize(static_cast<std::size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
        std::fclose(f);
    }
    return out;
}

void BM_SaveVersusCompress(benchmark::State& state) {
    QzSetFileWriteMode(state.range(0));
    Composition& c = Shared();
    c.Save();
    std::vector<std::uint8_t> raw = ReadAll(c.path);
    QzSetFileWriteMode(0);
    c.Save();
    std::vector<std::uint8_t> plain = ReadAll(c.path);
    QzSetFileWriteMode(state.range(0));
    std::vector<std::uint8_t> packed(compressBound(plain.size()));
    Spent ours, theirs;
    for (auto _ : state) {
        ours.Add([&] { c.Save(); });
        theirs.Add([&] {
            uLongf n = packed.size();
            compress2(packed.data(), &n, plain.data(), plain.size(), QzGetCompressionLevel());
            benchmark::DoNotOptimize(n);
            WriteInPlace(c.path, raw.data(), raw.size());
        });
    }
    state.counters["ratio"] = ours.wall / theirs.wall;
    state.counters["ratio_cpu"] = ours.processor / theirs.processor;
    state.counters["bytes"] = static_cast<double>(raw.size());
    QzSetFileWriteMode(0);
}

void BM_LoadVersusUncompress(benchmark::State& state) {
    QzSetFileWriteMode(1);
    Composition& c = Shared();
    c.Save();
    QzSetFileWriteMode(0);
    std::vector<std::uint8_t> file = ReadAll(c.path);
    std::vector<std::uint8_t> plainBlock(65536 * 64);
    uLongf unpacked = 0;
    std::uint32_t packedSize, unpackedSize;
    std::memcpy(&packedSize, file.data() + 32, 4);
    std::memcpy(&unpackedSize, file.data() + 36, 4);
    std::size_t blockAt = file.size() - packedSize;
    plainBlock.resize(unpackedSize);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QzObjectArray* array = CreateQzObjectArray();
        auto t0 = std::chrono::steady_clock::now();
        QzLoad(static_cast<int>(file.size()), file.data(), array, 0);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        DeleteQzObjectArray(array);
        t0 = std::chrono::steady_clock::now();
        unpacked = plainBlock.size();
        uncompress(plainBlock.data(), &unpacked, file.data() + blockAt, packedSize);
        benchmark::DoNotOptimize(unpacked);
        theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ratio"] = ours / theirs;
}

// Unnamed objects of the kinds whose references a load translates, so that
// each load makes every one of them again: sections owned by `holder`,
// meetings it arrived at, states.
std::vector<QzObject*> MakeReferringObjects(QzObject* holder, int count) {
    std::vector<QzObject*> made{holder};
    while (static_cast<int>(made.size()) < count) {
        switch (made.size() % 3) {
        case 0: {
            auto* s = CreateQzStateObject(nullptr);
            s->EnterState();
            made.push_back(s);
            break;
        }
        case 1: {
            auto* c = CreateQzCriticalSectionObject(nullptr);
            c->EnterCriticalSection(holder);
            made.push_back(c);
            break;
        }
        default: {
            auto* r = CreateQzSynchroObject(nullptr);
            r->SetRendezVousNumberOfWaiters(3);
            r->CanIPassRendezVous(holder);
            made.push_back(r);
            break;
        }
        }
    }
    return made;
}

// Deletes every object whose id is above `mark`.
void DeleteAbove(QZ_ID mark) {
    for (QZ_ID id = QzGetObjectManager()->GetHighestId(); id > mark; --id)
        if (QzGetObject(id)) QzDeleteObject(id);
}

// What a long session saves: its holder made early, the other objects after
// the session handed out 2^24 ids, against the same objects saved with ids
// one after the other, each load making every object again: the remap over
// ids far apart against the one over ids in a row.
void BM_LoadOfIdsFarApart(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qz_bench_far_" + std::to_string(getpid()) + ".qcp")).string();
    const auto save = [&](const std::vector<QzObject*>& objects) {
        QzFile* file = CreateQzFile();
        file->StartSave(path.c_str(), 0);
        for (QzObject* o : objects) file->SaveObject(o, 0);
        file->EndSave();
        DeleteQzFile(file);
        for (QzObject* o : objects) QzDeleteObject(o);
        return ReadAll(path);
    };
    const std::vector<std::uint8_t> inRow = save(MakeReferringObjects(CreateQzObject("holder"), kObjects));
    QzObject* holder = CreateQzObject("holder");
    QzGetObjectManager()->SkipIds(1u << 24);
    const std::vector<std::uint8_t> farApart = save(MakeReferringObjects(holder, kObjects));
    std::remove(path.c_str());

    const auto load = [](const std::vector<std::uint8_t>& file) {
        const QZ_ID mark = QzGetObjectManager()->GetHighestId();
        QzObjectArray* array = CreateQzObjectArray();
        const double p0 = ThreadSeconds();
        QzLoad(static_cast<int>(file.size()), const_cast<std::uint8_t*>(file.data()), array, 0);
        const double spent = ThreadSeconds() - p0;
        DeleteQzObjectArray(array);
        DeleteAbove(mark);
        return spent;
    };
    double ours = 0, theirs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) ours += load(farApart);
        theirs += load(inRow);
        if (!oursFirst) ours += load(farApart);
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] = ours / theirs;
    state.counters["ms"] = 1000.0 * ours / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SaveVersusCompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadVersusUncompress)->Unit(benchmark::kMillisecond)->Iterations(5);
// Last: it leaves the session's ids past 2^24.
BENCHMARK(BM_LoadOfIdsFarApart)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
