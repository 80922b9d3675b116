// The FloorManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreClearAll, PostClearAll, OnQzInit.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzFloorManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x420936F9, 0};
    static constexpr std::uint32_t kCallbackMask = 0x70;

    QzFloorManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzFloorManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
};
