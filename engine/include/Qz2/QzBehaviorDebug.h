// The debug context: one behavior at a time through a frame's scripts.
// The authoring tool reads the current object, script, behavior and the
// behavior stack directly, so the fields keep this order.
//
// In-memory record with native pointers (64 bits wide where the original
// record held 32-bit pointers).
#pragma once

#include <cstdint>

#include "Qz2/QzObjectArray.h"

enum : std::uint32_t {
    QZDEBUG_ENTERING = 1,    // the current behavior is entering or resuming
    QZDEBUG_STEPPED = 2,     // it has finished its step
    QZDEBUG_SCRIPTDONE = 4,  // the script has finished
};

class QzDebugContext {
public:
    void Start(QzObjectArray* objects, float deltaTime);
    // 1 while the frame has more to do, 0 when it is over.
    int Step();
    void End();
    // Called by a graph's step to descend into one of its members.
    void Enter(QzBehavior* behavior);

    float deltaTime = 0.0f;
    QzBeObject* currentObject = nullptr;
    QzBehavior* currentScript = nullptr;
    QzBehavior* currentBehavior = nullptr;
    QzBehavior* previousBehavior = nullptr;
    QzObjectArray objectsToRun;
    QzObjectArray scriptsToRun;
    QzObjectArray behaviorStack;
    std::uint32_t state = 0;
    std::uint32_t debugging = 0;

private:
    void StepBehavior();
};
