// The GridManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostClearAll, OnQzInit, PreSave, PostLoad.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzGridManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x7F004791, 0};
    static constexpr std::uint32_t kCallbackMask = 0x8860;

    QzGridManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzGridManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
};
