// Pauses a playing composition for the life of the guard, so that an edit
// of its behaviors happens between two processing steps.
#pragma once

#include "Qz2/QzEngine.h"

struct PauseGuard {
    bool wasPlaying = QzIsPlaying() != 0;
    PauseGuard() {
        if (wasPlaying) QzPause();
    }
    ~PauseGuard() {
        if (wasPlaying) QzPlay();
    }
    PauseGuard(const PauseGuard&) = delete;
    PauseGuard& operator=(const PauseGuard&) = delete;
};
