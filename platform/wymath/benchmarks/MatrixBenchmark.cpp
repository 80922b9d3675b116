// Matrix products and point transforms of the math library beside plain
// straightforward loops doing the same arithmetic, timed in the same run.
// The "ratio" counter is our time over the plain loop's (below 1: faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "WyMath.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times pairs of callables over the same inputs: a plain loop and the library call for the same
// job. Each benchmark prepares its data outside the timed part and hands both callables to
// Compare, which runs them in turn within every iteration and reports nanoseconds per operation
// and their ratio. The generators have fixed seeds, so runs see the same numbers, and two calls of
// RandomMatrices yield the same sequence from its start.
std::vector<WyMatrix> RandomMatrices(size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    std::vector<WyMatrix> out(n);
    for (WyMatrix& m : out) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) m.m[i][j] = d(rng);
    }
    return out;
}

// The textbook product r = b x a over the full 4 x 4.
void PlainMultiply(WyMatrix& r, const WyMatrix& a, const WyMatrix& b) {
    // Collected in a local so that r may be the same matrix as a or b; writing into r directly
    // would change elements that later sums still read.
    WyMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += b.m[i][k] * a.m[k][j];
            t.m[i][j] = s;
        }
    r = t;
}

// Runs both callables back to back in each iteration, so that changes in machine load or clock
// speed fall on both about equally. The framework's own time covers the two together; only the
// counters set here tell them apart. opsPerBatch is the number of products or points one call of
// either callable handles.
template <typename Baseline, typename Ours>
void Compare(benchmark::State& state, int opsPerBatch, Baseline baseline, Ours ours) {
    double baseNs = 0.0, oursNs = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        baseline();
        // Makes the compiler treat memory as read and written here, so the batch's stores are
        // completed before the clock is read.
        benchmark::ClobberMemory();
        // One reading ends the baseline's span and starts the library's, leaving no gap between
        // them.
        auto t1 = Clock::now();
        ours();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        baseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        oursNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // With 1024 operations per batch and 100 iterations this is 102400, the divisor for both sums.
    const double ops = double(state.iterations()) * opsPerBatch;
    state.counters["plain_ns_per_op"] = baseNs / ops;
    state.counters["ours_ns_per_op"] = oursNs / ops;
    // For example, 300 ns against 400 ns gives 0.75. The test avoids dividing by zero when no time
    // was measured.
    state.counters["ratio"] = baseNs > 0.0 ? oursNs / baseNs : 0.0;
    state.SetItemsProcessed(int64_t(ops));
}

void BM_MultiplyMatrix(benchmark::State& state) {
    const size_t n = 1024;
    // Both vectors start with the same matrices because the seed is fixed. The extra element lets
    // the loops pair a[i] with b[i + 1], which equals the next matrix of a, instead of multiplying
    // each matrix by itself.
    const std::vector<WyMatrix> a = RandomMatrices(n), b = RandomMatrices(n + 1);
    std::vector<WyMatrix> r(n);
    Compare(
        state, int(n),
        [&] {
            for (size_t i = 0; i < n; ++i) PlainMultiply(r[i], a[i], b[i + 1]);
            benchmark::DoNotOptimize(r.data());
        },
        [&] {
            for (size_t i = 0; i < n; ++i) Wy3DMultiplyMatrix(&r[i], &a[i], &b[i + 1]);
            benchmark::DoNotOptimize(r.data());
        });
}
BENCHMARK(BM_MultiplyMatrix);

// Uses the same inputs and baseline as BM_MultiplyMatrix, so the results of the two library calls
// can be set side by side.
void BM_MultiplyMatrix4(benchmark::State& state) {
    const size_t n = 1024;
    const std::vector<WyMatrix> a = RandomMatrices(n), b = RandomMatrices(n + 1);
    std::vector<WyMatrix> r(n);
    Compare(
        state, int(n),
        [&] {
            for (size_t i = 0; i < n; ++i) PlainMultiply(r[i], a[i], b[i + 1]);
            benchmark::DoNotOptimize(r.data());
        },
        [&] {
            for (size_t i = 0; i < n; ++i) Wy3DMultiplyMatrix4(&r[i], &a[i], &b[i + 1]);
            benchmark::DoNotOptimize(r.data());
        });
}
BENCHMARK(BM_MultiplyMatrix4);

void BM_TransformManyPoints(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<WyVector> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
    for (WyVector& v : in) v = {d(rng), d(rng), d(rng)};
    const WyMatrix m = RandomMatrices(1)[0];
    Compare(
        state, n,
        [&] {
            for (int i = 0; i < n; ++i) {
                const WyVector& p = in[size_t(i)];
                WyVector& q = out[size_t(i)];
                // The point is a row vector with an implied fourth component of 1, so row 3 is
                // added unscaled as the translation: (1, 2, 3) gives x = m00 + 2 * m10 + 3 * m20 +
                // m30. The fourth column isn't used and there is no division by w.
                q.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
                q.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
                q.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
            }
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            Wy3DMultiplyMatrixVectorMany(out.data(), &m, in.data(), n, sizeof(WyVector));
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(BM_TransformManyPoints)->Arg(64)->Arg(4096)->Arg(65536);

// Makes one library call per point, so the cost of the call itself counts each time. The 4096
// points match the middle size of BM_TransformManyPoints, which allows a comparison with the batch
// call.
void BM_TransformPointByPoint(benchmark::State& state) {
    const int n = 4096;
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<WyVector> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
    for (WyVector& v : in) v = {d(rng), d(rng), d(rng)};
    const WyMatrix m = RandomMatrices(1)[0];
    Compare(
        state, n,
        [&] {
            for (int i = 0; i < n; ++i) {
                const WyVector& p = in[size_t(i)];
                WyVector& q = out[size_t(i)];
                q.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
                q.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
                q.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
            }
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            for (int i = 0; i < n; ++i) Wy3DMultiplyMatrixVector(&out[size_t(i)], &m, &in[size_t(i)]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(BM_TransformPointByPoint);

}  // namespace
