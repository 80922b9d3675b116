// 1,000 characters of 20 body parts animated per frame, beside the same key
// interpolation (position lerp, rotation slerp, matrix build) done in a
// plain loop over arrays. The "ratio" counter is the characters' time over
// the plain loop's.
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
    static auto* plainStore = new PlainCrowd();
    Crowd& crowd = *crowdStore;
    PlainCrowd& plain = *plainStore;
    crowd.Frame();
    double ours = 0.0, limit = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        crowd.Frame();
        auto t1 = Clock::now();
        plain.Frame();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        limit += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["characters_ms"] = benchmark::Counter(ours * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["plain_ms"] = benchmark::Counter(limit * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(limit > 0.0 ? ours / limit : 0.0);
}

}  // namespace

BENCHMARK(BM_CharactersPerFrame)->Unit(benchmark::kMillisecond);
