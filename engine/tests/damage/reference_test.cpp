// A composition's object references turned to objects of the wrong class:
// the composition holding every saved class is written, then, for every
// object reference its chunks hold, one copy per other class present in
// which that reference names an object of that class. Each copy is loaded
// through the file plug-in, added to a level, played 20 frames and drawn on
// the OpenGL render engine, as the players do. A copy must not fault, and a
// reference the load dropped is named in the load's console message.
//
// Every copy runs in a forked worker that starts its own engine (the test
// process never starts one, so that no render thread is lost in a fork); a
// worker that faults names the copy it was playing, and the next worker
// goes on after it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EveryClassComposition.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "QzTestConsole.h"
#include "QzTestEngine.h"
#include "ReferenceHarness.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The engine's options with a shown host window.
qztest::EngineOptions ShownWindow() {
    qztest::EngineOptions options;
    options.shown = true;
    return options;
}

constexpr int kFramesPlayed = 20;
// A copy that takes longer is a hang: its worker ends by SIGALRM.
constexpr unsigned kSecondsPerCopy = 20;
constexpr int kWorkers = 4;
// How a worker that did not fault ends, besides 0 (every copy played).
enum WorkerExit { kEngineNotStarted = 100, kCopyNotMade = 101, kDropNotNamed = 102 };
constexpr const char* kDroppedLine = "Wrong Class References Dropped : ";

// One damaged copy: slot `slot` of chunk `entry` names `to` instead of `from`.
struct Copy {
    std::size_t entry = 0;
    std::size_t slot = 0;
    QZ_ID from = 0;
    QZ_ID to = 0;
};

std::map<QZ_ID, std::string> FileNames(const damage::Bytes& file) {
    std::map<QZ_ID, std::string> names;
    std::size_t at = 64;
    for (std::uint32_t i = 0; i < damage::Get32(file.data() + 44); ++i) {
        std::uint32_t n = damage::Get32(file.data() + at + 12);
        names[damage::Get32(file.data() + at)] = std::string(reinterpret_cast<const char*>(file.data() + at + 16), n);
        at += 16 + n;
    }
    return names;
}

// Runs `body` in a forked child and answers its wait status.
template <class Body>
int InChild(Body&& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

// The players' set-up of a loaded composition: its level (or a new one)
// current, the render context added, every loaded object added to the
// level, the engine reset and the level's scene launched.
void SetUpLevel(QzObjectArray* objects, QzRenderContext* context) {
    QzLevel* level = nullptr;
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData(); o && o->GetClassID() == QZCID_LEVEL) {
            level = static_cast<QzLevel*>(o);
            QzSetCurrentLevel(level);
        }
    if (!level) {
        level = CreateQzLevel("The Level");
        level->CreateLevelScene();
        QzSetCurrentLevel(level);
    }
    level->AddRenderContext(context, 0);
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData(); o && o->GetClassID() != QZCID_LEVEL) level->AddObject(o);
    QzReset();
    level->LaunchScene(nullptr, 1, 1);
}

// Loads the file as a player does, plays it and draws every frame; the
// console lines of the load.
std::vector<std::string> Play(const fs::path& path, QzRenderContext* context) {
    QzReset();
    QzClearAll();
    QzObjectArray* objects = CreateQzObjectArray();
    std::vector<std::string> lines;
    {
        qztest::Console console;
        QZERROR r = QzLoad(path.c_str(), nullptr, objects, 0);
        lines = console.Lines();
        if (r == QZ_OK) {
            SetUpLevel(objects, context);
            QzPlay();
            for (int frame = 0; frame < kFramesPlayed; ++frame) {
                QzProcess();
                context->Render(1);
            }
            QzPause();
        }
    }
    DeleteQzObjectArray(objects);
    return lines;
}

// The engine maps the file plug-in for each load and unmaps it after. Over
// ten thousand copies that mapping was a third of the test's time under the
// sanitizers, where every module mapped registers and poisons its globals;
// the copies are about references, not about modules, so a worker keeps the
// plug-ins mapped while it plays and each load finds them there.
class PinnedPlugins {
public:
    PinnedPlugins() {
        std::error_code error;
        for (const fs::directory_entry& e : fs::directory_iterator(ZELK_PLUGINS_DIR, error))
            if (e.path().extension() == ".so")
                if (void* module = dlopen(e.path().c_str(), RTLD_NOW | RTLD_LOCAL)) modules_.push_back(module);
    }
    ~PinnedPlugins() {
        for (void* module : modules_) dlclose(module);
    }
    PinnedPlugins(const PinnedPlugins&) = delete;
    PinnedPlugins& operator=(const PinnedPlugins&) = delete;

private:
    std::vector<void*> modules_;
};

// An engine as the players start it: the render engine on a host window,
// the file plug-ins parsed, one render context.
struct PlayerEngine {
    qztest::Engine engine{ShownWindow()};
    QzRenderContext* context = nullptr;
    bool Start() {
        if (!engine.Started() || QzParsePluginDll(ZELK_PLUGINS_DIR) != 0) return false;
        context = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 64}, engine.Window(), "Render Context");
        return context != nullptr;
    }
};

// The load's message on dropped references, or "" when it dropped none.
std::string DroppedMessage(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind(kDroppedLine, 0) == 0) return line;
    return "";
}

class References : public ::testing::Test {
protected:
    // The composition of every class, written by a child of its own.
    void SetUp() override {
        const fs::path seed = dir_ / "every-class.qcp";
        int status = InChild([&] {
            qztest::Engine engine;
            if (!engine.Started()) return 1;
            damage::BuildEveryClassComposition();
            return damage::SaveEverything(seed.c_str(), 0) == QZ_OK ? 0 : 2;
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the composition was not written";
        std::string s = zelktest::ReadFile(seed);
        file_.assign(s.begin(), s.end());
        ASSERT_TRUE(damage::Normalize(file_));
        entries_ = damage::ChunkEntries(file_);
        ASSERT_FALSE(entries_.empty());
        names_ = FileNames(file_);
    }

    // Every reference of every chunk, turned to the first object of each
    // other class the file holds.
    std::vector<Copy> Copies() const {
        std::map<QZ_ID, QZ_CLASSID> classOf;
        std::map<QZ_CLASSID, QZ_ID> firstOf;
        for (const damage::FileObject& o : damage::FileObjects(file_)) {
            classOf[o.id] = o.cid;
            firstOf.emplace(o.cid, o.id);
        }
        std::vector<Copy> copies;
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            std::vector<QZ_ID> ids = damage::ChunkIds(file_, entries_[e]);
            for (std::size_t slot = 0; slot < ids.size(); ++slot) {
                auto held = classOf.find(ids[slot]);
                if (held == classOf.end()) continue;
                for (const auto& [cid, other] : firstOf)
                    if (cid != held->second) copies.push_back({e, slot, ids[slot], other});
            }
        }
        return copies;
    }

    // How the load's message names a reference of the chunk to `to`: the
    // object reading it and the object named, as far as they have names.
    std::string Named(const damage::ChunkEntry& e, QZ_ID to) const {
        const std::string reader = e.id ? names_.at(e.id) : "manager data";
        return reader.empty() ? names_.at(to) : reader + " => " + names_.at(to);
    }

    // Plays copies [first, end) in workers that go on after a faulting
    // copy; the failures, one line each.
    std::vector<std::string> PlayCopies(const std::vector<Copy>& copies, std::size_t first, std::size_t end,
                                        int* dropped) {
        std::vector<std::string> failures;
        const fs::path path = dir_ / ("copy-" + std::to_string(first) + ".qcp");
        const fs::path progress = dir_ / ("progress-" + std::to_string(first));
        while (first < end) {
            zelktest::WriteFile(progress, std::to_string(first));
            int status = InChild([&]() -> int {
                PlayerEngine player;
                if (!player.Start()) return kEngineNotStarted;
                PinnedPlugins pinned;
                for (std::size_t k = first; k < end; ++k) {
                    zelktest::WriteFile(progress, std::to_string(k));
                    alarm(kSecondsPerCopy);
                    damage::Bytes bytes = file_;
                    const Copy& c = copies[k];
                    if (!damage::SetChunkId(bytes, entries_[c.entry], c.slot, c.to)) return kCopyNotMade;
                    zelktest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
                    std::string message = DroppedMessage(Play(path, player.context));
                    if (message.empty()) continue;
                    ++*dropped;
                    const std::string named = Named(entries_[c.entry], c.to);
                    if (message.find(named) == std::string::npos) {
                        std::fprintf(stderr, "copy %zu: \"%s\" does not name %s\n", k, message.c_str(), named.c_str());
                        return kDropNotNamed;
                    }
                }
                zelktest::WriteFile(progress, std::to_string(end));
                return 0;
            });
            std::size_t reached = std::stoul(zelktest::ReadFile(progress));
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
            const Copy& c = copies[reached];
            const damage::ChunkEntry& e = entries_[c.entry];
            failures.push_back("copy " + std::to_string(reached) + ": chunk of " +
                               (e.id ? names_.at(e.id) : std::string("a manager")) + " (class " +
                               std::to_string(e.cid) + "), slot " + std::to_string(c.slot) + ", " + names_.at(c.from) +
                               " -> " + names_.at(c.to) + ": " +
                               (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                    : "exit " + std::to_string(WEXITSTATUS(status))));
            first = reached + 1;
        }
        return failures;
    }

    zelktest::TempDir dir_;
    damage::Bytes file_;
    std::vector<damage::ChunkEntry> entries_;
    std::map<QZ_ID, std::string> names_;
};

TEST_F(References, TheCompositionAsWrittenDropsNoReference) {
    const fs::path path = dir_ / "as-written.qcp";
    ASSERT_TRUE(zelktest::WriteFile(path, std::string(file_.begin(), file_.end())));
    int status = InChild([&] {
        PlayerEngine player;
        if (!player.Start()) return 1;
        std::string message = DroppedMessage(Play(path, player.context));
        if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
        return message.empty() ? 0 : 2;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(References, EveryReferenceTurnedToAnotherClassLoadsPlaysAndDrawsWithoutAFault) {
    std::vector<Copy> copies = Copies();
    ASSERT_GT(copies.size(), 1000u);
    // `ZELK_REFERENCE_COPY=<n>` plays copy n alone, to look into one.
    const char* one = std::getenv("ZELK_REFERENCE_COPY");
    if (one) {
        std::size_t n = std::stoul(one);
        ASSERT_LT(n, copies.size());
        copies = {copies[n]};
    }
    // The dropped counts come back through a shared page.
    auto* dropped = static_cast<int*>(
        mmap(nullptr, sizeof(int) * kWorkers, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(dropped, MAP_FAILED);
    std::vector<pid_t> workers;
    std::vector<std::string> failures;
    const std::size_t share = (copies.size() + kWorkers - 1) / kWorkers;
    const fs::path report = dir_ / "failures";
    for (int w = 0; w < kWorkers; ++w) {
        const std::size_t first = w * share, end = std::min(copies.size(), first + share);
        dropped[w] = 0;
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            std::string lines;
            for (const std::string& f : PlayCopies(copies, first, end, &dropped[w])) lines += f + "\n";
            zelktest::WriteFile(report.string() + std::to_string(w), lines);
            _exit(0);
        }
        workers.push_back(pid);
    }
    for (pid_t pid : workers) waitpid(pid, nullptr, 0);
    int droppedTotal = 0;
    for (int w = 0; w < kWorkers; ++w) {
        droppedTotal += dropped[w];
        std::string lines = zelktest::ReadFile(report.string() + std::to_string(w));
        EXPECT_TRUE(lines.empty()) << lines;
    }
    munmap(dropped, sizeof(int) * kWorkers);
    RecordProperty("copies", static_cast<int>(copies.size()));
    RecordProperty("dropped", droppedTotal);
    // Most references name one class only: most copies drop theirs.
    if (!one) {
        EXPECT_GT(droppedTotal, static_cast<int>(copies.size() / 2)) << "of " << copies.size() << " copies";
    }
}

}  // namespace
