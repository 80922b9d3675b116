// A synchronous send to 50 observers beside a plain loop calling the same
// 50 handlers through the receivers' interface, as anything that holds
// receivers calls them; the "ratio" counter is the send's time over the
// loop's. The observers are of two kinds, as an application's are of many,
// so that neither side calls one known handler inline. The send by id fills
// a notification of its own, as the application's per-frame notification
// does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "uikit/UIKNotification.h"

namespace {

constexpr int kObservers = 50;
constexpr int kSendsPerRound = 1000;
constexpr std::uint32_t kFrameDone = 28;

class Counter : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        count += static_cast<int>(n->GetNotificationID() & 1) + 1;
        return count & 1;
    }
    int count = 0;
};

class Tally : public Counter {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        count += static_cast<int>(n->GetNotificationID() & 3) + 1;
        return count & 1;
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Observers {
    Observers() {
        for (int i = 0; i < kObservers; ++i) {
            receivers.push_back(i % 2 ? new Tally : new Counter);
            handlers.push_back(receivers.back());
            center->AddObserver(receivers.back(), kFrameDone);
        }
    }
    ~Observers() {
        center->Release();
        for (Counter* r : receivers) r->Release();
    }
    // The limit: the same handlers called through a plain array.
    int Loop(CUIKNotification* n) {
        int total = 0;
        for (CUIKNotificationReceiver* r : handlers) total |= r->ReceiveNotification(n);
        return total;
    }
    CUIKNotificationCenter* center = new CUIKNotificationCenter;
    std::vector<Counter*> receivers;
    std::vector<CUIKNotificationReceiver*> handlers;
};

void BM_SendKeptNotification(benchmark::State& state) {
    Observers o;
    CUIKNotification n(kFrameDone, nullptr, nullptr);
    double ours = 0, bare = 0;
    int sink = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSendsPerRound; ++i) sink |= o.center->SendNotification(&n);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSendsPerRound; ++i) sink |= o.Loop(&n);
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.SetItemsProcessed(state.iterations() * kSendsPerRound);
}

void BM_SendById(benchmark::State& state) {
    Observers o;
    CUIKNotification n(kFrameDone, nullptr, nullptr);
    double ours = 0, bare = 0;
    int sink = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSendsPerRound; ++i) sink |= o.center->SendNotification(kFrameDone, nullptr, nullptr);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSendsPerRound; ++i) sink |= o.Loop(&n);
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.SetItemsProcessed(state.iterations() * kSendsPerRound);
}

}  // namespace

BENCHMARK(BM_SendKeptNotification);
BENCHMARK(BM_SendById);
