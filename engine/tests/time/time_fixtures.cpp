#include "time_fixtures.h"

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzTimeManager.h"
#include "behavior/QzTimeLinks.h"
#include "core/QzKernelLinks.h"

namespace timetest {
namespace {

double gNowMs = 0.0;
QZ_ID gScene = 0;
QZ_ID gLevelScene = 0;

float Milliseconds() { return static_cast<float>(gNowMs); }
// The counter runs at the engine's 10 MHz in step with the clock.
std::int64_t Counter() { return static_cast<std::int64_t>(gNowMs * 10000.0); }

}  // namespace

Clock::Clock(double startMs) {
    gNowMs = startMs;
    QzGetTimeManager()->SetClockSources(&Milliseconds, &Counter);
}
Clock::~Clock() { QzGetTimeManager()->SetClockSources(nullptr, nullptr); }
void Clock::Set(double ms) { gNowMs = ms; }
void Clock::Advance(double ms) { gNowMs += ms; }
double Clock::Now() const { return gNowMs; }

int Obj::IsInScene(QzScene* scene, int*) {
    QzObject* o = reinterpret_cast<QzObject*>(scene);
    return o && scenes_.count(o->GetID()) ? 1 : 0;
}

QzScene* AsScene(QzObject* o) { return reinterpret_cast<QzScene*>(o); }
QzBeObject* AsBeObject(QzObject* o) { return reinterpret_cast<QzBeObject*>(o); }

void SetStage(QzObject* level, QzObject* scene, QzObject* levelScene) {
    QzSetCurrentLevel(reinterpret_cast<QzLevel*>(level));
    gScene = scene ? scene->GetID() : 0;
    gLevelScene = levelScene ? levelScene->GetID() : 0;
}

void SetCurrentScene(QzObject* scene) { gScene = scene ? scene->GetID() : 0; }

std::vector<Activation>& Activations() {
    static std::vector<Activation> list;
    return list;
}

std::set<QZ_ID>& ActiveBehaviors() {
    static std::set<QZ_ID> set;
    return set;
}

}  // namespace timetest

// The link points the scene, level and behavior subsystems fill in.
namespace qzlink {

QzScene* LevelGetCurrentScene(QzLevel*) { return reinterpret_cast<QzScene*>(QzGetObject(timetest::gScene)); }
QzScene* LevelGetLevelScene(QzLevel*) { return reinterpret_cast<QzScene*>(QzGetObject(timetest::gLevelScene)); }

QZERROR SceneActivate(QzScene* scene, QzObject* object, int reset) {
    timetest::Activations().push_back({"on", reinterpret_cast<QzObject*>(scene)->GetID(), object->GetID(), reset});
    return QZ_OK;
}

QZERROR SceneDeActivate(QzScene* scene, QzObject* object) {
    timetest::Activations().push_back({"off", reinterpret_cast<QzObject*>(scene)->GetID(), object->GetID(), 0});
    return QZ_OK;
}

int BehaviorIsActive(QzObject* behavior) { return timetest::ActiveBehaviors().count(behavior->GetID()) ? 0x100 : 0; }

}  // namespace qzlink
