// The AttributeManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreClearAll.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzAttributeManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x3D242466, 0};
    static constexpr std::uint32_t kCallbackMask = 0x10;

    QzAttributeManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzAttributeManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
};
