// Running a parameter operation against the limit: calling its function
// directly on the same parameters. Also the function lookup over a table
// of many operations, exact and through parent types, against a lookup in
// a sorted std::map of the same keys. The counter "ratio" is the engine's
// time over the limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"

namespace {

using Clock = std::chrono::steady_clock;

// A null read pointer counts as 0, so an input without readable data adds nothing instead of
// faulting. The same function is registered as the operation and called directly as the limit, so
// both loops do the same arithmetic.
void Add(QzParameterOut* out, QzParameterIn* a, QzParameterIn* b) {
    auto* x = static_cast<float*>(a->GetReadDataPtr());
    auto* y = static_cast<float*>(b->GetReadDataPtr());
    *static_cast<float*>(out->GetWriteDataPtr()) = (x ? *x : 0.0f) + (y ? *y : 0.0f);
}

QzGUID G(const char* name) { return QzGetParameterManager()->ParameterNameToGuid(name); }

// 132 operations with a row for every pair of 6 value types.
struct Table {
    std::vector<QzGUID> ops;
    std::vector<QzGUID> types;
    // Keyed in the order the manager takes its arguments: operation, result type, first input
    // type, second input type.
    std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>, QzOperationFunction> map;
    // Packs both halves of the GUID into one word: d1 = 1 and d2 = 2 give 0x0000000100000002. The
    // widening must come before the shift, since a 32-bit value can't be shifted by 32.
    static std::uint64_t Key(QzGUID g) { return (std::uint64_t{g.d1} << 32) | g.d2; }
    Table() {
        QzParameterManager* pm = QzGetParameterManager();
        for (const char* t : {"Float", "Integer", "Vector", "Vector 2D", "Matrix", "Color(r,g,b,a)"})
            types.push_back(G(t));
        for (std::uint32_t i = 0; i < 132; ++i) {
            QzGUID op{0xB0000000u + i * 7919u, i};
            char name[32];
            std::snprintf(name, sizeof name, "Bench %u", i);
            pm->RegisterOperationType(op, name);
            ops.push_back(op);
            for (QzGUID& a : types)
                for (QzGUID& b : types) {
                    // The result type follows the first input, which gives 132 * 6 * 6 = 4752
                    // rows. Add stands in for every pair because the lookup fetches the function
                    // without running it.
                    pm->RegisterOperationFunction(op, a, a, b, Add);
                    map[{Key(op), Key(a), Key(a), Key(b)}] = Add;
                }
        }
    }
};

void BM_DoOperation(benchmark::State& state) {
    QzGUID f = G("Float");
    QzParameterManager* pm = QzGetParameterManager();
    QzGUID op{0xBE4C, 1};
    pm->RegisterOperationType(op, "Bench Add");
    pm->RegisterOperationFunction(op, f, f, f, Add);
    QzParameterOperation* operation = CreateQzParameterOperation("add", op, f, f, f);
    QzParameterOut* x = CreateQzParameterOut("x", f);
    operation->GetInParameter1()->SetDirectSource(x);
    operation->GetInParameter2()->SetDirectSource(x);
    QzParameterOut* out = operation->GetOutParameter();
    QzParameterIn* a = operation->GetInParameter1();
    QzParameterIn* b = operation->GetInParameter2();
    // One run before the clock starts keeps whatever the first run sets up out of the measured
    // time.
    operation->DoOperation();
    Clock::duration ours{}, limit{};
    // Each pass times both sides back to back, so a change in machine speed touches both. Batches
    // of 1000 spread the cost of reading the clock.
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(operation->DoOperation());
        auto t1 = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            Add(out, a, b);
            // Makes each write count as observed; otherwise the compiler could fold the 1000 equal
            // additions into one.
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DoOperation);

void BM_FunctionLookup(benchmark::State& state) {
    // Built on the first call, ahead of the timed loop, and shared by both arguments, so the rows
    // are registered once.
    static Table table;
    QzParameterManager* pm = QzGetParameterManager();
    // Argument 1: the first input is "Angle", found through its parent.
    QzGUID angle = G("Angle");
    bool climb = state.range(0) != 0;
    Clock::duration ours{}, limit{};
    std::size_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (QzGUID& op : table.ops)
            for (QzGUID& t : table.types) {
                // Only the Float row climbs: 132 of the 792 lookups in a pass go through the
                // parent.
                QzGUID first = climb && t == table.types[0] ? angle : t;
                benchmark::DoNotOptimize(pm->GetOperationFunction(op, t, first, table.types[0]));
            }
        auto t1 = Clock::now();
        for (QzGUID& op : table.ops)
            for (QzGUID& t : table.types) {
                // The map knows no parent types, so its key keeps the exact type even when the
                // engine is asked for "Angle".
                auto it = table.map.find({Table::Key(op), Table::Key(t), Table::Key(t), Table::Key(table.types[0])});
                benchmark::DoNotOptimize(it);
            }
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
        n += table.ops.size() * table.types.size();
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(n));
}
BENCHMARK(BM_FunctionLookup)->Arg(0)->Arg(1);

}  // namespace
