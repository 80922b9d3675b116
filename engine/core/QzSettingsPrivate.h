// Start-up and shut-down of the engine settings (library load and unload),
// and the settings the engine's per-block paths read without a call.
#pragma once

#include <cstdint>

#include "Qz2/QzEngine.h"

struct QzStats;

void QzInitializeSettings();
void QzShutdownSettings();

// The profiling switch (QzEnableProfiling) and the statistics of the current
// frame (QzGetCurrentStats): a behavior pass reads both for every block it
// runs.
extern int gQzProfiling __attribute__((visibility("hidden")));
extern QzStats gQzCurrentStats __attribute__((visibility("hidden")));

// The seconds between two readings of the counter (QzReadCounter); the
// counter's low 32 bits may wrap between them.
inline float QzCounterSeconds(std::int64_t from, std::int64_t to) {
    auto ticks = static_cast<std::uint32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
    return static_cast<float>(ticks) * QzGetCounterFactor();
}
