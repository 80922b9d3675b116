// The TimeManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreProcess, PostClearAll, OnQzPlay, OnQzPause, OnQzReset.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzTimeManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x89CE7B32, 0};
    static constexpr std::uint32_t kCallbackMask = 0x4324;

    QzTimeManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzTimeManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    // Defined by the subsystem that owns this manager; the engine core
    // skips the call while that subsystem is not linked in.
    // The frame delta in whole milliseconds, at least 1.
    QZ_LINKED_LATER std::uint32_t GetLastDeltaTime();
    // The clock's current time and the total time spent paused, in ms.
    QZ_LINKED_LATER float GetCurrentTime();
    QZ_LINKED_LATER float GetPausedTime();
};
