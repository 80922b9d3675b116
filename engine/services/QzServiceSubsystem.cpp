// The services layer's implementation of QzServiceManagers, installed while
// the library loads.
#include "services/QzServiceSubsystem.h"

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzFloorManager.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzWaveSound.h"
#include "WyVector.h"

QzObject* QzServiceSubsystem::CollisionRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal,
                                                       int group) {
    QzCollisionManager* m = QzGetCollisionManager();
    if (!m || !p1 || !p2) return nullptr;
    // The caller names two points; the manager's ray runs from the first
    // along the direction to the second.
    WyVector direction = *p2 - *p1;
    return m->RayIntersection(p1, &direction, point, normal, static_cast<QZ_COLLISIONGROUP>(group));
}

QzObject* QzServiceSubsystem::FloorRayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal) {
    QzFloorManager* m = QzGetFloorManager();
    return m ? m->RayIntersection(p1, p2, point, normal) : nullptr;
}

QZERROR QzServiceSubsystem::InputInit(void* window) { return QzGetInputManager()->Init(window); }

// The "Keyboard Key" parameter shows its value by the key's name.
int QzServiceSubsystem::InputGetKeyName(int scanCode, char* buffer) {
    QzInputManager* manager = QzGetInputManager();
    if (!manager || scanCode < 0) return 0;
    int size = manager->GetKeyName(static_cast<unsigned>(scanCode), buffer);
    return size > 1 ? size - 1 : 0;
}

bool QzServiceSubsystem::InputGetMousePosition(QzPOINT* position) {
    QzInputManager* input = QzGetInputManager();
    if (!input) return false;
    *position = QzPOINT{0, 0};
    input->GetMousePosition(position);
    return true;
}

void QzServiceSubsystem::RegisterSoundReaders(const char* folder) {
    if (QzSoundManager* sm = QzGetSoundManager()) sm->RegisterSoundReaders(folder);
}

float QzServiceSubsystem::WaveSoundGetPitch(QzObject* sound) { return static_cast<QzWaveSound*>(sound)->GetPitch(); }
float QzServiceSubsystem::WaveSoundGetGain(QzObject* sound) { return static_cast<QzWaveSound*>(sound)->GetGain(); }

namespace {

// No state and a trivial destructor: it outlives every call, including the
// ones made while the library unloads.
constinit QzServiceSubsystem gServiceSubsystem;

// Before the library's start-up routine (priority 400).
__attribute__((constructor(350))) void InstallServiceSubsystem() { QzInstallServiceManagers(&gServiceSubsystem); }

}  // namespace
