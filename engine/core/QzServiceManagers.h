// What the kernel (core/, behavior/) and the scene objects (scene/) ask of
// the service managers built on top of them (services/: collision, floor,
// input and sound).
//
// The built-in managers' instances live in the manager registry
// (core/QzManager.cpp), which fixes their registration order; everything
// else the layers below ask of them goes through this one interface. The
// services layer installs its own implementation (QzServiceSubsystem)
// while the library loads, before the library's start-up routine runs; a
// test program may install a stand-in that derives from it.
#pragma once

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

struct WyVector;

class QzServiceManagers {
public:
    // Ray tests of the collision manager (collision group `group`) and of
    // the floor manager, from `p1` towards `p2`: the entity hit or null.
    // `normal` may be null.
    virtual QzObject* CollisionRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal,
                                               int group) = 0;
    virtual QzObject* FloorRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal) = 0;

    // Opens the keyboard, mouse and joystick devices for a window.
    virtual QZERROR InputInit(void* window) = 0;
    // The key's name written into `buffer`; the text length, 0 when the key
    // has no name.
    virtual int InputGetKeyName(int scanCode, char* buffer) = 0;
    // The mouse position in pixels; false when there is no input manager.
    virtual bool InputGetMousePosition(QzPOINT* position) = 0;

    // The sound readers of the plug-ins in `folder` join the sound manager.
    virtual void RegisterSoundReaders(const char* folder) = 0;
    // Pitch and gain of a wave sound.
    virtual float WaveSoundGetPitch(QzObject* sound) = 0;
    virtual float WaveSoundGetGain(QzObject* sound) = 0;

protected:
    // Never deleted through this interface (see QzSceneServices).
    ~QzServiceManagers() = default;
};

// The installed implementation.
QzServiceManagers& QzGetServiceManagers();
// Installs `services` and answers the one it replaces; null is refused
// (nothing changes, null is answered).
QzServiceManagers* QzInstallServiceManagers(QzServiceManagers* services);
