// The BehaviorManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreProcess, PreClearAll, OnQzPlay, OnQzPause.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"

#ifndef QZ_LINKED_LATER
#define QZ_LINKED_LATER __attribute__((weak))
#endif

class QzBehaviorManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x58D621AE, 0};
    static constexpr std::uint32_t kCallbackMask = 0x314;

    QzBehaviorManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzBehaviorManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    // Defined by the subsystem that owns this manager; the engine core
    // skips the call while that subsystem is not linked in.
    // Runs one frame of the active behavioral objects.
    QZ_LINKED_LATER QZERROR Execute(int deltaTime);
    // Starts a debug frame in the debug context.
    QZ_LINKED_LATER QZERROR StartDebugFrame(int deltaTime);

    QZERROR PreClearAll() override;
    QZERROR PreProcess() override;
    QZERROR OnQzPause() override;
    QZERROR OnQzPlay() override;

    // The set of behavioral objects whose scripts run each frame.
    QZERROR AddObject(QzBeObject* object);
    QZERROR RemoveObject(QzBeObject* object);
    QZERROR RemoveObject(int index);
    QZERROR RemoveObject(QZ_ID id);
    int GetObjectsCount() const { return active_.GetCount(); }
    QzBeObject* GetObjectA(int index);
    QZERROR RemoveAllObjects();
    // Changes that take effect at the start of the next frame.
    QZERROR AddObjectNextFrame(QzBeObject* object);
    QZERROR RemoveObjectNextFrame(QzBeObject* object);
    void SortObjects();

private:
    void ApplyNextFrameLists();

    QzObjectArray active_;
    QzObjectArray removeNext_;
    QzObjectArray addNext_;
};
