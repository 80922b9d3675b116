// 1,000 characters of 20 body parts animated per frame, beside plain loops
// over arrays doing the same work. The "ratio" counter is the characters'
// time over a loop making what every animated frame must make: each part's
// key interpolation (position lerp, rotation slerp), its rotation and
// translation offsets, the scale read back from its current local matrix,
// the local matrix built, every world matrix of the hierarchy, the character
// moved onto its root with the root's local matrix worked out again, and the
// root animation centred. "ratio_interp" is the characters' time over the
// key interpolation and local matrix alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "CharacterTestSupport.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "WyMatrix.h"
#include "WyVector.h"

namespace {

constexpr int kCharacters = 1000;
constexpr int kParts = 20;
constexpr float kLength = 100.0f;
constexpr float kDeltaMs = 1000.0f / 60.0f;

struct Track {
    WyVector p0, p1;
    WyQuaternion q0, q1;
};

WyQuaternion Turn(float angle) {
    WyQuaternion q;
    q.FromRotation(WyVector(0.0f, 1.0f, 0.0f), angle);
    return q;
}

Track TrackOf(int c, int p) {
    Track t;
    t.p0 = WyVector(static_cast<float>(p), 0.0f, static_cast<float>(c % 7));
    t.p1 = t.p0 + WyVector(1.0f, 0.5f, 0.0f);
    t.q0 = Turn(0.01f * static_cast<float>(p));
    t.q1 = Turn(0.5f + 0.01f * static_cast<float>(p));
    return t;
}

struct Crowd {
    std::vector<QzCharacter*> characters;
    std::vector<QzKeyedAnimation*> animations;

    Crowd() {
        characters.reserve(kCharacters);
        for (int c = 0; c < kCharacters; ++c) {
            QzCharacter* ch = CreateQzCharacter(nullptr);
            QzBodyPart* root = CreateQzBodyPart(nullptr);
            ch->AddBodyPart(root);
            QzKeyedAnimation* k = CreateQzKeyedAnimation(nullptr);
            for (int p = 0; p < kParts; ++p) {
                QzBodyPart* bp = root;
                if (p > 0) {
                    bp = CreateQzBodyPart(nullptr);
                    root->AddChild(bp, 1);
                    ch->AddBodyPart(bp);
                }
                Track t = TrackOf(c, p);
                QzObjectAnimation* a = CreateQzObjectAnimation(nullptr);
                a->SetLength(kLength);
                a->AddPositionKey(0.0f, &t.p0);
                a->AddPositionKey(kLength, &t.p1);
                a->AddRotationKey(0.0f, &t.q0);
                a->AddRotationKey(kLength, &t.q1);
                a->Set3dEntity(bp);
                k->AddAnimation(a);
            }
            k->SetLength(kLength);
            ch->AddAnimation(k);
            ch->SetNextActiveAnimation(k, 0x8, 0.0f);
            characters.push_back(ch);
            animations.push_back(k);
        }
    }
    void Frame() {
        for (std::size_t i = 0; i < characters.size(); ++i) {
            QzCharacter* c = characters[i];
            c->ProcessAnimation(kDeltaMs);
            if (!c->GetActiveAnimation() && !c->GetNextActiveAnimation())
                c->SetNextActiveAnimation(animations[i], 0x8, 0.0f);
        }
    }
};

struct PlainCrowd {
    std::vector<Track> tracks;
    std::vector<WyMatrix> matrices;
    float frame = 0.0f;

    PlainCrowd() {
        for (int c = 0; c < kCharacters; ++c)
            for (int p = 0; p < kParts; ++p) tracks.push_back(TrackOf(c, p));
        matrices.resize(tracks.size());
    }
    void Frame() {
        frame += kDeltaMs * 30.0f * 0.001f;
        if (frame >= kLength) frame -= kLength;
        const float u = frame / kLength;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const Track& t = tracks[i];
            WyQuaternion q;
            q.Slerp(u, t.q0, t.q1);
            q.Normalize();
            WyMatrix& m = matrices[i];
            q.ToMatrix(m);
            m.SetRow(3, t.p0 + (t.p1 - t.p0) * u);
        }
        benchmark::DoNotOptimize(matrices.data());
    }
};

// What every animated frame must make, in plain loops over arrays: the
// same calls of the math library, in the order the hierarchy needs them.
struct RequiredCrowd {
    std::vector<Track> tracks;
    std::vector<WyQuaternion> turns;
    std::vector<WyVector> shifts;
    std::vector<WyMatrix> locals, worlds;
    std::vector<WyMatrix> characters;
    float frame = 0.0f;

    RequiredCrowd() {
        for (int c = 0; c < kCharacters; ++c)
            for (int p = 0; p < kParts; ++p) tracks.push_back(TrackOf(c, p));
        turns.resize(tracks.size());
        shifts.resize(tracks.size(), WyVector(0.0f, 0.0f, 0.0f));
        locals.resize(tracks.size());
        worlds.resize(tracks.size());
        characters.resize(kCharacters);
    }
    void Frame() {
        frame += kDeltaMs * 30.0f * 0.001f;
        if (frame >= kLength) frame -= kLength;
        const float u = frame / kLength;
        for (std::size_t c = 0; c < characters.size(); ++c) {
            const std::size_t root = c * kParts;
            for (std::size_t i = root; i < root + kParts; ++i) {
                const Track& t = tracks[i];
                WyMatrix& m = locals[i];
                WyVector scale;
                for (int row = 0; row < 3; ++row)
                    scale[row] =
                        std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
                WyQuaternion q;
                q.Slerp(u, t.q0, t.q1);
                q.Multiply(turns[i]);
                q.Normalize();
                q.ToMatrix(m);
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 3; ++col) m.m[row][col] *= scale[row];
                m.SetRow(3, t.p0 + (t.p1 - t.p0) * u + shifts[i]);
            }
            // The root under the character, the other parts under the root.
            Wy3DMultiplyMatrix(&worlds[root], &characters[c], &locals[root]);
            for (std::size_t i = root + 1; i < root + kParts; ++i)
                Wy3DMultiplyMatrix(&worlds[i], &worlds[root], &locals[i]);
            // The character moves onto its root, which stays where it is.
            characters[c].SetRow(3, worlds[root].GetRow(3));
            WyMatrix inverse;
            Wy3DInverseMatrix(&inverse, &characters[c]);
            Wy3DMultiplyMatrix(&locals[root], &inverse, &worlds[root]);
            // The root animation is centred at the frame.
            const Track& r = tracks[root];
            shifts[root] = -(r.p0 + (r.p1 - r.p0) * u);
        }
        benchmark::DoNotOptimize(locals.data());
        benchmark::DoNotOptimize(worlds.data());
    }
};

void BM_CharactersPerFrame(benchmark::State& state) {
    // Built once for every run of the benchmark and left to the end of the
    // process: destroying 60,000 objects one by one notifies every other
    // object of each deletion, which is not what is measured here.
    static auto* engine = new chartest::Engine(std::string(CHARACTER_BENCH_BIN_DIR) + "/RenderEngines");
    if (!engine->Started()) {
        state.SkipWithError("render engine not started");
        return;
    }
    static auto* crowdStore = new Crowd();
    static auto* requiredStore = new RequiredCrowd();
    static auto* plainStore = new PlainCrowd();
    Crowd& crowd = *crowdStore;
    RequiredCrowd& required = *requiredStore;
    PlainCrowd& plain = *plainStore;
    crowd.Frame();
    double ours = 0.0, limit = 0.0, interp = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        crowd.Frame();
        auto t1 = Clock::now();
        required.Frame();
        auto t2 = Clock::now();
        plain.Frame();
        auto t3 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        limit += std::chrono::duration<double>(t2 - t1).count();
        interp += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["characters_ms"] = benchmark::Counter(ours * 1000.0 / n);
    state.counters["required_ms"] = benchmark::Counter(limit * 1000.0 / n);
    state.counters["plain_ms"] = benchmark::Counter(interp * 1000.0 / n);
    state.counters["ratio"] = benchmark::Counter(limit > 0.0 ? ours / limit : 0.0);
    state.counters["ratio_interp"] = benchmark::Counter(interp > 0.0 ? ours / interp : 0.0);
}

}  // namespace

BENCHMARK(BM_CharactersPerFrame)->Unit(benchmark::kMillisecond);
