// The MessageManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostProcess, PreClearAll.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzMessageManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x466A0FAC, 0};
    static constexpr std::uint32_t kCallbackMask = 0x18;

    QzMessageManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzMessageManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    // Defined by the subsystem that owns this manager; the engine core
    // skips the call while that subsystem is not linked in.
    // Drops every waiting and posted message.
    QZ_LINKED_LATER QZERROR FlushWaiting();
    // Delivers the messages posted during the frame.
    QZ_LINKED_LATER QZERROR Process();
};
