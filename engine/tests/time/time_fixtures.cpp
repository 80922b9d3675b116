#include "time_fixtures.h"

#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzTimeManager.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"

namespace timetest {
namespace {

double gNowMs = 0.0;
QZ_ID gLevel = 0;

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

int Obj::IsInScene(QzScene* scene, int*) { return scene && scenes_.count(scene->GetID()) ? 1 : 0; }

// Every object the tests hand the time manager is behavioral.
QzBeObject* AsBeObject(QzObject* o) { return static_cast<QzBeObject*>(o); }

QzLevel* MakeStage() {
    QzLevel* level = CreateQzLevel("Level");
    gLevel = level->GetID();
    QzSetCurrentLevel(level);
    return level;
}

void SetCurrentScene(QzScene* scene) {
    auto* level = static_cast<QzLevel*>(QzGetObject(gLevel));
    if (!scene || !level) {
        QzSetCurrentLevel(nullptr);
        return;
    }
    QzSetCurrentLevel(level);
    if (scene != level->GetLevelScene()) level->AddScene(scene);
    level->LaunchScene(scene, 0, 0);
}

std::vector<Activation>& Activations() {
    static std::vector<Activation> list;
    return list;
}

namespace {

// The scene's call on a script whose activation it changes.
long RecordActivation(int message, QzBehavior* script, void*) {
    if (message != QZCB_ACTIVATESCRIPT && message != QZCB_DEACTIVATESCRIPT) return 0;
    QzScene* scene = QzGetCurrentScene();
    bool on = message == QZCB_ACTIVATESCRIPT;
    int reset = on && (script->GetFlags() & QZBEHAVIOR_RESETNEXTFRAME) ? 1 : 0;
    Activations().push_back({on ? "on" : "off", scene ? scene->GetID() : 0, script->GetID(), reset});
    return 0;
}

}  // namespace

QzBehavior* MakeScript(QzScene* scene, const char* name) {
    QzBehavior* script = CreateQzBehavior(name);
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->SetCallbackFunction(&RecordActivation, 0, nullptr);
    scene->AddObjectToScene(script, 0);
    scene->SetObjectFlags(script, scene->GetObjectFlags(script) & ~static_cast<std::uint32_t>(QZ_SCENEOBJECT_ACTIVE));
    return script;
}

void StopScripts(QzScene* scene) {
    constexpr std::uint32_t kRequests =
        QZBEHAVIOR_ACTIVATENEXTFRAME | QZBEHAVIOR_DEACTIVATENEXTFRAME | QZBEHAVIOR_RESETNEXTFRAME;
    for (int i = 0; i < scene->GetObjectCount(); ++i) {
        QzObject* o = scene->GetObjectA(i);
        if (!o || o->GetClassID() != QZCID_BEHAVIOR) continue;
        auto* script = static_cast<QzBehavior*>(o);
        script->SetFlags(script->GetFlags() & ~kRequests);
        scene->SetObjectFlags(o, scene->GetObjectFlags(o) & ~static_cast<std::uint32_t>(QZ_SCENEOBJECT_ACTIVE));
    }
}

void SetRunning(QzBehavior* script, bool running) {
    std::uint32_t f = script->GetFlags();
    script->SetFlags(running ? f | QZBEHAVIOR_ACTIVE : f & ~static_cast<std::uint32_t>(QZBEHAVIOR_ACTIVE));
}

}  // namespace timetest

namespace {

// Each test starts from the engine and its time manager as a program finds
// them: the engine stopped and reset (the clock paused, its times cleared),
// every object, time line and synchro gone, the time scale at 1, no level
// current and no activation recorded. The frame count only grows in a
// program, so tests count frames from their own start.
class TimeAtStart : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QzReset();
        QzClearAll();
        QzGetObjectManager()->DeleteAllObjects();
        QzGetTimeManager()->SetTimeScaleFactor(1.0f);
        QzGetTimeManager()->SetClockSources(nullptr, nullptr);
        QzSetCurrentLevel(nullptr);
        timetest::Activations().clear();
    }
};

const bool gTimeAtStartInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TimeAtStart);
    return true;
}();

}  // namespace
