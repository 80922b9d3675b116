// The BehaviorManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreProcess, PreClearAll, OnQzPlay, OnQzPause.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"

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

    // Runs one frame of the active behavioral objects.
    QZERROR Execute(int deltaTime);
    // Starts a debug frame in the debug context.
    QZERROR StartDebugFrame(int deltaTime);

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
