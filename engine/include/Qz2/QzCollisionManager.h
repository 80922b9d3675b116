// The CollisionManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostProcess, PreClearAll, PostClearAll, OnQzInit, PostLaunchScene, OnQzReset.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzCollisionManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x38244712, 0};
    static constexpr std::uint32_t kCallbackMask = 0x6078;

    QzCollisionManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzCollisionManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
};
