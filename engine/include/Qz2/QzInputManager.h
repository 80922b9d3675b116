// The InputManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreProcess, PostProcess, OnQzEnd, OnQzReset.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzInputManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0xF787C904, 0};
    static constexpr std::uint32_t kCallbackMask = 0x408C;

    QzInputManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzInputManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    // Defined by the subsystem that owns this manager; the engine core
    // skips the call while that subsystem is not linked in.
    // Opens the keyboard, mouse and joystick devices for a window.
    QZ_LINKED_LATER QZERROR Init(void* window);
};
