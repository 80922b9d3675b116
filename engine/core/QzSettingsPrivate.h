// Start-up and shut-down of the engine settings (library load and unload),
// and the settings the engine's per-block paths read without a call.
#pragma once

struct QzStats;

void QzInitializeSettings();
void QzShutdownSettings();

// The profiling switch (QzEnableProfiling) and the statistics of the current
// frame (QzGetCurrentStats): a behavior pass reads both for every block it
// runs.
extern int gQzProfiling __attribute__((visibility("hidden")));
extern QzStats gQzCurrentStats __attribute__((visibility("hidden")));
