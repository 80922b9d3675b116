// The SoundManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostProcess, PostClearAll, OnQzInit, OnQzEnd, OnQzPlay, OnQzPause, OnQzReset.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzSoundManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0xDCE135F6, 0};
    static constexpr std::uint32_t kCallbackMask = 0x43E8;

    QzSoundManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzSoundManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
};
