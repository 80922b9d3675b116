// Object animations applied to an entity and its mesh against the bare
// limit: the same key search and interpolation over plain arrays with no
// entity, mesh or render engine between. The counter "ratio" is the
// animation's time over the limit's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectAnimation.h"
#include "WyMatrix.h"
#include "QzTestEngine.h"

namespace {

// 32-byte vertex records as the mesh keeps them: position, normal, uv.
struct PlainVertex {
    WyVector position, normal;
    float u, v;
};

// Each pass times the animation's SetStep and then the same blend over plain arrays, both at the
// same step, so the ratio compares equal work. The time the library itself reports for a pass
// covers both halves.
void BM_MorphStep(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    Qz3dEntity* e = CreateQz3dEntity(nullptr);
    QzMesh* mesh = CreateQzMesh(nullptr);
    mesh->SetLitMode(WYMESH_LITMODE_LIT);
    mesh->SetVertexCount(n);
    e->SetCurrentMesh(mesh);
    QzObjectAnimation* a = CreateQzObjectAnimation(nullptr);
    a->Set3dEntity(e);
    a->SetMorphVertexCount(n);
    std::vector<WyVector> p0(static_cast<std::size_t>(n)), p1(p0);
    std::vector<WyCompressedVector> n0(p0.size()), n1(p0.size());
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        p0[static_cast<std::size_t>(i)] = WyVector(f, std::sin(f), 0);
        p1[static_cast<std::size_t>(i)] = WyVector(f, std::cos(f), 1);
        // Normals are made unit length before compression, and the same compressed arrays feed
        // both the keys and the plain loop.
        n0[static_cast<std::size_t>(i)] = WyCompressVector(Normalize(WyVector(std::sin(f), 1, 0)));
        n1[static_cast<std::size_t>(i)] = WyCompressVector(Normalize(WyVector(0, 1, std::cos(f))));
    }
    a->AddMorphKey(0, p0.data(), n0.data(), 1);
    a->AddMorphKey(100, p1.data(), n1.data(), 1);
    std::vector<PlainVertex> plain(static_cast<std::size_t>(n));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    float step = 0.0f;
    for (auto _ : state) {
        // Starts at 0.013 and grows by 0.013 until it passes 0.9, then restarts at 0.05. The step
        // therefore stays strictly between 0 and 1, and every pass has to blend two keys.
        step = step > 0.9f ? 0.05f : step + 0.013f;
        auto t0 = Clock::now();
        a->SetStep(step);
        auto t1 = Clock::now();
        const float u = step;  // keys at 0 and 100 of a 100-frame animation
        for (std::size_t i = 0; i < plain.size(); ++i) {
            plain[i].position = p0[i] + (p1[i] - p0[i]) * u;
            plain[i].normal = WyUncompressVector(QzBlendCompressedVector(n0[i], n1[i], u));
        }
        // Keeps the compiler from dropping the plain loop, whose results nothing else reads. It
        // must come before the second reading ends the measured span.
        benchmark::DoNotOptimize(plain.data());
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
    }
    // The guard avoids dividing by zero when the clock saw no time pass in the plain loop.
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    state.SetItemsProcessed(state.iterations() * n);
    // The animation goes first, while the entity and mesh it works on still exist.
    QzDestroyObject(a);
    QzDestroyObject(e);
    QzDestroyObject(mesh);
}
BENCHMARK(BM_MorphStep)->Arg(500)->Arg(5000);

// Position, rotation and scale keys of the same count.
void BM_TransformStep(benchmark::State& state) {
    if (!qztest::StartEngineOnce()) {
        state.SkipWithError("the OpenGL render engine could not be bound");
        return;
    }
    // Needs at least two keys, because the key times below divide by keys - 1.
    const int keys = static_cast<int>(state.range(0));
    Qz3dEntity* e = CreateQz3dEntity(nullptr);
    QzObjectAnimation* a = CreateQzObjectAnimation(nullptr);
    a->Set3dEntity(e);
    std::vector<QzPositionKey> pk(static_cast<std::size_t>(keys));
    std::vector<QzRotationKey> rk(pk.size());
    std::vector<QzScaleKey> sk(pk.size());
    for (int i = 0; i < keys; ++i) {
        // Spreads the keys evenly from 0 to 100 with both ends included: 2 keys fall at 0 and 100,
        // 60 keys lie about 1.69 apart.
        const float t = 100.0f * static_cast<float>(i) / static_cast<float>(keys - 1);
        WyVector p(t, std::sin(t), 0), s(1 + 0.01f * t, 1, 1);
        WyQuaternion q;
        q.FromRotation(WyVector(0, 1, 0), 0.05f * t);
        // The animation and the plain arrays receive the same times and values, so both sides
        // search and blend identical data.
        a->AddKeys(t, &q, &p, &s, nullptr, 1.0f);
        pk[static_cast<std::size_t>(i)] = {t, p};
        rk[static_cast<std::size_t>(i)] = {t, q};
        sk[static_cast<std::size_t>(i)] = {t, s};
    }
    WyMatrix plain;
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, limit{};
    float step = 0.0f;
    for (auto _ : state) {
        // Wraps to exactly 0 after passing 0.99, so the first key is also hit on its own time.
        step = step > 0.99f ? 0.0f : step + 0.0037f;
        auto t0 = Clock::now();
        a->SetStep(step);
        auto t1 = Clock::now();
        const float t = step * 100.0f;
        std::size_t i = 0;
        while (i < pk.size() && pk[i].time < t) ++i;
        // The search stops at the first key not before t, and the pair around t is clamped to the
        // array. With keys at 0 and 100 and t = 37, i is 1, lo is 0, hi is 1 and u is 0.37.
        std::size_t lo = i == 0 ? 0 : i - 1, hi = i == pk.size() ? pk.size() - 1 : i;
        // At t = 0 both indices are 0, and the test avoids dividing zero by zero.
        const float u = hi == lo ? 0.0f : (t - pk[lo].time) / (pk[hi].time - pk[lo].time);
        const WyVector p = pk[lo].pos + (pk[hi].pos - pk[lo].pos) * u;
        const WyVector s = sk[lo].scale + (sk[hi].scale - sk[lo].scale) * u;
        WyQuaternion q = Slerp(u, rk[lo].rot, rk[hi].rot);
        q.Normalize();
        q.ToMatrix(plain);
        // Scale multiplies rows 0 to 2 only, each by its own component, so the position written to
        // row 3 stays unscaled.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) plain.m[r][c] *= s[r];
        plain.SetRow(3, p);
        benchmark::DoNotOptimize(&plain);
        auto t2 = Clock::now();
        ours += t1 - t0;
        limit += t2 - t1;
    }
    state.counters["ratio"] = limit.count() > 0 ? static_cast<double>(ours.count()) / limit.count() : 0.0;
    QzDestroyObject(a);
    QzDestroyObject(e);
}
BENCHMARK(BM_TransformStep)->Arg(2)->Arg(60);

}  // namespace
