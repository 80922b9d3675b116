// The services layer's answers to what the layers below ask of the service
// managers (see core/QzServiceManagers.h), installed while the library
// loads. Test programs derive their stand-ins from this class and answer
// only the calls they observe (see core/QzStandIn.h).
#pragma once

#include "core/QzServiceManagers.h"

class QzServiceSubsystem : public QzServiceManagers {
public:
    QzObject* CollisionRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal,
                                       int group) override;
    QzObject* FloorRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal) override;
    QZERROR InputInit(void* window) override;
    int InputGetKeyName(int scanCode, char* buffer) override;
    bool InputGetMousePosition(QzPOINT* position) override;
    void RegisterSoundReaders(const char* folder) override;
    float WaveSoundGetPitch(QzObject* sound) override;
    float WaveSoundGetGain(QzObject* sound) override;
};
